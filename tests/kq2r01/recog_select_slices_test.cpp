// Slice steps of vector picking on small hand-made band, candidate and line pictures.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/kq2r01/recog/pick_state.h"
#include "src/kq2r01/recog/ppicture.h"
#include "src/kq2r01/recog/select_slices.h"

namespace {

using kq2r01::recog::RowSlice;

struct Pic {
  PPicture* p;
  Pic(int rows, int width) : p(AllocPPicture(int16_t(rows), int16_t(width))) {}
  ~Pic() { FreePPicture(p); }
  void Run(int row, int first, int last) { ASSERT_EQ(BlackPSlice(p, int16_t(first), int16_t(row), int16_t(last - first + 1)), 1); }
  std::vector<std::pair<int, int>> Row(int row) const {
    std::vector<std::pair<int, int>> v;
    for (PSlice* s = RowSlice(p, row); s; s = s->next) v.push_back({s->first, s->last});
    return v;
  }
  int RowsHolding() const {
    int n = 0;
    for (int r = 0; r < p->rows; ++r) n += RowSlice(p, r) != nullptr;
    return n;
  }
};

struct SliceSteps : ::testing::Test {
  void SetUp() override { kq2r01::recog::PickStateReset(); }
  void TearDown() override { kq2r01::recog::PickStateReset(); }
  // A fitted vertical line at column x.
  static void VerticalAt(int16_t x) {
    VRQaline = {x, 0, 0, 32767};
    global_const = 32767 * x;
  }
};

TEST_F(SliceSteps, CrossingSlicesFollowTheIndicatedLine) {
  Pic p(60, 100), q(60, 100);
  for (int r = 0; r < 60; ++r) p.Run(r, 10 + r / 2, 12 + r / 2);  // the line, 3 wide
  p.Run(20, 60, 64);                                                // off the line
  p.Run(30, 27, 27);                                                // 2 columns beside it
  int32_t hist[kPickHistSize];
  init_hist(hist);
  ASSERT_EQ(line_intersect_picture(p.p, q.p, 11, 0, 40, 58, 5, 50, 7, hist), 1);
  EXPECT_TRUE(q.Row(4).empty());
  EXPECT_TRUE(q.Row(51).empty());
  EXPECT_EQ(q.Row(20), (std::vector<std::pair<int, int>>{{20, 22}}));
  EXPECT_EQ(q.Row(30), (std::vector<std::pair<int, int>>{{25, 27}}));  // joined with the line's run
  EXPECT_EQ(hist[3], 46);
  EXPECT_EQ(max_hist(hist), 3);
  EXPECT_EQ(p.Row(20).size(), 2u);  // the band keeps its runs
}

TEST_F(SliceSteps, SelectionMovesNarrowPassingSlicesAndDropsFailingOnes) {
  VerticalAt(50);
  global_intersect_tolerance = 4;
  Pic q(10, 200), r(10, 200);
  q.Run(0, 48, 52);    // passes, width 5: to R
  q.Run(1, 40, 60);    // passes, too wide: stays
  q.Run(2, 100, 102);  // fails: dropped
  q.Run(3, 54, 56);    // 4 columns off: passes
  q.Run(4, 55, 57);    // 5 off: dropped
  ASSERT_EQ(select_line_slices(q.p, r.p, 0, 9, 10, good_line_slice), 1);
  EXPECT_EQ(r.Row(0), (std::vector<std::pair<int, int>>{{48, 52}}));
  EXPECT_EQ(q.Row(1), (std::vector<std::pair<int, int>>{{40, 60}}));
  EXPECT_TRUE(q.Row(2).empty());
  EXPECT_TRUE(r.Row(2).empty());
  EXPECT_EQ(r.Row(3), (std::vector<std::pair<int, int>>{{54, 56}}));
  EXPECT_TRUE(q.Row(4).empty());
  EXPECT_TRUE(r.Row(4).empty());
}

TEST_F(SliceSteps, EndSegmentsByMode) {
  // Mode 0: a stub shorter than W rows at either end is dropped; a long end stays.
  {
    Pic r(100, 50);
    for (int v = 0; v <= 5; ++v) r.Run(v, 10, 12);    // stub of 6 rows at the top
    for (int v = 10; v <= 99; ++v) r.Run(v, 10, 12);  // the line to the bottom
    EXPECT_EQ(remove_short_end_segments(r.p, 0, 99, 8), 1);
    EXPECT_EQ(r.RowsHolding(), 90);
    EXPECT_TRUE(r.Row(5).empty());
    EXPECT_FALSE(r.Row(99).empty());
    EXPECT_EQ(remove_short_end_segments(r.p, 0, 8, 8), 0);  // range not longer than W
  }
  // Mode 1: the runs touching the indicated rows go; the ends follow the candidates.
  {
    Pic q(100, 50), r(100, 50);
    for (int v = 20; v <= 80; ++v) r.Run(v, 10, 12);
    for (int v = 5; v <= 19; ++v) q.Run(v, 10, 12);   // candidates above the line
    for (int v = 81; v <= 90; ++v) q.Run(v, 10, 12);  // and below
    EXPECT_EQ(remove_end_segments(r.p, 20, 80), 0);   // the whole line touches both ends
    Pic r2(100, 50);
    for (int v = 20; v <= 22; ++v) r2.Run(v, 10, 12);
    for (int v = 25; v <= 77; ++v) r2.Run(v, 10, 12);
    for (int v = 79; v <= 80; ++v) r2.Run(v, 10, 12);
    ASSERT_EQ(remove_end_segments(r2.p, 20, 80), 1);
    EXPECT_EQ(r2.RowsHolding(), 53);
    int16_t a = 0, b = 0;
    position_vector_end_points(q.p, r.p, 20, 80, &a, &b);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 90);
  }
}

