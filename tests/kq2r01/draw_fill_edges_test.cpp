// The span-edge fillers of fat lines used on their own: parallelograms and rhombi (caps)
// painted from a span-edges record, judged by the closed form of the edge stepping
// (x after k rows = x0 + floor((dy / 2 + k dx) / dy), mirrored for dx < 0); the clipping
// variants against the direct ones on a larger picture; the record left for the next
// piece; and draw_clipped_rast's inside and outside parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "src/kq2r01/rast/raster_error.h"
#include "tests/kq2r01/draw_test_util.h"

namespace {

// An edge starting at x0 that moves dx columns every dy rows, as the fillers step it.
int64_t EdgeX(int64_t x0, int64_t dx, int64_t dy, int64_t k) {
  const int64_t a = std::llabs(dx);
  const int64_t moved = (dy / 2 + k * a) / dy;
  return dx < 0 ? x0 - moved : x0 + moved;
}

TPictureSpanEdges Record(int lx, int rx, int first, int last, int ldx, int ldy, int rdx, int rdy) {
  TPictureSpanEdges e{};
  e.leftx = lx;
  e.rightx = rx;
  e.firstrow = first;
  e.lastrow = last;
  e.ldx = ldx;
  e.ldy = ldy;
  e.lstep = ldx / ldy;
  e.lrem = ldx % ldy;
  e.lerr = ldx < 0 ? -(ldy / 2) : ldy / 2;
  e.rdx = rdx;
  e.rdy = rdy;
  e.rstep = rdx / rdy;
  e.rrem = rdx % rdy;
  e.rerr = rdx < 0 ? -(rdy / 2) : rdy / 2;
  return e;
}

struct Case {
  const char* what;
  bool rhombus;
  int lx, rx, first, last, ldx, ldy, rdx, rdy;
};

const Case kCases[] = {
    {"parallelogram leaning right", false, 10, 30, 5, 60, 7, 10, 7, 10},
    {"parallelogram leaning left", false, 90, 120, 0, 50, -13, 9, -13, 9},
    {"steep parallelogram", false, 40, 44, 2, 70, 1, 11, 1, 11},
    {"cap opening downward", true, 60, 60, 3, 40, -5, 4, 5, 4},
    {"cap closing downward", true, 20, 100, 10, 70, 3, 2, -3, 2},
    {"cap whose edges cross early", true, 50, 58, 0, 60, 9, 2, -9, 2},
};

TEST(DrawFillEdges, SpansFollowTheEdgeSteppingAndTheRecordCarriesOn) {
  for (const Case& c : kCases) {
    TPicture* p = AllocTPicture(150, 200);
    TPictureSpanEdges e = Record(c.lx, c.rx, c.first, c.last, c.ldx, c.ldy, c.rdx, c.rdy);
    const int r = c.rhombus ? FillRhombusTPicture(p, &e, 1) : FillParallelogramTPicture(p, &e, 1);
    ASSERT_EQ(r, 1) << c.what;
    const PlainPicture got = PlainPicture::fromTPicture(p);
    PlainPicture want(150, 200);
    for (int k = 0; c.first + k <= c.last; ++k) {
      const int64_t l = EdgeX(c.lx, c.ldx, c.ldy, k), rr = EdgeX(c.rx, c.rdx, c.rdy, k);
      if (l <= rr) want.span(c.first + k, int(l), int(rr), true);
      else EXPECT_TRUE(c.rhombus) << c.what << ": a parallelogram row with crossed edges";
    }
    EXPECT_EQ(got.firstDifference(want), "") << c.what;
    // The record now describes the row after the last one.
    const int64_t k = c.last - c.first + 1;
    EXPECT_EQ(e.firstrow, c.last + 1) << c.what;
    EXPECT_EQ(e.leftx, EdgeX(c.lx, c.ldx, c.ldy, k)) << c.what;
    EXPECT_EQ(e.rightx, EdgeX(c.rx, c.rdx, c.rdy, k)) << c.what;
    FreeTPicture(p);
  }
}

TEST(DrawFillEdges, ClippingVariantsEqualTheDirectFillersOnALargerPicture) {
  // The same figures shifted so that they hang over every edge of a small picture.
  const int margin = 100;
  for (const Case& c : kCases) {
    for (auto [ox, oy] : {std::pair{-40, -20}, std::pair{60, 90}, std::pair{-100, 30}, std::pair{150, -10}}) {
      TPicture* small = AllocTPicture(64, 90);
      TPicture* big = AllocTPicture(64 + 2 * margin, 90 + 2 * margin + 200);
      TPictureSpanEdges es = Record(c.lx + ox, c.rx + ox, c.first + oy, c.last + oy, c.ldx, c.ldy, c.rdx, c.rdy);
      TPictureSpanEdges eb = Record(c.lx + ox + margin, c.rx + ox + margin, c.first + oy + margin,
                                    c.last + oy + margin, c.ldx, c.ldy, c.rdx, c.rdy);
      ASSERT_EQ(c.rhombus ? ClipAndFillRhombusTPicture(small, &es, 1) : ClipAndFillParallelogramTPicture(small, &es, 1),
                1)
          << c.what;
      ASSERT_EQ(c.rhombus ? FillRhombusTPicture(big, &eb, 1) : FillParallelogramTPicture(big, &eb, 1), 1) << c.what;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 90; ++x)
          ASSERT_EQ(tpPixel(small, x, y), tpPixel(big, x + margin, y + margin)) << c.what << " " << x << "," << y;
      EXPECT_EQ(es.leftx + margin, eb.leftx) << c.what;
      EXPECT_EQ(es.rightx + margin, eb.rightx) << c.what;
      EXPECT_EQ(es.lerr, eb.lerr) << c.what;
      EXPECT_EQ(es.rerr, eb.rerr) << c.what;
      EXPECT_EQ(PlainPicture::blackPadding(small), 0);
      FreeTPicture(small);
      FreeTPicture(big);
    }
  }
}

