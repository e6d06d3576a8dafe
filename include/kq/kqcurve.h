/*
 * kqcurve.h - the curve and intersection library (curve spans, arc length, moves
 * along a curve, foot points, intersections) and the small geometry utilities that
 * boundary tracing, the parts contours and the analyses call.
 *
 * The layouts, positions, tolerances and statuses are described in
 * platform/util/CURVES.md; read it before calling or extending these functions.
 * Points are two doubles (x, y); a bay position is (bay, t); a bay range is
 * (start bay, start t, end bay, end t), four doubles.
 */
#ifndef KQ_KQCURVE_H
#define KQ_KQCURVE_H

#include <stdint.h>

#include "kq/export.h"

/* Stored span record: 10 doubles (start point, end point, two inner control points,
 * inner weight, reserved). Span form: 12 doubles, the coefficients of x, y, w for
 * t^3, t^2, t, 1. */
#define KQ_SPAN_RECORD 10
#define KQ_SPAN_FORM 12

/* Foot record of C_splin_prjrp: 48 bytes. */
struct kq_foot_record {
  double x, y;
  double unused[2];
  double bay;
  double t;
};

/* Hit record of C_splin_intrp: 56 bytes. Bays are counted from 1 at the first bay
 * of each run. */
struct kq_curve_hit {
  double x, y;
  double t1, t2;
  double bay1, bay2;
  double unused;
};

/* ---- curve information and spans (element calls) ---- */
KQ_EXPORT int32_t C_splin_spinfo(const int32_t* curve, int32_t* spans, int32_t* start_bay,
                                 double* start_t, int32_t* end_bay, double* end_t,
                                 double* form);
KQ_EXPORT int32_t C_splin_getbay(const int32_t* curve, int32_t bay, double* record);
KQ_EXPORT void C_splin_blnbay(const double* record, double* form);
KQ_EXPORT void C_splin_baypt(double t, const double* form, double form_value, double* point,
                             double* tangent);

/* ---- lengths and moves ---- */
KQ_EXPORT double C_splin_sparcl(const int32_t* curve, int32_t bay_a, double t_a, int32_t bay_b,
                                double t_b);
KQ_EXPORT void C_splin_spalng(int32_t sense, const int32_t* curve, double length, int32_t bay,
                              double t, int32_t mode, int32_t* bay_out, double* t_out,
                              int32_t* status);

/* ---- foot points ---- */
KQ_EXPORT void C_splin_prjrp(const double* point, const int32_t* curve, int32_t first_bay,
                             int32_t last_bay, double first_t, double last_t, double form,
                             int32_t maximum, int32_t* count, struct kq_foot_record* feet,
                             int32_t* status);
KQ_EXPORT void C_splin_ptxrp(const int32_t* curve, const double* point, double* foot,
                             int32_t* bay, double* t, double* distance, int32_t* status);

/* The foot of `point` on the curve (over its stored range) nearest `near`, among the
 * local minima of the distance; tangent: the derivative of the span form there (for an
 * offset curve its base's, which is parallel). Status 0, 1 not a curve, 2 none or bad
 * input; the outputs are written only for status 0. */
KQ_EXPORT void C_splin_ptxrpn(const double* point, const int32_t* curve, const double* near,
                              double* foot, double* tangent, int32_t* bay, double* t,
                              int32_t* status);

/* ---- tangent directions ---- */
/* The point of the curve (over its stored range) whose tangent is parallel to
 * `direction`: of those running along it (else against it) the one nearest `near`.
 * Status 0, 1 not a curve, 2 none or bad input; outputs written only for status 0. */
KQ_EXPORT void C_splin_rpangl(const double* direction, const int32_t* curve, const double* near,
                              double* foot, int32_t* bay, double* t, int32_t* status);
/* The first point of a span form between parameters t1 and t2 (in either order, within
 * 0..1) whose tangent is parallel to `direction` in either sense, moved by the form
 * value along the normal. Status 0, 1 none, 2 bad input. */
KQ_EXPORT void C_splin_rpang2(const double* direction, const double* form, double form_value,
                              double t1, double t2, double* point, double* t, int32_t* status);

/* ---- ellipses ---- */
/* An ellipse curve (sub type 1) as 6 doubles: centre, first and second semi-axis
 * vectors (the first at the start of span 1). Status 0, 1 not a curve, 2 a curve that is
 * no ellipse; the record is written only for status 0. The two calls are one. */
KQ_EXPORT void C_splin_cvrpel(const int32_t* curve, double* ellipse, int32_t* status);
KQ_EXPORT void C_splin_cvrpe2(const int32_t* curve, double* record, int32_t* status);

/* ---- intersections with curves ---- */
KQ_EXPORT void C_splin_intrp(const int32_t* curve1, int32_t first_bay1, int32_t bays1,
                             double t_first1, double t_last1, double form1,
                             const int32_t* curve2, int32_t first_bay2, int32_t bays2,
                             double t_first2, double t_last2, double form2, int32_t maximum,
                             int32_t* count, struct kq_curve_hit* hits, int32_t* status);
KQ_EXPORT int32_t C_intsc_spxln2(const int32_t* curve, const double* range,
                                 const double* line, double* points, double* positions);
KQ_EXPORT int32_t C_intsc_spxcr2(const int32_t* curve, const double* range,
                                 const double* circle, double* points, double* positions);

