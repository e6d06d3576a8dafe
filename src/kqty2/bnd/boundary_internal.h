// Shared inside the boundary library: the tolerances it reads from the shared blocks
// and small element readers. Nothing here is exported.
#ifndef KQ_KQTY2_BND_BOUNDARY_INTERNAL_H
#define KQ_KQTY2_BND_BOUNDARY_INTERNAL_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"

// Registry helpers and the junction relations of a closing boundary, shared inside the
// library (hidden; src/kqty2/bnd/registry.cpp and relations.cpp).
extern "C" {
void C_bnd_setbit(int32_t value, const int32_t* element, int32_t k);
int32_t C_bnd_chkbit(const int32_t* element, int32_t k);
int32_t C_bnd_chkbnd(int32_t count, const int32_t* element, const int32_t* list);
void C_bnd_ckinit(void);

int32_t C_bnd_reldir(const int32_t* last, const double* lastpick, int32_t lastdir,
                     const int32_t* first, const double* firstpick, int32_t firstdir,
                     double* junction);
int32_t C_bnd_lndirection(int32_t dir, const double* point, const double* pick,
                          const double* line);
int32_t C_geom_nearpt_lnxx(int32_t status, int32_t dir, const double* p1, const double* p2,
                           const double* pick, const double* line, double* junction);
int32_t C_geom_nearpt_crxx(int32_t status, int32_t dir, const double* p1, const double* p2,
                           const double* pick, const double* circle, double* junction);
void C_bnd_betwab(int32_t dir, const double* pick, double* circle);
int32_t C_bnd_reldirsp(const int32_t* spline, int32_t dir, const double* pick,
                       const double* line, double* junction);
}

namespace kq::bnd {

constexpr int32_t kPairs = 5000;  // room of the registry
constexpr int32_t kKeepWork = 999;  // work word of a copy left out of the toggling

// Pairs in use, bounded by the registry's room whatever the count word holds.
inline int32_t pair_count() {
  int32_t n = BOUND2.count;
  return n < 0 ? 0 : (n > kPairs ? kPairs : n);
}
inline bool same(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }
inline bool live(const int32_t* e) {
  if (e == nullptr) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}
// Whether a boundary search takes the live element e into account: not a boundary copy
// (boundary work bit clear) and placed in the drawing, not a member of a detail
// definition (kq_store_placed). The walk C_bnd_nextbnd and the finder's area questions
// both answer by it.
inline bool searched(const int32_t* e) {
  return C_mgqry_getwrkb(e) == 0 && kq_store_placed(e) == 1;
}
// Clears every pair that names the copy; the count stays.
void forget_copy(const int32_t* copy);
// Takes a copy this library made out of the sub-group and the registry and erases it.
void discard_made(const int32_t* copy);

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

inline double ltol() { return UNITS.lentol; }  // base length tolerance
inline double ptol() { return UNITS.d24; }     // parameter tolerance
inline double angtol() {                        // angle-equality tolerance of the finder
  double a;
  std::memcpy(&a, KQPF3.b + 352, sizeof a);
  return a;
}
inline double tol(int32_t k) { return C_bnd_gettoler(k); }

// A bay number or count read as a double, as an integer: its integer part, clamped to
// the int32 range (NaN gives 0), so that no conversion overflows.
inline int32_t to_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  return static_cast<int32_t>(v);
}

inline double dist(const double* p, const double* q) {
  return std::hypot(p[0] - q[0], p[1] - q[1]);
}

// Type of a live element, 0 for a pointer that names none.
inline int32_t type_of(const int32_t* e) {
  if (e == nullptr) return 0;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0 ? C_mgqry_getgt(e) : 0;
}

// Reads n data doubles from index first; false when the data do not hold them.
inline bool doubles(const int32_t* e, int32_t n, int32_t first, double* out) {
  return C_mgqry_retrve(e, n, first, out) == 0;
}

}  // namespace kq::bnd

