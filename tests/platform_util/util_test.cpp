// Utility stand-ins: the core allocator with failure injection, the handle-backed
// slot words, the group list chain and the per-model cell records.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kq/blocks.h"
#include "kq/handle.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/md_slot.h"
#include "platform/os/fail.h"

namespace {

TEST(Subcore, InjectedFailuresFireOnceAfterTheGivenCalls) {
  kq_inject_clear();
  kq_inject_fail("C_subcore_malloc", 2);
  void* a = C_subcore_malloc(8);
  void* b = C_subcore_malloc(8);
  void* c = C_subcore_malloc(8);
  void* d = C_subcore_malloc(8);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  std::free(a);
  std::free(b);
  std::free(d);
  void* e = C_subcore_malloc(4);
  kq_inject_fail("C_subcore_realloc", 0);
  EXPECT_EQ(C_subcore_realloc(e, 64), nullptr);
  void* f = C_subcore_realloc(e, 64);  // the block given to the failed call is intact
  ASSERT_NE(f, nullptr);
  std::free(f);
  kq_fail_next("C_subcore_malloc", 0);  // armed through the common failure list
  EXPECT_EQ(C_subcore_malloc(8), nullptr);
  int32_t before = kq_subcore_msgcount(4);
  C_subcore_msgflg(4);
  EXPECT_EQ(kq_subcore_msgcount(4), before + 1);
}

TEST(SlotWords, AddressesLiveInHandlesAndFollowAMove) {
  const int32_t n = 999;
  int32_t* slot = kq_md_slotw(n);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(slot) - MD.b, 20 + 28 * 998);
  uint32_t handles = kq_handle_count();
  int x = 0, y = 0;
  ASSERT_EQ(kq_md_setaddr(n, 2, &x), 0);
  EXPECT_EQ(kq_md_area(n, 0), reinterpret_cast<int32_t*>(&x));
  EXPECT_NE(slot[2], 0);
  kq_md_moved(n, 0, &y);
  EXPECT_EQ(kq_md_area(n, 0), reinterpret_cast<int32_t*>(&y));
  EXPECT_EQ(kq_handle_count(), handles + 1);
  kq_md_setaddr(n, 2, nullptr);
  EXPECT_EQ(slot[2], 0);
  EXPECT_EQ(kq_handle_count(), handles);
  EXPECT_EQ(kq_md_valid(0), 0);
  EXPECT_EQ(kq_md_valid(1001), 0);
}

TEST(GroupChain, ChunksAreChainedByHandlesBothWays) {
  C_group_freechain();
  ASSERT_EQ(C_group_extend(20000), 0);  // ((20000 - 6400) / 6400) + 1 = 3 chunks
  EXPECT_EQ(GPCOM2.w[0], 4);
  const auto* first = reinterpret_cast<const GroupChunk*>(GPLIST.b);
  const auto* second = static_cast<const GroupChunk*>(kq_handle_get(static_cast<uint32_t>(first->fwd)));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(kq_handle_get(static_cast<uint32_t>(second->back)), first);
  int32_t fwd;
  std::memcpy(&fwd, GPLIST.b + 4804, 4);
  EXPECT_EQ(fwd, first->fwd) << "forward link at byte 4804";
  EXPECT_EQ(second->planes[3][199], 0u);
  EXPECT_EQ(C_group_chunks(), 4);
  C_group_freechain();
  EXPECT_EQ(C_group_chunks(), 1);
  EXPECT_EQ(GPCOM2.w[0], 1);
}

TEST(CellRecords, CopyReplacesTheReceiversRecordsAndFailsWhole) {
  C_cel_frcel(1);
  C_cel_frcel(2);
  kq_cel_add(1, 0, 10);
  kq_cel_add(1, 0, 11);
  kq_cel_add(2, 0, 99);
  EXPECT_EQ(C_cel_cpavall(2, 1), 0);
  EXPECT_EQ(kq_cel_count(2, 0), 2);
  kq_inject_fail("C_cel_cpdtall", 0);
  kq_cel_add(1, 1, 5);
  EXPECT_EQ(C_cel_cpdtall(2, 1), 1);
  EXPECT_EQ(kq_cel_count(2, 1), 0);
  C_cel_fravall(2);
  EXPECT_EQ(kq_cel_count(2, 0), 0);
  C_cel_frcel(1);
  C_cel_frcel(2);
  EXPECT_EQ(kq_cel_total(), 0);
}

// Mode 0 of the active-view information: the index-th active view of the current
// model (from 1), its position in word 0 and the index in word 1; an index beyond the
// count (or below 1) finds nothing and leaves the record zero.
TEST(CellRecords, ActiveViewInformationByIndexStopsAtTheCount) {
  const int32_t keep = MD.current;
  C_cel_frcel(3);
  MD.current = 3;
  kq_cel_add(3, 0, 13);
  kq_cel_add(3, 0, 25);
  kq_cel_add(4, 0, 37);  // another model's view is not counted
  const int32_t positions[2] = {13, 25};
  for (int32_t index = -1; index <= 4; ++index) {
    SCOPED_TRACE(index);
    int32_t rec[8], st = -1;
    for (int32_t& w : rec) w = -7;
    const bool found = index == 1 || index == 2;
    EXPECT_EQ(C_cel_gtavinf(0, index, rec, &st), found ? 0 : 1);
    EXPECT_EQ(st, found ? 0 : 1);
    EXPECT_EQ(rec[0], found ? positions[index - 1] : 0);
    EXPECT_EQ(rec[1], found ? index : 0);
    for (int w = 2; w < 8; ++w) EXPECT_EQ(rec[w], 0) << w;
  }
  MD.current = keep;
  C_cel_frcel(3);
  C_cel_frcel(4);
}

}  // namespace
