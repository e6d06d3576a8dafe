// Dialogue stand-in: the attention queue and the wait for an attention.
//
// The queue holds what a test or a host session typed ahead; DLM_attn_attn takes
// from its front. An attention the caller's mask does not allow is dropped with a
// trace line (as a real screen would ignore a pick where none is asked for). When the
// queue is empty the wait asks the host's waiter, if one is set (a window runs its
// event loop there until the person gives an attention); with none, or when the waiter
// gives nothing, it answers the function key so that every command loop ends.
#include <cstring>
#include <deque>

#include "kq/kqvmi_optional.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"

namespace {

std::deque<kq_attention>& queue() {
  static std::deque<kq_attention> q;
  return q;
}

kq_attention& last() {
  static kq_attention a{};
  return a;
}

constexpr int32_t kAnyKind = 0x200000;

// The menu of the last menu attention when it was not the current menu (0 otherwise).
int32_t g_other_menu = 0;
// Runs the host steps queued between attentions.
void (*g_runner)(const char*) = nullptr;

// Called with each attention as it is delivered (tests: checks after every attention).
void (*g_observer)(const kq_attention*) = nullptr;
// Asked for more attentions when a wait finds the queue empty (a window's event loop).
int32_t (*g_waiter)(int32_t mask) = nullptr;

int32_t mask_bit(int32_t kind) {
  switch (kind) {
    case KQ_ATTN_PICK: return 0x01;
    case KQ_ATTN_POINT: return 0x02;
    case KQ_ATTN_KEYIN: return 0x04;
    case KQ_ATTN_YES: return 0x08;
    case KQ_ATTN_POPUP: return 0x40;
    default: return 0;
  }
}

}  // namespace

KQ_EXPORT int32_t kq_attn_push(const kq_attention* a) {
  if (a == nullptr) return 1;
  try {
    kq_attention copy = *a;
    copy.text[KQ_ATTN_TEXT_MAX] = '\0';
    queue().push_back(copy);
  } catch (...) {
    return 1;
  }
  return 0;
}

KQ_EXPORT void kq_attn_set_observer(void (*observer)(const kq_attention*)) { g_observer = observer; }

KQ_EXPORT int32_t kq_attn_pending(void) { return static_cast<int32_t>(queue().size()); }

KQ_EXPORT int32_t kq_attn_front_kind(void) { return queue().empty() ? 0 : queue().front().kind; }

KQ_EXPORT void kq_attn_clear(void) {
  queue().clear();
  g_other_menu = 0;
  last() = kq_attention{};
}

KQ_EXPORT const kq_attention* kq_attn_last(void) { return &last(); }

KQ_EXPORT int32_t kq_attn_allowed(int32_t mask, int32_t kind) {
  if (kind == KQ_ATTN_MENU || kind == KQ_ATTN_FKEY) return 1;
  if (mask & kAnyKind) return 1;
  return (mask & mask_bit(kind)) != 0 ? 1 : 0;
}

KQ_EXPORT void kq_attn_set_runner(void (*runner)(const char* text)) { g_runner = runner; }

KQ_EXPORT void kq_attn_set_waiter(int32_t (*waiter)(int32_t mask)) { g_waiter = waiter; }

KQ_EXPORT int32_t DLM_attn_attn(int32_t mask, int32_t* record) {
  auto& q = queue();
  kq::pop::clear_event();
  // The waiter queues what the person gives; it is asked again after anything it queued
  // was consumed without ending the wait (a refused attention, a host step), and the
  // wait ends with the function key once it answers 0 with nothing queued.
  while (!q.empty() || (g_waiter != nullptr && g_waiter(mask) != 0 && !q.empty())) {
    kq_attention a = q.front();
    q.pop_front();
    if (a.kind == KQ_ATTN_RUN) {  // a host step: run while the waiting window is open
      kq_trace("attn", "run %s", a.text);
      if (g_runner != nullptr) g_runner(a.text);
      continue;
    }
    if (!kq_attn_allowed(mask, a.kind)) {
      kq_trace("attn", "%d skipped (mask 0x%X)", a.kind, static_cast<unsigned>(mask));
      continue;
    }
    // A pop-up event reaches only a shown window's visible, enabled object.
    if (a.kind == KQ_ATTN_POPUP && !kq::pop::accept_event(a)) continue;
    // A click into another drawing window makes it active; one not open is dropped.
    if (a.kind == KQ_ATTN_FKEY && a.detail == KQ_FKEV_WINDOW && kq_dwm_activate(a.number) != 0) {
      kq_trace("attn", "focus %d dropped: no such window", a.number);
      continue;
    }
    // A menu pick reaches only an enabled item and lights it in its own menu (0: the
    // current one); a pick in another menu is remembered as that menu's choice.
    int32_t other = 0;
    if (a.kind == KQ_ATTN_MENU && a.object > 0 && a.number > 0) {
      int32_t menu = a.menu > 0 ? a.menu : -1;
      if (kq_menu_item_enabled(menu, a.object, a.number) == 0) {
        kq_trace("attn", "menu %d/%d dropped: greyed", a.object, a.number);
        continue;
      }
      DLM_menu_change(menu, a.object, a.number);
      if (a.menu > 0 && a.menu != DLM_menu_getid()) other = a.menu;
    }
    g_other_menu = other;
    last() = a;
    kq_trace("attn", "%d number=%d", a.kind, a.number);
    if (g_observer != nullptr) g_observer(&last());
    if (record != nullptr) {
      record[0] = a.kind;
      record[1] = a.number;
      record[2] = a.object;
      record[3] = a.detail;
    }
    return a.kind;
  }
  kq_attention fkey{};
  fkey.kind = KQ_ATTN_FKEY;
  last() = fkey;
  g_other_menu = 0;
  kq_trace("attn", "6 (queue empty)");
  if (record != nullptr) {
    record[0] = KQ_ATTN_FKEY;
    record[1] = record[2] = record[3] = 0;
  }
  return KQ_ATTN_FKEY;
}

