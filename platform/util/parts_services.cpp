// Utility stand-ins the parts commands call around their menus: the menu bar's
// overlay, origin and view switches (refreshes: traced), the active overlay number and
// the release of a detail taken for an import.
#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_mode.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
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

// ---- making a part from an element ----

// The detail a ditto places (data word 11) and its number (the detail's position): 0,
// or 1 for what is not a live ditto placing a live detail.
KQ_EXPORT int32_t C_fkdt1_getdtl(const int32_t* ditto, int32_t* number, int32_t* detail) {
  if (number) *number = 0;
  if (detail) detail[0] = detail[1] = 0;
  int32_t st = 1;
  C_mgqry_ptrchk(ditto, &st);
  if (st != 0 || C_mgqry_getgt(ditto) != 2001) return 1;
  int32_t d[2] = {ditto[0], 0};
  C_mgqry_retrve_l(ditto, 1, 11, &d[1]);
  C_mgqry_ptrchk(d, &st);
  if (d[1] == 0 || st != 0) return 1;
  if (number) *number = d[1];
  if (detail) detail[0] = d[0], detail[1] = d[1];
  return 0;
}

// Non-zero for a symbol without internal structure: its symbol-table entry names no
// detail (field 1), or the index lies outside the table.
KQ_EXPORT int32_t C_fksy1_synoint(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0 || C_mgqry_getgt(e) != 2002) return 1;
  const int32_t k = C_meqry_gtsymidx(e);
  return k >= 1 && C_meqry_gtssydat(k - 1, 1) > 0 ? 0 : 1;
}

// Non-zero when the element lies in the active part (its holder is the active part's
// header).
KQ_EXPORT int32_t C_parts_actpelm(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return 0;
  int32_t header[2] = {0, 0};
  C_parts_gtactph(header);
  return header[1] != 0 && header[0] == e[0] && C_mgqry_getvwptr(e) == header[1] ? 1 : 0;
}
