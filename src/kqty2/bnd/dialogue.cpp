// The boundary dialogue: one closed boundary after the other from attentions, by the
// automatic method (the finder's loop around an indicated point), the chain method and
// element by element, with the search-condition window.
//
//   dialogue     C_bnd_create, C_bnd_mnattn (prompt), C_bnd_msgbnd, C_bnd_msgcbnd,
//                C_bnd_msgbdi, and the steps the methods share (boundary_internal.h)
//   automatic    C_bnd_bndauto                            (automatic.cpp)
//   chain        C_bnd_bndchain, C_bnd_mnchain            (automatic.cpp)
//   by element   C_bnd_chkelm, C_bnd_mnselect, C_bnd_mngetelm, C_bnd_mnrelmt,
//                C_bnd_mnind, C_bnd_mnynbk, C_bnd_chkptbnd, C_bnd_mnclose (by_element.cpp)
//   window 40    C_bnd_lstattn, C_bnd_lstmask, C_bnd_GetMaskObject, C_bnd_lstdrw,
//                C_bnd_lstinit                            (search_window.cpp)
//   islands      C_bnd_RsltIsavd, C_bnd_QryIsavd, C_bnd_ExeIsavd, C_bnd_GetDivPt,
//                C_bnd_SetIsavd, C_bnd_RstIsavd           (islands.cpp)
//   group loops  C_bnd_bndgroup                           (group_loops.cpp)
//
// Context record words: 0 mode, 1 pending attention, 2 count, 3 boundaries closed,
// 4-5 first point element, 6 prompt choice. Lists: sources and copies are element
// pointers (two words an entry), directions one word an entry.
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

namespace kq::bnd {
double pckarray[kPicks][2];  // pick point of each list entry

void message(int32_t n) {
  const int32_t no_inserts[1] = {0};
  DLM_msg_pcmsgxb(24, n, no_inserts, 0);
}

// Removes entry i from the lists: later entries, their pick points and directions move
// down; the freed last slot gets direction -1.
void drop_entry(int32_t& count, int32_t* sources, int32_t* copies, int32_t* directions,
                int32_t i) {
  for (int32_t k = i; k + 1 < count; ++k) {
    std::memcpy(at(sources, k), at(sources, k + 1), 8);
    std::memcpy(at(copies, k), at(copies, k + 1), 8);
    directions[k] = directions[k + 1];
    if (k + 1 < kPicks) pckarray[k][0] = pckarray[k + 1][0], pckarray[k][1] = pckarray[k + 1][1];
  }
  --count;
  directions[count] = -1;
  sources[2 * count] = sources[2 * count + 1] = 0;
  copies[2 * count] = copies[2 * count + 1] = 0;
}

// Takes one copy off the screen; a copy this library made also leaves the sub-group and
// the registry and is erased. A point standing as its own copy stays.
void remove_copy(const int32_t* source, const int32_t* copy) {
  if (!live(copy)) return;
  if (same(source, copy) || C_mgqry_getwrkb(copy) == 0) {
    C_mgrpl_setbrtb2(0, copy);
    C_bnd_bndcnt(0, source, copy);
    return;
  }
  C_bnd_bndbrte(1, copy);
  discard_made(copy);
}

// Puts a new copy into the sub-group, numbers, registers and highlights it; 100 when
// the registry takes no more pairs.
int32_t enlist(const int32_t* source, const int32_t* copy, int32_t number) {
  if (!same(source, copy)) {
    if (C_mgqry_getwrkb(copy) == 0) C_mgrpl_setwrkb(1, copy);
    if (C_group_sbaddtmp(copy) != 0) return kModelFull;
    C_mgrpl_chgwork(copy, number);
  }
  if (C_bnd_bndcnt(1, source, copy) != 0) return kModelFull;
  C_bnd_bndbrte(0, copy);
  return 0;
}

// A boundary copy of a source (a multi-line gets its polyline copy): 0 or the status.
int32_t copy_of(const int32_t* source, int32_t* copy) {
  copy[0] = copy[1] = 0;
  if (type_of(source) == 21) return C_bnd_cvtmltln(source, copy);
  int32_t st = 1;
  C_mecrt_bndmak(source, copy, &st);
  return st;
}

// Walk end points: where a piece of the given direction begins and ends.
void walk_ends(const int32_t* e, int32_t dir, double* begin, double* end) {
  C_bnd_getendp(e, dir == 1 ? 1 : 0, begin);
  C_bnd_getendp(e, dir == 1 ? 0 : 1, end);
}

// The discard step: the unfinished boundary's copies go, the lists are emptied.
void discard_unfinished(int32_t* ctx, int32_t* directions) {
  if (ctx[kCount] <= 0) return;
  C_bnd_bndbrtgp(1, ctx[kClosed] + 1);
  for (int32_t i = 0; i < ctx[kCount]; ++i) directions[i] = -1;
  ctx[kCount] = 0;
  if (!none(ctx + kElm) && live(ctx + kElm)) C_disp_bright(2, ctx + kElm);
}

}  // namespace kq::bnd

