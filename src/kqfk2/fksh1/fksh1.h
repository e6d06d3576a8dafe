/*
 * fksh1.h - shared inside the show, no-show and erase command (src/kqfk2/fksh1/):
 * the sub-commands the command entry dispatches, and the small display and list
 * helpers they all use.
 */
#ifndef KQ_SRC_KQFK2_FKSH1_H
#define KQ_SRC_KQFK2_FKSH1_H

#include <cstdint>

namespace kq::fksh1 {

// Attention kinds the sub-commands look at.
constexpr int32_t kPick = 1, kPoint = 2, kYes = 4, kMenu = 5, kEnd = 6;

inline bool is_dimension(int32_t gt) {
  return gt == 3015 || gt == 3016 || gt == 3019 || gt == 3020 || gt == 3021;
}
// Element types from 3012 up (annotations and dimensions) show, blank and highlight
// through the annotation utility; the others through the element display.
void blank(const int32_t* e, int32_t gt);
void show(const int32_t* e, int32_t gt);
void highlight(const int32_t* e, int32_t gt);
void unhighlight(const int32_t* e, int32_t gt);
int32_t type_of(const int32_t* e, int32_t* subtype = nullptr);
bool live(const int32_t* e);

// Waits for an attention; record word 0 is its kind, which is also returned.
int32_t wait(int32_t mask, int32_t* record);
// GPCOM2 word 23 set to 0 around the temporary list's initialisation.
void reinit_temporary_list();
// 1 when the temporary group can be the object: it holds elements, or group mode is on.
int32_t group_usable();
// Takes the highlight off every element of the temporary group and restores the
// screen under it (C_disp_ssrtmp(1)).
void restore_screen();
// Takes the highlight off every element of the temporary group.
void unhighlight_group();
// Shows each element of the temporary group as collected (or ends that), walking with
// the second cursor when erase_walk.
void show_collected(bool erase_walk, bool collected);
// Only the collected elements on the screen: the screen saved (a small group) or the
// window cleared, each shown as collected, a large group redrawn at once.
void display_collected(bool erase_walk);
// The confirmed collection: erased (erase mode) or left on the screen without its
// highlight (display mode); the temporary list is emptied.
void erase_or_keep(int32_t erasemode);

// Sub-commands; each returns with the last attention in record word 0.
void show_command(int32_t* attention);
void noshow_command(int32_t* grpflag, int32_t* attention);
void shoflp();
void shoall();
void erase_command(int32_t* grpflag, int32_t* attention);
void erssel(int32_t grpvalue, int32_t* attention);
void shgrp(int32_t mode);
int32_t sentence_check(const int32_t* e);
void erspts(int32_t* grpflag, int32_t* attention);
void erstyp(int32_t* attention);
void ersbox(int32_t* attention);
void ersdup(int32_t erasemode);
void dimsho(int32_t mode);
void erssbl(int32_t mode);
void ersdim(int32_t* attention);
void ersprmtr(int32_t* attention);

}  // namespace kq::fksh1

#endif
