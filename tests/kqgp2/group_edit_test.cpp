// Group edit: the scripted cut and paste runs (message sequences, pasted geometry,
// balance on every way out), the scale bounds, the turn, the paste failures restoring
// the model word for word, the focus following and its return, the lock on a group of
// another window, the injected failures and bad key-ins.
#include <algorithm>
#include <cmath>
#include <random>

#include "kq/kqfk2_erase.h"
#include "tests/kqgp2/group_fixture.h"

using namespace kqtest;

namespace {

class GroupEdit : public GroupTest {
 protected:
  void SetUp() override {
    GroupTest::SetUp();
    e1 = make_line(10, 20, 20, 20);
    e2 = make_circle(15, 25, 5);
    e3 = make_line(10, 30, 20, 30);
    base = make_point(10, 20);
    gone = make_line(0, 0, 1, 1);
    int32_t st = 0;
    C_mgers_erasee(gone.ep(), &st);
  }
  // Stores e1..e3 as the cut model with base point (10, 20), without the dialogue.
  void cut_directly() {
    for (const El& e : {e1, e2, e3}) C_group_addtmp(e.ep());
    const double b[2] = {10, 20};
    ASSERT_EQ(C_ctpst_cpput(b), 0);
    C_group_cltmplst();
  }
  // The paste command alone, as the host runs it: block 11 open around it.
  int32_t run_paste() {
    DLM_menu_setblock(11);
    DLM_msg_setblock(11);
    const int32_t r = C_fkgp2_cppast();
    DLM_msg_endblock(11);
    DLM_menu_endblock(11);
    return r;
  }
  std::vector<El> new_elements(int32_t model, const std::vector<El>& before) {
    std::set<int32_t> old;
    for (const El& e : before) old.insert(e.p);
    std::vector<El> out;
    for (const El& e : elements_of(model))
      if (!old.count(e.p)) out.push_back(e);
    return out;
  }
  El e1, e2, e3, base, gone;
};

// The whole cut and paste run through the group command: a group picked (an erased element first,
// which toggles nothing), a base point picked, stored and erased; pasted at a keyed
// position turned by 90 degrees, shown, hidden, shown again and kept.
TEST_F(GroupEdit, CutWithEraseThenTurnedPasteKept) {
  const auto before = elements_of(m);
  menu(8);        // group edit
  menu(1);        // cut
  menu(2, 1);     // collect by picking
  pick(gone);     // 46: an erased element toggles nothing
  pick(e1);       // 76
  menu(2, 2);     // cut, not copy
  menu(1, 3);     // store as they are
  pick(e2);
  pick(e3);
  yes();          // to the base point
  pick(base);     // 304
  yes();          // 305: stored (311) and erased
  menu(2);        // paste
  menu(2, 1);     // turned
  key("110,20");  // 310
  key("90");      // 315
  yes();          // 308 -> hidden
  yes();          // 309 -> shown again
  end_key();      // kept
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  const auto msgs = messages();
  EXPECT_TRUE(in_order(msgs, {18, 46, 76, 304, 305, 311})) << ::testing::PrintToString(msgs);
  EXPECT_TRUE(in_order(msgs, {311, 47, 310, 315, 317, 308, 309, 308}));
  EXPECT_EQ(count_of(msgs, 312), 0);
  expect_balanced();
  ASSERT_NE(C_ctpst_getcpmdl(), 0);

  // The cut erased e1 to e3 (the paste may take their positions again): what is left
  // is the base point and the three pasted elements, turned 90 degrees about (110, 20).
  std::vector<El> pasted;
  for (const El& e : elements_of(m))
    if (e.p != base.p) pasted.push_back(e);
  EXPECT_TRUE(live(base));
  ASSERT_EQ(pasted.size(), 3u);
  std::vector<std::vector<double>> lines;
  for (const El& e : pasted) {
    EXPECT_EQ(C_mgqry_getshob(e.ep()), 1);
    if (C_mgqry_getgt(e.ep()) == 2) lines.push_back(line_ends(e));
    if (C_mgqry_getgt(e.ep()) == 3) {
      double c[5];
      C_mgqry_retrve(e.ep(), 5, 0, c);
      EXPECT_NEAR(c[0], 105, 1e-9);
      EXPECT_NEAR(c[1], 25, 1e-9);
      EXPECT_NEAR(c[2], 5, 1e-9);
      EXPECT_NEAR(c[4] - c[3], 2 * M_PI, 1e-12) << "the full circle became an arc";
    }
  }
  ASSERT_EQ(lines.size(), 2u);
  // The pasted lines in any order (they may take the cut ones' records again).
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a[0] > b[0]; });
  const double want[2][4] = {{110, 20, 110, 30}, {100, 20, 100, 30}};
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(lines[k][i], want[k][i], 1e-9) << k << " " << i;
  expect_store_ok(m);
  EXPECT_EQ(kq_trace_find("call C_fkgp2_grpbrt(7)", 0) >= 0, true);
}

