// Detail library steps the part transfer calls (starting an ordinary detail, the two
// detail-symbol transfer steps) and the colouring of a part's content.
#include <unordered_set>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/os/trace.h"

namespace {

// Adds a numbered detail to the current model and recolours the elements inside a part. Elements
// are passed as a pair of words, model and pointer, and a pointer of 0 stands for none. Creating
// the detail switches the current storing element for a moment and puts it back afterwards.
// Recolouring walks the part's header and then, from a work list, the headers of the parts nested
// in it.
constexpr int32_t kGtDetail = 3007, kGtPartElement = 2003, kGtPartHeader = 3410;
constexpr int32_t kDetailBlock = 30;  // block length of a detail (28 data words)

bool live(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

}  // namespace

KQ_EXPORT void C_fkdt1_startd(int32_t* detail, int32_t* number, int32_t* status) {
  int32_t out[2] = {0, 0}, st = 0, highest = 0;
  // The next free number: one above the highest of the current model's details.
  int32_t prev[2] = {0, 0}, cur[2] = {0, 0}, first[2] = {0, 0};
  while (C_meqry_nextd(prev, cur) == 0 && cur[1] != 0) {
    // The first detail is remembered so that a walk that comes round to it again ends instead of
    // looping.
    if (first[1] == 0) {
      first[0] = cur[0];
      first[1] = cur[1];
    } else if (cur[1] == first[1]) {
      break;
    }
    int32_t n = 0;
    if (C_mgqry_retrve_l(cur, 1, 0, &n) == 0 && n > highest) highest = n;
    prev[0] = cur[0];
    prev[1] = cur[1];
  }
  // The caller's storing element is saved here, because the detail is created with the model
  // itself (pointer 0) as storing element.
  int32_t keep[2] = {0, 0};
  C_meqry_gtstoelm(keep);
  const int32_t top[2] = {MD.current, 0};
  C_mecrt_ststoelm(top);
  const int32_t type[8] = {kGtDetail, 0, 1, 0, 0, 0, 0, 0};
  if (C_mgcrt_stodata(type, kDetailBlock, out) != 0 || out[1] == 0) {
    st = 100;
    out[0] = out[1] = 0;
  } else {
    // Details numbered 1, 4 and 7 give 8; a model without details gives 1. The number goes into
    // data word 0, where the search above reads it.
    ++highest;
    C_mgrpl_replce_l(out, 1, 0, &highest);
  }
  // A saved element that is no longer live is not restored; its pointer becomes 0.
  if (keep[1] != 0 && !live(keep)) keep[1] = 0;
  C_mecrt_ststoelm(keep);
  if (detail) {
    detail[0] = out[0];
    detail[1] = out[1];
  }
  if (number) *number = st == 0 ? highest : 0;
  if (status) *status = st;
}

KQ_EXPORT int32_t C_fkdt1_dtsmtr(void) {
  kq_trace("call", "C_fkdt1_dtsmtr()");
  return 0;
}

KQ_EXPORT int32_t C_fkdt1_dtsmtr2(void) {
  kq_trace("call", "C_fkdt1_dtsmtr2()");
  return 0;
}

KQ_EXPORT int32_t C_col_chgpartc(int32_t /*mode*/, const int32_t* part_element, int32_t colour) {
  if (part_element == nullptr || !live(part_element) || C_mgqry_getgt(part_element) != kGtPartElement) return 150;
  const int32_t m = part_element[0];
  std::vector<int32_t> headers{C_meqry_getpahdr(part_element)};
  // Each header is queued once, so a part used several times is coloured once and parts that
  // contain each other cannot loop.
  std::unordered_set<int32_t> seen{headers[0]};
  while (!headers.empty()) {
    const int32_t h[2] = {m, headers.back()};
    headers.pop_back();
    if (!live(h) || C_mgqry_getgt(h) != kGtPartHeader) continue;
    // The members are gathered before any is changed. The walk names its header only at the start,
    // so it is finished before another begins.
    std::vector<int32_t> members;
    if (C_meqry_stnexte(h) != 0) continue;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      members.push_back(next[1]);
      prev[0] = next[0];
      prev[1] = next[1];
    }
    for (int32_t q : members) {
      const int32_t e[2] = {m, q};
      C_mgrpl_chghcolr(e, colour);
      if (C_mgqry_getgt(e) != kGtPartElement) continue;
      const int32_t inner = C_meqry_getpahdr(e);
      if (inner != 0 && seen.insert(inner).second) headers.push_back(inner);
    }
  }
  return 0;
}
