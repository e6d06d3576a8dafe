// KQPARTS1: whether a part may be erased as empty, and whether moving one part into
// another would make a part contain itself, directly or through shared copies.
#include <vector>

#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

// Gives 1 only when C_parts_ckeexist reports nothing in the part, its id and description are blank
// and it has no contour. An id or description that cannot be read counts as blank; a failed
// existence check gives 0.
KQ_EXPORT int32_t C_parts_ckdoersp(const int32_t* part_element) {
  if (gt(part_element) != kPartElementType) return 0;
  int32_t exists = 1;
  if (C_parts_ckeexist(part_element, &exists) != kOk || exists != 0) return 0;
  PartsPartId id;
  const int32_t idrc = C_parts_gtpartid(3, part_element, &id);
  if (idrc == kOk && C_parts_spaceid(3, id) != 1) return 0;
  PartsDescription d;
  if (C_parts_gtdesc(2, part_element, &d) == kOk && C_parts_spacedsc(&d) != 1) return 0;
  Ptr h = header_of(part_element);
  return C_meqry_gtcntptr(h.ep()) == 0 ? 1 : 0;
}

// The verdict is in illegal, not in the return code: a move between models returns kOk with
// illegal 1.
KQ_EXPORT int32_t C_parts_ilogmove(const int32_t* target, const int32_t* moved, int32_t* illegal) {
  if (illegal) *illegal = 0;
  if (target == nullptr || moved == nullptr) return kBadPointer;
  if (target[0] != moved[0]) {
    if (illegal) *illegal = 1;
    return kOk;
  }
  Ptr th, mh;
  if (const int32_t rc = C_parts_ckpaptr(target, th.ep()); rc != kOk) return rc;
  if (const int32_t rc = C_parts_ckpaptr(moved, mh.ep()); rc != kOk) return rc;
  // Overwrites chain 0. Its first record is the moved header itself, so moving a part into itself
  // is caught too.
  if (C_parts_gtnestpa(2, 0, mh.ep(), 0) != kOk) {
    C_parts_clrarea(1);
    return kSystem;
  }
  // The target's header and every header enclosing the target.
  std::vector<int32_t> enclosing{th.p()};
  // The size bound ends the climb should the owners form a loop.
  for (Ptr o = owner_of(target); gt(o.ep()) == kPartHeaderType && enclosing.size() <= kMaxNestLevel + 1;) {
    enclosing.push_back(o.p());
    Ptr pe = element_of(o.ep());
    if (!valid(pe.ep())) break;
    o = owner_of(pe.ep());
  }
  bool bad = false;
  for (int32_t r = C_parts_gethead(0); r != 0 && !bad;) {
    const PartsAreaRecord* rec = kq_parts_rec(r);
    if (rec == nullptr || rec->pos == 0) break;
    Ptr h(moved[0], rec->pos);
    if (h.p() == th.p()) bad = true;
    Ptr set;
    // Copies share their content. With target T inside A, enclosing is {T, A}; if the moved part
    // holds B and B's set also has A, the move would put B inside itself.
    if (!bad && C_mgqry_getpar(h.ep(), 1, 1, set.ep()) == 0 && gt(set.ep()) == kGtModelSet) {
      Ptr member;
      for (int32_t k = 1; !bad && C_meqry_getmem(set.ep(), 1, k, member.ep()) == 0 && member.p() != 0; ++k)
        for (int32_t e : enclosing) bad = bad || member.p() == e;
    }
    r = rec->next;
  }
  // The argument is a bit mask: 1 clears chain 0.
  C_parts_clrarea(1);
  if (illegal) *illegal = bad ? 1 : 0;
  return kOk;
}
