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

#endif
