// The section properties command: a plane section built from closed regions, each
// traced by the boundary dialogue and added or subtracted with a weight factor, then
// integrated into area, centroid, moments, principal axes, radii, perimeter and moduli
// and written as a section note.
//
//   C_fkan1_sction   the command (menu 3 of the analysis block)
//   get_wtfact       the weight factor of a region
//   area_tot         the step after a region of zero area (or a vanished total)
//   addsub_proc      the step after a region was combined: next region or output
//   del_proc         the interim note of the values so far
//   copy_temp_list   hidden copies of a region's boundary, numbered by region
//
// Menu 3 fields: 1 method (1 automatic, 2 chain: greyed, 3 element by element; in the
// later steps any item starts a new computation), 2 the boundary dialogue's close field,
// 3 add (1) or subtract (2) the region, 4 output, 5 interim note (1), placeholder
// fill-in (2), perimeter (3), search conditions (4).
//
// Every way out removes the region's boundary copies, ends the boundary display and
// erases the temporary work elements (hidden copies, outline, centroid mark).
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_temporary.h"
#include "kq/kqgroup.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqfk2/fkan1/analysis.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

constexpr int32_t kMethod = 1, kClose = 2, kKind = 3, kOutput = 4, kExtra = 5;
constexpr int32_t kMaskAny = 0x200000;

int32_t wait(int32_t mask) {
  int32_t record[8] = {};
  return DLM_attn_attn(mask, record);
}

void menu_pick(int32_t* field, int32_t* item) { DLM_attn_mnuslt(field, item); }

void show_perimeter(double perimeter) { DLM_msg_pcmsgd(181, 1, &perimeter); }

// The perimeter with a region's copies added; a region without copies keeps the
// perimeter collected before it.
double collected(int32_t count, const int32_t* copies, double perimeter) {
  return count > 0 ? C_calbnd(1, count, copies, perimeter) : perimeter;
}

// One command run: the region arrays, the perimeter of the computation, the region-kind
// word handed to the integration.
struct Run {
  int32_t context[7] = {1, 0, 0, 0, 0, 0, 0};
  std::vector<int32_t> sources = std::vector<int32_t>(2 * kRegionMax, 0);
  std::vector<int32_t> copies = std::vector<int32_t>(2 * kRegionMax, 0);
  std::vector<int32_t> directions = std::vector<int32_t>(kRegionMax, -1);
  int32_t count = 0;
  double perimeter = 0.0;
  int32_t flag = 0;
  double axis[5] = {0, 0, 1, 0, 1};

  void drop_copies() {
    if (count > 0) C_bnd_bndbrtgp(1, 0);
    count = 0;
  }
};

int32_t get_wtfact(int32_t count, const int32_t* copies, double perimeter) {
  DLM_msg_clrlin(10);
  for (;;) {
    DLM_msg_pcmsg(65);
    const int32_t kind = wait(0xC);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_FKEY) return 6;
    if (kind == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      menu_pick(&field, &item);
      if (field == kExtra && item == 3) {
        const double p = collected(count, copies, perimeter);
        if (p > 0.0) show_perimeter(p);
      } else if (field == -1) {
        return 5;
      } else if (field == kMethod) {
        return -1;
      } else {
        DLM_msg_clrlin(10);
      }
      continue;
    }
    double value = 1.0;
    if (kind == KQ_ATTN_KEYIN) {
      int32_t n = 0;
      double keyed = 0.0;
      DLM_attn_keydbl(1, &n, &keyed);
      value = n >= 1 ? keyed : 0.0;  // a key-in that is no number is asked again
    }
    if (value > 0.001) {
      SCTON.wtfact = value;
      DLM_msg_pcmsgd(92, 1, &value);
      return 0;
    }
    DLM_msg_clrlin(10);
  }
}

int32_t area_tot(double perimeter, int32_t* flag) {
  DLM_msg_clrlin(10);
  DLM_menu_enabled(1, -1, kExtra, 1);
  int32_t result = 0;
  for (bool done = false; !done;) {
    DLM_msg_pcmsg(73);
    const int32_t kind = wait(8);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_YES || kind == KQ_ATTN_FKEY) {
      result = kind == KQ_ATTN_YES ? 4 : 6;
      done = true;
    } else if (kind == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      menu_pick(&field, &item);
      *flag = 0;
      done = true;
      if (field == kMethod) result = -1;
      else if (field == kOutput) result = 0;
      else if (field == kExtra && item == 1) SCTON.step = 4, *flag = 3, result = 0;
      else if (field == -1) result = 5;
      else done = false;
      if (field == kExtra && item == 3) show_perimeter(perimeter);
    }
  }
  DLM_menu_enabled(0, -1, kExtra, 1);
  return result;
}

