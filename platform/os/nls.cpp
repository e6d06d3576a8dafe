// Operating-system stand-in: the language queries (KQNLS) the system uses.
//
// Texts are Shift-JIS bytes. A double-byte character is a lead byte 0x81-0x9F or
// 0xE0-0xFC followed by a trail byte 0x40-0x7E or 0x80-0xFC.
#include "kq/kqparts_mode.h"
#include "kq/sjis.h"
#include "platform/os/trace.h"
#include "platform/os/sys.h"

KQ_EXPORT int32_t NLS_code_sjischk(const unsigned char* text) {
  if (text == nullptr) return 0;
  if (!kq_sjis_lead(text[0])) return 0;
  return kq_sjis_trail(text[1]) ? 1 : 0;
}

KQ_EXPORT int32_t NLS_code_sbcschk(int32_t /*mode*/, const unsigned char* text) {
  if (text == nullptr) return 0;
  for (int i = 0; i < 4 && text[i] != 0; ++i) {
    const unsigned char c = text[i];
    if (kq_sjis_lead(c)) {
      if (i == 3) break;  // its trail byte lies past the four bytes looked at
      if (!kq_sjis_trail(text[i + 1])) return 0;
      ++i;
    } else if (c < 0x20 || c == 0x7F || c == 0x80 || c == 0xA0 || c > 0xFC) {
      return 0;
    }
  }
  return 1;
}

KQ_EXPORT int32_t NLS_ninit_InitialParm(void) {
  kq_trace("call", "NLS_ninit_InitialParm()");
  return 0;
}

// The language of the session: 0 at load, 1 Japanese (kq_nls_set_lang, for tests and
// the host).
namespace {
int32_t g_lang = 0;
}
KQ_EXPORT int32_t NLS_code_getlang(void) { return g_lang; }
KQ_EXPORT void kq_nls_set_lang(int32_t lang) { g_lang = lang; }

// Text codes of the store's text elements: codes from 10 up are double-byte texts.
KQ_EXPORT int32_t NLS_code_aspcksgt(int32_t /*mode*/, int32_t code) { return code >= 10 ? 1 : 0; }
