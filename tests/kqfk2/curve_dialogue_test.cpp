// The curve analysis dialogue: points chosen by a picked line moved by a keyed distance,
// a keyed tangent angle, an indicated position and a picked point; the definition-point
// mode; the model full on every element the analysis makes; bad curves. Every way out
// leaves no temporary element behind.
#include <gtest/gtest.h>

#include <functional>

#include "tests/kqfk2/curve_analysis_fixture.h"

using namespace kqtest;

namespace {

// What the observer saw while each attention was delivered (the analysis's temporary
// elements are still there then).
std::function<void()> g_seen;
void observe(const kq_attention*) {
  if (g_seen) g_seen();
}

class CurveDialogue : public CurveAnalysisTest {
 protected:
  void TearDown() override {
    kq_attn_set_observer(nullptr);
    kq_attn_set_runner(nullptr);
    g_seen = nullptr;
    CurveAnalysisTest::TearDown();
  }
  void watch(std::function<void()> f) {
    g_seen = std::move(f);
    kq_attn_set_observer(observe);
  }
  // The temporary elements of a type, with their first doubles.
  std::vector<std::vector<double>> temporaries_of(int32_t gt, int32_t doubles) {
    std::vector<std::vector<double>> out;
    for (const El& e : elements_of(m))
      if (C_mgqry_getwrkb(e.ep()) == 1 && C_mgqry_getgt(e.ep()) == gt) {
        std::vector<double> d(static_cast<size_t>(doubles));
        C_mgqry_retrve(e.ep(), doubles, 0, d.data());
        out.push_back(d);
      }
    return out;
  }
  void expect_clean() {
    EXPECT_EQ(temporaries(), 0) << "a marker, line or tangent marker left behind";
    expect_store_ok(m);
  }
};

std::vector<double> axis_at(double degrees, double scale) {
  const double r = degrees * kPi / 180;
  return {0, 0, std::cos(r), std::sin(r), scale};
}

// d = 10 at scale 2 moves a line by 20 model units, to the same side in the axis frame
// whichever way the line runs: along the axis to +y, across it to +x, at 45 degrees to
// the side of +x.
TEST_F(CurveDialogue, ALineMovedByTheKeyedDistance) {
  El circle = make_ellipse(0, 0, 100, 100, 0.0);
  struct Case {
    double line_degrees;  // in the axis frame
    double shift_x, shift_y;  // expected move in the axis frame, unit
  } cases[] = {{0, 0, 1}, {180, 0, 1}, {90, 1, 0}, {270, 1, 0}, {45, std::sqrt(0.5), -std::sqrt(0.5)},
               {225, std::sqrt(0.5), -std::sqrt(0.5)}};
  for (double axis_degrees : {0.0, 30.0})
    for (const Case& c : cases) {
      kq_dialogue_reset();
      C_fkan1_elmpop_del();
      int32_t w = 0;
      ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
      const auto axis = axis_at(axis_degrees, 2.0);
      const double a = (axis_degrees + c.line_degrees) * kPi / 180;
      El line = make_line(5, 5, 5 + 40 * std::cos(a), 5 + 40 * std::sin(a));
      double before[5];
      C_mgqry_retrve(line.ep(), 5, 0, before);
      std::vector<std::vector<double>> moved;
      watch([&] {
        auto now = temporaries_of(2, 5);
        for (auto& l : now)
          if (l[0] == before[0] && l[1] == before[1]) moved.push_back(l);
      });
      pick_at(line, 5, 5);
      popup_event(136, 7, 10, 0, "10.0");
      end_key();
      EXPECT_EQ(run(circle, 100, 0, axis), KQ_ATTN_FKEY);
      ASSERT_FALSE(moved.empty()) << c.line_degrees;
      // the shift in model axes
      const double r = axis_degrees * kPi / 180;
      const double vx = 20 * (c.shift_x * std::cos(r) - c.shift_y * std::sin(r));
      const double vy = 20 * (c.shift_x * std::sin(r) + c.shift_y * std::cos(r));
      EXPECT_NEAR(moved[0][2] - before[2], before[0] * vx + before[1] * vy, 1e-9)
          << "axis " << axis_degrees << " line " << c.line_degrees;
      EXPECT_NEAR(std::fabs(moved[0][2] - before[2]), 20.0, 1e-9);
      EXPECT_TRUE(shown(33)) << "the distance prompt";
      EXPECT_NE(row("Radius of curvature"), "") << "the chosen point is shown";
      EXPECT_EQ(object(136, 7)->keyin, "") << "the key-in field is reset";
      expect_clean();
    }
}

TEST_F(CurveDialogue, APickedLineWithTheYesKeyMeetsTheCurveItself) {
  El circle = make_ellipse(0, 0, 10, 10, 0.0);
  El line = make_line(0, 0, 20, 0);
  pick_at(line, 8, 0);
  yes();
  end_key();
  EXPECT_EQ(run(circle, 10, 0), KQ_ATTN_FKEY);
  EXPECT_EQ(values().at(1), "10.00000");
  EXPECT_EQ(values().at(2), "0.00000");
  EXPECT_EQ(row("Radius of curvature"), "10.00000");
  expect_clean();
}

// A keyed tangent angle is degrees in the analysis axis frame; the point found has that
// tangent in model axes.
TEST_F(CurveDialogue, AKeyedTangentAngle) {
  // a circle of rational quarters stored as a spline (sub type 0, inner weights not 1)
  std::vector<int32_t> w(200);
  w.resize(static_cast<size_t>(kq_curve_ellipse_data(0, 0, 10, 10, 0.0, w.data(), 200)));
  El circle = make_words(15, 0, w);
  // the tangent marker runs along the point's tangent: its line form's direction (b, -a)
  std::vector<std::vector<double>> marker;
  watch([&] { marker = temporaries_of(2, 5); });
  popup_event(136, 7, 10, 0, "10.0");
  end_key();
  EXPECT_EQ(run(circle, 0, 10, axis_at(20, 1)), KQ_ATTN_FKEY);
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_NEAR(marker[0][1], std::cos(30 * kPi / 180), 1e-9);
  EXPECT_NEAR(-marker[0][0], std::sin(30 * kPi / 180), 1e-9);
  // and it is the curve's own tangent there (the derivative of the circle at -60 degrees)
  double foot[2], t = 0;
  int32_t bay = 0, st = 1;
  const double dir[2] = {std::cos(30 * kPi / 180), std::sin(30 * kPi / 180)}, near[2] = {0, 10};
  C_splin_rpangl(dir, circle.ep(), near, foot, &bay, &t, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(std::atan2(foot[1], foot[0]), -60 * kPi / 180, 1e-9);
  EXPECT_EQ(values().at(3), "10.00000") << "the tangent angle in the axis frame";
  EXPECT_NEAR(number("Tangent X"), std::cos(30 * kPi / 180), 1e-5);
  EXPECT_NEAR(number("Tangent Y"), std::sin(30 * kPi / 180), 1e-5);
  // on the counter-clockwise circle, the tangent runs at 30 degrees at -60 degrees
  EXPECT_NEAR(number("X", 5), 10 * std::cos(-60 * kPi / 180), 1e-5);
  EXPECT_NEAR(number("Y", 5), 10 * std::sin(-60 * kPi / 180), 1e-5);
  EXPECT_EQ(row("Radius of curvature"), "10.00000");
  expect_clean();

  // a text that is no angle: message 47 and the header again
  kq_trace_clear();
  popup_event(136, 7, 10, 0, "nan");
  end_key();
  EXPECT_EQ(run(circle, 0, 10), KQ_ATTN_FKEY);
  EXPECT_TRUE(shown(47));
  expect_clean();
}

TEST_F(CurveDialogue, AnIndicatedPositionGivesItsFoot) {
  El spline = make_spline({0, 0, 10, 8, 20, -3, 30, 6});
  const double q[2] = {14, 9};
  // the foot by dense sampling, then sampling again around the nearest sample
  double best = 1e300, fx = 0, fy = 0, bt = 0;
  int32_t bb = 1;
  auto sample = [&](int32_t bay, double t) {
    auto p = point_at(spline, bay, std::clamp(t, 0.0, 1.0));
    const double d = std::hypot(p[0] - q[0], p[1] - q[1]);
    if (d < best) best = d, fx = p[0], fy = p[1], bt = t, bb = bay;
  };
  for (int32_t bay = 1; bay <= 3; ++bay)
    for (int i = 0; i <= 4000; ++i) sample(bay, i / 4000.0);
  const double t0 = bt;
  for (int i = -4000; i <= 4000; ++i) sample(bb, t0 + i / 4000.0 / 4000.0);
  point(q[0], q[1]);
  end_key();
  EXPECT_EQ(run(spline, 0, 0, axis_at(0, 1)), KQ_ATTN_FKEY);
  EXPECT_NEAR(number("X"), fx, 2e-5);
  EXPECT_NEAR(number("Y"), fy, 2e-5);
  expect_clean();
}

TEST_F(CurveDialogue, APolylineOffersNoOffsetKeyInOrYesKey) {
  El poly = make_polyline({0, 0, 10, 0, 10, 10});
  yes();
  point(5, 1);
  end_key();
  EXPECT_EQ(run(poly, 0, 0), KQ_ATTN_FKEY);
  EXPECT_FALSE(object(136, 7)->enabled);
  EXPECT_EQ(count_of(messages(), 149), 0);
  EXPECT_GE(count_of(messages(), 1), 2);
  EXPECT_GE(trace_count("4 skipped"), 1) << "the yes key is not offered";
  EXPECT_EQ(labels(), (std::vector<std::string>{"Length", "X", "Y"}));
  EXPECT_EQ(values(), (std::vector<std::string>{"20.00000", "5.00000", "0.00000"}));
  expect_clean();
}

TEST_F(CurveDialogue, APointPickThenTheRelationButtonGivesTwenty) {
  El spline = make_spline({0, 0, 10, 8, 20, -3});
  El p = make_point(10, 10);
  pick_at(p, 10, 10);
  popup_event(136, 8, 0);
  EXPECT_EQ(run(spline, 1, 1), 20);
  EXPECT_EQ(second_.p, p.p);
  EXPECT_EQ(second_pick_[0], 10.0);
  EXPECT_TRUE(object(136, 8)->enabled);
  expect_clean();
  // the relation button pressed in the definition-point mode, a point picked before
  pick_at(p, 10, 10);
  pick_at(spline, 1, 1);
  yes();
  popup_event(136, 8, 0);
  EXPECT_EQ(run(spline, 1, 1), 20);
  expect_clean();
  // an element of another kind ends the analysis with its pick pending
  El c = make_circle(0, 0, 3);
  pick_at(c, 3, 0);
  EXPECT_EQ(run(spline, 1, 1), KQ_ATTN_PICK);
  // picking the curve itself only moves the pick point
  pick_at(spline, 20, -3);
  end_key();
  EXPECT_EQ(run(spline, 1, 1), KQ_ATTN_FKEY);
  EXPECT_EQ(pick_[0], 20.0);
  expect_clean();
}

TEST_F(CurveDialogue, AStraightSpanShowsTheHeaderAndItsMarkerStays) {
  El spline = make_spans({{{0, 0}, {1, 1}, {2, 2}, {3, 3}, 1.0}});
  int32_t markers_seen = -1;
  watch([&] {
    if (markers_seen < 0) return;
    markers_seen = static_cast<int32_t>(temporaries_of(2, 5).size());
  });
  point(1, 2);
  end_key();
  markers_seen = 0;
  EXPECT_EQ(run(spline, 0, 0), KQ_ATTN_FKEY);
  EXPECT_EQ(markers_seen, 1) << "the tangent marker is drawn";
  EXPECT_TRUE(shown(47));
  EXPECT_EQ(labels(), std::vector<std::string>{"Length"});
  expect_clean();
}

// Three spans: four markers, the next button cycles 1, 2, 3, 4, 1; picking the curve ends
// the mode and nothing is left.
TEST_F(CurveDialogue, DefinitionPointsAreSteppedAndRemoved) {
  const std::vector<double> pts = {0, 0, 10, 8, 20, -3, 30, 6};
  El spline = make_spline(pts);
  std::vector<std::string> current;
  size_t markers = 0;
  watch([&] {
    markers = std::max(markers, temporaries_of(3, 2).size());
    if (row("Point") != "") current.push_back(row("Point"));
  });
  yes();
  for (int i = 0; i < 5; ++i) popup_event(136, 9, 0);
  pick_at(spline, 30, 6);
  end_key();
  EXPECT_EQ(run(spline, 0, 0), KQ_ATTN_FKEY);
  EXPECT_EQ(markers, 4u);
  EXPECT_EQ(current, (std::vector<std::string>{"1", "2", "3", "4", "1"}));
  EXPECT_EQ(pick_[0], 30.0) << "the pick that ended the mode";
  EXPECT_EQ(row("Points"), "4");
  EXPECT_FALSE(object(136, 9)->enabled);
  expect_clean();

  // a marker picked shows its point: the pick is queued once the markers exist
  kq_trace_clear();
  static std::vector<El> made;
  made.clear();
  kq_attn_set_runner([](const char*) {
    El third;
    for (const El& e : elements_of(MD.w[2]))
      if (C_mgqry_getwrkb(e.ep()) == 1 && C_mgqry_getgt(e.ep()) == 3) {
        made.push_back(e);
        double c[2];
        C_mgqry_retrve(e.ep(), 2, 0, c);
        if (c[0] == 20 && c[1] == -3) third = e;
      }
    if (third.p == 0) return;
    pick_at(third, 20, -3);
    popup_event(136, 9, 0);
    end_key();
  });
  std::vector<std::pair<std::string, std::string>> shown_points;
  watch([&] { shown_points.push_back({row("Point"), row("X")}); });
  yes();
  kq_attention step = attn(KQ_ATTN_RUN);
  push(step);
  EXPECT_EQ(run(spline, 0, 0), KQ_ATTN_FKEY);
  kq_attn_set_runner(nullptr);
  ASSERT_EQ(made.size(), 4u);
  // seen as the next button and the end key arrive: point 3 at (20, -3), then point 4
  ASSERT_EQ(shown_points.size(), 4u);
  EXPECT_EQ(shown_points[2], (std::pair<std::string, std::string>{"3", "20.00000"}));
  EXPECT_EQ(shown_points[3], (std::pair<std::string, std::string>{"4", "30.00000"}));
  expect_clean();
}

// An offset curve's definition points lie on its offset spans.
TEST_F(CurveDialogue, OffsetCurveDefinitionPointsLieOnTheOffsetSpans) {
  const std::vector<double> pts = {0, 0, 10, 8, 20, -3, 30, 6};
  El base = make_spline(pts);
  El offset = make_offset(base, 1.5);
  std::vector<std::vector<double>> centres;
  watch([&] {
    if (centres.empty()) centres = temporaries_of(3, 2);
  });
  yes();
  end_key();
  EXPECT_EQ(run(offset, 0, 0), KQ_ATTN_FKEY);
  ASSERT_EQ(centres.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    double foot[2], t = 0, d = 0;
    int32_t bay = 0, st = 1;
    C_splin_ptxrp(base.ep(), centres[k].data(), foot, &bay, &t, &d, &st);
    EXPECT_NEAR(d, 1.5, 1e-9) << k;
    EXPECT_NEAR(std::hypot(foot[0] - pts[2 * k], foot[1] - pts[2 * k + 1]), 0.0, 1e-9) << k;
  }
  EXPECT_EQ(row("Offset"), "1.50000");
  expect_clean();
}


// The model full: at the room check of the markers, at the third marker (the two made are
// removed), at the moved line and at the tangent marker. Each ends the analysis after the
// acknowledgement (message 8), with that attention pending, and leaves nothing behind.
TEST_F(CurveDialogue, AFullModelEndsAfterTheAcknowledgement) {
  El spline = make_spline({0, 0, 10, 8, 20, -3, 30, 6});
  El line = make_line(15, -20, 15, 20);
  struct Case {
    const char* call;
    int32_t after;
    std::function<void()> queue;
  } cases[] = {
      {"C_mgqry_mfulck", 0, [] { yes(); }},
      {"C_mgcrt_stoelt", 2, [] { yes(); }},
      {"C_mgcrt_stoelt", 0, [&] { pick_at(line, 15, 0); yes(); }},
      {"C_mgcrt_stoelt", 0, [] { point(15, 0); }},
  };
  for (const Case& c : cases) {
    kq_dialogue_reset();
    C_fkan1_elmpop_del();
    int32_t w = 0;
    ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
    size_t most = 0;
    watch([&] { most = std::max(most, static_cast<size_t>(temporaries())); });
    c.queue();
    point(1, 1);  // the acknowledgement
    end_key();
    kq_inject_fail(c.call, c.after);
    EXPECT_EQ(run(spline, 0, 0), KQ_ATTN_POINT) << c.call << " " << c.after;
    EXPECT_TRUE(shown(8)) << c.call;
    if (c.after == 2) {
      EXPECT_EQ(trace_count("C_disp_bright(2,"), 2) << "two markers were made before the third failed";
    }
    EXPECT_LE(most, 1u);
    EXPECT_EQ(count_of(messages(), 143), 0) << "no definition-point mode";
    expect_clean();
    kq_inject_clear();
  }
}

// Curves whose data make no curve: message 47, no rows, nothing read past the data.
TEST_F(CurveDialogue, BadCurvesShowMessage47) {
  std::vector<int32_t> w(12);
  kq_curve_offset_data(999999, 1, 1.0, w.data(), 12);
  El bad[] = {
      make_doubles(15, {1, 0, 1, 1, 0, 0, 3, 1, 1, 0, 1, 2, 1, 0, 3, 1, 0}, 0),  // a length that is no span count
      make_spans({{{0, 0}, {NAN, 0}, {1, 2}, {3, 1}, 1.0}}),
      make_words(15, 2, w),  // an offset curve whose base is no element
  };
  for (const El& e : bad) {
    kq_trace_clear();
    C_fkan1_elmpop_clear(1);
    point(1, 1);
    EXPECT_EQ(run(e, 0, 0), 0);
    EXPECT_TRUE(shown(47));
    EXPECT_TRUE(values().empty());
    EXPECT_EQ(kq_attn_pending(), 1) << "no attention was awaited";
    kq_attn_clear();
  }
  expect_clean();
}


// Every way out of the analysis, from a shown point, from the distance prompt of a picked
// line and from the definition-point mode, leaves no temporary element; the result is
// the attention that ended it.
TEST_F(CurveDialogue, EveryWayOutLeavesNothingBehind) {
  El spline = make_spline({0, 0, 10, 8, 20, -3, 30, 6});
  El line = make_line(15, -20, 15, 20), other = make_circle(50, 50, 2);
  struct State {
    const char* name;
    std::function<void()> queue;
    bool picks;  // the last wait takes picks (the distance prompt takes the yes key and events only)
  } states[] = {
      {"a shown point", [] { point(12, 5); }, true},
      {"the distance prompt", [&] { pick_at(line, 15, 0); }, false},
      {"a moved line's point", [&] { pick_at(line, 15, 0); yes(); }, true},
      {"the definition points", [] { yes(); popup_event(136, 9, 0); }, true},
  };
  struct End {
    int32_t kind;
    std::function<void()> queue;
  } ends[] = {
      {KQ_ATTN_FKEY, [] { end_key(); }},
      {KQ_ATTN_MENU, [] { menu(2); }},
      {KQ_ATTN_PICK, [&] { pick_at(other, 50, 48); }},
      {KQ_ATTN_POPUP, [] { popup_event(136, 10, 0); }},  // the close button
  };
  for (const State& st : states)
    for (const End& en : ends) {
      kq_dialogue_reset();
      C_fkan1_elmpop_del();
      int32_t w = 0;
      ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
      st.queue();
      en.queue();
      const int32_t want = en.kind == KQ_ATTN_PICK && !st.picks ? KQ_ATTN_FKEY : en.kind;  // skipped, then the end
      EXPECT_EQ(run(spline, 0, 0), want) << st.name << " " << en.kind;
      expect_clean();
    }
}

// A sub type with no definition points offers the mode with none: the count 0 and an
// empty cycle.
TEST_F(CurveDialogue, ACurveWithoutDefinitionPoints) {
  std::vector<int32_t> w(400);
  const std::vector<double> pts = {0, 0, 10, 8, 20, -3};
  w.resize(static_cast<size_t>(kq_curve_spline_data(pts.data(), 3, w.data(), 400)));
  El kind5 = make_words(15, 5, w);
  yes();
  popup_event(136, 9, 0);
  popup_event(136, 9, 0);
  end_key();
  EXPECT_EQ(run(kind5, 0, 0), KQ_ATTN_FKEY);
  EXPECT_EQ(row("Points"), "0");
  EXPECT_EQ(row("Point"), "");
  expect_clean();
}

}  // namespace
