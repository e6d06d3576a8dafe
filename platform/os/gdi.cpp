// Graphics device stand-in: a table of typed objects behind 32-bit handles, painting
// into 32-bit pixel arrays. See gdi.h.
//
// A handle is (kind << 24) | serial; serials count up from 1 and are never reused, so
// a released handle stays refused. The table is a vector indexed by serial.
#include "platform/os/gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/os/fail.h"
#include "platform/os/png_file.h"
#include "platform/os/trace.h"

namespace {

constexpr uint32_t kSerialMask = 0x00FFFFFFu;
constexpr int64_t kMaxPixels = int64_t(1) << 28;

struct Object;
// A handle and the object it was found to be.
struct Found {
  uint32_t handle = 0;
  Object* object = nullptr;
};

struct Object {
  uint32_t kind = 0;
  bool stock = false;
  // context
  HBITMAP bitmap = 0;
  HPEN pen = 0;
  HBRUSH brush = 0;
  HPALETTE palette = 0;
  int32_t x = 0, y = 0;
  // The pen and the bitmap selected as last found by a drawing: an object selected into
  // a context cannot be released, and handles are never reused, so while the handle is
  // still the selected one the object is.
  Found penDrawn, bitmapDrawn;
  // bitmap
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Rows pendingFrom to height - 1 are still to be set to pendingColour. A new bitmap
  // is all pending in GDISTUB_SENTINEL; a fill of whole rows down to the bottom (the
  // clear of a display) only changes the pending colour; any other drawing first sets
  // the pending rows down to its last row, and a read or GdiFlush sets them all. A
  // display that clears the bitmap and then draws its rows from the top writes each row
  // once, right before its runs, while the row is still in the cache.
  int32_t pendingFrom = 0;
  COLORREF pendingColour = GDISTUB_SENTINEL;
  HDC selectedInto = 0;
  int32_t selections = 0;  // pens, brushes, palettes: the contexts holding it
  // pen, brush
  COLORREF colour = 0;
};

struct Table {
  std::vector<std::unique_ptr<Object>> slots{1};  // serial 0 is never used
  int32_t live = 0;
  int32_t misuse = 0;
  bool trace = true;
  HDC screen = 0;
  HBITMAP stockBitmap = 0;
  HPEN stockPen = 0;
  HBRUSH stockBrush = 0;
  HPALETTE stockPalette = 0;
  // The pixel store of the last bitmap released, kept for the next one: a display
  // makes and releases a screen-sized bitmap each time, and fresh pages would cost more
  // than the drawing.
  std::vector<uint32_t> spare;
  // The live bitmaps with pending rows, for GdiFlush.
  std::vector<Object*> pending;
};

Table& table() {
  static Table t;
  return t;
}

const char* kindName(uint32_t kind) {
  switch (kind) {
    case OBJ_PEN: return "pen";
    case OBJ_BRUSH: return "brush";
    case OBJ_DC: return "dc";
    case OBJ_PAL: return "palette";
    case OBJ_BITMAP: return "bitmap";
  }
  return "object";
}

// The objects found last, one per low serial bits: runs are drawn one call each into
// the same context, and each call looks up the context, its pen and its bitmap.
constexpr uint32_t kFoundSlots = 8;
Found found[kFoundSlots];

// The table look-up behind find, for a handle not among the ones found last.
__attribute__((noinline)) Object* findInTable(uint32_t handle) {
  Found& f = found[handle & (kFoundSlots - 1)];
  Table& t = table();
  const uint32_t serial = handle & kSerialMask;
  if (handle == 0 || serial >= t.slots.size()) return nullptr;
  Object* o = t.slots[serial].get();
  if (!o || o->kind != handle >> 24) return nullptr;
  f = {handle, o};
  return o;
}

inline Object* find(uint32_t handle) {
  const Found& f = found[handle & (kFoundSlots - 1)];
  if (handle == f.handle && handle != 0) return f.object;
  return findInTable(handle);
}

inline Object* findKind(uint32_t handle, uint32_t kind) {
  Object* o = find(handle);
  return o && o->kind == kind ? o : nullptr;
}

void misuse(const char* what, uint32_t handle) {
  Table& t = table();
  ++t.misuse;
  kq_trace("gdi", "misuse %s %08x", what, handle);
}

uint32_t make(std::unique_ptr<Object> o, bool stock) {
  Table& t = table();
  if (t.slots.size() > kSerialMask) return 0;
  o->stock = stock;
  const uint32_t handle = (o->kind << 24) | uint32_t(t.slots.size());
  t.slots.push_back(std::move(o));
  if (!stock) {
    ++t.live;
    if (t.trace) kq_trace("gdi", "create %s %08x", kindName(handle >> 24), handle);
  }
  return handle;
}

void release(uint32_t handle) {
  Table& t = table();
  if (t.trace) kq_trace("gdi", "delete %s %08x", kindName(handle >> 24), handle);
  if (Found& f = found[handle & (kFoundSlots - 1)]; f.handle == handle) f = {};
  std::unique_ptr<Object>& o = t.slots[handle & kSerialMask];
  if (o->kind == OBJ_BITMAP) {
    t.pending.erase(std::remove(t.pending.begin(), t.pending.end(), o.get()), t.pending.end());
    if (o->pixels.capacity() > t.spare.capacity()) t.spare.swap(o->pixels);
  }
  o.reset();
  --t.live;
}

bool injected(const char* name) { return kq_fail_take(name, nullptr) != 0; }

// The stock objects and the screen context, made on first use.
void ensureStock() {
  Table& t = table();
  if (t.screen) return;
  auto bitmap = std::make_unique<Object>();
  bitmap->kind = OBJ_BITMAP;
  bitmap->width = bitmap->height = 1;
  bitmap->pixels.assign(1, RGB(0, 0, 0));
  t.stockBitmap = make(std::move(bitmap), true);
  auto pen = std::make_unique<Object>();
  pen->kind = OBJ_PEN;
  pen->colour = RGB(0, 0, 0);
  t.stockPen = make(std::move(pen), true);
  auto brush = std::make_unique<Object>();
  brush->kind = OBJ_BRUSH;
  brush->colour = RGB(255, 255, 255);
  t.stockBrush = make(std::move(brush), true);
  auto palette = std::make_unique<Object>();
  palette->kind = OBJ_PAL;
  t.stockPalette = make(std::move(palette), true);
  auto screen = std::make_unique<Object>();
  screen->kind = OBJ_DC;
  screen->bitmap = t.stockBitmap;
  screen->pen = t.stockPen;
  screen->brush = t.stockBrush;
  screen->palette = t.stockPalette;
  t.screen = make(std::move(screen), true);
}

// Replaces the pen, brush or palette held in field; returns the one replaced.
HGDIOBJ reselect(HGDIOBJ& field, HGDIOBJ object) {
  const HGDIOBJ previous = field;
  if (Object* old = find(previous)) --old->selections;
  if (Object* o = find(object)) ++o->selections;
  field = object;
  return previous;
}

Object* selectedBitmap(Object* dc) { return findKind(dc->bitmap, OBJ_BITMAP); }

// The object of kind selected into a context as handle, through the context's memo.
inline Object* selectedFor(Found& memo, uint32_t handle, uint32_t kind) {
  if (handle == memo.handle && handle != 0) return memo.object;
  Object* o = findKind(handle, kind);
  memo = {o ? handle : 0, o};
  return o;
}

// Sets n pixels from p to c: memset where the four bytes of c are one byte (black,
// white), else eight pixels per store of a 32-byte block of c (the compiler makes each
// block one or two vector stores). A screen-sized bitmap is 8 MB.
void fillPixels(uint32_t* p, size_t n, uint32_t c) {
  if (c == (c & 0xFFu) * 0x01010101u) {
    std::memset(p, int(c & 0xFFu), n * sizeof(uint32_t));
    return;
  }
  uint32_t block[8];
  for (uint32_t& b : block) b = c;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) std::memcpy(p + i, block, sizeof block);
  for (; i < n; ++i) p[i] = c;
}

