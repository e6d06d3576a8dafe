/*
 * objects.cpp - reading every object of a window in one pass, tagging, painting the
 * tagged objects, and speckle removal.
 *
 *   ReadTPictureObjects, FreeObjects                  reading, release
 *   TagObjects, object_tag_*                          tag tests
 *   WriteObjectsTPicture                              tagged objects painted black
 *   SpeckleRemoveTPicture                             small objects inside a window
 *
 * An object is a set of columns, a column a chain of runs on consecutive rows, each
 * touching the one above (diagonal contact included). Objects and columns are items of
 * one block pool, so freeing is a purge. Merging relinks the columns of the object with
 * fewer columns into the other.
 *
 * Decisions:
 * - A run continues at most one column: the first untaken column it touches. Every
 *   other column it touches is merged into its object and, when no run continues it,
 *   closes once the walk has passed it. So each column holds exactly one run per row
 *   from its first to its last row, and the k-th run of a row belongs to the k-th column
 *   active on that row, which is what the writer relies on.
 * - Columns left over after a row's last run close at the previous row, like the
 *   columns of a row without runs.
 * - The window is clamped to the picture; an empty or inverted one is refused with
 *   error 8. The work tables are sized to the window (no alloc_sline limit), so a
 *   full-width window of 32767 columns reads.
 * - Every failure logs its number: memory (1) while reading, writing or removing
 *   speckles, so a failed speckle removal never reads as "no speckles".
 * - The module pointer to the record being read or written is file-static and cleared
 *   by FreeObjects.
 */
#include <algorithm>
#include <cstring>

#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/objects.h"
#include "src/kq2r01/recog/recog_heap.h"

