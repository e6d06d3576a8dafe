// The simple preview window 71 and the hidden-line style window 127 run through the
// window administrator: what each way out answers, and that every way out (OK,
// cancel, menu, end key, a failed description, allocation, fit or display) leaves the
// traversal setting and classes, model attribute 3, the context, the axis and the
// drawing target as they were; the area's display list; the style pictures.
#include <algorithm>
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

// What a window must give back: the traversal setting words, model attribute 3 of
// the previewed model, the context, the axis, the drawing target and the current model.
struct Snapshot {
  // The four words of trv are copied from MIMG1.w[1] to w[4]; axis holds the twelve words
  // C_meoper_ptrax(11, ...) writes.
  int32_t trv[4] = {}, attr3 = 0, ctx[4] = {}, axis[12] = {}, current = 0;
  std::pair<int32_t, int32_t> target;
  std::string str() const {
    std::string t;
    for (int32_t v : trv) t += std::to_string(v) + ",";
    t += " attr3=" + std::to_string(attr3) + " ctx=";
    for (int32_t v : ctx) t += std::to_string(v) + ",";
    t += " cur=" + std::to_string(current) + " target=" + std::to_string(target.first) + "/" +
         std::to_string(target.second);
    return t;
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(trv, o.trv, sizeof trv) == 0 && attr3 == o.attr3 && std::memcmp(ctx, o.ctx, sizeof ctx) == 0 &&
           std::memcmp(axis, o.axis, sizeof axis) == 0 && current == o.current && target == o.target;
  }
};

// The fixture joins the part structure store of PartStructTest with a fresh dialogue layer. A test
// queues its events and failures first, since C_parts_winadmin returns only once the window has
// ended; then it compares a snapshot from before the call with one from after.
class Previews : public PartStructTest {
 protected:
  // The base goes first so that the store exists before the windows are set up. Block 8 is opened
  // last, on the dialogue layer that was reset above.
  void SetUp() override {
    PartStructTest::SetUp();
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_parts2_reset();
    PARTS_POP_reset_windows();
    PARTS_POP_install_previews();
    PARTS_POP_set_describe([](const int32_t*) { return 3003; });  // a description that fails
    ASSERT_EQ(DLM_text_setblock(8), 0);
  }
  void TearDown() override {
    // An observer can point at a local of the test that has just ended, as the style seven test's
    // does, so it goes before anything else is undone.
    kq_attn_set_observer(nullptr);
    PARTS_POP_set_describe(nullptr);
    // A test that stopped halfway may have left the drawing state open; ending a closed one does
    // nothing, so the call needs no check.
    PARTS_POP_end_popdraw();
    PARTS_POP_reset_windows();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_parts2_reset();
    PartStructTest::TearDown();
  }
  // Everything is read back through the same calls and blocks the windows work on, so a snapshot
  // shows the state at the moment of the call. Attribute 3 is that of the model passed in, which
  // need not be the current one.
  Snapshot snap(int32_t model) {
    Snapshot s;
    std::memcpy(s.trv, &MIMG1.w[1], sizeof s.trv);
    s.attr3 = C_mltmi_miqatr(model, 3);
    C_meqry_getvdp(&s.ctx[0], &s.ctx[1], &s.ctx[2], &s.ctx[3]);
    C_meoper_ptrax(11, s.axis);
    s.target = kq::pop::draw_target();
    s.current = MD.current;
    return s;
  }
  // Both setting stacks are as deep as at the start of the test: empty.
  static void expect_stacks_empty() {
    // The check is itself a restore attempt: 1 is the answer expected when nothing is left to
    // restore. The tests compare their snapshots before calling this, so that these attempts
    // cannot affect the comparison.
    EXPECT_EQ(C_mgoper_rsttrv(2), 1) << "a class setting left pushed";
    EXPECT_EQ(C_mltmi_mistrv(2), 1) << "a traversal setting left pushed";
    EXPECT_EQ(PARTS_POP_popdraw_model(), -1) << "the drawing state left open";
  }
  // Events wait in the queue and are answered in the order pushed. A failed assertion here leaves
  // only this helper, not the test that called it.
  static void push_event(int32_t w, int32_t o, int32_t detail, int32_t element = 0) {
    kq_attention a{};
    a.kind = KQ_ATTN_POPUP;
    a.number = w, a.object = o, a.detail = detail, a.element = element;
    ASSERT_EQ(kq_attn_push(&a), 0);
  }
  static void push_kind(int32_t kind) {
    kq_attention a{};
    a.kind = kind;
    ASSERT_EQ(kq_attn_push(&a), 0);
  }
  // The request of a part preview of p in model m.
  static PARTS_POP_REQUEST request_for(const El& e, int32_t m) {
    // Both texts are blank padded to their full width and copied without a terminator: the 40
    // bytes from 28 end at 68, just where the 16 bytes of the part name begin.
    PARTS_POP_REQUEST r{};
    std::memset(&r, 0, sizeof r);
    r.w[1] = e.m, r.w[2] = e.p;
    std::memcpy(r.b + 68, "PART-A          ", 16);
    std::memcpy(r.b + 28, "LIB.DRAWING.ONE                         ", 40);
    r.w[22] = m;
    return r;
  }
  // The last draw target set before trace line i.
  static std::string target_before(int32_t i) {
    // The scan keeps overwriting t, so the last match below i wins; line i itself is not looked
    // at, and "none" comes back when no target was set before it.
    std::string t = "none";
    for (int32_t k = 0; k < i; ++k)
      if (std::string(kq_trace_line(k)).rfind("pop draw-target", 0) == 0) t = kq_trace_line(k);
    return t;
  }
};

