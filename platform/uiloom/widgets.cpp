// Window toolkit: the widgets built for the model's windows and objects (toolkit.h): the
// top widget of a window and a widget for each object, the list views over a list's
// lines, menus, the cursor, and the conversion between the system's code set
// (Shift-JIS) and the window system's text.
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

// Added to the height of every top widget in build_widgets, with or without a menu; only a window
// that has a menu also moves its objects down by it.
constexpr int kMenuBarHeight = 26;

// Holds the window's handle, not a pointer to its record, so an event that comes after the record
// is gone looks the handle up and finds nothing.
class TopWindow : public QWidget {
 public:
  explicit TopWindow(UI_HANDLE h) : handle_(h) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the model decides; close_request hides or deletes the widget
    close_request(handle_);
  }
  // F1 stops here and goes to the model's help handling; other keys keep Qt's default treatment.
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

// Converts between code sets with iconv; a byte that is no character becomes '?' when
// substitute is set, else the conversion fails (false, out untouched).
bool convert_text(const char* to, const char* from, const std::string& in, bool substitute, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Three output bytes for each input byte cover both directions used here: a one-byte Shift-JIS
  // katakana takes three bytes in UTF-8. Ten input bytes get a buffer of 34.
  std::string buf(in.size() * 3 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char* dst = buf.data();
  std::size_t room = buf.size();
  bool ok = true;
  while (left > 0 && ok) {
    // iconv moves src, dst, left and room on as it works, so after a failure they stand at the
    // offending byte and the loop can go on from there.
    if (iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1)) continue;
    if (!substitute || room < 4) {
      ok = substitute;
      break;
    }
    *dst++ = '?';  // a byte that is no character
    --room;
    // Only one byte is skipped, so the byte after it gets its own chance to start a character.
    ++src;
    --left;
  }
  iconv_close(cd);
  if (!ok) return false;
  buf.resize(buf.size() - room);
  *out = buf;
  return true;
}

// If iconv cannot be opened for these code sets, the bytes come back as they were.
std::string sjis_to_utf8(const std::string& in) {
  std::string out;
  return convert_text("UTF-8", "CP932", in, true, &out) ? out : in;
}

}  // namespace

// The rectangle is read back into applied even when none was set: moved_by_person compares against
// it, and a stale value would make the toolkit's own move look like the person's.
void apply_geometry(Window& w) {
  if (!w.top) return;
  if (w.geometry_set) w.top->setGeometry(w.geometry[0], w.geometry[1], w.geometry[2], w.geometry[3]);
  w.applied = w.top->geometry();
}

// Makes the widgets in the order of w.objects, then fills them from the model in a second pass.
// Order matters: only objects after the first menu are shifted below the menu bar, and a radio
// button joins its group only if the group came earlier. The signal handlers capture handles
// rather than the records, since a record may be deleted while its widget still lives. Each handle
// in w.objects must have a record, because the lookup is dereferenced unchecked.
void build_widgets(Window& w) {
  Toolkit& t = tk();
  auto* top = new TopWindow(w.handle);
  top->setAttribute(Qt::WA_DeleteOnClose, false);
  top->setWindowTitle(screen_text(w.title));
  // A window defined as 400 by 300 becomes 400 by 326.
  top->resize(w.def->width, w.def->height + kMenuBarHeight);
  // Objects sit where the resource file puts them: a smaller window would hide some, so
  // the arrangements never make one smaller (the program itself may).
  w.least = top->size();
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
      case Kind::Label: {
        // A message longer than its label's width goes on over the lines its height
        // holds, broken between words, rather than running out of sight.
        auto* l = new QLabel(screen_text(o.text), top);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        o.widget = l;
        break;
      }
      case Kind::Field:
      case Kind::Password: {
        auto* e = new QLineEdit(top);
        if (o.kind == Kind::Password) e->setEchoMode(QLineEdit::Password);
        // The limit is set before the text, so it holds for the initial text too; it counts
        // characters of the field, not bytes of the system's code set.
        if (o.def.max_chars > 0) e->setMaxLength(o.def.max_chars);
        e->setText(screen_text(o.text));
        // What is typed reaches the program in the system's code set; a character that
        // has no Shift-JIS form is refused: the field goes back to its last text.
        QObject::connect(e, &QLineEdit::textEdited, [handle, e](const QString& s) {
          Object* ob = find_object(handle);
          if (!ob) return;
          if (typed_bytes(s.toUtf8().toStdString(), &ob->text)) return;
          log_call("typed text refused: it %s", kNotInCodeSet);
          e->setText(screen_text(ob->text));
          // The box runs its own event loop until it is answered, and the record may go meanwhile,
          // so ob must not be used after it.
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
        // The view is the model's parent and deletes it. setModel also creates the selection
        // model, so the connection to selectionModel() has to come after this line.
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
          // Every change rewrites the selected flag of all lines from the view, and a heading is
          // never marked selected.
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
        // Switching within a group fires this twice, once for the button going off and once for
        // the one going on. Both update radio_on, but only the one going on is dispatched, so the
        // program sees one event per choice.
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
    // Menus, their items and radio groups have no widget of their own and are skipped.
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
      // Without the block, setting the initial state would fire toggled and dispatch an activation
      // that nobody made.
      QSignalBlocker block(o.widget);
      static_cast<QRadioButton*>(o.widget.data())->setChecked(o.radio_on);
    }
  }
  apply_geometry(w);
  apply_cursor(w);
}

// Removes the widgets but keeps the window's record, its objects and their lines, so build_widgets
// can make them anew.
void take_down(Window& w) {
  // Ends a modal window's nested loop, so that the MapObject call waiting in it can return.
  end_loop(w);
  w.placed = false;  // built again, it is placed again
  Toolkit& t = tk();
  for (UI_HANDLE oh : w.objects) {
    Object& o = *t.objects[oh];
    o.widget = nullptr;
    o.action = nullptr;
    o.qmenu = nullptr;
    // Clears the actions of everything inserted in the menu, since they go with its widget.
    for (UI_HANDLE ih : o.inserted)
      if (Object* it = find_object(ih)) it->action = nullptr;
  }
  w.groups.clear();
  if (w.top) {
    w.top->hide();
    // Deletion waits for the event loop, because this may run inside a signal of one of the
    // window's own widgets, such as a button whose handler deletes the window.
    w.top->deleteLater();
  }
  w.top = nullptr;
  w.mapped = false;
}

// Reads the bytes as UTF-8 first and turns to Shift-JIS only when that yields a replacement
// character. The Shift-JIS bytes 82 A0 are no valid UTF-8, so they take the second path and give
// あ; plain ASCII returns at once.
QString screen_text(const std::string& bytes) {
  QString s = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (!s.contains(QChar::ReplacementCharacter)) return s;
  std::string u = sjis_to_utf8(bytes);
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

// Unlike sjis_to_utf8 this does not substitute: one character without a Shift-JIS form fails the
// whole text and leaves out unchanged.
bool typed_bytes(const std::string& utf8, std::string* out) { return convert_text("CP932", "UTF-8", utf8, false, out); }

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
  // While syncing is set the selectionChanged handler returns early; otherwise the clearing below
  // would be written back into the lines as if the person had deselected them.
  o.syncing = true;
  v->selectionModel()->clearSelection();
  if (!selection.isEmpty()) v->selectionModel()->select(selection, QItemSelectionModel::Select);
  o.syncing = false;
}

}  // namespace

