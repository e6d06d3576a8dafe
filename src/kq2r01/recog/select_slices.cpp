// Slice steps of vector picking and the slope test of a line piece (see select_slices.h).
#include "src/kq2r01/recog/select_slices.h"

#include <algorithm>
#include <vector>

#include "src/kq2r01/recog/iapprox.h"
#include "src/kq2r01/recog/pick_state.h"

namespace kq2r01::recog {

// Walks the chain from RowSlice, so an empty or outside row yields an empty vector. Steps that add
// or remove slices loop over this copy, since the chain may change under them.
std::vector<PickRun> RowRuns(PPicture* p, int32_t row) {
  std::vector<PickRun> v;
  for (PSlice* s = RowSlice(p, row); s != nullptr; s = s->next) v.push_back({s->first, s->last});
  return v;
}

// Whitens the full picture width; a row that is already empty or lies outside counts as done.
int EmptyRow(PPicture* p, int32_t row) {
  if (RowSlice(p, row) == nullptr) return 1;
  return WhitePSlice(p, 0, int16_t(row), p->width);
}

// The source row is emptied last, so a refused add leaves it whole, though the target may then
// hold only part of the runs.
int MoveRowWhole(PPicture* from, PPicture* to, int32_t row) {
  const std::vector<PickRun> runs = RowRuns(from, row);
  if (!EmptyRow(to, row)) return 0;
  for (const PickRun& s : runs)
    if (!BlackPSlice(to, s.first, int16_t(row), s.Length())) return 0;
  return EmptyRow(from, row);
}

}  // namespace kq2r01::recog

namespace {

using kq2r01::recog::RowSlice;

using Run = kq2r01::recog::PickRun;
inline std::vector<Run> Runs(PPicture* p, int32_t row) { return kq2r01::recog::RowRuns(p, row); }

// Needs at least one row, as the upper bound would otherwise fall below 0; the caller checks that
// first.
int32_t ClampRow(const PPicture* p, int32_t row) { return std::clamp<int32_t>(row, 0, p->rows - 1); }

}  // namespace

