// Dialogue stand-in: the menu and message blocks a command opens, the clearing of a
// message's field, and the key-in readers of the attention last delivered.
//
// Blocks are stacks like the text blocks: setblock pushes, endblock pops only the
// innermost block (anything else is refused with 1, traced, nothing changed). Opens
// and closes are counted per kind for the tests (kq_dlg_block_opens/closes). Closing
// the last menu block forgets the lit and greyed items of every menu: the next command
// finds its menus as they are first shown.
//
// Key-ins read the text of the last attention when it was a key-in (kind 3); any other
// attention gives nothing (count 0, length -1, status 1). Numbers are separated by
// commas or blanks; reading stops at the first word that is not a finite number (nan
// and inf count as no value).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"

namespace {

struct Blocks {
  std::vector<int32_t> open;
  int32_t opens = 0, closes = 0;
};
Blocks g_blocks[2];  // 0 menu blocks, 1 message blocks
const char* const kBlockKind[2] = {"menu", "msg"};

int32_t set_block(int which, int32_t block) {
  try {
    g_blocks[which].open.push_back(block);
  } catch (...) {
    return 1;
  }
  ++g_blocks[which].opens;
  kq_trace(kBlockKind[which], "block %d open", block);
  return 0;
}

int32_t end_block(int which, int32_t block) {
  auto& b = g_blocks[which];
  if (b.open.empty() || b.open.back() != block) {
    kq_trace(kBlockKind[which], "block %d end refused: not the innermost", block);
    return 1;
  }
  b.open.pop_back();
  ++b.closes;
  kq_trace(kBlockKind[which], "block %d closed", block);
  if (which == 0 && b.open.empty()) kq_menu_forget_all();
  return 0;
}

// The keyed text of the last attention, null when it was not a key-in.
const char* keyed_text() {
  const kq_attention* a = kq_attn_last();
  return a != nullptr && a->kind == KQ_ATTN_KEYIN ? a->text : nullptr;
}

// Up to max finite numbers of the keyed text.
int32_t read_numbers(int32_t max, double* out) {
  const char* p = keyed_text();
  int32_t n = 0;
  if (p == nullptr) return 0;
  while (n < max) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    if (*p == '\0') break;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v) || errno == ERANGE) break;
    if (*end != '\0' && *end != ' ' && *end != ',' && *end != '\t') break;
    out[n++] = v;
    p = end;
  }
  return n;
}

}  // namespace

KQ_EXPORT int32_t DLM_menu_setblock(int32_t block) { return set_block(0, block); }
KQ_EXPORT int32_t DLM_menu_endblock(int32_t block) { return end_block(0, block); }
KQ_EXPORT int32_t DLM_msg_setblock(int32_t block) { return set_block(1, block); }
KQ_EXPORT int32_t DLM_msg_endblock(int32_t block) { return end_block(1, block); }

KQ_EXPORT int32_t kq_dlg_block_opens(int32_t which) { return which == 0 || which == 1 ? g_blocks[which].opens : 0; }
KQ_EXPORT int32_t kq_dlg_block_closes(int32_t which) { return which == 0 || which == 1 ? g_blocks[which].closes : 0; }
KQ_EXPORT int32_t kq_dlg_block_depth(int32_t which) {
  return which == 0 || which == 1 ? static_cast<int32_t>(g_blocks[which].open.size()) : 0;
}
KQ_EXPORT int32_t kq_dlg_block_current(int32_t which) {
  return (which == 0 || which == 1) && !g_blocks[which].open.empty() ? g_blocks[which].open.back() : 0;
}
KQ_EXPORT void kq_dlg_blocks_reset(void) {
  for (auto& b : g_blocks) {
    b.open.clear();
    b.opens = b.closes = 0;
  }
}

KQ_EXPORT int32_t DLM_msg_clrfld(int32_t number) {
  kq_trace("msg", "clear current/%d", number);
  kq::pop::show_cleared(KQ_MSG_FIELD_CLEARED, 0, number);
  return 0;
}

