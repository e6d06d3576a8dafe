// Slice-chain pictures and the block pool: the documented edges as one table, then
// random runs against a plain per-pixel picture, growth and thinning against leptonica,
// transposition against the plain picture transposed, and every memory failure.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef KQ_HAVE_LEPTONICA
#include <allheaders.h>
#endif

#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/blockmem.h"
#include "src/kq2r01/recog/ppicture.h"
#include "src/kq2r01/recog/ppicture_runs.h"
#include "src/kq2r01/recog/recog_heap.h"

namespace {

using kq2r01::recog::PPictureCheck;
using kq2r01::recog::RecogHeapRefuseAfter;
using Runs = std::vector<std::pair<int, int>>;  // (first, last) inclusive

// A plain bilevel picture, one byte per pixel.
struct Plain {
  int rows, width;
  std::vector<std::vector<char>> px;
  Plain(int r, int w) : rows(r), width(w), px(size_t(r), std::vector<char>(size_t(w), 0)) {}
  void Paint(int x, int row, int n, char v) {
    if (row < 0 || row >= rows) return;
    for (int c = std::max(x, 0); c < std::min(x + n, width); ++c) px[size_t(row)][size_t(c)] = v;
  }
  Runs RowRuns(int row) const {
    Runs runs;
    for (int c = 0; c < width; ++c)
      if (px[size_t(row)][size_t(c)] && (c == 0 || !px[size_t(row)][size_t(c - 1)])) {
        int e = c;
        while (e + 1 < width && px[size_t(row)][size_t(e + 1)]) ++e;
        runs.push_back({c, e});
      }
    return runs;
  }
};

Runs RowOf(const PPicture* p, int row) {
  Runs runs;
  if (p->heads[row].first == kPSliceEmpty) return runs;
  for (const PSlice* s = &p->heads[row]; s; s = s->next) runs.push_back({s->first, s->last});
  return runs;
}

Plain ToPlain(const PPicture* p) {
  Plain plain(p->rows, p->width);
  for (int r = 0; r < p->rows; ++r)
    for (auto [f, l] : RowOf(p, r)) plain.Paint(f, r, l - f + 1, 1);
  return plain;
}

struct PictureDeleter {
  void operator()(PPicture* p) const { FreePPicture(p); }
};
using Picture = std::unique_ptr<PPicture, PictureDeleter>;

Picture Make(int rows, int width) { return Picture(AllocPPicture(int16_t(rows), int16_t(width))); }

std::string Show(const Runs& runs) {
  std::string s;
  for (auto [f, l] : runs) s += std::to_string(f) + ".." + std::to_string(l) + " ";
  return s;
}

// ---- the documented edges ------------------------------------------------------------

struct Op {
  char kind;  // 'B' black, 'W' white
  int x, row, n;
};

TEST(PPicture, DocumentedEdgesAsOneTable) {
  struct Case {
    const char* what;
    int rows, width;
    std::vector<Op> setup;
    Op op;
    std::vector<std::pair<int, Runs>> expect;  // row -> runs after the op
    int empty_after;
  };
  const Case cases[] = {
      {"black before column 0 is clipped", 4, 8, {}, {'B', -5, 1, 10}, {{1, {{0, 4}}}}, 0},
      {"black at the width changes nothing", 4, 8, {}, {'B', 8, 1, 3}, {{1, {}}}, 1},
      {"black of length 0 changes nothing", 4, 8, {}, {'B', 2, 1, 0}, {{1, {}}}, 1},
      {"black beyond the last row changes nothing", 4, 8, {}, {'B', 2, 4, 3}, {{3, {}}}, 1},
      {"black past the width is cut", 4, 8, {}, {'B', 5, 0, 30000}, {{0, {{5, 7}}}}, 0},
      {"touching runs join", 2, 12, {{'B', 0, 0, 3}, {'B', 6, 0, 4}}, {'B', 3, 0, 3}, {{0, {{0, 9}}}}, 0},
      {"a run before the head goes in front", 2, 12, {{'B', 6, 0, 2}}, {'B', 1, 0, 2}, {{0, {{1, 2}, {6, 7}}}}, 0},
      {"a run swallows several", 2, 20, {{'B', 0, 0, 2}, {'B', 4, 0, 2}, {'B', 8, 0, 2}, {'B', 14, 0, 2}},
       {'B', 1, 0, 8}, {{0, {{0, 9}, {14, 15}}}}, 0},
      {"black already black clears the empty flag", 2, 12, {}, {'B', 3, 0, 1}, {{0, {{3, 3}}}}, 0},
      {"white splits a run", 2, 12, {{'B', 0, 0, 10}}, {'W', 4, 0, 2}, {{0, {{0, 3}, {6, 9}}}}, 0},
      {"white of the whole run empties the row", 2, 12, {{'B', 0, 0, 10}}, {'W', 0, 0, 10}, {{0, {}}}, 0},
      {"white of the head takes the second slice", 2, 12, {{'B', 0, 0, 2}, {'B', 5, 0, 2}}, {'W', 0, 0, 3},
       {{0, {{5, 6}}}}, 0},
      {"white across slices trims both sides", 2, 20, {{'B', 0, 0, 4}, {'B', 6, 0, 2}, {'B', 10, 0, 5}},
       {'W', 2, 0, 10}, {{0, {{0, 1}, {12, 14}}}}, 0},
      {"white on an empty row leaves the flag", 2, 12, {}, {'W', 0, 0, 5}, {{0, {}}}, 1},
      {"white on an empty row keeps it 0", 2, 12, {{'B', 0, 1, 2}}, {'W', 0, 0, 5}, {{0, {}}, {1, {{0, 1}}}}, 0},
  };
  for (const Case& c : cases) {
    Picture p = Make(c.rows, c.width);
    for (const Op& o : c.setup)
      ASSERT_EQ(o.kind == 'B' ? BlackPSlice(p.get(), int16_t(o.x), int16_t(o.row), int16_t(o.n))
                              : WhitePSlice(p.get(), int16_t(o.x), int16_t(o.row), int16_t(o.n)),
                1);
    const int got = c.op.kind == 'B' ? BlackPSlice(p.get(), int16_t(c.op.x), int16_t(c.op.row), int16_t(c.op.n))
                                     : WhitePSlice(p.get(), int16_t(c.op.x), int16_t(c.op.row), int16_t(c.op.n));
    EXPECT_EQ(got, 1) << c.what;
    for (const auto& [row, runs] : c.expect) EXPECT_EQ(Show(RowOf(p.get(), row)), Show(runs)) << c.what;
    EXPECT_EQ(p->empty, c.empty_after) << c.what;
    EXPECT_STREQ(PPictureCheck(p.get()), "") << c.what;
    for (const auto& [row, runs] : c.expect)
      if (runs.empty()) {
        EXPECT_EQ(p->heads[row].first, -32767) << c.what;
        EXPECT_EQ(uint16_t(p->heads[row].first), 32769) << c.what;
      }
  }
}

TEST(PPicture, ReadingWindingGrowthThinningAndTransposition) {
  Picture p = Make(10, 10);
  int16_t x, r, n;
  EXPECT_EQ(ReadPSlice(p.get(), &x, &r, &n), nullptr);
  BlackPSlice(p.get(), 1, 2, 2);
  BlackPSlice(p.get(), 5, 2, 3);
  BlackPSlice(p.get(), 0, 7, 1);
  WindPPicture(p.get(), 5);
  ASSERT_NE(ReadPSlice(p.get(), &x, &r, &n), nullptr);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(ReadPSlice(p.get(), &x, &r, &n), nullptr);
  RewindPPicture(p.get());
  std::vector<std::vector<int>> read;
  while (ReadPSlice(p.get(), &x, &r, &n)) read.push_back({r, x, n});
  EXPECT_EQ(read, (std::vector<std::vector<int>>{{2, 1, 2}, {2, 5, 3}, {7, 0, 1}}));

  struct Morph {
    const char* what;
    int kind;  // 0 expand, 1 shrink, 2 mirror
    std::vector<Op> black;
    std::vector<std::pair<int, Runs>> expect;
  };
  const Morph morphs[] = {
      {"grow a pixel", 0, {{'B', 3, 3, 1}}, {{1, {}}, {2, {{2, 4}}}, {3, {{2, 4}}}, {4, {{2, 4}}}, {5, {}}}},
      {"grow the corner pixel", 0, {{'B', 0, 0, 1}}, {{0, {{0, 1}}}, {1, {{0, 1}}}, {2, {}}}},
      {"thin a 3 x 3 block", 1, {{'B', 2, 2, 3}, {'B', 2, 3, 3}, {'B', 2, 4, 3}}, {{2, {}}, {3, {{3, 3}}}, {4, {}}}},
      {"thin at the edges", 1, {{'B', 0, 0, 10}, {'B', 0, 1, 10}, {'B', 0, 2, 10}}, {{0, {}}, {1, {{1, 8}}}, {2, {}}}},
      {"transpose", 2, {{'B', 5, 2, 3}}, {{4, {}}, {5, {{2, 2}}}, {6, {{2, 2}}}, {7, {{2, 2}}}, {8, {}}}},
  };
  for (const Morph& m : morphs) {
    Picture src = Make(10, 10), dst = Make(10, 10);
    for (const Op& o : m.black) BlackPSlice(src.get(), int16_t(o.x), int16_t(o.row), int16_t(o.n));
    const int ok = m.kind == 0 ? ExpandPPicture(src.get(), dst.get())
                 : m.kind == 1 ? ShrinkPPicture(src.get(), dst.get())
                               : MirrorPPicture(src.get(), dst.get());
    EXPECT_EQ(ok, 1) << m.what;
    for (const auto& [row, runs] : m.expect) EXPECT_EQ(Show(RowOf(dst.get(), row)), Show(runs)) << m.what;
    EXPECT_STREQ(PPictureCheck(dst.get()), "") << m.what;
  }
  // Transposing an empty source flags the (cleared) target empty.
  Picture empty = Make(4, 6), target = Make(6, 4);
  BlackPSlice(target.get(), 0, 0, 1);
  ClearPPicture(target.get());
  EXPECT_EQ(MirrorPPicture(empty.get(), target.get()), 1);
  EXPECT_EQ(target->empty, 1);
}

// ---- random runs against the plain picture ---------------------------------------------

TEST(PPicture, LongRandomRunsAgreeWithThePlainPictureAfterEveryCall) {
  std::mt19937 rng(121);
  for (int width : {1, 3, 61, 97, 333}) {
    const int rows = 17;
    Picture p = Make(rows, width);
    Plain plain(rows, width);
    std::uniform_int_distribution<int> row(-1, rows), col(-8, width + 4), len(-2, std::max(3, width / 3)),
        kind(0, 19);
    for (int i = 0; i < 12000; ++i) {
      const int r = row(rng), x = col(rng), n = len(rng), k = kind(rng);
      if (k < 9) {
        ASSERT_EQ(BlackPSlice(p.get(), int16_t(x), int16_t(r), int16_t(n)), 1);
        if (n >= 1) plain.Paint(x, r, n, 1);
      } else if (k < 19) {
        ASSERT_EQ(WhitePSlice(p.get(), int16_t(x), int16_t(r), int16_t(n)), 1);
        if (n >= 1) plain.Paint(x, r, n, 0);
      } else if (r >= 0 && r < rows) {
        // A chain of up to four slices from the picture's own pool, ascending with gaps.
        std::vector<PSlice*> chain;
        int c = std::max(0, x);
        for (int s = 0; s < 1 + i % 4 && c < width; ++s) {
          const int last = std::min(width - 1, c + int(rng() % 5));
          PSlice* item = static_cast<PSlice*>(blockmem_alloc(&p->pool));
          ASSERT_NE(item, nullptr);
          *item = {nullptr, int16_t(c), int16_t(last)};
          if (!chain.empty()) chain.back()->next = item;
          chain.push_back(item);
          plain.Paint(c, r, last - c + 1, 1);
          c = last + 2 + int(rng() % 6);
        }
        if (!chain.empty()) {
          ASSERT_EQ(MergePChain(p.get(), int16_t(r), chain.front(), chain.back()), 1);
        }
      }
      ASSERT_STREQ(PPictureCheck(p.get()), "") << "call " << i;
      if (r >= 0 && r < rows) {
        ASSERT_EQ(Show(RowOf(p.get(), r)), Show(plain.RowRuns(r))) << "call " << i;
      }
      if (i % 50 == 0) {  // and no other row was touched
        for (int other = 0; other < rows; ++other) {
          ASSERT_EQ(Show(RowOf(p.get(), other)), Show(plain.RowRuns(other))) << "call " << i << " row " << other;
        }
      }
    }
    for (int r = 0; r < rows; ++r) EXPECT_EQ(Show(RowOf(p.get(), r)), Show(plain.RowRuns(r)));
    // Reading returns every run in row order.
    RewindPPicture(p.get());
    int16_t x, r, n;
    std::vector<std::vector<int>> read, want;
    while (!p->empty && ReadPSlice(p.get(), &x, &r, &n)) read.push_back({r, x, x + n - 1});
    for (int row = 0; row < rows; ++row)
      for (auto [f, l] : plain.RowRuns(row)) want.push_back({row, f, l});
    if (!p->empty) {
      EXPECT_EQ(read, want);
    }
  }
}

// Long rows get the engine's row index: random edits in random order on rows of
// hundreds of slices agree with the plain picture, every hint stays exact
// (PPictureCheck), and chains written past the walks (a chain joined onto an empty row,
// a clear, a dense growth or thinning into the picture) leave it valid.
TEST(PPicture, IndexedLongRowsAgreeWithThePlainPictureInAnyOrder) {
  std::mt19937 rng(123);
  const int rows = 5, width = 3001;  // the last bucket is one column wide
  Picture p = Make(rows, width);
  Plain plain(rows, width);
  auto check_rows = [&](int call) {
    for (int r = 0; r < rows; ++r) ASSERT_EQ(Show(RowOf(p.get(), r)), Show(plain.RowRuns(r))) << "call " << call;
  };
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20000; ++i) {
      const int r = int(rng() % rows), x = int(rng() % (width + 20)) - 10, n = 1 + int(rng() % 40);
      if (rng() % 5 < 3) {
        ASSERT_EQ(BlackPSlice(p.get(), int16_t(x), int16_t(r), int16_t(n)), 1);
        plain.Paint(x, r, n, 1);
      } else {
        ASSERT_EQ(WhitePSlice(p.get(), int16_t(x), int16_t(r), int16_t(n)), 1);
        plain.Paint(x, r, n, 0);
      }
      ASSERT_STREQ(PPictureCheck(p.get()), "") << "call " << i;
      if (i % 500 == 0) check_rows(i);
    }
    check_rows(-1);
    for (int r = 0; r < rows; ++r) EXPECT_NE(kq2r01::recog::RowHints(p.get(), r), nullptr) << "row " << r;
    // Emptied whole, then a chain joined onto the empty row: its hints are rebuilt.
    ASSERT_EQ(WhitePSlice(p.get(), 0, 2, int16_t(width)), 1);
    plain.Paint(0, 2, width, 0);
    ASSERT_STREQ(PPictureCheck(p.get()), "");
    std::vector<PSlice*> chain;
    for (int c = 5; c + 3 < width; c += 37) {
      PSlice* item = static_cast<PSlice*>(blockmem_alloc(&p->pool));
      ASSERT_NE(item, nullptr);
      *item = {nullptr, int16_t(c), int16_t(c + 3)};
      if (!chain.empty()) chain.back()->next = item;
      chain.push_back(item);
      plain.Paint(c, 2, 4, 1);
    }
    ASSERT_EQ(MergePChain(p.get(), 2, chain.front(), chain.back()), 1);
    ASSERT_STREQ(PPictureCheck(p.get()), "");
    check_rows(-2);
    if (round == 0) {
      // A clear drops the index; the edits build it again.
      ClearPPicture(p.get());
      plain = Plain(rows, width);
      ASSERT_STREQ(PPictureCheck(p.get()), "");
      for (int r = 0; r < rows; ++r) EXPECT_EQ(kq2r01::recog::RowHints(p.get(), r), nullptr);
    } else {
      // A dense growth or thinning into the cleared picture, then more edits.
      Picture src = Make(rows, width);
      for (int r = 0; r < rows; ++r)
        for (int c = r; c < width; c += 3) BlackPSlice(src.get(), int16_t(c), int16_t(r), 1);
      ClearPPicture(p.get());
      ASSERT_EQ(round == 1 ? ExpandPPicture(src.get(), p.get()) : ShrinkPPicture(src.get(), p.get()), 1);
      plain = ToPlain(p.get());
      ASSERT_STREQ(PPictureCheck(p.get()), "");
    }
  }
}

