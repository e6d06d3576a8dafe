// KQPARTS1: moving elements into and out of parts (C_parts_mnmvelm) and the two move
// services of the commands that make copies before they are settled (C_parts_accptfix,
// C_parts_ynrest).
//
// A move makes copies in the target (the active part's header in part-edit mode, else
// the current view or detail) and keeps the sources until the move is settled: YES
// toggles between the copies and the sources; the next pick, a menu choice or leaving
// keeps the copies and erases the sources when the copies are shown, and drops the
// copies otherwise. The copies are the last-set list (started by the move); the sources
// are the temporary sub-group. A move of elements with parametric data goes through the
// parametric library with the backup model 7001 for the rollback.
#include <utility>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqset_services.h"
#include "kq/kqsy_breakup.h"
#include "kq/kqut.h"
#include "kq/kqut_parts.h"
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

constexpr int32_t kGtCurve = 15, kGtPlainLimit = 3011, kGtDitto = 2001, kGtSymbol = 2002, kGtPart = 2003,
                  kGtCell = 2000, kBackupKey = 7001;

using List = std::vector<std::pair<int32_t, int32_t>>;

// The elements of a list walked from (0, 0) by its next-element call.
List walk(int32_t (*next)(const int32_t*, int32_t*)) {
  List out;
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (next(prev, e) == 0 && e[1] != 0) {
    out.emplace_back(e[0], e[1]);
    prev[0] = e[0], prev[1] = e[1];
  }
  return out;
}

List subgroup() { return walk(C_group_sbnxttmp); }
List lastset() { return walk(C_mgqry_lst2nx); }

// Erases the elements of a list in two passes: the plain elements (below 3011) with
// the store's erase, the others with erase operation 4.
void erase_list(const List& list) {
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& p : list) {
      const int32_t e[2] = {p.first, p.second};
      if (!alive(e)) continue;
      const bool plain = C_mgqry_getgt(e) < kGtPlainLimit;
      if (plain != (pass == 0)) continue;
      int32_t st = 0;
      if (plain) C_mgers_erasee(e, &st);
      else C_meers_setutl(e, 4);
    }
}

// The copies of a move that is dropped (blanked by the display toggle) are erased:
// a dropped move leaves nothing behind in the target.
void drop_copies() {
  erase_list(lastset());
  kq_lastset_start(0);
}

void highlight_subgroup(int32_t mode) {
  for (const auto& p : subgroup()) {
    const int32_t e[2] = {p.first, p.second};
    if (alive(e)) C_disp_bright(mode, e);
  }
}

// The backup model of a parametric move, closed only when there is one (a backup is
// not a called drawing: what the drawing close leaves open is closed in the table).
void close_backup() {
  const int32_t m = C_mltmi_mifind(kBackupKey);
  if (m == 0) return;
  C_parts_dwgclose(m);
  if (C_mltmi_mifind(kBackupKey) == m) C_mltmi_miclos(m);
}

// The current view or detail made the store target for a move out of a part, and the
// context given back afterwards.
class OutOfPart {
 public:
  explicit OutOfPart(bool on) {
    if (!on) return;
    context_ = new ContextSave;
    int32_t kind = 0, c[2] = {0, 0}, a = 0, b = 0;
    C_meqry_getvdp(&kind, c, &a, &b);
    C_mecrt_ststoelm(c);
  }
  ~OutOfPart() { delete context_; }
  OutOfPart(const OutOfPart&) = delete;
  OutOfPart& operator=(const OutOfPart&) = delete;

 private:
  ContextSave* context_ = nullptr;
};

struct Move {
  int32_t pm = 0;              // part-edit mode
  int32_t active[2] = {0, 0};  // the active part element
  int32_t group = 0, picked = 0, from_active = 0, in_part = 0, pending = 0, shown = 0, out = 0;
  int32_t plain = 1, pd_done = 0;
  int32_t pd_source[2] = {0, 0};
  int32_t field = 0, item = 0;
};

bool same(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }

void take(const int32_t* e) {
  C_parts_addsbtmp(e);
  C_disp_bright(2, e);
}

// Every element with parametric data out of the selection, its highlight restored.
void clrtmp_pdelm() {
  for (const auto& p : subgroup()) {
    const int32_t e[2] = {p.first, p.second};
    if (!alive(e) || C_mgqry_getpdb(e) == 0) continue;
    C_disp_bright(1, e);
    C_group_sbdeltmp(e);
  }
}

