// KQPARTS1: the drawing-id provider C_parts_getdwid: the drawings of a group and user
// through the drawing manager's listing (C_dwg_list), one line a drawing with its
// status letters and its id in the name fields of the installation; line 0 holds the
// heading of the fields.
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_lists.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/lists/lists_internal.h"

using namespace kq::parts;
using namespace kq::parts::lists;

int32_t C_parts_getdwid(int32_t volume, const char* group, const char* user, int32_t first, int32_t last,
                        int32_t* count) {
  if (count == nullptr) return kBadArgument;
  *count = 0;
  clear_page();
  char info[35] = {}, path[70] = {};
  if (int32_t v = C_parts_dwghtvol(0x10001, volume, info, path)) return v;
  if (C_parts_ckdwgprv(0, volume, 0, 0) != kOk) return kPrivilege;
  if (!valid_page(first, last)) return kOk;
  const int32_t p = page_size(first, last);
  char pattern[21] = {};
  C_parts_paglval(31, 5, pattern);
  unsigned char entries[26 * KQ_DWG_ENTRY];
  int32_t n = 0, served_n = 0;
  for (int pass = 0;; ++pass) {
    int32_t f = first, l1 = last + 1;
    const int32_t r = C_dwg_list(info, path, group, user, pattern, PARTSC3.w[1], 1, &f, &l1, &n, entries);
    if (r == 0) break;
    if (r == 40) {
      // The listing ended at line l1: the page stands when it reaches into it, else
      // the last page is read once instead.
      if (l1 >= first || pass == 1 || l1 < 1) break;
      served_n = l1;
      first = last_page_first(served_n, p);
      last = first + p - 1;
      continue;
    }
    if (r == 60) return kCall2100;
    if (r == 2) return first == 1 ? kWildcardRefused : kOk;
    if (r == 3) return kWildcardRefused;
    return kCall2100;
  }
  char text[64];
  C_parts_cvtdwid(0, nullptr, text);
  set_line(0, "     " + std::string(text) + " ");
  for (int32_t i = 0; i < n && i < p + 1; ++i) {
    const char* e = reinterpret_cast<const char*>(entries + KQ_DWG_ENTRY * static_cast<std::size_t>(i));
    const char* status = e + 20;
    std::string line;
    for (int32_t mode : {3, 4, 1, 5, 6}) {
      C_parts_cvtdwid(mode, mode == 1 ? e : status, text);
      line += " " + std::string(text);
    }
    line += " ";
    set_line(i + 1, line);
  }
  const int32_t lines = n < p + 1 ? n : p + 1;
  *count = served_n != 0 ? -served_n : lines;
  return kOk;
}
