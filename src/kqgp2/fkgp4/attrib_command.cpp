// The attribute sub-command (menu 12 of block 11) and its add command (menu 13), with
// the routines every attribute command shares: reading an attribute text, the
// duplicate test, the set finder, the attention wait with the attribute table window
// and the model test.
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"
#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqgp2/fkgp4/attrib_common.h"
#include "src/kqgp2/fkgp4/fkgp4_internal.h"

using namespace kq::fkgp4;

namespace {

// Runs the attribute menu and its add command, and supplies the reading, comparing, waiting and
// finding routines that the edit and delete commands also call. C_fkgp4_attrib reads the menu item
// and starts one command per turn of its loop, until an end key or item -1. C_fkgp4_attadd is a
// state machine that takes a number, then a text, then gathers targets in the temporary group, and
// writes to the store when the group is confirmed. Texts pass through C_fkgp4_attdat before
// C_fkgp4_attdup compares them and make_or_find looks them up. The number below outlives a
// command, so the next add proposes it again.
int32_t g_last_number = 0;

// The reserved text that key-ins may not hold.
constexpr char kReserved[] = "*[Z[D$@[";

}  // namespace

namespace kq::fkgp4 {

int32_t& last_number() { return g_last_number; }

// Asks the store twice: first for the number, kind, length and owner count, then for the
// characters with the length found. Returns false when the first query fails, so the caller can
// skip that element.
bool read_attribute(const int32_t* att, Attribute& out) {
  out = Attribute{};
  int32_t len = 0;
  if (C_meqry_attqry(att, &out.number, &out.kind, nullptr, &len, &out.owners) != 0) return false;
  if (len < 0) len = 0;
  // The length goes into the second query and comes back from it, so it is held to 0..kTextMax
  // before and after. The text field has one place more than kTextMax, which leaves room for the
  // terminator.
  if (len > kTextMax) len = kTextMax;
  static_assert(kTextMax == KQ_ATTRIBUTE_TEXT_MAX, "the store's bound is the commands' text size");
  C_meqry_attqry(att, nullptr, nullptr, out.text, &len, nullptr);
  if (len < 0) len = 0;
  if (len > kTextMax) len = kTextMax;
  out.length = len;
  out.att[0] = att[0];
  out.att[1] = att[1];
  return true;
}

// Gathers the pointers into a list and ends the walk before returning. Callers can therefore erase
// or query elements while they loop over the result without disturbing the walk.
std::vector<El2> model_attributes() {
  std::vector<El2> out;
  // The walk is bracketed by C_mgoper_rsttrv(1) and C_mgoper_rsttrv(2), as are the other model
  // walks here. A way out of the loop that skips the closing call would break the pairing.
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
    if (C_mgqry_getgt(next) == kAttributeType) out.push_back({next[0], next[1]});
    // The element just seen becomes the start of the next step. The walk begins at 0,0 and ends on
    // a non-zero status or a zero second word.
    prev[0] = next[0];
    prev[1] = next[1];
  }
  C_mgoper_rsttrv(2);
  return out;
}