// The group selection from the temporary group list: 1 when it holds elements.
int32_t chktmp(int32_t pm, int32_t* pd_found, int32_t* pd_source) {
  *pd_found = 0;
  pd_source[0] = pd_source[1] = 0;
  int32_t state = 0;
  C_group_chktmp(&state);
  if (state != 1 && state != 4) return 0;
  const List all = walk(C_group_nxttmp);
  size_t first = 0;
  for (; first < all.size(); ++first) {
    const int32_t x[2] = {all[first].first, all[first].second};
    const int32_t t = alive(x) ? C_mgqry_getgt(x) : 0;
    if (t != 0 && t != kGtPart && t != kGtCell) break;
  }
  if (first == all.size()) return 0;
  const int32_t x[2] = {all[first].first, all[first].second};
  int32_t pe[2] = {0, 0}, h[2] = {0, 0};
  if (C_parts_ckinpart(x, pe, h) == 0) {
    if (C_parts_ckpaclas(pe) != 1 || C_parts_ckshared(pe) != 0) return 0;
  } else if (pm == 0) {
    return 0;
  }
  int32_t taken = 0;
  for (size_t i = first; i < all.size(); ++i) {
    const int32_t m[2] = {all[i].first, all[i].second};
    if (!alive(m)) continue;
    const int32_t t = C_mgqry_getgt(m);
    if (t == kGtPart || t == kGtCell) continue;
    const bool pd = C_mgqry_getpdb(m) != 0;
    const bool ok = C_mgqry_getersb(m) == 0 ? C_mgrpl_elmsho(m) != 0 : pd;
    if (!ok) continue;
    take(m);
    taken = 1;
    if (pd && *pd_found == 0) {
      *pd_found = 1;
      const int32_t holder[2] = {m[0], C_mgqry_getvwptr(m)};
      if (holder[1] != 0 && C_mgqry_getgt(holder) == 3410) {
        pd_source[0] = m[0];
        pd_source[1] = C_meqry_getpaptr(holder);
      }
    }
  }
  return taken;
}

// The levels an element adds to a part: a ditto those of its detail's nest, a symbol 1,
// other elements none (they are not checked).
int32_t added_levels(const int32_t* e) {
  const int32_t t = C_mgqry_getgt(e);
  if (t == kGtSymbol) {
    const int32_t s = C_mgqry_getsgt(e);
    return s == 0 || s == 1 ? 1 : 0;
  }
  if (t != kGtDitto) return 0;
  const int32_t detail[2] = {e[0], C_meqry_getdthdr(e)};
  return alive(detail) ? nest_levels(e) : 0;
}

// Performs the move: 0, 11 (some elements refused by the nesting limit), 100, 212 or
// the parametric copy's status.
int32_t movegrp(Move& mv) {
  int32_t target[2] = {0, 0};
  if (mv.pm != 0) {
    target[0] = mv.active[0];
    target[1] = C_meqry_getpahdr(mv.active);
  } else {
    int32_t kind = 0, a = 0, b = 0;
    C_meqry_getvdp(&kind, target, &a, &b);
  }
  int32_t source[2] = {0, 0};
  mv.from_active = 0;
  for (const auto& p : subgroup()) {
    const int32_t e[2] = {p.first, p.second};
    if (!alive(e)) continue;
    const int32_t t = C_mgqry_getgt(e);
    if (t == kGtPart || t == kGtCell) continue;
    int32_t h[2] = {0, 0};
    if (C_parts_ckinpart(e, source, h) == 0 && mv.pm != 0 && same(source, mv.active)) mv.from_active = 1;
    break;
  }
  const bool out = mv.pm == 0 || mv.from_active != 0;
  if (mv.plain == 0) {
    for (const auto& d : walk(C_group_nxttmp)) {
      const int32_t x[2] = {d.first, d.second};
      const int32_t t = alive(x) ? C_mgqry_getgt(x) : 0;
      if (t == kGtPart || t == kGtCell) C_group_deltmp(x);
    }
    C_group_sbclrtmp();
    C_parts_cpysbtmp();
    int32_t container[2] = {0, 0};
    if (out) {
      int32_t kind = 0, a = 0, b = 0;
      C_meqry_getvdp(&kind, container, &a, &b);
    } else {
      container[0] = target[0], container[1] = target[1];
    }
    const int32_t r = C_pdu_pdcopy(container);
    if (r == 0) {
      OutOfPart context(out);
      int32_t state = 0;
      C_parts_ynrest(&state);
      return 0;
    }
    return r == -1 ? 212 : r == -2 ? 100 : r;
  }
  kq_lastset_start(mv.active[0] != 0 ? mv.active[0] : target[0]);
  const List selection = subgroup();
  bool refused = false;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& p : selection) {
      int32_t e[2] = {p.first, p.second};
      if (!alive(e)) continue;
      const int32_t t = C_mgqry_getgt(e);
      if ((t == kGtCurve) != (pass == 0)) continue;
      if (C_mgqry_getersb(e) != 0 || t == kGtPart || t == kGtCell) {
        C_group_sbdeltmp(e);
        continue;
      }
      int32_t rc = 0;
      if (mv.pm == 0) {
        if (source[1] == 0) continue;
        rc = C_parts_rmelem(1, source, e);
      } else if (mv.from_active == 0) {
        if (const int32_t levels = added_levels(e); levels > 0 && C_parts_cknestpa(target, levels) != 0) {
          C_disp_bright(1, e);
          C_group_sbdeltmp(e);
          refused = true;
          continue;
        }
        rc = C_parts_addelem(1, mv.active, e);
      } else {
        rc = C_parts_rmelem(1, mv.active, e);
      }
      if (rc != 0) {
        OutOfPart context(out);
        C_parts_lstnxssr(2);
        C_parts_sbgrpssr(1);
        C_mgqry_update(0);
        // The copies made so far are dropped with the failed move.
        drop_copies();
        return 100;
      }
      kq_lastset_add(e);
    }
  return refused ? 11 : 0;
}

