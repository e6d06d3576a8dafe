// Part display beyond the nest walks: the one-walk show and blank (shopart), part
// contours shown and blanked with global value 10, the redraw of lines, circles and
// curves, the temporary group into the sub-group, the last-set list, and the parametric
// import options (dimensions not shown, parametric data stripped, the parameter table
// deleted).
#include <cstring>
#include <string>

#include "kq/kqgroup.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_display_switches.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_nav.h"
#include "kq/kqsy_breakup.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi_parts.h"
#include "platform/dialogue/dialogue.h"
#include "platform/os/trace.h"
#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

constexpr int32_t kHdrContour = 28;

class PartDisplayMore : public PartStructTest {
 protected:
  void TearDown() override {
    C_parts_stcontsh(0);
    C_parts_stelctsh(0);
    kq_menu_light(4, 0);
    PartStructTest::TearDown();
  }
  El member(const El& owner) {
    C_mecrt_ststoelm(owner.ep());
    return make_point(1, 1);
  }
  static int32_t psho(const El& e) { return C_mgqry_getpsho(e.ep()); }
  static int32_t shown(const El& e) { return C_mgqry_getshob(e.ep()); }
  static std::string at(const char* what, const El& e) {
    return std::string(what) + std::to_string(e.m) + ", " + std::to_string(e.p) + ")";
  }
  // A contour element of n contours (one outline each) on part p.
  El contour(const Part& p, int32_t n) {
    C_mecrt_ststoelm(V.ep());
    for (int32_t i = 0; i < n; ++i) {
      El l = make_line(0, i, 1, i);
      int32_t o[2] = {l.m, l.p}, value = 7, number = 0;
      EXPECT_EQ(C_parts_ctcont(p.h.ep(), 1, o, o, &value, &number), 0);
    }
    return El{m_, word(p.h, kHdrContour)};
  }
  static int32_t value10() {
    int32_t v = -1;
    C_parts_paglval(31, 10, &v);
    return v;
  }
};

TEST_F(PartDisplayMore, OneWalkBlankKeepsThePartAndItsOwnMembers) {
  fixture();
  El own = member(A.h), inner = member(A1.h), beside = member(B.h);
  C_mecrt_ststoelm(V.ep());
  El loose = make_line(0, 0, 1, 1);
  kq_trace_clear();
  EXPECT_EQ(C_parts_shopart(5, A.e.ep()), kBadArgument);
  EXPECT_EQ(C_parts_shopart(0, A.e.ep()), kBadArgument);
  EXPECT_EQ(kq_trace_count(), 0);  // nothing changed, nothing drawn
  EXPECT_EQ(C_parts_shopart(2, V.ep()), kNotPartElement);

  ASSERT_EQ(C_parts_shopart(2, A.e.ep()), 0);
  EXPECT_EQ(psho(A.e), 0);  // the part itself stays shown, with its own members
  EXPECT_EQ(psho(own), 0);
  EXPECT_EQ(psho(A2.e), 1);  // its nested parts and everything else are blanked
  EXPECT_EQ(psho(A1.e), 1);
  EXPECT_EQ(psho(inner), 1);
  EXPECT_EQ(psho(B.e), 1);
  EXPECT_EQ(psho(beside), 1);
  EXPECT_EQ(psho(B1.e), 1);
  EXPECT_EQ(psho(loose), 1);
  // repainted at the end: the window cleared, then redisplayed
  const int32_t clear = kq_trace_find("SSR_ssr_ClearWindow()", 0);
  ASSERT_GE(clear, 0);
  EXPECT_GT(kq_trace_find("SSR_ssr_ssr(1, 0", clear), clear);
  EXPECT_GT(clear, kq_trace_find("setpsho2(1)", 0));

  kq_trace_clear();
  ASSERT_EQ(C_parts_shopart(3, A.e.ep()), 0);  // shows without repainting
  EXPECT_EQ(psho(inner), 0);
  EXPECT_EQ(psho(loose), 0);
  EXPECT_LT(kq_trace_find("SSR_ssr_ClearWindow()", 0), 0);

  // with the dialogue's "nested parts too" lit, the nest is shown again after a blank
  kq_menu_light(4, 1);
  ASSERT_EQ(C_parts_shopart(4, A.e.ep()), 0);
  EXPECT_EQ(psho(inner), 0);
  EXPECT_EQ(psho(A1.e), 0);
  EXPECT_EQ(psho(loose), 1);
  EXPECT_EQ(psho(beside), 1);
  expect_store_ok(m_);
}

