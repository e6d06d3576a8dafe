// The drawing-window focus in the group edit: followed before the first cut pick and
// during the paste, not after the first pick, the hidden pasted group erased before a
// window change, the focus given back after each command, the lock on a group of
// another window; and random attention sequences through the group command.
#include <random>

#include "tests/kqgp2/group_fixture.h"

using namespace kqtest;

namespace {

void focus(int32_t window) { kq_dwm_focus(window); }

class GroupFocus : public GroupTest {
 protected:
  void SetUp() override {
    GroupTest::SetUp();
    l1 = make_line(10, 20, 20, 20);
    m2 = second_window();
    C_mltmi_micrnt(m2);
    l2 = make_line(0, 0, 5, 0);
    C_mltmi_miactv(m);
    El top{m, 0};
    C_mecrt_ststoelm(top.ep());  // new elements go into model 1 again
  }
  El l1, l2;
  int32_t m2 = 0;
};

// A window change before the first pick restarts the cut in the new window: the pick
// of an element of that window's model makes the group there; group edit then gives
// the focus back to window 1.
TEST_F(GroupFocus, BeforeTheFirstPickTheCutFollows) {
  menu(8);
  menu(1);     // cut
  menu(2, 1);  // pick mode: 46
  focus(2);    // followed: the cut starts again in window 2
  pick(l2);
  yes();       // base point
  yes();       // the axis origin
  yes();       // stored
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  expect_balanced();
  EXPECT_EQ(count_of(messages(), 46), 2);
  EXPECT_EQ(count_of(messages(), 311), 1);
  EXPECT_EQ(CPST.w[654], 1);  // one element cut
  const int32_t cut = C_ctpst_getcpmdl();
  ASSERT_NE(cut, 0);
  const El in_cut{cut, l2.p};
  EXPECT_EQ(C_mgqry_getwork(in_cut.ep()), -100);
  EXPECT_EQ(kq_dwm_active(), 1) << "the focus was not given back";
  EXPECT_EQ(MD.w[3], m);
  EXPECT_GE(trace_count("window focus attentions held"), 1);
}

// After the first pick a window change is not followed: the cut ends with the end key.
TEST_F(GroupFocus, AfterTheFirstPickTheCutDoesNotFollow) {
  menu(8);
  menu(1);
  menu(2, 1);
  pick(l1);
  focus(2);
  yes();  // never reached by the cut
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  expect_balanced();
  EXPECT_EQ(count_of(messages(), 304), 0);
  EXPECT_EQ(C_ctpst_getcpmdl(), 0);
  EXPECT_EQ(kq_dwm_active(), 1);
  EXPECT_EQ(MD.w[3], m);
}

// A paste into window 2 (reached during the paste prompt); the focus comes back.
TEST_F(GroupFocus, PasteInASecondWindowThenTheFocusComesBack) {
  C_group_addtmp(l1.ep());
  const double b[2] = {10, 20};
  ASSERT_EQ(C_ctpst_cpput(b), 0);
  C_group_cltmplst();
  const auto in_m2 = elements_of(m2).size();
  menu(8);
  menu(2);     // paste: 47 (no mode lit)
  focus(2);
  menu(1, 1);  // plain paste: 310
  point(50, 50);
  end_key();   // kept
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  expect_balanced();
  EXPECT_EQ(elements_of(m2).size(), in_m2 + 1);
  EXPECT_EQ(kq_dwm_active(), 1);
  EXPECT_EQ(MD.w[3], m);
  expect_store_ok(m);
  expect_store_ok(m2);
}

// A window change while the pasted group is hidden erases it (and its details) first.
TEST_F(GroupFocus, WindowChangeWhileHiddenErasesThePaste) {
  C_group_addtmp(l1.ep());
  const double b[2] = {10, 20};
  ASSERT_EQ(C_ctpst_cpput(b), 0);
  C_group_cltmplst();
  const auto words_before = elements_of(m).size();
  DLM_menu_change(26, 1, 2);
  DLM_menu_change(28, 1, 1);
  point(100, 100);
  yes();     // hidden
  focus(2);  // erased, then the paste asks again in window 2
  end_key();
  EXPECT_EQ(C_fkgp2_grpedt(), 6);
  EXPECT_EQ(elements_of(m).size(), words_before);
  EXPECT_TRUE(in_order(messages(), {310, 317, 308, 309, 310}));
  EXPECT_EQ(kq_dwm_active(), 1);
  expect_store_ok(m);
}

// A group of window 2's model while window 1 is active must be given up: 331 and 49,
// field 1 greyed; picks are not taken, choices in fields 2 and 3 are passed over, yes
// gives the group up and the cut goes on.
TEST_F(GroupFocus, LockedGroupOnlyYesMenuOrEnd) {
  C_group_addtmp(l2.ep());
  int32_t r = 0;
  C_group_chktmp(&r);
  ASSERT_EQ(r, 2);
  DLM_menu_change(26, 1, 1);
  pick(l1);     // not taken while locked
  menu(2, 2);   // passed over
  yes();        // gives the group up
  end_key();
  EXPECT_EQ(C_fkgp2_grpedt(), 6);
  const auto msgs = messages();
  EXPECT_TRUE(in_order(msgs, {331, 49, 47}));
  EXPECT_EQ(trace_count("attn 1 skipped"), 1);
  EXPECT_GE(trace_count("menu grey 27 field 1 item -2"), 1);
  EXPECT_EQ(kq_menu_item_enabled(27, 1, 1), 1);
  C_group_chktmp(&r);
  EXPECT_EQ(r, 0);

  // While locked, a choice of another menu ends the cut: here group edit's paste.
  C_group_addtmp(l2.ep());
  kq_dialogue_reset();
  kq_dwm_open(1, m);
  DLM_menu_change(26, 1, 1);
  menu(2, 1, 26);
  end_key();
  EXPECT_EQ(C_fkgp2_grpedt(), 6);
  EXPECT_TRUE(in_order(messages(), {331, 49, 47}));
  EXPECT_EQ(count_of(messages(), 46), 0);
  EXPECT_EQ(kq_menu_item_enabled(27, 1, 1), 1);
}

// Random attention sequences through the group command: it returns 1 and ends, blocks,
// pushes and counters balance, the stores check clean after every attention.
int32_t g_models[2];
int g_bad_checks = 0;
void check_after_attention(const kq_attention*) {
  for (int32_t mm : g_models)
    if (mm != 0 && kq_store_check(mm) != 0) ++g_bad_checks;
}

TEST_F(GroupFocus, RandomAttentionSequences) {
  std::vector<El> picks = {l1, l2, make_point(3, 4), make_circle(1, 1, 1)};
  El erased = make_line(5, 5, 6, 6);
  int32_t st = 0;
  C_mgers_erasee(erased.ep(), &st);
  picks.push_back(erased);
  g_models[0] = m;
  g_models[1] = m2;
  kq_attn_set_observer(check_after_attention);
  std::mt19937 rng(32);
  int reached[3] = {0, 0, 0};  // base point prompts, stored cuts, pastes
  for (int run = 0; run < 400; ++run) {
    kq_dialogue_reset();
    kq_dwm_open(1, m);
    kq_dwm_open(2, m2);
    C_mltmi_miactv(m);
    C_mltmi_mistrv(0);
    kq_attn_set_observer(check_after_attention);
    g_bad_checks = 0;
    const int n = 5 + static_cast<int>(rng() % 40);
    menu(8);
    menu(1 + static_cast<int32_t>(rng() % 2));
    for (int k = 0; k < n; ++k) {
      const int32_t r = static_cast<int32_t>(rng() % 100);
      if (r < 25) pick(picks[rng() % picks.size()]);
      else if (r < 40) yes();
      else if (r < 50) point(static_cast<double>(rng() % 100), static_cast<double>(rng() % 100));
      else if (r < 60) key(rng() % 2 ? "45" : (rng() % 2 ? "2" : "10,20"));
      else if (r < 80) menu(1 + static_cast<int32_t>(rng() % 3), 1 + static_cast<int32_t>(rng() % 3));
      else if (r < 85) menu(1 + static_cast<int32_t>(rng() % 9));
      else if (r < 90) menu(1 + static_cast<int32_t>(rng() % 3), 1, rng() % 4 == 0 ? 1 : 26 + static_cast<int32_t>(rng() % 3));
      else if (r < 96) focus(1 + static_cast<int32_t>(rng() % 2));
      else end_key();
    }
    kq_trace_clear();
    ASSERT_EQ(C_fkgp3_maingp(), 1) << "run " << run;
    EXPECT_EQ(g_bad_checks, 0) << "run " << run;
    EXPECT_EQ(kq_dlg_block_depth(0) + kq_dlg_block_depth(1), 0) << "run " << run;
    EXPECT_EQ(kq_pdu_state(1), 0) << "run " << run;
    EXPECT_EQ(C_mltmi_mistrv(2), 1) << "run " << run;
    expect_store_ok(m);
    expect_store_ok(m2);
    const auto msgs = messages();
    reached[0] += count_of(msgs, 304);
    reached[1] += count_of(msgs, 311);
    reached[2] += count_of(msgs, 317);
  }
  printf("random runs: %d base point prompts, %d cuts stored, %d pastes\n", reached[0], reached[1], reached[2]);
  EXPECT_GT(reached[0], 0);
  EXPECT_GT(reached[1] + reached[2], 0);
}

}  // namespace

