/*
 * mkqd.h - the drawing manager's dialogs and commands (KQIDM's MKQD_ family) as the
 * window front end calls them.
 *
 * The dialogs are drawn with the window toolkit (kq/uiloom.h) from the manager's own
 * resource file "mkqd.res" (found by the toolkit's rules), under a stack of parent
 * windows the front end pushes and pops. Results: 1 = success unless said.
 */
#ifndef KQ_MKQD_H
#define KQ_MKQD_H

#include <stdint.h>

#include "kq/export.h"
#include "kq/kqidm.h"
#include "kq/uiloom.h"

/* Readies the dialogs: the toolkit must be running and "mkqd.res" readable. 1 or 0. */
KQ_EXPORT int32_t MKQD_mkqd_init(void);
/* The log-on: in no-password mode the operating-system account is taken at once;
 * otherwise a modal dialog titled title asks for the user id and the (masked)
 * password until the manager accepts them (1) or the user cancels (0). */
KQ_EXPORT int32_t MKQD_mkqd_logon(const char* title);
/* Parent windows of the manager's dialogs: push a window (or -1: no parent), pop. */
KQ_EXPORT int32_t MKQD_mkqd_parwin_push(UI_HANDLE window);
KQ_EXPORT int32_t MKQD_mkqd_parwin_pop(void);
/* Centres a window on the screen. */
KQ_EXPORT int32_t MKQD_mkqd1_window_center(UI_HANDLE window);

/* The commands. Each writes its report into the file output names (created new, never
 * through a link), one line a drawing: its identification and what was done, or why
 * not. Each drawing is its own short store transaction with the logged-on account's
 * right checked in the store. 1 when the command ran (whatever each drawing gave), 0
 * when it did not (cancelled, or the report cannot be made). */

/* The flags block: the flag last chosen (1 read-write, 3 read-only, 4 locked), which
 * the dialog starts from and writes back; ask 1 shows the dialog. */
typedef struct MKQD_FLAGSBLOCK {
  int32_t flag;
  int32_t ask;
  int32_t own[6];
} MKQD_FLAGSBLOCK;

/* The list block: what (2 the drawings of each pattern), columns (3: place, name,
 * flag), three words of the manager's. */
typedef struct MKQD_LISTBLOCK {
  int32_t what;
  int32_t columns;
  int32_t own[3];
} MKQD_LISTBLOCK;

/* The copy/move block: mode 1 copy, 2 move; ask 1 shows the destination dialog. */
typedef struct MKQD_COPYBLOCK {
  int32_t mode;
  int32_t ask;
  int32_t own[4];
} MKQD_COPYBLOCK;

/* Copies or moves every drawing to the destination "VOL:GROUP,USER" (64 bytes, asked
 * in mkqd.res window 5, which starts from it and writes the choice back). */
KQ_EXPORT int32_t MKQD_mkqd_copymove(MKQD_COPYBLOCK* block, char* destination, IDM_LIST* list, const char* output);
/* The report frame of the one-file transfer: output_init opens the report (created
 * new), output_header writes the manager's header n, log_kq (an IDM_DOSLOG) writes one
 * line a drawing, output_term closes it. 1 or 0. */
KQ_EXPORT int32_t MKQD_mkqd1_output_init(const char* output);
KQ_EXPORT int32_t MKQD_mkqd1_output_header(int32_t n);
KQ_EXPORT int32_t MKQD_mkqd1_log_kq(const void* entry, int32_t code);
KQ_EXPORT int32_t MKQD_mkqd1_output_term(void);
/* The report text of a manager's code ("done", "not done: ..."), as every report line
 * of the manager's commands gives it. */
KQ_EXPORT const char* MKQD_mkqd1_reason_text(int32_t code);
/* The import block (how files come in; kept by the caller). */
typedef struct MKQD_IMPORTBLOCK {
  int32_t words[6];
} MKQD_IMPORTBLOCK;
/* Takes every drawing of one operating-system file (as IDM_idm_dmndos_tofile writes it)
 * into the destination asked in mkqd.res window 5. */
KQ_EXPORT int32_t MKQD_mkqd_dmndwg(MKQD_IMPORTBLOCK* block, char* destination, const char* path, const char* output);

/* Renames the drawings: mkqd.res window 6 asks each drawing's new name (OK, pass over,
 * cancel: nothing is renamed); the names go in as one run, each its own transaction. */
