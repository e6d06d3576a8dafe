// The parts commands: import from another drawing (menu 10), C_parts_mnlocal.
//
//   C_parts_mnlocal             the menu: the source drawing named once, then imports
//   C_parts_mnlocal_atnmnu      its dispatch
//   C_parts_mnlocal_parts_view  the prompt of one import
//   C_parts_mnlocal_import      one import: choice, call, preview, placed copies
//   C_parts_mnlocal_target_id   the part-id line
//
// The source drawing is remembered for the life of the process (its drawing id in
// drawing-manager mode, its file name in OS-file mode) and written back to global
// values 4 and 19 at every start of the command. Since the logon or the source values
// 1-3 may have changed since it was named, the list and read rights are asked again
// before every call of it.
#include <cmath>
#include <cstring>
#include <functional>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_switches.h"
#include "kq/kqparts_windows.h"
#include "kq/kqut.h"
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

constexpr uint32_t kIdLine = line7(12);
constexpr uint32_t kViewLine = line7(22);
constexpr uint32_t kNotAPartDialog = 0x21c44c2bu;
constexpr uint32_t kBadViewDialog = 0x21c44c2cu;
constexpr int32_t kNothingChosen = 2060;
// Degrees per radian, 180 divided by pi, for the angle that std::atan2 gives in radians.
constexpr double kDegree = 57.29577951308232;

// The source drawing remembered across runs of the command.
struct Remembered {
  // Zero means that no source has been named yet, and the texts below are then not used.
  // C_parts_mnlocal_model sets it to 1 together with the text of the active mode.
  int32_t named = 0;
  char id[21] = {};
  char file[25] = {};
};
Remembered g_source;

void show_view_line() {
  char name[3] = {};
  C_parts_paglval(31, 6, name);
  show_text(kViewLine, name);
}

// The source drawing as the messages name it: the file name in OS-file mode, else
// the drawing id in its field form.
void source_text(int32_t file_mode, char* text) {
  char field[41] = {};
  if (file_mode == 2) {
    C_parts_paglval(31, 19, field);
    std::memcpy(text, field, strnlen(field, 24) + 1);
    return;
  }
  C_parts_paglval(31, 4, field);
  C_parts_cvtdwid(1, field, text);
}

// The record keeps a pointer to the model field of this same object, set in source_call_record. A
// copy would still point into the original, so the object must stay in place until the call of the
// drawing is done.
struct Called {
  int32_t volume = 0;
  char group[5] = {};
  char user[7] = {};
  char id[25] = {};
  PartsDwgCall record{};
  int32_t model = 0;
};

void active_part_line() {
  int32_t pe[2] = {0, 0};
  active_part(pe);
  C_parts_msgactid(21, pe);
}

bool preview_on() { return DLM_menu_query(5) == 1; }

}  // namespace

