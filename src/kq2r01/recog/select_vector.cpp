// Vector picking and the merge, growth, bend and crossing steps (see select_vector.h).
#include "src/kq2r01/recog/select_vector.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/iapprox.h"
#include "src/kq2r01/recog/pick_state.h"
#include "src/kq2r01/recog/recog_heap.h"
#include "src/kq2r01/recog/select_geometry.h"

namespace {

using kq2r01::recog::EmptyRow;
using kq2r01::recog::MoveRowWhole;
using kq2r01::recog::RowSlice;

using Run = kq2r01::recog::PickRun;
// Returns the row as copied runs, so a caller can blacken or whiten that row while still walking
// the list it read before.
inline std::vector<Run> Runs(PPicture* p, int32_t row) { return kq2r01::recog::RowRuns(p, row); }

// Callers also ask about the row just outside a run, such as a - 1 with a at 0, and count on a
// null slice there.
bool Has(PPicture* p, int32_t row) { return RowSlice(p, row) != nullptr; }

// Hands effective_width the inclusive length, so a slice 10 .. 13 goes in as 4. Callers treat a
// result below 1 as unusable.
int32_t Width(const PSlice* s) { return effective_width(s->last - s->first + 1, s->first, s->last); }
int32_t Width(const Run& s) { return effective_width(s.Length(), s.first, s.last); }
// Rounds down on an even length: 10 .. 13 gives 11. column_context_merge uses first + length / 2,
// which gives 12 for the same slice.
int32_t Centre(const PSlice* s) { return s->first + (s->last - s->first) / 2; }

// Turns inclusive columns a .. b into start and length, so 4 .. 7 becomes 4 columns from 4. A zero
// answer means failure, and the steps below pass it up at once.
int Add(PPicture* p, int32_t row, int32_t a, int32_t b) {
  return BlackPSlice(p, int16_t(a), int16_t(row), int16_t(b - a + 1));
}
int Remove(PPicture* p, int32_t row, int32_t a, int32_t b) {
  return WhitePSlice(p, int16_t(a), int16_t(row), int16_t(b - a + 1));
}
// Moves every slice of row from one picture to the other, joining what the target holds.
int MoveRowJoin(PPicture* from, PPicture* to, int32_t row) {
  // The source row is emptied only after every run has reached the target, so a failure part way
  // loses no slice of the source.
  for (const Run& s : Runs(from, row))
    if (!Add(to, row, s.first, s.last)) return 0;
  return EmptyRow(from, row);
}

// The rows of a range inside the picture.
bool Range(const PPicture* p, int32_t first, int32_t last, int32_t* lo, int32_t* hi) {
  // A null picture, or a range wholly outside the rows, answers false; the steps below then return
  // early without touching a slice.
  if (p == nullptr) return false;
  *lo = std::max<int32_t>(first, 0);
  *hi = std::min<int32_t>(last, p->rows - 1);
  return *lo <= *hi;
}

// First slice of row overlapping columns a .. b, or null.
PSlice* Overlapping(PPicture* p, int32_t row, int32_t a, int32_t b) {
  // Both ends are inclusive: 5 .. 8 overlaps 8 .. 12 through column 8, while 5 .. 7 does not.
  for (PSlice* s = RowSlice(p, row); s != nullptr; s = s->next)
    if (s->last >= a && s->first <= b) return s;
  return nullptr;
}
// First slice of row whose first + length reaches column c.
PSlice* Reaching(PPicture* p, int32_t row, int32_t c) {
  // A slice ending one column short of c already counts, and so does one lying wholly to the right
  // of c. For c = 10 both 3 .. 9 and 15 .. 20 qualify, and the earlier in the chain wins.
  for (PSlice* s = RowSlice(p, row); s != nullptr; s = s->next)
    if (s->last + 1 >= c) return s;
  return nullptr;
}

// Widths outside 1 .. kPickHistSize - 1 are dropped rather than clamped, which keeps the index
// inside the histogram and leaves entry 0 alone.
void CountWidth(int32_t* hist, int32_t e) {
  if (e >= 1 && e < kPickHistSize) ++hist[e];
}


}  // namespace

