// Model save, restore and snapshot copy by key, and the change of the active window.
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class Backup : public ModelTest {
 protected:
  // Copies the area's whole capacity, not just its used words, so comparing two results also
  // catches a changed capacity. It is a copy because later calls rewrite the live area.
  std::vector<int32_t> area_words(int32_t model, int32_t area) {
    int32_t* a = kq_md_area(model, area);
    return std::vector<int32_t>(a, a + kq_md_capacity(model, area));
  }
  // Model numbers run from 1 to MD.w[0], and a closed model leaves a gap in that range, hence the
  // validity check before its key is read.
  int32_t models_with_key(int32_t key) {
    int32_t n = 0;
    for (int32_t m = 1; m <= MD.w[0]; ++m)
      if (kq_md_valid(m) && C_mltmi_miqatr(m, 1) == key) ++n;
    return n;
  }
};

TEST_F(Backup, SavingTwiceUnderOneKeyLeavesTheNewerCopy) {
  open_model();
  C_mltmi_miopen(kLimit, kLimit);
  int32_t m3 = C_mltmi_miopen(kLimit, kLimit);
  ASSERT_EQ(m3, 3);
  C_mltmi_micrnt(m3);
  make_point(1, 1);
  ASSERT_EQ(C_mdlut_mdlsave(3, 7001), 0);
  int32_t first = C_mltmi_mifind(7001);
  make_point(2, 2);
  ASSERT_EQ(C_mdlut_mdlsave(3, 7001), 0);
  EXPECT_EQ(models_with_key(7001), 1);
  int32_t second = C_mltmi_mifind(7001);
  EXPECT_NE(second, 0);
  // Element records are 12 words long and addressed from word 1, so 13 is the second record, which
  // only a copy made after the second point has.
  int32_t e[2] = {second, 13};
  EXPECT_EQ(C_mgqry_getgt(e), 1) << "the newer copy holds both points";
  (void)first;
}

TEST_F(Backup, RestoreGivesBackTheAreasKeyParentAndNumber) {
  int32_t a = open_model();
  C_mltmi_miattr(a, 1, 55);
  C_mltmi_miattr(a, 2, 9);
  make_line(0, 0, 5, 5);
  make_circle(1, 1, 2);
  kq_cel_add(a, 1, 314);
  C_mltmi_micsav(1, a);
  auto header = area_words(a, 0), data = area_words(a, 1);
  ASSERT_EQ(C_mdlut_mdlsave(a, 7001), 0);
  int32_t copy = C_mltmi_mifind(7001);
  // Change the model after the save: more elements, an erase, a grown area.
  make_point(3, 3);
  int32_t first[2] = {a, 1}, st = -1;
  C_mgers_erasee(first, &st);
  // Grows the data area, so the later comparison passes only if the restore brings back the saved
  // capacity as well as the words.
  C_mltmi_miexp(a, 1, 40000);
  ASSERT_EQ(C_mdlut_mdlrstr(a, 7001), 0);
  // The copy is found under 7001, yet the model must come back with its own key 55.
  EXPECT_EQ(C_mltmi_miqatr(a, 1), 55);
  EXPECT_EQ(C_mltmi_miqatr(a, 2), 9);
  EXPECT_FALSE(kq_md_valid(copy)) << "the copy's number is free again";
  EXPECT_EQ(area_words(a, 0), header);
  EXPECT_EQ(area_words(a, 1), data);
  // Two records of 12 words, the line and the circle, give 24; the point added after the save
  // would make it 36.
  EXPECT_EQ(MODEL.w[4], 24) << "working values of the saved state are live";
  EXPECT_EQ(MD4H.area, kq_md_area(a, 0));
  EXPECT_EQ(kq_cel_count(a, 1), 1);
  expect_store_ok(a);
  EXPECT_EQ(C_mdlut_mdlrstr(a, 7001), 1) << "no copy left";
}