bool live(const int32_t* e) {
  // Starts at 1, so an element counts as live only when the check itself sets the status to 0.
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

// The model the commands work in: the current model (where attributes are found).
static int32_t current_model() { return MD.current; }

bool in_current_model(const int32_t* e) {
  if (!live(e)) return false;
  const int32_t m = current_model();
  // A current model of 0 sets no restriction, and then a live element of whatever model passes.
  // Otherwise the first word of the pointer must equal the current model.
  return m == 0 || e[0] == m;
}

// Field and item are filled only for a menu pick and stay 0 for other kinds, so a caller must test
// the kind before it looks at them.
int32_t wait(int32_t mask, Attention& at) {
  at = Attention{};
  at.kind = DLM_attn_attn(mask, nullptr);
  if (at.kind == KQ_ATTN_MENU) DLM_attn_mnuslt(&at.field, &at.item);
  return at.kind;
}

// Unlike wait, the kind can also be 10 (a table entry was taken) or -1 (the table gave nothing to
// act on), besides other results of the table window. Callers have to expect these next to the
// ordinary attentions.
int32_t wait_table(int32_t mask, Attention& at) {
  at = Attention{};
  int32_t a = 0;
  C_fkgp4_attatn(mask, &a);
  at.kind = a;
  if (a == KQ_ATTN_MENU) DLM_attn_mnuslt(&at.field, &at.item);
  return a;
}

int32_t full_stop() {
  C_mgqry_update(0);
  return DLM_attn_attn(0x200000, nullptr);
}

// Looks for an equal element first, so that several carriers share one attribute element. On
// failure att is zero and made is false, which turns a later drop_if_uncarried into a no-op.
int32_t make_or_find(int32_t number, int32_t kind, const char* text, int32_t length, int32_t* att, bool* made) {
  *made = false;
  att[0] = att[1] = 0;
  if (C_meqry_fndatt(number, kind, text, length, att) == 0 && att[1] != 0) return 0;
  // The zero pair is handed over as the carrier, so the new element starts without one; the caller
  // attaches it with C_merpl_addatt. The status starts at 1 and counts as failure unless the store
  // clears it.
  int32_t none[2] = {0, 0}, st = 1;
  C_mecrt_makatt(none, number, text, length, kind, att, &st);
  if (st != 0) {
    att[0] = att[1] = 0;
    return st;
  }
  *made = true;
  // Only a newly made element gets the double-byte subtype; one that was found is returned as it
  // stands.
  if (nls_is_double(kind)) C_mgrpl_chgsgt(att, nls_double_subtype());
  return 0;
}

// The owner count is read afresh because an add may have stopped halfway. If one of three targets
// already carries the element, the count is 1 and the element stays; with a count of 0 it is
// erased.
void drop_if_uncarried(const int32_t* att, bool made) {
  if (!made || att[1] == 0 || !live(att)) return;
  int32_t owners = 0;
  if (C_meqry_attqry(att, nullptr, nullptr, nullptr, nullptr, &owners) == 0 && owners == 0) {
    int32_t st = 0;
    C_mgers_erasee(att, &st);
  }
}

}  // namespace kq::fkgp4

extern "C" {

// The answer is inverted: 1 means the model holds no attribute, 0 means there is at least one. The
// walk stops at the first hit, and the break still passes through the closing C_mgoper_rsttrv(2).
KQ_EXPORT int32_t C_fkgp4_attchk(void) {
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  int32_t none = 1;
  while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
    if (C_mgqry_getgt(next) == kAttributeType) {
      none = 0;
      break;
    }
    prev[0] = next[0];
    prev[1] = next[1];
  }
  C_mgoper_rsttrv(2);
  return none;
}

// Returns 1 when the element already carries an attribute with the same number, kind and text, and
// gives its pointer if found is not null. A null or dead element answers 0, the same as no
// duplicate, so callers check their target beforehand.
KQ_EXPORT int32_t C_fkgp4_attdup(const int32_t* element, int32_t number, int32_t kind, int32_t length,
                                 const char* text, int32_t* found) {
  if (element == nullptr || !live(element)) return 0;
  const int32_t len = nls_text_length(kind, text, length);
  // The kind of an empty text counts as 0 on both sides. Two attributes with number 7 and no text
  // are thus duplicates, whatever kinds they were stored with.
  const int32_t k = len == 0 ? 0 : kind;
  const int32_t n = C_meqry_attcnt(element);
  // Positions in a carrier's attribute list count from 1. An attribute that cannot be read is
  // passed over, while a failing position ends the search.
  for (int32_t i = 1; i <= n; ++i) {
    int32_t att[2] = {0, 0};
    if (C_meqry_getatt(element, 1, i, att) != 0) break;
    Attribute a;
    if (!read_attribute(att, a)) continue;
    // The stored text is measured by the same routine as the one asked about, so both lengths
    // follow one rule before they are compared.
    const int32_t alen = nls_text_length(a.kind, a.text, a.length);
    const int32_t ak = alen == 0 ? 0 : a.kind;
    if (a.number == number && ak == k && alen == len && (len == 0 || std::memcmp(a.text, text, static_cast<std::size_t>(len)) == 0)) {
      if (found != nullptr) found[0] = att[0], found[1] = att[1];
      return 1;
    }
  }
  return 0;
}

