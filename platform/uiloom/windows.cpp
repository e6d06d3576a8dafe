// Window toolkit: the model of window instances, their objects, handlers and
// attributes (model in toolkit.h): finding them, dispatching events to their handlers,
// the window-manager close, and the calls that map, place, copy, delete, configure and
// read or set the values of windows and objects.
//
//   UI_uiapi_MapObject, UI_uiapi_UnmapObject, UI_uiapi_DupObject, UI_uiapi_DeleteObject,
//   UI_uiapi_WinSetParent, UI_uiapi_GetNextWin, UI_uiapi_WindowConfigure,
//   UI_uiapi_ObjectInval, UI_uiapi_VaGetValues, UI_uiapi_VaSetValues
//
// The environment, resource files and handler registration are in environment.cpp,
// the widgets built for the model in widgets.cpp.
//
//
// A window-manager close runs the window's close handler with close kind 1; when the
// handler allows it (or there is none that refuses) the window goes: with a handler,
// a second request of kind 2 follows, without one the window is only unmapped, so its
// objects and list lines stay.
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/os/trace.h"
#include "platform/uiloom/toolkit.h"

#ifndef KQ_UILOOM_DATA_DIR
#define KQ_UILOOM_DATA_DIR "/usr/local/share/kqdmn"
#endif

