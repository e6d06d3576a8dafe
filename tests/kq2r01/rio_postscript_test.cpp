// PostScript output (type 9): the page program's text, and the page as Ghostscript
// renders it at 300 dpi, compared pixel by pixel with the image written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "tests/kq2r01/rio_testing.h"

using namespace riotest;

namespace {

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// One unit is a 300 dpi pixel, since 0.24 is 72/300, and y starts at the middle of the top row of
// 3300. For l the stack holds a run's length, then the white gap before it. With 10 10 l the pen
// goes from -0.25 by 10.5 to 10.25 and draws 9.5 to 19.75: a quarter pixel short on each side, so
// only pixels 10 to 19 are hit. n strokes the row and moves one row down.
const std::string kProlog =
    "/y 3299.5 def\n"
    "/n { stroke newpath /y y 1 sub def -0.25 y moveto } def\n"
    "/l { 0.5 add 0 rmoveto 0.5 sub 0 rlineto } def\n"
    "0.24 0.24 scale\n";

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;  // P4 rows
  // Rows are padded to whole bytes (2550 pixels take 319) and the leftmost pixel is the highest
  // bit. x and y are not checked, so the caller must stay inside the bitmap.
  bool black(int x, int y) const {
    const size_t stride = static_cast<size_t>((width + 7) / 8);
    return (bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
  }
};

bool have_gs() { return std::system("gs --version >/dev/null 2>&1") == 0; }

// Renders a PostScript file at 300 dpi on a letter page (optionally with the centre-of-
// pixel rule instead of Ghostscript's default) and reads the PBM back.
Bitmap render(const Bytes& ps, bool centre_rule) {
  char dir[] = "/tmp/kqpsXXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  const std::string in = std::string(dir) + "/page.ps", out = std::string(dir) + "/page.pbm";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Ghostscript opens it.
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(ps.data()),
                                            static_cast<std::streamsize>(ps.size()));
  const std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r300 -g2550x3300 -sOutputFile=" +
                          out + (centre_rule ? " -c '0 0 .setfilladjust2' -f " : " ") + in;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Bitmap bm;
  std::ifstream f(out, std::ios::binary);
  // Header tokens, skipping comment lines.
  auto token = [&f]() {
    std::string t;
    while (f >> t) {
      if (t[0] != '#') return t;
      std::string rest;
      std::getline(f, rest);
    }
    return t;
  };
  const std::string magic = token();
  bm.width = std::stoi(token());
  bm.height = std::stoi(token());
  // Exactly one whitespace byte stands between the height and the pixel data; skipping more could
  // eat pixels that look like whitespace.
  f.get();
  bm.bits.assign(std::istreambuf_iterator<char>(f), {});
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);
  EXPECT_EQ(magic, "P4");
  return bm;
}

// Every page pixel: black exactly where the image has a black pixel at (tx, ty).
void expect_page(const Bitmap& bm, const Page& page, int columns, int tx, int ty, int max_rows = 3300) {
  ASSERT_EQ(bm.width, 2550);
  ASSERT_EQ(bm.height, 3300);
  std::vector<std::vector<uint8_t>> want(3300, std::vector<uint8_t>(2550, 0));
  for (size_t r = 0; r < page.size() && static_cast<int>(r) < max_rows; ++r)
    for (auto [a, e] : page[r])
      for (int x = a; x < e && x < columns; ++x)
        if (tx + x < 2550 && ty + static_cast<int>(r) < 3300) want[static_cast<size_t>(ty) + r][static_cast<size_t>(tx + x)] = 1;
  // Mismatches are all counted, but only the first five are printed.
  int wrong = 0;
  for (int y = 0; y < 3300; ++y)
    for (int x = 0; x < 2550; ++x)
      if (bm.black(x, y) != (want[static_cast<size_t>(y)][static_cast<size_t>(x)] != 0) && ++wrong <= 5)
        ADD_FAILURE() << "pixel x " << x << " y " << y << " is " << bm.black(x, y);
  EXPECT_EQ(wrong, 0);
}

}  // namespace

