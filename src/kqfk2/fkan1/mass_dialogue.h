// The mass properties command's definition steps inside KQFK2 (hidden): the depth planes
// of a prism and the axis and sweep of a body of revolution, as arithmetic over the
// views' frames and the picked lines.
#ifndef KQ_SRC_KQFK2_FKAN1_MASS_DIALOGUE_H
#define KQ_SRC_KQFK2_FKAN1_MASS_DIALOGUE_H

#include <cstdint>
#include <utility>

// The plane edge of the line p1 to p2 seen in a view (all in the view's axis
// coordinates): o the profile origin, d the profile normal (normalised in place).
// 0 and height = z + s x position across the hinge; 1 the line runs along d; 2 d has no
// length; 3 d is not of unit length (the view's plane does not hold the profile
// normal). o, s and z may be null: the call is then the parallel test only.
int32_t C_fkan1_compute_s_z(const double* p1, const double* p2, const double* o, double* d, double* s, double* z);

// One picked line (end points e1, e2 in sheet coordinates) of a side view with frame
// sideframe (12) and axis record sideaxis (5), against the profile frame profdata (12):
// 0 with the hinge (2), slope and offset; else the result of C_fkan1_compute_s_z
// (3 also for a frame that cannot be inverted).
int32_t kq_mass_plane_of_line(const double* profdata, const double* sideframe, const double* sideaxis,
                              const double* e1, const double* e2, double* hinge, double* slope, double* offset);
// The lower plane first (offsets exchanged with their slopes).
void kq_mass_order_planes(double* slopes, double* offsets);

// Line values a x + b y = c of the line A to B under the axis record (5): (a, b) the unit
// normal 90 degrees clockwise of the direction A to B. 0, or 1 for a line of no length.
int32_t kq_mass_line_values(const double* axis, const double* a, const double* b, double* out3);
// The end-view test: the view of frame endframe looks along the axis q1 to q2 (profile
// axis coordinates). True and d, the end view's normal in profile coordinates
// (normalised, two values).
bool kq_mass_end_view(const double* profdata, const double* endframe, const double* q1, const double* q2,
                      double* d);
// The axis line turned so that its direction (-b, a) is d; the line itself stays (c
// changes sign with a and b).
void kq_mass_align_axis(double* axis3, const double* d);
// The half turn on the side of the end-view line (a, b, c) where P lies: theta pi, phi
// its middle relative to the end view's axis record.
void kq_mass_half_turn(const double* line3, const double* p, const double* endaxis, double* theta, double* phi);
// The sector between two end-view lines: P1 on the ray of line 1, P2 on the ray of line
// 2, Q inside the sector. 0 with theta and phi; 1 for parallel lines.
int32_t kq_mass_sector(const double* line1, const double* line2, const double* p1, const double* p2,
                       const double* q, const double* endaxis, double* theta, double* phi);

// ---- shared by the steps of the dialogue ----
inline constexpr int32_t kMassGtPoint = 1, kMassGtLine = 2, kMassGtArc = 3, kMassGtCurve = 15, kMassGtText = 1000;
inline constexpr double kMassIdentityAxis[5] = {0, 0, 1, 0, 1};
// A wait for an attention of mask: its kind.
int32_t kq_mass_wait(int32_t mask);
// The field of the last menu attention (-1: another owner's menu).
int32_t kq_mass_menu_field();
bool kq_mass_same(const int32_t* a, const int32_t* b);
// The walk classes 1 to 6 with flag.
void kq_mass_walk_classes(int32_t flag);
// The picked element and its type read from the store (0: nothing live was picked).
int32_t kq_mass_picked(int32_t* e);
// The view holding an element: its top owner's model and view.
void kq_mass_view_of(const int32_t* e, int32_t* view);
// A view's frame and axis record, the view made active.
void kq_mass_read_view(const int32_t* view, double* frame, double* axis);
void kq_mass_ends(const int32_t* e, double* p1, double* p2);
// A frame is usable when its three axes are of unit length and at right angles.
bool kq_mass_orthonormal(const double* f);

// ---- the dialogue of one solid ----
// The state of one call of the command across its passes: the boundary context record,
// the region's copy count, the perimeter of the computation, the profile view.
struct MassRun {
  int32_t context[7] = {1, 0, 0, 0, 0, 0, 0};
  int32_t count = 0;
  double perimeter = 0.0;
  int32_t profview[2] = {0, 0};
  void drop_copies();     // the region's boundary copies removed
  void new_computation(); // totals, perimeter, boundary display on, work elements erased
  void next_region();     // the region's work fields and weight factor 1.0
  void region_start();    // the current view active, the last region's copies removed
  void finish();          // copies removed, boundary display off, work elements erased
};
// Density step: 0 accepted, 5 menu, 6 function key.
int32_t kq_mass_density(double* density);
// Start point and wall thickness (status 1: the pending pick at once): 0, 5 or 6.
int32_t kq_mass_start(int32_t status, double density, double* thickness, int32_t* start, int32_t* profview);
// Depth planes from two lines of a side view: 0, 1 (a point: the new start point), 4
// (yes at the second line), 5 or 6; the hinge into the work state.
int32_t C_fkan1_masspln(int32_t* start, const int32_t* profview, double* slopes, double* offsets);
// Axis and sweep into the work state: 0, 1 (a point: the new start point), 5 or 6.
int32_t C_fkan1_massrev(int32_t* start, const int32_t* profview);
// The region's copies in loop order into the accumulator, a new loop started first; the
// far end of the last copy left in SCTON for the closing call. 0, or -1 for a copy that
// is not a line, arc or curve.
int32_t kq_mass_walk(const double* axis, int32_t n, const int32_t* copies, const int32_t* directions);
// One region's copies walked, confirmed and closed into the totals: -3 (no copy or an
// unsupported one: nothing of it stays in the accumulator), 100, 0, 1, 2, 4, 5 or 6.
int32_t C_fkan1_massbnd(int32_t count, const int32_t* copies, const int32_t* directions, double* perimeter);
// One pass of a prism (solid 0) or a body of revolution (1): 4 next region, 5, 6, or the
// note step's result.
int32_t kq_mass_pass(int32_t solid, MassRun& run);

#endif
