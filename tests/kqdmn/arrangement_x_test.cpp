// The window arrangements on a real X server (Xvfb, 1280 x 1024), without a window
// manager and under twm when it is installed: with the main window, the target window
// and twenty result windows shown, each arrangement (Window > Cascade, Side by side,
// One above the other) leaves every window at least the size its resource file gives
// it, whole on the screen with its frame, and no other window over the main window, as
// the X server itself reports (xwininfo, the frame being the client's parent window
// under a window manager); a new result never opens over the main window either, and
// Window > Close all results leaves the main and target windows. The screens are kept
// in the build's test-output folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kqdmn/front_fixture.h"
#include "tests/kqdmn/x_session.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

using kqtest::XWin;

// The size each window of kqdmn.res is built at: its size= and the menu bar's 26.
std::map<int, std::pair<int, int>> least_sizes() {
  std::ifstream in(fs::path(KQ_SOURCE_DIR) / "share/kqdmn/kqdmn.res");
  std::map<int, std::pair<int, int>> out;
  std::string line;
  while (std::getline(in, line)) {
    int n = 0, w = 0, h = 0;
    const std::size_t size = line.find(" size=");
    if (line.rfind("window ", 0) != 0 || size == std::string::npos) continue;
    if (std::sscanf(line.c_str(), "window %d", &n) == 1 && std::sscanf(line.c_str() + size, " size=%d,%d", &w, &h) == 2)
      out[n] = {w, h + 26};
  }
  return out;
}

bool overlap(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

}  // namespace

class Arrangements : public FrontEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(Arrangements, LeaveEveryWindowUsableWholeOnTheScreenAndTheMainWindowUncovered) {
  const std::string manager = GetParam();
  if (manager == "twm" && kqtest::twm_missing()) GTEST_SKIP() << "twm is not installed";
  fs::copy(fs::path(KQ_SOURCE_DIR) / "share", root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path outdir = fs::path(KQ_BINARY_DIR) / "test-output";
  fs::create_directories(outdir);
  const struct {
    const char* key;
    int object;
    const char* name;
  } modes[] = {{"3", 47, "cascade"}, {"4", 48, "side_by_side"}, {"5", 56, "one_above_the_other"}};
  std::ostringstream session;
  session << "answer type 1 ADMIN\nanswer type 2 KQADMIN\nanswer window 3\nstart\n"
             "answer type 1 A1\nanswer window 4\nactivate 2 1\n";
  for (int i = 0; i < 20; ++i) session << "choose 1 29\n";
  session << "pause 800\n" << kqtest::x_mark("0");
  for (const auto& m : modes) {
    const fs::path shot = outdir / ("kqdmn_arrange_" + std::string(m.name) + "_" + manager + ".png");
    fs::remove(shot);
    session << "choose 1 " << m.object << "\npause 800\nscreenshot " << shot.string() << "\n" << kqtest::x_mark(m.key);
  }
  session << "choose 1 58\npause 500\n" << kqtest::x_mark("c");
  const kqtest::XRun run = kqtest::x_session(root, manager, session.str(), "0 3 4 5 c");
  const std::string& out = run.out;
  ASSERT_TRUE(run.ok()) << out << run.log;
  const auto least = least_sizes();
  auto sections = run.windows;
  for (const char* s : {"0", "3", "4", "5"}) {
    SCOPED_TRACE(std::string("section ") + s + " under " + manager);
    const std::vector<XWin>& ws = sections[s];
    ASSERT_EQ(ws.size(), 22u) << out;  // main, targets, twenty results
    const XWin* main = nullptr;
    for (const XWin& w : ws)
      if (w.number == 1) main = &w;
    ASSERT_NE(main, nullptr);
    for (const XWin& w : ws) {
      SCOPED_TRACE("window " + std::to_string(w.number) + " at " + std::to_string(w.fx) + "," + std::to_string(w.fy));
      EXPECT_EQ(w.state, "IsViewable");
      EXPECT_TRUE(kqtest::whole_on_screen(w)) << w.fw << "x" << w.fh;
      ASSERT_TRUE(least.count(w.number));
      EXPECT_GE(w.w, least.at(w.number).first);
      EXPECT_GE(w.h, least.at(w.number).second);
      if (&w != main) {
        EXPECT_FALSE(overlap(w.fx, w.fy, w.fw, w.fh, main->fx, main->fy, main->fw, main->fh));
      }
    }
  }
  // Close all results: the main and target windows are left.
  ASSERT_EQ(sections["c"].size(), 2u) << out;
  for (const auto& m : modes)
    EXPECT_TRUE(fs::exists(outdir / ("kqdmn_arrange_" + std::string(m.name) + "_" + manager + ".png"))) << m.name;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Arrangements, ::testing::Values("none", "twm"));
