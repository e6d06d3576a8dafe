// User variables: the definition syntax, the list lines, typed definitions and their
// re-evaluation, the definition file with its skipped lines, a missing or refused file
// and a store that refuses; the store's evaluator against bc.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/os/sys.h"
#include "tests/kqfk2/analysis_fixture.h"

namespace kqtest {
namespace {

// One record read back through C_adm_varget, so that the tests compare what the store holds rather
// than what the definition call reported.
struct Stored {
  std::string name, expression, comment;
  double value = 0;
};

// The status of C_adm_varget is not looked at, so call this only for an index that is known to
// exist. The zeroed buffers give an ending nul to the texts that the strings are built from.
Stored stored(int32_t i) {
  char n[8] = {}, e[32] = {}, c[32] = {};
  Stored s;
  C_adm_varget(i, n, e, &s.value, c);
  s.name = n;
  s.expression = e;
  s.comment = c;
  return s;
}

// For a negative result the name, comment and value are not compared, which is why those rows
// leave them empty.
struct DefCase {
  const char* line;
  int32_t result;  // index 0, or -2 / -3
  const char* name;
  const char* comment;
  double value;
};

class DefinitionTest : public AnalysisTest, public ::testing::WithParamInterface<DefCase> {};

TEST_P(DefinitionTest, ParsesOneLine) {
  const DefCase& c = GetParam();
  EXPECT_EQ(C_fkan1_vardef(c.line), c.result) << c.line;
  if (c.result < 0) {
    // Null output pointers ask only whether index 0 exists. A refused line must not leave a
    // half-made entry there.
    EXPECT_NE(C_adm_varget(0, nullptr, nullptr, nullptr, nullptr), 0) << "nothing stored";
    return;
  }
  const Stored s = stored(c.result);
  EXPECT_EQ(s.name, c.name);
  EXPECT_EQ(s.comment, c.comment);
  EXPECT_DOUBLE_EQ(s.value, c.value);
}

// Blanks and leading question marks drop out of a name, letters are raised, and six characters are
// kept (ABCDEFGH gives ABCDEF). An @ before the equals sign starts the comment, but inside quotes
// it belongs to the name, and after the equals sign to the expression. A quoted name that is too
// long is refused, not cut. -2 is a line without an equals sign, -3 a bad name or an empty text.
// An expression that cannot be evaluated is still stored, with value 0.
INSTANTIATE_TEST_SUITE_P(Lines, DefinitionTest,
                         ::testing::Values(DefCase{"A B@length of A=10*2", 0, "AB", "length of A", 20},
                                           DefCase{"1X=3", -3, "", "", 0}, DefCase{"P.Q=4", -3, "", "", 0},
                                           DefCase{"=5", -3, "", "", 0}, DefCase{"NO EQUALS", -2, "", "", 0},
                                           DefCase{"ABCDEFGH=1", 0, "ABCDEF", "", 1},
                                           DefCase{"  ??x1=(1+2)*4", 0, "X1", "", 12},
                                           DefCase{"W=2@3", 0, "W", "", 0},
                                           DefCase{"\"T\"=hello", 0, "\"T\"", "", 0},
                                           DefCase{"\"A@B\" @ note=x", 0, "\"A@B\"", " note", 0},
                                           DefCase{"\"TOOLONG\"=1", -3, "", "", 0}, DefCase{"\"Q\"=", -3, "", "", 0},
                                           DefCase{"U=1/0", 0, "U", "", 0}, DefCase{"V=NOSUCH+1", 0, "V", "", 0}));

TEST_F(AnalysisTest, ListLinesAreNinetyCharacters) {
  struct Case {
    const char* name;
    double value;
    const char* shown;
  };
  // The value takes twelve columns: six significant digits in the middle range, an exponent for
  // -1e300, and no decimal point when twelve digits fill the field. A quoted name holds text, so
  // its value column stays blank.
  for (Case c : {Case{"Z", 0, "       0.000"}, Case{"BIG", 12345.6, "     12345.6"}, Case{"TINY", 1e-4, " 0.000100000"},
                 Case{"\"TX\"", 0, "            "}, Case{"HUGE", -1e300, "-1.0000E+300"},
                 Case{"WIDE", 123456789012.0, "123456789012"}}) {
    const std::string line = get_str(4, c.name, "EXPR", "COMMENT", c.value);
    EXPECT_EQ(line.size(), 90u) << c.name;
    // The index passed in counts from 0 and the line shows it from 1, so 4 appears as 5.
    EXPECT_EQ(line.substr(0, 5), "[ 5] ");
    EXPECT_EQ(line.substr(14, 12), c.shown) << c.name;
    EXPECT_EQ(line.substr(28, 30), std::string("EXPR") + std::string(26, ' '));
  }
}

TEST_F(AnalysisTest, TypedRedefinitionKeepsIndexesAndReevaluates) {
  // A=2 takes index 0 and B=A*3 index 1 with value 6. The second A must reuse index 0 and carry B
  // along to 5*3=15.
  for (const char* t : {"A=2", "B=A*3", "A=5"}) popup_event(104, 2, 10, 0, t);
  end_key();
  EXPECT_EQ(C_fkan1_variable(), KQ_ATTN_FKEY);
  EXPECT_EQ(stored(0).name, "A");
  EXPECT_DOUBLE_EQ(stored(0).value, 5);
  EXPECT_EQ(stored(1).name, "B");
  EXPECT_DOUBLE_EQ(stored(1).value, 15);
  // Nothing at index 2 proves that the third line replaced A and was not appended.
  EXPECT_NE(C_adm_varget(2, nullptr, nullptr, nullptr, nullptr), 0);
  // The row is matched with its new value, so the earlier showing of B as 6 does not count.
  EXPECT_EQ(trace_count("pop list-add 104/1 2.1 \"[ 2] B      =      15.0000  A*3 "), 1);
}

// Gives each test its own directory as the root of the emulated drives: a path on C: is looked up
// below root_/c, where write() puts the definition file.
class VariableFileTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    root_ = (std::filesystem::temp_directory_path() / "kq_vars_XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer it is given, so it must work on root_
    // itself; the later paths are built from the final name.
    ASSERT_NE(::mkdtemp(root_.data()), nullptr);
    std::filesystem::create_directories(std::filesystem::path(root_) / "c" / "KTOLVA");
    kq_os_set_root(root_.c_str());
    set_path("C:\\KTOLVA\\KQVALUE.DAT");
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    AnalysisTest::TearDown();
  }
  // The path field has a fixed length, is padded with blanks and has no ending nul. Blanking it
  // first keeps the tail of a longer earlier path from surviving behind a shorter one.
  void set_path(const std::string& p) {
    std::memset(KQFILE.setval, ' ', sizeof KQFILE.setval);
    std::memcpy(KQFILE.setval, p.data(), std::min(p.size(), sizeof KQFILE.setval));
  }
  // Binary mode keeps the line ends as the test spells them. Opening the stream empties the file,
  // so a second call replaces the text.
  void write(const std::string& text) {
    std::ofstream(std::filesystem::path(root_) / "c" / "KTOLVA" / "KQVALUE.DAT", std::ios::binary) << text;
  }
  std::string root_;
};

TEST_F(VariableFileTest, ReadsTheFixture) {
  // The lead byte stands in column 10, within the 80 columns that are read, and the whole line is
  // passed over: LEAD10 is missing from the names expected below.
  const std::string lead_at_10 = "LEAD10=12\x82\xa0" + std::string(5, ' ');
  std::string lead_after_80 = "LATE=7";
  lead_after_80.resize(82, ' ');
  lead_after_80 += "\x82\xa0";
  write("* a comment line\r\n"
        "\r\n"
        "A B@length of A=10*2\r\n" +
        lead_at_10 + "\r\n" + lead_after_80 +
        "\r\n"
        "1X=3\r\nP.Q=4\r\n=5\r\n"
        "ABCDEFGH=1\r\n"
        "\"TX\"=some text\r\n"
        "C=AB/4\n");
  // Bad lines do not fail the read: it returns 0 although the lines with 1X, P.Q and the empty
  // name are skipped.
  EXPECT_EQ(C_fkan1_varfile(0), 0);
  std::vector<std::string> names;
  for (int32_t i = 0; C_adm_varget(i, nullptr, nullptr, nullptr, nullptr) == 0; ++i) names.push_back(stored(i).name);
  EXPECT_EQ(names, (std::vector<std::string>{"AB", "LATE", "ABCDEF", "\"TX\"", "C"}));
  // C is AB/4 = 20/4, which also shows that a last line ending in a bare line feed is read.
  EXPECT_DOUBLE_EQ(stored(4).value, 5);
  EXPECT_EQ(stored(0).comment, "length of A");
  EXPECT_DOUBLE_EQ(stored(1).value, 7) << "a double-byte character after column 80 is cut away";
}

TEST_F(VariableFileTest, YesKeyReadsIntoTheWindowAndReportsFailures) {
  write("A=1\r\nB=A+1\r\n");
  yes();
  end_key();
  C_fkan1_variable();
  EXPECT_EQ(trace_count("pop list-add 104/1 2.1 \"[ 2] B      =      2.00000  A+1 "), 1);
  EXPECT_EQ(count_of(messages(), 172), 0);

  // A missing file, a path that climbs out of the root and a directory must look the same to the
  // user: message 172 once and nothing stored.
  for (const char* path : {"C:\\KTOLVA\\NOFILE.DAT", "C:\\..\\..\\etc\\passwd", "C:\\KTOLVA"}) {
    kq_dialogue_reset();
    // The store is emptied because A from the read above would otherwise still answer at index 0.
    C_adm_varini();
    set_path(path);
    yes();
    end_key();
    C_fkan1_variable();
    EXPECT_EQ(count_of(messages(), 172), 1) << path;
    EXPECT_NE(C_adm_varget(0, nullptr, nullptr, nullptr, nullptr), 0) << path;
  }
}

// A file read into the list window: each variable is shown once, after the file, with
// the values the definitions give in index order (a name redefined later in the file
// keeps its index and reaches every variable that names it). Re-evaluating and showing
// every other variable after each line made the reading grow with the square of its
// lines.
TEST_F(VariableFileTest, AFileIntoTheWindowShowsEachVariableOnce) {
  std::string text = "V0=1\r\n";
  // Each variable adds 1 to the one before, so V299 is 300 at first. With V0 redefined as 10 it
  // becomes 309, and W is 618.
  for (int i = 1; i < 300; ++i) text += "V" + std::to_string(i) + "=V" + std::to_string(i - 1) + "+1\r\n";
  text += "V0=10\r\nW=V299*2\r\n1X=3\r\n";
  write(text);
  const int32_t window = C_fkan1_varpop_dsp();
  ASSERT_NE(window, 0);
  kq_trace_clear();
  EXPECT_EQ(C_fkan1_varfile(window), 0);
  // 303 lines give 301 rows: V0 to V299 and W. The second V0 adds no row and 1X is skipped.
  EXPECT_EQ(trace_count("pop list-add 104/1 "), 301);
  EXPECT_EQ(stored(0).name, "V0");
  EXPECT_DOUBLE_EQ(stored(0).value, 10);
  EXPECT_DOUBLE_EQ(stored(299).value, 309);
  EXPECT_EQ(stored(300).name, "W");
  EXPECT_DOUBLE_EQ(stored(300).value, 618);
  EXPECT_EQ(trace_count("pop list-add 104/1 301.1 \"[301] W      =      618.000  V299*2 "), 1);
  DLM_pop_CloseWindow(window);
}

TEST_F(VariableFileTest, StoreRefusalStopsTheRead) {
  // Leaves exactly one free place, which FIRST takes; SECOND is then refused.
  for (int32_t i = 0; i < KQ_ADM_VAR_MAX - 1; ++i) C_adm_varadd(("V" + std::to_string(i)).c_str(), "1", "", 1);
  write("FIRST=1\r\nSECOND=2\r\nTHIRD=3\r\n");
  yes();
  end_key();
  C_fkan1_variable();
  // A single message shows that THIRD was not tried after the refusal.
  EXPECT_EQ(count_of(messages(), 180), 1);
  EXPECT_EQ(stored(KQ_ADM_VAR_MAX - 1).name, "FIRST") << "definitions before the refusal stay";
  // On a second read FIRST only redefines itself, and SECOND meets the full store again, which the
  // caller sees as status 2.
  EXPECT_EQ(C_fkan1_varfile(0), 2);
}

// ---- the evaluator ----

// bc's value of an expression (scale 40), or NaN when it has none.
double bc(const std::string& expr) {
  // The expression stands in single quotes for the shell, so it must not contain one; the
  // generator below produces none. A line length of 0 stops bc from folding long results, and
  // error output joins the pipe so that a failure arrives as text that strtod cannot convert.
  const std::string cmd = "echo 'scale=40; " + expr + "' | BC_LINE_LENGTH=0 bc -l 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return NAN;
  char buf[4096] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  ::pclose(p);
  buf[n] = '\0';
  char* end = nullptr;
  const double v = std::strtod(buf, &end);
  return end == buf ? NAN : v;
}

std::string random_expression(std::mt19937& g, int depth) {
  std::uniform_int_distribution<int> pick(0, 9);
  // Beyond depth 3 only numbers are made, which bounds the recursion. Otherwise 0 to 3 give a
  // number, 4 brackets, 5 a negation and 6 to 9 a binary operation.
  const int k = depth > 3 ? 0 : pick(g);
  if (k < 4) {
    std::uniform_int_distribution<int> num(1, 9999);
    std::string s = std::to_string(num(g));
    if (pick(g) < 3) s += "." + std::to_string(num(g));
    return s;
  }
  if (k == 4) return "(" + random_expression(g, depth + 1) + ")";
  if (k == 5) return "-(" + random_expression(g, depth + 1) + ")";
  const char* ops = "+-*/";
  return random_expression(g, depth + 1) + " " + ops[pick(g) % 4] + " " + random_expression(g, depth + 1);
}

TEST(Evaluator, AgreesWithBc) {
  if (std::system("command -v bc > /dev/null 2>&1") != 0) GTEST_SKIP() << "bc not installed";
  std::mt19937 g(56);
  int checked = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string e = random_expression(g, 0);
    double v = 0;
    const int32_t st = C_adm_reval(e.c_str(), &v);
    const double want = bc(e);
    if (std::isnan(want)) {  // bc: a division by zero
      EXPECT_NE(st, 0) << e;
      EXPECT_EQ(v, 0) << e;
      continue;
    }
    ASSERT_EQ(st, 0) << e;
    // The tolerance is relative above 1 and absolute below it: a value of 5000 may differ by 5e-9,
    // a value of 0.01 by 1e-12.
    EXPECT_NEAR(v, want, 1e-12 * std::max(1.0, std::fabs(want))) << e;
    ++checked;
  }
  // Guards against a run in which too few of the 200 expressions had a value to compare.
  EXPECT_GT(checked, 150);
}

