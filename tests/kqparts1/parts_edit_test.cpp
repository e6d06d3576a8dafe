// The edit menu's move command: elements moved into the active part and out of it,
// the YES toggle between copies and sources, settling by a pick or by leaving, the
// refusals, the nesting limit and the parametric move with its backup model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_commands.h"
#include "kq/kqparts_display_switches.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_parts.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi_paste.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/trace.h"
#include "src/kqparts1/commands/commands.h"
#include "tests/kqparts1/part_transfer_fixture.h"

using namespace kqtest;
using namespace kq::parts::cmd;

namespace {

class PartsEdit : public TransferTest {
 protected:
  void SetUp() override {
    PartStructTest::SetUp();
    kq_dialogue_reset();
    kq_parts_commands_reset();
    kq_parts2_mode_reset();
    kq_parts2_libraries_reset();
    kq_pdu_set_pdtmp(0);
    C_sgldbl_chgmdtyp(3);
    PARTSCOM.b[kq::parts::kPartsComSeparator] = '.';
    view_with_nested_parts();
    C_mecrt_ststoelm(V.ep());
    L = make_line(0, 0, 10, 0);
    L2 = make_line(0, 5, 10, 5);
    C_group_cltmplst();
    C_group_sbclrtmp();
  }
  void TearDown() override {
    C_group_cltmplst();
    C_group_sbclrtmp();
    kq_parts2_mode_reset();
    PartStructTest::TearDown();
  }
  static void push(int32_t kind, const El* e = nullptr, int32_t field = 0, int32_t item = 0, int32_t menu = 0) {
    kq_attention a{};
    a.kind = kind;
    a.object = field, a.number = item, a.menu = menu;
    if (e != nullptr) a.model = e->m, a.element = e->p;
    kq_attn_push(&a);
  }
  static void pick(const El& e) { push(KQ_ATTN_PICK, &e); }
  static void yes() { push(KQ_ATTN_YES); }
  void activate(const Part& p) {
    C_parts_stpartsm(1);
    int32_t pe[2] = {p.e.m, p.e.p};
    ASSERT_EQ(C_parts_stactive(1, pe), 0);
    ASSERT_EQ(C_parts_ckpartmd(1, m_), 1);
  }
  // The plain members of a container (lines, types below 3011), in walk order.
  static std::vector<El> lines_in(const El& c) {
    std::vector<El> out;
    C_meqry_stnexte(c.ep());
    El prev, m;
    while (C_mgqry_nexte(prev.ep(), m.ep()) == 0 && m.p != 0) {
      prev = m;
      if (C_mgqry_getgt(m.ep()) == 2) out.push_back(m);
    }
    return out;
  }
  static int32_t shown(const El& e) { return C_mgqry_getshob(e.ep()); }
  static bool traced(const char* t, int32_t from = 0) { return kq_trace_find(t, from) >= 0; }
  int32_t move() {
    uint32_t kept = 0;
    kq_trace_clear();
    return C_parts_mnmvelm(2, 1, &kept);
  }
  El L, L2;
};

// A line picked with a part active: the copy goes into the part and the line is
// blanked; YES toggles twice; the next pick keeps the copy and erases the line.
TEST_F(PartsEdit, MoveIntoTheActivePartTogglesAndIsSettledByTheNextPick) {
  activate(A);
  pick(L);
  yes();
  yes();
  yes();
  pick(L2);
  EXPECT_EQ(move(), 6);
  const int32_t first = kq_trace_find("msg 7/340", 0);
  ASSERT_GE(first, 0);
  EXPECT_GE(kq_trace_find("msg 7/340", first + 1), 0) << "shown again by the second toggle";
  EXPECT_FALSE(live(L)) << "the source is erased";
  const std::vector<El> in = lines_in(A.h);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(shown(in[0]), 1);
  EXPECT_TRUE(live(L2)) << "only picked: nothing moved";
  EXPECT_EQ(shown(L2), 1);
  EXPECT_EQ(C_mgqry_getbrtb(L2.ep()), 0) << "highlight back";
  int32_t state = 0;
  C_group_sbchktmp(&state);
  EXPECT_EQ(state, 0) << "sub-group empty";
  expect_store_ok(m_);
}

// Random moves beside a plain model of them: 1 to 5 lines in the view or in the active
// part, selected by the temporary group list or by a pick, then 0 to 3 YES toggles
// (an odd number of YES in all shows the copies) and leaving. Where the copies were shown
// at the end the lines are in the other container and the sources gone; otherwise both
// containers hold what they held. Nothing stays highlighted or in the sub-group, and
// the store stays consistent.
TEST_F(PartsEdit, RandomMovesSettleAsAPlainModelSays) {
  std::mt19937 rng(6120);
  activate(A);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const bool out = rng() % 2 == 0, by_group = rng() % 2 == 0;
    const int32_t k = by_group ? 1 + static_cast<int32_t>(rng() % 5) : 1;
    const int yeses = static_cast<int>(rng() % 4);
    const El& from = out ? A.h : V;
    const El& to = out ? V : A.h;
    const size_t from_before = lines_in(from).size(), to_before = lines_in(to).size();
    C_mecrt_ststoelm(from.ep());
    std::vector<El> made;
    for (int32_t i = 0; i < k; ++i)
      made.push_back(make_line(rng() % 50, rng() % 50, 50 + rng() % 50, 50 + rng() % 50));
    C_group_cltmplst();
    if (by_group) {
      for (const El& e : made) C_group_addtmp(e.ep());
      yes();
    } else {
      pick(made[0]);
    }
    for (int y = 0; y < yeses; ++y) yes();
    EXPECT_EQ(move(), 6);
    // the move is made shown by the first YES after the selection; each further YES
    // toggles
    const int total = yeses + (by_group ? 1 : 0);
    const bool copies_shown = total % 2 == 1;
    for (const El& e : made) {
      EXPECT_EQ(live(e), !copies_shown);
      if (live(e)) {
        EXPECT_EQ(shown(e), 1);
        EXPECT_EQ(C_mgqry_getbrtb(e.ep()), 0);
      }
    }
    const size_t moved = copies_shown ? static_cast<size_t>(k) : 0;
    EXPECT_EQ(lines_in(from).size(), from_before + static_cast<size_t>(k) - moved);
    EXPECT_EQ(lines_in(to).size(), to_before + moved);
    for (const El& e : lines_in(to)) EXPECT_EQ(C_mgqry_getbrtb(e.ep()), 0);
    int32_t state = 0;
    C_group_sbchktmp(&state);
    EXPECT_EQ(state, 0) << "sub-group empty";
    C_group_cltmplst();
    expect_store_ok(m_);
  }
}

// Leaving while the sources are shown keeps them and drops the copies; leaving while
// the copies are shown keeps the copies. Moves out of the active part go to the view.
TEST_F(PartsEdit, LeavingSettlesByWhatIsShown) {
  struct Case {
    int yeses;
    bool source_kept;
  } cases[] = {{1, false}, {2, true}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yeses);
    activate(A);
    C_mecrt_ststoelm(V.ep());
    const El l = make_line(0, 9, 4, 9);
    const size_t before = lines_in(A.h).size();
    pick(l);
    for (int k = 0; k < c.yeses; ++k) yes();
    EXPECT_EQ(move(), 6);
    EXPECT_EQ(live(l), c.source_kept);
    if (c.source_kept) {
      EXPECT_EQ(shown(l), 1);
    }
    EXPECT_EQ(lines_in(A.h).size(), before + (c.source_kept ? 0 : 1));
    expect_store_ok(m_);
  }
  // Out of the active part into the view.
  const std::vector<El> in = lines_in(A.h);
  ASSERT_FALSE(in.empty());
  const size_t view_before = lines_in(V).size();
  pick(in[0]);
  yes();
  EXPECT_EQ(move(), 6);
  EXPECT_TRUE(traced("msg 7/341"));
  EXPECT_FALSE(live(in[0]));
  EXPECT_EQ(lines_in(V).size(), view_before + 1);
  EXPECT_EQ(lines_in(A.h).size(), in.size() - 1);
  expect_store_ok(m_);
}

