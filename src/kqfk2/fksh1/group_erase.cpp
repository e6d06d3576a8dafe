/*
 * group_erase.cpp - erasing the temporary group (C_fksh1_ersgrp).
 *
 * The walk takes the list in position order. After an element it erased or took off
 * the list it goes on from that element's position: starting again from the head would
 * meet only elements already passed over (they keep the answer they had), so the result
 * is the same and a group of n elements costs n steps. At the end of the list the walk
 * runs once more from the head, then the list is emptied.
 *
 * The erasures run as one group operation of the store (kq_store_listbatch), so that
 * taking many carriers out of one attribute's list costs a constant each.
 *
 * Erase check answers: 0 erase, 1 refused (the element leaves the list), 2 it stays.
 * Any other answer (150 for an element already erased with its owner) is passed over
 * like 2, so that no answer can hold the walk at one element. Model sets of sub type 2
 * are never erased.
 */
#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqvmi_paste.h"

namespace {

// The element leaves the list with its components; w17 the list selector to use.
void leave_list(const int32_t* e, int32_t w17) {
  const int32_t saved = GPCOM2.w[17];
  GPCOM2.w[17] = w17;
  C_group_aldeltmp(e);
  GPCOM2.w[17] = saved;
}

}  // namespace

KQ_EXPORT int32_t C_fksh1_ersgrp(int32_t mode, int32_t* status) {
  int32_t result = 4;
  if (mode == 1) {
    // Many erasures take carriers out of one attribute's list: the store takes each out
    // at a constant cost and puts the lists in order at the end.
    kq_store_listbatch(1);
    const bool group_mode = C_group_chkgrpmd() != 0;
    for (int pass = 0; pass < 2; ++pass) {
      int32_t prev[2] = {0, 0}, next[2] = {0, 0};
      while (C_group_nxttmp2(prev, next) == 0 && next[1] != 0) {
        const int32_t e[2] = {next[0], next[1]};
        prev[0] = e[0], prev[1] = e[1];
        int32_t in = 0;
        C_group_chktmpe(e, &in);
        if (in != 1 && !group_mode) continue;
        int32_t gt = 0, sgt = 0, show = 0, len = 0, check = 0, st = 0;
        C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
        C_mgers_erschk(e, &check);
        if (check == 0) {
          if (gt == 3011 && sgt == 2) {
            // a model set of sub type 2 is never erased
          } else if (gt > 3011) {
            leave_list(e, 0);
            leave_list(e, 1);
            C_meers_setutl(e, 4);
          } else if (gt == 15 && sgt == 2) {
            C_meers_delosp(e, &st);
          } else {
            C_mgers_erasee(e, &st);
          }
          result = 0;
        } else if (check == 1) {
          const int32_t g = GPCOM2.w[9];
          const bool counted = g >= 1 && 11 + g < 1030;
          const int32_t saved = counted ? GPCOM2.w[11 + g] : 0;
          if (counted) GPCOM2.w[11 + g] = GPCOM2.w[16];
          leave_list(e, 1);
          if (counted) GPCOM2.w[11 + g] = saved;
        }
      }
    }
    kq_store_listbatch(0);
  }
  if (status) *status = result;
  C_group_cltmplst();
  return 0;
}
