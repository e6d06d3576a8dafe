// Window toolkit: the hooks of uiloom_hooks.h (scripted answers, what a person does,
// read-back and window grabs).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/uiloom/toolkit.h"
#include "platform/uiloom/uiloom_hooks.h"

namespace kq::ui {

// Walks the queue from its oldest entry and takes the first one of the wanted kind. Entries of
// other kinds keep their place, so answers for different kinds can be queued interleaved. When
// nothing matches, out is left untouched.
bool take_answer(int kind, Answer& out) {
  auto& q = tk().answers;
  for (auto it = q.begin(); it != q.end(); ++it)
    if (it->kind == kind) {
      out = *it;
      q.erase(it);
      return true;
    }
  return false;
}

// Plays queued window answers until the dialog's loop has ended or the window is gone. A pass uses
// up one answer, even one that could not be carried out, so the loop cannot repeat itself
// endlessly on a bad answer; running out closes the dialog.
void run_window_answers(UI_HANDLE h) {
  for (;;) {
    // Looked up by handle again in each round, because the previous answer may have run handlers
    // that ended the loop or removed the window.
    Window* w = find_window(h);
    if (!w || !w->loop) return;
    Answer a;
    if (!take_answer(UI_ANSWER_WINDOW, a)) {
      log_call("window %d: no answer, closed", w->number);
      close_request(h);
      // A close request need not end the dialog, so the window is looked up once more and unmapped
      // if its loop is still there.
      if (Window* still = find_window(h); still && still->loop) UI_uiapi_UnmapObject(h);
      return;
    }
    // The order of these tests matters: -1 with text must be caught before the general text case,
    // or the file name would be typed into object -1. Without text, 0 asks to close and another
    // value is the number of the object to activate.
    if (a.value == -1 && a.has_text) {  // a picture of the dialog as it stands
      uiloom_hook_process_events();
      log_call("window %d: grabbed into %s -> %d", w->number, a.text.c_str(), uiloom_hook_grab(h, a.text.c_str()));
    } else if (a.has_text) {
      uiloom_hook_type(h, a.value, a.text.c_str());
    } else if (a.value == 0) {
      close_request(h);
    } else if (uiloom_hook_activate(h, a.value) != 0) {
      log_call("window %d: object %d cannot be activated", w->number, a.value);
    }
  }
}

}  // namespace kq::ui

using namespace kq::ui;

namespace {

Object* object_in(UI_HANDLE window, int32_t number) {
  return find_object(UI_uiapi_FindObjectByWin(window, number));
}

}  // namespace

// Switching off drops the answers still queued; switching on keeps them, so they may be queued
// beforehand.
KQ_EXPORT void uiloom_hook_scripted(int32_t on) {
  tk().scripted = on != 0;
  if (!on) tk().answers.clear();
}

// A null text and an empty one differ. For a window answer, value 5 with null activates object 5,
// while value 5 with "" types an empty text into it.
KQ_EXPORT void uiloom_hook_answer(int32_t kind, int32_t value, const char* text) {
  Answer a;
  a.kind = kind;
  a.value = value;
  a.has_text = text != nullptr;
  if (text) a.text = text;
  tk().answers.push_back(a);
}

KQ_EXPORT int32_t uiloom_hook_answers_left(void) { return static_cast<int32_t>(tk().answers.size()); }

// A folder set here replaces both default folders. UI_uiapi_LoadResourceFile skips a folder that
// does not begin with '/', so a relative or empty one makes loading return 0. Null brings the
// default search back.
KQ_EXPORT void uiloom_hook_resource_dir(const char* folder) {
  tk().resource_dir_set = folder != nullptr;
  tk().resource_dir = folder ? folder : "";
}

// UI_uiapi_EventHandler calls the driver in place of its Qt loop and returns the driver's result,
// so it has to be set before that call. Null restores the loop.
KQ_EXPORT void uiloom_hook_event_driver(int32_t (*driver)(void*), void* datum) {
  tk().driver = driver;
  tk().driver_datum = datum;
}

KQ_EXPORT void uiloom_hook_process_events(void) {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // processEvents does not carry out deleteLater requests by itself, so they are sent here
  // explicitly; otherwise widgets already given up would linger.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

KQ_EXPORT void uiloom_hook_wait(int32_t milliseconds) {
  if (!QCoreApplication::instance()) return;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The short sleep keeps the loop from spinning when no events are pending. The wait can
    // therefore overrun by a few milliseconds, and a time of 0 or less returns without processing
    // events.
    QThread::msleep(5);
  }
}

