// KQPARTS1 internal: the steps the part transfer (part_transfer.cpp) and the copy of a
// part (part_copy.cpp) share: the cells' attribute records, a part element's
// placement, the looks handed on to a new part element, the saved view/detail/part
// context, the detail-sheet set-up and the failure injection of the steps
// (transfer_steps.cpp).
#ifndef KQ_SRC_KQPARTS1_TRANSFER_TRANSFER_INTERNAL_H
#define KQ_SRC_KQPARTS1_TRANSFER_TRANSFER_INTERNAL_H

#include <cstdint>

#include "kq/kqmlt.h"
#include "kq/kqparts_core.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "src/kqparts1/parts/part_struct_internal.h"

namespace kq::parts::transfer {

constexpr int32_t kGtSymbol = 2002, kGtComposite = 3018, kGtSymbolTable = 3004;
constexpr int32_t kElementStoreWord = 961;  // GPCOM: element-store mode
constexpr int32_t kAttrWord = 10;            // cell words 10-143: the part attribute record
constexpr int32_t kMaskWord = 8;
constexpr int32_t kHiddenBit = 1 << 1;       // status word: hidden
constexpr int32_t kAllRecords = 63;
constexpr int32_t kStatusFailed = 100;
constexpr int32_t kRefused = 300;       // a bad source, destination or owner (the paste maps it)

// Whether the step's injected failure (kq_inject_fail("C_parts_transfer:<step>", n)) hits.
bool inject(const char* step);
// The detail-sheet set-up; a model without a symbol table (status 1) has nothing to
// set up and is carried as it is.
int32_t detail_sheet_setup();
bool is_container(int32_t type);
// A part element's five placement doubles (the identity for an invalid element).
void read_placement(const int32_t* pe, double* placement);

// What a part element (or, for a view, the defaults) hands on to the new part element.
struct Looks {
  int32_t colour = 0, hollow = 0, hidden = 0, simplified = 0, part_show = 0, show = 1;
  void read(const int32_t* pe) {
    colour = C_mgqry_gethcolr(pe);
    hollow = C_mgqry_gethlw(pe);
    hidden = (C_mgqry_getstats(pe) & kHiddenBit) != 0;
    simplified = C_meqry_getnbxb(pe);
    part_show = C_mgqry_getpsho(pe);
    show = C_mgqry_getshob(pe);
  }
  void give(const int32_t* pe) const {
    C_mgrpl_chghcolr(pe, colour);
    C_mgrpl_chghlw(pe, hollow);
    C_mgrpl_sethidb(hidden, pe);
    C_mgrpl_setnbxb(simplified, pe);
    C_mgrpl_setpsho2(part_show, pe);
    C_mgrpl_setshob(show, pe);
  }
};

// The view/detail/part context and the axis of the current model.
struct Context {
  int32_t kind = 0, container[2] = {0, 0}, a = 0, b = 0, axis[12] = {};
  void save() {
    C_meqry_getvdp(&kind, container, &a, &b);
    C_meoper_ptrax(11, axis);
  }
  void restore() {
    C_meoper_setvdp(container, a, b);
    C_meoper_ptrax(13, axis);
  }
};

struct Cell {
  int32_t w[kCellWords] = {};
  bool read(int32_t number) { return C_cel_edcelinf(1, number - 1, w) == 0; }
  void write(int32_t number) { C_cel_edcelinf(2, number - 1, w); }
};

// The attribute record a cell keeps for a part header (word 8 the mask).
void keep_attributes(Cell* c, const int32_t* header);
int32_t write_attributes(const Cell& c, const int32_t* header, int32_t mask);

}  // namespace kq::parts::transfer

#endif
