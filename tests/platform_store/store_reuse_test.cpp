// Erased records taken again and entries leaving large lists: cut and paste cycles keep
// the header and data areas at the size of the model's elements, with the class walk and the
// member walks still in creation order; the carriers of one attribute element erased in
// any order leave its carrier list as a plain list says.
#include <algorithm>
#include <random>
#include <string>

#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class StoreReuse : public ModelTest {
 protected:
  using V = std::vector<int32_t>;
  static V walk3() { return walk_positions(C_mgqry_nexte3); }
  static V members(const El& c) {
    C_meqry_stnexte(c.ep());
    return walk_positions(C_mgqry_nexte);
  }
  static V carriers(const El& a) {
    V out;
    int32_t c[2] = {0, 0};
    for (int32_t k = 1; C_meqry_atelst(a.ep(), 1, k, c) == 0; ++k) out.push_back(c[1]);
    int32_t owners = -1;
    EXPECT_EQ(C_meqry_attqry(a.ep(), nullptr, nullptr, nullptr, nullptr, &owners), 0);
    EXPECT_EQ(static_cast<int32_t>(out.size()), owners);
    return out;
  }
  // The order in which n elements are erased: 0 first to last, 1 last to first, 2 from
  // both ends in turn, 3 random.
  // Erases carrier p, which leaves the carrier lists wanted of both attributes.
  static void erase_carrier(int32_t m, int32_t p, V& want, V& want_b) {
    El e{m, p};
    int32_t st = -1;
    C_mgers_erasee(e.ep(), &st);
    ASSERT_EQ(st, 0);
    want.erase(std::find(want.begin(), want.end(), p));
    auto wb = std::find(want_b.begin(), want_b.end(), p);
    if (wb != want_b.end()) want_b.erase(wb);
  }
  static std::vector<size_t> order(int kind, size_t n, std::mt19937& rng) {
    std::vector<size_t> o(n);
    for (size_t k = 0; k < n; ++k) o[k] = k;
    if (kind == 1) std::reverse(o.begin(), o.end());
    if (kind == 2) {
      std::vector<size_t> t;
      for (size_t lo = 0, hi = n; lo < hi;) {
        t.push_back(lo++);
        if (lo < hi) t.push_back(--hi);
      }
      o = t;
    }
    if (kind == 3) std::shuffle(o.begin(), o.end(), rng);
    return o;
  }
};

TEST_F(StoreReuse, CutAndPasteCyclesTakeTheErasedRecordsAgain) {
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE("erase order " + std::to_string(kind));
    reset_model_state();
    int32_t m = open_model();
    std::mt19937 rng(59 + kind);
    El view = make_doubles(3005, {0, 0, 1, 0, 1});
    El p0 = make_point(0, 0);
    ASSERT_NE(view.p, 0);
    ASSERT_NE(p0.p, 0);
    V lines, points{p0.p};
    C_mecrt_ststoelm(view.ep());
    int32_t end_after_first = 0, data_after_first = 0;
    for (int cycle = 0; cycle < 25; ++cycle) {
      // The paste: lines and points into the view, interleaved.
      V in_view;
      for (int k = 0; k < 40; ++k) {
        lines.push_back(make_line(k, cycle, k + 1, cycle).p);
        in_view.push_back(lines.back());
        if (k % 4 == 0) {
          points.push_back(make_point(k, cycle).p);
          in_view.push_back(points.back());
        }
      }
      if (cycle == 0) {
        end_after_first = MODEL.w[4];
        data_after_first = MODEL.w[5];
      }
      ASSERT_EQ(MODEL.w[4], end_after_first) << "the header area stays as after the first paste, cycle " << cycle;
      ASSERT_EQ(MODEL.w[5], data_after_first) << "the data area stays as after the first paste, cycle " << cycle;
      V want = points;
      want.insert(want.end(), lines.begin(), lines.end());
      want.push_back(view.p);
      ASSERT_EQ(walk3(), want) << "each class in creation order, cycle " << cycle;
      ASSERT_EQ(members(view), in_view) << "the view's chain in creation order, cycle " << cycle;
      expect_store_ok(m);
      // The cut: every line and every point but the first, in the order of this table row.
      V gone = lines;
      gone.insert(gone.end(), points.begin() + 1, points.end());
      for (size_t k : order(kind, gone.size(), rng)) {
        El e{m, gone[k]};
        int32_t st = -1;
        C_mgers_erasee(e.ep(), &st);
        ASSERT_EQ(st, 0);
      }
      lines.clear();
      points.resize(1);
      expect_store_ok(m);
    }
  }
}

TEST_F(StoreReuse, MembersOfANewPasteWalkInTheOrderTheyWereMade) {
  int32_t m = open_model();
  El view = make_doubles(3005, {0, 0, 1, 0, 1});
  ASSERT_NE(view.p, 0);
  ASSERT_EQ(C_mecrt_ststoelm(view.ep()), 0);
  V made;
  for (int k = 0; k < 30; ++k) made.push_back(make_point(k, 0).p);
  std::mt19937 rng(5);
  std::shuffle(made.begin(), made.end(), rng);
  for (int32_t p : made) {
    El e{m, p};
    int32_t st = -1;
    C_mgers_erasee(e.ep(), &st);
  }
  made.clear();
  for (int k = 0; k < 30; ++k) made.push_back(make_point(k, 1).p);
  EXPECT_EQ(members(view), made) << "the chain keeps creation order on reused records";
  V all = made;
  all.push_back(view.p);
  EXPECT_EQ(walk3(), all);
  expect_store_ok(m);
}

