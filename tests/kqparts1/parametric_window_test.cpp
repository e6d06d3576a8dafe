// The parametric preview window 74 through the window administrator: every way out
// gives the state back and undoes the changes still listed (after OK's import options
// too), OK turns a global parametric part into a local one and applies the options
// that are off, and the view control window checks its keyed numbers.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqparts1.h"
#include "kq/kqut_parts.h"
#include "platform/dialogue/pop_state.h"
#include "src/kqparts1/previews/previews.h"
#include "tests/kqparts1/part_struct_fixture.h"
#include "tests/kqparts1/popup_fixture.h"

using namespace kqtest;

namespace {

// Runs the parametric preview from opening to exit through C_parts_winadmin and checks what it
// leaves behind. The set-up builds a part of kind 21 with a line, a value of 10 and a dimension
// bound to them. Events are queued before the call, which works through them until one ends the
// preview or the queue is empty. Changes are undone before the call returns, so tests look inside
// the run with an attention observer or the trace, and compare a snapshot of the shared state
// taken before and after.
class ParametricWindow : public PartStructTest {
 protected:
  void SetUp() override {
    PartStructTest::SetUp();
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_parts2_reset();
    kq_pd_reset();
    PARTS_POP_reset_windows();
    // The hook answers 3003, the code the two failing openings in the table of exits are expected
    // to return. It is set back to null in TearDown because it outlives the fixture.
    PARTS_POP_set_describe([](const int32_t*) { return 3003; });
    ASSERT_EQ(DLM_text_setblock(8), 0);
    fixture();
    m = MD.current;
    P = part(21, V, 8);
    // target_in decides where elements made after it are stored, so the order counts: line and
    // value go into P.h, dim and text into V.
    target_in(P.h);
    line = make_line(0, 0, 10, 0);
    value = make_point(10, 0);
    target_in(V);
    dim = make_doubles(1, {5, 5}, 0);
    text = make_doubles(1, {6, 6}, 0);
    ASSERT_EQ(kq_pd_dim(dim.ep(), value.ep(), value.ep(), line.ep(), 0), 0);
  }
  void TearDown() override {
    kq_pd_reset();
    PARTS_POP_set_describe(nullptr);
    PARTS_POP_end_popdraw();
    PARTS_POP_reset_windows();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_parts2_reset();
    PartStructTest::TearDown();
  }
  void target_in(const El& c) { C_mecrt_ststoelm(c.ep()); }
  // Detail 1 is used for buttons and picks, 10 for a key-in with its text. Model and element stay
  // zero unless a picked element is given.
  static void event(int32_t w, int32_t o, int32_t detail, const char* text = "", const El* picked = nullptr) {
    kq_attention a{};
    a.kind = KQ_ATTN_POPUP;
    a.number = w, a.object = o, a.detail = detail;
    std::strncpy(a.text, text, KQ_ATTN_TEXT_MAX);
    if (picked != nullptr) a.model = picked->m, a.element = picked->p;
    ASSERT_EQ(kq_attn_push(&a), 0);
  }
  static void kind(int32_t k) {
    kq_attention a{};
    a.kind = k;
    ASSERT_EQ(kq_attn_push(&a), 0);
  }
  PARTS_POP_REQUEST request() const {
    PARTS_POP_REQUEST r;
    std::memset(&r, 0, sizeof r);
    r.w[1] = P.e.m, r.w[2] = P.e.p, r.w[22] = m;
    // The name is padded with blanks to exactly 16 characters and copied without a terminator.
    std::memcpy(r.b + 68, "PARAM-21        ", 16);
    return r;
  }
  static double value_of(const El& e) {
    int32_t d[2];
    C_mgqry_retrve_l(e.ep(), 2, 0, d);
    double v;
    std::memcpy(&v, d, 8);
    return v;
  }
  // Fills 11 integers: four words of MIMG1, one model attribute, four values from C_meqry_getvdp,
  // the first half of the draw target and the current model. Whoever adds a value must enlarge the
  // arrays of the calling tests and their comparisons too.
  void state(int32_t* out) const {
    std::memcpy(out, &MIMG1.w[1], 16);
    out[4] = C_mltmi_miqatr(m, 3);
    C_meqry_getvdp(&out[5], &out[6], &out[7], &out[8]);
    out[9] = kq::pop::draw_target().first;
    out[10] = MD.current;
  }
  int32_t m = 0;
  Part P;
  El line, value, dim, text;
};

// One way out: arrange queues its events or arms its failure, and code is the expected result. The
// function pointer takes lambdas without captures only, which is why dim is passed in and the
// event helpers are static.
struct Exit {
  const char* name;
  void (*arrange)(const El& dim);
  int32_t code;
};

TEST_F(ParametricWindow, EveryWayOutUndoesTheChangesAndGivesTheStateBack) {
  // The first four rows make the same change to 25 and differ in how they leave. The "end key" row
  // queues nothing after the key-in, so the run ends on the empty queue with 6.
  const Exit exits[] = {
      {"cancel", [](const El& d) { event(74, 4, 1, "", &d), event(74, 16, 10, "25"), event(74, 19, 1); }, 3001},
      {"menu", [](const El& d) { event(74, 4, 1, "", &d), event(74, 16, 10, "25"), kind(KQ_ATTN_MENU); }, 5},
      {"end key", [](const El& d) { event(74, 4, 1, "", &d), event(74, 16, 10, "25"); }, 6},
      {"OK", [](const El& d) { event(74, 4, 1, "", &d), event(74, 16, 10, "25"), event(74, 17, 1); }, 0},
      {"allocation refused", [](const El&) { kq_fail_next("C_dwgut_allocate_dwg", 1); }, 3003},
      {"display failed", [](const El&) { kq_fail_next("C_dwgut_DisplayWindow", 1); }, 3003},
  };
  for (const Exit& x : exits) {
    SCOPED_TRACE(x.name);
    // Events or failures left over from the previous row would otherwise steer this one.
    kq_attn_clear();
    kq_fail_clear();
    x.arrange(dim);
    int32_t before[11], after[11];
    state(before);
    PARTS_POP_REQUEST req = request();
    kq_trace_clear();
    EXPECT_EQ(C_parts_winadmin(0x800002, 0, 0, 0, 0, &req), x.code);
    state(after);
    // The two 3003 rows queue no change, so there is no list of one entry to restore.
    if (x.code != 3003) {
      EXPECT_GE(kq_trace_find("call C_fkpd_restall() 1", 0), 0) << "one change was listed";
    }
    EXPECT_EQ(std::vector<int32_t>(before, before + 11), std::vector<int32_t>(after, after + 11));
    EXPECT_DOUBLE_EQ(value_of(value), 10) << "the unrecomputed change undone";
    EXPECT_EQ(C_fkpd_uduse(), 0);
    EXPECT_EQ(C_mgoper_rsttrv(2), 1);
    EXPECT_EQ(C_mltmi_mistrv(2), 1);
    EXPECT_EQ(PARTS_POP_popdraw_model(), -1);
    EXPECT_EQ(kq::pop::window(74), nullptr);
  }
  expect_store_ok(m);
}

TEST_F(ParametricWindow, OkMakesTheGlobalPartLocalAndAppliesTheOptionsThatAreOff) {
  // Buttons 9, 11 and 13 switch the three options off, and OK in the last event applies them.
  event(74, 9, 1);   // dimensions hidden
  event(74, 11, 1);  // parametric data erased
  event(74, 13, 1);  // parameter table erased
  event(74, 17, 1);
  PARTS_POP_REQUEST req = request();
  kq_trace_clear();
  EXPECT_EQ(C_parts_winadmin(0x800002, 0, 0, 0, 0, &req), 0);
  EXPECT_EQ(req.w[3], m) << "the model given back";
  EXPECT_EQ(C_mgqry_getsgt(P.h.ep()), 10) << "21 made 20, then stripped to 10";
  EXPECT_EQ(C_mgqry_getsgt(P.e.ep()), 10);
  EXPECT_GE(kq_trace_find("C_pdu_cptfree", 0), 0);
  // the option bits stay for the next preview: all three off, kind 21 made 20 only
  const Part Q = part(21, V, 9);
  // P has already been stripped to 10, so the second run needs a fresh part of kind 21; the
  // request is built for P and then pointed at Q.
  PARTS_POP_REQUEST next = request();
  next.w[1] = Q.e.m, next.w[2] = Q.e.p;
  // Buttons 7, 10 and 12 switch the same options on again. Without them the settings of the first
  // run would strip Q as well, and its kind would not stop at 20.
  event(74, 7, 1), event(74, 10, 1), event(74, 12, 1), event(74, 17, 1);
  EXPECT_EQ(C_parts_winadmin(0x800002, 0, 0, 0, 0, &next), 0);
  EXPECT_EQ(C_mgqry_getsgt(Q.e.ep()), 20) << "all options on: only made local";
  EXPECT_EQ(C_mgqry_getsgt(Q.h.ep()), 20);
  expect_store_ok(m);
}

TEST_F(ParametricWindow, KeyedParametersAreRecordedAsModeThreeAndUndone) {
  ASSERT_EQ(kq_pd_param("W", 10, nullptr), 0);
  ASSERT_EQ(kq_pd_param("H", 4, nullptr), 0);
  event(74, 16, 10, "W 7");  // a name and a value
  event(74, 16, 10, "H");    // a name alone: chosen, its value comes next
  event(74, 16, 10, "6");
  event(74, 16, 10, "X 1");  // no such parameter: ignored
  // The observer is a lambda without captures, so what it sees has to go into static variables.
  static double w_seen = 0, h_seen = 0;
  static int32_t entries = 0;
  // Cancel, object 19, is the last moment at which the keyed values still stand: W is 7 and H is 6
  // here, but 10 and 4 once the call has returned.
  kq_attn_set_observer([](const kq_attention* a) {
    if (a->kind == KQ_ATTN_POPUP && a->object == 19) {
      w_seen = kq_pd_value("W"), h_seen = kq_pd_value("H");
      entries = C_fkpd_uduse();
    }
  });
  event(74, 19, 1);
  PARTS_POP_REQUEST req = request();
  kq_trace_clear();
  EXPECT_EQ(C_parts_winadmin(0x800002, 0, 0, 0, 0, &req), 3001);
  kq_attn_set_observer(nullptr);
  EXPECT_DOUBLE_EQ(w_seen, 7);
  EXPECT_DOUBLE_EQ(h_seen, 6);
  // W and H make one entry each; the unknown X must add none.
  EXPECT_EQ(entries, 2);
  int32_t e[2], idx = -1, len = 0;
  EXPECT_GE(kq_trace_find("pop label 74/21 \"Key in the value of the chosen parameter.\"", 0), 0) << "H chosen";
  EXPECT_DOUBLE_EQ(kq_pd_value("W"), 10) << "undone at the end";
  EXPECT_DOUBLE_EQ(kq_pd_value("H"), 4);
  // Asking for entry 0 gives -1, which shows that the list is empty after the undo.
  EXPECT_EQ(C_fkpd_udget(0, e, &idx, nullptr, nullptr, &len), -1);
}

TEST_F(ParametricWindow, ViewControlButtonHiddenInAnExtensionMode) {
  for (const char* mode : {"", "PARTS_POP_EXTDEMO"}) {
    SCOPED_TRACE(mode);
    // The windows are reset before the mode changes and once more after the loop, so neither the
    // next pass nor a later test starts with what the former mode left.
    PARTS_POP_reset_windows();
    if (*mode != '\0') ::setenv("PARTS_POP_EXTEND", mode, 1);
    static bool hidden = false;
    kq_attn_set_observer([](const kq_attention*) {
      const kq::pop::Window* w = kq::pop::window(74);
      // The window may not exist when an attention arrives, hence the null test before object 20
      // is looked up. The observer runs inside the preview because window 74 is gone after the
      // return.
      hidden = w != nullptr && !w->objects.at(20).visible;
    });
    event(74, 19, 1);
    PARTS_POP_REQUEST req = request();
    EXPECT_EQ(C_parts_winadmin(0x800002, 0, 0, 0, 0, &req), 3001);
    kq_attn_set_observer(nullptr);
    ::unsetenv("PARTS_POP_EXTEND");
    EXPECT_EQ(hidden, *mode != '\0');
  }
  PARTS_POP_reset_windows();
}

TEST_F(ParametricWindow, UnclassifiedPicksSay306OrTheirClassInAnExtensionMode) {
  for (const char* mode : {"", "PARTS_POP_EXTSPEC"}) {
    SCOPED_TRACE(mode);
    PARTS_POP_reset_windows();
    if (*mode != '\0') ::setenv("PARTS_POP_EXTEND", mode, 1);
    const int32_t classes[] = {-4, -3, -2, -1, 0, 5};
    for (size_t i = 0; i < std::size(classes); ++i) {
      // each pick its own element: the class of an element is its own
      const El picked = make_line(0, static_cast<double>(i + 1), 1, static_cast<double>(i + 1));
      ASSERT_EQ(kq_pd_class(picked.ep(), classes[i]), 0);
      event(74, 4, 1, "", &picked);
    }
    event(74, 19, 1);
    PARTS_POP_REQUEST req = request();
    kq_trace_clear();
    EXPECT_EQ(C_parts_winadmin(0x800002, 0, 0, 0, 0, &req), 3001);
    ::unsetenv("PARTS_POP_EXTEND");
    const bool ext = *mode != '\0';
    // In the extension mode classes -4 to -1 have texts 311 to 314 of their own, while 0 and 5
    // keep 306. Without the mode all six picks show 306.
    const int32_t want[] = {ext ? 311 : 306, ext ? 312 : 306, ext ? 313 : 306, ext ? 314 : 306, 306, 306};
    int32_t from = 0;
    for (int32_t t : want) {
      const std::string line = "pop label 74/1 \"" + kq::pop::catalogue().at({8, t}) + "\"";
      const int32_t at = kq_trace_find(line.c_str(), from);
      EXPECT_GE(at, 0) << line;
      // Searching on from behind the last match checks the order and makes repeated texts count
      // separately: six times 306 needs six lines in the trace.
      if (at >= 0) from = at + 1;
    }
  }
  PARTS_POP_reset_windows();
}

TEST_F(ParametricWindow, AListWindowThatCannotOpenSays316AndThePreviewGoesOn) {
  // The second making of a window is the parameter list asked for by button 14, and it fails with
  // 4.
  kq_fail_nth("DLM_pop_MakeWindow", 2, 4);  // the first making is window 74's own
  event(74, 14, 1);
  event(74, 19, 1);
  int32_t before[11], after[11];
  state(before);
  PARTS_POP_REQUEST req = request();
  kq_trace_clear();
  EXPECT_EQ(C_parts_winadmin(0x800002, 0, 0, 0, 0, &req), 3001);
  state(after);
  EXPECT_GE(kq_trace_find("pop label 74/1 \"The parameter list cannot be opened.\"", 0), 0);
  // Nothing pending means the armed failure was really used, so the list window was in fact
  // attempted.
  EXPECT_EQ(kq_fail_pending(), 0);
  EXPECT_EQ(kq::pop::window(118), nullptr);
  EXPECT_EQ(std::vector<int32_t>(before, before + 11), std::vector<int32_t>(after, after + 11));
}

TEST_F(ParametricWindow, TheViewControlWindowChecksItsNumbers) {
  // Button 20 opens window 117. There button 3 makes the next key-ins a scale and button 4 a
  // centre, and button 2 closes the window again.
  event(74, 20, 1);
  event(117, 3, 1);
  event(117, 6, 10, "0");    // a scale of 0: refused, 306
  event(117, 6, 10, "1 2");  // two numbers for a scale: refused
  event(117, 6, 10, "2.5");
  event(117, 4, 1);
  // A centre takes two numbers, here separated by a comma; the first, 3, is later read back as cx.
  event(117, 6, 10, "3, 4");
  event(117, 2, 1);
  static double scale = 0, cx = 0;
  // The parameters are read when the closing button of window 117 arrives, while window 74 still
  // exists and the keyed scale and centre are in force.
  kq_attn_set_observer([](const kq_attention* a) {
    kq_pop_drawparms p{};
    if (a->kind == KQ_ATTN_POPUP && a->number == 117 && a->object == 2 && DLM_pop_GetDrawParms(74, 4, &p) == 0)
      scale = p.scale, cx = p.cx;
  });
  event(74, 19, 1);
  PARTS_POP_REQUEST req = request();
  kq_trace_clear();
  EXPECT_EQ(C_parts_winadmin(0x800002, 0, 0, 0, 0, &req), 3001);
  kq_attn_set_observer(nullptr);
  EXPECT_DOUBLE_EQ(scale, 2.5);
  EXPECT_DOUBLE_EQ(cx, 3);
  int32_t refused = 0;
  for (int32_t i = 0; i < kq_trace_count(); ++i)
    if (std::string(kq_trace_line(i)) == "pop label 74/1 \"The key-in or pick cannot be used.\"") ++refused;
  // Exactly two refusals, for "0" and "1 2"; a third would mean that 2.5 or the centre had been
  // turned down.
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(kq::pop::window(117), nullptr);
}

}  // namespace