// Picks that are refused keep a message and write nothing.
TEST_F(PartsEdit, RefusedPicks) {
  const Part G = part(11, V, 8);
  C_mecrt_ststoelm(G.h.ep());
  const El in_global = make_line(0, 0, 1, 1);
  C_mecrt_ststoelm(V.ep());
  const El guarded = make_line(0, 0, 2, 2);
  C_merpl_setersb(1, guarded.ep());
  struct Case {
    const El* e;
    bool part_mode;
    const char* message;
  } cases[] = {{&in_global, true, "msg 7/314"}, {&guarded, true, "msg 7/314"}, {&L, false, "msg 7/34"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.part_mode) activate(A);
    else C_parts_rmpartmd(1);
    const size_t view = lines_in(V).size(), part = lines_in(A.h).size();
    pick(*c.e);
    yes();
    EXPECT_EQ(move(), 6);
    EXPECT_TRUE(traced(c.message));
    EXPECT_FALSE(traced("msg 7/340"));
    EXPECT_TRUE(live(*c.e));
    EXPECT_EQ(lines_in(V).size(), view);
    EXPECT_EQ(lines_in(A.h).size(), part);
  }
  expect_store_ok(m_);
}

// With part-edit mode off, an element of a local part goes out of it into the view.
TEST_F(PartsEdit, OutOfAPartWithPartEditModeOff) {
  C_mecrt_ststoelm(A1.h.ep());
  const El inner = make_line(1, 1, 3, 3);
  pick(inner);
  yes();
  EXPECT_EQ(move(), 6);
  EXPECT_FALSE(live(inner));
  EXPECT_TRUE(lines_in(A1.h).empty());
  EXPECT_EQ(lines_in(V).size(), 3u);
  expect_store_ok(m_);
}

// A group selection into a part 100 levels deep: the ditto would pass the limit and is
// left in place, the line is moved, the move stays pending (11, kept at the end).
TEST_F(PartsEdit, DittoPastTheNestingLimitIsLeftInPlace) {
  Part deepest = A1;
  for (int k = 0; k < 98; ++k) deepest = part(10, deepest.h, 1);
  activate(deepest);
  const El detail = container(3007);
  const El d = ditto(V, detail);
  C_group_addtmp(d.ep());
  C_group_addtmp(L.ep());
  yes();
  EXPECT_EQ(move(), 6);
  EXPECT_TRUE(live(d)) << "the ditto stays";
  EXPECT_EQ(C_mgqry_getvwptr(d.ep()), V.p);
  EXPECT_EQ(C_mgqry_getbrtb(d.ep()), 0);
  EXPECT_FALSE(live(L)) << "the line is moved";
  EXPECT_EQ(lines_in(deepest.h).size(), 1u);
  EXPECT_TRUE(traced("msg 7/340"));
  expect_store_ok(m_);
}

// A parametric move: YES saves the backup; leaving with the sources shown gives the
// model back as it was and closes the backup; kept, the part becomes parametric.
TEST_F(PartsEdit, ParametricMoveRollsBackFromTheBackup) {
  activate(A);
  kq_pdu_mark(L.ep(), 1, 1);
  C_group_addtmp(L.ep());
  C_group_addtmp(L2.ep());
  const std::vector<uint32_t> before = areas(m_);
  yes();
  yes();
  EXPECT_EQ(move(), 6);
  EXPECT_TRUE(traced("C_pdu_pdcopy"));
  // The group selection is shown highlighted again; without it the model is as before.
  EXPECT_EQ(C_mgqry_getbrtb(L.ep()), 1);
  C_disp_bright(1, L.ep());
  C_disp_bright(1, L2.ep());
  EXPECT_EQ(areas(m_), before) << "the model as before";
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  EXPECT_TRUE(live(L));
  EXPECT_TRUE(live(L2));
  // Kept.
  C_group_addtmp(L.ep());
  C_group_addtmp(L2.ep());
  yes();
  EXPECT_EQ(move(), 6);
  EXPECT_TRUE(traced("C_pdu_pdfree"));
  EXPECT_FALSE(live(L));
  EXPECT_FALSE(live(L2));
  EXPECT_EQ(lines_in(A.h).size(), 2u);
  EXPECT_EQ(C_mgqry_getsgt(A.e.ep()), 20) << "parametric kind derived again";
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  expect_store_ok(m_);
}

// The parametric copy's failures: -1 the system-failure dialog, -2 the write-failure
// dialog, then 7/335; nothing moved and the backup closed.
TEST_F(PartsEdit, ParametricCopyFailures) {
  activate(A);
  struct Case {
    int32_t result;
    const char* dialog;
  } cases[] = {{-1, "7/3002"}, {-2, "7/3001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    kq_pdu_mark(L.ep(), 1, 1);
    C_group_addtmp(L.ep());
    kq_pdu_fail_pdcopy(c.result);
    yes();
    EXPECT_EQ(move(), 6);
    EXPECT_TRUE(traced(c.dialog)) << c.dialog;
    EXPECT_TRUE(traced("msg 7/335"));
    EXPECT_TRUE(live(L));
    EXPECT_EQ(shown(L), 1);
    EXPECT_TRUE(lines_in(A.h).empty());
    EXPECT_EQ(C_mltmi_mifind(7001), 0);
    C_group_cltmplst();
  }
  expect_store_ok(m_);
}

// A copy failing part-way through a group move (the model full at the second copy):
// the copy already made is dropped, both sources are shown and kept, and the part
// holds nothing.
TEST_F(PartsEdit, ACopyFailingMidwayDropsTheCopiesMade) {
  activate(A);
  C_group_addtmp(L.ep());
  C_group_addtmp(L2.ep());
  kq_inject_fail("C_mgrpl_trelem", 1);
  yes();
  move();
  kq_inject_clear();
  EXPECT_TRUE(traced("dialog 7/3001")) << "the write-failure dialog";
  EXPECT_TRUE(traced("msg 7/335"));
  EXPECT_TRUE(lines_in(A.h).empty()) << "no half move left in the part";
  for (const El* e : {&L, &L2}) {
    EXPECT_TRUE(live(*e));
    EXPECT_EQ(shown(*e), 1);
    EXPECT_EQ(C_mgqry_getbrtb(e->ep()), 0) << "highlight back";
  }
  int32_t state = 0;
  C_group_sbchktmp(&state);
  EXPECT_EQ(state, 0) << "sub-group empty";
  expect_store_ok(m_);
}

// The backup of a parametric move cannot be saved: the system-failure dialog, the
// command ends, nothing is moved and no backup is left open.
TEST_F(PartsEdit, ParametricBackupSaveFails) {
  activate(A);
  kq_pdu_mark(L.ep(), 1, 1);
  C_group_addtmp(L.ep());
  const std::vector<uint32_t> before = areas(m_);
  kq_inject_fail("C_cel_mkpaidx", 0);
  yes();
  move();
  EXPECT_EQ(kq_inject_hit("C_cel_mkpaidx"), 0) << "the failure was met";
  kq_inject_clear();
  EXPECT_TRUE(traced("dialog 7/3002"));
  EXPECT_FALSE(traced("C_pdu_pdcopy")) << "no copy tried";
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  EXPECT_TRUE(live(L));
  EXPECT_EQ(shown(L), 1);
  EXPECT_TRUE(lines_in(A.h).empty());
  EXPECT_EQ(C_mgqry_getbrtb(L.ep()), 0);
  EXPECT_EQ(areas(m_), before) << "the model as before";
  expect_store_ok(m_);
}

// The edit menu runs the move from field 2 item 1 and un-lights it after.
TEST_F(PartsEdit, EditMenuStartsTheMove) {
  activate(A);
  push(KQ_ATTN_MENU, nullptr, 2, 1, 6);
  pick(L);
  yes();
  uint32_t kept = 0;
  kq_trace_clear();
  EXPECT_EQ(C_parts_mnedit(&kept), 6);
  EXPECT_TRUE(traced("parts move: 6"));
  EXPECT_FALSE(live(L));
  EXPECT_EQ(lines_in(A.h).size(), 1u);
}

}  // namespace

