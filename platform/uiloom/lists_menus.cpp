// Window toolkit: list lines, radio groups and menu items added at run time.
//
//   UI_uiapi_ListAddItems, UI_uiapi_ListAddItemsData, UI_uiapi_ListDeleteItems,
//   UI_uiapi_ListSelectItems, UI_uiapi_ListSetPosition, UI_uiapi_ListGetInfo,
//   UI_uiapi_FindSelectedRadioObject, UI_uiapi_CreateMenuItem, UI_uiapi_CreateMenuSeparator
//
// A list keeps its lines in the model: text, the data pointer a line carries, a
// heading flag and a selected flag. A heading (a line added with mode 3) is never
// selected and never deleted by position, so "select all, remove selected" cannot take
// it. Deleting a line that carries data sends UI_EV_ITEM_FREED with the pointer to the
// list's handler, which owns the data; the toolkit never frees it. A front end that
// fills a list from a file hands its lines over in blocks (UI_uiapi_ListAddItemsData
// with a count): the view hears of a block once, and the call-log line of each line is
// put together without a format, so a line costs its text and its log line only.
//
// Menu items are inserted at a 1-based position of their menu, counted over the
// menu's items and separators as they stand.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/uiloom/toolkit.h"
#include "platform/os/trace.h"
#include "platform/uiloom/uiloom_hooks.h"

using namespace kq::ui;

namespace {

Object* list_of(UI_HANDLE h) {
  Object* o = find_object(h);
  return o && o->kind == Kind::List ? o : nullptr;
}

void free_line(Object& list, Line& line) {
  if (!line.data) return;
  UI_EVENT ev{};
  ev.item_data = line.data;
  line.data = nullptr;
  dispatch(list.handle, UI_EV_ITEM_FREED, ev);
}

// The call-log line of a line added with data, "ListAddItemsData(object N, "TEXT", mode
// M)", put together without a format: the same text, cut at the same length, as the
// log line of any other call.
void log_added_line(const Object& list, const std::string& text, int32_t mode) {
  constexpr std::size_t kMax = 2047;  // what log_call keeps of a line
  char buf[kMax + 64];
  std::size_t n = 0;
  auto put = [&](const char* s, std::size_t len) {
    const std::size_t take = std::min(len, kMax - n);
    std::memcpy(buf + n, s, take);
    n += take;
  };
  auto put_int = [&](int v) {
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    put(digits, static_cast<std::size_t>(r.ptr - digits));
  };
  constexpr std::string_view head = "ListAddItemsData(object ";
  put(head.data(), head.size());
  put_int(list.number);
  put(", \"", 3);
  put(text.data(), text.size());
  put("\", mode ", 8);
  put_int(mode);
  put(")", 1);
  kq_trace_text("ui", buf, static_cast<int32_t>(n));
}

int32_t insert_menu_entry(UI_MENUITEM* rec, bool separator) {
  if (!rec) return -1;
  Object* menu = find_object(rec->menu);
  if (!menu || menu->kind != Kind::Menu || (!separator && !rec->text)) return -1;
  const int size = static_cast<int>(menu->inserted.size());
  if (rec->position < 1 || rec->position > size + 1) return -1;
  Toolkit& t = tk();
  auto o = std::make_unique<Object>();
  o->handle = t.next_handle++;
  o->window = menu->window;
  o->kind = separator ? Kind::Separator : Kind::Item;
  o->def.kind = o->kind;
  o->separator = separator;
  o->menu = menu->handle;
  if (!separator) o->text = rec->text;
  UI_HANDLE h = o->handle;
  t.objects[h] = std::move(o);
  menu->inserted.insert(menu->inserted.begin() + (rec->position - 1), h);
  if (!separator) rec->item = h;
  sync_menu(*menu);
  return 0;
}

}  // namespace

