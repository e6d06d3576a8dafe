// kqdraft's start: the command line as a person types it, the working copy of the
// product folder in the data folder, and the first session handed over to the window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "draft_fixture.h"
#include "host/kqdraft/draft_start.h"
#include "host/kqdraft/window.h"
#include "host/kqdraft/drawing_area.h"
#include "support/run_command.h"

#include <QTest>

namespace {

namespace fs = std::filesystem;
// Adds nothing to DraftFixture; it only gives the first session tests a suite name of their own.
class KqdraftStart : public kqdraft_test::DraftFixture {};

// The leading assignment sets Qt's offscreen platform for this one run, so no display is needed.
// args is pasted in unquoted, so a path with a space in it would arrive as two arguments.
std::string kqdraft(const std::string& args, int* status) {
  return kqtest::run_command("QT_QPA_PLATFORM=offscreen " KQ_BINARY_DIR "/bin/kqdraft " + args, status);
}

TEST(KqdraftProgram, AnswersItsOptionsAndRefusesABadCommandLineWithStatus2) {
  // The process id keeps two test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("kqdraft-cli-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "plain-file") << "not a folder\n";
  // says is looked for as a part of the output, not compared with all of it: "kqdraft 1." holds
  // whatever follows the dot.
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  // one.kqs and two.kqs are never made, so their row expects the count of sessions to be refused
  // rather than a file that cannot be opened. The last two rows tell a path that does not exist
  // from one that is a plain file.
  const Case cases[] = {
      {"--help", 0, "usage: kqdraft [--root DIR] [SESSION]"},
      {"-h", 0, "usage: kqdraft [--root DIR] [SESSION]"},
      {"--version", 0, "kqdraft 1."},
      {"--bogus", 2, "unknown option --bogus"},
      {"--root", 2, "--root needs a folder"},
      {"--root " + dir.string() + " one.kqs two.kqs", 2, "one session only"},
      {"--root " + (dir / "absent").string(), 2, "cannot be used: no such folder"},
      {"--root " + (dir / "plain-file").string(), 2, "cannot be used: not a folder"},
  };
  for (const Case& c : cases) {
    // -1 matches neither 0 nor 2, so a status that was never filled in fails the case.
    int status = -1;
    const std::string out = kqdraft(c.args, &status);
    EXPECT_EQ(status, c.status) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
  fs::remove_all(dir);
}

TEST(KqdraftProgram, AFolderThatCannotBeListedIsRefusedWithStatus2) {
  // Root is not held back by permission bits, so mode 0 would not lock the folder.
  if (::geteuid() == 0) GTEST_SKIP() << "run as root: every folder can be listed";
  const fs::path dir = fs::temp_directory_path() / ("kqdraft-locked-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0);
  int status = -1;
  const std::string out = kqdraft("--root " + dir.string(), &status);
  ::chmod(dir.c_str(), 0700);
  // This comes after the mode is put back to 0700, because a folder has to be listed before it can
  // be removed.
  fs::remove_all(dir);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("cannot be read"), std::string::npos) << out;
}

TEST(KqdraftWorkingCopy, TheDataFolderFollowsXdgDataHomeWhenAbsoluteElseHome) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The value is copied because the setenv calls below may overwrite what getenv pointed to.
  // Afterwards the pointer serves only to tell whether the variable was set.
  const std::string saved_xdg = xdg ? xdg : "";
  const char* home = std::getenv("HOME");
  const std::string saved_home = home ? home : "";
  setenv("HOME", "/home/draughtsman", 1);
  setenv("XDG_DATA_HOME", "/data/person", 1);
  EXPECT_EQ(kq::draft::data_folder(), "/data/person/kqdraft");
  setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored, as the convention says
  EXPECT_EQ(kq::draft::data_folder(), "/home/draughtsman/.local/share/kqdraft");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(kq::draft::data_folder(), "/home/draughtsman/.local/share/kqdraft");
  unsetenv("HOME");
  // With neither variable there is no place to derive, and the result is an empty name.
  EXPECT_EQ(kq::draft::data_folder(), "");
  // Both variables are unset by now, so one that was missing at the start needs nothing done and
  // stays missing.
  if (xdg) setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
  if (home) setenv("HOME", saved_home.c_str(), 1);
}

TEST(KqdraftWorkingCopy, IsCopiedOnTheFirstStartAndKeptAsThePersonLeftItAfter) {
  const fs::path dir = fs::temp_directory_path() / ("kqdraft-copy-" + std::to_string(::getpid()));
  // A folder left by an earlier run with the same process id would make the first call below look
  // like a second start.
  fs::remove_all(dir);
  // Neither "data" nor "kqdraft" exists yet, so the call has to make the parent folder too.
  const std::string folder = (dir / "data" / "kqdraft").string();
  std::string why;
  ASSERT_TRUE(kq::draft::make_working_copy(folder, KQ_SOURCE_DIR "/share", why)) << why;
  EXPECT_TRUE(fs::exists(fs::path(folder) / "dlg" / "windows.dlg"));
  EXPECT_TRUE(kq::host::product_root_readable(folder, why)) << why;
  // No half copy is left beside it.
  for (const auto& e : fs::directory_iterator(dir / "data")) EXPECT_EQ(e.path().filename(), "kqdraft");
  // The person's own change survives the next start.
  std::ofstream(fs::path(folder) / "my-drawing.txt") << "mine\n";
  // Taking a shipped file away shows that the second call does not fill gaps: the file must still
  // be missing afterwards.
  fs::remove(fs::path(folder) / "dlg" / "windows.dlg");
  ASSERT_TRUE(kq::draft::make_working_copy(folder, KQ_SOURCE_DIR "/share", why)) << why;
  EXPECT_TRUE(fs::exists(fs::path(folder) / "my-drawing.txt"));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "dlg" / "windows.dlg"));
  // A data folder that cannot be made is said, not taken.
  std::ofstream(dir / "blocker") << "a file where a folder should be\n";
  // The path leads through a plain file, so making the folder fails for root as well, which a
  // permission bit would not ensure.
  EXPECT_FALSE(kq::draft::make_working_copy((dir / "blocker" / "kqdraft").string(), KQ_SOURCE_DIR "/share", why));
  EXPECT_NE(why.find("cannot make"), std::string::npos) << why;
  // The empty name is what data_folder() returns when neither variable is set.
  EXPECT_FALSE(kq::draft::make_working_copy("", KQ_SOURCE_DIR "/share", why));
  fs::remove_all(dir);
}

