/*
 * kqidm.h - the drawing manager (KQIDM) and its volume and request library (KQCFU) as
 * the batch programs and the front end call them.
 *
 * The records are the manager's own fixed layouts: the 64-byte drawing record, the
 * drawing list header, the listing selector and page, the 18-byte log-on record and the
 * 38-byte request identity. All results are int32: 1 = success unless said otherwise;
 * the reason of a refusal is read back with IDM_idm_idmerr_get_error.
 */
#ifndef KQ_KQIDM_H
#define KQ_KQIDM_H

#include <stddef.h>
#include <stdint.h>

#include "kq/export.h"

/* Drawing record, form 1: byte 0 volume, 1-5 group, 6-12 user, 13-63 drawing name. */
typedef struct IDM_DWGREC {
  unsigned char vol;
  char group[5];
  char user[7];
  char name[51];
} IDM_DWGREC;

/* Drawing list: kind (1 = 64-byte records, 2 = 232-byte entries), capacity, count,
 * a cursor word used by the record-array reader, and the entries. */
typedef struct IDM_LIST {
  int32_t kind;
  int32_t capacity;
  int32_t count;
  int32_t cursor;
  void* entries;
} IDM_LIST;

/* Listing selector: mode (0 all drawings of the user, 1 pattern), 0, and the pattern from
 * byte 32 (also where IDM_idm_idmmodel_putModelnameS puts a name). 50 words in all. */
typedef struct IDM_SELECTOR {
  int32_t mode;
  int32_t zero;
  int32_t words[6];
  char pattern[168];
} IDM_SELECTOR;

/* Listing page: first position and size. IDM_idm_model_listg moves start on. */
typedef struct IDM_PAGE {
  int32_t start;
  int32_t size;
} IDM_PAGE;

/* Log-on record: user id and password, 8 characters and a terminator each. */
typedef struct IDM_LOGON {
  char userid[9];
  char password[9];
} IDM_LOGON;

/* Request identity: volume 0-4, group 5-9, user 10-16, drawing 17-37. */
enum { QUE_ID_VOL = 0, QUE_ID_GROUP = 5, QUE_ID_USER = 10, QUE_ID_DWG = 17, QUE_ID_SIZE = 38,
       QUE_BLOCK_SIZE = 407, QUE_ENTRY_SIZE = 72, QUE_ENTRY_MAX = 10 };

/* The manager's defaults: the first 36 bytes are the manager's own, from byte 36 the
 * folder where operating-system files are looked for first (the store's config key
 * "osfolder"; empty when none). */
typedef struct IDM_DEFAULTS {
  char reserved[36];
  char os_folder[1025];
} IDM_DEFAULTS;

/* Installation's drawing-name fields: up to 8 fields of a width and a 2-character code. */
typedef struct IDM_PNFIELDS {
  int32_t count;
  int32_t width[8];
  char code[8][3];
} IDM_PNFIELDS;

/* The judge: called once per drawing with the entry, three ignored words and the
 * manager's code for the drawing; answers 1 done, 0 not done, 3 go on, 2 stop. */
typedef int32_t (*IDM_JUDGE)(void* entry, int32_t a, int32_t b, int32_t c, int32_t* code);

/* Date record: year, day of the year, month, day, two spare words. */
typedef struct IDM_DATE {
  int32_t year;
  int32_t yday;
  int32_t month;
  int32_t day;
  int32_t spare[2];
} IDM_DATE;

/* Client, connection, errors, debug. */
KQ_EXPORT int32_t IDM_idm_idmdebug_set(void);
KQ_EXPORT int32_t IDM_idm_idmerr_query_debug(void);
KQ_EXPORT int32_t IDMINI_idm_initial(void);
// Why the last IDMINI_idm_initial failed, in words ("" after a success): the product
// folder or store that was not found, the line of the store description in error.
KQ_EXPORT const char* IDMINI_idm_initial_reason(void);
KQ_EXPORT int32_t IDM_idm_system_kqsocket(int32_t op);
KQ_EXPORT int32_t IDM_idm_idmerr_get_error(int32_t* code);

