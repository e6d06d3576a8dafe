// kqhost: the picture model-svg draws (host/actions_model.cpp): the frame a part's
// members are drawn through, the picture's items and extent, and the groups of the
// parts with their contours (host/model_svg_parts.cpp), and the texts
// (host/model_svg_text.cpp).
#ifndef KQ_HOST_MODEL_SVG_H
#define KQ_HOST_MODEL_SVG_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/text_layout.h"

namespace kq::host::svg {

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
  int32_t current = 0;  // the position of the element being drawn
  // The first point each drawn element reaches, in the picture's frame: where the
  // labels of its attributes go.
  std::map<int32_t, std::pair<double, double>> anchors;
  std::vector<std::string> legend;  // lines of the legend under the picture (draw_annotations)
  void extend(double x0, double y0) {
    const double* f = frame.f;
    const double x = f[0] * x0 + f[2] * y0 + f[4], y = f[1] * x0 + f[3] * y0 + f[5];
    if (current != 0) anchors.emplace(current, std::make_pair(x, y));
    minx = std::min(minx, x);
    miny = std::min(miny, y);
    maxx = std::max(maxx, x);
    maxy = std::max(maxy, y);
  }
};


// The text escaped for the picture (markup characters, anything unprintable as "?";
// with utf8 the bytes of UTF-8 characters pass as they are).
std::string esc(const std::string& s, bool utf8 = false);

// A text drawn as its layout gives it (host/model_svg_text.cpp): a group of class "text"
// whose data-box attribute is the box the text takes in the picture's coordinates
// (left, top, right, bottom, y down), one glyph a character position drawn into its
// cell at the text's height and angle.
std::string text_item(const text::Layout& layout, const char* colour = "black");

// What a step changes that has no geometry of its own, drawn as texts
// (host/model_svg_text.cpp): each attribute as "NUMBER/TEXT" in blue beside the first
// point of every drawn element that carries it, and a legend under the picture with one
// line for each hatch ("hatch #POS pattern P"), each dimension ("dimension #POS
// TYPE = VALUE") and each part that shows nothing ("part ID: nothing shown"), so that a picture shows the attributes, hatches and dimensions a step
// made, changed or erased.
void draw_annotations(Svg& svg, int32_t m);
// The same annotations to a picture's own labels: each label laid out in the text
// defaults' size with its colour ("blue" for attributes, "dimgray" for the legend),
// placed by svg's anchors and extent, which grows by each label as it is placed (the
// legend goes under what svg holds then). draw_annotations is this with SVG items.
void annotations(Svg& svg, int32_t m, const std::function<void(const text::Layout& label, const char* colour)>& draw);

// The legend's line for a part that shows nothing, by its group's title.
std::string nothing_shown(const std::string& title);

// The placement elements (2000) of model m by the part header holding them.
std::map<int32_t, int32_t> placement_elements(int32_t m);

// The frame the members of part header `header` are drawn through (cached in known).
Frame part_frame(int32_t m, int32_t header, std::map<int32_t, Frame>& known, const std::map<int32_t, int32_t>& placements,
                 int depth = 0);

// The nesting level of part header `header` (1 a part placed in the drawing, 2 a part
// inside it, ...) and the colour its members are drawn in.
int32_t part_level(int32_t m, int32_t header);
const char* part_colour(int32_t level);

// The groups of the parts: members' items, then the contours dashed, under the part id
// as title, in a colour of the nesting level, drawn through the part's frame.
std::vector<std::string> part_groups(Svg& svg, int32_t m, const std::map<int32_t, std::vector<std::string>>& parts,
                                     std::map<int32_t, Frame>& frames, const std::map<int32_t, int32_t>& placements);

// What a detail definition holds, drawn in the detail's own coordinates: its members'
// items, their extent, and the dittos inside it (detail definitions placed in it).
struct DetailItems {
  std::vector<std::string> items;
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  std::vector<int32_t> dittos;
};

// The detail definitions where the dittos of `dittos` (placed in the drawing) place them:
// each detail's items under the ditto's placement (point, direction, scale), composed
// with the frame of the part the ditto is a member of, and the dittos inside a detail
// in turn; the picture's extent grows by each placed detail's box.
std::vector<std::string> detail_groups(Svg& svg, int32_t m, const std::map<int32_t, DetailItems>& details,
                                       const std::vector<int32_t>& dittos, std::map<int32_t, Frame>& frames,
                                       const std::map<int32_t, int32_t>& placements);

}  // namespace kq::host::svg

#endif
