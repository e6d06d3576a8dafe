// KQPARTS1: shared sets of local parts and moving a part into another container.
//
//   C_parts_adshared  two copies of a part and their nested local parts, pair by pair,
//                     become members of shared sets (type 3011, kind 3)
//   C_parts_rmshared  a part leaves its shared set
//   C_parts_associmv  a part moves into another part, view, detail or container
//
// A pair whose set or member cannot be had takes back only the set made for it; the
// status of every member change is checked.
#include "kq/kqparts_nav.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqparts1.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

PartsAreaRecord& rec(int32_t h) { return *kq_parts_rec(h); }
bool local_kind(int32_t k) { return k == kLocal || k == kLocalParametric; }

// The shared set of a header: its first parent when that is a 3011 set.
Ptr first_set(const Ptr& header) {
  Ptr set;
  if (C_mgqry_getstptr(header.ep()) == 0) return Ptr();
  if (C_mgqry_getpar(header.ep(), 1, 1, set.ep()) != 0 || gt(set.ep()) != kGtModelSet) return Ptr();
  return set;
}

// A member of some set: a set pointer naming a set list that still holds a set (the
// store keeps an emptied list, so the pointer alone does not tell).
bool in_a_set(const Ptr& header) {
  Ptr set;
  return C_mgqry_getstptr(header.ep()) != 0 && C_mgqry_getpar(header.ep(), 1, 1, set.ep()) == 0 && set.p() != 0;
}

struct ChainsCleared {
  ~ChainsCleared() { C_parts_clrarea(3); }
};

}  // namespace

KQ_EXPORT int32_t C_parts_adshared(const int32_t* a, const int32_t* b) {
  Ptr ha, hb;
  if (const int32_t rc = C_parts_ckpaptr(a, ha.ep()); rc != kOk) return rc;
  if (const int32_t rc = C_parts_ckpaptr(b, hb.ep()); rc != kOk) return rc;
  Ptr ta, tb;
  C_parts_gttoppa(a, ta.ep());
  C_parts_gttoppa(b, tb.ep());
  if (ta.p() == 0) ta = Ptr(a[0], a[1]);
  if (tb.p() == 0) tb = Ptr(b[0], b[1]);
  if (!(owner_of(ta.ep()) == owner_of(tb.ep()))) return kOk;

  if (C_parts_gtnestpa(2, 0, ha.ep(), 0) != kOk) return kSystem;
  if (C_parts_cpchain(0, 1) != kOk) {
    C_parts_clrarea(3);
    return kSystem;
  }
  for (int32_t r0 = C_parts_gethead(0), r1 = C_parts_gethead(1); r0 != 0 && r1 != 0;
       r0 = rec(r0).next, r1 = rec(r1).next) {
    rec(r1).pos = rec(r0).pos;
    if (rec(r0).pos == 0) break;
  }
  C_parts_clrarea(1);
  if (C_parts_gtnestpa(2, 0, hb.ep(), 0) != kOk) {
    C_parts_clrarea(2);
    return kSystem;
  }
  ChainsCleared cleared;
  ContextSave context;
  for (int32_t rb = C_parts_gethead(0), ra = C_parts_gethead(1); rb != 0 && rec(rb).pos != 0;
       rb = rec(rb).next, ra = ra ? rec(ra).next : 0) {
    if (ra == 0 || rec(ra).pos == 0) break;  // A's list ended first
    Ptr pa(a[0], rec(ra).pos), pb(b[0], rec(rb).pos);
    if (in_a_set(pb)) return kBadPointer;
    int32_t ka = 0, kb = 0;
    C_parts_ckphkind(pa.ep(), &ka);
    C_parts_ckphkind(pb.ep(), &kb);
    if (!local_kind(ka) || !local_kind(kb)) continue;
    Ptr set = first_set(pa);
    bool made = false;
    if (set.p() == 0) {
      int32_t st = 1, scratch = 0;
      {
        TargetSave target;
        int32_t kind = 0, c[2] = {0, 0}, x = 0, y = 0;
        C_meqry_getvdp(&kind, c, &x, &y);
        if (kind == 0 || c[0] != a[0]) {  // no current view or detail: the model's top level
          c[0] = a[0];
          c[1] = 0;
        }
        C_mecrt_ststoelm(c);
        C_mecrt_makset(kGtModelSet, 3, 2, &scratch, set.ep(), &st);
      }
      if (st != 0) return kModelFull;
      made = true;
      C_merpl_addmem(set.ep(), 1, 0, pa.ep(), &st);
      if (st != 0) {
        C_meers_setdel(set.ep());
        C_meers_delset(set.ep());
        return kModelFull;
      }
    }
    int32_t st = 1;
    C_merpl_addmem(set.ep(), 1, 0, pb.ep(), &st);
    if (st != 0) {
      if (made) {
        C_meers_setdel(set.ep());
        C_meers_delset(set.ep());
      }
      return kModelFull;
    }
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_rmshared(const int32_t* part_element) {
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  Ptr set = first_set(h);
  if (set.p() == 0) return kOk;
  int32_t st = 1;
  C_meers_delmem(set.ep(), h.ep(), &st);
  return st == 0 ? kOk : kModelFull;
}

KQ_EXPORT int32_t C_parts_associmv(const int32_t* target, const int32_t* part_element) {
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  if (target == nullptr || !valid(target)) return kBadPointer;
  const int32_t tt = gt(target);
  if (tt != kPartHeaderType && !is_top_container(tt)) return kBadPointer;
  // Chains link positions of one model only.
  if (target[0] != part_element[0]) return kIllegalMove;
  int32_t count = 0, depth = 0;
  {
    ContextSave context;
    if (C_meqry_dtpchk(3, 1, h.ep(), &count, nullptr, &depth) != 0) return C_parts_dsperror(2);
    if (const int32_t rc = C_parts_cknestpa(target, depth); rc != kOk) return rc;
  }
  if (tt == kPartHeaderType) {
    Ptr tpe = element_of(target);
    int32_t illegal = 0;
    if (const int32_t rc = C_parts_ilogmove(tpe.ep(), part_element, &illegal); rc != kOk) return rc;
    if (illegal) return kIllegalMove;
  }
  // The store unlinks the part element from its owner's chain and links it at the end
  // of the target's chain.
  return C_mgrpl_chgvwptr(part_element, target[1]) == 0 ? kOk : kIllegalMove;
}

KQ_EXPORT int32_t C_parts_ctsbpart(int32_t kind, const int32_t* owner, const double* placement, int32_t* out) {
  if (out) out[0] = out[1] = 0;
  if (kind != kLocal && kind != kReference) return kBadArgument;
  Ptr h;
  if (const int32_t rc = C_parts_createph(1, kind, placement, h.ep()); rc != kOk) return rc;
  Ptr pe;
  if (const int32_t rc = C_parts_createp(kind, h.ep(), owner, placement, pe.ep()); rc != kOk) {
    C_parts_eraseph(1, h.ep());
    return rc;
  }
  if (out) {
    out[0] = pe.m();
    out[1] = pe.p();
  }
  return kOk;
}
