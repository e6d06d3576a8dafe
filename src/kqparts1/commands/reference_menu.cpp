// The parts commands: reference parts (menu 23).
//
//   C_parts_mnrfprts (+ _atnmnu, _model, _import)   naming the source drawing and placing
//                                                   reference parts from it
//   C_parts_mnsemsho (+ _atnsel, _resetmenu)        the show mode of a top reference part
//   C_parts_mninitrp (+ _atnyn, _resetmenu)         every reference part re-initialised
//
// A reference part shows a whole other drawing; the parts core makes it
// (C_parts_ctrfpart, with the backup model 7001), switches its show mode against the
// full-show limit (C_parts_chgsmsho) and rebuilds it from its source (C_parts_rebuldrp).
// The source drawing is named once a run of the menu (the named flag); its list and
// read rights are asked again before every call of it.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_switches.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/lists/entry_points.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

using namespace kq::parts;
using namespace kq::parts::cmd;

namespace {

constexpr uint32_t kShownSimplified = line7(94);
constexpr uint32_t kNoReferencePart = line7(29);
constexpr int32_t kNoneThere = 2045;

int32_t reference_count(int32_t model) {
  int32_t local = 0, global = 0, lp = 0, gp = 0, reference = 0, any = 0;
  C_parts_ckpexist(model, &local, &global, &lp, &gp, &reference, &any);
  return reference;
}

// The menu loop of the two commands on a field: 0 goes on, else the kind that ends.
// A pick in another field of the menu un-lights this one; the same item goes on.
bool goes_on(int32_t kind, int32_t field, int32_t item, int32_t* result) {
  *result = kind;
  if (kind != KQ_ATTN_MENU) return false;
  int32_t f = 0, i = 0;
  menu_pick(&f, &i);
  if (f == field && i == item) return true;
  if (f != field) DLM_menu_change(-1, field, 0);
  *result = kq::parts::kOtherMenu;
  return false;
}

}  // namespace