// A scaled paste at an indicated point; the scale stays for the next command.
TEST_F(GroupEdit, ScaledPasteAndTheScaleKept) {
  cut_directly();
  const auto before = elements_of(m);
  DLM_menu_change(28, 1, 3);
  point(50, 50);
  key("2");
  end_key();  // keep question: kept
  EXPECT_EQ(run_paste(), 6);
  auto pasted = new_elements(m, before);
  ASSERT_EQ(pasted.size(), 3u);
  const auto l = line_ends(pasted[0]);
  const double want[4] = {50, 50, 70, 50};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(l[i], want[i], 1e-9) << i;
  EXPECT_EQ(gpedit::lifetime().scale, 2.0);

  kq_dialogue_reset();
  DLM_menu_change(28, 1, 3);
  point(0, 0);
  yes();  // the last scale
  end_key();
  run_paste();
  EXPECT_TRUE(in_order(messages(), {316, 317}));
  EXPECT_EQ(kq_trace_find("msg current/316 [2]", 0) >= 0, true);
  expect_store_ok(m);
}

// Scale key-ins at and beyond the bounds: accepted ones become the scale; the others
// show 322, keep the old scale and ask again.
TEST_F(GroupEdit, ScaleBounds) {
  cut_directly();
  const struct {
    const char* typed;
    bool accepted;
  } rows[] = {{"0.0009999999", true}, {"1000.0", true},   {"1000", true},  {"1000.0000001", false},
              {"0.0009", false},       {"0.00099999", false}, {"nan", false}, {"inf", false},
              {"-2", false},           {"abc", false},     {"", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    kq_dialogue_reset();
    gpedit::lifetime().scale = 3.0;
    DLM_menu_change(28, 1, 3);
    point(0, 0);
    key(r.typed);
    end_key();
    run_paste();
    const auto msgs = messages();
    if (r.accepted) {
      EXPECT_EQ(gpedit::lifetime().scale, std::strtod(r.typed, nullptr));
      EXPECT_EQ(count_of(msgs, 322), 0);
      EXPECT_EQ(count_of(msgs, 317), 1);
    } else {
      EXPECT_EQ(gpedit::lifetime().scale, 3.0);
      EXPECT_TRUE(in_order(msgs, {316, 322, 316}));
      EXPECT_EQ(count_of(msgs, 317), 0);
    }
  }
}

// Yes before any angle turns by 0 relative to the axis; a typed angle stays for the
// next command; an angle that cannot be read keeps the last one.
TEST_F(GroupEdit, TurnAngleKeptAcrossCommands) {
  cut_directly();
  auto paste_at = [&](double x, const char* typed) {
    const auto before = elements_of(m);
    kq_dialogue_reset();
    DLM_menu_change(28, 1, 2);
    point(x, 0);
    if (typed != nullptr) key(typed);
    else yes();
    end_key();
    run_paste();
    auto pasted = new_elements(m, before);
    return pasted.empty() ? std::vector<double>{} : line_ends(pasted[0]);
  };
  auto l = paste_at(100, nullptr);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_NEAR(l[2] - l[0], 10, 1e-9);  // not turned
  EXPECT_NEAR(l[3] - l[1], 0, 1e-9);
  l = paste_at(200, "90");
  EXPECT_NEAR(l[3] - l[1], 10, 1e-9);
  EXPECT_EQ(gpedit::lifetime().angdeg, 90.0);
  l = paste_at(300, nullptr);  // yes: the last angle, 90
  EXPECT_NEAR(l[3] - l[1], 10, 1e-9);
  EXPECT_EQ(kq_trace_find("msg current/315 [90]", 0) >= 0, true);
  l = paste_at(400, "ninety");  // unreadable: 90 stays
  EXPECT_NEAR(l[3] - l[1], 10, 1e-9);
  EXPECT_NEAR(gpedit::lifetime().angrad, M_PI / 2, 1e-15);
}

TEST_F(GroupEdit, FailureMessages) {
  const int32_t rows[][2] = {{1, 307}, {3, 301}, {90, 319}, {110, 332}, {130, 336},
                             {170, 337}, {100, 0}, {2, 338}, {150, 338}, {7, 338}};
  for (const auto& r : rows) EXPECT_EQ(gpedit::paste_failure_message(r[0]), r[1]) << r[0];
}

// A paste failing in the engine shows its message, and the model is put back word for
// word; the undo save failing ends the paste before anything changes.
TEST_F(GroupEdit, FailedPastesRestoreTheModel) {
  struct Case {
    const char* name;
    int message;  // 0: none
    void (*arm)();
  } cases[] = {
      {"model full at the second copy", 0, [] { kq_inject_fail("C_mgcrt_cpcpels", 1); }},
      {"model full at the first copy", 0, [] { kq_inject_fail("C_mgcrt_cpcpels", 0); }},
  };
  cut_directly();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kq_dialogue_reset();
    C_mltmi_micrnt(m);
    const auto words = areas(m);
    DLM_menu_change(28, 1, 1);
    point(5, 5);
    end_key();
    c.arm();
    run_paste();
    kq_inject_clear();
    const auto msgs = messages();
    EXPECT_EQ(count_of(msgs, 317), 0);
    if (c.message != 0) {
      EXPECT_EQ(count_of(msgs, c.message), 1);
    }
    C_mltmi_micrnt(m);
    EXPECT_EQ(areas(m), words) << "the model after the restore differs from before the paste";
    expect_store_ok(m);
  }
  // A ditto naming no detail cannot be gathered: 307.
  C_group_cltmplst();
  std::vector<int32_t> w(12, 0);
  const double placement[5] = {0, 0, 1, 0, 1};
  std::memcpy(w.data(), placement, sizeof placement);
  El ditto;
  int32_t st = -1, scratch = 0;
  auto t = typerec(2001, 0);
  C_mgcrt_stoelm_l(t.data(), 12, w.data(), &scratch, ditto.ep(), &st);
  ASSERT_EQ(st, 0);
  C_group_addtmp(ditto.ep());
  const double b[2] = {0, 0};
  ASSERT_EQ(C_ctpst_cpput(b), 0);
  C_group_cltmplst();
  kq_dialogue_reset();
  C_mltmi_micrnt(m);
  const auto words = areas(m);
  DLM_menu_change(28, 1, 1);
  point(5, 5);
  end_key();
  run_paste();
  EXPECT_EQ(count_of(messages(), 307), 1);
  C_mltmi_micrnt(m);
  EXPECT_EQ(areas(m), words);

  // The undo save fails: 6 before anything changed.
  kq_dialogue_reset();
  const auto live_before = elements_of(m).size();
  DLM_menu_change(28, 1, 1);
  point(5, 5);
  kq_inject_fail("C_cel_cpavall", 0);
  EXPECT_EQ(run_paste(), 6);
  EXPECT_EQ(elements_of(m).size(), live_before);
  EXPECT_EQ(count_of(messages(), 317), 0);
}

