// The composite-file mode and the composite file's detail table: a look-up starts with
// op 2, op 1 gives the entry of a source detail and its use count, the count is written
// back; unknown sources, bad ops and removed entries answer 1.
#include <gtest/gtest.h>

#include "kq/kqut.h"

TEST(CompositeFile, ModeAndDetailTable) {
  kq_fkflcm_cleardtl();
  EXPECT_EQ(C_fkflcm_gtcmpmod(), 0) << "off until set";
  kq_fkflcm_setcmpmod(1);
  EXPECT_EQ(C_fkflcm_gtcmpmod(), 1);
  kq_fkflcm_setcmpmod(0);

  ASSERT_EQ(kq_fkflcm_putdtl(49, 301), 0);
  EXPECT_EQ(kq_fkflcm_putdtl(0, 5), 1);
  int32_t pair[2] = {7, 7}, a = 3, b = 3, entry[2] = {0, 0}, n = -1;
  ASSERT_EQ(C_fkflcm_gtdtlary(2, pair, &a, &b), 0);
  EXPECT_EQ(pair[0] + pair[1] + a + b, 0);
  pair[1] = 49;
  ASSERT_EQ(C_fkflcm_gtdtlary(1, pair, entry, &n), 0);
  EXPECT_EQ(entry[0], 49);
  EXPECT_EQ(entry[1], 301);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(C_fkflcm_stdtlary(1, pair, entry, n + 1), 0);
  EXPECT_EQ(kq_fkflcm_dtluses(49), 1);

  pair[1] = 50;
  EXPECT_EQ(C_fkflcm_gtdtlary(1, pair, entry, &n), 1) << "no entry";
  EXPECT_EQ(C_fkflcm_stdtlary(1, pair, entry, 1), 1);
  EXPECT_EQ(C_fkflcm_gtdtlary(3, pair, entry, &n), 1) << "no such op";
  EXPECT_EQ(C_fkflcm_gtdtlary(1, nullptr, entry, &n), 1);
  ASSERT_EQ(kq_fkflcm_putdtl(49, 0), 0);
  EXPECT_EQ(kq_fkflcm_dtluses(49), -1) << "removed";
  kq_fkflcm_cleardtl();
}
