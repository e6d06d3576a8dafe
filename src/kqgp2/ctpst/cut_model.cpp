/*
 * cut_model.cpp - the cut model and the cut state: storing the temporary group as the
 * cut model (C_ctpst_cpput), finding and closing it, and removing from the group what
 * cannot be cut (C_ctpst_cpchkelm).
 *
 * The cut model is a model slot: a copy of the whole active model saved under key 5111
 * (composite-file mode on) or 5112, in which every element of the cut group has work
 * value -100 and every other element 0. It lives in memory only; no cut file is written.
 */
#include <algorithm>

#include "kq/kqctpst.h"
#include "kq/kqsy_breakup.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "platform/util/block_words.h"
#include "src/kqgp2/ctpst/ctpst_internal.h"
#include "src/kqgp2/ctpst/outside_calls.h"

namespace ctpst {

int32_t cut_key() { return outside::composite_mode() != 0 ? 5111 : 5112; }
std::vector<int32_t>& cut_positions() {
  static std::vector<int32_t> v;
  return v;
}
int32_t& cut_positions_model() {
  static int32_t m = 0;
  return m;
}
int32_t active_model() { return kq::bw(MD, 3); }

namespace {

bool valid(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

// The group's elements, gathered before the group changes under a walk.
std::vector<int32_t> group_positions(int32_t* model) {
  std::vector<int32_t> out;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  *model = 0;
  while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
    *model = next[0];
    out.push_back(next[1]);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return out;
}

// Adds to the group the elements that dimensions of the group refer to: the first
// composite curve (15/2) member of a 3016, 3019 or 3020 dimension of sub type 12, and
// any composite curve of the group, name their element in data word 10.
void add_referred() {
  int32_t m = 0;
  for (int32_t p : group_positions(&m)) {
    int32_t e[2] = {m, p}, gt = 0, sgt = 0, show = 0, len = 0;
    if (C_mgqry_gethdr(e, &gt, &sgt, &show, &len) != 0) continue;
    int32_t curve[2] = {0, 0};
    if ((gt == 3016 || gt == 3019 || gt == 3020) && sgt == 12) {
      for (int32_t i = 0;; ++i) {
        int32_t mem[2] = {0, 0};
        if (C_meqry_splchk(e, i, mem) != 0 || !valid(mem)) break;
        int32_t mg = 0, ms = 0;
        C_mgqry_gethdr(mem, &mg, &ms, &show, &len);
        if (mg == 15 && ms == 2) {
          curve[0] = mem[0];
          curve[1] = mem[1];
          break;
        }
      }
    } else if (gt == 15 && sgt == 2) {
      curve[0] = e[0];
      curve[1] = e[1];
    }
    if (curve[1] == 0) continue;
    int32_t pos = 0;
    if (C_mgqry_retrve_l(curve, 1, 10, &pos) != 0) continue;
    int32_t ref[2] = {curve[0], pos};
    if (!valid(ref)) continue;
    C_disp_bright(4, ref);
    C_group_addtmp(ref);
  }
}

}  // namespace
}  // namespace ctpst

using namespace ctpst;

// Stores the temporary group as the cut model: 0, 1 empty group, 2 the save failed
// (the group keeps its work value -100; the previous cut model stays).
KQ_EXPORT int32_t C_ctpst_cpput(const double* base) {
  int32_t active = active_model();
  C_mltmi_micrnt(active);
  add_referred();
  if (kq::bw(GPCOM2, 16) < 1) return 1;
  int32_t m = 0;
  std::vector<int32_t> group = group_positions(&m);
  if (group.empty()) return 1;
  int32_t kind = 0, detail[2] = {0, 0};
  C_meqry_getvdp(&kind, detail, nullptr, nullptr);
  cw(kCutdflg) = kind == 3007 ? 1 : 0;
  cw(kCutdtl) = kind == 3007 ? detail[1] : 0;
  double xy[2] = {base ? base[0] : 0.0, base ? base[1] : 0.0};
  put_base(xy);
  cw(kCount) = static_cast<int32_t>(group.size());
  cw(kFirstel) = (group.front() - 1) / 12 + 1;
  cw(kLastel) = (group.back() - 1) / 12 + 1;
  C_mgrpl_clrwork();
  for (int32_t p : group) {
    int32_t e[2] = {m, p};
    C_mgrpl_chgwork(e, kCutMark);
  }
  if (C_mdlut_mdlsave(active, cut_key()) != 0) return 2;
  cut_positions().swap(group);
  cut_positions_model() = C_mltmi_mifind(cut_key());
  return 0;
}

KQ_EXPORT int32_t C_ctpst_getcpmdl(void) { return C_mltmi_mifind(cut_key()); }

KQ_EXPORT int32_t C_ctpst_clscpmdl(void) {
  int32_t m = C_ctpst_getcpmdl();
  cut_positions().clear();
  cut_positions_model() = 0;
  if (m == 0) return 1;
  return C_mltmi_miclos(m);
}

// Removes from the group what cannot be cut: texts of sub type 5 or of national class
// 20 (recorded in CPST.brtlst while it has room, highlight left on), hatches with a
// drawing-defined pattern (100-199) that fails its check, hollow local parts.
KQ_EXPORT int32_t C_ctpst_cpchkelm(void) {
  int32_t m = 0, refused = 0;
  for (int i = 0; i < 2 * kBrtlstEntries; ++i) cw(kBrtlst + i) = 0;
  for (int32_t p : group_positions(&m)) {
    int32_t e[2] = {m, p}, gt = 0, sgt = 0, show = 0, len = 0;
    if (C_mgqry_gethdr(e, &gt, &sgt, &show, &len) != 0) continue;
    if (gt == 1000 && (sgt == 5 || outside::text_class(sgt) == 20)) {
      C_group_deltmp(e);
      if (refused < kBrtlstEntries) {  // a full list records no more
        cw(kBrtlst + 2 * refused) = m;
        cw(kBrtlst + 2 * refused + 1) = p;
        ++refused;
      }
    } else if (gt == 2110) {
      int32_t number = outside::pattern_number(e);
      if (number >= 100 && number <= 199 && outside::pattern_check(number) != 0) C_group_deltmp(e);
    } else if (C_parts_cknrefpa(e) == 1) {
      C_group_deltmp(e);
      if (C_mgqry_getbrtb(e) == 1) C_mgrpl_setbrtb(0, e);
    }
  }
  return 0;
}

// ---- breaking up dittos, parts and symbols ----

namespace ctpst {
namespace {

constexpr size_t kConvertLimit = 5000;

bool convertible(const int32_t* e) {
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  if (C_mgqry_gethdr(e, &gt, &sgt, &show, &len) != 0) return false;
  return gt == 2001 || gt == 2003 || (gt == 2002 && (sgt == 0 || sgt == 1)) ||
         (gt == 3018 && sgt == 5);
}

bool unattended_symbols() { return IUEKQ.w[0] != 0 && IUEKQ.w[7] == 2; }

// One element broken up: 0, or 1 when the break-up failed; count gets the convertible
// pieces.
int32_t convert(const int32_t* e, int32_t mode, const std::vector<int32_t>& listed, int32_t* count) {
  *count = 0;
  if (!convertible(e)) return 0;
  C_mgrpl_setbrtb(0, e);
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
  int32_t subject[2] = {e[0], e[1]};
  if (gt == 3018) C_meqry_splchk(e, 0, subject);  // a symbol annotation: its symbol
  if (C_fksy1_ccvvtt(subject) != 0) return 1;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_lst2nx(prev, next) == 0 && valid(next)) {
    if (C_ctpst_cpaddt(next) == 0 && convertible(next)) ++*count;
    prev[0] = next[0];
    prev[1] = next[1];
  }
  int32_t st = 0;
  bool user_put = std::find(listed.begin(), listed.end(), e[1]) != listed.end();
  C_group_deltmp(e);
  if (mode == 1 || !user_put) C_mgers_erasee(e, &st);  // a copy keeps what the user chose
  return 0;
}

}  // namespace
}  // namespace ctpst

