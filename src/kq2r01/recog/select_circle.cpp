// Circle and arc selection on pictures (see select_arc.h).
//
// The ring r - 30 .. r + 30 is not painted into a picture: the discs' spans are traced
// row by row (the engine's own disc tracer, so the pixels are those the two discs would
// paint) and each row of the ring is one or two spans, the outer disc's span less the
// inner one's. The source is read only inside them, and for an arc the work picture
// holding the cut polygon likewise; their common runs form the band's slice picture.
// So a circle costs in proportion to its ring, not to its disc. The work picture is
// cleared whole before the found slices are painted, as the selection requires. The
// top and bottom parts' slices are transposed back as slices before they are painted,
// so the work picture is never transposed. On any failure the work picture is white.
#include <algorithm>
#include <utility>
#include <vector>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/draw_span.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tpicture.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/iapprox.h"
#include "src/kq2r01/recog/ppicture.h"
#include "src/kq2r01/recog/select_arc.h"
#include "src/kq2r01/recog/select_geometry.h"
#include "src/kq2r01/recog/select_slices.h"

namespace {

using kq2r01::recog::RowSlice;
using Spans = std::vector<std::pair<int32_t, int32_t>>;  // [start, end)

// The runs common to two lists (each ascending, [start, end)).
Spans Common(const Spans& a, const Spans& b) {
  Spans out;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const int32_t lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
    if (lo < hi) out.push_back({lo, hi});
    if (a[i].second < b[j].second) ++i;
    else ++j;
  }
  return out;
}

Spans Read(TPicture* p, int32_t row, int32_t x0, int32_t x1, std::vector<sline>& buf) {
  Spans s;
  ReadTPictureColorReversalTable(p, row, buf.data(), x0, x1, nullptr);
  for (const sline* r = buf.data(); r[0] != -1; r += 2) s.push_back({r[0], r[1]});
  return s;
}

// Every slice picture made by one selection, freed together.
struct Pictures {
  std::vector<PPicture*> all;
  PPicture* Make(int32_t rows, int32_t cols) {
    PPicture* p = AllocPPicture(int16_t(rows), int16_t(cols));
    if (p != nullptr) all.push_back(p);
    return p;
  }
  void Free(PPicture* p) {
    if (p == nullptr) return;
    all.erase(std::remove(all.begin(), all.end(), p), all.end());
    FreePPicture(p);
  }
  ~Pictures() {
    for (PPicture* p : all) FreePPicture(p);
  }
};

// Each row's span of a traced disc (the union of what the tracer paints on the row).
class DiscRows final : public kq2r01::SpanSink {
 public:
  DiscRows(int64_t y0, int64_t y1) : y0_(y0), y1_(y1), lo_(size_t(y1 - y0 + 1), INT64_MAX), hi_(size_t(y1 - y0 + 1), INT64_MIN) {}
  bool Span(int64_t row, int64_t first, int64_t last) override {
    if (row < y0_ || row > y1_ || first > last) return true;
    const size_t i = size_t(row - y0_);
    lo_[i] = std::min(lo_[i], first);
    hi_[i] = std::max(hi_[i], last);
    return true;
  }
  int64_t FirstRow() const override { return y0_; }
  int64_t LastRow() const override { return y1_; }
  // The row's span, false when the disc does not reach the row.
  bool At(int64_t row, int64_t* first, int64_t* last) const {
    if (row < y0_ || row > y1_ || lo_[size_t(row - y0_)] > hi_[size_t(row - y0_)]) return false;
    *first = lo_[size_t(row - y0_)];
    *last = hi_[size_t(row - y0_)];
    return true;
  }

 private:
  int64_t y0_, y1_;
  std::vector<int64_t> lo_, hi_;
};

// Slices rows y0 .. y1 - 1 of (ring AND source [AND the work picture's polygon]) between
// columns x0 and x1 into band at (column - x0, row - y0); the ring is the outer disc's
// rows less the inner one's (inner null: a full disc).
int SliceRing(const DiscRows& outer, const DiscRows* inner, TPicture* source, TPicture* polygon, int32_t x0,
              int32_t y0, int32_t x1, int32_t y1, PPicture* band) {
  std::vector<sline> buf(size_t(x1 - x0) + 8);
  for (int32_t row = y0; row < y1; ++row) {
    int64_t a0, b0, a1, b1;
    if (!outer.At(row, &a0, &b0)) continue;
    Spans pieces;
    if (inner != nullptr && inner->At(row, &a1, &b1)) {
      pieces.push_back({int32_t(std::max<int64_t>(a0, x0)), int32_t(std::min<int64_t>(a1 - 1, x1))});
      pieces.push_back({int32_t(std::max<int64_t>(b1 + 1, x0)), int32_t(std::min<int64_t>(b0, x1))});
    } else {
      pieces.push_back({int32_t(std::max<int64_t>(a0, x0)), int32_t(std::min<int64_t>(b0, x1))});
    }
    for (const auto& [pa, pb] : pieces) {
      if (pa > pb) continue;
      Spans s = Read(source, row, pa, pb, buf);
      if (polygon != nullptr && !s.empty()) s = Common(s, Read(polygon, row, pa, pb, buf));
      for (const auto& [a, b] : s)
        if (!BlackPSlice(band, int16_t(a - x0), int16_t(row - y0), int16_t(b - a))) return 0;
    }
  }
  return 1;
}

