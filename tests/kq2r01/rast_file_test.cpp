// Load and save of the editing interface: the quarter turn between file and image
// checked against ImageMagick and tiffinfo, the native data length, the size test,
// default resolutions, failures that must keep the image (unreadable files, memory
// during the load and the save's turn, a failed write) and the argument results.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/gdi.h"
#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/import_export.h"
#include "src/kq2r01/picture/tpicture.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLoadAngle = 1.570796326794895, kSaveAngle = 4.71238898038469;

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void write(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }
uint32_t be32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
bool have(const char* tool) {
  int status = 0;
  kqtest::run_command(std::string("command -v ") + tool, &status);
  return status == 0;
}
std::string run(const std::string& cmd) {
  int status = 0;
  std::string out = kqtest::run_command(cmd, &status);
  EXPECT_EQ(status, 0) << cmd << "\n" << out;
  return out;
}

class RasterFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kq_rastfile_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    RasterPanicClear();
    RSetDefaultDPI(200, 200);
    for (int slot = 3; slot >= 0; --slot) {  // drawing angles other tests left behind
      RSetMainImagePointer(slot);
      RSetAngle(0);
    }
    RSetDrawMode(0);
    // The plot settings are the process's: a plot sets the ones it needs, and the
    // selection save turns and cuts by what an earlier plot left.
    RSetPlotAngle(0);
    RSetPlotRotate(0);
    ASSERT_EQ(RasterInitDrawable(1, 1, (dir_.string() + "/").c_str()), 0);
  }
  void TearDown() override {
    tpTileFailAfter(-1);
    tpPictureFailAfter(-1);
    RasterPanicClear();
    RasterDestoryBitmap();
    RasterInitialImage();
    RasterRemoveUndoTmporary();
    RSetDefaultDPI(200, 200);
    fs::remove_all(dir_);
  }
  std::string at(const char* name) const { return (dir_ / name).string(); }
  int load(const std::string& path, int type = 0) {
    const GeomPoint origin{0, 0};
    return RasterLoadFile(path.c_str(), nullptr, &origin, kLoadAngle, type, 0, 0, 0);
  }
  // A native file of the plain picture, written by the engine (unturned), 300 dpi.
  std::string native(const PlainPicture& p, const char* name, double dpi = 300) {
    TPicture* t = p.toTPicture();
    rastSetImageDPI(t, dpi, dpi);
    std::FILE* f = std::fopen(at(name).c_str(), "w+b");
    EXPECT_EQ(ExportTPicture(f, t, 5), 1);
    std::fclose(f);
    FreeTPicture(t);
    return at(name);
  }
  fs::path dir_;
};

// The asymmetric test sheet: 100 rows, 200 columns, an L and a dot.
PlainPicture sheet() {
  PlainPicture p(100, 200);
  p.fillRect(10, 5, 19, 89, true);
  p.fillRect(10, 80, 149, 89, true);
  p.fillRect(180, 3, 183, 6, true);
  return p;
}

