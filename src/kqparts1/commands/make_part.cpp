// KQPARTS1: making a part from a ditto, a symbol or an annotation (C_parts_mnconst, menu
// 6 field 2 item 2). A pick of a placed detail, a symbol or an annotation copies what it
// shows into a new local part placed where it was (mirrored when it was placed
// mirrored; an annotation's texts but its variable texts copied too), named after the
// detail (or as keyed in); YES toggles
// between the new part and the element; the next pick, a menu choice or leaving keeps
// the part and erases the element when the part is shown, and drops the part otherwise.
#include <cstdio>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqparts1.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqvmi_paste.h"
#include "kq/kqmlt.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/part_struct_internal.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;
using kq::parts::detail::ContextSave;

constexpr int32_t kGtDitto = 2001, kGtSymbol = 2002, kGtPart = 2003, kGtAnnotation = 3018, kPicked = 1, kKeyed = 3;
// Data word 12 of a ditto or symbol: non-zero when it is placed mirrored (words 10 and 11
// hold its count or symbol index and its detail or symbol number).
constexpr int32_t kMirrorWord = 12;

bool convertible(int32_t type, int32_t sub) {
  return type == kGtDitto || (type == kGtSymbol && (sub == 0 || sub == 1)) || (type == kGtAnnotation && sub == 5);
}

// The element whose data holds the placement, mirror word and symbol index: an
// annotation's first member, else the element itself.
void placed(const int32_t* e, int32_t* out) {
  out[0] = e[0], out[1] = e[1];
  if (C_mgqry_getgt(e) != kGtAnnotation) return;
  int32_t m[2] = {0, 0};
  if (C_meqry_getmem(e, 1, 1, m) == 0 && m[1] != 0) out[0] = m[0], out[1] = m[1];
}

struct Make {
  int32_t target[2] = {0, 0};  // the container the part goes into
  int32_t element[2] = {0, 0};
  int32_t type = 0, sub = 0;
  int32_t made = 0, shown = 0;
  int32_t part[2] = {0, 0};  // the new part element
  PartsPartId id{};
};

// The detail name of a ditto (empty for the others), blanks cut; its length.
int32_t elminfo(const Make& mk, char* text) {
  text[0] = '\0';
  if (mk.type != kGtDitto) return 0;
  int32_t number = 0, detail[2] = {0, 0};
  if (C_fkdt1_getdtl(mk.element, &number, detail) != 0) return 0;
  char name[9] = {};
  int32_t st = 1;
  C_meqry_gtdlnm(1, detail, name, &st);
  if (st != 0) return 0;
  int32_t n = 8;
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\0')) --n;
  std::memcpy(text, name, static_cast<size_t>(n));
  text[n] = '\0';
  return n;
}

// The information message and the proposed id in the key-in line.
void dspinfo(const Make& mk) {
  if (mk.made == 0 || mk.shown == 0) {
    if (mk.type == kGtSymbol || mk.type == kGtAnnotation) {
      // The symbol's table entry (data word 11, checked against the table: an index of
      // 0 or past its end shows nothing).
      int32_t n = 0, table[2] = {0, 0}, source[2];
      placed(mk.element, source);
      C_mgqry_retrve_l(source, 1, 11, &n);
      if (n >= 1 && C_meqry_getmdlh(3004, table) == 0 && 4LL * n <= C_mgqry_getdleng(table)) {
        int32_t words[4] = {};
        C_mgqry_retrve_l(table, 4, 4 * (n - 1), words);
        PartsIntInserts ins{};
        ins.count = 2;
        ins.value[0] = words[1], ins.value[1] = words[2];
        C_parts_dspmsgi(line7(326), ins);
      }
    } else {
      int32_t number = 0, detail[2] = {0, 0};
      C_fkdt1_getdtl(mk.element, &number, detail);
      char name[9];
      PartsTextInserts ins{};
      std::snprintf(ins.text[0], sizeof ins.text[0], "%d", number);
      ins.count = 1;
      if (elminfo(mk, name) > 0) {
        std::snprintf(ins.text[1], sizeof ins.text[1], "%s", name);
        ins.count = 2;
      }
      C_parts_dspmsgc(line7(ins.count == 2 ? 329 : 328), ins);
    }
  }
  char text[KQ_KJCHNG_MAX + 1] = {};
  if (mk.made == 0 && mk.type == kGtDitto) {
    elminfo(mk, text);
  } else if (mk.made != 0 && mk.shown == 0) {
    C_parts_flatid(0x30003, mk.id, text);
  } else {
    return;
  }
  int32_t len = static_cast<int32_t>(std::strlen(text));
  if (len == 0) return;
  if (NLS_code_getlang() == 1) C_func1_kjchng(2, text, &len);
  DLM_attn_edttxt(len, text);
}

