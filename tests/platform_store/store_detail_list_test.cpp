// The model's detail list (model header element 3003) as details come and go: none while
// the details come in position order (no record taken), made when a detail takes a
// record below another, then each new detail last and an erased detail gone with the
// later ones moved down; carried by a restore, a pack, a copy of a detail and the drawing
// file; never handed out by a walk; a full model refuses a detail with nothing changed.
#include <cstdlib>
#include <vector>

#include "kq/kqmlt.h"
#include "kq/kqvmi_show.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

using V = std::vector<int32_t>;

class DetailList : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    m = open_model();
  }
  // The registered list of the current model: its entries (count bounded by the data), or
  // {-1} when the model has none.
  static V list() {
    int32_t l[2] = {0, 0};
    if (C_meqry_getmdlh(3003, l) != 0) return {-1};
    int32_t hdr[10] = {}, words = 0, n = 0;
    EXPECT_EQ(C_mgqry_retrvh(l, hdr, &words), 0);
    EXPECT_EQ(C_mgqry_retrve_l(l, 1, 0, &n), 0);
    EXPECT_LE(n, words - 1);
    V out(static_cast<size_t>(n));
    if (n > 0) {
      EXPECT_EQ(C_mgqry_retrve_l(l, n, 1, out.data()), 0);
    }
    return out;
  }
  // The details in the order they are numbered: the list, or without one the model's
  // details in position order.
  static V numbered() {
    V l = list();
    if (l != V{-1}) return l;
    V out;
    int32_t prev[2] = {0, 0}, cur[2] = {0, 0};
    while (C_meqry_nextd(prev, cur) == 0 && cur[1] != 0 && (out.empty() || cur[1] != out[0])) {
      out.push_back(cur[1]);
      prev[0] = cur[0];
      prev[1] = cur[1];
    }
    return out;
  }
  static El detail() { return make_doubles(3007, std::vector<double>(13, 0.0)); }
  // A copy of e in place (the store target), checked to be made.
  static El copy_of(const El& e) {
    const double id[5] = {0, 0, 1, 0, 1};
    El copy;
    int32_t st = -1;
    C_mgrpl_trelem(131, id, id, e.ep(), copy.ep(), &st);
    EXPECT_EQ(st, 0);
    return copy;
  }
  static void erase(const El& e) {
    int32_t st = -1;
    C_mgers_erasee(e.ep(), &st);
    ASSERT_EQ(st, 0);
  }
  // Every element an all-classes walk of the top level (nexte) and of the whole model
  // class by class (nexte3) hands out.
  static V walk_top() {
    C_mgoper_rstrvs();
    C_meqry_stnexte(nullptr);
    return walk_positions(C_mgqry_nexte);
  }
  static V walk_classes() {
    C_mgoper_rstrvs();
    return walk_positions(C_mgqry_nexte3);
  }
  int32_t m = 0;
};

TEST_F(DetailList, DetailsMadeAndErasedKeepTheListInTheOrderTheyWereMade) {
  El a = detail();
  El line = make_line(0, 0, 1, 1);
  El b = detail();
  El c = detail();
  // Made in position order: no list element, no record more than the elements made.
  EXPECT_EQ(list(), V{-1});
  EXPECT_EQ(numbered(), (V{a.p, b.p, c.p}));
  EXPECT_EQ(MODEL.w[4], 4 * 12);
  erase(b);
  EXPECT_EQ(list(), V{-1});
  EXPECT_EQ(numbered(), (V{a.p, c.p}));
  // The next detail takes the erased record below c: the list is made, the new one last.
  El d = detail();
  EXPECT_EQ(d.p, b.p);
  EXPECT_EQ(list(), (V{a.p, c.p, d.p}));
  EXPECT_EQ(MODEL.w[4], 5 * 12) << "the list's own record";
  expect_store_ok(m);
  // A detail inside a view goes with the view; a copy of a detail comes last.
  El view = make_doubles(3005, std::vector<double>(12, 0.0));
  C_mecrt_ststoelm(view.ep());
  El inner = detail();
  const int32_t top[2] = {m, 0};
  C_mecrt_ststoelm(top);
  EXPECT_EQ(list(), (V{a.p, c.p, d.p, inner.p}));
  El copy = copy_of(a);
  EXPECT_EQ(list(), (V{a.p, c.p, d.p, inner.p, copy.p}));
  expect_store_ok(m);
  erase(view);
  EXPECT_EQ(list(), (V{a.p, c.p, d.p, copy.p}));
  erase(c);
  EXPECT_EQ(list(), (V{a.p, d.p, copy.p})) << "the later ones move down";
  erase(line);
  erase(a);
  erase(d);
  erase(copy);
  EXPECT_EQ(list(), V{}) << "the list stays, empty";
  expect_store_ok(m);
}