extern "C" {

// Accepts a slice when the fitted line's column falls on it or within the tolerance on either
// side. With start 10, length 5 and tolerance 4, columns 6 to 18 pass.
int good_line_slice(int16_t start, int16_t row, int16_t length) {
  const int32_t xl = x_on_aline(row), t = global_intersect_tolerance;
  return start - t <= xl && xl <= start + length - 1 + t ? 1 : 0;
}

// Copies into q the runs that the indicated line crosses, or misses by at most k columns, and
// counts their lengths in hist, from which PickVector takes the thickness. Equal y values return
// early because dy is the divisor below.
int line_intersect_picture(PPicture* p, PPicture* q, int16_t x1, int16_t y1, int16_t x2,
                           int16_t y2, int16_t first, int16_t last, int16_t k, int32_t* hist) {
  if (p == nullptr || q == nullptr || y1 == y2 || p->rows <= 0) return 1;
  const int32_t lo = ClampRow(p, first), hi = std::min<int32_t>(last, p->rows - 1);
  const int64_t dy = int64_t(y2) - y1;
  for (int32_t row = lo; row <= hi; ++row) {
    // Equals x1 + (row - y1) * (x2 - x1) / dy over one common divisor, truncated once. From (10,
    // 0) to (20, 20), row 5 gives 250 / 20 = 12.
    const int64_t xi = -((int64_t(row) - y1) * (int64_t(x1) - x2) - int64_t(x1) * dy) / dy;
    for (const Run& s : Runs(p, row)) {
      if (s.first - k <= xi && xi <= s.last + k) {
        if (!BlackPSlice(q, s.first, int16_t(row), s.Length())) return 0;
        kq2r01::recog::PickHistAdd(hist, s.Length());
      }
    }
  }
  return 1;
}

void sums_using_read_picture(PPicture* picture, int16_t limit, int swap) {
  if (picture == nullptr) return;
  for (int32_t row = 0; row < picture->rows; ++row)
    for (const Run& s : Runs(picture, row)) {
      // Longer runs are probably not the line alone, and their centres would pull the fit
      // sideways.
      if (s.Length() > limit) continue;
      const int16_t c = int16_t(s.first + s.Length() / 2);
      if (swap) _iapprox_sums(int16_t(row), c);
      else _iapprox_sums(c, int16_t(row));
    }
}

// Unlike sums_using_read_picture, takes only the first slice of each row and filters by
// effective_width instead of plain length.
void sums_using_column(PPicture* r, int16_t first, int16_t last, int16_t limit, int swap) {
  if (r == nullptr || r->rows <= 0) return;
  const int32_t hi = std::min<int32_t>(last, r->rows - 1);
  for (int32_t row = std::max<int32_t>(first, 0); row <= hi; ++row) {
    const PSlice* s = RowSlice(r, row);
    if (s == nullptr) continue;
    const int32_t n = s->last - s->first + 1;
    const int32_t e = effective_width(n, s->first, s->last);
    if (e <= 0 || e > limit) continue;
    const int16_t c = int16_t(s->first + n / 2);
    if (swap) _iapprox_sums(int16_t(row), c);
    else _iapprox_sums(c, int16_t(row));
  }
}

// Sorts each candidate three ways: off the line, it is dropped from q; on the line and narrow
// enough, it moves to r; on the line but outside the width limits, it stays in q, where the later
// merge steps can still find it.
int select_line_slices(PPicture* q, PPicture* r, int16_t first, int16_t last, int16_t limit,
                       PickSliceTest test) {
  if (q == nullptr || r == nullptr || q->rows <= 0) return 1;
  const int32_t hi = std::min<int32_t>(last, q->rows - 1);
  for (int32_t row = std::max<int32_t>(first, 0); row <= hi; ++row) {
    for (const Run& s : Runs(q, row)) {
      const int16_t n = s.Length();
      if (!test(s.first, int16_t(row), n)) {
        if (!WhitePSlice(q, s.first, int16_t(row), n)) return 0;
        continue;
      }
      const int32_t e = effective_width(n, s.first, s.last);
      if (e >= 1 && e <= limit) {
        if (!BlackPSlice(r, s.first, int16_t(row), n)) return 0;
        if (!WhitePSlice(q, s.first, int16_t(row), n)) return 0;
      }
    }
  }
  return 1;
}

// Clears a piece of the line touching either limit of the range if it spans at most limit rows;
// pieces further inside are left alone. A range too short to hold more than such a piece answers
// 0.
int remove_short_end_segments(PPicture* r, int16_t first, int16_t last, int16_t limit) {
  if (!(first + limit < last)) return 0;
  if (r == nullptr) return 1;
  if (RowSlice(r, first) != nullptr) {
    int32_t e = first;
    while (e + 1 <= last && RowSlice(r, e + 1) != nullptr) ++e;
    // With first = 0 and limit = 6, a piece ending at row 5 (six rows) goes and one ending at row
    // 6 stays.
    if (e < first + limit)
      for (int32_t v = first; v <= e; ++v)
        if (!kq2r01::recog::EmptyRow(r, v)) return 0;
  }
  if (RowSlice(r, last) != nullptr) {
    int32_t s = last;
    while (s - 1 >= first && RowSlice(r, s - 1) != nullptr) --s;
    if (s > last - limit)
      for (int32_t v = s; v <= last; ++v)
        if (!kq2r01::recog::EmptyRow(r, v)) return 0;
  }
  return 1;
}

// Clears the pieces touching either limit whatever their length, so only pieces lying wholly
// inside the range remain.
int remove_end_segments(PPicture* r, int16_t first, int16_t last) {
  if (r == nullptr) return 1;
  if (RowSlice(r, first) != nullptr) {
    int32_t g = first;
    while (g <= last && RowSlice(r, g) != nullptr) ++g;
    if (g >= last) return 0;  // nothing of the line would be left
    for (int32_t v = first; v < g; ++v)
      if (!kq2r01::recog::EmptyRow(r, v)) return 0;
  }
  if (RowSlice(r, last) != nullptr) {
    int32_t s = last;
    while (s - 1 >= first && RowSlice(r, s - 1) != nullptr) --s;
    for (int32_t v = s; v <= last; ++v)
      if (!kq2r01::recog::EmptyRow(r, v)) return 0;
  }
  return 1;
}

// Starts from the outermost line rows in r and walks outward while q still has slices, possibly
// beyond first and last up to the picture's edge. If r starts at row 12 and q holds rows 9 to 11
// but not 8, the end is 9. Without a line row the limits themselves are kept.
void position_vector_end_points(PPicture* q, PPicture* r, int16_t first, int16_t last,
                                int16_t* first_end, int16_t* last_end) {
  *first_end = first;
  *last_end = last;
  if (r == nullptr) return;
  for (int32_t a = first; a <= last - 1; ++a) {
    if (RowSlice(r, a) == nullptr) continue;
    while (a - 1 >= 0 && RowSlice(q, a - 1) != nullptr) --a;
    *first_end = int16_t(a);
    break;
  }
  for (int32_t b = last; b >= first + 1; --b) {
    if (RowSlice(r, b) == nullptr) continue;
    while (b + 1 < r->rows && RowSlice(q, b + 1) != nullptr) ++b;
    *last_end = int16_t(b);
    break;
  }
}

// Compares the piece's slope with that of f over the same rows, in hundredths of a column per row,
// and moves the piece back to q if they differ by 36 or more. Answers 1 only when the whole piece
// was moved.
int remove_poorly_angled_segment(PPicture* q, PPicture* r, int32_t xa, int16_t a, int32_t xe,
                                 int16_t e, PickPosition f) {
  // A piece of a single row has no slope; this start value makes it count as badly angled.
  int64_t d = 100;
  if (e - a > 0) {
    // Over 10 rows, a piece shifting 6 columns where f shifts 2 gives 60 - 20 = 40 and is moved; a
    // shift of 5 gives 30 and is kept.
    d = (int64_t(xe) - xa) * 100 / (e - a) - (int64_t(f(e)) - f(a)) * 100 / (e - a);
  }
  if (-36 < d && d < 36) return 0;
  for (int32_t v = a; v <= e; ++v)
    if (!kq2r01::recog::MoveRowWhole(r, q, v)) return 0;
  return 1;
}

int good_overlapping_slice(PPicture* p, int16_t row, const PSlice* slice, int16_t tolerance) {
  if (slice == nullptr) return 0;
  for (PSlice* s = RowSlice(p, row); s != nullptr; s = s->next)
    if (std::abs(s->first - slice->first) <= tolerance && std::abs(s->last - slice->last) <= tolerance)
      return 1;
  return 0;
}

}  // extern "C"
