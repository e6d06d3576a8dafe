// kqhost end to end: the curve session of examples/ prints the crossings with their bay
// positions, lengths and position codes, and draws the curves with the highlighted
// crossing points in red on top (judged by ImageMagick).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

namespace {

std::string run(const std::string& cmd, int* status) { return kqtest::run_command(cmd, status); }

}  // namespace

TEST(HostCurves, ExampleSessionPrintsCrossingsAndDrawsHighlightedPoints) {
  FreshRoot root(true);
  auto session = std::filesystem::path(KQ_SOURCE_DIR) / "examples" / "curves.kqs";
  int st = -1;
  std::string out = run("cd " + root.path().string() + " && " + std::string(KQ_BINARY_DIR) +
                            "/bin/kqhost " + session.string() + " " + root.path().string(),
                        &st);
  ASSERT_EQ(st, 0) << out;
  // The spline meets the horizontal line at its own points' symmetry and at its end.
  EXPECT_NE(out.find("cross 30.000000 20.000000 bay 2 0.500000"), std::string::npos) << out;
  EXPECT_NE(out.find("cross 80.000000 20.000000 bay 4 1.000000"), std::string::npos) << out;
  // The ellipse and the vertical line through its centre: two crossings, symmetric
  // about the centre, at the same parameter of the first and third quarters.
  EXPECT_NE(out.find("cross 40.000000 -24.295274 bay 1 0.876965"), std::string::npos) << out;
  EXPECT_NE(out.find("cross 40.000000 -55.704726 bay 3 0.876965"), std::string::npos) << out;
  EXPECT_NE(out.find("length 108.166538"), std::string::npos) << "polyline 3 x sqrt(1300)";
  EXPECT_NE(out.find("code 0 on 1"), std::string::npos);
  auto svg = root.path() / "curves.svg";
  ASSERT_TRUE(std::filesystem::exists(svg));
  std::ifstream in(svg);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  auto vb = s.find("viewBox=\"");
  ASSERT_NE(vb, std::string::npos);
  double x0, y0, w, h;
  ASSERT_EQ(std::sscanf(s.c_str() + vb + 9, "%lf %lf %lf %lf", &x0, &y0, &w, &h), 4);
  auto png = (root.path() / "curves.png").string();
  run("convert " + svg.string() + " " + png, &st);
  ASSERT_EQ(st, 0) << "ImageMagick reads the picture";
  // The highlighted point at (30, 20), a ring of radius 0.5, is red on top of the black
  // curve and line: strong red, weak green.
  int px = static_cast<int>((30.5 - x0) * 800 / w), py = static_cast<int>((-20 - y0) * 800 / w);
  std::string rgb = run("convert " + png + " -format \"%[fx:int(255*p{" + std::to_string(px) + "," +
                            std::to_string(py) + "}.r)] %[fx:int(255*p{" + std::to_string(px) + "," +
                            std::to_string(py) + "}.g)]\" info:",
                        &st);
  int r = 0, g = 255;
  ASSERT_EQ(std::sscanf(rgb.c_str(), "%d %d", &r, &g), 2) << rgb;
  EXPECT_GT(r, 200);
  EXPECT_LT(g, 80);
}
