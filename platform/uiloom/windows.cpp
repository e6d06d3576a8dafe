// Window toolkit: the environment, resource files, window instances, objects, handlers
// and attributes, and the widgets built for them (model in toolkit.h).
//
//   UI_uiapi_InitEnv, UI_uiapi_SetAutoScale, UI_SetErrorHandler, UI_uiapi_ExitEnv,
//   UI_uiapi_LoadResourceFile, UI_uiapi_EventHandler
//   UI_uiapi_FindWinById, UI_uiapi_FindObjectByWin, UI_uiapi_FindStringById,
//   UI_uiapi_FindMenuByItem, UI_uiapi_RegisterEventHandler, UI_uiapi_SetHelpValidateCallback
//   UI_uiapi_InitWindow, UI_uiapi_UninitWindow, UI_uiapi_MapObject, UI_uiapi_UnmapObject,
//   UI_uiapi_DupObject, UI_uiapi_DeleteObject, UI_uiapi_WinSetParent, UI_uiapi_GetNextWin,
//   UI_uiapi_WindowConfigure, UI_uiapi_ObjectInval, UI_uiapi_VaGetValues, UI_uiapi_VaSetValues
//
// Resource files are looked up in the program's own folder, then in the installed data
// folder (KQ_UILOOM_DATA_DIR), never in the current folder: a file planted where the
// program is started cannot relabel its buttons.
//
// A window-manager close runs the window's close handler with close kind 1; when the
// handler allows it (or there is none that refuses) the window goes: with a handler,
// a second request of kind 2 follows, without one the window is only unmapped, so its
// objects and list lines stay.
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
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

constexpr int kMenuBarHeight = 26;

class TopWindow : public QWidget {
 public:
  explicit TopWindow(UI_HANDLE h) : handle_(h) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the model decides; close_request hides or deletes the widget
    close_request(handle_);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F1) {
      help_key(handle_);
      return;
    }
    QWidget::keyPressEvent(e);
  }

 private:
  UI_HANDLE handle_;
};

std::string exe_folder() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  std::string p(buf);
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// Converts between code sets with iconv; a byte that is no character becomes '?' when
// substitute is set, else the conversion fails (false, out untouched).
bool convert_text(const char* to, const char* from, const std::string& in, bool substitute, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buf(in.size() * 3 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char* dst = buf.data();
  std::size_t room = buf.size();
  bool ok = true;
  while (left > 0 && ok) {
    if (iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1)) continue;
    if (!substitute || room < 4) {
      ok = substitute;
      break;
    }
    *dst++ = '?';  // a byte that is no character
    --room;
    ++src;
    --left;
  }
  iconv_close(cd);
  if (!ok) return false;
  buf.resize(buf.size() - room);
  *out = buf;
  return true;
}

std::string sjis_to_utf8(const std::string& in) {
  std::string out;
  return convert_text("UTF-8", "CP932", in, true, &out) ? out : in;
}

void apply_geometry(Window& w) {
  if (!w.top) return;
  if (w.geometry_set) w.top->setGeometry(w.geometry[0], w.geometry[1], w.geometry[2], w.geometry[3]);
  w.applied = w.top->geometry();
}

