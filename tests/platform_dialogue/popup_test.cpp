// The pop-up layer of the dialogue stand-in: window definitions read from the
// product folder, windows and objects by number, lists, key-ins, the pop-up events
// with their drop rules, drawing areas, and the text catalogue with its block stack.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/trace.h"
#include "platform/os/fail.h"
#include "tests/support/run_command.h"

namespace {

// Exercises the pop-up layer through its C calls and checks the codes they return against the
// state they leave behind. Most event tests make a window, fill it, show it, queue events, and let
// DLM_attn_attn deliver or drop them before querying the result. Definitions, windows, the
// attention queue and the trace are shared by the whole process, so each test starts from a fresh
// load and a reset. The trace is the evidence for refusals and drops, which otherwise show only as
// a code or as silence.
class Popup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is loaded before each test because one test below loads a temporary folder of its
    // own, and its definitions would otherwise still be in force for a later test in the same
    // process.
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    kq_fail_clear();
  }
  void TearDown() override { kq_dialogue_reset(); }

  // The detail given here is what DLM_pop_QryEventType later returns, and line is a list line
  // counted from 1. A failed ASSERT leaves only this helper, so the calling test runs on, although
  // it is marked as failed.
  static void queue_event(int32_t w, int32_t o, int32_t detail, int32_t line = 0, const char* text = "") {
    kq_attention a{};
    a.kind = KQ_ATTN_POPUP;
    a.number = w;
    a.object = o;
    a.detail = detail;
    a.line = line;
    std::strncpy(a.text, text, KQ_ATTN_TEXT_MAX);
    ASSERT_EQ(kq_attn_push(&a), 0);
  }
  // A shown tree window whose list holds three lines.
  static void tree_window() {
    ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
    for (const char* line : {"1 A", "2 B", "3 C"}) ASSERT_EQ(DLM_pop_LBoxAddEnd(67, 2, line), 0);
    ASSERT_EQ(DLM_pop_DisplayWindow(67), 0);
  }
  // Reads the layer's own record, so a test can see state that no C call reports. The window
  // pointer is not checked, and window() gives null for a number such as 99, so call this only for
  // a window already made; at() throws for an unknown object.
  static const kq::pop::Object& object(int32_t w, int32_t o) { return kq::pop::window(w)->objects.at(o); }
};

}  // namespace

TEST_F(Popup, DefinitionsOfTheProductFolderHoldEveryPartsWindow) {
  const auto& defs = kq::pop::definitions();
  // count() turns a missing window into a failure that names its number and lets the loop go on,
  // where at() would throw and end the test.
  for (int32_t w : {0, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 100, 101, 102, 103, 127})
    EXPECT_EQ(defs.count(w), 1u) << w;
  struct Case {
    int32_t w, o, kind;
  } cases[] = {{65, 1, KQ_POP_LST}, {65, 6, KQ_POP_PBT}, {66, 4, KQ_POP_KEY}, {67, 2, KQ_POP_LST},
               {71, 3, KQ_POP_DA},  {73, 7, KQ_POP_RBT}, {73, 14, KQ_POP_PA}, {127, 1, KQ_POP_DA}};
  for (const Case& c : cases) EXPECT_EQ(defs.at(c.w).objects.at(c.o).kind, c.kind) << c.w << "/" << c.o;
  // The multi flag decides how picks add up: after picks of two lines, list 67/2 keeps both
  // highlighted, while 65/1 keeps just the last. The event query test below depends on this
  // difference.
  EXPECT_TRUE(defs.at(67).objects.at(2).multi);
  EXPECT_FALSE(defs.at(65).objects.at(1).multi);
}

