// The list and tree content providers: every provider's pages against a plain list of
// its lines (count, look-ahead line, the last page served as -N, slot i = line i), the
// model tree's fast path, the tree line, the other drawing's work file, the global
// library's kept lines, and the catalogue reader's listing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kq/kqparts_lists.h"
#include "kq/kqparts1.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "src/kqparts1/pop/pop_window.h"
#include "src/kqparts1/trees/tree_windows.h"
#include "tests/kqparts1/part_struct_fixture.h"

namespace fs = std::filesystem;
using kqtest::El;
using kqtest::Part;

namespace {

PartsPartId part_id(const std::string& number, const std::string& sub = "") {
  PartsPartId id{};
  std::memset(id.number, ' ', 16);
  std::memset(id.sub, ' ', 4);
  std::memcpy(id.number, number.data(), number.size());
  std::memcpy(id.sub, sub.data(), sub.size());
  id.number_length = static_cast<int32_t>(number.size());
  id.sub_length = static_cast<int32_t>(sub.size());
  return id;
}

// The tree line as the load-time settings draw it (indent 2, blank mark, kind tags).
std::string expected_line(int32_t level, const std::string& tag, const std::string& number, const std::string& sub) {
  std::string s(static_cast<std::size_t>(level - 1) * 2, ' ');
  s += " " + tag + number + std::string(16 - number.size(), ' ') + "." + sub + std::string(4 - sub.size(), ' ');
  return s;
}

struct Page {
  int32_t result = 0, count = 0;
  std::vector<std::string> lines;  // slots 1..filled
};

template <typename F>
Page read_page(F provider, int32_t first, int32_t last) {
  Page p;
  p.result = provider(first, last, &p.count);
  for (int32_t i = 1; i < kq::parts::kPageLines && kq_parts_page_line(i)[0] != '\0'; ++i)
    p.lines.push_back(kq_parts_page_line(i));
  return p;
}

// What a page of the plain list of lines must be: lines first..last+1, or the last
// page and -N when first lies beyond the N lines.
void expect_page(const Page& got, const std::vector<std::string>& plain, int32_t first, int32_t last,
                 const std::string& what) {
  const int32_t n = static_cast<int32_t>(plain.size()), p = last - first + 1;
  int32_t from = first, want_count = 0;
  if (first > n && n > 0) {
    from = ((n - 1) / p) * p + 1;
    want_count = -n;
  }
  std::vector<std::string> want;
  for (int32_t i = from; i <= from + p && i <= n; ++i) want.push_back(plain[static_cast<std::size_t>(i) - 1]);
  if (want_count == 0) want_count = static_cast<int32_t>(want.size());
  EXPECT_EQ(got.result, 0) << what;
  EXPECT_EQ(got.count, want_count) << what << " page " << first << "-" << last;
  EXPECT_EQ(got.lines, want) << what << " page " << first << "-" << last;
}

class PartLists : public kqtest::PartStructTest {
 protected:
  void SetUp() override {
    PartStructTest::SetUp();
    kq_parts_lists_forget();
    kq_parts2_libraries_reset();
    kq_parts2_reset();
    kq_drm_reset();
    kq_fail_clear();
    kq_drm_set_volume(1, 2, 0);
    const int32_t list_right = 0;
    kq_drm_logon(&list_right, 1);
    std::memcpy(saved_com_, PARTSCOM.b, sizeof saved_com_);
    std::memcpy(saved_lib_, PARTSLIB.b, sizeof saved_lib_);
    PARTSLIB.b[kq::parts::kPartsLibVolume] = 1;
    char t[] = "/tmp/kq_lists_XXXXXX";
    root_ = ::mkdtemp(t);
    fs::create_directories(root_ / "c" / "KTOLVA");
    kq_os_set_root(root_.c_str());
  }
  void TearDown() override {
    kq_os_close_all();
    std::memcpy(PARTSCOM.b, saved_com_, sizeof saved_com_);
    std::memcpy(PARTSLIB.b, saved_lib_, sizeof saved_lib_);
    kq_parts_lists_forget();
    kq_parts2_libraries_reset();
    kq_drm_reset();
    kq_fail_clear();
    fs::remove_all(root_);
    PartStructTest::TearDown();
  }
  // A view holding `top` parts, each with `children` parts inside; ids P001... in
  // creation order. The nest list in chain 0, in tree order; its plain list of lines.
  std::vector<std::string> tree(int top, int children) {
    model();
    V = container(3005);
    int k = 0;
    std::vector<std::string> plain;
    for (int t = 0; t < top; ++t) {
      Part p = part(10, V, t);
      char number[16];
      std::snprintf(number, sizeof number, "P%03d", ++k);
      EXPECT_EQ(C_parts_stpartid(3, p.e.ep(), part_id(number)), 0);
      plain.push_back(expected_line(1, "  ", number, ""));
      for (int c = 0; c < children; ++c) {
        Part q = part(10, p.h, c);
        std::snprintf(number, sizeof number, "P%03d", ++k);
        EXPECT_EQ(C_parts_stpartid(3, q.e.ep(), part_id(number, "S")), 0);
        plain.push_back(expected_line(2, "  ", number, "S"));
      }
    }
    EXPECT_EQ(C_parts_gtnestpa(4, 0, V.ep(), 100), 0);
    EXPECT_EQ(C_parts_chgorder(0), 0);
    kq_parts_lists_forget();
    return plain;
  }
  Page tree_page(int32_t first, int32_t last) {
    return read_page([&](int32_t f, int32_t l, int32_t* c) { return C_parts_getmdtre(m_, f, l, c); }, first, last);
  }
  fs::path root_;
  unsigned char saved_com_[sizeof PARTSCOM];
  unsigned char saved_lib_[sizeof PARTSLIB];
};

TEST_F(PartLists, TreeLinesClampTheLevelTagTheKindAndCutWholeCharacters) {
  PartsRefIndex ref{};
  std::memcpy(ref.group, "G1  ", 4);
  std::memcpy(ref.user, "U1    ", 6);
  std::memcpy(ref.drawing, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
  ref.group_length = 2;
  ref.user_length = 2;
  char text[600];
  struct Case {
    int32_t level, kind, flags;
    std::string want;
  } cases[] = {
      {0, 10, 0, expected_line(1, "  ", "A1", "")},
      {150, 10, 0, expected_line(100, "  ", "A1", "")},
      {1, 11, 0, expected_line(1, "g ", "A1", "")},
      {1, 21, 1, "*" + expected_line(1, "g ", "A1", "").substr(1)},
      {2, 30, 0, "   r G1  ,U1    ,ABCDEFGHIJKLMNOPQRST"},
      {1, 99, 0, expected_line(1, "  ", "A1", "")},
  };
  PARTSCOM.b[68] = '*';
  for (const Case& c : cases) {
    EXPECT_EQ(C_parts_treecnst(c.level, c.kind, c.flags, part_id("A1"), ref, text),
              static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(std::string(text), c.want) << c.level << " " << c.kind;
  }
  // A line longer than 512 bytes is cut there, never inside a double-byte character.
  PARTSCOM.b[68] = ' ';
  PARTSCOM.b[69] = ' ';  // a mark of two: the number's pairs start at byte 499
  PARTSCOM.w[5] = 5;     // (100 - 1) x 5 = 495 blanks, then mark, tag and the number
  const std::string sjis = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad";
  PartsPartId id = part_id(sjis.substr(0, 16));
  const int32_t n = C_parts_treecnst(100, 10, 0, id, ref, text);
  EXPECT_EQ(n, 511);  // the pair at 511-512 does not fit
  const fs::path f = root_ / "line.txt";
  FILE* out = std::fopen(f.c_str(), "wb");
  std::fwrite(text, 1, static_cast<std::size_t>(n), out);
  std::fclose(out);
  EXPECT_EQ(std::system(("iconv -f SHIFT_JIS -t UTF-8 '" + f.string() + "' > /dev/null 2>&1").c_str()), 0);
}

TEST_F(PartLists, ModelTreePagesMatchThePlainListAndTheNextPageTakesTheFastPath) {
  const auto plain = tree(20, 2);  // 60 parts
  ASSERT_EQ(plain.size(), 60u);
  kq_parts_lists_walked();
  const Page first = tree_page(1, 25);
  expect_page(first, plain, 1, 25, "first page");
  EXPECT_EQ(first.count, 26);
  const int64_t walked_first = kq_parts_lists_walked();
  const Page second = tree_page(26, 50);
  expect_page(second, plain, 26, 50, "second page");
  EXPECT_EQ(second.count, 26);
  // The second page walks on from the first page's end: no walk from the chain's start.
  EXPECT_LE(kq_parts_lists_walked(), 26);
  EXPECT_GE(walked_first, 26);
  expect_page(tree_page(70, 94), plain, 70, 94, "beyond the end");
  EXPECT_EQ(tree_page(70, 94).count, -60);
  EXPECT_EQ(tree_page(70, 94).lines.front(), plain[50]);
  // Random pages from a fresh start and after any other page.
  std::mt19937 rng(24);
  for (int i = 0; i < 200; ++i) {
    const int32_t p = 1 + static_cast<int32_t>(rng() % 28), f = 1 + static_cast<int32_t>(rng() % 75);
    if (i % 2 == 0) kq_parts_lists_forget();
    expect_page(tree_page(f, f + p - 1), plain, f, f + p - 1, "random");
  }
  // Item records: the part element, the level and the part id.
  tree_page(1, 3);
  EXPECT_EQ(kq_parts_page_item(2)->level, 2);
  EXPECT_EQ(std::string(kq_parts_page_item(2)->id.number, 4), "P002");
  EXPECT_NE(kq_parts_page_item(2)->position, 0);
}

TEST_F(PartLists, TreesOfExactlyOneAndTwoPagesEndWithoutALookAheadLine) {
  for (int top : {25, 50}) {
    const auto plain = tree(top, 0);
    for (int32_t f = 1; f <= top + 25; f += 25) expect_page(tree_page(f, f + 24), plain, f, f + 24, "exact pages");
    EXPECT_EQ(tree_page(1, 25).count, top == 25 ? 25 : 26);
  }
}

TEST_F(PartLists, AClearedOrRebuiltChainIsNeverFollowedByTheFastPath) {
  tree(20, 2);
  tree_page(1, 25);
  C_parts_clrarea(1);
  EXPECT_EQ(tree_page(26, 50).count, 0);
  // Rebuilt with ten parts: the page beyond them is the last page of the new chain.
  const auto small = tree(10, 0);
  tree_page(1, 5);
  C_parts_clrarea(1);
  ASSERT_EQ(C_parts_gtnestpa(4, 0, V.ep(), 100), 0);
  expect_page(tree_page(6, 10), small, 6, 10, "rebuilt");
}

// ---- another drawing's work file ----

std::vector<unsigned char> work_records(int n) {
  std::vector<unsigned char> recs(KQ_PARTS2_ITEM * static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    PartsItem item{};
    item.level = 1 + i % 3;
    item.kind = i % 10 == 9 ? 30 : 10;
    char number[16];
    std::snprintf(number, sizeof number, "W%03d", i + 1);
    item.id = part_id(number);
    if (item.kind == 30) {
      std::memcpy(item.reference.group, "GR  ", 4);
      std::memcpy(item.reference.user, "USR   ", 6);
      std::snprintf(item.reference.drawing, 40, "REF%03d", i + 1);
      item.reference.group_length = 2;
      item.reference.user_length = 3;
    }
    std::memcpy(recs.data() + KQ_PARTS2_ITEM * static_cast<std::size_t>(i), &item, KQ_PARTS2_ITEM);
  }
  return recs;
}

std::vector<std::string> work_plain(int n) {
  std::vector<std::string> plain;
  for (int i = 0; i < n; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "W%03d", i + 1);
    const int level = 1 + i % 3;
    if (i % 10 == 9) {
      char ref[32];
      std::snprintf(ref, sizeof ref, "REF%03d", i + 1);
      std::string r = ref;
      plain.push_back(std::string(static_cast<std::size_t>(level - 1) * 2, ' ') + " r GR  ,USR   ," + r +
                      std::string(20 - r.size(), ' '));
    } else {
      plain.push_back(expected_line(level, "  ", number, ""));
    }
  }
  return plain;
}

TEST_F(PartLists, WorkFilePagesMatchThePlainListWithBigEndianReferenceLengths) {
  const auto recs = work_records(60);
  ASSERT_EQ(kq_parts2_set_drawing("G1", "U1", "DWG1", recs.data(), 60), 60);
  int32_t fh = 0, count = 0;
  char name[260];
  ASSERT_EQ(C_parts_aplgtdat(0, "", "G1", "U1", "DWG1                ", &fh, name, &count), 0);
  EXPECT_EQ(count, 60);
  // The file: record 0 the count, a reference part's lengths big-endian, mode 0600.
  const fs::path file = root_ / "c" / "KTOLVA" / fs::path(std::string(name).substr(std::string(name).rfind('\\') + 1));
  struct stat sb {};
  ASSERT_EQ(::stat(file.c_str(), &sb), 0) << file;
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  std::vector<unsigned char> bytes(fs::file_size(file));
  FILE* in = std::fopen(file.c_str(), "rb");
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), in), bytes.size());
  std::fclose(in);
  EXPECT_EQ(bytes.size(), 61u * KQ_PARTS2_ITEM);
  const unsigned char* ref10 = bytes.data() + 10 * KQ_PARTS2_ITEM + 40;
  EXPECT_EQ(ref10[52 + 3], 2);
  EXPECT_EQ(ref10[52], 0);
  EXPECT_EQ(ref10[56 + 3], 3);
  const auto plain = work_plain(60);
  auto page = [&](int32_t f, int32_t l) {
    return read_page([&](int32_t a, int32_t b, int32_t* c) { return C_parts_getaptre(fh, a, b, c); }, f, l);
  };
  std::mt19937 rng(7);
  for (int i = 0; i < 100; ++i) {
    const int32_t p = 1 + static_cast<int32_t>(rng() % 28), f = 1 + static_cast<int32_t>(rng() % 75);
    expect_page(page(f, f + p - 1), plain, f, f + p - 1, "work file");
  }
  page(10, 12);
  EXPECT_EQ(kq_parts_page_item(1)->reference.group_length, 2);  // host order in the item
  EXPECT_EQ(kq_parts_page_item(1)->reference.user_length, 3);
  SYS_file_close(fh);
}

