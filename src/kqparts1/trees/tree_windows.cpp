// KQPARTS1: the tree windows, 67 (the current model's parts; modes 0 active part, 3
// table, 4 export, 5 associate) and 69 (another drawing, mode 1; the global library,
// mode 2).
//
//   PARTS_POP_create_ / notify_treewin, treeimpwin    the handler pairs
//   PARTS_POP_active_ / impapl_ / impglb_ selparts     single choices
//   PARTS_POP_*_srhparts                               the search buttons
//   PARTS_POP_cleanup_*                                a failed display given back
//
// Modes 0, 1 and 2 end at the first choice; modes 3, 4 and 5 mark parts (part
// choice rules) until the user ends them. The search button runs the search window of
// the mode nested in the tree and takes its result as a choice. Window 69 keeps its
// own copy of the last page it listed, so a line chosen after a nested search (which
// refills the page area with its results) still names the part the line shows.
#include <algorithm>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_nav.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts_tables.h"
#include "src/kqparts1/trees/model_search.h"
#include "src/kqparts1/trees/part_choice.h"
#include "src/kqparts1/trees/tree_fill.h"
#include "src/kqparts1/trees/tree_windows.h"
#include "src/kqparts1/trees/trees.h"
#include "src/kqparts1/trees/trees_links.h"

namespace {

// Runs the two tree windows in two steps: a create handler that places the window and fills its
// list, then a notify loop that waits for attentions until a choice or a button ends it. mode_of
// gives each loop the select and search functions of its mode, so the loops only sort events and
// pass on what those functions put in *signal. Choices travel back in the request: the element in
// words 1 and 2, the line in word 3, the part id from byte 16. Providers reached through
// kq_trees_links() write into the shared PARTSC3 page, so a record has to be copied out before the
// next page call.
constexpr uint32_t kText301 = 0x3200012D, kText347 = 0x3200015B, kText348 = 0x3200015C, kText357 = 0x32000165;
// Bytes copied from one page slot; the slots themselves lie 360 bytes apart.
constexpr int32_t kItem = 344;

using Select = int32_t (*)(int32_t*, int32_t, int32_t, PARTS_POP_REQUEST*);
using Search = int32_t (*)(int32_t*, int32_t, PARTS_POP_REQUEST*);

// What differs between modes. The notify loops pass 0x200000 as the second argument of search, and
// the search functions defined here ignore it.
struct Mode {
  Select select;
  Search search;
  PARTS_POP_HIGHLIGHT highlight;
};

// Modes 1 and 2 have no highlight function because window 69 is filled by PARTS_POP_list_tree3 and
// PARTS_POP_list_tree4, which take none. The notify loops call select and search without testing
// them, so only modes 0 to 5 may reach those loops.
Mode mode_of(int32_t mode) {
  switch (mode) {
    case 0: return {PARTS_POP_active_selparts, PARTS_POP_active_srhparts, PARTS_POP_list_tree_mdl};
    case 1: return {PARTS_POP_impapl_selparts, PARTS_POP_impapl_srhparts, nullptr};
    case 2: return {PARTS_POP_impglb_selparts, PARTS_POP_impglb_srhparts, nullptr};
    case 3: return {PARTS_POP_table_selparts, PARTS_POP_table_srhparts, PARTS_POP_list_tree_tbl};
    case 4: return {PARTS_POP_export_selparts, PARTS_POP_export_srhparts, PARTS_POP_list_tree_chs};
    case 5: return {PARTS_POP_assoc_selparts, PARTS_POP_assoc_srhparts, PARTS_POP_list_tree_ass};
    default: return {nullptr, nullptr, nullptr};
  }
}

// The last page window 69 listed: lines first..first + count - 1.
struct KeptPage {
  int32_t first = 0, count = 0;
  unsigned char items[25][kItem] = {};
};
KeptPage g_kept;

// Works out the last page from the number of lines listed: 60 gives first 51 and count 10, while
// 50 gives first 51 and count 0, so nothing is kept and import_select reads the chosen line again.
// Page slot 0 is skipped; line first + i sits in slot i + 1.
void keep_last_page(int32_t listed) {
  g_kept.first = (listed / 25) * 25 + 1;
  g_kept.count = std::clamp(listed - g_kept.first + 1, 0, 25);
  for (int32_t i = 0; i < g_kept.count; ++i)
    std::memcpy(g_kept.items[i], PARTSC3.b + 780144 + static_cast<std::size_t>(i + 1) * 360, kItem);
}

// Keeps the frame's present width and height and changes only x and y, which come from the
// position code in the record's flags.
bool place_frame(const PARTS_POP_WINFO& record) {
  int32_t r[4] = {};
  if (DLM_pop_GetObjectSize(record.id, 0, r) != 0) return false;
  int32_t x = 0, y = 0;
  PARTS_POP_get_position(flag_position(record.flags), r[2], r[3], &x, &y);
  return DLM_pop_SetObjectSize(record.id, 0, x, y, r[2], r[3]) == 0;
}

void message(int32_t w, uint32_t text) {
  int32_t st = 0;
  PARTS_POP_set_message(&st, w, 1, text, 0, nullptr);
}

// The call also delivers the line's text, which is dropped here; callers need only the line
// number.
bool read_line(int32_t window, int32_t list, int32_t* line) {
  static char text[KQ_POP_LINE_MAX + 1];
  return DLM_pop_SelListItem(window, list, line, text) == 0;
}

// A multiple-choice search: the sub-group's highlight off while the search window
// runs, then the found part toggled.
template <class Toggle>
int32_t marking_search(int32_t* signal, PARTS_POP_REQUEST* request, int32_t mode, Toggle toggle, bool table) {
  // The call with 2 below undoes this one and stands before the status test, so the highlight also
  // comes back when the search finds nothing or is cancelled.
  C_parts_brtsbtmp(1);
  request->w[1] = request->w[2] = 0;
  PartsPartId id{};
  int32_t status = kq_trees_links().search(mode, &request->w[1], &id);
  C_parts_brtsbtmp(2);
  if (status == 0) {
    status = toggle(request);
    // Only the table mode turns 212 and 3003 into kSigPopFailed. That signal is not among those
    // that close window 67, so the user stays in the tree.
    if (table && (status == 212 || status == 3003)) {
      *signal = kSigPopFailed;
      return 0;
    }
    // Other non-zero toggle results are outcomes, not errors: the callers highlight the found part
    // for them. They become 0 here so that they are not mapped as administrator codes.
    if (status != 0 && status != 212 && status != 3003) status = 0;
  }
  *signal = PARTS_POP_adminret_to_sig(status);
  return *signal == kSigOk ? 1 : 0;
}

}  // namespace