TEST_F(Popup, MalformedResourceFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    // Only the start of the message is compared. It is the name handed to the parser, then the
    // line counted from 1 with blank lines included, so the object after two empty lines is
    // reported at w:3. A missing end is reported at the line that opened the window, a duplicate
    // at the second definition.
    const char* error;
  } windows[] = {
      {"window 65 0 0 10 10 \"A\"\n  1 TA 0 0 5 5\n", "w:1: window 65 has no end"},
      {"window 65 0 0 10 10 \"A\"\nend\nwindow 65 0 0 10 10 \"B\"\nend\n", "w:3: window 65 is defined twice"},
      {"window 65 0 0 10 10 \"A\"\n 1 XX 0 0 5 5\nend\n", "w:2: unknown object kind XX"},
      {"window 65 0 0 10 10 \"A\"\n 1 TA 0 0 -5 5\nend\n", "w:2: a rectangle value"},
      {"window 65 0 0 10 10 \"A\"\n 1 TA 0 0 5 5\n 1 TA 0 0 5 5\nend\n", "w:3: object 1 is defined twice"},
      {"\n\n 1 TA 0 0 5 5\n", "w:3: object outside a window"},
      {"window 1000 0 0 10 10 \"A\"\nend\n", "w:1: window number"},
      {"window 65 0 0 10 10 \"A\nend\n", "w:1: a quote is not closed"},
      {"window 65 0 0 10 10 \"A\"\n 1 TA 0 0 5 5 \"x\" hidden\nend\n", "w:2: the label must come last"},
      {"window 65 0 0 10 10 \"A\"\n 1 TA 0 0 5 5 multi\nend\n", "w:2: unknown option multi"},
  };
  for (const Case& c : windows) {
    kq::pop::Definitions d;
    d[1] = kq::pop::WindowDef{};
    std::string err;
    EXPECT_FALSE(kq::pop::parse_windows(c.text, "w", d, err)) << c.text;
    // rfind with position 0 can match only at the start of the string, which makes this a prefix
    // test.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    EXPECT_EQ(d.size(), 1u) << "nothing read is kept";
  }
  // 513 characters is one more than the limit of 512. The string has to outlive the table below,
  // which holds only a pointer into it.
  const std::string too_long = "block 8\n1 \"" + std::string(513, 'x') + "\"\nend\n";
  const Case texts[] = {
      {"block 8\n301 \"a\"\n", "t:1: block 8 has no end"},
      {"301 \"a\"\n", "t:1: text outside a block"},
      {"block 8\n301 \"a\"\n301 \"b\"\nend\n", "t:3: text 301 is defined twice"},
      {"block 64\nend\n", "t:1: block needs"},
      {"block 8\n4096 \"a\"\nend\n", "t:2: text number"},
      {too_long.c_str(), "t:2: text longer than 512"},
  };
  for (const Case& c : texts) {
    kq::pop::Catalogue cat;
    std::string err;
    EXPECT_FALSE(kq::pop::parse_texts(c.text, "t", cat, err)) << c.text;
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    // Some cases fail after a good entry: text 301 "a" has been read before its duplicate is met.
    // The empty catalogue shows that such an entry is not handed over either.
    EXPECT_TRUE(cat.empty());
  }
}

TEST_F(Popup, UndefinedNumbersAreRefusedAndChangeNothing) {
  // KQ_POP_E_WINDOW covers several states: a number without a definition (99), a window already
  // made (65), one defined but not made (66), and one already closed (65 at the end).
  EXPECT_EQ(DLM_pop_MakeWindow(99), KQ_POP_E_WINDOW);
  EXPECT_EQ(kq::pop::window(99), nullptr);
  ASSERT_EQ(DLM_pop_MakeWindow(65), 0);
  EXPECT_EQ(DLM_pop_MakeWindow(65), KQ_POP_E_WINDOW) << "one instance of a number";
  EXPECT_EQ(DLM_pop_SetLabel(65, 7, "x"), KQ_POP_E_OBJECT);
  EXPECT_EQ(DLM_pop_SetLabel(66, 1, "x"), KQ_POP_E_WINDOW);
  EXPECT_EQ(DLM_pop_LBoxAddEnd(65, 2, "x"), KQ_POP_E_KIND) << "object 2 is a label";
  EXPECT_EQ(DLM_pop_SetKeyinText(65, 1, "x"), KQ_POP_E_KIND);
  EXPECT_EQ(DLM_pop_SetVisibleFlag(65, 2, 2), KQ_POP_E_ARG);
  int32_t line = 4;
  EXPECT_EQ(DLM_pop_SetListHighlight(65, 1, 3, &line), KQ_POP_E_ARG) << "no line 4 in an empty list";
  EXPECT_EQ(DLM_pop_CopyObject(65, 1, 2), KQ_POP_E_ARG) << "the new number is taken";
  // These three read back what the refused calls above would have changed: the label, the list's
  // lines and the visible flag.
  EXPECT_TRUE(object(65, 2).label.empty());
  EXPECT_TRUE(object(65, 1).lines.empty());
  EXPECT_TRUE(object(65, 2).visible);
  EXPECT_GE(kq_trace_find("pop refused DLM_pop_SetLabel(65, 7): no such object", 0), 0);
  ASSERT_EQ(DLM_pop_CloseWindow(65), 0);
  EXPECT_EQ(DLM_pop_CloseWindow(65), KQ_POP_E_WINDOW);
  EXPECT_EQ(DLM_pop_CloseWindow(0), KQ_POP_E_WINDOW) << "the screen is never closed";
}

