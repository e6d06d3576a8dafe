// Utility layer: the least of the parametric library that the parts code asks. Each
// element may carry a constraint mark (a count and whether its constraint qualifies),
// set by tests and tools with kq_pdu_mark; each model may name one constraint table
// element. Marks are kept by (model, position) and count only while the element lives.
#include <map>
#include <vector>
#include <utility>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqsy_breakup.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "platform/os/trace.h"
#include "platform/util/util_internal.h"

namespace {
struct Mark {
  int32_t count = 0, qualifies = 0;
};
std::map<std::pair<int32_t, int32_t>, Mark>& marks() {
  static std::map<std::pair<int32_t, int32_t>, Mark> m;
  return m;
}
std::map<int32_t, int32_t>& tables() {
  static std::map<int32_t, int32_t> t;
  return t;
}
bool alive(const int32_t* e) {
  if (e == nullptr) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}
const Mark* mark_of(const int32_t* e) {
  if (!alive(e)) return nullptr;
  auto it = marks().find({e[0], e[1]});
  return it == marks().end() ? nullptr : &it->second;
}
}  // namespace

KQ_EXPORT void kq_pdu_mark(const int32_t* e, int32_t count, int32_t qualifies) {
  if (e == nullptr) return;
  if (count <= 0) marks().erase({e[0], e[1]});
  else marks()[{e[0], e[1]}] = Mark{count, qualifies};
}

KQ_EXPORT void kq_pdu_set_table(const int32_t* table) {
  if (table != nullptr) tables()[table[0]] = table[1];
}

KQ_EXPORT int32_t C_pdu_qrycsp(int32_t mode, const int32_t* e) {
  const Mark* m = mode == 0 ? mark_of(e) : nullptr;
  return m ? m->count : 0;
}

KQ_EXPORT int32_t C_pdu_tstpcs(const int32_t* e, int32_t type, int32_t /*one*/, int32_t* out) {
  // type 3031 of a dimension: its constraint element (two words)
  if (type == 3031) {
    if (const int32_t r = kq_pd_constraint(e, out); r >= 0) return r;
  }
  const Mark* m = mark_of(e);
  if (out) *out = m ? m->count : 0;
  return m && m->qualifies ? 0 : 1;
}

KQ_EXPORT int32_t C_pdu_pdelm(const int32_t* e, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {
  return mark_of(e) != nullptr ? 1 : 0;
}

KQ_EXPORT int32_t C_pdu_qrycptb(int32_t mode, int32_t* table) {
  const int32_t model = MD.active;
  auto it = tables().find(model);
  const int32_t t[2] = {model, it == tables().end() ? 0 : it->second};
  if (table) table[0] = table[1] = 0;
  if (mode != 0 || t[1] == 0 || !alive(t)) return 1;
  if (table) table[0] = t[0], table[1] = t[1];
  return 0;
}

KQ_EXPORT void C_pdu_mfree(void) {
  const int32_t model = MD.active;
  kq_trace("call", "C_pdu_mfree() %d", model);
  auto& m = marks();
  for (auto it = m.begin(); it != m.end();) it = it->first.first == model ? m.erase(it) : std::next(it);
}

KQ_EXPORT void C_pdu_cptfree(void) { kq_trace("call", "C_pdu_cptfree() %d", static_cast<int32_t>(MD.active)); }

// ---- the parametric move (a selection copied with its parametric data) ----
namespace {
int32_t pdtmp_answer = 0;    // C_pdu_pdtmp_chk's answer
int32_t pdcopy_failure = 0;  // the next C_pdu_pdcopy's result (0: copy)
}  // namespace

KQ_EXPORT int32_t C_mgqry_getpdb(const int32_t* e) {
  const Mark* m = mark_of(e);
  return m != nullptr && m->count > 0 ? 1 : 0;
}

KQ_EXPORT int32_t C_pdu_pdtmp_chk(int32_t mode) {
  kq_trace("call", "C_pdu_pdtmp_chk(%d) %d", mode, pdtmp_answer);
  return pdtmp_answer;
}

KQ_EXPORT int32_t C_pdu_pdcopy(const int32_t* container) {
  kq_trace("call", "C_pdu_pdcopy(%d, %d)", container ? container[0] : 0, container ? container[1] : 0);
  if (pdcopy_failure != 0) {
    const int32_t r = pdcopy_failure;
    pdcopy_failure = 0;
    return r;
  }
  if (!alive(container)) return -1;
  // The selection first, so that a failure leaves no half copy behind.
  std::vector<std::pair<int32_t, int32_t>> selected;
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_group_sbnxttmp(prev, e) == 0 && e[1] != 0) {
    selected.emplace_back(e[0], e[1]);
    prev[0] = e[0], prev[1] = e[1];
  }
  int32_t keep[2] = {0, 0};
  C_meqry_gtstoelm(keep);
  C_mecrt_ststoelm(container);
  kq_lastset_start(container[0]);
  constexpr double identity[5] = {0, 0, 1, 0, 1};
  std::vector<std::pair<int32_t, int32_t>> made;
  int32_t result = 0;
  for (const auto& s : selected) {
    const int32_t from[2] = {s.first, s.second};
    int32_t out[2] = {0, 0}, st = 1;
    C_mgrpl_trelem(131, identity, identity, from, out, &st);
    if (st != 0 || out[1] == 0) {
      result = -2;
      break;
    }
    made.emplace_back(out[0], out[1]);
    if (const Mark* m = mark_of(from); m != nullptr) kq_pdu_mark(out, m->count, m->qualifies);
  }
  C_mecrt_ststoelm(keep);
  if (result != 0) {
    for (const auto& c : made) {
      const int32_t copy[2] = {c.first, c.second};
      int32_t st = 0;
      kq_pdu_mark(copy, 0, 0);
      C_mgers_erasee(copy, &st);
    }
    kq_lastset_start(0);
    return result;
  }
  for (const auto& c : made) {
    const int32_t copy[2] = {c.first, c.second};
    kq_lastset_add(copy);
  }
  return 0;
}

KQ_EXPORT void C_pdu_pdfree(void) { kq_trace("call", "C_pdu_pdfree()"); }

KQ_EXPORT void kq_pdu_set_pdtmp(int32_t answer) { pdtmp_answer = answer; }
KQ_EXPORT void kq_pdu_fail_pdcopy(int32_t result) { pdcopy_failure = result; }
