// The section note written without interaction in English and Japanese, read back byte
// by byte (the Japanese labels through iconv), and the placeholder fill-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kq/kqset_services.h"
#include "kq/kqut_parts.h"
#include "kq/kqut_section.h"
#include "src/kqfk2/fkan1/section.h"
#include "tests/kqfk2/analysis_fixture.h"
#include "tests/support/run_command.h"

namespace kqtest {
namespace {

// Checks the 22 lines of the section note, and the texts that stand in for its values, against
// known numbers placed straight in the shared SCTON block. SetUp fills that block, the call under
// test makes or changes text elements, and the helpers read them back from the model. For the
// note, the element words are taken from SCTON after the call. One index from 0 to 21 ties label,
// value and element together, so a change of order has to be made in this table, the English
// labels, the values and the placeholder cases alike.
const char* const kUtf8Labels[22] = {
    "断面積", "図心（Ｘ）", "図心（Ｙ）", "慣性能率（Ｙ）", "慣性乗積", "慣性能率（Ｘ）",
    "断面２次半径（Ｙ）", "断面２次半径（Ｘ）", "図心主軸角度", "慣性能率（Ｙ’）", "慣性能率（Ｘ’）",
    "断面２次半径（Ｙ’）", "断面２次半径（Ｘ’）", "断面の全周長", "最小断面係数（Ｘ）", "最大断面係数（Ｘ）",
    "最小断面係数（Ｙ）", "最大断面係数（Ｙ）", "最小断面係数（Ｘ’）", "最大断面係数（Ｘ’）",
    "最小断面係数（Ｙ’）", "最大断面係数（Ｙ’）"};

class SectionNote : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    std::memset(&TXTDF, 0, sizeof TXTDF);
    const double text[3] = {2.0, 1.5, 0.5};
    std::memcpy(TXTDF.b, text, sizeof text);
    const double values[22] = {5685.840735, 51.10513, 30.0, 4859539.1, -0.0, 1792146.3, 29.23, 17.75, 0.0,
                               4859539.1, 1792146.3, 29.23, 17.75, 382.83185, 59735.4, 59735.4, 99436.1,
                               88001.2, 59735.4, 59735.4, 99436.1, 88001.2};
    // The 22 values are split as the block holds them: 0 to 13 are the results, 14 to 21 the
    // moduli, so value 16 is moduli[2].
    for (int i = 0; i < 14; ++i) SCTON.results[i] = values[i];
    for (int i = 0; i < 8; ++i) SCTON.moduli[i] = values[14 + i];
    values_.assign(values, values + 22);
    // A non-zero mode, so that a call which leaves it at 0 fails the tests' check for 3.
    KANJI.w[8] = 3;
  }
  void TearDown() override {
    KANJI.w[8] = 0;
    AnalysisTest::TearDown();
  }
  // The string is built from the returned length, not up to the first zero byte, because the
  // Japanese digits contain zero bytes.
  static std::string text_of(const int32_t* e, int32_t* code = nullptr) {
    char t[260] = {};
    int32_t record[2] = {0, 0}, c = 0, n = 0, st = 1;
    double l[2];
    C_cptxt_brktxt(0, e, record, l, &c, &n, t, &st);
    if (code != nullptr) *code = C_mgqry_getsgt(e);  // the text's code is its sub type
    return std::string(t, static_cast<size_t>(n));
  }
  static const int32_t* line(int i) { return i < 14 ? SCTON.notelin + 2 * i : SCTON.modlin + 2 * (i - 14); }
  // The value of a 9-character field within half a unit of its last digit.
  static void expect_value(const std::string& field, double want) {
    ASSERT_EQ(field.size(), 9u);
    const double got = std::strtod(field.c_str(), nullptr);
    const size_t dot = field.find('.');
    const bool exp = field.find('e') != std::string::npos;
    // With a decimal point the tolerance follows the digits shown: 5685.8407 has four decimals, so
    // half a unit is 0.00005. An exponent or a missing point gives 0.05 % of the value plus 0.5
    // instead.
    const double half = exp || dot == std::string::npos ? std::fabs(want) * 5e-4 + 0.5
                                                        : 0.5 * std::pow(10.0, -double(field.size() - dot - 1));
    EXPECT_NEAR(got, want, half * (1 + 1e-9)) << field;
  }
  // The expected values in line order, indexed like line().
  std::vector<double> values_;
};

