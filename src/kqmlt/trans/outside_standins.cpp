// KQMLT transfer buffer: least stand-ins for outside calls that no layer provides yet.
//
//   KQUT4   C_cel_edcelinf, C_cel_clcelinf, C_cel_adcelinf, C_cel_frcelall,
//           C_cel_gtcelcnt (cell-information records)
//   others  C_styl2_getstyl, C_mgqry_getwdth, C_parts_adsublen, C_parts_gethdinf,
//           C_parts_gtimppa, C_fkflcm_gtcmpmod, C_arf_getpatno, C_arf_chkpat2
//
// Every definition here is weak: the layer that owns the call replaces it simply by
// defining it. The cell table is real (one process-wide table of 608-byte records,
// grown by a write past its end); the queries of the
// style, parts, filing and pattern libraries answer "nothing there" (no line style, no
// width, no hidden-line record, no user pattern), so that an element gets no extra
// records until those libraries exist.
#include "src/kqmlt/trans/outside.h"

#include <cstring>
#include <vector>

#define KQ_STANDIN extern "C" __attribute__((weak, visibility("default")))

namespace {
constexpr size_t kCellRecordBytes = 608;
struct CellRecordBytes {
  unsigned char b[kCellRecordBytes];
};
std::vector<CellRecordBytes> g_cells;
}  // namespace

KQ_STANDIN int32_t C_cel_edcelinf(int32_t op, int32_t index, void* record) {
  if (record == nullptr || index < 0) return 1;
  auto i = static_cast<size_t>(index);
  if (op == 1) {
    if (i >= g_cells.size()) {
      std::memset(record, 0, kCellRecordBytes);
      return 1;
    }
    std::memcpy(record, g_cells[i].b, kCellRecordBytes);
    return 0;
  }
  if (op == 2) {
    try {
      if (i >= g_cells.size()) g_cells.resize(i + 1, CellRecordBytes{});
    } catch (...) {
      return 1;
    }
    std::memcpy(g_cells[i].b, record, kCellRecordBytes);
    return 0;
  }
  return 1;
}

KQ_STANDIN void C_cel_clcelinf(int32_t, void* record) {
  if (record != nullptr) std::memset(record, 0, kCellRecordBytes);
}

KQ_STANDIN int32_t C_cel_adcelinf(const void* record) {
  CellRecordBytes r{};
  if (record != nullptr) std::memcpy(r.b, record, kCellRecordBytes);
  try {
    g_cells.push_back(r);
  } catch (...) {
    return 1;
  }
  return 0;
}

KQ_STANDIN void C_cel_frcelall(void) { g_cells.clear(); }

KQ_STANDIN int32_t C_cel_gtcelcnt(void) { return static_cast<int32_t>(g_cells.size()); }

KQ_STANDIN int32_t C_styl2_getstyl(const int32_t*, int32_t*, double*) { return 1; }
KQ_STANDIN int32_t C_mgqry_getwdth(const int32_t*, int32_t*, int32_t*, double*) { return 1; }
KQ_STANDIN int32_t C_parts_adsublen(const int32_t*, int32_t, int32_t, int32_t*) { return 1; }
KQ_STANDIN int32_t C_parts_gethdinf(const int32_t*, int32_t*) { return 0; }
KQ_STANDIN int32_t C_parts_gtimppa(void) { return 0; }
KQ_STANDIN int32_t C_fkflcm_gtcmpmod(void) { return 0; }
KQ_STANDIN int32_t C_arf_getpatno(const int32_t*) { return 0; }
KQ_STANDIN void C_arf_chkpat2(int32_t, int32_t*, int32_t* status) {
  if (status != nullptr) *status = 1;
}
