// kqdraft's drawing area: the current model drawn as model-svg draws it (the one walk
// and geometry of host/model_draw.h), with pan, zoom and fit.
//
// The area keeps a display list: the model's shapes as polylines in model coordinates
// (arcs and circles as 64 chords a full turn), each with its colour, the parts'
// contours dashed, the texts as the text layout lays them out, each part's title at the
// upper left of what it draws, and the raster picture beneath (raster_layer.h). It is made anew from the store when the window is told the model
// changed (refresh), never while painting, so a paint costs only the transform of the
// list's points: pan and zoom do not walk the store.
//
// The view: `scale` pixels per model unit and the model point at the area's centre;
// y grows upwards in the model and downwards on the screen.
#ifndef KQ_HOST_KQDRAFT_DRAWING_AREA_H
#define KQ_HOST_KQDRAFT_DRAWING_AREA_H

#include <QColor>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/kqdraft/raster_layer.h"
#include "host/text_layout.h"

namespace kq::draft {

struct Stroke {
  QColor colour;
  std::vector<QPointF> points;  // model coordinates
  bool dashed = false;          // a part's contour
};

// A part's title, drawn at a fixed size in pixels with its lower left at `at`.
struct Label {
  QColor colour;
  QPointF at;  // model coordinates
  QString text;
};

struct TextItem {
  QColor colour;
  host::text::Layout layout;
};

struct DisplayList {
  std::vector<Stroke> strokes;
  std::vector<TextItem> texts;
  std::vector<Label> labels;
  RasterLayer raster;  // the raster picture beneath the drawing (may be empty)
  double box[4] = {1e300, 1e300, -1e300, -1e300};  // the extent: min x, min y, max x, max y
  int32_t elements = 0;                             // the elements drawn
  bool empty() const { return strokes.empty() && texts.empty() && raster.image.isNull(); }
  void extend(double x, double y);
};

// The display list of model m as it shows now: shown elements placed in the drawing in
// black, members of parts in their level's colour, highlighted elements in red, boundary
// copies in green; each part's stored contours dashed in its colour under its title;
// the detail definitions drawn where dittos place them, in black; the raster picture
// the raster library displays for the model beneath it all. An invalid model gives an
// empty list.
DisplayList display_list_of(int32_t m, bool with_raster = true);

class DrawingArea : public QWidget {
 public:
  explicit DrawingArea(QWidget* parent = nullptr);

  // Takes the display list of the current model anew (after a change or a highlight).
  void refresh();
  void set_list(DisplayList list);
  const DisplayList& list() const { return list_; }
  // Whether the raster picture is drawn beneath (Models > Show raster); on at first.
  void set_raster_shown(bool on);
  bool raster_shown() const { return raster_shown_; }

  // The view: pixels per model unit and the model point at the centre.
  double scale() const { return scale_; }
  QPointF centre() const { return centre_; }
  void set_view(double scale, QPointF centre);
  // Fits the drawing's extent into the area with a margin. Until the person zooms or
  // pans, the view is fitted anew when the area's size or the drawing changes.
  void fit();
  // Zooms by factor about the widget position at, keeping the model point under it.
  void zoom_about(QPointF at, double factor);
  // Moves the view by a widget offset (a drag of the drawing by dx, dy pixels).
  void pan_pixels(double dx, double dy);

  QPointF to_screen(QPointF model) const;
  QPointF to_model(QPointF screen) const;

  // Told the cursor's model coordinates as it moves.
  std::function<void(QPointF)> on_cursor;
  // Told of a left click, at its widget position.
  std::function<void(QPointF)> on_click;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  DisplayList list_;
  double scale_ = 4;
  QPointF centre_{50, 50};
  bool raster_shown_ = true;
  bool moved_ = false;     // the person zoomed or panned: a new size or list keeps the view
  bool panning_ = false;   // a middle drag is on
  QPointF drag_from_;
};

}  // namespace kq::draft

#endif