/* Privileges and log-on. */
KQ_EXPORT int32_t IDM_idm_system_chkprivilege(int32_t* mode);
KQ_EXPORT int32_t IDM_idm_system_getprivilege(IDM_LOGON* rec);
KQ_EXPORT int32_t IDM_idm_system_setprivilege(const IDM_LOGON* rec);
KQ_EXPORT int32_t IDM_idm_system_getprivmode(int32_t* mode);

/* Volume table. */
KQ_EXPORT int32_t IDM_idm_vvtbl_vvfind(const char* name);
KQ_EXPORT const char* IDM_idm_vvtbl_vvname(int32_t vol, int32_t form);
KQ_EXPORT int32_t IDMINI_idm_cfinfo_cfgwvol(void);
/* The manager's defaults for the front end; non-zero = filled. */
KQ_EXPORT int32_t IDMINI_idm_system_get_defaults(IDM_DEFAULTS* defaults);

/* Lists and record arrays. */
KQ_EXPORT int32_t IDM_idm_idmmem_init(IDM_LIST* list, int32_t kind);
KQ_EXPORT int32_t IDM_idm_idmmem_allocate(IDM_LIST* list, int32_t n);
KQ_EXPORT int32_t IDM_idm_idmmem_reallocate(IDM_LIST* list, int32_t n);
KQ_EXPORT int32_t IDM_idm_idmmem_free(IDM_LIST* list);
KQ_EXPORT int32_t IDM_idm_memarray_open(IDM_LIST* list);
KQ_EXPORT int32_t IDM_idm_memarray_readsp(IDM_LIST* list, void* rec);
KQ_EXPORT int32_t IDM_idm_memarray_writes(IDM_LIST* list, const void* rec, int32_t n);
KQ_EXPORT int32_t IDM_idm_memarray_querytype(IDM_LIST* list);
KQ_EXPORT int32_t IDM_idm_memarray_close(IDM_LIST* list);

/* Record fields. */
KQ_EXPORT int32_t IDM_idm_idmmodel_getVol(int32_t form, const void* rec);
KQ_EXPORT const char* IDM_idm_idmmodel_getGroup(int32_t form, const void* rec);
KQ_EXPORT const char* IDM_idm_idmmodel_getUser(int32_t form, const void* rec);
KQ_EXPORT const char* IDM_idm_idmmodel_getModelname(int32_t form, const void* rec);
KQ_EXPORT int32_t IDM_idm_idmmodel_putVol(int32_t form, void* rec, int32_t vol);
KQ_EXPORT int32_t IDM_idm_idmmodel_putGroup(int32_t form, void* rec, const char* group);
KQ_EXPORT int32_t IDM_idm_idmmodel_putUser(int32_t form, void* rec, const char* user);
KQ_EXPORT int32_t IDM_idm_idmmodel_putModelname(int32_t form, void* rec, const char* name);
KQ_EXPORT int32_t IDM_idm_idmmodel_putModelnameS(IDM_SELECTOR* sel, const char* name);

/* Listings. */
KQ_EXPORT int32_t IDM_idm_group_list(const IDM_DWGREC* rec, int32_t mode, IDM_LIST* list);
KQ_EXPORT int32_t IDM_idm_user_list(const IDM_DWGREC* rec, int32_t mode, IDM_LIST* list);
KQ_EXPORT int32_t IDM_idm_model_listm(const IDM_DWGREC* rec, const IDM_SELECTOR* sel, int32_t* total);
KQ_EXPORT int32_t IDM_idm_model_listg(const IDM_DWGREC* rec, IDM_PAGE* page, IDM_LIST* list);
KQ_EXPORT int32_t IDM_idm_model_listc(void);

