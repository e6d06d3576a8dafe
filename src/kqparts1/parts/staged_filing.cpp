// KQPARTS1: the staged filing of a drawing's parts into a parts library
// (C_parts_filepa, one step per call).
//
// Every catalogue entry the filing writes carries a state tag and this process's stamp
// in its key: pending (0xE0, 0xE1, 0xE7, 0xEE, 0xEF) while the passes run, set aside
// (the tag + 0x10) once the drawing is filed or the filing is cancelled, and then
// committed by a rename or deleted by tag and stamp. The catalogue never changes a
// committed entry while a registration is pending, so the cancel only has to drop what
// this process wrote.
//
// Beyond the bare step table:
// - The cancel always restores the model from the backup model and closes it, and
//   empties the chosen sub-group, even when the library volume cannot be reached; only
//   its catalogue calls need the volume (2001 is still returned then).
// - A catalogue call of a single commit or restore step that fails is reported (5003)
//   and its entries keep their tags, so the step can be run again.
// - Once the library drawing is filed its commit is finished, never given up: the
//   whole filing (step 0) and the registration command run it through
//   kq_parts_filepa_commit. A catalogue call of it that fails hands the rest to the
//   journal's forward recovery at once (kq_par_commit_filed); when that cannot finish
//   either (no store, or the store still refuses), the rest is kept, with the entries
//   under the stamp they have, and that stamp is retired: this process's later
//   registrations take a new one, so their add step never deletes those entries as
//   its own leftovers. Every later add step first runs the kept commits again; a
//   process that ends first leaves them to the journal (forward, as filed).
// - A cancel whose catalogue calls fail (the store gone while the drawing was being
//   filed) leaves its entries pending under the stamp: the next add step of the
//   process cancels them in the catalogue first (set aside whatever drawing id they
//   name, the parked entries back), so they never become another drawing's entries,
//   and refuses to start (5003) while it cannot.
// - The parked copies are moves (the catalogue's park): the committed entries a
//   re-registration replaces, another drawing's entry of the same part id included,
//   are deleted at commit and come back in place on a cancel, which restores the tmp
//   family whatever drawing id it names.
// - The cancel ends by deleting every set-aside entry of this process, whatever drawing
//   id it names; the completion (step 91) only the tmp and dif families, which every
//   commit deletes, so that it never takes entries a failed commit step left set aside.
// - The replace step checks the write and read privileges as the add step does.
// - A drawing id whose first byte cannot start a committed key (kq_parts_dwgid_
//   registrable) is refused with 2005 by steps 0, 41 and 51 before anything is
//   written: the entries of such a drawing could never be committed.
// - The whole-drawing flag follows the model argument (model 0: the chosen parts), the
//   same source the backup model and the check pass take.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "kq/kqvmi_show.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/compat_delete.h"
#include "src/kqparts1/parts/catalogue_passes.h"

