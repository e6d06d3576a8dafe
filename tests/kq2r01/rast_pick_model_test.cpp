// The pick algebra against a plain model: random sequences of window and polygon picks,
// add and remove, pick undo, pick all, cancel, pick previous, erase, move and copy on a
// random drawing, the four images of the set compared with boolean arrays after every
// step, with the invariants of the pick phase.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>

#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/rast/raster_set.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 150, kColumns = 170;

typedef PlainPicture P;

P orOf(P a, const P& b) { a.combine(b, P::Op::Or); return a; }
P andOf(P a, const P& b) { a.combine(b, P::Op::And); return a; }
P minus(P a, const P& b) { a.combine(b, P::Op::AndNot); return a; }
P empty() { return P(kRows, kColumns); }
P xorOf(P a, const P& b) { a.combine(b, P::Op::Xor); return a; }
bool isEmpty(const P& p) { return p.blackCount() == 0; }

// A picture of the model: its pixels and, while it records a step, the other state of
// that step (what an undo toggle exchanges it with).
struct Pic {
  P px = empty();
  bool recording = false;
  P alt = empty();
  void toggle() {
    if (recording) std::swap(px, alt);
  }
};

// The pick algebra written out.
struct Model {
  Pic pics[2];
  int m = 0, s = 1;  // which picture sits in the slot and in the selection buffer
  P t1 = empty(), t2 = empty();
  bool clean = false;  // the phase began with cut or copy outside picking, since the last cancel
  int picking = 0, mode = 0, cut = 0, count = 0, unpicked = 0, last = 0, lastMode = 0, everything = 0;

  P& M() { return pics[m].px; }
  P& S() { return pics[s].px; }
  void commit() { pics[0].recording = pics[1].recording = false; }

  void selectAll() {
    commit();
    if (last != 33 || unpicked != 0) return;
    if ((lastMode == 1 && mode == 1) || (lastMode != 1 && mode != 1)) {
      S() = orOf(S(), M());
      M() = empty();
    } else {
      M() = orOf(M(), S());
      S() = empty();
    }
  }
  P base = empty();  // the main image when the clean phase began
  void phase(int c) {
    if (!picking) base = M();
    clean = !picking, count = 0, mode = 0, lastMode = 0, last = 0, unpicked = 0, cut = c;
  }
  void add() {
    if (picking && mode == 2) std::swap(m, s);
    mode = 1, picking = 1;
  }
  int remove() {
    if (count == 0) return 32;
    if (mode == 1) std::swap(m, s);
    mode = 2;
    return 0;
  }
  void pickArea(const P& area, int code) {
    if (!picking) return;
    commit();
    t1 = empty(), t2 = empty();
    if (count == 0) S() = empty();
    selectAll();
    t1 = andOf(area, M());
    M() = minus(M(), area);
    t2 = minus(t1, S());
    S() = orOf(S(), t2);
    everything = 0, ++count, unpicked = 0, last = code, lastMode = mode;
  }
  void pickUndo() {
    if (!picking || count == 0) return;
    if (last == 11 || last == 13) {
      if (unpicked == 0) S() = minus(S(), t2), M() = orOf(M(), t1);
      else M() = minus(M(), t1), S() = orOf(S(), t2);
      unpicked = !unpicked;
    } else if (last == 33) {
      unpicked = !unpicked;
    } else if (last == 35) {
      if (everything) std::swap(m, s);
      else pics[m].toggle(), pics[s].toggle();
      unpicked = !unpicked;
    }
  }
  void pickAll() {
    if (!picking) return;
    commit();
    t1 = empty(), t2 = empty();
    if (count != 0) selectAll();
    else S() = empty();
    everything = 0, ++count, unpicked = 0, last = 33, lastMode = mode;
  }
  void cancel() {
    if (!picking) return;
    if (mode == 2) std::swap(m, s);
    if (count != 0) {
      commit();
      t1 = empty(), t2 = empty();
      selectAll();
      t2 = andOf(S(), M());
      M() = orOf(M(), S());
      t1 = t2;
    }
    picking = 0, mode = 0, clean = false;
  }
  int previous() {
    if (count != 0) return 30;
    if (everything) {
      std::swap(m, s);
    } else {
      t2 = empty();
      const P before = M();
      M() = orOf(minus(M(), S()), t1);
      t1 = cut == 1 ? xorOf(before, M()) : empty();
      pics[m].recording = true, pics[m].alt = before;
      pics[s].recording = true, pics[s].alt = empty();
    }
    ++count, unpicked = 0, last = 35, lastMode = mode;
    return 0;
  }
  bool preamble() {
    picking = 0;
    if (count == 0) return false;
    if (mode == 2) std::swap(m, s), mode = 1;
    selectAll();
    return true;
  }
  void erase() {
    if (!preamble()) return;
    t1 = empty(), t2 = empty();
    if (isEmpty(M())) {
      std::swap(m, s);
      S() = orOf(S(), M());
      M() = empty();
    }
  }
  void moveOrCopy(int dx, int dy, bool copy) {
    if (!preamble()) return;
    t1 = empty(), t2 = empty();
    if (!copy && isEmpty(M())) {
      everything = 1;
      std::swap(m, s);
      P moved = M();
      moved.translate(dx, dy);
      M() = moved;
      return;
    }
    if (!copy) everything = 0;
    t2 = andOf(S(), M());
    if (copy) M() = orOf(M(), S());
    P moved = S();
    moved.translate(dx, dy);
    S() = moved;
    t1 = andOf(moved, M());
    M() = orOf(M(), moved);
  }
};

