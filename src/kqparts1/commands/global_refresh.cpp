// KQPARTS1: the refresh of global parts from their library drawings, C_parts_initpart.
//
// Each global part to refresh is looked up in the parts catalogue, its library drawing
// is called (once per refresh: the called-drawing table), the part's content there is
// carried into the drawing beside the old one, moved to the old part's placement, given
// the old nested parts' Z values and contour switches, and the old part element then
// places it (its position, placement, Z value and switch stay); the old content goes.
// A part whose library copy cannot be had is made hollow and the refresh goes on. The
// whole refresh runs under the backup model 7001 and is put back on any other failure.
//
//   C_parts_initpart             the refresh (exported)
//   C_parts_initpart_find_parts  the called-drawing table: 1 start, 2 find, 3 close
//   C_parts_initpart_copyadta    Z values and contour switches into the new content
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/commands/global_parts.h"
#include "src/kqparts1/parts/part_struct_internal.h"
#include "src/kqparts1/parts/status_lines.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace kq::parts::cmd {

namespace {

constexpr int32_t kBackupKey = 7001, kSnapshotKey = 7100;
constexpr int32_t kSystemFailure = 212, kFailed = -1;

// The called-drawing table of one refresh: a slot with model 0 is free.
struct Slot {
  int32_t model = 0;
  bool snapshot = false;  // the refreshed model's own copy (scope 3), not a call
  char id[20] = {};
  char group[4] = {};
  char user[6] = {};
};
Slot open_model_no[kCalledDrawingSlots];
int32_t open_model_num = 0;

void close_slot(Slot* s) {
  if (s->model == 0) return;
  if (s->snapshot) {
    C_mltmi_miclos(s->model);
  } else {
    C_parts_dwgclose(s->model);
  }
  *s = Slot{};
}

void close_backup() {
  const int32_t backup = C_mltmi_mifind(kBackupKey);
  if (backup == 0) return;
  C_parts_dwgclose(backup);
  if (C_mltmi_mifind(kBackupKey) == backup) C_mltmi_miclos(backup);
}

// The headers of the parts directly inside a header, each once, in member order (a
// walk of the header's members: the nest list of the work areas sizes a table by the
// whole model for every call, which a refresh of many parts cannot afford).
int32_t parts_inside(const int32_t* header, std::vector<Ptr>* out) {
  out->clear();
  if (gt(header) != kPartHeaderType) return kSystemFailure;
  ClassSave classes;
  C_mgoper_sttrvs(6, 0, 0, 0, 0, 0, 0, 0, 0);
  if (C_meqry_stnexte(header) != 0) return 0;
  Ptr cur, next;
  while (C_mgqry_nexte(cur.ep(), next.ep()) == 0 && next.p() != 0) {
    cur = next;
    if (C_mgqry_getgt(cur.ep()) != kPartElementType) continue;
    const Ptr placed = header_of(cur.ep());
    if (placed.p() == 0 || gt(placed.ep()) != kPartHeaderType) continue;
    bool listed = false;
    for (const Ptr& h : *out) listed = listed || h == placed;
    if (!listed) out->push_back(placed);
  }
  return 0;
}

// Two fixed fields alike but for their padding (blanks or zero bytes at the end): a
// catalogue key pads the drawing id with zeros, a call record with blanks.
bool same_field(const char* a, const char* b, size_t width) {
  auto used = [width](const char* p) {
    size_t n = width;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
    return n;
  };
  const size_t n = used(a);
  return n == used(b) && std::memcmp(a, b, n) == 0;
}

bool global_header(const Ptr& h) { return gt(h.ep()) == kPartHeaderType && C_parts_ckphclas(h.ep()) == 2; }

// The 20-character search key (number 16, sub number 4, blank padded) and the wildcard
// character that occurs nowhere in the joined id.
void search_key(const PartsPartId& id, char key[20], char* wild) {
  std::memset(key, ' ', 20);
  const int32_t n = id.number_length < 0 ? 0 : id.number_length > 16 ? 16 : id.number_length;
  const int32_t s = id.sub_length < 0 ? 0 : id.sub_length > 4 ? 4 : id.sub_length;
  std::memcpy(key, id.number, static_cast<size_t>(n));
  std::memcpy(key + 16, id.sub, static_cast<size_t>(s));
  char text[64] = {};
  C_parts_flatid(3, id, text);
  *wild = C_parts_fnwilchr(text);
}

}  // namespace

