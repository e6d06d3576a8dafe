// Whole-object picking, object reading, tagging, writing and speckle removal: the edge
// cases as tables over small drawn fixtures, random pictures against a plain per-pixel
// flood fill and labelling and against leptonica's connected components, seed fill and
// size selection, bad windows and point lists, and every memory failure by injection.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#ifdef KQ_HAVE_LEPTONICA
#include <allheaders.h>
#endif

#include "src/kq2r01/picture/tpicture.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/objects.h"
#include "src/kq2r01/recog/recog_heap.h"
#include "support/plain_picture.h"

namespace {

using kq2r01::recog::RecogHeapRefuseAfter;

// Both corners are inclusive. The fields are int so that the tests can compute windows reaching
// past the picture; they are narrowed to int16_t only at the call.
struct Win {
  int x0, y0, x1, y1;
};

// The width comes from the first row, so a drawing needs at least one row and rows of equal
// length. '#' becomes a black pixel, and other characters stay white.
PlainPicture Art(const std::vector<std::string>& rows) {
  PlainPicture p(int(rows.size()), int(rows[0].size()));
  for (int y = 0; y < p.rows(); ++y)
    for (int x = 0; x < p.columns(); ++x) p.set(x, y, rows[size_t(y)][size_t(x)] == '#');
  return p;
}

// Plain 8-connected flood fill of colour c inside the window from the seeds.
PlainPicture Flood(const PlainPicture& src, Win w, int c, const std::vector<PickPoint>& seeds) {
  // The result marks picked pixels black whatever c is, which matches how the tests read the
  // picture returned by a pick of white regions.
  PlainPicture out(src.rows(), src.columns());
  std::vector<std::pair<int, int>> stack;
  auto in = [&](int x, int y) { return x >= w.x0 && x <= w.x1 && y >= w.y0 && y <= w.y1; };
  for (auto s : seeds) {
    // The window test comes first, so the source is never read at a seed outside the window. The
    // last test drops a seed whose object is already filled, which is why two seeds in one object
    // give the same result as one.
    if (!in(s.x, s.y) || src.get(s.x, s.y) != bool(c) || out.get(s.x, s.y)) continue;
    stack.push_back({s.x, s.y});
    out.set(s.x, s.y, true);
    while (!stack.empty()) {
      auto [x, y] = stack.back();
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (in(nx, ny) && src.get(nx, ny) == bool(c) && !out.get(nx, ny)) {
            // A pixel is marked when it is pushed, not when it is popped. Each pixel thus enters
            // the stack at most once and the loop ends.
            out.set(nx, ny, true);
            stack.push_back({nx, ny});
          }
        }
    }
  }
  return out;
}

using Comp = std::tuple<long, int, int, int, int>;  // pixels, x0, y0, x1, y1

// Plain labelling of the window: every 8-connected object of colour c, with the mask of
// each object's pixels as a label (1 ..) per pixel of the picture (0: none).
struct Labels {
  // The object with label id is comps[id - 1], because label 0 is kept for pixels that belong to
  // no object. Sorting this vector would break that link, so PlainComponents sorts its own copy.
  std::vector<Comp> comps;  // in label order
  std::vector<int> label;
  int columns = 0;
  int at(int x, int y) const { return label[size_t(y) * size_t(columns) + size_t(x)]; }
};

Labels Label(const PlainPicture& src, Win w, int c) {
  Labels l;
  l.columns = src.columns();
  l.label.assign(size_t(src.rows()) * size_t(src.columns()), 0);
  std::vector<std::pair<int, int>> stack;
  for (int y = w.y0; y <= w.y1; ++y)
    for (int x = w.x0; x <= w.x1; ++x) {
      // The scan goes row by row and stops at the first unlabelled pixel of the colour, which must
      // belong to a new object. The fill below labels the whole object before the scan goes on, so
      // later pixels of it are skipped here.
      if (src.get(x, y) != bool(c) || l.at(x, y)) continue;
      // The object is appended only after its fill, so the size plus one is the label in use
      // meanwhile.
      const int id = int(l.comps.size()) + 1;
      long n = 0;
      int a = x, b = y, e = x, f = y;
      l.label[size_t(y) * size_t(l.columns) + size_t(x)] = id;
      stack.push_back({x, y});
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        ++n, a = std::min(a, px), b = std::min(b, py), e = std::max(e, px), f = std::max(f, py);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < w.x0 || nx > w.x1 || ny < w.y0 || ny > w.y1) continue;
            if (src.get(nx, ny) != bool(c) || l.at(nx, ny)) continue;
            l.label[size_t(ny) * size_t(l.columns) + size_t(nx)] = id;
            stack.push_back({nx, ny});
          }
      }
      l.comps.push_back({n, a, b, e, f});
    }
  return l;
}

std::vector<Comp> PlainComponents(const PlainPicture& src, Win w, int c) {
  std::vector<Comp> comps = Label(src, w, c).comps;
  // The reader may list objects in another order than this scan finds them. Both sides are
  // therefore sorted, and the comparison covers sizes and boxes but not the order.
  std::sort(comps.begin(), comps.end());
  return comps;
}

// Walks the list from first through next, so o must not be null; the callers check that first. The
// stored box corners are inclusive, like those of Comp.
std::vector<Comp> ObjectsOf(const Objects* o) {
  std::vector<Comp> comps;
  for (const Object* obj = o->first; obj; obj = obj->next)
    comps.push_back({long(obj->pixels), obj->xmin, obj->ymin, obj->xmax, obj->ymax});
  std::sort(comps.begin(), comps.end());
  return comps;
}

// Owns one picture and frees it at the end of the scope, also when an ASSERT leaves the test
// early. Copying is deleted because two owners would free the same picture twice.
struct Pic {
  TPicture* p;
  explicit Pic(TPicture* q) : p(q) {}
  explicit Pic(const PlainPicture& plain) : p(plain.toTPicture()) {}
  ~Pic() { FreeTPicture(p); }
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;
};

enum class Mode { Point, Line, Pline };

