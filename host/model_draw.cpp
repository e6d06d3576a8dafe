// The one drawing of a model: the walk of what is shown and each element's geometry.
// See host/model_draw.h.
#include "host/model_draw.h"

#include "host/contour_records.h"

#include <array>
#include <cmath>
#include <numbers>

#include "kq/kqcurve.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"

namespace kq::host::draw {

namespace {

std::vector<double> read_doubles(const int32_t* e, int32_t words) {
  // Lengths are counted in 32-bit words, two to a double: 10 words give 5 doubles, and an odd last
  // word is dropped.
  std::vector<double> d(static_cast<size_t>(words / 2));
  if (!d.empty()) C_mgqry_retrve(e, static_cast<int32_t>(d.size()), 0, d.data());
  return d;
}

// A curve by its spans over its stored range, 16 chords a span.
void curve_shape(Shapes& out, const int32_t* e) {
  int32_t n = 0, sb = 0, eb = 0;
  double st = 0, et = 0, fv = 0;
  if (C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &fv) != 0) return;
  std::vector<std::array<double, 3>> pieces;  // bay, t0, t1
  // The range runs through the curve's closing point when its end lies before its start. With n =
  // 8, start bay 7 at 0.5 and end bay 2 at 0.25, 2.25 < 7.5, so the pieces are bay 7 from 0.5 to
  // 1, bays 8 and 1 whole, and bay 2 from 0 to 0.25.
  bool wrapped = eb + et < sb + st;
  for (int32_t k = sb; k <= (wrapped ? n : eb); ++k)
    pieces.push_back({static_cast<double>(k), k == sb ? st : 0.0, (!wrapped && k == eb) ? et : 1.0});
  for (int32_t k = 1; wrapped && k <= eb; ++k) pieces.push_back({static_cast<double>(k), 0.0, k == eb ? et : 1.0});
  std::vector<double> xy;
  for (const auto& pc : pieces) {
    double rec[KQ_SPAN_RECORD], form[KQ_SPAN_FORM], q[2], tan[2];
    // A bay that cannot be read is passed over, and the chords then join its neighbours directly.
    if (C_splin_getbay(e, static_cast<int32_t>(pc[0]), rec) != 0) continue;
    C_splin_blnbay(rec, form);
    // Both ends of a piece are included, 17 points for 16 chords, so the point where two pieces
    // meet comes twice.
    for (int i = 0; i <= 16; ++i) {
      C_splin_baypt(pc[1] + (pc[2] - pc[1]) * i / 16, form, fv, q, tan);
      xy.push_back(q[0]);
      xy.push_back(q[1]);
    }
  }
  if (!xy.empty()) out.curve(xy);
}

}  // namespace

void element_shapes(Shapes& out, const int32_t* e, int32_t gt, int32_t sgt, int32_t len) {
  if (gt == 1 && len >= 4) {
    auto d = read_doubles(e, 4);
    out.point(d[0], d[1]);
  } else if (gt == 2 && len >= 10) {
    // A line is stored as its normal form: direction (a, b), distance c and the two
    // stations along it.
    auto d = read_doubles(e, 10);
    double a = d[0], b = d[1], c = d[2];
    // The point nearest the origin is (c*a, c*b), and the stations run from it along (b, -a). With
    // a = 0, b = 1, c = 5 and stations 2 and 8, the line goes from (2, 5) to (8, 5).
    out.line(c * a + d[3] * b, c * b - d[3] * a, c * a + d[4] * b, c * b - d[4] * a);
  } else if (gt == 3 && len >= 10) {
    auto d = read_doubles(e, 10);
    // A sweep of a full turn, less a rounding margin, is drawn as a circle, since an arc whose
    // ends coincide may show as nothing in a picture.
    if (std::fabs(d[4] - d[3]) >= 2 * std::numbers::pi - 1e-9)
      out.circle(d[0], d[1], d[2]);
    else
      out.arc(d[0], d[1], d[2], d[3], d[4]);
  } else if (gt == 15 && sgt != 3) {
    curve_shape(out, e);
  } else if ((gt == 15 && sgt == 3 && len >= 12) || (gt == 21 && len >= 6)) {
    auto d = read_doubles(e, len);
    // The corners start after 4 leading doubles in type 15 and after 1 in type 21. The loop takes
    // whole pairs, so a single value left at the end is ignored.
    const size_t first = gt == 15 ? 4 : 1;
    std::vector<double> xy;
    for (size_t k = first; k + 1 < d.size(); k += 2) xy.push_back(d[k]), xy.push_back(d[k + 1]);
    out.polyline(xy);
  } else if (gt == 2002 && sgt == 3 && len >= 4) {
    auto d = read_doubles(e, 4);
    out.centroid(d[0], d[1]);
  } else if (gt == 1000 && len >= KQ_TEXT_CHARS_WORD) {
    text::Layout layout;
    if (text::lay_out_element(e, &layout)) out.text(layout);
  }
}

