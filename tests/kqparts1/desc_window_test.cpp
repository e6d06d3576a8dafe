// The description window (66) and the layouts of the form windows: rows in one, two
// or three columns from the definition's rectangles, the search windows' objects
// beside or below the rows, editing and read-only runs, hooks, failed reads and a
// refused description write.
#include <gtest/gtest.h>

#include "kq/kqparts_struct.h"
#include "tests/kqparts1/trees_fixture.h"

using namespace kqtest;

namespace {

// Compares two sides of the form windows: the rectangles the layout functions hand back, and the
// description text left in the part after a whole window run. Layout tests make the window, copy
// its rows and call a layout function directly, then read the answer through places. The other
// tests store a description with described_part, queue their events and only then call run,
// because the run works through events already waiting. Failures are armed just before the call
// they are meant for.
class DescWindow : public TreesTest {
 protected:
  // The layout list as (object -> rectangle).
  static std::map<int32_t, PARTS_POP_PLACE> places(PARTS_POP_LIST* list) {
    // Copies each payload out before the list is cleared, so the returned map stays valid. The
    // caller's list is gone afterwards and must not be used again. A null list gives an empty map,
    // and a repeated object keeps its last rectangle.
    std::map<int32_t, PARTS_POP_PLACE> out;
    for (PARTS_POP_LIST* n = list; n != nullptr; n = n->next) {
      PARTS_POP_PLACE p;
      std::memcpy(&p, n->payload, sizeof p);
      out[p.object] = p;
    }
    int32_t st = 0;
    if (list != nullptr) PARTS_POP_clear_list(&st, list);
    return out;
  }
  static std::string pool(const Part& p) {
    PartsDescription d{};
    if (C_parts_gtdesc(1, p.e.ep(), &d) != 0) return "-";
    return std::string(d.text, 40);
  }
  void described_part(int32_t fields) {
    fixture();
    set_library(2, library(fields));
    ASSERT_EQ(C_parts_stpartid(1, A.e.ep(), part_number("A100")), 0);
    PartsDescription d{};
    // Blanks first, then exactly 25 characters without the terminator: "first" padded to 10,
    // "second" padded to 10, and "third". The rest of the 256 stays blank, which is what the 40
    // characters from pool rely on.
    std::memset(d.text, ' ', 256);
    std::memcpy(d.text, "first     second    third", 25);
    d.mark[0] = '@';
    ASSERT_EQ(C_parts_stdesc(1, A.e.ep(), d), 0);
  }
  int32_t run(int32_t kind, const Part& p) {
    PARTS_POP_REQUEST req{};
    req.w[1] = p.e.m;
    req.w[2] = p.e.p;
    return C_parts_winadmin(kind, 0, 0, 0, 0, &req);
  }
};

// Title 2 at (10, 40, 160, 20) and key-in 4 at (180, 40, 300, 20): pitch 25, column
// step 480.
TEST_F(DescWindow, RowsInColumnsFromTheDefinitionRectangles) {
  // Rows left over go to the leftmost columns: 17 rows split as 6, 6, 5. The height follows the
  // first column, so 16 rows give 40 + 6 x 25 = 190 before the fixed 220 + 35. Two and three
  // columns are 10 + 480 per column wide (970, 1450), while a single one is 500.
  struct Case {
    int32_t n, style;
    std::vector<int32_t> columns;
    int32_t width, height;
  } cases[] = {
      {1, 1, {1}, 500, 65 + 220 + 35},
      {7, 1, {7}, 500, 215 + 220 + 35},
      {8, 2, {4, 4}, 970, 140 + 220 + 35},
      {15, 3, {5, 5, 5}, 1450, 165 + 220 + 35},
      {16, 3, {6, 5, 5}, 1450, 190 + 220 + 35},
      {17, 3, {6, 6, 5}, 1450, 190 + 220 + 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(PARTS_POP_layout_style(true, c.n), c.style);
    EXPECT_EQ(PARTS_POP_layout_style(false, c.n), 1);
    ASSERT_EQ(DLM_pop_MakeWindow(66), 0);
    int32_t st = -1;
    // The copies must exist before the layout is asked for; here success is 1, whereas the layout
    // reports success as status 0.
    ASSERT_EQ(PARTS_POP_copy_rows(&st, 66, 4, c.n), 1);
    int32_t w = 0, h = 0;
    PARTS_POP_LIST* list = c.style == 1   ? PARTS_POP_layout_desc_style1(&st, 66, c.n, &w, &h)
                           : c.style == 2 ? PARTS_POP_layout_desc_style2(&st, 66, c.n, &w, &h)
                                          : PARTS_POP_layout_desc_style3(&st, 66, c.n, &w, &h);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(st, 0);
    auto got = places(list);
    int32_t row = 0;
    for (std::size_t col = 0; col < c.columns.size(); ++col)
      for (int32_t r = 0; r < c.columns[col]; ++r, ++row) {
        // Row 0 is the original pair 2 and 4. Its copies start at 200 for titles and 100 for
        // key-ins, so row 4 of 8 is 203 and 103, the top of the second column at x 490 and 660.
        if (row == 0) continue;
        const int32_t x = static_cast<int32_t>(col) * 480, y = 40 + r * 25;
        ASSERT_TRUE(got.count(199 + row) && got.count(99 + row)) << row;
        EXPECT_EQ(got[199 + row].x, 10 + x) << row;
        EXPECT_EQ(got[199 + row].y, y) << row;
        EXPECT_EQ(got[99 + row].x, 180 + x) << row;
        EXPECT_EQ(got[99 + row].y, y) << row;
        EXPECT_EQ(got[99 + row].w, 300);
      }
    EXPECT_EQ(got.count(2), c.n == 1 ? 1u : 0u);
    // The first column is never shorter than the others, so one pitch below its last row clears
    // all rows.
    const int32_t rows_bottom = 40 + (c.columns[0] - 1) * 25 + 25;
    for (int32_t o : {10, 3, 11, 5}) EXPECT_EQ(got[o].y, rows_bottom) << o;
    EXPECT_EQ(got[10].x, 10);
    EXPECT_EQ(got[3].x, 380);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    // The next case makes window 66 again with a different number of copies, so this one has to be
    // closed first.
    ASSERT_EQ(DLM_pop_CloseWindow(66), 0);
  }
}

TEST_F(DescWindow, SearchWindowWithTenRowsInOneColumnPutsItsListsBeside) {
  ASSERT_EQ(DLM_pop_MakeWindow(68), 0);
  int32_t st = -1, w = 0, h = 0;
  ASSERT_EQ(PARTS_POP_copy_rows(&st, 68, 5, 10), 1);
  auto got = places(PARTS_POP_layout_desc_style1(&st, 68, 10, &w, &h));
  // Rows end at 40 + 9 x 25 + 25 = 290, width 500.
  EXPECT_EQ(got[108].y, 40 + 9 * 25);
  EXPECT_EQ(got[208].x, 10);
  // The objects start at x 500, the width of the row column, and the window grows to 990 to hold
  // them.
  struct At {
    int32_t o, x, y;
  } at[] = {{11, 500, 180}, {13, 500, 205}, {10, 500, 230}, {12, 500, 255}, {7, 500, 350},
            {6, 890, 560},  {16, 790, 560}, {17, 660, 560}, {4, 660, 560}};
  for (const At& a : at) {
    EXPECT_EQ(got[a.o].x, a.x) << a.o;
    EXPECT_EQ(got[a.o].y, a.y) << a.o;
  }
  EXPECT_EQ(w, 500 + 480 + 10);
  EXPECT_EQ(h, 560 + 30 + 35);
  // Seven rows stay in the form below the rows, at the objects' home x.
  auto below = places(PARTS_POP_layout_desc_style1(&st, 68, 7, &w, &h));
  const int32_t bottom = 40 + 6 * 25 + 25;
  EXPECT_EQ(below[10].x, 10);
  EXPECT_EQ(below[10].y, bottom);
  EXPECT_EQ(below[12].y, bottom + 25);
  EXPECT_EQ(below[17].y, bottom + 25 + 25);
  EXPECT_EQ(h, bottom + 25 + 90 + 5 + 100 + 35);
}

TEST_F(DescWindow, OtherWindowsAndFailedRectanglesAreRefused) {
  int32_t st = 0, w = 0, h = 0;
  EXPECT_EQ(PARTS_POP_layout_desc_style1(&st, 67, 3, &w, &h), nullptr);
  // Status 22 answers a window the function does not handle, 27 a pop-up call that failed.
  EXPECT_EQ(st, 22);
  EXPECT_EQ(PARTS_POP_delete_attribfld(&st, 69, 2), 0);
  EXPECT_EQ(st, 22);
  ASSERT_EQ(DLM_pop_MakeWindow(66), 0);
  kq_fail_next("DLM_pop_GetObjectSize", 1);
  EXPECT_EQ(PARTS_POP_layout_desc_style2(&st, 66, 9, &w, &h), nullptr);
  EXPECT_EQ(st, 27);
  // A failing delete stops with 27.
  ASSERT_EQ(PARTS_POP_copy_rows(&st, 66, 4, 3), 1);
  kq_fail_next("DLM_pop_DeleteObject", 1);
  EXPECT_EQ(PARTS_POP_delete_attribfld(&st, 66, 2), 0);
  EXPECT_EQ(st, 27);
}

TEST_F(DescWindow, CheckAllSpace) {
  struct Case {
    const char* text;
    int32_t length, result;
    const char* after;
  } cases[] = {{"     ", 5, 0x0FFFFFFF, "     "}, {"ab  ", 4, 0, "ab"}, {"", 4, 0x0FFFFFFF, ""},
               {" a b ", 5, 0, " a b"},          {"abc", 3, 0, "abc"}, {"  x", 2, 0x0FFFFFFF, "  x"}};
  for (const Case& c : cases) {
    char buf[16] = {};
    std::snprintf(buf, sizeof buf, "%s", c.text);
    EXPECT_EQ(PARTS_POP_check_allspace(buf, c.length), c.result) << c.text;
    EXPECT_STREQ(buf, c.after) << c.text;
  }
}

TEST_F(DescWindow, EditingWritesTypedTextsCutToTheirFields) {
  described_part(3);
  type(66, 4, "renamed-and-too-long");
  // An emptied field is written as ten blanks, not skipped; the third field, never typed in, keeps
  // its text.
  type(66, 100, "");
  press(66, 10);
  EXPECT_EQ(run(0x80001, A), 0);
  EXPECT_EQ(pool(A), "renamed-an" + std::string(10, ' ') + "third" + std::string(15, ' '));
  EXPECT_EQ(kq::pop::window(66), nullptr);
}

TEST_F(DescWindow, RowsShowTheFieldsAndAnUnreadableFieldKeepsItsText) {
  described_part(3);
  kq_trace_clear();
  kq_fail_next("DLM_pop_GetKeyinText", 1);  // field 0 cannot be read
  type(66, 101, "new");
  press(66, 10);
  EXPECT_EQ(run(0x80001, A), 0);
  EXPECT_EQ(pool(A), "first     second    new" + std::string(17, ' '));
  const auto keyins = traced("pop keyin");
  bool shown = false;
  for (const auto& l : keyins) shown = shown || l.find("66/100 \"second\"") != std::string::npos;
  // Three fields need two copied rows, each with a title and a key-in: 2 x 2 = 4 deletes.
  EXPECT_TRUE(shown);
  // The copied rows are gone after the window.
  EXPECT_EQ(traced("pop delete").size(), 4u);
}

TEST_F(DescWindow, ReadOnlyShowsCloseAndIgnoresTheYesKey) {
  described_part(2);
  set_library(1, library(2));
  kq_trace_clear();
  queue(4);  // the yes key: not listened to
  press(66, 10);  // OK is hidden: dropped
  press(66, 3);
  EXPECT_EQ(run(0x80004, A), 3001);
  EXPECT_EQ(pool(A), "first     second    third" + std::string(15, ' '));
  bool skipped = false;
  for (const auto& l : traced("attn")) skipped = skipped || l.find("attn 4 skipped") != std::string::npos;
  EXPECT_TRUE(skipped);
}

int32_t g_hook_kind = 0;
// The first word of the attention is its kind. The global carries it out to the test, since a
// plain function pointer has no context of its own.
int32_t accept_picks(void* attention) {
  g_hook_kind = static_cast<int32_t*>(attention)[0];
  return g_hook_kind == 1 ? 1 : 0;
}

TEST_F(DescWindow, AHookTakingPicksEndsWithCodeOneAndItsMaskEnablesTheYesKey) {
  described_part(2);
  kq_trees_links().hook = accept_picks;
  PARTSC3.w[5] = 0x49;  // picks, the yes key, pop-up events
  PARTSC3.w[6] = 1;
  queue(1);
  EXPECT_EQ(run(0x80004, A), 1);
  EXPECT_EQ(g_hook_kind, 1);
  queue(4);
  // The hook answers 1 for kind 1 only, so this 4 is the yes key's own ending and not the hook's.
  EXPECT_EQ(run(0x80004, A), 4);
}

TEST_F(DescWindow, ARefusedWriteIsAFailureAndANonPartShowsBlankRows) {
  described_part(2);
  kq_trace_clear();
  type(66, 4, "x");
  press(66, 10);
  Part view{V, V};
  // OK was pressed, but the refused write turns the ending into 3003.
  EXPECT_EQ(run(0x80001, view), 3003);
  for (const auto& l : traced("pop keyin")) EXPECT_EQ(l.find("first"), std::string::npos) << l;
}

TEST_F(DescWindow, FailedCopiesFailTheWindow) {
  described_part(3);
  // Three fields need copied rows, so the failure strikes while the window is being built; it must
  // still be closed.
  kq_fail_next("DLM_pop_CopyObject", 1);
  EXPECT_EQ(run(0x80001, A), 3003);
  EXPECT_EQ(kq::pop::window(66), nullptr);
}

}  // namespace
