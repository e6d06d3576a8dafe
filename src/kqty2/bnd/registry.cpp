// The boundary copy registry and the marks of boundary copies.
//
//   registry    C_bnd_bndcnt (register, unregister), C_bnd_chkbnd (list test)
//   display     C_bnd_bndbrte (one copy), C_bnd_bndbrtgp (one boundary or all, with
//               discarding), C_bnd_bndclear (the host's discard of a list)
//   work words  C_bnd_setbnbit (boundary number), C_bnd_setbit / C_bnd_chkbit (flags
//               0-2 = bits 31-29), C_bnd_ckinit (clears the temporary group's words)
//
// Pair i is BOUND2.copy[i] with BOUND3.source[i]; a pair is free when both position
// words are 0. BOUND2.count is a high-water mark that only the full discard lowers.
// No routine here writes past pair 4999: a registration that finds every pair in use
// is refused with 100. A copy that is erased here has every pair naming it cleared
// and leaves the sub-group at once, so no pair or member is left to name whatever
// element the store puts at that position next.
#include "kq/kqcurve.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "platform/dialogue/ssr.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr int32_t kRegistryFull = 100;

void draw(int32_t mode, const int32_t* e) {
  int32_t out = 0;
  SSR_ssr_ssr(5, mode, e, &out);
}

void clear_pair(int32_t i) {
  BOUND2.copy[i][0] = BOUND2.copy[i][1] = 0;
  BOUND3.source[i][0] = BOUND3.source[i][1] = 0;
}

}  // namespace

namespace kq::bnd {

void forget_copy(const int32_t* copy) {
  int32_t n = pair_count();
  for (int32_t i = 0; i < n; ++i)
    if (same(BOUND2.copy[i], copy)) clear_pair(i);
}

void discard_made(const int32_t* copy) {
  const int32_t c[2] = {copy[0], copy[1]};
  C_group_sbdeltmp(c);
  forget_copy(c);
  int32_t st = 1;
  C_mgers_erasee(c, &st);
}

}  // namespace kq::bnd

KQ_EXPORT int32_t C_bnd_bndcnt(int32_t op, const int32_t* source, const int32_t* copy) {
  if (copy == nullptr) return 0;
  int32_t n = pair_count();
  if (op == 0) {
    forget_copy(copy);
    return 0;
  }
  const int32_t none[2] = {0, 0};
  const int32_t* s = source != nullptr ? source : none;
  int32_t slot = -1;
  for (int32_t i = 0; i < n && slot < 0; ++i)
    if (BOUND2.copy[i][1] == 0 && BOUND3.source[i][1] == 0) slot = i;
  if (slot < 0) {
    if (n >= kPairs) return kRegistryFull;
    slot = n;
    BOUND2.count = n + 1;
  }
  BOUND2.copy[slot][0] = copy[0];
  BOUND2.copy[slot][1] = copy[1];
  BOUND3.source[slot][0] = s[0];
  BOUND3.source[slot][1] = s[1];
  return 0;
}

KQ_EXPORT void C_bnd_bndbrte(int32_t mode, const int32_t* copy) {
  if (!live(copy)) return;
  int32_t show = C_mgqry_getshob(copy);
  C_mgrpl_setshob2(1, copy);
  if (mode == 0) {
    C_mgrpl_setbrtb2(1, copy);
    draw(0, copy);
    C_mgrpl_setshob2(show, copy);
    return;
  }
  C_mgrpl_setbrtb2(0, copy);
  draw(1, copy);
  int32_t n = pair_count();
  int32_t kept[2] = {0, 0};
  for (int32_t i = n - 1; i >= 0; --i) {
    if (!same(BOUND2.copy[i], copy) || !live(BOUND3.source[i])) continue;
    draw(0, BOUND3.source[i]);
    kept[0] = BOUND3.source[i][0];
    kept[1] = BOUND3.source[i][1];
  }
  if (kept[1] == 0) return;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t* other = BOUND2.copy[i];
    if (!same(BOUND3.source[i], kept) || same(other, copy) || !live(other)) continue;
    C_mgrpl_setbrtb2(1, other);
    draw(0, other);
  }
}

