// KQPARTS1: associating parts with a target (C_parts_doassoc), started by the make-or-
// associate command. The user selects parts (a pick inside a part, a part id keyed in,
// or the part elements of the temporary group list); YES moves the selection with its
// nests into the target (the active part, or the current view or detail), a second YES
// moves it back to the parts recorded at the first YES, and leaving keeps the parts
// where they are. Selecting a part selects its nest; taking it out takes out its nest
// and its selected enclosing parts.
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erase.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/part_struct_internal.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;
using kq::parts::detail::ContextSave;

constexpr int32_t kGtHeader = 3410, kGtDitto = 2001, kGtPart = 2003, kSelectionEmpty = 28, kPickedAgain = 1;

int32_t header_of(const int32_t* pe, int32_t* h) {
  h[0] = pe[0];
  h[1] = C_meqry_getpahdr(pe);
  return h[1] != 0 ? 0 : 1;
}

bool subgroup_empty() {
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  return C_group_sbnxttmp(prev, e) != 0 || e[1] == 0;
}

// The part elements of a header's nest (the part itself first), or 212.
int32_t nest(const int32_t* pe, std::vector<int32_t>* out) {
  int32_t h[2];
  if (header_of(pe, h) != 0) return 212;
  if (C_parts_gtnestpa(4, 2, h, 0) != 0) return 212;
  for (int32_t r = C_parts_gethead(2); r != 0;) {
    const PartsAreaRecord* rec = kq_parts_rec(r);
    if (rec == nullptr || rec->pos == 0) break;
    const int32_t hh[2] = {pe[0], rec->pos};
    if (const int32_t p = C_meqry_getpaptr(hh); p != 0) out->push_back(p);
    r = rec->next;
  }
  C_parts_clrarea(1 << 2);
  return 0;
}

void select_one(const int32_t* pe, bool on) {
  int32_t h[2];
  if (header_of(pe, h) != 0) return;
  if (on) C_group_sbaddtmp(pe);
  else C_group_sbdeltmp(pe);
  C_parts_paelmbrt(on ? 2 : 1, 0, h);
}

int32_t set_nest(const int32_t* pe, bool on) {
  std::vector<int32_t> parts;
  if (nest(pe, &parts) != 0) return 212;
  for (int32_t p : parts) {
    const int32_t e[2] = {pe[0], p};
    if ((C_group_sbinqtmp(e) == 1) != on) select_one(e, on);
  }
  return 0;
}

// Takes out of the selection the direct children of a part that are selected but not
// shown with their enclosing parts, each with its nest: 0 or 212.
int32_t hidden_children_out(const int32_t* pe) {
  int32_t h[2];
  if (header_of(pe, h) != 0) return 212;
  if (C_parts_gtnestpa(4, 1, h, 0) != 0) return 212;
  std::vector<int32_t> hidden;
  for (int32_t r = C_parts_gethead(1); r != 0;) {
    const PartsAreaRecord* rec = kq_parts_rec(r);
    if (rec == nullptr || rec->pos == 0 || rec->level >= 2) break;
    if (rec->level == 1) {
      const int32_t hh[2] = {pe[0], rec->pos};
      const int32_t child[2] = {pe[0], C_meqry_getpaptr(hh)};
      if (child[1] != 0 && C_group_sbinqtmp(child) == 1 && C_parts_chkshopa(child) == 0) hidden.push_back(child[1]);
    }
    r = rec->next;
  }
  C_parts_clrarea(1 << 1);
  for (int32_t p : hidden) {
    const int32_t child[2] = {pe[0], p};
    if (set_nest(child, false) != 0) return 212;
  }
  return 0;
}

// The enclosing part element of a part (false at the top).
bool enclosing(const int32_t* pe, int32_t* up) {
  int32_t h[2], uh[2] = {0, 0};
  if (header_of(pe, h) != 0) return false;
  return C_parts_gtnxpart(2, 1, h, up, uh) == 0 && up[1] != 0;
}