// Settles a parametric move.
void accptfix_pdelm(int32_t* shown, int32_t* pending) {
  if (*pending == 0) {
    C_group_sbclrtmp();
    return;
  }
  if (*shown == 0) {
    const int32_t model = MD.active;
    C_mdlut_mdlrstr(model, kBackupKey);
    C_mltmi_miattr(model, 3, 0);
    C_parts_wdwssr(0x10001);
    C_mltmi_miattr(model, 3, 1);
    C_mltmi_miactv(model);
    highlight_subgroup(2);
    C_parts_wdwssr(0x20001);
  } else {
    C_pdu_pdfree();
    C_mgqry_update(1);
    erase_list(subgroup());
  }
  close_backup();
  C_group_sbclrtmp();
}

// Settles a pending move (nothing pending: the sub-group is only emptied).
void recovery(Move& mv) {
  OutOfPart context(mv.pending != 0 && mv.out != 0);
  if (mv.plain != 0) {
    C_parts_accptfix(&mv.shown, &mv.pending);
  } else {
    const int32_t shown = mv.shown, pending = mv.pending;
    accptfix_pdelm(&mv.shown, &mv.pending);
    if (pending != 0 && shown != 0) {
      active_part(mv.active);
      if (alive(mv.active)) C_parts_chparmpa(mv.active);
      if (alive(mv.pd_source) && !same(mv.pd_source, mv.active)) C_parts_chparmpa(mv.pd_source);
    }
  }
  mv.pending = 0;
}

void reset_state(Move& mv) {
  mv.shown = mv.from_active = mv.group = mv.picked = mv.pending = mv.in_part = mv.out = mv.pd_done = 0;
  mv.plain = 1;
}

int32_t atnsel(Move& mv, uint32_t* kept) {
  if (mv.shown == 0 && mv.pd_done == 0) highlight_subgroup(1);
  recovery(mv);
  reset_state(mv);
  C_parts_msgid3(11, nullptr);
  int32_t e[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0;
  double pt[3] = {0, 0, 0};
  DLM_attn_select(e, type, &a, &b, pt);
  if (!alive(e)) return 0;
  const int32_t t = C_mgqry_getgt(e);
  if (t == kGtPart || t == kGtCell) return 0;
  int32_t pe[2] = {0, 0}, h[2] = {0, 0};
  if (C_parts_ckinpart(e, pe, h) == 0) {
    mv.in_part = 1;
    if (C_parts_cknrefpa(pe) == 0) C_parts_msgid3(21, pe);
    if (C_parts_ckpaclas(pe) != 1 || C_parts_ckshared(pe) != 0) {
      DLM_msg_detect(pe);
      show_kept(line7(314), kept);
      return 12;
    }
  }
  DLM_msg_detect(e);
  if (mv.in_part == 0 && mv.pm == 0) {
    show_kept(line7(34), kept);
    return 12;
  }
  if (mv.in_part != 0 && mv.pm != 0 && same(pe, mv.active)) mv.from_active = 1;
  if (C_mgqry_getersb(e) != 0) {
    show_kept(line7(314), kept);
    return 12;
  }
  take(e);
  mv.picked = 1;
  mv.out = mv.pm == 0 || mv.from_active != 0 ? 1 : 0;
  return 0;
}

void moved_message(const Move& mv, uint32_t* kept) { show_kept(line7(mv.out != 0 ? 341 : 340), kept); }

int32_t atnyn(Move& mv, uint32_t* kept) {
  if (mv.pending != 0) {
    {
      OutOfPart context(mv.out != 0);
      C_parts_ynrest(&mv.shown);
    }
    if (mv.shown != 0) moved_message(mv, kept);
    return 0;
  }
  if (mv.group == 0 && mv.picked == 0) return 0;
  if (mv.plain == 0 && C_mdlut_mdlsave(MD.active, kBackupKey) != 0) {
    C_parts_dsperror(1);
    return kEnd;
  }
  const int32_t st = movegrp(mv);
  if (st != 0) {
    if (st != 11) close_backup();
    if (st == 100) C_parts_dsperror(2);
    else if (st == 212) C_parts_dsperror(1);
    if (st != 11) {
      show_kept(line7(335), kept);
      return 12;
    }
    if (mv.picked != 0) {
      mv.picked = 0;
      show_kept(line7(35), kept);
      return 11;
    }
    if (subgroup().empty()) {
      mv.group = 0;
      show_kept(line7(35), kept);
      return 11;
    }
  }
  mv.shown = 1;
  mv.pending = 1;
  if (mv.plain == 0) mv.pd_done = 1;
  mv.out = mv.pm == 0 || mv.from_active != 0 ? 1 : 0;
  if (mv.plain != 0) C_group_inttmp();
  moved_message(mv, kept);
  return st;
}

}  // namespace

