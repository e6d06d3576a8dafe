// Dialogue stand-in: a message with a text insert of a given length and the message box
// of the pop-up windows (the key-in calls are in command_input.cpp).
#include <cstring>
#include <string>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"

// A message of the current block with one text insert of exactly length bytes.
KQ_EXPORT void DLM_msg_pcmsga(int32_t number, int32_t length, const char* text) {
  try {
    kq::pop::message_with_text(
        number, text != nullptr && length > 0 ? std::string(text, strnlen(text, static_cast<size_t>(length))) : std::string());
  } catch (...) {
  }
}

// The message box of the current block: message, button set and icon; traced, answers 1.
KQ_EXPORT int32_t DLM_msg_msgbox(int32_t number, int32_t buttons, int32_t icon) {
  kq_trace("msg", "box current/%d buttons=%d icon=%d", number, buttons, icon);
  return 1;
}

