// Front end: the target list of the target window.
//
//   dmnwin_target_make, dmnwin_targets_count_add, dmnwin_targets_empty,
//   dmnwin_targets_header, dmnwin_targets_select_all, dmnwin_target_to_record,
//   dmnwin_target_line, dmnwin_target_batch_put, dmnwin_target_batch_flush,
//   dmnwin_targets_add, dmnwin_targets_get, dmnwin_targets_remove_at,
//   dmnwin_targets_remove, dmnwin_targets_clear, dmnwin_targets_item_freed
//
// Line 0 is the heading, which the toolkit never selects nor deletes by position;
// target n is line n and owns a heap copy of its record, freed when the toolkit
// reports the line deleted.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

// Object numbers in the target window. The start-up's register_handlers uses 4, 5 and 6 as plain
// literals, so a change here has to be made there too.
enum { kList = 4, kRemove = 5, kClear = 6, kCount = 308 };

UI_HANDLE list_of(DmnContext* ctx) { return UI_uiapi_FindObjectByWin(ctx->target, kList); }

// The comparison is strict so that the closing zero has a place: a field of 5 bytes takes 4
// characters. A null text fits, as it stands for an empty field.
template <std::size_t N>
bool fits(const char* text) {
  return !text || std::strlen(text) < N;
}

// Has no length check of its own, so fits must have passed for the same field first. Clearing the
// field beforehand supplies the closing zero, and a null text leaves it empty.
template <std::size_t N>
void put(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  if (text) std::memcpy(field, text, std::strlen(text));
}

// The text of a field held in a fixed array, never read past it.
template <std::size_t N>
std::size_t length_of(const char (&field)[N]) {
  // A field without a zero byte counts as N - 1 long, so a caller can copy it into N bytes and
  // still add a terminator.
  const void* end = std::memchr(field, 0, N);
  return end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : N - 1;
}

// Only the first character is tested, so "*AB" names all just as "*" does.
template <std::size_t N>
bool names_all(const char (&field)[N]) {
  return length_of(field) == 0 || field[0] == '*';
}

const char* string_of(DmnContext* ctx, int32_t n) {
  const char* s = UI_uiapi_FindStringById(ctx->resource, n);
  return s ? s : "";
}

}  // namespace

// All four texts are measured before the first write, so on a refusal the caller's target is
// unchanged. The texts must not point into the target itself, because it is cleared before they
// are copied.
int32_t dmnwin_target_make(const char* vol, const char* group, const char* user, const char* drawing,
                           DmnTarget* target) {
  if (!target) return 0;
  DmnTarget& t = *target;
  if (!fits<sizeof t.vol>(vol) || !fits<sizeof t.group>(group) || !fits<sizeof t.user>(user) ||
      !fits<sizeof t.drawing>(drawing))
    return 0;
  // Every text fits: the record is built in place, from zero.
  t = DmnTarget{};
  put(t.vol, vol);
  put(t.group, group);
  put(t.user, user);
  put(t.drawing, drawing);
  return 1;
}

// A delta of 0 means reset to zero, not "no change". Otherwise the sum is held at 0 or above: a
// count of 2 with delta -3 gives 0. The heading is not counted. The shown number and the two
// buttons are refreshed here, so changes to the count should go through this function.
void dmnwin_targets_count_add(int32_t delta, DmnContext* ctx) {
  ctx->count = delta == 0 ? 0 : ctx->count + delta;
  if (ctx->count < 0) ctx->count = 0;
  // Twelve bytes hold the longest 32-bit number, "-2147483648", and its zero.
  char text[12];
  UI_uiapi_Itoa(ctx->count, text);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(ctx->target, kCount), UI_AT_TEXT, reinterpret_cast<intptr_t>(text), 0);
  for (int32_t n : {kRemove, kClear})
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(ctx->target, n), UI_AT_SENSITIVE, ctx->count != 0 ? 1 : 0, 0);
}

int32_t dmnwin_targets_empty(DmnContext* ctx) {
  char text[12];
  UI_uiapi_Itoa(ctx->count, text);
  return UI_uiapi_Atoi(text) == 0 ? 1 : 0;
}

void dmnwin_targets_header(DmnContext* ctx) {
  char line[1025];
  std::memset(line, ' ', 1024);
  line[1024] = 0;
  // The same offsets as in dmnwin_target_line, so each heading stands over its field; change both
  // together.
  const int32_t columns[4] = {4, 11, 18, 25};
  for (int i = 0; i < 4; ++i) {
    const char* s = UI_uiapi_FindStringById(ctx->resource, 69 + i);
    if (!s) continue;
    std::size_t n = std::strlen(s);
    const std::size_t room = 1024 - static_cast<std::size_t>(columns[i]);
    if (n > room) n = room;  // a heading never runs past the line
    std::memcpy(line + columns[i], s, n);
  }
  IDM_idm1_strblnks_Strip_BlanksB(line);
  const int32_t sel[2] = {0, 1};
  UI_uiapi_ListAddItems(list_of(ctx), line, 1, 0, 3, sel);
}

