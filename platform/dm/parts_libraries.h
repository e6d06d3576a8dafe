/*
 * parts_libraries.h - what the parts windows read from the second parts library
 * (KQPARTS2) and the parts catalogue (KQNET): the registered parts libraries, the
 * parts of each library in the catalogue, the parts list of another drawing written
 * into a work file, the window-record switch and the parts-system paths.
 *
 * While the drawing manager's store is connected (IDMINI_idm_initial) the libraries
 * and their catalogue parts are the store's rows (tables parts_libraries and
 * catalogue_parts, schema version 4; kqdmadmin's library and catalogue commands add
 * them); a damaged row (a record of another length, a catalogue part that is not a
 * global part, kind 11 or 21) gives KQ_PARTS2_BAD_ROW, a store that cannot be read
 * KQ_PARTS2_STORE_FAILED, and the reader writes nothing. Without a store they are the
 * ones set up below (the window tests inject failures into those).
 *
 * Every reader answers only what the logged-on account may list (the drawing
 * utilities' privilege 0, kq_drm_logon): without it the reader refuses with
 * KQ_PARTS2_NO_RIGHT and gives nothing. Every call can be made to fail once
 * (kq_fail_next(name, code)) and is traced under the source "parts2".
 */
#ifndef KQ_PLATFORM_DM_PARTS_LIBRARIES_H
#define KQ_PLATFORM_DM_PARTS_LIBRARIES_H

#include <stdint.h>

#include "kq/export.h"

#define KQ_PARTS2_ITEM 344     /* bytes of a work-file record (the item record's used part) */
#define KQ_PAR_CATALOGUE 340   /* bytes of a catalogue record */
#define KQ_PAR_BATCH 10        /* catalogue records one C_par_gfndpid call gives at most */
#define KQ_PARTS2_NO_RIGHT 65  /* the account may not list */
#define KQ_PAR_UNREACHABLE 60  /* the library's volume cannot be reached */
#define KQ_PARTS2_BAD_ROW 66   /* a stored row is damaged (a record of another length, a bad kind) */
#define KQ_PARTS2_STORE_FAILED 67 /* the drawing manager's store cannot be read */

/* ---- libraries (784-byte records, numbered 1.. in registration order) ---- */
/* The number of registered libraries; 0, or KQ_PARTS2_NO_RIGHT. */
KQ_EXPORT int32_t C_parts_gtlibcnt(int32_t* count);
/* Library records from..to (at most to - from + 1 of them, fewer at the end) into
 * records; count the number given. 0 with count >= 1; 1 when from is below 1 or past
 * the last library, or to < from (count 0); KQ_PARTS2_NO_RIGHT. */
KQ_EXPORT int32_t C_parts_gtlibdt(int32_t from, int32_t to, int32_t* count, unsigned char* records);
/* One library record: C_parts_gtlibdt(number, number, ...); 0 or its failure code. */
KQ_EXPORT int32_t C_parts_getlibdt(int32_t number, unsigned char* record);

/* The group (4 bytes) and user (6 bytes) of the library named name (8 bytes at most,
 * blank padded or NUL ended). 0; 1 for a library that is not registered; the right;
 * the store's failures. */
KQ_EXPORT int32_t C_parts_gtlibgu(const char* name, char* group, char* user);

/* ---- the catalogue (records of Part-number order, 1-based positions) ---- */
/* Both take volume control record 1 first and record 2 third (C_parts_dwghtvol's two
 * texts; the stand-in does not read them), then the library name, group and user.
 * The number of parts of the library (name 8 bytes, blank padded; group 4, user 6).
 * 0; KQ_PAR_UNREACHABLE; 1 for a library the catalogue does not know; the right. */
KQ_EXPORT int32_t C_par_gqrypcnt(const char* vcr1, const char* name, const char* vcr2, const char* group,
                                 const char* user, int32_t* count);
/* The catalogue records number from..to (at most KQ_PAR_BATCH) of those whose part
 * number and sub number (bytes 52-71) match key20 position by position, the wildcard
 * character matching any (a blank and 20 blanks list every entry), into records, found
 * the number given; kind, nchild and level big-endian. Pending and set-aside entries
 * are found too (the listings skip them by their key's first byte). 0 (found 0 past
 * the end); the failures of C_par_gqrypcnt. */
KQ_EXPORT int32_t C_par_gfndpid(const char* vcr1, const char* name, const char* vcr2, const char* group,
                                const char* user, int32_t from, int32_t to, char wildcard, const char* key20,
                                int32_t* found, unsigned char* records);

/* ---- another drawing's parts into a work file ---- */
/* Writes the parts of drawing (volume info, group, user, id20) into a new work file
 * of the parts work folder (C_parts_gtflpath(2)), created exclusively and mode 0600:
 * record 0 holds the count in its first word, records 1..n the parts in tree order
 * (344 bytes each, the two length words of a reference index big-endian). The file
 * stays open: handle gives its SYS handle, filename its drive-form name (260 bytes),
 * count the parts. A drawing no set-up names (kq_parts2_set_drawing) is listed from
 * itself: called (C_dwgut_popcal_pre, the volume of "HOST<n>:" in volume_info, the
 * OS form for an empty group), its parts listed by the lister (kq_parts2_set_lister),
 * closed. 0; 4002 for a drawing neither set up nor called (or no lister); 205 when the file
 * cannot be made or written (nothing is left behind); 261 when the drawing is in use;
 * KQ_PARTS2_NO_RIGHT. mode is not used. */
