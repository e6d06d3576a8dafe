/*
 * init1_symbol.cpp - symbol-sheet state of the active model, the symbol counter and
 * interface flag, two option flags, the grid element, and the resets of the drawing
 * parameters and comparison tolerances.
 *
 * Functions: C_init1_intsym, C_init1_stsymcnt, C_init1_gtsymcnt, C_init1_stkqsifg,
 * C_init1_gtkqsifg, C_init1_gtsymint, C_init1_gtsctswp, C_init1_flgfldat,
 * C_init1_flgfluid, C_init1_grdint, C_init1_rstprm, C_init1_keyreset.
 *
 * SYDTA describes the active model's symbol table, the model header element of kind
 * 3004 whose data holds 4 words per entry (reference, sheet pair, use count); its
 * block length is 2 + 4 per entry. C_init1_intsym re-reads that table after every
 * activation, restore or change of the active model: the number of entries (at most
 * 1500), the header index and block length of the table element, and the first free
 * entry (an entry is used when its field 1 is 0 or more and its field 2 is 1 or more).
 */
#include <cstring>
#include <initializer_list>

#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/init1.h"
#include "kq/kqvmi.h"
#include "platform/util/block_words.h"

namespace {
constexpr int32_t kMaxSymbols = 1500;
int32_t g_symint = 0;
int32_t g_flag_fldat = 0;
int32_t g_flag_fluid = 0;
}  // namespace

KQ_EXPORT void C_init1_intsym(int32_t reset) {
  C_mltmi_micrnt(MD.w[3]);
  SYDTA.w[0] = kMaxSymbols;
  int32_t table[2] = {0, 0};
  C_meqry_getmdlh(3004, table);
  SYDTA.w[16] = 0;
  SYDTA.w[17] = 0;
  SYDTA.w[1] = 0;
  int32_t status = 1;
  C_mgqry_ptrchk(table, &status);
  if (status == 0 && MD4H.area != nullptr) {
    int32_t hi = table[1];
    SYDTA.w[16] = hi;
    int32_t d = kq_md4h(hi + 7);
    // A table element without a data block has no entries.
    SYDTA.w[17] = d > 0 ? kq_md4d(d) : 0;
    int32_t n = SYDTA.w[17] >= 2 ? (SYDTA.w[17] - 2) / 4 : 0;
    SYDTA.w[1] = n > kMaxSymbols ? kMaxSymbols : n;
  }
  if (reset == 1 && SYDTA.w[22] == 0) {
    std::memset(SYDTA.b + 44, ' ', 20);
    SYDTA.w[4] = 0;
    SYDTA.w[5] = 1;
    SYDTA.w[6] = 0;
  }
  SYDTA.w[3] = 0;
  SYDTA.w[2] = 0;
  for (int32_t i = 0; i < SYDTA.w[1]; ++i) {
    bool used = C_meqry_gtssydat(i, 1) >= 0 && C_meqry_gtssydat(i, 2) >= 1;
    if (!used) {
      SYDTA.w[3] = i + 1;
      break;
    }
  }
  if (SYDTA.w[3] == 0) SYDTA.w[3] = SYDTA.w[1] + 1;
}

KQ_EXPORT int32_t C_init1_stsymcnt(int32_t value) { return KQPF3.w[74] = value; }
KQ_EXPORT int32_t C_init1_gtsymcnt(void) { return KQPF3.w[74]; }
KQ_EXPORT int32_t C_init1_stkqsifg(int32_t value) { return KQSI.w[0] = value; }
KQ_EXPORT int32_t C_init1_gtkqsifg(void) { return KQSI.w[0]; }
KQ_EXPORT int32_t C_init1_gtsymint(void) { return g_symint = SYCOM.w[72]; }
KQ_EXPORT int32_t C_init1_gtsctswp(void) { return KQPF2.w[60]; }

KQ_EXPORT int32_t C_init1_flgfldat(int32_t flag) {
  if (flag == 0 || flag == 1) g_flag_fldat = flag;
  return g_flag_fldat;
}
KQ_EXPORT int32_t C_init1_flgfluid(int32_t flag) {
  if (flag == 0 || flag == 1) g_flag_fluid = flag;
  return g_flag_fluid;
}

// Creates the grid element (type 2004, shown) with a block of length 92 and registers
// it as the model header element of kind 2004; status is the creation's result.
KQ_EXPORT void C_init1_grdint(int32_t* element, int32_t* status) {
  const int32_t header[8] = {2004, 0, 1, 0, 0, 0, 0, 0};
  int32_t e[2] = {0, 0};
  int32_t st = C_mgcrt_stodata(header, 92, e);
  if (status) *status = st;
  if (element) {
    element[0] = e[0];
    element[1] = e[1];
  }
  if (st == 0) C_merpl_setmdlh(2004, e);
}

KQ_EXPORT void C_init1_rstprm(int32_t what) {
  switch (what) {
    case 0:
      for (int w : {0, 1, 2, 4, 5}) TYWTH.w[w] = 0;
      MODAL.w[1] = C_styl2_chkstyl1();
      C_init1_rstprm(1);
      C_init1_rstprm(2);
      C_init1_rstprm(3);
      break;
    case 1:
      TYWTH.w[11] = TYWTH.w[12] = 0;
      LWLS2.w[0] = 0;
      if (LWLS2.w[1] != 100) LWLS2.w[1] = 0;
      break;
    case 2:
      for (int w = 13; w <= 17; ++w) TYWTH.w[w] = 0;
      if (LWLS2.w[1] < 0 || LWLS2.w[1] > 12) LWLS2.w[1] = 0;
      for (int w = 2; w <= 5; ++w) LWLS2.w[w] = 0;
      break;
    case 3:
      for (int w : {0, 21, 22, 23, 24}) SYPRM.w[w] = 0;
      break;
    default:
      break;
  }
}

KQ_EXPORT void C_init1_keyreset(void) {
  kq::setd(CMPOPT, 48, kq::getd(CMPTOL, 0));
  kq::setd(CMPOPT, 56, kq::getd(CMPTOL, 8));
  FKOVY3.w[7] = FKOVY3.w[1];
}