// Modes 1 to 3 search the model for the first set that carries attributes (1), carries none (2),
// or for the first set of either sort (3). Modes 4 to 6 put the same three tests to the set passed
// in. Returns 0 on success and 1 otherwise; a failed search zeroes the set, a failed test leaves
// it unchanged.
int32_t C_fkgp4_attset(int32_t mode, int32_t* set, int32_t* number, char* name) {
  auto carries = [](const int32_t* s) { return C_meqry_attcnt(s) > 0; };
  auto is_set = [](const int32_t* s) { return live(s) && C_mgqry_getgt(s) == kSetType; };
  bool ok = false;
  if (mode >= 1 && mode <= 3) {
    C_mgoper_rsttrv(1);
    C_mgoper_rstrvs();
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
      // Comparing two truth values covers modes 1 and 2 in one test. In mode 2 a set without
      // attributes gives false == false and is taken, while one with attributes gives false ==
      // true and is passed over.
      if (C_mgqry_getgt(next) == kSetType && (mode == 3 || (mode == 1) == carries(next))) {
        set[0] = next[0];
        set[1] = next[1];
        ok = true;
        break;
      }
      prev[0] = next[0];
      prev[1] = next[1];
    }
    C_mgoper_rsttrv(2);
    if (!ok) set[0] = set[1] = 0;
  } else if (mode >= 4 && mode <= 6) {
    ok = is_set(set) && (mode == 6 || (mode == 4) == carries(set));
  }
  if (!ok) return 1;
  if (name != nullptr) set_name(set, name);
  if (number != nullptr) {
    int32_t s[2] = {set[0], set[1]};
    *number = 0;
    C_meqry_setchk(1, s, number);
  }
  return 0;
}

// Takes a text from a picked text element (mode 1), the key-in (3) or the table entry in ATTRB
// (10), then brings it to one form. Returns 0, or 1 for a refused pick or unknown mode, 2 for a
// picked text that fails the byte check, and 3 for a refused key-in. Length and kind are written
// only on 0; text must hold kTextMax + 1 characters.
int32_t C_fkgp4_attdat(int32_t mode, char* text, int32_t* length, int32_t* kind) {
  bool dbcs = false;
  int32_t len = 0;
  if (mode == 1) {
    int32_t e[2] = {0, 0}, type_pair[2] = {0, 0};
    int32_t& type = type_pair[0];  // the pick gives a type pair
    if (DLM_attn_select(e, type_pair, nullptr, nullptr, nullptr) != 0 || !in_current_model(e)) return 1;
    if (type == 3018 && C_mgqry_getsgt(e) == 5) return 1;
    if (type != 1000) return 1;
    // A text element's characters (kq/kqut_text.h).
    int32_t count = 0;
    // The first call passes no buffer and only fetches the count, so a text that is too long is
    // refused before anything is copied.
    if (kq_text_chars(e, nullptr, 0, &count) != 0 || count > kTextMax) return 1;
    kq_text_chars(e, text, count, &count);
    len = count;
    const int32_t b = C_fkgp4_attrib_byte_check(len, text);
    if (b < 0) return 2;
    dbcs = b == 1;
  } else if (mode == 3) {
    char buffer[kTextMax + 1];
    // Stays negative if key_chars delivers no count, and that is then treated as a refused key-in.
    int32_t n = -1;
    key_chars(kTextMax, &n, buffer);
    if (n < 0) return 3;
    std::memcpy(text, buffer, static_cast<std::size_t>(n) + 1);
    len = n;
    const int32_t check = C_func1_kjcheck(text, len);
    if (check < 0) return 3;  // a broken double-byte text: key it in again
    if (check == 1 || check == 0) {
      if (check == 1 && len >= 8) {
        // Tests the eight reserved characters at each possible start. A text of 10 characters is
        // tested from positions 0, 1 and 2, and one of 8 from position 0 only.
        for (int32_t i = 0; i + 8 <= len; ++i)
          if (std::memcmp(text + i, kReserved, 8) == 0) return 3;
      }
    } else {
      if (check == 3 || check == 5 || check == 7) C_func1_kjchng(4, text, &len);
      dbcs = true;
    }
  } else if (mode == 10) {
    len = static_cast<int32_t>(strnlen(ATTRB.text, sizeof ATTRB.text - 1));
    std::memmove(text, ATTRB.text, static_cast<std::size_t>(len));
    dbcs = C_fkgp4_attmode() == 1;
  } else {
    return 1;
  }
  if (len < 1) {
    len = 0;
  } else {
    // A single-byte text is cut at 256 characters, a double-byte one at kTextMax bytes. A
    // single-byte table entry of 300 characters goes on as its first 256.
    const int32_t max = dbcs ? kTextMax : 256;
    if (len > max) len = max;
    // The cut can fall between the two bytes of a Shift JIS character, so the length is brought
    // back to whole characters before it is measured.
    if (dbcs) len = static_cast<int32_t>(kq_sjis_whole_len(reinterpret_cast<const unsigned char*>(text), static_cast<std::size_t>(len)));
    len = nls_text_length(dbcs ? nls_double_kind() : 1, text, len);
  }
  // An empty text is valid: it gets length 0 and kind 0, which agrees with how C_fkgp4_attdup
  // treats empty texts.
  text[len] = '\0';
  *length = len;
  *kind = len == 0 ? 0 : dbcs ? nls_double_kind() : 1;
  return 0;
}

