/*
 * erase_type.cpp - erase by type: picked samples stand for element kinds, every
 * element of a collected kind is in the temporary group; the yes key shows only the
 * collected elements, and the confirmation erases them (erase mode) or leaves that
 * view standing (display mode).
 *
 * The list of picked kinds holds 29; a thirtieth kind is refused with message 78 and
 * changes nothing.
 */
#include <array>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_show.h"
#include "kq/kqvmi_paste.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/util/block_words.h"
#include "src/kqfk2/fksh1/fksh1.h"

namespace kq::fksh1 {

namespace {

constexpr size_t kKinds = 29;
constexpr int32_t kListFull = 78;

struct Kind {
  int32_t type, subtype, sign;
  bool same(const Kind& o) const {
    if (type != o.type) return false;
    if (type == 15 || type == 2002 || type == 3018) return subtype == o.subtype;
    if (is_dimension(type)) return sign == o.sign;
    return true;
  }
};

// Field 1 of menu 4 sets the erase mode (item 1 lit: erase); true when the menu
// choice was that, false when it ends the sub-command.
bool mode_check(int32_t* erasemode) {
  int32_t field = 0, item = 0;
  DLM_attn_mnuslt(&field, &item);
  if (field != 1) return false;
  *erasemode = DLM_menu_query(1) == 1 ? 1 : 0;
  return true;
}

int32_t wait_pushed(int32_t mask, int32_t* attention) {
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(2, 0, 1);
  const int32_t kind = wait(mask, attention);
  C_mltmi_mistrv(2);
  return kind;
}

void select_kind(int32_t operation, int32_t erasemode, const int32_t* sample, const Kind& k) {
  int32_t st = 0;
  if ((k.type == 3018 && k.subtype == 5) || (k.type == 2002 && (k.subtype == 0 || k.subtype == 1)))
    C_fksh1_typspt2(1, operation, erasemode, sample, k.type, k.subtype, &st);
  else
    C_fksh1_typspt(1, operation, erasemode, sample, k.type, k.subtype, &st);
}

}  // namespace

void erstyp(int32_t* attention) {
  DLM_menu_setid(4);
  SYCOM.w[60] = 0;
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  int32_t erasemode = 1;
  std::vector<Kind> kinds;
  bool clear = true, pending = false;
  DLM_msg_clrlin(3);
  for (;;) {
    if (!pending) {
      DLM_msg_clrfld(44);
      DLM_msg_pcmsg(kinds.empty() ? 54 : erasemode == 1 ? 45 : 49);
      wait_pushed(kinds.empty() ? 0x9000001 : 0x9000009, attention);
    }
    pending = false;
    const int32_t kind = attention[0];
    if (kind == kMenu && mode_check(&erasemode)) continue;
    if (kind == kMenu || kind == kEnd) {
      if (!clear && !kinds.empty()) {
        restore_screen();
        C_group_cltmplst();
      }
      DLM_menu_setid(1);
      return;
    }
    if (kind == kPick) {
      if (clear) C_group_cltmplst();
      int32_t e[2] = {0, 0}, tp[2] = {0, 0}, a = 0, b = 0;
      double p[2];
      DLM_attn_select(e, tp, &a, &b, p);
      int32_t sgt = 0;
      int32_t gt = type_of(e, &sgt);
      if (!live(e) || e[0] != kq::bw(MD, 3) || gt == 2000 || gt == 2004) continue;
      clear = false;
      if (gt == 15 && sgt == 2) {
        e[1] = C_meqry_getparsp(e);
        gt = type_of(e, &sgt);
        if (!live(e)) continue;
      }
      double d = 0;
      const int32_t sign = is_dimension(gt) && KQPF2.w[34] == 1 && C_meqry_getsdt(e, 1, 0, &d) == 0 && d < 0 ? 1 : 0;
      const Kind k{gt, sgt, sign};
      size_t at = 0;
      while (at < kinds.size() && !kinds[at].same(k)) ++at;
      if (at == kinds.size()) {
        if (kinds.size() == kKinds) {
          DLM_msg_pcmsg(kListFull);
          continue;
        }
        kinds.push_back(k);
        select_kind(2, erasemode, e, k);
      } else {
        select_kind(1, erasemode, e, k);
        kinds.erase(kinds.begin() + static_cast<std::ptrdiff_t>(at));
      }
      int32_t state = 0;
      C_group_chktmp(&state);
      if (state == 0) {
        kinds.clear();
        clear = true;
      }
      continue;
    }
    if (kind != kYes) continue;
    // Show only the collected elements and ask for the confirmation.
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(erasemode == 1 ? 45 : 49);
    display_collected(erasemode == 1);
    int32_t answer;
    do {
      DLM_msg_clrlin(2);
      DLM_msg_pcmsg(46);
      answer = wait_pushed(0x9000009, attention);
    } while (answer == kMenu && mode_check(&erasemode));
    if (answer == kYes) {
      show_collected(erasemode == 1, false);
      restore_screen();
      C_group_cltmplst();
      kinds.clear();
      clear = true;
      DLM_msg_clrlin(3);
      continue;
    }
    erase_or_keep(erasemode);
    kinds.clear();
    if (answer == kMenu || answer == kEnd) {
      DLM_menu_setid(1);
      return;
    }
    clear = true;
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(54);
    pending = true;
  }
}

}  // namespace kq::fksh1
