// The element analyzers' rows against the closed-form mapping of the element's data into
// the frame of its view, the angle conversion, and the texts shown in the note area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "tests/kqfk2/analysis_fixture.h"

using namespace kqtest;

namespace {

constexpr double kPi = 3.141592653589793;
// Same layout as axis_of returns: origin (0, 0), direction (1, 0), scale 1. With kPvu, three unit
// directions followed by a zero origin, it is the identity, so the 3-D rows of an analyzer come
// out as plain model coordinates.
const double kPax[5] = {0, 0, 1, 0, 1};
const double kPvu[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// An analysis axis: origin, direction of the angle in degrees, scale.
std::vector<double> axis_of(double x, double y, double degrees, double scale) {
  // The order of the five values matters: to_frame and the analyzers read them by index as x, y,
  // cosine, sine, scale. The cosine and sine are a unit vector, which lets to_frame turn a point
  // without normalising.
  const double r = degrees * kPi / 180.0;
  return {x, y, std::cos(r), std::sin(r), scale};
}

// A model point in the axis frame: turned by minus the axis angle, divided by the scale.
void to_frame(const std::vector<double>& ax, double x, double y, double* out) {
  // With the axis at the origin turned 90 degrees and scale 2, the model point (0, 4) gives dx =
  // 0, dy = 4 and lands at (4 * 1 / 2, 4 * 0 / 2) = (2, 0). The scale must not be 0.
  const double dx = x - ax[0], dy = y - ax[1];
  out[0] = (dx * ax[2] + dy * ax[3]) / ax[4];
  out[1] = (-dx * ax[3] + dy * ax[2]) / ax[4];
}

// Five decimals, to match the text of the length, position and decimal angle rows. A tiny negative
// value would print as "-0.00000", so expected values near zero need care.
std::string fixed(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.5f", v);
  return b;
}

// Adds a numeric view of the rows and a message lookup to the row fixture, so that the random
// tests can compare with a tolerance where the table tests compare text.
class AnalyzerTest : public ResultRowsTest {
 protected:
  // Rows count from 1 here but from 0 in values(), so value(2) reads values()[1]. A missing row
  // throws from at() instead of reading past the end. A row without a leading number reads as 0,
  // so a test on 0 should compare the text instead.
  double value(std::size_t row) { return std::strtod(values().at(row - 1).c_str(), nullptr); }
  // Looks through the messages gathered so far, so a test that needs a message to be absent, or
  // raised anew, calls kq_trace_clear first.
  bool message_shown(int n) {
    for (int shown : messages())
      if (shown == n) return true;
    return false;
  }
};

TEST_F(AnalyzerTest, APointAtTheAxisOriginShowsZeroInAnyView) {
  // At -135 degrees the cosine and sine are both negative, and 0 times a negative number is
  // negative zero, which "%.5f" prints as "-0.00000". The expected text has no sign, so this angle
  // also covers that case.
  for (double deg : {0.0, 30.0, -135.0})
    for (double scale : {1.0, 2.0, 4.0}) {
      // The row count below is exact, so rows of the previous pass have to go first.
      C_fkan1_elmpop_clear(0);
      const auto ax = axis_of(3.5, -7.25, deg, scale);
      El p = make_point(3.5, -7.25);
      EXPECT_EQ(C_fkan1_anpnt(p.ep(), ax.data(), kPax, kPvu), 0);
      ASSERT_EQ(values().size(), 6u);
      EXPECT_EQ(labels(), (std::vector<std::string>{"X", "Y", " ", "X", "Y", "Z"}));
      EXPECT_EQ(values()[0], "0.00000") << deg << " " << scale;
      EXPECT_EQ(values()[1], "0.00000") << deg << " " << scale;
      EXPECT_EQ(values()[2], "3-D position");
      EXPECT_EQ(values()[3], "3.50000") << "the 3-D rows are model positions under identity records";
      EXPECT_EQ(values()[4], "-7.25000");
      EXPECT_EQ(values()[5], "0.00000");
    }
}

TEST_F(AnalyzerTest, LineRowsTable) {
  struct Case {
    double x1, y1, x2, y2, axis_deg, scale;
    const char *length, *a1, *a2, *a1_dms, *a2_dms;
  } cases[] = {
      {0, 0, 10, 0, 0, 1, "10.00000", "0.00000", "180.00000", "0d 0m 0s", "180d 0m 0s"},
      {10, 0, 0, 0, 0, 1, "10.00000", "180.00000", "0.00000", "180d 0m 0s", "0d 0m 0s"},
      // 190 degrees to the axis
      {0, 0, 10 * std::cos(190 * kPi / 180), 10 * std::sin(190 * kPi / 180), 0, 2, "5.00000", "-170.00000",
       "10.00000", "-170d 0m 0s", "10d 0m 0s"},
      // exactly -180 degrees: a horizontal line in an axis turned by 180 degrees
      {0, 0, 4, 0, 180, 1, "4.00000", "-180.00000", "0.00000", "-180d 0m 0s", "0d 0m 0s"},
      // 30.5 degrees in a view turned by 30 degrees at scale 4
      {0, 0, 8 * std::cos(60.5 * kPi / 180), 8 * std::sin(60.5 * kPi / 180), 30, 4, "2.00000", "30.50000",
       "-149.50000", "30d 30m 0s", "-149d 30m 0s"},
  };
  // The second angle is the first turned by 180 degrees towards zero: 30.5 gives -149.5, -170
  // gives 10, 0 gives 180. In the fourth case the sine of 180 degrees is about 1.2e-16 in doubles,
  // so the end's frame y falls just below zero and the angle is -180, while the exact zero of the
  // second case gives +180.
  for (const Case& c : cases) {
    C_fkan1_elmpop_clear(0);
    const auto ax = axis_of(0, 0, c.axis_deg, c.scale);
    El l = make_line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(C_fkan1_anline(l.ep(), ax.data(), kPax, kPvu), 0);
    ASSERT_EQ(values().size(), 15u);
    EXPECT_EQ(values()[0], c.length) << c.a1;
    EXPECT_EQ(values()[1], c.a1);
    EXPECT_EQ(values()[2], c.a2) << c.a1;
    EXPECT_EQ(values()[3], c.a1_dms);
    EXPECT_EQ(values()[4], c.a2_dms) << c.a1;
    EXPECT_EQ(values()[5], "Axis");
    // EXPECT_DOUBLE_EQ allows four units in the last place, so reading the expected text back
    // works because the lengths in the table are round numbers. A length with more than five
    // decimals would need a tolerance.
    EXPECT_DOUBLE_EQ(LNCOM.length, std::strtod(c.length, nullptr));
  }
}

TEST_F(AnalyzerTest, LineAnglesAreQuantisedToOneHundredThousandthOfADegree) {
  // a half step rounds away from zero; just below it rounds towards zero
  struct Case {
    double degrees;
    double shown;
  } cases[] = {{12.3456751, 12.34568},  {12.3456749, 12.34567},   {-12.3456751, -12.34568},
               {-12.3456749, -12.34567}, {0.000004, 0.0}, {179.999996, 180.0}};
  // 12.3456751 is 1234567.51 steps and goes to 1234568, 12.3456749 is 1234567.49 and goes to
  // 1234567. 0.000004 is 0.4 of a step and shows as 0, and 179.999996 reaches 180 without changing
  // sign.
  for (const Case& c : cases) {
    C_fkan1_elmpop_clear(0);
    const auto ax = axis_of(0, 0, 0, 1);
    const double r = c.degrees * kPi / 180;
    El l = make_line(0, 0, 100 * std::cos(r), 100 * std::sin(r));
    C_fkan1_anline(l.ep(), ax.data(), kPax, kPvu);
    ASSERT_EQ(values().size(), 15u);
    EXPECT_EQ(values()[1], fixed(c.shown)) << c.degrees;
    EXPECT_NEAR(value(2), c.shown, 1e-9) << c.degrees;
  }
}

// Each shown row is compared with the same line mapped by to_frame. The tolerance of 2e-5 covers
// the rounding to five decimals, at most 5e-6, with some room for the mapping itself.
TEST_F(AnalyzerTest, RandomViewsAndLinesMatchTheirMapping) {
  std::mt19937 rng(64);
  std::uniform_real_distribution<double> u(-100, 100), ang(-180, 180), sc(0.25, 8);
  for (int k = 0; k < 200; ++k) {
    C_fkan1_elmpop_clear(0);
    // C++ leaves the order of evaluating function arguments open, so the same seed can draw other
    // views with another compiler. The checks below therefore hold for whatever values come, not
    // for particular ones.
    const auto ax = axis_of(u(rng), u(rng), ang(rng), sc(rng));
    const double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng);
    El l = make_line(x1, y1, x2, y2);
    C_fkan1_anline(l.ep(), ax.data(), kPax, kPvu);
    ASSERT_EQ(values().size(), 15u);
    double p1[2], p2[2];
    to_frame(ax, x1, y1, p1);
    to_frame(ax, x2, y2, p2);
    EXPECT_NEAR(value(1), std::hypot(p2[0] - p1[0], p2[1] - p1[1]), 2e-5);
    const double a1 = std::atan2(p2[1] - p1[1], p2[0] - p1[0]) * 180 / kPi;
    // Taking the remainder by 360 makes the two ends of the range equal: 180 shown against
    // -179.999999 computed differs by 359.999999, which reduces to -0.000001.
    const double d = std::remainder(value(2) - a1, 360.0);
    EXPECT_NEAR(d, 0.0, 2e-5) << a1;
    EXPECT_NEAR(std::fabs(value(2) - value(3)), 180.0, 2e-5);
    EXPECT_NEAR(value(12), p1[0], 2e-5);
    EXPECT_NEAR(value(13), p1[1], 2e-5);
    EXPECT_NEAR(value(14), p2[0], 2e-5);
    EXPECT_NEAR(value(15), p2[1], 2e-5);
    // a x + b y = c turned and scaled is a' x + b' y = D in the frame (rows -a', -b', D),
    // within the six decimals the coefficients show
    const double ap = -value(9), bp = -value(10);
    // A coefficient rounded to six decimals is off by up to 5e-7, and that error grows with the
    // coordinates. At (400, 300) it can reach 3.5e-4, where this allows 7.2e-4; a fixed tolerance
    // would fail far from the frame's origin.
    EXPECT_NEAR(ap * p1[0] + bp * p1[1], value(11), 1e-6 * (std::fabs(p1[0]) + std::fabs(p1[1])) + 2e-5);
    EXPECT_NEAR(ap * p2[0] + bp * p2[1], value(11), 1e-6 * (std::fabs(p2[0]) + std::fabs(p2[1])) + 2e-5);
    // Without this, coefficients and a constant that were all zero would satisfy both equations
    // above.
    EXPECT_NEAR(std::hypot(ap, bp), 1.0, 2e-6) << "a unit normal";
  }
}

// At scale 2 the centre (4, 6) shows as (2, 3) and the radius 5 as 2.5. The length row is the full
// circumference in view units, 2 * pi * 2.5 = 15.70796.
TEST_F(AnalyzerTest, CircleRowsAndTheRadiusLeftForTheHost) {
  const auto ax = axis_of(0, 0, 0, 2);
  El c = make_circle(4, 6, 5);
  EXPECT_EQ(C_fkan1_ancrcl(c.ep(), ax.data(), kPax, kPvu), 0);
  ASSERT_EQ(values().size(), 10u);
  EXPECT_EQ(values()[0], "2.00000");
  EXPECT_EQ(values()[1], "3.00000");
  EXPECT_EQ(values()[2], "2.50000");
  EXPECT_EQ(values()[5], "15.70796");
  EXPECT_DOUBLE_EQ(CRCOM.radius, 2.5);
  // an arc in a view turned 30 degrees: angles against the axis, positive length
  C_fkan1_elmpop_clear(0);
  // The axis sits on the arc's centre and is turned 30 degrees, so 90 and 150 degrees become 60
  // and 120. The sweep of 60 degrees is unchanged by the turn and gives 3 * pi / 3.
  const auto turned = axis_of(1, 1, 30, 1);
  El arc = make_circle(1, 1, 3, 90 * kPi / 180, 150 * kPi / 180);
  C_fkan1_ancrcl(arc.ep(), turned.data(), kPax, kPvu);
  ASSERT_EQ(values().size(), 10u);
  EXPECT_EQ(values()[3], "60d 0m 0s");
  EXPECT_EQ(values()[4], "120d 0m 0s");
  EXPECT_EQ(values()[5], fixed(3 * kPi / 3));
}

TEST_F(AnalyzerTest, RandomCirclesMatchTheirMapping) {
  std::mt19937 rng(65);
  std::uniform_real_distribution<double> u(-50, 50), ang(-180, 180), sc(0.5, 4), rad(0.1, 20), t(0, 6);
  for (int k = 0; k < 100; ++k) {
    C_fkan1_elmpop_clear(0);
    const auto ax = axis_of(u(rng), u(rng), ang(rng), sc(rng));
    // The sweep runs from 0.1 to 5.5 radians, short of a full turn, so the arc has neither zero
    // length nor coinciding ends. The end angle itself may pass 2 pi, up to 11.5, and the length
    // must still be the plain difference times the radius.
    const double cx = u(rng), cy = u(rng), r = rad(rng), a1 = t(rng), a2 = a1 + t(rng) * 0.9 + 0.1;
    El c = make_circle(cx, cy, r, a1, a2);
    C_fkan1_ancrcl(c.ep(), ax.data(), kPax, kPvu);
    ASSERT_EQ(values().size(), 10u);
    double q[2];
    to_frame(ax, cx, cy, q);
    EXPECT_NEAR(value(1), q[0], 2e-5);
    EXPECT_NEAR(value(2), q[1], 2e-5);
    EXPECT_NEAR(value(3), r / ax[4], 2e-5);
    EXPECT_NEAR(value(6), (a2 - a1) * r / ax[4], 2e-5);
    double e1[2];
    to_frame(ax, cx + r * std::cos(a1), cy + r * std::sin(a1), e1);
    EXPECT_NEAR(value(7), e1[0], 2e-5);
    EXPECT_NEAR(value(8), e1[1], 2e-5);
  }
}

// The view has unit directions and the origin (1, 2, 3). The axis origin (2, 3) therefore lies at
// (1 + 2, 2 + 3, 3 + 0) = (3, 5, 3), and the offsets along the three directions are -1, -2 and -3.
TEST_F(AnalyzerTest, AxisOffsetsAreMinusTheProjectionsOfTheOrigin) {
  const double axis[5] = {2, 3, 0.6, 0.8, 4};
  const double view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  EXPECT_EQ(C_fkan1_anaxis(axis, kPax, view), 0);
  ASSERT_EQ(values().size(), 29u);
  EXPECT_EQ(values()[0], "Analysis axis");
  EXPECT_EQ(values()[3], "0.600000");
  EXPECT_EQ(values()[5], "4.00000");
  EXPECT_EQ(values()[7], "3.00000") << "the origin in 3-D: moved by the view's origin";
  EXPECT_EQ(values()[8], "5.00000");
  EXPECT_EQ(values()[9], "3.00000");
  EXPECT_EQ(values()[14], "-1.00000");
  EXPECT_EQ(values()[19], "-2.00000");
  EXPECT_EQ(values()[24], "-3.00000");
  EXPECT_EQ(values()[26], "1.00000");
  // The projection written out: -(1 * 4 + 2 * 5 + 3 * 6) = -32.
  EXPECT_DOUBLE_EQ(C_fkan1_anaxps(1, 2, 3, 4, 5, 6), -32.0);
}

TEST(AngleConversion, DegreesMinutesSecondsTable) {
  struct Case {
    double degrees;
    int32_t d, m, s;
  } cases[] = {{60, 60, 0, 0},         {30.5, 30, 30, 0},      {59.99999999, 60, 0, 0}, {-0.5, 0, -30, 0},
               {-0.0001, 0, 0, 0},     {-0.001, 0, 0, -4},     {-170.25, -170, 15, 0},   {1.0 / 3600 * 59.6, 0, 1, 0},
               {359.9999, 360, 0, 0}};
  for (const Case& c : cases) {
    double deg = c.degrees, scratch = 0;
    // Filled with 9 so that an expected 0 has to be written by the call.
    int32_t dms[3] = {9, 9, 9};
    ASSERT_EQ(C_func1_angcvt(2, &scratch, &deg, dms), 0);
    EXPECT_EQ(dms[0], c.d) << c.degrees;
    EXPECT_EQ(dms[1], c.m) << c.degrees;
    EXPECT_EQ(dms[2], c.s) << c.degrees;
  }
  // Mode 1 starts from radians and writes the degrees too, whereas mode 2 above starts from the
  // degrees.
  double rad = kPi / 3, deg = 0;
  int32_t dms[3];
  ASSERT_EQ(C_func1_angcvt(1, &rad, &deg, dms), 0);
  EXPECT_DOUBLE_EQ(deg, 60.0);
  EXPECT_EQ(dms[0], 60);
  // A value that is not a number returns 1 and clears the 60 left by the call before. A mode of 3
  // is refused with 1 as well.
  double bad = NAN;
  EXPECT_EQ(C_func1_angcvt(2, &rad, &bad, dms), 1);
  EXPECT_EQ(dms[0], 0);
  EXPECT_EQ(C_func1_angcvt(3, &rad, &deg, dms), 1);
}

TEST_F(AnalyzerTest, OneTextOfAnElement) {
  El t = make_text("HELLO");
  EXPECT_EQ(C_fkan1_anmsgtxt(t.ep()), 0);
  EXPECT_EQ(object(136, 4)->label, "Text");
  EXPECT_EQ(kq_fkan1_note_length(), 5);
  C_fkan1_elmpop_clear(0);
  // Stays off for the rest of this test. The double-byte text further down is refused because of
  // it, so the order of these steps matters.
  KANJI.w[4] = 0;
  El t2 = make_text("HELLO");
  EXPECT_EQ(C_fkan1_anmsgtxt(t2.ep()), 0);
  EXPECT_EQ(object(136, 4)->label, "Text (single-byte only)");
  // double-byte text while it is not allowed
  C_fkan1_elmpop_clear(0);
  // Four bytes that form two double-byte characters.
  El wide = make_text("\x82\xA0\x82\xA2", 10);
  EXPECT_EQ(C_fkan1_anmsgtxt(wide.ep()), -1);
  EXPECT_TRUE(message_shown(166));
  // A zero second word means that no text was left in the note area.
  EXPECT_EQ(kq_fkan1_note_text()[1], 0);
  // an annotation without a text member, a point (no text of interest)
  kq_trace_clear();
  El ann = make_doubles(3018, {0, 0}, 1);
  EXPECT_EQ(C_fkan1_anmsgtxt(ann.ep()), -1);
  EXPECT_TRUE(message_shown(159));
  kq_trace_clear();
  // A point is not an error: the call returns 0 without a message, unlike the annotation above,
  // which returns -1 with 159.
  El p = make_point(1, 1);
  EXPECT_EQ(C_fkan1_anmsgtxt(p.ep()), 0);
  EXPECT_FALSE(message_shown(159));
  // a line of sub type 9 that no element owns
  El l = make_doubles(2, {0, 1, 0, 0, 1}, 9);
  EXPECT_EQ(C_fkan1_anmsgtxt(l.ep()), -1);
  EXPECT_TRUE(message_shown(159));
}

// The first text is shown on entry and each of the three events moves on by one, so the list is
// ONE, TWO, THREE and then ONE again. The symbol belongs to the annotation too but must not appear
// among the texts.
TEST_F(AnalyzerTest, TheTextsOfASymbolAnnotationCycleWithTheMarker) {
  El ann = make_doubles(3018, {0, 0}, 5);
  El sym = inside(ann, [] { return make_doubles(2002, {0, 0, 0, 1, 1}); });
  std::vector<El> texts;
  for (const char* s : {"ONE", "TWO", "THREE"}) texts.push_back(inside(ann, [&] { return make_text(s); }));
  (void)sym;
  // The events and the closing key are queued before the call because the stepping reads them
  // inside it and returns only when it ends.
  popup_event(136, 9, 0);
  popup_event(136, 9, 0);
  popup_event(136, 9, 0);
  end_key();
  EXPECT_EQ(C_fkan1_anmsgvtx(ann.ep()), KQ_ATTN_FKEY);
  EXPECT_EQ(kq_fkan1_shown_texts(),
            (std::vector<int32_t>{texts[0].p, texts[1].p, texts[2].p, texts[0].p}));
  EXPECT_EQ(kq_fkan1_marker()[1], 0) << "the marker is erased at the end";
  EXPECT_FALSE(object(136, 9)->enabled) << "next greyed again";
  expect_store_ok(m);
}

// With one text there is nothing to step: no key is queued, the next item stays greyed and the
// result is 0, not KQ_ATTN_FKEY.
TEST_F(AnalyzerTest, ASingleTextIsShownWithoutMarker) {
  El ann = make_doubles(3018, {0, 0}, 5);
  El t = inside(ann, [&] { return make_text("ONLY"); });
  kq_trace_clear();
  EXPECT_EQ(C_fkan1_anmsgvtx(ann.ep()), 0);
  EXPECT_EQ(kq_fkan1_shown_texts(), (std::vector<int32_t>{t.p}));
  EXPECT_FALSE(object(136, 9)->enabled);
  EXPECT_EQ(object(136, 4)->label, "Text");
  // none: message 159
  El empty = make_doubles(3018, {0, 0}, 5);
  EXPECT_EQ(C_fkan1_anmsgvtx(empty.ep()), -1);
  EXPECT_TRUE(message_shown(159));
}

TEST_F(AnalyzerTest, AFullModelAtTheMarkerEndsTheSteppingAfterAnAcknowledgement) {
  El ann = make_doubles(3018, {0, 0}, 5);
  inside(ann, [&] { return make_text("ONE"); });
  inside(ann, [&] { return make_text("TWO"); });
  // Makes the storing of the marker element fail as it would in a full model.
  kq_inject_fail("C_mgcrt_stoelt", 0);
  end_key();  // the acknowledgement
  kq_trace_clear();
  // The result is 0 although a key was pressed, because the key answered message 8 and did not end
  // a stepping. The multi-line analyzer returns KQ_ATTN_FKEY in the same situation.
  EXPECT_EQ(C_fkan1_anmsgvtx(ann.ep()), 0);
  EXPECT_TRUE(message_shown(8));
  EXPECT_EQ(kq_fkan1_marker()[1], 0);
  EXPECT_FALSE(object(136, 9)->enabled);
  expect_store_ok(m);
}

}  // namespace

