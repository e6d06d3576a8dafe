// kqhost end to end: reference parts placed from a drawing filed by its name, then the
// show mode of one switched by a pick (examples/parts_reference.kqs).
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, TheReferencePartsExamplePlacesFromANamedDrawing) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "parts_reference.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  // In order: filed, called once from its file, two reference parts drawn, the model
  // whole; then the first erased and drawn again by the switch.
  const char* expected[] = {
      "dwg-file -> 0 (result 0, file status 0)\n",
      "dwg C_dwgut_popcal_pre(32, 1, \"G1  \", \"U1    \", \"SRC1                \", 2048, 2)\n"
      "dwg drawing file read: 0\n",
      "call SSR_ssr_ssr(5, 0, 2, 49)\n",
      "call SSR_ssr_ssr(5, 0, 2, 109)\n",
      "model 2 consistent\n",
      "msg 7/83 []\n",
      "call SSR_ssr_ssr(5, 1, 2, 49)\ncall SSR_ssr_ssr(5, 0, 2, 49)\n",
      "model 2 consistent\n",
  };
  std::size_t at = 0;
  const char* missing = kqtest::first_missing_in_order(out, expected, &at);
  ASSERT_EQ(missing, nullptr) << missing << "\n---\n" << out;
  for (const char* dialog : {"dialog 7/3001", "dialog 7/3002"})
    EXPECT_EQ(out.find(dialog), std::string::npos) << "no failure dialog\n---\n" << out;
}

TEST(HostSession, AnOsFileDrawingIsFiledUnderItsDrive) {
  FreshRoot root(true);
  const std::filesystem::path script = root.path() / "os_file.kqs";
  {
    std::ofstream f(script);
    f << "dm-open\ndm-volume 1 3 0\nmodel-open\nmodel-active 1\nview\nline 0 0 30 20\n"
         "os-file 1 \\DWGS\\NEW src.kqd\nos-file 1 \\DWGS\\NEW SRC.KQD\nos-file 1 \\..\\c OUT.KQD\n";
  }
  int status = -1;
  const std::string out = kqtest::run_command("cd '" + root.path().string() + "' && " + std::string(KQ_BINARY_DIR) +
                                                  "/bin/kqhost " + script.string() + " " + root.path().string(),
                                              &status);
  ASSERT_EQ(status, 0) << out;
  const std::size_t filed = out.find("os-file -> 0\n");
  ASSERT_NE(filed, std::string::npos) << out;
  const std::size_t kept = out.find("os-file -> 300\n", filed);
  ASSERT_NE(kept, std::string::npos) << "an existing file is kept\n" << out;
  EXPECT_NE(out.find("os-file -> 1\n", kept), std::string::npos) << "out of the drive\n" << out;
  EXPECT_TRUE(std::filesystem::is_regular_file(root.path() / "a" / "DWGS" / "NEW" / "SRC.KQD"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "c" / "OUT.KQD"));
}

namespace {

std::string run_session(const FreshRoot& root, const std::string& name, const std::string& text, int* status) {
  const std::filesystem::path script = root.path() / name;
  {
    std::ofstream f(script);
    f << text;
  }
  return kqtest::run_command("cd '" + root.path().string() + "' && " + std::string(KQ_BINARY_DIR) + "/bin/kqhost " +
                                 script.string() + " " + root.path().string(),
                             status);
}

}  // namespace

