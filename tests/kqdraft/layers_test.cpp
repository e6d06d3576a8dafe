// kqdraft's drawing beyond the elements placed in the drawing: a part's stored contours
// dashed in its level's colour under its title, a detail definition drawn only where a
// ditto places it, and the raster picture beneath, each at the screen positions its
// model coordinates give; the raster compared with the bitmap the raster library gives
// the host for the same window.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "draft_fixture.h"
#include "host/kqdraft/draft_start.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/models_menu.h"
#include "host/kqdraft/window.h"

namespace {

using kq::draft::DrawingArea;
using kq::draft::MainWindow;

// The darkest pixel within `reach` pixels of a screen point.
QColor darkest_near(const QImage& img, QPoint at, int reach) {
  QColor best = Qt::white;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      if (img.rect().contains(p) && img.pixelColor(p).lightness() < best.lightness()) best = img.pixelColor(p);
    }
  return best;
}

class KqdraftLayers : public kqdraft_test::DraftFixture {};

// A part (header 25, part element 49, id R.1) whose contour is a 40 x 20 rectangle round
// the origin, stored from four lines that are then erased, so only the contour draws
// there; a detail (109) holding a circle of radius 5 at its origin, placed by a ditto
// (133) at (200, 0).
constexpr const char* kPartAndDetail = R"(display 1280 1024
model-open
model-active 1
view
parts-view 1
part-create 10 1 0 0 0 1
part-number 49 R.1
line -20 -10 20 -10
line 20 -10 20 10
line 20 10 -20 10
line -20 10 -20 -10
detail
target 109
circle 0 0 5
target 1
ditto 109 200 0
part-contour 25 61 73 85 97
erase 61
erase 73
erase 85
erase 97
)";

TEST_F(KqdraftLayers, APartsContourIsDashedInItsColourUnderItsTitleAndADetailShowsOnlyWhereItsDittoPlacesIt) {
  ASSERT_EQ(kq::draft::run_first_session(ctx_, session(kPartAndDetail)), 0) << ctx_.last_error << said();
  ASSERT_NE(said().find("element 1/109\nelement 1/121\nelement 1/133\n"), std::string::npos) << said();
  ASSERT_NE(said().find("part-contour 25 -> 0"), std::string::npos) << said();
  const std::string svg_path = (dir_ / "placed.svg").string();
  ASSERT_EQ(run("model-svg " + svg_path), 0);
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  DrawingArea* area = window.drawing();
  const QImage img = area->grab().toImage();

  // The window draws the contour's pieces model-svg draws.
  std::stringstream text;
  text << std::ifstream(svg_path).rdbuf();
  const std::string svg = text.str();
  const size_t group = svg.find("class=\"contour\"");
  ASSERT_NE(group, std::string::npos) << svg;
  const std::string contour = svg.substr(group, svg.find("</g>", group) - group);
  size_t svg_pieces = 0;
  for (size_t p = contour.find("<line"); p != std::string::npos; p = contour.find("<line", p + 1)) ++svg_pieces;
  size_t dashed = 0;
  for (const kq::draft::Stroke& s : area->list().strokes) dashed += s.dashed ? 1 : 0;
  EXPECT_EQ(svg_pieces, 4u);
  EXPECT_EQ(dashed, svg_pieces);

  // Along each edge of the rectangle: ink in the part's colour (level 1, blue), with
  // gaps, as a dashed line.
  const struct {
    QPointF from, to;
  } edges[] = {{{-18, 10}, {18, 10}}, {{-18, -10}, {18, -10}}, {{20, -8}, {20, 8}}, {{-20, -8}, {-20, 8}}};
  for (const auto& e : edges) {
    const QPointF a = area->to_screen(e.from), b = area->to_screen(e.to);
    const int n = static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y()));
    ASSERT_GT(n, 40);
    int inked = 0;
    for (int i = 0; i <= n; ++i) {
      const QPointF p = a + (b - a) * (double(i) / n);
      // The darkest of the pixels across the edge.
      const bool level = e.from.y() == e.to.y();
      QColor across = Qt::white;
      for (int d = -1; d <= 1; ++d) {
        const QPoint q = p.toPoint() + (level ? QPoint(0, d) : QPoint(d, 0));
        if (img.rect().contains(q) && img.pixelColor(q).lightness() < across.lightness()) across = img.pixelColor(q);
      }
      if (across.lightness() < 215) {
        ++inked;
        EXPECT_GT(across.blue() - across.red(), 40) << p.x() << " " << p.y() << " " << across.name().toStdString();
      }
    }
    EXPECT_GT(inked, n * 3 / 10) << "the edge is drawn";
    EXPECT_LT(inked, n * 95 / 100) << "the edge is dashed";
  }
  // The part's title over the upper left corner of what it draws.
  ASSERT_EQ(area->list().labels.size(), 1u);
  EXPECT_EQ(area->list().labels[0].text, QString("R.1"));
  EXPECT_EQ(area->list().labels[0].at, QPointF(-20, 10));
  const QPoint corner = area->to_screen({-20, 10}).toPoint();
  int title_ink = 0;
  for (int y = corner.y() - 14; y < corner.y() - 2; ++y)
    for (int x = corner.x(); x < corner.x() + 24; ++x)
      if (img.rect().contains(x, y) && img.pixelColor(x, y).lightness() < 200) ++title_ink;
  EXPECT_GT(title_ink, 10) << "the title is drawn above the corner";

  // The detail's circle where the ditto places it, not at the detail's own origin.
  for (QPointF on : {QPointF(205, 0), QPointF(200, 5), QPointF(195, 0), QPointF(200, -5)})
    EXPECT_LT(darkest_near(img, area->to_screen(on).toPoint(), 2).lightness(), 160) << on.x() << " " << on.y();
  for (QPointF off : {QPointF(5, 0), QPointF(0, 5), QPointF(-5, 0), QPointF(200, 0)})
    EXPECT_GT(darkest_near(img, area->to_screen(off).toPoint(), 2).lightness(), 230) << off.x() << " " << off.y();
}