// Sets the pending rows above row end (all pending rows for the bitmap's height).
__attribute__((noinline)) void settlePendingRows(Object* b, int32_t end) {
  const size_t w = size_t(b->width);
  fillPixels(b->pixels.data() + size_t(b->pendingFrom) * w, size_t(end - b->pendingFrom) * w, b->pendingColour);
  b->pendingFrom = end;
  if (end == b->height) {
    std::vector<Object*>& p = table().pending;
    p.erase(std::remove(p.begin(), p.end(), b), p.end());
  }
}

inline void settleRows(Object* b, int32_t end) {
  end = std::min(end, b->height);
  if (b->pendingFrom < end) settlePendingRows(b, end);
}

// Marks rows from to height - 1 as pending in colour c (the earlier pending rows above
// from are set first).
void pendRows(Object* b, int32_t from, COLORREF c) {
  settleRows(b, from);
  if (b->pendingFrom >= b->height) table().pending.push_back(b);
  b->pendingFrom = from;
  b->pendingColour = c;
}

// The bitmap's pixels, every pending row set.
uint32_t* settledPixels(Object* b) {
  settleRows(b, b->height);
  return b->pixels.data();
}

// Sets n pixels (1 to 16) from p to c with stores that may overlap, so that the run's
// length costs no loop: two of 8 or of 4 pixels, or for up to 3 pixels the first, the
// middle and the last.
inline void storeShortRun(uint32_t* p, size_t n, uint32_t c) {
  const uint32_t block[8] = {c, c, c, c, c, c, c, c};
  if (n >= 8) {
    std::memcpy(p, block, 32);
    std::memcpy(p + n - 8, block, 32);
  } else if (n >= 4) {
    std::memcpy(p, block, 16);
    std::memcpy(p + n - 4, block, 16);
  } else {
    p[0] = c;
    p[n / 2] = c;
    p[n - 1] = c;
  }
}

