// Dialogue stand-in: the drawing windows of the screen, each showing one model, and the
// active one. The user moves the focus by clicking another window: that arrives as an
// end-key attention (kind 6) whose event type is -4 and whose number is the window;
// delivering it makes that window active. A program moves the focus with
// kq_dwm_activate (the window library's active-page call).
#include <map>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"

namespace {

std::map<int32_t, int32_t>& windows() {  // window -> model
  static std::map<int32_t, int32_t> m;
  return m;
}
int32_t g_active = 0;

}  // namespace

KQ_EXPORT int32_t kq_dwm_open(int32_t window, int32_t model) {
  if (window <= 0 || model < 0) return 1;
  try {
    windows()[window] = model;
  } catch (...) {
    return 1;
  }
  if (g_active == 0) g_active = window;
  kq_trace("window", "open %d model %d", window, model);
  return 0;
}

KQ_EXPORT int32_t kq_dwm_close(int32_t window) {
  if (windows().erase(window) == 0) return 1;
  if (g_active == window) g_active = windows().empty() ? 0 : windows().begin()->first;
  kq_trace("window", "close %d", window);
  return 0;
}

KQ_EXPORT int32_t kq_dwm_active(void) { return g_active; }

KQ_EXPORT int32_t kq_dwm_model(int32_t window) {
  auto it = windows().find(window);
  return it == windows().end() ? 0 : it->second;
}

KQ_EXPORT int32_t kq_dwm_activate(int32_t window) {
  if (windows().count(window) == 0) return 1;
  if (g_active != window) kq_trace("window", "active %d", window);
  g_active = window;
  return 0;
}

KQ_EXPORT int32_t kq_dwm_focus(int32_t window) {
  kq_attention a{};
  a.kind = KQ_ATTN_FKEY;
  a.number = window;
  a.detail = KQ_FKEV_WINDOW;
  return kq_attn_push(&a);
}

KQ_EXPORT void kq_dwm_reset(void) {
  windows().clear();
  g_active = 0;
}
