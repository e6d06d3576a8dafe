// Arc picking (see select_arc.h).
#include "src/kq2r01/recog/select_arc.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "src/kq2r01/recog/iapprox.h"
#include "src/kq2r01/recog/pick_state.h"
#include "src/kq2r01/recog/select_geometry.h"
#include "src/kq2r01/recog/select_slices.h"
#include "src/kq2r01/recog/select_vector.h"

namespace {

using kq2r01::recog::ArcQuadrant;
using kq2r01::recog::RowSlice;

// With lo above hi no row passes In, and since the ends are the largest and smallest row, min and
// max over several ranges let a real range win over this one.
constexpr PickRange kEmptyRange{32767, 0};

bool In(const PickRange& r, int32_t row) { return r.lo <= row && row <= r.hi; }
int64_t Sq(int64_t v) { return v * v; }
// A negative distance gives 0 rather than its positive square. With a radius of 5 and a margin of
// 8 the lower limit is 0, so nothing is refused for being too near the centre; squaring -3 would
// have set it to 9.
int32_t SqLimit(int32_t v) { return v < 0 ? 0 : v * v; }

// The four parts: candidates, line, band, sign, transposed frame, range.
struct Part {
  PPicture* q;
  PPicture* r;
  PPicture* band;
  // -1 for the parts left of the centre column in their own frame (left, top), 1 for those right
  // of it (right, bottom).
  int32_t sign;
  bool transposed;
  // In a transposed part these rows are columns of the page.
  PickRange range;
};

// Runs f with the pick state in the part's frame (sign, centre exchanged for top and
// bottom), the state restored after.
template <typename F>
int InFrame(const Part& part, F f) {
  // Slice tests such as good_arc_slice read the sign and centre from globals, so a call that
  // depends on them has to run inside f. A return within f only leaves f, so the centre is swapped
  // back on failure too.
  global_sign = part.sign;
  if (part.transposed) std::swap(acircle.x, acircle.y);
  const int ok = f();
  if (part.transposed) std::swap(acircle.x, acircle.y);
  return ok;
}

}  // namespace