// Paints the rows y0 to y1 - 1 from x0 to x1 - 1, clipped. Whole rows down to the
// bottom only become pending; other rows are set first where pending. A run of a few
// pixels (most runs of a display) is stored pixel by pixel: a call of the block moves
// costs more than the stores.
void fillRows(Object* b, int32_t y0, int32_t y1, int32_t x0, int32_t x1, COLORREF c) {
  y0 = std::max(y0, 0);
  y1 = std::min(y1, b->height);
  x0 = std::max(x0, 0);
  x1 = std::min(x1, b->width);
  if (y0 >= y1 || x0 >= x1) return;
  const size_t w = size_t(b->width);
  if (x0 == 0 && x1 == b->width && y1 == b->height) {
    pendRows(b, y0, c);
    return;
  }
  settleRows(b, y1);
  uint32_t* base = b->pixels.data() + size_t(y0) * w;
  if (x0 == 0 && x1 == b->width) {
    fillPixels(base, size_t(y1 - y0) * w, c);
    return;
  }
  const size_t n = size_t(x1 - x0);
  if (y1 - y0 == 1 && n <= 16) {
    storeShortRun(base + x0, n, c);
    return;
  }
  for (int32_t y = y0; y < y1; ++y, base += w) fillPixels(base + x0, n, c);
}

// Paints the row y from x0 to x1 - 1, clipped. A run of a display is one call of this
// each, so the usual case (a short run inside a row already set) is handled here, in
// line, and everything else by fillRows.
inline __attribute__((always_inline)) void fillRow(Object* b, int32_t y, int32_t x0, int32_t x1, COLORREF c) {
  if (y >= 0 && y < b->pendingFrom && x0 >= 0 && x1 <= b->width && x1 > x0 && x1 - x0 <= 16) {
    storeShortRun(b->pixels.data() + size_t(y) * size_t(b->width) + size_t(x0), size_t(x1 - x0), c);
    return;
  }
  fillRows(b, y, y + 1, x0, x1, c);
}

