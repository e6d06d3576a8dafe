// kqhost end to end: the tree windows example (export with refusals, table choices,
// the model search stepping and a pick from its log, an import search of another
// drawing, a description edited and read-only, an import search of the global
// library), checked on its output and on its pictures (ImageMagick reads them).
#include <gtest/gtest.h>

#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, ThePartsTreesExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "parts-trees.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  const char* expected[] = {
      "pop label 67/1 \"This part cannot be chosen with its nested parts.\"\n",
      "2 LST 10 40 580 300 \"\" lines=7 chosen=4 top=4 highlights=5\n",  // B1 stays, B out
      "parts-tree 16 -> 4 ",
      "call C_parts_dscrecs(1, 0, 1, 157)\n",
      "parts-tree 8 -> 3001 ",
      "12 LST 10 90 480 90 \"\" lines=2 chosen=0 top=1 highlights=1\n",  // A, A1; previous: A
      "parts-tree 1 -> 0 element 1/85 id \"A1\"",
      "pop label 70/3 \"2     parts found.\"\n",
      "parts-tree 2 -> 0 element 0/3 id \"PIN\"",
      "100 KEY 180 65 210 20 \"\" keyin=\"BRACKET\"\n",
      "parts-desc edit 157 -> 0, reads 0 \"                BRACKET\"",  // the second field
      "pop keyin-edit 66/4 0\n",  // read-only
      "attn 4 skipped (mask 0x40)\n",
      "parts-desc read 157 -> 3001, reads 0 \"                BRACKET\"",
      "pop list-add 70/11 2 \" g PIN-B           .    \"\n",
      "parts-search 4 -> 0 element 0/0 id \"PIN-B\"",
  };
  kqtest::expect_all(out, expected);
  for (const char* svg : {"trees_start.svg", "trees_end.svg"}) {
    const std::string size =
        kqtest::run_command("identify -format '%w' '" + (root.path() / svg).string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << svg << ": " << size;
  }
}
