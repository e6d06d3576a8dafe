/*
 * kqgp2.h - the group command and its sub-commands (KQGP2, src/kqgp2/fkgp2, fkgp3,
 * fkgp4). Each sub-command returns the kind of the attention that ended it: 0 done
 * (the caller prompts again), 5 another item was chosen, 6 end, 100 model full.
 *
 * Exported to the drafting host: C_fkgp3_maingp (always 1), C_fkgp3_eq, C_fkgp2_cpcut
 * and C_fkgp2_cppast (these two open no block: their caller holds menu and message
 * block 11 open). The rest are the library's own.
 */
#ifndef KQ_KQGP2_H
#define KQ_KQGP2_H

#include <stdint.h>

#include "kq/export.h"
#include "kq/kqut.h"

KQ_EXPORT int32_t C_fkgp3_maingp(void);
KQ_EXPORT int32_t C_fkgp3_eq(int32_t a, int32_t b);
KQ_EXPORT int32_t C_fkgp2_cpcut(void);
KQ_EXPORT int32_t C_fkgp2_cppast(void);

/* Group edit (menu 26), the focus-following wait and the focus return. */
KQ_EXTERN_C int32_t C_fkgp2_grpedt(void);
KQ_EXTERN_C void C_fkgp2_editatn(int32_t mode, int32_t mask, int32_t* attention);
KQ_EXTERN_C int32_t C_fkgp2_chkfocus(kq_mwh_record record);
KQ_EXTERN_C int32_t C_fkgp2_chgfocus(kq_mwh_record record);

/* Items 5 and 6 of the group command: sets (menu 5) and attributes (menu 12); and the
 * set-start marks query (1 when marks exist for the current view or detail). */
KQ_EXTERN_C int32_t C_fkgp3_sets(void);
KQ_EXTERN_C int32_t C_fkgp4_attrib(void);
KQ_EXTERN_C int32_t C_fkgp3_qrystart(void);

#endif
