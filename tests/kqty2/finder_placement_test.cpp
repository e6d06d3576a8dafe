// Only what is placed in the drawing takes part in a boundary search: an element at the
// model's top, in a view, in a top container or in a part placed so is walked, marked
// and hit; a member of a detail definition (drawn only where dittos place it), also
// through a part placed inside the detail, is none of these. The finder around the
// origin of a detail's circle traces the rectangle around it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "src/kqty2/abf/records.h"
#include "tests/kqty2/finder_fixture.h"

using namespace kqtest;

namespace {

class FinderPlacement : public FinderTest {
 protected:
  // Makes elements inside the container (position 0: the top) and puts the store target
  // back at the top.
  El inside(int32_t container, const std::function<El()>& make) {
    const int32_t into[2] = {model_, container};
    C_mecrt_ststoelm(into);
    El e = make();
    const int32_t top[2] = {model_, 0};
    C_mecrt_ststoelm(top);
    return e;
  }
  El container(int32_t gt) { return make_doubles(gt, std::vector<double>(10, 0.0)); }
  // A part header with a part element placing it in `where` (0: the top).
  El part_in(int32_t where) {
    El hdr = make_doubles(3410, {0}, 10);
    El pe = inside(where, [] { return make_doubles(2003, std::vector<double>(6, 0.0), 10); });
    EXPECT_EQ(C_merpl_chgpahdr(pe.ep(), hdr.p), 0);
    return hdr;
  }
};

TEST_F(FinderPlacement, OnlyPlacedElementsAreWalkedMarkedAndHit) {
  struct Case {
    const char* where;
    std::function<int32_t()> holder;  // the container the line goes into
    bool placed;
  };
  const Case cases[] = {
      {"the model's top", [] { return 0; }, true},
      {"a view", [&] { return container(3005).p; }, true},
      {"a top container", [&] { return container(3099).p; }, true},
      {"a detail", [&] { return container(3007).p; }, false},
      {"a part placed in a view", [&] { return part_in(container(3005).p).p; }, true},
      {"a part no part element places", [] { return make_doubles(3410, {0}, 10).p; }, true},
      {"a part placed inside a detail", [&] { return part_in(container(3007).p).p; }, false},
      {"a part placed in a part inside a detail", [&] { return part_in(part_in(container(3007).p).p).p; }, false},
  };
  for (const Case& k : cases) {
    reset_model_state();
    model_ = open_model();
    walk_models({model_});
    El line = inside(k.holder(), [] { return make_line(-1, 1, 1, 1); });
    SCOPED_TRACE(k.where);
    EXPECT_EQ(kq_store_placed(line.ep()), k.placed ? 1 : 0);
    auto c = search(0, 0);
    EXPECT_EQ(rc_, k.placed ? 1 : 0);
    EXPECT_EQ(C_mgqry_getwork(line.ep()), k.placed ? 2 : 0);
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    bool walked = false;
    while (C_bnd_nextbnd(prev, e) == 0) {
      walked = walked || (e[0] == line.ep()[0] && e[1] == line.p);
      prev[0] = e[0], prev[1] = e[1];
    }
    EXPECT_EQ(walked, k.placed);
  }
  const int32_t gone[2] = {model_, 100000};
  EXPECT_EQ(kq_store_placed(gone), 0) << "not a live element";
}

TEST_F(FinderPlacement, TheRectangleAroundADetailsCircleIsTraced) {
  BOUND.w[11072] = 1;
  BOUND.w[11073] = 0;
  IUEKQ.w[0] = 1;
  El detail = container(3007);
  El circle = inside(detail.p, [] { return make_circle(0, 0, 5); });
  std::vector<El> sides = {make_line(-20, -10, 20, -10), make_line(20, -10, 20, 10), make_line(20, 10, -20, 10),
                           make_line(-20, 10, -20, -10)};
  std::vector<char> buffer(100 * 88);
  const double p[2] = {1, 1};
  const int32_t n = C_abf_AutBndry(p, static_cast<uint32_t>(buffer.size()), buffer.data(), 0x1F07);
  ASSERT_EQ(n, 4);
  // Left side, bottom, right side, top: counter-clockwise from the top's hit.
  const int32_t order[4] = {3, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    const abf_rslt& r = *reinterpret_cast<const abf_rslt*>(buffer.data() + 56 * i);
    EXPECT_EQ(r.elm[1], sides[order[i]].p) << i;
    EXPECT_EQ(r.type, 2);
  }
  EXPECT_EQ(C_mgqry_getwork(circle.ep()), 0) << "the detail's member is not marked";
}

}  // namespace
