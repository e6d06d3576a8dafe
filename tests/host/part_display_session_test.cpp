// kqhost end to end: the part display example (blank and show, the sub-group
// highlighted and cleared, a part translated with its nest), checked on its output and
// its pictures, and the actions' refusals of malformed lines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

namespace {

std::string run(const std::string& cmd, int* status) { return kqtest::run_command(cmd, status); }

}  // namespace

TEST(HostSession, ThePartDisplayExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "part-display.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("model 1:"), std::string::npos) << out;  // every check consistent
  const char* expected[] = {
      "subgroup add -> 0 size 2\n",
      "subgroup clear -> 0 size 0\n",
      "part-translate 49 5 30 -> 0\n",
      "part-translate 1 5 30 -> 21\n",  // not a part element
  };
  kqtest::expect_all(out, expected);
  auto slurp = [&](const char* name) {
    std::ifstream in((root.path() / name).string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string selected = slurp("disp_selected.svg"), moved = slurp("disp_moved.svg");
  // the selected parts' lines drawn in the highlight group, A's own line not
  const size_t red = selected.find("stroke=\"red\"");
  ASSERT_NE(red, std::string::npos) << selected;
  EXPECT_NE(selected.find("<line x1=\"40\"", red), std::string::npos) << selected;
  EXPECT_LT(selected.find("<line x1=\"0\" y1=\"-10\""), red) << selected;
  // A and its nested A1 moved by (5, 30); B where it was
  EXPECT_NE(moved.find("<line x1=\"5\" y1=\"-40\" x2=\"13\""), std::string::npos) << moved;
  EXPECT_NE(moved.find("<line x1=\"5\" y1=\"-30\" x2=\"13\""), std::string::npos) << moved;
  EXPECT_NE(moved.find("<line x1=\"40\" y1=\"-0\""), std::string::npos) << moved;
  // every picture is well-formed XML for an outside parser
  for (const char* svg : {"disp_start.svg", "disp_blanked.svg", "disp_selected.svg", "disp_moved.svg"}) {
    int st = -1;
    const std::string check = run("python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" +
                                      (root.path() / svg).string() + "'",
                                  &st);
    EXPECT_EQ(st, 0) << svg << "\n" << check;
  }
}

TEST(HostSession, PartEditActionsRefuseMalformedLines) {
  FreshRoot root(true);
  const char* bad[] = {"subgroup", "subgroup add", "subgroup clear 5", "subgroup drop 5", "subgroup add x",
                       "part-translate 49", "part-translate 49 x 1", "part-translate 49 1 nan"};
  for (const char* line : bad) {
    const auto file = root.path() / "bad.kqs";
    std::ofstream(file) << "model-open\nmodel-active 1\nview\n" << line << "\n";
    int status = -1;
    const std::string out = kqtest::run_script(file.string(), root.path().string(), &status);
    EXPECT_EQ(status, 1) << line << "\n" << out;
  }
}
