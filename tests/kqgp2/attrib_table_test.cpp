// The attribute table file: the check of a whole file (codes with the line they name),
// ATTDT after a good file, the loading of a table into window 44's entry rows
// (continuations, the 256 and 512 byte limits), the bundled file (its double-byte table
// checked with iconv), and random valid tables against what their generator wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqfkgp4.h"
#include "kq/kqut.h"
#include "platform/os/fail.h"
#include "src/kqgp2/fkgp4/fkgp4_internal.h"
#include "tests/platform_os/fresh_root.h"

namespace {

// Fixture for the attribute table reader. The reader keeps its results in the global ATTDT and in
// the entry rows, so SetUp and TearDown both reset them and a test never sees the tables of the
// one before. A test writes a file with read(), which runs the whole-file check and returns its
// code, then asks rows() for one table, which is loaded through the positions the check recorded.
// The later tests change the line forms, inject failures, and compare random files with a list
// kept by their generator.
class AttribTable : public ::testing::Test {
 protected:
  FreshRoot root{true};
  void SetUp() override {
    ASSERT_TRUE(root.dm_open());
    KQFILE.b[6] = 1;  // KQATTRIB.TBL on volume 1
    kq_fkgp4_reset();
  }
  void TearDown() override { kq_fkgp4_reset(); }
  // Writes the file and reads it as a fresh load would: the code and the line.
  int32_t read(const std::string& bytes, int32_t* line = nullptr) {
    root.write("v1/KTOLVA/KQATTRIB.TBL", bytes);
    kq_fkgp4_reset();
    int32_t n = -1;
    C_fkgp4_attinit(&n);
    if (line) *line = n;
    return ATTDT.error;
  }
  // The rows of table number t.
  std::vector<std::pair<std::string, std::string>> rows(int32_t t) {
    // Takes the table's number, not its place in the index: rows(72) loads the bundled file's
    // third table. curtab stays on t afterwards.
    ATTDT.curtab = t;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_EQ(C_fkgp4_tblread(), 0);
    std::vector<std::pair<std::string, std::string>> out;
    for (int32_t i = 0; i < kq_fkgp4_entry_count(); ++i) {
      int32_t len = 0;
      const char* text = kq_fkgp4_entry_text(i, &len);
      // The text is built from its length, so the comparison covers every byte, trailing blanks
      // included. The number comes back without its padding: "5", not "      5".
      out.emplace_back(kq_fkgp4_entry_number(i), std::string(text, static_cast<std::size_t>(len)));
    }
    return out;
  }
};

// The smallest file with two tables. An index line has its number in columns 1 to 4 and a blank in
// column 5; an entry has its number in columns 1 to 7, a blank in column 8 and its text from
// column 9. The first six bytes are the index header, so kGood + 6 is the file without it.
const char kGood[] =
    "INDEX\n"
    "   1 ONE\n"
    "   2 TWO\n"
    "TABLE  1\n"
    "      5 A\n"
    "TABLE  2\n"
    "      7 B\n";

// Takes ints because a braced list of char would refuse values such as 0x8D as narrowing where
// char is signed.
std::string sjis(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST_F(AttribTable, CodesAndTheLinesTheyName) {
  std::string fifty_one = "INDEX\n";
  for (int i = 1; i <= 51; ++i) fifty_one += "  " + std::to_string(10 + i) + "  T\n";
  const std::string kanji = sjis({0x8D, 0x7C});  // one double-byte character
  struct Case {
    const char* what;
    std::string file;
    int32_t code, line;
  } cases[] = {
      {"good", kGood, 0, 7},
      {"lower-case index", std::string("index\n") + (kGood + 6), 0, 7},
      {"index header with a blank after it", std::string("INDEX \n") + (kGood + 6), 1, 1},
      {"digit in column 5 of an index entry", "INDEX\n   12 X\nTABLE 12\n     1 A\n", 1, 2},
      {"table number 0", "INDEX\n   0 ZERO\n", 3, 2},
      {"51 index entries", fifty_one, 4, 52},
      {"double-byte text with an ASCII letter", "INDEX\n  72  K\nTABLE 722\n      1 " + kanji + "A\n", 1, 4},
      {"double-byte text with a blank", "INDEX\n  72  K\nTABLE 722\n      1 " + kanji + " " + kanji + "\n", 1, 4},
      {"double-byte entry without text", "INDEX\n  72  K\nTABLE 722\n      1\n", 1, 4},
      {"double-byte text ending in a lone lead byte", "INDEX\n  72  K\nTABLE 722\n      1 " + kanji + "\x82\n", 1, 4},
      {"double-byte table with whole characters", "INDEX\n  72  K\nTABLE 722\n      1 " + kanji + kanji + "\n", 0, 4},
      {"entry 32768", "INDEX\n   1 A\nTABLE  1\n  32768 X\n", 1, 4},
      {"entry 0", "INDEX\n   1 A\nTABLE  1\n      0 X\n", 0, 4},
      {"unknown table", "INDEX\n   1 A\nTABLE  9\n      1 X\n", 5, 3},
      {"table 3 twice", "INDEX\n   3 A\n   4 B\nTABLE  3\n      1 X\nTABLE  3\n", 7, 6},
      {"3 index entries, 2 table parts", "INDEX\n   1 A\n   2 B\n   3 C\nTABLE  1\n      1 X\nTABLE  2\n      2 Y\n", 5, 8},
      {"second index header", std::string(kGood) + "INDEX\n", 6, 8},
      {"table part without entries", "INDEX\n   1 A\n   2 B\nTABLE  1\nTABLE  2\n      1 X\n", 1, 5},
      {"entry before the first table header", "INDEX\n   1 A\n      1 X\n", 1, 3},
      {"continuation before a table's first entry", "INDEX\n   1 A\nTABLE  1\n&       MORE\n      1 X\n", 1, 4},
      {"column 8 not blank", "INDEX\n   1 A\nTABLE  1\n      1XY\n", 1, 4},
      {"no index part", "TABLE  1\n      1 X\n", 5, 1},
      {"empty file", "", 5, 0},
      {"comments everywhere", "* head\nINDEX\n* in the index\n   1 A\n* between\nTABLE  1\n* in a table\n      1 X\n*\n", 0, 9},
  };
  // EXPECT throughout, so one failing case does not hide those after it; c.what names the case in
  // the message.
  for (const Case& c : cases) {
    int32_t line = -1;
    EXPECT_EQ(read(c.file, &line), c.code) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
    // A refused file must not leave ATTDT marked as loaded, even when its first tables were good.
    EXPECT_EQ(ATTDT.loaded, c.code == 0 ? 1 : 0) << c.what;
    EXPECT_EQ(kq_os_open_count(), 0) << c.what << ": the file stays open";
  }
}

TEST_F(AttribTable, AGoodFileFillsAttdt) {
  ASSERT_EQ(read(kGood), 0);
  // ntab counts index entries and nparts table parts; a good file has as many of one as of the
  // other.
  EXPECT_EQ(ATTDT.ntab, 2);
  EXPECT_EQ(ATTDT.nparts, 2);
  EXPECT_EQ(ATTDT.tabno[0], 1);
  EXPECT_EQ(ATTDT.tabno[1], 2);
  // The label is the whole index line, number included, without its line end.
  EXPECT_STREQ(ATTDT.label[0], "   1 ONE");
  EXPECT_STREQ(ATTDT.path, "V1:\\KTOLVA\\KQATTRIB.TBL");
  // "INDEX\n" 6, two index lines of 9, "TABLE  1\n" 9: table 1 starts at 33; its entry
  // 10 bytes, the next header 9: table 2 starts at 52, table 1 ends at 51.
  EXPECT_EQ(ATTDT.start[0], 33);
  // The end is inclusive and reaches up to the next table's first entry, so table 1's range takes
  // in the header of table 2. The loader has to stop at that header, which rows(1) below confirms.
  EXPECT_EQ(ATTDT.end[0], 51);
  EXPECT_EQ(ATTDT.start[1], 52);
  // No header follows the last table: 52 plus its 10-byte entry, less 1, is the last byte of the
  // file.
  EXPECT_EQ(ATTDT.end[1], 61);
  EXPECT_EQ(ATTDT.nent[0], 1);
  EXPECT_EQ(ATTDT.nent[1], 1);
  EXPECT_EQ(ATTDT.dbcs[0], 0);
  // Checked before rows() is called, because rows() overwrites curtab.
  EXPECT_EQ(ATTDT.curtab, 1);
  EXPECT_EQ(rows(1), (std::vector<std::pair<std::string, std::string>>{{"5", "A"}}));
  EXPECT_EQ(rows(2), (std::vector<std::pair<std::string, std::string>>{{"7", "B"}}));
}

TEST_F(AttribTable, LineFormsReadAlike) {
  ASSERT_EQ(read(kGood), 0);
  const auto lf = rows(1);
  // CR LF line ends, a 120-column line read as 80, 0x1A ending the file, and a last line
  // without a line end (read, not lost).
  std::string crlf;
  for (char ch : std::string(kGood)) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  ASSERT_EQ(read(crlf), 0);
  EXPECT_EQ(rows(1), lf);
  // Positions count raw bytes: four lines stand before the first entry and each grew by one CR, so
  // 33 becomes 37.
  EXPECT_EQ(ATTDT.start[0], 37);

  // 8 columns of number and blank plus 112 of text make 120; of the 80 that are read, 72 are text.
  const std::string long_text(112, 'L');
  ASSERT_EQ(read("INDEX\n   1 A\nTABLE  1\n      1 " + long_text + "\n      2 B\n"), 0);
  const auto r = rows(1);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].second, std::string(72, 'L'));
  // The cut-off columns are skipped up to the line end and not taken for a line of their own.
  EXPECT_EQ(r[1], (std::pair<std::string, std::string>{"2", "B"}));

