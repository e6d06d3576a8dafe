// KQPARTS1: the description window (66).
//
//   PARTS_POP_create_descwin / notify_descwin   the handler pair
//   PARTS_POP_set_desc                           the rows filled from the part
//
// The window shows one row per description field of the part's library: the field's
// title and a key-in field holding the field's text. In editing mode (flag bit 1) OK
// writes the typed texts back into the part's description; in read-only mode only the
// close button is shown. A failed write ends the window with its failure (212 for
// memory, else a failure code) instead of passing for success.
#include <algorithm>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts_struct.h"
#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqparts1/trees/trees.h"
#include "src/kqparts1/trees/trees_links.h"

namespace {

constexpr uint32_t kTextEditing = 0x3200012F;  // text 303 of block 8

// Row 0 uses objects 4 and 2, and later rows are numbered in two ranges: k = 1 gives key-in 100
// and title 200, k = 19 gives 118 and 218. Every access to a row goes through this mapping, so
// both functions must agree with the numbers the copied rows get.
int32_t key_object(int32_t k) { return k == 0 ? 4 : 99 + k; }
int32_t title_object(int32_t k) { return k == 0 ? 2 : 199 + k; }

// Without library data in the window record, the library is taken from byte 840 of the PARTSLIB
// block. The result points into storage owned elsewhere.
const PartsLibrary* library_of(const PARTS_POP_WINFO& record) {
  return reinterpret_cast<const PartsLibrary*>(record.data != nullptr ? record.data : PARTSLIB.b + 840);
}

// The clamp keeps the row index inside the 20-entry tables. Creation and notification both derive
// the count from the flags, so the flags must not change in between.
int32_t field_count(const PARTS_POP_WINFO& record) { return std::clamp(flag_columns(record.flags), 1, 20); }

bool editing(const PARTS_POP_WINFO& record) { return (record.flags & 0x2) != 0; }

// Field start and length bounded to the 256-character pool.
void bounded(const PartsDescEntry& e, int32_t* start, int32_t* length) {
  *start = std::clamp<int32_t>(e.start, 1, 256);
  *length = std::clamp<int32_t>(e.length, 0, 256 - *start + 1);
}

// The signal of a failed description write.
int32_t write_signal(int32_t status) { return status == 212 ? kSigNoMemory : kSigOther; }

}  // namespace

// Fills the rows and leaves in the request the description that PARTS_POP_notify_descwin later
// edits. Returns 1, or 0 with the signal set as soon as a dialogue call fails.
int32_t PARTS_POP_set_desc(int32_t* signal, int32_t window, int32_t n, const PartsLibrary* library,
                           PARTS_POP_REQUEST* request) {
  PartsLibrary lib;
  std::memcpy(&lib, library, sizeof lib);
  n = std::clamp<int32_t>(n, 1, 20);
  PartsDescription desc{};
  const int32_t element[2] = {request->w[1], request->w[2]};
  PartsDescription read{};
  // The read goes into a separate record, so a failed one leaves desc all zero and the window
  // still opens.
  if (C_parts_gtdesc(1, element, &read) == 0) desc = read;
  static char texts[20][257];
  // The table is static and shared by all calls, so it is cleared to keep an earlier part's texts
  // out of this one.
  std::memset(texts, 0, sizeof texts);
  C_parts_divdesc(&desc, &lib, texts);
  for (int32_t k = 0; k < n; ++k) {
    const PartsLibField& f = lib.field[k];
    char title[21] = {};
    std::memcpy(title, f.title, 20);
    // A title may fill all 20 bytes without a terminator, so the scan is bounded and the end is
    // set at a whole character.
    title[kq_sjis_whole_len(reinterpret_cast<const unsigned char*>(title), strnlen(title, 20))] = '\0';
    const int32_t max = std::clamp<int32_t>(f.length, 1, 256);
    if (DLM_pop_SetKeyinMax(window, key_object(k), max) != 0 || DLM_pop_SetLabel(window, title_object(k), title) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
    char text[257];
    std::memcpy(text, texts[k], sizeof text);
    text[256] = '\0';
    if (PARTS_POP_check_allspace(text, 256) == 0) {
      text[kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(text), std::strlen(text),
                           static_cast<std::size_t>(max))] = '\0';
      if (DLM_pop_SetKeyinText(window, key_object(k), text) != 0) {
        *signal = kSigPopFailed;
        return 0;
      }
    }
    // The entries take their positions from the library, and notification writes the typed texts
    // back at these positions.
    desc.entry[k].field = f.field;
    desc.entry[k].start = static_cast<int16_t>(f.start);
    desc.entry[k].length = static_cast<int16_t>(f.length);
  }
  desc.count = static_cast<int16_t>(n);
  std::memcpy(request->b + 16, &desc, sizeof desc);
  *signal = kSigOk;
  return 1;
}