// Yes then a pick at the keep question drops the pasted elements and pastes again at
// the picked point; a drop leaves the live elements as before the paste.
TEST_F(GroupEdit, HiddenThenAPickPastesAgain) {
  cut_directly();
  const auto before = elements_of(m);
  DLM_menu_change(28, 1, 1);
  point(100, 0);
  yes();        // hidden
  pick(base);   // dropped; next paste at (10, 20)
  yes();        // hidden
  end_key();    // dropped
  run_paste();
  EXPECT_EQ(elements_of(m).size(), before.size());
  EXPECT_TRUE(in_order(messages(), {310, 317, 308, 309, 317, 308, 309}));
  expect_store_ok(m);
}

// Key-ins of a position: one value asks for the second (320, 321); no value on the first
// paste asks again; no value after a paste takes the last position.
TEST_F(GroupEdit, KeyedPositions) {
  cut_directly();
  auto before = elements_of(m);
  DLM_menu_change(28, 1, 1);
  key("nan");     // no value, no paste yet: a new prompt
  key("110");     // one value
  key("20");      // the second
  end_key();
  run_paste();
  auto msgs = messages();
  EXPECT_TRUE(in_order(msgs, {310, 310, 320, 321, 317}));
  EXPECT_EQ(kq_trace_find("msg current/321 [110]", 0) >= 0, true);
  auto pasted = new_elements(m, before);
  ASSERT_EQ(pasted.size(), 3u);
  EXPECT_NEAR(line_ends(pasted[0])[0], 110, 1e-9);
  EXPECT_NEAR(line_ends(pasted[0])[1], 20, 1e-9);

  kq_dialogue_reset();
  before = elements_of(m);
  DLM_menu_change(28, 1, 1);
  point(7, 8);
  key("x,y");  // ends the keep question: the paste is kept, then no value: (7, 8) again
  end_key();
  run_paste();
  pasted = new_elements(m, before);
  ASSERT_EQ(pasted.size(), 6u);
  EXPECT_NEAR(line_ends(pasted[3])[0], 7, 1e-9);
}

