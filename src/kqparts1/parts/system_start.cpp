// KQPARTS1: the parts system start, C_parts_initsysr.
//
// Phase 1 (from the start-up): reads the parts system file through the outside parts
// library and, when the global parts library is in use (system flag 0x40), checks the
// parts-library volume; the result is that of the reading: 0, -999 or -111 (any other
// answer of the reader becomes -111). Phase 2 (after start-up): copies the drawing
// manager's defaults (common values 3 to 9) into global values 1-4 and 17-19, so a
// source drawing chosen earlier is replaced by the defaults.
#include <cstdio>
#include <cstring>

#include "kq/kqparts1.h"
#include "kq/kqparts_optional.h"
#include "platform/dm/startup.h"
#include "platform/os/trace.h"

KQ_EXPORT int32_t C_parts_initsysr(int32_t phase) {
  if (phase == 1) {
    int32_t rc = C_parts_readsysf();
    if (rc != 0 && rc != -999 && rc != -111) rc = -111;
    if ((C_parts_gtsysflg() & 0x40) != 0) {
      unsigned char volume[5] = {0, 0, 0, 0, 0};
      C_parts_paglval(31, 14, volume);
      kq_trace("call", "C_parts_ckdwgvol(0x30001, %d)", volume[0]);
      if (C_parts_ckdwgvol != nullptr) C_parts_ckdwgvol(0x30001, volume[0]);
    }
    return rc;
  }
  if (phase == 2) {
    constexpr int32_t kPairs[7][2] = {{3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 17}, {8, 18}, {9, 19}};
    for (const auto& p : kPairs) {
      char buffer[513];
      std::memset(buffer, 0, sizeof buffer);
      C_parts_gtdrmcm(p[0], buffer);
      C_parts_paglval(21, p[1], buffer);
    }
    return 0;
  }
  return 0;
}