int32_t PARTS_POP_create_descwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t n = field_count(record);
  const bool edit = editing(record);
  // A window that is already mapped skips this block, so its rows are not copied and laid out a
  // second time.
  if ((record.flags & kMapped) == 0) {
    int32_t r[4] = {};
    // Only the third size value changes, to 7 per row: 3 rows give 21. The others go back as read.
    if (DLM_pop_GetObjectSize(w, 4, r) != 0 || DLM_pop_SetObjectSize(w, 4, r[0], r[1], flag_rows(record.flags) * 7, r[3]) != 0 ||
        DLM_pop_SetKeyinEditFlag(w, 4, edit ? 1 : 0) != 0 || DLM_pop_SetKeyinNLSFlag(w, 4, 1) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
    if (n >= 2 && PARTS_POP_copy_rows(signal, w, 4, n) == 0) return 0;
    const int32_t style = PARTS_POP_layout_style((record.flags & 0x4) != 0, n);
    if (PARTS_POP_layout_window(signal, record, style) == 0) return 0;
  }
  // Objects 10 (write) and 11 (cancel) take the opposite flag to object 3 (close), so each mode
  // offers one group or the other.
  if (DLM_pop_SetVisibleFlag(w, 10, edit ? 0 : 1) != 0 || DLM_pop_SetVisibleFlag(w, 11, edit ? 0 : 1) != 0 ||
      DLM_pop_SetVisibleFlag(w, 3, edit ? 1 : 0) != 0) {
    *signal = kSigPopFailed;
    return 0;
  }
  const int32_t filled = PARTS_POP_set_desc(signal, w, n, library_of(record), request);
  if (filled == 1) {
    if (edit) {
      PARTS_POP_set_message(signal, w, 1, kTextEditing, 0, nullptr);
    } else {
      const int32_t objects[1] = {1};
      PARTS_POP_clear_message(w, 1, objects);
    }
    *signal = kSigOk;
  }
  return filled;
}

// Waits for attentions until one ends the window. The result is 1 only after a successful write;
// every other exit gives 0 and leaves the reason in the signal.
int32_t PARTS_POP_notify_descwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t n = field_count(record);
  const bool edit = editing(record);
  const bool hooked = PARTSC3.w[6] != 0;
  const int32_t mask = hooked ? PARTSC3.w[5] : (edit ? 0x48 : 0x40);
  const int32_t element[2] = {request->w[1], request->w[2]};
  PartsDescription desc;
  std::memcpy(&desc, request->b + 16, sizeof desc);
  int32_t result = 0;
  bool done = false;
  while (!done) {
    int32_t att[4] = {};
    const int32_t kind = DLM_attn_attn(mask, att);
    // A hook sees each attention first, and a nonzero answer ends the window without writing.
    if (hooked && kq_trees_call_hook(att) != 0) {
      *signal = PARTS_POP_adminret_to_sig(kind);
      result = 0;
      break;
    }
    switch (kind) {
      case 10: {
        int32_t ew = 0, eo = 0, type = 0;
        DLM_pop_QryEventType(&ew, &eo, &type);
        // This break leaves only the switch, so an event of another window or type is ignored and
        // the wait goes on.
        if (ew != w || type != 4) break;
        if (eo == 3 || eo == 11) {
          *signal = kSigCancelled;
          done = true;
        } else if (eo == 10) {
          for (int32_t k = 0; k < n && k < desc.count; ++k) {
            char typed[257] = {};
            // A field that cannot be read keeps its old text in the description.
            if (DLM_pop_GetKeyinText(w, key_object(k), typed) != 0) continue;
            int32_t start = 0, length = 0;
            bounded(desc.entry[k], &start, &length);
            // The whole field is blanked first, so a shorter text leaves no tail of the old one.
            // Start is 1-based: start 250 with length 20 is bounded to 7 and covers offsets 249 to
            // 255.
            std::memset(desc.text + start - 1, ' ', static_cast<std::size_t>(length));
            const std::size_t cut = kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(typed),
                                                    strnlen(typed, 256), static_cast<std::size_t>(length));
            std::memcpy(desc.text + start - 1, typed, cut);
          }
          // The description is written once, after all fields are merged.
          const int32_t st = C_parts_stdesc(1, element, desc);
          if (st == 0) {
            *signal = kSigOk;
            result = 1;
          } else {
            *signal = write_signal(st);
          }
          done = true;
        } else {
          *signal = kSigNoAction;
          done = true;
        }
        break;
      }
      case 4: *signal = kSigYes; done = true; break;
      case 5: *signal = kSigMenu; done = true; break;
      case 6: *signal = kSigFunctionKey; done = true; break;
      case 1: *signal = kSigCode1; done = true; break;
      case 2: *signal = kSigCode2; done = true; break;
      case 3: *signal = 35; done = true; break;
      default: break;
    }
  }
  // Reached from every exit, the hook's included: row 0 is emptied and the n - 1 copied rows are
  // removed. The local status keeps this clean-up from overwriting the signal.
  DLM_pop_SetKeyinText(w, 4, "");
  int32_t st = 0;
  PARTS_POP_delete_attribfld(&st, w, n - 1);
  return result;
}