namespace {

TEST_F(AnalyzerTest, ReferencePositionsOfSymbolsAnnotationsAndBalloons) {
  const auto ax = axis_of(1, 2, 30, 2);
  // a symbol of sub type 6: the centre of its four corners (data doubles 1-8)
  El sym = make_doubles(2002, {0, 1, 1, 5, 1, 5, 3, 1, 3}, 6);
  C_fkan1_anmisc(sym.ep(), ax.data(), kPax, kPvu);
  ASSERT_EQ(values().size(), 6u);
  double q[2];
  to_frame(ax, 3, 2, q);
  EXPECT_EQ(values()[0], fixed(q[0]));
  EXPECT_EQ(values()[1], fixed(q[1]));
  // an annotation of sub type 1: the start of its line part
  C_fkan1_elmpop_clear(0);
  El ann = make_doubles(3018, {0, 0}, 1);
  inside(ann, [] { return make_line(7, 8, 9, 8); });
  inside(ann, [&] { return make_text("NOTE"); });
  C_fkan1_anmisc(ann.ep(), ax.data(), kPax, kPvu);
  ASSERT_EQ(values().size(), 6u);
  to_frame(ax, 7, 8, q);
  EXPECT_EQ(values()[0], fixed(q[0]));
  EXPECT_EQ(values()[1], fixed(q[1]));
  EXPECT_NE(kq_fkan1_note_text()[1], 0) << "the annotation's text in the note";
  // a balloon: its circle's centre, radius and 3-D rows those of a point at the centre
  C_fkan1_elmpop_clear(0);
  El balloon = make_doubles(3018, {0, 0}, 2);
  inside(balloon, [] { return make_circle(-4, 6, 3); });
  inside(balloon, [&] { return make_text("12"); });
  C_fkan1_anball(balloon.ep(), ax.data(), kPax, kPvu);
  ASSERT_EQ(values().size(), 7u);
  // Copied, since the rows are cleared and replaced by those of a point before the two are
  // compared.
  const std::vector<std::string> rows = values();
  to_frame(ax, -4, 6, q);
  EXPECT_EQ(rows[0], fixed(q[0]));
  EXPECT_EQ(rows[2], "1.50000");
  C_fkan1_elmpop_clear(0);
  El p = make_point(-4, 6);
  C_fkan1_anpnt(p.ep(), ax.data(), kPax, kPvu);
  // The balloon has a radius row that the point lacks, so its four 3-D rows start at the fourth
  // row and the point's at the third.
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.end()),
            std::vector<std::string>(values().begin() + 2, values().end()));
  // a balloon without its circle shows no rows
  C_fkan1_elmpop_clear(0);
  El empty = make_doubles(3018, {0, 0}, 2);
  C_fkan1_anball(empty.ep(), ax.data(), kPax, kPvu);
  EXPECT_TRUE(values().empty());
}