  ASSERT_EQ(read(std::string(kGood) + "\x1A" + "GARBAGE\n"), 0);
  EXPECT_EQ(rows(2), (std::vector<std::pair<std::string, std::string>>{{"7", "B"}}));

  std::string no_end(kGood);
  no_end.pop_back();
  ASSERT_EQ(read(no_end), 0);
  EXPECT_EQ(ATTDT.nent[1], 1);
  EXPECT_EQ(rows(2), (std::vector<std::pair<std::string, std::string>>{{"7", "B"}}));
}

// The first table's entry gets 72 bytes of each letter a to e, 360 in all; the second's gets nine
// lines of 36 two-byte characters, 648 bytes. Both are valid files, and the surplus is dropped
// when the table is loaded.
TEST_F(AttribTable, ContinuationsStopAt256And512Bytes) {
  std::string file = "INDEX\n   1 A\n  72  K\nTABLE  1\n      1 " + std::string(72, 'a') + "\n";
  for (int i = 0; i < 4; ++i) file += "&       " + std::string(72, static_cast<char>('b' + i)) + "\n";
  file += "      2 NEXT\nTABLE 722\n      3 ";
  const std::string k2 = sjis({0x82, 0xA0});
  for (int i = 0; i < 36; ++i) file += k2;
  file += "\n";
  for (int i = 0; i < 8; ++i) {
    file += "&       ";
    for (int j = 0; j < 36; ++j) file += k2;
    file += "\n";
  }
  ASSERT_EQ(read(file), 0);
  auto r = rows(1);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].second.size(), 256u);
  EXPECT_EQ(r[0].second.substr(0, 72), std::string(72, 'a'));
  // Lines a, b and c fill bytes 0 to 215, so 40 bytes of d reach 256 and nothing of e is kept.
  EXPECT_EQ(r[0].second.substr(216), std::string(40, 'd'));
  EXPECT_EQ(r[1].second, "NEXT");
  r = rows(72);
  ASSERT_EQ(r.size(), 1u);
  // Seven lines give 504 bytes and the eighth adds 8, which is four whole characters, so the limit
  // splits none.
  EXPECT_EQ(r[0].second.size(), 512u);
  // Asked while table 72 is still the current one.
  EXPECT_EQ(C_fkgp4_attmode(), 1);
}

