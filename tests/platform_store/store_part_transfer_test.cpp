// Store calls of the part transfer: the detail check in its three modes (and a part
// placed inside itself), set numbers after a read, the header record exchange, and the
// deep copy of a part (operation 31), whole or not at all.
#include <cstring>

#include "kq/kqut_cells.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqvmi_paste.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

const double kIdentity[5] = {0, 0, 1, 0, 1};

class StorePartTransfer : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    C_cel_frcelall();
  }
  void TearDown() override {
    C_cel_frcelall();
    ModelTest::TearDown();
  }
  El words(int32_t gt, int32_t sgt, std::vector<int32_t> w, const El& into) {
    C_mecrt_ststoelm(into.ep());
    El e;
    int32_t st = -1, scratch = 0;
    auto t = typerec(gt, sgt);
    C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(w.size()), w.data(), &scratch, e.ep(), &st);
    EXPECT_EQ(st, 0);
    return e;
  }
  El top() const { return El{MD.current, 0}; }
  El header() { return words(3410, 10, std::vector<int32_t>(31, 0), top()); }
  // A part element placing h at (x, 0) inside owner; header word 30 names it.
  El place(const El& owner, const El& h, double x, int32_t gt = 2003) {
    std::vector<int32_t> w(12, 0);
    const double p[5] = {x, 0, 1, 0, 1};
    std::memcpy(w.data(), p, sizeof p);
    w[11] = h.p;
    El e = words(gt, gt == 2003 ? 10 : 0, w, owner);
    if (gt == 2003) C_mgrpl_replce_l(h.ep(), 1, 30, &e.p);
    return e;
  }
  static std::vector<int32_t> cell_positions() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < C_cel_gtcelcnt(); ++i) {
      int32_t c[kCellWords] = {};
      C_cel_edcelinf(1, i, c);
      out.push_back(c[0]);
    }
    return out;
  }
};

TEST_F(StorePartTransfer, DetailCheckModesListNestedContainersFirst) {
  const int32_t m = open_model();
  El v = words(3005, 0, std::vector<int32_t>(20, 0), top());
  El h1 = header(), h2 = header(), h3 = header();
  El d = words(3007, 0, std::vector<int32_t>(28, 0), top());
  int32_t st = -1;
  C_merpl_ptdlnm(d.ep(), "DNAME   ", &st);
  ASSERT_EQ(st, 0);
  place(v, h1, 1);
  place(h1, h2, 2);
  place(h1, d, 3, 2001);
  place(d, h3, 4);
  struct Case {
    int32_t mode;
    std::vector<int32_t> cells;
    int32_t count, depth;
  };
  const Case cases[] = {
      {3, {h2.p, h3.p, d.p, h1.p, v.p}, 5, 3},
      {2, {h2.p, h1.p, v.p}, 3, 2},  // a copy in the model keeps the detail
  };
  for (const Case& c : cases) {
    int32_t count = -1, depth = -1, record[5] = {};
    ASSERT_EQ(C_meqry_dtpchk(c.mode, 0, v.ep(), &count, record, &depth), 0) << c.mode;
    EXPECT_EQ(cell_positions(), c.cells) << c.mode;
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(record[0], c.count);
    EXPECT_EQ(record[1], c.depth);
  }
  // Mode 3 again for the cell words of the detail; mode 1 counts without the cells.
  int32_t count = 0, depth = 0;
  ASSERT_EQ(C_meqry_dtpchk(3, 0, v.ep(), &count, nullptr, &depth), 0);
  int32_t cell[kCellWords] = {};
  C_cel_edcelinf(1, 2, cell);
  EXPECT_EQ(cell[2], 3007);
  EXPECT_EQ(cell[4], 1) << "one ditto";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&cell[5]), 8), "DNAME   ");
  C_cel_edcelinf(1, 0, cell);
  EXPECT_EQ(cell[3], 10) << "the kind of a header";
  ASSERT_EQ(C_meqry_dtpchk(1, 0, h1.ep(), &count, nullptr, &depth), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(C_cel_gtcelcnt(), 5) << "mode 1 leaves the cells alone";
  // A part placed inside its own nest fails and leaves no cells.
  place(h3, h1, 5);
  EXPECT_EQ(C_meqry_dtpchk(3, 1, h1.ep(), &count, nullptr, &depth), 300);
  EXPECT_EQ(C_meqry_dtpchk(4, 1, h1.ep(), &count, nullptr, &depth), 300) << "no such mode";
  expect_store_ok(m);
}

