// Format type 11 (GIF with its own LZW coder): the bytes written for the format's
// examples, hand-made files for placement, interlace, background and extensions,
// ImageMagick and giftext as judges both ways, and damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "codec_support.h"
#include "rio_testing.h"
#include "src/kq2r01/rio/gif.h"

using namespace riotest;

namespace {

const char* kConvert = "/usr/bin/convert";

// Pairs the flat entries of each sline into half-open runs, so {3, 7, 9, 12} becomes {{3, 7}, {9,
// 12}}. Testing i + 1 instead of size() - 1 keeps an empty line from wrapping around below zero.
Page toPage(const codectest::Picture& p) {
  Page out;
  for (const auto& s : p) {
    Line l;
    for (size_t i = 0; i + 1 < s.size(); i += 2) l.emplace_back(s[i], s[i + 1]);
    out.push_back(l);
  }
  return out;
}

// A file that cannot be opened gives an empty vector, so a missing file shows up later as a failed
// open in the reader under test.
Bytes readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The stream is flushed and closed when the function returns, so an external command started next
// sees the whole file.
void writeFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Low byte first, as GIF stores its numbers: 333 (0x014D) becomes 4D 01.
void le16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Image data of minimum code size 8 that never grows the code width: each pixel is a
// literal 9-bit code, with a clear code every 200 pixels.
Bytes literalData(const std::vector<uint8_t>& pixels) {
  Bytes codes;
  uint32_t acc = 0;
  int bits = 0;
  // Codes are packed from the lowest bit up, and 0 to 7 bits stay in acc between calls. Codes 256
  // and 1 in a row: 256 puts out 00 and leaves one set bit, then 1 lands at bit 1, making 03, with
  // two zero bits left over.
  auto put = [&](int code) {
    acc |= static_cast<uint32_t>(code) << bits;
    bits += 9;
    while (bits >= 8) {
      codes.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (size_t i = 0; i < pixels.size(); ++i) {
    // A decoder adds at most one table entry per code, starting at 258. 200 literals therefore
    // reach no further than entry 457, below the 512 at which codes would become 10 bits wide. The
    // first pass also gives the clear code that opens the data.
    if (i % 200 == 0) put(256);
    put(pixels[i]);
  }
  // 257 is the end code, one above the clear code. The last partial byte is then padded with zero
  // bits.
  put(257);
  if (bits) codes.push_back(static_cast<uint8_t>(acc));
  // The leading 8 is the minimum code size, which fixes 256 and 257 as clear and end codes and 9
  // bits as the first width. After it come sub-blocks of a length byte and at most 255 bytes,
  // closed by a zero length.
  Bytes out{8};
  for (size_t i = 0; i < codes.size(); i += 255) {
    size_t n = std::min<size_t>(255, codes.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<long>(i), codes.begin() + static_cast<long>(i + n));
  }
  out.push_back(0);
  return out;
}

// Builds a whole GIF from its fields; by default the image fills an 8 x 4 screen with background
// index 0. Nothing checks that the fields agree, which is what lets the tests make images that are
// too short or out of place.
struct HandGif {
  std::string version = "89a";
  int width = 8, height = 4, background = 0;
  int left = 0, top = 0, iw = 8, ih = 4;
  bool interlaced = false;
  Bytes extensions;
  std::vector<uint8_t> pixels;  // iw x ih indices
  Bytes bytes() const {
    Bytes b;
    for (char c : "GIF" + version) b.push_back(static_cast<uint8_t>(c));
    le16(b, width);
    le16(b, height);
    b.push_back(0xF7);  // global table of 256 entries
    b.push_back(static_cast<uint8_t>(background));
    b.push_back(0);
    for (int i = 0; i < 256; ++i) b.insert(b.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    b.insert(b.end(), extensions.begin(), extensions.end());
    // The image separator. The extensions stand before it, so a reader has to step over them block
    // by block to arrive here.
    b.push_back(0x2C);
    le16(b, left);
    le16(b, top);
    le16(b, iw);
    le16(b, ih);
    // Bit 0x40 only says that the rows are interlaced: bytes() writes the pixels in the order
    // given, so the caller supplies them in file order.
    b.push_back(interlaced ? 0x40 : 0);
    b = cat(b, literalData(pixels));
    b.push_back(0x3B);
    return b;
  }
};

TEST(CodecGif, OneBlackPixel) {
  Written w = write_page(kRioTypeGIF, 1, Page{{{0, 1}}});
  ASSERT_EQ(w.open_error, 0);
  ASSERT_EQ(w.close_result, 0);
  // 13 bytes of screen header, 48 of colour table (16 entries of 3), 10 of image descriptor, 5 of
  // image data and the trailer.
  ASSERT_EQ(w.bytes.size(), 77u);
  EXPECT_EQ(Bytes(w.bytes.begin(), w.bytes.begin() + 13),
            (Bytes{'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0xB3, 15, 0}));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(w.bytes[13 + 3 * static_cast<size_t>(i)], 16 * i);
  // The image data holds 5-bit codes. Bytes 10 44 read from the lowest bit up give 16 (clear), 0
  // (the black pixel) and 17 (end).
  EXPECT_EQ(Bytes(w.bytes.begin() + 61, w.bytes.end()),
            (Bytes{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 4, 0x02, 0x10, 0x44, 0x00, 0x3B}));
  std::string path = codectest::tempPath("one.gif");
  writeFile(path, w.bytes);
  EXPECT_NE(codectest::runCommand("giftext " + path + " 2>&1").find("terminated normally"), std::string::npos);
  EXPECT_EQ(codectest::runCommand(std::string(kConvert) + " " + path + " -depth 8 gray:- 2>/dev/null"),
            std::string(1, '\0'));
}

TEST(CodecGif, RowsTakenAndRefused) {
  // Height 3 and only 2 rows: the header alone, 72 bytes.
  Written two = write_page(kRioTypeGIF, 10, Page{{{1, 2}}, {}}, [](RCB* rcb) { rio_set_rows_limit(rcb, 3); }, false);
  EXPECT_EQ(two.close_result, 0);
  // 13 + 48 + 10 bytes up to the end of the image descriptor, plus the minimum code size byte. No
  // pixel data has been put out for the two rows.
  EXPECT_EQ(two.bytes.size(), 72u);
  Written four = write_page(kRioTypeGIF, 10, Page(4), [](RCB* rcb) { rio_set_rows_limit(rcb, 3); }, false);
  // The fourth row is refused, and the file still closes properly around the three that fit:
  // asking for five rows below returns exactly three.
  EXPECT_EQ(four.first_write_error, kRioEOP);
  EXPECT_EQ(read_page(four.bytes, 0, 5).lines, Page(3));
  // The unset rows limit is too big for a GIF.
  Written unset = write_page(kRioTypeGIF, 10, Page(1), {}, false);
  EXPECT_EQ(unset.first_write_error, kRioBadData);
}

TEST(CodecGif, ReadsHandMadeFiles) {
  struct Case {
    const char* what;
    HandGif gif;
    Page lines;
    int32_t open_error;
  };
  std::vector<Case> cases;
  {
    HandGif g;  // background 200: index 200 white, everything else black
    g.background = 200;
    // The last pixel has index 255, which is white in the colour table, yet it is expected black:
    // the background index decides what is white, not the colours.
    g.pixels = {200, 0, 0, 200, 200, 200, 7, 7, 200, 200, 200, 200, 200, 200, 200, 200,
                1,   1, 1, 1,   1,   1,   1, 1, 200, 200, 200, 200, 200, 200, 200, 255};
    cases.push_back({"background 200", g, {{{1, 3}, {6, 8}}, {}, {{0, 8}}, {{7, 8}}}, 0});
  }
  {
    HandGif g;  // a 20 x 10 image at (5, 3) on a 40 x 20 screen: a black column per row
    g.width = 40, g.height = 20, g.left = 5, g.top = 3, g.iw = 20, g.ih = 10;
    g.pixels.assign(200, 0);
    for (int y = 0; y < 10; ++y) g.pixels[static_cast<size_t>(y * 20 + y)] = 1;
    Page p(20);
    // The image offset is added to both coordinates: image pixel (2, 2) appears in screen row 5 as
    // the run 7 to 8. Rows 0 to 2 and 13 to 19 lie outside the image and stay white.
    for (int y = 0; y < 10; ++y) p[static_cast<size_t>(3 + y)] = {{5 + y, 6 + y}};
    cases.push_back({"placed image", g, p, 0});
  }
  {
    HandGif g;  // interlaced, height 10: image row i holds a pixel at column i
    g.width = g.iw = 10, g.height = g.ih = 10, g.interlaced = true;
    g.pixels.assign(100, 0);
    for (int i = 0; i < 10; ++i) g.pixels[static_cast<size_t>(i * 10 + i)] = 1;
    // The four passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd
    // from 1. So the third row in the file, with its pixel at column 2, belongs on screen row 4.
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};  // screen row of image row i
    Page p(10);
    for (int i = 0; i < 10; ++i) p[static_cast<size_t>(order[i])] = {{i, i + 1}};
    cases.push_back({"interlaced", g, p, 0});
  }
  {
    HandGif g;  // a graphic control extension with delay 44 (0x2C) and a comment with ','
    // 0x2C is also the image separator, so a reader that searched for that byte instead of
    // following the block lengths would start the image inside an extension.
    g.extensions = {0x21, 0xF9, 4, 0, 44, 0, 0, 0, 0x21, 0xFE, 3, 'a', ',', 'b', 0};
    g.pixels.assign(32, 0);
    g.pixels[9] = 1;
    cases.push_back({"extensions holding 0x2C", g, {{}, {{1, 2}}, {}, {}}, 0});
  }
  {
    HandGif g;  // data ending early: the rows after it are white
    // 12 pixels are one row and a half: the end code comes after column 3 of the second row.
    g.pixels.assign(12, 1);
    cases.push_back({"short data", g, {{{0, 8}}, {{0, 4}}, {}, {}}, 0});
  }
  {
    HandGif g;
    g.version = "88a";
    g.pixels.assign(32, 0);
    cases.push_back({"version 88a", g, {}, kRioBadData});
  }
  {
    HandGif g;
    // Left 1 plus image width 8 needs 9 columns on a screen of 8.
    g.left = 1;
    g.pixels.assign(32, 0);
    cases.push_back({"image beyond the screen", g, {}, kRioBadData});
  }
  {
    HandGif g;
    // Only the screen is this wide; the image keeps its 8 columns. 65535 is 0xFFFF, the value that
    // ends a sline, while the round trips below use 65534.
    g.width = 65535;
    g.pixels.assign(32, 0);
    cases.push_back({"65535 columns", g, {}, kRioBadData});
  }
  for (const Case& c : cases) {
    int32_t orientation = -1;
    // 100 rows are more than any case has, so a good file must end with kRioEOP. The orientation
    // is fetched in the callback because it needs an RCB; -1 would show that it was never set.
    Read r = read_page(c.gif.bytes(), 0, 100, [&](RCB* rcb) { orientation = rio_get_orientation(rcb); });
    EXPECT_EQ(r.open_error, c.open_error) << c.what;
    if (c.open_error != 0) continue;
    EXPECT_EQ(r.type, kRioTypeGIF);
    EXPECT_EQ(r.xres, 400);
    EXPECT_EQ(orientation, 3);
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.error, kRioEOP) << c.what;
  }
}

TEST(CodecGif, ImageMagickReadsOursAndWeReadItsFiles) {
  std::mt19937 rng(61);
  const int w = 333, h = 77;
  codectest::Picture pic = codectest::randomPicture(rng, w, h);
  Written out = write_page(kRioTypeGIF, w, toPage(pic));
  ASSERT_EQ(out.close_result, 0);
  std::string ours = codectest::tempPath("ours.gif");
  writeFile(ours, out.bytes);
  std::string grey = codectest::runCommand(std::string(kConvert) + " " + ours + " -depth 8 gray:- 2>/dev/null");
  // One byte per pixel is expected. Stopping here when the command failed keeps the indexing below
  // inside the string.
  ASSERT_EQ(grey.size(), static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    codectest::Sline s;
    bool black = false;
    for (int x = 0; x < w; ++x) {
      const bool b = static_cast<uint8_t>(grey[static_cast<size_t>(y * w + x)]) < 128;
      // An entry is added at each change of colour, which gives run starts and ends in turn. A run
      // touching the right edge has no change after it, so its end is added after the loop.
      if (b != black) s.push_back(static_cast<uint16_t>(x)), black = b;
    }
    if (black) s.push_back(static_cast<uint16_t>(w));
    ASSERT_EQ(s, pic[static_cast<size_t>(y)]) << "ImageMagick reading ours, row " << y;
  }
  std::string pbm = codectest::tempPath("in.pbm");
  {
    std::ofstream o(pbm, std::ios::binary);
    // Binary PBM has the layout packRow makes: 1 is black, the highest bit is leftmost, and rows
    // are padded to whole bytes.
    o << "P4\n" << w << " " << h << "\n";
    for (const auto& s : pic) {
      auto row = codectest::packRow(s, w);
      o.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
  }
  for (const char* options : {"", "-interlace GIF"}) {
    std::string theirs = codectest::tempPath("theirs.gif");
    codectest::runCommand(std::string(kConvert) + " " + pbm + " " + options + " gif:" + theirs + " 2>&1");
    // One row more than the picture has, so that a surplus row would show in the comparison.
    Read r = read_page(readFile(theirs), 0, h + 1);
    ASSERT_EQ(r.open_error, 0) << options;
    EXPECT_EQ(r.columns, w);
    EXPECT_EQ(r.lines, toPage(pic)) << "reading ImageMagick's " << options;
  }
}

TEST(CodecGif, RoundTripsWideAndTallPages) {
  std::mt19937 rng(67);
  for (auto [w, h] : {std::pair{1, 1}, {2, 300}, {5000, 30}, {65534, 3}}) {
    codectest::Picture pic = codectest::randomPicture(rng, w, h);
    Written out = write_page(kRioTypeGIF, w, toPage(pic));
    ASSERT_EQ(out.close_result, 0);
    Read r = read_page(out.bytes, 0, h + 1);
    EXPECT_EQ(r.lines, toPage(pic)) << w << " x " << h;
  }
}

TEST(CodecGif, DamagedDataStaysInsideTheRows) {
  std::mt19937 rng(71);
  const int w = 300, h = 40;
  Written out = write_page(kRioTypeGIF, w, toPage(codectest::randomPicture(rng, w, h)));
  for (int k = 0; k < 200; ++k) {
    Bytes bad = out.bytes;
    // Every fourth round cuts the file, from the header alone at k = 0 to half the data at k =
    // 100; the others flip one bit. Both leave the first 72 bytes whole, so the damage falls on
    // the coded data or what follows it.
    if (k % 4 == 0) bad.resize(72 + static_cast<size_t>(k) * (bad.size() - 72) / 200);
    else bad[72 + static_cast<size_t>(k * 7919) % (bad.size() - 72)] ^= static_cast<uint8_t>(1u << (k % 8));
    Read r = read_page(bad, 0, h + 1);
    for (const Line& l : r.lines) {
      // Starting at -1 lets the first run begin at column 0. Later runs must start beyond the
      // previous end, so touching runs count as an error too.
      int last = -1;
      for (auto [a, e] : l) {
        ASSERT_LT(last, a);
        ASSERT_LT(a, e);
        ASSERT_LE(e, w);
        last = e;
      }
    }
  }
}

TEST(CodecGif, TwoFilesOpenAtOnceKeepTheirOwnRows) {
  HandGif a, b;
  a.pixels.assign(32, 0);
  a.pixels[0] = 1;
  b.pixels.assign(32, 0);
  b.pixels[31] = 1;
  FILE* fa = file_with(a.bytes());
  FILE* fb = file_with(b.bytes());
  Stream* sa = stream_open(fa, "r");
  Stream* sb = stream_open(fb, "r");
  int32_t ea = 0, eb = 0;
  RCB* ra = rioOpenRead(sa, 0, &ea);
  RCB* rb = rioOpenRead(sb, 0, &eb);
  ASSERT_NE(ra, nullptr);
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(sline_runs(rioReadRasterSline(ra)), (Line{{0, 1}}));
  EXPECT_EQ(sline_runs(rioReadRasterSline(rb)), (Line{}));
  // Skips rows 1 and 2 of b. Its pixel 31 is row 3, column 7, and must appear there although a was
  // read in between.
  rioReadRasterSline(rb), rioReadRasterSline(rb);
  EXPECT_EQ(sline_runs(rioReadRasterSline(rb)), (Line{{7, 8}}));
  // Closed from the top down: the RCBs use the streams, and the streams use the files.
  EXPECT_EQ(rioClose(ra), 0);
  EXPECT_EQ(rioClose(rb), 0);
  stream_close(sa);
  stream_close(sb);
  std::fclose(fa);
  std::fclose(fb);
}

// The path form of the GIF library: it opens and closes the file itself. A page written
// through it is what ImageMagick reads, and it reads the page back row by row.
TEST(CodecGif, PathFormOpensAndClosesItsOwnFile) {
  std::mt19937 rng(67);
  const int w = 150, h = 40;
  codectest::Picture pic = codectest::randomPicture(rng, w, h);
  const std::string path = codectest::tempPath("path.gif");
  GifState* out = gif_open(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->ownsfile, 1);
  // The size has to be known before the header is written, since the header carries it, and the
  // rows follow the header.
  ASSERT_EQ(gif_set_scale(out, w, h), 0);
  ASSERT_EQ(gif_write_header(out), 0);
  for (const auto& row : pic) {
    std::vector<uint16_t> s = codectest::withEnd(row);
    ASSERT_EQ(gif_write_sline(out, reinterpret_cast<const sline*>(s.data())), 0);
  }
  ASSERT_EQ(gif_close(out), 0);  // closes the file: everything is on disk now
  std::string grey = codectest::runCommand(std::string(kConvert) + " " + path + " -depth 8 gray:- 2>/dev/null");
  ASSERT_EQ(grey.size(), static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool black = false;
      const auto& r = pic[static_cast<size_t>(y)];
      // A pixel is black when some run covers it; the end entry is the first white column.
      for (size_t i = 0; i + 1 < r.size(); i += 2) black = black || (x >= r[i] && x < r[i + 1]);
      ASSERT_EQ(static_cast<uint8_t>(grey[static_cast<size_t>(y * w + x)]) < 128, black) << x << "," << y;
    }
  GifState* in = gif_open(path.c_str(), "r");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(gif_read_header(in), 0);
  int32_t gw = 0, gh = 0;
  ASSERT_EQ(gif_get_scale(in, &gw, &gh), 0);
  EXPECT_EQ(gw, w);
  EXPECT_EQ(gh, h);
  for (int y = 0; y < h; ++y) {
    sline* row = nullptr;
    ASSERT_EQ(gif_read_sline(in, &row), 0) << y;
    codectest::Sline got;
    // The closing 0xFFFF reads as -1 through the signed entries of a sline.
    for (int i = 0; row[i] != -1; ++i) got.push_back(static_cast<uint16_t>(row[i]));
    EXPECT_EQ(got, pic[static_cast<size_t>(y)]) << y;
  }
  sline* row = nullptr;
  EXPECT_EQ(gif_read_sline(in, &row), 1) << "after the last row";
  EXPECT_EQ(gif_close(in), 0);
  // Refusals: no path, a mode that is neither reading nor writing, a missing file.
  EXPECT_EQ(gif_open(nullptr, "r"), nullptr);
  EXPECT_EQ(gif_open(path.c_str(), "a"), nullptr);
  EXPECT_EQ(gif_open((path + ".missing").c_str(), "r"), nullptr);
  EXPECT_EQ(gif_close(nullptr), -1);
}

// A link planted at the output's name makes the write open fail; the file it names keeps
// its bytes, and a dangling link creates nothing where it points. A plain name is still
// opened and truncated.
TEST(CodecGif, PathFormNeverWritesThroughALink) {
  const std::string target = codectest::tempPath("link-target.bin");
  const std::string missing = codectest::tempPath("link-missing.bin");
  const std::string link = codectest::tempPath("planted.gif");
  const std::string kept = "bytes that must stay";
  { std::ofstream(target, std::ios::binary) << kept; }
  // Removed first so that the second link really dangles.
  std::remove(missing.c_str());
  for (const std::string& to : {target, missing}) {
    // symlink fails when the name already exists, so what the previous round left has to go.
    std::remove(link.c_str());
    ASSERT_EQ(::symlink(to.c_str(), link.c_str()), 0);
    EXPECT_EQ(gif_open(link.c_str(), "w"), nullptr) << to;
    std::remove(link.c_str());
  }
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
  struct stat st;
  EXPECT_NE(::lstat(missing.c_str(), &st), 0) << "the dangling link created its target";
  GifState* out = gif_open(target.c_str(), "w");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gif_close(out), 0);
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // Nothing was written between open and close, so size 0 can only come from the open discarding
  // the 20 bytes of kept.
  EXPECT_EQ(st.st_size, 0) << "a plain output name is truncated";
  std::remove(target.c_str());
}

}  // namespace