void setPixel(Object* b, int32_t x, int32_t y, COLORREF c) {
  if (x < 0 || y < 0 || x >= b->width || y >= b->height) return;
  settleRows(b, y + 1);
  b->pixels[size_t(y) * size_t(b->width) + size_t(x)] = c;
}

}  // namespace

KQ_EXPORT HDC GetDC(HWND window) {
  if (window != 0) return 0;
  ensureStock();
  return table().screen;
}

KQ_EXPORT int32_t ReleaseDC(HWND, HDC dc) {
  ensureStock();
  return dc == table().screen ? 1 : 0;
}

KQ_EXPORT HDC CreateCompatibleDC(HDC dc) {
  ensureStock();
  if (injected("CreateCompatibleDC")) return 0;
  if (dc != 0 && !findKind(dc, OBJ_DC)) {
    misuse("CreateCompatibleDC", dc);
    return 0;
  }
  Table& t = table();
  auto o = std::make_unique<Object>();
  o->kind = OBJ_DC;
  o->bitmap = t.stockBitmap;
  for (auto [field, object] : {std::pair{&o->pen, t.stockPen}, {&o->brush, t.stockBrush}, {&o->palette, t.stockPalette}}) {
    *field = object;
    ++find(object)->selections;
  }
  return make(std::move(o), false);
}

KQ_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height) {
  ensureStock();
  if (injected("CreateCompatibleBitmap")) return 0;
  if (!findKind(dc, OBJ_DC)) {
    misuse("CreateCompatibleBitmap", dc);
    return 0;
  }
  if (width < 1 || height < 1 || int64_t(width) * height > kMaxPixels) return 0;
  auto o = std::make_unique<Object>();
  o->kind = OBJ_BITMAP;
  o->width = width;
  o->height = height;
  const size_t n = size_t(width) * size_t(height);
  Table& t = table();
  if (t.spare.capacity() >= n && t.spare.capacity() <= 2 * n) o->pixels.swap(t.spare);
  try {
    o->pixels.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  Object* const bitmap = o.get();
  const HBITMAP handle = make(std::move(o), false);
  if (handle) t.pending.push_back(bitmap);
  return handle;
}

KQ_EXPORT HPEN CreatePen(int32_t, int32_t, COLORREF colour) {
  ensureStock();
  if (injected("CreatePen")) return 0;
  auto o = std::make_unique<Object>();
  o->kind = OBJ_PEN;
  o->colour = colour & 0x00FFFFFFu;
  return make(std::move(o), false);
}

KQ_EXPORT HBRUSH CreateSolidBrush(COLORREF colour) {
  ensureStock();
  if (injected("CreateSolidBrush")) return 0;
  auto o = std::make_unique<Object>();
  o->kind = OBJ_BRUSH;
  o->colour = colour & 0x00FFFFFFu;
  return make(std::move(o), false);
}

KQ_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  Object* d = findKind(dc, OBJ_DC);
  Object* o = find(object);
  if (!d || !o) {
    misuse("SelectObject", d ? object : dc);
    return 0;
  }
  HGDIOBJ previous = 0;
  switch (o->kind) {
    case OBJ_BITMAP: {
      if (o->selectedInto && o->selectedInto != dc && !o->stock) return 0;
      previous = d->bitmap;
      if (Object* old = findKind(previous, OBJ_BITMAP); old && old->selectedInto == dc) old->selectedInto = 0;
      if (!o->stock) o->selectedInto = dc;
      d->bitmap = object;
      break;
    }
    case OBJ_PEN: previous = reselect(d->pen, object); break;
    case OBJ_BRUSH: previous = reselect(d->brush, object); break;
    case OBJ_PAL: previous = reselect(d->palette, object); break;
    default:
      misuse("SelectObject", object);
      return 0;
  }
  return previous;
}

