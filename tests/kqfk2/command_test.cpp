// The show, no-show and erase command run with queued attentions: show and its
// reversal, no-show by pick and by group, erase by pick (the yes key declines, a pick
// confirms and picks the next), erase points, erase by type (the thirtieth kind),
// the area fence (corners, the halfway adjustment, inside and outside, the declined
// erase), dimensions, parametric data, the pack, and every way out.
#include <cstring>
#include <map>
#include <random>

#include "kq/kqparts_switches.h"
#include "kq/kqut_parts.h"
#include "kq/kqut.h"
#include "kq/kqvmi_paste.h"
#include "src/kqfk2/fksh1/fksh1.h"
#include "tests/kqfk2/show_fixture.h"

using namespace kqtest;

namespace {

class Command : public ShowErase {
 protected:
  // Runs the command and checks what every way out must leave.
  void run() {
    const int32_t menus = kq_dlg_block_depth(0), msgs = kq_dlg_block_depth(1);
    EXPECT_EQ(C_fksh1_mainsh(), 1);
    EXPECT_EQ(GPCOM2.w[23], 0);
    EXPECT_EQ(kq_dlg_block_depth(0), menus);
    EXPECT_EQ(kq_dlg_block_depth(1), msgs);
    EXPECT_EQ(GPCOM.w[79], 0) << "a fence element was left";
    EXPECT_EQ(MDLCTL.w[0], 0);
    expect_store_ok(m);
  }
  static bool msg(int32_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "current/%d [", n);
    return traced(text);
  }
};

TEST_F(Command, ShowYesShowsEverythingButAxes) {
  El a = make_point(0, 0), b = make_point(1, 0), axis = make(2000, 0, {0, 0, 1, 0, 1});
  C_mgrpl_setshob(0, b.ep());
  C_mgrpl_setshob(0, axis.ep());
  menu(1, 1);
  yes();
  run();
  EXPECT_TRUE(msg(14));
  EXPECT_EQ(shown(a), 1);
  EXPECT_EQ(shown(b), 1);
  EXPECT_EQ(shown(axis), 0);
}