TEST_F(PartLists, WorkFileCountsOfNoneBeyondTheFileOrNegativeAndFailedReads) {
  const fs::path f = root_ / "c" / "KTOLVA" / "W.APL";
  auto make = [&](int32_t n, int records) {
    auto recs = work_records(records);
    std::vector<unsigned char> bytes(KQ_PARTS2_ITEM, 0);
    std::memcpy(bytes.data(), &n, 4);
    bytes.insert(bytes.end(), recs.begin(), recs.end());
    FILE* out = std::fopen(f.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return SYS_file_open("C:\\KTOLVA\\W.APL", "rb", 0);
  };
  struct Case {
    int32_t n;
    int records;
    int32_t first, last, want_result, want_count;
  } cases[] = {
      {0, 5, 1, 25, 0, 0},     // N = 0: nothing
      {-3, 5, 1, 25, 0, 0},    // a negative N
      {100, 5, 1, 25, 0, 5},   // N beyond the file: the short read ends the page
      {5, 5, 30, 54, 0, -5},   // beyond the end: the last page
  };
  for (const Case& c : cases) {
    const int32_t h = make(c.n, c.records);
    ASSERT_NE(h, 0);
    int32_t count = 99;
    EXPECT_EQ(C_parts_getaptre(h, c.first, c.last, &count), c.want_result) << c.n;
    EXPECT_EQ(count, c.want_count) << c.n;
    SYS_file_close(h);
  }
  // A file shorter than record 0, and a failing read: 205.
  FILE* out = std::fopen(f.c_str(), "wb");
  std::fputs("short", out);
  std::fclose(out);
  int32_t h = SYS_file_open("C:\\KTOLVA\\W.APL", "rb", 0);
  int32_t count = 0;
  EXPECT_EQ(C_parts_getaptre(h, 1, 25, &count), 205);
  SYS_file_close(h);
  h = make(5, 5);
  kq_fail_next("SYS_file_read", -1);
  EXPECT_EQ(C_parts_getaptre(h, 1, 25, &count), 205);
  EXPECT_EQ(count, 0);
  SYS_file_close(h);
}

// ---- libraries and the global library ----

PartsLibrary library(const std::string& name, const std::string& text) {
  PartsLibrary lib{};
  std::memset(lib.name, ' ', 8);
  std::memcpy(lib.name, name.data(), std::min<std::size_t>(name.size(), 8));
  std::memset(reinterpret_cast<char*>(&lib) + 8, ' ', 40);
  std::memcpy(reinterpret_cast<char*>(&lib) + 8, text.data(), std::min<std::size_t>(text.size(), 40));
  std::memcpy(lib.group, "LG  ", 4);
  std::memcpy(lib.user, "LU    ", 6);
  return lib;
}

// Global parts of a work file take their columns from their own library; when that
// library cannot be read they fall back to record 2 and the page is still served whole.
TEST_F(PartLists, WorkFileGlobalPartsSurviveAFailedLibraryRead) {
  PartsLibrary lib = library("GLIB", "global");
  lib.count = 1;
  lib.field[0].start = 1;
  lib.field[0].length = 4;
  lib.field[0].field = 1;
  const int32_t order = 1;  // the column order follows the fields
  std::memcpy(lib.rest, &order, 4);
  kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib));
  std::vector<unsigned char> bytes(KQ_PARTS2_ITEM * 4, 0);
  const int32_t n = 3;
  std::memcpy(bytes.data(), &n, 4);
  for (int i = 1; i <= n; ++i) {
    PartsItem item{};
    item.level = 1;
    item.kind = 11;
    char number[8];
    std::snprintf(number, sizeof number, "G%03d", i);
    item.id = part_id(number);
    std::memset(item.description, ' ', sizeof item.description);
    std::memcpy(item.description, "ABCD", 4);
    std::memcpy(item.library, "GLIB    ", 8);
    std::memcpy(bytes.data() + KQ_PARTS2_ITEM * static_cast<std::size_t>(i), &item, KQ_PARTS2_ITEM);
  }
  const fs::path f = root_ / "c" / "KTOLVA" / "G.APL";
  FILE* out = std::fopen(f.c_str(), "wb");
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  std::fclose(out);
  const int32_t h = SYS_file_open("C:\\KTOLVA\\G.APL", "rb", 0);
  ASSERT_NE(h, 0);
  for (bool fail : {false, true}) {
    if (fail) kq_fail_next("C_parts_gtlibdt", 60);
    int32_t count = 0;
    EXPECT_EQ(C_parts_getaptre(h, 1, 25, &count), 0) << fail;
    ASSERT_EQ(count, n) << fail;
    for (int32_t l = 1; l <= n; ++l) {
      const std::string line = kq_parts_page_line(l);
      EXPECT_NE(line.find("G00" + std::to_string(l)), std::string::npos) << line;
      EXPECT_EQ(line.find("ABCD") != std::string::npos, !fail) << line;
    }
  }
  SYS_file_close(h);
}

