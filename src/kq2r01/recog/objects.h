/*
 * objects.h - whole objects of a bilevel picture: picking connected pixels by points,
 * segments or a polyline, reading every object of a window, tagging them by size and
 * position, painting the tagged ones, and speckle removal.
 *
 * An object is a set of pixels of one colour connected with diagonal contact included
 * (8-connectivity), for black objects (colour 1) and white regions (colour 0) alike.
 * Windows are four int16 values x0, y0, x1, y1 (first and last column, first and last
 * row, inclusive). Everything here is library-internal to KQ2R01.
 *
 * Windows: a window is clamped to the picture; an empty or inverted window (after
 * clamping) is refused with error 8 and nothing is read. The work tables hold
 * (x1 - x0 + 3) entries and more, beyond the reach of alloc_sline for full-width windows,
 * so they come from the recognition heap (recog_heap.h) instead, sized to the window.
 *
 * Failures log their error number (rastLogerr) and give null or 0: a pick, a reading or
 * a speckle removal that ran out of memory is never read as "nothing there".
 */
#ifndef KQ2R01_RECOG_OBJECTS_H
#define KQ2R01_RECOG_OBJECTS_H

#include <cstdint>

#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tpicture.h"
#include "src/kq2r01/recog/blockmem.h"

// ---- picking -----------------------------------------------------------------------
struct PickPoint {
  int16_t x;  // column
  int16_t y;  // row
};

// The caller's point list; the points end with an entry (-1, -1) after the last one.
// Both the count and that end mark bound the list: iteration stops at whichever comes
// first.
struct PickPointList {
  int16_t xmin, ymin, xmax, ymax;  // out: box of the picked pixels, inclusive
  uint32_t count;
  uint32_t reserved;
  PickPoint* points;
};

extern "C" {
TPicture* PointPickObjectsTPicture(TPicture* source, int16_t x0, int16_t y0, int16_t x1,
                                   int16_t y1, int colour, PickPointList* list, int cut);
TPicture* LinePickObjectsTPicture(TPicture* source, int16_t x0, int16_t y0, int16_t x1,
                                  int16_t y1, int colour, PickPointList* list, int cut);
TPicture* PlinePickObjectsTPicture(TPicture* source, int16_t x0, int16_t y0, int16_t x1,
                                   int16_t y1, int colour, PickPointList* list, int cut);
void ExtendLeftColorReversalTable(TPicture* picture, int row, sline* entry, int limit,
                                  int colour);
void ExtendRightColorReversalTable(TPicture* picture, int row, sline* entry, int limit,
                                   int colour);
}

// ---- object reading ----------------------------------------------------------------
struct ObjColumn;

struct Object {
  uint16_t tag;          // 0 untagged; 1 pixel count, 2 dimensions, 4 position; 0xFFFF all
  uint16_t columns;      // number of columns
  uint32_t pixels;       // pixel count
  int16_t xmin, xmax, ymin, ymax;  // box, inclusive (set when reading ends)
  ObjColumn* firstcol;
  ObjColumn* lastcol;
  Object* prev;
  Object* next;
};

struct ObjColumn {
  int16_t start;    // reading: latest run's start; closed: first run's start
  int16_t end;      // end (exclusive) of the latest run
  int16_t mincol;   // smallest run start
  int16_t maxcol;   // largest run end: exclusive while reading, inclusive after
  int16_t firstrow;
  int16_t lastrow;  // closed: last run's row (-1 while reading)
  int16_t firststart;  // start of the first run (the writer activates the column there)
  int16_t nstart, nend;  // the run continuing it on the row being read (nend 0: none)
  Object* object;
  ObjColumn* nextofobject;
  ObjColumn* nextcreated;
  ObjColumn* nextactive;
  ObjColumn* nextnew;  // reading: the active list being built for the current row
};

struct Objects;
typedef int32_t (*ObjectTagFunction)(Objects*);

struct Objects {
  TPicture* picture;
  int32_t count;
  Object* first;
  Object* last;
  ObjColumn* firstcol;
  ObjColumn* lastcol;
  ObjColumn* cursor;
  ObjColumn* acthead;
  ObjColumn* acttail;
  ObjColumn* actprev;
  ObjColumn* actcur;
  int16_t x0, y0, x1, y1;
  int32_t colour;
  uint32_t sizemin, sizemax;
  int32_t sizemode;  // 1 tags objects outside the range, 2 inside
  int16_t ex0, ey0, ex1, ey1;
  int32_t extflags;  // 1 disjoint, 2 inside, 4 crossing, 8 enclosing
  ObjectTagFunction tagfunc;
  int32_t tagged;
  blockmem pool;
};

extern "C" {
Objects* ReadTPictureObjects(TPicture* picture, int16_t x0, int16_t y0, int16_t x1,
                             int16_t y1, int colour);
void TagObjects(Objects* objects);
int WriteObjectsTPicture(Objects* objects, TPicture* target);
void FreeObjects(Objects* objects);
int32_t object_tag_clear(Objects* objects);
int32_t object_tag_all(Objects* objects);
int32_t object_tag_mass(Objects* objects);
int32_t object_tag_dimens(Objects* objects);
int32_t object_tag_extents(Objects* objects);
int32_t object_tag_mass_and_extents(Objects* objects);
int32_t object_tag_dimens_and_extents(Objects* objects);
int SpeckleRemoveTPicture(TPicture* source, TPicture* target, int16_t x0, int16_t y0,
                          int16_t x1, int16_t y1, int colour, int size);
}

namespace kq2r01::recog {

// A window clamped to the picture; false (error 8 logged under name) when it is empty
// or inverted after clamping.
bool ClampWindow(const TPicture* picture, int& x0, int& y0, int& x1, int& y1,
                 const char* name);

// The runs of colour c of one row between lo and hi (inclusive) into table, which has
// room for hi - lo + 8 entries. Returns the first entry, or null when there is no run.
sline* ReadColourRuns(TPicture* picture, int row, sline* table, int lo, int hi, int colour);

// Room (in entries) of a work table for a window of the given width.
inline int WorkTableEntries(int x0, int x1) { return x1 - x0 + 8; }

}  // namespace kq2r01::recog

#endif
