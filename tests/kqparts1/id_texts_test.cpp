// Drawing-id and part-id texts: parsing and writing part ids with escapes, drawing ids
// by the field pattern, description fields, the host stamp and the small tests.
// Round trips run over random numbers with separators, backslashes and Shift-JIS
// pairs (trail byte 0x5C among them); iconv judges that no cut splits a character.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "platform/os/sys.h"
#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "platform/dm/drawing_utils.h"
#include "platform/os/fail.h"
#include "kq/sjis.h"
#include "platform/dm/dm_internal.h"
#include "tests/platform_os/fresh_root.h"

using namespace kq::parts;

namespace {

// Builds an id in its fixed form: 16 and 4 bytes, blank-filled, with no terminating NUL. The
// lengths are those of the given strings, so trailing blanks count: "ABC   " gives 6. The copies
// have no limit of their own, so callers must keep number to 16 bytes and sub to 4.
PartsPartId make_id(const std::string& number, const std::string& sub) {
  PartsPartId id;
  std::memset(id.number, ' ', 16);
  std::memset(id.sub, ' ', 4);
  std::memcpy(id.number, number.data(), number.size());
  std::memcpy(id.sub, sub.data(), sub.size());
  id.number_length = static_cast<int32_t>(number.size());
  id.sub_length = static_cast<int32_t>(sub.size());
  return id;
}

// Also checks on each call that the returned length equals the text's length. The longest text is
// 16 escaped characters, a separator and 4 escaped characters, 32 + 1 + 8 = 41 bytes, which fits
// the buffer with its NUL.
std::string flat(int32_t mode, const PartsPartId& id) {
  char text[64];
  const int32_t n = C_parts_flatid(mode, id, text);
  EXPECT_EQ(n, static_cast<int32_t>(std::strlen(text)));
  return text;
}

// iconv's verdict on a text: true when every byte belongs to a whole character.
bool sjis_whole(const std::string& text) {
  // mkstemp writes the final name over the six X's, so this must be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/kq_sjisXXXXXX";
  const int fd = ::mkstemp(path);
  // Without a file there is no verdict; false makes the calling expectation fail instead of
  // passing unchecked.
  if (fd < 0) return false;
  FILE* f = ::fdopen(fd, "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  const std::string cmd = std::string("iconv -f SHIFT_JIS -t UTF-8 '") + path + "' >/dev/null 2>&1";
  // iconv's converted text is thrown away; only its exit status matters, which is nonzero for a
  // byte sequence it cannot convert.
  const int rc = std::system(cmd.c_str());
  std::remove(path);
  return rc == 0;
}

class IdTexts : public ::testing::Test {
 protected:
  // The blocks outlive a test: FlatidCases leaves '-' as the separator and WildcardNames leaves
  // stored names. Resetting both here keeps the tests independent of their order.
  void SetUp() override {
    PARTSCOM.b[kPartsComSeparator] = '.';
    kq_flut_set_wild(nullptr, nullptr);
  }
};

// The mode selects what the text holds: 1 the number alone, 2 the sub number alone, 3 both around
// a separator; 0 and 4 are refused. Two limits apply to the number: 32 bytes as written and 16
// once the escapes are removed. Sixteen escaped letters take exactly 32 bytes and pass, while 33
// plain letters fail.
TEST_F(IdTexts, DivideidCases) {
  struct Case {
    int32_t mode;
    const char* text;
    int32_t rc;
    const char* number;
    const char* sub;
  };
  const Case cases[] = {
      {3, "AB.C", 0, "AB", "C"},
      {3, "AB.C.D", kBadIdText, "", ""},
      {3, "AB\\.C", 0, "AB.C", ""},          // an escaped separator belongs to the number
      {3, "A\\\\B.X   ", 0, "A\\B", "X"},     // doubled backslash, trailing blanks cut
      {3, "ABCDEFGHIJKLMNOPQ", kBadIdText, "", ""},  // 17 characters
      {1, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", kBadIdText, "", ""},  // 33 before unescaping
      {1, "\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K\\L\\M\\N\\O\\P", 0, "ABCDEFGHIJKLMNOP", ""},  // 32 escaped
      {2, "SUBX", 0, "", "SUBX"},
      {2, "SUBXY", kBadIdText, "", ""},
      {3, "NUM.SUBXY", kBadIdText, "", ""},
      {0, "A", kBadArgument, "", ""},
      {4, "A", kBadArgument, "", ""},
      {3, "A\\", 0, "A", ""},                 // a trailing lone backslash is dropped
      {3, "\x83\x5C.\x95\x5C", 0, "\x83\x5C", "\x95\x5C"},  // trail bytes 0x5C are no escapes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s", c.text);
    PartsPartId id;
    EXPECT_EQ(C_parts_divideid(c.mode, buf, &id), c.rc);
    // Refused rows state nothing about the id, and it was not initialised here, so its fields are
    // compared only after a successful parse.
    if (c.rc != 0) continue;
    // The id fields carry no NUL, so the string has to be built from the stored length.
    EXPECT_EQ(std::string(id.number, static_cast<std::size_t>(id.number_length)), c.number);
    EXPECT_EQ(std::string(id.sub, static_cast<std::size_t>(id.sub_length)), c.sub);
  }
}

// In the low half of the mode, 1, 2 and 3 pick number, sub number or both. Plain mode 3 keeps the
// blanks, 16 + 1 + 4 = 21 columns, while the modes with the upper half set cut them. An
// unsupported selection such as 4 or 0x40003 gives an empty text.
TEST_F(IdTexts, FlatidCases) {
  EXPECT_EQ(flat(3, make_id("ABC", "D")), "ABC             .D   ") << "21 characters";
  // The dot and the backslash inside the number each gain a backslash, so five characters become
  // seven. The dot before X stays bare, which is how a parser can tell the real separator from one
  // in the number.
  EXPECT_EQ(flat(0x30003, make_id("A.B\\C", "X")), "A\\.B\\\\C.X");
  EXPECT_EQ(flat(0x10001, make_id("ABC   ", "")), "ABC");
  EXPECT_EQ(flat(0x10002, make_id("", "ZZ")), "ZZ");
  EXPECT_EQ(flat(4, make_id("A", "B")), "");
  EXPECT_EQ(flat(0x40003, make_id("A", "B")), "");
  EXPECT_EQ(flat(0x30003, make_id("\x83\x5C", "")), "\x83\x5C.") << "a double-byte character is copied whole";
  char sep = '-';
  C_parts_paglval(21, 8, &sep);
  // With '-' as separator the hyphen is escaped and the dot is not, so texts must be parsed under
  // the same separator they were written with.
  EXPECT_EQ(flat(0x30003, make_id("A-B.C", "1")), "A\\-B.C-1") << "the separator of global value 8";
}

TEST_F(IdTexts, RandomRoundTripsThroughTheTextForm) {
  // A fixed seed repeats the same 400 ids on each run, so a failing text can be reproduced.
  std::mt19937 rng(20);
  const char* pieces[] = {"A", "z", "7", ".", "\\", " ", "\x83\x5C", "\x95\x5C", "\x82\xA0", "\x88\x9F", "\xE0\x40"};
  for (int round = 0; round < 400; ++round) {
    auto random_text = [&](std::size_t width) {
      std::string s;
      // The wanted size runs from 0 to the full width, so empty and completely filled fields both
      // occur.
      const std::size_t want = rng() % (width + 1);
      while (s.size() < want) {
        std::string p = pieces[rng() % (sizeof pieces / sizeof *pieces)];
        // A pair that no longer fits ends the text early, so a generated field never holds half a
        // character and may be one byte short of the wanted size.
        if (s.size() + p.size() > want) break;
        s += p;
      }
      return s;
    };
    const PartsPartId id = make_id(random_text(16), random_text(4));
    const std::string text = flat(0x30003, id);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    PartsPartId back;
    ASSERT_EQ(C_parts_divideid(3, buf, &back), 0) << text;
    // All 16 bytes are compared, not just the used length, so the parser's blank filling is
    // checked as well.
    EXPECT_EQ(std::string(back.number, 16), std::string(id.number, 16)) << text;
    EXPECT_EQ(std::string(back.sub, 4), std::string(id.sub, 4)) << text;
    // used lengths leave out trailing blanks
    std::string num(id.number, 16), sub(id.sub, 4);
    while (!num.empty() && num.back() == ' ') num.pop_back();
    while (!sub.empty() && sub.back() == ' ') sub.pop_back();
    // make_id counted trailing blanks but the text form drops them. The expected length therefore
    // comes from the trimmed copy and not from id.number_length.
    EXPECT_EQ(back.number_length, static_cast<int32_t>(num.size()));
    // the sub number's used length counts only when a separator was written
    EXPECT_EQ(back.sub_length, static_cast<int32_t>(sub.size()));
    // Each verdict starts a separate process, so only rounds 0, 40 and so on up to 360 are judged,
    // ten in all.
    if (round % 40 == 0) {
      EXPECT_TRUE(sjis_whole(text)) << text;
    }
  }
}

// In C_parts_convnesc mode 2 doubles backslashes and mode 1 removes escapes; the result is the
// length written. C_parts_findnesc gives a position counted from 1, or 0 when the character is not
// found unescaped within the length.
TEST_F(IdTexts, EscapesAndSearch) {
  char out[64];
  EXPECT_EQ(C_parts_convnesc(2, 10, "a\\b", out), 4);
  EXPECT_STREQ(out, "a\\\\b");
  // The doubled backslash becomes one, the escaped dot loses its backslash and the lone backslash
  // at the end disappears, which leaves the five characters of a\b.c.
  EXPECT_EQ(C_parts_convnesc(1, 64, "a\\\\b\\.c\\", out), 5);
  EXPECT_STREQ(out, "a\\b.c");
  EXPECT_EQ(C_parts_convnesc(1, 2, "abcdef", out), 2) << "stops at the length";
  // The marker text shows that an unknown mode leaves the output untouched, without even writing a
  // NUL.
  std::strcpy(out, "keep");
  EXPECT_EQ(C_parts_convnesc(3, 5, "abc", out), 0);
  EXPECT_STREQ(out, "keep");
  // The dot in column 4 is escaped and skipped, so the answer is column 7. A length of 5 ends the
  // search before that column and gives 0.
  EXPECT_EQ(C_parts_findnesc('.', 64, "ab\\.cd.ef"), 7);
  EXPECT_EQ(C_parts_findnesc('.', 5, "ab\\.cd.ef"), 0);
  EXPECT_EQ(C_parts_findnesc('\\', 64, "\x83\x5C"), 0) << "a trail byte is not a backslash";
  // a lead byte at the end of the length is copied alone, never with what follows
  EXPECT_EQ(C_parts_convnesc(2, 2, "a\x83\x5C", out), 2);
  EXPECT_EQ(std::string(out), "a\x83");
}

// The modes select fields as in the parser: 1 the number, 2 the sub number, 3 both. In mode 3 both
// fields must be equal, or both blank, for a result of 1.
TEST_F(IdTexts, SameSpaceAndBlankDescription) {
  const PartsPartId a = make_id("P1", "S"), b = make_id("P1", "T");
  EXPECT_EQ(C_parts_sameid(1, a, b), 1);
  EXPECT_EQ(C_parts_sameid(2, a, b), 0);
  EXPECT_EQ(C_parts_sameid(3, a, a), 1);
  EXPECT_EQ(C_parts_spaceid(3, make_id("", "")), 1);
  EXPECT_EQ(C_parts_spaceid(1, make_id("  ", "X")), 1);
  EXPECT_EQ(C_parts_spaceid(3, make_id("  ", "X")), 0);
  PartsPartId wild = make_id("A", "");
  wild.number_length = 400;  // out of range: the whole field
  EXPECT_EQ(C_parts_spaceid(1, wild), 0);
  PartsDescription d;
  std::memset(&d, 0, sizeof d);
  // Blank means filled with spaces, so the zeroed text has to be overwritten before the test.
  std::memset(d.text, ' ', 256);
  EXPECT_EQ(C_parts_spacedsc(&d), 1);
  // Changing the last of the 256 characters proves that the whole text is examined.
  d.text[255] = 'x';
  EXPECT_EQ(C_parts_spacedsc(&d), 0);
}

TEST_F(IdTexts, DrawingIdsByTheDefaultPattern) {
  char out[300];
  // Mode 2 splits at commas and pads each piece to its field, here 16 and 4 columns.
  EXPECT_EQ(C_parts_cvtdwid(2, "ABC,D", out), 0);
  EXPECT_EQ(std::string(out), "ABC" + std::string(13, ' ') + "D   ");
  // A field without a piece is left off entirely: the result ends after the first 16 columns, with
  // no blanks for the second.
  EXPECT_EQ(C_parts_cvtdwid(2, "ABC", out), 0);
  EXPECT_EQ(std::string(out), "ABC" + std::string(13, ' '));
  EXPECT_EQ(C_parts_cvtdwid(2, "ABCDEFGHIJKLMNOPQ,D", out), kFieldTooLong);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(C_parts_cvtdwid(2, "A,B,C", out), kFieldTooLong);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(C_parts_cvtdwid(0, nullptr, out), 0);
  // Each field name is filled to its field's width plus one column for the separator: 16 + 1 and 4
  // + 1 give 22.
  EXPECT_EQ(std::string(out), "PN" + std::string(15, ' ') + "FN   ");
  EXPECT_EQ(std::strlen(out), 22u);
  const char id[41] = "PART-NUMBER-0001SHT1";
  EXPECT_EQ(C_parts_cvtdwid(1, id, out), 0);
  EXPECT_STREQ(out, "PART-NUMBER-0001,SHT1");
  // round trip: mode 2 of the joined text gives the drawing id back
  char back[64];
  // The joined text puts a comma after column 16; splitting it again must restore the 20
  // characters without the comma.
  EXPECT_EQ(C_parts_cvtdwid(2, out, back), 0);
  EXPECT_EQ(std::string(back), std::string(id, 20));
  EXPECT_EQ(C_parts_cvtdwid(9, id, out), 0);
  EXPECT_STREQ(out, "");
}

// Mode 7 lays the stored drawing-id wildcard out by field, with the comma kept between the fields.
// Mode 8 returns the file wildcard as stored.
TEST_F(IdTexts, WildcardNames) {
  char out[300];
  kq_fail_next("C_flut_wildrtrv", 1);
  EXPECT_EQ(C_parts_cvtdwid(7, nullptr, out), kSystem) << "the record cannot be read";
  kq_fail_next("C_flut_wildrtrv_os", 1);
  EXPECT_EQ(C_parts_cvtdwid(8, nullptr, out), kSystem);
  kq_flut_set_wild("ABC", "/data/*.dwg");
  EXPECT_EQ(C_parts_cvtdwid(7, nullptr, out), 0);
  // The second field has no piece at all and becomes "*", padded to 4. The line is 16 + 1 + 4 = 21
  // columns.
  EXPECT_EQ(std::string(out), "ABC" + std::string(13, ' ') + ",*   ");
  kq_flut_set_wild("ABC,", "/data/*.dwg");
  EXPECT_EQ(C_parts_cvtdwid(7, nullptr, out), 0);
  EXPECT_EQ(std::string(out), "ABC" + std::string(13, ' ') + ",    ") << "an empty last piece is a blank field";
  kq_flut_set_wild("ABCDEFGHIJKLMNOPQRS,XYZWV", "/data/*.dwg");
  EXPECT_EQ(C_parts_cvtdwid(7, nullptr, out), 0);
  // Mode 7 shortens 19 characters to 16 and 5 to 4, where mode 2 would answer kFieldTooLong for
  // such pieces.
  EXPECT_EQ(std::string(out), "ABCDEFGHIJKLMNOP,XYZW") << "pieces cut to their fields";
  EXPECT_EQ(C_parts_cvtdwid(8, nullptr, out), 0);
  EXPECT_STREQ(out, "/data/*.dwg");
}

// Mode 3 takes its letter from byte 0 of the record, mode 4 from byte 2 and mode 5 from byte 1.
// Mode 6 works on the bytes from 3 onward: with '1' there, "35" gives "3R", but with '0' the same
// "35" gives two blanks.
TEST_F(IdTexts, StatusLetters) {
  struct Case {
    int32_t mode;
    const char* rec;  // 12 bytes
    const char* want;
  };
  const Case cases[] = {
      {3, "P           ", "P"}, {3, "X           ", " "}, {4, "  O         ", "O"}, {4, "            ", " "},
      {5, " M          ", "KQ"}, {5, " 3          ", "RO"}, {5, " z          ", "  "},
      {6, "   1SD      ", "SD"}, {6, "   13x      ", "23"}, {6, "   135      ", "3R"},
      {6, "   035      ", "  "}, {6, "    \xFF      ", "??"}, {6, "    \x20X     ", "23"},
      {6, "    \x01 \x01\x01\x01\x01\x80 ", "2D"}, {6, "    \x01X      ", "2S"}, {6, "    \x01       ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.rec);
    char rec[40];
    std::memset(rec, ' ', sizeof rec);
    // Exactly 12 bytes are copied, without the literal's NUL, so blanks follow the record's text.
    std::memcpy(rec, c.rec, 12);
    char out[8];
    EXPECT_EQ(C_parts_cvtdwid(c.mode, rec, out), 0);
    EXPECT_STREQ(out, c.want);
  }
}

// A library field names a description field by number. If the description has an entry for that
// number, the entry's start and length apply; otherwise the library's own do. Starts are columns
// counted from 1.
TEST_F(IdTexts, DescriptionFieldsClampStartsAndLengths) {
  PartsDescription d;
  std::memset(&d, 0, sizeof d);
  std::memset(d.text, ' ', 256);
  std::memcpy(d.text, "BOLT", 4);
  std::memcpy(d.text + 10, "M8x40", 5);
  // These six bytes fill columns 251 to 256, with the double-byte character in columns 254 and
  // 255.
  std::memcpy(d.text + 250, "END\x82\xA0X", 6);
  d.count = 2;
  d.entry[0] = {1, 0, 1, 4};
  d.entry[1] = {2, 0, 11, 5};
  PartsLibrary lib;
  std::memset(&lib, 0, sizeof lib);
  lib.count = 5;
  // Field 2 has the description entry at column 11 with length 5, so the text is "M8x40" although
  // the library itself says column 1, length 8.
  lib.field[0] = {1, 8, 2, 0, {}};     // field 2 found in the description: its entry's place
  lib.field[1] = {1, 6, 1, 0, {}};
  lib.field[2] = {251, 400, 9, 0, {}}; // not in the description: the library's place, cut at 256
  lib.field[3] = {-5, 3, 8, 0, {}};    // a start below 1 reads from column 1
  lib.field[4] = {254, 2, 7, 0, {}};   // cut inside a double-byte character: the lead byte dropped
  static char texts[20][257];
  C_parts_divdesc(&d, &lib, texts);
  EXPECT_STREQ(texts[0], "M8x40");
  EXPECT_STREQ(texts[1], "BOLT");
  EXPECT_EQ(std::string(texts[2]), "END\x82\xA0X");
  EXPECT_STREQ(texts[3], "BOL");
  EXPECT_EQ(std::string(texts[4]), "\x82\xA0");
  // Columns 253 and 254 hold 'D' and the lead byte of the next character. The lead byte is
  // dropped, so one byte remains of the two asked for.
  lib.field[4] = {253, 2, 7, 0, {}};
  C_parts_divdesc(&d, &lib, texts);
  EXPECT_EQ(std::string(texts[4]), "D") << "no lone lead byte";
  EXPECT_TRUE(sjis_whole(texts[4]));
  // counts outside 0..20 are clamped, the slots past 20 untouched
  d.count = 300;
  lib.count = 999;
  std::memset(texts, 'k', sizeof texts);
  C_parts_divdesc(&d, &lib, texts);
  lib.count = -4;
  C_parts_divdesc(&d, &lib, texts);

  // the description line lays the texts at the library's columns
  lib.count = 3;
  // Now the library's columns decide where the text goes while the description still decides which
  // text. "BOLT" is cut to the width of 3, columns 4 and 5 stay blank, and "M8x40" starts at
  // column 6.
  lib.field[0] = {1, 3, 1, 0, {}};
  lib.field[1] = {6, 10, 2, 0, {}};
  lib.field[2] = {252, 10, 9, 0, {}};
  d.count = 2;
  char line[257];
  // A marker just past the 256 columns; a longer write or a terminating NUL would overwrite it.
  line[256] = '#';
  C_parts_descdata(&lib, &d, line);
  EXPECT_EQ(std::string(line, 11), "BOL  M8x40 ");
  EXPECT_EQ(std::string(line + 251, 5), "ND\x82\xA0X") << "cut at column 256";
  EXPECT_EQ(line[256], '#') << "the line is 256 characters";
}

TEST_F(IdTexts, StampFreeWildcardAndFirstByte) {
  char a[20], b[20];
  C_parts_unique(1, a);
  C_parts_unique(1, b);
  EXPECT_EQ(std::strlen(a), 19u);
  EXPECT_STREQ(a, b);
  // The last five columns are checked for digits only when the process id fits them, that is, up
  // to 99999.
  if (SYS_proc_getpid() < 100000) {
    for (int i = 14; i < 19; ++i) EXPECT_TRUE(a[i] >= '0' && a[i] <= '9') << a;
  }
  C_parts_unique(2, b);
  EXPECT_STREQ(b, "");
  // The result is the first printable character that the text does not contain. Blank and '!' are
  // taken here, so '"' is next; with all 95 characters used the result is 0.
  EXPECT_EQ(C_parts_fnwilchr(" !"), '"');
  EXPECT_EQ(C_parts_fnwilchr(""), ' ');
  std::string all;
  for (int c = ' '; c <= '~'; ++c) all += static_cast<char>(c);
  EXPECT_EQ(C_parts_fnwilchr(all.c_str()), 0);
  struct Case {
    const char* name;
    int32_t want;
  };
  // Only the first byte decides. The rows sit on both sides of the boundaries: 0x1F is reported
  // and blank is not, 0xA1 and 0xDF are not reported, and 0xA0 and 0xE0 are.
  for (Case c : {Case{"\xEF\x40", 1}, Case{"A", 0}, Case{"\xB1", 0}, Case{"\x1F", 1}, Case{"\x7F", 1},
                 Case{"\xA0", 1}, Case{"\xA1", 0}, Case{"\xDF", 0}, Case{"\xE0", 1}, Case{" ", 0}}) {
    EXPECT_EQ(C_parts_chkdwgid(c.name), c.want) << static_cast<int>(static_cast<unsigned char>(c.name[0]));
  }
  EXPECT_EQ(C_parts_chkdwgid(nullptr), 0);
}

}  // namespace

namespace {

// A volume whose pattern is longer than the default: the header line is blank-filled to
// the full joined length, the mode-1 text joins every field.
TEST_F(IdTexts, LongFieldPatternsOfTheStore) {
  // The test adds its own rows to the open store, so it needs a root and database of its own.
  FreshRoot root(true);
  ASSERT_TRUE(root.dm_open());
  char v = 1;
  C_parts_paglval(21, 1, &v);
  C_parts_paglval(21, 2, const_cast<char*>("G1  "));
  // Eight fields of width 5 use all 40 characters of a drawing id. The rows have an empty grp, yet
  // their pattern is expected to apply while group G1 is selected.
  const char* sql =
      "INSERT INTO name_fields(vol_no, grp, seq, width, code) VALUES"
      "(1, X'', 1, 5, 'AA'), (1, X'', 2, 5, 'BB'), (1, X'', 3, 5, 'CC'), (1, X'', 4, 5, 'DD'),"
      "(1, X'', 5, 5, 'EE'), (1, X'', 6, 5, 'FF'), (1, X'', 7, 5, 'GG'), (1, X'', 8, 5, 'HH')";
  ASSERT_EQ(kqdm::exec(kqdm::state().db, sql), SQLITE_OK);
  // Eight fields of 5 + 1 columns make 48, plus the NUL. The string comparison stops at the first
  // NUL, so a short or interrupted fill would show.
  char out[49];
  std::memset(out, 0, sizeof out);
  EXPECT_EQ(C_parts_cvtdwid(0, nullptr, out), 0);
  std::string want;
  for (const char* n : {"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH"}) want += std::string(n) + "    ";
  EXPECT_EQ(std::string(out), want) << "48 columns, no NUL inside";
  const char id[41] = "1111122222333334444455555666667777788888";
  // 40 characters and 7 commas make 47 bytes, so the joined text fits with its NUL.
  char joined[49];
  EXPECT_EQ(C_parts_cvtdwid(1, id, joined), 0);
  EXPECT_STREQ(joined, "11111,22222,33333,44444,55555,66666,77777,88888");
  char back[41];
  EXPECT_EQ(C_parts_cvtdwid(2, joined, back), 0);
  EXPECT_EQ(std::string(back), std::string(id, 40));
  EXPECT_EQ(C_parts_cvtdwid(2, "1,2,3,4,5,6,7,8,9", back), kFieldTooLong) << "more pieces than fields";
}

}  // namespace
