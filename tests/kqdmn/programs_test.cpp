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

std::string output_of(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  int rc = ::pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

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

TEST_F(FrontEnd, TheRealWindowsShowUnderAnXServer) {
  no_password_mode();  // no log-on dialog: the main and target windows come up at once
  write_store();
  const fs::path outdir = fs::path(KQ_BINARY_DIR) / "test-output";
  fs::create_directories(outdir);
  const fs::path shot = outdir / "kqdmn_screen.png";
  fs::remove(shot);
  const fs::path script = root / "show.sh";
  std::ofstream(script) << "set -u\n"
                           "unset QT_QPA_PLATFORM\n"
                           "cd /\n"
                           "KQ_ROOT='" << root.string() << "' '" << KQ_BINARY_DIR << "/bin/KQDMN' &\n"
                           "pid=$!\n"
                           "found=''\n"
                           "for i in $(seq 1 100); do\n"
                           "  m=$(xdotool search --name 'KQDMN - Drawing manager' 2>/dev/null | head -1)\n"
                           "  t=$(xdotool search --name '^Targets$' 2>/dev/null | head -1)\n"
                           "  if [ -n \"$m\" ] && [ -n \"$t\" ]; then found=yes; break; fi\n"
                           "  sleep 0.1\n"
                           "done\n"
                           "sleep 1\n"
                           "import -window root '" << shot.string() << "'\n"
                           "kill $pid; wait $pid 2>/dev/null\n"
                           "echo \"windows=${found:-no}\"\n";
  int status = -1;
  const std::string out =
      output_of("xvfb-run -a -s '-screen 0 1280x1024x24' sh '" + script.string() + "' 2>&1", &status);
  EXPECT_NE(out.find("windows=yes"), std::string::npos) << out;
  ASSERT_TRUE(fs::exists(shot)) << out;
  // Not blank: the screen holds more than a handful of colours and real contrast.
  const std::string colours = output_of("identify -format '%k' '" + shot.string() + "'");
  EXPECT_GT(std::atoi(colours.c_str()), 8) << colours;
  const std::string spread = output_of("convert '" + shot.string() + "' -colorspace Gray -format '%[fx:standard_deviation]' info:");
  EXPECT_GT(std::atof(spread.c_str()), 0.05) << spread;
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
