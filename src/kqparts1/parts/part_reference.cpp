// KQPARTS1: reference parts, parts showing the whole content of another stored drawing.
//
//   C_parts_ctrfpart   a reference part (kind 30) from a drawing open as a model: each
//                      view carried in as a piece, every nested part made kind 30
//   C_parts_destryrp   every top reference part of a model emptied and made hollow
//   C_parts_rebuldrp   every reference part refilled from its source drawing, nested
//                      ones one level per pass (at most 6), under a backup model
//   C_parts_chgsmsho   simplified or full show, with the full-show limit
//
// The rebuild keeps each source drawing it called open until its end, in a table of
// 1000 entries; an entry whose drawing is closed is freed at once (model number and
// ids cleared), so no later lookup finds a closed model, and the final close skips
// free entries. Before each call it asks the account's privileges for parts
// operations 1 and 0, and a part that would nest into itself (an enclosing reference
// part with the same group, user and source name: the 20 characters of a drawing id,
// the 24 of an OS-file name, kSourceName bytes compared either way) is left
// hollow. A refilled part's old, emptied header is erased with the part element that
// took it in the header exchange.
#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/startup.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

constexpr int32_t kBackupKey = 7001;
constexpr int32_t kCreatingByte = 24068;  // V2V3MD: 1 while a reference part is made
constexpr int32_t kRebuiltBit = 4;        // work bit of parts handled in one rebuild
constexpr int32_t kMaxPasses = 6;
constexpr int32_t kTableSize = 1000;
constexpr int32_t kHollowRefused = 2022;
constexpr int32_t kVolumeFailed = 2001;
constexpr int32_t kNoSource = 101;
constexpr uint32_t msg25(uint32_t n) { return 0x16400000u | n; }
constexpr uint32_t msg7(uint32_t n) { return 0x11C00000u | n; }
const double kIdentity[5] = {0, 0, 1, 0, 1};

int32_t nest_count = 0;

// The open-drawing table of one rebuild.
struct OpenDrawing {
  int32_t model = 0;
  char group[5] = {};
  char user[7] = {};
  char id[24] = {};
  bool os = false;  // an OS-file drawing (no group)
};
// The bytes of a source's name carried: a drawing id's 20 characters (blank-padded in
// the 40-byte field) or an OS-file name's 24 (no group).
constexpr std::size_t kSourceName = 24;

// A source's name as compared: its 20 or 24 characters without trailing blanks or NULs.
std::string source_name(const char* drawing, int32_t group_length) {
  std::string t(drawing, strnlen(drawing, group_length == 0 ? kSourceName : 20));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}
int32_t open_model_num = 0;
OpenDrawing open_drawings[kTableSize];

void free_entry(OpenDrawing* e) { *e = OpenDrawing(); }

void close_entry(OpenDrawing* e) {
  if (e->model != 0) C_parts_dwgclose(e->model);
  free_entry(e);
}

bool same_source(const PartsRefIndex& a, const PartsRefIndex& b) {
  return std::memcmp(a.group, b.group, 4) == 0 && std::memcmp(a.user, b.user, 6) == 0 &&
         source_name(a.drawing, a.group_length) == source_name(b.drawing, b.group_length);
}

bool read_placement(const int32_t* e, double* out) {
  std::memcpy(out, kIdentity, sizeof kIdentity);
  int32_t w[10] = {};
  if (C_mgqry_retrve_l(e, 10, 0, w) != 0) return false;
  std::memcpy(out, w, 5 * sizeof(double));
  return true;
}

void draw(int32_t state, const int32_t* e) {
  int32_t scratch[4] = {};
  SSR_ssr_ssr(5, state, e, scratch);
}

void restore_backup(int32_t model) {
  C_mdlut_mdlrstr(model, kBackupKey);
  C_mltmi_miattr(model, 3, 1);
  C_mltmi_miactv(model);
  C_init1_intsym(1);
}

// A model the drawing calls did not give out is closed in the model table.
void close_backup() {
  const int32_t backup = C_mltmi_mifind(kBackupKey);
  if (backup == 0) return;
  C_parts_dwgclose(backup);
  if (C_mltmi_mifind(kBackupKey) == backup) C_mltmi_miclos(backup);
}

}  // namespace

