// dwgretitle: the program's hooks, for its main and for the tests.
#ifndef KQ_BATCH_DWGRETITLE_H
#define KQ_BATCH_DWGRETITLE_H

#include <cstdio>

#include "src/batch/lib/dmnbat1.h"

extern "C" {
// Declares the steps of a rename run, which DMN_dmnbat1_dwgretitle_main hands to the run frame.
// Control goes from process to from to dwg, which checks both names and keeps the new one before
// the rename, because the judge's message 201 prints that kept name.
int32_t DMN_dmnbat1_renamprm_settbl(void);
int32_t DMN_dmnbat1_renamprm_init(void);
int32_t DMN_dmnbat1_renamprm_term(void);
int32_t DMN_dmnbat1_renamprm_default(void);
int32_t DMN_dmnbat1_renamprm_setparm(int32_t count, char** words);
int32_t DMN_dmnbat1_dwgretitle_inputerr(int32_t result);
int32_t DMN_dmnbat1_dwgretitle_shoparm(void);
int32_t DMN_dmnbat1_dwgretitle_process(void);
int32_t DMN_dmnbat1_dwgretitle_from(void);
int32_t DMN_dmnbat1_dwgretitle_dwg(IDM_DWGREC* rec);
int32_t DMN_dmnbat1_renammsg_message(int32_t n, char* out);
int32_t DMN_dmnbat1_renammsg_judge(void* entry, int32_t a, int32_t b, int32_t c, int32_t* code);
int32_t DMN_dmnbat1_dwgretitle_exit(int32_t result);
int32_t DMN_dmnbat1_dwgretitle_main(int32_t argc, char** argv);
}

#endif
