// Drawing-manager layer: the bill-of-materials calls of the second parts library
// (parts_bom.h). The formats and the table's rows are given by tests and the host;
// the table is "drawn" as trace lines into drawing area 6 of the BOM window.
#include "platform/dm/parts_bom.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"

namespace {

// One instance serves every call here: the kq_parts2_ setters fill it and the C_parts_ calls read
// it. Formats are stored from index 0 but numbered from 1 by callers.
struct State {
  std::vector<std::array<unsigned char, KQ_BOM_FORMAT>> formats;
  std::vector<std::pair<std::string, int32_t>> rows;
  std::map<int32_t, std::string> texts;
  int32_t format = 0;
};

State& st() {
  static State s;
  return s;
}

bool armed(const char* name, int32_t* code) { return kq_fail_take(name, code) != 0; }

// The four editing calls differ only in the name they trace and fail under. An injected code is
// returned as given, 0 included, whereas the other calls turn 0 into 1.
int32_t edit_mode(const char* name, int32_t window) {
  kq_trace("parts2", "%s(%d)", name, window);
  int32_t code = 0;
  if (armed(name, &code)) return code;
  int32_t att[16] = {};
  DLM_attn_attn(0x40, att);
  switch (att[0]) {
    case 10: return 10;
    case 5: return 5;
    case 6: return 6;
    default: return 0;
  }
}

}  // namespace

KQ_EXPORT int32_t C_parts_gtbomcnt(int32_t* count) {
  // Cleared before the failure check, so a failed call leaves 0 rather than an old count.
  if (count != nullptr) *count = 0;
  int32_t code = 0;
  if (armed("C_parts_gtbomcnt", &code)) return code != 0 ? code : 1;
  if (count != nullptr) *count = static_cast<int32_t>(st().formats.size());
  return 0;
}

KQ_EXPORT int32_t C_parts_gtbomdt(int32_t from, int32_t count, int32_t* loaded, unsigned char* array) {
  kq_trace("parts2", "C_parts_gtbomdt(%d, %d)", from, count);
  if (loaded != nullptr) *loaded = 0;
  int32_t code = 0;
  if (armed("C_parts_gtbomdt", &code)) return code != 0 ? code : 1;
  // The array must have room for count records of KQ_BOM_FORMAT bytes; its size is not passed in.
  if (loaded == nullptr || array == nullptr || from < 1) return 1;
  int32_t n = 0;
  // Stops at the last stored format, which is no failure: with 3 formats, from 2 and count 5 copy
  // formats 2 and 3, loaded becomes 2 and the result is 0.
  for (int32_t i = from; i < from + count && static_cast<std::size_t>(i) <= st().formats.size(); ++i, ++n)
    std::memcpy(array + KQ_BOM_FORMAT * static_cast<std::size_t>(n), st().formats[static_cast<std::size_t>(i) - 1].data(),
                KQ_BOM_FORMAT);
  *loaded = n;
  return 0;
}

KQ_EXPORT int32_t C_parts_tblinit(void) {
  kq_trace("parts2", "C_parts_tblinit()");
  // Drops only the chosen number; the stored formats and rows stay.
  st().format = 0;
  return 0;
}

KQ_EXPORT int32_t C_parts_tblset(int32_t number, const unsigned char* format) {
  // The record's text at byte 150 is traced up to 20 bytes, so it needs no terminator when it
  // fills them.
  kq_trace("parts2", "C_parts_tblset(%d, \"%.20s\")", number,
           format != nullptr ? reinterpret_cast<const char*>(format) + 150 : "");
  // The number is kept without being looked up among the stored formats, and the record itself is
  // not copied.
  st().format = number;
  return 0;
}

KQ_EXPORT int32_t C_parts_mkbomtbl(int32_t window, void*) {
  kq_trace("parts2", "C_parts_mkbomtbl(%d)", window);
  int32_t code = 0;
  if (armed("C_parts_mkbomtbl", &code)) return code != 0 ? code : 1;
  // The area is made active before any row goes out; if that is refused, no row is traced.
  if (DLM_pop_ChgDrawActive(window, 6) != 0) return 1;
  int32_t seq = 0;
  for (const auto& r : st().rows) kq_trace("parts2", "bom row %d %s %d", ++seq, r.first.c_str(), r.second);
  return 0;
}

