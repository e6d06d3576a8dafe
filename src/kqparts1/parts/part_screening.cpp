// KQPARTS1: screening of parts before they are registered into the global library.
//
//   C_parts_huntdsrp  every part of the drawing (nest list in chain 0): a top part is
//                     taken whole or not at all; accepted records go to chain 1
//   C_parts_rmshpart  a nest list without the second and later copies of shared sets
//
// Mask bits: 1 ditto (51), 2 reference part (56), 4 symbol (52), 8 blank id (53),
// 16 global part (55), 32 shared copies dropped first. The last refusal is reported.
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqparts_nav.h"
#include "kq/md_slot.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

// Screens the parts of a nest list, or those of the temporary sub-group, against a refusal mask.
// Both entry points read chain 0, ask screen_part about one part at a time and write the accepted
// records to chain 1. C_parts_huntdsrp decides per top part with its nested parts.
// C_parts_huntdsp2 empties the sub-group from the deepest level upwards, collects in chain 2, then
// rebuilds the sub-group and chain 1 from that. The chains are shared state: a record with
// position 0 ends a list, so target chains are cleared before they are filled.
constexpr int32_t kGtSymbol = 2002;
constexpr int32_t kMaskBits = 1 | 2 | 4 | 8 | 16 | 32;

PartsAreaRecord& rec(int32_t h) { return *kq_parts_rec(h); }

struct Words {
  int32_t pos, nchild, level, flags;
};

// The code refusing one part under the mask (0 accepted); id gets the part's id.
int32_t screen_part(int32_t mask, const Ptr& header, PartsPartId* id) {
  const Ptr pe = element_of(header.ep());
  // The id test runs before the element walk, so a part that has a blank id and also holds a ditto
  // gives 53, not 51. The id handed back is set to spaces with full lengths, since there may be
  // none to read.
  if (mask & 8) {
    PartsPartId pid{};
    const int32_t rc = C_parts_gtpartid(3, pe.ep(), &pid);
    if (rc == kNoPartId || (rc == kOk && C_parts_spaceid(3, pid) == 1)) {
      std::memset(pid.number, ' ', 16);
      std::memset(pid.sub, ' ', 4);
      pid.number_length = 16;
      pid.sub_length = 4;
      *id = pid;
      return 53;
    }
  }
  C_meqry_stnexte(header.ep());
  Ptr prev, e;
  int32_t code = 0;
  // The walk stops at the first element that refuses the part, so element order decides between
  // 51, 52, 55 and 56.
  while (code == 0 && C_mgqry_nexte(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    const int32_t t = gt(e.ep());
    if (t == kGtDitto && (mask & 1)) code = 51;
    else if (t == kGtSymbol && (mask & 4) && C_mgqry_getsgt(e.ep()) <= 1) code = 52;
    else if (t == kPartElementType) {
      const int32_t k = C_mgqry_getsgt(e.ep());
      if (k == kReference && (mask & 2)) code = 56;
      else if ((k == kGlobal || k == kGlobalParametric) && (mask & 16)) code = 55;
    }
  }
  if (code != 0) C_parts_gtpartid(3, pe.ep(), id);
  return code;
}

// Appends a record after `write` (the chain's last used record, 0 for none yet).
bool append(int32_t chain, int32_t* write, const Words& w) {
  // Records left from earlier use are filled again before new ones are requested. Callers give the
  // chain a head before the first append, and clear the chain, because nothing here marks the
  // record after the new one as the end.
  int32_t r = *write == 0 ? C_parts_gethead(chain) : rec(*write).next;
  if (r == 0) {
    int32_t cursor = *write;
    if (C_parts_getarea(&cursor) != kOk) return false;
    r = rec(*write).next;
  }
  PartsAreaRecord& t = rec(r);
  t.pos = w.pos;
  t.nchild = w.nchild;
  t.level = w.level;
  t.flags = w.flags;
  *write = r;
  return true;
}

}  // namespace