// Entries and styles map both ways, for example entry 3 to style 1 and back. Styles without an
// entry fall to entry 8, so 7 gives 8, and 8 gives style 9, not 7. An entry outside 1 to 8 gives
// -1.
TEST_F(Previews, StylePicturesFollowTheEntryTable) {
  const int32_t styles[8] = {2, 0, 1, 3, 4, 5, 6, 9};
  for (int32_t e = 1; e <= 8; ++e) {
    EXPECT_EQ(PARTS_POP_hdstyle_of_entry(e), styles[e - 1]);
    EXPECT_EQ(PARTS_POP_entry_of_hdstyle(styles[e - 1]), e);
  }
  for (int32_t bad : {7, 8, -1, 100}) EXPECT_EQ(PARTS_POP_entry_of_hdstyle(bad), 8) << bad;
  for (int32_t bad : {0, 9, -3}) EXPECT_EQ(PARTS_POP_hdstyle_of_entry(bad), -1) << bad;
}

// Style 7 has no entry of its own, so the window marks picture 8. Picking 1008 then stores that
// entry's style, 9; the setting changes although the number of the marked picture does not.
TEST_F(Previews, StyleSevenShowsPictureEightAndItsPickSetsNine) {
  const int32_t m = model();
  ASSERT_EQ(C_parts_sethdsty(7), 0);
  bool marked_at_start = false;
  // The observer lambda captures nothing, so it reaches the test's local through a static pointer,
  // which is aimed anew on each run.
  static bool* seen = nullptr;
  seen = &marked_at_start;
  kq_attn_set_observer([](const kq_attention*) {
    if (kq_pop_marked_picture(127, 1) == 8) *seen = true;
  });
  push_event(127, 1, 1, 1008);  // picture 8
  push_event(127, 1, 1, 1009);  // no picture of the menu: nothing changes
  push_event(127, 2, 1);        // OK
  const Snapshot before = snap(m);
  kq_trace_clear();
  PARTS_POP_REQUEST req{};
  std::memset(&req, 0, sizeof req);
  EXPECT_EQ(C_parts_winadmin(0x4000001, 0, 0, 0, 0, &req), 0);
  EXPECT_TRUE(marked_at_start);
  EXPECT_EQ(C_parts_gethdsty(m), 9);
  EXPECT_EQ(req.w[1], 0);
  EXPECT_EQ(req.w[2], 1008) << "the marked picture";
  // Two picks were queued but one redraw is expected: the search from the line after the first
  // must find nothing, which shows that 1009 was passed over.
  const int32_t redraw = kq_trace_find("call SSR_ssr_ssr(101, 1", 0);
  ASSERT_GE(redraw, 0);
  EXPECT_EQ(target_before(redraw), "pop draw-target 0/0") << "the style redraw runs on the drafting window";
  EXPECT_EQ(kq_trace_find("call SSR_ssr_ssr(101", redraw + 1), -1) << "the pick outside the menu redraws nothing";
  EXPECT_EQ(snap(m).str(), before.str());
  expect_stacks_empty();
}

