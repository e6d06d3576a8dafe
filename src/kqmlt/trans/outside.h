// KQMLT transfer buffer: the outside calls and shared blocks the transfer buffer uses.
//
// The transfer buffer calls the core allocator (KQUT1), the path builder and the cell
// table (KQUT4), the OS layer's work files (SYS), the model element store (KQVMI1) and
// a few queries of the style, parts, pattern and filing libraries. The layers' own
// headers declare what they provide; the rest is declared here, as the transfer buffer
// calls it.
#ifndef KQ_SRC_KQMLT_TRANS_OUTSIDE_H
#define KQ_SRC_KQMLT_TRANS_OUTSIDE_H

#include <cstddef>
#include <cstdint>

#include "kq/blocks.h"
#include "kq/handle.h"
#include "kq/kqidm.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/os/sys.h"

// The calls below belong to layers that a process may not hold yet; they are weak
// references, and the transfer buffer asks whether each is there before it calls it:
// an absent query answers "nothing there" (no line style, no width, no hidden-line
// record, no user pattern), an absent path builder by the volume table. The cell table
// is the cell library's (platform/util/cell_table.cpp), always linked.
#define KQ_TRANS_OUTSIDE __attribute__((weak))

extern "C" {

// KQUT4: the product folder on a volume (the cell table: kq/kqut_cells.h).
int32_t C_func2_rvpath(char* out, int32_t volume, const char* folder, const char* file, int32_t flag) KQ_TRANS_OUTSIDE;

// KQVMI1: the width query (kind, third value, width), 0 when the element has one.
int32_t C_mgqry_getwdth(const int32_t* element, int32_t* kind, int32_t* third,
                        double* width) KQ_TRANS_OUTSIDE;

// KQUT1 style, KQPARTS2 hidden-line records and switches, KQFL1 composite-file mode,
// KQTY1 hatch patterns.
int32_t C_styl2_getstyl(const int32_t* element, int32_t* style, double* scale) KQ_TRANS_OUTSIDE;
int32_t C_parts_adsublen(const int32_t* element, int32_t op, int32_t code,
                         int32_t* length) KQ_TRANS_OUTSIDE;
int32_t C_parts_gethdinf(const int32_t* element, int32_t* buffer) KQ_TRANS_OUTSIDE;
int32_t C_parts_gtimppa(void) KQ_TRANS_OUTSIDE;
int32_t C_fkflcm_gtcmpmod(void) KQ_TRANS_OUTSIDE;
int32_t C_arf_getpatno(const int32_t* element) KQ_TRANS_OUTSIDE;
void C_arf_chkpat2(int32_t number, int32_t* definition, int32_t* status) KQ_TRANS_OUTSIDE;

}  // extern "C"

#endif
