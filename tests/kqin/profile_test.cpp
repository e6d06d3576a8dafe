// Profile values: the working values derived at start-up, the defaults for fields of
// 0, note positions, arrow codes, and the rescaling on a unit change.
#include <gtest/gtest.h>

#include <cmath>

#include "kq/blocks.h"
#include "kq/kqin.h"
#include "kq/kqincl.h"
#include "tests/platform_os/fresh_root.h"

using kq::getd;
using kq::setd;

namespace {

// Checks how C_kqprst turns the profile blocks KQPRF and KQPF2 into working values. SetUp resets
// the blocks and plants known text sizes; a test then changes a few fields, calls start(), which
// passes 3, and reads the results from TXTDF, TXTCM, DMDTA and their neighbours. The blocks are
// global, so a second call within a test works on what the first one left. The unit test relies on
// this and follows start() with calls 2 and 12.
class Profile : public ::testing::Test {
 protected:
  FreshRoot root;  // no main system file: the load-time profile is used
  void SetUp() override {
    C_cinit();
    setd<0>(KQPF2, 2.286);
    setd<8>(KQPF2, 3.2);
    setd<16>(KQPF2, 4.8);
    setd<32>(KQPF2, 2.286);
    setd<40>(KQPF2, 3.2);
    setd<48>(KQPF2, 4.8);
    setd<128>(KQPRF, 25.4);
    NTPOS.w[0] = 0;
  }
  int32_t start() {
    // The seed 99 shows up in a test if the call leaves the status unwritten.
    int32_t status = 99;
    C_kqprst(3, &status);
    return status;
  }
};

}  // namespace

TEST_F(Profile, LoadTimeProfileGivesTheTextValues) {
  EXPECT_EQ(start(), -1) << "no main system file: status -1, the steps still run";
  EXPECT_DOUBLE_EQ(getd<0>(TXTDF), 3.2);
  EXPECT_DOUBLE_EQ(getd<8>(TXTDF), 2.286);
  // The two gaps are differences of profile sizes: 3.2 - 2.286 = 0.914 here and 4.8 - 3.2 = 1.6 on
  // the next line.
  EXPECT_NEAR(getd<16>(TXTDF), 0.914, 1e-12);
  EXPECT_NEAR(getd<24>(TXTDF), 1.6, 1e-12);
  EXPECT_NEAR(getd<0>(NTSPC), -4.8, 1e-12);
  for (std::size_t off : {0u, 8u, 16u, 24u}) EXPECT_EQ(kq::getd(TXTCM, off), kq::getd(TXTDF, off));
  EXPECT_DOUBLE_EQ(getd<0>(UNITS), 25.4);
  EXPECT_DOUBLE_EQ(getd<592>(PFDEF), 1.0);
  EXPECT_DOUBLE_EQ(getd<160>(DMDTA), 3.2);
  EXPECT_DOUBLE_EQ(getd<96>(LNCOM), 2.54);
  EXPECT_EQ(PTCOM.w[0], 1);
  EXPECT_EQ(PTCOM.w[3], 1);
  EXPECT_EQ(FKOVY3.w[7], FKOVY3.w[1]);
}

TEST_F(Profile, ZeroFieldsTakeTheirDefaultsFromTheHeight) {
  setd<0>(KQPF2, 0.0);
  setd<8>(KQPF2, 0.0);
  setd<16>(KQPF2, 0.0);
  setd<48>(KQPF2, 0.0);
  start();
  // The factor applies to the height after its own default is in place: 3.2, not the 0 stored
  // above.
  EXPECT_DOUBLE_EQ(getd<0>(KQPF2), 0.714286 * 3.2);
  EXPECT_NEAR(getd<0>(KQPF2), 2.2857152, 1e-12);
  EXPECT_DOUBLE_EQ(getd<8>(KQPF2), 3.2);
  EXPECT_DOUBLE_EQ(getd<16>(KQPF2), 4.8);
  EXPECT_NEAR(getd<16>(TXTDF), 3.2 - 2.2857152, 1e-12);
  EXPECT_NEAR(getd<48>(KQPF2), 1.6, 1e-12) << "half the dimension text height";
}

TEST_F(Profile, DimensionLineGapFromThePitch) {
  start();
  // The result goes back into the field it came from: 4.8 before the call, 1.6 after it.
  EXPECT_NEAR(getd<48>(KQPF2), 1.6, 1e-12) << "4.8 - 3.2";
  EXPECT_DOUBLE_EQ(getd<32>(KQPF2), 2.286);
}