Plain RandomPlain(std::mt19937& rng, int rows, int width, double fill) {
  Plain plain(rows, width);
  std::bernoulli_distribution seed(fill / 4);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c)
      if (seed(rng)) plain.Paint(c, r, 1 + int(rng() % 6), 1);  // strokes of 1 to 6 px
  return plain;
}

Picture FromPlain(const Plain& plain) {
  Picture p = Make(plain.rows, plain.width);
  for (int r = 0; r < plain.rows; ++r)
    for (auto [f, l] : plain.RowRuns(r)) BlackPSlice(p.get(), int16_t(f), int16_t(r), int16_t(l - f + 1));
  return p;
}

TEST(PPicture, TranspositionEqualsThePlainPictureTransposed) {
  std::mt19937 rng(122);
  for (auto [rows, width] : {std::pair{1, 1}, {7, 40}, {53, 9}, {120, 77}}) {
    const Plain plain = RandomPlain(rng, rows, width, 0.4);
    Picture src = FromPlain(plain);
    Picture dst = Make(width + 3, rows + 2);  // larger than needed is allowed
    ASSERT_EQ(MirrorPPicture(src.get(), dst.get()), 1);
    ASSERT_STREQ(PPictureCheck(dst.get()), "");
    const Plain got = ToPlain(dst.get());
    for (int r = 0; r < width + 3; ++r)
      for (int c = 0; c < rows + 2; ++c) {
        const char want = (r < width && c < rows) ? plain.px[size_t(c)][size_t(r)] : 0;
        ASSERT_EQ(got.px[size_t(r)][size_t(c)], want) << rows << "x" << width << " at " << r << "," << c;
      }
  }
  // A target too small keeps the part that fits and is written nowhere else.
  const Plain plain = RandomPlain(rng, 30, 50, 0.5);
  Picture src = FromPlain(plain), small = Make(20, 10);
  ASSERT_EQ(MirrorPPicture(src.get(), small.get()), 1);
  ASSERT_STREQ(PPictureCheck(small.get()), "");
  const Plain got = ToPlain(small.get());
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 10; ++c) ASSERT_EQ(got.px[size_t(r)][size_t(c)], plain.px[size_t(c)][size_t(r)]);
}

