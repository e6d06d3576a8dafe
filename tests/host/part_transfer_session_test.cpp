// kqhost end to end: the part transfer example (a view carried between two stored
// drawings under a backup, a failed carry leaving the destination's areas as they
// were, a shared copy propagated, a reference part placed, emptied and rebuilt from
// the stored drawing), checked on its output; the areas before and after the failed
// carry by cmp, the rebuilt picture against the first one by cmp (header positions
// taken out of the titles with sed), the pictures read by ImageMagick's identify.
#include <gtest/gtest.h>

#include "tests/support/run_command.h"

#include <filesystem>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/output_lines.h"

namespace {

std::string run(const std::string& cmd, int* status) { return kqtest::run_command(cmd, status); }

}  // namespace

TEST(HostSession, ThePartTransferExampleRuns) {
  FreshRoot root(true);
  const std::string dir = root.path().string();
  int status = -1;
  const std::string out = kqtest::run_example(dir, "part-transfer.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
  const char* expected[] = {
      "part-transfer -> 100 element 0 (backup open: no)\n",
      "part-transfer -> 0 element 169 (backup open: no)\n",
      "part-copy -> 0 element 217\n",
      "part-share 49 217 -> 0 shared 1 1\n",
      "part-propagate -> 0 (backup open: no)\n",
      "ref-create -> 0 element 313\n",
      "ref-destroy -> 0\n",
      "ref-rebuild -> 0 (backup open: no)\n",
      "ref-show 313 -> 0 simplified 1\n",
      "ref-show 313 -> 0 simplified 0\n",
  };
  kqtest::expect_all(out, expected);
  int cmp_status = -1;
  std::string cmp = run("cmp '" + dir + "/before.bin' '" + dir + "/after.bin'", &cmp_status);
  EXPECT_EQ(cmp_status, 0) << "the failed carry changed the destination: " << cmp;
  EXPECT_GT(std::filesystem::file_size(root.path() / "before.bin"), 400u);
  // The rebuilt reference part draws what the one first placed drew (its elements may
  // take erased records again, so they are drawn in another order: the lines of the
  // pictures are compared sorted); the emptied one draws less.
  const std::string strip = "sed 's/<title>[^<]*<\\/title>//g' ";
  cmp = run("cd '" + dir + "' && " + strip + "pt_reference.svg | sort > a.svg && " + strip +
                "pt_rebuilt.svg | sort > b.svg && cmp a.svg b.svg",
            &cmp_status);
  EXPECT_EQ(cmp_status, 0) << cmp;
  EXPECT_LT(std::filesystem::file_size(root.path() / "pt_emptied.svg"),
            std::filesystem::file_size(root.path() / "pt_rebuilt.svg"));
  for (const char* svg : {"pt_source.svg", "pt_transferred.svg", "pt_propagated.svg", "pt_reference.svg",
                          "pt_emptied.svg", "pt_rebuilt.svg"}) {
    int id_status = -1;
    const std::string id = run("identify '" + dir + "/" + svg + "'", &id_status);
    EXPECT_EQ(id_status, 0) << svg << ": " << id;
    EXPECT_NE(id.find("SVG"), std::string::npos) << id;
  }
}

TEST(HostSession, PartTransferActionsRefuseMalformedLines) {
  FreshRoot root(true);
  const char* bad[] = {"part-transfer 1 1 1 1 2", "part-copy 1", "part-global 1", "part-local",
                       "part-propagate 2 2", "ref-create 1 2 3 G U", "ref-destroy x", "ref-rebuild 1 999",
                       "ref-show 2 1", "inject-fail X"};
  for (const char* line : bad) {
    const auto file = root.path() / "bad.kqs";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "model-open\n%s\n", line);
    std::fclose(f);
    int status = -1;
    const std::string out = run("cd '" + root.path().string() + "' && " + std::string(KQ_BINARY_DIR) +
                                    "/bin/kqhost " + file.string() + " " + root.path().string(),
                                &status);
    EXPECT_NE(status, 0) << line << "\n" << out;
  }
}