// Takes the three pick functions through one signature, so a table row can name its mode. The
// window is narrowed to int16_t here, and values a test wants out of range must still fit that
// type.
TPicture* Pick(Mode m, TPicture* src, Win w, int c, PickPointList* l, int cut) {
  auto x0 = int16_t(w.x0), y0 = int16_t(w.y0), x1 = int16_t(w.x1), y1 = int16_t(w.y1);
  switch (m) {
    case Mode::Point: return PointPickObjectsTPicture(src, x0, y0, x1, y1, c, l, cut);
    case Mode::Line: return LinePickObjectsTPicture(src, x0, y0, x1, y1, c, l, cut);
    case Mode::Pline: return PlinePickObjectsTPicture(src, x0, y0, x1, y1, c, l, cut);
  }
  return nullptr;
}

// A point list with the end mark after the points.
struct Points {
  std::vector<PickPoint> pts;
  PickPointList list{};
  // The default count leaves out the end mark, while an explicit count is passed on as given, even
  // if a mark stands before it. The box starts at 999 on all sides, so a pick that stores no box
  // is noticed.
  Points(std::vector<PickPoint> p, int count = -1) : pts(std::move(p)) {
    pts.push_back({-1, -1});
    list.count = count < 0 ? uint32_t(pts.size() - 1) : uint32_t(count);
    // This points into pts, so the vector must not grow afterwards, and a copied Points would
    // still refer to the first one's buffer.
    list.points = pts.data();
    list.xmin = list.ymin = list.xmax = list.ymax = 999;
  }
};

class RecogObjects : public ::testing::Test {
 protected:
  // The error status and the two failure counters are global, and -1 switches a counter off. They
  // are reset on both sides of a test because a failed ASSERT can leave a counter armed.
  void SetUp() override {
    RasterErrorStatus = 0;
    RecogHeapRefuseAfter(-1);
    tpTileFailAfter(-1);
  }
  void TearDown() override {
    RecogHeapRefuseAfter(-1);
    tpTileFailAfter(-1);
  }
};

// ---- picking: the edge cases ---------------------------------------------------------

struct PickCase {
  const char* name;
  std::vector<std::string> art;
  Win win;
  int colour;
  Mode mode;
  std::vector<PickPoint> points;
  int count;  // -1: the number of points
  std::vector<std::string> want;        // picked pixels; empty: null
  std::vector<std::string> cutSource;   // source after a cut pick
  // When nothing is picked the stored box is the inverted start value x1 + 1, y1, x0, y0 of the
  // window. The window 1, 1, 8, 3 thus gives 9, 3, 1, 1.
  Win box;                              // box stored in the list
};

TEST_F(RecogObjects, PickingEdgeCases) {
  // The two blocks touch only at the corner between (1,1) and (2,2), so they form one object under
  // 8-connection. The lone pixel at (8,3) must survive a cut.
  const std::vector<std::string> corner = {
      "##........",
      "##........",
      "..##......",
      "..##....#.",
      "..........",
  };
  const std::vector<std::string> cornerPicked = {
      "##........",
      "##........",
      "..##......",
      "..##......",
      "..........",
  };
  const std::vector<std::string> cornerLeft = {
      "..........",
      "..........",
      "..........",
      "........#.",
      "..........",
  };
  const std::vector<std::string> none;
  // The outline encloses a white area of 3 x 2 pixels. Its black pixels also touch at corners, so
  // a white fill started inside cannot leak out. Cutting white means painting the area black in
  // the source.
  const std::vector<std::string> ring = {
      "..........",
      ".#####....",
      ".#...#....",
      ".#...#..#.",
      ".#####....",
  };
  const std::vector<std::string> two = {
      "..........",
      ".##....##.",
      ".##....##.",
      ".##....##.",
      "..........",
  };
  const std::vector<std::string> block = {
      "..........",
      "..........",
      ".....##...",
      ".....##...",
      "..........",
  };
  const std::vector<std::string> blank(5, "..........");
  // For line and polyline picks the expected box also takes in the lines themselves. The line from
  // (0,2) to (9,2) picks objects in columns 1 .. 8, yet the box runs from 0 to 9. The block case
  // likewise reaches back to the first vertex (1,0), though only the segment along row 3 meets the
  // block.
  const std::vector<PickCase> cases = {
      {"corner contact joins", corner, {0, 0, 9, 4}, 1, Mode::Point, {{0, 0}}, -1,
       cornerPicked, cornerLeft, {0, 0, 3, 3}},
      {"two seeds equal one", corner, {0, 0, 9, 4}, 1, Mode::Point, {{0, 0}, {3, 3}}, -1,
       cornerPicked, cornerLeft, {0, 0, 3, 3}},
      {"window cuts the object, the outside part stays", {"..........", "##########", ".........."},
       {2, 0, 5, 2}, 1, Mode::Point, {{3, 1}}, -1,
       {"..........", "..####....", ".........."}, {"..........", "##....####", ".........."},
       {2, 1, 5, 1}},
      {"white seed with colour 1", corner, {1, 1, 8, 3}, 1, Mode::Point, {{5, 2}}, -1, none,
       corner, {9, 3, 1, 1}},
      {"seed outside the window", corner, {2, 0, 9, 4}, 1, Mode::Point, {{0, 0}}, -1, none,
       corner, {10, 4, 2, 0}},
      {"colour 0 inside an outline", ring, {0, 0, 9, 4}, 0, Mode::Point, {{3, 2}}, -1,
       {"..........", "..........", "..###.....", "..###.....", ".........."},
       {"..........", ".#####....", ".#####....", ".#####..#.", ".#####...."}, {2, 2, 4, 3}},
      {"one-row object", {"..........", "...####...", ".........."}, {0, 0, 9, 2}, 1,
       Mode::Point, {{4, 1}}, -1, {"..........", "...####...", ".........."},
       {"..........", "..........", ".........."}, {3, 1, 6, 1}},
      {"end mark before the count", two, {0, 0, 9, 4}, 1, Mode::Point, {{1, 1}, {-1, -1}, {7, 1}},
       3, {"..........", ".##.......", ".##.......", ".##.......", ".........."},
       {"..........", ".......##.", ".......##.", ".......##.", ".........."}, {1, 1, 2, 3}},
      {"a line crossing two objects", two, {0, 0, 9, 4}, 1, Mode::Line, {{0, 2}, {9, 2}}, -1, two,
       blank, {0, 1, 9, 3}},
      {"polyline whose middle segment crosses", block, {0, 0, 9, 4}, 1, Mode::Pline,
       {{1, 0}, {1, 3}, {9, 3}}, -1, block, blank, {1, 0, 9, 3}},
      {"polyline of a single vertex", block, {0, 0, 9, 4}, 1, Mode::Pline, {{6, 3}}, -1, block,
       blank, {5, 2, 6, 3}},
      {"line picking a white region", ring, {0, 0, 9, 4}, 0, Mode::Line, {{3, 2}, {3, 3}}, -1,
       {"..........", "..........", "..###.....", "..###.....", ".........."},
       {"..........", ".#####....", ".#####....", ".#####..#.", ".#####...."}, {2, 2, 4, 3}},
  };
  for (const auto& k : cases) {
    for (int cut = 0; cut <= 1; ++cut) {
      SCOPED_TRACE(std::string(k.name) + (cut ? " (cut)" : " (copy)"));
      // The source and the point list are built anew for each run, because a cut changes the
      // source and a pick overwrites the list's box.
      const PlainPicture before = Art(k.art);
      Pic src(before);
      Points pts(k.points, k.count);
      RasterErrorStatus = 0;
      Pic got(Pick(k.mode, src.p, k.win, k.colour, &pts.list, cut));
      EXPECT_EQ(RasterErrorStatus, 0);
      if (k.want.empty()) {
        EXPECT_EQ(got.p, nullptr);
      } else {
        ASSERT_NE(got.p, nullptr);
        EXPECT_EQ(PlainPicture::fromTPicture(got.p).firstDifference(Art(k.want)), "");
      }
      const PlainPicture after = PlainPicture::fromTPicture(src.p);
      // A copying pick must leave the source as it was. A cutting pick must leave exactly
      // cutSource, which for the refused seeds is the unchanged drawing.
      EXPECT_EQ(after.firstDifference(cut ? Art(k.cutSource) : before), "");
      EXPECT_EQ(PlainPicture::blackPadding(src.p), 0);
      EXPECT_EQ(std::make_tuple(pts.list.xmin, pts.list.ymin, pts.list.xmax, pts.list.ymax),
                std::make_tuple(k.box.x0, k.box.y0, k.box.x1, k.box.y1));
    }
  }
}

