// Failures of part creation, nest lists and erasure: nothing half made, settings put
// back, the model whole.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqvmi_erase.h"
#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

int32_t live_headers(int32_t m) {
  int32_t n = 0;
  for (int32_t p = 1; p + 11 <= MODEL.w[4]; p += 12) {
    int32_t e[2] = {m, p}, st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st == 0 && C_mgqry_getgt(e) == kPartHeaderType) ++n;
  }
  return n;
}

TEST_F(PartStructTest, CreationFailuresLeaveNothingBehind) {
  model();
  El v = container(3005);
  Part first = part(10, v);
  const double id5[5] = {0, 0, 1, 0, 1};
  // no room for header and placement element: 100 before anything is stored
  const int32_t used_h = MODEL.w[4], used_d = MODEL.w[5];
  MODEL.w[18] = used_h + 12;
  El h;
  EXPECT_EQ(C_parts_createph(1, 10, id5, h.ep()), kModelFull);
  EXPECT_EQ(MODEL.w[4], used_h);
  EXPECT_EQ(MODEL.w[5], used_d);
  EXPECT_EQ(table(), (std::vector<int32_t>{first.h.p}));
  // room for the header but not for its part element: 100, the header stays for its caller
  MODEL.w[18] = used_h + 24;
  ASSERT_EQ(C_parts_createph(1, 10, id5, h.ep()), 0);
  El pe;
  EXPECT_EQ(C_parts_createp(10, h.ep(), v.ep(), id5, pe.ep()), kModelFull);
  EXPECT_EQ(pe.p, 0);
  EXPECT_TRUE(live(h));
  EXPECT_EQ(word(h, kHdrPartElement), 0);
  C_parts_eraseph(1, h.ep());
  EXPECT_EQ(table(), (std::vector<int32_t>{first.h.p}));
  MODEL.w[18] = kLimit;
  // slot registration refused: 212, the new header erased again
  kq_inject_fail("C_cel_adpaidx", 0);
  EXPECT_EQ(C_parts_createph(1, 10, id5, h.ep()), kSystem);
  EXPECT_EQ(h.p, 0);
  EXPECT_EQ(live_headers(m_), 1);
  expect_store_ok(m_);
  Part next = part(10, v);
  EXPECT_EQ(table(), (std::vector<int32_t>{first.h.p, next.h.p}));
  EXPECT_EQ(kq_cel_gtpaidx(m_, next.h.p), 2);
  expect_store_ok(m_);
}

TEST_F(PartStructTest, NestListWithoutMemoryRestoresEverySetting) {
  model();
  El v = container(3005);
  for (int i = 0; i < 650; ++i) part(10, v);
  const std::vector<int32_t> setting(MIMG1.w, MIMG1.w + 8);
  int32_t kind = 0, ctx[2] = {0, 0}, a = 0, b = 0;
  C_meoper_setvdp(v.ep(), 3, 4);
  kq_inject_fail("C_subcore_malloc", 0);
  const int32_t rc = C_parts_gtnestpa(2, 4, v.ep(), 0);
  // chain 4 is this test's own: its first list needs new blocks
  EXPECT_EQ(rc, kSystem);
  EXPECT_LT(chain(4).size(), 651u);
  EXPECT_EQ(std::vector<int32_t>(MIMG1.w, MIMG1.w + 8), setting);
  C_meqry_getvdp(&kind, ctx, &a, &b);
  EXPECT_EQ(ctx[1], v.p);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(C_mltmi_mistrv(2), 1);  // the pushed setting was popped
  // the erasure of a part reports the list failure before erasing anything
  Part outer = part(10, v);
  for (int i = 0; i < 120; ++i) part(10, outer.h);
  C_parts_clrarea(8);
  kq_inject_fail("C_subcore_malloc", 0);
  const int32_t erc = C_parts_erasepa(1, outer.e.ep());
  kq_inject_clear();
  if (erc != 0) {  // chain 3 may hold enough blocks from earlier erasures
    EXPECT_EQ(erc, kSystem);
    EXPECT_TRUE(live(outer.h));
  }
  expect_store_ok(m_);
}