void dmnwin_targets_select_all(DmnContext* ctx) {
  UI_HANDLE list = list_of(ctx);
  UI_uiapi_ListSelectItems(list, 0, 3, 0);
  UI_uiapi_ObjectInval(list);
}

// The record must have room for 232 bytes in form 2 and 64 in any other form, since that much is
// cleared first. Group, user and drawing fields that name all are not put, which leaves them zero.
void dmnwin_target_to_record(int32_t form, const DmnTarget* target, void* record) {
  std::memset(record, 0, form == 2 ? 232 : 64);
  char vol[sizeof target->vol];
  std::memcpy(vol, target->vol, sizeof vol);
  vol[sizeof vol - 1] = 0;
  IDM_idm_idmmodel_putVol(form, record, IDM_idm_vvtbl_vvfind(vol));
  auto text = [](const auto& field, char* out) {
    const std::size_t n = length_of(field);
    std::memcpy(out, field, n);
    out[n] = 0;
  };
  // Shared by all three fields, so neither group nor user may be wider than the drawing field.
  char buf[sizeof target->drawing];
  if (!names_all(target->group)) {
    text(target->group, buf);
    IDM_idm_idmmodel_putGroup(form, record, buf);
  }
  if (!names_all(target->user)) {
    text(target->user, buf);
    IDM_idm_idmmodel_putUser(form, record, buf);
  }
  if (!names_all(target->drawing)) {
    text(target->drawing, buf);
    IDM_idm_idmmodel_putModelname(form, record, buf);
  }
}

void dmnwin_target_line(const DmnTarget* target, char (&line)[67]) {
  std::memset(line, ' ', 66);
  line[66] = 0;
  if (target->count != 0) std::memcpy(line, "(W)", 3);
  IDM_DWGREC rec;
  // The fields are read back from a record rather than from the target, so a starred field such as
  // "*AB" is not copied literally; a null or empty result is shown as "*".
  dmnwin_target_to_record(1, target, &rec);
  const char* fields[4] = {IDM_idm_vvtbl_vvname(IDM_idm_idmmodel_getVol(1, &rec), 0),
                           IDM_idm_idmmodel_getGroup(1, &rec), IDM_idm_idmmodel_getUser(1, &rec),
                           IDM_idm_idmmodel_getModelname(1, &rec)};
  const std::size_t columns[4] = {4, 11, 18, 25};
  // The last field ends exactly at the line's end: 25 + 41 = 66. Longer texts are cut, and the
  // user, 18 + 6 = 24, leaves one blank before the drawing.
  const std::size_t widths[4] = {4, 4, 6, 41};
  for (int i = 0; i < 4; ++i) {
    const char* f = fields[i] && fields[i][0] ? fields[i] : "*";
    std::memcpy(line + columns[i], f, std::min(std::strlen(f), widths[i]));
  }
}

// Frees the copies that were never flushed. A flush empties the vector, so copies handed to the
// list are not deleted twice.
DmnTargetBatch::~DmnTargetBatch() {
  for (void* copy : copies) delete static_cast<DmnTarget*>(copy);
}

