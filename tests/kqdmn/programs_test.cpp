// The built programs end to end: kqdmnrun runs the example session, and KQDMN shows
// its real windows on an X server (Xvfb), found with xdotool and photographed with
// ImageMagick. The picture is kept in the build's test-output folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

using kqtest::output_of;

}  // namespace

TEST_F(FrontEnd, TheExampleSessionRunsOnACopyOfTheProductFolder) {
  fs::copy(fs::path(KQ_SOURCE_DIR) / "share", root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  int status = -1;
  const std::string out = output_of(std::string(KQ_BINARY_DIR) + "/bin/kqdmnrun " + KQ_SOURCE_DIR +
                                        "/examples/kqdmn/startup.kqs '" + root.string() + "' 2>&1",
                                    &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("ok line 0 \"    Vol    Grp    User   Drawing\""), std::string::npos);
  EXPECT_NE(out.find("the front end is still up"), std::string::npos);
  EXPECT_EQ(out.find("KQADMIN"), std::string::npos);  // the password never shows
  // A session whose start-up ends early still ends with status 0.
  std::ofstream(root / "early.kqs") << "fail MKQD_mkqd_init\nstart\necho after\n";
  const std::string early = output_of(std::string(KQ_BINARY_DIR) + "/bin/kqdmnrun '" + (root / "early.kqs").string() +
                                          "' '" + root.string() + "' 2>&1",
                                      &status);
  EXPECT_EQ(status, 0) << early;
  EXPECT_NE(early.find("front end ended before its event loop"), std::string::npos);
}

// The log-on is typed on the real windows: a click into each field, the keys typed
// with xdotool, a click on OK. The pictures: the log-on window before and after the
// password was typed (the field shows only that something was typed), then the main
// and target windows once the log-on went through.
TEST_F(FrontEnd, TheTargetsExampleAddsThroughBothDialogsAndShowsTheResult) {
  fs::copy(fs::path(KQ_SOURCE_DIR) / "share", root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  int status = -1;
  const std::string out = output_of("cd '" + root.string() + "' && " + KQ_BINARY_DIR + "/bin/kqdmnrun " +
                                        KQ_SOURCE_DIR + "/examples/kqdmn/targets.kqs '" + root.string() + "' 2>&1",
                                    &status);
  EXPECT_EQ(status, 0) << out;
  // One target from the single selection, U1's six drawings from the multiple one.
  EXPECT_NE(out.find("collected 7"), std::string::npos) << out;
  for (const char* png : {"targets.png", "target-list.png"}) {
    const std::string size = output_of("identify -format '%w %h' '" + (root / png).string() + "' 2>&1");
    EXPECT_GT(std::atoi(size.c_str()), 100) << png << ": " << size;
  }
  EXPECT_EQ(out.find("KQADMIN"), std::string::npos);
}

TEST_F(FrontEnd, TheCommandsExampleListsFlagsAndSavesARequestFileTheBatchReads) {
  fs::copy(fs::path(KQ_SOURCE_DIR) / "share", root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  int status = -1;
  const std::string out = output_of("cd '" + root.string() + "' && " + KQ_BINARY_DIR + "/bin/kqdmnrun " +
                                        KQ_SOURCE_DIR + "/examples/kqdmn/commands.kqs '" + root.string() + "' 2>&1",
                                    &status);
  ASSERT_EQ(status, 0) << out;
  const std::string flagged = output_of("sqlite3 '" + (root / "kqdm.db").string() +
                                        "' \"SELECT rtrim(CAST(name AS TEXT)) FROM drawings WHERE protect = 3 ORDER BY name\"");
  EXPECT_EQ(flagged, "A1\nC1\nC2\n");  // C2 was read only before
  const std::string copies = output_of("sqlite3 '" + (root / "kqdm.db").string() +
                                       "' \"SELECT rtrim(CAST(name AS TEXT)) FROM drawings WHERE CAST(usr AS TEXT) = 'U2' "
                                       "ORDER BY name\"");
  EXPECT_EQ(copies, "A1\nC1\n");
  // The saved targets, given to the batch program, reach the same two drawings.
  const std::string batch = output_of("cd '" + root.string() + "' && KQ_ROOT='" + root.string() + "' '" +
                                          KQ_BINARY_DIR + "/bin/dwgflag' QUE=targets.que OPT=RW ID=ADMIN,KQADMIN 2>&1",
                                      &status);
  EXPECT_EQ(status, 0) << batch;
  EXPECT_NE(batch.find("V1  :G1  ,U1    :A1  Reset protected flag\nV1  :G2  ,U3    :C1  Reset protected flag\n\n 2 Drawing(s)"),
            std::string::npos)
      << batch;
}

// Out through ombrel as the administrator and back in as the clerk: GNU tar lists the
// archive, and the drawings the session deleted are in the store again as they were.
TEST_F(FrontEnd, TheTranslateExampleExportsAndImportsUnderAnotherAccount) {
  fs::copy(fs::path(KQ_SOURCE_DIR) / "share", root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string db = "sqlite3 '" + (root / "kqdm.db").string() + "' ";
  const std::string rows = "\"SELECT vol_no, CAST(grp AS TEXT), CAST(usr AS TEXT), rtrim(CAST(name AS TEXT)), protect FROM drawings "
                           "WHERE rtrim(CAST(name AS TEXT)) IN ('A1', 'A2') ORDER BY name\"";
  int status = -1;
  output_of(std::string(KQ_BINARY_DIR) + "/bin/kqdmadmin '" + root.string() + "' init 2>&1");
  const std::string before = output_of(db + rows);
  ASSERT_EQ(before, "1|G1|U1|A1|1\n1|G1|U1|A2|1\n");
  const std::string out = output_of("cd '" + root.string() + "' && " + KQ_BINARY_DIR + "/bin/kqdmnrun " +
                                        KQ_SOURCE_DIR + "/examples/kqdmn/translate.kqs '" + root.string() + "' 2>&1",
                                    &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("exported V1  :G1  ,U1    :A1\nexported V1  :G1  ,U1    :A2"), std::string::npos) << out;
  EXPECT_NE(out.find("V1  :G1  ,U1    :A2  done"), std::string::npos) << out;  // deleted
  EXPECT_NE(out.find("imported V1  :G1  ,U1    :A1\nimported V1  :G1  ,U1    :A2"), std::string::npos) << out;
  EXPECT_EQ(out.find("KQADMIN"), std::string::npos);
  EXPECT_EQ(output_of(db + rows), before);
  const std::string listing = output_of("tar -tf '" + (root / "drawings.tar").string() + "' 2>&1");
  EXPECT_EQ(listing, "ombrel.idx\nD0001.dwg\nD0002.dwg\n");
}

TEST_F(FrontEnd, TheRealWindowsLogOnByTypingUnderAnXServer) {
  write_store();
  const fs::path outdir = fs::path(KQ_BINARY_DIR) / "test-output";
  fs::create_directories(outdir);
  const fs::path before = outdir / "kqdmn_logon_empty.png", masked = outdir / "kqdmn_logon_masked.png",
                 screen = outdir / "kqdmn_screen.png", targets = outdir / "kqdmn_targets.png";
  for (const fs::path& p : {before, masked, screen, targets}) fs::remove(p);
  const fs::path log = root / "kqdmn.log";
  const fs::path script = root / "show.sh";
  // The waits allow for a loaded machine (the suite runs in parallel): up to 30 s for
  // each window to come up, a second for the log-on window to settle.
  // Objects of the log-on window (mkqd.res window 1): the user id field at 120,12
  // (200 x 26), the password field at 120,48, OK at 90,120 (110 x 30).
  std::ofstream(script) << "set -u\n"
                           "unset QT_QPA_PLATFORM\n"
                           "cd /\n"
                           "KQ_ROOT='" << root.string() << "' '" << KQ_BINARY_DIR << "/bin/KQDMN' >'" << log.string()
                        << "' 2>&1 &\n"
                           "pid=$!\n"
                           "wait_for() { for i in $(seq 1 300); do w=$(xdotool search --name \"$1\" 2>/dev/null | head -1);"
                           " if [ -n \"$w\" ]; then echo $w; return; fi; sleep 0.1; done; }\n"
                           "l=$(wait_for '^Log on to the drawing manager$')\n"
                           "[ -n \"$l\" ] || { echo logon=no; kill $pid; exit 0; }\n"
                           "sleep 1\n"
                           "xdotool mousemove --window $l 220 25 click 1; sleep 0.2\n"
                           "xdotool type --delay 40 ADMIN; sleep 0.2\n"
                           "xdotool mousemove --window $l 220 61 click 1; sleep 0.3\n"
                           "import -window $l '" << before.string() << "'\n"
                           "xdotool type --delay 40 KQADMIN; sleep 0.3\n"
                           "import -window $l '" << masked.string() << "'\n"
                           "xdotool mousemove --window $l 145 135 click 1\n"
                           "m=$(wait_for 'KQDMN - Drawing manager')\n"
                           "t=$(wait_for '^Targets$')\n"
                           "sleep 1\n"
                           "[ -n \"$t\" ] && import -window $t '" << targets.string() << "'\n"
                           "import -window root '" << screen.string() << "'\n"
                           "kill $pid; wait $pid 2>/dev/null\n"
                           "echo \"logon=yes windows=${m:+yes}${t:+yes}\"\n";
  int status = -1;
  const std::string out =
      kqtest::under_xvfb(script.string(), &status);
  ASSERT_NE(out.find("logon=yes"), std::string::npos) << out;
  EXPECT_NE(out.find("windows=yesyes"), std::string::npos) << out;
  for (const fs::path& p : {before, masked, targets, screen}) ASSERT_TRUE(fs::exists(p)) << p << "\n" << out;
  auto im = [](const std::string& args) { return output_of("convert " + args + " 2>/dev/null"); };
  // The password field (120,48 200x26, inside its frame) changed when the password was
  // typed, and the user id field did not.
  auto crop_difference = [&](const char* geometry) {
    return output_of("compare -metric AE '" + before.string() + "[" + geometry + "]' '" + masked.string() + "[" +
                     geometry + "]' null: 2>&1");
  };
  EXPECT_GT(std::atof(crop_difference("196x22+122+50").c_str()), 20) << "the password field shows nothing typed";
  EXPECT_EQ(std::atof(crop_difference("196x22+122+14").c_str()), 0) << "the user id field changed";
  // The target window and the screen show their contents, not a blank.
  for (const fs::path& p : {targets, screen}) {
    const std::string colours = output_of("identify -format '%k' '" + p.string() + "'");
    EXPECT_GT(std::atoi(colours.c_str()), 8) << p << colours;
    const std::string spread = im("'" + p.string() + "' -colorspace Gray -format '%[fx:standard_deviation]' info:");
    EXPECT_GT(std::atof(spread.c_str()), 0.05) << p << spread;
  }
  // Nothing the program wrote shows the password.
  std::ifstream in(log);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written.find("KQADMIN"), std::string::npos);
}

TEST(Layering, OnlyTheFrontEndNeedsTheToolkitAndItNeedsNoLibraryOfTheSet) {
  auto needed = [](const std::string& program) {
    return output_of("readelf -d '" + std::string(KQ_BINARY_DIR) + "/bin/" + program + "' | grep NEEDED");
  };
  const std::string front = needed("KQDMN");
  EXPECT_NE(front.find("libkqplat_uiloom.so"), std::string::npos) << front;
  EXPECT_NE(front.find("libkqplat_dmui.so"), std::string::npos) << front;
  for (const char* set_library : {"libKQINCL", "libKQIN", "libKQMLT", "libKQ2R01", "libKQPARTS1"})
    EXPECT_EQ(front.find(set_library), std::string::npos) << set_library;
  for (const char* batch : {"dwgflag", "dwgpurge", "dwgretitle"}) {
    const std::string n = needed(batch);
    EXPECT_EQ(n.find("Qt6"), std::string::npos) << batch << ": " << n;
    EXPECT_EQ(n.find("uiloom"), std::string::npos) << batch;
  }
}

// On a real X server of 1280 x 1024: the main window, the target window, five result
// windows and a modal dialog shown twice all lie whole on the screen, by the toolkit's
// geometry and by what the X server itself reports (xwininfo). The screen with three
// results is kept in the test-output folder.
TEST_F(FrontEnd, UnderAnXServerEveryWindowLiesWholeOnTheScreen) {
  fs::copy(fs::path(KQ_SOURCE_DIR) / "share", root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path outdir = fs::path(KQ_BINARY_DIR) / "test-output";
  fs::create_directories(outdir);
  const fs::path shot = outdir / "kqdmn_three_results.png";
  fs::remove(shot);
  std::ofstream(root / "placement.kqs") << "answer type 1 ADMIN\nanswer type 2 KQADMIN\nanswer window 3\nstart\n"
                                           "answer type 1 A1\nanswer window 4\nactivate 2 1\n"
                                           "choose 1 29\nchoose 1 29\nchoose 1 29\npause 500\n"
                                           "screenshot " << shot.string() << "\n"
                                           "choose 1 29\nchoose 1 29\n"
                                           "answer window 5\nchoose 1 32\nanswer window 5\nchoose 1 32\n"
                                           "expect-on-screen\necho windows-listed\npause 4000\n"
                                           // Log on again after the person moved the main window.
                                           "answer type 1 ADMIN\nanswer type 2 KQADMIN\nanswer window 3\nchoose 1 27\n"
                                           "echo logged-on-again\nexpect-on-screen\n";
  const fs::path log = root / "run.log", script = root / "place.sh";
  // The X server's own view of each window listed, while the session pauses.
  std::ofstream(script) << "unset QT_QPA_PLATFORM\n"
                           "'" << KQ_BINARY_DIR << "/bin/kqdmnrun' --show '" << (root / "placement.kqs").string()
                        << "' '" << root.string() << "' >'" << log.string() << "' 2>&1 &\n"
                           "pid=$!\n"
                           "for i in $(seq 1 600); do grep -q windows-listed '" << log.string()
                        << "' && break; sleep 0.1; done\n"
                           "grep -o 'window [0-9]* at .* id 0x[0-9a-f]*' '" << log.string()
                        << "' | while read -r _ n _ _ _ _ id; do\n"
                           "  xwininfo -id $id | awk -v n=$n '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}"
                           " /Width:/{w=$2} /Height:/{h=$2} /Map State/{m=$3} END{print \"xwin\", n, x, y, w, h, m}'\n"
                           "done\n"
                           "main=$(grep -o 'window 1 at .* id 0x[0-9a-f]*' '" << log.string() << "' | head -1 | awk '{print $NF}')\n"
                           "xdotool windowmove $main 300 200\n"
                           "wait $pid; echo status=$?\n"
                           "cat '" << log.string() << "'\n";
  int status = -1;
  const std::string out = kqtest::under_xvfb(script.string(), &status);
  ASSERT_NE(out.find("status=0"), std::string::npos) << out;
  EXPECT_NE(out.find("ok every shown window on the 1280x1024 screen"), std::string::npos) << out;
  // Main, target, five results.
  std::size_t xwins = 0;
  for (std::size_t at = out.find("xwin "); at != std::string::npos; at = out.find("xwin ", at + 1)) {
    int n = 0, x = -1, y = -1, w = 0, h = 0;
    char state[32] = {};
    ASSERT_EQ(std::sscanf(out.c_str() + at, "xwin %d %d %d %d %d %31s", &n, &x, &y, &w, &h, state), 6) << out;
    SCOPED_TRACE(out.substr(at, out.find('\n', at) - at));
    EXPECT_STREQ(state, "IsViewable");
    EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 1024);
    ++xwins;
  }
  EXPECT_EQ(xwins, 7u) << out;
  // The log-on again keeps the main window where the person moved it.
  const std::size_t again = out.find("logged-on-again");
  ASSERT_NE(again, std::string::npos) << out;
  const std::size_t main_at = out.find("window 1 at ", again);
  ASSERT_NE(main_at, std::string::npos) << out;
  int mx = -1, my = -1;
  ASSERT_EQ(std::sscanf(out.c_str() + main_at, "window 1 at %d,%d", &mx, &my), 2);
  EXPECT_EQ(mx, 300) << out.substr(main_at, 80);
  EXPECT_EQ(my, 200);
  // The flags dialog, both times placed whole on the screen.
  std::size_t dialogs = 0;
  for (std::size_t at = out.find("placed window 4 at "); at != std::string::npos;
       at = out.find("placed window 4 at ", at + 1)) {
    int x = -1, y = -1, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "placed window 4 at %d,%d %dx%d", &x, &y, &w, &h), 4);
    EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 1024) << x << "," << y;
    ++dialogs;
  }
  EXPECT_EQ(dialogs, 2u) << out;
  ASSERT_TRUE(fs::exists(shot)) << out;
  const std::string size = output_of("identify -format '%w %h' '" + shot.string() + "' 2>&1");
  EXPECT_EQ(size, "1280 1024");
}
