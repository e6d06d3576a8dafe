/*
 * ppicture.cpp - slice-chain pictures: making, clearing, reading, adding and removing
 * runs, joining chains. See ppicture.h for the layout, the invariants and the decisions.
 *
 *   Life        PPictureSize, AllocPPicture, ClearPPicture, FreePPicture
 *   Reading     RewindPPicture, WindPPicture, ReadPSlice
 *   Runs        BlackPSlice, WhitePSlice, MergePChain (AddRun, ClearRun)
 *   Checking    PPictureCheck
 *
 * Adding walks the row from its head (or from a row cursor, ppicture_runs.h): a run
 * before the current slice with a gap is inserted before it (at the head by moving the
 * head's contents into a new slice behind it), a run touching or overlapping it widens
 * it and swallows the following slices it reaches. Removing trims, splits or frees the
 * slices it meets; a freed head takes over its successor's contents. Slices come from
 * the picture's pool, so neither walk calls the heap except when a pool block is used up.
 */
#include "src/kq2r01/recog/ppicture.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/ppicture_runs.h"
#include "src/kq2r01/recog/recog_heap.h"

namespace kq2r01::recog {
namespace {

PSlice* NewSlice(PPicture* picture, int first, int last, PSlice* next) {
  PSlice* s = static_cast<PSlice*>(blockmem_take(&picture->pool));
  if (s) *s = {next, int16_t(first), int16_t(last)};
  return s;
}

void FreeSlice(PPicture* picture, PSlice* s) { blockmem_free(&picture->pool, s); }

// Clips the run to the picture; false when nothing of it is inside.
bool ClipRun(const PPicture* picture, int* column, int row, int length, int* end) {
  if (row < 0 || row >= picture->rows || length < 1) return false;
  *end = *column + length - 1;
  if (*end < 0 || *column >= picture->width) return false;
  *column = std::max(*column, 0);
  *end = std::min(*end, picture->width - 1);
  return true;
}

[[maybe_unused]] bool HoldsNoBlack(const PPicture* picture) {
  for (int r = 0; r < picture->rows; ++r)
    if (!RowIsEmpty(picture->heads[r])) return false;
  return true;
}

}  // namespace

int AddRun(PPicture* picture, int x, int row, int length, PSlice** cursor, const char* name) {
  int e;
  if (!ClipRun(picture, &x, row, length, &e)) return 1;
  PSlice* head = &picture->heads[row];
  PSlice** hints = RowHints(picture, row);
  PSlice* prev = nullptr;
  const PSlice* stop = nullptr;  // the first slice behind the change left as it was
  int passed = 0;
  if (RowIsEmpty(*head)) {
    *head = {nullptr, int16_t(x), int16_t(e)};
  } else {
    PSlice* s = head;
    PSlice* from = cursor && *cursor ? *cursor : hints ? hints[x >> kRowHintShift] : nullptr;
    if (from && from->last + 1 < x) prev = from, s = from->next;
    for (;;) {
      if (!s) {  // behind every slice of the row
        PSlice* n = NewSlice(picture, x, e, nullptr);
        if (!n) return rastLogerr(kRasterErrMemory, name), 0;
        prev->next = n;
        break;
      }
      if (e < s->first - 1) {  // before s, with a white gap
        if (s == head) {
          PSlice* n = NewSlice(picture, head->first, head->last, head->next);
          if (!n) return rastLogerr(kRasterErrMemory, name), 0;
          *head = {n, int16_t(x), int16_t(e)};
          stop = n->next;  // the head's old slice is n now
        } else {
          PSlice* n = NewSlice(picture, x, e, s);
          if (!n) return rastLogerr(kRasterErrMemory, name), 0;
          prev->next = n;
          stop = s;
        }
        break;
      }
      if (s->last + 1 < x) {  // s lies before the run
        prev = s;
        s = s->next;
        ++passed;
        continue;
      }
      // Overlapping or touching: widen s and swallow what it now reaches.
      s->first = int16_t(std::min<int>(s->first, x));
      int last = std::max<int>(s->last, e);
      PSlice* t = s->next;
      while (t && t->first <= last + 1) {
        last = std::max<int>(last, t->last);
        PSlice* after = t->next;
        FreeSlice(picture, t);
        t = after;
      }
      s->last = int16_t(last);
      s->next = t;
      stop = t;
      break;
    }
  }
  if (hints)
    RefreshHints(picture, hints, row, prev, x, stop);
  else if (passed >= kIndexFrom)
    IndexRow(picture, row);
  if (cursor) *cursor = prev;
  picture->empty = 0;
  return 1;
}

int ClearRun(PPicture* picture, int x, int row, int length, PSlice** cursor, const char* name) {
  int e;
  if (!ClipRun(picture, &x, row, length, &e)) return 1;
  PSlice* head = &picture->heads[row];
  if (RowIsEmpty(*head)) {
    if (cursor) *cursor = nullptr;
    return 1;
  }
  PSlice** hints = RowHints(picture, row);
  PSlice* prev = nullptr;
  PSlice* s = head;
  PSlice* from = cursor && *cursor ? *cursor : hints ? hints[x >> kRowHintShift] : nullptr;
  if (from && from->last < x) prev = from, s = prev->next;
  const PSlice* stop = nullptr;  // the first slice behind the change left as it was
  bool head_took_next = false;   // the head holds what was its successor
  int passed = 0;
  while (s) {
    if (e < s->first) {
      stop = s;
      break;
    }
    if (s->last < x) {
      prev = s;
      s = s->next;
      ++passed;
    } else if (s->first < x) {
      if (e < s->last) {  // the run splits s
        PSlice* n = NewSlice(picture, e + 1, s->last, s->next);
        if (!n) return rastLogerr(kRasterErrMemory, name), 0;
        s->last = int16_t(x - 1);
        s->next = n;
        prev = s;
        stop = n->next;
        break;
      }
      s->last = int16_t(x - 1);
      prev = s;
      s = s->next;
    } else if (e < s->last) {
      s->first = int16_t(e + 1);
      stop = s;
      break;
    } else if (s == head) {  // the head lies inside the run
      PSlice* second = head->next;
      if (!second) {
        MakeRowEmpty(head);
        break;
      }
      *head = *second;
      FreeSlice(picture, second);
      head_took_next = true;
    } else {
      prev->next = s->next;
      FreeSlice(picture, s);
      s = prev->next;
    }
  }
  if (head_took_next && stop == head) stop = head->next;
  if (hints)
    RefreshHints(picture, hints, row, prev, x, stop);
  else if (passed >= kIndexFrom)
    IndexRow(picture, row);
  if (cursor) *cursor = prev;
  return 1;
}

const char* PPictureCheck(const PPicture* picture) {
  if (picture->heads != reinterpret_cast<const PSlice*>(picture + 1)) return "row heads not behind the record";
  bool black = false;
  for (int r = 0; r < picture->rows; ++r) {
    const PSlice* s = &picture->heads[r];
    if (RowIsEmpty(*s)) {
      if (s->next) return "empty row with a next slice";
      continue;
    }
    black = true;
    int previous_last = -2;
    for (; s; s = s->next) {
      if (s->first < 0 || s->last >= picture->width || s->first > s->last) return "slice outside its row";
      if (s->first <= previous_last + 1) return "slices not ascending with a gap";
      previous_last = s->last;
    }
  }
  if (picture->empty && black) return "empty flag set on a picture holding black";
  return CheckIndex(picture);
}

}  // namespace kq2r01::recog