int32_t called_drawings_open() {
  int32_t n = 0;
  for (const Slot& s : open_model_no)
    if (s.model != 0) ++n;
  return n;
}

void reset_called_drawings() {
  for (Slot& s : open_model_no) s = Slot{};
  open_model_num = 0;
}

int32_t catalogue_drawing(int32_t volume, const char* library, const char* group, const char* user,
                          const PartsPartId& id, bool pending_too, char key40[40]) {
  char info[35] = {}, path[70] = {};
  C_parts_dwghtvol(0x10001, volume, info, path);
  char key[20], wild = ' ';
  search_key(id, key, &wild);
  char name[9] = {}, grp[5] = {}, usr[7] = {};
  std::memcpy(name, library, 8);
  std::memcpy(grp, group, 4);
  std::memcpy(usr, user, 6);
  std::vector<unsigned char> page(static_cast<size_t>(KQ_PAR_CATALOGUE) * KQ_PAR_BATCH * 3);
  // The first record that names a committed drawing (or, where allowed, a pending one
  // through its drawing-id half); other tagged entries are passed over, page by page.
  int32_t first = 1, last = 1;
  for (;;) {
    int32_t n = 0;
    const int32_t rc = C_par_gfndpid(info, name, path, grp, usr, first, last, wild, key, &n, page.data());
    if (rc != 0) return rc;
    if (n < 1) return first == 1 ? kNoCatalogueEntry : kNotCommitted;
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char* k = page.data() + static_cast<size_t>(KQ_PAR_CATALOGUE) * static_cast<size_t>(i) + 12;
      char drawing[21] = {};
      std::memcpy(drawing, k, 20);
      if (C_parts_chkdwgid(drawing) == 0) {
        std::memcpy(key40, k, 40);
        return 0;
      }
      if (pending_too && k[0] == 0xE7) {
        std::memset(key40, 0, 40);
        std::memcpy(key40, k + 20, 20);
        return 0;
      }
    }
    if (n < last - first + 1) return kNotCommitted;
    first = last + 1;
    last = first + KQ_PAR_BATCH - 1;
  }
}

