// The attribute edit (menu 14) and delete (menu 15) commands: one target at a time, a
// picked element or a set.
#include <cstdio>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqgp2/fkgp4/attrib_common.h"
#include "src/kqgp2/fkgp4/fkgp4_internal.h"

using namespace kq::fkgp4;

namespace {

// Changes or removes attributes on one target at a time, either a picked element or a set. Both
// commands are state machines: a state waits, stores the attention in at, and the next state may
// still read it. propose supplies the set they offer: the current one if it carries attributes,
// else the first that does, which becomes current, else zero. An edit attaches an element with the
// new values and then detaches the old one, because other carriers may share it. Delete works
// through one target's attributes or erases those of a given number with all their carriers.
void propose(int32_t* set, char* name) {
  current_set(set);
  if (C_fkgp4_attset(4, set, nullptr, name) == 0) return;
  if (C_fkgp4_attset(1, set, nullptr, name) == 0) {
    set_current_set(set);
    return;
  }
  set[0] = set[1] = 0;
}

// Reads the pick that has just been delivered, so it must follow the wait directly. On refusal the
// target is left as it was, and the caller decides whether to zero it.
bool pick_target(int32_t* target) {
  int32_t e[2] = {0, 0}, type_pair[2] = {0, 0};
  int32_t& type = type_pair[0];  // the pick gives a type pair
  DLM_attn_select(e, type_pair, nullptr, nullptr, nullptr);
  if (type == 2000 || !in_current_model(e) || C_mgqry_getgt(e) == kAttributeType) return false;
  target[0] = e[0];
  target[1] = e[1];
  return true;
}

// The target shown normal again (brighten mode 1) while it still names an element.
void target_off(const int32_t* target) {
  if (target[1] != 0 && live(target)) highlight(1, target);
}

// A menu pick or end key while the edit command asks for the new number (state 700) or
// text (800): field 2 leads to 600, field 3 to 700 (item 1) or 800, another field to
// 500; field -1 and an end key leave.
void text_state_pick(const Attention& at, int32_t& state, bool& leave) {
  // Kinds other than a menu pick and an end key change nothing, so the same question is asked
  // again, for example after the table window returned -1.
  if (at.kind == KQ_ATTN_MENU) {
    if (at.field == -1) leave = true;
    else if (at.field == 2) state = 600;
    else if (at.field == 3) state = at.item == 1 ? 700 : 800;
    else state = 500;
  } else if (at.kind == KQ_ATTN_FKEY) {
    leave = true;
  }
}

}  // namespace

