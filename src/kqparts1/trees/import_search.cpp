// KQPARTS1: the import search window (70) over another drawing or the global library.
//
//   PARTS_POP_create_srchimpwin / notify_srchimpwin   the handler pair
//   PARTS_POP_srhexec_search                          one item against the keys
//   PARTS_POP_impapl_srhexec / impglb_srhexec         one execution, hits file and list
//   PARTS_POP_impapl_selresult / impglb_selresult     the chosen result line
//   PARTS_POP_srhexec_rmfile                          the hits file closed and deleted
//
// An execution tests every part against the keys (each key a byte-wise prefix of its
// value: part number, sub number, description field), writes the hits into a work
// file of the parts work folder (".XXX", made exclusively, 344-byte records, record 0
// the count) and shows them through the tree list filling, which reads that file
// through PARTSC3 word 33. Word 33 is borrowed from the other drawing's tree for the
// execution and given back on every path; the hits file is gone after every
// execution, failed ones too. The result list holds the hits' item records; when it
// is dropped the result list object is emptied too, so a line left showing can never
// name an entry that is gone.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "kq/blocks.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/os/sys.h"
#include "src/kqparts1/trees/tree_fill.h"
#include "src/kqparts1/trees/trees.h"
#include "src/kqparts1/trees/trees_links.h"

namespace {

constexpr int32_t kItem = 344;
constexpr int32_t kSigWrite = 4;
constexpr uint32_t kText303 = 0x3200012F, kText341 = 0x32000155, kText342 = 0x32000156, kText343 = 0x32000157,
                   kText344 = 0x32000158;

// A zero byte 16 in PARTSCOM falls back to '.', so the part id split always has a character to
// look for.
char separator() { return static_cast<char>(PARTSCOM.b[16] != 0 ? PARTSCOM.b[16] : '.'); }

// key is a prefix of value (value_len bytes, blank padded beyond them).
bool prefix(const char* key, std::size_t key_len, const char* value, std::size_t value_len) {
  // The length test has to come first: it keeps memcmp inside the value. A key of length 0 passes
  // both lines, so an empty key matches any value.
  if (key_len > value_len) return false;
  return std::memcmp(key, value, key_len) == 0;
}

// Zero bytes become blanks one by one and the copy does not stop at the first, so "AB" followed by
// two zeros gives "AB" and two blanks. No terminator is written; the result must be compared by
// length.
void blank_padded(const unsigned char* from, std::size_t n, char* to) {
  for (std::size_t i = 0; i < n; ++i) to[i] = from[i] != 0 ? static_cast<char>(from[i]) : ' ';
}

// State of one execution, cleaned up by its destructor on whatever path the caller returns. The
// caller passes word 33 in as saved33 when it builds the object, before clearing that word; built
// later, the object would restore 0.
struct Execution {
  int32_t* signal;
  int32_t saved33;
  int32_t handle = 0;
  char name[PATH_MAX] = {};
  PARTS_POP_LIST* head = nullptr;
  PARTS_POP_LIST* tail = nullptr;
  int32_t hits = 0;

