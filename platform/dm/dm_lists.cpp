// Drawing manager stand-in: drawing lists, record fields and the listings.
//
// A drawing list is a header (kind, capacity, count, cursor) over an array of records:
// kind 1 and 4 hold 64-byte drawing records, kind 2 232-byte entries whose first 64
// bytes are the same record. The record-array cursor reads and appends at the cursor
// and grows the array when it must.
//
// A drawing listing is a snapshot: IDM_idm_model_listm reads the (number, name) pairs
// of the user's drawings that match, in one read transaction, and keeps them in process
// memory; IDM_idm_model_listg hands out pages of it. So a caller that deletes each page
// before asking for the next one still sees every drawing. One listing per process;
// listc drops it and may be called at any time; a page asked after listc (or before any
// listm) is refused with 144, never answered from a listing that has gone.
//
// Failure injection: IDM_idm_idmmem_reallocate fails when armed; IDM_idm_user_list and IDM_idm_group_list fail with an armed code.
// IDM_idm_model_listg takes armed codes in order, one a call: 1 lets that call go
// through, 217 delivers the page and then fails with 217 (an entry delivered with a
// warning), any other code fails without delivering.
//
//   IDM_idm_idmmem_init, _allocate, _reallocate, _free; IDM_idm_memarray_open, _readsp,
//   _writes, _querytype, _close; IDM_idm_idmmodel_get/put of Vol, Group, User,
//   Modelname, putModelnameS; IDM_idm_group_list, IDM_idm_user_list,
//   IDM_idm_model_listm, _listg, _listc
#include <cstdlib>
#include <cstring>

#include "platform/dm/dm_internal.h"
#include "platform/os/fail.h"

namespace kqdm {
namespace {

struct Listing {
  bool open = false;
  IDM_DWGREC owner{};
  std::vector<std::string> names;  // fixed-field names, in name order
  int32_t cursor = 0;
};

Listing& listing() {
  static Listing l;
  return l;
}

size_t entry_size(int32_t kind) { return kind == 2 ? 232 : 64; }

bool grow(IDM_LIST* list, int32_t n) {
  if (n <= list->capacity) return true;
  size_t es = entry_size(list->kind);
  void* p = std::realloc(list->entries, es * static_cast<size_t>(n));
  if (!p) return false;
  std::memset(static_cast<char*>(p) + es * static_cast<size_t>(list->capacity), 0,
              es * static_cast<size_t>(n - list->capacity));
  list->entries = p;
  list->capacity = n;
  return true;
}

IDM_DWGREC* entry(IDM_LIST* list, int32_t i) {
  return reinterpret_cast<IDM_DWGREC*>(static_cast<char*>(list->entries) + entry_size(list->kind) * static_cast<size_t>(i));
}

void put_text(char* field, size_t width, std::string_view v) {
  size_t n = std::min(width, v.size());
  std::memset(field, 0, width + 1);
  std::memcpy(field, v.data(), n);
}

bool connected() {
  if (state().db) return true;
  set_error(state().initialised ? kNotConnected : kNotInitialised);
  return false;
}

// Checks volume, group and user of a record exist (as far as they are given).
int32_t check_owner(const IDM_DWGREC* rec, bool group, bool user) {
  if (!find_volume(rec->vol)) return kNoVolume;
  std::string g = field_text(rec->group, 4), u = field_text(rec->user, 6);
  if (group) {
    Stmt q(state().db, "SELECT 1 FROM groups WHERE vol_no = ? AND grp = ?");
    q.integer(1, rec->vol).blob(2, g);
    if (!q.row()) return kNoGroup;
  }
  if (user) {
    Stmt q(state().db, "SELECT 1 FROM owners WHERE vol_no = ? AND grp = ? AND usr = ?");
    q.integer(1, rec->vol).blob(2, g).blob(3, u);
    if (!q.row()) return kNoUser;
  }
  return 0;
}

int32_t fill(IDM_LIST* list, const IDM_DWGREC& base, const std::vector<std::string>& names, bool users) {
  list->count = 0;
  if (!grow(list, static_cast<int32_t>(names.size()))) {
    set_error(kMemory);
    return 0;
  }
  for (const std::string& n : names) {
    IDM_DWGREC* e = entry(list, list->count++);
    std::memset(e, 0, entry_size(list->kind));
    e->vol = base.vol;
    put_text(e->group, 4, users ? field_text(base.group, 4) : n);
    if (users) put_text(e->user, 6, n);
  }
  list->cursor = 0;
  return 1;
}

}  // namespace
}  // namespace kqdm

