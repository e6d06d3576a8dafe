// kqdraft's main window. See window.h.
#include "host/kqdraft/window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <cstring>

#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/menu_panel.h"
#include "host/kqdraft/messages.h"
#include "host/kqdraft/popup_window.h"
#include "host/kqdraft/draft_start.h"
#include "host/kqdraft/models_menu.h"
#include "host/kqdraft/pick.h"
#include "host/kqdraft/redraw.h"
#include "host/kqdraft/trace_view.h"
#include "kq/blocks.h"

namespace kq::draft {

namespace {

// The menu panel scrolls: a command's menus and the earlier menus below them can hold
// more buttons than the screen is high, and the window must not grow past the screen.
// It asks for the panel's own width and height, and at least the panel's width.
class PanelScroll : public QScrollArea {
 public:
  PanelScroll(QWidget* panel, QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // QScrollArea installs itself as event filter on the widget it is given, which is why
    // eventFilter sees the panel's events without a further call here.
    setWidget(panel);
  }
  QSize sizeHint() const override { return widget()->sizeHint(); }
  // The panel is laid out anew at every menu change: the width asked for follows it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
  QSize minimumSizeHint() const override {
    // With the horizontal bar off, a dock narrower than the panel would cut buttons off with no
    // way to reach them, so the panel's width is a minimum. The height keeps the base class's
    // small minimum: there the vertical bar takes over.
    return QSize(widget()->sizeHint().width(), QScrollArea::minimumSizeHint().height());
  }
};

}  // namespace

namespace {

constexpr double kPickPixels = 5;  // a click this near an element picks it

// The waiter and the asker are plain functions that carry no window argument, so they find it
// here. The constructor sets it and the destructor clears it.
MainWindow* waiting_window = nullptr;  // the window the dialogue's waits ask

int32_t window_waiter(int32_t mask) { return waiting_window != nullptr ? waiting_window->wait_for(mask) : 0; }

// A dialog of the libraries, put to the person over the window as it stands now.
int32_t window_asker(int32_t block, int32_t number, int32_t set, int32_t dflt, const char* text) {
  MainWindow* w = waiting_window;
  if (w == nullptr || w->closing()) return 0;  // closing: the dialog takes its default
  w->refresh();
  // The hook is queued, not called, because the dialog does not exist yet: the zero timer fires
  // when an event loop next runs, which is the dialog's own. With w as its context the call is
  // dropped if the window goes first.
  if (w->on_dialog) QTimer::singleShot(0, w, [w] { w->on_dialog(); });
  return ask_person(w, block, number, set, dflt, catalogue_qtext(text));
}

// What a wait's mask asks for, in the person's words.
QString asked_for(int32_t mask) {
  QStringList kinds;
  const struct {
    int32_t kind;
    const char* name;
  } named[] = {{KQ_ATTN_PICK, "pick"}, {KQ_ATTN_POINT, "point"}, {KQ_ATTN_KEYIN, "key-in"},
               {KQ_ATTN_YES, "YES"},   {KQ_ATTN_POPUP, "pop-up window"}};
  for (const auto& n : named)
    if (kq_attn_allowed(mask, n.kind)) kinds << n.name;
  // These two are named whatever the mask holds, but give() still tests the mask when one of them
  // arrives.
  kinds << "menu item" << "function key";
  return "waiting for: " + kinds.join(", ");
}

}  // namespace

// The line text serves three ends: run_line runs it, the action's object name is "command-" plus
// it, and command_action finds the action by it. Changing it changes all three.
const std::vector<CommandEntry>& command_entries() {
  static const std::vector<CommandEntry> entries = {
      {"Parts", "parts", "the parts function (C_parts_mainpa)"},
      {"Analysis", "analysis", "analysis: masses, sections, curves (C_fkan1_mainan)"},
      {"Show/Erase", "show-erase", "show, no-show and erase (C_fksh1_mainsh)"},
      {"Groups", "group", "the group command (C_fkgp3_maingp)"},
      {"Cut", "cut", "cuts the temporary group (the cut command)"},
      {"Paste", "paste", "pastes the last cut (the paste command)"},
  };
  return entries;
}

MainWindow::MainWindow(host::Context& ctx) : ctx_(ctx) {
  setWindowTitle(QString("kqdraft - %1").arg(QString::fromStdString(ctx_.root)));
  resize(1100, 760);
  drawing_ = new DrawingArea(this);
  setCentralWidget(drawing_);

  messages_ = new QPlainTextEdit(this);
  messages_->setObjectName("messages");
  messages_->setReadOnly(true);
  // Past 2000 lines the oldest are dropped, so a long session does not grow the widget without
  // end.
  messages_->setMaximumBlockCount(2000);
  auto* dock = new QDockWidget("Messages", this);
  dock->setObjectName("message-dock");
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  dock->setWidget(messages_);
  addDockWidget(Qt::BottomDockWidgetArea, dock);

  menu_ = new MenuPanel(this);
  menu_->set_labels(read_menu_labels(ctx_.root + "/dlg/menus.lbl"));
  // A button of the current menu is passed on as menu 0. The second callback is looked up at the
  // time of the press, so it may be set after this one.
  menu_->on_item = [this](int32_t field, int32_t item) { menu_->on_earlier_item(0, field, item); };
  menu_->on_earlier_item = [this](int32_t menu, int32_t field, int32_t item) {
    kq_attention a{};
    a.kind = KQ_ATTN_MENU;
    a.number = item;
    a.object = field;
    a.menu = menu;  // 0: the current menu
    give(a, "menu item");
  };
  auto* menu_dock = new QDockWidget("Menu", this);
  menu_dock->setObjectName("menu-dock");
  menu_dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  menu_dock->setWidget(new PanelScroll(menu_, menu_dock));
  addDockWidget(Qt::RightDockWidgetArea, menu_dock);

  QMenu* commands = menuBar()->addMenu("&Commands");
  QToolBar* bar = addToolBar("Commands");
  bar->setObjectName("commands");
  for (const CommandEntry& c : command_entries()) {
    QAction* a = commands->addAction(c.label);
    a->setToolTip(c.tip);
    a->setObjectName(QString("command-") + c.line);
    const std::string line = c.line;
    connect(a, &QAction::triggered, this, [this, line] { run_line(line); });
    // Menu and toolbar share one action, so disabling it in run_line greys both.
    bar->addAction(a);
    commands_.emplace_back(line, a);
  }
  bar->addSeparator();
  keyin_ = new QLineEdit(this);
  keyin_->setObjectName("keyin");
  keyin_->setPlaceholderText("key-in");
  keyin_->setMaximumWidth(260);
  connect(keyin_, &QLineEdit::returnPressed, this, [this] {
    const QByteArray text = keyin_->text().toUtf8();
    kq_attention a{};
    a.kind = KQ_ATTN_KEYIN;
    std::strncpy(a.text, text.constData(), KQ_ATTN_TEXT_MAX);
    // A key-in that was refused stays in the line, so the person can send it again when a command
    // asks for it.
    if (give(a, "key-in")) keyin_->clear();
  });
  bar->addWidget(keyin_);
  QAction* yes = bar->addAction("YES");
  yes->setObjectName("yes");
  yes->setToolTip("the YES key (Y)");
  connect(yes, &QAction::triggered, this, [this] {
    kq_attention a{};
    a.kind = KQ_ATTN_YES;
    give(a, "YES");
  });

  status_ = new QLabel(this);
  status_->setObjectName("status");
  statusBar()->addWidget(status_, 1);
  cursor_ = new QLabel(this);
  cursor_->setObjectName("cursor");
  cursor_->setMinimumWidth(200);
  statusBar()->addPermanentWidget(cursor_);
  drawing_->on_cursor = [this](QPointF p) { cursor_->setText(QString("x %1  y %2").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2)); };
  drawing_->on_click = [this](QPointF p) { click_at(p); };
  message_view_ = std::make_unique<MessageView>([this](const QString& text) { add_message(text); });
  popups_ = std::make_unique<PopupLayer>(drawing_);
  popups_->give = [this](const kq_attention& a, const char* what) { give(a, what); };
  redraw_ = new RedrawSchedule([this] { refresh(); }, this);
  models_ = new ModelsMenu(*this, menuBar()->addMenu("&Models"));
  trace_ = new TraceView(*this);
  drawing_->refresh();
  drawing_->setFocus();
  // The window is made known last: a wait or a dialog refreshes the drawing, menu, pop-ups and
  // trace view, which must all exist by then.
  waiting_window = this;
  kq_attn_set_waiter(window_waiter);
  kq_dialog_set_asker(window_asker);
}

