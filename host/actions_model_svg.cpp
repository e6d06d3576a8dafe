// kqhost: the model-svg action, the current model as an SVG picture.
//
//   model-svg FILE [X Y]            draws the shown elements of the current model
//                                   (curves by their spans, highlighted elements in red
//                                   on top, and a marked point at X Y when given); the
//                                   members of each part are a group titled by its part
//                                   id and coloured by its nesting level, its contours
//                                   dashed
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

#include "host/session.h"
#include "host/text_utf8.h"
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

// The frame a part's members are drawn through: x' = f0 x + f2 y + f4, y' = f1 x + f3 y + f5.
struct Frame {
  double f[6] = {1, 0, 0, 1, 0, 0};
  bool identity() const { return f[0] == 1 && f[1] == 0 && f[2] == 0 && f[3] == 1 && f[4] == 0 && f[5] == 0; }
  Frame then(const Frame& outer) const {  // this frame, then the outer one
    const double* o = outer.f;
    Frame r;
    r.f[0] = o[0] * f[0] + o[2] * f[1];
    r.f[1] = o[1] * f[0] + o[3] * f[1];
    r.f[2] = o[0] * f[2] + o[2] * f[3];
    r.f[3] = o[1] * f[2] + o[3] * f[3];
    r.f[4] = o[0] * f[4] + o[2] * f[5] + o[4];
    r.f[5] = o[1] * f[4] + o[3] * f[5] + o[5];
    return r;
  }
  // The SVG transform attribute of the frame (the picture's y axis points down).
  std::string attribute() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, " transform=\"matrix(%.9g %.9g %.9g %.9g %.9g %.9g)\"", f[0], -f[1], -f[2], f[3], f[4], -f[5]);
    return buf;
  }
};

struct Svg {
  std::vector<std::string> items;
  double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
  Frame frame;  // the frame of the element being drawn (a part member's part placement)
  void extend(double x0, double y0) {
    const double* f = frame.f;
    const double x = f[0] * x0 + f[2] * y0 + f[4], y = f[1] * x0 + f[3] * y0 + f[5];
    minx = std::min(minx, x);
    miny = std::min(miny, y);
    maxx = std::max(maxx, x);
    maxy = std::max(maxy, y);
  }
};

std::vector<double> read_doubles(const int32_t* e, int32_t words) {
  std::vector<double> d(static_cast<size_t>(words / 2));
  if (!d.empty()) C_mgqry_retrve(e, static_cast<int32_t>(d.size()), 0, d.data());
  return d;
}