namespace {

using kq2r01::recog::ClampWindow;
using kq2r01::recog::ReadColourRuns;
using kq2r01::recog::RecogHeapAlloc;
using kq2r01::recog::RecogHeapFree;
using kq2r01::recog::WorkTableEntries;

// The record being read or written (one at a time).
Objects* current = nullptr;

constexpr size_t kItemSize = std::max(sizeof(Object), sizeof(ObjColumn));

sline* newTable(int x0, int x1) {
  return static_cast<sline*>(
      RecogHeapAlloc(sizeof(sline) * static_cast<size_t>(WorkTableEntries(x0, x1))));
}

Object* objAdd(Objects* o) {
  auto* obj = static_cast<Object*>(blockmem_alloc(&o->pool));
  if (!obj) return nullptr;
  std::memset(obj, 0, sizeof *obj);
  obj->prev = o->last;
  if (o->last)
    o->last->next = obj;
  else
    o->first = obj;
  o->last = obj;
  return obj;
}

// Folds the object with fewer columns (on a tie: b, the column's) into the other;
// returns the survivor.
Object* objMerge(Objects* o, Object* a, Object* b) {
  if (a == b) return a;
  Object* keep = a;
  Object* gone = b;
  if (a->columns < b->columns) std::swap(keep, gone);
  for (ObjColumn* c = gone->firstcol; c; c = c->nextofobject) c->object = keep;
  if (gone->firstcol) {
    if (keep->lastcol)
      keep->lastcol->nextofobject = gone->firstcol;
    else
      keep->firstcol = gone->firstcol;
    keep->lastcol = gone->lastcol;
  }
  keep->columns = static_cast<uint16_t>(keep->columns + gone->columns);
  keep->pixels += gone->pixels;
  if (gone->prev)
    gone->prev->next = gone->next;
  else
    o->first = gone->next;
  if (gone->next)
    gone->next->prev = gone->prev;
  else
    o->last = gone->prev;
  blockmem_free(&o->pool, gone);
  return keep;
}

ObjColumn* colAdd(Objects* o, Object* obj, int s, int e, int row) {
  auto* c = static_cast<ObjColumn*>(blockmem_alloc(&o->pool));
  if (!c) return nullptr;
  std::memset(c, 0, sizeof *c);
  c->start = c->mincol = c->firststart = static_cast<int16_t>(s);
  c->end = c->maxcol = static_cast<int16_t>(e);
  c->firstrow = static_cast<int16_t>(row);
  c->lastrow = -1;
  c->object = obj;
  if (obj->lastcol)
    obj->lastcol->nextofobject = c;
  else
    obj->firstcol = c;
  obj->lastcol = c;
  obj->columns = static_cast<uint16_t>(obj->columns + 1);
  obj->pixels += static_cast<uint32_t>(e - s);
  if (o->lastcol)
    o->lastcol->nextcreated = c;
  else
    o->firstcol = c;
  o->lastcol = c;
  return c;
}

// A column of the previous row that the walk has passed: it takes its continuing run
// or closes at the previous row.
void settle(ObjColumn* c, int row) {
  if (c->nend) {
    c->start = c->nstart;
    c->end = c->nend;
    c->mincol = std::min(c->mincol, c->nstart);
    c->maxcol = std::max(c->maxcol, c->nend);
    c->nend = 0;
  } else {
    c->start = c->firststart;
    c->lastrow = static_cast<int16_t>(row - 1);
  }
}

void countAndExtents(Objects* o) {
  int32_t n = 0;
  for (Object* obj = o->first; obj; obj = obj->next) {
    ++n;
    int xmin = 32767, xmax = -1, ymin = 32767, ymax = -1;
    for (ObjColumn* c = obj->firstcol; c; c = c->nextofobject) {
      c->maxcol = static_cast<int16_t>(c->maxcol - 1);
      xmin = std::min<int>(xmin, c->mincol);
      xmax = std::max<int>(xmax, c->maxcol);
      ymin = std::min<int>(ymin, c->firstrow);
      ymax = std::max<int>(ymax, c->lastrow);
    }
    obj->xmin = static_cast<int16_t>(xmin);
    obj->xmax = static_cast<int16_t>(xmax);
    obj->ymin = static_cast<int16_t>(ymin);
    obj->ymax = static_cast<int16_t>(ymax);
  }
  o->count = n;
}

// Reads every row of the window; false on memory failure.
bool readRows(Objects* o, sline* table) {
  for (int row = o->y0; row <= o->y1; ++row) {
    const sline* runs = ReadColourRuns(o->picture, row, table, o->x0, o->x1, o->colour);
    ObjColumn* cur = o->acthead;  // previous row's columns, left to right
    ObjColumn* head = nullptr;
    ObjColumn* tail = nullptr;
    // The columns of this row, in the order of their runs.
    auto keep = [&](ObjColumn* c) {
      c->nextnew = nullptr;
      if (tail)
        tail->nextnew = c;
      else
        head = c;
      tail = c;
    };
    auto pass = [&] {
      ObjColumn* next = cur->nextactive;
      settle(cur, row);
      cur = next;
    };
    if (runs) {
      for (int i = 0; runs[i] != -1; i += 2) {
        const int s = runs[i], e = runs[i + 1];
        // Columns wholly left of the run touch no later run either.
        while (cur && cur->end < s) pass();
        Object* obj = nullptr;
        ObjColumn* mine = nullptr;
        for (ObjColumn* t = cur; t && t->start <= e; t = t->nextactive) {
          obj = obj ? objMerge(o, obj, t->object) : t->object;
          if (!mine && !t->nend) {
            t->nstart = static_cast<int16_t>(s);
            t->nend = static_cast<int16_t>(e);
            obj->pixels += static_cast<uint32_t>(e - s);
            mine = t;
            keep(t);
          }
        }
        // Columns ending within the run are done with this row.
        while (cur && cur->end <= e) pass();
        if (!mine) {
          if (!obj && !(obj = objAdd(o))) return false;
          ObjColumn* c = colAdd(o, obj, s, e, row);
          if (!c) return false;
          keep(c);
        }
      }
    }
    while (cur) pass();
    for (ObjColumn* c = head; c; c = c->nextnew) c->nextactive = c->nextnew;
    o->acthead = head;
    o->acttail = tail;
  }
  for (ObjColumn* c = o->acthead; c; c = c->nextactive) {
    c->start = c->firststart;
    c->lastrow = o->y1;
  }
  o->acthead = o->acttail = nullptr;
  return true;
}

bool outsideRange(const Objects* o, uint32_t v) { return v < o->sizemin || v > o->sizemax; }

int32_t tagBy(Objects* o, uint16_t bit, bool (*test)(const Objects*, const Object*)) {
  int32_t n = 0;
  for (Object* obj = o->first; obj; obj = obj->next)
    if (test(o, obj)) {
      obj->tag = static_cast<uint16_t>(obj->tag | bit);
      ++n;
    }
  return n;
}

bool massTest(const Objects* o, const Object* obj) {
  const bool out = outsideRange(o, obj->pixels);
  return o->sizemode == 1 ? out : o->sizemode == 2 ? !out : false;
}

bool dimensTest(const Objects* o, const Object* obj) {
  const auto w = static_cast<uint32_t>(obj->xmax - obj->xmin);
  const auto h = static_cast<uint32_t>(obj->ymax - obj->ymin);
  const bool out = outsideRange(o, w) || outsideRange(o, h);
  return o->sizemode == 1 ? out : o->sizemode == 2 ? !out : false;
}

bool extentsTest(const Objects* o, const Object* b) {
  if (b->xmax < o->ex0 || o->ex1 < b->xmin || b->ymax < o->ey0 || o->ey1 < b->ymin)
    return (o->extflags & 1) != 0;
  const bool l = b->xmin < o->ex0, r = o->ex1 < b->xmax, t = b->ymin < o->ey0,
             d = o->ey1 < b->ymax;
  if (l || r || t || d) return (l && r && t && d) ? (o->extflags & 8) != 0 : (o->extflags & 4) != 0;
  return (o->extflags & 2) != 0;
}

int32_t tagBoth(Objects* o, int32_t (*size)(Objects*)) {
  if (size(o) == 0) return 0;
  if (object_tag_extents(o) == 0) return 0;
  int32_t n = 0;
  for (Object* obj = o->first; obj; obj = obj->next) {
    if ((obj->tag & 4) && (obj->tag & 3)) {
      ++n;
    } else {
      obj->tag = 0;
    }
  }
  return n;
}

}  // namespace

