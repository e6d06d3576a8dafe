// KQPARTS1: the part-id steps: the id step of create and modify (C_parts_mnid) and the
// new-id check (C_parts_procid), which refuses a blank id and an id another part
// element carries (the copies of one shared part do not count against it) and lets
// the user key the id in again or keep it with YES.
#include <algorithm>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;

constexpr uint32_t kIdLine = 0x11c0000cu;
constexpr char kNoLibrary[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Puts an id text on the key-in line for correction: always in Japanese, otherwise only
// when the text is single-byte through and through (its full-width form is exactly
// twice as long).
void offer(const char* text) {
  char wide[KQ_KJCHNG_MAX + 1];
  std::strncpy(wide, text, KQ_KJCHNG_MAX);
  wide[KQ_KJCHNG_MAX] = '\0';
  const int32_t before = static_cast<int32_t>(std::strlen(wide));
  int32_t length = 0;
  C_func1_kjchng(2, wide, &length);
  if (NLS_code_getlang() == 1) {
    DLM_attn_edttxt(length, wide);
    return;
  }
  if (length != 2 * before) return;
  C_func1_kjchng(3, wide, &length);
  DLM_attn_edttxt(length, wide);
}

void show_id_line(const char* text) {
  PartsOneText one{};
  const size_t n = std::min<size_t>(std::strlen(text), 79);
  std::memcpy(one.text, text, n);
  one.length = static_cast<int32_t>(n);
  C_parts_dspmsga(kIdLine, one);
}

// Reads a keyed id (42 characters at most, full-width forms made single-byte); false for
// an unusable key-in or a text that does not split.
bool read_id(char* text, PartsPartId* id) {
  int32_t length = -1;
  text[0] = '\0';
  DLM_attn_keytext(42, &length, text);
  if (length < 0) {
    text[0] = '\0';
    return false;
  }
  C_func1_kjchng(3, text, &length);
  char work[KQ_KJCHNG_MAX + 1];
  std::memcpy(work, text, static_cast<size_t>(length) + 1);
  return C_parts_divideid(3, work, id) == 0;
}

bool same_id(const PartsPartId& a, const PartsPartId& b) {
  char ta[64] = {}, tb[64] = {};
  C_parts_flatid(1, a, ta);
  C_parts_flatid(1, b, tb);
  if (std::strncmp(ta, tb, 16) != 0) return false;
  std::memset(ta, 0, sizeof ta);
  std::memset(tb, 0, sizeof tb);
  C_parts_flatid(2, a, ta);
  C_parts_flatid(2, b, tb);
  return std::strncmp(ta, tb, 4) == 0;
}

bool duplicate_id(const int32_t* element, const PartsPartId& old_id, const PartsPartId& work) {
  int32_t share = 0;
  if (same_id(old_id, work)) {
    share = 1;
    const int32_t header[2] = {element[0], C_meqry_getpahdr(element)};
    int32_t owner[2] = {0, 0};
    // The owner of the header is its shared set (the store numbers parents from 1);
    // its member count is the number of headers sharing the part.
    if (header[1] != 0 && C_mgqry_getpar(header, 1, 1, owner) == 0 && owner[1] != 0) share = C_meqry_memcnt(owner);
  }
  int32_t found[2] = {0, 0};
  if (share <= 1) {
    for (int32_t n = 1; n <= 2; ++n)
      if (C_parts_gtsameid(3, n, &work, kNoLibrary, found) == 0 && found[1] != 0 &&
          !(found[0] == element[0] && found[1] == element[1]))
        return true;
    return false;
  }
  return C_parts_gtsameid(3, share + 1, &work, kNoLibrary, found) == 0 && found[1] != 0;
}

}  // namespace

namespace kq::parts::cmd {

int32_t C_parts_procid(const int32_t* element, PartsPartId old_id, PartsPartId* new_id, uint32_t* message) {
  if (element == nullptr || new_id == nullptr) return 10;
  for (;;) {
    char text[KQ_KJCHNG_MAX + 1] = {};
    C_parts_flatid(0x30003, *new_id, text);
    PartsPartId work{};
    char split[KQ_KJCHNG_MAX + 1];
    std::memcpy(split, text, sizeof split);
    if (C_parts_divideid(3, split, &work) != 0) work = *new_id;
    work.number_length = 16;
    work.sub_length = 4;
    bool refused = false;
    if (C_parts_spaceid(3, work) != 0) {
      C_parts_dspmsg(line7(324));
      show_kept(line7(310), message);
      refused = true;
    } else if (duplicate_id(element, old_id, work)) {
      C_parts_dspmsg(line7(324));
      show_kept(line7(325), message);
      refused = true;
    }
    if (!refused) return 0;
    char shown[KQ_KJCHNG_MAX + 1] = {};
    C_parts_flatid(0x30003, work, shown);
    show_id_line(shown);
    char offered[KQ_KJCHNG_MAX + 1];
    std::memcpy(offered, shown, sizeof offered);
    for (;;) {
      offer(offered);
      const int32_t kind = wait(C_parts_paatnkey(12), message);
      if (kind != KQ_ATTN_KEYIN) {
        C_parts_clrmsg(kIdLine);
        return kind;
      }
      PartsPartId keyed{};
      if (read_id(offered, &keyed)) {
        *new_id = keyed;
        C_parts_clrmsg(kIdLine);
        break;
      }
      show_kept(line7(31), message);
    }
  }
}

int32_t C_parts_mnid(int32_t field, int32_t item, int32_t* part_element, uint32_t* message) {
  for (;;) {
    if (field == 2) {
      int32_t active[2] = {0, 0};
      active_part(active);
      C_parts_msgactid(21, active);
    }
    PartsPartId current{};
    C_parts_gtpartid(3, part_element, &current);
    char text[KQ_KJCHNG_MAX + 1] = {};
    C_parts_flatid(0x30003, current, text);
    DLM_msg_clrlin(2);
    offer(text);
    C_parts_dspmsg(line7(4));
    const int32_t kind = wait(C_parts_paatnkey(4), message);
    if (kind == KQ_ATTN_KEYIN) {
      char keyed[KQ_KJCHNG_MAX + 1];
      PartsPartId id{};
      if (!read_id(keyed, &id)) {
        show_kept(line7(31), message);
        continue;
      }
      const int32_t r = C_parts_procid(part_element, current, &id, message);
      DLM_menu_change(-1, field, 0);
      if (r == 0 || r == 4) {
        if (C_parts_stpartid(3, part_element, id) != 0) return C_parts_dsperror(2);
        int32_t active[2] = {0, 0};
        active_part(active);
        C_parts_msgactid(21, active);
        return 0;
      }
      if (r == kOtherMenu || r == kEnd) return r;
      continue;
    }
    if (kind == KQ_ATTN_MENU) {
      int32_t f = 0, i = 0;
      if (menu_pick(&f, &i) == -1) return kOtherMenu;
      if (f == field && i == item) continue;
      if (f != field) DLM_menu_change(-1, field, 0);
      return kOtherMenu;
    }
    return kind;
  }
}

}  // namespace kq::parts::cmd
