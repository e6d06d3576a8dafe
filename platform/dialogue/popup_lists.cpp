// Dialogue stand-in: the list objects of pop-up windows (KQPOP1): lines added,
// deleted, chosen and highlighted, the list's position and width, two-column lists,
// and the window-open query. Windows, objects and the doors every call goes through are
// in popup.cpp.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kq/sjis.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"

using namespace kq::pop;

// ---- lists ----

namespace {
// The common entry check of the list calls: a non-zero result goes straight back to the caller,
// and obj may be used only after a 0. The kind test comes after object_door because it reads
// through the pointer that call fills in.
int32_t list_door(const char* fn, int32_t w, int32_t o, Object*& obj) {
  if (int32_t r = object_door(fn, w, o, obj)) return r;
  if (obj->kind != KQ_POP_LST) return wrong_kind(fn, w, o);
  return 0;
}
// Line numbers are 1-based, so an empty list has no valid line. A null pointer is refused here
// too, which lets callers read *line once this has returned true.
bool has_line(const Object* obj, const int32_t* line) {
  return line != nullptr && *line >= 1 && *line <= static_cast<int32_t>(obj->lines.size());
}
}  // namespace

KQ_EXPORT int32_t DLM_pop_LBoxAddEnd(int32_t w, int32_t o, const char* text) {
  return guarded([&]() -> int32_t {
    Object* obj;
    if (int32_t r = list_door("DLM_pop_LBoxAddEnd", w, o, obj)) return r;
    if (text == nullptr) return bad_arg("DLM_pop_LBoxAddEnd", w, o);
    // Looking one byte past the limit is enough to tell a text of exactly KQ_POP_LINE_MAX bytes,
    // which is taken, from a longer one, without scanning the rest. An overlong text gets the same
    // result as a full list and is not cut.
    std::size_t len = strnlen(text, KQ_POP_LINE_MAX + 1);
    if (len > KQ_POP_LINE_MAX || obj->lines.size() >= KQ_POP_LIST_MAX) {
      kq_trace("pop", "list-full %d/%d", w, o);
      return KQ_POP_E_FULL;
    }
    obj->lines.emplace_back(text, len);
    kq_trace("pop", "list-add %d/%d %d %s", w, o, static_cast<int32_t>(obj->lines.size()), shown(obj->lines.back()).c_str());
    return 0;
  });
}

// Two forms are accepted: 0, 0 empties the whole list, and a valid line number with count 0
// removes that one line. A non-zero count is refused, so count is not a number of lines to delete.
KQ_EXPORT int32_t DLM_pop_DelListItem(int32_t w, int32_t o, int32_t first, int32_t count) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_DelListItem", w, o, obj)) return r;
  if (first == 0 && count == 0) {
    obj->lines.clear();
    obj->second.clear();
    obj->highlights.clear();
    obj->chosen = 0;
    obj->top = 1;
    kq_trace("pop", "list-clear %d/%d", w, o);
    return 0;
  }
  if (!has_line(obj, &first) || count != 0) return bad_arg("DLM_pop_DelListItem", w, o);
  obj->lines.erase(obj->lines.begin() + (first - 1));
  // The second column can be shorter than the first, since DLM_pop_LBoxAddEnd does not extend it.
  // Where an entry exists it must go together with its line, or later rows would pair with the
  // wrong text.
  if (static_cast<std::size_t>(first) <= obj->second.size()) obj->second.erase(obj->second.begin() + (first - 1));
  std::set<int32_t> moved;
  for (int32_t h : obj->highlights)
    if (h != first) moved.insert(h > first ? h - 1 : h);
  obj->highlights = moved;
  if (obj->chosen == first) obj->chosen = 0;
  else if (obj->chosen > first) --obj->chosen;
  kq_trace("pop", "list-delete %d/%d %d", w, o, first);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SelListItem(int32_t w, int32_t o, int32_t* line, char* buffer) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_SelListItem", w, o, obj)) return r;
  if (line == nullptr || buffer == nullptr) return bad_arg("DLM_pop_SelListItem", w, o);
  *line = obj->chosen;
  buffer[0] = '\0';
  if (obj->chosen >= 1) {
    const std::string& t = obj->lines[static_cast<std::size_t>(obj->chosen - 1)];
    std::memcpy(buffer, t.c_str(), t.size() + 1);
  }
  return 0;
}