TEST_F(Popup, ObjectsKeepTheirStateAndCopiesTakeTheTemplate) {
  ASSERT_EQ(DLM_pop_MakeWindow(66), 0);
  ASSERT_EQ(DLM_pop_SetKeyinMax(66, 4, 20), 0);
  ASSERT_EQ(DLM_pop_SetKeyinText(66, 4, "P-100"), 0);
  ASSERT_EQ(DLM_pop_SetObjectSize(66, 4, 5, 6, 70, 20), 0);
  ASSERT_EQ(DLM_pop_SetEnabledFlag(66, 4, 0), 0);
  // The copy is taken from the object as it now stands, not from its definition: the size, the
  // maximum of 20 and the disabled flag were all set just above, and all appear in object 100. The
  // typed text is the exception.
  ASSERT_EQ(DLM_pop_CopyObject(66, 4, 100), 0);
  const kq::pop::Object& copy = object(66, 100);
  EXPECT_EQ(copy.kind, KQ_POP_KEY);
  EXPECT_EQ(copy.rect.x, 5);
  EXPECT_EQ(copy.rect.w, 70);
  EXPECT_EQ(copy.keyin_max, 20);
  EXPECT_FALSE(copy.enabled);
  EXPECT_TRUE(copy.keyin.empty()) << "the typed text is not copied";
  // The maximum came over with the copy, so 21 characters are refused here by a limit of 20 that
  // was set only on object 4.
  EXPECT_EQ(DLM_pop_SetKeyinText(66, 100, std::string(21, 'x').c_str()), KQ_POP_E_ARG) << "longer than its maximum";
  char buf[257];
  ASSERT_EQ(DLM_pop_GetKeyinText(66, 4, buf), 0);
  EXPECT_STREQ(buf, "P-100");
  double v = 0;
  EXPECT_EQ(DLM_pop_GetKeyinValue(66, 4, &v), KQ_POP_E_ARG) << "not a number";
  // Blanks around the number and an exponent are accepted, so " 2.5e1 " reads as 25, while "P-100"
  // above is refused.
  ASSERT_EQ(DLM_pop_SetKeyinText(66, 4, " 2.5e1 "), 0);
  ASSERT_EQ(DLM_pop_GetKeyinValue(66, 4, &v), 0);
  EXPECT_DOUBLE_EQ(v, 25.0);
  ASSERT_EQ(DLM_pop_DeleteObject(66, 100), 0);
  EXPECT_EQ(DLM_pop_SetLabel(66, 100, "x"), KQ_POP_E_OBJECT);
}