KQ_EXPORT int32_t C_parts_ctrfpart(int32_t backup, int32_t source_model, const double* placement,
                                   const int32_t* owner, int32_t* out, PartsRefIndex reference) {
  if (out) out[0] = out[1] = 0;
  if (owner == nullptr || out == nullptr || placement == nullptr) return kBadArgument;
  if (owner[0] != MD.active || owner[0] == source_model) return kBadArgument;
  const int32_t m = owner[0], caller_current = MD.current;
  // The caller's store target stays: what is drawn after the placement must not land
  // inside the reference part, whose content a rebuild replaces.
  TargetSave target;
  // The source must be open before the backup is taken (the backup is a model too).
  if (C_mltmi_micrnt(source_model) != 0) {
    C_mltmi_micrnt(caller_current);
    return kNoSource;
  }
  C_mltmi_micrnt(m);
  V2V3MD.b[kCreatingByte] = 1;
  ContextSave context;
  if (backup == 1 && C_mdlut_mdlsave(m, kBackupKey) != 0) {
    V2V3MD.b[kCreatingByte] = 0;
    C_mltmi_micrnt(caller_current);
    return kSystem;
  }
  C_mltmi_micrnt(m);
  int32_t status = kOk;
  if (C_parts_ctsbpart(kReference, owner, kIdentity, out) != kOk || C_parts_strefidx(out, reference) != kOk)
    status = kModelFull;
  Ptr header = valid(out) ? header_of(out) : Ptr();
  if (status == kOk && C_mltmi_micrnt(source_model) != 0) status = kNoSource;
  if (status == kOk) {
    std::vector<Ptr> views;
    int32_t prev[2] = {0, 0}, cur[2] = {0, 0};
    while (C_meqry_nextv(prev, cur) == 0 && cur[1] != 0) {
      if (!views.empty() && cur[1] == views.front().p()) break;
      views.emplace_back(cur[0], cur[1]);
      prev[0] = cur[0];
      prev[1] = cur[1];
    }
    C_parts_stctrfpa(1);
    for (const Ptr& v : views) {
      Ptr piece;
      status = C_parts_transfer(2, 2, v.ep(), header.ep(), piece.ep());
      if (status != kOk) break;
      double transform[5];
      Ptr t(source_model, word(v.ep(), 24));
      if (t.p() == 0 || !valid(t.ep()) || !read_placement(t.ep(), transform))
        std::memcpy(transform, kIdentity, sizeof kIdentity);
      int32_t st = 0;
      C_mgrpl_trelem(1010, kIdentity, transform, piece.ep(), piece.ep(), &st);
    }
    C_parts_stctrfpa(0);
    C_mltmi_micrnt(m);
  }
  if (status == kOk) {
    Ptr placed;
    int32_t st = 0;
    C_mgrpl_trelem(1010, kIdentity, placement, out, placed.ep(), &st);
    if (st != 0 || placed.p() == 0) status = kModelFull;
    else std::memcpy(out, placed.ep(), 2 * sizeof(int32_t));
  }
  if (status == kOk) {
    header = header_of(out);
    if (C_parts_gtnestpa(3, 2, header.ep(), 0) != kOk) {
      status = kSystem;
    } else {
      for (int32_t r = C_parts_gethead(2); r != 0;) {
        const PartsAreaRecord* rec = kq_parts_rec(r);
        if (rec == nullptr || rec->pos == 0) break;
        Ptr h(m, rec->pos);
        if (gt(h.ep()) == kPartHeaderType) {
          C_mgrpl_chgsgt(h.ep(), kReference);
          Ptr pe = element_of(h.ep());
          if (valid(pe.ep())) C_mgrpl_chgsgt(pe.ep(), kReference);
        }
        r = rec->next;
      }
    }
  }
  V2V3MD.b[kCreatingByte] = 0;
  if (status != kOk) {
    if (backup == 1) {
      restore_backup(m);
    } else if (valid(out)) {
      C_parts_erasepa(1, out);
      int32_t ignored = 0;
      if (valid(out)) C_mgers_erasee(out, &ignored);
    }
    out[0] = out[1] = 0;
  }
  if (backup == 1) close_backup();
  C_parts_clrarea(1 << 2);
  C_mltmi_miactv(m);
  if (status == kOk) C_parts_setphcol();
  C_mltmi_micrnt(caller_current);
  return status;
}

