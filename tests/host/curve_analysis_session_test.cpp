// kqhost end to end: the curve analysis example in a view of scale 2. A line x = 30
// moved by a keyed 10 lies at x = 50 (frame 25); the keyed tangent angle 20 shows 20;
// the definition points are counted and stepped; the offset curve, the ellipse arc and
// the polyline are analysed; nothing temporary is left (the model check passes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, TheCurveAnalysisExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "curve_analysis.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  const char* expected[] = {
      "pop label 136/11 \"Spline\"",
      "pop list-add 136/3 6.1 \"Radius of curvature\"",  // the indicated position's foot
      "msg current/33 [0]",                               // the distance prompt
      "pop list-add 136/3 2.2 \"25.00000\"",              // x = 30 moved by 2 x 10, halved
      "pop list-add 136/3 4.2 \"20.00000\"",              // the keyed tangent angle
      "pop list-add 136/3 5.2 \"20d 0m 0s\"",
      "msg current/143 []",                               // the definition points
      "pop list-add 136/3 2.2 \"4\"",
      "pop list-add 136/3 3.2 \"2\"",                     // the second after two presses
      "redraw sho(3) 1/85",                               // the markers ended
      "pop label 136/11 \"Offset curve\"",
      "pop list-add 136/3 2.2 \"1.50000\"",               // offset 3 at scale 2
      "pop label 136/11 \"Ellipse\"",
      "pop list-add 136/3 3.2 \"20.00000\"",              // 2 x 20 at scale 2
      "pop list-add 136/3 4.2 \"10.00000\"",
      "pop list-add 136/3 11.2 \"30d 0m 0s\"",
      "CRCOM 32 d = ",  // the major axis, the minor axis and the rotation left in CRCOM
      "CRCOM 40 d = 10",
      "CRCOM 48 d = ",
      "pop label 136/11 \"Polyline\"",
      "analysis -> 1",
      "model 1 consistent",
  };
  kqtest::expect_in_order(out, expected);
  for (const auto& [at, want] : {std::pair<const char*, double>{"CRCOM 32 d = ", 20.0}, {"CRCOM 48 d = ", 30.0}}) {
    const size_t p = out.find(at);
    ASSERT_NE(p, std::string::npos) << at;
    EXPECT_NEAR(std::strtod(out.c_str() + p + std::strlen(at), nullptr), want, 1e-9) << at;
  }
  // the picture drawn in the definition-point mode holds the four markers and the
  // chosen point's tangent marker beside the six elements of the model
  EXPECT_NE(out.find("drew 10 elements of model 1 into curve_analysis.svg"), std::string::npos) << out;
}