TEST_F(Popup, ListsHoldTreeLinesAndRefuseBeyondTheirLimit) {
  ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
  const std::string longest(KQ_POP_LINE_MAX, 'L');
  ASSERT_EQ(DLM_pop_LBoxAddEnd(67, 2, longest.c_str()), 0);
  EXPECT_EQ(DLM_pop_LBoxAddEnd(67, 2, (longest + "L").c_str()), KQ_POP_E_FULL);
  ASSERT_EQ(DLM_pop_LBoxAddEnd(67, 2, "second"), 0);
  ASSERT_EQ(DLM_pop_DisplayWindow(67), 0);
  queue_event(67, 2, 13, 1);
  int32_t rec[4];
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  std::vector<char> buf(KQ_POP_LINE_MAX + 1);
  int32_t line = 0;
  ASSERT_EQ(DLM_pop_SelListItem(67, 2, &line, buf.data()), 0);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(std::string(buf.data()), longest);
  // Deleting a line moves the chosen line and the highlights with it.
  int32_t two = 2;
  ASSERT_EQ(DLM_pop_SetListHighlight(67, 2, 3, &two), 0);
  ASSERT_EQ(DLM_pop_DelListItem(67, 2, 1, 0), 0);
  int32_t count = 0, first = 0;
  ASSERT_EQ(DLM_pop_GetListHighlightCount(67, 2, &count), 0);
  ASSERT_EQ(DLM_pop_GetListHighlight(67, 2, &first), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(DLM_pop_SelListItem(67, 2, &line, buf.data()), 0);
  EXPECT_EQ(line, 0) << "the chosen line was deleted";
  // Line number 0 is accepted here and leaves no highlight behind; DLM_pop_GetListHighlight then
  // answers -1 with a successful return code.
  ASSERT_EQ(DLM_pop_DelListItem(67, 2, 0, 0), 0);
  ASSERT_EQ(DLM_pop_GetListHighlight(67, 2, &first), 0);
  EXPECT_EQ(first, -1);
}

TEST_F(Popup, EventsReachOnlyShownVisibleEnabledObjects) {
  ASSERT_EQ(DLM_pop_MakeWindow(65), 0);
  ASSERT_EQ(DLM_pop_LBoxAddEnd(65, 1, "LIB1"), 0);
  // Pushing an event checks nothing about its window; the drop rules are applied when a wait takes
  // the event from the queue. This one is therefore delivered, as the window is shown before the
  // first wait.
  queue_event(65, 8, 0);  // window made, not shown
  ASSERT_EQ(DLM_pop_DisplayWindow(65), 0);
  queue_event(65, 6, 0);      // hidden and greyed in the definition
  queue_event(65, 2, 0);      // a label raises no events
  queue_event(65, 1, 13, 5);  // no line 5
  queue_event(72, 6, 0);      // another window, not made
  queue_event(65, 8, 0);      // the cancel button
  int32_t rec[4];
  // The first event is dropped only when it is delivered: the window is shown by then.
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  int32_t w = 0, o = 0, type = 0;
  // The return value is the event's detail, not a status: 0 for this button and 13 for a list line
  // in the next test. Window, object and type come back through the pointers.
  EXPECT_EQ(DLM_pop_QryEventType(&w, &o, &type), 0);
  EXPECT_EQ(w, 65);
  EXPECT_EQ(o, 8);
  EXPECT_EQ(type, 4);
  // One wait passes over all four unusable events, 65/6, 65/2, 65/1 and 72/6, and returns with the
  // last one queued.
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  EXPECT_EQ(DLM_pop_QryEventType(&w, &o, &type), 0);
  EXPECT_EQ(o, 8) << "the second cancel event, after the drops";
  const char* drops[] = {"pop event dropped 65/6 detail=0: object hidden", "pop event dropped 65/2 detail=0: object raises no events",
                         "pop event dropped 65/1 detail=13: no such line", "pop event dropped 72/6 detail=0: window not made"};
  for (const char* d : drops) EXPECT_GE(kq_trace_find(d, 0), 0) << d;
  // A greyed button drops its pick; enabled again it is heard.
  ASSERT_EQ(DLM_pop_SetVisibleFlag(65, 6, 0), 0);
  queue_event(65, 6, 0);
  // The only queued event is dropped, so the wait finds the queue empty and ends with the function
  // key, which also clears the event that the query reports.
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_FKEY);
  EXPECT_GE(kq_trace_find("pop event dropped 65/6 detail=0: object greyed", 0), 0);
  EXPECT_EQ(DLM_pop_QryEventType(&w, &o, &type), 0);
  EXPECT_EQ(w, 0) << "no event after a wait that found none";
}