KQ_EXPORT int32_t C_bnd_bndbrtgp(int32_t mode, int32_t number) {
  if (BOUND.active == 0) return 0;
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(2, 3, 4, 6, 0, 0, 0, 0, 0);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  for (; C_group_sbnxttmp(prev, e) == 0 && live(e); prev[0] = e[0], prev[1] = e[1]) {
    int32_t work = C_mgqry_getwork(e);
    if ((number != 0 && work != number) || work == kKeepWork) continue;
    int32_t show = C_mgqry_getshob(e);
    C_mgrpl_setshob2(1, e);
    if (mode == 1) {
      C_mgrpl_setbrtb2(0, e);
      draw(1, e);
    } else {
      C_mgrpl_setbrtb2(1, e);
      draw(0, e);
    }
    C_mgrpl_setshob2(show, e);
  }
  if (mode == 1) {
    int32_t n = pair_count();
    for (int32_t i = 0; i < n; ++i) {
      int32_t copy[2] = {BOUND2.copy[i][0], BOUND2.copy[i][1]};
      int32_t source[2] = {BOUND3.source[i][0], BOUND3.source[i][1]};
      if (copy[1] == 0) continue;
      if (!live(copy)) {  // a pair left naming an erased element names nothing
        clear_pair(i);
        continue;
      }
      if (number != 0 && C_mgqry_getwork(copy) != number) continue;
      C_group_sbdeltmp(copy);
      if (C_mgqry_getwrkb(copy) != 0) {
        // Later pairs of the same copy go with it; their sources are shown again too.
        for (int32_t j = i + 1; j < n; ++j)
          if (same(BOUND2.copy[j], copy)) {
            if (live(BOUND3.source[j]) && !same(BOUND3.source[j], source))
              draw(0, BOUND3.source[j]);
            clear_pair(j);
          }
        int32_t st = 1;
        C_mgers_erasee(copy, &st);
      }
      if (live(source)) draw(0, source);
      clear_pair(i);
    }
    if (number == 0) BOUND2.count = 0;
  }
  C_mgoper_rsttrv(2);
  return 0;
}

KQ_EXPORT void C_bnd_bndclear(int32_t count, const int32_t* sources, const int32_t* copies) {
  if (count <= 0) return;
  if (copies != nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      const int32_t* c = copies + 2 * i;
      if (!live(c)) continue;
      draw(1, c);
      // A source element standing as its own copy (a point) is no copy to erase.
      if (C_mgqry_getwrkb(c) != 0) discard_made(c);
    }
  }
  if (sources != nullptr)
    for (int32_t i = 0; i < count; ++i)
      if (live(sources + 2 * i)) C_disp_bright(2, sources + 2 * i);
}

KQ_EXPORT void C_bnd_setbnbit(int32_t number, int32_t count, const int32_t* elements) {
  if (elements == nullptr) return;
  for (int32_t i = 0; i < count; ++i) C_mgrpl_chgwork(elements + 2 * i, number);
}

extern "C" void C_bnd_setbit(int32_t value, const int32_t* element, int32_t k) {
  if (!live(element)) return;
  uint32_t w = static_cast<uint32_t>(C_mgqry_getwork(element));
  C_func2_zsetb(&w, k, value, 2);
  C_mgrpl_chgwork(element, static_cast<int32_t>(w));
}

extern "C" int32_t C_bnd_chkbit(const int32_t* element, int32_t k) {
  if (k < 0 || k > 2) return 1;
  uint32_t w = static_cast<uint32_t>(C_mgqry_getwork(element));
  return static_cast<int32_t>((w >> (31 - k)) & 1u);
}

extern "C" int32_t C_bnd_chkbnd(int32_t count, const int32_t* element, const int32_t* list) {
  if (element == nullptr || list == nullptr) return 0;
  for (int32_t i = 0; i < count; ++i)
    if (same(list + 2 * i, element)) return 1;
  return 0;
}

extern "C" void C_bnd_ckinit(void) {
  C_mltmi_micrnt(MD.w[3]);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(2, 3, 4, 5, 6, 0, 0, 0, 0);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  for (; C_group_nxttmp(prev, e) == 0 && live(e); prev[0] = e[0], prev[1] = e[1])
    C_mgrpl_chgwork(e, 0);
  C_mgoper_rsttrv(2);
}
