// kqraster session end to end: the raster editing example runs on the sample sheet, and
// ImageMagick judges its PNGs: undo gives back the imported sheet, redo the edit, and
// the last stage is the edit turned a quarter counter-clockwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs a shell line and returns what it printed. The 2>&1 binds to the last command of the line,
// so it catches the messages of kqraster after "cd ... &&" and of compare at the end of a pipe.
// The status is the raw pclose value, good for a test against 0 but not an exit code.
std::string run(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  *status = ::pclose(p);
  return out;
}

// ImageMagick's count of differing pixels ("-1" when the comparison could not run).
long differing(const fs::path& a, const fs::path& b, const std::string& op = "") {
  int status = 0;
  // The operators act on the first image only, before the pipe, so the caller turns or crops a to
  // match b. compare prints its count on stderr, which run() joins to the output, and null: drops
  // the difference picture. The status goes unused because compare also exits non-zero when the
  // images merely differ.
  const std::string out = run("convert " + a.string() + " " + op + " png:- | compare -metric AE - " +
                                  b.string() + " null:",
                              &status);
  char* end = nullptr;
  const long n = std::strtol(out.c_str(), &end, 10);
  // With no leading number, strtol leaves end at the start. The -1 then fails both kinds of check
  // used below, "equals 0" and "greater than n".
  return end == out.c_str() ? -1 : n;
}

}  // namespace

