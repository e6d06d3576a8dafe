// Pop-up calls of the analysis windows: list items by (line, column), label alignment,
// the size of a drawing area, scroll bars, and the two display queries of the note area.
//
//   DLM_pop_AddListItem        one text at (line, column) of a list
//   DLM_pop_SetJustPosition    alignment of a label
//   DLM_pop_QryDrawAreaSize    width and height of a drawing area in pixels
//   DLM_pop_SetScrollMinMax    range and step of a scroll bar
//   DLM_pop_SetScrollThumbSize, DLM_pop_SetScrollThumbPos, DLM_pop_GetScrollThumbPos
//   SSR_qval_MMPixel           millimetres per pixel of the screen
//   SSR_qcnt_IgnoreControlCode query (-1) or set whether control codes are drawn
//
// A scroll bar (kind SB, event type 5) keeps its range, step, thumb size and thumb
// position; a queued event on it carries the position the user moved the thumb to in
// its line word (kept inside the range). Every call answers 0 or the refusal of the
// object calls (popup.h) and then changes nothing.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "platform/os/trace.h"

using kq::pop::Object;

namespace {

int32_t refuse(const char* fn, int32_t w, int32_t o, const char* why) {
  kq_trace("pop", "refused %s(%d, %d): %s", fn, w, o, why);
  return KQ_POP_E_ARG;
}

int32_t kind_door(const char* fn, int32_t w, int32_t o, int32_t kind, Object*& obj) {
  if (int32_t r = kq::pop::object_door(fn, w, o, obj)) return r;
  if (obj->kind != kind) {
    kq_trace("pop", "refused %s(%d, %d): wrong kind", fn, w, o);
    return KQ_POP_E_KIND;
  }
  return 0;
}

int32_t g_ignore_control = 0;

}  // namespace

KQ_EXPORT int32_t DLM_pop_AddListItem(int32_t w, int32_t o, int32_t /*one*/, const char* text, int32_t /*three*/,
                                      const int32_t* position) {
  Object* obj;
  if (int32_t r = kind_door("DLM_pop_AddListItem", w, o, KQ_POP_LST, obj)) return r;
  if (text == nullptr || position == nullptr) return refuse("DLM_pop_AddListItem", w, o, "null");
  const int32_t line = position[0], column = position[1];
  if (line < 1 || line > KQ_POP_LIST_MAX || (column != 1 && column != 2))
    return refuse("DLM_pop_AddListItem", w, o, "no such position");
  try {
    const std::string t(text, strnlen(text, KQ_POP_LINE_MAX));
    const auto n = static_cast<std::size_t>(line);
    if (obj->lines.size() < n) obj->lines.resize(n);
    if (obj->second.size() < obj->lines.size()) obj->second.resize(obj->lines.size());
    (column == 1 ? obj->lines : obj->second)[n - 1] = t;
    kq_trace("pop", "list-add %d/%d %d.%d %s", w, o, line, column, kq::pop::shown(t).c_str());
    return 0;
  } catch (...) {
    return KQ_POP_E_FULL;
  }
}

KQ_EXPORT int32_t DLM_pop_SetJustPosition(int32_t w, int32_t o, int32_t mode) {
  Object* obj;
  if (int32_t r = kq::pop::object_door("DLM_pop_SetJustPosition", w, o, obj)) return r;
  obj->just = mode;
  kq_trace("pop", "just %d/%d %d", w, o, mode);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_QryDrawAreaSize(int32_t w, int32_t o, double* width, double* height) {
  Object* obj;
  if (int32_t r = kind_door("DLM_pop_QryDrawAreaSize", w, o, KQ_POP_DA, obj)) return r;
  if (width) *width = obj->rect.w;
  if (height) *height = obj->rect.h;
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetScrollMinMax(int32_t w, int32_t o, int32_t min, int32_t max, int32_t step) {
  Object* obj;
  if (int32_t r = kind_door("DLM_pop_SetScrollMinMax", w, o, KQ_POP_SB, obj)) return r;
  if (max < min || step < 1) return refuse("DLM_pop_SetScrollMinMax", w, o, "bad range");
  obj->scroll_min = min;
  obj->scroll_max = max;
  obj->scroll_step = step;
  obj->thumb = std::max(min, std::min(obj->thumb, max));
  kq_trace("pop", "scroll %d/%d %d..%d step %d", w, o, min, max, step);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetScrollThumbSize(int32_t w, int32_t o, int32_t size) {
  Object* obj;
  if (int32_t r = kind_door("DLM_pop_SetScrollThumbSize", w, o, KQ_POP_SB, obj)) return r;
  if (size < 1) return refuse("DLM_pop_SetScrollThumbSize", w, o, "bad size");
  obj->thumb_size = size;
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetScrollThumbPos(int32_t w, int32_t o, int32_t position) {
  Object* obj;
  if (int32_t r = kind_door("DLM_pop_SetScrollThumbPos", w, o, KQ_POP_SB, obj)) return r;
  if (position < obj->scroll_min || position > obj->scroll_max)
    return refuse("DLM_pop_SetScrollThumbPos", w, o, "outside the range");
  obj->thumb = position;
  kq_trace("pop", "thumb %d/%d %d", w, o, position);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_GetScrollThumbPos(int32_t w, int32_t o, int32_t* position) {
  Object* obj;
  if (int32_t r = kind_door("DLM_pop_GetScrollThumbPos", w, o, KQ_POP_SB, obj)) return r;
  if (position) *position = obj->thumb;
  return 0;
}

KQ_EXPORT double SSR_qval_MMPixel(void) { return 0.25; }

KQ_EXPORT int32_t SSR_qcnt_IgnoreControlCode(int32_t set) {
  const int32_t old = g_ignore_control;
  if (set == 0 || set == 1) g_ignore_control = set;
  return old;
}
