// Element pointer inspection: the user names an element by picking it or by keying in
// its pointer ("pos" in the current model, or "model pos"); the pointer is shown on the
// message line (message 99: model, position, member) and, once the yes key opened dump
// window 110, the element's header field by field. For an element with members (a set,
// an annotation, a compound) the window also shows one member's header, stepped with
// next and previous or chosen by number; two buttons walk the model's element chain
// backwards and forwards from the shown element.
//
//   C_fkan1_anptr         the command loop
//   C_fkan1_anhdlist      window operations (0 open and show, 1 show, 2 empty, 3 close)
//   C_fkan1_anhdlist_evt  window events
//   C_fkan1_anchain       the chain step
//
// The shown-element record is three words: model, position (for a component found by
// the chain step, its owner's), and the member to show. A keyed pointer must name a
// live element of an open model (models 1-1000, a position of a header record below the
// used end) whose type is not 0; anything else is refused with message 169.
#include <cmath>
#include <cstdio>
#include <string>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/md_slot.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kWin = kDumpWindow;  // dump_win
constexpr int32_t kMaskOpen = 77;      // pick, key-in, yes, pop-up events
constexpr int32_t kMaskNone = 69;      // pick, key-in, pop-up events

struct Dump {
  int32_t cur = 0;  // DUMP_CUR
  int32_t max = 0;  // DUMP_MAX
};

Dump& dump() {
  static Dump d;
  return d;
}

constexpr const char* kLabels[21] = {" GT    = ", " SUBGT = ", " SHOW  = ", " LS    = ", " LW    = ", " COLOR = ",
                                     " END1  = ", " END2  = ", " VIEW  = ", " NAME  = ", " ERASE = ", " DISPLY= ",
                                     " BRIGHT= ", " DATA2 = ", " DATA  = ", " SET   = ", " ATTRIB= ", " UP    = ",
                                     " DOWN  = ", " UNUSED= ", " LENGTH= "};

// One header into list 1 (which 0) or list 5.
void list_dsp(int32_t which, const int32_t* e) {
  const int32_t list = which == 0 ? 1 : 5;
  int32_t header[20] = {}, length = 0;
  C_mgqry_rtrvhd(e, header, &length);
  DLM_pop_DelListItem(kWin, list, 0, 0);
  for (int32_t i = 0; i < 21; ++i) {
    const std::string line = std::string(kLabels[i]) + std::to_string(i < 20 ? header[i] : length);
    const int32_t position[2] = {i + 1, 1};
    DLM_pop_AddListItem(kWin, list, 1, line.c_str(), 3, position);
  }
}

void set_number(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  DLM_pop_SetKeyinText(kWin, 6, text);
}

void max_label(int32_t count) {
  char text[16];
  std::snprintf(text, sizeof text, "MAX:%2d", count);
  DLM_pop_SetLabel(kWin, 9, text);
  DLM_pop_SetVisibleFlag(kWin, 9, 0);
}

// A keyed pointer: a live element of an open model whose type is not 0.
bool valid_pointer(const int32_t* e) {
  if (e[0] < 1 || e[0] > 1000 || e[1] < 1 || kq_md_valid(e[0]) != 1) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return false;
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  return C_mgqry_gethdr(e, &gt, &sgt, &show, &len) == 0 && gt != 0;
}

bool chain_type(int32_t gt) {
  return gt <= 3000 || gt == 3015 || gt == 3016 || (gt >= 3018 && gt <= 3021) || (gt >= 9000 && gt <= 9500);
}

// The member the record names, after a member step of the window: shown in list 5.
int32_t show_member(int32_t* record) {
  set_number(dump().cur + 1);
  const int32_t e[2] = {record[0], record[1]};
  int32_t member[2] = {0, 0};
  member_at(e, dump().cur, member);
  list_dsp(1, member);
  record[2] = member[1];
  return 2;
}

}  // namespace

int32_t kq_fkan1_dump_cur() { return dump().cur; }
int32_t kq_fkan1_dump_max() { return dump().max; }