TEST(Evaluator, FailuresGiveTheirStatusAndZero) {
  C_adm_varini();
  C_adm_varadd("TEN", "10", "", 10);
  C_adm_varadd("\"TX\"", "text", "", 0);
  struct Case {
    std::string expr;
    int32_t status;
    double value;
  };
  // Both strings nest far deeper than a user would type. The evaluator must refuse them with
  // status 1 and not recurse until the stack runs out.
  const std::string deep = std::string(100, '(') + "1" + std::string(100, ')');
  const std::string signs = std::string(100000, '-') + "1";
  // Names match in either case, so TEN*2+ten is 30. Status 2 is kept for overflow; the other
  // failures here give 1, among them a text variable used as a number and TX, which without its
  // quotes is a different, unknown name.
  for (const Case& c : {Case{"TEN*2+ten", 0, 30}, Case{"NOSUCH", 1, 0}, Case{"1/0", 1, 0}, Case{"1/(TEN-10)", 1, 0},
                        Case{"1e308*10", 2, 0}, Case{deep, 1, 0}, Case{signs, 1, 0}, Case{"\"TX\"", 1, 0},
                        Case{"2 3", 1, 0}, Case{"", 1, 0}, Case{"TX", 1, 0}}) {
    // Starting from -1 shows that the evaluator itself writes the 0 on failure.
    double v = -1;
    EXPECT_EQ(C_adm_reval(c.expr.c_str(), &v), c.status) << c.expr.substr(0, 20);
    EXPECT_EQ(v, c.value) << c.expr.substr(0, 20);
  }
  C_adm_varini();
}

}  // namespace
}  // namespace kqtest
