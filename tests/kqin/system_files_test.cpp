// System-file lookups: kept files read once, per-call lookups, widths and the n-th
// match, the treatment of values, and missing or bad files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqin.h"
#include "tests/platform_os/fresh_root.h"

namespace {

// Writes system files into a fresh root and looks keys up in them, comparing the value and the
// width that come back. The width carries two meanings: on the way in it asks for a match number
// and a length, and on the way out it is the length found or -1. C_gtmsys, C_gtmsys2, C_gtfsys and
// C_gthsys answer from records that GTMSYS keeps after the first successful read. C_gtgsys opens
// its file on each call, so it sees later changes.
struct Answer {
  std::string value;
  int32_t width;
};

using Lookup = char* (*)(const char*, int32_t*, char*);

Answer ask(Lookup f, const char* key, int32_t width) {
  char value[128];
  // The buffer starts as 127 '#' characters with a terminator, so a lookup that finds nothing can
  // be seen to have left it alone.
  std::memset(value, '#', sizeof value);
  value[127] = '\0';
  f(key, &width, value);
  return {width < 0 ? std::string(value) : std::string(value), width};
}

class SystemFiles : public ::testing::Test {
 protected:
  FreshRoot root;
  // Write the file before the first lookup that finds it; after that the kept records answer and
  // new text has no effect.
  void main_file(const std::string& text) { root.write("c/KTOLVA/KTOLVA3.SYS", text); }
};

// The length must equal the fill in ask(), or the comparison fails for an untouched buffer.
const std::string kUntouched(127, '#');

}  // namespace

TEST_F(SystemFiles, KeptLineIsCutAtCommentAndTrailingBlanks) {
  main_file("  VERSION = 4.00  * c\r\nno equals here\r\n* only a comment = x\r\n\tTAB=\t v \r\n");
  EXPECT_EQ(ask(C_gtmsys, "VERSION", 0).value, "4.00");
  EXPECT_EQ(GTMSYS.main_count, 2) << "lines without '=' or only comment give no record";
  EXPECT_EQ(ask(C_gtmsys, "TAB", 0).value, "V");
  EXPECT_EQ(ask(C_gtmsys, "VERSION trailing words", 0).value, "4.00") << "key compared up to its blank";
  EXPECT_EQ(ask(C_gtmsys, "VER", 0).value, "4.00") << "a record key beginning with the key matches";
  // The prefix rule works one way only: the record key may be longer than the key asked for, not
  // shorter.
  EXPECT_EQ(ask(C_gtmsys, "VERSIONS", 0).width, -1);
}

TEST_F(SystemFiles, DuplicateKeysAndTheNthMatch) {
  main_file("K=first\nK=second\nK=third\nOTHER=x\n");
  EXPECT_EQ(ask(C_gtmsys, "K", 0).value, "FIRST");
  EXPECT_EQ(ask(C_gtmsys2, "K", 0).value, "THIRD");
  // The hundreds of the width choose the match and the last two digits limit the length, with 0
  // meaning no limit. So 202 is the second match cut to two characters, "SE". C_gtmsys counts
  // matches from the top of the file and C_gtmsys2 from the bottom, which makes 302 "FI" from
  // "first". A negative width acts like 0.
  struct { Lookup f; int32_t width; const char* value; int32_t out; } cases[] = {
      {C_gtmsys, 202, "SE", 2},  {C_gtmsys2, 202, "SE", 2}, {C_gtmsys2, 302, "FI", 2},
      {C_gtmsys2, 200, "SECOND", 6}, {C_gtmsys, 3, "FIR", 3}, {C_gtmsys, 100, "FIRST", 5},
      {C_gtmsys, -5, "FIRST", 5}, {C_gtmsys, 399, "THIRD", 5},
  };
  for (const auto& c : cases) {
    Answer a = ask(c.f, "k", c.width);
    EXPECT_EQ(a.value, c.value) << "width " << c.width;
    EXPECT_EQ(a.width, c.out) << "width " << c.width;
  }
  Answer none = ask(C_gtmsys2, "K", 402);
  EXPECT_EQ(none.width, -1);
  EXPECT_EQ(none.value, kUntouched) << "no 4th match leaves the buffer";
}

TEST_F(SystemFiles, ModeTwoTreatmentOfValues) {
  // Mode 2 removes blanks and upper-cases, with two exceptions. DRWDRV is left as written from the
  // '/' on, so "ab c/MiXed T" becomes "ABC/MiXed T", and KQSERVER loses its blanks but keeps its
  // case.
  main_file("DRWDRV=ab c/MiXed T\nKQSERVER= Srv one \nPLAIN=a b c\n#HIDDEN=h v\nEMPTY=\n");
  EXPECT_EQ(ask(C_gtmsys2, "DRWDRV", 0).value, "ABC/MiXed T");
  EXPECT_EQ(ask(C_gtmsys2, "KQSERVER", 0).value, "Srvone");
  EXPECT_EQ(ask(C_gtmsys, "KQSERVER", 0).value, "SRV ONE");
  EXPECT_EQ(ask(C_gtmsys2, "PLAIN", 0).value, "ABC");
  EXPECT_EQ(ask(C_gtmsys2, "HIDDEN", 0).value, "HV") << "a '#' key matches in mode 2";
  EXPECT_EQ(ask(C_gtmsys, "HIDDEN", 0).width, -1) << "but not in mode 1";
  Answer empty = ask(C_gtmsys2, "EMPTY", 0);
  // A key that is present without a value gives width 0 and an empty text, which a caller can tell
  // from the -1 of a missing key.
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.value, "");
}