TEST_F(Popup, EventQueryIsIdempotentUntilTheNextWait) {
  tree_window();
  queue_event(67, 2, 13, 2);
  queue_event(67, 2, 13, 3);
  int32_t rec[4];
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  for (int i = 0; i < 3; ++i) {
    int32_t w = 0, o = 0, type = 0;
    EXPECT_EQ(DLM_pop_QryEventType(&w, &o, &type), 13);
    EXPECT_EQ(w, 67);
    EXPECT_EQ(o, 2);
    EXPECT_EQ(type, 7);
  }
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  // The multi-select tree list keeps both lines highlighted; a single list only the last.
  EXPECT_EQ(object(67, 2).highlights, (std::set<int32_t>{2, 3}));
  EXPECT_EQ(object(67, 2).chosen, 3);
  ASSERT_EQ(DLM_pop_MakeWindow(65), 0);
  ASSERT_EQ(DLM_pop_LBoxAddEnd(65, 1, "A"), 0);
  ASSERT_EQ(DLM_pop_LBoxAddEnd(65, 1, "B"), 0);
  ASSERT_EQ(DLM_pop_DisplayWindow(65), 0);
  queue_event(65, 1, 13, 1);
  queue_event(65, 1, 13, 2);
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  EXPECT_EQ(object(65, 1).highlights, (std::set<int32_t>{2}));
  // A key-in completion types its text, cut to the field's maximum.
  ASSERT_EQ(DLM_pop_MakeWindow(73), 0);
  ASSERT_EQ(DLM_pop_DisplayWindow(73), 0);
  // An event's text is cut to the maximum, 70 characters to 64, whereas DLM_pop_SetKeyinText
  // refuses a text that is too long.
  queue_event(73, 6, 10, 0, std::string(70, '7').c_str());
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  EXPECT_EQ(object(73, 6).keyin, std::string(64, '7'));
}

TEST_F(Popup, DrawingAreasKeepParametersAndRefuseABadScale) {
  ASSERT_EQ(DLM_pop_MakeWindow(71), 0);
  kq_pop_drawparms p{10, 20, 0.5, 2};
  ASSERT_EQ(DLM_pop_SetDrawParms(71, 3, p), 0);
  // Zero and negative scales are both refused, and the read below finds the 2 stored earlier, so a
  // refused call leaves the old parameters in place.
  p.scale = 0;
  EXPECT_EQ(DLM_pop_SetDrawParms(71, 3, p), KQ_POP_E_ARG);
  p.scale = -1;
  EXPECT_EQ(DLM_pop_SetDrawParms(71, 3, p), KQ_POP_E_ARG);
  kq_pop_drawparms back{};
  ASSERT_EQ(DLM_pop_GetDrawParms(71, 3, &back), 0);
  EXPECT_DOUBLE_EQ(back.scale, 2);
  // p still holds the scale -1, so the kind of the object is tested before the scale: a label
  // answers KQ_POP_E_KIND, not KQ_POP_E_ARG.
  EXPECT_EQ(DLM_pop_SetDrawParms(71, 2, p), KQ_POP_E_KIND) << "object 2 is a label";
  const int32_t pixels[2] = {780, 500};
  const double extent[5] = {50, 60, 390, 100, 7};
  ASSERT_EQ(DLM_pop_GetWindowAllParm(pixels, extent, 25.4, &back), 0);
  EXPECT_DOUBLE_EQ(back.scale, 2.0) << "min(780/390, 500/100)";
  EXPECT_DOUBLE_EQ(back.cx, 50);
  EXPECT_DOUBLE_EQ(back.third, 7);
  // A zero side is left out of the fit, so flat gives 780/10 = 78. With both sides zero nothing is
  // left to fit, and a negative side is refused.
  const double flat[5] = {0, 0, 10, 0, 0}, none[5] = {0, 0, 0, 0, 0}, back_size[5] = {0, 0, -10, 5, 0};
  ASSERT_EQ(DLM_pop_GetWindowAllParm(pixels, flat, 25.4, &back), 0);
  EXPECT_DOUBLE_EQ(back.scale, 78.0) << "a zero height is fitted by the width";
  EXPECT_EQ(DLM_pop_GetWindowAllParm(pixels, none, 25.4, &back), KQ_POP_E_ARG);
  EXPECT_EQ(DLM_pop_GetWindowAllParm(pixels, back_size, 25.4, &back), KQ_POP_E_ARG);
  ASSERT_EQ(DLM_pop_ChgDrawActive(71, 3), 0);
  EXPECT_EQ(kq::pop::draw_target(), std::make_pair(71, 3));
  ASSERT_EQ(DLM_pop_CloseWindow(71), 0);
  // The pair (0, 0) stands for no target. Closing the window has to clear it, or later drawing
  // would still name an object of a closed window.
  EXPECT_EQ(kq::pop::draw_target(), std::make_pair(0, 0)) << "a closed window is no draw target";
}

