/*
 * set_members.cpp - changing what the current set holds, three steps of set show:
 *
 *   modify set          C_fkgp3_smdset (picks add or take out members)
 *   add nested set      C_fkgp3_sadnst (menu 10: candidates under the relation test)
 *   delete nested set   C_fkgp3_sdlnst (menu 11: the nested sets, cyclically)
 *   highlight           C_fkgp3_sbrset (the plain members of a set)
 *
 * The counts of the current set in GPCOM.setinf follow the changes in place. Stepping
 * through candidates always ends: it stops when it comes back to where it started
 * (and, when the starting candidate cannot be taken either, ends with message 23).
 * Deleting a set left without members is refused for an erase-protected set, which
 * then stays current.
 */
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqgp2/fkgp3/sets.h"

using namespace kq::sets;

namespace {

void draw(const int32_t* e, int32_t mode) {
  int32_t st = 0;
  SSR_ssr_ssr(5, mode, e, &st);
}
void redisplay() {
  int32_t st = 0;
  const int32_t none[2] = {0, 0};
  SSR_ssr_ssr(1, 0, none, &st);
}
bool is_parent(const int32_t* e, const int32_t* set) {
  const int32_t n = parents(e);
  for (int32_t i = 0; i < n; ++i) {
    int32_t p[2];
    parent(e, i, p);
    if (same(p, set)) return true;
  }
  return false;
}
bool allowed(const int32_t* current, const int32_t* candidate) {
  int32_t depth = 0, error = 1;
  C_fkgp3_setrez(current, candidate, &depth, &error);
  return error == 0 && depth < 10;
}
void set_copy(int32_t* to, const int32_t* from) {
  to[0] = from[0];
  to[1] = from[1];
}

}  // namespace

extern "C" void C_fkgp3_sbrset(const int32_t* set, int32_t mode) {
  if (type_of(set) != kSet) return;
  const int32_t n = members(set);
  for (int32_t i = 0; i < n; ++i) {
    int32_t m[2];
    member(set, i, m);
    const int32_t gt = type_of(m);
    if (gt != 0 && gt != kSet && gt != 3013) C_disp_compbr(mode, m);
  }
}

// ---- modify set ----

