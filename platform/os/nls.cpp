// Operating-system stand-in: the language queries (KQNLS) the system uses.
//
// Texts are Shift-JIS bytes. A double-byte character is a lead byte 0x81-0x9F or
// 0xE0-0xFC followed by a trail byte 0x40-0x7E or 0x80-0xFC.
#include "platform/os/trace.h"
#include "platform/os/sys.h"

KQ_EXPORT int32_t NLS_code_sjischk(const unsigned char* text) {
  if (text == nullptr) return 0;
  const unsigned char a = text[0];
  const bool lead = (a >= 0x81 && a <= 0x9F) || (a >= 0xE0 && a <= 0xFC);
  if (!lead) return 0;
  const unsigned char b = text[1];
  const bool trail = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
  return trail ? 1 : 0;
}

KQ_EXPORT int32_t NLS_ninit_InitialParm(void) {
  kq_trace("call", "NLS_ninit_InitialParm()");
  return 0;
}
