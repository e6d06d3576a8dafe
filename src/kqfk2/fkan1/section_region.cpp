// Region selection of the section and mass properties commands: one closed region
// through the boundary dialogue (definition mode 1), automatic around an indicated point
// or element by element, or, in the section command, a keyed wall thickness; the
// perimeter collected so far and the boundary search conditions on request.
//
//   C_fkan1_shanal   the step (prompt, method, wall thickness, menu items)
//   shell_anal       the loop on the boundary dialogue for one region
//
// The region is left in the caller's arrays and the sub-group; the copies stay until the
// caller removes them with C_bnd_bndbrtgp(1, 0).
#include <cmath>

#include "kq/blocks.h"
#include "kq/kqty2.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

constexpr int32_t kBoundaryBlock = 24;

// Message 24 of the boundary block with the perimeter, when it is positive.
void show_perimeter(double perimeter) {
  DLM_msg_setblock(kBoundaryBlock);
  if (perimeter > 0.0) DLM_msg_pcmsgd(24, 1, &perimeter);
  DLM_msg_endblock(kBoundaryBlock);
}

// The search-condition window with its item greyed while it is open; its result.
int32_t search_conditions(int32_t field, int32_t item) {
  DLM_menu_enabled(0, -1, field, item);
  const int32_t r = C_bnd_lstattn(&BOUND.mask);
  DLM_menu_enabled(1, -1, field, item);
  return r;
}

}  // namespace

int32_t shell_anal(const int32_t* fields, const int32_t* items, const int32_t* items2, double perimeter,
                   int32_t* context, int32_t* sources, int32_t* copies, int32_t* directions) {
  const int32_t menu[2] = {fields[0], fields[1]};
  for (;;) {
    int32_t result = 0;
    while (result < 5) result = C_bnd_create(context, menu, sources, copies, directions, nullptr);
    if (result != 5) return result;
    int32_t field = 0, item = 0;
    DLM_attn_mnuslt(&field, &item);
    if (field == -1) return 5;
    if (field == fields[0] && (item == items[0] || item == items[2]) && context[2] > 0) {
      // The method changed with a region half built: its copies go.
      C_bnd_bndbrtgp(1, 0);
      for (int32_t i = 0; i < context[2] && i < kRegionMax; ++i) directions[i] = -1;
      context[2] = 0;
    } else if (field == fields[2] && item == items2[0]) {
      context[1] = 0;
      C_calbnd(0, context[2], copies, perimeter);
    } else if (field == fields[2] && item == items2[1]) {
      DLM_menu_enabled(0, -1, field, item);
      context[1] = C_bnd_lstattn(&BOUND.mask);
      DLM_menu_enabled(1, -1, field, item);
      if (context[1] != 5 && context[1] != 6) context[1] = 0;
    }
  }
}

int32_t C_fkan1_shanal(const int32_t* fields, const int32_t* items, const int32_t* items2, double perimeter,
                       int32_t* context, int32_t* sources, int32_t* copies, int32_t* directions) {
  context[3] = 0;
  context[0] = 1;
  context[6] = 1;
  int32_t lit = DLM_menu_query(fields[0]);
  if (lit == items[1]) {
    DLM_menu_change(-1, fields[0], items[2]);
    lit = items[2];
  }
  DLM_menu_enabled(1, -1, fields[0], items[0]);
  DLM_menu_enabled(1, -1, fields[0], items[2]);
  DLM_menu_enabled(0, -1, fields[0], items[1]);
  DLM_menu_enabled(0, -1, fields[1], items2[2]);
  const bool section = SCTON.massmode == 0;
  auto run = [&]() {
    DLM_msg_setblock(kBoundaryBlock);
    const int32_t r = shell_anal(fields, items, items2, perimeter, context, sources, copies, directions);
    DLM_msg_endblock(kBoundaryBlock);
    return r;
  };
  int32_t answer = 0;
  for (;;) {
    if (answer == 0) {
      DLM_msg_clrfld(63);
      int32_t record[8] = {};
      const bool by_element = lit == items[2];
      if (section) {
        DLM_msg_setblock(kBoundaryBlock);
        DLM_msg_pcmsg(by_element ? 19 : 20);
        answer = DLM_attn_attn(by_element ? 5 : 6, record);
        DLM_msg_endblock(kBoundaryBlock);
      } else {
        DLM_msg_pcmsg(by_element ? 261 : 262);
        answer = DLM_attn_attn(by_element ? 1 : 2, record);
      }
    }
    const int32_t kind = answer;
    answer = 0;
    if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_POINT) {
      context[1] = kind;
      return run();
    }
    if (kind == KQ_ATTN_KEYIN) {
      context[3] = 2;
      int32_t n = 0;
      double value = 0.0;
      DLM_attn_keydbl(1, &n, &value);
      SCTON.results[2] = n >= 1 ? std::fabs(value) : 0.0;  // the wall thickness
      if (SCTON.results[2] > 0.001) {
        DLM_msg_pcmsgd(91, 1, &SCTON.results[2]);
        context[1] = 0;
        return run();
      }
      continue;
    }
    if (kind == KQ_ATTN_YES) return 4;
    if (kind != KQ_ATTN_MENU) return kind;
    int32_t field = 0, item = 0;
    DLM_attn_mnuslt(&field, &item);
    if (field == -1) return 5;
    if (field == fields[0] && (item == items[0] || item == items[2])) {
      lit = item;
    } else if (field == fields[2] && item == items2[0]) {
      show_perimeter(perimeter);
    } else if (field == fields[2] && item == items2[1]) {
      DLM_msg_setblock(kBoundaryBlock);
      const int32_t r = search_conditions(field, item);
      DLM_msg_endblock(kBoundaryBlock);
      if (r == 5 || r == 6) answer = r;
    }
  }
}
