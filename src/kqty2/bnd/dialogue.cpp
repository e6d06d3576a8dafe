// The boundary dialogue: one closed boundary after the other from attentions, by the
// automatic method (the finder's loop around an indicated point), the chain method and
// element by element, with the search-condition window.
//
//   dialogue     C_bnd_create, C_bnd_mnattn (prompt), C_bnd_msgbnd, C_bnd_msgcbnd,
//                C_bnd_msgbdi
//   automatic    C_bnd_bndauto
//   chain        C_bnd_bndchain, C_bnd_mnchain
//   by element   C_bnd_chkelm, C_bnd_mnselect, C_bnd_mngetelm, C_bnd_mnrelmt,
//                C_bnd_mnind, C_bnd_mnynbk, C_bnd_chkptbnd, C_bnd_mnclose
//   window 40    C_bnd_lstattn, C_bnd_lstmask, C_bnd_GetMaskObject, C_bnd_lstdrw,
//                C_bnd_lstinit
//   islands      C_bnd_RsltIsavd, C_bnd_QryIsavd, C_bnd_ExeIsavd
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
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "platform/os/fail.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr int32_t kPicks = 500;
double pckarray[kPicks][2];  // pick point of each list entry

constexpr int32_t kMode = 0, kAttn = 1, kCount = 2, kClosed = 3, kElm = 4, kPrompt = 6;
constexpr int32_t kDebug = 256;
constexpr int32_t kModelFull = 100;
constexpr int32_t kModeThreeMask = 0x3FF01;

int32_t isavd_flag = 0;
int32_t isavd_rc_flag = 0;

inline int32_t* at(int32_t* list, int32_t i) { return list + 2 * i; }
inline bool is_point(const int32_t* e) { return type_of(e) == 1; }
inline bool none(const int32_t* e) { return e[0] == 0 && e[1] == 0; }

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

// The line form of a line copy; false for anything else.
bool line_form(const int32_t* e, double* l) { return type_of(e) == 2 && doubles(e, 5, 0, l); }

}  // namespace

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

// ---- automatic ----

extern "C" int32_t C_bnd_bndauto(int32_t mask, const double* point, int32_t maximum,
                                 int32_t* count, int32_t* copies, int32_t* directions,
                                 int32_t* sources) {
  if (count != nullptr) *count = 0;
  if (maximum < 0 || maximum > 500 || count == nullptr || point == nullptr) return -1;
  unsigned char* rslt = BOUND.b + 8;
  const int32_t n = C_abf_AutBndry(point, static_cast<uint32_t>(maximum) * 88 + 264, rslt, mask);
  if (n == -3) return -2;
  if (n == -5) return -5;
  if (n == -1) return 1000;
  if (n == -100) return 100;
  if (n < 1 || n > maximum) return -1;
  for (int32_t i = 0; i < n; ++i) {
    int32_t head[4];
    double g[5];
    std::memcpy(head, rslt + 56 * i, sizeof head);
    std::memcpy(g, rslt + 56 * i + 16, sizeof g);
    const int32_t src[2] = {head[0], head[1]};
    int32_t copy[2] = {0, 0}, st = 1;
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
    if (st != 0) return st;
    std::memcpy(at(copies, i), copy, 8);
    std::memcpy(at(sources, i), src, 8);
    directions[i] = head[3];
    if (C_mgqry_getwrkb(copy) == 0) C_mgrpl_setwrkb(1, copy);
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
  if (count < 1 || sources == nullptr || direction == nullptr) return 0;
  const int32_t* last = sources + 2 * (count - 1);
  double free_end[2] = {0, 0};
  C_bnd_getendp(last, *direction == 1 ? 0 : 1, free_end);
  int32_t found = 0;
  C_mgoper_rstnexte(1);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_bnd_nextbnd(prev, e) == 0 && !none(e)) {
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
    if (which != nullptr) *which = end;
  }
  C_mgoper_rstnexte(2);
  return found;
}

