// Where output goes, on a real X server (Xvfb), alone and under twm: Drawings to files
// asks its folder and its result says it, the result's Print says the PDF it went into
// ($HOME/kqdmn-print.pdf), Save to file asks its file and asks again before replacing one
// (no keeps the file, yes replaces it, a new file is written without a question), and
// the result window saying all this lies whole on the screen beside the main window,
// as xwininfo reports it. The screen is kept in the build's test-output folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/kqdmn/front_fixture.h"
#include "tests/kqdmn/x_session.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

std::string text_of(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

class OutputPlaces : public FrontEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(OutputPlaces, AreAskedAndSaidInTheResultWindowOnTheScreen) {
  const std::string manager = GetParam();
  if (manager == "twm" && kqtest::twm_missing()) GTEST_SKIP() << "twm is not installed";
  fs::copy(fs::path(KQ_SOURCE_DIR) / "share", root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path outdir = fs::path(KQ_BINARY_DIR) / "test-output";
  fs::create_directories(outdir);
  const fs::path home = root / "home", folder = root / "exported", saved = root / "saved.txt",
                 fresh = root / "fresh.txt", shot = outdir / ("kqdmn_output_places_" + manager + ".png");
  fs::create_directories(home);
  fs::create_directories(folder);
  fs::remove(shot);
  std::ofstream(saved) << "older text";
  std::ostringstream session;
  session << "answer type 1 ADMIN\nanswer type 2 KQADMIN\nanswer window 3\nstart\n"
             "answer type 1 A1\nanswer window 4\nactivate 2 1\n"
             "answer file exported\nchoose 1 12\npause 800\n"
          << "screenshot " << shot.string() << "\n"
          << kqtest::x_mark("d")
          << "activate result 2\n"
             "answer file saved.txt\nanswer message 6\nactivate result 3\n"
             "answer file saved.txt\nanswer message 5\nactivate result 3\n"
             "answer file fresh.txt\nactivate result 3\n";
  const kqtest::XRun run = kqtest::x_session(root, manager, session.str(), "d", "HOME='" + home.string() + "' ");
  ASSERT_TRUE(run.ok()) << run.out << run.log;
  // Drawings to files: into the folder asked, and the result's heading says so.
  EXPECT_TRUE(fs::exists(folder / "A1.dwg"));
  EXPECT_FALSE(fs::exists(root / "A1.dwg"));
  EXPECT_NE(run.log.find("written into " + folder.string() + "\""), std::string::npos) << run.log;
  // Print: into the PDF it names.
  EXPECT_TRUE(fs::exists(home / "kqdmn-print.pdf"));
  EXPECT_NE(run.log.find("\"Printed into: " + (home / "kqdmn-print.pdf").string() + "\""), std::string::npos);
  // Save to file: asked twice about the existing file, never about the new one.
  EXPECT_EQ(count_of(run.log, "Replace it?"), 2u) << run.log;
  EXPECT_EQ(text_of(saved), "V1  :G1  ,U1    :A1  done");
  EXPECT_EQ(text_of(fresh), "V1  :G1  ,U1    :A1  done");
  // The result window saying where is shown whole and beside the main window.
  const auto& ws = run.windows.at("d");
  const kqtest::XWin *main = nullptr, *result = nullptr;
  for (const kqtest::XWin& w : ws) {
    if (w.number == 1) main = &w;
    if (w.number == 6) result = &w;
  }
  ASSERT_TRUE(main && result) << run.out;
  EXPECT_EQ(result->state, "IsViewable");
  EXPECT_TRUE(kqtest::whole_on_screen(*result)) << result->fx << "," << result->fy << " " << result->fw << "x" << result->fh;
  EXPECT_TRUE(result->fy >= main->fy + main->fh || result->fx >= main->fx + main->fw) << "the result covers the main window";
  EXPECT_TRUE(fs::exists(shot));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OutputPlaces, ::testing::Values("none", "twm"));
