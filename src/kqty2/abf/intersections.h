// Intersection routines of the automatic boundary finder (inside KQTY2, not exported):
// curve with curve, multi-line (type 21, or a polyline: type 15 sub type 3) with a
// curve, a line form, a circle form or another multi-line, and line form with line form.
//
// Points are written as (x, y) pairs and positions as (bay, t) pairs. A bay range of
// four doubles, or null for the whole element. C_abf_spxsp2 writes at most the
// integer part of the capacity word (points[0]) halved; the multi-line routines write
// at most kq::abf::kListRoom points (the callers' lists) and give -3 when more are
// found, so no list is ever written past its room.
#ifndef KQ_KQTY2_ABF_INTERSECTIONS_H
#define KQ_KQTY2_ABF_INTERSECTIONS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t C_abf_spxsp2(const int32_t* curve1, const double* range1, const int32_t* curve2,
                     const double* range2, double* points, double* pos1, double* pos2);
int32_t C_abf_mlxsp(const int32_t* ml, const double* range, const int32_t* curve,
                    const double* curve_range, double* points, double* pos_ml,
                    double* pos_curve);
int32_t C_abf_mlxln(const int32_t* ml, const double* range, const double* line,
                    double* points, double* pos_ml);
int32_t C_abf_mlxcr(const int32_t* ml, const double* range, const double* circle,
                    double* points, double* pos_ml);
int32_t C_abf_mlxml(const int32_t* ml1, const double* range1, const int32_t* ml2,
                    const double* range2, double* points, double* pos1, double* pos2);
int32_t C_abf_lnxln(const double* line1, const double* line2, double* point);

#ifdef __cplusplus
}

namespace kq::abf {

// Room of the finder's point lists, in points.
constexpr int32_t kListRoom = 100;

// The multi-line routines with the room of the caller's lists given in points.
int32_t mlxsp(const int32_t* ml, const double* range, const int32_t* curve,
              const double* curve_range, double* points, double* pos_ml, double* pos_curve,
              int32_t room);
int32_t mlxln(const int32_t* ml, const double* range, const double* line, double* points,
              double* pos_ml, int32_t room);
int32_t mlxcr(const int32_t* ml, const double* range, const double* circle, double* points,
              double* pos_ml, int32_t room);
int32_t mlxml(const int32_t* ml1, const double* range1, const int32_t* ml2,
              const double* range2, double* points, double* pos1, double* pos2, int32_t room);

}  // namespace kq::abf
#endif

#endif
