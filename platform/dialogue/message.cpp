// Dialogue stand-in: message lines, dialogs, the menu bar and debug output.
//
// Nothing is drawn: each call becomes a trace line that names the message or dialog
// by block and number with its inserts, the menu item and its new state, or the debug
// text. A dialog takes its answer from the queue the test or session filled, else
// its default button.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/trace.h"
#include "platform/os/fail.h"

namespace {

std::deque<int32_t>& answers() {
  static std::deque<int32_t> q;
  return q;
}

int32_t& debug_levels() {
  static int32_t mask = -1;
  return mask;
}

// Each menu keeps its own items: lit items by field, greyed items by (field, item),
// item -2 greying the whole field. Menu 0 is the current menu until one is set.
struct MenuState {
  std::map<int32_t, int32_t> lit;
  std::set<std::pair<int32_t, int32_t>> greyed;
};
std::map<int32_t, MenuState>& menus() {
  static std::map<int32_t, MenuState> m;
  return m;
}
int32_t& current_menu() {
  static int32_t id = 0;
  return id;
}
int32_t menu_of(int32_t menu) { return menu == -1 ? current_menu() : menu; }
std::map<int32_t, int32_t>& lit_items(int32_t menu = -1) { return menus()[menu_of(menu)].lit; }
std::set<std::pair<int32_t, int32_t>>& greyed_items(int32_t menu = -1) {
  return menus()[menu_of(menu)].greyed;
}

}  // namespace

// The inserts of a message or text as "a|b|c"; at most 16 inserts are read.
std::string kq::pop::format_inserts(const int32_t* ins) {
  std::string out;
  if (ins == nullptr) return out;
  for (int k = 0; k < 16 && ins[0] != 0; ++k) {
    if (!out.empty()) out += '|';
    char buf[64];
    switch (ins[0]) {
      case 1: {
        // A text insert: the text's pointer fills the two words after the type.
        const char* text = nullptr;
        std::memcpy(&text, ins + 1, sizeof text);
        out += text != nullptr ? text : "";
        ins += 1 + sizeof(text) / 4;
        break;
      }
      case 2:
        std::snprintf(buf, sizeof buf, "%d", ins[1]);
        out += buf;
        ins += 2;
        break;
      case 3: {
        double d;
        std::memcpy(&d, ins + 1, 8);
        std::snprintf(buf, sizeof buf, "%g", d);
        out += buf;
        ins += 3;
        break;
      }
      default:
        return out + "?";
    }
  }
  return out;
}


KQ_EXPORT void kq_dialog_answer(int32_t button) {
  try {
    answers().push_back(button);
  } catch (...) {
  }
}

KQ_EXPORT void kq_dialog_clear(void) { answers().clear(); }

KQ_EXPORT int32_t DLM_msg_pcmsgxb(int32_t block, int32_t number, const int32_t* inserts, int32_t /*flag*/) {
  try {
    kq_trace("msg", "%d/%d [%s]", block, number, kq::pop::format_inserts(inserts).c_str());
  } catch (...) {
  }
  kq::pop::show_message(block, number, inserts);
  return 0;
}

KQ_EXPORT int32_t DLM_msg_msgboxxb(int32_t block, int32_t number, int32_t set, int32_t dflt, int32_t /*flag*/) {
  int32_t code = 0;
  if (kq_fail_take("DLM_msg_msgboxxb", &code)) {
    kq_trace("dialog", "%d/%d not shown", block, number);
    return 0;
  }
  // The default is given as a button's bit; anything else defaults to the first button.
  int32_t button = 1;
  for (int32_t b = 1; b <= 6; ++b)
    if (dflt == 1 << (b - 1)) button = b;
  if (!answers().empty()) {
    button = answers().front();
    answers().pop_front();
  } else if (const int32_t bit = kq::pop::ask_dialog(block, number, set, dflt); bit != 0) {
    for (int32_t b = 1; b <= 6; ++b)
      if (bit == 1 << (b - 1)) button = b;
  }
  if (button < 1 || button > 6) button = 1;
  kq_trace("dialog", "%d/%d set=%d default=%d -> %d", block, number, set, dflt, button);
  return 1 << (button - 1);
}

KQ_EXPORT int32_t DLM_mbar_atchange(int32_t item, int32_t what, int32_t on) {
  kq_trace("menu", "%d %s=%d", item, what == 0 ? "check" : "enable", on);
  return 0;
}

KQ_EXPORT int32_t DLM_msg_clrlin(int32_t line) {
  kq_trace("msg", "clear-line %d", line);
  kq::pop::show_cleared(KQ_MSG_LINE_CLEARED, 0, line);
  return 0;
}

KQ_EXPORT int32_t DLM_msg_clrfldb(int32_t block, int32_t number) {
  kq_trace("msg", "clear %d/%d", block, number);
  kq::pop::show_cleared(KQ_MSG_FIELD_CLEARED, block, number);
  return 0;
}

