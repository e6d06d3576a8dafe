// The tree list filling (pages of 25, the line map, highlights by mode, list width,
// refused lines, unreachable sources) and the tree windows 67 and 69: single choices,
// marking with the export button, searches cancelled or ended by a menu, a hook's yes
// key, and window 69's lines taken from its own last page or read again.
#include <gtest/gtest.h>

#include "kq/kqgroup.h"
#include "kq/kqvmi.h"
#include "src/kqparts1/trees/part_choice.h"
#include "tests/kqparts1/trees_fixture.h"

using namespace kqtest;

namespace {

// A synthetic tree of n lines, positions 1000 + line (or the listed parts' elements).
int32_t g_lines = 0;
std::vector<int32_t> g_positions;
std::vector<std::pair<int32_t, int32_t>> g_reads;

int32_t position_of(int32_t line) {
  return g_positions.empty() ? 1000 + line : g_positions[static_cast<std::size_t>(line - 1)];
}

int32_t pages(int32_t, int32_t first, int32_t last, int32_t* count) {
  g_reads.emplace_back(first, last);
  const int32_t n = g_lines;
  const bool beyond = first > n;
  if (beyond) first = n == 0 ? 1 : ((n - 1) / (last - first + 1)) * (last - first + 1) + 1;
  int32_t c = 0;
  for (int32_t l = first; l <= n && c < last - first + 2; ++l) {
    ++c;
    unsigned char* item = PARTSC3.b + 780144 + static_cast<std::size_t>(c) * 360;
    const int32_t p = position_of(l);
    std::memcpy(item, &p, 4);
    std::snprintf(reinterpret_cast<char*>(item + 12), 17, "L%-15d", l);
    std::snprintf(reinterpret_cast<char*>(PARTSC3.b + 144 + static_cast<std::size_t>(c) * 26000), 26000, "line %d", l);
  }
  *count = beyond ? -n : c;
  return 0;
}
int32_t file_pages(int32_t handle, int32_t first, int32_t last, int32_t* count) {
  return pages(handle, first, last, count);
}
int32_t global_pages(int32_t first, int32_t last, int32_t* count) { return pages(0, first, last, count); }
int32_t unreachable(int32_t, int32_t, int32_t* count) {
  *count = 0;
  return 2100;
}

std::vector<int32_t> g_search_codes;
int32_t g_searches = 0;
int32_t search_stub(int32_t, int32_t*, PartsPartId*) {
  ++g_searches;
  // A nested search refills the page area with its own results.
  for (int32_t i = 1; i <= 25; ++i) std::memset(PARTSC3.b + 780144 + static_cast<std::size_t>(i) * 360, 0x5A, 344);
  const int32_t code = g_search_codes.empty() ? 3001 : g_search_codes.front();
  if (!g_search_codes.empty()) g_search_codes.erase(g_search_codes.begin());
  return code;
}

class TreeWindows : public TreesTest {
 protected:
  void SetUp() override {
    TreesTest::SetUp();
    g_lines = 0;
    g_positions.clear();
    g_reads.clear();
    g_search_codes.clear();
    g_searches = 0;
    kq_trees_links().model_page = pages;
    kq_trees_links().file_page = file_pages;
    kq_trees_links().global_page = global_pages;
    kq_trees_links().search = search_stub;
    C_group_sbclrtmp();
  }
  void TearDown() override {
    C_group_sbclrtmp();
    TreesTest::TearDown();
  }
  static std::set<int32_t> lit(int32_t w, int32_t o) {
    const auto* win = kq::pop::window(w);
    return win == nullptr ? std::set<int32_t>{} : win->objects.at(o).highlights;
  }
  static std::size_t lines(int32_t w, int32_t o) {
    const auto* win = kq::pop::window(w);
    return win == nullptr ? 0 : win->objects.at(o).lines.size();
  }
  int32_t fill(PARTS_POP_REQUEST* req, PARTS_POP_HIGHLIGHT h = nullptr, int32_t* signal = nullptr) {
    if (kq::pop::window(67) == nullptr) {
      EXPECT_EQ(DLM_pop_MakeWindow(67), 0);
    }
    int32_t st = -1;
    const int32_t r = PARTS_POP_list_tree(&st, 67, 2, req, h);
    if (signal != nullptr) *signal = st;
    return r;
  }
};

TEST_F(TreeWindows, PagesOfTwentyFiveWithAMapOfTheLines) {
  struct Case {
    int32_t n;
    std::vector<std::pair<int32_t, int32_t>> reads;
  } cases[] = {
      {0, {{1, 25}}},
      {30, {{1, 25}, {26, 50}}},
      {25, {{1, 25}, {26, 50}}},
      {50, {{1, 25}, {26, 50}, {51, 75}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    g_lines = c.n;
    g_reads.clear();
    DLM_pop_CloseWindow(67);
    PARTS_POP_REQUEST req{};
    ASSERT_EQ(fill(&req), 1);
    EXPECT_EQ(g_reads, c.reads);
    EXPECT_EQ(req.w[3], c.n);
    EXPECT_EQ(PARTS_POP_map_size(), c.n);
    EXPECT_EQ(lines(67, 2), static_cast<std::size_t>(c.n));
  }
  int32_t pos = 0, line = 0;
  EXPECT_EQ(PARTS_POP_get_lbptr(50, &pos), 1);
  EXPECT_EQ(pos, 1050);
  EXPECT_EQ(PARTS_POP_get_lbptr(51, &pos), 0);
  // A position listed twice (a shared part) maps to its first line.
  g_lines = 30;
  g_positions.assign(30, 0);
  for (int32_t i = 0; i < 30; ++i) g_positions[static_cast<std::size_t>(i)] = 2000 + i;
  g_positions[20] = 2004;
  DLM_pop_CloseWindow(67);
  PARTS_POP_REQUEST req{};
  ASSERT_EQ(fill(&req), 1);
  EXPECT_EQ(PARTS_POP_get_lbpos(2004, &line), 1);
  EXPECT_EQ(line, 5);
  EXPECT_EQ(PARTS_POP_get_lbpos(9999, &line), 0);
}

TEST_F(TreeWindows, WidthFromTheDeepestLevel) {
  ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
  PARTSC3.w[34] = 3;
  PARTSCOM.w[5] = 2;
  EXPECT_EQ(PARTS_POP_set_treewidth(67, 2), 1);
  EXPECT_EQ(kq::pop::window(67)->objects.at(2).width, 2121);
  PARTSCOM.w[5] = -200;
  EXPECT_EQ(PARTS_POP_set_treewidth(67, 2), 0);
}

TEST_F(TreeWindows, HighlightsByMode) {
  g_lines = 12;
  PARTS_POP_REQUEST req{};
  req.w[2] = 1007;  // the active part element on line 7
  ASSERT_EQ(fill(&req, PARTS_POP_list_tree_mdl), 1);
  EXPECT_EQ(lit(67, 2), (std::set<int32_t>{7}));
  // Associate mode: the two parts already in the sub-group, assoc word 0 marked.
  model();
  El V = container(3005);
  Part P = part(10, V), Q = part(10, V), S = part(10, V);
  C_meoper_setvdp(V.ep(), 0, 0);
  g_lines = 3;
  g_positions = {P.e.p, Q.e.p, S.e.p};
  DLM_pop_CloseWindow(67);
  PARTS_POP_REQUEST none{};
  ASSERT_EQ(fill(&none, PARTS_POP_list_tree_ass), 1);
  int32_t assoc[7];
  PARTS_POP_is_assoc(assoc);
  EXPECT_EQ(assoc[0], 0);
  EXPECT_EQ(assoc[5], V.m);
  EXPECT_EQ(assoc[6], V.p);
  C_group_sbaddtmp(P.e.ep());
  C_group_sbaddtmp(S.e.ep());
  DLM_pop_CloseWindow(67);
  PARTS_POP_REQUEST two{};
  ASSERT_EQ(fill(&two, PARTS_POP_list_tree_ass), 1);
  EXPECT_EQ(lit(67, 2), (std::set<int32_t>{1, 3}));
  PARTS_POP_is_assoc(assoc);
  EXPECT_EQ(assoc[0], 0x0FFFFFFF);
}

TEST_F(TreeWindows, RefusedLinesAndUnreachableSources) {
  g_lines = 30;
  PARTS_POP_REQUEST req{};
  int32_t sig = 0;
  kq_fail_next("DLM_pop_LBoxAddEnd", 1);
  EXPECT_EQ(fill(&req, nullptr, &sig), 0);
  EXPECT_EQ(sig, 27);
  EXPECT_EQ(req.w[3], 0);
  EXPECT_EQ(PARTS_POP_map_size(), 0);
  // A list nearly full: the first line goes in, the later ones are refused page by
  // page (23), the filling succeeds with what was listed.
  DLM_pop_CloseWindow(67);
  ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
  for (int32_t i = 0; i < KQ_POP_LIST_MAX - 1; ++i) ASSERT_EQ(DLM_pop_LBoxAddEnd(67, 2, "x"), 0);
  int32_t st = 0;
  PARTS_POP_REQUEST later{};
  ASSERT_EQ(PARTS_POP_list_tree(&st, 67, 2, &later, nullptr), 1);
  EXPECT_EQ(later.w[3], 1);
  EXPECT_EQ(PARTS_POP_map_size(), 1);
  // The global library out of reach: 34, no lines.
  kq_trees_links().global_page = unreachable;
  ASSERT_EQ(DLM_pop_MakeWindow(69), 0);
  PARTS_POP_REQUEST glb{};
  EXPECT_EQ(PARTS_POP_list_tree4(&st, 69, 4, &glb), 0);
  EXPECT_EQ(st, 34);
  EXPECT_EQ(glb.w[3], 0);
}

TEST_F(TreeWindows, ActivePartTreeEndsAtTheFirstChoice) {
  g_lines = 9;
  queue(10, 67, 2, 13, 4);
  PARTS_POP_REQUEST req{};
  EXPECT_EQ(C_parts_winadmin(0x10001, 0, 0, 0, 0, &req), 0);
  EXPECT_EQ(req.w[2], 1004);
  EXPECT_EQ(req.w[3], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(req.b + 16), 2), "L4");
  // An empty list window never shows: a failed first line fails the create handler.
  kq_fail_next("DLM_pop_LBoxAddEnd", 1);
  EXPECT_EQ(C_parts_winadmin(0x10001, 0, 0, 0, 0, &req), 3003);
  EXPECT_EQ(PARTS_POP_map_size(), 0);
}

TEST_F(TreeWindows, SearchesCancelledStayAndAMenuEnds) {
  g_lines = 3;
  g_search_codes = {3001, 5};
  press(67, 3);  // cancelled: the tree stays
  press(67, 3);  // ended by a menu
  PARTS_POP_REQUEST req{};
  EXPECT_EQ(C_parts_winadmin(0x10001, 0, 0, 0, 0, &req), 5);
  EXPECT_EQ(g_searches, 2);
  // The search's active button: 3002 passed on.
  g_search_codes = {3002};
  press(67, 3);
  EXPECT_EQ(C_parts_winadmin(0x10001, 0, 0, 0, 0, &req), 3002);
}

int32_t takes_yes(void* attention) { return static_cast<int32_t*>(attention)[0] == 4 ? 1 : 0; }

TEST_F(TreeWindows, AHookTakingTheYesKeyEndsWithCodeFour) {
  g_lines = 2;
  kq_trees_links().hook = takes_yes;
  PARTSC3.w[5] = 0x48;
  PARTSC3.w[6] = 1;
  queue(4);
  PARTS_POP_REQUEST req{};
  EXPECT_EQ(C_parts_winadmin(0x10001, 0, 0, 0, 0, &req), 4);
}

TEST_F(TreeWindows, ExportButtonGreyedUntilAPartIsMarked) {
  model();
  El V = container(3005);
  Part B = part(10, V), B1 = part(10, B.h);
  ASSERT_EQ(C_parts_stpartid(1, B.e.ep(), part_number("B")), 0);
  ASSERT_EQ(C_parts_stpartid(1, B1.e.ep(), part_number("B1")), 0);
  g_lines = 2;
  g_positions = {B.e.p, B1.e.p};
  queue(4);                   // not listened to
  press(67, 4);               // greyed: dropped
  queue(10, 67, 2, 13, 1);    // B with B1
  queue(4);                   // now the yes key ends it
  PARTS_POP_REQUEST req{};
  req.w[1] = B.e.m;
  kq_trace_clear();
  EXPECT_EQ(C_parts_winadmin(0x10010, 0, 0, 0, 0, &req), 4);
  EXPECT_TRUE(C_group_sbinqtmp(B.e.ep()) == 1 && C_group_sbinqtmp(B1.e.ep()) == 1);
  bool skipped = false, dropped = false, text357 = false;
  for (const auto& l : kq::trace::lines()) {
    skipped = skipped || l.find("attn 4 skipped") != std::string::npos;
    dropped = dropped || l.find("pop event dropped 67/4") != std::string::npos;
    text357 = text357 || l.find("Export the chosen parts.") != std::string::npos;
  }
  EXPECT_TRUE(skipped);
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(text357);
}

TEST_F(TreeWindows, ImportTreeTakesItsLastPageFromItsOwnCopy) {
  // 60 lines: 51-60 are kept; line 55 needs no read, even after a nested search
  // refilled the page area; line 12 is read again.
  g_lines = 60;
  for (int32_t line : {55, 12}) {
    g_reads.clear();
    g_searches = 0;
    press(69, 5);  // a search, cancelled
    queue(10, 69, 4, 13, line);
    PARTS_POP_REQUEST req{};
    EXPECT_EQ(C_parts_winadmin(0x10002, 0, 0, 0, 0, &req), 0) << line;
    EXPECT_EQ(g_searches, 1);
    EXPECT_EQ(req.w[2], 1000 + line) << line;
    EXPECT_EQ(req.w[3], line);
    EXPECT_EQ(g_reads.size(), line == 55 ? 3u : 4u) << line;
  }
  // 25 lines in the global library: every choice reads again.
  g_lines = 25;
  for (int32_t line : {25, 1}) {
    g_reads.clear();
    queue(10, 69, 4, 13, line);
    PARTS_POP_REQUEST req{};
    EXPECT_EQ(C_parts_winadmin(0x10004, 0, 0, 0, 0, &req), 0);
    EXPECT_EQ(req.w[2], 1000 + line);
    ASSERT_FALSE(g_reads.empty());
    EXPECT_EQ(g_reads.back(), std::make_pair(line, line));
  }
}

TEST_F(TreeWindows, UnknownTreeVariantsOpenNoWindow) {
  kq_trace_clear();
  PARTS_POP_REQUEST req{};
  EXPECT_EQ(C_parts_winadmin(0x10040, 0, 0, 0, 0, &req), 3003);
  EXPECT_EQ(C_parts_winadmin(0x200040, 0, 0, 0, 0, &req), 3003);
  EXPECT_TRUE(traced("pop make").empty());
}

}  // namespace
