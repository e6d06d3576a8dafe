/*
 * ppicture_runs.h - the run walks of slice-chain pictures, shared by the slice
 * operations and by growth, thinning and chain joining.
 *
 * AddRun and ClearRun are BlackPSlice and WhitePSlice with int arguments (so a grown run
 * of 32767 + 2 columns is clipped, not wrapped), the name to report a memory failure
 * under, and an optional row cursor: *cursor is null or a live slice of that row. When
 * the cursor slice lies wholly before the run (with a gap when adding), the walk starts
 * behind it instead of at the row head; either way the walk leaves in *cursor the last
 * slice it passed, which still lies before the run. A caller that feeds a row its runs in
 * ascending order through one cursor therefore walks each row once. The results are those
 * of a walk from the head.
 */
#ifndef KQ2R01_RECOG_PPICTURE_RUNS_H
#define KQ2R01_RECOG_PPICTURE_RUNS_H

#include "src/kq2r01/recog/ppicture.h"

namespace kq2r01::recog {

int AddRun(PPicture* picture, int column, int row, int length, PSlice** cursor, const char* name);
int ClearRun(PPicture* picture, int column, int row, int length, PSlice** cursor, const char* name);

inline bool RowIsEmpty(const PSlice& head) { return head.first == kPSliceEmpty; }
inline void MakeRowEmpty(PSlice* head) { *head = {nullptr, kPSliceEmpty, kPSliceEmpty}; }

// The row index (ppicture_index.cpp), private to the engine: for a row a walk from its
// head found long, one hint per bucket of 64 columns, the last slice of the row whose
// last column is at most 64b - 2 for bucket b (null when there is none), so
// hints[column >> kRowHintShift] is a start for a walk to that column. AddRun and
// ClearRun keep it; anything else that writes chains drops it (DropIndex) or rebuilds the
// row (RefreshRow).
constexpr int kRowHintShift = 6;
constexpr int kIndexFrom = 8;  // slices a walk from the head passes before its row is indexed
// Pictures that have an index: while there are none, nothing is looked up.
extern int g_indexed_pictures;
PSlice** FindRowHints(const PPicture* picture, int row);
// The row's hints, null when the row is not indexed.
inline PSlice** RowHints(const PPicture* picture, int row) {
  return g_indexed_pictures ? FindRowHints(picture, row) : nullptr;
}
// Indexes the row (nothing when its memory is refused).
void IndexRow(PPicture* picture, int row);
// After a change of the row's chain from column x on: start is the slice the walk left
// before the change (ending at or before x - 1; null: none), stop the first slice behind
// the change that kept its place and its last column (null: none).
void RefreshHints(PPicture* picture, PSlice** hints, int row, PSlice* start, int x, const PSlice* stop);
// Every hint of the row again, when it is indexed.
void RefreshRow(PPicture* picture, int row);
void DropIndex(const PPicture* picture);
// Empty when every hint of every indexed row is exact, else what is wrong.
const char* CheckIndex(const PPicture* picture);

}  // namespace kq2r01::recog

#endif
