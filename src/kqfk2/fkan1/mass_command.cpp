// The mass properties command of the analysis function (menu 2 of the analysis menu
// block): field 1 item 1 a prism, item 2 a body of revolution, item 3 sums mass notes
// already in the drawing, item 4 fills placeholder texts from a picked note. A prism or
// body of revolution runs pass after pass, the totals kept while a region is accepted
// with yes; another choice starts a new computation.
//
//   C_fkan1_massprp   the command
//
// The traversal classes are saved at the start and restored on every way out. The
// result is 0 when an item of another owner's menu was chosen (the analysis command
// then reads it), 6 after a function key, otherwise the attention that ended it.
#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/analysis.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/mass_dialogue.h"

namespace {

constexpr int32_t kMenuMass = 2;
constexpr int32_t kMenuSum = 9;

// The item lit in field 1 of menu 2, prompting with message 74 while none is: the item
// (above 0), or -(the attention's kind) when the user left, -100 for another menu.
int32_t chosen_item() {
  DLM_menu_setid(kMenuMass);
  for (;;) {
    const int32_t item = DLM_menu_query(1);
    if (item == -1) return -100;
    if (item >= 1 && item <= 4) return item;
    DLM_msg_pcmsg(74);
    int32_t record[8] = {};
    const int32_t kind = DLM_attn_attn(0, record);
    DLM_msg_clrfld(74);
    if (kind != KQ_ATTN_MENU) return -kind;
    int32_t field = 0, chosen = 0;
    DLM_attn_mnuslt(&field, &chosen);
    if (field == -1) return -100;
    if (field == 1 && chosen >= 1 && chosen <= 4) return chosen;
    DLM_menu_change(-1, 1, 0);  // an item not offered: prompt again
  }
}

}  // namespace

int32_t C_fkan1_massprp() {
  MassWork& work = kq_mass_work();
  work.isbodyrev = 0;
  work.density = 0.1;
  C_mgoper_rsttrv(1);
  const int32_t saved_mode = KANJI.w[8];
  MassRun run;
  int32_t status = 0;
  for (;;) {
    const int32_t item = chosen_item();
    if (item < 0) {
      status = item == -100 ? 0 : -item;
      break;
    }
    KANJI.w[8] = 0;
    C_fkan1_mp_segc_init();
    if (item == 1 || item == 2) {
      run.new_computation();
      do {
        run.next_region();
        run.region_start();
        DLM_menu_setid(item == 1 ? 6 : 7);
        work.isbodyrev = item - 1;
        status = kq_mass_pass(item - 1, run);
      } while (status == 4);
      run.finish();
      if (status != 6) DLM_menu_setid(kMenuMass);
    } else if (item == 3) {
      DLM_menu_setid(kMenuSum);
      status = C_fkan1_masssum(work.massproptotdata);
      if (status == 0) {
        DLM_menu_setid(kMenuMass);
        DLM_menu_change(-1, 1, 0);
      }
    } else {
      status = C_fkan1_mpfmt();
    }
    if (status >= 6) break;
  }
  run.finish();
  int32_t live = 1;
  if (run.profview[1] != 0) C_mgqry_ptrchk(run.profview, &live);
  if (live == 0) C_mgoper_activv(run.profview);
  KANJI.w[8] = saved_mode;
  C_mgoper_rsttrv(2);
  return status;
}
