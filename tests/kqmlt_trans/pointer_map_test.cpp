// The old-to-new pointer map and the pointer stack of the transfer.
#include <gtest/gtest.h>

#include <vector>

#include "kq/kqtrans.h"
#include "src/kqmlt/trans/transfer_heap.h"

namespace {

using kq::trans::heap_fail_after;

// Drives the transfer's pointer map and pointer stack through their op-coded calls, with Map and
// Stack below wrapping one op per method. Both structures live in the library and not in these
// wrappers, so their contents outlast a test; each test therefore starts with a reset or a
// release. Allocation failures are injected with heap_fail_after to check the statuses and what
// survives them.
struct Map {
  int32_t record(int32_t model, int32_t old_pos, int32_t new_pos) {
    int32_t o[2] = {model, old_pos}, n[2] = {model, new_pos}, e = -1;
    C_trans_modptr(1, o, n, &e);
    return e;
  }
  std::pair<int32_t, int32_t> translate(int32_t model, int32_t old_pos, int32_t* error) {
    // The result starts at {-1, -1}, so a pair that comes back equal to the input was written by
    // the call.
    int32_t o[2] = {model, old_pos}, n[2] = {-1, -1};
    C_trans_modptr(2, o, n, error);
    return {n[0], n[1]};
  }
  int32_t reset() {
    int32_t e = -1;
    C_trans_modptr(0, nullptr, nullptr, &e);
    return e;
  }
};

TEST(PointerMap, GrowsBy200AndTranslatesRecordedPairs) {
  Map m;
  ASSERT_EQ(m.reset(), 0);
  EXPECT_EQ(kq::trans::pointer_map_capacity(), 200);
  // Old positions run 1, 13, 25 and so on. The first 200 pairs fill the starting capacity, and the
  // 201st forces the growth to 400.
  for (int32_t k = 0; k < 201; ++k) ASSERT_EQ(m.record(2, 1 + 12 * k, 5000 + 12 * k), 0);
  EXPECT_EQ(kq::trans::pointer_map_capacity(), 400);
  EXPECT_EQ(kq::trans::pointer_map_count(), 201);
  int32_t e = -1;
  // The pair recorded after the growth: 2401 translates to 7400.
  EXPECT_EQ(m.translate(2, 1 + 12 * 200, &e), std::make_pair(2, 5000 + 12 * 200));
  EXPECT_EQ(e, 0);
  // The very first pair must survive the move to the larger arrays.
  EXPECT_EQ(m.translate(2, 1, &e), std::make_pair(2, 5000));
  EXPECT_EQ(e, 0);
  // Unknown position: given back, error 1.
  EXPECT_EQ(m.translate(2, 7, &e), std::make_pair(2, 7));
  EXPECT_EQ(e, 1);
  // Another model: refused, not recorded, not translated.
  EXPECT_EQ(m.record(3, 7, 9), 1);
  EXPECT_EQ(kq::trans::pointer_map_count(), 201);
  m.translate(3, 1, &e);
  EXPECT_EQ(e, 1);
  // Reset empties the map; the first pair fixes the model again.
  ASSERT_EQ(m.reset(), 0);
  EXPECT_EQ(kq::trans::pointer_map_capacity(), 200);
  EXPECT_EQ(m.translate(3, 1, &e), std::make_pair(3, 1));
  EXPECT_EQ(e, 1);
  EXPECT_EQ(m.record(3, 1, 13), 0);
  EXPECT_EQ(m.translate(3, 1, &e), std::make_pair(3, 13));
  EXPECT_EQ(e, 0);
  int32_t o[2] = {3, 1}, n[2] = {0, 0};
  C_trans_modptr(7, o, n, &e);  // unknown op: nothing, error 0
  EXPECT_EQ(e, 0);
  EXPECT_EQ(n[1], 0);
}

TEST(PointerMap, AllocationFailuresGiveErrorOne) {
  Map m;
  heap_fail_after(1);  // the second array of the reset
  EXPECT_EQ(m.reset(), 1);
  // The failed reset leaves no usable map, so recording and translating both give error 1 until a
  // reset succeeds.
  EXPECT_EQ(kq::trans::pointer_map_capacity(), 0);
  EXPECT_EQ(m.record(1, 1, 1), 1);
  int32_t e = 0;
  m.translate(1, 1, &e);
  EXPECT_EQ(e, 1);

  ASSERT_EQ(m.reset(), 0);
  for (int32_t k = 0; k < 200; ++k) ASSERT_EQ(m.record(1, 1 + 12 * k, k), 0);
  // The map is full at 200 pairs, so the next record has to allocate, and 0 makes that first
  // allocation fail.
  heap_fail_after(0);  // growth to 400
  EXPECT_EQ(m.record(1, 9999, 1), 1);
  EXPECT_EQ(kq::trans::pointer_map_count(), 200);
  EXPECT_EQ(m.record(1, 9999, 1), 0);  // memory is back
  m.translate(1, 9999, &e);
  EXPECT_EQ(e, 0);
  heap_fail_after(-1);
}

// Pushing and popping return a status and report the new depth through the second argument, while
// get and set pass a 1-based index in that same place.
struct Stack {
  int32_t push(int32_t v, int32_t* depth) { return C_trans_stoptr(1, depth, &v); }
  int32_t pop(int32_t* depth) { return C_trans_stoptr(2, depth, nullptr); }
  int32_t get(int32_t index) {
    int32_t v = -1;
    C_trans_stoptr(3, &index, &v);
    return v;
  }
  void set(int32_t index, int32_t v) { C_trans_stoptr(4, &index, &v); }
  void release() { C_trans_stoptr(9, nullptr, nullptr); }
};

TEST(PointerStack, BlocksOf4096EntriesAreChainedAndReleased) {
  Stack s;
  s.release();
  int32_t depth = 0;
  // One entry more than a block holds, so entry 4097 sits alone in the second block.
  for (int32_t k = 1; k <= 4097; ++k) ASSERT_EQ(s.push(12 * k + 1, &depth), 0);
  EXPECT_EQ(depth, 4097);
  EXPECT_EQ(kq::trans::pointer_stack_blocks(), 2);
  EXPECT_EQ(s.get(4097), 12 * 4097 + 1);
  EXPECT_EQ(s.get(4096), 12 * 4096 + 1);
  EXPECT_EQ(s.get(1), 13);
  // An index outside 1 to the depth reads as 0, both above the top and at 0.
  EXPECT_EQ(s.get(4098), 0);
  EXPECT_EQ(s.get(0), 0);
  s.set(4097, 55);
  s.set(9999, 66);  // above the count: nothing
  EXPECT_EQ(s.get(4097), 55);
  // This pop empties the second block, which is given back at once.
  ASSERT_EQ(s.pop(&depth), 0);
  EXPECT_EQ(depth, 4096);
  EXPECT_EQ(kq::trans::pointer_stack_blocks(), 1);
  EXPECT_EQ(s.get(4096), 12 * 4096 + 1);
  // Down to empty: the first block stays and serves the next push.
  for (int32_t k = 0; k < 4096; ++k) ASSERT_EQ(s.pop(&depth), 0);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(kq::trans::pointer_stack_blocks(), 1);
  // Popping an empty stack returns 1, whether its first block is still held, as here, or was
  // released, as at the end.
  EXPECT_EQ(s.pop(&depth), 1);
  ASSERT_EQ(s.push(42, &depth), 0);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(s.get(1), 42);
  s.release();
  EXPECT_EQ(kq::trans::pointer_stack_blocks(), 0);
  EXPECT_EQ(s.pop(&depth), 1);
}

// The depth is not limited to a 16-bit count.
TEST(PointerStack, HoldsMoreThan32767Entries) {
  Stack s;
  s.release();
  int32_t depth = 0;
  for (int32_t k = 1; k <= 40000; ++k) ASSERT_EQ(s.push(k, &depth), 0);
  EXPECT_EQ(depth, 40000);
  EXPECT_EQ(s.get(32768), 32768);
  EXPECT_EQ(s.get(40000), 40000);
  s.release();
}

TEST(PointerStack, NoMemoryGivesTwoAndLeavesTheStackUnchanged) {
  Stack s;
  s.release();
  int32_t depth = 0;
  // With no block held, even the first push must allocate, so it is the one that fails.
  heap_fail_after(0);
  EXPECT_EQ(s.push(1, &depth), 2);
  EXPECT_EQ(kq::trans::pointer_stack_blocks(), 0);
  for (int32_t k = 1; k <= 4096; ++k) ASSERT_EQ(s.push(k, &depth), 0);
  // Entry 4096 filled the block, so the next push needs a second one.
  heap_fail_after(0);
  EXPECT_EQ(s.push(4097, &depth), 2);
  EXPECT_EQ(depth, 4096);
  EXPECT_EQ(s.get(4097), 0);
  // The injected failure hits one allocation only, so the same push now succeeds and the value
  // lands at 4097.
  EXPECT_EQ(s.push(4097, &depth), 0);
  EXPECT_EQ(s.get(4097), 4097);
  heap_fail_after(-1);
  s.release();
}

}  // namespace
