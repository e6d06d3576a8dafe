// KQPARTS1: helpers shared by the part structure files (predicates, nest walks,
// creation and erasure, descriptions, numbers, contours, checks). Not exported.
#ifndef KQ_PARTS_PART_STRUCT_INTERNAL_H
#define KQ_PARTS_PART_STRUCT_INTERNAL_H

#include <cstdint>
#include <functional>
#include <vector>

#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"

namespace kq::parts::detail {

constexpr int32_t kGtDitto = 2001, kGtPlacement = 2000, kGtView = 3005, kGtDetail = 3007, kGtTop = 3099,
                  kGtModelSet = 3011, kGtContour = 3130, kGtHeaderTable = 3400;
constexpr int32_t kRefDetailSub = 100;

inline bool valid(const int32_t* e) {
  if (e == nullptr) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}
inline int32_t gt(const int32_t* e) { return valid(e) ? C_mgqry_getgt(e) : 0; }
inline bool is_top_container(int32_t type) { return type == kGtView || type == kGtDetail || type == kGtTop; }

// Data word i of an element (0 when it cannot be read) and its write.
inline int32_t word(const int32_t* e, int32_t i) {
  int32_t v = 0;
  return C_mgqry_retrve_l(e, 1, i, &v) == 0 ? v : 0;
}
inline int32_t put_word(const int32_t* e, int32_t i, int32_t v) { return C_mgrpl_replce_l(e, 1, i, &v); }

// The owner of an element as an element pointer of its model.
struct Ptr {
  int32_t w[2] = {0, 0};
  Ptr() = default;
  Ptr(int32_t m, int32_t p) : w{m, p} {}
  const int32_t* ep() const { return w; }
  int32_t* ep() { return w; }
  int32_t m() const { return w[0]; }
  int32_t p() const { return w[1]; }
  bool operator==(const Ptr& o) const { return w[0] == o.w[0] && w[1] == o.w[1]; }
};
inline Ptr owner_of(const int32_t* e) { return Ptr(e[0], C_mgqry_getvwptr(e)); }
inline Ptr header_of(const int32_t* pe) { return Ptr(pe[0], C_meqry_getpahdr(pe)); }
inline Ptr element_of(const int32_t* header) { return Ptr(header[0], C_meqry_getpaptr(header)); }

// Context and axis saved and restored (C_meqry_getvdp / C_meoper_ptrax 11 and 13).
class ContextSave {
 public:
  ContextSave() {
    C_meqry_getvdp(&kind_, container_, &a_, &b_);
    C_meoper_ptrax(11, axis_);
  }
  ~ContextSave() {
    C_meoper_setvdp(container_, a_, b_);
    C_meoper_ptrax(13, axis_);
  }
  ContextSave(const ContextSave&) = delete;
  ContextSave& operator=(const ContextSave&) = delete;

 private:
  int32_t kind_ = 0, container_[2] = {0, 0}, a_ = 0, b_ = 0, axis_[12] = {};
};

// The store target saved and put back (a target erased meanwhile becomes its model's
// top level).
class TargetSave {
 public:
  TargetSave() { C_meqry_gtstoelm(target_); }
  ~TargetSave() {
    if (target_[1] != 0 && !valid(target_)) target_[1] = 0;
    C_mecrt_ststoelm(target_);
  }
  TargetSave(const TargetSave&) = delete;
  TargetSave& operator=(const TargetSave&) = delete;

 private:
  int32_t target_[2] = {0, 0};
};

// Traversal classes saved on entry and restored on exit.
class ClassSave {
 public:
  ClassSave() { C_mgoper_rsttrv(1); }
  ~ClassSave() { C_mgoper_rsttrv(2); }
  ClassSave(const ClassSave&) = delete;
  ClassSave& operator=(const ClassSave&) = delete;
};

// Traversal setting pushed and restricted to one model, popped on exit.
class TraversalSave {
 public:
  explicit TraversalSave(int32_t model);
  ~TraversalSave();
  TraversalSave(const TraversalSave&) = delete;
  TraversalSave& operator=(const TraversalSave&) = delete;
};

// The kind of a part element (0 when it is none).
int32_t kind_of_element(const int32_t* pe);
// 1 when the 16-character number is blank.
bool blank16(const char* number);
// The k-th (from 1) part element of kind 10 or 20 in the current model whose number
// equals the 16 characters given; false when there is none.
bool find_local(const char number[16], int32_t k, Ptr* out);
// The same part elements in the same order, in one walk: take is called with each until
// it answers true; true when one did.
bool each_local(const char number[16], const std::function<bool(const Ptr&)>& take);
// The header of the current model's header table (made when the model has none);
// false when there is none and none can be made.
bool header_table(Ptr* out, bool make);
// Enters every header of the nest of a part element made by a deep copy in the
// current model's header table; 0 or the failing status.
int32_t register_copied_nest(const int32_t* part_element);

// Writes an element pointer into two words (nothing when out is null).
void put(int32_t* out, const Ptr& p);
// The part headers of the current model in header-walk order (part_searches.cpp).
std::vector<Ptr> headers_in_walk_order();

}  // namespace kq::parts::detail

// Re-stores an element into the store target (part_edit.cpp): the store's copy, with the
// model-mode switch raised for it. Shared inside the library only (not exported).
extern "C" int32_t C_parts_copyelem(const int32_t* element, int32_t* out);

#endif
