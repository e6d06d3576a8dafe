// Start candidates of the automatic finder (inside KQTY2, not exported): the
// 32-byte candidate entry and its writer, and the point a short arc beyond a point of
// a circle that the circle stepping uses.
#ifndef KQ_KQTY2_ABF_START_CANDIDATES_H
#define KQ_KQTY2_ABF_START_CANDIDATES_H

#include <cstddef>
#include <cstdint>

// Candidate entry: the element hit, the hit's position (a point for lines and
// circles, a bay position for curves and multi-lines) and its distance up the ray.
struct abf_st {
  int32_t elm[2];
  double pos[2];
  double dist;
};
static_assert(sizeof(abf_st) == 32);
static_assert(offsetof(abf_st, pos) == 8 && offsetof(abf_st, dist) == 24);

extern "C" {
void C_abf_SvStElm(const int32_t* element, const double* position, double distance, void* entry);
// The point an arc of 10 tol beyond `point` on the circle: counter-clockwise for dir
// not 0, clockwise for dir 0.
void C_abf_getcrpt(int32_t dir, const double* circle, const double* point, double* out);
}

#endif
