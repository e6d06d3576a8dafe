// Files with small integer handles: open, text-mode lines, binary reads and writes,
// errors, work-file names, and failure injection.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "tests/platform_os/fresh_root.h"

namespace {

// The framework builds a new fixture object for each test, so every test starts on its own empty
// root. FreshRoot closes all handles in its constructor and destructor, which is why a test may
// end with files still open.
class Files : public ::testing::Test {
 protected:
  // Built with the default argument, so the bundled product folder is not copied in and the
  // drawing manager stays closed. Just the folder c exists at first; a test makes what else it
  // needs, and write() creates the parent folders.
  FreshRoot root;
};

}  // namespace

// Exact handle numbers can be expected because FreshRoot has closed everything beforehand. The
// lowest free number is given out: 1, then 2, and after 1 is closed the next open gets 1 again. 0
// is not a handle but the sign of a failed open.
TEST_F(Files, HandlesAreSmallAndReused) {
  root.write("c/A.TXT", "a");
  int32_t h1 = SYS_file_open("C:\\A.TXT", "r", 1);
  // The lower-case spelling must reach the same stored file, here while the first handle on it is
  // still open.
  int32_t h2 = SYS_file_open("C:\\a.txt", "rb", 0);
  EXPECT_EQ(h1, 1);
  EXPECT_EQ(h2, 2);
  EXPECT_EQ(SYS_file_close(h1), 0);
  EXPECT_EQ(SYS_file_open("C:\\A.TXT", "r", 1), 1);
  // The open files are now h2 and the one that took over number 1; h1 itself no longer counts.
  EXPECT_EQ(kq_os_open_count(), 2);
  EXPECT_EQ(SYS_file_close(99), -1);
  EXPECT_EQ(SYS_file_error(), KQ_SYS_EOTHER);
}