namespace {

class PartsUnshare : public PartsEdit {
 protected:
  void SetUp() override {
    PartsEdit::SetUp();
    S = part(10, V, 9);
    ASSERT_EQ(C_parts_adshared(A.e.ep(), S.e.ep()), 0);
  }
  int32_t count() {
    int32_t h[2] = {A.h.m, A.h.p}, set[2] = {0, 0}, type = 0, sub = 0, n = 1, parents = 0;
    if (C_mgqry_getpar(h, 1, 1, set) != 0 || set[1] == 0) return 1;
    C_meqry_qryset(set, &type, &sub, &n, &parents);
    return n;
  }
  int32_t unshare() {
    uint32_t kept = 0;
    kq_trace_clear();
    return C_parts_mnunshar(2, 4, &kept);
  }
  Part S;
};

// YES asks for the unshare (7/303) and leaving does it; YES twice withdraws it.
TEST_F(PartsUnshare, YesRequestsAndLeavingUnshares) {
  activate(A);
  ASSERT_EQ(count(), 2);
  EXPECT_TRUE(active_part_shared());
  yes();
  yes();
  EXPECT_EQ(unshare(), 6);
  EXPECT_TRUE(traced("msg 7/303"));
  EXPECT_EQ(count(), 2) << "withdrawn";
  yes();
  EXPECT_EQ(unshare(), 6);
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(active_part_shared());
  EXPECT_EQ(unshare(), 25) << "no longer shared";
  EXPECT_TRUE(traced("msg 7/312"));
  expect_store_ok(m_);
}

// Refusals: out of part-edit mode 7/312; a hollow member 7/309.
TEST_F(PartsUnshare, Refusals) {
  EXPECT_EQ(unshare(), 25);
  EXPECT_TRUE(traced("msg 7/312"));
  activate(A);
  C_mgrpl_chghlw(S.e.ep(), 1);
  yes();
  EXPECT_EQ(unshare(), 25);
  EXPECT_TRUE(traced("msg 7/309"));
  EXPECT_EQ(count(), 2);
}

}  // namespace