namespace kq::ui {

namespace {

void delete_object_record(UI_HANDLE h) {
  Toolkit& t = tk();
  auto it = t.objects.find(h);
  if (it == t.objects.end()) return;
  for (UI_HANDLE ih : it->second->inserted) t.objects.erase(ih);
  t.objects.erase(it);
}

}  // namespace

Toolkit& tk() {
  static Toolkit* t = new Toolkit;  // never freed: handlers may run during exit
  return *t;
}

Window* find_window(UI_HANDLE h) {
  auto it = tk().windows.find(h);
  return it == tk().windows.end() ? nullptr : it->second.get();
}

Object* find_object(UI_HANDLE h) {
  auto it = tk().objects.find(h);
  return it == tk().objects.end() ? nullptr : it->second.get();
}

void log_call(const char* format, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  kq_trace("ui", "%s", buf);
}

std::string resource_folder(int resource) {
  Toolkit& t = tk();
  if (resource < 1 || resource > static_cast<int>(t.resources.size())) return {};
  const std::string& p = t.resources[resource - 1]->path;
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

UI_HANDLE make_instance(int resource, const WindowDef* def) {
  Toolkit& t = tk();
  auto w = std::make_unique<Window>();
  w->handle = t.next_handle++;
  w->resource = resource;
  w->number = def->number;
  w->def = def;
  w->title = def->title;
  std::map<int, UI_HANDLE> menus;
  for (const ObjectDef& od : def->objects) {
    auto o = std::make_unique<Object>();
    o->handle = t.next_handle++;
    o->window = w->handle;
    o->number = od.number;
    o->kind = od.kind;
    o->def = od;
    o->text = od.label;
    o->radio_on = od.on;
    o->separator = od.kind == Kind::Separator;
    if (od.kind == Kind::Menu) menus[od.number] = o->handle;
    if (od.kind == Kind::Item || od.kind == Kind::Separator) {
      o->menu = menus[od.menu];
      if (Object* m = find_object(o->menu)) m->inserted.push_back(o->handle);
    }
    w->objects.push_back(o->handle);
    t.objects[o->handle] = std::move(o);
  }
  UI_HANDLE h = w->handle;
  t.windows[h] = std::move(w);
  return h;
}

bool dispatch(UI_HANDLE target, int kind, UI_EVENT& ev) {
  Toolkit& t = tk();
  Handler h;
  UI_HANDLE window = 0;
  if (Window* w = find_window(target)) {
    auto it = w->handlers.find(kind);
    if (it == w->handlers.end()) return false;
    h = it->second;
    window = w->handle;
  } else if (Object* o = find_object(target)) {
    auto it = o->handlers.find(kind);
    if (it == o->handlers.end()) return false;
    h = it->second;
    window = o->window;
  } else {
    return false;
  }
  ev.kind = kind;
  ev.window = window;
  ev.object = target;
  ++t.handler_depth;
  h.fn(target, &ev, h.datum);
  --t.handler_depth;
  return true;
}

void close_request(UI_HANDLE window) {
  Window* w = find_window(window);
  if (!w) return;
  UI_EVENT ev{};
  ev.close_kind = UI_CLOSE_ASK;
  ev.permission = 1;
  log_call("close request of window %d", w->number);
  if (!dispatch(window, UI_EV_CLOSE, ev)) {
    UI_uiapi_UnmapObject(window);
    return;
  }
  if (ev.permission != 1) return;
  UI_EVENT gone{};
  gone.close_kind = UI_CLOSE_GONE;
  gone.permission = 1;
  dispatch(window, UI_EV_CLOSE, gone);
  if (Window* still = find_window(window)) UI_uiapi_UnmapObject(still->handle);
}

void help_key(UI_HANDLE window) {
  Toolkit& t = tk();
  UI_EVENT rec{};
  rec.kind = 4;
  rec.help_code = 51;
  if (t.help_validate && t.help_validate(1, &rec, t.help_validate_mode) != 0) {
    log_call("help key refused by validation");
    return;
  }
  UI_EVENT ev{};
  dispatch(window, UI_EV_HELP, ev);
}

void free_line_data(Object& list) {
  for (Line& line : list.lines)
    if (line.data) {
      UI_EVENT ev{};
      ev.item_data = line.data;
      line.data = nullptr;
      dispatch(list.handle, UI_EV_ITEM_FREED, ev);
    }
}

void end_loop(Window& w) {
  if (w.loop) w.loop->quit();
  w.loop = nullptr;  // the loop ends; its answers stop
}

bool shows_whole(const QWidget* widget, const QString& text) {
  const QFontMetrics fm = widget->fontMetrics();
  if (qobject_cast<const QLabel*>(widget)) {
    const QRect r = fm.boundingRect(QRect(0, 0, widget->width(), 100000), Qt::TextWordWrap, text);
    return r.width() <= widget->width() && r.height() <= widget->height();
  }
  // A button's frame and a radio's indicator take about the width of two wide characters.
  const int beside = 2 * fm.horizontalAdvance(QLatin1Char('M'));
  return fm.horizontalAdvance(text) + beside <= widget->width() && fm.height() <= widget->height();
}

void sync_object(Object& o) {
  if (!o.widget && !o.action && !o.qmenu) return;
  if (o.widget) o.widget->setEnabled(o.sensitive);
  if (o.action) o.action->setEnabled(o.sensitive);
  switch (o.kind) {
    case Kind::Button: static_cast<QPushButton*>(o.widget.data())->setText(screen_text(o.text)); break;
    case Kind::Label: {
      auto* l = static_cast<QLabel*>(o.widget.data());
      l->setText(screen_text(o.text));
      // A text its label cannot hold is cut off on the screen: the call log says so.
      if (!shows_whole(l, l->text()))
        log_call("object %d: text cut off (%d pixels in %d)", o.number, l->fontMetrics().horizontalAdvance(l->text()),
                 l->width());
      break;
    }
    case Kind::Field:
    case Kind::Password: static_cast<QLineEdit*>(o.widget.data())->setText(screen_text(o.text)); break;
    case Kind::Text: static_cast<QPlainTextEdit*>(o.widget.data())->setPlainText(screen_text(o.text)); break;
    case Kind::Radio: {
      QSignalBlocker block(o.widget);
      auto* r = static_cast<QRadioButton*>(o.widget.data());
      r->setText(screen_text(o.text));
      r->setChecked(o.radio_on);
      break;
    }
    case Kind::Item:
      if (o.action) o.action->setText(screen_text(o.text));
      break;
    case Kind::Menu:
      if (o.qmenu) o.qmenu->setTitle(screen_text(o.text));
      break;
    default: break;
  }
}

}  // namespace kq::ui

using namespace kq::ui;

namespace {

QRect screen_area() {
  QRect area(0, 0, 1280, 1024);
  if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
  return area;
}

// The first shown window that is not modal: the program's main window, from which new
// windows cascade.
Window* anchor_window(const Window* besides) {
  for (auto& [h, other] : tk().windows)
    if (other.get() != besides && other->mapped && other->top && !other->def->modal) return other.get();
  return nullptr;
}

// The frame a window manager puts around a window (none without one). A window not
// framed yet is taken to get the largest frame a shown window has.
QMargins frame_of(const Window& w) {
  QMargins m = w.top && w.top->windowHandle() ? w.top->windowHandle()->frameMargins() : QMargins();
  if (!m.isNull()) return m;
  m = tk().known_frame;
  for (auto& [h, other] : tk().windows)
    if (other->mapped && other->top && other->top->windowHandle()) {
      const QMargins o = other->top->windowHandle()->frameMargins();
      m = QMargins(std::max(m.left(), o.left()), std::max(m.top(), o.top()), std::max(m.right(), o.right()),
                   std::max(m.bottom(), o.bottom()));
    }
  return m;
}

// Moves (and if need be shrinks) a window's rectangle so that it lies whole in the area
// with its frame (a title bar above the screen cannot be taken to move the window).
QRect inside(QRect r, const QRect& area, const QMargins& frame = QMargins()) {
  const QRect room = area.marginsRemoved(frame);
  r.setWidth(std::min(r.width(), room.width()));
  r.setHeight(std::min(r.height(), room.height()));
  r.moveLeft(std::clamp(r.x(), room.x(), room.x() + room.width() - r.width()));
  r.moveTop(std::clamp(r.y(), room.y(), room.y() + room.height() - r.height()));
  return r;
}

// The part of the screen beside the main window's frame where other windows may go
// without covering it: the larger of the room to its right and the room below it.
QRect beside_main(const Window* main, const QRect& area) {
  if (!main || !main->top) return area;
  const QRect m = main->top->geometry().marginsAdded(frame_of(*main)).intersected(area);
  const QRect right(m.right() + 1, area.y(), area.right() - m.right(), area.height());
  const QRect below(area.x(), m.bottom() + 1, area.width(), area.bottom() - m.bottom());
  auto room = [](const QRect& r) { return r.isValid() ? static_cast<long long>(r.width()) * r.height() : 0LL; };
  const QRect best = room(right) >= room(below) ? right : below;
  return best.isValid() ? best : area;
}

void set_place(Window& w, const QRect& r) {
  std::memcpy(w.geometry, std::array<int, 4>{r.x(), r.y(), r.width(), r.height()}.data(), sizeof w.geometry);
  w.geometry_set = true;
  apply_geometry(w);
}

// The windows of a cascade inside the region, each 30 pixels down and right of the one
// before (the first one step in, as if after the main window), at its present size but
// at least its least size; a window that would pass the region's edge starts a new run
// from the region's top, shifted right by half a step per run.
void cascade_in(const std::vector<Window*>& windows, const QRect& region) {
  int step = 1, run = 0;
  for (Window* w : windows) {
    const QMargins f = frame_of(*w);
    QSize size = w->top->size().expandedTo(w->least);
    QPoint at = region.topLeft() + QPoint(f.left(), f.top()) + QPoint(30, 30) * step + QPoint(15 * run, 0);
    QRect r(at, size);
    if (!region.contains(r.marginsAdded(f))) {
      ++run;
      step = 0;
      r.moveTopLeft(region.topLeft() + QPoint(f.left(), f.top()) + QPoint(15 * run, 0));
    }
    set_place(*w, inside(r, region, f));
    ++step;
  }
}

}  // namespace

namespace kq::ui {

// The arrangements of the shown windows (WindowConfigure 3 cascade, 4 side by side, 5
// one above the other). The main window (the one given) comes first, at the top left,
// and is never covered: it is raised last, and no other window is put over it. In the
// tilings it takes the first cell; each window gets at least its least size with its
// frame whole on the screen. When too many windows are shown to tile them so, the most
// recent are tiled and the older ones cascade in the room beside the main window,
// beneath the tiled ones.
void arrange(Window& main, int mode) {
  Toolkit& t = tk();
  std::vector<Window*> others;  // oldest first (handles grow as windows are made)
  for (auto& [h, w] : t.windows)
    if (w.get() != &main && w->mapped && w->top && !w->def->modal) others.push_back(w.get());
  const QRect area = screen_area();
  const QMargins mf = frame_of(main);
  auto at_least = [](Window& w, QSize s) { return s.expandedTo(w.least); };
  if (mode == 3 || others.empty()) {
    set_place(main, inside(QRect(area.topLeft() + QPoint(mf.left(), mf.top()), at_least(main, main.top->size())), area,
                           mf));
    cascade_in(others, beside_main(&main, area));
  } else {
    const bool across = mode == 4;
    const int n = static_cast<int>(others.size()) + 1;
    // The most cells (main and the k - 1 most recent) that give each its least size.
    int k = n;
    for (; k > 1; --k) {
      const int cell = (across ? area.width() : area.height()) / k;
      bool fits = true;
      for (int i = 0; i < k && fits; ++i) {
        Window& w = i == 0 ? main : *others[others.size() - static_cast<std::size_t>(k - i)];
        const QMargins f = frame_of(w);
        const int need = across ? w.least.width() + f.left() + f.right() : w.least.height() + f.top() + f.bottom();
        const int cross = across ? w.least.height() + f.top() + f.bottom() : w.least.width() + f.left() + f.right();
        fits = need <= cell && cross <= (across ? area.height() : area.width());
      }
      if (fits) break;
    }
    const std::vector<Window*> older(others.begin(), others.end() - (k - 1));
    if (k == 1) {  // not even two fit: the main window at its least size, the rest cascade
      set_place(main, inside(QRect(area.topLeft() + QPoint(mf.left(), mf.top()), main.least), area, mf));
      cascade_in(older, beside_main(&main, area));
    } else {
      const int cell = (across ? area.width() : area.height()) / k;
      for (int i = 0; i < k; ++i) {
        Window& w = i == 0 ? main : *others[others.size() - static_cast<std::size_t>(k - i)];
        const QRect c = across ? QRect(area.x() + i * cell, area.y(), cell, area.height())
                               : QRect(area.x(), area.y() + i * cell, area.width(), cell);
        set_place(w, inside(c.marginsRemoved(frame_of(w)), area, frame_of(w)));
      }
      // The older ones in the room the tiled others share, beneath them.
      const QRect rest = across ? QRect(area.x() + cell, area.y(), area.width() - cell, area.height())
                                : QRect(area.x(), area.y() + cell, area.width(), area.height() - cell);
      cascade_in(older, rest);
      for (int i = 1; i < k; ++i) others[others.size() - static_cast<std::size_t>(k - i)]->top->raise();
    }
  }
  main.top->raise();
}

}  // namespace kq::ui

namespace {

// Where a window goes when it is shown. A modal window is centred over its owner (its
// parent, else the main window) every time it is shown. Any other window keeps the
// place it has (set by the program, the arrangement or the person) and, on its first
// showing, goes below the windows already shown when it fits there whole, else 30
// pixels down and right of the last one cascaded from the main window, starting again
// at the top of the screen when the cascade reaches its edge. Every window ends whole
// on the screen, as a window manager would keep it.
void place(Window& w) {
  Toolkit& t = tk();
  const QRect area = screen_area();
  QRect r = w.top->geometry();
  if (w.def->modal) {
    const Window* owner = find_window(w.parent);
    if (!owner || !owner->mapped || !owner->top) owner = anchor_window(&w);
    const QRect over = owner ? owner->top->geometry() : area;
    r.moveCenter(over.center());
  } else if (!w.geometry_set && !w.placed) {
    QPoint below = area.topLeft();
    bool any = false;
    for (auto& [h, other] : t.windows)
      if (other.get() != &w && other->mapped && other->top && !other->def->modal) {
        const QRect g = other->top->geometry();
        below = QPoint(std::max(below.x(), g.x() + 40), std::max(below.y(), g.y() + g.height() + 10));
        any = true;
      }
    const QMargins f = frame_of(w);
    r.moveTopLeft(below + QPoint(f.left(), f.top()));
    if (any && !area.contains(r.marginsAdded(f))) {
      // A cascade in the room beside the main window, never over it: each window 30
      // pixels down and right of the one before; at the room's edge a new run from its
      // top, shifted right.
      const QRect room = beside_main(anchor_window(&w), area);
      const QPoint from = room.topLeft() + QPoint(f.left(), f.top());
      t.cascade = t.cascade_from == from ? t.cascade + 1 : 0;
      if (t.cascade_from != from) t.cascade_run = 0;
      t.cascade_from = from;
      r.moveTopLeft(from + QPoint(30, 30) * t.cascade + QPoint(15 * t.cascade_run, 0));
      if (!room.contains(r.marginsAdded(f))) {
        t.cascade = 0;
        t.cascade_run = (t.cascade_run + 1) % 8;
        r.moveTopLeft(from + QPoint(15 * t.cascade_run, 0));
      }
    }
  }
  w.placed = true;
  r = inside(r, area, frame_of(w));
  if (r == w.top->geometry() && w.top->isVisible()) return;
  w.top->setGeometry(r);
  w.applied = w.top->geometry();
  if (w.geometry_set) {
    w.geometry[0] = r.x(), w.geometry[1] = r.y(), w.geometry[2] = r.width(), w.geometry[3] = r.height();
  }
  log_call("placed window %d at %d,%d %dx%d", w.number, r.x(), r.y(), r.width(), r.height());
}

void keep_framed_inside(UI_HANDLE h) {
  Window* w = find_window(h);
  if (!w || !w->mapped || !w->top || !w->top->windowHandle()) return;
  const QMargins f = w->top->windowHandle()->frameMargins();
  const QRect r = w->top->geometry(), in = inside(r, screen_area(), f);
  if (in == r) return;
  w->top->setGeometry(in);
  w->applied = w->top->geometry();
  if (w->geometry_set) w->geometry[0] = in.x(), w->geometry[1] = in.y(), w->geometry[2] = in.width(), w->geometry[3] = in.height();
  log_call("placed window %d at %d,%d %dx%d (its frame on the screen)", w->number, in.x(), in.y(), in.width(), in.height());
}

// On an X server the window manager's frame is known only once it has framed a shown
// window: the first window shown waits for that (a moment; without a manager nothing
// comes), so that every later window is placed with its frame allowed for at once.
void probe_frame(Window& w) {
  Toolkit& t = tk();
  if (t.frame_probed || QGuiApplication::platformName() != QLatin1String("xcb") || !w.top->windowHandle()) return;
  t.frame_probed = true;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400 && w.top->windowHandle()->frameMargins().isNull())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  t.known_frame = w.top->windowHandle()->frameMargins();
  log_call("window frame %d,%d,%d,%d", t.known_frame.left(), t.known_frame.top(), t.known_frame.right(),
           t.known_frame.bottom());
  keep_framed_inside(w.handle);
}


}  // namespace

