// The drawing test sheet: it paints without failure, leaves the padding of its edge
// tiles white, and its PBM matches the picture read slot by slot. When the kqsheet tool
// has been built, its PNG decoded by netpbm must equal its PBM.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "src/kq2r01/picture/draw_sheet.h"
#include "support/plain_picture.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(DrawSheet, PaintsEveryPanelAndWritesItsPbm) {
  TPicture* sheet = kq2r01::DrawTestSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->rows, uint32_t(kq2r01::kSheetRows));
  EXPECT_EQ(sheet->columns, uint32_t(kq2r01::kSheetColumns));
  EXPECT_EQ(PlainPicture::blackPadding(sheet), 0);
  const PlainPicture plain = PlainPicture::fromTPicture(sheet);
  EXPECT_EQ(kq2r01::PictureToPbm(sheet), plain.toPbm());
  // Every panel holds figures.
  for (int py = 0; py < 3; ++py)
    for (int px = 0; px < 4; ++px)
      EXPECT_GT(plain.blackCount(px * 300 + 2, py * 300 + 2, px * 300 + 297, py * 300 + 297), 500) << px << "," << py;
  FreeTPicture(sheet);
}

TEST(DrawSheet, ToolPngDecodesToItsPbm) {
  const std::string tool = std::string(KQ_BINARY_DIR) + "/bin/kqsheet";
  struct stat st;
  if (stat(tool.c_str(), &st) != 0) GTEST_SKIP() << "kqsheet not built";
  if (std::system("command -v pngtopnm >/dev/null 2>&1") != 0) GTEST_SKIP() << "netpbm missing";
  char dir[] = "/tmp/kqsheetXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string pbm = std::string(dir) + "/sheet.pbm", png = std::string(dir) + "/sheet.png";
  const std::string decoded = std::string(dir) + "/decoded.pbm";
  ASSERT_EQ(std::system((tool + " " + pbm + " " + png).c_str()), 0);
  ASSERT_EQ(std::system(("pngtopnm " + png + " | pamtopnm > " + decoded).c_str()), 0);
  const std::string a = ReadAll(pbm), b = ReadAll(decoded);
  EXPECT_FALSE(a.empty());
  // Compare the pixels: netpbm writes the same raw PBM header layout.
  const PlainPicture pa = PlainPicture::fromPbm(a), pb = PlainPicture::fromPbm(b);
  EXPECT_EQ(pa.rows(), kq2r01::kSheetRows);
  EXPECT_EQ(pa.firstDifference(pb), "");
  std::remove(pbm.c_str());
  std::remove(png.c_str());
  std::remove(decoded.c_str());
  rmdir(dir);
}

// A sheet the file system takes only in part (a file size limit, the signal ignored so
// the writes fail): the tool says so and leaves no cut-off picture.
TEST(DrawSheet, ToolLeavesNoPartOfAPictureItCannotWrite) {
  const std::string tool = std::string(KQ_BINARY_DIR) + "/bin/kqsheet";
  struct stat st;
  if (stat(tool.c_str(), &st) != 0) GTEST_SKIP() << "kqsheet not built";
  char dir[] = "/tmp/kqsheetXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const char* name : {"sheet.pbm", "only.png"}) {
    SCOPED_TRACE(name);
    const std::string out = std::string(dir) + "/" + name;
    const std::string args = std::string(name) == "sheet.pbm" ? out : "--figures " + out;
    const int rc = std::system(("sh -c \"trap '' XFSZ; ulimit -f 4; exec " + tool + " " + args + "\" 2>/dev/null").c_str());
    EXPECT_NE(rc, 0);
    EXPECT_NE(stat(out.c_str(), &st), 0) << "a partial picture was left";
  }
  rmdir(dir);
}

}  // namespace