TEST_F(AnalysisTest, ThePickLoopDispatchesToTheAnalyzers) {
  struct Case {
    El e;
    const char* analyzer;
  } cases[] = {{make_line(0, 0, 10, 0), "C_fkan1_anline"},
               {make_doubles(3019, {1, 0, 0, 0}), "C_fkan1_andim"},
               {make_doubles(2003, {0, 0, 1, 0, 1, 0}, 10), "C_fkan1_anpart"}};
  // Each round resets the analysis state and queues its menu choice, pick and end key first,
  // because the loop in C_fkan1_anlyss takes its input from the queue.
  for (const Case& c : cases) {
    kq_fkan1_reset();
    menu(1, 1, 4);
    pick(c.e);
    end_key();
    DLM_menu_setid(4);
    C_fkan1_anlyss();
    EXPECT_EQ(kq_fkan1_last_analyzer(), c.analyzer);
  }
  // Only the first case is a line, so its length has to survive the resets and the two analyzers
  // that ran after it.
  EXPECT_DOUBLE_EQ(LNCOM.length, 10.0);
}

}  // namespace

namespace {

// A symbol: placing point, direction of the turn angle, size, flag word 10, entry word 11.
El make_symbol(double x, double y, double turn_deg, double size, int32_t flag, int32_t entry) {
  const double r = turn_deg * kPi / 180;
  std::vector<int32_t> w(12, 0);
  const double d[5] = {x, y, std::cos(r), std::sin(r), size};
  std::memcpy(w.data(), d, sizeof d);
  w[10] = flag;
  w[11] = entry;
  El e;
  int32_t st = -1, scratch = 0;
  auto t = typerec(2002, 0);
  C_mgcrt_stoelm_l(t.data(), 12, w.data(), &scratch, e.ep(), &st);
  EXPECT_EQ(st, 0);
  return e;
}

// The turn of 90 degrees less the view's 30 gives 60, and the size 3 at scale 2 gives 1.5. The
// flag adds a fifth row between the size and the position. Entry 3 is past the table's two, so the
// two entry rows drop out: 8 rows are left and the angle comes first.
TEST_F(AnalyzerTest, SymbolRows) {
  El table = make_doubles(3004, std::vector<double>(4, 0.0));  // 8 words: two entries
  ASSERT_EQ(C_merpl_setmdlh(3004, table.ep()), 0);
  ASSERT_EQ(C_merpl_ptssydat(1, 1, 7), 0);
  ASSERT_EQ(C_merpl_ptssydat(1, 2, 11), 0);
  ASSERT_EQ(C_merpl_ptssydat(1, 3, 12), 0);
  const auto ax = axis_of(0, 0, 30, 2);
  El plain = make_symbol(4, 2, 90, 3, 0, 2);
  EXPECT_EQ(C_fkan1_anusym(plain.ep(), ax.data(), kPax, kPvu), 0);
  ASSERT_EQ(values().size(), 10u);
  EXPECT_EQ(labels()[0], "Sheet");
  EXPECT_EQ(values()[0], "11");
  EXPECT_EQ(values()[1], "12");
  EXPECT_EQ(values()[2], "60d 0m 0s");
  EXPECT_EQ(values()[3], "1.50000");
  double q[2];
  to_frame(ax, 4, 2, q);
  EXPECT_EQ(values()[4], fixed(q[0]));
  C_fkan1_elmpop_clear(0);
  El flagged = make_symbol(4, 2, 90, 3, 1, 2);
  C_fkan1_anusym(flagged.ep(), ax.data(), kPax, kPvu);
  ASSERT_EQ(values().size(), 11u) << "the flag row";
  EXPECT_EQ(labels()[4], "Flag");
  EXPECT_EQ(values()[4], " ");
  // an entry number the table does not hold: no entry rows
  C_fkan1_elmpop_clear(0);
  El stray = make_symbol(4, 2, 90, 3, 0, 3);
  C_fkan1_anusym(stray.ep(), ax.data(), kPax, kPvu);
  EXPECT_EQ(values().size(), 8u);
  EXPECT_EQ(values()[0], "60d 0m 0s");
}

TEST_F(AnalyzerTest, ASymbolAnnotationShowsItsSymbolThenStepsItsTexts) {
  const auto ax = axis_of(0, 0, 0, 1);
  El ann = make_doubles(3018, {0, 0}, 5);
  El sym = inside(ann, [] { return make_symbol(1, 1, 0, 1, 0, 0); });
  El t1 = inside(ann, [&] { return make_text("ONE"); });
  El t2 = inside(ann, [&] { return make_text("TWO"); });
  popup_event(136, 9, 0);
  end_key();
  // The symbol is passed, not the annotation, so the analyzer has to find the owner itself to
  // reach the texts. The one queued event moves from ONE to TWO and the key ends the stepping.
  EXPECT_EQ(C_fkan1_anusym(sym.ep(), ax.data(), kPax, kPvu), KQ_ATTN_FKEY);
  EXPECT_EQ(kq_fkan1_shown_texts(), (std::vector<int32_t>{t1.p, t2.p}));
  EXPECT_EQ(kq_fkan1_marker()[1], 0);
  expect_store_ok(m);
}

}  // namespace