// The boundary dialogue's steps, shared between its parts (dialogue.cpp, automatic.cpp,
// by_element.cpp, search_window.cpp, islands.cpp, group_loops.cpp); hidden.
extern "C" {
int32_t C_bnd_mnattn(const int32_t* fields, int32_t count, const int32_t* prompt);
int32_t C_bnd_bndauto(int32_t mask, const double* point, int32_t maximum, int32_t* count,
                      int32_t* copies, int32_t* directions, int32_t* sources);
int32_t C_bnd_mnchain(int32_t* ctx, int32_t* sources, int32_t* copies, int32_t* directions,
                      double* points);
int32_t C_bnd_chkelm(const int32_t* element, int32_t* type, int32_t mode);
int32_t C_bnd_mnselect(int32_t* ctx, int32_t* sources, int32_t* copies, int32_t* directions,
                       double* points);
int32_t C_bnd_mngetelm(int32_t* ctx, int32_t* sources, int32_t* copies, int32_t* directions,
                       double* points);
int32_t C_bnd_mnrelmt(int32_t* prev, double* prevpick, int32_t* prevdir, int32_t* next,
                      double* nextpick, int32_t* nextdir);
void C_bnd_mnind(int32_t count, int32_t* sources, int32_t* copies, int32_t* directions,
                 double* points);
void C_bnd_mnynbk(int32_t* count, int32_t* sources, int32_t* copies, int32_t* directions);
void C_bnd_chkptbnd(int32_t* count, int32_t* sources, int32_t* copies, int32_t* directions,
                    double* points);
int32_t C_bnd_mnclose(int32_t* ctx, int32_t* sources, int32_t* copies, int32_t* directions,
                      double* points);
int32_t C_bnd_lstmask(int32_t object);
int32_t C_bnd_GetMaskObject(int32_t bit);
int32_t C_bnd_lstdrw(int32_t mask);
int32_t C_bnd_lstinit(void);
int32_t C_bnd_QryIsavd(void);
int32_t C_bnd_ExeIsavd(int32_t mask, int32_t* ctx, int32_t* sources, int32_t* copies,
                       int32_t* element);
int32_t C_bnd_SetIsavd(int32_t mode);
void C_bnd_RstIsavd(void);
int32_t C_bnd_GetDivPt(const int32_t* copy, double* points);
}

namespace kq::bnd {

// The dialogue's lists and context record (src/kqty2/bnd/dialogue.cpp).
constexpr int32_t kPicks = 500;
extern double pckarray[kPicks][2];  // pick point of each list entry
// The pick point table, kPicks pairs (x, y), one a list entry.
const double* pick_points();

constexpr int32_t kMode = 0, kAttn = 1, kCount = 2, kClosed = 3, kElm = 4, kPrompt = 6;
constexpr int32_t kDebug = 256;
constexpr int32_t kModelFull = 100;
constexpr int32_t kModeThreeMask = 0x3FF01;

inline int32_t* at(int32_t* list, int32_t i) { return list + 2 * i; }
inline bool is_point(const int32_t* e) { return type_of(e) == 1; }
inline bool none(const int32_t* e) { return e[0] == 0 && e[1] == 0; }

// Message n of the boundary block (24).
void message(int32_t n);
// Removes entry i from the lists: later entries, their pick points and directions move
// down; the freed last slot gets direction -1.
void drop_entry(int32_t& count, int32_t* sources, int32_t* copies, int32_t* directions,
                int32_t i);
// Takes one copy off the screen; a copy this library made also leaves the sub-group and
// the registry and is erased. A point standing as its own copy stays.
void remove_copy(const int32_t* source, const int32_t* copy);
// Puts a new copy into the sub-group, numbers, registers and highlights it; 100 when
// the registry takes no more pairs.
int32_t enlist(const int32_t* source, const int32_t* copy, int32_t number);
// A boundary copy of a source (a multi-line gets its polyline copy): 0 or the status.
int32_t copy_of(const int32_t* source, int32_t* copy);
// Walk end points: where a piece of the given direction begins and ends.
void walk_ends(const int32_t* e, int32_t dir, double* begin, double* end);
// The discard step: the unfinished boundary's copies go, the lists are emptied.
void discard_unfinished(int32_t* ctx, int32_t* directions);
// The line form of a line copy; false for anything else.
inline bool line_form(const int32_t* e, double* l) {
  return type_of(e) == 2 && doubles(e, 5, 0, l);
}

}  // namespace kq::bnd

#endif
