/*
 * kqgroup.h - the temporary group list and the temporary sub-group of the utility
 * stand-in (platform/util/group_lists.cpp): bit lists over the element numbers of one
 * model on the chunk chain; GPCOM2.tmpcnt (byte 64) and GPCOM2.sbcnt (byte 88) count
 * their elements. Adds give 0, 1 (not an element of the list's model) or 212 (the
 * chain could not grow; nothing changed); walks go from (0, 0) in position order and
 * end with (0, 0) and 1.
 */
#ifndef KQ_KQGROUP_H
#define KQ_KQGROUP_H

#include <stdint.h>

#include "kq/export.h"

KQ_EXPORT int32_t C_group_addtmp(const int32_t* e);
KQ_EXPORT int32_t C_group_deltmp(const int32_t* e);
KQ_EXPORT int32_t C_group_nxttmp(const int32_t* previous, int32_t* next);
KQ_EXPORT void C_group_chktmp(int32_t* state);  /* 1 holds elements, 0 empty */
KQ_EXPORT void C_group_cltmplst(void);
KQ_EXPORT int32_t C_group_inqtmp(const int32_t* e);  /* 1 a member, 0 not */

KQ_EXPORT int32_t C_group_sbaddtmp(const int32_t* e);
KQ_EXPORT int32_t C_group_sbdeltmp(const int32_t* e);
KQ_EXPORT int32_t C_group_sbinqtmp(const int32_t* e);  /* 1 a member, 0 not */
KQ_EXPORT int32_t C_group_sbnxttmp(const int32_t* previous, int32_t* next);
KQ_EXPORT void C_group_sbchktmp(int32_t* state);
/* The sub-group's elements in the order C_group_sbnxttmp walks them, as (model,
   position) pairs written into out while max pairs hold them; returns how many there
   are (a caller short of room asks again with that count). */
KQ_EXPORT int32_t kq_group_sbelements(int32_t* out, int32_t max);
KQ_EXPORT void C_group_sbclrtmp(void);
KQ_EXPORT int32_t C_group_chkgpvu(void);  /* 0: no group view needs the compatibility delete */
/* Initialises the sub-group after an import from another drawing (empty again). */
KQ_EXPORT void C_group_sbinttmp(void);

/* Second cursors, membership, removal with components, count check, the list's copy
 * (platform/util/show_erase_calls.cpp). */
KQ_EXPORT int32_t C_group_nxttmp2(const int32_t* previous, int32_t* next);
KQ_EXPORT int32_t C_group_sbnxtmp2(const int32_t* previous, int32_t* next);
KQ_EXPORT void C_group_chktmpe(const int32_t* e, int32_t* flag);  /* 1 in the list */
KQ_EXPORT void C_group_aldeltmp(const int32_t* e);
KQ_EXPORT int32_t C_group_cktmpcnt(void);  /* 0 small: redraw one by one */
KQ_EXPORT void C_group_intcptmp(void);

KQ_EXPORT int32_t C_group_grpvumod(void);
KQ_EXPORT void C_group_setgrpmd(int32_t mode, int32_t flag);

#endif