// ---- picking: bad input --------------------------------------------------------------

TEST_F(RecogObjects, BadWindowsAndPointListsAreClampedOrRefused) {
  // Two separate objects, so the clamped case shows that only the seeded left one is taken.
  const PlainPicture plain = Art({"#....#", "##..##", "......"});
  struct Bad {
    const char* name;
    Win win;
    Mode mode;
    std::vector<PickPoint> pts;
    int error;  // 0: picks the left object (window clamped)
  } cases[] = {
      {"window reaching beyond every edge", {-40, -40, 20000, 20000}, Mode::Point, {{0, 0}}, 0},
      {"window wholly right of the picture", {10, 0, 20, 2}, Mode::Point, {{0, 0}}, 8},
      {"window wholly above the picture", {0, -9, 5, -1}, Mode::Point, {{0, 0}}, 8},
      {"inverted window", {4, 0, 1, 2}, Mode::Point, {{0, 0}}, 8},
      {"odd count for line picking", {0, 0, 5, 2}, Mode::Line, {{0, 0}, {1, 1}, {2, 2}}, 8},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Pic src(plain);
    Points pts(k.pts);
    RasterErrorStatus = 0;
    // Cutting is asked for on purpose: a refused call has to leave the source untouched even
    // though it was allowed to change it.
    Pic got(Pick(k.mode, src.p, k.win, 1, &pts.list, 1));
    EXPECT_EQ(RasterErrorStatus, k.error);
    if (k.error) {
      EXPECT_EQ(got.p, nullptr);
      EXPECT_EQ(PlainPicture::fromTPicture(src.p).firstDifference(plain), "");
    } else {
      ASSERT_NE(got.p, nullptr);
      EXPECT_EQ(PlainPicture::fromTPicture(got.p).firstDifference(Art({"#.....", "##....", "......"})), "");
    }
  }
}