extern "C" {

// Works in two passes. The first settles each row as either line or candidate, so that q and r no
// longer share a row; the second reduces every remaining line row to one run and counts its width
// in hist. The second pass depends on the first, since it looks at r alone. Returns 0 only when a
// picture edit fails.
int slice_context_merge(PPicture* q, PPicture* r, int16_t first, int16_t last, int16_t limit,
                        PickSliceTest test, int32_t* hist) {
  int32_t lo, hi;
  if (q == nullptr || r == nullptr || !Range(q, first, last, &lo, &hi)) return 1;
  for (int32_t row = lo; row <= hi; ++row) {
    std::vector<Run> qs = Runs(q, row);
    if (qs.empty()) continue;
    std::vector<Run> rs = Runs(r, row);
    if (rs.empty()) {
      // Only candidates here: two or more runs become one by filling the gaps between the
      // outermost columns.
      if (qs.size() >= 2 && !Add(q, row, qs.front().first, qs.back().last)) return 0;
      continue;
    }
    const int32_t a = std::min(qs.front().first, rs.front().first);
    const int32_t b = std::max(qs.back().last, rs.back().last);
    // The span of the line's runs decides, gaps included. A line at 10 .. 11 spans 2 columns, so
    // the whole stretch a .. b becomes candidate; at 10 .. 12 it spans 3, and the candidates of
    // the row are cleared instead.
    if (rs.back().last - rs.front().first + 1 < 3) {
      if (!Add(q, row, a, b) || !Remove(r, row, a, b)) return 0;
    } else if (!Remove(q, row, a, b)) {
      return 0;
    }
  }
  for (int32_t row = lo; row <= hi; ++row) {
    std::vector<Run> rs = Runs(r, row);
    if (rs.empty()) continue;
    if (rs.size() == 1) {
      CountWidth(hist, Width(rs[0]));
      continue;
    }
    const int32_t a = rs.front().first, b = rs.back().last;
    const int32_t e = effective_width(b - a + 1, a, b);
    // The width is taken over the whole stretch with its gaps, as if the runs were already joined.
    const bool outside = e > limit || e < 1;
    if (rs.size() == 2 && outside) {
      const bool p1 = test(rs[0].first, int16_t(row), rs[0].Length()) != 0;
      const bool p2 = test(rs[1].first, int16_t(row), rs[1].Length()) != 0;
      // The test cannot choose between the two runs when both pass or both fail, so the joined
      // stretch goes to the candidates.
      if (p1 == p2) {
        if (!Add(q, row, a, b) || !Remove(r, row, a, b)) return 0;
      } else {
        const Run& keep = p1 ? rs[0] : rs[1];
        const Run& drop = p1 ? rs[1] : rs[0];
        // The rejected run is erased from the line without being added to q, so it is in neither
        // picture afterwards.
        if (!Remove(r, row, drop.first, drop.last)) return 0;
        CountWidth(hist, Width(keep));
      }
    } else if (outside) {
      if (!Add(q, row, a, b) || !Remove(r, row, a, b)) return 0;
    } else {
      // The joined stretch fits the limit, so the gaps are filled and the row counts once, with
      // its joined width.
      if (!Add(r, row, a, b)) return 0;
      CountWidth(hist, e);
    }
  }
  return 1;
}

// Answers 1 when nothing speaks against slice: the band row is empty, at most one band slice meets
// it, or neither r nor q has a slice on that row. Otherwise slice spans a gap in the band. With
// slice 10 .. 30 and band slices 8 .. 14 and 25 .. 33, the neighbour must cover 8 .. 33.
int overlap_accounted_for(PPicture* p, PPicture* q, PPicture* r, const PSlice* slice,
                          int16_t row) {
  if (!Has(p, row)) return 1;
  PSlice* p1 = nullptr;
  PSlice* p2 = nullptr;
  int count = 0;
  for (PSlice* s = RowSlice(p, row); s != nullptr; s = s->next) {
    if (s->last < slice->first || s->first > slice->last) continue;
    if (p1 == nullptr) p1 = s;
    p2 = s;
    ++count;
  }
  if (count <= 1) return 1;
  // The slice bridges a gap of the band on the neighbour row: the neighbour's line (or
  // candidate) slice must bridge it too.
  const PSlice* n = RowSlice(r, row);
  // The line has priority; the candidates are asked only when the line has no slice on this row.
  // Just the first slice of the row is compared.
  if (n == nullptr) n = RowSlice(q, row);
  if (n == nullptr) return 1;
  return n->first <= p1->first && n->last >= p2->last ? 1 : 0;
}

// Looks at the first slice of each row only, so it expects rows already reduced to one run, as
// slice_context_merge leaves them. The first pass swaps rows between q and r by the test; the
// second checks the settled line against its neighbour rows, which is why it cannot be folded into
// the first.
int refine_line_slices(PPicture* p, PPicture* q, PPicture* r, int16_t first, int16_t last,
                       int16_t limit, PickSliceTest test) {
  int32_t lo, hi;
  if (p == nullptr || q == nullptr || r == nullptr || last < 0 || !Range(p, first, last, &lo, &hi))
    return 1;
  for (int32_t row = lo; row <= hi; ++row) {
    const PSlice* rs = RowSlice(r, row);
    if (rs == nullptr) {
      const PSlice* qs = RowSlice(q, row);
      if (qs == nullptr) continue;
      const Run s{qs->first, qs->last};
      const int32_t e = Width(s);
      // Promotion needs both the test and a width of 1 .. limit, while a line slice is demoted by
      // the test alone.
      if (test(s.first, int16_t(row), s.Length()) && e >= 1 && e <= limit) {
        if (!Add(r, row, s.first, s.last) || !Remove(q, row, s.first, s.last)) return 0;
      }
    } else {
      // The columns are copied because Remove rewrites the row that rs points into.
      const Run s{rs->first, rs->last};
      if (!test(s.first, int16_t(row), s.Length())) {
        if (!Add(q, row, s.first, s.last) || !Remove(r, row, s.first, s.last)) return 0;
      }
    }
  }
  for (int32_t row = lo; row <= hi; ++row) {
    const PSlice* rs = RowSlice(r, row);
    if (rs == nullptr) continue;
    // A copy again, as the slice is used after its row may have changed. Rows demoted earlier in
    // this pass are seen by later rows as candidates.
    const PSlice s = *rs;
    bool ok = true;
    // Neighbours outside lo .. hi are not consulted, so the first and last rows are checked on one
    // side only.
    if (row > lo) ok = overlap_accounted_for(p, q, r, &s, int16_t(row - 1)) != 0;
    if (ok && row < hi) ok = overlap_accounted_for(p, q, r, &s, int16_t(row + 1)) != 0;
    if (!ok && (!Add(q, row, s.first, s.last) || !Remove(r, row, s.first, s.last))) return 0;
  }
  return 1;
}

// First turns short line runs into candidates, then turns short candidate pieces into line. The
// order matters: the second pass measures candidate pieces after the first has lengthened them, so
// a line fragment between two pieces is judged as part of the whole.
int column_context_merge(PPicture* p, PPicture* q, PPicture* r, int16_t first, int16_t last,
                         int16_t m, int16_t limit) {
  int32_t lo, hi;
  if (p == nullptr || q == nullptr || r == nullptr || !Range(r, first, last, &lo, &hi)) return 1;
  for (int32_t a = lo; a <= hi;) {
    if (!Has(r, a)) { ++a; continue; }
    int32_t g = a;
    while (g <= hi && Has(r, g)) ++g;
    // Centres here as first + length / 2.
    const PSlice* sa = RowSlice(r, a);
    const PSlice* sb = RowSlice(r, g - 1);
    const int32_t ca2 = sa->first + (sa->last - sa->first + 1) / 2;
    const int32_t cb2 = sb->first + (sb->last - sb->first + 1) / 2;
    // The length follows the slant of the run: 3 rows whose end centres lie 4 columns apart count
    // as 5, the root of 9 + 16.
    int64_t len = g - a;
    if (ca2 != cb2) len = kq2r01::recog::SqrtRound64(int64_t(g - a) * (g - a) + int64_t(ca2 - cb2) * (ca2 - cb2));
    // Runs shorter than 3 go regardless of what surrounds them; those up to m go only when
    // candidates continue directly above and below.
    const bool move = len < 3 || (len <= m && Has(q, a - 1) && Has(q, g));
    if (move)
      for (int32_t v = a; v < g; ++v)
        if (!MoveRowJoin(r, q, v)) return 0;
    a = g;
  }
  for (int32_t a = lo; a <= hi;) {
    if (!Has(q, a)) { ++a; continue; }
    int32_t g = a, lmax = 0;
    while (g <= hi && Has(q, g)) {
      const PSlice* s = RowSlice(q, g);
      // Takes the first slice of each row as its length, not its effective width.
      lmax = std::max<int32_t>(lmax, s->last - s->first + 1);
      ++g;
    }
    // A piece of one or two rows joins the line only if it is narrow enough and the line touches
    // at least one of its ends.
    if (g - a < 3 && lmax <= m + limit && (Has(r, a - 1) || Has(r, g))) {
      const PSlice sa = *RowSlice(q, a), sg = *RowSlice(q, g - 1);
      // The top slice is checked against the row above and the bottom slice against the row below,
      // so a piece bridging a band gap that its neighbour does not bridge stays a candidate.
      if (overlap_accounted_for(p, q, r, &sa, int16_t(a - 1)) &&
          overlap_accounted_for(p, q, r, &sg, int16_t(g)))
        for (int32_t v = a; v < g; ++v)
          if (!MoveRowJoin(q, r, v)) return 0;
    }
    a = g;
  }
  return 1;
}

// Clears line runs that touch either end of the range and reports where the line should end
// instead. With first = 0, a run on rows 0 .. 4 and m = 3, the end becomes 5 if row 5 has
// candidates, else 2. An end the line does not touch stays put when candidates are there, and is
// otherwise marked 32767. The rows are not clamped here.
int relimit_and_remove_end_segments(PPicture* q, PPicture* r, int16_t first, int16_t last,
                                    int16_t* first_end, int16_t* last_end, int16_t m) {
  if (r == nullptr) return 1;
  if (!Has(r, first)) {
    *first_end = Has(q, first) ? first : kPickUnknownStart;
  } else {
    int32_t g = first;
    while (g <= last && Has(r, g)) ++g;
    // The line fills the whole range, so there is no inner row at which it could end.
    if (g > last) return 0;
    for (int32_t v = first; v < g; ++v)
      if (!EmptyRow(r, v)) return 0;
    *first_end = int16_t(Has(q, g) ? g : g - m);
  }
  if (!Has(r, last)) {
    *last_end = Has(q, last) ? last : kPickUnknownStart;
  } else {
    int32_t s = last;
    while (s >= first && Has(r, s)) --s;
    if (s < first) return 0;
    for (int32_t v = s + 1; v <= last; ++v)
      if (!EmptyRow(r, v)) return 0;
    *last_end = int16_t(Has(q, s) ? s : s + m);
  }
  return 1;
}

// Replaces ends marked 32767 by the nearest candidate row, searching inwards. The two sides
// differ: no row for the first end returns 0, while no row for the last end leaves the mark in
// place.
int position_relimit_end_points(PPicture* q, int16_t first, int16_t last, int16_t* first_end,
                                int16_t* last_end) {
  const bool first_unknown = *first_end == kPickUnknownStart;
  const bool last_unknown = *last_end == kPickUnknownStart;
  if (first_unknown) {
    int32_t v = first;
    while (v <= last - 1 && !Has(q, v)) ++v;
    if (v > last - 1) return 0;
    *first_end = int16_t(v);
  }
  if (last_unknown) {
    int32_t v = last;
    while (v >= first + 1 && !Has(q, v)) --v;
    if (v >= first + 1) *last_end = int16_t(v);
  }
  // With both ends unknown, at least one row between them must be free of candidates. Candidates
  // on every row 3 .. 9 give the ends 3 and 9 but the answer 0.
  if (first_unknown && last_unknown) {
    for (int32_t v = *first_end; v < *last_end; ++v)
      if (!Has(q, v)) return 1;
    return 0;
  }
  return 1;
}

// Extends each candidate piece into the line above and below it for as long as the line narrows
// gently away from the piece, which takes back the flared rows next to a crossing.
int grow_intersects(PPicture* q, PPicture* r, int16_t first, int16_t last, int16_t m) {
  int32_t lo, hi;
  if (q == nullptr || r == nullptr || !Range(q, first, last, &lo, &hi)) return 1;
  for (int32_t a = lo; a <= hi;) {
    if (!Has(q, a)) { ++a; continue; }
    int32_t g = a, wmax = 0;
    while (g <= hi && Has(q, g)) {
      for (PSlice* s = RowSlice(q, g); s != nullptr; s = s->next) wmax = std::max(wmax, Width(s));
      ++g;
    }
    if (g > hi) break;  // a piece reaching the last row is left alone
    int32_t next = g + 1;
    // Pieces whose widest slice reaches 2 * m + 10 do not grow; with m = 4 that is 18.
    if (wmax < 2 * m + 10) {
      // Upwards from row a.
      int32_t w = Width(RowSlice(q, a));
      if (w > m) {
        bool equal_before = false;
        for (int32_t v = a - 1; v >= lo; --v) {
          const PSlice* s = RowSlice(r, v);
          if (s == nullptr) break;
          const int32_t wr = Width(s);
          // Each row taken must be wider than m and 0 to 2 narrower than the one before. With m =
          // 4 and a start width of 10, rows of 9, 9, 7, 7 are taken, and a third 7 stops the
          // growth because only one equal step in succession is allowed.
          if (wr <= m || w - wr < 0 || w - wr > 2) break;
          if (wr == w && equal_before) break;
          equal_before = wr == w;
          if (!MoveRowWhole(r, q, v)) return 0;
          w = wr;
        }
      }
      // Downwards from row g - 1.
      w = Width(RowSlice(q, g - 1));
      if (w > m) {
        bool equal_before = false;
        int32_t v = g;
        for (; v <= hi; ++v) {
          const PSlice* s = RowSlice(r, v);
          if (s == nullptr) break;
          const int32_t wr = Width(s);
          if (wr <= m || w - wr < 0 || w - wr > 2) break;
          if (wr == w && equal_before) break;
          equal_before = wr == w;
          if (!MoveRowWhole(r, q, v)) return 0;
          w = wr;
        }
        // v is the first row not taken, so the walk resumes beyond the rows just moved and does
        // not treat them as a new piece.
        next = v + 2;
      }
    }
    a = next;
  }
  return 1;
}

// Empties rows from an end inwards until a slice centre lies within 1 column of f. Centres off by
// 5, 3 and 1 lose the first two rows. If no row comes that close, the whole run is emptied.
int trim_vector_bends(PPicture* r, int16_t first, int16_t last, PickPosition f, int trim_start,
                      int trim_end) {
  int32_t a = first, e = last;
  if (trim_start) {
    int32_t v = a;
    while (v <= e && !(RowSlice(r, v) && std::abs(Centre(RowSlice(r, v)) - f(v)) < 2)) ++v;
    for (int32_t u = a; u < v && u <= e; ++u)
      if (!EmptyRow(r, u)) return 0;
    a = v;
  }
  // Needs at least two rows left, so a single row that survived the start trim is kept.
  if (trim_end && e - a > 0) {
    int32_t v = e;
    while (v >= a && !(RowSlice(r, v) && std::abs(Centre(RowSlice(r, v)) - f(v)) < 2)) --v;
    for (int32_t u = std::max(v + 1, a); u <= e; ++u)
      if (!EmptyRow(r, u)) return 0;
  }
  return 1;
}

// After clearing narrow candidates, walks the line run by run. A run ends at an empty row or at a
// sideways jump that the band confirms; it is then offered to remove_poorly_angled_segment, and
// what stays may be trimmed at the ends flagged as bends.
int trim_bends(PPicture* p, PPicture* q, PPicture* r, int16_t first, int16_t last,
               PickPosition f, int16_t limit) {
  int32_t lo, hi;
  if (p == nullptr || q == nullptr || r == nullptr || !Range(r, first, last, &lo, &hi)) return 1;
  // Stray candidates: pieces whose every slice is no longer than the limit.
  for (int32_t a = lo; a <= hi;) {
    if (!Has(q, a)) { ++a; continue; }
    int32_t g = a;
    bool narrow = true;
    while (g <= hi && Has(q, g)) {
      for (PSlice* s = RowSlice(q, g); s != nullptr; s = s->next)
        if (s->last - s->first + 1 > limit) narrow = false;
      ++g;
    }
    if (narrow)
      for (int32_t v = a; v < g; ++v)
        if (!EmptyRow(q, v)) return 0;
    a = g;
  }
  // The bend flags lead to trimming only when acircle.r is nonzero; otherwise they have no effect.
  const bool circle = acircle.r != 0;
  int32_t a = -1, ca = 0;
  int bend_start = 0, bend_end = 0;
  // Runs one row past hi, where rt is null, so that a run reaching the last row is closed by the
  // same code as the others.
  for (int32_t t = lo; t <= hi + 1; ++t) {
    const PSlice* rt = t <= hi ? RowSlice(r, t) : nullptr;
    const bool in_run = a >= 0;
    if (rt != nullptr && !in_run) {
      a = t;
      ca = Centre(rt);
      bend_start = 0;
      // The start counts as a possible bend only when no candidate overlaps it from above; then
      // the band on that row decides.
      if (t > 0 && Overlapping(q, t - 1, rt->first, rt->last) == nullptr)
        bend_start = good_overlapping_slice(p, int16_t(t - 1), rt, 2);
      continue;
    }
    if (rt != nullptr && in_run) {
      if (a == 0) continue;  // a run starting on row 0 is never split
      const PSlice* rp = RowSlice(r, t - 1);
      // With the previous slice at 10 .. 12, one starting at 14 still connects and one starting at
      // 15 is apart.
      const bool apart = rp->last < rt->first - 2 || rt->last + 2 < rp->first;
      if (!apart) continue;
      // Copies, because the segment removal and the trimming below may rewrite the rows these
      // slices belong to.
      const PSlice prev = *rp, cur = *rt;
      const int band_here_near_prev = good_overlapping_slice(p, int16_t(t), &prev, 2);
      const int band_prev_near_here = good_overlapping_slice(p, int16_t(t - 1), &cur, 2);
      if (!band_here_near_prev && band_prev_near_here) {
        a = t;
        ca = Centre(&cur);
        bend_start = 1;
      } else if (band_here_near_prev) {
        // The band carries on below the previous slice, so the rows a .. t - 1 are closed as a
        // segment. If it is moved away there is nothing left to trim, hence the cleared flags.
        const int moved = remove_poorly_angled_segment(q, r, ca, int16_t(a), Centre(&prev),
                                                       int16_t(t - 1), f);
        if (moved) bend_start = 0;
        bend_end = moved ? 0 : 1;
        if (circle && (bend_start || bend_end) &&
            !trim_vector_bends(r, int16_t(a), int16_t(t - 1), f, bend_start, bend_end))
          return 0;
        a = t;
        ca = Centre(&cur);
      }
      continue;
    }
    if (rt == nullptr && in_run) {
      const int32_t e = t - 1;
      const PSlice re = *RowSlice(r, e);
      bend_end = 0;
      // At the extra row past hi there is nothing to compare with, so bend_end stays 0.
      if (t <= hi && Overlapping(q, t, re.first, re.last) == nullptr)
        bend_end = good_overlapping_slice(p, int16_t(t), &re, 2);
      if (remove_poorly_angled_segment(q, r, ca, int16_t(a), Centre(&re), int16_t(e), f))
        bend_start = bend_end = 0;
      if (circle && (bend_start || bend_end) &&
          !trim_vector_bends(r, int16_t(a), int16_t(e), f, bend_start, bend_end))
        return 0;
      a = -1;
    }
  }
  return 1;
}

void free_intersects(PickIntersect* list) {
  while (list != nullptr) {
    // The link is read before the record is released. A null list is fine.
    PickIntersect* next = list->next;
    kq2r01::recog::RecogHeapFree(list);
    list = next;
  }
}

// Finds where the line breaks off into candidates and where it resumes. New records go to the
// front, so list is always the latest one, and open tells whether its end row is still to be
// found. Some records may keep an unknown row, which locate_int_start_and_end fills in afterwards.
PickIntersect* locate_intersects(PPicture* p, PPicture* q, PPicture* r, int16_t first,
                                 int16_t last, int32_t* failed) {
  *failed = 0;
  int32_t lo, hi;
  if (p == nullptr || q == nullptr || r == nullptr || !Range(r, first, last, &lo, &hi)) return nullptr;
  PickIntersect* list = nullptr;
  bool open = false;
  auto push = [&](int16_t start) -> PickIntersect* {
    auto* rec = static_cast<PickIntersect*>(kq2r01::recog::RecogHeapAlloc(sizeof(PickIntersect)));
    if (rec == nullptr) return nullptr;
    *rec = PickIntersect{};
    rec->next = list;
    rec->start_row = start;
    rec->end_row = kPickUnknownEnd;
    list = rec;
    return rec;
  };
  auto fail = [&]() -> PickIntersect* {
    rastLogerr(1, "locate_intersects");
    free_intersects(list);
    *failed = 1;
    return nullptr;
  };
  bool prev_r = false;
  for (int32_t t = lo; t <= hi; ++t) {
    const PSlice* rt = RowSlice(r, t);
    if (rt == nullptr && prev_r) {
      const PSlice* rp = RowSlice(r, t - 1);
      const PSlice* qs = Overlapping(q, t, rp->first, rp->last);
      if (qs != nullptr) {
        // The band run is looked up on the line's last row, not on the crossing's first, and its
        // columns are copied into the record.
        const PSlice* ps = Reaching(p, t - 1, qs->first);
        if (ps != nullptr) {
          PickIntersect* rec = push(int16_t(t));
          if (rec == nullptr) return fail();
          rec->has_start_candidate = 1;
          rec->has_band_before = 1;
          rec->band_before_first = ps->first;
          rec->band_before_last = ps->last;
          open = true;
        }
      }
    } else if (rt != nullptr && !prev_r) {
      // An open record may cover several candidate pieces. With a start at 10, candidates on 10 ..
      // 12, 15 .. 16 and 18 .. 19 and the line back at 20, the records become 10 .. 12 and 15 ..
      // 16, and one from 18 stays open to be closed at 19 below.
      if (open) {
        // Follow the open record through the gap in the candidates.
        int32_t v = list->start_row;
        while (v < t && Has(q, v)) ++v;
        if (v < t) {
          list->end_row = int16_t(v - 1);
          open = false;
          for (; v < t; ++v)
            if (Has(q, v)) {
              if (push(int16_t(v)) == nullptr) return fail();
              open = true;
              // Further gaps of this record are closed later in the same way.
              int32_t u = v;
              while (u < t && Has(q, u)) ++u;
              if (u < t) {
                list->end_row = int16_t(u - 1);
                open = false;
              }
              v = u;
            }
        }
      }
      if (t > 0) {
        const PSlice* qs = Overlapping(q, t - 1, rt->first, rt->last);
        const PSlice* ps = qs ? Reaching(p, t, qs->first) : nullptr;
        if (ps != nullptr) {
          // The candidates lead into the line but no break was recorded above them, so the record
          // starts with an unknown start row.
          if (!open) {
            if (push(kPickUnknownStart) == nullptr) return fail();
          }
          list->end_row = int16_t(t - 1);
          list->has_end_candidate = 1;
          list->has_band_after = 1;
          list->band_after_first = ps->first;
          list->band_after_last = ps->last;
          open = false;
        }
      }
    }
    prev_r = rt != nullptr;
  }
  return list;
}

// Fills in a single unknown end by following the candidates from the known one. It should run
// before process_intersects, which skips records with an unknown row.
void locate_int_start_and_end(PPicture* q, int16_t first, int16_t last, PickIntersect* list) {
  for (PickIntersect* rec = list; rec != nullptr; rec = rec->next) {
    if (rec->end_row == kPickUnknownEnd && rec->start_row != kPickUnknownStart) {
      int32_t v = rec->start_row;
      while (v < last && Has(q, v)) ++v;
      // Stops before the first gap: start 5 with candidates on 5 .. 8 gives 8. If the start row
      // itself has no candidates the end becomes 4, an empty range that process_intersects passes
      // over.
      rec->end_row = int16_t(v < last || !Has(q, v) ? v - 1 : last);
    }
    if (rec->start_row == kPickUnknownStart && rec->end_row != kPickUnknownEnd) {
      int32_t v = rec->end_row;
      while (v > first && Has(q, v)) --v;
      rec->start_row = int16_t(v > first || !Has(q, v) ? v + 1 : first);
    }
  }
}

}  // extern "C"