KQ_EXPORT int32_t DLM_attn_mnuslt(int32_t* field, int32_t* item) {
  if (field == nullptr || item == nullptr) return 1;
  if (last().kind != KQ_ATTN_MENU) {
    *field = *item = 0;
    return 1;
  }
  if (g_other_menu != 0) {  // a choice of another menu
    *field = *item = -1;
    return 0;
  }
  *field = last().object;
  *item = last().number;
  return 0;
}

KQ_EXPORT int32_t DLM_attn_fkevtype(void) {
  return last().kind == KQ_ATTN_FKEY && last().detail == KQ_FKEV_WINDOW ? KQ_FKEV_WINDOW : 0;
}

KQ_EXPORT int32_t kq_attn_other_menu(void) { return g_other_menu; }
KQ_EXPORT void kq_attn_other_menu_taken(int32_t menu) {
  if (menu == g_other_menu) g_other_menu = 0;
}

KQ_EXPORT int32_t DLM_attn_ind(double* point) {
  if (point == nullptr) return 1;
  point[0] = last().x;
  point[1] = last().y;
  return 0;
}

namespace {
bool picked(int32_t* element) {
  if (element == nullptr || (last().kind != KQ_ATTN_PICK && last().kind != KQ_ATTN_POPUP)) return false;
  if (last().model == 0 && last().element == 0) return false;
  element[0] = last().model;
  element[1] = last().element;
  return true;
}
}  // namespace

// The element of the last pick (or pop-up pick) with its type, the component under the
// cursor (a: its position in the element's model, 0 none) and the pick point; on
// anything else 1, with the element, the component and the point zeroed.
KQ_EXPORT int32_t DLM_attn_select(int32_t* element, int32_t* type, int32_t* a, int32_t* b, double* point) {
  int32_t e[2] = {0, 0};
  bool pick = picked(e);
  if (element != nullptr) element[0] = e[0], element[1] = e[1];
  if (type != nullptr) {
    type[0] = pick && C_mgqry_getgt != nullptr ? C_mgqry_getgt(e) : 0;
    type[1] = pick && C_mgqry_getsgt != nullptr ? C_mgqry_getsgt(e) : 0;  // 7: an angle dimension
  }
  if (a != nullptr) *a = pick && last().kind == KQ_ATTN_PICK ? last().component : 0;
  if (b != nullptr) *b = 0;
  if (point != nullptr) {
    point[0] = pick ? last().x : 0.0;
    point[1] = pick ? last().y : 0.0;
  }
  return pick ? 0 : 1;
}

// The part element that holds the last pick, outermost first: from the picked element
// up through each part header that owns it to the part element that places the header,
// while that element is itself owned by a part header. The pick itself when it lies in
// no part. The type pair is that element's. 1 (element zeroed) on anything but a pick.
KQ_EXPORT int32_t DLM_attn_selpart(int32_t* element, int32_t* type) {
  int32_t e[2] = {0, 0};
  const bool pick = picked(e);
  const bool store = C_mgqry_getvwptr != nullptr && C_meqry_getpaptr != nullptr && C_mgqry_getgt != nullptr;
  constexpr int32_t kPartHeader = 3410, kDepth = 64;  // no part nests deeper
  for (int32_t level = 0; pick && store && level < kDepth; ++level) {
    const int32_t owner[2] = {e[0], C_mgqry_getvwptr(e)};
    if (owner[1] == 0 || C_mgqry_getgt(owner) != kPartHeader) break;
    const int32_t part = C_meqry_getpaptr(owner);
    if (part == 0) break;
    e[1] = part;
  }
  if (element != nullptr) element[0] = e[0], element[1] = e[1];
  if (type != nullptr) {
    type[0] = pick && C_mgqry_getgt != nullptr ? C_mgqry_getgt(e) : 0;
    type[1] = pick && C_mgqry_getsgt != nullptr ? C_mgqry_getsgt(e) : 0;
  }
  return pick ? 0 : 1;
}

KQ_EXPORT int32_t DLM_msg_detect(int32_t* element) { return picked(element) ? 0 : 1; }

// The contour boundary of the last pick (mode 1): a pick of a part's contour element
// chooses the boundary whose outline passes nearest the pick point (numbered from 1 as
// the contour stores them). 0, or 1 when the last attention was no pick of a contour
// that holds a boundary.
KQ_EXPORT int32_t DLM_attn_seldata(int32_t mode, int32_t* number) {
  int32_t e[2] = {0, 0};
  if (mode != 1 || number == nullptr || last().kind != KQ_ATTN_PICK || !picked(e)) return 1;
  const double point[2] = {last().x, last().y};
  const int32_t n = kq::pop::nearest_contour_boundary(e, point);
  if (n < 1) return 1;
  *number = n;
  return 0;
}