TEST(RastSession, ExampleUndoesRedoesAndTurns) {
  // The process id keeps parallel runs apart, and the removal clears what an earlier run with the
  // same id may have left, since copy_file fails on an existing target.
  const fs::path dir = fs::temp_directory_path() / ("kq_rastsession_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "share/v1/RASTER");
  fs::create_directories(dir / "examples");
  const fs::path src = KQ_SOURCE_DIR;
  fs::copy_file(src / "share/v1/RASTER/SHEET.RST", dir / "share/v1/RASTER/SHEET.RST");
  fs::copy_file(src / "examples/raster_edit.kqs", dir / "examples/raster_edit.kqs");
  int status = 0;
  // The session runs inside the copied tree, so the script's relative paths find the sheet there
  // and its PNGs land in the folder removed at the end.
  const std::string out = run("cd " + dir.string() + " && " + std::string(KQ_BINARY_DIR) +
                                  "/bin/kqraster session examples/raster_edit.kqs",
                              &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("imported share/v1/RASTER/SHEET.RST: 1200 x 900"), std::string::npos) << out;
  EXPECT_NE(out.find("turned: 900 x 1200"), std::string::npos) << out;
  auto png = [&](int i) { return dir / ("raster_edit_" + std::to_string(i) + ".png"); };
  // The comparisons below need all five images, so a missing one ends the test here.
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(fs::exists(png(i))) << i;
  EXPECT_GT(differing(png(1), png(2)), 1000) << "the step changed the sheet";
  EXPECT_EQ(differing(png(1), png(3)), 0) << "undo gives back the sheet";
  // Undo works as a toggle: image 3 is the sheet after the first undo, and undoing again swaps the
  // edit back in, so image 4 must match image 2 and not image 1.
  EXPECT_EQ(differing(png(2), png(4)), 0) << "a second undo redoes the step";
  // ImageMagick turns clockwise for positive angles, hence -90. The turn also makes 1200 x 900
  // into 900 x 1200, the size of image 5.
  EXPECT_EQ(differing(png(4), png(5), "-rotate -90"), 0) << "a quarter turn counter-clockwise";
  // No undo file is left behind in the session's folder.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("rUndo"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

// A bad line stops the session with a message and a failing status.
TEST(RastSession, BadActionsFail) {
  const fs::path dir = fs::temp_directory_path() / ("kq_rastsession_bad_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case {
    const char* lines;
    const char* says;
  };
  // The last line of each script is the one that must fail. The blank after "result 1 " keeps a
  // result such as 12 from matching, and /dev/full refuses writes as a full disk would, so the
  // save fails without filling one.
  const Case cases[] = {
      {"raster-init .\nraster-line 0 0 10 10\n", "no image"},
      {"raster-init .\nraster-create 32768 10\n", "raster error 9"},
      {"raster-init .\nraster-create 100 100\nraster-gc 3 2\n", "raster error 8"},
      {"raster-init .\nraster-import missing.rst\n", "cannot open"},
      {"raster-init .\nraster-load missing.rst\n", "result 25"},
      {"raster-init .\nraster-create 50 50\nbitmap image 60 0 90 50 30 50\n", "result 24"},
      {"raster-init .\nraster-create 50 50\nfail CreateCompatibleDC\nbitmap image 0 0 50 50 50 50\n", "result 1 "},
      {"raster-init .\nraster-create 50 50\nbitmap-free\n", "result 37"},
      {"raster-init .\nraster-create 50 50\nraster-save /dev/full native\n", "result 23"},
  };
  for (const Case& c : cases) {
    FILE* f = std::fopen((dir / "s.kqs").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(c.lines, f);
    // Closing flushes the script to disk before the session, a separate process, reads it. The
    // next case truncates and reuses the same file.
    std::fclose(f);
    int status = 0;
    const std::string out =
        run("cd " + dir.string() + " && " + std::string(KQ_BINARY_DIR) + "/bin/kqraster session s.kqs", &status);
    EXPECT_NE(status, 0) << c.lines;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
  fs::remove_all(dir);
}

// The display example: a 1:1 window, the whole drawing in 1920 x 1080 straight and
// turned, and the sheet saved back; ImageMagick judges the window and the saved TIFF
// against the sample's own TIFF.
TEST(RastSession, DisplayExampleShowsTheSheetAndSavesItBack) {
  const fs::path dir = fs::temp_directory_path() / ("kq_rastdisplay_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "share/v1/RASTER");
  fs::create_directories(dir / "examples");
  const fs::path src = KQ_SOURCE_DIR;
  fs::copy_file(src / "share/v1/RASTER/SHEET.RST", dir / "share/v1/RASTER/SHEET.RST");
  fs::copy_file(src / "examples/raster_display.kqs", dir / "examples/raster_display.kqs");
  int status = 0;
  const std::string out = run("cd " + dir.string() + " && " + std::string(KQ_BINARY_DIR) +
                                  "/bin/kqraster session examples/raster_display.kqs",
                              &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("loaded share/v1/RASTER/SHEET.RST: 900 x 1200"), std::string::npos) << out;
  // The 900 x 1200 sheet is fitted into 1920 x 1080 by the smaller of 1920/900 and 1080/1200. That
  // is 0.9, which gives 810 x 1080.
  EXPECT_NE(out.find("the window drawn into 810 x 1080"), std::string::npos) << out;
  EXPECT_NE(out.find("bitmap released, 0 graphics objects live"), std::string::npos) << out;
  for (const char* f : {"raster_display_1.png", "raster_display_2.png", "raster_display_3.png", "raster_display.tif"})
    ASSERT_TRUE(fs::exists(dir / f)) << f;
  const fs::path tif = src / "share/v1/RASTER/SHEET.TIF";
  // Order matters: the sample TIFF is turned first, then the 400 x 300 window is cut at (100, 200)
  // of the turned sheet. +repage drops the offset that the crop leaves on the canvas, so the sizes
  // agree with the plain PNG.
  EXPECT_EQ(differing(tif, dir / "raster_display_1.png", "-rotate -90 -crop 400x300+100+200 +repage"), 0);
  // No turn here: the saved TIFF must have the sample's own orientation again, though the session
  // shows the sheet turned.
  EXPECT_EQ(differing(tif, dir / "raster_display.tif"), 0);
  EXPECT_GT(differing(dir / "raster_display_2.png", dir / "raster_display_3.png"), 1000) << "the turn shows";
  fs::remove_all(dir);
}

// Follows the pick example through its numbered images: 3 before the erase, 4 after it, 5 undone,
// 6 undone again, 7 and 8 around the speckle removal, 9 after the paste. The lower bounds prove
// that a step changed something; the zero counts prove that an undo restores exactly.
TEST(RastSession, PickExampleEditsUndoesAndRemovesSpecks) {
  const fs::path dir = fs::temp_directory_path() / ("kq_rastpick_session_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "share/v1/RASTER");
  fs::create_directories(dir / "examples");
  const fs::path src = KQ_SOURCE_DIR;
  fs::copy_file(src / "share/v1/RASTER/SHEET.RST", dir / "share/v1/RASTER/SHEET.RST");
  fs::copy_file(src / "examples/raster_pick.kqs", dir / "examples/raster_pick.kqs");
  int status = 0;
  const std::string out = run("cd " + dir.string() + " && " + std::string(KQ_BINARY_DIR) +
                                  "/bin/kqraster session examples/raster_pick.kqs",
                              &status);
  ASSERT_EQ(status, 0) << out;
  // Takes a string because one image, 4_sel, has more than a number in its name.
  auto png = [&](const std::string& n) { return dir / ("raster_pick_" + n + ".png"); };
  for (int i = 1; i <= 9; ++i) ASSERT_TRUE(fs::exists(png(std::to_string(i)))) << i;
  EXPECT_TRUE(fs::exists(png("4_sel")));
  EXPECT_GT(differing(png("4"), png("5")), 400) << "undo brings the erased line back";
  EXPECT_EQ(differing(png("4"), png("6")), 0) << "a second undo erases it again";
  EXPECT_EQ(differing(png("3"), png("5")), 0) << "the undo restores the image before the erase";
  EXPECT_GT(differing(png("7"), png("8")), 20) << "the specks go";
  EXPECT_GT(differing(png("8"), png("9")), 1000) << "the paste lands";
  EXPECT_NE(out.find("fitted line"), std::string::npos) << out;
  fs::remove_all(dir);
}

// The command-layer example: the sheet at a model place, a window overhanging its
// corner placed at the top right of the area, a quarter turn and a translation each
// undone, a reference view fitted to 400 x 400; ImageMagick reads the PNGs.
TEST(RastSession, CommandLayerExamplePlacesTurnsAndUndoes) {
  const fs::path dir = fs::temp_directory_path() / ("kq_rastcommands_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "share/v1/RASTER");
  fs::create_directories(dir / "examples");
  const fs::path src = KQ_SOURCE_DIR;
  fs::copy_file(src / "share/v1/RASTER/SHEET.RST", dir / "share/v1/RASTER/SHEET.RST");
  fs::copy_file(src / "examples/raster_commands.kqs", dir / "examples/raster_commands.kqs");
  int status = 0;
  const std::string out = run("cd " + dir.string() + " && " + std::string(KQ_BINARY_DIR) +
                                  "/bin/kqraster session examples/raster_commands.kqs",
                              &status);
  ASSERT_EQ(status, 0) << out;
  // At 400 dpi, 900 pixels are 900 / 400 * 25.4 = 57.15 mm and 1200 are 76.2 mm, which added to
  // the corner (100, 200) give (157.15, 276.2).
  const std::string home = "raster 900 x 1200 pixels, 400 x 400 dpi, type 1, model (100, 200) - (157.15, 276.2)";
  size_t n = 0;
  for (size_t at = out.find(home); at != std::string::npos; at = out.find(home, at + 1)) ++n;
  EXPECT_EQ(n, 3u) << out;  // loaded, after the turn's undo, after the translation's undo
  // The turn is counter-clockwise about the corner (100, 200), so the 76.2 mm height now runs left
  // to 23.8 and the 57.15 mm width runs up to 257.15.
  EXPECT_NE(out.find("raster 1200 x 900 pixels, 400 x 400 dpi, type 1, model (23.8, 200) - (100, 257.15)"),
            std::string::npos)
      << out;
  // The translation is (10, -5), applied to both corners of the home place.
  EXPECT_NE(out.find("model (110, 195) - (167.15, 271.2)"), std::string::npos) << out;
  EXPECT_NE(out.find("bitmap 200 x 200 at (200, 200) of 400 x 400"), std::string::npos) << out;
  EXPECT_EQ(out.find(": -1"), std::string::npos) << out;
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(fs::exists(dir / ("raster_commands_" + std::to_string(i) + ".png"))) << i;
  int s = 0;
  // Cuts out the left 200 columns and prints their mean on a scale of 0 to 1, which is 1 only when
  // they are white throughout. The single quotes keep the shell from reading the brackets and the
  // percent sign.
  const std::string white =
      run("convert " + (dir / "raster_commands_2.png").string() + " -crop 200x400+0+0 -format '%[fx:mean]' info:", &s);
  // The check is left out when convert itself could not run.
  if (s == 0) {
    EXPECT_EQ(white, "1") << "the part of the area beside the sheet stays white";
  }
  // No work folder is left behind once the raster is released.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind("qsr.", 0), 0u) << e.path();
  fs::remove_all(dir);
}

// A session that ends with its raster still held leaves no private work folder behind.
TEST(RastSession, EndingWithoutReleaseLeavesNoWorkFolder) {
  const fs::path dir = fs::temp_directory_path() / ("kq_rastkeep_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  { std::ofstream(dir / "s.kqs") << "qsr-create 0 0 10 10 1\nqsr-start 381\n"; }
  int status = 0;
  const std::string out = run("cd " + dir.string() + " && " + std::string(KQ_BINARY_DIR) + "/bin/kqraster session s.kqs",
                              &status);
  // Ending with the raster still held counts as a normal end, not as an error.
  ASSERT_EQ(status, 0) << out;
  // Shows that a raster really was created; without it the search for leftover folders would pass
  // on a session that did nothing.
  EXPECT_NE(out.find("qsr-create: 0"), std::string::npos) << out;
  // rfind with position 0 matches only at the start of the name, so this asks that no entry begins
  // with "qsr.".
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind("qsr.", 0), 0u) << e.path();
  fs::remove_all(dir);
}