TEST_F(AttribTable, FileAndMemoryFailures) {
  root.write("v1/KTOLVA/KQATTRIB.TBL", kGood);
  kq_fkgp4_reset();
  kq_fail_next("SYS_file_open", 0);
  // The line pointer is optional; a null one is accepted on the failure paths too.
  C_fkgp4_attinit(nullptr);
  EXPECT_EQ(ATTDT.error, KQ_ATT_E_OPEN);
  kq_fkgp4_reset();
  kq_fail_next("SYS_file_read", 0);
  C_fkgp4_attinit(nullptr);
  EXPECT_EQ(ATTDT.error, KQ_ATT_E_OPEN);
  // The second attempt had opened the file before its read failed, so that path has to close it.
  EXPECT_EQ(kq_os_open_count(), 0);
  // Loading a table: the file gone, no memory for the rows.
  ASSERT_EQ(read(kGood), 0);
  // tblread opens the file again by itself, so a file that passed the check can still fail here.
  kq_fail_next("SYS_file_open", 0);
  EXPECT_EQ(C_fkgp4_tblread(), -1);
  EXPECT_EQ(ATTDT.error, KQ_ATT_E_OPEN);
  // Clears the code left by the failed open, so that the memory failure starts from a state
  // without error.
  ATTDT.error = 0;
  kq_inject_fail("C_subcore_malloc", 0);
  // The out-of-memory path waits for an attention from the user. It is pushed before the call, and
  // its kind comes back as the result.
  kq_attention a{};
  a.kind = KQ_ATTN_YES;
  kq_attn_push(&a);
  EXPECT_EQ(C_fkgp4_tblread(), KQ_ATTN_YES);
  EXPECT_EQ(kq_fkgp4_entry_count(), 0);
  kq_inject_clear();
}