KQ_EXPORT int32_t C_parts_tbledit(int32_t window) { return edit_mode("C_parts_tbledit", window); }
KQ_EXPORT int32_t C_parts_tbladd(int32_t window) { return edit_mode("C_parts_tbladd", window); }
KQ_EXPORT int32_t C_parts_tblmove(int32_t window) { return edit_mode("C_parts_tblmove", window); }
KQ_EXPORT int32_t C_parts_tbldelet(int32_t window) { return edit_mode("C_parts_tbldelet", window); }

KQ_EXPORT int32_t C_parts_tbloutpt(void) {
  kq_trace("parts2", "C_parts_tbloutpt()");
  return 0;
}

KQ_EXPORT int32_t C_parts_tbldetl(int32_t value) {
  kq_trace("parts2", "C_parts_tbldetl(%d)", value);
  return 0;
}

// Loops until a menu item, the function key or the yes key ends it; button events only change
// settings and wait again, so choices made before a later exit stay in the caller's array.
KQ_EXPORT int32_t C_parts_tbllsout(int32_t* signal, int32_t window, void*, int32_t* settings) {
  kq_trace("parts2", "C_parts_tbllsout(%d)", window);
  int32_t dummy = 0;
  // Lets every exit below store its signal without testing for null.
  if (signal == nullptr) signal = &dummy;
  for (;;) {
    int32_t att[16] = {};
    DLM_attn_attn(0x48, att);
    if (att[0] == 5) return *signal = 31, 0;
    if (att[0] == 6) return *signal = 33, 0;
    if (att[0] == 4) {
      char path[257] = {};
      DLM_pop_GetKeyinText(window, 9, path);
      // An empty key-in is treated like a file that cannot be opened: signal 34, result 0, nothing
      // written.
      FILE* out = path[0] != '\0' ? kq_os_fopen(path, "w") : nullptr;
      if (out == nullptr) {
        kq_trace("parts2", "list out refused: \"%s\"", path);
        return *signal = 34, 0;
      }
      int32_t seq = 0;
      // One line a row, tab-separated: sequence from 1, part id, quantity.
      for (const auto& r : st().rows) std::fprintf(out, "%d\t%s\t%d\n", ++seq, r.first.c_str(), r.second);
      std::fclose(out);
      *signal = 0;
      return 1;
    }
    if (att[0] != 10) continue;
    int32_t w = 0, o = 0, type = 0;
    DLM_pop_QryEventType(&w, &o, &type);
    // Events of other windows, or of another type than 4, are dropped and the wait goes on.
    if (w != window || type != 4) continue;
    if (settings == nullptr) continue;
    // Button 3, for example, stores 2.
    if (o >= 2 && o <= 4) settings[1] = o - 1;
    // Any value other than 1 becomes 1, so an unset heading switch is turned on by the first
    // press.
    if (o == 7) settings[0] = settings[0] == 1 ? 0 : 1;
  }
}

KQ_EXPORT int32_t C_parts_bomini(void) {
  kq_trace("parts2", "C_parts_bomini()");
  return 0;
}

KQ_EXPORT int32_t C_parts_tbitmctl(int32_t operation, int32_t object, char* text) {
  if (text == nullptr) return 1;
  // Emptied before the checks, so a refused operation or object still leaves a terminated string.
  text[0] = '\0';
  if (operation != 31 || (object != 5 && object != 6 && object != 9)) return 1;
  // An object never given a text yields an empty string and result 0; longer texts are cut to 256
  // bytes.
  std::snprintf(text, 257, "%s", st().texts[object].c_str());
  return 0;
}

KQ_EXPORT int32_t kq_parts2_add_bomformat(const unsigned char* format) {
  if (format == nullptr) return 0;
  std::array<unsigned char, KQ_BOM_FORMAT> f;
  std::memcpy(f.data(), format, f.size());
  st().formats.push_back(f);
  // The new count is also the number by which C_parts_gtbomdt finds this format; a null format
  // returns 0.
  return static_cast<int32_t>(st().formats.size());
}

// Replaces all earlier rows; a null array leaves the table empty, and a null id becomes an empty
// one.
KQ_EXPORT void kq_parts2_set_bom_rows(const char* const* ids, const int32_t* quantities, int32_t count) {
  st().rows.clear();
  for (int32_t i = 0; ids != nullptr && quantities != nullptr && i < count; ++i)
    st().rows.emplace_back(ids[i] != nullptr ? ids[i] : "", quantities[i]);
}

KQ_EXPORT void kq_parts2_set_bom_text(int32_t object, const char* text) { st().texts[object] = text ? text : ""; }
KQ_EXPORT int32_t kq_parts2_bom_format(void) { return st().format; }
KQ_EXPORT void kq_parts2_bom_reset(void) { st() = State{}; }