namespace kq::parts::cmd {

void reset_mnlocal_statics() { g_source = Remembered{}; }

// The text is blank-filled rather than zero-terminated, and the length says how much of it counts.
// "AB" gives length 2, while an empty text gives length 1 and shows a single blank.
void show_text(uint32_t number, const char* text) {
  PartsOneText one{};
  const std::size_t n = strnlen(text, sizeof one.text);
  one.length = n == 0 ? 1 : static_cast<int32_t>(n);
  std::memset(one.text, ' ', sizeof one.text);
  std::memcpy(one.text, text, n);
  C_parts_dspmsga(number, one);
}

// In file mode 2 the user place receives the path, hence its 256 bytes, and the group is left
// untouched, so the caller must have cleared it.
void source_names(int32_t file_mode, char group[5], char user[256], char id_or_file[41]) {
  if (file_mode == 2) {
    C_parts_paglval(31, 18, user);
    C_parts_paglval(31, 19, id_or_file);
  } else {
    C_parts_paglval(31, 2, group);
    C_parts_paglval(31, 3, user);
    C_parts_paglval(31, 4, id_or_file);
  }
}

// Turns the status of a preview into a message and the value to return. Leaving through the menu,
// the end or a cancelled window is silent. A missing part counts as an ordinary message only when
// part_lost is set; otherwise it is handled like a system error.
int32_t preview_failure(int32_t status, bool part_lost, uint32_t* message) {
  switch (status) {
    case kOtherMenu:
    case kEnd:
    case kWindowCancelled: return status;
    case kWorkFileRead: show_kept(line25(506), message); return status;
    case kCall2100: show_kept(line25(80), message); return status;
    case kWindowFailed: show_kept(line7(30), message); return status;
    case kNoSuchPart:
      if (part_lost) {
        show_kept(line7(26), message);
        return status;
      }
      return C_parts_dsperror(1);
    default: return C_parts_dsperror(1);
  }
}

// Gives the result of the placement cycles its message. kModelFull is also what the import sets
// after undoing a copy it could not finish, so such failures are reported through
// C_parts_dsperror(2).
int32_t placement_end(int32_t status, uint32_t* message) {
  switch (status) {
    case kOk:
    case kOtherMenu:
    case kEnd: return status;
    case kTooDeep: show_kept(line7(35), message); return status;
    case kCall261: show_kept(line25(475), message); return status;
    case kModelFull: return C_parts_dsperror(2);
    default: return C_parts_dsperror(1);
  }
}

int32_t import_conditions(uint32_t* message) {
  double v[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) C_parts_paglval(31, 11 + i, &v[i]);
  const int32_t saved = C_parts_gtimpmod();
  // The import mode is forced to 1 just for the conditions prompt and put back before the result
  // is looked at, so that it is restored on every outcome.
  C_parts_stimpmod(1);
  const int32_t r = C_parts_mncond(2, 1, 1, 0, v[0], v[1], v[2], message);
  C_parts_stimpmod(saved);
  return r;
}

// Decides how the placement goes on after a menu pick. Field 5 asks for the preview, field 2 item
// 1 runs the conditions, and any other pick ends the placement with kOtherMenu in status for the
// menu loop to dispatch.
int32_t placement_menu_pick(const std::function<int32_t()>& conditions, int32_t* status) {
  int32_t field = 0, item = 0;
  *status = kOtherMenu;
  if (menu_pick(&field, &item) == -1) return kPickEnd;
  if (field == 5) return kPickPreview;
  if (field != 2 || item != 1) return kPickEnd;
  const int32_t r = conditions();
  // Accepted conditions restart the placement from the source element. Other results, apart from
  // kEnd and kOtherMenu handled below, simply lead to the next cycle.
  if (r == kOk) return kPickRestart;
  if (r == kEnd) {
    *status = kEnd;
    return kPickEnd;
  }
  if (r != kOtherMenu) return kPickNext;
  // The conditions were left by another menu pick, so it is read again. Only field 5 keeps the
  // placement going; status is still kOtherMenu for the rest.
  return menu_pick(&field, &item) != -1 && field == 5 ? kPickPreview : kPickEnd;
}

void source_call_record(int32_t file_mode, PartsDwgCall* record, int32_t* volume, int32_t* model) {
  // The record is zeroed and then its drawing name blanked, because the names are stored
  // blank-padded without a closing zero.
  std::memset(record, 0, sizeof *record);
  std::memset(record->drawing, ' ', sizeof record->drawing);
  unsigned char v = 0;
  if (file_mode == 2) {
    char path[256] = {}, file[25] = {};
    C_parts_paglval(31, 17, &v);
    C_parts_paglval(31, 18, path);
    C_parts_paglval(31, 19, file);
    // The user place carries the path's first characters, at most as many as the
    // field holds: the call finds the drawing by the path the key-in checked.
    const std::size_t n = strnlen(path, sizeof record->user);
    std::memcpy(record->user, path, n);
    record->user_length = static_cast<int32_t>(n);
    record->group_length = 0;
    std::memcpy(record->drawing, file, strnlen(file, 24));
  } else {
    char group[5] = {}, user[7] = {}, id[21] = {};
    C_parts_paglval(31, 1, &v);
    C_parts_paglval(31, 2, group);
    C_parts_paglval(31, 3, user);
    C_parts_paglval(31, 4, id);
    // Group and user always fill their places here: a group "AB" is stored as "AB" and two blanks,
    // with length 4. In file mode 2 the user length is instead the true number of path characters
    // copied.
    std::memset(record->group, ' ', 4);
    std::memset(record->user, ' ', 6);
    std::memcpy(record->group, group, strnlen(group, 4));
    std::memcpy(record->user, user, strnlen(user, 6));
    std::memcpy(record->drawing, id, strnlen(id, 20));
    record->group_length = 4;
    record->user_length = 6;
  }
  // The number of the called model comes back through this pointer, which is why the import reads
  // c.model after C_parts_dwgcall.
  record->model = model;
  *volume = v;
}

// Both checks must pass. Either refusal returns kPrivilege, so only the message tells the user
// which right was missing.
int32_t source_rights(int32_t volume, uint32_t* message) {
  if (C_parts_ckdwgprv(0, volume, 0, 0) != kOk) {
    show_kept(line25(424), message);
    return kPrivilege;
  }
  if (C_parts_ckdwgprv(1, volume, 0, 0) != kOk) {
    show_kept(line7(357), message);
    return kPrivilege;
  }
  return kOk;
}

// Operation 11 clears the line and ignores the id; any other value shows the id in its flat form.
int32_t C_parts_mnlocal_target_id(int32_t operation, PartsPartId id) {
  if (operation == 11) return C_parts_clrmsg(kIdLine);
  char text[KQ_KJCHNG_MAX + 1] = {};
  C_parts_flatid(3, id, text);
  show_text(kIdLine, text);
  return kOk;
}

// Chooses and calls the source, finds the element in it, then alternates preview and placement
// until the user leaves. Exits before the placement go through end_early, while those after it use
// the closing steps at the bottom of the inner loop. Both must restore the same switch and close
// the drawing.
int32_t C_parts_mnlocal_import(int32_t file_mode, int32_t kind, int32_t view_mode, PartsPartId id,
                               const char* view_name, int32_t* element, uint32_t* message) {
  element[0] = element[1] = 0;
  bool preview = preview_on();
  // The old value is kept because the switch is shared with other commands. Every return below has
  // to put it back.
  const int32_t saved_imppa = C_parts_gtimppa();
  C_parts_stimppa(1);
  // Only a keyed-in name skips the view list. After a YES the prompt has cleared the name, so the
  // list is shown instead.
  const bool named_view = view_mode != 0 && kind == KQ_ATTN_KEYIN && view_name != nullptr && view_name[0] != '\0';
  Called c;
  bool open = false;
  // Before the placement: switch back, sub-group initialised, the drawing closed.
  auto end_early = [&](int32_t status) {
    C_parts_stimppa(saved_imppa);
    C_mltmi_micrnt(MD.active);
    // Until C_parts_dwgcall has succeeded there is no called drawing to close, so failures in the
    // list or in the rights checks skip this.
    if (open) {
      C_group_sbinttmp();
      C_parts_dwgclose(c.model);
    }
    return status;
  };
  for (;;) {  // the choice, again after a preview left without one
    open = false;
    if (view_mode == 0) {
      const int32_t r = C_parts_mnlclist(message, element, &id);
      // A cancelled list is reported as nothing chosen, which keeps it apart from a cancelled
      // preview, where the choice is offered again.
      if (r != kOk) return end_early(r == kWindowCancelled ? kNothingChosen : r);
      C_parts_mnlocal_target_id(21, id);
    } else if (named_view) {
      show_text(kViewLine, view_name);
      DLM_msg_mmdisp();
    }
    source_call_record(file_mode, &c.record, &c.volume, &c.model);
    // This stands inside the loop, so the rights are asked again when a cancelled preview leads to
    // a second call.
    if (const int32_t r = source_rights(c.volume, message); r != kOk) return end_early(r);
    C_parts_stinitrp(0);
    const int32_t called = C_parts_dwgcall(4, c.volume, c.record);
    // Switched back before the result is tested, so that a failed call does not leave the setting
    // at 0.
    C_parts_stinitrp(1);
    if (called != kOk) {
      if (message != nullptr) *message = line25(430);
      C_parts_msgdwg(21, "");
      return end_early(called);
    }
    open = true;
    // The called model becomes the current one before the element is checked, as the view search
    // reads MD.current. The element then takes the new model number and, for a part, keeps the
    // second word from the list.
    C_mltmi_micrnt(c.model);
    element[0] = c.model;
    C_group_sbclrtmp();
    if (view_mode == 0) {
      int32_t header[2] = {0, 0};
      if (C_parts_ckpaptr(element, header) != kOk) {
        C_parts_dspdlg(kNotAPartDialog);
        return end_early(kEnd);
      }
      if (C_parts_cknrefpa(element) != 0) {
        show_kept(line7(309), message);
        return end_early(kCallFailed);
      }
      // The chosen part is registered before the rebuild and fetched again after it. From here on
      // the element holds what C_parts_gettarpa returned, not the pointer from the list; if the
      // part can no longer be found, the import stops.
      C_parts_settarpa(element);
      C_parts_rebuldrp(0, c.model, c.volume);
      if (C_parts_gettarpa(c.model, element) != kOk) {
        show_kept(line7(26), message);
        return end_early(kNoHit);
      }
    } else if (named_view) {
      if (C_parts_mnlocal_srchvwid(view_name, element) != kOk) {
        show_kept(line7(25), message);
        return end_early(kNoHit);
      }
      // The keyed-in name reaches global value 6 only after the view was found, and show_view_line
      // reads it from there. A mistyped name therefore leaves the stored one alone.
      char name[3] = {view_name[0], view_name[1], 0};
      C_parts_paglval(21, 6, name);
    } else {
      const int32_t r = C_parts_mnview(message, element);
      if (r != kOk) return end_early(r == kWindowCancelled ? kNothingChosen : r);
      int32_t st = 1;
      C_mgqry_ptrchk(element, &st);
      char name[9] = {};
      int32_t length = 0;
      // The view must still be a valid element and carry a name before it may be imported.
      if (st != 0 || C_meqry_vuid(2, element, name, &length) != 0 || length <= 0) {
        C_parts_dspdlg(kBadViewDialog);
        return end_early(kEnd);
      }
    }
    if (view_mode != 0) show_view_line();
    // The preview, and the placement cycles after it.
    bool again = false;
    // One pass is a preview followed by any number of placements. Starting another pass keeps the
    // drawing open and the element chosen; only leaving this loop leads back to the choice.
    for (;;) {
      DLM_msg_clrlin(2);
      int32_t preview_kind = 0;
      char group[5] = {}, user[256] = {}, id_or_file[41] = {};
      int32_t volume = c.volume;
      source_names(file_mode, group, user, id_or_file);
      if (preview) {
        // Kind 8 is used for a view and 2 for a part. With the preview off the kind stays 0, yet
        // C_parts_dspdraw is still called.
        preview_kind = view_mode != 0 ? 8 : 2;
        if (view_mode != 0) show_view_line();
        char text[300] = {};
        char field[41] = {};
        C_parts_paglval(31, 4, field);
        C_parts_cvtdwid(1, field, text);
        show_text(line7(13), text);
        DLM_msg_mmdisp();
      }
      int32_t shown = c.model;
      int32_t r = C_parts_dspdraw(preview_kind, volume, group, user, id_or_file, id, c.model, element, &shown);
      if (r == kOtherMenu) {
        int32_t field = 0, item = 0;
        menu_pick(&field, &item);
        // A pick of field 5 while the preview is up does not end the import: the new setting is
        // taken over and the placement starts. For other fields r stays kOtherMenu and the import
        // is left.
        if (field == 5) {
          preview = preview_on();
          r = kOk;
        }
      }
      if (r != kOk) {
        C_parts_mnlocal_target_id(11, id);
        C_parts_clrmsg(kViewLine);
        // Going back to the choice makes sense only where a list was shown. A keyed-in name would
        // select the same view again, so there the import ends.
        if (r == kWindowCancelled && !named_view) {
          C_parts_dwgclose(c.model);
          C_mltmi_micrnt(MD.active);
          // The drawing is already closed here, and clearing the flag keeps end_early from closing
          // it a second time if the next choice fails.
          open = false;
          again = true;
          break;
        }
        return end_early(preview_failure(r, true, message));
      }
      // The placement cycles.
      int32_t placed[2] = {0, 0}, csw = 0, zgiven = 0, status = 0;
      // Entries 2 and 3 hold the cosine and sine of the rotation: 1 and 0 give an angle of 0
      // degrees.
      double z = 0, placement[5] = {0, 0, 1, 0, 1};
      bool to_preview = false;
      auto next_preview = [&]() {
        preview = preview_on();
        return preview;
      };
      for (;;) {
        char text[300] = {};
        source_text(file_mode, text);
        show_text(line7(14), text);
        const int32_t saved_impmod = C_parts_gtimpmod();
        // For a view the import mode is 0 during the placement prompt only, and it is restored
        // before the result is examined.
        if (view_mode != 0) C_parts_stimpmod(0);
        C_mltmi_micrnt(MD.active);
        const bool first = placed[1] == 0;
        // The first cycle works from the source element, later ones from the copy placed last.
        const int32_t p = C_parts_defzaxis(first ? 1 : 2, view_mode, first ? element : placed, message, &id, &csw,
                                           &z, placement, &zgiven);
        if (view_mode != 0) C_parts_stimpmod(saved_impmod);
        if (p == kOk) {
          C_mltmi_micrnt(MD.active);
          int32_t container[2] = {0, 0};
          C_meqry_gtstoelm(container);
          // The transfer takes a part by its header, and the move then starts from the placement
          // read out of the source part. A view is transferred as it is and starts from the
          // default placement 0, 0, 1, 0, 1.
          int32_t source[2] = {element[0], element[1]};
          double from[5] = {0, 0, 1, 0, 1};
          if (view_mode == 0) {
            source[1] = C_meqry_getpahdr(element);
            C_mgqry_retrve(element, 5, 0, from);
          } else {
            C_parts_stgrptrn(GPCOM2.w[22] > 0 ? 1 : 0);
          }
          int32_t made[2] = {0, 0};
          // The copy is made first and moved afterwards, so a failure from here on can leave a
          // finished copy in the model. That is why the later steps call undo and this one does
          // not.
          status = C_parts_transfer(1, 1, source, container, made);
          if (status != kOk) break;
          C_mgqry_update(1);
          int32_t moved[2] = {0, 0}, st = 0;
          C_mgrpl_trelem(1010, from, placement, made, moved, &st);
          // Erases the given copy and records kModelFull, whatever the failing step was;
          // placement_end then turns that into the error shown.
          auto undo = [&](const int32_t* e) {
            erase_part(e);
            C_fkdt1_dtunget();
            status = kModelFull;
          };
          if (st != 0 || moved[1] == 0) {
            undo(made);
            break;
          }
          placed[0] = moved[0];
          placed[1] = moved[1];
          // After the move the copy is known by its new element pointer, so the id and the z value
          // are set on placed and a failure erases placed, not made.
          if (view_mode != 0 && C_parts_stpartid(3, placed, id) != kOk) {
            undo(placed);
            break;
          }
          if (zgiven != 0 && C_parts_stzvalue(placed, z) != kOk) {
            undo(placed);
            break;
          }
          SSR_ssr_ssr(5, 0, placed, &st);
          // A successful copy leads straight to the next cycle. The user ends the series through
          // the menu or the end key, not after a fixed number.
          continue;
        }
        if (p != kOtherMenu) {
          status = p;
          break;
        }
        const int32_t pick = placement_menu_pick(
            [&]() {
              if (view_mode == 0) {
                // The prompt wants degrees, the placement holds cosine and sine. With entry 2 at 0
                // and entry 3 at 1 the angle becomes 90.
                const double angle = std::atan2(placement[3], placement[2]) * kDegree;
                return C_parts_mncond(2, 1, 1, csw, placement[4], angle, z, message);
              }
              return import_conditions(message);
            },
            &status);
        // Clearing placed makes the next cycle count as the first one, so it starts from the
        // source element with the new conditions.
        if (pick == kPickRestart) placed[0] = placed[1] = 0;
        if (pick == kPickNext || pick == kPickRestart) continue;
        // Field 5 may have switched the preview off as well as on. Only when it is on does the
        // outer pass begin again; otherwise the next placement cycle follows.
        if (pick == kPickPreview && next_preview()) {
          to_preview = true;
          break;
        }
        if (pick == kPickPreview) continue;
        break;
      }
      if (to_preview) continue;
      // The end after the placement.
      C_parts_stimppa(saved_imppa);
      C_parts_stgrptrn(0);
      C_group_sbinttmp();
      C_parts_dwgclose(c.model);
      C_mltmi_micrnt(MD.active);
      status = placement_end(status, message);
      C_parts_clrmsg(kViewLine);
      return status;
    }
    if (!again) break;
  }
  return end_early(kNothingChosen);
}

// A key-in is accepted only when importing a view, and a bad name returns before any drawing is
// called. YES leads to the list, and any other attention is returned unchanged for the menu loop
// to judge.
int32_t C_parts_mnlocal_parts_view(int32_t file_mode, int32_t view_mode, uint32_t* message, PartsPartId* id,
                                   char view_name[3]) {
  C_parts_dspmsg(view_mode != 0 ? line7(77) : line7(348));
  const int32_t kind = wait(view_mode != 0 ? 12 : 8, message);
  int32_t element[2] = {0, 0};
  if (kind == KQ_ATTN_KEYIN && view_mode != 0) {
    const int32_t r = C_parts_mnlocal_atnkey(message, view_name);
    if (r != kOk) return r;
    return C_parts_mnlocal_import(file_mode, kind, view_mode, *id, view_name, element, message);
  }
  if (kind == KQ_ATTN_YES) {
    // An emptied name makes the import choose from the list instead of reusing a name from an
    // earlier key-in.
    std::memset(view_name, 0, 3);
    return C_parts_mnlocal_import(file_mode, kind, view_mode, *id, view_name, element, message);
  }
  return kind;
}

// Field 2 sets the conditions, field 3 names the source and field 4 starts an import of a part
// (item 1) or a view (item 2). Other picks do nothing and return kOk.
int32_t C_parts_mnlocal_atnmnu(int32_t file_mode, int32_t /*menu*/, int32_t field, int32_t item, uint32_t* message,
                               int32_t* view_mode, PartsPartId* id, char view_name[3]) {
  if (field == 2) {
    int32_t r = kOk;
    if (item == 1) {
      double v[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i) C_parts_paglval(31, 11 + i, &v[i]);
      const int32_t saved = C_parts_gtimpmod();
      // Only a view import needs the forced mode, so the restore below has the same condition.
      if (*view_mode != 0) C_parts_stimpmod(1);
      r = C_parts_mncond(2, 1, 0, 1, v[0], v[1], v[2], message);
      if (*view_mode != 0) C_parts_stimpmod(saved);
    }
    DLM_menu_change(-1, 2, 0);
    return r == kEnd ? kEnd : kOk;
  }
  if (field == 3 && item == 1)
    return C_parts_mnlocal_model(file_mode, message, &g_source.named, g_source.id, g_source.file);
  if (field == 4 && (item == 1 || item == 2)) {
    *view_mode = item == 2 ? 1 : 0;
    // The choice of part or view is kept even without a source. The menu loop then asks for the
    // drawing and afterwards acts on the item lit in field 4.
    if (g_source.named == 0) return kOk;
    return C_parts_mnlocal_parts_view(file_mode, *view_mode, message, id, view_name);
  }
  return kOk;
}

}  // namespace kq::parts::cmd

