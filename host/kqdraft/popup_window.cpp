// kqdraft's pop-up windows. See popup_window.h.
#include "host/kqdraft/popup_window.h"

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/kqdraft/messages.h"
#include "host/kqdraft/pick.h"
#include "platform/dialogue/popup.h"

namespace kq::draft {

namespace {

// The click arithmetic in event_on and list_line_at rests on these two values, while paintEvent
// places its rows with offsets of 12 and 11 pixels that agree with them; change them together.
constexpr int kListTop = 15, kListRow = 14;  // a list's first row below its top, and its rows' pitch
constexpr double kAreaPickPixels = 5;        // a click this near an element of an area picks it

// Whether drawing area (w, o) lists element (m, e).
bool area_shows(int32_t w, int32_t o, int32_t m, int32_t e) {
  // The first call, with no buffer, only asks for the count. Each item takes three integers, of
  // which the first two are the model and the element, so 2 items need 6 integers and the loop
  // looks at 0 and 3.
  const int32_t n = kq_pop_display(w, o, nullptr, 0);
  std::vector<int32_t> items(static_cast<size_t>(std::max(0, 3 * n)));
  // A count that differs between the two calls is answered as not listed, so a half-filled buffer
  // is never searched.
  if (n <= 0 || kq_pop_display(w, o, items.data(), n) != n) return false;
  for (size_t i = 0; i + 2 < items.size(); i += 3)
    if (items[i] == m && items[i + 1] == e) return true;
  return false;
}

// The objects of window w in number order, the frame (object 0) first.
std::vector<int32_t> objects_of(int32_t w) {
  std::vector<int32_t> out(static_cast<size_t>(std::max(0, kq_pop_window_objects(w, nullptr, 0, nullptr))));
  if (!out.empty()) kq_pop_window_objects(w, out.data(), static_cast<int32_t>(out.size()), nullptr);
  return out;
}

bool view_of(int32_t w, int32_t o, kq_pop_object_state& v) { return kq_pop_object_view(w, o, &v) == 0; }

// The pixel size at most `size` at which text fits `width` in a font whose glyphs
// advance 0.6 of its size (the window pictures' rule).
int fitting_size(const QString& text, int width, int size) {
  // For example, 20 characters in 96 pixels give 96 / (0.6 * 20) = 8, so a requested size of 12
  // becomes 8. Counting at least one character avoids a division by zero for empty text, and below
  // 4 pixels the size shrinks no further, so very long text can overrun its width.
  const double advance = 0.6 * std::max<double>(text.size(), 1);
  return std::max(4, std::min(size, static_cast<int>(std::max(width, 1) / advance)));
}

QFont fixed_font(int pixels) {
  QFont f("DejaVu Sans Mono");
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(pixels);
  return f;
}

}  // namespace

PopupWindow::PopupWindow(int32_t number, QWidget* parent) : QWidget(parent), number_(number) {
  setObjectName(QString("popup-%1").arg(number));
  setAutoFillBackground(false);
  kq_pop_object_state frame{};
  // The inner max keeps the upper bound of each clamp from falling below 0: a frame wider or
  // higher than its parent is put at the left or top edge.
  if (view_of(number, 0, frame) && parent != nullptr) {
    // The window where its definition puts it on the screen, kept inside the drawing.
    move(std::clamp(frame.x, 0, std::max(0, parent->width() - frame.width)),
         std::clamp(frame.y, 0, std::max(0, parent->height() - frame.height - kPopupTitleBar)));
  }
  refresh();
  // A drawing area is first drawn by its expose callback, as a screen shows a window.
  for (int32_t o : objects_of(number_)) {
    kq_pop_object_state v{};
    if (view_of(number_, o, v) && v.kind == KQ_POP_DA) kq_pop_expose(number_, o);
  }
}

QRect PopupWindow::object_rect(int32_t o) const {
  kq_pop_object_state v{};
  if (!view_of(number_, o, v)) return {};
  return QRect(v.x, v.y + kPopupTitleBar, v.width, v.height);
}

QPoint PopupWindow::list_line_at(int32_t o, int32_t line) const {
  kq_pop_object_state v{};
  if (!view_of(number_, o, v) || v.kind != KQ_POP_LST || line < v.top || line > v.lines) return {-1, -1};
  const int row = line - v.top;
  const int y = v.y + kListTop + row * kListRow + kListRow / 2;
  if (y >= v.y + v.height) return {-1, -1};
  return QPoint(v.x + v.width / 2, y + kPopupTitleBar);
}

QLineEdit* PopupWindow::keyin(int32_t o) const {
  const auto it = keyins_.find(o);
  return it == keyins_.end() ? nullptr : it->second;
}

// Existing key-in fields are reused rather than rebuilt, so focus and half-typed text survive a
// refresh. If the frame cannot be read, the window stays as it was.
void PopupWindow::refresh() {
  kq_pop_object_state frame{};
  if (!view_of(number_, 0, frame)) return;
  resize(std::max(frame.width, 40), std::max(frame.height, 20) + kPopupTitleBar);
  // Collects the fields whose objects still exist; whatever keyins_ holds beyond these is dropped
  // at the end.
  std::map<int32_t, QLineEdit*> kept;
  for (int32_t o : objects_of(number_)) {
    kq_pop_object_state v{};
    if (!view_of(number_, o, v) || v.kind != KQ_POP_KEY) continue;
    QLineEdit* edit = keyin(o);
    if (edit == nullptr) {
      edit = new QLineEdit(this);
      edit->setObjectName(QString("popup-%1-keyin-%2").arg(number_).arg(o));
      edit->setFont(fixed_font(11));
      // The object number is captured by value, so the field goes on reporting for the object it
      // was made for. The callback is looked up at the time of the event, so it may be set after
      // construction.
      connect(edit, &QLineEdit::returnPressed, this, [this, o, edit] {
        kq_attention a{};
        a.kind = KQ_ATTN_POPUP;
        a.number = number_;
        a.object = o;
        a.detail = 10;
        std::strncpy(a.text, edit->text().toUtf8().constData(), KQ_ATTN_TEXT_MAX);
        if (give) give(a, "pop-up key-in");
      });
    }
    kept[o] = edit;
    edit->setGeometry(v.x, v.y + kPopupTitleBar, v.width, v.height);
    if (!edit->hasFocus()) edit->setText(catalogue_qtext(v.keyin));
    edit->setEnabled(v.enabled != 0);
    edit->setVisible(v.visible != 0);
  }
  // deleteLater waits for the event loop, so a field can be dropped even while its own
  // returnPressed signal is still being handled.
  for (auto& [o, edit] : keyins_)
    if (kept.count(o) == 0) edit->deleteLater();
  keyins_ = std::move(kept);
  update();
}

void PopupWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const char* title = nullptr;
  kq_pop_window_objects(number_, nullptr, 0, &title);
  p.fillRect(rect(), QColor("#eeeeee"));
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.fillRect(QRect(0, 0, width(), kPopupTitleBar), QColor("#1f3f7f"));
  const QString caption = catalogue_qtext(title);
  p.setFont(fixed_font(fitting_size(caption, width() - 8, 12)));
  p.setPen(Qt::white);
  p.drawText(QPoint(4, 13), caption);
  p.translate(0, kPopupTitleBar);
  for (int32_t o : objects_of(number_)) {
    kq_pop_object_state v{};
    if (o == 0 || !view_of(number_, o, v) || v.visible == 0) continue;
    const QRect r(v.x, v.y, v.width, v.height);
    const QColor ink = v.enabled != 0 ? Qt::black : Qt::gray;
    const bool button = v.kind == KQ_POP_PBT || v.kind == KQ_POP_RBT;
    if (v.kind == KQ_POP_DA) {
      // A 32-bit format has no padding at the end of its rows, so the pixels form one run of width
      // * height values, as the paint call is told. An empty area or a refused paint leaves a
      // white rectangle instead.
      QImage image(v.width, v.height, QImage::Format_RGB32);
      if (v.width > 0 && v.height > 0 &&
          kq_pop_area_paint(number_, o, reinterpret_cast<uint32_t*>(image.bits()), v.width * v.height) == 0)
        p.drawImage(r.topLeft(), image);
      else
        p.fillRect(r, Qt::white);
    } else if (button) {
      // A radio or push button whose button flag is set shows pressed.
      p.fillRect(r, v.button != 0 ? QColor("#99bbdd") : QColor("#cccccc"));
    }
    p.setPen(ink);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (v.kind == KQ_POP_KEY) continue;  // its edit field shows its text
    const QString text = catalogue_qtext(v.label);
    const int size = fitting_size(text, v.width - 4, 11);
    p.setFont(fixed_font(size));
    if (button)
      p.drawText(r, Qt::AlignCenter, text);
    else if (!text.isEmpty())
      p.drawText(QPoint(v.x + 2, v.y + 12), text);
    if (v.kind != KQ_POP_LST) continue;
    // The clip must be undone after the list, or it would cut off the objects drawn after it.
    p.save();
    p.setClipRect(r);
    for (int32_t line = std::max(1, v.top), row = 0; line <= v.lines; ++line, ++row) {
      // This is the text's baseline: the first row's lies 26 pixels below the list's top, and its
      // highlight begins 11 above that, at 15, which is kListTop.
      const int base = v.y + kListRow * (row + 1) + 12;
      if (base > v.y + v.height) break;
      int32_t lit = 0;
      const char* first = kq_pop_list_line(number_, o, line, 1, &lit);
      const char* second = kq_pop_list_line(number_, o, line, 2, nullptr);
      // A line with a second text is split at the middle: in a list 200 wide the first text is
      // fitted to 92 pixels and the second to 96.
      const bool two = second != nullptr && second[0] != '\0';
      // The highlight is filled before the texts are drawn, since it would otherwise cover them.
      if (lit != 0) p.fillRect(QRect(v.x + 1, base - 11, v.width - 2, kListRow), QColor("#99ccff"));
      p.setPen(Qt::black);
      const QString a = catalogue_qtext(first);
      p.setFont(fixed_font(fitting_size(a, (two ? v.width / 2 : v.width) - 8, 11)));
      p.drawText(QPoint(v.x + 4, base), a);
      if (two) {
        const QString b = catalogue_qtext(second);
        p.setFont(fixed_font(fitting_size(b, v.width / 2 - 4, 11)));
        p.drawText(QPoint(v.x + v.width / 2, base), b);
      }
    }
    p.restore();
  }
}

void PopupWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  if (at.y() < kPopupTitleBar) {
    drag_from_ = at;
    return;
  }
  // Forgets an earlier grab, so that dragging from inside the window does not move it.
  drag_from_ = {-1, -1};
  // The object under the click: the last in number order whose rectangle holds it.
  const QPoint in(at.x(), at.y() - kPopupTitleBar);
  std::vector<int32_t> objects = objects_of(number_);
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    kq_pop_object_state v{};
    if (*it == 0 || !view_of(number_, *it, v) || v.visible == 0 || !QRect(v.x, v.y, v.width, v.height).contains(in))
      continue;
    // Objects of other kinds do not stop the search: a click on one goes on to a button, list or
    // area lying beneath it.
    if (v.kind != KQ_POP_PBT && v.kind != KQ_POP_RBT && v.kind != KQ_POP_LST && v.kind != KQ_POP_DA) continue;
    if (v.enabled == 0) return;  // a greyed object takes nothing
    event_on(*it, v.kind == KQ_POP_LST ? 13 : v.kind == KQ_POP_DA ? 2 : 0, in);
    return;
  }
}

void PopupWindow::mouseMoveEvent(QMouseEvent* event) {
  if (drag_from_.x() < 0 || (event->buttons() & Qt::LeftButton) == 0) return;
  // The event's position is relative to the window, which moves along. Grabbed at (30, 8) with the
  // mouse now at (42, 13), the window moves by (12, 5), which brings the grabbed point back under
  // the mouse.
  move(pos() + event->position().toPoint() - drag_from_);
}

