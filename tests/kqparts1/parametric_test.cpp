// Value changes of a parametric part and its recomputation, over the parametric
// library's stand-in: a dimension changed and undone by a second pick, an angle read
// as an angle, a refused value, the problem flags stepped in cyclic order, a refusal
// at the start, the take-back by the yes key (values, texts and the moved line back),
// and the library's own parts: the exchanging parameter call, the update list
// restoring live elements only, text elements too short to hold a text.
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqut_parts.h"
#include "platform/dialogue/pop_state.h"
#include "src/kqparts1/previews/previews.h"
#include "tests/kqparts1/part_struct_fixture.h"
#include "tests/kqparts1/popup_fixture.h"

using namespace kqtest;

namespace {

// Changes a dimension or a parameter of a small parametric form and checks what the recomputation,
// the undo and the texts make of it. The set-up stores a line, the value 10, a text and two
// dimensions, and binds one dimension to them. A test queues its attentions first and then calls
// the preview functions directly, since these take their input from that queue.
// PARTS_POP_select_dim enters a change in the update list, and PARTS_POP_change_pdelem recomputes
// and leaves the list empty. Outcomes are read back from the stored elements, the list count and
// the trace.
class Parametric : public PartStructTest {
 protected:
  void SetUp() override {
    PartStructTest::SetUp();
    // A failed ASSERT in the set-up makes GoogleTest skip the test body, so no test runs without
    // the window descriptions; TearDown still runs.
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_pd_reset();
    ASSERT_EQ(DLM_text_setblock(8), 0);
    m = model();
    // The tests call the preview functions without the window administrator, so window 74 has to
    // be made and shown here before labels or key-ins can refer to it.
    ASSERT_EQ(DLM_pop_MakeWindow(74), 0);
    ASSERT_EQ(DLM_pop_DisplayWindow(74), 0);
    line = make_line(0, 0, 10, 0);
    value = make_point(10, 0);
    text = make_text("10");
    dim = make_doubles(1, {5, 5}, 0);
    angle_dim = make_doubles(1, {6, 6}, 7);
    // The trailing 0 binds a length dimension; the angle test passes 1 for angle_dim with the same
    // value, text and line.
    ASSERT_EQ(kq_pd_dim(dim.ep(), value.ep(), text.ep(), line.ep(), 0), 0);
  }
  void TearDown() override {
    kq_pd_reset();
    kq_dialogue_reset();
    kq_fail_clear();
    PartStructTest::TearDown();
  }
  // A text element: count in data word 0, characters from data word 16.
  static El make_text(const std::string& t, int32_t words = 24) {
    // The default of 24 words leaves 8 words behind word 16, room for 32 characters. With 16 words
    // or fewer no character is stored, although word 0 still holds the count.
    std::vector<int32_t> w(static_cast<size_t>(words), 0);
    w[0] = static_cast<int32_t>(t.size());
    if (words > 16) std::memcpy(&w[16], t.data(), std::min<size_t>(t.size(), 4 * (static_cast<size_t>(words) - 16)));
    El e;
    int32_t st = -1, scratch = 0;
    auto ty = typerec(1000);
    C_mgcrt_stoelm_l(ty.data(), words, w.data(), &scratch, e.ep(), &st);
    EXPECT_EQ(st, 0);
    return e;
  }
  // The status starts at -1, so a call that never sets it cannot pass for the success value 0.
  static int32_t brk(const El& e, char* buf, int32_t* len) {
    int32_t record[2] = {0, 0}, c = 0, st = -1;
    double layout[16];
    C_cptxt_brktxt(3, e.ep(), record, layout, &c, len, buf, &st);
    return st;
  }
  static int32_t mod(const El& e, int32_t len, const char* t) {
    int32_t a = 0, c = 0, st = -1;
    double layout[16];
    // The call takes a writable buffer, so the literal is copied and padded with zeros to 257
    // bytes, the size the reading side uses too.
    std::string copy(t);
    copy.resize(257);
    C_cptxt_modtxt(4, e.ep(), &a, layout, &c, &len, copy.data(), &st);
    return st;
  }
  // A failed read gives "?", which keeps it apart from an element whose text is empty.
  static std::string text_of(const El& e) {
    char buf[257] = {};
    int32_t len = 0;
    return brk(e, buf, &len) == 0 ? std::string(buf, static_cast<size_t>(len)) : "?";
  }
  static double value_of(const El& e) {
    // The value is fetched as two 32-bit words and joined by memcpy, which avoids reading an
    // int32_t array through a double pointer.
    int32_t d[2];
    C_mgqry_retrve_l(e.ep(), 2, 0, d);
    double v;
    std::memcpy(&v, d, 8);
    return v;
  }
  static double far_end(const El& l) {
    double d[5];
    C_mgqry_retrve(l.ep(), 5, 0, d);
    // Index 4 is the x of the second end point: the set-up's line from (0, 0) to (10, 0) gives 10.
    return d[4];
  }
  static void keyin(const char* t) {
    kq_attention a{};
    a.kind = KQ_ATTN_POPUP;
    a.number = 74, a.object = 16, a.detail = 10;
    std::strncpy(a.text, t, KQ_ATTN_TEXT_MAX);
    // ASSERT leaves just this helper, not the calling test, and it compiles here because the
    // helper returns void.
    ASSERT_EQ(kq_attn_push(&a), 0);
  }
  static void kind(int32_t k) {
    kq_attention a{};
    a.kind = k;
    ASSERT_EQ(kq_attn_push(&a), 0);
  }
  // The texts put into label 74/21 and the problem codes shown, in order.
  static std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < kq_trace_count(); ++i) {
      const std::string l = kq_trace_line(i);
      // The label prefix is 16 characters long, so the quoted text remains. The call prefix has
      // 19, and size minus 20 also drops the closing bracket: "call C_pdu_showbad(4)" gives "4".
      if (l.rfind("pop label 74/21 ", 0) == 0) out.push_back(l.substr(16));
      if (l.rfind("call C_pdu_showbad(", 0) == 0) out.push_back(l.substr(19, l.size() - 20));
    }
    return out;
  }
  int32_t m = 0;
  El line, value, text, dim, angle_dim;
};

