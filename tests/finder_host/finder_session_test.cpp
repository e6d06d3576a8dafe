// The finder's front end to end: the example session run with the test host prints
// the ray's candidates nearest first and the loops found alone, and draws each loop
// highlighted with its pick point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_command.h"

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FinderSession, ExampleShowsCandidatesAndLoneLoops) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kqfinder-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path root = tmpl;
  std::filesystem::copy(std::filesystem::path(KQ_SOURCE_DIR) / "share", root,
                        std::filesystem::copy_options::recursive);
  auto session = std::filesystem::path(KQ_SOURCE_DIR) / "examples" / "boundary_front.kqs";
  int st = -1;
  std::string out = kqtest::run_command("cd " + root.string() + " && " + KQ_BINARY_DIR +
                                            "/bin/kqfinderhost " + session.string() + " " +
                                            root.string(),
                                        &st);
  ASSERT_EQ(st, 0) << out;
  auto has = [&](const std::string& s) { return out.find(s) != std::string::npos; };
  // Bottom (distance 10) before top (40); the circle's two crossings at 23 and 47.
  EXPECT_TRUE(has("candidate 0 1/1 type 2 distance 10.000000 at 20.000000 0.000000")) << out;
  EXPECT_TRUE(has("candidate 1 1/25 type 2 distance 40.000000 at 20.000000 30.000000")) << out;
  EXPECT_TRUE(has("candidate 0 1/49 type 3 distance 23.000000 at 70.000000 3.000000")) << out;
  EXPECT_TRUE(has("candidate 1 1/49 type 3 distance 47.000000 at 70.000000 27.000000")) << out;
  // The lone loops: the circle form, the full ellipse, the whole closed spline.
  EXPECT_TRUE(has("result 0 1/49 type 3 dir 0 circle 70.000000 15.000000 12.000000 0.000000 6.283185"))
      << out;
  EXPECT_TRUE(has("result 0 1/61 type 15 dir 0 range 1.000000 0.000000 4.000000 1.000000")) << out;
  EXPECT_TRUE(has("result 0 1/73 type 15 dir")) << out;
  EXPECT_TRUE(has("range 1.000000 0.000000 4.000000 1.000000")) << out;
  EXPECT_TRUE(has("alone 1")) << "the rectangle is walked";
  EXPECT_TRUE(has("relpt 0 40.000000 0.000000\npoint 0 40.000000 0.000000")) << out;
  // Each picture shows its loop highlighted (red) and the pick point.
  for (const char* f : {"front_ray.svg", "front_circle.svg", "front_ellipse.svg", "front_spline.svg"}) {
    std::string svg = slurp(root / f);
    auto red = svg.find("stroke=\"red\"");
    ASSERT_NE(red, std::string::npos) << f;
    auto line_end = svg.find('\n', red);
    EXPECT_NE(svg.compare(line_end + 1, 4, "</g>"), 0) << f << ": nothing highlighted";
    EXPECT_NE(svg.find("fill=\"blue\""), std::string::npos) << f << ": no pick point";
  }
  std::filesystem::remove_all(root);
}

}  // namespace