TEST_F(SystemFiles, FieldsAreCutNotOverrun) {
  main_file("AVERYLONGKEYNAME=v\nLONG=" + std::string(100, 'x') + "\n");
  Answer a = ask(C_gtmsys, "LONG", 0);
  EXPECT_EQ(a.width, 79);
  EXPECT_EQ(a.value, std::string(79, 'X'));
  EXPECT_EQ(ask(C_gtmsys, "AVERYLONGKE", 0).value, "V") << "key kept to 11 characters";
  // The record holds only "AVERYLONGKE", which does not begin with the longer key asked for.
  EXPECT_EQ(ask(C_gtmsys, "AVERYLONGKEYNAME", 0).width, -1);
}

TEST_F(SystemFiles, LongLinesAreReadInPiecesOf127) {
  // The second piece of the long line holds an '=' and becomes a record of its own.
  main_file("A=" + std::string(125, 'a') + "B=tail\nC=c\n");
  EXPECT_EQ(ask(C_gtmsys, "A", 0).width, 79);
  EXPECT_EQ(ask(C_gtmsys, "B", 0).value, "TAIL");
  EXPECT_EQ(ask(C_gtmsys, "C", 0).value, "C");
}

TEST_F(SystemFiles, DoubleByteCharactersAreRemovedBeforeParsing) {
  // Each pair is removed as a whole. The second byte of the latter pair is 0x5C, a backslash,
  // which would stay in the value if bytes were judged singly. What remains is "KEY=value".
  main_file("KEY\x82\xA0" "=va\x83\x5C" "lue\n");
  EXPECT_EQ(ask(C_gtmsys2, "KEY", 0).value, "VALUE");
}

TEST_F(SystemFiles, MissingFileIsTriedAgainAndKeptFileReadOnce) {
  EXPECT_EQ(ask(C_gtmsys, "VERSION", 0).width, -1);
  // A failed read does not mark the file as loaded, and this is what lets the next lookup find the
  // file written below.
  EXPECT_EQ(GTMSYS.main_loaded, 0);
  main_file("VERSION=1\n");
  EXPECT_EQ(ask(C_gtmsys, "VERSION", 0).value, "1");
  EXPECT_EQ(GTMSYS.main_loaded, 1);
  EXPECT_NE(GTMSYS.main_table, 0);
  main_file("VERSION=2\n");
  EXPECT_EQ(ask(C_gtmsys, "VERSION", 0).value, "1") << "later changes are not seen";
}

TEST_F(SystemFiles, EmptyOrNullKeysFindNothing) {
  main_file("A=1\n");
  EXPECT_EQ(ask(C_gtmsys, "", 0).width, -1);
  // The key is compared up to its first blank, so " A" is the same as an empty key.
  EXPECT_EQ(ask(C_gtmsys, " A", 0).width, -1);
  int32_t w = 0;
  char v[8] = "keep";
  EXPECT_EQ(C_gtmsys(nullptr, &w, v), v);
  EXPECT_EQ(w, -1);
  EXPECT_STREQ(v, "keep");
}

TEST_F(SystemFiles, TheThreeKeptFilesAreSeparate) {
  root.write("c/KTOLVA/KQFILE3.SYS", "WRKVOL = d\n");
  root.write("c/KTOLVA/KQHC3.SYS", "AROWHD = h\nAROWHD = m\n");
  EXPECT_EQ(ask(C_gtfsys, "WRKVOL", 0).value, "D");
  // C_gthsys takes the last of the duplicates, like C_gtmsys2, although both records are kept and
  // counted below.
  EXPECT_EQ(ask(C_gthsys, "AROWHD", 0).value, "M");
  EXPECT_EQ(ask(C_gtmsys, "WRKVOL", 0).width, -1);
  EXPECT_EQ(GTMSYS.file_count, 1);
  EXPECT_EQ(GTMSYS.hc_count, 2);
}

