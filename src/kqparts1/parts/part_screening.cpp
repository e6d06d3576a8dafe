// KQPARTS1: screening of parts before they are registered into the global library.
//
//   C_parts_huntdsrp  every part of the drawing (nest list in chain 0): a top part is
//                     taken whole or not at all; accepted records go to chain 1
//   C_parts_rmshpart  a nest list without the second and later copies of shared sets
//
// Mask bits: 1 ditto (51), 2 reference part (56), 4 symbol (52), 8 blank id (53),
// 16 global part (55), 32 shared copies dropped first. The last refusal is reported.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts_nav.h"
#include "kq/md_slot.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

constexpr int32_t kGtSymbol = 2002;
constexpr int32_t kMaskBits = 1 | 2 | 4 | 8 | 16 | 32;

PartsAreaRecord& rec(int32_t h) { return *kq_parts_rec(h); }

struct Words {
  int32_t pos, nchild, level, flags;
};

// The code refusing one part under the mask (0 accepted); id gets the part's id.
int32_t screen_part(int32_t mask, const Ptr& header, PartsPartId* id) {
  const Ptr pe = element_of(header.ep());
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
      r->pos = 0;
    }
    ++i;
  }
}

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
  for (size_t s = 0; s < list.size();) {
    size_t e = s + 1;
    while (e < list.size() && list[e].level > 1) ++e;
    Ptr top(model, list[s].pos), tpe = element_of(top.ep());
    int32_t kind = 0;
    C_parts_ckphkind(top.ep(), &kind);
    if (kind != kReference) {
      Ptr o = owner_of(tpe.ep());
      if (!(o == holder)) {
        if (gt(o.ep()) == kGtDetail) C_mgoper_activd(1, o.ep());
        else C_mgoper_activv(o.ep());
        holder = o;
      }
      bool refused = false;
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