// Highlight on (2) or off (1); an annotation with its variable texts.
void highlight(const Make& mk, int32_t mode) {
  if (mk.type == kGtAnnotation) C_parts_doconst_shovtsym(mode == 2 ? 3 : 8, mk.element);
  else C_disp_bright(mode, mk.element);
}
void blank_element(const Make& mk) {
  if (mk.type == kGtAnnotation) C_parts_doconst_shovtsym(7, mk.element);
  else C_mgrpl_sho(2, mk.element);
}

void erase_new_part(Make& mk) {
  erase_part(mk.part);
  mk.part[0] = mk.part[1] = 0;
  mk.made = mk.shown = 0;
}

// Resolves the make state.
void restore(Make& mk) {
  if (mk.made == 0) {
    highlight(mk, 1);
    return;
  }
  if (mk.shown == 0) {
    mk.made = 0;
    highlight(mk, 1);
    erase_new_part(mk);
    C_mgqry_update(0);
    return;
  }
  mk.made = mk.shown = 0;
  int32_t st = 0;
  if (mk.type == kGtAnnotation) C_meers_setutl(mk.element, 4);
  else C_mgers_erasee(mk.element, &st);
  mk.part[0] = mk.part[1] = 0;
  C_mgqry_update(1);
}

// Reads a keyed part id (kind 3) or clears it (kind 4): 0, 2 or the split status.
int32_t keyin(int32_t kind, PartsPartId* id) {
  *id = PartsPartId{};
  char text[KQ_KJCHNG_MAX + 1] = {};
  if (kind == kKeyed) {
    int32_t len = 0;
    char keyed[81] = {};
    DLM_attn_keytext(80, &len, keyed);
    if (len < 0) return 2;
    if (len > KQ_KJCHNG_MAX) len = KQ_KJCHNG_MAX;
    std::memcpy(text, keyed, static_cast<size_t>(len));
    C_func1_kjchng(3, text, &len);
    text[len] = '\0';
  }
  char split[KQ_KJCHNG_MAX + 1];
  std::memcpy(split, text, sizeof split);
  const int32_t rc = C_parts_divideid(3, split, id);
  if (rc != 0 && kind == kKeyed) {
    int32_t len = static_cast<int32_t>(std::strlen(text));
    if (NLS_code_getlang() == 1) C_func1_kjchng(2, text, &len);
    DLM_attn_edttxt(len, text);
  }
  return rc;
}

void show_part(Make& mk, uint32_t* kept) {
  blank_element(mk);
  C_mgrpl_sho(1, mk.part);
  show_kept(line7(301), kept);
  C_parts_msgid3(21, mk.part);
}