TEST_F(SystemFiles, PerCallLookupReadsEveryTime) {
  root.write("c/KTOLVA/KQDFX3.SYS", "MODE=local\nMODE=second\nMO DE=x\n KEY=y\nKEY =z\nLONGKEYNAMEOVERTWENTYCH=w\n");
  EXPECT_EQ(ask(C_gtgsys, "MODE", 0).value, "LOCAL") << "upper-cased when no match number is asked";
  EXPECT_EQ(ask(C_gtgsys, "mode", 3).value, "LOC");
  // 206 asks for the second match from the top with at most 6 characters, which "second" just
  // fills.
  EXPECT_EQ(ask(C_gtgsys, "MODE", 206).value, "second") << "2nd match, case kept";
  EXPECT_EQ(ask(C_gtgsys, "KEY", 0).width, -1) << "keys start in column 1, no blank before '='";
  // The key has 23 characters, so the full name cannot match through its first 20.
  EXPECT_EQ(ask(C_gtgsys, "LONGKEYNAMEOVERTWENTYCH", 0).width, -1) << "only 20 characters are compared";
  root.write("c/KTOLVA/KQDFX3.SYS", "MODE=changed\n");
  EXPECT_EQ(ask(C_gtgsys, "MODE", 0).value, "CHANGED");
}

TEST_F(SystemFiles, PerCallLookupUsesTheDrawingFileInterfaceDrive) {
  root.write("d/KTOLVA/KQDFX3.SYS", "WHERE=d\n");
  root.write("c/KTOLVA/KQDFX3.SYS", "WHERE=c\n");
  EXPECT_EQ(ask(C_gtgsys, "WHERE", 0).value, "C");
  DFIFC.drive[0] = 'D';
  DFIFC.drive[1] = ':';
  EXPECT_EQ(ask(C_gtgsys, "WHERE", 0).value, "D");
  // Clearing both bytes sends the lookup back to drive C. The file on D still exists, so the null
  // below also shows that D is no longer used.
  DFIFC.drive[0] = DFIFC.drive[1] = 0;
  char v[8];
  int32_t w = 0;
  std::filesystem::remove(root.path() / "c/KTOLVA/KQDFX3.SYS");
  EXPECT_EQ(C_gtgsys("WHERE", &w, v), nullptr) << "no file: null";
  EXPECT_EQ(w, -1);
}

TEST_F(SystemFiles, SystemDriveFromKqvolOrTheCurrentDirectory) {
  root.write("c/KTOLVA/.keep", "");
  root.write("d/KTOLVA/.keep", "");
  // Only a single letter names a drive: "de" and "1" fall back to the drive of the current
  // directory. "e" is accepted as a letter but has no product folder, hence 1 with the letter
  // still returned. An empty value gives 1 and no letter.
  struct { const char* kqvol; const char* drive; int32_t rc; } cases[] = {
      {nullptr, "C", 0}, {"d", "D", 0}, {"D", "D", 0}, {"de", "C", 0},
      {"1", "C", 0},     {"e", "E", 1}, {"", "", 1},
  };
  for (const auto& c : cases) {
    if (c.kqvol == nullptr) unsetenv("KQVOL");
    else setenv("KQVOL", c.kqvol, 1);
    // Both bytes start as '?', so the text comparison holds only if the call writes the terminator
    // too.
    char drive[2] = {'?', '?'};
    EXPECT_EQ(C_init4_gtsysvol(drive), c.rc) << (c.kqvol ? c.kqvol : "(unset)");
    EXPECT_STREQ(drive, c.drive) << (c.kqvol ? c.kqvol : "(unset)");
  }
  // The environment belongs to the whole process, so a value left here would reach later tests run
  // in it.
  unsetenv("KQVOL");
}

TEST_F(SystemFiles, ProductPathsOfAVolume) {
  char out[260];
  EXPECT_EQ(C_crtpath(1, "KQALT.TBL", out), 0) << "no volume table before the manager is open";
  EXPECT_STREQ(out, "");
  FreshRoot share(true);
  ASSERT_TRUE(share.dm_open());
  EXPECT_EQ(C_crtpath(1, "KQALT.TBL", out), 20);
  EXPECT_STREQ(out, "V1:\\KTOLVA\\KQALT.TBL");
  EXPECT_EQ(C_crtpath(2, "X", out), 12);
  EXPECT_STREQ(out, "V2:\\KTOLVA\\X");
  EXPECT_EQ(C_crtpath(' ', "KQALT.TBL", out), 0) << "a blank volume names no drive";
  EXPECT_STREQ(out, "");
  // The buffer has 260 bytes, which leaves 259 characters and the terminator.
  EXPECT_EQ(C_crtpath(1, std::string(300, 'n').c_str(), out), 259) << "cut to the path limit";
  EXPECT_EQ(std::strlen(out), 259u);
}

TEST_F(SystemFiles, BundledProductFolderAnswers) {
  FreshRoot share(true);
  EXPECT_EQ(ask(C_gtmsys, "VERSION", 0).value, "4.00");
  EXPECT_EQ(ask(C_gtfsys, "DFMODULE", 0).value, "DFM_LOCAL,KQDFM");
  EXPECT_EQ(ask(C_gthsys, "AROWHD", 0).value, "L");
  char drive[2];
  EXPECT_EQ(C_init4_gtsysvol(drive), 0);
}