using namespace kq2r01::recog;

extern "C" {

int32_t PPictureSize(int16_t rows) {
  return int32_t(sizeof(PPicture) + size_t(std::max<int>(rows, 0)) * sizeof(PSlice));
}

PPicture* AllocPPicture(int16_t rows, int16_t width) {
  if (rows < 0 || width < 0) {
    rastLogerr(kRasterErrRange, "AllocPPicture");
    return nullptr;
  }
  static_assert(sizeof(PPicture) % alignof(PSlice) == 0, "row heads follow the record aligned");
  PPicture* picture = static_cast<PPicture*>(RecogHeapAlloc(size_t(PPictureSize(rows))));
  if (!picture) {
    rastLogerr(kRasterErrMemory, "AllocPPicture");
    return nullptr;
  }
  picture->rows = rows;
  picture->width = width;
  picture->heads = reinterpret_cast<PSlice*>(picture + 1);
  blockmem_init(&picture->pool, int32_t(sizeof(PSlice)));
  ClearPPicture(picture);
  return picture;
}

PPicture* ClearPPicture(PPicture* picture) {
  DropIndex(picture);
  for (int r = 0; r < picture->rows; ++r) MakeRowEmpty(&picture->heads[r]);
  blockmem_purge(&picture->pool);
  picture->empty = 1;
  RewindPPicture(picture);
  return picture;
}

void FreePPicture(PPicture* picture) {
  if (!picture) return;
  DropIndex(picture);
  blockmem_purge(&picture->pool);
  RecogHeapFree(picture);
}

void RewindPPicture(PPicture* picture) {
  picture->crow = -1;
  picture->cslice = nullptr;
}

void WindPPicture(PPicture* picture, int16_t row) {
  picture->crow = row < 0 ? int16_t(-1) : int16_t(row - 1);
  picture->cslice = nullptr;
}

PSlice* ReadPSlice(PPicture* picture, int16_t* column, int16_t* row, int16_t* length) {
  if (picture->empty) {
    assert(HoldsNoBlack(picture) && "a picture flagged empty holds black: clear it before use");
    return nullptr;
  }
  PSlice* found = nullptr;
  while (picture->crow < picture->rows && !found) {
    if (picture->cslice) {
      found = picture->cslice;
    } else {
      if (picture->crow >= picture->rows - 1) break;
      ++picture->crow;
      PSlice* head = &picture->heads[picture->crow];
      if (!RowIsEmpty(*head)) found = head;
    }
  }
  if (!found) return nullptr;
  picture->cslice = found->next;
  *column = found->first;
  *row = picture->crow;
  *length = int16_t(found->last - found->first + 1);
  return found;
}

int BlackPSlice(PPicture* picture, int16_t column, int16_t row, int16_t length) {
  return AddRun(picture, column, row, length, nullptr, "BlackPSlice");
}

int WhitePSlice(PPicture* picture, int16_t column, int16_t row, int16_t length) {
  return ClearRun(picture, column, row, length, nullptr, "WhitePSlice");
}

int MergePChain(PPicture* picture, int16_t row, PSlice* first, PSlice* last) {
  if (row < 0 || row >= picture->rows || !first) return 1;
  if (first == last) return BlackPSlice(picture, first->first, row, int16_t(first->last - first->first + 1));
  PSlice* head = &picture->heads[row];
  if (RowIsEmpty(*head)) {
    *head = *first;
    FreeSlice(picture, first);
    RefreshRow(picture, row);
    picture->empty = 0;
    return 1;
  }
  // A plain union: each chain slice goes back to the pool before its run is added, so
  // the add takes that very item (or a never-used one) and needs no heap.
  PSlice* cursor = nullptr;
  for (PSlice* s = first; s;) {
    const bool at_last = s == last;
    PSlice* next = s->next;
    const int x = s->first, n = s->last - s->first + 1;
    FreeSlice(picture, s);
    if (!AddRun(picture, x, row, n, &cursor, "BlackPSlice")) return 0;
    if (at_last) break;
    s = next;
  }
  picture->empty = 0;
  return 1;
}

}  // extern "C"