// Waits until there is something for the command to act on and handles the table window's events
// itself. Result 10 of the window only puts the entry in the edit line and waits on; 11 does the
// same but returns 10 to the caller; 1 returns -1 and enables menu field 1 again. Other results go
// back as they are.
int32_t C_fkgp4_attatn(int32_t mask, int32_t* attention) {
  for (;;) {
    const int32_t k = DLM_attn_attn(mask | 0x10040, nullptr);
    if (k == KQ_ATTN_POPUP) {
      const int32_t r = C_fkgp4_pptblsel();
      if (r == 10) {
        edit_text(static_cast<int32_t>(strnlen(ATTRB.text, 519)), ATTRB.text);
        continue;
      }
      if (r == 11) {
        *attention = 10;
        edit_text(static_cast<int32_t>(strnlen(ATTRB.text, 519)), ATTRB.text);
        return 10;
      }
      if (r == 1) {
        *attention = -1;
        DLM_menu_enabled(1, -1, 1, -2);
        return -1;
      }
      *attention = r;
      return r;
    }
    *attention = k;
    clear_line(3);
    if (k == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      // A pick in field 1 opens the table window, and the field is disabled once that succeeds.
      // The menu attention is still returned, which is why the add command stays in its state when
      // the field is 1.
      if (field == 1 && C_fkgp4_pptblopn() == 0) DLM_menu_enabled(0, -1, 1, -2);
    }
    return k;
  }
}

