// KQPARTS1: the tree list filling.
//
//   PARTS_POP_list_tree    the model tree in pages of 25, the line map, highlights
//   PARTS_POP_list_tree3/4 another drawing's tree, the global library's tree
//   PARTS_POP_get_lbptr / get_lbpos   the line map read both ways
//   PARTS_POP_is_assoc / set_assocflag / set_treewidth / set_highlight
//   PARTS_POP_list_tree_mdl/tbl/chs/ass   the highlight rule of each mode
//
// The providers write one page (25 lines and a look-ahead line) into the PARTSC3
// page; a full page moves on to the next 25 lines, anything shorter ends the filling,
// so a tree of exactly 25 k lines ends after one more read. A line that the list
// refuses after the first skips the rest of its page (signal 23); the first refused
// line fails the filling. The line map keeps (line, part element position) of the
// model tree for the choice handlers; it lives until the next model-tree filling.
// A failed filling frees the map it was building.
#include <algorithm>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/popup.h"
#include "src/kqparts1/trees/tree_fill.h"
#include <climits>
#include "src/kqparts1/trees/trees_links.h"

namespace {

constexpr int32_t kPage = 25;
constexpr int32_t kMarked = 0x0FFFFFFF;

struct MapEntry {
  int32_t line, position;
};

PARTS_POP_LIST* g_map = nullptr;
int32_t g_tblsw = 0;
int32_t g_assoc[7] = {};

void free_map() {
  int32_t st = 0;
  if (g_map != nullptr) PARTS_POP_clear_list(&st, g_map);
  g_map = nullptr;
  g_tblsw = 0;
}

const unsigned char* page_item(int32_t i) { return PARTSC3.b + 780144 + static_cast<std::size_t>(i) * 360; }
const char* page_line(int32_t i) { return reinterpret_cast<const char*>(PARTSC3.b + 144 + static_cast<std::size_t>(i) * 26000); }
int32_t item_position(const unsigned char* item) {
  int32_t v = 0;
  std::memcpy(&v, item, 4);
  return v;
}

bool in_subgroup(int32_t model, int32_t position) {
  const int32_t e[2] = {model, position};
  return position != 0 && C_group_sbinqtmp(e) == 1;
}

// Reads pages from reader until a short page or a failure; adds every line.
// Returns the reader's end status; *lines the lines added, *failed when the first
// line was refused, map and highlight used by the model tree.
struct Filling {
  int32_t* signal;
  int32_t window, list;
  PARTS_POP_REQUEST* request;
  PARTS_POP_HIGHLIGHT highlight = nullptr;
  bool mapped = false;
  int32_t lines = 0;
  PARTS_POP_LIST* tail = nullptr;

  // 1 go on, 0 failed (signal set), -1 end of tree (status in *status).
  template <class Reader>
  int32_t run(Reader read, int32_t* status) {
    for (int32_t first = 1;; first += kPage) {
      int32_t count = 0;
      *status = read(first, first + kPage - 1, &count);
      if (*status != 0) return -1;
      const int32_t n = std::min(count, kPage);
      for (int32_t i = 1; i <= n; ++i) {
        const unsigned char* item = page_item(i);
        const int32_t line = lines + 1;
        if (mapped) {
          const MapEntry e{line, item_position(item)};
          int32_t st = 0;
          PARTS_POP_LIST* node = PARTS_POP_append_list(&st, tail, &e, sizeof e);
          if (node == nullptr) {
            *signal = kSigNoMemory;
            return 0;
          }
          if (g_map == nullptr) g_map = node;
          tail = node;
        }
        const bool lit = highlight != nullptr && highlight(item, request, g_assoc) != 0;
        if (DLM_pop_LBoxAddEnd(window, list, page_line(i)) != 0) {
          if (lines == 0) {
            *signal = kSigPopFailed;
            return 0;
          }
          *signal = 23;
          if (mapped) {  // the line is not listed: its map entry goes again
            int32_t st = 0, where = 0;
            PARTS_POP_LIST* back = PARTS_POP_delete_list(&st, &where, tail);
            tail = back;
            if (where == 1) g_map = nullptr;
          }
          break;
        }
        lines = line;
        if (lit && PARTS_POP_set_highlight(window, list, &line, 3) == 0) {
          *signal = kSigPopFailed;
          return 0;
        }
      }
      if (n < kPage) return -1;
    }
  }
};

}  // namespace

