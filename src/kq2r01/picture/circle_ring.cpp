/*
 * circle_ring.cpp - circles and arcs of a given line width: outlines, rings, discs and
 * their sectors.
 *
 *   DrawCircleTPicture, DrawDashedCircleTPicture   the whole operation
 *   CircleTracer (shift_circle, circ_bresenham)   one circle as an eight-connected walk
 *   lt_circle                           paints the tables, plain or with a dash pattern
 *   clip_circle                         paints the tables' rows, limited to the arc
 *   ArcSector                           which directions from the centre an arc keeps
 *   DashPattern                         which directions a dash pattern draws
 *
 * The circle of outer radius R is walked once, as one eight-connected path, by a
 * midpoint tracer with second-order differences in fixed point (1024 units per pixel):
 * it starts at the lowest point, first moves right, and changes octant where the
 * decision's differences change sign. Each point is recorded in per-row extent tables
 * of 2R + 3 rows: the leftmost and rightmost x reached. A one-pixel outline also keeps,
 * per row, the smallest right end and the largest left end of the row's runs, so a row
 * crossed twice is painted as exactly those two runs; a ring traces a second circle of
 * radius R - width into the inner tables; a width of 0 keeps only the outermost pixel of
 * each side; a width of R or more paints the disc. Circles of radius 1 and 2 are too
 * small for the tracer's start values and are walked from the midpoint outline's points.
 *
 * An arc keeps the pixels whose direction from the centre lies between the direction of
 * the start point and that of the end point, going round in increasing angle (from the
 * column direction toward the row direction, clockwise as displayed). The test is exact
 * (integer cross products, the centre pixel counting as inside); each row's span is cut
 * where the two boundary lines cross the row, and the pieces inside are painted whole.
 *
 * A dash pattern (DrawDashedCircleTPicture, lt_circle) is laid along the circle through
 * the given point, from the arc's start direction round in increasing angle: its
 * entries are lengths in pixels, positive ones drawn, negative ones gaps, repeating.
 * Each pixel the plain figure paints is kept when the point of its direction on that
 * circle falls in a drawn entry, so a dashed circle is the plain circle filtered by the
 * pattern; runs of kept pixels are painted as spans.
 *
 * Work and memory grow with R: 2 pi R tracer steps and four tables of 2R + 3 entries;
 * radii above kDrawCircleMaxRadius are refused with raster error 8.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/draw_span.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

// Octant moves as (column, row) changes, rows growing downward, and the octants that
// follow when the decision's differences change sign.
struct Octant {
  int sx, sy;    // straight move
  int dx, dy;    // diagonal move
  int first, second;
};
constexpr Octant kOctants[8] = {
    {1, 0, 1, 1, 1, 7},    {0, 1, 1, 1, 0, 2},    {0, 1, -1, 1, 3, 1},   {-1, 0, -1, 1, 2, 4},
    {-1, 0, -1, -1, 5, 3}, {0, -1, -1, -1, 4, 6}, {0, -1, 1, -1, 7, 5},  {1, 0, 1, -1, 6, 0},
};

// The walk of one circle round its centre, in offsets from the centre.
struct CircleTracer {
  int64_t w, o, b, a, v;
  int octant;
  int64_t x, y;

  // shift_circle: the start values for a circle of radius r round a whole-pixel centre,
  // at the offset (0, r).
  void Start(int64_t r) {
    o = -1024;
    w = o - (r * 1024 + 256);
    b = 2048 * r - o;
    v = 4096;
    a = 2048;
    octant = 0;
    x = 0;
    y = r;
  }
  // circ_bresenham: one step.
  void Step() {
    if (w < 0) {
      if (o < 0) {
        octant = kOctants[octant].second;
        v = -v;
        w = -w - b - o;
        a = -a;
        b = b + 2 * o;
        o = -o;
      }
      x += kOctants[octant].sx;
      y += kOctants[octant].sy;
      w = w + o - a;
      o = o - a;
      b = b + a;
    } else {
      if (b < 0) {
        octant = kOctants[octant].first;
        w = o + 3 * v / 8 - w - (a - b) / 2;
        o = o + b + (v - a) / 2;
        b = a - b - v / 2;
        v = -v;
        a = a + v;
      }
      x += kOctants[octant].dx;
      y += kOctants[octant].dy;
      w = w - b - v;
      o = o - a;
      b = b + v;
    }
  }
};

// The walk of a circle as offsets from its centre, starting at (0, r).
std::vector<std::pair<int64_t, int64_t>> CirclePath(int64_t r) {
  std::vector<std::pair<int64_t, int64_t>> path;
  if (r < 3) {
    // The midpoint outline of a tiny circle, in order round the centre from the bottom.
    const std::pair<int64_t, int64_t> r1[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const std::pair<int64_t, int64_t> r2[] = {{0, 2},   {1, 2},   {2, 1},   {2, 0},
                                              {2, -1},  {1, -2},  {0, -2},  {-1, -2},
                                              {-2, -1}, {-2, 0},  {-2, 1},  {-1, 2}};
    if (r == 1) path.assign(std::begin(r1), std::end(r1));
    else if (r == 2) path.assign(std::begin(r2), std::end(r2));
    else path.push_back({0, 0});
    return path;
  }
  CircleTracer t;
  t.Start(r);
  path.push_back({t.x, t.y});
  const int64_t limit = static_cast<int64_t>(2 * M_PI * static_cast<double>(r));
  for (int64_t n = 0; n < limit; ++n) {
    t.Step();
    if (t.x == 0 && t.y == r) break;
    path.push_back({t.x, t.y});
  }
  return path;
}

// Per-row extents of the circle round the centre, rows -R - 1 .. R + 1.
struct ExtentTables {
  int64_t R;
  std::vector<int32_t> outer_left, outer_right, inner_left, inner_right;
  explicit ExtentTables(int64_t r)
      : R(r),
        outer_left(2 * r + 3, INT32_MAX),
        outer_right(2 * r + 3, INT32_MIN),
        inner_left(2 * r + 3, INT32_MAX),
        inner_right(2 * r + 3, INT32_MIN) {}
  size_t Index(int64_t dy) const { return static_cast<size_t>(dy + R + 1); }
  // The tables as lt_circle and clip_circle take them; no inner extents for a disc.
  TPictureCircleTables View(bool inner) {
    return TPictureCircleTables{static_cast<int32_t>(outer_left.size()), outer_left.data(), outer_right.data(),
                                inner ? inner_left.data() : nullptr, inner ? inner_right.data() : nullptr};
  }
};

// Records a walk's smallest and largest x per row into left and right.
void RecordExtents(const std::vector<std::pair<int64_t, int64_t>>& path, ExtentTables& t,
                   std::vector<int32_t>& left, std::vector<int32_t>& right) {
  for (const auto& [x, y] : path) {
    const size_t i = t.Index(y);
    left[i] = std::min<int32_t>(left[i], static_cast<int32_t>(x));
    right[i] = std::max<int32_t>(right[i], static_cast<int32_t>(x));
  }
}

// For a one-pixel outline: per row, the smallest right end and the largest left end of
// the runs the walk makes in that row.
void RecordRuns(const std::vector<std::pair<int64_t, int64_t>>& path, ExtentTables& t) {
  const size_t n = path.size();
  size_t i = 0;
  while (i < n) {
    const int64_t y = path[i].second;
    int64_t lo = path[i].first, hi = lo;
    size_t j = i + 1;
    while (j < n && path[j].second == y) {
      lo = std::min(lo, path[j].first);
      hi = std::max(hi, path[j].first);
      ++j;
    }
    const size_t k = t.Index(y);
    t.inner_left[k] = std::min<int32_t>(t.inner_left[k], static_cast<int32_t>(hi));
    t.inner_right[k] = std::max<int32_t>(t.inner_right[k], static_cast<int32_t>(lo));
    i = j;
  }
}

// The directions an arc keeps: from the start direction round to the end direction in
// increasing angle. All directions when no arc is given or both directions agree.
class ArcSector {
 public:
  ArcSector() = default;
  ArcSector(int64_t sx, int64_t sy, int64_t ex, int64_t ey) : arc_(true), sx_(sx), sy_(sy), ex_(ex), ey_(ey) {
    const __int128 c = Cross(sx, sy, ex, ey);
    const __int128 dot = static_cast<__int128>(sx) * ex + static_cast<__int128>(sy) * ey;
    if (c == 0 && dot > 0) arc_ = false;  // the same direction: the whole circle
    wide_ = c < 0;                         // sweeps more than half a turn
  }
  bool Whole() const { return !arc_; }
  bool Keeps(int64_t dx, int64_t dy) const {
    if (!arc_) return true;
    const bool after_start = Cross(sx_, sy_, dx, dy) >= 0;
    const bool before_end = Cross(dx, dy, ex_, ey_) >= 0;
    return wide_ ? (after_start || before_end) : (after_start && before_end);
  }
  // Columns (offsets) of a row at which Keeps may change: where the two boundary lines
  // cross the row, the pixel there and the next one.
  void Breaks(int64_t dy, std::vector<int64_t>& out) const {
    out.clear();
    out.push_back(0);
    out.push_back(1);
    if (!arc_) return;
    for (int k = 0; k < 2; ++k) {
      const int64_t bx = k ? ex_ : sx_, by = k ? ey_ : sy_;
      if (by == 0) continue;
      const __int128 num = static_cast<__int128>(bx) * dy;
      __int128 q = num / by;
      if ((num % by != 0) && ((num < 0) != (by < 0))) --q;  // floor
      out.push_back(static_cast<int64_t>(q));
      out.push_back(static_cast<int64_t>(q) + 1);
    }
  }

 private:
  static __int128 Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return static_cast<__int128>(ax) * by - static_cast<__int128>(ay) * bx;
  }
  bool arc_ = false, wide_ = false;
  int64_t sx_ = 0, sy_ = 0, ex_ = 0, ey_ = 0;
};

// Paints columns cx + lo .. cx + hi of row cy + dy, keeping only the sector's pixels.
bool PaintSectorSpan(kq2r01::SpanSink& sink, const ArcSector& sector, int64_t cx, int64_t cy, int64_t dy,
                     int64_t lo, int64_t hi, std::vector<int64_t>& breaks) {
  if (lo > hi) return true;
  if (sector.Whole()) return sink.Span(cy + dy, cx + lo, cx + hi);
  sector.Breaks(dy, breaks);
  std::sort(breaks.begin(), breaks.end());
  int64_t start = lo;
  for (size_t i = 0; i <= breaks.size(); ++i) {
    const int64_t next = i < breaks.size() ? breaks[i] : hi + 1;
    if (next <= start) continue;
    const int64_t end = std::min(next - 1, hi);
    if (sector.Keeps(start, dy) && !sink.Span(cy + dy, cx + start, cx + end)) return false;
    start = end + 1;
    if (start > hi) break;
  }
  return true;
}

// Paints the first `rows` rows of the tables (index i is row cy + i - R - 1 where the
// tables hold 2R + 3 rows), limited to the sector: with inner extents the parts from the outer left to the inner left x and
// from the inner right to the outer right x, else the whole row from left to right.
bool PaintTables(const TPictureCircleTables& t, int64_t rows, int64_t cx, int64_t cy, const ArcSector& sector,
                 kq2r01::SpanSink& sink) {
  if (t.rows < 1 || t.outer_left == nullptr || t.outer_right == nullptr) return true;
  rows = std::min<int64_t>(rows, t.rows);
  const int64_t R = (int64_t{t.rows} - 3) / 2;
  const bool inner = t.inner_left != nullptr && t.inner_right != nullptr;
  std::vector<int64_t> breaks;
  const int64_t dy0 = std::max(-R - 1, sink.FirstRow() - cy);
  const int64_t dy1 = std::min(rows - R - 2, sink.LastRow() - cy);
  for (int64_t dy = dy0; dy <= dy1; ++dy) {
    const size_t i = static_cast<size_t>(dy + R + 1);
    if (t.outer_left[i] > t.outer_right[i]) continue;
    if (inner && t.inner_left[i] <= t.inner_right[i]) {
      if (!PaintSectorSpan(sink, sector, cx, cy, dy, t.outer_left[i], t.inner_left[i], breaks) ||
          !PaintSectorSpan(sink, sector, cx, cy, dy, std::max(t.inner_right[i], t.inner_left[i] + 1),
                           t.outer_right[i], breaks))
        return false;
    } else if (!PaintSectorSpan(sink, sector, cx, cy, dy, t.outer_left[i], t.outer_right[i], breaks)) {
      return false;
    }
  }
  return true;
}

// A dash pattern laid along the circle of a radius, from the arc's start direction (the
// column direction for a whole circle) round in increasing angle: entries are lengths
// in pixels along the circumference, a positive one drawn, a negative one a gap, 0
// nothing; the pattern repeats. A pixel is drawn when the point of its direction on that
// circle falls in a drawn entry.
class DashPattern {
 public:
  DashPattern(const int16_t* pattern, int count, double radius, double start) : radius_(radius), start_(start) {
    for (int k = 0; pattern != nullptr && k < count; ++k) {
      if (pattern[k] == 0) continue;
      entries_.push_back({std::abs(static_cast<double>(pattern[k])), pattern[k] > 0});
      total_ += entries_.back().length;
    }
  }
  // A pattern with no length at all is no pattern: the circle is plain.
  bool Plain() const { return total_ <= 0; }
  bool Drawn(int64_t dx, int64_t dy) const {
    double rel = Direction(static_cast<double>(dx), static_cast<double>(dy)) - start_;
    if (rel < 0) rel += 2 * M_PI;
    double at = std::fmod(rel * radius_, total_);
    for (const Entry& e : entries_) {
      if (at < e.length) return e.drawn;
      at -= e.length;
    }
    return entries_.back().drawn;  // rounding at the very end of the cycle
  }
  // The direction of an offset from the centre in [0, 2 pi), from the column direction
  // toward the row direction.
  static double Direction(double dx, double dy) {
    const double a = std::atan2(dy, dx);
    return a < 0 ? a + 2 * M_PI : a;
  }

 private:
  struct Entry {
    double length;
    bool drawn;
  };
  std::vector<Entry> entries_;
  double total_ = 0, radius_, start_;
};

// Hands on the drawn pieces of every span, cut to the picture's columns first.
class DashSink final : public kq2r01::SpanSink {
 public:
  DashSink(kq2r01::SpanSink& out, const DashPattern& dash, int64_t cx, int64_t cy, int64_t columns)
      : out_(out), dash_(dash), cx_(cx), cy_(cy), columns_(columns) {}
  bool Span(int64_t row, int64_t first, int64_t last) override {
    first = std::max<int64_t>(first, 0);
    last = std::min(last, columns_ - 1);
    if (first > last) return true;
    int64_t from = first;
    bool drawn = dash_.Drawn(first - cx_, row - cy_);
    for (int64_t x = first + 1; x <= last + 1; ++x) {
      const bool d = x <= last && dash_.Drawn(x - cx_, row - cy_);
      if (x <= last && d == drawn) continue;
      if (drawn && !out_.Span(row, from, x - 1)) return false;
      from = x;
      drawn = d;
    }
    return true;
  }
  int64_t FirstRow() const override { return out_.FirstRow(); }
  int64_t LastRow() const override { return out_.LastRow(); }

 private:
  kq2r01::SpanSink& out_;
  const DashPattern& dash_;
  int64_t cx_, cy_, columns_;
};

ArcSector SectorOf(const TPictureArcEnds* arc, int64_t cx, int64_t cy) {
  return arc != nullptr ? ArcSector(int64_t{arc->sx} - cx, int64_t{arc->sy} - cy, int64_t{arc->ex} - cx,
                                    int64_t{arc->ey} - cy)
                        : ArcSector();
}

// The circle or arc of DrawCircleTPicture after its special cases, for outer radius R,
// painted through lt_circle. Returns lt_circle's result; throws std::bad_alloc when
// the tables cannot be had.
int TraceCircle(TPicture* picture, int cx, int cy, int64_t R, int64_t width, const TPictureArcEnds* arc,
                const int16_t* pattern, int count, int radius, int colour) {
  tpPictureChanged(picture);
  ExtentTables t(R);
  const auto outer = CirclePath(R);
  RecordExtents(outer, t, t.outer_left, t.outer_right);
  bool inner = true;
  if (width == 1) {
    RecordRuns(outer, t);
  } else if (width == 0) {
    t.inner_left = t.outer_left;
    t.inner_right = t.outer_right;
  } else if (width > 1 && width < R) {
    RecordExtents(CirclePath(R - width), t, t.inner_left, t.inner_right);
  } else {
    inner = false;
  }
  const TPictureCircleTables view = t.View(inner);
  return lt_circle(picture, arc, pattern, count, cx, cy, &view, radius, colour);
}

// DrawCircleTPicture and DrawDashedCircleTPicture under the name of the entry.
int DrawCircle(const char* name, TPicture* picture, int cx, int cy, int px, int py, int width, int sx, int sy,
               int ex, int ey, const int16_t* pattern, int count, int colour) {
  tpPictureChanged(picture);
  if (kq2r01::RefuseWhileRecording(picture, name)) return 0;
  kq2r01::PictureSpanSink sink(picture, colour);
  if (px == cx && py == cy) return sink.Span(cy, cx, cx) ? 1 : 0;
  const bool arc = sx != 0 || sy != 0 || ex != 0 || ey != 0;
  if (arc && ((sx == cx && sy == cy) || (ex == cx && ey == cy))) return 1;
  const double ddx = static_cast<double>(px) - cx, ddy = static_cast<double>(py) - cy;
  const double dist = std::floor(std::sqrt(ddx * ddx + ddy * ddy));
  const double radius = dist + static_cast<double>(static_cast<unsigned>(width) / 2u);
  if (!(radius <= kDrawCircleMaxRadius)) {
    rastLogerr(kRasterErrRange, name);
    return 0;
  }
  const int64_t R = static_cast<int64_t>(radius);
  const TPictureArcEnds ends{sx, sy, ex, ey};
  int ok;
  try {
    ok = TraceCircle(picture, cx, cy, R, width, arc ? &ends : nullptr, pattern, count, static_cast<int>(dist),
                     colour);
  } catch (const std::bad_alloc&) {
    rastLogerr(kRasterErrMemory, name);
    return 0;
  }
  if (!ok) return 0;
  kq2r01::CountPaint(picture, colour);
  return 1;
}

}  // namespace

extern "C" {

/* DrawCircleTPicture: the circle round (cx, cy) through (px, py), widened by width: its
 * outer radius is the distance truncated plus width / 2. With any of sx, sy, ex, ey not
 * 0, only the arc from the direction of (sx, sy) to that of (ex, ey) is painted. 1, or 0
 * when the picture records undo (error 3), the tables cannot be had (error 1), the
 * radius exceeds kDrawCircleMaxRadius (error 8) or a tile fails. */
