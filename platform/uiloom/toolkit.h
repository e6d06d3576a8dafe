// Window toolkit: the model the UI_uiapi_ calls work on (internal to the toolkit).
//
// The model holds every window instance and object, their handlers, attributes and
// list lines; widgets are only a view of it, built by InitWindow and taken down by
// UninitWindow. So attributes set before a window is built, and lines added while it
// is not, are there when it is shown, and a handler that takes down its own window
// (a button ending its dialog) only schedules the widgets' deletion.
//
// Handles are numbers from one counter that never goes back, so a stale handle finds
// nothing. The model lives on the heap for the whole process, so no exit path frees
// it under a running handler.
#ifndef KQ_PLATFORM_UILOOM_TOOLKIT_H
#define KQ_PLATFORM_UILOOM_TOOLKIT_H

#include <QPoint>
#include <QAbstractListModel>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kq/uiloom.h"
#include "platform/uiloom/resource.h"

class QAction;
class QButtonGroup;
class QEventLoop;
class QMenu;

namespace kq::ui {

struct Handler {
  UI_HANDLER fn = nullptr;
  void* datum = nullptr;
};

struct Line {
  std::string text;
  void* data = nullptr;
  bool heading = false;
  bool selected = false;
};

struct Object {
  UI_HANDLE handle = 0;
  UI_HANDLE window = 0;
  int number = 0;
  Kind kind = Kind::Button;
  ObjectDef def;
  std::map<int, Handler> handlers;
  bool sensitive = true;
  bool radio_on = false;
  std::string text;  // label, static text or field text
  std::vector<Line> lines;
  int position = -1;
  bool maybe_selected = false;  // false: no line is selected (clearing costs nothing)
  bool syncing = false;         // the toolkit is setting the view's selection itself
  // Menus: items added at run time, as (position, item handle), in menu order.
  std::vector<UI_HANDLE> inserted;
  UI_HANDLE menu = 0;  // items: the menu object they sit in
  bool separator = false;
  QPointer<QWidget> widget;
  QPointer<QAction> action;
  QPointer<QMenu> qmenu;
};

struct Window {
  UI_HANDLE handle = 0;
  int resource = 0;
  int number = 0;
  const WindowDef* def = nullptr;
  std::vector<UI_HANDLE> objects;
  std::map<int, Handler> handlers;
  bool initialised = false;
  bool mapped = false;
  std::string title;
  int geometry[4] = {0, 0, 0, 0};
  bool geometry_set = false;
  bool placed = false;  // given a place since it was built
  QRect applied;        // the widget's geometry as the toolkit last set it
  QSize least;          // the smallest size that shows every object: the built size
  UI_HANDLE parent = 0;
  std::string cursor_named;
  std::string cursor_shown;
  QPointer<QWidget> top;
  QEventLoop* loop = nullptr;
  std::vector<QButtonGroup*> groups;
};

struct Resource {
  std::string path;
  ResourceDef def;
  std::map<int, UI_HANDLE> windows;  // window number -> its first instance
};

struct Answer {
  int kind = 0;
  int value = 0;
  bool has_text = false;
  std::string text;
};

struct Toolkit {
  bool env = false;
  QPoint cascade_from;  // where the cascade of new windows starts, and its last step
  int cascade = 0;
  int cascade_run = 0;  // runs of the cascade begun again at the top of its room
  bool frame_probed = false;  // the window manager's frame looked for on a first window
  QMargins known_frame;       // the frame it gave (none without a window manager)
  bool scripted = false;
  int handler_depth = 0;
  std::string resource_dir;  // hook override
  bool resource_dir_set = false;
  int32_t (*driver)(void*) = nullptr;
  void* driver_datum = nullptr;
  UI_HELP_VALIDATE help_validate = nullptr;
  int help_validate_mode = 0;
  std::string help_shown;
  std::string last_pdf;  // the output of the last accepted printer set-up
  std::string file_chosen;
  std::vector<std::unique_ptr<Resource>> resources;
  std::map<UI_HANDLE, std::unique_ptr<Window>> windows;  // in creation order (handles rise)
  std::map<UI_HANDLE, std::unique_ptr<Object>> objects;
  std::deque<Answer> answers;
  UI_HANDLE next_handle = 1;
  bool quit = false;
  QWidget* help_viewer = nullptr;
};

Toolkit& tk();
Window* find_window(UI_HANDLE h);
Object* find_object(UI_HANDLE h);
// The window instance made for a window definition, with an object for each of its objects.
UI_HANDLE make_instance(int resource, const WindowDef* def);
// Sends an event to the handler registered on target; false when there is none.
bool dispatch(UI_HANDLE target, int kind, UI_EVENT& ev);
// The window-manager close of a window: asks its close handler, or unmaps it.
void close_request(UI_HANDLE window);
// Takes the next answer of a kind; false when none is queued.
bool take_answer(int kind, Answer& out);
// The screen text of a byte text: UTF-8 as it is, anything else read as Shift-JIS.
QString screen_text(const std::string& bytes);
// Typed text (UTF-8, as the window system gives it) in the system's code set, Shift-JIS
// (CP932): false, with out untouched, when a character has no Shift-JIS form.
bool typed_bytes(const std::string& utf8, std::string* out);
// The text shown when typed text was refused (the trace and the user's message).
inline constexpr const char* kNotInCodeSet = "cannot be written in the system's code set (Shift-JIS)";
// Hands the data of every line of a list back to its handler (UI_EV_ITEM_FREED).
void free_line_data(Object& list);
// Ends every nested loop running for the window.
void end_loop(Window& w);
// Builds and syncs widgets of an object of an initialised window.
void sync_object(Object& o);
// True when the text shows whole in the built widget: a label's broken between words
// at its width within its height, a button's or a radio's on one line beside its frame
// or indicator.
bool shows_whole(const QWidget* widget, const QString& text);
void sync_list(Object& o);
// A list is shown by a view over its lines (LinesModel): each change of the lines is
// told to the view as it happens (one line added or removed, or all), so the view
// never copies the lines and shows only the rows in sight.
class LinesModel : public QAbstractListModel {
 public:
  LinesModel(UI_HANDLE list, QObject* parent);
  int rowCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void will_insert(int row, int count);
  void inserted();
  void will_remove(int row);
  void removed();
  void will_reset();
  void was_reset();

 private:
  UI_HANDLE list_;
  int rows_ = 0;  // the lines as the view last heard of them (the view asks for it per row)
};
void list_will_add(Object& o, int row, int count = 1);  // then add the lines, then list_added
void list_added(Object& o);
void list_will_remove(Object& o, int row);  // row -1: every line
void list_removed(Object& o, int row);
void list_selected_all(Object& o);  // the view's selection from the lines
void list_position(Object& o);
void sync_menu(Object& menu);
void apply_cursor(Window& w);
// The help key pressed in a window: validated, then sent as UI_EV_HELP.
void help_key(UI_HANDLE window);
// Scripted mode: plays the queued window answers into a modal window just mapped.
void run_window_answers(UI_HANDLE window);
void press_default(UI_HANDLE field);  // Return in a field: the window's default button
// The log line of a call.
void log_call(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The folder the resource file was read from ("" when none).
std::string resource_folder(int resource);
// The widgets of a window (src: widgets.cpp): sets the top widget's geometry from the
// model and notes it as placed; builds the top widget and every object's widget;
// deletes them again (the model stays, its widgets unset).
void apply_geometry(Window& w);
// The arrangement of the shown windows around the main window (windows.cpp).
void arrange(Window& main, int mode);
void build_widgets(Window& w);
void take_down(Window& w);

}  // namespace kq::ui

#endif