void walk_shown(Walk& walk, Visitor& visitor) {
  const int32_t m = walk.m;
  walk.placements = svg::placement_elements(m);
  int32_t all[2] = {m, 0}, prev[2] = {0, 0}, next[2];
  C_meqry_stnexte(all);
  while (C_mgqry_nexte(prev, next) == 0) {
    // The position moves on before any of the tests below can skip the element; otherwise the walk
    // would fetch the same one again without end.
    prev[0] = next[0];
    prev[1] = next[1];
    Element el;
    el.e[0] = next[0], el.e[1] = next[1];
    el.gt = C_mgqry_getgt(next);
    if (el.gt == kq::parts::kPartHeaderType) visitor.part_header(next[1]);
    // blanked by its part's show state: left out
    if (!C_mgrpl_elmsho(next) || C_mgqry_getpsho(next) != 0) continue;
    int32_t owner[2] = {m, C_mgqry_getvwptr(next)};
    el.owner = owner[1];
    el.sgt = C_mgqry_getsgt(next);
    el.len = C_mgqry_getdleng(next);
    // Members of a detail leave here with the default frame and not highlighted, as those fields
    // are filled in further down. Dittos among them are not added to walk.dittos either;
    // place_details gets them from inner().
    if (kq_store_placed(next) == 0) {
      // In a detail definition: shown only where a ditto places the detail.
      if (owner[1] != 0 && C_mgqry_getgt(owner) == 3007) visitor.detail_member(owner[1], el);
      continue;
    }
    if (el.gt == 2001) walk.dittos.push_back(next[1]);
    el.member = owner[1] != 0 && C_mgqry_getgt(owner) == kq::parts::kPartHeaderType;
    if (el.member) el.frame = svg::part_frame(m, owner[1], walk.frames, walk.placements);
    el.bright = C_mgqry_getbrtb(next) == 1;
    visitor.placed(el);
  }
}

void contour_shapes(Shapes& out, int32_t m, int32_t header) {
  for (const auto& boundary : read_contours(m, header)) {
    for (const ContourPiece& p : boundary) {
      const std::vector<Point2> pts = piece_points(p, 16);
      // A line needs two points, and a piece that yields fewer is dropped before pts[1] is read.
      if (pts.size() < 2) continue;
      if (p.type == 2) {
        out.line(pts[0][0], pts[0][1], pts[1][0], pts[1][1]);
      } else if (p.type == 3) {
        out.arc(p.d[0], p.d[1], p.d[2], p.d[3], p.d[4]);
      } else {
        std::vector<double> xy;
        xy.reserve(2 * pts.size());
        for (const Point2& q : pts) xy.push_back(q[0]), xy.push_back(q[1]);
        if (p.type == 15)
          out.curve(xy);
        else
          out.polyline(xy);
      }
    }
  }
}