namespace {

// Stores the words as given, so a test can build records whose count word does not fit their
// length.
El make_words_el(int32_t gt, std::vector<int32_t> w) {
  El e;
  int32_t st = -1, scratch = 0;
  auto t = typerec(gt, 0);
  C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(w.size()), w.data(), &scratch, e.ep(), &st);
  EXPECT_EQ(st, 0);
  return e;
}

// Same word layout as make_symbol, except that the last word holds the position of the detail, or
// 0 for none.
El make_ditto(const El& detail, double x, double y, double turn_deg, double scale, int32_t flag) {
  const double r = turn_deg * kPi / 180;
  std::vector<int32_t> w(12, 0);
  const double d[5] = {x, y, std::cos(r), std::sin(r), scale};
  std::memcpy(w.data(), d, sizeof d);
  w[10] = flag;
  w[11] = detail.p;
  return make_words_el(2001, w);
}

TEST_F(AnalyzerTest, DittoRows) {
  El dir = make_point(0, 1);  // a direction of 90 degrees
  El detail = make_doubles(3007, std::vector<double>(13, 0.0));
  int32_t st = -1;
  C_merpl_ptdlnm(detail.ep(), "FLANGE01", &st);
  ASSERT_EQ(st, 0);
  const auto ax = axis_of(0, 0, 30, 4);
  // no detail list: N + 1 = 1; the detail's own direction adds 90 degrees
  ASSERT_EQ(C_mgrpl_replce_l(detail.ep(), 1, 25, &dir.p), 0);
  El ditto = make_ditto(detail, 8, 4, 0, 2, 0);
  EXPECT_EQ(C_fkan1_andito(ditto.ep(), ax.data(), kPax, kPvu), 0);
  ASSERT_EQ(values().size(), 10u);
  EXPECT_EQ(values()[0], "1");
  EXPECT_EQ(values()[1], "FLANGE01");
  EXPECT_EQ(values()[2], "60d 0m 0s");
  EXPECT_EQ(values()[3], "0.50000");
  // a detail list holding it second; the switch row
  const int32_t none = 0;
  // Takes the detail's direction away again, so that the next angle is 45 - 30 = 15 with no 90
  // added.
  C_mgrpl_replce_l(detail.ep(), 1, 25, &none);
  // A count followed by that many positions. The first is a filler that differs from the detail's
  // own position, which puts the detail second.
  El list = make_words_el(3003, {2, detail.p + 1000, detail.p});
  ASSERT_EQ(C_merpl_setmdlh(3003, list.ep()), 0);
  C_fkan1_elmpop_clear(0);
  El flagged = make_ditto(detail, 8, 4, 45, 2, 1);
  C_fkan1_andito(flagged.ep(), ax.data(), kPax, kPvu);
  ASSERT_EQ(values().size(), 11u);
  EXPECT_EQ(values()[0], "2");
  EXPECT_EQ(values()[2], "15d 0m 0s") << "the ditto's own direction minus the view angle";
  EXPECT_EQ(values()[4], " ");
  // a list whose count its data belies: only the words it has are read
  El liar = make_words_el(3003, {100, 5});
  ASSERT_EQ(C_merpl_setmdlh(3003, liar.ep()), 0);
  C_fkan1_elmpop_clear(0);
  C_fkan1_andito(ditto.ep(), ax.data(), kPax, kPvu);
  EXPECT_EQ(values()[0], "2");
  // a ditto naming no detail: no name, number N + 1
  C_fkan1_elmpop_clear(0);
  El orphan = make_ditto(El{m, 0}, 0, 0, 0, 1, 0);
  C_fkan1_andito(orphan.ep(), ax.data(), kPax, kPvu);
  ASSERT_EQ(values().size(), 10u);
  EXPECT_EQ(values()[1], " ");
}