TEST_F(Command, ShowPickedElements) {
  struct Case {
    const char* name;
    std::vector<int> picks;  // indices into the blanked elements
    std::vector<int> shown_after;
  };
  const Case cases[] = {{"two picks", {0, 1}, {1, 1, 0}}, {"picked twice is taken back", {0, 0, 1}, {0, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    El a = make_point(0, 0);
    std::vector<El> blanked = {make_point(1, 0), make_point(2, 0), make_point(3, 0)};
    for (const El& e : blanked) C_mgrpl_setshob(0, e.ep());
    menu(1, 1);
    for (int i : c.picks) pick(blanked[static_cast<size_t>(i)]);
    yes();
    run();
    EXPECT_EQ(shown(a), 1);
    for (size_t i = 0; i < blanked.size(); ++i) {
      EXPECT_EQ(shown(blanked[i]), c.shown_after[i]) << i;
      EXPECT_EQ(bright(blanked[i]), 0);
    }
    EXPECT_TRUE(group().empty());
    int32_t st = 0;
    for (const El& e : blanked) C_mgers_erasee(e.ep(), &st);
    C_mgers_erasee(a.ep(), &st);
  }
}

// Leaving show with the function key leaves the display reversed; showing again
// reverses it back first, so a yes then shows all.
TEST_F(Command, ShowLeftReversedAndReversedBack) {
  El a = make_point(0, 0), b = make_point(1, 0);
  C_mgrpl_setshob(0, b.ep());
  menu(1, 1);
  fkey();
  run();
  EXPECT_EQ(shown(a), 0);
  EXPECT_EQ(shown(b), 1);
  menu(1, 1);
  yes();
  run();
  EXPECT_EQ(shown(a), 1);
  EXPECT_EQ(shown(b), 1);
}

TEST_F(Command, NoShowPickYesGroup) {
  El a = make_point(0, 0), b = make_point(1, 0), c = make_point(2, 0);
  // pick then yes: shown again; pick then the function key: stays blanked
  menu(2, 1);
  pick(a);
  yes();
  pick(b);
  fkey();
  run();
  EXPECT_EQ(shown(a), 1);
  EXPECT_EQ(shown(b), 0);
  EXPECT_TRUE(msg(13));
  // with a group: the yes key blanks the group and ends no-show
  C_group_addtmp(a.ep());
  C_group_addtmp(c.ep());
  menu(2, 1);
  yes();
  run();
  EXPECT_TRUE(msg(12));
  EXPECT_EQ(shown(a), 0);
  EXPECT_EQ(shown(c), 0);
}

TEST_F(Command, EraseByPick) {
  El a = make_point(0, 0), b = make_point(1, 0), protect = make_point(2, 0);
  C_merpl_setersb(1, protect.ep());
  El special = make(1, 1, {3, 0});
  menu(3, 1);
  pick(a);       // blanked
  yes();         // declined: a shown again
  pick(protect); // refused: message 30
  pick(special); // message 33 first
  pick(a);       // leaves the point, takes a
  pick(b);       // confirms a (erased), b blanked
  yes();         // b shown again
  fkey();
  run();
  EXPECT_FALSE(live(a));
  EXPECT_TRUE(live(b));
  EXPECT_EQ(shown(b), 1);
  EXPECT_TRUE(live(protect));
  EXPECT_EQ(shown(protect), 1);
  EXPECT_TRUE(live(special));
  EXPECT_TRUE(msg(30));
  EXPECT_TRUE(msg(33));
}

// Picks of elements erased before or of another model are refused, never used.
TEST_F(Command, EraseRefusesErasedAndForeignPicks) {
  El a = make_point(0, 0), gone = make_point(1, 0);
  int32_t st = 0;
  C_mgers_erasee(gone.ep(), &st);
  const int32_t other = C_mltmi_miopen(kLimit, kLimit);
  C_mltmi_micrnt(other);
  El foreign = make_point(5, 5);
  C_mltmi_micrnt(m);
  menu(3, 1);
  pick(gone);
  pick(foreign);
  fkey();
  run();
  EXPECT_TRUE(live(a));
  EXPECT_TRUE(live(foreign));
  EXPECT_EQ(times("current/30 ["), 2);
  expect_store_ok(other);
}

TEST_F(Command, EraseGroupConfirmedByMenu) {
  El a = make_point(0, 0), b = make_line(0, 0, 1, 1), protect = make_point(3, 3);
  C_merpl_setersb(1, protect.ep());
  for (const El& e : {a, b, protect}) C_group_addtmp(e.ep());
  menu(3, 1);
  yes();           // message 18
  menu(1, 1);      // confirms and ends erase; show runs
  fkey();
  run();
  EXPECT_FALSE(live(a));
  EXPECT_FALSE(live(b));
  EXPECT_TRUE(live(protect));
  EXPECT_TRUE(msg(18));
}

TEST_F(Command, ErasePoints) {
  // a model without plain points: message 10
  El line = make_line(0, 0, 1, 0);
  menu(1, 3);
  yes();
  fkey();
  run();
  EXPECT_TRUE(msg(10));
  // a group without plain points: message 11
  C_group_addtmp(line.ep());
  kq_trace_clear();
  menu(1, 3);
  yes();
  fkey();
  run();
  EXPECT_TRUE(msg(11));
  // points: yes restores, then another attention erases
  El p = make_point(0, 0), q = make_point(1, 1), special = make(1, 2, {2, 2});
  C_group_cltmplst();
  menu(1, 3);
  yes();
  yes();  // declined at message 8: shown again
  yes();
  menu(2, 1);  // confirms
  fkey();
  run();
  EXPECT_FALSE(live(p));
  EXPECT_FALSE(live(q));
  EXPECT_TRUE(live(special));
  EXPECT_TRUE(live(line));
}

TEST_F(Command, EraseByTypeAndTheThirtiethKind) {
  std::vector<El> kinds;
  for (int k = 0; k < 30; ++k) kinds.push_back(make(3018, k + 10, {0, 0}));
  El extra = make(3018, 10, {1, 1});
  menu(6, 3);
  for (const El& e : kinds) pick(e);
  yes();
  fkey();  // confirms: erase mode erases the collected kinds
  run();
  EXPECT_TRUE(msg(78));
  for (int k = 0; k < 29; ++k) EXPECT_FALSE(live(kinds[static_cast<size_t>(k)])) << k;
  EXPECT_TRUE(live(kinds[29]));
  EXPECT_FALSE(live(extra));
}

TEST_F(Command, EraseByTypeSubTypesAndDisplayMode) {
  El c0 = make_doubles(15, {0, 0, 0, 0, 0, 0}, 3), c1 = make_doubles(15, {1, 1, 1, 1, 1, 1}, 4);
  El c0b = make_doubles(15, {2, 2, 2, 2, 2, 2}, 3);
  El l1 = make_line(0, 0, 1, 0), l2 = make_line(0, 1, 1, 1);
  // display mode: field 1 of menu 4 not lit; the confirmation leaves everything
  menu(6, 3);
  menu(2, 1, 4);  // another item of field 1: display mode
  pick(c0);
  pick(c1);
  pick(l1);
  pick(l2);  // the same kind again: lines taken off
  yes();
  pick(c0);  // confirmation by pick: a new collection with c0 as its sample
  fkey();
  run();
  for (const El& e : {c0, c1, c0b, l1, l2}) {
    EXPECT_TRUE(live(e));
    EXPECT_EQ(shown(e), 1);
    EXPECT_EQ(bright(e), 0);
  }
  EXPECT_TRUE(msg(49));
}

class Area : public Command {
 protected:
  static void corners(double x1, double y1, double x2, double y2) {
    point(x1, y1);
    point(x2, y2);
  }
  static std::array<double, 10> fence_points() {
    std::array<double, 10> p{};
    std::memcpy(p.data(), GPCOM.b + 352, sizeof p);
    return p;
  }
};

TEST_F(Area, CornersAndTheHalfwayAdjustment) {
  El in = make_point(1, 1);
  menu(5, 3);
  menu(1, 2, 2);  // act on the collection
  menu(1, 3, 2);  // erase mode
  corners(0, 0, 10, 5);
  point(5, 2.5);   // exactly halfway: P1 moves
  point(-1, -2);
  menu(1, 1, 2);   // inside
  yes();           // act
  yes();           // declined at message 41: nothing changes
  fkey();
  run();
  const auto p = fence_points();
  const double want[10] = {-1, -2, -1, 5, 10, 5, 10, -2, -1, -2};
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(p[static_cast<size_t>(i)], want[i]) << i;
  EXPECT_TRUE(msg(41));
  EXPECT_TRUE(live(in));
  EXPECT_EQ(shown(in), 1);
  EXPECT_EQ(bright(in), 0);
}

TEST_F(Area, InsideAndOutsideAgainstAPlainTest) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 100);
  for (int side = 1; side <= 2; ++side) {
    SCOPED_TRACE(side);
    std::vector<std::pair<El, bool>> pts;  // element, wholly on the chosen side
    for (int i = 0; i < 40; ++i) {
      const double x = u(rng), y = u(rng);
      const bool inside = x > 20 && x < 70 && y > 30 && y < 80;
      pts.push_back({make_point(x, y), side == 1 ? inside : !inside});
    }
    menu(5, 3);
    menu(1, 2, 2);
    menu(1, 3, 2);
    corners(20, 30, 70, 80);
    menu(side, 1, 2);
    yes();
    fkey();  // confirms the erase at message 41
    run();
    for (const auto& [e, gone] : pts) EXPECT_EQ(live(e), !gone);
    int32_t st = 0;
    for (const auto& pe : pts)
      if (live(pe.first)) C_mgers_erasee(pe.first.ep(), &st);
  }
}

