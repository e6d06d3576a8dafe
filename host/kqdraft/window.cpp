// kqdraft's main window. See window.h.
#include "host/kqdraft/window.h"

#include "host/kqdraft/drawing_area.h"

#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace kq::draft {

MainWindow::MainWindow(host::Context& ctx) : ctx_(ctx) {
  setWindowTitle(QString("kqdraft - %1").arg(QString::fromStdString(ctx_.root)));
  resize(1100, 760);
  drawing_ = new DrawingArea(this);
  setCentralWidget(drawing_);

  messages_ = new QPlainTextEdit(this);
  messages_->setObjectName("messages");
  messages_->setReadOnly(true);
  messages_->setMaximumBlockCount(2000);
  auto* dock = new QDockWidget("Messages", this);
  dock->setObjectName("message-dock");
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  dock->setWidget(messages_);
  addDockWidget(Qt::BottomDockWidgetArea, dock);

  status_ = new QLabel(this);
  status_->setObjectName("status");
  statusBar()->addWidget(status_, 1);
  cursor_ = new QLabel(this);
  cursor_->setObjectName("cursor");
  cursor_->setMinimumWidth(200);
  statusBar()->addPermanentWidget(cursor_);
  drawing_->on_cursor = [this](QPointF p) { cursor_->setText(QString("x %1  y %2").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2)); };
  drawing_->refresh();
  drawing_->setFocus();
}

void MainWindow::refresh() { drawing_->refresh(); }

QString MainWindow::cursor_text() const { return cursor_->text(); }

void MainWindow::show_error(const QString& text) {
  add_message(text);
  status_->setText(text);
}

void MainWindow::add_message(const QString& text) { messages_->appendPlainText(text); }

QString MainWindow::status_text() const { return status_->text(); }

}  // namespace kq::draft
