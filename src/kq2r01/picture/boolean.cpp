/*
 * boolean.cpp - combining pictures slot by slot.
 *
 *   TPictureOrTPicture, TPictureAndTPicture,
 *   TPictureXorTPicture, TPictureAndNotTPicture      destination op= source
 *   NotTPicture                                      inversion, rolled back on failure
 *   TPictureAndTile                                  every slot ANDed with one mask tile
 *   TPictureOrTPictureIn ... TPictureAndNotTPictureIn the two-picture operations inside a
 *                                                    box of tiles (TPictureNonWhiteBox)
 *   TPictureOrThenAndIn, TPictureOrThenMaskSourceIn,
 *   TPictureAndThenCutIn                             two operations in one pass over a box
 *   ClearTPictureIn                                  the clear inside a box of tiles
 *
 * The two-picture operations cover the common tile grid. Each pair of slots is sorted
 * into one of a few outcomes by the colours of the two slots (white, black or tile):
 * nothing changes, the destination becomes uniform, it takes the source tile (moved
 * under consume, else duplicated) or its inverse, it is inverted, or the two tiles are
 * combined word by word. Only the last three touch pixels, so a sparse drawing costs
 * one slot test per tile and its white tiles cost nothing.
 *
 * Undo: a recording destination saves each unmarked slot before its first change and
 * then gets a new value with the mark, never changing the saved tile; with consume the
 * source tile becomes the destination's new tile, so recording costs no copy there. A
 * destination that does not record is changed in place.
 *
 * Consume: every source slot of the common grid ends white; its tile either moved into
 * the destination or was freed. A source that records undo cannot be consumed (its
 * undo entries would point at tiles that moved): error 4, nothing changed.
 *
 * Failure (no memory for a duplicate): the slot being changed is left white (marked
 * when recording, its old value kept by the undo entry), the slots done before stay
 * changed, and the result is 0.
 */
#include "src/kq2r01/picture/boolean.h"

#include <algorithm>

#include "src/kq2r01/picture/tile_ops.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

enum class Op { Or, And, Xor, AndNot };

enum class Outcome {
  Nothing,  // destination unchanged
  White,    // destination becomes white
  Black,    // destination becomes black
  Combine,  // d tile = d op s tile
  TakeSrc,  // d = s tile
  NotSrc,   // d = NOT s tile
  NotDest,  // d tile inverted
};

enum Kind { kWhite = 0, kBlack = 1, kTile = 2 };

inline Kind kindOf(TPictureSlot s) {
  return slotIsWhite(s) ? kWhite : slotIsBlack(s) ? kBlack : kTile;
}

// Outcome tables indexed [destination kind][source kind].
constexpr Outcome W = Outcome::White, B = Outcome::Black, N = Outcome::Nothing,
                  C = Outcome::Combine, S = Outcome::TakeSrc, NS = Outcome::NotSrc,
                  ND = Outcome::NotDest;
constexpr Outcome kOr[3][3] = {{N, B, S}, {N, N, N}, {N, B, C}};
constexpr Outcome kAnd[3][3] = {{N, N, N}, {W, N, S}, {W, N, C}};
constexpr Outcome kXor[3][3] = {{N, B, S}, {N, W, NS}, {N, ND, C}};
constexpr Outcome kAndNot[3][3] = {{N, N, N}, {N, W, NS}, {N, W, C}};

inline void combineTile(Op op, uint32_t* d, const uint32_t* s) {
  switch (op) {
    case Op::Or: TileOrTile(d, s); break;
    case Op::And: TileAndTile(d, s); break;
    case Op::Xor: TileXorTile(d, s); break;
    case Op::AndNot: TileAndNotTile(d, s); break;
  }
}

// Tiles are fetched a few slots ahead: tiles of one picture usually lie side by side,
// but a drawing made by random edits scatters them.
constexpr uint32_t kPrefetchAhead = 12;

inline void prefetchTile(TPictureSlot s) {
  if (!slotIsTile(s)) return;
  const char* t = reinterpret_cast<const char*>(slotTile(s));
  __builtin_prefetch(t);
  __builtin_prefetch(t + 64);
}

