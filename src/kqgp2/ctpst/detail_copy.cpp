/*
 * detail_copy.cpp - the details a pasted ditto shows: gathered once each (directly and
 * through dittos inside them), copied as new details of the active model, and the
 * dittos inside the new details pointed at the new details.
 *
 * A ditto (2001) names its detail (3007) in data word 11; a detail's data word 0 is its
 * number, data word 24 its point of sub type 2 (or 3), data word 25 its point of sub
 * type 1 (or 3). A detail is copied element by element with the paste's own single
 * copy, unmoved: an element inside a detail reaches the target as any pasted element
 * does (attributes, symbol entry, style), and only the dittos are placed by the frame.
 */
#include <algorithm>
#include <utility>

#include "kq/kqctpst.h"
#include "kq/kqut.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "src/kqgp2/ctpst/copy_map.h"
#include "src/kqgp2/ctpst/ctpst_internal.h"
#include "src/kqgp2/ctpst/detail_copy.h"
#include "src/kqgp2/ctpst/outside_calls.h"

namespace ctpst {
namespace {

int32_t type_of(const int32_t* e, int32_t* sgt = nullptr) {
  int32_t gt = 0, s = 0, show = 0, len = 0;
  if (C_mgqry_gethdr(e, &gt, &s, &show, &len) != 0) return 0;
  if (sgt) *sgt = s;
  return gt;
}

int32_t word(const int32_t* e, int32_t i) {
  int32_t w = 0;
  return C_mgqry_retrve_l(e, 1, i, &w) == 0 ? w : 0;
}

// Members of a container in chain order.
std::vector<int32_t> members(int32_t model, int32_t container) {
  std::vector<int32_t> out;
  int32_t c[2] = {model, container};
  if (C_meqry_stnexte(c) != 0) return out;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    out.push_back(next[1]);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return out;
}

}  // namespace

// Gathers the distinct details the ditto shows, directly and nested, depth first. 0, or
// 1 when nothing was gathered. A level the nesting check refuses is not entered.
int32_t gather_details(const int32_t* ditto, std::vector<int32_t>* list) {
  list->clear();
  if (type_of(ditto) != 2001) return 1;
  int32_t m = ditto[0];
  struct Level {
    std::vector<int32_t> items;
    size_t at;
  };
  std::vector<Level> stack;
  auto enter = [&](int32_t pos, int32_t depth) -> bool {
    int32_t e[2] = {m, pos};
    if (type_of(e) != 2001) return false;
    if (outside::nesting_refused(depth + 1) != 0) return false;
    int32_t d = word(e, 11);
    int32_t de[2] = {m, d};
    if (d == 0 || type_of(de) != 3007) return false;
    if (std::find(list->begin(), list->end(), d) != list->end()) return false;
    list->push_back(d);
    stack.push_back({members(m, d), 0});
    return true;
  };
  if (!enter(ditto[1], 0)) return 1;
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.at >= top.items.size()) {
      stack.pop_back();
      continue;
    }
    int32_t pos = top.items[top.at++];
    enter(pos, static_cast<int32_t>(stack.size()));
  }
  return list->empty() ? 1 : 0;
}