int32_t dmnwin_target_batch_put(DmnTargetBatch* batch, const DmnTarget* target) {
  char line[67];
  try {  // room first, so that the line and its copy go in together or not at all
    std::vector<void*>& c = batch->copies;
    // With this room reserved, the push_back and append below need no allocation and cannot throw
    // once the copy exists. Room starts at 64 targets and then doubles.
    if (c.size() == c.capacity()) c.reserve(std::max<std::size_t>(64, 2 * c.size()));
    std::string& l = batch->lines;
    if (l.size() + sizeof line > l.capacity()) l.reserve(std::max<std::size_t>(64 * sizeof line, 2 * l.capacity()));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  dmnwin_target_line(target, line);
  DmnTarget* copy = new (std::nothrow) DmnTarget(*target);
  if (!copy) return 0;
  // Only the stored copy is limited to 0 to 10, so 12 is kept as 10; the caller's target is not
  // changed.
  copy->count = std::clamp(copy->count, 0, 10);
  batch->copies.push_back(copy);
  // Lines lie back to back, 67 bytes each, in the same order as the copies, so line i belongs to
  // copy i.
  batch->lines.append(line, sizeof line);  // with its zero byte
  return 1;
}

int32_t dmnwin_target_batch_flush(DmnTargetBatch* batch, DmnContext* ctx) {
  const int32_t n = static_cast<int32_t>(batch->copies.size());
  if (n == 0) return 0;
  UI_HANDLE list = list_of(ctx);
  UI_uiapi_ListSelectItems(list, 0, 5, 0);
  int32_t added = n;
  // On success the list's lines own the copies, and dmnwin_targets_item_freed deletes them later.
  // On failure the batch still owns them and they are deleted here.
  if (UI_uiapi_ListAddItemsData(list, batch->lines.data(), batch->copies.data(), n, 0, 2, 0) != 0) {
    for (void* copy : batch->copies) delete static_cast<DmnTarget*>(copy);
    added = 0;
  }
  batch->copies.clear();
  batch->lines.clear();
  // The guard matters: passing 0 after a failed add would reset the count of the targets already
  // listed.
  if (added > 0) dmnwin_targets_count_add(added, ctx);
  return added;
}

int32_t dmnwin_targets_add(const DmnTarget* target, DmnContext* ctx) {
  DmnTargetBatch one;
  if (!dmnwin_target_batch_put(&one, target)) return 0;
  return dmnwin_target_batch_flush(&one, ctx) == 1 ? 1 : 0;
}

// Hands out a copy, so the caller may change it freely while the line keeps its own record.
// Returns 0 for the heading and for a line without data.
int32_t dmnwin_targets_get(int32_t n, DmnTarget* target, DmnContext* ctx) {
  const int32_t pair[2] = {n, 1};
  UI_LISTINFO info{};
  info.which = pair;
  if (n < 1 || UI_uiapi_ListGetInfo(list_of(ctx), 1, &info) != 0 || !info.item_data) return 0;
  *target = *static_cast<const DmnTarget*>(info.item_data);
  return 1;
}

int32_t dmnwin_targets_remove_at(int32_t position, DmnContext* ctx) {
  if (position < 1) return 0;  // the heading stays
  UI_HANDLE list = list_of(ctx);
  int32_t pair[2] = {position, 1};
  if (UI_uiapi_ListSetPosition(list, 0, pair, 1) != 0) return 0;
  if (UI_uiapi_ListDeleteItems(list, 1, 2, 0) != 0) return 0;
  const int32_t before = ctx->count;
  if (pair[0] >= before) {
    pair[0] = before - 1;
    UI_uiapi_ListSetPosition(list, 0, pair, 1);
  }
  UI_uiapi_ListSelectItems(list, 0, 5, 0);
  dmnwin_targets_count_add(-1, ctx);
  if (ctx->count > 0) UI_uiapi_ListSelectItems(list, 0, 3, 0);
  return 1;
}

int32_t dmnwin_targets_remove(UI_HANDLE object, UI_EVENT*, void* datum) {
  DmnContext* ctx = static_cast<DmnContext*>(datum);
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  if (n != kRemove) return 0;
  UI_LISTINFO info{};
  // The positions are taken once, before any removal, because dmnwin_targets_remove_at changes the
  // list's selection as it goes.
  if (UI_uiapi_ListGetInfo(list_of(ctx), 0, &info) != 0) return 0;
  // Last to first, so the positions still to remove keep their lines; never line 0.
  std::sort(info.positions, info.positions + info.selected);
  // Position 0 is skipped without ending the loop. A removal that fails ends it, and the targets
  // already removed stay removed.
  for (int32_t i = info.selected - 1; i >= 0; --i)
    if (info.positions[i] > 0 && !dmnwin_targets_remove_at(info.positions[i], ctx)) break;
  std::free(info.positions);
  std::free(info.extra);
  return 0;
}

int32_t dmnwin_targets_clear(UI_HANDLE, UI_EVENT*, void* datum) {
  DmnContext* ctx = static_cast<DmnContext*>(datum);
  int32_t answer = 0;
  if (dmnwin_targets_empty(ctx)) {
    dmnwin_message(ctx->resource, 2, string_of(ctx, 128), DMN_MSG_INFO, &answer);
    return 0;
  }
  dmnwin_message(ctx->resource, 2, string_of(ctx, 304), DMN_MSG_YESNO, &answer);
  if (answer != DMN_ANSWER_YES) return 0;
  // The heading goes with the targets, so it has to be added again below, after the count is
  // reset.
  UI_uiapi_ListDeleteItems(list_of(ctx), 0, 0, 0);
  dmnwin_targets_count_add(0, ctx);
  dmnwin_targets_header(ctx);
  return 0;
}

// Releases the copy made by dmnwin_target_batch_put when its line goes. Code that deletes lines
// must therefore not free the records itself.
int32_t dmnwin_targets_item_freed(UI_HANDLE, UI_EVENT* event, void*) {
  if (event && event->item_data) delete static_cast<DmnTarget*>(event->item_data);
  return 0;
}