KQ_EXPORT HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  if (!findKind(palette, OBJ_PAL)) {
    misuse("SelectPalette", palette);
    return 0;
  }
  return SelectObject(dc, palette);
}

KQ_EXPORT HGDIOBJ GetCurrentObject(HDC dc, uint32_t kind) {
  Object* d = findKind(dc, OBJ_DC);
  if (!d) return 0;
  switch (kind) {
    case OBJ_PEN: return d->pen;
    case OBJ_BRUSH: return d->brush;
    case OBJ_PAL: return d->palette;
    case OBJ_BITMAP: return d->bitmap;
  }
  return 0;
}

KQ_EXPORT BOOL MoveToEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
  Object* d = findKind(dc, OBJ_DC);
  if (!d) return FALSE;
  if (previous) *previous = {d->x, d->y};
  d->x = x;
  d->y = y;
  return TRUE;
}

KQ_EXPORT BOOL LineTo(HDC dc, int32_t x, int32_t y) {
  Object* d = findKind(dc, OBJ_DC);
  if (!d) return FALSE;
  Object* pen = selectedFor(d->penDrawn, d->pen, OBJ_PEN);
  Object* b = selectedFor(d->bitmapDrawn, d->bitmap, OBJ_BITMAP);
  const int32_t sx = d->x, sy = d->y;
  d->x = x;
  d->y = y;
  if (!pen || !b) return TRUE;
  const COLORREF c = pen->colour;
  if (sy == y) {  // a row: the end column is not painted
    if (sx <= x) fillRow(b, y, sx, x, c);
    else fillRow(b, y, x + 1, sx + 1, c);
    return TRUE;
  }
  // Bresenham from the start, every point but the end.
  int64_t px = sx, py = sy;
  const int64_t dx = std::llabs(int64_t(x) - sx), dy = -std::llabs(int64_t(y) - sy);
  const int64_t stepx = sx < x ? 1 : -1, stepy = sy < y ? 1 : -1;
  int64_t err = dx + dy;
  while (!(px == x && py == y)) {
    if (px >= 0 && py >= 0 && px < b->width && py < b->height) setPixel(b, int32_t(px), int32_t(py), c);
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      px += stepx;
    }
    if (e2 <= dx) {
      err += dx;
      py += stepy;
    }
  }
  return TRUE;
}

KQ_EXPORT int32_t FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Object* d = findKind(dc, OBJ_DC);
  Object* br = findKind(brush, OBJ_BRUSH);
  if (!d || !br || !rect) return 0;
  Object* b = selectedBitmap(d);
  if (!b) return 1;
  fillRows(b, rect->top, rect->bottom, rect->left, rect->right, br->colour);
  return 1;
}

KQ_EXPORT BOOL GdiFlush(void) {
  Table& t = table();
  while (!t.pending.empty()) settleRows(t.pending.back(), t.pending.back()->height);
  return TRUE;
}

KQ_EXPORT BOOL DeleteObject(HGDIOBJ object) {
  Object* o = find(object);
  if (!o || o->kind == OBJ_DC) {
    misuse("DeleteObject", object);
    return FALSE;
  }
  if (o->stock) {
    misuse("DeleteObject stock", object);
    return FALSE;
  }
  const bool selected = o->kind == OBJ_BITMAP ? o->selectedInto != 0 : o->selections > 0;
  if (selected) {
    misuse("DeleteObject selected", object);
    return FALSE;
  }
  release(object);
  return TRUE;
}

KQ_EXPORT BOOL DeleteDC(HDC dc) {
  Object* d = findKind(dc, OBJ_DC);
  if (!d || d->stock) {
    misuse("DeleteDC", dc);
    return FALSE;
  }
  if (Object* b = selectedBitmap(d); b && b->selectedInto == dc) b->selectedInto = 0;
  for (HGDIOBJ held : {d->pen, d->brush, d->palette})
    if (Object* o = find(held)) --o->selections;
  release(dc);
  return TRUE;
}