// Paints the slices of a part into the work picture at (x0, y0); a part of the
// transposed frame is transposed back first.
int Paint(TPicture* work, PPicture* part, bool transposed, int32_t x0, int32_t y0, Pictures& pics) {
  if (part == nullptr) return 1;
  PPicture* slices = part;
  if (transposed) {
    slices = pics.Make(part->width, part->rows);
    if (slices == nullptr || !MirrorPPicture(part, slices)) return 0;
  }
  for (int32_t row = 0; row < slices->rows; ++row)
    for (PSlice* s = RowSlice(slices, row); s != nullptr; s = s->next)
      if (!WriteSliceTPicture(work, row + y0, s->first + x0, s->last + x0, 1)) return 0;
  if (transposed) pics.Free(slices);
  return 1;
}

bool Fits16(int64_t v) { return v >= -32768 && v <= 32767; }

}  // namespace

extern "C" {

int SelectCircleTPicture(TPicture* source, TPicture* work, int16_t cx, int16_t cy, int16_t r,
                         int16_t close, int16_t unused, int16_t* ocx, int16_t* ocy,
                         int16_t* oradius, int16_t* owidth) {
  (void)unused;
  auto fail = [&]() {
    ClearTPicture(work);
    return 0;
  };
  if (r <= 0 || r > kSelectCircleMaxRadius) return fail();
  const int32_t w = kSelectBandHalfWidth;
  // The ring's discs are refused on a picture recording undo, as painting them would be.
  if (kq2r01::RefuseWhileRecording(work, "DrawFilledCircleTPicture")) return fail();
  const int32_t side = 2 * r + 2 * w + 1;
  const int32_t xmin = std::max(cx - r - w, 0), ymin = std::max(cy - r - w, 0);
  const int32_t xmax = std::min<int32_t>(cx + r + w, int32_t(source->columns) - 1);
  const int32_t ymax = std::min<int32_t>(cy + r + w, int32_t(source->rows) - 1);
  if (xmin > xmax || ymin > ymax) return fail();
  DiscRows outer(ymin, ymax), inner(ymin, ymax);
  kq2r01::TraceFilledCircle(cx, cy, r + w, outer);
  if (r - w >= 1) kq2r01::TraceFilledCircle(cx, cy, r - w, inner);
  Pictures pics;
  PPicture* p = pics.Make(side, side);
  if (p == nullptr || !SliceRing(outer, r - w >= 1 ? &inner : nullptr, source, nullptr, xmin, ymin, xmax, ymax, p))
    return fail();
  ClearTPicture(work);
  PPicture* pm = pics.Make(side, side);
  if (pm == nullptr || !MirrorPPicture(p, pm)) return fail();
  PPicture* parts[8];
  for (PPicture*& part : parts)
    if ((part = pics.Make(side, side)) == nullptr) return fail();
  const int16_t rcx = int16_t(cx - xmin), rcy = int16_t(cy - ymin);
  int16_t sx = int16_t(rcx + r), sy = rcy, ex = sx, ey = sy, fr = 0, fw = 0;
  int32_t fcx = 0, fcy = 0;
  if (!PickArc(p, pm, parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7],
               sx, sy, ex, ey, rcx, rcy, int16_t(w), kSelectCrossingTolerance, 0, close, &sx, &sy,
               &ex, &ey, &fcx, &fcy, &fr, &fw))
    return fail();
  pics.Free(p);
  pics.Free(pm);
  for (int i = 0; i < 4; ++i) pics.Free(parts[i]);
  if (!Paint(work, parts[6], true, xmin, ymin, pics) || !Paint(work, parts[7], true, xmin, ymin, pics) ||
      !Paint(work, parts[4], false, xmin, ymin, pics) || !Paint(work, parts[5], false, xmin, ymin, pics))
    return fail();
  *ocx = int16_t(fcx + xmin);
  *ocy = int16_t(fcy + ymin);
  *oradius = fr;
  *owidth = fw;
  return 1;
}

