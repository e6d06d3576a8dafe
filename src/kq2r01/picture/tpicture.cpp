/*
 * tpicture.cpp - the tiled picture's general operations (layout in tpicture.h).
 *
 *   tpTileNew, tpTileFree, AllocTPictureTile        tile storage
 *   AllocTPicture, AllocRegisterTPicture             creation
 *   ClearTPicture, FreeTPicture                      clearing and release
 *   CopyTPicture, ResizeTPicture                     copies and new sizes
 *   FindTileBoundsTPicture                           bounds of the non-white tiles
 *   PackWhiteTPicture, PackBlackTPicture             freeing uniform tiles
 *   TPictureIsAllWhite, TPictureIsAllBlack           whole-picture tests
 *   tpPictureHoldsPixels                             the same without the pack
 *
 * The record and its row pointers are one allocation; the slot array is a second one,
 * zero-filled, so a new picture is white and a huge white picture costs only untouched
 * pages. Every scan here visits slots, never pixels. Tiles are 64-byte aligned blocks of
 * 128 bytes; bit 0 of their address is therefore free for the undo mark.
 *
 * Packing is lazy: operations that can leave uniform tiles behind count themselves in
 * the picture's pack counters, and a pack only runs once a counter has passed 19.
 */
#include "src/kq2r01/picture/tpicture.h"

#include <algorithm>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/raster_error.h"

extern "C" {
alignas(64) const uint32_t AllWhiteTile[kTileWords] = {};
alignas(64) const uint32_t AllBlackTile[kTileWords] = {
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
}

namespace {

// Tiles come from 2 MB chunks (2 MB aligned, 16384 tiles each) and are handed out in
// address order: the lowest free tile of the earliest chunk that has one. A picture's
// tiles then lie side by side and in slot order when it is written in slot order, even
// after other pictures have come and gone, which lets whole-picture operations stream
// through memory as over one flat bitmap (a freed tile is taken again where it lies, not
// last freed first). Each chunk's first tiles hold its header: a map of its free tiles,
// one bit each, so that taking and freeing a tile touch only the map, never the tile.
// A tile costs exactly its 128 bytes. Chunks are kept for the life of the process. Under
// the address sanitizer every tile is its own allocation, so that misuse of a freed tile
// is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTilePool = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kTilePool = false;
#else
constexpr bool kTilePool = true;
#endif
#else
constexpr bool kTilePool = true;
#endif

constexpr size_t kTileChunkBytes = size_t(2) << 20;
constexpr size_t kChunkTiles = kTileChunkBytes / kTileBytes;
constexpr size_t kMapWords = kChunkTiles / 64;

struct TileChunk {
  uint64_t free[kMapWords];      // bit i of word w: tile 64 w + i is free
  uint64_t used[kMapWords / 64];  // bit w of word u: word 64 u + w of the map is not 0
  uint32_t order;                // position in the chunk list
};
constexpr size_t kHeaderTiles = (sizeof(TileChunk) + kTileBytes - 1) / kTileBytes;

TileChunk** chunks = nullptr;     // in the order they were made
uint64_t* chunkHasFree = nullptr;  // bit k: chunk k has a free tile
uint32_t chunkCount = 0, chunkRoom = 0;
uint32_t firstChunkWord = 0;  // no chunk with a free tile before chunk 64 x this
uint64_t tilesTaken = 0;
long tileFailAfter = -1;  // test hook: allocations that may still succeed, -1 unlimited
long pictureFailAfter = -1;  // the same for picture records

inline void markFree(uint64_t* bits, size_t i) { bits[i / 64] |= uint64_t(1) << (i % 64); }

// A new chunk with every tile but its header's free, at the end of the list; null when
// memory runs out.
TileChunk* newChunk() {
  if (chunkCount == chunkRoom) {
    const uint32_t room = chunkRoom ? 2 * chunkRoom : 64;
    TileChunk** list = static_cast<TileChunk**>(std::realloc(chunks, room * sizeof(TileChunk*)));
    if (!list) return nullptr;
    chunks = list;
    uint64_t* has = static_cast<uint64_t*>(std::realloc(chunkHasFree, room / 64 * sizeof(uint64_t)));
    if (!has) return nullptr;
    std::memset(has + chunkRoom / 64, 0, (room - chunkRoom) / 64 * sizeof(uint64_t));
    chunkHasFree = has;
    chunkRoom = room;
  }
  void* c = std::aligned_alloc(kTileChunkBytes, kTileChunkBytes);
  if (!c) return nullptr;
  ::madvise(c, kTileChunkBytes, MADV_HUGEPAGE);  // one TLB entry per chunk where allowed
  TileChunk* h = static_cast<TileChunk*>(c);
  std::memset(h->free, 0xFF, sizeof h->free);
  for (size_t i = 0; i < kHeaderTiles; ++i) h->free[i / 64] &= ~(uint64_t(1) << (i % 64));
  std::memset(h->used, 0xFF, sizeof h->used);
  h->order = chunkCount;
  chunks[chunkCount++] = h;
  markFree(chunkHasFree, h->order);
  firstChunkWord = std::min(firstChunkWord, h->order / 64);
  return h;
}

}  // namespace

uint64_t tpTilesTaken() { return tilesTaken; }

uint32_t* tpTileNew() {
  ++tilesTaken;
  if (tileFailAfter >= 0) {
    if (tileFailAfter == 0) return nullptr;
    --tileFailAfter;
  }
  if (!kTilePool) return static_cast<uint32_t*>(std::aligned_alloc(64, kTileBytes));
  // The earliest chunk with a free tile, then its lowest free tile, through the maps.
  const uint32_t chunkWords = (chunkCount + 63) / 64;
  while (firstChunkWord < chunkWords && chunkHasFree[firstChunkWord] == 0) ++firstChunkWord;
  TileChunk* h = firstChunkWord < chunkWords
                     ? chunks[firstChunkWord * 64 + uint32_t(__builtin_ctzll(chunkHasFree[firstChunkWord]))]
                     : newChunk();
  if (!h) return nullptr;
  size_t u = 0;
  while (h->used[u] == 0) ++u;
  const size_t w = u * 64 + size_t(__builtin_ctzll(h->used[u]));
  uint64_t& m = h->free[w];
  const size_t i = w * 64 + size_t(__builtin_ctzll(m));
  m &= m - 1;
  if (m == 0) {
    h->used[u] &= ~(uint64_t(1) << (w % 64));
    bool any = false;
    for (uint64_t x : h->used) any = any || x != 0;
    if (!any) chunkHasFree[h->order / 64] &= ~(uint64_t(1) << (h->order % 64));
  }
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(h) + i * kTileBytes);
}