KQ_EXPORT int32_t C_parts_destryrp(int32_t model) {
  const int32_t active = MD.active, current = MD.current;
  C_mltmi_miactv(model);
  C_mltmi_micrnt(model);
  int32_t status = kOk;
  {
    TraversalSave traversal(model);
    ClassSave classes;
    C_mgoper_sttrvs(0, 0, 0, 0, 0, 1, 0, 0, 0);
    ContextSave context;
    // The walk runs to its end before anything is erased, so no walk level is left
    // behind when an erasure fails.
    std::vector<Ptr> tops;
    int32_t vp = 1, dp = 0, hp = 0, owner[2] = {0, 0};
    Ptr prev;
    for (int32_t guard = 0; guard < 10000000; ++guard) {
      Ptr next;
      if (C_parts_nextrp(&vp, &dp, &hp, prev.p() != 0 ? prev.ep() : nullptr, next.ep(), owner) != kOk ||
          next.p() == 0)
        break;
      tops.push_back(next);
      prev = next;
    }
    for (const Ptr& pe : tops) {
      if (!valid(pe.ep())) continue;
      status = C_parts_erasepa(2, pe.ep());
      if (status != kOk) break;
      C_mgrpl_chghlw(pe.ep(), 1);
    }
  }
  C_mltmi_miactv(active);
  C_mltmi_micrnt(current);
  return status;
}

// Open-drawing table: step 1 empties it, step 2 finds or calls the source drawing
// (model out; 0, or 1 when it cannot be had), step 3 closes every drawing it holds.
int32_t C_parts_rebuldrp_check_dwgopen(int32_t step, int32_t volume, const PartsRefIndex* reference,
                                       int32_t* model) {
  if (step == 1) {
    open_model_num = 0;
    for (OpenDrawing& e : open_drawings) free_entry(&e);
    return kOk;
  }
  if (step == 3) {
    for (int32_t i = 0; i < open_model_num; ++i)
      if (open_drawings[i].model != 0) close_entry(&open_drawings[i]);
    open_model_num = 0;
    return kOk;
  }
  if (step != 2 || reference == nullptr || model == nullptr) return 1;
  *model = 0;
  for (int32_t i = 0; i < open_model_num; ++i) {
    const OpenDrawing& e = open_drawings[i];
    if (e.model != 0 && std::memcmp(e.group, reference->group, 4) == 0 &&
        std::memcmp(e.user, reference->user, 6) == 0 &&
        source_name(e.id, e.os ? 0 : 4) == source_name(reference->drawing, reference->group_length)) {
      *model = e.model;
      return kOk;
    }
  }
  int32_t g = 0, u = 0;
  std::memcpy(&g, reference->group, 4);
  std::memcpy(&u, reference->user, 4);
  if (C_parts_ckdwgprv(1, volume, g, u) != kOk || C_parts_ckdwgprv(0, volume, g, u) != kOk) return 1;
  for (;;) {
    int32_t slot = -1;
    for (int32_t i = 0; i < kTableSize && slot < 0; ++i)
      if (open_drawings[i].model == 0) slot = i;
    if (slot < 0) {
      close_entry(&open_drawings[0]);
      slot = 0;
    }
    if (slot == open_model_num) ++open_model_num;
    PartsDwgCall call{};
    std::memcpy(call.group, reference->group, 4);
    std::memcpy(call.user, reference->user, 6);
    std::memset(call.drawing, ' ', sizeof call.drawing);
    std::memcpy(call.drawing, reference->drawing, kSourceName);
    call.group_length = reference->group_length < 0 ? 0 : reference->group_length > 4 ? 4 : reference->group_length;
    call.user_length = reference->user_length < 0 ? 0 : reference->user_length > 6 ? 6 : reference->user_length;
    int32_t called = 0;
    call.model = &called;
    C_mgqry_mdlchkgd(0);
    const int32_t rc = C_parts_dwgcall(1, volume, call);
    C_mgqry_mdlchkgd(1);
    if (rc == kOk && called != 0) {
      C_parts_destryrp(called);
      OpenDrawing& e = open_drawings[slot];
      e.model = called;
      std::memcpy(e.group, reference->group, 4);
      std::memcpy(e.user, reference->user, 6);
      std::memcpy(e.id, reference->drawing, kSourceName);
      e.os = reference->group_length == 0;
      *model = called;
      return kOk;
    }
    if (slot == open_model_num - 1) --open_model_num;
    if (rc != kSystem) return 1;
    // No memory for the drawing: close the first drawing still open and try again.
    int32_t open = -1;
    for (int32_t i = 0; i < open_model_num && open < 0; ++i)
      if (open_drawings[i].model != 0) open = i;
    if (open < 0) return 1;
    close_entry(&open_drawings[open]);
  }
}

// The part headers of the model whose part elements are kind 30 and not yet handled.
static int32_t C_parts_rebuldrp_check_nextrp(int32_t model, std::vector<Ptr>* out) {
  out->clear();
  C_mltmi_micrnt(model);
  int32_t prev[2] = {0, 0}, cur[2] = {0, 0}, ordinal = 0, first = 0;
  while (C_meqry_nextp(prev, cur, &ordinal) == 0 && cur[1] != 0) {
    if (cur[1] == first) break;
    if (first == 0) first = cur[1];
    Ptr pe = element_of(cur);
    if (valid(pe.ep()) && C_mgqry_getsgt(pe.ep()) == kReference && C_mgqry_getworkb(kRebuiltBit, pe.ep()) == 0)
      out->emplace_back(cur[0], cur[1]);
    prev[0] = cur[0];
    prev[1] = cur[1];
  }
  return kOk;
}