// The detail number is the detail's place in the order the details were made: in
// position order while they come in it, then in the list the store makes and keeps (a
// detail made later in an erased record below the others comes last).
TEST_F(AnalyzerTest, TheDittoNumbersFollowTheDetailsAsTheyComeAndGo) {
  const auto ax = axis_of(0, 0, 0, 1);
  // Erases its ditto before returning. A ditto left in the store could take the record freed by an
  // erased detail, and the test relies on the next detail getting that record.
  auto number = [&](const El& detail) {
    C_fkan1_elmpop_clear(0);
    El ditto = make_ditto(detail, 1, 1, 0, 1, 0);
    C_fkan1_andito(ditto.ep(), ax.data(), kPax, kPvu);
    std::string n = values().empty() ? "" : values()[0];
    int32_t st = -1;
    C_mgers_erasee(ditto.ep(), &st);
    return n;
  };
  auto detail = [] { return make_doubles(3007, std::vector<double>(13, 0.0)); };
  El a = detail(), b = detail(), c = detail();
  EXPECT_EQ(number(a), "1");
  EXPECT_EQ(number(c), "3");
  int32_t st = -1;
  C_mgers_erasee(b.ep(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(number(c), "2");
  El d = detail();
  EXPECT_EQ(d.p, b.p) << "the erased record is taken again";
  // By position the new detail lies between the first and the third and would be number 2. It was
  // made last, so it is number 3.
  EXPECT_EQ(number(d), "3");
  int32_t list[2] = {0, 0};
  EXPECT_EQ(C_meqry_getmdlh(3003, list), 0) << "the store made the list";
  C_mgers_erasee(a.ep(), &st);
  EXPECT_EQ(number(c), "1");
  EXPECT_EQ(number(d), "2");
  // The erased detail's position is still used to make the ditto. The list now holds two details,
  // so a position not found in it gives 2 + 1 = 3.
  EXPECT_EQ(number(a), "3") << "a detail no longer listed: N + 1";
  EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
}

}  // namespace

namespace {

// The claimed count is stored as given and may differ from the points that follow. Neighbouring
// points lie (3, 4) apart, so a segment has length 5.
El make_multiline(double claimed, int32_t points) {
  std::vector<double> d{claimed};
  for (int32_t k = 0; k < points; ++k) {
    d.push_back(3.0 * k);
    d.push_back(4.0 * k);
  }
  return make_doubles(21, d);
}

TEST_F(AnalyzerTest, AMultiLineStepsItsPointsAndWrapsToTheFirst) {
  const auto ax = axis_of(0, 0, 0, 2);
  El ml = make_multiline(5, 5);
  // Four steps from point 1 reach point 5 at (12, 16), whose x shows as 6 at scale 2. A fifth step
  // wraps to point 1, which has no segment leading to it and so has one row fewer.
  for (int nexts : {4, 5}) {
    C_fkan1_elmpop_clear(0);
    for (int i = 0; i < nexts; ++i) popup_event(136, 9, 0);
    end_key();
    EXPECT_EQ(C_fkan1_anmtln(ml.ep(), ax.data(), kPax, kPvu), KQ_ATTN_FKEY);
    EXPECT_FALSE(object(136, 9)->enabled);
    if (nexts == 4) {  // at point 5
      ASSERT_EQ(values().size(), 5u);
      EXPECT_EQ(values()[0], "4");
      EXPECT_EQ(values()[1], "10.00000") << "four segments of 5, halved by the scale";
      EXPECT_EQ(labels()[2], "X5");
      EXPECT_EQ(values()[2], "6.00000");
      EXPECT_EQ(labels()[4], "Segment 4");
      EXPECT_EQ(values()[4], "2.50000");
    } else {  // back at point 1: no segment row
      ASSERT_EQ(values().size(), 4u);
      EXPECT_EQ(labels()[2], "X1");
    }
  }
  expect_store_ok(m);
}

// The count used is the smallest of the claimed one, the points held and a limit of 400: 401
// points show 399 segments, and 10000 claimed with 3 held show 2. Zero, negative and not-a-number
// counts give no rows.
TEST_F(AnalyzerTest, PointCountsAreBoundedByTheDataAndTheTable) {
  const auto ax = axis_of(0, 0, 0, 1);
  struct Case {
    double claimed;
    int32_t held;
    std::size_t rows;
    const char* segments;
  } cases[] = {{0, 0, 0, ""},        {1, 1, 4, "0"},    {401, 401, 5, "399"},
               {10000, 3, 5, "2"},   {-3, 2, 0, ""},    {NAN, 3, 0, ""}};
  for (const Case& c : cases) {
    C_fkan1_elmpop_clear(0);
    El ml = make_multiline(c.claimed, c.held);
    // Events are queued just for the cases that step. With no points nothing would read them, and
    // they would be left over for the next case.
    if (c.rows > 0) {  // the stepping runs: to point 2 when there is one, then ends
      popup_event(136, 9, 0);
      end_key();
    }
    C_fkan1_anmtln(ml.ep(), ax.data(), kPax, kPvu);
    ASSERT_EQ(values().size(), c.rows) << c.claimed;
    if (c.rows > 0) {
      EXPECT_EQ(values()[0], c.segments) << c.claimed;
    }
  }
  expect_store_ok(m);
}

// The count comes from the length of the data, as there is no count in it: five doubles are the
// value and two points, and a lone value has none. A value that is not a number suppresses the
// rows altogether.
TEST_F(AnalyzerTest, APointListShowsItsValueAndPoints) {
  const auto ax = axis_of(0, 0, 0, 1);
  struct Case {
    std::vector<double> data;
    std::size_t rows;
    const char* value;
    const char* count;
  } cases[] = {
      {{0.0123, 1, 2, 3, 4}, 4, "6", "2"},
      {{0.0123}, 2, "6", "0"},
      {{-0.0123, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, "-6", "4"},
      {{NAN, 1, 2}, 0, "", ""},
  };
  for (const Case& c : cases) {
    C_fkan1_elmpop_clear(0);
    El e = make_doubles(25, c.data);
    // The two-row case has no points, so there is no stepping to end and no key is queued.
    if (c.rows == 4) end_key();  // points to step
    C_fkan1_anbkot(e.ep(), ax.data(), kPax, kPvu);
    ASSERT_EQ(values().size(), c.rows) << c.data.size();
    if (c.rows > 0) {
      EXPECT_EQ(values()[0], c.value);
      EXPECT_EQ(values()[1], c.count);
    }
  }
}

TEST_F(AnalyzerTest, AFullModelAtTheFirstPointMarkerShowsNoRows) {
  const auto ax = axis_of(0, 0, 0, 1);
  El ml = make_multiline(3, 3);
  kq_inject_fail("C_mgcrt_stoelt", 0);
  kq_trace_clear();
  end_key();  // the acknowledgement
  // The failure comes before the rows of the first point are put up, so the table stays empty, and
  // the store must still be consistent afterwards.
  EXPECT_EQ(C_fkan1_anmtln(ml.ep(), ax.data(), kPax, kPvu), KQ_ATTN_FKEY);
  EXPECT_TRUE(message_shown(8));
  EXPECT_TRUE(values().empty());
  EXPECT_FALSE(object(136, 9)->enabled);
  expect_store_ok(m);
}

}  // namespace