// Code 3 adds the line in a list that allows several highlights and replaces the old one
// otherwise; 5 replaces in either mode; 8 takes the highlight off, and does nothing to a line that
// had none.
KQ_EXPORT int32_t DLM_pop_SetListHighlight(int32_t w, int32_t o, int32_t how, const int32_t* line) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_SetListHighlight", w, o, obj)) return r;
  if ((how != 3 && how != 5 && how != 8) || !has_line(obj, line)) return bad_arg("DLM_pop_SetListHighlight", w, o);
  if (how == 3 || how == 5) {
    if (!obj->multi || how == 5) obj->highlights.clear();  // 5: the line alone
    obj->highlights.insert(*line);
  } else {
    obj->highlights.erase(*line);
  }
  kq_trace("pop", "highlight %d/%d %d %s", w, o, *line, how == 8 ? "off" : "on");
  return 0;
}

KQ_EXPORT int32_t DLM_pop_GetListHighlightCount(int32_t w, int32_t o, int32_t* count) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_GetListHighlightCount", w, o, obj)) return r;
  if (count == nullptr) return bad_arg("DLM_pop_GetListHighlightCount", w, o);
  *count = static_cast<int32_t>(obj->highlights.size());
  return 0;
}

// The set is ordered, so with several lines highlighted the lowest number is given. No highlight
// is -1 here but 0 in DLM_pop_GetListHighlightPos.
KQ_EXPORT int32_t DLM_pop_GetListHighlight(int32_t w, int32_t o, int32_t* line) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_GetListHighlight", w, o, obj)) return r;
  if (line == nullptr) return bad_arg("DLM_pop_GetListHighlight", w, o);
  *line = obj->highlights.empty() ? -1 : *obj->highlights.begin();
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetListPosition(int32_t w, int32_t o, int32_t mode, int32_t b, const int32_t* line) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_SetListPosition", w, o, obj)) return r;
  if (!has_line(obj, line)) return bad_arg("DLM_pop_SetListPosition", w, o);
  // Only the line is stored; mode and b go no further than the trace.
  obj->top = *line;
  kq_trace("pop", "list-top %d/%d %d (%d, %d)", w, o, *line, mode, b);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetListWidth(int32_t w, int32_t o, int32_t pixels) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_SetListWidth", w, o, obj)) return r;
  if (pixels < 0) return bad_arg("DLM_pop_SetListWidth", w, o);
  obj->width = pixels;
  kq_trace("pop", "list-width %d/%d %d", w, o, pixels);
  return 0;
}

// ---- two-column lists and window queries ----
//
// AddListItem2 hands over one column of count rows, each row kROW bytes holding a
// terminated text (the rest zero): column 1 appends count lines, column 2 gives the
// first count lines that have no second column yet theirs (appending lines when the
// list is shorter). GetListItem reads a line's column; GetListHighlightPos the
// highlighted line (0 none); SelListFlag sets the choice mode (4 one line at a time);
// QryWindowOpen answers 1 while a window is made.

namespace {
constexpr std::size_t kRow = 513;
}