  // An open file is closed and deleted through its handle; a file that was named but could not be
  // opened is deleted by name alone. The hits are freed too, unless finish has already handed them
  // over.
  ~Execution() {
    if (handle != 0) PARTS_POP_srhexec_rmfile(handle, name);
    else if (name[0] != '\0') SYS_file_delete(name, 0);
    PARTSC3.w[33] = saved33;
    drop();
  }
  void drop() {
    int32_t st = 0;
    if (head != nullptr) PARTS_POP_clear_list(&st, head);
    head = tail = nullptr;
  }
  // The hits file made and opened; word 33 names it.
  bool open() {
    char folder[PATH_MAX] = {};
    if (kq_trees_links().work_folder(folder, static_cast<int32_t>(sizeof folder)) != 0 ||
        SYS_file_wfname(folder, ".XXX", 0, name) != 0) {
      // An emptied name tells the destructor that there is no file to delete.
      name[0] = '\0';
      *signal = kSigWrite;
      return false;
    }
    // If the open fails, the name stays set, and the destructor uses it to delete the file.
    handle = SYS_file_open(name, "w+b", 0);
    if (handle == 0) {
      *signal = kSigWrite;
      return false;
    }
    PARTSC3.w[33] = handle;
    return true;
  }
  bool write(const unsigned char* record) {
    if (SYS_file_write(handle, record, kItem) != kItem) {
      *signal = kSigWrite;
      return false;
    }
    return true;
  }
  // One tested item: written and listed when it matches.
  bool take(const unsigned char* item, const PartsDescription& d, int32_t n, const PARTS_POP_KEYS* keys) {
    // The return value reports failure, not a match: an item that does not match returns true, and
    // the scan goes on. A false return means the write or the list entry failed and signal is set.
    int32_t match = 0;
    PARTS_POP_srhexec_search(item, d, n, keys, &match);
    if (match == 0) return true;
    // File and list grow in the same order behind record 0, so hit k is both record k of the file
    // and entry k of the list. select_result relies on this when it turns a line into an entry.
    if (!write(item)) return false;
    int32_t st = 0;
    PARTS_POP_LIST* node = PARTS_POP_append_list(&st, tail, item, kItem);
    if (node == nullptr) {
      *signal = kSigNoMemory;
      return false;
    }
    if (head == nullptr) head = node;
    tail = node;
    ++hits;
    PARTSC3.w[35] = hits;
    return true;
  }
  // Record 0 with the count, the list filled from the file.
  PARTS_POP_LIST* finish(int32_t mode, int32_t window, int32_t list, int32_t* out_hits) {
    // The count is known only after the scan, so the placeholder that the caller wrote as record 0
    // is overwritten now. With 3 hits the file holds 4 records, 1376 bytes, and starts with the
    // integer 3 followed by zeros.
    unsigned char zero[kItem] = {};
    std::memcpy(zero, &hits, 4);
    if (SYS_file_seek(handle, 0, 0) != 0 || !write(zero)) return nullptr;
    // No hits also returns null, like a failure; the kSigNotFound signal is what lets the notify
    // loop choose a different message.
    if (hits == 0) {
      *signal = kSigNotFound;
      return nullptr;
    }
    PARTS_POP_set_treewidth(window, list);
    PARTS_POP_REQUEST req{};
    int32_t sig = 0;
    const int32_t filled = mode == 1 ? PARTS_POP_list_tree4(&sig, window, list, &req)
                                     : PARTS_POP_list_tree3(&sig, window, list, &req);
    if (filled == 0) {
      *signal = sig != 0 ? sig : kSigOther;
      // Lines already filled are removed, because the hits they stand for are freed when the
      // execution ends.
      DLM_pop_DelListItem(window, list, 0, 0);
      return nullptr;
    }
    *signal = kSigOk;
    *out_hits = req.w[3];
    // Ownership passes to the caller here. Head and tail are cleared so that the destructor's drop
    // does not free the list being returned.
    PARTS_POP_LIST* result = head;
    head = tail = nullptr;
    return result;
  }
};

// The caller counts i from 1, so the first item lies at 780144 + 360 = 780504. Items are 360 bytes
// apart, although only the first 344 bytes are used.
const unsigned char* page_item(int32_t i) { return PARTSC3.b + 780144 + static_cast<std::size_t>(i) * 360; }

// Turns the selected line into its hit and fills the request from it. Signal and return value
// agree: 1 with kSigOk, or 0 with an error and the request untouched.
int32_t select_result(int32_t mode, int32_t* signal, int32_t window, int32_t list, PARTS_POP_LIST* results,
                      PARTS_POP_REQUEST* request) {
  static char text[KQ_POP_LINE_MAX + 1];
  int32_t line = 0;
  if (DLM_pop_SelListItem(window, list, &line, text) != 0) {
    *signal = kSigPopFailed;
    return 0;
  }
  PARTS_POP_LIST* node = results;
  for (int32_t k = 1; node != nullptr && k < line; ++k) node = node->next;
  if (line < 1 || node == nullptr) {
    *signal = kSigOther;
    return 0;
  }
  const auto* item = static_cast<const unsigned char*>(node->payload);
  std::memcpy(&request->w[2], item, 4);
  request->w[3] = line;
  // The area from byte 16 is cleared first so that nothing of the earlier contents, such as the
  // description the window was opened with, remains behind the shorter id.
  std::memset(request->b + 16, 0, 513);
  std::memcpy(request->b + 16, item + 12, 28);
  // The extra 40 bytes follow directly on the 28 just copied, since 16 + 28 = 44. They are taken
  // for the global library only.
  if (mode == 1) std::memcpy(request->b + 44, item + 296, 40);
  *signal = kSigOk;
  return 1;
}

}  // namespace

