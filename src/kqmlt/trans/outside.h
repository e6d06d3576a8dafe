// KQMLT transfer buffer: the outside calls and shared blocks the transfer buffer uses.
//
// The transfer buffer calls the core allocator (KQUT1), the path builder and the cell
// table (KQUT4), the OS layer's work files (SYS), the model element store (KQVMI1) and
// a few queries of the style, parts, pattern and filing libraries. The layers' own
// headers declare what they provide; the rest is declared here, as the transfer buffer
// calls it (outside_standins.cpp holds the least stand-ins for those).
#ifndef KQ_SRC_KQMLT_TRANS_OUTSIDE_H
#define KQ_SRC_KQMLT_TRANS_OUTSIDE_H

#include <cstddef>
#include <cstdint>

#include "kq/blocks.h"
#include "kq/handle.h"
#include "kq/kqidm.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/os/sys.h"

extern "C" {

// KQUT4: the product folder on a volume (a process may hold none: then the volume's
// drive name comes from the volume table), and the cell information records.
int32_t C_func2_rvpath(char* out, int32_t volume, const char* folder, int32_t flag)
    __attribute__((weak));
int32_t C_cel_edcelinf(int32_t op, int32_t index, void* record);
void C_cel_clcelinf(int32_t op, void* record);
int32_t C_cel_adcelinf(const void* record);
void C_cel_frcelall(void);
int32_t C_cel_gtcelcnt(void);

// KQVMI1: the width query (kind, third value, width), 0 when the element has one.
int32_t C_mgqry_getwdth(const int32_t* element, int32_t* kind, int32_t* third, double* width);

// KQUT1 style, KQPARTS2 hidden-line records and switches, KQFL1 composite-file mode,
// KQTY1 hatch patterns.
int32_t C_styl2_getstyl(const int32_t* element, int32_t* style, double* scale);
int32_t C_parts_adsublen(const int32_t* element, int32_t op, int32_t code, int32_t* length);
int32_t C_parts_gethdinf(const int32_t* element, int32_t* buffer);
int32_t C_parts_gtimppa(void);
int32_t C_fkflcm_gtcmpmod(void);
int32_t C_arf_getpatno(const int32_t* element);
void C_arf_chkpat2(int32_t number, int32_t* definition, int32_t* status);

}  // extern "C"

#endif