namespace {

// A pick of an element of another model's window (foreign) or of an erased element
// toggles nothing in the cut.
TEST_F(GroupFocus, ForeignAndErasedPicksToggleNothing) {
  El erased = make_line(1, 2, 3, 4);
  int32_t st = 0;
  C_mgers_erasee(erased.ep(), &st);
  DLM_menu_change(26, 1, 1);
  DLM_menu_change(27, 1, 2);
  pick(l2);      // model 2's line while model 1 is active
  pick(erased);
  pick(l1);      // this one joins
  end_key();
  EXPECT_EQ(C_fkgp2_grpedt(), 6);
  const auto msgs = messages();
  EXPECT_TRUE(in_order(msgs, {46, 76, 76, 105})) << ::testing::PrintToString(msgs);
  EXPECT_EQ(count_of(msgs, 105), 1);  // only after the pick of l1
  EXPECT_EQ(C_mgqry_getbrtb(l2.ep()), 0);
}

// Group edit puts out a lit item that has no command and asks again; a status of 100
// from a command leaves it; every way out of the group command stays balanced.
TEST_F(GroupFocus, GroupEditItemWithoutACommandAndModelFull) {
  DLM_menu_change(26, 1, 3);
  end_key();
  EXPECT_EQ(C_fkgp2_grpedt(), 6);
  EXPECT_GE(trace_count("menu change 26 field 1 lit=0"), 1);
  EXPECT_EQ(count_of(messages(), 18), 1);

  // The group command with a sub-command answering 100, then the end key.
  kq_dialogue_reset();
  kq_dwm_open(1, m);
  C_mltmi_mistrv(0);
  menu(2);
  kq_gp1_next_result(100);
  end_key();
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  expect_balanced();
}

}  // namespace

