// The import search (window 70): the prefix matcher against a plain model on random
// items and keys with Shift-JIS bytes, executions over another drawing's work file and
// over the global library in pages, the hits file made and removed on every path,
// PARTSC3 word 33 given back, results replaced, chosen result lines, and keys cut to
// their fields on whole characters (checked with iconv).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "kq/kqparts_nav.h"
#include "platform/os/sys.h"
#include "tests/kqparts1/trees_fixture.h"
#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

using namespace kqtest;

namespace {

// Size of one item record, in memory and in the work files alike. Files are addressed by it:
// record 0 starts with the item count and item l begins at byte l * 344.
constexpr int32_t kItem = 344;

struct Item {
  unsigned char b[kItem] = {};
};

// Lays out one record: position, level and kind in bytes 0 to 11, the number at 12, the sub number
// at 28, their lengths at 32 and 36, the description at 40 and a drawing name at 296. Values too
// long for their field are cut by bytes.
Item item(int32_t position, const std::string& number, const std::string& sub = "", const std::string& desc = "") {
  Item it;
  std::memcpy(it.b, &position, 4);
  const int32_t level = 1, kind = 10;
  std::memcpy(it.b + 4, &level, 4);
  std::memcpy(it.b + 8, &kind, 4);
  std::memset(it.b + 12, ' ', 20);
  std::memcpy(it.b + 12, number.data(), std::min<std::size_t>(number.size(), 16));
  std::memcpy(it.b + 28, sub.data(), std::min<std::size_t>(sub.size(), 4));
  const int32_t nl = static_cast<int32_t>(std::min<std::size_t>(number.size(), 16));
  const int32_t sl = static_cast<int32_t>(std::min<std::size_t>(sub.size(), 4));
  std::memcpy(it.b + 32, &nl, 4);
  std::memcpy(it.b + 36, &sl, 4);
  // Blank filling matters to the matcher: a key with trailing blanks still matches a shorter
  // value.
  std::memset(it.b + 40, ' ', 256);
  std::memcpy(it.b + 40, desc.data(), std::min<std::size_t>(desc.size(), 256));
  std::memcpy(it.b + 296, "LIBDWG", 6);
  return it;
}

// The plain rule: each key a prefix of its blank-padded value.
bool plain_match(const Item& it, const std::vector<std::string>& keys, const PartsDescription& d) {
  const std::string id = keys[0];
  std::string number_key, sub_key;
  const auto sep = id.find('.');
  // The separator counts only up to offset 16, just after a full number. In "ABCDEFGHIJKLMNOP.C9
  // Z" it stands at 16, so the sub key is "C9  " and the Z is dropped. With a later separator the
  // whole text is a number key, cut to 16.
  if (sep != std::string::npos && sep <= 16) {
    number_key = id.substr(0, sep);
    sub_key = id.substr(sep + 1, 4);
  } else {
    number_key = id.substr(0, 16);
  }
  const std::string number(reinterpret_cast<const char*>(it.b + 12), 16), sub(reinterpret_cast<const char*>(it.b + 28), 4);
  auto starts = [](const std::string& v, const std::string& k) { return v.compare(0, k.size(), k) == 0 && k.size() <= v.size(); };
  if (!starts(number, number_key) || !starts(sub, sub_key)) return false;
  for (std::size_t k = 1; k < keys.size(); ++k) {
    // Key 0 is the id, so key k belongs to description entry k - 1.
    const auto& e = d.entry[k - 1];
    // The entry's start is a column counted from 1, hence the - 1 after the description's offset
    // of 40.
    const std::string value(reinterpret_cast<const char*>(it.b + 40 + e.start - 1), static_cast<std::size_t>(e.length));
    if (!starts(value, keys[k])) return false;
  }
  return true;
}

// Description columns 1 to 10 and 11 to 16. For "bolt M8   steel " that gives "bolt M8   " and
// "steel ".
PartsDescription two_fields() {
  PartsDescription d{};
  d.count = 2;
  d.entry[0] = {11, 0, 1, 10};
  d.entry[1] = {12, 0, 11, 6};
  return d;
}

void set_keys(PARTS_POP_KEYS* keys, const std::vector<std::string>& texts) {
  // Zeroing removes keys left by an earlier use and supplies the NUL after each copied text, so a
  // text must be shorter than its slot.
  std::memset(*keys, 0, sizeof *keys);
  for (std::size_t k = 0; k < texts.size(); ++k) std::memcpy((*keys)[k], texts[k].data(), texts[k].size());
}

int32_t matches(const Item& it, const std::vector<std::string>& keys, const PartsDescription& d) {
  static PARTS_POP_KEYS k;
  set_keys(&k, keys);
  // -1 is neither a match nor a miss, so a matcher that stored nothing would fail both kinds of
  // expectation.
  int32_t m = -1;
  PARTS_POP_srhexec_search(it.b, d, static_cast<int32_t>(keys.size()), &k, &m);
  return m;
}

// ---- the test's provider: pages of a work file (record 0 the count) ----
std::vector<std::pair<int32_t, int32_t>> g_pages;
// The items global_page serves: line l, counted from 1, is element l - 1. SetUp empties it because
// it outlives each test.
std::vector<Item> g_library;

// Puts one line into both PARTSC3 areas: the record into 360-byte slots from 780144 and the text
// into 26000-byte slots from 144. The record area begins exactly 30 text slots after 144, so a
// slot of 30 or more would write its text over the records.
void put_line(int32_t slot, const unsigned char* rec) {
  std::memcpy(PARTSC3.b + 780144 + static_cast<std::size_t>(slot) * 360, rec, kItem);
  char* line = reinterpret_cast<char*>(PARTSC3.b + 144 + static_cast<std::size_t>(slot) * 26000);
  std::string number(reinterpret_cast<const char*>(rec + 12), 16);
  // For an all-blank number nothing is found, npos + 1 wraps to 0 and the whole string is erased,
  // which gives an empty line.
  number.erase(number.find_last_not_of(' ') + 1);
  std::snprintf(line, 26000, "%s", number.c_str());
}

// Serves lines first..last and a look-ahead line of n records; -n past the end.
template <class Get>
int32_t serve(int32_t n, int32_t first, int32_t last, int32_t* count, Get get) {
  // The range is logged as requested, before a start past the end is moved, so tests can check
  // what the search itself asked for.
  g_pages.emplace_back(first, last);
  if (n == 0) {
    *count = 0;
    return 0;
  }
  bool beyond = first > n;
  // A request past the end falls back to the start of the last page. With 45 items and a request
  // for 61 to 80 this is (44 / 20) * 20 + 1 = 41.
  if (beyond) first = ((n - 1) / (last - first + 1)) * (last - first + 1) + 1;
  int32_t c = 0;
  for (int32_t l = first; l <= n && c < last - first + 2; ++l) {
    Item it;
    if (!get(l, &it)) return 205;
    put_line(++c, it.b);
  }
  *count = beyond ? -n : c;
  return 0;
}

// Reads the count afresh from record 0, then serves lines by seeking to them. A failed seek or a
// short read gives 205, both for record 0 and for a line.
int32_t file_page(int32_t handle, int32_t first, int32_t last, int32_t* count) {
  int32_t n = 0;
  unsigned char rec[kItem];
  if (SYS_file_seek(handle, 0, 0) != 0 || SYS_file_read(handle, rec, kItem) != kItem) return 205;
  std::memcpy(&n, rec, 4);
  return serve(n, first, last, count, [handle](int32_t l, Item* it) {
    return SYS_file_seek(handle, l * kItem, 0) == 0 && SYS_file_read(handle, it->b, kItem) == kItem;
  });
}

// The same paging over g_library; its lines come from memory, so the getter cannot fail.
int32_t global_page(int32_t first, int32_t last, int32_t* count) {
  return serve(static_cast<int32_t>(g_library.size()), first, last, count, [](int32_t l, Item* it) {
    *it = g_library[static_cast<std::size_t>(l - 1)];
    return true;
  });
}

class ImportSearch : public TreesTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so this class's files and links live
    // inside it.
    TreesTest::SetUp();
    root_ = std::make_unique<FreshRoot>();
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0);
    ASSERT_EQ(DLM_text_setblock(8), 0);
    for (int32_t id : {66, 70}) PARTS_POP_install_handlers(id, PARTS_POP_trees_kind(id));
    // The work folder reported below as C:\KTOLVA must exist under the fresh root before a search
    // can create its hits file there.
    std::filesystem::create_directories(root_->path() / "c" / "ktolva");
    kq_trees_links().work_folder = [](char* folder, int32_t size) {
      std::snprintf(folder, static_cast<std::size_t>(size), "%s", "C:\\KTOLVA");
      return 0;
    };
    // Both page providers are replaced by the test's own, so each page read passes through serve
    // and is logged in g_pages.
    kq_trees_links().file_page = file_page;
    kq_trees_links().global_page = global_page;
    g_pages.clear();
    g_library.clear();
    PARTSCOM.b[16] = '.';
  }
  void TearDown() override {
    // 0 means that no tree file was opened. The handle is closed while the root it was created
    // under still exists.
    if (tree_ != 0) SYS_file_close(tree_);
    root_.reset();
    TreesTest::TearDown();
  }
  // The other drawing's tree work file with these items; its handle in word 33.
  void tree_file(const std::vector<Item>& items) {
    char name[PATH_MAX] = {};
    ASSERT_EQ(SYS_file_wfname("C:\\", ".APL", 0, name), 0);
    tree_ = SYS_file_open(name, "w+b", 0);
    ASSERT_NE(tree_, 0);
    unsigned char rec[kItem] = {};
    // Only the first four bytes of record 0 carry the count, the rest stay zero; the items follow
    // as records 1 to n.
    const int32_t n = static_cast<int32_t>(items.size());
    std::memcpy(rec, &n, 4);
    ASSERT_EQ(SYS_file_write(tree_, rec, kItem), kItem);
    for (const Item& it : items) ASSERT_EQ(SYS_file_write(tree_, it.b, kItem), kItem);
    // The search takes no file argument; it finds the other drawing's file through this word.
    PARTSC3.w[33] = tree_;
  }
  // Looks through the whole root for the .XXX extension, so a hits file left in an unexpected
  // folder is counted too.
  std::size_t hits_files() const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_->path()))
      if (e.path().extension() == ".XXX") ++n;
    return n;
  }
  static std::vector<std::string> list_lines(int32_t w, int32_t o) {
    // A window that is not open gives an empty list, the same answer as an open window without
    // lines.
    const auto* win = kq::pop::window(w);
    return win == nullptr ? std::vector<std::string>{} : win->objects.at(o).lines;
  }
  std::unique_ptr<FreshRoot> root_;
  int32_t tree_ = 0;
};