namespace {
int lines_of(UI_HANDLE list) {
  const Object* o = find_object(list);
  return o ? static_cast<int>(o->lines.size()) : 0;
}
}  // namespace

// The row count is kept in rows_ apart from the list itself, because Qt must go on seeing the old
// count until a change has been announced and carried out.
LinesModel::LinesModel(UI_HANDLE list, QObject* parent) : QAbstractListModel(parent), list_(list), rows_(lines_of(list)) {}

int LinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// Checks the row against the list's present lines, not rows_, as the two differ in the middle of a
// change. The text is converted each time it is asked for.
QVariant LinesModel::data(const QModelIndex& index, int role) const {
  const Object* o = find_object(list_);
  if (!o || role != Qt::DisplayRole || index.row() < 0 || index.row() >= static_cast<int>(o->lines.size()))
    return {};
  return screen_text(o->lines[static_cast<std::size_t>(index.row())].text);
}

Qt::ItemFlags LinesModel::flags(const QModelIndex& index) const {
  const Object* o = find_object(list_);
  if (!o || index.row() < 0 || index.row() >= static_cast<int>(o->lines.size())) return Qt::NoItemFlags;
  // A heading is shown as enabled but cannot be selected.
  return o->lines[static_cast<std::size_t>(index.row())].heading ? Qt::ItemIsEnabled
                                                                  : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Qt takes the last row inclusively: 3 lines at row 5 are announced as 5 to 7. The count must be
// at least 1.
void LinesModel::will_insert(int row, int count) { beginInsertRows(QModelIndex(), row, row + count - 1); }
void LinesModel::inserted() {
  // The new count is taken before endInsertRows, since views ask for it during that call.
  rows_ = lines_of(list_);
  endInsertRows();
}
void LinesModel::will_remove(int row) { beginRemoveRows(QModelIndex(), row, row); }
void LinesModel::removed() {
  rows_ = lines_of(list_);
  endRemoveRows();
}
void LinesModel::will_reset() { beginResetModel(); }
void LinesModel::was_reset() {
  rows_ = lines_of(list_);
  endResetModel();
}

// Call this before the lines go into o.lines and list_added after; a list without a view needs
// neither and both do nothing.
void list_will_add(Object& o, int row, int count) {
  if (LinesModel* m = lines_model(list_view(o))) m->will_insert(row, count);
}

void list_added(Object& o) {
  if (LinesModel* m = lines_model(list_view(o))) m->inserted();
}

void list_will_remove(Object& o, int row) {
  // A negative row stands for a change of the whole list, announced as a reset. list_removed must
  // be given the same row, so that the begin and end calls match.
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
  // NoUpdate moves the current row without touching which lines are selected.
  v->selectionModel()->setCurrentIndex(v->model()->index(o.position, 0), QItemSelectionModel::NoUpdate);
  o.syncing = false;
}

void sync_list(Object& o) {
  QListView* v = list_view(o);
  if (!v) return;
  LinesModel* m = lines_model(v);
  // The reset makes the view drop its selection and current row, so both are set again from the
  // model afterwards.
  m->will_reset();
  m->was_reset();
  select_as_lines(o, v);
  list_position(o);
}

// Rebuilds the whole menu from its inserted items, so a change to one item's text or sensitivity
// replaces every action in it.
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
  // With no cursor recorded the widget keeps the one it has; any name other than the hourglass
  // gives the arrow.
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
    // A default button that is insensitive is passed over, and the search goes on.
    if (o && o->kind == Kind::Button && o->def.is_default && o->sensitive) {
      UI_EVENT ev{};
      dispatch(oh, UI_EV_ACTIVATE, ev);
      // Leave at once: the handler may have deleted the window, and with it the list this loop
      // walks.
      return;
    }
  }
}

}  // namespace kq::ui