TEST_F(PartLists, LibraryPagesShowEachLibrarysCountOrStarsWhenItsVolumeIsUnreachable) {
  std::vector<std::string> plain;
  for (int i = 1; i <= 60; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "LIB%02d", i);
    const PartsLibrary lib = library(name, "library " + std::to_string(i));
    kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib));
    for (int k = 0; k < i % 4; ++k) {
      PartsCatalogue c{};
      kq_par_add_part(lib.name, reinterpret_cast<const unsigned char*>(&c));
    }
    char line[128];
    std::snprintf(line, sizeof line, "%-8.8s  %10d  %-.40s", name, i % 4, ("library " + std::to_string(i)).c_str());
    std::string l = line;
    l += std::string(40 - ("library " + std::to_string(i)).size(), ' ');
    plain.push_back(l);
  }
  auto page = [&](int32_t f, int32_t l) { return read_page(C_parts_getlibs, f, l); };
  for (int32_t f : {1, 26, 51, 76}) expect_page(page(f, f + 24), plain, f, f + 24, "libraries");
  EXPECT_EQ(page(51, 75).count, 10);
  EXPECT_EQ(std::string(kq_parts_page_item(1)->library, 5), "LIB51");
  kq_drm_set_volume(1, 0, 0);  // the library volume cannot be reached
  const Page stars = page(1, 2);
  ASSERT_EQ(stars.lines.size(), 3u);
  EXPECT_EQ(stars.lines[0].substr(0, 20), "LIB01             **");
  // An account without the list right reads no library.
  kq_drm_set_volume(1, 2, 0);
  kq_drm_logon(nullptr, 0);
  EXPECT_EQ(page(1, 25).count, 0);
}

