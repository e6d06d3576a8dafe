// KQMLT transfer buffer: the element reader, which re-creates the current cell in the
// current model under the container the caller has made.
//
//   Exported       C_trans_mbxget (C_trans_mbxgetel in transfer_reader_element.cpp,
//                  C_trans_mbxgetcm in transfer_reader_compound.cpp)
//   File-local     C_trans_mbxget_dtin (the cell loop), the view and placement re-links
//   Inside KQMLT   kq::trans::read_container
//
// The reader's files: this one (the cell loop), transfer_reader_records.cpp (data
// stream, follow-up records, symbols), transfer_reader_element.cpp (one element),
// transfer_reader_compound.cpp (compounds), transfer_reader.h (what they share).
//
// For each header record of the cell the reader takes the element's data record whole
// (gathered across data pages first, so creation always receives the full record and
// never reads beyond a page buffer), creates the element, applies its follow-up
// records (attributes, set record, extra records 5001, 5002, 5101), re-indexes symbols
// into the target's symbol table and re-links elements that refer to each other:
// offset curves through the pointer map, detail points, the container's contour and
// 3131 elements, views, ditto and part elements through the cell information records.
//
// Set membership. The element store keeps both directions of a set link, so a set
// record's raw entries (source positions) cannot be copied into the target. The reader
// keeps its own map of every source position it re-created in the cell; an element's
// set record (the sets it belongs to) re-links each set that came with the cell
// through the store's member call, and drops the ones that did not come. A set's own
// member list is rebuilt the same way from its members' side; the named sets nested in
// a named set (which the store names only in the holding set's list) are appended to
// it from that list once the whole cell is read.
//
// Compounds. A model set's members are the records its set record counted. Every other
// compound keeps its own data; its components are the records after it whose owner
// word (header offset 5) is its source position, each made under the new compound, with
// their own components after them (the store keeps an owner's count in its components'
// owner words only; nothing is read from the compound's data).
//
// The lazy engine under the transfer options (IUETRN word 0) reading into a view whose
// axis is turned moves each element it makes from the transfer frame into that axis
// right after making it: plain elements and a model set's members alone, every other
// compound with its components once they are made.
//
// Failures end the cell with the status; elements created so far stay in the model (the
// caller restores its backup), but each one is complete: creation in the store is all
// or nothing, and an element whose re-link fails is erased.
#include <cstring>
#include <vector>

#include "kq/kqtrans.h"
#include "src/kqmlt/trans/lazy_engine.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_internal.h"
#include "src/kqmlt/trans/transfer_reader.h"
#include "src/kqmlt/trans/transfer_records.h"
#include "src/kqmlt/trans/transfer_writer.h"

namespace kq::trans::reader {

Cell* g_cell = nullptr;

}  // namespace kq::trans::reader

namespace {

using namespace kq::trans;
using namespace kq::trans::reader;

// Ditto and part elements: the header they place must have come with the transfer.
void relink_placement(const int32_t* nw, int32_t gt) {
  int32_t named = gt == 2001 ? C_meqry_getdthdr(nw) : C_meqry_getpahdr(nw);
  if (gt == 2001 && outside::C_parts_gtcopypa() != 0) {
    C_merpl_addcnt(nw, 1);
    return;
  }
  // The first re-created cell of the header or detail named (the cell table answers
  // what a scan of the cells up to the first one not re-created would find).
  if (const int32_t now = named != 0 ? outside::kq_cel_fndcel(named) : 0; now != 0) {
    set_data_word(nw, 11, now);
    if (gt == 2003) {
      int32_t header[2] = {nw[0], now};
      set_data_word(header, 30, nw[1]);
    }
    return;
  }
  outside::C_parts_sttoppar(0);
  erase(nw);
  outside::C_parts_sttoppar(1);
}

void relink_view(Cell& c, int32_t* nw, int32_t sgt, const int32_t* owner, int32_t mode) {
  C_mgrpl_setpsho2(0, nw);
  if (c.cgt == kGtView) {
    C_mgrpl_chgsgt(nw, 1);
  } else if (c.cgt == kGtDetail) {
    if (container_word(c, 24) != 0) sgt = 1;
    if (sgt == 0) {
      // The detail's view becomes its point of SUBGT 2.
      int32_t data[4] = {};
      C_mgqry_retrve_l(nw, 4, 0, data);
      int32_t hdr[10] = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, pt[2] = {0, 0}, st = 0;
      int32_t scratch[2] = {owner ? owner[0] : 0, owner ? owner[1] : 0};
      if (mode == 2) {
        C_mgcrt_stoelm_i(hdr, 4, data, scratch, pt, &st);
      } else {
        C_mgcrt_stoelm_l(hdr, 4, data, scratch, pt, &st);
      }
      if (st == kOk) {
        C_mgrpl_chgwork(pt, C_mgqry_getwork(nw));
        set_container_word(c, 24, pt[1]);
      }
      erase(nw);
    } else if (sgt != 1) {
      erase(nw);
    }
  } else if (c.cgt == kGtPartHeader && sgt == 0) {
    if (container_word(c, 29) == 0) {
      set_container_word(c, 29, nw[1]);
    } else {
      C_mgrpl_chgsgt(nw, 1);
    }
  }
}

}  // namespace

