// Temporary elements: mode 3 of the display call ends an element carrying the work bit
// (taken off the display and erased) and only redraws any other; the room check can be
// made to report a full model.
#include "kq/kqut.h"
#include "platform/dialogue/trace.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class StoreTemporary : public ModelTest {};

TEST_F(StoreTemporary, ModeThreeEndsATemporaryElementOnly) {
  open_model();
  El kept = make_circle(0, 0, 1), temporary = make_circle(5, 5, 0);
  ASSERT_EQ(C_mgrpl_setwrkb(1, temporary.ep()), 0);
  kq_trace_clear();
  EXPECT_EQ(C_mgrpl_sho(3, kept.ep()), 0);
  EXPECT_EQ(C_mgrpl_sho(3, temporary.ep()), 0);
  int32_t st = 1;
  C_mgqry_ptrchk(kept.ep(), &st);
  EXPECT_EQ(st, 0) << "an element without the work bit stays";
  C_mgqry_ptrchk(temporary.ep(), &st);
  EXPECT_NE(st, 0) << "the temporary element is erased";
  bool off = false;
  for (const std::string& l : kq::trace::lines())
    off = off || l.find("SSR_ssr_ssr(5, 1") != std::string::npos;
  EXPECT_TRUE(off) << "taken off the display first";
  EXPECT_NE(C_mgrpl_sho(3, temporary.ep()), 0) << "an erased element is no element";
  expect_store_ok(kept.m);
}

TEST_F(StoreTemporary, TheRoomCheckCanReportAFullModel) {
  open_model();
  int32_t st = -1;
  C_mgqry_mfulck(4, 24, &st);
  EXPECT_EQ(st, 0);
  kq_inject_fail("C_mgqry_mfulck", 0);
  C_mgqry_mfulck(4, 24, &st);
  EXPECT_EQ(st, 100);
  C_mgqry_mfulck(4, 24, &st);
  EXPECT_EQ(st, 0) << "once";
  kq_inject_clear();
}

}  // namespace
