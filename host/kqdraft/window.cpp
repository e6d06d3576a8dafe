// kqdraft's main window. See window.h.
#include "host/kqdraft/window.h"

#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace kq::draft {

MainWindow::MainWindow(host::Context& ctx) : ctx_(ctx) {
  setWindowTitle(QString("kqdraft - %1").arg(QString::fromStdString(ctx_.root)));
  resize(1100, 760);
  auto* drawing = new QWidget(this);
  drawing->setObjectName("drawing");
  drawing->setMinimumSize(480, 320);
  drawing->setAutoFillBackground(true);
  QPalette pal = drawing->palette();
  pal.setColor(QPalette::Window, Qt::white);
  drawing->setPalette(pal);
  setCentralWidget(drawing);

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
}

void MainWindow::show_error(const QString& text) {
  add_message(text);
  status_->setText(text);
}

void MainWindow::add_message(const QString& text) { messages_->appendPlainText(text); }

QString MainWindow::status_text() const { return status_->text(); }

}  // namespace kq::draft