namespace {

class PartsMake : public PartsEdit {
 protected:
  void SetUp() override {
    PartsEdit::SetUp();
    D = container(3007);
    int32_t st = 1;
    C_merpl_ptdlnm(D.ep(), "DET1    ", &st);
    ASSERT_EQ(st, 0);
    C_mecrt_ststoelm(D.ep());
    make_line(0, 0, 2, 3);
    // A ditto of D placed at (10, 0), turned 90 degrees (placement doubles in data 0-9).
    C_mecrt_ststoelm(V.ep());
    std::vector<int32_t> w(12, 0);
    const double place[5] = {10, 0, 0, 1, 1};
    std::memcpy(w.data(), place, sizeof place);
    w[11] = D.p;
    auto t = typerec(2001);
    int32_t scratch = 0;
    C_mgcrt_stoelm_l(t.data(), 12, w.data(), &scratch, Dt.ep(), &st);
    ASSERT_EQ(st, 0);
  }
  int32_t make() {
    uint32_t kept = 0;
    kq_trace_clear();
    return C_parts_mnconst(2, 2, &kept);
  }
  // The local parts directly in the view (part elements of kind 10).
  std::vector<El> parts_in_view() {
    std::vector<El> out;
    C_meqry_stnexte(V.ep());
    El prev, m;
    while (C_mgqry_nexte(prev.ep(), m.ep()) == 0 && m.p != 0) {
      prev = m;
      if (C_mgqry_getgt(m.ep()) == 2003 && m.p != A.e.p) out.push_back(m);
    }
    return out;
  }
  El D, Dt;
};

// The ditto of "DET1": the name is proposed, YES makes the part DET1 (no sub) where the
// ditto was and blanks the ditto; the next pick erases the ditto and keeps the part.
TEST_F(PartsMake, DittoBecomesAPartNamedAfterItsDetail) {
  pick(Dt);
  yes();
  pick(L);
  EXPECT_EQ(make(), 6);
  EXPECT_TRUE(traced("edit text \"DET1\""));
  EXPECT_TRUE(traced("msg 7/329"));
  EXPECT_TRUE(traced("msg 7/301"));
  EXPECT_FALSE(live(Dt)) << "the ditto is erased";
  const std::vector<El> made = parts_in_view();
  ASSERT_EQ(made.size(), 1u);
  PartsPartId id{};
  ASSERT_EQ(C_parts_gtpartid(3, made[0].ep(), &id), 0);
  EXPECT_EQ(std::string(id.number, 16), std::string("DET1") + std::string(12, ' '));
  EXPECT_EQ(std::string(id.sub, 4), std::string(4, ' '));
  double place[5] = {};
  C_mgqry_retrve(made[0].ep(), 5, 0, place);
  const double expected[5] = {10, 0, 0, 1, 1};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(place[k], expected[k], 1e-12) << k;
  EXPECT_EQ(shown(made[0]), 1);
  EXPECT_EQ(lines_in(El{m_, C_meqry_getpahdr(made[0].ep())}).size(), 1u);
  expect_store_ok(m_);
}

// The model full while the part is made (at its first or second stored element, or at
// a record write of the new part): no half-made part is left, the ditto stays shown
// and un-highlighted, and the dialogue offers the ditto again.
TEST_F(PartsMake, AModelFullWhileMakingLeavesNoPart) {
  struct Case {
    const char* call;
    int32_t after;
  } cases[] = {{"C_mgcrt_stoelm_l", 0}, {"C_mgcrt_stoelm_l", 1}, {"C_mgrpl_repadta", 0}, {"C_mgrpl_repadta", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " after " + std::to_string(c.after));
    TearDown();
    SetUp();
    kq_inject_fail(c.call, c.after);
    pick(Dt);
    yes();
    make();
    EXPECT_EQ(kq_inject_hit(c.call), 0) << "the failure was met";
    kq_inject_clear();
    EXPECT_TRUE(parts_in_view().empty());
    EXPECT_GE(kq_trace_find("msg 7/329", kq_trace_find("msg 7/363", 0)), 0) << "offered again";
    EXPECT_TRUE(live(Dt));
    EXPECT_EQ(shown(Dt), 1);
    EXPECT_EQ(C_mgqry_getbrtb(Dt.ep()), 0);
    expect_store_ok(m_);
  }
}

// Field 3 item 1 of the edit menu during the make command associates through the parts
// tree: the tree opens in its associate variant and the function key ends it (6, the
// command ends), or, where the tree window cannot open here, the association ends with
// an empty selection (28) and the command reads the function key itself.
TEST_F(PartsMake, TreeItemAssociatesThroughTheTree) {
  DLM_menu_setid(6);
  push(KQ_ATTN_MENU, nullptr, 3, 1, 6);
  push(KQ_ATTN_FKEY);
  EXPECT_EQ(make(), 6);
  const int32_t tree = kq_trace_find("debug 1 parts tree: ", 0);
  ASSERT_GE(tree, 0) << "the tree ran";
  EXPECT_TRUE(kq_trace_find("debug 1 parts associate: 28", tree) >= 0 ||
              kq_trace_find("debug 1 parts associate: 6", tree) >= 0);
  EXPECT_GE(kq_trace_find("menu 32 enable=1", tree - 1), 0) << "menu-bar item 32 given back";
  EXPECT_TRUE(live(Dt));
  EXPECT_EQ(shown(Dt), 1);
  expect_store_ok(m_);
}

// YES, YES shows the ditto again; the next pick then erases the new part and keeps the
// ditto; a ditto in a shared part, erase-protected or past the nesting limit is refused.
TEST_F(PartsMake, ToggledBackThePartIsDroppedAndRefusals) {
  pick(Dt);
  yes();
  yes();
  pick(L);
  EXPECT_EQ(make(), 6);
  EXPECT_TRUE(live(Dt));
  EXPECT_EQ(shown(Dt), 1);
  EXPECT_EQ(C_mgqry_getbrtb(Dt.ep()), 0);
  EXPECT_TRUE(parts_in_view().empty());
  C_merpl_setersb(1, Dt.ep());
  pick(Dt);
  yes();
  EXPECT_EQ(make(), 6);
  EXPECT_TRUE(traced("msg 7/314"));
  EXPECT_TRUE(parts_in_view().empty());
  expect_store_ok(m_);
}

// A text at (x, y) in the store target with the parameter record given (four floats,
// then the angle in tenths of a degree at word 5).
El text_with(double x, double y, const char* chars, const float* f, int32_t angle) {
  const double at[2] = {x, y};
  int32_t made[2] = {0, 0}, st = 1;
  C_cptxt_maktxt(0, nullptr, at, nullptr, static_cast<int32_t>(std::strlen(chars)), chars, made, &st);
  EXPECT_EQ(st, 0);
  int32_t rec[6] = {};
  std::memcpy(rec, f, 4 * sizeof(float));
  rec[5] = angle;
  EXPECT_EQ(kq_text_set_params(made, rec), 0);
  return El{made[0], made[1]};
}

// The members of the new part's header of the given type.
std::vector<El> members_of(const El& pe, int32_t type) {
  std::vector<El> out;
  const El h{pe.m, C_meqry_getpahdr(pe.ep())};
  C_meqry_stnexte(h.ep());
  El prev, m;
  while (C_mgqry_nexte(prev.ep(), m.ep()) == 0 && m.p != 0) {
    prev = m;
    if (C_mgqry_getgt(m.ep()) == type) out.push_back(m);
  }
  return out;
}

// A keyed id queued.
void keyed(const char* id) {
  kq_attention a{};
  a.kind = KQ_ATTN_KEYIN;
  std::snprintf(a.text, sizeof a.text, "%s", id);
  kq_attn_push(&a);
}

// The symbol table's entry 1: a detail holding a line and two texts (angles 2700 and
// 1900, character direction (0.5, -0.25)).
void symbol_table() {
  const int32_t top[2] = {MD.current, 0};
  C_mecrt_ststoelm(top);
  El S;
  const auto t = typerec(3007);
  ASSERT_EQ(C_mgcrt_stodata(t.data(), 24, S.ep()), 0);
  C_mecrt_ststoelm(S.ep());
  make_line(0, 0, 4, 0);
  const float f[4] = {1.0f, 0.5f, -0.25f, 0.0f};
  text_with(1, 2, "A", f, 2700);
  text_with(2, 2, "B", f, 1900);
  C_mecrt_ststoelm(top);
  const int32_t entries[4] = {S.p, 1, 1, 1};  // the symbol's detail, sheet pair, in use
  El table;
  int32_t st = 1, scratch = 0;
  C_mgcrt_stoelm_l(typerec(3004).data(), 4, entries, &scratch, table.ep(), &st);
  ASSERT_EQ(C_merpl_setmdlh(3004, table.ep()), 0);
}

// A symbol of entry 1 at (20, 5) in the store target, mirrored or not (data word 12).
El symbol(int32_t mirror) {
  std::vector<int32_t> w(13, 0);
  const double place[5] = {20, 5, 1, 0, 1};
  std::memcpy(w.data(), place, sizeof place);
  w[10] = 1;  // the symbol table's entry 1
  w[12] = mirror;
  El s;
  int32_t status = 1, scr = 0;
  C_mgcrt_stoelm_l(typerec(2002).data(), 13, w.data(), &scr, s.ep(), &status);
  EXPECT_EQ(status, 0);
  return s;
}

// An annotation (3018/5) at the top level: its symbol, a plain text and a variable text
// (sub type 4).
El annotation(El* plain_text, El* variable_text) {
  const int32_t top[2] = {MD.current, 0};
  C_mecrt_ststoelm(top);
  El ann;
  const auto t = typerec(3018, 5);
  EXPECT_EQ(C_mgcrt_stodata(t.data(), 24, ann.ep()), 0);
  C_mecrt_ststoelm(ann.ep());
  symbol(0);
  const float plain[4] = {1, 0, 0, 0};
  *plain_text = text_with(25, 5, "NOTE", plain, 0);
  const int32_t mode = KANJI.w[8];
  KANJI.w[8] = 4;
  *variable_text = text_with(25, 7, "V1", plain, 0);
  KANJI.w[8] = mode;
  return ann;
}

// A ditto placed mirrored (data word 12) becomes a part whose content is mirrored about
// the ditto's axis: in the part's own frame the detail's line (0,0)-(2,3) runs to
// (2,-3), a text at (1, 1) stands at (1, -1) and its first-character offset becomes
// -(2 x width + offset); nothing is refused.
TEST_F(PartsMake, MirroredDittoBecomesAMirroredPart) {
  C_mecrt_ststoelm(D.ep());
  const float f[4] = {2.0f, 0.5f, 0.25f, 0.75f};
  text_with(1, 1, "T", f, 300);
  // the ditto's data made 13 words long, its mirror word set
  std::vector<int32_t> w(13, 0);
  ASSERT_EQ(C_mgqry_retrve_l(Dt.ep(), 12, 0, w.data()), 0);
  w[12] = 1;
  int32_t st = 1, scratch = 0;
  C_mecrt_ststoelm(V.ep());
  El mirrored;
  C_mgcrt_stoelm_l(typerec(2001).data(), 13, w.data(), &scratch, mirrored.ep(), &st);
  ASSERT_EQ(st, 0);
  pick(mirrored);
  yes();
  pick(L);
  EXPECT_EQ(make(), 6);
  EXPECT_FALSE(traced("msg 7/314"));
  EXPECT_FALSE(live(mirrored));
  std::vector<El> made;
  for (const El& e : parts_in_view())
    if (!members_of(e, 1000).empty()) made.push_back(e);
  ASSERT_EQ(made.size(), 1u);
  const std::vector<El> lines = members_of(made[0], 2), texts = members_of(made[0], 1000);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(texts.size(), 1u);
  double d[5];
  C_mgqry_retrve(lines[0].ep(), 5, 0, d);
  const double ends[2][2] = {{d[2] * d[0] + d[3] * d[1], d[2] * d[1] - d[3] * d[0]},
                             {d[2] * d[0] + d[4] * d[1], d[2] * d[1] - d[4] * d[0]}};
  const bool forward = std::fabs(ends[0][0]) < 1e-9;
  EXPECT_NEAR(ends[forward ? 1 : 0][0], 2, 1e-9);
  EXPECT_NEAR(ends[forward ? 1 : 0][1], -3, 1e-9);
  EXPECT_NEAR(ends[forward ? 0 : 1][1], 0, 1e-9);
  int32_t pos[4];
  C_mgqry_retrve_l(texts[0].ep(), 4, 3, pos);
  double at[2];
  std::memcpy(at, pos, sizeof at);
  EXPECT_NEAR(at[0], 1, 1e-9);
  EXPECT_NEAR(at[1], -1, 1e-9);
  int32_t rec[6];
  ASSERT_EQ(kq_text_params(texts[0].ep(), rec), 0);
  float g[4];
  std::memcpy(g, rec, sizeof g);
  EXPECT_FLOAT_EQ(g[3], -(2 * 2.0f + 0.75f)) << "the ditto float rule";
  EXPECT_FLOAT_EQ(g[1], 0.5f);
  EXPECT_EQ(rec[5], 300) << "a ditto's text keeps its angle";
  expect_store_ok(m_);
}

// A symbol placed mirrored: its member texts turn by 180 degrees (2700 -> 900, 1900 ->
// 100) and their character direction (floats at bytes 4 and 8) turns round; an
// annotation (3018/5) whose symbol is not mirrored becomes a part with its texts but not
// its variable text (sub type 4), which is blanked.
TEST_F(PartsMake, MirroredSymbolAndAnnotationBecomeParts) {
  symbol_table();
  C_mecrt_ststoelm(V.ep());
  const El sym = symbol(1);
  // a symbol has no name to offer: its id is keyed
  pick(sym);
  keyed("S.1");
  pick(L);
  EXPECT_EQ(make(), 6);
  EXPECT_FALSE(traced("msg 7/314"));
  EXPECT_FALSE(live(sym));
  std::vector<El> made = parts_in_view();
  ASSERT_EQ(made.size(), 1u);
  std::vector<int32_t> angles;
  for (const El& t : members_of(made[0], 1000)) {
    int32_t rec[6];
    ASSERT_EQ(kq_text_params(t.ep(), rec), 0);
    angles.push_back(rec[5]);
    float g[4];
    std::memcpy(g, rec, sizeof g);
    EXPECT_FLOAT_EQ(g[1], -0.5f);
    EXPECT_FLOAT_EQ(g[2], 0.25f);
    EXPECT_FLOAT_EQ(g[0], 1.0f);
  }
  std::sort(angles.begin(), angles.end());
  EXPECT_EQ(angles, (std::vector<int32_t>{100, 900}));
  // The annotation: its symbol, a plain text and a variable text as its members.
  El keep, variable;
  const El ann = annotation(&keep, &variable);
  ASSERT_EQ(C_mgqry_getsgt(variable.ep()), 4);
  pick(ann);
  keyed("N.1");
  pick(L);
  EXPECT_EQ(make(), 6);
  EXPECT_FALSE(live(ann)) << "the annotation erased with its members";
  EXPECT_FALSE(live(keep));
  made = parts_in_view();
  ASSERT_EQ(made.size(), 2u);
  const El part = made[1].p > made[0].p ? made[1] : made[0];
  std::vector<std::string> texts;
  for (const El& t : members_of(part, 1000)) {
    char chars[16] = {};
    int32_t n = 0;
    kq_text_chars(t.ep(), chars, 15, &n);
    texts.emplace_back(chars, static_cast<size_t>(n));
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "NOTE"})) << "no variable text";
  expect_store_ok(m_);
}

