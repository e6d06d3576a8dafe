// The trace: lines of whole numbers kept unmade until read must read exactly as the
// formatted lines would, in their place among the others, through every way of reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/trace.h"

namespace {

// The trace is shared by the whole process, so it is emptied before each test, for indexes to
// start at 0, and after it, to leave nothing to the next.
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
  // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
  // before the minus sign is applied.
  const Case cases[] = {
      {"C_disp_bright(%d, %d, %d)", {2, 7, 1201}},
      {"C_disp_bright(%d, %d, %d)", {-1, 2147483647, -2147483647 - 1}},
      {"no numbers", {}},
      {"%d%%%d", {5, 6}},
      {"width %5d stays", {3}},  // not a plain %d: stands as written
      {"%d %d", {9}},            // fewer numbers than conversions: the rest stand as written
  };
  // Entry i belongs to case i, with the source word and a blank in front. A doubled percent sign
  // becomes one, so 5 and 6 read as 5%6.
  const char* expected[] = {
      "call C_disp_bright(2, 7, 1201)", "call C_disp_bright(-1, 2147483647, -2147483648)", "call no numbers",
      "call 5%6", "call width %5d stays", "call 9 %d",
  };
  for (const Case& c : cases) {
    // A text line before each number line shows that pending lines keep their place: case i lands
    // at index 2i + 1, and six pairs plus the last line make 13.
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

  // The trace is cleared before each way of reading, because a line already made by an earlier
  // reader would not show that this one makes pending lines too.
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
  // The pointer is kept across 100000 more lines, enough to show up a store that moves its texts
  // as it grows. The address is compared as well as the text, since an equal copy elsewhere would
  // leave the caller's pointer stale.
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
  // Each of these five calls has one bad argument, and a line kept from any of them would raise
  // the count above 1. The array holds three values, so a count of 4 would reach past its end.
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
  // Echo is turned off before the stream is closed, or later trace lines would be written to a
  // closed file.
  kq_trace_set_echo(nullptr);
  std::rewind(out);
  char text[128] = {};
  ASSERT_NE(std::fgets(text, sizeof text, out), nullptr);
  std::fclose(out);
  // The echoed line ends in a newline, which the kept line does not have.
  EXPECT_STREQ(text, "call C_disp_bright(4, 1, 13)\n");
  EXPECT_STREQ(kq_trace_line(0), "call C_disp_bright(4, 1, 13)");
}

// A random run of pending number lines of several makers, text lines, clears and every
// kind of read, against the same lines formatted at once: each read sees the eager
// text, in place, and a line read keeps its address until the next clear.
TEST_F(Trace, RandomRunReadsAsEagerFormatting) {
  struct Maker {
    const char* source;
    const char* format;
    int32_t count;
  };
  // The draw below is next(6), so it has to follow the number of entries here. The count says how
  // many of the three drawn values are passed and must match the conversions in the format.
  static const Maker makers[] = {
      {"call", "C_disp_bright(%d, %d, %d)", 3}, {"redraw", "setbrtb2(%d) %d/%d", 3},
      {"redraw", "setshob2(%d) %d/%d", 3},      {"pop", "mark %d", 1},
      {"call", "%d%%%d", 2},                    {"call", "none", 0},
  };
  std::vector<std::string> eager;
  // These addresses hold only until the next clear, so the list is emptied together with the
  // trace.
  std::vector<std::pair<int32_t, const char*>> held;  // lines read, with their addresses
  uint32_t seed = 12345;
  // The fixed seed makes each run the same. The low eight bits are dropped because they repeat
  // after short periods in a generator of this kind. n must not be 0, so callers drawing from the
  // lines first check that there are some.
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  // A failed ASSERT leaves only this lambda, not the test.
  auto check_all = [&]() {
    ASSERT_EQ(kq_trace_count(), static_cast<int32_t>(eager.size()));
    EXPECT_EQ(kq::trace::lines(), eager);
    for (const auto& [i, at] : held) EXPECT_EQ(kq_trace_line(i), at) << i;
  };
  for (int32_t step = 0; step < 20000; ++step) {
    const uint32_t what = next(100);
    if (what < 55) {
      const Maker& m = makers[next(6)];
      // Braces evaluate from left to right, so the third value is the seed as the two draws left
      // it. It spans large and negative numbers, while the first stays between -2 and 2.
      int32_t v[3] = {static_cast<int32_t>(next(5)) - 2, static_cast<int32_t>(next(1000)),
                      static_cast<int32_t>(seed) | 1};
      kq_trace_ints(m.source, m.format, m.count, v);
      char body[256];
      if (m.count == 3) std::snprintf(body, sizeof body, m.format, v[0], v[1], v[2]);
      else if (m.count == 2) std::snprintf(body, sizeof body, m.format, v[0], v[1]);
      else if (m.count == 1) std::snprintf(body, sizeof body, m.format, v[0]);
      else std::snprintf(body, sizeof body, "%s", m.format);
      eager.push_back(std::string(m.source) + " " + body);
    } else if (what < 75) {
      kq_trace("msg", "text %d", step);
      eager.push_back("msg text " + std::to_string(step));
    } else if (what < 80) {
      // The length of 14 cuts the text right after 1/5.
      kq_trace_text("pop", "area-clear 1/5 and more", 14);
      eager.push_back("pop area-clear 1/5");
    } else if (what < 90) {
      if (eager.empty()) continue;
      const int32_t i = static_cast<int32_t>(next(static_cast<uint32_t>(eager.size())));
      const char* at = kq_trace_line(i);
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(at, eager[static_cast<size_t>(i)]) << step;
      // The text was compared just now; the address is compared again by each check_all until the
      // next clear.
      held.emplace_back(i, at);
    } else if (what < 94) {
      if (eager.empty()) continue;
      const std::string& want = eager[next(static_cast<uint32_t>(eager.size()))];
      // The drawn index is not the expected answer, because lines repeat: the same pop line may
      // stand earlier, and the search from 0 must give the first line containing the text.
      int32_t first = -1;
      for (size_t k = 0; k < eager.size() && first < 0; ++k)
        if (eager[k].find(want) != std::string::npos) first = static_cast<int32_t>(k);
      EXPECT_EQ(kq_trace_find(want.c_str(), 0), first) << step;
    } else if (what < 96) {
      std::vector<std::string> want;
      for (const std::string& line : eager)
        if (line.rfind("redraw", 0) == 0) want.push_back(line);
      EXPECT_EQ(kq::trace::lines_with_prefix("redraw"), want) << step;
    } else if (what < 98) {
      check_all();
    } else {
      // The check comes before the clear, while the held addresses are still good.
      check_all();
      kq_trace_clear();
      eager.clear();
      held.clear();
    }
    // Pending lines count at once, before a read has made their text.
    EXPECT_EQ(kq_trace_count(), static_cast<int32_t>(eager.size())) << step;
  }
  check_all();
}

}  // namespace