TEST_F(Area, DisplayModeLeavesShowAndBright) {
  std::vector<El> pts;
  for (int i = 0; i < 10; ++i) pts.push_back(make_point(i * 10 + 1, 5));
  menu(5, 3);
  menu(1, 2, 2);
  menu(2, 3, 2);  // display mode
  corners(0, 0, 50, 10);
  menu(1, 1, 2);
  yes();
  yes();  // decline
  corners(0, 0, 50, 10);
  menu(1, 1, 2);
  yes();
  fkey();  // only the collected stay on the screen
  run();
  for (const El& e : pts) {
    EXPECT_TRUE(live(e));
    EXPECT_EQ(shown(e), 1);
    EXPECT_EQ(bright(e), 0);
  }
}

// The window (item 3): the drafting window here shows the whole model, so the window
// takes every element shown. The choice after it acts on that collection: inside as it
// is, outside reversed (the elements not shown).
TEST_F(Area, WindowThenInsideOrOutside) {
  for (int32_t side : {1, 2}) {
    SCOPED_TRACE(side);
    std::vector<El> shown_es, blanked;
    for (int i = 0; i < 4; ++i) shown_es.push_back(i % 2 ? make_point(10 * i, 3) : make_line(0, i, 50, i + 7));
    for (int i = 0; i < 2; ++i) blanked.push_back(make_point(5 + i, 40));
    for (const El& e : blanked) C_mgrpl_setshob(0, e.ep());
    menu(5, 3);
    menu(1, 2, 2);     // act on the collection
    menu(1, 3, 2);     // erase mode
    menu(3, 1, 2);     // the window
    menu(2, 2, 2);     // a field-2 choice waits again (search duplicates, then act again)
    menu(1, 2, 2);
    menu(side, 1, 2);  // inside or outside
    yes();
    fkey();  // confirms the erase at message 41
    run();
    EXPECT_TRUE(msg(37));
    EXPECT_EQ(times("fence window:"), 3);  // after each of the three waits
    for (const El& e : shown_es) EXPECT_EQ(live(e), side == 2);
    for (const El& e : blanked) EXPECT_EQ(live(e), side == 1);
    EXPECT_TRUE(kq_menu_item_enabled(2, 1, 4)) << "item 4 enabled again";
    int32_t st = 0;
    for (const auto* list : {&shown_es, &blanked})
      for (const El& e : *list)
        if (live(e)) C_mgers_erasee(e.ep(), &st);
    kq_trace_clear();
  }
}