extern "C" void C_fkgp3_smdset(int32_t* attention) {
  C_mgoper_rstrvs();
  int32_t state = 1, kind = 0;
  C_fkgp3_sbrset(GPCOM.setptr, 4);
  redisplay();
  bool protect = C_mgqry_getersb(GPCOM.setptr) != 0;
  for (bool running = true; running;) {
    DLM_msg_pcmsg(state == 1 ? 323 : 68);
    show_current();
    kind = wait(0xB000009);
    DLM_msg_clrlin(2);
    if (kind == kPick) {
      int32_t e[2] = {0, 0}, type_pair[2] = {0, 0}, a = 0, b = 0;
      double point[2];
      DLM_attn_select(e, type_pair, &a, &b, point);
      if (!may_join(e)) continue;
      if (is_parent(e, GPCOM.setptr)) {
        if (GPCOM.setinf[0] + GPCOM.setinf[1] == 1) {
          state = 2;  // the last member: delete the set?
        } else {
          int32_t s = 0;
          C_meqry_seters(e, GPCOM.setptr, &s);
          C_meers_delmem(GPCOM.setptr, e, &s);
          if (s == 0) {
            C_disp_compbr(4, e);
            C_disp_compbr(1, e);
            --GPCOM.setinf[0];
          }
        }
      } else {
        int32_t s = 0;
        C_merpl_addmem(GPCOM.setptr, 1, 0, e, &s);
        if (s == kFull) {
          kind = wait(kAnyAttention);
          break;
        }
        if (s == 0) {
          if (protect) C_merpl_setersb(1, e);
          C_disp_compbr(2, e);
          ++GPCOM.setinf[0];
        }
        state = 1;
      }
      continue;
    }
    if (kind == kYes) {
      if (display_mode() != 2) C_disp_clrwdw();
      if (state == 1) {
        C_fkgp3_sbrset(GPCOM.setptr, 4);
        C_fkgp3_sbrset(GPCOM.setptr, 1);
        break;
      }
      int32_t old[2];
      set_copy(old, GPCOM.setptr);
      if (C_mgqry_getersb(old) != 0) {  // a protected set is not deleted
        state = 1;
        continue;
      }
      C_fkgp3_spage(2, 1);
      if (same(GPCOM.setptr, old)) GPCOM.setptr[0] = GPCOM.setptr[1] = 0;
      C_fkgp3_sbrset(old, 4);
      C_fkgp3_sbrset(old, 1);
      delete_set(old);
      int32_t st = 0;
      if (GPCOM.setptr[1] != 0) C_mgqry_ptrchk(GPCOM.setptr, &st);
      if (st != 0) {
        GPCOM.setptr[0] = GPCOM.setptr[1] = 0;
        *attention = 0;
        return;
      }
      if (display_mode() != 2) C_disp_clrwdw();
      DLM_msg_clrlin(3);
      if (type_of(GPCOM.setptr) == kSet) {
        draw(GPCOM.setptr, 0);
        current_info();
        show_current();
      } else {
        GPCOM.setptr[0] = GPCOM.setptr[1] = 0;
      }
      break;
    }
    if (kind == kMenu) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == 1) {
        C_fkgp3_sbrset(GPCOM.setptr, 4);
        C_fkgp3_sbrset(GPCOM.setptr, 1);
        C_fkgp3_spage(2, item);
        C_fkgp3_sbrset(GPCOM.setptr, 2);
        current_info();
        protect = C_mgqry_getersb(GPCOM.setptr) != 0;
        state = 1;
        continue;
      }
      if (field == 2 && item == 2) {
        state = 1;
        continue;
      }
      if (field == 2 && item == 3) {
        C_disp_clrwdw();
      } else if (field == 2) {
        C_disp_clrwdw();
        C_disp_compbr(4, GPCOM.setptr);
        C_disp_compbr(1, GPCOM.setptr);
      }
      break;
    }
    if (kind == kEnd) break;
  }
  if (live(GPCOM.setptr)) {
    C_disp_compbr(1, GPCOM.setptr);
    C_fkgp3_sbrset(GPCOM.setptr, 1);
    if (display_mode() == 2) C_disp_compbr(2, GPCOM.setptr);
  }
  *attention = kind;
}

// ---- add nested set ----

namespace {

// The next (forward) or previous set of sub type below 100 that is no reserved-kind
// set, wrapping round; position 0 when there is none at all.
void step_candidate(const int32_t* from, bool forward, int32_t* out) {
  int32_t cur[2] = {from[0], from[1]};
  for (int32_t guard = 0; guard < 2; ) {
    if (forward) next_set(cur, out);
    else prev_set(cur, out);
    if (out[1] == 0) {
      ++guard;  // past an end: start again at the other end
      cur[0] = cur[1] = 0;
      continue;
    }
    if (!reserved_kind(sub_of(out))) return;
    if (same(out, from)) return;
    cur[0] = out[0];
    cur[1] = out[1];
  }
  out[0] = out[1] = 0;
}

}  // namespace