class RasterPickModel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kq_rastmodel_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    RasterPanicClear();
    RSetMultiStepUndo(0);
    ASSERT_EQ(RasterInit(1, 1, (dir_.string() + "/").c_str(), nullptr, nullptr, nullptr), 0);
    RSetPickingRaster(0);
    RSetPickingSpeckles(0);
  }
  void TearDown() override {
    RasterInitialImage();
    RasterRemoveUndoTmporary();
    RSetPickingRaster(0);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

P plainOf(TPicture* p) { return p ? P::fromTPicture(p) : P(); }

TEST_F(RasterPickModel, RandomSequencesFollowThePickAlgebra) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 40; ++round) {
    const GeomPoint at{0, 0};
    ASSERT_EQ(RasterCreate(kColumns, kRows, &at, 400, 400, 0), 0);
    const P drawing = P::random(kRows, kColumns, rng, 0.3);
    TPicture* d = drawing.toTPicture();
    ASSERT_EQ(rastOrImage(RGetMainImage(), d, 1), 1);
    FreeTPicture(d);
    Model model;
    model.pics[0].px = drawing;
    // The pick state is process-wide: every round starts from a fresh phase.
    RSetPickingRaster(0);
    RSetEverythingPicked(0);
    RasterPickCut();
    model.phase(1);
    bool edited = false;
    std::string trail;
    for (int step = 0; step < 60; ++step) {
      const int op = int(rng() % 13);
      std::uniform_int_distribution<int> cx(-20, kColumns + 20), cy(-20, kRows + 20);
      int r = 0, want = 0;
      const bool wasClean = model.clean && model.picking;
      switch (op) {
        case 0: RasterPickCut(); model.phase(1); trail += " cut"; break;
        case 1: RasterPickCopy(); model.phase(0); trail += " copy"; break;
        case 2: RasterPickAdd(); model.add(); trail += " add"; break;
        case 3: r = RasterPickRemove(); want = model.remove(); trail += " remove"; break;
        case 4: case 5: {
          RasterWindow w{double(cx(rng)), double(cy(rng)), double(cx(rng)), double(cy(rng))};
          P area = empty();
          const int x0 = std::max(0, int(std::min(w.x0, w.x1))), x1 = std::min(kColumns - 1, int(std::max(w.x0, w.x1)));
          const int y0 = std::max(0, int(std::min(w.y0, w.y1))), y1 = std::min(kRows - 1, int(std::max(w.y0, w.y1)));
          if (x0 <= x1 && y0 <= y1) area.fillRect(x0, y0, x1, y1, true);
          r = RasterPickWindow(&w);
          model.pickArea(area, 11);
          trail += " window";
          break;
        }
        case 6: {
          GeomPoint pts[4] = {{double(cx(rng)), double(cy(rng))}, {double(cx(rng)), double(cy(rng))},
                              {double(cx(rng)), double(cy(rng))}, {0, 0}};
          pts[3] = pts[0];
          GeomPolyline pl{};
          pl.points = pts;
          pl.count = 4;
          // The polygon's area as the painters fill it, in a picture of its own.
          TPicture* a = rastAllocImage(kRows, kColumns);
          RasterGC gc{1, 1};
          P area = rastDrawFilledPolygon(a, &pl, &gc) ? plainOf(a) : empty();
          FreeTPicture(a);
          if (!model.picking) {  // a polygon is then drawn, not picked: open the phase
            RasterPickAdd();
            model.add();
          }
          r = RasterPickPolyWindow(&pl);
          model.pickArea(area, 13);
          trail += " polygon";
          break;
        }
        case 7: r = RasterPickUndo(); model.pickUndo(); trail += " undo"; break;
        case 8: r = RasterPickAll(); model.pickAll(); trail += " all"; break;
        case 9: r = RasterPickCancel(); model.cancel(); trail += " cancel"; break;
        case 10: r = RasterPickPrevious(); want = model.previous(); trail += " previous"; break;
        case 11: r = RasterErase(); model.erase(); edited = true; trail += " erase"; break;
        default: {
          const int dx = int(rng() % 21) - 10, dy = int(rng() % 21) - 10;
          const bool copy = rng() % 2;
          const GeomPoint a{0, 0}, b{double(dx), double(dy)};
          r = copy ? RasterCopy(&a, &b) : RasterMove(&a, &b);
          model.moveOrCopy(dx, dy, copy);
          edited = true;
          trail += copy ? " copy-edit" : " move";
          break;
        }
      }
      ASSERT_EQ(r, want) << trail;
      // Read without forgetting the boxes the picks and edits keep between calls, so the
      // next call works inside them as it would without this look.
      const kq2r01::RasterBoxes known = kq2r01::RasterTakeBoxes();
      TPicture *m, *s, *t1, *t2;
      RGetAllImage(&m, &s, &t1, &t2);
      kq2r01::RasterKeepBoxes(known, kq2r01::RasterSet{m, s, t1, t2});
      ASSERT_EQ(plainOf(m), model.M()) << trail << ": main image";
      ASSERT_EQ(plainOf(s), model.S()) << trail << ": selection";
      ASSERT_EQ(plainOf(t1), model.t1) << trail << ": T1";
      ASSERT_EQ(plainOf(t2), model.t2) << trail << ": T2";
      // Invariants while nothing was edited: picking only moves pixels, cut picks keep
      // the two apart, and a cancel gives the drawing back.
      if (!edited) {
        if (model.picking && model.clean && model.count > 0 && model.last != 35) {
          EXPECT_EQ(orOf(model.M(), model.S()), model.base) << trail;
          EXPECT_TRUE(isEmpty(andOf(model.M(), model.S()))) << trail;
        }
        if (op == 9 && wasClean) {
          EXPECT_EQ(plainOf(m), model.base) << trail;
        }
      }
    }
    RasterInitialImage();
  }
}

}  // namespace
