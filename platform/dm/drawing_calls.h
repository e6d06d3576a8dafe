/*
 * drawing_calls.h - the drawing utilities that call, close and file drawings for the
 * parts functions, with their volume, privilege and open checks.
 *
 * Volumes have a kind (2, 3, 6 drawing-manager volumes of the first family, 12, 13, 16
 * of the second; 4, 5, 7 not usable) and a version-3 flag, set by kq_drm_set_volume;
 * an unset volume has kind 0 (refused). Privileges are asked of the logged-on
 * account (kq_drm_logon): an account holds a set of privilege codes. The open check
 * answers from the drawing's state (kq_drm_set_state: 0 free, or the utility's code;
 * flag 0x2 for "cannot be called now"). Every call can be made to answer a code once
 * through the failure injection under its own name (kq_fail_next), which is how each
 * result of the result maps is reached.
 */
#ifndef KQ_PLATFORM_DM_DRAWING_CALLS_H
#define KQ_PLATFORM_DM_DRAWING_CALLS_H

#include <stdint.h>

#include "kq/export.h"

extern "C" {
typedef int32_t (*KqDwgCallback)(int32_t question, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                                 int32_t a7);

KQ_EXPORT int32_t C_drm_dcgethv(int32_t op, int32_t volume, char information[35], char path[70]);
KQ_EXPORT int32_t C_drm_volchk(int32_t volume);
KQ_EXPORT int32_t C_drm_chkprv1(int32_t privilege, int32_t a, int32_t b, int32_t c);
KQ_EXPORT int32_t C_drm_drmchk(int32_t op, int32_t volume, const char* group, const char* user, const char* id,
                               int32_t* flags, char answer[9]);
KQ_EXPORT int32_t C_drm_volcut(int32_t volume);
KQ_EXPORT int32_t C_dwgut_dwgcall(int32_t op, int32_t volume, const char* group, const char* user, const char* id20,
                                  int32_t size, KqDwgCallback cb, int32_t* model, int32_t* scratch);
KQ_EXPORT int32_t C_dwgut_popcal_pre(int32_t op, int32_t volume, const char* group, const char* user,
                                     const char* id20, int32_t size, int32_t kind, KqDwgCallback cb, int32_t* model);
KQ_EXPORT int32_t C_dwgut_dwgclose(int32_t model);
KQ_EXPORT int32_t C_drm_flfile(int32_t model, int32_t volume, int32_t b, int32_t c, int32_t d, int32_t flags,
                               KqDwgCallback cb);
/* Files the model as the named drawing (volume, group 4, user 6, drawing id 20, trailing
 * blanks not counted): the answers of C_drm_flfile; 300 also for an empty id or a name
 * with control bytes. A named drawing is called back by its name (C_dwgut_dwgcall and
 * C_dwgut_popcal_pre with the same four); with drawings as files a name never filed
 * answers 1. */
KQ_EXPORT int32_t C_drm_flfilen(int32_t model, int32_t volume, const char* group, const char* user,
                                const char* id20, int32_t flags, KqDwgCallback cb);
KQ_EXPORT int32_t C_dwg_sctlmd(const char information[35], char record[108]);
/* The path of a named drawing's current file: 0, or 1 when it has none. */
KQ_EXPORT int32_t kq_drm_named_file(int32_t volume, const char* group, const char* user, const char* id20,
                                    char* path, int32_t size);
/* Files the model as the OS-file drawing FILE in folder PATH of drive VOLUME (1 = A):
 * the drive form "A:PATH\\FILE" through the os layer's drive map, the file name
 * upper-cased, folders made as needed under the drive's (existing) folder, nothing reached outside the drive's folder
 * ("..", a link out). An existing file is not replaced. 0, 1 for a bad volume, path or
 * name (or no model writer), 212 without memory, 300 when it cannot be written. */
KQ_EXPORT int32_t kq_drm_os_file(int32_t model, int32_t volume, const char* path, const char* file);

/* Set-up of the stand-in (hosts and tests). */
KQ_EXPORT void kq_drm_set_volume(int32_t volume, int32_t kind, int32_t version3);
KQ_EXPORT void kq_drm_logon(const int32_t* privileges, int32_t count);
KQ_EXPORT void kq_drm_set_state(const char* id20, int32_t code, int32_t flags);
/* Models the drawing calls give out (the call makes the model through this maker;
 * 0 means none could be made). */
KQ_EXPORT void kq_drm_set_model_maker(int32_t (*make)(void), void (*close)(int32_t));
/* A drawing (b, c, d) that exists, without a file: a row of the connected drawing
 * manager store (question 0 is asked for it). 0, or 1 without a store. */
KQ_EXPORT int32_t kq_drm_add_drawing(int32_t b, int32_t c, int32_t d);
KQ_EXPORT int32_t kq_drm_filed(int32_t b, int32_t c, int32_t d);  /* times filed */
/* Forgets the set-up above (volumes, log-on, states, folders, model maker and image
 * calls); the drawings' rows stay in the store. */
KQ_EXPORT void kq_drm_reset(void);
/* Drawings as files: the model image maker and reader (kq_dwg_encode, kq_dwg_decode of
 * the model table) and a volume's folder. A drawing's row (its file, the times it was
 * filed) lives in the connected drawing manager store (table drawing_rows); without a
 * store nothing is filed (300). With both set, filing writes the active model as a new
 * file in the volume's folder and makes it the drawing's file by the row's commit, only
 * after the whole file is written (the old file stays whole when writing fails); a
 * call of the drawing "B.C.D" (the id text of a drawing filed as b, c, d) reads its
 * file into a new model. */
typedef int32_t (*KqDwgEncode)(int32_t model, unsigned char** bytes, int32_t* length);
typedef int32_t (*KqDwgDecode)(const unsigned char* bytes, int32_t length, int32_t* model);
KQ_EXPORT void kq_drm_set_model_io(KqDwgEncode encode, KqDwgDecode decode);
KQ_EXPORT void kq_drm_set_volume_folder(int32_t volume, const char* folder);
/* The file that is current for a drawing (b, c, d): copies its path into path[size]
 * and answers 0, or 1 when the drawing has no file. */
KQ_EXPORT int32_t kq_drm_drawing_file(int32_t b, int32_t c, int32_t d, char* path, int32_t size);
}

#endif
