// kqdraft's main window: the drawing, the message area under it, the status bar, the
// Commands and Models menus with their toolbar, and the key-in line.
//
// The window is a view of what the stand-ins show and, while a command waits, the
// source of its attentions; it keeps no state of the drawing itself. Everything it runs
// goes through the session runner on the context the first session ran on, one host
// action line at a time (run_line), exactly as a session line would.
//
// A command runs to its end inside the host's call. When it waits and nothing is
// queued, the dialogue stand-in asks the window's waiter, which runs the window's
// event loop until the person gives an attention the wait's mask allows: a left click
// near an element (pick), elsewhere in the drawing (an indicated point), a key-in and
// Return, YES (the button or the Y key), Escape or F1-F12 (the function keys). An
// attention the mask refuses is said in the status line and not queued. Each wait
// first draws the model anew, so what the step before it changed or highlighted shows.
//
// Closing the window while a command waits ends every later wait with the function
// key, so the command unwinds through the libraries' own cleanup; the window closes
// when the command has returned.
#ifndef KQ_HOST_KQDRAFT_WINDOW_H
#define KQ_HOST_KQDRAFT_WINDOW_H

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "host/session.h"
#include "platform/dialogue/dialogue.h"

class QAction;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kq::draft {

class DrawingArea;
class MenuPanel;
class MessageView;
class PopupLayer;
class ModelsMenu;
class RedrawSchedule;
class TraceView;

// A command entry of the Commands menu: its label and the host action line it runs.
struct CommandEntry {
  const char* label;
  const char* line;
  const char* tip;
};
const std::vector<CommandEntry>& command_entries();

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(host::Context& ctx);
  ~MainWindow() override;

  // Shows an error in the message area and the status line (a failed session's).
  void show_error(const QString& text);
  // Adds a line to the message area.
  void add_message(const QString& text);
  // Says something in the status line.
  void say(const QString& text);

  // Draws the current model anew (after a step that changed or highlighted something).
  void refresh();

  // Runs one host action line (a command entry, a model step) as a session line; its
  // status. A line asked for while a command runs is refused (1).
  int run_line(const std::string& line);
  bool busy() const { return busy_; }
  // The person closed the window while a command ran: it ends through the function key.
  bool closing() const { return closing_; }

  // Queues an attention the person gave, when a wait asks for one of its kind; else
  // says why not in the status line. True when queued.
  bool give(const kq_attention& a, const char* what);
  // A left click in the drawing at a widget position: a pick or an indicated point.
  bool click_at(QPointF screen);

  // Told each time a command waits for the person, with the wait's mask (tests drive
  // the window from here, as a person would act on the prompt).
  std::function<void(int32_t mask)> on_wait;
  // Told when a dialog of the libraries is put to the person (it is then the active
  // modal widget).
  std::function<void()> on_dialog;

  DrawingArea* drawing() const { return drawing_; }
  MenuPanel* menu_panel() const { return menu_; }
  RedrawSchedule* redraw_schedule() const { return redraw_; }
  ModelsMenu* models_menu() const { return models_; }
  TraceView* trace_view() const { return trace_; }
  host::Context& context() const { return ctx_; }
  QPlainTextEdit* message_area() const { return messages_; }
  QLineEdit* keyin() const { return keyin_; }
  QAction* command_action(const char* line) const;
  // The message lines shown (messages.h) and the pop-up windows (popup_window.h).
  const MessageView& message_view() const { return *message_view_; }
  PopupLayer& popups() const { return *popups_; }
  QString status_text() const;
  QString cursor_text() const;

  // The waiter the dialogue stand-in calls (kq_attn_set_waiter).
  int32_t wait_for(int32_t mask);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  host::Context& ctx_;
  DrawingArea* drawing_ = nullptr;
  MenuPanel* menu_ = nullptr;
  QPlainTextEdit* messages_ = nullptr;
  QLineEdit* keyin_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* cursor_ = nullptr;  // the cursor's model coordinates
  std::unique_ptr<MessageView> message_view_;
  std::unique_ptr<PopupLayer> popups_;
  RedrawSchedule* redraw_ = nullptr;  // the repaint after each step that changes the display
  ModelsMenu* models_ = nullptr;      // the Models menu
  TraceView* trace_ = nullptr;        // View > Trace
  bool ended_ = false;                // the system was ended as the window closed
  std::vector<std::pair<std::string, QAction*>> commands_;
  bool busy_ = false;      // a command is running
  bool closing_ = false;   // the person closed the window while a command ran
  QEventLoop* loop_ = nullptr;  // the event loop of the wait in progress
  int32_t mask_ = 0;       // its mask
  bool given_ = false;     // an attention was queued for it
};

}  // namespace kq::draft

#endif
