// kqhost end to end: the parts lists example (model tree pages, the catalogue reader,
// the library, view, drawing-id, BOM and format windows dumped while open, libraries,
// parts and formats from the example store), checked on its output, on the store's
// rows (the sqlite3 program) and on its pictures (ImageMagick reads them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, ThePartsListsExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "parts-lists.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  const char* expected[] = {
      "parts-page 0x10001 1-5 -> 0 count 6\n",
      "parts-page 0x10001 6-10 -> 0 count 6\n",
      "parts-page 0x10001 20-24 -> 0 count -12\n",
      "parts-info 2 2 -> 4002 count 0\n",
      "   4 kind 11 level 1 \"CLIP\" position 4\n",
      "   2 kind 21 level 1 \"SPRING\" position 0\n",
      "    1 \"STD                3  Standard parts",
      "    2 \"MECH               0  Mechanical parts",  // Z-A while the window is open
      "parts-libs 4 -> 0 library \"STD\"\n",
      "parts-views -> 0 view 505",
      "parts-dwid -> 0 drawing 1 G1,U1,DWG0001\n",
      "parts-dwid -> 3001",
      "parts2 bom row 2 BOLT 2\n",
      "parts-bom -> 3001 value 0\n",
      "parts2 C_parts_tblset(2, \"WITH-FIELDS\")\n",
      "parts-form -> 3003",
  };
  kqtest::expect_all(out, expected);
  // The format information while open: the column names, each padded to its width.
  EXPECT_NE(out.find("\"No.        Part id    Field 1    Field 2    Quantity   \""), std::string::npos) << out;
  EXPECT_NE(out.find("\"SEQNO      PARTSID    FIELD[ 1]  FIELD[ 2]  QTY        \""), std::string::npos) << out;
  // The libraries, parts and formats read are the example store's rows.
  const std::string rows = kqtest::run_command(
      "sqlite3 '" + (root.path() / "kqdm.db").string() +
          "' \"SELECT group_concat(n, ',') FROM (SELECT CAST(name AS TEXT) n FROM parts_libraries ORDER BY seq);"
          " SELECT count(*) FROM catalogue_parts WHERE library = CAST('STD' AS BLOB);"
          " SELECT count(*) FROM bom_formats\" 2>&1",
      &status);
  EXPECT_EQ(status, 0) << rows;
  EXPECT_EQ(rows, "STD,ELEC,MECH\n3\n2\n");
  EXPECT_EQ(out.find("library 1 STD"), std::string::npos) << "no library set up by the session";
  for (const char* svg : {"lists_libraries.svg", "lists_format.svg"}) {
    const std::string size =
        kqtest::run_command("identify -format '%w' '" + (root.path() / svg).string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << svg << ": " << size;
    EXPECT_GT(std::atoi(size.c_str()), 100) << svg << ": " << size;
  }
}

// The catalogue reader's page bounds from a session: a first line far below the last
// (INT_MIN) is a page too long, refused at the door; a last line of INT_MIN is an empty
// page. Neither wraps a sum (a sanitizer build stops on one).
TEST(HostSession, PartsInfoTakesAnyTwoLineNumbers) {
  FreshRoot root(true);
  struct Case {
    const char* session;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"parts-info 2 3 -2147483648 1\n", 1, "a page holds at most 28 lines"},
      {"parts-info 2 2 -2147483648 2147483647\n", 1, "a page holds at most 28 lines"},
      {"parts-info 2 3 1 -2147483648\n", 0, "parts-info 2 3 -> "},
      {"parts-info 2 2 2147483647 -2147483648\n", 0, "parts-info 2 2 -> "},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = root.path() / "bounds.kqs";
    std::ofstream(file) << c.session;
    int status = -1;
    const std::string out = kqtest::run_script(file.string(), root.path().string(), &status);
    EXPECT_EQ(status, c.status) << c.session << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.session << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
  }
}