int32_t C_fkan1_anhdlist(int32_t operation, int32_t* record) {
  Dump& d = dump();
  switch (operation) {
    case 0:
      DLM_pop_MakeWindow(kWin);
      DLM_pop_DisplayWindow(kWin);
      [[fallthrough]];
    case 1: {
      const int32_t e[2] = {record[0], record[1]};
      const int32_t count = member_count(e);
      int32_t member[2] = {0, 0};
      if (count >= 2) {
        DLM_pop_SetEnabledFlag(kWin, 3, 1);
        DLM_pop_SetEnabledFlag(kWin, 4, 1);
        d.cur = 0;
        for (int32_t i = 0; i < count; ++i) {
          int32_t m[2] = {0, 0};
          if (member_at(e, i, m) == 0 && m[1] == record[2]) {
            d.cur = i;
            break;
          }
        }
        member_at(e, d.cur, member);
        max_label(count);
        DLM_pop_SetEnabledFlag(kWin, 6, 1);
        set_number(d.cur + 1);
      } else {
        DLM_pop_SetEnabledFlag(kWin, 3, 0);
        DLM_pop_SetEnabledFlag(kWin, 4, 0);
        if (count == 1) {
          max_label(1);
          DLM_pop_SetKeyinText(kWin, 6, "1");
          member_at(e, 0, member);
          d.cur = 0;
        } else {
          DLM_pop_SetVisibleFlag(kWin, 9, 1);
          DLM_pop_SetKeyinText(kWin, 6, "");
        }
        DLM_pop_SetEnabledFlag(kWin, 6, 0);
      }
      list_dsp(0, e);
      if (count >= 1) {
        d.max = count;
        list_dsp(1, member);
      } else {
        DLM_pop_DelListItem(kWin, 5, 0, 0);
        d.cur = d.max = 0;
      }
      DLM_pop_SetEnabledFlag(kWin, 7, 1);
      DLM_pop_SetEnabledFlag(kWin, 8, 1);
      return 0;
    }
    case 2:
      DLM_pop_DelListItem(kWin, 1, 0, 0);
      DLM_pop_DelListItem(kWin, 5, 0, 0);
      for (int32_t o : {3, 4, 7, 8}) DLM_pop_SetEnabledFlag(kWin, o, 0);
      DLM_pop_SetVisibleFlag(kWin, 9, 1);
      DLM_pop_SetKeyinText(kWin, 6, "");
      DLM_pop_SetEnabledFlag(kWin, 6, 0);
      return 0;
    case 3: DLM_pop_CloseWindow(kWin); return 0;
    default: return 0;
  }
}

int32_t C_fkan1_anhdlist_evt(int32_t* record) {
  Dump& d = dump();
  int32_t w = 0, o = 0, type = 0;
  const int32_t detail = DLM_pop_QryEventType(&w, &o, &type);
  if (w != kWin) return 0;
  if (type == 4) {
    switch (o) {
      case 2: DLM_pop_CloseWindow(kWin); return 1;
      case 3:
        if (d.max < 1) return 0;
        d.cur = d.cur + 1 >= d.max ? 0 : d.cur + 1;
        return show_member(record);
      case 4:
        if (d.max < 1) return 0;
        d.cur = d.cur - 1 < 0 ? d.max - 1 : d.cur - 1;
        return show_member(record);
      case 7: return C_fkan1_anchain(1, record) == 0 ? 3 : 4;
      case 8: return C_fkan1_anchain(2, record) == 0 ? 3 : 4;
      default: return 0;
    }
  }
  if (type == 7) {
    const int32_t line = chosen_line(kWin, o);
    if (line > 0) DLM_pop_SetListHighlight(kWin, o, 5, &line);
    return 0;
  }
  if (type == 6 && detail == 10 && (o == 10 || o == 6)) {
    double value = 0;
    if (DLM_pop_GetKeyinValue(kWin, o, &value) != 0 || !std::isfinite(value) || std::fabs(value) > 2e9) {
      if (o == 10) return 0;
      value = 0;  // not a member number: the shown member stays
    }
    const auto n = static_cast<int32_t>(std::trunc(value));
    if (o == 10) {
      record[0] = 1;
      record[1] = n;
      return 5;
    }
    if (n >= 1 && n <= d.max) d.cur = n - 1;
    if (d.max < 1) return 0;
    return show_member(record);
  }
  return 0;
}

int32_t C_fkan1_anchain(int32_t direction, int32_t* record) {
  if (direction != 1 && direction != 2) return 1;
  if (C_mltmi_mistrv(1) != 0) return 1;
  if (C_mltmi_mitrvs(2, 0, 1) != 0) {
    C_mltmi_mistrv(2);
    return 1;
  }
  C_mgoper_rsttrv(1);
  if (direction == 1) C_mgoper_sttrvs(7, 6, 5, 4, 3, 2, 1, 0, 1);
  else C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
  int32_t axis[12] = {};
  C_meoper_ptrax(1, axis);
  int32_t detail = 0, view[2] = {0, 0};
  C_meqry_getvdt(&detail, view);

  const int32_t target[2] = {record[0], record[2]};
  const int32_t whole[2] = {record[0], 0};
  C_meqry_stnexte(whole);
  // The whole-model walk hands out every live element in position order, so the
  // elements up to the target are passed over by starting the walk at the target; a
  // target that is not live is never met and nothing lies past it.
  int32_t live = 1;
  C_mgqry_ptrchk(target, &live);
  int32_t prev[2] = {target[0], target[1]}, next[2] = {0, 0};
  int32_t result = 1;
  while (live == 0) {
    const int32_t r = direction == 1 ? C_mgqry_bnexte(prev, next) : C_mgqry_nexte(prev, next);
    if (r != 0 || next[0] == 0 || next[1] == 0) break;
    int32_t header[20] = {}, length = 0;
    C_mgqry_rtrvhd(next, header, &length);
    if (chain_type(header[0])) {
      record[0] = next[0];
      record[1] = record[2] = next[1];
      int32_t owner_type = 0, flag = 0;
      C_meqry_cmpchk(next, &owner_type, &flag);
      if (flag != 0) record[1] = C_mgqry_getvwptr(next);
      result = 0;
      break;
    }
    prev[0] = next[0];
    prev[1] = next[1];
  }
  if (detail == 0) {
    C_mgoper_activvp(view);
    C_meoper_ptrax(3, axis);
  }
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
  return result;
}