KQ_EXPORT int32_t DLM_msg_mmdisp(void) {
  kq_trace("msg", "refresh");
  kq::pop::show_cleared(KQ_MSG_REFRESHED, 0, 0);
  return 0;
}

KQ_EXPORT int32_t DLM_menu_setid(int32_t menu) {
  if (menu < 0) return 1;
  current_menu() = menu;
  kq_attn_other_menu_taken(menu);
  kq_trace("menu", "current %d", menu);
  return 0;
}

KQ_EXPORT int32_t DLM_menu_getid(void) { return current_menu(); }

KQ_EXPORT int32_t DLM_menu_query(int32_t field) {
  // The last menu attention chose in another menu: every field of this one says so.
  if (kq_attn_other_menu() != 0) return -1;
  try {
    auto& lit = lit_items();
    auto it = lit.find(field);
    return it == lit.end() ? 0 : it->second;
  } catch (...) {
    return 0;
  }
}

KQ_EXPORT int32_t DLM_menu_change(int32_t menu, int32_t field, int32_t item) {
  try {
    if (item == 0) lit_items(menu).erase(field);
    else lit_items(menu)[field] = item;
    kq_trace("menu", "change %d field %d lit=%d", menu, field, item);
  } catch (...) {
  }
  return 0;
}

KQ_EXPORT int32_t DLM_menu_enabled(int32_t on, int32_t menu, int32_t field, int32_t item) {
  try {
    auto& g = greyed_items(menu);
    if (item == -2) {  // the whole field
      for (auto it = g.begin(); it != g.end();) it = it->first == field ? g.erase(it) : std::next(it);
      if (on == 0) g.insert({field, -2});
    } else if (on == 0) {
      g.insert({field, item});
    } else {
      g.erase({field, item});
    }
    kq_trace("menu", "%s %d field %d item %d", on == 0 ? "grey" : "enable", menu, field, item);
  } catch (...) {
  }
  return 0;
}

KQ_EXPORT int32_t kq_menu_is_enabled(int32_t field, int32_t item) {
  return kq_menu_item_enabled(-1, field, item);
}

KQ_EXPORT int32_t kq_menu_item_enabled(int32_t menu, int32_t field, int32_t item) {
  try {
    const auto& g = greyed_items(menu);
    return g.count({field, item}) == 0 && g.count({field, -2}) == 0 ? 1 : 0;
  } catch (...) {
    return 1;
  }
}

KQ_EXPORT void kq_menu_light(int32_t field, int32_t item) {
  try {
    lit_items()[field] = item;
    kq_trace("menu", "field %d lit=%d", field, item);
  } catch (...) {
  }
}

// The menus of a menu block are shown afresh when a block is opened again: closing the
// last open menu block forgets every menu's lit and greyed items.
static std::map<int32_t, MenuState>& menus_at_close() {
  static std::map<int32_t, MenuState> m;
  return m;
}
KQ_EXPORT void kq_menu_forget_all(void) {
  menus_at_close().swap(menus());
  menus().clear();
  kq_trace("menu", "items forgotten");
}

// The lit and greyed items of a menu as "lit F=I ... greyed F/I ..." (I -2: the whole
// field); a menu with none while no menu block is open is described as it was when the
// last one closed; 1 when the menu has no state.
KQ_EXPORT int32_t kq_menu_describe(int32_t menu, char* out, int32_t size) {
  if (out == nullptr || size < 1) return 1;
  out[0] = '\0';
  try {
    const int32_t id = menu_of(menu);
    auto it = menus().find(id);
    const bool live = it != menus().end() && (!it->second.lit.empty() || !it->second.greyed.empty());
    if (!live && kq_dlg_block_depth(0) == 0 && menus_at_close().count(id) != 0) it = menus_at_close().find(id);
    else if (it == menus().end()) return 1;
    std::string text = "lit";
    for (const auto& [field, item] : it->second.lit) text += " " + std::to_string(field) + "=" + std::to_string(item);
    text += " greyed";
    for (const auto& [field, item] : it->second.greyed) text += " " + std::to_string(field) + "/" + std::to_string(item);
    std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
  } catch (...) {
    return 1;
  }
  return 0;
}

KQ_EXPORT void DLM_debug_printf(int32_t level, const char* format, ...) {
  if (format == nullptr || (level & debug_levels()) == 0) return;
  char body[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(body, sizeof body, format, ap);
  va_end(ap);
  // One trace line per output line; a trailing newline ends the last.
  std::string text = body;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    kq_trace("debug", "%d %s", level, text.substr(start, end - start).c_str());
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

KQ_EXPORT void kq_debug_set_levels(int32_t mask) { debug_levels() = mask; }

KQ_EXPORT void kq_dialogue_reset(void) {
  kq_trace_clear();
  kq_attn_clear();
  kq_dialog_clear();
  debug_levels() = -1;
  menus().clear();
  menus_at_close().clear();
  current_menu() = 0;
  kq_dwm_reset();
  kq_dlg_blocks_reset();
  kq_pop_reset();
  kq_mbar_clear();
}