TEST_F(KqdraftStart, TheDefaultStartUpStartsTheSystemAndOpensAnActiveModel) {
  // An empty session name asks for the default start. The commands below run in the same ctx_, so
  // the test stops here if it fails.
  ASSERT_EQ(kq::draft::run_first_session(ctx_, ""), 0) << ctx_.last_error;
  EXPECT_EQ(run("model-check 1"), 0) << ctx_.last_error;
  EXPECT_EQ(run("line 0 0 10 10"), 0) << ctx_.last_error;
}

TEST_F(KqdraftStart, AFailedSessionHandsOverWithItsErrorShown) {
  // The unknown action stands on the fifth line, hence ":5:" in the error. The lines before it
  // open the model that is checked afterwards.
  const std::string file = session("dm-open\nstart\nmodel-open\nmodel-active 1\nno-such-action 1 2\nline 0 0 1 1\n");
  EXPECT_NE(kq::draft::run_first_session(ctx_, file), 0);
  EXPECT_NE(ctx_.last_error.find(file + ":5: unknown action \"no-such-action\""), std::string::npos)
      << ctx_.last_error;
  // The lines before the failure did their work: the model is there to draw in.
  EXPECT_EQ(run("model-check 1"), 0);
  kq::draft::MainWindow window(ctx_);
  window.show_error(QString::fromStdString(ctx_.last_error));
  window.show();
  EXPECT_TRUE(window.message_area()->toPlainText().contains("unknown action"));
  EXPECT_TRUE(window.status_text().contains(":5:"));
}

}  // namespace

namespace {

class KqdraftMainDrawing : public kqdraft_test::DraftFixture {};

// scripts/run --window starts kqdraft on this session: the main job's plan is drawn.
TEST_F(KqdraftMainDrawing, TheWindowSessionStartsTheSystemAndDrawsTheMainJobsPlan) {
  ASSERT_EQ(kq::draft::run_first_session(ctx_, KQ_SOURCE_DIR "/examples/window.kqs"), 0) << ctx_.last_error;
  kq::draft::MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const kq::draft::DisplayList& list = window.drawing()->list();
  // The same elements model-svg draws: the walls, the curved and polyline walls, the
  // partition with its door, the spur and the column.
  EXPECT_EQ(list.elements, 9);
  // The count is checked by two routes, the window's display list and the model-svg report, so a
  // change in only one of them is noticed.
  ASSERT_EQ(run("model-svg " + (dir_ / "plan.svg").string()), 0);
  EXPECT_NE(said().find("drew 9 elements of model 1"), std::string::npos) << said();
  EXPECT_NEAR(list.box[0], 0, 1e-9);
  EXPECT_NEAR(list.box[1], 0, 1e-9);
  // The near corner is fixed at 0, 0, but the far one has only a lower bound: a box reaching 104
  // by 63 passes, one reaching 99 does not.
  EXPECT_GE(list.box[2], 100);
  EXPECT_GE(list.box[3], 60);
}

}  // namespace