using namespace kqdm;

KQ_EXPORT int32_t IDM_idm_idmmem_init(IDM_LIST* list, int32_t kind) {
  if (!list) return 0;
  *list = IDM_LIST{};
  list->kind = kind;
  return 1;
}

KQ_EXPORT int32_t IDM_idm_idmmem_allocate(IDM_LIST* list, int32_t n) {
  if (!list || n < 0) return 0;
  return grow(list, n) ? 1 : 0;
}

KQ_EXPORT int32_t IDM_idm_idmmem_reallocate(IDM_LIST* list, int32_t n) {
  if (!list || n < 0) return 0;
  int32_t armed = 0;
  if (kq_fail_take("IDM_idm_idmmem_reallocate", &armed)) return 0;
  if (!grow(list, n)) return 0;
  if (list->count > n) list->count = n;
  return 1;
}

KQ_EXPORT int32_t IDM_idm_idmmem_free(IDM_LIST* list) {
  if (!list) return 0;
  std::free(list->entries);
  list->entries = nullptr;
  list->capacity = list->count = list->cursor = 0;
  return 1;
}

KQ_EXPORT int32_t IDM_idm_memarray_open(IDM_LIST* list) {
  if (!list) return 0;
  list->cursor = 0;
  return 1;
}

// Copies the record at the cursor (64 bytes) and moves on; 0 at the end.
KQ_EXPORT int32_t IDM_idm_memarray_readsp(IDM_LIST* list, void* rec) {
  if (!list || !rec || list->cursor < 0 || list->cursor >= list->count) return 0;
  std::memcpy(rec, entry(list, list->cursor++), sizeof(IDM_DWGREC));
  return 1;
}

// Writes n 64-byte records at the cursor, growing the array; 1, or 0 without memory.
KQ_EXPORT int32_t IDM_idm_memarray_writes(IDM_LIST* list, const void* rec, int32_t n) {
  if (!list || !rec || n <= 0 || list->cursor < 0) return 0;
  if (!grow(list, list->cursor + n)) return 0;
  for (int32_t i = 0; i < n; ++i) {
    IDM_DWGREC* e = entry(list, list->cursor++);
    std::memset(e, 0, entry_size(list->kind));
    std::memcpy(e, static_cast<const char*>(rec) + sizeof(IDM_DWGREC) * static_cast<size_t>(i), sizeof(IDM_DWGREC));
  }
  if (list->count < list->cursor) list->count = list->cursor;
  return 1;
}

KQ_EXPORT int32_t IDM_idm_memarray_querytype(IDM_LIST* list) { return list ? list->kind : 0; }

KQ_EXPORT int32_t IDM_idm_memarray_close(IDM_LIST* list) {
  if (list) list->cursor = 0;
  return 1;
}

KQ_EXPORT int32_t IDM_idm_idmmodel_getVol(int32_t, const void* rec) {
  return rec ? static_cast<const IDM_DWGREC*>(rec)->vol : 0;
}

namespace {
const char* copy_out(const char* field, size_t width) {
  static thread_local char buf[4][52];
  static thread_local int next = 0;
  char* b = buf[next++ & 3];
  std::string t = field_text(field, width);
  std::memcpy(b, t.c_str(), t.size() + 1);
  return b;
}
}  // namespace