TEST_F(SliceSteps, PiecesDeviatingBy36HundredthsOfSlopeMove) {
  VerticalAt(100);
  const struct { int xe; int moved; } cases[] = {{135, 0}, {136, 1}, {64, 1}, {65, 0}, {100, 0}};
  for (const auto& c : cases) {
    Pic q(101, 300), r(101, 300);
    for (int v = 0; v <= 100; ++v) r.Run(v, 100 + (c.xe - 100) * v / 100, 102 + (c.xe - 100) * v / 100);
    q.Run(50, 5, 6);
    EXPECT_EQ(remove_poorly_angled_segment(q.p, r.p, 100, 0, c.xe, 100, x_on_aline), c.moved) << c.xe;
    EXPECT_EQ(r.RowsHolding(), c.moved ? 0 : 101);
    EXPECT_EQ(q.RowsHolding(), c.moved ? 101 : 1);
    if (c.moved) { EXPECT_EQ(q.Row(50).size(), 1u); }  // R's chain replaced Q's row
  }
  // A one-row piece always moves.
  Pic q(5, 50), r(5, 50);
  r.Run(2, 10, 12);
  EXPECT_EQ(remove_poorly_angled_segment(q.p, r.p, 11, 2, 11, 2, x_on_aline), 1);
}

TEST_F(SliceSteps, OverlappingSliceWithinTolerance) {
  Pic p(5, 100);
  p.Run(1, 10, 20);
  p.Run(1, 40, 45);
  const PSlice near{nullptr, 12, 18}, off{nullptr, 13, 20}, wide{nullptr, 8, 22};
  EXPECT_EQ(good_overlapping_slice(p.p, 1, &near, 2), 1);
  EXPECT_EQ(good_overlapping_slice(p.p, 1, &off, 2), 0);
  EXPECT_EQ(good_overlapping_slice(p.p, 1, &wide, 2), 1);
  EXPECT_EQ(good_overlapping_slice(p.p, 2, &near, 2), 0);
}

}  // namespace
