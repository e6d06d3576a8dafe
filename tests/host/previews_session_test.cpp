// kqhost end to end: the previews example session, checked on its output, and the
// preview actions refusing malformed lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, ThePreviewsExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "parts-previews.kqs", &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "pop draw-parms 71/3 centre 4 5 scale 40\n",  // 80 per cent of 780 x 500 over 8 x 10
      "preview 0x40002 -> 0\n",
      "pop label 71/8 \"The description cannot be shown.\"\n",
      "preview 0x40001 -> 3001\n",
      "preview 0x40002 -> 3003\n",
      "pop picture 127/1 8 marked\n",
      "call C_parts_sethdsty(9) model 1\n",
      "hd-style -> 0, style 9\n",
      "pop draw-parms 73/5 centre 4 5 scale 38.4\n",  // the full preview fitted to 80 per cent of 780 x 480
      "window 73 drawn to full_fit.svg\n",
      "pop draw-parms 73/5 centre 3 4 scale 38.4\n",  // moved to the point
      "window 73 drawn to full_moved.svg\n",
      "pop draw-parms 73/5 centre 4 5 scale 48\n",  // framed over the whole part
      "window 73 drawn to full_framed.svg\n",
      "pop label 73/2 \"Pick the second corner of the box.\"\n",  // the box's second corner asked for
      "call C_disp_bright(2, 1, 73)\n",  // the box over the bottom line takes it, highlighted
      "window 73 drawn to full_group.svg\n",
      "call C_disp_bright(1, 1, 73)\n",  // back to normal when the yes key ends the group
      "preview 0x40008 -> 0\n",
      "call C_disp_bright(2, 1, 169)\n",  // the dimension picked
      "call C_fkpd_restall() 2\n",        // the recomputation taken back: both changes restored
      "preview 0x800002 -> 3001\n",
  };
  kqtest::expect_all(out, expected);
  EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
  // The part's drawn pixels inside area 5 (within its outline, one title bar, 18, below
  // its place in the window): 80 per cent of the height after the fit, all of it after
  // the frame.
  struct Span {
    const char* svg;
    int lo, hi;
  } spans[] = {{"full_fit.svg", 380, 390}, {"full_moved.svg", 300, 476}, {"full_framed.svg", 475, 476}};
  for (const Span& sp : spans) {
    const std::string wh = kqtest::run_command("convert '" + (root.path() / sp.svg).string() +
                                                   "' -crop 776x476+12+82 +repage -fuzz 20% -trim -format '%h' info: 2>&1",
                                               &status);
    EXPECT_EQ(status, 0) << sp.svg << ": " << wh;
    const int h = std::atoi(wh.c_str());
    EXPECT_GE(h, sp.lo) << sp.svg;
    EXPECT_LE(h, sp.hi) << sp.svg;
  }
  // The driven line (model y -4, window row 391, picture row 409 under the title bar) in
  // the parametric preview's area: 10 units at scale 44.8 while the keyed value waits, 6
  // after the recomputation, 10 again once it is taken back.
  struct Line {
    const char* svg;
    int width;
  } lines[] = {{"pd_changed.svg", 449}, {"pd_undone.svg", 449}, {"pd_recomputed.svg", 270}, {"pd_taken_back.svg", 449}};
  for (const Line& l : lines) {
    const std::string w = kqtest::run_command("convert '" + (root.path() / l.svg).string() +
                                                  "' -crop 556x4+12+408 +repage -fuzz 20% -trim -format '%w' info: 2>&1",
                                              &status);
    EXPECT_EQ(status, 0) << l.svg << ": " << w;
    EXPECT_NEAR(std::atoi(w.c_str()), l.width, 2) << l.svg;
  }
  // The box group's highlight: only the bottom line is red, 8 units at scale 48.
  const std::string red = kqtest::run_command("convert '" + (root.path() / "full_group.svg").string() +
                                                  "' -fuzz 20% -fill white +opaque red -trim -format '%w %h' info: 2>&1",
                                              &status);
  EXPECT_EQ(status, 0) << red;
  EXPECT_EQ(red, "384 1") << red;
}

TEST(HostSession, PreviewActionsRefuseMalformedLines) {
  FreshRoot root(true);
  const char* bad[] = {"pop-png 71", "preview 0x40002", "area-pick 127 1 0", "area-point 73 5 1", "pd-param W",
                       "pd-flags 0 1 0 0", "pd-dim 1 2 3", "pd-part 1"};
  for (const char* line : bad) {
    const auto file = root.path() / "bad.kqs";
    std::ofstream(file) << line << "\n";
    int status = -1;
    const std::string out = kqtest::run_script(file.string(), root.path().string(), &status);
    EXPECT_NE(status, 0) << line << "\n" << out;
  }
}