KQ_EXPORT int32_t C_parts_aplgtdat(int32_t mode, const char* volume_info, const char* group, const char* user,
                                   const char* id20, int32_t* handle, char* filename, int32_t* count);

/* ---- the drawing-id list (KQDRM1), on the drawing manager's listing ---- */
#define KQ_DWG_ENTRY 180 /* bytes of an entry: drawing id 20, 12 status bytes */
/* The drawings of (volume of path[0], 'A' for 1; group; user) whose names match the
 * pattern (20 characters; all '?' or blank: every drawing), lines *first..*last1 in
 * name order into entries (at most 26 of them), count the number given. 0; 40 when
 * the listing ends before *last1 (*last1 then names its last line); 2 when nothing
 * matches or the user holds no drawing; 3 when the account may not list there; 60
 * without a drawing manager; 99 any other failure (an unknown owner). Status byte 1 of
 * an entry: '3' read only, '4' locked, else ' '. info and option are not used; mode 1. */
KQ_EXPORT int32_t C_dwg_list(const char* info, const char* path, const char* group, const char* user,
                             const char* pattern, int32_t option, int32_t mode, int32_t* first, int32_t* last1,
                             int32_t* count, unsigned char* entries);

/* ---- switches and paths ---- */
/* The window-record switch: while 1, the global library's readers read work files. */
KQ_EXPORT void C_parts_stwinrec(int32_t on);
KQ_EXPORT int32_t C_parts_gtwinrec(void);
/* Operation 2: the parts work folder ("C:\KTOLVA", the product folder of drive C) into
 * text; operation 0: text as a path of the product's drives, kept when it stays
 * inside its drive, else emptied. size is the room of text (at least 1). 0, or 1 when
 * the result does not fit or the path is refused. */
KQ_EXPORT int32_t C_parts_gtflpath(int32_t operation, char* text, int32_t size);

/* ---- the active part and the saved context (KQPARTS2) ---- */
/* The active part element into element (0, 0 when none); 0. */
KQ_EXPORT int32_t C_parts_gtactpa(int32_t* element);
/* The saved view or detail (two words) and part element (two words) of the parts
 * command; 0, or 1 when none is saved (both zero). */
KQ_EXPORT int32_t C_parts_getvdp(int32_t* view_or_detail, int32_t* part);

/* ---- the drawing manager's selections (KQDRM1), answered from queues ---- */
/* The drawing selection: the next queued answer (1 chosen, its fields written: volume,
 * group 4, user 6, drawing id 20; an answer without a group is an OS-file one: the
 * path 255 into user, the file name 24 into id; 0 left; 212); 0 when nothing is
 * queued. mode is not used. */
KQ_EXPORT int32_t C_flut_mkqdmdl(int32_t mode, int32_t* volume, char* group, char* user, char* id);
/* The file selection on path (260 bytes): the next queued answer (0 chosen, path
 * replaced; 1 or 3 cancelled; 2 refused); 1 when nothing is queued. */
KQ_EXPORT int32_t C_flut_selfile(int32_t mode, int32_t kind, char* path, char* second);

/* ---- control by tests and the host ---- */
/* Set-up: a row of the connected store, else kept in memory (0 when the store refuses
 * it, e.g. a library name already there). */
/* Registers a library record (784 bytes) as the next library; its number. */
KQ_EXPORT int32_t kq_parts2_add_library(const unsigned char* record);
/* Adds one part (a 340-byte catalogue record in host order) to the catalogue of the
 * library name (8 bytes); the library's part count. */
KQ_EXPORT int32_t kq_par_add_part(const char* name, const unsigned char* record);
/* Marks the library (name) unreachable (1) or reachable (0), a stored one as well. */
KQ_EXPORT void kq_par_set_unreachable(const char* name, int32_t on);
/* The lister of a called model's own parts: *count records of KQ_PARTS2_ITEM bytes in
 * host order, in tree order with their positions in the model, into *records (made
 * with malloc; the drawing manager frees it); 0, else a failure. Null: no lister. The
 * lister is kept by kq_parts2_libraries_reset. */
typedef int32_t (*KqPartsLister)(int32_t model, unsigned char** records, int32_t* count);
KQ_EXPORT void kq_parts2_set_lister(KqPartsLister lister);
/* Sets the parts list of drawing (group, user, id20): n 344-byte records in host
 * order (null and 0 forget it). */
KQ_EXPORT int32_t kq_parts2_set_drawing(const char* group, const char* user, const char* id20,
                                        const unsigned char* records, int32_t n);
KQ_EXPORT void kq_parts2_set_active(const int32_t* element);
KQ_EXPORT void kq_parts2_set_context(const int32_t* view_or_detail, const int32_t* part);
/* Queues the answer of the next drawing selection (texts may be null). */
KQ_EXPORT void kq_flut_answer_drawing(int32_t result, int32_t volume, const char* group, const char* user,
                                      const char* id);