KQ_EXPORT const char* IDM_idm_idmmodel_getGroup(int32_t, const void* rec) {
  return rec ? copy_out(static_cast<const IDM_DWGREC*>(rec)->group, 4) : "";
}
KQ_EXPORT const char* IDM_idm_idmmodel_getUser(int32_t, const void* rec) {
  return rec ? copy_out(static_cast<const IDM_DWGREC*>(rec)->user, 6) : "";
}
KQ_EXPORT const char* IDM_idm_idmmodel_getModelname(int32_t, const void* rec) {
  return rec ? copy_out(static_cast<const IDM_DWGREC*>(rec)->name, 50) : "";
}
KQ_EXPORT int32_t IDM_idm_idmmodel_putVol(int32_t, void* rec, int32_t vol) {
  if (!rec || vol < 0 || vol > 255) return 0;
  static_cast<IDM_DWGREC*>(rec)->vol = static_cast<unsigned char>(vol);
  return 1;
}
KQ_EXPORT int32_t IDM_idm_idmmodel_putGroup(int32_t, void* rec, const char* group) {
  if (!rec || !group) return 0;
  put_text(static_cast<IDM_DWGREC*>(rec)->group, 4, group);
  return 1;
}
KQ_EXPORT int32_t IDM_idm_idmmodel_putUser(int32_t, void* rec, const char* user) {
  if (!rec || !user) return 0;
  put_text(static_cast<IDM_DWGREC*>(rec)->user, 6, user);
  return 1;
}
KQ_EXPORT int32_t IDM_idm_idmmodel_putModelname(int32_t, void* rec, const char* name) {
  if (!rec || !name) return 0;
  put_text(static_cast<IDM_DWGREC*>(rec)->name, 50, name);
  return 1;
}
KQ_EXPORT int32_t IDM_idm_idmmodel_putModelnameS(IDM_SELECTOR* sel, const char* name) {
  if (!sel || !name) return 0;
  std::memset(sel->pattern, 0, sizeof sel->pattern);
  std::memcpy(sel->pattern, name, std::min(std::strlen(name), sizeof sel->pattern - 1));
  return 1;
}

// The groups of the record's volume that the account may list, as kind-1 records.
KQ_EXPORT int32_t IDM_idm_group_list(const IDM_DWGREC* rec, int32_t, IDM_LIST* list) {
  if (!rec || !list) return set_error(kCancelled), 0;
  int32_t armed = 0;
  if (kq_fail_take("IDM_idm_group_list", &armed)) return set_error(armed ? armed : kCancelled), 0;
  if (!connected()) return 0;
  StoreCall call;
  int32_t owner = check_owner(rec, false, false);
  if (call.failed()) return call.fail();
  if (owner) return set_error(owner), 0;
  Stmt q(state().db,
         "SELECT g.grp FROM groups g WHERE g.vol_no = ?1 AND EXISTS (SELECT 1 FROM privileges p "
         "WHERE p.user_id = ?2 AND p.vol_no = g.vol_no AND (p.grp = g.grp OR p.grp = x'') "
         "AND (p.rights & 1) != 0) ORDER BY g.grp");
  q.integer(1, rec->vol).blob(2, current_account());
  std::vector<std::string> names;
  while (q.row()) names.push_back(q.col_blob(0));
  if (call.failed()) return call.fail();
  if (names.empty() && rights_on(state().db, current_account(), rec->vol, "", "") == 0) {
    Stmt any(state().db, "SELECT 1 FROM privileges WHERE user_id = ? AND vol_no = ?");
    any.blob(1, current_account()).integer(2, rec->vol);
    const bool some = any.row();
    if (call.failed()) return call.fail();
    if (!some) return set_error(kPermission), 0;
  }
  return fill(list, *rec, names, false);
}

