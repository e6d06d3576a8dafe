// Part creation, predicates, nesting walks, the target part and erasure on the
// fixture model (view V; A holding A1 and A2; B holding the global B1; the reference
// part R holding RC and a ditto of the reference detail RD), checker after each step.
#include <algorithm>

#include "kq/blocks.h"
#include "kq/kqparts_switches.h"
#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

using Positions = std::vector<int32_t>;

TEST_F(PartStructTest, CreationWritesHeaderPartElementSlotsAndIndex) {
  model();
  El v = container(3005);
  Part a = part(10, v, 2.5);
  // link area (words 17-19 are the member chain, holding the placement element)
  for (int32_t i = 0; i < 24; ++i)
    if (i < 17 || i > 19) {
      EXPECT_EQ(word(a.h, i), a.h.p) << i;
    }
  El placed{m_, word(a.h, kHdrPlacement)};
  EXPECT_EQ(word(a.h, kHdrOwnElement), placed.p);
  EXPECT_EQ(C_mgqry_getgt(placed.ep()), 2000);
  EXPECT_EQ(C_mgqry_getvwptr(placed.ep()), a.h.p);
  EXPECT_EQ(word(a.h, kHdrPartElement), a.e.p);
  EXPECT_EQ(word(a.e, 11), a.h.p);
  double pl[5];
  C_mgqry_retrve(a.e.ep(), 5, 0, pl);
  EXPECT_EQ(pl[0], 2.5);
  EXPECT_EQ(pl[4], 1.0);
  EXPECT_EQ(C_meqry_getpacnt(a.h.ep()), 1);
  EXPECT_EQ(C_mgqry_getvwptr(a.e.ep()), v.p);
  // the table grew by one slot per header, each registered with its slot
  Part b = part(10, a.h);
  EXPECT_EQ(table(), (Positions{a.h.p, b.h.p}));
  EXPECT_EQ(kq_cel_gtpaidx(m_, a.h.p), 1);
  EXPECT_EQ(kq_cel_gtpaidx(m_, b.h.p), 2);
  // bad owners: another model, a line
  El line = make_line(0, 0, 1, 1);
  El h2;
  const double id5[5] = {0, 0, 1, 0, 1};
  ASSERT_EQ(C_parts_createph(2, 10, id5, h2.ep()), 0);
  El out;
  int32_t other[2] = {m_ + 1, v.p};
  EXPECT_EQ(C_parts_createp(10, h2.ep(), other, id5, out.ep()), kBadPointer);
  EXPECT_EQ(C_parts_createp(10, h2.ep(), line.ep(), id5, out.ep()), kBadPointer);
  EXPECT_EQ(C_parts_createp(10, line.ep(), v.ep(), id5, out.ep()), kNotPartHeader);
  EXPECT_EQ(out.p, 0);
  C_parts_eraseph(1, h2.ep());
  expect_store_ok(m_);
}

TEST_F(PartStructTest, HeaderColourInPartMode) {
  model();
  El v = container(3005);
  Part a = part(10, v);
  Part b = part(10, v);
  kq_parts_set_partmd(m_, 1);
  C_mgoper_setmcurp(a.h.ep(), m_);
  Part below = part(10, a.h);
  Part deeper = part(10, below.h);
  Part elsewhere = part(10, b.h);
  EXPECT_EQ(C_mgqry_gethcolr(below.h.ep()), kColourBelowCurrent);
  EXPECT_EQ(C_mgqry_gethcolr(deeper.h.ep()), kColourBelowCurrent);
  EXPECT_EQ(C_mgqry_gethcolr(elsewhere.h.ep()), kColourElsewhere);
  kq_parts_set_partmd(m_, 0);
  C_mgoper_setmcurp(nullptr, m_);
  expect_store_ok(m_);
}