TEST_F(SectionNote, EnglishLinesUnderThePoint) {
  double at[2] = {10, 50};
  ASSERT_EQ(C_fkan1_sctnte(1, at), 0);
  EXPECT_EQ(KANJI.w[8], 3);
  const char* labels[22] = {"AREA  ", "XBAR  ", "YBAR  ", "IY-Y  ", "IX-Y  ", "IX-X  ", "RY-Y  ", "RX-X  ",
                            "ZETA  ", "IPY-Y ", "IPX-X ", "RPY-Y ", "RPX-X ", "LEN   ", "MD_X1 ", "MD_X2 ",
                            "MD_Y1 ", "MD_Y2 ", "MD_PX1", "MD_PX2", "MD_PY1", "MD_PY2"};
  for (int i = 0; i < 22; ++i) {
    int32_t code = -1;
    const std::string t = text_of(line(i), &code);
    // Six label characters, two for the equals sign and blank, and nine for the value.
    ASSERT_EQ(t.size(), 17u) << i;
    EXPECT_EQ(t.substr(0, 8), std::string(labels[i]) + "= ");
    EXPECT_EQ(code, 0);
    expect_value(t.substr(8), values_[size_t(i)]);
    // Four 32-bit words hold the two doubles of the position; they are copied because an int32_t
    // array need not be aligned for double.
    int32_t w[4];
    C_mgqry_retrve_l(line(i), 4, 3, w);
    double p[2];
    std::memcpy(p, w, sizeof p);
    EXPECT_DOUBLE_EQ(p[0], 10);
    // Lines go down by 3, so the last, i = 21, stands at 50 - 63 = -13.
    EXPECT_DOUBLE_EQ(p[1], 50 - 3.0 * i);
  }
}

TEST_F(SectionNote, JapaneseLinesAreShiftJisWithZeroByteDigits) {
  SCTON.lang = 1;
  double at[2] = {0, 0};
  ASSERT_EQ(C_fkan1_sctnte(1, at), 0);
  EXPECT_EQ(KANJI.w[8], 3) << "text mode not restored";
  const std::string dir = ::testing::TempDir();
  std::string labels;
  for (int i = 0; i < 22; ++i) {
    int32_t code = -1;
    const std::string t = text_of(line(i), &code);
    // Ten two-byte label characters, two more for the equals sign and space, and nine digits of
    // two bytes: 20 + 4 + 18 = 42.
    ASSERT_EQ(t.size(), 42u) << i;
    EXPECT_EQ(code, 10);
    EXPECT_EQ(t.substr(20, 4), "\x81\x81\x81\x40");
    std::string digits;
    for (size_t k = 24; k < 42; k += 2) {
      EXPECT_EQ(t[k], '\0') << i;
      digits.push_back(t[k + 1]);
    }
    expect_value(digits, values_[size_t(i)]);
    // Only the first 24 bytes go to iconv; the digits with their zero bytes were checked above.
    labels += t.substr(0, 24) + "\n";
  }
  const std::string path = dir + "/kq_section_labels_" + std::to_string(::getpid()) + ".sjis";
  // The unnamed stream closes at the end of this statement, so the file is complete before iconv
  // reads it.
  std::ofstream(path, std::ios::binary) << labels;
  int status = -1;
  const std::string utf8 = run_command("iconv -f SHIFT_JIS -t UTF-8 " + path, &status);
  std::remove(path.c_str());
  ASSERT_EQ(status, 0) << utf8;
  std::string want;
  for (const char* l : kUtf8Labels) {
    std::string s = l;
    // Full-width spaces to ten characters (each full-width character is 3 UTF-8 bytes).
    while (s.size() < 30) s += "　";
    want += s + "＝　\n";
  }
  EXPECT_EQ(utf8, want);
}

TEST_F(SectionNote, PlaceholdersTakeTheirValueInTheirOwnWidth) {
  // The value is an index into values_. The last case differs from the accepted **MD_PY2 only by
  // its five trailing asterisks.
  struct Case {
    const char* text;
    int value;  // -1 unchanged
  } cases[] = {{"****AREA", 0},     {"****area****", 0}, {"***i x-x", 5},  {"***I Y-Y**", 3},  {"LENGTH", -1},
               {"**LENGTH****", 13}, {"***MD_X2", 15},    {"**MD_PY2", 21}, {"**RP X-X", 12}, {"****AREB", -1},
               {"**MD_PY2*****", -1}};
  std::vector<El> made;
  for (const Case& c : cases) made.push_back(make_text(c.text));
  // The call takes no arguments, so every text has to be in the model before it.
  C_fkan1_sctfmt();
  for (size_t i = 0; i < made.size(); ++i) {
    const std::string t = text_of(made[i].ep());
    const std::string before = cases[i].text;
    if (cases[i].value < 0) {
      EXPECT_EQ(t, before);
      continue;
    }
    char want[16] = {};
    // The expected text comes from the converter itself, so this checks the choice of value and
    // the width, not the digits.
    C_tool1_sctcvt(values_[size_t(cases[i].value)], int32_t(before.size()), want);
    EXPECT_EQ(t, std::string(want, before.size())) << before;
  }
}

}  // namespace
}  // namespace kqtest
