// Dialogue stand-in: pop-up windows and their objects (KQPOP1) and the screen queries.
//
// A window is an instance of its definition (resources.cpp): MakeWindow copies the
// definition's objects, DisplayWindow marks it shown, CloseWindow drops it. At most
// one instance of a number lives at a time; nested windows are different numbers.
// Window 0, the drafting screen, always lives and is shown. Every call checks its
// window and object first and refuses with a KQ_POP_E code, changing nothing; every
// change is traced. The definitions are read from dlg/ of the product folder the
// first time a window is made, unless kq_pop_load read a folder before.
//
// The current pop-up event: a kind-10 attention delivered by DLM_attn_attn passes
// accept_event here. An event for a window that is not shown, or for an object that
// does not exist, is hidden or greyed, is dropped with a trace line; an accepted one
// applies its payload (a list line is chosen, a key-in text is typed) and stays the
// answer of DLM_pop_QryEventType until the next wait.
//
// The lists' calls (one-column and two-column lists) are in popup_lists.cpp.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kq/sjis.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"

namespace kq::pop {
namespace {

// All state of the layer between calls. Windows are kept by number in a std::map, so pointers and
// references to one window stay valid while others are made or closed. The draw target is a pair
// of numbers, not a pointer, and {0, 0} stands for the drafting window.
struct State {
  std::map<int32_t, Window> windows;
  bool has_event = false;
  // Meaningful only while has_event is true; clearing the event lowers the flag and leaves the old
  // contents here.
  kq_attention event{};
  int32_t display_w = 1280, display_h = 1024;
  int32_t cursor_x = 640, cursor_y = 512;
  std::pair<int32_t, int32_t> target{0, 0};
  bool loaded = false;
};

// The state is built on the first call, so it does not depend on the order in which static objects
// of different files are initialised.
State& st() {
  static State s;
  return s;
}

void ensure_loaded() {
  State& s = st();
  // Definitions already present, as after an explicit kq_pop_load, count as loaded, so the product
  // folder does not replace them.
  if (s.loaded || !definitions().empty()) {
    s.loaded = true;
    return;
  }
  // Set before the read and whatever its result, so a folder that cannot be read is tried once
  // here and not again on every call.
  s.loaded = true;
  // With no root set the path becomes "./dlg", relative to the working directory.
  const char* root = kq_os_root();
  std::string folder = std::string(root != nullptr ? root : ".") + "/dlg";
  kq_pop_load(folder.c_str());
}

// The screen, made on first use from definition 0 (or the display when there is none).
Window& screen() {
  State& s = st();
  auto it = s.windows.find(0);
  if (it != s.windows.end()) return it->second;
  ensure_loaded();
  Window w;
  // DLM_pop_DisplayWindow refuses window 0, so the screen has to be marked shown here.
  w.shown = true;
  auto d = definitions().find(0);
  if (d != definitions().end()) {
    w.label = d->second.title;
    w.objects = d->second.objects;
  } else {
    // Object 0 is the frame. Without a definition it is the only object, sized to the display as
    // it stands at this moment.
    Object frame;
    frame.kind = KQ_POP_FRAME;
    frame.rect = {0, 0, s.display_w, s.display_h};
    w.objects[0] = frame;
  }
  return s.windows[0] = w;
}

// Asking for window 0 creates it when needed, so the result is null only for other numbers that
// are not made. The pointer lasts until the window is closed or the layer is reset.
Window* live(int32_t w) {
  if (w == 0) return &screen();
  auto it = st().windows.find(w);
  return it == st().windows.end() ? nullptr : &it->second;
}

// The door of every object call: the injected failure, then window and object.
int32_t door(const char* fn, int32_t w, int32_t o, Object*& obj) {
  obj = nullptr;
  int32_t code = 0;
  if (kq_fail_take(fn, &code)) {
    kq_trace("pop", "failed %s(%d, %d)", fn, w, o);
    // An injected failure that carries no code must still read as a refusal, because callers take
    // 0 as success. KQ_POP_E_ARG is the fallback here, KQ_POP_E_WINDOW in window_door.
    return code != 0 ? code : KQ_POP_E_ARG;
  }
  Window* win = live(w);
  if (win == nullptr) {
    kq_trace("pop", "refused %s(%d, %d): window not made", fn, w, o);
    return KQ_POP_E_WINDOW;
  }
  auto it = win->objects.find(o);
  if (it == win->objects.end()) {
    kq_trace("pop", "refused %s(%d, %d): no such object", fn, w, o);
    return KQ_POP_E_OBJECT;
  }
  // A return of 0 guarantees obj is set; on every refusal it stays null. The pointer refers to the
  // live object, so writes through it change the window directly, and it ends when the object is
  // deleted or its window closed.
  obj = &it->second;
  return 0;
}

}  // namespace

// Traces and returns the code in one step, so a caller can refuse with a single return statement.
// It must run before anything in the object is changed.
int32_t wrong_kind(const char* fn, int32_t w, int32_t o) {
  kq_trace("pop", "refused %s(%d, %d): wrong object kind", fn, w, o);
  return KQ_POP_E_KIND;
}

int32_t bad_arg(const char* fn, int32_t w, int32_t o) {
  kq_trace("pop", "refused %s(%d, %d): bad argument", fn, w, o);
  return KQ_POP_E_ARG;
}

namespace {

// The door of the window calls.
int32_t window_door(const char* fn, int32_t w, Window*& win) {
  win = nullptr;
  int32_t code = 0;
  if (kq_fail_take(fn, &code)) {
    kq_trace("pop", "failed %s(%d)", fn, w);
    return code != 0 ? code : KQ_POP_E_WINDOW;
  }
  // Window 0 is turned away before live() is asked, since live(0) would create and return the
  // screen. This is what keeps it from being displayed, closed or relabelled.
  win = w == 0 ? nullptr : live(w);
  if (win == nullptr) {
    kq_trace("pop", "refused %s(%d): window not made", fn, w);
    return KQ_POP_E_WINDOW;
  }
  return 0;
}

bool parse_number(const std::string& text, double& v) {
  const char* s = text.c_str();
  char* end = nullptr;
  // strtod reports a range error only through errno and does not reset it, so an old value would
  // make a good number look bad.
  errno = 0;
  v = std::strtod(s, &end);
  // end == s means no digits were read, as with an empty field. Trailing blanks are then skipped,
  // and anything left over refuses the text: "12.5  " gives 12.5, "12 3" is refused.
  if (end == s || errno != 0) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

}  // namespace

std::string shown(std::string_view text) {
  constexpr std::size_t kShown = 120;
  // The limit counts bytes and affects the trace line only, not the stored text. A text of 200
  // bytes is traced as at most its first 120 in quotes, followed by "..." outside them.
  std::size_t n = kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(text.data()), text.size(), kShown);
  std::string out = "\"" + std::string(text.substr(0, n)) + "\"";
  if (n < text.size()) out += "...";
  return out;
}

const Window* window(int32_t w) { return live(w); }

// Maps an object kind to the type number callers see. 0 has a second use: accept_event drops
// events for kinds that map to it, such as labels, panels and frames.
int32_t event_type(int32_t kind) {
  switch (kind) {
    case KQ_POP_PBT:
    case KQ_POP_RBT: return 4;
    case KQ_POP_KEY: return 6;
    case KQ_POP_LST: return 7;
    case KQ_POP_DA: return 11;
    case KQ_POP_SB: return 5;
    default: return 0;
  }
}

std::pair<int32_t, int32_t> draw_target() { return st().target; }

void clear_event() { st().has_event = false; }

bool accept_event(const kq_attention& a) {
  State& s = st();
  // Cleared before any check, so a dropped event also ends the previous one and
  // DLM_pop_QryEventType then answers zeros.
  s.has_event = false;
  const int32_t w = a.number, o = a.object;
  auto drop = [&](const char* why) {
    kq_trace("pop", "event dropped %d/%d detail=%d: %s", w, o, a.detail, why);
    return false;
  };
  // Events for window 0 are dropped here as "window not made", without creating the screen.
  Window* win = w == 0 ? nullptr : live(w);
  if (win == nullptr) return drop("window not made");
  if (!win->shown) return drop("window not shown");
  auto it = win->objects.find(o);
  if (it == win->objects.end()) return drop("no such object");
  Object& obj = it->second;
  if (!obj.visible) return drop("object hidden");
  if (!obj.enabled) return drop("object greyed");
  if (event_type(obj.kind) == 0) return drop("object raises no events");
  if (obj.kind == KQ_POP_LST) {
    // Lines count from 1, so an empty list accepts none. The check comes before any change, which
    // leaves the choice and highlights as they were on a drop.
    if (a.line < 1 || a.line > static_cast<int32_t>(obj.lines.size())) return drop("no such line");
    obj.chosen = a.line;
    if (a.detail == 13) {
      if (!obj.multi) obj.highlights.clear();
      obj.highlights.insert(a.line);
    }
    kq_trace("pop", "event %d/%d type=7 detail=%d line=%d", w, o, a.detail, a.line);
  } else if (obj.kind == KQ_POP_KEY) {
    if (a.detail == 10) {
      std::size_t len = std::strlen(a.text);
      // The limit is in bytes. Typed text that is too long is cut to fit, whereas
      // DLM_pop_SetKeyinText refuses it.
      std::size_t cap = static_cast<std::size_t>(obj.keyin_max);
      obj.keyin.assign(a.text, kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(a.text), len, cap));
    }
    kq_trace("pop", "event %d/%d type=6 detail=%d text=%s", w, o, a.detail, shown(obj.keyin).c_str());
  } else if (obj.kind == KQ_POP_SB) {
    // the event's line is the thumb position the user moved to, kept within the range
    obj.thumb = std::max(obj.scroll_min, std::min(a.line, obj.scroll_max));
    // The trace gives the position after limiting: with a range of 0 to 100 and an event line of
    // 130 it shows thumb=100.
    kq_trace("pop", "event %d/%d type=5 detail=%d thumb=%d", w, o, a.detail, obj.thumb);
  } else {
    kq_trace("pop", "event %d/%d type=%d detail=%d", w, o, event_type(obj.kind), a.detail);
  }
  // Stored last, once the payload is applied. The copy keeps the event as delivered, so its line
  // or text may differ from the limited thumb or cut key-in held by the object.
  s.event = a;
  s.has_event = true;
  return true;
}

}  // namespace kq::pop

