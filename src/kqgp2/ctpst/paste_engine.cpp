/*
 * paste_engine.cpp - the paste: every element of the cut model with work value -100
 * copied into the active model, mapped from the cut frame (the cut's base point, the
 * cut model's axis direction and scale) to the paste frame. Two passes: dimensions of
 * type 3015 or 3016 with sub type 12 come last, after the elements they name. Dittos
 * come after the details they show were copied as new details; parts go through the
 * part transfer. Every pasted element joins the temporary group.
 *
 * Also the erasure of the details a dropped paste made (C_ctpst_cpersd).
 */
#include <algorithm>

#include "kq/kqctpst.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqsy_breakup.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "platform/util/block_words.h"
#include "src/kqgp2/ctpst/copy_map.h"
#include "src/kqgp2/ctpst/ctpst_internal.h"
#include "src/kqgp2/ctpst/detail_copy.h"
#include "src/kqgp2/ctpst/outside_calls.h"

namespace ctpst {

std::vector<int32_t>& detail_positions() {
  static std::vector<int32_t> v;
  return v;
}
std::vector<int32_t>& detail_numbers() {
  static std::vector<int32_t> v;
  return v;
}
void free_detail_lists() {
  detail_positions().clear();
  detail_numbers().clear();
  cw(kDtlpos) = 0;
  cw(kDtlnum) = 0;
}

namespace {

int32_t header(const int32_t* e, int32_t* gt, int32_t* sgt) {
  int32_t show = 0, len = 0;
  return C_mgqry_gethdr(e, gt, sgt, &show, &len);
}

void add_with_components(const int32_t* e) {
  for (int32_t i = 0;; ++i) {
    int32_t mem[2] = {0, 0};
    if (C_meqry_splchk(e, i, mem) != 0 || mem[1] == 0) break;
    C_group_addtmp(mem);
  }
  C_group_addtmp(e);
}

int32_t map_transfer(int32_t r) {
  switch (r) {
    case 0: return 0;
    case 11: return 170;
    case 100: return 100;
    case 212: return 2;
    default: return 150;
  }
}

struct Paste {
  const double* frame;
  double from[5] = {0, 0, 1, 0, 1};
  int32_t active = 0, cut = 0, mtype = 0;
  int32_t target[2] = {0, 0};
  std::vector<int32_t> dittos, parts, union_details;

  int32_t element(int32_t pos) {
    int32_t e[2] = {cut, pos}, gt = 0, sgt = 0;
    header(e, &gt, &sgt);
    if (gt == 2003) {
      if (mtype != 3 && sgt != 30) return 110;
      parts.push_back(pos);
      return 0;
    }
    if (gt == 2001 && outside::composite_mode() == 1) return composite_ditto(e);
    if (gt == 2001) {
      dittos.push_back(pos);
      std::vector<int32_t> got;
      if (gather_details(e, &got) != 0) return 1;
      for (int32_t d : got)
        if (std::find(union_details.begin(), union_details.end(), d) == union_details.end())
          union_details.push_back(d);
      return 0;
    }
    int32_t made[2] = {0, 0}, r = 0;
    C_ctpst_cptrelm(0, from, frame, e, made, &r);
    if (r != 0) return r;
    int32_t ok = 1;
    C_mgqry_ptrchk(made, &ok);
    if (ok != 0) return 0;  // not copied on its own
    map_put(pos, made[1]);
    add_with_components(made);
    if (gt == 1) C_mgrpl_chgsgt(made, 0);
    return 0;
  }

  // Composite-file mode: the ditto is copied at once and its detail reference is
  // translated through the composite file's detail table. A reference the table does not
  // know, or one naming no detail of the active model, fails the paste with 1 and leaves
  // no ditto naming a position of another model.
  int32_t composite_ditto(const int32_t* e) {
    C_mltmi_micrnt(active);
    int32_t made[2] = {0, 0}, r = 0;
    C_ctpst_cptrelm(1, from, frame, e, made, &r);
    if (r != 0) return r;
    int32_t ok = 1;
    C_mgqry_ptrchk(made, &ok);
    if (ok != 0) return 0;
    int32_t pair[2] = {0, 0}, a = 0, b = 0, entry[2] = {0, 0}, n = 0;
    bool found = outside::detail_table_get(2, pair, &a, &b) == 0;
    if (found) {
      C_mgqry_retrve_l(made, 1, 11, &pair[1]);
      found = outside::detail_table_get(1, pair, entry, &n) == 0;
    }
    int32_t shown[2] = {active, entry[1]}, gt = 0, sgt = 0;
    if (found && entry[1] > 0) {
      C_mgqry_ptrchk(shown, &ok);
      if (ok == 0) header(shown, &gt, &sgt);
    }
    if (!found || entry[1] <= 0 || ok != 0 || (gt != 3007 && gt != 3410)) {
      int32_t st = 0;
      C_mgers_erasee(made, &st);
      return 1;
    }
    C_mgrpl_replce_l(made, 1, 11, &entry[1]);
    outside::detail_table_set(1, pair, &a, n + 1);
    C_group_addtmp(made);
    return 0;
  }