TEST_F(PartDisplayMore, ShopartRestoresTraversalContextAndClasses) {
  fixture();
  C_meoper_setvdp(V.ep(), 0, 0);
  C_mgoper_sttrvs(2, 0, 0, 0, 0, 0, 0, 0, 1);
  int32_t kind = 0, before[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&kind, before, &a, &b);
  int32_t axis[12] = {A.h.m, A.h.p, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const double turned[5] = {3, 4, 0, 1, 2};
  std::memcpy(axis + 2, turned, sizeof turned);
  C_meoper_ptrax(13, axis);
  for (int32_t mode : {2, 1}) {
    kq_menu_light(4, mode == 2 ? 1 : 0);  // the nest shown again inside the blank
    ASSERT_EQ(C_parts_shopart(mode, A.e.ep()), 0);
    int32_t after[2] = {0, 0}, axis_after[12] = {};
    C_meqry_getvdp(&kind, after, &a, &b);
    EXPECT_EQ(after[1], before[1]);
    C_meoper_ptrax(11, axis_after);
    EXPECT_EQ(std::memcmp(axis, axis_after, sizeof axis), 0);
  }
  // only class 2 is still in force: a member walk of V meets the line, not the parts
  C_mecrt_ststoelm(V.ep());
  El l = make_line(0, 0, 2, 0);
  C_meqry_stnexte(V.ep());
  El prev, next;
  ASSERT_EQ(C_mgqry_nexte(prev.ep(), next.ep()), 0);
  EXPECT_EQ(next.p, l.p);
  C_mgoper_rstrvs();
}

TEST_F(PartDisplayMore, ContourShownBlankedAndDrawnMemberByMember) {
  fixture();
  // no contour: 2022 and the window is not cleared
  kq_trace_clear();
  EXPECT_EQ(C_parts_shocnt(A.h.ep()), kNothingToShow);
  EXPECT_LT(kq_trace_find("SSR_ssr_ClearWindow()", 0), 0);
  EXPECT_EQ(C_parts_gtcontsh(), 0);
  EXPECT_EQ(C_parts_shocnt(A.e.ep()), kNotPartHeader);
  EXPECT_EQ(C_parts_resetcnt(A.e.ep()), kNotPartHeader);

  El c = contour(A, 3);
  C_mgrpl_sho(2, c.ep());
  kq_trace_clear();
  ASSERT_EQ(C_parts_shocnt(A.h.ep()), 0);
  EXPECT_EQ(shown(c), 1);
  EXPECT_EQ(C_parts_gtcontsh(), 1);
  const int32_t clear = kq_trace_find("SSR_ssr_ClearWindow()", 0);
  ASSERT_GE(clear, 0);
  EXPECT_GT(kq_trace_find("sho(1)", clear), clear);  // cleared first, then shown

  // blanked again: value 10 kept, state reset, repainted, then committed
  int32_t seven = 7;
  C_parts_paglval(21, 10, &seven);
  kq_trace_clear();
  ASSERT_EQ(C_parts_resetcnt(A.h.ep()), 0);
  EXPECT_EQ(shown(c), 0);
  EXPECT_EQ(C_mgqry_getbrtb(c.ep()), 0);  // the commit changes no state of a contour
  EXPECT_EQ(value10(), 7);
  EXPECT_EQ(C_parts_gtcontsh(), 0);
  const int32_t blank = kq_trace_find("sho(2)", 0), repaint = kq_trace_find("SSR_ssr_ssr(1, 0", 0);
  ASSERT_GE(blank, 0);
  EXPECT_GT(repaint, blank);
  EXPECT_GT(kq_trace_find("sho(11)", repaint), repaint);
  // with the state off, nothing
  kq_trace_clear();
  EXPECT_EQ(C_parts_resetcnt(A.h.ep()), 0);
  EXPECT_EQ(kq_trace_count(), 0);
}

TEST_F(PartDisplayMore, AllContoursDrawnThroughValue10AndBlanked) {
  fixture();
  El ca = contour(A, 2), cb = contour(B, 3);
  kq_trace_clear();
  EXPECT_EQ(C_parts_rstcntal(), 0);  // all-contours state off: nothing
  EXPECT_EQ(kq_trace_count(), 0);
  ASSERT_EQ(C_parts_shocntal(), 0);
  EXPECT_EQ(value10(), 0);
  EXPECT_EQ(C_parts_gtelctsh(), 1);
  EXPECT_EQ(C_parts_gtcontpk(), 0);
  auto draws = [](const El& c) {
    int32_t n = 0;
    const std::string line = at("SSR_ssr_ssr(5, 0, ", c);
    for (int32_t i = kq_trace_find(line.c_str(), 0); i >= 0; i = kq_trace_find(line.c_str(), i + 1)) ++n;
    return n;
  };
  EXPECT_EQ(word(ca, 0), 2);
  EXPECT_EQ(draws(ca), 2);  // one redisplay per contour member
  EXPECT_EQ(draws(cb), 3);

  kq_trace_clear();
  ASSERT_EQ(C_parts_rstcntal(), 0);
  EXPECT_EQ(shown(ca), 0);
  EXPECT_EQ(shown(cb), 0);
  EXPECT_EQ(C_parts_gtelctsh(), 0);
  EXPECT_EQ(C_parts_gtcontsh(), 0);
  EXPECT_EQ(value10(), 0);
  // each blanked and committed at once, the window repainted after all
  const int32_t commit = kq_trace_find("sho(11)", kq_trace_find("sho(2)", 0));
  ASSERT_GE(commit, 0);
  EXPECT_GT(kq_trace_find("SSR_ssr_ClearWindow()", 0), kq_trace_find("sho(11)", commit + 1));
}

TEST_F(PartDisplayMore, OutlineRedrawTakesLinesCirclesAndCurvesOnly) {
  model();
  V = container(3005);
  C_mecrt_ststoelm(V.ep());
  El pt = make_point(0, 0), line = make_line(0, 0, 1, 0), circle = make_circle(0, 0, 1);
  El poly = make_doubles(21, {2, 0, 0, 1, 1});
  C_mgoper_sttrvs(1, 0, 0, 0, 0, 0, 0, 0, 1);
  kq_trace_clear();
  ASSERT_EQ(C_parts_shcntorg(), 0);
  EXPECT_LT(kq_trace_find(at("SSR_ssr_ssr(5, 0, ", pt).c_str(), 0), 0);
  const int32_t l = kq_trace_find(at("SSR_ssr_ssr(5, 0, ", line).c_str(), 0);
  EXPECT_GE(l, 0);
  EXPECT_GE(kq_trace_find(at("SSR_ssr_ssr(5, 0, ", circle).c_str(), 0), l);
  EXPECT_GE(kq_trace_find(at("SSR_ssr_ssr(5, 0, ", poly).c_str(), 0), l);
  EXPECT_LT(kq_trace_find(at("SSR_ssr_ssr(5, 0, ", V).c_str(), 0), 0);
  // the caller's classes are back: a walk of V meets the point only
  C_meqry_stnexte(V.ep());
  El prev, next;
  ASSERT_EQ(C_mgqry_nexte(prev.ep(), next.ep()), 0);
  EXPECT_EQ(next.p, pt.p);
  C_mgoper_rstrvs();
}

TEST_F(PartDisplayMore, TemporaryGroupIntoSubGroupAndLastSetList) {
  fixture();
  C_mecrt_ststoelm(V.ep());
  El l = make_line(0, 0, 1, 0);
  // a composite: a curve owning two components
  El comp = make_doubles(21, {2, 0, 0, 1, 1});
  C_mecrt_ststoelm(comp.ep());
  El c1 = make_point(0, 0), c2 = make_point(1, 1);
  C_group_cltmplst();
  C_group_sbclrtmp();
  C_group_addtmp(l.ep());
  C_group_addtmp(comp.ep());
  C_group_addtmp(A.e.ep());
  ASSERT_EQ(C_parts_cpysbtmp(), 0);
  EXPECT_EQ(C_group_sbinqtmp(l.ep()), 1);
  EXPECT_EQ(C_group_sbinqtmp(A.e.ep()), 1);
  EXPECT_EQ(C_group_sbinqtmp(comp.ep()), 0);  // the composite goes in as its components
  EXPECT_EQ(C_group_sbinqtmp(c1.ep()), 1);
  EXPECT_EQ(C_group_sbinqtmp(c2.ep()), 1);
  C_group_sbclrtmp();
  C_group_cltmplst();

  // the last-set list: the pieces of a part broken up, blanked and shown
  C_mecrt_ststoelm(A1.h.ep());
  make_line(0, 0, 3, 0);
  ASSERT_EQ(C_fksy1_ccvvtt(A1.e.ep()), 0);
  El first;
  ASSERT_EQ(C_mgqry_lst2nx(El().ep(), first.ep()), 0);
  EXPECT_EQ(C_parts_lstnxssr(3), kBadArgument);
  ASSERT_EQ(C_parts_lstnxssr(2), 0);
  EXPECT_EQ(shown(first), 0);
  ASSERT_EQ(C_parts_lstnxssr(1), 0);
  EXPECT_EQ(shown(first), 1);
}

TEST_F(PartDisplayMore, DimensionsOfAnImportedPartNotShown) {
  fixture();
  const int32_t other = open_model();
  C_mltmi_miactv(other);
  C_mecrt_ststoelm(A.h.ep());
  El dim{m_, 0};
  {
    auto t = typerec(3015);
    int32_t w[4] = {0, 0, 0, 0}, scratch = 0, st = -1;
    C_mgcrt_stoelm_l(t.data(), 4, w, &scratch, dim.ep(), &st);
    ASSERT_EQ(st, 0);
  }
  C_mecrt_ststoelm(dim.ep());
  El leader = make_line(0, 0, 1, 0);
  C_mecrt_ststoelm(A.h.ep());
  El plain = make_line(0, 1, 1, 1);
  kq_trace_clear();
  ASSERT_EQ(C_parts_dimnsho(A.e.ep()), 0);
  EXPECT_EQ(shown(dim), 0);
  EXPECT_EQ(shown(leader), 0);  // with its components
  EXPECT_EQ(shown(plain), 1);
  EXPECT_EQ(MD.active, other);  // the active model is back
  EXPECT_EQ(C_parts_dimnsho(V.ep()), kNotPartElement);
}

TEST_F(PartDisplayMore, StripTurnsParametricKindsAndDropsTheConstraintTable) {
  fixture();
  Part g = part(21, V), l = part(20, V), gl = part(11, V);
  C_mecrt_ststoelm(g.h.ep());
  El table = make_point(0, 0), marked = make_point(1, 1);
  kq_pdu_set_table(table.ep());
  kq_pdu_mark(marked.ep(), 2, 1);
  kq_trace_clear();
  ASSERT_EQ(C_parts_strip(g.e.ep()), 0);
  int32_t k = 0;
  EXPECT_EQ((C_parts_ckpakind(g.e.ep(), &k), k), 11);
  EXPECT_EQ((C_parts_ckphkind(g.h.ep(), &k), k), 11);
  EXPECT_FALSE(live(table));
  EXPECT_EQ(C_pdu_qrycsp(0, marked.ep()), 0);  // parametric data freed
  const int32_t mfree = kq_trace_find("C_pdu_mfree()", 0);
  EXPECT_GE(mfree, 0);
  EXPECT_GT(kq_trace_find("C_pdu_cptfree()", mfree), mfree);
  ASSERT_EQ(C_parts_strip(l.e.ep()), 0);
  EXPECT_EQ((C_parts_ckpakind(l.e.ep(), &k), k), 10);
  EXPECT_EQ((C_parts_ckphkind(l.h.ep(), &k), k), 10);
  ASSERT_EQ(C_parts_strip(gl.e.ep()), 0);  // a plain global part keeps its kind
  EXPECT_EQ((C_parts_ckpakind(gl.e.ep(), &k), k), 11);
  expect_store_ok(m_);
}

TEST_F(PartDisplayMore, ParameterTableSymbolDeletedFromThePart) {
  fixture();
  auto symbol = [&](const El& owner, const char* name) {
    C_mecrt_ststoelm(owner.ep());
    std::vector<int32_t> w(12, 0);
    El s;
    int32_t st = -1, scratch = 0;
    auto t = typerec(2002);
    C_mgcrt_stoelm_l(t.data(), 12, w.data(), &scratch, s.ep(), &st);
    EXPECT_EQ(st, 0);
    El att;
    C_mecrt_makatt(s.ep(), KQ_SYMBOL_NAME_NUMBER, name, 20, 0, att.ep(), &st);
    EXPECT_EQ(st, 0);
    return s;
  };
  El table = symbol(A.h, "KQ_PARAMETER_TABLE  "), other = symbol(A.h, "KQ_PARAMETER_TABLE 2"),
     outside = symbol(B.h, "KQ_PARAMETER_TABLE  ");
  ASSERT_EQ(C_parts_notable(A.e.ep()), 0);
  EXPECT_FALSE(live(table));
  EXPECT_TRUE(live(other));
  EXPECT_TRUE(live(outside));  // only inside the part
  expect_store_ok(m_);
}

}  // namespace
