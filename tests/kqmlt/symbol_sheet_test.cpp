// Symbol-sheet state of the active model, the counters and flags, the grid element
// and the parameter resets.
#include "kq/init1.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// C_init1_intsym works out the symbol-sheet state in SYDTA from the table registered in the active
// model: where it lies, how long it is, how many entries it has and which is the first free one.
// The tests build such tables, run it and read the words of SYDTA. The others cover the grid
// element, the counters and the resets, which keep their state in shared blocks of their own.
class SymbolSheet : public ModelTest {
 protected:
  // A registered symbol table (3004) with the given entries of 4 words.
  El make_table(const std::vector<std::vector<int32_t>>& entries, int32_t block_length = -1) {
    std::vector<int32_t> data;
    for (auto& e : entries) data.insert(data.end(), e.begin(), e.end());
    // A stored block is two words longer than its data, so a length of 7 leaves 5 data words. The
    // default of -1 keeps the entries as given.
    if (block_length >= 2) data.resize(static_cast<size_t>(block_length - 2), 0);
    auto t = typerec(3004);
    El el;
    int32_t st = -1, scratch = 0;
    C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(data.size()), data.data(), &scratch, el.ep(), &st);
    EXPECT_EQ(st, 0);
    // intsym finds the table through the model header, so an element that is stored but not
    // registered would go unnoticed.
    EXPECT_EQ(C_merpl_setmdlh(3004, el.ep()), 0);
    return el;
  }
};

TEST_F(SymbolSheet, NoTableGivesNoEntriesAndFirstFreeOne) {
  open_model();
  make_point(0, 0);
  SYDTA.w[3] = 99;
  C_init1_intsym(1);
  EXPECT_EQ(SYDTA.w[0], 1500);
  EXPECT_EQ(SYDTA.w[1], 0);
  EXPECT_EQ(SYDTA.w[3], 1);
  EXPECT_EQ(SYDTA.w[16], 0);
}

TEST_F(SymbolSheet, FirstFreeEntryAndCounts) {
  open_model();
  // The entry that begins with -1 is the free one, here the third. Four entries of 4 words plus 2
  // make the block length 18.
  El t = make_table({{0, 1, 0, 0}, {5, 2, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}});
  C_init1_intsym(0);
  EXPECT_EQ(SYDTA.w[1], 4);
  EXPECT_EQ(SYDTA.w[3], 3);
  EXPECT_EQ(SYDTA.w[16], t.p);
  EXPECT_EQ(SYDTA.w[17], 18);
  EXPECT_EQ(SYDTA.w[2], 0);
}

TEST_F(SymbolSheet, AllUsedGivesCountPlusOneAndTheCountIsCapped) {
  open_model();
  make_table({{0, 1, 0, 0}, {0, 1, 0, 0}});
  C_init1_intsym(0);
  EXPECT_EQ(SYDTA.w[3], 3);
  struct Case { int32_t block_length, entries; };
  // Entries are (length - 2) / 4 rounded down: 6002 gives 1500, 5998 gives 1499 and 7 gives 1. A
  // length of 6006 would give 1501 and is held at 1500.
  for (const Case& c : {Case{6002, 1500}, Case{6006, 1500}, Case{5998, 1499}, Case{7, 1}}) {
    reset_model_state();
    open_model();
    make_table({}, c.block_length);
    C_init1_intsym(0);
    EXPECT_EQ(SYDTA.w[17], c.block_length);
    EXPECT_EQ(SYDTA.w[1], c.entries) << c.block_length;
  }
}

TEST_F(SymbolSheet, ResetBlanksTheNameUnlessKept) {
  open_model();
  auto fill = [] {
    std::memcpy(SYDTA.b + 44, "SYMBOLNAME", 10);
    SYDTA.w[4] = 7;
    SYDTA.w[5] = 8;
  };
  fill();
  C_init1_intsym(0);
  EXPECT_EQ(std::memcmp(SYDTA.b + 44, "SYMBOLNAME", 10), 0);
  // With word 22 set, even a call with argument 1 leaves the name and its values alone.
  SYDTA.w[22] = 1;
  C_init1_intsym(1);
  EXPECT_EQ(SYDTA.w[4], 7) << "keep flag set";
  SYDTA.w[22] = 0;
  C_init1_intsym(1);
  // The name field is 20 bytes, 44 to 63, and is blanked over its full width.
  EXPECT_EQ(SYDTA.b[44], ' ');
  EXPECT_EQ(SYDTA.b[63], ' ');
  EXPECT_EQ(SYDTA.w[4], 0);
  EXPECT_EQ(SYDTA.w[5], 1);
}

