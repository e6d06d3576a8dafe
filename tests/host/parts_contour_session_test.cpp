// kqhost end to end: the parts contour example. Two rooms of a floor plan traced by the
// boundary dialogue's automatic method from the parts menus' contour define: each
// closed boundary stored (7/305 twice) with the dialogue's directions (the right room
// walks the door's arc backwards), both loops closed, their areas 3000 +- 12.5 pi and
// perimeters 210 + 5 pi (closed form, and Shapely where it is installed); the copies
// exist while the command runs and none afterwards, BOUND.active back to 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The number after `label` in the line of `boundary` ("boundary N:").
double figure(const std::string& out, int boundary, const char* label) {
  const std::string head = "boundary " + std::to_string(boundary) + ":";
  const size_t at = out.find(head);
  if (at == std::string::npos) return NAN;
  const size_t end = out.find('\n', at);
  const size_t f = out.find(label, at);
  if (f == std::string::npos || f > end) return NAN;
  return std::strtod(out.c_str() + f + std::strlen(label), nullptr);
}


// Runs kqhost on a script of `body` written into the fresh root; its status and output.
std::string run_script(const FreshRoot& root, const char* name, const std::string& body, int* status) {
  const std::string script = (root.path() / name).string();
  std::ofstream(script) << body;
  return kqtest::run_command("cd '" + root.path().string() + "' && " + std::string(KQ_BINARY_DIR) + "/bin/kqhost " +
                                 script + " " + root.path().string(),
                             status);
}

// The output from the line `from` up to `to` (the end for null); empty when one is missing.
std::string section(const std::string& out, const char* from, const char* to) {
  const size_t a = out.find(from), b = to == nullptr ? out.size() : out.find(to);
  return a == std::string::npos || b == std::string::npos ? std::string() : out.substr(a, b - a);
}

// The shared boundary words and copies after a contour command has ended.
const char* const kAfterCommand = "BOUND mask 7943 active 0 accin 1 accout 1 closed 0 autoerr 0\ncopies 0:\n";

}  // namespace

