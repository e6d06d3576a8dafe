// KQPARTS1: the choice of parts in the tree window (modes 3 table, 4 export, 5 associate).
//
//   PARTS_POP_export_ / assoc_ / table_selparts     a chosen line handled
//   PARTS_POP_select_parts / select_assparts / select_bomparts   one part toggled
//   C_parts_winevtex_*, C_parts_winevtas_*, C_parts_bom_*        the nest steps
//   PARTS_POP_bright_item / set_nottarget                        line highlight, options
//
// The choice set is the temporary sub-group; a part comes and goes with its nested
// parts. In export mode a part that is or holds something not to be exported is
// refused; a nested part refused takes the parts enclosing it out again (walk up), so
// a part stays chosen only while every part nested in it is. In associate mode a part
// that cannot be moved into the target is refused; global parts are chosen as their
// outermost enclosing part. The table mode only highlights: the table code keeps the
// sub-group (C_parts_dscrecs). Elements and lines are highlighted as the set changes.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqset_services.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts_tables.h"
#include "src/kqparts1/trees/part_choice.h"
#include "src/kqparts1/trees/tree_fill.h"
#include "src/kqparts1/trees/trees_links.h"

namespace {

constexpr int32_t kRefused = 12, kNoNest = 212;
constexpr int32_t kNestChain = 2, kChildChain = 1;
constexpr uint32_t kText345 = 0x32000159, kText346 = 0x3200015A;
constexpr int32_t kMarked = 0x0FFFFFFF;

int32_t g_not_target = 27;
int32_t g_bright_class = 1;

bool in_group(const int32_t* e) { return e[1] != 0 && C_group_sbinqtmp(e) == 1; }

// The part element placing header h (same model).
void element_of(const int32_t* h, int32_t* e) {
  e[0] = h[0];
  e[1] = C_meqry_getpaptr(h);
}
void header_of(const int32_t* e, int32_t* h) {
  h[0] = e[0];
  h[1] = C_meqry_getpahdr(e);
}

// The nest of h (h first) as header positions; false when it cannot be built.
bool nest(int32_t chain, const int32_t* h, std::vector<std::pair<int32_t, int32_t>>* out) {
  out->clear();
  if (C_parts_gtnestpa(4, chain, h, 0) != 0) {
    C_parts_clrarea(1 << chain);
    return false;
  }
  for (int32_t r = C_parts_gethead(chain); r != 0;) {
    const PartsAreaRecord* rec = kq_parts_rec(r);
    if (rec == nullptr || rec->pos == 0) break;
    out->emplace_back(rec->pos, rec->level);
    r = rec->next;
  }
  C_parts_clrarea(1 << chain);
  return true;
}

int32_t tree_mode() {
  PARTS_POP_WINFO rec{};
  int32_t st = 0;
  PARTS_POP_is_winfo(&rec, &st, 67);
  return st == 0 ? flag_mode(rec.flags) : -1;
}

bool export_refused(const int32_t* e) {
  if (tree_mode() == 4 && C_parts_ckpaclas(e) == 2) return true;
  return C_parts_huntchk(g_not_target, e) == 0;
}

void show(int32_t window, uint32_t text) {
  int32_t st = 0;
  PARTS_POP_set_message(&st, window, 1, text, 0, nullptr);
}

// The chosen line of the list; the list's own selection highlight taken off when the
// event was a choice (detail 13).
bool chosen_line(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request, int32_t* line) {
  static char text[KQ_POP_LINE_MAX + 1];
  if (DLM_pop_SelListItem(window, list, line, text) != 0) {
    *signal = kSigPopFailed;
    return false;
  }
  if (request->w[0] == 13 && PARTS_POP_set_highlight(window, list, line, 8) == 0) {
    *signal = kSigPopFailed;
    return false;
  }
  request->w[3] = *line;
  return true;
}

// The chosen line's part position (request word 2); false, with the failed signal,
// when there is no chosen line or it names no part.
bool chosen_position(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request, int32_t* line,
                     int32_t* pos) {
  if (!chosen_line(signal, window, list, request, line)) return false;
  if (PARTS_POP_get_lbptr(*line, pos) == 0) {
    *signal = kSigPopFailed;
    return false;
  }
  request->w[2] = *pos;
  return true;
}

// A choice of the export and table modes toggles the part element e: not chosen yet, it
// is added with the mode's add (refused: its line unlit and text 345 shown); chosen, its
// line is unlit and, for the export mode (subgroup), it leaves the sub-group and its
// highlight before the mode's delete takes its nest off.
int32_t toggle_choice(int32_t window, int32_t list, const int32_t* e, bool subgroup,
                      int32_t (*add)(int32_t, int32_t, const int32_t*),
                      int32_t (*del)(int32_t, int32_t, const int32_t*)) {
  int32_t h[2];
  header_of(e, h);
  if (!in_group(e)) {
    const int32_t st = add(window, list, h);
    if (st == kRefused) {
      PARTS_POP_bright_item(window, list, 8, e);
      show(window, kText345);
    }
    return st;
  }
  PARTS_POP_bright_item(window, list, 8, e);
  if (subgroup) {
    C_group_sbdeltmp(e);
    C_parts_paelmbrt(1, g_bright_class, h);
  }
  return del(window, list, h);
}

}  // namespace