using namespace kq::pop;

// ---- windows ----

KQ_EXPORT int32_t DLM_pop_MakeWindow(int32_t w) {
  return guarded([&]() -> int32_t {
    int32_t code = 0;
    if (kq_fail_take("DLM_pop_MakeWindow", &code)) {
      kq_trace("pop", "failed DLM_pop_MakeWindow(%d)", w);
      return code != 0 ? code : KQ_POP_E_WINDOW;
    }
    // Must come before the lookup, because the first window made may be what causes the
    // definitions to be read.
    ensure_loaded();
    auto d = definitions().find(w);
    if (w == 0 || d == definitions().end()) {
      kq_trace("pop", "refused DLM_pop_MakeWindow(%d): no definition", w);
      return KQ_POP_E_WINDOW;
    }
    // A second make is refused instead of replacing the window, which would lose its changes and
    // leave pointers to its objects dangling.
    if (st().windows.count(w) != 0) {
      kq_trace("pop", "refused DLM_pop_MakeWindow(%d): already made", w);
      return KQ_POP_E_WINDOW;
    }
    Window win;
    win.number = w;
    win.label = d->second.title;
    // The instance gets its own objects, so later edits do not reach the definition; closing and
    // making the window again brings back the objects as defined.
    win.objects = d->second.objects;
    st().windows[w] = std::move(win);
    kq_trace("pop", "make %d", w);
    return 0;
  });
}

