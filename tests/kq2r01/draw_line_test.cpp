// Rectangles, thin lines and fat lines painted into tiled pictures: the fixed numbers,
// the tile fast path of rectangles, closed-form pixel counts, and painting near and
// across every picture edge against a plain canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/raster_error.h"
#include "tests/kq2r01/draw_test_util.h"

namespace {

using drawtest::RecordingSink;
using drawtest::Span;

// Paints shapes at chosen or randomly drawn coordinates and compares the outcome with a result
// worked out separately. Calls ending in TPicture paint into tiles and are read back as a
// PlainPicture or as slots, while TraceThinLine and TraceFatLine hand their row spans to a
// RecordingSink, so geometry is checked apart from painting. Slot checks add what a pixel
// comparison cannot show: whether a uniform tile is stored as a slot or as a painted tile.
// PictureHolder frees its picture on leaving scope, also when an ASSERT ends the test early. The
// generators have fixed seeds, so a printed trial number leads back to the same shape.
struct PictureHolder {
  TPicture* p;
  PictureHolder(int rows, int columns) : p(AllocTPicture(rows, columns)) {}
  ~PictureHolder() { FreeTPicture(p); }
};

TEST(DrawRectangle, WholeInteriorTilesBecomeUniformSlots) {
  PictureHolder h(160, 160);
  TPicture* p = h.p;
  // A tile already in the interior must be freed, not painted.
  ASSERT_EQ(WriteSliceTPicture(p, 70, 70, 80, 1), 1);
  // Precondition for the counter check below: tile (2,2) must hold real pixels before the fill,
  // otherwise there would be nothing to release.
  ASSERT_TRUE(slotIsTile(*tpSlot(p, 2, 2)));
  const uint32_t packs = p->blackpack;
  ASSERT_EQ(FillRectangleTPicture(p, 10, 20, 140, 150, 1), 1);
  // The fill swallows nine interior tiles, but just one of them had been painted, so the counter
  // rises by exactly one.
  EXPECT_EQ(p->blackpack, packs + 1);
  for (uint32_t tr = 0; tr < p->tilerows; ++tr)
    for (uint32_t tc = 0; tc < p->tilecols; ++tc) {
      const TPictureSlot s = *tpSlot(p, tr, tc);
      // Tiles are 32 pixels square, so the picture has five each way. Columns 10..140 and rows
      // 20..150 wholly cover tiles 1..3 (pixels 32..127); tiles 0 and 4 are covered in part.
      const bool interior = tr >= 1 && tr <= 3 && tc >= 1 && tc <= 3;
      if (interior) {
        EXPECT_TRUE(slotIsBlack(s)) << tr << "," << tc;
      } else {
        EXPECT_TRUE(slotIsTile(s)) << tr << "," << tc;  // border tiles are painted
      }
    }
  PlainPicture want(160, 160);
  want.fillRect(10, 20, 140, 150, true);
  EXPECT_EQ(PlainPicture::fromTPicture(p).firstDifference(want), "");
  // White over it: the interior becomes white slots again, the rest matches.
  ASSERT_EQ(FillRectangleTPicture(p, 0, 0, 159, 159, 0), 1);
  EXPECT_TRUE(slotIsWhite(*tpSlot(p, 2, 2)));
  // The white fill spans 0..159 both ways, so the edge tiles painted earlier must be cleared too.
  EXPECT_EQ(drawtest::BlackCount(p), 0);
}

TEST(DrawRectangle, BorderTileAlreadyBlackStaysASlot) {
  PictureHolder h(96, 96);
  ASSERT_EQ(FillRectangleTPicture(h.p, 32, 32, 63, 63, 1), 1);  // one tile, wholly
  // Pixels 32..63 are exactly tile (1,1), so it is a black slot by now. Painting black inside it
  // changes no pixel, and the slot value must stay the same rather than turn into a tile.
  const TPictureSlot before = *tpSlot(h.p, 1, 1);
  ASSERT_EQ(FillRectangleTPicture(h.p, 40, 40, 50, 50, 1), 1);
  EXPECT_EQ(*tpSlot(h.p, 1, 1), before);
}

TEST(DrawRectangle, RandomRectanglesMatchThePlainPicture) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; ++trial) {
    const int rows = 1 + int(rng() % 140), columns = 1 + int(rng() % 140);
    PlainPicture plain = PlainPicture::random(rows, columns, rng, 0.4);
    TPicture* p = plain.toTPicture();
    for (int k = 0; k < 6; ++k) {
      // Gives -40 to n + 39, so rectangles start or end up to 40 pixels beyond either side, and
      // some miss the picture altogether.
      auto coord = [&](int n) { return int(rng() % (n + 80)) - 40; };
      int x0 = coord(columns), x1 = coord(columns), y0 = coord(rows), y1 = coord(rows);
      // The fill takes ordered corners; a first column greater than the last means an empty
      // rectangle, which has its own test below.
      if (x0 > x1) std::swap(x0, x1);
      if (y0 > y1) std::swap(y0, y1);
      const bool black = rng() % 2;
      ASSERT_EQ(FillRectangleTPicture(p, x0, y0, x1, y1, black ? 1 : 0), 1);
      // The picture call gets the raw corners and must clip them itself; the canvas gets them
      // already clipped. With 100 columns, x 110..120 becomes 110..99, an empty range that must
      // paint nothing.
      plain.fillRect(std::max(x0, 0), std::max(y0, 0), std::min(x1, columns - 1), std::min(y1, rows - 1), black);
    }
    ASSERT_EQ(PlainPicture::fromTPicture(p).firstDifference(plain), "") << trial;
    // Sizes that are not multiples of 32 leave unused pixels in the edge tiles. These lie outside
    // the picture's rows and columns, so they need a check of their own.
    ASSERT_EQ(PlainPicture::blackPadding(p), 0) << trial;
    FreeTPicture(p);
  }
}