void PARTS_POP_set_nottarget(int32_t options) {
  g_not_target = options;
  g_bright_class = (options & 16) != 0 ? 1 : 0;
}
int32_t PARTS_POP_nottarget() { return g_not_target; }

void PARTS_POP_bright_item(int32_t window, int32_t list, int32_t how, const int32_t* e) {
  int32_t line = 0;
  if (PARTS_POP_get_lbpos(e[1], &line) == 0) {
    bool found = false;
    for (int32_t first = 1; !found; first += 25) {
      int32_t n = 0;
      if (kq_trees_links().model_page(e[0], first, first + 24, &n) != 0 || n < 1) return;
      for (int32_t i = 1; i <= n && i <= 25 && !found; ++i) {
        int32_t pos = 0;
        std::memcpy(&pos, PARTSC3.b + 780144 + static_cast<std::size_t>(i) * 360, 4);
        if (pos == e[1]) {
          line = first + i - 1;
          found = true;
        }
      }
      if (n < 25) break;
    }
    if (!found) return;
  }
  PARTS_POP_set_highlight(window, list, &line, how);
}

// ---- export ----

int32_t C_parts_winevtex_deluppa(int32_t window, int32_t list, const int32_t* header) {
  int32_t h[2] = {header[0], header[1]};
  for (int32_t guard = 0; guard < 1000; ++guard) {
    int32_t pe[2] = {}, ph[2] = {};
    if (C_parts_gtnxpart(2, 2, h, pe, ph) != 0 || !in_group(pe)) break;
    C_group_sbdeltmp(pe);
    C_parts_paelmbrt(1, g_bright_class, ph);
    PARTS_POP_bright_item(window, list, 8, pe);
    h[0] = ph[0];
    h[1] = ph[1];
  }
  return 0;
}

int32_t C_parts_winevtex_adddwpa(int32_t window, int32_t list, const int32_t* header) {
  int32_t e[2];
  element_of(header, e);
  if (export_refused(e)) return kRefused;
  std::vector<std::pair<int32_t, int32_t>> parts;
  if (!nest(kNestChain, header, &parts)) return kNoNest;
  int32_t status = 0;
  for (const auto& [pos, level] : parts) {
    const int32_t h[2] = {header[0], pos};
    int32_t pe[2];
    element_of(h, pe);
    if (export_refused(pe)) {
      C_parts_winevtex_deluppa(window, list, h);
      if (C_parts_ckpaclas(pe) != 2) status = kRefused;
    } else if (!in_group(pe)) {
      C_group_sbaddtmp(pe);
      C_parts_paelmbrt(2, g_bright_class, h);
      PARTS_POP_bright_item(window, list, 3, pe);
    }
  }
  return status;
}

int32_t PARTS_POP_select_parts(int32_t window, int32_t list, const int32_t* e) {
  return toggle_choice(window, list, e, true, C_parts_winevtex_adddwpa, C_parts_winevtex_deluppa);
}

int32_t PARTS_POP_export_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  int32_t line = 0, pos = 0;
  if (!chosen_position(signal, window, list, request, &line, &pos)) return 0;
  const int32_t e[2] = {request->w[1], pos};
  const int32_t st = PARTS_POP_select_parts(window, list, e);
  if (st == kNoNest || st == 3003) {
    *signal = kSigPopFailed;
    return 0;
  }
  if (st != 0) PARTS_POP_set_highlight(window, list, &line, 8);
  *signal = kSigOk;
  return 1;
}

// ---- associate ----

void C_parts_winevtas_search_top(int32_t* e) {
  for (int32_t guard = 0; guard < 1000; ++guard) {
    const int32_t holder[2] = {e[0], C_mgqry_getvwptr(e)};
    if (holder[1] == 0 || C_mgqry_getgt(holder) != 3410) return;
    e[1] = C_meqry_getpaptr(holder);
  }
}

