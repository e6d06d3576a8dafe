// kqdraft's pop-up windows: every window of the product folder's windows.dlg that a
// command has made and shown, drawn from what the dialogue stand-in holds of it, laid
// out as the window pictures (kq_pop_svg) lay it out: the title in a title bar 18 pixels
// high above the window's objects, each object at its own rectangle below the bar, in a
// fixed-pitch font sized to fit its object, a push or radio button's label centred,
// greyed objects grey, hidden ones not drawn; a list's lines 14 pixels apart from its
// top line, highlighted lines lit; a key-in as an edit field; a drawing area as the
// graphics stand-in paints it (its display list, which its expose callback fills when
// the window is first shown).
//
// What the person does in a window is an attention of kind 10 given to the wait (the
// same path as `attn popup W O DETAIL [LINE|TEXT]` of a session): a push or radio
// button pressed, detail 0; a line of a list clicked, detail 13 with the line; Return
// in a key-in, detail 10 with its text; a click in a drawing area within a few pixels of
// an element the area shows, detail 1 picking it, elsewhere detail 2 with the point in
// the area's model coordinates (through its draw parameters); both carry the point.
#ifndef KQ_HOST_KQDRAFT_POPUP_WINDOW_H
#define KQ_HOST_KQDRAFT_POPUP_WINDOW_H

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/dialogue/dialogue.h"

class QLineEdit;

namespace kq::draft {

constexpr int kPopupTitleBar = 18;  // the title bar above a window's objects

class PopupWindow : public QWidget {
 public:
  PopupWindow(int32_t number, QWidget* parent);
  int32_t number() const { return number_; }
  // Reads the window anew from the stand-in (objects, texts, lists, areas).
  void refresh();
  // Where object o lies in this widget (below the title bar); empty when it has none.
  QRect object_rect(int32_t o) const;
  // The widget position of line `line` (1-based) of list o, the middle of its row;
  // (-1, -1) when the line is not in view.
  QPoint list_line_at(int32_t o, int32_t line) const;
  // The key-in field of object o, null when it is none.
  QLineEdit* keyin(int32_t o) const;

  // Told of each event the person gives in the window, with what it is in words.
  std::function<void(const kq_attention&, const char*)> give;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void event_on(int32_t o, int32_t detail, QPoint at);

  int32_t number_;
  std::map<int32_t, QLineEdit*> keyins_;
  QPoint drag_from_{-1, -1};  // the title bar pressed: the window moves with the mouse
};

// The pop-up windows shown over the drawing: one PopupWindow for each window made and
// shown, made, refreshed and dropped as the stand-in's windows come and go.
class PopupLayer {
 public:
  explicit PopupLayer(QWidget* over) : over_(over) {}
  void refresh();
  PopupWindow* window(int32_t number) const;
  std::function<void(const kq_attention&, const char*)> give;

 private:
  QWidget* over_;
  std::map<int32_t, PopupWindow*> windows_;
};

}  // namespace kq::draft

#endif