// Makes the part or toggles it: 0 or a status.
int32_t ynconst(int32_t kind, Make& mk, uint32_t* kept) {
  if (mk.made != 0 && mk.shown != 0) {
    mk.shown = 0;
    C_mgrpl_sho(2, mk.part);
    if (mk.type == kGtAnnotation) C_meers_setutl(mk.element, 6);
    else C_mgrpl_sho(1, mk.element);
    highlight(mk, 2);
    C_parts_msgid3(11, nullptr);
    return 0;
  }
  if (mk.made != 0) {
    mk.shown = 1;
    show_part(mk, kept);
    return 0;
  }
  restore(mk);
  const int32_t colour = C_mgqry_gethcolr(mk.element);
  if (const int32_t rc = C_parts_copypart(mk.element, mk.target, mk.part); rc != 0) {
    mk.part[0] = mk.part[1] = 0;
    return rc;
  }
  mk.made = 1;
  double from[5] = {0, 0, 1, 0, 1}, to[5] = {0, 0, 1, 0, 1};
  int32_t source[2], mirror = 0;
  placed(mk.element, source);
  C_mgqry_retrve(mk.part, 5, 0, from);
  C_mgqry_retrve(source, 5, 0, to);
  if (C_mgqry_getdleng(source) > kMirrorWord) C_mgqry_retrve_l(source, 1, kMirrorWord, &mirror);
  int32_t moved[2] = {0, 0}, st = 1;
  C_mgrpl_trelem(10, from, to, mk.part, moved, &st);
  if (st != 0) {
    erase_new_part(mk);
    return st;
  }
  if (moved[1] != 0) mk.part[0] = moved[0], mk.part[1] = moved[1];
  if (mirror != 0) C_parts_doconst_flip(mk.type, mk.part);
  if (mk.type == kGtAnnotation && C_parts_doconst_copyvtxt(mk.element, mk.part) != 0) {
    erase_new_part(mk);
    return 100;
  }
  if (kind != kKeyed) {
    char name[KQ_KJCHNG_MAX + 1] = {};
    elminfo(mk, name);
    mk.id = PartsPartId{};
    if (name[0] != '\0') C_parts_divideid(1, name, &mk.id);
  }
  PartsPartId checked = mk.id;
  const PartsPartId none{};
  if (const int32_t rc = C_parts_procid(mk.part, none, &checked, kept); rc != 0 && rc != 4) {
    erase_new_part(mk);
    return rc;
  }
  mk.id = checked;
  if (C_parts_stpartid(3, mk.part, mk.id) != 0) {
    erase_new_part(mk);
    return 100;
  }
  if (colour != 0) C_col_chgpartc(0, mk.part, colour);
  mk.shown = 1;
  show_part(mk, kept);
  return 0;
}

// The make dialogue: 1 (picked again), 3 (keyed in while the part is shown), 5 or 6.
int32_t doconst(Make& mk, int32_t exists, uint32_t* kept) {
  highlight(mk, 2);
  dspinfo(mk);
  DLM_msg_clrlin(2);
  for (;;) {
    int32_t prompt = 362;
    if (mk.made != 0 && mk.shown != 0) prompt = 364;
    else if (mk.made == 0 && exists != 0) prompt = 363;
    C_parts_dspmsg(line7(prompt));
    const int32_t kind = wait(C_parts_paatnkey(0xd), kept);
    if (kind == KQ_ATTN_FKEY || kind == KQ_ATTN_PICK || kind == KQ_ATTN_MENU) {
      restore(mk);
      return kind;
    }
    if (kind == KQ_ATTN_KEYIN) {
      if (mk.made != 0 && mk.shown != 0) {
        restore(mk);
        return kKeyed;
      }
      restore(mk);
      mk.made = mk.shown = 0;
      if (keyin(kKeyed, &mk.id) != 0) {
        show_kept(line7(31), kept);
        highlight(mk, 2);
      } else if (ynconst(kKeyed, mk, kept) == 261) {
        show_kept(line25(475), kept);
      }
      continue;
    }
    if (kind == KQ_ATTN_YES) {
      if (mk.made == 0) keyin(4, &mk.id);
      if (ynconst(4, mk, kept) == 261) show_kept(line25(475), kept);
      if (mk.made == 0) highlight(mk, 2);
      dspinfo(mk);
    }
  }
}

// Reads a pick and classifies it: 0 with convert set, or a status.
int32_t selelm(Make& mk, bool* convert, bool* associate, uint32_t* kept) {
  *convert = *associate = false;
  int32_t e[2] = {0, 0}, pair[2] = {0, 0}, a = 0, b = 0;
  double pt[3] = {};
  DLM_attn_select(e, pair, &a, &b, pt);
  if (!alive(e)) return 25;
  int32_t pe[2] = {0, 0}, h[2] = {0, 0};
  const bool in_part = C_parts_ckinpart(e, pe, h) == 0;
  if (in_part && C_parts_ckpaclas(pe) == 3) pair[0] = kGtPart, pair[1] = 30;
  DLM_msg_detect(in_part ? pe : e);
  const int32_t type = C_mgqry_getgt(e), sub = C_mgqry_getsgt(e);
  if (!convertible(type, sub)) {
    if (!in_part) return 25;
    if (C_parts_ckpaclas(pe) == 2) search_top(pe);
    if (nest_check(mk.target, pe) != 0) {
      show_kept(line7(35), kept);
      return 12;
    }
    *associate = true;
    return 0;
  }
  if ((in_part && C_parts_actpelm(e) == 0 && C_parts_ckshared(pe) != 0) || C_mgqry_getersb(e) != 0) {
    show_kept(line7(314), kept);
    return 12;
  }
  if (type == kGtSymbol && C_fksy1_synoint(e) != 0) {
    show_kept(line7(323), kept);
    return 52;
  }
  if (nest_check(mk.target, e) != 0) {
    show_kept(line7(35), kept);
    return 12;
  }
  mk.element[0] = e[0], mk.element[1] = e[1];
  mk.type = type, mk.sub = sub;
  *convert = true;
  return 0;
}