extern "C" int32_t C_bnd_mnchain(int32_t* ctx, int32_t* sources, int32_t* copies,
                                 int32_t* directions, double* points) {
  if (ctx[kCount] == 1) {
    C_bnd_mnselect(ctx, sources, copies, directions, points);
    if (ctx[kCount] == 1) return 0;
  }
  if (ctx[kCount] < 1) return 0;
  const int32_t maximum = C_bnd_getbndmx(ctx[kMode]);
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
    if (c >= maximum) {
      result = 10;
      break;
    }
    int32_t copy[2];
    if (copy_of(next, copy) != 0) {
      C_mgoper_rsttrv(2);
      return kModelFull;
    }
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

// ---- element by element ----

extern "C" int32_t C_bnd_chkelm(const int32_t* element, int32_t* type, int32_t mode) {
  const int32_t gt = type_of(element);
  if (type != nullptr) *type = gt;
  int32_t kind = -1;
  switch (gt) {
    case 2: kind = 0; break;
    case 3:
    case 15:
    case 21: kind = mode == 3 ? -1 : 0; break;
    case 1: kind = mode == 3 ? -1 : 1; break;
    case 1000: kind = (mode == 1 || mode == 3) ? -1 : 2; break;
    case 2002: {
      const int32_t sgt = C_mgqry_getsgt(element);
      kind = (mode != 3 && sgt >= 4 && sgt <= 6) ? 3 : -1;
      break;
    }
    default: break;
  }
  return kind;
}

extern "C" int32_t C_bnd_mnrelmt(int32_t* prev, double* prevpick, int32_t* prevdir,
                                 int32_t* next, double* nextpick, int32_t* nextdir) {
  double j[2] = {0, 0};
  int32_t r = *prevdir != -1 ? C_bnd_getrelpt(prev, next, *prevdir, nextpick, j)
                             : C_bnd_getpoint(prev, next, prevpick, nextpick, j);
  if (r != 0) return 1;
  if (is_point(prev)) {
    *prevdir = 1;
  } else {
    r = C_bnd_relbnd(prev, prevpick, j, prevdir);
    if (r != 0) return r;
  }
  if (!is_point(next)) {
    r = C_bnd_relbnd(next, nextpick, j, nextdir);
    if (r != 0) return r;
  }
  return 0;
}

extern "C" int32_t C_bnd_mngetelm(int32_t* ctx, int32_t* sources, int32_t* copies,
                                  int32_t* directions, double* points) {
  int32_t e[2] = {0, 0}, tp[2] = {0, 0}, ta = 0, tb = 0;
  double pick[2] = {0, 0};
  if (DLM_attn_select(e, tp, &ta, &tb, pick) != 0) return -1;
  const int32_t c = ctx[kCount];
  if (C_bnd_chkbnd(c, e, copies) != 0 || (c > 0 && same(e, at(sources, c - 1)))) return -2;
  int32_t type = 0;
  const int32_t kind = C_bnd_chkelm(e, &type, ctx[kMode]);
  if (kind < 0) return -1;
  const int32_t number = ctx[kClosed] + 1;
  if (kind == 2 || kind == 3) {
    if (c > 0) return -2;
    int32_t copy[2] = {0, 0}, st = 1;
    C_mecrt_bndmak(e, copy, &st);
    if (st != 0) return kModelFull;
    std::memcpy(at(sources, 0), e, 8);
    std::memcpy(at(copies, 0), copy, 8);
    directions[0] = 0;
    points[0] = pick[0], points[1] = pick[1];
    if (enlist(e, copy, number) != 0) {
      discard_made(copy);
      directions[0] = -1;
      return kModelFull;
    }
    ctx[kCount] = 1;
    return 2;
  }
  int32_t copy[2] = {e[0], e[1]};
  if (kind == 0) {
    if (copy_of(e, copy) != 0) return kModelFull;
    if (C_mgqry_getwrkb(copy) == 0) C_mgrpl_setwrkb(1, copy);
    C_group_sbaddtmp(copy);
    C_mgrpl_chgwork(copy, number);
  } else if (c == 0) {
    ctx[kElm] = e[0], ctx[kElm + 1] = e[1];
  }
  const int32_t maximum = C_bnd_getbndmx(ctx[kMode]);
  auto put = [&](int32_t i, const int32_t* s, const int32_t* k, int32_t d, const double* p) {
    std::memcpy(at(sources, i), s, 8);
    std::memcpy(at(copies, i), k, 8);
    directions[i] = d;
    points[2 * i] = p[0], points[2 * i + 1] = p[1];
  };
  auto unmake = [&]() {
    if (!same(e, copy)) discard_made(copy);
  };
  if (c == 0) {
    put(0, e, copy, -1, pick);
    if (enlist(e, copy, number) != 0) {
      unmake();
      directions[0] = -1;
      return kModelFull;
    }
    return 0;
  }
  int32_t* ps = at(sources, c - 1);
  int32_t* pc = at(copies, c - 1);
  const bool prev_point = is_point(ps) && same(ps, pc);
  if (prev_point) C_mgrpl_setbrtb2(0, pc);
  else C_bnd_bndbrte(1, pc);
  if (prev_point && kind == 1) {
    // Point after point: a line copy between the two points joins them.
    double p1[2], p2[2];
    C_bnd_getendp(ps, 0, p1);
    C_bnd_getendp(e, 0, p2);
    int32_t line[2] = {0, 0};
    int32_t base = c;
    if (c + 1 >= maximum) return 4;
    const int32_t st = C_bnd_makeline(p1, p2, line);
    if (st != 0) {
      C_mgrpl_setbrtb2(1, pc);
      return st == 1 ? -2 : kModelFull;
    }
    if (c == 1 && same(ctx + kElm, ps)) base = 0;  // the first point stays in the context
    else C_mgrpl_setbrtb2(1, pc);
    const int32_t zero[2] = {0, 0};
    if (base == 0) {
      C_bnd_bndcnt(0, ps, pc);
      C_mgrpl_setbrtb2(0, ps);
    }
    put(base, zero, line, 0, p1);
    if (enlist(zero, line, number) != 0) {
      discard_made(line);
      return kModelFull;
    }
    put(base + 1, e, copy, -1, pick);
    C_bnd_bndcnt(1, e, copy);
    C_mgrpl_setbrtb2(1, copy);
    ctx[kCount] = base + 1;  // the caller counts the last entry
    return 0;
  }
  if (prev_point) {
    // Element after a point: the point ends the previous piece and begins this one.
    if (c + 1 >= maximum) {
      unmake();
      --ctx[kCount];
      return 4;
    }
    double pp[2];
    C_bnd_getendp(ps, 0, pp);
    int32_t base = c;
    if (c > 1) {
      put(c, ps, pc, 1, pp);
      ++base;
    }
    put(base, e, copy, -1, pick);
    int32_t d = -1;
    if (!is_point(copy)) {
      C_bnd_relbnd(copy, pick, pp, &d);
      directions[base] = d;
    }
    C_mgrpl_setbrtb2(1, pc);
    if (enlist(e, copy, number) != 0) {
      unmake();
      return kModelFull;
    }
    ctx[kCount] = base;
    return 0;
  }
  // Element after element: both trimmed to their junction.
  double npick[2] = {pick[0], pick[1]};
  int32_t pdir = directions[c - 1], ndir = -1;
  const int32_t before = pdir;
  const int32_t r = C_bnd_mnrelmt(pc, points + 2 * (c - 1), &pdir, copy, npick, &ndir);
  if (r != 0) {
    unmake();
    C_bnd_bndbrte(0, pc);
    return r == 1 ? -2 : (r == kModelFull ? kModelFull : -2);
  }
  if (ctx[kMode] == 1 && ctx[kClosed] == 2 && before == -1) pdir = pdir == 0 ? 1 : 0;
  directions[c - 1] = pdir;
  put(c, e, copy, ndir, npick);
  C_bnd_bndbrte(0, pc);
  C_bnd_bndcnt(1, ps, pc);
  if (enlist(e, copy, number) != 0) {
    unmake();
    directions[c] = -1;
    return kModelFull;
  }
  return 0;
}

extern "C" int32_t C_bnd_mnselect(int32_t* ctx, int32_t* sources, int32_t* copies,
                                  int32_t* directions, double* points) {
  const int32_t r = C_bnd_mngetelm(ctx, sources, copies, directions, points);
  if (r == -2) message(13);
  else if (r == -1) message(14);
  else if (r == 0) ++ctx[kCount];
  return r == 2 ? 1 : 0;
}

extern "C" void C_bnd_mnind(int32_t count, int32_t* sources, int32_t* copies,
                            int32_t* directions, double* points) {
  double p[2] = {0, 0};
  DLM_attn_ind(p);
  if (count < 1) return;
  if (count == 1) {
    points[0] = p[0], points[1] = p[1];
    return;
  }
  int32_t* ls = at(sources, count - 1);
  int32_t* lc = at(copies, count - 1);
  int32_t* ps = at(sources, count - 2);
  int32_t* pc = at(copies, count - 2);
  if (is_point(ls) || is_point(ps)) return;  // points keep their junctions
  C_bnd_bndbrte(1, lc);
  C_bnd_bndbrte(1, pc);
  auto reset = [](const int32_t* s, const int32_t* k) {
    if (type_of(s) == 21) {
      double n = 0;
      doubles(s, 1, 0, &n);
      const double r[4] = {1, 0, n - 1, 1};
      C_mgrpl_replce(k, 4, 0, r);
    } else {
      double g[5];
      if (doubles(s, 5, 0, g)) C_mgrpl_replce(k, 5, 0, g);
    }
  };
  const int32_t old_last = directions[count - 1], old_prev = directions[count - 2];
  reset(ls, lc);
  directions[count - 1] = -1;
  if (count == 2) {
    reset(ps, pc);
    directions[count - 2] = -1;
  }
  double q[2] = {p[0], p[1]};
  int32_t pd = directions[count - 2], nd = -1;
  if (C_bnd_mnrelmt(pc, points + 2 * (count - 2), &pd, lc, q, &nd) != 0) {
    directions[count - 1] = old_last;
    directions[count - 2] = old_prev;
  } else {
    directions[count - 2] = pd;
    directions[count - 1] = nd;
    points[2 * (count - 1)] = p[0], points[2 * (count - 1) + 1] = p[1];
  }
  C_bnd_bndbrte(0, lc);
  C_bnd_bndbrte(0, pc);
}

extern "C" void C_bnd_mnynbk(int32_t* count, int32_t* sources, int32_t* copies,
                             int32_t* directions) {
  if (count == nullptr || *count < 1) return;
  auto remove_last = [&]() {
    const int32_t i = *count - 1;
    remove_copy(at(sources, i), at(copies, i));
    directions[i] = -1;
    sources[2 * i] = sources[2 * i + 1] = copies[2 * i] = copies[2 * i + 1] = 0;
    --*count;
    if (*count == 1) directions[0] = -1;
  };
  const int32_t i = *count - 1;
  if (i >= 1 && !is_point(at(sources, i)) && is_point(at(sources, i - 1))) remove_last();
  remove_last();
}

extern "C" void C_bnd_chkptbnd(int32_t* count, int32_t* sources, int32_t* copies,
                               int32_t* directions, double* /*points*/) {
  for (int32_t i = 0; i < *count;) {
    if (is_point(at(copies, i))) {
      C_mgrpl_setbrtb2(0, at(copies, i));
      drop_entry(*count, sources, copies, directions, i);
    } else {
      ++i;
    }
  }
}

extern "C" int32_t C_bnd_mnclose(int32_t* ctx, int32_t* sources, int32_t* copies,
                                 int32_t* directions, double* points) {
  int32_t& n = ctx[kCount];
  if (n < 1) return 1;
  // 1. A point ending the list is dropped.
  if (n > 1 && is_point(at(copies, n - 1))) {
    C_mgrpl_setbrtb2(0, at(copies, n - 1));
    drop_entry(n, sources, copies, directions, n - 1);
  }
  // 2. Collinear end lines merge into one.
  double lf[5], ll[5];
  if (n >= 3 && line_form(at(copies, 0), lf) && line_form(at(copies, n - 1), ll)) {
    const double t1 = tol(1);
    const double dot = lf[0] * ll[0] + lf[1] * ll[1];
    const bool parallel = std::fabs(std::fabs(dot) - 1.0) < t1 &&
                          std::fabs(lf[0] * ll[1] - lf[1] * ll[0]) < t1;
    const bool same_c = dot > 0 ? std::fabs(lf[2] - ll[2]) < t1 : std::fabs(lf[2] + ll[2]) < t1;
    if (parallel && same_c) {
      double lb[2], le[2], fb[2], fe[2];
      walk_ends(at(copies, n - 1), directions[n - 1], lb, le);
      // The first piece seen from its junction: direction 0 runs from there to its end.
      C_bnd_getendp(at(copies, 0), directions[0] == 0 ? 0 : 1, fe);
      (void)le, (void)fb;
      double line[5];
      int32_t st = 1;
      C_geom_ptlpt(lb, fe, line, &st);
      if (st == 0) {
        C_bnd_bndbrte(1, at(copies, 0));
        C_mgrpl_replce(at(copies, 0), 5, 0, line);
        directions[0] = 1;
        C_bnd_mnynbk(&n, sources, copies, directions);
        C_bnd_bndbrte(0, at(copies, 0));
      }
    }
  }
  // 3. One entry.
  if (n == 1) {
    double s[2], e[2];
    C_bnd_getendp(at(copies, 0), 0, s);
    C_bnd_getendp(at(copies, 0), 1, e);
    if (C_bnd_chktoler(1, s, e) != 0) return 1;
    directions[0] = 0;
    C_bnd_chkptbnd(&n, sources, copies, directions, points);
    return 0;
  }
  const int32_t maximum = C_bnd_getbndmx(ctx[kMode]);
  const int32_t number = ctx[kClosed] + 1;
  auto closing_line = [&](const double* from, const double* to) -> int32_t {
    if (n >= maximum) return 2;
    int32_t line[2] = {0, 0};
    const int32_t st = C_bnd_makeline(from, to, line);
    if (st != 0) return st == 1 ? 1 : st;
    const int32_t zero[2] = {0, 0};
    if (enlist(zero, line, number) != 0) {
      discard_made(line);
      return kModelFull;
    }
    std::memcpy(at(sources, n), zero, 8);
    std::memcpy(at(copies, n), line, 8);
    directions[n] = 0;
    points[2 * n] = from[0], points[2 * n + 1] = from[1];
    ++n;
    SCTON.w[190] = 1;
    return 0;
  };
  int32_t* last = at(copies, n - 1);
  int32_t* first = at(copies, 0);
  if (none(ctx + kElm)) {
    // 4. The junction of the last and the first piece.
    double j[2] = {0, 0}, lb[2], le[2];
    walk_ends(last, directions[n - 1], lb, le);
    int32_t r = C_bnd_reldir(last, points + 2 * (n - 1), directions[n - 1], first, points,
                             directions[0], j);
    if (r == 0 && C_bnd_chktoler(1, j, lb) == 0) r = 1;
    double fc[5], lc[5];
    if (n >= 3 && type_of(first) == 3 && type_of(last) == 3 && doubles(first, 5, 0, fc) &&
        doubles(last, 5, 0, lc) && std::hypot(fc[0] - lc[0], fc[1] - lc[1]) < tol(3) &&
        std::fabs(fc[2] - lc[2]) < tol(3)) {
      double ff[2];
      C_bnd_getendp(first, directions[0] == 0 ? 1 : 0, ff);
      if (C_bnd_chktoler(3, ff, le) == 0) j[0] = ff[0], j[1] = ff[1], r = 0;
    }
    if (r == 0) {
      int32_t dl = directions[n - 1], df = directions[0];
      double pl[2] = {points[2 * (n - 1)], points[2 * (n - 1) + 1]}, pf[2] = {points[0], points[1]};
      if (C_bnd_relbnd(last, pl, j, &dl) != 0) return 1;
      if (C_bnd_relbnd(first, pf, j, &df) != 0) return 1;
      directions[n - 1] = dl;
      directions[0] = df == 0 ? 1 : 0;
    } else {
      double fb[2], fe[2];
      // The first piece's free end, seen from its junction with the second.
      C_bnd_getendp(first, directions[0] == 0 ? 1 : 0, fb);
      (void)fe;
      if (C_bnd_chktoler(1, le, fb) != 0) {
        const int32_t st = closing_line(le, fb);
        if (st != 0) return st;
      }
      directions[0] = directions[0] == 0 ? 1 : 0;
    }
  } else {
    // 5. The boundary began at a point element.
    double p[2];
    C_bnd_getendp(ctx + kElm, 0, p);
    double lb[2], le[2];
    walk_ends(last, directions[n - 1], lb, le);
    if (C_bnd_chktoler(1, le, p) != 0) {
      if (is_point(last)) {
        const int32_t st = closing_line(le, p);
        if (st != 0) return st;
      } else if (C_bnd_chkelonp(last, ctx + kElm) == 0) {
        int32_t d = directions[n - 1];
        C_bnd_relbnd(last, points + 2 * (n - 1), p, &d);
      } else {
        // The last piece ends where it comes nearest the point; a line closes the gap.
        double j[2] = {le[0], le[1]};
        int32_t st = 1;
        C_intsc_point(last, ctx + kElm, p, p, j, &st);
        if (st == 0) {
          int32_t d = directions[n - 1];
          if (C_bnd_relbnd(last, points + 2 * (n - 1), j, &d) != 0) return 1;
          directions[n - 1] = d;
        } else {
          j[0] = le[0], j[1] = le[1];
        }
        if (C_bnd_chktoler(1, j, p) != 0) {
          st = closing_line(j, p);
          if (st != 0) return st;
        }
      }
    }
  }
  C_bnd_chkptbnd(&n, sources, copies, directions, points);
  return 0;
}

// ---- search-condition window ----

namespace {
constexpr int32_t kWindow = 40;
constexpr int32_t kListMask[15][2] = {
    {5, 0x80},    {6, -0x80},   {7, 0x1},     {8, 0x2},     {9, 0x4},
    {12, 0x400},  {13, 0x100},  {14, 0x200},  {15, 0x800},  {16, 0x1000},
    {17, 0x2000}, {18, 0x4000}, {19, 0x8000}, {20, 0x10000}, {21, 0x20000}};
}  // namespace

extern "C" int32_t C_bnd_lstmask(int32_t object) {
  for (const auto& p : kListMask)
    if (p[0] == object) return p[1];
  return 0;
}

extern "C" int32_t C_bnd_GetMaskObject(int32_t bit) {
  for (const auto& p : kListMask)
    if (p[1] == bit) return p[0];
  return 0;
}

extern "C" int32_t C_bnd_lstdrw(int32_t mask) {
  for (int32_t o : {7, 8, 9}) DLM_pop_SetButtonFlag(kWindow, o, (mask & C_bnd_lstmask(o)) ? 1 : 0);
  DLM_pop_SetButtonFlag(kWindow, 5, (mask & 0x80) ? 1 : 0);
  DLM_pop_SetButtonFlag(kWindow, 6, (mask & 0x80) ? 0 : 1);
  for (int32_t bit = 0x100; bit <= 0x20000; bit <<= 1)
    DLM_pop_SetButtonFlag(kWindow, C_bnd_GetMaskObject(bit), (mask & bit) ? 1 : 0);
  DLM_pop_SetButtonFlag(kWindow, 10, BOUND.accin != 0 ? 1 : 0);
  DLM_pop_SetButtonFlag(kWindow, 11, BOUND.accout != 0 ? 1 : 0);
  return 0;
}

extern "C" int32_t C_bnd_lstinit(void) { return 0; }

KQ_EXPORT int32_t C_bnd_lstattn(int32_t* mask) {
  if (mask == nullptr) return 1;
  if (DLM_pop_MakeWindow(kWindow) != 0) return 1;
  if (DLM_pop_DisplayWindow(kWindow) != 0) {
    DLM_pop_CloseWindow(kWindow);
    return 1;
  }
  const int32_t old_mask = *mask, old_in = BOUND.accin, old_out = BOUND.accout;
  auto put_back = [&]() {
    *mask = old_mask;
    BOUND.accin = old_in;
    BOUND.accout = old_out;
  };
  C_bnd_lstdrw(*mask);
  for (;;) {
    message(11);
    int32_t rec[4] = {0, 0, 0, 0};
    const int32_t kind = DLM_attn_attn(0x40, rec);
    if (kind >= 1 && kind <= 4) continue;
    if (kind == 5 || kind == 6) {
      DLM_pop_CloseWindow(kWindow);
      put_back();
      return kind;
    }
    if (kind != 10) continue;
    int32_t w = 0, o = 0, type = 0;
    DLM_pop_QryEventType(&w, &o, &type);
    if (w != kWindow) continue;
    if (o == 22) {
      DLM_pop_CloseWindow(kWindow);
      put_back();
      return 0;
    }
    if (o == 23) {
      DLM_pop_CloseWindow(kWindow);
      return 0;
    }
    if (o == 10 || o == 11) {
      int32_t& mine = o == 10 ? BOUND.accin : BOUND.accout;
      int32_t& other = o == 10 ? BOUND.accout : BOUND.accin;
      if (mine == 0) {
        mine = 1;
      } else if (other == 0) {
        mine = 0;
        other = 1;
        DLM_pop_SetButtonFlag(kWindow, o == 10 ? 11 : 10, 1);
      } else {
        mine = 0;
      }
      DLM_pop_SetButtonFlag(kWindow, o, mine);
      continue;
    }
    const int32_t bit = C_bnd_lstmask(o);
    if (bit == -0x80) *mask &= ~0x80;
    else if (bit == 0x80) *mask |= 0x80;
    else if (bit != 0) *mask ^= bit;
    if (bit == 0x80 || bit == -0x80) {
      DLM_pop_SetButtonFlag(kWindow, 5, (*mask & 0x80) ? 1 : 0);
      DLM_pop_SetButtonFlag(kWindow, 6, (*mask & 0x80) ? 0 : 1);
    } else if (bit != 0) {
      DLM_pop_SetButtonFlag(kWindow, o, (*mask & bit) ? 1 : 0);
    }
  }
}

// ---- island search ----

KQ_EXPORT int32_t C_bnd_RsltIsavd(int32_t op, int32_t value) {
  if (op == 1) isavd_rc_flag = value;
  return isavd_rc_flag;
}

extern "C" int32_t C_bnd_QryIsavd(void) { return isavd_flag; }

namespace {

int32_t* tmp_ptr = nullptr;  // the user's temporary group while the search runs
int32_t tmp_mdlno = 0;
int32_t tmpgp_count = 0;

constexpr int32_t kDivRoom = 200;    // division points of one copy
constexpr int32_t kFenceRoom = 198;  // fence points (data doubles 4 to 399)
constexpr int32_t kFenceDoubles = 408;
constexpr int32_t kStrdsp = 140, kFncact = 296, kFncopt = 300, kFncnpt = 308, kFncelm = 312,
                  kFncdat = 320, kFncact2 = 3864;

int32_t& gp_word(int32_t byte) { return GPCOM.w[byte / 4]; }

void island_message(int32_t n) {
  const int32_t no_inserts[1] = {0};
  DLM_msg_pcmsgxb(5, n, no_inserts, 0);
}

// The points of one bay of a curve from t0 to t1 in `steps` equal steps; false when
// the bay cannot be read.
bool bay_points(const int32_t* e, int32_t bay, double t0, double t1, int32_t steps, double form,
                double* out, int32_t& n, int32_t room) {
  double rec[KQ_SPAN_RECORD], f[KQ_SPAN_FORM], d[2];
  if (C_splin_getbay(e, bay, rec) != 0) return false;
  C_splin_blnbay(rec, f);
  for (int32_t k = 0; k < steps && n < room; ++k) {
    const double t = k + 1 == steps ? t1 : t0 + (t1 - t0) * k / (steps - 1);
    C_splin_baypt(std::min(t, t1), f, form, out + 2 * n, d);
    ++n;
  }
  return true;
}

}  // namespace

// Division points of one boundary copy (at most 200).
extern "C" int32_t C_bnd_GetDivPt(const int32_t* copy, double* points) {
  if (points == nullptr) return 0;
  int32_t n = 0;
  const int32_t gt = type_of(copy);
  if (gt == 2) {
    C_bnd_getendp(copy, 0, points);
    C_bnd_getendp(copy, 1, points + 2);
    return 2;
  }
  if (gt == 3) {
    double c[5];
    if (!doubles(copy, 5, 0, c)) return 0;
    C_merpl_fixcirc(c[2], &c[3], &c[4]);
    const double step = kPi / 6;
    for (int32_t k = 0; n < kDivRoom - 1; ++k) {
      const double a = c[3] + k * step;
      if (!(a < c[4] - 1e-12)) break;
      points[2 * n] = c[0] + c[2] * std::cos(a);
      points[2 * n + 1] = c[1] + c[2] * std::sin(a);
      ++n;
    }
    points[2 * n] = c[0] + c[2] * std::cos(c[4]);
    points[2 * n + 1] = c[1] + c[2] * std::sin(c[4]);
    return n + 1;
  }
  if (gt != 15) return 0;
  const int32_t sgt = C_mgqry_getsgt(copy);
  int32_t spans = 0, sb = 0, eb = 0;
  double st = 0, et = 0, form = 0;
  if (C_splin_spinfo(copy, &spans, &sb, &st, &eb, &et, &form) != 0) return 0;
  const int32_t steps = sgt == 3 ? 2 : 5;
  auto run = [&](int32_t b0, double t0, int32_t b1, double t1) {
    for (int32_t b = b0; b <= b1 && n < kDivRoom; ++b) {
      const double from = b == b0 ? t0 : 0.0, to = b == b1 ? t1 : 1.0;
      if (!(to > from)) continue;  // a bay with no length gives none
      bay_points(copy, b, from, to, steps, form, points, n, kDivRoom);
    }
  };
  if (sgt == 0 || sgt == 2 || sgt == 4 || sgt == 3) {
    run(sb, st, eb, et);
  } else if (sgt == 1) {
    if (sb > eb) {
      run(sb, st, spans, 1.0);
      run(1, 0.0, eb, et);
    } else {
      run(sb, st, eb, et);
    }
  }
  return n;
}

extern "C" int32_t C_bnd_SetIsavd(int32_t mode) {
  int32_t isavd = 0;
  std::memcpy(&isavd, KQPF3.b + 340, 4);
  isavd_flag = (mode == 0 && isavd == 1) ? 1 : 0;
  if (isavd_flag == 0) return 0;
  int32_t state = 0;
  C_group_chktmp(&state);
  const int32_t count = GPCOM2.w[16];
  if (state == 1 && count > 0) {
    tmp_ptr = static_cast<int32_t*>(C_subcore_malloc(static_cast<size_t>(count) * 4));
    if (tmp_ptr == nullptr) {
      // No room to keep the user's selection: leave it as it is and search no islands.
      isavd_flag = 0;
      return 0;
    }
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    tmpgp_count = 0;
    while (tmpgp_count < count && C_group_nxttmp(prev, e) == 0 && !none(e)) {
      tmp_mdlno = e[0];
      tmp_ptr[tmpgp_count++] = e[1];
      prev[0] = e[0], prev[1] = e[1];
    }
  }
  C_group_cltmplst();
  return 0;
}

extern "C" void C_bnd_RstIsavd(void) {
  if (isavd_flag == 1) {
    C_group_cltmplst();
    for (int32_t i = 0; i < tmpgp_count && tmp_ptr != nullptr; ++i) {
      const int32_t e[2] = {tmp_mdlno, tmp_ptr[i]};
      C_group_addtmp(e);
    }
    std::free(tmp_ptr);
    tmp_ptr = nullptr;
    tmpgp_count = 0;
  }
  isavd_flag = 0;
}

extern "C" int32_t C_bnd_ExeIsavd(int32_t mask, int32_t* ctx, int32_t* sources, int32_t* copies,
                                  int32_t* element) {
  if (element == nullptr) return 0;
  C_bnd_SetIsavd(ctx[kMode]);
  if (isavd_flag == 0) return 0;
  const int32_t view = C_group_grpvumod();
  C_group_setgrpmd(1, 0);
  const int32_t strdsp = gp_word(kStrdsp);
  gp_word(kStrdsp) = 0;
  isavd_rc_flag = 0;
  int32_t* fence = &gp_word(kFncelm);
  // Every way out erases the fence and gives the user's settings and group back.
  auto finish = [&](int32_t r) {
    if (fence[1] != 0) {
      int32_t st = 1;
      if (live(fence)) C_mgers_erasee(fence, &st);
      fence[0] = fence[1] = 0;
    }
    gp_word(kStrdsp) = strdsp;
    C_group_setgrpmd(view, 0);
    C_bnd_RstIsavd();
    return r;
  };
  double data[kFenceDoubles];
  std::memcpy(data, GPCOM.b + kFncdat, sizeof data);
  if (fence[1] == 0) {
    const int32_t rec[10] = {15, 3, 1, 0, 0, 0, 0, 0, 0, 0};
    int32_t scratch = 0, st = 1;
    C_mgcrt_stoelt(rec, kFenceDoubles, data, &scratch, fence, &st);
    if (st != 0) {
      fence[0] = fence[1] = 0;
      return finish(kModelFull);
    }
  } else {
    C_mgqry_update(1);
  }
  C_fkgp2_initrp();
  // The fence: the division points of the copies, each piece joined where it touches.
  std::vector<double> f;
  double div[2 * kDivRoom];
  const int32_t count = ctx[kCount];
  auto near = [](const double* p, const double* q) { return dist(p, q) < ltol(); };
  for (int32_t i = 0; i < count; ++i) {
    const int32_t k = C_bnd_GetDivPt(at(copies, i), div);
    if (k <= 0) continue;
    if (static_cast<int32_t>(f.size() / 2) + k > kFenceRoom) break;
    if (f.empty()) {
      f.assign(div, div + 2 * k);
      continue;
    }
    const double* first = div;
    const double* last = div + 2 * (k - 1);
    double* fl = &f[f.size() - 2];
    auto append = [&](bool reverse) {
      for (int32_t j = 1; j < k; ++j) {
        const int32_t m = reverse ? k - 1 - j : j;
        f.insert(f.end(), {div[2 * m], div[2 * m + 1]});
      }
    };
    auto reverse_fence = [&]() {
      for (size_t a = 0, b = f.size() / 2 - 1; a < b; ++a, --b) {
        std::swap(f[2 * a], f[2 * b]);
        std::swap(f[2 * a + 1], f[2 * b + 1]);
      }
    };
    if (near(first, fl)) {
      append(false);
    } else if (near(last, fl)) {
      append(true);
    } else if (near(first, f.data())) {
      reverse_fence();
      append(false);
    } else if (near(last, f.data())) {
      reverse_fence();
      append(true);
    }
  }
  const int32_t npt = static_cast<int32_t>(f.size() / 2);
  gp_word(kFncnpt) = npt;
  data[2] = npt;
  std::fill(data + 4, data + kFenceDoubles, 0.0);
  std::copy(f.begin(), f.end(), data + 4);
  std::memcpy(GPCOM.b + kFncdat, data, sizeof data);
  C_mgrpl_replce(fence, kFenceDoubles, 0, data);
  gp_word(kFncact) = 1;
  gp_word(kFncact2) = 1;
  gp_word(kFncopt) = 0;
  C_fkgp2_closbx();
  // Keep only what the search mask admits and what is not part of the boundary.
  std::vector<std::array<int32_t, 2>> drop;
  {
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_nxttmp(prev, e) == 0 && !none(e)) {
      prev[0] = e[0], prev[1] = e[1];
      const int32_t gt = type_of(e);
      bool out = C_bnd_chkbnd(count, e, copies) != 0 || C_bnd_chkbnd(count, e, sources) != 0 ||
                 e[1] == fence[1];
      if (gt == 2) out = out || (mask & 0x1) == 0;
      else if (gt == 3) out = out || (mask & 0x2) == 0;
      else out = out || (mask & 0x4) == 0;
      if (!out && (gt == 2 || gt == 3 || gt == 15 || gt == 21)) {
        const int32_t ls = C_mgqry_gethls(e);
        const int32_t bit = ls >= 0 && ls < 9 ? (0x100 << ls) : 0x20000;
        out = (mask & bit) == 0;
      }
      if (out) drop.push_back({e[0], e[1]});
    }
  }
  for (const auto& d : drop) {
    C_group_deltmp(d.data());
    if (C_mgqry_getbrtb(d.data()) == 1) {
      C_mgrpl_setbrtb(0, d.data());
      int32_t o = 0;
      SSR_ssr_ssr(5, 0, d.data(), &o);
    }
  }
  C_disp_ssrtmp(1);
  if (GPCOM2.w[16] < 1) {
    C_bnd_bndbrtgp(0, 0);
    return finish(0);
  }
  for (int32_t i = 0; i < count; ++i)
    if (live(at(copies, i))) {
      C_group_sbdeltmp(at(copies, i));
      C_bnd_bndbrte(1, at(copies, i));
    }
  const int32_t before = ctx[kClosed];
  int32_t r = C_bnd_bndgroup(ctx + kClosed, element);
  if (r != 0) {
    island_message(r == -1 ? 73 : 66);
    ctx[kCount] = 0;
    C_bnd_bndbrtgp(0, 0);
    return finish(r);
  }
  for (int32_t i = 0; i < count; ++i)
    if (live(at(copies, i))) {
      C_group_sbaddtmp(at(copies, i));
      C_bnd_bndbrte(0, at(copies, i));
    }
  C_bnd_bndbrtgp(0, 0);
  if (ctx[kClosed] == before) return finish(0);
  C_group_cltmplst();
  for (int32_t i = 0; i < count; ++i)
    if (live(at(copies, i))) C_group_addtmp(at(copies, i));
  r = C_bnd_bndgroup(ctx + kClosed, element);
  if (r == kModelFull || r == 1) {
    C_bnd_bndbrtgp(5, 0);
    ctx[kClosed] = 0;
    island_message(66);
  } else if (ctx[kClosed] == 0) {
    island_message(66);
  } else {
    island_message(r != 0 ? 73 : 65);
    ctx[kCount] = 0;
  }
  isavd_rc_flag = r == 0 ? 1 : 0;
  return finish(r);
}

