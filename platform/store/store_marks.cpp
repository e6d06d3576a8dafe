// Element store: the grid element of a model and the delete mark of an element.
//
// The store keeps no grid: C_meqry_grdptr gives (current model, 0), no grid element.
// The delete mark (C_merpl_setdelb) marks an element that a command will erase when
// its step ends; it is kept beside the areas (the header words have no spare bit for
// it) and read back with kq_store_delb. A dead pointer is refused (1).
#include <cstdint>
#include <set>
#include <utility>

#include "kq/blocks.h"
#include "kq/export.h"
#include "kq/kqparts_mode.h"
#include "kq/kqvmi.h"
#include "platform/os/trace.h"

namespace {
std::set<std::pair<int32_t, int32_t>>& marks() {
  static std::set<std::pair<int32_t, int32_t>> m;
  return m;
}
}  // namespace

KQ_EXPORT int32_t C_meqry_grdptr(int32_t /*kind*/, int32_t* grid) {
  if (grid == nullptr) return 1;
  grid[0] = MD.current;
  grid[1] = 0;
  return 0;
}

KQ_EXPORT int32_t C_merpl_setdelb(int32_t value, const int32_t* e) {
  int32_t st = 1;
  if (e != nullptr) C_mgqry_ptrchk(e, &st);
  if (st != 0) return 1;
  try {
    if (value != 0) marks().insert({e[0], e[1]});
    else marks().erase({e[0], e[1]});
  } catch (...) {
    return 1;
  }
  kq_trace("store", "delete mark %d on (%d, %d)", value != 0 ? 1 : 0, e[0], e[1]);
  return 0;
}

KQ_EXPORT int32_t kq_store_delb(const int32_t* e) {
  return e != nullptr && marks().count({e[0], e[1]}) != 0 ? 1 : 0;
}
