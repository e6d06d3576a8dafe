// kqhost end to end: the mass properties of a prism through the analysis command
// (examples/mass.kqs), the note's 14 values read back from the drawing and checked
// against the closed form of a 10 x 10 x 5 block of density 2.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

TEST(HostSession, TheMassExampleWritesTheNoteOfABlock) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "mass.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("model 1 consistent"), std::string::npos) << out;
  // The data line: the ID, then the 14 fields.
  const std::string tag = "length 188 \"   1 ";
  const size_t at = out.find(tag);
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream line(out.substr(at + tag.size() - 5, 188));
  std::vector<double> v;
  for (double x; line >> x;) v.push_back(x);
  ASSERT_EQ(v.size(), 14u) << out.substr(at, 200);
  const double w = 2.5 * 10 * 10 * 5;
  const double want[14] = {1, w, 5, 5, 2.5, w * (100 + 25) / 12, w * (100 + 25) / 12, w * (100 + 100) / 12,
                           0, 0, 0, 2.5, 500, 40};
  for (int i = 0; i < 14; ++i) EXPECT_NEAR(v[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << "field " << i;
  EXPECT_NE(out.find("\"  ID        WT"), std::string::npos) << "no header line";
}
