// Drawing manager stand-in: the default identity and the selection block's defaults.
//
// The default identity of the logged-on account is where its selections start: the
// work volume and there the first group and the first user it may list, found through
// the same listings the dialogs show (so a group or user the account may not list is
// never offered). The five defaults of the multiple selection's block are the manager's
// fixed choices.
//
//   IDM_idm_startup, IDM_idm_seldwg_default
#include <cstring>

#include "platform/dm/dm_internal.h"
#include "platform/os/trace.h"

KQ_EXPORT int32_t IDM_idm_startup(IDM_DWGREC* rec) {
  if (!rec) return 0;
  std::memset(rec, 0, sizeof *rec);
  const int32_t vol = IDMINI_idm_cfinfo_cfgwvol();
  if (vol <= 0 || vol > 255 || !kqdm::find_volume(vol)) return 0;
  IDM_idm_idmmodel_putVol(1, rec, vol);
  IDM_LIST groups{};
  IDM_idm_idmmem_init(&groups, 1);
  if (IDM_idm_group_list(rec, 11, &groups) == 1 && groups.count > 0) {
    IDM_idm_idmmodel_putGroup(1, rec, IDM_idm_idmmodel_getGroup(1, groups.entries));
    IDM_LIST users{};
    IDM_idm_idmmem_init(&users, 1);
    if (IDM_idm_user_list(rec, 11, &users) == 1 && users.count > 0)
      IDM_idm_idmmodel_putUser(1, rec, IDM_idm_idmmodel_getUser(1, users.entries));
    IDM_idm_idmmem_free(&users);
  }
  IDM_idm_idmmem_free(&groups);
  kq_trace("dm", "call IDM_idm_startup() -> 1");
  return 1;
}

KQ_EXPORT int32_t IDM_idm_seldwg_default(int32_t word) {
  switch (word) {
    case 2: return 1;      // drawings in name order
    case 17: return 1000;  // at most this many drawings chosen at once
    case 18: return 12;    // rows of the drawing list
    case 19: return 20;    // width of the name column
    case 23: return 1;     // the date filter reads the last change
    default: return 0;
  }
}