extern "C" void C_fkgp3_sadnst(int32_t* attention) {
  C_mgoper_sttrvs(7, 0, 0, 0, 0, 0, 0, 0, 0);
  const bool switched = display_mode() == 2;
  if (switched) {
    set_display_mode(1);
    C_disp_clrwdw();
    C_disp_compbr(2, GPCOM.setptr);
  }
  int32_t kind = 0;
  bool finished = false;  // step 7: no (further) candidate
  int32_t candidate[2] = {0, 0};
  char cand_name[kNameBytes];
  bool added = false;

  // Steps from the candidate to the next one that may be nested; false when the walk
  // came back with none (or, after an addition, came back at all).
  auto step = [&](bool forward) -> bool {
    int32_t start[2];
    set_copy(start, candidate);
    int32_t cur[2], next[2];
    set_copy(cur, candidate);
    for (;;) {
      step_candidate(cur, forward, next);
      if (next[1] == 0) return false;
      if (same(next, start)) {
        if (added || !allowed(GPCOM.setptr, start)) return false;
        set_copy(candidate, start);
        break;
      }
      if (allowed(GPCOM.setptr, next)) {
        set_copy(candidate, next);
        break;
      }
      set_copy(cur, next);
    }
    C_meqry_getnam(candidate, cand_name);
    draw(candidate, 0);
    C_disp_compbr(2, GPCOM.setptr);
    return true;
  };

  const int32_t none[2] = {0, 0};
  step_candidate(none, true, candidate);
  if (candidate[1] == 0) {
    finished = true;
  } else {
    // Against a target no element can be (position -1; position 1 is a record here), to
    // learn the ancestor generations of the current set.
    int32_t never[2] = {candidate[0], -1}, related = 0;
    C_fkgp3_setrel(GPCOM.setptr, never, &related);
    if (GPCOM.setdep[1] >= 9) {
      finished = true;
    } else if (allowed(GPCOM.setptr, candidate)) {
      C_meqry_getnam(candidate, cand_name);
      draw(candidate, 0);
      C_disp_compbr(2, GPCOM.setptr);
    } else if (!step(true)) {
      finished = true;
    }
  }
  while (!finished) {
    C_fkgp3_setmsg(167, candidate, cand_name);
    show_current();
    DLM_menu_setid(10);
    kind = wait(0x0C);
    DLM_msg_clrlin(10);
    if (kind == kKeyin) {
      int32_t found[2];
      find_set_keyed(found);
      if (found[1] == 0) {
        DLM_msg_pcmsg(67);
      } else if (allowed(GPCOM.setptr, found) && !reserved_kind(sub_of(found))) {
        C_disp_compbr(1, candidate);
        draw(candidate, 1);
        set_copy(candidate, found);
        draw(candidate, 0);
        C_disp_compbr(2, GPCOM.setptr);
        C_meqry_getnam(candidate, cand_name);
      } else {
        DLM_msg_pcmsg(24);
      }
      continue;
    }
    if (kind == kYes) {
      int32_t st = 0;
      C_merpl_addmem(GPCOM.setptr, 1, 0, candidate, &st);
      if (st == kFull) {
        kind = wait(kAnyAttention);
        break;
      }
      if (st == 0) {
        ++GPCOM.setinf[1];
        C_disp_compbr(2, candidate);
        added = true;
      } else {
        DLM_msg_pcmsg(24);  // the store refused the nesting
      }
      if (!step(true)) finished = true;
      continue;
    }
    if (kind == kMenu) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == 1) {
        C_disp_compbr(1, candidate);
        draw(candidate, 1);
        if (!step(item == 1)) finished = true;
        continue;
      }
      C_disp_clrwdw();
      draw(GPCOM.setptr, 0);
      kind = 0;
      break;
    }
    if (kind == kEnd) break;
  }
  if (finished) {
    DLM_msg_pcmsg(23);
    C_fkgp3_dspapl(GPCOM.setptr);
    kind = 0;
  }
  if (switched) set_display_mode(2);
  if (display_mode() == 2) {
    C_fkgp2_gprest();
    C_disp_compbr(4, GPCOM.setptr);
  } else {
    C_disp_compbr(3, GPCOM.setptr);
  }
  draw(GPCOM.setptr, 0);
  C_mgoper_rstrvs();
  *attention = kind;
}

// ---- delete nested set ----

