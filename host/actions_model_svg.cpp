// kqhost: the model-svg action, the current model as an SVG picture (the part side,
// the frames and groups of parts with their contours, is in host/model_svg_parts.cpp).
//
//   model-svg FILE [X Y]            draws the shown elements of the current model
//                                   (curves by their spans, highlighted elements in red
//                                   on top, and a marked point at X Y when given); the
//                                   members of each part are a group titled by its part
//                                   id and coloured by its nesting level, its contours
//                                   dashed (lines, arcs, polylines;
//                                   host/model_svg_parts.cpp); a detail
//                                   definition only where dittos place it; texts at
//                                   their own height, width, angle and pitch through
//                                   the one text layout (host/text_layout.h), inside
//                                   the picture's extent
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "host/model_svg.h"
#include "host/session.h"
#include "host/text_layout.h"
#include "kq/blocks.h"
#include "kq/handle.h"
#include "kq/kqcurve.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "kq/kqut.h"
#include "kq/md_slot.h"

namespace {

using kq::host::svg::esc;
using kq::host::svg::Frame;
using kq::host::svg::Svg;

std::vector<double> read_doubles(const int32_t* e, int32_t words) {
  std::vector<double> d(static_cast<size_t>(words / 2));
  if (!d.empty()) C_mgqry_retrve(e, static_cast<int32_t>(d.size()), 0, d.data());
  return d;
}

void draw(Svg& svg, const int32_t* e, int32_t gt, int32_t sgt, int32_t len) {
  char buf[256];
  // y grows downwards in the picture: every y is written negated.
  if (gt == 1 && len >= 4) {
    auto d = read_doubles(e, 4);
    svg.extend(d[0], d[1]);
    std::snprintf(buf, sizeof buf, "<circle cx=\"%.6g\" cy=\"%.6g\" r=\"0.5\" class=\"p\"/>", d[0], -d[1]);
    svg.items.push_back(buf);
  } else if (gt == 2 && len >= 10) {
    auto d = read_doubles(e, 10);
    double a = d[0], b = d[1], c = d[2];
    double x1 = c * a + d[3] * b, y1 = c * b - d[3] * a, x2 = c * a + d[4] * b, y2 = c * b - d[4] * a;
    svg.extend(x1, y1);
    svg.extend(x2, y2);
    std::snprintf(buf, sizeof buf, "<line x1=\"%.6g\" y1=\"%.6g\" x2=\"%.6g\" y2=\"%.6g\"/>", x1, -y1, x2, -y2);
    svg.items.push_back(buf);
  } else if (gt == 3 && len >= 10) {
    auto d = read_doubles(e, 10);
    double cx = d[0], cy = d[1], r = d[2], a1 = d[3], a2 = d[4];
    svg.extend(cx - r, cy - r);
    svg.extend(cx + r, cy + r);
    if (std::fabs(a2 - a1) >= 2 * std::numbers::pi - 1e-9) {
      std::snprintf(buf, sizeof buf, "<circle cx=\"%.6g\" cy=\"%.6g\" r=\"%.6g\"/>", cx, -cy, r);
    } else {
      double sweep = a2 - a1;
      int large = std::fabs(sweep) > std::numbers::pi ? 1 : 0;
      std::snprintf(buf, sizeof buf, "<path d=\"M %.6g %.6g A %.6g %.6g 0 %d %d %.6g %.6g\"/>", cx + r * std::cos(a1),
                    -(cy + r * std::sin(a1)), r, r, large, sweep > 0 ? 0 : 1, cx + r * std::cos(a2),
                    -(cy + r * std::sin(a2)));
    }
    svg.items.push_back(buf);
  } else if (gt == 15 && sgt != 3) {
    // A curve by its spans over its stored range, 16 chords a span.
    int32_t n = 0, sb = 0, eb = 0;
    double st = 0, et = 0, fv = 0;
    if (C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &fv) != 0) return;
    std::vector<std::array<double, 3>> pieces;  // bay, t0, t1
    bool wrapped = eb + et < sb + st;
    for (int32_t k = sb; k <= (wrapped ? n : eb); ++k)
      pieces.push_back({static_cast<double>(k), k == sb ? st : 0.0, (!wrapped && k == eb) ? et : 1.0});
    for (int32_t k = 1; wrapped && k <= eb; ++k) pieces.push_back({static_cast<double>(k), 0.0, k == eb ? et : 1.0});
    std::string pts;
    for (const auto& pc : pieces) {
      double rec[KQ_SPAN_RECORD], form[KQ_SPAN_FORM], q[2], tan[2];
      if (C_splin_getbay(e, static_cast<int32_t>(pc[0]), rec) != 0) continue;
      C_splin_blnbay(rec, form);
      for (int i = 0; i <= 16; ++i) {
        C_splin_baypt(pc[1] + (pc[2] - pc[1]) * i / 16, form, fv, q, tan);
        svg.extend(q[0], q[1]);
        std::snprintf(buf, sizeof buf, "%s%.6g %.6g", pts.empty() ? "M " : " L ", q[0], -q[1]);
        pts += buf;
      }
    }
    if (!pts.empty()) svg.items.push_back("<path d=\"" + pts + "\"/>");
  } else if ((gt == 15 && sgt == 3 && len >= 12) || (gt == 21 && len >= 6)) {
    auto d = read_doubles(e, len);
    size_t first = gt == 15 ? 4 : 1;
    std::string pts;
    for (size_t k = first; k + 1 < d.size(); k += 2) {
      svg.extend(d[k], d[k + 1]);
      std::snprintf(buf, sizeof buf, "%s%.6g,%.6g", pts.empty() ? "" : " ", d[k], -d[k + 1]);
      pts += buf;
    }
    svg.items.push_back("<polyline points=\"" + pts + "\"/>");
  } else if (gt == 2002 && sgt == 3 && len >= 4) {
    // The centroid mark of the section properties: a cross in a circle.
    auto d = read_doubles(e, 4);
    svg.extend(d[0], d[1]);
    std::snprintf(buf, sizeof buf,
                  "<g class=\"centroid\"><circle cx=\"%.6g\" cy=\"%.6g\" r=\"2\"/><path d=\"M %.6g %.6g h 6 M %.6g %.6g v 6\"/></g>",
                  d[0], -d[1], d[0] - 3, -d[1], d[0], -d[1] - 3);
    svg.items.push_back(buf);
  } else if (gt == 1000 && len >= KQ_TEXT_CHARS_WORD) {
    kq::host::text::Layout layout;
    if (!kq::host::text::lay_out_element(e, &layout)) return;
    for (int i = 0; i < 4; ++i) svg.extend(layout.corners[2 * i], layout.corners[2 * i + 1]);
    svg.items.push_back(kq::host::svg::text_item(layout));
  }
}

}  // namespace

