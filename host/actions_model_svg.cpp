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

#include "host/model_draw.h"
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

// The shapes of an element as SVG items of the picture (y grows downwards in the
// picture: every y is written negated), the picture's extent grown by each point.
class SvgShapes : public kq::host::draw::Shapes {
 public:
  explicit SvgShapes(Svg& svg) : svg_(svg) {}
  void point(double x, double y) override {
    svg_.extend(x, y);
    std::snprintf(buf_, sizeof buf_, "<circle cx=\"%.6g\" cy=\"%.6g\" r=\"0.5\" class=\"p\"/>", x, -y);
    svg_.items.push_back(buf_);
  }
  void line(double x1, double y1, double x2, double y2) override {
    svg_.extend(x1, y1);
    svg_.extend(x2, y2);
    std::snprintf(buf_, sizeof buf_, "<line x1=\"%.6g\" y1=\"%.6g\" x2=\"%.6g\" y2=\"%.6g\"/>", x1, -y1, x2, -y2);
    svg_.items.push_back(buf_);
  }
  void circle(double cx, double cy, double r) override {
    svg_.extend(cx - r, cy - r);
    svg_.extend(cx + r, cy + r);
    std::snprintf(buf_, sizeof buf_, "<circle cx=\"%.6g\" cy=\"%.6g\" r=\"%.6g\"/>", cx, -cy, r);
    svg_.items.push_back(buf_);
  }
  void arc(double cx, double cy, double r, double a1, double a2) override {
    svg_.extend(cx - r, cy - r);
    svg_.extend(cx + r, cy + r);
    double sweep = a2 - a1;
    int large = std::fabs(sweep) > std::numbers::pi ? 1 : 0;
    std::snprintf(buf_, sizeof buf_, "<path d=\"M %.6g %.6g A %.6g %.6g 0 %d %d %.6g %.6g\"/>", cx + r * std::cos(a1),
                  -(cy + r * std::sin(a1)), r, r, large, sweep > 0 ? 0 : 1, cx + r * std::cos(a2),
                  -(cy + r * std::sin(a2)));
    svg_.items.push_back(buf_);
  }
  void curve(const std::vector<double>& xy) override {
    std::string pts;
    for (size_t k = 0; k + 1 < xy.size(); k += 2) {
      svg_.extend(xy[k], xy[k + 1]);
      std::snprintf(buf_, sizeof buf_, "%s%.6g %.6g", pts.empty() ? "M " : " L ", xy[k], -xy[k + 1]);
      pts += buf_;
    }
    svg_.items.push_back("<path d=\"" + pts + "\"/>");
  }
  void polyline(const std::vector<double>& xy) override {
    std::string pts;
    for (size_t k = 0; k + 1 < xy.size(); k += 2) {
      svg_.extend(xy[k], xy[k + 1]);
      std::snprintf(buf_, sizeof buf_, "%s%.6g,%.6g", pts.empty() ? "" : " ", xy[k], -xy[k + 1]);
      pts += buf_;
    }
    svg_.items.push_back("<polyline points=\"" + pts + "\"/>");
  }
  void centroid(double x, double y) override {
    // A cross in a circle.
    svg_.extend(x, y);
    std::snprintf(buf_, sizeof buf_,
                  "<g class=\"centroid\"><circle cx=\"%.6g\" cy=\"%.6g\" r=\"2\"/><path d=\"M %.6g %.6g h 6 M %.6g %.6g v 6\"/></g>",
                  x, -y, x - 3, -y, x, -y - 3);
    svg_.items.push_back(buf_);
  }
  void text(const kq::host::text::Layout& layout) override {
    for (int i = 0; i < 4; ++i) svg_.extend(layout.corners[2 * i], layout.corners[2 * i + 1]);
    svg_.items.push_back(kq::host::svg::text_item(layout));
  }

 private:
  Svg& svg_;
  char buf_[256];
};

void draw(Svg& svg, const kq::host::draw::Element& el) {
  SvgShapes shapes(svg);
  kq::host::draw::element_shapes(shapes, el.e, el.gt, el.sgt, el.len);
}

// The walk's elements into the picture: highlighted ones kept to be drawn last in their
// own colour, part members kept for their part's group, detail members for the
// detail's placements.
class SvgVisitor : public kq::host::draw::Visitor {
 public:
  explicit SvgVisitor(Svg& svg) : svg_(svg) {}
  void part_header(int32_t header) override { parts[header]; }
  void detail_member(int32_t detail, const kq::host::draw::Element& el) override {
    kq::host::svg::DetailItems& d = details[detail];
    if (el.gt == 2001) d.dittos.push_back(el.e[1]);
    Svg local;
    draw(local, el);
    d.items.insert(d.items.end(), local.items.begin(), local.items.end());
    d.box[0] = std::min(d.box[0], local.minx), d.box[1] = std::min(d.box[1], local.miny);
    d.box[2] = std::max(d.box[2], local.maxx), d.box[3] = std::max(d.box[3], local.maxy);
  }
  void placed(const kq::host::draw::Element& el) override {
    svg_.frame = el.frame;
    size_t before = svg_.items.size();
    svg_.current = el.e[1];
    draw(svg_, el);
    shown += svg_.items.size() > before ? 1 : 0;
    if (svg_.items.size() > before && el.bright) {
      std::string item = svg_.items.back();
      if (!svg_.frame.identity()) item = "<g" + svg_.frame.attribute() + ">" + item + "</g>";
      bright.push_back(item);
      svg_.items.pop_back();
    } else if (svg_.items.size() > before && el.member) {
      parts[el.owner].push_back(svg_.items.back());
      svg_.items.pop_back();
    }
    svg_.frame = Frame();
    svg_.current = 0;
  }

  int32_t shown = 0;
  std::vector<std::string> bright;                     // highlighted elements
  std::map<int32_t, std::vector<std::string>> parts;  // part header -> its members' items
  std::map<int32_t, kq::host::svg::DetailItems> details;  // detail -> what it holds

 private:
  Svg& svg_;
};

}  // namespace

KQ_HOST_ACTION(model_svg, "model-svg FILE [X Y]", "draws the current model as an SVG picture") {
  if (args.empty()) return ctx.fail("need FILE");
  int32_t m = MD.w[2];
  if (!kq_md_valid(m)) return ctx.fail("no current model");
  Svg svg;
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  kq::host::draw::Walk walk;
  walk.m = m;
  SvgVisitor seen(svg);
  kq::host::draw::walk_shown(walk, seen);
  const int32_t shown = seen.shown;
  const std::vector<std::string>& bright = seen.bright;
  std::vector<std::string> groups = kq::host::svg::part_groups(svg, m, seen.parts, walk.frames, walk.placements);
  for (std::string& g : kq::host::svg::detail_groups(svg, m, seen.details, walk.dittos, walk.frames, walk.placements))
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