// What model-svg writes beside the drawing: an attribute's label in blue at the first
// point of its carrier (the bottom wall from (0, 0)), a hatch's line in the legend under
// the drawing in grey; the window lays them out the same and draws them there.
TEST_F(KqdraftLayers, AnAttributesLabelAndTheLegendAreDrawnWhereModelSvgPutsThem) {
  start_with_room();
  ASSERT_EQ(run("attribute " + std::to_string(bottom_) + " 12 DOOR"), 0) << said();
  const int32_t hatch = make("hatch 7");
  ASSERT_NE(hatch, 0);
  const std::string svg_path = (dir_ / "notes.svg").string();
  ASSERT_EQ(run("model-svg " + svg_path), 0);
  std::stringstream text;
  text << std::ifstream(svg_path).rdbuf();
  const std::string svg = text.str();
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  DrawingArea* area = window.drawing();
  auto text_of = [](const kq::draft::TextItem& t) {
    std::string s;
    for (const auto& g : t.layout.glyphs) s += g.utf8;
    return s;
  };
  const std::string legend_line = "hatch #" + std::to_string(hatch) + " pattern 7";
  const kq::draft::TextItem *label = nullptr, *legend = nullptr;
  for (const kq::draft::TextItem& t : area->list().texts) {
    if (text_of(t) == "12/DOOR") label = &t;
    if (text_of(t) == legend_line) legend = &t;
  }
  ASSERT_NE(label, nullptr);
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(label->colour, QColor("blue"));
  EXPECT_EQ(legend->colour, QColor("dimgray"));
  // model-svg's picture writes both as texts whose descriptions are the lines, at the
  // same positions (its y downwards).
  for (const kq::draft::TextItem* t : {label, legend}) {
    char at[96];
    std::snprintf(at, sizeof at, "%.6g", t->layout.x);
    EXPECT_NE(svg.find(text_of(*t)), std::string::npos) << text_of(*t);
    EXPECT_NE(svg.find(at), std::string::npos) << at;
  }
  EXPECT_GT(label->layout.x, 0);  // beside the wall's first point
  EXPECT_LT(legend->layout.y, 0);  // under the room
  // Ink where the window puts the legend's line.
  const QImage img = area->grab().toImage();
  const QPointF from = area->to_screen({legend->layout.corners[0], legend->layout.corners[1]});
  const QPointF to = area->to_screen({legend->layout.corners[4], legend->layout.corners[5]});
  int ink = 0;
  for (int y = static_cast<int>(to.y()); y <= static_cast<int>(from.y()); ++y)
    for (int x = static_cast<int>(from.x()); x <= static_cast<int>(to.x()); ++x)
      if (img.rect().contains(x, y) && img.pixelColor(x, y).lightness() < 200) ++ink;
  EXPECT_GT(ink, 20);
}