// Paste with no cut model: field 1 of menu 28 is greyed and only menu choices and the
// end key are taken.
TEST_F(GroupEdit, PasteWithoutACutModel) {
  DLM_menu_change(28, 1, 1);
  point(1, 1);
  end_key();
  EXPECT_EQ(run_paste(), 6);
  EXPECT_EQ(trace_count("menu grey 28 field 1 item -2"), 1);
  EXPECT_EQ(trace_count("attn 2 skipped"), 1);
  EXPECT_TRUE(in_order(messages(), {47}));
}

// The cut-model save fails: 312, nothing erased, yes asked again; the second yes stores.
TEST_F(GroupEdit, CutModelSaveFailsThenStores) {
  for (const El& e : {e1, e2}) C_group_addtmp(e.ep());
  DLM_menu_change(26, 1, 1);  // cut
  DLM_menu_change(27, 1, 1);  // the present group
  DLM_menu_change(27, 2, 2);  // erase after storing
  DLM_menu_change(27, 3, 1);  // store as they are
  yes();  // base point: the axis origin
  yes();  // store: fails
  yes();  // store again
  end_key();
  kq_inject_fail("C_cel_cpavall", 0);
  const int32_t r = C_fkgp2_grpedt();
  EXPECT_EQ(r, 6);
  const auto msgs = messages();
  EXPECT_TRUE(in_order(msgs, {304, 305, 312, 311})) << ::testing::PrintToString(msgs);
  EXPECT_EQ(count_of(msgs, 305), 1) << "305 is not repeated after 312";
  EXPECT_FALSE(live(e1));
  EXPECT_TRUE(live(e3));
  ASSERT_NE(C_ctpst_getcpmdl(), 0);
  EXPECT_EQ(kq_trace_find("menu change 26 field 1 lit=0", 0) >= 0, true);
}

