// Model-size limits and the version record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqin.h"
#include "kq/kqut.h"

namespace {

struct Limits {
  int32_t header, data, unlimited, adjusted, kw, saved_header;
};

// Sets type and size before C_mdlint, which derives the limits from them, then reads the results
// back from the shared blocks. The model type stays set after the return, so a caller passing
// anything but 3 has to restore it.
Limits limits_for(int32_t size, int32_t model_type = 3) {
  C_sgldbl_chgmdtyp(model_type);
  kq::set32<24032>(V2V3MD, size);
  C_mdlint();
  return {MODEL.w[18], MODEL.w[19], kq::get32<24036>(V2V3MD), CONFG.w[12], CONFG.w[6], kq::get32<30100>(V2V3MD)};
}

}  // namespace

TEST(ModelSize, ConfiguredSizesGiveTheLimits) {
  // Sizes 16 to 999 give size * 1024 as limit and size * 2 as kw: 999 gives 1022976 and 1998. The
  // neighbours 15 and 1000, like negative and huge sizes, fall back to 16777216 and 32768 with the
  // unlimited flag set.
  struct { int32_t size; int32_t limit; int32_t unlimited; int32_t kw; } cases[] = {
      {16, 16384, 0, 32},        {999, 1022976, 0, 1998},   {512, 524288, 0, 1024},
      {15, 16777216, 1, 32768},  {1000, 16777216, 1, 32768}, {2147483647, 16777216, 1, 32768},
      {-5, 16777216, 1, 32768},
  };
  for (const auto& c : cases) {
    Limits l = limits_for(c.size);
    EXPECT_EQ(l.header, c.limit) << c.size;
    EXPECT_EQ(l.data, c.limit) << c.size;
    EXPECT_EQ(l.unlimited, c.unlimited) << c.size;
    EXPECT_EQ(l.adjusted, c.unlimited) << c.size;
    EXPECT_EQ(l.kw, c.kw) << c.size;
  }
  // These read what the last case, size -5, left in the blocks.
  EXPECT_EQ(MDL3D.w[0], 16777216);
  EXPECT_EQ(MDL3D.w[3], 1);
  EXPECT_EQ(MODEL.w[13], 7);
  EXPECT_EQ(kq::getd<16>(CONFG), 0.5);
}

TEST(ModelSize, ModelTypeOtherThanThreeIsUnlimited) {
  Limits l = limits_for(16, 1);
  EXPECT_EQ(l.header, 16777216);
  EXPECT_EQ(l.data, 16777216);
  EXPECT_EQ(l.saved_header, 16384) << "V2V3MD keeps the limits computed from the size";
  // The flag follows the size alone: 16 is in range, so it stays 0 although the type lifts the
  // limits.
  EXPECT_EQ(l.unlimited, 0);
  C_sgldbl_chgmdtyp(3);
}

TEST(VersionRecord, BytesOfTheRecord) {
  // The filler shows which bytes C_kqinf writes: text in 0 to 31, blanks in 32 to 71, nothing in
  // 72 to 79.
  std::memset(MDINF.b, 'z', sizeof MDINF.b);
  EXPECT_EQ(C_kqinf(), 400);
  EXPECT_EQ(MDINF2.w[0], 400);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MDINF.b), 32), "VERSION 4.000 WNT KQ2D F97-02-21");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MDINF.b) + 32, 40), std::string(40, ' '));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MDINF.b) + 72, 8), std::string(8, 'z')) << "not written";
  EXPECT_EQ(C_prodtype(), 40);
  EXPECT_EQ(C_gtcinf(), 81);
  EXPECT_EQ(C_init4_mstype(0), 1);
  EXPECT_EQ(C_init4_mstype(2), 2);
  EXPECT_EQ(C_init4_mstype(5), 2);
  C_init4_mstype(1);  // as the process started, for the tests after this one
}
