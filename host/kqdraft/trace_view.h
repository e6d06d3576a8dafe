// kqdraft's trace view: View > Trace shows the host's trace (platform/os/trace.h, every
// line the stand-ins were asked to show or do) in a dock beside the drawing, appended
// as it grows. The view reads the lines it has not shown yet each time the window's
// event loop runs a poll (a tenth of a second) or the window draws anew; a trace
// cleared since starts the view afresh. Hidden at the start; the person opens it from
// the View menu.
#ifndef KQ_HOST_KQDRAFT_TRACE_VIEW_H
#define KQ_HOST_KQDRAFT_TRACE_VIEW_H

#include <QObject>
#include <QTimer>
#include <cstdint>

class QAction;
class QDockWidget;
class QMainWindow;
class QPlainTextEdit;

namespace kq::draft {

class TraceView : public QObject {
 public:
  // Adds the dock (right of the drawing) and its entry to the window's View menu.
  explicit TraceView(QMainWindow& window);

  // Appends the lines the trace gained since the last call.
  void catch_up();

  QDockWidget* dock() const { return dock_; }
  QPlainTextEdit* text() const { return text_; }
  QAction* toggle() const;

 private:
  QDockWidget* dock_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QTimer poll_;
  int32_t shown_ = 0;  // trace lines shown so far
};

}  // namespace kq::draft

#endif