int32_t PARTS_POP_list_tree(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request,
                            PARTS_POP_HIGHLIGHT highlight) {
  PARTSC3.w[35] = 0;
  free_map();
  std::memset(g_assoc, 0, sizeof g_assoc);
  if (highlight == PARTS_POP_list_tree_ass) {
    int32_t kind = 0, container[2] = {}, a = 0, b = 0;
    C_meqry_getvdp(&kind, container, &a, &b);
    g_assoc[5] = container[0];
    g_assoc[6] = container[1];
    int32_t active[2] = {};
    int32_t header[2] = {};
    if (C_parts_ckpartmd(1, MD.active) != 0 && kq_trees_links().active_part(active) == 0 && active[1] != 0 &&
        C_parts_ckpaptr(active, header) == 0) {
      g_assoc[1] = header[0];
      g_assoc[2] = header[1];
      g_assoc[3] = active[0];
      g_assoc[4] = active[1];
    } else {
      g_assoc[1] = g_assoc[3] = container[0];
      g_assoc[2] = g_assoc[4] = container[1];
    }
    g_assoc[0] = 0;
    request->w[1] = MD.current;
  }
  *signal = kSigOk;
  Filling f{signal, window, list, request, highlight, true};
  const int32_t model = request->w[1];
  int32_t status = 0;
  const int32_t r = f.run(
      [model](int32_t first, int32_t last, int32_t* count) {
        return kq_trees_links().model_page(model, first, last, count);
      },
      &status);
  if (r == 0) {
    free_map();
    PARTSC3.w[35] = 0;
    request->w[3] = 0;
    return 0;
  }
  request->w[3] = f.lines;
  PARTSC3.w[35] = f.lines;
  g_tblsw = 1;
  *signal = kSigOk;
  return 1;
}

namespace {

int32_t fill_import(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request, bool global) {
  *signal = kSigOk;
  PARTSC3.w[35] = 0;
  Filling f{signal, window, list, request};
  int32_t status = 0;
  const bool from_file = !global || kq_trees_links().get_winrec() != 0;
  const int32_t r = f.run(
      [from_file](int32_t first, int32_t last, int32_t* count) {
        return from_file ? kq_trees_links().file_page(PARTSC3.w[33], first, last, count)
                         : kq_trees_links().global_page(first, last, count);
      },
      &status);
  if (r == 0 || status == 205 || status == 2100 || status == (global ? 2001 : 9202)) {
    if (r != 0) *signal = status == 205 ? kSigReadFailed : kSigOther;
    PARTSC3.w[35] = 0;
    request->w[3] = 0;
    return 0;
  }
  PARTSC3.w[35] = f.lines;
  request->w[3] = f.lines;
  std::memset(request->b + 16, 0, 513);
  C_parts_paglval(31, global ? 7 : 4, request->b + 16);
  return 1;
}

}  // namespace

int32_t PARTS_POP_list_tree3(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  return fill_import(signal, window, list, request, false);
}

int32_t PARTS_POP_list_tree4(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  return fill_import(signal, window, list, request, true);
}

int32_t PARTS_POP_get_lbptr(int32_t line, int32_t* position) {
  if (g_tblsw == 0) return 0;
  for (PARTS_POP_LIST* n = g_map; n != nullptr; n = n->next) {
    MapEntry e;
    std::memcpy(&e, n->payload, sizeof e);
    if (e.line == line) {
      *position = e.position;
      return 1;
    }
  }
  return 0;
}

int32_t PARTS_POP_get_lbpos(int32_t position, int32_t* line) {
  if (g_tblsw == 0) return 0;
  for (PARTS_POP_LIST* n = g_map; n != nullptr; n = n->next) {
    MapEntry e;
    std::memcpy(&e, n->payload, sizeof e);
    if (e.position == position) {
      *line = e.line;
      return 1;
    }
  }
  return 0;
}

void PARTS_POP_is_assoc(int32_t* copy) { std::memcpy(copy, g_assoc, sizeof g_assoc); }
void PARTS_POP_set_assocflag(int32_t value) { g_assoc[0] = value; }

int32_t PARTS_POP_set_treewidth(int32_t window, int32_t list) {
  const int64_t width = (static_cast<int64_t>(PARTSC3.w[34]) * PARTSCOM.w[5] + 297) * 7;
  if (width < 1 || width > INT32_MAX) return 0;
  return DLM_pop_SetListWidth(window, list, static_cast<int32_t>(width)) == 0 ? 1 : 0;
}

int32_t PARTS_POP_set_highlight(int32_t window, int32_t list, const int32_t* line, int32_t how) {
  if (DLM_pop_SetListPosition(window, list, 1, 0, line) != 0) return 0;
  return DLM_pop_SetListHighlight(window, list, how, line) == 0 ? 1 : 0;
}

int32_t PARTS_POP_list_tree_mdl(const unsigned char* item, PARTS_POP_REQUEST* request, int32_t*) {
  return item_position(item) == request->w[2] && request->w[2] != 0 ? 1 : 0;
}
int32_t PARTS_POP_list_tree_tbl(const unsigned char* item, PARTS_POP_REQUEST*, int32_t*) {
  return in_subgroup(MD.current, item_position(item)) ? 1 : 0;
}
int32_t PARTS_POP_list_tree_chs(const unsigned char* item, PARTS_POP_REQUEST* request, int32_t*) {
  return in_subgroup(request->w[1], item_position(item)) ? 1 : 0;
}
int32_t PARTS_POP_list_tree_ass(const unsigned char* item, PARTS_POP_REQUEST*, int32_t* assoc) {
  if (!in_subgroup(assoc[5], item_position(item))) return 0;
  assoc[0] = kMarked;
  return 1;
}

int32_t PARTS_POP_map_size() {
  if (g_tblsw == 0) return 0;
  int32_t n = 0;
  for (PARTS_POP_LIST* p = g_map; p != nullptr; p = p->next) ++n;
  return n;
}

void PARTS_POP_forget_map() {
  free_map();
  std::memset(g_assoc, 0, sizeof g_assoc);
}