MainWindow::~MainWindow() {
  // A window made later has put itself here in the meantime; the older one must then leave the
  // waiter and asker in place.
  if (waiting_window == this) {
    waiting_window = nullptr;
    kq_attn_set_waiter(nullptr);
    kq_dialog_set_asker(nullptr);
  }
}

void MainWindow::show_error(const QString& text) {
  add_message(text);
  status_->setText(text);
}

void MainWindow::add_message(const QString& text) { messages_->appendPlainText(text); }

void MainWindow::say(const QString& text) { status_->setText(text); }

void MainWindow::refresh() {
  drawing_->refresh();
  menu_->refresh();
  popups_->refresh();
  trace_->catch_up();
}

QString MainWindow::status_text() const { return status_->text(); }

QString MainWindow::cursor_text() const { return cursor_->text(); }

QAction* MainWindow::command_action(const char* line) const {
  for (const auto& [l, a] : commands_)
    if (l == line) return a;
  return nullptr;
}

int MainWindow::run_line(const std::string& line) {
  // This can be reached while a command runs, because a wait inside it runs an event loop that
  // delivers clicks and keys. Going on would overwrite the context the running command works on.
  if (busy_) {
    say("a command is running: end it first");
    return 1;
  }
  busy_ = true;
  for (const auto& c : commands_) c.second->setEnabled(false);
  say(QString("%1 ...").arg(QString::fromStdString(line)));
  // The context is loaded with this single line and set back to its start, so run_rest runs it and
  // nothing left from an earlier session.
  ctx_.lines = {line};
  ctx_.next = 0;
  ctx_.session_file = "window";
  ctx_.last_error.clear();
  // This call returns when the command has ended. Waits for the person happen inside it, through
  // window_waiter and wait_for.
  const int rc = host::run_rest(ctx_);
  busy_ = false;
  for (const auto& c : commands_) c.second->setEnabled(true);
  refresh();
  if (rc != 0)
    show_error(QString::fromStdString(ctx_.last_error.empty() ? line + " failed" : ctx_.last_error));
  else
    say(QString("%1 ended").arg(QString::fromStdString(line)));
  // closeEvent turned down the close while the command ran, so it is asked for again here. The
  // timer lets run_line and its callers return before the window closes.
  if (closing_) QTimer::singleShot(0, this, [this] { close(); });
  return rc;
}

