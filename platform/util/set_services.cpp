/*
 * set_services.cpp - calls of the utility, conversion and parts libraries that the
 * named-set commands make beside the group command's (group_commands.cpp): showing the
 * temporary group, the highlight of all elements off, clearing the window, the maximum
 * number of sets and the model-part test.
 *
 * Taking all highlight off clears the store's bright bits, so tests and the host read
 * back what is highlighted; the rest of the display is traced only.
 */
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/ssr.h"
#include "platform/dialogue/trace.h"
#include "platform/util/block_words.h"

namespace {
int32_t g_set_maximum = 32767;

bool live(const int32_t* e) {
  if (e == nullptr) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

}  // namespace



KQ_EXPORT void C_group_shogrp(void) { kq_trace("call", "C_group_shogrp()"); }


KQ_EXPORT void C_disp_allbrt(int32_t mode) {
  kq_trace("call", "C_disp_allbrt(%d)", mode);
  kq_display_changed(KQ_DISPLAY_HIGHLIGHT);
  int32_t m = kq::bw(MD, 2);
  if (mode != 1 || m == 0) return;
  int32_t prev[2] = {m, 0}, next[2] = {0, 0};
  C_mgoper_rstnexte(1);  // a caller's member walk goes on afterwards
  C_meqry_stnexte(nullptr);
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    if (C_mgqry_getbrtb(next)) C_mgrpl_setbrtb(0, next);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  C_mgoper_rstnexte(2);
}

// C_disp_clrwdw is in boundary_helpers.cpp (it clears a pop-up area's list too).

KQ_EXPORT int32_t C_sgldbl_qrysetmx(void) { return g_set_maximum; }
KQ_EXPORT void kq_sgldbl_set_setmx(int32_t maximum) { g_set_maximum = maximum; }

KQ_EXPORT int32_t C_parts_modelm(const int32_t* e) {
  if (!live(e)) return 0;
  int32_t cur[2] = {e[0], e[1]};
  for (int depth = 0; depth < 1000 && cur[1] != 0; ++depth) {
    if (C_mgqry_getgt(cur) == 3410) return 0;
    cur[1] = C_mgqry_getvwptr(cur);
  }
  return 1;
}