TEST_F(Parametric, ADimensionPickedTwiceIsChangedThenUndoneWithoutWaiting) {
  const int32_t type[2] = {1, 0};
  // One key-in serves two picks. The first pick uses it up, so the second must take the old value
  // 10 from the update list instead of waiting for input.
  keyin("25");
  EXPECT_EQ(PARTS_POP_select_dim(74, 4, dim.ep(), type), 0);
  EXPECT_DOUBLE_EQ(value_of(value), 25);
  EXPECT_EQ(text_of(text), "25");
  EXPECT_EQ(C_fkpd_uduse(), 1);
  EXPECT_DOUBLE_EQ(far_end(line), 10) << "the line moves only on the recomputation";
  EXPECT_EQ(PARTS_POP_select_dim(74, 4, dim.ep(), type), 0) << "no attention is waited for";
  EXPECT_DOUBLE_EQ(value_of(value), 10);
  EXPECT_EQ(text_of(text), "10");
  EXPECT_EQ(C_fkpd_uduse(), 0);
  EXPECT_EQ(kq::pop::draw_target(), std::make_pair(0, 0));
  expect_store_ok(m);
}

TEST_F(Parametric, AnAngleIsReadAsAnAngleAndARefusedValueIsTakenWithText315) {
  ASSERT_EQ(kq_pd_dim(angle_dim.ep(), value.ep(), text.ep(), line.ep(), 1), 0);
  int32_t e[2], type[2] = {0, 0}, a = 0, b = 0;
  double p[2];
  kq_attention pick{};
  pick.kind = KQ_ATTN_PICK;
  pick.model = angle_dim.m, pick.element = angle_dim.p;
  ASSERT_EQ(kq_attn_push(&pick), 0);
  // The sub type is taken from a real pick rather than written by hand, so the selection is tested
  // along with the value change that uses it.
  int32_t rec[8];
  ASSERT_EQ(DLM_attn_attn(0x1, rec), KQ_ATTN_PICK);
  ASSERT_EQ(DLM_attn_select(e, type, &a, &b, p), 0);
  EXPECT_EQ(type[1], 7) << "the sub type of an angle dimension";
  // With this failure armed, 30 can reach the value only if the angle is read without a successful
  // call of that function.
  kq_fail_next("DLM_pop_GetKeyinValue", 4);  // not asked for an angle
  keyin("30");
  EXPECT_EQ(PARTS_POP_select_dim(74, 4, angle_dim.ep(), type), 0);
  EXPECT_DOUBLE_EQ(value_of(value), 30);
  // a length of -5 does not suit the line: text 315, and the value is taken
  const int32_t length[2] = {1, 0};
  keyin("abc");  // no number: the wait goes on
  keyin("-5");
  kq_trace_clear();
  EXPECT_EQ(PARTS_POP_select_dim(74, 4, dim.ep(), length), 0);
  EXPECT_GE(kq_trace_find("pop label 74/1 \"The value lies outside its constraint; it is taken all the same.\"", 0), 0);
  EXPECT_DOUBLE_EQ(value_of(value), -5);
}