TEST_F(Popup, TextBlocksAreAStackAndMissingTextsNameThemselves) {
  char buf[513];
  EXPECT_EQ(DLM_text_gettext(301, 512, buf), 1) << "no block open";
  EXPECT_STREQ(buf, "");
  ASSERT_EQ(DLM_text_setblock(8), 0);
  ASSERT_EQ(DLM_text_gettext(301, 512, buf), 0);
  EXPECT_STREQ(buf, "Choose an entry of the list.");
  ASSERT_EQ(DLM_text_setblock(12), 0);
  // Blocks must be closed in reverse order of opening. A refused close leaves the stack as it was,
  // which the lookup after it confirms.
  EXPECT_EQ(DLM_text_endblock(8), 1) << "block 8 is not the innermost";
  ASSERT_EQ(DLM_text_gettext(301, 512, buf), 0);
  // Only the innermost block is searched. Block 8 is open and has a text 301, but block 12 lacks
  // one, so the answer is the name made from block and number.
  EXPECT_STREQ(buf, "T12.301") << "block 12 is still open";
  ASSERT_EQ(DLM_text_endblock(12), 0);
  ASSERT_EQ(DLM_text_gettext(6, 3, buf), 0);
  EXPECT_STREQ(buf, "T8.");
  // The inserts are a list of typed entries: 2 announces an integer, 42 is its value and 0 ends
  // the list. The text keeps its ^^^^ marks, and the insert is added behind it in brackets.
  const int32_t ins[] = {2, 42, 0};
  ASSERT_EQ(DLM_text_gettextx(320, 512, buf, ins, 0), 0);
  EXPECT_STREQ(buf, "^^^^ parts found [42]");
  ASSERT_EQ(DLM_text_endblock(8), 0);
  EXPECT_EQ(DLM_text_endblock(8), 1);
}

TEST_F(Popup, ATextCutKeepsDoubleByteCharactersWhole) {
  const std::string dir = ::testing::TempDir() + "/popup_sjis";
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before kq_pop_load reads it.
  std::ofstream(dir + "/windows.dlg") << "window 0 0 0 100 100 \"S\"\nend\n";
  // Four double-byte characters, and one whose trail byte is '^'.
  std::ofstream(dir + "/texts.cat") << "block 9\n1 \"\x82\xA0\x82\xA2\x82\xA4\x82\xA6\"\nend\n";
  ASSERT_EQ(kq_pop_load(dir.c_str()), 0) << kq_pop_load_error();
  char buf[513];
  ASSERT_EQ(DLM_text_setblock(9), 0);
  for (int32_t max : {5, 4, 1}) {
    ASSERT_EQ(DLM_text_gettext(1, max, buf), 0);
    // The text is 8 bytes long, two to a character, so the expected length is the limit rounded
    // down to an even number: 5 gives 4, 4 gives 4 and 1 gives 0.
    EXPECT_EQ(std::strlen(buf), static_cast<std::size_t>(max / 2 * 2)) << max;
  }
  ASSERT_EQ(DLM_text_endblock(9), 0);
  // A malformed folder leaves the definitions read before.
  std::ofstream(dir + "/texts.cat") << "block 9\n";
  EXPECT_EQ(kq_pop_load(dir.c_str()), 1);
  EXPECT_NE(std::string(kq_pop_load_error()).find("texts.cat:1"), std::string::npos);
  // The failed load named texts.cat, and text 1 of block 9 from the earlier good load is still
  // there.
  EXPECT_EQ(kq::pop::catalogue().count({9, 1}), 1u);
}

