// Import and export of pictures through the raster files: round trips, scaled imports,
// file information, orientation, size limits and failing streams.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "src/kq2r01/picture/import_export.h"
#include "src/kq2r01/picture/mirror.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/rio/rio.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

class PictureImport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kq_import_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  bool exportTo(const std::string& file, TPicture* p, int type) {
    FILE* f = std::fopen(file.c_str(), "wb");
    const int ok = ExportTPicture(f, p, type);
    std::fclose(f);
    return ok == 1;
  }
  TPicture* importFrom(const std::string& file, int type) {
    FILE* f = std::fopen(file.c_str(), "rb");
    TPicture* p = ImportTPicture(f, type);
    std::fclose(f);
    return p;
  }
  // A raster file of the type written straight through the raster I/O layer, with
  // every row the given runs: used for sizes the engine itself never writes.
  void writeRaw(const std::string& file, int type, int rows, int cols, double dpi, const sline* runs) {
    FILE* f = std::fopen(file.c_str(), "wb");
    Stream* s = stream_open(f, "w");
    int32_t error = 0;
    RCB* rcb = rioOpenWrite(s, cols, type, &error);
    ASSERT_NE(rcb, nullptr) << error;
    rio_set_rows_limit(rcb, rows);
    rio_set_xres(rcb, dpi);
    rio_set_yres(rcb, dpi);
    for (int r = 0; r < rows; ++r) {
      sline* cur = rio_get_cur_sline(rcb);
      int i = 0;
      for (; runs[i] != -1; ++i) cur[i] = runs[i];
      cur[i] = cur[i + 1] = -1;
      ASSERT_EQ(rioWriteRasterSline(rcb), 0);
      rioRotateSline(rcb);
    }
    rioClose(rcb);
    stream_close(s);
    std::fclose(f);
  }
  fs::path dir_;
};

}  // namespace

TEST_F(PictureImport, RoundTripsThroughEveryWritableType) {
  std::mt19937 rng(3);
  const int types[] = {kRioTypeCR, kRioTypeRNL, kRioTypeG4, kRioTypeRLC, kRioTypeTIFF, kRioTypeGIF};
  for (int type : types) {
    const int rows = 30 + int(rng() % 100), cols = 30 + int(rng() % 100);
    PlainPicture plain = PlainPicture::random(rows, cols, rng);
    TPicture* p = plain.toTPicture();
    p->xres = 300;
    p->yres = 400;
    const std::string file = path("rt" + std::to_string(type));
    ASSERT_TRUE(exportTo(file, p, type)) << type;
    // Run-pair and RLC files carry no header to recognise them by; run-pair files
    // carry no size either, so they read at the largest size and are compared there.
    const bool named = type == kRioTypeCR || type == kRioTypeRLC;
    TPicture* q = importFrom(file, named ? type : 0);
    ASSERT_NE(q, nullptr) << type << " error " << RasterErrorStatus;
    // GIF files always read with orientation 3: a quarter turn, (x, y) -> (rows-1-y, x).
    const bool turned = type == kRioTypeGIF;
    PlainPicture expect = plain;
    if (turned) {
      expect = PlainPicture(cols, rows);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) expect.set(rows - 1 - y, x, plain.get(x, y));
    }
    PlainPicture back(expect.rows(), expect.columns());
    for (int y = 0; y < expect.rows(); ++y)
      for (int x = 0; x < expect.columns(); ++x) back.set(x, y, tpPixel(q, x, y));
    EXPECT_EQ(back.firstDifference(expect), "") << type;
    if (type != kRioTypeCR) {
      EXPECT_EQ(q->rows, uint32_t(expect.rows())) << type;
      EXPECT_EQ(q->columns, uint32_t(expect.columns())) << type;
      EXPECT_EQ(PlainPicture::blackPadding(q), 0);
    }
    FreeTPicture(p);
    FreeTPicture(q);
  }
}

