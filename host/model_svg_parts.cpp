// kqhost: the part side of model-svg: the frames the members of each part are drawn
// through (the part's placement), the groups of the parts with their stored contours
// (lines, arcs, polylines and curves, dashed), and the detail definitions drawn where
// the dittos place them (never at their own coordinates).
#include <cmath>
#include <cstring>

#include "host/contour_records.h"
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

std::vector<std::string> part_groups(Svg& svg, int32_t m, const std::map<int32_t, std::vector<std::string>>& parts,
                                     std::map<int32_t, Frame>& frames, const std::map<int32_t, int32_t>& placements) {
  std::vector<std::string> out;
  char buf[256];
  for (const auto& [header, items] : parts) {
    int32_t h[2] = {m, header};
    int32_t pe[2] = {m, C_meqry_getpaptr(h)};
    const int32_t level = part_level(m, header);
    PartsPartId id;
    std::string title = "part " + std::to_string(header);
    if (C_parts_gtpartid(3, pe, &id) == 0) {
      std::string n(id.number, 16), sub(id.sub, 4);
      n = n.substr(0, n.find_last_not_of(' ') + 1);
      sub = sub.substr(0, sub.find_last_not_of(' ') + 1);
      if (!n.empty() || !sub.empty()) title = n + (sub.empty() ? "" : "." + sub);
    }
    std::vector<std::string> dashed;
    svg.frame = part_frame(m, header, frames, placements);
    // The stored boundaries piece by piece: lines, arcs (as SVG arcs, in the sense they
    // are stored), polylines and curves (16 chords a span over the stored range).
    for (const auto& boundary : read_contours(m, header)) {
      for (const ContourPiece& p : boundary) {
        const std::vector<Point2> pts = piece_points(p, 16);
        if (pts.size() < 2) continue;
        for (const Point2& q : pts) svg.extend(q[0], q[1]);
        if (p.type == 2) {
          std::snprintf(buf, sizeof buf, "<line x1=\"%.6g\" y1=\"%.6g\" x2=\"%.6g\" y2=\"%.6g\"/>", pts[0][0], -pts[0][1],
                        pts[1][0], -pts[1][1]);
          dashed.push_back(buf);
        } else if (p.type == 3) {
          const double r = p.d[2], sweep = p.d[4] - p.d[3];
          const Point2 &s = pts.front(), &e = pts.back(), &mid = pts[pts.size() / 2];
          // a whole circle: two half arcs through the opposite point
          std::snprintf(buf, sizeof buf, "<path d=\"M %.6g %.6g A %.6g %.6g 0 0 %d %.6g %.6g A %.6g %.6g 0 0 %d %.6g %.6g\"/>",
                        s[0], -s[1], r, r, sweep > 0 ? 0 : 1, mid[0], -mid[1], r, r, sweep > 0 ? 0 : 1, e[0], -e[1]);
          dashed.push_back(buf);
        } else {
          std::string line;
          for (const Point2& q : pts) {
            std::snprintf(buf, sizeof buf, "%s%.6g,%.6g", line.empty() ? "" : " ", q[0], -q[1]);
            line += buf;
          }
          dashed.push_back("<polyline points=\"" + line + "\"/>");
        }
      }
    }
    const Frame frame = svg.frame;
    svg.frame = Frame();
    if (items.empty() && dashed.empty()) {
      // Named by its part id; a part without one by its kind of name only, as the
      // picture's other texts do not name element positions.
      const bool named = title.compare(0, 5, "part ") != 0;
      svg.legend.push_back(named ? "part " + title + ": nothing shown" : "a part without part id: nothing shown");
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

namespace {

// The frame of a ditto's placement (data doubles 0-4: point, direction, scale): the
// detail's origin at the point, its x axis along the direction, its lengths scaled.
bool ditto_frame(int32_t m, int32_t ditto, Frame& fr) {
  const int32_t e[2] = {m, ditto};
  double d[5];
  if (C_mgqry_getdleng(e) < 10 || C_mgqry_retrve(e, 5, 0, d) != 0) return false;
  const double h = std::hypot(d[2], d[3]);
  if (!(h > 0) || !std::isfinite(d[0] + d[1] + d[4] + h)) return false;
  const double c = d[2] / h * d[4], s = d[3] / h * d[4];
  fr.f[0] = c, fr.f[1] = s, fr.f[2] = -s, fr.f[3] = c, fr.f[4] = d[0], fr.f[5] = d[1];
  return true;
}

constexpr int kMaxDetailDepth = 16;

void place_detail(Svg& svg, int32_t m, const std::map<int32_t, DetailItems>& details, int32_t ditto,
                  const Frame& outer, int depth, std::vector<std::string>& out) {
  const int32_t e[2] = {m, ditto};
  Frame fr;
  const auto it = details.find(C_meqry_getdthdr(e));
  if (depth > kMaxDetailDepth || it == details.end() || !ditto_frame(m, ditto, fr)) return;
  fr = fr.then(outer);
  const DetailItems& d = it->second;
  if (!d.items.empty()) {
    std::string g = "<g class=\"detail\"" + fr.attribute() + ">";
    for (const std::string& item : d.items) g += "\n" + item;
    out.push_back(g + "</g>");
    const Frame keep = svg.frame;
    svg.frame = fr;
    for (int k = 0; k < 4; ++k) svg.extend(d.box[k % 2 == 0 ? 0 : 2], d.box[k < 2 ? 1 : 3]);
    svg.frame = keep;
  }
  for (int32_t inner : d.dittos) place_detail(svg, m, details, inner, fr, depth + 1, out);
}

}  // namespace

std::vector<std::string> detail_groups(Svg& svg, int32_t m, const std::map<int32_t, DetailItems>& details,
                                       const std::vector<int32_t>& dittos, std::map<int32_t, Frame>& frames,
                                       const std::map<int32_t, int32_t>& placements) {
  std::vector<std::string> out;
  for (int32_t ditto : dittos) {
    const int32_t e[2] = {m, ditto};
    const int32_t owner[2] = {m, C_mgqry_getvwptr(e)};
    const bool member = owner[1] != 0 && C_mgqry_getgt(owner) == kq::parts::kPartHeaderType;
    place_detail(svg, m, details, ditto, member ? part_frame(m, owner[1], frames, placements) : Frame(), 0, out);
  }
  return out;
}

}  // namespace kq::host::svg
