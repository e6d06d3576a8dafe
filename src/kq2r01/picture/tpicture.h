/*
 * tpicture.h - the tiled picture: record layout, slot encoding, tile layout and masks.
 *
 * A TPicture holds one bilevel raster image as a grid of 32 x 32-pixel tiles. The grid
 * is an array of slots, one machine word per tile, row-major (tile row by tile row, left
 * to right). A slot is
 *
 *     0                       all white, no storage
 *     kTPictureBlackSlot      all black, no storage (every bit set but bit 0)
 *     any other even value    the address of a 128-byte tile owned by the slot
 *     bit 0 set               one of the three above, and the slot is already saved in
 *                             the current undo step (the undo mark): 1 white, ~0 black,
 *                             address + 1 a tile
 *
 * A tile is 32 row words of 32 bits; word r holds pixel row r. Inside a row word the
 * pixels are in memory byte order: byte k holds pixels 8k to 8k + 7, the leftmost pixel
 * in the most significant bit, so pixel 0 is bit 7 of the word's first byte. A set bit is
 * black. Code that shifts pixels inside a row word converts the word to a big-endian
 * number first (tpWordToNumber) and back after (tpNumberToWord); the mask tables below
 * are already in memory order, so painting needs no conversion.
 *
 * The recognition code and the drawing code read the slots and tiles directly through
 * the accessors here, so this layout is a contract: change it only additively.
 *
 * rowtab points at max(tile rows, tiles per row) row pointers that live in the same
 * allocation as the record; rowtab[0] is the slot array and rowtab[i] is rowtab[0] +
 * i x tilecols for every tile row i. The spare room lets a transpose swap the tile
 * counts without moving the record.
 *
 * Sizes: rows and columns up to 32767 (slines hold 16-bit columns). A white picture of
 * any size costs only its slot array (about 8 MB at 32767 x 32767); an A0 drawing at
 * 400 dpi (18720 x 13243) has 243 360 slots, of which a line drawing usually uses a few
 * per cent as tiles. Pixels beyond rows and columns inside edge tiles exist in storage.
 *
 * Single-threaded, like the whole engine.
 */
#ifndef KQ2R01_PICTURE_TPICTURE_H
#define KQ2R01_PICTURE_TPICTURE_H

#include <array>
#include <cstddef>
#include <cstdint>

// ---- slots ------------------------------------------------------------------------
typedef uintptr_t TPictureSlot;

constexpr TPictureSlot kTPictureWhiteSlot = 0;
constexpr TPictureSlot kTPictureBlackSlot = ~static_cast<TPictureSlot>(1);
constexpr TPictureSlot kTPictureUndoMark = 1;

constexpr int kTileSize = 32;          // pixels per tile side
constexpr int kTileWords = 32;         // row words per tile
constexpr size_t kTileBytes = 128;     // bytes per tile

// The slot value without the undo mark.
inline TPictureSlot slotValue(TPictureSlot s) { return s & ~kTPictureUndoMark; }
inline bool slotIsMarked(TPictureSlot s) { return (s & kTPictureUndoMark) != 0; }
inline bool slotIsWhite(TPictureSlot s) { return slotValue(s) == kTPictureWhiteSlot; }
inline bool slotIsBlack(TPictureSlot s) { return slotValue(s) == kTPictureBlackSlot; }
inline bool slotIsTile(TPictureSlot s) {
  TPictureSlot v = slotValue(s);
  return v > 1 && v < kTPictureBlackSlot;
}
inline bool slotIsUniform(TPictureSlot s) { return !slotIsTile(s); }
// The tile of a tile slot (mark ignored).
inline uint32_t* slotTile(TPictureSlot s) { return reinterpret_cast<uint32_t*>(slotValue(s)); }
inline TPictureSlot tileSlot(const uint32_t* tile) { return reinterpret_cast<TPictureSlot>(tile); }

// ---- the picture record ----------------------------------------------------------
// One undo entry: the slot (null = no entry) and its value before the first change
// in the current step (even: white, black or a tile the entry owns).
struct TPictureUndoEntry {
  TPictureSlot* slot;
  TPictureSlot value;
};

struct TPicture {
  uint32_t rows;               // height in pixels
  uint32_t columns;            // width in pixels
  uint32_t tilecols;           // tiles per tile row = ceil(columns / 32)
  uint32_t tilerows;           // tile rows = ceil(rows / 32)
  uint32_t tilecount;          // slots = tilecols x tilerows
  float xres;                  // horizontal dots per inch
  float yres;                  // vertical dots per inch
  int32_t undoon;              // 1 while undo recording is on
  TPictureUndoEntry* undolist; // tilecount entries, null when not undo-protected
  int32_t undocount;           // entries used in the current step
  uint32_t whitepack;          // operations since the last white pack
  uint32_t blackpack;          // operations since the last black pack
  TPictureSlot** rowtab;       // tile-row pointers, in the record's own allocation
  uint64_t changes;            // change stamp (tpPictureChanged)
};

