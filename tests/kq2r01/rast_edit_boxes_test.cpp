// The window and polygon picks and the erase, move and copy keep, from one call to the
// next, the boxes of tiles outside which the work pictures are white, and clear, search
// and shift only inside them. Here the same sequences run twice on the same drawing:
// once as they come, once with the boxes switched off (the whole-picture clears,
// searches and translations), and the four pictures of the image set must agree slot for slot, undo marks and
// counters included, after every call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_set.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

// 200 rows and 230 columns: neither a whole number of tiles, so the edge tiles have
// padding.
constexpr int kRows = 200, kColumns = 230;

// One call: 'c' pick cut, 'y' pick copy, 'a' add, 'r' remove, 'w' window (x0, y0, x1, y1),
// 'p' triangle (x0, y0, x1, y1, x2 = a, y2 = b of the next values), 'm' move by (dx, dy),
// 'k' copy by (dx, dy), 'e' erase, 'u' undo.
struct Call {
  char op;
  double v[6] = {};
};

struct Case {
  const char* name;
  std::vector<Call> calls;
};

// The image set read without forgetting what the picks and edits know.
kq2r01::RasterSet peek() {
  const kq2r01::RasterBoxes known = kq2r01::RasterTakeBoxes();
  kq2r01::RasterSet x = kq2r01::RasterSetGet();
  kq2r01::RasterKeepBoxes(known, x);
  return x;
}

int run(const Call& c) {
  switch (c.op) {
    case 'c': return RasterPickCut();
    case 'y': return RasterPickCopy();
    case 'a': return RasterPickAdd();
    case 'r': return RasterPickRemove();
    case 'w': {
      RasterWindow w{c.v[0], c.v[1], c.v[2], c.v[3]};
      return RasterPickWindow(&w);
    }
    case 'p': {
      GeomPoint pts[4] = {{c.v[0], c.v[1]}, {c.v[2], c.v[3]}, {c.v[4], c.v[5]}, {c.v[0], c.v[1]}};
      GeomPolyline pl{};
      pl.points = pts;
      pl.count = 4;
      return RasterPickPolyWindow(&pl);
    }
    case 'm':
    case 'k': {
      const GeomPoint from{0, 0}, to{c.v[0], c.v[1]};
      return c.op == 'm' ? RasterMove(&from, &to) : RasterCopy(&from, &to);
    }
    case 'e': return RasterErase();
    default: return RasterUndo();
  }
}

class RastEditBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kq_rastboxes_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    RasterPanicClear();
    RSetMultiStepUndo(0);
    ASSERT_EQ(RasterInit(1, 1, (dir_.string() + "/").c_str(), nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override {
    RasterInitialImage();
    RasterRemoveUndoTmporary();
    RSetPickingRaster(0);
    fs::remove_all(dir_);
  }

  // The drawing in a fresh image set, the pick state reset.
  void start(const PlainPicture& drawing) {
    const GeomPoint at{0, 0};
    ASSERT_EQ(RasterCreate(kColumns, kRows, &at, 400, 400, 0), 0);
    TPicture* d = drawing.toTPicture();
    ASSERT_EQ(rastOrImage(RGetMainImage(), d, 1), 1);
    FreeTPicture(d);
    RSetPickingRaster(0);
    RSetPickingSpeckles(0);
    RSetPickMode(0);
    RSetEverythingPicked(0);
  }

  fs::path dir_;
};

// The four pictures after each call of the sequence, as copies that keep the slots.
struct Snapshot {
  std::vector<int> results;
  std::vector<std::vector<TPicture*>> pictures;
  bool usedBoxes = false;
  ~Snapshot() {
    for (auto& set : pictures)
      for (TPicture* p : set) FreeTPicture(p);
  }
};

// A copy of every slot value (tiles duplicated), marks and counters kept.
TPicture* slotCopy(const TPicture* p) {
  if (!p) return nullptr;
  TPicture* q = AllocTPicture(p->rows, p->columns);
  for (uint32_t tr = 0; tr < p->tilerows; ++tr)
    for (uint32_t tc = 0; tc < p->tilecols; ++tc) {
      const TPictureSlot s = *tpSlot(const_cast<TPicture*>(p), tr, tc);
      TPictureSlot& d = *tpSlot(q, tr, tc);
      if (!slotIsTile(s)) {
        d = s;
        continue;
      }
      uint32_t* t = AllocTPictureTile(0);
      std::copy(slotTile(s), slotTile(s) + kTileWords, t);
      d = tileSlot(t) | (s & kTPictureUndoMark);
    }
  q->whitepack = p->whitepack;
  q->blackpack = p->blackpack;
  return q;
}

}  // namespace