// ---- window 67 ----

int32_t PARTS_POP_create_treewin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  // A window that is already mapped keeps the place it has.
  if ((record.flags & kMapped) == 0 && !place_frame(record)) {
    *signal = kSigPopFailed;
    return 0;
  }
  message(w, kText301);
  // A set flag bit hides its object: 0x4 hides object 4, 0x8 object 6 and 0x2 object 3.
  if (DLM_pop_SetVisibleFlag(w, 4, (record.flags & 0x4) != 0 ? 0 : 1) != 0 ||
      DLM_pop_SetVisibleFlag(w, 6, (record.flags & 0x8) != 0 ? 0 : 1) != 0 ||
      DLM_pop_SetVisibleFlag(w, 3, (record.flags & 0x2) != 0 ? 0 : 1) != 0 || PARTS_POP_set_treewidth(w, 2) == 0) {
    *signal = kSigPopFailed;
    return 0;
  }
  return PARTS_POP_list_tree(signal, w, 2, request, mode_of(flag_mode(record.flags)).highlight);
}

int32_t PARTS_POP_notify_treewin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t mode = flag_mode(record.flags);
  const Mode m = mode_of(mode);
  const bool hooked = PARTSC3.w[6] != 0;
  // The hook's own mask from word 5 lasts only in mode 0: mode 3 replaces it just below, and modes
  // 4 and 5 set a new one on each pass of the loop.
  int32_t mask = hooked ? PARTSC3.w[5] : 0x40;
  int32_t button = 0;
  if (mode == 3) {
    mask = 0x40;
    PARTS_POP_set_nottarget(11);
  } else if (mode == 4) {
    PARTS_POP_set_nottarget(27);
    button = 4;
  } else if (mode == 5) {
    button = 6;
  }
  DLM_pop_SetObjectEvent(w, 2, 13);
  for (;;) {
    // Runs before every wait, because the last click or search may have changed the number of
    // marked parts. With none marked, the mode's end button is disabled and the mask falls back to
    // 0x40.
    if (mode == 4 || mode == 5) {
      int32_t count = 0;
      DLM_pop_GetListHighlightCount(w, 2, &count);
      const bool some = count >= 1;
      message(w, some ? (mode == 4 ? kText357 : kText347) : kText348);
      mask = some ? 0x48 : 0x40;
      DLM_pop_SetEnabledFlag(w, button, some ? 1 : 0);
    }
    int32_t att[4] = {};
    const int32_t kind = DLM_attn_attn(mask, att);
    // The hook sees an attention before the window does. If it takes it, the window closes with a
    // signal made from the attention kind.
    if (hooked && kq_trees_call_hook(att) != 0) {
      *signal = PARTS_POP_adminret_to_sig(kind);
      return 0;
    }
    if (kind == 4) {
      *signal = kSigYes;
      return 0;
    }
    if (kind == 5) {
      *signal = kSigMenu;
      return 0;
    }
    if (kind == 6) {
      *signal = kSigFunctionKey;
      return 0;
    }
    if (kind != 10) continue;
    int32_t ew = 0, eo = 0, type = 0;
    const int32_t detail = DLM_pop_QryEventType(&ew, &eo, &type);
    // Events of other windows are dropped.
    if (ew != w) continue;
    // Button events: object 3 starts the nested search, 4 and 6 end with kSigYes, and 5 cancels.
    if (type == 4) {
      if (eo == 3) {
        const int32_t r = m.search(signal, 0x200000, request);
        if (r == 1) {
          if (mode == 0) {
            *signal = kSigOk;
            return 1;
          }
          continue;
        }
        // These signals must reach the caller, so they close the tree as well. After others, such
        // as a cancelled search, the tree goes on waiting.
        if (*signal == kSigFunctionKey || *signal == kSigMenu || *signal == kSigSpecial || *signal == kSigNoMemory)
          return 0;
        continue;
      }
      *signal = eo == 4 || eo == 6 ? kSigYes : eo == 5 ? kSigCancelled : kSigNoAction;
      return 0;
    }
    if (type == 7) {
      if (detail != 13 && detail != 21) continue;
      // Mode 0 ends here even when the select function fails; its signal tells the caller why.
      if (mode == 0) return m.select(signal, w, 2, request);
      // The marking modes get the event detail, 13 or 21, in word 0 and stay in the loop whatever
      // select returns.
      request->w[0] = detail;
      m.select(signal, w, 2, request);
      continue;
    }
    *signal = kSigNoAction;
    return 0;
  }
}

