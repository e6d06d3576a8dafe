// kqhost end to end: the attributes example through the group command, checked on its
// output: the bundled table read, 5/A shared by the three elements of the group, the
// double-byte attribute keyed in, the query count, the list window lighting only the
// circle, the edit and the delete by number; every step consistent; the drawings read
// by ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

namespace {

std::string run_in(const std::string& dir, const std::string& cmd, int* status) {
  return kqtest::run_command("cd '" + dir + "' && " + cmd, status);
}

}  // namespace

TEST(HostSession, TheAttributesExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "attributes.kqs", &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "attr-table error 0 line 23 loaded 1 tables 3 current 1",
      "table 72 \"  72 HINMEI (NIHONGO)\" start 491 end 554 entries 3 dbcs 1",
      "attr 37: 5 \"A\" kind 1 carriers 1 13 25",
      "attr 49: 9 \"\\x8D|\\x94\\xC2\" kind 11 carriers 25",
      "msg 11/148 [5|3]",
      "The list window",
      "msg 11/148 [9|1]",
      "Edit:",
      "attr 61: 6 \"A\" kind 1 carriers 13",
      "msg 11/125 []",
      "attrs 2",
  };
  kqtest::expect_in_order(out, expected);
  // The list window's line of 9 lights the circle and nothing else.
  const size_t list = out.find("The list window"), edit = out.find("Edit:");
  ASSERT_NE(list, std::string::npos);
  const std::string step = out.substr(list, edit - list);
  EXPECT_NE(step.find("setbrtb2(1) 1/25"), std::string::npos) << step;
  EXPECT_EQ(step.find("setbrtb2(1) 1/1\n"), std::string::npos) << step;
  EXPECT_EQ(step.find("setbrtb2(1) 1/13"), std::string::npos) << step;
  EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
  for (const char* svg : {"attributes_start.svg", "attributes_add.svg", "attributes_kanji.svg", "attributes_query.svg",
                          "attributes_list.svg", "attributes_edit.svg", "attributes_delete.svg"}) {
    const auto file = root.path() / svg;
    ASSERT_TRUE(std::filesystem::exists(file)) << svg;
    int st = -1;
    const std::string id = run_in(root.path().string(), "identify -format '%w %h' '" + file.string() + "'", &st);
    EXPECT_EQ(st, 0) << svg << ": " << id;
  }
  // The query's and the list window's pictures are drawn while the command waits: the
  // carriers it highlights are red (all three of 5, the circle alone for the line of 9);
  // the picture before them has none.
  const struct {
    const char* svg;
    const char* red;
  } lit[] = {{"attributes_kanji.svg", ""},
             {"attributes_query.svg",
              "<line x1=\"10\" y1=\"-20\" x2=\"20\" y2=\"-20\"/>\n<line x1=\"10\" y1=\"-30\" x2=\"20\" "
              "y2=\"-30\"/>\n<circle cx=\"15\" cy=\"-25\" r=\"5\"/>\n"},
             {"attributes_list.svg", "<circle cx=\"15\" cy=\"-25\" r=\"5\"/>\n"}};
  for (const auto& l : lit) {
    std::ifstream in(root.path() / l.svg);
    const std::string picture((std::istreambuf_iterator<char>(in)), {});
    const std::string open = "stroke=\"red\"";
    const size_t at = picture.find(open);
    ASSERT_NE(at, std::string::npos) << l.svg;
    const size_t from = picture.find('\n', at) + 1;
    EXPECT_EQ(picture.substr(from, picture.find("</g>", from) - from), l.red) << l.svg;
  }
}

// An attribute text past 512 bytes is refused where it is made (the store's status, the
// session stops at that line, nothing stored); 512 bytes are stored and read back whole
// by the attribute list of the group command and by the host's listing.
TEST(HostSession, AttributeTextsPastTheirLengthAreRefused) {
  const struct {
    size_t length;
    int status;
  } cases[] = {{512, 0}, {513, 1}, {1600, 1}};
  for (const auto& c : cases) {
    FreshRoot root(true);
    const auto session = root.path() / "long.kqs";
    {
      std::FILE* f = std::fopen(session.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fprintf(f,
                   "dm-open\nstart\nmodel-open\nmodel-active 1\ntarget\nline 10 20 20 20\n"
                   "attribute 1 5 %s\nattrs\nattn menu 6 1\nattn menu 4 1\nattn menu 1 2\nattn fkey\ngroup\n"
                   "attrs\nmodel-check\n",
                   std::string(c.length, 'T').c_str());
      std::fclose(f);
    }
    int status = -1;
    const std::string out = run_in(root.path().string(),
                                   std::string(KQ_BINARY_DIR) + "/bin/kqhost " + session.string() + " " +
                                       root.path().string(),
                                   &status);
    EXPECT_EQ(status, c.status) << c.length << "\n" << out.substr(0, 2000);
    if (c.status == 0) {
      EXPECT_NE(out.find("\"" + std::string(512, 'T') + "\" kind 1"), std::string::npos) << out.substr(0, 2000);
      EXPECT_EQ(out.find("inconsistent"), std::string::npos);
    } else {
      EXPECT_NE(out.find("store status 300"), std::string::npos) << out.substr(0, 2000);
      EXPECT_EQ(out.find("attr "), std::string::npos) << "nothing stored";
    }
  }
}