void tpTileFree(uint32_t* tile) {
  if (!tile) return;
  if (!kTilePool) {
    std::free(tile);
    return;
  }
  TileChunk* h = reinterpret_cast<TileChunk*>(reinterpret_cast<uintptr_t>(tile) & ~(kTileChunkBytes - 1));
  const size_t i = size_t(reinterpret_cast<char*>(tile) - reinterpret_cast<char*>(h)) / kTileBytes;
  const uint64_t bit = uint64_t(1) << (i % 64);
  if (h->free[i / 64] & bit) return;  // already free: the maps stay true
  h->free[i / 64] |= bit;
  markFree(h->used, i / 64);
  markFree(chunkHasFree, h->order);
  firstChunkWord = std::min(firstChunkWord, h->order / 64);
}

void tpTileFailAfter(long allocations) { tileFailAfter = allocations; }
void tpPictureFailAfter(long allocations) { pictureFailAfter = allocations; }

namespace {

bool tileWordsAre(const uint32_t* t, uint32_t v) {
  uint32_t diff = 0;
  for (int i = 0; i < kTileWords; ++i) diff |= t[i] ^ v;
  return diff == 0;
}

// Scans the grid for the first and last tile row and column holding a non-white slot.
bool nonWhiteTileRange(TPicture* p, uint32_t& r0, uint32_t& c0, uint32_t& r1, uint32_t& c1) {
  bool found = false;
  r0 = c0 = UINT32_MAX;
  r1 = c1 = 0;
  for (uint32_t tr = 0; tr < p->tilerows; ++tr) {
    const TPictureSlot* row = p->rowtab[tr];
    for (uint32_t tc = 0; tc < p->tilecols; ++tc) {
      if (slotIsWhite(row[tc])) continue;
      found = true;
      r0 = std::min(r0, tr);
      r1 = std::max(r1, tr);
      c0 = std::min(c0, tc);
      c1 = std::max(c1, tc);
    }
  }
  return found;
}

void packSlots(TPicture* p, uint32_t fill, TPictureSlot uniform) {
  TPictureSlot* s = tpSlots(p);
  for (uint32_t i = 0; i < p->tilecount; ++i) {
    if (!slotIsTile(s[i]) || !tileWordsAre(slotTile(s[i]), fill)) continue;
    const bool marked = slotIsMarked(s[i]);
    tpTileFree(slotTile(s[i]));
    s[i] = uniform | (marked ? kTPictureUndoMark : 0);
  }
}

}  // namespace

/* tpClearSlots: the clear of ClearTPicture over count consecutive slots of the picture.
 * Slots already white without a mark are left unwritten, so a clear of a mostly white
 * picture only reads its slot array. */