// Adds an element and its components to the temporary group: 0 added, 1 not.
KQ_EXPORT int32_t C_ctpst_cpaddt(const int32_t* e) {
  if (!valid(e)) return 1;
  for (int32_t i = 0;; ++i) {
    int32_t mem[2] = {0, 0};
    if (C_meqry_splchk(e, i, mem) != 0) break;
    C_group_addtmp(mem);
  }
  return C_group_addtmp(e) == 0 ? 0 : 1;
}

// Breaks the convertible elements of the group into plain elements: mode 1 (a cut)
// erases them, any other mode keeps in the drawing those the user put in the group.
// 0, 10 when the group holds 5000 or more (nothing changed), 1 a break-up failed.
KQ_EXPORT int32_t C_ctpst_cpconv(int32_t mode) {
  C_mgoper_rsttrv(1);
  C_mgqry_update(1);
  int32_t m = 0;
  std::vector<int32_t> listed;
  for (int32_t p : group_positions(&m)) {
    int32_t e[2] = {m, p}, gt = 0, sgt = 0, show = 0, len = 0;
    C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
    if (gt == 2002 && unattended_symbols()) continue;
    if (!convertible(e)) continue;
    listed.push_back(p);
    if (listed.size() >= kConvertLimit) {
      C_mgoper_rsttrv(2);
      return 10;
    }
  }
  int32_t result = 0;
  for (bool again = true; again && result == 0;) {
    again = false;
    for (int32_t p : group_positions(&m)) {
      int32_t e[2] = {m, p}, gt = 0, sgt = 0, show = 0, len = 0;
      if (!valid(e)) continue;
      C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
      if (gt == 2003 && (C_mgqry_gethlw(e) == 1 || C_meqry_getnbxb(e) == 1 || sgt == 30)) continue;
      if (gt == 2002 && (sgt == 0 || sgt == 1)) {
        if (unattended_symbols()) continue;
        int32_t k = C_meqry_gtsymidx(e);
        if (k < 1 || C_meqry_gtssydat(k - 1, 1) == 0) continue;
      }
      int32_t count = 0;
      if (convert(e, mode, listed, &count) != 0) {
        result = 1;
        break;
      }
      if (count > 0) again = true;
    }
  }
  C_mgoper_rsttrv(2);
  return result;
}