// A reference part from an OS-file drawing of a 21-character name, refilled by a later
// run of the host (a restart: no drawing check asked there) from the drawing its
// stored record names; once a second stored drawing shares the record, neither is
// called.
TEST(HostSession, AReferencePartFindsItsOsFileSourceAfterARestart) {
  FreshRoot root(true);
  const std::string logon = "dm-open\ndm-volume 1 3 0\ndm-logon 0 1\n";
  int status = -1;
  std::string out = run_session(root, "place.kqs",
                                logon +
                                    "display 1280 1024\nmodel-open\nmodel-active 1\nview\nline 0 0 30 20\n"
                                    "os-file 1 \\DWGS SRC-REFERENCE-21CH.KQD\n"
                                    "model-open\nmodel-active 2\ntarget 0\nview\ntarget 1\nparts-view 1\n"
                                    "cfgsys 1\nset PARTSCOM 0 w 1\nattn menu 6 1 1\n"
                                    "attn key '\"A:\\DWGS\" SRC-REFERENCE-21CH.KQD'\nattn menu 2 5 23\n"
                                    "attn point 10 10\nattn fkey\nparts\nmodel-check 2\ndwg-file 1 G2 U2 TARGET\n",
                                &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_NE(out.find("call SSR_ssr_ssr(5, 0, 2, 49)\n"), std::string::npos) << "the reference part drawn\n" << out;
  ASSERT_NE(out.find("dwg-file -> 0 "), std::string::npos) << out;
  const char* refill = "dwg C_dwgut_dwgcall(0, 1, \"\", \"\\DWGS\", \"SRC-REFERENCE-21CH.KQD  \", 2048)\n";
  out = run_session(root, "refill.kqs", logon + "dwg-call 1 1 G2 U2 TARGET\nref-rebuild 1 1\n", &status);
  ASSERT_EQ(status, 0) << out;
  const std::size_t called = out.find(refill);
  ASSERT_NE(called, std::string::npos) << out;
  EXPECT_EQ(out.find("dwg drawing file read: 0\n", called), called + std::strlen(refill)) << out;
  EXPECT_NE(out.find("ref-rebuild -> 0 "), std::string::npos) << out;
  out = run_session(root, "shared.kqs",
                    logon +
                        "model-open\nmodel-active 1\nview\nline 0 0 5 5\n"
                        "os-file 1 \\DWGS2 SRC-REFERENCE-21CH.KQD\ndwg-call 1 1 G2 U2 TARGET\nref-rebuild 2 1\n",
                    &status);
  ASSERT_EQ(status, 0) << out;
  const std::size_t again = out.find(refill);
  ASSERT_NE(again, std::string::npos) << out;
  EXPECT_EQ(out.find("dwg drawing file read: 0\n", again), std::string::npos) << "an ambiguous record opens nothing\n"
                                                                             << out;
}

// Two OS-file sources in one run: a reference part from each, the second one's check
// asked last; the rebuild refills the first from the store of OS-file drawings (its
// record is not the checked drawing) and the second as the checked one.
TEST(HostSession, AReferenceRebuildAfterAnotherOsSourceWasCheckedFindsBoth) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = run_session(
      root, "two_sources.kqs",
      "dm-open\ndm-volume 1 3 0\ndm-logon 0 1\ndisplay 1280 1024\n"
      "model-open\nmodel-active 1\nview\nline 0 0 30 20\nos-file 1 \\DWGS FIRST-SOURCE.KQD\n"
      "model-open\nmodel-active 2\nview\nline 0 0 5 5\nos-file 1 \\OTHER SECOND-SOURCE.KQD\n"
      "model-open\nmodel-active 3\ntarget 0\nview\ntarget 1\nparts-view 1\ncfgsys 1\nset PARTSCOM 0 w 1\n"
      "attn menu 6 1 1\nattn key '\"A:\\DWGS\" FIRST-SOURCE.KQD'\nattn menu 2 5 23\nattn point 10 10\nattn fkey\n"
      "parts\n"
      "attn menu 6 1 1\nattn key '\"A:\\OTHER\" SECOND-SOURCE.KQD'\nattn menu 2 5 23\nattn point 50 10\n"
      "attn fkey\nparts\nmodel-check 3\nref-rebuild 3 1\nmodel-check 3\n",
      &status);
  ASSERT_EQ(status, 0) << out;
  const std::size_t rebuild = out.find("ref-rebuild -> 0 ");
  ASSERT_NE(rebuild, std::string::npos) << out;
  for (const char* call : {"dwg C_dwgut_dwgcall(0, 1, \"\", \"\\DWGS\", \"FIRST-SOURCE.KQD        \", 2048)\n",
                           "dwg C_dwgut_dwgcall(0, 1, \"\", \"\\OTHER\", \"SECOND-SOURCE.KQD       \", 2048)\n"}) {
    // The last call of each before the rebuild's answer is the rebuild's own.
    const std::size_t called = out.rfind(call, rebuild);
    ASSERT_NE(called, std::string::npos) << call << "\n---\n" << out;
    EXPECT_EQ(out.find("dwg drawing file read: 0\n", called), called + std::strlen(call)) << call << "\n---\n" << out;
  }
  EXPECT_EQ(out.find("model 3 consistent\n", rebuild), out.rfind("model 3 consistent\n")) << out;
  EXPECT_NE(out.find("model 3 consistent\n", rebuild), std::string::npos) << out;
}
