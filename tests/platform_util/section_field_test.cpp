// The note's number field: exactly the width, as many significant digits as fit, and
// the value read back within half a unit of its last digit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "kq/kqut_section.h"

namespace {

// The buffer holds two '#' past the width, so even a terminating NUL written after the w
// characters would fail the check.
std::string field(double v, int w) {
  std::string s(size_t(w) + 2, '#');
  C_tool1_sctcvt(v, w, s.data());
  EXPECT_EQ(s.substr(size_t(w)), "##") << "wrote past the width";
  return s.substr(0, size_t(w));
}

// Covers the change of form: 123456789 just fills nine characters, one digit more gives 1.235e+09,
// and 1e300 in four or a NaN comes out as stars.
TEST(SectionField, Table) {
  const struct {
    double v;
    int w;
    const char* want;
  } cases[] = {
      {5685.840734641021, 9, "5685.8407"}, {51.10514, 9, "51.105140"}, {30, 9, "30.000000"},
      {1792146.0184, 9, "1792146.0"},      {-162, 9, "-162.0000"},     {0, 9, "0.0000000"},
      {123456789, 9, "123456789"},         {1234567890, 9, "1.235e+09"}, {1e-9, 9, "1.000e-09"},
      {-1e20, 9, "-1.00e+20"},             {5685.84, 8, "5685.840"},   {5685.84, 12, "5685.8400000"},
      {1e300, 4, "****"},                  {NAN, 6, "******"},         {7, 1, "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(field(c.v, c.w), c.want) << c.v << " in " << c.w;
}

TEST(SectionField, ReadBackWithinHalfALastDigit) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> mant(-10, 10);
  std::uniform_int_distribution<int> expo(-12, 12);
  for (int i = 0; i < 2000; ++i) {
    const double v = mant(rng) * std::pow(10.0, expo(rng));
    for (int w : {8, 9, 12}) {
      const std::string s = field(v, w);
      ASSERT_EQ(s.size(), size_t(w));
      const double back = std::strtod(s.c_str(), nullptr);
      // Half a unit of the last digit shown.
      const size_t e = s.find('e');
      // Without an exponent e is npos, and substr then takes the whole field.
      const std::string mant_part = s.substr(0, e);
      const size_t dot = mant_part.find('.');
      const int decimals = dot == std::string::npos ? 0 : int(mant_part.size() - dot - 1);
      // The exponent scales the last decimal: 1.235e+09 has three decimals, so its unit is 0.001 *
      // 1e9 = 1e6 and the value may be off by 500000.
      const double unit = std::pow(10.0, -decimals) * (e == std::string::npos ? 1.0 : std::pow(10.0, std::atoi(s.c_str() + e + 1)));
      // The tiny relative slack absorbs floating-point rounding in pow and the subtraction when
      // the error is almost exactly half a unit.
      EXPECT_LE(std::fabs(back - v), unit / 2 * (1 + 1e-9)) << v << " -> '" << s << "'";
    }
  }
}

}  // namespace