namespace {

constexpr int32_t kBackupKey = 7001;
constexpr int32_t kElementCopyKey = 9000;
enum : int32_t {
  kFound = 2032,
  kVolume = 2001,
  kNoWrite = 2038,
  kNoRead = 2004,
  kSystem = 212,
  kNotGlobal = 100,
  kPassFailed = 5003,
  kDeleteFailed = 600,
  kFilingFailed = 2060,
  kBadDrawingId = 2005,
};

struct Filing {
  char vcr1[36] = {};
  char vcr2[72] = {};
  char name[9] = {}, group[5] = {}, user[7] = {};
  unsigned char id[20] = {};     // the drawing id, NUL padded
  unsigned char newid[20] = {};  // step 51: the second half of the id pair
  char stamp[20] = {};
  int32_t source = 0;            // the model the backup model is taken of
  int32_t chosen = 0;            // 1: the parts of the temporary sub-group
  bool volume_ok = false;
};

using Key = unsigned char[40];

void tagged_key(Key k, unsigned char tag, const char* stamp, const unsigned char* id20) {
  std::memset(k, 0, 40);
  k[0] = tag;
  std::memcpy(k + 1, stamp, 19);
  if (id20 != nullptr) std::memcpy(k + 20, id20, 20);
}

int32_t dwgid_ren(const Filing& f, const Key from, const Key to, int32_t* count) {
  int32_t n = 0;
  const int32_t rc = C_par_grepdwg(f.vcr1, f.name, f.vcr2, f.group, f.user, from, to, &n);
  if (count != nullptr) *count += n;
  return rc;
}

int32_t dwgid_del(const Filing& f, const Key k, int32_t* count) {
  int32_t n = 0;
  const int32_t rc = C_par_gdeldwg(f.vcr1, f.name, f.vcr2, f.group, f.user, k, &n);
  if (count != nullptr) *count += n;
  return rc;
}

// A set-aside family back to the committed form (62, 64, 65, 66, 67).
int32_t restore(const Filing& f, unsigned char tag, int32_t* count) {
  Key from, to = {};
  tagged_key(from, tag, f.stamp, f.id);
  return dwgid_ren(f, from, to, count);
}

// This process's entries of a set-aside family, any drawing id (72, 74-77).
int32_t erase(const Filing& f, unsigned char tag, int32_t* count) {
  Key k;
  tagged_key(k, tag, f.stamp, nullptr);
  return dwgid_del(f, k, count);
}

int32_t delete_org(const Filing& f, int32_t* count) {
  Key k = {};
  std::memcpy(k, f.id, 20);
  return dwgid_del(f, k, count);
}

// Every pending family set aside, in the order EF, EE, E1, E0, E7.
int32_t change_all(const Filing& f, int32_t* count) {
  int32_t rc = 0;
  for (const unsigned char tag : {0xEF, 0xEE, 0xE1, 0xE0, 0xE7}) {
    Key from, to;
    tagged_key(from, tag, f.stamp, f.id);
    tagged_key(to, static_cast<unsigned char>(tag + 0x10), f.stamp, f.id);
    if (const int32_t r = dwgid_ren(f, from, to, count); r != 0) rc = r;
  }
  return rc;
}

// The pending families (not tmp) moved from the old drawing id to the new one.
int32_t rename_all(const Filing& f, int32_t* count) {
  int32_t rc = 0;
  for (const unsigned char tag : {0xEF, 0xEE, 0xE1, 0xE0}) {
    Key from, to;
    tagged_key(from, tag, f.stamp, f.id);
    tagged_key(to, tag, f.stamp, f.newid);
    if (const int32_t r = dwgid_ren(f, from, to, count); r != 0) rc = r;
  }
  return rc;
}

// What this process left set aside, any drawing id: the add step's first act and the
// last act of the cancel and of the completion.
void delete_leftovers(const Filing& f) {
  for (const unsigned char tag : {0xF7, 0xFF, 0xFE, 0xF1, 0xF0}) erase(f, tag, nullptr);
}

void restore_elem() {
  if (C_mltmi_mifind(kElementCopyKey) != 0) C_cmpat_drmmdlut(2);
}

// The model check before filing: 0 and 20 let the filing go on.
int32_t model_check() {
  int32_t r = 0;
  C_mgqry_mdlchk(&r);
  return r == 0 || r == 20 ? 0 : r;
}

// Before the drawing is filed: the model check, the pack when the filing asks for it,
// and the compatibility delete when anything of the model may need it.
int32_t delete_elem() {
  if (const int32_t r = model_check(); r != 0) return r;
  if (KQPF2.w[26] != 0) {
    MDLCTL.w[0] = 0;
    C_mgrpl_pack();
    int32_t r = 0;
    C_mgrpl_hdpack(2, &r);
    MDLCTL.w[0] = 0;
    if (const int32_t c = model_check(); c != 0) return c;
  }
  const int32_t m = MD.w[3];
  int32_t row[4] = {0, 0, 0, 0};
  const bool has_row = m >= 1 && m <= 1000;
  if (has_row) std::memcpy(row, &GPCOM.w[967 + 4 * (m - 1)], sizeof row);
  const int32_t first[2] = {m, 1};
  const bool type_ok = C_sgldbl_qrymtype() == 3 || C_mgqry_ptrck2(first, nullptr, nullptr) != 0;
  const bool groups_off = V2V3MD.w[6015] == 0 && V2V3MD.w[7522] == 0 && V2V3MD.w[7523] == 0;
  if (type_ok && groups_off && C_parts_ckexstrp() == 0 && C_group_chkgpvu() == 0 && C_meqry_chksym() == 0 &&
      KQPF3.w[71] == 0)
    return 0;
  if (const int32_t r = C_cmpat_drmfldl(); r != 0) return r;
  if (has_row && C_mltmi_mifind(kElementCopyKey) != 0) std::memcpy(&GPCOM.w[967 + 4 * (m - 1)], row, sizeof row);
  return 0;
}

void close_model() {
  const int32_t m = C_mltmi_mifind(kBackupKey);
  if (m == 0) return;
  C_parts_dwgclose(m);
  if (C_mltmi_mifind(kBackupKey) == m) C_mltmi_miclos(m);  // a saved model, not a called drawing
}

// The parked entries back to committed form, whatever drawing id they name (a replaced
// entry of another drawing is parked under its own id).
int32_t restore_parked(const Filing& f) {
  Key from, to = {};
  tagged_key(from, 0xF7, f.stamp, nullptr);
  return dwgid_ren(f, from, to, nullptr);
}

// A cancel of this process whose catalogue side did not finish (no volume, or a
// set-aside or restore call failed): its entries may still be pending or parked
// under the stamp, and the next add step cancels them in the catalogue first.
bool g_cancel_unfinished = false;

void cancel(const Filing& f) {
  restore_elem();
  if (f.volume_ok) {
    const bool set_aside = change_all(f, nullptr) == 0;
    const bool restored = restore_parked(f) == 0;
    if (!set_aside || !restored) g_cancel_unfinished = true;
    for (const unsigned char tag : {0xFF, 0xFE, 0xF1, 0xF0}) erase(f, tag, nullptr);
    delete_leftovers(f);
  } else {
    g_cancel_unfinished = true;
  }
  if (C_mltmi_mifind(kBackupKey) != 0) C_mdlut_mdlrstr(f.source, kBackupKey);
  close_model();
  if (f.chosen) C_group_sbclrtmp();
}

int32_t pass_failure(const Filing& f, int32_t rc) {
  cancel(f);
  return rc == kSystem || rc == kNotGlobal ? rc : kPassFailed;
}

int32_t privileges(int32_t volume, const Filing& f) {
  (void)f;
  if (C_parts_ckdwgprv(1, volume, 0, 0) != 0) return kNoWrite;
  if (C_parts_ckdwgprv(0, volume, 0, 0) != 0) return kNoRead;
  return 0;
}

void take_id(const unsigned char* rec, PartsPartId* id) {
  if (id == nullptr) return;
  std::memset(id, 0, sizeof *id);
  std::memcpy(id->number, rec + 52, 16);
  std::memcpy(id->sub, rec + 68, 4);
  id->number_length = 16;
  id->sub_length = 4;
}

// ---- the commit of a filed registration ----

enum class Commit { kRenameAll, kChangeAll, kDeleteOrg, kEraseDif, kRestoreDup, kEraseTmp, kRestoreRep, kRestoreNew,
                    kComplete };

// One commit act on f's drawing id (after the rename to the filed id, the filed one).
int32_t commit_act(Filing& f, Commit act) {
  switch (act) {
    case Commit::kRenameAll: {
      const int32_t rc = rename_all(f, nullptr);
      if (rc == 0) std::memcpy(f.id, f.newid, 20);
      return rc;
    }
    case Commit::kChangeAll: return change_all(f, nullptr);
    case Commit::kDeleteOrg: return delete_org(f, nullptr);
    case Commit::kEraseDif: return erase(f, 0xFE, nullptr);
    case Commit::kRestoreDup: return restore(f, 0xFF, nullptr);
    case Commit::kEraseTmp: return erase(f, 0xF7, nullptr);
    case Commit::kRestoreRep: return restore(f, 0xF1, nullptr);
    case Commit::kRestoreNew: return restore(f, 0xF0, nullptr);
    case Commit::kComplete:
      // What it deletes the commit has deleted already (72, 75): a failure here leaves
      // nothing a filed drawing needs, and the next add step deletes it.
      erase(f, 0xF7, nullptr);
      erase(f, 0xFE, nullptr);
      return 0;
  }
  return 0;
}

// A commit this process could not finish: its filing (stamp, library, the filed
// drawing id) and the acts still to run.
struct LeftCommit {
  Filing f;
  std::vector<Commit> acts;
};
std::vector<LeftCommit> g_left;

// Runs the acts in order; the first that fails hands the rest to the journal, and when
// the journal cannot finish them the rest is kept (0 done, else the failing code).
int32_t run_commit(Filing f, const std::vector<Commit>& acts) {
  for (std::size_t i = 0; i < acts.size(); ++i) {
    if (commit_act(f, acts[i]) == 0) continue;
    if (kq_par_commit_filed(f.stamp) == 0) return 0;
    LeftCommit left{f, std::vector<Commit>(acts.begin() + static_cast<std::ptrdiff_t>(i), acts.end())};
    g_left.push_back(left);
    kq_parts_stamp_retire();
    return kPassFailed;
  }
  return 0;
}

// The kept commits run again (the journal first, then the acts); 0 when none is left.
int32_t settle_left() {
  for (std::size_t i = 0; i < g_left.size();) {
    LeftCommit& l = g_left[i];
    bool done = kq_par_commit_filed(l.f.stamp) == 0;
    while (!done && !l.acts.empty() && commit_act(l.f, l.acts.front()) == 0) l.acts.erase(l.acts.begin());
    done = done || l.acts.empty();
    if (done)
      g_left.erase(g_left.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  return g_left.empty() ? 0 : kPassFailed;
}

// A registration of this stamp whose drawing was never filed and whose cancel could not
// reach the catalogue: every pending family is set aside whatever drawing id it names
// and the parked entries go back in place, the journal's backward recovery of the
// stamp. The set-aside rest is then the leftovers the add step deletes; left pending,
// the next filing of the process would mark the stamp filed under its own drawing id
// and the journal would commit those entries as that drawing's parts.
int32_t cancel_unfiled(const Filing& f) {
  int32_t rc = 0;
  for (const unsigned char tag : {0xEF, 0xEE, 0xE1, 0xE0, 0xE7}) {
    Key from, to;
    tagged_key(from, tag, f.stamp, nullptr);
    tagged_key(to, static_cast<unsigned char>(tag + 0x10), f.stamp, nullptr);
    if (dwgid_ren(f, from, to, nullptr) != 0) rc = kPassFailed;
  }
  if (restore_parked(f) != 0) rc = kPassFailed;
  return rc;
}

// What a registration does before its first write: the kept commits run again, a
// cancel of this stamp that did not finish is finished in the catalogue (before the
// journal is asked, so that a drawing filed since, which marks the stamp's row filed,
// cannot carry the cancelled entries forward), a filed registration of this stamp
// that a step-by-step caller left uncommitted is finished by the journal, and only
// then are this stamp's leftovers deleted. A kept commit under the present stamp (the
// stamps ran out), a cancel that still cannot reach the catalogue or a filed one the
// journal cannot finish stops the registration (5003) before anything of it is
// written.
int32_t start_writing(const Filing& f) {
  settle_left();
  for (const LeftCommit& l : g_left)
    if (std::memcmp(l.f.stamp, f.stamp, 19) == 0) return kPassFailed;
  if (g_cancel_unfinished) {
    if (cancel_unfiled(f) != 0) return kPassFailed;
    delete_leftovers(f);
    g_cancel_unfinished = false;
  }
  if (const int32_t rc = kq_par_commit_filed(f.stamp); rc != 0 && rc != 1) return kPassFailed;
  delete_leftovers(f);
  return 0;
}

// A registration that may not start writing: the model back from the backup model,
// nothing of the catalogue touched (the entries there are a filed drawing's).
int32_t refuse_start(const Filing& f) {
  if (C_mltmi_mifind(kBackupKey) != 0) C_mdlut_mdlrstr(f.source, kBackupKey);
  close_model();
  if (f.chosen) C_group_sbclrtmp();
  return kPassFailed;
}

}  // namespace

int32_t kq_parts_filepa_commit(int32_t volume, const PartsLibrary* library, const char pair[40]) {
  if (library == nullptr || pair == nullptr) return kSystem;
  Filing f;
  std::memcpy(f.name, library->name, 8);
  std::memcpy(f.group, library->group, 4);
  std::memcpy(f.user, library->user, 6);
  std::memcpy(f.id, pair, strnlen(pair, 20));
  std::memcpy(f.newid, pair + 20, strnlen(pair + 20, 20));
  C_parts_unique(1, f.stamp);
  if (!kq_parts_dwgid_registrable(reinterpret_cast<const char*>(f.newid))) return kBadDrawingId;
  if (C_parts_dwghtvol(0x10001, volume & 0xff, f.vcr1, f.vcr2) != 0) return kVolume;
  std::vector<Commit> acts;
  if (std::memcmp(f.id, f.newid, 20) != 0) acts.push_back(Commit::kRenameAll);
  for (const Commit c : {Commit::kChangeAll, Commit::kDeleteOrg, Commit::kEraseDif, Commit::kRestoreDup,
                         Commit::kEraseTmp, Commit::kRestoreRep, Commit::kRestoreNew, Commit::kComplete})
    acts.push_back(c);
  return run_commit(f, acts);
}

void kq_parts_filing_reset() {
  g_left.clear();
  g_cancel_unfinished = false;
}

KQ_EXPORT int32_t C_parts_filepa(int32_t step, int32_t model, int32_t volume, const PartsLibrary* library,
                                 int32_t mode, int32_t filing_mode, const char* dwgid, int32_t* raw,
                                 PartsPartId* part_id, int32_t* count, int32_t* element1, int32_t* element2) {
  if (raw != nullptr) *raw = 0;
  if (count != nullptr) *count = 0;
  if (library == nullptr || dwgid == nullptr) return kSystem;
  int32_t scratch_count = 0, e1[2] = {0, 0}, e2[2] = {0, 0};
  int32_t* n = count != nullptr ? count : &scratch_count;
  int32_t* pe1 = element1 != nullptr ? element1 : e1;
  int32_t* pe2 = element2 != nullptr ? element2 : e2;
  PartsPartId scratch_id{};
  PartsPartId* pid = part_id != nullptr ? part_id : &scratch_id;

  Filing f;
  f.source = model != 0 ? model : MD.current;
  f.chosen = model == 0 ? 1 : 0;
  std::memcpy(f.name, library->name, 8);
  std::memcpy(f.group, library->group, 4);
  std::memcpy(f.user, library->user, 6);
  std::memcpy(f.id, dwgid, strnlen(dwgid, 20));
  if (step == 51) std::memcpy(f.newid, dwgid + 20, strnlen(dwgid + 20, 20));
  C_parts_unique(1, f.stamp);
  const int32_t vol = volume & 0xff;

  // A drawing id whose first byte cannot start a committed catalogue key is refused
  // where it becomes the library drawing's: the whole filing, the rename to the id
  // filed by (51) and the set-aside before the commit (41); nothing is written.
  const bool final_id = step == 0 || step == 41 || step == 51;
  if (final_id && !kq_parts_dwgid_registrable(reinterpret_cast<const char*>(step == 51 ? f.newid : f.id)))
    return kBadDrawingId;
  int32_t found = 0;
  switch (step) {
    case 11: {
      const int32_t rc = C_parts_cksameid(3, 1, model, &found, pid, pe1, pe2);
      return rc != 0 ? rc : (found != 0 ? kFound : 0);
    }
    case 15:
    case 12:
    case 13: {
      const int32_t rc = step == 13 ? C_parts_cknestgp(0x23, model, library->name, &found, pid, pe1, pe2)
                                    : C_parts_cksamegp(step == 15 ? 0x61 : 0x23, model, library->name, &found, pid,
                                                       pe1, pe2);
      return rc != 0 ? rc : (found != 0 ? kFound : 0);
    }
    case 14: {
      int32_t status = 0;
      unsigned char rec[KQ_PAR_CATALOGUE];
      const int32_t rc = C_parts_adid2lib(model != 0 ? 1 : 0, model != 0 ? 0 : 10, mode, f.vcr1, f.vcr2, library,
                                          reinterpret_cast<const char*>(f.id), &status, rec, n, pe1);
      *n = 0;
      if (rc != 0) return kSystem;
      if (status != 0) take_id(rec, pid);
      return status;
    }
    case 0:
      // The one-call filing runs the checks first; a clash ends it with its code.
      for (const int32_t check : {11, 15, 12, 13, 14})
        if (const int32_t rc =
                C_parts_filepa(check, model, volume, library, mode, filing_mode, dwgid, nullptr, pid, n, pe1, pe2);
            rc != 0)
          return rc;
      break;
    default:
      break;
  }
  f.volume_ok = C_parts_dwghtvol(step == 0 || step == 21 ? 0x30001 : 0x10001, vol, f.vcr1, f.vcr2) == 0;
  if (!f.volume_ok) {
    if (step == 92) cancel(f);  // the model side of the cancel needs no volume
    return kVolume;
  }
  auto checked = [](int32_t rc) { return rc != 0 ? kPassFailed : 0; };
  switch (step) {
    case 21: {
      if (const int32_t rc = privileges(vol, f); rc != 0) return rc;
      if (f.chosen) {
        int32_t prev[2] = {0, 0}, next[2] = {0, 0};
        while (C_group_sbnxttmp(prev, next) == 0 && (next[0] != 0 || next[1] != 0)) {
          const int32_t header[2] = {next[0], C_meqry_getpahdr(next)};
          if (header[1] != 0) C_parts_paelmbrt(1, 1, header);
          prev[0] = next[0];
          prev[1] = next[1];
        }
      }
      if (C_mdlut_mdlsave(f.source, kBackupKey) != 0) return kSystem;
      if (start_writing(f) != 0) return refuse_start(f);
      int32_t status = 0;
      unsigned char rec[KQ_PAR_CATALOGUE];
      const int32_t rc = C_parts_adid2lib(f.chosen ? 0 : 1, 1, mode, f.vcr1, f.vcr2, library,
                                          reinterpret_cast<const char*>(f.id), &status, rec, n, pe1);
      if (rc == KQ_PAR_PRESENT) {
        take_id(rec, pid);
        return rc;
      }
      if (rc != 0) {
        *n = 0;
        return pass_failure(f, rc);
      }
      return 0;
    }
    case 22: {
      if (const int32_t rc = privileges(vol, f); rc != 0) return rc;
      int32_t status = 0, added = 0;
      unsigned char rec[KQ_PAR_CATALOGUE];
      int32_t pe[2] = {0, 0};
      const int32_t rc = C_parts_adid2lib(f.chosen ? 0 : 1, 2, mode, f.vcr1, f.vcr2, library,
                                          reinterpret_cast<const char*>(f.id), &status, rec, &added, pe);
      if (rc != 0 && rc != KQ_PAR_PRESENT) return pass_failure(f, rc);
      *n += added;
      return 0;
    }
    case 23:
      return delete_elem() == 0 ? 0 : kDeleteFailed;
    case 24:
      restore_elem();
      return 0;
    case 41:
      return checked(change_all(f, n));
    case 51:
      return checked(rename_all(f, n));
    case 62:
      return checked(restore(f, 0xF7, n));
    case 64:
      return checked(restore(f, 0xFF, n));
    case 65:
      return checked(restore(f, 0xFE, n));
    case 66:
      return checked(restore(f, 0xF1, n));
    case 67:
      return checked(restore(f, 0xF0, n));
    case 71: {
      Key k;
      std::memcpy(k, dwgid, 40);
      return checked(dwgid_del(f, k, n));
    }
    case 72:
      return checked(erase(f, 0xF7, n));
    case 74:
      return checked(erase(f, 0xFF, n));
    case 75:
      return checked(erase(f, 0xFE, n));
    case 76:
      return checked(erase(f, 0xF1, n));
    case 77:
      return checked(erase(f, 0xF0, n));
    case 73:
      return checked(delete_org(f, n));
    case 81:
      close_model();
      return 0;
    case 91:
      commit_act(f, Commit::kComplete);
      return 0;
    case 92:
      cancel(f);
      return 0;
    case 0: {
      // The whole filing in one call: the checks, the catalogue pass of the
      // registration mode, the library drawing filed by its name, then the commit.
      auto step_of = [&](int32_t s, const char* id) {
        return C_parts_filepa(s, model, volume, library, mode, filing_mode, id, nullptr, pid, n, pe1, pe2);
      };
      const char* id = reinterpret_cast<const char*>(f.id);
      char pair[41] = {};
      std::memcpy(pair, f.id, 20);
      std::memcpy(pair + 20, f.id, 20);
      if (mode == 2) {
        // The replace pass makes parts global too: the same backup and leftover
        // clearing as the add pass, so that a cancel can undo it.
        if (const int32_t rc = privileges(vol, f); rc != 0) return rc;
        if (C_mdlut_mdlsave(f.source, kBackupKey) != 0) return kSystem;
        if (start_writing(f) != 0) return refuse_start(f);
      }
      if (const int32_t rc = step_of(mode == 2 ? 22 : 21, id); rc != 0) {
        if (rc == KQ_PAR_PRESENT) cancel(f);
        return rc;
      }
      const int32_t registered = *n;
      if (const int32_t rc = step_of(23, id); rc != 0) {
        cancel(f);
        return rc;
      }
      char group[5] = {}, user[7] = {}, id20[21] = {};
      std::memcpy(group, f.group, 4);
      std::memcpy(user, f.user, 6);
      std::memcpy(id20, f.id, 20);
      int32_t filed = 0, answer = 0;
      const int32_t rc = C_parts_dwgfilen(filing_mode, vol, group, user, id20, nullptr, &filed, &answer);
      if (raw != nullptr) *raw = rc == kFilingFailed ? answer : filed;
      if (rc != 0) {
        step_of(24, id);
        step_of(92, pair);
        return kFilingFailed;
      }
      step_of(24, id);
      // The drawing is filed: its commit is finished now or kept for later, never
      // given up (5003 when kept).
      const int32_t committed = kq_parts_filepa_commit(volume, library, pair);
      step_of(81, id);
      if (committed != 0) return kPassFailed;
      *n = registered;
      return 0;
    }
    default:
      return 0;
  }
}