// Splits the first key at the separator into a number and a sub number part, then requires each
// part and each filled description key to be a prefix. With '.' as separator, "4711.02" matches
// number "47115" with sub number "021", but not sub number "01".
void PARTS_POP_srhexec_search(const unsigned char* item, const PartsDescription& description, int32_t n,
                              const PARTS_POP_KEYS* keys, int32_t* match) {
  *match = 0;
  const char* id = (*keys)[0];
  const std::size_t id_len = strnlen(id, 256);
  const char sep = separator();
  // The scan covers 17 characters, one more than a number can have, so a separator directly behind
  // a full 16-character number is still found.
  std::size_t p = 0;
  while (p < id_len && p < 17 && id[p] != sep) ++p;
  std::size_t number_len = 0, sub_len = 0;
  const char* sub = "";
  if (p < id_len && p < 17 && id[p] == sep) {
    number_len = p;
    sub = id + p + 1;
    sub_len = std::min<std::size_t>(id_len - p - 1, 4);
  } else {
    // Without a separator, at most 16 characters are compared with the number, and the empty sub
    // key accepts any sub number. An empty id therefore accepts every part.
    number_len = std::min<std::size_t>(id_len, 16);
  }
  char number[16], subnum[4];
  blank_padded(item + 12, 16, number);
  blank_padded(item + 28, 4, subnum);
  if (!prefix(id, number_len, number, 16) || !prefix(sub, sub_len, subnum, 4)) return;
  // Row 0 is the part id, so key k belongs to description entry k - 1. The clamp keeps k within
  // the 21 key texts.
  const int32_t rows = std::clamp(n, 1, 21);
  for (int32_t k = 1; k < rows; ++k) {
    const char* key = (*keys)[k];
    const std::size_t key_len = strnlen(key, 256);
    // A row left blank sets no condition.
    if (key_len == 0) continue;
    const PartsDescEntry& e = description.entry[k - 1];
    // Start counts from 1, and both clamps keep the field inside the 256 bytes behind item offset
    // 40. A start of 250 with a length of 20 is cut to 256 - 250 + 1 = 7 bytes.
    const int32_t start = std::clamp<int32_t>(e.start, 1, 256);
    const int32_t length = std::clamp<int32_t>(e.length, 0, 256 - start + 1);
    char value[256];
    blank_padded(item + 40 + start - 1, static_cast<std::size_t>(length), value);
    if (!prefix(key, key_len, value, static_cast<std::size_t>(length))) return;
  }
  *match = 1;
}

// The handle is closed before the delete, since some platforms refuse to delete a file that is
// still open.
void PARTS_POP_srhexec_rmfile(int32_t handle, const char* name) {
  SYS_file_close(handle);
  SYS_file_delete(name, 0);
}