TEST_F(PictureImport, ScaledImportsFollowTheResolutions) {
  const sline runs[] = {0, 10, 500, 1000, -1, -1};
  writeRaw(path("a"), kRioTypeRNL, 40, 1000, 400, runs);
  struct Case { double dpi; uint32_t cols; };
  for (const Case& c : {Case{200, 500}, Case{300, 750}, Case{400, 1000}, Case{800, 2000}}) {
    FILE* f = std::fopen(path("a").c_str(), "rb");
    TPicture* p = ImportScaleTPicture(f, 0, 0, c.dpi, c.dpi, 0, 0);
    std::fclose(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->columns, c.cols);
    EXPECT_EQ(p->xres, float(c.dpi));
    EXPECT_TRUE(tpPixel(p, int(c.cols) - 1, int(p->rows) - 1));
    FreeTPicture(p);
    f = std::fopen(path("a").c_str(), "rb");
    p = ImportScaleViewTPicture(f, 0, 0, c.dpi, c.dpi, 0, 0, 1);
    std::fclose(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->columns, c.cols);
    FreeTPicture(p);
  }
  writeRaw(path("b"), kRioTypeRNL, 40, 1000, 0, runs);
  FILE* f = std::fopen(path("b").c_str(), "rb");
  TPicture* p = ImportScaleTPicture(f, 0, 0, 200, 200, 0, 0);
  std::fclose(f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->columns, 1000u);
  EXPECT_EQ(p->yres, 200.0f);
  FreeTPicture(p);
  f = std::fopen(path("b").c_str(), "rb");
  RasterErrorStatus = 0;
  EXPECT_EQ(ImportScaleTPicture(f, 0, 1, 200, 200, 0, 0), nullptr);
  EXPECT_EQ(RasterErrorStatus, 10);
  std::fclose(f);
  EXPECT_EQ(ImportRotateTPicture(nullptr, 0, 0), nullptr);
}

// Files wider or taller than a picture can hold are refused before anything is
// allocated or painted, also when only the scaled size is too large.
TEST_F(PictureImport, RefusesSizesBeyond32767) {
  const sline wide[] = {sline(uint16_t(38000)), sline(uint16_t(39990)), -1, -1};  // rio reads them unsigned
  writeRaw(path("wide"), kRioTypeG4, 3, 40000, 400, wide);  // Group 4 holds 65534 columns
  const sline narrow[] = {100, 200, -1, -1};
  writeRaw(path("tall"), kRioTypeRNL, 33000, 300, 400, narrow);
  writeRaw(path("mid"), kRioTypeRNL, 3, 20000, 400, narrow);
  struct Case { const char* file; double dpi; bool scaled; };
  for (const Case& c : {Case{"wide", 0, false}, Case{"wide", 200, true}, Case{"tall", 0, false},
                        Case{"mid", 800, true}}) {
    FILE* f = std::fopen(path(c.file).c_str(), "rb");
    RasterErrorStatus = 0;
    TPicture* p = c.scaled ? ImportScaleTPicture(f, 0, 0, c.dpi, c.dpi, 0, 0) : ImportTPicture(f, 0);
    std::fclose(f);
    EXPECT_EQ(p, nullptr) << c.file;
    EXPECT_EQ(RasterErrorStatus, 9) << c.file;
  }
  FILE* f = std::fopen(path("mid").c_str(), "rb");
  TPicture* p = ImportScaleTPicture(f, 0, 0, 200, 200, 0, 0);  // 10000 columns: fine
  std::fclose(f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->columns, 10000u);
  FreeTPicture(p);
}

// A TIFF without an Orientation tag is read with orientation 3 (transpose, then a
// left-right mirror): the picture is the file turned a quarter, at the true size
// reported by the file information, with no padding band.
TEST_F(PictureImport, OrientationGivesTheTrueSize) {
  std::mt19937 rng(8);
  const int rows = 45, cols = 70;
  PlainPicture plain = PlainPicture::random(rows, cols, rng);
  TIFF* t = TIFFOpen(path("o.tif").c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, cols);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, rows);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
  for (int y = 0; y < rows; ++y) {
    uint8_t line[16] = {};
    for (int x = 0; x < cols; ++x)
      if (plain.get(x, y)) line[x / 8] |= uint8_t(0x80 >> (x % 8));
    TIFFWriteScanline(t, line, uint32_t(y), 0);
  }
  TIFFClose(t);
  FILE* f = std::fopen(path("o.tif").c_str(), "rb");
  int type = 0;
  int32_t r = 0, c = 0;
  double ydpi = 0, xdpi = 0;
  ASSERT_EQ(ImportFileInfo(f, &type, &r, &c, &ydpi, &xdpi), 1);
  std::fclose(f);
  EXPECT_EQ(type, kRioTypeTIFF);
  EXPECT_EQ(r, cols);
  EXPECT_EQ(c, rows);
  TPicture* p = importFrom(path("o.tif"), 0);
  ASSERT_NE(p, nullptr) << RasterErrorStatus;
  EXPECT_EQ(p->rows, uint32_t(cols));
  EXPECT_EQ(p->columns, uint32_t(rows));
  PlainPicture expect(cols, rows);  // transpose, then left-right: (x, y) -> (rows-1-y, x)
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) expect.set(rows - 1 - y, x, plain.get(x, y));
  EXPECT_EQ(PlainPicture::fromTPicture(p).firstDifference(expect), "");
  FreeTPicture(p);
}