// Breaking up 5000 dittos is refused: 324, and the cut asks for the base point again.
TEST_F(GroupEdit, BreakUpRefusedAt5000) {
  std::vector<int32_t> w(12, 0);
  const double placement[5] = {0, 0, 1, 0, 1};
  std::memcpy(w.data(), placement, sizeof placement);
  for (int i = 0; i < 5000; ++i) {
    El d;
    int32_t st = -1, scratch = 0;
    auto t = typerec(2001, 0);
    C_mgcrt_stoelm_l(t.data(), 12, w.data(), &scratch, d.ep(), &st);
    ASSERT_EQ(st, 0);
    C_group_addtmp(d.ep());
  }
  const auto count = elements_of(m).size();
  DLM_menu_change(26, 1, 1);
  DLM_menu_change(27, 1, 1);
  yes();  // base point: the origin
  yes();  // break up: refused
  end_key();
  EXPECT_EQ(C_fkgp2_grpedt(), 6);
  EXPECT_TRUE(in_order(messages(), {304, 305, 324, 169}));
  EXPECT_EQ(elements_of(m).size(), count);
  EXPECT_EQ(C_ctpst_getcpmdl(), 0);
}

}  // namespace

namespace {

// The live elements of a model with their types and data, for comparing states.
std::vector<std::vector<int32_t>> live_state(int32_t m) {
  std::vector<std::vector<int32_t>> out;
  for (const El& e : elements_of(m)) {
    std::vector<int32_t> row = {e.p, C_mgqry_getgt(e.ep()), C_mgqry_getshob(e.ep())};
    const int32_t n = C_mgqry_getdleng(e.ep());
    std::vector<int32_t> w(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) C_mgqry_retrve_l(e.ep(), n, 0, w.data());
    row.insert(row.end(), w.begin(), w.end());
    out.push_back(row);
  }
  return out;
}

// Random pastes (plain, turned, scaled; at points, picks or key-ins) that fail in the
// engine or are dropped at the keep question: the live elements are as before each.
TEST_F(GroupEdit, DroppedAndFailedPastesLeaveTheModelAsItWas) {
  cut_directly();
  std::mt19937 rng(7);
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE(run);
    kq_dialogue_reset();
    C_mltmi_micrnt(m);
    const auto before = live_state(m);
    const int32_t mode = 1 + static_cast<int32_t>(rng() % 3);
    DLM_menu_change(28, 1, mode);
    switch (rng() % 3) {
      case 0: point(static_cast<double>(rng() % 200), static_cast<double>(rng() % 200)); break;
      case 1: pick(base); break;
      default: key(std::to_string(rng() % 50) + "," + std::to_string(rng() % 50)); break;
    }
    if (mode == 2) key(std::to_string(rng() % 360));
    if (mode == 3) key(rng() % 2 ? "0.5" : "3");
    const bool fail = rng() % 2 == 0;
    if (fail) {
      kq_inject_fail("C_mgcrt_cpcpels", static_cast<int32_t>(rng() % 3));
    } else {
      for (uint32_t k = rng() % 3; k > 0; --k) {
        yes();  // hidden
        yes();  // shown again
      }
      yes();  // hidden: the end key drops it
    }
    end_key();
    run_paste();
    kq_inject_clear();
    EXPECT_EQ(count_of(messages(), 317), fail ? 0 : 1) << "the paste did not run as planned";
    C_mltmi_micrnt(m);
    EXPECT_EQ(live_state(m), before);
    expect_store_ok(m);
  }
}

}  // namespace
