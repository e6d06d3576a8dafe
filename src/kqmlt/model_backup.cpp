/*
 * model_backup.cpp - model save, restore and snapshot copy by key, the cut-model path
 * and the change of the active drawing window.
 *
 * Functions: C_mdlut_mdlsave, C_mdlut_mdlrstr, C_mdlut_mdlcopy, C_mdlut_mdlopn,
 * C_mdlut_ChgActive.
 *
 * A saved copy is an ordinary open model whose key (attribute 1) is the save key: 7001
 * the parts backup, 6000 the model copy, 5111 and 5112 the cut model, 5120 the undo
 * copy around a paste. At most one open model carries each key. A save copies the slot (areas and records), the cell
 * records of the outside utility library, and the model's saved drawing-management
 * record; a restore exchanges the slots of the model and its copy, so the model keeps
 * its number and gets the saved areas back, then closes the copy. Whoever saves a copy
 * closes it. A copy remembers the model it was saved from (its number and the opening of
 * that slot): a restore goes into that model only, and is refused while the slot was
 * closed and opened again since the save (another drawing then holds the number).
 */
#include <cstring>

#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/md_slot.h"
#include "platform/util/block_words.h"
#include "src/kqmlt/model_records.h"

namespace {
constexpr size_t kDrmBytes = 1000;
unsigned char* saved_drm(int32_t model) {
  return MIDRMCM.b + static_cast<size_t>(model - 1) * kDrmBytes;
}

// Where the copy in each slot was saved from; valid while the copy's own opening holds.
struct SavedFrom {
  uint64_t copy_opening = 0;
  int32_t model = 0;
  uint64_t model_opening = 0;
};
SavedFrom g_saved_from[1001];

const SavedFrom* saved_from(int32_t copy) {
  if (copy < 1 || copy > 1000) return nullptr;
  const SavedFrom& s = g_saved_from[copy];
  return s.copy_opening != 0 && s.copy_opening == kqmlt::opening(copy) ? &s : nullptr;
}
}  // namespace

// Saves a copy of the model under the key; 0, or 1 with no new model left open.
KQ_EXPORT int32_t C_mdlut_mdlsave(int32_t model, int32_t key) {
  // The older copy under the key is closed only once the new one is whole, so a save
  // that fails keeps it.
  int32_t older = C_mltmi_mifind(key);
  int32_t copy = C_mltmi_micopy(model);
  if (copy == 0) return 1;
  if (C_cel_cpdtall(copy, model) != 0) {
    C_mltmi_miclos(copy);
    return 1;
  }
  if (C_cel_cpavall(copy, model) != 0) {
    C_cel_frdtall(copy);
    C_mltmi_miclos(copy);
    return 1;
  }
  if (C_cel_mkpaidx(copy) != 0) {
    C_mltmi_miclos(copy);
    return 1;
  }
  std::memcpy(saved_drm(copy), saved_drm(model), kDrmBytes);
  MIMG1.w[1006 + copy] = 1;
  if (older != 0 && older != copy) C_mltmi_miclos(older);
  C_mltmi_miattr(copy, 1, key);
  if (copy >= 1 && copy <= 1000) g_saved_from[copy] = {kqmlt::opening(copy), model, kqmlt::opening(model)};
  return 0;
}

// Restores the model from the copy saved under the key and closes the copy; 0, 1 when
// there is no such copy, or the copy was saved from another model or from an earlier
// model of the same slot (nothing changed, the copy stays), or 212 when the slots were exchanged but a
// cell-record copy or the part-index rebuild failed (the restored model then lacks
// those records, and the caller must not take the restore as whole).
KQ_EXPORT int32_t C_mdlut_mdlrstr(int32_t model, int32_t key) {
  if (!kq_md_valid(model)) return 1;
  int32_t keep_key = C_mltmi_miqatr(model, 1);
  int32_t keep_parent = C_mltmi_miqatr(model, 2);
  int32_t copy = C_mltmi_mifind(key);
  if (copy == 0 || copy == model) return 1;
  if (const SavedFrom* from = saved_from(copy))
    if (from->model != model || from->model_opening != kqmlt::opening(model)) return 1;
  C_cel_fravall(model);
  C_cel_frdtall(model);
  C_cel_fravdt(model);
  C_mltmi_miswap(model, copy);
  MIMG1.w[1006 + copy] = 0;
  int32_t failed = 0;
  failed |= C_cel_cpavall(model, copy);
  failed |= C_cel_cpdtall(model, copy);
  C_cel_fravall(copy);
  C_cel_frdtall(copy);
  C_mltmi_miclos(copy);
  failed |= C_cel_mkpaidx(model);
  kqmlt::rec_w(model, 0) = keep_key;
  kqmlt::rec_w(model, 1) = keep_parent;
  return failed ? 212 : 0;
}

KQ_EXPORT int32_t C_mdlut_mdlcopy(int32_t model, int32_t* copy) {
  if (copy) *copy = 0;
  if (C_mltmi_mifind(6000) != 0) return 1;
  if (C_mdlut_mdlsave(model, 6000) != 0) return 1;
  int32_t n = C_mltmi_mifind(6000);
  C_mltmi_miattr(n, 1, 0);
  if (C_raster_rstrcpy(n, model) != 0) {
    C_mltmi_miclos(n);
    return 1;
  }
  if (copy) *copy = n;
  return 0;
}

KQ_EXPORT int32_t C_mdlut_mdlopn(void) {
  static constexpr char kCutPath[] = "x:\\KTOLVA\\MODELCUT.DAT";
  std::memset(MD.b + 28020, 0, 260);
  std::memcpy(MD.b + 28020, kCutPath, sizeof kCutPath);
  MD.b[28020] = KQFILE.b[14];
  return 0;
}

KQ_EXPORT int32_t C_mdlut_ChgActive(int32_t flags) {
  int32_t group = 0;
  if (flags & 1) {
    group = GPCOM2.w[9];
    C_group_sbcptlst();
  }
  DWM_mwh_ChangeActive();
  if (flags & 1) {
    C_group_chggpmdl();
    GPCOM2.w[9] = group;
    C_group_tlstcpsb();
  }
  return 0;
}