KQ_EXPORT int32_t uiloom_hook_activate(UI_HANDLE window, int32_t object) {
  Window* w = find_window(window);
  if (!w || !w->initialised) return -1;
  Object* o = object_in(window, object);
  if (!o || !o->sensitive) return -1;
  if (o->kind == Kind::Item) {
    // An item can be sensitive itself while its menu is not; a person could not reach it then, so
    // it is refused.
    if (Object* m = find_object(o->menu); m && !m->sensitive) return -1;
  }
  // The radio is switched on before the dispatch, so that the handler finds the new choice in
  // place.
  if (o->kind == Kind::Radio) {
    UI_uiapi_VaSetValues(o->handle, UI_AT_RADIO_ON, 1, 0);
  }
  // Logged before the dispatch, so that the handler's own log lines follow it, and because the
  // handler may remove the window that w points to.
  log_call("activate window %d object %d", w->number, object);
  UI_EVENT ev{};
  dispatch(o->handle, UI_EV_ACTIVATE, ev);
  return 0;
}

// Activates a menu item made at run time (it has no number): by its handle.
KQ_EXPORT int32_t uiloom_hook_activate_item(UI_HANDLE item) {
  Object* o = find_object(item);
  if (!o || o->kind != Kind::Item || !o->sensitive) return -1;
  UI_EVENT ev{};
  dispatch(item, UI_EV_ACTIVATE, ev);
  return 0;
}

// A menu item of the window (one made at run time included), by the label it shows.
KQ_EXPORT UI_HANDLE uiloom_hook_find_item(UI_HANDLE window, const char* label) {
  Window* w = find_window(window);
  if (!w || !label) return 0;
  // The label is compared byte for byte with the stored text, without conversion. Where labels
  // repeat, the first match wins, in the order of the window's menus and then of the entries
  // within a menu.
  for (UI_HANDLE oh : w->objects) {
    Object* m = find_object(oh);
    if (!m || m->kind != Kind::Menu) continue;
    for (UI_HANDLE ih : m->inserted)
      if (Object* it = find_object(ih); it && it->kind == Kind::Item && it->text == label) return ih;
  }
  return 0;
}

// A result of 0 means the request was made, not that the window has closed.
KQ_EXPORT int32_t uiloom_hook_close(UI_HANDLE window) {
  if (!find_window(window)) return -1;
  close_request(window);
  return 0;
}

KQ_EXPORT int32_t uiloom_hook_help_key(UI_HANDLE window) {
  if (!find_window(window)) return -1;
  help_key(window);
  return 0;
}

// Works in one of three ways: a list is searched, a lone newline presses Return, and other text
// replaces the whole content of a field rather than being added to it.
KQ_EXPORT int32_t uiloom_hook_type(UI_HANDLE window, int32_t object, const char* text) {
  Object* o = object_in(window, object);
  if (o && text && o->kind == Kind::List && o->sensitive) {
    // A list's keyboard search: the first line (never the heading) that reads the text,
    // else the first that begins with it, becomes the only selected line.
    const std::string want = text;
    int found = -1;
    for (int pass = 0; pass < 2 && found < 0; ++pass)
      for (std::size_t i = 0; i < o->lines.size() && found < 0; ++i) {
        const Line& l = o->lines[i];
        // An empty text is a prefix of every line and would otherwise select the first one.
        if (l.heading || want.empty()) continue;
        std::string t = l.text;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (pass == 0 ? t == want : t.rfind(want, 0) == 0) found = static_cast<int>(i);
      }
    if (found < 0) return -1;
    for (Line& l : o->lines) l.selected = false;
    o->lines[static_cast<std::size_t>(found)].selected = true;
    // Must be set whenever a line becomes selected: UI_uiapi_ListSelectItems with mode 5 skips its
    // clearing when the flag is false.
    o->maybe_selected = true;
    // The position moves along with the selection, so a following UI_uiapi_ListDeleteItems of the
    // current line takes this one.
    o->position = found;
    sync_list(*o);
    log_call("type window %d object %d: \"%s\" selects line %d", find_window(window)->number, object, text, found);
    return 0;
  }
  if (!o || !text || (o->kind != Kind::Field && o->kind != Kind::Password) || !o->sensitive) return -1;
  if (std::strcmp(text, "\n") == 0) {  // the Return key
    log_call("type window %d object %d: Return", find_window(window)->number, object);
    // sendEvent delivers at once, so the handlers have run when this returns, and the events may
    // live on the stack.
    if (auto* e = qobject_cast<QLineEdit*>(o->widget.data())) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier), release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(e, &press);
      QCoreApplication::sendEvent(e, &release);
    } else {
      press_default(o->handle);
    }
    return 0;
  }
  // Typed characters (UTF-8) reach the program in Shift-JIS, as from the keyboard; a text
  // that is no UTF-8 is taken as system bytes already.
  const std::string typed = text;
  std::string bytes = typed;
  const QString as_utf8 = QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size()));
  // fromUtf8 puts the replacement character in place of invalid bytes, which is how a text that is
  // no UTF-8 is recognised. A refused text leaves the field as it was.
  if (!as_utf8.contains(QChar::ReplacementCharacter) && !typed_bytes(typed, &bytes)) {
    log_call("type window %d object %d: refused: the text %s", find_window(window)->number, object, kNotInCodeSet);
    return -1;
  }
  // The limit is counted on the decoded text, not on its bytes. With max_chars 3 and five two-byte
  // characters, shown.size() is 5 and three characters, six bytes, are kept; cutting at three
  // bytes would split the second character. A limit of 0 means none.
  if (o->def.max_chars > 0) {  // a field takes no more characters than it accepts, as on the keyboard
    const QString shown = screen_text(bytes);
    std::string cut;
    if (shown.size() > o->def.max_chars && typed_bytes(shown.left(o->def.max_chars).toUtf8().toStdString(), &cut)) {
      log_call("type window %d object %d: %d characters taken of %d", find_window(window)->number, object,
               o->def.max_chars, static_cast<int>(shown.size()));
      bytes = cut;
    }
  }
  // The model is set first and also without a widget, so an object whose widget is not built still
  // takes the text.
  o->text = bytes;
  if (auto* e = qobject_cast<QLineEdit*>(o->widget.data())) e->setText(screen_text(o->text));
  // For a password the log gets the number of bytes instead of the text.
  if (o->kind == Kind::Password)
    log_call("type window %d object %d: %zu characters", find_window(window)->number, object, o->text.size());
  else
    log_call("type window %d object %d: \"%s\"", find_window(window)->number, object, text);
  return 0;
}