int32_t C_parts_initpart_find_parts(int32_t operation, int32_t scope, int32_t volume, const int32_t* part_element,
                                    int32_t* source_header, int32_t model, const PartsRefIndex* reference) {
  if (operation == 1) {
    for (Slot& s : open_model_no) close_slot(&s);
    open_model_num = 0;
    if (scope != 3) return 0;
    if (C_mdlut_mdlsave(model, kSnapshotKey) != 0) return kSystemFailure;
    const int32_t snap = C_mltmi_mifind(kSnapshotKey);
    if (snap == 0) return kSystemFailure;
    Slot& s = open_model_no[0];
    s.model = snap;
    s.snapshot = true;
    if (reference != nullptr) {
      std::memcpy(s.id, reference->drawing, 20);
      std::memcpy(s.group, reference->group, 4);
      std::memcpy(s.user, reference->user, 6);
    }
    open_model_num = 1;
    return 0;
  }
  if (operation == 3) {
    // Every used slot below the count is closed, a free one passed over.
    for (int32_t i = 0; i < open_model_num && i < kCalledDrawingSlots; ++i) close_slot(&open_model_no[i]);
    open_model_num = 0;
    return 0;
  }
  if (operation != 2 || part_element == nullptr || source_header == nullptr) return 10;
  source_header[0] = source_header[1] = 0;
  PartsPartId id{};
  char library[8] = {}, group[4] = {}, user[6] = {};
  if (const int32_t rc = C_parts_gtpartid(3, part_element, &id); rc != 0) return rc;
  if (const int32_t rc = C_parts_gtlibnam(part_element, library); rc != 0) return rc;
  if (const int32_t rc = C_parts_gtlibgu(library, group, user); rc != 0) return rc;
  char key40[40];
  if (const int32_t rc = catalogue_drawing(volume, library, group, user, id, false, key40); rc != 0) return rc;
  int32_t called = 0;
  for (int32_t i = 0; i < open_model_num && called == 0; ++i) {
    const Slot& s = open_model_no[i];
    if (s.model != 0 && same_field(s.group, group, 4) && same_field(s.user, user, 6) && same_field(s.id, key40, 20))
      called = s.model;
  }
  if (called == 0) {
    int32_t g = 0, u = 0;
    std::memcpy(&g, group, 4);
    std::memcpy(&u, user, 4);
    if (const int32_t rc = C_parts_ckdwgprv(1, volume, g, u); rc != 0) return rc;
    int32_t slot = -1;
    for (int32_t i = 0; i < kCalledDrawingSlots && slot < 0; ++i)
      if (open_model_no[i].model == 0) slot = i;
    if (slot < 0) {
      close_slot(&open_model_no[0]);
      slot = 0;
    }
    for (;;) {
      PartsDwgCall call{};
      std::memcpy(call.group, group, 4);
      std::memcpy(call.user, user, 6);
      std::memcpy(call.drawing, key40, 40);
      call.group_length = 4;
      call.user_length = 6;
      call.model = &called;
      const int32_t rc = C_parts_dwgcall(1, volume, call);
      if (rc == 0 && called != 0) break;
      if (rc != kSystemFailure) return rc != 0 ? rc : kSystemFailure;
      // No room for the drawing: close the first drawing still open and try again.
      int32_t open = -1;
      for (int32_t i = 0; i < open_model_num && open < 0; ++i)
        if (open_model_no[i].model != 0) open = i;
      if (open < 0) return kSystemFailure;
      close_slot(&open_model_no[open]);
    }
    if (slot >= open_model_num) ++open_model_num;
    Slot& s = open_model_no[slot];
    s.model = called;
    s.snapshot = false;
    std::memcpy(s.id, key40, 20);
    std::memcpy(s.group, group, 4);
    std::memcpy(s.user, user, 6);
  }
  C_mltmi_micrnt(called);
  int32_t found[2] = {0, 0};
  if (const int32_t rc = C_parts_gtsameid(35, 1, &id, library, found); rc != 0) return rc;
  source_header[0] = found[0];
  source_header[1] = C_meqry_getpahdr(found);
  return 0;
}