// Numbers of a keyed text with commas are read by position: field i (cut at the
// commas, blanks around it ignored) is value i; an empty field keeps the caller's value
// and still counts, so ",5" gives count 2 with value 1 kept. A field that is no finite
// number ends the reading there. Without a comma, blanks separate the numbers. A text
// holding no number gives count 0.
KQ_EXPORT int32_t DLM_attn_keydbl(int32_t max, int32_t* count, double* values) {
  if (count == nullptr) return 1;
  *count = 0;
  if (values == nullptr || max < 1) return 1;
  const char* t = keyed_text();
  if (t != nullptr && std::strchr(t, ',') != nullptr) {
    int32_t fields = 0, numbers = 0;
    for (const char* p = t; fields < max;) {
      while (*p == ' ' || *p == '\t') ++p;
      if (*p == ',' || *p == '\0') {
        ++fields;  // an empty field: the value stays
      } else {
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(p, &end);
        if (end == p || !std::isfinite(v) || errno == ERANGE) break;
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != ',' && *p != '\0') break;
        values[fields++] = v;
        ++numbers;
      }
      if (*p != ',') break;
      ++p;
    }
    *count = numbers > 0 ? fields : 0;
    return numbers > 0 ? 0 : 1;
  }
  double got[16];
  const int32_t n = read_numbers(max < 16 ? max : 16, got);
  for (int32_t i = 0; i < n; ++i) values[i] = got[i];
  *count = n;
  return n > 0 ? 0 : 1;
}

KQ_EXPORT int32_t DLM_attn_keyint(int32_t max, int32_t* count, int32_t* values) {
  if (count == nullptr) return 1;
  *count = 0;
  if (values == nullptr || max < 1) return 1;
  double got[16];
  const int32_t n = read_numbers(max < 16 ? max : 16, got);
  int32_t k = 0;
  for (; k < n; ++k) {
    if (got[k] != std::floor(got[k]) || got[k] < -2147483648.0 || got[k] > 2147483647.0) break;
    values[k] = static_cast<int32_t>(got[k]);
  }
  *count = k;
  return k > 0 ? 0 : 1;
}

// The keyed text cut to max bytes (never inside a double-byte character) into buffer
// (max + 1 bytes, terminated); length -1 when nothing usable came.
KQ_EXPORT int32_t DLM_attn_keychar(int32_t max, int32_t* length, char* buffer) {
  if (length == nullptr) return 1;
  *length = -1;
  const char* t = keyed_text();
  if (buffer == nullptr || max < 0 || t == nullptr) return 1;
  const auto* u = reinterpret_cast<const unsigned char*>(t);
  const size_t n = kq_sjis_cut_len(u, std::strlen(t), static_cast<size_t>(max));
  std::memcpy(buffer, t, n);
  buffer[n] = '\0';
  *length = static_cast<int32_t>(n);
  return 0;
}

// One typed angle in degrees: into rad and deg with status 0; status 1 (both kept)
// when none can be read.
KQ_EXPORT int32_t DLM_attn_keyang(double* rad, double* deg, int32_t* status) {
  double v = 0;
  const bool ok = read_numbers(1, &v) == 1;
  if (ok) {
    if (deg != nullptr) *deg = v;
    if (rad != nullptr) *rad = v * (3.14159265358979323846 / 180.0);
  }
  if (status != nullptr) *status = ok ? 0 : 1;
  return ok ? 0 : 1;
}

// The keyed text as DLM_attn_keychar gives it (max bytes on a whole character, length
// -1 when the last attention was no key-in).
KQ_EXPORT int32_t DLM_attn_keytext(int32_t max, int32_t* length, char* buffer) {
  return DLM_attn_keychar(max, length, buffer);
}

// Puts a text on the key-in line for the user to correct.
KQ_EXPORT int32_t DLM_attn_edttxt(int32_t length, const char* text) {
  if (text == nullptr || length < 0) return 1;
  kq_trace("attn", "edit text \"%.*s\"", length > 120 ? 120 : length, text);
  return 0;
}
