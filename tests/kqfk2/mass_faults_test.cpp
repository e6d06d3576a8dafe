// The mass properties command's handling of bad input and of the faults of its steps,
// one case per row: the refused element, view or value, the message shown, and that the
// command asks again instead of going on with it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kq/kqvmi.h"
#include "tests/kqfk2/mass_command_fixture.h"

namespace kqtest {
namespace {

// Adds a source of stale element pointers to the command fixture. Rows that run the whole command
// queue their attentions first and call it once, closing with the function key, so a refused input
// shows up as a repeated prompt and not as a hang.
class MassFaults : public MassCommand {
 protected:
  // An element made in container c and erased again: its pointer names nothing live.
  El erased(const El& c, bool line) {
    El e = inside(c, [&] { return line ? make_line(300, 300, 310, 300) : make_point(300, 300); });
    // Starts at 1 so that an erase that leaves the status unwritten fails the check.
    int32_t st = 1;
    C_mgers_erasee(e.ep(), &st);
    EXPECT_EQ(st, 0);
    return e;
  }
};

TEST_F(MassFaults, EachFaultIsRefusedAndAskedAgain) {
  const double front[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0};
  // The three axes are still perpendicular and the other two still of length 1; only the first
  // length, 1.001, is off.
  const double skewed[12] = {1.001, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0};  // an x axis not of unit length
  struct Row {
    const char* fault;
    std::function<void()> run;
  };
  const std::vector<Row> rows = {
      {"an item of menu 2 outside 1 to 4 waits for a new choice",
       [&] {
         prism_scene();
         kq_menu_light(1, 5);
         menu(6, 1);  // an item not offered either
         menu(1, 1);  // the prism
         end_key();
         EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
         // Each 74 answers one bad choice, the lit item 5 and then menu 6; the single 201 shows
         // that the command went on only after the prism was chosen.
         EXPECT_TRUE(in_order(messages(), {74, 74, 201}));
         EXPECT_EQ(count_of(messages(), 201), 1);
       }},
      {"an erased element picked as the start point is passed over",
       [&] {
         const Scene sc = prism_scene();
         const El gone = erased(sc.top, false);
         yes();
         pick_at(gone, 300, 300);
         end_key();
         EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
         // 250 appears once as the first prompt and once more after the refused pick; 203, the
         // prompt that follows a good start point, must not come.
         EXPECT_EQ(count_of(messages(), 250), 2);
         EXPECT_EQ(count_of(messages(), 203), 0);
       }},
      {"an erased line picked at the depth-plane prompt is passed over",
       [&] {
         const Scene sc = prism_scene();
         const El gone = erased(sc.side, true);
         yes();
         pick_at(sc.start, -5, -5);
         // The middle of the erased line, which ran from (300, 300) to (310, 300).
         pick_at(gone, 305, 300);
         end_key();
         EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
         EXPECT_EQ(count_of(messages(), 203), 2);
         // No 298 here: a dead element is passed over without the message that a live one in a bad
         // view gets.
         EXPECT_EQ(count_of(messages(), 298), 0);
         EXPECT_EQ(count_of(messages(), 204), 0);
       }},
      {"a side view whose frame is not orthonormal gives 298",
       [&] {
         const Scene sc = prism_scene();
         // The record is overwritten after the scene is built and before the command runs. A
         // failed ASSERT leaves only this lambda, so the later rows still run.
         ASSERT_EQ(kq_store_set_view_record(sc.side.ep(), 3, skewed), 0);
         yes();
         pick_at(sc.start, -5, -5);
         pick_at(sc.lower, 205, 0);
         end_key();
         EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
         EXPECT_TRUE(in_order(messages(), {203, 298, 203}));
         EXPECT_EQ(count_of(messages(), 204), 0);
       }},
      {"an end view whose frame is not orthonormal gives 298",
       [&] {
         const Turn t = turn_scene(skewed, 0, 0, 0, 4);
         yes();
         pick_at(t.start, -5, -5);
         pick_at(t.axis, 0, 2);
         pick_at(t.ray1, 205, 0);
         end_key();
         EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
         EXPECT_TRUE(in_order(messages(), {207, 298, 207}));
         EXPECT_EQ(count_of(messages(), 208), 0);
         // Bit 0 is the highlight; it must be off for the refused ray as well as for the two picks
         // accepted before it.
         for (const El& e : {t.start, t.axis, t.ray1}) EXPECT_EQ(C_mgqry_getbrtb(e.ep()) & 1, 0);
       }},
      {"an axis line of no length gives 298 and another is asked for",
       [&] {
         // Both ends of the axis line are (0, 2), so it has no direction.
         const Turn t = turn_scene(front, 0, 2, 0, 2);
         yes();
         pick_at(t.start, -5, -5);
         pick_at(t.axis, 0, 2);
         end_key();
         EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
         EXPECT_TRUE(in_order(messages(), {206, 298, 206}));
         EXPECT_EQ(count_of(messages(), 207), 0);
         // Dividing by the zero length would give 0/0, and the shared work area would keep that
         // value for later steps.
         for (double a : kq_mass_work().mp_axis) EXPECT_TRUE(std::isfinite(a));
         EXPECT_EQ(C_mgqry_getbrtb(t.axis.ep()) & 1, 0);
       }},
      {"a plane edge whose slope or height is beyond a double is refused (1)",
       [&] {
         const double huge = 1e308;
         // Each coordinate is finite, but the differences are not: 1e308 less -1e308 is 2e308,
         // above the largest double of about 1.8e308.
         const double cases[2][4][2] = {{{huge, 0}, {-huge, 1}, {0, 0}, {0, 1}},   // slope not a number
                                        {{0, huge}, {1, huge}, {0, -huge}, {0, 1}}};  // height infinite
         for (const auto& c : cases) {
           // The -9 marks show that a refused edge leaves both outputs unwritten.
           double d[2] = {c[3][0], c[3][1]}, s = -9, z = -9;
           EXPECT_EQ(C_fkan1_compute_s_z(c[0], c[1], c[2], d, &s, &z), 1);
           EXPECT_EQ(s, -9);
           EXPECT_EQ(z, -9);
         }
       }},
      {"a region with no boundary copy is not walked (-3, nothing fed)",
       [&] {
         MassWork& w = kq_mass_work();
         C_fkan1_mp_segc_init();
         const int32_t none[2] = {0, 0}, dir[1] = {0};
         double perimeter = 0;
         EXPECT_EQ(C_fkan1_massbnd(0, none, dir, &perimeter), -3);
         EXPECT_EQ(perimeter, 0.0);
         // Compared exactly, since no term may have been added at all.
         for (double v : w.massproptotdata) EXPECT_EQ(v, 0.0);
         EXPECT_TRUE(messages().empty());  // no confirmation asked
       }},
      {"a walk stopped at an unsupported element leaves nothing in the accumulator",
       [&] {
         // A 10 x 10 square between z = 0 and z = 5, hinge along x.
         MassWork& w = kq_mass_work();
         // The walk is called without the dialogue, so the row itself sets the planes and the
         // hinge. Slopes of 0 keep the planes level.
         w.isbodyrev = 0;
         w.mp_axis[0] = 1, w.mp_axis[1] = 0;
         w.mp_s1 = w.mp_s2 = w.mp_z1 = 0, w.mp_z2 = 5;
         C_fkan1_mp_segc_init();
         SCTON.wtfact = 1.0;
         const El l1 = make_line(0, 0, 10, 0), l2 = make_line(10, 0, 10, 10), l3 = make_line(10, 10, 0, 10),
                  l4 = make_line(0, 10, 0, 0), p = make_point(20, 20);
         // A good line comes before the point, so the walk stops with a loop already begun.
         const int32_t bad[4] = {l1.m, l1.p, p.m, p.p}, dirs[4] = {0, -1, -1, -1};
         double perimeter = 0;
         EXPECT_EQ(C_fkan1_massbnd(2, bad, dirs, &perimeter), -3);
         const int32_t square[8] = {l2.m, l2.p, l3.m, l3.p, l4.m, l4.p, l1.m, l1.p};
         // Queued only after the failed walk, so that these answers can go only to the walk of the
         // square.
         kq_menu_light(3, 1);
         yes();  // added
         yes();  // the next region
         EXPECT_EQ(C_fkan1_massbnd(4, square, dirs, &perimeter), 4);
         // 10 x 10 x 5 gives 500 and four sides of 10 give 40; remains of the stopped walk would
         // disturb these totals.
         EXPECT_NEAR(w.massproptotdata[kMassVol], 500, 1e-9);
         EXPECT_NEAR(w.massproptotdata[kMassWt], 0.1 * 500, 1e-9);
         EXPECT_NEAR(perimeter, 40, 1e-9);
       }},
  };
  for (const Row& r : rows) {
    // The framework has already called SetUp once and will call TearDown at the end, so this order
    // keeps the calls paired while each row gets a fresh state.
    TearDown();
    SetUp();
    SCOPED_TRACE(r.fault);
    r.run();
    expect_store_ok(m);
    // Attentions that a row left unread must not answer the prompts of the next one.
    kq_attn_clear();
  }
}

}  // namespace
}  // namespace kqtest
