// Part edits: elements copied into and out of parts with their shown state, the
// element-copy flag and inheritance switches around the copy, a copy failure leaving
// everything as it was; translation of a part with its nest and contour; parametric kind
// from the members; set and attribute unlinking; composites erased member by member;
// hidden-line elements; the axis marks of active parts.
#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts_display_switches.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi_parts.h"
#include "kq/kqvmi_paste.h"
#include "platform/os/trace.h"
#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

class PartEdit : public PartStructTest {
 protected:
  static double dbl(const El& e, int32_t i) {
    int32_t w[2] = {0, 0};
    C_mgqry_retrve_l(e.ep(), 2, 2 * i, w);
    double d = 0;
    std::memcpy(&d, w, sizeof d);
    return d;
  }
  static int32_t kind(const El& pe) {
    int32_t k = 0;
    C_parts_ckpakind(pe.ep(), &k);
    return k;
  }
  static int32_t hkind(const El& h) {
    int32_t k = 0;
    C_parts_ckphkind(h.ep(), &k);
    return k;
  }
  int32_t context() {
    int32_t kind = 0, c[2] = {0, 0}, a = 0, b = 0;
    C_meqry_getvdp(&kind, c, &a, &b);
    return c[1];
  }
  int32_t target() {
    int32_t t[2] = {0, 0};
    C_meqry_gtstoelm(t);
    return t[1];
  }
};

TEST_F(PartEdit, ElementIntoAndOutOfAPartTakesItsShownState) {
  fixture();
  C_meoper_setvdp(V.ep(), 0, 0);
  C_mecrt_ststoelm(V.ep());
  El shown_line = make_line(0, 0, 1, 0), hidden_line = make_line(0, 1, 1, 1);
  C_mgrpl_sho(2, hidden_line.ep());
  C_styl2_stinhert(4, 1);
  El e = shown_line;
  ASSERT_EQ(C_parts_addelem(1, A.e.ep(), e.ep()), 0);
  EXPECT_NE(e.p, shown_line.p);
  EXPECT_EQ(C_mgqry_getvwptr(e.ep()), A.h.p);      // the copy lies in the part's header
  EXPECT_EQ(C_mgqry_getshob(e.ep()), 1);           // shown like the element was
  EXPECT_EQ(C_mgqry_getshob(shown_line.ep()), 0);  // which stays, blanked
  EXPECT_EQ(dbl(e, 2), dbl(shown_line, 2));        // identity placements
  EXPECT_EQ(SETAT.w[1], 0);
  EXPECT_EQ(C_styl2_gtinhert(4), 1);  // switches put back
  EXPECT_EQ(target(), V.p);
  El h = hidden_line;
  ASSERT_EQ(C_parts_addelem(1, A.e.ep(), h.ep()), 0);
  EXPECT_EQ(C_mgqry_getshob(h.ep()), 0);
  // mode 2: no show handling
  El plain = make_line(0, 2, 1, 2), p2 = plain;
  ASSERT_EQ(C_parts_addelem(2, A.e.ep(), p2.ep()), 0);
  EXPECT_EQ(C_mgqry_getshob(plain.ep()), 1);

  // out again: into the current view
  El out = e;
  ASSERT_EQ(C_parts_rmelem(1, A.e.ep(), out.ep()), 0);
  EXPECT_EQ(C_mgqry_getvwptr(out.ep()), V.p);
  EXPECT_EQ(C_mgqry_getshob(out.ep()), 1);
  EXPECT_EQ(context(), V.p);
  // an element of a part nested in the given part does not lie directly in it
  C_mecrt_ststoelm(A1.h.ep());
  El deep = make_point(5, 5), d2 = deep;
  EXPECT_EQ(C_parts_rmelem(1, A.e.ep(), d2.ep()), kNotInPart);
  EXPECT_EQ(d2.p, deep.p);
  expect_store_ok(m_);
}

