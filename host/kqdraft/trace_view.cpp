// kqdraft's trace view. See trace_view.h.
#include "host/kqdraft/trace_view.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringList>

#include "platform/dialogue/trace.h"

namespace kq::draft {

namespace {

constexpr int kPollMs = 100;
constexpr int kMostLines = 20000;  // the view keeps the trace's last lines

// The menu is found by its object name, not its title, so an existing View menu is shared and a
// second one is made only when none bears that name.
QMenu* view_menu(QMainWindow& window) {
  for (QAction* a : window.menuBar()->actions())
    if (a->menu() != nullptr && a->menu()->objectName() == "view-menu") return a->menu();
  QMenu* menu = window.menuBar()->addMenu("&View");
  menu->setObjectName("view-menu");
  return menu;
}

}  // namespace

// The window is the parent of the view and its widgets, so it destroys them with itself.
TraceView::TraceView(QMainWindow& window) : QObject(&window) {
  text_ = new QPlainTextEdit(&window);
  text_->setObjectName("trace");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setMaximumBlockCount(kMostLines);
  dock_ = new QDockWidget("Trace", &window);
  dock_->setObjectName("trace-dock");
  dock_->setWidget(text_);
  window.addDockWidget(Qt::RightDockWidgetArea, dock_);
  dock_->hide();
  QAction* toggle = dock_->toggleViewAction();
  toggle->setObjectName("view-trace");
  toggle->setText("&Trace");
  view_menu(window)->addAction(toggle);
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, [this] { catch_up(); });
  poll_.start();
}

QAction* TraceView::toggle() const { return dock_->toggleViewAction(); }

void TraceView::catch_up() {
  const int32_t count = kq_trace_count();
  if (count < shown_) {
    text_->clear();
    shown_ = 0;
  }
  if (count == shown_) return;
  QStringList lines;
  // When more lines have come than the view can hold, the oldest are skipped: with none shown and
  // 50000 in the trace, reading starts at 30000.
  for (int32_t i = std::max(shown_, count - kMostLines); i < count; ++i)
    if (const char* line = kq_trace_line(i); line != nullptr) lines << QString::fromUtf8(line);
  // Counts the lines passed over too, whether too old or null, so that the next call does not ask
  // for them again.
  shown_ = count;
  text_->appendPlainText(lines.join('\n'));
}

}  // namespace kq::draft
