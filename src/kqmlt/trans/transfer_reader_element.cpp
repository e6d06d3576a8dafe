// KQMLT transfer buffer, element reader: one element made from its records.
//
//   Inside the reader  get_element (creation, hatch patterns, follow-up records,
//                      symbols), make_element, start_local_cell, relink_curve,
//                      follow_target_frame
//   Exported           C_trans_mbxgetel
//
// The data record is taken whole before creation, so creation always receives the
// full record; the follow-up records up to the cell's data end belong to the element.
#include <cstring>
#include <vector>

#include "kq/kqtrans.h"
#include "src/kqmlt/trans/lazy_engine.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_internal.h"
#include "src/kqmlt/trans/transfer_reader.h"
#include "src/kqmlt/trans/transfer_records.h"
#include "src/kqmlt/trans/transfer_writer.h"

using namespace kq::trans;
using namespace kq::trans::reader;

namespace kq::trans::reader {

// ---- one element ---------------------------------------------------------------------

int32_t get_element(Cell& c, int32_t mode, int32_t* nw, int32_t* hdr, int32_t* length,
                    const int32_t* owner, int32_t* old_pos) {
  if (mode != 1 && mode != 2) return kBadArgument;
  c.set_count = 0;
  next_word(1) += 12;
  std::vector<int32_t> rec;
  int32_t st = take_record(&rec);
  if (st != kOk) return st;
  *old_pos = rec[1];
  int32_t len = static_cast<int32_t>(rec.size()) - 2;
  *length = len;
  const int32_t* data = rec.data() + 2;
  int32_t gt = hdr[0];
  nw[0] = nw[1] = 0;
  if (gt == 3130) {
    st = C_mgcrt_stodata(hdr, len + 2, nw);
    if (st == kOk && len > 0) st = C_mgrpl_replce_l(nw, len, 0, data);
    if (st != kOk && nw[1] != 0) erase(nw);
  } else {
    int32_t scratch[2] = {owner ? owner[0] : 0, owner ? owner[1] : 0}, s = 0;
    if (mode == 1) {
      C_mgcrt_stoelm_l(hdr, len, data, scratch, nw, &s);
    } else {
      C_mgcrt_stoelm_i(hdr, len, data, scratch, nw, &s);
    }
    st = s;
  }
  if (st != kOk) {
    nw[0] = nw[1] = 0;
    return st;
  }
  if (hdr[8] != 0) C_mgrpl_chgwork(nw, hdr[8]);
  C_mgrpl_chgstats(nw, C_mgqry_getstats(nw) | (hdr[9] & ~kStatusDropped));
  if (noset() == 1 || outside::C_parts_gtgrptrn() != 0 || outside::C_parts_gteditpa() != 0) C_mgrpl_setpdb(0, nw);
  if (noset() == 1 || outside::C_parts_gtshrdpa() != 0)
    for (int32_t k = 1; k <= 4; ++k) C_mgrpl_setgrpb(k, 0, nw);

  if (gt == 2110 && len >= 1) {
    int32_t number = data[0] & 0xFFFF;
    if (number >= 100 && number <= 199) {
      // The user pattern's definition record follows the hatch's data record.
      int32_t first = 0;
      if (peek_data(&first) &&
          (static_cast<uint32_t>(first) & (kAttributeBit | kSetBit | kExtraBit)) == 0) {
        std::vector<int32_t> def;
        st = take_record(&def);
        if (st != kOk) return st;
        // A record of fewer than 7 words holds no pattern: the source had no definition.
        if (def.size() >= 7) {
          char name[9] = {};
          std::memcpy(name, &def[3], 8);
          int32_t out = 0;
          int32_t r = outside::C_arf_mkupblk2(static_cast<int32_t>(def.size()) - 6, &def[6], name, &out);
          if (r == 3) {
            int32_t num = 0;
            outside::C_arf_chknpat(name, &num);
          } else if (r != 0) {
            return r;
          }
          outside::C_arf_chgpnum(name, nw);
        }
      }
    } else {
      int32_t k = outside::C_arf_chkpat(number);
      if (k == 1 || k == 2) {
        int32_t block[256] = {};
        int32_t count = outside::C_arf_mkspblk(number, block);
        if (count <= 1) return k;
        int32_t pattern[2] = {0, 0}, s = 0;
        outside::C_arfl_ptstelm(3111, block, count, pattern);
        C_merpl_stptrn(number, pattern, &s);
        if (s != kOk) return s;
      }
    }
  }

  // Follow-up records up to the cell's data end.
  int32_t w = 0;
  while (noset() != 1 && outside::C_parts_gtgrptrn() == 0 && !past_data_end(c) && peek_data(&w)) {
    uint32_t u = static_cast<uint32_t>(w);
    if ((u & kAttributeBit) != 0) {
      std::vector<int32_t> r;
      st = take_record(&r);
      if (st == kOk) st = apply_attribute(c, nw, r);
      if (st != kOk) return st;
    } else if ((u & kSetBit) != 0) {
      std::vector<int32_t> r;
      st = take_record(&r);
      if (st == kOk) st = apply_set_record(c, nw, r);
      if (st != kOk) return st;
    } else {
      break;
    }
  }
  if (!past_data_end(c) && peek_data(&w) && (static_cast<uint32_t>(w) & kExtraBit) != 0 &&
      (static_cast<uint32_t>(w) & (kAttributeBit | kSetBit)) == 0) {
    st = apply_extra(c, nw);
    if (st != kOk) return st;
  }

  if (SMTRN.w[0] != 0 && gt == 2002 && (hdr[1] == 0 || hdr[1] == 1)) {
    st = reindex_symbol(c, nw);
    if (st != kOk) return st;
  }
  return kOk;
}

// Offset curves: parents go into the pointer map, offset curves are re-linked to them.
void relink_curve(Cell& c, const int32_t* nw, int32_t sgt, int32_t old_pos) {
  if (sgt == 0 || sgt == 1 || sgt == 4) {
    if (C_meqry_getoffsp(nw) > 0) {
      int32_t old[2] = {nw[0], old_pos}, err = 0;
      C_trans_modptr(1, old, const_cast<int32_t*>(nw), &err);
      C_merpl_chgoffsp(nw, 0, 0);
    }
  } else if (sgt == 2) {
    int32_t old[2] = {nw[0], C_meqry_getparsp(nw)}, mapped[2] = {0, 0}, err = 1;
    C_trans_modptr(2, old, mapped, &err);
    if (err == 0) {
      int32_t st = 0;
      C_merpl_chgparsp(nw, mapped);
      C_merpl_addosp(nw, &st);
    } else {
      erase(nw);
    }
  }
  (void)c;
}

void follow_target_frame(const Cell& c, const int32_t* e, bool with_owned) {
  // read_container set the frame up for exactly these reads.
  if (!c.v.lazy || IUETRN.w[0] == 0 || c.cgt != kGtView || bftel_flag() == 0) return;
  if (e[1] == 0) return;
  double from[5], to[5];
  bftel_get(from, to);
  if (with_owned) {
    int32_t out[2] = {0, 0}, st = 0;
    C_mgrpl_trelem(10, from, to, e, out, &st);
  } else {
    C_geom_telem(from, to, e);
  }
}

// One element made from the records at the positions, remembered under its source
// position (old_pos).
int32_t make_element(Cell& c, int32_t mode, int32_t* nw, int32_t* hdr, int32_t* length,
                     const int32_t* owner, int32_t* old_pos) {
  int32_t st = get_element(c, mode, nw, hdr, length, owner, old_pos);
  if (st == kOk) c.remember(*old_pos, nw[1]);
  return st;
}

// A cell for a per-element call made outside a cell read: the current cell's data end
// and the engine in use.
void start_local_cell(Cell* local) {
  if (curcell() >= 1) get_cell_data_end(curcell(), &local->end_page, &local->end_word);
  local->v.lazy = lazy_engine_active();
}

}  // namespace kq::trans::reader

KQ_EXPORT int32_t C_trans_mbxgetel(int32_t mode, int32_t* new_element, int32_t* header_pos,
                                   int32_t* data_pos, int32_t* creation_header,
                                   int32_t* length, int32_t* owner) {
  if (new_element == nullptr || header_pos == nullptr || data_pos == nullptr ||
      creation_header == nullptr || length == nullptr) {
    return kBadArgument;
  }
  Cell local;
  Cell& c = g_cell != nullptr ? *g_cell : local;
  if (g_cell == nullptr) start_local_cell(&local);
  int32_t old_pos = 0;
  return make_element(c, mode, new_element, creation_header, length, owner, &old_pos);
}