TEST_F(PartEdit, CompositesAndDimensionsCarryTheirMembersShownState) {
  fixture();
  C_meoper_setvdp(V.ep(), 0, 0);
  C_mecrt_ststoelm(V.ep());
  // a curve with components: each component's state goes to the copy's component
  El curve = make_doubles(15, {0, 0, 0, 0}, 0);
  C_mecrt_ststoelm(curve.ep());
  El on = make_line(0, 0, 1, 0), off = make_line(1, 0, 2, 0);
  C_mgrpl_sho(2, off.ep());
  El c = curve;
  ASSERT_EQ(C_parts_addelem(1, A.e.ep(), c.ep()), 0);
  El c_on, c_off;
  ASSERT_EQ(C_meqry_splchk(c.ep(), 0, c_on.ep()), 0);
  ASSERT_EQ(C_meqry_splchk(c.ep(), 1, c_off.ep()), 0);
  EXPECT_EQ(C_mgqry_getshob(c_on.ep()), 1);
  EXPECT_EQ(C_mgqry_getshob(c_off.ep()), 0);
  EXPECT_EQ(C_mgqry_getshob(on.ep()), 0);  // the source's components blanked
  // a dimension (3011 and up) through the element utility flag, with its components
  C_mecrt_ststoelm(V.ep());
  El dim;
  {
    auto t = typerec(3016);
    int32_t w[4] = {0, 0, 0, 0}, scratch = 0, st = -1;
    C_mgcrt_stoelm_l(t.data(), 4, w, &scratch, dim.ep(), &st);
    ASSERT_EQ(st, 0);
  }
  C_mecrt_ststoelm(dim.ep());
  El leg = make_line(0, 5, 1, 5);
  El d = dim;
  ASSERT_EQ(C_parts_addelem(1, A.e.ep(), d.ep()), 0);
  El d_leg;
  ASSERT_EQ(C_meqry_splchk(d.ep(), 0, d_leg.ep()), 0);
  EXPECT_EQ(C_mgqry_getshob(d.ep()), 1);
  EXPECT_EQ(C_mgqry_getshob(d_leg.ep()), 1);
  EXPECT_EQ(C_mgqry_getshob(dim.ep()), 0);
  EXPECT_EQ(C_mgqry_getshob(leg.ep()), 0);
  expect_store_ok(m_);
}

TEST_F(PartEdit, ElementEditRefusalsAndCopyFailure) {
  fixture();
  C_meoper_setvdp(V.ep(), 0, 0);
  C_mecrt_ststoelm(V.ep());
  // a composite curve of sub type 2 is left alone
  El offset = make_doubles(15, {0, 0, 0, 0}, 2), o2 = offset;
  const int32_t end = MODEL.w[4];
  EXPECT_EQ(C_parts_addelem(1, A.e.ep(), o2.ep()), 0);
  EXPECT_EQ(o2.p, offset.p);
  EXPECT_EQ(MODEL.w[4], end);  // no copy made
  El l = make_line(0, 0, 1, 0), l2 = l;
  EXPECT_EQ(C_parts_addelem(1, V.ep(), l2.ep()), kNotPartElement);
  // another model's element: 10; the part's model not active: 1
  const int32_t other = open_model();
  El far(other, 0);
  C_mecrt_ststoelm(El(other, 0).ep());
  far = make_point(0, 0);
  El f2 = far;
  C_mltmi_micrnt(m_);
  EXPECT_EQ(C_parts_addelem(1, A.e.ep(), f2.ep()), kBadArgument);
  C_mltmi_miactv(other);
  EXPECT_EQ(C_parts_addelem(1, A.e.ep(), l2.ep()), kBadPointer);
  C_mltmi_miactv(m_);
  // the copy refused: 100, element and store target as they were, flag back to 0
  C_mecrt_ststoelm(V.ep());
  kq_inject_fail("C_mgrpl_trelem", 0);
  EXPECT_EQ(C_parts_addelem(1, A.e.ep(), l2.ep()), kModelFull);
  EXPECT_EQ(l2.p, l.p);
  EXPECT_EQ(C_mgqry_getshob(l.ep()), 1);
  EXPECT_EQ(target(), V.p);
  EXPECT_EQ(SETAT.w[1], 0);
  EXPECT_EQ(context(), V.p);
  expect_store_ok(m_);
}

