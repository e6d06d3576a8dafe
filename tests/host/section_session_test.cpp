// kqhost: the section work block printed by field, at the offsets the notes read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, SctonPrintsTheWorkBlockByField) {
  FreshRoot root(true);
  const std::string script = (root.path() / "scton.kqs").string();
  std::ofstream(script) << "set SCTON 304 d 5685.84\nset SCTON 408 d 382.832\nset SCTON 736 d 7\n"
                           "set SCTON 764 w 1\nset SCTON 664 d 12.5\nscton\n";
  int status = -1;
  const std::string out = kqtest::run_command(std::string(KQ_BINARY_DIR) + "/bin/kqhost " + script + " " +
                                                  root.path().string(),
                                              &status);
  ASSERT_EQ(status, 0) << out;
  for (const char* line : {"lang 1", "refpt 7 0", "scton AREA = 5685.84", "scton LEN = 382.832",
                           "scton MD_PY2 = 12.5"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// The section example: the plate with a hole through the boundary dialogue to the note,
// in English (three columns) and in Japanese; the note's values against closed forms to
// half a unit of their last digit (the hole's 197 chords keep the area within 5e-7).
TEST(HostSession, TheSectionExampleWritesTheNote) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "section.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  const char* expected[] = {
      "bound mask 0x1F07 active 0 accin 1 accout 1 closed 0 autoerr 0\n",
      "bound mask 0x1F07 active 1 accin 1 accout 1 closed 0 autoerr 0\n",
      "msg current/92 [1]\nmenu grey -1 field 3 item -2\n",
      // while the hole waits for its factor: the plate's hidden copies (region 0), the
      // hole's boundary copy and its registry pair; then the hole's hidden copy (-1)
      "type 2/0 hidden 1 work 0\n",
      "type 3/0 hidden 0 work 1\npair 0 copy ",
      "type 3/0 hidden 1 work -1\n",
      "temporaries 6\n",
      "bound mask 0x1F07 active 0 accin 1 accout 1 closed 0 autoerr 0\ntemporaries 0\n",
      "at 120 60 code 0 bytes 17 \"AREA  = 5685.8409\"",
      "at 166 60 code 0 bytes 17 \"XBAR  = 51.105058\"",
      "at 212 60 code 0 bytes 17 \"YBAR  = 30.000000\"",
      "at 120 57 code 0 bytes 17 \"IY-Y  = 4859539.0\"",
      "at 212 57 code 0 bytes 17 \"IX-X  = 1792146.0\"",
      "at 166 48 code 0 bytes 17 \"LEN   = 382.83185\"",
      "at 212 48 code 0 bytes 17 \"MD_X1 = 59738.201\"",
      "at 120 39 code 0 bytes 17 \"MD_PY2= 99387.357\"",
      "texts 22\n",
      "at 120 -20 code 10 bytes 42 \"断面積　　　　　　　＝　5685.8409\"",
      "at 120 -59 code 10 bytes 42 \"断面の全周長　　　　＝　382.83185\"",
      "texts 44\nmodel 1 consistent\n",
      "texts 22\ndrew 27 elements of model 1 into section_note.svg\nmodel 1 consistent\n",
  };
  kqtest::expect_all(out, expected);
  for (const char* svg : {"section_before.svg", "section_centroid.svg", "section_note.svg"})
    EXPECT_TRUE(std::filesystem::exists(root.path() / svg)) << svg;
  // Area, centroid and perimeter against Shapely (the hole buffered finely), to the
  // note's digits plus the stepping's own error on the area (5e-7).
  int py = -1;
  kqtest::run_command("/usr/bin/python3 -c 'import shapely' 2>/dev/null", &py);
  if (py == 0) {
    const std::string shapely = kqtest::run_command(
        "/usr/bin/python3 -c 'from shapely.geometry import box, Point\n"
        "s = box(0, 0, 100, 60).difference(Point(30, 30).buffer(10, resolution=4096))\n"
        "print(\"%.12g %.12g %.12g %.12g\" % (s.area, s.centroid.x, s.centroid.y, s.length))'",
        &py);
    ASSERT_EQ(py, 0) << shapely;
    double want[4] = {0, 0, 0, 0};
    ASSERT_EQ(std::sscanf(shapely.c_str(), "%lf %lf %lf %lf", &want[0], &want[1], &want[2], &want[3]), 4);
    const struct {
      const char* label;
      double want, half, rel;
    } rows[] = {{"\"AREA  = ", want[0], 5e-5, 5e-7}, {"\"XBAR  = ", want[1], 5e-7, 1e-9},
                {"\"YBAR  = ", want[2], 5e-7, 1e-9}, {"\"LEN   = ", want[3], 5e-6, 1e-9}};
    for (const auto& r : rows) {
      const size_t at = out.find(r.label);
      ASSERT_NE(at, std::string::npos) << r.label;
      const double got = std::strtod(out.c_str() + at + std::strlen(r.label), nullptr);
      EXPECT_NEAR(got, r.want, r.half + r.rel * std::fabs(r.want)) << r.label;
    }
  }
  // The centroid mark is drawn while the pages are shown and gone afterwards.
  std::ifstream during(root.path() / "section_centroid.svg"), after(root.path() / "section_note.svg");
  const std::string a((std::istreambuf_iterator<char>(during)), {}), b((std::istreambuf_iterator<char>(after)), {});
  EXPECT_NE(a.find("class=\"centroid\""), std::string::npos);
  EXPECT_EQ(b.find("class=\"centroid\""), std::string::npos);
}