// Failures while the part is made, each met once: the content's copy (the transfer's
// put), the placement (trelem), an annotation's text copy (maktxt): the new part is
// erased, the element stays shown and un-highlighted, the store is consistent.
TEST_F(PartsMake, CopyPlacementAndTextCopyFailuresLeaveNoPart) {
  struct Case {
    const char* call;
    bool annotation;
  } cases[] = {{"C_parts_transfer:put", false}, {"C_mgrpl_trelem:in-place", false}, {"C_cptxt_maktxt", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    TearDown();
    SetUp();
    El source = Dt, plain, variable;
    if (c.annotation) {
      symbol_table();
      source = annotation(&plain, &variable);
    }
    const size_t before = parts_in_view().size();
    kq_inject_clear();
    kq_inject_fail(c.call, 0);
    pick(source);
    keyed("F.1");
    pick(L);
    EXPECT_EQ(make(), 6);
    EXPECT_EQ(kq_inject_hit(c.call), 0) << "the failure was met";
    kq_inject_clear();
    EXPECT_EQ(parts_in_view().size(), before);
    EXPECT_TRUE(live(source));
    EXPECT_EQ(shown(source), 1);
    EXPECT_EQ(C_mgqry_getbrtb(source.ep()), 0);
    if (c.annotation) {
      EXPECT_EQ(shown(plain), 1);
    }
    expect_store_ok(m_);
  }
}

// The part copy's own checks failing: the nest check (11, too deep) and the detail
// check (212). Called alone the copy returns the code and makes nothing; through the
// make command the failure is met in the copy, after the command's own checks passed
// (their first calls): no part is left, the ditto stays shown and un-highlighted, and
// the command asks again.
TEST_F(PartsMake, CopyChecksFailingMakeNothing) {
  struct Case {
    const char* call;
    int32_t code;
  } cases[] = {{"C_parts_cknestpa", 11}, {"C_meqry_dtpchk", 212}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const size_t before = parts_in_view().size();
    kq_inject_clear();
    kq_inject_fail(c.call, 0);
    int32_t out[2] = {7, 7};
    EXPECT_EQ(C_parts_copypart(Dt.ep(), V.ep(), out), c.code);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(parts_in_view().size(), before);
    expect_store_ok(m_);
    kq_inject_clear();
    kq_inject_fail(c.call, 1);
    pick(Dt);
    keyed("F.1");
    pick(L);
    EXPECT_EQ(make(), 6);
    EXPECT_EQ(kq_inject_hit(c.call), 0) << "the failure was met";
    kq_inject_clear();
    EXPECT_FALSE(traced("msg 7/35")) << "the command's own check passed";
    EXPECT_FALSE(traced("msg 7/301"));
    EXPECT_GE(kq_trace_find("msg 7/363", kq_trace_find("msg 7/363", 0) + 1), 0) << "asked again";
    EXPECT_EQ(parts_in_view().size(), before);
    EXPECT_TRUE(live(Dt));
    EXPECT_EQ(shown(Dt), 1);
    EXPECT_EQ(C_mgqry_getbrtb(Dt.ep()), 0);
    expect_store_ok(m_);
  }
}

// The information of a picked symbol reads its table entry by the number in its data
// word 11: a number of 0, past the table or negative shows nothing (and reads nothing
// outside the table); entry 1 shows its second and third words. Picking a placement
// element (2000) or a part's element offers nothing to make; nothing is written.
TEST_F(PartsMake, SymbolInformationReadsOnlyInsideTheTable) {
  symbol_table();
  C_mecrt_ststoelm(V.ep());
  struct Case {
    int32_t number;
    bool shown;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-3, false}, {1 << 29, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const El sym = symbol(0);
    ASSERT_EQ(C_mgrpl_replce_l(sym.ep(), 1, 11, &c.number), 0);
    pick(sym);
    push(KQ_ATTN_FKEY);
    EXPECT_EQ(make(), 6);
    EXPECT_EQ(traced("msg 7/326 [1|1]"), c.shown);
    EXPECT_EQ(traced("msg 7/326"), c.shown);
    EXPECT_TRUE(live(sym));
    EXPECT_EQ(shown(sym), 1);
    EXPECT_TRUE(parts_in_view().empty());
  }
  int32_t w = 0;  // A's placement element (header data word 24)
  C_mgqry_retrve_l(A.h.ep(), 1, 24, &w);
  for (const El& e : {El{A.e.m, w}, A.e}) {
    SCOPED_TRACE(e.p);
    pick(e);
    push(KQ_ATTN_FKEY);
    EXPECT_EQ(make(), 6);
    EXPECT_FALSE(traced("msg 7/301"));
    EXPECT_TRUE(parts_in_view().empty());
  }
  expect_store_ok(m_);
}

// A key-in gives the part the keyed id; a bad key-in keeps 7/31 and makes nothing.
TEST_F(PartsMake, KeyedIdNamesThePart) {
  pick(Dt);
  kq_attention a{};
  a.kind = KQ_ATTN_KEYIN;
  std::snprintf(a.text, sizeof a.text, "%s", "Q7.B");
  kq_attn_push(&a);
  EXPECT_EQ(make(), 6);
  const std::vector<El> made = parts_in_view();
  ASSERT_EQ(made.size(), 1u);
  PartsPartId id{};
  ASSERT_EQ(C_parts_gtpartid(3, made[0].ep(), &id), 0);
  EXPECT_EQ(std::string(id.number, 2), "Q7");
  EXPECT_EQ(id.sub[0], 'B');
  EXPECT_FALSE(live(Dt)) << "left with the part shown";
  expect_store_ok(m_);
}

}  // namespace

