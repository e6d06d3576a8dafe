// KQPARTS1: the import from the global library (menu 9), C_parts_mnglobal: a keyed part
// id is looked up in the parts catalogue (or chosen in the global-library tree), its
// library drawing is called once, the part found there has its nested global parts
// refreshed, and copies are placed one after another, each carried in by the part
// transfer under its own backup 7001. The library drawing is closed on every way out.
//
// The copies go into the store target the import found when it began, read while the
// active model was current; a target in another model (left there by whatever ran
// before) gives the active model's top level. The refresh of the nested parts works in
// the library drawing and may leave the target there, so the target is never read again
// after the drawing is called, and every way out puts back the one found at the start.
#include <cmath>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_switches.h"
#include "kq/kqparts_windows.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/commands/global_parts.h"
#include "src/kqparts1/lists/entry_points.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/part_struct_internal.h"
#include "src/kqparts1/parts/status_lines.h"

namespace kq::parts::cmd {

namespace {

constexpr int32_t kNotEnabled = 10, kNotFound = 2022, kUnreachable = 2100, kNoRight = 2038, kCancelled = 3001;

struct LibraryTexts {
  char name[8], group[4], user[6];
};
// A field ended by NUL bytes is blank padded, as part records keep their names.
void blank_pad(char* field, int32_t width) {
  for (int32_t i = 0; i < width; ++i)
    if (field[i] == '\0') field[i] = ' ';
}
LibraryTexts library_texts() {
  LibraryTexts t{};
  C_parts_paglval(31, 7, t.name);
  C_parts_paglval(31, 15, t.group);
  C_parts_paglval(31, 16, t.user);
  blank_pad(t.name, 8);
  blank_pad(t.group, 4);
  blank_pad(t.user, 6);
  return t;
}

int32_t words_of(const char* text, int32_t bytes) {
  int32_t w = 0;
  std::memcpy(&w, text, static_cast<size_t>(bytes < 4 ? bytes : 4));
  return w;
}

// Message 21 with the library name inserted.
void show_library() {
  char buffer[256] = {};
  C_parts_gtdspmsg(7, buffer);
  PartsOneText t{};
  t.length = static_cast<int32_t>(strnlen(buffer, 80));
  if (t.length < 1) t.length = 1, t.text[0] = ' ';
  std::memcpy(t.text, buffer, static_cast<size_t>(t.length));
  C_parts_dspmsga(line7(21), t);
}

void C_parts_mnglobal_target_id(int32_t operation, const PartsPartId& id) {
  if (operation == 21) {
    char text[64] = {};
    C_parts_flatid(3, id, text);
    PartsOneText t{};
    t.length = static_cast<int32_t>(strnlen(text, 41));
    if (t.length < 1) t.length = 1, t.text[0] = ' ';
    std::memcpy(t.text, text, static_cast<size_t>(t.length));
    C_parts_dspmsga(line7(12), t);
  } else {
    C_parts_clrmsg(line7(12));
  }
  DLM_msg_mmdisp();
}

int32_t C_parts_mnglobal_atnkey(int32_t volume, uint32_t* message, PartsPartId* id, char drawing_id[41]) {
  char text[KQ_KJCHNG_MAX + 1] = {};
  int32_t length = -1;
  DLM_attn_keytext(42, &length, text);
  if (length <= 0) {
    show_kept(line7(31), message);
    return 2;
  }
  C_func1_kjchng(3, text, &length);
  text[length < 0 ? 0 : length > KQ_KJCHNG_MAX ? KQ_KJCHNG_MAX : length] = '\0';
  *id = PartsPartId{};
  if (const int32_t rc = C_parts_divideid(3, text, id); rc != 0) {
    show_kept(line7(31), message);
    return rc;
  }
  C_parts_mnglobal_target_id(21, *id);
  return C_parts_mnglobal_check_id(volume, *id, drawing_id, message);
}

int32_t C_parts_mnglobal_atnyn(uint32_t* message, PartsPartId* id) {
  const int32_t r = C_parts_mngllist(message, id);
  if (r == 0) C_parts_mnglobal_target_id(21, *id);
  return r;
}

int32_t C_parts_mnglobal_atnmnu(int32_t menu, int32_t field, int32_t item, uint32_t* message) {
  if (field == 2) return item == 1 ? conditions_item(menu, message) : kDone;
  if (field == 3 && item == 1) return C_parts_mnlib(3, 1, message);
  return kDone;
}

// The library drawing closed; the active model is current again.
void close_library_drawing(int32_t model) {
  C_parts_dwgclose(model);
  C_mltmi_micrnt(MD.active);
}

// The way out of an import after the drawing was called: the drawing closed, the
// status shown.
int32_t end_import(int32_t model, int32_t status, uint32_t* message) {
  close_library_drawing(model);
  switch (status) {
    case kOtherMenu:
    case kEnd: return status;
    case 11: show_kept(line7(35), message); return status;
    case 261: show_kept(line25(475), message); return status;
    case 100: return C_parts_dsperror(2);
    default: return C_parts_dsperror(1);
  }
}

bool preview_on() { return DLM_menu_query(5) == 1; }

// The container the copies of an import go into, read with the active model current:
// the store target when it lies in the active model, else the active model's top.
void import_container(int32_t* container) {
  const int32_t st = C_meqry_gtstoelm(container);
  if (st != 0 || container[0] != MD.active) container[0] = MD.active, container[1] = 0;
}

}  // namespace

int32_t C_parts_mnglobal_check_id(int32_t volume, PartsPartId id, char drawing_id[41], uint32_t* message) {
  std::memset(drawing_id, 0, 41);
  char info[35] = {}, path[70] = {};
  if (const int32_t rc = C_parts_dwghtvol(0x10001, volume, info, path); rc != 0) return rc;
  const LibraryTexts t = library_texts();
  // The key-in reaches the library as the list window does: only with the read right
  // on the library's group and user.
  if (C_parts_ckdwgprv(1, volume, words_of(t.group, 4), words_of(t.user, 6)) != 0) {
    show_kept(line7(357), message);
    return kNoRight;
  }
  char key40[40];
  const int32_t rc = catalogue_drawing(volume, t.name, t.group, t.user, id, true, key40);
  if (rc == KQ_PAR_UNREACHABLE) {
    show_kept(line25(80), message);
    return kUnreachable;
  }
  if (rc != 0) {
    show_kept(line7(26), message);
    return kNotFound;
  }
  std::memcpy(drawing_id, key40, 20);
  return 0;
}

int32_t C_parts_mngllist(uint32_t* message, PartsPartId* id) {
  DLM_msg_clrlin(2);
  show_library();
  int32_t volume = 0;
  C_parts_paglval(31, 14, &volume);
  volume &= 0xff;
  if (C_parts_ckdwgvol(0x10001, volume) != 0) {
    show_kept(line25(421), message);
    return 2001;
  }
  const auto* lib = reinterpret_cast<const PartsLibrary*>(PARTSLIB.b + kPartsLibRecord1);
  if (C_parts_ckdwgprv(1, volume, words_of(lib->group, 4), words_of(lib->user, 6)) != 0) {
    show_kept(line7(357), message);
    return kNoRight;
  }
  int32_t container[2];
  saved_container(container);
  int32_t r = 0;
  do {
    int32_t element[2] = {0, 0};
    r = C_parts_dsptree(4, container, element, id);
  } while (r == 2050);
  return window_result(r, message);
}

int32_t C_parts_mnlib(int32_t field, int32_t item, uint32_t* message) {
  C_parts_graymenu(21, field, item);
  DLM_msg_clrlin(2);
  show_library();
  DLM_msg_mmdisp();
  const int32_t r = C_parts_dsplibs(1);
  C_parts_graymenu(11, field, item);
  // The library list has no 2022 of its own: it shows message 30 as any other status.
  if (r == kNotFound) {
    show_kept(line7(30), message);
    return r;
  }
  return window_result(r, message);
}

int32_t C_parts_mnglobal_import(int32_t volume, PartsPartId id, uint32_t* message) {
  bool preview = preview_on();
  const ImportPartOn import_part;
  C_mltmi_micrnt(MD.active);
  const detail::TargetSave store_target;
  int32_t container[2] = {0, 0};
  import_container(container);
  show_library();
  C_parts_mnglobal_target_id(21, id);
  const LibraryTexts t = library_texts();
  char drawing[20];
  C_parts_paglval(31, 4, drawing);
  int32_t model = 0;
  PartsDwgCall call{};
  std::memcpy(call.group, t.group, 4);
  std::memcpy(call.user, t.user, 6);
  std::memcpy(call.drawing, drawing, 20);
  call.group_length = 4;
  call.user_length = 6;
  call.model = &model;
  C_parts_stinitrp(0);
  const int32_t called = C_parts_dwgcall(4, volume, call);
  C_parts_stinitrp(1);
  if (called != 0 || model == 0) {
    if (message != nullptr) *message = line25(430);
    if (called == 109) {
      char text[49] = {};
      C_parts_cvtdwid(1, reinterpret_cast<const char*>(&call), text);
      PartsOneText o{};
      o.length = static_cast<int32_t>(strnlen(text, 48));
      if (o.length < 1) o.length = 1, o.text[0] = ' ';
      std::memcpy(o.text, text, static_cast<size_t>(o.length));
      C_parts_dspmsga(line7(13), o);
      DLM_msg_mmdisp();
    }
    return called != 0 ? called : 212;
  }
  C_mltmi_micrnt(model);
  int32_t element[2] = {0, 0};
  if (C_parts_gtsameid(0x23, 1, &id, t.name, element) != 0 || element[1] == 0) {
    close_library_drawing(model);
    show_kept(line7(26), message);
    return 14;
  }
  int32_t header[2] = {model, C_meqry_getpahdr(element)};
  C_mltmi_miattr(model, 3, 1);
  C_parts_stsetnam(1);
  PartsRefIndex reference{};
  std::memcpy(&reference, &call, sizeof reference);
  const int32_t refreshed = C_parts_initpart(2, 3, 0, header, reference);
  C_parts_stsetnam(0);
  if (refreshed != 0) {
    close_library_drawing(model);
    if (refreshed == 261) {
      show_kept(line25(475), message);
      return refreshed;
    }
    return C_parts_dsperror(1);
  }
  double placement[5] = {0, 0, 1, 0, 1}, z = 0;
  int32_t csw = 0, zgiven = 0, placed[2] = {0, 0};
  bool show_preview = true;
  for (;;) {
    if (show_preview) {
      // The preview (or, with it off, the library model's show class put back).
      DLM_msg_clrlin(2);
      int32_t out_model = 0;
      int32_t r = 0;
      if (preview) {
        show_library();
        C_parts_mnglobal_target_id(21, id);
        r = C_parts_dspdraw(2, volume, t.group, t.user, drawing, id, model, element, &out_model);
        if (r == kOtherMenu) {
          int32_t field = 0, item = 0;
          if (menu_pick(&field, &item) != -1 && field == 5) {
            preview = preview_on();
            r = 0;
          }
        }
      } else {
        C_parts_dspdraw(0, volume, t.group, t.user, drawing, id, model, element, &out_model);
      }
      if (r != 0) {
        close_library_drawing(model);
        C_parts_mnglobal_target_id(11, id);
        switch (r) {
          case kOtherMenu:
          case kEnd:
          case kCancelled: return r;
          case 205: show_kept(line25(506), message); return r;
          case kUnreachable: show_kept(line25(80), message); return r;
          case 3003: show_kept(line7(30), message); return r;
          case 14: show_kept(line7(26), message); return r;
          default: return C_parts_dsperror(1);
        }
      }
      show_preview = false;
    }
    show_library();
    C_parts_mnglobal_target_id(21, id);
    C_mltmi_micrnt(MD.active);
    const bool first = placed[1] == 0;
    int32_t r = C_parts_defzaxis(first ? 1 : 2, 0, first ? element : placed, message, &id, &csw, &z, placement,
                                 &zgiven);
    if (r == kDone) {
      C_mltmi_micrnt(MD.active);
      int32_t made[2] = {0, 0};
      const int32_t moved = C_parts_transfer(1, 1, header, container, made);
      if (moved != 0) return end_import(model, moved, message);
      C_mgqry_update(1);
      double from[5] = {0, 0, 1, 0, 1};
      C_mgqry_retrve(element, 5, 0, from);
      int32_t st = 0;
      C_mgrpl_trelem(1010, from, placement, made, placed, &st);
      if (st != 0) {
        int32_t ignored = 0;
        C_mgers_erasee(made, &ignored);
        C_fkdt1_dtunget();
        placed[0] = placed[1] = 0;
        return end_import(model, st, message);
      }
      if (zgiven != 0) {
        if (const int32_t zs = C_parts_stzvalue(placed, z); zs != 0) {
          erase_part(placed);
          C_fkdt1_dtunget();
          return end_import(model, 100, message);
        }
      }
      SSR_ssr_ssr(5, 0, placed, nullptr);
      continue;
    }
    if (r != kOtherMenu) return end_import(model, r, message);
    int32_t field = 0, item = 0;
    if (menu_pick(&field, &item) == -1) return end_import(model, kOtherMenu, message);
    if (field == 2 && item == 1) {
      const double angle = C_func1_atanx(placement[3], placement[2]) * 57.29577951308232;
      r = C_parts_mncond(2, 1, 1, csw, placement[4], angle, z, message);
      if (r == kDone) {
        placed[0] = placed[1] = 0;
      } else if (r == kEnd) {
        return end_import(model, kEnd, message);
      } else if (r == kOtherMenu) {
        if (menu_pick(&field, &item) == -1 || field != 5) return end_import(model, kOtherMenu, message);
        preview = preview_on();
        show_preview = preview;
      }
    } else if (field == 5) {
      preview = preview_on();
      show_preview = preview;
    } else {
      return end_import(model, kOtherMenu, message);
    }
  }
}

int32_t C_parts_mnglobal(uint32_t* message) {
  if ((C_parts_gtsysflg() & 0x40) == 0) {
    show_kept(line7(100), message);
    return level_result("global import", kNotEnabled);
  }
  int32_t volume = 0;
  C_parts_paglval(31, 14, &volume);
  volume &= 0xff;
  C_parts_ckdwgvol(0x70001, volume);
  probe();
  DLM_msg_clrlin(2);
  auto leave = [&](int32_t result) {
    C_parts_clrmsg(line7(21));
    C_parts_clrmsg(line7(12));
    return level_result("global import", result);
  };
  int32_t last = 0;
  for (;;) {
    DLM_menu_setid(9);
    show_library();
    int32_t part[2] = {0, 0};
    active_part(part);
    C_parts_msgactid(21, part);
    int32_t field = 0, item = 0;
    bool dispatch = false;
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
      dispatch = true;
    } else {
      C_parts_dspmsg(line7(75));
      const int32_t kind = wait(C_parts_paatnkey(12), message);
      C_parts_mnglobal_target_id(11, PartsPartId{});
      last = 0;
      int32_t imported = -1;
      PartsPartId id{};
      if (kind == KQ_ATTN_FKEY) return leave(kEnd);
      if (kind == KQ_ATTN_KEYIN) {
        char drawing_id[41];
        if (C_parts_mnglobal_atnkey(volume, message, &id, drawing_id) != 0) continue;
        C_parts_paglval(21, 4, drawing_id);
        imported = C_parts_mnglobal_import(volume, id, message);
      } else if (kind == KQ_ATTN_YES) {
        for (;;) {
          const int32_t listed = C_parts_mnglobal_atnyn(message, &id);
          if (listed != 0) {
            imported = listed == kCancelled ? -1 : listed;
            break;
          }
          imported = C_parts_mnglobal_import(volume, id, message);
          if (imported != kCancelled) break;
        }
      } else if (kind == KQ_ATTN_MENU) {
        if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
        dispatch = true;
      } else {
        continue;
      }
      if (imported == kEnd) return leave(kEnd);
      if (imported == kOtherMenu) {
        if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
        dispatch = true;
      }
    }
    if (!dispatch) continue;
    const int32_t r = C_parts_mnglobal_atnmnu(9, field, item, message);
    if (r == kEnd) return leave(kEnd);
    last = r;
  }
}

}  // namespace kq::parts::cmd
