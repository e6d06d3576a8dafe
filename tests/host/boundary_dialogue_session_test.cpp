// kqhost end to end: the boundary dialogue example (automatic, element by element, a
// chain, the search-condition window, group loops), checked on its output.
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

TEST(HostSession, TheBoundaryDialogueExampleRuns) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kq_bnd_dialogue_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int status = -1;
  const std::string out = run("cd " + dir.string() + " && " + std::string(KQ_BINARY_DIR) +
                                  "/bin/kqhost " + KQ_SOURCE_DIR + "/examples/boundary_dialogue.kqs " +
                                  KQ_SOURCE_DIR + "/share",
                              &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      // automatic: four copies of the room, closed by the yes key
      "create 200\ncontext mode 2 count 4 closed 1 point 0/0  BOUND closed 0 autoerr 0\n"
      "entry 0 1/37>1/109:0\nentry 1 1/1>1/121:0\nentry 2 1/13>1/133:0\nentry 3 1/25>1/145:0\n",
      // element by element, closed by the close item
      "create 200\ncontext mode 2 count 4 closed 1 point 0/0  BOUND closed 1 autoerr 0\n",
      // the chain came back to its start
      "msg 24/30 []\n",
      "entry 3 1/37>1/145:0\n",
      "search 0 mask 0x1F07 in 1 out 0\n",
      "search 0 mask 0x1F06 in 1 out 0\n",
      "hatch loop 1 entries 4 pattern 0/0\n",
      "hatch loop 2 entries 1 pattern 0/0\n",
      "group 0 loops 2\n",
      "list empty\npairs count 0\nmodel 1 consistent\n",
  };
  kqtest::expect_all(out, expected);
  for (const char* svg : {"dialogue_automatic.svg", "dialogue_picked.svg", "dialogue_chain.svg"})
    EXPECT_TRUE(fs::exists(dir / svg)) << svg;
  fs::remove_all(dir);
}
