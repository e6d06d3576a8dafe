// The trace: lines of whole numbers kept unmade until read must read exactly as the
// formatted lines would, in their place among the others, through every way of reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/trace.h"

namespace {

class Trace : public ::testing::Test {
 protected:
  void SetUp() override { kq_trace_clear(); }
  void TearDown() override { kq_trace_clear(); }
};

TEST_F(Trace, NumberLinesReadAsFormattedLines) {
  struct Case {
    const char* format;
    std::vector<int32_t> values;
  };
  const Case cases[] = {
      {"C_disp_bright(%d, %d, %d)", {2, 7, 1201}},
      {"C_disp_bright(%d, %d, %d)", {-1, 2147483647, -2147483647 - 1}},
      {"no numbers", {}},
      {"%d%%%d", {5, 6}},
      {"width %5d stays", {3}},  // not a plain %d: stands as written
      {"%d %d", {9}},            // fewer numbers than conversions: the rest stand as written
  };
  const char* expected[] = {
      "call C_disp_bright(2, 7, 1201)", "call C_disp_bright(-1, 2147483647, -2147483648)", "call no numbers",
      "call 5%6", "call width %5d stays", "call 9 %d",
  };
  for (const Case& c : cases) {
    kq_trace("msg", "before");
    kq_trace_ints("call", c.format, static_cast<int32_t>(c.values.size()), c.values.data());
  }
  kq_trace("msg", "after");
  ASSERT_EQ(kq_trace_count(), 13);
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_STREQ(kq_trace_line(2 * i), "msg before");
    EXPECT_STREQ(kq_trace_line(2 * i + 1), expected[i]) << i;
  }
  EXPECT_STREQ(kq_trace_line(12), "msg after");
}

TEST_F(Trace, EveryReaderSeesThePendingLines) {
  const int32_t v[3] = {2, 3, 25};
  kq_trace_ints("call", "C_disp_bright(%d, %d, %d)", 3, v);
  EXPECT_EQ(kq_trace_find("C_disp_bright(2, 3, 25)", 0), 0);

  kq_trace_clear();
  kq_trace_ints("call", "C_disp_bright(%d, %d, %d)", 3, v);
  EXPECT_EQ(kq::trace::lines(), std::vector<std::string>{"call C_disp_bright(2, 3, 25)"});

  kq_trace_clear();
  kq_trace_ints("call", "C_disp_bright(%d, %d, %d)", 3, v);
  kq_trace("pop", "area-clear 1/5");
  EXPECT_EQ(kq::trace::lines_with_prefix("call"), std::vector<std::string>{"call C_disp_bright(2, 3, 25)"});

  // A line read stays where it is while later lines are kept and made.
  kq_trace_clear();
  kq_trace_ints("call", "C_disp_bright(%d, %d, %d)", 3, v);
  const char* first = kq_trace_line(0);
  for (int32_t i = 0; i < 100000; ++i) {
    const int32_t w[3] = {1, 3, i};
    kq_trace_ints("call", "C_disp_bright(%d, %d, %d)", 3, w);
  }
  EXPECT_STREQ(kq_trace_line(100000), "call C_disp_bright(1, 3, 99999)");
  EXPECT_EQ(kq_trace_line(0), first);
  EXPECT_STREQ(first, "call C_disp_bright(2, 3, 25)");
}

TEST_F(Trace, ClearDropsPendingLinesAndBadCallsAddNone) {
  const int32_t v[3] = {1, 2, 3};
  kq_trace_ints("call", "x %d", 1, v);
  kq_trace_clear();
  kq_trace("msg", "fresh");
  kq_trace_ints(nullptr, "x %d", 1, v);
  kq_trace_ints("call", nullptr, 1, v);
  kq_trace_ints("call", "x %d", 4, v);
  kq_trace_ints("call", "x %d", -1, v);
  kq_trace_ints("call", "x %d", 1, nullptr);
  ASSERT_EQ(kq_trace_count(), 1);
  EXPECT_STREQ(kq_trace_line(0), "msg fresh");
}

TEST_F(Trace, EchoShowsNumberLinesAsTheyCome) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  kq_trace_set_echo(out);
  const int32_t v[3] = {4, 1, 13};
  kq_trace_ints("call", "C_disp_bright(%d, %d, %d)", 3, v);
  kq_trace_set_echo(nullptr);
  std::rewind(out);
  char text[128] = {};
  ASSERT_NE(std::fgets(text, sizeof text, out), nullptr);
  std::fclose(out);
  EXPECT_STREQ(text, "call C_disp_bright(4, 1, 13)\n");
  EXPECT_STREQ(kq_trace_line(0), "call C_disp_bright(4, 1, 13)");
}

}  // namespace