/* Operations with the judge. */
KQ_EXPORT int32_t IDM_idm_model_updateflags(IDM_LIST* list, int32_t option, int32_t mode, IDM_JUDGE judge);
KQ_EXPORT int32_t IDM_idm_model_delete(IDM_LIST* list, IDM_JUDGE judge);
KQ_EXPORT int32_t IDM_idm_model_rename(IDM_LIST* oldlist, IDM_LIST* newlist, IDM_JUDGE judge);
/* Copies (move 0) or moves (move 1) every drawing, under its own name, to the volume,
 * group and user of dest: the copy (row and file) is committed whole before a move
 * deletes the source. Needs the list right at the source and the write right at the
 * destination (a move also the delete right); an existing name there gives 252. */
KQ_EXPORT int32_t IDM_idm_model_copy(IDM_LIST* list, const IDM_DWGREC* dest, int32_t move, IDM_JUDGE judge);
/* Operating-system files: the drawings' extension (config "osext", else "dwg"; at most
 * 7 characters), the folder (config "osfolder", else the product root; 1025 bytes),
 * one drawing out to a new file (made exclusively, never through a link) and one file
 * in as the drawing dest names. 0 or the manager's code; startup_os 1 or 0. */
KQ_EXPORT const char* IDMINI_idm_cfinfo_cfgext_os(void);
KQ_EXPORT int32_t IDM_idm_startup_os(char* path);
KQ_EXPORT int32_t IDM_idm_model_tofile(const IDM_DWGREC* rec, const char* path);
KQ_EXPORT int32_t IDM_idm_model_fromfile(const IDM_DWGREC* dest, const char* path);
/* Gives the store's free pages back to the file system; 0 or the manager's code. */
KQ_EXPORT int32_t IDM_idm_store_compact(void);
/* The size in bytes of a drawing's file: 0, or the manager's code. */
KQ_EXPORT int32_t IDM_idm_model_size(const IDM_DWGREC* rec, int64_t* bytes);
/* Sets the password of every drawing (kept only as a salted hash), or removes it when
 * password is null or empty. Needs the write right. */
KQ_EXPORT int32_t IDM_idm_model_password(IDM_LIST* list, const char* password, IDM_JUDGE judge);
/* Sets the text of every drawing: one line of at most 60 bytes (no CR, LF or NUL);
 * empty removes it. Needs the write right; one transaction a drawing. */
KQ_EXPORT int32_t IDM_idm_model_settext(IDM_LIST* list, const char* text, IDM_JUDGE judge);
/* The date the drawing came into the store (year x 1000 + day of the year, 0 when not
 * known) and its text (61 bytes, or null). 0, or the code of why not (list right). */
KQ_EXPORT int32_t IDM_idm_model_stored(const IDM_DWGREC* rec, int32_t* date, char* text);
/* The drawing's protection: 1 read-write, 3 read-only, 4 locked (set with
 * IDM_idm_model_updateflags). 0, or the code of why not (list right). */
KQ_EXPORT int32_t IDM_idm_model_protection(const IDM_DWGREC* rec, int32_t* protect);
/* What stops a rename, delete or move of the drawing, read before a new name is asked:
 * protection (1, 3 read-only, 4 locked), password (1 when it has one) and protected
 * (1). 0, or the code of why not (list right). */
KQ_EXPORT int32_t IDM_idm_model_locks(const IDM_DWGREC* rec, int32_t* protect, int32_t* password, int32_t* protected_);
/* Gives the drawing's password for this process's rename, delete and password change
 * of it (the store keeps only the hash it matched, and only while the drawing keeps
 * that password): 0 when it is the drawing's or the drawing has none, 183 when not,
 * else why the drawing cannot be read. A null record forgets every password given. */
KQ_EXPORT int32_t IDM_idm_model_givepassword(const IDM_DWGREC* rec, const char* password);

