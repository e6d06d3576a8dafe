// Calls of other libraries that cut and paste ask, with what holds when no library
// answers them: composite-file mode off, every inheritance switch on, no drawing-defined
// hatch pattern usable, no text class refused, nesting refused at level 99.
#include "src/kqgp2/ctpst/outside_calls.h"

extern "C" {
int32_t C_fkflcm_gtcmpmod(void) __attribute__((weak));
int32_t C_arf_getpatno(const int32_t* element) __attribute__((weak));
void C_arf_chkpat2(int32_t number, int32_t* definition, int32_t* status) __attribute__((weak));
int32_t NLS_code_aspstxiu(int32_t sgt) __attribute__((weak));
int32_t C_styl2_gtinhert(int32_t which) __attribute__((weak));
int32_t C_cel_ckdtnst(int32_t op, int32_t depth) __attribute__((weak));
int32_t C_cel_ckdtcnt(int32_t op, int32_t count) __attribute__((weak));
}

#include "kq/kqvmi.h"

namespace ctpst::outside {

int32_t composite_mode() { return ::C_fkflcm_gtcmpmod ? ::C_fkflcm_gtcmpmod() : 0; }

int32_t pattern_number(const int32_t* hatch) {
  if (::C_arf_getpatno) return ::C_arf_getpatno(hatch);
  int32_t w = 0;
  if (C_mgqry_retrve_l(hatch, 1, 0, &w) != 0) return 0;
  return w & 0xffff;
}

int32_t pattern_check(int32_t number) {
  if (!::C_arf_chkpat2) return 1;
  int32_t def[2] = {0, 0}, status = 1;
  ::C_arf_chkpat2(number, def, &status);
  return status;
}

int32_t text_class(int32_t sgt) { return ::NLS_code_aspstxiu ? ::NLS_code_aspstxiu(sgt) : 0; }
int32_t inherit(int32_t which) { return ::C_styl2_gtinhert ? ::C_styl2_gtinhert(which) : 1; }

// The nesting check refuses before the 100 levels of DITSV are full, whatever it is told.
int32_t nesting_refused(int32_t depth) {
  if (depth >= 99) return 1;
  return ::C_cel_ckdtnst ? ::C_cel_ckdtnst(1, depth) : 0;
}
int32_t detail_count_check(int32_t count) {
  if (::C_cel_ckdtcnt) return ::C_cel_ckdtcnt(129, count);
  return count > 4000 ? 11 : 0;
}

}  // namespace ctpst::outside