namespace {

// Association: a pick inside part A selects A with its nest; YES moves it into the
// active part B, YES moves it back to the view, and leaving associated keeps it in B.
// The nesting limit of the association is one rule whichever way the part is named: a
// part brings its own level and those nested in it, so into a target d levels deep a
// part with one nested part goes only while d + 2 stays within 100, by pick (the
// make-or-associate command's check) and by key-in (the association's own) alike.
TEST_F(PartsEdit, AssociationRefusesAtOneDepthByPickAndByKeyIn) {
  struct Case {
    int32_t depth;  // of the target part
    bool child;     // the part to associate holds a part
    bool keyed;
    bool accepted;
  } cases[] = {
      {98, true, false, true},  {98, true, true, true},   {99, true, false, false}, {99, true, true, false},
      {99, false, false, true}, {99, false, true, true},  {100, false, true, false}, {100, false, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + (c.child ? " with a child" : "") + (c.keyed ? " keyed" : " picked"));
    C_parts_exitpmod();
    Part target = part(10, V, 200 + n);
    for (int32_t k = 1; k < c.depth; ++k) target = part(10, target.h, 1);
    const Part p = part(10, V, 300 + n);
    const std::string id = "Q" + std::to_string(n++);
    set_id(p, id.c_str(), "");
    C_mecrt_ststoelm(p.h.ep());
    const El inside = make_line(0, 0, 1, 0);
    if (c.child) {
      const Part inner = part(10, p.h, 1);
      C_mecrt_ststoelm(inner.h.ep());
      make_line(0, 1, 1, 1);
    }
    activate(target);
    ASSERT_EQ(C_parts_cknestpa(target.h.ep(), 0), 0);
    if (c.keyed) {
      kq_attention a{};
      a.kind = KQ_ATTN_KEYIN;
      std::snprintf(a.text, sizeof a.text, "%s", id.c_str());
      kq_attn_push(&a);
    } else {
      pick(inside);
    }
    yes();
    push(KQ_ATTN_FKEY);
    uint32_t kept = 0;
    kq_trace_clear();
    EXPECT_EQ(C_parts_mnconst(2, 2, &kept), 6);
    EXPECT_EQ(C_mgqry_getvwptr(p.e.ep()), c.accepted ? target.h.p : V.p);
    EXPECT_EQ(traced("msg 7/35"), !c.accepted);
    expect_store_ok(m_);
  }
}

TEST_F(PartsEdit, AssociateMovesTheSelectionInAndBack) {
  const Part B = part(10, V, 6);
  set_id(B, "Q2", "");
  C_mecrt_ststoelm(A.h.ep());
  const El inside = make_line(0, 0, 1, 0);
  activate(B);
  struct Case {
    int yeses;
    int32_t owner;  // the header holding A's part element afterwards
  } cases[] = {{2, V.p}, {1, B.h.p}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yeses);
    pick(inside);
    for (int k = 0; k < c.yeses; ++k) yes();
    uint32_t kept = 0;
    kq_trace_clear();
    EXPECT_EQ(C_parts_mnconst(2, 2, &kept), 6);
    EXPECT_TRUE(traced("msg 7/302"));
    EXPECT_EQ(C_mgqry_getvwptr(A.e.ep()), c.owner);
    EXPECT_EQ(C_mgqry_getvwptr(A1.e.ep()), A.h.p) << "the nest goes with it";
    EXPECT_EQ(C_mgqry_getbrtb(A.e.ep()), 0);
    expect_store_ok(m_);
  }
}

}  // namespace

namespace {

// Random nests of parts, some of them hidden, and random picks of elements inside them,
// beside a set model of the association's toggles: a pick inside a part that is hidden
// or lies in a hidden part is refused; picking an unselected part selects it with every
// part nested in it; picking a selected one takes out it, the nests of its selected
// direct children that are hidden, and the selected parts enclosing it (up to the first
// that is not selected), as the tree window's toggle does: its shown children stay
// selected. The sub-group holds the model's set when the command is left.
TEST_F(PartsEdit, RandomNestTogglesFollowTheSetModel) {
  std::mt19937 rng(6122);
  const Part T = part(10, V, 60);
  activate(T);
  int selections = 0, partial = 0;  // rounds ending with a selection, and with part of a nest
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // parts 0..n-1: each in the view or in an earlier part, one line in each
    const int n = 3 + static_cast<int>(rng() % 5);
    std::vector<Part> parts;
    std::vector<int> parent;
    std::vector<El> inside;
    for (int i = 0; i < n; ++i) {
      const int up = i == 0 ? -1 : static_cast<int>(rng() % (i + 1)) - 1;
      parts.push_back(part(10, up < 0 ? V : parts[static_cast<size_t>(up)].h, 100 + 10 * round + i));
      parent.push_back(up);
      C_mecrt_ststoelm(parts.back().h.ep());
      inside.push_back(make_line(0, i, 1, i));
    }
    const auto below = [&](int a, int b) {  // b lies in the nest of a (or is a)
      for (int x = b; x >= 0; x = parent[static_cast<size_t>(x)])
        if (x == a) return true;
      return false;
    };
    std::vector<bool> hidden(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
      hidden[static_cast<size_t>(i)] = rng() % 4 == 0;
      if (hidden[static_cast<size_t>(i)]) C_mgrpl_setshob(0, parts[static_cast<size_t>(i)].e.ep());
    }
    const auto shown_chain = [&](int a) {  // a and every part enclosing it shown
      for (int x = a; x >= 0; x = parent[static_cast<size_t>(x)])
        if (hidden[static_cast<size_t>(x)]) return false;
      return true;
    };
    std::vector<bool> model(static_cast<size_t>(n), false);
    const int picks = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < picks; ++k) {
      const int p = static_cast<int>(rng() % n);
      pick(inside[static_cast<size_t>(p)]);
      if (!shown_chain(p)) continue;  // refused
      if (!model[static_cast<size_t>(p)]) {
        for (int q = 0; q < n; ++q)
          if (below(p, q)) model[static_cast<size_t>(q)] = true;
      } else {
        model[static_cast<size_t>(p)] = false;
        for (int c = 0; c < n; ++c) {
          if (parent[static_cast<size_t>(c)] != p || !model[static_cast<size_t>(c)] || !hidden[static_cast<size_t>(c)])
            continue;
          for (int q = 0; q < n; ++q)
            if (below(c, q)) model[static_cast<size_t>(q)] = false;
        }
        for (int x = parent[static_cast<size_t>(p)]; x >= 0 && model[static_cast<size_t>(x)];
             x = parent[static_cast<size_t>(x)])
          model[static_cast<size_t>(x)] = false;
      }
    }
    push(KQ_ATTN_FKEY);
    uint32_t kept = 0;
    C_group_sbclrtmp();
    C_parts_mnconst(2, 2, &kept);
    std::vector<bool> got(static_cast<size_t>(n), false);
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_sbnxttmp(prev, e) == 0 && e[1] != 0) {
      prev[0] = e[0], prev[1] = e[1];
      for (int q = 0; q < n; ++q)
        if (parts[static_cast<size_t>(q)].e.p == e[1]) got[static_cast<size_t>(q)] = true;
    }
    EXPECT_EQ(got, model);
    selections += std::count(got.begin(), got.end(), true) > 0 ? 1 : 0;
    partial += std::count(got.begin(), got.end(), true) > 0 && std::count(got.begin(), got.end(), false) > 0 ? 1 : 0;
    for (int q = 0; q < n; ++q)
      EXPECT_EQ(C_mgqry_getvwptr(parts[static_cast<size_t>(q)].e.ep()),
                parent[static_cast<size_t>(q)] < 0 ? V.p : parts[static_cast<size_t>(parent[static_cast<size_t>(q)])].h.p)
          << "nothing moved without YES";
    C_group_sbclrtmp();
    expect_store_ok(m_);
  }
  EXPECT_GT(selections, 3);
  EXPECT_GT(partial, 2);
}