/* Drawing-name fields and identification. */
KQ_EXPORT int32_t IDM_idm_system_pnfields(const IDM_DWGREC* rec, IDM_PNFIELDS* fields);
KQ_EXPORT int32_t IDM_idm_system_setpnfield(const IDM_DWGREC* rec);
/* The part-number file of the record's drawing, "<volume folder>/PNF/<comma name>.pnf",
 * into out (size bytes with the NUL); 0 when the volume is unknown or it does not fit. */
KQ_EXPORT int32_t IDM_idm_system_pnfname(const IDM_DWGREC* rec, char* out, int32_t size);
/* The default symbol volume: config "symvol", else the system volume; 0 when none. */
KQ_EXPORT int32_t IDM_idm_system_symvol(void);
KQ_EXPORT int32_t IDM_idm_system_pnfnck(char* name, char* out);
/* 1 when the name may be given to a new drawing: it holds no "*" or "?", which the
 * manager's patterns read as wildcards; else 0 (last error 213). Every caller that names
 * a new drawing asks it; the store refuses such a name itself as well. */
KQ_EXPORT int32_t IDM_idm_system_pnnewck(const char* name);
KQ_EXPORT int32_t IDM_idm1_idmstr_filldwgname(const char* name, const IDM_PNFIELDS* fields, char* out);
KQ_EXPORT int32_t IDM_idm1_idmstr_msgformat(int32_t form, const void* rec, char* out);

/* Strings. Shift-JIS double-byte characters stay whole. */
KQ_EXPORT char* IDM_idm1_idmstr_strupr(char* s);
KQ_EXPORT int32_t IDM_idm1_idmstr_strccpy(char* d, const char* s, int32_t stop);
KQ_EXPORT int32_t IDM_idm1_idmstr_chrsearch(const char* s, int32_t c);
KQ_EXPORT int32_t IDM_idm1_idmstr_replace(char* s, int32_t from, int32_t to);
KQ_EXPORT int32_t IDM_idm1_idmstr_euctosj(const char* in, char* out);
KQ_EXPORT int32_t IDM_idm1_idmstr_sjtoeuc(const char* in, char* out);
KQ_EXPORT char* IDM_idm1_strblnks_Strip_BlanksB(char* s);

/* Dates and devices. */
KQ_EXPORT int32_t IDM_idm1_idmdate_localidmdate(IDM_DATE* date);
KQ_EXPORT int32_t IDM_idm1_idmdate_returndays(int32_t year, int32_t month);
KQ_EXPORT int32_t IDM_idm1_idmdate_toidmdate(const int32_t* fields, IDM_DATE* out);
KQ_EXPORT int32_t IDM_idm1_client_devcheck(const char* device, const char* path, int32_t* code);

/* Drawing selection. The single selection's block: for each level (volume, group, user,
 * drawing) 1 when the person chooses it in the dialog, any other value when the level is
 * not asked (the dialog ends at the level above); the last word is the manager's own.
 * Add one passes {1, 1, 1, 1, 3}, the volume choice {1, 4, 4, 0, 3}. */
typedef struct IDM_SELONE {
  int32_t vol;
  int32_t group;
  int32_t user;
  int32_t drawing;
  int32_t style;
} IDM_SELONE;

/* The multiple selection's parameter block (66 words; the word numbers in the
 * comments). The caller sets it up once and resets the show words before every use;
 * what the dialog writes into the other words is kept for the next use. */
