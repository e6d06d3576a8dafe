// The boundary dialogue's automatic and chain methods: C_bnd_bndauto takes the finder's
// loop around an indicated point as one boundary; C_bnd_bndchain and C_bnd_mnchain
// follow connected elements from an indicated one until the chain closes. The dialogue
// itself and the steps they share are in dialogue.cpp.
#include <cmath>
#include <cstring>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "platform/os/fail.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;
// ---- automatic ----

extern "C" int32_t C_bnd_bndauto(int32_t mask, const double* point, int32_t maximum,
                                 int32_t* count, int32_t* copies, int32_t* directions,
                                 int32_t* sources) {
  // Cleared before the argument checks, so a refused call also reports no entries.
  if (count != nullptr) *count = 0;
  if (maximum < 0 || maximum > 500 || count == nullptr || point == nullptr) return -1;
  unsigned char* rslt = BOUND.b + 8;
  const int32_t n = C_abf_AutBndry(point, static_cast<uint32_t>(maximum) * 88 + 264, rslt, mask);
  // The finder's failure codes are translated for the dialogue; a count outside 1 to maximum
  // becomes -1 before it can index the lists.
  if (n == -3) return -2;
  if (n == -5) return -5;
  if (n == -1) return 1000;
  if (n == -100) return 100;
  if (n < 1 || n > maximum) return -1;
  // Each result record takes 56 bytes: four integers (element pair, type, direction), then five
  // doubles of geometry.
  for (int32_t i = 0; i < n; ++i) {
    int32_t head[4];
    double g[5];
    std::memcpy(head, rslt + 56 * i, sizeof head);
    std::memcpy(g, rslt + 56 * i + 16, sizeof g);
    const int32_t src[2] = {head[0], head[1]};
    int32_t copy[2] = {0, 0}, st = 1;
    // The copy is made whole and then cut to the finder's piece. A line takes all five doubles, an
    // arc only its two angles from index 3 (centre and radius stay as copied), and types 15 and 21
    // the four doubles of their range.
    switch (head[2]) {
      case 2:
        C_mecrt_bndmak(src, copy, &st);
        if (st == 0) C_mgrpl_replce(copy, 5, 0, g);
        break;
      case 3:
        C_mecrt_bndmak(src, copy, &st);
        if (st == 0) C_mgrpl_replce(copy, 2, 3, g + 3);
        break;
      case 15:
        C_mecrt_bndmak(src, copy, &st);
        if (st == 0) C_mgrpl_replce(copy, 4, 0, g);
        break;
      case 21:
        st = C_bnd_cvtmltln(src, copy);
        if (st == 0) C_mgrpl_replce(copy, 4, 0, g);
        break;
      default:
        return -2;
    }
    // Entries finished earlier stay in the lists, and *count tells the caller how many there are.
    if (st != 0) return st;
    std::memcpy(at(copies, i), copy, 8);
    std::memcpy(at(sources, i), src, 8);
    directions[i] = head[3];
    if (C_mgqry_getwrkb(copy) == 0) C_mgrpl_setwrkb(1, copy);
    // The count rises only after this step, so a copy that could not be registered is erased and
    // never counted.
    if (C_group_sbaddtmp(copy) != 0 || C_bnd_bndcnt(1, src, copy) != 0) {
      discard_made(copy);
      directions[i] = -1;
      return kModelFull;
    }
    C_bnd_bndbrte(0, copy);
    *count = i + 1;
  }
  return 0;
}

// ---- chain ----

