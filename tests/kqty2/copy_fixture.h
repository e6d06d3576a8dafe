// Fixture of the registry and copy tests: a model, boundary display active, the
// registry empty before and after every test, and helpers that make registered copies
// and look at the registry.
#ifndef KQ_TESTS_KQTY2_COPY_FIXTURE_H
#define KQ_TESTS_KQTY2_COPY_FIXTURE_H

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "src/kqty2/bnd/boundary_internal.h"
#include "tests/kqty2/boundary_fixture.h"

namespace kqtest {

using Pair = std::array<int32_t, 4>;  // copy model, copy position, source model, position

class CopyTest : public BoundaryTest {
 protected:
  void SetUp() override {
    BoundaryTest::SetUp();
    std::memset(&BOUND2, 0, sizeof BOUND2);
    std::memset(&BOUND3, 0, sizeof BOUND3);
    saved_active_ = BOUND.active;
    BOUND.active = 1;
    model_ = open_model();
    kq_trace_clear();
  }
  void TearDown() override {
    C_group_sbclrtmp();
    C_group_cltmplst();
    std::memset(&BOUND2, 0, sizeof BOUND2);
    std::memset(&BOUND3, 0, sizeof BOUND3);
    BOUND.active = saved_active_;
    BoundaryTest::TearDown();
  }

  // A boundary copy of the source, in the sub-group, numbered and registered.
  El copy_of(const El& source, int32_t number) {
    El c;
    int32_t st = 1;
    C_mecrt_bndmak(source.ep(), c.ep(), &st);
    EXPECT_EQ(st, 0);
    C_group_sbaddtmp(c.ep());
    C_mgrpl_chgwork(c.ep(), number);
    EXPECT_EQ(C_bnd_bndcnt(1, source.ep(), c.ep()), 0);
    return c;
  }

  // The pairs in use, in slot order, with their slots.
  static std::vector<std::pair<int32_t, Pair>> pairs() {
    std::vector<std::pair<int32_t, Pair>> out;
    for (int32_t i = 0; i < BOUND2.count && i < 5000; ++i)
      if (BOUND2.copy[i][1] != 0 || BOUND3.source[i][1] != 0)
        out.push_back({i, {BOUND2.copy[i][0], BOUND2.copy[i][1], BOUND3.source[i][0],
                           BOUND3.source[i][1]}});
    return out;
  }
  static bool is_live(const El& e) {
    int32_t st = 1;
    C_mgqry_ptrchk(e.ep(), &st);
    return st == 0;
  }
  static std::set<int32_t> sub_group() {
    std::set<int32_t> out;
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_sbnxttmp(prev, e) == 0) {
      out.insert(e[1]);
      prev[0] = e[0], prev[1] = e[1];
    }
    return out;
  }
  // Live elements of the model (positions).
  std::set<int32_t> live_elements() const {
    std::set<int32_t> out;
    for (int32_t p = 1; p <= MODEL.w[4]; p += 12) {
      El e{model_, p};
      if (is_live(e)) out.insert(p);
    }
    return out;
  }
  // Model full after `creations` more elements: the header area ends there.
  static void header_room(int32_t creations) { MODEL.w[18] = MODEL.w[4] + 12 * creations; }
  static void unlimited() { MODEL.w[18] = kLimit; }

  int32_t model_ = 0;
  int32_t saved_active_ = 0;
};

}  // namespace kqtest

#endif
