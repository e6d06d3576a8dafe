// KQPARTS1: global, local and shared parts.
//
//   C_parts_chgglobl   a local part made global: its own description, a library name,
//                      kind 10 -> 11, 20 -> 21
//   C_parts_chgglshp   the same for a part and every member of its shared set, which
//                      is dissolved
//   C_parts_chglocal   a global part and every part enclosing it made local
//   C_parts_sharedpa   an edited shared part copied into every other member of its set,
//                      under a backup model (_all over every set, _each one set)
//
// A refreshed member keeps its part element (placement, owner, show state) and its Z
// value and contour switch; it places a fresh deep copy of the edited part
// (C_mgrpl_trelem 31). The copy's headers are entered in the header table, the copy
// takes the member's place in the shared set and the member's old header is erased,
// so the set goes on naming exactly the parts that place its contents.
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/part_struct_internal.h"
#include "src/kqparts1/parts/status_lines.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

constexpr uint32_t kProgressMessage = 0x11c00055;  // block 7, message 85
// The backup drawing is saved and looked up again under this key, so C_parts_sharedpa can find it
// after the run whether or not the run failed.
constexpr int32_t kBackupKey = 7001;
constexpr int32_t kLibraryRecord = 5045, kDescriptionRecord = 5042;

// True for plain and parametric local parts alike; for the propagation code it decides which parts
// may serve as the source of a copy.
bool local_kind(int32_t k) { return k == kLocal || k == kLocalParametric; }

// A header without an owning set, or whose owner is of another type, gives a null Ptr; callers
// test p() == 0 for "not shared".
Ptr set_of(const int32_t* header) {
  Ptr set;
  if (C_mgqry_getpar(header, 1, 1, set.ep()) != 0 || gt(set.ep()) != kGtModelSet) return Ptr();
  return set;
}

// Takes a snapshot, members counted from 1. C_parts_sharedpa_each erases headers and adds new ones
// to the same set while it loops, so it must not walk the live set by index.
std::vector<Ptr> members_of(const Ptr& set) {
  std::vector<Ptr> out;
  for (int32_t k = 1;; ++k) {
    Ptr m;
    if (C_meqry_getmem(set.ep(), 1, k, m.ep()) != 0 || m.p() == 0) break;
    out.push_back(m);
  }
  return out;
}

// Enters a header made outside the part creation (a deep copy) in the header table.
int32_t register_header(const int32_t* header) {
  Ptr table;
  if (!header_table(&table, true)) return kModelFull;
  // Word 0 holds the slot count n and words 1..n the header pointers, 0 marking a free slot. With
  // words 3, 120, 0, 340 the new header goes into slot 2; with 3, 120, 200, 340 the table grows by
  // one, word 0 becomes 4 and slot 4 is used.
  const int32_t n = word(table.ep(), 0);
  int32_t slot = 0;
  for (int32_t k = 1; k <= n && slot == 0; ++k)
    if (word(table.ep(), k) == 0) slot = k;
  if (slot == 0) {
    int32_t st = 0;
    if (C_mgcrt_expdata(2, table.ep(), 1, n + 1, &st) != 0 || st != 0) return kModelFull;
    put_word(table.ep(), 0, n + 1);
    slot = n + 1;
  }
  // The index cell is written first; if that fails, a reused slot still holds 0 and stays free for
  // the next header.
  if (C_cel_adpaidx(slot, header) != 0) return kSystem;
  put_word(table.ep(), slot, header[1]);
  return kOk;
}

// Every header of the nest a part element places (the element's own first).
std::vector<Ptr> nest_headers(const int32_t* pe) {
  std::vector<Ptr> out;
  Ptr h = header_of(pe);
  if (gt(h.ep()) != kPartHeaderType) return out;
  out.push_back(h);
  // Breadth-first walk in which out is both the result and the work queue: headers pushed below
  // are scanned in later passes. It goes by index because push_back may move the vector's storage.
  for (size_t k = 0; k < out.size(); ++k) {
    if (C_meqry_stnexte(out[k].ep()) != 0) continue;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    std::vector<Ptr> found;
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      if (C_mgqry_getgt(next) == kPartElementType) found.push_back(header_of(next));
      prev[0] = next[0];
      prev[1] = next[1];
    }
    for (const Ptr& f : found) {
      // Anything that is not a part header counts as seen and is dropped. A header placed twice is
      // entered once, which also makes the walk end if parts were to place one another in a
      // circle.
      bool seen = gt(f.ep()) != kPartHeaderType;
      for (const Ptr& o : out) seen = seen || o == f;
      if (!seen) out.push_back(f);
    }
  }
  return out;
}