// Scans the other drawing's tree file front to back through the handle found in word 33. Any
// failed read or write abandons the whole execution, so a partial result is not shown.
PARTS_POP_LIST* PARTS_POP_impapl_srhexec(int32_t* signal, int32_t window, int32_t list, int32_t n,
                                         PartsDescription description, const PARTS_POP_KEYS* keys, int32_t* hits) {
  *hits = 0;
  Execution ex{signal, PARTSC3.w[33]};
  // Word 33 is about to be cleared and then taken over by the hits file, so the tree is read
  // through this copy of its handle.
  const int32_t tree = ex.saved33;
  PARTSC3.w[33] = PARTSC3.w[35] = 0;
  if (SYS_file_seek(tree, 0, 0) != 0) {
    *signal = kSigReadFailed;
    return nullptr;
  }
  if (!ex.open()) return nullptr;
  unsigned char record[kItem];
  if (SYS_file_read(tree, record, kItem) != kItem) {
    *signal = kSigReadFailed;
    return nullptr;
  }
  // The tree's own record 0 serves as a placeholder that keeps hits starting at record 1; finish
  // replaces it with the hit count.
  if (!ex.write(record)) return nullptr;
  int32_t count = 0;
  std::memcpy(&count, record, 4);
  // The tree handle stands behind record 0, so each read delivers the next item without a seek. A
  // count of 0 skips the loop and finish reports that nothing was found.
  for (int32_t i = 1; i <= count; ++i) {
    if (SYS_file_read(tree, record, kItem) != kItem) {
      *signal = kSigReadFailed;
      return nullptr;
    }
    if (!ex.take(record, description, n, keys)) return nullptr;
  }
  return ex.finish(2, window, list, hits);
}

// Does the same for the global library, which is fetched page by page into PARTSC3 instead of
// being read from a file.
PARTS_POP_LIST* PARTS_POP_impglb_srhexec(int32_t* signal, int32_t window, int32_t list, int32_t n,
                                         PartsDescription description, const PARTS_POP_KEYS* keys, int32_t* hits) {
  *hits = 0;
  Execution ex{signal, PARTSC3.w[33]};
  PARTSC3.w[33] = PARTSC3.w[35] = 0;
  if (!ex.open()) return nullptr;
  const unsigned char zero[kItem] = {};
  if (!ex.write(zero)) return nullptr;
  const int32_t p = std::clamp<int32_t>(PARTSCOM.w[23], 1, 28);
  for (int32_t k = 1;; ++k) {
    int32_t m = 0;
    // Asks for the items of page k by their positions: with p = 28, page 2 covers 29 to 56.
    const int32_t st = kq_trees_links().global_page((k - 1) * p + 1, k * p, &m);
    // A page that cannot be fetched counts as empty; this ends the loop below, and finish works
    // with the hits collected so far.
    if (st != 0) m = 0;
    const int32_t tested = std::min(m, p);
    for (int32_t i = 1; i <= tested; ++i) {
      unsigned char item[kItem];
      std::memcpy(item, page_item(i), kItem);
      if (!ex.take(item, description, n, keys)) return nullptr;
    }
    // A count above the page size means more items follow. With p = 28, m = 29 tests 28 items and
    // goes on, while m = 28 ends the scan.
    if (m <= p) break;
  }
  return ex.finish(1, window, list, hits);
}

int32_t PARTS_POP_impapl_selresult(int32_t* signal, int32_t window, int32_t list, PARTS_POP_LIST* results,
                                   PARTS_POP_REQUEST* request) {
  return select_result(2, signal, window, list, results, request);
}

int32_t PARTS_POP_impglb_selresult(int32_t* signal, int32_t window, int32_t list, PARTS_POP_LIST* results,
                                   PARTS_POP_REQUEST* request) {
  return select_result(1, signal, window, list, results, request);
}