TEST_F(Backup, TheUnitsPerInchFollowTheModelThroughCopiesAndRestores) {
  const int32_t a = open_model();
  const double feet = 304.8, metres = 39.37;
  ASSERT_EQ(C_merpl_setupi(&feet), 0);
  ASSERT_EQ(C_mdlut_mdlsave(a, 7001), 0);
  const int32_t saved = C_mltmi_mifind(7001);
  EXPECT_EQ(units_of(saved), feet) << "the backup copies the units";
  ASSERT_EQ(C_merpl_setupi(&metres), 0);
  EXPECT_EQ(units_of(saved), feet) << "the backup keeps its own";
  ASSERT_EQ(C_mdlut_mdlrstr(a, 7001), 0);
  EXPECT_EQ(units_of(a), feet) << "the restore gives back the saved units";
  double now = 0;
  C_meqry_getupi(&now);
  EXPECT_EQ(now, feet);
  // A snapshot copy has the model's units; a model opened in the copy's slot after it
  // was closed has the default, not the copy's.
  int32_t snap = 0;
  ASSERT_EQ(C_mdlut_mdlcopy(a, &snap), 0);
  EXPECT_EQ(units_of(snap), feet);
  ASSERT_EQ(C_mltmi_miclos(snap), 0);
  // The freed number is handed out again, which gives the next check its meaning: the slot last
  // held 304.8.
  EXPECT_EQ(C_mltmi_miopen(kLimit, kLimit), snap);
  EXPECT_EQ(units_of(snap), 25.4);
  // Refused units change nothing.
  for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) EXPECT_EQ(kq_store_set_model_upi(a, &bad), 1) << bad;
  EXPECT_EQ(C_merpl_setupi(nullptr), 1);
  EXPECT_EQ(kq_store_set_model_upi(999, &feet), 1) << "not an open model";
  // Model 0 is refused, yet the output is still written: now held 304.8 and becomes the default
  // 25.4.
  EXPECT_EQ(kq_store_model_upi(0, &now), 1);
  EXPECT_EQ(now, 25.4);
  EXPECT_EQ(units_of(a), feet);
}

TEST_F(Backup, RestoreReportsFailedRecordCopies) {
  int32_t a = open_model();
  kq_cel_add(a, 0, 1);
  ASSERT_EQ(C_mdlut_mdlsave(a, 7001), 0);
  // Armed only after the save, which calls C_cel_cpavall too and would otherwise take the failure.
  kq_inject_fail("C_cel_cpavall", 0);
  EXPECT_EQ(C_mdlut_mdlrstr(a, 7001), 212);
  EXPECT_EQ(C_mltmi_mifind(7001), 0) << "the copy is closed all the same";
  EXPECT_EQ(kq_cel_total(), 0);
}

TEST_F(Backup, RestoringUnderTheModelsOwnKeyChangesNothing) {
  int32_t a = open_model();
  make_point(1, 1);
  // A search for key 7001 now leads to the model itself, so the restore has no copy to take and
  // must answer 1.
  C_mltmi_miattr(a, 1, 7001);
  EXPECT_EQ(C_mdlut_mdlrstr(a, 7001), 1);
  EXPECT_TRUE(kq_md_valid(a)) << "the model is not swapped with itself and closed";
  EXPECT_EQ(C_mltmi_miqatr(a, 1), 7001);
  EXPECT_EQ(C_mdlut_mdlrstr(99, 7001), 1);
}

// A copy goes back only into the model it was saved from: not into another model, nor
// into a model opened later in the same slot.
TEST_F(Backup, RestoreGoesOnlyIntoTheModelTheCopyWasSavedFrom) {
  int32_t a = open_model();
  make_point(1, 1);
  ASSERT_EQ(C_mdlut_mdlsave(a, 7001), 0);
  int32_t copy = C_mltmi_mifind(7001);
  int32_t other = open_model();
  make_line(0, 0, 1, 1);
  auto other_data = area_words(other, 1);
  EXPECT_EQ(C_mdlut_mdlrstr(other, 7001), 1) << "another model";
  EXPECT_EQ(area_words(other, 1), other_data);
  EXPECT_EQ(C_mltmi_mifind(7001), copy) << "the copy stays";
  // The saved model closes; its slot is taken by a new drawing.
  ASSERT_EQ(C_mltmi_miclos(a), 0);
  int32_t b = open_model();
  // The number alone cannot tell b from the closed model, so the refusal below must rest on more
  // than the slot the copy was saved from.
  ASSERT_EQ(b, a) << "the slot is reused";
  make_line(5, 5, 6, 6);
  auto b_data = area_words(b, 1);
  EXPECT_EQ(C_mdlut_mdlrstr(b, 7001), 1) << "a model opened since the save";
  EXPECT_EQ(area_words(b, 1), b_data);
  EXPECT_EQ(C_mltmi_mifind(7001), copy);
  C_mltmi_miclos(copy);
  // A new save from b restores into b.
  ASSERT_EQ(C_mdlut_mdlsave(b, 7001), 0);
  make_point(9, 9);
  EXPECT_EQ(C_mdlut_mdlrstr(b, 7001), 0);
  EXPECT_EQ(area_words(b, 1), b_data);
}

