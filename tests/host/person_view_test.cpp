// The person's view of a session (host/person_view.h): which trace lines a person at
// the host sees, and how: messages and dialogs with their catalogue texts, of the
// block the running command opened for "current" messages; everything else only in
// the trace file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "host/person_view.h"

namespace {

TEST(PersonView, ShowsMessagesAndDialogsWithTheirTextsOnly) {
  const auto folder = std::filesystem::temp_directory_path() / ("kq-person-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "texts.cat") << "block 7\n6 \"Pick a part or key in its id.\"\n3002 \"The parts function failed.\"\n"
                                         "block 16\n68 \"Pick the note's point.\"\n";
  struct Case {
    const char* trace;
    const char* shown;  // "" when the person does not see it
  };
  const Case cases[] = {
      {"call C_sgldbl_chgmdtyp(3)", ""},
      {"menu 57 check=1", ""},
      {"gdi rect 1 2 3 4", ""},
      {"msg current/6 []", "message 6"},  // no block open yet: the number alone
      {"msg block 7 open", ""},
      {"msg current/6 []", "message 7/6: \"Pick a part or key in its id.\""},
      {"msg block 16 open", ""},
      {"msg current/68 [1.5]", "message 16/68: \"Pick the note's point.\" [1.5]"},
      {"msg current/99 []", "message 16/99: (no text in the catalogue)"},
      {"msg block 16 closed", ""},
      {"msg current/6 [A|2]", "message 7/6: \"Pick a part or key in its id.\" [A|2]"},
      {"msg clear-line 10", ""},
      {"msg 7/6 []", "message 7/6: \"Pick a part or key in its id.\""},
      {"dialog 7/3002 set=1 default=1 -> 1", "dialog 7/3002: \"The parts function failed.\" -> button 1"},
      {"dialog 7/3002 not shown", ""},
  };
  std::vector<int32_t> blocks;
  for (const Case& c : cases) EXPECT_EQ(kq::host::person_line(c.trace, blocks, folder.string()), c.shown) << c.trace;
  std::filesystem::remove_all(folder);
}

}  // namespace
