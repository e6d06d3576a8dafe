// The analysis command's entry and the element pick loop: the top menu's items, the
// refusal of mass properties, another menu's choice, balanced blocks and traversal; the
// pick loop's highlight, the result window wanted and closed, the relation pair and the
// view records of an element in another view.
#include <gtest/gtest.h>

#include "tests/kqfk2/analysis_fixture.h"
#include "tests/platform_curves/curve_fixture.h"

namespace kqtest {
namespace {

struct EntryCase {
  const char* name;
  int32_t item;        // lit item of menu 1 field 1 at the start
  bool detail;         // started in a detail
  int32_t third_word;  // third context word
  std::vector<int> messages;
  int32_t massmode;  // SCTON word 189 afterwards (7: untouched)
};

// Section properties also opens the boundary messages (block 24) once for its region
// prompt: one menu block, two message blocks, each closed again.
void expect_balanced_with_boundary_messages() {
  EXPECT_EQ(kq_dlg_block_opens(0), 1);
  EXPECT_EQ(kq_dlg_block_closes(0), 1);
  EXPECT_EQ(kq_dlg_block_opens(1), 2);
  EXPECT_EQ(kq_dlg_block_closes(1), 2);
  EXPECT_EQ(kq_dlg_block_depth(0) + kq_dlg_block_depth(1), 0);
  EXPECT_EQ(C_mltmi_mistrv(2), 1) << "traversal push left on the stack";
}

class EntryTest : public AnalysisTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, RunsItemAndRestoresEverything) {
  const EntryCase& c = GetParam();
  SCTON.w[189] = 7;
  if (c.detail) {
    El d = make_doubles(3007, std::vector<double>(10, 0.0));
    C_meoper_setvdp(d.ep(), 0, 0);
  } else {
    El top{m, 0};
    C_meoper_setvdp(top.ep(), c.third_word, 0);
  }
  DLM_menu_setid(1);
  kq_menu_light(1, c.item);
  end_key();
  EXPECT_EQ(C_fkan1_mainan(), 1);
  EXPECT_TRUE(in_order(messages(), c.messages)) << c.name;
  EXPECT_EQ(SCTON.w[189], c.massmode) << c.name;
  if (c.item == 2) expect_balanced_with_boundary_messages();
  else expect_balanced();
}

INSTANTIATE_TEST_SUITE_P(
    Items, EntryTest,
    ::testing::Values(EntryCase{"nothing lit prompts", 0, false, 0, {74}, 7},
                      EntryCase{"section properties", 2, false, 0, {}, 0},
                      EntryCase{"mass properties", 3, false, 0, {}, 1},
                      EntryCase{"mass refused in a detail", 3, true, 0, {74, 223}, 7},
                      EntryCase{"mass refused with the third word", 3, false, 5, {74, 224}, 7},
                      EntryCase{"element analysis", 1, false, 0, {1}, 7},
                      EntryCase{"pointer inspection", 5, false, 0, {170}, 7},
                      EntryCase{"user variables", 4, false, 0, {171}, 7},
                      EntryCase{"no such item prompts", 6, false, 0, {74}, 7}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST_F(AnalysisTest, SubCommandReturningZeroPromptsAgain) {
  DLM_menu_setid(1);
  kq_menu_light(1, 0);
  menu(2);   // section properties chosen at the prompt
  yes();     // no answer to its region prompt (a point or a key-in): passed over
  end_key();
  EXPECT_EQ(C_fkan1_mainan(), 1);
  EXPECT_EQ(SCTON.w[189], 0);
  expect_balanced_with_boundary_messages();
}

TEST_F(AnalysisTest, AnotherMenusChoiceEndsWithoutPointerInspection) {
  DLM_menu_setid(1);
  kq_menu_light(1, 0);
  menu(1, 1, 7);  // an item of menu 7, not of the analysis menu
  EXPECT_EQ(C_fkan1_mainan(), 1);
  EXPECT_EQ(count_of(messages(), 170), 0) << "pointer inspection started";
  EXPECT_EQ(count_of(messages(), 74), 1);
  expect_balanced();
}

// ---- the pick loop ----

TEST_F(AnalysisTest, PicksOnlyHighlightUntilTheWindowIsWanted) {
  El a = make_line(0, 0, 10, 0), b = make_line(0, 5, 10, 5);
  pick(a);
  pick(b);
  menu(1, 1, 4);  // the open-the-window item of menu 4
  DLM_menu_setid(4);
  end_key();
  EXPECT_EQ(C_fkan1_anlyss(), KQ_ATTN_FKEY);
  EXPECT_EQ(kq_fkan1_pop_stat(), 1);
  EXPECT_EQ(kq_fkan1_last_analyzer(), "C_fkan1_anline") << "the last pick was analysed at once";
  EXPECT_EQ(trace_count("pop label 136/11 \"Line\""), 1);
  EXPECT_EQ(trace_count("pop make 136"), 1);
  EXPECT_EQ(trace_count("pop close 136"), 1);
  EXPECT_EQ(C_mgqry_getbrtb(a.ep()), 0);
  EXPECT_EQ(C_mgqry_getbrtb(b.ep()), 0) << "highlight left on at the end";
}

// The relation button's state as each attention arrives (after the one before it).
std::vector<int> g_relation_enabled;

TEST_F(AnalysisTest, RelationButtonFromTheSecondPickOn) {
  El a = make_line(0, 0, 10, 0), b = make_circle(0, 0, 3), c = make_point(1, 1);
  menu(1, 1, 4);
  pick(a);
  pick(b);
  pick(c);
  end_key();
  DLM_menu_setid(4);
  g_relation_enabled.clear();
  kq_attn_set_observer([](const kq_attention*) {
    const kq::pop::Object* o = object(136, 8);
    g_relation_enabled.push_back(o == nullptr ? -1 : o->enabled ? 1 : 0);
  });
  EXPECT_EQ(C_fkan1_anlyss(), KQ_ATTN_FKEY);
  kq_attn_set_observer(nullptr);
  // before: the menu item, the first, second and third pick, the end key
  EXPECT_EQ(g_relation_enabled, (std::vector<int>{-1, 0, 0, 1, 1}));
}

TEST_F(AnalysisTest, CloseButtonForgetsTheWantedWindow) {
  El a = make_line(0, 0, 10, 0);
  menu(1, 1, 4);
  pick(a);
  popup_event(136, 10, 0);
  end_key();
  DLM_menu_setid(4);
  EXPECT_EQ(C_fkan1_anlyss(), KQ_ATTN_FKEY);
  EXPECT_EQ(kq_fkan1_pop_stat(), 0);
  EXPECT_EQ(kq_menu_item_enabled(4, 1, 1), 1);
  EXPECT_EQ(kq::pop::window(136), nullptr);
  // the next call starts without the window
  kq_dialogue_reset();
  end_key();
  C_fkan1_anlyss();
  EXPECT_EQ(trace_count("pop make 136"), 0);
}

TEST_F(AnalysisTest, WantedWindowOpensAtTheNextCall) {
  menu(1, 1, 4);
  end_key();
  DLM_menu_setid(4);
  C_fkan1_anlyss();
  ASSERT_EQ(kq_fkan1_pop_stat(), 1);
  EXPECT_EQ(kq::pop::window(136), nullptr) << "closed at the end of the call";
  kq_dialogue_reset();
  end_key();
  DLM_menu_setid(4);
  C_fkan1_anlyss();
  EXPECT_EQ(trace_count("pop make 136"), 1);
  EXPECT_EQ(kq_menu_item_enabled(4, 1, 1), 0) << "open-the-window item greyed while shown";
}

TEST_F(AnalysisTest, WindowThatCannotBeMadeLeavesPicksHighlightOnly) {
  for (const char* fn : {"DLM_pop_MakeWindow", "C_dwgut_popstaut", "C_dwgut_DisplayWindow"}) {
    kq_dialogue_reset();
    kq_fkan1_reset();
    El a = make_line(0, 0, 10, 0);
    kq_fail_next(fn, 1);
    menu(1, 1, 4);
    pick(a);
    end_key();
    DLM_menu_setid(4);
    C_fkan1_anlyss();
    EXPECT_EQ(kq_fkan1_pop_stat(), 0) << fn;
    EXPECT_EQ(kq::pop::window(136), nullptr) << fn;
    EXPECT_EQ(kq_fkan1_note_model(), 0) << fn << ": temporary drawing left open";
    EXPECT_EQ(kq_fkan1_last_analyzer(), "") << fn;
  }
}

// The relation pair: after two picks each element comes with its own pick point, also
// when the analysis of the second asked for the pair to be exchanged (result 20).
TEST_F(AnalysisTest, RelationReceivesEachElementWithItsOwnPick) {
  // result 0: two lines picked one after the other; result 20: a point picked while the
  // curve analysis of the first element runs, then the relation button (the curve
  // analysis ends with 20 and the pair comes exchanged)
  for (int32_t result : {0, 20}) {
    kq_dialogue_reset();
    kq_fkan1_reset();
    El a = result == 20 ? make_spline({0, 0, 5, 3, 10, 0}) : make_line(0, 0, 10, 0);
    El b = result == 20 ? make_point(2, 5) : make_line(0, 5, 10, 5);
    menu(1, 1, 4);
    pick_at(a, 1, 0);
    pick_at(b, 2, 5);
    kq_attention rel = attn(KQ_ATTN_POPUP);
    rel.number = 136;
    rel.object = 8;
    push(rel);
    end_key();
    DLM_menu_setid(4);
    C_fkan1_anlyss();
    EXPECT_EQ(kq_fkan1_last_analyzer(), result == 20 ? "C_fkan1_anpspl" : "C_fkan1_anline");
    const Relation& r = kq_fkan1_last_relation();
    ASSERT_GE(r.calls, 1) << result;
    const El first{r.first[0], r.first[1]}, second{r.second[0], r.second[1]};
    EXPECT_EQ(first.p, b.p) << result;
    EXPECT_EQ(second.p, a.p) << result;
    EXPECT_EQ(r.pick[0], 2.0) << "pick point of the first element";
    EXPECT_EQ(r.other_pick[0], 1.0) << "pick point of the second element";
  }
}

TEST_F(AnalysisTest, RelationOfSymbolAnnotationsTakesTheirFirstMembers) {
  El ann1 = make_doubles(3018, {0, 0}, 5), ann2 = make_doubles(3018, {5, 5}, 5);
  El s1 = inside(ann1, [] { return make_doubles(2002, {0, 0, 0, 1, 1}); });
  El s2 = inside(ann2, [] { return make_doubles(2002, {5, 5, 0, 1, 1}); });
  menu(1, 1, 4);
  pick(ann1);
  pick(ann2);
  popup_event(136, 8, 0);
  end_key();
  DLM_menu_setid(4);
  C_fkan1_anlyss();
  const Relation& r = kq_fkan1_last_relation();
  ASSERT_EQ(r.calls, 1);
  EXPECT_EQ(r.first[1], s2.p);
  EXPECT_EQ(r.second[1], s1.p);
}

// A pick names the annotation and the component under the cursor: a line analysed as a
// line, a text by its position; the annotation picked without a component has nothing
// of its own to analyse.
TEST_F(AnalysisTest, PicksOfAnAnnotationAnalyseTheComponentUnderTheCursor) {
  El ann = make_doubles(3018, {0, 0}, 4);
  El line = inside(ann, [] { return make_line(0, 0, 10, 0); });
  El text = inside(ann, [this] { return make_text("A1"); });
  struct Case {
    int32_t component;
    const char* analyzer;
  } cases[] = {{line.p, "C_fkan1_anline"}, {text.p, "C_fkan1_anmisc"}, {0, ""}};
  for (const Case& c : cases) {
    kq_fkan1_reset();
    menu(1, 1, 4);
    kq_attention a = attn(KQ_ATTN_PICK);
    a.model = ann.m;
    a.element = ann.p;
    a.component = c.component;
    push(a);
    end_key();
    DLM_menu_setid(4);
    C_fkan1_anlyss();
    EXPECT_EQ(kq_fkan1_last_analyzer(), c.analyzer) << c.component;
  }
}

// ---- view records ----

TEST_F(AnalysisTest, ElementInAnotherViewReadsThatViewsAxisAndRestoresTheContext) {
  El v1 = make_view("A1");
  El v2 = make_view("B2", {100, 50, 0, 1, 2});
  El hidden_axis = inside(v2, [] { return make_doubles(2000, {7, 7, 1, 0, 9}, 0); });
  C_mgrpl_sho(2, hidden_axis.ep());
  El shown_axis = inside(v2, [] { return make_doubles(2000, {3, 4, 0.6, 0.8, 5}); });
  El other_view_axis = inside(v1, [] { return make_doubles(2000, {1, 1, 1, 0, 3}); });
  El line = inside(v2, [] { return make_line(0, 0, 1, 1); });
  El line2 = inside(v1, [] { return make_line(0, 0, 1, 1); });
  C_mgoper_activv(v1.ep());
  int32_t axis_before[12] = {};
  C_meoper_ptrax(11, axis_before);

  menu(1, 1, 4);
  pick(line);
  end_key();
  DLM_menu_setid(4);
  C_fkan1_anlyss();
  const ViewRecords& r = kq_fkan1_last_records();
  EXPECT_EQ(std::vector<double>(r.axis, r.axis + 5), (std::vector<double>{3, 4, 0.6, 0.8, 5}))
      << "the first shown axis element of the element's own view";
  EXPECT_EQ(message_inserts(109), (std::vector<std::string>{"B2"}));
  EXPECT_EQ(trace_count("pop label 136/2 \"View [B2]\""), 1);
  int32_t kind = 0, ctx[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&kind, ctx, &a, &b);
  EXPECT_EQ(ctx[1], v1.p) << "context not restored";
  int32_t axis_after[12] = {};
  C_meoper_ptrax(11, axis_after);
  EXPECT_EQ(std::vector<int32_t>(axis_after, axis_after + 12), std::vector<int32_t>(axis_before, axis_before + 12));

  // a view without a shown axis element of its own reads its own frame
  C_mgrpl_sho(2, shown_axis.ep());
  kq_dialogue_reset();
  pick(line);
  end_key();
  DLM_menu_setid(4);
  C_fkan1_anlyss();
  EXPECT_EQ(std::vector<double>(kq_fkan1_last_records().axis, kq_fkan1_last_records().axis + 5),
            (std::vector<double>{7, 7, 1, 0, 9}))
      << "the view's own axis element (its first)";
  (void)other_view_axis;
  (void)line2;
}

TEST_F(AnalysisTest, StartedInADetailEveryViewDiffers) {
  El v1 = make_view("A1");
  El line = inside(v1, [] { return make_line(0, 0, 1, 1); });
  El d = make_doubles(3007, std::vector<double>(10, 0.0));
  El in_detail = inside(d, [] { return make_point(1, 1); });
  C_meoper_setvdp(d.ep(), 0, 0);
  pick(line);
  pick(in_detail);
  pick(line);
  end_key();
  DLM_menu_setid(4);
  C_fkan1_anlyss();
  EXPECT_EQ(message_inserts(109), (std::vector<std::string>{"A1", "A1"})) << "an element of the detail shows none";
}

}  // namespace
}  // namespace kqtest