#ifdef KQ_HAVE_LEPTONICA
PIX* ToPix(const Plain& plain) {
  PIX* pix = pixCreate(plain.width, plain.rows, 1);
  for (int r = 0; r < plain.rows; ++r)
    for (int c = 0; c < plain.width; ++c)
      if (plain.px[size_t(r)][size_t(c)]) pixSetPixel(pix, c, r, 1);
  return pix;
}

void ExpectSamePixels(const Plain& got, PIX* want, const std::string& what) {
  for (int r = 0; r < got.rows; ++r)
    for (int c = 0; c < got.width; ++c) {
      l_uint32 v = 0;
      pixGetPixel(want, c, r, &v);
      ASSERT_EQ(int(got.px[size_t(r)][size_t(c)]), int(v)) << what << " at row " << r << " column " << c;
    }
}

// Growth and thinning are leptonica's 3 x 3 brick dilation and erosion with white
// beyond every edge (its asymmetric boundary condition).
TEST(PPicture, GrowthAndThinningMatchLeptonicaBricks) {
  resetMorphBoundaryCondition(ASYMMETRIC_MORPH_BC);
  std::mt19937 rng(123);
  struct Case { int rows, width; double fill; };
  const Case cases[] = {{1, 1, 1.0}, {2, 5, 0.9}, {3, 3, 1.0}, {31, 33, 0.3}, {64, 97, 0.3},
                        {40, 200, 0.7}, {5, 1000, 0.5}, {129, 65, 0.1}, {50, 640, 0.3}, {9, 3000, 0.9},
                        {70, 130, 0.02}};
  // Grows and thins src into targets of the size of `frame` (src's pixels, maybe padded
  // with white) and compares them with leptonica's bricks on frame.
  auto check = [](PPicture* src, const Plain& frame, const std::string& what) {
    Picture grown = Make(frame.rows, frame.width), thinned = Make(frame.rows, frame.width);
    ASSERT_EQ(ExpandPPicture(src, grown.get()), 1);
    ASSERT_EQ(ShrinkPPicture(src, thinned.get()), 1);
    ASSERT_STREQ(PPictureCheck(grown.get()), "");
    ASSERT_STREQ(PPictureCheck(thinned.get()), "");
    PIX* pix = ToPix(frame);
    PIX* dil = pixDilateBrick(nullptr, pix, 3, 3);
    PIX* ero = pixErodeBrick(nullptr, pix, 3, 3);
    ExpectSamePixels(ToPlain(grown.get()), dil, "growth " + what);
    ExpectSamePixels(ToPlain(thinned.get()), ero, "thinning " + what);
    pixDestroy(&pix);
    pixDestroy(&dil);
    pixDestroy(&ero);
  };
  for (const Case& c : cases)
    for (int round = 0; round < 3; ++round) {
      const Plain plain = RandomPlain(rng, c.rows, c.width, c.fill);
      const std::string what = std::to_string(c.rows) + "x" + std::to_string(c.width);
      Picture src = FromPlain(plain);
      check(src.get(), plain, what);
      // Into a target a row and a column larger, growth reaches them and thinning is the
      // same: the source padded with white.
      Plain padded = plain;
      padded.rows += 1;
      padded.width += 1;
      for (auto& row : padded.px) row.push_back(0);
      padded.px.push_back(std::vector<char>(size_t(padded.width), 0));
      check(src.get(), padded, "into a larger target " + what);
    }
}
#endif