inline void combineTileInline(Op op, uint32_t* __restrict d, const uint32_t* __restrict s) {
  switch (op) {
    case Op::Or:
      for (int i = 0; i < kTileWords; ++i) d[i] |= s[i];
      break;
    case Op::And:
      for (int i = 0; i < kTileWords; ++i) d[i] &= s[i];
      break;
    case Op::Xor:
      for (int i = 0; i < kTileWords; ++i) d[i] ^= s[i];
      break;
    case Op::AndNot:
      for (int i = 0; i < kTileWords; ++i) d[i] &= ~s[i];
      break;
  }
}

// Combining into the source tile (consume with a recording destination): the source
// tile becomes d op s, where d is the destination tile that must stay untouched.
inline void combineIntoSource(Op op, uint32_t* s, const uint32_t* d) {
  if (op == Op::AndNot) {
    NotTile(s);
    TileAndTile(s, d);
  } else {
    combineTile(op, s, d);  // OR, AND and XOR are symmetric
  }
}

// The destination slot's new value: a recording destination saves an unmarked slot
// first (the entry then owns the old tile) and every new value carries the mark; an
// old tile that nothing keeps is freed.
inline void store(TPicture* dst, TPictureSlot& d, TPictureSlot value, bool rec) {
  if (rec) {
    if (slotIsMarked(d)) {
      tpSlotFreeTile(d);
    } else if (!tpRecordSlot(dst, &d)) {
      tpSlotFreeTile(value);  // cannot happen: the list has one entry per slot
      return;
    }
    d = value | kTPictureUndoMark;
  } else {
    tpSlotFreeTile(d);
    d = value;
  }
}

inline const Outcome (*tableOf(Op op))[3] {
  return op == Op::Or ? kOr : op == Op::And ? kAnd : op == Op::Xor ? kXor : kAndNot;
}

// One slot pair of a two-picture operation, d op= s (dst holds d, rec its recording):
// false when a duplicate could not be had (d left white, the source slot untouched).
inline bool combineSlot(TPicture* dst, TPictureSlot& d, TPictureSlot& s, bool consume, Op op, bool rec) {
  // white AND s = white AND NOT s = white; only consume has the source slot to free.
  if ((op == Op::And || op == Op::AndNot) && !consume && slotIsWhite(d)) return true;
  if (!rec && slotIsTile(d) && slotIsTile(s)) {  // the dense case, inline
    combineTileInline(op, slotTile(d), slotTile(s));
    if (consume) {
      tpTileFree(slotTile(s));
      s = kTPictureWhiteSlot;
    }
    return true;
  }
  const Outcome o = tableOf(op)[kindOf(d)][kindOf(s)];
  // Whether the source tile has moved into the destination (consume only).
  bool moved = false;
  switch (o) {
    case Outcome::Nothing:
      break;
    case Outcome::White:
      store(dst, d, kTPictureWhiteSlot, rec);
      break;
    case Outcome::Black:
      store(dst, d, kTPictureBlackSlot, rec);
      break;
    case Outcome::Combine:
      if (!rec || slotIsMarked(d)) {
        combineTile(op, slotTile(d), slotTile(s));
      } else if (consume) {
        combineIntoSource(op, slotTile(s), slotTile(d));
        store(dst, d, slotValue(s), rec);
        moved = true;
      } else if (uint32_t* t = CopyTile(slotTile(d))) {
        combineTile(op, t, slotTile(s));
        store(dst, d, tileSlot(t), rec);
      } else {
        store(dst, d, kTPictureWhiteSlot, rec);
        return false;
      }
      break;
    case Outcome::TakeSrc:
    case Outcome::NotSrc:
      if (consume) {
        if (o == Outcome::NotSrc) NotTile(slotTile(s));
        store(dst, d, slotValue(s), rec);
        moved = true;
      } else if (uint32_t* t = CopyTile(slotTile(s))) {
        if (o == Outcome::NotSrc) NotTile(t);
        store(dst, d, tileSlot(t), rec);
      } else {
        store(dst, d, kTPictureWhiteSlot, rec);
        return false;
      }
      break;
    case Outcome::NotDest:
      if (!rec || slotIsMarked(d)) {
        NotTile(slotTile(d));
      } else if (uint32_t* t = CopyTile(slotTile(d))) {
        NotTile(t);
        store(dst, d, tileSlot(t), rec);
      } else {
        store(dst, d, kTPictureWhiteSlot, rec);
        return false;
      }
      break;
  }
  if (consume) {
    if (!moved) tpSlotFreeTile(s);
    s = kTPictureWhiteSlot;
  }
  return true;
}