void PopupWindow::event_on(int32_t o, int32_t detail, QPoint in) {
  kq_pop_object_state v{};
  if (!view_of(number_, o, v)) return;
  kq_attention a{};
  a.kind = KQ_ATTN_POPUP;
  a.number = number_;
  a.object = o;
  a.detail = detail;
  const char* what = "pop-up button";
  if (v.kind == KQ_POP_LST) {
    a.line = std::max(1, v.top) + (in.y() - v.y - kListTop) / kListRow;
    // The test against kListTop is needed because integer division rounds toward zero: a click 5
    // pixels below the list's top gives (5 - 15) / 14 = 0 and would otherwise count as the top
    // line.
    if (in.y() - v.y < kListTop || a.line > v.lines) return;  // no line there
    what = "pop-up list line";
  } else if (v.kind == KQ_POP_DA) {
    kq_pop_drawparms parms{0, 0, 0, 1};
    DLM_pop_GetDrawParms(number_, o, &parms);
    // The scale, in pixels per model unit, is a divisor below and so must be positive.
    if (parms.scale <= 0) parms.scale = 1;
    // The area's middle shows (cx, cy). With the area at x 10 and 200 wide, cx 50 and scale 2, a
    // click at 160 is 50 pixels right of the middle and gives 50 + 50 / 2 = 75. The y term is
    // subtracted because pixels count downwards and the model upwards.
    a.x = parms.cx + (in.x() - (v.x + v.width / 2.0)) / parms.scale;
    a.y = parms.cy - (in.y() - (v.y + v.height / 2.0)) / parms.scale;
    what = "pop-up drawing area";
    // Near an element the area shows, the click picks it (detail 1), else it indicates
    // the point (detail 2).
    const int32_t m = kq_pop_area_model(number_, o);
    // Dividing by the scale keeps the reach at 5 pixels on the screen, for example 2.5 model units
    // at scale 2. The search covers the model rather than the area's display list, so its answer
    // counts only if area_shows confirms it.
    const int32_t e = m > 0 ? pick_nearest(m, a.x, a.y, kAreaPickPixels / parms.scale) : 0;
    if (e != 0 && area_shows(number_, o, m, e)) {
      a.detail = 1;
      a.model = m;
      a.element = e;
      what = "pop-up pick";
    }
  }
  if (give) give(a, what);
}

