// KQPARTS1: the key rows of the two search windows (68 and 70).
//
//   PARTS_POP_set_srch / set_srchimp   the rows titled and filled with remembered keys
//   PARTS_POP_get_descfield            the typed keys, cut to their fields
//   PARTS_POP_alloc_srchfield          the keys stored or fetched per field id
//
// Row 0 is the part id key (at most 21 characters), row k the key of description
// field k of the library. The typed keys are remembered per field id for the next
// search window, so a key typed in one window shows again in the other. A key longer
// than its field is cut on a whole character (a double-byte character is never split).
#include <algorithm>
#include <cstring>

#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/sjis.h"
#include "platform/dialogue/popup.h"
#include "src/kqparts1/trees/trees.h"

namespace {

constexpr uint32_t kTextPartId = 0x32000003;  // text 3 of block 8: the part id title
constexpr int32_t kIdKeyMax = 21;

int32_t row0_key(int32_t window) { return window == 68 ? 5 : 4; }

int32_t fill_rows(int32_t* signal, int32_t window, int32_t n, const PartsLibrary* library, PARTS_POP_REQUEST* request) {
  PartsLibrary lib;
  std::memcpy(&lib, library, sizeof lib);
  n = std::clamp<int32_t>(n, 1, 21);
  PartsDescription desc{};
  const int32_t element[2] = {request->w[1], request->w[2]};
  PartsDescription read{};
  if (C_parts_gtdesc(1, element, &read) == 0) desc = read;
  static PARTS_POP_KEYS keys;
  std::memset(keys, 0, sizeof keys);
  PARTS_POP_alloc_srchfield(2, lib, n, &keys);
  int32_t st = 0;
  PARTS_POP_set_message(&st, window, 2, kTextPartId, 0, nullptr);
  if (st != 0) {
    *signal = kSigPopFailed;
    return 0;
  }
  for (int32_t k = 0; k < n; ++k) {
    const int32_t key = k == 0 ? row0_key(window) : 99 + k;
    const int32_t max = k == 0 ? kIdKeyMax : std::clamp<int32_t>(lib.field[k - 1].length, 1, 256);
    if (DLM_pop_SetKeyinMax(window, key, max) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
    if (k < n - 1) {
      const PartsLibField& f = lib.field[k];
      char title[21] = {};
      std::memcpy(title, f.title, 20);
      title[kq_sjis_whole_len(reinterpret_cast<const unsigned char*>(title), strnlen(title, 20))] = '\0';
      if (DLM_pop_SetLabel(window, 200 + k, title) != 0) {
        *signal = kSigPopFailed;
        return 0;
      }
      desc.entry[k].field = f.field;
      desc.entry[k].start = static_cast<int16_t>(f.start);
      desc.entry[k].length = static_cast<int16_t>(f.length);
    }
    char text[257];
    std::memcpy(text, keys[k], sizeof text);
    text[256] = '\0';
    if (PARTS_POP_check_allspace(text, 256) == 0) {
      text[kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(text), std::strlen(text),
                           static_cast<std::size_t>(max))] = '\0';
      if (DLM_pop_SetKeyinText(window, key, text) != 0) {
        *signal = kSigPopFailed;
        return 0;
      }
    }
  }
  desc.count = static_cast<int16_t>(n - 1);
  std::memcpy(request->b + 16, &desc, sizeof desc);
  *signal = kSigOk;
  return 1;
}

}  // namespace

int32_t PARTS_POP_set_srch(int32_t* signal, int32_t window, int32_t n, const PartsLibrary* library,
                           PARTS_POP_REQUEST* request) {
  return fill_rows(signal, window, n, library, request);
}

int32_t PARTS_POP_set_srchimp(int32_t* signal, int32_t window, int32_t n, const PartsLibrary* library,
                              PARTS_POP_REQUEST* request) {
  return fill_rows(signal, window, n, library, request);
}

int32_t PARTS_POP_get_descfield(int32_t* signal, const PARTS_POP_WINFO& record, const PartsDescription& description,
                                PARTS_POP_KEYS* keys) {
  const int32_t n = std::clamp(flag_columns(record.flags), 1, 21);
  std::memset(*keys, 0, sizeof *keys);
  *signal = kSigOk;
  for (int32_t k = 0; k < n; ++k) {
    char typed[257] = {};
    const int32_t object = k == 0 ? row0_key(record.id) : 99 + k;
    if (DLM_pop_GetKeyinText(record.id, object, typed) != 0) {
      *signal = 23;
      continue;
    }
    const int32_t max = k == 0 ? kIdKeyMax : std::clamp<int32_t>(description.entry[k - 1].length, 0, 256);
    const std::size_t len = strnlen(typed, 256);
    const std::size_t cut = kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(typed), len,
                                            static_cast<std::size_t>(max));
    if (cut < len) *signal = 23;
    std::memcpy((*keys)[k], typed, cut);
  }
  return *signal == kSigOk ? 1 : 0;
}

int32_t PARTS_POP_alloc_srchfield(int32_t operation, const PartsLibrary& library, int32_t n, PARTS_POP_KEYS* keys) {
  const int32_t fields = std::min(std::clamp<int32_t>(library.count, 0, 20), std::clamp(n, 1, 21) - 1);
  int32_t first = 0;
  for (int32_t k = 0; k <= fields; ++k) {
    const int32_t id = k == 0 ? 0 : library.field[k - 1].field;
    const int32_t st = C_parts_srhfield(operation, id, (*keys)[k]);
    if (operation == 2) (*keys)[k][256] = '\0';
    if (st != 0 && first == 0) first = st;
  }
  return first;
}
