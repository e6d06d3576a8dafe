// kqhost end to end: the boundary copies example (a room of trimmed wall copies, a
// decomposed boundary, a contour written and rebuilt, everything discarded), checked on
// its output; the pictures it writes are valid SVG for xmllint when it is there.
#include <gtest/gtest.h>

#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

std::string run(const std::string& cmd, int* status) { return kqtest::run_command(cmd, status); }

}  // namespace

TEST(HostSession, TheBoundaryCopiesExampleRuns) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kq_bnd_example_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int status = -1;
  const std::string out = run("cd " + dir.string() + " && " + std::string(KQ_BINARY_DIR) +
                                  "/bin/kqhost " + KQ_SOURCE_DIR + "/examples/boundary_copies.kqs " +
                                  KQ_SOURCE_DIR + "/share",
                              &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "trim 1 at 0 0 result 0 direction 1\n",
      "trim 1 at 20 0 result 0 direction 0\n",
      "trim 4 at 0 0 result 0 direction 0\n",
      "pairs count 4 0=49<1 1=61<13 2=73<25 3=85<37\n",
      "decompose result 0 count 7\n",
      "rebuild result 0\n",
      "13=277<289 14=265<289 15=253<289 16=241<289\n",
      "list empty\npairs count 0\nmodel 1 consistent\n",
      "drew 7 elements of model 1 into boundary_discarded.svg\n",
  };
  kqtest::expect_all(out, expected);
  for (const char* svg : {"boundary_room.svg", "boundary_decomposed.svg", "boundary_rebuilt.svg"})
    EXPECT_TRUE(fs::exists(dir / svg)) << svg;
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    int st = -1;
    std::string lint = run("xmllint --noout " + (dir / "boundary_room.svg").string(), &st);
    EXPECT_EQ(st, 0) << lint;
  }
  fs::remove_all(dir);
}
