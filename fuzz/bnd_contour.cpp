// Fuzz target for the contour rebuild of boundary tracing: the input is the data of a
// contour element (32-bit words, little-endian), stored in a small model and rebuilt
// with C_bnd_makcont. A refusal must leave the model, the registry and the sub-group
// exactly as they were; a rebuild must register every copy with the contour as source
// and boundary number 1 (999 for the base of an offset piece). The rebuilt list is then
// decomposed (C_bnd_cvtbnd) and everything discarded (C_bnd_bndbrtgp(1, 0)), after
// which only the contour is left; the store's checker runs after each step and the
// sanitizers judge the reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqty2.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "bnd_contour: %s\n", what);
  std::abort();
}

int32_t live_count(int32_t m) {
  int32_t n = 0;
  for (int32_t p = 1; p + 11 <= MODEL.w[4]; p += 12) {
    int32_t e[2] = {m, p}, st = 1;
    C_mgqry_ptrchk(e, &st);
    n += st == 0;
  }
  return n;
}

int32_t pairs_in_use() {
  int32_t n = 0;
  for (int32_t i = 0; i < BOUND2.count && i < 5000; ++i) n += BOUND2.copy[i][1] != 0;
  return n;
}

void check(int32_t m) {
  if (kq_store_check(m) != 0) {
    std::fprintf(stderr, "%s\n", kq_store_check_reason());
    fail("store check");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  MD.w[0] = 1000;
  MODEL.w[18] = 1200;  // small limits, so that a rebuild meets "model full" too
  MODEL.w[19] = 6000;
  kq_store_reset_context();
  kq_inject_clear();
  std::memset(&BOUND2, 0, sizeof BOUND2);
  std::memset(&BOUND3, 0, sizeof BOUND3);
  BOUND.active = 1;
  int32_t m = C_mltmi_miopen(1200, 6000);
  if (m == 0) return 0;
  C_mltmi_micrnt(m);
  std::vector<int32_t> words((size + 3) / 4 + 1, 0);
  std::memcpy(words.data() + 1, data, size);
  if (words.size() % 2) words.push_back(0);
  const int32_t rec[8] = {3130, 0, 1, 0, 0, 0, 0, 0};
  int32_t contour[2] = {0, 0}, st = 1, scratch = 0;
  C_mgcrt_stoelm_l(rec, static_cast<int32_t>(words.size()), words.data(), &scratch, contour, &st);
  if (st == 0) {
    int32_t before = live_count(m);
    int32_t r = C_bnd_makcont(contour);
    check(m);
    int32_t sub = 0;
    C_group_sbchktmp(&sub);
    if (r != 0) {
      if (live_count(m) != before || pairs_in_use() != 0 || sub != 0) fail("refusal left copies");
    } else {
      std::vector<int32_t> list, dirs;
      for (int32_t i = 0; i < BOUND2.count && i < 5000; ++i) {
        if (BOUND3.source[i][0] != contour[0] || BOUND3.source[i][1] != contour[1])
          fail("copy registered with another source");
        int32_t w = C_mgqry_getwork(BOUND2.copy[i]);
        if (w != 1 && w != 999) fail("copy with another boundary number");
        if (w == 1 && list.size() < 200) {
          list.push_back(BOUND2.copy[i][0]);
          list.push_back(BOUND2.copy[i][1]);
          dirs.push_back(0);
        }
      }
      int32_t count = static_cast<int32_t>(dirs.size());
      list.resize(200, 0);
      dirs.resize(100, 0);
      C_bnd_cvtbnd(1, &count, list.data(), dirs.data());
      if (count < 0 || count > 100) fail("list count out of room");
      check(m);
    }
    C_bnd_bndbrtgp(1, 0);
    check(m);
    if (live_count(m) != before || BOUND2.count != 0) fail("discard left elements");
  }
  C_group_sbclrtmp();
  C_mltmi_miclos(m);
  C_group_freechain();
  return 0;
}
