// kqdraft's drawing area. See drawing_area.h.
#include "host/kqdraft/drawing_area.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "host/model_draw.h"
#include "host/model_svg.h"
#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace kq::draft {

namespace {

// Turns a model into a display list and shows that list in a widget. display_list_of walks the
// store with a ListVisitor, which draws placed elements at once through ListShapes and keeps parts
// and details for draw_groups, since these need the finished walk. Labels, legend and raster come
// last, because they depend on the extent or must not affect the placing of the notes. DrawingArea
// then works from the stored list alone: mouse, wheel and keys change scale_ and centre_, and
// moved_ decides whether a new list or size may refit the view.
constexpr int kChordsPerTurn = 64;   // a full circle's chords in the display list
constexpr double kZoomStep = 1.25;   // one wheel notch
constexpr double kMargin = 0.05;     // of the extent, around a fitted drawing

// The shapes of one element into the display list, through the element's part frame.
class ListShapes : public host::draw::Shapes {
 public:
  ListShapes(DisplayList& list, const host::svg::Frame& frame, QColor colour)
      : list_(list), frame_(frame), colour_(colour) {}
  // The anchor is set to the point itself before arc runs; otherwise arc would anchor at the lower
  // left of the small circle that marks it.
  void point(double x, double y) override {
    reach(x, y);
    const double r = 0.5;
    arc(x, y, r, 0, 2 * std::numbers::pi);
  }
  void line(double x1, double y1, double x2, double y2) override {
    reach(x1, y1);
    stroke({x1, y1, x2, y2});
  }
  void circle(double cx, double cy, double r) override { arc(cx, cy, r, 0, 2 * std::numbers::pi); }
  // The anchor is the lower left corner of the whole circle's box, even when the arc itself does
  // not pass near it.
  void arc(double cx, double cy, double r, double a1, double a2) override {
    reach(cx - r, cy - r);
    const double sweep = a2 - a1;
    // Chords follow the share of a turn: a quarter gives 64 / 4 = 16, a full circle 64. A tiny
    // sweep still gets two, and the absolute value lets a clockwise arc through.
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / (2 * std::numbers::pi) * kChordsPerTurn)));
    std::vector<double> xy;
    for (int i = 0; i <= n; ++i) {
      const double a = a1 + sweep * i / n;
      xy.push_back(cx + r * std::cos(a));
      xy.push_back(cy + r * std::sin(a));
    }
    stroke(xy);
  }
  void curve(const std::vector<double>& xy) override { polyline(xy); }
  void polyline(const std::vector<double>& xy) override {
    if (xy.size() >= 2) reach(xy[0], xy[1]);
    stroke(xy);
  }
  void centroid(double x, double y) override {
    reach(x, y);
    circle(x, y, 2);
    line(x - 3, y, x + 3, y);
    line(x, y - 3, x, y + 3);
  }
  void text(const host::text::Layout& layout) override {
    TextItem t{colour_, layout};
    // A text in a part is placed through the part's frame: its position, its glyphs'
    // cells and its box move with it (the frames of parts are similarities).
    auto map = [&](double& x, double& y) {
      const double* f = frame_.f;
      // Both results are worked out before x and y are overwritten, as each needs the old pair.
      // With f = {0, 2, -2, 0, 10, 0} the point (3, 1) goes to (8, 6).
      const double nx = f[0] * x + f[2] * y + f[4], ny = f[1] * x + f[3] * y + f[5];
      x = nx, y = ny;
    };
    if (!frame_.identity()) {
      map(t.layout.x, t.layout.y);
      for (host::text::Glyph& g : t.layout.glyphs) map(g.x, g.y);
      for (int i = 0; i < 4; ++i) map(t.layout.corners[2 * i], t.layout.corners[2 * i + 1]);
      // The length of the frame's first column is its scale and the direction of that column its
      // turn: (0, 2) doubles the sizes and adds a quarter turn.
      const double s = std::hypot(frame_.f[0], frame_.f[1]);
      t.layout.style.angle += std::atan2(frame_.f[1], frame_.f[0]);
      t.layout.style.height *= s, t.layout.style.width *= s, t.layout.style.pitch *= s;
    }
    for (int i = 0; i < 4; ++i) list_.extend(t.layout.corners[2 * i], t.layout.corners[2 * i + 1]);
    // The corners are already mapped here, so the anchor is set directly; reach would apply the
    // frame a second time.
    if (!has_anchor) has_anchor = true, anchor = {t.layout.corners[0], t.layout.corners[1]};
    list_.texts.push_back(std::move(t));
  }

  // The first point model-svg's picture reaches of the element, through its frame:
  // where the labels of its attributes go.
  bool has_anchor = false;
  std::pair<double, double> anchor;

 private:
  // The first call wins, so an element made of several shapes keeps the anchor of its first one.
  void reach(double x0, double y0) {
    if (has_anchor) return;
    const double* f = frame_.f;
    anchor = {f[0] * x0 + f[2] * y0 + f[4], f[1] * x0 + f[3] * y0 + f[5]};
    has_anchor = true;
  }
  void stroke(const std::vector<double>& xy) {
    Stroke s{colour_, {}};
    s.points.reserve(xy.size() / 2);
    const double* f = frame_.f;
    // Pairs are read as x, y, and a trailing single number is ignored. The extent grows with the
    // mapped points, so it is in drawing coordinates like the strokes.
    for (size_t k = 0; k + 1 < xy.size(); k += 2) {
      const double x = f[0] * xy[k] + f[2] * xy[k + 1] + f[4], y = f[1] * xy[k] + f[3] * xy[k + 1] + f[5];
      s.points.emplace_back(x, y);
      list_.extend(x, y);
    }
    if (!s.points.empty()) list_.strokes.push_back(std::move(s));
  }

  DisplayList& list_;
  // Held by reference: the frame must outlive this object, which is why draw_groups keeps its part
  // frame in a local variable.
  const host::svg::Frame& frame_;
  QColor colour_;
};

