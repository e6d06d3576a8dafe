// dwgpurge: the program's hooks, for its main and for the tests.
#ifndef KQ_BATCH_DWGPURGE_H
#define KQ_BATCH_DWGPURGE_H

#include <cstdio>
#include <string>

#include "src/batch/lib/dmnbat1.h"

extern "C" {
// Declares the steps that DMN_dmnbat1_dwgpurge_main hands to the run frame, plus the walk levels.
// The process step starts a walk whose level pointers lead back to the from, queue, volume, group,
// user and dwg steps here, and all of these share one walk record, so they are not independent of
// each other.
int32_t DMN_dmnbat1_delparm_settbl(void);
int32_t DMN_dmnbat1_delparm_init(void);
int32_t DMN_dmnbat1_delparm_term(void);
int32_t DMN_dmnbat1_delparm_default(void);
int32_t DMN_dmnbat1_delparm_setparm(int32_t count, char** words);
int32_t DMN_dmnbat1_dwgpurge_inputerr(int32_t result);
int32_t DMN_dmnbat1_dwgpurge_shoparm(void);
int32_t DMN_dmnbat1_dwgpurge_process(void);
int32_t DMN_dmnbat1_dwgpurge_from(void);
int32_t DMN_dmnbat1_dwgpurge_queue(void);
int32_t DMN_dmnbat1_dwgpurge_volume(IDM_DWGREC* rec);
int32_t DMN_dmnbat1_dwgpurge_group(IDM_DWGREC* rec);
int32_t DMN_dmnbat1_dwgpurge_user(IDM_DWGREC* rec);
int32_t DMN_dmnbat1_dwgpurge_dwg(IDM_DWGREC* rec);
int32_t DMN_dmnbat1_delmsg_message(int32_t n, char* out);
int32_t DMN_dmnbat1_delmsg_judge(void* entry, int32_t a, int32_t b, int32_t c, int32_t* code);
int32_t DMN_dmnbat1_dwgpurge_main(int32_t argc, char** argv);
}

#endif
