// kqhost end to end: the named-set example, checked on its output: the marks and what was
// drawn after them, the set PUMP of the line, the circle and the dimension (not its
// curve), the protected GUARD, the query over three sets ending with 86, the set list
// window closed by its button, paging, the rename, the nested set added and taken out,
// the group step; every model consistent after each step; the pictures read by
// ImageMagick, the current set drawn highlighted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, TheNamedSetsExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string dir = root.path().string();
  const std::string out = kqtest::run_command("cd '" + dir + "' && " + std::string(KQ_BINARY_DIR) + "/bin/kqhost " +
                                                  KQ_SOURCE_DIR + "/examples/named_sets.kqs " + dir,
                                              &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "mark 1 1/25 type=991", "mark 7 1/97 type=3999", "new elements 0",
      "new class 2: 109", "new class 3: 121", "new class 7: 133", "new elements 4",
      "msg current/84 [00001 PUMP                ]",
      "set 157 number=1 name=\"PUMP\" sub=0 plain=3 nested=0 parents=0 protect=0/0/0 members: 109 121 133",
      "marks flag=0",
      "set 181 number=2 name=\"GUARD\" sub=1 plain=2 nested=0 parents=0 protect=1/1/2 members: 97 109",
      "set 193 number=3 name=\"THIRD\" sub=0 plain=2 nested=0 parents=0 protect=0/0/1 members: 1 109",
      "msg current/84 [00003 THIRD               ]", "msg current/86 []",
      "pop list-column 42/3 3 \"THIRD               \"", "pop event 42/3 type=7 detail=13 line=2",
      "msg current/84 [00002 GUARD               ]", "pop close 42",
      "set 193 number=3 name=\"MAIN\" sub=0 plain=2 nested=1 parents=0 protect=0/0/1 members: 1 109 set:157",
      "msg current/26",
      "set 193 number=3 name=\"MAIN\" sub=0 plain=2 nested=0 parents=0 protect=0/0/1 members: 1 109",
      "group 2: 1 109",
  };
  kqtest::expect_in_order(out, expected);
  EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
  for (const char* svg : {"named_sets_pump.svg", "named_sets_guard.svg", "named_sets_query.svg", "named_sets_list.svg",
                          "named_sets_nested.svg", "named_sets_group.svg"}) {
    const auto file = root.path() / svg;
    ASSERT_TRUE(std::filesystem::exists(file)) << svg;
    int st = -1;
    const std::string id = kqtest::run_command("identify -format '%w %h' '" + file.string() + "'", &st);
    EXPECT_EQ(st, 0) << svg << ": " << id;
  }
  // PUMP's line and circle are drawn highlighted; the line made before the marks is not.
  std::ifstream in(root.path() / "named_sets_pump.svg");
  std::stringstream svg;
  svg << in.rdbuf();
  const std::string text = svg.str();
  const size_t red = text.find("stroke=\"red\"");
  ASSERT_NE(red, std::string::npos);
  EXPECT_NE(text.find("<circle cx=\"50\" cy=\"-50\" r=\"20\"/>", red), std::string::npos);
  EXPECT_NE(text.find("y1=\"-10\"", red), std::string::npos);
  EXPECT_EQ(text.find("y1=\"-0\"", red), std::string::npos);
  // The set list window, drawn while it is up: the second line chosen, GUARD lit.
  std::ifstream list_in(root.path() / "named_sets_list.svg");
  const std::string list((std::istreambuf_iterator<char>(list_in)), {});
  const size_t lit = list.find("fill=\"#99ccff\"");
  ASSERT_NE(lit, std::string::npos) << list;
  EXPECT_EQ(list.find("fill=\"#99ccff\"", lit + 1), std::string::npos) << "one line lit";
  const size_t guard = list.find(">GUARD"), third = list.find(">THIRD");
  EXPECT_LT(lit, guard) << list;
  EXPECT_LT(list.rfind(">PUMP"), lit) << list;
  EXPECT_LT(guard, third) << list;
}
