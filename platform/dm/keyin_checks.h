/*
 * keyin_checks.h - the drawing utilities' checks of a typed source drawing: drawing and
 * file names, wildcard patterns and the list filter, operating-system paths and their
 * drives, and the bring-in of a drawing that must first be fetched.
 *
 * Every call first takes an armed failure (kq_fail_next under its own name) and
 * answers that code; every call is traced under "dwg".
 */
#ifndef KQ_PLATFORM_DM_KEYIN_CHECKS_H
#define KQ_PLATFORM_DM_KEYIN_CHECKS_H

#include <stdint.h>

#include "kq/export.h"

extern "C" {
/* A typed drawing name or OS file name of length bytes: 1 to 24 bytes of printable
 * single bytes or Shift-JIS pairs, none of blank, '"', '*', '?', ':', ',', '/', '\'.
 * 0 and the name, NUL-terminated, in work[25]; else 2005 (work empty). volume, group
 * and current are the caller's context and are not used. */
KQ_EXPORT int32_t C_flut_chkpnfn(int32_t length, const char* name, int32_t volume, const char* group,
                                 const char* current, char work[25]);
/* 0 when the name (length bytes) is a wildcard pattern: it holds a '*', and otherwise
 * only characters a drawing name may hold and ','. The pattern is copied into
 * pattern[256], NUL-terminated. Else 1 (pattern empty). */
KQ_EXPORT int32_t C_flut_wildck(int32_t length, const char* name, int32_t volume, const char* group,
                                char pattern[256]);
/* Lays a comma-separated pattern onto the drawing-name fields of the volume and group
 * (C_flut_ptnflds, default PN 16 and FN 4): field k of the pattern, blank-padded to its
 * width, replaces field k of fields[41]; fields after the pattern's last stay. 0, or 1
 * when the pattern has more fields than the volume or a field is too wide. */
KQ_EXPORT int32_t C_flut_pnfnlex(int32_t volume, const char* group, char fields[41], const char* pattern);
/* Stores the list filter as the drawing name of the account's kind-6 wildcard record
 * (drawing-manager form, OS-file form). 0, or 1 for another kind or a failed write. */
KQ_EXPORT int32_t C_flut_drwwld(int32_t kind, const char* pattern);
KQ_EXPORT int32_t C_flut_drwwld_os(int32_t kind, const char* name);
/* Checks the path part of an OS-file key-in (double quotes dropped): at most 80 bytes,
 * an optional drive ("A:", a drive is a letter or a volume name), names separated by
 * '\' or '/', no "." or ".." name, no control byte, no second ':'; the path must lie in
 * the drive's folder as the os layer maps it (no link out). 0 with the drive text
 * ("A:", empty when the part names none) in drive[10] and the path after the drive in
 * path[256]; else 1 (both empty). */
KQ_EXPORT int32_t C_flut_pathck_os(const char* path_part, char drive[10], char path[256]);
/* The volume of a drive text ("A:" or "A"): the drawing manager's volume of that name,
 * else for one letter its number (A = 1); 0 for none. */
KQ_EXPORT int32_t C_osut_getdrv(const char* drive);
/* The file utilities' calls. Operation 2 brings a drawing in before it is called: the
 * answer is the next queued one (kq_flut_queue_call_cb), 0 (brought in) when none is
 * queued. Other operations answer 0. */
KQ_EXPORT int32_t C_flut_call_cb(int32_t operation, int32_t volume, const char* group, const char* user,
                                 const char* id, int32_t flags, char* buffer);
KQ_EXPORT void kq_flut_queue_call_cb(int32_t answer);
KQ_EXPORT void kq_flut_call_cb_reset(void);
/* The duplicate-save check, asked before a filing replaces a drawing that exists under
 * the name it is filed by (volume, group, user, drawing id; value2 the model filed):
 * 0 lets the filing replace it, non-zero keeps the drawing there. The answer is the next
 * queued one (kq_flut_queue_dupsave), else the drawing manager's standing answer
 * (kq_flut_set_dupsave, 0 at the start: a drawing may be filed over by its name).
 * kq_flut_call_cb_reset empties both queues and sets the standing answer back to 0. */
KQ_EXPORT int32_t C_flut_dupsave(int32_t value2, int32_t volume, const char* group, const char* user,
                                 const char* id);
KQ_EXPORT void kq_flut_queue_dupsave(int32_t answer);
KQ_EXPORT void kq_flut_set_dupsave(int32_t answer);
}

#endif
