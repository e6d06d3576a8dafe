// KQPARTS1: the catalogue reader C_parts_getinfpa (exported).
//
// One listing is open at a time across calls: operation 1 opens it (source 2 has the
// parts library write the library drawing's parts into a work file), operation 2
// reads one page of it as catalogue records, operation 9 closes it (and removes the
// work file). Opening a listing while another holds a work file closes that one first,
// so no work file is left behind.
#include <cstdlib>
#include <cstring>

#include "kq/kqparts_lists.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/sys.h"
#include "src/kqparts1/lists/lists_internal.h"

using namespace kq::parts;

namespace {

struct Listing {
  int32_t init = 0;         // init_flag
  int32_t use_getdata = 0;  // a listing that pages may be read from
  int32_t fh = 0;           // the work file (source 2)
  char filename[260] = {};
};
Listing g_listing;

void close_listing() {
  if (g_listing.fh != 0) SYS_file_close(g_listing.fh);
  if (g_listing.filename[0] != '\0') SYS_file_delete(g_listing.filename, 0);
  g_listing = Listing{};
  g_listing.init = 1;
}

// Catalogue record i - 1 and position i - 1 from page item i.
void to_records(int32_t lines, int32_t* positions, PartsCatalogue* records, bool key) {
  for (int32_t i = 1; i <= lines; ++i) {
    const PartsItem& item = *kq_parts_page_item(i);
    PartsCatalogue& r = records[i - 1];
    std::memset(&r, 0, sizeof r);
    r.kind = item.kind;
    r.level = item.level;
    if (key) std::memcpy(r.key, item.drawing, sizeof r.key);
    std::memcpy(r.number, item.id.number, sizeof r.number);
    std::memcpy(r.sub, item.id.sub, sizeof r.sub);
    std::memcpy(r.description, item.description, sizeof r.description);
    if (positions != nullptr) positions[i - 1] = item.position;
  }
}

}  // namespace

KQ_EXPORT int32_t C_parts_getinfpa(int32_t operation, int32_t source, int32_t volume, PartsLibrary library,
                                   const char* drawing, int32_t first, int32_t last, int32_t* count,
                                   int32_t* positions, PartsCatalogue* records) {
  if (count != nullptr) *count = 0;
  if (g_listing.init == 0 || operation == 1) close_listing();
  if ((source != 2 && source != 3) || (operation != 1 && operation != 2 && operation != 9) || count == nullptr)
    return kBadLayerArgument;
  char info[35] = {}, path[70] = {};
  if (C_parts_dwghtvol(0x10001, volume, info, path) != kOk) return kVolume;
  if (C_parts_ckdwgprv(0, volume, 0, 0) != kOk) return kNoReadPrivilege;
  if (operation == 9) {
    close_listing();
    return kOk;
  }
  if (source == 2 && operation == 1) {
    char id[21];
    std::memset(id, ' ', 20);
    id[20] = '\0';
    if (drawing != nullptr) std::memcpy(id, drawing, strnlen(drawing, 20));
    int32_t n = 0;
    const int32_t r = C_parts_aplgtdat(0, info, library.group, library.user, id, &g_listing.fh, g_listing.filename, &n);
    if (r != 0) {
      close_listing();
      return r == kWorkFileRead ? kWorkFileRead : kNothingFromDrawing;
    }
    g_listing.use_getdata = 1;
    *count = n;
    return kOk;
  }
  if (source == 3 && operation == 1) {
    g_listing.use_getdata = 1;
    return kOk;
  }
  // Operation 2: one page.
  if (g_listing.use_getdata == 0) return source == 2 ? kNothingFromDrawing : kNothingFromLibrary;
  if (records == nullptr) return kBadLayerArgument;
  int32_t c = 0;
  const int32_t r = source == 2 ? C_parts_getaptre(g_listing.fh, first, last, &c)
                                : C_parts_getgltre(volume, library, first, last, &c);
  if (r == kWorkFileRead) {
    close_listing();
    return kWorkFileRead;
  }
  if (r != kOk) return source == 2 ? kOk : r;
  to_records(lists::filled_lines(), positions, records, source == 3);
  *count = c;
  return kOk;
}
