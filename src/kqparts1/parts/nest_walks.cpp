// KQPARTS1: nesting walks and the target part.
//
//   C_parts_gtnestpa  level-order nest list below a part header, view, detail or top
//                     container, into one of the chains 0 to 4
//   C_parts_gtnestp2  the whole model in chain 0: each view, then each detail, with its
//                     parts in tree order
//   C_parts_gttoppa   the outermost part element holding an element
//   C_parts_settarpa / gettarpa  the target part mark (work bit 2), unique per model
//
// A walk costs what it visits: one member-chain step per member of each listed
// container, one record per part found.
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/md_slot.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

constexpr int32_t kTargetBit = 2;
// Levels a list never goes beyond: details placed by dittos inside themselves would
// otherwise make it endless.
constexpr int32_t kLevelGuard = 1000;

// A cursor on a chain: the record's handle and the record itself, looked up once when
// the cursor steps (records never move: their blocks are kept for the process).
struct Cursor {
  int32_t h;
  PartsAreaRecord* r;
  explicit Cursor(int32_t handle) : h(handle), r(kq_parts_rec(handle)) {}
  // Steps to the record after this one, adding a block after it when it has none; false
  // without memory (the cursor stays).
  bool step() {
    if (r->next == 0) {
      int32_t cursor = h;
      if (C_parts_getarea(&cursor) != kOk) return false;
    }
    h = r->next;
    r = kq_parts_rec(h);
    return true;
  }
};

// The header at pos is a member of a model set with more than one member (as
// C_parts_ckshared asks it of the part element placing it).
bool shared_header(int32_t model, int32_t pos) {
  Ptr h(model, pos), set, second;
  return C_mgqry_getpar(h.ep(), 1, 1, set.ep()) == 0 && C_mgqry_getgt(set.ep()) == kGtModelSet &&
         C_meqry_getmem(set.ep(), 1, 2, second.ep()) == 0 && second.p() != 0;
}

// The list visits its containers level by level, and the containers of one level lie far
// apart in the model's areas (each tower of parts where it was made), so every container
// the walk enters waits on memory. The records of the container two steps ahead and the
// data block of the one next are asked for before they are walked, so those waits
// overlap the walk of the current one. A hint only: nothing is read for the list.
void prefetch_container(int32_t model, int32_t pos, bool data) {
  constexpr int32_t kWords = 12 * 12;  // the header and the records made after it
  const int32_t* h = kq_md_area(model, 0);
  if (h == nullptr || pos < 1 || pos - 1 + kWords > kq_md_capacity(model, 0)) return;
  for (int32_t k = 0; k < kWords; k += 16) __builtin_prefetch(h + pos - 1 + k);
  if (!data) return;
  const int32_t d = h[pos - 1 + 7];  // the data block (header word 8)
  const int32_t* w = kq_md_area(model, 1);
  if (w == nullptr || d < 1 || d + kWords > kq_md_capacity(model, 1)) return;
  for (int32_t k = 0; k < kWords; k += 16) __builtin_prefetch(w + d + k);
}

void prefetch_ahead(int32_t model, const PartsAreaRecord& read) {
  const PartsAreaRecord* one = kq_parts_rec(read.next);
  if (one == nullptr || one->pos == 0) return;
  prefetch_container(model, one->pos, true);
  const PartsAreaRecord* two = kq_parts_rec(one->next);
  if (two != nullptr && two->pos != 0) prefetch_container(model, two->pos, false);
}

bool taken(int32_t mode, int32_t type, bool in_reference_header) {
  switch (mode) {
    case 1: return type == kGtDitto;
    case 2: return type == kPartElementType;
    case 3: return type == kGtDitto || type == kPartElementType;
    case 4: return type == kPartElementType && !in_reference_header;
    default: return false;
  }
}

}  // namespace

KQ_EXPORT int32_t C_parts_gtnestpa(int32_t mode, int32_t chain, const int32_t* start, int32_t limit) {
  if (mode < 1 || mode > 4 || limit < 0 || limit > kMaxNestLevel || chain < 0 || chain > 4) return kBadArgument;
  if (start == nullptr) return kBadPointer;
  int32_t check = C_parts_ckphptr(start, nullptr);
  if (check == kNotPartHeader) {
    if (!is_top_container(gt(start))) return kBadPointer;
  } else if (check != kOk) {
    return check;
  }
  C_parts_clrarea(1 << chain);
  int32_t head = C_parts_gethead(chain);
  if (head == 0) {
    if (C_parts_getarea(&head) != kOk) return kSystem;
    C_parts_sethead(chain, head);
  }
  const int32_t model = start[0];
  Cursor write(head), read(head);
  read.r->pos = start[1];
  int32_t level = 1, left = 0, next_level = 0, status = kOk;
  // Part headers listed so far, by record number (the model's header capacity).
  std::vector<char> listed(static_cast<size_t>(kq_md_capacity(model, 0) / 12) + 1, 0);
  if (start[1] >= 1 && static_cast<size_t>((start[1] - 1) / 12) < listed.size()) listed[static_cast<size_t>((start[1] - 1) / 12)] = 1;
  {
    TraversalSave traversal(model);
    ClassSave classes;
    C_mgoper_sttrvs(6, 0, 0, 0, 0, 0, 0, 0, 0);
    ContextSave context;
    for (;;) {
      prefetch_ahead(model, *read.r);
      Ptr container(model, read.r->pos);
      const bool in_reference = gt(container.ep()) == kPartHeaderType &&
                                C_mgqry_getsgt(container.ep()) == kReference;
      C_meqry_stnexte(container.ep());
      Ptr cur, next;
      while (C_mgqry_nexte(cur.ep(), next.ep()) == 0 && next.p() != 0) {
        cur = next;
        const int32_t type = C_mgqry_getgt(cur.ep());
        if (!taken(mode, type, in_reference)) continue;
        const int32_t pos = type == kGtDitto ? C_meqry_getdthdr(cur.ep()) : C_meqry_getpahdr(cur.ep());
        if (pos == 0) continue;  // places nothing: nothing to list
        if (type == kPartElementType) {
          // A part element left naming an erased header places nothing either.
          Ptr placed(model, pos);
          int32_t st = 1;
          C_mgqry_ptrchk(placed.ep(), &st);
          if (st != 0 || C_mgqry_getgt(placed.ep()) != kPartHeaderType) continue;
        }
        // A part header is listed once: one placed again (a part element left naming a
        // record that a later header took) would make the list go round.
        if (type == kPartElementType) {
          const auto r = static_cast<size_t>((pos - 1) / 12);
          if (pos < 1 || r >= listed.size() || listed[r]) continue;
          listed[r] = 1;
        }
        if (!write.step()) {
          status = kSystem;
          break;
        }
        read.r->nchild += 1;
        PartsAreaRecord& r = *write.r;
        r.level = level;
        r.flags = type == kPartElementType && shared_header(model, pos) ? 1 : 0;
        r.pos = pos;
      }
      if (status != kOk) break;
      if (--left <= 0) {
        ++level;
        left = read.r->nchild + next_level;
        next_level = 0;
      } else {
        next_level += read.r->nchild;
      }
      if (!read.step()) {
        status = kSystem;
        break;
      }
      if (read.r->pos == 0) break;
      if ((limit != 0 && level > limit) || level > kLevelGuard) break;
    }
  }
  return status;
}

