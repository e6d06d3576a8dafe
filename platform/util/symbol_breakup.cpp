/*
 * symbol_breakup.cpp - the break-up of a ditto, a part element or a symbol into plain
 * elements (the symbol library's C_fksy1_ccvvtt), and the walk over the elements the
 * last break-up made (C_mgqry_lst2nx).
 *
 * The pieces are copies of the members of what the element shows (a ditto its detail,
 * data word 11; a part element its part header; a symbol the detail that entry field 1
 * of its symbol-table entry names), made beside the element (under its owner) and moved
 * by its placement (data doubles 0-4: point, direction, scale). The element itself stays;
 * the caller erases it or keeps it.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqsy_breakup.h"
#include "kq/kqmlt_optional.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"

// The model table (kq/kqmlt_optional.h) is the multi-model layer's; without it the
// current model is used.

namespace {
std::vector<int32_t>& last_made() {
  static std::vector<int32_t> v;
  return v;
}
int32_t last_model = 0;
size_t last_at = 0;  // where the walk handed out its last element
}  // namespace

KQ_EXPORT int32_t C_fksy1_ccvvtt(const int32_t* e) {
  last_made().clear();
  last_model = 0;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return 1;
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
  int32_t shown = 0;
  if (gt == 2001) C_mgqry_retrve_l(e, 1, 11, &shown);
  else if (gt == 2003) shown = C_meqry_getpahdr(e);
  else if (gt == 2002) {
    int32_t k = C_meqry_gtsymidx(e);
    shown = k >= 1 ? C_meqry_gtssydat(k - 1, 1) : 0;
  } else {
    return 1;
  }
  int32_t container[2] = {e[0], shown};
  C_mgqry_ptrchk(container, &st);
  if (shown == 0 || st != 0) return 1;
  double place[5] = {0, 0, 1, 0, 1}, identity[5] = {0, 0, 1, 0, 1};
  if (C_mgqry_retrve(e, 5, 0, place) != 0) return 1;
  std::vector<int32_t> members;
  C_meqry_stnexte(container);
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    members.push_back(next[1]);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  int32_t keep[2] = {0, 0}, owner[2] = {e[0], C_mgqry_getvwptr(e)};
  C_meqry_gtstoelm(keep);
  C_mecrt_ststoelm(owner);
  int32_t result = 0;
  for (int32_t q : members) {
    int32_t src[2] = {e[0], q}, out[2] = {0, 0}, scratch[2] = {0, 0};
    C_mgcrt_cpcpels(src, scratch, out, &st);
    if (st != 0) {
      result = 1;
      break;
    }
    C_merpl_telems(identity, place, out);
    last_made().push_back(out[1]);
  }
  last_model = e[0];
  C_mecrt_ststoelm(keep);
  return result;
}

KQ_EXPORT void kq_lastset_start(int32_t model) {
  last_made().clear();
  last_model = model;
  last_at = 0;
}

KQ_EXPORT void kq_lastset_add(const int32_t* e) {
  if (e == nullptr || e[1] == 0) return;
  if (last_made().empty()) last_model = e[0];
  if (e[0] == last_model) last_made().push_back(e[1]);
}

// The elements made since the list was last started (by the last break-up or a
// command's copies), in the order made: (0, 0) from the start; the
// walk ends with (0, 0) and 1.
KQ_EXPORT int32_t C_mgqry_lst2nx(const int32_t* previous, int32_t* next) {
  next[0] = next[1] = 0;
  const std::vector<int32_t>& v = last_made();
  size_t at = 0;
  if (previous && previous[1] != 0) {
    if (last_at < v.size() && v[last_at] == previous[1]) {
      at = last_at + 1;
    } else {
      while (at < v.size() && v[at] != previous[1]) ++at;
      ++at;
    }
  }
  if (at >= v.size()) return 1;
  last_at = at;
  next[0] = last_model;
  next[1] = v[at];
  return 0;
}

// SYDTA words: 0 the most entries, 1 entries in use (the highest used one), 2 the
// current entry, 3 the first free entry, 16 the table's header position, 17 its block
// length (data words + 2). An entry is in use when it names a detail (field 1) or holds
// a sheet pair with a positive number (fields 2 and 3).
KQ_EXPORT void C_fksy1_initsy(int32_t op, int32_t* result) {
  int32_t st = 0;
  if (op == 3) {
    if (C_mltmi_micrnt != nullptr) C_mltmi_micrnt(MD.w[3]);
    int32_t table[2] = {0, 0}, ok = 1;
    if (C_meqry_getmdlh(3004, table) == 0) C_mgqry_ptrchk(table, &ok);
    if (ok != 0) {
      st = 1;
    } else {
      int32_t words = C_mgqry_getdleng(table);
      int32_t fit = words > 0 ? words / 4 : 0;
      if (SYDTA.w[0] > 0) fit = std::min(fit, SYDTA.w[0]);
      int32_t used = 0, free_entry = 0;
      for (int32_t i = 0; i < fit; ++i) {
        bool in_use = C_meqry_gtssydat(i, 1) != 0 ||
                      (C_meqry_gtssydat(i, 2) >= 0 && C_meqry_gtssydat(i, 3) > 0);
        if (in_use) used = i + 1;
        else if (free_entry == 0) free_entry = i + 1;
      }
      SYDTA.w[1] = used;
      SYDTA.w[3] = free_entry != 0 && free_entry <= used ? free_entry : used + 1;
      SYDTA.w[16] = table[1];
      SYDTA.w[17] = words + 2;
    }
  }
  if (result) *result = st;
}

KQ_EXPORT int32_t C_fksy1_vtsinit(int32_t /*op*/) { return 0; }