int32_t addsub_proc(double perimeter, int32_t* flag) {
  bool said_yes = false;
  bool inner = false;
  for (;;) {
    int32_t kind = 0;
    if (!inner) {
      DLM_msg_clrlin(2);
      DLM_msg_pcmsg(67);
      kind = wait(8);
      DLM_msg_clrlin(3);
      if (kind == KQ_ATTN_YES) {
        said_yes = true;
        inner = true;
        DLM_msg_clrlin(10);
      }
    }
    int32_t field = 0, item = 0;
    if (inner) {
      for (;;) {
        DLM_msg_pcmsg(72);
        kind = wait(8);
        DLM_msg_clrlin(3);
        if (kind == KQ_ATTN_YES) {
          ++SCTON.regno;
          break;
        }
        if (kind != KQ_ATTN_MENU) break;
        *flag = 0;
        menu_pick(&field, &item);
        if (field == kExtra && item == 3) {
          show_perimeter(perimeter);
          continue;
        }
        break;
      }
    } else if (kind == KQ_ATTN_MENU) {
      menu_pick(&field, &item);
    }
    if (kind != KQ_ATTN_MENU) return kind;
    *flag = 0;
    if (field == kMethod) return -1;
    if (field == kOutput) return 0;
    if (field == -1) return 5;
    if (field == kExtra && item == 3) {
      show_perimeter(perimeter);
      inner = false;
      continue;
    }
    inner = said_yes;
  }
}

// The 22 note lines taken off the screen.
void take_note_off() {
  for (int32_t i = 0; i < 14; ++i) {
    int32_t w = 0;
    if (SCTON.notelin[2 * i + 1] != 0) SSR_ssr_ssr(5, 1, SCTON.notelin + 2 * i, &w);
  }
  for (int32_t i = 0; i < 8; ++i) {
    int32_t w = 0;
    if (SCTON.modlin[2 * i + 1] != 0) SSR_ssr_ssr(5, 1, SCTON.modlin + 2 * i, &w);
  }
}

// A menu pick in the interim-note step: 1 the step goes on asking, else the result.
bool interim_menu(double perimeter, int32_t* flag, int32_t* result) {
  int32_t field = 0, item = 0;
  menu_pick(&field, &item);
  *flag = 0;
  if (field == -1) *result = 5;
  else if (field == kMethod) *result = -1;
  else if (field == kOutput) SCTON.step = 0, *result = 0;
  else {
    if (field == kExtra && item == 3) show_perimeter(perimeter);
    return true;
  }
  return false;
}

int32_t del_proc(double perimeter, int32_t* flag) {
  DLM_msg_clrlin(10);
  bool noted = false;
  int32_t answer = 0;
  for (;;) {
    DLM_msg_pcmsg(70);
    int32_t kind = wait(0xB);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_POINT) {
      // The note shows the totals so far, their centroid in absolute axis coordinates.
      kq_section_interim_results(perimeter);
      const int32_t r = C_fkan1_sctmsg(1, kind);
      if (r == 100) {
        kind = wait(kMaskAny);
      } else {
        kind = KQ_ATTN_YES;
        noted = true;
      }
    } else if (kind == KQ_ATTN_MENU) {
      if (interim_menu(perimeter, flag, &answer)) continue;
      return answer;
    }
    if (kind != KQ_ATTN_YES) return kind;
    break;
  }
  DLM_msg_clrlin(10);
  for (;;) {
    DLM_msg_pcmsg(71);
    const int32_t kind = wait(8);
    DLM_msg_clrlin(3);
    if (noted) {
      take_note_off();
      C_mgqry_update(0);
      noted = false;
    }
    if (kind != KQ_ATTN_MENU) return kind;
    if (!interim_menu(perimeter, flag, &answer)) return answer;
  }
}

int32_t copy_temp_list(int32_t count, const int32_t* copies, int32_t field, int32_t item) {
  int32_t number = SCTON.regno;
  if (number > 0 && field == kKind && item == 2) number = -number;
  for (int32_t i = 0; i < count; ++i) {
    int32_t made[2] = {0, 0}, word = 0, status = 0;
    C_mgcrt_cpyelt2(copies + 2 * i, &word, made, &status);
    if (status != 0) return status;
    C_mgrpl_sethidb(1, made);
    C_mgrpl_chgwork(made, number);
  }
  return 0;
}

// A new computation: totals, region number, moduli and perimeter back to zero.
void reset(Run& run) {
  run.flag = 0;
  BOUND.active = 1;
  kq_section_reset();
  run.perimeter = 0.0;
}