namespace kq::parts::cmd {

int32_t C_parts_mnsemsho_resetmenu(int32_t field) { return DLM_menu_change(-1, field, 0); }
int32_t C_parts_mninitrp_resetmenu(int32_t field) { return DLM_menu_change(-1, field, 0); }

int32_t C_parts_mnsemsho_atnsel(uint32_t* message) {
  int32_t picked[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0;
  double at[2] = {0, 0};
  DLM_attn_select(picked, type, &a, &b, at);
  int32_t pe[2] = {0, 0}, header[2] = {0, 0};
  if (C_parts_ckinpart(picked, pe, header) != kOk || pe[1] == 0) {
    show_kept(line7(34), message);
    return kNotInPart;
  }
  if (C_parts_ckpaclas(pe) != 3) {
    show_kept(line7(316), message);
    return kBadPointer;
  }
  if (C_mgqry_gethlw(pe) != 0) {
    show_kept(line7(315), message);
    return kHollow;
  }
  // The outermost of the reference parts enclosing the picked one.
  for (int guard = 0; guard < 1000; ++guard) {
    int32_t up[2] = {0, 0}, up_header[2] = {0, 0};
    if (C_parts_gtnxpart(2, 1, pe, up, up_header) != kOk || up[1] == 0 || C_parts_ckpaclas(up) != 3) break;
    pe[0] = up[0];
    pe[1] = up[1];
  }
  const int32_t r = C_parts_chgsmsho(1, 3, pe);
  if (r != kOk) show_kept(line7(317), message);
  return r;
}

int32_t C_parts_mnsemsho(int32_t field, int32_t item, uint32_t* message) {
  if (reference_count(MD.current) == 0) {
    C_parts_mnsemsho_resetmenu(field);
    show_kept(kNoReferencePart, message);
    return kNoneThere;
  }
  DLM_msg_clrlin(2);
  int32_t result = 0;
  for (;;) {
    C_parts_dspmsg(line7(83));
    const int32_t kind = wait(1, message);
    if (kind == KQ_ATTN_PICK) {
      C_parts_mnsemsho_atnsel(message);
      continue;
    }
    if (!goes_on(kind, field, item, &result)) break;
  }
  return result;
}

int32_t C_parts_mninitrp_atnyn(int32_t model, uint32_t* message) {
  unsigned char volume = 0;
  C_parts_paglval(31, 1, &volume);
  C_parts_rebuldrp(1, model, volume);
  bool hollow = false, refused = false;
  int32_t prev[2] = {model, 0}, cur[2] = {model, 0}, ordinal = 0, first = 0;
  for (int guard = 0; guard < 1000000 && !hollow && !refused; ++guard) {
    if (C_meqry_nextp(prev, cur, &ordinal) != 0 || cur[1] == 0) break;
    if (first == 0)
      first = cur[1];
    else if (cur[1] == first)
      break;
    prev[0] = cur[0];
    prev[1] = cur[1];
    if (C_parts_ckphclas(cur) != 3) continue;
    const int32_t pe[2] = {cur[0], C_meqry_getpaptr(cur)};
    if (pe[1] == 0 || C_parts_cktoprp(pe) == 0) continue;
    if (C_mgqry_gethlw(pe) != 0) {
      hollow = true;
    } else if (C_meqry_getnbxb(pe) != 0 && C_parts_chgsmsho(2, 1, pe) != kOk) {
      refused = true;
    }
  }
  C_parts_wdwssr(0x30001);
  if (hollow)
    show_kept(line7(337), message);
  else if (refused)
    show_kept(kShownSimplified, message);
  return kOk;
}

int32_t C_parts_mninitrp(int32_t field, int32_t item, uint32_t* message) {
  C_mltmi_micrnt(MD.active);
  if (reference_count(MD.active) == 0) {
    C_parts_mninitrp_resetmenu(field);
    show_kept(kNoReferencePart, message);
    return kNoneThere;
  }
  const int32_t saved_initrp = C_parts_gtinitrp(), saved_imppa = C_parts_gtimppa();
  C_parts_stinitrp(1);
  C_parts_stimppa(PARTSCOM.w[0] != 0 ? 1 : 0);
  DLM_msg_clrlin(2);
  int32_t result = 0;
  for (;;) {
    C_parts_dspmsg(line7(81));
    const int32_t kind = wait(8, message);
    if (kind == KQ_ATTN_YES) {
      C_parts_clrmsg(line7(81));
      DLM_msg_mmdisp();
      C_parts_mninitrp_atnyn(MD.active, message);
      continue;
    }
    if (!goes_on(kind, field, item, &result)) break;
  }
  C_parts_stinitrp(saved_initrp);
  C_parts_stimppa(saved_imppa);
  return result;
}

int32_t C_parts_mnrfprts_model(int32_t /*file_mode*/, uint32_t* message, int32_t* named) {
  const int32_t r = C_parts_mndwgid(message);
  if (r == kOk) *named = 1;
  return r;
}

int32_t C_parts_mnrfprts_import(int32_t file_mode, uint32_t* message) {
  bool preview = DLM_menu_query(5) == 1;
  const int32_t saved_imppa = C_parts_gtimppa();
  C_parts_stimppa(PARTSCOM.w[0] != 0 ? 1 : 0);
  C_parts_msgdwg(21, "");
  DLM_msg_mmdisp();
  PartsDwgCall record{};
  int32_t volume = 0, called = 0;
  source_call_record(file_mode, &record, &volume, &called);
  auto short_exit = [&](int32_t status, bool open) {
    C_parts_stimppa(saved_imppa);
    C_mltmi_micrnt(MD.active);
    if (open) C_parts_dwgclose(called);
    return status;
  };
  if (const int32_t r = source_rights(volume, message); r != kOk) return short_exit(r, false);
  C_mgqry_mdlchkgd(0);
  const int32_t call = C_parts_dwgcall(2, volume, record);
  C_mgqry_mdlchkgd(1);
  if (call != kOk) {
    if (message != nullptr) *message = line25(430);
    C_parts_msgdwg(21, "");
    return short_exit(call, false);
  }
  C_mltmi_micrnt(called);
  PartsRefIndex reference{};
  std::memcpy(&reference, &record, sizeof reference);
  char group[5] = {}, user[256] = {}, id_or_file[41] = {};
  source_names(file_mode, group, user, id_or_file);
  for (;;) {  // the view step, and the placement loop after it
    DLM_msg_clrlin(2);
    C_parts_msgdwg(11, "");
    DLM_msg_mmdisp();
    int32_t element[2] = {called, 0}, shown = called;
    PartsPartId none{};
    int32_t r = C_parts_dspdraw(preview ? 1 : 0, volume, group, user, id_or_file, none, called, element, &shown);
    if (r == kOtherMenu) {
      int32_t f = 0, i = 0;
      menu_pick(&f, &i);
      if (f == 5) {
        preview = DLM_menu_query(5) == 1;
        r = kOk;
      }
    }
    if (r != kOk) return short_exit(preview_failure(r, false, message), true);
    int32_t placed[2] = {0, 0}, status = kOk, csw = 0, zgiven = 0;
    double z = 0, placement[5] = {0, 0, 1, 0, 1};
    bool to_view = false;
    for (;;) {
      char text[300] = {};
      char field[41] = {};
      if (file_mode == 2) {
        C_parts_paglval(31, 19, field);
        std::memcpy(text, field, strnlen(field, 24));
      } else {
        C_parts_paglval(31, 4, field);
        C_parts_cvtdwid(1, field, text);
      }
      show_text(line7(14), text);
      const int32_t saved_impmod = C_parts_gtimpmod();
      C_parts_stimpmod(0);
      C_mltmi_micrnt(MD.active);
      PartsPartId id{};
      const bool first = placed[1] == 0;
      const int32_t p =
          C_parts_defzaxis(first ? 1 : 2, 0, first ? element : placed, message, &id, &csw, &z, placement, &zgiven);
      C_parts_stimpmod(saved_impmod);
      if (p == kOk) {
        C_mltmi_micrnt(MD.active);
        int32_t container[2] = {0, 0};
        C_meqry_gtstoelm(container);
        int32_t made[2] = {0, 0};
        status = C_parts_ctrfpart(1, called, placement, container, made, reference);
        if (status != kOk) break;
        C_mgqry_update(1);
        if (C_parts_chgsmsho(3, 1, made) != kOk) {
          int32_t st = 0;
          C_mgrpl_setnbxb(1, made);
          SSR_ssr_ssr(5, 0, made, &st);
          C_parts_dspmsg(kShownSimplified);
        }
        placed[0] = made[0];
        placed[1] = made[1];
        continue;
      }
      if (p != kOtherMenu) {
        status = p;
        break;
      }
      const int32_t pick = placement_menu_pick([&]() { return import_conditions(message); }, &status);
      if (pick == kPickRestart) placed[0] = placed[1] = 0;
      if (pick == kPickNext || pick == kPickRestart) continue;
      if (pick == kPickPreview) {
        preview = DLM_menu_query(5) == 1;
        if (!preview) continue;
        to_view = true;
      }
      break;
    }
    if (to_view) continue;
    C_parts_stimppa(saved_imppa);
    C_parts_dwgclose(called);
    C_mltmi_micrnt(MD.active);
    return placement_end(status, message);
  }
}

int32_t C_parts_mnrfprts_atnmnu(int32_t file_mode, int32_t /*menu*/, int32_t field, int32_t item, uint32_t* message,
                                int32_t* named) {
  int32_t r = kOk;
  bool unlit = false;
  switch (field) {
    case 2: {
      if (item == 1) r = import_conditions(message);
      unlit = true;
      break;
    }
    case 3:
      if (item == 1) r = C_parts_mnrfprts_model(file_mode, message, named);
      break;
    case 4:
      if (item == 1 || item == 2) {
        *named = 0;
        r = item == 1 ? C_parts_mnsemsho(4, 1, message) : C_parts_mninitrp(4, 2, message);
        unlit = r != kOtherMenu;
      }
      break;
    default: break;
  }
  if (unlit) {
    DLM_menu_change(-1, field, 0);
    if (r != kEnd) r = kOk;
  }
  return r;
}

int32_t C_parts_mnrfprts(uint32_t* message) {
  const int32_t mode = source_file_mode();
  unsigned char volume = 0;
  C_parts_paglval(31, mode == 2 ? 17 : 1, &volume);
  C_parts_ckdwgvol(mode == 2 ? 0x70003 : 0x70001, volume);
  probe();
  DLM_menu_setid(23);
  C_parts_dsblmenu(23);
  DLM_msg_clrlin(2);
  int32_t named = 0, last = kOk;
  auto leave = [&](int32_t result) {
    C_parts_msgvolgu(11);
    C_parts_msgdwg(11, "");
    return level_result("reference", result);
  };
  for (;;) {
    C_parts_msgvolgu(21);
    C_parts_msgdwg(named != 0 ? 21 : 11, "");
    int32_t pe[2] = {0, 0};
    active_part(pe);
    C_parts_msgactid(21, pe);
    int32_t field = 0, item = 0;
    if (last != kOtherMenu) {
      const int32_t r = named == 0 ? C_parts_mnrfprts_model(mode, message, &named) : C_parts_mnrfprts_import(mode, message);
      if (r == kEnd) return leave(kEnd);
      if (r == kOtherMenu || r == kWindowCancelled) {
        named = 0;
        last = r;
        continue;
      }
      C_parts_dspmsg(line7(1));
      const int32_t kind = wait(0, message);
      if (kind != KQ_ATTN_MENU) return leave(kEnd);
    }
    if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
    const int32_t r = C_parts_mnrfprts_atnmnu(mode, 23, field, item, message, &named);
    if (r == kEnd) return leave(kEnd);
    last = r;
  }
}

}  // namespace kq::parts::cmd