KQ_EXPORT int32_t MKQD_mkqd_rename(IDM_LIST* list, const char* output);

/* The password block: mode 1 set, 2 remove (the dialog's choice, written back). */
typedef struct MKQD_PASSWORDBLOCK {
  int32_t mode;
  int32_t own[3];
} MKQD_PASSWORDBLOCK;
/* Sets or removes the drawings' password: mkqd.res window 7 asks it twice, masked; the
 * typed texts are wiped once read and never logged. */
KQ_EXPORT int32_t MKQD_mkqd_password(MKQD_PASSWORDBLOCK* block, IDM_LIST* list, const char* output);

/* The size block: words of the manager's (kept by the caller). */
typedef struct MKQD_SIZEBLOCK {
  int32_t words[3];
} MKQD_SIZEBLOCK;
/* Reports each drawing the patterns stand for with its size in bytes, then the total. */
KQ_EXPORT int32_t MKQD_mkqd_size(MKQD_SIZEBLOCK* block, IDM_LIST* patterns, const char* output);

/* Operating-system files. The export block (words of the manager's), the file-selection
 * block (12 words, then from byte 48 the extension of the files) and the criteria (the
 * dates of words 46 and 48, year x 1000 + day of the year). */
typedef struct MKQD_EXPORTBLOCK {
  int32_t words[3];
} MKQD_EXPORTBLOCK;
typedef struct MKQD_FILESELBLOCK {
  int32_t words[12];
  char ext[8];
} MKQD_FILESELBLOCK;
typedef struct MKQD_CRITERIA {
  int32_t own[46];
  int32_t date_from; /* word 46 */
  int32_t own47;
  int32_t date_to;   /* word 48 */
  int32_t own49[15];
} MKQD_CRITERIA;
/* Each drawing out to "<folder>/<name>.<extension>": the name in its comma form as
 * UTF-8; a name holding "/", or "." or "..", is refused; the file is made new (never
 * over a file, never through a link). */
KQ_EXPORT int32_t MKQD_mkqd_kqos(MKQD_EXPORTBLOCK* block, const char* folder, IDM_LIST* list, const char* output);
/* The choice of operating-system files of the folder with the block's extension
 * (mkqd.res window 8) into the form-4 list (one record a file, its name without the
 * extension); 1 when any was chosen. */
KQ_EXPORT int32_t MKQD_mkqd_kqdsel(MKQD_FILESELBLOCK* block, const char* folder, MKQD_CRITERIA* criteria,
                                   int32_t zero, IDM_LIST* list);
/* The files kqdsel chose, in as drawings at the destination asked in window 5. */
KQ_EXPORT int32_t MKQD_mkqd_oskq(MKQD_IMPORTBLOCK* block, char* destination, IDM_LIST* list, const char* output);

/* Compress: mode 1 checks every drawing's file (there, a plain file: its size is
 * reported); mode 2 does the same, then compacts the store (one more report line). */
KQ_EXPORT int32_t MKQD_mkqd_compress(int32_t mode, IDM_LIST* list, const char* output);

/* Sets the flag chosen in the flags dialog (mkqd.res window 4) on every drawing. */
KQ_EXPORT int32_t MKQD_mkqd_flags(MKQD_FLAGSBLOCK* block, IDM_LIST* list, const char* output);
/* Deletes every drawing of the list. */
KQ_EXPORT int32_t MKQD_mkqd_delete(IDM_LIST* list, const char* output);
/* Lists the drawings each pattern of the list (form-2 targets) stands for. */
KQ_EXPORT int32_t MKQD_mkqd_list(MKQD_LISTBLOCK* block, IDM_LIST* patterns, const char* output);
/* Asks the criteria first (mkqd.res window 10: the first and the last day, preset from
 * the block, written back on OK), then lists the drawings each pattern stands for that
 * came into the store between them (both included), with the date and the drawing's
 * text. 144 (the manager's cancel code) when the person cancels: no report. */
KQ_EXPORT int32_t MKQD_mkqd_search(IDM_LIST* patterns, MKQD_CRITERIA* criteria, const char* output);
/* Asks one line of text (mkqd.res window 9, starting from the first drawing's) and sets
 * it on every drawing; needs the write right. */
KQ_EXPORT int32_t MKQD_mkqd_text(IDM_LIST* list, const char* output);

#endif