void progress(int32_t message_mode, const int32_t* member) {
  if (message_mode == 2) return;
  C_parts_dspmsg(kProgressMessage);
  C_parts_msgid3(21, member);
  DLM_msg_mmdisp();
}

// Callers pass state 1 before a member is changed and 0 once it has its new contents.
void draw(int32_t state, const int32_t* e) {
  int32_t scratch[4] = {};
  SSR_ssr_ssr(5, state, e, scratch);
}

// Operation 1 on one member: a fresh copy of the edited part at the member's placement.
int32_t refresh_member(int32_t message_mode, int32_t scope, const Ptr& set, const int32_t* part, const Ptr& member) {
  const bool loud = message_mode != 2 && scope == 2;
  // Both placements start as the identity and keep it if the element's data cannot be read. The
  // ten 32-bit words read below are the five doubles, 40 bytes, hence the memcpy.
  double edited[5] = {0, 0, 1, 0, 1}, placement[5] = {0, 0, 1, 0, 1};
  int32_t w[10] = {};
  if (C_mgqry_retrve_l(part, 10, 0, w) == 0) std::memcpy(edited, w, sizeof edited);
  if (C_mgqry_retrve_l(member.ep(), 10, 0, w) == 0) std::memcpy(placement, w, sizeof placement);
  Ptr owner = owner_of(member.ep());
  if (gt(owner.ep()) == kPartHeaderType) {
    Ptr ope = element_of(owner.ep());
    // The member sits in a part whose contents are themselves marked hollow, so it is left alone
    // and reported as success; the caller goes on with the next member.
    if (valid(ope.ep()) && C_mgqry_gethlw(ope.ep()) != 0) return kOk;  // inside a hollow part
  }
  // Show state, Z value and contour switch are read here, before C_parts_erasepa empties the
  // member, and put back on the new contents further down.
  const bool shown = C_parts_chkshopa(member.ep()) != 0;
  const int32_t show_bit = C_mgqry_getshob(member.ep()), part_show = C_mgqry_getpsho(member.ep());
  double z = 0;
  int32_t contour = 0;
  const bool has_z = C_parts_gtzvalue(member.ep(), &z) == kOk;
  const bool has_contour = C_parts_gtcontsw(member.ep(), &contour) == kOk;
  TargetSave target;
  C_mecrt_ststoelm(owner.ep());
  if (shown && loud) draw(1, member.ep());
  if (C_parts_erasepa(2, member.ep()) != kOk) return kSystem;
  if (const int32_t rc = C_parts_movedesc(member.ep()); rc != kOk) return rc;
  C_parts_stshrdpa(1);
  C_parts_stsetnam(1);
  Ptr fresh;
  int32_t st = 0;
  // Set again right before the copy, so that the copy's owner does not depend on what the erase
  // and description calls above left as the target.
  C_mecrt_ststoelm(owner.ep());
  C_mgrpl_trelem(31, edited, placement, part, fresh.ep(), &st);
  // Both switches go back to 0 before st is tested, so a failed copy does not leave them on for
  // later operations.
  C_parts_stshrdpa(0);
  C_parts_stsetnam(0);
  if (st != 0) return st;
  C_mgqry_update(1);
  for (const Ptr& h : nest_headers(fresh.ep()))
    if (const int32_t rc = register_header(h.ep()); rc != kOk) return rc;
  if (has_z && C_parts_stzvalue(fresh.ep(), z) != kOk) return kModelFull;
  if (has_contour && C_parts_stcontsw(fresh.ep(), contour) != kOk) return kModelFull;
  C_mgrpl_chghlw(member.ep(), 0);
  // Must be read before C_parts_chgpaph: from then on header_of(member) gives the fresh copy's
  // header, and the old one could no longer be found for erasing.
  Ptr old_header = header_of(member.ep());
  if (const int32_t rc = C_parts_chgpaph(member.ep(), fresh.ep()); rc != kOk) return rc;
  // Element and header take the edited part's kind together, since the two are kept equal
  // throughout. The fresh element has then served its purpose as carrier of the new header and is
  // erased.
  const int32_t kind = C_mgqry_getsgt(part);
  Ptr new_header = header_of(member.ep());
  C_mgrpl_chghcolr(member.ep(), C_mgqry_gethcolr(part));
  C_mgrpl_chgsgt(member.ep(), kind);
  C_mgrpl_chgsgt(new_header.ep(), kind);
  C_mgers_erasee(fresh.ep(), &st);
  if (st != 0) return kSystem;
  // The fresh copy takes the old header's place in the set; the old header, placed by
  // nothing now, goes (with its shared-set membership).
  if (gt(old_header.ep()) == kPartHeaderType) C_parts_eraseph(1, old_header.ep());
  C_merpl_addmem(set.ep(), 1, 0, new_header.ep(), &st);
  if (st != 0) return kModelFull;
  if (shown && loud) {
    draw(0, member.ep());
  } else if (!shown) {
    C_mgrpl_setshob2(show_bit, member.ep());
    if (part_show != 0) C_parts_shopart2(4, member.ep());
  }
  return kOk;
}

}  // namespace