// State 0 starts a round, 10 asks for the number, 200 for the text, 300 for a target, 400
// evaluates a pick, 500 tests and adds the target, and 600 asks for more targets or confirmation.
// Nothing is written to the store before state 600 is confirmed.
int32_t C_fkgp4_attadd(void) {
  DLM_menu_setid(13);
  if (g_last_number < 0 || g_last_number > kMaxNumber) g_last_number = 0;
  int32_t tmp = 0;
  C_group_chktmp(&tmp);
  bool group_target = tmp == 1;
  if (group_target) group_take_over();
  else group_clear();
  // Remembered so that the first attribute made in an empty model can enable the menu items that
  // C_fkgp4_attrib had disabled.
  const bool none_before = C_fkgp4_attchk() == 1;

  char text[kTextMax + 1] = {0};
  int32_t length = 0, kind = 0;
  bool have_text = false;
  int32_t found[2] = {0, 0};
  int32_t state = 0, back = 300, count = 0;
  // first300 lets the group taken over at the start be used once only. waiting_pick records that a
  // pick which ended the text step already names the target, so state 300 passes it to 400 without
  // asking again.
  bool first300 = true, waiting_pick = false;
  int32_t offered[2] = {0, 0}, target[2] = {0, 0};
  bool offered_target = false;
  Attention at;
  int32_t result = 0;
  bool leave = false;

  auto take_entry = [&]() {
    C_fkgp4_attdat(10, text, &length, &kind);
    have_text = true;
  };

  while (!leave) {
    switch (state) {
      case 0:
        C_fkgp4_pptblclr();
        found[0] = found[1] = 0;
        have_text = false;
        length = kind = 0;
        state = 10;
        break;
      case 10: {
        message(table_window_open() ? 132 : 101, {g_last_number});
        result = wait_table(12, at);
        clear_line(2);
        if (at.kind == 10) {
          if (ATTDT.pickno < 0 || ATTDT.pickno > kMaxNumber) {
            C_fkgp4_pptblclr();
            message(121);
          } else {
            // A table entry supplies number and text together, so state 200 opens with a text
            // already in hand.
            g_last_number = ATTDT.pickno;
            take_entry();
            state = 200;
          }
        } else if (at.kind == KQ_ATTN_KEYIN) {
          int32_t v = 0;
          if (key_int(&v) != 0 || v < 0 || v > kMaxNumber) {
            message(121);
          } else {
            g_last_number = v;
            state = 200;
          }
        } else if (at.kind == KQ_ATTN_YES) {
          state = 200;
        } else if (at.kind == KQ_ATTN_MENU) {
          if (at.field != 1) leave = true;
        } else if (at.kind != -1) {
          leave = true;
        }
        break;
      }
      case 200: {
        message(119, {g_last_number});
        edit_text(have_text ? length : 0, text);
        const bool open = table_window_open();
        message(open ? (have_text ? 133 : 41) : (have_text ? 40 : 102));
        result = wait_table(0x8000005, at);
        if (at.kind == 10) {
          take_entry();
        } else if (at.kind == KQ_ATTN_PICK) {
          clear_line(2);
          // The meaning of a pick depends on whether a text exists: without one it names a text
          // element to copy from, with one it names the first target.
          if (!have_text) {
            const int32_t r = C_fkgp4_attdat(1, text, &length, &kind);
            if (r == 2) message(151);
            if (r == 0) {
              have_text = true;
              state = 300;
            }
          } else {
            waiting_pick = true;
            state = 300;
          }
        } else if (at.kind == KQ_ATTN_KEYIN) {
          // Mode 3 fails only with 3. After a refused key-in the state stays at 200 and the
          // question is put again.
          if (C_fkgp4_attdat(3, text, &length, &kind) != 3) {
            have_text = true;
            state = 300;
          }
        } else if (at.kind == KQ_ATTN_MENU) {
          if (at.field != 1) leave = true;
        } else if (at.kind != -1) {
          leave = true;
        }
        break;
      }
      case 300: {
        back = 300;
        offered[0] = offered[1] = 0;
        if (first300 && group_target) {
          first300 = false;
          std::vector<El2> members;
          int32_t prev[2] = {0, 0}, next[2] = {0, 0};
          // The members are copied out first because the loop after this takes some of them out of
          // the same group.
          while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
            members.push_back({next[0], next[1]});
            prev[0] = next[0];
            prev[1] = next[1];
          }
          count = 0;
          for (const El2& m : members) {
            int32_t f[2] = {0, 0};
            if (C_fkgp4_attdup(m.e(), g_last_number, kind, length, text, f) == 1) {
              // A member that already has the attribute leaves the group, but its attribute
              // element is kept for state 600 to reuse. With three members and one such duplicate,
              // count ends at 2 and the command goes on with those two.
              found[0] = f[0];
              found[1] = f[1];
              C_group_deltmp(m.e());
            } else {
              highlight(2, m.e());
              ++count;
            }
          }
          if (count > 0) {
            state = waiting_pick ? 400 : 600;
            break;
          }
          group_clear();
        }
        first300 = false;
        int32_t s[2] = {0, 0};
        current_set(s);
        int32_t f[2] = {0, 0};
        // The current set is offered if it is a live set without this attribute. If it has the
        // attribute, the element is noted in found and another set is looked for.
        if (C_fkgp4_attset(6, s, nullptr, nullptr) == 0) {
          if (C_fkgp4_attdup(s, g_last_number, kind, length, text, f) == 0) {
            offered[0] = s[0];
            offered[1] = s[1];
          } else {
            found[0] = f[0];
            found[1] = f[1];
          }
        }
        if (offered[1] == 0) {
          C_mgoper_rsttrv(1);
          C_mgoper_rstrvs();
          int32_t prev[2] = {0, 0}, next[2] = {0, 0};
          std::vector<El2> sets;
          while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
            if (C_mgqry_getgt(next) == kSetType) sets.push_back({next[0], next[1]});
            prev[0] = next[0];
            prev[1] = next[1];
          }
          C_mgoper_rsttrv(2);
          // The first set that lacks the attribute is offered and becomes the current set. If
          // there is none, offered stays zero and the prompt asks without a proposal.
          for (const El2& c : sets)
            if (C_fkgp4_attdup(c.e(), g_last_number, kind, length, text, nullptr) == 0) {
              offered[0] = c.m;
              offered[1] = c.p;
              set_current_set(offered);
              break;
            }
        }
        if (waiting_pick) {
          clear_field(122);
          waiting_pick = false;
          state = 400;
          break;
        }
        char name[21] = {0};
        if (offered[1] == 0) {
          message(76);
          result = wait_table(0xB000001, at);
        } else {
          set_name(offered, name);
          set_message(168, offered, name);
          result = wait_table(0xB00000D, at);
          clear_field(22);
        }
        if (at.kind == KQ_ATTN_PICK) {
          clear_line(2);
          state = 400;
        } else if (at.kind == KQ_ATTN_KEYIN) {
          clear_line(2);
          clear_field(120);
          int32_t set[2] = {0, 0};
          if (set_keyin(kq_attn_last()->text, set) != 0) {
            message(22);
          } else {
            target[0] = set[0];
            target[1] = set[1];
            offered_target = true;
            set_current_set(set);
            set_name(set, name);
            set_message(120, set, name);
            state = 500;
          }
        } else if (at.kind == KQ_ATTN_YES && offered[1] != 0) {
          target[0] = offered[0];
          target[1] = offered[1];
          offered_target = true;
          set_message(120, offered, name);
          state = 500;
        } else if ((at.kind == KQ_ATTN_MENU && at.field != 1) || at.kind == KQ_ATTN_FKEY || at.kind > 10) {
          leave = true;
        }
        break;
      }
      case 400: {
        int32_t e[2] = {0, 0}, type_pair[2] = {0, 0};
        int32_t& type = type_pair[0];  // the pick gives a type pair
        DLM_attn_select(e, type_pair, nullptr, nullptr, nullptr);
        // The order matters: in_current_model tests that the element is live before its type is
        // asked for. Attribute elements are refused as carriers, and a refused pick returns to the
        // state that asked, held in back.
        if (type == 2000 || !in_current_model(e) || C_mgqry_getgt(e) == kAttributeType) {
          waiting_pick = false;
          // Picking a member again takes it out. With one member left, count falls to 0 and state
          // 300 asks for a target anew; otherwise confirmation stays open.
          state = back;
        } else if (C_group_inqtmp(e) == 1) {
          highlight(1, e);
          C_group_deltmp(e);
          --count;
          state = count <= 0 ? 300 : 600;
        } else {
          target[0] = e[0];
          target[1] = e[1];
          offered_target = false;
          state = 500;
        }
        break;
      }
      case 500: {
        int32_t f[2] = {0, 0};
        if (C_fkgp4_attdup(target, g_last_number, kind, length, text, f) == 1) {
          clear_field(120);
          message(122);
          found[0] = f[0];
          found[1] = f[1];
          waiting_pick = false;
          state = back;
        } else {
          C_group_addtmp(target);
          // A set that was offered or keyed in is named in a message instead of being highlighted.
          if (!offered_target) highlight(2, target);
          ++count;
          state = 600;
        }
        break;
      }
      case 600: {
        back = 600;
        message(119, {g_last_number});
        message(105);
        result = wait_table(0xB000009, at);
        if (at.kind == KQ_ATTN_PICK) {
          clear_line(2);
          state = 400;
        } else if (at.kind == KQ_ATTN_YES) {
          clear_line(10);
          int32_t att[2] = {found[0], found[1]};
          bool made = false;
          int32_t st = 0;
          // The element noted from a duplicate is reused if it is still live; otherwise an equal
          // one is found or made. If that fails, the loop below touches no member.
          if (att[1] == 0 || !live(att)) st = make_or_find(g_last_number, kind, text, length, att, &made);
          std::vector<El2> members;
          int32_t prev[2] = {0, 0}, next[2] = {0, 0};
          while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
            members.push_back({next[0], next[1]});
            prev[0] = next[0];
            prev[1] = next[1];
          }
          for (const El2& m : members) {
            if (st != 0) break;
            int32_t ast = 0;
            C_merpl_addatt(att, 1, 256, m.e(), &ast);
            // Status 100 ends the whole operation. Another non-zero status only skips the display
            // update for that member, and the loop goes on.
            if (ast == 100) {
              st = 100;
              break;
            }
            if (ast == 0) C_mgqry_update(1);
            highlight(1, m.e());
          }
          if (st != 0) {
            for (const El2& m : members) highlight(1, m.e());
            // Members served before the failure keep the attribute; the new element is erased only
            // if none of them carries it.
            drop_if_uncarried(att, made);
            result = full_stop();
            leave = true;
            break;
          }
          group_clear();
          count = 0;
          state = 0;
          // The model has just received its first attribute, so the items of menu 12 are enabled.
          // Menu 13 is then made current again because the add command goes on with another round.
          if (none_before && C_fkgp4_attchk() == 0) {
            DLM_menu_enabled(1, 12, 1, -2);
            DLM_menu_setid(13);
          }
        } else if ((at.kind == KQ_ATTN_MENU && at.field != 1) || at.kind == KQ_ATTN_FKEY || at.kind > 10) {
          leave = true;
        }
        break;
      }
      default:
        leave = true;
        break;
    }
  }
  list_close_table();
  DLM_menu_enabled(1, 13, 1, -2);
  C_mgoper_rstrvs();
  group_display_off();
  {
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    // Members still in the group when the command is left are shown normal again. This walk needs
    // the group, so it comes before C_group_inttmp.
    while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
      highlight(1, next);
      prev[0] = next[0];
      prev[1] = next[1];
    }
  }
  clear_line(2);
  C_group_inttmp();
  return result;
}

