/*
 * part_transfer.cpp - the part transfer as far as the paste needs it: a part header
 * from one model, with every part nested in it, copied into a container of another
 * model (or of the same model), and a new part element placing the copy.
 *
 * Part headers go to the top level of the destination model; the part element comes
 * under the destination with the placement of the source header's part element. Part
 * elements inside a copied header name the copies of their nested headers (data word
 * 11, with header data word 30 written by C_merpl_chgpahdr). The work is all or
 * nothing: a failure erases whatever was made.
 */
#include <unordered_map>
#include <vector>

#include "kq/kqparts1_transfer.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"

namespace {

constexpr int32_t kMaxNest = 100;

int32_t gt_of(const int32_t* e, int32_t* sgt = nullptr) {
  int32_t gt = 0, s = 0, show = 0, len = 0;
  if (C_mgqry_gethdr(e, &gt, &s, &show, &len) != 0) return 0;
  if (sgt) *sgt = s;
  return gt;
}

bool live(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

// Levels of part headers from the element up to the top of its model.
int32_t depth_above(const int32_t* e) {
  int32_t depth = 0, cur[2] = {e[0], e[1]};
  for (int guard = 0; cur[1] != 0 && guard < 10000; ++guard) {
    if (!live(cur)) break;
    int32_t gt = gt_of(cur);
    if (gt == 3410) {
      ++depth;
      int32_t pe = C_meqry_getpaptr(cur);
      if (pe == 0) break;
      cur[1] = pe;
    }
    cur[1] = C_mgqry_getvwptr(cur);
  }
  return depth;
}

// Every element a container holds, its own members' members too.
void tree_of(int32_t model, int32_t container, std::vector<int32_t>* out) {
  int32_t c[2] = {model, container};
  if (C_meqry_stnexte(c) != 0) return;
  std::vector<int32_t> here;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    here.push_back(next[1]);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  for (int32_t q : here) {
    out->push_back(q);
    int32_t e[2] = {model, q};
    int32_t gt = gt_of(e);
    if (gt == 3005 || gt == 3007 || gt == 3099 || gt == 3410) tree_of(model, q, out);
  }
}

// Levels of part headers nested in the header (1 for a header holding no part).
int32_t depth_below(int32_t model, int32_t header, int32_t guard) {
  if (guard > kMaxNest + 1) return guard;
  std::vector<int32_t> all;
  tree_of(model, header, &all);
  int32_t deepest = 0;
  for (int32_t q : all) {
    int32_t e[2] = {model, q};
    if (gt_of(e) != 2003) continue;
    int32_t h = C_meqry_getpahdr(e);
    if (h == 0) continue;
    int32_t d = depth_below(model, h, guard + 1);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

struct Copy {
  int32_t sm, tm;
  std::unordered_map<int32_t, int32_t> headers;  // source header -> new header
  std::vector<int32_t> made;                     // new top-level records, for undo

  int32_t header(int32_t sh, int32_t* out) {
    auto it = headers.find(sh);
    if (it != headers.end()) {
      *out = it->second;
      return 0;
    }
    const int32_t top[2] = {tm, 0};
    C_mecrt_ststoelm(top);
    int32_t src[2] = {sm, sh}, nh[2] = {0, 0}, st = 0, scratch[2] = {0, 0};
    C_mgcrt_cpcpels(src, scratch, nh, &st);
    if (st != 0) return st;
    made.push_back(nh[1]);
    headers[sh] = nh[1];
    std::vector<int32_t> inside;
    tree_of(tm, nh[1], &inside);
    for (int32_t q : inside) {
      int32_t e[2] = {tm, q};
      if (gt_of(e) != 2003) continue;
      int32_t old = C_meqry_getpahdr(e), now = 0;
      if (old == 0) continue;
      st = header(old, &now);
      if (st != 0) return st;
      C_merpl_chgpahdr(e, now);
    }
    *out = nh[1];
    return 0;
  }

  void undo() {
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      int32_t e[2] = {tm, *it}, st = 0;
      if (live(e)) C_mgers_erasee(e, &st);
    }
  }
};

}  // namespace

KQ_EXPORT int32_t C_parts_transfer(int32_t mode, int32_t /*detail_mode*/, const int32_t* source,
                                   const int32_t* destination, int32_t* out) {
  if (out) out[0] = out[1] = 0;
  if (mode != 2 || source == nullptr || destination == nullptr || out == nullptr) return 300;
  if (!live(source) || gt_of(source) != 3410) return 300;
  if (destination[1] != 0 && !live(destination)) return 300;
  int32_t probe[2] = {destination[0], 0};
  if (destination[1] == 0) {
    // (model, 0): the model must be loaded; asking for its store target tells.
    int32_t keep[2] = {0, 0};
    C_meqry_gtstoelm(keep);
    int32_t st = C_mecrt_ststoelm(probe);
    C_mecrt_ststoelm(keep);
    if (st != 0) return 300;
  }
  int32_t above = destination[1] != 0 ? depth_above(destination) : 0;
  if (above + depth_below(source[0], source[1], 0) > kMaxNest) return 11;

  int32_t keep[2] = {0, 0};
  C_meqry_gtstoelm(keep);
  Copy copy{source[0], destination[0], {}, {}};
  int32_t nh = 0;
  int32_t st = copy.header(source[1], &nh);
  int32_t pe[2] = {0, 0};
  if (st == 0) {
    int32_t spe[2] = {source[0], C_meqry_getpaptr(source)}, scratch[2] = {0, 0};
    if (spe[1] == 0 || !live(spe)) st = 100;
    if (st == 0) {
      C_mecrt_ststoelm(destination);
      C_mgcrt_cpcpels(spe, scratch, pe, &st);
    }
    if (st == 0) {
      int32_t h[2] = {destination[0], nh};
      C_merpl_chgpaptr(h, pe[1]);
    }
  }
  C_mecrt_ststoelm(keep);
  if (st != 0) {
    copy.undo();
    return st == 100 || st == 212 ? st : 100;
  }
  out[0] = pe[0];
  out[1] = pe[1];
  return 0;
}