namespace {

El make_words(int32_t gt, int32_t sgt, std::vector<int32_t> w) {
  El e;
  int32_t st = -1, scratch = 0;
  auto t = typerec(gt, sgt);
  C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(w.size()), w.data(), &scratch, e.ep(), &st);
  EXPECT_EQ(st, 0) << gt;
  return e;
}

// A paste that made a detail (the cut holds a ditto) is hidden when the window changes:
// the pasted group and the new detail are erased before window 2 becomes active.
TEST_F(GroupFocus, WindowChangeWhileHiddenErasesTheNewDetailsToo) {
  El detail = make_words(3007, 0, std::vector<int32_t>(30, 0));
  int32_t named = -1;
  C_merpl_ptdlnm(detail.ep(), "DET1    ", &named);
  ASSERT_EQ(named, 0);
  C_mecrt_ststoelm(detail.ep());
  make_line(0, 0, 5, 0);
  El top{m, 0};
  C_mecrt_ststoelm(top.ep());
  std::vector<int32_t> w(12, 0);
  const double placement[5] = {40, 40, 1, 0, 1};
  std::memcpy(w.data(), placement, sizeof placement);
  w[11] = detail.p;
  El ditto = make_words(2001, 0, w);
  for (const El& e : {l1, ditto}) C_group_addtmp(e.ep());
  const double b[2] = {10, 20};
  ASSERT_EQ(C_ctpst_cpput(b), 0);
  C_group_cltmplst();
  const auto before = elements_of(m).size();
  DLM_menu_change(26, 1, 2);
  DLM_menu_change(28, 1, 1);
  point(100, 100);
  yes();     // hidden
  focus(2);  // the group and the new detail erased, then window 2
  end_key();
  EXPECT_EQ(C_fkgp2_grpedt(), 6);
  EXPECT_EQ(count_of(messages(), 317), 1) << ::testing::PrintToString(messages());
  EXPECT_EQ(CPST.w[63], 0) << "the new details were not erased";
  EXPECT_EQ(elements_of(m).size(), before);
  expect_store_ok(m);
}

}  // namespace
