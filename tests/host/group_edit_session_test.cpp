// kqhost end to end: the group edit example, checked on its output: the cut stored and
// erased, the turned, scaled and second-window pastes, the focus given back, every
// model consistent after each step; the drawings judged by ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

namespace {

std::string run_in(const std::string& dir, const std::string& cmd, int* status) {
  return kqtest::run_command("cd '" + dir + "' && " + cmd, status);
}

}  // namespace

TEST(HostSession, TheGroupEditExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "group_edit.kqs", &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "msg current/304", "msg current/305", "msg current/311", "group: 1",
      "menu 27: lit 2=2 3=1",
      "CPST count 3 firstel 1 lastel 3 base 10 20",
      "drew 1 elements of model 1 into group_edit_cut.svg",
      "msg current/310", "msg current/315 [0]", "msg current/317", "msg current/309", "group: 1",
      "drew 4 elements of model 1 into group_edit_turned.svg",
      "msg current/316 [1]", "drew 7 elements of model 1 into group_edit_scaled.svg",
      "window active 2", "window focus attentions held", "window active 1", "group: 1",
      "model 2 consistent", "drew 7 elements of model 1 into group_edit_back.svg",
      "menu block 11 open", "msg current/310", "msg current/317", "menu block 11 closed", "paste: 6",
  };
  kqtest::expect_in_order(out, expected);
  EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
  // Each drawing is a picture ImageMagick reads.
  for (const char* svg : {"group_edit_start.svg", "group_edit_cut.svg", "group_edit_turned.svg",
                          "group_edit_scaled.svg", "group_edit_back.svg"}) {
    const auto file = root.path() / svg;
    ASSERT_TRUE(std::filesystem::exists(file)) << svg;
    int st = -1;
    const std::string id = run_in(root.path().string(), "identify -format '%w %h' '" + file.string() + "'", &st);
    EXPECT_EQ(st, 0) << svg << ": " << id;
  }
}