TEST_F(PartLists, GlobalLibraryLinesAreNumberedByTheEntriesKept) {
  const PartsLibrary lib = library("GLIB", "global");
  kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib));
  std::vector<std::string> plain;
  for (int i = 1; i <= 45; ++i) {
    PartsCatalogue c{};
    c.kind = i % 2 ? 11 : 21;
    c.level = 1;
    char number[16];
    std::snprintf(number, sizeof number, "G%03d", i);
    std::memset(c.number, ' ', 16);
    std::memcpy(c.number, number, 4);
    std::memset(c.sub, ' ', 4);
    // Every seventh entry names a drawing id the language check refuses.
    std::snprintf(reinterpret_cast<char*>(c.key), 40, i % 7 == 0 ? "\x01" "BAD%03d" : "DW%03d", i);
    if (i == 5) {
      c.key[0] = 0xE7;
      std::memcpy(c.key + 20, "TAGGED05", 8);
    }
    kq_par_add_part(lib.name, reinterpret_cast<const unsigned char*>(&c));
    if (i % 7 != 0) plain.push_back(" g " + std::string(number) + std::string(12, ' ') + ".    ");
  }
  auto page = [&](int32_t f, int32_t l) {
    return read_page([&](int32_t a, int32_t b, int32_t* c) { return C_parts_getgltre(1, lib, a, b, c); }, f, l);
  };
  std::mt19937 rng(3);
  for (int i = 0; i < 80; ++i) {
    const int32_t p = 1 + static_cast<int32_t>(rng() % 28), f = 1 + static_cast<int32_t>(rng() % 60);
    if (i % 3 == 0) kq_parts_lists_forget();
    expect_page(page(f, f + p - 1), plain, f, f + p - 1, "global library");
  }
  // A line read again alone names the same part as in its page.
  page(1, 20);
  const std::string line12 = kq_parts_page_line(12);
  page(12, 12);
  EXPECT_EQ(std::string(kq_parts_page_line(1)), line12);
  page(5, 5);
  EXPECT_EQ(std::string(kq_parts_page_item(1)->drawing, 8), "TAGGED05");
  EXPECT_EQ(kq_parts_page_item(1)->level, 1);
  // Window 69 on this library (39 kept lines, the last page 26-39 kept by the window):
  // a line chosen off that page is read again alone and names the part it shows.
  ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
  kq_dialogue_reset();
  PARTS_POP_reset_windows();
  PARTS_POP_forget_kept_page();
  std::memcpy(PARTSLIB.b + kq::parts::kPartsLibRecord1, &lib, sizeof lib);
  ASSERT_EQ(DLM_text_setblock(8), 0);
  for (int32_t line : {12, 33, 1}) {
    kq_attention a{};
    a.kind = 10;
    a.number = 69;
    a.object = 4;
    a.detail = 13;
    a.line = line;
    kq_attn_push(&a);
    PARTS_POP_REQUEST req{};
    EXPECT_EQ(C_parts_winadmin(0x10004, 0, 0, 0, 0, &req), 0) << line;
    EXPECT_EQ(req.w[3], line);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(req.b + 16), 4),
              plain[static_cast<std::size_t>(line) - 1].substr(3, 4)) << line;
  }
  DLM_text_endblock(8);
  kq_dialogue_reset();
  PARTS_POP_reset_windows();
  // Unreachable: 2100; without the read right: 2038; an unknown volume: its check.
  int32_t count = 0;
  kq_par_set_unreachable(lib.name, 1);
  EXPECT_EQ(C_parts_getgltre(1, lib, 26, 50, &count), 2100);
  kq_par_set_unreachable(lib.name, 0);
  kq_drm_logon(nullptr, 0);
  EXPECT_EQ(C_parts_getgltre(1, lib, 1, 25, &count), 2038);
  EXPECT_EQ(C_parts_getgltre(9, lib, 1, 25, &count), 2001);
}

