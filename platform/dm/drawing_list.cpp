// Drawing manager stand-in: the lines of the drawing-id list (C_dwg_list), the store's
// drawings of a volume, group and user and beside them the drawings filed there by
// name (table drawing_names, made by the first filing by name, drawing_calls.cpp).
//
// A drawing filed by name is listed when its drawing has a file (only those can be
// called) and its id matches the list's pattern in the name fields of the volume and
// group, the id's 20 places read as the fields' fixed form. Its lines need the list
// right on the group and user, as the store's own do, also for a group and user the
// store does not hold. One line a name, in name order; a name both kinds hold is the
// store's line. Values reach SQL only as bound parameters.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dm/dm_internal.h"

namespace kqdm {
namespace {

// The ids filed by name under (volume, group, user) with a file, matching the pattern
// (all of them when all): 0, kPermission without the list right, -1 the store failed.
int32_t named_drawing_ids(int32_t volume, const std::string& group, const std::string& user, bool all,
                          std::string_view pattern, std::vector<std::string>* ids) {
  ids->clear();
  Db* db = state().db;
  if (db == nullptr) return -1;
  StoreCall call;
  if (!(rights_on(db, current_account(), volume, group, user) & kRightList)) return call.failed() ? -1 : kPermission;
  {
    Stmt t(db, dialect(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'drawing_names'", "SELECT 1"));
    if (!t.row()) return call.failed() ? -1 : 0;  // nothing was ever filed by name
  }
  IDM_PNFIELDS f{};
  load_fields(volume, group, &f);
  Stmt q(db,
         "SELECT n.dwg FROM drawing_names n JOIN drawing_rows r ON r.b = -1 AND r.c = n.vol_no AND r.d = n.n"
         " WHERE n.vol_no = ? AND n.grp = ? AND n.usr = ? AND length(r.file) > 0 ORDER BY n.dwg");
  q.integer(1, volume).blob(2, group).blob(3, user);
  while (q.row()) {
    const std::string id = q.col_blob(0);
    if (id.empty() || id.size() > 20) continue;  // no filing by name makes one
    if (all || pattern_match(pattern, id, f)) ids->push_back(id);
  }
  return call.failed() || !q.ok() ? -1 : 0;
}

std::string padded(const std::string& name) {
  std::string p = name;
  p.resize(std::max<std::size_t>(p.size(), 50), ' ');
  return p;
}

}  // namespace

int32_t drawing_list_lines(const IDM_DWGREC& owner, const IDM_SELECTOR& sel, std::vector<ListedDrawing>* lines) {
  lines->clear();
  int32_t total = 0, err = 0, refused = 0;
  if (IDM_idm_model_listm(&owner, &sel, &total) == 0) {
    IDM_idm_idmerr_get_error(&err);
    refused = err == kNoDrawing ? 2 : err == kPermission ? 3 : err == 0 ? 60 : 99;
  } else if (total > 0) {
    IDM_LIST list{};
    IDM_idm_idmmem_init(&list, 1);
    IDM_PAGE page{0, total};
    const bool read = IDM_idm_model_listg(&owner, &page, &list) != 0;
    for (int32_t i = 0; read && i < list.count; ++i) {
      const auto* e = reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list.entries) + 64 * static_cast<std::size_t>(i));
      lines->push_back({std::string(e->name, strnlen(e->name, sizeof e->name)), true});
    }
    IDM_idm_idmmem_free(&list);
    if (!read) refused = 99;
  }
  IDM_idm_model_listc();
  // No right, no store, a failed read or a volume the store does not hold: nothing
  // else is listed either. An owner the store does not hold may have named drawings.
  if (refused == 3 || refused == 60 || (refused == 99 && err != kNoGroup && err != kNoUser)) return refused;
  std::vector<std::string> ids;
  const std::string group = field_text(owner.group, 4), user = field_text(owner.user, 6);
  const int32_t named = named_drawing_ids(owner.vol, group, user, sel.mode == 0,
                                          field_text(sel.pattern, sizeof sel.pattern - 1), &ids);
  if (named < 0) return 99;
  // An id filed by name fills its 20 places with blanks, as a fixed-form name does.
  for (std::string id : ids) {
    id.resize(20, ' ');
    lines->push_back({id, false});
  }
  // In name order, the store's line first of two of one name (the sort keeps the order
  // of equal names), the other dropped.
  std::stable_sort(lines->begin(), lines->end(),
                   [](const ListedDrawing& a, const ListedDrawing& b) { return padded(a.name) < padded(b.name); });
  lines->erase(std::unique(lines->begin(), lines->end(),
                           [](const ListedDrawing& a, const ListedDrawing& b) { return padded(a.name) == padded(b.name); }),
               lines->end());
  if (lines->empty()) return refused != 0 ? refused : 2;
  return 0;
}

}  // namespace kqdm