TEST_F(Profile, NotePositionsFollowWordZero) {
  NTPOS.w[1] = 11;
  NTPOS.w[2] = 22;
  NTPOS.w[3] = 33;
  // Word 0 works as a set of bits: 4 passes word 1, 1 passes word 2 and 2 passes word 3. So 7
  // passes all three and 8 none.
  struct { int32_t mode; int32_t at56, at60, at64; } cases[] = {
      {0, -1, -1, -1}, {7, 11, 22, 33}, {4, 11, -1, -1}, {2, -1, -1, 33}, {1, -1, 22, -1}, {8, -1, -1, -1}};
  for (const auto& c : cases) {
    // A position whose bit is clear is not written, so the -1 must be set again on each pass or an
    // earlier pass's value would remain.
    TXTCM.w[14] = TXTCM.w[15] = TXTCM.w[16] = -1;
    NTPOS.w[0] = c.mode;
    start();
    EXPECT_EQ(TXTCM.w[14], c.at56) << c.mode;
    EXPECT_EQ(TXTCM.w[15], c.at60) << c.mode;
    EXPECT_EQ(TXTCM.w[16], c.at64) << c.mode;
  }
}

TEST_F(Profile, ArrowCodesAndDimensionCodes) {
  // Kinds 0 to 9 have table entries; 10 and -1 lie just outside and give code 0.
  struct { int32_t kind, code; } cases[] = {{0, 0}, {1, 3}, {2, 14}, {3, 13}, {4, 1}, {5, 9},
                                             {6, 11}, {7, 31}, {8, 17}, {9, 15}, {10, 0}, {-1, 0}};
  for (const auto& c : cases) {
    KQPRF.w[46] = c.kind;
    KQPRF.w[47] = c.kind;
    start();
    EXPECT_EQ(DMDTA.w[112], c.code) << c.kind;
    EXPECT_EQ(DMDEF.w[112], c.code) << c.kind;
    EXPECT_EQ(DMCM2.w[1], c.code) << c.kind;
  }
  KQPRF.w[45] = 4;
  start();
  EXPECT_EQ(DMCM2.w[0], 0) << "a dimension code outside 0 to 3";
  KQPRF.w[45] = 2;
  KQPF2.w[15] = 7;
  DMDTA.w[3] = 5;
  start();
  EXPECT_EQ(DMCM2.w[0], 2);
  EXPECT_EQ(DMDTA.w[7], -3) << "16-bit codes widened";
  EXPECT_EQ(DMDTA.w[3], 7);
  // DMDEF is expected to hold the 5 that DMDTA had before the 7 from KQPF2 replaced it, so the
  // order of copy and overwrite matters.
  EXPECT_EQ(DMDEF.w[3], 5) << "the default keeps the value from before";
}

TEST_F(Profile, UnitChangeRescalesTheWorkingValues) {
  start();
  int32_t status = 0;
  const double height = getd<0>(TXTCM);
  C_kqprst(2, &status);  // the same unit: nothing changes
  EXPECT_EQ(getd<0>(TXTCM), height);
  setd<0>(UNITS, 1.0);   // the model now works in millimetres
  C_kqprst(2, &status);
  // The ratio of new to old factor is about 0.0394, which takes the height 3.2 to about 0.126.
  const double r = 1.0 / 25.4;
  EXPECT_NEAR(getd<0>(TXTCM), 3.2 * r, 1e-12);
  EXPECT_NEAR(getd<8>(TXTCM), 2.286 * r, 1e-12);
  EXPECT_NEAR(getd<0>(TXTDF), 3.2 * r, 1e-12) << "TXTDF follows by new / old factor";
  // Two scalings act on this one value, giving about -0.00744 instead of -0.189.
  EXPECT_NEAR(getd<0>(NTSPC), -4.8 * r * r, 1e-12) << "rescaled by r and by new / old factor";
  EXPECT_NEAR(getd<160>(DMDTA), 3.2 * r, 1e-12);
  EXPECT_NEAR(getd<48>(KQPF2), 1.6 * r, 1e-12);
  setd<0>(UNITS, 25.4);
  C_kqprst(12, &status);
  EXPECT_NEAR(getd<0>(TXTDF), 3.2, 1e-9) << "back from the profile";
}
