// Text and dimension analysis: the text rows in a turned and scaled view against the
// closed-form mapping, the packed parameter words, the sizes shown as stored; the kind
// row of each dimension type and the text of a negative dimension without control
// characters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqdim.h"
#include "tests/kqfk2/analysis_fixture.h"

using namespace kqtest;

namespace {

// Stores text and dimension elements built from raw words or doubles, runs the analysis calls on
// them and compares the result rows with expected values. Positions are worked out again in the
// tests from the frame and view arrays, once with fixed numbers and once with random ones. The
// rows are shared state read through values() and labels(), so each loop pass that analyses an
// element clears them first and its row counts and indices belong to that element alone.
constexpr double kPi = 3.141592653589793;

using TextDimensionTest = ResultRowsTest;

// Fills words at and at + 1, so both must lie inside w. Copying bytes allows odd offsets such as 3
// or 5, where a double would not be aligned.
void put_double(std::vector<int32_t>& w, int at, double v) { std::memcpy(&w[at], &v, sizeof v); }

// A text element's sixteen words, then its characters.
El make_text_words(double x, double y, int32_t word2, int32_t word9, const double* sizes) {
  std::vector<int32_t> w(20, 0);
  put_double(w, 0, sizes[0]);
  w[2] = word2;
  put_double(w, 3, x);
  put_double(w, 5, y);
  put_double(w, 7, sizes[1]);
  w[9] = word9;
  put_double(w, 10, sizes[2]);
  put_double(w, 12, sizes[3]);
  put_double(w, 14, sizes[4]);
  // Four bytes fill word 16 exactly, with no terminator; words 17 to 19 stay zero.
  std::memcpy(&w[16], "TEXT", 4);
  El e;
  int32_t st = -1, scratch = 0;
  auto t = typerec(1000, 0);
  C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(w.size()), w.data(), &scratch, e.ep(), &st);
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(st, 0);
  return e;
}

std::string fixed(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.5f", v);
  return b;
}

TEST_F(TextDimensionTest, TextRowsInATurnedScaledView) {
  const double r = 30 * kPi / 180;
  // A frame is origin x, origin y, cosine, sine and scale; pax has the same layout.
  const double axis[5] = {10, 20, std::cos(r), std::sin(r), 2};
  const double pax[5] = {1, 2, 1, 0, 1};
  const double pvu[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};  // turned a quarter about z
  const double sizes[5] = {3.5, 2.5, 0.25, 0.5, 15};
  struct Case {
    int32_t o3, o4, o5;
    const char *shown1, *shown2, *align;
  } cases[] = {{1, 0, 2, "On", "Off", "Right"}, {0, 1, 0, "Off", "On", "Left"}, {1, 1, 3, "On", "On", "Fitted"}};
  for (const Case& c : cases) {
    C_fkan1_elmpop_clear(0);
    // The low 16 bits hold 25, bits 16 and 17 the two flags, bits 18 and 19 the alignment, and 5
    // starts at bit 20. The first case gives 25 + 65536 + 524288 + 5242880 = 5832729.
    const int32_t word2 = 25 | c.o3 << 16 | c.o4 << 17 | c.o5 << 18 | 5 << 20;
    const int32_t word9 = 35 | 7 << 16;
    El t = make_text_words(14, 26, word2, word9, sizes);
    EXPECT_EQ(C_fkan1_antext(t.ep(), axis, pax, pvu), 0);
    ASSERT_EQ(values().size(), 17u);
    // the frame: turned by minus 30 degrees, divided by 2
    const double dx = 4, dy = 6;
    // With the offset (4, 6) this is (3.46410 + 3) / 2 = 3.23205, and the next row is (-2 +
    // 5.19615) / 2 = 1.59808.
    EXPECT_EQ(values()[0], fixed((dx * axis[2] + dy * axis[3]) / 2));
    EXPECT_EQ(values()[1], fixed((-dx * axis[3] + dy * axis[2]) / 2));
    EXPECT_EQ(labels()[2], " ");
    // 3-D: (14 - 1, 26 - 2, 0) through the view: x' = -y, y' = x, plus the origin
    EXPECT_EQ(values()[3], fixed(-24 + 5));
    EXPECT_EQ(values()[4], fixed(13 + 6));
    EXPECT_EQ(values()[5], fixed(7));
    EXPECT_EQ(values()[6], c.shown1);
    EXPECT_EQ(values()[7], c.shown2);
    EXPECT_EQ(values()[8], c.align);
    // sizes as stored, not divided by the axis scale
    const std::vector<std::string> want = {fixed(3.5), fixed(2.5), fixed(15), fixed(2.5), fixed(3.5), fixed(7),
                                           fixed(2.75), fixed(4.0)};
    // The last eight of the 17 rows; 2.75 equals 2.5 + 0.25 and 4.0 equals 3.5 + 0.5.
    EXPECT_EQ(std::vector<std::string>(values().begin() + 9, values().end()), want);
  }
}

