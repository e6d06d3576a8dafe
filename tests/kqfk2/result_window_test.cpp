// The result window of element analysis: the note's scroll range and steps, double-byte
// notes, the resize, the clear modes, failures while opening and events of the window.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kqfk2/analysis_fixture.h"

namespace kqtest {
namespace {

constexpr double kAreaWidth = 440, kAreaHeight = 40;  // drawing area 136/5 in pixels
constexpr double kPixel = 0.25;                         // mm per pixel

// One note and the scroll range expected for it: bytes stored, character code, length in
// characters, and the last scroll position.
struct NoteCase {
  int32_t bytes;
  int32_t code;         // 10: double-byte
  int32_t text_len;     // TEXT_LEN
  int32_t scroll_max;   // 0: greyed
};

class NoteTest : public AnalysisTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NoteTest, ScrollRangeFollowsTheVisibleCharacters) {
  const NoteCase& c = GetParam();
  const std::string text = c.code >= 10 ? [&] {
    // Each pass adds one two-byte character, so 20 bytes become 10 characters.
    std::string t;
    while (static_cast<int32_t>(t.size()) < c.bytes) t += "\x82\xa0";
    return t;
  }()
                                        : std::string(static_cast<size_t>(c.bytes), 'N');
  El note = make_text(text, c.code);
  int32_t w = 0;
  ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
  EXPECT_EQ(w, 136);
  C_fkan1_elmpop_note(150, note.ep(), 0);
  // The length counts characters, not bytes, so it is half the byte count for double-byte text.
  EXPECT_EQ(kq_fkan1_note_length(), c.text_len);
  const kq::pop::Object* sb = object(136, 6);
  ASSERT_NE(sb, nullptr);
  // A character is 4 pixels wide: 439 / 4 is 109.75, so 109 whole characters fit.
  const int visible = static_cast<int>((kAreaWidth - 1) / 4.0);
  ASSERT_EQ(visible, 109);
  if (c.scroll_max == 0) {
    EXPECT_FALSE(sb->enabled);
  } else {
    EXPECT_TRUE(sb->enabled);
    EXPECT_EQ(sb->scroll_min, 1);
    // The last position still fills the area: a note of 150 ends at 42, where characters 42 to 150
    // are the 109 visible ones.
    EXPECT_EQ(sb->scroll_max, c.scroll_max);
    EXPECT_EQ(sb->thumb, 1);
  }
  // the note text lives in the temporary drawing, not in the user's model
  EXPECT_EQ(kq_fkan1_note_text()[0], kq_fkan1_note_model());
  EXPECT_NE(kq_fkan1_note_model(), m);
}

// A note of 109 characters just fits and leaves the bar greyed. The same 240 bytes give a last
// position of 12 as double-byte text and 132 as single-byte text.
INSTANTIATE_TEST_SUITE_P(Notes, NoteTest,
                         ::testing::Values(NoteCase{20, 0, 20, 0}, NoteCase{109, 0, 109, 0},
                                           NoteCase{150, 0, 150, 150 - 109 + 1},
                                           NoteCase{20, 10, 10, 0}, NoteCase{240, 10, 120, 120 - 109 + 1},
                                           NoteCase{240, 0, 240, 240 - 109 + 1}));

TEST_F(AnalysisTest, ScrollStepMovesTheViewAndResizeMovesTheText) {
  El note = make_text(std::string(200, 'x'));
  int32_t w = 0;
  ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
  C_fkan1_elmpop_note(150, note.ep(), 0);
  // A fixed 5.6 mm in pixels, 22.4, is taken off the area's height before scaling.
  const double q = 5.6 / kPixel;
  // 6 / 17.6 is about 0.3409 drawing units per pixel.
  double scale = 6.0 / (kAreaHeight - q);
  double pos[2] = {0, 0};
  // The note's text belongs to the temporary drawing, which has to be current while it is read.
  // The user's model is made current again right after, or later calls would work on the wrong
  // one.
  C_mltmi_micrnt(kq_fkan1_note_model());
  C_mgqry_retrve_l(kq_fkan1_note_text(), 4, 3, reinterpret_cast<int32_t*>(pos));
  C_mltmi_micrnt(m);
  // Half of the area less one character, 218 pixels, gives about -74.32.
  EXPECT_DOUBLE_EQ(pos[0], -((kAreaWidth - 4.0) / 2.0) * scale);

  popup_event(136, 6, 0, 5);  // thumb to 5
  EXPECT_EQ(C_fkan1_anattn(65, nullptr), 6) << "the window takes its scroll event itself";
  kq_pop_drawparms rec{};
  DLM_pop_GetDrawParms(136, 5, &rec);
  // Thumb position 5 hides four characters of 4 pixels each, so the view starts at 16.
  EXPECT_DOUBLE_EQ(rec.cx, 4 * 4.0);

  // a taller, narrower area: new scale, new text position, new range
  DLM_pop_SetObjectSize(136, 5, 10, 405, 300, 80);
  popup_event(136, 5, 14);
  C_fkan1_anattn(65, nullptr);
  // Only the height enters the scale: 6 / 57.6 is about 0.1042. The width of 300 shifts the text
  // position and the scroll range.
  scale = 6.0 / (80 - q);
  C_mltmi_micrnt(kq_fkan1_note_model());
  C_mgqry_retrve_l(kq_fkan1_note_text(), 4, 3, reinterpret_cast<int32_t*>(pos));
  C_mltmi_micrnt(m);
  EXPECT_DOUBLE_EQ(pos[0], -((300 - 4.0) / 2.0) * scale) << "the view starts again at x origin 0";
  // In 300 pixels 74 characters fit, so the last position for 200 characters is 127.
  EXPECT_EQ(object(136, 6)->scroll_max, 200 - static_cast<int>((300 - 1) / 4.0) + 1);
}

TEST_F(AnalysisTest, ClearModesKeepWhatTheyShould) {
  El note = make_text("NOTE TEXT");
  int32_t w = 0;
  ASSERT_EQ(C_fkan1_elmpop_make(1, &w), 0);
  EXPECT_TRUE(object(136, 8)->enabled) << "relation enabled when asked";
  // With a last argument of 1 the value loses its leading blanks; with 0, as in the next row, they
  // are kept.
  C_fkan1_elmpop_item(1, "L", "   12.5", 1);
  C_fkan1_elmpop_item(2, " ", "  head", 0);
  EXPECT_EQ(object(136, 3)->lines, (std::vector<std::string>{"L", " "}));
  EXPECT_EQ(object(136, 3)->second, (std::vector<std::string>{"12.5", "  head"}));
  C_fkan1_elmpop_note(150, note.ep(), 0);
  C_fkan1_elmpop_clear(1);
  EXPECT_TRUE(object(136, 3)->lines.empty());
  EXPECT_NE(kq_fkan1_note_text()[1], 0) << "mode 1 keeps the note";
  EXPECT_TRUE(object(136, 4)->visible);
  C_fkan1_elmpop_item(1, "L", "1", 1);
  C_fkan1_elmpop_clear(2);
  EXPECT_EQ(object(136, 3)->lines.size(), 1u) << "mode 2 keeps the rows";
  EXPECT_FALSE(object(136, 4)->visible);
  EXPECT_EQ(kq_fkan1_note_text()[1], 0);
  // Mode 0 clears the rows and also takes back the relation button that was enabled on opening.
  C_fkan1_elmpop_clear(0);
  EXPECT_TRUE(object(136, 3)->lines.empty());
  EXPECT_FALSE(object(136, 8)->enabled);
  // Deleting the window gives up the temporary drawing as well, so its model number returns to 0.
  C_fkan1_elmpop_del();
  EXPECT_EQ(kq_fkan1_note_model(), 0);
  expect_store_ok(m);
}

TEST_F(AnalysisTest, FailedOpeningClosesWhatWasOpened) {
  // Each case makes one step of the opening fail. The flag tells whether the window had been made
  // by then and so must have been closed again.
  struct Case {
    const char* fn;
    bool window_made;
  };
  for (Case c : {Case{"DLM_pop_MakeWindow", false}, Case{"C_dwgut_popstaut", true},
                 Case{"C_dwgut_DisplayWindow", true}, Case{"DLM_pop_SetObjectEvent", true},
                 Case{"DLM_pop_SetExposeCallback", true}}) {
    kq_dialogue_reset();
    kq_fail_next(c.fn, 7);
    int32_t w = 0;
    // Only a non-zero answer is asked for, not the injected code 7.
    EXPECT_NE(C_fkan1_elmpop_make(0, &w), 0) << c.fn;
    EXPECT_EQ(kq::pop::window(136), nullptr) << c.fn;
    EXPECT_EQ(kq_fkan1_note_model(), 0) << c.fn;
    // The trace still holds the make of a window that has since been closed, which shows how far
    // the opening got.
    EXPECT_EQ(trace_count("pop make 136"), c.window_made ? 1 : 0) << c.fn;
    EXPECT_EQ(kq_md_valid(2), 0) << c.fn << ": temporary drawing left open";
  }
}

TEST_F(AnalysisTest, FullTemporaryDrawingLeavesNoNote) {
  El note = make_text(std::string(200, 'x'));
  int32_t w = 0;
  ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
  // With 0 successes allowed, the very first text creation fails.
  kq_inject_fail("C_cptxt_maktxt", 0);
  // A note that cannot be drawn is not an error for the caller; the answer is still 0.
  EXPECT_EQ(C_fkan1_elmpop_note(150, note.ep(), 0), 0);
  kq_inject_clear();
  EXPECT_EQ(kq_fkan1_note_text()[1], 0);
  EXPECT_FALSE(object(136, 6)->enabled) << "no scroll range without a note";
  EXPECT_TRUE(object(136, 4)->visible) << "the note label is shown all the same";
  EXPECT_EQ(MD.w[2], m) << "the user's model is current again";
  C_fkan1_elmpop_clear(0);
  C_fkan1_elmpop_del();
  expect_store_ok(m);
}

TEST_F(AnalysisTest, KindLabelsByType) {
  struct Case {
    int32_t gt, sgt;
    const char* label;
  };
  int32_t w = 0;
  ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
  for (Case c : {Case{1, 0, "Point"}, Case{2, 0, "Line"}, Case{15, 1, "Ellipse"}, Case{15, 9, "Unknown element"},
                 Case{2002, 6, "Symbol (6)"}, Case{2002, 0, "Symbol"}, Case{3018, 2, "Balloon"},
                 Case{3021, 0, "Unknown element"}, Case{3015, 0, "Linear dimension"}}) {
    // The six values are the same for each case, so the label can depend only on type and subtype.
    // An unlisted subtype of 15 is unknown, while symbols show their number unless it is 0.
    El e = make_doubles(c.gt, {1, 2, 3, 4, 5, 6}, c.sgt);
    C_fkan1_elmdet(e.ep());
    EXPECT_EQ(object(136, 11)->label, c.label) << c.gt << "/" << c.sgt;
    EXPECT_TRUE(object(136, 11)->visible);
  }
  // The same routine also looks at the data: a first value of -1 marks this dimension as negative.
  El neg = make_doubles(3016, {-1, 0});
  C_fkan1_elmdet(neg.ep());
  EXPECT_EQ(object(136, 11)->label, "Dimension (negative)");
  // A pointer without an element behind it gets the unknown label instead of failing.
  const int32_t bad[2] = {m, 9999};
  C_fkan1_elmdet(bad);
  EXPECT_EQ(object(136, 11)->label, "Unknown element");
}

TEST_F(AnalysisTest, WindowEventsThatStayInside) {
  int32_t w = 0;
  ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
  DLM_pop_SetEnabledFlag(136, 7, 1);
  C_fkan1_elmpop_item(1, "a", "b", 0);
  popup_event(136, 7, 3, 0, "12");   // typing, not completed: stays inside
  popup_event(136, 3, 13, 1);         // a row chosen: stays inside
  popup_event(136, 7, 10, 0, "12");  // completed: the command sees it
  // One call takes the first two events itself and returns with the third, whose type is 10.
  EXPECT_EQ(C_fkan1_anattn(65, nullptr), 10);
  int32_t ww = 0, o = 0, type = 0;
  EXPECT_EQ(DLM_pop_QryEventType(&ww, &o, &type), 10);
  EXPECT_EQ(o, 7);
  // The row event was kept inside the window but still had its effect: row 1 is highlighted.
  EXPECT_EQ(object(136, 3)->highlights, (std::set<int32_t>{1}));
}

}  // namespace
}  // namespace kqtest