TEST(DrawRectangle, OnePixelAndOutsideRectangles) {
  // The size is given as rows then columns, but drawing calls take x before y: column 70 is the
  // first one past the right edge.
  PictureHolder h(50, 70);
  ASSERT_EQ(FillRectangleTPicture(h.p, 33, 40, 33, 40, 1), 1);
  EXPECT_EQ(drawtest::BlackCount(h.p), 1);
  EXPECT_TRUE(tpPixel(h.p, 33, 40));
  ASSERT_EQ(FillRectangleTPicture(h.p, 70, 0, 90, 10, 1), 1);    // right of the picture
  ASSERT_EQ(FillRectangleTPicture(h.p, -20, -9, -1, 10, 1), 1);  // left of it
  ASSERT_EQ(FillRectangleTPicture(h.p, 5, 10, 4, 20, 1), 1);     // empty
  EXPECT_EQ(drawtest::BlackCount(h.p), 1);
}

TEST(DrawThinLine, RunSlicesOfTheFixedCases) {
  struct Case {
    int x0, y0, x1, y1;
    std::vector<Span> spans;
  };
  const Case cases[] = {
      {0, 0, 10, 2, {{0, 0, 3}, {1, 4, 6}, {2, 7, 10}}},
      {10, 2, 0, 0, {{0, 0, 3}, {1, 4, 6}, {2, 7, 10}}},  // ends exchanged
      {0, 0, 0, 5, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}},
      {20, 0, 10, 2, {{0, 17, 20}, {1, 14, 16}, {2, 10, 13}}},  // mirrored about x0
      {5, 7, 2, 7, {{7, 2, 5}}},                                 // horizontal
      {0, 0, 2, 4, {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 2, 2}, {4, 2, 2}}},
      {3, 3, 3, 3, {{3, 3, 3}}},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ASSERT_TRUE(kq2r01::TraceThinLine(c.x0, c.y0, c.x1, c.y1, sink));
    EXPECT_EQ(sink.spans, c.spans) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST(DrawThinLine, EveryRowOrColumnOnceAndBothEnds) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 2000; ++trial) {
    const int x0 = int(rng() % 200) - 100, y0 = int(rng() % 200) - 100;
    const int x1 = int(rng() % 200) - 100, y1 = int(rng() % 200) - 100;
    RecordingSink sink;
    kq2r01::TraceThinLine(x0, y0, x1, y1, sink);
    long pixels = 0;
    for (const Span& s : sink.spans) pixels += s.last - s.first + 1;
    // A flat line puts each column in one row, a steep one each row in one column.
    EXPECT_EQ(pixels, std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1) << trial;
    bool has0 = false, has1 = false;
    for (const Span& s : sink.spans) {
      has0 |= s.row == y0 && s.first <= x0 && x0 <= s.last;
      has1 |= s.row == y1 && s.first <= x1 && x1 <= s.last;
      // Every pixel within half a pixel (plus the slice) of the true line.
      for (int64_t x = s.first; x <= s.last; ++x) {
        const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
        // Both ends may fall on the same pixel; the line then has no direction and the division by
        // its length must be skipped.
        if (len > 0) {
          EXPECT_LE(std::fabs((x - x0) * dy - (s.row - y0) * dx) / len, 1.0) << trial;
        }
      }
    }
    EXPECT_TRUE(has0 && has1) << trial;
  }
}

