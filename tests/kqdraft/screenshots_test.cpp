// Screenshots of the drafting window on a real X display (Xvfb): the main window with
// the main job's plan, the parts menus, the library list pop-up window and the section
// note under the plan, written as PNG files into build/test-output/ (or the folder
// KQ_SCREENSHOTS_DIR names), where the drafting window's guide links them. ctest runs
// this test as kqdraft_screenshots through xvfb-run (tests/kqdraft/screenshots.sh); on
// the offscreen platform of the other window tests it is skipped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "person_steps.h"
#include "host/kqdraft/popup_window.h"

namespace {

using kq::draft::MainWindow;

class KqdraftScreenshots : public kqdraft_test::PersonFixture {
 protected:
  void SetUp() override {
    PersonFixture::SetUp();
    if (QGuiApplication::platformName() != "xcb")
      GTEST_SKIP() << "screenshots are taken on an X display: ctest runs them as kqdraft_screenshots (xvfb-run)";
    const char* dir = std::getenv("KQ_SCREENSHOTS_DIR");
    out_ = dir != nullptr && dir[0] != '\0' ? std::filesystem::path(dir) : std::filesystem::path(KQ_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(out_);
  }
  // The window as the X display shows it, saved as NAME.png; it must show a picture
  // (many colours), not an empty window.
  void shoot(MainWindow& window, const char* name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // widgets a refresh dropped
    QCoreApplication::processEvents();
    QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull()) shot = window.grab();
    const QImage image = shot.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 64; y += 3)
      for (int x = 0; x < image.width() && colours.size() < 64; x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GE(colours.size(), 8) << name << " shows next to nothing";
    const std::filesystem::path file = out_ / (std::string(name) + ".png");
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
  }
  std::filesystem::path out_;
};

TEST_F(KqdraftScreenshots, TheMainWindowThePartsMenusAPopUpWindowAndTheSectionNote) {
  ASSERT_EQ(kq::draft::run_first_session(ctx_, KQ_SOURCE_DIR "/examples/window.kqs"), 0) << ctx_.last_error;
  ASSERT_NO_FATAL_FAILURE(parts_view());
  MainWindow window(ctx_);
  window.resize(1280, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.drawing()->fit();
  shoot(window, "window-plan");

  // The parts menus: the root menu, then the parts menu.
  auto shot = [this](const char* name) {
    return [this, name](MainWindow& w, int32_t) {
      shoot(w, name);
      return true;
    };
  };
  auto then = [](Step first, Step second) {
    return [first, second](MainWindow& w, int32_t mask) { return first(w, mask) && second(w, mask); };
  };
  drive(window, {then(shot("window-parts-root-menu"), press(1, 1)), then(shot("window-parts-menu"), key(Qt::Key_Escape))});
  start_command(window, "parts");
  EXPECT_EQ(done_, 2u);

  // A pop-up window: the library list.
  drive(window, library_steps(then(shot("window-library-list"), key(Qt::Key_Escape))));
  start_command(window, "parts");
  EXPECT_EQ(done_, 5u);

  // The section note under the plan.
  drive(window, section_steps(key(Qt::Key_Y)));
  start_command(window, "analysis");
  window.drawing()->fit();
  shoot(window, "window-section-note");
  for (const char* name : {"window-plan", "window-parts-root-menu", "window-parts-menu", "window-library-list",
                           "window-section-note"})
    EXPECT_TRUE(std::filesystem::exists(out_ / (std::string(name) + ".png"))) << name;
}

}  // namespace