// Copies each detail of union (cut model) into the active model as a new detail
// (C_fkdt1_startd: the next free number), element by element with the identity frame:
// parts through the part transfer (C_ctpst_cpparts), every other element through the
// single copy (C_ctpst_cptrelm, dittos allowed), so that each takes its attributes, its
// symbol entry in the target's table and its style and width as a pasted element does.
// A named detail keeps its name. positions and numbers get every detail started, the
// failed one included. 0 (or the last copy's 1 for a detail without a name), the
// detail service's status, or the first copy result above 1.
int32_t copy_details(const std::vector<int32_t>& details, int32_t cut, int32_t active,
                     std::vector<int32_t>* positions, std::vector<int32_t>* numbers) {
  positions->clear();
  numbers->clear();
  constexpr double kIdentity[5] = {0, 0, 1, 0, 1};
  int32_t keep[2] = {0, 0};
  C_meqry_gtstoelm(keep);
  int32_t result = 0;
  for (int32_t d : details) {
    C_mltmi_micrnt(active);
    const int32_t top_level[2] = {active, 0};
    C_mecrt_ststoelm(top_level);
    int32_t nd[2] = {0, 0}, number = 0, st = 0;
    C_fkdt1_startd(nd, &number, &st);
    if (st != 0) {
      result = st;
      break;
    }
    positions->push_back(nd[1]);
    numbers->push_back(number);
    const int32_t src[2] = {cut, d};
    char name[8];
    int32_t named = 1;
    C_meqry_gtdlnm(1, src, name, &named);
    int32_t r = 0, p1 = 0, p2 = 0, p3 = 0;
    // Dimensions whose curves name other elements come after the rest, as in the paste,
    // so that the elements they name have their copies.
    std::vector<int32_t> order, late;
    for (int32_t q : members(cut, d)) {
      int32_t e[2] = {cut, q}, sgt = 0;
      const int32_t gt = type_of(e, &sgt);
      ((gt == 3015 || gt == 3016) && sgt == 12 ? late : order).push_back(q);
    }
    order.insert(order.end(), late.begin(), late.end());
    for (int32_t q : order) {
      int32_t e[2] = {cut, q}, made[2] = {0, 0}, sgt = 0;
      const int32_t gt = type_of(e, &sgt);
      C_mltmi_micrnt(active);
      C_mecrt_ststoelm(nd);
      if (gt == 2003) {
        C_ctpst_cpparts(e, kIdentity, kIdentity, nd, made, &r);
        if (r != 0) r = r == 11 ? 170 : r == 212 ? 2 : r == 100 ? 100 : 150;
      } else {
        C_ctpst_cptrelm(1, kIdentity, kIdentity, e, made, &r);
      }
      if (r > 1) break;
      if (made[1] != 0) map_put(q, made[1]);
      if (gt == 1 && made[1] != 0) {
        if (sgt == 3 && p3 == 0) p3 = made[1];
        if (sgt == 2 && p2 == 0) p2 = made[1];
        if (sgt == 1 && p1 == 0) p1 = made[1];
      }
    }
    C_mltmi_micrnt(active);
    if (r > 1) {
      result = r;
      break;
    }
    result = r;
    if (named == 0) {
      int32_t ns = 0;
      C_merpl_ptdlnm(nd, name, &ns);
      result = 0;
    }
    // Detail points: sub type 3 names both, then 2 names word 24 and 1 word 25.
    int32_t w24 = 0, w25 = 0;
    for (auto [p, sub] : {std::pair{p3, 3}, std::pair{p2, 2}, std::pair{p1, 1}}) {
      if (p == 0) continue;
      const int32_t pe[2] = {active, p};
      C_mgrpl_chgsgt(pe, sub);
      if (sub != 1) w24 = p;
      if (sub != 2) w25 = p;
    }
    C_mgrpl_replce_l(nd, 1, 24, &w24);
    C_mgrpl_replce_l(nd, 1, 25, &w25);
  }
  C_mltmi_micrnt(active);
  C_mecrt_ststoelm(keep);
  return result;
}

// Points the dittos inside the new details at the new details.
void renumber_inside(const std::vector<int32_t>& details, const std::vector<int32_t>& positions,
                     int32_t active) {
  for (int32_t nd : positions) {
    for (int32_t q : members(active, nd)) {
      int32_t e[2] = {active, q};
      if (type_of(e) != 2001) continue;
      int32_t d = word(e, 11);
      for (size_t j = 0; j < details.size() && j < positions.size(); ++j) {
        if (details[j] != d) continue;
        C_mgrpl_replce_l(e, 1, 11, &positions[j]);
        C_merpl_addcnt(e, 1);
        break;  // read once, first match: a new position never remaps again
      }
    }
  }
}

}  // namespace ctpst

// Gathers into list (count entries) the details the ditto shows; list must hold as many
// entries as the ditto's model has details.
KQ_EXPORT int32_t C_ctpst_cpdito(const int32_t* ditto, int32_t* count, int32_t* list) {
  std::vector<int32_t> got;
  int32_t st = 1;
  C_mgqry_ptrchk(ditto, &st);
  int32_t r = st == 0 ? ctpst::gather_details(ditto, &got) : 1;
  if (count) *count = static_cast<int32_t>(got.size());
  if (list) std::copy(got.begin(), got.end(), list);
  return r;
}
