/*
 * sets_common.cpp - named sets as the set commands see them, the current set and the
 * set sub-command.
 *
 *   sub-command     C_fkgp3_sets (menu 5: 1 query, 2 start, 3 add set, 4 show)
 *   shared          C_fkgp3_setkin, C_fkgp3_setmsg, C_fkgp3_stinfo, C_fkgp3_dspapl,
 *                   C_fkgp3_gtaplnam, C_fkgp3_qrystart
 *   relation test   C_fkgp3_setrez (exported), C_fkgp3_setrel, C_fkgp3_setrex
 *
 * A named set is a 3012 element with a sub type (0 "USER", 1 "USERP"), a 20-byte name,
 * a set number and an ordered member list whose first entry is its member 0 (so plain
 * members = members - nested - 1). The current set, its counts and name, the
 * application name and the mark state live in GPCOM and survive between commands.
 *
 * Set numbers: a new set takes the highest number in use plus one (setchk mode 4), not
 * the count plus one, so that a number is never given twice after a deletion; the
 * maximum-count test keeps using the count (mode 3).
 *
 * The relation walks keep their own stacks of (set, index, count) and never write the
 * pointers they are given, so GPCOM.setptr and the callers' pointers are unchanged on
 * every way out. A walk goes at most 10 levels deep.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/util/block_words.h"
#include "src/kqgp2/fkgp3/sets.h"

namespace kq::sets {

bool live(const int32_t* e) {
  if (e == nullptr || e[1] == 0) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}
int32_t type_of(const int32_t* e) { return e != nullptr && e[1] != 0 ? C_mgqry_getgt(e) : 0; }  // 0 not live
// The store keeps a sub type in eight bits; the set commands read it as 0 to 255.
int32_t sub_of(const int32_t* e) { return live(e) ? (C_mgqry_getsgt(e) & 0xff) : 0; }
bool reserved_kind(int32_t sub) { return (sub >= 25 && sub <= 29) || (sub >= 100 && sub <= 102); }
bool same(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }

int32_t members(const int32_t* set) {
  int32_t type = 0, sub = 0, count = 0, par = 0;
  C_meqry_qryset(set, &type, &sub, &count, &par);
  return type < 1 ? 0 : count;
}
int32_t parents(const int32_t* e) {
  int32_t type = 0, sub = 0, count = 0, par = 0;
  C_meqry_qryset(e, &type, &sub, &count, &par);
  return par;
}
void member(const int32_t* set, int32_t i, int32_t* out) {
  out[0] = out[1] = 0;
  if (C_meqry_getmem(set, 1, i + 1, out) != 0) out[0] = out[1] = 0;
}
void parent(const int32_t* e, int32_t i, int32_t* out) {
  out[0] = out[1] = 0;
  if (C_mgqry_getpar(e, 1, i + 1, out) != 0) out[0] = out[1] = 0;
}

void next_set(const int32_t* from, int32_t* out) {
  int32_t prev[2] = {from[0], from[1]};
  for (;;) {
    if (C_mgqry_nxtelm(kSet, prev, out) != 0 || out[1] == 0) {
      out[0] = out[1] = 0;
      return;
    }
    if (sub_of(out) < 100) return;
    prev[0] = out[0];
    prev[1] = out[1];
  }
}
void prev_set(const int32_t* from, int32_t* out) {
  int32_t prev[2] = {from[0], from[1]};
  for (;;) {
    if (C_mgqry_bnxtelm(kSet, prev, out) != 0 || out[1] == 0) {
      out[0] = out[1] = 0;
      return;
    }
    if (sub_of(out) < 100) return;
    prev[0] = out[0];
    prev[1] = out[1];
  }
}

int32_t set_count() {
  int32_t n = 0;
  C_meqry_setchk(3, nullptr, &n);
  return n;
}
int32_t new_set_number() {
  int32_t top = 0;
  C_meqry_setchk(4, nullptr, &top);
  return top + 1;
}

bool may_join(const int32_t* e) {
  if (!live(e) || e[0] != MD.current) return false;
  int32_t types[2] = {0, 0}, scratch = 0, st = 1;
  C_group_valide(0, e, types, &scratch, &st);
  if (st != 0) return false;
  switch (C_mgqry_getgt(e)) {
    case 3004: case 3008: case 3011: case 3012: case 3013:
    case 991: case 992: case 993: case 999: case 1999: case 2999: case 3999:
      return false;
    default:
      return (C_mgqry_getstats(e) & (1 << 7)) == 0;  // a registered model header element
  }
}

int32_t read_keyin(int32_t max, char* buffer) {
  // The whole key-in is read, so that a text longer than max is refused, never cut.
  char all[KQ_ATTN_TEXT_MAX + 1] = {0};
  int32_t len = 0;
  buffer[0] = '\0';
  DLM_attn_keychar(KQ_ATTN_TEXT_MAX, &len, all);
  if (len < 0 || len > max) return -1;
  const auto* u = reinterpret_cast<const unsigned char*>(all);
  if (kq_sjis_whole_len(u, static_cast<size_t>(len)) != static_cast<size_t>(len)) return -1;
  std::memcpy(buffer, all, static_cast<size_t>(len));
  buffer[len] = '\0';
  return len;
}

namespace {
constexpr char kReserved[9] = "*[Z[D$@[";

// True when the first n bytes hold an at sign as a character of its own (a Shift-JIS
// trail byte of the same code is part of its double-byte character).
bool has_at_sign(const char* t, int32_t n) {
  for (int32_t i = 0; i < n;) {
    auto c = static_cast<unsigned char>(t[i]);
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < n) {
      i += 2;
      continue;
    }
    if (c == '@') return true;
    ++i;
  }
  return false;
}
}  // namespace

int32_t read_set_name(char* name) {
  char buf[kNameBytes + 1] = {0};
  const int32_t len = read_keyin(kNameBytes, buf);
  std::memset(name, ' ', kNameBytes);
  if (len < 0) return 8;
  std::memcpy(name, buf, static_cast<size_t>(len));
  for (int32_t i = 0; i + 8 <= len; ++i)
    if (std::memcmp(buf + i, kReserved, 8) == 0) return 1;
  if (has_at_sign(buf, len)) return 8;
  int32_t found[2] = {0, 0};
  if (C_meqry_namset(name, found) == 0 && found[1] != 0) return 98;
  return 0;
}

void current_info() {
  C_fkgp3_stinfo(GPCOM.setptr, GPCOM.setnam, &GPCOM.setinf[2], &GPCOM.setinf[0], &GPCOM.setinf[1],
                 nullptr);
}

void show_current() {
  C_fkgp3_setmsg(84, GPCOM.setptr, GPCOM.setnam);
  DLM_msg_pcmsgi(85, 3, GPCOM.setinf);
  C_fkgp3_dspapl(GPCOM.setptr);
}

int32_t wait(int32_t mask) {
  int32_t rec[8] = {0};
  return DLM_attn_attn(mask, rec);
}

int32_t delete_set(const int32_t* set) {
  // An erase-protected set (made under "USERP") is not deleted by the set commands.
  if (C_mgqry_getersb(set) != 0) return 2;
  int32_t s[2] = {set[0], set[1]};
  C_meers_setdel(s);
  C_meers_delsdt(s, 5, 0);
  C_meers_delset(s);
  return 0;
}

int32_t display_mode() { return KQPF2.w[25]; }
void set_display_mode(int32_t mode) { KQPF2.w[25] = mode; }

void show_set(const int32_t* set) {
  if (!live(set)) return;
  if (display_mode() == 2) {
    C_disp_allbrt(1);
    C_disp_compbr(2, set);
  } else {
    int32_t st = 0;
    C_disp_clrwdw();
    SSR_ssr_ssr(5, 0, set, &st);
  }
}

}  // namespace kq::sets

using namespace kq::sets;

// ---- key-in, message, information ----

extern "C" void C_fkgp3_setkin(int32_t* number, char* name, int32_t* status) {
  char buf[kNameBytes + 1] = {0};
  const int32_t len = read_keyin(kNameBytes, buf);
  *number = 0;
  std::memset(name, ' ', kNameBytes);
  if (len < 0) {  // an unusable key-in names no set
    *status = 0;
    return;
  }
  std::memcpy(name, buf, static_cast<size_t>(len));
  *status = 2;
  int32_t i = 0;
  while (i < len && buf[i] == ' ') ++i;
  if (i >= len || buf[i] != '@') return;
  int32_t digits = len - i - 1;
  if (digits < 1) return;  // an at sign alone is a name
  int64_t n = 0;
  for (int32_t k = i + 1; k < len; ++k) {
    if (buf[k] < '0' || buf[k] > '9') return;
    if (n < 1000000000) n = n * 10 + (buf[k] - '0');
  }
  *status = 1;
  // More than nine digits, or beyond any set number, name no set (never a wrapped one).
  *number = (digits > 9 || n > 99999) ? 0 : static_cast<int32_t>(n);
}

extern "C" void C_fkgp3_setmsg(int32_t message, const int32_t* set, const char* name) {
  char text[26];
  std::memset(text, ' ', sizeof text);
  int32_t n = 0;
  int32_t s[2] = {set[0], set[1]};
  C_meqry_setchk(1, s, &n);
  if (n < 0 || n > 99999) {
    std::memset(text, '?', 5);  // a number five digits cannot show
  } else {
    static constexpr char kDigits[] = "0123456789";
    text[0] = kDigits[n / 10000];
    text[1] = kDigits[(n % 10000) / 1000];
    text[2] = kDigits[(n % 1000) / 100];
    text[3] = kDigits[(n % 100) / 10];
    text[4] = kDigits[n % 10];
  }
  std::memcpy(text + 6, name, kNameBytes);
  DLM_msg_pcmsga(message, 26, text);
}

extern "C" void C_fkgp3_stinfo(const int32_t* set, char* name, int32_t* par, int32_t* plain,
                               int32_t* nested, int32_t* notset) {
  int32_t type = 0, sub = 0, count = 0, parents_n = 0;
  C_meqry_qryset(set, &type, &sub, &count, &parents_n);
  std::memset(name, ' ', kNameBytes);
  if (type < 1) {
    *plain = *nested = 0;
    if (par) *par = 0;
    if (notset) *notset = 1;
    return;
  }
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t m[2];
    member(set, i, m);
    if (type_of(m) == kSet) ++n;
  }
  *nested = n;
  *plain = std::max(0, count - n - 1);
  if (type == kSet) C_meqry_getnam(set, name);
  if (par) *par = parents_n;
  if (notset) *notset = 0;
}

extern "C" void C_fkgp3_dspapl(const int32_t* set) {
  int32_t sub = sub_of(set);
  if (!live(set)) return;
  if (sub == 0) DLM_msg_pcmsga(9, 8, "USER    ");
  if (sub == 1) DLM_msg_pcmsga(9, 8, "USERP   ");
}

extern "C" int32_t C_fkgp3_gtaplnam(void) {
  if (std::memcmp(GPCOM.aplnam, "USER    ", 8) == 0) return 0;
  if (std::memcmp(GPCOM.aplnam, "USERP   ", 8) == 0) return 1;
  return -1;
}

// The context words of the set start: the current view or detail, in part-editing mode
// with the active model's current position as its second word.
namespace kq::sets {
void context_words(int32_t* kind, int32_t* words) {
  C_mltmi_micrnt(MD.active);
  C_meqry_getvdt(kind, words);
  if (C_parts_ckpartmd(1, MD.active) != 0) words[1] = C_mgqry_getmcurp(MD.active);
}
}  // namespace kq::sets

extern "C" int32_t C_fkgp3_qrystart(void) {
  int32_t kind = 0, words[2] = {0, 0};
  context_words(&kind, words);
  return GPCOM.mrkflg != 0 && words[0] == GPCOM.mrkctx[0] && words[1] == GPCOM.mrkctx[1] ? 1 : 0;
}

// ---- relation test ----

namespace {
constexpr int32_t kMaxLevels = 10;

bool holds_parent(const int32_t* e, const int32_t* b) {
  int32_t n = parents(e);
  for (int32_t i = 0; i < n; ++i) {
    int32_t p[2];
    parent(e, i, p);
    if (same(p, b)) return true;
  }
  return false;
}
}  // namespace

extern "C" void C_fkgp3_setrex(const int32_t* a, const int32_t* b, int32_t* found) {
  *found = 0;
  if (type_of(a) != kSet) return;
  if (same(a, b)) {
    *found = 1;
    return;
  }
  struct Frame {
    int32_t set[2];
    int32_t index, count;
  };
  std::vector<Frame> stack;
  stack.push_back({{a[0], a[1]}, 0, members(a)});
  const bool downward = GPCOM.setdep[0] == 0;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.index >= f.count) {
      stack.pop_back();
      continue;
    }
    int32_t m[2];
    member(f.set, f.index++, m);
    if (same(m, b)) {
      *found = 1;
      return;
    }
    if (m[1] == 0 || type_of(m) != kSet) continue;
    if (downward && holds_parent(m, b)) {
      *found = 1;
      return;
    }
    int32_t level = static_cast<int32_t>(stack.size());
    if (level > kMaxLevels) return;  // too deep: nothing found
    stack.push_back({{m[0], m[1]}, 0, members(m)});
    if (downward) GPCOM.setdep[2] = std::max(GPCOM.setdep[2], level);
  }
}

extern "C" void C_fkgp3_setrel(const int32_t* a, const int32_t* b, int32_t* related) {
  *related = 1;
  if (same(a, b)) return;
  GPCOM.setdep[0] = GPCOM.setdep[1] = GPCOM.setdep[2] = 0;
  int32_t found = 0;
  C_fkgp3_setrex(a, b, &found);
  if (found) return;
  GPCOM.setdep[0] = 1;
  *related = 0;
  if (type_of(a) != kSet || parents(a) < 1) return;
  GPCOM.setdep[1] = 1;
  struct Frame {
    int32_t e[2];
    int32_t index, count;
  };
  std::vector<Frame> stack;
  stack.push_back({{a[0], a[1]}, 0, parents(a)});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.index >= f.count) {
      stack.pop_back();
      continue;
    }
    int32_t p[2];
    parent(f.e, f.index++, p);
    if (p[1] == 0) continue;
    C_fkgp3_setrex(p, b, &found);
    if (found) {
      *related = 1;
      return;
    }
    if (type_of(p) == kSet && parents(p) > 0) {
      int32_t generation = static_cast<int32_t>(stack.size());
      if (generation >= kMaxLevels) return;  // more than 10 generations: nothing found
      stack.push_back({{p[0], p[1]}, 0, parents(p)});
      GPCOM.setdep[1] = std::max(GPCOM.setdep[1], generation + 1);
    }
  }
}

KQ_EXPORT void C_fkgp3_setrez(const int32_t* set1, const int32_t* set2, int32_t* depth, int32_t* error) {
  *error = 1;
  *depth = 0;
  if (same(set1, set2)) return;
  int32_t related = 0;
  C_fkgp3_setrel(set1, set2, &related);
  if (related) return;
  C_fkgp3_setrel(set2, set1, &related);
  if (related) return;
  *depth = GPCOM.setdep[1] + GPCOM.setdep[2] + 1;
  *error = *depth > 9 ? 2 : 0;
}

// ---- the set sub-command ----

extern "C" int32_t C_fkgp3_sets(void) {
  constexpr int32_t kMenu5 = 5;
  DLM_menu_setid(kMenu5);
  GPCOM.setptr[0] = GPCOM.setptr[1] = 0;
  const int32_t none[2] = {0, 0};
  C_mgoper_sttrvs(7, 0, 0, 0, 0, 0, 0, 0, 0);
  next_set(none, GPCOM.setptr);
  C_mgoper_rstrvs();
  if (GPCOM.setptr[1] != 0) current_info();
  int32_t kind = 0;
  while (kind != kEnd) {
    int32_t item = 0;
    if (C_fkgp3_qrystart() != 0) {
      DLM_menu_change(kMenu5, 1, 2);
      item = 2;
    } else {
      DLM_menu_enabled(1, kMenu5, 1, -2);
      item = DLM_menu_query(1);
      const bool has_set = live(GPCOM.setptr);
      if (!has_set) {
        DLM_menu_enabled(0, kMenu5, 1, 1);
        DLM_menu_enabled(0, kMenu5, 1, 4);
        if (item == 1 || item == 4) DLM_menu_change(kMenu5, 1, 0);
      } else if (C_parts_modelm(GPCOM.setptr) == 0) {
        DLM_menu_enabled(0, kMenu5, 1, 4);
        if (item == 4) DLM_menu_change(kMenu5, 1, 0);
      }
      if (C_sgldbl_qrysetmx() <= set_count()) {
        DLM_menu_enabled(0, kMenu5, 1, 2);
        DLM_menu_enabled(0, kMenu5, 1, 3);
        if (item == 2 || item == 3) DLM_menu_change(kMenu5, 1, 0);
      }
      item = DLM_menu_query(1);
      if (item == 0) {
        DLM_msg_pcmsg(18);
        kind = wait(0);
        DLM_msg_clrlin(2);
        if (kind != kMenu) continue;
        int32_t field = 0;
        DLM_attn_mnuslt(&field, &item);
        if (field == -1) item = -1;
      }
    }
    if (item == -1) {
      kind = kMenu;  // another menu's choice: the group command takes it
      break;
    }
    switch (item) {
      case 1: C_fkgp3_squery(&kind); break;
      case 2: C_fkgp3_sstart(&kind); break;
      case 3: C_fkgp3_sadset(&kind); break;
      case 4: C_fkgp3_sshow(&kind); break;
      default: DLM_menu_change(kMenu5, 1, 0); break;
    }
    DLM_menu_setid(kMenu5);
    if (kind == kMenu && kq_attn_other_menu() != 0) break;
  }
  DLM_menu_enabled(1, kMenu5, 1, -2);
  DLM_msg_clrlin(10);
  return kind;
}