namespace kq::parts::cmd {

void C_parts_accptfix(int32_t* accept, int32_t* pending) {
  if (*pending == 0) {
    C_group_sbclrtmp();
    return;
  }
  if (*accept != 0) {
    C_mgqry_update(1);
    erase_list(subgroup());
    // The copies kept take the place of their sources: shown as plain elements, not
    // with the highlight the selection gave the sources they were copied from.
    for (const auto& p : lastset()) {
      const int32_t e[2] = {p.first, p.second};
      if (alive(e) && C_mgqry_getbrtb(e) != 0) C_disp_bright(1, e);
    }
  } else {
    C_mgqry_update(0);
    // A dropped move leaves no copies behind (they were only blanked).
    drop_copies();
  }
  C_group_sbclrtmp();
}

void C_parts_ynrest(int32_t* state) {
  if (*state != 0) {
    C_parts_lstnxssr(2);
    C_parts_sbgrpssr(1);
    *state = 0;
  } else {
    C_parts_sbgrpssr(2);
    C_parts_lstnxssr(1);
    *state = 1;
  }
}

int32_t C_parts_mnmvelm(int32_t field, int32_t item, uint32_t* kept) {
  Move mv;
  mv.field = field, mv.item = item;
  mv.pm = probe().pm1;
  C_group_sbclrtmp();
  int32_t pd_found = 0;
  mv.group = chktmp(mv.pm, &pd_found, mv.pd_source);
  if (mv.group != 0 && pd_found != 0) {
    if (C_pdu_pdtmp_chk(1) == 0) {
      mv.plain = 0;
    } else {
      clrtmp_pdelm();
      if (subgroup().empty()) mv.group = 0;
    }
  }
  DLM_msg_clrlin(2);
  int32_t result = 0;
  for (;;) {
    active_part(mv.active);
    C_parts_msgactid(21, mv.active);
    int32_t mask = 0x1000009, prompt = 46;
    if (mv.pending != 0 && mv.shown != 0) prompt = 48;
    else if (mv.group != 0) prompt = 49;
    else if (mv.pending != 0 || mv.picked != 0) prompt = 47;
    else mask = 0x1000001;
    C_parts_dspmsg(line7(prompt));
    const int32_t kind = wait(mask, kept);
    if (kind == KQ_ATTN_FKEY) {
      result = kEnd;
      break;
    }
    if (kind == KQ_ATTN_PICK) {
      atnsel(mv, kept);
      continue;
    }
    if (kind == KQ_ATTN_YES) {
      if (atnyn(mv, kept) == kEnd) {
        result = kEnd;
        break;
      }
      continue;
    }
    if (kind == KQ_ATTN_MENU) {
      int32_t f = 0, i = 0;
      menu_pick(&f, &i);
      if (f == mv.field && i == mv.item) continue;
      result = kOtherMenu;
      break;
    }
    result = kind;
    break;
  }
  if (mv.shown == 0 && mv.pd_done == 0) highlight_subgroup(1);
  recovery(mv);
  C_group_sbclrtmp();
  C_parts_msgid3(11, nullptr);
  return level_result("move", result);
}

}  // namespace kq::parts::cmd