void build_widgets(Window& w) {
  Toolkit& t = tk();
  auto* top = new TopWindow(w.handle);
  top->setAttribute(Qt::WA_DeleteOnClose, false);
  top->setWindowTitle(screen_text(w.title));
  top->resize(w.def->width, w.def->height + kMenuBarHeight);
  if (w.def->modal) top->setWindowModality(Qt::ApplicationModal);
  w.top = top;
  QMenuBar* bar = nullptr;
  int offset = 0;
  std::map<int, QButtonGroup*> groups;
  for (UI_HANDLE oh : w.objects) {
    Object& o = *t.objects[oh];
    const UI_HANDLE handle = o.handle;
    switch (o.kind) {
      case Kind::Menu: {
        if (!bar) {
          bar = new QMenuBar(top);
          bar->setNativeMenuBar(false);
          bar->setGeometry(0, 0, w.def->width, kMenuBarHeight);
          offset = kMenuBarHeight;
        }
        o.qmenu = bar->addMenu(screen_text(o.text));
        break;
      }
      case Kind::Item:
      case Kind::Separator:
        break;  // built with their menu
      case Kind::Button: {
        auto* b = new QPushButton(screen_text(o.text), top);
        b->setDefault(o.def.is_default);
        QObject::connect(b, &QPushButton::clicked, [handle] {
          UI_EVENT ev{};
          dispatch(handle, UI_EV_ACTIVATE, ev);
        });
        o.widget = b;
        break;
      }
      case Kind::Label:
        o.widget = new QLabel(screen_text(o.text), top);
        break;
      case Kind::Field:
      case Kind::Password: {
        auto* e = new QLineEdit(top);
        if (o.kind == Kind::Password) e->setEchoMode(QLineEdit::Password);
        e->setText(screen_text(o.text));
        // What is typed reaches the program in the system's code set; a character that
        // has no Shift-JIS form is refused: the field goes back to its last text.
        QObject::connect(e, &QLineEdit::textEdited, [handle, e](const QString& s) {
          Object* ob = find_object(handle);
          if (!ob) return;
          if (typed_bytes(s.toUtf8().toStdString(), &ob->text)) return;
          log_call("typed text refused: it %s", kNotInCodeSet);
          e->setText(screen_text(ob->text));
          if (!tk().scripted) QMessageBox::warning(e->window(), "KQDMN", QString("The text ") + kNotInCodeSet + ".");
        });
        QObject::connect(e, &QLineEdit::returnPressed, [handle] { press_default(handle); });
        o.widget = e;
        break;
      }
      case Kind::Text: {
        auto* e = new QPlainTextEdit(top);
        e->setReadOnly(true);
        e->setPlainText(screen_text(o.text));
        o.widget = e;
        break;
      }
      case Kind::List: {
        auto* l = new QListView(top);
        l->setModel(new LinesModel(handle, l));
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // One fixed-pitch line a row: the rows need not be measured one by one, and only
        // the rows in sight are ever turned into screen text.
        l->setUniformItemSizes(true);
        QFont mono("DejaVu Sans Mono");
        mono.setStyleHint(QFont::Monospace);
        l->setFont(mono);
        QObject::connect(l->selectionModel(), &QItemSelectionModel::selectionChanged, [handle] {
          Object* ob = find_object(handle);
          auto* lv = ob ? qobject_cast<QListView*>(ob->widget.data()) : nullptr;
          if (!lv || ob->syncing) return;  // a change the toolkit makes itself
          QItemSelectionModel* sm = lv->selectionModel();
          for (int i = 0; i < static_cast<int>(ob->lines.size()); ++i)
            ob->lines[i].selected = !ob->lines[i].heading && sm->isRowSelected(i, QModelIndex());
          ob->maybe_selected = true;
        });
        o.widget = l;
        break;
      }
      case Kind::RadioGroup: {
        auto* g = new QButtonGroup(top);
        g->setExclusive(true);
        groups[o.number] = g;
        w.groups.push_back(g);
        break;
      }
      case Kind::Radio: {
        auto* r = new QRadioButton(screen_text(o.text), top);
        if (groups.count(o.def.group)) groups[o.def.group]->addButton(r);
        QObject::connect(r, &QRadioButton::toggled, [handle](bool on) {
          Object* ob = find_object(handle);
          if (!ob) return;
          ob->radio_on = on;
          if (on) {
            UI_EVENT ev{};
            dispatch(handle, UI_EV_ACTIVATE, ev);
          }
        });
        o.widget = r;
        break;
      }
    }
    if (o.widget) {
      o.widget->setGeometry(o.def.x, o.def.y + offset, o.def.w, o.def.h);
      o.widget->setEnabled(o.sensitive);
    }
  }
  for (UI_HANDLE oh : w.objects) {
    Object& o = *t.objects[oh];
    if (o.kind == Kind::Menu) sync_menu(o);
    if (o.kind == Kind::List) sync_list(o);
    if (o.kind == Kind::Radio && o.widget) {
      QSignalBlocker block(o.widget);
      static_cast<QRadioButton*>(o.widget.data())->setChecked(o.radio_on);
    }
  }
  apply_geometry(w);
  apply_cursor(w);
}

void take_down(Window& w) {
  end_loop(w);
  w.placed = false;  // built again, it is placed again
  Toolkit& t = tk();
  for (UI_HANDLE oh : w.objects) {
    Object& o = *t.objects[oh];
    o.widget = nullptr;
    o.action = nullptr;
    o.qmenu = nullptr;
    for (UI_HANDLE ih : o.inserted)
      if (Object* it = find_object(ih)) it->action = nullptr;
  }
  w.groups.clear();
  if (w.top) {
    w.top->hide();
    w.top->deleteLater();
  }
  w.top = nullptr;
  w.mapped = false;
}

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