TEST_F(PictureImport, ExportWindowsAndFailingStreams) {
  TPicture* p = AllocTPicture(20, 300);
  ASSERT_TRUE(WriteSliceTPicture(p, 5, 100, 120, 1));
  FILE* f = std::fopen(path("w").c_str(), "wb");
  ASSERT_EQ(ExportTPictureWindow(f, p, kRioTypeRNL, 0, 100, 9, 199), 1);
  std::fclose(f);
  TPicture* q = importFrom(path("w"), 0);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->columns, 100u);
  EXPECT_EQ(q->rows, 10u);
  EXPECT_TRUE(tpPixel(q, 0, 5));
  EXPECT_TRUE(tpPixel(q, 20, 5));
  EXPECT_FALSE(tpPixel(q, 21, 5));
  FreeTPicture(q);
  // A full disk: the rows go into the stream's buffer, and what cannot be written shows
  // when the file is closed: error 15 (a failed close), for a picture of a few rows and
  // for one of 3000 rows alike.
  TPicture* large = AllocTPicture(3000, 3000);
  for (int y = 0; y < 3000; y += 2) ASSERT_TRUE(WriteSliceTPicture(large, y, y % 7, 2999 - y % 5, 1));
  struct Full {
    const char* what;
    TPicture* picture;
    int32_t error;
  };
  for (const Full& c : {Full{"small", p, 15}, Full{"large", large, 15}}) {
    f = std::fopen("/dev/full", "wb");
    ASSERT_NE(f, nullptr);
    RasterErrorStatus = 0;
    EXPECT_EQ(ExportTPicture(f, c.picture, kRioTypeRNL), 0) << c.what;
    EXPECT_EQ(RasterErrorStatus, c.error) << c.what;
    std::fclose(f);
  }
  FreeTPicture(large);
  ASSERT_EQ(DumpTPicture(p, path("dump").c_str()), 1);
  q = importFrom(path("dump"), kRioTypeRNL);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(PlainPicture::fromTPicture(q), PlainPicture::fromTPicture(p));
  FreeTPicture(q);
  FreeTPicture(p);
}

// Raster file errors as the engine's errors.
TEST(PictureImportErrors, RasterFileErrorsBecomeEngineErrors) {
  struct Case {
    int32_t rio;
    int32_t engine;  // 0: nothing logged
  };
  const Case cases[] = {
      {0, 0},
      {kRioEOP, 0},
      {kRioBadType, 11},
      {kRioBadHeader, 11},
      {kRioNoMemory, 1},
      {kRioStreamIO, 17},
      {kRioUnexpectedEOF, 17},
      {kRioBadData, 13},
      {kRioBadColumns, 9},
      {kRioBadRows, 9},
      {kRioNotImplemented, 10},
      {kRioBadParam, 18},
      {kRioNoExtension, 18},
      {kRioInternal, 18},
      {5, 18},  // an errno
  };
  for (const Case& c : cases) {
    RasterErrorStatus = -1;
    logRioError(c.rio, "ImportTPicture");
    EXPECT_EQ(RasterErrorStatus, c.engine == 0 ? -1 : c.engine) << std::hex << c.rio;
  }
}

// The reference-view import is the import: same picture, same refusals.
TEST_F(PictureImport, ViewImportIsTheImport) {
  std::mt19937 rng(77);
  const PlainPicture plain = PlainPicture::random(45, 70, rng);
  TPicture* p = plain.toTPicture();
  ASSERT_TRUE(exportTo(path("v.rnl"), p, kRioTypeRNL));
  std::ofstream(path("junk"), std::ios::binary) << "not a raster file at all";
  for (const char* name : {"v.rnl", "junk"}) {
    for (int type : {0, int(kRioTypeRNL)}) {
      FILE* f = std::fopen(path(name).c_str(), "rb");
      RasterErrorStatus = 0;
      TPicture* a = ImportTPicture(f, type);
      const int32_t ea = RasterErrorStatus;
      std::rewind(f);
      RasterErrorStatus = 0;
      TPicture* b = ImportViewTPicture(f, type);
      EXPECT_EQ(RasterErrorStatus, ea) << name << " " << type;
      std::fclose(f);
      ASSERT_EQ(a == nullptr, b == nullptr) << name << " " << type;
      if (a != nullptr) {
        EXPECT_EQ(PlainPicture::fromTPicture(a), PlainPicture::fromTPicture(b));
        EXPECT_EQ(PlainPicture::fromTPicture(a), plain);
        EXPECT_EQ(a->xres, b->xres);
        FreeTPicture(a);
        FreeTPicture(b);
      }
    }
  }
  FreeTPicture(p);
}