// Picking one by one (item 4): a pick adds, a second pick of the same element takes it
// back; special points are passed over in erase mode; the yes key acts.
TEST_F(Area, PickOneByOneTogglesThenErases) {
  const El a = make_point(1, 1), b = make_line(0, 0, 5, 5), c = make_circle(20, 20, 3);
  const El special = make_doubles(1, {7, 7}, 2);
  menu(5, 3);
  menu(1, 2, 2);
  menu(1, 3, 2);  // erase mode
  menu(4, 1, 2);  // pick one by one
  pick(a);
  pick(b);
  pick(special);
  pick(a);        // taken back
  pick(c);
  yes();
  fkey();         // confirms the erase at message 41
  run();
  EXPECT_TRUE(msg(43));  // the first prompt, nothing collected yet
  EXPECT_TRUE(msg(38));  // the prompt with a collection, erase mode
  EXPECT_TRUE(live(a));
  EXPECT_FALSE(live(b));
  EXPECT_FALSE(live(c));
  EXPECT_TRUE(live(special));
  EXPECT_EQ(bright(a), 0);
}

// The same in display mode: the picked elements are only displayed, nothing is erased,
// and an element picked in and out again leaves the group empty (message 42).
TEST_F(Area, PickOneByOneInDisplayMode) {
  const El a = make_point(1, 1), b = make_point(2, 2);
  menu(5, 3);
  menu(1, 2, 2);
  menu(2, 3, 2);  // display mode
  menu(4, 1, 2);
  pick(a);
  pick(a);  // out again: the group is empty
  pick(b);
  yes();
  fkey();
  run();
  EXPECT_TRUE(msg(42));
  EXPECT_TRUE(msg(48));
  for (const El& e : {a, b}) {
    EXPECT_TRUE(live(e));
    EXPECT_EQ(shown(e), 1);
    EXPECT_EQ(bright(e), 0);
  }
}

TEST_F(Area, ModelFullAtTheFence) {
  make_point(0, 0);
  MODEL.w[19] = MODEL.w[5];  // no data word left: the fence cannot be made
  menu(5, 3);
  menu(1, 1, 1);  // the acknowledgement, a choice in the command's own menu
  fkey();
  run();
  EXPECT_FALSE(msg(74));
  EXPECT_TRUE(msg(14));  // the acknowledging menu choice runs next
  MODEL.w[19] = kLimit;
}

