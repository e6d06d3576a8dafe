// kqhost end to end: the drawings example session (parts with their records, volumes,
// privileges refused and granted, a drawing called and closed, filing kept and
// replaced, the filed drawing called back as a model), checked on its output; the
// called model's areas are judged against the filed model's by cmp.
#include <gtest/gtest.h>

#include "tests/support/run_command.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/output_lines.h"

namespace {

std::string run(const std::string& cmd, int* status) { return kqtest::run_command(cmd, status); }

}  // namespace

TEST(HostSession, TheDrawingsExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "drawings.kqs", &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "part-id 25 -> 0 \"A.1\"\n",
      "part-id 49 -> 0 \"A\\.B.2\"\n",
      "part-z 25 -> 0 1.5\n",
      "part-lib 25 -> 0 \"LIBRARY1\"\n",
      "part-ref 73 -> 0 \"GRP1\" \"USER01\" \"SOURCE-DRAWING\"\n",
      "part-id 73 -> 41 \".\"\n",
      "volume 2: check 2006\n",
      "dwg-call -> 2038 (privilege)\n",
      "dwg C_drm_flfilen(1, 1, \"GRP1\", \"USER01\", \"SOURCE-DRAWING\", 0x8003E)\n"
      "dwg drawing file written: 0\ndwg-file -> 0 (result 0, file status 0)\n",
      "dwg C_dwgut_dwgcall(0, 1, \"GRP1\", \"USER01\", \"SOURCE-DRAWING      \", 2048)\n"
      "dwg drawing file read: 0\ndwg C_drm_volcut(1)\ndwg-call -> 0 model 2\n",
      "dwg-call -> 2045",
      "dwg-close -> 0\n",
      "dwg-close -> 2033\n",
      "dwg question 0 answered 1\nmsg 7/374 []\ndwg-file -> 2034 (result 31, file status 31)\n",
      "dwg question 0 answered 2\ndwg drawing file written: 0\ndwg-file -> 0 (result 0, file status 0)\n",
      "dwg drawing file read: 0\ndwg C_drm_volcut(1)\ndwg-call -> 0 model 2\n",
      "model 2 consistent\n",
  };
  kqtest::expect_all(out, expected);
  // The called model holds the nested parts with their ids, as the filed one did.
  const std::string nested = "part-id 49 -> 0 \"A\\.B.2\"\n";
  const auto first = out.find(nested);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(nested, first + 1), std::string::npos) << out;
  // The areas of the called model are the filed model's, byte for byte.
  const auto filed = root.path() / "filed.bin", called = root.path() / "called.bin";
  ASSERT_TRUE(std::filesystem::exists(filed) && std::filesystem::exists(called)) << out;
  EXPECT_GT(std::filesystem::file_size(filed), 200u);
  int cmp_status = -1;
  const std::string cmp = run("cmp " + filed.string() + " " + called.string(), &cmp_status);
  EXPECT_EQ(cmp_status, 0) << cmp;
  EXPECT_GT(std::filesystem::file_size(root.path() / "called.svg"), 100u);
  // The drawings' files are in the volume's folder: the named drawing's and 7.8.9's,
  // the only one of it left after the replace.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(root.path() / "volume1")) {
    EXPECT_EQ(e.path().extension(), ".kqd");
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST(HostSession, PartsActionsRefuseMalformedLines) {
  FreshRoot root(true);
  const char* bad[] = {"store-part", "part-id x", "part-ref 1 G U", "dm-volume 1 2", "dwg-call 1 1 G U",
                       "dwg-close", "dwg-file 1 1 1", "dwg-file x G U ID", "dm-logon x"};
  for (const char* line : bad) {
    const auto file = root.path() / "bad.kqs";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "model-open\n%s\n", line);
    std::fclose(f);
    int status = -1;
    const std::string out = kqtest::run_script(file.string(), root.path().string(), &status);
    EXPECT_NE(status, 0) << line << "\n" << out;
  }
}