TEST_F(StorePartTransfer, SetFixNumbersTheSetsARealReadBroughtIn) {
  const int32_t m = open_model();
  auto named = [&](int32_t number) {
    El s;
    int32_t scratch = 0, st = -1;
    C_mecrt_makset(3012, 0, 2, &scratch, s.ep(), &st);
    EXPECT_EQ(st, 0);
    if (number != 0) C_mgrpl_chghls(s.ep(), number);
    return s;
  };
  auto number = [](const El& s) {
    int32_t n = 0;
    El copy = s;
    C_meqry_setchk(1, copy.ep(), &n);
    return n;
  };
  El a = named(3), b = named(0), c = named(3);
  ASSERT_EQ(C_mgrpl_setfix(0, 1), 0);
  EXPECT_EQ(number(a), 3);
  EXPECT_EQ(number(b), 4) << "one above the highest in use";
  EXPECT_EQ(number(c), 3) << "flag 0 leaves a duplicate";
  ASSERT_EQ(C_mgrpl_setfix(1, 1), 0);
  EXPECT_EQ(number(a), 3);
  EXPECT_EQ(number(c), 5) << "flag 1 renumbers the later duplicate";
  El full = named(32767);
  El none = named(0);
  EXPECT_EQ(C_mgrpl_setfix(0, 0), 2) << "no number left";
  EXPECT_EQ(number(none), 0) << "nothing changed";
  (void)full;
  expect_store_ok(m);
}

TEST_F(StorePartTransfer, HeaderRecordExchangeNeverWritesTypeOrSubType) {
  open_model();
  El h = header();
  int32_t rec[10] = {}, length = 0;
  ASSERT_EQ(C_mgqry_retrvh(h.ep(), rec, &length), 0);
  EXPECT_EQ(rec[0], 3410);
  EXPECT_EQ(rec[1], 10);
  EXPECT_EQ(rec[9], 0) << "word 9 is never filled";
  rec[1] = 1;
  rec[3] = 7;
  rec[5] = 12;
  rec[6] = 2;
  rec[7] = 34;
  ASSERT_EQ(C_mgrpl_replch(h.ep(), rec), 0);
  EXPECT_EQ(C_mgqry_getsgt(h.ep()), 10) << "the kind stays";
  EXPECT_EQ(C_mgqry_gethcolr(h.ep()), 12);
  int32_t again[10] = {};
  C_mgqry_retrvh(h.ep(), again, &length);
  EXPECT_EQ(again[3], 7);
  EXPECT_EQ(again[6], 2);
  EXPECT_EQ(again[7], 34);
  EXPECT_EQ(C_mgrpl_replch(h.ep(), nullptr), 300);
  const El gone{MD.current, 99991};
  EXPECT_EQ(C_mgrpl_replch(gone.ep(), rec), 150);
}

// Every element of a part's deep copy (and of the two copies in the drawing) is filed
// in the extent index under the box its data give as its kind reads them: a polyline
// curve (type 15, kind 3) reads its points by its kind, so a copy filed before its kind
// was written would be filed under another box (the checker compares).
TEST_F(StorePartTransfer, APartsCopiesAreFiledUnderTheBoxesOfTheirKinds) {
  for (const int32_t op : {31, 1021, 1121}) {
    SCOPED_TRACE(op);
    const int32_t m = open_model();
    El v = words(3005, 0, std::vector<int32_t>(20, 0), top());
    El h = header();
    El placement = words(2000, 0, std::vector<int32_t>(10, 0), h);
    C_mgrpl_replce_l(h.ep(), 1, 24, &placement.p);
    C_mgrpl_replce_l(h.ep(), 1, 29, &placement.p);
    // The polyline: four words of its own, then the points (3, 4) (7, -1) (-2, 9).
    const double points[8] = {0, 0, 3, 4, 7, -1, -2, 9};
    std::vector<int32_t> data(16, 0);
    std::memcpy(data.data(), points, sizeof points);
    El poly = words(15, 3, data, h);
    double box[4] = {-1, -1, -1, -1};
    ASSERT_EQ(kq_store_elmbox(poly.ep(), box), 0);
    EXPECT_EQ(box[0], -2);
    EXPECT_EQ(box[3], 9);
    El pe = place(v, h, 1);
    const double to[5] = {10, 5, 1, 0, 1}, from[5] = {1, 0, 1, 0, 1};
    C_mecrt_ststoelm(v.ep());
    El copy;
    int32_t st = -1;
    ASSERT_EQ(C_mgrpl_trelem(op, from, to, pe.ep(), copy.ep(), &st), 0);
    expect_store_ok(m);
    C_mltmi_miclos(m);
  }
}

