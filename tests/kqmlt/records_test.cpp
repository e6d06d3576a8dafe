// Per-model records: time stamp, password, security class, preview image,
// automatic-preview values, drawing size and the drawing-management pieces.
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// Each record is written through its setter and read back through its query, and where the
// position matters the raw bytes of the model's information or drawing-management record are
// checked too. Refused calls and failed allocations must leave the earlier contents in place.
class Records : public ModelTest {};

TEST_F(Records, PasswordIsEightBlankPaddedCharactersOrNone) {
  int32_t a = open_model();
  struct Case { const char* in; int32_t query; const char* out; };
  // Longer input is cut after eight characters and shorter input is padded with blanks. An empty
  // string removes the password, and the query then returns 1.
  const Case cases[] = {{"ABCDEFGHIJKL", 0, "ABCDEFGH"}, {"abc", 0, "abc     "}, {"", 1, ""},
                        {"12345678", 0, "12345678"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ASSERT_EQ(C_mltmi_mispwd(a, c.in), 0);
    // Nine bytes, for eight characters and the closing zero.
    char got[9] = "xxxxxxxx";
    EXPECT_EQ(C_mltmi_miqpwd(a, got), c.query);
    if (c.query == 0) {
      EXPECT_STREQ(got, c.out);
    }
  }
  EXPECT_EQ(C_mltmi_mispwd(a + 1, "x"), 1);
}

TEST_F(Records, SecurityClassOutsideOneToFourBecomesOne) {
  int32_t a = open_model();
  for (char c : {'1', '2', '3', '4', '5', 'A', '0'}) {
    ASSERT_EQ(C_mltmi_missec(a, c), 0);
    char got = 0;
    C_mltmi_miqsec(a, &got);
    EXPECT_EQ(got, (c >= '1' && c <= '4') ? c : '1') << c;
  }
}

TEST_F(Records, PreviewImageSizeOrderAndReplacement) {
  int32_t a = open_model();
  void* first = C_mltmi_pviadd(a, 100, 1, 50);
  ASSERT_NE(first, nullptr);
  auto* rec = reinterpret_cast<int32_t*>(kq_md_info(a));
  // The record order differs from the argument order: the second argument, 1, is in word 40, the
  // first, 100, in word 41 and the third in word 42.
  EXPECT_EQ(rec[40], 1);
  EXPECT_EQ(rec[41], 100);
  EXPECT_EQ(rec[42], 50);
  static_cast<unsigned char*>(first)[1684] = 1;  // 5000 / 8 + 1060 bytes are there
  // A second image replaces the first (the sanitizer run shows the first is freed).
  void* second = C_mltmi_pviadd(a, 2, 3, 4);
  ASSERT_NE(second, nullptr);
  int32_t s, f, t;
  EXPECT_EQ(C_mltmi_pviget(a, &s, &f, &t), second);
  EXPECT_EQ(s * 100 + f * 10 + t, 234);
  kq_inject_fail("C_subcore_malloc", 0);
  EXPECT_EQ(C_mltmi_pviadd(a, 9, 9, 9), nullptr);
  EXPECT_EQ(C_mltmi_pviget(a, &s, &f, &t), second) << "a failed add keeps the image";
  EXPECT_EQ(C_mltmi_pviadd(a, -1, 9, 9), nullptr);
  rec[43] = 1;
  EXPECT_EQ(C_mltmi_pvidel(a), 0);
  EXPECT_EQ(C_mltmi_pviget(a, &s, &f, &t), nullptr);
  EXPECT_EQ(s + f + t, 0);
  EXPECT_EQ(rec[43], 1) << "the automatic-preview flag stays";
  EXPECT_EQ(C_mltmi_pvidel(a), 0);
}

TEST_F(Records, FixedFieldsRoundTrip) {
  int32_t a = open_model();
  const int32_t stamp[6] = {2026, 12, 16, 14, 30, 5};
  int32_t got[6] = {};
  ASSERT_EQ(C_mltmi_mistim(a, stamp), 0);
  ASSERT_EQ(C_mltmi_miqtim(a, got), 0);
  EXPECT_EQ(std::memcmp(stamp, got, sizeof stamp), 0);
  const double four[4] = {1.5, 2.5, 3.5, 4.5};
  double four_back[4] = {};
  int32_t flag = 0;
  C_mltmi_pvsauto(a, 7, four);
  C_mltmi_pvgauto(a, &flag, four_back);
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(four_back[3], 4.5);
  // Mode 1 stores the three values, mode 0 reads them and other modes such as 2 are refused.
  int32_t x = 1, y = 2, z = 3, rx = 0, ry = 0, rz = 0;
  C_mltmi_dwsiz(1, a, &x, &y, &z);
  C_mltmi_dwsiz(0, a, &rx, &ry, &rz);
  EXPECT_EQ(rx * 100 + ry * 10 + rz, 123);
  EXPECT_EQ(C_mltmi_dwsiz(2, a, &x, &y, &z), 1);
  char text[100];
  std::memset(text, 'T', sizeof text);
  C_mltmi_drmtxt(1, a, text);
  // The 100 characters fill bytes 84 to 183; byte 184 shows that the write stops there.
  EXPECT_EQ(kq_md_drm(a)[84], 'T');
  EXPECT_EQ(kq_md_drm(a)[183], 'T');
  EXPECT_EQ(kq_md_drm(a)[184], 0);
  char b8[8] = {'L', 'O', 'G', '1', 0, 0, 0, 0}, b4[4] = {1, 2, 3, 4}, c3[3] = {'a', 'b', 'c'};
  ASSERT_EQ(C_mltmi_drmlog(1, a, 1, b8, b4, b8, c3), 0);
  EXPECT_EQ(kq_md_drm(a)[204], 'L');
  // The first and third characters land at bytes 79 and 83, so the three are not stored side by
  // side.
  EXPECT_EQ(kq_md_drm(a)[79], 'a');
  EXPECT_EQ(kq_md_drm(a)[83], 'c');
  char untouched[8] = "keep";
  // Entry 1 is the one written above; asking for entry 2 returns 1 and leaves the output alone.
  EXPECT_EQ(C_mltmi_drmlog(0, a, 2, untouched, b4, b8, c3), 1);
  EXPECT_STREQ(untouched, "keep");
  char cls = '3', sec[8] = {'S', 'E', 'C', 0, 0, 0, 0, 0};
  C_mltmi_drmsec(1, a, &cls, sec);
  EXPECT_EQ(kq_md_drm(a)[65], '3');
  EXPECT_EQ(kq_md_drm(a)[8], 'S');
}

}  // namespace