TEST_F(Backup, SaveFailuresLeaveNoNewModel) {
  int32_t a = open_model();
  kq_cel_add(a, 1, 2);
  const char* calls[] = {"C_subcore_malloc", "C_cel_cpdtall", "C_cel_cpavall", "C_cel_mkpaidx"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    kq_inject_fail(call, 0);
    EXPECT_EQ(C_mdlut_mdlsave(a, 7001), 1);
    // Only the source may be open after a failed save; a copy opened before the failing step has
    // to be closed again.
    EXPECT_EQ(MD.w[1], 1);
    EXPECT_EQ(kq_cel_count(a, 1), 1);
    EXPECT_EQ(kq_cel_total(), 1) << "no records left under a closed copy";
    kq_inject_clear();
  }
  EXPECT_EQ(C_mdlut_mdlsave(77, 7001), 1);
}

TEST_F(Backup, SnapshotCopyRefusesWhileKey6000IsOpen) {
  int32_t a = open_model();
  int32_t other = C_mltmi_miopen(kLimit, kLimit);
  C_mltmi_miattr(other, 1, 6000);
  // Starts at -1 so that the 0 expected after the refusal proves the call wrote it.
  int32_t copy = -1;
  EXPECT_EQ(C_mdlut_mdlcopy(a, &copy), 1);
  EXPECT_EQ(copy, 0);
  C_mltmi_miclos(other);
  ASSERT_EQ(C_mdlut_mdlcopy(a, &copy), 0);
  EXPECT_NE(copy, 0);
  // A finished snapshot does not keep key 6000; if it did, the next copy would be refused.
  EXPECT_EQ(models_with_key(6000), 0);
  // A source with a raster work file that cannot be copied: no snapshot stays.
  KQRSTR.w[1] = 1;
  KQRSTR.w[2] = a;
  int32_t open_before = MD.w[1];
  EXPECT_EQ(C_mdlut_mdlcopy(a, &copy), 1);
  EXPECT_EQ(MD.w[1], open_before);
}

TEST_F(Backup, CutPathAndActiveWindowChange) {
  KQFILE.b[14] = 'E';
  C_mdlut_mdlopn();
  EXPECT_STREQ(reinterpret_cast<const char*>(MD.b + 28020), "E:\\KTOLVA\\MODELCUT.DAT");
  GPCOM2.w[9] = 4;
  int32_t changes = kq_dwm_changes();
  C_mdlut_ChgActive(1);
  EXPECT_EQ(GPCOM2.w[9], 4);
  C_mdlut_ChgActive(0);
  // Both calls count as a change, the one with 1 and the one with 0, hence plus two.
  EXPECT_EQ(kq_dwm_changes(), changes + 2);
}

TEST_F(Backup, RasterTableForgetsAClosedModel) {
  int32_t a = open_model();
  int32_t b = C_mltmi_miopen(kLimit, kLimit);
  // Word 1 is the number of entries, and the entries' models follow from word 2; their names lie
  // 50 bytes apart from byte 208. Closing a drops the first entry, so b moves from word 3 to word
  // 2, its name from byte 258 to 208, and the count falls from 2 to 1. Word 0 named a as well and
  // is cleared.
  KQRSTR.w[0] = a;
  KQRSTR.w[1] = 2;
  KQRSTR.w[2] = a;
  KQRSTR.w[3] = b;
  std::memcpy(KQRSTR.b + 208, "KQWK0000.RST", 13);
  std::memcpy(KQRSTR.b + 258, "KQWK0001.RST", 13);
  C_mltmi_miclos(a);
  EXPECT_EQ(KQRSTR.w[0], 0);
  EXPECT_EQ(KQRSTR.w[1], 1);
  EXPECT_EQ(KQRSTR.w[2], b);
  EXPECT_STREQ(reinterpret_cast<const char*>(KQRSTR.b + 208), "KQWK0001.RST");
}

}  // namespace