int32_t C_parts_initpart_copyadta(const int32_t* old_pe, const int32_t* new_pe) {
  std::vector<std::pair<Ptr, Ptr>> pairs{{header_of(new_pe), header_of(old_pe)}};
  const double tolerance = UNITS.lentol;
  for (size_t k = 0; k < pairs.size(); ++k) {
    const Ptr nh = pairs[k].first, oh = pairs[k].second;
    const Ptr ne = element_of(nh.ep()), oe = element_of(oh.ep());
    double z = 0;
    int32_t contour = 0;
    if (C_parts_gtzvalue(oe.ep(), &z) == 0)
      if (const int32_t rc = C_parts_stzvalue(ne.ep(), z); rc != 0) return rc;
    if (C_parts_gtcontsw(oe.ep(), &contour) == 0)
      if (const int32_t rc = C_parts_stcontsw(ne.ep(), contour); rc != 0) return rc;
    std::vector<Ptr> olds, news;
    if (parts_inside(oh.ep(), &olds) != 0 || parts_inside(nh.ep(), &news) != 0) return kSystemFailure;
    double op[2] = {0, 0}, np[2] = {0, 0};
    C_mgqry_retrve(oe.ep(), 2, 0, op);
    C_mgqry_retrve(ne.ep(), 2, 0, np);
    std::vector<char> matched(olds.size(), 0);
    for (const Ptr& c : news) {
      const Ptr ce = element_of(c.ep());
      PartsPartId cid{};
      char clib[8] = {};
      C_parts_gtpartid(3, ce.ep(), &cid);
      C_parts_gtlibnam(ce.ep(), clib);
      double cp[2] = {0, 0};
      C_mgqry_retrve(ce.ep(), 2, 0, cp);
      for (size_t j = 0; j < olds.size(); ++j) {
        if (matched[j] != 0) continue;
        const Ptr oce = element_of(olds[j].ep());
        PartsPartId oid{};
        char olib[8] = {};
        C_parts_gtpartid(3, oce.ep(), &oid);
        C_parts_gtlibnam(oce.ep(), olib);
        if (std::memcmp(oid.number, cid.number, 16) != 0 || std::memcmp(oid.sub, cid.sub, 4) != 0 ||
            std::memcmp(olib, clib, 8) != 0)
          continue;
        double ocp[2] = {0, 0};
        C_mgqry_retrve(oce.ep(), 2, 0, ocp);
        if (std::fabs((op[0] - ocp[0]) - (np[0] - cp[0])) > tolerance ||
            std::fabs((op[1] - ocp[1]) - (np[1] - cp[1])) > tolerance)
          continue;
        matched[j] = 1;
        pairs.emplace_back(c, olds[j]);
        break;
      }
    }
  }
  return 0;
}

}  // namespace kq::parts::cmd

using namespace kq::parts;
using namespace kq::parts::cmd;