std::string part_title(int32_t m, int32_t header) {
  int32_t h[2] = {m, header};
  int32_t pe[2] = {m, C_meqry_getpaptr(h)};
  PartsPartId id;
  std::string title = "part " + std::to_string(header);
  if (C_parts_gtpartid(3, pe, &id) == 0) {
    // The id fields have fixed widths, 16 and 4 characters, so the lengths are given outright. For
    // an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an
    // empty string.
    std::string n(id.number, 16), sub(id.sub, 4);
    n = n.substr(0, n.find_last_not_of(' ') + 1);
    sub = sub.substr(0, sub.find_last_not_of(' ') + 1);
    if (!n.empty() || !sub.empty()) title = n + (sub.empty() ? "" : "." + sub);
  }
  return title;
}

namespace {

// The frame of a ditto's placement (data doubles 0-4: point, direction, scale): the
// detail's origin at the point, its x axis along the direction, its lengths scaled.
bool ditto_frame(int32_t m, int32_t ditto, svg::Frame& fr) {
  const int32_t e[2] = {m, ditto};
  double d[5];
  if (C_mgqry_getdleng(e) < 10 || C_mgqry_retrve(e, 5, 0, d) != 0) return false;
  const double h = std::hypot(d[2], d[3]);
  // Written as !(h > 0) so that a NaN is refused along with a zero direction. One infinite or NaN
  // term makes the sum non-finite, so a single test covers them all.
  if (!(h > 0) || !std::isfinite(d[0] + d[1] + d[4] + h)) return false;
  // The direction need not have unit length: (3, 4) with scale 2 has h = 5 and gives c = 1.2 and s
  // = 1.6, a vector of length 2.
  const double c = d[2] / h * d[4], s = d[3] / h * d[4];
  fr.f[0] = c, fr.f[1] = s, fr.f[2] = -s, fr.f[3] = c, fr.f[4] = d[0], fr.f[5] = d[1];
  return true;
}

constexpr int kMaxDetailDepth = 16;

void place_detail(int32_t m, int32_t ditto, const svg::Frame& outer, int depth,
                  const std::function<const std::vector<int32_t>*(int32_t)>& inner,
                  const std::function<void(int32_t, const svg::Frame&)>& placed) {
  const int32_t e[2] = {m, ditto};
  const int32_t detail = C_meqry_getdthdr(e);
  svg::Frame fr;
  // This ends the recursion when details place each other in a ring. The dittos of the drawing
  // start at depth 0.
  if (depth > kMaxDetailDepth) return;
  const std::vector<int32_t>* dittos = inner(detail);
  if (dittos == nullptr || !ditto_frame(m, ditto, fr)) return;
  // The ditto's own frame comes first and the outer one after it, so fr leads from this detail's
  // coordinates to the drawing's and can serve as the outer frame for the dittos inside.
  fr = fr.then(outer);
  placed(detail, fr);
  for (int32_t d : *dittos) place_detail(m, d, fr, depth + 1, inner, placed);
}

}  // namespace

void place_details(int32_t m, const std::vector<int32_t>& dittos,
                   const std::function<const std::vector<int32_t>*(int32_t detail)>& inner,
                   std::map<int32_t, svg::Frame>& frames, const std::map<int32_t, int32_t>& placements,
                   const std::function<void(int32_t detail, const svg::Frame& frame)>& placed) {
  for (int32_t ditto : dittos) {
    const int32_t e[2] = {m, ditto};
    const int32_t owner[2] = {m, C_mgqry_getvwptr(e)};
    const bool member = owner[1] != 0 && C_mgqry_getgt(owner) == kq::parts::kPartHeaderType;
    // A ditto outside any part starts from the identity frame, as its placement is already in the
    // drawing's coordinates.
    place_detail(m, ditto, member ? svg::part_frame(m, owner[1], frames, placements) : svg::Frame(), 0, inner, placed);
  }
}

}  // namespace kq::host::draw