// A random orthonormal frame: the rotation of a random unit quaternion (X, Y, Z axes as
// its columns), then a random origin.
std::vector<double> random_view(std::mt19937& rng) {
  // Four normal draws scaled to length one favour no direction, so the rotations are spread
  // evenly. The matrix below is a rotation only for a unit quaternion.
  std::normal_distribution<double> n(0, 1);
  std::uniform_real_distribution<double> u(-50, 50);
  double q[4] = {n(rng), n(rng), n(rng), n(rng)};
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& v : q) v /= len;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  // Stored axis by axis: X in 0 to 2, Y in 3 to 5, Z in 6 to 8, origin in 9 to 11. The quaternion
  // (1, 0, 0, 0) gives the unit axes.
  return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
          2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
          2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y),
          u(rng),                  u(rng),                  u(rng)};
}

TEST_F(TextDimensionTest, RandomViewsAndTextPositionsMatchTheirMapping) {
  std::mt19937 rng(120);
  // The scale starts at 0.1, which keeps the division by it away from zero.
  std::uniform_real_distribution<double> u(-100, 100), ang(-kPi, kPi), sc(0.1, 10);
  const double sizes[5] = {1, 2, 3, 4, 5};
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    C_fkan1_elmpop_clear(0);
    const double t = ang(rng), axis[5] = {u(rng), u(rng), std::cos(t), std::sin(t), sc(rng)};
    const double tp = ang(rng), pax[5] = {u(rng), u(rng), std::cos(tp), std::sin(tp), sc(rng)};
    const std::vector<double> pvu = random_view(rng);
    const double x = u(rng), y = u(rng);
    El e = make_text_words(x, y, 0, 0, sizes);
    EXPECT_EQ(C_fkan1_antext(e.ep(), axis, pax, pvu.data()), 0);
    ASSERT_EQ(values().size(), 17u);
    // the frame: turned by minus its angle, divided by its scale
    auto frame = [&](const double* f, double* out) {
      const double dx = x - f[0], dy = y - f[1];
      out[0] = (dx * f[2] + dy * f[3]) / f[4];
      out[1] = (-dx * f[3] + dy * f[2]) / f[4];
    };
    double a[2], b[2];
    frame(axis, a);
    // The 3-D rows start from pax and not from axis. The point lies in that frame's plane, so the
    // view's Z axis adds nothing.
    frame(pax, b);
    // The rows are text with five decimals, so rounding alone can be off by 0.000005.
    EXPECT_NEAR(std::stod(values()[0]), a[0], 1e-5);
    EXPECT_NEAR(std::stod(values()[1]), a[1], 1e-5);
    // 3-D: the view's origin plus the frame point along its X and Y axes
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::stod(values()[3 + k]), pvu[9 + k] + b[0] * pvu[k] + b[1] * pvu[3 + k], 1e-5);
  }
}