TEST_F(DetailList, WalksAndCountsSeeOnlyTheElementsMade) {
  El l = make_line(0, 0, 1, 0);
  El a = detail();
  El b = detail();
  El c = make_circle(0, 0, 1);
  erase(a);
  El d = detail();  // below b: the list is made
  ASSERT_EQ(d.p, a.p);
  ASSERT_EQ(list(), (V{b.p, d.p}));
  EXPECT_EQ(walk_top(), (V{l.p, d.p, b.p, c.p}));
  EXPECT_EQ(walk_classes(), (V{l.p, c.p, b.p, d.p}));
  // The walk of the class that holds details, and the type walk of details.
  C_mgoper_sttrvs(6, 0, 0, 0, 0, 0, 0, 0, 0);
  C_meqry_stnexte(nullptr);
  EXPECT_EQ(walk_positions(C_mgqry_nexte), (V{d.p, b.p}));
  C_mgoper_rstrvs();
  EXPECT_EQ(numbered(), (V{b.p, d.p}));
  // A copy of the list is not registered: it is walked like any element.
  El kept;
  ASSERT_EQ(C_meqry_getmdlh(3003, kept.ep()), 0);
  El copy = copy_of(kept);
  EXPECT_EQ(walk_top(), (V{l.p, d.p, b.p, c.p, copy.p}));
  EXPECT_EQ(list(), (V{b.p, d.p}));
  expect_store_ok(m);
}

TEST_F(DetailList, RestorePackCopyAndTheDrawingFileCarryTheList) {
  El a = detail();
  El b = detail();
  El c = detail();
  erase(b);
  El d = detail();
  ASSERT_EQ(list(), (V{a.p, c.p, d.p}));
  // Undo: the saved model comes back with its list.
  ASSERT_EQ(C_mdlut_mdlsave(m, 7), 0);
  El e = detail();
  erase(a);
  ASSERT_EQ(list(), (V{c.p, d.p, e.p}));
  ASSERT_EQ(C_mdlut_mdlrstr(m, 7), 0);
  C_mltmi_micrnt(m);
  EXPECT_EQ(list(), (V{a.p, c.p, d.p}));
  expect_store_ok(m);
  El f = detail();
  EXPECT_EQ(list(), (V{a.p, c.p, d.p, f.p}));
  // A pack moves the blocks, not the records the list names.
  ASSERT_EQ(C_mgrpl_pack(), 0);
  EXPECT_EQ(list(), (V{a.p, c.p, d.p, f.p}));
  expect_store_ok(m);
  // The drawing file: the model read back has the same list, and keeps it.
  unsigned char* bytes = nullptr;
  int32_t n = 0;
  ASSERT_EQ(kq_dwg_encode(m, &bytes, &n), 0);
  int32_t filed = 0;
  ASSERT_EQ(kq_dwg_decode(bytes, n, &filed), 0);
  std::free(bytes);
  C_mltmi_micrnt(filed);
  expect_store_ok(filed);
  EXPECT_EQ(list(), (V{a.p, c.p, d.p, f.p}));
  El g = detail();
  EXPECT_EQ(g.m, filed);
  EXPECT_EQ(list(), (V{a.p, c.p, d.p, f.p, g.p}));
}

