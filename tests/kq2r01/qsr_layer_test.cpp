// The raster command layer: settings and model <-> pixel conversion against closed
// forms, keyword tables, view locks, the private work folder, load, create and save with
// their limits and codes (tiffinfo reads the saved TIFF), file and translation undo,
// and failures of the undo files and of memory that must keep the raster.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "src/kq2r01/picture/import_export.h"
#include "src/kq2r01/picture/tpicture.h"
#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace {

bool have(const char* tool) {
  int status = 0;
  kqtest::run_command(std::string("command -v ") + tool, &status);
  return status == 0;
}

class QsrLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kq_qsr_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    RasterPanicClear();
    ASSERT_EQ(qsrSetViewID(0), 0);
    ASSERT_EQ(qsr_rast_env(1.0, dir_.string().c_str()), 0);  // model units are mm
    ASSERT_EQ(qsrInitRasterDB(), 0);
    RSetTmpAreaPath((dir_.string() + "/").c_str());
    if (qsrRaster()) qsr_clear();
  }
  void TearDown() override {
    tpTileFailAfter(-1);
    tpPictureFailAfter(-1);
    while (qsrLockCount() > 0) qsrUnlockViewID();
    qsrSetViewID(0);
    if (qsrRaster()) qsr_clear();
    RasterPanicClear();
    RasterRemoveUndoTmporary();
    fs::remove_all(dir_);
  }
  std::string at(const char* name) const { return (dir_ / name).string(); }
  // A native file of rows x columns with a filled block, 400 dpi.
  std::string native(int rows, int columns, const char* name) {
    PlainPicture p(rows, columns);
    p.fillRect(2, 2, columns / 2, rows / 2, true);
    TPicture* t = p.toTPicture();
    rastSetImageDPI(t, 400, 400);
    std::FILE* f = std::fopen(at(name).c_str(), "w+b");
    EXPECT_EQ(ExportTPicture(f, t, 5), 1);
    std::fclose(f);
    FreeTPicture(t);
    return at(name);
  }
  static double get(int n) {
    double v = 0;
    qsrgget(n, &v);
    return v;
  }
  fs::path dir_;
  int status_ = 0;
};

}  // namespace

TEST_F(QsrLayer, ConversionsAgainstClosedForms) {
  qsrClearGlobal();
  const double s[10] = {3000, 4000, 100, 200, 0, 0, 1, 1, 400, 400};
  for (int i = 0; i < 10; ++i) qsrgset(i + 1, s[i]);
  qsrInitVRrate(1.0);  // rate 1/25.4: model units are millimetres
  struct Case {
    GeomPoint model, pixel;
  } cases[] = {{{125.4, 200}, {400, 4000}}, {{100, 225.4}, {0, 3600}}, {{100, 200 + 4000 / 400.0 * 25.4}, {0, 0}}};
  for (const Case& c : cases) {
    GeomPoint p{}, back{};
    qsrVector2RasterPoint(&c.model, &p);
    EXPECT_NEAR(p.x, c.pixel.x, 1e-9);
    EXPECT_NEAR(p.y, c.pixel.y, 1e-9);
    qsrRaster2VectorPoint(&p, &back);
    EXPECT_NEAR(back.x, c.model.x, 1e-9);
    EXPECT_NEAR(back.y, c.model.y, 1e-9);
  }
  // A rectangle comes out ordered, y flipped.
  const double rect[4] = {125.4, 225.4, 100, 200};
  double out[4];
  qsrVector2RasterDisp(rect, out);
  EXPECT_NEAR(out[0], 0, 1e-9);
  EXPECT_NEAR(out[1], 3600, 1e-9);
  EXPECT_NEAR(out[2], 400, 1e-9);
  EXPECT_NEAR(out[3], 4000, 1e-9);
  // Vertical lengths use the y scale and the row resolution (a 204 x 98 dpi raster).
  qsrgset(7, 1);
  qsrgset(8, 2);
  qsrgset(9, 204);
  qsrgset(10, 98);
  const double len = 25.4;
  double px = 0, py = 0;
  qsrVector2Rasterlength(&len, &px);
  qsrVector2RasterlengthY(&len, &py);
  EXPECT_NEAR(px, 204, 1e-9);
  EXPECT_NEAR(py, 49, 1e-9);
  qsrRaster2VectorlengthY(&py, &px);
  EXPECT_NEAR(px, 25.4, 1e-9);
  // File type truncated; angles normalised.
  qsrgset(13, 2.7);
  int32_t type = 0;
  qsrgget(13, &type);
  EXPECT_EQ(type, 2);
  struct Angle {
    double in, out;
  } angles[] = {{-M_PI / 2, 3 * M_PI / 2}, {4 * M_PI, 0}, {2 * M_PI, 0}, {1.0, 1.0}, {1e9, std::fmod(1e9, 2 * M_PI)}};
  for (const Angle& a : angles) {
    double v = a.in;
    qsrNormalizeAngle(&v);
    EXPECT_NEAR(v, a.out, 1e-6) << a.in;
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 2 * M_PI);
  }
  double v = 3 * M_PI / 2;
  qsrNormalizeAnglePAI(&v);
  EXPECT_NEAR(v, M_PI / 2, 1e-12);
  // The extent test: a box straddling the left edge touches; points on the edge do not.
  qsrgset(3, 0);
  qsrgset(4, 0);
  qsrgset(5, 100);
  qsrgset(6, 50);
  const GeomPoint box[2] = {{-10, 10}, {10, 20}}, outside[2] = {{-10, 10}, {-5, 20}};
  const GeomPoint edge[3] = {{0, 10}, {0, 20}, {100, 50}};
  EXPECT_EQ(qsrVPointInRaster(2, box), 0);
  EXPECT_EQ(qsrVPointInRaster(2, outside), -1);
  EXPECT_EQ(qsrVPointInRaster(3, edge), -1);
  qsrClearGlobal();
}

TEST_F(QsrLayer, KeywordsAreExactAndViewsLock) {
  struct Kw {
    const char* text;
    int result, code;
  } kws[] = {{"START", 0, 1}, {"line", 0, 0}, {"FPOLYGON", 0, 24}, {"ELARC", 0, 22}, {"", -1, 0}, {nullptr, -1, 0}};
  for (const Kw& k : kws) {
    int32_t code = 99;
    EXPECT_EQ(qsrGetPickmodeFromPickmodeodeString(k.text, &code), k.result) << (k.text ? k.text : "null");
    EXPECT_EQ(code, k.code) << (k.text ? k.text : "null");
  }
  EXPECT_EQ(qsrGetOnOffString("ON"), 1);
  EXPECT_EQ(qsrGetOnOffString("on"), -1);
  EXPECT_EQ(qsrGetOnOffString(nullptr), -1);
  EXPECT_EQ(qsrGetViewReadFlag("OR"), 1);
  EXPECT_EQ(qsrGetViewReadFlag("INTERVAL"), 0);
  EXPECT_EQ(qsrGetRasterBitmapFlag("BOTH"), 3);
  qsrSetPickMode(1);
  EXPECT_EQ(qsrGetRasterBitmapFlag("SELECT"), 1);
  EXPECT_EQ(qsrGetRasterBitmapFlag("MAIN"), 2);
  qsrSetPickMode(0);
  ASSERT_EQ(qsrSetViewID(2), 0);
  EXPECT_EQ(qsrGetRasterBitmapFlag("SELECT"), 0);
  EXPECT_EQ(qsrGetRasterBitmapFlag("MAIN"), 1);
  EXPECT_EQ(qsr_initial(221), 4);
  // A lock on view 1 (a bitmap out) refuses a switch to view 2.
  ASSERT_EQ(qsrLockViewID(1), 0);
  EXPECT_EQ(qsrSetViewID(2), -1);
  EXPECT_EQ(qsrViewID(), 1);
  EXPECT_EQ(qsrLockViewID(4), -1);
  EXPECT_EQ(qsrSetViewID(1), 0);
  qsrUnlockViewID();
  EXPECT_EQ(qsrSetViewID(0), 0);
}