// Replaces the selection but leaves the list's current position alone, unlike typing into the
// list. A count of 0 clears the selection, and positions may then be null.
KQ_EXPORT int32_t uiloom_hook_select(UI_HANDLE window, int32_t object, const int32_t* positions, int32_t count) {
  Object* o = object_in(window, object);
  if (!o || o->kind != Kind::List || count < 0 || (count > 0 && !positions)) return -1;
  for (Line& l : o->lines) l.selected = false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t p = positions[i];
    if (p < 0 || p >= static_cast<int32_t>(o->lines.size()) || o->lines[p].heading) return -1;
    o->lines[p].selected = true;
    o->maybe_selected = true;
  }
  sync_list(*o);
  return 0;
}

KQ_EXPORT int32_t uiloom_hook_mapped(UI_HANDLE window) {
  Window* w = find_window(window);
  return w && w->mapped ? 1 : 0;
}

KQ_EXPORT int32_t uiloom_hook_initialised(UI_HANDLE window) {
  Window* w = find_window(window);
  return w && w->initialised ? 1 : 0;
}

// The pointer refers to the window's own string, so copy it before the cursor changes or the
// window goes. An unknown window gives "", not null.
KQ_EXPORT const char* uiloom_hook_cursor(UI_HANDLE window) {
  Window* w = find_window(window);
  return w ? w->cursor_shown.c_str() : "";
}

// A heading counts as a line: with a heading and two entries the result is 3, and the entries are
// at positions 1 and 2.
KQ_EXPORT int32_t uiloom_hook_list_count(UI_HANDLE list) {
  Object* o = find_object(list);
  return o ? static_cast<int32_t>(o->lines.size()) : -1;
}

// The text belongs to the line; adding or deleting lines can make the pointer invalid.
KQ_EXPORT const char* uiloom_hook_list_line(UI_HANDLE list, int32_t position) {
  Object* o = find_object(list);
  if (!o || position < 0 || position >= static_cast<int32_t>(o->lines.size())) return nullptr;
  return o->lines[position].text.c_str();
}

KQ_EXPORT int32_t uiloom_hook_list_selected(UI_HANDLE list, int32_t position) {
  Object* o = find_object(list);
  if (!o || position < 0 || position >= static_cast<int32_t>(o->lines.size())) return -1;
  return o->lines[position].selected ? 1 : 0;
}

