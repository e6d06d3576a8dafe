// Direct stores into the current model's areas: exact growth, the group list rule and
// erasing records in place.
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class DirectStore : public ModelTest {};

TEST_F(DirectStore, GrowsToExactlyTheIndexStored) {
  open_model();
  ASSERT_EQ(kq_md_store(1, 16384, 5), 0);
  EXPECT_EQ(MODEL.w[31], 16384) << "at capacity: no growth";
  ASSERT_EQ(kq_md_store(1, 16385, 6), 0);
  EXPECT_EQ(MODEL.w[31], 16385);
  EXPECT_EQ(kq_md_capacity(MD.w[2], 1), 16385);
  EXPECT_EQ(kq_md4d(16385), 6);
  EXPECT_EQ(kq_md4d(16384), 5);
  ASSERT_EQ(kq_md_store(0, 20000, 7), 0);
  EXPECT_EQ(MODEL.w[30], 20000);
  EXPECT_EQ(kq_md4h(20000), 7);
}

TEST_F(DirectStore, AFailedGrowthGivesMessageFourAndStoresNothing) {
  open_model();
  int32_t msgs = kq_subcore_msgcount(4);
  kq_inject_fail("C_subcore_realloc", 0);
  EXPECT_EQ(kq_md_store(0, 16385, 1), 212);
  EXPECT_EQ(kq_subcore_msgcount(4), msgs + 1);
  EXPECT_EQ(MODEL.w[30], 16384);
  EXPECT_EQ(kq_md_store(0, 0, 1), 300);
  C_mltmi_miclos(MD.w[2]);
  EXPECT_EQ(kq_md_store(0, 1, 1), 300) << "no current model: nothing is indexed";
}

TEST_F(DirectStore, GroupListExtensionRule) {
  struct Case { int32_t chunks, element, added; };
  const Case cases[] = {{1, 100, 1}, {2, 100, 0}, {1, 6400, 1}, {1, 13000, 2}, {2, 6401, 1},
                        {3, 6401, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chunks << " chunks, element " << c.element);
    C_group_freechain();
    while (C_group_chunks() < c.chunks) ASSERT_EQ(C_group_extend(6400 * C_group_chunks()), 0);
    ASSERT_EQ(GPCOM2.w[0], c.chunks);
    ASSERT_EQ(C_group_extend(c.element), 0);
    EXPECT_EQ(GPCOM2.w[0], c.chunks + c.added);
    EXPECT_EQ(C_group_chunks(), c.chunks + c.added) << "the chain and the count agree";
  }
  C_group_freechain();
  kq_inject_fail("C_subcore_malloc", 0);
  EXPECT_EQ(C_group_extend(100), 212);
  EXPECT_EQ(GPCOM2.w[0], 1);
}

TEST_F(DirectStore, TwoErasesInPlaceChain) {
  int32_t m = open_model();
  El a = make_point(1, 2), b = make_line(0, 0, 1, 1), c = make_point(5, 5);
  int32_t da = C_mgqry_getdtptr(a.ep());
  ASSERT_EQ(kq_md_erase(a.p), 0);
  ASSERT_EQ(kq_md_erase(c.p), 0);
  EXPECT_EQ(MODEL.w[3], c.p);
  EXPECT_EQ(kq_md4h(c.p), a.p);
  EXPECT_EQ(kq_md4h(a.p), 0);
  EXPECT_EQ(kq_md4d(da + 1), 0) << "the control word of the erased block";
  for (int k = 1; k < 12; ++k) EXPECT_EQ(kq_md4h(c.p + k), 0);
  int32_t st = 0;
  C_mgqry_ptrchk(a.ep(), &st);
  EXPECT_NE(st, 0);
  C_mgqry_ptrchk(b.ep(), &st);
  EXPECT_EQ(st, 0);
  expect_store_ok(m);
  // The store takes the chained records again, newest first.
  El d = make_point(9, 9);
  EXPECT_EQ(d.p, c.p);
  EXPECT_EQ(MODEL.w[3], a.p);
  expect_store_ok(m);
}

TEST_F(DirectStore, EraseInPlaceOfAHighElementExtendsTheGroupList) {
  open_model();
  int32_t p = 6400 * 12 + 1;  // element number 6400, in a second chunk
  ASSERT_EQ(kq_md_erase(p), 0);
  // Word p (element 6400) adds the second chunk; word p + 11 (element 6401) passes the
  // first element number of that chunk, so the rule adds a third.
  EXPECT_EQ(GPCOM2.w[0], 3);
  EXPECT_EQ(MODEL.w[30], p + 11);
}

}  // namespace