// The Z-value step: a keyed number replaces the Z value, a key-in without one keeps it
// (7/31), YES ends with 0; another field of the menu ends with 5 and un-lights the
// calling field. The contour menu needs part mode 1 (10 without).
TEST_F(PartsEdit, HeightStepAndTheContourMenu) {
  uint32_t kept = 0;
  EXPECT_EQ(C_parts_mncntur(&kept), 10);
  activate(A);
  kq_attention a{};
  a.kind = KQ_ATTN_KEYIN;
  std::snprintf(a.text, sizeof a.text, "%s", "7.5");
  kq_attn_push(&a);
  std::snprintf(a.text, sizeof a.text, "%s", "abc");
  kq_attn_push(&a);
  yes();
  kq_trace_clear();
  EXPECT_EQ(C_parts_mnheight(A.e.ep(), 2, 1, &kept), 0);
  EXPECT_TRUE(traced("msg 7/31"));
  double z = 0;
  ASSERT_EQ(C_parts_gtzvalue(A.e.ep(), &z), 0);
  EXPECT_DOUBLE_EQ(z, 7.5);
  push(KQ_ATTN_MENU, nullptr, 3, 1, 13);
  EXPECT_EQ(C_parts_mnheight(A.e.ep(), 2, 1, &kept), 5);
  const El line = make_line(0, 0, 1, 1);
  EXPECT_EQ(C_parts_mnheight(line.ep(), 2, 1, &kept), 25) << "not a part element";
}

// The Z value cannot be written (the model full): the write-failure dialog, the field
// un-lit, the command ends with 6 and the part keeps its Z value.
TEST_F(PartsEdit, HeightWriteFailure) {
  activate(A);
  ASSERT_EQ(C_parts_stzvalue(A.e.ep(), 2.0), 0);
  kq_attention a{};
  a.kind = KQ_ATTN_KEYIN;
  std::snprintf(a.text, sizeof a.text, "%s", "7.5");
  kq_attn_push(&a);
  kq_inject_fail("C_mgrpl_repadta", 0);
  uint32_t kept = 0;
  kq_trace_clear();
  EXPECT_EQ(C_parts_mnheight(A.e.ep(), 2, 1, &kept), 6);
  kq_inject_clear();
  EXPECT_TRUE(traced("dialog 7/3001"));
  EXPECT_TRUE(traced("menu change -1 field 2 lit=0")) << "the calling field un-lit";
  double z = 0;
  ASSERT_EQ(C_parts_gtzvalue(A.e.ep(), &z), 0);
  EXPECT_DOUBLE_EQ(z, 2.0);
  expect_store_ok(m_);
}

}  // namespace

