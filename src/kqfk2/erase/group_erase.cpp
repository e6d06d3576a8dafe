/*
 * group_erase.cpp - erasing the temporary group (C_fksh1_ersgrp).
 *
 * The walk goes on after each element it erased or removed from the list, from that
 * element's position (the list is in position order), so erasing a group of n elements
 * costs n steps. Elements erased with their owner are met as dead pointers and passed
 * over. Model sets of sub type 2 are never erased.
 */
#include "kq/kqfk2_erase.h"
#include "kq/kqgroup.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"

KQ_EXPORT int32_t C_fksh1_ersgrp(int32_t mode, int32_t* status) {
  int32_t result = 4;
  if (mode == 1) {
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
      int32_t e[2] = {next[0], next[1]}, check = 0;
      C_mgers_erschk(e, &check);
      if (check == 0) {
        int32_t gt = 0, sgt = 0, show = 0, len = 0, st = 0;
        C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
        if (!(gt == 3011 && sgt == 2)) C_mgers_erasee(e, &st);
        result = 0;
      }
      // check 2 (protected) stays; anything else is passed over as well.
      prev[0] = e[0];
      prev[1] = e[1];
    }
  }
  if (status) *status = result;
  C_group_cltmplst();
  return 0;
}
