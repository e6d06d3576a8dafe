/*
 * kqparts_mode.h - the part-edit mode state and the command switches of the outside
 * parts library (platform/dm/parts_mode.cpp) and the few outside services the parts
 * commands call besides (menu bar, overlays, details, language; platform/util,
 * platform/store, platform/os). Every switch is process state, 0 at load.
 */
#ifndef KQ_KQPARTS_MODE_H
#define KQ_KQPARTS_MODE_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
// ---- KQPARTS2: switches ----
KQ_EXPORT int32_t C_parts_gtpckelm(void);
KQ_EXPORT void C_parts_stpckelm(int32_t value);
KQ_EXPORT int32_t C_parts_gtimpmod(void);
KQ_EXPORT void C_parts_stimpmod(int32_t value);
KQ_EXPORT void C_parts_stimppa(int32_t value);
KQ_EXPORT int32_t C_parts_gtpartcl(void);
// The parts-mode state (1 while part-edit mode is on); kq_parts2_partsm reads it.
KQ_EXPORT void C_parts_stpartsm(int32_t value);
KQ_EXPORT int32_t kq_parts2_partsm(void);
// The active part's header (model, position); position 0 when none is active.
KQ_EXPORT int32_t C_parts_gtactph(int32_t* header);
// Ends the parts-table state (traced; kq_parts2_tblend_count counts the calls).
KQ_EXPORT void C_parts_tblend(void);
KQ_EXPORT int32_t kq_parts2_tblend_count(void);
// The parts-table and hidden-line commands: one attention each (mask 0); 5 for a menu
// pick, 6 for anything else. The message word is cleared first.
KQ_EXPORT int32_t C_parts_mntable(uint32_t* message);
KQ_EXPORT int32_t C_parts_mnhidden(uint32_t* message);
KQ_EXPORT void kq_parts2_mode_reset(void);

// ---- KQDRM1 ----
KQ_EXPORT int32_t C_drm_cfgsys(void);
KQ_EXPORT int32_t C_flut_wildrplc(int32_t kind, const char record[256]);
KQ_EXPORT int32_t C_flut_wildrplc_os(int32_t kind, const char record[256]);

// ---- KQUT3: menu bar refreshes; KQOVL; KQDTL ----
KQ_EXPORT int32_t C_mnbar_chkovly(void);
KQ_EXPORT int32_t C_mnbar_chkorgn(void);
KQ_EXPORT int32_t C_mnbar_chkview(void);
KQ_EXPORT int32_t C_ovut2_getact(int32_t* number);
KQ_EXPORT void kq_ovut2_set_active(int32_t number);
KQ_EXPORT int32_t C_fkdt1_dtunget(void);
/* The detail a ditto places and its number: 0, or 1 for what is not a ditto placing a
 * live detail. Non-zero for a symbol without internal structure (its table entry names
 * no detail, or the index lies outside the table). Non-zero when an element lies in the
 * active part. */
KQ_EXPORT int32_t C_fkdt1_getdtl(const int32_t* ditto, int32_t* number, int32_t* detail);
KQ_EXPORT int32_t C_fksy1_synoint(const int32_t* e);
KQ_EXPORT int32_t C_parts_actpelm(const int32_t* e);

// ---- KQNLS: 0 other languages, 1 Japanese (kq_nls_set_lang) ----
KQ_EXPORT int32_t NLS_code_getlang(void);
KQ_EXPORT void kq_nls_set_lang(int32_t lang);
}

#endif

extern "C" {
// ---- KQVMI: the grid element (none: position 0) and the delete mark ----
KQ_EXPORT int32_t C_meqry_grdptr(int32_t kind, int32_t* grid);
KQ_EXPORT int32_t C_merpl_setdelb(int32_t value, const int32_t* e);
KQ_EXPORT int32_t kq_store_delb(const int32_t* e);
}
