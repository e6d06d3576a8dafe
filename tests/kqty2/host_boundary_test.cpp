// kqhost end to end: the floor plan of examples/boundary.kqs, its rooms traced around
// pick points (the spur dropped, the door arch and the curved and polyline walls
// followed), the column found alone, and the accept flag for loops beside the point.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

namespace {

TEST(HostBoundary, FloorPlanRoomsColumnAndTheOutsideFlag) {
  FreshRoot root(true);
  auto session = std::filesystem::path(KQ_SOURCE_DIR) / "examples" / "boundary.kqs";
  int st = -1;
  std::string out = kqtest::run_command("cd " + root.path().string() + " && " +
                                            std::string(KQ_BINARY_DIR) + "/bin/kqhost " +
                                            session.string() + " " + root.path().string(),
                                        &st);
  ASSERT_EQ(st, 0) << out;
  auto after = [&](const std::string& mark) { return out.substr(out.find(mark)); };
  // The left room: left wall, the bottom in two pieces either side of the spur, the
  // partition up to the door, the arch, the partition on, and the curved wall's bay.
  std::string left = after("The left room");
  EXPECT_EQ(left.find("autbndry 7"), left.find("autbndry")) << out;
  EXPECT_NE(left.find("piece 4 1/61 type 3 dir 0 form 50.000000 30.000000 5.000000"), std::string::npos);
  EXPECT_NE(left.find("piece 6 1/25 type 15 dir 0 range 2.000000 0.000000 2.000000 1.000000"),
            std::string::npos);
  EXPECT_EQ(left.find("1/85"), std::string::npos) << "no piece of the spur";
  std::string right = after("The right room");
  EXPECT_EQ(right.find("autbndry 6"), right.find("autbndry")) << out;
  EXPECT_NE(right.find("piece 4 1/13 type 15 dir 0 range 1.000000 0.000000 3.000000 1.000000"),
            std::string::npos);
  EXPECT_NE(after("The column").find("autbndry 1\npiece 0 1/97 type 3"), std::string::npos);
  std::string below = after("Below the column");
  EXPECT_NE(below.find("autbndry 1\npiece 0 1/97 type 3 dir 1"), std::string::npos) << out;
  EXPECT_NE(after("With BOUND.accout 0").find("autbndry 6"), std::string::npos) << out;
  for (const char* f : {"boundary_left.svg", "boundary_right.svg", "boundary_column.svg", "boundary_room.svg"}) {
    std::ifstream in(root.path() / f);
    std::stringstream s;
    s << in.rdbuf();
    std::string svg = s.str();
    auto red = svg.find("stroke=\"red\"");
    ASSERT_NE(red, std::string::npos) << f;
    EXPECT_NE(svg.compare(svg.find('\n', red) + 1, 4, "</g>"), 0) << f << ": the loop is highlighted";
  }
}

}  // namespace
