// The boundary search walk: every model of the traversal setting under the classes in
// force, boundary copies stepped over, nested walks inside it, and the current model
// alone when the command was started with function key 7.
#include <gtest/gtest.h>

#include "kq/kqvmi_bnd.h"
#include "tests/kqty2/boundary_fixture.h"

using namespace kqtest;

namespace {

class BoundaryWalk : public BoundaryTest {
 protected:
  std::vector<std::pair<int32_t, int32_t>> walk() {
    std::vector<std::pair<int32_t, int32_t>> seen;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_bnd_nextbnd(prev, next) == 0) {
      seen.push_back({next[0], next[1]});
      prev[0] = next[0];
      prev[1] = next[1];
      if (seen.size() > 100) break;
    }
    EXPECT_EQ(next[1], 0);
    return seen;
  }
};

TEST_F(BoundaryWalk, WalksTheModelsOfTheSettingUnderTheClasses) {
  int32_t m1 = open_model();
  El a = make_line(0, 0, 1, 0), b = make_circle(0, 0, 1), copy = make_line(0, 0, 2, 0);
  El c = make_spline({0, 0, 1, 1, 2, 0});
  C_mgrpl_setwrkb(1, copy.ep());  // a boundary copy
  int32_t m2 = open_model();
  El d = make_line(5, 5, 6, 6), e = make_circle(5, 5, 1);
  C_mltmi_micrnt(m1);
  // The traversal setting: an explicit list, the second model first.
  MIMG1.w[1] = 0;
  MIMG1.w[3] = 2;
  MIMG1.w[4] = 2;
  MIMG1.w[5] = m2;
  MIMG1.w[6] = m1;
  using P = std::pair<int32_t, int32_t>;
  C_abf_sttrvs(1);  // lines
  EXPECT_EQ(walk(), (std::vector<P>{{m2, d.p}, {m1, a.p}}));
  C_abf_sttrvs(7);  // lines, circles, curves
  EXPECT_EQ(walk(), (std::vector<P>{{m2, d.p}, {m2, e.p}, {m1, a.p}, {m1, b.p}, {m1, c.p}}));
  // A walk inside the walk, bracketed, leaves the outer one where it was.
  std::vector<P> outer;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_bnd_nextbnd(prev, next) == 0) {
    outer.push_back({next[0], next[1]});
    C_mgoper_rstnexte(1);
    int32_t ip[2] = {0, 0}, in[2] = {0, 0}, inner = 0;
    while (C_mgqry_nexte3(ip, in) == 0 && in[1] != 0 && inner < 50) {
      ip[0] = in[0], ip[1] = in[1], ++inner;
      int32_t deeper[2] = {0, 0};
      C_mgqry_nextall2(4, in, deeper);  // and a step of the all-models walk
    }
    EXPECT_EQ(C_mgoper_rstnexte(2), 0);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  EXPECT_EQ(outer, walk());
  // Function key 7: the current model only.
  kq_attn_set_pfk(7);
  EXPECT_EQ(walk(), (std::vector<P>{{m1, a.p}, {m1, b.p}, {m1, c.p}}));
  kq_attn_set_pfk(0);
  // A model that left the setting ends the walk; other modes are not walked.
  MIMG1.w[4] = 1;
  const int32_t in_m1[2] = {m1, a.p};
  EXPECT_EQ(C_mgqry_nextall2(4, in_m1, next), 1);
  EXPECT_EQ(next[1], 0);
  const int32_t none[2] = {0, 0};
  EXPECT_EQ(C_mgqry_nextall2(3, none, next), 1);
  C_mgoper_rstrvs();
}

}  // namespace