TEST_F(Popup, ScreenSizeAndCursorAreSettable) {
  kq_pop_set_display(1600, 1200);
  kq_pop_set_cursor(1550, 20);
  int32_t w = 0, h = 0, x = 0, y = 0;
  ASSERT_EQ(DLM_ulib_QryDisplaySize(&w, &h), 0);
  ASSERT_EQ(DLM_ulib_qrycrpos(&x, &y), 0);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 1200);
  EXPECT_EQ(x, 1550);
  EXPECT_EQ(y, 20);
  int32_t rect[4];
  // Window 0 can be read without DLM_pop_MakeWindow. Its width comes from the definitions and does
  // not follow the display size of 1600 set above.
  ASSERT_EQ(DLM_pop_GetObjectSize(0, 0, rect), 0);
  EXPECT_EQ(rect[2], 1280) << "the drafting area of the definitions";
}

namespace {
int32_t g_exposed = 0;
int32_t count_expose(int32_t, int32_t w, int32_t o) {
  // Adding instead of assigning makes a repeated call visible: one call for 127/1 gives 127001,
  // two would give 254002.
  g_exposed += 1000 * w + o;
  return 0;
}
}  // namespace

TEST_F(Popup, ExposeHandlersAndPictureMenusOfDrawingAreas) {
  ASSERT_EQ(DLM_pop_MakeWindow(127), 0);
  g_exposed = 0;
  ASSERT_EQ(DLM_pop_SetExposeCallback(127, 1, count_expose), 0);
  ASSERT_EQ(kq_pop_expose(127, 1), 0);
  EXPECT_EQ(g_exposed, 127001) << "called with its window and object";
  ASSERT_EQ(DLM_pop_VisualMenuAllocate(127, 1, 5), 0);
  // Entries are checked by a round trip, entry to picture and back, so the test does not fix the
  // picture numbers here. Entries 1 to 8 exist after the allocation with 5, and 9 is refused.
  for (int32_t entry = 1; entry <= 8; ++entry) {
    int32_t pic = 0, back = 0;
    ASSERT_EQ(DLM_pop_VisualMenuGetPtr(127, 1, entry, &pic), 0);
    ASSERT_EQ(DLM_pop_VisualMenuGetNo(127, 1, pic, &back), 0);
    EXPECT_EQ(back, entry);
  }
  int32_t pic = 0;
  EXPECT_EQ(DLM_pop_VisualMenuGetPtr(127, 1, 9, &pic), KQ_POP_E_ARG);
  ASSERT_EQ(DLM_pop_DisplayWindow(127), 0);
  // Built by hand because queue_event does not set element, which carries the picked picture; 1003
  // leads back to entry 3 below.
  kq_attention a{};
  a.kind = KQ_ATTN_POPUP;
  a.number = 127;
  a.object = 1;
  a.detail = 1;
  a.element = 1003;
  ASSERT_EQ(kq_attn_push(&a), 0);
  int32_t rec[4];
  ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  ASSERT_EQ(DLM_pop_VisualMenuSelect(&pic), 0);
  int32_t entry = 0;
  ASSERT_EQ(DLM_pop_VisualMenuGetNo(127, 1, pic, &entry), 0);
  EXPECT_EQ(entry, 3);
  ASSERT_EQ(DLM_pop_FreeDrawArea(127, 1), 0);
  g_exposed = 0;
  ASSERT_EQ(kq_pop_expose(127, 1), 0);
  EXPECT_EQ(g_exposed, 0) << "a freed area has no handler";
}

TEST_F(Popup, APictureOfATwoColumnListShowsBothColumns) {
  ASSERT_EQ(DLM_pop_MakeWindow(136), 0);
  const int32_t first[2] = {1, 1}, second[2] = {1, 2};
  ASSERT_EQ(DLM_pop_AddListItem(136, 3, 1, "Length", 3, first), 0);
  ASSERT_EQ(DLM_pop_AddListItem(136, 3, 1, "12.50000", 3, second), 0);
  ASSERT_EQ(DLM_pop_DisplayWindow(136), 0);
  const std::string path = testing::TempDir() + "two_columns.svg";
  ASSERT_EQ(kq_pop_svg(136, path.c_str()), 0);
  std::ifstream in(path);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The closing bracket before the text and the tag after it make the match cover an element's
  // whole content, so a cut or merged column would not pass.
  EXPECT_NE(svg.find(">Length</text>"), std::string::npos);
  EXPECT_NE(svg.find(">12.50000</text>"), std::string::npos) << svg;
}

