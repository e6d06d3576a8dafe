// kqhost: the one layout of a text element as a person sees it, for every picture the
// host draws of a model (model-svg, and the drafting window that draws with it too).
//
// A text is a row of character positions: position k starts at the text's offset plus k
// character pitches along the text's angle from its position, one character width
// wide and one text height tall above the base line. Every position holds one glyph,
// blanks included (a blank draws nothing but keeps its place), so the columns of a
// note line up from one line to the next and no two glyphs of a line overlap:
//   - a text of code 10 or more is read in two-byte units, one position each: a zero
//     byte and a single-byte character, or a Shift-JIS double-byte character;
//   - a text of a lower code takes one position per byte, and a Shift-JIS double-byte
//     character in it spans two positions.
// The sizes are the element's own where it holds them and the text defaults (TXTDF)
// where it holds none (host/DESIGN.md).
#ifndef KQ_HOST_TEXT_LAYOUT_H
#define KQ_HOST_TEXT_LAYOUT_H

#include <cstdint>
#include <string>
#include <vector>

namespace kq::host::text {

// How a text is drawn, in model units and radians.
struct Style {
  double height = 0;  // the characters' height above the base line
  double width = 0;   // one character position's width
  double pitch = 0;   // from one position to the next: the width and the character gap
  double angle = 0;   // the base line's direction, counter-clockwise from the x axis
  double offset = 0;  // the first position's start along the base line
};

// One glyph: its character, the start of its cell on the base line (model
// coordinates), how many positions it spans and whether it is a double-byte character.
struct Glyph {
  std::string utf8;
  double x = 0, y = 0;
  int32_t span = 1;
  bool wide = false;
};

struct Layout {
  Style style;
  double x = 0, y = 0;            // the text's position
  int32_t positions = 0;          // the character positions, blanks included
  std::vector<Glyph> glyphs;      // one a position (or two positions), blanks included
  double corners[8] = {};         // the text's box: lower left, lower right, upper right, upper left
  double cell_width(const Glyph& g) const { return style.width + (g.span - 1) * style.pitch; }
};

// The style of a text element: height data words 0-1, character gap data words 7-8
// (doubles), character width and first-position offset from the parameter record
// (data words 10-15: floats at bytes 0 and 12, the angle in tenths of a degree at byte
// 20); a size the element holds as 0 is taken from the text defaults TXTDF (doubles 0
// height, 1 width, 2 gap), and from 2.5 / 2 / 0.5 when those are 0 as well.
Style style_of(const int32_t* e);

// The layout of the n bytes of a text of the given code at (x, y) in the given style.
Layout lay_out(const Style& style, double x, double y, const char* bytes, int32_t n, int32_t code);

// The layout of a live text element (type 1000); false for anything else.
bool lay_out_element(const int32_t* e, Layout* out);

}  // namespace kq::host::text

#endif