TEST_F(PartLists, ViewPagesShowEachActiveViewsName) {
  model();
  std::vector<std::string> plain;
  for (int i = 0; i < 30; ++i) {
    El v = container(3005);
    char name[3] = {static_cast<char>('A' + i % 26), static_cast<char>('0' + i % 10), 0};
    if (i != 4) kq_store_set_view_name(v.ep(), name);
    kq_cel_add(MD.current, 0, v.p);
    plain.push_back(i == 4 ? "        " : std::string("    ") + name + "  ");
  }
  for (int32_t f : {1, 26, 40}) expect_page(read_page(C_parts_getview, f, f + 24), plain, f, f + 24, "views");
}

TEST_F(PartLists, ThePageEntryChoosesByKindWordAndGivesCountZeroOnFailure) {
  const auto plain = tree(3, 1);
  PartsLibrary lib = library("NONE", "");
  int32_t count = 99;
  EXPECT_EQ(C_parts_getitems(0x10001, m_, 0, 1, "", "", lib, 1, 25, &count), 0);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(C_parts_getitems(0x10008, m_, 0, 1, "", "", lib, 1, 25, &count), 0);  // the BOM table's tree
  EXPECT_EQ(count, 6);
  for (int32_t kind : {0x2000001, 0x123, 0x10040, 0})
    EXPECT_EQ((C_parts_getitems(kind, m_, 0, 1, "", "", lib, 1, 25, &count), count), 0) << kind;
  EXPECT_EQ(C_parts_getitems(0x10004, m_, 0, 9, "", "", lib, 1, 25, &count), 2001);
  EXPECT_EQ(count, 0);
  (void)plain;
}

