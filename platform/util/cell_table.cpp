/*
 * cell_table.cpp - the cell table of the cell library: one table of 608-byte cell
 * records, indexed from 0, that the detail check fills and part erasure and the
 * transfer buffer read and write (words 0-151; the transfer buffer keeps its cell
 * positions in words 144-151). Beside the records the table keeps where each source
 * position (word 0) is first listed and how many leading cells are re-created (word 1
 * non-zero), so that kq_cel_fndcel answers in constant time what a scan of the cells
 * from the first one would.
 */
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "kq/kqut.h"
#include "kq/kqut_cells.h"

namespace {
using Cell = std::array<unsigned char, kCellWords * 4>;
std::vector<Cell>& cells() {
  static auto* c = new std::vector<Cell>;  // lives as long as the process
  return *c;
}
int32_t word_of(const Cell& c, int k) {
  int32_t w = 0;
  std::memcpy(&w, c.data() + 4 * k, 4);
  return w;
}
struct Lookup {
  std::unordered_map<int32_t, size_t> first;  // word 0 -> first index
  bool stale = false;
  size_t made = 0;  // leading cells whose word 1 is set
};
Lookup& lookup() {
  static auto* l = new Lookup;
  return *l;
}
void extend_made() {
  Lookup& l = lookup();
  while (l.made < cells().size() && word_of(cells()[l.made], 1) != 0) ++l.made;
}
void written(size_t i, int32_t old_source) {
  Lookup& l = lookup();
  const int32_t source = word_of(cells()[i], 0);
  if (source != old_source) l.stale = true;
  if (!l.stale) {
    auto [it, inserted] = l.first.emplace(source, i);
    if (!inserted && it->second > i) it->second = i;
  }
  if (word_of(cells()[i], 1) == 0 && i < l.made) l.made = i;
  extend_made();
}
}  // namespace

KQ_EXPORT int32_t C_cel_edcelinf(int32_t op, int32_t index, void* record) {
  if (record == nullptr || index < 0 || (op != 1 && op != 2)) return 1;
  const auto i = static_cast<size_t>(index);
  if (op == 1) {
    if (i >= cells().size()) {
      std::memset(record, 0, sizeof(Cell));
      return 1;
    }
    std::memcpy(record, cells()[i].data(), sizeof(Cell));
    return 0;
  }
  try {
    if (i >= cells().size()) {
      cells().resize(i + 1, Cell{});
      lookup().stale = true;
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  const int32_t old_source = word_of(cells()[i], 0);
  std::memcpy(cells()[i].data(), record, sizeof(Cell));
  written(i, old_source);
  return 0;
}

KQ_EXPORT int32_t C_cel_gtcelcnt(void) { return static_cast<int32_t>(cells().size()); }

KQ_EXPORT void C_cel_clcelinf(int32_t /*op*/, void* record) {
  if (record != nullptr) std::memset(record, 0, sizeof(Cell));
}

KQ_EXPORT int32_t C_cel_adcelinf(const void* record) {
  if (record == nullptr || kq_inject_hit("C_cel_adcelinf")) return 1;
  Cell c{};
  std::memcpy(c.data(), record, sizeof(Cell));
  try {
    cells().push_back(c);
    lookup().first.emplace(word_of(c, 0), cells().size() - 1);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  extend_made();
  return 0;
}

KQ_EXPORT void C_cel_frcelall(void) {
  cells().clear();
  lookup() = Lookup();
}

KQ_EXPORT int32_t kq_cel_fndcel(int32_t position) {
  Lookup& l = lookup();
  if (l.stale) {
    l.first.clear();
    for (size_t i = cells().size(); i-- > 0;) l.first[word_of(cells()[i], 0)] = i;
    l.stale = false;
  }
  auto it = l.first.find(position);
  if (it == l.first.end() || it->second >= l.made) return 0;
  return word_of(cells()[it->second], 1);
}