TEST_F(RastEditBoxes, PicksAndEditsAtEdgesCornersAndAcrossTilesMatchTheWholePictureSteps) {
  const double R = kRows - 1, C = kColumns - 1;
  const std::vector<Case> cases = {
      {"top-left corner, moved across tiles", {{'c'}, {'a'}, {'w', {0, 0, 40, 40}}, {'m', {37, 70}}, {'u'}}},
      {"bottom-right corner to both edges, moved up and left",
       {{'c'}, {'a'}, {'w', {190, 170, C, R}}, {'m', {-100, -33}}, {'u'}}},
      {"tile borders, moved by whole tiles", {{'c'}, {'a'}, {'w', {31, 63, 96, 129}}, {'m', {64, -32}}}},
      {"right edge, moved partly off", {{'c'}, {'a'}, {'w', {200, 0, C, R}}, {'m', {20, 5}}, {'u'}}},
      {"bottom edge, moved down off", {{'c'}, {'a'}, {'w', {0, 160, C, R}}, {'m', {3, 45}}}},
      {"moved wholly off the picture", {{'c'}, {'a'}, {'w', {10, 10, 60, 60}}, {'m', {300, 0}}, {'u'}}},
      {"moved by nothing", {{'c'}, {'a'}, {'w', {33, 33, 34, 34}}, {'m', {0, 0}}}},
      {"corner pixel to the opposite corner", {{'c'}, {'a'}, {'w', {C, R, C, R}}, {'m', {-C, -R}}}},
      {"window beyond the picture, clamped", {{'c'}, {'a'}, {'w', {-50, -50, 500, 40}}, {'m', {-7, 90}}}},
      {"everything picked", {{'c'}, {'a'}, {'w', {0, 0, C, R}}, {'m', {5, 5}}, {'u'}}},
      {"everything picked, erased", {{'c'}, {'a'}, {'w', {0, 0, C, R}}, {'e'}, {'u'}}},
      {"two windows copied, then a pick erased and undone",
       {{'c'}, {'a'}, {'w', {0, 100, 50, R}}, {'w', {100, 0, C, 40}}, {'k', {-60, 30}},
        {'c'}, {'a'}, {'w', {40, 40, 140, 140}}, {'e'}, {'u'}}},
      {"copy phase, copied onto the corner", {{'y'}, {'a'}, {'w', {64, 64, 127, 127}}, {'k', {-64, -64}}}},
      {"remove mode, then moved", {{'c'}, {'a'}, {'w', {0, 0, 120, 120}}, {'r'}, {'w', {30, 30, 60, 60}}, {'m', {10, 10}}, {'u'}}},
      {"triangle across tiles, moved", {{'c'}, {'a'}, {'p', {5, 190, 220, 100, 60, 3}}, {'m', {-40, 45}}}},
      {"edits one after another",
       {{'c'}, {'a'}, {'w', {0, 0, 70, 70}}, {'m', {100, 90}}, {'c'}, {'a'}, {'w', {90, 80, 180, 170}},
        {'m', {-90, 20}}, {'u'}, {'c'}, {'a'}, {'w', {150, 0, C, 90}}, {'k', {0, 100}}, {'c'}, {'a'},
        {'w', {0, 150, 100, R}}, {'e'}, {'c'}, {'a'}, {'w', {31, 31, 32, 32}}, {'m', {-31, -31}}}},
  };
  std::mt19937 rng(8182);
  for (const Case& test : cases) {
    const PlainPicture drawing = PlainPicture::random(kRows, kColumns, rng, 0.4);
    Snapshot runs[2];
    for (int whole = 0; whole < 2; ++whole) {
      kq2r01::RasterUseBoxes(!whole);
      start(drawing);
      for (const Call& c : test.calls) {
        runs[whole].results.push_back(run(c));
        const kq2r01::RasterSet x = peek();
        if (!whole && (c.op == 'w' || c.op == 'p')) {
          const kq2r01::RasterBoxes known = kq2r01::RasterTakeBoxes();
          runs[whole].usedBoxes = runs[whole].usedBoxes || known.count > 0;
          kq2r01::RasterKeepBoxes(known, x);
        }
        runs[whole].pictures.push_back({slotCopy(x.m), slotCopy(x.s), slotCopy(x.t1), slotCopy(x.t2)});
      }
      RasterInitialImage();
    }
    kq2r01::RasterUseBoxes(true);
    EXPECT_TRUE(runs[0].usedBoxes) << test.name;
    ASSERT_EQ(runs[0].results, runs[1].results) << test.name;
    const char* names[4] = {"main image", "selection", "T1", "T2"};
    for (size_t k = 0; k < test.calls.size(); ++k)
      for (int i = 0; i < 4; ++i) {
        TPicture* a = runs[0].pictures[k][size_t(i)];
        TPicture* b = runs[1].pictures[k][size_t(i)];
        ASSERT_EQ(a == nullptr, b == nullptr) << test.name << ", call " << k << ", " << names[i];
        if (!a) continue;
        ASSERT_EQ(firstSlotDifference(a, b), "") << test.name << ", call " << k << " (" << test.calls[k].op
                                                 << "), " << names[i];
      }
  }
}