TEST_F(ImportSearch, PrefixCases) {
  PARTSCOM.b[16] = '.';
  const PartsDescription d = two_fields();
  // The number fills all 16 characters and the sub number is "C9" with two blanks. Key "AB.C"
  // therefore splits into prefixes "AB" and "C" and matches, while ".C9" has an empty number key,
  // which any number satisfies.
  const Item bolt = item(1, "ABCDEFGHIJKLMNOP", "C9", "bolt M8   steel ");
  struct Case {
    std::vector<std::string> keys;
    int32_t match;
  } cases[] = {
      {{"ABC"}, 1},
      {{"ABD"}, 0},
      {{"AB.C"}, 1},
      {{"AB.D"}, 0},
      {{".C9"}, 1},
      {{"ABCDEFGHIJKLMNOPQR"}, 1},  // 18 characters, compared on 16
      {{"ABCDEFGHIJKLMNOX"}, 0},
      {{"ABCDEFGHIJKLMNOP.C9  Z"}, 1},  // sub-number key at most 4
      {{"ABCDEFGHIJKLMNOP.C9Z"}, 0},
      {{"", "bolt"}, 1},
      {{"", "nut"}, 0},
      {{"", "", "ste"}, 1},
      {{"", "", "steel  "}, 0},  // longer than the 6-character field
      {{"", "", ""}, 1},
      {{"abc"}, 0},  // no case folding
      {{"AB*"}, 0},  // no wildcard
  };
  for (const Case& c : cases) EXPECT_EQ(matches(bolt, c.keys, d), c.match) << c.keys[0] << "|" << c.keys.size();
}

