// kqdraft's drawing area: the current model drawn where its model coordinates fall on
// the screen, in the colours of what it shows, and the view a person moves: the wheel
// zooms about the cursor, the middle button and the arrows pan, Home fits; the cursor's
// model coordinates in the status bar.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <string>

#include "draft_fixture.h"
#include "host/kqdraft/draft_start.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/window.h"

namespace {

using kq::draft::DrawingArea;

class KqdraftDrawing : public kqdraft_test::DraftFixture {
 protected:
  void SetUp() override {
    DraftFixture::SetUp();
    start_with_room();
  }
  // The colour the area shows nearest a model point: the darkest pixel within two pixels.
  static QColor seen_at(DrawingArea* area, QPointF model) {
    const QImage img = area->grab().toImage();
    const QPoint at = area->to_screen(model).toPoint();
    QColor best = Qt::white;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QPoint p = at + QPoint(dx, dy);
        if (!img.rect().contains(p)) continue;
        const QColor c = img.pixelColor(p);
        if (c.lightness() < best.lightness()) best = c;
      }
    return best;
  }
};

TEST_F(KqdraftDrawing, TheModelIsDrawnWhereItsCoordinatesFallAndHighlightsInRed) {
  kq::draft::MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  DrawingArea* area = window.drawing();
  EXPECT_EQ(area->list().elements, 6);
  struct Case {
    double x, y;
    bool inked;
  };
  const Case cases[] = {
      {25, 0, true},   {100, 30, true}, {50, 45, true}, {80, 20, true},  // walls, the wall across, the column
      {25, 30, false}, {75, 20, false}, {75, 45, false},                 // inside the rooms and the column
  };
  for (const Case& c : cases)
    EXPECT_EQ(seen_at(area, {c.x, c.y}).lightness() < 160, c.inked) << c.x << " " << c.y;
  // The whole drawing fits the area.
  for (QPointF corner : {QPointF(0, 0), QPointF(100, 60)})
    EXPECT_TRUE(area->rect().contains(area->to_screen(corner).toPoint())) << corner.x() << " " << corner.y();
  // A highlight shows once the window is told of the step.
  ASSERT_EQ(run("highlight " + std::to_string(wall_) + " 1"), 0);
  window.refresh();
  const QColor wall = seen_at(area, {50, 45});
  EXPECT_GT(wall.red() - wall.green(), 100) << wall.name().toStdString();
  const QColor other = seen_at(area, {25, 0});  // the others stay black
  EXPECT_LT(other.red() - other.green(), 30) << other.name().toStdString();
}

TEST_F(KqdraftDrawing, TheWheelZoomsAboutTheCursorTheArrowsAndMiddleDragPanAndHomeFits) {
  kq::draft::MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  DrawingArea* area = window.drawing();
  const double fitted_scale = area->scale();
  const QPointF fitted_centre = area->centre();

  const QPointF at = area->to_screen({75, 20});
  QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(area, &wheel);
  EXPECT_NEAR(area->scale(), fitted_scale * 1.25 * 1.25, 1e-9);
  const QPointF still = area->to_model(at);
  EXPECT_NEAR(still.x(), 75, 1e-6);
  EXPECT_NEAR(still.y(), 20, 1e-6);

  // Right arrow: the drawing moves right by an eighth of the area.
  const QPointF before = area->to_screen({0, 0});
  QTest::keyClick(area, Qt::Key_Right);
  const double step = std::min(area->width(), area->height()) / 8.0;
  EXPECT_NEAR(area->to_screen({0, 0}).x() - before.x(), step, 1e-6);
  QTest::keyClick(area, Qt::Key_Up);
  EXPECT_NEAR(area->to_screen({0, 0}).y() - before.y(), -step, 1e-6);

  // A middle drag carries the model point under the cursor with it.
  const QPoint from = area->to_screen({50, 30}).toPoint();
  QTest::mousePress(area, Qt::MiddleButton, Qt::NoModifier, from);
  QTest::mouseMove(area, from + QPoint(40, -25));
  QTest::mouseRelease(area, Qt::MiddleButton, Qt::NoModifier, from + QPoint(40, -25));
  EXPECT_NEAR(std::hypot(area->to_screen({50, 30}).x() - (from.x() + 40), area->to_screen({50, 30}).y() - (from.y() - 25)),
              0, 1.0);

  QTest::keyClick(area, Qt::Key_Home);
  EXPECT_NEAR(area->scale(), fitted_scale, 1e-9);
  EXPECT_NEAR(area->centre().x(), fitted_centre.x(), 1e-9);
  EXPECT_NEAR(area->centre().y(), fitted_centre.y(), 1e-9);
}

TEST_F(KqdraftDrawing, TheStatusBarGivesTheCursorsModelCoordinates) {
  kq::draft::MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  DrawingArea* area = window.drawing();
  QTest::mouseMove(area, area->to_screen({25, 30}).toPoint());
  const QPointF p = area->to_model(QPointF(area->to_screen({25, 30}).toPoint()));
  EXPECT_EQ(window.cursor_text(), QString("x %1  y %2").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2));
  EXPECT_NEAR(p.x(), 25, 1 / area->scale());
}

}  // namespace