// Reads the chosen line again as a page of one line, which lands in slot 1 of the page area. Word
// 1 must hold the model on entry. Word 3 is 0 after a failure and the line number after a choice.
int32_t PARTS_POP_active_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  int32_t line = 0;
  if (!read_line(window, list, &line)) {
    *signal = kSigPopFailed;
    request->w[3] = 0;
    return 0;
  }
  int32_t n = 0;
  if (kq_trees_links().model_page(request->w[1], line, line, &n) != 0 || n < 1) {
    *signal = kSigOther;
    request->w[3] = 0;
    return 0;
  }
  const unsigned char* item = PARTSC3.b + 780144 + 360;
  // The element number fills word 2 (bytes 8 to 11), and the 28 id bytes start at byte 16, just
  // behind word 3.
  std::memcpy(&request->w[2], item, 4);
  std::memcpy(request->b + 16, item + 12, 28);
  request->w[3] = line;
  *signal = kSigOk;
  return 1;
}

// The return value is 0 for every outcome, so the notify loop decides by *signal alone. Unless the
// code is 3002, words 1 and 2 are put back, since active_selparts later passes word 1 to the
// provider as the model.
int32_t PARTS_POP_active_srhparts(int32_t* signal, int32_t, PARTS_POP_REQUEST* request) {
  const int32_t kept[2] = {request->w[1], request->w[2]};
  request->w[1] = request->w[2] = 0;
  PartsPartId id{};
  const int32_t r = kq_trees_links().search(1, &request->w[1], &id);
  *signal = PARTS_POP_adminret_to_sig(r);
  if (r != 3002) {
    request->w[1] = kept[0];
    request->w[2] = kept[1];
  }
  return 0;
}