// Toggles a part in the selection: 0, 1 when the selection is empty afterwards, or 212;
// a null part only tests for emptiness.
int32_t reg(const int32_t* pe) {
  if (pe != nullptr && pe[1] != 0) {
    if (C_group_sbinqtmp(pe) != 1) {
      if (set_nest(pe, true) != 0) return 212;
    } else {
      // A shared part goes out with the highest shared part holding it, a global one
      // with its outermost non-local holder, each with its whole nest; then the part
      // reached loses its hidden direct children with their nests (its shown ones stay
      // selected), and it and its selected enclosing parts go out.
      int32_t top[2] = {pe[0], pe[1]}, up[2] = {0, 0};
      if (C_parts_ckshared(pe) != 0) {
        while (enclosing(top, up) && C_parts_ckshared(up) != 0) top[0] = up[0], top[1] = up[1];
        if (set_nest(top, false) != 0) return 212;
      } else if (C_parts_ckpaclas(pe) == 2) {
        search_top(top);
        if (set_nest(top, false) != 0) return 212;
      }
      if (hidden_children_out(top) != 0) return 212;
      if (C_group_sbinqtmp(top) == 1) select_one(top, false);
      int32_t cur[2] = {top[0], top[1]};
      while (enclosing(cur, up) && C_group_sbinqtmp(up) == 1) {
        select_one(up, false);
        cur[0] = up[0], cur[1] = up[1];
      }
    }
  }
  return subgroup_empty() ? 1 : 0;
}

// The checks of one part: 0, or 12 with the message that tells why (when kept given).
int32_t check(int32_t* pe, const int32_t* target, uint32_t* kept) {
  if (C_parts_ckpaclas(pe) != 1) search_top(pe);
  if (kept != nullptr) C_parts_msgid3(21, pe);
  bool refused = C_mgqry_getersb(pe) != 0 || C_parts_chkshopa(pe) == 0;
  if (!refused && C_group_sbinqtmp(pe) != 1) {
    int32_t up[2] = {0, 0};
    if (enclosing(pe, up) && C_parts_ckshared(up) != 0) refused = true;
    int32_t tpe[2] = {0, 0};
    if (!refused && C_mgqry_getgt(target) == kGtHeader && C_parts_ckphptr(target, tpe) == 0) {
      int32_t illegal = 0;
      if (C_parts_ilogmove(tpe, pe, &illegal) != 0 || illegal != 0) refused = true;
    }
  }
  if (refused) {
    if (kept != nullptr) show_kept(line7(314), kept);
    return 12;
  }
  if (nest_check(target, pe) != 0) {
    if (kept != nullptr) show_kept(line7(35), kept);
    return 12;
  }
  return 0;
}

// Finds the part of a pick (way 1) or key-in (way 3) and checks it: 0 or a status.
int32_t selkey(int32_t way, const int32_t* target, int32_t* pe, uint32_t* kept) {
  pe[0] = pe[1] = 0;
  const int32_t st = C_parts_partact(way, 4, pe);
  if (st != 0) {
    C_parts_msgid3(11, nullptr);
    show_kept(line7(st == 25 ? 34 : st == 2 ? 31 : st == 28 ? 314 : 26), kept);
    return st;
  }
  return check(pe, target, kept);
}

// Moves the selection in (not associated) or back: 0 or the failure.
int32_t ynassoc(int32_t* associated, const int32_t* container, const int32_t* target, uint32_t* kept) {
  if (*associated == 0) {
    C_parts_brtsbtmp(1);
    if (const int32_t rc = C_parts_getthptr(3, container); rc != 0) return rc;
  }
  int32_t rc = 0;
  for (int32_t r = C_parts_gethead(3); r != 0 && rc == 0;) {
    const PartsAreaRecord* rec = kq_parts_rec(r);
    if (rec == nullptr || rec->pos == 0) break;
    const int32_t h[2] = {container[0], rec->pos};
    int32_t pe[2] = {0, 0};
    if (C_parts_ckphptr(h, pe) != 0) break;
    const int32_t back[2] = {container[0], rec->flags};
    rc = C_parts_associmv(*associated == 0 ? target : back, pe);
    if (rc == 0) {
      C_mgqry_update(1);
      C_parts_setphcol();
    }
    r = rec->next;
  }
  if (rc != 0) return rc;
  if (*associated == 0) {
    *associated = 1;
    show_kept(line7(302), kept);
  } else {
    *associated = 0;
    C_parts_clrarea(1 << 3);
    C_parts_brtsbtmp(2);
  }
  return 0;
}

}  // namespace