// ---- messages ----

KQ_EXPORT void C_bnd_msgbnd(int32_t n) { message(n); }

KQ_EXPORT void C_bnd_msgcbnd(int32_t n, const char* value) { DLM_msg_pcmsgc(n, 1, value); }

KQ_EXPORT void C_bnd_msgbdi(void) {}

// ---- prompting ----

extern "C" int32_t C_bnd_mnattn(const int32_t* fields, int32_t count, const int32_t* prompt) {
  const int32_t a = fields[0], b = fields[1];
  const bool f16 = DLM_attn_pfk() == 16;
  if (count > 0) {
    DLM_menu_enabled(1, -1, b, 1);
    if (f16) DLM_menu_enabled(1, -1, b, 2);
  } else {
    DLM_menu_enabled(0, -1, a, 2);
    DLM_menu_enabled(0, -1, b, 1);
    DLM_menu_enabled(0, -1, b, 2);
  }
  int32_t rec[4] = {0, 0, 0, 0};
  int32_t kind = 6;
  auto close_item = [&](int32_t k) {
    if (k == 4) return 200;
    if (k == 5) {
      int32_t f = 0, i = 0;
      DLM_attn_mnuslt(&f, &i);
      if (f == b && i == 1) return 200;
      if (f == b && i == 2 && f16) return 201;
    }
    return k;
  };
  switch (DLM_menu_query(a)) {
    case 1:
      if (count > 0) {
        message(f16 ? 25 : 7);
        kind = DLM_attn_attn(f16 ? 0x2 : 0xA, rec);
        kind = close_item(kind);
        if (kind == 200 && rec[0] == 4 && f16) kind = 4;
      } else if (prompt != nullptr && *prompt == 1) {
        message(2);
        kind = DLM_attn_attn(0x2, rec);
      } else {
        message(9);
        kind = DLM_attn_attn(0xA, rec);
      }
      break;
    case 2:
      if (count == 1) {
        message(18);
        kind = DLM_attn_attn(0x1, rec);
      } else {
        kind = 1;  // go on with the chain at once
      }
      break;
    case 3:
      if (count > 0) {
        DLM_menu_enabled(1, -1, a, 2);
        message(6);
        kind = DLM_attn_attn(0xB, rec);
        if (kind == 5) kind = close_item(kind);
      } else {
        message(5);
        kind = DLM_attn_attn(0x1, rec);
      }
      break;
    default:
      kind = 6;  // no method lit: nothing to wait for
      break;
  }
  DLM_msg_clrlin(3);
  return kind;
}

// ---- the dialogue ----

