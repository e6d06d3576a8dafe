/*
 * polygon_fill.cpp - filled polygons, scan-converted row by row into spans.
 *
 *   polyNewPoly, polyDestroyPoly     the edge list of a polygon
 *   polyPnt                          the next edge crossing of the current row
 *   polyRun                          the next span, touching spans of a row joined
 *   FillPolygonTPicture              paints the spans, clipped to the picture
 *
 * The polygon comes as (row, column) pairs and is closed from its last vertex to its
 * first. Every side that is not horizontal becomes an edge directed downward; an edge
 * keeps its current column, stepped row by row by integer division with a carried error
 * (step = dx / dy, remainder = dx mod dy). On its top row an edge is widened by half a
 * step toward the outside of the span it bounds, and on its bottom row it is held at its
 * bottom column, so that shallow edges cover the columns they pass through.
 *
 * Each row's crossings are taken left to right: the edges covering the row are ordered
 * by where their lines cross it (exactly, in integers), edges meeting there by the way
 * they go on. Crossings pair into spans; where an edge ends and the next begins (a vertex
 * the outline passes through) the two crossings count as one; two edges beginning or
 * ending at one vertex bound a span of their own (a peak or a valley), and inside a span
 * they are passed over. Horizontal sides are covered by the spans of their row. Spans
 * of one row that overlap or touch are joined before they are handed out.
 *
 * Work: each row costs a sort of the edges that cover it; memory is one record per edge.
 */
#include "src/kq2r01/picture/polygon_fill.h"

#include <algorithm>
#include <new>
#include <vector>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/draw_span.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

struct PolyEdge {
  int32_t tc, tr, bc, br;  // top column and row, bottom column and row
  int32_t step, rem;       // column change per row, and its remainder
  int32_t cur, err;        // current column and error
};

}  // namespace

struct TPolygonState {
  std::vector<PolyEdge> edges;    // ordered by top row
  int32_t first_row = 0, last_row = 0;
  int32_t row = 0;                // current row
  std::vector<int32_t> order;     // edges covering the current row, left to right
  size_t next = 0;                // next entry of order
  size_t entered = 0;             // edges whose top row has been reached
  std::vector<int32_t> active;    // edges reached and not yet left
  // The pending span.
  int32_t span_row = 0, span_first = 0, span_last = 0;
  // A crossing taken but not yet used (after a broken pairing).
  bool held = false;
  int32_t held_column = 0, held_kind = 0, held_row = 0;
};

namespace {

// Orders the edges covering row r: by the column where each line crosses the row, then
// by the way they go on from there (edges ending here by where they came from), then by
// index.
void OrderRow(TPolygonState& s) {
  const int64_t r = s.row;
  while (s.entered < s.edges.size() && s.edges[s.entered].tr <= r) s.active.push_back(static_cast<int32_t>(s.entered++));
  s.active.erase(std::remove_if(s.active.begin(), s.active.end(), [&](int32_t i) { return s.edges[i].br < r; }),
                 s.active.end());
  s.order = s.active;
  auto cmp = [&s, r](int32_t ia, int32_t ib) {
    const PolyEdge& a = s.edges[ia];
    const PolyEdge& b = s.edges[ib];
    const int64_t dya = a.br - a.tr, dyb = b.br - b.tr, dxa = a.bc - a.tc, dxb = b.bc - b.tc;
    const int64_t xa = int64_t{a.tc} * dya + dxa * (r - a.tr);  // column x dya
    const int64_t xb = int64_t{b.tc} * dyb + dxb * (r - b.tr);
    if (xa * dyb != xb * dya) return xa * dyb < xb * dya;
    const int64_t sa = dxa * dyb, sb = dxb * dya;  // slopes, cross-multiplied
    if (sa != sb) {
      const bool ending = a.br == r && b.br == r;
      return ending ? sa > sb : sa < sb;
    }
    return ia < ib;
  };
  std::sort(s.order.begin(), s.order.end(), cmp);
  s.next = 0;
}

// The next crossing, or the one held back.
int Take(TPolygonState* s, int* column, int* kind, int32_t* row) {
  if (s->held) {
    s->held = false;
    *column = s->held_column;
    *kind = s->held_kind;
    *row = s->held_row;
    return 1;
  }
  if (!polyPnt(s, column, kind)) return 0;
  *row = s->row;
  return 1;
}

}  // namespace