/* ---- closed parts (records of 7 doubles, CURVES.md "Closed parts") ---- */
KQ_EXPORT void C_splin_rpxrp2(const int32_t* curve, const double* point, double* record,
                              int32_t* status);
KQ_EXPORT void C_intsc_mltxmlt(const int32_t* element, const double* point, double* record,
                               int32_t* status);

/* ---- lines and circles ---- */
KQ_EXPORT void C_intsc_lnxln(const double* line1, const double* line2, double* point,
                             int32_t* status);
KQ_EXPORT void C_intsc_lnxln2(const double* line1, const double* line2, double* point,
                              int32_t* status);
KQ_EXPORT void C_intsc_lnxcr3(const double* line, const double* circle, double* p1,
                              double* p2, int32_t* status);
KQ_EXPORT void C_intsc_lnxcr2(const double* line, const double* circle, double* p1,
                              double* p2, int32_t* status);
KQ_EXPORT void C_intsc_crxcr(const double* circle1, const double* circle2, const double* near,
                             double* point, int32_t* status);
KQ_EXPORT void C_intsc_ptxln(const double* point, const double* line, double* foot);
KQ_EXPORT void C_tool1_dpsto(double* dst, const double* src, int32_t count);
/* Exchanges count doubles of a and b. */
KQ_EXPORT void C_tool1_dpswap(double* a, double* b, int32_t count);
/* The intersection of two elements (points, lines, circles, curves) nearest the near
 * points (least sum of distances); lines and circles whole, curves over their stored
 * range. Status 0 found, 1 none, 2 another type or bad data. */
KQ_EXPORT void C_intsc_point(const int32_t* e1, const int32_t* e2, const double* near1,
                             const double* near2, double* point, int32_t* status);

/* How two elements (points, lines, circles and arcs, multi-lines) lie to each other:
 * status 0 apart (distance and the nearest point on each), 1 meeting (two straight
 * pieces crossing; point 1 = point 2 = the crossing, distance 0), 2 an element of
 * another type, 3 an element that cannot be read. Ties at distance 0 go to the point
 * nearest the two picks. Outputs are written with status 0 and 1 only. */
KQ_EXPORT void C_geom_reldis(const int32_t* e1, const int32_t* e2, const double* pick1,
                             const double* pick2, double* distance, double* point1,
                             double* point2, int32_t* status);

/* ---- KQUT3 and KQUT4 helpers ---- */
KQ_EXPORT double C_func1_atanx(double dy, double dx);
KQ_EXPORT int32_t C_func1_nint(double x);
KQ_EXPORT void C_geom_ptlpt(const double* start, const double* end, double* line,
                            int32_t* status);
KQ_EXPORT double C_geom_v2dist(const double* p, const double* q);
KQ_EXPORT void C_geom_v2sto(const double* src, double* dst);
/* out = a + b; out = factor v (out may be an input). */
KQ_EXPORT void C_geom_v2add(const double* a, const double* b, double* out);
KQ_EXPORT void C_geom_v2mult(double factor, const double* v, double* out);
/* Mode 2: two angles in decimal degrees brought into [0, 360); 0, or 1 (another mode, an
 * angle not finite) with the angles passed through. */
KQ_EXPORT int32_t C_func1_angfix(int32_t mode, double a1, double a2, double* out1, double* out2);
KQ_EXPORT void C_geom_nearpt(const double* c1, const double* c2, const double* ref,
                             int32_t* which);
KQ_EXPORT void C_func2_zsetb(uint32_t* word, int32_t k, int32_t value, int32_t width);

/* ---- curve data builders (data words for C_mgcrt_stoelt_l, type 15) ----
 * Each returns the number of data words written, or 0 when the input cannot make a
 * curve or `room` words are too few. */
KQ_EXPORT int32_t kq_curve_spline_data(const double* points, int32_t count, int32_t* data,
                                       int32_t room);
KQ_EXPORT int32_t kq_curve_ellipse_data(double cx, double cy, double a, double b,
                                        double angle, int32_t* data, int32_t room);
KQ_EXPORT int32_t kq_curve_offset_data(int32_t base_position, int32_t spans, double offset,
                                       int32_t* data, int32_t room);
/* The points at the two ends of a curve's stored range, from its data words alone
 * (base: the data words of an offset curve's base curve, else null); 0 done, 2 the
 * data do not make a curve. The store's end-point query uses it. */
KQ_EXPORT int32_t kq_curve_range_ends(int32_t sub_type, const int32_t* data, int32_t words,
                                      const int32_t* base, int32_t base_words, double* start,
                                      double* end);
/* Points along a curve's stored range from its data words alone (sub types 0, 1, 3
 * and 4; an offset curve needs its base and gives none): `chords` chords a span, in the
 * range's walking order, x and y pairs into `points` (room for `room` points). Returns
 * the number of points, 0 when the data do not make a curve or the room is too small. */
KQ_EXPORT int32_t kq_curve_range_points(int32_t sub_type, const int32_t* data, int32_t words,
                                        int32_t chords, double* points, int32_t room);
/* Span count of curve data of the given sub type and length in words, -1 when the
 * length belies the layout. */
KQ_EXPORT int32_t kq_curve_spans(int32_t sub_type, int32_t words);

#endif