// The change stamp: every picture takes a new value of one process-wide clock when it
// is made and whenever an operation may change its pixels, before the change. The same
// address with the same stamp is the same pixels; a picture made where a freed one lay
// has a stamp of its own. The display keeps what it drew of a picture by its address
// and stamp (scale.cpp), so every engine operation that writes a picture's slots or
// tiles calls tpPictureChanged on it; code outside the engine only reads them.
extern uint64_t tpChangeClock;
inline void tpPictureChanged(TPicture* p) {
  if (p) p->changes = ++tpChangeClock;
}

// The slot of tile row tr, tile column tc.
inline TPictureSlot* tpSlot(TPicture* p, uint32_t tr, uint32_t tc) { return p->rowtab[tr] + tc; }
inline TPictureSlot* tpSlots(TPicture* p) { return p->rowtab[0]; }
inline bool tpRecording(const TPicture* p) { return p->undoon == 1 && p->undolist != nullptr; }

// ---- row words and masks ---------------------------------------------------------
// Converts a row word between memory order and a number with pixel 0 as bit 31.
constexpr uint32_t tpWordToNumber(uint32_t w) { return __builtin_bswap32(w); }
constexpr uint32_t tpNumberToWord(uint32_t n) { return __builtin_bswap32(n); }

namespace tpmask {
constexpr uint32_t start(int p) { return p >= 32 ? 0u : tpNumberToWord(0xFFFFFFFFu >> p); }
constexpr uint32_t bit(int p) { return tpNumberToWord(0x80000000u >> p); }
constexpr uint32_t run(int p, int n) {
  return n <= 0 ? 0u : n >= 32 ? 0xFFFFFFFFu : tpNumberToWord((0xFFFFFFFFu << (32 - n)) >> p);
}
}  // namespace tpmask

// Start mask of pixel p: pixels p to 31 set (p = 0..32, 32 giving 0), memory order.
inline constexpr std::array<uint32_t, 33> TPictureStartMask = [] {
  std::array<uint32_t, 33> a{};
  for (int p = 0; p <= 32; ++p) a[p] = tpmask::start(p);
  return a;
}();
// Single-pixel mask of pixel p (p = 0..31), memory order.
inline constexpr std::array<uint32_t, 32> TPictureBitMask = [] {
  std::array<uint32_t, 32> a{};
  for (int p = 0; p < 32; ++p) a[p] = tpmask::bit(p);
  return a;
}();
// Run mask of n pixels starting at pixel p (p + n <= 32), memory order.
inline constexpr uint32_t TPictureRunMask(int p, int n) { return tpmask::run(p, n); }

// ---- tiles -----------------------------------------------------------------------
extern "C" {
extern const uint32_t AllWhiteTile[kTileWords];  // 128 zero bytes
extern const uint32_t AllBlackTile[kTileWords];  // 128 bytes of 0xFF
}

// Raw tile storage (64-byte aligned: a tile is two cache lines). Null when memory runs
// out; nothing logged.
uint32_t* tpTileNew();
void tpTileFree(uint32_t* tile);
// Tiles handed out by tpTileNew since the process began: for benchmarks that count the
// tile copies of an operation.
uint64_t tpTilesTaken();
// Test hook: the next `allocations` tiles succeed, then tpTileNew fails (-1: never).
void tpTileFailAfter(long allocations);
// Test hook: the next `allocations` picture records succeed, then AllocTPicture returns
// null as when memory runs out (-1: never).
void tpPictureFailAfter(long allocations);
// Frees the tile of a tile slot; uniform slots are left alone.
inline void tpSlotFreeTile(TPictureSlot s) {
  if (slotIsTile(s)) tpTileFree(slotTile(s));
}
// ClearTPicture's clear of `count` consecutive slots from `first` (tpicture.cpp).
void tpClearSlots(TPicture* picture, TPictureSlot* first, uint32_t count);

// ---- picture operations ----------------------------------------------------------
extern "C" {
TPicture* AllocTPicture(uint32_t rows, uint32_t columns);
TPicture* AllocRegisterTPicture(TPicture* picture);
uint32_t* AllocTPictureTile(uint32_t fill);
void ClearTPicture(TPicture* picture);
void FreeTPicture(TPicture* picture);
TPicture* CopyTPicture(TPicture* picture);
TPicture* ResizeTPicture(TPicture* picture, uint32_t rows, uint32_t columns);
TPicture* MinimizeTPicture(TPicture* picture, uint32_t* xoffset, uint32_t* yoffset);
void FindTileBoundsTPicture(TPicture* picture, uint32_t* x0, uint32_t* y0, uint32_t* x1,
                            uint32_t* y1);
void PackWhiteTPicture(TPicture* picture);
void PackBlackTPicture(TPicture* picture);
int TPictureIsAllWhite(TPicture* picture);
int TPictureIsAllBlack(TPicture* picture);
}

// 1 when some pixel of the picture is black, found slot by slot from the first and
// ending at the first black slot or tile holding a black pixel; 0 for an all-white
// picture. Unlike TPictureIsAllWhite it packs nothing, so a busy picture costs a few
// slots instead of a read of every tile.
int tpPictureHoldsPixels(const TPicture* picture);

// Packing threshold: a counter above this value lets the next pack run.
constexpr uint32_t kTPicturePackThreshold = 19;

#endif