TEST_F(QsrLayer, WorkFolderIsPrivateAndBounded) {
  char tmp[300], undo[300], work[300];
  qsrGetTmpFile(tmp);
  qsrGetUndoFile(undo);
  qsrGetWorkDir(work);
  const std::string w = work;
  // Given without its separator: the private folder sits in it.
  EXPECT_EQ(w.rfind(dir_.string() + "/qsr.", 0), 0u) << w;
  EXPECT_EQ(std::string(tmp), w + "qsrtmpf.");
  EXPECT_EQ(std::string(undo), w + "qsrundf.");
  struct stat st;
  ASSERT_EQ(::lstat(w.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(tmp));
  EXPECT_FALSE(fs::exists(undo));
  // Naming the same folder again keeps the private folder.
  ASSERT_EQ(qsr_rast_env(1.0, (dir_.string() + "/").c_str()), 0);
  qsrGetWorkDir(work);
  EXPECT_EQ(std::string(work), w);
  // A folder where nothing can be made, and one over 246 characters.
  EXPECT_EQ(qsrSetWorkFile((dir_ / "missing" / "deeper").c_str()), 11111);
  const std::string longName = dir_.string() + "/" + std::string(246, 'a');
  EXPECT_EQ(qsrSetWorkFile(longName.c_str()), 11111);
  std::string ok = dir_.string() + "/";
  ok += std::string(246 - ok.size() - 1, 'b');
  fs::create_directories(ok);
  EXPECT_EQ(qsrSetWorkFile(ok.c_str()), 0);
  ASSERT_EQ(qsr_rast_env(1.0, dir_.string().c_str()), 0);
}

TEST_F(QsrLayer, CreateLimitsAndLoadCodes) {
  const GeomPoint corner{10, 20};
  struct Create {
    double w, h, scale;
    int result;
  } creates[] = {{0.4, 100, 1, 21104}, {100, 0.4, 1, 21104}, {2080.8, 10, 1, 21105},
                 {2080.76, 10, 1, 21105}, {10, 10, 0, 21106}, {10, 10, -1, 21106}};
  for (const Create& c : creates) {
    const double size[2] = {c.w, c.h};
    EXPECT_EQ(qsr_create(&corner, size, c.scale), c.result) << c.w << " x " << c.h;
    EXPECT_EQ(qsrRaster(), 0);
  }
  EXPECT_EQ(qsr_create(nullptr, nullptr, 1), 21102);
  EXPECT_EQ(qsr_create(&corner, nullptr, 1), 21103);
  // 0.5 mm is 8 pixels; the settings place it at the corner.
  const double small[2] = {0.5, 25.4};
  ASSERT_EQ(qsr_create(&corner, small, 2), 0);
  int32_t pixels[2], type = 0;
  ASSERT_EQ(qsr_info(nullptr, pixels, nullptr, &type), 0);
  EXPECT_EQ(pixels[0], 8);
  EXPECT_EQ(pixels[1], 400);
  EXPECT_EQ(type, 1);
  EXPECT_DOUBLE_EQ(get(3), 10);
  EXPECT_NEAR(get(6), 20 + 400 * 2 / 400.0 * 25.4, 1e-9);
  // A create out of range leaves the raster that is there.
  const double huge[2] = {2080.76, 10};
  EXPECT_EQ(qsr_create(&corner, huge, 1), 21105);
  EXPECT_EQ(qsrRaster(), 1);
  ASSERT_NE(RGetMainImage(), nullptr);
  ASSERT_EQ(qsr_clear(), 0);
  EXPECT_EQ(qsr_clear(), 1);

  // Loads: bad arguments, a file that is no native or TIFF file.
  const std::string g4 = native(60, 40, "in.g4");
  EXPECT_EQ(qsr_load_f(nullptr, &corner, 1), 22102);
  EXPECT_EQ(qsr_load_f(g4.c_str(), nullptr, 1), 22103);
  EXPECT_EQ(qsr_load_f(g4.c_str(), &corner, 0), 22104);
  std::ofstream(at("junk.rst")) << "not a raster";
  EXPECT_EQ(qsr_load_f(at("junk.rst").c_str(), &corner, 1), 22131);
  EXPECT_EQ(qsr_load_f(at("absent.rst").c_str(), &corner, 1), 22131);
  if (have("convert")) {
    kqtest::run_command("convert -size 20x10 xc:white " + at("g.gif"), &status_);
    EXPECT_EQ(qsr_load_f(at("g.gif").c_str(), &corner, 1), 22131);
  }
  if (have("ppm2tiff")) {
    // Bilevel TIFFs 32768 and 32767 columns wide (libtiff's own writer).
    for (int w : {32768, 32767}) {
      const std::string pbm = at("wide.pbm"), tif = at(w == 32768 ? "wide.tif" : "edge.tif");
      std::ofstream(pbm, std::ios::binary) << "P4\n" << w << " 8\n" << std::string(size_t(w + 7) / 8 * 8, '\0');
      kqtest::run_command("ppm2tiff -c g4 -R 400 " + pbm + " " + tif, &status_);
      ASSERT_EQ(status_, 0);
    }
    EXPECT_EQ(qsr_load_f(at("wide.tif").c_str(), &corner, 1), 22132);
    EXPECT_EQ(qsrRaster(), 0);
    EXPECT_EQ(qsr_load_f(at("edge.tif").c_str(), &corner, 1), 0);
    ASSERT_EQ(qsr_clear(), 0);
  }
  EXPECT_EQ(qsrRaster(), 0);
  // The file is held a quarter turn: 60 rows x 40 columns become 60 columns.
  ASSERT_EQ(qsr_load_f(g4.c_str(), &corner, 1), 0);
  ASSERT_EQ(qsr_info(nullptr, pixels, nullptr, &type), 0);
  EXPECT_EQ(pixels[0], 60);
  EXPECT_EQ(pixels[1], 40);
  EXPECT_EQ(type, 1);
}

TEST_F(QsrLayer, SaveAsTiffAndRefusedTypes) {
  const GeomPoint corner{0, 0};
  const double size[2] = {10, 5};
  ASSERT_EQ(qsr_create(&corner, size, 1), 0);
  EXPECT_EQ(qsr_save_f(nullptr), 22201);
  EXPECT_EQ(qsr_set_file_type(3), 15201);
  ASSERT_EQ(qsr_set_file_type(2), 0);
  ASSERT_EQ(qsr_save_f(at("out.tif").c_str()), 0);
  if (have("tiffinfo")) {
    int status = 0;
    const std::string info = kqtest::run_command("tiffinfo " + at("out.tif") + " 2>&1", &status);
    EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
    // Saved turned back: the file has 5 mm of columns (79 px) by 10 mm of rows (157 px).
    EXPECT_NE(info.find("Image Width: 79 Image Length: 157"), std::string::npos) << info;
  }
  // A save that cannot be written is reported and the raster stays.
  fs::create_directories(at("dir.tif"));
  EXPECT_EQ(qsr_save_f(at("dir.tif").c_str()), 22211);
  qsrgset(13, 0);
  EXPECT_EQ(qsr_save_f(at("zero.tif").c_str()), 22211);
  EXPECT_FALSE(fs::exists(at("zero.tif")));
  EXPECT_EQ(qsrRaster(), 1);
  EXPECT_NE(RGetMainImage(), nullptr);
}

TEST_F(QsrLayer, FileUndoTwiceAndTranslationUndo) {
  const GeomPoint a{0, 0}, b{50, 60};
  ASSERT_EQ(qsr_load_f(native(60, 40, "a.g4").c_str(), &a, 1), 0);
  ASSERT_EQ(qsr_initial(442), 0);
  ASSERT_EQ(qsrSaveUndoFile(), 0);
  // The whole-raster change: another picture at another place.
  ASSERT_EQ(qsrLoadFile(native(30, 20, "b.g4").c_str()), 0);
  qsrloadset(&b, 2, 2);
  int32_t pixels[2];
  auto state = [&] {
    qsr_info(nullptr, pixels, nullptr, nullptr);
    return std::to_string(pixels[0]) + "x" + std::to_string(pixels[1]) + "@" + std::to_string(int(get(3))) + "," +
           std::to_string(int(get(4))) + "s" + std::to_string(int(get(7)));
  };
  EXPECT_EQ(state(), "30x20@50,60s2");
  ASSERT_EQ(qsr_undo(), 0);
  EXPECT_EQ(state(), "60x40@0,0s1");
  ASSERT_EQ(qsr_undo(), 0);
  EXPECT_EQ(state(), "30x20@50,60s2");
  // File undo off: nothing happens.
  ASSERT_EQ(qsr_undo_mode("OFF"), 0);
  EXPECT_EQ(qsr_undo(), 0);
  EXPECT_EQ(state(), "30x20@50,60s2");
  EXPECT_EQ(qsr_undo_mode("off"), 36202);
  EXPECT_EQ(qsr_undo_mode(nullptr), 36201);
  ASSERT_EQ(qsr_undo_mode("ON"), 0);

  // Translation undo: back, then translated again.
  ASSERT_EQ(qsr_initial(441), 0);
  qsrSetTransUndo(-10, 0);
  const double x0 = get(3), x1 = get(5);
  ASSERT_EQ(qsr_undo(), 0);
  EXPECT_DOUBLE_EQ(get(3), x0 - 10);
  EXPECT_DOUBLE_EQ(get(5), x1 - 10);
  ASSERT_EQ(qsr_undo(), 0);
  EXPECT_DOUBLE_EQ(get(3), x0);
  qsrSetTransUndo(0, 0);
}

TEST_F(QsrLayer, UndoFileFailuresKeepTheRaster) {
  const GeomPoint a{0, 0}, b{50, 60};
  ASSERT_EQ(qsr_load_f(native(60, 40, "a.g4").c_str(), &a, 1), 0);
  char undo[300], tmp[300];
  qsrGetUndoFile(undo);
  qsrGetTmpFile(tmp);
  ASSERT_EQ(qsr_initial(443), 0);
  // No undo file yet.
  EXPECT_EQ(qsr_undo(), 36122);
  // An undo file that cannot be written.
  fs::create_directories(undo);
  EXPECT_EQ(qsrSaveUndoFile(), 36121);
  fs::remove(undo);
  ASSERT_EQ(qsrSaveUndoFile(), 0);
  ASSERT_EQ(qsrLoadFile(native(30, 20, "b.g4").c_str()), 0);
  qsrloadset(&b, 2, 2);
  int32_t pixels[2];
  auto state = [&] {
    qsr_info(nullptr, pixels, nullptr, nullptr);
    return std::to_string(pixels[0]) + "x" + std::to_string(pixels[1]) + "@" + std::to_string(int(get(3)));
  };
  const std::string undoBytes = [&] {
    std::ifstream in(undo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // A failing move: the undo file stays and so does the raster.
  fs::create_directories(tmp);
  EXPECT_EQ(qsr_undo(), 36124);
  EXPECT_TRUE(fs::is_regular_file(undo));
  EXPECT_EQ(state(), "30x20@50");
  fs::remove(tmp);
  // An undo file that cannot be reloaded: the raster and its settings stay, and the
  // undo file is back as it was.
  std::ofstream(undo, std::ios::binary | std::ios::trunc) << "broken";
  EXPECT_EQ(qsr_undo(), 36123);
  EXPECT_EQ(state(), "30x20@50");
  EXPECT_EQ(qsrRaster(), 1);
  EXPECT_TRUE(fs::is_regular_file(undo));
  EXPECT_FALSE(fs::exists(tmp));
  // Restored good undo bytes undo as usual.
  std::ofstream(undo, std::ios::binary | std::ios::trunc) << undoBytes;
  EXPECT_EQ(qsr_undo(), 0);
  EXPECT_EQ(state(), "60x40@0");
}

TEST_F(QsrLayer, MemoryFailureGivesItsCodeAndTheNextLoadWorks) {
  const GeomPoint a{0, 0};
  const std::string g4 = native(200, 300, "a.g4");
  tpTileFailAfter(0);
  EXPECT_EQ(qsr_load_f(g4.c_str(), &a, 1), 22111);
  tpTileFailAfter(-1);
  EXPECT_EQ(qsrRaster(), RGetMainImage() ? 1 : 0);
  EXPECT_EQ(qsr_load_f(g4.c_str(), &a, 1), 0);
  EXPECT_EQ(RGetPanicMode(), 0);
  // Panic left when the raster is released.
  RasterPanic();
  ASSERT_EQ(qsr_clear(), 0);
  EXPECT_EQ(RGetPanicMode(), 0);
  const double size[2] = {10, 10};
  EXPECT_EQ(qsr_create(&a, size, 1), 0);
}

#include "platform/os/fail.h"
#include "platform/os/gdi.h"

// Bitmaps of a 400 x 400 raster at (0, 0) mm (one pixel 0.0635 mm): the window's place
// in the requested area with y counted from its bottom, the 8-pixel rule, the lock.
TEST_F(QsrLayer, BitmapsPlaceClipAndLock) {
  const GeomPoint corner{0, 0};
  const double sheet[2] = {25.4, 25.4};
  ASSERT_EQ(qsr_create(&corner, sheet, 1), 0);
  const double px = 25.4 / 400;
  RBitmap b{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  const double win[2] = {100 * px, 100 * px};
  const int32_t want[2] = {100, 100};
  int32_t origin[2] = {-7, -7}, got[2] = {0, 0};
  struct Case {
    GeomPoint centre;
    int ox, oy, w, h;
  } cases[] = {
      {{12.7, 12.7}, 0, 0, 100, 100},  // inside
      {{0, 12.7}, 50, 0, 50, 100},     // left half outside
      {{12.7, 0}, 0, 50, 100, 50},     // overhangs the bottom: origin y from the bottom
      {{12.7, 25.4}, 0, 0, 100, 50},   // overhangs the top
  };
  for (const Case& c : cases) {
    ASSERT_EQ(qsr_to_bitmap(&b, "MAIN", &c.centre, win, 0, want, origin, got), 0);
    EXPECT_EQ(origin[0], c.ox) << c.centre.x << "," << c.centre.y;
    EXPECT_EQ(origin[1], c.oy) << c.centre.x << "," << c.centre.y;
    EXPECT_NEAR(got[0], c.w, 1) << c.centre.x << "," << c.centre.y;
    EXPECT_NEAR(got[1], c.h, 1) << c.centre.x << "," << c.centre.y;
    EXPECT_EQ(qsrLockCount(), 1);
    EXPECT_EQ(qsr_to_bitmap(&b, "MAIN", &c.centre, win, 0, want, origin, got), 6);
    EXPECT_EQ(qsrSetViewID(2), -1);
    ASSERT_EQ(qsr_bitmap_free(), 0);
    EXPECT_EQ(qsrLockCount(), 0);
  }
  // 8 pixels wide is no bitmap, 9 is one.
  const GeomPoint mid{12.7, 12.7};
  const int32_t thin[2] = {8, 100}, nine[2] = {9, 100};
  b.width = 5;
  ASSERT_EQ(qsr_to_bitmap(&b, "MAIN", &mid, win, 0, thin, origin, got), 0);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], 0);
  EXPECT_EQ(b.bitmap, 0u);
  EXPECT_EQ(b.width, 0);
  EXPECT_EQ(qsrLockCount(), 0);
  ASSERT_EQ(qsr_to_bitmap(&b, "MAIN", &mid, win, 0, nine, origin, got), 0);
  EXPECT_EQ(got[0], 9);
  ASSERT_EQ(qsr_bitmap_free(), 0);
  // Argument codes.
  EXPECT_EQ(qsr_to_bitmap(&b, "main", &mid, win, 0, want, origin, got), 12110);
  EXPECT_EQ(qsr_to_bitmap(&b, nullptr, &mid, win, 0, want, origin, got), 12101);
  EXPECT_EQ(qsr_to_bitmap(nullptr, "MAIN", &mid, win, 0, want, origin, got), 44332);
  const int32_t none[2] = {0, 100};
  EXPECT_EQ(qsr_to_bitmap(&b, "MAIN", &mid, win, 0, none, origin, got), 12108);
  // A bitmap that cannot be made leaves the record's outputs zero and nothing locked.
  kq_fail_next("CreateCompatibleBitmap", 0);
  b.bitmap = 77;
  b.width = 3;
  const int r = qsr_to_bitmap(&b, "MAIN", &mid, win, 0, want, origin, got);
  kq_fail_clear();
  EXPECT_EQ(r, 12111);
  EXPECT_EQ(b.bitmap, 0u);
  EXPECT_EQ(b.bitmapDc, 0u);
  EXPECT_EQ(b.width, 0);
  EXPECT_EQ(qsrLockCount(), 0);
  // The whole raster.
  const int32_t all[2] = {400, 400};
  ASSERT_EQ(qsr_all_bitmap(&b, all, got), 0);
  EXPECT_EQ(got[0], 400);
  EXPECT_EQ(got[1], 400);
  ASSERT_EQ(qsr_bitmap_free(), 0);
}

TEST_F(QsrLayer, ReferenceViewsFitAndAreCounted) {
  const GeomPoint corner{0, 0};
  const std::string g4 = native(2000, 4000, "ref.g4");
  const int32_t fit[2] = {400, 400};
  int32_t view = 0;
  ASSERT_EQ(qsr_view_open(g4.c_str(), &corner, 1, fit, "OR", &view), 0);
  EXPECT_EQ(view, 1);
  EXPECT_EQ(qsrViewID(), 0);
  ASSERT_EQ(qsrSetViewID(1), 0);
  double rowDpi = 0, columnDpi = 0, w = 0, h = 0;
  RGetRasterStatus(&w, &h, &rowDpi, &columnDpi, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(rowDpi, 40);
  EXPECT_DOUBLE_EQ(columnDpi, 40);
  EXPECT_LE(w, 400);
  EXPECT_LE(h, 400);
  ASSERT_EQ(qsrSetViewID(0), 0);
  EXPECT_EQ(qsr_view_open(g4.c_str(), &corner, 1, fit, "AND", &view), 51134);
  EXPECT_EQ(view, -1);
  ASSERT_EQ(qsr_view_open(g4.c_str(), &corner, 1, fit, "INTERVAL", &view), 0);
  EXPECT_EQ(view, 2);
  // A bitmap of view 2 keeps it current; only MAIN is accepted.
  RBitmap b{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  const GeomPoint mid{100, 50};
  const double win[2] = {100, 50};
  const int32_t want[2] = {200, 100};
  int32_t origin[2], got[2];
  EXPECT_EQ(qsr_view_bitmap(2, &b, "SELECT", &mid, win, 0, want, origin, got), 52110);
  ASSERT_EQ(qsr_view_bitmap(2, &b, "MAIN", &mid, win, 0, want, origin, got), 0);
  EXPECT_EQ(qsrViewID(), 2);
  EXPECT_EQ(qsr_view_open(g4.c_str(), &corner, 1, fit, "OR", &view), 6);
  ASSERT_EQ(qsr_view_bitmap_free(2), 0);
  EXPECT_EQ(qsrViewID(), 0);
  if (have("ppm2tiff")) {
    const std::string pbm = at("w.pbm"), tif = at("w.tif");
    std::ofstream(pbm, std::ios::binary) << "P4\n40000 8\n" << std::string(5000 * 8, '\0');
    kqtest::run_command("ppm2tiff -c g4 -R 400 " + pbm + " " + tif, &status_);
    view = 0;
    EXPECT_EQ(qsr_view_open(tif.c_str(), &corner, 1, fit, "OR", &view), 51132);
    EXPECT_EQ(view, -1);
  }
  ASSERT_EQ(qsr_view_open(g4.c_str(), &corner, 1, fit, "OR", &view), 0);
  EXPECT_EQ(view, 3);
  view = 9;
  EXPECT_EQ(qsr_view_open(g4.c_str(), &corner, 1, fit, "OR", &view), 51135);
  EXPECT_EQ(view, 9);
  EXPECT_EQ(qsr_view_close(2), 0);
  EXPECT_EQ(qsr_view_close(2), 51201);
  EXPECT_EQ(qsr_view_all_close(), 0);
  EXPECT_EQ(qsrViewID(), 0);
}

// Turns by multiples of 90 degrees: the corner formulas, the content against
// ImageMagick's -rotate, undo by file, and a temporary file that cannot be written.
TEST_F(QsrLayer, QuarterTurnsTranslationAndTheirUndo) {
  const GeomPoint origin{0, 0};
  const double size[2] = {100, 50};
  ASSERT_EQ(qsr_initial(443), 0);
  ASSERT_EQ(qsr_create(&origin, size, 1), 0);
  const double x1 = get(5), y1 = get(6);
  EXPECT_NEAR(x1, 100, 0.05);  // 1575 x 787 pixels at 400 dpi
  EXPECT_NEAR(y1, 50, 0.05);
  EXPECT_EQ(qsr_rot_90(45, &origin), 44301);
  EXPECT_EQ(qsr_rot_90(720, &origin), 0);
  EXPECT_DOUBLE_EQ(get(5), x1);
  EXPECT_EQ(qsr_rot_90(90, nullptr), 44302);
  ASSERT_EQ(qsr_initial(443), 0);
  ASSERT_EQ(qsr_rot_90(90, &origin), 0);
  EXPECT_NEAR(get(3), -y1, 1e-9);
  EXPECT_NEAR(get(4), 0, 1e-9);
  EXPECT_NEAR(get(5), 0, 1e-9);
  EXPECT_NEAR(get(6), x1, 1e-9);
  EXPECT_DOUBLE_EQ(get(1), 787);
  EXPECT_DOUBLE_EQ(get(2), 1575);
  // Undo by file, twice.
  ASSERT_EQ(qsr_undo(), 0);
  EXPECT_DOUBLE_EQ(get(1), 1575);
  EXPECT_NEAR(get(3), 0, 1e-9);
  ASSERT_EQ(qsr_undo(), 0);
  EXPECT_DOUBLE_EQ(get(1), 787);
  EXPECT_NEAR(get(3), -y1, 1e-9);
  // -90 is a turn by 270: (x, y) goes to (y, -x), back to (0, 0)-(100, 50).
  ASSERT_EQ(qsr_initial(443), 0);
  ASSERT_EQ(qsr_rot_90(-90, &origin), 0);
  EXPECT_NEAR(get(3), 0, 1e-9);
  EXPECT_NEAR(get(4), 0, 1e-9);
  EXPECT_NEAR(get(5), x1, 1e-9);
  EXPECT_NEAR(get(6), y1, 1e-9);
  // A temporary file that cannot be written: reported, the raster and settings stay.
  char tmp[300];
  qsrGetTmpFile(tmp);
  ASSERT_EQ(qsr_initial(443), 0);
  fs::create_directories(tmp);
  EXPECT_EQ(qsr_rot_90(90, &origin), 44312);
  fs::remove(tmp);
  EXPECT_DOUBLE_EQ(get(1), 1575);
  EXPECT_NEAR(get(5), x1, 1e-9);
  EXPECT_EQ(qsrRaster(), 1);
  // Translation and its undo.
  ASSERT_EQ(qsr_initial(441), 0);
  const double d[2] = {10, 0};
  ASSERT_EQ(qsr_trans(d), 0);
  EXPECT_NEAR(get(3), 10, 1e-9);
  ASSERT_EQ(qsr_undo(), 0);
  EXPECT_NEAR(get(3), 0, 1e-9);
  ASSERT_EQ(qsr_undo(), 0);
  EXPECT_NEAR(get(3), 10, 1e-9);
  EXPECT_EQ(qsr_trans(nullptr), 44101);
}

TEST_F(QsrLayer, QuarterTurnContentMatchesImageMagick) {
  if (!have("convert") || !have("compare")) GTEST_SKIP() << "ImageMagick missing";
  PlainPicture p(100, 200);
  p.fillRect(10, 5, 19, 89, true);
  p.fillRect(10, 80, 149, 89, true);
  p.fillRect(180, 3, 183, 6, true);
  TPicture* t = p.toTPicture();
  rastSetImageDPI(t, 400, 400);
  std::FILE* f = std::fopen(at("l.g4").c_str(), "w+b");
  ASSERT_EQ(ExportTPicture(f, t, 5), 1);
  std::fclose(f);
  FreeTPicture(t);
  const GeomPoint origin{0, 0};
  ASSERT_EQ(qsr_load_f(at("l.g4").c_str(), &origin, 1), 0);
  ASSERT_EQ(qsr_set_file_type(2), 0);
  ASSERT_EQ(qsr_save_f(at("before.tif").c_str()), 0);
  for (int deg : {90, 180, 270}) {
    ASSERT_EQ(qsr_initial(443), 0);
    ASSERT_EQ(qsr_rot_90(deg, &origin), 0);
    ASSERT_EQ(qsr_set_file_type(2), 0);
    ASSERT_EQ(qsr_save_f(at("after.tif").c_str()), 0);
    // Turned counter-clockwise on the screen: the file turns the same way.
    kqtest::run_command("convert " + at("before.tif") + " -rotate " + std::to_string(-deg) + " " + at("expect.png"),
                        &status_);
    ASSERT_EQ(status_, 0);
    const std::string out = kqtest::run_command(
        "compare -metric AE " + at("after.tif") + " " + at("expect.png") + " null: 2>&1; true", &status_);
    EXPECT_EQ(out, "0") << deg;
    ASSERT_EQ(qsr_undo(), 0);
  }
}

#include <random>
#include <sstream>

// The layer's geometry against closed forms: three-point circles on known circles, the
// arc 0 .. pi/2 whichever way its ends are given, line and circle intersections.
TEST(QsrGeometry, ThreePointFitsAndIntersections) {
  std::mt19937 rng(44);
  std::uniform_real_distribution<double> u(-500, 500), ang(0, 2 * M_PI), rad(1, 300);
  for (int i = 0; i < 200; ++i) {
    const double cx = u(rng), cy = u(rng), r = rad(rng);
    double t[3] = {ang(rng), ang(rng), ang(rng)};
    if (std::fabs(t[0] - t[1]) < 0.1 || std::fabs(t[1] - t[2]) < 0.1 || std::fabs(t[0] - t[2]) < 0.1) continue;
    GeomPoint p[3];
    for (int k = 0; k < 3; ++k) p[k] = {cx + r * std::cos(t[k]), cy + r * std::sin(t[k])};
    GeomCircle c;
    ASSERT_EQ(_geom3PointsToCircle(&p[0], &p[1], &p[2], &c), 1);
    EXPECT_NEAR(c.cx, cx, 1e-6 * r + 1e-6);
    EXPECT_NEAR(c.cy, cy, 1e-6 * r + 1e-6);
    EXPECT_NEAR(c.r, r, 1e-6 * r + 1e-6);
  }
  const GeomPoint a{0, 5}, b{7, 5}, c3{30, 5};
  GeomCircle none;
  EXPECT_EQ(_geom3PointsToCircle(&a, &b, &c3, &none), 0);
  const GeomPoint s{10, 0}, m{7.07, 7.07}, e{0, 10};
  GeomArc arc1, arc2;
  ASSERT_EQ(_geom3PointsToArc(&s, &m, &e, &arc1), 1);
  ASSERT_EQ(_geom3PointsToArc(&e, &m, &s, &arc2), 1);
  for (const GeomArc& x : {arc1, arc2}) {
    EXPECT_NEAR(x.start, 0, 1e-3);
    EXPECT_NEAR(x.end, M_PI / 2, 1e-3);
    EXPECT_NEAR(x.r, 10, 1e-2);  // (7.07, 7.07) lies a little off radius 10
  }
  GeomPoint pt;
  const GeomLine h{{0, 1}, {10, 1}}, v{{3, -5}, {3, 5}}, par{{0, 2}, {10, 2}}, d{{0, 0}, {1, 1}};
  ASSERT_EQ(_geomIntersectLineLine(&h, &v, &pt), 1);
  EXPECT_DOUBLE_EQ(pt.x, 3);
  EXPECT_DOUBLE_EQ(pt.y, 1);
  EXPECT_EQ(_geomIntersectLineLine(&h, &par, &pt), 0);
  ASSERT_EQ(_geomIntersectLineLine(&d, &h, &pt), 1);
  EXPECT_DOUBLE_EQ(pt.x, 1);
  const GeomCircle c1{0, 0, 5}, c2{8, 0, 5}, c4{10, 0, 5}, c5{20, 0, 5};
  GeomPoint two[2];
  ASSERT_EQ(_geomIntersectCircleCircle(&c1, &c2, two), 2);
  EXPECT_NEAR(two[0].x, 4, 1e-12);
  EXPECT_NEAR(std::fabs(two[0].y), 3, 1e-12);
  EXPECT_NEAR(two[1].y, -two[0].y, 1e-12);
  EXPECT_EQ(_geomIntersectCircleCircle(&c1, &c4, two), 1);
  EXPECT_EQ(_geomIntersectCircleCircle(&c1, &c5, two), 0);
  EXPECT_EQ(_geomIntersectCircleCircle(&c1, &c1, two), 0);
}

// qsrchpoly against Shapely's is_simple on random integer polygons; cases where an
// edge pair comes near the 0.01 tolerance, or consecutive edges run back along each
// other, are left out (Shapely names them, see the script).
TEST(QsrGeometry, PolygonCheckAgreesWithShapely) {
  int status = 0;
  std::string py;
  for (const char* cand : {"python3", "/usr/bin/python3"}) {
    kqtest::run_command(std::string(cand) + " -c 'import shapely'", &status);
    if (status == 0) {
      py = cand;
      break;
    }
  }
  if (py.empty()) GTEST_SKIP() << "python3-shapely missing";
  std::mt19937 rng(4401);
  std::uniform_int_distribution<int> coord(0, 40), count(3, 9);
  std::vector<std::vector<GeomPoint>> polys;
  std::ostringstream list;
  for (int i = 0; i < 400; ++i) {
    std::vector<GeomPoint> p(size_t(count(rng)));
    for (auto& q : p) q = {double(coord(rng)), double(coord(rng))};
    polys.push_back(p);
    for (const auto& q : p) list << q.x << "," << q.y << " ";
    list << "\n";
  }
  const fs::path dir = fs::temp_directory_path() / ("kq_qsrpoly_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "polys.txt") << list.str();
  std::ofstream(dir / "judge.py") << R"(import sys
from shapely.geometry import LinearRing, LineString
for line in open(sys.argv[1]):
    pts = [tuple(map(float, t.split(','))) for t in line.split()]
    n = len(pts)
    edges = [LineString([pts[i], pts[(i + 1) % n]]) for i in range(n)]
    clear = len(set(pts)) == n
    for i in range(n):
        a, b, c = pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        if (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]) == 0:
            clear = False
    for i in range(n):
        for j in range(i + 2, n):
            if i == 0 and j == n - 1:
                continue
            d = edges[i].distance(edges[j])
            if d == 0:
                x = edges[i].intersection(edges[j])
                if x.geom_type != 'Point' or any(x.distance(LineString([q, q]).centroid) < 0.5 for q in pts):
                    clear = False
            elif d < 0.5:
                clear = False
    print(('S' if LinearRing(pts).is_simple else 'X') + ('c' if clear else 'n'))
)";
  const std::string out =
      kqtest::run_command(py + " " + (dir / "judge.py").string() + " " + (dir / "polys.txt").string(), &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  std::string verdict;
  int judged = 0, simple = 0;
  for (const auto& p : polys) {
    ASSERT_TRUE(std::getline(in, verdict)) << out;
    if (verdict[1] != 'c') continue;
    ++judged;
    simple += verdict[0] == 'S';
    EXPECT_EQ(qsrchpoly(int(p.size()), p.data()), verdict[0] == 'S' ? 0 : -1) << [&] {
      std::ostringstream s;
      for (const auto& q : p) s << "(" << q.x << "," << q.y << ") ";
      return s.str();
    }();
  }
  EXPECT_GT(judged, 100);
  EXPECT_GT(simple, 10);
  fs::remove_all(dir);
}

// The pick command's codes on a created raster.
TEST_F(QsrLayer, PickCodes) {
  const GeomPoint corner{0, 0};
  const double size[2] = {25.4, 25.4};
  ASSERT_EQ(qsr_create(&corner, size, 1), 0);
  const GeomPoint line[3] = {{1, 1}, {20, 1}, {10, 1}};
  EXPECT_EQ(qsr_pic("START", 2, line), 35101);
  EXPECT_EQ(qsr_pic("line", 2, line), 35101);
  EXPECT_EQ(qsr_pic("CIRCLE", 3, line), 35123);
  EXPECT_EQ(qsr_pic("ARC", 3, line), 35124);
  const GeomPoint same[2] = {{1, 1}, {1, 1}};
  EXPECT_EQ(qsr_pic("LINE", 2, same), 35122);
  EXPECT_EQ(qsr_pic("RECT", 2, same), 35125);
  const GeomPoint far[2] = {{100, 100}, {120, 130}};
  EXPECT_EQ(qsr_pic("RECT", 2, far), 3);
  const GeomPoint bowtie[4] = {{2, 2}, {20, 20}, {20, 2}, {2, 20}};
  EXPECT_EQ(qsr_pic("POLY", 4, bowtie), 35127);
  const GeomPoint tri[3] = {{2, 2}, {2, 2}, {20, 2}};
  EXPECT_EQ(qsr_pic("POLY", 3, tri), 35127);
  std::vector<GeomPoint> many(257, GeomPoint{5, 5});
  EXPECT_EQ(qsr_pic("POLY", 257, many.data()), 35128);
  EXPECT_EQ(qsr_pic("POLY", 2, many.data()), 35128);
  // A window reaching beyond the raster is cut to it.
  const GeomPoint big[2] = {{-5, -5}, {30, 12.7}};
  ASSERT_EQ(qsr_pic("RECT", 2, big), 0);
  const QsrPickInfo* info = qsrpickGetPickInfo();
  EXPECT_EQ(info->kind, 17);
  EXPECT_DOUBLE_EQ(info->v[0], 0);
  EXPECT_DOUBLE_EQ(info->v[2], 400);
  EXPECT_DOUBLE_EQ(info->v[3], 400);
  EXPECT_NEAR(info->v[1], 200, 1e-9);
  EXPECT_EQ(qsrPick(), 1);
  EXPECT_EQ(qsr_end(), 0);
  EXPECT_EQ(qsrPick(), 0);
}

// The draw command's codes, and figures in model units merged into the raster.
TEST_F(QsrLayer, DrawCodesAndFiguresInModelUnits) {
  const GeomPoint corner{0, 0};
  const double size[2] = {25.4, 25.4};  // 400 x 400 pixels, 0.0635 mm each
  ASSERT_EQ(qsr_create(&corner, size, 1), 0);
  ASSERT_EQ(qsr_initial(381), 0);
  const double line[4] = {1, 1, 1, 1}, rectFlat[4] = {1, 1, 1, 20};
  const double two[4] = {1, 1, 5, 5};
  std::vector<double> many(514, 3.0);
  const double bowtie[8] = {2, 2, 20, 20, 20, 2, 2, 20}, tri[6] = {2, 2, 2, 2, 20, 2};
  struct Case {
    const char* kw;
    int n;
    const double* p;
    double width;
    int result;
  } cases[] = {
      {"LINE", 4, line, 0, 38107},          {"RECT", 4, rectFlat, 0, 38107},   {"POLYLINE", 4, two, 0, 38102},
      {"POLYLINE", 514, many.data(), 0, 38102}, {"FPOLYGON", 8, bowtie, 0, 38105}, {"FPOLYGON", 6, tri, 0, 38105},
      {"POLY", 4, two, 0, 38106},           {"LINE", 4, two, -1, 38101},       {"line", 4, two, 0, 38106},
      {"LINE", 4, nullptr, 0, 38103},       {"LINE", 3, two, 0, 38102},
  };
  for (const Case& c : cases) EXPECT_EQ(qsr_draw(c.kw, c.n, c.p, c.width, 0), c.result) << c.kw << " " << c.n;
  EXPECT_EQ(qsrPick(), 0);
  // Nothing reaches the raster before the end of the command.
  const double rect[4] = {6.35, 6.35, 19.05, 19.05};  // 100 .. 300 pixels
  ASSERT_EQ(qsr_draw("RECT", 4, rect, 0.001, 0), 0);  // 0.0157 pixels: the thinnest line
  EXPECT_EQ(qsrPick(), 1);
  const double poly[6] = {1, 24, 24, 24, 24, 1};
  ASSERT_EQ(qsr_draw("POLYLINE", 6, poly, 0.0635 * 3, 0), 0);
  auto black = [] {
    PlainPicture p = PlainPicture::fromTPicture(RGetMainImage());
    return p.blackCount();
  };
  EXPECT_EQ(black(), 0);
  ASSERT_EQ(qsr_draw_end(), 0);
  PlainPicture img = PlainPicture::fromTPicture(RGetMainImage());
  // The rectangle's corners in pixels: model (6.35, 6.35) is column 100, row 300.
  EXPECT_TRUE(img.get(100, 300));
  EXPECT_TRUE(img.get(300, 100));
  EXPECT_TRUE(img.get(200, 100));
  EXPECT_FALSE(img.get(200, 200));
  EXPECT_FALSE(img.get(200, 98));  // one pixel wide
  // The polyline runs along model y = 24 (row 22), 3 pixels wide.
  EXPECT_TRUE(img.get(200, 21) && img.get(200, 22) && img.get(200, 23));
  EXPECT_FALSE(img.get(200, 26));
  EXPECT_EQ(qsr_end(), 0);
}

// Erase, move and resize: codes, a pick moved in model units, and a raster grown to
// the left with its content shifted right.
TEST_F(QsrLayer, EraseMoveAndResize) {
  const GeomPoint corner{0, 0};
  const double size[2] = {25.4, 25.4};
  ASSERT_EQ(qsr_create(&corner, size, 1), 0);
  ASSERT_EQ(qsr_initial(381), 0);
  const double dot[3] = {6.35, 19.05, 0.3};  // pixel (100, 100)
  ASSERT_EQ(qsr_draw("FCIRCLE", 3, dot, 0, 0), 0);
  ASSERT_EQ(qsr_draw_end(), 0);
  ASSERT_EQ(qsr_end(), 0);
  auto img = [] { return PlainPicture::fromTPicture(RGetMainImage()); };
  ASSERT_TRUE(img().get(100, 100));
  const long dotPixels = img().blackCount();
  EXPECT_EQ(qsr_erase(), 2);
  const double d[2] = {6.35, -6.35};  // 100 pixels right and down
  EXPECT_EQ(qsr_move(d), 2);
  // Cut pick around the dot, moved.
  ASSERT_EQ(qsr_initial(312), 0);
  const GeomPoint win[2] = {{5, 17.5}, {7.5, 20.5}};
  ASSERT_EQ(qsr_pic("RECT", 2, win), 0);
  ASSERT_EQ(qsr_move(d), 0);
  EXPECT_FALSE(img().get(100, 100));
  EXPECT_TRUE(img().get(200, 200));
  EXPECT_EQ(img().blackCount(), dotPixels);
  // Resize: 7 pixels of height is refused and nothing changes.
  const GeomPoint a{0, 0}, b7{25.4, 7 * 0.0635}, grown{-1.27, 0}, top{25.4, 25.4};
  ASSERT_EQ(qsr_initial(442), 0);
  EXPECT_EQ(qsr_size(&a, &b7), 44204);
  EXPECT_DOUBLE_EQ(get(2), 400);
  EXPECT_EQ(qsr_size(nullptr, &a), 44201);
  // Grown 20 pixels to the left: the content moves right by 20.
  ASSERT_EQ(qsr_initial(442), 0);
  ASSERT_EQ(qsr_size(&grown, &top), 0);
  EXPECT_DOUBLE_EQ(get(1), 420);
  EXPECT_DOUBLE_EQ(get(2), 400);
  EXPECT_NEAR(get(3), -1.27, 1e-9);
  EXPECT_TRUE(img().get(220, 200));
  EXPECT_FALSE(img().get(200, 195));
  EXPECT_EQ(img().blackCount(), dotPixels);
  // And undone by file.
  ASSERT_EQ(qsr_undo(), 0);
  EXPECT_DOUBLE_EQ(get(1), 400);
  EXPECT_TRUE(img().get(200, 200));
}

// Width and recognition of a drawn line: the width in model units, the line back in
// model units, and "ON" erasing it.
TEST_F(QsrLayer, WidthAndRecognitionOfALine) {
  const GeomPoint corner{0, 0};
  const double size[2] = {25.4, 25.4};
  ASSERT_EQ(qsr_create(&corner, size, 1), 0);
  ASSERT_EQ(qsr_initial(381), 0);
  const double line[4] = {2, 12.7, 23, 12.7};
  ASSERT_EQ(qsr_draw("LINE", 4, line, 5 * 0.0635, 0), 0);
  ASSERT_EQ(qsr_draw_end(), 0);
  ASSERT_EQ(qsr_end(), 0);
  const long before = PlainPicture::fromTPicture(RGetMainImage()).blackCount();
  ASSERT_GT(before, 1000);
  // Indicated a little off the line, its ends where the line ends.
  const GeomPoint near[2] = {{2, 12.6}, {23, 12.8}};
  double width = -1;
  EXPECT_EQ(qsr_width("RECT", near, &width), 35201);
  EXPECT_EQ(width, 0.0);
  ASSERT_EQ(qsr_width("LINE", near, &width), 0);
  EXPECT_NEAR(width, 5 * 0.0635, 0.0635 * 1.01);
  EXPECT_EQ(PlainPicture::fromTPicture(RGetMainImage()).blackCount(), before);
  double fig[5] = {0, 0, 0, 0, 0};
  EXPECT_EQ(qsr_rvc("LINE", "on", near, fig, &width), 35302);
  ASSERT_EQ(qsr_rvc("LINE", "ON", near, fig, &width), 0);
  EXPECT_NEAR(std::fmin(fig[0], fig[2]), 2, 0.4);
  EXPECT_NEAR(std::fmax(fig[0], fig[2]), 23, 0.4);
  EXPECT_NEAR(fig[1], 12.7, 0.15);
  EXPECT_NEAR(fig[3], 12.7, 0.15);
  EXPECT_LT(PlainPicture::fromTPicture(RGetMainImage()).blackCount(), before / 5);
}

// Arcs drawn by the draw command and picked by the pick command, both in model units:
// every quadrant, an arc through angle 0, thin and wide, a centre off the pixel grid,
// the ends given in either order. The pick takes the drawn pixels, and recognition
// gives the arc back in model units with its model angles.
TEST_F(QsrLayer, DrawnArcsArePickedAndRecognised) {
  struct Case {
    double cx, cy, r, s, e, widthPixels;
  } cases[] = {
      {12.7, 12.7, 6.35, 0, M_PI / 2, 3},          {12.7, 12.7, 6.35, M_PI / 2, M_PI, 0},
      {12.7, 12.7, 6.35, M_PI, 1.5 * M_PI, 3},     {12.7, 12.7, 6.35, 1.5 * M_PI, 2 * M_PI, 3},
      {12.7, 12.7, 6.35, -M_PI / 4, M_PI / 4, 3},  {12.3, 11.9, 5.1, 0.3, 2.2, 0},
  };
  const GeomPoint corner{0, 0};
  const double size[2] = {25.4, 25.4};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.s << ".." << k.e << " width " << k.widthPixels);
    if (qsrRaster()) qsr_clear();
    ASSERT_EQ(qsr_create(&corner, size, 1), 0);
    ASSERT_EQ(qsr_initial(381), 0);
    const double arc[5] = {k.cx, k.cy, k.r, k.s, k.e};
    ASSERT_EQ(qsr_draw("ARC", 5, arc, k.widthPixels * 0.0635, 0), 0);
    ASSERT_EQ(qsr_draw_end(), 0);
    ASSERT_EQ(qsr_end(), 0);
    const long drawn = PlainPicture::fromTPicture(RGetMainImage()).blackCount();
    ASSERT_GT(drawn, 100);
    auto at = [&](double a) { return GeomPoint{k.cx + k.r * std::cos(a), k.cy + k.r * std::sin(a)}; };
    const GeomPoint pts[3] = {at(k.s), at(k.e), at((k.s + k.e) / 2)};
    const GeomPoint reversed[3] = {pts[1], pts[0], pts[2]};
    for (const GeomPoint* p : {pts, reversed}) {
      ASSERT_EQ(qsr_initial(312), 0);
      ASSERT_EQ(qsr_pic("ARC", 3, p), 0);
      EXPECT_EQ(qsrpickGetPickInfo()->kind, 16);
      // A cut pick moves the arc's pixels out of the main image.
      EXPECT_LT(PlainPicture::fromTPicture(RGetMainImage()).blackCount(), drawn / 10);
      ASSERT_EQ(qsr_initial(312), 0);  // ends the pick: the pixels go back
      ASSERT_EQ(PlainPicture::fromTPicture(RGetMainImage()).blackCount(), drawn);
    }
    double fig[5] = {0, 0, 0, 0, 0}, width = 0;
    ASSERT_EQ(qsr_rvc("ARC", "OFF", pts, fig, &width), 0);
    EXPECT_NEAR(fig[0], k.cx, 0.3);
    EXPECT_NEAR(fig[1], k.cy, 0.3);
    EXPECT_NEAR(fig[2], k.r, 0.3);
    const auto sameAngle = [](double a, double b) { return std::fabs(std::remainder(a - b, 2 * M_PI)) < 0.1; };
    EXPECT_TRUE(sameAngle(fig[3], k.s)) << fig[3];
    EXPECT_TRUE(sameAngle(fig[4], k.e)) << fig[4];
  }
}

// A model window that is the whole sheet (900 x 1200 pixels at 400 dpi, a quarter turn
// from its file, placed at (100, 200) mm) into a 450 x 600 area: the bitmap fills the
// area exactly, although the window's pixel edges come out a hair beyond the sheet.
TEST_F(QsrLayer, WholeSheetBitmapFillsItsArea) {
  const GeomPoint corner{100, 200};
  ASSERT_EQ(qsr_load_f(native(900, 1200, "sheet.rst").c_str(), &corner, 1), 0);
  RBitmap b{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  const GeomPoint centre{128.575, 238.1};
  const double size[2] = {57.15, 76.2};
  const int32_t area[2] = {450, 600};
  int32_t origin[2] = {-1, -1}, got[2] = {0, 0};
  ASSERT_EQ(qsr_to_bitmap(&b, "MAIN", &centre, size, 0, area, origin, got), 0);
  EXPECT_EQ(got[0], 450);
  EXPECT_EQ(got[1], 600);
  EXPECT_EQ(origin[0], 0);
  EXPECT_EQ(origin[1], 0);
  ASSERT_EQ(qsr_bitmap_free(), 0);
}

// Memory failures of bitmaps: each allocation the bitmap commands make failing (the
// memory context, the bitmap, the pen, and the work pictures and tiles of a turned
// window) gives the command's memory code, leaves the record's outputs
// zero, no lock and no object, and the next bitmap is made.
TEST_F(QsrLayer, BitmapMemoryFailuresLeaveNothing) {
  const GeomPoint corner{0, 0};
  const double sheet[2] = {25.4, 25.4};
  ASSERT_EQ(qsr_create(&corner, sheet, 1), 0);
  ASSERT_EQ(qsr_initial(381), 0);
  const double disc[3] = {12.7, 12.7, 4};
  ASSERT_EQ(qsr_draw("FCIRCLE", 3, disc, 0, 0), 0);
  ASSERT_EQ(qsr_draw_end(), 0);
  ASSERT_EQ(qsr_end(), 0);
  RBitmap b{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  const double win[2] = {10, 10};
  const int32_t want[2] = {100, 100};
  int32_t origin[2] = {0, 0}, got[2] = {0, 0};
  const GeomPoint inside{12.7, 12.7};
  struct Command {
    const char* name;
    int code;
    std::function<int()> run;
  } commands[] = {
      {"to_bitmap", 12111, [&] { return qsr_to_bitmap(&b, "MAIN", &inside, win, 0, want, origin, got); }},
      {"to_bitmap turned", 12111, [&] { return qsr_to_bitmap(&b, "MAIN", &inside, win, 0.5, want, origin, got); }},
      {"all_bitmap", 12111, [&] { return qsr_all_bitmap(&b, want, got); }},
  };
  enum Kind { kGdi, kPicture, kTile };
  for (const Command& c : commands) {
    // Count the work pictures and tiles the command asks for when nothing fails.
    ASSERT_EQ(c.run(), 0) << c.name;
    ASSERT_EQ(qsr_bitmap_free(), 0);
    for (Kind kind : {kGdi, kPicture, kTile}) {
      const char* gdi[] = {"CreateCompatibleDC", "CreateCompatibleBitmap", "CreatePen"};
      bool made = kind == kGdi;
      for (int n = 0; n < (kind == kGdi ? 3 : 4000) && !made; ++n) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind) + " n " + std::to_string(n));
        const int32_t live = gdistub_live_objects();
        if (kind == kGdi) kq_fail_next(gdi[n], 0);
        if (kind == kPicture) tpPictureFailAfter(n);
        if (kind == kTile) tpTileFailAfter(n);
        b.bitmap = 77;
        b.width = 3;
        const int r = c.run();
        tpPictureFailAfter(-1);
        tpTileFailAfter(-1);
        kq_fail_clear();
        if (r == 0) {
          EXPECT_NE(kind, kGdi);
          ASSERT_EQ(qsr_bitmap_free(), 0);
          made = true;  // every allocation of the command had its turn
          continue;
        }
        EXPECT_EQ(r, c.code);
        EXPECT_EQ(b.bitmap, 0u);
        EXPECT_EQ(b.bitmapDc, 0u);
        EXPECT_EQ(b.width, 0);
        EXPECT_EQ(b.height, 0);
        EXPECT_EQ(qsrLockCount(), 0);
        EXPECT_EQ(gdistub_live_objects(), live);
        EXPECT_EQ(RGetPanicMode(), 0);
      }
      EXPECT_TRUE(made) << c.name << " kind " << kind;
    }
    ASSERT_EQ(c.run(), 0) << c.name << ": the next bitmap is made";
    ASSERT_EQ(qsr_bitmap_free(), 0);
  }
}

// Memory failures of reference views: each picture or tile the open asks for failing
// gives 51111 with the view -1 and its slot empty, the edit view's raster kept, and the
// next open works; a view bitmap that cannot be made gives 52111 and lets the view go.
TEST_F(QsrLayer, ReferenceViewMemoryFailuresLeaveNoView) {
  const GeomPoint corner{0, 0};
  const double sheet[2] = {25.4, 25.4};
  ASSERT_EQ(qsr_create(&corner, sheet, 1), 0);
  const TPicture* edited = RGetMainImage();
  const std::string g4 = native(300, 500, "ref.g4");
  const int32_t fit[2] = {400, 400};
  auto viewSlotEmpty = [] {
    EXPECT_EQ(qsrSetViewID(1), 0);
    const bool empty = qsrRaster() == 0 && RGetMainImage() == nullptr;
    EXPECT_EQ(qsrSetViewID(0), 0);
    return empty;
  };
  for (int kind : {0, 1}) {
    bool made = false;
    int failed = 0;
    for (int n = 0; n < 4000 && !made; ++n) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " n " + std::to_string(n));
      if (kind == 0) tpPictureFailAfter(n);
      else tpTileFailAfter(n);
      int32_t view = 0;
      const int r = qsr_view_open(g4.c_str(), &corner, 1, fit, "OR", &view);
      tpPictureFailAfter(-1);
      tpTileFailAfter(-1);
      EXPECT_EQ(qsrViewID(), 0);
      if (r == 0) {
        EXPECT_EQ(view, 1);
        ASSERT_EQ(qsr_view_close(1), 0);
        made = true;
        continue;
      }
      ++failed;
      EXPECT_EQ(r, 51111);
      EXPECT_EQ(view, -1);
      EXPECT_TRUE(viewSlotEmpty());
      EXPECT_EQ(qsrRaster(), 1);
      EXPECT_EQ(RGetMainImage(), edited);
    }
    EXPECT_TRUE(made) << "kind " << kind;
    EXPECT_GT(failed, 0) << "kind " << kind;
  }
  int32_t view = 0;
  ASSERT_EQ(qsr_view_open(g4.c_str(), &corner, 1, fit, "OR", &view), 0);
  RBitmap b{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  const GeomPoint mid{15, 9};  // the view is 31.75 x 19.05 mm (400 x 240 pixels at 320 dpi)
  const double win[2] = {10, 10};
  const int32_t want[2] = {100, 100};
  int32_t origin[2], got[2];
  const int32_t live = gdistub_live_objects();
  kq_fail_next("CreateCompatibleBitmap", 0);
  const int r = qsr_view_bitmap(view, &b, "MAIN", &mid, win, 0, want, origin, got);
  kq_fail_clear();
  EXPECT_EQ(r, 52111);
  EXPECT_EQ(b.bitmap, 0u);
  EXPECT_EQ(qsrLockCount(), 0);
  EXPECT_EQ(qsrViewID(), 0);
  EXPECT_EQ(gdistub_live_objects(), live);
  ASSERT_EQ(qsr_view_bitmap(view, &b, "MAIN", &mid, win, 0, want, origin, got), 0);
  ASSERT_EQ(qsr_view_bitmap_free(view), 0);
  EXPECT_EQ(qsr_view_close(view), 0);
}
