// KQINCL: the long load-time tables that only the outside libraries read.
//
// PATTN   18 hatch patterns of 32 bytes: name (8 characters, blank-padded), pattern
//         number, flag word, line spacing and angle (doubles).
// EXCLTBL a palette of 256 four-byte colours (red, green, blue, 0): red and green step
//         through eight levels 0x00 0x24 0x49 0x6D 0x92 0xB6 0xDB 0xFF, blue through
//         four levels 0x00 0x55 0xAA 0xFF.
// EXCOL1  the extended colour table: the palette as colour values from byte 0, the
//         numbers 1 to 15 from byte 1028, 1 to 3 from byte 1512 and packed colour pairs
//         (a colour number in each halfword) from byte 2048.
// The exact numbers are this implementation's choice; no code of the set reads them.
#include "kq/blocks.h"
#include "src/kqincl/block_init.h"

using kq::incl::Init;

namespace {

constexpr const char* kPatternNames[18] = {
    "HATCH", "GRID", "STEEL", "DASHES", "BRICK", "SOIL", "HEX", "HERRNG", "COPPER",
    "RUBBER", "ALUM1", "ALUM2", "TITANM", "PLY", "PLANK", "TILE", "SOLID", "NOPATT"};

constexpr kq_blk_PATTN make_pattn() {
  Init<kq_blk_PATTN> in;
  for (int k = 0; k < 18; ++k) {
    const std::size_t off = 32 * static_cast<std::size_t>(k);
    std::string_view name = kPatternNames[k];
    in.fill(off, 8, ' ').text(off, name, false);
    in.w(off / 4 + 2, k + 1).w(off / 4 + 3, 1).d(off + 16, 3.0).d(off + 24, 45.0);
  }
  return in.blk;
}

constexpr unsigned kLevels8[8] = {0x00, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
constexpr unsigned kLevels4[4] = {0x00, 0x55, 0xAA, 0xFF};

// Colour i of the palette as a word: red in the low byte.
constexpr int32_t palette_colour(int i) {
  const unsigned r = kLevels8[(i >> 5) & 7], g = kLevels8[(i >> 2) & 7], b = kLevels4[i & 3];
  return static_cast<int32_t>(r | (g << 8) | (b << 16));
}

constexpr kq_blk_EXCLTBL make_excltbl() {
  Init<kq_blk_EXCLTBL> in;
  for (int i = 0; i < 256; ++i) in.w(static_cast<std::size_t>(i), palette_colour(i));
  return in.blk;
}

constexpr kq_blk_EXCOL1 make_excol1() {
  Init<kq_blk_EXCOL1> in;
  for (int i = 0; i < 256; ++i) in.w(static_cast<std::size_t>(i), palette_colour(i));
  for (int k = 0; k < 15; ++k) in.w(1028 / 4 + static_cast<std::size_t>(k), k + 1);
  for (int k = 0; k < 3; ++k) in.w(1512 / 4 + static_cast<std::size_t>(k), k + 1);
  for (int k = 0; k < 16; ++k) in.h(2048 / 2 + 2 * static_cast<std::size_t>(k), static_cast<int16_t>(k))
                                   .h(2048 / 2 + 2 * static_cast<std::size_t>(k) + 1, static_cast<int16_t>(15 - k));
  return in.blk;
}

}  // namespace

extern "C" {
KQ_VISIBLE constinit kq_blk_PATTN PATTN = make_pattn();
KQ_VISIBLE constinit kq_blk_EXCLTBL EXCLTBL = make_excltbl();
KQ_VISIBLE constinit kq_blk_EXCOL1 EXCOL1 = make_excol1();
}
