/*
 * helpers.cpp - display and list helpers shared by the show and erase sub-commands.
 */
#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqfk2/fksh1/fksh1.h"

namespace kq::fksh1 {

void blank(const int32_t* e, int32_t gt) {
  if (gt >= 3012) C_meers_setutl(e, 7);
  else C_mgrpl_sho(2, e);
}
void show(const int32_t* e, int32_t gt) {
  if (gt >= 3012) C_meers_setutl(e, 6);
  else C_mgrpl_sho(1, e);
}
void highlight(const int32_t* e, int32_t gt) {
  // A dimension of type 3015 goes through C_meers_setutl with code 3 here and with code 8 in
  // unhighlight, while a type 15 element goes through C_disp_bright with 2 and then 1.
  if (gt >= 3012) C_meers_setutl(e, 3);
  else C_disp_bright(2, e);
}
void unhighlight(const int32_t* e, int32_t gt) {
  if (gt >= 3012) C_meers_setutl(e, 8);
  else C_disp_bright(1, e);
}

int32_t type_of(const int32_t* e, int32_t* subtype) {
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
  if (subtype) *subtype = sgt;
  return gt;
}

bool live(const int32_t* e) {
  // Starts at 1 so that only a check that sets it to 0 makes the element count as live.
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

int32_t wait(int32_t mask, int32_t* record) {
  // Clears what the last attention left, since callers go on reading word 0 after the wait.
  record[0] = record[1] = record[2] = record[3] = 0;
  return DLM_attn_attn(mask, record);
}

void reinit_temporary_list() {
  GPCOM2.w[23] = 0;
  C_group_inttmp();
  // Set to 1 outright, not to its former value, so call this only while the command holds the word
  // at 1.
  GPCOM2.w[23] = 1;
}

int32_t group_usable() {
  int32_t state = 0;
  C_group_chktmp(&state);
  return state == 1 || C_group_chkgrpmd() != 0 ? 1 : 0;
}

void unhighlight_group() {
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_group_nxttmp(prev, e) == 0 && e[1] != 0) {
    // The cursor moves on before the element is handled; a zero second word ends the walk.
    prev[0] = e[0], prev[1] = e[1];
    if (C_mgqry_getbrtb(e) == 1) C_mgrpl_setbrtb(0, e);
  }
}

void restore_screen() {
  unhighlight_group();
  C_disp_ssrtmp(1);
}

void show_collected(bool erase_walk, bool collected) {
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while ((erase_walk ? C_group_nxttmp2(prev, e) : C_group_nxttmp(prev, e)) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    if (type_of(e) >= 3012) C_meers_setutl(e, collected ? 17 : 16);
    else C_mgrpl_sho(collected ? 12 : 11, e);
  }
}

}  // namespace kq::fksh1

namespace kq::fksh1 {

void erase_or_keep(int32_t erasemode) {
  if (erasemode == 1) {
    int32_t st = 0;
    C_fksh1_ersgrp(1, &st);
  } else {
    unhighlight_group();
  }
  // C_fksh1_ersgrp already empties the list, so this call matters for display mode, where the
  // elements must lose their highlight while still listed.
  C_group_cltmplst();
}

void display_collected(bool erase_walk) {
  const int32_t count = C_group_cktmpcnt();
  // The count picks both ends of the display: 0 needs no closing call, any other value clears the
  // window first and makes the SSR call after the walk.
  if (count == 0) C_disp_ssrtmp(-1);
  else C_disp_clrwdw();
  show_collected(erase_walk, true);
  int32_t out = 0;
  if (count != 0) SSR_ssr_ssr(7, 0, nullptr, &out);
}

}  // namespace kq::fksh1
