// The finder's front end to end: the example session run with the test host prints
// the ray's candidates nearest first and the loops found alone, and draws each loop
// highlighted with its pick point; a contour defined around a detail definition's
// content traces what is placed in the drawing.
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

// A fresh product root: a temporary copy of the bundled product folder (empty on failure).
std::filesystem::path fresh_root() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kqfinder-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return {};
  const std::filesystem::path root = tmpl;
  std::filesystem::copy(std::filesystem::path(KQ_SOURCE_DIR) / "share", root,
                        std::filesystem::copy_options::recursive);
  return root;
}

TEST(FinderSession, ExampleShowsCandidatesAndLoneLoops) {
  const std::filesystem::path root = fresh_root();
  ASSERT_FALSE(root.empty());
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

// A detail definition is no place in the drawing: a detail holding a circle of radius 5
// at the origin, placed by a ditto at (200, 0), and a 40 x 20 rectangle of lines around
// the origin in the view. The parts contour define with the automatic method picked at
// (1, 1), inside both the rectangle and the definition's circle, stores the rectangle
// (4 lines, area 800, perimeter 120), not the circle; model-svg draws the circle only
// where the ditto places it.
// Lines 61, 73, 85, 97 the rectangle; 109 the detail, 121 its circle, 133 the ditto.
constexpr const char* kSession = R"(display 1280 1024
model-open
model-active 1
view
parts-view 1
set IUEKQ 0 w 1
set BOUND 44280 w 8071
set BOUND 44288 w 1
set BOUND 44292 w 1
part-create 10 1 0 0 0 1
part-number 49 R.1
line -20 -10 20 -10
line 20 -10 20 10
line 20 10 -20 10
line -20 10 -20 -10
detail
target 109
circle 0 0 5
target 1
ditto 109 200 0
model-svg placed.svg
attn key R.1
attn menu 1 1 1
attn menu 6 1 2
attn menu 1 2 11
attn run menu-light 2 1
attn key 2.5
attn menu 1 4 12
attn popup 40 6 4
attn popup 40 23 4
attn point 1 1
attn yes
attn fkey
parts
contours 25
model-check 1
)";

TEST(FinderSession, ContourAroundADetailsOriginIsTheRectangle) {
  const std::filesystem::path root = fresh_root();
  ASSERT_FALSE(root.empty());
  std::ofstream(root / "detail.kqs") << kSession;
  int st = -1;
  const std::string out = kqtest::run_command("cd " + root.string() + " && " + KQ_BINARY_DIR +
                                                  "/bin/kqfinderhost detail.kqs " + root.string(),
                                              &st);
  ASSERT_EQ(st, 0) << out;
  auto has = [&](const std::string& s) { return out.find(s) != std::string::npos; };
  EXPECT_TRUE(has("element 1/109\nelement 1/121\nelement 1/133\n")) << out;
  EXPECT_FALSE(has("msg 24/15")) << out;
  EXPECT_TRUE(has("msg 7/305")) << "the contour stored\n" << out;
  EXPECT_TRUE(has("contours 25: 1 boundaries\n"
                  "boundary 1: 4 pieces, directions 0,0,0,0, largest joint gap 0, area 800, perimeter 120\n"))
      << out;
  EXPECT_TRUE(has("model 1 consistent")) << out;
  // The circle is drawn once, inside the ditto's placement, and nowhere at the origin.
  const std::string svg = slurp(root / "placed.svg");
  const size_t group = svg.find("<g class=\"detail\" transform=\"matrix(1 -0 -0 1 200 -0)\">\n<circle cx=\"0\" cy=\"-0\" r=\"5\"/></g>");
  EXPECT_NE(group, std::string::npos) << svg;
  EXPECT_EQ(svg.find("<circle cx=\"0\" cy=\"-0\" r=\"5\"/>"), svg.rfind("<circle cx=\"0\" cy=\"-0\" r=\"5\"/>")) << svg;
  // The extent reaches the placed circle (x to 205) and, below the rectangle, the part's
  // "nothing shown" label.
  EXPECT_NE(svg.find("viewBox=\"-31.25 -21.25 247.5 48.75\""), std::string::npos) << "the placed circle in the extent\n"
                                                                                  << svg;
  std::filesystem::remove_all(root);
}

}  // namespace