// The sample sheet (900 x 1200 pixels at 400 dpi) as the raster of model 1, its raster
// element's lower left at (100, 200): 57.15 x 76.2 model units.
constexpr const char* kRasterModel = R"(dm-open
set KQFILE 14 b 1
model-open
model-active 1
raster-element 100 200 900 1200 400 7
apl-put 0 1 2 3 4 RASTER.DATA 7 v1/RASTER/SHEET.RST
host-rstrread 0 1 1 2 3 4 RASTER.DATA
)";

TEST_F(KqdraftLayers, TheRasterLoadedFromTheModelsMenuIsDrawnBeneathWhereTheHostsBitmapPutsIt) {
  ASSERT_EQ(kq::draft::run_first_session(ctx_, session(kRasterModel)), 0) << ctx_.last_error << said();
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  DrawingArea* area = window.drawing();
  EXPECT_TRUE(area->list().raster.image.isNull()) << "nothing is displayed before the raster is loaded";

  // Loaded from the work file through the Models menu, as a person chooses it.
  kq::draft::ModelsMenu* models = window.models_menu();
  models->ask_file = [&](const QString&, bool save) {
    EXPECT_FALSE(save);
    return QString::fromStdString((root_ / "v1" / "KTOLVA" / "KQWK0000.RST").string());
  };
  models->action("models-raster-load")->trigger();
  ASSERT_NE(said().find("host-load -> 0"), std::string::npos) << said() << window.status_text().toStdString();
  const kq::draft::RasterLayer& r = area->list().raster;
  ASSERT_FALSE(r.image.isNull());
  EXPECT_NEAR(r.x, 100, 0.1);
  EXPECT_NEAR(r.y, 200, 0.1);
  EXPECT_NEAR(r.w, 57.15, 0.1);
  EXPECT_NEAR(r.h, 76.2, 0.1);

  // The host's own bitmap of the same window, 450 x 600.
  const std::string png = (dir_ / "sheet.png").string();
  ASSERT_EQ(run("host-to-bitmap MAIN 128.575 238.1 57.15 76.2 0 450 600 " + png), 0) << said();
  ASSERT_EQ(run("host-bitmap-free"), 0);
  const QImage host(QString::fromStdString(png));
  ASSERT_EQ(host.size(), QSize(450, 600));
  const QImage seen = area->grab().toImage();
  int compared = 0, dark = 0, differ = 0;
  for (int i = 1; i < 60; ++i)
    for (int j = 1; j < 80; ++j) {
      const double x = 100 + 57.15 * i / 60, y = 200 + 76.2 * j / 80;
      const int px = static_cast<int>((x - 100) / 57.15 * 450), py = static_cast<int>((276.2 - y) / 76.2 * 600);
      // Only where the host's bitmap is of one colour round the point.
      bool uniform = true;
      const bool black = host.pixelColor(px, py).lightness() < 128;
      for (int dy = -4; dy <= 4 && uniform; ++dy)
        for (int dx = -4; dx <= 4 && uniform; ++dx) {
          const QPoint q(px + dx, py + dy);
          uniform = host.rect().contains(q) && (host.pixelColor(q).lightness() < 128) == black;
        }
      if (!uniform) continue;
      ++compared;
      dark += black ? 1 : 0;
      const QPoint s = area->to_screen({x, y}).toPoint();
      ASSERT_TRUE(seen.rect().contains(s));
      differ += (seen.pixelColor(s).lightness() < 128) != black ? 1 : 0;
    }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(dark, 20) << "the sheet has ink to compare";
  EXPECT_LE(differ, compared / 100) << differ << " of " << compared;

  // Saved through the menu into a work folder of the product folder.
  models->ask_file = [&](const QString&, bool save) {
    EXPECT_TRUE(save);
    return QString::fromStdString((root_ / "v1" / "KTOLVA" / "SAVED.RST").string());
  };
  models->action("models-raster-save")->trigger();
  EXPECT_NE(said().find("host-save-f -> 0"), std::string::npos) << said();
  EXPECT_GT(std::filesystem::file_size(root_ / "v1" / "KTOLVA" / "SAVED.RST"), 0u);
  // A file outside the product folder's drives is refused before anything runs.
  const std::string before = said();
  models->ask_file = [](const QString&, bool) { return QString("/tmp/elsewhere.rst"); };
  models->action("models-raster-save")->trigger();
  EXPECT_EQ(said(), before);
  EXPECT_TRUE(window.status_text().startsWith("a raster file lies in a drive folder")) << window.status_text().toStdString();

  // Not shown: nothing beneath.
  models->action("models-raster-show")->trigger();
  EXPECT_TRUE(area->list().raster.image.isNull());
}

}  // namespace