// ---- the catalogue reader ----

TEST_F(PartLists, CatalogueReaderNeedsAnOpenListingAndRemovesItsWorkFile) {
  PartsLibrary lib = library("GLIB", "global");
  kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib));
  int32_t count = 0, positions[30];
  PartsCatalogue recs[30];
  EXPECT_EQ(C_parts_getinfpa(2, 2, 1, lib, "DWG1", 1, 25, &count, positions, recs), 4002);
  EXPECT_EQ(C_parts_getinfpa(2, 3, 1, lib, "", 1, 25, &count, positions, recs), 5002);
  EXPECT_EQ(C_parts_getinfpa(1, 1, 1, lib, "", 1, 25, &count, positions, recs), 300);
  EXPECT_EQ(C_parts_getinfpa(5, 2, 1, lib, "", 1, 25, &count, positions, recs), 300);
  // Source 2: the drawing's parts, a page as catalogue records, the file gone at 9.
  std::memcpy(lib.group, "G1  ", 4);
  std::memcpy(lib.user, "U1    ", 6);
  const auto items = work_records(12);
  kq_parts2_set_drawing("G1", "U1", "DWG1", items.data(), 12);
  ASSERT_EQ(C_parts_getinfpa(1, 2, 1, lib, "DWG1", 0, 0, &count, positions, recs), 0);
  EXPECT_EQ(count, 12);
  auto files = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(root_ / "c" / "KTOLVA")) n += e.path().extension() == ".APL";
    return n;
  };
  EXPECT_EQ(files(), 1);
  ASSERT_EQ(C_parts_getinfpa(2, 2, 1, lib, "DWG1", 1, 5, &count, positions, recs), 0);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(std::string(recs[2].number, 4), "W003");
  EXPECT_EQ(recs[2].level, 3);
  EXPECT_EQ(recs[2].kind, 10);
  ASSERT_EQ(C_parts_getinfpa(9, 2, 1, lib, "", 0, 0, &count, positions, recs), 0);
  EXPECT_EQ(files(), 0);
  // A failing page read (205) closes the listing and removes the file.
  ASSERT_EQ(C_parts_getinfpa(1, 2, 1, lib, "DWG1", 0, 0, &count, positions, recs), 0);
  kq_fail_next("SYS_file_read", -1);
  EXPECT_EQ(C_parts_getinfpa(2, 2, 1, lib, "DWG1", 1, 5, &count, positions, recs), 205);
  EXPECT_EQ(files(), 0);
  EXPECT_EQ(C_parts_getinfpa(2, 2, 1, lib, "DWG1", 1, 5, &count, positions, recs), 4002);
  // An unknown drawing, the library's 205 and 261: 4002 or 205, nothing left behind.
  EXPECT_EQ(C_parts_getinfpa(1, 2, 1, lib, "NOSUCH", 0, 0, &count, positions, recs), 4002);
  kq_fail_next("C_parts_aplgtdat", 205);
  EXPECT_EQ(C_parts_getinfpa(1, 2, 1, lib, "DWG1", 0, 0, &count, positions, recs), 205);
  kq_fail_next("C_parts_aplgtdat", 261);
  EXPECT_EQ(C_parts_getinfpa(1, 2, 1, lib, "DWG1", 0, 0, &count, positions, recs), 4002);
  EXPECT_EQ(files(), 0);
  // A second open while a work file is held closes the first one.
  ASSERT_EQ(C_parts_getinfpa(1, 2, 1, lib, "DWG1", 0, 0, &count, positions, recs), 0);
  ASSERT_EQ(C_parts_getinfpa(1, 2, 1, lib, "DWG1", 0, 0, &count, positions, recs), 0);
  EXPECT_EQ(files(), 1);
  C_parts_getinfpa(9, 2, 1, lib, "", 0, 0, &count, positions, recs);
  // The read right and the volume.
  kq_drm_logon(nullptr, 0);
  EXPECT_EQ(C_parts_getinfpa(1, 2, 1, lib, "DWG1", 0, 0, &count, positions, recs), 2004);
  EXPECT_EQ(C_parts_getinfpa(1, 3, 9, lib, "", 0, 0, &count, positions, recs), 2001);
}