TEST_F(RasterFile, TiffRoundTripAgainstImageMagickAndTiffinfo) {
  if (!have("convert") || !have("compare") || !have("tiffinfo")) GTEST_SKIP() << "ImageMagick or libtiff tools missing";
  const std::string pbm = at("sheet.pbm"), tif = at("sheet.tif");
  write(pbm, sheet().toPbm());
  run("convert " + pbm + " -density 300 -units PixelsPerInch -compress Group4 " + tif);
  ASSERT_EQ(load(tif), 0);
  double w, h, rdpi, cdpi;
  RGetRasterStatus(&w, &h, &rdpi, &cdpi, nullptr, nullptr);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(rdpi, 300);
  // A 1:1 bitmap of an inner window is the file turned counter-clockwise and cut.
  RBitmap r{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  const RasterWindow window{10, 10, 60, 110};
  ASSERT_EQ(RasterCreateBitmap(&r, 1, &window, 50, 100), 0);
  ASSERT_EQ(gdistub_write_png(r.bitmap, at("window.png").c_str()), 1);
  EXPECT_EQ(RasterDestoryBitmap(), 0);
  run("convert " + tif + " -rotate -90 -crop 50x100+10+10 +repage " + at("expect.png"));
  EXPECT_EQ(run("compare -metric AE " + at("window.png") + " " + at("expect.png") + " null: 2>&1; true"), "0");
  // Saved back as TIFF: the file's own orientation, Group 4 at 300 dpi.
  ASSERT_EQ(RasterSaveFile(at("back.tif").c_str(), nullptr, kSaveAngle, 10), 0);
  EXPECT_EQ(run("compare -metric AE " + tif + " " + at("back.tif") + " null: 2>&1; true"), "0");
  const std::string info = run("tiffinfo " + at("back.tif"));
  EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 300, 300"), std::string::npos) << info;
  EXPECT_NE(info.find("Image Width: 200 Image Length: 100"), std::string::npos) << info;
  // The image stayed in its slot, unturned, after both saves.
  RGetRasterStatus(&w, &h, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 200);
}

TEST_F(RasterFile, NativeSaveFillsTheDataLength) {
  const PlainPicture p = sheet();
  ASSERT_EQ(load(native(p, "in.g4")), 0);
  ASSERT_EQ(RasterSaveFile(at("out.g4").c_str(), nullptr, kSaveAngle, 5), 0);
  const std::string b = bytes(at("out.g4"));
  ASSERT_GT(b.size(), 128u);
  EXPECT_EQ(be32(b, 10), 128u);
  EXPECT_EQ(be32(b, 14), b.size() - 128);
  EXPECT_EQ(be32(b, 26), 100u);  // the file's rows and columns again
  EXPECT_EQ(be32(b, 30), 200u);
  std::FILE* f = std::fopen(at("out.g4").c_str(), "rb");
  TPicture* back = ImportTPicture(f, 0);
  std::fclose(f);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(PlainPicture::fromTPicture(back).firstDifference(p), "");
  FreeTPicture(back);
  // To a caller's stream: written there and left open.
  std::FILE* s = std::fopen(at("stream.g4").c_str(), "w+b");
  EXPECT_EQ(RasterSaveFile("", s, kSaveAngle, 5), 0);
  EXPECT_EQ(std::fclose(s), 0);
  const std::string sb = bytes(at("stream.g4"));
  EXPECT_EQ(be32(sb, 14), sb.size() - 128);
}

TEST_F(RasterFile, UnreadableFilesKeepThePreviousImage) {
  const PlainPicture p = sheet();
  const std::string good = native(p, "good.g4");
  ASSERT_EQ(load(good), 0);
  TPicture* before = RGetMainImage();
  const std::string b = bytes(good);
  std::string wide = b;  // 40000 columns in the header
  wide[30] = 0, wide[31] = 0, wide[32] = char(0x9C), wide[33] = char(0x40);
  write(at("wide.g4"), wide);
  write(at("short.g4"), b.substr(0, 140));
  write(at("junk.bin"), std::string(300, 'x'));
  write(at("empty.bin"), "");
  struct Case {
    std::string path;
    int type, result;
  } cases[] = {
      {at("wide.g4"), 5, 1},  {at("short.g4"), 0, 23},   {at("junk.bin"), 0, 23},
      {at("empty.bin"), 0, 23}, {at("missing.g4"), 0, 25}, {at("wide.g4"), 0, 23},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(load(k.path, k.type), k.result) << k.path;
    EXPECT_EQ(RGetMainImage(), before) << k.path;
    EXPECT_EQ(RGetPanicMode(), 0);
  }
  TPicture *m, *s, *t1, *t2;
  RGetAllImage(&m, &s, &t1, &t2);
  EXPECT_TRUE(s && t1 && t2);
  // No path and no stream; no stream for the stream forms.
  EXPECT_EQ(RasterLoadFile("", nullptr, nullptr, kLoadAngle, 0, 0, 0, 0), 23);
  EXPECT_EQ(RasterLoadIrast(nullptr, nullptr, kLoadAngle, 0, 0, 0, 0), 25);
  EXPECT_EQ(RasterSaveFile("", nullptr, kSaveAngle, 5), 23);
  EXPECT_EQ(RGetMainImage(), before);
  // File information of an undetectable stream: 23, and the stream is closed.
  int type;
  int32_t rows, columns;
  double rd, cd;
  EXPECT_EQ(RasterFileInfo(std::fopen(at("junk.bin").c_str(), "rb"), &type, &rows, &columns, &rd, &cd), 23);
  EXPECT_EQ(RasterFileInfo(std::fopen(good.c_str(), "rb"), &type, &rows, &columns, &rd, &cd), 0);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(rows, 100);
  EXPECT_EQ(columns, 200);
  EXPECT_EQ(rd, 300);
}

TEST_F(RasterFile, ResolutionsDefaultWhenTheFileHasNone) {
  // A native file whose header carries no resolutions (bytes 18-25 zero).
  std::string b = bytes(native(sheet(), "dpi.g4"));
  for (int i = 18; i < 26; ++i) b[size_t(i)] = 0;
  const std::string path = at("nodpi.g4");
  write(path, b);
  ASSERT_EQ(load(path), 0);
  double rd, cd;
  RGetRasterStatus(nullptr, nullptr, &rd, &cd, nullptr, nullptr);
  EXPECT_EQ(rd, 200);
  EXPECT_EQ(cd, 200);
  RSetDefaultDPI(300, 300);
  ASSERT_EQ(load(path), 0);
  RGetRasterStatus(nullptr, nullptr, &rd, &cd, nullptr, nullptr);
  EXPECT_EQ(rd, 300);
  // With both requested resolutions the file is read scaled to them (then turned).
  const GeomPoint origin{0, 0};
  ASSERT_EQ(RasterLoadFile(at("dpi.g4").c_str(), nullptr, &origin, kLoadAngle, 0, 100, 100, 0), 0);
  double w, h;
  RGetRasterStatus(&w, &h, &rd, nullptr, nullptr, nullptr);
  EXPECT_EQ(rd, 100);
  EXPECT_NEAR(w, 100 / 3.0, 1);  // 100 rows at 300 dpi read at 100
  EXPECT_NEAR(h, 200 / 3.0, 1);
  // A view load leaves the work buffers as they were (sized for the image before).
  TPicture *m, *sel, *t1, *t2, *m2, *sel2, *t12, *t22;
  RGetAllImage(&m, &sel, &t1, &t2);
  ASSERT_EQ(RasterLoadView(std::fopen(path.c_str(), "rb"), &origin, kLoadAngle, 0, 0, 0, 1, 0), 0);
  RGetAllImage(&m2, &sel2, &t12, &t22);
  EXPECT_EQ(sel2, sel);
  EXPECT_EQ(t12, t1);
  EXPECT_EQ(t22, t2);
  RGetRasterStatus(&w, &h, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 200);
}

TEST_F(RasterFile, GifIsWrittenUnturnedAtTheSaveAngle) {
  if (!have("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(load(native(sheet(), "g.g4")), 0);  // held as 100 columns x 200 rows
  ASSERT_EQ(RasterSaveFile(at("g.gif").c_str(), nullptr, kSaveAngle, 11), 0);
  EXPECT_EQ(run("identify -format '%w x %h' " + at("g.gif")), "100 x 200");
}

TEST_F(RasterFile, SelectionSaveWritesThePlotBufferAndRemakesIt) {
  ASSERT_EQ(load(native(sheet(), "p.g4")), 0);
  TPicture *m, *sel, *t1, *t2;
  RGetAllImage(&m, &sel, &t1, &t2);
  ASSERT_TRUE(FillRectangleTPicture(t1, 3, 4, 20, 9, 1));
  const PlainPicture plotted = PlainPicture::fromTPicture(t1);
  RSetPlotting(1);
  ASSERT_EQ(RasterSaveSelection(at("plot.g4").c_str(), nullptr, 5), 0);
  std::FILE* f = std::fopen(at("plot.g4").c_str(), "rb");
  TPicture* back = ImportTPicture(f, 0);
  std::fclose(f);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(PlainPicture::fromTPicture(back).firstDifference(plotted), "");
  FreeTPicture(back);
  RGetAllImage(&m, &sel, &t1, &t2);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(rastImageIsAllWhite(t1), 1);
  EXPECT_EQ(t1->rows, m->rows);
  EXPECT_EQ(RGetPlotting(), 0);
  EXPECT_EQ(RasterSaveSelection("/dev/full", nullptr, 5), 23);
  EXPECT_EQ(RasterSaveSelection("", nullptr, 5), 23);
}

TEST_F(RasterFile, MemoryFailureDuringALoadPanicsWithAnImageInTheSlot) {
  const std::string path = native(sheet(), "m.g4");
  bool sawPanic = false;
  for (long n = 0; n < 400; ++n) {
    RasterPanicClear();
    RasterInitialImage();
    tpPictureFailAfter(-1);
    tpTileFailAfter(-1);
    ASSERT_EQ(load(path), 0);  // a previous image
    TPicture* previous = RGetMainImage();
    tpTileFailAfter(n);
    const int r = load(path);
    tpTileFailAfter(-1);
    if (r == 0) {
      EXPECT_FALSE(RGetPanicMode());
      break;
    }
    if (r == 23) {  // the import gave up without a memory error: nothing replaced
      EXPECT_FALSE(RGetPanicMode()) << n;
      EXPECT_EQ(RGetMainImage(), previous) << n;
      continue;
    }
    ASSERT_EQ(r, 1) << n;
    EXPECT_TRUE(RGetPanicMode()) << n;
    ASSERT_NE(RGetMainImage(), nullptr) << n;  // the new image, or the previous one kept
    if (RGetMainImage() != previous) sawPanic = true;
    EXPECT_EQ(load(path), 36);
  }
  EXPECT_TRUE(sawPanic);
}

TEST_F(RasterFile, SaveFailuresKeepTheImage) {
  const PlainPicture p = sheet();
  ASSERT_EQ(load(native(p, "s.g4")), 0);
  const PlainPicture edited = PlainPicture::fromTPicture(RGetMainImage());
  // Memory for the turned copy runs out: 1, the image unchanged in its slot.
  tpTileFailAfter(0);
  EXPECT_EQ(RasterSaveFile(at("nomem.g4").c_str(), nullptr, kSaveAngle, 5), 1);
  tpTileFailAfter(-1);
  ASSERT_NE(RGetMainImage(), nullptr);
  EXPECT_EQ(PlainPicture::fromTPicture(RGetMainImage()).firstDifference(edited), "");
  EXPECT_EQ(RGetPanicMode(), 0);
  // A write that fails (a device that is always full) is a failed save.
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(RasterSaveFile("/dev/full", nullptr, kSaveAngle, 5), 23);
    EXPECT_EQ(RasterSaveFile("/dev/full", nullptr, kSaveAngle, 10), 23);
  }
  EXPECT_EQ(RasterSaveFile((dir_ / "no" / "such.g4").string().c_str(), nullptr, kSaveAngle, 5), 25);
  EXPECT_EQ(PlainPicture::fromTPicture(RGetMainImage()).firstDifference(edited), "");
  // And it still saves afterwards.
  EXPECT_EQ(RasterSaveFile(at("ok.g4").c_str(), nullptr, kSaveAngle, 5), 0);
}

}  // namespace

namespace {

// In panic mode the loads that own their stream refuse with 36 and close it all the same.
TEST_F(RasterFile, PanicRefusalsCloseTheStreamTheyOwn) {
  const std::string path = native(sheet(), "p.g4");
  ASSERT_EQ(load(path), 0);
  ASSERT_EQ(RasterPanic(), 1);
  ASSERT_EQ(RGetPanicMode(), 1);
  const GeomPoint insert{0, 0};
  int type = 0;
  int32_t rows = 0, columns = 0;
  double rd = 0, cd = 0;
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const int fd = ::fileno(f);
    int r = 0;
    if (which == 0) r = RasterLoadIrast(f, &insert, kLoadAngle, 0, 0, 0, 0);
    if (which == 1) r = RasterLoadView(f, &insert, kLoadAngle, 0, 0, 0, 1, 0);
    if (which == 2) r = RasterFileInfo(f, &type, &rows, &columns, &rd, &cd);
    EXPECT_EQ(r, 36);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the stream is closed";
  }
  RasterPanicClear();
}

}  // namespace