KQ_EXPORT int32_t uiloom_hook_help_close(void) {
  QWidget* w = tk().help_viewer;
  auto* close = w && w->isVisible() ? w->findChild<QPushButton*>(QStringLiteral("help-close")) : nullptr;
  if (!close) return -1;
  // click() runs the connected slots before it returns, so the visibility tested next shows
  // whether the viewer really closed.
  close->click();
  return w->isVisible() ? -1 : 0;
}

KQ_EXPORT int32_t uiloom_hook_text_fits(UI_HANDLE object, const char* text) {
  Object* o = find_object(object);
  if (!o || !o->widget || (o->kind != Kind::Label && o->kind != Kind::Button && o->kind != Kind::Radio)) return -1;
  // A null text tests the object's current text; an empty one is tested as given.
  return shows_whole(o->widget.data(), screen_text(text ? std::string(text) : o->text)) ? 1 : 0;
}

KQ_EXPORT const char* uiloom_hook_screen_text(UI_HANDLE object) {
  // One buffer serves all calls, so the next call overwrites the earlier result and the caller has
  // to copy it to keep it.
  static std::string shown;
  shown.clear();
  Object* o = find_object(object);
  if (!o || !o->widget) return shown.c_str();
  QString text;
  // Reads what the widget holds, not the model's text, so it can show whether the two agree. A
  // list view gives a newline after each row: rows "A" and "B" read "A\nB\n".
  if (auto* b = qobject_cast<QAbstractButton*>(o->widget.data())) text = b->text();
  else if (auto* l = qobject_cast<QLabel*>(o->widget.data())) text = l->text();
  else if (auto* e = qobject_cast<QLineEdit*>(o->widget.data())) text = e->text();
  else if (auto* t = qobject_cast<QPlainTextEdit*>(o->widget.data())) text = t->toPlainText();
  else if (auto* v = qobject_cast<QListView*>(o->widget.data())) {
    const QAbstractItemModel* m = v->model();
    for (int row = 0; m && row < m->rowCount(); ++row) text += m->index(row, 0).data().toString() + QLatin1Char('\n');
  }
  shown = text.toUtf8().toStdString();
  return shown.c_str();
}

KQ_EXPORT int32_t uiloom_hook_window_number(UI_HANDLE window) {
  Window* w = find_window(window);
  return w ? w->number : 0;
}

KQ_EXPORT const char* uiloom_hook_help_shown(void) { return tk().help_shown.c_str(); }

KQ_EXPORT int32_t uiloom_hook_grab(UI_HANDLE window, const char* png_path) {
  Window* w = find_window(window);
  if (!w || !w->top || !w->mapped || !png_path) return -1;
  // Renders the widget itself, so other windows lying over it do not appear in the picture, unlike
  // uiloom_hook_grab_screen.
  QPixmap pm = w->top->grab();
  return pm.save(QString::fromUtf8(png_path), "PNG") ? 0 : -1;
}

KQ_EXPORT int32_t uiloom_hook_platform(char* name, int32_t size) {
  if (!QGuiApplication::instance()) return 0;
  // A name too long for the buffer is cut and still terminated. The result tells whether an
  // application exists, even when name is null.
  if (name && size > 0) std::snprintf(name, static_cast<size_t>(size), "%s", QGuiApplication::platformName().toUtf8().constData());
  return 1;
}

KQ_EXPORT int32_t uiloom_hook_geometry(UI_HANDLE window, int32_t* geometry, uint64_t* native_id) {
  Window* w = find_window(window);
  if (!w || !w->top || !geometry) return -1;
  const QRect r = w->top->geometry();
  geometry[0] = r.x(), geometry[1] = r.y(), geometry[2] = r.width(), geometry[3] = r.height();
  // winId() makes Qt create a native window if there is none yet, so it is called only when the id
  // is wanted.
  if (native_id) *native_id = static_cast<uint64_t>(w->top->winId());
  return 0;
}

KQ_EXPORT int32_t uiloom_hook_screen_area(int32_t* geometry) {
  QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  if (!s || !geometry) return -1;
  // The available area leaves out space the desktop reserves, such as panels, so it can be smaller
  // than the screen.
  const QRect r = s->availableGeometry();
  geometry[0] = r.x(), geometry[1] = r.y(), geometry[2] = r.width(), geometry[3] = r.height();
  return 0;
}

KQ_EXPORT int32_t uiloom_hook_grab_screen(const char* png_path) {
  QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  if (!s || !png_path) return -1;
  QPixmap pm = s->grabWindow(0);
  // The platform may not allow grabbing the screen, as on Wayland; the pixmap is then null and the
  // call fails without writing a file.
  return !pm.isNull() && pm.save(QString::fromUtf8(png_path), "PNG") ? 0 : -1;
}