int32_t C_parts_winevtas_chkassoc(const int32_t* target_header, const int32_t* container, const int32_t* e) {
  if (in_group(e)) return 0;
  int32_t target[2] = {container[0], container[1]};
  int32_t pe[2] = {};
  const bool part_target = C_parts_ckphptr(target_header, pe) == 0;
  if (part_target) {
    target[0] = pe[0];
    target[1] = pe[1];
  }
  int32_t h[2], up_e[2] = {}, up_h[2] = {};
  header_of(e, h);
  if (C_parts_gtnxpart(2, 1, h, up_e, up_h) == 0 && C_parts_ckshared(up_e) != 0) return kRefused;
  if (part_target) {
    int32_t flag = 0;
    if (C_parts_ilogmove(target, e, &flag) != 0 || flag != 0) return kRefused;
  }
  return 0;
}

int32_t C_parts_winevtas_sellist(const int32_t* target_header, const int32_t* container, int32_t* e) {
  if (C_parts_ckpaclas(e) != 1) C_parts_winevtas_search_top(e);
  // An erase-protected part stays where it is: it is never moved into the target.
  if (C_mgqry_getersb(e) != 0 || C_parts_chkshopa(e) == 0 || C_parts_winevtas_chkassoc(target_header, container, e) != 0) {
    show(67, kText346);
    return kRefused;
  }
  return 0;
}

int32_t C_parts_winevtas_adddwpa(int32_t window, int32_t list, const int32_t* header) {
  std::vector<std::pair<int32_t, int32_t>> parts;
  if (!nest(kNestChain, header, &parts)) return kNoNest;
  for (const auto& [pos, level] : parts) {
    const int32_t h[2] = {header[0], pos};
    int32_t pe[2];
    element_of(h, pe);
    if (in_group(pe)) continue;
    C_group_sbaddtmp(pe);
    C_parts_paelmbrt(2, 0, h);
    PARTS_POP_bright_item(window, list, 3, pe);
  }
  return 0;
}

int32_t C_parts_winevtas_deldwpa(int32_t window, int32_t list, const int32_t* header) {
  std::vector<std::pair<int32_t, int32_t>> parts;
  if (!nest(kNestChain, header, &parts)) return kNoNest;
  for (const auto& [pos, level] : parts) {
    const int32_t h[2] = {header[0], pos};
    int32_t pe[2];
    element_of(h, pe);
    if (!in_group(pe)) continue;
    C_group_sbdeltmp(pe);
    C_parts_paelmbrt(1, 0, h);
    PARTS_POP_bright_item(window, list, 8, pe);
  }
  return 0;
}

int32_t C_parts_winevtas_deldwspa(int32_t window, int32_t list, const int32_t* header) {
  std::vector<std::pair<int32_t, int32_t>> parts;
  if (!nest(kChildChain, header, &parts)) return kNoNest;
  int32_t status = 0;
  for (const auto& [pos, level] : parts) {
    if (level >= 2) break;
    if (level != 1) continue;
    const int32_t h[2] = {header[0], pos};
    int32_t pe[2];
    element_of(h, pe);
    if (in_group(pe) && C_parts_chkshopa(pe) == 0) status = C_parts_winevtas_deldwpa(window, list, h);
  }
  return status;
}

int32_t C_parts_winevtas_deluppa(int32_t window, int32_t list, const int32_t* header) {
  int32_t h[2] = {header[0], header[1]};
  for (int32_t guard = 0; guard < 1000; ++guard) {
    int32_t pe[2] = {}, ph[2] = {};
    if (C_parts_gtnxpart(2, 2, h, pe, ph) != 0 || !in_group(pe)) break;
    C_group_sbdeltmp(pe);
    C_parts_paelmbrt(1, 0, ph);
    PARTS_POP_bright_item(window, list, 8, pe);
    h[0] = ph[0];
    h[1] = ph[1];
  }
  return 0;
}

