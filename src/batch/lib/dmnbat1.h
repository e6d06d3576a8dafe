// The batch library dmnbat1: the keyword language, value checks, messages, log, result
// codes, the run frame and the drawing walks shared by dwgflag, dwgpurge and dwgretitle.
// Every function has C linkage and returns the system's int32 results.
#ifndef KQ_BATCH_DMNBAT1_H
#define KQ_BATCH_DMNBAT1_H

#include <stdint.h>

#include "kq/kqidm.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- keyword table ---- */
typedef struct DMN_VALUES {
  int32_t maxvals; /* 0 = any number */
  int32_t width;   /* bytes per value, terminator included */
  int32_t used;
  char* buf;
} DMN_VALUES;

typedef int32_t (*DMN_CHECK)(const char* value, DMN_VALUES* values);

typedef struct DMN_KEYWORD {
  int32_t status;
  int32_t nforms;
  char forms[3][9];
  char help[81];
  DMN_CHECK check;
  DMN_VALUES values;
} DMN_KEYWORD;

typedef struct DMN_TBLHD {
  int32_t valid;
  DMN_KEYWORD* table; /* entry 0: header (nforms = n, help = title) */
} DMN_TBLHD;

enum { DMN_WORD_MAX = 1024, DMN_VALUE_MAX = 128 };

DMN_TBLHD* DMN_dmnbat1_parms_gettblhd(void);
int32_t DMN_dmnbat1_parms_init(void);
int32_t DMN_dmnbat1_parms_term(void);
int32_t DMN_dmnbat1_parms_allocate(DMN_VALUES* d, int32_t slots);
int32_t DMN_dmnbat1_parms_reallocate(DMN_VALUES* d, int32_t slots);
int32_t DMN_dmnbat1_parms_free(DMN_VALUES* d);
int32_t DMN_dmnbat1_parms_break(const char* word, char* keyword, char* value);
int32_t DMN_dmnbat1_parms_setparm(int32_t count, char** words);
int32_t DMN_dmnbat1_ckparm_parm(const char* value, DMN_VALUES* d);
int32_t DMN_dmnbat1_parms_getparm(int32_t k, int32_t n, char* out);
int32_t DMN_dmnbat1_parms_modparm(int32_t k, int32_t n, const char* text);
int32_t DMN_dmnbat1_parms_getkeyword(int32_t k, int32_t s, char* out);
int32_t DMN_dmnbat1_parms_gettext(int32_t k, char* out);
int32_t DMN_dmnbat1_parms_chkparm(int32_t* k, int32_t* code);
int32_t DMN_dmnbat1_parms_chkstatus(int32_t k);
int32_t DMN_dmnbat1_parms_used(int32_t k);

int32_t DMN_dmnbat1_getparm_queue(int32_t k, char* out);
int32_t DMN_dmnbat1_getparm_text(int32_t k, char* out);
int32_t DMN_dmnbat1_getparm_keyword(int32_t k, int32_t* count, char* out);
int32_t DMN_dmnbat1_getparm_dm(int32_t k, char* out);
int32_t DMN_dmnbat1_getparm_dos(int32_t k, char* out);
int32_t DMN_dmnbat1_getparm_txt(int32_t k, char* out);
int32_t DMN_dmnbat1_getparm_userid(int32_t k, char* out);
int32_t DMN_dmnbat1_getparm_opt(int32_t k, int32_t* v);
int32_t DMN_dmnbat1_getparm_optRLR(int32_t k, int32_t* v);
int32_t DMN_dmnbat1_getparm_optSR(int32_t k, int32_t* v);
int32_t DMN_dmnbat1_getparm_optCU(int32_t k, int32_t* v);
int32_t DMN_dmnbat1_getparm_opt123M(int32_t k, int32_t* v);
int32_t DMN_dmnbat1_getparm_opt123L(int32_t k, int32_t* v);
int32_t DMN_dmnbat1_getparm_by(int32_t k, int32_t* bits);
int32_t DMN_dmnbat1_getparm_type(int32_t k, int32_t* bits);
int32_t DMN_dmnbat1_getparm_attr(int32_t k, int32_t* bits);
int32_t DMN_dmnbat1_getparm_lo(int32_t k, int32_t* v);
int32_t DMN_dmnbat1_getparm_sht(int32_t k, int32_t* v);
int32_t DMN_dmnbat1_getparm_date(int32_t k, IDM_DATE* out);
int32_t DMN_dmnbat1_getparm_dwg(int32_t k, int32_t k_dm, char* out);
int32_t DMN_dmnbat1_getparm_from(int32_t k_from, int32_t k_by, IDM_DWGREC* rec);
int32_t DMN_dmnbat1_getparm_from_cf(int32_t k, int32_t ignored, char* out);

