// The batch keyword language and the value checks, through dwgflag's keyword table.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform_dm/dm_fixture.h"
#include "src/batch/dwgflag/dwgflag.h"
#include "src/batch/dwgretitle/dwgretitle.h"

namespace {

// Checks how KEYWORD=value words are split, validated, stored and read back, with refusals
// expected as numeric status codes. The fixture installs dwgflag's keyword table, initialises it
// and sets the start values; its helpers feed words in and read values out by keyword number,
// which these enumerators must match. The value checks are also called directly, each on a small
// store of its own, and the last test installs a table with other keywords. The parser calls take
// no table argument, so a table has to be installed and initialised before words are given, and
// terminated afterwards.
enum { kPARM = 1, kDM, kFROM, kDWG, kID, kBY, kOPT, kMSG, kQUE };

class Keywords : public ::testing::Test {
 protected:
  kqtest::fs::path dir;
  // The order matters: the table is installed first, init prepares its values, and only then can
  // the defaults be stored. BadParameterFilesGiveTheirErrors also calls this by hand to get a
  // fresh parser in the middle of a test.
  void SetUp() override {
    dir = kqtest::make_temp_root("kw");
    DMN_dmnbat1_setparm_settbl();
    ASSERT_EQ(DMN_dmnbat1_setparm_init(), 1);
    DMN_dmnbat1_setparm_default();
  }
  void TearDown() override {
    DMN_dmnbat1_setparm_term();
    kqtest::fs::remove_all(dir);
  }
  int32_t words(std::vector<std::string> ws) {
    std::vector<char*> p;
    // The loop variable must be a reference. A copy would die at the end of each round and leave
    // its pointer dangling, while the strings in ws live until the parser has returned.
    for (std::string& w : ws) p.push_back(w.data());
    return DMN_dmnbat1_setparm_setparm(static_cast<int32_t>(p.size()), p.data());
  }
  static std::vector<std::string> values(int32_t k) {
    std::vector<std::string> v;
    char buf[200];
    // Value numbers start at 1, and getparm gives 0 for the first number without a value, which
    // ends the loop. buf has to be at least as wide as the widest slot read through here.
    for (int32_t n = 1; DMN_dmnbat1_parms_getparm(k, n, buf); ++n) v.push_back(buf);
    return v;
  }
  std::string file(const char* name, const std::string& text) {
    std::string p = (dir / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // parser opens it. Binary mode keeps line ends and zero bytes as the test wrote them.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(Keywords, WordsMatchKeywordByKeywordFormByForm) {
  // "=X" has no keyword and "ABCDEFGHI" has nine characters, one more than a keyword may have;
  // both are passed over and the result is still 1. "DWG=A=B" splits at its first '=', so the
  // value is "A=B". Lower case is accepted in both the keyword and the value.
  EXPECT_EQ(words({"from=v1:g1,u1", "DW=B", "DWG=a", "DWG=A=B", "OPT=LK", "OP=RW", "=X", "ABCDEFGHI=1"}), 1);
  EXPECT_EQ(values(kFROM), (V{"V1", "G1", "U1"}));
  EXPECT_EQ(values(kDWG), (V{"A", "A=B", "B"}));  // full forms before abbreviations
  // The same order decides a single value: OPT=LK is taken first, then the abbreviation OP=RW
  // replaces it.
  EXPECT_EQ(values(kOPT), (V{"RW"}));
  EXPECT_EQ(values(kBY), (V{"D"}));  // the start value
  int32_t k = 0, code = 0;
  EXPECT_EQ(DMN_dmnbat1_parms_chkparm(&k, &code), 1);
  char v[10];
  EXPECT_EQ(DMN_dmnbat1_parms_getparm(kOPT, 2, v), 0);  // no value 2
}

TEST_F(Keywords, UnknownKeywordsAndOverlongValuesArePassedOver) {
  // Keywords match whole, so OPTT and FROMX are not taken for OPT and FROM. The 128-character QUE
  // value is too long for any word and is dropped without a status, while the 127-character DWG
  // value passes the split and is then refused as a drawing name.
  EXPECT_EQ(words({"FROM=V1:G1,U1", "DWG=A1", "OPTT=LK", "FROMX=V2", "QUE=" + std::string(128, 'q'), "DWG",
                   "DWG=" + std::string(127, 'B')}),
            0);  // the 127-character name is refused by its check (203): the usage list
  EXPECT_EQ(values(kOPT), (V{"RO"}));
  EXPECT_EQ(values(kFROM), (V{"V1", "G1", "U1"}));
  EXPECT_EQ(DMN_dmnbat1_parms_used(kQUE), 0);
  EXPECT_EQ(DMN_dmnbat1_parms_chkstatus(kDWG), 203);
  // Eight keyword characters and the terminating zero: KEYWORD8 just fits and KEYWORD89 does not.
  char kw[9], val[DMN_VALUE_MAX];
  EXPECT_EQ(DMN_dmnbat1_parms_break("KEYWORD8=x", kw, val), 1);
  EXPECT_EQ(DMN_dmnbat1_parms_break("KEYWORD89=x", kw, val), 0);
  EXPECT_EQ(DMN_dmnbat1_parms_break(("Q=" + std::string(128, 'v')).c_str(), kw, val), 0);
  // A lone byte with the high bit set does not swallow the '=' after it as the second half of a
  // double-byte character.
  EXPECT_EQ(DMN_dmnbat1_parms_break("\x83=x", kw, val), 1);
}

TEST_F(Keywords, TheLastWordOfASingleValueWins) {
  // OPT has one slot, and every word for it replaces both value and status. "XX" followed by "RO"
  // therefore ends accepted, and the reverse order ends with 207.
  words({"OPT=XX", "OPT=RO", "FROM=V1"});
  EXPECT_EQ(DMN_dmnbat1_parms_chkstatus(kOPT), 1);
  EXPECT_EQ(values(kOPT), (V{"RO"}));
  words({"OPT=RO", "OPT=XX", "FROM=V1"});
  EXPECT_EQ(DMN_dmnbat1_parms_chkstatus(kOPT), 207);
}

TEST_F(Keywords, AListKeepsItsFirstRefusal) {
  // A name may have 35 characters, so the one with 36 is refused. "B" is still stored after it,
  // but unlike a single value, a good word in a list does not clear the earlier 203, and the whole
  // call gives 0.
  EXPECT_EQ(words({"FROM=V1:G1,U1", "DWG=" + std::string(36, 'A'), "DWG=B"}), 0);  // the usage list
  EXPECT_EQ(DMN_dmnbat1_parms_chkstatus(kDWG), 203);
  EXPECT_EQ(values(kDWG), (V{"B"}));
}

TEST_F(Keywords, ParameterFilesComeBeforeTheCommandLine) {
  // The file mixes both kinds of line end, a blank line and a remark, and "A B" shows that a blank
  // inside a value is kept. Its words are taken before the command line's, so DWG collects A B, D,
  // C in that order and the later OPT=RW replaces the file's LK.
  std::string f = file("a.prm", "DWG=A B\nOPT=LK   \n\n* a remark line\r\nDWG=D\r\n");
  EXPECT_EQ(words({"PARM=" + f, "OPT=RW", "DWG=C", "FROM=V1:G1,U1"}), 1);
  EXPECT_EQ(values(kDWG), (V{"A B", "D", "C"}));
  EXPECT_EQ(values(kOPT), (V{"RW"}));
}

TEST_F(Keywords, BadParameterFilesGiveTheirErrors) {
  std::string inner = file("inner.prm", "DWG=X\n");
  std::string nested = file("nested.prm", "PARM=" + inner + "\n");
  // The length 8 is needed to keep the zero byte; without it the string would stop after "DWG=A"
  // and the file would be a valid one.
  std::string binary = file("binary.prm", std::string("DWG=A\0B\n", 8));
  struct Case {
    std::string parm;
    int32_t status, result;
  } cases[] = {{nested, 220, 2011}, {(dir / "none.prm").string(), 205, 2006}, {binary, 205, 2006},
               {std::string(120, 'p'), 205, 2006}};
  for (const Case& c : cases) {
    // Each case needs its own parser, because the status of a nested PARM outlives the next call
    // of words(), as the end of this test shows.
    SetUp();
    EXPECT_EQ(words({"PARM=" + c.parm, "FROM=V1:G1,U1", "DWG=A"}), c.result) << c.parm;
    EXPECT_EQ(DMN_dmnbat1_parms_chkstatus(kPARM), c.status) << c.parm;
    DMN_dmnbat1_setparm_term();
  }
  // A nested PARM stays refused for the rest of the run.
  SetUp();
  words({"PARM=" + nested, "FROM=V1"});
  std::string plain = file("plain.prm", "OPT=LK\n");
  words({"PARM=" + plain, "FROM=V1"});
  EXPECT_EQ(DMN_dmnbat1_parms_chkstatus(kPARM), 220);
}

TEST_F(Keywords, ReadingBackAndOverwritingStayInTheSlot) {
  words({"FROM=V1:G1,U1", "DWG=A"});
  // An overwrite does not go through the name check: a DWG word of this length would be refused
  // with 203, but here the value is shortened to the 35 characters that fit.
  EXPECT_EQ(DMN_dmnbat1_parms_modparm(kDWG, 1, std::string(60, 'Z').c_str()), 1);
  EXPECT_EQ(values(kDWG), (V{std::string(35, 'Z')}));  // cut to the slot, terminated
  // Only an existing value can be overwritten; number 2 is not in use and is not appended.
  EXPECT_EQ(DMN_dmnbat1_parms_modparm(kDWG, 2, "X"), 0);
  char form[9];
  EXPECT_EQ(DMN_dmnbat1_parms_getkeyword(kDWG, 2, form), 1);
  EXPECT_STREQ(form, "DW");
  char help[81];
  DMN_dmnbat1_parms_gettext(0, help);
  EXPECT_STREQ(help, " COMMAND-->DWGFLAG V4.0");
  int32_t opt = 0, by = 0;
  EXPECT_EQ(DMN_dmnbat1_getparm_optRLR(kOPT, &opt), 1);
  // Neither OPT nor BY was given, so the numbers 3 and 8 are what the readers make of the start
  // values RO and D.
  EXPECT_EQ(opt, 3);
  EXPECT_EQ(DMN_dmnbat1_getparm_by(kBY, &by), 1);
  EXPECT_EQ(by, 8);
}

TEST_F(Keywords, DwgRetitleReplacesItsOneName) {
  DMN_dmnbat1_renamprm_settbl();
  DMN_dmnbat1_renamprm_init();
  std::vector<std::string> ws = {"FROM=V1:G1,U1", "DWG=FIRST", "DWG=SECOND", "NAME=NEW"};
  std::vector<char*> p;
  for (std::string& w : ws) p.push_back(w.data());
  EXPECT_EQ(DMN_dmnbat1_renamprm_setparm(4, p.data()), 1);
  // The 4 is a number in dwgretitle's table, not kDWG. DWG is a single value there, so SECOND
  // replaces FIRST, where dwgflag would list both.
  EXPECT_EQ(values(4), (V{"SECOND"}));
  DMN_dmnbat1_renamprm_term();
  // The fixture's table goes back in place because TearDown terminates that one.
  DMN_dmnbat1_setparm_settbl();
  DMN_dmnbat1_setparm_init();
}

namespace {

// One call of a value check: maxvals and width shape the store it writes to, and result is 1 or
// the refusal code. A maxvals of 0 marks a keyword that takes a list, such as DWG. The width
// includes the terminating zero, so 36 holds a 35-character name.
struct CheckCase {
  const char* name;
  DMN_CHECK check;
  int32_t maxvals, width;
  const char* value;
  int32_t result;
  std::vector<std::string> stored;  // checked when the result is 1
};

std::vector<std::string> run_check(const CheckCase& c, int32_t* result) {
  DMN_VALUES d{c.maxvals, c.width, 0, nullptr};
  // A list has no fixed number of slots, so one is allocated, enough for the single value that is
  // checked.
  DMN_dmnbat1_parms_allocate(&d, c.maxvals > 0 ? c.maxvals : 1);
  *result = c.check(c.value, &d);
  std::vector<std::string> out;
  // Slots lie end to end, so value 1 of a store with width 7 starts at byte 7. The values are
  // copied into strings because the buffer is freed before the return.
  for (int32_t i = 0; i < d.used; ++i) out.push_back(d.buf + i * d.width);
  DMN_dmnbat1_parms_free(&d);
  return out;
}

}  // namespace

TEST(ValueChecks, TableOfCases) {
  // 59 characters and a zero would fit the 60-byte slot, so the expected 214 comes from a lower
  // limit in the check itself.
  static const std::string long_text(59, 'T');
  const char* kLongText = long_text.c_str();
  // Some rows vary the store rather than the text. FROM needs three slots even for "V1" and gives
  // 200 with two. MSG takes a third part only when there is a third slot: "LOG,F,P" is 208 with
  // two, and with three it stores P60, the number being filled in.
  const CheckCase cases[] = {
      {"FROM", DMN_dmnbat1_ckparm_from, 3, 7, "V1", 1, {"V1"}},
      {"FROM", DMN_dmnbat1_ckparm_from, 3, 7, "V1:", 1, {"V1"}},
      {"FROM", DMN_dmnbat1_ckparm_from, 3, 7, "v1:g1", 1, {"V1", "G1"}},
      {"FROM", DMN_dmnbat1_ckparm_from, 3, 7, "V1:G1,", 1, {"V1", "G1"}},
      {"FROM", DMN_dmnbat1_ckparm_from, 3, 7, "V1:G1,U1", 1, {"V1", "G1", "U1"}},
      {"FROM", DMN_dmnbat1_ckparm_from, 3, 7, "VOLUM:G", 201, {}},
      {"FROM", DMN_dmnbat1_ckparm_from, 3, 7, ":G1", 201, {}},
      {"FROM", DMN_dmnbat1_ckparm_from, 3, 7, "V1:GROUP1", 201, {}},
      {"FROM", DMN_dmnbat1_ckparm_from, 3, 7, "V1:G1,USER001", 201, {}},
      {"FROM", DMN_dmnbat1_ckparm_from, 2, 7, "V1", 200, {}},
      {"ID", DMN_dmnbat1_ckparm_id, 2, 9, "user", 1, {"USER", ""}},
      {"ID", DMN_dmnbat1_ckparm_id, 2, 9, ",pw", 1, {"", "PW"}},
      {"ID", DMN_dmnbat1_ckparm_id, 2, 9, "ABCDEFGHI,X", 204, {}},
      {"ID", DMN_dmnbat1_ckparm_id, 2, 9, "A,ABCDEFGHI", 204, {}},
      {"DWG", DMN_dmnbat1_ckparm_dwg, 0, 36, "a*", 1, {"A*"}},
      {"DWG", DMN_dmnbat1_ckparm_dwg, 0, 36, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789", 1,
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789"}},
      {"DWG", DMN_dmnbat1_ckparm_dwg, 0, 36, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890", 203, {}},
      {"MSG", DMN_dmnbat1_ckparm_msg, 2, 129, "LOG", 1, {"LOG"}},
      {"MSG", DMN_dmnbat1_ckparm_msg, 2, 129, "LOG,f", 1, {"LOG", "F"}},
      {"MSG", DMN_dmnbat1_ckparm_msg, 2, 129, "LOG,X", 208, {}},
      {"MSG", DMN_dmnbat1_ckparm_msg, 2, 129, "LOG,F,P", 208, {}},
      {"MSG", DMN_dmnbat1_ckparm_msg, 3, 129, "LOG,F,P", 1, {"LOG", "F", "P60"}},
      {"MSG", DMN_dmnbat1_ckparm_msg, 3, 129, "LOG,F,p9", 1, {"LOG", "F", "P9"}},
      {"MSG", DMN_dmnbat1_ckparm_msg, 3, 129, "LOG,F,P100", 208, {}},
      {"MSG", DMN_dmnbat1_ckparm_msg, 3, 129, "LOG,F,RC", 1, {"LOG", "F", "RC"}},
      {"MSG", DMN_dmnbat1_ckparm_msg, 3, 129, "LOG,F,", 208, {}},
      {"DM", DMN_dmnbat1_ckparm_dm, 1, 3, "*", 1, {"*"}},
      {"DM", DMN_dmnbat1_ckparm_dm, 1, 3, "_", 1, {"_"}},
      {"DM", DMN_dmnbat1_ckparm_dm, 1, 3, "__", 209, {}},
      {"DM", DMN_dmnbat1_ckparm_dm, 1, 3, "\x8E\xB1", 1, {"\x8E\xB1"}},  // half-width kana in EUC
      {"DM", DMN_dmnbat1_ckparm_dm, 1, 3, "\xA4\xA2", 209, {}},          // a double-byte character
      {"BY", DMN_dmnbat1_ckparm_by, 1, 2, "u", 1, {"U"}},
      {"BY", DMN_dmnbat1_ckparm_by, 1, 2, "X", 206, {}},
      {"OPT", DMN_dmnbat1_ckparm_optRLR, 1, 3, "lk", 1, {"LK"}},
      {"OPT", DMN_dmnbat1_ckparm_optRLR, 1, 3, "RX", 207, {}},
      {"QUE", DMN_dmnbat1_ckparm_queue, 1, 129, "list.que", 1, {"list.que"}},
      {"QUE", DMN_dmnbat1_ckparm_queue, 1, 129, "", 210, {}},
      {"DATE", DMN_dmnbat1_ckparm_date, 1, 7, "641301", 218, {}},
      {"DATE", DMN_dmnbat1_ckparm_date, 1, 7, "640100", 218, {}},
      {"DATE", DMN_dmnbat1_ckparm_date, 1, 7, "640229", 1, {"640229"}},  // 2064 is a leap year
      {"DATE", DMN_dmnbat1_ckparm_date, 1, 7, "650229", 218, {}},        // 1965 is not
      {"DATE", DMN_dmnbat1_ckparm_date, 1, 7, "6402A9", 218, {}},
      {"POS", DMN_dmnbat1_ckparm_pos, 4, 12, "1,7-3", 1, {"1", "7-3"}},
      {"POS", DMN_dmnbat1_ckparm_pos, 4, 12, "1,0", 219, {}},
      {"PW", DMN_dmnbat1_ckparm_pw, 1, 9, "ABCDEFGHI", 211, {}},
      {"TXT", DMN_dmnbat1_ckparm_txt, 1, 60, kLongText, 214, {}},
      {"USERID", DMN_dmnbat1_ckparm_userid, 1, 9, "ABCDEFGHI", 215, {}},
      {"SHT", DMN_dmnbat1_ckparm_sht, 1, 2, "j", 1, {"J"}},
      {"LO", DMN_dmnbat1_ckparm_lo, 1, 3, "1x", 213, {}},
      {"123M", DMN_dmnbat1_ckparm_opt123M, 2, 2, "2,m", 1, {"2", "M"}},
      {"ATTR", DMN_dmnbat1_ckparm_attr, 2, 2, "R,P", 1, {"R", "P"}},
      {"ATTR", DMN_dmnbat1_ckparm_attr, 2, 2, "R,X", 216, {}},
      {"CF", DMN_dmnbat1_ckparm_from_cf, 2, 1026, "/tmp/x", 1, {"KQLOCAL", "/tmp/x"}},
      {"CF", DMN_dmnbat1_ckparm_from_cf, 2, 1026, "V1:/tmp/x", 1, {"V1", "/tmp/x"}},
      {"GUD", DMN_dmnbat1_ckparm_byGUD, 1, 4, "gud", 1, {"GUD"}},
      {"GUD", DMN_dmnbat1_ckparm_byGUD, 1, 4, "DG", 206, {}},
      {"123", DMN_dmnbat1_ckparm_opt123, 1, 2, "3", 1, {"3"}},
      {"123", DMN_dmnbat1_ckparm_opt123, 1, 2, "4", 207, {}},
      {"12", DMN_dmnbat1_ckparm_opt12, 1, 2, "1", 1, {"1"}},
      {"12", DMN_dmnbat1_ckparm_opt12, 1, 2, "3", 207, {}},
      {"123L", DMN_dmnbat1_ckparm_opt123L, 2, 2, "2", 1, {"2"}},
      {"123L", DMN_dmnbat1_ckparm_opt123L, 2, 2, "1,L", 1, {"1", "L"}},
      {"123L", DMN_dmnbat1_ckparm_opt123L, 2, 2, "1,M", 207, {}},
      {"SR", DMN_dmnbat1_ckparm_optSR, 1, 2, "R", 1, {"R"}},
      {"SR", DMN_dmnbat1_ckparm_optSR, 1, 2, "T", 207, {}},
      {"CU", DMN_dmnbat1_ckparm_optCU, 1, 3, "UC", 1, {"UC"}},
      {"CU", DMN_dmnbat1_ckparm_optCU, 1, 3, "CU", 207, {}},
      {"DOS", DMN_dmnbat1_ckparm_dos, 1, 129, "Dir\\File.txt", 1, {"Dir\\File.txt"}},  // kept as typed
      {"TYPE", DMN_dmnbat1_ckparm_type, 0, 3, "V3", 1, {"V3"}},
      {"TYPE", DMN_dmnbat1_ckparm_type, 0, 3, "SD", 1, {"SD"}},
      {"TYPE", DMN_dmnbat1_ckparm_type, 0, 3, "V4", 216, {}},
  };
  for (const CheckCase& c : cases) {
    int32_t result = 0;
    auto stored = run_check(c, &result);
    EXPECT_EQ(result, c.result) << c.name << " " << c.value;
    // After a refusal only the code is compared, not what the check left in the store.
    if (c.result == 1) {
      EXPECT_EQ(stored, c.stored) << c.name << " " << c.value;
    }
  }
}

TEST(ValueChecks, AfterMatchingChecks) {
  // This check is stricter than the one on the keyword's value: "*" is stored there with result 1,
  // but here both wildcards give 2013 and other unusable characters 2007.
  struct DmCase {
    const char* text;
    int32_t result;
  } dm[] = {{"*", 2013}, {"?", 2013}, {"_", 1}, {" ", 1}, {"<", 1}, {">", 2007}, {"\"", 2007},
            {",", 2007}, {"/", 2007}, {"\\", 2007}, {"#", 1}};
  for (const DmCase& c : dm) EXPECT_EQ(DMN_dmnbat1_check_dm(c.text), c.result) << c.text;
  // A range may be written in either order and counts both ends: "7-3" starts at 3 and has 7 - 3 +
  // 1 = 5 positions. Numbers run from 1 to 99999, and a range with one end missing is refused.
  struct PosCase {
    const char* text;
    int32_t result, start, count;
  } pos[] = {{"7-3", 1, 3, 5}, {"3-7", 1, 3, 5}, {"5", 1, 5, 1}, {"0", 0, 0, 0}, {"100000", 0, 0, 0},
             {"99999", 1, 99999, 1}, {"-3", 0, 0, 0}, {"3-", 0, 0, 0}, {"A", 0, 0, 0}};
  for (const PosCase& c : pos) {
    int32_t s = 0, n = 0;
    EXPECT_EQ(DMN_dmnbat1_check_pos(c.text, &s, &n), c.result) << c.text;
    if (c.result) {
      EXPECT_EQ(s, c.start) << c.text;
      EXPECT_EQ(n, c.count) << c.text;
    }
  }
}

// The typed readers no program calls, over a table of their own keywords: each gives
// the value its keyword's words mean, and 0 for a keyword without a value.
TEST(TypedReaders, ValuesTheWordsMean) {
  enum : int32_t { kSR = 1, kCU, kL, kM, kBY, kTYPE, kATTR, kLO, kSHT, kDOS, kDM, kTXT, kCount = kTXT };
  static DMN_KEYWORD table[kCount + 1];
  // A row gives the keyword's number, full form, abbreviation or null, usage text, check, number
  // of values (0 for a list) and slot width. BY and DM take the shared rows instead.
  const DMN_KEYROW rows[] = {
      {kSR, "OPTSR", "OS", "S/R", DMN_dmnbat1_ckparm_optSR, 1, 2},
      {kCU, "OPTCU", nullptr, "CP/UC", DMN_dmnbat1_ckparm_optCU, 1, 3},
      {kL, "OPTL", nullptr, "1/2/3[,L]", DMN_dmnbat1_ckparm_opt123L, 2, 2},
      {kM, "OPTM", nullptr, "1/2/3[,M]", DMN_dmnbat1_ckparm_opt123M, 2, 2},
      DMN_dmnbat1_table_common(kBY, "BY"),
      {kTYPE, "TYPE", nullptr, "V2/V3/SD", DMN_dmnbat1_ckparm_type, 0, 3},
      {kATTR, "ATTR", nullptr, "P/R", DMN_dmnbat1_ckparm_attr, 2, 2},
      {kLO, "LO", nullptr, "layout", DMN_dmnbat1_ckparm_lo, 1, 3},
      {kSHT, "SHT", nullptr, "C/J", DMN_dmnbat1_ckparm_sht, 1, 2},
      {kDOS, "DOS", nullptr, "file", DMN_dmnbat1_ckparm_dos, 1, 129},
      DMN_dmnbat1_table_common(kDM, "DM"),
      {kTXT, "TXT", nullptr, "text", DMN_dmnbat1_ckparm_txt, 1, 60},
  };
  ASSERT_EQ(DMN_dmnbat1_table_settbl(table, kCount, " COMMAND-->READERS", rows, kCount), 1);
  ASSERT_EQ(DMN_dmnbat1_parms_init(), 1);
  // OS is the abbreviation of OPTSR, TYPE comes twice because it takes a list, and TXT is left out
  // to have a keyword without a value.
  std::vector<std::string> ws = {"OS=S",   "OPTCU=UC", "OPTL=3,L", "OPTM=2",   "BY=U",      "TYPE=V2",
                                 "TYPE=SD", "ATTR=R,P", "LO=2D",   "SHT=J",    "DOS=A\\b.c", "DM=_"};
  std::vector<char*> p;
  for (std::string& w : ws) p.push_back(w.data());
  DMN_dmnbat1_parms_setparm(static_cast<int32_t>(p.size()), p.data());
  int32_t k = 0, code = 0;
  // A refused word stops the test here and is named, instead of appearing later as a wrong number
  // from a reader.
  ASSERT_NE(DMN_dmnbat1_parms_chkparm(&k, &code), 0) << "keyword " << k << " refused with " << code;
  struct Case {
    const char* what;
    int32_t (*read)(int32_t, int32_t*);
    int32_t key, result, value;
  };
  // A reader adds up the parts of a value: "3,L" is 4 for the 3 and 16 for the L, giving 20. The
  // last row points a reader at the keyword without words, so only its result 0 is compared.
  const Case cases[] = {
      {"S", DMN_dmnbat1_getparm_optSR, kSR, 1, 1},
      {"UC", DMN_dmnbat1_getparm_optCU, kCU, 1, 1},
      {"3,L: 4 plus 16", DMN_dmnbat1_getparm_opt123L, kL, 1, 20},
      {"2", DMN_dmnbat1_getparm_opt123M, kM, 1, 2},
      {"U", DMN_dmnbat1_getparm_by, kBY, 1, 4},
      {"V2 and SD", DMN_dmnbat1_getparm_type, kTYPE, 1, 23},
      {"R,P", DMN_dmnbat1_getparm_attr, kATTR, 1, 6},
      {"2D", DMN_dmnbat1_getparm_lo, kLO, 1, 22},
      {"J", DMN_dmnbat1_getparm_sht, kSHT, 1, 1},
      {"TXT not given", DMN_dmnbat1_getparm_sht, kTXT, 0, -1},
  };
  for (const Case& c : cases) {
    int32_t v = -1;
    EXPECT_EQ(c.read(c.key, &v), c.result) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(v, c.value) << c.what;
    }
  }
  char out[1100] = "x";
  EXPECT_EQ(DMN_dmnbat1_getparm_dos(kDOS, out), 1);
  EXPECT_STREQ(out, "A\\b.c") << "kept as typed";
  EXPECT_EQ(DMN_dmnbat1_getparm_dm(kDM, out), 1);
  EXPECT_STREQ(out, "_");
  EXPECT_EQ(DMN_dmnbat1_getparm_txt(kTXT, out), 0) << "no value";
  // This returns the keyword's usage text from its row, not the value UC that was given.
  EXPECT_EQ(DMN_dmnbat1_getparm_text(kCU, out), 1);
  EXPECT_STREQ(out, "CP/UC");
  int32_t count = 0;
  // The forms come back in slots of nine bytes, eight characters and a zero, so the abbreviation
  // starts at byte 9; 27 bytes make three slots.
  char forms[27] = {};
  EXPECT_EQ(DMN_dmnbat1_getparm_keyword(kSR, &count, forms), 1);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(forms, "OPTSR");
  EXPECT_STREQ(forms + 9, "OS");
  DMN_dmnbat1_parms_term();
}