TEST_F(Files, TextModeLinesDropTheCrBeforeLf) {
  // Covers four line endings: CR LF becomes LF, a CR inside a line stays, a bare CR LF gives an
  // empty line, and the last line has no LF yet still returns 0. End of file is reported by the
  // call after it.
  root.write("c/T.SYS", "one\r\ntwo\rthree\n\r\nlast");
  int32_t h = SYS_file_open("C:\\T.SYS", "r", 1);
  ASSERT_NE(h, 0);
  char buf[64];
  const char* want[] = {"one\n", "two\rthree\n", "\n", "last"};
  for (const char* w : want) {
    ASSERT_EQ(SYS_file_getln(h, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, w);
  }
  EXPECT_EQ(SYS_file_getln(h, buf, sizeof buf), 1) << "end of file";
  SYS_file_close(h);
  h = SYS_file_open("C:\\T.SYS", "rb", 0);
  ASSERT_EQ(SYS_file_getln(h, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "one\r\n") << "binary mode keeps the CR";
  SYS_file_close(h);
}

TEST_F(Files, LongLinesComeInPiecesWithinTheBuffer) {
  root.write("c/L.SYS", std::string(10, 'x') + "\r\nabc\n");
  int32_t h = SYS_file_open("C:\\L.SYS", "r", 1);
  // Five bytes hold four characters and the terminator. Ten x's therefore come as 4 + 4 + 2, and
  // the third piece still has room for the LF that replaces CR LF. The line abc with its LF fills
  // the buffer exactly and is not split.
  char buf[5];
  std::string pieces;
  // An error would end this loop as well as the end of the file, so the exact comparison of the
  // joined pieces is what shows that nothing was lost.
  while (SYS_file_getln(h, buf, sizeof buf) == 0) {
    ASSERT_LE(std::string(buf).size(), 4u);
    pieces += std::string(buf) + "|";
  }
  EXPECT_EQ(pieces, "xxxx|xxxx|xx\n|abc\n|");
  EXPECT_EQ(SYS_file_getln(h, buf, 1), -1) << "a buffer without room for a character";
  SYS_file_close(h);
}

TEST_F(Files, BinaryWriteReadSeekAndLength) {
  int32_t h = SYS_file_open("C:\\B.BIN", "w+b", 0);
  ASSERT_NE(h, 0);
  const char data[] = "0123456789";
  EXPECT_EQ(SYS_file_write(h, data, 10), 10);
  // The length is asked for straight after the write, with no flush or close between, so it has to
  // include bytes just written.
  EXPECT_EQ(SYS_file_length(h), 10);
  // Origin 0 counts from the start of the file. Offset 4 makes the next read of three bytes give
  // 456 and leaves the position at 7, so the following request for eight gets just 789.
  EXPECT_EQ(SYS_file_seek(h, 4, 0), 0);
  // The read adds no terminator; the zeroed array supplies it for the string comparison.
  char got[8] = {0};
  EXPECT_EQ(SYS_file_read(h, got, 3), 3);
  EXPECT_STREQ(got, "456");
  EXPECT_EQ(SYS_file_read(h, got, 8), 3) << "a short count at the end";
  // The third argument is the origin, and 7 is not a valid one.
  EXPECT_EQ(SYS_file_seek(h, 0, 7), -1);
  SYS_file_close(h);
  EXPECT_EQ(root.read("c/B.BIN"), "0123456789");
  EXPECT_EQ(SYS_file_chkfile("C:\\b.bin", 0), 0);
  EXPECT_EQ(SYS_file_delete("C:\\B.BIN", 0), 0);
  EXPECT_EQ(SYS_file_chkfile("C:\\B.BIN", 0), 1);
  // Delete returns its error code directly, whereas open returns 0 and leaves the code in
  // SYS_file_error.
  EXPECT_EQ(SYS_file_delete("C:\\B.BIN", 0), KQ_SYS_ENOENT);
}

TEST_F(Files, OpenFailuresGiveTheirCodes) {
  // The second row shows that opening for writing does not create a missing folder. The last one
  // is refused for climbing out of the drive, with the access code and not the not-found code.
  struct { const char* path; const char* mode; int32_t code; } cases[] = {
      {"C:\\NONE.DAT", "r", KQ_SYS_ENOENT},
      {"C:\\NOFOLDER\\X.DAT", "w", KQ_SYS_ENOENT},
      {"C:\\", "r", KQ_SYS_EACCES},              // a folder is not a file
      {"C:\\X.DAT", "q", KQ_SYS_EOTHER},         // no such mode
      {"C:\\X.DAT", "rbb", KQ_SYS_EOTHER},
      {"C:\\..\\X.DAT", "w", KQ_SYS_EACCES},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SYS_file_open(c.path, c.mode, 0), 0) << c.path;
    EXPECT_EQ(SYS_file_error(), c.code) << c.path;
  }
  EXPECT_EQ(SYS_file_open(nullptr, "r", 0), 0);
}

TEST_F(Files, FoldersStateAndFreeSpace) {
  root.write("c/KTOLVA/X.SYS", "12345");
  EXPECT_EQ(SYS_file_chkdir("C:\\KTOLVA", 2), 0);
  EXPECT_NE(SYS_file_chkdir("C:\\KTOLVA\\X.SYS", 2), 0);
  EXPECT_NE(SYS_file_chkdir("C:\\NONE", 2), 0);
  // As checked here, st[0] is 1 for an existing folder, st[1] is 1 for a folder and 0 for a file,
  // and st[2] is the size in bytes. A missing path also returns 0 with st[1] at 0, so neither
  // value alone tells a file from nothing.
  int32_t st[4];
  EXPECT_EQ(SYS_file_stat("C:\\KTOLVA", 0, st), 0);
  EXPECT_EQ(st[0], 1);
  EXPECT_EQ(st[1], 1);
  EXPECT_EQ(SYS_file_stat("C:\\KTOLVA\\X.SYS", 0, st), 0);
  EXPECT_EQ(st[1], 0);
  EXPECT_EQ(st[2], 5);
  EXPECT_EQ(SYS_file_stat("C:\\NONE", 0, st), 0);
  EXPECT_EQ(st[1], 0) << "no such folder";
  EXPECT_GT(SYS_file_dspace("C:\\KTOLVA", 0), 0.0);
  // A refused path is reported as -1.0 in the result itself, so callers must test for a negative
  // value before using it as a size.
  EXPECT_EQ(SYS_file_dspace("C:\\..\\X", 0), -1.0);
}

TEST_F(Files, WorkFileNamesAreNewAndPrivate) {
  // Writing this file is just a way to make the folder: a work-file name is refused where the
  // folder does not exist, as the last check shows.
  root.write("c/KTOLVA/.keep", "");
  char a[260], b[260];
  ASSERT_EQ(SYS_file_wfname("C:\\KTOLVA", ".BFH", 0, a), 0);
  // The trailing backslash must not be doubled in the result; both forms of the folder are
  // accepted.
  ASSERT_EQ(SYS_file_wfname("C:\\KTOLVA\\", ".BFH", 0, b), 0);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::string(a).rfind("C:\\KTOLVA\\KQ", 0), 0u);
  EXPECT_EQ(std::string(a).substr(std::string(a).size() - 4), ".BFH");
  // The drive-form prefix, C:\KTOLVA\, is 10 characters long (3 + 6 + 1), so a + 10 is the bare
  // file name.
  std::string rel = "c/KTOLVA/" + std::string(a + 10);
  struct stat st;
  ASSERT_EQ(::stat((root.path() / rel).c_str(), &st), 0) << "the name is taken at once";
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(SYS_file_wfname("C:\\NONE", ".BFH", 0, a), 0);
}