// The box of the strokes and texts of a list from the given counts on.
void extend_by(double box[4], const DisplayList& list, size_t strokes, size_t texts) {
  auto grow = [box](double x, double y) {
    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
  };
  for (size_t i = strokes; i < list.strokes.size(); ++i)
    for (const QPointF& q : list.strokes[i].points) grow(q.x(), q.y());
  for (size_t i = texts; i < list.texts.size(); ++i)
    for (int k = 0; k < 4; ++k) grow(list.texts[i].layout.corners[2 * k], list.texts[i].layout.corners[2 * k + 1]);
}

class ListVisitor : public host::draw::Visitor {
 public:
  ListVisitor(DisplayList& list, int32_t m) : list_(list), m_(m) {}
  // The lookup creates the entry, so a part without any drawn member still reaches draw_groups and
  // can be named in the legend.
  void part_header(int32_t header) override { parts[header]; }
  // Members are only collected here, because a detail is drawn where dittos place it, possibly
  // several times.
  void detail_member(int32_t detail, const host::draw::Element& el) override {
    Detail& d = details[detail];
    if (el.gt == 2001) d.dittos.push_back(el.e[1]);
    d.members.push_back(el);
  }
  void placed(const host::draw::Element& el) override {
    // The order of the tests is the priority: a highlighted member of a part is red, not its
    // level's colour.
    QColor colour = Qt::black;
    if (el.bright)
      colour = Qt::red;
    else if (el.member)
      colour = QColor(host::svg::part_colour(host::svg::part_level(m_, el.owner)));
    else if (el.gt == 21)
      colour = QColor("#27884a");  // a boundary copy
    const size_t strokes = list_.strokes.size(), texts = list_.texts.size();
    ListShapes shapes(list_, el.frame, colour);
    host::draw::element_shapes(shapes, el.e, el.gt, el.sgt, el.len);
    // Counts elements, not strokes: one that adds five strokes counts once, one that draws nothing
    // not at all.
    list_.elements += list_.strokes.size() + list_.texts.size() > strokes + texts ? 1 : 0;
    if (el.member) extend_by(parts[el.owner].box, list_, strokes, texts);
    // emplace keeps an existing entry, so an element met again does not move its labels.
    if (shapes.has_anchor) anchors.emplace(el.e[1], shapes.anchor);
  }