TEST(DrawFillEdges, ClippedRastPaintsInsideOrOutsideTheLimits) {
  struct C {
    const char* what;
    int inside, a, b, x, xx;
    std::vector<std::pair<int, int>> runs;  // painted [first, last] of row 4
  };
  const C cases[] = {
      {"inside", 1, 10, 20, 5, 30, {{10, 20}}},
      {"inside, ends given backwards", 1, 10, 20, 30, 5, {{10, 20}}},
      {"inside, span within the limits", 1, 0, 60, 12, 14, {{12, 14}}},
      {"inside, no overlap", 1, 10, 20, 25, 40, {}},
      // Outside: the parts left of b and right of a (the sector painter passes the
      // right limit as a and the left one as b).
      {"outside", 0, 20, 10, 5, 30, {{5, 10}, {20, 30}}},
      {"outside, span left of the limits", 0, 40, 30, 2, 8, {{2, 8}}},
      {"outside, span right of the limits", 0, 9, 3, 12, 20, {{12, 20}}},
      {"outside, span between the limits", 0, 60, 0, 12, 14, {}},
      {"inside, cut to the picture", 1, -50, 500, -10, 200, {{0, 63}}},
      {"outside, cut to the picture", 0, 30, -5, -10, 200, {{30, 63}}},
  };
  for (const C& c : cases) {
    TPicture* p = AllocTPicture(8, 64);
    ASSERT_EQ(draw_clipped_rast(p, c.inside, c.a, c.b, 4, c.x, c.xx, 1), 1) << c.what;
    PlainPicture want(8, 64);
    for (auto [f, l] : c.runs) want.span(4, f, l, true);
    EXPECT_EQ(PlainPicture::fromTPicture(p).firstDifference(want), "") << c.what;
    EXPECT_EQ(draw_clipped_rast(p, c.inside, c.a, c.b, 8, c.x, c.xx, 1), 1) << "a row below the picture";
    EXPECT_EQ(draw_clipped_rast(p, c.inside, c.a, c.b, -1, c.x, c.xx, 1), 1) << "a row above it";
    EXPECT_EQ(PlainPicture::fromTPicture(p).firstDifference(want), "") << c.what;
    FreeTPicture(p);
  }
}

}  // namespace