namespace kq::parts::detail {
// Stops at the first header that cannot be entered; those entered before it stay in the table.
int32_t register_copied_nest(const int32_t* part_element) {
  for (const Ptr& h : nest_headers(part_element))
    if (const int32_t rc = register_header(h.ep()); rc != kOk) return rc;
  return kOk;
}
}  // namespace kq::parts::detail

KQ_EXPORT int32_t C_parts_chgglobl(int32_t mode, const int32_t* part_element, const char library_name[8]) {
  if (mode != 2) return kBadArgument;
  int32_t kind = 0;
  if (C_parts_ckpakind(part_element, &kind) != kOk || !local_kind(kind)) return kBadPointer;
  PartsDescription d;
  // The description is read before C_parts_movedesc detaches it, then stored under scope 2 as the
  // part's own. A part without one skips this step and still becomes global.
  if (C_parts_gtdesc(1, part_element, &d) == kOk) {
    if (const int32_t rc = C_parts_movedesc(part_element); rc != kOk) return rc;
    if (const int32_t rc = C_parts_stdesc(2, part_element, d); rc != kOk) return rc;
  }
  char name[8];
  // The name is a fixed field of 8 characters without terminator: blanks when none is given,
  // otherwise exactly 8 bytes are read, so a shorter name must come padded.
  std::memset(name, ' ', 8);
  if (library_name != nullptr) std::memcpy(name, library_name, 8);
  if (const int32_t rc = C_parts_stlibnam(part_element, name); rc != kOk) return rc;
  Ptr h = header_of(part_element);
  // The kinds change last, so a failure above returns with the part still marked local.
  const int32_t global = kind == kLocal ? kGlobal : kGlobalParametric;
  C_mgrpl_chgsgt(part_element, global);
  C_mgrpl_chgsgt(h.ep(), global);
  return kOk;
}

