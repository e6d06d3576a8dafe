/*
 * kqparts1.h - what KQPARTS1 exports for the start-up and the parts global values.
 */
#ifndef KQ_KQPARTS1_H
#define KQ_KQPARTS1_H

#include <stdint.h>

#include "kq/export.h"

/* Parts system start: phase 1 reads the parts system file (0, -999 or -111), phase 2
 * copies the drawing manager's defaults into global values 1-4 and 17-19 (0); any
 * other phase does nothing and returns 0. */
KQ_EXPORT int32_t C_parts_initsysr(int32_t phase);

/* Global value n (1 to 19): operation 31 copies it into buffer, 21 copies buffer into
 * it (a null buffer stores 1.0 for value 11 and zero bytes for the others). Texts are
 * fixed-width fields without terminator. */
KQ_EXPORT void C_parts_paglval(int32_t operation, int32_t n, void* buffer);
/* The display text of global value n, terminated, in buffer (256 bytes); returns it. */
KQ_EXPORT char* C_parts_gtdspmsg(int32_t n, char* buffer);
/* The parts system flag word (PARTSSYS word 0). */
KQ_EXPORT int32_t C_parts_gtsysflg(void);
/* Flag 1: wildcard patterns enabled; 2: parts transfer running; 1 or 0. */
KQ_EXPORT int32_t C_parts_gtvarflg(int32_t flag);

/* Runs one parts pop-up window named by its window kind word (family and variant
 * bits), with the position code and two sizes for its frame and the caller's
 * zero-filled 532-byte request record, which the window reads and fills. Returns the
 * administrator code: 0 success, 1 and 2 passed from an inner window, 4 the yes key,
 * 5 another menu chosen, 6 a function key, 205 file read failure, 212 out of memory,
 * 3001 cancelled, 3002 the window's special return, 3003 failure. The flag word is
 * accepted and not read. */
KQ_EXPORT int32_t C_parts_winadmin(int32_t kind, int32_t flag, int32_t position, int32_t size1, int32_t size2,
                                   void* request);
/* Shows the error dialog of a failed parts command: kind 1 system failure, 2 model
 * write failure (any other kind shows nothing), raises the abort flag, returns 6. */
KQ_EXPORT int32_t C_parts_dsperror(int32_t kind);

#endif