extern "C" {

Objects* ReadTPictureObjects(TPicture* picture, int16_t x0, int16_t y0, int16_t x1,
                             int16_t y1, int colour) {
  static const char* kName = "ReadTPictureObjects";
  if (!picture) {
    rastLogerr(kRasterErrNoArgument, kName);
    return nullptr;
  }
  int a = x0, b = y0, c = x1, d = y1;
  if (!ClampWindow(picture, a, b, c, d, kName)) return nullptr;
  auto* o = static_cast<Objects*>(RecogHeapAlloc(sizeof(Objects)));
  if (!o) {
    rastLogerr(kRasterErrMemory, kName);
    return nullptr;
  }
  std::memset(o, 0, sizeof *o);
  o->picture = picture;
  o->x0 = static_cast<int16_t>(a), o->y0 = static_cast<int16_t>(b);
  o->x1 = static_cast<int16_t>(c), o->y1 = static_cast<int16_t>(d);
  o->colour = colour ? 1 : 0;
  blockmem_init(&o->pool, static_cast<int32_t>(kItemSize));
  sline* table = newTable(a, c);
  current = o;
  const bool ok = table && readRows(o, table);
  RecogHeapFree(table);
  if (!ok || !o->first) {
    if (!ok) rastLogerr(kRasterErrMemory, kName);
    FreeObjects(o);
    return nullptr;
  }
  countAndExtents(o);
  current = nullptr;
  return o;
}

void FreeObjects(Objects* objects) {
  if (current == objects) current = nullptr;
  if (!objects) return;
  blockmem_purge(&objects->pool);
  RecogHeapFree(objects);
}

void TagObjects(Objects* objects) {
  if (!objects || objects->count == 0 || !objects->tagfunc) return;
  objects->tagged = objects->tagfunc(objects);
}

int32_t object_tag_clear(Objects* o) {
  for (Object* obj = o->first; obj; obj = obj->next) obj->tag = 0;
  return 0;
}

int32_t object_tag_all(Objects* o) {
  for (Object* obj = o->first; obj; obj = obj->next) obj->tag = 0xFFFF;
  return o->first ? o->count : 0;
}

int32_t object_tag_mass(Objects* o) { return tagBy(o, 1, massTest); }
int32_t object_tag_dimens(Objects* o) { return tagBy(o, 2, dimensTest); }
int32_t object_tag_extents(Objects* o) { return tagBy(o, 4, extentsTest); }
int32_t object_tag_mass_and_extents(Objects* o) { return tagBoth(o, object_tag_mass); }
int32_t object_tag_dimens_and_extents(Objects* o) { return tagBoth(o, object_tag_dimens); }

int WriteObjectsTPicture(Objects* o, TPicture* target) {
  static const char* kName = "WriteObjectsTPicture";
  if (!o || !target) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  if (o->tagged == 0) return 0;
  sline* table = newTable(o->x0, o->x1);
  sline* out = newTable(o->x0, o->x1);
  if (!table || !out) {
    RecogHeapFree(table);
    RecogHeapFree(out);
    rastLogerr(kRasterErrMemory, kName);
    return 0;
  }
  current = o;
  o->cursor = o->firstcol;
  ObjColumn* head = nullptr;  // columns active on the previous row, left to right
  bool ok = true;
  for (int row = o->y0; row <= o->y1 && ok; ++row) {
    const sline* runs = ReadColourRuns(o->picture, row, table, o->x0, o->x1, o->colour);
    ObjColumn* cur = head;
    ObjColumn* tail = nullptr;
    head = nullptr;
    int n = 0;
    for (int i = 0; runs && runs[i] != -1; i += 2) {
      ObjColumn* c;
      if (o->cursor && o->cursor->firstrow == row && o->cursor->firststart == runs[i]) {
        c = o->cursor;
        o->cursor = o->cursor->nextcreated;
      } else {
        c = cur;
        if (!c) break;  // the source changed since reading
        cur = cur->nextactive;
      }
      if (c->object->tag) {
        out[n++] = runs[i];
        out[n++] = runs[i + 1];
      }
      if (c->lastrow > row) {
        if (tail)
          tail->nextactive = c;
        else
          head = c;
        tail = c;
      }
    }
    if (tail) tail->nextactive = nullptr;
    if (n) {
      out[n] = out[n + 1] = -1;
      ok = WriteColorReversalTableTPicture(target, row, out, 1) != 0;
    }
  }
  o->acthead = o->acttail = nullptr;
  current = nullptr;
  RecogHeapFree(table);
  RecogHeapFree(out);
  if (!ok) {
    ClearTPicture(target);
    rastLogerr(kRasterErrMemory, kName);
    return 0;
  }
  return 1;
}

int SpeckleRemoveTPicture(TPicture* source, TPicture* target, int16_t x0, int16_t y0,
                          int16_t x1, int16_t y1, int colour, int size) {
  static const char* kName = "SpeckleRemoveTPicture";
  if (!source || !target) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  if (size < 0) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  const int cols = static_cast<int>(source->columns), rows = static_cast<int>(source->rows);
  const int rx0 = std::max(x0 - size, 0), ry0 = std::max(y0 - size, 0);
  const int rx1 = std::min(x1 + size, cols - 1), ry1 = std::min(y1 + size, rows - 1);
  if (rx0 > rx1 || ry0 > ry1) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  Objects* o = ReadTPictureObjects(source, static_cast<int16_t>(rx0), static_cast<int16_t>(ry0),
                                   static_cast<int16_t>(rx1), static_cast<int16_t>(ry1), colour);
  if (!o) return 0;
  o->sizemin = 0;
  o->sizemax = static_cast<uint32_t>(size);
  o->sizemode = 2;
  o->ex0 = static_cast<int16_t>(std::max<int>(x0, 0));
  o->ey0 = static_cast<int16_t>(std::max<int>(y0, 0));
  o->ex1 = static_cast<int16_t>(std::min(static_cast<int>(x1), cols - 5));
  o->ey1 = static_cast<int16_t>(std::min(static_cast<int>(y1), rows - 5));
  o->extflags = 2;
  o->tagfunc = object_tag_dimens_and_extents;
  TagObjects(o);
  const int painted = WriteObjectsTPicture(o, target);
  FreeObjects(o);
  return painted;
}

}  // extern "C"