TEST(RioPostScript, ProgramText) {
  Page page(3000);
  page[0] = {{10, 20}, {30, 31}};
  Written w = write_page(kRioTypePS, 2000, page);
  const std::string t = text(w.bytes);
  EXPECT_EQ(t.substr(0, kProlog.size()), kProlog);
  // 2000 x 3000 pixels are centred on 2550 x 3300: 550 / 2 = 275 to the right and 300 / 2 = 150
  // down. The second run's gap is counted from the end of the first, 30 - 20 = 10.
  EXPECT_NE(t.find("\n275.000000 -150.000000 translate\nnewpath -0.25 y moveto\n10 10 l 1 10 l n\nn\n"),
            std::string::npos);
  EXPECT_EQ(t.substr(t.size() - 18), "n\nstroke showpage\n");
  EXPECT_EQ(w.warning, 0);
}

TEST(RioPostScript, TallImagesAreCutWithAWarning) {
  Page page(3301);
  page[3300] = {{0, 5}};
  Written w = write_page(kRioTypePS, 3000, page);
  EXPECT_EQ(w.warning, kRioBadRows);
  const std::string t = text(w.bytes);
  // An image larger than the page gets no negative offset from centring; it starts at the top left
  // corner.
  EXPECT_NE(t.find("\n0.000000 0.000000 translate\n"), std::string::npos);
  EXPECT_EQ(t.find(" l "), std::string::npos);  // the 3301st row wrote nothing
  size_t rows = 0;
  // Blank rows count too, because each row needs its n to move y down.
  for (size_t p = t.find("n\n"); p != std::string::npos; p = t.find("n\n", p + 1)) ++rows;
  EXPECT_EQ(rows, 3300u + 0u);
}

TEST(RioPostScript, ReadingIsNotImplemented) {
  EXPECT_EQ(read_page({'%', '!', 'P', 'S'}, kRioTypePS).open_error, kRioNotImplemented);
}

TEST(RioPostScript, GhostscriptDrawsThePictureWhereItBelongs) {
  if (!have_gs()) GTEST_SKIP() << "Ghostscript not installed";
  // 41 columns x 30 rows: single pixels, a one-pixel vertical line, runs touching the
  // edges, random rows.
  std::mt19937 rng(11);
  Page page(30);
  for (int r = 0; r < 30; ++r) {
    Line line;
    if (r % 3 == 0) line.emplace_back(0, 1);
    line.emplace_back(7, 8);  // vertical line at column 7
    int x = 10;
    while (x < 41) {
      const int len = 1 + static_cast<int>(rng() % 6);
      line.emplace_back(x, std::min(41, x + len));
      x += len + 1 + static_cast<int>(rng() % 4);
    }
    page[static_cast<size_t>(r)] = line;
  }
  Written w = write_page(kRioTypePS, 41, page);
  ASSERT_EQ(w.close_result, 0);
  // Odd remainders round down: (2550 - 41) / 2 is 1254, so the picture stays on whole pixels.
  const int tx = (2550 - 41) / 2, ty = (3300 - 30) / 2;
  expect_page(render(w.bytes, false), page, 41, tx, ty);
  expect_page(render(w.bytes, true), page, 41, tx, ty);
}

TEST(RioPostScript, GhostscriptDrawsATallWideImageFromTheTopLeft) {
  if (!have_gs()) GTEST_SKIP() << "Ghostscript not installed";
  Page page(3400);
  // The second run lies past column 2549 and must not show up anywhere on the page.
  for (size_t r = 0; r < page.size(); r += 97) page[r] = {{0, 3}, {2990, 3000}};
  page[3299] = {{5, 6}};
  page[3300] = {{0, 3000}};  // beyond the page: dropped
  Written w = write_page(kRioTypePS, 3000, page);
  EXPECT_EQ(w.warning, kRioBadRows);
  expect_page(render(w.bytes, false), page, 3000, 0, 0);
}
