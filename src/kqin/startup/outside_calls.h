// KQIN: the outside calls of the start-up, the profile and the settings.
//
// Calls into stand-ins that this part of the system does not own yet (the drawing
// utilities KQDRM1, the colour library KQCLM, the file functions KQFL1, the capture
// files KQCAP, the converter KQCVT, the dimension and text libraries) are declared weak,
// and so are the path builder of KQUT4 and the drawing manager's configured-system
// question (their layers' kq/kqut_path_optional.h, kq/kqdm_cfgsys_optional.h): KQIN
// runs whether or not that stand-in is present, and kq::in::outside() traces each such
// call as "call NAME(ARGS)" where it is made, so the order of the start-up can be
// checked in every build. An absent function answers
// 0. The outside colour table KQCOLTBL is a weak data block for the same reason.
#ifndef KQ_SRC_KQIN_STARTUP_OUTSIDE_CALLS_H
#define KQ_SRC_KQIN_STARTUP_OUTSIDE_CALLS_H

#include <cstdint>

#include "kq/kqdm_cfgsys_optional.h"
#include "kq/kqparts_optional.h"
#include "kq/kqut.h"
#include "kq/kqut_path_optional.h"
#include "platform/dialogue/trace.h"

extern "C" {
// KQCLM
int32_t CLM_mltcl_GetKQCOLORTBL(int32_t a, int32_t b) __attribute__((weak));
int32_t CLM_mltcl_InitializeColor(int32_t a) __attribute__((weak));
int32_t CLM_mltcl_SetOverlayColorMode(int32_t a) __attribute__((weak));
extern int32_t KQCOLTBL[] __attribute__((weak));
// KQDRM1 (C_drm_cfgsys: kq/kqdm_cfgsys_optional.h)
int32_t C_flut_chgmdtyp(int32_t type) __attribute__((weak));
int32_t C_drmdf_dfinit(void) __attribute__((weak));
int32_t C_uexit_uexitfl(void) __attribute__((weak));
int32_t C_drmdf_dfshost(const char* host, const char* module) __attribute__((weak));
int32_t C_flut_wildinit(void) __attribute__((weak));
int32_t C_flut_optinit(void) __attribute__((weak));
int32_t C_flut_wildterm(void) __attribute__((weak));
int32_t C_flut_optterm(void) __attribute__((weak));
int32_t C_drm_chkprv1_term(void) __attribute__((weak));
int32_t C_drm_dirchk_term(void) __attribute__((weak));
int32_t C_flut_ptnflds_term(void) __attribute__((weak));
int32_t C_drmdf_dfterm(void) __attribute__((weak));
// KQFL1
int32_t C_fkfl2_cfinit(void) __attribute__((weak));
int32_t C_fkfl2_gflinit(void) __attribute__((weak));
int32_t C_fkpl1_sethcprm(int32_t mode) __attribute__((weak));
// KQCAP
int32_t CAPS_caps_FileDel(int32_t mode) __attribute__((weak));
// KQCVT
int32_t C_V2_mdlint(void) __attribute__((weak));
// KQUT4: the product folder "<drive>:\<folder>" of a volume, C_func2_rvpath
// (kq/kqut_path_optional.h).
// Dimension and text libraries
int32_t C_utdim_dminit(int32_t a, int32_t b) __attribute__((weak));
int32_t C_cptxt_txtprm(int32_t op, void* buffer) __attribute__((weak));
// KQPARTS1: the drawing-volume check, C_parts_ckdwgvol
// (kq/kqparts_optional.h).
}

namespace kq::in {

// Traces the call text and makes the call when the function is present.
template <class R, class... P, class... A>
R outside(const char* text, R (*fn)(P...), A... args) {
  kq_trace("call", "%s", text);
  if (fn == nullptr) return R();
  return fn(args...);
}

// The product folder "KTOLVA" on a volume, through the path builder of KQUT4; while
// that library is absent the same text is built from the volume table. Returns the
// length (0 and an empty text when the volume names no drive).
int32_t product_folder(char* out, int32_t volume);

}  // namespace kq::in

#endif