TEST_F(PartEdit, TranslationMovesTheNestCurvesFirstAndTheContour) {
  fixture();
  C_mecrt_ststoelm(A.h.ep());
  El line = make_line(0, 0, 1, 0);  // y = 0
  El curve = make_doubles(21, {2, 0, 0, 1, 0});
  C_mecrt_ststoelm(A1.h.ep());
  El deep = make_point(1, 2);
  C_mecrt_ststoelm(B.h.ep());
  El elsewhere = make_point(1, 2);
  const double from[5] = {0, 0, 1, 0, 1}, to[5] = {10, 20, 1, 0, 1};
  C_parts_stmodelm(0);
  C_mgoper_sttrvs(1, 0, 0, 0, 0, 0, 0, 0, 1);
  El out;
  ASSERT_EQ(C_parts_translpa(A.e.ep(), from, to, out.ep()), 0);
  EXPECT_EQ(out.p, A.e.p);
  EXPECT_DOUBLE_EQ(dbl(deep, 0), 11);  // the nested part's members too
  EXPECT_DOUBLE_EQ(dbl(deep, 1), 22);
  EXPECT_DOUBLE_EQ(dbl(elsewhere, 0), 1);  // nothing outside the nest
  EXPECT_DOUBLE_EQ(dbl(curve, 1), 10);     // the polyline's first point
  EXPECT_DOUBLE_EQ(dbl(curve, 2), 20);
  // the line a x + b y = c with (a, b) = (0, 1) moved up by 20
  EXPECT_DOUBLE_EQ(dbl(line, 1) * dbl(line, 2), 20);
  EXPECT_EQ(C_parts_gtmovepa(), 0);
  EXPECT_EQ(C_parts_gtmodelm(), 0);
  EXPECT_EQ(C_parts_gethead(3) == 0 || kq_parts_rec(C_parts_gethead(3))->pos == 0, true);
  C_mecrt_ststoelm(V.ep());
  El after = make_point(0, 0);  // the caller's class 1 is back in force
  C_meqry_stnexte(V.ep());
  El prev, next;
  ASSERT_EQ(C_mgqry_nexte(prev.ep(), next.ep()), 0);
  EXPECT_EQ(next.p, after.p);
  C_mgoper_rstrvs();
  EXPECT_EQ(C_parts_translpa(V.ep(), from, to, out.ep()), kNotPartElement);
  expect_store_ok(m_);
}

TEST_F(PartEdit, ParametricKindFollowsTheMembers) {
  fixture();
  C_mecrt_ststoelm(A.h.ep());
  El m1 = make_point(0, 0);
  struct Case {
    int32_t count, qualifies, from, to;
  } cases[] = {
      {2, 0, 10, 20},  // more than one constraint
      {1, 1, 10, 20},  // one that qualifies
      {1, 0, 20, 10},  // one that does not: no parametric member
      {0, 0, 20, 10},  // the last parametric member gone
      {1, 1, 11, 21},  // global parts the same way
      {0, 0, 21, 11},
      {2, 0, 30, 30},  // a reference part's kind never changes
  };
  for (const Case& c : cases) {
    C_mgrpl_chgsgt(A.e.ep(), c.from);
    C_mgrpl_chgsgt(A.h.ep(), c.from);
    kq_pdu_mark(m1.ep(), c.count, c.qualifies);
    ASSERT_EQ(C_parts_chparmpa(A.e.ep()), 0);
    EXPECT_EQ(kind(A.e), c.to) << c.count << "/" << c.qualifies << " from " << c.from;
    EXPECT_EQ(hkind(A.h), c.to);
  }
  EXPECT_EQ(C_parts_chparmpa(A.h.ep()), kNotPartElement);
  kq_pdu_mark(m1.ep(), 1, 0);
  EXPECT_EQ(C_parts_chparmvw(A.h.ep()), 1);
  EXPECT_EQ(C_parts_chparmvw(B.h.ep()), 0);
}

TEST_F(PartEdit, SetAttributesAndAttributeElementsUnlinked) {
  fixture();
  C_mecrt_ststoelm(V.ep());
  El e = make_line(0, 0, 1, 0), keep = make_line(0, 1, 1, 1);
  El s1, s2;
  int32_t scratch = 0, st = -1;
  C_mecrt_makset(3011, 3, 2, &scratch, s1.ep(), &st);
  C_mecrt_makset(3011, 3, 2, &scratch, s2.ep(), &st);
  for (const El* s : {&s1, &s2}) {
    C_merpl_addmem(s->ep(), 1, 0, e.ep(), &st);
    C_merpl_addmem(s->ep(), 1, 0, keep.ep(), &st);
  }
  El a1, a2;
  C_mecrt_makatt(e.ep(), 3, "ONE", 3, 0, a1.ep(), &st);
  C_mecrt_makatt(e.ep(), 4, "TWO", 3, 0, a2.ep(), &st);
  C_merpl_addatt(a1.ep(), 1, 0, keep.ep(), &st);
  ASSERT_EQ(C_meqry_attcnt(e.ep()), 2);
  ASSERT_EQ(C_parts_rmsetatr(e.ep()), 0);
  El par;
  EXPECT_NE(C_mgqry_getpar(e.ep(), 1, 1, par.ep()), 0);
  EXPECT_EQ(C_meqry_attcnt(e.ep()), 0);
  EXPECT_EQ(C_mgqry_getatptr(e.ep()), 0);
  EXPECT_EQ(C_meqry_attcnt(keep.ep()), 1);  // the other carrier keeps its attribute
  EXPECT_EQ(C_mgqry_getpar(keep.ep(), 1, 2, par.ep()), 0);
  EXPECT_TRUE(live(a1));
  EXPECT_FALSE(live(a2));  // an attribute element left with no carrier goes
  EXPECT_EQ(C_parts_rmsetatr(El(m_, 7).ep()), kSetUnlink);
  expect_store_ok(m_);
}