TEST_F(PartStructTest, ErasureGoesOnWhenADirectStoreFindsNoMemory) {
  model();
  El v = container(3005);
  for (int i = 0; i < 6500; ++i) make_point(i, 0);
  Part a = part(10, v);
  Part inner = part(10, a.h);
  ASSERT_GT(a.h.p / 12, kGroupChunkElements);
  ASSERT_EQ(C_parts_gtnestpa(2, 3, a.h.ep(), 0), 0);  // chain 3 has its block already
  C_parts_clrarea(8);
  C_group_freechain();  // the group list back to its first chunk
  const int32_t before = kq_subcore_msgcount(4);
  kq_inject_fail("C_subcore_malloc", 0);
  ASSERT_EQ(C_parts_erasepa(1, a.e.ep()), 0);
  kq_inject_clear();
  EXPECT_GT(kq_subcore_msgcount(4), before);
  EXPECT_FALSE(live(inner.h));
  EXPECT_FALSE(live(a.h));
  expect_store_ok(m_);
}

TEST_F(PartStructTest, StoreCallsOfErasure) {
  fixture();
  // detail check: nested containers first, the start last, each once
  ditto(R.h, RD);  // a second ditto of the same detail
  int32_t count = 0, depth = 0;
  ASSERT_EQ(C_meqry_dtpchk(3, 1, R.h.ep(), &count, nullptr, &depth), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(depth, 1);
  int32_t cell[kCellWords];
  std::vector<int32_t> order;
  for (int32_t i = 0; i < C_cel_gtcelcnt(); ++i) {
    ASSERT_EQ(C_cel_edcelinf(1, i, cell), 0);
    order.push_back(cell[0]);
    if (cell[0] == RD.p) {
      EXPECT_EQ(cell[2], 3007);
      EXPECT_EQ(cell[3], 100);
      EXPECT_EQ(cell[4], 2);
    }
  }
  EXPECT_EQ(order, (std::vector<int32_t>{RC.h.p, RD.p, R.h.p}));
  El line = make_line(0, 0, 1, 1);
  EXPECT_NE(C_meqry_dtpchk(3, 1, line.ep(), &count, nullptr, &depth), 0);
  // deleting data words: inside, at the end, out of range
  El e = make_doubles(1000, {1, 2, 3, 4, 5});
  make_point(0, 0);  // e's block is not the last
  EXPECT_EQ(C_mgers_deldat(e.ep(), 2, 1), 0);
  EXPECT_EQ(word(e, 0), [] { double d = 1; int32_t w[2]; std::memcpy(w, &d, 8); return w[0]; }());
  EXPECT_EQ(C_mgqry_getdleng(e.ep()), 8);
  expect_store_ok(m_);
  EXPECT_EQ(C_mgers_deldat(e.ep(), 1, 7), 0);  // one word: a gap
  expect_store_ok(m_);
  EXPECT_EQ(C_mgers_deldat(e.ep(), 9, 0), 300);
  EXPECT_EQ(C_merpl_chgpacnt(A.h.ep(), 1), 0);
  EXPECT_EQ(C_merpl_chgpacnt(line.ep(), 1), 150);
}

}  // namespace

namespace {

TEST_F(PartStructTest, ElementStoreModeTakesTheNextSlotWithoutTheTable) {
  model();
  El v = container(3005);
  Part first = part(10, v);
  GPCOM.w[961] = 1;
  Part second = part(10, v);
  GPCOM.w[961] = 0;
  EXPECT_EQ(table(), (std::vector<int32_t>{first.h.p}));  // not extended, not written
  EXPECT_EQ(kq_cel_gtpaidx(m_, second.h.p), 2);
  EXPECT_EQ(word(second.h, kHdrPartElement), second.e.p);
  expect_store_ok(m_);
}

}  // namespace

namespace {

TEST_F(PartStructTest, StalePointersMakeNoCycle) {
  model();
  El v = container(3005);
  Part k = part(10, v);
  Part a = part(10, k.h);
  const El stale = a.h;
  ASSERT_EQ(C_parts_erasepa(1, a.e.ep()), 0);  // a's element stays, naming the old header
  // a new part whose owner is the erased header: the new header takes that record, and
  // its part element would go into itself
  const double id5[5] = {0, 0, 1, 0, 1};
  El h, e;
  EXPECT_EQ(kq_parts_create(10, stale.ep(), id5, h.ep(), e.ep()), kBadPointer);
  EXPECT_EQ(h.p, 0);
  expect_store_ok(m_);
  // a header placed in k afterwards: the store gives an erased record back only above
  // its class's last element, so a's stale element may or may not name it; either way
  // the list holds each header once
  Part b = part(10, k.h);
  ASSERT_EQ(C_parts_gtnestpa(2, 0, v.ep(), 0), 0);
  EXPECT_EQ(chain(0), (std::vector<int32_t>{v.p, k.h.p, b.h.p}));
  expect_store_ok(m_);
}

}  // namespace