// ---- hooks --------------------------------------------------------------------------

namespace {
// Row y of a bitmap as 8-bit red, green, blue for the PNG writer.
void rgbRow(void* bitmap, int32_t y, uint8_t* row) {
  const Object* b = static_cast<const Object*>(bitmap);
  const uint32_t* p = b->pixels.data() + size_t(y) * size_t(b->width);
  for (int32_t x = 0; x < b->width; ++x) {
    row[size_t(x) * 3] = GetRValue(p[x]);
    row[size_t(x) * 3 + 1] = GetGValue(p[x]);
    row[size_t(x) * 3 + 2] = GetBValue(p[x]);
  }
}
}  // namespace

KQ_EXPORT const uint32_t* gdistub_pixels(HBITMAP bitmap, int32_t* width, int32_t* height) {
  Object* b = findKind(bitmap, OBJ_BITMAP);
  if (!b) return nullptr;
  if (width) *width = b->width;
  if (height) *height = b->height;
  return settledPixels(b);
}

KQ_EXPORT int32_t gdistub_write_png(HBITMAP bitmap, const char* path) {
  Object* b = findKind(bitmap, OBJ_BITMAP);
  if (!b || !path) return 0;
  settledPixels(b);
  return kq_png_write_rows(path, KQ_PNG_RGB8, b->width, b->height, rgbRow, b) == KQ_PNG_OK ? 1 : 0;
}

namespace {
struct AreaRows {
  const Object* bitmap;  // null: the area alone
  int32_t width, x, top;
};
// Row y of the area: white, with the bitmap's row y - top where it falls.
void areaRow(void* area, int32_t y, uint8_t* row) {
  const AreaRows& a = *static_cast<const AreaRows*>(area);
  std::memset(row, 255, size_t(a.width) * 3);
  const Object* b = a.bitmap;
  const int32_t by = y - a.top;
  if (!b || by < 0 || by >= b->height) return;
  const uint32_t* p = b->pixels.data() + size_t(by) * size_t(b->width);
  for (int32_t bx = 0; bx < b->width; ++bx) {
    const int32_t ax = a.x + bx;
    if (ax < 0 || ax >= a.width) continue;
    row[size_t(ax) * 3] = GetRValue(p[bx]);
    row[size_t(ax) * 3 + 1] = GetGValue(p[bx]);
    row[size_t(ax) * 3 + 2] = GetBValue(p[bx]);
  }
}
}  // namespace

KQ_EXPORT int32_t gdistub_write_area_png(HBITMAP bitmap, int32_t width, int32_t height, int32_t x, int32_t y,
                                         const char* path) {
  if (!path || width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
  Object* b = bitmap ? findKind(bitmap, OBJ_BITMAP) : nullptr;
  if (b) settledPixels(b);
  const AreaRows area{b, width, x, height - y - (b ? b->height : 0)};
  return kq_png_write_rows(path, KQ_PNG_RGB8, width, height, areaRow, const_cast<AreaRows*>(&area)) == KQ_PNG_OK ? 1
                                                                                                              : 0;
}

KQ_EXPORT int32_t gdistub_live_objects(void) { return table().live; }
KQ_EXPORT int32_t gdistub_misuse_count(void) { return table().misuse; }
KQ_EXPORT void gdistub_reset_misuse(void) { table().misuse = 0; }
KQ_EXPORT uint32_t gdistub_kind(HGDIOBJ object) {
  Object* o = find(object);
  return o ? o->kind : 0;
}
KQ_EXPORT int32_t gdistub_trace(int32_t on) {
  Table& t = table();
  const int32_t was = t.trace ? 1 : 0;
  t.trace = on != 0;
  return was;
}
