// Front end: drawing walks, turning the targets into drawing lists.
//
//   dmnwin_walk_reset, dmnwin_walk_missing, dmnwin_next_drawing, dmnwin_collect,
//   dmnwin_collect_listed,
//   dmnwin_next_in_listing, dmnwin_listing_step, dmnwin_next_in_users,
//   dmnwin_next_in_groups
//
// One drawing a step over three levels: the groups of a volume, the users of a group
// and the drawings of a user, listed by the drawing manager one page of one entry at
// a time. A target naming a drawing stands for that drawing; a drawing field that is
// empty or begins with "*" stands for every drawing of the user. Step results: 1 a
// drawing delivered, 164 the level is exhausted, 143 the whole walk stops, 0 any other
// failure of the level (the walk goes on one level up).
#include <cstring>
#include <vector>

#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

struct Walk {
  int32_t target = 1;
  int32_t position = -1;  // next position in the open drawing listing, -1 when none
  IDM_LIST groups{};
  bool groups_listed = false;
  int32_t group = 0;
  IDM_LIST users{};
  bool users_listed = false;
  int32_t user = 0;
  bool listed = false;  // named drawings go through the listing too
  // Targets naming one drawing that the listing found no longer there (212: renamed
  // or deleted since), kept until the next reset so that the command can say them.
  std::vector<IDM_DWGREC> missing;
};

Walk& walk() {
  static Walk w;
  return w;
}

constexpr std::size_t kEntry = 232;

const IDM_DWGREC* record_at(const IDM_LIST& list, int32_t i) {
  const std::size_t size = list.kind == 2 ? kEntry : sizeof(IDM_DWGREC);
  return reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list.entries) + size * static_cast<std::size_t>(i));
}

void drop(IDM_LIST& list, bool& listed) {
  IDM_idm_idmmem_free(&list);
  list = IDM_LIST{};
  listed = false;
}

bool has(const char* text) { return text && text[0] && text[0] != '*'; }

void show_none(DmnContext* ctx) {
  int32_t answer = 0;
  const char* s = UI_uiapi_FindStringById(ctx->resource, 188);
  dmnwin_message(ctx->resource, 1, s ? s : "", DMN_MSG_INFO, &answer);
}

}  // namespace

void dmnwin_walk_reset() {
  Walk& w = walk();
  w.target = 1;
  w.position = -1;
  drop(w.users, w.users_listed);
  drop(w.groups, w.groups_listed);
  w.user = w.group = 0;
  w.missing.clear();
  IDM_idm_model_listc();
}

int32_t dmnwin_walk_missing(int32_t n, IDM_DWGREC* record) {
  const Walk& w = walk();
  if (n < 0 || static_cast<std::size_t>(n) >= w.missing.size()) return 0;
  *record = w.missing[static_cast<std::size_t>(n)];
  return 1;
}

int32_t dmnwin_next_in_listing(IDM_DWGREC* record, void* out, int32_t* code) {
  Walk& w = walk();
  *code = 0;
  std::memset(out, 0, kEntry);
  const char* name = IDM_idm_idmmodel_getModelname(1, record);
  if (!w.listed && has(name)) {  // a named drawing as it stands, not checked
    IDM_idm_idmmodel_putVol(2, out, IDM_idm_idmmodel_getVol(1, record));
    IDM_idm_idmmodel_putGroup(2, out, IDM_idm_idmmodel_getGroup(1, record));
    IDM_idm_idmmodel_putUser(2, out, IDM_idm_idmmodel_getUser(1, record));
    IDM_idm_idmmodel_putModelname(2, out, name);
    return 1;
  }
  // The search block: words 4 and 6 are the manager's (31 and 1); word 0 = 1 with a name.
  IDM_SELECTOR search{};
  search.words[2] = 31;
  search.words[4] = 1;
  if (has(name)) {
    search.mode = 1;
    IDM_idm_idmmodel_putModelnameS(&search, name);
  }
  IDM_LIST page{};
  IDM_idm_idmmem_init(&page, 2);
  if (IDM_idm_idmmem_allocate(&page, 1) != 1) {
    IDM_idm_idmmem_free(&page);
    return 0;
  }
  if (w.position == 0) {
    int32_t total = 0;
    if (IDM_idm_model_listm(record, &search, &total) != 1) {
      IDM_idm_idmerr_get_error(code);
      IDM_idm_idmmem_free(&page);
      IDM_idm_model_listc();
      return 0;
    }
  }
  IDM_PAGE at{w.position, 1};
  page.count = 0;
  if (IDM_idm_model_listg(record, &at, &page) == 1 && page.count > 0) {
    std::memcpy(out, page.entries, kEntry);
    IDM_idm_idmmem_free(&page);
    return 1;
  }
  IDM_idm_idmerr_get_error(code);
  const bool delivered = *code == 217 && page.count > 0;  // delivered with a warning
  IDM_idm_model_listc();
  if (delivered) std::memcpy(out, page.entries, kEntry);
  IDM_idm_idmmem_free(&page);
  return delivered ? 1 : 0;
}

int32_t dmnwin_listing_step(IDM_DWGREC* record, void* out) {
  int32_t code = 0;
  if (dmnwin_next_in_listing(record, out, &code)) return DMN_STEP_DELIVERED;
  if (code == DMN_STEP_END || code == DMN_STEP_STOP) return code;
  return DMN_STEP_FAILED;
}