void tpClearSlots(TPicture* picture, TPictureSlot* s, uint32_t count) {
  tpPictureChanged(picture);
  if (!tpRecording(picture)) {
    for (uint32_t i = 0; i < count; ++i) {
      if (s[i] == kTPictureWhiteSlot) continue;
      tpSlotFreeTile(s[i]);
      s[i] = kTPictureWhiteSlot;
    }
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (slotIsWhite(s[i])) continue;
    if (slotIsMarked(s[i])) {
      tpSlotFreeTile(s[i]);
    } else if (!tpRecordSlot(picture, &s[i])) {
      continue;
    }
    s[i] = kTPictureWhiteSlot | kTPictureUndoMark;
  }
}

uint64_t tpChangeClock = 0;

extern "C" {

/* AllocTPictureTile: a new tile with every row word set to fill. Logs error 1 under
 * "AllocTPictureTile" and returns null when memory runs out. */
uint32_t* AllocTPictureTile(uint32_t fill) {
  uint32_t* t = tpTileNew();
  if (!t) {
    rastLogerr(kRasterErrMemory, "AllocTPictureTile");
    return nullptr;
  }
  for (int i = 0; i < kTileWords; ++i) t[i] = fill;
  return t;
}

/* AllocTPicture: a new white picture of rows x columns with no undo list and both
 * resolutions 0. Null when memory runs out (nothing logged); the size limit of 32767
 * is the callers' to check, but a size whose slot count does not fit 32 bits is
 * refused here rather than wrapped. */
TPicture* AllocTPicture(uint32_t rows, uint32_t columns) {
  if (pictureFailAfter >= 0) {
    if (pictureFailAfter == 0) return nullptr;
    --pictureFailAfter;
  }
  const uint64_t tilecols = (static_cast<uint64_t>(columns) + 31) / 32;
  const uint64_t tilerows = (static_cast<uint64_t>(rows) + 31) / 32;
  const uint64_t count = tilecols * tilerows;
  if (count > UINT32_MAX / sizeof(TPictureSlot)) return nullptr;
  const uint64_t room = std::max<uint64_t>({tilecols, tilerows, 1});
  void* block = std::malloc(sizeof(TPicture) + room * sizeof(TPictureSlot*));
  if (!block) return nullptr;
  TPicture* p = static_cast<TPicture*>(block);
  std::memset(p, 0, sizeof(TPicture));
  p->rows = rows;
  p->columns = columns;
  p->tilecols = static_cast<uint32_t>(tilecols);
  p->tilerows = static_cast<uint32_t>(tilerows);
  p->tilecount = static_cast<uint32_t>(count);
  p->rowtab = reinterpret_cast<TPictureSlot**>(static_cast<char*>(block) + sizeof(TPicture));
  TPictureSlot* slots = static_cast<TPictureSlot*>(std::calloc(count ? count : 1, sizeof(TPictureSlot)));
  if (!slots) {
    std::free(block);
    return nullptr;
  }
  for (uint64_t i = 0; i < room; ++i) p->rowtab[i] = i < tilerows ? slots + i * tilecols : nullptr;
  p->rowtab[0] = slots;
  tpPictureChanged(p);
  return p;
}

/* AllocRegisterTPicture: a white picture of the same size and resolutions. */
TPicture* AllocRegisterTPicture(TPicture* picture) {
  TPicture* p = AllocTPicture(picture->rows, picture->columns);
  if (!p) return nullptr;
  p->xres = picture->xres;
  p->yres = picture->yres;
  return p;
}

/* ClearTPicture: every pixel white. Not recording: every tile is freed. Recording: an
 * unmarked non-white slot is saved in the undo list (which then owns its tile) and a
 * marked one has its tile freed; both become white with the mark (1). */
void ClearTPicture(TPicture* picture) { tpClearSlots(picture, tpSlots(picture), picture->tilecount); }

/* FreeTPicture: abandons the undo list, drops the undo links that still refer to the
 * picture, frees every tile, the slot array and the record. */
void FreeTPicture(TPicture* picture) {
  if (!picture) return;
  UndoAbandonTPicture(picture);
  tpUndoLinkForget(picture);
  ClearTPicture(picture);
  std::free(picture->rowtab[0]);
  std::free(picture);
}

/* CopyTPicture: a deep copy with the same resolutions and pack counters, without marks
 * and without an undo list. Logs error 1 and returns null when memory runs out. */
TPicture* CopyTPicture(TPicture* picture) {
  TPicture* c = AllocRegisterTPicture(picture);
  if (!c) {
    rastLogerr(kRasterErrMemory, "CopyTPicture");
    return nullptr;
  }
  c->whitepack = picture->whitepack;
  c->blackpack = picture->blackpack;
  const TPictureSlot* from = tpSlots(picture);
  TPictureSlot* to = tpSlots(c);
  for (uint32_t i = 0; i < picture->tilecount; ++i) {
    if (!slotIsTile(from[i])) {
      to[i] = slotValue(from[i]);
      continue;
    }
    uint32_t* t = tpTileNew();
    if (!t) {
      rastLogerr(kRasterErrMemory, "CopyTPicture");
      FreeTPicture(c);
      return nullptr;
    }
    std::memcpy(t, slotTile(from[i]), kTileBytes);
    to[i] = tileSlot(t);
  }
  return c;
}

/* ResizeTPicture: a new picture of rows x columns holding the old content (whole tiles
 * move, so a cut edge tile keeps its pixels beyond the new edge; new area white). An
 * undo-protected picture gives a new one with an empty list and recording on. The old
 * picture is freed. When memory runs out the old picture is returned unchanged. */
TPicture* ResizeTPicture(TPicture* picture, uint32_t rows, uint32_t columns) {
  tpPictureChanged(picture);
  TPicture* n = AllocTPicture(rows, columns);
  if (!n) return picture;
  n->xres = picture->xres;
  n->yres = picture->yres;
  if (picture->undolist) {
    if (!UndoProtectTPicture(n)) {
      FreeTPicture(n);
      return picture;
    }
    UndoAbandonTPicture(picture);
  }
  const uint32_t tr = std::min(picture->tilerows, n->tilerows);
  const uint32_t tc = std::min(picture->tilecols, n->tilecols);
  for (uint32_t r = 0; r < tr; ++r) {
    for (uint32_t c = 0; c < tc; ++c) {
      *tpSlot(n, r, c) = slotValue(*tpSlot(picture, r, c));
      *tpSlot(picture, r, c) = kTPictureWhiteSlot;
    }
  }
  FreeTPicture(picture);
  return n;
}

/* FindTileBoundsTPicture: pixel bounds of the non-white tiles (x1, y1 the last pixel
 * of the last such tile, possibly beyond the picture); all 0 when every tile is white. */
void FindTileBoundsTPicture(TPicture* picture, uint32_t* x0, uint32_t* y0, uint32_t* x1,
                            uint32_t* y1) {
  uint32_t r0, c0, r1, c1;
  if (!nonWhiteTileRange(picture, r0, c0, r1, c1)) {
    *x0 = *y0 = *x1 = *y1 = 0;
    return;
  }
  *x0 = c0 * 32;
  *y0 = r0 * 32;
  *x1 = c1 * 32 + 31;
  *y1 = r1 * 32 + 31;
}

/* PackWhiteTPicture: once more than 19 operations have been counted, resets the
 * counter and turns every all-white tile into a white slot (keeping the mark). */
void PackWhiteTPicture(TPicture* picture) {
  if (picture->whitepack <= kTPicturePackThreshold) return;
  picture->whitepack = 0;
  packSlots(picture, 0u, kTPictureWhiteSlot);
}

/* PackBlackTPicture: the same with the black counter and all-black tiles. */
void PackBlackTPicture(TPicture* picture) {
  if (picture->blackpack <= kTPicturePackThreshold) return;
  picture->blackpack = 0;
  packSlots(picture, 0xFFFFFFFFu, kTPictureBlackSlot);
}

int TPictureIsAllWhite(TPicture* picture) {
  picture->whitepack = kTPicturePackThreshold + 1;
  PackWhiteTPicture(picture);
  const TPictureSlot* s = tpSlots(picture);
  for (uint32_t i = 0; i < picture->tilecount; ++i)
    if (!slotIsWhite(s[i])) return 0;
  return 1;
}

}  // extern "C"

int tpPictureHoldsPixels(const TPicture* picture) {
  const TPictureSlot* s = tpSlots(const_cast<TPicture*>(picture));
  for (uint32_t i = 0; i < picture->tilecount; ++i) {
    if (slotIsWhite(s[i])) continue;
    if (!slotIsTile(s[i]) || !tileWordsAre(slotTile(s[i]), 0u)) return 1;
  }
  return 0;
}

extern "C" {

int TPictureIsAllBlack(TPicture* picture) {
  picture->blackpack = kTPicturePackThreshold + 1;
  PackBlackTPicture(picture);
  const TPictureSlot* s = tpSlots(picture);
  for (uint32_t i = 0; i < picture->tilecount; ++i)
    if (!slotIsBlack(s[i])) return 0;
  return 1;
}

}  // extern "C"