KQ_EXPORT int32_t UI_uiapi_MapObject(UI_HANDLE window) {
  Window* w = find_window(window);
  if (!w || !w->initialised || !w->top) return -1;
  log_call("MapObject(window %d)", w->number);
  w->mapped = true;
  place(*w);
  w->top->show();
  probe_frame(*w);
  w->top->raise();
  w->applied = w->top->geometry();  // a platform may shift a window as it shows it
  // A window manager frames a window once it is shown; then its frame is known, and a
  // window whose frame (its title bar) the placement could not yet allow for is moved
  // whole onto the screen.
  QTimer::singleShot(250, [h = window] { keep_framed_inside(h); });
  if (!w->def->modal || w->loop) return 0;  // a modal window already looping is only raised
  // A modal window: a nested loop until it is unmapped, taken down or deleted.
  QEventLoop loop;
  w->loop = &loop;
  const UI_HANDLE h = window;
  if (tk().scripted) {
    QTimer::singleShot(0, [h] { run_window_answers(h); });
  }
  loop.exec();
  if (Window* still = find_window(h)) still->loop = nullptr;
  log_call("MapObject(window) returns");
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_UnmapObject(UI_HANDLE window) {
  Window* w = find_window(window);
  if (!w) return -1;
  log_call("UnmapObject(window %d)", w->number);
  w->mapped = false;
  if (w->top) w->top->hide();
  end_loop(*w);
  return 0;
}

KQ_EXPORT UI_HANDLE UI_uiapi_DupObject(UI_HANDLE window) {
  Window* w = find_window(window);
  if (!w) return 0;
  UI_HANDLE h = make_instance(w->resource, w->def);
  log_call("DupObject(window %d)", w->number);
  return h;
}

KQ_EXPORT int32_t UI_uiapi_DeleteObject(UI_HANDLE window) {
  Toolkit& t = tk();
  Window* w = find_window(window);
  if (!w) return -1;
  log_call("DeleteObject(window %d)", w->number);
  take_down(*w);
  for (UI_HANDLE oh : w->objects) free_line_data(*find_object(oh));
  if (Window* still = find_window(window)) {
    for (UI_HANDLE oh : still->objects) delete_object_record(oh);
    for (auto& res : t.resources)
      for (auto& [n, h] : res->windows)
        if (h == window) h = 0;
    t.windows.erase(window);
  }
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_WinSetParent(UI_HANDLE parent, UI_HANDLE child) {
  Window* c = find_window(child);
  if (!c || (parent && !find_window(parent))) return -1;
  c->parent = parent;
  log_call("WinSetParent(window %d, window %d)", parent ? find_window(parent)->number : 0, c->number);
  return 0;
}

KQ_EXPORT UI_HANDLE UI_uiapi_GetNextWin(UI_HANDLE window) {
  auto& wins = tk().windows;
  auto it = window == 0 ? wins.begin() : wins.upper_bound(window);
  return it == wins.end() ? 0 : it->first;
}

KQ_EXPORT int32_t UI_uiapi_WindowConfigure(UI_HANDLE window, int32_t mode) {
  if (!find_window(window) || mode < 3 || mode > 5) return -1;
  log_call("WindowConfigure(window %d, %d)", find_window(window)->number, mode);
  Window* main = find_window(window);
  if (!main->mapped || !main->top) return 0;
  arrange(*main, mode);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ObjectInval(UI_HANDLE object) {
  Object* o = find_object(object);
  if (!o) return -1;
  // A list's view already follows every change of its lines and their selection: it is
  // only repainted, never rebuilt.
  if (o->widget) o->widget->update();
  return 0;
}

namespace {

// A shown window moved or resized since the toolkit placed it, by more than the
// window system shifts a window as it frames it: the person moved it.
static bool moved_by_person(const Window& w) {
  const QRect now = w.top->geometry();
  const QMargins frame = w.top->windowHandle() ? w.top->windowHandle()->frameMargins() : QMargins();
  return now.size() != w.applied.size() || std::abs(now.x() - w.applied.x()) > frame.left() ||
         std::abs(now.y() - w.applied.y()) > frame.top();
}

}  // namespace

KQ_EXPORT int32_t UI_uiapi_VaGetValues(UI_HANDLE object, int32_t code, void* value, int32_t /*end*/) {
  if (!value) return -1;
  if (Window* w = find_window(object)) {
    switch (code) {
      case UI_AT_TEXT: *static_cast<const char**>(value) = w->title.c_str(); return 0;
      case UI_AT_NUMBER: *static_cast<int32_t*>(value) = w->number; return 0;
      case UI_AT_GEOMETRY: {
        int32_t* g = static_cast<int32_t*>(value);
        if (w->top && w->placed && moved_by_person(*w)) {
          QRect r = w->top->geometry();
          g[0] = r.x(), g[1] = r.y(), g[2] = r.width(), g[3] = r.height();
        } else if (w->geometry_set) {  // placed by the program or the arrangement
          std::memcpy(g, w->geometry, sizeof w->geometry);
        } else if (w->top) {
          QRect r = w->top->geometry();
          g[0] = r.x(), g[1] = r.y(), g[2] = r.width(), g[3] = r.height();
        } else {
          g[0] = g[1] = 0, g[2] = w->def->width, g[3] = w->def->height;
        }
        return 0;
      }
      default: return -1;
    }
  }
  Object* o = find_object(object);
  if (!o) return -1;
  switch (code) {
    case UI_AT_NUMBER: *static_cast<int32_t*>(value) = o->number; return 0;
    case UI_AT_SENSITIVE: *static_cast<int32_t*>(value) = o->sensitive ? 1 : 0; return 0;
    case UI_AT_RADIO_ON: *static_cast<int32_t*>(value) = o->radio_on ? 1 : 0; return 0;
    case UI_AT_WINDOW: *static_cast<UI_HANDLE*>(value) = o->window; return 0;
    case UI_AT_TEXT:
    case UI_AT_FIELD_TEXT: *static_cast<const char**>(value) = o->text.c_str(); return 0;
    default: return -1;
  }
}

KQ_EXPORT int32_t UI_uiapi_VaSetValues(UI_HANDLE object, int32_t code, intptr_t value, int32_t /*end*/) {
  if (Window* w = find_window(object)) {
    switch (code) {
      case UI_AT_TEXT:
        w->title = value ? reinterpret_cast<const char*>(value) : "";
        if (w->top) w->top->setWindowTitle(screen_text(w->title));
        log_call("VaSetValues(window %d, 520, \"%s\")", w->number, w->title.c_str());
        return 0;
      case UI_AT_GEOMETRY_SET:
        if (!value) return -1;
        std::memcpy(w->geometry, reinterpret_cast<const int32_t*>(value), sizeof w->geometry);
        w->geometry_set = true;
        apply_geometry(*w);
        log_call("VaSetValues(window %d, 519, %d,%d,%d,%d)", w->number, w->geometry[0], w->geometry[1],
                 w->geometry[2], w->geometry[3]);
        return 0;
      default: return -1;
    }
  }
  Object* o = find_object(object);
  if (!o) return -1;
  switch (code) {
    case UI_AT_SENSITIVE: o->sensitive = value != 0; break;
    case UI_AT_RADIO_ON:
      if (value != 0 && o->kind == Kind::Radio) {
        for (UI_HANDLE oh : find_window(o->window)->objects) {
          Object* other = find_object(oh);
          if (other->kind == Kind::Radio && other->def.group == o->def.group && other != o) {
            other->radio_on = false;
            sync_object(*other);
          }
        }
      }
      o->radio_on = value != 0;
      break;
    case UI_AT_TEXT:
    case UI_AT_FIELD_TEXT: o->text = value ? reinterpret_cast<const char*>(value) : ""; break;
    case UI_AT_FIELD_REPLACE: return 0;
    default: return -1;
  }
  if (code == UI_AT_FIELD_TEXT && o->kind == Kind::Password)
    log_call("VaSetValues(object %d, %d, length %zu)", o->number, code, o->text.size());
  else if (code == UI_AT_TEXT || code == UI_AT_FIELD_TEXT)
    log_call("VaSetValues(object %d, %d, \"%s\")", o->number, code, o->text.c_str());
  else
    log_call("VaSetValues(object %d, %d, %ld)", o->number, code, static_cast<long>(value));
  if (o->kind == Kind::Item || o->kind == Kind::Separator) {
    if (Object* m = find_object(o->menu)) sync_menu(*m);
  } else if (code == UI_AT_SENSITIVE) {  // only the sensitivity changes on the screen
    if (o->widget) o->widget->setEnabled(o->sensitive);
    if (o->action) o->action->setEnabled(o->sensitive);
  } else {
    sync_object(*o);
  }
  return 0;
}