TEST_F(PartLists, CatalogueReaderGivesTheGlobalLibraryPageInHostOrder) {
  const PartsLibrary lib = library("GLIB", "global");
  kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib));
  for (int i = 1; i <= 8; ++i) {
    PartsCatalogue c{};
    c.kind = 21;
    c.level = 1;
    std::memset(c.number, ' ', 16);
    c.number[0] = static_cast<char>('0' + i);
    std::snprintf(reinterpret_cast<char*>(c.key), 40, "DW%d", i);
    std::memset(c.description, 'd', 10);
    kq_par_add_part(lib.name, reinterpret_cast<const unsigned char*>(&c));
  }
  int32_t count = 0, positions[30];
  PartsCatalogue recs[30];
  ASSERT_EQ(C_parts_getinfpa(1, 3, 1, lib, "", 0, 0, &count, positions, recs), 0);
  ASSERT_EQ(C_parts_getinfpa(2, 3, 1, lib, "", 4, 10, &count, positions, recs), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(recs[0].kind, 21);
  EXPECT_EQ(recs[0].number[0], '4');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(recs[0].key), 3), "DW4");
  EXPECT_EQ(std::string(recs[0].description, 10), "dddddddddd");
  ASSERT_EQ(C_parts_getinfpa(9, 3, 1, lib, "", 0, 0, &count, positions, recs), 0);
  EXPECT_EQ(C_parts_getinfpa(2, 3, 1, lib, "", 1, 5, &count, positions, recs), 5002);
}

}  // namespace

// ---- the drawing ids of a group and user, through the drawing manager's listing ----
#include "kq/kqidm.h"
#include "tests/platform_os/fresh_root.h"

namespace {

// Volume 1 and the example store's ADMIN logged on, with the list right of the drawing
// utilities.
void log_on_admin() {
  kq_parts_lists_forget();
  kq_drm_set_volume(1, 2, 0);
  const int32_t right = 0;
  kq_drm_logon(&right, 1);
  IDM_LOGON admin{};
  std::snprintf(admin.userid, sizeof admin.userid, "ADMIN");
  std::snprintf(admin.password, sizeof admin.password, "KQADMIN");
  ASSERT_EQ(IDM_idm_system_setprivilege(&admin), 1);
}

}  // namespace

