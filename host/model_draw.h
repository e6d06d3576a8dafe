// The one drawing of a model that every picture of the host makes (model-svg, the
// drafting window kqdraft): which elements are drawn, through which frame, and the
// geometry of each, handed to a picture's own shapes.
//
// The walk (walk_shown) visits the elements of a model in store order: a part header
// as it comes (a part that shows nothing still has its group), every element in a
// detail definition (drawn only where dittos place it, in the detail's coordinates),
// and every shown element placed in the drawing, with the frame of the part it is a
// member of and whether it is highlighted. Elements blanked, or blanked by their
// part's show state, are left out. The geometry (element_shapes) gives each kind of
// element as points, lines, circles and arcs, chords of a curve's spans, the corners
// of a polyline or boundary, the centroid mark and a text as the text layout lays it
// out (host/text_layout.h), all in the element's own model coordinates.
//
// The caller saves the traversal setting and allows every class around a walk
// (C_mgoper_rsttrv(1), C_mgoper_rstrvs(), ..., C_mgoper_rsttrv(2)).
#ifndef KQ_HOST_MODEL_DRAW_H
#define KQ_HOST_MODEL_DRAW_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/model_svg.h"
#include "host/text_layout.h"

namespace kq::host::draw {

// What a picture does with the geometry of one element, in model coordinates.
class Shapes {
 public:
  virtual ~Shapes() = default;
  virtual void point(double x, double y) = 0;
  virtual void line(double x1, double y1, double x2, double y2) = 0;
  virtual void circle(double cx, double cy, double r) = 0;
  // From angle a1 to a2 (radians, counter-clockwise when a2 > a1).
  virtual void arc(double cx, double cy, double r, double a1, double a2) = 0;
  // The chords of a curve's spans over its stored range: x0 y0 x1 y1 ...
  virtual void curve(const std::vector<double>& xy) = 0;
  // The corners of a polyline or of a boundary copy: x0 y0 x1 y1 ...
  virtual void polyline(const std::vector<double>& xy) = 0;
  // The centroid mark of the section properties at (x, y).
  virtual void centroid(double x, double y) = 0;
  virtual void text(const text::Layout& layout) = 0;
};

// The geometry of element e (type gt, sub type sgt, len data words) to out; an element
// of a kind with no geometry, or too short for its kind, gives nothing.
void element_shapes(Shapes& out, const int32_t* e, int32_t gt, int32_t sgt, int32_t len);

// One element the walk gives.
struct Element {
  int32_t e[2] = {0, 0};
  int32_t gt = 0, sgt = 0, len = 0;
  int32_t owner = 0;       // the position of the element's owner (view, detail, part header)
  bool member = false;     // a member of the part header `owner`
  bool bright = false;     // highlighted
  svg::Frame frame;        // where its part places it (identity outside parts)
};

class Visitor {
 public:
  virtual ~Visitor() = default;
  virtual void part_header(int32_t /*header*/) {}
  // An element of the detail definition `detail` (in the detail's coordinates).
  virtual void detail_member(int32_t /*detail*/, const Element& /*el*/) {}
  // A shown element placed in the drawing.
  virtual void placed(const Element& el) = 0;
};

// The walk of model m; the frames of the parts it met and the placements of the part
// headers are left in the walk for the part and detail groups drawn after it.
struct Walk {
  int32_t m = 0;
  std::map<int32_t, int32_t> placements;  // part header -> its placement element
  std::map<int32_t, svg::Frame> frames;   // part header -> its members' frame
  std::vector<int32_t> dittos;            // the dittos placed in the drawing
};
void walk_shown(Walk& walk, Visitor& visitor);

// What a picture draws after the walk, for each part header it met and each ditto:
//
// The stored contours of part header `header` of model m, piece by piece in their stored
// sense and in the part's own coordinates (drawn through the part's frame): a line piece
// as a line, an arc piece as an arc from its stored start angle to its end, a curve piece
// as the chords of its spans over its stored range (16 a span), a polyline piece as its
// corners. A piece of no known shape gives nothing.
void contour_shapes(Shapes& out, int32_t m, int32_t header);

// The title of a part's group: its part id ("NUMBER" or "NUMBER.SUB", trailing blanks
// dropped), or "part POS" (the header's position) for a part without one.
std::string part_title(int32_t m, int32_t header);

// Where the dittos of `dittos` (placed in the drawing) place their detail definitions:
// for each, placed(detail, frame) with the frame of the ditto's placement (point,
// direction, scale) composed with the frame of the part the ditto is a member of; then
// the dittos inside that detail (inner(detail)), each through the frame of the one
// placing it, to a depth of 16. A detail inner() does not know (nullptr: nothing of it
// is drawn) or a ditto without a sound placement is left out with what it holds.
void place_details(int32_t m, const std::vector<int32_t>& dittos,
                   const std::function<const std::vector<int32_t>*(int32_t detail)>& inner,
                   std::map<int32_t, svg::Frame>& frames, const std::map<int32_t, int32_t>& placements,
                   const std::function<void(int32_t detail, const svg::Frame& frame)>& placed);

}  // namespace kq::host::draw

#endif