KQ_EXPORT int32_t C_bnd_bndchain(int32_t count, const int32_t* sources, const int32_t* direction,
                                 int32_t* next, int32_t* which) {
  // Counts the elements that touch the free end of the last entry. next and which describe the
  // last one found, so they settle the continuation only when the result is 1.
  if (count < 1 || sources == nullptr || direction == nullptr) return 0;
  const int32_t* last = sources + 2 * (count - 1);
  double free_end[2] = {0, 0};
  // Direction 1 means walked from end 1 to end 0, which leaves end 0 free; other values leave end
  // 1 free.
  C_bnd_getendp(last, *direction == 1 ? 0 : 1, free_end);
  int32_t found = 0;
  C_mgoper_rstnexte(1);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_bnd_nextbnd(prev, e) == 0 && !none(e)) {
    // The walk continues from prev, so it must move on before any of the skips below; otherwise
    // the same element would come up again.
    prev[0] = e[0], prev[1] = e[1];
    const int32_t gt = type_of(e);
    if (gt == 0 || gt == 2000 || C_group_sbinqtmp(e) == 1) continue;
    if (C_mgqry_getshob(e) == 0 || C_mgqry_gethlw(e) != 0) continue;
    int32_t owner = 0, flag = 0;
    if (C_meqry_cmpchk(e, &owner, &flag) == 0 && owner != 0) continue;
    const int32_t end = C_bnd_chkcnct(e, free_end);
    if (end < 0 || C_bnd_chkbnd(count, e, sources) != 0) continue;
    ++found;
    if (next != nullptr) next[0] = e[0], next[1] = e[1];
    // The search goes on after a hit, because a second hit is how the caller recognises a branch.
    if (which != nullptr) *which = end;
  }
  C_mgoper_rstnexte(2);
  return found;
}

extern "C" int32_t C_bnd_mnchain(int32_t* ctx, int32_t* sources, int32_t* copies,
                                 int32_t* directions, double* points) {
  // A single entry has no settled direction yet, so the user indicates the second element first.
  // Results: 0 nothing followed, 1 stopped with at most two entries, 2 branch, 3 closed, 4 open,
  // 10 list full, 100 no room for a copy.
  if (ctx[kCount] == 1) {
    C_bnd_mnselect(ctx, sources, copies, directions, points);
    if (ctx[kCount] == 1) return 0;
  }
  if (ctx[kCount] < 1) return 0;
  const int32_t maximum = C_bnd_getbndmx(ctx[kMode]);
  // Each exit from here on has to make the matching call with 2.
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(2, 3, 4, 6, 0, 0, 0, 0, 0);
  int32_t result = 0;
  for (;;) {
    const int32_t c = ctx[kCount];
    int32_t next[2] = {0, 0}, which = 0;
    const int32_t n = C_bnd_bndchain(c, sources, directions + c - 1, next, &which);
    if (n == 0) break;
    if (n > 1) {
      result = 2;
      break;
    }
    // Tested only once a continuation exists, so a chain that fills the list exactly and ends
    // there is still judged closed or open.
    if (c >= maximum) {
      result = 10;
      break;
    }
    int32_t copy[2];
    if (copy_of(next, copy) != 0) {
      C_mgoper_rsttrv(2);
      return kModelFull;
    }
    // The end that touches becomes both pick point and direction. An element entered at end 1 gets
    // direction 1, and the next search starts from its end 0.
    C_bnd_getendp(next, which, points + 2 * c);
    std::memcpy(at(sources, c), next, 8);
    std::memcpy(at(copies, c), copy, 8);
    directions[c] = which;
    if (enlist(next, copy, ctx[kClosed] + 1) != 0) {
      discard_made(copy);
      directions[c] = -1;
      C_mgoper_rsttrv(2);
      return kModelFull;
    }
    ++ctx[kCount];
  }
  if (result == 0) {
    const int32_t c = ctx[kCount];
    if (c > 2) {
      // The last element's far end against the ends of the first.
      double e[2], f0[2], f1[2];
      // Either end of the first element counts as closing, so its direction does not matter here.
      C_bnd_getendp(at(sources, c - 1), directions[c - 1] == 1 ? 0 : 1, e);
      C_bnd_getendp(at(sources, 0), 0, f0);
      C_bnd_getendp(at(sources, 0), 1, f1);
      result = (C_bnd_chktoler(1, f0, e) == 0 || C_bnd_chktoler(1, f1, e) == 0) ? 3 : 4;
    } else {
      result = 1;
    }
  }
  C_mgoper_rsttrv(2);
  return result;
}