TEST(HostSession, ThePartsContourExampleTracesTwoRooms) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_command("cd '" + root.path().string() + "' && " + std::string(KQ_BINARY_DIR) +
                                                  "/bin/kqhost " + KQ_SOURCE_DIR + "/examples/parts_contour.kqs " +
                                                  root.path().string(),
                                              &status);
  ASSERT_EQ(status, 0) << out;
  const char* expected[] = {
      "BOUND mask 8071 active 0",
      "msg 7/72",                       // the Z value asked before the first boundary
      "pop button 40/6 1",              // displayed only turned off in the search window
      "msg 7/305",                      // the left room stored
      "BOUND mask 7943 active 1",       // while the command runs
      "copies 6: ",                     // the left room's copies
      "msg 7/305",                      // the right room stored
      "copies 12: ",                    // both rooms' copies until the command ends
      "parts -> ",
      "BOUND mask 7943 active 0 accin 1 accout 1 closed 0 autoerr 0\ncopies 0:\n",
      "contours 25: 2 boundaries\n",
      "boundary 1: 6 pieces, directions 0,0,0,0,0,0, largest joint gap 0,",
      "  piece 4 arc dir 0 (50, 25) -> (50, 35)\n",
      "boundary 2: 6 pieces, directions 0,1,0,0,0,0, largest joint gap 0,",
      "  piece 2 arc dir 1 (50, 35) -> (50, 25)\n",  // the door walked backwards
      "part-z 49 -> 0 2.5\n",
      "model 1 consistent\n",
  };
  std::size_t at = 0;
  for (const char* e : expected) {
    const std::size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << "\n---\n" << out.substr(at, 4000);
    at = found + 1;
  }
  // The door bulges into the right room: the left room gains the half disc.
  const double half_disc = 12.5 * kPi, perimeter = 210 + 5 * kPi;
  EXPECT_NEAR(figure(out, 1, "area "), 3000 + half_disc, 1e-6);
  EXPECT_NEAR(figure(out, 2, "area "), 3000 - half_disc, 1e-6);
  for (int b : {1, 2}) EXPECT_NEAR(figure(out, b, "perimeter "), perimeter, 1e-6) << b;
  int py = -1;
  kqtest::run_command("/usr/bin/python3 -c 'import shapely' 2>/dev/null", &py);
  if (py == 0) {
    const std::string shapely = kqtest::run_command(
        "/usr/bin/python3 -c 'from shapely.geometry import box, Point\n"
        "d = Point(50, 30).buffer(5, resolution=4096)\n"
        "l = box(0, 0, 50, 60).union(d.intersection(box(50, 0, 100, 60)))\n"
        "r = box(50, 0, 100, 60).difference(d)\n"
        "print(\"%.12g %.12g %.12g %.12g\" % (l.area, r.area, l.length, r.length))'",
        &py);
    ASSERT_EQ(py, 0) << shapely;
    double want[4] = {0, 0, 0, 0};
    ASSERT_EQ(std::sscanf(shapely.c_str(), "%lf %lf %lf %lf", &want[0], &want[1], &want[2], &want[3]), 4);
    EXPECT_NEAR(figure(out, 1, "area "), want[0], 1e-4);
    EXPECT_NEAR(figure(out, 2, "area "), want[1], 1e-4);
    EXPECT_NEAR(figure(out, 1, "perimeter "), want[2], 1e-4);
    EXPECT_NEAR(figure(out, 2, "perimeter "), want[3], 1e-4);
  }
  // The picture after the command draws the door's arc of each stored boundary.
  std::ifstream svg((root.path() / "contour_after.svg").string());
  ASSERT_TRUE(svg.good());
  std::stringstream text;
  text << svg.rdbuf();
  const std::string all = text.str();
  const size_t contour = all.find("class=\"contour\"");
  ASSERT_NE(contour, std::string::npos);
  const std::string s = all.substr(contour);
  size_t arcs = 0;
  for (size_t p = s.find(" A 5 5 "); p != std::string::npos; p = s.find(" A 5 5 ", p + 1)) ++arcs;
  EXPECT_EQ(arcs, 4u) << "two half arcs for each boundary's door";
}