// The pack counters an operation moves on its destination.
inline void countPacks(TPicture* dst, Op op) {
  if (op != Op::Or) ++dst->whitepack;
  if (op == Op::Or || op == Op::Xor) ++dst->blackpack;
}

// The tile rows and columns [row0, rows) x [col0, cols) of the common grid of a and b
// inside box (all of it when box is null).
struct GridPart {
  uint32_t row0, col0, rows, cols;
};
inline GridPart commonPart(const TPicture* a, const TPicture* b, const TPictureTileBox* box) {
  GridPart g{0, 0, std::min(a->tilerows, b->tilerows), std::min(a->tilecols, b->tilecols)};
  if (box) {
    g.row0 = box->row0;
    g.col0 = box->col0;
    g.rows = box->row1 < g.rows ? box->row1 + 1 : g.rows;
    g.cols = box->col1 < g.cols ? box->col1 + 1 : g.cols;
  }
  return g;
}

// Combines the slots of the common grid inside box (all of it when box is null).
int combinePictures(TPicture* dst, TPicture* src, bool consume, Op op, const char* name,
                    const TPictureTileBox* box = nullptr) {
  tpPictureChanged(dst), tpPictureChanged(src);
  if (consume && tpRecording(src)) {
    rastLogerr(kRasterErrSourceUndoOn, name);
    return 0;
  }
  const bool rec = tpRecording(dst);
  const GridPart g = commonPart(dst, src, box);
  for (uint32_t tr = g.row0; tr < g.rows; ++tr) {
    TPictureSlot* drow = dst->rowtab[tr];
    TPictureSlot* srow = src->rowtab[tr];
    for (uint32_t tc = g.col0; tc < g.cols; ++tc) {
      // d op white = d: runs of white source slots (most of a line drawing) are passed
      // over in a tight scan, without prefetching for them.
      if (op != Op::And) {
        while (tc < g.cols && slotIsWhite(srow[tc])) ++tc;
        if (tc == g.cols) break;
      }
      if (tc + kPrefetchAhead < g.cols) {
        prefetchTile(srow[tc + kPrefetchAhead]);
        prefetchTile(drow[tc + kPrefetchAhead]);
      }
      if (!combineSlot(dst, drow[tc], srow[tc], consume, op, rec)) return 0;
    }
  }
  countPacks(dst, op);
  return 1;
}

// Calls slot(p, q, r) for the slots of the three pictures at each place of part, row
// by row, the tiles of p and q a few places ahead fetched first; 0 as soon as a call
// returns false.
template <typename Slot>
int eachSlotOfThree(TPicture* p, TPicture* q, TPicture* r, const GridPart& part, Slot slot) {
  tpPictureChanged(p), tpPictureChanged(q), tpPictureChanged(r);
  for (uint32_t tr = part.row0; tr < part.rows; ++tr) {
    TPictureSlot* prow = p->rowtab[tr];
    TPictureSlot* qrow = q->rowtab[tr];
    TPictureSlot* rrow = r->rowtab[tr];
    for (uint32_t tc = part.col0; tc < part.cols; ++tc) {
      if (tc + kPrefetchAhead < part.cols) {
        prefetchTile(prow[tc + kPrefetchAhead]);
        prefetchTile(qrow[tc + kPrefetchAhead]);
      }
      if (!slot(prow[tc], qrow[tc], rrow[tc])) return 0;
    }
  }
  return 1;
}

inline bool samePart(const GridPart& g, const GridPart& h) { return g.rows == h.rows && g.cols == h.cols; }

// dst |= a, then dst &= b, slot by slot inside the box: equal to the two operations
// one after the other over the box, except that where dst does not record and the AND
// would at once drop what the OR brought (dst white, b white), nothing is copied.
int orThenAnd(TPicture* dst, TPicture* a, TPicture* b, const TPictureTileBox* box) {
  const GridPart g = commonPart(dst, a, box);
  if (!samePart(g, commonPart(dst, b, box)))
    return combinePictures(dst, a, false, Op::Or, "TPictureOrTPicture", box) &&
           combinePictures(dst, b, false, Op::And, "TPictureAndTPicture", box);
  const bool rec = tpRecording(dst);
  const int ok = eachSlotOfThree(a, dst, b, g, [&](TPictureSlot& s, TPictureSlot& d, TPictureSlot& m) {
    if (slotIsWhite(s) && slotIsWhite(d)) return true;  // neither step changes d
    if (!rec && slotIsWhite(d) && slotIsWhite(m)) {
      d = kTPictureWhiteSlot;  // as the OR's new value made white by the AND
      return true;
    }
    return combineSlot(dst, d, s, false, Op::Or, rec) && combineSlot(dst, d, m, false, Op::And, rec);
  });
  if (!ok) return 0;
  countPacks(dst, Op::Or);
  countPacks(dst, Op::And);
  return 1;
}