namespace kq::parts::cmd {

int32_t nest_levels(const int32_t* e) {
  const int32_t t = C_mgqry_getgt(e);
  if (t != kGtDitto && t != kGtPart) return 1;
  const int32_t inner[2] = {e[0], t == kGtDitto ? C_meqry_getdthdr(e) : C_meqry_getpahdr(e)};
  if (!alive(inner)) return 1;
  ContextSave context;
  int32_t count = 0, depth = 0;
  if (C_meqry_dtpchk(3, 1, inner, &count, nullptr, &depth) != 0) return kq::parts::kMaxNestLevel + 1;
  return depth + 1;
}

int32_t nest_check(const int32_t* target, const int32_t* e) { return C_parts_cknestpa(target, nest_levels(e)); }

// The outermost part of the chain of non-local parts holding a part element.
void search_top(int32_t* pe) {
  int32_t holder[2] = {pe[0], C_mgqry_getvwptr(pe)};
  while (holder[1] != 0 && C_mgqry_getgt(holder) == kGtHeader && C_parts_ckphclas(holder) != 1) {
    const int32_t p = C_meqry_getpaptr(holder);
    if (p == 0) break;
    pe[1] = p;
    holder[1] = C_mgqry_getvwptr(pe);
  }
}


int32_t C_parts_doassoc(uint32_t* kept, int32_t way, const int32_t* container, const int32_t* target,
                        int32_t* pe) {
  C_parts_msgid3(11, nullptr);
  C_group_sbclrtmp();
  int32_t state = 0;
  C_group_chktmp(&state);
  if (state == 1 || state == 4) {
    std::vector<int32_t> listed;
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_nxttmp(prev, e) == 0 && e[1] != 0) {
      if (alive(e) && C_mgqry_getgt(e) == kGtPart) listed.push_back(e[1]);
      prev[0] = e[0], prev[1] = e[1];
    }
    for (int32_t p : listed) {
      int32_t x[2] = {container[0], p};
      if (check(x, target, nullptr) == 0) reg(x);
    }
  }
  if (way == 0 && subgroup_empty()) return 0;
  DLM_msg_clrlin(2);
  int32_t selected = subgroup_empty() ? 0 : 1, associated = 0, result = 0;
  const auto take = [&](int32_t how) -> int32_t {
    const int32_t st = selkey(how, target, pe, kept);
    if (st != 0) return selected == 0 ? st : -1;
    if (reg(pe) == 1) return kSelectionEmpty;
    selected = 1;
    return -1;
  };
  if (way == 1 || way == 3) {
    const int32_t r = take(way);
    if (r != -1) return r;
  }
  // The parts tree of the association (field 3 item 1): the parts chosen in it are the
  // selection; 4 (YES in the tree) goes on as a YES, -1 as another cycle.
  const auto tree = [&]() -> int32_t {
    for (;;) {
      C_parts_msgid3(11, nullptr);
      const int32_t t = C_parts_mntree(2, 0x20, 3, 1, kept, pe);
      if (t == kEnd) return kEnd;
      if (t == kOtherMenu) {
        int32_t f = 0, i = 0;
        if (menu_pick(&f, &i) != -1 && f == 3 && i == 1) continue;
        return kOtherMenu;
      }
      if (t == 4) {
        // The parts chosen in the tree are the selection the YES moves.
        selected = subgroup_empty() ? 0 : 1;
        return 4;
      }
      if (reg(nullptr) == 1) return kSelectionEmpty;
      selected = 1;
      return -1;
    }
  };
  bool menu = way == 5;
  for (;;) {
    int32_t kind = KQ_ATTN_MENU;
    if (!menu) {
      C_parts_dspmsg(line7(associated != 0 ? 364 : 372));
      kind = wait(C_parts_paatnkey(0xd), kept);
    }
    menu = false;
    int32_t r = -1;
    if (kind == KQ_ATTN_MENU) {
      if (associated != 0) {
        C_parts_rmsetatr(pe);
        C_group_sbclrtmp();
        selected = associated = 0;
      }
      int32_t f = 0, i = 0;
      r = menu_pick(&f, &i) != -1 && f == 3 && i == 1 ? tree() : kOtherMenu;
      if (r == 4) kind = KQ_ATTN_YES, r = -1;
    }
    if (kind == KQ_ATTN_FKEY) {
      if (associated != 0) C_parts_rmsetatr(pe);
      result = kEnd;
      break;
    }
    if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_KEYIN) {
      if (associated != 0) {
        C_parts_rmsetatr(pe);
        selected = associated = 0;
        C_parts_clrarea(1 << 3);
        if (kind == KQ_ATTN_KEYIN) {
          C_parts_brtsbtmp(1);
          C_group_sbclrtmp();
        }
      }
      r = take(kind);
    } else if (kind == KQ_ATTN_YES) {
      if (associated != 0) C_parts_rmsetatr(pe);
      if (selected != 0 && ynassoc(&associated, container, target, kept) != 0) C_parts_dsperror(2);
    }
    if (r == kSelectionEmpty || r == kPickedAgain || r == kOtherMenu || r == kEnd) {
      result = r;
      break;
    }
  }
  if (associated == 0) C_parts_brtsbtmp(1);
  C_parts_clrarea(1 << 3);
  return level_result("associate", result);
}

}  // namespace kq::parts::cmd
