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

}  // namespace kq2r01::recog

#endif
