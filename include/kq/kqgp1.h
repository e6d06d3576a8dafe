/*
 * kqgp1.h - the outside group library's sub-commands and group display that the group
 * command calls, the rest of the temporary-group calls of the utility library, and the
 * small outside calls of the group edit (platform/util/group_commands.cpp).
 *
 * The sub-commands do what their callers rely on: each is traced with the shared flags
 * it was given (GPCOM2.tmpsel, GPCOM.trnflg), waits for one attention (mask 0: a menu
 * choice or the end key) and returns its kind; kq_gp1_next_result makes the next one
 * return a given status instead, without waiting. The trap also lays out the stored
 * display the test or session prepared (kq_gp1_stored_display) into STRTBL and sets
 * GPCOM.strdsp to 1.
 */
#ifndef KQ_KQGP1_H
#define KQ_KQGP1_H

#include <stdint.h>

#include "kq/export.h"

KQ_EXPORT int32_t C_fkgp1_mirror(void);
KQ_EXPORT int32_t C_fkgp1_transl(void);
KQ_EXPORT int32_t C_fkgp1_transl2(void);
KQ_EXPORT int32_t C_fkgp2_trap(void);
KQ_EXPORT int32_t C_fkgp2_abort(void);
KQ_EXPORT int32_t C_fkgp2_grpgrp(void);
KQ_EXPORT int32_t C_fkgp2_grpbrt(int32_t mode);
KQ_EXPORT int32_t C_fkgp2_strdsp(int32_t mode);
KQ_EXPORT int32_t C_fkgp2_gprest(void);
KQ_EXPORT void kq_gp1_next_result(int32_t status);
/* The area fence's selection reversed, and the window taken (show_erase_calls.cpp). */
KQ_EXPORT int32_t C_fkgp2_revrs(void);
KQ_EXPORT int32_t C_fkgp2_twndo(void);
/* Entries (src, dsp, aux) the next trap lays out; count above 200 is cut to 200. */
KQ_EXPORT void kq_gp1_stored_display(int32_t count, const int32_t* src, const int32_t* dsp,
                                     const int32_t* aux);
KQ_EXPORT void kq_gp1_reset(void);

/* Temporary group: empty the stored display table, group mode on, give the current
 * group up, copy the list's bits, empty the list, show or hide the group (0 off the
 * screen, 1 drop its highlight, 2 show again, 11 display off, 12 show), may an element
 * join (status 0). */
KQ_EXPORT void C_group_intstr(void);
KQ_EXPORT int32_t C_group_chkgrpmd(void);
KQ_EXPORT void C_group_abtcurgp(void);
KQ_EXPORT void C_group_cptmpbit(void);
KQ_EXPORT void C_group_inttmp(void);
KQ_EXPORT void C_group_nshgrp(int32_t mode);
KQ_EXPORT void C_group_valide(int32_t mode, const int32_t* e, int32_t* type_pair, int32_t* scratch,
                              int32_t* status);

/* Dimension state, menu-bar items, highlight of one element (2 on, 1 off; 3 and 4 only
 * traced), axis point to model point, direction normalised ((0, 0) becomes (1, 0)). */
KQ_EXPORT void C_utdim_dmint2(void);
KQ_EXPORT void C_mnbar_utatchg(int32_t on, int32_t mask);
KQ_EXPORT int32_t C_disp_compbr(int32_t mode, const int32_t* e);
/* Mode 1 a point of the frame (origin, cosine, sine, scale) into the model, mode 2 a model
 * point into the frame; 0, or 1 (another mode, a null, mode 2 under a scale of 0). */
KQ_EXPORT int32_t C_geom_t2dpt(int32_t mode, const double* frame, const double* in, double* out);
KQ_EXPORT void C_tool1_chkvec(double* cosine, double* sine);

#endif