QString screen_text(const std::string& bytes) {
  QString s = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (!s.contains(QChar::ReplacementCharacter)) return s;
  std::string u = sjis_to_utf8(bytes);
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

bool typed_bytes(const std::string& utf8, std::string* out) { return convert_text("CP932", "UTF-8", utf8, false, out); }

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

void sync_object(Object& o) {
  if (!o.widget && !o.action && !o.qmenu) return;
  if (o.widget) o.widget->setEnabled(o.sensitive);
  if (o.action) o.action->setEnabled(o.sensitive);
  switch (o.kind) {
    case Kind::Button: static_cast<QPushButton*>(o.widget.data())->setText(screen_text(o.text)); break;
    case Kind::Label: {
      auto* l = static_cast<QLabel*>(o.widget.data());
      l->setText(screen_text(o.text));
      // A text wider than its label is cut off on the screen: the call log says so.
      const QFontMetrics fm = l->fontMetrics();
      const int wide = fm.maxWidth() * static_cast<int>(l->text().size()) <= l->width() ? 0 : fm.horizontalAdvance(l->text());
      if (wide > l->width())
        log_call("object %d: text cut off (%d pixels in %d)", o.number, wide, l->width());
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

namespace {

QListView* list_view(Object& o) { return qobject_cast<QListView*>(o.widget.data()); }
LinesModel* lines_model(QListView* v) { return v ? static_cast<LinesModel*>(v->model()) : nullptr; }

// The view's selection set from the lines, as runs of selected lines in one call.
void select_as_lines(Object& o, QListView* v) {
  QItemSelection selection;
  for (std::size_t i = 0; i < o.lines.size();) {
    if (!o.lines[i].selected) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end + 1 < o.lines.size() && o.lines[end + 1].selected) ++end;
    selection.select(v->model()->index(static_cast<int>(i), 0), v->model()->index(static_cast<int>(end), 0));
    i = end + 1;
  }
  o.syncing = true;
  v->selectionModel()->clearSelection();
  if (!selection.isEmpty()) v->selectionModel()->select(selection, QItemSelectionModel::Select);
  o.syncing = false;
}

}  // namespace

LinesModel::LinesModel(UI_HANDLE list, QObject* parent) : QAbstractListModel(parent), list_(list) {}

int LinesModel::rowCount(const QModelIndex& parent) const {
  const Object* o = find_object(list_);
  return parent.isValid() || !o ? 0 : static_cast<int>(o->lines.size());
}

QVariant LinesModel::data(const QModelIndex& index, int role) const {
  const Object* o = find_object(list_);
  if (!o || role != Qt::DisplayRole || index.row() < 0 || index.row() >= static_cast<int>(o->lines.size()))
    return {};
  return screen_text(o->lines[static_cast<std::size_t>(index.row())].text);
}

Qt::ItemFlags LinesModel::flags(const QModelIndex& index) const {
  const Object* o = find_object(list_);
  if (!o || index.row() < 0 || index.row() >= static_cast<int>(o->lines.size())) return Qt::NoItemFlags;
  return o->lines[static_cast<std::size_t>(index.row())].heading ? Qt::ItemIsEnabled
                                                                  : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void LinesModel::will_insert(int row) { beginInsertRows(QModelIndex(), row, row); }
void LinesModel::inserted() { endInsertRows(); }
void LinesModel::will_remove(int row) { beginRemoveRows(QModelIndex(), row, row); }
void LinesModel::removed() { endRemoveRows(); }
void LinesModel::will_reset() { beginResetModel(); }
void LinesModel::was_reset() { endResetModel(); }

void list_will_add(Object& o, int row) {
  if (LinesModel* m = lines_model(list_view(o))) m->will_insert(row);
}

void list_added(Object& o) {
  if (LinesModel* m = lines_model(list_view(o))) m->inserted();
}

void list_will_remove(Object& o, int row) {
  if (LinesModel* m = lines_model(list_view(o))) row < 0 ? m->will_reset() : m->will_remove(row);
}

void list_removed(Object& o, int row) {
  if (LinesModel* m = lines_model(list_view(o))) row < 0 ? m->was_reset() : m->removed();
  list_position(o);
}

void list_selected_all(Object& o) {
  if (QListView* v = list_view(o)) select_as_lines(o, v);
}

void list_position(Object& o) {
  QListView* v = list_view(o);
  if (!v || o.position < 0 || o.position >= static_cast<int>(o.lines.size())) return;
  o.syncing = true;
  v->selectionModel()->setCurrentIndex(v->model()->index(o.position, 0), QItemSelectionModel::NoUpdate);
  o.syncing = false;
}

void sync_list(Object& o) {
  QListView* v = list_view(o);
  if (!v) return;
  LinesModel* m = lines_model(v);
  m->will_reset();
  m->was_reset();
  select_as_lines(o, v);
  list_position(o);
}

void sync_menu(Object& menu) {
  if (!menu.qmenu) return;
  menu.qmenu->clear();
  for (UI_HANDLE ih : menu.inserted) {
    Object* it = find_object(ih);
    if (!it) continue;
    if (it->separator) {
      menu.qmenu->addSeparator();
      continue;
    }
    QAction* a = menu.qmenu->addAction(screen_text(it->text));
    a->setEnabled(it->sensitive);
    const UI_HANDLE handle = it->handle;
    QObject::connect(a, &QAction::triggered, [handle] {
      UI_EVENT ev{};
      dispatch(handle, UI_EV_ACTIVATE, ev);
    });
    it->action = a;
  }
}

void apply_cursor(Window& w) {
  if (!w.top || w.cursor_shown.empty()) return;
  w.top->setCursor(w.cursor_shown == "Curs.HourGlass" ? Qt::WaitCursor : Qt::ArrowCursor);
}

// Return in a field presses the window's default button, when it can be pressed.
void press_default(UI_HANDLE field) {
  Object* f = find_object(field);
  Window* w = f ? find_window(f->window) : nullptr;
  if (!w) return;
  for (UI_HANDLE oh : w->objects) {
    Object* o = find_object(oh);
    if (o && o->kind == Kind::Button && o->def.is_default && o->sensitive) {
      UI_EVENT ev{};
      dispatch(oh, UI_EV_ACTIVATE, ev);
      return;
    }
  }
}

}  // namespace kq::ui

using namespace kq::ui;

namespace {
int g_argc = 1;
char g_arg0[] = "KQDMN";
char* g_argv[] = {g_arg0, nullptr};
QApplication* g_app = nullptr;
}  // namespace

namespace {

// False when there is no window system to show windows on: Qt would end the process
// (abort) when it cannot reach one, so the toolkit refuses to start instead. A display
// platform named in QT_QPA_PLATFORM other than X11 or Wayland (offscreen, vnc ...) needs
// no display.
bool display_reachable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const bool has_x = x && *x, has_w = w && *w;
  const std::string p = platform ? platform : "";
  if (p.empty()) return has_x || has_w;
  if (p.rfind("xcb", 0) == 0) return has_x;
  if (p.rfind("wayland", 0) == 0) return has_w;
  return true;
}

}  // namespace

KQ_EXPORT int32_t UI_uiapi_InitEnv(void) {
  Toolkit& t = tk();
  if (!QApplication::instance() && !display_reachable()) {
    std::fprintf(stderr, "uiloom: no display to show windows on (DISPLAY is not set)\n");
    log_call("InitEnv() -> 0 (no display)");
    return 0;
  }
  if (!QApplication::instance()) g_app = new QApplication(g_argc, g_argv);
  QApplication::setQuitOnLastWindowClosed(false);
  t.env = true;
  t.quit = false;
  t.last_pdf.clear();  // a new environment has had no printer set-up
  log_call("InitEnv() -> 1");
  return 1;
}

// Scaling follows the screen: Qt scales for high-density screens itself.
KQ_EXPORT int32_t UI_uiapi_SetAutoScale(int32_t mode) {
  log_call("SetAutoScale(%d)", mode);
  return 0;
}

// Mode 2: toolkit errors go to the standard error stream (the only mode kept).
KQ_EXPORT int32_t UI_SetErrorHandler(int32_t mode) {
  log_call("SetErrorHandler(%d)", mode);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ExitEnv(void) {
  Toolkit& t = tk();
  log_call("ExitEnv()");
  if (!t.env) return 0;
  t.env = false;
  t.quit = true;
  for (auto& [h, w] : t.windows) take_down(*w);
  if (t.help_viewer) {
    t.help_viewer->deleteLater();
    t.help_viewer = nullptr;
  }
  if (t.handler_depth > 0) return 0;  // inside a handler: the process is ending
  // Every window and object goes; the resources with them.
  for (auto& [h, o] : t.objects) free_line_data(*o);
  t.windows.clear();
  t.objects.clear();
  t.resources.clear();
  t.help_validate = nullptr;
  t.file_chosen.clear();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete g_app;
  g_app = nullptr;
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_LoadResourceFile(const char* base) {
  Toolkit& t = tk();
  if (!base || !*base || std::strchr(base, '/') || std::strlen(base) > 200) {
    log_call("LoadResourceFile(?) -> 0");
    return 0;
  }
  std::vector<std::string> folders;
  if (t.resource_dir_set) {
    folders.push_back(t.resource_dir);
  } else {
    folders.push_back(exe_folder());
    folders.push_back(KQ_UILOOM_DATA_DIR);
  }
  for (const std::string& folder : folders) {
    if (folder.empty() || folder[0] != '/') continue;  // never the current folder
    std::string path = folder + "/" + base + ".res";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    // A folder or device of that name, or an empty file, is no resource file: taken as
    // one it would give a program with no window at all.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), S_ISREG(st.st_mode) ? "the file is empty" : "not a file");
      log_call("LoadResourceFile(%s) -> 0 (not a resource file)", base);
      return 0;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    auto r = std::make_unique<Resource>();
    r->path = path;
    std::string error;
    if (!parse_resource(text.str(), r->def, error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      log_call("LoadResourceFile(%s) -> 0 (%s)", base, error.c_str());
      return 0;
    }
    t.resources.push_back(std::move(r));
    int handle = static_cast<int>(t.resources.size());
    Resource& res = *t.resources.back();
    for (const WindowDef& wd : res.def.windows) res.windows[wd.number] = make_instance(handle, &wd);
    log_call("LoadResourceFile(%s) -> %d", base, handle);
    return handle;
  }
  log_call("LoadResourceFile(%s) -> 0", base);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_EventHandler(int32_t mode, void* /*scratch*/) {
  Toolkit& t = tk();
  log_call("EventHandler(%d)", mode);
  if (!t.env) return 0;
  if (t.driver) return t.driver(t.driver_datum);
  while (!t.quit && QApplication::instance()) {
    QEventLoop loop;
    loop.exec();
  }
  return 0;
}

KQ_EXPORT UI_HANDLE UI_uiapi_FindWinById(int32_t resource, int32_t number) {
  Toolkit& t = tk();
  UI_HANDLE h = 0;
  if (resource >= 1 && resource <= static_cast<int32_t>(t.resources.size())) {
    auto& wins = t.resources[resource - 1]->windows;
    auto it = wins.find(number);
    if (it != wins.end()) h = it->second;
  }
  log_call("FindWinById(%d, %d) -> %s", resource, number, h ? "found" : "0");
  return h;
}

KQ_EXPORT UI_HANDLE UI_uiapi_FindObjectByWin(UI_HANDLE window, int32_t number) {
  Window* w = find_window(window);
  if (!w || number <= 0) return 0;
  for (UI_HANDLE oh : w->objects)
    if (find_object(oh)->number == number) return oh;
  return 0;
}

KQ_EXPORT const char* UI_uiapi_FindStringById(int32_t resource, int32_t number) {
  Toolkit& t = tk();
  if (resource < 1 || resource > static_cast<int32_t>(t.resources.size())) return nullptr;
  auto& strings = t.resources[resource - 1]->def.strings;
  auto it = strings.find(number);
  return it == strings.end() ? nullptr : it->second.c_str();
}

KQ_EXPORT UI_HANDLE UI_uiapi_FindMenuByItem(UI_HANDLE window, int32_t item) {
  UI_HANDLE o = UI_uiapi_FindObjectByWin(window, item);
  Object* it = find_object(o);
  return it && it->kind == Kind::Item ? it->menu : 0;
}

KQ_EXPORT int32_t UI_uiapi_RegisterEventHandler(UI_HANDLE target, int32_t event, UI_HANDLER handler, void* datum) {
  Handler h{handler, datum};
  if (Window* w = find_window(target)) {
    if (handler) w->handlers[event] = h; else w->handlers.erase(event);
    return 0;
  }
  if (Object* o = find_object(target)) {
    if (handler) o->handlers[event] = h; else o->handlers.erase(event);
    return 0;
  }
  return -1;
}

KQ_EXPORT int32_t UI_uiapi_SetHelpValidateCallback(int32_t mode, UI_HELP_VALIDATE callback) {
  tk().help_validate = callback;
  tk().help_validate_mode = mode;
  log_call("SetHelpValidateCallback(%d)", mode);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_InitWindow(UI_HANDLE window) {
  Window* w = find_window(window);
  if (!w || !tk().env) return -1;
  log_call("InitWindow(window %d)", w->number);
  if (w->initialised) return 0;
  w->initialised = true;
  build_widgets(*w);
  if (Window* p = find_window(w->parent); p && p->top) w->top->setParent(p->top, w->top->windowFlags() | Qt::Window);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_UninitWindow(UI_HANDLE window) {
  Window* w = find_window(window);
  if (!w) return -1;
  log_call("UninitWindow(window %d)", w->number);
  if (!w->initialised) return 0;
  w->initialised = false;
  take_down(*w);
  return 0;
}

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

// Moves (and if need be shrinks) a rectangle so that it lies whole in the area.
QRect inside(QRect r, const QRect& area) {
  r.setWidth(std::min(r.width(), area.width()));
  r.setHeight(std::min(r.height(), area.height()));
  r.moveLeft(std::clamp(r.x(), area.x(), area.x() + area.width() - r.width()));
  r.moveTop(std::clamp(r.y(), area.y(), area.y() + area.height() - r.height()));
  return r;
}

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
    r.moveTopLeft(below);
    if (any && !area.contains(r)) {
      const Window* main = anchor_window(&w);
      const QPoint from = main ? main->top->geometry().topLeft() : area.topLeft();
      t.cascade = t.cascade_from == from ? t.cascade + 1 : 1;
      t.cascade_from = from;
      r.moveTopLeft(from + QPoint(30, 30) * t.cascade);
      if (!area.contains(r)) {  // the edge: again from the top of the screen
        t.cascade_from = area.topLeft() - QPoint(30, 30);
        t.cascade = 1;
        r.moveTopLeft(area.topLeft());
      }
    }
  }
  w.placed = true;
  r = inside(r, area);
  if (r == w.top->geometry() && w.top->isVisible()) return;
  w.top->setGeometry(r);
  w.applied = w.top->geometry();
  if (w.geometry_set) {
    w.geometry[0] = r.x(), w.geometry[1] = r.y(), w.geometry[2] = r.width(), w.geometry[3] = r.height();
  }
  log_call("placed window %d at %d,%d %dx%d", w.number, r.x(), r.y(), r.width(), r.height());
}

}  // namespace

KQ_EXPORT int32_t UI_uiapi_MapObject(UI_HANDLE window) {
  Window* w = find_window(window);
  if (!w || !w->initialised || !w->top) return -1;
  log_call("MapObject(window %d)", w->number);
  w->mapped = true;
  place(*w);
  w->top->show();
  w->top->raise();
  w->applied = w->top->geometry();  // a platform may shift a window as it shows it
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
  Toolkit& t = tk();
  if (!find_window(window) || mode < 3 || mode > 5) return -1;
  log_call("WindowConfigure(window %d, %d)", find_window(window)->number, mode);
  std::vector<Window*> shown;
  for (auto& [h, w] : t.windows)
    if (w->mapped && w->top) shown.push_back(w.get());
  if (shown.empty()) return 0;
  QRect area(0, 0, 1280, 1024);
  if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
  const int n = static_cast<int>(shown.size());
  for (int i = 0; i < n; ++i) {
    Window& w = *shown[i];
    int g[4];
    if (mode == 3) {  // cascade: each window 30 pixels down and right of the one before
      g[0] = area.x() + 30 * i;
      g[1] = area.y() + 30 * i;
      g[2] = w.top->width();
      g[3] = w.top->height();
    } else if (mode == 4) {  // side by side
      g[2] = area.width() / n;
      g[3] = area.height();
      g[0] = area.x() + i * g[2];
      g[1] = area.y();
    } else {  // one above the other
      g[2] = area.width();
      g[3] = area.height() / n;
      g[0] = area.x();
      g[1] = area.y() + i * g[3];
    }
    std::memcpy(w.geometry, g, sizeof g);
    w.geometry_set = true;
    apply_geometry(w);
  }
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ObjectInval(UI_HANDLE object) {
  Object* o = find_object(object);
  if (!o) return -1;
  if (o->kind == Kind::List) sync_list(*o);
  if (o->widget) o->widget->update();
  return 0;
}

// A shown window moved or resized since the toolkit placed it, by more than the
// window system shifts a window as it frames it: the person moved it.
static bool moved_by_person(const Window& w) {
  const QRect now = w.top->geometry();
  const QMargins frame = w.top->windowHandle() ? w.top->windowHandle()->frameMargins() : QMargins();
  return now.size() != w.applied.size() || std::abs(now.x() - w.applied.x()) > frame.left() ||
         std::abs(now.y() - w.applied.y()) > frame.top();
}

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
