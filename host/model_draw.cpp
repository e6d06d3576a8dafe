// The one drawing of a model: the walk of what is shown and each element's geometry.
// See host/model_draw.h.
#include "host/model_draw.h"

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
  bool wrapped = eb + et < sb + st;
  for (int32_t k = sb; k <= (wrapped ? n : eb); ++k)
    pieces.push_back({static_cast<double>(k), k == sb ? st : 0.0, (!wrapped && k == eb) ? et : 1.0});
  for (int32_t k = 1; wrapped && k <= eb; ++k) pieces.push_back({static_cast<double>(k), 0.0, k == eb ? et : 1.0});
  std::vector<double> xy;
  for (const auto& pc : pieces) {
    double rec[KQ_SPAN_RECORD], form[KQ_SPAN_FORM], q[2], tan[2];
    if (C_splin_getbay(e, static_cast<int32_t>(pc[0]), rec) != 0) continue;
    C_splin_blnbay(rec, form);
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
    out.line(c * a + d[3] * b, c * b - d[3] * a, c * a + d[4] * b, c * b - d[4] * a);
  } else if (gt == 3 && len >= 10) {
    auto d = read_doubles(e, 10);
    if (std::fabs(d[4] - d[3]) >= 2 * std::numbers::pi - 1e-9)
      out.circle(d[0], d[1], d[2]);
    else
      out.arc(d[0], d[1], d[2], d[3], d[4]);
  } else if (gt == 15 && sgt != 3) {
    curve_shape(out, e);
  } else if ((gt == 15 && sgt == 3 && len >= 12) || (gt == 21 && len >= 6)) {
    auto d = read_doubles(e, len);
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

}  // namespace kq::host::draw
