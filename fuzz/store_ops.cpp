// Fuzz target for the element store: the input is a program of store operations on
// one small model (create the common types inside containers, erase, move between
// containers, sets and members, attribute records, erase in place, copy, transform);
// after every operation the model must pass the invariant checker, and at the end the
// model is closed with nothing left behind (the sanitizers judge the rest).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

void check(int32_t m) {
  if (kq_store_check(m) != 0) {
    std::fprintf(stderr, "store check: %s\n", kq_store_check_reason());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MD.w[0] = 1000;
  MODEL.w[18] = 600;  // small limits so that "model full" is reached
  MODEL.w[19] = 900;
  kq_store_reset_context();
  kq_inject_clear();
  int32_t m = C_mltmi_miopen(600, 900);
  if (m == 0) return 0;
  C_mltmi_micrnt(m);
  Reader r{data, size};
  std::vector<int32_t> made;
  auto pick = [&](uint8_t b) -> int32_t { return made.empty() ? 1 : made[b % made.size()]; };
  for (int step = 0; step < 200 && r.n > 0; ++step) {
    uint8_t op = r.byte() % 12, a = r.byte(), b = r.byte();
    int32_t st = 0, scratch = 0, out[2] = {0, 0};
    int32_t e[2] = {m, pick(a)}, f[2] = {m, pick(b)};
    switch (op) {
      case 0: case 1: case 2: {
        static const int32_t types[] = {1, 2, 3, 15, 21, 1000, 3005, 3007, 3008, 100};
        int32_t t[8] = {types[a % 10], b % 4, 1, 0, 0, 0, 0, 0};
        std::vector<int32_t> words(static_cast<size_t>(b % 24), static_cast<int32_t>(a));
        C_mgcrt_stoelm_l(t, static_cast<int32_t>(words.size()), words.data(), &scratch, out, &st);
        if (st == 0) made.push_back(out[1]);
        break;
      }
      case 3: C_mgers_erasee(e, &st); break;
      case 4: C_mgrpl_chgvwptr(e, b % 3 == 0 ? 0 : f[1]); break;
      case 5: C_mecrt_ststoelm(a % 2 ? e : out); break;
      case 6:
        C_mecrt_makset(3011, 3, 2, &scratch, out, &st);
        if (st == 0) made.push_back(out[1]);
        break;
      case 7: C_merpl_addmem(e, 1, b % 4, f, &st); break;
      case 8: {
        std::vector<int32_t> w(static_cast<size_t>(b % 9), 7);
        C_mgrpl_repadta(e, 1, 5040 + a % 4, static_cast<int32_t>(w.size()), w.data());
        break;
      }
      case 9: C_meers_deladta(e, 1, 5040 + a % 4); break;
      case 10: {
        static const double id[5] = {0, 0, 1, 0, 1};
        const double to[5] = {a * 0.5, b * 0.25, 0.6, 0.8, 1.5};
        C_mgrpl_trelem(a % 2 ? 131 : 10, id, to, e, out, &st);
        if (st == 0 && a % 2) made.push_back(out[1]);
        break;
      }
      case 11: {
        int32_t live = 1;
        C_mgqry_ptrchk(e, &live);
        if (live == 0) kq_md_erase(e[1]);
        break;
      }
    }
    check(m);
    int32_t all[2] = {m, 0}, prev[2] = {0, 0}, next[2];
    C_meqry_stnexte(all);
    int32_t guard = 0;
    while (C_mgqry_nexte(prev, next) == 0 && ++guard < 10000) {
      prev[0] = next[0];
      prev[1] = next[1];
    }
  }
  C_mltmi_miclos(m);
  C_group_freechain();
  return 0;
}
