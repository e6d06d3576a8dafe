/*
 * parts2.h - the second parts library (KQPARTS2) and the drawing manager's window call
 * (KQDRM1), as far as the parts windows call them: batch mode, the library record of
 * a global part, and the display of a window holding a drawing area.
 */
#ifndef KQ_PLATFORM_DM_PARTS2_H
#define KQ_PLATFORM_DM_PARTS2_H

#include <stdint.h>

#include "kq/export.h"

#define KQ_PARTS2_LIBREC 784 /* bytes of a library record */

/* Non-zero while the parts library runs in batch mode (no message lines, no abort box). */
KQ_EXPORT int32_t C_parts_gtmodbat(void);
/* The library record of the global part element (model, position) into record (784
 * bytes): the registered library (parts_libraries.h) whose name the part's library-name
 * record holds. 0; 1 when the element holds no library name or no library has it, or
 * without the parts library's name reader (a program that does not link it); the
 * readers' failures (KQ_PARTS2_NO_RIGHT, KQ_PARTS2_BAD_ROW, KQ_PARTS2_STORE_FAILED).
 * The record is untouched unless 0 is given. */
KQ_EXPORT int32_t C_parts_srlibdt(const int32_t* element, unsigned char* record);
/* Shows the parts mode line (traced "call C_parts_modmsg()"); 0. */
KQ_EXPORT int32_t C_parts_modmsg(void);
/* Displays pop-up window w with its drawing area: the pop-up layer's display, traced. */
KQ_EXPORT int32_t C_dwgut_DisplayWindow(int32_t w);

/* Binds drawing area (w, o) to an open model (size 32, zero 0 and the display kind
 * are traced); 0, or 1 for a model that is not open or an object that is no area. */
KQ_EXPORT int32_t C_dwgut_allocate_dwg(int32_t size, int32_t w, int32_t o, int32_t zero, int32_t kind, int32_t model);
/* Releases an allocated area (its display list and picture menu go); 1 when it holds none. */
KQ_EXPORT int32_t C_dwgut_FreeDrawArea(int32_t w, int32_t o);
/* The hidden-line style of a model (negative until one is set); the setter sets the style of
 * the active model (1 when no model is active). */
KQ_EXPORT int32_t C_parts_gethdsty(int32_t model);
KQ_EXPORT int32_t C_parts_sethdsty(int32_t style);
/* The import-part switch (0 at load). */
KQ_EXPORT int32_t C_parts_gtimppa(void);

/* Control by tests and the host. */
KQ_EXPORT void kq_parts2_set_import_part(int32_t on);
KQ_EXPORT void kq_parts2_set_batch(int32_t on);
KQ_EXPORT void kq_parts2_reset(void);
/* Clears every model's hidden-line style (hidden_styles.cpp; the reset calls it in its
 * optional form, platform/dm/hidden_styles_optional.h). */
KQ_EXPORT void kq_parts2_reset_styles(void);

/* Inside the drawing manager: the part-colour switch as C_parts_stpartcl keeps it, and
 * the active part derived from the part-edit mode state (position 0 when there is none)
 * (parts_mode.cpp). */
KQ_EXTERN_C void kq_parts2_keep_partcl(int32_t value);
KQ_EXTERN_C int32_t kq_parts2_derived_active(int32_t* element);


/* A temporary drawing (an empty model of its own) opened in drawing area (w, o) of a
 * pop-up window: 0 and its model number, or 1 (the model table refused, the area is not
 * a drawing area of a made window). popclose closes it (0, or 1 for no such model).
 * (temp_drawing.cpp) */
KQ_EXPORT int32_t C_dwgut_popstaut(int32_t zero, const char* drive, const char* group, const char* subgroup,
                                   const char* name, int32_t one, int32_t two, int32_t w, int32_t o, int32_t a,
                                   int32_t b, int32_t* model);
KQ_EXPORT int32_t C_dwgut_popclose(int32_t model);
/* The configured drive (one character), group and sub-group (at most 20 bytes and a
 * terminator) of the drawing utilities. */
KQ_EXPORT int32_t C_drm_cfgdrv(char* drive);
KQ_EXPORT int32_t C_drm_cfggrp(char* group);
KQ_EXPORT int32_t C_drm_cfgsgp(char* subgroup);

#endif