  // The positions to look at: those the cut marked when they still describe this cut
  // model, else every position of the cut's range.
  std::vector<int32_t> positions() const {
    int32_t first = 12 * (cw(kFirstel) - 1) + 1, last = 12 * (cw(kLastel) - 1) + 1;
    const std::vector<int32_t>& marked = cut_positions();
    if (cut_positions_model() == cut && static_cast<int32_t>(marked.size()) == cw(kCount) &&
        !marked.empty() && marked.front() == first && marked.back() == last)
      return marked;
    std::vector<int32_t> all;
    for (int32_t p = first; p <= last; p += 12) all.push_back(p);
    return all;
  }

  int32_t run() {
    const std::vector<int32_t> range = positions();
    bool second = false;
    for (int pass = 1; pass <= 2; ++pass) {
      if (pass == 2 && !second) break;
      for (int32_t p : range) {
        int32_t e[2] = {cut, p}, ok = 1;
        C_mgqry_ptrchk(e, &ok);
        if (ok != 0 || C_mgqry_getwork(e) != kCutMark) continue;
        int32_t gt = 0, sgt = 0;
        header(e, &gt, &sgt);
        bool late = (gt == 3015 || gt == 3016) && sgt == 12;
        if (pass == 1 && late) {
          second = true;
          continue;
        }
        if (pass == 2 && !late) continue;
        int32_t r = element(p);
        if (r != 0) return r;
      }
    }
    if (!dittos.empty()) {
      if (outside::detail_count_check(static_cast<int32_t>(union_details.size())) == 11) {
        cw(kDtlcnt) = 0;
        return 3;
      }
      cw(kDtlcopy) = 1;
      int32_t r = copy_details(union_details, cut, active, &detail_positions(), &detail_numbers());
      cw(kDtlcnt) = static_cast<int32_t>(detail_positions().size());
      cw(kDtlpos) = cw(kDtlnum) = cw(kDtlcnt) > 0 ? 1 : 0;
      cw(kDtlcopy) = 0;
      if (r != 0) return r;
      C_mltmi_micrnt(active);
      for (int32_t pos : dittos) {
        int32_t e[2] = {cut, pos}, made[2] = {0, 0};
        C_ctpst_cptrelm(1, from, frame, e, made, &r);
        if (r != 0) return r;
        int32_t d = 0;
        C_mgqry_retrve_l(made, 1, 11, &d);
        for (size_t j = 0; j < union_details.size(); ++j) {
          if (union_details[j] != d) continue;
          C_mgrpl_replce_l(made, 1, 11, &detail_positions()[j]);
          C_merpl_addcnt(made, 1);
          break;
        }
        C_group_addtmp(made);
      }
      renumber_inside(union_details, detail_positions(), active);
    }
    for (int32_t pos : parts) {
      int32_t pe[2] = {cut, pos};
      int32_t source[2] = {cut, C_meqry_getpahdr(pe)}, made[2] = {0, 0};
      int32_t r = map_transfer(C_parts_transfer(2, 1, source, target, made));
      if (r != 0) return r;
      if (outside::inherit(4) != 0 && SETAT.w[1] == 0) {
        int32_t a = 0;
        C_ctpst_cpcpyatr(pe, made, &a);
        if (a != 0) return 150;
      }
      int32_t placed[2] = {0, 0};
      int32_t code = outside::composite_mode() == 1 ? 1010 : 10;
      C_mgrpl_trelem(code, from, frame, made, placed, &r);
      if (r != 0) return r;
      C_group_addtmp(placed);
    }
    int32_t word = 0;
    C_mltmi_micrnt(active);
    if (mtype != 3 && C_sgldbl_chkmdchg(mtype, &word) != 0) return 110;
    return 0;
  }
};

}  // namespace
}  // namespace ctpst

using namespace ctpst;