/* ---- value checks ---- */
int32_t DMN_dmnbat1_ckparm_dm(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_from(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_dwg(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_id(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_by(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_optRLR(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_msg(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_queue(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_from_cf(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_dos(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_pw(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_byGUD(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_opt123(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_opt12(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_opt123M(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_opt123L(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_optSR(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_optCU(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_sht(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_lo(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_txt(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_userid(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_type(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_attr(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_date(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_ckparm_pos(const char* v, DMN_VALUES* d);
int32_t DMN_dmnbat1_check_dm(const char* text);
int32_t DMN_dmnbat1_check_vol(int32_t vol);
int32_t DMN_dmnbat1_check_pos(const char* text, int32_t* start, int32_t* count);
int32_t DMN_dmnbat1_check_device(int32_t vol);

/* ---- messages, log, files, result codes, run status ---- */
typedef int32_t (*DMN_MSGF)(int32_t n, char* out);
enum { DMN_TEXT_MAX = 1100 };

int32_t DMN_dmnbat1_dmnlog_init(int32_t mode, int32_t hint, DMN_MSGF msgf, char* filename);
int32_t DMN_dmnbat1_dmnlog_term(void);
int32_t DMN_dmnbat1_dmnlog_print(const char* text);
int32_t DMN_dmnbat1_dmnlog_puttext(const char* text);
int32_t DMN_dmnbat1_dmnlog_putmsg(int32_t n);
int32_t DMN_dmnbat1_dmnlog_getmsg(int32_t n, char* out);
int32_t DMN_dmnbat1_dmnlog_shotitle(void);
int32_t DMN_dmnbat1_dmnlog_shoparm(const int32_t* list, int32_t count);
int32_t DMN_dmnbat1_dmnlog_shofrom(int32_t k);
int32_t DMN_dmnbat1_dmnlog_shodwg(int32_t k);
int32_t DMN_dmnbat1_dmnlog_shotype(int32_t k);
int32_t DMN_dmnbat1_dmnlog_shomsg(int32_t k);
int32_t DMN_dmnbat1_dmnlog_shoopt(int32_t k);
int32_t DMN_dmnbat1_dmnlog_inputerr(const int32_t* list, int32_t count, int32_t first_optional);
int32_t DMN_dmnbat1_dmnlog_getlineno(void);
int32_t DMN_dmnbat1_dmnlog_setlineno(int32_t n);
int32_t DMN_dmnbat1_dmnlog_pagefeed(int32_t flag);
int32_t DMN_dmnbat1_dmnlog_delete(const char* name);

int32_t DMN_dmnbat1_dmnmsg_setmsgf(DMN_MSGF f);
int32_t DMN_dmnbat1_dmnmsg_getmsgf(DMN_MSGF* f);
int32_t DMN_dmnbat1_dmnmsg_setlang(int32_t ignored);
int32_t DMN_dmnbat1_dmnmsg_getlang(void);
int32_t DMN_dmnbat1_dmnmsg_commonmsg(int32_t n, char* out);

int32_t DMN_dmnbat1_dmnrcode_idmapi(int32_t c);
int32_t DMN_dmnbat1_dmnrcode_dmnmsg(int32_t code);
int32_t DMN_dmnbat1_dmnrcode_exit(int32_t code);

int32_t DMN_dmnbat1_getparm_msg(int32_t k, int32_t* mode, int32_t* page, char* filename);

int32_t DMN_dmnbat1_fileio_open(const char* name, int32_t mode);
int32_t DMN_dmnbat1_fileio_wkopen(char* prefix);
int32_t DMN_dmnbat1_fileio_read(int32_t h, char* buffer);
int32_t DMN_dmnbat1_fileio_write(int32_t h, const char* text);
int32_t DMN_dmnbat1_fileio_close(int32_t h);

int32_t DMN_dmnbat1_status_set_count(int32_t n);
int32_t DMN_dmnbat1_status_increase_count(void);
int32_t DMN_dmnbat1_status_get_count(void);
int32_t DMN_dmnbat1_status_set_error(int32_t code);
int32_t DMN_dmnbat1_status_get_error(void);
int32_t DMN_dmnbat1_status_set_terminate(int32_t flag);
int32_t DMN_dmnbat1_status_get_terminate(void);

/* ---- run frame, log-on, judges, walks ---- */
typedef struct DMN_LOGON_RESULT {
  int32_t idpw_mode;
  int32_t priv_mode;
} DMN_LOGON_RESULT;

int32_t DMN_dmnbat1_getparm_id(int32_t k, DMN_LOGON_RESULT* logon);
int32_t DMN_dmnbat1_judge_set(IDM_JUDGE judge);
int32_t DMN_dmnbat1_judge_get(IDM_JUDGE* judge);
int32_t DMN_dmnbat1_judge_copy(int32_t vol, const char* group, const char* user, int32_t ignored,
                               const char* name, int32_t* c);
int32_t DMN_dmnbat1_target_list(const IDM_DWGREC* tmpl, IDM_LIST* src, IDM_LIST* dst);

/* The program hooks the run frame calls. */
typedef struct DMN_PROGRAM {
  int32_t (*settbl)(void);
  int32_t (*init)(void);
  int32_t (*defaults)(void);
  int32_t (*setparm)(int32_t count, char** words);
  int32_t (*inputerr)(int32_t result);
  int32_t (*shoparm)(void);
  int32_t (*process)(void);
  int32_t (*term)(void);
  DMN_MSGF message;
  IDM_JUDGE judge;
  int32_t msg_keyword;
  int32_t id_keyword;
  int32_t (*exit_status)(int32_t result); /* null: the common exit table */
} DMN_PROGRAM;

int32_t DMN_dmnbat1_frame_run(const DMN_PROGRAM* program, int32_t argc, char** argv);

/* The walks of dwgflag and dwgpurge, over one operation on a page of drawings. */
typedef int32_t (*DMN_OPERATION)(IDM_LIST* page, IDM_JUDGE judge);
typedef struct DMN_WALK {
  int32_t k_from, k_dwg, k_by, k_dm, k_que;
  DMN_OPERATION operation;
  IDM_JUDGE judge;
  int32_t summary_msg;
  int32_t source_msg; /* 204 */
  int32_t by_bits;
  /* The program's walk steps (DMN_dmnbat1_dwgflag_from and kin), through which the walks
   * go from level to level; a null step is the library's own. */
  int32_t (*from)(void);
  int32_t (*queue)(void);
  int32_t (*volume)(IDM_DWGREC* rec);
  int32_t (*group)(IDM_DWGREC* rec);
  int32_t (*user)(IDM_DWGREC* rec);
  int32_t (*dwg)(IDM_DWGREC* rec);
} DMN_WALK;

int32_t DMN_dmnbat1_walk_process(DMN_WALK* w);
int32_t DMN_dmnbat1_walk_from(DMN_WALK* w);
int32_t DMN_dmnbat1_walk_queue(DMN_WALK* w);
int32_t DMN_dmnbat1_walk_volume(DMN_WALK* w, IDM_DWGREC* rec);
int32_t DMN_dmnbat1_walk_group(DMN_WALK* w, IDM_DWGREC* rec);
int32_t DMN_dmnbat1_walk_user(DMN_WALK* w, IDM_DWGREC* rec);
int32_t DMN_dmnbat1_walk_dwg(DMN_WALK* w, IDM_DWGREC* rec);

/* The judge protocol: done/other/device handling shared by the program judges.
 * done_msg: program message for a done drawing; already_msg: for code 254 (0 = none). */
int32_t DMN_dmnbat1_judge_protocol(void* entry, int32_t* c, const char* done_text, const char* already_text);
/* The device question on the console; 3 for Y, 2 for N (and at the end of input). */
int32_t DMN_dmnbat1_judge_ask(int32_t code);
/* Two names of files the same file (same inode when both exist, else same path)? */
int32_t DMN_dmnbat1_same_file(const char* a, const char* b);
/* A table with the common keyword kinds, for the programs' settbl steps. */
void DMN_dmnbat1_keyword_fill(DMN_KEYWORD* e, const char* f1, const char* f2, const char* help,
                              DMN_CHECK check, int32_t maxvals, int32_t width);

/* The programs' keyword tables (table.cpp). A row: the keyword's index in the table,
 * its forms, help text, check, value count and width. */
typedef struct DMN_KEYROW {
  int32_t key;
  const char* form1;
  const char* form2;
  const char* help;
  DMN_CHECK check;
  int32_t maxvals, width;
} DMN_KEYROW;
/* The indices of the shared keywords in a program's table (0: not in the table). */
typedef struct DMN_TABLEKEYS {
  int32_t parm, dm, from, dwg, by, msg, que;
} DMN_TABLEKEYS;
/* The walk of a program over its keyword table: the keyword indexes (FROM, DWG, BY, DM,
 * QUE) from keys, the page operation, the judge and the summary and source messages;
 * the walk steps the library's own until the program sets its own. */
DMN_WALK DMN_dmnbat1_walk_of(const DMN_TABLEKEYS* keys, DMN_OPERATION operation, IDM_JUDGE judge,
                             int32_t summary_msg, int32_t source_msg);
/* The run's walk of a program, made by `make` on the first step that asks (the process
 * step makes it anew through DMN_dmnbat1_walk_start and walks it). */
typedef struct DMN_RUNWALK {
  DMN_WALK walk;
  int32_t made;
} DMN_RUNWALK;
DMN_WALK* DMN_dmnbat1_walk_current(DMN_RUNWALK* run, DMN_WALK (*make)(void));
int32_t DMN_dmnbat1_walk_start(DMN_RUNWALK* run, DMN_WALK (*make)(void));
/* A program text in both languages. */
typedef struct DMN_TEXT {
  int32_t number;
  const char* english;
  const char* japanese;
} DMN_TEXT;
/* The shared row of keyword name (PARM, DM, FROM, DWG, ID, BY, MSG, QUE) at index key. */
DMN_KEYROW DMN_dmnbat1_table_common(int32_t key, const char* name);
/* Registers table (count keywords after the header) with its title and rows. */
int32_t DMN_dmnbat1_table_settbl(DMN_KEYWORD* table, int32_t count, const char* title, const DMN_KEYROW* rows,
                                 int32_t nrows);
/* Value n of keyword k copied into one of four buffers used in turn, or null. */
const char* DMN_dmnbat1_table_value(int32_t k, int32_t n);
/* A program's setparm step: matching (file errors 2006, 2011, 2009; another refusal 0),
 * then own (a result other than 1 ends the step with it), the DM value, and PARM, MSG
 * and QUE naming the same file (2001, 2003, 2002). 1 when the words can be run. */
int32_t DMN_dmnbat1_table_setparm(int32_t count, char** words, const DMN_TABLEKEYS* keys, int32_t (*own)(void));
/* The sources of dwgflag and dwgpurge: FROM or QUE (not both), no DWG with QUE, a DWG
 * for BY=D: 1, else 0. */
int32_t DMN_dmnbat1_table_sources(const DMN_TABLEKEYS* keys);
/* Text n of the program's texts in the run's language ("" when there is none); 1. */
int32_t DMN_dmnbat1_table_message(const DMN_TEXT* texts, int32_t ntexts, int32_t n, char* out);
/* A program's inputerr step: the usage list for result 0, else an empty line and the
 * result's message. */
int32_t DMN_dmnbat1_table_inputerr(int32_t result, const int32_t* usage, int32_t nusage, int32_t required);
/* The echo of dwgflag and dwgpurge: the title, PARM when given, QUE or FROM and BY, the
 * option keyword opt (0: none), MSG, ID, and for a FROM run with BY=D also DM and the
 * DWG list, then an empty line; 1, or 1104 when a line cannot be written. */
int32_t DMN_dmnbat1_table_echo(const DMN_TABLEKEYS* keys, int32_t id, int32_t opt);

#ifdef __cplusplus
}
#endif

#endif