KQ_HOST_ACTION(model_svg, "model-svg FILE [X Y]", "draws the current model as an SVG picture") {
  if (args.empty()) return ctx.fail("need FILE");
  int32_t m = MD.w[2];
  if (!kq_md_valid(m)) return ctx.fail("no current model");
  Svg svg;
  std::vector<std::string> bright;  // highlighted elements, drawn last in their own colour
  int32_t all[2] = {m, 0}, prev[2] = {0, 0}, next[2];
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  const std::map<int32_t, int32_t> placements = kq::host::svg::placement_elements(m);
  C_meqry_stnexte(all);
  int32_t shown = 0;
  std::map<int32_t, std::vector<std::string>> parts;  // part header -> its members' items
  std::map<int32_t, Frame> frames;                     // part header -> its members' frame
  std::map<int32_t, kq::host::svg::DetailItems> details;  // detail -> what it holds
  std::vector<int32_t> dittos;                         // the dittos placed in the drawing
  while (C_mgqry_nexte(prev, next) == 0) {
    prev[0] = next[0];
    prev[1] = next[1];
    int32_t gt = C_mgqry_getgt(next);
    if (gt == kq::parts::kPartHeaderType) parts[next[1]];
    // blanked by its part's show state: left out
    if (!C_mgrpl_elmsho(next) || C_mgqry_getpsho(next) != 0) continue;
    int32_t owner[2] = {m, C_mgqry_getvwptr(next)};
    if (kq_store_placed(next) == 0) {
      // In a detail definition: drawn in the detail's coordinates, shown only where a
      // ditto places the detail (kq::host::svg::detail_groups).
      if (owner[1] != 0 && C_mgqry_getgt(owner) == 3007) {
        kq::host::svg::DetailItems& d = details[owner[1]];
        if (gt == 2001) d.dittos.push_back(next[1]);
        Svg local;
        draw(local, next, gt, C_mgqry_getsgt(next), C_mgqry_getdleng(next));
        d.items.insert(d.items.end(), local.items.begin(), local.items.end());
        d.box[0] = std::min(d.box[0], local.minx), d.box[1] = std::min(d.box[1], local.miny);
        d.box[2] = std::max(d.box[2], local.maxx), d.box[3] = std::max(d.box[3], local.maxy);
      }
      continue;
    }
    if (gt == 2001) dittos.push_back(next[1]);
    const bool member = owner[1] != 0 && C_mgqry_getgt(owner) == kq::parts::kPartHeaderType;
    svg.frame = member ? kq::host::svg::part_frame(m, owner[1], frames, placements) : Frame();
    size_t before = svg.items.size();
    svg.current = next[1];
    draw(svg, next, gt, C_mgqry_getsgt(next), C_mgqry_getdleng(next));
    shown += svg.items.size() > before ? 1 : 0;
    if (svg.items.size() > before && C_mgqry_getbrtb(next) == 1) {
      std::string item = svg.items.back();
      if (!svg.frame.identity()) item = "<g" + svg.frame.attribute() + ">" + item + "</g>";
      bright.push_back(item);
      svg.items.pop_back();
    } else if (svg.items.size() > before && member) {
      parts[owner[1]].push_back(svg.items.back());
      svg.items.pop_back();
    }
    svg.frame = Frame();
    svg.current = 0;
  }
  std::vector<std::string> groups = kq::host::svg::part_groups(svg, m, parts, frames, placements);
  for (std::string& g : kq::host::svg::detail_groups(svg, m, details, dittos, frames, placements))
    groups.push_back(std::move(g));
  kq::host::svg::draw_annotations(svg, m);
  C_mgoper_rsttrv(2);
  double mark[2];
  bool marked = args.size() >= 3 && kq::host::parse_double(args[1], mark[0]) && kq::host::parse_double(args[2], mark[1]);
  if (marked) svg.extend(mark[0], mark[1]);
  if (svg.items.empty() && groups.empty()) svg.extend(0, 0), svg.extend(100, 100);
  double pad = std::max(1.0, 0.05 * std::max(svg.maxx - svg.minx, svg.maxy - svg.miny));
  double x0 = svg.minx - pad, y0 = -(svg.maxy + pad), w = svg.maxx - svg.minx + 2 * pad, h = svg.maxy - svg.miny + 2 * pad;
  FILE* f = std::fopen(args[0].c_str(), "w");
  if (f == nullptr) return ctx.fail("cannot write %s", args[0].c_str());
  double px = 800, py = 800 * h / w;
  std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"%.6g %.6g %.6g %.6g\">\n",
               px, py, x0, y0, w, h);
  std::fprintf(f, "<rect x=\"%.6g\" y=\"%.6g\" width=\"%.6g\" height=\"%.6g\" fill=\"white\"/>\n", x0, y0, w, h);
  std::fprintf(f, "<g fill=\"none\" stroke=\"black\" stroke-width=\"%.4g\" font-size=\"%.4g\">\n", w / 400, w / 40);
  for (const std::string& item : svg.items) std::fprintf(f, "%s\n", item.c_str());
  for (const std::string& item : groups) std::fprintf(f, "%s\n", item.c_str());
  std::fprintf(f, "</g>\n");
  std::fprintf(f, "<g fill=\"none\" stroke=\"red\" stroke-width=\"%.4g\">\n", w / 200);
  for (const std::string& item : bright) std::fprintf(f, "%s\n", item.c_str());
  std::fprintf(f, "</g>\n");
  if (marked)
    std::fprintf(f, "<circle cx=\"%.6g\" cy=\"%.6g\" r=\"%.4g\" fill=\"blue\"/>\n", mark[0], -mark[1], w / 100);
  std::fprintf(f, "</svg>\n");
  bool good = std::fclose(f) == 0;
  if (!good) return ctx.fail("cannot write %s", args[0].c_str());
  ctx.say("drew %d elements of model %d into %s", shown, m, args[0].c_str());
  return 0;
}
