// The PNG file writer: an RGB and a 1-bit grey picture read back by ImageMagick (the
// header's size, depth and colour type read from the file itself), and the failures:
// a folder that does not exist, a device that refuses the bytes (left in place), a
// picture libpng refuses (the partial file removed), and refused arguments.
#include "platform/os/png_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("kq_png_file_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

// Width, height, bit depth and colour type from the file's IHDR chunk.
std::vector<uint32_t> header(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 26 || std::string(b.begin() + 12, b.begin() + 16) != "IHDR") return {};
  auto be = [&](size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; };
  return {be(16), be(20), b[24], b[25]};
}

TEST(PngFile, PicturesReadBackByImageMagick) {
  int status = 0;
  kqtest::run_command("convert -version", &status);
  const bool magick = status == 0;
  TempDir dir;
  // 3 x 2 RGB: red, green, blue over grey, white, black.
  const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 0, 0, 0};
  // 10 x 2 grey, a set bit white: row 0 black at x = 0 and x = 9, row 1 all white.
  const uint8_t grey[] = {0x7F, 0xBF, 0xFF, 0xFF};
  struct Case {
    const char* name;
    int32_t kind, width, height;
    const uint8_t* pixels;
    std::vector<uint32_t> ihdr;
    std::vector<std::string> shown;
  } cases[] = {
      {"rgb.png", KQ_PNG_RGB8, 3, 2, rgb, {3, 2, 8, 2}, {"0,0: (255,0,0)", "2,0: (0,0,255)", "0,1: (128,128,128)", "2,1: (0,0,0)"}},
      {"grey.png", KQ_PNG_GREY1, 10, 2, grey, {10, 2, 1, 0}, {"0,0: (0,0,0)", "1,0: (255,255,255)", "9,0: (0,0,0)", "9,1: (255,255,255)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path / c.name;
    ASSERT_EQ(kq_png_write(file.c_str(), c.kind, c.width, c.height, c.pixels), KQ_PNG_OK);
    EXPECT_EQ(header(file), c.ihdr);
    if (!magick) continue;
    const std::string text = kqtest::run_command("convert " + file.string() + " -depth 8 -colorspace sRGB txt:-", &status);
    ASSERT_EQ(status, 0) << text;
    for (const std::string& pixel : c.shown) EXPECT_NE(text.find(pixel), std::string::npos) << pixel << "\n" << text;
  }
  if (!magick) GTEST_SKIP() << "ImageMagick is not installed";
}

TEST(PngFile, FailuresAreReportedAndLeaveNoPartialPicture) {
  TempDir dir;
  const uint8_t px[3] = {1, 2, 3};
  const fs::path missing = dir.path / "no_such_folder" / "a.png";
  errno = 0;
  EXPECT_EQ(kq_png_write(missing.c_str(), KQ_PNG_RGB8, 1, 1, px), KQ_PNG_E_OPEN);
  EXPECT_EQ(errno, ENOENT);

  // Beyond libpng's width limit: the header is refused after the file was opened.
  const fs::path wide = dir.path / "wide.png";
  const std::vector<uint8_t> row(3 * 1000001);
  EXPECT_EQ(kq_png_write(wide.c_str(), KQ_PNG_RGB8, 1000001, 1, row.data()), KQ_PNG_E_WRITE);
  EXPECT_FALSE(fs::exists(wide));

  struct stat st;
  if (::stat("/dev/full", &st) == 0) {
    EXPECT_EQ(kq_png_write("/dev/full", KQ_PNG_RGB8, 1, 1, px), KQ_PNG_E_WRITE);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }

  const fs::path none = dir.path / "none.png";
  EXPECT_EQ(kq_png_write(none.c_str(), KQ_PNG_RGB8, 0, 1, px), KQ_PNG_E_ARG);
  EXPECT_EQ(kq_png_write(none.c_str(), 7, 1, 1, px), KQ_PNG_E_ARG);
  EXPECT_EQ(kq_png_write(none.c_str(), KQ_PNG_GREY1, 1, 1, nullptr), KQ_PNG_E_ARG);
  EXPECT_EQ(kq_png_write(nullptr, KQ_PNG_GREY1, 1, 1, px), KQ_PNG_E_ARG);
  EXPECT_FALSE(fs::exists(none));
}

}  // namespace
