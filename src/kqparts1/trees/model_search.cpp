// KQPARTS1: the model search window (68).
//
//   PARTS_POP_create_srchwin / notify_srchwin   the handler pair
//   PARTS_POP_search_next / search_prev         a step with the typed keys
//   PARTS_POP_search_parts                      one step, the hit logged and shown
//   PARTS_POP_check_field                       the keys changed since the last test
//   PARTS_POP_check_loglist                     the logging list of distinct hits
//
// The user types a key (part id and description fields) and steps from hit to hit in
// the current view or detail; each hit is highlighted, logged once in list 12 and
// shown in the result text. A changed key restarts at the first hit. The window ends
// with the current hit (apply, or the active button in mode 0). The keys of the last
// test are kept for the process as 21 texts; the comparison reads only the window's
// rows, so no text beyond them is ever read.
#include <algorithm>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqparts1/trees/model_search.h"
#include "src/kqparts1/trees/trees.h"

namespace {

constexpr uint32_t kText303 = 0x3200012F, kText341 = 0x32000155;
// Returned with two meanings: check_field uses it for keys that differ from the saved ones,
// check_loglist for an element that is already logged.
constexpr int32_t kChanged = 0x0FFFFFFF;

PARTS_POP_LIST* g_log = nullptr;  // 8-byte element pointers, line k = entry k
PARTS_POP_LIST* g_log_tail = nullptr;
int32_t g_log_count = 0;

PARTS_POP_KEYS g_saved;
// Zero until check_field has cleared the saved keys for the first time; PARTS_POP_forget_search
// sets it back.
int32_t g_startsw = 0;

// Tail and count must be reset along with the head: the next entry is appended behind the tail and
// numbered from the count.
void free_log() {
  int32_t st = 0;
  if (g_log != nullptr) PARTS_POP_clear_list(&st, g_log);
  g_log = g_log_tail = nullptr;
  g_log_count = 0;
}

const PartsLibrary& library_of(const PARTS_POP_WINFO& record) {
  return *reinterpret_cast<const PartsLibrary*>(record.data != nullptr ? record.data : PARTSLIB.b + 840);
}

// The clamp keeps row loops inside the 21 key texts, whatever the flags say.
int32_t rows_of(const PARTS_POP_WINFO& record) { return std::clamp(flag_columns(record.flags), 1, 21); }

void message(int32_t w, int32_t o, uint32_t text) {
  int32_t st = 0;
  PARTS_POP_set_message(&st, w, o, text, 0, nullptr);
}

void clear_label(int32_t w, int32_t o) {
  const int32_t objects[1] = {o};
  PARTS_POP_clear_message(w, 1, objects);
}

int32_t result_button(const PARTS_POP_WINFO& record) { return flag_mode(record.flags) == 0 ? 17 : 4; }

// The part id of the element (blanks with lengths 16 and 4 when unreadable) and its
// text.
void id_of(const int32_t* e, PartsPartId* id, char* text) {
  if (C_parts_gtpartid(3, e, id) != 0) {
    *id = PartsPartId{};
    // The blanks carry no terminator, so the two lengths set below have to describe them.
    std::memset(id->number, ' ', 16);
    std::memset(id->sub, ' ', 4);
    id->number_length = 16;
    id->sub_length = 4;
  }
  C_parts_flatid(3, *id, text);
}

}  // namespace

int32_t PARTS_POP_check_loglist(int32_t* signal, int32_t* line, const int32_t* element) {
  int32_t k = 1;
  // Both words must agree for two hits to count as the same element.
  for (PARTS_POP_LIST* n = g_log; n != nullptr; n = n->next, ++k) {
    int32_t e[2];
    std::memcpy(e, n->payload, sizeof e);
    if (e[0] == element[0] && e[1] == element[1]) {
      *line = k;
      *signal = kSigOk;
      return kChanged;
    }
  }
  int32_t st = 0;
  PARTS_POP_LIST* node = PARTS_POP_append_list(&st, g_log_tail, element, 8);
  if (node == nullptr) {
    *signal = st;
    return 0;
  }
  if (g_log == nullptr) g_log = node;
  g_log_tail = node;
  *line = ++g_log_count;
  *signal = kSigOk;
  return 0;
}

// Compares the typed keys with those of the last call and saves them when they differ. Since
// saving is part of the test, a second call without further typing returns 0; call it once per
// event and keep the answer.
int32_t PARTS_POP_check_field(int32_t* signal, const PARTS_POP_WINFO& record, const PartsDescription& description) {
  if (g_startsw == 0) {
    std::memset(g_saved, 0, sizeof g_saved);
    g_startsw = 1;
  }
  static PARTS_POP_KEYS keys;
  int32_t st = 0;
  PARTS_POP_get_descfield(&st, record, description, &keys);
  *signal = kSigOk;
  const int32_t n = rows_of(record);
  for (int32_t k = 0; k < n; ++k) {
    if (std::strcmp(keys[k], g_saved[k]) != 0) {
      // All 21 texts are saved on the first difference, so the rows behind it are up to date as
      // well.
      std::memcpy(g_saved, keys, sizeof g_saved);
      return kChanged;
    }
  }
  return 0;
}

