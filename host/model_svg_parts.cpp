// kqhost: the part side of model-svg: the frames the members of each part are drawn
// through (the part's placement), the groups of the parts with their stored contours
// (lines, arcs, polylines and curves, dashed), and the detail definitions drawn where
// the dittos place them (never at their own coordinates).
#include <cmath>
#include <cstring>

#include "host/contour_records.h"
#include "host/model_draw.h"
#include "host/model_svg.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"

namespace kq::host::svg {

std::string esc(const std::string& s, bool utf8) {
  std::string o;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '<') o += "&lt;";
    else if (c == '>') o += "&gt;";
    else if (c == '&') o += "&amp;";
    else if (c == '"') o += "&quot;";
    else if ((u >= 0x20 && u < 0x7f) || (utf8 && u >= 0x80)) o += c;
    else o += '?';
  }
  return o;
}

// A part header's members are kept in the frame of its placement element (header data
// word 24, the placement the part was made in) and shown where its part element places
// them: the similarity from the one placement to the other, then the frame of the part
// the part element is itself a member of.
// The placement elements (2000) of the model by the part header holding them: a header
// made by a transfer holds the one it was given but need not name it in word 24.
std::map<int32_t, int32_t> placement_elements(int32_t m) {
  std::map<int32_t, int32_t> out;
  int32_t all[2] = {m, 0}, prev[2] = {0, 0}, next[2];
  C_meqry_stnexte(all);
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    prev[0] = next[0], prev[1] = next[1];
    if (C_mgqry_getgt(next) != 2000) continue;
    int32_t owner[2] = {m, C_mgqry_getvwptr(next)};
    if (owner[1] != 0 && C_mgqry_getgt(owner) == kq::parts::kPartHeaderType) out.emplace(owner[1], next[1]);
  }
  return out;
}

Frame part_frame(int32_t m, int32_t header, std::map<int32_t, Frame>& known, const std::map<int32_t, int32_t>& placements,
                 int depth) {
  if (auto it = known.find(header); it != known.end()) return it->second;
  Frame fr;
  int32_t h[2] = {m, header};
  int32_t pe[2] = {m, C_meqry_getpaptr(h)};
  if (pe[1] != 0 && C_mgqry_getgt(pe) == 2003 && C_mgqry_getdleng(pe) >= 10 && depth < 100) {
    double to[5], from[5] = {0, 0, 1, 0, 1};
    C_mgqry_retrve(pe, 5, 0, to);
    int32_t w = 0;
    if (C_mgqry_getdleng(h) > 24) C_mgqry_retrve_l(h, 1, 24, &w);
    int32_t pl[2] = {m, w};
    const bool named = w != 0 && C_mgqry_getgt(pl) == 2000 && C_mgqry_getvwptr(pl) == header;
    if (!named) {
      auto it = placements.find(header);
      pl[1] = it == placements.end() ? 0 : it->second;
    }
    if (pl[1] != 0 && C_mgqry_getdleng(pl) >= 10) C_mgqry_retrve(pl, 5, 0, from);
    const double ha = std::hypot(from[2], from[3]), hb = std::hypot(to[2], to[3]);
    if (ha > 0 && hb > 0 && from[4] != 0 && std::isfinite(to[0] + to[1] + to[4] + from[0] + from[1])) {
      const double ca = from[2] / ha, sa = from[3] / ha, cb = to[2] / hb, sb = to[3] / hb;
      const double c = cb * ca + sb * sa, s = sb * ca - cb * sa, k = to[4] / from[4];
      fr.f[0] = k * c;
      fr.f[1] = k * s;
      fr.f[2] = -k * s;
      fr.f[3] = k * c;
      fr.f[4] = to[0] - (fr.f[0] * from[0] + fr.f[2] * from[1]);
      fr.f[5] = to[1] - (fr.f[1] * from[0] + fr.f[3] * from[1]);
    }
    int32_t outer[2] = {m, C_mgqry_getvwptr(pe)};
    if (outer[1] != 0 && outer[1] != header && C_mgqry_getgt(outer) == kq::parts::kPartHeaderType)
      fr = fr.then(part_frame(m, outer[1], known, placements, depth + 1));
  }
  known[header] = fr;
  return fr;
}

int32_t part_level(int32_t m, int32_t header) {
  int32_t level = 0;
  for (int32_t c[2] = {m, header}; level <= 100 && C_mgqry_getgt(c) == kq::parts::kPartHeaderType;) {
    ++level;
    int32_t e[2] = {m, C_meqry_getpaptr(c)};
    if (e[1] == 0) break;
    c[1] = C_mgqry_getvwptr(e);
  }
  return level;
}

const char* part_colour(int32_t level) {
  static const char* colours[] = {"#1f5fbf", "#c0392b", "#27884a", "#8e44ad", "#d9822b", "#6d4c41"};
  return colours[((level - 1) % 6 + 6) % 6];
}

