/*
 * store_erase.cpp - the store calls of part erasure: the member erase, the erase of an
 * offset curve with its members, the deletion of data words inside a block, the
 * placement count of part headers and the detail check that lists the containers of a
 * part (nested part headers and details first, the part's own header last) as cells.
 *
 * See DESIGN.md, "Part erasure support".
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqvmi_paste.h"
#include "platform/store/store_internal.h"

using namespace kqs;

namespace {

constexpr int32_t kGtDitto = 2001;
constexpr int32_t kGtTop = 3099;

int32_t data_word(int32_t m, int32_t p, int32_t i) {
  int32_t d = H(m, p + kHData);
  return d > 0 && i >= 0 && i < block_words(m, d) ? D(m, d + 2 + i) : 0;
}

// Members of a container in chain order (its owner words when the chain is broken).
std::vector<int32_t> members_of(int32_t m, int32_t c) {
  std::vector<int32_t> out;
  if (has_chain(m, c)) {
    if (!chain_members(m, c, &out)) {
      chain_repair(m, c);
      out.clear();
      chain_members(m, c, &out);
    }
  }
  return out;
}

}  // namespace

KQ_EXPORT void C_mgers_erasez(const int32_t* e, int32_t* status) { C_mgers_erasee(e, status); }

KQ_EXPORT void kq_store_listbatch(int32_t on) {
  try {
    list_batch(on != 0);
  } catch (...) {
  }
}

KQ_EXPORT void C_meers_delosp(const int32_t* e, int32_t* status) {
  Ep x = live(e);
  if (!x) {
    if (status) *status = kBadPointer;
    return;
  }
  if (gt_of(x.model, x.pos) == 15 && sgt_of(x.model, x.pos) == 2) {
    int32_t parent[2] = {x.model, C_meqry_getparsp(e)};
    if (live(parent)) {
      int32_t n = C_meqry_getoffsp(parent);
      if (n > 0) C_merpl_chgoffsp(parent, n - 1, 0);
    }
  }
  erase_record(x.model, x.pos);
  if (status) *status = kOk;
}

KQ_EXPORT int32_t C_mgers_deldat(const int32_t* e, int32_t length, int32_t offset) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  const int32_t m = x.model, d = H(m, x.pos + kHData);
  const int32_t words = block_words(m, d);
  if (d == 0 || length < 1 || offset < 0 || static_cast<int64_t>(offset) + length > words) return kBadArgument;
  int32_t* data = &D(m, d + 2);
  std::memmove(data + offset, data + offset + length, static_cast<size_t>(words - offset - length) * 4);
  const int32_t old_end = d + words + 1, new_len = words - length + 2;
  D(m, d) = new_len;
  const int32_t freed = d + new_len;  // first word no longer in the block
  if (old_end == mword(m, kMDataEnd)) {
    for (int32_t i = freed; i <= old_end; ++i) D(m, i) = 0;
    mword(m, kMDataEnd) = freed - 1;
  } else if (length >= 2) {
    for (int32_t i = freed; i <= old_end; ++i) D(m, i) = 0;
    D(m, freed) = length;  // an erased block of its own, which the block may take in again
    index_room_left(m, freed);
  } else {
    D(m, freed) = 0;  // a one-word gap, as a shrunk table leaves
  }
  index_extent(m, x.pos);
  return kOk;
}

KQ_EXPORT int32_t C_merpl_chgpacnt(const int32_t* header, int32_t /*add*/) {
  Ep x = live(header);
  return x && gt_of(x.model, x.pos) == kGtPartHeader ? kOk : kBadPointer;
}

// Modes: 1 counts only (count and depth, the cell table is left alone); 2 lists the
// part headers below c (a copy inside the model, whose dittos keep naming their
// details); 3 lists the part headers and the details dittos place (an erasure or a
// transfer into another model). A container reached again through itself (a part
// placed inside its own nest) fails with 300 and leaves the cells empty. Named
// injection point "C_meqry_dtpchk" (the same failure).
KQ_EXPORT int32_t C_meqry_dtpchk(int32_t mode, int32_t /*is_part*/, const int32_t* container, int32_t* count,
                                 int32_t* record, int32_t* depth) {
  if (count) *count = 0;
  if (depth) *depth = 0;
  if (mode < 1 || mode > 3) return kBadArgument;
  Ep x = live(container);
  if (!x) return kBadPointer;
  if (kq_inject_hit("C_meqry_dtpchk")) return kBadArgument;  // a check that fails (tests)
  const int32_t m = x.model, gt = gt_of(m, x.pos);
  if (gt != kGtPartHeader && gt != kGtDetail && gt != kGtView && gt != kGtTop) return kBadArgument;
  // Depth-first, each container once; a container is listed after everything in it.
  struct Frame {
    int32_t c;
    std::vector<int32_t> members;
    size_t next;
    int32_t level;
  };
  // 0 not met, 1 on the current path, 2 listed.
  std::vector<char> seen(static_cast<size_t>(mword(m, kMHeaderEnd) / kRecordWords) + 2, 0);
  std::vector<int32_t> order;
  std::vector<Frame> stack;
  int32_t deepest = 0;
  stack.push_back({x.pos, members_of(m, x.pos), 0, 0});
  seen[static_cast<size_t>(x.pos / kRecordWords)] = 1;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.members.size()) {
      seen[static_cast<size_t>(f.c / kRecordWords)] = 2;
      order.push_back(f.c);
      stack.pop_back();
      continue;
    }
    const int32_t p = f.members[f.next++];
    const int32_t pgt = gt_of(m, p);
    if (pgt != kGtPartElement && pgt != kGtDitto) continue;
    const int32_t inner = data_word(m, p, 11);
    if (!live_at(m, inner)) continue;
    const int32_t igt = gt_of(m, inner);
    if (!((pgt == kGtPartElement && igt == kGtPartHeader) || (pgt == kGtDitto && igt == kGtDetail))) continue;
    auto& s = seen[static_cast<size_t>(inner / kRecordWords)];
    if (s == 1) return kBadArgument;  // placed inside itself
    if (s == 2) continue;
    const int32_t level = f.level + 1;
    deepest = std::max(deepest, level);
    if (mode == 2 && igt == kGtDetail) continue;  // the copy keeps the detail it places
    s = 1;
    stack.push_back({inner, members_of(m, inner), 0, level});
  }
  if (mode != 1) {
    C_cel_frcelall();
    for (int32_t p : order) {
      int32_t cell[kCellWords] = {};
      cell[0] = p;
      cell[2] = gt_of(m, p);
      cell[3] = sgt_of(m, p);
      if (cell[2] == kGtDetail) {
        int32_t ep[2] = {m, p}, st = 1;
        cell[4] = C_meqry_getdtcnt(ep);
        char name[8];
        C_meqry_gtdlnm(1, ep, name, &st);
        std::memcpy(&cell[5], name, 8);  // words 5-6: the detail name (blanks: none)
      }
      if (C_cel_adcelinf(cell) != 0) {
        C_cel_frcelall();
        return kNoMemory;
      }
    }
  }
  if (record) {
    record[0] = static_cast<int32_t>(order.size());
    record[1] = deepest;
  }
  if (count) *count = static_cast<int32_t>(order.size());
  if (depth) *depth = deepest;
  return kOk;
}

KQ_EXPORT int32_t C_merpl_chgdtcnt(const int32_t* detail, int32_t /*count*/) {
  Ep x = live(detail);
  return x && gt_of(x.model, x.pos) == kGtDetail ? kOk : kBadPointer;
}
