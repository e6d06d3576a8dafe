// Symbol-sheet preparation and the symbol copy: a model without a symbol table, a
// table with entries in use, and a symbol the active model already has (reused without
// reading the symbol library). Also the writer's "no sets" switch, which leaves out
// ditto, part, symbol and annotation elements.
#include "tests/kqmlt_xfer/xfer_fixture.h"

namespace {
int g_library_reads = 0;
}

extern "C" void C_fksy1_getsy2(int32_t, int32_t, int32_t, int32_t, const char*, int32_t* model,
                               int32_t* status) {
  ++g_library_reads;
  *model = 0;
  *status = 300;
}

namespace xfer {
namespace {

class SymbolCopy : public XferTest {
 protected:
  void SetUp() override {
    XferTest::SetUp();
    use_storage(Storage::Memory);
    g_library_reads = 0;
  }
};

TEST_F(SymbolCopy, AModelWithoutSymbolTableGivesOneAndClearsTheFlag) {
  int32_t m = open_model();
  ASSERT_EQ(C_mltmi_miactv(m), 0);
  C_init1_intsym(0);
  SMTRN.w[0] = SMTRN.w[1] = 7;
  EXPECT_EQ(C_trans_dtsset(), 1);
  EXPECT_EQ(SMTRN.w[0], 0);
  EXPECT_EQ(SMTRN.w[1], 0);
}

TEST_F(SymbolCopy, UsedEntriesSetTheFlagAndUnusedOnesAreErased) {
  int32_t m = open_model();
  target(m, 0);
  int32_t tab = add(3004, 0, {0, 4, 9, 1, 0, 5, 6, 0});
  const int32_t te[2] = {m, tab};
  ASSERT_EQ(C_merpl_setmdlh(3004, te), 0);
  ASSERT_EQ(C_mltmi_miactv(m), 0);
  C_init1_intsym(0);
  EXPECT_EQ(C_trans_dtsset(), 0);
  EXPECT_EQ(SMTRN.w[0], 1);
  EXPECT_EQ(SMTRN.w[1], 2);
  EXPECT_EQ(C_meqry_gtssydat(1, 2), 0);  // entry 2 had no use: erased
  EXPECT_EQ(C_meqry_gtssydat(0, 2), 4);
}

TEST_F(SymbolCopy, ASymbolTheActiveModelHasIsReusedWithoutALibraryRead) {
  int32_t m = open_model();
  target(m, 0);
  int32_t tab = add(3004, 0, {0, 4, 9, 1});
  const int32_t te[2] = {m, tab};
  ASSERT_EQ(C_merpl_setmdlh(3004, te), 0);
  ASSERT_EQ(C_mltmi_miactv(m), 0);
  C_init1_intsym(0);
  int32_t page = 4, number = 9, index = 0, result = -1;
  C_trans_getsym(1, 0, &page, &number, &index, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(SYDTA.w[2], 1);
  EXPECT_EQ(g_library_reads, 0);
  EXPECT_EQ(SYDTA.w[26], 0);  // the copy flag is cleared at the end

  page = 5;  // a symbol the model does not have, and no library page for it
  C_trans_getsym(1, 0, &page, &number, &index, &result);
  EXPECT_EQ(result, 9);
  EXPECT_EQ(g_library_reads, 0);
}

TEST_F(SymbolCopy, NoSetsLeavesOutPlacementsSymbolsAndAnnotationSets) {
  int32_t s = open_model();
  target(s, 0);
  int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
  target(s, view);
  std::vector<int32_t> placement(12, 0);
  add(2001, 0, placement);
  add(2003, 0, placement);
  add(2002, 0, placement);
  add(2002, 1, placement);
  add(2002, 2, placement);
  add(2, 0, doubles({0, 1, 0, 0, 1}));
  SMTRN.w[0] = 1;
  C_mltmi_micrnt(s);
  iobf2_word(kNoset) = 1;
  int32_t cell = 0;
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  ASSERT_EQ(C_trans_mbxmark(&cell), 0);
  const int32_t v[2] = {s, view};
  C_meqry_stnexte(v);
  ASSERT_EQ(C_trans_mbxput(1, v), 0);
  ASSERT_EQ(C_trans_mbxclose(2), 0);
  iobf2_word(kNoset) = 0;
  SMTRN.w[0] = 0;
  int32_t t = open_model();
  target(t, 0);
  int32_t tv = add(3005, 0, std::vector<int32_t>(32, 0));
  target(t, tv);
  ASSERT_EQ(C_trans_mbxopen(2), 0);
  cell = 0;
  C_trans_mbxskip(&cell);
  const int32_t tve[2] = {t, tv};
  ASSERT_EQ(C_trans_mbxget(1, tve), 0);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
  C_mltmi_micrnt(t);
  auto got = members(t, tv);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].gt, 2002);
  EXPECT_EQ(got[0].sgt, 2);
  EXPECT_EQ(got[1].gt, 2);
}

}  // namespace
}  // namespace xfer
