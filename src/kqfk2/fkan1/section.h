// The section properties' numerical core, shared inside KQFK2 (hidden): the boundary
// walk, the segment accumulator and the combination of regions (all in SCTON), the
// stepping of arcs and curves into vertices, and the extreme distances and moduli.
#ifndef KQ_SRC_KQFK2_FKAN1_SECTION_H
#define KQ_SRC_KQFK2_FKAN1_SECTION_H

#include <cstdint>
#include <functional>
#include <vector>

// The most boundary copies of one region.
constexpr int32_t kRegionMax = 500;

// ---- region selection (the section and the mass properties commands) ----
// One region through the boundary dialogue (definition mode 1). fields: the method
// field, the dialogue's close field, the field of the perimeter and search-condition
// items; items: automatic, chain (greyed; when lit, the third is lit instead), element
// by element; items2: the perimeter item, the search-condition item (both of the third
// field) and the close field's item that is greyed. perimeter: the boundary length of
// the regions taken so far (shown on request). context: the dialogue's seven words (word
// 2 the copy count on return). sources, copies: 500 element pointers each; directions:
// 500 words preset -1 (word 0 on return: the end of copies[0] where the loop starts).
// With SCTON.massmode 0 a keyed wall thickness above 0.001 is accepted (SCTON byte 320,
// context word 3 = 2). Returns 4 (yes at the first prompt), 5 (another owner's menu),
// 6 (escape), or the dialogue's code (200, 201 the region is complete, or any code of 7
// and above it passes up). The copies stay until C_bnd_bndbrtgp(1, 0).
int32_t C_fkan1_shanal(const int32_t* fields, const int32_t* items, const int32_t* items2, double perimeter,
                       int32_t* context, int32_t* sources, int32_t* copies, int32_t* directions);
// The loop on the boundary dialogue for one region (arguments as above).
int32_t shell_anal(const int32_t* fields, const int32_t* items, const int32_t* items2, double perimeter,
                   int32_t* context, int32_t* sources, int32_t* copies, int32_t* directions);

// ---- the section note ----
// Mode 0: marks the centroid (results XBAR, YBAR), pages the results at each yes key and
// places the note; mode 1: writes the note at the pending attention's position without
// interaction. The last attention (0, 5 or 6), or 100 model full.
int32_t C_fkan1_sctmsg(int32_t mode, int32_t attention);
// The 22 note lines under point (two doubles); mode 1 without interaction. 0, 100 model
// full (the lines made stay), or the last attention of the placement.
int32_t C_fkan1_sctnte(int32_t mode, double* point);
// Fills the placeholder texts of the model with the results and moduli.
void C_fkan1_sctfmt();

// ---- integration (SCTON) ----
// The segment accumulator: the current vertex (SCTON.results[0..1]) under SCTON.segmode.
void C_fkan1_prop();
// One vertex (segmode 0) or the closing call (segmode 3) of the region; after a closing
// call the region is combined with the totals. A region kind of 3 accumulates nothing.
void C_fkan1_sect(double perimeter, int32_t* flag);
// The loop order of a region's n boundary copies (two words each): directions[0] gives
// the end of copies[0] where the loop starts; each copy is visited with its type, its
// near end (absolute axis coordinates, the end nearer the previous copy's far end) and
// its direction (1 from its start point, 0 from its end point). start: the loop's first
// point; last: the far end of the last copy. 0, or -1 at a copy that is not a line, arc
// or curve (the copies before it visited).
using BoundaryVisit = std::function<void(const int32_t* e, int32_t gt, const double* near, int32_t direction)>;
int32_t kq_boundary_walk(const double* axis, int32_t n, const int32_t* copies, const int32_t* directions,
                         const BoundaryVisit& visit, double* start, double* last);
// Walks a region's n boundary copies (two words each) in loop order into vertices
// relative to SCTON.refpt; directions[0] gives the end of copies[0] where the loop
// starts. 0, or -1 for a copy that is not a line, arc or curve.
int32_t chk_bound(const double* axis, int32_t n, const int32_t* copies, const int32_t* directions,
                  double perimeter, double* vertex, int32_t* flag);