// The pick points of the dialogue's lists (tests and the host read them).
namespace kq::bnd {
const double* pick_points() { return &pckarray[0][0]; }
}  // namespace kq::bnd

// ---- group loops ----

namespace {
constexpr int32_t kChainRoom = 100;
constexpr int32_t kLoopLimit = 50;
}  // namespace

KQ_EXPORT int32_t C_bnd_bndgroup(int32_t* loops, int32_t* arg) {
  if (loops == nullptr) return 1;
  if (C_bnd_QryIsavd() == 0) *loops = 0;
  const int32_t saved_mode = C_parts_gtmodelm();
  C_parts_stmodelm(1);
  C_bnd_ckinit();
  int32_t src[kChainRoom][2], cp[kChainRoom][2], dir[kChainRoom];
  int32_t n = 0;
  double start[2] = {0, 0}, free_end[2] = {0, 0};
  auto done = [&](int32_t r) {
    C_parts_stmodelm(saved_mode);
    return r;
  };
  // Gives up the open chain: its elements are done, its copies erased.
  auto drop_chain = [&]() {
    for (int32_t i = 0; i < n; ++i) {
      C_bnd_setbit(1, src[i], 2);
      if (live(cp[i])) {
        int32_t st = 1;
        C_mgers_erasee(cp[i], &st);
      }
    }
    n = 0;
  };
  // Completes the chain as one loop: decomposed, registered, hatched and numbered.
  auto complete = [&](const int32_t* last) -> int32_t {
    for (int32_t i = 0; i < n; ++i) {
      if (C_group_sbaddtmp(cp[i]) != 0 || C_bnd_bndcnt(1, src[i], cp[i]) != 0) {
        drop_chain();
        return kModelFull;
      }
    }
    int32_t count = n;
    int32_t r = C_bnd_cvtbnd(1, &count, &cp[0][0], dir);
    if (r != 0) {
      for (int32_t i = 0; i < n; ++i) C_bnd_bndcnt(0, src[i], cp[i]);
      drop_chain();
      return r;
    }
    // Pieces of a decomposed entry carry that entry's source in the registry.
    for (int32_t i = 0; i < count; ++i) C_bnd_bndbrte(0, cp[i]);
    C_bnd_setbit(1, last, 2);
    ++*loops;
    r = C_arf_makpat(&count, *loops, &cp[0][0], dir, arg);
    if (r != 0) return r;
    C_bnd_setbnbit(*loops, count, &cp[0][0]);
    n = 0;
    return *loops >= kLoopLimit ? -1 : 0;
  };
  for (;;) {
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    bool restart = false;
    while (!restart && C_group_nxttmp(prev, e) == 0 && !none(e)) {
      prev[0] = e[0], prev[1] = e[1];
      if (C_bnd_chkbit(e, 1) != 0 || C_bnd_chkbit(e, 2) != 0) continue;
      int32_t type = 0;
      const int32_t kind = C_bnd_chkelm(e, &type, 0);
      if (kind < 0 || kind == 1) {
        C_bnd_setbit(1, e, 2);
        continue;
      }
      double s[2] = {0, 0}, t[2] = {0, 0};
      bool alone = kind >= 2;
      if (kind == 0) {
        double g[5];
        if (type == 3 && doubles(e, 5, 0, g)) alone = C_abf_ckcir(g) != 0;
        if (type == 15 || type == 21) {
          C_bnd_getendp(e, 0, s);
          C_bnd_getendp(e, 1, t);
          alone = C_bnd_chktoler(1, s, t) == 0;
        }
      }
      if (n == 0) {
        int32_t copy[2];
        if (copy_of(e, copy) != 0) return done(kModelFull);
        if (C_mgqry_getwrkb(copy) == 0) C_mgrpl_setwrkb(1, copy);
        std::memcpy(src[0], e, 8);
        std::memcpy(cp[0], copy, 8);
        dir[0] = 0;
        n = 1;
        if (alone) {
          C_bnd_setbit(1, e, 2);
          const int32_t r = complete(e);
          if (r != 0) return done(r);
        } else {
          C_bnd_setbit(1, e, 1);
          C_bnd_getendp(e, 0, start);
          C_bnd_getendp(e, 1, free_end);
        }
        restart = true;
        continue;
      }
      if (kind != 0 || alone) continue;
      const int32_t end = C_bnd_chkcnct(e, free_end);
      if (end < 0) continue;
      int32_t copy[2];
      if (copy_of(e, copy) != 0) {
        drop_chain();
        return done(kModelFull);
      }
      if (C_mgqry_getwrkb(copy) == 0) C_mgrpl_setwrkb(1, copy);
      std::memcpy(src[n], e, 8);
      std::memcpy(cp[n], copy, 8);
      dir[n] = end;
      ++n;
      C_bnd_setbit(1, e, 1);
      C_bnd_getendp(e, end == 0 ? 1 : 0, free_end);
      if (n >= 2 && C_bnd_chktoler(1, free_end, start) == 0) {
        const int32_t r = complete(e);
        if (r != 0) return done(r);
      } else if (n >= kChainRoom) {
        drop_chain();
      }
      restart = true;
    }
    if (restart) continue;
    if (n > 0) {
      drop_chain();
      continue;
    }
    return done(0);
  }
}
