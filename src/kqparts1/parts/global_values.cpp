// KQPARTS1: the parts global values and system flags.
//
//   C_parts_paglval   read (31) or write (21) one of the 19 global values
//   C_parts_gtdspmsg  the display text of a value
//   C_parts_gtsysflg  the parts system flag word
//   C_parts_gtvarflg  two feature flags
//
// The parts function keeps the values its commands and windows share across calls in
// shared blocks; each value has one place and width, fixed in the table below, and is
// reached only through C_parts_paglval. Text values are fixed-width fields without a
// terminator (a reader passes a zero-filled buffer one byte longer than the width).
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqidm.h"
#include "kq/kqparts1.h"

namespace {

enum class Kind { Byte, Text, Int, Double };

struct GlobalValue {
  unsigned char* block;
  std::size_t offset;
  std::size_t width;  // bytes
  Kind kind;
  std::size_t shown;  // characters of its display text
};

// Value n is kValues[n - 1].
const GlobalValue kValues[19] = {
    {PARTSC2.b, 0, 1, Kind::Byte, 4},        // 1 volume of the source drawing
    {PARTSC2.b, 4, 4, Kind::Text, 4},        // 2 group of the source drawing
    {PARTSC2.b, 12, 6, Kind::Text, 6},       // 3 user
    {PARTSC2.b, 20, 20, Kind::Text, 20},     // 4 drawing id
    {PARTSC2.b, 64, 20, Kind::Text, 20},     // 5 second drawing id
    {PARTSC3.b, 12, 2, Kind::Text, 4},       // 6 name of the chosen view
    {PARTSLIB.b, 56, 8, Kind::Text, 8},      // 7 current parts library
    {PARTSCOM.b, 16, 1, Kind::Text, 1},      // 8 part-id separator
    {PARTSLIB.b, 840, 8, Kind::Text, 8},     // 9 library chosen in the library list
    {PARTSC2.b, 472, 4, Kind::Int, 0},       // 10 contour member being drawn
    {PARTSC2.b, 504, 8, Kind::Double, 0},    // 11 import scale
    {PARTSC2.b, 512, 8, Kind::Double, 0},    // 12 import angle
    {PARTSC2.b, 520, 8, Kind::Double, 0},    // 13 third import value
    {PARTSLIB.b, 52, 4, Kind::Int, 0},       // 14 volume of the parts library
    {PARTSLIB.b, 104, 4, Kind::Text, 0},     // 15 group of the parts library
    {PARTSLIB.b, 108, 6, Kind::Text, 0},     // 16 user of the parts library
    {PARTSC2.b, 108, 1, Kind::Byte, 4},      // 17 volume in OS-file mode
    {PARTSC2.b, 112, 255, Kind::Text, 255},  // 18 directory path in OS-file mode
    {PARTSC2.b, 368, 24, Kind::Text, 24},    // 19 drawing file name in OS-file mode
};

const GlobalValue* value(int32_t n) { return n >= 1 && n <= 19 ? &kValues[n - 1] : nullptr; }

}  // namespace

KQ_EXPORT void C_parts_paglval(int32_t operation, int32_t n, void* buffer) {
  const GlobalValue* v = value(n);
  if (v == nullptr) return;
  unsigned char* at = v->block + v->offset;
  if (operation == 31) {
    if (buffer != nullptr) std::memcpy(buffer, at, v->width);
  } else if (operation == 21) {
    if (buffer != nullptr) {
      std::memcpy(at, buffer, v->width);
    } else if (n == 11) {
      const double one = 1.0;
      std::memcpy(at, &one, 8);
    } else {
      std::memset(at, 0, v->width);
    }
  }
}

KQ_EXPORT char* C_parts_gtdspmsg(int32_t n, char* buffer) {
  if (buffer == nullptr) return nullptr;
  buffer[0] = '\0';
  const GlobalValue* v = value(n);
  if (v == nullptr || v->shown == 0) return buffer;
  const unsigned char* at = v->block + v->offset;
  if (v->kind == Kind::Byte) {
    const char* name = IDM_idm_vvtbl_vvname(at[0], 0);
    if (name != nullptr) {
      std::strncpy(buffer, name, 4);
      buffer[4] = '\0';
    }
    return buffer;
  }
  const std::size_t n_chars = v->shown < v->width ? v->shown : v->width;
  std::size_t i = 0;
  for (; i < n_chars && at[i] != 0; ++i) buffer[i] = static_cast<char>(at[i]);
  buffer[i] = '\0';
  return buffer;
}

KQ_EXPORT int32_t C_parts_gtsysflg(void) { return PARTSSYS.w[0]; }

KQ_EXPORT int32_t C_parts_gtvarflg(int32_t flag) {
  if (flag == 1) return (WILDEX.b[4] & 0x02) != 0 ? 1 : 0;
  if (flag == 2) return IOBF2.w[10577] != 0 ? 1 : 0;
  return 0;
}