// dst |= src, then src &= mask, slot by slot inside the box: equal to the two
// operations one after the other over the box, except that a tile of src that the OR
// would copy into a white dst slot and the AND then drop (mask white, src not
// recording) moves into dst instead.
int orThenMaskSource(TPicture* dst, TPicture* src, TPicture* mask, const TPictureTileBox* box) {
  const GridPart g = commonPart(dst, src, box);
  if (!samePart(g, commonPart(src, mask, box)))
    return combinePictures(dst, src, false, Op::Or, "TPictureOrTPicture", box) &&
           combinePictures(src, mask, false, Op::And, "TPictureAndTPicture", box);
  const bool rec = tpRecording(dst), srcRec = tpRecording(src);
  // An AND that fails stops the ANDs but not the ORs: dst then holds all of src, as
  // when the OR had finished before the AND began.
  bool anded = true;
  const int ok = eachSlotOfThree(src, dst, mask, g, [&](TPictureSlot& s, TPictureSlot& d, TPictureSlot& m) {
    if (slotIsWhite(s)) return true;  // neither step changes a thing
    if (anded && !srcRec && slotIsTile(s) && slotIsWhite(d) && slotIsWhite(m)) {
      store(dst, d, tileSlot(slotTile(s)), rec);
      s = kTPictureWhiteSlot;
      return true;
    }
    if (!combineSlot(dst, d, s, false, Op::Or, rec)) return false;
    if (anded) anded = combineSlot(src, s, m, false, Op::And, srcRec);
    return true;
  });
  if (!ok) return 0;
  countPacks(dst, Op::Or);
  countPacks(src, Op::And);
  return anded ? 1 : 0;
}

// dst &= src, then src &= NOT area with area consumed, slot by slot inside the box (the
// cut of an area out of an image, its pixels kept in dst): equal to the two operations
// one after the other over the box, except that a tile of src that the AND would copy
// into a black dst slot and the AND-NOT then free (area black, src not recording) moves
// into dst instead. When a copy fails, dst is made white from that slot on (all of the
// box when the first of the two operations fails), so that it holds only src's pixels of
// the slots whose cut is done (all of the box's when the cut itself failed).
int andThenCut(TPicture* dst, TPicture* src, TPicture* area, const TPictureTileBox* box) {
  const GridPart g = commonPart(dst, src, box);
  if (!samePart(g, commonPart(src, area, box)) || tpRecording(area) || tpRecording(dst)) {
    if (combinePictures(dst, src, false, Op::And, "TPictureAndTPicture", box))
      return combinePictures(src, area, true, Op::AndNot, "TPictureAndNotTPicture", box);
    ClearTPictureIn(dst, box);  // nothing cut yet
    return 0;
  }
  const bool srcRec = tpRecording(src);
  bool failed = false;
  eachSlotOfThree(src, dst, area, g, [&](TPictureSlot& s, TPictureSlot& d, TPictureSlot& a) {
    if (failed) {
      tpSlotFreeTile(d);
      d = kTPictureWhiteSlot;
      return true;
    }
    if (!srcRec && slotIsBlack(d) && slotIsTile(s) && slotIsBlack(a)) {
      d = tileSlot(slotTile(s));
      s = kTPictureWhiteSlot;
      a = kTPictureWhiteSlot;
      return true;
    }
    if (!combineSlot(dst, d, s, false, Op::And, false)) {
      failed = true;  // d left white
      return true;
    }
    return slotIsWhite(a) || combineSlot(src, s, a, true, Op::AndNot, srcRec);  // white: as passed over
  });
  if (failed) return 0;
  countPacks(dst, Op::And);
  countPacks(src, Op::AndNot);
  return 1;
}