/* Queues the answer of the next file selection (path may be null). */
KQ_EXPORT void kq_flut_answer_file(int32_t result, const char* path);
/* Forgets every library, catalogue part and drawing, the switch, the active part, the
 * context and the queued answers. */
KQ_EXPORT void kq_parts2_libraries_reset(void);

/* ---- the catalogue's writers (parts_catalogue.cpp) ----
 * Keys are the 40 bytes 12-51 of a catalogue record. A committed key is a drawing id
 * (20 bytes, first byte printable) and 20 zero bytes; a tagged key is a state tag
 * (0xE0-0xFF), a 19-byte process stamp and a drawing id. A key whose bytes 20-39 are
 * zero names every entry whose bytes 0-19 match; any other key names the entries with
 * exactly that key. Each call is one transaction of the store: it is done whole or not
 * at all. Each needs the write right (privilege KQ_PAR_WRITE) and gives
 * KQ_PARTS2_NO_RIGHT without it, 1 for a library the catalogue does not know or bad
 * arguments, KQ_PARTS2_BAD_ROW for a record of another kind than 11 or 21, and writes
 * nothing then. Only tagged entries are ever renamed; no call changes a committed
 * entry but the park (op 2, below), the rename to the committed form (below) and the
 * deletion by a committed key. */
#define KQ_PAR_WRITE 1
#define KQ_PAR_PRESENT 5001 /* status: the part id is already in the library */
#define KQ_PAR_BUSY 68      /* another pending registration holds the library drawing */
/* op 1: adds n (1..KQ_PAR_BATCH) records; status[i] 0 added, KQ_PAR_PRESENT when a
 * committed entry with the record's number and sub number (bytes 52-71) is there (not
 * added). ops 2 and 3: adds the records as given (status 0); a record in the committed
 * form is refused with KQ_PAR_PRESENT when that id is committed already. The park: op 2
 * of a tmp record (tag 0xE7 or 0xF7) whose drawing id (key bytes 20-39), number and sub
 * number name a committed entry moves that entry into the record's key instead (its
 * position and its other bytes kept): the commit deletes it, a cancel commits it again
 * in place. */
KQ_EXPORT int32_t C_par_gaddinf(const char* vcr1, const char* name, const char* vcr2, const char* group,
                                const char* user, int32_t op, int32_t n, const unsigned char* records,
                                int32_t* status);
/* Renames the tagged entries oldkey names (count: how many). newkey all zero brings each
 * back to its committed form (its drawing id, bytes 32-51 of the key's drawing-id
 * half, and 20 zeros), replacing a committed entry of that drawing, number and sub
 * number; a newkey with zero bytes 20-39 keeps each entry's drawing id. An oldkey that
 * is not tagged is refused (1). */
KQ_EXPORT int32_t C_par_grepdwg(const char* vcr1, const char* name, const char* vcr2, const char* group,
                                const char* user, const unsigned char* oldkey, const unsigned char* newkey,
                                int32_t* count);
/* Deletes the entries key names (count: how many); an all-zero key is refused (1). */
KQ_EXPORT int32_t C_par_gdeldwg(const char* vcr1, const char* name, const char* vcr2, const char* group,
                                const char* user, const unsigned char* key, int32_t* count);

/* The journal of pending registrations (parts_catalogue.cpp): every writer call of a
 * tagged key notes its process stamp; a process's first catalogue call resolves what
 * dead processes of its host left (forward as the commit when their drawing was filed,
 * else back as the cancel). kq_par_recover resolves one stamp whatever its host: 0
 * done, 1 no such stamp, 2 its process is alive here, else the store's failure. */
KQ_EXPORT int32_t kq_par_recover(const char* stamp19);
/* A catalogue pass in one transaction of the store: between kq_par_pass_begin and
 * kq_par_pass_end every catalogue call (writers and searches) is a savepoint of it,
 * done whole or not at all, and what the pass did is committed by kq_par_pass_end(1)
 * (0, or the store's failure with nothing of the pass kept) or dropped by
 * kq_par_pass_end(0). A process killed inside the pass leaves none of it. Without a
 * store both do nothing and answer 0. */
KQ_EXPORT int32_t kq_par_pass_begin(void);
KQ_EXPORT int32_t kq_par_pass_end(int32_t keep);
/* Finishes the commit of this process's filed registration of stamp19 now, as the
 * journal's forward recovery would (one transaction): 0 done, 1 no filed registration of
 * that stamp is known (or no store), else the store's failure and nothing changed. */
KQ_EXPORT int32_t kq_par_commit_filed(const char* stamp19);
KQ_EXPORT int32_t kq_par_journal_count(void);  /* pending registrations, -1 unreadable */
KQ_EXPORT void kq_par_journal_reset(void);     /* the next catalogue call resolves again */
/* This process's pending registrations filed, in a transaction of its own (the drawing
 * filing's row commit does the same inside its own). */
KQ_EXPORT int32_t kq_par_journal_filed(void);

#endif