TEST_F(PartStructTest, NestListsByModeAndLimit) {
  fixture();
  std::vector<int32_t> levels;
  ASSERT_EQ(C_parts_gtnestpa(2, 0, V.ep(), 0), 0);
  EXPECT_EQ(chain(0, &levels), (Positions{V.p, A.h.p, B.h.p, R.h.p, A1.h.p, A2.h.p, B1.h.p, RC.h.p}));
  EXPECT_EQ(std::vector<int32_t>(levels.begin() + 1, levels.end()), (Positions{1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(kq_parts_rec(C_parts_gethead(0))->nchild, 3);
  ASSERT_EQ(C_parts_gtnestpa(4, 0, V.ep(), 0), 0);
  EXPECT_EQ(chain(0), (Positions{V.p, A.h.p, B.h.p, R.h.p, A1.h.p, A2.h.p, B1.h.p}));
  ASSERT_EQ(C_parts_gtnestpa(2, 0, V.ep(), 1), 0);
  EXPECT_EQ(chain(0), (Positions{V.p, A.h.p, B.h.p, R.h.p}));
  ASSERT_EQ(C_parts_gtnestpa(1, 2, R.h.ep(), 0), 0);
  EXPECT_EQ(chain(2), (Positions{R.h.p, RD.p}));
  ASSERT_EQ(C_parts_gtnestpa(3, 2, R.h.ep(), 0), 0);
  EXPECT_EQ(chain(2), (Positions{R.h.p, RC.h.p, RD.p}));
  // a part with no parts: the start alone, nchild 0
  ASSERT_EQ(C_parts_gtnestpa(2, 1, A1.h.ep(), 0), 0);
  EXPECT_EQ(chain(1), (Positions{A1.h.p}));
  EXPECT_EQ(kq_parts_rec(C_parts_gethead(1))->nchild, 0);
  // bad arguments change nothing
  ASSERT_EQ(C_parts_gtnestpa(2, 0, V.ep(), 0), 0);
  El line = make_line(0, 0, 1, 1);
  int32_t other[2] = {m_ + 3, V.p};
  struct Bad {
    int32_t mode, limit;
    const int32_t* start;
    int32_t rc;
  } bad[] = {{0, 0, V.ep(), 10}, {5, 0, V.ep(), 10}, {2, -1, V.ep(), 10}, {2, 101, V.ep(), 10},
             {2, 0, line.ep(), 1}, {2, 0, other, 1}, {2, 0, A.e.ep(), 1}};
  for (const Bad& b : bad) {
    EXPECT_EQ(C_parts_gtnestpa(b.mode, 0, b.start, b.limit), b.rc) << b.mode << " " << b.limit;
    EXPECT_EQ(chain(0).size(), 8u);
  }
  EXPECT_EQ(C_parts_gtnestp2(0, m_, 0), 10);
  expect_store_ok(m_);
}

TEST_F(PartStructTest, WholeModelListInTreeOrder) {
  fixture();
  El D = container(3007);
  Part d1 = part(10, D);
  ASSERT_EQ(C_parts_gtnestp2(2, m_, 0), 0);
  std::vector<int32_t> levels;
  EXPECT_EQ(chain(0, &levels), (Positions{V.p, A.h.p, A1.h.p, A2.h.p, B.h.p, B1.h.p, R.h.p, RC.h.p, RD.p, D.p,
                                          d1.h.p}));
  EXPECT_EQ(levels, (Positions{0, 1, 2, 2, 1, 2, 1, 2, 0, 0, 1}));
  EXPECT_EQ(chain(1), Positions{});  // scratch chain left cleared
}

TEST_F(PartStructTest, PredicatesOfTheNesting) {
  fixture();
  // depth limits: a header 3 deep
  Part deep = part(10, A1.h);
  EXPECT_EQ(C_parts_cknestpa(deep.h.ep(), 97), 0);
  EXPECT_EQ(C_parts_cknestpa(deep.h.ep(), 98), kTooDeep);
  EXPECT_EQ(C_parts_cknestpa(V.ep(), 100), 0);
  EXPECT_EQ(C_parts_cknestpa(V.ep(), 101), kTooDeep);
  El line = make_line(0, 0, 1, 1);
  EXPECT_EQ(C_parts_cknestpa(line.ep(), 0), kBadPointer);
  // owner and enclosing part
  El pe, h;
  EXPECT_EQ(C_parts_ckinpart(A1.e.ep(), pe.ep(), h.ep()), 0);
  EXPECT_EQ(pe.p, A1.e.p);
  EXPECT_EQ(h.p, A1.h.p);
  EXPECT_EQ(C_parts_ckinprt2(A1.e.ep(), pe.ep(), h.ep()), 0);
  EXPECT_EQ(pe.p, A.e.p);
  EXPECT_EQ(h.p, A.h.p);
  EXPECT_EQ(C_parts_ckinprt2(A.e.ep(), pe.ep(), h.ep()), kNotInPart);
  El top;
  C_parts_gttoppa(deep.e.ep(), top.ep());
  EXPECT_EQ(top.p, A.e.p);
  C_parts_gttoppa(A.e.ep(), top.ep());
  EXPECT_EQ(top.p, A.e.p);
  // top reference parts: in a view yes, in a reference detail or reference header no
  EXPECT_EQ(C_parts_cktoprp(R.e.ep()), 1);
  Part inref = part(30, R.h);
  Part indetail = part(30, RD);
  EXPECT_EQ(C_parts_cktoprp(inref.e.ep()), 0);
  EXPECT_EQ(C_parts_cktoprp(indetail.e.ep()), 0);
  EXPECT_EQ(C_parts_cktoprp(A.e.ep()), 0);
  // marked: simplified show counts for reference parts only
  C_mgrpl_setnbxb(1, R.e.ep());
  C_mgrpl_setnbxb(1, A.e.ep());
  EXPECT_EQ(C_parts_ckmarkpa(R.e.ep()), 1);
  EXPECT_EQ(C_parts_ckmarkpa(A.e.ep()), 0);
  C_mgrpl_chghlw(A.e.ep(), 1);
  EXPECT_EQ(C_parts_ckmarkpa(A.e.ep()), 1);
  EXPECT_EQ(C_parts_cknrefpa(A.e.ep()), 1);
  EXPECT_EQ(C_parts_cknrefpa(B1.e.ep()), 0);
  EXPECT_EQ(C_parts_ckmarkpa(line.ep()), 0);
  // members other than the placement element
  int32_t exists = -1;
  EXPECT_EQ(C_parts_ckeexist(A1.e.ep(), &exists), 0);
  EXPECT_EQ(exists, 1);  // holds deep
  EXPECT_EQ(C_parts_ckeexist(A2.e.ep(), &exists), 0);
  EXPECT_EQ(exists, 0);
  // collection mask
  EXPECT_EQ(C_parts_huntchk(8, A2.e.ep()), 0);   // no part id
  EXPECT_EQ(C_parts_huntchk(32, A2.e.ep()), 0);  // no known bit
  EXPECT_EQ(C_parts_huntchk(2, A2.e.ep()), 1);
  EXPECT_EQ(C_parts_huntchk(2, R.e.ep()), 0);
  EXPECT_EQ(C_parts_huntchk(16, B.e.ep()), 0);  // holds a global part
  EXPECT_EQ(C_parts_huntchk(1, R.e.ep()), 0);   // holds a ditto
  // heights: own Z plus the enclosing parts' below the stop header
  ASSERT_EQ(C_parts_stzvalue(A.e.ep(), 1.5), 0);
  ASSERT_EQ(C_parts_stzvalue(A1.e.ep(), 2.0), 0);
  ASSERT_EQ(C_parts_stzvalue(deep.e.ep(), 4.0), 0);
  double z = 0;
  EXPECT_EQ(C_parts_gtzanaly(deep.e.ep(), V.ep(), &z), kNotInPart);
  EXPECT_EQ(z, 7.5);
  EXPECT_EQ(C_parts_gtzanaly(deep.e.ep(), A.h.ep(), &z), 0);
  EXPECT_EQ(z, 6.0);
  EXPECT_EQ(C_parts_gtzanaly(A.e.ep(), A1.h.ep(), &z), kNotInPart);
  EXPECT_EQ(z, 1.5);
  // current view
  int32_t flag = -1;
  C_meoper_setvdp(V.ep(), 0, 0);
  EXPECT_EQ(C_parts_ckpcurvd(deep.e.ep(), &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(C_parts_ckpcurvd(indetail.e.ep(), &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(C_parts_ckpcurvd(line.ep(), &flag), kNotPartElement);
  expect_store_ok(m_);
}

TEST_F(PartStructTest, HeaderExchangeAndSharedParts) {
  fixture();
  EXPECT_EQ(C_parts_chgpaph(A1.e.ep(), A2.e.ep()), 0);
  EXPECT_EQ(C_meqry_getpahdr(A1.e.ep()), A2.h.p);
  EXPECT_EQ(C_meqry_getpaptr(A2.h.ep()), A1.e.p);
  EXPECT_EQ(C_meqry_getpaptr(A1.h.ep()), A2.e.p);
  EXPECT_EQ(C_parts_chgpaph(A1.e.ep(), A2.e.ep()), 0);
  EXPECT_EQ(C_parts_ckshared(A1.e.ep()), 0);
  El set;
  int32_t st = -1, scratch = 0;
  C_mecrt_makset(3011, 3, 2, &scratch, set.ep(), &st);
  ASSERT_EQ(st, 0);
  C_merpl_addmem(set.ep(), 1, 0, A1.h.ep(), &st);
  EXPECT_EQ(C_parts_ckshared(A1.e.ep()), 0);  // one member
  C_merpl_addmem(set.ep(), 1, 0, B1.h.ep(), &st);
  EXPECT_EQ(C_parts_ckshared(A1.e.ep()), 1);
  // moving A1 into its own shared copy B1, or into a part inside B1, is illegal
  Part inside = part(10, B1.h);
  for (const Part* target : {&B1, &inside}) {
    int32_t illegal = -1;
    EXPECT_EQ(C_parts_ilogmove(target->e.ep(), A1.e.ep(), &illegal), 0);
    EXPECT_EQ(illegal, 1);
  }
  int32_t illegal = -1;
  EXPECT_EQ(C_parts_ilogmove(B.e.ep(), A1.e.ep(), &illegal), 0);
  EXPECT_EQ(illegal, 0);
  expect_store_ok(m_);
}

TEST_F(PartStructTest, IllegalMovesAndEmptyParts) {
  fixture();
  struct Case {
    const Part* target;
    const Part* moved;
    int32_t illegal;
  } cases[] = {{&A, &A, 1}, {&A1, &A, 1}, {&A, &A1, 0}, {&B, &A, 0}, {&B1, &A2, 0}};
  for (const Case& c : cases) {
    int32_t illegal = -1;
    EXPECT_EQ(C_parts_ilogmove(c.target->e.ep(), c.moved->e.ep(), &illegal), 0);
    EXPECT_EQ(illegal, c.illegal);
  }
  int32_t illegal = -1;
  int32_t elsewhere[2] = {m_ + 1, A.e.p};
  EXPECT_EQ(C_parts_ilogmove(elsewhere, A.e.ep(), &illegal), 0);
  EXPECT_EQ(illegal, 1);
  EXPECT_EQ(chain(0), Positions{});
  // empty: only the placement element, no id, no description, no contour
  EXPECT_EQ(C_parts_ckdoersp(A2.e.ep()), 1);
  EXPECT_EQ(C_parts_ckdoersp(A.e.ep()), 0);
  PartsPartId id{};
  std::memcpy(id.number, "P-7", 3);
  id.number_length = 3;
  ASSERT_EQ(C_parts_stpartid(1, A2.e.ep(), id), 0);
  EXPECT_EQ(C_parts_ckdoersp(A2.e.ep()), 0);
  std::memcpy(id.number, "   ", 3);
  ASSERT_EQ(C_parts_stpartid(1, A2.e.ep(), id), 0);
  EXPECT_EQ(C_parts_ckdoersp(A2.e.ep()), 1);
  El line = make_line(0, 0, 1, 1);
  C_mgrpl_chgvwptr(line.ep(), V.p);
  int32_t outline[2] = {m_, line.p}, value = 0, number = 0;
  ASSERT_EQ(C_parts_ctcont(A2.h.ep(), 1, outline, outline, &value, &number), 0);
  EXPECT_EQ(C_parts_ckdoersp(A2.e.ep()), 0);
  EXPECT_EQ(C_parts_ckdoersp(line.ep()), 0);
  expect_store_ok(m_);
}

TEST_F(PartStructTest, TargetMark) {
  fixture();
  El t = A1.e;
  C_parts_settarpa(B.e.ep());
  C_parts_settarpa(A1.e.ep());  // replaces the first mark
  EXPECT_EQ(C_mgqry_getworkb(2, B.e.ep()), 0);
  EXPECT_EQ(C_parts_gettarpa(m_, t.ep()), 0);
  EXPECT_EQ(t.p, A1.e.p);
  EXPECT_EQ(C_mgqry_getworkb(2, A1.e.ep()), 0);  // found once, then gone
  El again = A1.e;
  EXPECT_EQ(C_parts_gettarpa(m_, again.ep()), kNoHit);
  C_parts_settarpa(A2.e.ep());
  ASSERT_EQ(C_parts_erasepa(1, A.e.ep()), 0);
  int32_t st = 0;
  C_mgers_erasee(A.e.ep(), &st);
  El gone = A2.e;
  EXPECT_EQ(C_parts_gettarpa(m_, gone.ep()), kNoHit);
  EXPECT_EQ(gone.m, 0);
  EXPECT_EQ(gone.p, 0);
  int32_t bad[2] = {m_ + 5, 1};
  EXPECT_EQ(C_parts_gettarpa(m_ + 5, bad), kNotSelectable);
  expect_store_ok(m_);
}

TEST_F(PartStructTest, EmptyingAPartShrinksTheTableAndRenumbersTheIndex) {
  fixture();
  const Positions before = table();
  ASSERT_EQ(before, (Positions{A.h.p, A1.h.p, A2.h.p, B.h.p, B1.h.p, R.h.p, RC.h.p}));
  ASSERT_EQ(C_parts_erasepa(2, A.e.ep()), 0);
  expect_store_ok(m_);
  EXPECT_FALSE(live(A1.h));
  EXPECT_FALSE(live(A2.h));
  EXPECT_FALSE(live(A1.e));
  EXPECT_TRUE(live(A.h));
  EXPECT_TRUE(live(A.e));
  EXPECT_EQ(table(), (Positions{A.h.p, B.h.p, B1.h.p, R.h.p, RC.h.p}));
  for (size_t k = 0; k < table().size(); ++k) EXPECT_EQ(kq_cel_gtpaidx(m_, table()[k]), static_cast<int32_t>(k + 1));
  // the header keeps only its placement element
  int32_t exists = -1;
  ASSERT_EQ(C_parts_ckeexist(A.e.ep(), &exists), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_NE(word(A.h, kHdrOwnElement), 0);
  EXPECT_EQ(word(A.h, kHdrPlacement), 0);
  // the part can be filled again; a new header takes the next slot
  Part again = part(10, A.h);
  EXPECT_EQ(table().back(), again.h.p);
  EXPECT_EQ(kq_cel_gtpaidx(m_, again.h.p), 6);
  expect_store_ok(m_);
  // erasing completely takes the header too; the part element stays
  ASSERT_EQ(C_parts_erasepa(1, B.e.ep()), 0);
  EXPECT_TRUE(live(B.e));
  EXPECT_FALSE(live(B.h));
  EXPECT_EQ(table(), (Positions{A.h.p, R.h.p, RC.h.p, again.h.p}));
  EXPECT_EQ(kq_cel_gtpaidx(m_, again.h.p), 4);
  expect_store_ok(m_);
  // not a part element, or a part element placing nothing: 0 with nothing done
  El line = make_line(0, 0, 1, 1);
  EXPECT_EQ(C_parts_erasepa(1, line.ep()), 0);
  EXPECT_EQ(C_parts_erasepa(1, B.e.ep()), 0);
  expect_store_ok(m_);
}

TEST_F(PartStructTest, ReferencePartErasureTakesUnplacedReferenceDetails) {
  fixture();
  El kept;
  ASSERT_EQ(C_parts_createrd(kept.ep()), 0);
  ditto(R.h, kept);
  ditto(V, kept);  // placed outside R as well
  C_parts_sttoppar(1);
  ASSERT_EQ(C_parts_erasepa(1, R.e.ep()), 0);
  EXPECT_EQ(C_parts_gttoppar(), 1);
  EXPECT_FALSE(live(R.h));
  EXPECT_FALSE(live(RC.h));
  EXPECT_FALSE(live(RD));
  EXPECT_TRUE(live(kept));
  EXPECT_TRUE(live(R.e));
  expect_store_ok(m_);
}

TEST_F(PartStructTest, AnnotationThatStaysIsTriedOnce) {
  model();
  El v = container(3005);
  Part a = part(10, v);
  // an annotation element of a type the display erase leaves in place
  C_mecrt_ststoelm(a.h.ep());
  El note = make_doubles(3016, {0, 0});
  ASSERT_TRUE(live(note));
  C_merpl_setersb(1, note.ep());
  C_parts_eraseph(2, a.h.ep());  // ends: no element is tried twice
  EXPECT_FALSE(live(note));
  EXPECT_TRUE(live(a.h));
  expect_store_ok(m_);
}

}  // namespace

namespace {

TEST_F(PartStructTest, ErasureForgetsTheViewsActivePart) {
  fixture();
  El D = container(3007);
  Part d1 = part(10, D);
  Part d2 = part(10, d1.h);
  int32_t rec[16] = {}, st = -1;
  rec[1] = 1;
  rec[2] = A2.e.p;
  ASSERT_EQ(C_cel_adavinf(1, V.p, rec, &st), 0);
  int32_t drec[16] = {};
  drec[2] = d2.e.p;
  ASSERT_EQ(C_cel_addtinf(1, D.p, drec, &st), 0);
  // erasing B leaves the view's active part A2 alone; erasing A forgets it
  ASSERT_EQ(C_parts_erasepa(1, B.e.ep()), 0);
  C_cel_gtavinf(1, V.p, rec, &st);
  EXPECT_EQ(rec[2], A2.e.p);
  ASSERT_EQ(C_parts_erasepa(1, A.e.ep()), 0);
  C_cel_gtavinf(1, V.p, rec, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rec[1], 1);
  EXPECT_EQ(rec[2], 0);
  // in a detail the detail record is the one
  ASSERT_EQ(C_parts_erasepa(2, d1.e.ep()), 0);
  C_cel_gtdtinf(1, D.p, drec, &st);
  EXPECT_EQ(drec[2], 0);
  El line = make_line(0, 0, 1, 1);
  EXPECT_EQ(C_parts_clrcelpa(line.ep(), 3), kNotPartElement);
  expect_store_ok(m_);
}

}  // namespace