TEST_F(StoreReuse, CarriersOfOneAttributeLeaveItsListInAnyOrder) {
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE("erase order " + std::to_string(kind));
    reset_model_state();
    int32_t m = open_model();
    std::mt19937 rng(7 + kind);
    V lines;
    for (int k = 0; k < 300; ++k) lines.push_back(make_line(0, k, 10, k).p);
    El a, b;
    int32_t st = -1;
    for (size_t k = 0; k < lines.size(); ++k) {
      El e{m, lines[k]};
      if (k == 0) C_mecrt_makatt(e.ep(), 5, "A", 1, 1, a.ep(), &st);
      else C_merpl_addatt(a.ep(), 1, 256, e.ep(), &st);
      ASSERT_EQ(st, 0);
      if (k % 2 == 1) {
        if (b.p == 0) C_mecrt_makatt(e.ep(), 6, "B", 1, 1, b.ep(), &st);
        else C_merpl_addatt(b.ep(), 1, 1, e.ep(), &st);  // first on the carrier
        ASSERT_EQ(st, 0);
      }
    }
    V want = lines, want_b;
    for (size_t k = 1; k < lines.size(); k += 2) want_b.push_back(lines[k]);
    ASSERT_EQ(carriers(a), want);
    std::vector<size_t> o = order(kind, lines.size(), rng);
    for (size_t step = 0; step + 1 < o.size(); ++step) {
      ASSERT_NO_FATAL_FAILURE(erase_carrier(m, lines[o[step]], want, want_b));
      if (step % 37 == 0 || want.size() < 4) {
        ASSERT_EQ(carriers(a), want) << "step " << step;
        if (!want_b.empty()) {
          ASSERT_EQ(carriers(b), want_b) << "step " << step;
        }
        ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason() << " step " << step;
      }
    }
    ASSERT_EQ(carriers(a), want);
    El last{m, want[0]};
    int32_t first[2] = {0, 0};
    ASSERT_EQ(C_meqry_getatt(last.ep(), 1, 1, first), 0);
    EXPECT_TRUE(first[1] == a.p || first[1] == b.p);
    C_mgers_erasee(last.ep(), &st);
    int32_t gone = -1;
    C_mgqry_ptrchk(a.ep(), &gone);
    EXPECT_NE(gone, 0) << "the attribute element goes with its last carrier";
    expect_store_ok(m);
  }
}

TEST_F(StoreReuse, AGroupOperationTakesCarriersOutWhereverTheyStandAndPutsTheOrderBack) {
  int32_t m = open_model();
  std::mt19937 rng(59);
  V lines;
  for (int k = 0; k < 300; ++k) lines.push_back(make_line(0, k, 10, k).p);
  El a, b, c;
  int32_t st = -1;
  for (size_t k = 0; k < lines.size(); ++k) {
    El e{m, lines[k]};
    if (k == 0) C_mecrt_makatt(e.ep(), 5, "A", 1, 1, a.ep(), &st);
    else C_merpl_addatt(a.ep(), 1, 256, e.ep(), &st);
    if (k % 2 == 1) {
      if (b.p == 0) C_mecrt_makatt(e.ep(), 6, "B", 1, 1, b.ep(), &st);
      else C_merpl_addatt(b.ep(), 1, 1, e.ep(), &st);
    }
    if (k >= 200) {  // C: carried by the last hundred only, all erased in the batch
      if (c.p == 0) C_mecrt_makatt(e.ep(), 7, "C", 1, 1, c.ep(), &st);
      else C_merpl_addatt(c.ep(), 1, 256, e.ep(), &st);
    }
  }
  V want = lines, want_b;
  for (size_t k = 1; k < lines.size(); k += 2) want_b.push_back(lines[k]);
  std::vector<size_t> o = order(3, lines.size(), rng);  // random
  kq_store_listbatch(1);
  kq_store_listbatch(1);  // nested: only the outer close puts the order back
  auto sorted = [](V v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  size_t step = 0;
  auto erase_next = [&]() { erase_carrier(m, lines[o[step++]], want, want_b); };
  for (; step < 120;) erase_next();
  // Inside the operation the lists hold the right carriers, in some order.
  EXPECT_EQ(sorted(carriers(a)), sorted(want));
  EXPECT_EQ(sorted(carriers(b)), sorted(want_b));
  kq_store_listbatch(0);
  EXPECT_EQ(sorted(carriers(a)), sorted(want)) << "inner close";
  // A carrier added inside the operation: the list is put in order first, the new
  // carrier comes last.
  El extra = make_line(50, 50, 60, 60);
  C_merpl_addatt(a.ep(), 1, 256, extra.ep(), &st);
  ASSERT_EQ(st, 0);
  want.push_back(extra.p);
  EXPECT_EQ(carriers(a), want);
  // The rest of the old lines go but ten, the last carriers of C among them.
  for (size_t idx = 200; idx < lines.size(); ++idx) {
    const auto k = std::find(o.begin() + static_cast<long>(step), o.end(), idx);
    if (k == o.end()) continue;
    std::iter_swap(o.begin() + static_cast<long>(step), k);
    erase_next();
  }
  while (step + 10 < o.size()) erase_next();
  int32_t gone = -1;
  C_mgqry_ptrchk(c.ep(), &gone);
  EXPECT_NE(gone, 0) << "the attribute element goes with its last carrier";
  kq_store_listbatch(0);
  EXPECT_EQ(carriers(a), want) << "the order of attachment, less what left";
  EXPECT_EQ(carriers(b), want_b);
  expect_store_ok(m);
  kq_store_listbatch(0);  // one close too many changes nothing
  EXPECT_EQ(carriers(a), want);
}

}  // namespace
