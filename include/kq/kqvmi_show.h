/*
 * kqvmi_show.h - store calls of the show, no-show and erase command
 * (platform/store/store_show_erase.cpp): sub-data, work-bit tables, the collected
 * view, the model pack and its checks.
 */
#ifndef KQ_KQVMI_SHOW_H
#define KQ_KQVMI_SHOW_H

#include <stdint.h>

#include "kq/export.h"

/* Double `index` (from 0) of e's data: 0, 1 when the data are shorter, 150 bad pointer. */
KQ_EXPORT int32_t C_meqry_getsdt(const int32_t* e, int32_t one, int32_t index, double* value);
/* A work bit of its own (24-31) for a run: 0, or 1 when all are taken. */
KQ_EXPORT int32_t C_mgqry_qrywrktb(int32_t* table);
/* Gives the bit back, cleared on every record of the current model: 0, or 300. */
KQ_EXPORT int32_t C_mgrpl_rplwrktb(const int32_t* table);
/* The collected view while GPCOM2 word 23 is 1: 1 when e is shown as collected. */
KQ_EXPORT int32_t kq_store_collected(const int32_t* e);
KQ_EXPORT int32_t kq_store_collected_count(void);
KQ_EXPORT void kq_store_collected_clear(void);
/* May the active model be packed: 0, 20 (records erased in place are taken in), 30 its
 * check fails, 150 no model. The status is also the result. */
KQ_EXPORT int32_t C_mgqry_mdlchk(int32_t* status);
KQ_EXPORT int32_t C_mgrpl_mdlrecvr(int32_t model);
KQ_EXPORT int32_t C_mgqry_mdlchk2(int32_t mode, int32_t model);
/* Moves the live data blocks of the active model down over the erased ones. */
KQ_EXPORT int32_t C_mgrpl_pack(void);
/* Mode 2: drops the records the store erased at the end of the active model's header
 * area (live records keep their positions); 0, 300 another mode, 150 no model. */
KQ_EXPORT int32_t C_mgrpl_hdpack(int32_t mode, int32_t* status);
/* 0: no symbol of the active model needs the compatibility delete before filing. */
KQ_EXPORT int32_t C_meqry_chksym(void);

/* Inside the store: the collected view's side of C_mgrpl_sho and C_meers_setutl. */
#ifdef __cplusplus
bool kqs_collected_view(int32_t mode, const int32_t* e, int32_t* status);
#endif

#endif
