// The drive map: drive-form paths to files under the product root, case-insensitive
// names, and no way out of a drive's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/drive.h"
#include "platform/os/sys.h"
#include "tests/platform_os/fresh_root.h"

namespace {

// Checks how drive-form paths turn into files by laying out a small tree under a root and
// resolving paths against it. The helper folds both outcomes into one string, either the path
// below the root or "error" and the code, so one table form serves successes and refusals. Some
// tests also go through the C calls that set or read the current directory and open files, so
// those must agree with the resolver.
class DriveMap : public ::testing::Test {
 protected:
  FreshRoot root;
  std::string resolved(const std::string& path) {
    std::string out;
    int32_t rc = kq::os::resolve(path, out);
    // Cuts the root's own prefix, so a file at root/c/X is reported as "/c/X" wherever the root
    // lies.
    return rc == 0 ? out.substr(root.path().string().size()) : "error " + std::to_string(rc);
  }
};

}  // namespace

TEST_F(DriveMap, MapsDrivesFoldersAndCase) {
  root.write("c/KTOLVA/KQALT.TBL", "x");
  // The mixed case on disk matters: WORK\SUB\FILE.DAT must come back as Work/Sub/file.dat, which
  // plain upper- or lower-casing would not give.
  root.write("d/Work/Sub/file.dat", "y");
  struct { const char* path; const char* want; } cases[] = {
      {"C:\\KTOLVA\\KQALT.TBL", "/c/KTOLVA/KQALT.TBL"},
      {"c:\\ktolva\\kqalt.tbl", "/c/KTOLVA/KQALT.TBL"},
      {"\\KTOLVA\\KQALT.TBL", "/c/KTOLVA/KQALT.TBL"},        // current drive
      {"D:\\WORK\\SUB\\FILE.DAT", "/d/Work/Sub/file.dat"},
      {"D:/work/sub/./file.dat", "/d/Work/Sub/file.dat"},   // slash and "." accepted
      {"D:\\WORK\\SUB\\..\\SUB\\FILE.DAT", "/d/Work/Sub/file.dat"},
      {"C:\\KTOLVA\\NEW.DAT", "/c/KTOLVA/NEW.DAT"},          // a new name keeps its case
      {"C:\\", "/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolved(c.path), c.want) << c.path;
}

TEST_F(DriveMap, RelativePathsUseTheCurrentDirectory) {
  root.write("c/KTOLVA/A.SYS", "x");
  ASSERT_EQ(kq_os_set_cwd("C:\\KTOLVA"), 0);
  EXPECT_EQ(resolved("a.sys"), "/c/KTOLVA/A.SYS");
  char cwd[260];
  ASSERT_EQ(SYS_file_getcwd(cwd, 2), 0);
  EXPECT_STREQ(cwd, "C:\\KTOLVA");
}

TEST_F(DriveMap, RefusesEveryWayOutOfTheDrive) {
  std::filesystem::create_directories(root.path() / "outside");
  // The link's target is still under the product root but outside c, so the limit tested is the
  // drive's folder.
  std::filesystem::create_directory_symlink(root.path() / "outside", root.path() / "c" / "LINK");
  const char* escapes[] = {"C:\\..\\d\\X", "\\..\\..\\etc\\passwd", "C:\\KTOLVA\\..\\..\\X",
                           "..\\X", "C:\\LINK\\X", "C:\\LINK"};
  for (const char* p : escapes) EXPECT_EQ(resolved(p), "error -102") << p;
  EXPECT_EQ(resolved("/etc/passwd"), "/c/etc/passwd") << "an absolute Linux path stays on its drive";
  const char* malformed[] = {"", ":\\KTOLVA", "1:\\X", "C:\\A*B", "C:\\A\x01"};
  // Searching from position 0 matches only a leading "error", so any code passes here.
  for (const char* p : malformed) EXPECT_NE(resolved(p).rfind("error", 0), std::string::npos) << p;
  EXPECT_EQ(resolved(std::string(300, 'A')), "error -106");
  int32_t h = SYS_file_open("C:\\..\\..\\etc\\passwd", "r", 1);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(SYS_file_error(), KQ_SYS_EACCES);
}

TEST_F(DriveMap, DoubleByteNamesAreComparedWhole) {
  // 0x83 0x5C is one katakana character whose second byte is a backslash.
  const std::string name = "\x83\x5C" "A";
  root.write("c/" + name, "x");
  // Split byte by byte, 0x5C would act as a separator and leave a folder "\x83" holding "A".
  EXPECT_EQ(resolved("C:\\" + name), "/c/" + name);
  // The literals are split because "a" is a hex digit and would be read into the \x83 escape.
  EXPECT_TRUE(kq::os::names_equal("\x83" "a", "\x83" "a"));
  EXPECT_FALSE(kq::os::names_equal("\x83" "a", "\x83" "A")) << "a trail byte is not a letter";
  EXPECT_TRUE(kq::os::names_equal("abc", "ABC"));
}

TEST_F(DriveMap, SetCwdRefusesMalformedDirectories) {
  EXPECT_EQ(kq_os_set_cwd("KTOLVA"), -1);
  EXPECT_EQ(kq_os_set_cwd("C:\\.."), -1);
  EXPECT_EQ(kq_os_set_cwd("d:\\work"), 0);
  char cwd[260];
  SYS_file_getcwd(cwd, 2);
  // The drive letter comes back in upper case, the folder as it was given.
  EXPECT_STREQ(cwd, "D:\\work");
}
