// kqdraft's view of the message lines and dialogs: what the dialogue stand-in's message
// calls receive, as a person reads it.
//
// While a MessageView lives it is the dialogue's message observer: each message shown
// comes as the catalogue text of its block and number with its inserts (filled into
// the text's conversions, else appended as " [a|b]"), converted from Shift-JIS, and is
// added to the message area; a cleared line or field, and a refresh, are kept as the
// current lines. The dialogue's dialogs are put to the person as modal dialogs
// (ask_person), whose chosen button goes back to the caller as its bit.
#ifndef KQ_HOST_KQDRAFT_MESSAGES_H
#define KQ_HOST_KQDRAFT_MESSAGES_H

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kq::draft {

// A catalogue text as a person reads it: Shift-JIS converted to UTF-8.
QString catalogue_qtext(const char* text);

class MessageView {
 public:
  // shown is told each message's text as it comes.
  explicit MessageView(std::function<void(const QString&)> shown);
  ~MessageView();
  MessageView(const MessageView&) = delete;
  MessageView& operator=(const MessageView&) = delete;

  // The messages shown since the last cleared line, the newest last.
  const QStringList& current() const { return current_; }
  // Every message shown, as "BLOCK/NUMBER TEXT".
  const QStringList& shown() const { return all_; }

  void take(int32_t what, int32_t block, int32_t number, const char* text);

 private:
  std::function<void(const QString&)> shown_;
  QStringList current_, all_;
};

// The buttons a dialog shows: the bits of its set value, each with its label, in the
// order they are shown. A set without a known button shows one "OK" answering the
// default bit.
struct DialogButton {
  int32_t bit;
  const char* label;
};
std::vector<DialogButton> dialog_buttons(int32_t set, int32_t dflt);

// Puts a dialog to the person as a modal dialog over parent; the chosen button's bit,
// or 0 when it was closed without a choice (the caller then takes the default).
int32_t ask_person(QWidget* parent, int32_t block, int32_t number, int32_t set, int32_t dflt, const QString& text);

}  // namespace kq::draft

#endif