// Runs the menu as a loop around the last status. kOtherMenu means a pick is waiting to be read;
// every other value starts a fresh round that first makes sure a source is named and then uses the
// lit item of field 4 or waits for a pick.
int32_t kq::parts::cmd::C_parts_mnlocal(uint32_t* message) {
  const int32_t mode = source_file_mode();
  if (g_source.named != 0) {
    C_parts_paglval(21, 4, g_source.id);
    C_parts_paglval(21, 19, g_source.file);
  }
  unsigned char volume = 0;
  C_parts_paglval(31, mode == 2 ? 17 : 1, &volume);
  C_parts_ckdwgvol(mode == 2 ? 0x70003 : 0x70001, volume);
  probe();
  DLM_menu_setid(10);
  int32_t view_mode = DLM_menu_query(4) == 2 ? 1 : 0;
  DLM_msg_clrlin(2);
  PartsPartId id{};
  char view_name[3] = {};
  int32_t last = kOk, field = 0, item = 0;
  // Every exit passes through here, so the volume and drawing lines are cleared whichever way the
  // command ends.
  auto leave = [&](int32_t result) {
    C_parts_msgvolgu(11);
    C_parts_msgdwg(11, "");
    return level_result("other drawing", result);
  };
  for (;;) {
    C_parts_msgvolgu(21);
    C_parts_msgdwg(g_source.named != 0 ? 21 : 11, "");
    active_part_line();
    bool dispatch = false;
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
      if (field == 3 && item == 1) {
        // Picking the source field forgets the current drawing. The next round then finds none
        // named and asks for it, so the pick itself need not be dispatched.
        g_source.named = 0;
        C_parts_msgdwg(11, "");
      }
      if (g_source.named == 0) {
        last = kOk;
        continue;
      }
      dispatch = true;
    } else {
      last = kOk;
      if (g_source.named == 0) {
        const int32_t r = C_parts_mnlocal_model(mode, message, &g_source.named, g_source.id, g_source.file);
        if (r == kEnd) return leave(kEnd);
        if (r == kOtherMenu) {
          if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
          // A menu pick during the drawing prompt is dispatched although no source is named yet;
          // C_parts_mnlocal_atnmnu allows for that case.
          dispatch = true;
        } else if (g_source.named == 0) {
          continue;
        }
      }
      if (!dispatch) {
        const int32_t lit = DLM_menu_query(4);
        if (lit == -1) return leave(kOtherMenu);
        // A lit item in field 4 is treated like a new pick. After an import ends normally, the
        // same kind of import is therefore offered again without another menu action.
        if (lit > 0) {
          field = 4;
          item = lit;
        } else {
          C_parts_dspmsg(line7(1));
          const int32_t kind = wait(0, message);
          if (kind == KQ_ATTN_FKEY) return leave(kEnd);
          if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
        }
        dispatch = true;
      }
    }
    const int32_t r = C_parts_mnlocal_atnmnu(mode, 10, field, item, message, &view_mode, &id, view_name);
    if (r == kEnd) return leave(kEnd);
    // The status decides the next round: kOtherMenu makes it read the waiting pick, and anything
    // else is reset to kOk there.
    last = r;
  }
}
