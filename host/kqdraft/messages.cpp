// kqdraft's message lines and dialogs. See messages.h.
#include "host/kqdraft/messages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>
#include <vector>

#include "host/text_utf8.h"
#include "platform/dialogue/dialogue.h"

namespace kq::draft {

namespace {

// The observer function is given no object of its own, so the view to tell is kept here. There is
// one at a time: the view made last.
MessageView* observing = nullptr;  // the view the dialogue's message observer tells

void observe(const kq_msg_shown* m) {
  if (observing != nullptr && m != nullptr) observing->take(m->what, m->block, m->number, m->text);
}

}  // namespace

QString catalogue_qtext(const char* text) {
  if (text == nullptr) return {};
  return QString::fromStdString(host::text_utf8(text, static_cast<int32_t>(std::strlen(text)), 0));
}

MessageView::MessageView(std::function<void(const QString&)> shown) : shown_(std::move(shown)) {
  observing = this;
  kq_msg_set_observer(observe);
}

MessageView::~MessageView() {
  // A view that a newer one has replaced must leave the newer one's registration alone.
  if (observing != this) return;
  observing = nullptr;
  kq_msg_set_observer(nullptr);
}

// A cleared line empties only the current messages; the full record in all_ is kept. Kinds other
// than the two tested here are ignored.
void MessageView::take(int32_t what, int32_t block, int32_t number, const char* text) {
  if (what == KQ_MSG_LINE_CLEARED) {
    current_.clear();
    return;
  }
  if (what != KQ_MSG_SHOWN) return;
  const QString t = catalogue_qtext(text);
  current_ << t;
  // The text is filled in last, so a percent sign and digit within it is not taken for a place
  // marker.
  all_ << QString("%1/%2 %3").arg(block).arg(number).arg(t);
  // Told last, so a callback that reads current() or shown() finds this message already there.
  if (shown_) shown_(t);
}

std::vector<DialogButton> dialog_buttons(int32_t set, int32_t dflt) {
  // The dialogue layer's six buttons by their bits, in the order a person reads them.
  static const DialogButton all[] = {{1, "Yes"}, {2, "No"}, {4, "OK"}, {8, "Retry"}, {16, "Cancel"}, {32, "Ignore"}};
  std::vector<DialogButton> out;
  // Each bit is tested by itself: a set of 6 gives No and OK, in the table's order.
  for (const DialogButton& b : all)
    if ((set & b.bit) != 0) out.push_back(b);
  if (out.empty()) {
    // The lone OK answers the default only if that is one of the six bits. Otherwise it answers 0,
    // the same as a dialog closed without a choice.
    int32_t bit = 0;
    for (const DialogButton& b : all)
      if (dflt == b.bit) bit = b.bit;
    out.push_back({bit, "OK"});
  }
  return out;
}

int32_t ask_person(QWidget* parent, int32_t block, int32_t number, int32_t set, int32_t dflt, const QString& text) {
  QDialog dialog(parent);
  dialog.setObjectName("dialog");
  dialog.setWindowTitle(QString("Dialog %1/%2").arg(block).arg(number));
  dialog.setModal(true);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(text, &dialog);
  label->setObjectName("dialog-text");
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* box = new QDialogButtonBox(&dialog);
  layout->addWidget(box);
  // Stays 0 when the dialog is closed without a button.
  int32_t chosen = 0;
  for (const DialogButton& b : dialog_buttons(set, dflt)) {
    QPushButton* button = box->addButton(b.label, QDialogButtonBox::ActionRole);
    button->setObjectName(QString("dialog-button-%1").arg(b.bit));
    if (b.bit == dflt) button->setDefault(true);
    const int32_t bit = b.bit;
    // A button with the action role does not close the dialog itself, so the handler does, after
    // noting the bit. The bit is copied because b ends with its turn of the loop; dialog and
    // chosen can be held by reference since exec returns before they go.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, bit] {
      chosen = bit;
      dialog.accept();
    });
  }
  dialog.exec();
  return chosen;
}

}  // namespace kq::draft