namespace {

// x of the straight edge from (r0, x0) to (r1, x1) at row v.
int32_t EdgeAt(int32_t r0, int32_t x0, int32_t r1, int32_t x1, int32_t v) {
  // Avoids a division by zero when both points share a row.
  if (r1 == r0) return x0;
  // The product is taken in 64 bits and the division drops the fraction: from (10, 100) to (14,
  // 110), row 11 gives 102 and row 12 gives 105.
  return int32_t(x0 + int64_t(x1 - x0) * (v - r0) / (r1 - r0));
}

bool Near(int32_t a, int32_t b, int32_t tol) { return std::abs(a - b) <= tol; }

// Removes rec2 from the list.
void Unlink(PickIntersect** list, PickIntersect* rec2) {
  // Walks the links themselves, so the first record needs no special case. A record not reachable
  // from the given link is left untouched.
  for (PickIntersect** at = list; *at != nullptr; at = &(*at)->next)
    if (*at == rec2) {
      *at = rec2->next;
      kq2r01::recog::RecogHeapFree(rec2);
      return;
    }
}

// Tests the line run rows lo .. hi against the edge from (r0, x0) to (r1, x1): with
// left set every row's first column at or left of the edge, else every last column at
// or right of it.
bool RunAlongEdge(PPicture* r, int32_t lo, int32_t hi, int32_t r0, int32_t x0, int32_t r1,
                  int32_t x1, bool left) {
  // Every row lo .. hi must hold a line slice, since s is used unchecked; the callers pass
  // unbroken runs.
  for (int32_t v = lo; v <= hi; ++v) {
    const PSlice* s = RowSlice(r, v);
    const int32_t x = EdgeAt(r0, x0, r1, x1, v);
    if (left ? s->first > x : s->last < x) return false;
  }
  return true;
}

}  // namespace