// A window picture, rendered with rsvg-convert and read back with ImageMagick: the title
// in a bar above the window's objects, also for windows whose first object sits at the
// frame's top; the objects one bar lower; a list line's blanks kept.
TEST_F(Popup, AWindowPictureHasItsTitleInABarAboveItsObjects) {
  struct Case {
    int32_t w, top;  // the window and its object at the frame's top
  } cases[] = {{65, 2}, {67, 1}, {73, 1}};
  const std::string dir = ::testing::TempDir() + "/popup_title_bar";
  std::filesystem::create_directories(dir);
  const std::string svg = dir + "/window.svg", png = dir + "/window.png";
  int status = -1;
  // How many pixels of the rendered picture in the box (x, y, w, h) are within fuzz per
  // cent of colour.
  auto count = [&](const char* colour, int x, int y, int w, int h, int fuzz = 25) {
    const std::string n = kqtest::run_command(
        "convert '" + png + "' -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
            std::to_string(y) + " +repage -fuzz " + std::to_string(fuzz) + "% -fill red -opaque '" + colour +
            "' -fill black +opaque red -fill white -opaque red -colorspace gray -format '%[fx:mean*w*h]' info:",
        &status);
    EXPECT_EQ(status, 0) << n;
    return std::atof(n.c_str());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    kq_dialogue_reset();
    ASSERT_EQ(DLM_pop_MakeWindow(c.w), 0);
    ASSERT_EQ(DLM_pop_SetLabel(c.w, c.top, "A text at the top"), 0);
    if (c.w == 67) {
      for (const char* line : {"1 BASE", "2  BOLT"}) ASSERT_EQ(DLM_pop_LBoxAddEnd(67, 2, line), 0);
    }
    ASSERT_EQ(DLM_pop_DisplayWindow(c.w), 0);
    ASSERT_EQ(kq_pop_svg(c.w, svg.c_str()), 0);
    const std::string made = kqtest::run_command("rsvg-convert '" + svg + "' -o '" + png + "'", &status);
    ASSERT_EQ(status, 0) << made;
    const kq::pop::Rect frame = object(c.w, 0).rect, top = object(c.w, c.top).rect;
    // The row numbers used below rest on this 10: with the bar of 18 the upper edge is centred on
    // 28 and covers rows 27 and 28, which is top.y + 17 and the row after it.
    ASSERT_EQ(top.y, 10);
    EXPECT_EQ(kqtest::run_command("identify -format '%wx%h' '" + png + "'", &status),
              std::to_string(frame.w) + "x" + std::to_string(frame.h + 18));
    // The bar holds the title, in white, and no line of an object: right of the title
    // it is the bar's colour only, over the top object's width.
    EXPECT_GT(count("white", 4, 1, frame.w - 8, 16), 20);
    // The width of the strip from the middle of the frame to 2 short of the top object's right
    // edge. Each of its 16 rows must be the bar's colour, hence the exact count and the narrow
    // fuzz of 5.
    const int right = top.x + top.w - 2 - frame.w / 2;
    EXPECT_EQ(count("#1f3f7f", frame.w / 2, 1, right, 16, 5), 16 * right);
    // The top object's upper edge (a line one unit wide, drawn grey on rows 27 and 28)
    // lies one bar (18) below its own y.
    EXPECT_GT(count("#777777", top.x + 2, top.y + 17, top.w - 4, 2), 2 * (top.w - 10));
    if (c.w == 67) {
      // The list's lines start at baseline 66 (84 in the picture), 14 apart, at x 14 in
      // cells 6.6 wide: the second character cell is inked on "1 BASE" and blank on
      // "2  BOLT".
      EXPECT_GT(count("black", 28, 77, 5, 7), 3);
      EXPECT_EQ(count("black", 28, 91, 5, 7), 0);
    }
  }
  std::filesystem::remove_all(dir);
}
