/*
 * store_temporary.cpp - the analysis commands' temporary work elements: a copy that
 * keeps the boundary work bit (the hidden region copies of the section properties), and
 * the erasure of every temporary work element of the current model that the boundary
 * registry does not hold (hidden copies, outline and mark elements left by a command).
 * A section computation makes a few hundred such copies (one per boundary copy of each of
 * at most 500 regions); the erasure takes the class-8 list of the index, so it costs the
 * temporary elements, not the model.
 */
#include <unordered_set>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_temporary.h"
#include "platform/store/store_internal.h"

using namespace kqs;

// A copy of source (with what it owns) in the store target, unmoved, carrying the
// source's boundary work bit: a copy of a boundary copy is a temporary work element
// (class 8) too. The copy joins no list: neither the sub-group nor the boundary
// registry. word is not read. status 0, 150 for a source that is not live, or the
// store's status (100 model full: nothing made).
KQ_EXPORT int32_t C_mgcrt_cpyelt2(const int32_t* source, int32_t* /*word*/, int32_t* out, int32_t* status) {
  static const double kIdentity[5] = {0, 0, 1, 0, 1};
  int32_t st = kOk;
  int32_t made[2] = {0, 0};
  if (!live(source)) st = kBadPointer;
  else if (kq_inject_hit("C_mgcrt_cpyelt2")) st = kFull;
  else C_mgrpl_trelem(131, kIdentity, kIdentity, source, made, &st);
  if (st == kOk) C_mgrpl_setwrkb(C_mgqry_getwrkb(source) != 0 ? 1 : 0, made);
  if (st != kOk) made[0] = made[1] = 0;
  if (out) out[0] = made[0], out[1] = made[1];
  if (status) *status = st;
  return st;
}

// Erases every live temporary work element (class 8) of the current model, with what it
// owns, except the copies the boundary registry holds: those belong to the boundary
// dialogue, which takes them away itself (with their registry pairs and source display).
// 0, or 150 when no model is current.
KQ_EXPORT int32_t C_mgers_tmpers(void) {
  const int32_t m = kq::bw(MD, 2);
  if (!model_loaded(m)) return kBadPointer;
  std::unordered_set<int32_t> registered;
  for (int32_t i = 0; i < BOUND2.count && i < 5000; ++i)
    if (BOUND2.copy[i][0] == m) registered.insert(BOUND2.copy[i][1]);
  std::vector<int32_t> gone;
  for (int32_t p = index_class_next(m, 8, 0); p != 0; p = index_class_next(m, 8, p))
    if (registered.count(p) == 0) gone.push_back(p);
  for (int32_t p : gone) {
    const int32_t e[2] = {m, p};
    int32_t st = 0;
    if (live_at(m, p)) C_mgers_erasee(e, &st);  // an owner erased before took it along
  }
  return kOk;
}