// Returns 1 both for a hit and for no hit, so that the window stays open; 0 means a real failure.
// The request changes only once a hit is found.
int32_t PARTS_POP_search_parts(int32_t* signal, int32_t direction, const PARTS_POP_WINFO& record,
                               const PARTS_POP_KEYS* keys, int32_t* hit, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  static PartsSearchRecord search;
  std::memset(&search, 0, sizeof search);
  std::memcpy(search.key, (*keys)[0], 257);
  // Text 0 is the part id, so description key k goes to field k - 1.
  for (int32_t k = 1; k < 21; ++k) std::memcpy(search.field[k - 1], (*keys)[k], 257);
  // The search starts from the element in the request and replaces it in e with the one found;
  // after a reset both words are 0.
  int32_t e[2] = {request->w[1], request->w[2]};
  if (C_parts_srhparts(direction, hit, &search, e) != 0) {
    // The position falls back by one but not below 1: a step from hit 3 to a missing hit 4 leaves
    // 3. The request still names the earlier element.
    message(w, 3, kText341);
    *hit = std::max(*hit - 1, 1);
    *signal = kSigOk;
    return 1;
  }
  request->w[1] = e[0];
  request->w[2] = e[1];
  PartsPartId id;
  char text[64] = {};
  id_of(e, &id, text);
  std::memcpy(request->b + 16, &id, sizeof id);
  request->w[3] = 1;
  int32_t line = 0, st = 0;
  if (PARTS_POP_check_loglist(&st, &line, e) == 0) {
    if (st != kSigOk) {
      *signal = st;
      return 0;
    }
    // A new hit is added at the end of list 12, exactly as check_loglist appended it, so that line
    // k keeps standing for log entry k.
    if (DLM_pop_LBoxAddEnd(w, 12, text) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
  }
  // Line comes from check_loglist for new and repeated hits alike, so a repeated hit moves the
  // highlight back to its existing line. The result button, disabled when the window was created,
  // becomes usable with the first hit.
  if (DLM_pop_SetListPosition(w, 12, 1, 0, &line) != 0 || DLM_pop_SetListHighlight(w, 12, 3, &line) != 0 ||
      DLM_pop_SetLabel(w, 13, text) != 0 || DLM_pop_SetEnabledFlag(w, result_button(record), 1) != 0) {
    *signal = kSigPopFailed;
    return 0;
  }
  *signal = kSigOk;
  return 1;
}

int32_t PARTS_POP_search_next(int32_t* signal, int32_t* hit, const PARTS_POP_WINFO& record,
                              const PartsDescription& description, PARTS_POP_REQUEST* request) {
  static PARTS_POP_KEYS keys;
  int32_t st = 0;
  PARTS_POP_get_descfield(&st, record, description, &keys);
  // The position is raised before the search, so a reset position of 0 asks for hit 1.
  ++*hit;
  return PARTS_POP_search_parts(signal, 4, record, &keys, hit, request);
}

int32_t PARTS_POP_search_prev(int32_t* signal, int32_t* hit, const PARTS_POP_WINFO& record,
                              const PartsDescription& description, PARTS_POP_REQUEST* request) {
  static PARTS_POP_KEYS keys;
  int32_t st = 0;
  PARTS_POP_get_descfield(&st, record, description, &keys);
  // At position 0 or 1 there is nothing before the current hit. The message is shown without a
  // search, and the position stays as it is.
  if (*hit < 2) {
    message(record.id, 3, kText341);
    *signal = kSigOk;
    return 1;
  }
  --*hit;
  return PARTS_POP_search_parts(signal, 5, record, &keys, hit, request);
}

int32_t PARTS_POP_create_srchwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t n = rows_of(record);
  if ((record.flags & kMapped) == 0) {
    int32_t r[4] = {};
    if (DLM_pop_GetObjectSize(w, 5, r) != 0 ||
        DLM_pop_SetObjectSize(w, 5, r[0], r[1], flag_rows(record.flags) * 7, r[3]) != 0 ||
        DLM_pop_SetKeyinNLSFlag(w, 5, 1) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
    if (n >= 2 && PARTS_POP_copy_rows(signal, w, 5, n) == 0) return 0;
    // Unlike the import search window, this one is not opened when its layout fails; whatever
    // signal the layout gave is replaced by kSigPopFailed.
    if (PARTS_POP_layout_window(signal, record, PARTS_POP_layout_style((record.flags & 0x2) != 0, n)) == 0) {
      *signal = kSigPopFailed;
      return 0;
    }
  }
  const bool active = flag_mode(record.flags) == 0;
  // The result button starts disabled because there is no hit to return yet; search_parts enables
  // it.
  if (DLM_pop_SetVisibleFlag(w, 17, active ? 0 : 1) != 0 || DLM_pop_SetVisibleFlag(w, 4, active ? 1 : 0) != 0 ||
      DLM_pop_SetEnabledFlag(w, result_button(record), 0) != 0) {
    *signal = kSigPopFailed;
    return 0;
  }
  return PARTS_POP_set_srch(signal, w, n, &library_of(record), request);
}

// Runs the event loop, keeping the current hit in request words 1 and 2. Result becomes 1 through
// object 4 only; the other endings return 0 and are told apart by signal.
int32_t PARTS_POP_notify_srchwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t n = rows_of(record);
  free_log();
  int32_t hit = 0;
  int32_t picked[2] = {0, 0};
  PartsDescription desc;
  // Copied out before the first search, because each hit writes its part id over the request from
  // byte 16.
  std::memcpy(&desc, request->b + 16, sizeof desc);
  message(w, 3, kText303);
  // This pairs with the test for detail 13 below, which accepts a selection in the log list.
  DLM_pop_SetObjectEvent(w, 12, 13);
  int32_t result = 0;
  for (bool done = false; !done;) {
    int32_t att[4] = {};
    const int32_t kind = DLM_attn_attn(0x40, att);
    if (kind == 5) {
      *signal = kSigMenu;
      break;
    }
    if (kind == 6) {
      *signal = kSigFunctionKey;
      break;
    }
    if (kind != 10) continue;
    int32_t ew = 0, eo = 0, type = 0;
    const int32_t detail = DLM_pop_QryEventType(&ew, &eo, &type);
    if (ew != w) continue;
    clear_label(w, 3);
    if (type == 4) {
      int32_t st = 0;
      // Tested once, before the switch, since the call itself saves the new keys.
      const bool changed = PARTS_POP_check_field(&st, record, desc) == kChanged;
      switch (eo) {
        case 4:
          *signal = kSigOk;
          result = 1;
          done = true;
          break;
        case 14:
        case 15: {
          // An element picked from the log has no place in the sequence of steps, so the position
          // starts over: object 14 then looks for hit 1, while object 15 finds position 0 and only
          // shows its message.
          if (picked[1] != 0) {
            C_parts_brtparts(1, picked);
            picked[0] = picked[1] = 0;
            request->w[1] = request->w[2] = 0;
            hit = 0;
          }
          if (changed) {
            hit = 0;
            // After the reset for a picked element word 2 is already 0, so C_parts_brtparts is not
            // called a second time for it.
            if (request->w[2] != 0) {
              const int32_t cur[2] = {request->w[1], request->w[2]};
              C_parts_brtparts(1, cur);
              request->w[1] = request->w[2] = 0;
            }
          }
          const int32_t r = eo == 14 ? PARTS_POP_search_next(signal, &hit, record, desc, request)
                                     : PARTS_POP_search_prev(signal, &hit, record, desc, request);
          // A search without a hit returns 1 and keeps the window open; only a failure ends it.
          if (r == 0) {
            DLM_pop_DelListItem(w, 12, 0, 0);
            done = true;
          }
          break;
        }
        case 16:
          *signal = kSigCancelled;
          done = true;
          break;
        case 17:
          *signal = kSigSpecial;
          done = true;
          break;
        default: break;
      }
    } else if (type == 7 && detail == 13) {
      // The element shown so far is released before the request is pointed at the picked one.
      if (request->w[2] != 0) {
        const int32_t cur[2] = {request->w[1], request->w[2]};
        C_parts_brtparts(1, cur);
      }
      static char text[KQ_POP_LINE_MAX + 1];
      int32_t line = 0;
      if (DLM_pop_SelListItem(w, 12, &line, text) != 0) continue;
      PARTS_POP_LIST* node = g_log;
      for (int32_t k = 1; node != nullptr && k < line; ++k) node = node->next;
      if (node == nullptr) continue;
      std::memcpy(picked, node->payload, sizeof picked);
      // The request is filled just as search_parts does it, so object 4 can return a picked
      // element or a searched one in the same way.
      request->w[1] = picked[0];
      request->w[2] = picked[1];
      PartsPartId id;
      char idtext[64] = {};
      id_of(picked, &id, idtext);
      std::memcpy(request->b + 16, &id, sizeof id);
      request->w[3] = 1;
      DLM_pop_SetLabel(w, 13, idtext);
      C_parts_brtparts(2, picked);
    }
  }
  static PARTS_POP_KEYS keys;
  int32_t st = 0;
  // Read before delete_attribfld removes the copied rows, so that alloc_srchfield receives the
  // keys of every row.
  PARTS_POP_get_descfield(&st, record, desc, &keys);
  PARTS_POP_alloc_srchfield(1, library_of(record), n, &keys);
  clear_label(w, 3);
  clear_label(w, 13);
  DLM_pop_SetKeyinText(w, 5, "");
  // Rows 1 to n - 1 are the copies; with a single row the count is 0 and nothing is deleted.
  PARTS_POP_delete_attribfld(&st, w, n - 1);
  free_log();
  return result;
}

// Drops what outlives a window. The next check_field compares against empty texts, so any typed
// key then counts as changed.
void PARTS_POP_forget_search() {
  free_log();
  g_startsw = 0;
  std::memset(g_saved, 0, sizeof g_saved);
}
