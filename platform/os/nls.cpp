// Operating-system stand-in: the language queries (KQNLS) the system uses.
//
// Texts are Shift-JIS bytes. A double-byte character is a lead byte 0x81-0x9F or
// 0xE0-0xFC followed by a trail byte 0x40-0x7E or 0x80-0xFC.
#include "kq/sjis.h"
#include "platform/os/trace.h"
#include "platform/os/sys.h"

KQ_EXPORT int32_t NLS_code_sjischk(const unsigned char* text) {
  if (text == nullptr) return 0;
  if (!kq_sjis_lead(text[0])) return 0;
  return kq_sjis_trail(text[1]) ? 1 : 0;
}

KQ_EXPORT int32_t NLS_code_sbcschk(int32_t /*page*/, int32_t ch) {
  const int32_t c = ch & 0xff;
  return (c >= 0x20 && c <= 0x7e) || (c >= 0xa1 && c <= 0xdf) ? 1 : 0;
}

KQ_EXPORT int32_t NLS_ninit_InitialParm(void) {
  kq_trace("call", "NLS_ninit_InitialParm()");
  return 0;
}
