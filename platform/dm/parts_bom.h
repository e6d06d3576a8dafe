/*
 * parts_bom.h - the bill-of-materials calls of the second parts library (KQPARTS2) as
 * the parts windows use them: the table formats (3616-byte records), building the
 * table into drawing area 6 of the BOM window, the editing modes, the output, and the
 * list-out window's interaction and stored texts.
 *
 * Each call is traced as "parts2 NAME(ARGS)" and can be made to fail once through
 * kq_fail_next(name, code).
 */
#ifndef KQ_PLATFORM_DM_PARTS_BOM_H
#define KQ_PLATFORM_DM_PARTS_BOM_H

#include <stdint.h>

#include "kq/export.h"

#define KQ_BOM_FORMAT 3616 /* bytes of a table format record */

/* The number of formats; 0. */
KQ_EXPORT int32_t C_parts_gtbomcnt(int32_t* count);
/* Formats from..from + count - 1 into array; loaded the number stored; 0. */
KQ_EXPORT int32_t C_parts_gtbomdt(int32_t from, int32_t count, int32_t* loaded, unsigned char* array);
/* Starts choosing the table's format, and sets it (the record by reference). */
KQ_EXPORT int32_t C_parts_tblinit(void);
KQ_EXPORT int32_t C_parts_tblset(int32_t number, const unsigned char* format);
/* Builds the table (one row a part id: sequence, part id, quantity) and draws it into
 * drawing area 6 of window: the area becomes the drawing target. 0. */
KQ_EXPORT int32_t C_parts_mkbomtbl(int32_t window, void* request);
/* One editing mode each, until an attention ends it: 10 a pop-up event is waiting
 * (the current event), 5 a menu item, 6 the function key (also with no attention
 * left), 0 any other attention. */
KQ_EXPORT int32_t C_parts_tbledit(int32_t window);
KQ_EXPORT int32_t C_parts_tbladd(int32_t window);
KQ_EXPORT int32_t C_parts_tblmove(int32_t window);
KQ_EXPORT int32_t C_parts_tbldelet(int32_t window);
/* The two actions of the execute button. */
KQ_EXPORT int32_t C_parts_tbloutpt(void);
KQ_EXPORT int32_t C_parts_tbldetl(int32_t value);
/* The list-out window's interaction (window 101): buttons 2, 3, 4 choose the output
 * (settings[1] = 1, 2, 3: TABLE word 105), 7 switches the headings (settings[0]: TABLE
 * word 104); the yes key writes
 * the table's rows to the file of key-in 9 (a path of the product's drives, refused
 * when it would leave its drive: signal 34) and ends with 1; a menu item ends with
 * signal 31, the function key with 33 (result 0). */
KQ_EXPORT int32_t C_parts_tbllsout(int32_t* signal, int32_t window, void* request, int32_t* settings);
/* Prepares the list-out settings when the window is first laid out. */
KQ_EXPORT int32_t C_parts_bomini(void);
/* Operation 31: the stored text of list-out key-in object (5, 6, 9) into text (257
 * bytes); 0, or 1 for another operation or object. */
KQ_EXPORT int32_t C_parts_tbitmctl(int32_t operation, int32_t object, char* text);

/* Control by tests and the host. */
KQ_EXPORT int32_t kq_parts2_add_bomformat(const unsigned char* format);
/* Sets the table's rows: count rows of (part id text, quantity). */
KQ_EXPORT void kq_parts2_set_bom_rows(const char* const* ids, const int32_t* quantities, int32_t count);
KQ_EXPORT void kq_parts2_set_bom_text(int32_t object, const char* text);
/* The format last set by C_parts_tblset (0 none). */
KQ_EXPORT int32_t kq_parts2_bom_format(void);
KQ_EXPORT void kq_parts2_bom_reset(void);

#endif
