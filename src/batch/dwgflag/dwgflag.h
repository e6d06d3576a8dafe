// dwgflag: the program's hooks, for its main and for the tests.
#ifndef KQ_BATCH_DWGFLAG_H
#define KQ_BATCH_DWGFLAG_H

#include <cstdio>
#include <string>

#include "src/batch/lib/dmnbat1.h"

extern "C" {
// Declares the steps of one batch run with C linkage, so that each can be called by itself. The
// signatures match the hook members of DMN_PROGRAM and DMN_WALK: settbl through process serve the
// run frame, while from, queue, volume, group, user and dwg are the levels a drawing walk descends
// through.
int32_t DMN_dmnbat1_setparm_settbl(void);
int32_t DMN_dmnbat1_setparm_init(void);
int32_t DMN_dmnbat1_setparm_term(void);
int32_t DMN_dmnbat1_setparm_default(void);
int32_t DMN_dmnbat1_setparm_setparm(int32_t count, char** words);
int32_t DMN_dmnbat1_dwgflag_inputerr(int32_t result);
int32_t DMN_dmnbat1_dwgflag_shoparm(void);
int32_t DMN_dmnbat1_dwgflag_process(void);
int32_t DMN_dmnbat1_dwgflag_from(void);
int32_t DMN_dmnbat1_dwgflag_queue(void);
int32_t DMN_dmnbat1_dwgflag_volume(IDM_DWGREC* rec);
int32_t DMN_dmnbat1_dwgflag_group(IDM_DWGREC* rec);
int32_t DMN_dmnbat1_dwgflag_user(IDM_DWGREC* rec);
int32_t DMN_dmnbat1_dwgflag_dwg(IDM_DWGREC* rec);
int32_t DMN_dmnbat1_setmsg_message(int32_t n, char* out);
int32_t DMN_dmnbat1_setmsg_judge(void* entry, int32_t a, int32_t b, int32_t c, int32_t* code);
int32_t DMN_dmnbat1_dwgflag_main(int32_t argc, char** argv);
}

#endif