int32_t C_fkan1_anptr() {
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, 0);
  DLM_msg_clrlin(10);
  int32_t record[3] = {0, 0, 0}, cur[2] = {0, 0};
  DLM_msg_pcmsg(1);
  bool open = false;
  int32_t kind = 0;

  // A named pointer shown, or refused with message 169.
  auto take = [&](const int32_t* e) {
    if (!valid_pointer(e)) {
      DLM_msg_pcmsg(169);
      cur[0] = cur[1] = 0;
      if (open) C_fkan1_anhdlist(2, record);
      return;
    }
    cur[0] = e[0];
    cur[1] = e[1];
    record[0] = e[0];
    record[1] = record[2] = e[1];
    DLM_msg_pcmsgi(99, 3, record);
    if (open) C_fkan1_anhdlist(1, record);
  };

  for (;;) {
    int32_t mask = kMaskNone;
    if (open) {
      DLM_msg_pcmsg(162);
      mask = kMaskOpen;
    } else if (cur[1] != 0) {
      DLM_msg_pcmsg(161);
      mask = kMaskOpen;
    } else {
      DLM_msg_pcmsg(170);
    }
    if (cur[1] != 0) C_disp_bright(2, cur);
    int32_t rec[8] = {};
    kind = DLM_attn_attn(mask, rec);
    if (cur[1] != 0) C_disp_bright(1, cur);
    if (kind == KQ_ATTN_YES) {
      if (!open) open = C_fkan1_anhdlist(0, record) == 0;
      else {
        C_fkan1_anhdlist(3, record);
        open = false;
      }
      continue;
    }
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_PICK) {
      int32_t type_pair[2] = {0, 0}, component = 0, word = 0;
      double point[2] = {0, 0};
      int32_t e[2] = {0, 0};
      DLM_attn_select(e, type_pair, &component, &word, point);
      if (component != 0) e[1] = component;  // the member under the cursor
      int32_t owner[2] = {0, 0}, owner_type[2] = {0, 0};
      C_meqry_cmpown(e, owner, owner_type);
      if (owner[1] == 0) continue;
      cur[0] = owner[0];
      cur[1] = owner[1];
      record[0] = owner[0];
      record[1] = owner[1];
      record[2] = e[1];
      DLM_msg_pcmsgi(99, 3, record);
      if (open) C_fkan1_anhdlist(1, record);
    } else if (kind == KQ_ATTN_KEYIN) {
      int32_t count = 0, values[2] = {0, 0};
      DLM_attn_keyint(2, &count, values);
      int32_t e[2] = {-1, -1};
      if (count == 1) e[0] = MD.w[2], e[1] = values[0];
      else if (count == 2) e[0] = values[0], e[1] = values[1];
      take(e);
    } else if (kind == KQ_ATTN_MENU || kind == KQ_ATTN_FKEY) {
      break;
    } else if (kind == KQ_ATTN_POPUP) {
      switch (C_fkan1_anhdlist_evt(record)) {
        case 1: open = false; break;
        case 2: DLM_msg_pcmsgi(99, 3, record); break;
        case 3:
          cur[0] = record[0];
          cur[1] = record[1];
          DLM_msg_pcmsgi(99, 3, record);
          C_fkan1_anhdlist(1, record);
          break;
        case 4:
          cur[0] = cur[1] = 0;
          C_fkan1_anhdlist(2, record);
          break;
        case 5: {
          const int32_t e[2] = {record[0] == 1 ? MD.w[2] : record[1], record[0] == 1 ? record[1] : record[2]};
          take(e);
          break;
        }
        default: break;
      }
    }
  }
  if (open) C_fkan1_anhdlist(3, record);
  return kind;
}
