/*
 * kqvmi_optional.h - the store's calls in their optional form, for the layers below the
 * store (the dialogue, the drawing manager, the utilities) that run with or without it:
 * each such caller asks whether the call is there before it makes it. The store's
 * own declarations are in kq/kqvmi.h and kq/kqvmi_parts.h.
 */
#ifndef KQ_KQVMI_OPTIONAL_H
#define KQ_KQVMI_OPTIONAL_H

#include "kq/kqvmi.h"
#include "kq/kqvmi_parts.h"

KQ_OPTIONAL void C_mgqry_ptrchk(const int32_t* e, int32_t* status);
KQ_OPTIONAL int32_t C_mgqry_getgt(const int32_t* e);
KQ_OPTIONAL int32_t C_mgqry_getsgt(const int32_t* e);
KQ_OPTIONAL int32_t C_mgqry_getdleng(const int32_t* e);
KQ_OPTIONAL int32_t C_mgqry_retrve_l(const int32_t* e, int32_t count, int32_t index, int32_t* out);
KQ_OPTIONAL int32_t C_mgqry_getbrtb(const int32_t* e);
KQ_OPTIONAL int32_t C_mgqry_getvwptr(const int32_t* e);
KQ_OPTIONAL int32_t C_meqry_getpahdr(const int32_t* part_element);
KQ_OPTIONAL int32_t C_meqry_getpaptr(const int32_t* header);
KQ_OPTIONAL int32_t C_mgqry_getmcurp(int32_t model);
KQ_OPTIONAL int32_t C_meqry_getvdp(int32_t* kind, int32_t* container, int32_t* a, int32_t* b);
KQ_OPTIONAL int32_t C_mgqry_nextall3(int32_t mode, const int32_t* previous, int32_t* current,
                                     int32_t* holder, const int32_t* root);

#endif