// Width w starts w / 2, rounded down, before the centre: width 5 at row 10 gives 8..12, width 4
// gives 8..11. The ends are not lengthened, and a single point is handled as a vertical line one
// row high, so width 3 gives columns 19..21.
TEST(DrawFatLine, FixedCases) {
  struct Case {
    int x0, y0, x1, y1, w;
    int64_t first_row, last_row, first_col, last_col;
  };
  const Case cases[] = {
      {10, 10, 40, 10, 5, 8, 12, 10, 40},   // horizontal, width 5 at row 10
      {40, 10, 10, 10, 4, 8, 11, 10, 40},   // even width starts w / 2 before
      {20, 5, 20, 30, 3, 5, 30, 19, 21},    // vertical
      {20, 5, 20, 5, 3, 5, 5, 19, 21},      // a point
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ASSERT_TRUE(kq2r01::TraceFatLine(c.x0, c.y0, c.x1, c.y1, c.w, sink));
    ASSERT_FALSE(sink.spans.empty());
    EXPECT_EQ(sink.spans.front().row, c.first_row);
    EXPECT_EQ(sink.spans.back().row, c.last_row);
    // One span per row of the range; a row split in two or left out would change the count.
    EXPECT_EQ(int64_t(sink.spans.size()), c.last_row - c.first_row + 1);
    for (const Span& s : sink.spans) {
      EXPECT_EQ(s.first, c.first_col);
      EXPECT_EQ(s.last, c.last_col);
    }
  }
}

TEST(DrawFatLine, HorizontalAndVerticalLinesAreRectanglesInThePicture) {
  PictureHolder h(200, 200);
  ASSERT_EQ(DrawFatLineTPicture(h.p, 40, 10, 10, 10, 5, 1), 1);
  PlainPicture want(200, 200);
  want.fillRect(10, 8, 40, 12, true);
  EXPECT_EQ(PlainPicture::fromTPicture(h.p).firstDifference(want), "");
  // A wide vertical line across the top edge: its whole tiles become black slots.
  ASSERT_EQ(DrawFatLineTPicture(h.p, 100, -50, 100, 150, 101, 1), 1);
  // Width 101 centred on column 100 covers 50..150, and rows -50..-1 are cut away. The canvas
  // still holds the first line, as the picture does.
  want.fillRect(50, 0, 150, 150, true);
  EXPECT_EQ(PlainPicture::fromTPicture(h.p).firstDifference(want), "");
  // Tile (1,2) is rows 32..63 and columns 64..95, well within the painted area.
  EXPECT_TRUE(slotIsBlack(*tpSlot(h.p, 1, 2)));
  EXPECT_TRUE(slotIsBlack(*tpSlot(h.p, 3, 3)));
}

TEST(DrawFatLine, WhollyOutsideReturnsOneAndPaintsNothing) {
  PictureHolder h(100, 100);
  EXPECT_EQ(DrawFatLineTPicture(h.p, -50, -40, -10, -5, 9, 1), 1);
  EXPECT_EQ(DrawFatLineTPicture(h.p, 150, 10, 190, 90, 9, 1), 1);
  EXPECT_EQ(DrawFatLineTPicture(h.p, 10, 120, 90, 190, 9, 1), 1);
  EXPECT_EQ(DrawFatLineTPicture(h.p, 10, -30, 300, -30, 9, 1), 1);
  EXPECT_EQ(drawtest::BlackCount(h.p), 0);
}

