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
// The ray search: the elements that the ray from `point` straight up to y = 254000
// meets, at most 10, nearest first, written into `st` (10 entries); every element that
// passes the mask's tests is marked with its type as work word. The number of
// candidates, or -1 when the ray has no line form.
int32_t C_abf_Srch1st(const double* point, void* st, int32_t mask);
// Work record 0 of `buffer` from candidate i of `st`, set out towards smaller x (on a
// full circle counter-clockwise around a pick point inside it). 0, or -1 when the
// candidate's element cannot be read.
int32_t C_abf_SetStElm(int32_t i, const double* point, void* buffer, const void* st);
void C_abf_SvStElm(const int32_t* element, const double* position, double distance, void* entry);
// The point an arc of 10 tol beyond `point` on the circle: counter-clockwise for dir
// not 0, clockwise for dir 0.
void C_abf_getcrpt(int32_t dir, const double* circle, const double* point, double* out);
}

namespace kq::abf {

constexpr int32_t kStartEntries = 10;
// The finder's own candidate table; it keeps its content between searches.
abf_st* start_table();
// The elements the last ray search marked, by kind: bit 1 lines, 2 circles, 4 curves
// and multi-lines. The stepping needs no walk for a kind with no mark.
int32_t marked_kinds();
// The elements the last ray search marked of one kind (0 lines, 1 circles, 2 curves
// and multi-lines), in the order of its walk: the order in which a walk under that
// kind's traversal classes meets them.
const int32_t* marked_list(int32_t kind, int32_t* count);
// While on, the stepping takes its candidates from these lists instead of walking the
// drawing again (the finder turns it on after its ray search and off before it returns:
// nothing changes the drawing in between).
void use_marked_lists(bool on);
bool marked_lists_in_use();
// Whether the last ray search marked the element (valid while the lists are in use).
bool marked(const int32_t* element);

}  // namespace kq::abf

#endif