std::string esc(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '<') o += "&lt;";
    else if (c == '>') o += "&gt;";
    else if (c == '&') o += "&amp;";
    else if (c == '"') o += "&quot;";
    else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f) o += c;
    else o += '?';
  }
  return o;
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
    std::vector<int32_t> w(4);
    C_mgqry_retrve_l(e, 4, 3, w.data());
    double x, y;
    std::memcpy(&x, &w[0], 8);
    std::memcpy(&y, &w[2], 8);
    // The characters in the text's code (its sub type), shown as UTF-8.
    int32_t n = 0;
    kq_text_chars(e, nullptr, 0, &n);
    std::string raw(static_cast<size_t>(n), '\0');
    kq_text_chars(e, raw.data(), n, &n);
    const std::string s = kq::host::text_utf8(raw.data(), n, sgt);
    svg.extend(x, y);
    std::snprintf(buf, sizeof buf, "<text x=\"%.6g\" y=\"%.6g\" fill=\"black\" stroke=\"none\">", x, -y);
    svg.items.push_back(buf + esc(s) + "</text>");
  }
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
                 int depth = 0) {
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

// The groups of the parts: members' items, then the contours dashed, under the part id
// as title, in a colour of the nesting level, drawn through the part's frame.
std::vector<std::string> part_groups(Svg& svg, int32_t m, const std::map<int32_t, std::vector<std::string>>& parts,
                                     std::map<int32_t, Frame>& frames, const std::map<int32_t, int32_t>& placements) {
  static const char* colours[] = {"#1f5fbf", "#c0392b", "#27884a", "#8e44ad", "#d9822b", "#6d4c41"};
  std::vector<std::string> out;
  char buf[256];
  for (const auto& [header, items] : parts) {
    int32_t h[2] = {m, header};
    int32_t pe[2] = {m, C_meqry_getpaptr(h)};
    int32_t level = 0;
    for (int32_t c[2] = {m, header}; level <= 100 && C_mgqry_getgt(c) == kq::parts::kPartHeaderType;) {
      ++level;
      int32_t e[2] = {m, C_meqry_getpaptr(c)};
      if (e[1] == 0) break;
      c[1] = C_mgqry_getvwptr(e);
    }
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
    int32_t c[2] = {m, C_meqry_gtcntptr(h)};
    const int32_t words = c[1] != 0 && C_mgqry_getgt(c) == 3130 ? C_mgqry_getdleng(c) : 0;
    std::vector<int32_t> w(static_cast<size_t>(words));
    if (words > 0) C_mgqry_retrve_l(c, words, 0, w.data());
    for (int32_t k = 0, at = 1; words > 0 && k < w[0] && at < words; ++k) {
      const int32_t used = w[static_cast<size_t>(at)] & 0xFFFF;
      if (used < 1) break;
      // boundary records: length, index, value, type, data word count, data
      for (int32_t r = at + 1; r + 5 <= at + used && r + 5 <= words;) {
        const int32_t len = w[static_cast<size_t>(r)], type = w[static_cast<size_t>(r + 3)];
        const int32_t n = w[static_cast<size_t>(r + 4)];
        if (len < 5 || r + len > words) break;
        std::vector<double> d(static_cast<size_t>(n / 2));
        if (!d.empty()) std::memcpy(d.data(), &w[static_cast<size_t>(r + 5)], d.size() * 8);
        if (type == 2 && d.size() >= 5) {
          const double x1 = d[2] * d[0] + d[3] * d[1], y1 = d[2] * d[1] - d[3] * d[0];
          const double x2 = d[2] * d[0] + d[4] * d[1], y2 = d[2] * d[1] - d[4] * d[0];
          svg.extend(x1, y1);
          svg.extend(x2, y2);
          std::snprintf(buf, sizeof buf, "<line x1=\"%.6g\" y1=\"%.6g\" x2=\"%.6g\" y2=\"%.6g\"/>", x1, -y1, x2, -y2);
          dashed.push_back(buf);
        } else if (type == 21 && d.size() >= 3) {
          std::string pts;
          for (size_t q = 1; q + 1 < d.size() && q < 1 + 2 * static_cast<size_t>(d[0]); q += 2) {
            svg.extend(d[q], d[q + 1]);
            std::snprintf(buf, sizeof buf, "%s%.6g,%.6g", pts.empty() ? "" : " ", d[q], -d[q + 1]);
            pts += buf;
          }
          dashed.push_back("<polyline points=\"" + pts + "\"/>");
        }
        r += len;
      }
      at += used;
    }
    const Frame frame = svg.frame;
    svg.frame = Frame();
    if (items.empty() && dashed.empty()) continue;
    std::snprintf(buf, sizeof buf, "<g stroke=\"%s\" class=\"part level%d\"", colours[(level - 1 + 6) % 6], level);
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
  const std::map<int32_t, int32_t> placements = placement_elements(m);
  C_meqry_stnexte(all);
  int32_t shown = 0;
  std::map<int32_t, std::vector<std::string>> parts;  // part header -> its members' items
  std::map<int32_t, Frame> frames;                     // part header -> its members' frame
  while (C_mgqry_nexte(prev, next) == 0) {
    prev[0] = next[0];
    prev[1] = next[1];
    int32_t gt = C_mgqry_getgt(next);
    if (gt == kq::parts::kPartHeaderType) parts[next[1]];
    // blanked by its part's show state: left out
    if (!C_mgrpl_elmsho(next) || C_mgqry_getpsho(next) != 0) continue;
    int32_t owner[2] = {m, C_mgqry_getvwptr(next)};
    const bool member = owner[1] != 0 && C_mgqry_getgt(owner) == kq::parts::kPartHeaderType;
    svg.frame = member ? part_frame(m, owner[1], frames, placements) : Frame();
    size_t before = svg.items.size();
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
  }
  std::vector<std::string> groups = part_groups(svg, m, parts, frames, placements);
  C_mgoper_rsttrv(2);
  double mark[2];
  bool marked = args.size() >= 3 && kq::host::parse_double(args[1], mark[0]) &&
                kq::host::parse_double(args[2], mark[1]);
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