TEST_F(Parametric, ProblemFlagsAreSteppedInCyclicOrder) {
  // Indexes 2 and 4 are set. The first problem shows code 4, the first key-in steps to 8, and the
  // second wraps round to 4 again; YES then ends the stepping.
  const int32_t flags[6] = {0, 0, 1, 0, 1, 0};
  kq_pd_flags(0, 1, flags);
  keyin("1");
  keyin("1");
  kind(KQ_ATTN_YES);
  kq_trace_clear();
  EXPECT_EQ(PARTS_POP_change_pdelem(74, 21, 0), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"4", "\"Press YES to recompute the form.\"", "8", "\"The form cannot be solved: an element lies outside the form.\"", "4", "\"The form cannot be solved.\""}));
}

TEST_F(Parametric, ProblemsWithNoFlagSetStillEnd) {
  // Problems are reported but no flag says which, so a cyclic search has nothing to stop at and
  // must give up after a round. No code may appear in the shown texts.
  kq_pd_flags(0, 3, nullptr);
  keyin("1");
  keyin("2");
  kind(KQ_ATTN_YES);
  kq_trace_clear();
  EXPECT_EQ(PARTS_POP_change_pdelem(74, 21, 0), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"\"The form has problems: press YES for the next one.\""})) << "nothing but the form text";
}

TEST_F(Parametric, ARefusalAtTheStartShows324Then329AndListensToEverything) {
  for (int32_t refusal : {2, 100}) {
    SCOPED_TRACE(refusal);
    kq_pd_flags(refusal, 0, nullptr);
    // An entry is listed beforehand, so that the count of 0 at the end proves the refusal emptied
    // the list.
    C_fkpd_udadd(3, nullptr, 0, 1, "    ", 4);
    kind(KQ_ATTN_PICK);  // only 0x200000 lets a pick through
    kq_trace_clear();
    EXPECT_EQ(PARTS_POP_change_pdelem(74, 21, 0), KQ_ATTN_PICK);
    EXPECT_EQ(shown(), (std::vector<std::string>{"\"The form cannot be solved.\"", "\"Press YES to recompute the form.\""}));
    // A negative position means the trace has no such line: after a refusal the form must not be
    // recomputed.
    EXPECT_LT(kq_trace_find("C_pdu_newform", 0), 0);
    EXPECT_EQ(C_fkpd_uduse(), 0);
  }
}

TEST_F(Parametric, TheYesKeyTakesTheRecomputationBack) {
  ASSERT_EQ(kq_pd_param("W", 10, nullptr), 0);
  const int32_t type[2] = {1, 0};
  keyin("25");
  ASSERT_EQ(PARTS_POP_select_dim(74, 4, dim.ep(), type), 0);
  // The exchange sets W to 40 and leaves the old 10 in v. That 10 is what goes into the list, so
  // the exchange has to come before C_fkpd_udadd.
  double v = 40;
  ASSERT_EQ(C_pdu_prmval(3, "W", &v), 0);
  EXPECT_DOUBLE_EQ(v, 10) << "mode 3 hands the old value back";
  ASSERT_GE(C_fkpd_udadd(3, nullptr, 0, v, "    ", 4), 0);
  kq_pd_flags(0, 0, nullptr);
  // YES after a recomputation without problems takes it back, while the key-in in the next test
  // keeps it.
  kind(KQ_ATTN_YES);
  EXPECT_EQ(PARTS_POP_change_pdelem(74, 21, 0), 0);
  EXPECT_DOUBLE_EQ(far_end(line), 10) << "the line's far end back";
  EXPECT_DOUBLE_EQ(value_of(value), 10);
  EXPECT_EQ(text_of(text), "10");
  EXPECT_DOUBLE_EQ(kq_pd_value("W"), 10);
  EXPECT_EQ(C_fkpd_uduse(), 0);
  expect_store_ok(m);
}

