/*
 * set_services.cpp - calls of the utility, conversion and parts libraries that the
 * named-set commands make: whether an element may join a group, emptying the
 * temporary group, the group display, the highlight of one element or of all, the
 * maximum number of sets and the model-part test.
 *
 * Highlighting sets the store's bright bit (C_mgrpl_setbrtb), so tests and the host
 * read back what is highlighted; the rest of the display is traced only.
 */
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqvmi.h"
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

bool never_grouped(int32_t gt) {
  switch (gt) {
    case 3004: case 3008: case 3011: case 3012: case 3013:
    case 991: case 992: case 993: case 999: case 1999: case 2999: case 3999:
      return true;
    default:
      return false;
  }
}
}  // namespace

KQ_EXPORT void C_group_valide(int32_t /*mode*/, const int32_t* e, int32_t* types,
                              int32_t* /*scratch*/, int32_t* status) {
  int32_t st = 0;
  if (!live(e) || e[0] != kq::bw(MD, 2)) st = 1;
  else if (never_grouped(C_mgqry_getgt(e)) || (C_mgqry_getstats(e) & (1 << 7)) != 0) st = 1;
  if (types != nullptr && st == 0) {
    types[0] = C_mgqry_getgt(e);
    types[1] = C_mgqry_getsgt(e);
  }
  if (status) *status = st;
}

KQ_EXPORT void C_group_inttmp(void) {
  kq_trace("call", "C_group_inttmp()");
  C_group_cltmplst();
}

KQ_EXPORT void C_group_nshgrp(int32_t mode) { kq_trace("call", "C_group_nshgrp(%d)", mode); }
KQ_EXPORT void C_group_shogrp(void) { kq_trace("call", "C_group_shogrp()"); }

KQ_EXPORT int32_t C_disp_compbr(int32_t mode, const int32_t* e) {
  if (!live(e)) return 150;
  kq_trace("call", "C_disp_compbr(%d, %d, %d)", mode, e[0], e[1]);
  if (mode == 2) C_mgrpl_setbrtb(1, e);
  if (mode == 1) C_mgrpl_setbrtb(0, e);
  return 0;
}

KQ_EXPORT void C_disp_allbrt(int32_t mode) {
  kq_trace("call", "C_disp_allbrt(%d)", mode);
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

KQ_EXPORT void C_disp_clrwdw(void) { kq_trace("call", "C_disp_clrwdw()"); }
KQ_EXPORT int32_t C_fkgp2_gprest(void) {
  kq_trace("call", "C_fkgp2_gprest()");
  return 0;
}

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