// The write failures of contour define, each injected into one run of the command on a
// room of four walls: the Z value's write (before anything is traced), the boundary's
// store after the trace, and the rebuild of the stored boundaries' copies. Each shows the
// model-write-failure dialog (7/3001) and ends the command; nothing new is stored and no
// boundary copy is left, BOUND.active back to 0. Between them, defining again on the part
// that holds a contour rebuilds its copies (the four walls, shown while the command
// runs), keeps the stored boundary and adds the new one (7/305, 2 boundaries).
TEST(HostSession, ContourDefineWriteFailuresLeaveNothingBehind) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = run_script(root, "contour_failures.kqs", std::string(
                                         "display 1280 1024\nmodel-open\nmodel-active 1\nview\nparts-view 1\nset IUEKQ 0 w 1\n"
         "set BOUND 44280 w 7943\nset BOUND 44288 w 1\nset BOUND 44292 w 1\n"
         "part-create 10 1 0 0 0 1\npart-number 49 R.1\n"
         "line 0 0 20 0\nline 20 0 20 10\nline 20 10 0 10\nline 0 10 0 0\n"
         "echo \"case Z\"\n"
         "attn key R.1\nattn menu 1 1 1\nattn menu 6 1 2\nattn menu 1 2 11\n"
         "attn run inject-fail C_mgrpl_repadta 0\nattn key 4\nparts\nbound-state\ncontours 25\npart-z 49\n"
         "echo \"case good\"\n"
         "attn menu 1 1 1\nattn menu 6 1 2\nattn menu 1 2 11\nattn run menu-light 2 1\nattn key 2\n"
         "attn point 10 5\nattn yes\nattn fkey\nparts\nbound-state\ncontours 25\n"
         "echo \"case again\"\n"
         "menu-light 2 1\nattn menu 1 1 1\nattn menu 6 1 2\nattn menu 1 2 11\nattn run bound-state\n"
         "attn point 10 5\nattn yes\nattn fkey\nparts\nbound-state\ncontours 25\n"
         "echo \"case store\"\n"
         "menu-light 2 1\nattn menu 1 1 1\nattn menu 6 1 2\nattn menu 1 2 11\n"
         "attn point 10 5\nattn run inject-fail C_arf_bndsto 0\nattn yes\nparts\nbound-state\ncontours 25\n"
         "echo \"case rebuild\"\n"
         "inject-fail C_mgcrt_stoelm_l 0\n"
         "attn menu 1 1 1\nattn menu 6 1 2\nattn menu 1 2 11\nparts\nbound-state\ncontours 25\n"
         "model-check 1\n"), &status);
  ASSERT_EQ(status, 0) << out;
  const std::string after = kAfterCommand;
  struct Case {
    const char *from, *to;
    bool failed;
    const char* contours;
  } cases[] = {{"case Z", "case good", true, "contours 25: 0 boundaries\n"},
               {"case good", "case again", false, "contours 25: 1 boundaries\n"},
               {"case again", "case store", false, "contours 25: 2 boundaries\n"},
               {"case store", "case rebuild", true, "contours 25: 2 boundaries\n"},
               {"case rebuild", nullptr, true, "contours 25: 2 boundaries\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const std::string s = section(out, c.from, c.to);
    ASSERT_FALSE(s.empty()) << out;
    EXPECT_EQ(s.find("dialog 7/3001") != std::string::npos, c.failed) << s;
    EXPECT_EQ(s.find("msg 7/305") != std::string::npos, !c.failed) << s;
    EXPECT_NE(s.find(after), std::string::npos) << s;
    EXPECT_NE(s.find(c.contours), std::string::npos) << s;
  }
  EXPECT_NE(section(out, "case Z", "case good").find("part-z 49 -> 32 0\n"), std::string::npos) << "no Z record written";
  EXPECT_NE(section(out, "case again", "case store").find("copies 4:"), std::string::npos) << "the stored walls rebuilt";
  EXPECT_NE(out.find("model 1 consistent\n"), std::string::npos);
}

namespace {

// The points of the `index`-th polyline of the contour group of an SVG picture (y back
// up), empty when there is none.
std::vector<std::array<double, 2>> contour_polyline(const std::string& svg, int index) {
  std::vector<std::array<double, 2>> pts;
  size_t at = svg.find("class=\"contour\"");
  for (int k = 0; at != std::string::npos && k <= index; ++k) at = svg.find("<polyline points=\"", at + 1);
  if (at == std::string::npos) return pts;
  std::istringstream in(svg.substr(at + 18, svg.find('"', at + 18) - at - 18));
  double x = 0, y = 0;
  char comma = 0;
  while (in >> x >> comma >> y) pts.push_back({x, -y});
  return pts;
}

}  // namespace

