/*
 * group_edit_internal.h - what the group edit files share: the model-window records of
 * CPST (wndgrp words 658-743, wndcmd 744-829), the highlight list, the steps of the cut
 * and the paste, and the values that live as long as the library is loaded (the cut's
 * base point, the paste's turning angle and scale) with the reset the tests use.
 */
#ifndef KQ_GROUP_EDIT_INTERNAL_H
#define KQ_GROUP_EDIT_INTERNAL_H

#include <cstdint>

#include "kq/kqut.h"

namespace gpedit {

constexpr int kWndgrp = 658, kWndcmd = 744;
constexpr int32_t kMenuEdit = 26, kMenuCut = 27, kMenuPaste = 28;

// Stores the active window's record into the CPST record at word `at`.
void store_window(int at);
kq_mwh_record window_record(int at);
// Switches the highlight of every element of CPST.brtlst off and empties the list.
void clear_highlight_list();
// The temporary-list rule: tmpsel 1 while group mode is on for group 1.
void temporary_list_rule();
// 1 when the temporary group check answers neither 0 nor 1 (the group must be given up).
bool group_locked();
void give_group_up();

// The message of a failed paste's engine result (0: none, for a full model).
int32_t paste_failure_message(int32_t result);

struct Lifetime {
  int32_t pivot_flag = 0;          // the running cut has a base point
  double pvtxy[2] = {0, 0};        // the base point, model units
  double angdeg = 0, angrad = 0;   // the last turning angle
  double scale = 1.0;              // the last paste scale
};
Lifetime& lifetime();

}  // namespace gpedit

// Test-only: puts the library-lifetime values of the group edit back to their load state.
extern "C" void kq_gp2_edit_reset(void);

#endif