  struct Part {
    // The box starts inside out, so the first point sets all four sides, and a maximum below the
    // minimum means nothing was drawn.
    double box[4] = {1e300, 1e300, -1e300, -1e300};  // what its members and contours draw
  };
  struct Detail {
    std::vector<host::draw::Element> members;
    std::vector<int32_t> dittos;  // the dittos inside it
  };
  std::map<int32_t, Part> parts;      // part header -> its box
  std::map<int32_t, Detail> details;  // detail -> what it holds
  std::map<int32_t, std::pair<double, double>> anchors;  // element -> where its attributes' labels go
  std::vector<std::string> legend;    // the legend's lines of the parts that show nothing

 private:
  DisplayList& list_;
  int32_t m_;
};

// What the walk leaves to be drawn after it: each part's contours, dashed in its
// level's colour through its frame, and its title over what it draws; the detail
// definitions where the dittos place them.
void draw_groups(DisplayList& list, int32_t m, ListVisitor& seen, host::draw::Walk& walk) {
  for (auto& [header, part] : seen.parts) {
    const QColor colour(host::svg::part_colour(host::svg::part_level(m, header)));
    const host::svg::Frame frame = host::svg::part_frame(m, header, walk.frames, walk.placements);
    const size_t strokes = list.strokes.size();
    ListShapes contours(list, frame, colour);
    host::draw::contour_shapes(contours, m, header);
    for (size_t i = strokes; i < list.strokes.size(); ++i) list.strokes[i].dashed = true;
    // Passing the current text count as the start leaves texts out; only the new contour strokes
    // count.
    extend_by(part.box, list, strokes, list.texts.size());
    const std::string name = host::draw::part_title(m, header);
    if (!(part.box[2] >= part.box[0])) {  // it shows nothing: the legend says so
      seen.legend.push_back(host::svg::nothing_shown(name));
      continue;
    }
    QString title;
    // Works byte by byte: anything outside printable ASCII becomes a question mark, so a character
    // of two UTF-8 bytes shows as two.
    for (char c : name) title += (c >= 0x20 && c < 0x7f) ? QChar(c) : QChar('?');
    list.labels.push_back(Label{colour, QPointF(part.box[0], part.box[3]), title});
  }
  const auto inner = [&](int32_t detail) -> const std::vector<int32_t>* {
    const auto it = seen.details.find(detail);
    return it == seen.details.end() ? nullptr : &it->second.dittos;
  };
  // Placed copies are drawn in black through the frame handed in; they enlarge the list's extent
  // but neither a part's box nor the element count.
  host::draw::place_details(m, walk.dittos, inner, walk.frames, walk.placements,
                            [&](int32_t detail, const host::svg::Frame& fr) {
                              for (const host::draw::Element& el : seen.details.at(detail).members) {
                                ListShapes shapes(list, fr, Qt::black);
                                host::draw::element_shapes(shapes, el.e, el.gt, el.sgt, el.len);
                              }
                            });
}

}  // namespace

void DisplayList::extend(double x, double y) {
  box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
}

DisplayList display_list_of(int32_t m, bool with_raster) {
  DisplayList list;
  if (!kq_md_valid(m)) return list;
  // A command may be inside a member walk of its own while it waits: it goes on
  // afterwards.
  C_mgoper_rstnexte(1);
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  host::draw::Walk walk;
  walk.m = m;
  ListVisitor visitor(list, m);
  host::draw::walk_shown(walk, visitor);
  draw_groups(list, m, visitor, walk);
  // The attributes' labels beside their carriers and the legend under the drawing, as
  // model-svg lays them out.
  host::svg::Svg notes;
  notes.anchors = visitor.anchors;
  notes.legend = visitor.legend;
  // An empty list still has its inside-out box, which would be useless for placing notes, so the
  // values notes came with are kept.
  if (!list.empty()) notes.minx = list.box[0], notes.miny = list.box[1], notes.maxx = list.box[2], notes.maxy = list.box[3];
  host::svg::annotations(notes, m, [&list](const host::text::Layout& l, const char* colour) {
    // Labels and legend enlarge the extent too, so that fit leaves room for them.
    for (int i = 0; i < 4; ++i) list.extend(l.corners[2 * i], l.corners[2 * i + 1]);
    list.texts.push_back(TextItem{QColor(colour), l});
  });
  C_mgoper_rsttrv(2);
  C_mgoper_rstnexte(2);
  if (with_raster) list.raster = raster_layer_of_current();
  // The raster joins the extent only after the annotations, so the legend is placed by the drawing
  // and not by the picture.
  if (!list.raster.image.isNull()) {
    list.extend(list.raster.x, list.raster.y);
    list.extend(list.raster.x + list.raster.w, list.raster.y + list.raster.h);
  }
  return list;
}

