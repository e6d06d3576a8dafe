/*
 * ppicture_index.cpp - the row index of slice-chain pictures: where in a long row's chain
 * a walk for a column may start.
 *
 *   Finding     FindRowHints (RowHints, ppicture_runs.h)
 *   Building    IndexRow, RefreshRow
 *   Keeping     RefreshHints
 *   Dropping    DropIndex
 *   Checking    CheckIndex
 *
 * A row whose chain a walk from its head has had to pass kIndexFrom slices or more gets
 * one hint per 64 columns: the hint of bucket b (columns 64b .. 64b + 63) is the last
 * slice of the row whose last column is at most 64b - 2, null when there is none. That
 * slice lies wholly before every run starting in the bucket, with a white column between,
 * so it is a valid start for the walks of AddRun and ClearRun (ppicture_runs.h), and the
 * walk from it passes only the slices ending in the bucket's own columns. Random edits of
 * rows of 70 slices thus cost the same as edits of rows of 7.
 *
 * The index is the engine's own: it lives beside the picture, found by the picture's
 * address in a table of this file, so the picture record, its row heads and
 * PPictureSize stay as they are and no caller sees it. Only AddRun and ClearRun change
 * the chains of an indexed row, and each fixes the hints its change can affect (those of
 * the buckets from its first column up to where the hints reach a slice it left alone),
 * so a hint is always exact and never points at a freed slice. Whatever writes a chain
 * another way (transposition, the dense way of growth and thinning, clearing, freeing)
 * drops the picture's index first; a chain joined onto an empty row has its row rebuilt.
 * The index is a speed aid only: when its memory is refused the row stays unindexed and
 * nothing is reported. Its memory comes from the C heap, not from the recognition heap,
 * so the refusals tests arm land on the same requests as without it.
 */
#include <cstdlib>
#include <new>
#include <unordered_map>

#include "src/kq2r01/recog/ppicture_runs.h"

namespace kq2r01::recog {
namespace {

struct PictureIndex {
  int rows = 0;
  int buckets = 0;
  PSlice*** hints = nullptr;  // per row: null (not indexed) or `buckets` hints
};

// Never freed: pictures may be freed from anywhere, also late in the process.
std::unordered_map<const PPicture*, PictureIndex*>& Table() {
  static auto* table = new std::unordered_map<const PPicture*, PictureIndex*>;
  return *table;
}

// The last picture asked about and its index (null: none), so that a run of calls on
// one picture looks the table up once.
const PPicture* g_last = nullptr;
PictureIndex* g_last_index = nullptr;
PictureIndex* Find(const PPicture* picture) {
  if (g_indexed_pictures == 0) return nullptr;
  if (picture == g_last) return g_last_index;
  const auto it = Table().find(picture);
  g_last = picture;
  g_last_index = it == Table().end() ? nullptr : it->second;
  return g_last_index;
}

int Buckets(const PPicture* picture) { return (picture->width + (1 << kRowHintShift) - 1) >> kRowHintShift; }

// The hint of every bucket from the first that starts after column x (x = -1: every
// bucket) on, walking from start (a slice ending at or before x - 1, null: the row
// head), until the hints reach stop (a slice the change left alone, after which the
// hints are as they were; null: to the row's end).
void Refresh(const PSlice* head, PSlice** hints, int buckets, PSlice* start, int x, const PSlice* stop) {
  PSlice* cand = start;
  PSlice* next = start ? start->next : RowIsEmpty(*head) ? nullptr : const_cast<PSlice*>(head);
  for (int b = (x >> kRowHintShift) + 1; b < buckets; ++b) {
    const int limit = (b << kRowHintShift) - 2;
    while (next && next != stop && next->last <= limit) {
      cand = next;
      next = next->next;
    }
    // From the first bucket whose hint is stop or a slice behind it on, the hints are
    // those of the chain behind stop, which the change left alone.
    if (next && next == stop && stop->last <= limit) return;
    hints[b] = cand;
  }
}

}  // namespace

int g_indexed_pictures = 0;

PSlice** FindRowHints(const PPicture* picture, int row) {
  PictureIndex* index = Find(picture);
  return index ? index->hints[row] : nullptr;
}

void IndexRow(PPicture* picture, int row) {
  PictureIndex* index = Find(picture);
  if (!index) {
    index = new (std::nothrow) PictureIndex;
    if (!index) return;
    index->rows = picture->rows;
    index->buckets = Buckets(picture);
    index->hints = static_cast<PSlice***>(std::calloc(std::size_t(picture->rows), sizeof(PSlice**)));
    if (!index->hints) {
      delete index;
      return;
    }
    try {
      Table()[picture] = index;
    } catch (const std::bad_alloc&) {
      std::free(index->hints);
      delete index;
      return;
    }
    ++g_indexed_pictures;
    g_last = picture;
    g_last_index = index;
  }
  if (index->hints[row]) return;
  auto* hints = static_cast<PSlice**>(std::malloc(std::size_t(index->buckets) * sizeof(PSlice*)));
  if (!hints) return;
  Refresh(&picture->heads[row], hints, index->buckets, nullptr, -1, nullptr);
  index->hints[row] = hints;
}

void RefreshRow(PPicture* picture, int row) {
  if (PSlice** hints = RowHints(picture, row)) Refresh(&picture->heads[row], hints, Buckets(picture), nullptr, -1, nullptr);
}

void RefreshHints(PPicture* picture, PSlice** hints, int row, PSlice* start, int x, const PSlice* stop) {
  Refresh(&picture->heads[row], hints, Buckets(picture), start, x, stop);
}

void DropIndex(const PPicture* picture) {
  PictureIndex* index = Find(picture);
  if (!index) return;
  for (int r = 0; r < index->rows; ++r) std::free(index->hints[r]);
  std::free(index->hints);
  delete index;
  Table().erase(picture);
  --g_indexed_pictures;
  g_last = picture;
  g_last_index = nullptr;
}

const char* CheckIndex(const PPicture* picture) {
  const PictureIndex* index = Find(picture);
  if (!index) return "";
  if (index->rows != picture->rows || index->buckets != Buckets(picture)) return "row index of another size";
  for (int r = 0; r < picture->rows; ++r) {
    PSlice* const* hints = index->hints[r];
    if (!hints) continue;
    const PSlice* head = &picture->heads[r];
    for (int b = 0; b < index->buckets; ++b) {
      const PSlice* want = nullptr;
      if (!RowIsEmpty(*head))
        for (const PSlice* s = head; s && s->last <= (b << kRowHintShift) - 2; s = s->next) want = s;
      if (hints[b] != want) return "row index hint not the last slice before its bucket";
    }
  }
  return "";
}

}  // namespace kq2r01::recog