// ---- the pool ----------------------------------------------------------------------------

TEST(Blockmem, FreedItemsComeBackOnlyAfterTheNewestBlockIsUsedUp) {
  for (int size : {8, 16, 48, 100}) {
    blockmem pool;
    blockmem_init(&pool, size);
    const int per = int((16384 - sizeof(void*)) / size_t(size));
    ASSERT_EQ(pool.perblock, per) << size;
    std::vector<char*> items;
    for (int i = 0; i < 10; ++i) items.push_back(static_cast<char*>(blockmem_alloc(&pool)));
    char* freed = items[4];
    blockmem_free(&pool, freed);
    for (int i = 10; i < per; ++i) {
      char* item = static_cast<char*>(blockmem_alloc(&pool));
      ASSERT_NE(item, freed) << size << " item " << i;
      ASSERT_EQ(item, items[0] + size_t(i) * size_t(size));  // never-used items in order
    }
    EXPECT_EQ(blockmem_alloc(&pool), freed) << size;  // the block is used up
    char* next = static_cast<char*>(blockmem_alloc(&pool));
    EXPECT_NE(pool.first, pool.last);  // a second block
    EXPECT_EQ(next, static_cast<char*>(pool.last) + sizeof(void*));
    blockmem_purge(&pool);
    EXPECT_EQ(pool.first, nullptr);
    EXPECT_EQ(pool.size, size);
    EXPECT_EQ(pool.next, per);
  }
  // An item narrower than a pointer cannot hold the free-list link: it stays idle.
  blockmem pool;
  blockmem_init(&pool, 4);
  void* item = blockmem_alloc(&pool);
  blockmem_free(&pool, item);
  EXPECT_EQ(pool.freelist, nullptr);
  blockmem_purge(&pool);
}