// Toggles the found part in list 2 of window 67 and highlights its line when the result is neither
// 0, 212 nor 3003.
int32_t PARTS_POP_export_srhparts(int32_t* signal, int32_t, PARTS_POP_REQUEST* request) {
  return marking_search(
      signal, request, 16,
      [](PARTS_POP_REQUEST* req) {
        const int32_t e[2] = {req->w[1], req->w[2]};
        const int32_t st = PARTS_POP_select_parts(67, 2, e);
        if (st != 0 && st != 212 && st != 3003) PARTS_POP_bright_item(67, 2, 8, e);
        return st;
      },
      false);
}

// Works on a copy of the association record. The container in assoc[5] replaces the model word of
// the found element, so only word 2 of the search result is used, whereas the highlight looks the
// part up under MD.current.
int32_t PARTS_POP_assoc_srhparts(int32_t* signal, int32_t, PARTS_POP_REQUEST* request) {
  int32_t assoc[7];
  PARTS_POP_is_assoc(assoc);
  return marking_search(
      signal, request, 32,
      [&assoc](PARTS_POP_REQUEST* req) {
        int32_t e[2] = {assoc[5], req->w[2]};
        const int32_t container[2] = {assoc[5], assoc[6]}, target[2] = {assoc[1], assoc[2]};
        int32_t flag = 0;
        const int32_t st = PARTS_POP_select_assparts(67, 2, container, target, e, &flag);
        PARTS_POP_set_assocflag(flag);
        if (st != 0 && st != 212 && st != 3003) {
          const int32_t shown[2] = {MD.current, e[1]};
          PARTS_POP_bright_item(67, 2, 8, shown);
        }
        return st;
      },
      false);
}

int32_t PARTS_POP_table_srhparts(int32_t* signal, int32_t, PARTS_POP_REQUEST* request) {
  return marking_search(
      signal, request, 8,
      [](PARTS_POP_REQUEST* req) {
        const int32_t e[2] = {req->w[1], req->w[2]};
        const int32_t st = PARTS_POP_select_bomparts(67, 2, e);
        // Returns before C_parts_dscrecs, so no record call is made for these two codes;
        // marking_search then reports them as kSigPopFailed.
        if (st == 212 || st == 3003) return st;
        if (st != 0) PARTS_POP_bright_item(67, 2, 8, e);
        C_parts_dscrecs(TBL_FILE.w[2] == 1 ? 2 : 1, C_group_sbinqtmp(e) == 1 ? 1 : 0, e);
        return st;
      },
      true);
}

// The line map outlives the create handler, so it has to be freed when the display fails
// afterwards.
void PARTS_POP_cleanup_treewin(PARTS_POP_WINFO, PARTS_POP_REQUEST*) { PARTS_POP_forget_map(); }

// ---- window 69 ----

int32_t PARTS_POP_create_treeimpwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t mode = flag_mode(record.flags);
  if ((record.flags & kMapped) == 0) place_frame(record);
  if (PARTS_POP_set_treewidth(w, 4) == 0) {
    *signal = kSigPopFailed;
    return 0;
  }
  const int32_t filled = mode == 1 ? PARTS_POP_list_tree3(signal, w, 4, request)
                                   : PARTS_POP_list_tree4(signal, w, 4, request);
  if (filled != 1) return filled;
  // Must follow the filling directly, while the page area still holds the last page; word 3 is
  // taken as the number of lines listed.
  keep_last_page(request->w[3]);
  // One byte longer than the copy and zeroed first, so the label text always ends in a null.
  char name[514] = {};
  std::memcpy(name, request->b + 16, 513);
  if (DLM_pop_SetVisibleFlag(w, 3, mode == 1 ? 0 : 1) != 0 || DLM_pop_SetVisibleFlag(w, 7, mode == 1 ? 1 : 0) != 0 ||
      DLM_pop_SetLabel(w, 2, name) != 0) {
    *signal = kSigPopFailed;
    return 0;
  }
  message(w, kText301);
  return filled;
}

