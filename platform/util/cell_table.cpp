/*
 * cell_table.cpp - the cell table of the cell library: one table of 608-byte cell
 * records, indexed from 0, that the detail check fills and part erasure and the
 * transfer buffer read and write (words 0-151; the transfer buffer keeps its cell
 * positions in words 144-151).
 */
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "kq/kqut.h"
#include "kq/kqut_cells.h"

namespace {
using Cell = std::array<unsigned char, kCellWords * 4>;
std::vector<Cell>& cells() {
  static auto* c = new std::vector<Cell>;  // lives as long as the process
  return *c;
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
    if (i >= cells().size()) cells().resize(i + 1, Cell{});
  } catch (const std::bad_alloc&) {
    return 1;
  }
  std::memcpy(cells()[i].data(), record, sizeof(Cell));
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
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

KQ_EXPORT void C_cel_frcelall(void) { cells().clear(); }
