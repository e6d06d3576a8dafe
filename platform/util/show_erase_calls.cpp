/*
 * show_erase_calls.cpp - the temporary-group, fence and display calls the show,
 * no-show and erase command needs beside group_lists.cpp and area_fence.cpp.
 *
 *   C_group_nxttmp2, C_group_sbnxtmp2   the second cursors: the lists keep no cursor,
 *                                       so a second walk is the same walk
 *   C_group_chktmpe                     flag 1 when an element is in the list
 *   C_group_aldeltmp                    an element and its components leave the list
 *   C_group_cktmpcnt                    0 while the list is small enough to redraw one
 *                                       by one (the screen is saved), 1 otherwise
 *   C_group_intcptmp                    the copy of the list (traced)
 *   C_fkgp2_revrs, C_fkgp2_twndo        reverse the selection; take the window
 *   C_disp_shdupelm                     marks an element for the duplicate display
 */
#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "platform/dialogue/trace.h"

namespace {
constexpr int32_t kRedrawOneByOne = 500;
}

KQ_EXPORT int32_t C_group_nxttmp2(const int32_t* previous, int32_t* next) { return C_group_nxttmp(previous, next); }
KQ_EXPORT int32_t C_group_sbnxtmp2(const int32_t* previous, int32_t* next) {
  return C_group_sbnxttmp(previous, next);
}

KQ_EXPORT void C_group_chktmpe(const int32_t* e, int32_t* flag) {
  if (flag) *flag = C_group_inqtmp(e) == 1 ? 1 : 0;
}

// GPCOM2 word 17 selects the current group (0) or the temporary list (1); the
// stand-in's current group is the temporary list, so both take e out of it; with 0
// the current group's count (word 11 + word 9) follows.
KQ_EXPORT void C_group_aldeltmp(const int32_t* e) {
  if (e == nullptr) return;
  int32_t removed = C_group_deltmp(e) == 0 ? 1 : 0;
  int32_t member[2] = {0, 0};
  for (int32_t i = 0; i < 1000000 && C_meqry_splchk(e, i, member) == 0; ++i)
    removed += C_group_deltmp(member) == 0 ? 1 : 0;
  const int32_t g = GPCOM2.w[9];
  if (GPCOM2.w[17] == 0 && g >= 1 && 11 + g < 1030 && GPCOM2.w[11 + g] >= removed) GPCOM2.w[11 + g] -= removed;
  kq_trace("call", "C_group_aldeltmp(%d, %d) tmpsel=%d", e[0], e[1], GPCOM2.w[17]);
}

KQ_EXPORT int32_t C_group_cktmpcnt(void) { return GPCOM2.w[16] <= kRedrawOneByOne ? 0 : 1; }

KQ_EXPORT void C_group_intcptmp(void) { kq_trace("call", "C_group_intcptmp()"); }

// Every element of the current model under classes 1 to 7 changes side: in the
// temporary group it leaves, outside it joins (the fence element never does).
KQ_EXPORT int32_t C_fkgp2_revrs(void) {
  const int32_t fence[2] = {GPCOM.w[78], GPCOM.w[79]};
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0}, in = 0;
  while (C_mgqry_nexte3(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    if (e[0] == fence[0] && e[1] == fence[1]) continue;
    if (C_group_inqtmp(e) == 1) C_group_deltmp(e);
    else if (C_group_addtmp(e) == 0) ++in;
  }
  C_mgoper_rsttrv(2);
  kq_trace("fence", "reversed: %d in the group", in);
  return 0;
}

// The window: the stand-in's drafting window shows the whole model, so every shown
// element of classes 1 to 7 is taken (the fence element never is).
KQ_EXPORT int32_t C_fkgp2_twndo(void) {
  const int32_t fence[2] = {GPCOM.w[78], GPCOM.w[79]};
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0}, in = 0;
  while (C_mgqry_nexte3(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    if ((e[0] == fence[0] && e[1] == fence[1]) || C_mgrpl_elmsho(e) == 0) continue;
    if (C_group_addtmp(e) == 0) ++in;
  }
  C_mgoper_rsttrv(2);
  kq_trace("fence", "window: %d taken", in);
  return 0;
}

KQ_EXPORT void C_disp_shdupelm(int32_t mode, const int32_t* e, int32_t gt) {
  if (e == nullptr) return;
  kq_trace("call", "C_disp_shdupelm(%d, %d, %d, %d)", mode, e[0], e[1], gt);
}