// One row of the tables below: arrange queues the events or arms the failure just before the
// window is run, and code is what C_parts_winadmin must answer. The style window test passes its
// own request kind and does not read the field kind.
struct Way {
  const char* name;
  void (*arrange)();
  int32_t code;
  int32_t kind = 0x40002;  // the preview: a part (mode 1); 0x40001 the whole drawing
};

TEST_F(Previews, EveryWayOutOfTheStyleWindowGivesTheStateBack) {
  const Way ways[] = {
      {"OK", [] { push_event(127, 2, 1); }, 0},
      {"menu", [] { push_kind(KQ_ATTN_MENU); }, 5},
      {"end key", [] { push_kind(KQ_ATTN_FKEY); }, 6},
      {"picture menu refused", [] { kq_fail_next("DLM_pop_VisualMenuAllocate", 4); }, 3003},
      {"fit failed", [] { kq_fail_next("DLM_pop_GetDrawParms", 4); }, 3003},
      {"display failed", [] { kq_fail_next("DLM_pop_DisplayWindow", 4); }, 3003},
  };
  const int32_t m = model();
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    // A way that ends early can leave events queued or a failure armed, and either would decide
    // the outcome of the next way.
    kq_attn_clear();
    kq_fail_clear();
    w.arrange();
    // Taken after arrange, which only queues and arms, and right before the call, so a difference
    // can come only from the window.
    const Snapshot before = snap(m);
    PARTS_POP_REQUEST req{};
    std::memset(&req, 0, sizeof req);
    const int32_t code = C_parts_winadmin(0x4000001, 0, 0, 0, 0, &req);
    EXPECT_EQ(code, w.code);
    EXPECT_EQ(snap(m).str(), before.str());
    expect_stacks_empty();
    EXPECT_EQ(kq::pop::window(127), nullptr) << "the window is closed";
  }
}

TEST_F(Previews, ThePartPreviewShowsThePartAndEveryWayOutGivesTheStateBack) {
  fixture();
  const int32_t m = MD.current;
  // The end key row queues nothing: a window that finds the queue empty ends with 6, as for the
  // key itself. In the description row the fixture's callback fails with 3003, yet the window
  // stays open, shows the text in label 8 and lets the OK that follows answer 0.
  const Way ways[] = {
      {"OK", [] { push_event(71, 4, 1); }, 0},
      {"cancel", [] { push_event(71, 6, 1); }, 3001},
      {"menu", [] { push_kind(KQ_ATTN_MENU); }, 5},
      {"end key", [] {}, 6},
      {"description fails, then OK", [] { push_event(71, 5, 1), push_event(71, 4, 1); }, 0, 0x40001},
      {"whole drawing, cancel", [] { push_event(71, 6, 1); }, 3001, 0x40001},
      {"allocation refused", [] { kq_fail_next("C_dwgut_allocate_dwg", 1); }, 3003},
      {"display failed", [] { kq_fail_next("C_dwgut_DisplayWindow", 1); }, 3003},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    kq_attn_clear();
    kq_fail_clear();
    w.arrange();
    // Each way gets a new request, because a window may write its answer into the block it was
    // given.
    PARTS_POP_REQUEST req = request_for(A.e, m);
    const Snapshot before = snap(m);
    // Cleared for each way, so that the label looked up below can only come from this run.
    kq_trace_clear();
    EXPECT_EQ(C_parts_winadmin(w.kind, 0, 0, 0, 0, &req), w.code);
    EXPECT_EQ(snap(m).str(), before.str());
    expect_stacks_empty();
    EXPECT_EQ(kq::pop::window(71), nullptr);
    if (std::string(w.name).rfind("description", 0) == 0) {
      EXPECT_GE(kq_trace_find("pop label 71/8", 0), 0) << "text 359 shown in label 8";
    }
  }
  expect_store_ok(m);
}