extern "C" void C_fkgp3_sdlnst(int32_t* attention) {
  C_mgoper_sttrvs(7, 0, 0, 0, 0, 0, 0, 0, 0);
  const bool switched = display_mode() == 2;
  if (switched) {
    set_display_mode(1);
    C_disp_clrwdw();
    C_disp_compbr(2, GPCOM.setptr);
  }
  int32_t kind = 0;
  int32_t offered = 0;  // member position 1..total, 0 none yet
  int32_t nested[2] = {0, 0};
  char name[kNameBytes];
  auto total = [] { return members(GPCOM.setptr); };
  auto at = [](int32_t position, int32_t* out) { member(GPCOM.setptr, position - 1, out); };
  // The next position (cyclically) after / before the offered one holding a nested set,
  // ending with the offered position itself; false when there is none.
  auto find = [&](bool forward) -> bool {
    const int32_t n = total();
    if (n < 1) return false;
    int32_t p = offered;
    for (int32_t k = 0; k < n; ++k) {
      if (forward) p = p >= n ? 1 : p + 1;
      else p = p <= 1 ? n : p - 1;
      int32_t m[2];
      at(p, m);
      if (type_of(m) == kSet) {
        offered = p;
        set_copy(nested, m);
        C_disp_compbr(2, nested);
        C_meqry_getnam(nested, name);
        return true;
      }
    }
    return false;
  };
  bool none_left = !(GPCOM.setinf[1] > 0 && find(true));
  while (!none_left) {
    int32_t mask = 0x0C;
    if (total() == 1) {
      DLM_msg_pcmsg(27);
      mask = 0x08;
    } else {
      C_fkgp3_setmsg(28, nested, name);
    }
    show_current();
    DLM_menu_setid(11);
    kind = wait(mask);
    DLM_msg_clrlin(10);
    if (kind == kKeyin) {
      int32_t found[2];
      find_set_keyed(found);
      if (found[1] == 0) {
        DLM_msg_pcmsg(67);
        continue;
      }
      int32_t position = 0;
      for (int32_t p = 1; p <= total() && position == 0; ++p) {
        int32_t m[2];
        at(p, m);
        if (same(m, found)) position = p;
      }
      if (position == 0) {
        DLM_msg_pcmsg(25);
        continue;
      }
      C_disp_compbr(1, nested);
      set_copy(nested, found);
      offered = position;
      C_disp_compbr(2, nested);
      C_meqry_getnam(nested, name);
      continue;
    }
    if (kind == kYes) {
      --GPCOM.setinf[1];
      C_disp_compbr(1, nested);
      draw(nested, 1);
      C_disp_compbr(3, nested);
      if (GPCOM.setinf[0] + GPCOM.setinf[1] < 1) {
        int32_t kept[2];
        set_copy(kept, GPCOM.setptr);
        C_fkgp3_spage(2, 1);
        if (same(GPCOM.setptr, kept)) GPCOM.setptr[0] = GPCOM.setptr[1] = 0;
        int32_t st = 0;
        C_meers_delmem(kept, nested, &st);
        C_disp_clrwdw();
        DLM_msg_clrlin(3);
        if (type_of(GPCOM.setptr) == kSet) {
          draw(GPCOM.setptr, 0);
          current_info();
          show_current();
        } else {
          GPCOM.setptr[0] = GPCOM.setptr[1] = 0;
          C_fkgp3_spage(1, 1);
        }
        kind = 4;
        break;
      }
      int32_t st = 0;
      C_meers_delmem(GPCOM.setptr, nested, &st);
      if (GPCOM.setinf[1] <= 0) {
        none_left = true;
        break;
      }
      --offered;
      if (!find(true)) none_left = true;
      continue;
    }
    if (kind == kMenu) {
      C_disp_compbr(1, nested);
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == 1) {
        if (!find(item == 1)) none_left = true;
        continue;
      }
      kind = 0;
      break;
    }
    if (kind == kEnd) break;
  }
  if (none_left) {
    DLM_msg_pcmsg(26);
    C_fkgp3_dspapl(GPCOM.setptr);
    kind = 0;
  }
  if (switched) set_display_mode(2);
  if (display_mode() == 2 && live(GPCOM.setptr)) {
    C_fkgp2_gprest();
    C_disp_compbr(2, GPCOM.setptr);
  }
  C_mgoper_rstrvs();
  *attention = kind;
}