KQ_EXPORT int32_t DLM_pop_AddListItem2(int32_t w, int32_t o, int32_t count, const char* rows, int32_t column) {
  return guarded([&]() -> int32_t {
    Object* obj;
    if (int32_t r = list_door("DLM_pop_AddListItem2", w, o, obj)) return r;
    // The sign must be tested before the casts to std::size_t below, where a negative count would
    // become a huge one. A null rows is accepted only with count 0.
    if (count < 0 || (count > 0 && rows == nullptr) || (column != 1 && column != 2))
      return bad_arg("DLM_pop_AddListItem2", w, o);
    std::size_t have = obj->lines.size();
    if (column == 1 && have + static_cast<std::size_t>(count) > KQ_POP_LIST_MAX) return KQ_POP_E_FULL;
    if (column == 2 && static_cast<std::size_t>(count) > KQ_POP_LIST_MAX) return KQ_POP_E_FULL;
    // Brings the second column up to the length of the first, padding with empty texts, so that
    // the search below sees each line and both columns grow in step afterwards.
    obj->second.resize(obj->lines.size());
    std::size_t at = 0;
    if (column == 2)
      while (at < obj->second.size() && !obj->second[at].empty()) ++at;
    for (int32_t i = 0; i < count; ++i) {
      const char* row = rows + static_cast<std::size_t>(i) * kRow;
      // A row without a terminator is cut at 512 bytes, so the read never runs into the next row.
      std::string text(row, strnlen(row, kRow - 1));
      if (column == 1) {
        obj->lines.push_back(text);
        obj->second.emplace_back();
        kq_trace("pop", "list-add %d/%d %d %s", w, o, static_cast<int32_t>(obj->lines.size()), shown(text).c_str());
      } else {
        if (at >= obj->lines.size()) {
          obj->lines.emplace_back();
          obj->second.emplace_back();
        }
        obj->second[at] = text;
        kq_trace("pop", "list-column %d/%d %d %s", w, o, static_cast<int32_t>(at + 1), shown(text).c_str());
        ++at;
      }
    }
    return 0;
  });
}

// position holds two words, the 1-based line and then the column, 1 or 2. A line that has no
// second column gives an empty text, not an error.
KQ_EXPORT int32_t DLM_pop_GetListItem(int32_t w, int32_t o, const int32_t* position, char* text) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_GetListItem", w, o, obj)) return r;
  if (position == nullptr || text == nullptr || !has_line(obj, &position[0]) ||
      (position[1] != 1 && position[1] != 2))
    return bad_arg("DLM_pop_GetListItem", w, o);
  std::size_t i = static_cast<std::size_t>(position[0] - 1);
  const std::string empty;
  const std::string& t = position[1] == 1 ? obj->lines[i] : (i < obj->second.size() ? obj->second[i] : empty);
  // At most 512 bytes and a terminator are written, so text needs room for up to 513 bytes; longer
  // lines are cut.
  std::size_t n = std::min(t.size(), kRow - 1);
  std::memcpy(text, t.data(), n);
  text[n] = '\0';
  return 0;
}

KQ_EXPORT int32_t DLM_pop_GetListHighlightPos(int32_t w, int32_t o, int32_t* line) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_GetListHighlightPos", w, o, obj)) return r;
  if (line == nullptr) return bad_arg("DLM_pop_GetListHighlightPos", w, o);
  *line = obj->highlights.empty() ? 0 : *obj->highlights.begin();
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SelListFlag(int32_t w, int32_t o, int32_t mode) {
  Object* obj;
  if (int32_t r = list_door("DLM_pop_SelListFlag", w, o, obj)) return r;
  // Modes 0 and 4 allow one highlight, any other value several.
  obj->multi = mode != 4 && mode != 0;
  // Going back to single choice must not leave several lines highlighted, so only the lowest
  // stays: 3, 5 and 9 become 3.
  if (!obj->multi && obj->highlights.size() > 1) {
    int32_t keep = *obj->highlights.begin();
    obj->highlights = {keep};
  }
  kq_trace("pop", "list-mode %d/%d %d", w, o, mode);
  return 0;
}

// A window that exists but is not shown also answers 1, as the shown flag is not looked at.
KQ_EXPORT int32_t DLM_pop_QryWindowOpen(int32_t w) { return window(w) != nullptr ? 1 : 0; }