TEST_F(Command, DimensionsShowAndErase) {
  El d1 = make(3015, 0, {2, 0}), d2 = make(3016, 0, {-1, 0}), d3 = make(3019, 0, {1, 0});
  C_mgrpl_setshob(0, d3.ep());
  menu(3, 3);  // no-show all dimensions
  menu(2, 3);  // show all dimensions
  fkey();
  run();
  for (const El& e : {d1, d2, d3}) EXPECT_EQ(shown(e), 1);
  // The dimension erase (menu 3, item 1 lit): a negative one is never collected; the
  // yes key at the confirmation shows them again, another attention erases.
  DLM_menu_setid(3);
  kq_menu_light(1, 1);
  DLM_menu_setid(0);
  menu(4, 3);
  yes();
  yes();  // declined
  yes();
  fkey();  // erases
  run();
  EXPECT_TRUE(msg(70));
  EXPECT_FALSE(live(d1));
  EXPECT_TRUE(live(d2));
  EXPECT_FALSE(live(d3));
  EXPECT_EQ(shown(d2), 1);
}

TEST_F(Command, ParametricErase) {
  El v = make_point(0, 0), t = make_point(1, 0), l = make_line(0, 0, 1, 0), d = make(3015, 0, {1, 0});
  struct Case {
    std::vector<int> yeses;
    bool erased;
  };
  for (const Case& c : {Case{{1, 1}, false}, Case{{1}, true}}) {
    kq_pd_reset();
    ASSERT_EQ(kq_pd_dim(d.ep(), v.ep(), t.ep(), l.ep(), 0), 0);
    kq_trace_clear();
    menu(7, 3);
    for (int y : c.yeses) (void)y, yes();
    menu(1, 1);
    fkey();
    run();
    EXPECT_EQ(C_meqry_pdchk(), c.erased ? 0 : 1);
    EXPECT_EQ(C_parts_gtmodelm(), 0);
  }
  kq_pd_reset();
  kq_trace_clear();
  menu(7, 3);
  fkey();
  run();
  EXPECT_TRUE(msg(62));
}

TEST_F(Command, PackMessages) {
  std::vector<El> es;
  for (int i = 0; i < 20; ++i) es.push_back(make_point(i, i));
  int32_t st = 0;
  for (int i = 0; i < 20; i += 2) C_mgers_erasee(es[static_cast<size_t>(i)].ep(), &st);
  const int32_t dend = MODEL.w[5];
  // a fence element the fence words still name is erased before the pack
  El fence = make_doubles(15, std::vector<double>(46, 0.0), 3);
  GPCOM.w[78] = fence.m, GPCOM.w[79] = fence.p;
  menu(1, 2);
  fkey();
  run();
  EXPECT_TRUE(msg(4));
  EXPECT_LT(MODEL.w[5], dend);
  EXPECT_EQ(GPCOM.w[78], 0);
  EXPECT_FALSE(live(fence));
  for (int i = 1; i < 20; i += 2) {
    double p[2];
    ASSERT_EQ(C_mgqry_retrve(es[static_cast<size_t>(i)].ep(), 2, 0, p), 0);
    EXPECT_EQ(p[0], i);
  }
  // overlay mode with the halfword set: message 55 with the status
  OS2ONLY.h[2574 / 2] = 1;
  FKOVY2.w[3] = 1;
  kq_trace_clear();
  menu(1, 2);
  fkey();
  run();
  EXPECT_TRUE(traced("current/55 [0]"));
  // a refused check: message 20, nothing changed
  OS2ONLY.h[2574 / 2] = 0;
  FKOVY2.w[3] = 0;
  kq_inject_fail("C_mgqry_mdlchk", 0);
  const int32_t before = MODEL.w[5];
  kq_trace_clear();
  menu(1, 2);
  fkey();
  run();
  EXPECT_TRUE(traced("current/20 [30]"));
  EXPECT_EQ(MODEL.w[5], before);
}

TEST_F(Command, AnotherOwnersMenuEndsTheCommand) {
  El a = make_point(0, 0);
  menu(1, 1, 7);  // a menu the command does not own
  menu(2, 1);     // never reached
  run();
  EXPECT_EQ(shown(a), 1);
  EXPECT_FALSE(msg(1));
}

}  // namespace