namespace {

// A part's stored contours as SVG items (y written negated): lines, arcs as SVG arcs in
// the sense they are stored (16 steps along them for the extent; a whole circle as two
// half arcs through the opposite point), curves and polylines by their points; the
// picture's extent grown by every point, through the part's frame.
class ContourItems : public draw::Shapes {
 public:
  ContourItems(Svg& svg, std::vector<std::string>& out) : svg_(svg), out_(out) {}
  void line(double x1, double y1, double x2, double y2) override {
    svg_.extend(x1, y1);
    svg_.extend(x2, y2);
    std::snprintf(buf_, sizeof buf_, "<line x1=\"%.6g\" y1=\"%.6g\" x2=\"%.6g\" y2=\"%.6g\"/>", x1, -y1, x2, -y2);
    out_.push_back(buf_);
  }
  void arc(double cx, double cy, double r, double a1, double a2) override {
    const double sweep = a2 - a1;
    std::vector<Point2> pts;
    for (int i = 0; i <= 16; ++i) {
      const double a = a1 + sweep * i / 16;
      pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    for (const Point2& q : pts) svg_.extend(q[0], q[1]);
    const Point2 &s = pts.front(), &e = pts.back(), &mid = pts[pts.size() / 2];
    std::snprintf(buf_, sizeof buf_, "<path d=\"M %.6g %.6g A %.6g %.6g 0 0 %d %.6g %.6g A %.6g %.6g 0 0 %d %.6g %.6g\"/>",
                  s[0], -s[1], r, r, sweep > 0 ? 0 : 1, mid[0], -mid[1], r, r, sweep > 0 ? 0 : 1, e[0], -e[1]);
    out_.push_back(buf_);
  }
  void curve(const std::vector<double>& xy) override { points(xy); }
  void polyline(const std::vector<double>& xy) override { points(xy); }
  // A contour has no points, circles, centroids or texts of its own.
  void point(double, double) override {}
  void circle(double, double, double) override {}
  void centroid(double, double) override {}
  void text(const text::Layout&) override {}

 private:
  void points(const std::vector<double>& xy) {
    std::string line;
    for (size_t k = 0; k + 1 < xy.size(); k += 2) {
      svg_.extend(xy[k], xy[k + 1]);
      std::snprintf(buf_, sizeof buf_, "%s%.6g,%.6g", line.empty() ? "" : " ", xy[k], -xy[k + 1]);
      line += buf_;
    }
    out_.push_back("<polyline points=\"" + line + "\"/>");
  }

  Svg& svg_;
  std::vector<std::string>& out_;
  char buf_[256];
};

}  // namespace

std::vector<std::string> part_groups(Svg& svg, int32_t m, const std::map<int32_t, std::vector<std::string>>& parts,
                                     std::map<int32_t, Frame>& frames, const std::map<int32_t, int32_t>& placements) {
  std::vector<std::string> out;
  char buf[256];
  for (const auto& [header, items] : parts) {
    const int32_t level = part_level(m, header);
    const std::string title = draw::part_title(m, header);
    std::vector<std::string> dashed;
    svg.frame = part_frame(m, header, frames, placements);
    ContourItems contours(svg, dashed);
    draw::contour_shapes(contours, m, header);
    const Frame frame = svg.frame;
    svg.frame = Frame();
    if (items.empty() && dashed.empty()) {
      svg.legend.push_back(nothing_shown(title));
      continue;
    }
    std::snprintf(buf, sizeof buf, "<g stroke=\"%s\" class=\"part level%d\"", part_colour(level), level);
    std::string g = buf + (frame.identity() ? std::string() : frame.attribute()) + "><title>" + esc(title) + "</title>";
    for (const std::string& item : items) g += "\n" + item;
    if (!dashed.empty()) {
      g += "\n<g stroke-dasharray=\"4 2\" class=\"contour\">";
      for (const std::string& item : dashed) g += "\n" + item;
      g += "</g>";
    }
    out.push_back(g + "</g>");
  }
  return out;
}

std::vector<std::string> detail_groups(Svg& svg, int32_t m, const std::map<int32_t, DetailItems>& details,
                                       const std::vector<int32_t>& dittos, std::map<int32_t, Frame>& frames,
                                       const std::map<int32_t, int32_t>& placements) {
  std::vector<std::string> out;
  const auto inner = [&](int32_t detail) -> const std::vector<int32_t>* {
    const auto it = details.find(detail);
    return it == details.end() ? nullptr : &it->second.dittos;
  };
  draw::place_details(m, dittos, inner, frames, placements, [&](int32_t detail, const Frame& fr) {
    const DetailItems& d = details.at(detail);
    if (d.items.empty()) return;
    std::string g = "<g class=\"detail\"" + fr.attribute() + ">";
    for (const std::string& item : d.items) g += "\n" + item;
    out.push_back(g + "</g>");
    const Frame keep = svg.frame;
    svg.frame = fr;
    for (int k = 0; k < 4; ++k) svg.extend(d.box[k % 2 == 0 ? 0 : 2], d.box[k < 2 ? 1 : 3]);
    svg.frame = keep;
  });
  return out;
}

}  // namespace kq::host::svg
