/*
 * init1.h - the symbol-sheet state, counters and parameter resets that KQIN exports
 * for the model table and the commands.
 */
#ifndef KQ_INIT1_H
#define KQ_INIT1_H

#include <cstdint>

#include "kq/export.h"

KQ_EXPORT void C_init1_intsym(int32_t reset);
KQ_EXPORT int32_t C_init1_stsymcnt(int32_t value);
KQ_EXPORT int32_t C_init1_gtsymcnt(void);
KQ_EXPORT int32_t C_init1_stkqsifg(int32_t value);
KQ_EXPORT int32_t C_init1_gtkqsifg(void);
KQ_EXPORT int32_t C_init1_gtsymint(void);
KQ_EXPORT int32_t C_init1_gtsctswp(void);
KQ_EXPORT int32_t C_init1_flgfldat(int32_t flag);
KQ_EXPORT int32_t C_init1_flgfluid(int32_t flag);
KQ_EXPORT void C_init1_grdint(int32_t* element, int32_t* status);
KQ_EXPORT void C_init1_rstprm(int32_t what);
KQ_EXPORT void C_init1_keyreset(void);

#endif