extern "C" {

TPolygonState* polyNewPoly(const int16_t* vertices, int count) {
  const int pairs = count / 2;
  int n = 0;
  while (n < pairs && vertices[2 * n + 1] >= 0) ++n;
  if (n < 3) return nullptr;
  TPolygonState* s = new (std::nothrow) TPolygonState;
  if (!s) return nullptr;
  try {
    s->edges.reserve(n + 1);
    s->first_row = s->last_row = vertices[0];
    for (int i = 0; i < n; ++i) {
      const int32_t r0 = vertices[2 * i], c0 = vertices[2 * i + 1];
      const int j = (i + 1) % n;
      const int32_t r1 = vertices[2 * j], c1 = vertices[2 * j + 1];
      s->first_row = std::min(s->first_row, r0);
      s->last_row = std::max(s->last_row, r0);
      if (r0 == r1) continue;
      PolyEdge e{};
      if (r0 < r1) e = {c0, r0, c1, r1, 0, 0, 0, 0};
      else e = {c1, r1, c0, r0, 0, 0, 0, 0};
      s->edges.push_back(e);
    }
  } catch (const std::bad_alloc&) {
    delete s;
    return nullptr;
  }
  std::vector<PolyEdge>& ed = s->edges;
  if (ed.size() < 2) {
    delete s;
    return nullptr;
  }
  std::stable_sort(ed.begin(), ed.end(), [](const PolyEdge& a, const PolyEdge& b) {
    if (a.tr != b.tr) return a.tr < b.tr;
    if (a.tc != b.tc) return a.tc < b.tc;
    if (a.br != b.br) return a.br < b.br;
    return a.bc < b.bc;
  });
  for (size_t i = 1; i < ed.size(); ++i) {
    if (ed[i].tr == ed[i - 1].tr && ed[i].tc == ed[i - 1].tc && ed[i].br == ed[i - 1].br &&
        ed[i].bc == ed[i - 1].bc) {
      delete s;
      return nullptr;
    }
  }
  for (PolyEdge& e : ed) {
    const int32_t dy = e.br - e.tr, dx = e.bc - e.tc;
    e.step = dx / dy;
    e.rem = dx % dy;
    e.cur = e.tc;
    e.err = dx < 0 ? -(dy / 2) : dy / 2;
  }
  s->row = s->first_row;
  OrderRow(*s);
  // The first pending span: the top column of the leftmost edge beginning on the first
  // row, moved as a span start is.
  const PolyEdge& e0 = ed[s->order.empty() ? 0 : s->order[0]];
  s->span_row = s->first_row;
  s->span_first = s->span_last = e0.tc + (e0.step < 0 ? (e0.step + 1) >> 1 : 0);
  return s;
}

int polyPnt(TPolygonState* s, int* column, int* kind) {
  while (s->next >= s->order.size()) {
    if (s->row >= s->last_row) {
      s->row = s->last_row + 1;
      return 0;
    }
    ++s->row;
    OrderRow(*s);
  }
  PolyEdge& e = s->edges[s->order[s->next++]];
  const int32_t dy = e.br - e.tr;
  *column = e.cur;
  if (s->row == e.tr) {
    if (*kind < 0) {
      if (e.step < 0) {
        e.cur += (e.step + 1) >> 1;
        *column = e.cur;
      } else if (e.step > 0) {
        e.cur -= e.step >> 1;
      }
    } else if (e.step <= 0) {
      e.cur -= (e.step + 1) >> 1;
    } else {
      e.cur += e.step >> 1;
      *column = e.cur;
    }
    *kind = -1;
  } else {
    *kind = 0;
  }
  if (s->row < e.br) {
    e.cur += e.step;
    e.err += e.rem;
    if (e.err < 0 && e.err <= -dy) {
      e.cur -= 1;
      e.err += dy;
    } else if (e.err > 0 && e.err >= dy) {
      e.cur += 1;
      e.err -= dy;
    }
  } else {
    *column = e.bc < e.tc ? std::max(*column, e.bc) : std::min(*column, e.bc);
    *kind = 1;
  }
  return 1;
}

int polyRun(TPolygonState* s, int* row, int* first, int* last) {
  if (s->span_row > s->last_row) return 0;
  for (;;) {
    int c1, k1 = -1;
    int32_t r1, r;
    bool done = !Take(s, &c1, &k1, &r1);
    int ns = 0, ne = 0;
    bool have_end = false;
    if (!done && k1 != 0) {
      int c2, k2 = k1 == 1 ? -1 : 1;
      if (!Take(s, &c2, &k2, &r)) {
        done = true;
      } else if (r != r1) {
        s->held = true, s->held_column = c2, s->held_kind = k2, s->held_row = r;
        continue;  // a lone crossing: dropped
      } else if (k2 != k1) {
        ns = std::min(c1, c2);
      } else {
        ns = std::min(c1, c2);
        ne = std::max(c1, c2);
        have_end = true;
      }
    } else {
      ns = c1;
    }
    bool broken = false;
    while (!done && !have_end) {
      int c3, k3 = 1;
      if (!Take(s, &c3, &k3, &r)) {
        done = true;
        break;
      }
      if (r != r1) {
        s->held = true, s->held_column = c3, s->held_kind = k3, s->held_row = r;
        broken = true;
        break;
      }
      if (k3 == 0) {
        ne = c3;
        have_end = true;
        break;
      }
      int c4, k4 = k3;
      if (!Take(s, &c4, &k4, &r)) {
        done = true;
        break;
      }
      if (r != r1) {
        s->held = true, s->held_column = c4, s->held_kind = k4, s->held_row = r;
        broken = true;
        break;
      }
      if (k4 == k3) continue;  // a peak or valley inside the span
      ne = std::max(c3, c4);
      have_end = true;
    }
    if (broken) continue;
    if (done || !have_end) {
      *row = s->span_row;
      *first = s->span_first;
      *last = s->span_last;
      s->span_row = s->last_row + 1;
      return 1;
    }
    if (ns > ne) std::swap(ns, ne);
    if (r1 != s->span_row || ns >= s->span_last + 2) {
      *row = s->span_row;
      *first = s->span_first;
      *last = s->span_last;
      s->span_row = r1;
      s->span_first = ns;
      s->span_last = ne;
      return 1;
    }
    s->span_first = std::min(s->span_first, ns);
    s->span_last = std::max(s->span_last, ne);
  }
}

void polyDestroyPoly(TPolygonState* state) { delete state; }

/* FillPolygonTPicture: fills the polygon of (row, column) vertices, clipped to the
 * picture. 1, or 0 under undo recording (error 3), for an unusable polygon (error 12) or
 * a failed tile. */
int FillPolygonTPicture(TPicture* picture, int16_t* vertices, int count, int colour) {
  tpPictureChanged(picture);
  static const char kName[] = "FillPolygonTPicture";
  if (kq2r01::RefuseWhileRecording(picture, kName)) return 0;
  TPolygonState* s = polyNewPoly(vertices, count);
  if (!s) {
    rastLogerr(kRasterErrPolygon, kName);
    return 0;
  }
  kq2r01::PictureSpanSink sink(picture, colour);
  int row, first, last;
  while (polyRun(s, &row, &first, &last)) {
    if (!sink.Span(row, first, last)) {
      polyDestroyPoly(s);
      return 0;
    }
  }
  polyDestroyPoly(s);
  kq2r01::CountPaint(picture, colour);
  return 1;
}

}  // extern "C"