// The menu of a region's selection.
void region_menu() {
  DLM_menu_enabled(1, -1, kKind, -2);
  DLM_menu_change(-1, kOutput, 0);
  DLM_menu_enabled(0, -1, kOutput, -2);
  DLM_menu_enabled(1, -1, kExtra, -2);
  DLM_menu_enabled(0, -1, kExtra, 1);
  DLM_menu_enabled(0, -1, kExtra, 2);
}

// One computation's regions up to its end: the status, and leave set when the command
// ends.
int32_t compute(Run& run, bool* leave) {
  static const int32_t kFields[3] = {kMethod, kClose, kExtra};
  static const int32_t kItems[3] = {1, 2, 3};
  static const int32_t kItems2[3] = {3, 4, 1};
  reset(run);
  for (;;) {
    // The cycle of one region.
    for (int32_t w = 1; w <= 5; ++w) run.context[w] = 0;
    std::fill(run.directions.begin(), run.directions.end(), -1);
    run.drop_copies();
    kq_section_region_start();
    // The region-kind word of an interim note never reaches the next region's walk.
    run.flag = 0;
    DLM_msg_clrlin(2);
    DLM_msg_clrlin(3);
    C_mgoper_sttrvs(1, 2, 3, 4, 6, 0, 0, 0, 0);
    region_menu();
    const int32_t selected = C_fkan1_shanal(kFields, kItems, kItems2, run.perimeter, run.context, run.sources.data(),
                                            run.copies.data(), run.directions.data());
    run.count = std::min(run.context[2], kRegionMax);
    run.context[2] = 0;
    if (selected == 5 || selected == 6) {
      *leave = true;
      return selected;
    }
    int32_t status = 0;
    C_meqry_getax(&status, run.axis);
    if (chk_bound(run.axis, run.count, run.copies.data(), run.directions.data(), run.perimeter, SCTON.results,
                  &run.flag) != 0)
      continue;  // an unsupported copy: the region is dropped
    DLM_menu_enabled(0, -1, kExtra, 4);
    DLM_menu_enabled(0, -1, kMethod, 2);
    DLM_menu_enabled(0, -1, kClose, 1);
    status = get_wtfact(run.count, run.copies.data(), run.perimeter);
    if (status == 5 || status == 6) {
      *leave = true;
      return status;
    }
    if (status == -1) return -1;
    const int32_t lit = DLM_menu_query(kKind);
    run.flag = lit == 1 ? 1 : 2;
    if (run.flag == 2) SCTON.wtfact = -SCTON.wtfact;
    SCTON.results[2] = std::fabs(SCTON.wtfact);
    SCTON.segmode = 3;
    run.perimeter = collected(run.count, run.copies.data(), run.perimeter);
    C_fkan1_sect(run.perimeter, &run.flag);
    if (copy_temp_list(run.count, run.copies.data(), kKind, lit) == 100) {
      *leave = true;
      return wait(kMaskAny);
    }
    DLM_menu_enabled(0, -1, kKind, -2);
    DLM_menu_enabled(1, -1, kOutput, -2);
    status = 0;
    if (SCTON.segmode == -1) status = area_tot(run.perimeter, &run.flag);
    if (status == 0 && SCTON.step == 5) status = addsub_proc(run.perimeter, &run.flag);
    if (status == 0 && SCTON.step == 4) status = del_proc(run.perimeter, &run.flag);
    if (status == 4) continue;
    if (status == 5 || status == 6) {
      *leave = true;
      return status;
    }
    if (status == -1) return -1;
    // Output.
    if (kq_section_output(run.axis) != 0) {
      *leave = true;
      return wait(kMaskAny);
    }
    DLM_menu_enabled(0, -1, kExtra, 3);
    DLM_menu_enabled(1, -1, kExtra, 2);
    status = C_fkan1_sctmsg(0, status);
    if (status == 100) status = wait(kMaskAny);
    if (status != 0) {
      *leave = true;
      return status;
    }
    run.drop_copies();
    BOUND.active = 0;
    C_mgers_tmpers();
    return 0;
  }
}

}  // namespace

int32_t C_fkan1_sction() {
  const int32_t saved_mode = KANJI.w[8];
  KANJI.w[8] = 0;
  C_mgers_tmpers();
  Run run;
  C_group_sbclrtmp();
  int32_t status = 0;
  try {
    bool leave = false;
    while (!leave) status = compute(run, &leave);
  } catch (...) {
    status = 6;
  }
  run.drop_copies();
  BOUND.active = 0;
  C_mgers_tmpers();
  KANJI.w[8] = saved_mode;
  return status;
}
