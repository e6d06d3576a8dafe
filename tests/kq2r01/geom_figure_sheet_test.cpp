// The geometry's figure sheet: every polyline vertex and every mark it draws is black
// in the picture, each panel holds its figures, and kqsheet --figures writes a PNG that
// netpbm decodes to the sheet's own PBM.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "src/kq2r01/geom/figure_sheet.h"
#include "src/kq2r01/picture/draw_sheet.h"
#include "support/plain_picture.h"

namespace {

// Draws the figure sheet in memory and checks its pixels against the vertices and marks recorded
// during the same call. A second test runs kqsheet as a separate process and compares its decoded
// PNG with a newly drawn sheet, so the drawing has to come out the same each time.
TEST(FigureSheet, DrawsEveryVertexAndMark) {
  kq2r01::FigureSheetRecord record;
  TPicture* sheet = kq2r01::DrawFigureSheet(&record);
  ASSERT_NE(sheet, nullptr);
  const PlainPicture plain = PlainPicture::fromTPicture(sheet);
  ASSERT_EQ(plain.rows(), kq2r01::kFigureSheetRows);
  // Lower bounds, so that the loops below can't pass on a nearly empty record.
  EXPECT_GT(record.vertices.size(), 500u);
  EXPECT_GT(record.marks.size(), 40u);
  for (const GeomPoint& v : record.vertices)
    EXPECT_TRUE(plain.get(int(std::lround(v.x)), int(std::lround(v.y)))) << v.x << "," << v.y;
  for (const GeomPoint& m : record.marks) EXPECT_TRUE(plain.get(int(std::lround(m.x)), int(std::lround(m.y))));
  // Twelve panels of 300 by 300 pixels, each counted without its outermost 2 pixels: the second
  // one spans columns 302 to 597.
  for (int py = 0; py < 3; ++py)
    for (int px = 0; px < 4; ++px)
      EXPECT_GT(plain.blackCount(px * 300 + 2, py * 300 + 2, px * 300 + 297, py * 300 + 297), 300) << px << "," << py;
  FreeTPicture(sheet);
}

TEST(FigureSheet, ToolWritesAPngOfTheSheet) {
  const std::string tool = std::string(KQ_BINARY_DIR) + "/bin/kqsheet";
  struct stat st;
  if (stat(tool.c_str(), &st) != 0) GTEST_SKIP() << "kqsheet not built";
  if (std::system("command -v pngtopnm >/dev/null 2>&1") != 0) GTEST_SKIP() << "netpbm missing";
  // A writable array, because mkdtemp replaces the X characters in place with a unique suffix.
  char dir[] = "/tmp/kqfiguresXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string png = std::string(dir) + "/figures.png", decoded = std::string(dir) + "/decoded.pbm";
  ASSERT_EQ(std::system((tool + " --figures " + png).c_str()), 0);
  ASSERT_EQ(std::system(("pngtopnm " + png + " | pamtopnm > " + decoded).c_str()), 0);
  std::ifstream f(decoded, std::ios::binary);
  std::stringstream bytes;
  bytes << f.rdbuf();
  TPicture* sheet = kq2r01::DrawFigureSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(PlainPicture::fromPbm(bytes.str()).firstDifference(PlainPicture::fromTPicture(sheet)), "");
  FreeTPicture(sheet);
  std::remove(png.c_str());
  std::remove(decoded.c_str());
  // Removes only an empty directory, so both files have to be deleted first.
  rmdir(dir);
}

}  // namespace
