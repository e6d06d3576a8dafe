// The temporary work elements of the current model erased at once: everything with the
// boundary work bit goes (with what it owns) but the copies the boundary registry names;
// other models and plain elements stay.
#include <cstring>

#include "kq/blocks.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class Temporaries : public ModelTest {
 protected:
  void TearDown() override {
    std::memset(&BOUND2, 0, sizeof BOUND2);
    ModelTest::TearDown();
  }
  static El work(El e) {
    EXPECT_EQ(C_mgrpl_setwrkb(1, e.ep()), 0);
    return e;
  }
  static bool alive(const El& e) {
    int32_t st = -1;
    C_mgqry_ptrchk(e.ep(), &st);
    return st == 0;
  }
};

TEST_F(Temporaries, WorkElementsGoButTheRegistrysCopies) {
  const int32_t other = open_model();
  El elsewhere = work(make_point(9, 9));
  const int32_t m = open_model();
  El plain = make_line(0, 0, 10, 0);
  El marker = work(make_circle(1, 1, 0.5));
  El outline = work(make_line(0, 0, 0, 10));
  El registered = work(make_line(5, 5, 6, 6));
  El owner = work(make_doubles(3018, {1, 2}, 2));
  ASSERT_EQ(C_mecrt_ststoelm(owner.ep()), 0);
  El component = make_point(1, 2);
  const int32_t top[2] = {m, 0};
  ASSERT_EQ(C_mecrt_ststoelm(top), 0);
  BOUND2.copy[3][0] = registered.m;
  BOUND2.copy[3][1] = registered.p;
  BOUND2.copy[4][0] = other;  // a copy of another model at the same position changes nothing here
  BOUND2.copy[4][1] = marker.p;
  BOUND2.count = 5;

  EXPECT_EQ(C_mgers_tmpers(), 0);
  struct {
    const El* e;
    bool stays;
    const char* what;
  } expect[] = {{&plain, true, "plain"},        {&marker, false, "marker"},
                {&outline, false, "outline"},   {&registered, true, "registered copy"},
                {&owner, false, "work owner"},  {&component, false, "its component"}};
  for (const auto& x : expect) EXPECT_EQ(alive(*x.e), x.stays) << x.what;
  expect_store_ok(m);
  C_mltmi_micrnt(other);
  EXPECT_TRUE(alive(elsewhere)) << "another model is left alone";
  C_mltmi_miclos(other);
  C_mltmi_miclos(m);
  EXPECT_EQ(C_mgers_tmpers(), 150) << "no model";
}

}  // namespace