// Inverts one slot in place (tile in place, uniform colours exchanged), mark kept.
inline void invertInPlace(TPictureSlot& s) {
  const TPictureSlot mark = s & kTPictureUndoMark;
  if (slotIsTile(s))
    NotTile(slotTile(s));
  else
    s = (slotIsWhite(s) ? kTPictureBlackSlot : kTPictureWhiteSlot) | mark;
}

}  // namespace

extern "C" {

/* TPictureOrTPicture ... TPictureAndNotTPicture: destination = destination op source
 * over the common tile grid. consume moves or frees the source's tiles (source left
 * white there; refused with error 4 when the source records undo). A recording
 * destination records its changes. 1, or 0 when memory runs out. */
int TPictureOrTPicture(TPicture* destination, TPicture* source, int consume) {
  return combinePictures(destination, source, consume != 0, Op::Or, "TPictureOrTPicture");
}

int TPictureAndTPicture(TPicture* destination, TPicture* source, int consume) {
  return combinePictures(destination, source, consume != 0, Op::And, "TPictureAndTPicture");
}

int TPictureXorTPicture(TPicture* destination, TPicture* source, int consume) {
  return combinePictures(destination, source, consume != 0, Op::Xor, "TPictureXorTPicture");
}

int TPictureAndNotTPicture(TPicture* destination, TPicture* source, int consume) {
  return combinePictures(destination, source, consume != 0, Op::AndNot, "TPictureAndNotTPicture");
}

/* TPictureOrTPictureIn ... TPictureAndNotTPictureIn: the same over the slots inside the
 * box; the counters that decide packing move as for the whole operation. */
int TPictureOrTPictureIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box) {
  return combinePictures(destination, source, consume != 0, Op::Or, "TPictureOrTPicture", box);
}

int TPictureAndTPictureIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box) {
  return combinePictures(destination, source, consume != 0, Op::And, "TPictureAndTPicture", box);
}

int TPictureXorTPictureIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box) {
  return combinePictures(destination, source, consume != 0, Op::Xor, "TPictureXorTPicture", box);
}

int TPictureAndNotTPictureIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box) {
  return combinePictures(destination, source, consume != 0, Op::AndNot, "TPictureAndNotTPicture", box);
}

/* TPictureOrThenAndIn: destination |= orSource, then destination &= andSource, inside
 * the box. TPictureOrThenMaskSourceIn: destination |= source, then source &= mask,
 * inside the box. Each equals its two operations one after the other (undo records and
 * pack counters included) and copies fewer tiles; 1, or 0 when memory runs out (the
 * slots before the failing one then have both steps done). */
int TPictureOrThenAndIn(TPicture* destination, TPicture* orSource, TPicture* andSource,
                        const TPictureTileBox* box) {
  return orThenAnd(destination, orSource, andSource, box);
}

int TPictureOrThenMaskSourceIn(TPicture* destination, TPicture* source, TPicture* mask,
                               const TPictureTileBox* box) {
  return orThenMaskSource(destination, source, mask, box);
}

/* TPictureAndThenCutIn: destination &= source, then source &= NOT area with the area
 * consumed, inside the box: equal to the two operations one after the other (the area
 * refused with error 4 when it records undo, as by the second), with fewer copies. 1, or
 * 0 when memory runs out: the destination then holds no pixel that was not the source's,
 * and, where the area lies inside it, every pixel cut out of the source so far. */
int TPictureAndThenCutIn(TPicture* destination, TPicture* source, TPicture* area, const TPictureTileBox* box) {
  return andThenCut(destination, source, area, box);
}

void ClearTPictureIn(TPicture* picture, const TPictureTileBox* box) {
  const uint32_t rows = box->row1 < picture->tilerows ? box->row1 + 1 : picture->tilerows;
  const uint32_t cols = box->col1 < picture->tilecols ? box->col1 + 1 : picture->tilecols;
  if (box->col0 >= cols) return;
  for (uint32_t tr = box->row0; tr < rows; ++tr)
    tpClearSlots(picture, picture->rowtab[tr] + box->col0, cols - box->col0);
}

TPictureTileBox TPictureNonWhiteBox(TPicture* picture) {
  uint32_t x0, y0, x1, y1;
  FindTileBoundsTPicture(picture, &x0, &y0, &x1, &y1);
  if (x1 == 0) return TPictureTileBox{1, 1, 0, 0};  // every tile white
  return TPictureTileBox{y0 / 32, x0 / 32, y1 / 32, x1 / 32};
}

}  // extern "C"

