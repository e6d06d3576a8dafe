// Part display: the part-show state over a nest (hollow parts keep their content),
// highlighting through the highlight service, the sub-group, and the order of the
// redisplay calls.
#include <cstring>

#include "kq/kqgroup.h"
#include "kq/kqparts_nav.h"
#include "platform/os/trace.h"
#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

class PartDisplayTest : public PartStructTest {
 protected:
  El member(const Part& p) {
    C_mecrt_ststoelm(p.h.ep());
    return make_point(1, 1);
  }
};

TEST_F(PartDisplayTest, BlankingKeepsHollowContent) {
  fixture();
  El a1_point = member(A1), a_point = member(A), a2_point = member(A2);
  Part deep = part(10, A2.h);
  El deep_point = member(deep);
  C_mgrpl_chghlw(A2.e.ep(), 1);  // A2 hollow
  kq_trace_clear();
  ASSERT_EQ(C_parts_shospart(2, A.e.ep()), 0);
  EXPECT_EQ(C_mgqry_getpsho(A.e.ep()), 1);
  EXPECT_EQ(C_mgqry_getpsho(a_point.ep()), 1);
  EXPECT_EQ(C_mgqry_getpsho(a1_point.ep()), 1);
  EXPECT_EQ(C_mgqry_getpsho(A2.e.ep()), 1);        // the hollow part's element is blanked
  EXPECT_EQ(C_mgqry_getpsho(a2_point.ep()), 0);    // its content is left
  EXPECT_EQ(C_mgqry_getpsho(deep.e.ep()), 0);      // and its nest
  EXPECT_EQ(C_mgqry_getpsho(deep_point.ep()), 0);
  // the whole part redrawn blanked first, drawn at the end
  const int32_t first = kq_trace_find("SSR_ssr_ssr(5, 1", 0);
  EXPECT_GE(first, 0);
  EXPECT_GT(kq_trace_find("SSR_ssr_ssr(5, 0", first), first);
  ASSERT_EQ(C_parts_shospart(1, A.e.ep()), 0);
  EXPECT_EQ(C_mgqry_getpsho(a1_point.ep()), 0);
  EXPECT_EQ(C_parts_shospart(3, A.e.ep()), kBadArgument);
  EXPECT_EQ(C_parts_shopart2(5, A.e.ep()), kBadArgument);
  EXPECT_EQ(C_mgqry_getpsho(A.e.ep()), 0);  // nothing changed
  expect_store_ok(m_);
}

TEST_F(PartDisplayTest, ShowAndBlankHeaderByHeader) {
  fixture();
  El p = member(A1);
  kq_trace_clear();
  ASSERT_EQ(C_parts_shopart2(2, A.e.ep()), 0);
  EXPECT_EQ(C_mgqry_getpsho(p.ep()), 1);
  EXPECT_EQ(C_mgqry_getpsho(A1.e.ep()), 1);
  char line[64];
  std::snprintf(line, sizeof line, "SSR_ssr_ssr(5, 1, %d, %d)", p.m, p.p);
  EXPECT_GE(kq_trace_find(line, 0), 0);
  kq_trace_clear();
  ASSERT_EQ(C_parts_shopart2(3, A.e.ep()), 0);  // shows without redisplay
  EXPECT_EQ(C_mgqry_getpsho(p.ep()), 0);
  EXPECT_LT(kq_trace_find("SSR_ssr_ssr(5", 0), 0);
}

TEST_F(PartDisplayTest, WindowRedisplayOrder) {
  kq_trace_clear();
  C_parts_wdwssr(0x30001);
  const int32_t clear = kq_trace_find("SSR_ssr_ClearWindow()", 0);
  EXPECT_GE(clear, 0);
  EXPECT_GT(kq_trace_find("SSR_ssr_ssr(1, 0", clear), clear);
  kq_trace_clear();
  C_parts_wdwssr(0x30002);  // another low half: nothing
  C_parts_wdwssr(0x10001);
  EXPECT_LT(kq_trace_find("SSR_ssr_ssr(1", 0), 0);
  EXPECT_GE(kq_trace_find("SSR_ssr_ClearWindow()", 0), 0);
}

TEST_F(PartDisplayTest, HighlightingMembersAndSubGroup) {
  fixture();
  El p = member(A1);
  C_meoper_setvdp(V.ep(), 0, 0);
  kq_trace_clear();
  C_parts_paelmbrt(2, 0, A1.h.ep());
  EXPECT_EQ(C_mgqry_getbrtb(p.ep()), 1);
  EXPECT_EQ(C_mgqry_getbrtb(A1.e.ep()), 0);  // the part element itself is not brightened
  C_parts_paelmbrt(1, 2, A1.h.ep());         // class 2 does not match a local part
  EXPECT_EQ(C_mgqry_getbrtb(p.ep()), 1);
  // the sub-group: highlighted, then cleared back to normal
  C_group_sbclrtmp();
  ASSERT_EQ(C_parts_addsbtmp(A1.e.ep()), 0);
  C_parts_clrtmppa();
  EXPECT_EQ(C_mgqry_getbrtb(p.ep()), 0);
  int32_t state = 9;
  C_group_sbchktmp(&state);
  EXPECT_EQ(state, 0);
  // brtparts: in the current view 0, elsewhere 21 and nothing highlighted
  EXPECT_EQ(C_parts_brtparts(2, A.e.ep()), 0);
  EXPECT_EQ(C_mgqry_getbrtb(A.e.ep()), 1);
  El w = container(3005);
  Part far = part(10, w);
  EXPECT_EQ(C_parts_brtparts(2, far.e.ep()), kNotPartElement);
  EXPECT_EQ(C_mgqry_getbrtb(far.e.ep()), 0);
  EXPECT_EQ(C_parts_brtparts(3, A.e.ep()), kBadArgument);
}

}  // namespace