TEST_F(AttribTable, TheBundledFileReads) {
  std::filesystem::copy_file(std::filesystem::path(KQ_SOURCE_DIR) / "share/v1/KTOLVA/KQATTRIB.TBL",
                             root.path() / "v1/KTOLVA/KQATTRIB.TBL", std::filesystem::copy_options::overwrite_existing);
  kq_fkgp4_reset();
  int32_t line = 0;
  C_fkgp4_attinit(&line);
  ASSERT_EQ(ATTDT.error, 0) << "line " << line;
  EXPECT_EQ(ATTDT.ntab, 3);
  EXPECT_EQ(ATTDT.tabno[2], 72);
  EXPECT_EQ(ATTDT.dbcs[2], 1);
  const auto r = rows(72);
  ASSERT_EQ(r.size(), 3u);
  // iconv reads every double-byte text of the table as Shift-JIS.
  for (const auto& [number, text] : r) {
    const std::string tmp = (root.path() / "t.txt").string();
    FILE* f = std::fopen(tmp.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    // iconv ends with a non-zero status on a byte sequence that is not valid Shift-JIS; its output
    // is thrown away.
    EXPECT_EQ(std::system(("iconv -f SHIFT_JIS -t UTF-8 '" + tmp + "' > /dev/null 2>&1").c_str()), 0) << number;
  }
  EXPECT_EQ(rows(1).size(), 4u);
}

// Random valid tables: comments, continuations, both line ends, lines across blocks.
TEST_F(AttribTable, RandomTablesLoadWhatWasWritten) {
  // A fixed seed, so a failing round comes back on the next run.
  std::mt19937 rng(20261217);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 40; ++round) {
    std::string file;
    // Chosen line by line, so one file mixes both line ends.
    auto end_line = [&]() { file += pick(0, 1) ? "\r\n" : "\n"; };
    auto comment = [&]() {
      if (pick(0, 4) == 0) {
        file += "*" + std::string(static_cast<std::size_t>(pick(0, 100)), 'c');
        end_line();
      }
    };
    const int ntab = pick(1, 8);
    std::vector<int> numbers;
    // Drawn again until unused, because a number with two table parts is refused with code 7.
    while (static_cast<int>(numbers.size()) < ntab) {
      int n = pick(1, 999);
      if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    comment();
    file += "INDEX";
    end_line();
    for (int n : numbers) {
      comment();
      char head[8];
      std::snprintf(head, sizeof head, "%4d ", n);
      file += std::string(head) + " LABEL" + std::to_string(n);
      end_line();
    }
    // The table parts are written in another order than the index. want, start and end are kept by
    // index place, as ATTDT's arrays are, and not by place in the file.
    std::vector<int> order(numbers.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<std::vector<std::pair<std::string, std::string>>> want(numbers.size());
    std::vector<int32_t> start(numbers.size()), end(numbers.size());
    int last = -1;
    for (int i : order) {
      // A 2 after the three-column number marks a double-byte table: number 72 is written "TABLE
      // 722".
      const bool dbcs = pick(0, 2) == 0 && numbers[static_cast<std::size_t>(i)] <= 99;
      char head[16];
      std::snprintf(head, sizeof head, "TABLE%3d%s", numbers[static_cast<std::size_t>(i)], dbcs ? "2" : "");
      file += head;
      end_line();
      // Set once the new header is in the file, because the previous table's range includes it.
      if (last >= 0) end[static_cast<std::size_t>(last)] = static_cast<int32_t>(file.size()) - 1;
      start[static_cast<std::size_t>(i)] = static_cast<int32_t>(file.size());
      last = i;
      const int entries = pick(1, 30);
      auto text = [&](int max_chars) {
        std::string t;
        // A double-byte entry must have text, a single-byte one may be empty.
        const int n = pick(dbcs ? 1 : 0, max_chars);
        for (int k = 0; k < n; ++k) {
          if (dbcs) {
            // Lead and trail bytes come from the Shift-JIS ranges; 0x7F is left out as it is never
            // a trail byte.
            t += static_cast<char>(pick(0, 1) ? pick(0x81, 0x9F) : pick(0xE0, 0xFC));
            t += static_cast<char>(pick(0, 1) ? pick(0x40, 0x7E) : pick(0x80, 0xFC));
          } else {
            // Three in four are printable ASCII, blanks included, the rest half-width katakana,
            // which are single bytes in Shift-JIS and never lead bytes.
            t += static_cast<char>(pick(0, 3) ? pick(0x20, 0x7E) : pick(0xA1, 0xDF));
          }
        }
        return t;
      };
      const std::size_t limit = dbcs ? 512 : 256;
      for (int k = 0; k < entries; ++k) {
        comment();
        // The whole accepted range; 32768 is already refused. Numbers may repeat within a table,
        // and each stays a row of its own.
        const int number = pick(0, 32767);
        char num[16];
        std::snprintf(num, sizeof num, "%7d ", number);
        std::string t = text(dbcs ? 36 : 72);
        file += num + t;
        end_line();
        std::string whole = t;
        const int conts = pick(0, 9) == 0 ? pick(1, 9) : 0;
        for (int c = 0; c < conts; ++c) {
          std::string ct = text(dbcs ? 36 : 72);
          file += "&       " + ct;
          end_line();
          std::size_t add = ct.size();
          // Repeats the loader's limit: with 250 bytes held and 40 to come, 6 are added, and at
          // 256 none. whole never exceeds the limit, so the subtraction cannot wrap.
          if (whole.size() + add > limit) add = limit - whole.size();
          whole += ct.substr(0, add);
        }
        want[static_cast<std::size_t>(i)].emplace_back(std::to_string(number), whole);
      }
    }
    comment();
    // A comment after the last entry still belongs to the last table's range.
    end[static_cast<std::size_t>(last)] = static_cast<int32_t>(file.size()) - 1;
    int32_t line = 0;
    ASSERT_EQ(read(file, &line), 0) << "round " << round << " line " << line;
    ASSERT_EQ(ATTDT.ntab, ntab);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ(ATTDT.start[i], start[i]) << round;
      EXPECT_EQ(ATTDT.end[i], end[i]) << round;
      EXPECT_EQ(ATTDT.nent[i], static_cast<int32_t>(want[i].size())) << round;
      EXPECT_EQ(rows(numbers[i]), want[i]) << round << " table " << numbers[i];
    }
  }
}

TEST_F(AttribTable, ByteAndNumberChecks) {
  EXPECT_EQ(C_fkgp4_attrib_no_check("  12 ", 5), 0);
  EXPECT_EQ(C_fkgp4_attrib_no_check("     ", 5), 1);
  EXPECT_EQ(C_fkgp4_attrib_no_check(" 1a", 5), 1);
  // The text may be shorter than the width; the check stops at its end.
  EXPECT_EQ(C_fkgp4_attrib_no_check("7", 5), 0);
  EXPECT_EQ(C_fkgp4_attrib_byte_check(10, "ABC"), 0);
  // The result tells the kind: 0 for single-byte text, 1 for whole double-byte characters, -1 for
  // a mixture or a broken character.
  EXPECT_EQ(C_fkgp4_attrib_byte_check(10, sjis({0x82, 0xA0, 0x82, 0xA2}).c_str()), 1);
  EXPECT_EQ(C_fkgp4_attrib_byte_check(10, sjis({0x82, 0xA0, 'A', 0x82}).c_str()), -1);
  // Only the first byte is within the length given, so the lone lead byte after it does not count.
  EXPECT_EQ(C_fkgp4_attrib_byte_check(1, sjis({'A', 0x82}).c_str()), 0);
}

// The fuzz seeds stay what their names say: "codeN..." gives code N, the others read.
TEST_F(AttribTable, FuzzSeedsGiveTheirCodes) {
  int32_t seeds = 0;
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(KQ_SOURCE_DIR) / "fuzz/corpus/attrib_table")) {
    std::ifstream in(f.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string name = f.path().filename().string();
    // rfind with position 0 tests the prefix alone. The code is the one digit after it, so
    // "code7..." gives 7.
    const int32_t code = name.rfind("code", 0) == 0 ? name[4] - '0' : 0;
    EXPECT_EQ(read(bytes), code) << name;
    ++seeds;
  }
  // Without a lower bound an empty directory would pass with nothing read.
  EXPECT_GE(seeds, 7);
}

}  // namespace