int32_t dmnwin_next_in_users(IDM_DWGREC* record, void* out) {
  Walk& w = walk();
  if (!w.users_listed) {
    w.user = 0;
    IDM_idm_idmmem_init(&w.users, 1);
    if (IDM_idm_user_list(record, 11, &w.users) != 1) {
      drop(w.users, w.users_listed);
      return DMN_STEP_FAILED;
    }
    w.users_listed = true;
  }
  while (w.user < w.users.count) {
    IDM_idm_idmmodel_putUser(1, record, IDM_idm_idmmodel_getUser(1, record_at(w.users, w.user)));
    w.position += 1;
    const int32_t r = dmnwin_listing_step(record, out);
    if (r == DMN_STEP_DELIVERED) return r;
    if (r == DMN_STEP_STOP) {
      drop(w.users, w.users_listed);
      return r;
    }
    w.position = -1;
    ++w.user;
  }
  drop(w.users, w.users_listed);
  return DMN_STEP_FAILED;
}

int32_t dmnwin_next_in_groups(IDM_DWGREC* record, void* out) {
  Walk& w = walk();
  if (!w.groups_listed) {
    w.group = 0;
    IDM_idm_idmmem_init(&w.groups, 1);
    if (IDM_idm_group_list(record, 11, &w.groups) != 1) {
      drop(w.groups, w.groups_listed);
      return DMN_STEP_FAILED;
    }
    w.groups_listed = true;
  }
  while (w.group < w.groups.count) {
    IDM_idm_idmmodel_putGroup(1, record, IDM_idm_idmmodel_getGroup(1, record_at(w.groups, w.group)));
    const int32_t r = dmnwin_next_in_users(record, out);
    if (r == DMN_STEP_DELIVERED) return r;
    if (r == DMN_STEP_STOP) {
      drop(w.groups, w.groups_listed);
      return r;
    }
    w.position = -1;
    ++w.group;
  }
  drop(w.groups, w.groups_listed);
  return DMN_STEP_FAILED;
}

int32_t dmnwin_next_drawing(void* out, DmnContext* ctx) {
  Walk& w = walk();
  for (;;) {
    DmnTarget target;
    if (!dmnwin_targets_get(w.target, &target, ctx)) return 0;
    IDM_DWGREC record;
    dmnwin_target_to_record(1, &target, &record);
    // The record holds a drawing name only when the target names one drawing; an
    // empty or "*" name stands for every drawing of the user, as for a request file.
    if (has(IDM_idm_idmmodel_getModelname(1, &record))) {
      w.position = 0;
      int32_t code = 0;
      const bool delivered = dmnwin_next_in_listing(&record, out, &code) == 1;
      IDM_idm_model_listc();
      w.position = -1;
      ++w.target;
      if (delivered) return 1;
      if (w.listed && code == 212 && IDM_idm_system_pnnewck(IDM_idm_idmmodel_getModelname(1, &record)) == 1)
        w.missing.push_back(record);
      continue;
    }
    int32_t r;
    if (has(IDM_idm_idmmodel_getUser(1, &record))) {
      w.position += 1;
      r = dmnwin_listing_step(&record, out);
    } else if (has(IDM_idm_idmmodel_getGroup(1, &record))) {
      r = dmnwin_next_in_users(&record, out);
    } else if (IDM_idm_idmmodel_getVol(1, &record) != 0) {
      r = dmnwin_next_in_groups(&record, out);
    } else {
      ++w.target;  // a volume the volume table does not know
      continue;
    }
      if (r == DMN_STEP_STOP) return 0;
    if (r == DMN_STEP_FAILED || r == DMN_STEP_END) {
      w.position = -1;
      ++w.target;
      continue;
    }
    return 1;
  }
}

namespace {

// Appends one 232-byte record; false (the list freed) when the list cannot grow.
bool append(IDM_LIST* list, const void* record) {
  if (IDM_idm_idmmem_reallocate(list, list->count + 1) != 1) {
    IDM_idm_idmmem_free(list);
    return false;
  }
  std::memcpy(static_cast<char*>(list->entries) + kEntry * static_cast<std::size_t>(list->count), record, kEntry);
  ++list->count;
  return true;
}

}  // namespace

int32_t dmnwin_collect(int32_t mode, IDM_LIST* list, DmnContext* ctx) {
  dmnwin_busy(1);
  IDM_idm_idmmem_init(list, 2);
  bool grown = IDM_idm_idmmem_allocate(list, 1) == 1;
  list->count = 0;
  char record[kEntry];
  if (mode == 2) {
    DmnTarget target;
    for (int32_t n = 1; grown && dmnwin_targets_get(n, &target, ctx); ++n) {
      dmnwin_target_to_record(2, &target, record);
      grown = append(list, record);
    }
    dmnwin_busy(0);
    if (!grown) IDM_idm_idmmem_free(list);
    return grown ? 0 : -1;
  }
  dmnwin_walk_reset();
  while (grown && dmnwin_next_drawing(record, ctx) == 1) grown = append(list, record);
  dmnwin_busy(0);
  if (!grown) {  // no room for more: nothing half-collected is handed on
    IDM_idm_idmmem_free(list);
    dmnwin_walk_reset();
    return -1;
  }
  if (list->count == 0) {
    show_none(ctx);
    return -1;
  }
  return 0;
}

int32_t dmnwin_collect_listed(IDM_LIST* list, DmnContext* ctx) {
  walk().listed = true;
  const int32_t r = dmnwin_collect(1, list, ctx);
  walk().listed = false;
  if (r != 0) {
    IDM_idm_idmmem_free(list);
    return 0;
  }
  return 1;
}
