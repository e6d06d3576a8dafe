// kqhost: the section work block printed by field, at the offsets the notes read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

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