TEST(PartListsDrawingIds, PagesOfTheListingWithStatusLettersAndTheFieldHeading) {
  FreshRoot root(true);
  ASSERT_TRUE(root.dm_open());
  log_on_admin();
  // V1:G1,U1 holds A1, A2, B1, PLAN,SH1, a Shift-JIS name and SAFE1 (locked); every name.
  auto page = [](int32_t f, int32_t l) {
    return read_page([](int32_t a, int32_t b, int32_t* c) { return C_parts_getitems(0x20000, 0, 0, 1, "G1", "U1",
                                                                                    PartsLibrary{}, a, b, c); },
                     f, l);
  };
  const Page all = page(1, 10);
  EXPECT_EQ(all.result, 0);
  ASSERT_EQ(all.count, 6);
  EXPECT_NE(all.lines[0].find("A1"), std::string::npos) << all.lines[0];
  bool locked = false;
  for (const auto& l : all.lines) locked = locked || (l.find("SAFE1") != std::string::npos && l.find("LK") != std::string::npos);
  EXPECT_TRUE(locked);
  EXPECT_EQ(std::string(kq_parts_page_line(0)).substr(0, 5), "     ");
  // Pages of 2: the look-ahead line; beyond the end the last page and -6.
  EXPECT_EQ(page(1, 2).count, 3);
  const Page beyond = page(9, 10);
  EXPECT_EQ(beyond.count, -6);
  EXPECT_EQ(beyond.lines.size(), 2u);
  EXPECT_EQ(beyond.lines, std::vector<std::string>(all.lines.begin() + 4, all.lines.end()));
  // Nothing there: 2046 on the first page; an account without the right: 2038.
  int32_t count = 0;
  EXPECT_EQ(C_parts_getitems(0x20000, 0, 0, 1, "G1", "U2", PartsLibrary{}, 1, 5, &count), 2046);
  EXPECT_EQ(C_parts_getitems(0x20000, 0, 0, 1, "G1", "U2", PartsLibrary{}, 6, 10, &count), 0);
  EXPECT_EQ(C_parts_getitems(0x20000, 0, 0, 1, "G9", "U9", PartsLibrary{}, 1, 5, &count), 2100);  // no such owner
  kq_drm_logon(nullptr, 0);
  EXPECT_EQ(C_parts_getitems(0x20000, 0, 0, 1, "G1", "U1", PartsLibrary{}, 1, 5, &count), 2038);
  EXPECT_EQ(count, 0);
  kq_drm_reset();
}

// ---- a drawing filed by its name among the store's drawings of V1:G1,U1: its line in
// name order, the id in the name fields and blank status letters, the name pattern
// (global value 5) applied to it as to the store's ----
namespace {

int32_t encode_bytes(int32_t, unsigned char** bytes, int32_t* length) {
  *bytes = static_cast<unsigned char*>(std::malloc(4));
  std::memcpy(*bytes, "KQD0", 4);
  *length = 4;
  return 0;
}

int32_t decode_bytes(const unsigned char*, int32_t, int32_t* model) {
  *model = 1;
  return 0;
}

std::vector<std::string> drawing_id_page(const char* pattern, int32_t* result) {
  char value[21] = {};
  std::snprintf(value, sizeof value, "%s", pattern);
  C_parts_paglval(21, 5, value);
  int32_t count = 0;
  *result = C_parts_getitems(0x20000, 0, 0, 1, "G1", "U1", PartsLibrary{}, 1, 10, &count);
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= count; ++i) lines.push_back(kq_parts_page_line(i));
  return lines;
}

TEST(DrawingIdPages, ADrawingFiledByNameHasItsLineAmongTheStores) {
  FreshRoot root(true);
  ASSERT_TRUE(root.dm_open());
  kq_drm_reset();
  log_on_admin();
  char pattern[21] = {};
  C_parts_paglval(31, 5, pattern);
  const std::filesystem::path folder = root.path() / "named";
  std::filesystem::create_directories(folder);
  kq_drm_set_volume_folder(1, folder.c_str());
  kq_drm_set_model_io(encode_bytes, decode_bytes);
  int32_t result = -1;
  const std::vector<std::string> before = drawing_id_page("", &result);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(before.size(), 6u);
  ASSERT_EQ(C_drm_flfilen(7, 1, "G1", "U1", "SRC1", 0, nullptr), 0);
  const std::vector<std::string> after = drawing_id_page("", &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(after.size(), 7u);
  // SAFE1 < SRC1 < the Shift-JIS name: the new line comes sixth, laid out as the store's
  // (its id in the name fields, blank status letters), and the store's keep theirs.
  EXPECT_EQ(after[0], "     A1              ,        23 ");
  EXPECT_EQ(after[5], "     SRC1            ,        23 ");
  std::vector<std::string> stores = after;
  stores.erase(stores.begin() + 5);
  EXPECT_EQ(stores, before);
  // The pattern takes it as it takes the store's drawings.
  const std::vector<std::string> s = drawing_id_page("S*", &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NE(s[0].find("SAFE1"), std::string::npos) << s[0];
  EXPECT_EQ(s[1], after[5]);
  drawing_id_page("X*", &result);
  EXPECT_EQ(result, 2046) << "nothing matches";
  C_parts_paglval(21, 5, pattern);
  kq_drm_reset();
}

}  // namespace
