// The mass properties command driven by scripted attentions: a square profile in a top
// view between two lines of a front view, through region selection, the region's
// confirmation and the note; the density step's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/kqfk2/mass_command_fixture.h"

namespace kqtest {
namespace {

TEST_F(MassCommand, PrismBetweenTwoFrontViewLinesToTheNote) {
  const Scene sc = prism_scene();
  const El start = sc.start, upper = sc.upper, lower = sc.lower;
  key("-2.5");          // taken as 2.5
  pick_at(start, -5, -5);
  pick_at(upper, 205, 5);  // the upper edge first
  pick_at(lower, 205, 0);
  point(5, 5);  // the region around it
  yes();        // complete
  yes();        // confirmed (added)
  point(50, 50);  // the note
  point(50, 60);
  yes();      // ID 1
  end_key();  // the next computation's density prompt
  EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
  const std::vector<std::string> t = texts();
  ASSERT_EQ(t.size(), 2u);
  double v[14];
  EXPECT_TRUE(t[0] == kq_mass_header_line(false) || t[1] == kq_mass_header_line(false));
  ASSERT_TRUE(kq_mass_read_line(t[0].data(), int32_t(t[0].size()), v) ||
              kq_mass_read_line(t[1].data(), int32_t(t[1].size()), v));
  const double want[14] = {1, 1250, 5, 5, 2.5, 1250 * 125 / 12.0, 1250 * 125 / 12.0, 1250 * 200 / 12.0, 0, 0, 0,
                           2.5, 500, 40};
  for (int i = 0; i < 14; ++i) EXPECT_NEAR(v[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << i;
  expect_clean(sc);
}

// Yes at the final prompt: the next pass keeps the totals, sets the weight factor back
// to 1 and shows the last density.
TEST_F(MassCommand, SecondPassKeepsTheTotals) {
  const Scene sc = prism_scene();
  key("2.5");
  pick_at(sc.start, -5, -5);
  pick_at(sc.lower, 205, 0);
  pick_at(sc.upper, 205, 5);
  point(5, 5), yes();
  menu(2, 3);  // subtracted: the weight factor negated for this region
  menu(1, 3);  // then added after all
  yes();
  yes();       // the next region
  end_key();   // at its density prompt
  EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
  const std::vector<std::string> shown = message_inserts(201);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "0.1");
  EXPECT_EQ(shown[1], "2.5");
  EXPECT_EQ(SCTON.wtfact, 1.0);
  EXPECT_NEAR(kq_mass_work().massproptotdata[kMassWt], 1250, 1e-9);  // the first block kept
  expect_clean(sc);
}

// Model full while the region's boundary is copied: the command waits for an
// acknowledgement and ends with it; nothing of the region is left.
TEST_F(MassCommand, ModelFullAtTheCopies) {
  const Scene sc = prism_scene();
  yes();
  pick_at(sc.start, -5, -5);
  pick_at(sc.lower, 205, 0);
  pick_at(sc.upper, 205, 5);
  point(5, 5), yes();
  kq_inject_fail("C_mgcrt_cpyelt2", 0);
  yes();
  end_key();  // the acknowledgement
  EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
  kq_inject_clear();
  expect_clean(sc);
}

// The function key, or a choice in another owner's menu, at every prompt of a prism pass:
// nothing left highlighted, no copy or work element, the boundary display off.
TEST_F(MassCommand, EveryWayOutOfAPrismPass) {
  for (int way = 0; way < 2; ++way) {
    for (int steps = 0; steps <= 6; ++steps) {
      TearDown();
      SetUp();
      const Scene sc = prism_scene();
      const std::vector<std::function<void()>> script = {
          [] { yes(); },
          [&] { pick_at(sc.start, -5, -5); },
          [&] { pick_at(sc.upper, 205, 5); },
          [&] { pick_at(sc.lower, 205, 0); },
          [] { point(5, 5), yes(); },
          [] { yes(); },
      };
      for (int i = 0; i < steps && i < int(script.size()); ++i) script[size_t(i)]();
      if (way == 0) end_key();
      else menu(1, 1, 5);  // a menu of another owner
      const int32_t want = way == 0 ? KQ_ATTN_FKEY : 0;
      EXPECT_EQ(C_fkan1_massprp(), want) << way << " " << steps;
      expect_clean(sc);
      kq_attn_clear();
    }
  }
}

// A rectangle x 1..3, y 0..4 turned fully about the axis line x = 0 of its view, the
// wall thickness keyed as 0.0005 (a filled region): a tube of radii 1 and 3,
// V = 2 pi R A (Pappus) = 32 pi.
TEST_F(MassCommand, FullTurnToTheNote) {
  const double plan_axis[5] = {0, 0, 1, 0, 1};
  El top = make_view("TP");
  ASSERT_EQ(kq_store_set_view_record(top.ep(), 1, plan_axis), 0);
  make_line(1, 0, 3, 0), make_line(3, 0, 3, 4), make_line(3, 4, 1, 4), make_line(1, 4, 1, 0);
  El start = inside(top, [&] { return make_point(-5, -5); });
  El axis = inside(top, [&] { return make_line(0, 0, 0, 4); });
  DLM_menu_setid(8);
  kq_menu_light(1, 1);
  kq_menu_light(3, 1);
  DLM_menu_setid(2);
  kq_menu_light(1, 2);  // body of revolution
  yes();                // density 0.1
  key("0.0005");        // no wall: a filled region
  pick_at(start, -5, -5);
  pick_at(axis, 0, 2);
  menu(2, 1);  // a full turn
  point(2, 2);
  yes();
  yes();
  point(50, 50);
  point(50, 60);
  yes();
  end_key();
  EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
  EXPECT_EQ(kq_mass_work().thickness, 0.0);
  const std::vector<std::string> t = texts();
  ASSERT_EQ(t.size(), 2u);
  double v[14];
  ASSERT_TRUE(kq_mass_read_line(t[0].data(), int32_t(t[0].size()), v) ||
              kq_mass_read_line(t[1].data(), int32_t(t[1].size()), v));
  const double vol = 32 * M_PI;
  EXPECT_NEAR(v[kMassVol], vol, 1e-6 * vol);
  EXPECT_NEAR(v[kMassWt], 0.1 * vol, 1e-6 * vol);
  EXPECT_NEAR(v[kMassXbar], 0, 1e-6);
  EXPECT_NEAR(v[kMassYbar], 2, 1e-6);
  EXPECT_NEAR(v[kMassZbar], 0, 1e-6);
  EXPECT_EQ(BOUND.active, 0);
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(KANJI.w[8], 7);
  expect_store_ok(m);
}

// The same rectangle turned over a sector of the front view (an end view of the axis):
// rays along model x and z from the axis, the last point between them: a quarter tube,
// V = 8 pi, centroid at 13 / (3 pi) along x and z.
TEST_F(MassCommand, SectorOfAnEndViewToTheNote) {
  const double plan_axis[5] = {0, 0, 1, 0, 1};
  const double front[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0};
  const double front_axis[5] = {200, 0, 1, 0, 1};
  El top = make_view("TP");
  ASSERT_EQ(kq_store_set_view_record(top.ep(), 1, plan_axis), 0);
  El side = make_view("FR", {200, 0, 1, 0, 1});
  ASSERT_EQ(kq_store_set_view_record(side.ep(), 1, front_axis), 0);
  ASSERT_EQ(kq_store_set_view_record(side.ep(), 3, front), 0);
  make_line(1, 0, 3, 0), make_line(3, 0, 3, 4), make_line(3, 4, 1, 4), make_line(1, 4, 1, 0);
  El start = inside(top, [&] { return make_point(-5, -5); });
  El axis = inside(top, [&] { return make_line(0, 4, 0, 0); });  // drawn against model y
  El ray1 = inside(side, [&] { return make_line(200, 0, 210, 0); });
  El ray2 = inside(side, [&] { return make_line(200, 0, 200, 10); });
  DLM_menu_setid(8);
  kq_menu_light(1, 1);
  kq_menu_light(3, 1);
  DLM_menu_setid(2);
  kq_menu_light(1, 2);
  yes();
  pick_at(start, -5, -5);
  pick_at(axis, 0, 2);
  pick_at(ray1, 205, 0);
  point(205, 0);
  pick_at(ray2, 200, 5);
  point(200, 5);
  point(203, 3);
  point(2, 2);
  yes();
  yes();
  point(50, 50);
  point(50, 60);
  yes();
  end_key();
  EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
  EXPECT_NEAR(kq_mass_work().mp_theta, M_PI / 2, 1e-12);
  EXPECT_NEAR(kq_mass_work().mp_phi, M_PI / 4, 1e-12);
  const std::vector<std::string> t = texts();
  ASSERT_EQ(t.size(), 2u);
  double v[14];
  ASSERT_TRUE(kq_mass_read_line(t[0].data(), int32_t(t[0].size()), v) ||
              kq_mass_read_line(t[1].data(), int32_t(t[1].size()), v));
  EXPECT_NEAR(v[kMassVol], 8 * M_PI, 1e-6 * 8 * M_PI);
  EXPECT_NEAR(v[kMassXbar], 13 / (3 * M_PI), 1e-6);
  EXPECT_NEAR(v[kMassYbar], 2, 1e-6);
  EXPECT_NEAR(v[kMassZbar], 13 / (3 * M_PI), 1e-6);
  for (const El& e : {start, axis, ray1, ray2}) EXPECT_EQ(C_mgqry_getbrtb(e.ep()) & 1, 0);
  EXPECT_EQ(BOUND.active, 0);
  expect_store_ok(m);
}

TEST_F(MassCommand, DensityStep) {
  double density = 0.1;
  yes();
  EXPECT_EQ(kq_mass_density(&density), 0);
  EXPECT_EQ(density, 0.1);
  key("-2.5");
  EXPECT_EQ(kq_mass_density(&density), 0);
  EXPECT_EQ(density, 2.5);
  key("0.00005");  // too small: message 225, the old value kept
  yes();
  EXPECT_EQ(kq_mass_density(&density), 0);
  EXPECT_EQ(density, 2.5);
  EXPECT_TRUE(in_order(messages(), {201, 201, 201, 225}));
  end_key();
  EXPECT_EQ(kq_mass_density(&density), KQ_ATTN_FKEY);
}

}  // namespace
}  // namespace kqtest
