// KQPARTS1 inside: the helpers the content providers and the catalogue reader share.
#ifndef KQ_SRC_KQPARTS1_LISTS_LISTS_INTERNAL_H
#define KQ_SRC_KQPARTS1_LISTS_LISTS_INTERNAL_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kq/kqparts_lists.h"

namespace kq::parts::lists {

// Clears all 30 text slots and item records of the page.
void clear_page();
// The number of lines the last provider wrote into the page.
int32_t filled_lines();
// Writes text slot k, cut to 25999 bytes on a whole character.
void set_line(int32_t k, const std::string& text);
int32_t page_size(int32_t first, int32_t last);
// first >= 1 and 1 <= P <= 28.
bool valid_page(int32_t first, int32_t last);
// The first line of the last page of n lines in pages of p.
int32_t last_page_first(int32_t n, int32_t p);
// The tree line without description columns.
std::string tree_line(int32_t level, int32_t kind, int32_t flags, const PartsPartId& id, const PartsRefIndex& ref);
// Appends the description columns of the laid-out text (256 characters) in the
// library record's field order.
void append_columns(std::string& line, const PartsLibrary& lib, const char* laid_out);
// Library record 2 of PARTSLIB.
const PartsLibrary& library_record2();
// The first registered library named name (8 bytes), record 2 when none or the
// reading fails; seen keeps the answers of one page.
PartsLibrary library_named(const char name[8], std::vector<std::pair<std::string, PartsLibrary>>& seen);
// A big-endian int32.
int32_t be32(const unsigned char* p);

}  // namespace kq::parts::lists

// The drawing ids of a group and user (the drawing-id list), providers_dwid.cpp.
int32_t C_parts_getdwid(int32_t volume, const char* group, const char* user, int32_t first, int32_t last,
                        int32_t* count);

#endif