// ---- the cell loop -----------------------------------------------------------------------

static int32_t C_trans_mbxget_dtin(Cell& c) {
  int32_t hpos[2] = {0, 0}, dpos[2] = {0, 0}, hdr[10] = {}, len = 0;
  int32_t owner[2] = {0, 0};
  int32_t st = kOk;
  for (;;) {
    st = C_trans_mbxhead(hpos, dpos, hdr, &len);
    if (st != kOk || hpos[0] == 0) break;
    if (GPCOM.w[961] != 0 && hdr[0] != 3130) break;
    int32_t gt = hdr[0];
    if (gt == 1) {
      int32_t& s = hdr[1];
      if (c.cgt == kGtDetail) {
        if (s == 1 && container_word(c, 25) != 0) s = 0;
        else if (s == 2 && container_word(c, 24) != 0) s = 0;
        else if (s == 3 && container_word(c, 24) != 0 && container_word(c, 25) != 0) s = 0;
      } else {
        s = 0;  // outside a detail every point is a plain point
      }
    }
    int32_t nw[2] = {0, 0};
    if (is_compound(gt, hdr[1])) {
      st = read_compound(c.mode, nw, hpos, dpos, hdr, &len, owner);
      // A compound whose members ran to the cell's end leaves no header position: the
      // cell is done (a further header read would start the cell over).
      if (st != kOk || hpos[0] == 0) break;
      continue;
    }
    int32_t old_pos = 0;
    st = get_element(c, c.mode, nw, hdr, &len, owner, &old_pos);
    if (st != kOk) break;
    c.remember(old_pos, nw[1]);
    follow_target_frame(c, nw, false);
    switch (gt) {
      case 15: relink_curve(c, nw, hdr[1], old_pos); break;
      case 1:
        if (hdr[1] == 1) set_container_word(c, 25, nw[1]);
        if (hdr[1] == 2) set_container_word(c, 24, nw[1]);
        if (hdr[1] == 3) {
          if (container_word(c, 24) == 0) set_container_word(c, 24, nw[1]);
          else set_container_word(c, 25, nw[1]);
        }
        break;
      case 3130: set_container_word(c, 28, nw[1]); break;
      case 3131: set_container_word(c, 27, nw[1]); break;
      case 2000: relink_view(c, nw, hdr[1], owner, c.mode); break;
      case 2001: {
        bool count_only = c.v.lazy ? (IUETRN.w[0] == 1 && IUETRN.w[1] == 0)
                                   : (IUETRN.w[0] != 0 && IUETRN.w[1] == 0);
        if (count_only) {
          C_merpl_addcnt(nw, 1);
        } else {
          relink_placement(nw, 2001);
        }
        break;
      }
      case 2003: relink_placement(nw, 2003); break;
      default: break;
    }
    if (IUETRN.w[0] != 0 && c.wanted == old_pos && old_pos != 0) {
      c.result[0] = nw[0];
      c.result[1] = nw[1];
    }
  }
  return st;
}

namespace kq::trans {

int32_t read_container(int32_t mode, const int32_t* container, const Variant& v) {
  if (mode != 1 && mode != 2) return kBadArgument;
  if (container == nullptr) return kBadArgument;
  C_mgoper_rstrvs();
  Cell c;
  c.mode = mode;
  c.v = v;
  c.container[0] = container[0];
  c.container[1] = container[1];
  if (curcell() >= 1) get_cell_data_end(curcell(), &c.end_page, &c.end_word);
  bool copy_mode = mode == 1;
  if (copy_mode) C_mgoper_modset(1, 15);
  c.wanted = IUETRN.w[4];
  if (!v.lazy) IUETRN.w[3] = IUETRN.w[4] = 0;
  int32_t none[2] = {0, 0}, err = 0;
  C_trans_modptr(0, none, none, &err);
  c.cgt = C_mgqry_getgt(container);
  if (v.lazy && IUETRN.w[0] != 0 && c.cgt == kGtView) {
    double axis[5] = {0, 0, 1, 0, 1};
    int32_t status = 1;
    C_meqry_getax(&status, axis);
    bftel_flag() = 0;
    if (status == 0 && !is_identity(axis)) {
      double id[5] = {0, 0, 1, 0, 1};
      bftel_set(id, axis);
      bftel_flag() = 1;
    }
  }
  Cell* outer = g_cell;
  g_cell = &c;
  int32_t st = C_trans_mbxget_dtin(c);
  if (st == kOk) st = link_nested_sets(c);
  g_cell = outer;
  if (copy_mode) C_mgoper_modset(2, 15);
  if (IUETRN.w[0] != 0 && (!v.lazy || c.result[1] != 0)) {
    IUETRN.w[3] = c.result[0];
    IUETRN.w[4] = c.result[1];
  }
  return st;
}

}  // namespace kq::trans

KQ_EXPORT int32_t C_trans_mbxget(int32_t mode, const int32_t* container) {
  if (lazy_engine_active() && C_trans_bfcpyd != nullptr) {
    if (mode != 1 && mode != 2) return kOk;
    int32_t status = 0;
    C_trans_bfcpyd(mode == 1 ? 2 : 12, container, 0, &status);
    return status;
  }
  return read_container(mode, container, Variant{});
}