// A purge keeps its blocks as spares: the next pool that needs a block takes the one
// purged last (so its pages are not faulted in again), items handed out in the same
// order as from a new block; a refusal of the heap still refuses a spare block. Under
// the address sanitizer no block is kept.
TEST(Blockmem, PurgedBlocksAreTakenAgainAndStillRefusable) {
  blockmem a, b;
  blockmem_init(&a, 16);
  blockmem_init(&b, 48);
  ASSERT_NE(blockmem_alloc(&a), nullptr);
  void* block = a.first;
  blockmem_purge(&a);
  kq2r01::recog::RecogHeapRefuseAfter(0);
  EXPECT_EQ(blockmem_alloc(&b), nullptr);  // refused, spare or not
  EXPECT_EQ(b.first, nullptr);
  char* item = static_cast<char*>(blockmem_alloc(&b));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item, static_cast<char*>(b.first) + sizeof(void*));
  EXPECT_EQ(static_cast<char*>(blockmem_alloc(&b)), item + 48);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(b.first, block);
#else
  (void)block;
#endif
  blockmem_purge(&b);
}

// ---- memory failures -----------------------------------------------------------------------

struct Refusal : ::testing::Test {
  void SetUp() override { RasterErrorStatus = 0; }
  void TearDown() override { RecogHeapRefuseAfter(-1); }
  void ExpectReported(const char* name) {
    EXPECT_EQ(RasterErrorStatus, 1);
    EXPECT_STREQ(kq2r01::RasterErrorLastName(), name);
  }
};

