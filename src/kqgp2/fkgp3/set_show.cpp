/*
 * set_show.cpp - set show (menu 9): the current set in the drawing, paging, and the
 * delete, rename and group steps (modify set and the nested-set steps are in
 * set_members.cpp).
 *
 *   show loop   C_fkgp3_sshow
 *   paging      C_fkgp3_spage2 (follows the display mode), C_fkgp3_spage (always draws
 *               the set alone)
 *   steps       C_fkgp3_sdlset, C_fkgp3_sname, C_fkgp3_sgroup
 *
 * Paging walks the named sets of sub type below 100 in position order, wrapping round;
 * while GPCOM.pgall is 0 it steps over reserved-kind sets and, meeting the first of
 * them again, leaves no current set, so it always ends. An erase-protected set is not
 * deleted: the delete step and modify set leave it in place and current.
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

bool in_model_part(const int32_t* e) { return C_parts_modelm(e) != 0; }

void step_forward(const int32_t* from, int32_t* out) {
  int32_t cur[2] = {from[0], from[1]};
  for (;;) {
    next_set(cur, out);
    if (out[1] == 0) {
      const int32_t none[2] = {0, 0};
      next_set(none, out);  // wrap round; the first set is taken as it is
      return;
    }
    if (in_model_part(out)) return;
    cur[0] = out[0];
    cur[1] = out[1];
  }
}

void step_backward(const int32_t* from, int32_t* out) {
  int32_t cur[2] = {from[0], from[1]};
  for (;;) {
    if (cur[1] == 0) break;
    prev_set(cur, out);
    if (out[1] == 0) break;
    if (in_model_part(out)) return;
    cur[0] = out[0];
    cur[1] = out[1];
  }
  // Wrap round: the last set in the model part, by a forward walk from the first.
  out[0] = out[1] = 0;
  int32_t walk[2] = {0, 0}, s[2];
  for (next_set(walk, s); s[1] != 0; next_set(walk, s)) {
    if (in_model_part(s)) {
      out[0] = s[0];
      out[1] = s[1];
    }
    walk[0] = s[0];
    walk[1] = s[1];
  }
}

void page(int32_t display, int32_t item, bool follow_mode) {
  C_mgoper_sttrvs(7, 0, 0, 0, 0, 0, 0, 0, 0);
  int32_t first_reserved[2] = {0, 0};
  int32_t cur[2] = {GPCOM.setptr[0], GPCOM.setptr[1]};
  if (!live(cur)) cur[0] = cur[1] = 0;
  for (;;) {
    int32_t next[2];
    if (item == 1) step_forward(cur, next);
    else step_backward(cur, next);
    GPCOM.setptr[0] = next[0];
    GPCOM.setptr[1] = next[1];
    if (next[1] == 0 || GPCOM.pgall != 0 || !reserved_kind(sub_of(next))) break;
    if (first_reserved[1] == 0) {
      first_reserved[0] = next[0];
      first_reserved[1] = next[1];
    } else if (same(first_reserved, next)) {
      GPCOM.setptr[0] = GPCOM.setptr[1] = 0;  // only reserved-kind sets: none
      break;
    }
    cur[0] = next[0];
    cur[1] = next[1];
  }
  if (display == 1) {
    if (follow_mode && display_mode() == 2) C_disp_allbrt(1);
    else C_disp_clrwdw();
    DLM_msg_clrlin(3);
    if (live(GPCOM.setptr)) {
      if (follow_mode) {
        show_set(GPCOM.setptr);
      } else {
        int32_t st = 0;
        SSR_ssr_ssr(5, 0, GPCOM.setptr, &st);
      }
      current_info();
      show_current();
    }
  }
  C_mgoper_rstrvs();
}

void find_keyed_set(int32_t* found) {
  int32_t number = 0, status = 0;
  char name[kNameBytes];
  found[0] = found[1] = 0;
  C_fkgp3_setkin(&number, name, &status);
  if (status == 1) C_meqry_setchk(2, found, &number);
  else if (status == 2) C_meqry_namset(name, found);
  if (found[1] != 0 && type_of(found) != kSet) found[0] = found[1] = 0;
}

}  // namespace

extern "C" void C_fkgp3_spage2(int32_t display, int32_t item) { page(display, item, true); }
extern "C" void C_fkgp3_spage(int32_t display, int32_t item) { page(display, item, false); }

namespace kq::sets {
void find_set_keyed(int32_t* found) { find_keyed_set(found); }
}  // namespace kq::sets

// ---- the show loop ----

extern "C" void C_fkgp3_sshow(int32_t* attention) {
  DLM_menu_setid(9);
  int32_t result = 0;
  bool all_gone = false;
  if (live(GPCOM.setptr) && C_parts_modelm(GPCOM.setptr) == 1) {
    show_set(GPCOM.setptr);
    current_info();
    for (bool running = true; running;) {
      int32_t field = 0, item = DLM_menu_query(2);
      if (item == -1) break;  // another menu's choice
      if (item > 0) {
        field = 2;
      } else {
        DLM_msg_pcmsg(97);
        show_current();
        int32_t kind = wait(0x04);
        DLM_msg_clrfld(9);
        DLM_msg_clrfld(67);
        if (kind == kKeyin) {
          int32_t found[2];
          find_keyed_set(found);
          if (found[1] == 0) {
            DLM_msg_pcmsg(67);
          } else {
            GPCOM.setptr[0] = found[0];
            GPCOM.setptr[1] = found[1];
            show_set(GPCOM.setptr);
            current_info();
          }
          continue;
        }
        if (kind == kEnd) {
          result = kEnd;
          break;
        }
        if (kind != kMenu) continue;
        DLM_attn_mnuslt(&field, &item);
        if (field == -1) break;
      }
      // Dispatch, and again at once after a step ended by a menu pick.
      for (bool dispatch = true; dispatch;) {
        dispatch = false;
        const bool reserved = live(GPCOM.setptr) && reserved_kind(sub_of(GPCOM.setptr));
        int32_t k = 0;
        if (field == 1) {
          GPCOM.pgall = 1;
          C_fkgp3_spage2(1, item);
          break;  // back to the prompt
        }
        if (reserved && item != 5) {
          DLM_menu_change(9, 2, 0);  // nothing to do on a reserved-kind set
          break;
        }
        bool end_now = false;
        switch (item) {
          case 1:
          case 2:
            GPCOM.pgall = 0;
            if (item == 1) C_fkgp3_sdlset(&k);
            else C_fkgp3_smdset(&k);
            if (!live(GPCOM.setptr)) {
              GPCOM.pgall = 1;
              C_fkgp3_spage2(1, 1);
              if (!live(GPCOM.setptr)) {
                all_gone = true;
                result = k == kEnd ? kEnd : 0;
                end_now = true;
              }
            }
            break;
          case 3:
          case 4:
            GPCOM.pgall = 0;
            if (item == 3) C_fkgp3_sadnst(&k);
            else C_fkgp3_sdlnst(&k);
            DLM_menu_setid(9);
            break;
          case 5: {
            GPCOM.pgall = 1;
            int32_t saved = GPCOM2.w[17];
            GPCOM2.w[17] = 1;
            C_fkgp3_sgroup(&k);
            GPCOM2.w[17] = saved;
            break;
          }
          case 6:
            GPCOM.pgall = 0;
            C_fkgp3_sname(&k);
            break;
          default:
            DLM_menu_change(9, 2, 0);
            break;
        }
        if (end_now) {
          running = false;
          break;
        }
        if (k == kMenu) {
          DLM_attn_mnuslt(&field, &item);
          if (field == -1) {
            result = 0;
            running = false;
          } else {
            dispatch = true;
          }
        } else if (k == kEnd) {
          result = kEnd;
          running = false;
        } else {
          DLM_menu_change(9, 2, 0);
        }
      }
    }
  }
  const int32_t mode = display_mode();
  if (mode == 3 || mode == 2) {
    C_mgoper_rsttrv(1);
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
    if (mode == 2 || all_gone) {
      int32_t st = 0;
      const int32_t none[2] = {0, 0};
      SSR_ssr_ssr(1, 0, none, &st);
    }
    C_disp_allbrt(1);
    C_mgoper_rsttrv(2);
  } else {
    C_fkgp2_gprest();
  }
  DLM_msg_clrlin(10);
  *attention = result;
}

// ---- delete ----

extern "C" void C_fkgp3_sdlset(int32_t* attention) {
  DLM_msg_clrlin(10);
  show_current();
  if (display_mode() == 2) {
    C_fkgp2_gprest();
    C_disp_compbr(2, GPCOM.setptr);
  }
  for (;;) {
    DLM_msg_pcmsg(89);
    int32_t kind = wait(0x08);
    DLM_msg_clrfld(100);
    if (kind == kMenu) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == 1) {
        C_fkgp3_spage2(1, item);
        continue;
      }
      *attention = kMenu;
      return;
    }
    if (kind == kEnd) {
      *attention = kEnd;
      return;
    }
    if (kind != kYes) continue;
    int32_t old[2] = {GPCOM.setptr[0], GPCOM.setptr[1]};
    if (C_mgqry_getersb(old) != 0) {
      // An erase-protected set stays; it is asked about again.
      *attention = kYes;
      continue;
    }
    C_fkgp3_spage(2, 1);
    if (same(GPCOM.setptr, old)) {  // the only set
      C_disp_compbr(1, old);
      if (display_mode() != 2) {
        int32_t st = 0;
        SSR_ssr_ssr(5, 1, old, &st);
      }
      delete_set(old);
      GPCOM.setptr[0] = GPCOM.setptr[1] = 0;
      *attention = 4;
      return;
    }
    if (display_mode() == 2) C_disp_allbrt(1);
    else C_disp_clrwdw();
    DLM_msg_clrlin(3);
    delete_set(old);
    *attention = kYes;
    if (GPCOM.setptr[1] == 0) return;
    int32_t st = 1;
    C_mgqry_ptrchk(GPCOM.setptr, &st);
    if (st != 0) {
      GPCOM.setptr[0] = GPCOM.setptr[1] = 0;
      C_fkgp3_spage2(1, 1);
      if (!live(GPCOM.setptr)) return;
    }
    if (type_of(GPCOM.setptr) == kSet) {
      show_set(GPCOM.setptr);
      current_info();
      show_current();
    } else {
      GPCOM.setptr[0] = GPCOM.setptr[1] = 0;
      C_fkgp3_spage2(1, 1);
      if (!live(GPCOM.setptr)) return;
    }
  }
}

// ---- rename ----

extern "C" void C_fkgp3_sname(int32_t* attention) {
  char name[kNameBytes];
  for (;;) {
    DLM_msg_pcmsg(2);
    show_current();
    DLM_attn_edttxt(kNameBytes, GPCOM.setnam);
    int32_t kind = wait(0x0C);
    DLM_msg_clrlin(10);
    if (kind == kKeyin) {
      int32_t r = read_set_name(name);
      if (r == 1) continue;
      if (r == 8 || r == 98) {
        DLM_msg_pcmsg(r);
        continue;
      }
    } else if (kind == kYes) {
      std::memset(name, ' ', sizeof name);
    } else {
      *attention = kind;
      return;
    }
    if (C_merpl_putnam(GPCOM.setptr, name) == kFull) {
      *attention = wait(kAnyAttention);  // the old name stays
      return;
    }
    std::memcpy(GPCOM.setnam, name, kNameBytes);
    *attention = 3;
    return;
  }
}

// ---- make the group ----

namespace {
bool groupable(int32_t gt) { return gt != 0 && gt != 3009 && gt != 3013; }  // 0: not live
}  // namespace

extern "C" void C_fkgp3_sgroup(int32_t* attention) {
  DLM_msg_pcmsg(66);
  show_current();
  int32_t kind = wait(0x08);
  DLM_msg_clrfld(9);
  // A group made afresh from the set's members needs flattening only when one of them
  // is a set; any other group is walked.
  bool flatten = true;
  if (kind == kYes) {
    C_group_inttmp();
    flatten = false;
    const int32_t n = members(GPCOM.setptr);
    for (int32_t i = 0; i < n; ++i) {
      int32_t m[2];
      member(GPCOM.setptr, i, m);
      const int32_t gt = type_of(m);
      if (!groupable(gt)) continue;
      C_group_addtmp(m);
      if (gt == kSet) flatten = true;
    }
  }
  // Flatten: every set in the group gives way to its members, until no walk meets one.
  for (bool met = flatten; met;) {
    met = false;
    int32_t prev[2] = {0, 0}, e[2];
    while (C_group_nxttmp(prev, e) == 0 && e[1] != 0) {
      if (type_of(e) == kSet) {
        met = true;
        const int32_t n = members(e);
        for (int32_t i = 0; i < n; ++i) {
          int32_t m[2];
          member(e, i, m);
          if (groupable(type_of(m))) C_group_addtmp(m);
        }
        C_group_deltmp(e);
      }
      prev[0] = e[0];
      prev[1] = e[1];
    }
  }
  *attention = kind;
}