TEST_F(SymbolSheet, IntsymMakesTheActiveModelCurrent) {
  int32_t a = open_model();
  int32_t b = C_mltmi_miopen(kLimit, kLimit);
  // The first model opened stays active, so a is active while b is current.
  C_mltmi_micrnt(b);
  C_init1_intsym(0);
  EXPECT_EQ(MD.w[2], a);
}

TEST_F(SymbolSheet, GridElementIsCreatedAndRegistered) {
  int32_t m = open_model();
  int32_t e[2] = {0, 0}, st = -1;
  C_init1_grdint(e, &st);
  ASSERT_EQ(st, 0);
  int32_t found[2];
  ASSERT_EQ(C_meqry_getmdlh(2004, found), 0);
  EXPECT_EQ(found[1], e[1]);
  EXPECT_EQ(C_mgqry_getgt(e), 2004);
  EXPECT_EQ(C_mgqry_getshob(e), 1);
  int32_t len = 0;
  C_mgqry_retrve_l(e, 1, -2, &len);
  EXPECT_EQ(len, 92) << "the block length asked for";
  expect_store_ok(m);
  // A full model: status 100, nothing registered.
  reset_model_state();
  open_model(kLimit, 50);
  // The data limit of 50 words cannot take the block of 92, so creation fails before the element
  // is registered.
  C_init1_grdint(e, &st);
  EXPECT_EQ(st, 100);
  EXPECT_NE(C_meqry_getmdlh(2004, found), 0);
}

TEST_F(SymbolSheet, CountersFlagsAndResets) {
  EXPECT_EQ(C_init1_stsymcnt(12), 12);
  EXPECT_EQ(C_init1_gtsymcnt(), 12);
  EXPECT_EQ(KQPF3.w[74], 12);
  EXPECT_EQ(C_init1_stkqsifg(1), 1);
  EXPECT_EQ(C_init1_gtkqsifg(), 1);
  SYCOM.w[72] = 4;
  EXPECT_EQ(C_init1_gtsymint(), 4);
  KQPF2.w[60] = 9;
  EXPECT_EQ(C_init1_gtsctswp(), 9);
  EXPECT_EQ(C_init1_flgfldat(1), 1);
  EXPECT_EQ(C_init1_flgfldat(5), 1) << "5 only asks";
  EXPECT_EQ(C_init1_flgfldat(0), 0);
  EXPECT_EQ(C_init1_flgfluid(7), 0);
  LWLS2.w[1] = 100;
  C_init1_rstprm(1);
  EXPECT_EQ(LWLS2.w[1], 100) << "a line style of 100 is kept";
  C_init1_rstprm(2);
  // Argument 2 treats the word as a width: 100 is above 12 and becomes 0, while the 7 set next is
  // kept.
  EXPECT_EQ(LWLS2.w[1], 0) << "a width above 12 goes";
  LWLS2.w[1] = 7;
  TYWTH.w[15] = 3;
  C_init1_rstprm(2);
  EXPECT_EQ(LWLS2.w[1], 7);
  EXPECT_EQ(TYWTH.w[15], 0);
  SYPRM.w[22] = 5;
  C_init1_rstprm(0);
  EXPECT_EQ(SYPRM.w[22], 0);
  // setd takes byte offsets, so the two doubles lie at 0 and 8; keyreset copies them to offsets 48
  // and 56 of CMPOPT.
  kq::setd(CMPTOL, 0, 0.00286481);
  kq::setd(CMPTOL, 8, 0.001);
  FKOVY3.w[1] = 33;
  C_init1_keyreset();
  EXPECT_EQ(kq::getd(CMPOPT, 48), 0.00286481);
  EXPECT_EQ(kq::getd(CMPOPT, 56), 0.001);
  EXPECT_EQ(FKOVY3.w[7], 33);
}

}  // namespace
