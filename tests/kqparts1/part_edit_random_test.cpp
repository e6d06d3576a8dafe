// Random programs of the part display and edit calls on random nests (elements moved
// into and out of parts, parts translated, shown and blanked in one walk, parametric
// kinds re-derived, composites erased, elements unlinked from sets, contours shown and
// blanked), the store's checker after every call; showing two parts afterwards shows
// every element again.
#include <random>
#include <vector>

#include "kq/kqparts_display_switches.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "kq/kqut_parts.h"
#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

class PartEditRandom : public PartStructTest {
 protected:
  static int32_t gt_of(const El& e) { return C_mgqry_getgt(e.ep()); }
};

TEST_F(PartEditRandom, ProgramsKeepTheModelConsistent) {
  std::mt19937 rng(3121);
  for (int round = 0; round < 12; ++round) {
    fixture();
    C_meoper_setvdp(V.ep(), 0, 0);
    std::vector<Part> parts = {A, A1, A2, B, B1, R, RC};
    std::vector<El> elements;
    int moved = 0;
    auto any_part = [&]() -> const Part& { return parts[rng() % parts.size()]; };
    for (int step = 0; step < 200; ++step) {
      const int op = static_cast<int>(rng() % 11);
      const Part& p = any_part();
      El e = elements.empty() ? El() : elements[rng() % elements.size()];
      switch (op) {
        case 0: {  // new element somewhere, sometimes a composite with components
          const Part& in = any_part();
          C_mecrt_ststoelm(rng() % 3 == 0 ? V.ep() : in.h.ep());
          El x = rng() % 2 ? make_line(0, step, 1, step) : make_doubles(15, {0, 0, 0, 0}, rng() % 4);
          if (gt_of(x) == 15) {
            C_mecrt_ststoelm(x.ep());
            make_point(1, 2);
          }
          if (rng() % 4 == 0) kq_pdu_mark(x.ep(), 1 + rng() % 2, rng() % 2);
          elements.push_back(x);
          break;
        }
        case 1:
          if (live(e) && C_parts_addelem(1 + rng() % 2, p.e.ep(), e.ep()) == 0) elements.push_back(e), ++moved;
          break;
        case 2:
          if (live(e) && C_parts_rmelem(1 + rng() % 2, p.e.ep(), e.ep()) == 0) elements.push_back(e), ++moved;
          break;
        case 3: {
          const double from[5] = {0, 0, 1, 0, 1}, to[5] = {1.0 * (rng() % 9), 2, 0, 1, 1};
          El out;
          EXPECT_EQ(C_parts_translpa(p.e.ep(), from, to, out.ep()), 0);
          break;
        }
        case 4: EXPECT_EQ(C_parts_shopart(1 + static_cast<int32_t>(rng() % 4), p.e.ep()), 0); break;
        case 5: EXPECT_EQ(C_parts_chparmpa(p.e.ep()), 0); break;
        case 6:
          if (live(e) && gt_of(e) == 15) {
            int32_t st = -1;
            C_parts_delspl(e.ep(), &st);
            EXPECT_EQ(st, 0);
          }
          break;
        case 7:
          if (live(e)) {
            EXPECT_EQ(C_parts_rmsetatr(e.ep()), 0);
          }
          break;
        case 8: {
          if (live(e) && gt_of(e) == 2) {
            int32_t o[2] = {e.m, e.p}, value = 1, number = 0;
            C_parts_ctcont(p.h.ep(), 1, o, o, &value, &number);
          }
          const int32_t rc = C_parts_shocnt(p.h.ep());
          EXPECT_TRUE(rc == 0 || rc == kNothingToShow) << rc;
          EXPECT_EQ(C_parts_resetcnt(p.h.ep()), 0);
          break;
        }
        case 9: EXPECT_EQ(C_parts_strip(p.e.ep()), 0); break;
        case 10:
          EXPECT_EQ(C_parts_shocntal(), 0);
          EXPECT_EQ(C_parts_rstcntal(), 0);
          break;
      }
      C_parts_clrarea(31);
      ASSERT_EQ(kq_store_check(m_), 0) << "round " << round << " step " << step << " op " << op << ": "
                                       << kq_store_check_reason();
    }
    EXPECT_GT(moved, 4) << "round " << round;  // copies into and out of parts were made
    // shown through the one walk for two parts (each call leaves its own part's members
    // as they are): every element shown
    ASSERT_EQ(C_parts_shopart(1, A.e.ep()), 0);
    ASSERT_EQ(C_parts_shopart(1, B.e.ep()), 0);
    for (int32_t p = 1; p + 11 <= MODEL.w[4]; p += 12) {
      El x{m_, p};
      if (live(x)) {
        EXPECT_EQ(C_mgqry_getpsho(x.ep()), 0) << p;
      }
    }
    EXPECT_EQ(C_parts_gtcontsh(), 0);
    EXPECT_EQ(C_parts_gtmovepa(), 0);
    PartStructTest::TearDown();
    PartStructTest::SetUp();
  }
}

}  // namespace
