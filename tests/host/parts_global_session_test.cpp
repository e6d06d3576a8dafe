// kqhost end to end: the import from the global library (a catalogue look-up, one call
// of the library drawing, three copies each under its own backup; a failed transfer
// leaving the model's areas as they were, compared by cmp) and the global-parts example
// (refresh after the library drawing changed, shared and independent copies, change to
// local), checked on their output.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

namespace {

std::string run_example(const FreshRoot& root, const char* example, int* status) {
  return kqtest::run_example(root.path().string(), example, status);
}

std::size_t count(const std::string& out, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

// The lines expected, in this order.
void expect_in_order(const std::string& out, std::initializer_list<const char*> lines) {
  std::size_t at = 0;
  const char* missing = kqtest::first_missing_in_order(out, lines, &at);
  ASSERT_EQ(missing, nullptr) << missing << "\n---\n" << out;
}

}  // namespace

TEST(HostSession, ThePartsImportExamplePlacesThreeCopiesAndPutsBackAFailedOne) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = run_example(root, "parts_import.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  const std::size_t second = out.find("Again with the transfer made to fail");
  ASSERT_NE(second, std::string::npos) << out;
  const std::string first = out.substr(0, second), failed = out.substr(second);
  expect_in_order(first, {"  11 1 key \"1.2.3\" A100.01\n", "parts2 C_par_gfndpid(\"LIBA\", 1, 1)\n",
                          "C_dwgut_popcal_pre(32, 1, \"LG  \", \"LU    \", \"1.2.3", "parts global import: 6\n",
                          "parts import: 6\n", "parts parts menu: 6\n", "parts root: 6\n", "parts -> 1\n",
                          "model 2 consistent\n", "drew 6 elements of model 2"});
  EXPECT_EQ(count(first, "C_dwgut_popcal_pre("), 1u) << "the library drawing called once";
  EXPECT_EQ(count(first, "dwg C_dwgut_dwgclose("), 4u) << "three backups and the library drawing closed";
  expect_in_order(failed, {"C_dwgut_popcal_pre(", "dialog 7/3001", "parts root: 6\n", "parts -> 1\n",
                           "model 2 consistent\n"});
  int cmp_status = -1;
  const std::string cmp = kqtest::run_command(
      "cmp '" + root.path().string() + "/before.bin' '" + root.path().string() + "/after.bin'", &cmp_status);
  EXPECT_EQ(cmp_status, 0) << "the failed import changed the drawing: " << cmp;
}

TEST(HostSession, TheGlobalPartsExampleRefreshesCopiesAndChangesToLocal) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = run_example(root, "parts_global.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  expect_in_order(out, {"drew 7 elements of model 2 into global_placed.svg", "parts-refresh -> 0\n",
                        "drew 10 elements of model 2 into global_refreshed.svg", "parts copy: 6\n",
                        "parts copy: 6\n", "drew 14 elements of model 2 into global_copied.svg", "msg 7/320",
                        "model 2 consistent\n"});
  EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
}