TEST_F(Refusal, PictureAndSliceRefusalsAreReportedAndLeaveTheRowAsItWas) {
  RecogHeapRefuseAfter(0);
  EXPECT_EQ(AllocPPicture(5, 5), nullptr);
  ExpectReported("AllocPPicture");
  RasterErrorStatus = 0;
  EXPECT_EQ(AllocPPicture(-1, 5), nullptr);  // a negative size is refused, not allocated
  EXPECT_EQ(RasterErrorStatus, 8);
  EXPECT_STREQ(kq2r01::RasterErrorLastName(), "AllocPPicture");

  RasterErrorStatus = 0;
  Picture p = Make(3, 40);
  ASSERT_EQ(BlackPSlice(p.get(), 10, 1, 5), 1);  // the row head: no pool item
  RecogHeapRefuseAfter(0);                       // the first pool block
  EXPECT_EQ(BlackPSlice(p.get(), 20, 1, 5), 0);
  ExpectReported("BlackPSlice");
  EXPECT_EQ(Show(RowOf(p.get(), 1)), "10..14 ");
  RecogHeapRefuseAfter(0);
  EXPECT_EQ(BlackPSlice(p.get(), 0, 1, 3), 0);  // before the head: the head's copy needs an item
  EXPECT_EQ(Show(RowOf(p.get(), 1)), "10..14 ");

  RasterErrorStatus = 0;
  RecogHeapRefuseAfter(0);
  EXPECT_EQ(WhitePSlice(p.get(), 11, 1, 2), 0);  // a split needs an item
  ExpectReported("WhitePSlice");
  EXPECT_EQ(Show(RowOf(p.get(), 1)), "10..14 ");
  EXPECT_EQ(WhitePSlice(p.get(), 10, 1, 2), 1);  // a trim needs none
  EXPECT_EQ(Show(RowOf(p.get(), 1)), "12..14 ");
  EXPECT_STREQ(PPictureCheck(p.get()), "");
}

