// Vector picking and line selection (see select_vector.h and select_line.h).
#include "src/kq2r01/recog/select_line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tpicture.h"
#include "src/kq2r01/recog/iapprox.h"
#include "src/kq2r01/recog/pick_state.h"
#include "src/kq2r01/recog/select_geometry.h"
#include "src/kq2r01/recog/select_slices.h"
#include "src/kq2r01/recog/select_vector.h"

namespace {

using kq2r01::recog::RowSlice;

}  // namespace

extern "C" {

// Narrows the line down in passes over three slice pictures of one size: p holds the band's runs,
// q the candidates and r the accepted line, with q and r empty on entry. Runs crossed by the
// indication give a first thickness and fit, which sorts the candidates; the accepted slices then
// give a second fit, against which they are refined, merged and trimmed. Ends and crossings are
// settled last. On 1, r holds the line's slices and p and q are cleared; a 0 can leave all three
// half processed.
int PickVector(PPicture* p, PPicture* q, PPicture* r, int16_t x1, int16_t y1, int16_t x2,
               int16_t y2, int16_t w, int16_t k, int16_t end_mode, int16_t close,
               int16_t* ox1, int16_t* oy1, int16_t* ox2, int16_t* oy2, int16_t* width) {
  acircle = {0, 0, 0};
  // The steps below need one line column per row, which a horizontal indication cannot give.
  if (y1 == y2) return 0;
  const int16_t ymin = std::min(y1, y2), ymax = std::max(y1, y2);
  // Expanding and then shrinking closes small gaps in the runs. q is only scratch here and must be
  // empty again before it collects candidates.
  if (close) {
    if (!ExpandPPicture(p, q)) return 0;
    ClearPPicture(p);
    if (!ShrinkPPicture(q, p)) return 0;
    ClearPPicture(q);
  }
  int32_t hist[kPickHistSize];
  init_hist(hist);
  if (!line_intersect_picture(p, q, x1, y1, x2, y2, ymin, ymax, k, hist)) return 0;
  int32_t m = max_hist(hist);
  // m is the horizontal thickness read from the run lengths; with w = 30 anything above 45 is
  // refused.
  if (m > 3 * w / 2) return 0;  // too thick for a line of this band
  int16_t limit = int16_t(4 + m);
  _iapprox_init(-1);
  sums_using_read_picture(q, limit, 0);
  _iapprox_line(0);
  if (VRQaline.dy == 0) return 0;
  // Points of the fitted line satisfy dy * column - dx * row = global_const. The value belongs to
  // the current VRQaline, so it is formed again after the second fit.
  global_const = int32_t(int64_t(VRQaline.dy) * VRQaline.x - int64_t(VRQaline.y) * VRQaline.dx);
  // good_line_slice reads this global at each call, so it has to be set before the step that is
  // handed that test: 4 columns for the rough first fit, 0 for the context merge, 3 after the
  // refit.
  global_intersect_tolerance = 4;
  if (!select_line_slices(q, r, ymin, ymax, limit, good_line_slice)) return 0;
  init_hist(hist);
  global_intersect_tolerance = 0;
  if (!slice_context_merge(q, r, ymin, ymax, limit, good_line_slice, hist)) return 0;
  // The thickness is measured again from the merge's histogram, because the first value came from
  // runs near the indication, not near the fitted line.
  m = max_hist(hist);
  limit = int16_t(4 + m);
  _iapprox_init(-1);
  sums_using_column(r, ymin, ymax, int16_t(m), 0);
  _iapprox_line(0);
  if (VRQaline.dy == 0) return 0;
  global_const = int32_t(int64_t(VRQaline.dy) * VRQaline.x - int64_t(VRQaline.y) * VRQaline.dx);
  global_intersect_tolerance = 3;
  if (!refine_line_slices(p, q, r, ymin, ymax, limit, good_line_slice)) return 0;
  if (!column_context_merge(p, q, r, ymin, ymax, int16_t(m), limit)) return 0;
  if (!grow_intersects(q, r, ymin, ymax, int16_t(m))) return 0;

  int16_t first_end = ymin, last_end = ymax;
  if (end_mode == 0) {
    if (!remove_short_end_segments(r, ymin, ymax, limit)) return 0;
    if (!trim_bends(p, q, r, ymin, ymax, x_on_aline, limit)) return 0;
  } else if (end_mode == 1) {
    if (!remove_end_segments(r, ymin, ymax)) return 0;
    if (!trim_bends(p, q, r, ymin, ymax, x_on_aline, limit)) return 0;
    // Removing end segments and trimming bends may empty r; without a row left there is nothing to
    // search the ends from.
    bool any = false;
    for (int32_t v = ymin; v <= ymax && !any; ++v) any = RowSlice(r, v) != nullptr;
    if (!any) return 0;
    position_vector_end_points(q, r, ymin, ymax, &first_end, &last_end);
  } else {
    if (!relimit_and_remove_end_segments(q, r, ymin, ymax, &first_end, &last_end, int16_t(m)))
      return 0;
    if (!trim_bends(p, q, r, ymin, ymax, x_on_aline, limit)) return 0;
    if (!position_relimit_end_points(q, ymin, ymax, &first_end, &last_end)) return 0;
    if (first_end == kPickUnknownStart || last_end == kPickUnknownStart) return 0;  // end not found
  }

  // A null list alone can simply mean that no crossing was found, so failure is reported through
  // its own flag.
  int32_t failed = 0;
  PickIntersect* list = locate_intersects(p, q, r, ymin, ymax, &failed);
  if (failed) return 0;
  if (list != nullptr) {
    int ok = reinstate_shared_segments(q, r, list);
    if (ok) {
      locate_int_start_and_end(q, ymin, ymax, list);
      ok = process_intersects(p, q, r, limit, x_on_aline, list);
    }
    // The list is released before ok is tested, so it is freed on failure too.
    free_intersects(list);
    if (!ok) return 0;
  }

  // In this mode the ends are the outermost rows still in r, read only now because the crossing
  // steps may have changed it. The upward scan needs no bound, since row a is known to hold a
  // slice.
  if (end_mode == 0) {
    int32_t a = ymin;
    while (a <= ymax && RowSlice(r, a) == nullptr) ++a;
    if (a > ymax) return 0;
    int32_t b = ymax;
    while (RowSlice(r, b) == nullptr) --b;
    first_end = int16_t(a);
    last_end = int16_t(b);
  }
  const int64_t dx = VRQaline.dx, dy = std::llabs(VRQaline.dy);
  const int64_t len = kq2r01::recog::SqrtRound64(dy * dy + dx * dx);
  // m is measured along a row, so dy / len turns it into the thickness across the line, kept in
  // tenths for rounding. With dx = 3, dy = 4, len = 5 and m = 6, v is 48 and the width becomes 5.
  const int64_t v = dy * m * 10 / len;
  *width = int16_t(v / 10 + (v % 10 > 4 ? 1 : 0));
  // Half the width, projected onto the rows, pulls both ends inward from the outermost pixels.
  // Dividing by 20 undoes the tenths and halves in one step: dy = 4, len = 5 and v = 80 give 64 /
  // 20 = 3 rows.
  const int32_t s = int32_t((dy * v / len) / 20);
  first_end = int16_t(first_end + s);
  last_end = int16_t(last_end - s);
  *ox1 = int16_t(x_on_aline(first_end));
  *oy1 = first_end;
  *ox2 = int16_t(x_on_aline(last_end));
  *oy2 = last_end;
  ClearPPicture(p);
  ClearPPicture(q);
  return 1;
}

namespace {

// Appends to out the runs common to two run tables (pairs start, end + 1, ended by -1).
void CommonRuns(const sline* a, const sline* b, std::vector<std::pair<int32_t, int32_t>>& out) {
  out.clear();
  while (a[0] != -1 && b[0] != -1) {
    const int32_t lo = std::max<int32_t>(a[0], b[0]), hi = std::min<int32_t>(a[1], b[1]);
    // Ends are exclusive, so touching runs such as 2..5 and 5..9 give lo = hi = 5 and add nothing.
    if (lo < hi) out.push_back({lo, hi});
    // The run that ends first cannot meet a later run of the other table, so only that one is
    // passed.
    if (a[1] < b[1]) a += 2;
    else b += 2;
  }
}

}  // namespace

// Uses the work picture first as a mask for the band and later for the result, so it is cleared in
// between. Picking runs in band coordinates, offset by xmin and ymin and perhaps transposed, and
// both steps are undone before anything is written out.
int SelectLineTPicture(TPicture* source, TPicture* work, int16_t x1, int16_t y1, int16_t x2,
                       int16_t y2, int16_t end_mode, int16_t close, int16_t unused,
                       int16_t* ox1, int16_t* oy1, int16_t* ox2, int16_t* oy2, int16_t* width) {
  (void)unused;
  if (x1 == x2 && y1 == y2) return 0;
  const int16_t w = kSelectBandHalfWidth;
  int16_t xmin, ymin, xmax, ymax;
  int32_t corners[2 * kVectorCutCornerPairs];
  int16_t polygon[2 * kVectorCutPolygonPairs];
  int32_t transposed = 0;
  build_vector_cut_polygon(source, x1, y1, x2, y2, w, &xmin, &ymin, &xmax, &ymax, corners,
                           polygon, &transposed);
  PPicture* band = nullptr;  // the band as it lies in the picture, before transposing
  PPicture* p = nullptr;
  PPicture* q = nullptr;
  PPicture* r = nullptr;
  sline* runs = nullptr;
  sline* mask = nullptr;
  // Releases whatever is held at the moment of failure. Each pointer must therefore go back to
  // null once it is freed or handed on, or it would be released twice.
  auto fail = [&]() {
    FreePPicture(band);
    FreePPicture(p);
    FreePPicture(q);
    FreePPicture(r);
    if (runs != nullptr) free_sline(runs);
    if (mask != nullptr) free_sline(mask);
    ClearTPicture(work);
    return 0;
  };
  int count = 0;
  while (polygon[count] != -1 || polygon[count + 1] != -1) count += 2;
  // count is in int16 values, two per corner, so fewer than 6 means no triangle and no area.
  if (count < 6) return fail();
  if (!FillPolygonTPicture(work, polygon, count, 1)) return fail();
  // The source's pixels inside the band: the polygon's runs in the work picture AND the
  // source's runs, row by row over the band's box only (the rest of the work picture is
  // cleared below in any case). Without transposition the band's last row is not
  // sliced; with it the band's last column (the last row once transposed) is not.
  const int16_t cols = int16_t(xmax - xmin + 1), rows = int16_t(ymax - ymin + 1);
  band = AllocPPicture(rows, cols);
  runs = alloc_sline(cols + 4);
  mask = alloc_sline(cols + 4);
  if (band == nullptr || runs == nullptr || mask == nullptr) return fail();
  const int32_t last_row = transposed ? ymax : ymax - 1;
  const int32_t last_col = transposed ? xmax - 1 : xmax;
  std::vector<std::pair<int32_t, int32_t>> common;
  // A transposed band one column wide has last_col = xmin - 1, an empty range that must not be
  // read.
  if (last_col >= xmin)
    for (int32_t row = ymin; row <= last_row; ++row) {
      ReadTPictureColorReversalTable(work, row, mask, xmin, last_col, nullptr);
      if (mask[0] == -1) continue;
      ReadTPictureColorReversalTable(source, row, runs, xmin, last_col, nullptr);
      CommonRuns(mask, runs, common);
      // b is one past the run, so b - a is its length: with xmin = 100, the run 103..110 becomes
      // first column 3, length 7.
      for (const auto& [a, b] : common)
        if (!BlackPSlice(band, int16_t(a - xmin), int16_t(row - ymin), int16_t(b - a))) return fail();
    }
  free_sline(runs);
  free_sline(mask);
  runs = mask = nullptr;
  ClearTPicture(work);
  int16_t prow = rows, pcol = cols;
  int16_t rx1 = int16_t(x1 - xmin), ry1 = int16_t(y1 - ymin);
  int16_t rx2 = int16_t(x2 - xmin), ry2 = int16_t(y2 - ymin);
  if (transposed) {
    // Rows and columns exchanged, so that the line is closer to vertical.
    std::swap(prow, pcol);
    std::swap(rx1, ry1);
    std::swap(rx2, ry2);
    p = AllocPPicture(prow, pcol);
    if (p == nullptr || !MirrorPPicture(band, p)) return fail();
    FreePPicture(band);
    band = nullptr;
  } else {
    // The slices change owner without a copy; band is cleared so that fail frees them once.
    p = band;
    band = nullptr;
  }
  q = AllocPPicture(prow, pcol);
  r = AllocPPicture(prow, pcol);
  if (q == nullptr || r == nullptr) return fail();
  int16_t fx1, fy1, fx2, fy2, fw;
  if (!PickVector(p, q, r, rx1, ry1, rx2, ry2, w, kSelectCrossingTolerance, end_mode, close,
                  &fx1, &fy1, &fx2, &fy2, &fw))
    return fail();
  FreePPicture(q);
  q = nullptr;
  FreePPicture(p);
  p = nullptr;
  if (transposed) {
    // The line's slices back in the picture's orientation.
    band = AllocPPicture(rows, cols);
    if (band == nullptr) return fail();
    ClearPPicture(band);
    if (!MirrorPPicture(r, band)) return fail();
    FreePPicture(r);
    r = band;
    band = nullptr;
  }
  // A refused write goes through fail, which also wipes the rows already painted.
  for (int32_t row = 0; row < r->rows; ++row)
    for (PSlice* s = RowSlice(r, row); s != nullptr; s = s->next)
      if (!WriteSliceTPicture(work, row + ymin, s->first + xmin, s->last + xmin, 1)) return fail();
  FreePPicture(r);
  r = nullptr;
  // In a transposed band the found row is a picture column. With xmin = 100 and ymin = 50, fx1 = 4
  // and fy1 = 20 give the point (120, 54).
  if (transposed) {
    *ox1 = int16_t(fy1 + xmin);
    *oy1 = int16_t(fx1 + ymin);
    *ox2 = int16_t(fy2 + xmin);
    *oy2 = int16_t(fx2 + ymin);
  } else {
    *ox1 = int16_t(fx1 + xmin);
    *oy1 = int16_t(fy1 + ymin);
    *ox2 = int16_t(fx2 + xmin);
    *oy2 = int16_t(fy2 + ymin);
  }
  *width = fw;
  return 1;
}

}  // extern "C"