// The outline of a sloped fat line is a rectangle of width w round the segment: each
// row is one span, the pixels cover the rectangle's area within a band round its
// outline, every pixel well inside is painted and none far outside.
TEST(DrawFatLine, SlopedLinesCoverTheirRectangle) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 600; ++trial) {
    const int x0 = int(rng() % 300), y0 = int(rng() % 300), x1 = int(rng() % 300), y1 = int(rng() % 300);
    const int w = 1 + int(rng() % 25);
    // Level and upright lines are exact rectangles with their own tests; the tolerances here are
    // for sloped outlines.
    if (x0 == x1 || y0 == y1) continue;
    RecordingSink sink;
    ASSERT_TRUE(kq2r01::TraceFatLine(x0, y0, x1, y1, w, sink));
    std::map<int64_t, int> per_row;
    long pixels = 0;
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    for (const Span& s : sink.spans) {
      ++per_row[s.row];
      pixels += s.last - s.first + 1;
      for (int64_t x = s.first; x <= s.last; ++x) {
        // Across is the distance from the centre line, along the position measured from the first
        // end; together they place a pixel in the rectangle's own axes.
        const double across = std::fabs((x - x0) * dy - (s.row - y0) * dx) / len;
        const double along = ((x - x0) * dx + (s.row - y0) * dy) / len;
        ASSERT_LE(across, w / 2.0 + 1.5) << trial;
        ASSERT_GE(along, -1.5) << trial;
        ASSERT_LE(along, len + 1.5) << trial;
      }
    }
    for (const auto& [row, n] : per_row) ASSERT_EQ(n, 1) << trial << " row " << row;
    // The allowance grows with the outline, since rounding affects the pixels there: width 10 and
    // length 100 give area 1000, plus or minus 1.2 * 220 + 4 = 268.
    const double area = w * len, band = 1.2 * (2 * w + 2 * len) + 4;
    EXPECT_NEAR(double(pixels), area, band) << trial << " " << x0 << "," << y0 << " " << x1 << "," << y1 << " w " << w;
    // Pixels well inside the rectangle are painted.
    for (int k = 0; k < 50; ++k) {
      // u stays within (w - 3) / 2 of the centre line, which keeps the sample about 1.5 pixels
      // clear of the long sides.
      const double t = (rng() % 1000) / 1000.0, u = ((rng() % 1000) / 1000.0 - 0.5) * (w - 3);
      // Width and length do not change within this loop, so a shape too small to have a clear
      // inside ends it at once.
      if (w < 4 || len < 4) break;
      const double px = x0 + t * dx - u * dy / len, py = y0 + t * dy + u * dx / len;
      const int64_t ix = std::lround(px), iy = std::lround(py);
      const double along = ((ix - x0) * dx + (iy - y0) * dy) / len;
      // Samples near the short ends, where rounding decides what is painted, are not judged.
      if (along < 2 || along > len - 2) continue;
      bool found = false;
      for (const Span& s : sink.spans) found |= s.row == iy && s.first <= ix && ix <= s.last;
      ASSERT_TRUE(found) << trial << " pixel " << ix << "," << iy;
    }
  }
}

TEST(DrawLines, PaintingAcrossEveryEdgeMatchesACanvas) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 250; ++trial) {
    const int rows = 1 + int(rng() % 100), columns = 1 + int(rng() % 100);
    PictureHolder h(rows, columns);
    const int margin = 60;
    auto coord = [&](int n) { return int(rng() % (n + 2 * margin)) - margin; };
    const int x0 = coord(columns), y0 = coord(rows), x1 = coord(columns), y1 = coord(rows);
    const int w = 1 + int(rng() % 12);
    // The first function paints through the picture call, which has to clip; the second yields the
    // same line's unclipped spans from the tracer.
    drawtest::ExpectClippedLikeCanvas(
        h.p, [&](TPicture* p) { return DrawThinLineTPicture(p, x0, y0, x1, y1, 1); },
        [&](kq2r01::SpanSink& s) { kq2r01::TraceThinLine(x0, y0, x1, y1, s); }, margin, "thin");
    // Half the width can reach past the end points, so the margin grows by w.
    drawtest::ExpectClippedLikeCanvas(
        h.p, [&](TPicture* p) { return DrawFatLineTPicture(p, x0, y0, x1, y1, w, 1); },
        [&](kq2r01::SpanSink& s) { kq2r01::TraceFatLine(x0, y0, x1, y1, w, s); }, margin + w, "fat");
  }
}

TEST(DrawLines, FarCoordinatesPaintOnlyTheirVisiblePart) {
  PictureHolder h(64, 64);
  ASSERT_EQ(DrawThinLineTPicture(h.p, -2000000000, 10, 2000000000, 10, 1), 1);
  EXPECT_EQ(drawtest::BlackCount(h.p), 64);
  ASSERT_EQ(DrawThinLineTPicture(h.p, 20, -2000000000, 20, 2000000000, 1), 1);
  // The upright line adds 64 pixels, but column 20 at row 10 is already black from the level one.
  EXPECT_EQ(drawtest::BlackCount(h.p), 64 + 63);
  // The ends lie 4294967295 columns apart, more than a 32-bit difference can hold.
  ASSERT_EQ(DrawThinLineTPicture(h.p, INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX, 1), 1);
  ASSERT_EQ(DrawThinLineTPicture(h.p, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, 1), 1);
  ASSERT_EQ(DrawFatLineTPicture(h.p, -1000000000, -1000000000, 1000000000, 1000000001, 3, 1), 1);
  // Here half the width also moves the outline beyond the 32-bit coordinate range.
  ASSERT_EQ(DrawFatLineTPicture(h.p, INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX, 30, 1), 1);
  EXPECT_EQ(PlainPicture::blackPadding(h.p), 0);
}

}  // namespace