TEST_F(ImportSearch, RandomItemsAndKeysAgainstThePlainRule) {
  std::mt19937 gen(2511);
  const std::vector<std::string> atoms = {"A", "B", "C", "1", ".", " ", "\x82\xA0", "\x83\x41", "\x88\x9F", "\x95\x69"};
  auto text = [&](std::size_t max) {
    std::string s;
    const std::size_t n = gen() % (max + 1);
    while (s.size() < n) s += atoms[gen() % atoms.size()];
    // A double-byte atom can overshoot the size and be cut in half here. That is harmless for the
    // comparison, since the plain rule works byte by byte.
    return s.substr(0, max);
  };
  const PartsDescription d = two_fields();
  int32_t hits = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string number = text(16), sub = text(4), desc = text(16);
    // A key copied from a number with a dot in it would be split at that dot, so the numbers are
    // kept free of dots.
    std::replace(number.begin(), number.end(), '.', 'X');
    const Item it = item(round + 1, number, sub, desc);
    std::vector<std::string> keys;
    const std::string padded_number = number + std::string(16 - number.size(), ' ');
    // Keys are prefixes of the item's own values half of the time.
    std::string id = gen() % 2 ? padded_number.substr(0, gen() % 17) : text(18);
    if (gen() % 3 == 0) id += "." + (gen() % 2 ? sub.substr(0, gen() % 5) : text(4));
    keys.push_back(id);
    const std::size_t fields = gen() % 3;
    for (std::size_t k = 0; k < fields; ++k) {
      const std::string value = std::string(reinterpret_cast<const char*>(it.b + 40 + d.entry[k].start - 1),
                                            static_cast<std::size_t>(d.entry[k].length));
      keys.push_back(gen() % 2 ? value.substr(0, gen() % (value.size() + 1)) : text(6));
    }
    const bool want = plain_match(it, keys, d);
    hits += want ? 1 : 0;
    ASSERT_EQ(matches(it, keys, d), want ? 1 : 0) << round;
  }
  EXPECT_GT(hits, 300);  // both outcomes are exercised
  EXPECT_LT(hits, 2700);
}