KQ_EXPORT int32_t C_parts_gtnestp2(int32_t mode, int32_t model, int32_t limit) {
  if (mode < 1 || mode > 4 || limit < 0 || limit > kMaxNestLevel) return kBadArgument;
  if (!kq_md_valid(model)) return kBadPointer;
  int32_t head = C_parts_gethead(0);
  if (head == 0) {
    if (C_parts_getarea(&head) != kOk) return kSystem;
    C_parts_sethead(0, head);
  }
  Cursor write(head);
  C_parts_clrarea(1);
  const int32_t active = MD.active, current = MD.current;
  int32_t status = kOk;
  {
    TraversalSave traversal(model);
    C_mltmi_micrnt(model);
    for (int pass = 0; pass < 2 && status == kOk; ++pass) {
      Ptr first, prev, cur;
      for (;;) {
        const int32_t rc = pass == 0 ? C_meqry_nextv(prev.ep(), cur.ep()) : C_meqry_nextd(prev.ep(), cur.ep());
        if (rc != 0 || cur.p() == 0 || cur == first) break;
        if (first.p() == 0) first = cur;
        status = C_parts_gtnestpa(mode, 1, cur.ep(), limit);
        if (status == kOk) status = C_parts_chgorder(1);
        for (const PartsAreaRecord* s = kq_parts_rec(C_parts_gethead(1)); status == kOk && s != nullptr;
             s = kq_parts_rec(s->next)) {
          if (s->pos == 0) break;
          PartsAreaRecord& t = *write.r;
          t.pos = s->pos;
          t.nchild = s->nchild;
          t.level = s->level;
          t.flags = s->flags;
          t.aux[0] = s->aux[0];
          t.aux[1] = s->aux[1];
          if (!write.step()) status = kSystem;
        }
        C_parts_clrarea(2);
        if (status != kOk) break;
        prev = cur;
      }
    }
    C_mltmi_miactv(active);
    C_mltmi_micrnt(current);
  }
  return status;
}

KQ_EXPORT void C_parts_gttoppa(const int32_t* element, int32_t* out) {
  if (out == nullptr) return;
  out[0] = out[1] = 0;
  if (element == nullptr) return;
  Ptr cur(element[0], element[1]);
  for (int32_t guard = 0; guard <= kMaxNestLevel * 4; ++guard) {
    Ptr o = owner_of(cur.ep());
    if (gt(o.ep()) != kPartHeaderType) break;
    Ptr pe = element_of(o.ep());
    if (!valid(pe.ep())) break;
    cur = pe;
  }
  out[0] = cur.m();
  out[1] = cur.p();
}

KQ_EXPORT void C_parts_settarpa(const int32_t* part_element) {
  if (part_element == nullptr) return;
  const int32_t current = MD.current;
  if (C_mltmi_micrnt(part_element[0]) != 0) return;
  C_mgrpl_clrwrkb(kTargetBit);
  C_mgrpl_chgworkb(kTargetBit, 1, part_element);
  C_mltmi_micrnt(current);
}

// The model is the one the element argument names on entry (its only caller passes the
// marked part element itself); the result names the same model.
KQ_EXPORT int32_t C_parts_gettarpa(int32_t /*model*/, int32_t* element) {
  if (element == nullptr) return kNotSelectable;
  const int32_t current = MD.current;
  const int32_t model = element[0];
  if (C_mltmi_micrnt(model) != 0) return kNotSelectable;
  element[0] = element[1] = 0;
  const int32_t end = MODEL.w[4];
  for (int32_t p = 1; p + 11 <= end; p += 12) {
    if ((kq_md4h(p + 3) & (1 << kTargetBit)) == 0) continue;
    element[0] = model;
    element[1] = p;
    C_group_extend((p + 3) / 12);
    kq_md_store(0, p + 3, 0);
    break;
  }
  C_mltmi_micrnt(current);
  return element[1] == 0 ? kNoHit : kOk;
}
