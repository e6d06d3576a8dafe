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

// The calls of layers a process may not hold yet are in their optional form, declared by
// each layer (the path builder, style and composite-file mode: kq/kqut_optional.h; the
// width: kq/kqvmi.h; the hidden-line records and the import-part switch:
// platform/dm/parts2_optional.h; the hatch patterns: kq/kqarf.h), and the transfer
// buffer asks whether each is there before it calls it: an absent query answers
// "nothing there" (no line style, no width, no hidden-line record, no user pattern), an
// absent path builder by the volume table. The cell table is the cell library's
// (platform/util/cell_table.cpp), always linked.
#include "kq/kqarf.h"
#include "kq/kqut_optional.h"
#include "platform/dm/parts2_optional.h"

#endif
