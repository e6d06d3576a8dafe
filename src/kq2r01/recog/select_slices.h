/*
 * select_slices.h - the slice steps of vector picking and the bend steps shared with arc
 * picking: the line test, crossing collection from the band, fit sums from slices,
 * slice selection, end segments, and the slope test of a line piece.
 *
 * Three slice pictures of one size take part: the band P (every run), the candidates Q
 * (runs near the indicated line not yet on the line) and the line R (runs accepted as
 * the line). Row ranges are inclusive and clamped to the picture. "The slice of a row" is
 * its first slice; the centre of a slice is first + (last - first) / 2. To move a slice
 * is to add it to the target and remove it from the source; a refused add or remove
 * (memory) makes the step answer 0 at once. An absent picture makes a step do nothing.
 *
 * Decision: in end mode 1 a line end found along the candidates is the farthest row
 * still holding a candidate slice (the row of the line's last pixels), not the first row
 * beyond it.
 */
#ifndef KQ2R01_RECOG_SELECT_SLICES_H
#define KQ2R01_RECOG_SELECT_SLICES_H

#include <cstdint>
#include <vector>

#include "src/kq2r01/recog/ppicture.h"

typedef int (*PickSliceTest)(int16_t start, int16_t row, int16_t length);
typedef int32_t (*PickPosition)(int32_t row);

extern "C" {
int good_line_slice(int16_t start, int16_t row, int16_t length);
int line_intersect_picture(PPicture* p, PPicture* q, int16_t x1, int16_t y1, int16_t x2,
                           int16_t y2, int16_t first, int16_t last, int16_t k, int32_t* hist);
void sums_using_read_picture(PPicture* picture, int16_t limit, int swap);
void sums_using_column(PPicture* r, int16_t first, int16_t last, int16_t limit, int swap);
int select_line_slices(PPicture* q, PPicture* r, int16_t first, int16_t last, int16_t limit,
                       PickSliceTest test);
int remove_short_end_segments(PPicture* r, int16_t first, int16_t last, int16_t limit);
int remove_end_segments(PPicture* r, int16_t first, int16_t last);
void position_vector_end_points(PPicture* q, PPicture* r, int16_t first, int16_t last,
                                int16_t* first_end, int16_t* last_end);
int remove_poorly_angled_segment(PPicture* q, PPicture* r, int32_t xa, int16_t a, int32_t xe,
                                 int16_t e, PickPosition f);
int good_overlapping_slice(PPicture* p, int16_t row, const PSlice* slice, int16_t tolerance);
}

namespace kq2r01::recog {
// The first slice of row, or null when the row is empty or outside the picture.
inline PSlice* RowSlice(PPicture* p, int32_t row) {
  if (p == nullptr || row < 0 || row >= p->rows) return nullptr;
  PSlice* s = &p->heads[row];
  return s->first == kPSliceEmpty ? nullptr : s;
}
// A run of a row as first and last column, copied out of the chain before it changes.
struct PickRun {
  int16_t first, last;
  int16_t Length() const { return int16_t(last - first + 1); }
};
// The runs of row, in order.
std::vector<PickRun> RowRuns(PPicture* p, int32_t row);
// Empties row (1, or 0 on memory failure).
int EmptyRow(PPicture* p, int32_t row);
// Moves row of R into Q whole: Q's row becomes R's chain, R's row empty. 1 or 0.
int MoveRowWhole(PPicture* from, PPicture* to, int32_t row);
}  // namespace kq2r01::recog

#endif
