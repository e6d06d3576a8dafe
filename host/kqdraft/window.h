// kqdraft's main window: the drawing, the message area under it and the status bar.
//
// The window is a view of what the stand-ins show and, once a command waits, a source
// of attentions; it keeps no state of the drawing itself. The session context it is
// given is the one the first session ran on, so everything the window later runs goes
// through the same runner and actions as a session line.
#ifndef KQ_HOST_KQDRAFT_WINDOW_H
#define KQ_HOST_KQDRAFT_WINDOW_H

#include <QMainWindow>
#include <QString>

#include "host/session.h"

class QLabel;
class QPlainTextEdit;

namespace kq::draft {

class DrawingArea;

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(host::Context& ctx);

  // Shows an error in the message area and the status line (a failed session's).
  void show_error(const QString& text);
  // Adds a line to the message area.
  void add_message(const QString& text);

  // Draws the current model anew (after a step that changed or highlighted something).
  void refresh();

  DrawingArea* drawing() const { return drawing_; }
  QPlainTextEdit* message_area() const { return messages_; }
  QString cursor_text() const;
  QString status_text() const;

 private:
  host::Context& ctx_;
  DrawingArea* drawing_ = nullptr;
  QPlainTextEdit* messages_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* cursor_ = nullptr;  // the cursor's model coordinates
};

}  // namespace kq::draft

#endif
