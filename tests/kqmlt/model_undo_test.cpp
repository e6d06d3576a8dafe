// The model save and restore around a paste: the restore gives the saved model (not
// whichever is active by then) its elements back, under a key no other save uses, so a
// cut model beside it stays whole; a failed save keeps the older copy.
#include <gtest/gtest.h>

#include "kq/kqut.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class ModelUndo : public ModelTest {
 protected:
  static int32_t gt_at(int32_t model, int32_t pos) {
    const int32_t e[2] = {model, pos};
    return C_mgqry_getgt(e);
  }
  static std::vector<int32_t> area_words(int32_t model, int32_t area) {
    int32_t* w = kq_md_area(model, area);
    return std::vector<int32_t>(w, w + kq_md_capacity(model, area));
  }
  static int32_t keyed(int32_t key) {
    int32_t n = 0;
    for (int32_t m = 1; m <= 1000; ++m)
      if (kq_md_valid(m) && C_mltmi_miqatr(m, 1) == key) ++n;
    return n;
  }
};

TEST_F(ModelUndo, RestoreGivesTheSavedModelItsElementsBackAndLeavesTheCutModel) {
  int32_t a = open_model();
  make_line(0, 0, 5, 5);
  ASSERT_EQ(C_mdlut_mdlsave(a, 5112), 0);  // a cut model beside the undo copy
  int32_t cut = C_mltmi_mifind(5112);
  int32_t b = open_model();
  make_point(9, 9);
  C_mltmi_miactv(a);
  const int32_t end_before = MODEL.w[4];
  const auto header = area_words(a, 0), data = area_words(a, 1);
  ASSERT_EQ(C_fkgp1_restmdl(1), 0);
  ASSERT_EQ(C_fkgp1_restmdl(1), 0) << "a second save replaces the first";
  EXPECT_EQ(keyed(KQ_UNDO_KEY), 1);
  // The paste adds elements and erases one, then fails; meanwhile b became active.
  make_circle(1, 1, 2);
  make_point(3, 3);
  int32_t first[2] = {a, 1}, st = -1;
  C_mgers_erasee(first, &st);
  C_mltmi_miactv(b);
  ASSERT_EQ(C_fkgp1_restmdl(2), 0);
  EXPECT_EQ(keyed(KQ_UNDO_KEY), 0) << "the copy is closed";
  C_mltmi_miactv(a);
  EXPECT_EQ(MODEL.w[4], end_before);
  EXPECT_EQ(area_words(a, 0), header) << "the erased line is back, the pasted ones gone";
  EXPECT_EQ(area_words(a, 1), data);
  expect_store_ok(a);
  EXPECT_EQ(gt_at(b, 1), 1) << "the model active at the restore is untouched";
  ASSERT_TRUE(kq_md_valid(cut));
  EXPECT_EQ(C_mltmi_miqatr(cut, 1), 5112);
  EXPECT_EQ(gt_at(cut, 1), 2);
  EXPECT_EQ(C_fkgp1_restmdl(2), 1) << "nothing left to restore";
}

TEST_F(ModelUndo, RefusalsChangeNothing) {
  EXPECT_EQ(C_fkgp1_restmdl(1), 1) << "no model";
  EXPECT_EQ(C_fkgp1_restmdl(2), 1) << "no copy";
  int32_t a = open_model();
  make_point(1, 1);
  C_mltmi_miactv(a);
  for (int32_t mode : {0, 3, -1}) EXPECT_EQ(C_fkgp1_restmdl(mode), 1) << mode;
  EXPECT_EQ(keyed(KQ_UNDO_KEY), 0);
  ASSERT_EQ(C_fkgp1_restmdl(1), 0);
  int32_t older = C_mltmi_mifind(KQ_UNDO_KEY);
  // A save that cannot copy the model keeps the older copy.
  kq_inject_fail("C_cel_mkpaidx", 0);
  EXPECT_EQ(C_fkgp1_restmdl(1), 1);
  kq_inject_clear();
  EXPECT_EQ(C_mltmi_mifind(KQ_UNDO_KEY), older);
  EXPECT_EQ(keyed(KQ_UNDO_KEY), 1);
  // The saved model closed: the restore refuses and the copy stays for its owner.
  C_mltmi_miclos(a);
  EXPECT_EQ(C_fkgp1_restmdl(2), 1);
  EXPECT_EQ(C_mltmi_mifind(KQ_UNDO_KEY), older);
}

}  // namespace