TEST_F(Previews, EveryWayOutOfTheFullPreviewGivesTheStateBack) {
  fixture();
  const int32_t m = MD.current;
  // A failed fit does not end this window, unlike the style window: the OK queued behind it still
  // answers 0. The yes key ends just the group selection, and the window goes on to the next
  // event; a menu choice ends both with 5.
  const Way ways[] = {
      {"OK", [] { push_event(73, 10, 1); }, 0, 0x40008},
      {"cancel", [] { push_event(73, 13, 1); }, 3001, 0x40008},
      {"menu", [] { push_kind(KQ_ATTN_MENU); }, 5, 0x40008},
      {"end key", [] {}, 6, 0x40008},
      {"frame chosen, moved, cancel",
       [] { push_event(73, 12, 1), push_event(73, 9, 1), push_event(73, 5, 2), push_event(73, 5, 2),
            push_event(73, 13, 1); },
       3001, 0x40008},
      {"group ended by the yes key, then OK", [] { push_event(73, 11, 1), push_kind(KQ_ATTN_YES), push_event(73, 10, 1); },
       0, 0x40008},
      {"group ended by a menu choice", [] { push_event(73, 11, 1), push_kind(KQ_ATTN_MENU); }, 5, 0x40008},
      {"allocation refused", [] { kq_fail_next("C_dwgut_allocate_dwg", 1); }, 3003, 0x40008},
      {"fit failed, then OK", [] { kq_fail_next("DLM_pop_GetDrawParms", 4), push_event(73, 10, 1); }, 0, 0x40008},
      {"window not made", [] { kq_fail_next("DLM_pop_MakeWindow", 4); }, 3003, 0x40008},
      {"display failed", [] { kq_fail_next("DLM_pop_DisplayWindow", 4); }, 3003, 0x40008},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    kq_attn_clear();
    kq_fail_clear();
    w.arrange();
    PARTS_POP_REQUEST req = request_for(V, m);
    const Snapshot before = snap(m);
    kq_trace_clear();
    EXPECT_EQ(C_parts_winadmin(w.kind, 0, 0, 0, 0, &req), w.code);
    EXPECT_EQ(snap(m).str(), before.str());
    expect_stacks_empty();
    EXPECT_EQ(kq::pop::window(73), nullptr);
    if (w.code == 0) {
      EXPECT_EQ(req.w[3], m) << "the previewed model handed back";
    }
  }
  // the operation chosen last (frame) is where the next full preview starts
  PARTS_POP_WINFO r;
  int32_t status = -9;
  PARTS_POP_get_winfo(&r, &status, 0x40008);
  // The operation sits in bits 2 and 3 of the flags: with only 0x08 set, the shift gives 2 and the
  // mask keeps it.
  EXPECT_EQ((r.flags >> 2) & 3, 2);
  expect_store_ok(m);
}

// The same events run twice, with part A unmarked and then marked. The warning must be missing the
// first time and present the second, so a label that is always shown fails as well.
TEST_F(Previews, TheGroupSelectionWarnsOfParametricElementsInTheView) {
  fixture();
  const int32_t m = MD.current;
  for (int32_t marked : {0, 1}) {
    SCOPED_TRACE(marked);
    kq_pdu_mark(A.e.ep(), marked, 0);
    kq_attn_clear();
    push_event(73, 11, 1), push_kind(KQ_ATTN_YES), push_event(73, 10, 1);
    PARTS_POP_REQUEST req = request_for(V, m);
    kq_trace_clear();
    EXPECT_EQ(C_parts_winadmin(0x40008, 0, 0, 0, 0, &req), 0);
    EXPECT_EQ(kq_trace_find("pop label 73/1 \"The view holds parametric parts.\"", 0) >= 0, marked == 1);
  }
  // The mark is taken off again so that it does not outlast the test.
  kq_pdu_mark(A.e.ep(), 0, 0);
}

