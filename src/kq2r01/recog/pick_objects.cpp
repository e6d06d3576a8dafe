/*
 * pick_objects.cpp - picking whole objects by seed points, segments or a polyline.
 *
 *   PointPickObjectsTPicture                          seeds
 *   LinePickObjectsTPicture, PlinePickObjectsTPicture segments, polyline
 *   ExtendLeftColorReversalTable,
 *   ExtendRightColorReversalTable                     a run grown to its full stretch
 *   ClampWindow, ReadColourRuns                       shared with object reading
 *
 * Growth works on runs with a stack of row segments still to be examined (items of the
 * block pool). Every grown run is painted black into the result first and then into the
 * source in the opposite colour, so it is never found again; after the last point the
 * source gets the picked pixels back unless the pick cuts.
 *
 * Decisions:
 * - The window is clamped to the picture; an empty or inverted window is refused with
 *   error 8 before anything is read.
 * - Both the count and the (-1, -1) end mark bound a point list. Line picking refuses an
 *   odd number of points (error 8), as the last point would have no partner.
 * - Any failure in the middle of growth (a tile for the result or the source, a pool
 *   block, the work table, the result picture) undoes what was written: the result's
 *   pixels go back into the source (ORed for black objects, cleared for white regions),
 *   with the result's tiles moved rather than copied so that the repair needs no memory.
 *   The call gives null with error 1 and the source pixel for pixel as before, in both
 *   modes. Because the result is written before the source, the source never holds a
 *   change the result lacks.
 * - Line picking draws the segments into D and moves D's tiles into the source (no
 *   copies, so the drawing cannot fail half way); when the copy K of D cannot be made,
 *   D is freed too.
 * - The run extension reads the tile slots directly: a uniform slot decides 32 pixels,
 *   inside a word a byte swap and count of leading or trailing ones give the stretch.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/objects.h"
#include "src/kq2r01/recog/recog_heap.h"

namespace kq2r01::recog {

bool ClampWindow(const TPicture* picture, int& x0, int& y0, int& x1, int& y1,
                 const char* name) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, static_cast<int>(picture->columns) - 1);
  y1 = std::min(y1, static_cast<int>(picture->rows) - 1);
  if (x0 > x1 || y0 > y1) {
    rastLogerr(kRasterErrRange, name);
    return false;
  }
  return true;
}

sline* ReadColourRuns(TPicture* picture, int row, sline* t, int lo, int hi, int colour) {
  if (colour) {
    ReadTPictureColorReversalTable(picture, row, t, lo, hi, nullptr);
    return t[0] == -1 ? nullptr : t;
  }
  // The black runs from the second entry on, turned into the white runs of lo .. hi.
  sline* b = t + 1;
  ReadTPictureColorReversalTable(picture, row, b, lo, hi, nullptr);
  int m = 0;
  while (b[m] != -1) m += 2;
  if (m == 0) {
    t[0] = static_cast<sline>(lo);
    t[1] = static_cast<sline>(hi + 1);
    t[2] = t[3] = -1;
    return t;
  }
  sline* w;
  int k;
  if (b[0] == lo) {
    w = b + 1;
    k = m - 1;
  } else {
    t[0] = static_cast<sline>(lo);
    w = t;
    k = m + 1;
  }
  if (w[k - 1] == hi + 1)
    --k;
  else
    w[k++] = static_cast<sline>(hi + 1);
  w[k] = w[k + 1] = -1;
  return k == 0 ? nullptr : w;
}

}  // namespace kq2r01::recog

namespace {

using kq2r01::recog::ClampWindow;
using kq2r01::recog::ReadColourRuns;
using kq2r01::recog::RecogHeapAlloc;
using kq2r01::recog::RecogHeapFree;
using kq2r01::recog::RecogHeapGrant;

// Row word of tile column tc as a number with pixel 0 at bit 31.
inline uint32_t rowNumber(TPicture* p, int row, int tc) {
  const TPictureSlot s = p->rowtab[row >> 5][tc];
  if (slotIsWhite(s)) return 0;
  if (slotIsBlack(s)) return ~0u;
  return tpWordToNumber(slotTile(s)[row & 31]);
}

inline int pixelAt(TPicture* p, int row, int col) {
  return static_cast<int>((rowNumber(p, row, col >> 5) >> (31 - (col & 31))) & 1u);
}

struct Segment {
  Segment* next;
  int16_t lo, hi, row;
};

// A pictures the recognition heap has granted (so tests can refuse it).
TPicture* newPicture(uint32_t rows, uint32_t columns) {
  return RecogHeapGrant() ? AllocTPicture(rows, columns) : nullptr;
}

struct Pick {
  TPicture* src;
  int x0, y0, x1, y1;
  int colour;
  sline* table = nullptr;
  blockmem pool{};
  Segment* top = nullptr;
  TPicture* result = nullptr;
  int bx0, by0, bx1, by1;
  bool failed = false;

  bool push(int lo, int hi, int row) {
    auto* s = static_cast<Segment*>(blockmem_alloc(&pool));
    if (!s) return false;
    s->lo = static_cast<int16_t>(std::max(lo, x0));
    s->hi = static_cast<int16_t>(std::min(hi, x1));
    s->row = static_cast<int16_t>(row);
    s->next = top;
    top = s;
    return true;
  }

  // Reads row between lo and hi, grows the first and last run to the window, paints
  // the runs and pushes their segments. False on memory failure.
  bool grow(int row, int lo, int hi) {
    sline* runs = ReadColourRuns(src, row, table, lo, hi, colour);
    if (!runs) return true;
    ExtendLeftColorReversalTable(src, row, &runs[0], x0, colour);
    int last = 1;
    while (runs[last + 1] != -1) last += 2;
    ExtendRightColorReversalTable(src, row, &runs[last], x1, colour);
    if (!WriteColorReversalTableTPicture(result, row, runs, 1)) return false;
    if (!WriteColorReversalTableTPicture(src, row, runs, 1 - colour)) return false;
    bx0 = std::min(bx0, static_cast<int>(runs[0]));
    bx1 = std::max(bx1, runs[last] - 1);
    by0 = std::min(by0, row);
    by1 = std::max(by1, row);
    for (int i = 0; i <= last; i += 2)
      if (!push(runs[i] - 1, runs[i + 1], row)) return false;
    return true;
  }

  bool drain() {
    while (top) {
      Segment* s = top;
      top = s->next;
      const int lo = s->lo, hi = s->hi, row = s->row;
      blockmem_free(&pool, s);
      if (row - 1 >= y0 && !grow(row - 1, lo, hi)) return false;
      if (row + 1 <= y1 && !grow(row + 1, lo, hi)) return false;
    }
    return true;
  }
};

// The number of usable points: the count, cut short by the (-1, -1) end mark.
uint32_t usablePoints(const PickPointList* list) {
  if (!list || !list->points) return 0;
  uint32_t n = 0;
  while (n < list->count && !(list->points[n].x == -1 && list->points[n].y == -1)) ++n;
  return n;
}

TPicture* pointPick(TPicture* src, int x0, int y0, int x1, int y1, int colour,
                    PickPointList* list, uint32_t npoints, int cut) {
  static const char* kName = "PointPickObjectsTPicture";
  Pick pk{};
  pk.src = src;
  pk.x0 = x0, pk.y0 = y0, pk.x1 = x1, pk.y1 = y1;
  pk.colour = colour ? 1 : 0;
  pk.bx0 = x1 + 1, pk.by0 = y1, pk.bx1 = x0, pk.by1 = y0;
  auto storeBox = [&] {
    list->xmin = static_cast<int16_t>(pk.bx0);
    list->ymin = static_cast<int16_t>(pk.by0);
    list->xmax = static_cast<int16_t>(pk.bx1);
    list->ymax = static_cast<int16_t>(pk.by1);
  };
  storeBox();
  pk.table = static_cast<sline*>(
      RecogHeapAlloc(sizeof(sline) * static_cast<size_t>(kq2r01::recog::WorkTableEntries(x0, x1))));
  if (!pk.table) {
    rastLogerr(kRasterErrMemory, kName);
    return nullptr;
  }
  blockmem_init(&pk.pool, sizeof(Segment));
  bool failed = false;
  for (uint32_t i = 0; i < npoints && !failed; ++i) {
    const int px = list->points[i].x, py = list->points[i].y;
    if (px < x0 || px > x1 || py < y0 || py > y1) continue;
    if (pixelAt(src, py, px) != pk.colour) continue;
    if (!pk.result) {
      pk.result = newPicture(src->rows, src->columns);
      if (!pk.result) {
        failed = true;
        break;
      }
    }
    failed = !pk.grow(py, px, px) || !pk.drain();
  }
  if (!failed && pk.result && !cut) {
    // The picked pixels return to tiles the growth left in place: no memory needed.
    const int ok = pk.colour ? TPictureOrTPicture(src, pk.result, 0)
                             : TPictureAndNotTPicture(src, pk.result, 0);
    failed = !ok;
  }
  blockmem_purge(&pk.pool);
  RecogHeapFree(pk.table);
  if (failed) {
    if (pk.result) {
      // Moving the result's tiles back needs no memory; the result ends white.
      if (pk.colour)
        TPictureOrTPicture(src, pk.result, 1);
      else
        TPictureAndNotTPicture(src, pk.result, 1);
      FreeTPicture(pk.result);
    }
    pk.bx0 = x1 + 1, pk.by0 = y1, pk.bx1 = x0, pk.by1 = y0;
    storeBox();
    rastLogerr(kRasterErrMemory, kName);
    return nullptr;
  }
  storeBox();
  return pk.result;
}

TPicture* linePick(TPicture* src, int16_t wx0, int16_t wy0, int16_t wx1, int16_t wy1,
                   int colour, PickPointList* list, int cut, bool polyline,
                   const char* name) {
  if (!src || !list) {
    rastLogerr(kRasterErrNoArgument, name);
    return nullptr;
  }
  int x0 = wx0, y0 = wy0, x1 = wx1, y1 = wy1;
  const uint32_t n = usablePoints(list);
  if (!polyline && n % 2 != 0) {
    rastLogerr(kRasterErrRange, name);
    return nullptr;
  }
  if (!ClampWindow(src, x0, y0, x1, y1, name)) return nullptr;
  colour = colour ? 1 : 0;
  TPicture* d = newPicture(src->rows, src->columns);
  if (!d) {
    rastLogerr(kRasterErrMemory, name);
    return nullptr;
  }
  const PickPoint* p = list->points;
  bool drawn = true;
  if (polyline) {
    for (uint32_t i = 0; i + 1 < n && drawn; ++i)
      drawn = DrawThinLineTPicture(d, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, 1) != 0;
  } else {
    for (uint32_t i = 0; i + 1 < n && drawn; i += 2)
      drawn = DrawThinLineTPicture(d, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, 1) != 0;
  }
  TPicture* k = drawn && RecogHeapGrant() ? CopyTPicture(d) : nullptr;
  if (!k) {
    FreeTPicture(d);
    rastLogerr(kRasterErrMemory, name);
    return nullptr;
  }
  // K keeps the drawn pixels the source lacked (black objects) or had (white regions);
  // D's tiles move into the source, so neither step can run out of memory half way.
  bool ok;
  if (colour) {
    ok = TPictureAndNotTPicture(k, src, 0) != 0;
    ok = ok && TPictureOrTPicture(src, d, 1) != 0;
  } else {
    ok = TPictureAndTPicture(k, src, 0) != 0;
    ok = ok && TPictureAndNotTPicture(src, d, 1) != 0;
  }
  FreeTPicture(d);
  if (!ok) {
    // Only K could fail (its tiles are the copies); the source is still untouched.
    FreeTPicture(k);
    rastLogerr(kRasterErrMemory, name);
    return nullptr;
  }
  const uint32_t seeds = polyline ? std::min<uint32_t>(n, 1) : n;
  TPicture* result = pointPick(src, x0, y0, x1, y1, colour, list, seeds, cut);
  // The drawing leaves the source in both cut modes, picked or not.
  if (result) TPictureAndNotTPicture(result, k, 0);
  if (colour)
    TPictureAndNotTPicture(src, k, 1);
  else
    TPictureOrTPicture(src, k, 1);
  FreeTPicture(k);
  if (!result) return nullptr;
  if (TPictureIsAllWhite(result)) {
    FreeTPicture(result);
    return nullptr;
  }
  return result;
}

}  // namespace

extern "C" {

void ExtendLeftColorReversalTable(TPicture* picture, int row, sline* entry, int limit,
                                  int colour) {
  const int s = *entry;
  if (s <= limit) return;
  const uint32_t flip = colour ? 0u : ~0u;
  if (((rowNumber(picture, row, s >> 5) ^ flip) >> (31 - (s & 31)) & 1u) == 0) return;
  int col = s - 1;
  while (col >= limit) {
    const int p = col & 31;
    // Low bit: pixel col, then the pixels to its left.
    const uint32_t v = (rowNumber(picture, row, col >> 5) ^ flip) >> (31 - p);
    const int ones = ~v == 0 ? 32 : std::countr_one(v);
    const int run = std::min(ones, p + 1);
    col -= run;
    if (run < p + 1) break;
  }
  *entry = static_cast<sline>(std::max(col + 1, limit));
}

void ExtendRightColorReversalTable(TPicture* picture, int row, sline* entry, int limit,
                                   int colour) {
  const int e = *entry;
  if (limit < e) return;
  const uint32_t flip = colour ? 0u : ~0u;
  if (((rowNumber(picture, row, (e - 1) >> 5) ^ flip) >> (31 - ((e - 1) & 31)) & 1u) == 0)
    return;
  int col = e;
  while (col <= limit) {
    const int p = col & 31;
    // Top bit: pixel col, then the pixels to its right.
    const uint32_t v = (rowNumber(picture, row, col >> 5) ^ flip) << p;
    const int run = std::min(std::countl_one(v), 32 - p);
    col += run;
    if (run < 32 - p) break;
  }
  *entry = static_cast<sline>(std::min(col, limit + 1));
}

TPicture* PointPickObjectsTPicture(TPicture* source, int16_t x0, int16_t y0, int16_t x1,
                                   int16_t y1, int colour, PickPointList* list, int cut) {
  static const char* kName = "PointPickObjectsTPicture";
  if (!source || !list) {
    rastLogerr(kRasterErrNoArgument, kName);
    return nullptr;
  }
  int a = x0, b = y0, c = x1, d = y1;
  if (!ClampWindow(source, a, b, c, d, kName)) return nullptr;
  return pointPick(source, a, b, c, d, colour ? 1 : 0, list, usablePoints(list), cut);
}

TPicture* LinePickObjectsTPicture(TPicture* source, int16_t x0, int16_t y0, int16_t x1,
                                  int16_t y1, int colour, PickPointList* list, int cut) {
  return linePick(source, x0, y0, x1, y1, colour, list, cut, false, "LinePickObjectsTPicture");
}

TPicture* PlinePickObjectsTPicture(TPicture* source, int16_t x0, int16_t y0, int16_t x1,
                                   int16_t y1, int colour, PickPointList* list, int cut) {
  return linePick(source, x0, y0, x1, y1, colour, list, cut, true, "PlinePickObjectsTPicture");
}

}  // extern "C"