extern "C" {

// Handles crossings where one side's line run is as wide as the crossing itself, so that run is
// shared with another line. The run moves to the candidates and the crossing grows over it. Only
// records with band runs on both sides are examined, which also guarantees that both rows are
// known.
int reinstate_shared_segments(PPicture* q, PPicture* r, PickIntersect* list) {
  if (q == nullptr || r == nullptr) return 1;
  PickIntersect* head = list;
  for (PickIntersect* rec = head; rec != nullptr; rec = rec->next) {
    if (!rec->has_band_before || !rec->has_band_after) continue;
    const int32_t s = rec->start_row, e = rec->end_row;
    const PSlice* ra = RowSlice(r, s - 1);
    const PSlice* rb = RowSlice(r, e + 1);
    const PSlice* qs = RowSlice(q, s);
    const PSlice* qe = RowSlice(q, e);
    if (ra == nullptr || rb == nullptr || qs == nullptr || qe == nullptr) continue;
    const bool al = Near(ra->first, qs->first, 2), ar = Near(ra->last, qs->last, 2);
    const bool bl = Near(rb->first, qe->first, 2), br = Near(rb->last, qe->last, 2);
    // With 10 .. 14 above, a crossing of 10 .. 22 and 11 .. 22 below, one edge matches above and
    // both match below, so the run below is the shared one.
    if (al != ar && bl && br) {
      int32_t b = e + 1;
      while (b + 1 < r->rows && Has(r, b + 1)) ++b;
      // The run must reach across the diagonal from the crossing's jumping corner to the opposite
      // corner of the run's far row; a run that pulls back from it on any row stays line.
      const bool ok = ar ? RunAlongEdge(r, e + 1, b, s, qs->first, b, RowSlice(r, b)->last, true)
                         : RunAlongEdge(r, e + 1, b, s, qs->last, b, RowSlice(r, b)->first, false);
      if (!ok) continue;
      for (int32_t v = e + 1; v <= b; ++v)
        if (!MoveRowJoin(r, q, v)) return 0;
      rec->end_row = int16_t(b);
      rec->has_band_after = 0;
      // If another crossing starts right after the moved run, its end and lower band data are
      // taken over, as the two now touch.
      for (PickIntersect* o = head; o != nullptr; o = o->next)
        if (o != rec && o->start_row == b + 1) {
          rec->end_row = o->end_row;
          rec->has_end_candidate = o->has_end_candidate;
          rec->has_band_after = o->has_band_after;
          rec->band_after_first = o->band_after_first;
          rec->band_after_last = o->band_after_last;
          Unlink(&rec->next, o);
          break;
        }
    } else if (al && ar && bl != br) {
      // The mirror case: the run above is as wide as the crossing, so the start row moves up
      // instead.
      int32_t a = s - 1;
      while (a - 1 >= 0 && Has(r, a - 1)) --a;
      const bool ok = br ? RunAlongEdge(r, a, s - 1, e, qe->first, a, RowSlice(r, a)->last, true)
                         : RunAlongEdge(r, a, s - 1, e, qe->last, a, RowSlice(r, a)->first, false);
      if (!ok) continue;
      for (int32_t v = a; v <= s - 1; ++v)
        if (!MoveRowJoin(r, q, v)) return 0;
      rec->start_row = int16_t(a);
      rec->has_band_before = 0;
      for (PickIntersect* o = rec->next; o != nullptr; o = o->next)
        if (o->end_row == a - 1) {
          rec->start_row = o->start_row;
          rec->has_start_candidate = o->has_start_candidate;
          rec->has_band_before = o->has_band_before;
          rec->band_before_first = o->band_before_first;
          rec->band_before_last = o->band_before_last;
          Unlink(&rec->next, o);
          break;
        }
    }
  }
  return 1;
}

// Gives the line back its share of each crossing. From either side it follows the line edge that
// runs on through the crossing and adds the columns between that edge and a slanted cut to r. The
// candidates are only read, so the returned columns remain in q as well.
int process_intersects(PPicture* p, PPicture* q, PPicture* r, int16_t limit, PickPosition f,
                       PickIntersect* list) {
  if (p == nullptr || q == nullptr || r == nullptr) return 1;
  for (PickIntersect* rec = list; rec != nullptr; rec = rec->next) {
    const int32_t s = rec->start_row, e = rec->end_row;
    if (s == kPickUnknownStart || e == kPickUnknownEnd || s > e) continue;
    // dir +1 rebuilds from above (edge row s - 1, rows s onward), -1 from below.
    for (int dir : {1, -1}) {
      const bool known = dir > 0 ? rec->has_band_before : rec->has_band_after;
      const int32_t er = dir > 0 ? s - 1 : e + 1;  // the line's row beside the crossing
      const int32_t q0 = dir > 0 ? s : e;           // the crossing's row next to it
      const int32_t or_ = dir > 0 ? e + 1 : s - 1;  // the line's row on the other side
      const int32_t oq = dir > 0 ? e : s;
      const int32_t band_first = dir > 0 ? rec->band_before_first : rec->band_after_first;
      const PSlice* rl = RowSlice(r, er);
      const PSlice* qq = RowSlice(q, q0);
      if (!known || rl == nullptr || qq == nullptr) continue;
      const int32_t a1 = rl->first, b1 = rl->last;
      const bool left_differs = std::abs(a1 - qq->first) > 2, right_differs = std::abs(b1 - qq->last) > 2;
      // Exactly one edge must jump by more than 2 columns. A line at 10 .. 14 meeting a crossing
      // row 3 .. 14 jumps on the left only, so the right edge is followed.
      if (left_differs == right_differs) continue;
      const bool keep_right = left_differs;  // the right edge runs on
      const PSlice* ro = RowSlice(r, or_);
      const PSlice* qo = RowSlice(q, oq);
      const bool other_known = dir > 0 ? rec->has_band_after : rec->has_band_before;
      // a is where the cut starts on the line's row: the line's own jumping edge, unless a nearby
      // band run gives a better start below. w0 stays 0 while no width for that run can be relied
      // on.
      int32_t a = keep_right ? a1 : b1, w0 = 0;
      if (other_known && ro != nullptr && qo != nullptr &&
          (keep_right ? Near(ro->last, qo->last, 2) : Near(ro->first, qo->first, 2)) &&
          (keep_right ? band_first < a1 : true)) {
        const PSlice* pick = nullptr;
        for (PSlice* ps = RowSlice(p, er); ps != nullptr; ps = ps->next) {
          if (keep_right && ps->first < a1) pick = ps;
          // Stops at the first run past the right edge, whereas the left search goes on and keeps
          // the last match.
          if (!keep_right && ps->last > b1) { pick = ps; break; }
        }
        if (pick != nullptr && (keep_right ? a1 - pick->last : pick->first - b1) < limit) {
          a = keep_right ? pick->last : pick->first;
          if (keep_right ? Near(ro->first, qo->first, 2) : Near(ro->last, qo->last, 2))
            w0 = pick->last - pick->first + 1;
        }
      }
      // The distance of the followed edge from f beside the crossing; base + f(v) then predicts
      // that edge on each row.
      const int32_t base = (keep_right ? b1 : a1) - f(er);
      // Goes at most 3 * limit rows into the crossing: with limit 6 and s = 100, no further than
      // row 118.
      const int32_t stop = dir > 0 ? std::min<int32_t>(s + 3 * limit, e) : std::max<int32_t>(e - 3 * limit, s);
      int32_t g = -1, a2 = 0;
      for (int32_t v = q0; dir > 0 ? v <= stop : v >= stop; v += dir) {
        const PSlice* qv = RowSlice(q, v);
        if (qv == nullptr) break;
        const int32_t edge = keep_right ? qv->last : qv->first;
        // Tracking ends at the first row more than 5 columns off the prediction; g keeps the last
        // good row, and -1 means not even the first one fitted.
        if (std::abs(edge - (base + f(v))) > 5) break;
        g = v;
        a2 = edge;
      }
      if (g < 0) continue;
      const PSlice* qg = RowSlice(q, g);
      if (w0 != 0) {
        // Leaves the other run its width at row g, provided the new end lies between a and the old
        // one. With a = 7, a crossing row 3 .. 14 and w0 = 6, a2 drops from 14 to 9.
        if (keep_right && a < qg->first + w0 && qg->first + w0 < a2) a2 = qg->first + w0;
        if (!keep_right && a2 < qg->last - w0 && qg->last - w0 < a) a2 = qg->last - w0;
      }
      for (int32_t v = q0; dir > 0 ? v <= g : v >= g; v += dir) {
        const PSlice* qv = RowSlice(q, v);
        if (qv == nullptr) continue;
        // With er = 9, a = 10, g = 14 and a2 = 15, row 12 gives x = 13, so a crossing row ending
        // at 15 returns columns 14 .. 15. Without a w0 correction the share shrinks to nothing at
        // row g.
        const int32_t x = EdgeAt(er, a, g, a2, v);
        if (keep_right && x < qv->last) {
          if (!Add(r, v, x + 1, qv->last)) return 0;
        } else if (!keep_right && qv->first < x) {
          if (!Add(r, v, qv->first, x - 1)) return 0;
        }
      }
    }
  }
  return 1;
}

}  // extern "C"