KQ_EXPORT int32_t C_parts_chgglshp(const int32_t* part_element, const char library_name[8]) {
  if (gt(part_element) != kPartElementType) return kNotPartElement;
  Ptr h = header_of(part_element);
  Ptr set = set_of(h.ep());
  if (set.p() == 0) return C_parts_chgglobl(2, part_element, library_name);
  // Takes member 1 every time, because C_parts_rmshared moves the next one up. A set of A, B, C is
  // converted in three passes, and the fourth finds no member and stops.
  for (int32_t guard = 0; guard < 1000000; ++guard) {
    Ptr first;
    if (C_meqry_getmem(set.ep(), 1, 1, first.ep()) != 0 || first.p() == 0 || !valid(set.ep())) break;
    Ptr pe = element_of(first.ep());
    if (const int32_t rc = C_parts_chgglobl(2, pe.ep(), library_name); rc != kOk) return rc;
    if (const int32_t rc = C_parts_rmshared(pe.ep()); rc != kOk) return rc;
    Ptr again;
    // The same header still in first place means the unlink had no effect; returning here avoids
    // repeating the conversion up to the guard count.
    if (valid(set.ep()) && C_meqry_getmem(set.ep(), 1, 1, again.ep()) == 0 && again == first) return kModelFull;
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_chglocal(const int32_t* part_element) {
  int32_t kind = 0;
  if (C_parts_ckpakind(part_element, &kind) != kOk || (kind != kGlobal && kind != kGlobalParametric))
    return kBadPointer;
  Ptr pe(part_element[0], part_element[1]);
  // Climbs from the part through its enclosing parts. The level bound ends the loop even if the
  // ownership chain does not.
  for (int32_t level = 0; level <= kMaxNestLevel + 1; ++level) {
    Ptr h = header_of(pe.ep());
    // Read anew at each level, because a plain part may sit inside a parametric one and each must
    // keep that trait.
    const int32_t k = C_mgqry_getsgt(pe.ep());
    const int32_t local = k == kGlobalParametric ? kLocalParametric : kLocal;
    C_mgrpl_chgsgt(pe.ep(), local);
    C_mgrpl_chgsgt(h.ep(), local);
    C_meers_deladta(h.ep(), 1, kLibraryRecord);
    PartsDescription own, group;
    // The part's own description goes back to scope 1, but just where none exists there, so a
    // description already kept for the group is not overwritten.
    if (C_parts_gtdesc(2, pe.ep(), &own) == kOk) {
      C_meers_deladta(h.ep(), 1, kDescriptionRecord);
      if (C_parts_gtdesc(1, pe.ep(), &group) == kNoDescription) {
        if (const int32_t rc = C_parts_stdesc(1, pe.ep(), own); rc != kOk) return rc;
      }
    }
    Ptr up, up_header;
    if (C_parts_gtnxpart(2, 1, h.ep(), up.ep(), up_header.ep()) != kOk || gt(up.ep()) != kPartElementType) break;
    pe = up;
  }
  return kOk;
}

int32_t C_parts_sharedpa_each(int32_t operation, int32_t message_mode, int32_t scope, int32_t member_mode,
                              const int32_t* part_element, const int32_t* header) {
  Ptr set = set_of(header);
  if (set.p() == 0) return kOk;
  const bool empty = C_parts_ckdoersp(part_element) == 1;
  const bool loud = message_mode != 2 && scope == 2;
  PartsPartId id;
  const bool has_id = C_parts_gtpartid(3, part_element, &id) == kOk;
  for (const Ptr& mh : members_of(set)) {
    if (mh.p() == header[1] || gt(mh.ep()) != kPartHeaderType) continue;
    Ptr member = element_of(mh.ep());
    if (!valid(member.ep())) continue;
    // Applies to both operations: the member's element goes first, then the header it placed.
    if (empty) {
      int32_t st = 0;
      C_mgers_erasee(member.ep(), &st);
      if (st != 0) return kSystem;
      C_parts_eraseph(1, mh.ep());
      continue;
    }
    if (operation == 1) {
      // In member mode 1, used by the pass over the whole header table, just the hollow members
      // are filled; mode 2 refreshes every valid member other than the edited part.
      if (member_mode == 1 && C_mgqry_gethlw(member.ep()) == 0) continue;
      progress(message_mode, member.ep());
      if (const int32_t rc = refresh_member(message_mode, scope, set, part_element, member); rc != kOk) return rc;
    } else {
      // The other operation empties the member and marks it hollow, with the edited part's id.
      // That mark is what a later operation 1 in member mode 1 looks for.
      if (loud) draw(1, member.ep());
      C_parts_erasepa(2, member.ep());
      C_parts_movedesc(member.ep());
      C_mgrpl_chghlw(member.ep(), 1);
      if (has_id) C_parts_stpartid(3, member.ep(), id);
      if (loud) draw(0, member.ep());
    }
  }
  return kOk;
}

int32_t C_parts_sharedpa_all(int32_t operation, int32_t message_mode, int32_t scope) {
  const int32_t m = MD.current;
  // Handles parts open for editing in views (true) or details (false). Container numbers are
  // gathered first, so copies made later cannot disturb the walk, which also ends when it comes
  // round to its first entry.
  auto propagate_active = [&](bool views) -> int32_t {
    int32_t prev[2] = {0, 0}, cur[2] = {0, 0}, first = 0;
    std::vector<int32_t> containers;
    while ((views ? C_meqry_nextv(prev, cur) : C_meqry_nextd(prev, cur)) == 0 && cur[1] != 0) {
      if (cur[1] == first) break;
      if (first == 0) first = cur[1];
      containers.push_back(cur[1]);
      prev[0] = cur[0];
      prev[1] = cur[1];
    }
    for (int32_t c : containers) {
      int32_t rec[16] = {}, status = 1;
      if (views) C_cel_gtavinf(1, c, rec, &status);
      else C_cel_gtdtinf(1, c, rec, &status);
      // Goes on just when both low bits of rec[1] are set and rec[2] names a part element.
      if (status != 0 || rec[2] == 0 || (rec[1] & 3) != 3) continue;
      Ptr pe(m, rec[2]);
      if (!local_kind(kind_of_element(pe.ep())) || C_mgqry_gethlw(pe.ep()) != 0) continue;
      Ptr h = header_of(pe.ep());
      if (const int32_t rc = C_parts_sharedpa_each(operation, message_mode, scope, 2, pe.ep(), h.ep()); rc != kOk)
        return rc;
      // Clears bit value 2 and keeps the others, so 3 becomes 1 and 7 becomes 5; the next run then
      // passes this container over. A failed propagation returns before this point.
      rec[1] &= ~2;
      if (views) C_cel_adavinf(1, c, rec, &status);
      else C_cel_addtinf(1, c, rec, &status);
    }
    return kOk;
  };
  if (const int32_t rc = propagate_active(true); rc != kOk) return rc;
  if (const int32_t rc = propagate_active(false); rc != kOk) return rc;
  // Every header once, as the walk found them before any copy was made.
  std::vector<int32_t> headers;
  int32_t prev[2] = {0, 0}, cur[2] = {0, 0}, ordinal = 0;
  while (C_meqry_nextp(prev, cur, &ordinal) == 0 && cur[1] != 0) {
    if (!headers.empty() && cur[1] == headers.front()) break;
    headers.push_back(cur[1]);
    prev[0] = cur[0];
    prev[1] = cur[1];
  }
  for (int32_t p : headers) {
    Ptr h(m, p);
    // Checked again because an earlier round may have erased this header when it refreshed the
    // member that placed it.
    if (gt(h.ep()) != kPartHeaderType) continue;
    Ptr pe = element_of(h.ep());
    if (!valid(pe.ep()) || !local_kind(kind_of_element(pe.ep())) || C_mgqry_gethlw(pe.ep()) != 0) continue;
    if (const int32_t rc = C_parts_sharedpa_each(operation, message_mode, scope, 1, pe.ep(), h.ep()); rc != kOk)
      return rc;
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_sharedpa(int32_t message_mode, int32_t scope, const int32_t* part_element) {
  Ptr header;
  // Scope 2 works on one part's set and needs a filled local part. Other scopes cover the active
  // model, and part_element may then be null.
  if (scope == 2) {
    if (const int32_t rc = C_parts_ckpaptr(part_element, header.ep()); rc != kOk) return rc;
    if (!local_kind(kind_of_element(part_element)) || C_mgqry_gethlw(part_element) != 0) return kBadPointer;
  }
  const int32_t m = scope == 2 ? part_element[0] : MD.active;
  const int32_t current = MD.current, active = MD.active;
  C_mltmi_micrnt(m);
  if (C_mdlut_mdlsave(m, kBackupKey) != 0) {
    // No contents have been changed yet and the active model is untouched, so putting back the
    // current one is enough.
    C_mltmi_micrnt(current);
    return kSystem;
  }
  C_mltmi_micrnt(m);
  int32_t status = kOk;
  const int32_t model_mode = C_parts_gtmodelm();
  {
    ContextSave context;
    C_parts_stmodelm(1);
    auto run = [&](int32_t operation) {
      return scope == 2 ? C_parts_sharedpa_each(operation, message_mode, 2, 2, part_element, header.ep())
                        : C_parts_sharedpa_all(operation, message_mode, scope);
    };
    status = run(1);
    // On failure the model is restored from the backup and made active and current again, then
    // operation 2 marks the members hollow instead of leaving them with outdated contents. Its
    // result is ignored, so the caller gets the first failure's code.
    if (status != kOk) {
      C_mdlut_mdlrstr(m, kBackupKey);
      C_mltmi_miattr(m, 3, 1);
      C_mltmi_miactv(m);
      C_mltmi_micrnt(m);
      C_init1_intsym(1);
      run(2);
    }
  }
  const int32_t backup = C_mltmi_mifind(kBackupKey);
  if (backup != 0) {
    C_parts_dwgclose(backup);
    if (C_mltmi_mifind(kBackupKey) == backup) C_mltmi_miclos(backup);  // not a called drawing
  }
  if (message_mode != 2) {
    C_parts_clrmsg(kProgressMessage);
    if (status != kOk) C_parts_wdwssr(0x30001);
  }
  C_parts_stmodelm(model_mode);
  if (message_mode != 2) {
    C_parts_clrmsg(kProgressMessage);
    if (part_element != nullptr) C_parts_msgid3(11, part_element);
  }
  // Done last, since the restore and the closing of the backup may have switched models.
  C_mltmi_miactv(active);
  C_mltmi_micrnt(current);
  return status;
}
