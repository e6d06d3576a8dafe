// kqhost: a text element in the model-svg picture, drawn as the one text layout
// (host/text_layout.h) places it: each glyph is its own SVG text, centred in its
// character cell on the base line and scaled along the line to the cell's width, so the
// picture shows the columns the text holds whatever font the viewer has; the group's
// description (desc) holds the whole text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "host/model_svg.h"
#include "kq/kqvmi.h"
#include "kq/kqut_text.h"

namespace kq::host::svg {

namespace {

// Font metrics of the picture's fonts, in ems: the capital height and advance of the
// fixed-pitch Latin font, the advance of a full-width character and how far such a
// character reaches below the base line.
constexpr double kCapHeight = 0.73, kNarrowAdvance = 0.602, kWideAdvance = 1.0, kWideDescent = 0.12;

}  // namespace

std::string text_item(const text::Layout& l, const char* colour) {
  const text::Style& st = l.style;
  const double c = std::cos(st.angle), s = std::sin(st.angle);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (int i = 0; i < 4; ++i) {
    x0 = std::min(x0, l.corners[2 * i]), x1 = std::max(x1, l.corners[2 * i]);
    y0 = std::min(y0, -l.corners[2 * i + 1]), y1 = std::max(y1, -l.corners[2 * i + 1]);
  }
  char buf[400];
  std::snprintf(buf, sizeof buf,
                "<g class=\"text\" data-box=\"%.6g %.6g %.6g %.6g\" fill=\"%s\" stroke=\"none\" "
                "font-family=\"DejaVu Sans Mono, IPAGothic, monospace\" text-anchor=\"middle\">",
                x0, y0, x1, y1, colour);
  // The whole text as its description, so that a search of the picture finds it.
  std::string whole;
  for (const text::Glyph& g : l.glyphs) whole += g.utf8;
  std::string out = buf + std::string("<desc>") + esc(whole, true) + "</desc>";
  for (const text::Glyph& g : l.glyphs) {
    if (g.utf8 == " " || g.utf8 == "\xE3\x80\x80") continue;  // a blank keeps its place and draws nothing
    const double cell = l.cell_width(g);
    const double size = g.wide ? st.height / (1.0 - kWideDescent) : st.height / kCapHeight;
    const double advance = (g.wide ? kWideAdvance : kNarrowAdvance) * size;
    const double sx = advance > 0 ? cell / advance : 1.0;
    const double up = g.wide ? kWideDescent * size : 0.0;
    // The cell's centre on the base line (raised for a full-width glyph), in the picture.
    const double cx = g.x + c * cell / 2 - s * up, cy = g.y + s * cell / 2 + c * up;
    std::snprintf(buf, sizeof buf, "<text font-size=\"%.6g\" transform=\"matrix(%.6g %.6g %.6g %.6g %.6g %.6g)\">",
                  size, c * sx, -s * sx, s, c, cx, -cy);
    out += buf + esc(g.utf8, true) + "</text>";
  }
  return out + "</g>";
}

namespace {

using Draw = std::function<void(const text::Layout&, const char*)>;

// A label of the annotations at (x, y) in the text defaults' size, added to the picture.
void label(Svg& svg, double x, double y, const std::string& bytes, const char* colour, const Draw& draw) {
  const text::Layout l = text::lay_out(text::style_of(nullptr), x, y, bytes.data(), static_cast<int32_t>(bytes.size()), 0);
  const Frame keep = svg.frame;
  svg.frame = Frame();
  for (int i = 0; i < 4; ++i) svg.extend(l.corners[2 * i], l.corners[2 * i + 1]);
  svg.frame = keep;
  draw(l, colour);
}

bool is_dimension(int32_t gt) { return gt == 3015 || gt == 3016 || (gt >= 3019 && gt <= 3021); }

}  // namespace

std::string nothing_shown(const std::string& title) {
  // Named by its part id; a part without one by its kind of name only, as the
  // picture's other texts do not name element positions.
  const bool named = title.compare(0, 5, "part ") != 0;
  return named ? "part " + title + ": nothing shown" : "a part without part id: nothing shown";
}

void draw_annotations(Svg& svg, int32_t m) {
  annotations(svg, m, [&svg](const text::Layout& l, const char* colour) { svg.items.push_back(text_item(l, colour)); });
}

void annotations(Svg& svg, int32_t m, const Draw& draw) {
  const text::Style st = text::style_of(nullptr);
  std::map<std::pair<double, double>, int32_t> labels_at;  // anchor -> labels already beside it
  std::vector<std::string> legend = svg.legend;
  int32_t all[2] = {m, 0}, prev[2] = {0, 0}, next[2];
  C_meqry_stnexte(all);
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    prev[0] = next[0], prev[1] = next[1];
    const int32_t gt = C_mgqry_getgt(next);
    if (gt == 3008) {
      int32_t number = 0, kind = 0, len = 0, owners = 0;
      char chars[KQ_ATTRIBUTE_TEXT_MAX + 1] = {0};
      C_meqry_attqry(next, &number, &kind, nullptr, &len, &owners);
      if (len < 0 || len > KQ_ATTRIBUTE_TEXT_MAX) len = 0;
      C_meqry_attqry(next, nullptr, nullptr, chars, &len, nullptr);
      const std::string text = std::to_string(number) + "/" + std::string(chars, static_cast<size_t>(len));
      for (int32_t i = 1; i <= owners; ++i) {
        int32_t o[2] = {0, 0};
        if (C_meqry_atelst(next, 1, i, o) != 0) break;
        const auto at = svg.anchors.find(o[1]);
        if (at == svg.anchors.end()) continue;  // a carrier the picture does not show
        const int32_t k = labels_at[at->second]++;  // carriers that start at one point: labels stacked
        label(svg, at->second.first + st.pitch, at->second.second + st.height * (0.5 + 1.5 * k), text, "blue", draw);
      }
    } else if ((gt == 2110 || is_dimension(gt)) && C_mgrpl_elmsho(next)) {
      char buf[120];
      if (gt == 2110) {
        int32_t pattern = 0;
        C_mgqry_retrve_l(next, 1, 0, &pattern);
        std::snprintf(buf, sizeof buf, "hatch #%d pattern %d", next[1], pattern);
      } else {
        double value = 0;
        C_mgqry_retrve(next, 1, 0, &value);
        std::snprintf(buf, sizeof buf, "dimension #%d %d = %.6g", next[1], gt, value);
      }
      legend.push_back(buf);
    }
  }
  if (svg.items.empty() && legend.empty() && svg.anchors.empty())
    legend.push_back("model " + std::to_string(m) + ": no element is shown");
  if (legend.empty()) return;
  const double x = svg.minx <= svg.maxx ? svg.minx : 0.0;
  double y = (svg.miny <= svg.maxy ? svg.miny : 0.0) - 2.5 * st.height;
  for (const std::string& line : legend) {
    label(svg, x, y, line, "dimgray", draw);
    y -= 1.5 * st.height;
  }
}

}  // namespace kq::host::svg