bool MainWindow::give(const kq_attention& a, const char* what) {
  if (loop_ == nullptr) {
    say(QString("no command is waiting for a %1").arg(what));
    return false;
  }
  if (!kq_attn_allowed(mask_, a.kind)) {
    say(QString("a %1 is not asked for now").arg(what));
    return false;
  }
  // The attention is queued before the loop is told to quit, so it is there to be read when
  // wait_for answers 1.
  if (kq_attn_push(&a) != 0) {
    say(QString("the %1 could not be taken").arg(what));
    return false;
  }
  given_ = true;
  loop_->quit();
  return true;
}

bool MainWindow::click_at(QPointF screen) {
  const QPointF p = drawing_->to_model(screen);
  kq_attention a{};
  a.x = p.x();
  a.y = p.y();
  const int32_t m = MD.w[2];
  // Without a wait the click falls through to the point case, and give() then says that no command
  // is waiting.
  if (loop_ != nullptr && kq_attn_allowed(mask_, KQ_ATTN_PICK)) {
    // The reach is fixed on the screen, so it shrinks in model units as the view is enlarged: 5
    // pixels are 2.5 units at scale 2 and 10 units at scale 0.5.
    if (const int32_t e = pick_nearest(m, p.x(), p.y(), kPickPixels / drawing_->scale()); e != 0) {
      a.kind = KQ_ATTN_PICK;
      a.model = m;
      a.element = e;
      return give(a, "pick");
    }
  }
  a.kind = KQ_ATTN_POINT;
  return give(a, "point");
}

int32_t MainWindow::wait_for(int32_t mask) {
  // One wait runs at a time: loop_, mask_ and given_ hold the state of a single wait, and a nested
  // one would overwrite them.
  if (closing_ || loop_ != nullptr) return 0;  // closing: every wait ends with the function key
  refresh();
  // The loop lives on this stack frame, so loop_ must be cleared as soon as exec returns; give()
  // and closeEvent take a non-null loop_ as a wait in progress.
  QEventLoop loop;
  loop_ = &loop;
  mask_ = mask;
  given_ = false;
  say(asked_for(mask));
  if (on_wait) {
    // The hook runs inside the loop, where it can give an attention that ends the wait. The copy
    // stays valid if on_wait is replaced meanwhile.
    auto hook = on_wait;
    QTimer::singleShot(0, &loop, [hook, mask] { hook(mask); });
  }
  loop.exec();
  loop_ = nullptr;
  // closeEvent also quits the loop but leaves given_ alone, so a wait ended by closing answers 0.
  return given_ ? 1 : 0;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  kq_attention a{};
  const int key = event->key();
  if (key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F12)) {
    a.kind = KQ_ATTN_FKEY;
    // Qt numbers F1 to F12 in sequence, so F5 gives 5; Escape gives 0, which no F key can.
    a.number = key == Qt::Key_Escape ? 0 : key - Qt::Key_F1 + 1;
    give(a, "function key");
  } else if (key == Qt::Key_Y && event->modifiers() == Qt::NoModifier) {
    a.kind = KQ_ATTN_YES;
    give(a, "YES");
  } else {
    QMainWindow::keyPressEvent(event);
    return;
  }
  event->accept();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // The command ends through its own cleanup: this wait and every later one answer
    // the function key; the window closes once the command has returned.
    closing_ = true;
    // Quitting unblocks the wait in progress; closing_, set just before, makes wait_for return 0
    // at once for later ones.
    if (loop_ != nullptr) loop_->quit();
    event->ignore();
    return;
  }
  if (!ended_) {
    // Set before the lines run, so that a further close does not run them a second time.
    ended_ = true;
    for (const char* line : system_end_lines()) run_line(line);
  }
  QMainWindow::closeEvent(event);
}

}  // namespace kq::draft
