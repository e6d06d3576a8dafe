// KQPARTS1: the signal vocabulary of the parts windows and numbered texts in labels.
//
//   PARTS_POP_sig_to_adminret   the administrator code of a pop-up signal
//   PARTS_POP_adminret_to_sig   the signal that carries a code out of a notify handler
//   PARTS_POP_set_message       a numbered text, with '^' runs filled, into a label
//   PARTS_POP_clear_message     blank labels
//
// A text of the catalogue marks each place for a value with a run of '^'. The runs
// take the inserts in order, one insert a run: the insert's characters fill the run
// and blanks the rest of it; what does not fit is dropped; runs beyond the inserts
// stay as they are. The text is walked character by character, so the trail byte of a
// double-byte character is never taken for a '^', and an insert is cut before a
// double-byte character that would not fit whole. An insert slot is 32 bytes and is
// read to its NUL or to its 32 bytes, whichever comes first.
#include <cstring>

#include "kq/sjis.h"
#include "platform/dialogue/popup.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/pop/pop_window.h"

int32_t PARTS_POP_sig_to_adminret(int32_t signal) {
  switch (signal) {
    case kSigNoMemory: return 212;
    case kSigReadFailed: return 205;
    case kSigCancelled: return 3001;
    case kSigMenu: return 5;
    case kSigYes: return 4;
    case kSigFunctionKey: return 6;
    case kSigCode2: return 2;
    case kSigCode1: return 1;
    case kSigSpecial: return 3002;
    default: return 3003;
  }
}

int32_t PARTS_POP_adminret_to_sig(int32_t code) {
  switch (code) {
    case 0: return kSigOk;
    case 1: return kSigCode1;
    case 2: return kSigCode2;
    case 4: return kSigYes;
    case 5: return kSigMenu;
    case 6: return kSigFunctionKey;
    case 205: return kSigReadFailed;
    case 212: return kSigNoMemory;
    case 3001: return kSigCancelled;
    case 3002: return kSigSpecial;
    default: return kSigOther;
  }
}

void PARTS_POP_insert_runs(char* text, int32_t count, const PARTS_POP_SLOT* inserts) {
  if (count <= 0 || inserts == nullptr) return;
  auto* t = reinterpret_cast<unsigned char*>(text);
  const std::size_t len = std::strlen(text);
  std::size_t at = 0;
  int32_t k = 0;
  while (at < len && k < count) {
    if (t[at] != '^') {
      at += kq_sjis_char_len(t + at, len - at);
      continue;
    }
    std::size_t end = at;
    while (end < len && t[end] == '^') ++end;
    const std::size_t run = end - at;
    const auto* in = reinterpret_cast<const unsigned char*>(inserts[k]);
    const std::size_t fill = kq_sjis_cut_len(in, strnlen(inserts[k], sizeof(PARTS_POP_SLOT)), run);
    std::memcpy(t + at, in, fill);
    std::memset(t + at + fill, ' ', run - fill);
    at = end;
    ++k;
  }
}

int32_t* PARTS_POP_set_message(int32_t* signal, int32_t window, int32_t object, uint32_t text, int32_t count,
                               const PARTS_POP_SLOT* inserts) {
  char buffer[513];
  C_parts_gttxtdat(text, buffer);
  PARTS_POP_insert_runs(buffer, count, inserts);
  *signal = DLM_pop_SetLabel(window, object, buffer) == 0 ? kSigOk : kSigPopFailed;
  return signal;
}

void PARTS_POP_clear_message(int32_t window, int32_t count, const int32_t* objects) {
  for (int32_t i = 0; i < count; ++i) DLM_pop_SetLabel(window, objects[i], " ");
}
