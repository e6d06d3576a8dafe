// Dialogue stand-in: what a host with a screen shows. The message lines and dialogs are
// told to the host's observer and asker when it has set them (a drafting window); the
// pop-up windows are read through views of the live windows. Without an observer or
// asker nothing here runs beyond a null test, so sessions and tests see only the trace.
#include <cstdint>
#include <string>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"

namespace {

void (*g_observer)(const kq_msg_shown*) = nullptr;
int32_t (*g_asker)(int32_t, int32_t, int32_t, int32_t, const char*) = nullptr;

}  // namespace

KQ_EXPORT void kq_msg_set_observer(void (*observer)(const struct kq_msg_shown*)) { g_observer = observer; }

KQ_EXPORT void kq_dialog_set_asker(int32_t (*asker)(int32_t, int32_t, int32_t, int32_t, const char*)) {
  g_asker = asker;
}

namespace {

// The words one typed insert takes: its type word and its value.
int32_t insert_words(int32_t type) { return type == 2 ? 2 : type == 3 ? 3 : 1 + static_cast<int32_t>(sizeof(char*) / 4); }

// A message text whose inserts go where its runs of '^' stand: each run takes the next
// insert's value; inserts left over are appended as " [a|b]", runs left over stay.
std::string fill_runs(const std::string& text, const int32_t* inserts) {
  std::string out;
  const int32_t* ins = inserts;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '^' || ins[0] < 1 || ins[0] > 3) {
      out += text[i++];
      continue;
    }
    while (i < text.size() && text[i] == '^') ++i;
    int32_t one[8] = {};
    const int32_t words = insert_words(ins[0]);
    for (int32_t k = 0; k < words; ++k) one[k] = ins[k];
    out += kq::pop::format_inserts(one);
    ins += words;
  }
  if (ins[0] >= 1 && ins[0] <= 3) out += " [" + kq::pop::format_inserts(ins) + "]";
  return out;
}

}  // namespace

void kq::pop::show_message(int32_t block, int32_t number, const int32_t* inserts) {
  if (g_observer == nullptr) return;
  try {
    const int32_t b = block != 0 ? block : kq_dlg_block_current(1);
    const std::string plain = catalogue_text(b, number, nullptr);
    // Inserts that say nothing (an empty text) leave the text as it stands.
    const bool any = inserts != nullptr && inserts[0] != 0 && !format_inserts(inserts).empty();
    const bool runs = any && plain.find('^') != std::string::npos;
    const std::string text = runs ? fill_runs(plain, inserts) : any ? catalogue_text(b, number, inserts) : plain;
    const kq_msg_shown m{KQ_MSG_SHOWN, b, number, text.c_str()};
    g_observer(&m);
  } catch (...) {
  }
}

void kq::pop::show_cleared(int32_t what, int32_t block, int32_t number) {
  if (g_observer == nullptr) return;
  const kq_msg_shown m{what, what == KQ_MSG_FIELD_CLEARED && block == 0 ? kq_dlg_block_current(1) : block, number, ""};
  g_observer(&m);
}

int32_t kq::pop::ask_dialog(int32_t block, int32_t number, int32_t set, int32_t dflt) {
  if (g_asker == nullptr) return 0;
  try {
    const std::string text = catalogue_text(block, number, nullptr);
    const int32_t bit = g_asker(block, number, set, dflt, text.c_str());
    // Only one button's bit is an answer.
    for (int32_t b = 0; b < 6; ++b)
      if (bit == 1 << b) return bit;
  } catch (...) {
  }
  return 0;
}

KQ_EXPORT int32_t kq_pop_shown_windows(int32_t* numbers, int32_t max) {
  int32_t count = 0;
  for (int32_t w = 1; w <= 999; ++w) {
    const kq::pop::Window* win = kq::pop::window(w);
    if (win == nullptr || !win->shown) continue;
    if (numbers != nullptr && count < max) numbers[count] = w;
    ++count;
  }
  return count;
}

KQ_EXPORT int32_t kq_pop_window_objects(int32_t w, int32_t* objects, int32_t max, const char** title) {
  const kq::pop::Window* win = kq::pop::window(w);
  if (win == nullptr) return -1;
  if (title != nullptr) *title = win->label.c_str();
  int32_t count = 0;
  for (const auto& entry : win->objects) {
    if (objects != nullptr && count < max) objects[count] = entry.first;
    ++count;
  }
  return count;
}

KQ_EXPORT int32_t kq_pop_object_view(int32_t w, int32_t o, struct kq_pop_object_state* out) {
  const kq::pop::Window* win = kq::pop::window(w);
  if (win == nullptr) return KQ_POP_E_WINDOW;
  const auto it = win->objects.find(o);
  if (it == win->objects.end()) return KQ_POP_E_OBJECT;
  if (out == nullptr) return KQ_POP_E_ARG;
  const kq::pop::Object& b = it->second;
  *out = kq_pop_object_state{b.kind,       b.rect.x,    b.rect.y, b.rect.w,     b.rect.h,
                            b.visible,    b.enabled,   b.button, static_cast<int32_t>(b.lines.size()),
                            b.top,        b.chosen,    b.pictures, b.marked,   b.label.c_str(),
                            b.keyin.c_str()};
  return 0;
}

KQ_EXPORT const char* kq_pop_list_line(int32_t w, int32_t o, int32_t line, int32_t column, int32_t* highlighted) {
  const kq::pop::Window* win = kq::pop::window(w);
  if (win == nullptr) return nullptr;
  const auto it = win->objects.find(o);
  if (it == win->objects.end() || line < 1 || static_cast<size_t>(line) > it->second.lines.size()) return nullptr;
  const kq::pop::Object& list = it->second;
  if (highlighted != nullptr) *highlighted = list.highlights.count(line) != 0 ? 1 : 0;
  const size_t i = static_cast<size_t>(line - 1);
  if (column == 1) return list.lines[i].c_str();
  if (column == 2) return i < list.second.size() ? list.second[i].c_str() : nullptr;
  return nullptr;
}