// 1 when an enclosing reference part names the same source (the part would contain
// itself), else 0.
static int32_t C_parts_rebuldrp_check_nest(const int32_t* part_element, const PartsRefIndex& reference) {
  Ptr up = owner_of(part_element);
  for (int32_t guard = 0; gt(up.ep()) == kPartHeaderType && guard <= kMaxNestLevel * 10; ++guard) {
    Ptr pe = element_of(up.ep());
    if (!valid(pe.ep())) break;
    PartsRefIndex other{};
    if (C_mgqry_getsgt(pe.ep()) == kReference && C_parts_gtrefidx(pe.ep(), &other) == kOk &&
        same_source(other, reference))
      return 1;
    up = owner_of(pe.ep());
  }
  return 0;
}

KQ_EXPORT int32_t C_parts_rebuldrp(int32_t message_mode, int32_t model, int32_t volume) {
  const int32_t active = MD.active, current = MD.current;
  C_mltmi_micrnt(model);
  const bool any = C_parts_ckexstrp() != 0;
  C_mltmi_micrnt(current);
  if (C_parts_gtinitrp() == 0 || !any) return kOk;
  if (volume == 0) {
    char common[64] = {};
    C_parts_gtdrmcm(3, common);
    volume = static_cast<unsigned char>(common[0]);
  }
  char information[35] = {}, path[70] = {};
  if (C_parts_dwghtvol(0x30001, volume, information, path) != kOk) {
    if (message_mode == 1) C_parts_dspmsg(msg25(421));
    return kVolumeFailed;
  }
  C_parts_destryrp(model);
  C_mltmi_micrnt(model);
  C_mgrpl_clrwrkb(kRebuiltBit);
  if (C_mdlut_mdlsave(model, kBackupKey) != 0) {
    C_mltmi_micrnt(current);
    return kSystem;
  }
  const int32_t init_reference = C_parts_gtinitrp(), init_colour = C_parts_gtinitcl();
  C_parts_stinitrp(0);
  C_parts_stinitcl(1);
  C_parts_rebuldrp_check_dwgopen(1, volume, nullptr, nullptr);
  const int32_t model_mode = C_parts_gtmodelm();
  C_parts_stmodelm(1);
  C_mltmi_miactv(model);
  C_mltmi_mistrv(1);
  C_mltmi_mitrve(1, &model);
  if (message_mode == 1) {
    C_parts_dspmsg(msg7(336));
    DLM_msg_mmdisp();
  }
  int32_t status = kOk;
  bool rebuilt = true;
  std::vector<Ptr> listed;
  for (nest_count = 0; status == kOk && rebuilt && nest_count < kMaxPasses; ++nest_count) {
    rebuilt = false;
    C_parts_rebuldrp_check_nextrp(model, &listed);
    for (const Ptr& h : listed) {
      C_mltmi_miactv(model);
      C_mltmi_micrnt(model);
      if (gt(h.ep()) != kPartHeaderType) continue;
      Ptr old = element_of(h.ep());
      if (!valid(old.ep()) || C_mgqry_getworkb(kRebuiltBit, old.ep()) != 0) continue;
      PartsRefIndex reference{};
      if (C_parts_gtrefidx(old.ep(), &reference) != kOk) {
        C_mgrpl_chgworkb(kRebuiltBit, 1, old.ep());
        continue;
      }
      if (C_parts_rebuldrp_check_nest(old.ep(), reference) != 0) {
        C_mgrpl_chgworkb(kRebuiltBit, 1, old.ep());
        C_mgrpl_chghlw(old.ep(), 1);
        continue;
      }
      Ptr owner = owner_of(old.ep());
      double placement[5];
      read_placement(old.ep(), placement);
      int32_t source = 0;
      const int32_t got = C_parts_rebuldrp_check_dwgopen(2, volume, &reference, &source);
      C_mltmi_miactv(model);
      C_mltmi_micrnt(model);
      if (got != kOk || source == 0) {
        C_mgrpl_chghlw(old.ep(), 1);
        continue;
      }
      if (message_mode == 1) {
        char joined[49] = {};
        C_parts_cvtdwid(1, reference.drawing, joined);
        PartsOneText line{};
        line.length = static_cast<int32_t>(strnlen(joined, 48));
        if (line.length < 1) line.length = 1;
        std::memcpy(line.text, joined, static_cast<size_t>(line.length));
        C_parts_dspmsga(msg25(469), line);
        PartsTextInserts inserts{};
        inserts.count = 3;
        char volume_name[8] = {};
        C_parts_paglval(31, 1, volume_name);
        std::memcpy(inserts.text[0], volume_name, 1);
        std::memcpy(inserts.text[1], reference.group, 4);
        std::memcpy(inserts.text[2], reference.user, 6);
        C_parts_dspmsgc(msg25(425), inserts);
        DLM_msg_mmdisp();
      }
      C_mltmi_micrnt(source);
      C_mgrpl_clrwrkb(kRebuiltBit);
      C_mltmi_micrnt(model);
      Ptr fresh;
      const int32_t rc = C_parts_ctrfpart(2, source, placement, owner.ep(), fresh.ep(), reference);
      C_mltmi_miactv(model);
      C_mltmi_micrnt(model);
      if (rc != kOk) {
        C_mgrpl_chghlw(old.ep(), 1);
        status = rc;
        break;
      }
      C_mgqry_update(1);
      C_parts_chgpaph(fresh.ep(), old.ep());
      const int32_t colour = C_mgqry_gethcolr(old.ep());
      if (colour != 0) C_col_chgpartc(0, old.ep(), colour);
      Ptr emptied = header_of(fresh.ep());
      int32_t ignored = 0;
      C_mgers_erasee(fresh.ep(), &ignored);
      if (gt(emptied.ep()) == kPartHeaderType) C_parts_eraseph(1, emptied.ep());
      C_mgrpl_chghlw(old.ep(), 0);
      if (nest_count == 0 && C_meqry_getnbxb(old.ep()) == 0 && C_parts_chgsmsho(2, 1, old.ep()) != kOk)
        C_mgrpl_setnbxb(1, old.ep());
      C_mgrpl_chgworkb(kRebuiltBit, 1, old.ep());
      rebuilt = true;
    }
  }
  listed.clear();
  if (status != kOk) restore_backup(model);
  close_backup();
  C_parts_stinitrp(init_reference);
  C_parts_stinitcl(init_colour);
  C_mltmi_mistrv(2);
  C_mltmi_miactv(active);
  C_mltmi_micrnt(current);
  C_parts_stmodelm(model_mode);
  C_parts_rebuldrp_check_dwgopen(3, volume, nullptr, nullptr);
  C_mltmi_miactv(active);
  C_mltmi_micrnt(current);
  if (message_mode == 1) {
    C_parts_clrmsg(msg25(469));
    C_parts_clrmsg(msg25(425));
    C_parts_clrmsg(msg7(336));
  }
  return status;
}