TEST_F(Refusal, PartlyGrownThinnedOrTransposedTargetsStayValid) {
  std::mt19937 rng(7);
  const Plain plain = RandomPlain(rng, 200, 600, 0.3);
  // Thinning a 30 % picture leaves so few runs that they fit in the first pool block: a
  // denser picture keeps enough in the thinned rows to need more.
  const Plain dense = RandomPlain(rng, 200, 600, 2.4);
  struct Case { const char* name; int kind; long grants; };
  const Case cases[] = {{"BlackPSlice", 0, 1}, {"BlackPSlice", 1, 2}, {"MirrorPPicture", 2, 3}};
  for (const Case& c : cases) {
    Picture src = FromPlain(c.kind == 1 ? dense : plain);
    Picture dst = c.kind == 2 ? Make(600, 200) : Make(200, 600);
    RasterErrorStatus = 0;
    RecogHeapRefuseAfter(c.grants);  // a few pool blocks, then a refusal
    const int ok = c.kind == 0 ? ExpandPPicture(src.get(), dst.get())
                 : c.kind == 1 ? ShrinkPPicture(src.get(), dst.get())
                               : MirrorPPicture(src.get(), dst.get());
    EXPECT_EQ(ok, 0) << c.kind;
    ExpectReported(c.name);
    EXPECT_STREQ(PPictureCheck(dst.get()), "") << c.kind;
    EXPECT_STREQ(PPictureCheck(src.get()), "") << c.kind;
    EXPECT_FALSE(dst->pool.first == nullptr) << c.kind;  // partly written, then freed whole
    RecogHeapRefuseAfter(-1);
  }
}

}  // namespace