// Works on the chain in place: the first record met of each shared set stays and the set's other
// members are dropped. With positions 10, 20, 30 and a set of 10 and 30, keep holds 10 and 20, and
// the third record gets position 0.
KQ_EXPORT void C_parts_rmshpart(int32_t chain) {
  const int32_t head = C_parts_gethead(chain);
  if (head == 0) return;
  const int32_t model = MD.current;
  std::vector<PartsAreaRecord*> recs;
  for (int32_t r = head; r != 0 && rec(r).pos != 0; r = rec(r).next) recs.push_back(&rec(r));
  std::unordered_set<int32_t> dropped;
  std::vector<Words> keep;
  for (PartsAreaRecord* r : recs) {
    if (dropped.count(r->pos)) continue;
    // Copied by value, because the rewrite below overwrites the same records that recs points to.
    keep.push_back({r->pos, r->nchild, r->level, r->flags});
    Ptr h(model, r->pos), set;
    if (gt(h.ep()) != kPartHeaderType || C_mgqry_getstptr(h.ep()) == 0) continue;
    if (C_mgqry_getpar(h.ep(), 1, 1, set.ep()) != 0 || set.p() == 0) continue;
    const int32_t n = C_meqry_memcnt(set.ep());
    for (int32_t i = 1; i <= n; ++i) {
      Ptr m;
      if (C_meqry_getmem(set.ep(), 1, i, m.ep()) == 0 && m.p() != 0 && m.p() != r->pos) dropped.insert(m.p());
    }
  }
  // The records kept first, in their order; the dropped ones cleared behind them.
  size_t i = 0;
  for (PartsAreaRecord* r : recs) {
    if (i < keep.size()) {
      r->pos = keep[i].pos;
      r->nchild = keep[i].nchild;
      r->level = keep[i].level;
      r->flags = keep[i].flags;
    } else {
      // Position 0 alone ends the list; the other fields keep their old values and must not be
      // read.
      r->pos = 0;
    }
    ++i;
  }
}

// An empty chain 0 gives kOk before chain 1 is touched. A refusal code does not mean that chain 1
// is empty: groups that passed are still listed there.
KQ_EXPORT int32_t C_parts_huntdsrp(int32_t mask, PartsPartId* id_out, int32_t* pe_out) {
  if ((mask & kMaskBits) == 0) return kBadArgument;
  const int32_t head0 = C_parts_gethead(0);
  if (head0 == 0 || rec(head0).pos == 0) return kOk;
  if (C_parts_gethead(1) == 0) {
    int32_t h = 0;
    if (C_parts_getarea(&h) != kOk) return kSystem;
    C_parts_sethead(1, h);
  }
  C_parts_clrarea(2);
  ClassSave classes;
  C_mgoper_sttrvs(6, 0, 0, 0, 0, 0, 0, 0, 0);
  ContextSave context;
  // This shortens the caller's chain 0 itself, not a copy.
  if (mask & 32) C_parts_rmshpart(0);
  const int32_t model = MD.current;
  // The part records of chain 0, top parts with their nested parts after them.
  std::vector<Words> list;
  for (int32_t r = C_parts_gethead(0); r != 0 && rec(r).pos != 0; r = rec(r).next) {
    Ptr h(model, rec(r).pos);
    if (gt(h.ep()) != kPartHeaderType) continue;
    list.push_back({rec(r).pos, rec(r).nchild, rec(r).level, rec(r).flags});
  }
  int32_t result = kOk, write = 0;
  Ptr holder;
  // Each round takes one group: a record and the following ones with a level above 1. Levels 1, 2,
  // 3, 1 give the groups 0 to 2 and 3 alone.
  for (size_t s = 0; s < list.size();) {
    size_t e = s + 1;
    while (e < list.size() && list[e].level > 1) ++e;
    Ptr top(model, list[s].pos), tpe = element_of(top.ep());
    int32_t kind = 0;
    C_parts_ckphkind(top.ep(), &kind);
    // A reference part at the top is passed over with its whole group, neither accepted nor
    // reported.
    if (kind != kReference) {
      Ptr o = owner_of(tpe.ep());
      // Consecutive groups with the same owner skip the activation.
      if (!(o == holder)) {
        if (gt(o.ep()) == kGtDetail) C_mgoper_activd(1, o.ep());
        else C_mgoper_activv(o.ep());
        holder = o;
      }
      bool refused = false;
      // The whole group is screened before anything is appended, so a refused nested part leaves
      // no record of its top part behind.
      for (size_t k = s; k < e && !refused; ++k) {
        Ptr h(model, list[k].pos);
        PartsPartId id{};
        const int32_t code = screen_part(mask, h, &id);
        if (code != 0) {
          result = code;
          if (id_out) *id_out = id;
          Ptr pe = element_of(h.ep());
          if (pe_out) {
            pe_out[0] = pe.m();
            pe_out[1] = pe.p();
          }
          refused = true;
        }
      }
      if (!refused) {
        for (size_t k = s; k < e; ++k) {
          if (!append(1, &write, list[k])) {
            C_parts_clrarea(2);
            return kSystem;
          }
        }
      }
    }
    s = e;
  }
  return result;
}

