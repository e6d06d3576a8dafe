// kqhost end to end: the mass notes example, checked on its output: three notes summed
// with a step back (the first and the second note remain), the total with its header
// and a blank ID, the placeholders filled from the picked note, the Japanese header in
// text mode 10 over 376 bytes; the drawings read by ImageMagick.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

TEST(HostSession, TheMassNotesExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "mass_notes.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  const std::string total =
      "\"       2.0000000E00  1.0000000E00  0.0000000000  0.0000000000  0.0000000000  2.0000000E00  "
      "2.0000000E00  0.0000000000  0.0000000000  0.0000000000  1.0000000E00  2.0000000E00  0.0000000000 \"";
  const std::string expected[] = {
      "msg current/215 []",
      "msg current/217 []",  // two notes: the total item is offered
      "msg current/215 []",  // after the step back
      "msg current/218 []",
      "msg current/205 []",  // the fill-in with a note chosen
      "analysis -> 1",
      "at 300 100 mode 0 length 8 \"1.000E00\"",
      "at 300 90 mode 0 length 12 \"2.0000000E00\"",
      "at 300 80 mode 0 length 8 \" 2      \"",
      "at 300 70 mode 0 length 8 \"0.000000\"",
      "at 0 0 mode 0 length 188 \"  ID        WT           XBAR  ",
      total,
      "drew 9 elements of model 1 into mass_notes_1.svg",
      "at 0 -40 mode 10 length 376 \"\\x81@\\x8E\\xAF\\x95\\xCA\\x94\\xD4\\x8D\\x86\\x81@",
      total,
      "model 1 consistent",
  };
  size_t from = 0;
  for (const std::string& line : expected) {
    const size_t at = out.find(line, from);
    EXPECT_NE(at, std::string::npos) << line << "\n" << out;
    if (at != std::string::npos) from = at;
  }
  for (const char* svg : {"mass_notes_1.svg", "mass_notes_2.svg"}) {
    const auto file = root.path() / svg;
    ASSERT_TRUE(std::filesystem::exists(file)) << svg;
    int st = -1;
    const std::string id = kqtest::run_command("identify -format '%w %h' '" + file.string() + "'", &st);
    EXPECT_EQ(st, 0) << svg << ": " << id;
  }
}