typedef struct IDM_SELBLOCK {
  int32_t own0;          /* 0: the manager's */
  int32_t several;       /* 1: 1 = more than one drawing may be chosen */
  int32_t order;         /* 2: default: drawings in name order (1) */
  int32_t first_level;   /* 3: 0 = the dialog opens where the record points */
  int32_t show_vol;      /* 4-6: 1 = the volume, group and user may be changed */
  int32_t show_group;
  int32_t show_user;
  int32_t preselect;     /* 7: 0 = nothing chosen at the start */
  int32_t levels;        /* 8: 3 levels above the drawings */
  int32_t own9;          /* 9: 0 */
  int32_t show_count;    /* 10: 1 = the number chosen is shown */
  int32_t own11;
  int32_t show_names;    /* 12: 1 */
  int32_t date_filter;   /* 13, 14: 0 = no filter on the dates of words 62 and 64 */
  int32_t flag_filter;
  int32_t own15;
  char field_code[4];    /* 16: the name field the search applies to (passed apart) */
  int32_t max_chosen;    /* 17: default: at most this many drawings chosen */
  int32_t rows;          /* 18: default: rows of the drawing list */
  int32_t name_width;    /* 19: default: width of the name column */
  int32_t own20[3];      /* 20-22 */
  int32_t date_kind;     /* 23: default: which date the filter reads (1 last change) */
  int32_t own24[38];     /* 24-61 */
  int32_t date_from;     /* 62: year x 1000 + day of the year */
  int32_t own63;
  int32_t date_to;       /* 64: year x 1000 + day of the year */
  int32_t own65;
} IDM_SELBLOCK;

/* The default identity of the logged-on account: the work volume and the first group
 * and user the account may list there (empty when none). 1 or 0. */
KQ_EXPORT int32_t IDM_idm_startup(IDM_DWGREC* rec);
/* The manager's default for a word of the selection block (2, 17, 18, 19 or 23; 0 for
 * any other word). */
KQ_EXPORT int32_t IDM_idm_seldwg_default(int32_t word);
/* The dialogs (drawn by the manager's dialog library, mkqd.h): the single selection
 * fills the record and gives 1, 0 when cancelled; the multiple selection appends the
 * chosen drawings to the form-2 list (count and record left as chosen) and gives 1, 0
 * when cancelled. Every level shown is listed through the store, so only what the
 * account may list is offered. */
KQ_EXPORT int32_t IDM_idm_seldwg_one(IDM_SELONE* block, IDM_DWGREC* rec);
KQ_EXPORT int32_t IDM_idm_seldwg_many(IDM_SELBLOCK* block, IDM_DWGREC* rec, char* field_code, int32_t zero,
                                      IDM_LIST* list);

/* Drawings into one operating-system file and back. The log hears each drawing (its
 * record) with the manager's code, 0 = done. tofile: write mode 0 adds to an existing
 * file of this kind, 1 starts it anew; the path is replaced only by a whole file. 1
 * when the file was written. fromfile takes every drawing of such a file into the
 * volume, group and user of dest under its own name; 1 when the file could be read. */
typedef int32_t (*IDM_DOSLOG)(const void* entry, int32_t code);
KQ_EXPORT int32_t IDM_idm_dmndos_tofile(IDM_LIST* list, const char* path, int32_t mode, IDM_DOSLOG log);
KQ_EXPORT int32_t IDM_idm_dmndos_fromfile(const char* path, const IDM_DWGREC* dest, IDM_DOSLOG log);

/* Request files: plain text, one record a line group. */
KQ_EXPORT int32_t QUE_que_FileOpen(const char* name, int32_t mode);
KQ_EXPORT int32_t QUE_que_GetQueue(int32_t h, int32_t* status, char* identity, char* block,
                                   int32_t* count, char* entries);
KQ_EXPORT int32_t QUE_que_PutQueue(int32_t h, int32_t status, const char* identity, const char* block,
                                   int32_t count, const char* entries);
KQ_EXPORT int32_t QUE_que_FileClose(int32_t h);

/* Volumes and drives. */
KQ_EXPORT int32_t CFU_init_chkdrv(const char* path, int32_t mode);
KQ_EXPORT int32_t CFU_init_GetSvol(char* buf);
KQ_EXPORT int32_t CFU_osut_getdrv(const char* path);

#endif