TEST_F(ImportSearch, AnotherDrawingExecutionListsItsHitsAndRemovesTheHitsFile) {
  std::vector<Item> items;
  for (int32_t i = 0; i < 10; ++i) items.push_back(item(100 + i, i % 3 == 0 ? "AB" + std::to_string(i) : "ZZ"));
  tree_file(items);
  ASSERT_EQ(DLM_pop_MakeWindow(70), 0);
  kq_trees_links().set_winrec(1);
  PARTS_POP_KEYS keys;
  set_keys(&keys, {"AB"});
  // The start value -1 makes sure that the signal 0 checked below was really stored by the search.
  int32_t sig = -1, hits = 0;
  PARTS_POP_LIST* results = PARTS_POP_impapl_srhexec(&sig, 70, 11, 1, PartsDescription{}, &keys, &hits);
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(sig, 0);
  EXPECT_EQ(hits, 4);  // items 0, 3, 6, 9
  EXPECT_EQ(list_lines(70, 11), (std::vector<std::string>{"AB0", "AB3", "AB6", "AB9"}));
  EXPECT_EQ(PARTSC3.w[33], tree_);
  EXPECT_EQ(hits_files(), 0u);
  int32_t st = 0;
  // The returned list belongs to the caller, who has to release it.
  PARTS_POP_clear_list(&st, results);
  // Nothing found: signal 12, no result list, file gone, word 33 back.
  set_keys(&keys, {"Q"});
  EXPECT_EQ(PARTS_POP_impapl_srhexec(&sig, 70, 11, 1, PartsDescription{}, &keys, &hits), nullptr);
  EXPECT_EQ(sig, 12);
  EXPECT_EQ(PARTSC3.w[33], tree_);
  EXPECT_EQ(hits_files(), 0u);
}