TEST_F(RecogObjects, FullWidthWindowsOf32767Columns) {
  // The last column is 32766, and the calls pass 32767 as x1, one beyond it and the largest
  // int16_t value. Adding one to that x1 in 16 bits would overflow, so this width tests the
  // clamping at the limit.
  PlainPicture plain(6, 32767);
  plain.fillRect(32760, 1, 32766, 1, true);
  plain.fillRect(0, 3, 32766, 3, true);
  plain.set(32766, 4, true);
  Pic src(plain);
  // One seed per object: the run at the right end of row 1, and the full row 3 with the pixel
  // below its last column. White row 2 keeps them apart, and together they are the whole picture.
  Points pts({{32766, 1}, {5, 3}});
  Pic got(PointPickObjectsTPicture(src.p, 0, 0, 32767, 5, 1, &pts.list, 0));
  EXPECT_EQ(RasterErrorStatus, 0);
  ASSERT_NE(got.p, nullptr);
  EXPECT_EQ(PlainPicture::fromTPicture(got.p).firstDifference(plain), "");
  EXPECT_EQ(std::make_tuple(pts.list.xmin, pts.list.xmax), std::make_tuple(0, 32766));

  Objects* o = ReadTPictureObjects(src.p, 0, 0, 32767, 5, 1);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(ObjectsOf(o), PlainComponents(plain, {0, 0, 32766, 5}, 1));
  FreeObjects(o);
  o = ReadTPictureObjects(src.p, 0, 0, 32767, 5, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(ObjectsOf(o), PlainComponents(plain, {0, 0, 32766, 5}, 0));
  FreeObjects(o);

  // A speck in the extents window (rows 0 .. 1, columns 0 .. 32762).
  plain.set(100, 0, true);
  Pic specked(plain);
  Pic target(AllocTPicture(6, 32767));
  // Only the pixel at (100,0) qualifies. The run in row 1 is 7 wide, too long for size 2, and ends
  // beyond column 32762; the full row is longer still and lies below row 1.
  EXPECT_EQ(SpeckleRemoveTPicture(specked.p, target.p, 0, 0, 32767, 5, 1, 2), 1);
  EXPECT_EQ(RasterErrorStatus, 0);
  PlainPicture speck(6, 32767);
  speck.set(100, 0, true);
  EXPECT_EQ(PlainPicture::fromTPicture(target.p).firstDifference(speck), "");
}

// ---- picking: random pictures ----------------------------------------------------------

TEST_F(RecogObjects, RandomPointPicksEqualAFloodFillAndLeptonicaSeedFill) {
  std::mt19937 rng(4101);
  for (int round = 0; round < 60; ++round) {
    const int rows = 20 + int(rng() % 90), cols = 20 + int(rng() % 150);
    // The last argument cycles through 0.3, 0.5 and 0.7 from round to round, and the bars and
    // frames drawn next add long straight shapes that noise alone seldom has.
    PlainPicture plain = PlainPicture::random(rows, cols, rng, 0.3 + 0.4 * (round % 3) / 2.0);
    for (int i = 0; i < 6; ++i) {  // figures: bars and frames
      const int x = int(rng() % cols), y = int(rng() % rows);
      const int w = int(rng() % 40), h = int(rng() % 20);
      if (i % 2) {
        plain.fillRect(x, y, x + w, y, true);
        plain.fillRect(x, y + h, x + w, y + h, true);
        plain.fillRect(x, y, x, y + h, true);
        plain.fillRect(x + w, y, x + w, y + h, true);
      } else {
        plain.fillRect(x, y, x + w, y + 1, i % 4 == 0);
      }
    }
    Win w{int(rng() % cols) - 5, int(rng() % rows) - 5, 0, 0};
    // The start lies in -5 .. cols - 6 and the end at least 5 further, so the window can hang over
    // an edge but always keeps a column of the picture. The rows work the same way, so cw is never
    // empty.
    w.x1 = w.x0 + 5 + int(rng() % cols);
    w.y1 = w.y0 + 5 + int(rng() % rows);
    const Win cw{std::max(w.x0, 0), std::max(w.y0, 0), std::min(w.x1, cols - 1), std::min(w.y1, rows - 1)};
    const int colour = int(rng() % 2), cut = int(rng() % 2);
    // Seeds are drawn over the whole picture and not just the window, so some fall outside it or
    // on the wrong colour and must be ignored.
    std::vector<PickPoint> seeds;
    for (int i = 0; i < 1 + round % 4; ++i)
      seeds.push_back({int16_t(rng() % cols), int16_t(rng() % rows)});
    SCOPED_TRACE("round " + std::to_string(round));
    const PlainPicture want = Flood(plain, cw, colour, seeds);
    Pic src(plain);
    Points pts(seeds);
    Pic got(PointPickObjectsTPicture(src.p, int16_t(w.x0), int16_t(w.y0), int16_t(w.x1),
                                     int16_t(w.y1), colour, &pts.list, cut));
    ASSERT_EQ(RasterErrorStatus, 0);
    if (want.blackCount() == 0) {
      EXPECT_EQ(got.p, nullptr);
      // No seed hit the colour inside the window. That is no error: the status stays 0, the result
      // is null and the box keeps its inverted start value, computed from the clamped window.
      EXPECT_EQ(std::make_tuple(pts.list.xmin, pts.list.ymin, pts.list.xmax, pts.list.ymax),
                std::make_tuple(cw.x1 + 1, cw.y1, cw.x0, cw.y0));
      EXPECT_EQ(PlainPicture::fromTPicture(src.p).firstDifference(plain), "");
      continue;
    }
    ASSERT_NE(got.p, nullptr);
    const PlainPicture result = PlainPicture::fromTPicture(got.p);
    ASSERT_EQ(result.firstDifference(want), "");
    // Cut: the source loses exactly the result (black) or gains it (white).
    PlainPicture expectSource = plain;
    if (cut) expectSource.combine(want, colour ? PlainPicture::Op::AndNot : PlainPicture::Op::Or);
    EXPECT_EQ(PlainPicture::fromTPicture(src.p).firstDifference(expectSource), "");
    // The bounds start inverted, so the first picked pixel sets all four. want is known to have a
    // black pixel here, so they end as a true box.
    int a = cols, b = rows, c = -1, d = -1;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        if (want.get(x, y)) a = std::min(a, x), b = std::min(b, y), c = std::max(c, x), d = std::max(d, y);
    EXPECT_EQ(std::make_tuple(pts.list.xmin, pts.list.ymin, pts.list.xmax, pts.list.ymax),
              std::make_tuple(a, b, c, d));
#ifdef KQ_HAVE_LEPTONICA
    // Seed fill of the window's crop (inverted for white regions).
    const int cwid = cw.x1 - cw.x0 + 1, chgt = cw.y1 - cw.y0 + 1;
    // The mask is the window only, so the fill cannot leave it, and it is set where the pixel has
    // the wanted colour. That turns white regions into foreground for leptonica. Seeds are shifted
    // by the window's corner and kept only where they lie on the mask.
    PIX* mask = pixCreate(cwid, chgt, 1);
    PIX* seed = pixCreate(cwid, chgt, 1);
    for (int y = 0; y < chgt; ++y)
      for (int x = 0; x < cwid; ++x)
        if (plain.get(cw.x0 + x, cw.y0 + y) == bool(colour)) pixSetPixel(mask, x, y, 1);
    for (auto s : seeds)
      if (s.x >= cw.x0 && s.x <= cw.x1 && s.y >= cw.y0 && s.y <= cw.y1 &&
          plain.get(s.x, s.y) == bool(colour))
        pixSetPixel(seed, s.x - cw.x0, s.y - cw.y0, 1);
    PIX* filled = pixSeedfillBinary(nullptr, seed, mask, 8);
    long diff = 0;
    for (int y = 0; y < chgt; ++y)
      for (int x = 0; x < cwid; ++x) {
        l_uint32 v = 0;
        pixGetPixel(filled, x, y, &v);
        diff += (v != 0) != result.get(cw.x0 + x, cw.y0 + y);
      }
    EXPECT_EQ(diff, 0);
    pixDestroy(&filled);
    pixDestroy(&seed);
    pixDestroy(&mask);
#endif
  }
}

// ---- object reading ---------------------------------------------------------------------

TEST_F(RecogObjects, ReadingEdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::string> art;
    Win win;
    int colour;
    // Pixel count first, then the inclusive box, sorted as ObjectsOf sorts. The U has 2 + 2 + 5 =
    // 9 pixels and is one object only because its bottom row joins two arms that began separately.
    // In the window case only 2 of the 6 black pixels lie inside, and the object is measured from
    // those alone.
    std::vector<Comp> want;
  } cases[] = {
      {"a single pixel", {"....", ".#..", "...."}, {0, 0, 3, 2}, 1, {{1, 1, 1, 1, 1}}},
      {"diagonal neighbours", {"#...", ".#..", "..#."}, {0, 0, 3, 2}, 1, {{3, 0, 0, 2, 2}}},
      {"a U merged at its bottom row", {"#...#", "#...#", "#####", "....."}, {0, 0, 4, 3}, 1,
       {{9, 0, 0, 4, 2}}},
      {"a V of arms meeting in one pixel", {"#...#", ".#.#.", "..#.."}, {0, 0, 4, 2}, 1,
       {{5, 0, 0, 4, 2}}},
      {"a run touching two columns continues one", {"#.#.#", "#####", "#.#.#"}, {0, 0, 4, 2}, 1,
       {{11, 0, 0, 4, 2}}},
      {"cut at the window", {"######", "......"}, {2, 0, 3, 1}, 1, {{2, 2, 0, 3, 0}}},
      {"white holes with colour 0", {"#####", "#.#.#", "#####"}, {0, 0, 4, 2}, 0,
       {{1, 1, 1, 1, 1}, {1, 3, 1, 3, 1}}},
      {"white regions join at corners", {"#.#", ".#.", "#.#"}, {0, 0, 2, 2}, 0,
       {{4, 0, 0, 2, 2}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Pic src(Art(k.art));
    Objects* o = ReadTPictureObjects(src.p, int16_t(k.win.x0), int16_t(k.win.y0),
                                     int16_t(k.win.x1), int16_t(k.win.y1), k.colour);
    ASSERT_NE(o, nullptr);
    // The count is checked against the table as well as the list, so a merge that drops an object
    // from the list but not from the count is caught.
    EXPECT_EQ(o->count, int32_t(k.want.size()));
    EXPECT_EQ(ObjectsOf(o), k.want);
    EXPECT_EQ(object_tag_all(o), o->count);
    for (const Object* obj = o->first; obj; obj = obj->next) EXPECT_EQ(obj->tag, 0xFFFF);
    EXPECT_EQ(object_tag_clear(o), 0);
    FreeObjects(o);
  }
  // A picture without objects gives null as well, so the error status is what tells an empty
  // window from a failed reading.
  Pic white(AllocTPicture(9, 40));
  EXPECT_EQ(ReadTPictureObjects(white.p, 0, 0, 39, 8, 1), nullptr);
  EXPECT_EQ(RasterErrorStatus, 0);
}

// Reading all objects of random windows, then writing all of them back, and writing
// those of one pixel-count range: against a plain labelling and leptonica.
TEST_F(RecogObjects, RandomReadingEqualsPlainLabellingAndLeptonica) {
  std::mt19937 rng(4102);
  for (int round = 0; round < 40; ++round) {
    const int rows = 10 + int(rng() % 120), cols = 10 + int(rng() % 200);
    PlainPicture plain = PlainPicture::random(rows, cols, rng, 0.25 + 0.5 * (round % 3) / 2.0);
    Win w{int(rng() % cols) - 4, int(rng() % rows) - 4, 0, 0};
    w.x1 = w.x0 + 4 + int(rng() % cols);
    w.y1 = w.y0 + 4 + int(rng() % rows);
    const Win cw{std::max(w.x0, 0), std::max(w.y0, 0), std::min(w.x1, cols - 1), std::min(w.y1, rows - 1)};
    const int colour = round % 2;
    SCOPED_TRACE("round " + std::to_string(round));
    Pic src(plain);
    Objects* o = ReadTPictureObjects(src.p, int16_t(w.x0), int16_t(w.y0), int16_t(w.x1),
                                     int16_t(w.y1), colour);
    const std::vector<Comp> want = PlainComponents(plain, cw, colour);
    if (want.empty()) {
      EXPECT_EQ(o, nullptr);
      continue;
    }
    ASSERT_NE(o, nullptr);
    const std::vector<Comp> got = ObjectsOf(o);
    ASSERT_EQ(got, want);
#ifdef KQ_HAVE_LEPTONICA
    {
      const int cwid = cw.x1 - cw.x0 + 1, chgt = cw.y1 - cw.y0 + 1;
      PIX* crop = pixCreate(cwid, chgt, 1);
      for (int y = 0; y < chgt; ++y)
        for (int x = 0; x < cwid; ++x)
          if (plain.get(cw.x0 + x, cw.y0 + y) == bool(colour)) pixSetPixel(crop, x, y, 1);
      PIXA* pixa = nullptr;
      BOXA* boxa = pixConnComp(crop, &pixa, 8);
      std::vector<Comp> lept;
      for (int i = 0; i < boxaGetCount(boxa); ++i) {
        // Boxes are relative to the crop and given as width and height. Adding the window's corner
        // and subtracting 1 turns them into the inclusive corners used by Comp: x = 2, width 3 and
        // cw.x0 = 10 give 12 .. 14.
        l_int32 bx, by, bw, bh, n;
        boxaGetBoxGeometry(boxa, i, &bx, &by, &bw, &bh);
        // L_CLONE returns a counted reference, so destroying it here leaves the image in pixa,
        // which releases its own later.
        PIX* one = pixaGetPix(pixa, i, L_CLONE);
        pixCountPixels(one, &n, nullptr);
        pixDestroy(&one);
        lept.push_back({long(n), cw.x0 + bx, cw.y0 + by, cw.x0 + bx + bw - 1, cw.y0 + by + bh - 1});
      }
      std::sort(lept.begin(), lept.end());
      EXPECT_EQ(got, lept);
      boxaDestroy(&boxa);
      pixaDestroy(&pixa);
      pixDestroy(&crop);
    }
#endif
    // Everything tagged: the window's pixels of the colour, painted black.
    o->tagfunc = object_tag_all;
    // The order matters: tagfunc and its parameters are set first, TagObjects then runs the
    // function and stores the count in tagged, and the writer paints the tagged objects.
    TagObjects(o);
    Pic target(AllocTPicture(uint32_t(rows), uint32_t(cols)));
    ASSERT_EQ(WriteObjectsTPicture(o, target.p), 1);
    PlainPicture all(rows, cols);
    for (int y = cw.y0; y <= cw.y1; ++y)
      for (int x = cw.x0; x <= cw.x1; ++x) all.set(x, y, plain.get(x, y) == bool(colour));
    EXPECT_EQ(PlainPicture::fromTPicture(target.p).firstDifference(all), "");
    // The pixel-count range 2 .. 6 (mode 2) and its complement (mode 1).
    const Labels labels = Label(plain, cw, colour);
    for (int mode = 1; mode <= 2; ++mode) {
      // The tags of the previous pass would otherwise still be set and the writer would paint
      // those objects again. The target is cleared below for the same reason.
      object_tag_clear(o);
      o->sizemin = 2, o->sizemax = 6, o->sizemode = mode;
      o->tagfunc = object_tag_mass;
      TagObjects(o);
      ClearTPicture(target.p);
      PlainPicture some(rows, cols);
      int32_t n = 0;
      // Mode 2 counts objects whose size is in the range, mode 1 those outside it. An object of 9
      // pixels gives false == false in mode 1 and is counted, and false == true in mode 2 and is
      // not.
      for (const auto& comp : labels.comps) n += (std::get<0>(comp) >= 2 && std::get<0>(comp) <= 6) == (mode == 2);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
          if (const int id = labels.at(x, y)) {
            const long px = std::get<0>(labels.comps[size_t(id - 1)]);
            some.set(x, y, (px >= 2 && px <= 6) == (mode == 2));
          }
      EXPECT_EQ(o->tagged, n);
      // The writer answers 1 only if it had a tagged object to paint, so a round in which the
      // range matches nothing expects 0 and a white target.
      EXPECT_EQ(WriteObjectsTPicture(o, target.p), n ? 1 : 0);
      EXPECT_EQ(PlainPicture::fromTPicture(target.p).firstDifference(some), "");
    }
    FreeObjects(o);
  }
}

// ---- tags and speckles ----------------------------------------------------------------

TEST_F(RecogObjects, PositionTagsAndCombinedTags) {
  // Four objects: one inside the extents window, one crossing its border, one disjoint,
  // one enclosing it.
  PlainPicture plain(40, 40);
  // Position is judged by the bounding box against the window 10 .. 20 set below. The four bars at
  // the end touch each other and form one object, whose box 2 .. 36 by 2 .. 26 surrounds that
  // window without touching the figures inside it.
  plain.fillRect(12, 12, 13, 13, true);    // inside
  plain.fillRect(18, 12, 22, 12, true);    // crossing
  plain.fillRect(30, 30, 30, 30, true);    // disjoint
  plain.fillRect(2, 2, 36, 2, true);       // enclosing frame
  plain.fillRect(2, 26, 36, 26, true);
  plain.fillRect(2, 2, 2, 26, true);
  plain.fillRect(36, 2, 36, 26, true);
  Pic src(plain);
  Objects* o = ReadTPictureObjects(src.p, 0, 0, 39, 39, 1);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->count, 4);
  o->ex0 = 10, o->ey0 = 10, o->ex1 = 20, o->ey1 = 20;
  // Each single bit selects one of the four objects, and combined bits add up: 15 takes all four
  // and 6 takes two. Tags are cleared before each pass so that one pass cannot affect the next.
  for (auto [flags, want] : {std::pair{1, 1}, {2, 1}, {4, 1}, {8, 1}, {15, 4}, {6, 2}}) {
    object_tag_clear(o);
    o->extflags = flags;
    EXPECT_EQ(object_tag_extents(o), want) << "flags " << flags;
  }
  // Dimensions 0 .. 1 (mode 2): the inside square and the disjoint pixel; with position
  // "inside" only the square keeps its tags.
  object_tag_clear(o);
  // A dimension is the difference of the box corners, so the 2 x 2 square measures 1 and the
  // single pixel 0. Both pass 0 .. 1.
  o->sizemin = 0, o->sizemax = 1, o->sizemode = 2, o->extflags = 2;
  EXPECT_EQ(object_tag_dimens_and_extents(o), 1);
  // An object that passes only one of the two tests must end with no tag at all. The pixel at
  // (30,30) passes the size test but not the position test, so its tag has to be 0 again.
  for (const Object* obj = o->first; obj; obj = obj->next)
    EXPECT_EQ(obj->tag, obj->xmin == 12 ? 6 : 0);
  // Combined with nothing in the position class: 0, and the writer paints nothing.
  object_tag_clear(o);
  o->extflags = 8;
  o->tagfunc = object_tag_mass_and_extents;
  // Only the pixel at (30,30) has a mass of 1, and flag 8 does not select it, so the two
  // conditions have no object in common.
  o->sizemin = 1, o->sizemax = 1;
  TagObjects(o);
  EXPECT_EQ(o->tagged, 0);
  Pic target(AllocTPicture(40, 40));
  EXPECT_EQ(WriteObjectsTPicture(o, target.p), 0);
  EXPECT_TRUE(TPictureIsAllWhite(target.p));
  FreeObjects(o);
}

TEST_F(RecogObjects, SpeckleEdgeCases) {
  // A 40 x 40 picture: specks at (10,10) one pixel, (20,20) 3 x 3, a 5-pixel bar at row
  // 5, and a pixel at (36,30) inside the last four columns.
  PlainPicture plain(40, 40);
  plain.set(10, 10, true);
  plain.fillRect(20, 20, 22, 22, true);
  plain.fillRect(3, 5, 7, 5, true);
  plain.set(36, 30, true);
  Pic src(plain);
  // size is compared with the difference of the box corners: 0 allows a single pixel, 2 the 3 x 3
  // square and 4 the 5-pixel bar. The last window starts at 11, one past the pixel at (10,10), and
  // its only other object is the square, which is too large for size 0.
  struct Case {
    int size;
    Win win;
    std::vector<std::pair<int, int>> painted;  // a pixel of each speckle
    int result;
  } cases[] = {
      {0, {0, 0, 39, 39}, {{10, 10}}, 1},
      {2, {0, 0, 39, 39}, {{10, 10}, {20, 20}}, 1},
      {4, {0, 0, 39, 39}, {{10, 10}, {20, 20}, {3, 5}}, 1},
      {4, {30, 25, 39, 39}, {}, 0},  // the pixel in the last four columns is never tagged
      {0, {11, 11, 30, 30}, {}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("size " + std::to_string(k.size) + " from " + std::to_string(k.win.x0));
    Pic target(AllocTPicture(40, 40));
    RasterErrorStatus = 0;
    EXPECT_EQ(SpeckleRemoveTPicture(src.p, target.p, int16_t(k.win.x0), int16_t(k.win.y0),
                                    int16_t(k.win.x1), int16_t(k.win.y1), 1, k.size),
              k.result);
    EXPECT_EQ(RasterErrorStatus, 0);
    PlainPicture want(40, 40);
    // One pixel is enough to name a speckle, since the flood fill supplies the rest of its shape.
    for (auto [x, y] : k.painted)
      want.combine(Flood(plain, {0, 0, 39, 39}, 1, {{int16_t(x), int16_t(y)}}), PlainPicture::Op::Or);
    EXPECT_EQ(PlainPicture::fromTPicture(target.p).firstDifference(want), "");
  }
  // White holes: colour 0 in a black field.
  PlainPicture field(40, 40);
  field.fillRect(0, 0, 39, 39, true);
  field.set(8, 9, false);
  field.fillRect(15, 15, 16, 16, false);
  Pic black(field);
  Pic target(AllocTPicture(40, 40));
  // Size 1 covers both the single white pixel and the 2 x 2 hole. They are painted black in the
  // target, although they are white in the source.
  EXPECT_EQ(SpeckleRemoveTPicture(black.p, target.p, 0, 0, 39, 39, 0, 1), 1);
  PlainPicture holes(40, 40);
  holes.set(8, 9, true);
  holes.fillRect(15, 15, 16, 16, true);
  EXPECT_EQ(PlainPicture::fromTPicture(target.p).firstDifference(holes), "");
}

#ifdef KQ_HAVE_LEPTONICA
TEST_F(RecogObjects, RandomSpecklesEqualLeptonicaSelectionBySize) {
  std::mt19937 rng(4103);
  for (int round = 0; round < 30; ++round) {
    const int rows = 30 + int(rng() % 100), cols = 30 + int(rng() % 160);
    PlainPicture plain(rows, cols);
    for (int i = 0; i < 60; ++i) {
      const int x = int(rng() % cols), y = int(rng() % rows);
      // Blocks are up to 6 x 6 and may overlap, while n is 0 .. 4, so a round can hold objects
      // below, at and above the limit.
      plain.fillRect(x, y, x + int(rng() % 6), y + int(rng() % 6), true);
    }
    const int colour = round % 3 == 2 ? 0 : 1;
    if (!colour) plain.invert();
    const int n = int(rng() % 5);
    Win w{int(rng() % cols) - 10, int(rng() % rows) - 10, 0, 0};
    w.x1 = w.x0 + 10 + int(rng() % cols);
    w.y1 = w.y0 + 10 + int(rng() % rows);
    SCOPED_TRACE("round " + std::to_string(round));
    Pic src(plain);
    Pic target(AllocTPicture(uint32_t(rows), uint32_t(cols)));
    const int res = SpeckleRemoveTPicture(src.p, target.p, int16_t(w.x0), int16_t(w.y0),
                                          int16_t(w.x1), int16_t(w.y1), colour, n);
    EXPECT_EQ(RasterErrorStatus, 0);
    // leptonica on the widened, clamped reading window, then the extents window.
    const int rx0 = std::max(w.x0 - n, 0), ry0 = std::max(w.y0 - n, 0);
    // Reading goes n pixels beyond the window on each side, so that an object crossing its border
    // is seen to do so. With n = 3 and a window from column 10, a long bar is read from column 7,
    // its box starts before 10, and its inner part is not taken for a speckle.
    const int rx1 = std::min(w.x1 + n, cols - 1), ry1 = std::min(w.y1 + n, rows - 1);
    const int ex0 = std::max(w.x0, 0), ey0 = std::max(w.y0, 0);
    // The extents window stops at cols - 5 and rows - 5, so objects reaching into the last four
    // columns or rows are never selected.
    const int ex1 = std::min(w.x1, cols - 5), ey1 = std::min(w.y1, rows - 5);
    PIX* crop = pixCreate(rx1 - rx0 + 1, ry1 - ry0 + 1, 1);
    for (int y = ry0; y <= ry1; ++y)
      for (int x = rx0; x <= rx1; ++x)
        if (plain.get(x, y) == bool(colour)) pixSetPixel(crop, x - rx0, y - ry0, 1);
    l_int32 changed = 0;
    // leptonica compares width and height, which are one more than the corner difference, hence n
    // + 1. Both have to be within the limit.
    PIX* small = pixSelectBySize(crop, n + 1, n + 1, 8, L_SELECT_IF_BOTH, L_SELECT_IF_LTE, &changed);
    PIXA* pixa = nullptr;
    BOXA* boxa = pixConnComp(small, &pixa, 8);
    PlainPicture want(rows, cols);
    for (int i = 0; i < boxaGetCount(boxa); ++i) {
      l_int32 bx, by, bw, bh;
      boxaGetBoxGeometry(boxa, i, &bx, &by, &bw, &bh);
      const int ox0 = rx0 + bx, oy0 = ry0 + by, ox1 = ox0 + bw - 1, oy1 = oy0 + bh - 1;
      // The whole box must lie within the extents window; an object that crosses its border is
      // left out entirely.
      if (ox0 < ex0 || ox1 > ex1 || oy0 < ey0 || oy1 > ey1) continue;
      PIX* one = pixaGetPix(pixa, i, L_CLONE);
      for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
          l_uint32 v = 0;
          pixGetPixel(one, x, y, &v);
          // Only the object's own pixels are painted, not its box, since another object may lie
          // partly within the same box.
          if (v) want.set(ox0 + x, oy0 + y, true);
        }
      pixDestroy(&one);
    }
    EXPECT_EQ(res, want.blackCount() ? 1 : 0);
    EXPECT_EQ(PlainPicture::fromTPicture(target.p).firstDifference(want), "");
    boxaDestroy(&boxa);
    pixaDestroy(&pixa);
    pixDestroy(&small);
    pixDestroy(&crop);
  }
}
#endif

// ---- memory failures ------------------------------------------------------------------

// Every refusal, counted from the start of the call, until the call succeeds: null
// with error 1 and the source exactly as before, in both modes and colours.
TEST_F(RecogObjects, PickFailuresLeaveTheSourceAsItWas) {
  std::mt19937 rng(4104);
  PlainPicture plain = PlainPicture::random(150, 140, rng, 0.55);
  plain.fillRect(0, 64, 139, 70, true);  // one long object across uniform slots
  for (Mode mode : {Mode::Point, Mode::Line}) {
    for (int colour = 0; colour <= 1; ++colour) {
      for (int cut = 0; cut <= 1; ++cut) {
        for (int kind = 0; kind < 2; ++kind) {  // 0: tiles, 1: the recognition heap
          bool done = false;
          int refused = 0;
          // k rises by 1 up to 8 and then in growing steps: 8, 10, 12, 14, 16, 19. This tries the
          // early refusals one by one and still reaches success within the limit for calls that
          // allocate a lot.
          for (long k = 0; !done && k < 4000; k += 1 + k / 8) {
            SCOPED_TRACE("mode " + std::to_string(int(mode)) + " colour " + std::to_string(colour) +
                         " cut " + std::to_string(cut) + " kind " + std::to_string(kind) +
                         " after " + std::to_string(k));
            Pic src(plain);
            // In point mode colour 1 is sure of an object at (5,67), which lies on the long bar.
            // Colour 0 depends on (130,5) being white in the random picture, so another generator
            // seed or density may need another point. Line mode joins the two points.
            Points pts({{5, 67}, {130, 5}});
            RasterErrorStatus = 0;
            if (kind == 0)
              tpTileFailAfter(k);
            else
              RecogHeapRefuseAfter(k);
            Pic got(Pick(mode, src.p, {0, 0, 139, 149}, colour, &pts.list, cut));
            // Both counters are switched off before any check, since comparing pictures must not
            // run into a refusal meant for the pick. They are armed only after the source is
            // built, so k counts from the start of the call.
            tpTileFailAfter(-1);
            RecogHeapRefuseAfter(-1);
            if (got.p) {
              done = true;
              continue;
            }
            ++refused;
            EXPECT_EQ(RasterErrorStatus, 1);
            // In cut mode this shows that a pick which fails part way has put back whatever it
            // took from the source.
            ASSERT_EQ(PlainPicture::fromTPicture(src.p).firstDifference(plain), "");
          }
          EXPECT_TRUE(done);
          // More than two refusals show that the counter really reached this kind of memory;
          // otherwise the loop could succeed at once and prove nothing.
          EXPECT_GT(refused, 2);
        }
      }
    }
  }
}

TEST_F(RecogObjects, ReadingWritingAndSpeckleFailuresAreReported) {
  std::mt19937 rng(4105);
  PlainPicture plain = PlainPicture::random(200, 300, rng, 0.4);
  Pic src(plain);
  // Reading: refused pool blocks, the record or the work table.
  bool done = false;
  // Each k refuses at a later allocation until the reading succeeds. A null result must come with
  // error 1, because null with status 0 means that the window holds no objects.
  for (long k = 0; !done && k < 200; ++k) {
    RasterErrorStatus = 0;
    RecogHeapRefuseAfter(k);
    Objects* o = ReadTPictureObjects(src.p, 0, 0, 299, 199, 1);
    RecogHeapRefuseAfter(-1);
    if (o) {
      done = true;
      FreeObjects(o);
    } else {
      EXPECT_EQ(RasterErrorStatus, 1) << k;
    }
  }
  EXPECT_TRUE(done);
  // Speckle removal reports the failure (never "no speckles" without an error).
  RasterErrorStatus = 0;
  RecogHeapRefuseAfter(3);
  Pic target(AllocTPicture(200, 300));
  // The return value 0 also means that no speckle was found, so only the error status shows the
  // failure.
  EXPECT_EQ(SpeckleRemoveTPicture(src.p, target.p, 0, 0, 299, 199, 1, 3), 0);
  RecogHeapRefuseAfter(-1);
  EXPECT_EQ(RasterErrorStatus, 1);
  // Writing: a tile refused half way clears the target.
  Objects* o = ReadTPictureObjects(src.p, 0, 0, 299, 199, 1);
  ASSERT_NE(o, nullptr);
  o->tagfunc = object_tag_all;
  TagObjects(o);
  // The target is marked before the failing write, so the all-white check at the end also shows
  // that earlier content is cleared and not just the objects painted so far.
  WriteSliceTPicture(target.p, 0, 0, 5, 1);
  RasterErrorStatus = 0;
  tpTileFailAfter(20);
  EXPECT_EQ(WriteObjectsTPicture(o, target.p), 0);
  tpTileFailAfter(-1);
  EXPECT_EQ(RasterErrorStatus, 1);
  EXPECT_TRUE(TPictureIsAllWhite(target.p));
  FreeObjects(o);
}

}  // namespace
