// Parts global values, system flags and the parts system start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqincl.h"
#include "kq/kqparts1.h"
#include "platform/os/trace.h"
#include "tests/platform_os/fresh_root.h"

// Global values, display texts, flags and the start phases all work on process-wide blocks
// (PARTSC2, PARTSLIB, PARTSSYS, IOBF2), so what one step stores the next can read. In
// C_parts_paglval calls, 21 stores from the buffer and 31 reads into it. The start tests run
// C_parts_initsysr under a FreshRoot: phase 1 loads the system file, phase 2 copies defaults,
// phase 3 leaves PARTSC2 alone.
TEST(PartsGlobalValues, LoadTimeValuesAndNullWrites) {
  char buf[32];
  std::memset(buf, 0, sizeof buf);
  C_parts_paglval(31, 6, buf);
  EXPECT_STREQ(buf, "PV");
  std::memset(buf, 0, sizeof buf);
  C_parts_paglval(31, 5, buf);
  EXPECT_EQ(std::string(buf), std::string(20, '?'));
  C_parts_paglval(21, 11, nullptr);
  C_parts_paglval(21, 12, nullptr);
  double d = -1;
  C_parts_paglval(31, 11, &d);
  EXPECT_EQ(d, 1.0);
  C_parts_paglval(31, 12, &d);
  EXPECT_EQ(d, 0.0);
  std::memset(buf, 'k', sizeof buf);
  C_parts_paglval(22, 4, buf);
  C_parts_paglval(31, 20, buf);
  C_parts_paglval(31, 0, buf);
  EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, 'k')) << "nothing changes";
  C_parts_paglval(31, 4, nullptr);  // a null read buffer: nothing
}

TEST(PartsGlobalValues, FixedWidthTextsAndDisplayTexts) {
  C_parts_paglval(21, 7, const_cast<char*>("LIBRARY1TOOLONG"));
  char buf[256];
  EXPECT_STREQ(C_parts_gtdspmsg(7, buf), "LIBRARY1") << "8 characters";
  // The text is 15 characters long, so a copy without the limit of 8 would leave its ninth
  // character, 'T', in this byte.
  EXPECT_EQ(PARTSLIB.b[64], 0) << "nothing past the field";
  EXPECT_STREQ(C_parts_gtdspmsg(8, buf), ".");
  EXPECT_STREQ(C_parts_gtdspmsg(10, buf), "");
  EXPECT_STREQ(C_parts_gtdspmsg(6, buf), "PV");
  EXPECT_STREQ(C_parts_gtdspmsg(0, buf), "");
  PARTSC2.b[0] = 1;
  EXPECT_STREQ(C_parts_gtdspmsg(1, buf), "") << "no volume table: an unknown volume";
  {
    // The volume byte still holds 1 from above; only the opened store turns the empty answer into
    // "V1".
    FreshRoot root(true);
    ASSERT_TRUE(root.dm_open());
    EXPECT_STREQ(C_parts_gtdspmsg(1, buf), "V1");
    PARTSC2.b[108] = 77;
    EXPECT_STREQ(C_parts_gtdspmsg(17, buf), "");
  }
}

TEST(PartsGlobalValues, Flags) {
  C_cinit();
  EXPECT_EQ(C_parts_gtvarflg(1), 1) << "the reset enables wildcard patterns";
  EXPECT_EQ(C_parts_gtvarflg(2), 0);
  IOBF2.w[10577] = 1;
  EXPECT_EQ(C_parts_gtvarflg(2), 1);
  EXPECT_EQ(C_parts_gtvarflg(3), 0);
  PARTSSYS.w[0] = 0x2021;
  EXPECT_EQ(C_parts_gtsysflg(), 0x2021);
}

TEST(PartsSystemStart, PhaseOneResultsAndTheVolumeCheck) {
  FreshRoot root(true);
  // A positive code from the reader comes out as -111, while -999 and -111 pass through unchanged.
  struct { int32_t injected; int32_t result; } cases[] = {{5, -111}, {-999, -999}, {-111, -111}};
  for (const auto& c : cases) {
    kq_fail_next("C_parts_readsysf", c.injected);
    EXPECT_EQ(C_parts_initsysr(1), c.result) << c.injected;
  }
  EXPECT_EQ(C_parts_initsysr(1), 0);
  // 0x20E0 contains bit 0x40, which is why the volume check below must appear in the trace.
  EXPECT_EQ(PARTSSYS.w[0], 0x20E0) << "the bundled file offers the parts functions";
  EXPECT_GE(kq_trace_find("call C_parts_ckdwgvol(0x30001, 1)", 0), 0) << "the library volume checked";
  // The check from the first start is still in the trace and would spoil the search for its
  // absence.
  kq_trace_clear();
  root.write("c/KTOLVA/KQPARTS3.SYS", "SYSFLAG = 0x21\nLIBVOL = 1\n");
  EXPECT_EQ(C_parts_initsysr(1), 0);
  EXPECT_EQ(PARTSSYS.w[0], 0x21);
  EXPECT_EQ(kq_trace_find("C_parts_ckdwgvol", 0), -1) << "flag 0x40 clear: no volume check";
  root.write("c/KTOLVA/KQPARTS3.SYS", "SYSFLAG = 0x40\nLIBVOL = 2\n");
  EXPECT_EQ(C_parts_initsysr(1), 0);
  EXPECT_GE(kq_trace_find("call C_parts_ckdwgvol(0x30001, 2)", 0), 0);
  root.write("c/KTOLVA/KQPARTS3.SYS", "SYSFLAG = 12x\n");
  EXPECT_EQ(C_parts_initsysr(1), -111);
  EXPECT_EQ(PARTSSYS.w[0], 0x40) << "a damaged file changes nothing";
}

TEST(PartsSystemStart, PhaseTwoCopiesTheDrawingManagerDefaults) {
  FreshRoot root;
  kq_parts_set_drmcm(4, "GRP", 3);
  kq_parts_set_drmcm(8, "C:\\PARTS", 8);
  // The old group fills all four bytes, so copying only "GRP" without its NUL would leave the last
  // 'G' behind and fail the four-byte comparison.
  C_parts_paglval(21, 2, const_cast<char*>("OLDG"));
  EXPECT_EQ(C_parts_initsysr(2), 0);
  char buf[300] = {0};
  C_parts_paglval(31, 2, buf);
  EXPECT_EQ(std::string(buf, 4), std::string("GRP\0", 4));
  EXPECT_EQ(PARTSC2.b[0], 1);
  std::memset(buf, 0, sizeof buf);
  C_parts_paglval(31, 18, buf);
  EXPECT_STREQ(buf, "C:\\PARTS");
  // The snapshot is taken after phase 2, so the comparison covers a block that already holds
  // loaded values.
  unsigned char before[sizeof PARTSC2];
  std::memcpy(before, &PARTSC2, sizeof PARTSC2);
  EXPECT_EQ(C_parts_initsysr(3), 0);
  EXPECT_EQ(std::memcmp(before, &PARTSC2, sizeof PARTSC2), 0) << "phase 3 changes nothing";
}