extern "C" {

// Accepts a slice whose middle lies strictly on the global_sign side of the centre column, unless
// both its ends are inside the lower limit or both beyond the upper one. A slice with one end too
// near and the other too far crosses the ring and is kept. Distances are compared squared, which
// needs no root per slice.
int good_arc_slice(int16_t start, int16_t row, int16_t length) {
  // Start 10 and length 5 give the ends 10 and 14 and the middle 12.
  const int32_t a = start, b = start + length - 1, c = start + length / 2;
  if (global_sign > 0 ? !(acircle.x < c) : !(c < acircle.x)) return 0;
  const int64_t dy = Sq(int64_t(acircle.y) - row);
  const int64_t d1 = dy + Sq(int64_t(acircle.x) - a), d2 = dy + Sq(int64_t(acircle.x) - b);
  if (d1 < global_lower_limit && d2 < global_lower_limit) return 0;
  if (d1 > global_upper_limit && d2 > global_upper_limit) return 0;
  return 1;
}

// Works out which rows the arc covers on the left (la, lb) and right (ra, rb) of the centre. The
// arc runs down the left side and up the right one, rows growing downwards. A side takes two
// ranges when the arc both starts and ends on it after passing round the other side; unused ranges
// stay empty.
void arc_picture_limits(int16_t sx, int16_t sy, int16_t ex, int16_t ey, int16_t cx, int16_t cy,
                        PickRange* la, PickRange* lb, PickRange* ra, PickRange* rb, int16_t r) {
  const int16_t top = int16_t(std::max(cy - r, 0)), bottom = int16_t(std::min(cy + r, 32767));
  *la = *lb = *ra = *rb = kEmptyRange;
  // Equal end points mean a full circle, so both sides get their whole height.
  if (sx == ex && sy == ey) {
    *la = *ra = {top, bottom};
    return;
  }
  const int qs = ArcQuadrant(sx, sy, cx, cy), qe = ArcQuadrant(ex, ey, cx, cy);
  auto wrapLeft = [&] {  // the arc leaves the left side, passes the right one and comes back
    *la = {top, ey};
    *lb = {sy, bottom};
    *ra = {top, bottom};
  };
  auto downBoth = [&] {
    *la = {sy, bottom};
    *ra = {ey, bottom};
  };
  auto upBoth = [&] {
    *la = {top, ey};
    *ra = {top, sy};
  };
  auto wrapRight = [&] {
    *la = {top, bottom};
    *ra = {top, sy};
    *rb = {ey, bottom};
  };
  // By the ranges assigned, quadrants 0 and 1 are the upper and lower left, 2 and 3 the upper and
  // lower right. Travel therefore visits them in the order 0, 1, 3, 2.
  switch (qs) {
    case 0:
      if (qe == 0) {
        // Travel in the upper left goes down and to the left. An end further right or higher than
        // the start is thus behind it and is reached only after a full turn; the other
        // same-quadrant tests follow their own direction of travel in the same way.
        if (sx < ex || ey < sy) wrapLeft();
        else *la = {sy, ey};
      } else if (qe == 1) {
        *la = {sy, ey};
      } else {
        downBoth();
      }
      break;
    case 1:
      if (qe == 0) wrapLeft();
      else if (qe == 1) {
        if (ex < sx || ey < sy) wrapLeft();
        else *la = {sy, ey};
      } else {
        downBoth();
      }
      break;
    case 2:
      if (qe == 0 || qe == 1) upBoth();
      else if (qe == 2) {
        if (sx < ex || sy < ey) wrapRight();
        else *ra = {ey, sy};
      } else {
        wrapRight();
      }
      break;
    default:
      if (qe == 0 || qe == 1) upBoth();
      else if (qe == 2) *ra = {ey, sy};
      else if (ex < sx || sy < ey) wrapRight();
      else *ra = {ey, sy};
      break;
  }
}

// Copies the band's runs that lie in the arc's rows and touch the ring into the left or right
// candidate picture, and counts their estimated line widths in hist. The caller passes cx and cy
// exchanged for the transposed band. Returns 0 only when a run cannot be added.
int arc_intersect_picture(PPicture* band, PPicture* left, PPicture* right, int16_t cx, int16_t cy,
                          int16_t r0, const PickRange* la, const PickRange* lb,
                          const PickRange* ra, const PickRange* rb, int32_t* hist) {
  if (band == nullptr || (left == nullptr && right == nullptr) || r0 <= 0) return 1;
  // Spans the four ranges together, gaps included, so the row is tested again with In for its
  // side. If the four are empty, lo is 32767 and hi at most 0, and the loop does not run.
  const int32_t lo = std::max<int32_t>({0, std::min({la->lo, lb->lo, ra->lo, rb->lo})});
  const int32_t hi = std::min<int32_t>(band->rows - 1, std::max({la->hi, lb->hi, ra->hi, rb->hi}));
  for (int32_t row = lo; row <= hi; ++row) {
    for (const kq2r01::recog::PickRun& s : kq2r01::recog::RowRuns(band, row)) {
      PPicture* target = nullptr;
      int32_t d = 0;
      // Runs that reach or cross the centre column go to neither side; there the circle is nearly
      // horizontal and is left to the transposed band.
      if (s.first + s.Length() < cx) {
        if (left != nullptr && (In(*la, row) || In(*lb, row))) target = left, d = cx - s.last;
      } else if (s.first > cx) {
        if (right != nullptr && (In(*ra, row) || In(*rb, row))) target = right, d = s.first - cx;
      }
      if (target == nullptr) continue;
      const int64_t dy = Sq(int64_t(cy) - row);
      const int64_t d1 = dy + Sq(int64_t(s.first) - cx), d2 = dy + Sq(int64_t(s.last) - cx);
      if ((d1 < global_lower_limit && d2 < global_lower_limit) ||
          (d1 > global_upper_limit && d2 > global_upper_limit))
        continue;
      if (!BlackPSlice(target, s.first, int16_t(row), s.Length())) return 0;
      // A row cuts the line at a slant, so the run length is scaled by d / r0, rounded, to get the
      // thickness across the line. A run of 10 at d = 40 on radius 50 counts as (400 + 25) / 50 =
      // 8. A width outside the histogram is not counted, but its run stays in the target.
      const int64_t width = (int64_t(s.Length()) * d + r0 / 2) / r0;
      if (width >= 0 && width < kPickHistSize) ++hist[width];
    }
  }
  return 1;
}

// Empties a short stretch of occupied rows at an arc end. It follows the rows from `from` towards
// `to` until one is empty and removes them if fewer than limit were followed. With limit 6, rows
// 100 to 103 followed by an empty row 104 are erased, while a stretch of six rows stays.
void remove_arc_end_segment(PPicture* line, int16_t from, int16_t to, int16_t limit) {
  if (line == nullptr || line->rows <= 0) return;
  int32_t f = from, t = to, step, stop;
  if (f < t) {
    if (t < 0) return;
    f = std::max(f, 0);
    t = std::min<int32_t>(t, line->rows - 1);
    step = 1;
    // Following limit steps is enough to decide, so a long line is not walked to its end.
    stop = std::min(f + limit, t);
  } else {
    if (f < 0) return;
    t = std::max(t, 0);
    f = std::min<int32_t>(f, line->rows - 1);
    step = -1;
    stop = std::max(f - limit, t);
  }
  if (RowSlice(line, f) == nullptr) return;
  int32_t v = f, followed = 0;
  while (RowSlice(line, v) != nullptr) {
    ++followed;
    if (v == stop) break;
    v += step;
  }
  if (followed >= limit) return;
  for (int32_t u = f, n = 0; n < followed; u += step, ++n) kq2r01::recog::EmptyRow(line, u);
}

// Looks from `from` towards `to` in either direction, `to` itself excluded. Equal arguments find
// nothing, and *row is left alone when the result is 0.
int find_first_slice_in_column(PPicture* picture, int16_t from, int16_t to, int16_t* row) {
  if (picture == nullptr) return 0;
  const int32_t step = from < to ? 1 : -1;
  for (int32_t v = from; v != to; v += step)
    if (RowSlice(picture, v) != nullptr) {
      *row = int16_t(v);
      return 1;
    }
  return 0;
}

// Moves each end point onto the fitted circle, at the nearest occupied row met along the arc. The
// start is searched in the direction of travel and the end against it, going round the four sides
// and finally back to the first. If no trial finds a slice, that end's outputs stay as they were.
void position_arc_end_points(int16_t sx, int16_t sy, int16_t ex, int16_t ey, PPicture* l2,
                             PPicture* r2, PPicture* t2, PPicture* b2, const PickRange* ranges,
                             int16_t* osx, int16_t* osy, int16_t* oex, int16_t* oey) {
  PPicture* parts[4] = {l2, r2, t2, b2};
  const int32_t cx = acircle.x, cy = acircle.y, r = acircle.r;
  // Four sides repeated twice, so code + trial (at most 3 + 4) stays inside the table without a
  // wrap.
  static const int kStartParts[8] = {2, 0, 3, 1, 2, 0, 3, 1};
  static const int kEndParts[8] = {0, 2, 1, 3, 0, 2, 1, 3};
  for (int end = 0; end < 2; ++end) {
    const int32_t x = end ? ex : sx, y = end ? ey : sy;
    const int code = end ? (x < cx ? (y < cy ? 0 : 3) : (y < cy ? 1 : 2))
                         : (x < cx ? (y >= cy ? 1 : 0) : (y < cy ? 3 : 2));
    for (int trial = 0; trial < 5; ++trial) {
      const int part = (end ? kEndParts : kStartParts)[code + trial];
      PPicture* pic = parts[part];
      if (pic == nullptr) continue;
      const int32_t lo = ranges[part].lo, hi = ranges[part].hi;
      const bool side = part < 2;  // left or right: rows are y
      const int32_t c = side ? cy : cx, p = side ? y : x;
      // Increasing rows: start on left and bottom, end on right and top.
      const bool up = end ? (part == 1 || part == 2) : (part == 0 || part == 3);
      int32_t from, to;
      // The first two trials begin at the end point's own coordinate, the next two scan whole
      // sides, and the last takes the first side again from its far end up to the centre.
      if (trial == 0) from = up ? std::max(p, c) : std::min(p, c), to = up ? hi : lo;
      else if (trial == 1) from = p, to = up ? hi : lo;
      else if (trial < 4) from = up ? lo : hi, to = up ? hi : lo;
      else from = up ? lo : hi, to = c;
      if (up ? !(from < to) : !(from > to)) continue;
      int16_t f = 0;
      if (!find_first_slice_in_column(pic, int16_t(from), int16_t(to), &f)) continue;
      // The slice gives only one coordinate; the other comes from the circle. With radius 50 and a
      // row 30 from the centre the root is 40, so the point lies 40 columns to the side.
      const int32_t root = sqrti(int32_t(int64_t(r) * r - Sq(int64_t(f) - (side ? cy : cx))));
      int32_t fx, fy;
      if (part == 0) fx = cx - root, fy = f;
      else if (part == 1) fx = cx + root, fy = f;
      else if (part == 2) fx = f, fy = cy - root;
      else fx = f, fy = cy + root;
      if (end) *oex = int16_t(fx), *oey = int16_t(fy);
      else *osx = int16_t(fx), *osy = int16_t(fy);
      break;
    }
  }
}

// Collects ring candidates around the given circle, fits a circle to them, selects line slices by
// that fit, fits again from those, then refines, trims and settles crossings. l1 to b1 hold
// candidates and l2 to b2 the line; pm, top and bottom work with x and y exchanged. A 0 can mean a
// memory failure or that no fitting arc was found.
int PickArc(PPicture* p, PPicture* pm, PPicture* l1, PPicture* r1, PPicture* t1, PPicture* b1,
            PPicture* l2, PPicture* r2, PPicture* t2, PPicture* b2, int16_t sx, int16_t sy,
            int16_t ex, int16_t ey, int16_t cx, int16_t cy, int16_t w, int16_t k,
            int16_t end_mode, int16_t close, int16_t* osx, int16_t* osy, int16_t* oex,
            int16_t* oey, int32_t* ocx, int32_t* ocy, int16_t* oradius, int16_t* owidth) {
  const int32_t r0 = sqrti(int32_t(Sq(sy - cy) + Sq(sx - cx)));
  if (r0 == 0) return 0;
  PickRange la, lb, ra, rb, ta, tb, ba, bb;
  arc_picture_limits(sx, sy, ex, ey, cx, cy, &la, &lb, &ra, &rb, int16_t(r0));
  // Exchanging x and y reverses the direction of travel, so start and end are exchanged as well.
  arc_picture_limits(ey, ex, sy, sx, cy, cx, &ta, &tb, &ba, &bb, int16_t(r0));
  if (close) {
    // Growing and then thinning closes small gaps in the band. Both operations add to their
    // target, so the band is cleared before it is written back, and the scratch picture is cleared
    // because it collects candidates next.
    for (auto [band, scratch] : {std::pair{p, l1 ? l1 : r1}, std::pair{pm, t1 ? t1 : b1}}) {
      if (band == nullptr || scratch == nullptr) continue;
      if (!ExpandPPicture(band, scratch)) return 0;
      ClearPPicture(band);
      if (!ShrinkPPicture(scratch, band)) return 0;
      ClearPPicture(scratch);
    }
  }
  int32_t hist[kPickHistSize];
  init_hist(hist);
  global_lower_limit = SqLimit(r0 - k);
  global_upper_limit = int32_t(Sq(r0 + k));
  if (!arc_intersect_picture(p, l1, r1, cx, cy, int16_t(r0), &la, &lb, &ra, &rb, hist)) return 0;
  if (!arc_intersect_picture(pm, t1, b1, cy, cx, int16_t(r0), &ta, &tb, &ba, &bb, hist)) return 0;
  auto join = [](const PickRange& a, const PickRange& b) {
    return PickRange{std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
  };
  // Each side's two ranges become one span, the gap between them included: 10 to 40 and 60 to 90
  // join to 10 to 90.
  Part parts[4] = {{l1, l2, p, -1, false, join(la, lb)},
                   {r1, r2, p, 1, false, join(ra, rb)},
                   {t1, t2, pm, -1, true, join(ta, tb)},
                   {b1, b2, pm, 1, true, join(ba, bb)}};
  int32_t m = max_hist(hist);
  // With w = 5 the bound is 7, so a measured width of 8 ends the pick.
  if (m > 3 * w / 2) return 0;
  int16_t limit = int16_t(4 + m);
  acircle = {0, 0, 0};
  _iapprox_init(0);
  sums_using_read_picture(l1, limit, 0);
  sums_using_read_picture(r1, limit, 0);
  sums_using_read_picture(t1, limit, 1);
  sums_using_read_picture(b1, limit, 1);
  _iapprox_circle(0);
  // The fit is dropped when its radius strays from the one the given points imply by more than w.
  if (acircle.r == 0 || std::abs(acircle.r - r0) > w) return 0;
  auto setLimits = [&](int32_t extra) {
    const int32_t r = acircle.r, h = m / 2;
    // Radius 100, m = 5 and extra = 4 give half a width of 2, so the ring runs from 94 to 106,
    // squared.
    global_const = r * r;
    global_lower_limit = SqLimit(r - h - extra);
    global_upper_limit = (r + h + extra) * (r + h + extra);
  };
  setLimits(4);
  // Eight tenths of the radius reaches past the 45 degree point (about 0.71), so neighbouring
  // parts overlap and leave no gap between them.
  int32_t band = 8 * acircle.r / 10;
  // Rows about the centre a part's steps cover: cy - b .. cy + b (cx for top, bottom).
  auto across = [&](const Part& part, int32_t* lo, int32_t* hi) {
    const int32_t c = part.transposed ? acircle.x : acircle.y;
    *lo = std::max<int32_t>(c - band, -32768);
    *hi = std::min<int32_t>(c + band, 32767);
  };
  for (Part& part : parts) {
    int32_t lo, hi;
    across(part, &lo, &hi);
    if (!InFrame(part, [&] { return select_line_slices(part.q, part.r, int16_t(lo), int16_t(hi), limit, good_arc_slice); }))
      return 0;
  }
  for (Part& part : parts)
    if (part.q != nullptr) {
      part.range.lo = int16_t(std::max<int32_t>(part.range.lo, 0));
      part.range.hi = int16_t(std::min<int32_t>(part.range.hi, part.q->rows - 1));
    }
  init_hist(hist);
  {
    const int32_t r = acircle.r, h = m / 2;
    // The ring is narrowed to the line width alone while the histogram is filled again, as the new
    // m is taken from it.
    global_lower_limit = SqLimit(r - h);
    global_upper_limit = (r + h) * (r + h);
  }
  for (Part& part : parts)
    if (!InFrame(part, [&] {
          return slice_context_merge(part.q, part.r, part.range.lo, part.range.hi, limit, good_arc_slice, hist);
        }))
      return 0;
  m = max_hist(hist);
  limit = int16_t(4 + m);
  // Second fit: the line pictures' first slices of effective width (about the first
  // circle, in each part's frame) 1 .. m.
  _iapprox_init(0);
  // The first circle must stay in acircle until the four parts are summed, because the widths are
  // measured about it; only then does _iapprox_circle replace it.
  for (int i = 0; i < 4; ++i)
    InFrame(parts[i], [&] {
      sums_using_column(parts[i].r, parts[i].range.lo, parts[i].range.hi, int16_t(m), i >= 2 ? 1 : 0);
      return 1;
    });
  _iapprox_circle(0);
  if (acircle.r == 0) return 0;
  setLimits(3);
  // across holds band by reference, so the steps from here on use the new circle's reach.
  band = 8 * acircle.r / 10;
  for (Part& part : parts) {
    int32_t lo, hi;
    across(part, &lo, &hi);
    if (!InFrame(part, [&] {
          return refine_line_slices(part.band, part.q, part.r, int16_t(lo), int16_t(hi), limit, good_arc_slice);
        }))
      return 0;
  }
  for (Part& part : parts)
    if (!InFrame(part, [&] {
          return column_context_merge(part.band, part.q, part.r, part.range.lo, part.range.hi, int16_t(m), limit);
        }))
      return 0;
  for (Part& part : parts)
    if (!InFrame(part, [&] { return grow_intersects(part.q, part.r, part.range.lo, part.range.hi, int16_t(m)); }))
      return 0;
  const bool arc = sx != ex || sy != ey;
  if (arc) {
    const int32_t fx = acircle.x, fy = acircle.y;
    auto inRows = [&](int32_t v) { return fy - band < v && v < fy + band; };
    auto inCols = [&](int32_t v) { return fx - band < v && v < fx + band; };
    auto cut = [&](PPicture* pic, int32_t from, int32_t to) {
      remove_arc_end_segment(pic, int16_t(from), int16_t(std::clamp<int32_t>(to, -32768, 32767)), limit);
    };
    // The side is chosen by the given centre, the reach by the fitted one. Each cut runs from the
    // end point into the arc: on the left a start goes down and an end goes up, on the right the
    // reverse.
    if (sx < cx && inRows(sy)) cut(l2, sy, std::min<int32_t>(fy + band, parts[0].range.hi));
    if (ex < cx && inRows(ey)) cut(l2, ey, std::max<int32_t>(fy - band, parts[0].range.lo));
    if (sx > cx && inRows(sy)) cut(r2, sy, std::max<int32_t>(fy - band, parts[1].range.lo));
    if (ex > cx && inRows(ey)) cut(r2, ey, std::min<int32_t>(fy + band, parts[1].range.hi));
    if (sy < cy && inCols(sx)) cut(t2, sx, std::max<int32_t>(fx - band, parts[2].range.lo));
    if (ey < cy && inCols(ex)) cut(t2, ex, std::min<int32_t>(fx + band, parts[2].range.hi));
    if (sy > cy && inCols(sx)) cut(b2, sx, std::min<int32_t>(fx + band, parts[3].range.hi));
    if (ey > cy && inCols(ex)) cut(b2, ex, std::max<int32_t>(fx - band, parts[3].range.lo));
  }
  for (Part& part : parts)
    if (!InFrame(part, [&] {
          return trim_bends(part.band, part.q, part.r, part.range.lo, part.range.hi, x_on_acircle, limit);
        }))
      return 0;
  if (arc && (end_mode == 0 || end_mode == 1)) {
    const PickRange ranges[4] = {parts[0].range, parts[1].range, parts[2].range, parts[3].range};
    // This runs outside InFrame because it needs the centre in page coordinates.
    position_arc_end_points(sx, sy, ex, ey, l2, r2, t2, b2, ranges, osx, osy, oex, oey);
  }
  for (Part& part : parts) {
    const int ok = InFrame(part, [&] {
      int32_t failed = 0;
      PickIntersect* list = locate_intersects(part.band, part.q, part.r, part.range.lo, part.range.hi, &failed);
      if (failed) return 0;
      // A null list without the failure flag means there are no crossings to settle, which counts
      // as success.
      if (list == nullptr) return 1;
      int done = reinstate_shared_segments(part.q, part.r, list);
      if (done) {
        locate_int_start_and_end(part.q, part.range.lo, part.range.hi, list);
        done = process_intersects(part.band, part.q, part.r, limit, x_on_acircle, list);
      }
      free_intersects(list);
      return done;
    });
    // Width, centre and radius are written only once the four parts have succeeded, but the end
    // points may already have been set when a part fails here.
    if (!ok) return 0;
  }
  *owidth = int16_t(m);
  *ocx = acircle.x;
  *ocy = acircle.y;
  *oradius = acircle.r;
  return 1;
}

}  // extern "C"