int32_t PARTS_POP_notify_treeimpwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const Mode m = mode_of(flag_mode(record.flags));
  DLM_pop_SetObjectEvent(w, 4, 13);
  for (;;) {
    int32_t att[4] = {};
    const int32_t kind = DLM_attn_attn(0x40, att);
    if (kind == 5) {
      *signal = kSigMenu;
      return 0;
    }
    if (kind == 6) {
      *signal = kSigFunctionKey;
      return 0;
    }
    if (kind != 10) continue;
    int32_t ew = 0, eo = 0, type = 0;
    const int32_t detail = DLM_pop_QryEventType(&ew, &eo, &type);
    if (ew != w) continue;
    // A chosen line ends the window whether or not select succeeds.
    if (type == 7 && (detail == 13 || detail == 21)) return m.select(signal, w, 4, request);
    if (type == 4 && eo == 5) {
      const int32_t r = m.search(signal, 0x200000, request);
      if (r == 1) return 1;
      // Only a cancelled search returns to the tree; any other failure closes the window with the
      // signal of the search.
      if (*signal == kSigCancelled) continue;
      return 0;
    }
    if (type == 4 && eo == 6) {
      *signal = kSigCancelled;
      return 0;
    }
  }
}

namespace {

int32_t import_select(int32_t mode, int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  int32_t line = 0;
  if (!read_line(window, list, &line)) {
    *signal = kSigPopFailed;
    return 0;
  }
  unsigned char item[kItem];
  if (line >= g_kept.first && line < g_kept.first + g_kept.count) {
    std::memcpy(item, g_kept.items[line - g_kept.first], kItem);
  } else {
    int32_t n = 0;
    const bool file = mode == 1 || kq_trees_links().get_winrec() != 0;
    const int32_t st = file ? kq_trees_links().file_page(PARTSC3.w[33], line, line, &n)
                            : kq_trees_links().global_page(line, line, &n);
    if (st != 0 || n < 1) {
      *signal = st == 205 ? kSigReadFailed : kSigOther;
      if (mode == 2) request->w[3] = 0;
      return 0;
    }
    std::memcpy(item, PARTSC3.b + 780144 + 360, kItem);
  }
  std::memcpy(&request->w[2], item, 4);
  request->w[3] = line;
  // Clears the whole name area first so that nothing of the earlier text remains behind the 28 id
  // bytes. Mode 2 adds 40 bytes at 44, directly after the id (16 + 28).
  std::memset(request->b + 16, 0, 513);
  std::memcpy(request->b + 16, item + 12, 28);
  if (mode == 2) std::memcpy(request->b + 44, item + 296, 40);
  *signal = kSigOk;
  return 1;
}

// Gives the request the same shape as import_select, but no list line was picked, so word 3 is
// simply 1. In mode 2 the 40 bytes at 44 come from C_parts_paglval instead of an item record.
int32_t import_search(int32_t mode, int32_t* signal, PARTS_POP_REQUEST* request) {
  PartsPartId id{};
  const int32_t r = kq_trees_links().search(mode == 1 ? 2 : 4, &request->w[1], &id);
  if (r != 0) {
    *signal = PARTS_POP_adminret_to_sig(r);
    return 0;
  }
  request->w[3] = 1;
  std::memcpy(request->b + 16, &id, sizeof id);
  if (mode == 2) {
    std::memset(request->b + 44, 0, 40);
    char drawing[64] = {};
    C_parts_paglval(31, 4, drawing);
    std::memcpy(request->b + 44, drawing, 40);
  }
  *signal = kSigOk;
  return 1;
}

}  // namespace

int32_t PARTS_POP_impapl_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  return import_select(1, signal, window, list, request);
}
int32_t PARTS_POP_impglb_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  return import_select(2, signal, window, list, request);
}
int32_t PARTS_POP_impapl_srhparts(int32_t* signal, int32_t, PARTS_POP_REQUEST* request) {
  return import_search(1, signal, request);
}
int32_t PARTS_POP_impglb_srhparts(int32_t* signal, int32_t, PARTS_POP_REQUEST* request) {
  return import_search(2, signal, request);
}

// With the count back at 0, no line matches the kept page and import_select reads each one through
// the links.
void PARTS_POP_forget_kept_page() { g_kept = KeptPage{}; }