TEST_F(StorePartTransfer, DeepCopyOfAPartCopiesItsWholeNest) {
  const int32_t m = open_model();
  El v = words(3005, 0, std::vector<int32_t>(20, 0), top());
  El h = header(), inner = header();
  C_mecrt_ststoelm(h.ep());
  make_line(0, 0, 1, 1);
  El placement = words(2000, 0, std::vector<int32_t>(10, 0), h);
  C_mgrpl_replce_l(h.ep(), 1, 24, &placement.p);
  C_mgrpl_replce_l(h.ep(), 1, 29, &placement.p);
  place(h, inner, 2);
  C_mecrt_ststoelm(inner.ep());
  make_circle(0, 0, 1);
  El pe = place(v, h, 1);
  const double to[5] = {10, 5, 1, 0, 1};
  const double from[5] = {1, 0, 1, 0, 1};
  C_mecrt_ststoelm(v.ep());
  El copy;
  int32_t st = -1;
  ASSERT_EQ(C_mgrpl_trelem(31, from, to, pe.ep(), copy.ep(), &st), 0);
  ASSERT_NE(copy.p, pe.p);
  EXPECT_EQ(C_mgqry_getvwptr(copy.ep()), v.p) << "into the store target";
  double p[5] = {};
  C_mgqry_retrve(copy.ep(), 5, 0, p);
  EXPECT_NEAR(p[0], 10, 1e-12) << "the target placement";
  EXPECT_NEAR(p[1], 5, 1e-12);
  El nh{m, C_meqry_getpahdr(copy.ep())};
  ASSERT_NE(nh.p, h.p);
  EXPECT_EQ(C_meqry_getpaptr(nh.ep()), copy.p);
  int32_t w24 = 0, w29 = 0;
  C_mgqry_retrve_l(nh.ep(), 1, 24, &w24);
  C_mgqry_retrve_l(nh.ep(), 1, 29, &w29);
  EXPECT_NE(w24, placement.p);
  EXPECT_EQ(w24, w29);
  El copied_placement{m, w24};
  EXPECT_EQ(C_mgqry_getgt(copied_placement.ep()), 2000);
  EXPECT_EQ(C_mgqry_getvwptr(copied_placement.ep()), nh.p);
  // The nested part element of the copy places a copy of the inner header.
  int32_t prev[2] = {0, 0}, next[2] = {0, 0}, nested_header = 0;
  C_meqry_stnexte(nh.ep());
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    if (C_mgqry_getgt(next) == 2003) nested_header = C_meqry_getpahdr(next);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  EXPECT_NE(nested_header, 0);
  EXPECT_NE(nested_header, inner.p);
  expect_store_ok(m);
  EXPECT_EQ(C_mgrpl_trelem(31, from, to, v.ep(), copy.ep(), &st), 300) << "not a part element";
}

TEST_F(StorePartTransfer, DeepCopyIsWholeOrNothing) {
  const int32_t m = open_model(12 * 10, 1 << 16);
  El v = words(3005, 0, std::vector<int32_t>(20, 0), top());
  El h = header();
  C_mecrt_ststoelm(h.ep());
  for (int i = 0; i < 4; ++i) make_point(i, i);
  El pe = place(v, h, 0);
  const int32_t used = MODEL.w[4], data = MODEL.w[5];
  C_mecrt_ststoelm(v.ep());
  El copy;
  int32_t st = -1;
  EXPECT_EQ(C_mgrpl_trelem(31, kIdentity, kIdentity, pe.ep(), copy.ep(), &st), 100);
  EXPECT_EQ(copy.p, 0);
  EXPECT_EQ(MODEL.w[4], used);
  EXPECT_EQ(MODEL.w[5], data);
  expect_store_ok(m);
}

}  // namespace
