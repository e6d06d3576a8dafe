// A front-end session on a real X server: kqdmnrun --show runs a session file under
// Xvfb (1280 x 1024), alone or under twm, and after each pair of marks the session
// echoes ("begin-S" ... "listed-S", the second after an expect-on-screen) the X server's
// own account of every shown window is read with xwininfo: the client's place and size,
// its map state, and its frame (the client's parent under a window manager, the client
// itself without one).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kqdmn/front_fixture.h"

namespace kqtest {

struct XWin {
  int number = 0;
  int x = 0, y = 0, w = 0, h = 0;      // the client, as X places it
  int fx = 0, fy = 0, fw = 0, fh = 0;  // its frame (the client itself without a manager)
  std::string state;
};

struct XRun {
  std::string out;                                   // the shell's output (xwin lines, status=N)
  std::string log;                                   // the session's own output
  std::map<std::string, std::vector<XWin>> windows;  // by section
  bool ok() const { return out.find("status=0") != std::string::npos; }
};

inline bool twm_missing() { return output_of("command -v twm").empty(); }

// Runs SESSION (the session file's text) on ROOT under MANAGER ("none" or "twm"), with
// ENV before the program (e.g. "HOME=/x "); SECTIONS names the marks to read, in order.
inline XRun x_session(const std::filesystem::path& root, const std::string& manager, const std::string& session,
                      const std::string& sections, const std::string& env = "") {
  namespace fs = std::filesystem;
  std::ofstream(root / "x.kqs") << session;
  // twm places each window where the program asks (no interactive placement).
  std::ofstream(root / "twmrc") << "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n";
  const fs::path log = root / "run.log", script = root / "x.sh";
  std::ofstream(script)
      << "unset QT_QPA_PLATFORM\n"
      << (manager == "twm" ? "twm -f '" + (root / "twmrc").string() + "' >/dev/null 2>&1 &\nsleep 1\n" : "") << env
      << "'" << KQ_BINARY_DIR << "/bin/kqdmnrun' --show '" << (root / "x.kqs").string() << "' '" << root.string()
      << "' >'" << log.string() << "' 2>&1 &\n"
         "pid=$!\n"
         "for s in " << sections << "; do\n"
         "  for i in $(seq 1 600); do grep -aq \"listed-$s\" '" << log.string() << "' && break; sleep 0.1; done\n"
         "  sed -n \"/begin-$s/,/listed-$s/p\" '" << log.string() << "' | grep -ao 'window [0-9]* at .* id 0x[0-9a-f]*' |"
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
  XRun run;
  run.out = under_xvfb(script.string());
  std::ifstream in(log);
  run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("xwin ", 0) != 0) continue;
    std::istringstream f(line.substr(5));
    std::string s;
    XWin x;
    EXPECT_TRUE(f >> s >> x.number >> x.x >> x.y >> x.w >> x.h >> x.state >> x.fx >> x.fy >> x.fw >> x.fh) << line;
    run.windows[s].push_back(x);
  }
  return run;
}

// The lines a session file needs to have the windows of section S read.
inline std::string x_mark(const std::string& s) {
  return "echo begin-" + s + "\nexpect-on-screen\necho listed-" + s + "\npause 2500\n";
}

// The frame of W lies whole on the 1280 x 1024 screen.
inline bool whole_on_screen(const XWin& w) { return w.fx >= 0 && w.fy >= 0 && w.fx + w.fw <= 1280 && w.fy + w.fh <= 1024; }

}  // namespace kqtest