TEST_F(Previews, TheAreaListsThePartAndTheExposeRefitsIt) {
  fixture();
  const int32_t m = MD.current;
  // Static because the capturing-free observer fills it, and cleared because it would keep its
  // items when the test is repeated in one process.
  static std::vector<int32_t> listed;
  listed.clear();
  kq_attn_set_observer([](const kq_attention* a) {
    if (a->kind != KQ_ATTN_POPUP) return;
    // The area is exposed before its list is read, so the items are those of the refitted picture.
    // This runs while the OK is being delivered, when window 71 is still open.
    kq_pop_expose(71, 3);
    std::vector<int32_t> items(3 * 64);
    const int32_t n = kq_pop_display(71, 3, items.data(), 64);
    // An item takes three words and the middle one is the element: item 2 begins at word 6 and its
    // element is word 7. The buffer has room for 64 items.
    for (int32_t i = 0; i < n; ++i) listed.push_back(items[static_cast<size_t>(3 * i + 1)]);
  });
  push_event(71, 4, 1);
  PARTS_POP_REQUEST req = request_for(A.e, m);
  EXPECT_EQ(C_parts_winadmin(0x40002, 0, 0, 0, 0, &req), 0);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), A.e.p) << "the part element first";
  for (int32_t p : {A1.e.p, A2.e.p}) EXPECT_NE(std::find(listed.begin(), listed.end(), p), listed.end()) << p;
  EXPECT_EQ(std::find(listed.begin(), listed.end(), B.e.p), listed.end()) << "another part is not shown";
}

// Two kinds of bad element: a number the model does not hold, and an existing number given with
// the wrong model. Both must answer 3003 and leave the snapshot unchanged.
TEST_F(Previews, ABadElementIsRefusedBeforeAnythingIsRead) {
  fixture();
  const int32_t m = MD.current;
  const El bad{m, 999999};
  for (const El& e : {bad, V}) {
    PARTS_POP_REQUEST req = request_for(e, m);
    if (e.p == V.p) req.w[1] = m + 1;  // an element of another model
    const Snapshot before = snap(m);
    EXPECT_EQ(C_parts_winadmin(0x40002, 0, 0, 0, 0, &req), 3003);
    EXPECT_EQ(snap(m).str(), before.str());
    expect_stacks_empty();
  }
  // A null request is refused by the administrator with the same 3003 as a kind that has no
  // window.
  EXPECT_EQ(C_parts_winadmin(0x800001, 0, 0, 0, 0, nullptr), 3003);
  PARTS_POP_REQUEST req{};
  std::memset(&req, 0, sizeof req);
  EXPECT_EQ(C_parts_winadmin(0x800001, 0, 0, 0, 0, &req), 3003) << "no such window";
  EXPECT_EQ(kq::pop::window(74), nullptr);
  expect_store_ok(m);
}

// Starting saves the settings and sets attribute 3 to 1. Were the second start to save again, it
// would save the setting changed in between, and the single end would bring that back instead of
// the original.
TEST_F(Previews, StartingTwiceSavesOnceAndEndingWhenClosedDoesNothing) {
  const int32_t m = model();
  const Snapshot before = snap(m);
  PARTS_POP_end_popdraw();
  EXPECT_EQ(snap(m).str(), before.str());
  PARTS_POP_start_popdraw(m);
  EXPECT_EQ(C_mltmi_miqatr(m, 3), 1);
  C_mltmi_mitrvs(3, 0, 2);  // the preview changes the setting
  PARTS_POP_start_popdraw(m);
  PARTS_POP_end_popdraw();
  EXPECT_EQ(snap(m).str(), before.str());
  expect_stacks_empty();
}

}  // namespace