KQ_EXPORT int32_t C_bnd_create(int32_t* ctx, const int32_t* fields, int32_t* sources,
                               int32_t* copies, int32_t* directions, int32_t* element) {
  if (ctx == nullptr || fields == nullptr || sources == nullptr || copies == nullptr ||
      directions == nullptr)
    return 6;
  const int32_t a = fields[0], b = fields[1];
  const int32_t pfk = DLM_attn_pfk();
  if (pfk == 5) {
    DLM_menu_change(-1, a, 1);
    if (C_bnd_RsltIsavd(0, 0) == 1) {
      C_bnd_bndbrtgp(1, 0);
      ctx[kClosed] = 0;
      if (element != nullptr && live(element)) {
        int32_t st = 1;
        C_mgers_erasee(element, &st);
      }
      if (element != nullptr) element[0] = element[1] = 0;
    }
  }
  C_mgoper_rsttrv(1);
  const int32_t maximum = C_bnd_getbndmx(ctx[kMode]);
  auto leave = [&](int32_t code) {
    C_mgoper_rsttrv(2);
    return code;
  };
  int32_t kind = 6;
  for (;;) {
    if (ctx[kAttn] != 0) {
      kind = ctx[kAttn];
      ctx[kAttn] = 0;
    } else {
      kind = C_bnd_mnattn(fields, ctx[kCount], ctx + kPrompt);
    }
    DLM_msg_clrlin(3);
    if (kind == 6) break;
    int32_t method = DLM_menu_query(a);
    if (kind == 200 || kind == 201) {
      DLM_debug_printf(kDebug, "CREATE: CLOSE\n");
      DLM_menu_change(-1, b, 0);
      if (method == 1) {
        ++ctx[kClosed];
        return leave(kind);
      }
      if (ctx[kMode] == 1 && ctx[kClosed] == 2) return leave(kind);
      int32_t r = C_bnd_mnclose(ctx, sources, copies, directions, &pckarray[0][0]);
      if (r == 1) {
        message(13);
      } else if (r == 2) {
        message(15);
      } else if (r != 0) {
        message(16);  // a closing line could not be made: the boundary stays open
      } else {
        ++ctx[kClosed];
        C_bnd_setbnbit(ctx[kClosed], ctx[kCount], copies);
        BOUND.closed = 1;
        return leave(kind);
      }
      if (ctx[kCount] == 0) break;
      continue;
    }
    if (kind == 5) {
      int32_t f = 0, item = 0;
      DLM_attn_mnuslt(&f, &item);
      DLM_debug_printf(kDebug, "CREATE: MNUSEL M[%d],I[%d]\n", f, item);
      if (f == b) return leave(item + 199);
      if (f != a) break;
      method = DLM_menu_query(a);
      DLM_debug_printf(kDebug, "CREATE: BND MENU[%d]\n", method);
    }
    DLM_debug_printf(kDebug, "CREATE: MENU[SELECT] EVENT[%d]\n", kind);
    if (method == 1) {
      if (kind == 5) {
        discard_unfinished(ctx, directions);
        return leave(5);
      }
      if (ctx[kCount] > 0) {
        C_bnd_bndbrtgp(1, ctx[kClosed] + 1);
        for (int32_t i = 0; i < ctx[kCount]; ++i) directions[i] = -1;
        ctx[kCount] = 0;
      }
      DLM_attn_ind(pckarray[0]);
      const int32_t mask = ctx[kMode] == 3 ? kModeThreeMask : BOUND.mask;
      int32_t n = 0;
      int32_t r = C_bnd_bndauto(mask, pckarray[0], maximum, &n, copies, directions, sources);
      C_bnd_setbnbit(ctx[kClosed] + 1, n, copies);
      ctx[kCount] = n;
      if (r != 0) {
        C_bnd_bndbrtgp(1, ctx[kClosed] + 1);
        for (int32_t i = 0; i < n; ++i) directions[i] = -1;
        ctx[kCount] = 0;
        message(r == -5 ? 34 : r == -1 ? 15 : r == -2 ? 12 : r == 100 ? 16 : r == 1000 ? 649 : 29);
        BOUND.autoerr = r;
      } else if (C_bnd_ExeIsavd(mask, ctx, sources, copies, element) == 0) {
        if (BOUND.closed == 1) BOUND.closed = 0;
        message(28);
      }
    } else if (method == 2) {
      if (kind == 1) {
        const int32_t c = ctx[kCount];
        if (c > 0 && is_point(at(sources, c - 1))) C_mgrpl_setbrtb2(0, at(sources, c - 1));
        int32_t r = C_bnd_mnchain(ctx, sources, copies, directions, &pckarray[0][0]);
        if (r == 1) message(12);
        else if (r == 2) message(17);
        else if (r == 3) {
          message(30);
          if (BOUND.closed == 1) BOUND.closed = 0;
        } else if (r == 4) message(31);
        else if (r == 10) message(15);
        DLM_menu_change(-1, a, 3);
      }
    } else if (method == 3) {
      if (kind == 1) {
        DLM_debug_printf(kDebug, "CREATE: SEL BOUND ELEMENT\n");
        if (ctx[kCount] < maximum) {
          if (C_bnd_mnselect(ctx, sources, copies, directions, &pckarray[0][0]) == 1) {
            ++ctx[kClosed];
            return leave(200);
          }
        } else {
          message(15);
        }
      } else if (kind == 2) {
        C_bnd_mnind(ctx[kCount], sources, copies, directions, &pckarray[0][0]);
      } else if (kind == 4) {
        C_bnd_mnynbk(ctx + kCount, sources, copies, directions);
      } else if (kind == 5) {
        discard_unfinished(ctx, directions);
        return leave(5);
      }
      if (BOUND.closed == 1) BOUND.closed = 0;
    }
    if (ctx[kCount] == 0) {
      ctx[kElm] = ctx[kElm + 1] = 0;
      DLM_debug_printf(kDebug, "CREATE: ELEMENT NUM is ZERO\n");
      return leave(4);
    }
  }
  if (pfk != 17) {
    const int32_t c = ctx[kCount];
    if (c > 0 && is_point(at(sources, c - 1))) C_mgrpl_setbrtb2(0, at(sources, c - 1));
    return leave(kind);
  }
  discard_unfinished(ctx, directions);
  DLM_debug_printf(kDebug, "CREATE: BOUND ELEMENT UNBRIGHT RETCODE(%d)\n", kind);
  return leave(kind);
}

// The pick point table of the dialogue's lists.
namespace kq::bnd {
const double* pick_points() { return &pckarray[0][0]; }
}  // namespace kq::bnd