int32_t C_fkgp4_attrib(void) {
  clear_line(10);
  if (ATTDT.loaded == 1) C_fkgp4_attclr2();
  else C_fkgp4_attclr1();
  C_mgoper_rstrvs();
  int32_t kind = 0;
  while (kind != KQ_ATTN_FKEY) {
    DLM_menu_setid(12);
    DLM_menu_enabled(1, 12, 1, -2);
    int32_t item = DLM_menu_query(1);
    // Without attributes only item 1 can be used: items 2 to 4 are disabled and a selection above
    // 1 is changed. The item is then queried again, since the earlier value may no longer hold.
    if (C_fkgp4_attchk() == 1) {
      if (item > 1) DLM_menu_change(12, 1, 0);
      for (int32_t i = 2; i <= 4; ++i) DLM_menu_enabled(0, 12, 1, i);
    }
    item = DLM_menu_query(1);
    if (item == 0) {
      message(18);
      kind = DLM_attn_attn(0, nullptr);
      clear_line(2);
      if (kind == KQ_ATTN_MENU) {
        int32_t field = 0;
        DLM_attn_mnuslt(&field, &item);
        if (field == -1) item = -1;
      }
      // An attention other than a menu pick starts the loop again, and an end key finishes it
      // through the loop condition.
      if (kind != KQ_ATTN_MENU) continue;
      item = DLM_menu_query(1);
    }
    if (item == -1) break;
    // The kind a command returns also steers this loop: an end key given inside a command closes
    // the attribute menu too, while other kinds lead back to the item query.
    switch (item) {
      case 1: kind = C_fkgp4_attadd(); break;
      case 2: kind = C_fkgp4_attedt(); break;
      case 3: kind = C_fkgp4_attdel(); break;
      case 4: kind = C_fkgp4_qryatt(); break;
      default: break;
    }
  }
  clear_line(10);
  return kind;
}

}  // extern "C"