namespace {

// Chain 0's part records by header position.
std::unordered_map<int32_t, Words> chain0_records() {
  // If a position occurs twice, emplace keeps the first record.
  std::unordered_map<int32_t, Words> out;
  for (int32_t r = C_parts_gethead(0); r != 0 && rec(r).pos != 0; r = rec(r).next)
    out.emplace(rec(r).pos, Words{rec(r).pos, rec(r).nchild, rec(r).level, rec(r).flags});
  return out;
}

// Returns a snapshot, so callers can delete from the sub-group while looping over it.
std::vector<Ptr> subgroup() {
  std::vector<Ptr> out;
  Ptr prev, e;
  while (C_group_sbnxttmp(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    out.push_back(e);
  }
  return out;
}

}  // namespace

// Finds the sub-group part with the highest level in chain 0. Ties go to the first one met, parts
// without a chain-0 record are ignored, and zeros mean that none is left.
KQ_EXPORT void C_parts_gtmxlvpa(int32_t* pe_out, int32_t* header_out) {
  if (pe_out) pe_out[0] = pe_out[1] = 0;
  if (header_out) header_out[0] = header_out[1] = 0;
  const auto levels = chain0_records();
  int32_t best = 0;
  for (const Ptr& e : subgroup()) {
    if (gt(e.ep()) != kPartElementType) continue;
    Ptr h = header_of(e.ep());
    auto it = levels.find(h.p());
    if (it == levels.end() || it->second.level <= best) continue;
    best = it->second.level;
    if (pe_out) {
      pe_out[0] = e.m();
      pe_out[1] = e.p();
    }
    if (header_out) {
      header_out[0] = h.m();
      header_out[1] = h.p();
    }
  }
}

// Takes a refused part out of the sub-group, then follows C_parts_gtnxpart from header to header
// while the parts are local. Parts removed here are no longer found by C_parts_gtmxlvpa, so they
// are never screened or accepted. The guard bounds the climb.
KQ_EXPORT void C_parts_rmtmppa(const int32_t* header) {
  if (header == nullptr) return;
  Ptr h(header[0], header[1]);
  for (int32_t guard = 0; guard <= kMaxNestLevel && h.p() != 0; ++guard) {
    C_parts_paelmbrt(1, 1, h.ep());
    Ptr pe = element_of(h.ep());
    C_group_sbdeltmp(pe.ep());
    Ptr upe, uh;
    const int32_t rc = C_parts_gtnxpart(2, 2, h.ep(), upe.ep(), uh.ep());
    if ((rc != kOk && rc != kNoHit) || uh.p() == 0) break;
    int32_t k = 0;
    C_parts_ckphkind(uh.ep(), &k);
    if (k != kLocal && k != kLocalParametric) break;
    h = uh;
  }
}

KQ_EXPORT void C_parts_rmshpart_sbgroup() {
  const int32_t model = MD.current;
  std::unordered_set<int32_t> removed;
  for (const Ptr& e : subgroup()) {
    // The snapshot still lists parts deleted during this loop; without this test a dropped copy
    // would in turn remove the one that was kept.
    if (removed.count(e.p()) || gt(e.ep()) != kPartElementType) continue;
    Ptr h = header_of(e.ep()), set;
    if (C_mgqry_getstptr(h.ep()) == 0 || C_mgqry_getpar(h.ep(), 1, 1, set.ep()) != 0 || set.p() == 0) continue;
    const int32_t n = C_meqry_memcnt(set.ep());
    for (int32_t i = 1; i <= n; ++i) {
      Ptr m;
      if (C_meqry_getmem(set.ep(), 1, i, m.ep()) != 0 || m.p() == 0 || m.p() == h.p()) continue;
      Ptr mpe = element_of(Ptr(model, m.p()).ep());
      if (mpe.p() == 0 || C_group_sbinqtmp(mpe.ep()) != 1) continue;
      C_parts_paelmbrt(1, 1, m.ep());
      C_group_sbdeltmp(mpe.ep());
      removed.insert(mpe.p());
    }
  }
}

KQ_EXPORT int32_t C_parts_huntdsp2(int32_t mask, PartsPartId* id_out, int32_t* pe_out) {
  if ((mask & kMaskBits) == 0) return kBadArgument;
  const int32_t head0 = C_parts_gethead(0);
  if (head0 == 0 || rec(head0).pos == 0) return kOk;
  for (int32_t chain : {1, 2}) {
    if (C_parts_gethead(chain) == 0) {
      int32_t h = 0;
      if (C_parts_getarea(&h) != kOk) return kSystem;
      C_parts_sethead(chain, h);
    }
  }
  C_parts_clrarea(2 | 4);
  int32_t usable = 0;
  C_group_sbchktmp(&usable);
  // For other states the function ends with kOk, chains 1 and 2 already cleared.
  if (usable != 1 && usable != 2 && usable != 4) return kOk;
  const auto records = chain0_records();
  int32_t result = kOk, write2 = 0;
  {
    ClassSave classes;
    C_mgoper_sttrvs(6, 0, 0, 0, 0, 0, 0, 0, 0);
    ContextSave context;
    if (mask & 32) C_parts_rmshpart_sbgroup();
    for (;;) {
      Ptr pe, h;
      C_parts_gtmxlvpa(pe.ep(), h.ep());
      if (pe.p() == 0) break;
      PartsPartId id{};
      const int32_t code = screen_part(mask, h, &id);
      if (code != 0) {
        result = code;
        if (id_out) *id_out = id;
        if (pe_out) {
          pe_out[0] = pe.m();
          pe_out[1] = pe.p();
        }
        C_parts_rmtmppa(h.ep());
      } else {
        // The lookup cannot fail, because C_parts_gtmxlvpa picks only parts whose header is in
        // chain 0, and chain 0 does not change here.
        if (!append(2, &write2, records.at(h.p()))) {
          C_parts_clrarea(4);
          return kSystem;
        }
      }
      C_group_sbdeltmp(pe.ep());  // taken out in every case, so the loop ends
    }
  }
  // The sub-group holds exactly the accepted parts; chain 1 lists them in chain-0 order.
  std::unordered_set<int32_t> accepted;
  for (int32_t r = C_parts_gethead(2); r != 0 && rec(r).pos != 0; r = rec(r).next) accepted.insert(rec(r).pos);
  // The loop above has used up the sub-group, so it is filled again from chain 2.
  C_group_sbclrtmp();
  const int32_t model = MD.current;
  for (int32_t r = C_parts_gethead(2); r != 0 && rec(r).pos != 0; r = rec(r).next) {
    Ptr pe = element_of(Ptr(model, rec(r).pos).ep());
    C_group_sbaddtmp(pe.ep());
  }
  int32_t write1 = 0;
  // Chain 2 runs from the deepest level up. If chain 0 holds 10, 20, 30 at levels 1, 2, 3 and all
  // pass, chain 2 holds 30, 20, 10, and this walk restores 10, 20, 30.
  for (int32_t r = C_parts_gethead(0); r != 0 && rec(r).pos != 0; r = rec(r).next) {
    if (!accepted.count(rec(r).pos)) continue;
    if (!append(1, &write1, Words{rec(r).pos, rec(r).nchild, rec(r).level, rec(r).flags})) {
      C_parts_clrarea(2 | 4);
      return kSystem;
    }
  }
  // Chain 2 was working space; the result is chain 1 and the sub-group.
  C_parts_clrarea(4);
  return result;
}