int32_t PARTS_POP_select_assparts(int32_t window, int32_t list, const int32_t* container, const int32_t* target_header,
                                  int32_t* e, int32_t* flag) {
  int32_t status = C_parts_winevtas_sellist(target_header, container, e);
  if (status == 0) {
    int32_t h[2];
    header_of(e, h);
    if (!in_group(e)) {
      C_group_sbaddtmp(e);
      C_parts_paelmbrt(2, 0, h);
      PARTS_POP_bright_item(window, list, 3, e);
      status = C_parts_winevtas_adddwpa(window, list, h);
    } else {
      bool removed = false;
      if (C_parts_ckshared(e) != 0) {
        for (int32_t guard = 0; guard < 1000; ++guard) {
          int32_t ue[2] = {}, uh[2] = {};
          if (C_parts_gtnxpart(2, 1, h, ue, uh) != 0 || C_parts_ckshared(ue) == 0) break;
          std::memcpy(e, ue, sizeof ue);
          std::memcpy(h, uh, sizeof uh);
        }
        status = C_parts_winevtas_deldwpa(window, list, h);
        removed = true;
      } else if (C_parts_ckpaclas(e) == 2) {
        C_parts_winevtas_search_top(e);
        header_of(e, h);
        status = C_parts_winevtas_deldwpa(window, list, h);
        removed = true;
      }
      if (!removed || status == 0) {
        status = C_parts_winevtas_deldwspa(window, list, h);
        if (status == 0) {
          C_group_sbdeltmp(e);
          C_parts_paelmbrt(1, 0, h);
          PARTS_POP_bright_item(window, list, 8, e);
          C_parts_winevtas_deluppa(window, list, h);
        }
      }
    }
  }
  const int32_t start[2] = {0, 0};
  int32_t first[2] = {};
  *flag = C_group_sbnxttmp(start, first) == 0 && first[1] != 0 ? kMarked : 0;
  return status;
}

int32_t PARTS_POP_assoc_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  int32_t line = 0, pos = 0;
  if (!chosen_position(signal, window, list, request, &line, &pos)) return 0;
  int32_t assoc[7];
  PARTS_POP_is_assoc(assoc);
  int32_t e[2] = {assoc[5], pos};
  const int32_t container[2] = {assoc[5], assoc[6]}, target[2] = {assoc[1], assoc[2]};
  int32_t flag = 0;
  const int32_t st = PARTS_POP_select_assparts(window, list, container, target, e, &flag);
  PARTS_POP_set_assocflag(flag);
  if (st == kNoNest || st == 3003) {
    *signal = kSigPopFailed;
    return 0;
  }
  if (st != 0) {
    const int32_t shown[2] = {MD.current, e[1]};
    PARTS_POP_bright_item(window, list, 8, shown);
  }
  *signal = kSigOk;
  return 1;
}

// ---- table ----

int32_t C_parts_bom_deluppa(int32_t window, int32_t list, const int32_t* header) {
  int32_t h[2] = {header[0], header[1]};
  for (int32_t guard = 0; guard < 1000; ++guard) {
    int32_t pe[2] = {}, ph[2] = {};
    if (C_parts_gtnxpart(3, 1, h, pe, ph) != 0 || !in_group(pe)) break;
    PARTS_POP_bright_item(window, list, 8, pe);
    h[0] = ph[0];
    h[1] = ph[1];
  }
  return 0;
}

int32_t C_parts_bom_adddwpa(int32_t window, int32_t list, const int32_t* header) {
  int32_t e[2];
  element_of(header, e);
  if (C_parts_huntchk(11, e) == 0) return kRefused;
  std::vector<std::pair<int32_t, int32_t>> parts;
  if (!nest(kNestChain, header, &parts)) return kNoNest;
  int32_t status = 0;
  for (const auto& [pos, level] : parts) {
    const int32_t h[2] = {header[0], pos};
    int32_t pe[2];
    element_of(h, pe);
    if (C_parts_huntchk(11, pe) == 0) {
      status = kRefused;
      C_parts_bom_deluppa(window, list, h);
    } else if (!in_group(pe)) {
      PARTS_POP_bright_item(window, list, 3, pe);
    }
  }
  return status;
}

int32_t PARTS_POP_select_bomparts(int32_t window, int32_t list, const int32_t* e) {
  return toggle_choice(window, list, e, false, C_parts_bom_adddwpa, C_parts_bom_deluppa);
}

int32_t PARTS_POP_table_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  int32_t line = 0;
  if (!chosen_line(signal, window, list, request, &line)) return 0;
  int32_t n = 0;
  if (kq_trees_links().model_page(request->w[1], line, line + 25, &n) != 0 || n < 1) {
    request->w[3] = 0;
    *signal = kSigPopFailed;
    return 0;
  }
  std::memcpy(&request->w[2], PARTSC3.b + 780144 + 360, 4);
  const int32_t e[2] = {MD.current, request->w[2]};
  const int32_t st = PARTS_POP_select_bomparts(window, list, e);
  if (st == kNoNest || st == 3003) {
    *signal = kSigPopFailed;
    return 0;
  }
  if (st != 0) PARTS_POP_bright_item(window, list, 8, e);
  C_parts_dscrecs(TBL_FILE.w[2] == 1 ? 2 : 1, in_group(e) ? 1 : 0, e);
  *signal = kSigOk;
  return 1;
}
