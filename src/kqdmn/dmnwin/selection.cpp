// Front end: adding targets through the drawing manager's selection dialogs, and the
// two remembered identities they start from.
//
//   dmnwin_remember_identity, dmnwin_targets_add_one, dmnwin_targets_add_selected,
//   dmnwin_select_block, dmnwin_selection_reset
//
// Slot A keeps the place of the single selection, slot B that of the multiple one.
// A slot is filled on its first use: from the first entry of a drawing list when one
// is given, else from the manager's default identity. The multiple selection's block
// lives for the process: set up on the first use, its show words reset before every
// use, every other word kept as the dialog left it.
#include <cstring>

#include "kq/kqidm.h"
#include "platform/os/sys.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

static_assert(sizeof(IDM_SELBLOCK) == 66 * 4, "the selection block is 66 words");

namespace {

struct Slot {
  bool filled = false;
  IDM_DWGREC rec{};
};

struct Selections {
  Slot a, b;
  bool block_made = false;
  IDM_SELBLOCK block{};
};

Selections& selections() {
  static Selections s;
  return s;
}

// A target of a drawing record's volume, group, user and name (form 1 or 2); 0 when a
// name does not fit the target's fields.
int32_t target_of(int32_t form, const void* rec, DmnTarget* t) {
  const char* vol = IDM_idm_vvtbl_vvname(IDM_idm_idmmodel_getVol(form, rec), 0);
  return dmnwin_target_make(vol ? vol : "", IDM_idm_idmmodel_getGroup(form, rec), IDM_idm_idmmodel_getUser(form, rec),
                            IDM_idm_idmmodel_getModelname(form, rec), t);
}

void fill_slot(Slot& slot, const IDM_LIST* list) {
  slot.rec = IDM_DWGREC{};
  if (list && list->count > 0 && list->entries) {
    const int32_t form = list->kind == 2 ? 2 : 1;
    const void* first = list->entries;
    IDM_idm_idmmodel_putVol(1, &slot.rec, IDM_idm_idmmodel_getVol(form, first));
    IDM_idm_idmmodel_putGroup(1, &slot.rec, IDM_idm_idmmodel_getGroup(form, first));
    IDM_idm_idmmodel_putUser(1, &slot.rec, IDM_idm_idmmodel_getUser(form, first));
  } else {
    IDM_idm_startup(&slot.rec);
  }
  slot.filled = true;
}

}  // namespace

void dmnwin_selection_reset() { selections() = Selections{}; }

IDM_SELBLOCK* dmnwin_select_block() { return &selections().block; }

int32_t dmnwin_remember_identity(int32_t step, IDM_DWGREC* record, const IDM_LIST* list) {
  if (!record || step < 1 || step > 4) return 0;
  Slot& slot = step <= 2 ? selections().a : selections().b;
  if (step == 1 || step == 3) {
    if (!slot.filled) fill_slot(slot, list);
    *record = slot.rec;
  } else {
    slot.rec = *record;
    slot.filled = true;
  }
  return 1;
}

int32_t dmnwin_targets_add_one(UI_HANDLE, UI_EVENT*, void* datum) {
  DmnContext* ctx = static_cast<DmnContext*>(datum);
  IDM_SELONE block{1, 1, 1, 1, 3};
  IDM_DWGREC rec{};
  dmnwin_remember_identity(1, &rec, nullptr);
  if (IDM_idm_seldwg_one(&block, &rec) != 1) return 0;
  dmnwin_remember_identity(2, &rec, nullptr);
  DmnTarget t;
  if (target_of(1, &rec, &t) != 1) {
    int32_t answer = 0;
    const char* s = UI_uiapi_FindStringById(ctx->resource, 443);
    dmnwin_message(ctx->resource, 2, s ? s : "", DMN_MSG_INFO, &answer);
    return 0;
  }
  dmnwin_targets_add(&t, ctx);
  dmnwin_targets_select_all(ctx);
  return 0;
}

int32_t dmnwin_targets_add_selected(UI_HANDLE, UI_EVENT*, void* datum) {
  DmnContext* ctx = static_cast<DmnContext*>(datum);
  Selections& s = selections();
  IDM_SELBLOCK& b = s.block;
  if (!s.block_made) {
    b = IDM_SELBLOCK{};
    b.several = 1;
    b.order = IDM_idm_seldwg_default(2);
    b.first_level = 0;
    b.max_chosen = IDM_idm_seldwg_default(17);
    b.rows = IDM_idm_seldwg_default(18);
    b.name_width = IDM_idm_seldwg_default(19);
    b.date_kind = IDM_idm_seldwg_default(23);
    int32_t date[4] = {0, 0, 0, 0};
    SYS_env_date(1, date);
    b.date_from = b.date_to = date[0] * 1000 + date[2];
    s.block_made = true;
  }
  b.show_vol = b.show_group = b.show_user = 1;
  b.preselect = 0;
  b.levels = 3;
  b.own9 = 0;
  b.show_count = 1;
  b.show_names = 1;
  b.date_filter = b.flag_filter = 0;
  IDM_LIST list{};
  IDM_idm_idmmem_init(&list, 2);
  IDM_DWGREC rec{};
  dmnwin_remember_identity(3, &rec, nullptr);
  const int32_t chosen = IDM_idm_seldwg_many(&b, &rec, b.field_code, 0, &list);
  dmnwin_remember_identity(4, &rec, nullptr);
  int32_t added = 0, refused = 0;
  if (chosen == 1) {
    for (int32_t i = 0; i < list.count; ++i) {
      const char* e = static_cast<const char*>(list.entries) + 232 * static_cast<std::size_t>(i);
      DmnTarget t;
      if (target_of(2, e, &t) != 1) {
        ++refused;
        continue;
      }
      if (dmnwin_targets_add(&t, ctx) == 1) ++added;
    }
  }
  if (added > 0) dmnwin_targets_select_all(ctx);
  IDM_idm_idmmem_free(&list);
  if (refused > 0) {
    int32_t answer = 0;
    const char* m = UI_uiapi_FindStringById(ctx->resource, 443);
    dmnwin_message(ctx->resource, 2, m ? m : "", DMN_MSG_INFO, &answer);
  }
  return 0;
}