extern "C" {

// State 100 asks for a target, 400 settles a set, 300 checks that it has attributes, 500 shows
// one, 600 steps to the next, 700 and 800 ask for a new number or text, and 900 writes it. Here i
// counts from 0 while the store's positions count from 1, hence the i + 1 in the calls.
int32_t C_fkgp4_attedt(void) {
  DLM_menu_setid(14);
  int32_t proposal[2] = {0, 0}, remembered[2] = {0, 0}, target[2] = {0, 0};
  char name[21] = {0};
  propose(proposal, name);
  int32_t state = 100, back = 500, i = 0, count = 0;
  bool after400 = false;
  Attribute cur;
  char ntext[kTextMax + 1] = {0};
  int32_t nnumber = 0, nkind = 0, nlength = 0;
  Attention at;
  int32_t result = 0;
  bool leave = false;
  while (!leave) {
    switch (state) {
      case 100:
        // No attribute is on show yet, so stepping on and both kinds of edit are disabled until
        // state 500 enables them.
        DLM_menu_enabled(0, 14, 2, 1);
        DLM_menu_enabled(0, 14, 3, 1);
        DLM_menu_enabled(0, 14, 3, 2);
        if (proposal[1] == 0) {
          message(76);
          result = wait_table(0xB000001, at);
        } else {
          set_message(168, proposal, name);
          result = wait_table(0xB00000D, at);
        }
        clear_line(2);
        target_off(target);
        if (at.kind == KQ_ATTN_PICK) {
          if (pick_target(target)) {
            after400 = false;
            state = 300;
          }
        } else if (at.kind == KQ_ATTN_KEYIN || at.kind == KQ_ATTN_YES) {
          // Saved before state 400 can overwrite the proposal, so that state 300 can bring it back
          // if the new set turns out to have no attributes.
          remembered[0] = proposal[0];
          remembered[1] = proposal[1];
          state = 400;
        } else if (at.kind == KQ_ATTN_MENU) {
          if (at.field == -1) leave = true;
        } else if (at.kind == KQ_ATTN_FKEY) {
          leave = true;
        }
        break;
      case 400:
        clear_field(120);
        // Here at still holds the attention from state 100, which tells a keyed-in set from an
        // accepted proposal.
        if (at.kind == KQ_ATTN_KEYIN) {
          int32_t set[2] = {0, 0};
          if (set_keyin(kq_attn_last()->text, set) != 0) {
            message(22);
            state = 100;
            break;
          }
          target[0] = proposal[0] = set[0];
          target[1] = proposal[1] = set[1];
          set_current_set(set);
          set_name(set, name);
          set_message(120, set, name);
        } else {
          if (proposal[1] == 0) {
            state = 100;
            break;
          }
          target[0] = proposal[0];
          target[1] = proposal[1];
          set_current_set(proposal);
          set_message(120, proposal, name);
        }
        after400 = true;
        state = 300;
        break;
      case 300:
        count = C_meqry_attcnt(target);
        if (count < 1) {
          clear_field(120);
          message(124);
          // Only a target that came through state 400 has changed the proposal; after a picked
          // element there is nothing to restore.
          if (after400) {
            proposal[0] = remembered[0];
            proposal[1] = remembered[1];
            set_current_set(proposal);
          }
          state = 100;
        } else {
          highlight(2, target);
          i = 0;
          state = 500;
        }
        break;
      case 500: {
        count = C_meqry_attcnt(target);
        // Stepping on is possible only while another attribute follows. With three attributes the
        // field is enabled for i = 0 and 1 and disabled for i = 2.
        if (i + 1 < count) DLM_menu_enabled(1, 14, 2, -2);
        else DLM_menu_enabled(0, 14, 2, 1);
        DLM_menu_enabled(1, 14, 3, -2);
        int32_t att[2] = {0, 0};
        C_meqry_getatt(target, 1, i + 1, att);
        read_attribute(att, cur);
        message(119, {cur.number});
        if (cur.length > 0) edit_text(cur.length, cur.text);
        message(76);
        result = wait_table(0xB000001, at);
        clear_line(2);
        if (at.kind == KQ_ATTN_PICK) {
          clear_line(3);
          target_off(target);
          if (pick_target(target)) {
            after400 = false;
            state = 300;
          } else {
            // The old target has already been shown normal and given up, so it is zeroed and state
            // 100 starts without one.
            target[0] = target[1] = 0;
            state = 100;
          }
        } else if (at.kind == KQ_ATTN_MENU) {
          if (at.field == -1) leave = true;
          else if (at.field == 2) state = 600;
          else if (at.field == 3) state = at.item == 1 ? 700 : 800;
        } else if (at.kind == KQ_ATTN_FKEY) {
          leave = true;
        }
        break;
      }
      case 600:
        DLM_menu_change(14, 3, 0);
        ++i;
        // The count is read again here because an edit may have changed the list. With three
        // attributes, going on from i = 2 gives 3, which ends this target and returns to state
        // 100.
        if (i < C_meqry_attcnt(target)) {
          state = 500;
        } else {
          target_off(target);
          clear_line(3);
          state = 100;
        }
        break;
      case 700: {
        back = 700;
        message(119, {cur.number});
        message(109);
        char num[16];
        std::snprintf(num, sizeof num, "%d", cur.number);
        edit_text(static_cast<int32_t>(std::strlen(num)), num);
        result = wait_table(4, at);
        clear_line(2);
        if (at.kind == KQ_ATTN_KEYIN) {
          int32_t v = 0;
          if (key_int(&v) != 0 || v < 0 || v > kMaxNumber) {
            message(121);
          } else if (v == cur.number) {
            state = 500;
          } else {
            // Only the number is new; kind, length and text are taken from the attribute on show,
            // so state 900 always receives a full set of values.
            nnumber = v;
            nkind = cur.kind;
            nlength = cur.length;
            std::memcpy(ntext, cur.text, static_cast<std::size_t>(cur.length));
            state = 900;
          }
        } else {
          text_state_pick(at, state, leave);
        }
        break;
      }
      case 800: {
        back = 800;
        message(119, {cur.number});
        edit_text(cur.length, cur.text);
        if (table_window_open()) {
          message(134);
          result = wait_table(5, at);
        } else {
          message(110);
          result = wait_table(4, at);
        }
        if (at.kind == 10) {
          // A table entry is only placed in the edit line. The state stays at 800, and the change
          // is made when the text comes in as a key-in.
          C_fkgp4_attdat(10, ntext, &nlength, &nkind);
          nnumber = cur.number;
          edit_text(nlength, ntext);
        } else if (at.kind == KQ_ATTN_KEYIN) {
          if (C_fkgp4_attdat(3, ntext, &nlength, &nkind) != 3) {
            nnumber = cur.number;
            state = 900;
          }
        } else {
          text_state_pick(at, state, leave);
        }
        // The prompts are cleared only on the way out of this state; while it repeats, for
        // instance after a refused key-in, they stay visible.
        if (state != 800 || leave) {
          clear_field(122);
          clear_line(2);
        }
        break;
      }
      case 900: {
        DLM_menu_change(14, 3, 0);
        int32_t dup[2] = {0, 0};
        // The target may not carry equal attributes twice. If the match is the attribute being
        // edited, nothing has changed and it is shown again; if it is another one, the user
        // returns to the question that led here, held in back.
        if (C_fkgp4_attdup(target, nnumber, nkind, nlength, ntext, dup) == 1) {
          if (dup[0] == cur.att[0] && dup[1] == cur.att[1]) {
            state = 500;
          } else {
            message(122);
            state = back;
          }
          break;
        }
        int32_t att[2] = {0, 0};
        bool made = false;
        int32_t st = make_or_find(nnumber, nkind, ntext, nlength, att, &made);
        // The element goes on at position i + 1, the place of the attribute being edited. As i
        // does not change, state 500 then reads that same position again.
        if (st == 0) C_merpl_addatt(att, 1, i + 1, target, &st);
        // This exit comes before the old attribute is detached, so after a failure the target
        // still has it. A new element that found no carrier is erased.
        if (st != 0) {
          drop_if_uncarried(att, made);
          target_off(target);
          result = full_stop();
          leave = true;
          break;
        }
        C_mgqry_update(1);
        int32_t dst = 0;
        // Detaching comes last, once the replacement is in place, so a failed add cannot leave the
        // target without either one.
        C_mgers_delatt(cur.att, target, &dst);
        state = 500;
        break;
      }
      default:
        leave = true;
    }
  }
  list_close_table();
  // The three fields are enabled again because the states above switch them off and on, and the
  // next use of the menu must not inherit that.
  for (int32_t f = 1; f <= 3; ++f) DLM_menu_enabled(1, 14, f, -2);
  DLM_menu_change(14, 3, 0);
  target_off(target);
  return result;
}

// State 100 asks what to delete: a pick leads to 300, a number to 500 and a confirmation to the
// set question in 600. State 300 checks the target and 400 goes through its attributes. Here i
// counts from 1, unlike in the edit command, and is passed to the store as it stands.
int32_t C_fkgp4_attdel(void) {
  DLM_menu_setid(15);
  DLM_menu_enabled(0, 15, 1, 1);
  int32_t proposal[2] = {0, 0}, remembered[2] = {0, 0}, target[2] = {0, 0};
  char name[21] = {0};
  bool proposed = false, by_number = false;
  int32_t state = 100, back = 100, i = 1, count = 0, number = 0;
  Attention at;
  int32_t result = 0;
  bool leave = false;
  while (!leave) {
    switch (state) {
      case 100:
        back = 100;
        // The proposal is worked out once per command. Later rounds keep the set the user has
        // chosen since then.
        if (!proposed) {
          propose(proposal, name);
          remembered[0] = proposal[0];
          remembered[1] = proposal[1];
          proposed = true;
        }
        if (proposal[1] == 0) {
          message(112);
          result = wait(0xB000005, at);
        } else {
          message(111);
          result = wait(0xB00000D, at);
        }
        clear_line(10);
        target_off(target);
        if (at.kind == KQ_ATTN_PICK) {
          if (pick_target(target)) state = 300;
        } else if (at.kind == KQ_ATTN_KEYIN) {
          if (key_int(&number) != 0 || number < 0 || number > kMaxNumber) {
            message(123);
            break;
          }
          // Counts highlighted carriers, not attribute elements. Two elements with the number, one
          // carried by two targets and one by a single target, give 3; an element without carriers
          // adds nothing, and a total of 0 is reported like an unusable number.
          int32_t n = 0;
          for (const El2& a : model_attributes()) {
            // Starts at -1, which cannot equal the keyed-in number because that is at least 0. An
            // element whose query delivers no number is thus passed over.
            int32_t num = -1, owners = 0;
            C_meqry_attqry(a.e(), &num, nullptr, nullptr, nullptr, &owners);
            if (num != number) continue;
            for (int32_t k = 1; k <= owners; ++k) {
              int32_t o[2] = {0, 0};
              if (C_meqry_atelst(a.e(), 1, k, o) != 0) break;
              highlight(2, o);
              ++n;
            }
          }
          if (n == 0) {
            message(123);
          } else {
            message(119, {number});
            by_number = true;
            state = 500;
          }
        } else if (at.kind == KQ_ATTN_YES) {
          state = 600;
        } else {
          leave = true;
        }
        break;
      case 300:
        count = C_meqry_attcnt(target);
        if (count < 1) {
          clear_field(120);
          message(124);
          // The set offered before is made current again, and mode 6 fetches its name, since a
          // keyed-in set may have replaced both.
          if (proposal[1] != 0) {
            proposal[0] = remembered[0];
            proposal[1] = remembered[1];
            set_current_set(proposal);
            C_fkgp4_attset(6, proposal, nullptr, name);
          }
          target[0] = target[1] = 0;
          // Returns to the question the target came from: 600 for a set taken there, 100 for a
          // pick.
          state = back;
        } else {
          highlight(2, target);
          i = 1;
          state = 400;
        }
        break;
      case 400: {
        back = 100;
        int32_t att[2] = {0, 0};
        C_meqry_getatt(target, 1, i, att);
        Attribute a;
        read_attribute(att, a);
        message(119, {a.number});
        edit_text(a.length, a.text);
        if (i < count) DLM_menu_enabled(1, 15, 1, -2);
        else DLM_menu_enabled(0, 15, 1, 1);
        message(113);
        result = wait(0xB00000D, at);
        clear_line(2);
        if (at.kind == KQ_ATTN_PICK) {
          clear_line(3);
          target_off(target);
          if (pick_target(target)) state = 300;
          else {
            target[0] = target[1] = 0;
            state = 100;
          }
        } else if (at.kind == KQ_ATTN_KEYIN) {
          // shows the same attribute again
        } else if (at.kind == KQ_ATTN_YES) {
          int32_t st = 0;
          C_mgers_delatt(att, target, &st);
          // After a deletion the following attribute moves up to position i, so only count is
          // lowered. With three attributes and i = 1, count becomes 2 and position 1 shows the
          // former second one. When the last position was deleted, the target is finished, even if
          // earlier attributes were kept.
          if (i >= count) {
            clear_line(3);
            target_off(target);
            target[0] = target[1] = 0;
            // With no attribute left in the model the command ends with 0. That is no end key, so
            // the attribute menu carries on and disables its items 2 to 4.
            if (C_fkgp4_attchk() == 1) {
              result = 0;
              leave = true;
              break;
            }
            state = 100;
          } else {
            --count;
          }
          message(125);
        } else if (at.kind == KQ_ATTN_MENU) {
          if (at.field == 1) {
            // Goes on without deleting. Past the last attribute the target is shown normal and
            // state 100 asks for another.
            if (i < count) ++i;
            else {
              clear_line(3);
              target_off(target);
              state = 100;
            }
          } else {
            leave = true;
          }
        } else {
          leave = true;
        }
        break;
      }
      case 500:
        message(114);
        DLM_menu_enabled(0, 15, 1, 1);
        result = wait(8, at);
        clear_line(10);
        if (at.kind == KQ_ATTN_YES) {
          for (const El2& a : model_attributes()) {
            int32_t num = -1, owners = 0;
            // The list was gathered before the first deletion, so each element is tested again
            // before it is queried.
            if (!live(a.e())) continue;
            C_meqry_attqry(a.e(), &num, nullptr, nullptr, nullptr, &owners);
            if (num != number) continue;
            // The carriers must be shown normal before the erase, because they are reached through
            // the attribute element itself.
            for (int32_t k = 1; k <= owners; ++k) {
              int32_t o[2] = {0, 0};
              if (C_meqry_atelst(a.e(), 1, k, o) != 0) break;
              highlight(1, o);
            }
            // Letting every carrier go at once: the store erases an attribute element
            // together with its place in each carrier's list (one pass over them).
            int32_t st = 1;
            C_mgers_erasee(a.e(), &st);
            // Runs only if the erase failed, and then detaches the carriers one at a time.
            // Position 1 is asked for each time because the list shrinks with every detachment;
            // the owner count read earlier limits the tries, and the loop stops once the element
            // is gone.
            for (int32_t k = 0; st != 0 && k < owners; ++k) {
              int32_t o[2] = {0, 0};
              if (!live(a.e()) || C_meqry_atelst(a.e(), 1, 1, o) != 0) break;
              int32_t dst = 0;
              C_mgers_delatt(a.e(), o, &dst);
            }
          }
          C_mgqry_update(1);
          if (C_fkgp4_attchk() == 1) {
            result = 0;
            leave = true;
            break;
          }
          message(125);
          state = 100;
        } else {
          leave = true;
        }
        break;
      case 600: {
        back = 600;
        // Saves the proposal before a key-in replaces it, so that state 300 can go back to it when
        // the new set has no attributes.
        remembered[0] = proposal[0];
        remembered[1] = proposal[1];
        set_message(108, proposal, name);
        DLM_menu_enabled(0, 15, 1, 1);
        result = wait(12, at);
        clear_field(22);
        clear_line(3);
        clear_line(2);
        if (at.kind == KQ_ATTN_KEYIN) {
          int32_t set[2] = {0, 0};
          if (set_keyin(kq_attn_last()->text, set) != 0) {
            message(22);
          } else {
            target[0] = proposal[0] = set[0];
            target[1] = proposal[1] = set[1];
            set_current_set(set);
            set_name(set, name);
            set_message(120, set, name);
            state = 300;
          }
        } else if (at.kind == KQ_ATTN_YES) {
          // A confirmation without a proposed set has no target to work on, so the command returns
          // to the first question.
          if (proposal[1] != 0) {
            target[0] = proposal[0];
            target[1] = proposal[1];
            set_current_set(proposal);
            set_message(120, proposal, name);
            state = 300;
          } else {
            state = 100;
          }
        } else {
          leave = true;
        }
        break;
      }
      default:
        leave = true;
    }
  }
  target_off(target);
  // Carriers highlighted by number can be many and are not kept in target, so target_off does not
  // reach them. Leaving at the confirmation would otherwise keep them highlighted.
  if (by_number) all_highlight_off();
  C_mgoper_rstrvs();
  return result;
}

}  // extern "C"
