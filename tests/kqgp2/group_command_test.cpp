// The group command: its ways out (each leaves blocks, traversal pushes and selection
// counters balanced), the dispatch with the temporary-list rule, a full model in a
// sub-command, the abort with an empty group, and the duplicate removal in the stored
// display table.
#include "src/kqgp2/fkgp3/group_command_internal.h"
#include "tests/kqgp2/group_fixture.h"

using namespace kqtest;

namespace {

class GroupCommand : public GroupTest {};

TEST_F(GroupCommand, EqComparesZeroness) {
  const int32_t rows[][3] = {{0, 0, 1}, {5, -3, 1}, {0, 7, 0}, {-1, 0, 0}, {INT32_MIN, 1, 1}};
  for (const auto& r : rows) EXPECT_EQ(C_fkgp3_eq(r[0], r[1]), r[2]) << r[0] << " " << r[1];
}

// End key at the prompt, a sub-command ending with 6, another menu's choice at the
// prompt and one left by a sub-command: the command returns 1 and runs its exit steps.
TEST_F(GroupCommand, EveryWayOutRunsTheExitSteps) {
  struct Case {
    const char* name;
    void (*queue)();
  } cases[] = {
      {"end key", [] { end_key(); }},
      {"sub-command ends with 6", [] { menu(7); end_key(); }},
      {"another menu at the prompt", [] { menu(3, 1, 9); menu(1); }},
      {"another menu from a sub-command", [] { menu(7); menu(2, 1, 12); menu(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kq_dialogue_reset();
    C_mltmi_mistrv(0);
    c.queue();
    EXPECT_EQ(C_fkgp3_maingp(), 1);
    expect_balanced();
    EXPECT_GE(trace_count("C_fkgp2_grpbrt(7)"), 1);
    EXPECT_GE(trace_count("C_fkgp2_strdsp(0)"), 1);
    EXPECT_EQ(trace_count("C_fkgp1_mirror"), 0) << "a later choice ran after the way out";
    EXPECT_EQ(kq_attn_pending() <= 1, true);
  }
}

TEST_F(GroupCommand, EntryClearsTheSharedGroupFields) {
  GPCOM.w[31] = GPCOM.w[32] = 7;
  GPCOM.w[35] = GPCOM.w[1] = GPCOM.w[36] = 1;
  STRTBL.count = 3;
  STRTBL.src[0] = 13;
  end_key();
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  for (int w : {1, 31, 32, 35, 36}) EXPECT_EQ(GPCOM.w[w], 0) << w;
  EXPECT_EQ(STRTBL.count, 0);
  EXPECT_EQ(STRTBL.src[0], 0);
}

// The temporary-list rule and the flags around each KQGP1 sub-command.
TEST_F(GroupCommand, SubCommandsSeeTheirFlags) {
  GPCOM2.w[19] = 1;  // group mode for group 1
  GPCOM2.w[9] = 1;
  const struct {
    int item;
    const char* traced;
  } rows[] = {{1, "C_fkgp1_mirror tmpsel=1 trnflg=0"}, {2, "C_fkgp1_transl tmpsel=1 trnflg=0"},
              {3, "C_fkgp2_trap tmpsel=1 trnflg=0"},   {4, "C_fkgp2_abort tmpsel=1 trnflg=0"},
              {7, "C_fkgp2_grpgrp tmpsel=1 trnflg=0"}, {9, "C_fkgp1_transl2 tmpsel=1 trnflg=1"}};
  for (const auto& r : rows) {
    kq_dialogue_reset();
    menu(r.item);
    end_key();
    EXPECT_EQ(C_fkgp3_maingp(), 1);
    EXPECT_EQ(trace_count(r.traced), 1) << r.item;
    EXPECT_EQ(GPCOM2.w[17], 0) << r.item;
    EXPECT_EQ(GPCOM.w[913], 0) << r.item;
  }
  // Without group mode only trap, abort and group of groups get the temporary list.
  GPCOM2.w[19] = 0;
  kq_dialogue_reset();
  menu(1);
  end_key();
  C_fkgp3_maingp();
  EXPECT_EQ(trace_count("C_fkgp1_mirror tmpsel=0"), 1);
}

// A sub-command ending with 5 leaves its item lit: the next pass runs it without a
// prompt; an item outside 1 to 9 runs nothing and the command prompts again.
TEST_F(GroupCommand, LitItemsRunWithoutAPrompt) {
  menu(1);
  menu(2);  // mirror ends with 5: translate runs next
  menu(12);  // translate ends with 5 for item 12: nothing runs
  end_key();
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  EXPECT_EQ(trace_count("C_fkgp1_transl tmpsel"), 1);
  EXPECT_EQ(count_of(messages(), 18), 2);  // the first prompt and the one after item 12
}

TEST_F(GroupCommand, ModelFullInASubCommandPutsTheItemOut) {
  menu(6);        // attributes
  kq_gp1_next_result(100);
  menu(1, 1, 1);  // mirror, chosen in the group menu: attributes end with 5; it answers 100
  end_key();
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  const auto lines = kq::trace::lines();
  int32_t at = kq_trace_find("C_fkgp1_mirror", 0);
  ASSERT_GE(at, 0);
  const int32_t cleared = kq_trace_find("msg clear-line 2", at);
  const int32_t out = kq_trace_find("menu change 1 field 1 lit=0", at);
  const int32_t prompt = kq_trace_find("msg current/18", at);
  EXPECT_GE(cleared, 0);
  EXPECT_GT(out, cleared);
  EXPECT_GT(prompt, out) << "the same sub-command ran again without a choice";
  EXPECT_EQ(trace_count("C_fkgp1_mirror"), 1);
}

TEST_F(GroupCommand, AbortWithAnEmptyGroupSetsGroupModeFirst) {
  GPCOM2.w[9] = 3;
  GPCOM2.w[11 + 3] = 0;
  menu(4);
  end_key();
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  EXPECT_EQ(C_group_grpvumod(), 1);
  EXPECT_TRUE(in_order(messages(), {18, 298}));
  EXPECT_EQ(trace_count("msg clear current/297"), 1);

  // A group with elements keeps its mode: message 297.
  C_group_setgrpmd(0, 0);
  GPCOM2.w[11 + 3] = 4;
  kq_dialogue_reset();
  menu(4);
  end_key();
  C_fkgp3_maingp();
  EXPECT_EQ(C_group_grpvumod(), 0);
  EXPECT_EQ(count_of(messages(), 297), 1);
}

// The stored display [5, 9, 5, 9, 12]: a dimension at 5, a circle at 9, a line at 12.
class StoredDisplay : public GroupTest {
 protected:
  void SetUp() override {
    GroupTest::SetUp();
    dim = make_doubles(3016, {0, 0, 1, 1}, 12);
    circle = make_circle(15, 25, 5);
    line = make_line(0, 0, 10, 0);
    for (int i = 0; i < 5; ++i) shown.push_back(make_point(i, 100));
  }
  El dim, circle, line;
  std::vector<El> shown;
};

TEST_F(StoredDisplay, PairsOfDimensionsGoCirclesStay) {
  const int32_t src[5] = {dim.p, circle.p, dim.p, circle.p, line.p};
  for (int i = 0; i < 5; ++i) {
    STRTBL.src[i] = src[i];
    STRTBL.dsp[i] = shown[i].p;
    STRTBL.aux[i] = 100 + i;
  }
  STRTBL.count = 5;
  gp3::remove_duplicates();
  EXPECT_EQ(STRTBL.count, 3);
  const int32_t want_src[3] = {circle.p, circle.p, line.p}, want_dsp[3] = {shown[1].p, shown[3].p, shown[4].p};
  const int32_t want_aux[3] = {101, 103, 104};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(STRTBL.src[i], want_src[i]) << i;
    EXPECT_EQ(STRTBL.dsp[i], want_dsp[i]) << i;
    EXPECT_EQ(STRTBL.aux[i], want_aux[i]) << i;
  }
  EXPECT_FALSE(live(shown[0]));
  EXPECT_FALSE(live(shown[2]));
  for (int i : {1, 3, 4}) EXPECT_TRUE(live(shown[i])) << i;
  EXPECT_TRUE(live(dim));
  expect_store_ok(m);
}

// Through trap with the stored display on, and with a count beyond the arrays.
TEST_F(StoredDisplay, TrapRemovesThemAndACountAbove200ReadsAs200) {
  const int32_t src[5] = {dim.p, circle.p, dim.p, circle.p, line.p};
  int32_t dsp[5];
  for (int i = 0; i < 5; ++i) dsp[i] = shown[i].p;
  kq_gp1_stored_display(5, src, dsp, nullptr);
  menu(3);
  end_key();
  EXPECT_EQ(C_fkgp3_maingp(), 1);
  EXPECT_FALSE(live(shown[0]));
  EXPECT_FALSE(live(shown[2]));
  EXPECT_TRUE(live(shown[1]));

  std::memset(&STRTBL, 0, sizeof STRTBL);
  STRTBL.src[150] = STRTBL.src[199] = line.p;
  STRTBL.dsp[150] = shown[3].p;
  STRTBL.dsp[199] = shown[4].p;
  STRTBL.count = 100000;  // read as 200: both entries are inside
  gp3::remove_duplicates();
  EXPECT_EQ(STRTBL.count, 0);
  EXPECT_FALSE(live(shown[3]));
  EXPECT_FALSE(live(shown[4]));
  expect_store_ok(m);
}

}  // namespace
