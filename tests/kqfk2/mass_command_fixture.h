// Fixture of the mass properties command's tests: a fresh model with the boundary
// settings of the region steps, helpers to read the model's texts and its temporary
// elements, a prism scene (a square in a top view between two lines of a front view) and
// the checks made on every way out of the command.
#ifndef KQ_TESTS_KQFK2_MASS_COMMAND_FIXTURE_H
#define KQ_TESTS_KQFK2_MASS_COMMAND_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqset_services.h"
#include "kq/kqty2.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi_temporary.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/mass_dialogue.h"
#include "tests/kqfk2/analysis_fixture.h"

namespace kqtest {

class MassCommand : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    kq_mass_reset();
    units_ = UNITS;
    UNITS.lentol = 1.0 / 1024;
    MIMG1.w[1] = 0, MIMG1.w[3] = 2, MIMG1.w[4] = 1, MIMG1.w[5] = m;
    saved_bound_[0] = BOUND.mask, saved_bound_[1] = BOUND.accin, saved_bound_[2] = BOUND.accout;
    BOUND.mask = 0x1F07, BOUND.accin = 1, BOUND.accout = 0;
    BOUND.closed = BOUND.autoerr = 0;
    saved_unattended_ = IUEKQ.w[0];
    IUEKQ.w[0] = 1;
    std::memset(&BOUND2, 0, sizeof BOUND2);
    std::memset(&BOUND3, 0, sizeof BOUND3);
    std::memset(&TXTDF, 0, sizeof TXTDF);
    const double text[3] = {2.0, 1.5, 0.5};
    std::memcpy(TXTDF.b, text, sizeof text);
    KANJI.w[8] = 7;
    SCTON.massmode = 1;
  }
  void TearDown() override {
    UNITS = units_;
    BOUND.mask = saved_bound_[0], BOUND.accin = saved_bound_[1], BOUND.accout = saved_bound_[2];
    IUEKQ.w[0] = saved_unattended_;
    kq_inject_clear();
    KANJI.w[8] = 0;
    AnalysisTest::TearDown();
  }
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nxtelm(1000, prev, next) == 0 && next[1] != 0) {
      prev[0] = next[0], prev[1] = next[1];
      char t[260] = {};
      int32_t record[2] = {0, 0}, c = 0, n = 0, st = 1;  // the text record: type and code
      double l[2];
      C_cptxt_brktxt(3, next, record, l, &c, &n, t, &st);
      out.emplace_back(t, static_cast<size_t>(n));
    }
    return out;
  }
  // The 14 values of the note's data line among the model's texts.
  static bool note_values(double* v) {
    for (const std::string& t : texts())
      if (kq_mass_read_line(t.data(), int32_t(t.size()), v)) return true;
    return false;
  }
  // A view with its axis record and frame.
  El view(const char* name, const double* axis, const double* frame) {
    El v = make_view(name, {axis[0], axis[1], axis[2], axis[3], axis[4]});
    EXPECT_EQ(kq_store_set_view_record(v.ep(), 1, axis), 0);
    EXPECT_EQ(kq_store_set_view_record(v.ep(), 3, frame), 0);
    return v;
  }
  // A 10 x 10 square at the top level, the start point in the top view, two lines 5
  // apart in a front view at sheet x 200; menu 2 item 1 lit, automatic regions added.
  struct Scene {
    El start, lower, upper;
    El top, side;  // the profile view and the side view
  };
  Scene prism_scene() {
    const double front[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0};
    const double front_axis[5] = {200, 0, 1, 0, 1};
    const double plan_axis[5] = {0, 0, 1, 0, 1};
    El top = make_view("TP");
    EXPECT_EQ(kq_store_set_view_record(top.ep(), 1, plan_axis), 0);
    El side = make_view("FR", {200, 0, 1, 0, 1});
    EXPECT_EQ(kq_store_set_view_record(side.ep(), 1, front_axis), 0);
    EXPECT_EQ(kq_store_set_view_record(side.ep(), 3, front), 0);
    make_line(0, 0, 10, 0), make_line(10, 0, 10, 10), make_line(10, 10, 0, 10), make_line(0, 10, 0, 0);
    Scene sc;
    sc.top = top, sc.side = side;
    sc.start = inside(top, [&] { return make_point(-5, -5); });
    sc.lower = inside(side, [&] { return make_line(200, 0, 210, 0); });
    sc.upper = inside(side, [&] { return make_line(200, 5, 210, 5); });
    DLM_menu_setid(6);
    kq_menu_light(1, 1);  // automatic region
    kq_menu_light(3, 1);  // add
    DLM_menu_setid(2);
    kq_menu_light(1, 1);  // prism
    return sc;
  }
  // A rectangle x 1..3, y 0..4 at the top level, the start point and the axis line a to b
  // in a top view, two rays from the axis in a front view of frame front (sheet x 200:
  // along model x and along model z); the body of revolution's item lit.
  struct Turn {
    El start, axis, ray1, ray2;
  };
  Turn turn_scene(const double* front, double ax, double ay, double bx, double by) {
    const double plan_axis[5] = {0, 0, 1, 0, 1}, front_axis[5] = {200, 0, 1, 0, 1};
    El top = make_view("TP");
    EXPECT_EQ(kq_store_set_view_record(top.ep(), 1, plan_axis), 0);
    El side = view("FR", front_axis, front);
    make_line(1, 0, 3, 0), make_line(3, 0, 3, 4), make_line(3, 4, 1, 4), make_line(1, 4, 1, 0);
    Turn t;
    t.start = inside(top, [&] { return make_point(-5, -5); });
    t.axis = inside(top, [&] { return make_line(ax, ay, bx, by); });
    t.ray1 = inside(side, [&] { return make_line(200, 0, 210, 0); });
    t.ray2 = inside(side, [&] { return make_line(200, 0, 200, 10); });
    DLM_menu_setid(8);
    kq_menu_light(1, 1);
    kq_menu_light(3, 1);
    DLM_menu_setid(2);
    kq_menu_light(1, 2);
    return t;
  }
  void expect_clean(const Scene& sc) {
    EXPECT_EQ(BOUND.active, 0);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(KANJI.w[8], 7);
    for (const El& e : {sc.start, sc.lower, sc.upper}) EXPECT_EQ(C_mgqry_getbrtb(e.ep()) & 1, 0) << "a highlight left";
    expect_store_ok(m);
  }
  kq_blk_UNITS units_{};
  int32_t saved_bound_[3] = {};
  int32_t saved_unattended_ = 0;
};

}  // namespace kqtest

#endif
