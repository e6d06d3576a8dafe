/*
 * model_undo.cpp - the group library's model save and restore around a paste.
 *
 *   C_fkgp1_restmdl(1)  saves a copy of the active model (the current one when none is
 *                       active) under key 5120, the undo key, which no other save uses;
 *                       an older undo copy is closed once the new one is whole. 0, or 1
 *                       (not saved: no model, no room, or no model table loaded; an
 *                       older copy stays)
 *   C_fkgp1_restmdl(2)  gives the model saved by the last mode 1 its saved areas back and
 *                       closes the copy. 0; 1 when there is no copy or its model was
 *                       closed (nothing changes); 212 when the restore was not whole
 *   any other mode      1, nothing done
 *
 * The copy is the model table's: an ordinary open model carrying the key, beside any
 * cut model (5111/5112), which it never touches.
 */
#include "kq/kqmlt_optional.h"
#include "kq/kqut.h"
#include "platform/util/block_words.h"

namespace {
int32_t g_saved_from = 0;  // the model the undo copy was taken of
}  // namespace

KQ_EXPORT int32_t C_fkgp1_restmdl(int32_t mode) {
  if (C_mdlut_mdlsave == nullptr || C_mdlut_mdlrstr == nullptr || C_mltmi_mifind == nullptr)
    return 1;
  if (mode == 1) {
    int32_t model = MD.active != 0 ? MD.active : MD.current;
    if (model == 0 || model == C_mltmi_mifind(KQ_UNDO_KEY)) return 1;
    if (C_mdlut_mdlsave(model, KQ_UNDO_KEY) != 0) return 1;
    g_saved_from = model;
    return 0;
  }
  if (mode == 2) {
    int32_t copy = C_mltmi_mifind(KQ_UNDO_KEY);
    if (copy == 0 || g_saved_from == 0) return 1;
    int32_t rc = C_mdlut_mdlrstr(g_saved_from, KQ_UNDO_KEY);
    if (rc == 0 || rc == 212) g_saved_from = 0;
    return rc;
  }
  return 1;
}