// Each row makes one function fail once, so its signal tells which step gave up. Whatever the
// step, there must be no result list, no hits file, no lines in the window, and word 33 must hold
// the tree's handle again.
TEST_F(ImportSearch, FailuresGiveTheirSignalsAndLeaveNoFileBehind) {
  std::vector<Item> items(5, item(7, "AB1"));
  tree_file(items);
  ASSERT_EQ(DLM_pop_MakeWindow(70), 0);
  PARTS_POP_KEYS keys;
  set_keys(&keys, {"AB"});
  struct Case {
    const char* function;  // its next call fails
    int32_t signal;
  } cases[] = {
      {"SYS_file_seek", 3},           // the tree's rewind (word 33 still given back)
      {"SYS_file_wfname", 4},         // no hits file name
      {"SYS_file_open", 4},           // the hits file does not open
      {"SYS_file_read", 3},           // record 0 of the tree
      {"SYS_file_write", 4},          // record 0 of the hits file
      {"C_subcore_malloc", 1},        // the result list cannot grow
      {"DLM_pop_LBoxAddEnd", 27},     // the first result line is refused
      {nullptr, 3},                   // the tree file ends before its count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function != nullptr ? c.function : "short file");
    if (c.function != nullptr) {
      kq_fail_next(c.function, 0);
    } else {
      unsigned char rec[kItem] = {};
      // Record 0 now claims 9 items while only 5 exist, so the read of the sixth comes up short.
      // This row stands last because it changes the tree file for good.
      const int32_t n = 9;
      std::memcpy(rec, &n, 4);
      ASSERT_EQ(SYS_file_seek(tree_, 0, 0), 0);
      ASSERT_EQ(SYS_file_write(tree_, rec, kItem), kItem);
    }
    int32_t sig = -1, hits = 0;
    EXPECT_EQ(PARTS_POP_impapl_srhexec(&sig, 70, 11, 1, PartsDescription{}, &keys, &hits), nullptr);
    // Disarms a failure that was not used up, so it cannot reach the checks below or the next row.
    kq_fail_clear();
    EXPECT_EQ(sig, c.signal);
    EXPECT_EQ(PARTSC3.w[33], tree_);
    EXPECT_EQ(hits_files(), 0u);
    EXPECT_TRUE(list_lines(70, 11).empty());
  }
}

TEST_F(ImportSearch, GlobalLibraryIsReadInPagesOfP) {
  for (int32_t i = 1; i <= 45; ++i) g_library.push_back(item(i, "G" + std::to_string(i)));
  // Word 23 is the page size P, here 20, so 45 items need three pages.
  PARTSCOM.w[23] = 20;
  ASSERT_EQ(DLM_pop_MakeWindow(70), 0);
  PARTS_POP_KEYS keys;
  // An empty key is a prefix of any number, so each item is a hit.
  set_keys(&keys, {""});
  int32_t sig = -1, hits = 0;
  kq_trees_links().set_winrec(1);  // the list is filled from the hits file
  // 77 is only a marker and no opened file; the search must put it back after using word 33 for
  // its hits file.
  const int32_t saved = PARTSC3.w[33] = 77;
  PARTS_POP_LIST* results = PARTS_POP_impglb_srhexec(&sig, 70, 11, 1, PartsDescription{}, &keys, &hits);
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(hits, 45);
  // Only the first three requests belong to the library. Filling the list reads the hits file
  // through file_page, which logs its pages in the same vector.
  const std::vector<std::pair<int32_t, int32_t>> library_pages(g_pages.begin(), g_pages.begin() + 3);
  EXPECT_EQ(library_pages, (std::vector<std::pair<int32_t, int32_t>>{{1, 20}, {21, 40}, {41, 60}}));
  EXPECT_EQ(list_lines(70, 11).size(), 45u);
  EXPECT_EQ(PARTSC3.w[33], saved);
  EXPECT_EQ(hits_files(), 0u);
  int32_t st = 0;
  PARTS_POP_clear_list(&st, results);
}

TEST_F(ImportSearch, WindowShowsTheCountReplacesResultsAndTakesTheChosenLine) {
  std::vector<Item> items;
  // Three of the six numbers start with KEY. Positions run from 200, so KEY1 is 201, the value
  // expected in the request.
  for (int32_t i = 0; i < 6; ++i) items.push_back(item(200 + i, i < 3 ? "KEY" + std::to_string(i) : "OTHER", "S"));
  tree_file(items);
  set_library(2, library(1));
  type(70, 4, "KEY");
  press(70, 12);
  type(70, 4, "KEY1");
  press(70, 12);  // executed again: one hit replaces the three
  queue(10, 70, 11, 13, 1);
  PARTS_POP_REQUEST req{};
  kq_trace_clear();
  EXPECT_EQ(C_parts_winadmin(0x200002, 0, 0, 0, 0, &req), 0);
  int32_t position = 0;
  std::memcpy(&position, req.b + 8, 4);
  EXPECT_EQ(position, 201);
  EXPECT_EQ(req.w[3], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(req.b + 16), 4), "KEY1");
  bool three = false, one = false;
  // Both counts must have been shown during the run, 3 after the first search and 1 after the
  // second; the final window state would reveal only the last.
  for (const auto& l : traced("pop label")) {
    three = three || l.find("70/3 \"3     parts found.\"") != std::string::npos;
    one = one || l.find("70/3 \"1     parts found.\"") != std::string::npos;
  }
  EXPECT_TRUE(three);
  EXPECT_TRUE(one);
  EXPECT_EQ(hits_files(), 0u);
  EXPECT_EQ(kq_trees_links().get_winrec(), 0);
  // The typed key is remembered for the next search window.
  char remembered[257] = {};
  ASSERT_EQ(C_parts_srhfield(2, 0, remembered), 0);
  EXPECT_STREQ(remembered, "KEY1");
}