int DrawCircleTPicture(TPicture* picture, int cx, int cy, int px, int py, int width, int sx, int sy,
                       int ex, int ey, int colour) {
  return DrawCircle("DrawCircleTPicture", picture, cx, cy, px, py, width, sx, sy, ex, ey, nullptr, 0, colour);
}

int DrawDashedCircleTPicture(TPicture* picture, int cx, int cy, int px, int py, int width, int sx, int sy,
                             int ex, int ey, const int16_t* pattern, int count, int colour) {
  return DrawCircle("DrawDashedCircleTPicture", picture, cx, cy, px, py, width, sx, sy, ex, ey, pattern, count,
                    colour);
}

int lt_circle(TPicture* picture, const TPictureArcEnds* arc, const int16_t* pattern, int count, int cx, int cy,
              const TPictureCircleTables* tables, int radius, int colour) {
  tpPictureChanged(picture);
  if (picture == nullptr || tables == nullptr) return 0;
  const ArcSector sector = SectorOf(arc, cx, cy);
  const double start =
      arc != nullptr && !sector.Whole()
          ? DashPattern::Direction(static_cast<double>(arc->sx) - cx, static_cast<double>(arc->sy) - cy)
          : 0.0;
  const DashPattern dash(pattern, count, radius, start);
  if (dash.Plain()) return clip_circle(picture, arc, cx, cy, tables, tables->rows, colour);
  kq2r01::PictureSpanSink paint(picture, colour);
  DashSink sink(paint, dash, cx, cy, picture->columns);
  try {
    return PaintTables(*tables, tables->rows, cx, cy, sector, sink) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    rastLogerr(kRasterErrMemory, "lt_circle");
    return 0;
  }
}

int clip_circle(TPicture* picture, const TPictureArcEnds* arc, int cx, int cy, const TPictureCircleTables* tables,
                int rows, int colour) {
  tpPictureChanged(picture);
  if (picture == nullptr || tables == nullptr) return 0;
  kq2r01::PictureSpanSink sink(picture, colour);
  try {
    return PaintTables(*tables, rows, cx, cy, SectorOf(arc, cx, cy), sink) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    rastLogerr(kRasterErrMemory, "clip_circle");
    return 0;
  }
}

}  // extern "C"