TEST_F(Parametric, AKeptRecomputationMovesTheLineAndAKeyinGoesOn) {
  const int32_t type[2] = {1, 0};
  keyin("25");
  ASSERT_EQ(PARTS_POP_select_dim(74, 4, dim.ep(), type), 0);
  // A key-in instead of YES ends the wait with the new form accepted, so the far end stays at 25
  // and the list is emptied without restoring.
  keyin("W 3");
  EXPECT_EQ(PARTS_POP_change_pdelem(74, 21, 0), 10);
  EXPECT_DOUBLE_EQ(far_end(line), 25);
  EXPECT_EQ(C_fkpd_uduse(), 0) << "the change is kept";
  expect_store_ok(m);
}

TEST_F(Parametric, TheUpdateListRestoresLiveElementsOnly) {
  const int32_t type[2] = {1, 0};
  keyin("25");
  ASSERT_EQ(PARTS_POP_select_dim(74, 4, dim.ep(), type), 0);
  int32_t st = 0;
  // The change entry covers both the value and its text. With the text erased, the restore has to
  // pass over it and still bring the value back to 10.
  C_mgers_erasee(text.ep(), &st);
  ASSERT_EQ(st, 0);
  C_fkpd_restall();
  EXPECT_DOUBLE_EQ(value_of(value), 10);
  expect_store_ok(m);
  // The test empties the list itself, so that no entry naming the erased text is left for a later
  // test.
  C_fkpd_udclear();
}

TEST_F(Parametric, TextElementsTooShortOrTooSmallAreRefused) {
  // Twelve words end before word 16, where the characters begin, so the count of 2 has nothing
  // behind it and both reading and writing are refused.
  const El short_text = make_text("12", 12);
  char buf[257];
  int32_t len = 0, st = 0;
  EXPECT_EQ(brk(short_text, buf, &len), 1);
  EXPECT_EQ(mod(short_text, 2, "34"), 1);
  EXPECT_EQ(brk(line, buf, &len), 1) << "a line is no text";
  int32_t a = 0, c = 0;
  double layout[16];
  C_cptxt_modtxt(1, text.ep(), &a, layout, &c, &len, buf, &st);
  EXPECT_EQ(st, 0) << "another op writes nothing";
  // 64 characters do not fit the 32 bytes of the default element, and the old text must survive
  // the refused write.
  const std::string long_text(64, 'x');
  EXPECT_EQ(mod(text, 64, long_text.c_str()), 1) << "no room: nothing written";
  EXPECT_EQ(text_of(text), "10");
  double v = 0;
  EXPECT_EQ(C_fkpd_asignval("12.5", 4, &v), 0);
  EXPECT_DOUBLE_EQ(v, 12.5);
  EXPECT_EQ(C_fkpd_asignval("1x", 2, &v), 1);
  char name[9];
  EXPECT_EQ(C_fkpd_asignprm("LEN=4", 5, name, &v), 0);
  EXPECT_STREQ(name, "LEN");
  int32_t pos = 0;
  // Result 2 means a name alone, 0 a name with a value, and 1 no name at all. For "LEN = 4" the
  // position is 6, the index of the digit.
  EXPECT_EQ(C_pdu_lexprm("LEN", 3, name, &pos), 2);
  EXPECT_EQ(C_pdu_lexprm("LEN = 4", 7, name, &pos), 0);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(C_pdu_lexprm("4", 1, name, &pos), 1);
  EXPECT_EQ(C_pdu_prmval(3, "NONE", &v), -1);
  expect_store_ok(m);
}

TEST_F(Parametric, TheParameterListIsAPopUpWindow) {
  ASSERT_EQ(kq_pd_param("A", 1, nullptr), 0);
  ASSERT_EQ(kq_pd_param("B", 2, text.ep()), 0);
  int32_t w = 0;
  ASSERT_EQ(C_fkpd_prmpop_open(&w), 0);
  EXPECT_EQ(w, 118);
  const kq::pop::Window* win = kq::pop::window(118);
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(win->shown);
  EXPECT_EQ(win->objects.at(1).lines.size(), 2u);
  ASSERT_EQ(C_fkpd_prmpop_brt(1, 1), 0);
  EXPECT_EQ(win->objects.at(1).highlights.count(2), 1u);
  EXPECT_EQ(C_fkpd_prmpop_close(), 0);
  // After the close the window is looked up afresh; win pointed into the window state and must not
  // be used any more.
  EXPECT_EQ(kq::pop::window(118), nullptr);
  kq_fail_next("DLM_pop_MakeWindow", 1);
  EXPECT_EQ(C_fkpd_prmpop_open(&w), 1);
}

}  // namespace