TEST_F(ImportSearch, AChosenLinePastTheResultsIsRefusedInBothModes) {
  PARTS_POP_LIST* one = nullptr;
  const Item it = item(5, "A");
  int32_t st = 0;
  one = PARTS_POP_new_list(&st, it.b, kItem);
  ASSERT_EQ(DLM_pop_MakeWindow(70), 0);
  ASSERT_EQ(DLM_pop_LBoxAddEnd(70, 11, "A"), 0);
  ASSERT_EQ(DLM_pop_LBoxAddEnd(70, 11, "B"), 0);  // a line the results do not hold
  ASSERT_EQ(DLM_pop_DisplayWindow(70), 0);
  for (int32_t mode : {1, 2}) {
    queue(10, 70, 11, 13, 2);
    int32_t att[4] = {};
    // Takes the queued choice as the current event before either selection function is called.
    DLM_attn_attn(0x40, att);
    PARTS_POP_REQUEST req{};
    int32_t sig = 0;
    const int32_t r = mode == 1 ? PARTS_POP_impglb_selresult(&sig, 70, 11, one, &req)
                                : PARTS_POP_impapl_selresult(&sig, 70, 11, one, &req);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(sig, 34);
    EXPECT_EQ(PARTS_POP_impglb_selresult(&sig, 70, 11, nullptr, &req), 0);
  }
  PARTS_POP_clear_list(&st, one);
}

TEST_F(ImportSearch, LongKeysAreCutOnWholeCharacters) {
  set_library(2, library(1, 5));
  ASSERT_EQ(DLM_pop_MakeWindow(70), 0);
  ASSERT_EQ(DLM_pop_CopyObject(70, 4, 100), 0);
  // 11 double-byte characters (22 bytes) for the 21-byte id key; "ab" and two
  // double-byte characters (6 bytes) for the 5-byte field.
  std::string id;
  // Ten characters make 20 bytes, and the eleventh would need bytes 21 and 22. Only byte 21 is
  // allowed, so the key ends at 20.
  for (int i = 0; i < 11; ++i) id += "\x82\xA0";
  ASSERT_EQ(DLM_pop_SetKeyinText(70, 4, id.c_str()), 0);
  ASSERT_EQ(DLM_pop_SetKeyinText(70, 100, "ab\x88\x9F\x95\x69"), 0);
  PARTS_POP_WINFO rec{};
  rec.id = 70;
  rec.flags = 2 << 24;
  PartsDescription d{};
  // The field is 5 bytes wide: "ab" and the first character use 4, and the fifth byte would be a
  // lone lead byte, so it is left out.
  d.entry[0] = {11, 0, 1, 5};
  PARTS_POP_KEYS keys;
  int32_t sig = 0;
  EXPECT_EQ(PARTS_POP_get_descfield(&sig, rec, d, &keys), 0);
  // Cutting is not a failure: the call returns 0 and reports the shortened keys through signal 23.
  EXPECT_EQ(sig, 23);
  EXPECT_EQ(std::strlen(keys[0]), 20u);
  EXPECT_EQ(std::string(keys[1]), "ab\x88\x9F");
  const auto file = root_->path() / "keys.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before iconv reads it.
  std::ofstream(file) << keys[0] << "\n" << keys[1] << "\n";
  int status = -1;
  run_command("iconv -f SHIFT_JIS -t UTF-8 " + file.string(), &status);
  EXPECT_EQ(status, 0);
}

}  // namespace