TEST_F(TextDimensionTest, PackedWordsDecode) {
  int32_t o1, o3, o4, o5, o6, o7, p1, p2;
  char buf[8] = "x";
  // Built unsigned because 0xAB000000 does not fit a positive int32_t. The word is negative after
  // the cast, and the top field must still come out as 0xAB, without sign extension.
  const int32_t w2 = static_cast<int32_t>(0xAB000000u | 9u << 20 | 3u << 18 | 1u << 17 | 0u << 16 | 1234u);
  EXPECT_EQ(C_meqry_txtp2(1, &w2, &o1, buf, &o3, &o4, &o5, &o6, &o7), 0);
  EXPECT_EQ(std::vector<int32_t>({o1, o3, o4, o5, o6, o7}), std::vector<int32_t>({1234, 0, 1, 3, 9, 0xAB}));
  // buf began as "x", so this shows that the call emptied it.
  EXPECT_EQ(buf[0], '\0');
  // 65535 in the upper half sets the sign bit; a plain signed shift would yield -1.
  const int32_t w9 = static_cast<int32_t>(65535u << 16 | 40u);
  EXPECT_EQ(C_meqry_txtp6(1, &w9, &p1, &p2), 0);
  EXPECT_EQ(p1, 40);
  EXPECT_EQ(p2, 65535);
  // A first argument of 2 is refused with 1, and the 40 and 65535 of the previous call must be
  // gone.
  EXPECT_EQ(C_meqry_txtp6(2, &w9, &p1, &p2), 1);
  EXPECT_EQ(p1 + p2, 0);
}

TEST_F(TextDimensionTest, DimensionKindRows) {
  struct Case {
    int32_t type, kind;
    const char* text;
  } cases[] = {{3015, 3021, "Diameter dimension"}, {3015, 0, "Linear dimension"}, {3016, 0, "Length dimension"},
               {3016, 3020, "Radius dimension"},   {3019, 0, "Angular dimension"}, {3020, 0, "Radius dimension"},
               {3021, 0, "Diameter dimension"},    {3015, 1234, "Linear dimension"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 10000 + c.kind);
    C_fkan1_elmpop_clear(0);
    std::vector<int32_t> w(8, 0);
    // Word 2 can override the name the type gives: 3015 with 3021 reads as a diameter, while 0 or
    // the unknown 1234 falls back to linear.
    w[2] = c.kind;
    El d;
    int32_t st = -1, scratch = 0;
    auto t = typerec(c.type, 0);
    C_mgcrt_stoelm_l(t.data(), 8, w.data(), &scratch, d.ep(), &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(C_fkan1_andim(d.ep()), 0);
    ASSERT_EQ(values().size(), 1u);
    EXPECT_EQ(labels()[0], "Dimension");
    EXPECT_EQ(values()[0], c.text);
  }
  El l = make_line(0, 0, 1, 0);
  // A plain line is no dimension type and gives 0.
  EXPECT_EQ(C_utdim_gt5dimgt(l.ep()), 0);
}

TEST_F(TextDimensionTest, ANegativeDimensionShowsItsTextWithoutControlCharacters) {
  for (double value : {12.5, -12.5}) {
    C_fkan1_elmpop_clear(0);
    El d = make_doubles(3016, {value, 0, 0, 0});
    // The literal is split because a hex escape takes every hex digit after it, and B and C are
    // hex digits.
    inside(d, [&] { return make_text(std::string("A\x01" "B\x02" "C")); });
    double info[1] = {7};
    EXPECT_EQ(C_fkdm1_dminfo(4, d.ep(), info), 0);
    EXPECT_EQ(info[0], value);
    EXPECT_EQ(C_fkan1_andim(d.ep()), 0);
    // The text has five characters, two of them control characters: 12.5 keeps all five, -12.5
    // leaves A, B and C.
    EXPECT_EQ(kq_fkan1_note_length(), value < 0 ? 3 : 5);
  }
  El p = make_point(0, 0);
  // Preset to 7, so the zero below must have been written by the refused call.
  double info[1] = {7};
  EXPECT_EQ(C_fkdm1_dminfo(4, p.ep(), info), 1);
  EXPECT_EQ(info[0], 0);
}

}  // namespace