int SelectArcTPicture(TPicture* source, TPicture* work, int16_t sx, int16_t sy, int16_t mx,
                      int16_t my, int16_t ex, int16_t ey, int16_t end_mode, int16_t close,
                      int16_t unused, int16_t* osx, int16_t* osy, int16_t* omx, int16_t* omy,
                      int16_t* oex, int16_t* oey, int16_t* owidth) {
  (void)unused;
  auto fail = [&]() {
    ClearTPicture(work);
    return 0;
  };
  const int32_t w = kSelectBandHalfWidth;
  int32_t cx = 0, cy = 0;
  int16_t r = 0;
  // Collinear points, or a circle too large for the band's 16-bit arithmetic: nothing
  // can be selected.
  if (!ThreePointToCenteredArc(sx, sy, mx, my, ex, ey, &cx, &cy, &r) || r + w > 32767) {
    rastLogerr(2, "SelectArcTPicture");
    return 0;
  }
  if (point_left_of_line(sx, sy, ex, ey, mx, my)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  int16_t xmin, ymin, xmax, ymax;
  int32_t corners[2 * kArcCutCornerPairs];
  int16_t polygon[2 * kArcCutPolygonPairs];
  build_arc_cut_polygon(source, int16_t(cx), int16_t(cy), sx, sy, ex, ey, &xmin, &ymin, &xmax, &ymax,
                        int16_t(w), r, corners, polygon);
  int count = 0;
  while (polygon[count] != -1 || polygon[count + 1] != -1) count += 2;
  if (count < 6 || xmin >= xmax || ymin >= ymax) return fail();
  if (!FillPolygonTPicture(work, polygon, count, 1)) return fail();
  const int32_t cols = xmax - xmin, rows = ymax - ymin, half = r / 2;
  const bool left = xmin < cx - half, right = cx + half < xmax;
  const bool top = ymin < cy - half, bottom = cy + half < ymax;
  if (!Fits16(cx - xmin) || !Fits16(cy - ymin)) return fail();
  DiscRows outer(ymin, ymax), inner(ymin, ymax);
  kq2r01::TraceFilledCircle(cx, cy, r + w, outer);
  if (r - w >= 1) kq2r01::TraceFilledCircle(cx, cy, r - w, inner);
  Pictures pics;
  PPicture* p = pics.Make(rows, cols);
  if (p == nullptr || !SliceRing(outer, r - w >= 1 ? &inner : nullptr, source, work, xmin, ymin, xmax, ymax, p))
    return fail();
  ClearTPicture(work);
  PPicture* pm = nullptr;
  if (top || bottom) {
    pm = pics.Make(cols, rows);
    if (pm == nullptr || !MirrorPPicture(p, pm)) return fail();
  }
  PPicture* parts[8] = {};
  const bool need[4] = {left, right, top, bottom};
  for (int i = 0; i < 4; ++i) {
    if (!need[i]) continue;
    const bool side = i < 2;
    for (int j : {i, i + 4})
      if ((parts[j] = side ? pics.Make(rows, cols) : pics.Make(cols, rows)) == nullptr) return fail();
  }
  const int16_t rsx = int16_t(sx - xmin), rsy = int16_t(sy - ymin), rex = int16_t(ex - xmin),
                rey = int16_t(ey - ymin), rmx = int16_t(mx - xmin), rmy = int16_t(my - ymin);
  int16_t fsx = rsx, fsy = rsy, fex = rex, fey = rey, fr = 0, fw = 0;
  int32_t fcx = 0, fcy = 0;
  if (!PickArc(p, pm, parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7],
               rsx, rsy, rex, rey, int16_t(cx - xmin), int16_t(cy - ymin), int16_t(w),
               kSelectCrossingTolerance, end_mode, close, &fsx, &fsy, &fex, &fey, &fcx, &fcy, &fr, &fw))
    return fail();
  int16_t fmx = rmx, fmy = rmy;
  if (Fits16(fcx) && Fits16(fcy)) project_point_onto_acircle(rmx, rmy, int16_t(fcx), int16_t(fcy), fr, &fmx, &fmy);
  pics.Free(p);
  pics.Free(pm);
  for (int i = 0; i < 4; ++i) pics.Free(parts[i]);
  if (!Paint(work, parts[6], true, xmin, ymin, pics) || !Paint(work, parts[7], true, xmin, ymin, pics) ||
      !Paint(work, parts[4], false, xmin, ymin, pics) || !Paint(work, parts[5], false, xmin, ymin, pics))
    return fail();
  const int32_t out[3][2] = {{fsx + xmin, fsy + ymin}, {fmx + xmin, fmy + ymin}, {fex + xmin, fey + ymin}};
  *osx = int16_t(out[0][0]), *osy = int16_t(out[0][1]);
  *omx = int16_t(out[1][0]), *omy = int16_t(out[1][1]);
  *oex = int16_t(out[2][0]), *oey = int16_t(out[2][1]);
  *owidth = fw;
  for (int i = 0; i < 3; ++i)
    if (out[i][0] < 0 || out[i][0] > int32_t(source->columns) - 1 || out[i][1] < 0 ||
        out[i][1] > int32_t(source->rows) - 1)
      return fail();  // found, but an end lies outside the picture: white, as any failure
  return 1;
}

}  // extern "C"