TPictureTileBox tpNonWhiteBoxIn(TPicture* picture, const TPictureTileBox* box) {
  const uint32_t rows = std::min(box->row1 + 1, picture->tilerows);
  const uint32_t cols = std::min(box->col1 + 1, picture->tilecols);
  TPictureTileBox found{UINT32_MAX, UINT32_MAX, 0, 0};
  bool any = false;
  if (box->col0 >= cols) return TPictureTileBox{1, 1, 0, 0};
  for (uint32_t tr = box->row0; tr < rows; ++tr) {
    const TPictureSlot* row = picture->rowtab[tr];
    uint32_t first = box->col0;
    while (first < cols && slotIsWhite(row[first])) ++first;
    if (first >= cols) continue;
    uint32_t last = cols - 1;
    while (slotIsWhite(row[last])) --last;
    any = true;
    found.row0 = std::min(found.row0, tr);
    found.row1 = tr;
    found.col0 = std::min(found.col0, first);
    found.col1 = std::max(found.col1, last);
  }
  return any ? found : TPictureTileBox{1, 1, 0, 0};
}

extern "C" {

/* NotTPicture: inverts every pixel, whole tiles (edge padding included). Recording:
 * unmarked slots are saved and get the inverse as a new tile; a spare tile allocated
 * beforehand takes the place of a new tile that cannot be allocated, and every slot
 * visited is then inverted back, so a failure (result 0) leaves the pixels as before. */
int NotTPicture(TPicture* picture) {
  tpPictureChanged(picture);
  TPictureSlot* slots = tpSlots(picture);
  const uint32_t n = picture->tilecount;
  if (!tpRecording(picture)) {
    for (uint32_t i = 0; i < n; ++i) {
      if (i + kPrefetchAhead < n) prefetchTile(slots[i + kPrefetchAhead]);
      TPictureSlot& s = slots[i];
      if (slotIsTile(s)) {
        uint32_t* __restrict t = slotTile(s);
        for (int r = 0; r < kTileWords; ++r) t[r] = ~t[r];
      } else {
        s = slotIsWhite(s) ? kTPictureBlackSlot : kTPictureWhiteSlot;
      }
    }
    return 1;
  }
  uint32_t* spare = AllocTPictureTile(0xFFFFFFFFu);
  if (!spare) return 0;
  for (uint32_t i = 0; i < n; ++i) {
    TPictureSlot& s = slots[i];
    if (slotIsMarked(s)) {
      invertInPlace(s);
      continue;
    }
    if (!tpRecordSlot(picture, &s)) continue;
    if (!slotIsTile(s)) {
      s = (slotIsWhite(s) ? kTPictureBlackSlot : kTPictureWhiteSlot) | kTPictureUndoMark;
      continue;
    }
    uint32_t* t = AllocTPictureTile(0xFFFFFFFFu);
    const bool rollback = t == nullptr;
    if (rollback) {
      t = spare;
      spare = nullptr;
    }
    TileAndNotTile(t, slotTile(s));
    s = tileSlot(t) | kTPictureUndoMark;
    if (rollback) {
      for (uint32_t j = 0; j <= i; ++j) invertInPlace(slots[j]);
      return 0;
    }
  }
  tpTileFree(spare);
  return 1;
}

/* TPictureAndTile: every tile and black slot ANDed with the mask tile; white slots
 * stay. A recording picture saves unmarked slots first. 1, or 0 when a duplicate
 * cannot be allocated (that slot left white). */
int TPictureAndTile(TPicture* picture, const uint32_t* mask) {
  tpPictureChanged(picture);
  TPictureSlot* slots = tpSlots(picture);
  const bool rec = tpRecording(picture);
  for (uint32_t i = 0; i < picture->tilecount; ++i) {
    TPictureSlot& s = slots[i];
    if (slotIsWhite(s)) continue;
    if (slotIsTile(s) && (!rec || slotIsMarked(s))) {
      TileAndTile(slotTile(s), mask);
      continue;
    }
    uint32_t* t = CopyTile(slotIsTile(s) ? slotTile(s) : mask);
    if (t && slotIsTile(s)) TileAndTile(t, mask);
    store(picture, s, t ? tileSlot(t) : kTPictureWhiteSlot, rec);
    if (!t) return 0;
  }
  ++picture->whitepack;
  return 1;
}

}  // extern "C"
