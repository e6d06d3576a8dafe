// Dialogue stand-in: the text of a key-in as the set and attribute commands read it,
// the key-in line filled in advance, a message with a text insert of a given length,
// the message box of the pop-up windows and the clearing of one message field.
//
// DLM_attn_keychar(max, &length, buffer) reads the text of the last key-in attention:
// length is its byte count and buffer gets the bytes (max + 1 bytes are needed; the
// text is terminated). A text longer than max, or one whose last byte is a Shift-JIS
// lead byte without its trail byte, is unusable: length -1 and an empty buffer, so
// that no double-byte character is ever cut in two. Nothing typed: length 0.
#include <cstring>
#include <string>

#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"

KQ_EXPORT int32_t DLM_attn_keychar(int32_t max, int32_t* length, char* buffer) {
  if (length == nullptr || buffer == nullptr || max < 0) return 1;
  buffer[0] = '\0';
  const kq_attention* a = kq_attn_last();
  if (a->kind != KQ_ATTN_KEYIN) {
    *length = 0;
    return 1;
  }
  const auto* t = reinterpret_cast<const unsigned char*>(a->text);
  size_t n = strnlen(a->text, KQ_ATTN_TEXT_MAX);
  if (n > static_cast<size_t>(max) || kq_sjis_whole_len(t, n) != n) {
    *length = -1;
    kq_trace("attn", "keychar unusable (%zu bytes, max %d)", n, max);
    return 0;
  }
  std::memcpy(buffer, a->text, n);
  buffer[n] = '\0';
  *length = static_cast<int32_t>(n);
  return 0;
}

// Puts a text into the key-in line before the next key-in (traced).
KQ_EXPORT int32_t DLM_attn_edttxt(int32_t length, const char* text) {
  if (text == nullptr || length < 0) return 1;
  size_t n = strnlen(text, static_cast<size_t>(length));
  kq_trace("attn", "edit-text %s", kq::pop::shown(std::string(text, n)).c_str());
  return 0;
}

// A message of the current block with one text insert of exactly length bytes.
KQ_EXPORT void DLM_msg_pcmsga(int32_t number, int32_t length, const char* text) {
  try {
    std::string t = text != nullptr && length > 0 ? std::string(text, strnlen(text, static_cast<size_t>(length))) : std::string();
    kq_trace("msg", "current/%d [%s]", number, t.c_str());
  } catch (...) {
  }
}

// The message box of the current block: message, button set and icon; traced, answers 1.
KQ_EXPORT int32_t DLM_msg_msgbox(int32_t number, int32_t buttons, int32_t icon) {
  kq_trace("msg", "box current/%d buttons=%d icon=%d", number, buttons, icon);
  return 1;
}

// Clears the field of a message of the current block.
KQ_EXPORT int32_t DLM_msg_clrfld(int32_t number) {
  kq_trace("msg", "clear current/%d", number);
  return 0;
}