KQ_EXPORT int32_t UI_uiapi_ListAddItems(UI_HANDLE list, const char* line, int32_t count, int32_t /*position*/,
                                        int32_t mode, const int32_t* /*select*/) {
  Object* o = list_of(list);
  if (!o || !line || count < 1) return -1;
  Line l;
  l.text = line;
  if (mode == 3) {
    l.heading = true;
    if (!o->lines.empty() && o->lines[0].heading) return -1;  // one heading, line 0
    list_will_add(*o, 0);
    o->lines.insert(o->lines.begin(), l);
  } else {
    list_will_add(*o, static_cast<int>(o->lines.size()));
    o->lines.push_back(l);
  }
  list_added(*o);
  kq::ui::log_call("ListAddItems(object %d, \"%s\", mode %d)", o->number, line, mode);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ListAddItemsData(UI_HANDLE list, const char* line, void* const* data, int32_t count,
                                            int32_t /*position*/, int32_t mode, int32_t /*end*/) {
  Object* o = list_of(list);
  if (!o || !line || count < 1) return -1;
  const std::size_t first = o->lines.size();
  try {  // grown by doubling, so that a list filled block by block moves its lines rarely
    const std::size_t need = first + static_cast<std::size_t>(count);
    if (need > o->lines.capacity()) o->lines.reserve(std::max(need, 2 * o->lines.capacity()));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // The lines go in first and the view is told of them as one block of rows; each line
  // added has its own line in the call log, as if added one by one.
  list_will_add(*o, static_cast<int>(first), count);
  const char* text = line;
  for (int32_t i = 0; i < count; ++i) {
    const std::size_t length = std::strlen(text);
    Line l;
    l.text.assign(text, length);
    l.data = data ? data[i] : nullptr;
    o->lines.push_back(std::move(l));
    text += length + 1;
  }
  list_added(*o);
  for (std::size_t i = first; i < o->lines.size(); ++i) log_added_line(*o, o->lines[i].text, mode);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ListDeleteItems(UI_HANDLE list, int32_t mode, int32_t how, int32_t /*end*/) {
  Object* o = list_of(list);
  if (!o) return -1;
  if (mode == 0) {
    kq::ui::log_call("ListDeleteItems(object %d, all)", o->number);
    std::vector<Line> lines;
    list_will_remove(*o, -1);
    lines.swap(o->lines);
    o->position = -1;
    o->maybe_selected = false;
    list_removed(*o, -1);
    for (Line& l : lines) free_line(*o, l);
    return 0;
  }
  if (mode == 1 && how == 2) {
    const int p = o->position;
    if (p < 0 || p >= static_cast<int>(o->lines.size()) || o->lines[p].heading) return -1;
    kq::ui::log_call("ListDeleteItems(object %d, line %d)", o->number, p);
    Line l = o->lines[p];
    list_will_remove(*o, p);
    o->lines.erase(o->lines.begin() + p);
    if (o->position >= static_cast<int>(o->lines.size())) o->position = static_cast<int>(o->lines.size()) - 1;
    list_removed(*o, p);
    free_line(*o, l);
    return 0;
  }
  return -1;
}

KQ_EXPORT int32_t UI_uiapi_ListSelectItems(UI_HANDLE list, int32_t /*position*/, int32_t mode, int32_t /*end*/) {
  Object* o = list_of(list);
  if (!o || (mode != 3 && mode != 5)) return -1;
  if (mode == 3 || o->maybe_selected) {  // clearing a list with nothing selected costs nothing
    for (Line& l : o->lines) l.selected = mode == 3 && !l.heading;
    o->maybe_selected = mode == 3;
    list_selected_all(*o);
  }
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ListSetPosition(UI_HANDLE list, int32_t /*zero*/, const int32_t* pair, int32_t /*end*/) {
  Object* o = list_of(list);
  if (!o || !pair || pair[0] < 0 || pair[0] >= static_cast<int32_t>(o->lines.size())) return -1;
  o->position = pair[0];
  list_position(*o);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ListGetInfo(UI_HANDLE list, int32_t which, UI_LISTINFO* info) {
  Object* o = list_of(list);
  if (!o || !info) return -1;
  if (which == 1) {
    if (!info->which) return -1;
    const int p = info->which[0];
    if (p < 0 || p >= static_cast<int>(o->lines.size())) return -1;
    info->item_data = o->lines[p].data;
    return 0;
  }
  if (which == 0) {
    std::vector<int32_t> sel;
    for (std::size_t i = 0; i < o->lines.size(); ++i)
      if (o->lines[i].selected && !o->lines[i].heading) sel.push_back(static_cast<int32_t>(i));
    info->selected = static_cast<int32_t>(sel.size());
    info->positions = static_cast<int32_t*>(std::calloc(sel.size() + 1, sizeof(int32_t)));
    info->extra = std::calloc(sel.size() + 1, sizeof(int32_t));
    if (!info->positions || !info->extra) {
      std::free(info->positions);
      std::free(info->extra);
      info->positions = nullptr;
      info->extra = nullptr;
      info->selected = 0;
      return -1;
    }
    if (!sel.empty()) std::memcpy(info->positions, sel.data(), sel.size() * sizeof(int32_t));
    return 0;
  }
  return -1;
}

KQ_EXPORT int32_t UI_uiapi_FindSelectedRadioObject(UI_HANDLE group) {
  Object* g = find_object(group);
  if (!g || g->kind != Kind::RadioGroup) return 0;
  Window* w = find_window(g->window);
  for (UI_HANDLE oh : w->objects) {
    Object* r = find_object(oh);
    if (r->kind == Kind::Radio && r->def.group == g->number && r->radio_on) return r->number;
  }
  return 0;
}

namespace {
int32_t g_fail_item = 0;  // the how-manieth next item creation fails (0: none)
}

KQ_EXPORT void uiloom_hook_fail_menu_item(int32_t nth) { g_fail_item = nth > 0 ? nth : 0; }

KQ_EXPORT int32_t UI_uiapi_CreateMenuItem(UI_MENUITEM* record) {
  const bool fail = g_fail_item > 0 && --g_fail_item == 0;
  int32_t rc = fail ? -1 : insert_menu_entry(record, false);
  kq::ui::log_call("CreateMenuItem(position %d, \"%s\") -> %d", record ? record->position : 0,
                   record && record->text ? record->text : "", rc);
  return rc;
}

KQ_EXPORT int32_t UI_uiapi_CreateMenuSeparator(UI_MENUITEM* record) {
  int32_t rc = insert_menu_entry(record, true);
  kq::ui::log_call("CreateMenuSeparator(position %d) -> %d", record ? record->position : 0, rc);
  return rc;
}