// A new computation: totals not started, accumulator cleared, region number 0, moduli
// and totals zero (byte 232 keeps its value), weight factor 1.0.
void kq_section_reset();
// The start of every region: no follow-up step, segment mode and results cleared.
void kq_section_region_start();
// The results of an interim note: the totals so far (zeros before the first region was
// combined), their centroid in absolute axis coordinates, the perimeter.
void kq_section_interim_results(double perimeter);
// Clears the accumulator (previous vertex, thickness, sums, state: bytes 416 to 607)
// so that a region never continues what an earlier walk left.
void kq_section_clear_accumulator();

// ---- stepping ----
// Receives each stepped vertex in absolute axis coordinates.
struct VertexSink {
  void (*put)(void* context, double x, double y);
  void* context;
};
// An arc (centre x, y, radius, start and end angle in model terms) as the vertices after
// its start point, walked forwards (direction 1) or backwards (0); upi the units per
// inch. Returns the number of vertices given.
int32_t kq_section_step_arc(const double* circle, const double* axis, int32_t direction, double upi,
                            VertexSink sink);
// A curve element's vertices after its start point, as above; returns their number.
int32_t kq_section_step_curve(const int32_t* curve, const double* axis, int32_t direction,
                              VertexSink sink);
void C_fkan1_crclcl(const int32_t* arc, const double* axis, int32_t direction, double perimeter,
                    int32_t* flag);
void C_fkan1_pigeon(const int32_t* curve, const double* axis, int32_t direction, double perimeter,
                    int32_t* flag);

// ---- moduli ----
// Extreme distances of a point set (axis coordinates) from the centroid c along x, y
// and the principal directions (theta radians): dx1 dx2 dy1 dy2 du1 du2 dv1 dv2, each
// pair the larger first. n of 0 gives zeros.
void kq_section_extremes(const double* points, int32_t n, double theta, const double* c, double* d8);
// The eight moduli from the totals and the distances; a zero distance leaves its modulus.
void kq_section_moduli(const double* d8);
// Drops every point closer than tol to a kept earlier point (in order); returns the
// count kept, the points packed at the front. Exactly the plain pairwise search's
// result, found through a grid of cells of size tol.
int32_t kq_section_drop_near(double* points, int32_t n, double tol);
// For each point whether it lies closer than tol to an earlier point not itself near
// one: the points kq_section_drop_near drops.
std::vector<bool> kq_section_near_points(const double* points, int32_t n, double tol);
// Appends the outline points of one boundary copy in axis coordinates (x, y pairs):
// its end points; for an arc where it crosses the lines through its centre and through
// the total centroid across the axis and principal directions; for a polyline its
// inner vertices. 0, or 1 for an element without end points.
int32_t kq_section_outline_add(const int32_t* e, const double* axis, std::vector<double>& points);

// ---- outline of the hidden region copies ----
// 0 when the two elements coincide (type, sub type, show word, length, and within the
// comparison tolerance the line's normal form and parameter range, the circle and its
// angles, or the curve's data), else 1: two pieces of one line or one circle are two
// elements.
int32_t C_comp_element(const int32_t* a, const int32_t* b);
// Erases each subtracted region's copy together with a coinciding copy of a region of
// lower or equal number.
void C_chk_overlap();
// The outline of every region's hidden copies: a temporary polyline (15/3, class 8,
// the point count as its third double, points (x, y) in axis coordinates from the fifth
// double) made in the current context, named by outline. Status 0; 1 for more than 500
// regions (nothing made); 100 model full, or the status of an erasure, with the
// polylines made so far left to C_mgers_tmpers.
int32_t C_fkan1_calmds(int32_t* outline, const double* axis, int32_t* status);
// The output step's moduli: the outline, its extreme distances from the total centroid
// (absolute axis coordinates by then; the outline is erased) and the eight moduli; the
// status of the outline.
int32_t kq_section_output_moduli(const double* axis);
// The output step: the total centroid shifted back by the reference point into the
// totals and the results, then the moduli; the status of the outline.
int32_t kq_section_output(const double* axis);

#endif
