// Dialogue stand-in: what a drawing area shows. While an area is the drawing target,
// the redisplay calls (SSR_ssr_ssr kinds 1 and 5, SSR_ssr_TraverseSSR) put the elements
// they draw into the area's display list, the highlight service marks them there, and
// the window clear empties the list; the drafting window keeps no list. The elements
// a redisplay draws are read from the element store, which is loaded beside us: the
// whole model of the element under the classes in force for kind 1 and the traversal,
// the element and (a part element or a container) its nest for kind 5.
#include <cstdint>

#include "kq/kqvmi_optional.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/ssr.h"
#include "platform/dialogue/trace.h"

using namespace kq::pop;

namespace {

bool live(const int32_t* e) {
  if (e == nullptr || e[1] == 0 || C_mgqry_ptrchk == nullptr) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

// An element drawn again is drawn as the store holds it: highlighted when its
// brightness bit is set.
DisplayItem item(int32_t model, int32_t pos) {
  const int32_t e[2] = {model, pos};
  return DisplayItem{model, pos, C_mgqry_getbrtb != nullptr && C_mgqry_getbrtb(e) == 1};
}

// The elements below root (model, 0 for the whole model) that the store's part walk
// visits under the classes in force, added to the area's list when not yet in it. The
// walk is bounded by the store's own size.
void add_walk(Object& area, const int32_t* root) {
  if (C_mgqry_nextall3 == nullptr) return;
  int32_t prev[2] = {0, 0}, cur[2] = {0, 0}, holder[2] = {0, 0};
  while (C_mgqry_nextall3(4, prev, cur, holder, root) == 0 && cur[1] != 0) {
    if (!area.display.contains(cur[0], cur[1])) area.display.add(item(cur[0], cur[1]));
    prev[0] = cur[0], prev[1] = cur[1];
  }
}

}  // namespace

namespace kq::pop {

DisplayItem* DisplayList::find(int32_t model, int32_t pos) {
  const auto it = at_.find(key(model, pos));
  return it == at_.end() ? nullptr : &items_[it->second];
}

bool DisplayList::add(const DisplayItem& d) {
  if (!at_.emplace(key(d.model, d.pos), items_.size()).second) return false;
  items_.push_back(d);
  return true;
}

void DisplayList::clear() {
  items_.clear();
  at_.clear();
}

// Called by SSR_ssr_ssr: kind 1 (the whole model of e), kind 5 (e and its nest), mode 0
// draws, mode 1 takes the elements off. Nothing happens when the target is the
// drafting window.
void record_redisplay(int32_t kind, int32_t mode, const int32_t* e) {
  Object* area = target_area();
  if (area == nullptr || (mode != 0 && mode != 1)) return;
  Object shown;
  if (kind == 1 && e != nullptr && e[0] != 0) {
    const int32_t root[2] = {e[0], 0};
    add_walk(shown, root);
  } else if (kind == 5 && live(e)) {
    shown.display.add(item(e[0], e[1]));
    add_walk(shown, e);
  } else {
    return;
  }
  if (mode == 0) {
    for (const DisplayItem& d : shown.display) area->display.add(d);
  } else {
    area->display.remove_if([&](const DisplayItem& d) { return shown.display.contains(d.model, d.pos); });
  }
}

}  // namespace kq::pop

KQ_EXPORT int32_t SSR_ssr_TraverseSSR(int32_t a, int32_t b, int32_t model) {
  kq_trace("call", "SSR_ssr_TraverseSSR(%d, %d, %d)", a, b, model);
  kq_display_changed(KQ_DISPLAY_REDISPLAY);
  if (Object* area = target_area(); area != nullptr && model != 0) {
    const int32_t root[2] = {model, 0};
    add_walk(*area, root);
  }
  return 0;
}

KQ_EXPORT int32_t kq_pop_display_bright(int32_t on, const int32_t* e) {
  Object* area = target_area();
  if (area == nullptr || e == nullptr) return 1;
  if (DisplayItem* d = area->display.find(e[0], e[1]); d != nullptr) d->bright = on != 0;
  return 0;
}

KQ_EXPORT int32_t kq_pop_display_bright_each(int32_t on, const int32_t* elements, int32_t n) {
  Object* area = target_area();
  if (area == nullptr || elements == nullptr) return 1;
  for (int32_t i = 0; i < n; ++i)
    if (DisplayItem* d = area->display.find(elements[2 * i], elements[2 * i + 1]); d != nullptr) d->bright = on != 0;
  return 0;
}

KQ_EXPORT int32_t kq_pop_display_clear(void) {
  Object* area = target_area();
  if (area == nullptr) return 1;
  area->display.clear();
  auto [w, o] = draw_target();
  kq_trace("pop", "area-clear %d/%d", w, o);
  return 0;
}

KQ_EXPORT int32_t kq_pop_picture_mark(int32_t on, int32_t picture) {
  Object* area = target_area();
  auto [w, o] = draw_target();
  if (area == nullptr || area->pictures == 0) return 1;
  const int32_t entry = picture - 1000 * o;
  if (entry < 1 || entry > area->pictures) return 1;
  if (on != 0) area->marked = entry;
  else if (area->marked == entry) area->marked = 0;
  kq_trace("pop", "picture %d/%d %d %s", w, o, entry, on != 0 ? "marked" : "unmarked");
  return 0;
}

KQ_EXPORT int32_t kq_pop_area_bind(int32_t w, int32_t o, int32_t model) {
  Object* obj;
  if (int32_t r = area_door("kq_pop_area_bind", w, o, obj, true)) return r;
  if (model < 0) return KQ_POP_E_ARG;
  obj->model = model;
  obj->allocated = model != 0;
  obj->display.clear();
  if (model != 0 && !obj->has_parms) {
    obj->parms = kq_pop_drawparms{0, 0, 0, 1.0};  // the view a new area shows
    obj->has_parms = true;
  }
  kq_trace("pop", "area-bind %d/%d model %d", w, o, model);
  return 0;
}

KQ_EXPORT int32_t kq_pop_area_model(int32_t w, int32_t o) {
  Object* obj;
  if (area_door("kq_pop_area_model", w, o, obj, true) != 0) return -1;
  return obj->allocated ? obj->model : -1;
}

KQ_EXPORT int32_t kq_pop_display(int32_t w, int32_t o, int32_t* items, int32_t max) {
  Object* obj;
  if (area_door("kq_pop_display", w, o, obj, true) != 0) return -1;
  const int32_t n = static_cast<int32_t>(obj->display.size());
  for (int32_t i = 0; items != nullptr && i < n && i < max; ++i) {
    items[3 * i] = obj->display[static_cast<size_t>(i)].model;
    items[3 * i + 1] = obj->display[static_cast<size_t>(i)].pos;
    items[3 * i + 2] = obj->display[static_cast<size_t>(i)].bright ? 1 : 0;
  }
  return n;
}

KQ_EXPORT int32_t kq_pop_marked_picture(int32_t w, int32_t o) {
  Object* obj;
  if (area_door("kq_pop_marked_picture", w, o, obj, true) != 0) return -1;
  return obj->marked;
}

KQ_EXPORT int32_t kq_pop_picture_count(int32_t w, int32_t o) {
  Object* obj;
  if (area_door("kq_pop_picture_count", w, o, obj, true) != 0) return 0;
  return obj->pictures;
}