TEST_F(DetailList, AFullModelRefusesTheDetailWithNothingChanged) {
  El a = detail();
  El b = detail();
  erase(a);
  // The next detail takes a's record, below b, and needs a record for the list.
  const int32_t chain = MODEL.w[3], hend = MODEL.w[4], dend = MODEL.w[5];
  MODEL.w[18] = hend;
  int32_t st = -1;
  make_doubles(3007, std::vector<double>(13, 0.0), 0, &st);
  EXPECT_EQ(st, 100);
  EXPECT_EQ(MODEL.w[3], chain);
  EXPECT_EQ(MODEL.w[4], hend);
  EXPECT_EQ(MODEL.w[5], dend);
  EXPECT_EQ(list(), V{-1});
  expect_store_ok(m);
  MODEL.w[18] = hend + 12;
  El c = detail();
  EXPECT_EQ(c.p, a.p);
  EXPECT_EQ(list(), (V{b.p, c.p}));
  // With the list made, a detail needs its record, its block (20 words and the block's
  // two) and the list's block moved behind it with room for one more entry (4 words and
  // two).
  MODEL.w[18] = MODEL.w[4] + 12;
  const int32_t dend2 = MODEL.w[5];
  MODEL.w[19] = dend2 + 22 + 5;
  make_doubles(3007, std::vector<double>(10, 0.0), 0, &st);
  EXPECT_EQ(st, 100);
  EXPECT_EQ(MODEL.w[5], dend2);
  EXPECT_EQ(list(), (V{b.p, c.p}));
  MODEL.w[19] = dend2 + 22 + 6;
  El e = make_doubles(3007, std::vector<double>(10, 0.0), 0, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(list(), (V{b.p, c.p, e.p}));
  expect_store_ok(m);
}

TEST_F(DetailList, ADetailErasedInPlaceLeavesTheListWhenItsRecordIsTakenAgain) {
  El a = detail();
  El b = detail();
  erase(a);
  El c = detail();
  ASSERT_EQ(list(), (V{b.p, c.p}));
  // A direct writer erases b in place: data block control word 0, record onto the chain.
  int32_t* h = kq_md_area(m, 0);
  int32_t* dd = kq_md_area(m, 1);
  const int32_t d = h[b.p - 1 + 7];
  dd[d] = 0;  // the block's control word (data index d + 1)
  h[b.p - 1] = MODEL.w[3];
  for (int k = 1; k < 12; ++k) h[b.p - 1 + k] = 0;
  MODEL.w[3] = b.p;
  expect_store_ok(m);
  EXPECT_EQ(list(), (V{b.p, c.p})) << "named until the record is used again";
  El line = make_line(0, 0, 1, 1);
  EXPECT_EQ(line.p, b.p);
  EXPECT_EQ(list(), (V{c.p}));
  expect_store_ok(m);
}

TEST_F(DetailList, ARegisteredListIsTheOneKeptAndTheCheckJudgesIt) {
  El a = detail();
  // A list made and registered by a caller takes over.
  const int32_t words[3] = {1, a.p, 0};
  auto t = typerec(3003);
  El own;
  int32_t st = -1, scratch = 0;
  C_mgcrt_stoelm_l(t.data(), 3, words, &scratch, own.ep(), &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(C_merpl_setmdlh(3003, own.ep()), 0);
  El b = detail();
  EXPECT_EQ(list(), (V{a.p, b.p}));
  int32_t l[2] = {0, 0};
  ASSERT_EQ(C_meqry_getmdlh(3003, l), 0);
  EXPECT_EQ(l[1], own.p);
  expect_store_ok(m);
  // A list that names an element that is no detail, or misses a detail, fails the check.
  const int32_t wrong[2] = {1, own.p};
  ASSERT_EQ(C_mgrpl_replce_l(own.ep(), 2, 0, wrong), 0);
  EXPECT_NE(kq_store_check(m), 0);
  const int32_t short_list[2] = {1, a.p};
  ASSERT_EQ(C_mgrpl_replce_l(own.ep(), 2, 0, short_list), 0);
  EXPECT_NE(kq_store_check(m), 0);
  EXPECT_STREQ(kq_store_check_reason(), "detail list misses a detail");
}

}  // namespace