TEST_F(PartEdit, CompositeErasedMemberByMember) {
  fixture();
  C_mecrt_ststoelm(V.ep());
  El comp = make_doubles(15, {0, 0, 0, 0}, 0);
  C_mecrt_ststoelm(comp.ep());
  El m1 = make_line(0, 0, 1, 0), m2 = make_line(1, 0, 2, 0), m3 = make_point(0, 0);
  C_mecrt_ststoelm(V.ep());
  El poly = make_doubles(15, {0, 0, 0, 0}, 3);
  C_mecrt_ststoelm(poly.ep());
  El pm = make_point(0, 0);
  int32_t st = -1;
  C_parts_delspl(comp.ep(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(live(comp));
  EXPECT_FALSE(live(m1));
  EXPECT_FALSE(live(m2));
  EXPECT_FALSE(live(m3));
  C_parts_delspl(poly.ep(), &st);  // sub type 3: erased at once
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(live(poly));
  EXPECT_FALSE(live(pm));
  C_parts_delspl(comp.ep(), &st);
  EXPECT_EQ(st, kBadPointer);
  expect_store_ok(m_);
}

TEST_F(PartEdit, HiddenLineElementsOfTheTraversalErased) {
  fixture();
  C_mecrt_ststoelm(V.ep());
  El curve = make_doubles(21, {2, 0, 0, 1, 0});
  C_mecrt_ststoelm(curve.ep());
  El hidden = make_line(0, 0, 1, 0), visible = make_line(0, 1, 1, 1);
  C_mgrpl_sethidb(1, hidden.ep());
  C_parts_stmodelm(0);
  C_mgoper_sttrvs(5, 0, 0, 0, 0, 0, 0, 0, 1);
  C_parts_rmparthd();
  EXPECT_FALSE(live(hidden));
  EXPECT_TRUE(live(visible));
  EXPECT_TRUE(live(curve));
  EXPECT_EQ(C_parts_gtmodelm(), 0);
  // the caller's classes are back
  C_mecrt_ststoelm(V.ep());
  El text = make_doubles(1000, {0, 0, 0, 0});
  C_meqry_stnexte(V.ep());
  El prev, next;
  ASSERT_EQ(C_mgqry_nexte(prev.ep(), next.ep()), 0);
  EXPECT_EQ(next.p, text.p);
  C_mgoper_rstrvs();
  expect_store_ok(m_);
}

TEST_F(PartEdit, AxisMarksOfActivePartsInPartMode) {
  fixture();
  El d = container(3007);
  Part dp = part(10, d);
  El w = container(3005);  // a view not in part mode
  Part wp = part(10, w);
  C_mecrt_ststoelm(V.ep());
  El axis = make_point(0, 0);
  int32_t buf[12] = {axis.m, axis.p, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const double id[5] = {0, 0, 1, 0, 1};
  std::memcpy(buf + 2, id, sizeof id);
  C_meoper_ptrax(13, buf);
  int32_t st = 0;
  int32_t vinfo[8] = {0, 1, A.e.p, 0, 0, 0, 0, 0}, winfo[8] = {0, 0, wp.e.p, 0, 0, 0, 0, 0};
  int32_t dinfo[16] = {0, 1, dp.e.p};
  C_cel_adavinf(1, V.p, vinfo, &st);
  C_cel_adavinf(1, w.p, winfo, &st);
  C_cel_addtinf(1, d.p, dinfo, &st);
  C_meoper_setvdp(B.h.ep(), 3, 4);
  const std::string mark = std::to_string(axis.m) + "/" + std::to_string(axis.p);
  auto marks = [&]() {
    std::vector<std::string> out;
    for (const std::string& l : kq::trace::lines())
      if (l.find("redraw sho(") == 0 && l.find(mark) != std::string::npos) out.push_back(l.substr(7, 6));
    return out;
  };
  kq_trace_clear();
  ASSERT_EQ(C_parts_chgaxis(1), 0);
  // the view's mark blanked, its active part's shown; the detail's part shown
  EXPECT_EQ(marks(), (std::vector<std::string>{"sho(12", "sho(11", "sho(11"}));
  kq_trace_clear();
  ASSERT_EQ(C_parts_chgaxis(0), 0);
  EXPECT_EQ(marks(), (std::vector<std::string>{"sho(11", "sho(12", "sho(12"}));
  EXPECT_EQ(C_parts_chgaxis(2), kBadArgument);
  int32_t kind = 0, c[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&kind, c, &a, &b);  // the context is back
  EXPECT_EQ(c[1], B.h.p);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
}

}  // namespace