// A work file is opened through the descriptor of its creation: whatever takes its
// name between the making of the name and the open (a link, another file, nothing) is
// refused and left as it is, and the file is never made again with wider rights.
TEST_F(Files, WorkFilesAreUsedOnlyAsCreated) {
  root.write("c/KTOLVA/OUTSIDE.DAT", "outside");
  const auto linux_of = [&](const char* made) { return root.path() / ("c/KTOLVA/" + std::string(made + 10)); };
  const auto outside = (root.path() / "c/KTOLVA/OUTSIDE.DAT").string();
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything and get both paths as
    // arguments.
    void (*swap)(const std::string& name, const std::string& outside);
  } cases[] = {
      {"a link planted at the name",
       [](const std::string& n, const std::string& o) { ASSERT_EQ(::unlink(n.c_str()), 0); ASSERT_EQ(::symlink(o.c_str(), n.c_str()), 0); }},
      {"another file moved over the name",
       [](const std::string& n, const std::string&) {
         // The second file is made while the work file still exists, so the two have different
         // inode numbers; the comparison after the open relies on that.
         std::string other = n + ".other";
         FILE* f = std::fopen(other.c_str(), "w");
         std::fputs("other", f);
         std::fclose(f);
         ASSERT_EQ(::rename(other.c_str(), n.c_str()), 0);
       }},
      {"the name removed", [](const std::string& n, const std::string&) { ASSERT_EQ(::unlink(n.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both modes matter: w+b would normally create or empty a file, while r+b needs an existing
    // one. Neither may accept the swapped name.
    for (const char* mode : {"w+b", "r+b"}) {
      char made[260];
      // A new name is needed in each round, since the swap has destroyed the previous work file.
      ASSERT_EQ(SYS_file_wfname("C:\\KTOLVA", ".BFH", 0, made), 0);
      const std::string name = linux_of(made).string();
      struct stat before {};
      // lstat looks at the name itself; stat would follow a planted link and describe its target.
      bool there = ::lstat(name.c_str(), &before) == 0;
      c.swap(name, outside);
      EXPECT_EQ(SYS_file_open(made, mode, 0), 0) << mode;
      EXPECT_EQ(SYS_file_error(), KQ_SYS_EACCES);
      struct stat after {};
      if (std::string(c.what) == "the name removed")
        EXPECT_NE(::lstat(name.c_str(), &after), 0) << "a removed work file is not made again";
      else
        EXPECT_TRUE(there && ::lstat(name.c_str(), &after) == 0 && after.st_ino != before.st_ino);
      // Read with a plain stream, past the layer under test. Had w+b followed the link, the file
      // would be empty here.
      std::ifstream in(outside);
      std::string text;
      std::getline(in, text);
      EXPECT_EQ(text, "outside");
      // Clears what the swap left at the name. The result is ignored because in the removed case
      // there is nothing to delete.
      SYS_file_delete(made, 0);
    }
  }
  // The sound path: written, closed, opened again for reading, still 0600.
  char made[260];
  ASSERT_EQ(SYS_file_wfname("C:\\KTOLVA", ".BFD", 0, made), 0);
  int32_t h = SYS_file_open(made, "w+b", 0);
  ASSERT_NE(h, 0);
  ASSERT_EQ(SYS_file_write(h, "page", 4), 4);
  ASSERT_EQ(SYS_file_close(h), 0);
  // The second open shows that a made name can be used again after a close, as long as the file
  // behind it is still the one created.
  h = SYS_file_open(made, "r+b", 0);
  ASSERT_NE(h, 0);
  char buf[8] = {};
  EXPECT_EQ(SYS_file_read(h, buf, 8), 4);
  EXPECT_STREQ(buf, "page");
  SYS_file_close(h);
  struct stat st {};
  ASSERT_EQ(::stat(linux_of(made).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Removed by hand after use, a later open for writing does not make it anew.
  ASSERT_EQ(::unlink(linux_of(made).c_str()), 0);
  // w+b would create an ordinary missing file; a made name stays tied to its creation even after
  // successful use.
  EXPECT_EQ(SYS_file_open(made, "w+b", 0), 0);
  EXPECT_NE(::lstat(linux_of(made).c_str(), &st), 0);
}

TEST_F(Files, WritingNeverFollowsALinkAtTheName) {
  root.write("c/KTOLVA/KEEP.DAT", "kept");
  ASSERT_EQ(::symlink((root.path() / "c/KTOLVA/KEEP.DAT").c_str(),
                      (root.path() / "c/KTOLVA/WORK.BFH").c_str()), 0);
  // All four modes can write, and wb or w+b would empty the target if the link were followed. The
  // target is therefore read after the loop.
  for (const char* mode : {"wb", "w+b", "ab", "r+b"})
    EXPECT_EQ(SYS_file_open("C:\\KTOLVA\\WORK.BFH", mode, 0), 0) << mode;
  int32_t h = SYS_file_open("C:\\KTOLVA\\WORK.BFH", "rb", 0);
  EXPECT_NE(h, 0) << "reading through a link inside the drive stays allowed";
  SYS_file_close(h);
  char buf[16] = {};
  h = SYS_file_open("C:\\KTOLVA\\KEEP.DAT", "rb", 0);
  ASSERT_NE(h, 0);
  ASSERT_EQ(SYS_file_getln(h, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "kept") << "the link's target is untouched";
  SYS_file_close(h);
}

TEST_F(Files, InjectedFailuresHitTheNextCallOnly) {
  root.write("c/A.TXT", "abc");
  kq_fail_next("SYS_file_open", KQ_SYS_EACCES);
  EXPECT_EQ(SYS_file_open("C:\\A.TXT", "r", 1), 0);
  EXPECT_EQ(SYS_file_error(), KQ_SYS_EACCES);
  int32_t h = SYS_file_open("C:\\A.TXT", "r+b", 1);
  ASSERT_NE(h, 0);
  // Failures armed for one function queue up and are used in order: the first write fails with the
  // given code, the second with the function's own, and the third goes through.
  kq_fail_next("SYS_file_write", KQ_SYS_ENOSPC);
  kq_fail_next("SYS_file_write", 0);
  EXPECT_EQ(SYS_file_write(h, "x", 1), -1);
  EXPECT_EQ(SYS_file_error(), KQ_SYS_ENOSPC);
  EXPECT_EQ(SYS_file_write(h, "x", 1), -1);
  EXPECT_EQ(SYS_file_error(), KQ_SYS_ENOSPC) << "code 0 is the function's own failure";
  EXPECT_EQ(SYS_file_write(h, "x", 1), 1);
  kq_fail_next("SYS_file_read", KQ_SYS_EIO);
  // The null buffer is acceptable only because the injected failure comes back before any byte is
  // stored.
  EXPECT_EQ(SYS_file_read(h, nullptr, 1), -1);
  EXPECT_EQ(SYS_file_error(), KQ_SYS_EIO);
  EXPECT_EQ(kq_fail_pending(), 0);
  // For this function the injected number is the value returned, not an error code.
  kq_fail_next("SYS_file_dspace", 100);
  EXPECT_EQ(SYS_file_dspace("C:\\", 0), 100.0) << "free space can be injected";
}

TEST(MemoryBits, SetsBitsCountedFromTheTop) {
  int32_t w = 0;
  // Index 0 is the top bit, 0x80000000, and index 2 is 0x20000000; together they give 0xA0000000.
  // The last argument is the field's length in bytes, so 4 allows indexes 0 to 31.
  SYS_mem_zsetb(&w, 0, 1, 4);
  SYS_mem_zsetb(&w, 2, 1, 4);
  EXPECT_EQ(static_cast<uint32_t>(w), 0xA0000000u);
  SYS_mem_zsetb(&w, 0, 0, 4);
  EXPECT_EQ(static_cast<uint32_t>(w), 0x20000000u);
  SYS_mem_zsetb(&w, 32, 1, 4);  // outside the word: nothing
  EXPECT_EQ(static_cast<uint32_t>(w), 0x20000000u);
}

TEST(ShiftJis, LeadAndTrailBytes) {
  // Rows sit at the edges of the ranges: lead bytes 81 to 9F and E0 to FC, trail bytes 40 to FC
  // without 7F. 5C is a valid trail although it is also the backslash. In the last row the
  // string's terminator stands as the trail byte and is refused.
  struct { const char* text; int32_t want; } cases[] = {
      {"\x82\xA0", 1}, {"\x83\x5C", 1}, {"\xE0\x40", 1}, {"\xFC\xFC", 1},
      {"\x80\x40", 0}, {"\xA0\x40", 0}, {"\x82\x3F", 0}, {"\x82\x7F", 0}, {"ab", 0}, {"\x82", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(NLS_code_sjischk(reinterpret_cast<const unsigned char*>(c.text)), c.want) << c.text;
}

TEST_F(Files, FolderCheckOfAFilePathAndLinuxPaths) {
  root.write("c/KTOLVA/X.SYS", "12345");
  const std::string outside = (root.path() / "outside").string();
  ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
  struct Case {
    const char* path;
    int32_t usable;
  } drive_cases[] = {{"C:\\KTOLVA\\NEW.QUE", 1}, {"C:\\KTOLVA\\X.SYS", 1}, {"C:\\NONE\\X.QUE", 0},
                     {"C:\\KTOLVA\\X.SYS\\Y", 0}, {"NOSEPARATOR", 0}, {"C:\\..\\X", 0}};
  // With flag 0 the folder part of a file path is checked and nonzero means usable, the reverse of
  // flag 2. The file need not exist, as NEW.QUE shows, but its parent must be a folder, so a path
  // below X.SYS fails.
  for (const Case& c : drive_cases) EXPECT_EQ(SYS_file_chkdir(c.path, 0) != 0, c.usable == 1) << c.path;
  // A process outside the host speaks Linux paths: "/..." is taken as given.
  const std::string in_outside = outside + "/r.que";
  EXPECT_EQ(SYS_file_chkdir(in_outside.c_str(), 0), 0);  // mapped onto drive C: no such folder there
  kq_os_set_linux_paths(1);
  EXPECT_NE(SYS_file_chkdir(in_outside.c_str(), 0), 0);
  EXPECT_EQ(SYS_file_chkdir((outside + "/none/r.que").c_str(), 0), 0);
  EXPECT_NE(SYS_file_chkdir("/r.que", 0), 0);  // the root folder
  EXPECT_NE(SYS_file_chkdir("C:\\KTOLVA\\NEW.QUE", 0), 0);  // drive paths still map
  EXPECT_EQ(SYS_file_chkdir(outside.c_str(), 2), 0);         // flag 2: the folder itself, 0 = exists
  // The switch outlives this test's root and FreshRoot does not call its setter, so it is put back
  // here for tests that run later in the same process.
  kq_os_set_linux_paths(0);
}

// The raster library's streams on drive-form paths: written and read back through the
// drive map, never written through a link at the name, never outside the drive; remove
// and rename act on the names themselves.
TEST_F(Files, RasterStreamsTakeDriveFormPaths) {
  // FreshRoot makes only the folder for drive C; drive V1 maps to v1 under the root and has to be
  // created by hand.
  std::filesystem::create_directories(root.path() / "v1/RASTER");
  FILE* f = kq_os_fopen("V1:\\RASTER\\SHEET.RST", "w+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite("G4", 1, 2, f), 2u);
  // Closing writes out the stream's buffer, without which the second open could find an empty
  // file.
  ASSERT_EQ(std::fclose(f), 0);
  f = kq_os_fopen("v1:\\raster\\sheet.rst", "rb");
  ASSERT_NE(f, nullptr);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 4, f), 2u);
  EXPECT_STREQ(buf, "G4");
  std::fclose(f);

  // Writing through a link at the name fails and leaves the target; reading may follow a
  // link that stays inside the drive.
  root.write("v1/KEEP.DAT", "kept");
  ASSERT_EQ(::symlink((root.path() / "v1/KEEP.DAT").c_str(), (root.path() / "v1/RASTER/LINK.RST").c_str()), 0);
  for (const char* mode : {"wb", "w+b", "ab", "r+b"}) {
    EXPECT_EQ(kq_os_fopen("V1:\\RASTER\\LINK.RST", mode), nullptr) << mode;
    EXPECT_NE(SYS_file_error(), 0);
  }
  f = kq_os_fopen("V1:\\RASTER\\LINK.RST", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  std::string kept;
  std::getline(std::ifstream(root.path() / "v1/KEEP.DAT"), kept);
  EXPECT_EQ(kept, "kept");

  // Paths that leave their drive, folders and bad modes are refused.
  EXPECT_EQ(kq_os_fopen("V1:\\..\\C\\A.DAT", "rb"), nullptr);
  EXPECT_EQ(SYS_file_error(), KQ_SYS_EACCES);
  EXPECT_EQ(kq_os_fopen("V1:\\RASTER", "rb"), nullptr);
  EXPECT_EQ(kq_os_fopen("V1:\\RASTER\\SHEET.RST", "x"), nullptr);
  EXPECT_EQ(kq_os_fopen(nullptr, "rb"), nullptr);

  // Rename replaces the link itself, not its target; remove removes the name only.
  EXPECT_EQ(kq_os_rename("V1:\\RASTER\\SHEET.RST", "V1:\\RASTER\\LINK.RST"), 0);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "v1/RASTER/SHEET.RST"));
  EXPECT_FALSE(std::filesystem::is_symlink(root.path() / "v1/RASTER/LINK.RST"));
  std::getline(std::ifstream(root.path() / "v1/KEEP.DAT"), kept);
  EXPECT_EQ(kept, "kept");
  // Rename and remove return their code directly, while kq_os_fopen returns null and leaves it in
  // SYS_file_error.
  EXPECT_EQ(kq_os_rename("V1:\\RASTER\\NONE.RST", "V1:\\RASTER\\X.RST"), KQ_SYS_ENOENT);
  // The destination is checked as well as the source, so a file cannot be moved out of its drive.
  EXPECT_EQ(kq_os_rename("V1:\\RASTER\\LINK.RST", "V1:\\..\\C\\X.RST"), KQ_SYS_EACCES);
  EXPECT_EQ(kq_os_remove("V1:\\RASTER\\LINK.RST"), 0);
  EXPECT_EQ(kq_os_remove("V1:\\RASTER\\LINK.RST"), KQ_SYS_ENOENT);
  EXPECT_TRUE(std::filesystem::exists(root.path() / "v1/KEEP.DAT"));

  // Injected failures reach the callers' error paths.
  kq_fail_next("kq_os_fopen", KQ_SYS_ENOSPC);
  EXPECT_EQ(kq_os_fopen("V1:\\RASTER\\NEW.RST", "wb"), nullptr);
  EXPECT_EQ(SYS_file_error(), KQ_SYS_ENOSPC);
}

// A name taken by exclusive creation: mode 0600, an existing file or a link at the name
// refused and left as it was, the first open taking over the creation; a flush; the
// n-th call failing with the calls before it passing.
TEST_F(Files, ExclusiveCreationFlushAndNthFailure) {
  root.write("c/KTOLVA/OLD.RST", "old");
  root.write("c/TARGET.TXT", "keep");
  std::filesystem::create_symlink(root.path() / "c/TARGET.TXT", root.path() / "c/KTOLVA/LINK.RST");
  EXPECT_EQ(SYS_file_create("C:\\KTOLVA\\OLD.RST", 0), KQ_SYS_EACCES);
  EXPECT_EQ(SYS_file_create("C:\\KTOLVA\\LINK.RST", 0), KQ_SYS_EACCES);
  EXPECT_EQ(SYS_file_create("C:\\NONE\\X.RST", 0), KQ_SYS_ENOENT);
  // Opened after the refused creations, so the contents read are what those calls left behind.
  std::ifstream old((root.path() / "c/KTOLVA/OLD.RST").string()), target((root.path() / "c/TARGET.TXT").string());
  std::string o, t;
  old >> o;
  target >> t;
  EXPECT_EQ(o, "old");
  EXPECT_EQ(t, "keep");
  ASSERT_EQ(SYS_file_create("C:\\KTOLVA\\NEW.RST", 0), 0);
  struct stat st;
  ASSERT_EQ(::stat((root.path() / "c/KTOLVA/NEW.RST").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The existing file is no obstacle here, because this first open takes over the creation made
  // above.
  const int32_t h = SYS_file_open("C:\\KTOLVA\\NEW.RST", "a+b", 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(SYS_file_write(h, "abc", 3), 3);
  EXPECT_EQ(SYS_file_flush(h), 0);
  EXPECT_EQ(SYS_file_length(h), 3);
  kq_fail_next("SYS_file_flush", 0);
  EXPECT_EQ(SYS_file_flush(h), -1);
  EXPECT_EQ(SYS_file_flush(99), -1);
  // The third write fails, the first two pass.
  kq_fail_nth("SYS_file_write", 3, 0);
  EXPECT_EQ(SYS_file_write(h, "d", 1), 1);
  EXPECT_EQ(SYS_file_write(h, "e", 1), 1);
  EXPECT_EQ(SYS_file_write(h, "f", 1), -1);
  EXPECT_EQ(SYS_file_write(h, "g", 1), 1);
  EXPECT_EQ(kq_fail_pending(), 0);
  EXPECT_EQ(SYS_file_close(h), 0);
  char linux_path[512];
  ASSERT_EQ(kq_os_linux_path("C:\\KTOLVA\\NEW.RST", linux_path, sizeof linux_path), 0);
  EXPECT_EQ(std::string(linux_path), (root.path() / "c/KTOLVA/NEW.RST").string());
  // The buffer still holds the path from the call before. A refused path must empty it, so that a
  // caller who ignores the result does not go on with the old one.
  EXPECT_NE(kq_os_linux_path("C:\\..\\..\\ETC", linux_path, sizeof linux_path), 0);
  EXPECT_STREQ(linux_path, "");
}