// The users of the record's group that the account may list.
KQ_EXPORT int32_t IDM_idm_user_list(const IDM_DWGREC* rec, int32_t, IDM_LIST* list) {
  if (!rec || !list) return set_error(kCancelled), 0;
  int32_t armed = 0;
  if (kq_fail_take("IDM_idm_user_list", &armed)) return set_error(armed ? armed : kCancelled), 0;
  if (!connected()) return 0;
  StoreCall call;
  int32_t owner = check_owner(rec, true, false);
  if (call.failed()) return call.fail();
  if (owner) return set_error(owner), 0;
  std::string g = field_text(rec->group, 4);
  Stmt q(state().db, "SELECT usr FROM owners WHERE vol_no = ? AND grp = ? ORDER BY usr");
  q.integer(1, rec->vol).blob(2, g);
  std::vector<std::string> names;
  bool any = false;
  while (q.row()) {
    std::string u = q.col_blob(0);
    any = true;
    if (rights_on(state().db, current_account(), rec->vol, g, u) & kRightList) names.push_back(u);
  }
  if (call.failed()) return call.fail();
  if (any && names.empty()) return set_error(kPermission), 0;
  return fill(list, *rec, names, true);
}

// Starts the listing of the record's user: mode 0 every drawing, mode 1 those that match
// the pattern at byte 32 of the selector (refused with 212 when none does).
KQ_EXPORT int32_t IDM_idm_model_listm(const IDM_DWGREC* rec, const IDM_SELECTOR* sel, int32_t* total) {
  Listing& l = listing();
  l = Listing{};
  if (total) *total = 0;
  if (!rec || !sel) return set_error(kCancelled), 0;
  if (!connected()) return 0;
  StoreCall call;
  int32_t owner = check_owner(rec, true, true);
  if (call.failed()) return call.fail();
  if (owner) return set_error(owner), 0;
  std::string g = field_text(rec->group, 4), u = field_text(rec->user, 6);
  const int32_t rights = rights_on(state().db, current_account(), rec->vol, g, u);
  if (call.failed()) return call.fail();
  if (!(rights & kRightList)) return set_error(kPermission), 0;
  IDM_PNFIELDS f{};
  load_fields(rec->vol, g, &f);
  std::string pattern = field_text(sel->pattern, sizeof sel->pattern - 1);
  Stmt q(state().db, "SELECT name FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? ORDER BY name");
  q.integer(1, rec->vol).blob(2, g).blob(3, u);
  while (q.row()) {
    std::string name = q.col_blob(0);
    if (sel->mode == 0 || pattern_match(pattern, name, f)) l.names.push_back(name);
  }
  if (call.failed()) {
    l = Listing{};
    return call.fail();
  }
  if (sel->mode != 0 && l.names.empty()) return set_error(kNoDrawing), 0;
  l.open = true;
  l.owner = *rec;
  if (total) *total = static_cast<int32_t>(l.names.size());
  return 1;
}

// Appends the next page of the listing to the list; 0 with 164 at the end.
KQ_EXPORT int32_t IDM_idm_model_listg(const IDM_DWGREC*, IDM_PAGE* page, IDM_LIST* list) {
  Listing& l = listing();
  int32_t armed = 1;
  if (kq_fail_take("IDM_idm_model_listg", &armed) && armed != 1 && armed != kWarnDelivered)
    return set_error(armed ? armed : kCancelled), 0;
  if (!l.open) return set_error(kCancelled), 0;
  if (!page || !list) return set_error(kCancelled), 0;
  int32_t pos = std::max(page->start, l.cursor);
  int32_t left = static_cast<int32_t>(l.names.size()) - pos;
  int32_t n = std::min(left, page->size > 0 ? page->size : 1);
  if (n <= 0) return set_error(kListEnd), 0;
  if (list->count < 0) list->count = 0;
  if (!grow(list, list->count + n)) return set_error(kMemory), 0;
  for (int32_t i = 0; i < n; ++i) {
    IDM_DWGREC* e = entry(list, list->count++);
    std::memset(e, 0, entry_size(list->kind));
    e->vol = l.owner.vol;
    std::memcpy(e->group, l.owner.group, sizeof e->group);
    std::memcpy(e->user, l.owner.user, sizeof e->user);
    put_text(e->name, 50, l.names[static_cast<size_t>(pos + i)]);
  }
  l.cursor = pos + n;
  page->start = l.cursor;
  if (armed == kWarnDelivered) return set_error(kWarnDelivered), 0;
  return 1;
}

KQ_EXPORT int32_t IDM_idm_model_listc(void) {
  listing() = Listing{};
  return 1;
}