KQ_EXPORT int32_t DLM_pop_DisplayWindow(int32_t w) {
  Window* win;
  if (int32_t r = window_door("DLM_pop_DisplayWindow", w, win)) return r;
  win->shown = true;
  kq_trace("pop", "show %d %s", w, shown(win->label).c_str());
  return 0;
}

KQ_EXPORT int32_t DLM_pop_CloseWindow(int32_t w) {
  Window* win;
  if (int32_t r = window_door("DLM_pop_CloseWindow", w, win)) return r;
  State& s = st();
  // The target and event hold only the window number. Left in place, they would attach themselves
  // to a new window made later under the same number.
  if (s.target.first == w) s.target = {0, 0};
  if (s.has_event && s.event.number == w) s.has_event = false;
  // Ends the life of win and of every object pointer taken from this window.
  s.windows.erase(w);
  kq_trace("pop", "close %d", w);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetWindowLabel(int32_t w, const char* text) {
  return guarded([&]() -> int32_t {
    Window* win;
    if (int32_t r = window_door("DLM_pop_SetWindowLabel", w, win)) return r;
    if (text == nullptr) return bad_arg("DLM_pop_SetWindowLabel", w, 0);
    win->label = text;
    // The title is held twice, in the window and as the label of frame object 0, and both must
    // change together. Indexing adds object 0 if the definition had none.
    win->objects[0].label = text;
    kq_trace("pop", "window-label %d %s", w, shown(text).c_str());
    return 0;
  });
}

// ---- objects ----

KQ_EXPORT int32_t DLM_pop_GetObjectSize(int32_t w, int32_t o, int32_t* rect) {
  Object* obj;
  if (int32_t r = door("DLM_pop_GetObjectSize", w, o, obj)) return r;
  if (rect == nullptr) return bad_arg("DLM_pop_GetObjectSize", w, o);
  rect[0] = obj->rect.x;
  rect[1] = obj->rect.y;
  rect[2] = obj->rect.w;
  rect[3] = obj->rect.h;
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetObjectSize(int32_t w, int32_t o, int32_t x, int32_t y, int32_t width, int32_t height) {
  Object* obj;
  if (int32_t r = door("DLM_pop_SetObjectSize", w, o, obj)) return r;
  // Zero sizes are accepted and the position may be negative; only a negative width or height is
  // refused.
  if (width < 0 || height < 0) return bad_arg("DLM_pop_SetObjectSize", w, o);
  obj->rect = {x, y, width, height};
  kq_trace("pop", "size %d/%d %d %d %d %d", w, o, x, y, width, height);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetLabel(int32_t w, int32_t o, const char* text) {
  return guarded([&]() -> int32_t {
    Object* obj;
    if (int32_t r = door("DLM_pop_SetLabel", w, o, obj)) return r;
    if (text == nullptr) return bad_arg("DLM_pop_SetLabel", w, o);
    obj->label = text;
    kq_trace("pop", "label %d/%d %s", w, o, shown(text).c_str());
    return 0;
  });
}

KQ_EXPORT int32_t DLM_pop_SetVisibleFlag(int32_t w, int32_t o, int32_t flag) {
  Object* obj;
  if (int32_t r = door("DLM_pop_SetVisibleFlag", w, o, obj)) return r;
  if (flag != 0 && flag != 1) return bad_arg("DLM_pop_SetVisibleFlag", w, o);
  // The sense is the reverse of DLM_pop_SetEnabledFlag: 0 makes the object visible here, while 1
  // enables it there. A hidden object drops its events.
  obj->visible = flag == 0;
  kq_trace("pop", "%s %d/%d", flag == 0 ? "show-object" : "hide-object", w, o);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetEnabledFlag(int32_t w, int32_t o, int32_t flag) {
  Object* obj;
  if (int32_t r = door("DLM_pop_SetEnabledFlag", w, o, obj)) return r;
  if (flag != 0 && flag != 1) return bad_arg("DLM_pop_SetEnabledFlag", w, o);
  obj->enabled = flag == 1;
  kq_trace("pop", "%s %d/%d", flag == 1 ? "enable" : "grey", w, o);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetButtonFlag(int32_t w, int32_t o, int32_t flag) {
  Object* obj;
  if (int32_t r = door("DLM_pop_SetButtonFlag", w, o, obj)) return r;
  // The kind is checked before the value, so a bad flag on a label answers KQ_POP_E_KIND, not
  // KQ_POP_E_ARG.
  if (obj->kind != KQ_POP_PBT && obj->kind != KQ_POP_RBT) return wrong_kind("DLM_pop_SetButtonFlag", w, o);
  if (flag != 0 && flag != 1) return bad_arg("DLM_pop_SetButtonFlag", w, o);
  obj->button = flag;
  kq_trace("pop", "button %d/%d %d", w, o, flag);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_CopyObject(int32_t w, int32_t o, int32_t n) {
  return guarded([&]() -> int32_t {
    Object* obj;
    if (int32_t r = door("DLM_pop_CopyObject", w, o, obj)) return r;
    Window* win = live(w);
    // The frame cannot be copied, and an occupied number is refused, so a copy never overwrites an
    // object. Copying o onto itself fails for the same reason.
    if (o == 0 || n < 1 || n > 999 || win->objects.count(n) != 0) return bad_arg("DLM_pop_CopyObject", w, o);
    // Fields are copied one by one on purpose of content: key-in text, list lines, choice,
    // highlights, edit flag, event setting and scroll range keep the defaults of a new Object. A
    // new field of Object is not carried over unless it is added here.
    Object copy;
    copy.kind = obj->kind;
    copy.rect = obj->rect;
    copy.label = obj->label;
    copy.visible = obj->visible;
    copy.enabled = obj->enabled;
    copy.button = obj->button;
    copy.keyin_max = obj->keyin_max;
    copy.nls = obj->nls;
    copy.multi = obj->multi;
    win->objects[n] = copy;
    kq_trace("pop", "copy %d/%d -> %d", w, o, n);
    return 0;
  });
}

KQ_EXPORT int32_t DLM_pop_DeleteObject(int32_t w, int32_t o) {
  Object* obj;
  if (int32_t r = door("DLM_pop_DeleteObject", w, o, obj)) return r;
  if (o == 0) return bad_arg("DLM_pop_DeleteObject", w, o);
  // After this obj is dangling. A draw target or current event naming the object may remain, which
  // is harmless to lookups because target_area and DLM_pop_QryEventType search for it again by
  // number.
  live(w)->objects.erase(o);
  kq_trace("pop", "delete %d/%d", w, o);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetObjectEvent(int32_t w, int32_t o, int32_t event) {
  Object* obj;
  if (int32_t r = door("DLM_pop_SetObjectEvent", w, o, obj)) return r;
  // Only 13 and 14 are tied to a kind; other values are stored for an object of any kind.
  if (event == 13 && obj->kind != KQ_POP_LST) return wrong_kind("DLM_pop_SetObjectEvent", w, o);
  if (event == 14 && obj->kind != KQ_POP_DA) return wrong_kind("DLM_pop_SetObjectEvent", w, o);
  obj->event = event;
  kq_trace("pop", "events %d/%d %d", w, o, event);
  return 0;
}

// ---- key-in fields ----

namespace {
// Adds the kind check to door, so the key-in calls can use the key-in fields of obj without
// looking at its kind.
int32_t keyin_door(const char* fn, int32_t w, int32_t o, Object*& obj) {
  if (int32_t r = door(fn, w, o, obj)) return r;
  if (obj->kind != KQ_POP_KEY) return wrong_kind(fn, w, o);
  return 0;
}
}  // namespace

KQ_EXPORT int32_t DLM_pop_SetKeyinText(int32_t w, int32_t o, const char* text) {
  return guarded([&]() -> int32_t {
    Object* obj;
    if (int32_t r = keyin_door("DLM_pop_SetKeyinText", w, o, obj)) return r;
    if (text == nullptr) return bad_arg("DLM_pop_SetKeyinText", w, o);
    // Reads at most 257 bytes, enough to tell that a text passes the 256-byte maximum without
    // running through a longer one. A text of 9 bytes in a field limited to 8 is refused and the
    // old text stays.
    std::size_t len = strnlen(text, KQ_POP_KEYIN_MAX + 1);
    if (len > static_cast<std::size_t>(obj->keyin_max)) return bad_arg("DLM_pop_SetKeyinText", w, o);
    obj->keyin.assign(text, len);
    kq_trace("pop", "keyin %d/%d %s", w, o, shown(obj->keyin).c_str());
    return 0;
  });
}

KQ_EXPORT int32_t DLM_pop_GetKeyinText(int32_t w, int32_t o, char* buffer257) {
  Object* obj;
  if (int32_t r = keyin_door("DLM_pop_GetKeyinText", w, o, obj)) return r;
  if (buffer257 == nullptr) return bad_arg("DLM_pop_GetKeyinText", w, o);
  // Copies the text with its terminating zero. The caller's buffer must have room for both, hence
  // 257 bytes for the largest limit DLM_pop_SetKeyinMax accepts.
  std::memcpy(buffer257, obj->keyin.c_str(), obj->keyin.size() + 1);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_GetKeyinValue(int32_t w, int32_t o, double* value) {
  Object* obj;
  if (int32_t r = keyin_door("DLM_pop_GetKeyinValue", w, o, obj)) return r;
  double v = 0;
  // The number goes to a local first, so the caller's variable is untouched when the field does
  // not read as a number.
  if (value == nullptr || !parse_number(obj->keyin, v)) return bad_arg("DLM_pop_GetKeyinValue", w, o);
  *value = v;
  return 0;
}

// The two unnamed parameters are not read. The number is passed on as typed with no conversion:
// "30" gives 30.0.
KQ_EXPORT int32_t DLM_pop_GetKeyinAngle(int32_t w, int32_t o, int32_t, double* value, int32_t) {
  Object* obj;
  if (int32_t r = keyin_door("DLM_pop_GetKeyinAngle", w, o, obj)) return r;
  double v = 0;
  if (value == nullptr || !parse_number(obj->keyin, v)) return bad_arg("DLM_pop_GetKeyinAngle", w, o);
  *value = v;
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetKeyinMax(int32_t w, int32_t o, int32_t n) {
  Object* obj;
  if (int32_t r = keyin_door("DLM_pop_SetKeyinMax", w, o, obj)) return r;
  if (n < 1 || n > KQ_POP_KEYIN_MAX) return bad_arg("DLM_pop_SetKeyinMax", w, o);
  obj->keyin_max = n;
  kq_trace("pop", "keyin-max %d/%d %d", w, o, n);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetKeyinNLSFlag(int32_t w, int32_t o, int32_t flag) {
  Object* obj;
  if (int32_t r = keyin_door("DLM_pop_SetKeyinNLSFlag", w, o, obj)) return r;
  // Any non-zero flag counts as 1, unlike the visible, enabled and button flags, which refuse
  // values other than 0 and 1.
  obj->nls = flag != 0 ? 1 : 0;
  kq_trace("pop", "keyin-nls %d/%d %d", w, o, obj->nls);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetKeyinEditFlag(int32_t w, int32_t o, int32_t flag) {
  Object* obj;
  if (int32_t r = keyin_door("DLM_pop_SetKeyinEditFlag", w, o, obj)) return r;
  obj->edit = flag != 0 ? 1 : 0;
  kq_trace("pop", "keyin-edit %d/%d %d", w, o, obj->edit);
  return 0;
}

// Checks and traces only; no focus is recorded, so later calls and events do not depend on it.
KQ_EXPORT int32_t DLM_pop_ChangeFocus(int32_t w, int32_t o) {
  Object* obj;
  if (int32_t r = keyin_door("DLM_pop_ChangeFocus", w, o, obj)) return r;
  kq_trace("pop", "focus %d/%d", w, o);
  return 0;
}

// ---- events ----

KQ_EXPORT int32_t DLM_pop_QryEventType(int32_t* w, int32_t* o, int32_t* type) {
  const State& s = st();
  int32_t ww = 0, oo = 0, tt = 0, detail = 0;
  if (s.has_event) {
    ww = s.event.number;
    oo = s.event.object;
    detail = s.event.detail;
    const Window* win = live(ww);
    if (win != nullptr) {
      auto it = win->objects.find(oo);
      // The type is worked out from the object as it is now. If the object was deleted after the
      // event, the type reads 0 while window, object and detail are still reported.
      if (it != win->objects.end()) tt = event_type(it->second.kind);
    }
  }
  if (w != nullptr) *w = ww;
  if (o != nullptr) *o = oo;
  if (type != nullptr) *type = tt;
  return detail;
}

// ---- the screen ----

KQ_EXPORT int32_t DLM_ulib_QryDisplaySize(int32_t* width, int32_t* height) {
  // Both addresses are checked before either is written, so a refusal leaves the caller's values
  // alone.
  if (width == nullptr || height == nullptr) return KQ_POP_E_ARG;
  *width = st().display_w;
  *height = st().display_h;
  return 0;
}

KQ_EXPORT int32_t DLM_ulib_qrycrpos(int32_t* x, int32_t* y) {
  if (x == nullptr || y == nullptr) return KQ_POP_E_ARG;
  *x = st().cursor_x;
  *y = st().cursor_y;
  return 0;
}

KQ_EXPORT void kq_pop_set_display(int32_t width, int32_t height) {
  st().display_w = width;
  st().display_h = height;
  kq_trace("pop", "display %d %d", width, height);
}

KQ_EXPORT void kq_pop_set_cursor(int32_t x, int32_t y) {
  st().cursor_x = x;
  st().cursor_y = y;
  kq_trace("pop", "cursor %d %d", x, y);
}

KQ_EXPORT void kq_pop_reset(void) {
  State& s = st();
  // Drops the screen too; screen() builds it again on the next use. The loaded flag is left alone,
  // so the definitions are not read a second time.
  s.windows.clear();
  s.has_event = false;
  s.target = {0, 0};
  // These four values repeat the starting values in State and must be kept equal to them.
  s.display_w = 1280;
  s.display_h = 1024;
  s.cursor_x = 640;
  s.cursor_y = 512;
  reset_blocks();
}

// Needed by draw_area.cpp: the live object for a drawing-area call.
namespace kq::pop {
// With need_area false an object of any kind passes, and the caller must check the kind itself
// before using drawing-area fields.
int32_t area_door(const char* fn, int32_t w, int32_t o, Object*& obj, bool need_area) {
  if (int32_t r = door(fn, w, o, obj)) return r;
  if (need_area && obj->kind != KQ_POP_DA) return wrong_kind(fn, w, o);
  return 0;
}
// Stores the numbers unchecked; target_area decides at each use whether they still name a drawing
// area.
void set_draw_target(int32_t w, int32_t o) { st().target = {w, o}; }
Object* target_area() {
  auto [w, o] = st().target;
  if (w == 0 && o == 0) return nullptr;
  // Searches the map directly instead of through live(), so asking for the target does not create
  // the screen. Null covers both the drafting window and a target whose window or object has gone.
  auto win = st().windows.find(w);
  if (win == st().windows.end()) return nullptr;
  auto obj = win->second.objects.find(o);
  return obj != win->second.objects.end() && obj->second.kind == KQ_POP_DA ? &obj->second : nullptr;
}
// Points into the shared state: the contents change with the next accepted event, so a caller that
// needs them longer must copy them.
const kq_attention* current_event() { return st().has_event ? &st().event : nullptr; }
}  // namespace kq::pop

namespace kq::pop {
// The door of the object calls for the calls kept in other files of the layer.
int32_t object_door(const char* fn, int32_t w, int32_t o, Object*& obj) { return door(fn, w, o, obj); }
}  // namespace kq::pop
