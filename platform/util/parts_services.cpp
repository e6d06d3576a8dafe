// Utility stand-ins the parts commands call around their menus: the menu bar's
// overlay, origin and view switches (refreshes: traced), the active overlay number and
// the release of a detail taken for an import.
#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_mode.h"
#include "platform/os/trace.h"

namespace {
int32_t g_overlay = 1;
}

KQ_EXPORT int32_t C_mnbar_chkovly(void) {
  kq_trace("menu", "menu-bar overlay switch refreshed");
  return 0;
}
KQ_EXPORT int32_t C_mnbar_chkorgn(void) {
  kq_trace("menu", "menu-bar origin switch refreshed");
  return 0;
}
KQ_EXPORT int32_t C_mnbar_chkview(void) {
  kq_trace("menu", "menu-bar view switch refreshed");
  return 0;
}

// The active overlay's number (1 at load; kq_ovut2_set_active).
KQ_EXPORT int32_t C_ovut2_getact(int32_t* number) {
  if (number == nullptr) return 1;
  *number = g_overlay;
  return 0;
}
KQ_EXPORT void kq_ovut2_set_active(int32_t number) { g_overlay = number; }

KQ_EXPORT int32_t C_fkdt1_dtunget(void) {
  kq_trace("call", "C_fkdt1_dtunget()");
  return 0;
}
