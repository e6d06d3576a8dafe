// kqhost end to end: views made with a projection view (a frame by name or twelve
// numbers) give their points' three-dimensional positions in the element analysis: a
// point at (3, 4) of each view's frame lies at 3 X + 4 Y + origin.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

TEST(HostSession, ViewsWithProjectionViewsPlaceTheirPointsInSpace) {
  struct Case {
    const char* frame;
    const char* x;
    const char* y;
    const char* z;
  } cases[] = {
      {"front", "3.00000", "0.00000", "4.00000"},  {"top", "3.00000", "4.00000", "0.00000"},
      {"right", "0.00000", "3.00000", "4.00000"},  {"left", "0.00000", "-3.00000", "4.00000"},
      {"back", "-3.00000", "0.00000", "4.00000"},
      {"0.6 0.8 0 0 0 1 0.8 -0.6 0 10 20 30", "11.80000", "22.40000", "34.00000"},
  };
  std::string session = "dm-open\nstart\nmodel-open\nmodel-active 1\n", picks;
  int32_t pos = 1;
  for (size_t k = 0; k < std::size(cases); ++k, pos += 24) {
    // Each view turned by 90 degrees at scale 2 about (100 k, 0): its frame point (3, 4)
    // is the model point (100 k - 8, 6).
    const std::string at = std::to_string(100 * static_cast<long>(k) - 8) + " 6";
    session += "target\nview V" + std::to_string(k) + " " + std::to_string(100 * k) + " 0 90 2 " + cases[k].frame +
               "\ntarget " + std::to_string(pos) + "\npoint " + at + "\n";
    picks += "attn pick 1 " + std::to_string(pos + 12) + " " + at + "\n";
  }
  session += "target\ncontext 1\nattn menu 1 1\nattn menu 1 1\n" + picks + "attn fkey 1\nanalysis\nmodel-check\n";
  FreshRoot root(true);
  std::ofstream(root.path() / "views.kqs") << session;
  int status = -1;
  const std::string out = kqtest::run_command("cd '" + root.path().string() + "' && " + KQ_BINARY_DIR +
                                                  "/bin/kqhost views.kqs " + root.path().string() + " 2>&1",
                                              &status);
  ASSERT_EQ(status, 0) << out;
  // Each pick's rows lie between its kind label and the next one.
  const std::string label = "pop label 136/11 \"Point\"";
  size_t from = 0;
  for (const Case& c : cases) {
    const size_t begin = out.find(label, from);
    ASSERT_NE(begin, std::string::npos) << c.frame << "\n" << out;
    const size_t end = out.find(label, begin + 1);
    const std::string rows = out.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    for (const std::string& row : {std::string("136/3 1.2 \"3.00000\""), std::string("136/3 2.2 \"4.00000\""),
                                   std::string("136/3 4.2 \"") + c.x + "\"", std::string("136/3 5.2 \"") + c.y + "\"",
                                   std::string("136/3 6.2 \"") + c.z + "\""})
      EXPECT_NE(rows.find(row), std::string::npos) << c.frame << ": " << row << "\n" << rows;
    from = begin + 1;
  }
  EXPECT_NE(out.find("model 1 consistent"), std::string::npos) << out;
}
