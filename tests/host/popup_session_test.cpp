// kqhost end to end: the pop-up example session, checked on its output, with the
// window picture it draws read back by ImageMagick.
#include <gtest/gtest.h>

#include "tests/support/run_command.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/output_lines.h"

namespace {

// Only the ImageMagick query goes through here; the sessions go through kqtest::run_script. The
// exit status comes back through the pointer, so it must be checked after the call.
std::string run(const std::string& cmd, int* status) { return kqtest::run_command(cmd, status); }

}  // namespace

TEST(HostSession, ThePopupExampleRuns) {
  FreshRoot root(true);
  std::ifstream in(std::string(KQ_SOURCE_DIR) + "/examples/popup.kqs");
  std::string session((std::istreambuf_iterator<char>(in)), {});
  const std::string svg = (root.path() / "tree.svg").string();
  // The example names its picture relatively. Swapping in a path under root fixes where the test
  // finds it. The assertion has to come before replace, which throws std::out_of_range when given
  // npos.
  const std::size_t at = session.find("pop-svg 67 tree.svg");
  ASSERT_NE(at, std::string::npos);
  session.replace(at, std::string("pop-svg 67 tree.svg").size(), "pop-svg 67 " + svg);
  const auto file = root.path() / "popup.kqs";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before kqhost opens it.
  std::ofstream(file) << session;
  int status = -1;
  const std::string out = kqtest::run_script(file.string(), root.path().string(), &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "pop event dropped 67/4 detail=0: object greyed\npop event 67/2 type=7 detail=13 line=3\n",
      "chosen line 3 \"2  BOLT-M8.2\"\n",
      "lines=4 chosen=1 top=1 highlights=1,3\n",
      "pop event dropped 67/5 detail=0: window not made\nattn 6 (queue empty)\n",
      "pop events 67/2 13\nattn 6 (queue empty)\npop close 67\ntext block 8 closed\nwinadmin 0x10001 -> 6\n",
      "winadmin 0x20000 -> 3003\n",
      "pop failed DLM_pop_MakeWindow(65)\ntext block 8 closed\nwinadmin 0x100001 -> 3003\n",
      "dialog 7/3002 set=4 default=4 -> 1\nmsg C_subcore_msgflg(9)\n",
      "dialog 7/3001 not shown\nmsg clear-line 2\nmsg clear-line 3\nmsg 7/30 []\nattn 4 number=0\nmsg clear 7/30\n",
      "parts-error 3 -> 6\n",
  };
  kqtest::expect_all(out, expected);
  // The picture has the window's frame size.
  EXPECT_EQ(run("identify -format '%wx%h' '" + svg + "'", &status), "600x400");
  EXPECT_EQ(status, 0);
  // Every object's text fits its object (the fixed-pitch font advances 0.6 of its size),
  // and a button's label is centred in it.
  std::ifstream pic(svg);
  const std::string picture((std::istreambuf_iterator<char>(pic)), {});
  // Groups 1 to 4 are the rectangle's x, y, width and height, 5 its fill, 6 the text's x, 7 the
  // font size, 8 the anchor and 9 the label. A rectangle counts as an object only when its text
  // element is on the very next line. The lazy [^>]*? matters: a greedy one would swallow the
  // anchor and leave group 8 unmatched even on centred text. The anchor must also be the last
  // attribute before the bracket.
  const std::regex object(R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="([^"]+)"[^>]*/>\n<text x="(\d+)" y="\d+" font-size="(\d+)"[^>]*?( text-anchor="middle")?>([^<]*)</text>)re");
  int buttons = 0, objects = 0;
  for (std::sregex_iterator it(picture.begin(), picture.end(), object), end; it != end; ++it) {
    const std::smatch& m = *it;
    const int x = std::stoi(m[1]), w = std::stoi(m[3]), tx = std::stoi(m[6]), size = std::stoi(m[7]);
    const std::string text = m[9];
    ++objects;
    // At size 10 a label of 12 characters takes 0.6 * 10 * 12 = 72 units, so its rectangle must be
    // at least 72 wide. The label is counted as written in the SVG, so an entity such as &amp;
    // counts as five characters.
    EXPECT_LE(0.6 * size * static_cast<double>(text.size()), w) << text;
    // The fill colour alone tells a button from the other objects, so a change of the button
    // colour has to be made here too.
    if (m[5] == "#cccccc") {
      ++buttons;
      EXPECT_TRUE(m[8].matched) << text;
      // The half is an integer division: x 10 and width 75 give 10 + 37 = 47.
      EXPECT_EQ(tx, x + w / 2) << text;
    }
  }
  // Without these two counts a picture that the pattern no longer matches would pass, since the
  // loop would check nothing.
  EXPECT_GT(objects, 0) << picture;
  EXPECT_GT(buttons, 0) << picture;
}

TEST(HostSession, PopupActionsRefuseMalformedLines) {
  FreshRoot root(true);
  const char* bad[] = {"pop make", "pop label 67 1", "pop flag 67 4 colour 1", "attn popup 67 2", "wait",
                       "winadmin 0x10001 1 2", "pop nosuch 1 2"};
  // Each line gets a session of its own because a session stops at its first failing line; in one
  // shared file only the first would be tried. It also makes the expected position bad.kqs:1 for
  // every case.
  for (const char* line : bad) {
    const auto file = root.path() / "bad.kqs";
    std::ofstream(file) << line << "\n";
    int status = -1;
    const std::string out = kqtest::run_script(file.string(), root.path().string(), &status);
    EXPECT_EQ(status, 1) << line << "\n" << out;
    EXPECT_NE(out.find("bad.kqs:1"), std::string::npos) << line << "\n" << out;
  }
}
