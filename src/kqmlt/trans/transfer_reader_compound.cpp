// KQMLT transfer buffer, element reader: compounds and what they hold.
//
//   Inside KQMLT   kq::trans::read_compound
//   Exported       C_trans_mbxgetcm
//   File-local     NextRecord, read_set_members, read_components
//
// A model set's members are the records its set record counted, up to the next
// compound record or the cell's end. Every other compound keeps its own data; its
// components are the records after it whose owner word (header offset 5) is its source
// position, each made under the new compound, with their own components after them.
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

namespace {

// The header record after the positions in a compound's loop. The positions before it
// are kept, so that a record the loop does not take is put back for the caller's loop.
struct NextRecord {
  int32_t* hpos;
  int32_t* dpos;
  int32_t keep_h[2], keep_d[2];
  int32_t hdr[10] = {}, len = 0;
  NextRecord(int32_t* h, int32_t* d) : hpos(h), dpos(d), keep_h{h[0], h[1]}, keep_d{d[0], d[1]} {}
  // kOk with *there true when a record follows in the cell.
  int32_t read(bool* there) {
    int32_t st = C_trans_mbxhead(hpos, dpos, hdr, &len);
    *there = st == kOk && hpos[0] != 0;
    return st;
  }
  void put_back() {
    std::memcpy(hpos, keep_h, sizeof keep_h);
    std::memcpy(dpos, keep_d, sizeof keep_d);
  }
  // The record made as a member (in copy mode) in the store target.
  int32_t make(Cell& c, int32_t* m, int32_t* owner, int32_t* old_pos) {
    C_mgoper_modset(1, 15);
    int32_t st = make_element(c, 1, m, hdr, &len, owner, old_pos);
    C_mgoper_modset(2, 15);
    return st;
  }
};

// The members a model set's record announced (its set record's count): the records
// that follow it, up to the next compound record or the cell's end.
int32_t read_set_members(Cell& c, int32_t* set, int32_t* hpos, int32_t* dpos,
                         const int32_t* hdr, int32_t* owner) {
  const int32_t count = c.set_count;
  for (int32_t k = 1; k <= count; ++k) {
    NextRecord r(hpos, dpos);
    bool there = false;
    int32_t st = r.read(&there);
    if (st != kOk || !there) return st;
    if (is_compound(r.hdr[0], r.hdr[1])) {
      r.put_back();
      return kOk;
    }
    int32_t m[2] = {0, 0}, old_pos = 0;
    st = r.make(c, m, owner, &old_pos);
    if (st != kOk) return st;
    follow_target_frame(c, m, false);  // a member is an element of the view
    if (r.hdr[0] == 1000 && hdr[0] == 3011 && hdr[1] == 2 && (noset() == 1 || c.v.lazy)) {
      C_mgrpl_sethidb(1, m);
      if (c.v.lazy) {
        int32_t colour = C_mgqry_gethcolr(m);
        C_mgrpl_chgwork(m, (colour < 0 || colour > EXCOL.w[6]) ? 0 : colour);
      }
    }
    int32_t s = 0;
    C_merpl_addmem(set, 1, k, m, &s);
    if (s == kFull) return s;
    if (r.hdr[0] == 15) relink_curve(c, m, r.hdr[1], old_pos);
  }
  return kOk;
}

// The components of the owner made at new_owner from the source position old_owner:
// the records that follow it whose owner word names old_owner, each made with the new
// owner as the store target and followed by its own components (depth levels, as the
// writer writes them). The first record that names another owner, or the cell's end,
// ends them.
int32_t read_components(Cell& c, const int32_t* new_owner, int32_t old_owner, int32_t* hpos,
                        int32_t* dpos, int32_t* owner, int depth) {
  if (old_owner == 0) return kOk;
  int32_t target[2] = {0, 0};
  C_meqry_gtstoelm(target);
  for (;;) {
    NextRecord r(hpos, dpos);
    bool there = false;
    int32_t st = r.read(&there);
    if (st != kOk || !there) return st;
    // A record naming another owner, or an owner that cannot own (only a damaged
    // stream names one), is left for the caller's loop.
    if (header_owner_word() != old_owner || C_mecrt_ststoelm(new_owner) != kOk) {
      C_mecrt_ststoelm(target);
      r.put_back();
      return kOk;
    }
    int32_t m[2] = {0, 0}, old_pos = 0;
    st = r.make(c, m, owner, &old_pos);
    C_mecrt_ststoelm(target);
    if (st != kOk) return st;
    if (r.hdr[0] == 15) relink_curve(c, m, r.hdr[1], old_pos);
    if (depth > 0) {
      st = read_components(c, m, old_pos, hpos, dpos, owner, depth - 1);
      if (st != kOk) return st;
    }
  }
}

}  // namespace

int32_t kq::trans::read_compound(int32_t mode, int32_t* nw, int32_t* hpos, int32_t* dpos,
                                 int32_t* hdr, int32_t* length, int32_t* owner) {
  if (nw == nullptr || hpos == nullptr || dpos == nullptr || hdr == nullptr || length == nullptr)
    return kBadArgument;
  Cell local;
  Cell& c = g_cell != nullptr ? *g_cell : local;
  if (g_cell == nullptr) start_local_cell(&local);
  int32_t old_pos = 0;
  int32_t st = make_element(c, mode, nw, hdr, length, owner, &old_pos);
  if (st != kOk) return st;
  // A model set's members came as the records its set record counted; every other
  // compound keeps its own data and takes the records that name it as their owner.
  if (hdr[0] == 3011 || hdr[0] == 3012) {
    follow_target_frame(c, nw, false);
    return read_set_members(c, nw, hpos, dpos, hdr, owner);
  }
  st = read_components(c, nw, old_pos, hpos, dpos, owner, kComponentLevels);
  // The owner follows the view's axis with the components made so far, also when a
  // component failed: what stays in the model lies where its owner does.
  follow_target_frame(c, nw, true);
  return st;
}

KQ_EXPORT int32_t C_trans_mbxgetcm(int32_t mode, int32_t* nw, int32_t* hpos, int32_t* dpos,
                                   int32_t* hdr, int32_t* length, int32_t* owner) {
  if (lazy_engine_active() && C_trans_bfcpyc != nullptr && g_cell == nullptr) {
    int32_t status = 0;
    C_trans_bfcpyc(mode == 1 ? 2 : 12, nw, hpos, dpos, hdr, length, owner, &status);
    return status;
  }
  if (g_cell != nullptr) return read_compound(mode, nw, hpos, dpos, hdr, length, owner);
  // Called on its own: the compound is read as a cell of its own would read it, so a
  // model set's member count (its set record) and its members' curve links are kept.
  Cell local;
  local.mode = mode;
  start_local_cell(&local);
  g_cell = &local;
  int32_t st = read_compound(mode, nw, hpos, dpos, hdr, length, owner);
  g_cell = nullptr;
  return st;
}

