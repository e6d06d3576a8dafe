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
// The finder's marks: while on (the finder turns it on after its ray search and off
// before it returns), the stepping and the single-element tests take an element's mark
// from mark() instead of its work word, and ask the extent index what lies near
// instead of walking the drawing. Off, they walk and read work words (the routines
// called on their own).
void use_marked_lists(bool on);
bool marked_lists_in_use();
// The mark of an element in the last ray search's terms: its type (2, 3, 15, 21) when
// it is of a kind the search walks and passes its mask's tests, else 0. Decided the first
// time a search looks at the element and written into its work word then; the next ray
// search takes back the marks still standing and starts again.
int32_t mark(const int32_t* element);
// A number of the last ray search, new with each (never 0): answers kept during one
// search are known stale by it.
uint64_t search_number();

}  // namespace kq::abf

#endif