int32_t parts_exist() {
  int32_t any = 0;
  C_parts_ckpexist(MD.current, nullptr, nullptr, nullptr, nullptr, nullptr, &any);
  return any != 0 ? 1 : 0;
}

}  // namespace

namespace kq::parts::cmd {

int32_t C_parts_mnconst(int32_t field, int32_t item, uint32_t* kept) {
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(6, 5, 0, 0, 0, 0, 0, 0, 0);
  C_mltmi_micrnt(MD.active);
  Make base;
  const bool pm = C_parts_ckpartmd(1, MD.active) != 0;
  if (pm) {
    C_parts_gtactph(base.target);
  } else {
    saved_container(base.target);
  }
  int32_t container[2];
  saved_container(container);
  int32_t result = kEnd;
  bool pick_again = false, ended = false;
  {
    int32_t picked[2] = {0, 0}, state = 0;
    C_group_chktmp(&state);
    if (state == 1 || state == 4) {
      const int32_t r = C_parts_doassoc(kept, 0, container, base.target, picked);
      ended = r == kEnd;
    }
  }
  DLM_msg_clrlin(2);
  // The command's own item goes on; field 3 item 1 associates through the parts tree
  // (its result read as the association's); any other menu pick leaves with 5.
  const auto other_menu = [&] {
    for (;;) {
      int32_t f = 0, i = 0;
      if (menu_pick(&f, &i) == -1) return true;
      if (f == field && i == item) return false;
      if (f != 3 || i != 1) return true;
      int32_t picked[2] = {0, 0};
      const int32_t r = C_parts_doassoc(kept, KQ_ATTN_MENU, container, base.target, picked);
      if (r == kEnd) {
        ended = true;
        return false;
      }
      if (r != kOtherMenu) return false;
    }
  };
  while (!ended) {
    const int32_t exists = parts_exist();
    DLM_menu_enabled(exists, 6, 3, 1);
    int32_t part[2] = {0, 0};
    if (pm) {
      active_part(part);
      C_parts_msgactid(21, part);
    }
    int32_t kind = KQ_ATTN_PICK;
    if (!pick_again) {
      C_parts_dspmsg(line7(exists != 0 ? 371 : 361));
      kind = wait(exists != 0 ? C_parts_paatnkey(5) : 1, kept);
    }
    pick_again = false;
    if (kind == KQ_ATTN_FKEY) break;
    if (kind == KQ_ATTN_MENU) {
      if (other_menu()) {
        result = kOtherMenu;
        break;
      }
      if (ended) break;
      continue;
    }
    if (kind != KQ_ATTN_PICK && kind != KQ_ATTN_KEYIN) continue;
    Make mk = base;
    bool convert = false, associate = kind == KQ_ATTN_KEYIN;
    int32_t picked[2] = {0, 0};
    if (kind == KQ_ATTN_PICK && selelm(mk, &convert, &associate, kept) != 0) continue;
    int32_t r = 0;
    if (convert) r = doconst(mk, exists, kept);
    else if (associate) r = C_parts_doassoc(kept, kind, container, mk.target, picked);
    else continue;
    if (r == kKeyed) r = C_parts_doassoc(kept, kKeyed, container, mk.target, picked);
    if (r == KQ_ATTN_FKEY) break;
    if (r == KQ_ATTN_MENU && other_menu()) {
      result = kOtherMenu;
      break;
    }
    if (ended) break;
    if (r == KQ_ATTN_PICK) pick_again = true;
  }
  C_mgoper_rsttrv(2);
  C_parts_msgid3(11, nullptr);
  return level_result("make part", result);
}

}  // namespace kq::parts::cmd