int32_t PARTS_POP_create_srchimpwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t n = std::clamp(flag_columns(record.flags), 1, 21);
  // Sizing, copying and layout are done only while the window is not yet mapped. Object 4 gets its
  // width first, because the rows are copied from it and the layout measures it.
  if ((record.flags & kMapped) == 0) {
    int32_t r[4] = {};
    if (DLM_pop_GetObjectSize(w, 4, r) != 0 ||
        DLM_pop_SetObjectSize(w, 4, r[0], r[1], flag_rows(record.flags) * 7, r[3]) != 0 ||
        DLM_pop_SetKeyinNLSFlag(w, 4, 1) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
    if (n >= 2 && PARTS_POP_copy_rows(signal, w, 4, n) == 0) return 0;
    int32_t st = 0;
    // The outcome goes into a local signal and is not tested, so the window is still filled when
    // its layout could not be applied.
    PARTS_POP_layout_window(&st, record, PARTS_POP_layout_style((record.flags & 0x2) != 0, n));
  }
  const PartsLibrary* lib =
      reinterpret_cast<const PartsLibrary*>(record.data != nullptr ? record.data : PARTSLIB.b + 840);
  return PARTS_POP_set_srchimp(signal, w, n, lib, request);
}

int32_t PARTS_POP_notify_srchimpwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t mode = flag_mode(record.flags);
  const int32_t n = std::clamp(flag_columns(record.flags), 1, 21);
  PartsDescription desc;
  // The description is copied out first, because a selected result overwrites the request from
  // byte 16 on.
  std::memcpy(&desc, request->b + 16, sizeof desc);
  kq_trees_links().set_winrec(1);
  int32_t st = 0;
  PARTS_POP_set_message(&st, w, 3, kText303, 0, nullptr);
  PARTS_POP_LIST* results = nullptr;
  auto drop = [&results] {
    int32_t s = 0;
    if (results != nullptr) PARTS_POP_clear_list(&s, results);
    results = nullptr;
  };
  int32_t result = 0;
  static PARTS_POP_KEYS keys;
  // Every way out of the loop, menu and function key included, runs through the cleanup below.
  // Result stays 0 unless a line was selected successfully.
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
    DLM_pop_QryEventType(&ew, &eo, &type);
    if (ew != w) continue;
    if (type == 4 && eo == 12) {
      // The old hits and the lines that show them go together, before the new search, so a failed
      // search leaves an empty list.
      drop();
      DLM_pop_DelListItem(w, 11, 0, 0);
      int32_t s = 0;
      PARTS_POP_get_descfield(&s, record, desc, &keys);
      int32_t hits = 0, sig = 0;
      results = mode == 1 ? PARTS_POP_impglb_srhexec(&sig, w, 11, n, desc, &keys, &hits)
                          : PARTS_POP_impapl_srhexec(&sig, w, 11, n, desc, &keys, &hits);
      if (results == nullptr) {
        const uint32_t text = sig == kSigNotFound ? kText341 : sig == kSigWrite ? kText343 : kText344;
        PARTS_POP_set_message(&st, w, 3, text, 0, nullptr);
      } else {
        PARTS_POP_SLOT insert = {};
        std::snprintf(insert, sizeof insert, "%d", hits);
        PARTS_POP_set_message(&st, w, 3, kText342, 1, &insert);
      }
    } else if (type == 4 && eo == 13) {
      *signal = kSigCancelled;
      done = true;
    } else if (type == 7) {
      // A selection ends the window even when it fails; the return value and signal tell the
      // caller which it was.
      result = mode == 1 ? PARTS_POP_impglb_selresult(signal, w, eo, results, request)
                         : PARTS_POP_impapl_selresult(signal, w, eo, results, request);
      done = true;
    }
  }
  kq_trees_links().set_winrec(0);
  int32_t s = 0;
  // The keys must be read while the copied rows still exist, that is, before delete_attribfld. Row
  // 0 belongs to the window's definition, so it is only blanked.
  PARTS_POP_get_descfield(&s, record, desc, &keys);
  const PartsLibrary* lib =
      reinterpret_cast<const PartsLibrary*>(record.data != nullptr ? record.data : PARTSLIB.b + 840);
  PARTS_POP_alloc_srchfield(1, *lib, n, &keys);
  DLM_pop_SetKeyinText(w, 4, "");
  PARTS_POP_delete_attribfld(&s, w, n - 1);
  // Safe to free only now: a selected hit has already been copied into the request.
  drop();
  return result;
}