DrawingArea::DrawingArea(QWidget* parent) : QWidget(parent) {
  setObjectName("drawing");
  setMinimumSize(480, 320);
  // Without tracking, Qt sends move events only while a button is down, and on_cursor would fall
  // silent between clicks.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void DrawingArea::refresh() { set_list(display_list_of(MD.w[2], raster_shown_)); }

void DrawingArea::set_raster_shown(bool on) {
  raster_shown_ = on;
  refresh();
}

void DrawingArea::set_list(DisplayList list) {
  list_ = std::move(list);
  // A view the person chose survives a new list; only an untouched one follows the drawing.
  if (!moved_) fit();
  update();
}

void DrawingArea::set_view(double scale, QPointF centre) {
  // Written as a negation so that NaN is refused along with zero and negatives; to_model divides
  // by the scale. moved_ is left alone here, so fit can use this without marking the view as
  // chosen.
  if (!(scale > 0) || !std::isfinite(scale)) return;
  scale_ = scale;
  centre_ = centre;
  update();
}

// Takes the tighter of the two directions. For a box of 200 by 100 in an area of 480 by 320 the
// pad is 10, the scales are 480 / 220 = 2.18 and 320 / 120 = 2.67, and 2.18 is used. The floor of
// 1e-6 keeps a single point or a straight line from dividing by zero.
void DrawingArea::fit() {
  moved_ = false;
  double x0 = list_.box[0], y0 = list_.box[1], x1 = list_.box[2], y1 = list_.box[3];
  if (list_.empty() || !(x1 >= x0)) x0 = 0, y0 = 0, x1 = 100, y1 = 100;
  const double w = std::max(x1 - x0, 1e-6), h = std::max(y1 - y0, 1e-6);
  const double pad = kMargin * std::max(w, h);
  const double s = std::min(width() / (w + 2 * pad), height() / (h + 2 * pad));
  set_view(s > 0 ? s : 1, QPointF((x0 + x1) / 2, (y0 + y1) / 2));
}

// The model point is read before the scale changes. At scale 4, centre (50, 50) and size 480 by
// 320, position (360, 160) is model (80, 50); factor 2 gives scale 8 and centre x 80 - 120 / 8 =
// 65, which puts 80 back at 360.
void DrawingArea::zoom_about(QPointF at, double factor) {
  const QPointF fixed = to_model(at);
  const double s = scale_ * factor;
  // The centre moves so that `fixed` stays under `at`.
  const QPointF c(fixed.x() - (at.x() - width() / 2.0) / s, fixed.y() + (at.y() - height() / 2.0) / s);
  set_view(s, c);
  moved_ = true;
}

void DrawingArea::pan_pixels(double dx, double dy) {
  // The centre moves against the drag in x and with it in y, as the screen's y runs down: at scale
  // 4 a drag of (40, 20) shifts it by (-10, 5).
  set_view(scale_, QPointF(centre_.x() - dx / scale_, centre_.y() + dy / scale_));
  moved_ = true;
}

QPointF DrawingArea::to_screen(QPointF p) const {
  return QPointF(width() / 2.0 + (p.x() - centre_.x()) * scale_, height() / 2.0 - (p.y() - centre_.y()) * scale_);
}

// Exact inverse of to_screen; a change to one needs the same change in the other.
QPointF DrawingArea::to_model(QPointF s) const {
  return QPointF(centre_.x() + (s.x() - width() / 2.0) / scale_, centre_.y() - (s.y() - height() / 2.0) / scale_);
}

void DrawingArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (const RasterLayer& r = list_.raster; !r.image.isNull()) {
    // Beneath everything, scaled into the model rectangle it covers.
    const QRectF to(to_screen(QPointF(r.x, r.y + r.h)), to_screen(QPointF(r.x + r.w, r.y)));
    p.drawImage(to, r.image);
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  std::vector<QPointF> pts;
  for (const Stroke& s : list_.strokes) {
    QPen pen(s.colour, s.colour == Qt::red ? 2.0 : 1.2);  // a highlight stands out
    if (s.dashed) pen.setDashPattern({4, 2});
    p.setPen(pen);
    pts.resize(s.points.size());
    // Points are transformed here rather than by the painter, so pen widths and dashes stay the
    // same in pixels at any zoom.
    for (size_t i = 0; i < s.points.size(); ++i) pts[i] = to_screen(s.points[i]);
    p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
  }
  QFont font("DejaVu Sans Mono");
  font.setPixelSize(11);
  p.setFont(font);
  for (const Label& l : list_.labels) {
    p.setPen(l.colour);
    p.drawText(to_screen(l.at) + QPointF(0, -3), l.text);
  }
  for (const TextItem& t : list_.texts) {
    const host::text::Style& st = t.layout.style;
    const double px = st.height * scale_;
    if (px < 1) continue;  // too small to read: left out, as a plotter would
    // A text 2.5 high at scale 4 is 10 pixels, and 10 / 0.73 rounds to a font size of 14.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(px / 0.73))));  // the cap height is the text's height
    p.setFont(font);
    p.setPen(t.colour);
    const double c = std::cos(st.angle), s = std::sin(st.angle);
    for (const host::text::Glyph& g : t.layout.glyphs) {
      if (g.utf8 == " ") continue;
      const double cell = t.layout.cell_width(g);
      // Aims at the middle of the glyph's cell along the baseline, so the layout sets the spacing
      // whatever the screen font's own widths are.
      const QPointF at = to_screen(QPointF(g.x + c * cell / 2, g.y + s * cell / 2));
      p.save();
      p.translate(at);
      // Qt turns clockwise for positive degrees while the layout's angle runs counter-clockwise in
      // radians, hence the sign and the conversion. save and restore keep one glyph's turn from
      // adding to the next.
      p.rotate(-st.angle * 180 / std::numbers::pi);
      const QString text = QString::fromUtf8(g.utf8.c_str());
      const double w = p.fontMetrics().horizontalAdvance(text);
      p.drawText(QPointF(-w / 2, 0), text);
      p.restore();
    }
  }
}

void DrawingArea::resizeEvent(QResizeEvent*) {
  if (!moved_) fit();
}

void DrawingArea::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 for a usual notch. Finer wheels give fractions: 60 zooms by the square root of
  // 1.25, about 1.12, and -120 by 0.8.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches != 0) zoom_about(event->position(), std::pow(kZoomStep, notches));
  event->accept();
}

void DrawingArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    panning_ = true;
    drag_from_ = event->position();
    event->accept();
    return;
  }
  // Without a handler the left click goes on to the base class. Focus is taken first, so keys
  // typed after the click arrive here.
  if (event->button() == Qt::LeftButton && on_click) {
    setFocus();
    on_click(event->position());
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void DrawingArea::mouseMoveEvent(QMouseEvent* event) {
  if (panning_) {
    const QPointF d = event->position() - drag_from_;
    // The start moves along with each event, so every pan covers only the latest step; measuring
    // from the press would add earlier steps again.
    drag_from_ = event->position();
    pan_pixels(d.x(), d.y());
  }
  // Runs after the pan, so the coordinates reported match the view as it now stands.
  if (on_cursor) on_cursor(to_model(event->position()));
}

void DrawingArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) panning_ = false;
  QWidget::mouseReleaseEvent(event);
}

void DrawingArea::keyPressEvent(QKeyEvent* event) {
  const double step = std::min(width(), height()) / 8.0;  // an arrow moves the drawing an eighth of the area
  switch (event->key()) {
    case Qt::Key_Left: pan_pixels(-step, 0); break;
    case Qt::Key_Right: pan_pixels(step, 0); break;
    case Qt::Key_Up: pan_pixels(0, -step); break;
    case Qt::Key_Down: pan_pixels(0, step); break;
    // fit also clears moved_, so the view follows size and drawing changes again.
    case Qt::Key_Home: fit(); break;
    // Returns before accept, leaving it to the base class what becomes of other keys.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

}  // namespace kq::draft
