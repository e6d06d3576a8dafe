/*
 * set_create.cpp - making named sets: the set-start marks, set start and add set.
 *
 *   marks       C_fkgp3_mrkmdl, C_fkgp3_nxtmrk, C_fkgp3_shomrk
 *   commands    C_fkgp3_sstart (menu 5 item 2, then menu 7), C_fkgp3_sadset (item 3,
 *               then menu 8)
 *
 * Set start places seven marks (types 991, 992, 993, 999, 1999, 2999, 3999, one per
 * element class, named by MRKDT) and later makes one set of everything drawn after
 * them. The store appends the marks and, while they stand, gives later elements only
 * records above them (platform/store/DESIGN.md), so an element is new exactly when its
 * position lies above the mark of its class. The mark walk goes class by class (1 to 7)
 * and, inside a class, in the store's walk order; it asks nothing but positions, so it
 * ends and hands out each new element once whatever records were reused.
 *
 * Model full: placing the marks takes back the marks already placed (MRKDT cleared);
 * making, naming or filling a set deletes the half-made set again, in set start and in
 * add set alike, so that no unnamed or half-filled set stays behind.
 */
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/util/block_words.h"
#include "src/kqgp2/fkgp3/sets.h"

using namespace kq::sets;

namespace {

constexpr int32_t kMarkTypes[7] = {991, 992, 993, 999, 1999, 2999, 3999};

// Element class of a type as the marks divide the model (types of 4000 and above go
// with the last class).
int32_t mark_class(int32_t gt) {
  if (gt == 1 || gt == 991) return 1;
  if (gt == 2 || gt == 992) return 2;
  if (gt == 3 || gt == 993) return 3;
  if (gt < 1000) return 4;
  if (gt < 2000) return 5;
  if (gt < 3000) return 6;
  return 7;
}

bool is_new(const int32_t* e, int32_t cls) {
  const int32_t* mark = MRKDT.mark[cls - 1];
  return mark[1] != 0 && mark[0] == e[0] && e[1] > mark[1];
}

void protect(const int32_t* e) { C_merpl_setersb(1, e); }

// Activates a context given by its words (top level of the current model when the
// position is 0).
void activate(const int32_t* words) {
  if (words[1] == 0) {
    C_mgoper_activd(0, words);
  } else {
    C_mgoper_activd(1, words);
    C_mgoper_activv(words);
  }
}

bool redisplay_wanted(bool display) { return display && display_mode() != 3; }
void redisplay() {
  int32_t st = 0;
  const int32_t none[2] = {0, 0};
  SSR_ssr_ssr(1, 0, none, &st);
}

// Reads an application name key-in: 0 "USER" or "USERP" (upper-cased into name8),
// else 1.
int32_t read_application_name(char* name8) {
  char buf[9] = {0};
  const int32_t len = read_keyin(8, buf);
  if (len <= 0) return 1;
  std::memset(name8, ' ', 8);
  for (int32_t i = 0; i < len; ++i) {
    auto c = static_cast<unsigned char>(buf[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {  // a double-byte character stays whole
      name8[i] = buf[i];
      if (i + 1 < len) name8[i + 1] = buf[i + 1];
      ++i;
      continue;
    }
    name8[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : buf[i];
  }
  return (std::memcmp(name8, "USER    ", 8) == 0 || std::memcmp(name8, "USERP   ", 8) == 0) ? 0 : 1;
}

// Takes a half-made set out of the model again (model full while making it).
void drop_set(int32_t* set) {
  if (live(set)) {
    C_merpl_setersb(0, set);  // a set just made under "USERP" is protected already
    int32_t m0[2];
    member(set, 0, m0);
    if (live(m0)) C_merpl_setersb(0, m0);
    delete_set(set);
  }
  set[0] = set[1] = 0;
}

// Makes the set element, names and numbers it (and protects it and its member 0 under
// "USERP"); 0, or 100 with nothing left behind.
int32_t make_set(int32_t length, const char* name, int32_t* set) {
  int32_t st = 0, scratch = 0;
  const int32_t sub = C_fkgp3_gtaplnam() == 1 ? 1 : 0;
  C_mecrt_makset(kSet, sub, length, &scratch, set, &st);
  if (st != 0) {
    set[0] = set[1] = 0;
    return kFull;
  }
  if (C_merpl_putnam(set, name) != 0) {
    drop_set(set);
    return kFull;
  }
  const int32_t number = new_set_number();
  if (sub == 1) protect(set);
  C_mgrpl_chghls(set, number);
  if (sub == 1) {
    int32_t m0[2];
    member(set, 0, m0);
    if (live(m0)) protect(m0);
  }
  C_mgqry_update(1);
  return 0;
}

}  // namespace

// ---- the marks ----

extern "C" void C_fkgp3_mrkmdl(int32_t /*ignored*/, int32_t* status) {
  *status = 0;
  std::memset(&MRKDT, 0, sizeof MRKDT);
  for (int k = 0; k < 7 && *status == 0; ++k) {
    const int32_t header[8] = {kMarkTypes[k], 0, 0, 0, 0, 0, 0, 0};
    const double data[2] = {0, 0};
    int32_t work = 0;
    C_mgcrt_stoelm(header, 2, data, &work, MRKDT.mark[k], status);
    if (*status != 0) MRKDT.mark[k][0] = MRKDT.mark[k][1] = 0;
  }
  if (*status == 0) {
    C_mgqry_update(1);
  } else {
    C_mgqry_update(0);
    C_meers_delmrk();  // the marks placed before the failure go too; MRKDT is cleared
  }
}

extern "C" void C_fkgp3_nxtmrk(const int32_t* from, int32_t* next) {
  next[0] = next[1] = 0;
  int32_t cur[2] = {from[0], from[1]};
  int32_t cls;
  if (from[1] == 0) {
    cls = 1;
    int32_t state = 0, a = 0, b = 0;
    C_mgoper_gettrv(&state, &a, &b);
    C_mgoper_settrv(&state, a, 1);
    cur[0] = cur[1] = 0;
  } else {
    cls = mark_class(C_mgqry_getgt(from));
    if (!live(from)) return;
  }
  for (; cls <= 7; ++cls, cur[0] = cur[1] = 0) {
    if (MRKDT.mark[cls - 1][1] == 0) continue;
    int32_t step[2];
    while (C_mgqry_nexte3(cur, step) == 0 && step[1] != 0) {
      cur[0] = step[0];
      cur[1] = step[1];
      if (mark_class(C_mgqry_getgt(step)) != cls || !is_new(step, cls)) continue;
      if (C_parts_modelm(step) == 0) continue;
      next[0] = step[0];
      next[1] = step[1];
      return;
    }
  }
}

extern "C" void C_fkgp3_shomrk(int32_t mode) {
  int32_t cur[2] = {0, 0}, next[2];
  for (C_fkgp3_nxtmrk(cur, next); next[1] != 0; C_fkgp3_nxtmrk(cur, next)) {
    cur[0] = next[0];
    cur[1] = next[1];
    if (may_join(next)) C_disp_compbr(mode, next);
  }
}

// ---- set start ----

extern "C" void C_fkgp3_sstart(int32_t* attention) {
  int32_t kind_here = 0, here[2] = {0, 0};
  context_words(&kind_here, here);
  int32_t axis[12] = {0};
  C_meoper_ptrax(1, axis);
  bool display = false;
  int32_t state = 1, kind = 0;
  char name[kNameBytes];
  std::memset(name, ' ', sizeof name);

  if (GPCOM.mrkflg == 0) {
    state = 1;
  } else if (here[0] == GPCOM.mrkctx[0] && here[1] == GPCOM.mrkctx[1]) {
    C_fkgp3_shomrk(2);
    state = 2;
  } else {
    // Marks of another view or detail: delete them there first.
    const int32_t model = MD.active;
    int32_t saved[2] = {model, C_mgqry_getmcurp(model)};
    C_mgoper_setmcurp(nullptr, model);
    activate(GPCOM.mrkctx);
    C_meers_delmrk();
    C_mgoper_setmcurp(saved, model);
    activate(here);
    C_meoper_ptrax(3, axis);
    GPCOM.mrkflg = 0;
    state = 1;
  }

  auto leave_full = [&](bool delete_marks) {
    if (delete_marks) {
      C_fkgp3_shomrk(1);
      C_meers_delmrk();
      GPCOM.mrkflg = 0;
    }
    kind = wait(kAnyAttention);
  };

  bool done = false;
  while (!done) {
    if (state == 1) {
      DLM_msg_pcmsga(93, 8, GPCOM.aplnam);
      DLM_menu_setid(5);
      if (live(GPCOM.setptr)) DLM_menu_enabled(1, 5, 1, -2);
      DLM_menu_change(5, 1, 2);
      if (redisplay_wanted(display)) redisplay();
      kind = wait(0x0C);
      DLM_msg_clrlin(10);
      if (kind == kKeyin || kind == kYes) {
        char typed[8];
        std::memcpy(typed, GPCOM.aplnam, 8);
        if (kind == kKeyin && read_application_name(typed) != 0) {
          DLM_msg_pcmsg(65);
          continue;
        }
        int32_t st = 0;
        C_fkgp3_mrkmdl(0, &st);
        if (st == kFull) {
          leave_full(false);
          done = true;
          continue;
        }
        GPCOM.mrkflg = 1;
        GPCOM.mrkctx[0] = here[0];
        GPCOM.mrkctx[1] = here[1];
        DLM_msg_pcmsg(88);
        std::memcpy(GPCOM.aplnam, typed, 8);
        DLM_msg_pcmsga(9, 8, GPCOM.aplnam);
        state = 2;
      } else {
        done = true;  // a menu pick or the end key
      }
    } else if (state == 2) {
      DLM_menu_setid(7);
      DLM_msg_pcmsg(94);
      DLM_msg_pcmsga(9, 8, GPCOM.aplnam);
      kind = wait(0x0C);
      DLM_msg_clrlin(10);
      if (kind == kKeyin) {
        int32_t r = read_set_name(name);
        if (r == 1) continue;  // the reserved text: asked again at once
        if (r == 8 || r == 98) {
          DLM_msg_pcmsg(r);
          continue;
        }
        state = 4;
      } else if (kind == kYes) {
        std::memset(name, ' ', sizeof name);
        state = 4;
      } else if (kind == kMenu) {
        bool again = true;
        while (again) {
          again = false;
          int32_t field = 0, item = 0;
          DLM_attn_mnuslt(&field, &item);
          if (field == -1) {
            done = true;  // another menu's choice
          } else if (item == 1) {
            C_disp_clrwdw();
            C_fkgp3_shomrk(2);
            display = true;
          } else if (item == 2) {
            C_fkgp2_gprest();
            display = false;
          } else {
            DLM_msg_pcmsg(1);
            int32_t k = wait(0x08);
            if (k == kYes) {
              GPCOM.mrkflg = 0;
              C_fkgp3_shomrk(1);
              C_meers_delmrk();
              state = 1;
            } else if (k == kMenu) {
              again = true;
            } else if (k == kEnd) {
              kind = kEnd;
              done = true;
            }
          }
        }
      } else {
        done = true;
      }
    } else {  // state 4: collect
      int32_t cur[2] = {0, 0}, next[2];
      int32_t i = 0;
      bool failed = false;
      const bool userp = C_fkgp3_gtaplnam() == 1;
      for (C_fkgp3_nxtmrk(cur, next); next[1] != 0; C_fkgp3_nxtmrk(cur, next)) {
        cur[0] = next[0];
        cur[1] = next[1];
        int32_t owner_type = 0, flag = 0;
        C_meqry_cmpchk(next, &owner_type, &flag);
        if (flag > 0 || !may_join(next)) {
          C_disp_compbr(1, next);
          continue;
        }
        if (i == 0 && make_set(8, name, GPCOM.setptr) != 0) {
          failed = true;
          break;
        }
        int32_t add = 0;
        C_merpl_addmem(GPCOM.setptr, 1, i + 2, next, &add);  // after member 0
        if (add == kFull) {
          drop_set(GPCOM.setptr);
          failed = true;
          break;
        }
        C_disp_compbr(1, next);
        if (userp) protect(next);
        ++i;
      }
      if (failed) {
        leave_full(true);
        done = true;
      } else if (i == 0) {
        DLM_msg_pcmsg(29);
        state = 2;
      } else {
        current_info();
        C_meers_delmrk();
        GPCOM.mrkflg = 0;
        state = 1;
        show_current();
      }
    }
  }
  if (GPCOM.mrkflg != 0) C_fkgp3_shomrk(1);
  if (redisplay_wanted(display)) redisplay();
  *attention = kind;
  DLM_msg_clrlin(3);
}

// ---- add set ----

extern "C" void C_fkgp3_sadset(int32_t* attention) {
  bool display = false;
  int32_t state = 1, kind = 0;
  bool picked = false;  // state 4: the first pick has been made
  char name[kNameBytes];
  auto at_maximum = [] { return C_sgldbl_qrysetmx() <= set_count(); };
  auto drop_group = [] {
    C_group_nshgrp(1);
    C_group_cltmplst();
  };
  for (;;) {
    if (at_maximum()) {
      kind = kMenu;
      break;
    }
    if (state == 1) {
      DLM_msg_pcmsga(93, 8, GPCOM.aplnam);
      kind = wait(0x0C);
      DLM_msg_clrlin(10);
      if (kind != kKeyin && kind != kYes) break;
      char typed[8];
      std::memcpy(typed, GPCOM.aplnam, 8);
      if (kind == kKeyin && read_application_name(typed) != 0) {
        DLM_msg_pcmsg(65);
        continue;
      }
      int32_t check = 0;
      C_group_chktmp(&check);
      if (check == 0 || check == 1) C_group_nshgrp(12);
      std::memcpy(GPCOM.aplnam, typed, 8);
      DLM_msg_pcmsga(9, 8, GPCOM.aplnam);
      state = 2;
    } else if (state == 2) {
      int32_t check = 0;
      C_group_chktmp(&check);
      if (check == 1) {
        state = 4;  // a pick made in state 3 counts as the first pick
        DLM_menu_setid(8);
      } else if (check == 0) {
        C_group_cltmplst();
        state = 3;
        DLM_menu_setid(5);
        if (live(GPCOM.setptr)) DLM_menu_enabled(1, 5, 1, -2);
        DLM_menu_change(5, 1, 3);
        if (redisplay_wanted(display)) redisplay();
      } else {
        DLM_msg_pcmsg(331);
        state = 1;
      }
    } else if (state == 3 || state == 4) {
      int32_t mask = 0x01;
      if (state == 3) {
        DLM_msg_pcmsg(76);
      } else {
        DLM_msg_pcmsg(picked ? 96 : 69);
        mask = 0x0D;
      }
      DLM_msg_pcmsga(9, 8, GPCOM.aplnam);
      kind = wait(mask + 0xB000000);
      DLM_msg_clrlin(10);
      if (kind == kPick) {
        if (state == 4 && !picked) drop_group();
        picked = true;
        int32_t e[2] = {0, 0}, type_pair[2] = {0, 0}, a = 0, b = 0;
        double point[2];
        DLM_attn_select(e, type_pair, &a, &b, point);
        if (may_join(e)) {
          if (C_group_inqtmp(e) == 0) {
            if (C_group_addtmp(e) == 0) C_disp_compbr(2, e);
          } else {
            C_group_deltmp(e);
            C_disp_compbr(1, e);
          }
        }
        state = 2;
        continue;
      }
      if (kind == kKeyin || kind == kYes) {
        if (kind == kKeyin) {
          int32_t r = read_set_name(name);
          if (r == 1) continue;
          if (r == 8 || r == 98) {
            DLM_msg_pcmsg(r);
            continue;
          }
        } else {
          std::memset(name, ' ', sizeof name);
        }
        state = 6;
        continue;
      }
      if (kind == kMenu) {
        if (DLM_menu_getid() != 8 || kq_attn_other_menu() != 0) {
          C_group_inttmp();
          break;
        }
        bool leave = false;
        bool again = true;
        while (again) {
          again = false;
          int32_t field = 0, item = 0;
          DLM_attn_mnuslt(&field, &item);
          if (field == -1) {
            C_group_inttmp();
            leave = true;
          } else if (item == 1) {
            C_group_shogrp();
            display = true;
          } else if (item == 2) {
            C_fkgp2_gprest();
            display = false;
          } else {
            for (;;) {
              DLM_msg_pcmsg(1);
              DLM_msg_pcmsga(9, 8, GPCOM.aplnam);
              int32_t k = wait(0x08);
              if (k == kYes) {
                drop_group();
                state = 2;
                break;
              }
              if (k == kMenu) {
                again = true;
                break;
              }
              if (k == kEnd) {
                drop_group();
                kind = kEnd;
                leave = true;
                break;
              }
            }
          }
        }
        if (leave) break;
        continue;
      }
      // the end key
      drop_group();
      break;
    } else {  // state 6: make the set of the temporary group
      const int32_t count = GPCOM2.w[16];
      const bool userp = C_fkgp3_gtaplnam() == 1;
      auto full = [&] {
        drop_set(GPCOM.setptr);
        drop_group();
        C_mgqry_update(0);
        kind = wait(kAnyAttention);
      };
      if (make_set(count, name, GPCOM.setptr) != 0) {
        full();
        break;
      }
      bool failed = false;
      int32_t i = 0, prev[2] = {0, 0}, e[2];
      while (C_group_nxttmp(prev, e) == 0 && e[1] != 0) {
        prev[0] = e[0];
        prev[1] = e[1];
        int32_t st = 0;
        C_merpl_addmem(GPCOM.setptr, 1, i + 2, e, &st);  // after member 0
        if (st == kFull) {
          failed = true;
          break;
        }
        C_disp_compbr(1, e);
        if (userp) protect(e);
        ++i;
      }
      if (failed) {
        full();
        break;
      }
      current_info();
      C_group_cltmplst();
      state = 2;
      show_current();
      C_mgqry_update(1);
      if (at_maximum()) {
        kind = kMenu;
        break;
      }
    }
  }
  if (redisplay_wanted(display)) redisplay();
  *attention = kind;
  DLM_msg_clrfld(9);
  DLM_msg_clrlin(3);
}
