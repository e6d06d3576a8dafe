// Single-element loops and self-crossings of the automatic finder (inside KQTY2, not
// exported).
//
// C_abf_OneBndry(point, start, results): is the start element (work record 0) a loop
// by itself, cut in fewer than two counted points by the marked elements? 0 one result
// record written, 2 two written, 1 not a loop by itself (the finder walks), -1 a test
// failed, -2 an intersection gave -2, -100 an intersection gave -3. `results` may be
// the buffer that holds `start`: the start record is read before anything is written.
// C_abf_CirBndry / ElpBndry / SplBndry / MltBndry: 1 alone, 0 not alone (or not the
// kind of element the test is for), -1, -2 or -3 on an intersection error. The closed
// part record is 7 doubles (platform/util/CURVES.md, "Closed parts").
// C_abf_rpxrp2 / C_abf_mltxmlt: the crossings of a curve / of a multi-line or polyline
// with itself: points, positions A (earlier) and B (later); their number, -3 when the
// lists' room (100 entries; the kq::abf forms take it) is too small.
#ifndef KQ_KQTY2_ABF_ALONE_TESTS_H
#define KQ_KQTY2_ABF_ALONE_TESTS_H

#include <stdint.h>

#include "src/kqty2/abf/records.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t C_abf_OneBndry(const double* point, const void* start, void* results);
int32_t C_abf_CirBndry(const void* start);
int32_t C_abf_ElpBndry(const void* start);
int32_t C_abf_SplBndry(const double* point, const void* start, double* part);
int32_t C_abf_MltBndry(const double* point, const void* start, double* part);
int32_t C_abf_rpxrp2(const int32_t* curve, const double* range, double* points, double* a,
                     double* b);
int32_t C_abf_mltxmlt(const int32_t* element, const double* range, double* points, double* a,
                      double* b);

#ifdef __cplusplus
}

namespace kq::abf {

int32_t rpxrp2(const int32_t* curve, double* points, double* a, double* b, int32_t room);
int32_t mltxmlt(const int32_t* element, const double* range, double* points, double* a,
                double* b, int32_t room);
// The records of a closed spline part found alone (part: its closed-part record):
// 0 one record, 2 two (the part crosses itself at its closing point), 1 walk.
int32_t spline_closing(const abf_elm& start, const double* part, void* results);

}  // namespace kq::abf
#endif

#endif
