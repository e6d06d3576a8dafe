// kqhost: a text element in the model-svg picture, drawn as the one text layout
// (host/text_layout.h) places it: each glyph is its own SVG text, centred in its
// character cell on the base line and scaled along the line to the cell's width, so the
// picture shows the columns the text holds whatever font the viewer has; the group's
// title holds the whole text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "host/model_svg.h"

namespace kq::host::svg {

namespace {

// Font metrics of the picture's fonts, in ems: the capital height and advance of the
// fixed-pitch Latin font, the advance of a full-width character and how far such a
// character reaches below the base line.
constexpr double kCapHeight = 0.73, kNarrowAdvance = 0.602, kWideAdvance = 1.0, kWideDescent = 0.12;

}  // namespace

std::string text_item(const text::Layout& l) {
  const text::Style& st = l.style;
  const double c = std::cos(st.angle), s = std::sin(st.angle);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (int i = 0; i < 4; ++i) {
    x0 = std::min(x0, l.corners[2 * i]), x1 = std::max(x1, l.corners[2 * i]);
    y0 = std::min(y0, -l.corners[2 * i + 1]), y1 = std::max(y1, -l.corners[2 * i + 1]);
  }
  char buf[400];
  std::snprintf(buf, sizeof buf,
                "<g class=\"text\" data-box=\"%.6g %.6g %.6g %.6g\" fill=\"black\" stroke=\"none\" "
                "font-family=\"DejaVu Sans Mono, IPAGothic, monospace\" text-anchor=\"middle\">",
                x0, y0, x1, y1);
  // The whole text as its title, so that a viewer shows it and a search finds it.
  std::string whole;
  for (const text::Glyph& g : l.glyphs) whole += g.utf8;
  std::string out = buf + std::string("<title>") + esc(whole, true) + "</title>";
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

}  // namespace kq::host::svg