KQ_EXPORT int32_t C_parts_initpart(int32_t mode, int32_t scope, int32_t model, const int32_t* header,
                                   PartsRefIndex reference) {
  if ((mode != 1 && mode != 2) || scope < 1 || scope > 3) return 10;
  if (scope != 1 && (header == nullptr || !global_header(Ptr(header[0], header[1])))) return kFailed;
  int32_t volume = 0;
  C_parts_paglval(31, 14, &volume);
  volume &= 0xff;
  const int32_t kept_active = MD.active;
  const int32_t target = scope == 1 ? model : header[0];
  C_mltmi_miactv(target);
  C_mltmi_micrnt(target);
  // The parts to refresh; records appended meanwhile are taken too.
  std::vector<Ptr> work;
  if (scope == 1) {
    Ptr prev, cur, first;
    while (C_meqry_nextp(prev.ep(), cur.ep(), nullptr) == 0 && cur.p() != 0 && !(cur == first)) {
      if (first.p() == 0) first = cur;
      if (!valid(cur.ep())) {
        C_mltmi_miactv(kept_active);
        C_mltmi_micrnt(kept_active);
        return kFailed;
      }
      if (global_header(cur)) {
        const Ptr pe = element_of(cur.ep());
        if (!global_header(owner_of(pe.ep()))) work.push_back(cur);
      }
      prev = cur;
    }
  } else if (scope == 2) {
    work.emplace_back(header[0], header[1]);
  } else {
    std::vector<Ptr> inside;
    const int32_t rc = parts_inside(header, &inside);
    for (const Ptr& h : inside)
      if (global_header(h)) work.push_back(h);
    if (rc != 0 || work.empty()) {
      C_mltmi_miactv(kept_active);
      C_mltmi_micrnt(kept_active);
      return rc;
    }
  }
  if (C_mdlut_mdlsave(target, kBackupKey) != 0) {
    C_mltmi_miactv(kept_active);
    C_mltmi_micrnt(kept_active);
    return kSystemFailure;
  }
  int32_t result = 0;
  {
    // The transfers leave the store target in what they made: the caller's comes back.
    TargetSave store_target;
    ContextSave context;
    // Nothing between the transfers makes a model set: one walk for the sequence set.
    SequenceSetKnown sequences(target);
    int32_t status = C_parts_initpart_find_parts(1, scope, volume, nullptr, nullptr, target, &reference);
    for (size_t k = 0; status == 0 && k < work.size(); ++k) {
      C_mltmi_miactv(target);
      C_mltmi_micrnt(target);
      const Ptr p = element_of(work[k].ep());
      if (!valid(p.ep()) || gt(p.ep()) != kPartElementType) continue;
      if (mode == 1) {
        C_parts_msgid3(21, p.ep());
        DLM_msg_mmdisp();
      }
      int32_t source[2] = {0, 0};
      const int32_t found = C_parts_initpart_find_parts(2, scope, volume, p.ep(), source, target, &reference);
      C_mltmi_miactv(target);
      C_mltmi_micrnt(target);
      if (found == kSystemFailure) {
        status = found;
        break;
      }
      if (found != 0) {
        C_mgrpl_chghlw(p.ep(), 1);
        continue;
      }
      C_mgrpl_chghlw(p.ep(), 0);
      const Ptr destination = owner_of(p.ep());
      const Ptr spe = element_of(source);
      if (C_mgqry_gethlw(spe.ep()) != 0) {
        C_mgrpl_chghlw(p.ep(), 1);
        continue;
      }
      const int32_t colour = C_mgqry_gethcolr(spe.ep());
      double from[5] = {0, 0, 1, 0, 1}, to[5] = {0, 0, 1, 0, 1};
      C_mgqry_retrve(spe.ep(), 5, 0, from);
      C_mgqry_retrve(p.ep(), 5, 0, to);
      Ptr made;
      const int32_t moved = C_parts_transfer(2, 1, source, destination.ep(), made.ep());
      C_mltmi_miactv(target);
      C_mltmi_micrnt(target);
      if (moved != 0) {
        status = moved == kSystemFailure || moved == 100 || moved == 261 ? moved : kFailed;
        break;
      }
      C_mgqry_update(1);
      int32_t st = 0;
      C_mgrpl_trelem(1010, from, to, made.ep(), made.ep(), &st);
      if (st == 0) st = C_parts_initpart_copyadta(p.ep(), made.ep()) != 0 ? 1 : 0;
      if (st != 0) {
        erase_part(made.ep());
        status = kFailed;
        break;
      }
      if (C_parts_chgpaph(made.ep(), p.ep()) != 0) {
        erase_part(made.ep());
        status = kFailed;
        break;
      }
      C_mgrpl_chghcolr(p.ep(), colour);
      C_merpl_setersb(0, made.ep());
      erase_part(made.ep());
      std::vector<Ptr> inner;
      const Ptr now = header_of(p.ep());
      if (parts_inside(now.ep(), &inner) != 0) {
        status = kSystemFailure;
        break;
      }
      for (const Ptr& h : inner)
        if (global_header(h)) work.push_back(h);
    }
    if (status == 0) {
      C_parts_initpart_find_parts(3, scope, volume, nullptr, nullptr, target, nullptr);
      close_backup();
    } else {
      C_parts_initpart_find_parts(3, scope, volume, nullptr, nullptr, target, nullptr);
      C_mdlut_mdlrstr(target, kBackupKey);
      C_mltmi_miattr(target, 3, 1);
      C_mltmi_miactv(target);
      C_init1_intsym(1);
      close_backup();
      result = status;
    }
  }
  C_mltmi_miactv(kept_active);
  C_mltmi_micrnt(kept_active);
  if (mode == 1) {
    if (result == 0) C_parts_wdwssr(0x30001);
    C_parts_msgid3(11, nullptr);
  }
  return result;
}
