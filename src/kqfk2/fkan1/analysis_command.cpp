// The analysis command, the host's entry of the analysis function: its top menu (menu 1,
// field 1) runs element analysis (item 1), section properties (2), mass properties (3),
// user variables (4) and element pointer inspection (5).
//
//   C_fkan1_mainan    the command
//   C_fkan1_sction    section properties (section_command.cpp)
//   C_fkan1_massprp   mass properties (mass_command.cpp)
//
// Menu and message block 16 are open and the traversal setting is pushed for the whole
// call, and both are given back on every way out. The view context is read once at the
// start: mass properties are refused in a detail (messages 74 and 223) or while the
// context's third word is set (74 and 224). A sub-command's result is the loop code: 0
// prompts again with message 74 (field 1 unlit), a code of 6 or more ends the command,
// any other code keeps its item lit so that the next pass runs the item read then (after
// a menu attention, the item the user chose).
//
// The menu query can answer -1: an item of another menu was chosen. The command then
// ends as after a function key, so that the host runs that item; an item number above 5
// is no item of this menu and prompts again.
#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kBlock = 16;
constexpr int32_t kGtDetail = 3007;
constexpr int32_t kMassMode = 189;  // SCTON word: 0 section, 1 mass properties

// One wait for a menu or function-key attention; its kind.
int32_t wait_menu() {
  int32_t record[8] = {};
  return DLM_attn_attn(0, record);
}

}  // namespace

KQ_EXPORT int32_t C_fkan1_mainan(void) {
  DLM_menu_setblock(kBlock);
  DLM_msg_setblock(kBlock);
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(2, 0, 1);
  int32_t kind = 0, context[2] = {0, 0}, w3 = 0, w4 = 0;
  C_meqry_getvdp(&kind, context, &w3, &w4);
  const bool in_detail = kind == kGtDetail;
  try {
    int32_t code = 0;
    while (code < 6) {
      DLM_menu_setid(1);
      DLM_msg_clrlin(10);
      const int32_t item = DLM_menu_query(1);
      switch (item) {
        case 0:
          DLM_msg_pcmsg(74);
          code = wait_menu();
          DLM_msg_clrfld(74);
          break;
        case 1:
          DLM_menu_setid(4);
          code = C_fkan1_anlyss();
          break;
        case 2:
          DLM_menu_setid(3);
          SCTON.w[kMassMode] = 0;
          code = C_fkan1_sction();
          break;
        case 3:
          if (in_detail || w3 != 0) {
            DLM_msg_pcmsg(74);
            DLM_msg_pcmsg(in_detail ? 223 : 224);
            code = wait_menu();
          } else {
            DLM_menu_setid(2);
            SCTON.w[kMassMode] = 1;
            code = C_fkan1_massprp();
          }
          break;
        case 4: code = C_fkan1_variable(); break;
        case 5: code = C_fkan1_anptr(); break;
        default: code = item < 0 ? KQ_ATTN_FKEY : 0; break;
      }
      if (code == 0) {
        DLM_menu_setid(1);
        DLM_menu_change(-1, 1, 0);
      }
    }
  } catch (...) {
  }
  C_mltmi_mistrv(2);
  DLM_msg_endblock(kBlock);
  DLM_menu_endblock(kBlock);
  return 1;
}