namespace {

// The change command: deleting the last of three boundaries while it is selected
// selects boundary 2; deleting down to none removes the contour (306, 31); a part
// without a contour gives 306 and 28. Value 10 is 0 afterwards.
TEST_F(PartsEdit, ContourChangeDeletesBoundaries) {
  activate(A);
  uint32_t kept = 0;
  kq_trace_clear();
  EXPECT_EQ(C_parts_mnchange(2, 2, &kept), 28);
  EXPECT_TRUE(traced("msg 7/306"));
  for (int32_t i = 0; i < 3; ++i) {
    C_mecrt_ststoelm(V.ep());
    const El l = make_line(0, i, 1, i);
    int32_t o[2] = {l.m, l.p}, value = 7, number = 0;
    ASSERT_EQ(C_parts_ctcont(A.h.ep(), 1, o, o, &value, &number), 0);
  }
  const auto boundaries = [&] {
    const El c{m_, C_meqry_gtcntptr(A.h.ep())};
    int32_t n = 0;
    if (c.p != 0) C_mgqry_retrve_l(c.ep(), 1, 0, &n);
    return c.p == 0 ? 0 : n;
  };
  ASSERT_EQ(boundaries(), 3);
  // Pick the contour beside boundary 3 (the line at y = 2), YES deletes it; the
  // selection moves to 2.
  C_mecrt_ststoelm(V.ep());
  C_parts_shocnt(A.h.ep());
  kq_attention a{};
  a.kind = KQ_ATTN_PICK;
  a.model = m_, a.element = C_meqry_gtcntptr(A.h.ep());
  a.x = 0.5, a.y = 2.2;
  kq_attn_push(&a);
  yes();
  yes();
  yes();
  kq_trace_clear();
  EXPECT_EQ(C_parts_mnchange(2, 2, &kept), 31);
  EXPECT_TRUE(traced("msg 7/307"));
  EXPECT_TRUE(traced("msg 7/306"));
  EXPECT_EQ(boundaries(), 0) << "the contour element is gone";
  int32_t v = -1;
  C_parts_paglval(31, 10, &v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(C_parts_gtcontsh(), 0);
  expect_store_ok(m_);
}

}  // namespace

namespace {

// A boundary number past the contour's count left in global value 10 selects nothing,
// nor does a pick of an element that is not the contour (whatever its number word), and
// YES then deletes nothing.
TEST_F(PartsEdit, ContourChangeIgnoresNumbersPastTheCount) {
  activate(A);
  for (int32_t i = 0; i < 2; ++i) {
    C_mecrt_ststoelm(V.ep());
    const El l = make_line(0, i, 1, i);
    int32_t o[2] = {l.m, l.p}, value = 0, number = 0;
    ASSERT_EQ(C_parts_ctcont(A.h.ep(), 1, o, o, &value, &number), 0);
  }
  const El c{m_, C_meqry_gtcntptr(A.h.ep())};
  const int32_t words = C_mgqry_getdleng(c.ep());
  std::vector<int32_t> before(static_cast<size_t>(words));
  C_mgqry_retrve_l(c.ep(), words, 0, before.data());
  int32_t ten = 5;
  C_parts_paglval(21, 10, &ten);
  kq_attention a{};
  a.kind = KQ_ATTN_PICK;
  a.model = L.m, a.element = L.p, a.number = 9;
  kq_attn_push(&a);
  yes();
  uint32_t kept = 0;
  kq_trace_clear();
  EXPECT_EQ(C_parts_mnchange(2, 2, &kept), 6);
  EXPECT_FALSE(traced("msg 7/307"));
  ASSERT_EQ(C_mgqry_getdleng(c.ep()), words);
  std::vector<int32_t> after(static_cast<size_t>(words));
  C_mgqry_retrve_l(c.ep(), words, 0, after.data());
  EXPECT_EQ(after, before) << "nothing written";
  expect_store_ok(m_);
}

// The change command's pick chooses the boundary whose outline passes nearest the pick
// point: a contour of a square of four lines, a circle and a closed polyline, picked
// beside each, inside the circle, and between the square and the circle nearer the
// circle. YES then deletes the boundary picked: the polyline becomes boundary 2. A
// contour of an earlier build's records is measured the same way.
TEST_F(PartsEdit, ContourPickChoosesTheNearestBoundary) {
  activate(A);
  C_mecrt_ststoelm(V.ep());
  const El square[4] = {make_line(0, 0, 10, 0), make_line(10, 0, 10, 10), make_line(10, 10, 0, 10),
                        make_line(0, 10, 0, 0)};
  const El circle = make_circle(30, 5, 5);
  const El polyline = make_doubles(21, {4, 50, 0, 60, 0, 55, 10, 50, 0});
  const auto store = [&](const El* es, int32_t n) {
    std::vector<int32_t> o, values(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) o.push_back(es[i].m), o.push_back(es[i].p);
    int32_t number = 0;
    ASSERT_EQ(C_parts_ctcont(A.h.ep(), n, o.data(), o.data(), values.data(), &number), 0);
  };
  store(square, 4);
  store(&circle, 1);
  store(&polyline, 1);
  const El contour{m_, C_meqry_gtcntptr(A.h.ep())};
  ASSERT_NE(contour.p, 0);
  const auto picked = [&](const El& e, double x, double y) {
    kq_attention a{};
    a.kind = KQ_ATTN_PICK;
    a.model = e.m, a.element = e.p, a.number = 1;
    a.x = x, a.y = y;
    kq_attn_push(&a);
    int32_t record[8] = {};
    EXPECT_EQ(DLM_attn_attn(1, record), KQ_ATTN_PICK);
    int32_t n = -1;
    return DLM_attn_seldata(1, &n) == 0 ? n : 0;
  };
  struct Case {
    double x, y;
    int32_t boundary;
  } const cases[] = {
      {10.4, 5, 1}, {5, -0.3, 1}, {24.6, 5, 2}, {30, 5, 2}, {18, 5, 2}, {55, 10.3, 3}, {58, 4, 3}, {100, 0, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(picked(contour, c.x, c.y), c.boundary) << c.x << "," << c.y;
  EXPECT_EQ(picked(L, 30, 5), 0) << "a pick of another element picks no boundary";
  // Through the change command: the circle picked, YES deletes it.
  C_parts_shocnt(A.h.ep());
  kq_attention a{};
  a.kind = KQ_ATTN_PICK;
  a.model = contour.m, a.element = contour.p;
  a.x = 24.6, a.y = 5;
  kq_attn_push(&a);
  yes();
  uint32_t kept = 0;
  kq_trace_clear();
  C_parts_mnchange(2, 2, &kept);
  EXPECT_TRUE(traced("msg 7/307"));
  const El after{m_, C_meqry_gtcntptr(A.h.ep())};
  int32_t count = 0;
  ASSERT_NE(after.p, 0);
  C_mgqry_retrve_l(after.ep(), 1, 0, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(picked(after, 55, 10.3), 2) << "the polyline is now the second boundary";
  EXPECT_EQ(picked(after, 10.4, 5), 1);
  // A contour an earlier build stored as records (length, index, value, type and sub
  // type, data word count, data): two lines, y = 0 and y = 3, picked beside each.
  std::vector<int32_t> words = {2};
  for (const El& l : {make_line(0, 0, 10, 0), make_line(0, 3, 10, 3)}) {
    int32_t d[10] = {};
    ASSERT_EQ(C_mgqry_retrve_l(l.ep(), 10, 0, d), 0);
    words.insert(words.end(), {16, 15, 0, 0, 2, 10});
    words.insert(words.end(), d, d + 10);
  }
  words.push_back(0);
  std::vector<double> packed(words.size() / 2);
  std::memcpy(packed.data(), words.data(), packed.size() * sizeof(double));
  const El earlier = make_doubles(3130, packed);
  ASSERT_NE(earlier.p, 0);
  EXPECT_EQ(picked(earlier, 5, 0.4), 1);
  EXPECT_EQ(picked(earlier, 5, 2.4), 2);
  EXPECT_EQ(picked(earlier, 5, 1.4), 1);
  expect_store_ok(m_);
}

// Define: the first boundary asks for the Z value first; the boundary dialogue's end
// (function key) leaves with nothing traced, BOUND.active 0 and the pick mode back. A
// part holding 50 boundaries is refused with 7/308 before anything is asked.
TEST_F(PartsEdit, ContourDefineAsksZFirstAndRefusesAtFifty) {
  activate(A);
  C_parts_stpckelm(1);
  kq_attention a{};
  a.kind = KQ_ATTN_KEYIN;
  std::snprintf(a.text, sizeof a.text, "%s", "4");
  kq_attn_push(&a);
  uint32_t kept = 0;
  kq_trace_clear();
  EXPECT_EQ(C_parts_mndefine(2, 1, &kept), 6);
  EXPECT_TRUE(traced("msg 7/72"));
  double z = 0;
  ASSERT_EQ(C_parts_gtzvalue(A.e.ep(), &z), 0);
  EXPECT_DOUBLE_EQ(z, 4);
  EXPECT_EQ(BOUND.active, 0);
  EXPECT_EQ(C_parts_gtpckelm(), 1);
  EXPECT_EQ(C_meqry_gtcntptr(A.h.ep()), 0) << "nothing stored";
  for (int32_t i = 0; i < 50; ++i) {
    C_mecrt_ststoelm(V.ep());
    const El l = make_line(0, i, 1, i);
    int32_t o[2] = {l.m, l.p}, value = 7, number = 0;
    ASSERT_EQ(C_parts_ctcont(A.h.ep(), 1, o, o, &value, &number), 0) << i;
  }
  kq_trace_clear();
  EXPECT_EQ(C_parts_mndefine(2, 1, &kept), 11);
  EXPECT_TRUE(traced("msg 7/308"));
  EXPECT_FALSE(traced("msg 7/72"));
  expect_store_ok(m_);
}

}  // namespace

namespace {

// Contour define's automatic method traces the loop around a point of the view: four
// walls away from the fixture's lines, loops holding the point accepted. The tracer
// walks the models of the traversal setting, which the start-up sets to the active
// model (C_mltmi_miinit; this fixture has none until then). The search mask decides
// what it sees: with no line style in it (the mask this fixture starts with) or with
// "displayed only" (nothing is displayed here) no start element is found (24/12, the
// automatic error shown, nothing stored); the line styles and classes without
// "displayed only" trace the room, YES stores it (7/305) and a function key ends.
// After each: no boundary copy, BOUND.active 0.
TEST_F(PartsEdit, ContourDefineTracesTheLoopAroundAPoint) {
  activate(A);
  C_mecrt_ststoelm(V.ep());
  make_line(100, 100, 120, 100);
  make_line(120, 100, 120, 110);
  make_line(120, 110, 100, 110);
  make_line(100, 110, 100, 100);
  C_mltmi_miinit();
  IUEKQ.unattended = 1;
  BOUND.accin = 1;
  BOUND.accout = 1;
  struct Case {
    int32_t mask;
    bool stored;
  } cases[] = {{0, false}, {0x1F87, false}, {0x1F07, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    BOUND.mask = c.mask;
    kq_attention a{};
    a.kind = KQ_ATTN_KEYIN;
    std::snprintf(a.text, sizeof a.text, "%s", "2");
    if (C_meqry_gtcntptr(A.h.ep()) == 0) kq_attn_push(&a);  // the Z value before the first boundary
    a = kq_attention{};
    a.kind = KQ_ATTN_POINT;
    a.x = 110, a.y = 105;
    kq_attn_push(&a);
    yes();
    push(KQ_ATTN_FKEY);
    DLM_menu_setid(12);
    kq_menu_light(2, 1);  // the automatic method, lit in the define menu
    uint32_t kept = 0;
    kq_trace_clear();
    EXPECT_EQ(C_parts_mndefine(2, 1, &kept), 6);
    EXPECT_EQ(traced("msg 7/305"), c.stored);
    EXPECT_EQ(traced("msg 24/12"), !c.stored) << "no start element";
    EXPECT_EQ(traced("msg 7/351"), !c.stored) << "the automatic method's failure shown";
    const El contour{m_, C_meqry_gtcntptr(A.h.ep())};
    if (c.stored) {
      ASSERT_NE(contour.p, 0);
      int32_t w[2] = {0, 0};
      C_mgqry_retrve_l(contour.ep(), 2, 0, w);
      EXPECT_EQ(w[0], 1) << "one boundary";
      EXPECT_EQ(w[1] >> 16, 4) << "the four walls";
    } else {
      EXPECT_EQ(contour.p, 0) << "nothing stored";
    }
    int32_t state = 0;
    C_group_sbchktmp(&state);
    EXPECT_EQ(state, 0) << "no boundary copy left";
    EXPECT_EQ(BOUND.active, 0);
  }
  expect_store_ok(m_);
}

}  // namespace
