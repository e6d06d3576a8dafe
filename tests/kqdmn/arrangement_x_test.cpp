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

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

using kqtest::output_of;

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

struct XWin {
  int number = 0;
  int x = 0, y = 0, w = 0, h = 0;      // the client, as X places it
  int fx = 0, fy = 0, fw = 0, fh = 0;  // its frame (the client itself without a manager)
  std::string state;
};

bool overlap(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

}  // namespace

class Arrangements : public FrontEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(Arrangements, LeaveEveryWindowUsableWholeOnTheScreenAndTheMainWindowUncovered) {
  const std::string manager = GetParam();
  if (manager == "twm" && output_of("command -v twm").empty()) GTEST_SKIP() << "twm is not installed";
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
  session << "pause 800\necho begin-0\nexpect-on-screen\necho listed-0\npause 2500\n";
  for (const auto& m : modes) {
    const fs::path shot = outdir / ("kqdmn_arrange_" + std::string(m.name) + "_" + manager + ".png");
    fs::remove(shot);
    session << "choose 1 " << m.object << "\npause 800\nscreenshot " << shot.string() << "\necho begin-" << m.key
            << "\nexpect-on-screen\necho listed-" << m.key << "\npause 2500\n";
  }
  session << "choose 1 58\npause 500\necho begin-c\nexpect-on-screen\necho listed-c\npause 2500\n";
  std::ofstream(root / "arrange.kqs") << session.str();
  // twm places each window where the program asks (no interactive placement).
  std::ofstream(root / "twmrc") << "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n";
  const fs::path log = root / "run.log", script = root / "arrange.sh";
  std::ofstream(script)
      << "unset QT_QPA_PLATFORM\n"
      << (manager == "twm" ? "twm -f '" + (root / "twmrc").string() + "' >/dev/null 2>&1 &\nsleep 1\n" : "")
      << "'" << KQ_BINARY_DIR << "/bin/kqdmnrun' --show '" << (root / "arrange.kqs").string() << "' '" << root.string()
      << "' >'" << log.string() << "' 2>&1 &\n"
         "pid=$!\n"
         "for s in 0 3 4 5 c; do\n"
         "  for i in $(seq 1 600); do grep -q \"listed-$s\" '" << log.string() << "' && break; sleep 0.1; done\n"
         "  sed -n \"/begin-$s/,/listed-$s/p\" '" << log.string() << "' | grep -o 'window [0-9]* at .* id 0x[0-9a-f]*' |"
         " while read -r _ n _ _ _ _ id; do\n"
         "    p=$(xwininfo -children -id $id | awk '/Parent window id/{print $4}')\n"
         "    r=$(xwininfo -root | awk '/Window id/{print $4}')\n"
         "    [ \"$p\" = \"$r\" ] && p=$id\n"
         "    c=$(xwininfo -id $id | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}"
         " /Width:/{w=$2} /Height:/{h=$2} /Map State/{m=$3} END{print x, y, w, h, m}')\n"
         "    f=$(xwininfo -id $p | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}"
         " /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')\n"
         "    echo \"xwin $s $n $c $f\"\n"
         "  done\n"
         "done\n"
         "wait $pid; echo status=$?\n";
  int status = -1;
  const std::string out = output_of("xvfb-run -a -s '-screen 0 1280x1024x24' sh '" + script.string() + "' 2>&1", &status);
  std::ifstream in(log);
  const std::string ran((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(out.find("status=0"), std::string::npos) << out << ran;
  const auto least = least_sizes();
  std::map<std::string, std::vector<XWin>> sections;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("xwin ", 0) != 0) continue;
    std::istringstream f(line.substr(5));
    std::string s;
    XWin x;
    ASSERT_TRUE(f >> s >> x.number >> x.x >> x.y >> x.w >> x.h >> x.state >> x.fx >> x.fy >> x.fw >> x.fh) << line;
    sections[s].push_back(x);
  }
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
      EXPECT_TRUE(w.fx >= 0 && w.fy >= 0 && w.fx + w.fw <= 1280 && w.fy + w.fh <= 1024) << w.fw << "x" << w.fh;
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