// Boundaries of one element. Through contour define's element method: a text is stored
// as its four frame lines (19 x 5 for "ROOM" with characters 4 wide, 5 high, 1 apart:
// area 95, perimeter 48); a text without a frame (characters of no size) does not
// decompose and is not stored (7/3001). Stored directly: an ellipse and a spline through
// four points, kept as curves and drawn by model-svg along their range: the ellipse's
// points on (x - 50)^2 / 64 + (y - 20)^2 / 16 = 1, its area pi a b and perimeter
// Ramanujan's within the chords' shortfall; the spline through its four points.
TEST(HostSession, SingleElementBoundariesAreDecomposedOrDrawnAsCurves) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = run_script(root, "contour_single.kqs", std::string(
                                         "display 1280 1024\nmodel-open\nmodel-active 1\nview\nparts-view 1\nset IUEKQ 0 w 1\n"
         "set BOUND 44280 w 7943\nset BOUND 44288 w 1\nset BOUND 44292 w 1\nset HCPRM 8 w 1\n"
         "part-create 10 1 0 0 0 1\npart-number 49 R.1\ntext 100 100 ROOM\n"
         "echo \"case unsized\"\n"
         "attn key R.1\nattn menu 1 1 1\nattn menu 6 1 2\nattn menu 1 2 11\nattn run menu-light 2 3\n"
         "attn key 2\nattn pick 1 61\nparts\nbound-state\ncontours 25\n"
         "echo \"case sized\"\n"
         "set TXTDF 0 d 5\nset TXTDF 8 d 4\nset TXTDF 16 d 1\n"
         "attn menu 1 1 1\nattn menu 6 1 2\nattn menu 1 2 11\nattn run menu-light 2 3\n"
         "attn key 2\nattn pick 1 61\nattn fkey\nparts\nbound-state\ncontours 25\n"
         "echo \"case curves\"\n"
         "ellipse 50 20 8 4\nspline 0 0 10 5 20 0 30 5\npart-contour 25 121\npart-contour 25 109\n"
         "contours 25\nmodel-check 1\nmodel-svg curves.svg\n"), &status);
  ASSERT_EQ(status, 0) << out;
  const std::string after = kAfterCommand;
  const std::string unsized = section(out, "case unsized", "case sized"), sized = section(out, "case sized", "case curves");
  EXPECT_NE(unsized.find("dialog 7/3001"), std::string::npos) << unsized;
  EXPECT_EQ(unsized.find("msg 7/305"), std::string::npos) << unsized;
  EXPECT_NE(unsized.find(after + "contours 25: 0 boundaries\n"), std::string::npos) << unsized;
  EXPECT_NE(sized.find("msg 7/305"), std::string::npos) << sized;
  EXPECT_NE(sized.find(after + "contours 25: 1 boundaries\n"
                               "boundary 1: 4 pieces, directions 0,0,0,0, largest joint gap 0, area 95, perimeter 48\n"
                               "  piece 1 line dir 0 (100, 100) -> (119, 100)\n"),
            std::string::npos)
      << sized;
  const std::string curves = section(out, "case curves", nullptr);
  ASSERT_NE(curves.find("part-contour 25 -> 0 contour 3\n"), std::string::npos) << curves;
  EXPECT_NE(curves.find("  piece 1 curve dir 0 (58, 20) -> (58, 20)\n"), std::string::npos) << curves;
  EXPECT_NE(curves.find("  piece 1 curve dir 0 (0, 0) -> (30, 5)\n"), std::string::npos) << curves;
  EXPECT_NE(curves.find("model 1 consistent\n"), std::string::npos);
  const double a = 8, b = 4, ramanujan = kPi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
  EXPECT_NEAR(figure(out, 2, "area "), kPi * a * b, 2e-4 * kPi * a * b);
  EXPECT_NEAR(figure(out, 2, "perimeter "), ramanujan, 1e-4 * ramanujan);
  std::ifstream svg((root.path() / "curves.svg").string());
  ASSERT_TRUE(svg.good());
  std::stringstream text;
  text << svg.rdbuf();
  const auto ellipse = contour_polyline(text.str(), 0), spline = contour_polyline(text.str(), 1);
  ASSERT_GE(ellipse.size(), 64u);
  for (const auto& p : ellipse)
    EXPECT_NEAR((p[0] - 50) * (p[0] - 50) / 64 + (p[1] - 20) * (p[1] - 20) / 16, 1.0, 1e-4) << p[0] << "," << p[1];
  ASSERT_GE(spline.size(), 4u);
  for (const std::array<double, 2> q : {std::array<double, 2>{0, 0}, {10, 5}, {20, 0}, {30, 5}}) {
    double nearest = 1e9;
    for (const auto& p : spline) nearest = std::min(nearest, std::hypot(p[0] - q[0], p[1] - q[1]));
    EXPECT_LT(nearest, 1e-4) << q[0] << "," << q[1];
  }
}
