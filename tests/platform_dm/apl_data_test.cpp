// A drawing's application data in the drawing manager's store: pieces started and
// appended, read at offsets, the long and short forms kept apart, names bounded and
// bound as parameters, failures injected at a call, and no store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kq/kqnet.h"
#include "platform/os/fail.h"
#include "support/dm_store.h"

TEST(AplData, PiecesFormsAndBounds) {
  kqtest::DmStore store;
  ASSERT_TRUE(store.open());
  // Bytes with zeros in them, in two pieces; a name with a quote is just a name.
  const char first[] = {'a', 0, 'b'}, second[] = {0, 0, 'c', 'd'};
  const char* name = "O'NEIL;DROP";
  ASSERT_EQ(C_apl_putadt(1, 2, 3, 4, name, 7, 0, first, 3), 0);
  ASSERT_EQ(C_apl_putadt(1, 2, 3, 4, name, 7, 1, second, 4), 0);
  int32_t length = 0;
  ASSERT_EQ(C_apl_getlen(1, 2, 3, 4, name, 7, &length), 0);
  EXPECT_EQ(length, 7);
  char buf[8] = {};
  int32_t got = 0;
  ASSERT_EQ(C_apl_getadt(1, 2, 3, 4, name, 7, 2, 4, buf, &got), 0);
  EXPECT_EQ(got, 4);
  EXPECT_EQ(std::memcmp(buf, "b\0\0c", 4), 0);
  ASSERT_EQ(C_apl_getadt(1, 2, 3, 4, name, 7, 6, 16, buf, &got), 0);
  EXPECT_EQ(got, 1);
  // Another key, another form: other data.
  EXPECT_NE(C_apl_getlen(1, 2, 3, 4, name, 8, &length), 0);
  EXPECT_NE(C_apl_c_getlen(1, 4, name, 7, &length), 0);
  // A first piece replaces the data; a following piece of data never started is refused.
  ASSERT_EQ(C_apl_putadt(1, 2, 3, 4, name, 7, 0, "z", 1), 0);
  ASSERT_EQ(C_apl_getlen(1, 2, 3, 4, name, 7, &length), 0);
  EXPECT_EQ(length, 1);
  EXPECT_NE(C_apl_putadt(1, 2, 3, 4, name, 9, 1, "z", 1), 0);
  EXPECT_NE(C_apl_putadt(1, 2, 3, 4, name, 9, 2, "z", 1), 0);
  // Short form: keys 1 and 4, the converted name.
  char converted[KQ_APL_NAME_MAX + 1];
  ASSERT_EQ(C_dwio_exosnm(1, "raster.data", converted), 0);
  EXPECT_STREQ(converted, "RASTER.DATA");
  ASSERT_EQ(C_apl_c_putadt(5, 6, converted, 1, 0, "xy", 2), 0);
  ASSERT_EQ(C_apl_c_getlen(5, 6, converted, 1, &length), 0);
  EXPECT_EQ(length, 2);
  ASSERT_EQ(C_apl_c_deladt(5, 6, converted, 1), 0);
  EXPECT_NE(C_apl_c_getlen(5, 6, converted, 1, &length), 0);
  EXPECT_EQ(store.query("SELECT count(*) FROM apl_data"), "1");
  // Names: 27 characters pass, 28 are refused (never cut), also by the conversion.
  const std::string n27(27, 'N'), n28(28, 'N');
  EXPECT_EQ(C_apl_putadt(1, 2, 3, 4, n27.c_str(), 7, 0, "a", 1), 0);
  EXPECT_NE(C_apl_putadt(1, 2, 3, 4, n28.c_str(), 7, 0, "a", 1), 0);
  std::memset(converted, 'x', sizeof converted);
  EXPECT_EQ(C_dwio_exosnm(1, n28.c_str(), converted), 1);
  EXPECT_STREQ(converted, "");
  EXPECT_EQ(C_dwio_exosnm(2, "A", converted), 1);
  // Failures injected at the n-th call; a short read on request.
  kq_fail_nth("C_apl_getadt", 2, -2);
  ASSERT_EQ(C_apl_getadt(1, 2, 3, 4, n27.c_str(), 7, 0, 1, buf, &got), 0);
  EXPECT_EQ(got, 1);
  ASSERT_EQ(C_apl_getadt(1, 2, 3, 4, n27.c_str(), 7, 0, 1, buf, &got), 0);
  EXPECT_EQ(got, 0);
  kq_fail_next("C_apl_putadt", 0);
  EXPECT_NE(C_apl_putadt(1, 2, 3, 4, n27.c_str(), 7, 0, "a", 1), 0);
  kq_fail_clear();
}

TEST(AplData, NoStoreNoData) {
  int32_t length = 5;
  EXPECT_NE(C_apl_getlen(1, 2, 3, 4, "A", 7, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_NE(C_apl_putadt(1, 2, 3, 4, "A", 7, 0, "a", 1), 0);
}
