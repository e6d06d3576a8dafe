/*
 * circle_ring.cpp - circles and arcs of a given line width: outlines, rings, discs and
 * their sectors.
 *
 *   TraceCircle, DrawCircleTPicture     the whole operation
 *   CircleTracer (shift_circle, circ_bresenham)   one circle as an eight-connected walk
 *   ArcSector                           which directions from the centre an arc keeps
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

// The circle or arc of DrawCircleTPicture after its special cases, for outer radius R.
// Returns false when the sink stopped it; throws std::bad_alloc when the tables fail.
bool TraceCircle(int64_t cx, int64_t cy, int64_t R, int64_t width, const ArcSector& sector,
                 kq2r01::SpanSink& sink) {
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
  std::vector<int64_t> breaks;
  const int64_t dy0 = std::max(-R - 1, sink.FirstRow() - cy), dy1 = std::min(R + 1, sink.LastRow() - cy);
  for (int64_t dy = dy0; dy <= dy1; ++dy) {
    const size_t i = t.Index(dy);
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

}  // namespace

extern "C" {

/* DrawCircleTPicture: the circle round (cx, cy) through (px, py), widened by width: its
 * outer radius is the distance truncated plus width / 2. With any of sx, sy, ex, ey not
 * 0, only the arc from the direction of (sx, sy) to that of (ex, ey) is painted. 1, or 0
 * when the picture records undo (error 3), the tables cannot be had (error 1), the
 * radius exceeds kDrawCircleMaxRadius (error 8) or a tile fails. */
int DrawCircleTPicture(TPicture* picture, int cx, int cy, int px, int py, int width, int sx, int sy,
                       int ex, int ey, int colour) {
  static const char kName[] = "DrawCircleTPicture";
  if (kq2r01::RefuseWhileRecording(picture, kName)) return 0;
  kq2r01::PictureSpanSink sink(picture, colour);
  if (px == cx && py == cy) return sink.Span(cy, cx, cx) ? 1 : 0;
  const bool arc = sx != 0 || sy != 0 || ex != 0 || ey != 0;
  if (arc && ((sx == cx && sy == cy) || (ex == cx && ey == cy))) return 1;
  const double ddx = static_cast<double>(px) - cx, ddy = static_cast<double>(py) - cy;
  const double dist = std::floor(std::sqrt(ddx * ddx + ddy * ddy));
  const double radius = dist + static_cast<double>(static_cast<unsigned>(width) / 2u);
  if (!(radius <= kDrawCircleMaxRadius)) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  const int64_t R = static_cast<int64_t>(radius);
  const ArcSector sector = arc ? ArcSector(int64_t{sx} - cx, int64_t{sy} - cy, int64_t{ex} - cx, int64_t{ey} - cy)
                               : ArcSector();
  bool ok;
  try {
    ok = TraceCircle(cx, cy, R, width, sector, sink);
  } catch (const std::bad_alloc&) {
    rastLogerr(kRasterErrMemory, kName);
    return 0;
  }
  if (!ok) return 0;
  kq2r01::CountPaint(picture, colour);
  return 1;
}

}  // extern "C"