void PopupLayer::refresh() {
  const int32_t n = kq_pop_shown_windows(nullptr, 0);
  std::vector<int32_t> shown(static_cast<size_t>(std::max(0, n)));
  if (n > 0) kq_pop_shown_windows(shown.data(), n);
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (std::find(shown.begin(), shown.end(), it->first) == shown.end()) {
      // The window may be the one whose event led to this refresh, so its deletion is left to the
      // event loop; the map forgets it at once.
      it->second->deleteLater();
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  for (int32_t w : shown) {
    auto it = windows_.find(w);
    if (it == windows_.end()) {
      // The parent widget owns the window; the map only refers to it.
      auto* made = new PopupWindow(w, over_);
      // Forwards through the layer's own callback as it stands when the event comes, so that may
      // be set or replaced after windows exist.
      made->give = [this](const kq_attention& a, const char* what) {
        if (give) give(a, what);
      };
      it = windows_.emplace(w, made).first;
      made->show();
    }
    // A new window is read again as well, since its constructor ran the expose callbacks after its
    // first refresh.
    it->second->refresh();
    // Raising them in the order of the list leaves the last one listed on top.
    it->second->raise();
  }
}

PopupWindow* PopupLayer::window(int32_t number) const {
  const auto it = windows_.find(number);
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace kq::draft