// Pastes the last cut at frame: 0, 1 no cut model or an empty cut or a ditto showing
// no detail, 2 memory, 3 too many details, 100 model full, 110 a part outside model
// type 3, 150 part or attribute copy, 170 parts nested too deep, or a copy code.
KQ_EXPORT int32_t C_ctpst_cptelm(const double* frame) {
  if (frame == nullptr) return 1;
  int32_t colour = COLR.w[56];
  COLR.w[56] = 1;
  free_detail_lists();
  cw(kDtlcnt) = 0;
  cw(kDtlcopy) = 0;
  Paste paste;
  paste.frame = frame;
  paste.mtype = C_sgldbl_qrymtype();
  paste.active = active_model();
  int32_t kind = 0, context[2] = {0, 0}, a = 0, b = 0, keep_target[2] = {0, 0};
  C_meqry_getvdp(&kind, context, &a, &b);
  C_meqry_gtstoelm(keep_target);
  paste.target[0] = paste.active;
  paste.target[1] = context[0] == paste.active ? context[1] : 0;
  paste.cut = C_ctpst_getcpmdl();
  int32_t result = 0;
  if (paste.cut == 0 || paste.cut == paste.active || cw(kCount) < 1) result = 1;
  if (result == 0) {
    int32_t e[2] = {paste.cut, 12 * (cw(kFirstel) - 1) + 1};
    double axis[5] = {0, 0, 1, 0, 1};
    C_meqry_getpax(e, axis);
    get_base(paste.from);
    paste.from[2] = axis[2];
    paste.from[3] = axis[3];
    paste.from[4] = axis[4];
    void* probe = C_subcore_malloc(static_cast<size_t>(cw(kCount)) * sizeof(int32_t));
    if (probe == nullptr) result = 2;
    std::free(probe);
  }
  if (result == 0) {
    map_clear();
    C_mltmi_micrnt(paste.active);
    C_mecrt_ststoelm(paste.target);
    result = paste.run();
  }
  // Clean-up on every way out: the active model current, its context and store target
  // back, the detail lists kept only for a paste that succeeded.
  C_mltmi_micrnt(paste.active);
  C_meoper_setvdp(context, a, b);
  C_mecrt_ststoelm(keep_target);
  map_clear();
  if (result == 0 && cw(kSymnew) == 1) C_fksy1_initsy(3, &result);
  if (result == 0 && outside::composite_mode() != 1) result = C_fksy1_vtsinit(1);
  if (result != 0) {
    free_detail_lists();
    cw(kDtlcnt) = 0;
  }
  COLR.w[56] = colour;
  return result;
}

KQ_EXPORT const int32_t* kq_ctpst_dtlpos(void) {
  return detail_positions().empty() ? nullptr : detail_positions().data();
}

// Erases the details the last paste made: 0 all gone, 1 none or some left after 2018
// passes (a detail whose data word 26 is not 0 is never erased).
KQ_EXPORT int32_t C_ctpst_cpersd(void) {
  int32_t active = active_model();
  C_mltmi_micrnt(active);
  std::vector<int32_t>& list = detail_positions();
  int32_t n = std::min<int32_t>(cw(kDtlcnt), static_cast<int32_t>(list.size()));
  int32_t result = 1;
  for (int pass = 0; pass < 2018 && n > 0; ++pass) {
    int32_t done = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (list[static_cast<size_t>(i)] == 0) {
        ++done;
        continue;
      }
      int32_t d[2] = {active, list[static_cast<size_t>(i)]}, w26 = 0, st = 1;
      C_mgqry_ptrchk(d, &st);
      if (st != 0) {  // gone already
        list[static_cast<size_t>(i)] = 0;
        ++done;
        continue;
      }
      C_mgqry_retrve_l(d, 1, 26, &w26);
      if (w26 != 0) continue;
      C_mgers_erasee(d, &st);
      if (st == 0) {
        list[static_cast<size_t>(i)] = 0;
        ++done;
      }
    }
    if (done >= n) {
      result = 0;
      break;
    }
  }
  cw(kDtlcnt) = 0;
  free_detail_lists();
  return result;
}

// One part into a destination: the part transfer, then the new part element placed.
KQ_EXPORT int32_t C_ctpst_cpparts(const int32_t* part_element, const double* from,
                                  const double* to, const int32_t* destination, int32_t* out,
                                  int32_t* result) {
  int32_t source[2] = {part_element[0], C_meqry_getpahdr(part_element)}, made[2] = {0, 0};
  int32_t r = C_parts_transfer(2, 1, source, destination, made);
  if (r == 0) C_mgrpl_trelem(10, from, to, made, out, &r);
  if (result) *result = r;
  return r;
}