KQ_EXPORT int32_t C_parts_chgsmsho(int32_t repaint, int32_t show_mode, const int32_t* part_element) {
  int32_t kind = 0;
  if (C_parts_ckpakind(part_element, &kind) != kOk || kind != kReference) return kBadPointer;
  if (C_mgqry_gethlw(part_element) != 0) return kHollowRefused;
  const int32_t current = MD.current;
  C_mltmi_micrnt(part_element[0]);
  int32_t full = 0, prev[2] = {0, 0}, cur[2] = {0, 0}, ordinal = 0, first = 0;
  while (C_meqry_nextp(prev, cur, &ordinal) == 0 && cur[1] != 0) {
    if (cur[1] == first) break;
    if (first == 0) first = cur[1];
    Ptr pe = element_of(cur);
    if (C_mgqry_getsgt(cur) == kReference && valid(pe.ep()) && pe.p() != part_element[1] &&
        C_parts_cktoprp(pe.ep()) == 1 && C_meqry_getnbxb(pe.ep()) == 0)
      ++full;
    prev[0] = cur[0];
    prev[1] = cur[1];
  }
  C_mltmi_micrnt(current);
  const bool limit = full >= PARTSCOM.w[2];
  const bool simplified = C_meqry_getnbxb(part_element) != 0;
  if ((show_mode == 1 || (show_mode == 3 && simplified)) && limit) return kTooDeep;
  if (repaint != 2 && repaint != 3) draw(1, part_element);
  int32_t flag = 0;
  switch (show_mode) {
    case 1: flag = 0; break;
    case 2: flag = 1; break;
    case 4: flag = limit ? 1 : 0; break;
    default: flag = simplified ? (limit ? 1 : 0) : 1; break;
  }
  C_mgrpl_setnbxb(flag, part_element);
  if (repaint != 2) draw(0, part_element);
  return kOk;
}
