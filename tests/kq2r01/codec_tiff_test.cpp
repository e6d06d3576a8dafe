// Format type 10 (TIFF through libtiff): what is read and what is refused, the header
// fields, the tags and pixels of written files as tiffinfo and tifftopnm see them, and
// damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "codec_support.h"
#include "rio_testing.h"

using namespace riotest;

namespace {

Bytes readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A TIFF written by libtiff: rows are packed (set bit = 1), bits per sample as given.
Bytes libtiffFile(int w, int h, const std::vector<std::vector<uint8_t>>& rows, uint16_t compression,
                  const std::function<void(TIFF*)>& tags = {}, int bits = 1) {
  codectest::silenceTiff();
  std::string path = codectest::tempPath("in.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
  if (tags) tags(t);
  for (int y = 0; y < h; ++y)
    TIFFWriteScanline(t, const_cast<uint8_t*>(rows[static_cast<size_t>(y)].data()), static_cast<uint32_t>(y), 0);
  TIFFClose(t);
  return readFile(path);
}

std::vector<std::vector<uint8_t>> packed(const codectest::Picture& p, int w) {
  std::vector<std::vector<uint8_t>> rows;
  for (const auto& s : p) rows.push_back(codectest::packRow(s, w));
  return rows;
}

Page toPage(const codectest::Picture& p) {
  Page out;
  for (const auto& s : p) {
    Line l;
    for (size_t i = 0; i + 1 < s.size(); i += 2) l.emplace_back(s[i], s[i + 1]);
    out.push_back(l);
  }
  return out;
}

TEST(CodecTiff, ReadsEveryAcceptedBilevelCoding) {
  std::mt19937 rng(31);
  const int w = 700, h = 45;
  codectest::Picture pic = codectest::randomPicture(rng, w, h);
  for (uint16_t c : {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW, COMPRESSION_CCITTRLE,
                     COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4}) {
    for (uint16_t fill : {FILLORDER_MSB2LSB, FILLORDER_LSB2MSB}) {
      // 45 rows in strips of 16: the last strip holds 13.
      Read r = read_page(libtiffFile(w, h, packed(pic, w), c,
                                     [&](TIFF* t) { TIFFSetField(t, TIFFTAG_FILLORDER, fill); }),
                         0, h + 5);
      ASSERT_EQ(r.open_error, 0) << c << " fill order " << fill;
      EXPECT_EQ(r.type, kRioTypeTIFF);
      EXPECT_EQ(r.columns, w);
      EXPECT_EQ(r.rows, h);
      EXPECT_EQ(r.lines, toPage(pic)) << "compression " << c << " fill order " << fill;
      EXPECT_EQ(r.error, kRioEOP) << c;  // after the last row
    }
  }
}

TEST(CodecTiff, SetBitsAreBlackWhateverThePhotometricValue) {
  // A row of 10 pixels with bytes F0 FF: pairs (0, 4) and (8, 10).
  for (uint16_t photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}) {
    Bytes f = libtiffFile(10, 1, {{0xF0, 0xFF}}, COMPRESSION_NONE,
                          [&](TIFF* t) { TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric); });
    Read r = read_page(f, 0, 1);
    EXPECT_EQ(r.lines, (Page{{{0, 4}, {8, 10}}})) << photometric;
  }
}

TEST(CodecTiff, HeaderFieldsFromTheTags) {
  struct Case {
    const char* what;
    std::function<void(TIFF*)> tags;
    double xres, yres;
    int orientation;
  };
  const Case cases[] = {
      {"no resolution, no orientation", {}, 400, 400, 3},
      {"118 pixels per centimetre",
       [](TIFF* t) {
         TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
         TIFFSetField(t, TIFFTAG_XRESOLUTION, 118.0);
         TIFFSetField(t, TIFFTAG_YRESOLUTION, 118.0);
       },
       299.72, 299.72, 3},
      {"orientation 1, 300 x 200 dpi",
       [](TIFF* t) {
         TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
         TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
         TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0);
       },
       300, 200, 0},
      {"orientation 8", [](TIFF* t) { TIFFSetField(t, TIFFTAG_ORIENTATION, 8); }, 400, 400, 0},
  };
  for (const Case& c : cases) {
    int orientation = -1;
    Read r = read_page(libtiffFile(16, 2, {{0, 0}, {0, 0}}, COMPRESSION_NONE, c.tags), 0, 2,
                       [&](RCB* rcb) { orientation = rio_get_orientation(rcb); });
    ASSERT_EQ(r.open_error, 0) << c.what;
    EXPECT_NEAR(r.xres, c.xres, 1e-3) << c.what;
    EXPECT_NEAR(r.yres, c.yres, 1e-3) << c.what;
    EXPECT_EQ(orientation, c.orientation) << c.what;
  }
}

TEST(CodecTiff, RefusesWhatIsNoSingleBilevelStripImage) {
  std::vector<std::vector<uint8_t>> grey(4, std::vector<uint8_t>(8, 0x80));
  std::vector<std::vector<uint8_t>> wide(1, std::vector<uint8_t>(70000 / 8, 0));
  std::vector<std::vector<uint8_t>> small(40, std::vector<uint8_t>(8, 0x0F));
  Bytes bilevel = libtiffFile(64, 40, small, COMPRESSION_NONE);
  // A tiled copy of the same image, made by tiffcp.
  std::string in = codectest::tempPath("strip.tif"), tiled = codectest::tempPath("tiled.tif");
  writeFile(in, bilevel);
  codectest::runCommand("tiffcp -t -w 16 -l 16 " + in + " " + tiled + " 2>&1");
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"8-bit grey", libtiffFile(8, 4, grey, COMPRESSION_NONE, {}, 8)},
      {"70000 pixels wide", libtiffFile(70000, 1, wide, COMPRESSION_NONE)},
      {"tiled", readFile(tiled)},
      {"II and nothing of a TIFF", {'I', 'I', 0x2A, 0x00, 1, 2, 3}},
      {"deflate compression", libtiffFile(64, 40, small, COMPRESSION_ADOBE_DEFLATE)},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.file.size(), 4u) << c.what;
    Read r = read_page(c.file, 0, 50);
    EXPECT_EQ(r.open_error, kRioBadData) << c.what;
  }
  EXPECT_EQ(read_page(bilevel, 0, 50).open_error, 0);
}

// Where the strips of a file lie: offsets and byte counts as the directory gives them.
struct Strips {
  std::vector<uint64_t> offsets, counts;
};

Strips stripsOf(const Bytes& file) {
  std::string path = codectest::tempPath("strips.tif");
  writeFile(path, file);
  Strips s;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (t == nullptr) return s;
  uint64_t* offsets = nullptr;
  uint64_t* counts = nullptr;
  if (TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) && TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts)) {
    const uint32_t n = TIFFNumberOfStrips(t);
    s.offsets.assign(offsets, offsets + n);
    s.counts.assign(counts, counts + n);
  }
  TIFFClose(t);
  return s;
}

// Rewrites the value for strip `strip` of a strip tag (offsets or byte counts) in the
// directory of a little-endian classic TIFF (the files libtiffFile makes).
void setStripValue(Bytes& file, uint16_t tag, size_t strip, uint32_t value) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(file[at] | file[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const size_t ifd = u32(4);
  const uint32_t entries = u16(ifd);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t e = ifd + 2 + 12 * i;
    if (u16(e) != tag) continue;
    const uint32_t type = u16(e + 2), n = u32(e + 4);
    const size_t width = type == 3 ? 2 : 4;
    const size_t values = n * width <= 4 ? e + 8 : u32(e + 8);
    const size_t at = values + strip * width;
    for (size_t b = 0; b < width; ++b) file[at + b] = static_cast<uint8_t>(value >> (8 * b));
    return;
  }
  ADD_FAILURE() << "no tag " << tag;
}

// What libtiff's own copying tool says about a file (its errors and warnings).
std::string tiffcpSays(const Bytes& file) {
  std::string in = codectest::tempPath("judged.tif"), out = codectest::tempPath("judged-copy.tif");
  writeFile(in, file);
  return codectest::runCommand("tiffcp -c none " + in + " " + out + " 2>&1; echo exit=$?");
}

TEST(CodecTiff, DamagedStripsAreErrorsNotCompletePages) {
  std::mt19937 rng(37);
  const int w = 400, h = 64;
  // Every row drawn afresh, so every row of a strip costs codes and cutting a strip in
  // half loses rows.
  codectest::Picture pic;
  for (int y = 0; y < h; ++y) pic.push_back(codectest::randomPicture(rng, w, 1)[0]);
  const Page whole = toPage(pic);
  // CutShort: the directory gives the strip half its bytes. PastTheEnd: the strip keeps
  // its byte count but starts so near the end of the file that half of it is missing
  // (an uncompressed strip's byte count is recomputed by the library, so only a file
  // that ends early can cut it).
  enum class Damage { Overwrite, FlipBit, CutShort, PastTheEnd };
  struct Case {
    const char* what;
    uint16_t compression;
    Damage damage;
    const char* judge;  // what tiffcp reports for the same file
  };
  const Case cases[] = {
      {"LZW codes beyond the table", COMPRESSION_LZW, Damage::Overwrite, "not yet in table"},
      {"Group 4, a bit flipped", COMPRESSION_CCITTFAX4, Damage::FlipBit, "Line length mismatch"},
      {"Group 4, strip cut short", COMPRESSION_CCITTFAX4, Damage::CutShort, "Premature EO"},
      {"Group 3, a bit flipped", COMPRESSION_CCITTFAX3, Damage::FlipBit, "Line length mismatch"},
      {"Group 3, strip cut short", COMPRESSION_CCITTFAX3, Damage::CutShort, "Premature EO"},
      {"modified Huffman, strip cut short", COMPRESSION_CCITTRLE, Damage::CutShort, "Premature EO"},
      {"LZW, strip cut short", COMPRESSION_LZW, Damage::CutShort, "LZWDecode"},
      {"PackBits, strip cut short", COMPRESSION_PACKBITS, Damage::CutShort, "PackBitsDecode"},
      {"no compression, file ending inside a strip", COMPRESSION_NONE, Damage::PastTheEnd, "Read error"},
      {"PackBits, file ending inside a strip", COMPRESSION_PACKBITS, Damage::PastTheEnd, "Read error"},
  };
  for (const Case& c : cases) {
    Bytes bad = libtiffFile(w, h, packed(pic, w), c.compression);
    ASSERT_EQ(read_page(bad, 0, h).lines, whole) << c.what << ": the sound file reads exactly";
    const Strips s = stripsOf(bad);
    ASSERT_GE(s.offsets.size(), 4u) << c.what;
    // The second strip (rows 16..31) is damaged.
    const size_t from = static_cast<size_t>(s.offsets[1]), n = static_cast<size_t>(s.counts[1]);
    switch (c.damage) {
      case Damage::Overwrite:
        for (size_t i = 0; i < n; ++i) bad[from + i] = 0xFF;
        break;
      case Damage::FlipBit:
        bad[from + n / 3] ^= 0x10;
        break;
      case Damage::CutShort:
        setStripValue(bad, TIFFTAG_STRIPBYTECOUNTS, 1, static_cast<uint32_t>(n / 2));
        break;
      case Damage::PastTheEnd:
        setStripValue(bad, TIFFTAG_STRIPOFFSETS, 1, static_cast<uint32_t>(bad.size() - n / 2));
        break;
    }
    const std::string judge = tiffcpSays(bad);
    EXPECT_NE(judge.find(c.judge), std::string::npos) << c.what << ": tiffcp finds no damage\n" << judge;
    Read r = read_page(bad, 0, h);
    ASSERT_EQ(r.open_error, 0) << c.what;
    EXPECT_EQ(r.error, kRioBadData) << c.what;
    // The rows of the sound first strip come out; the page never completes.
    ASSERT_GE(r.lines.size(), 16u) << c.what;
    EXPECT_LT(r.lines.size(), 32u) << c.what;
    EXPECT_EQ(Page(whole.begin(), whole.begin() + 16), Page(r.lines.begin(), r.lines.begin() + 16)) << c.what;
  }
}

TEST(CodecTiff, WrittenFilesCarryTheTagsAndShowBlackAsBlack) {
  const Page page = {{{0, 4}, {8, 10}}, {}, {{3, 7}}};
  Written w = write_page(kRioTypeTIFF, 10, page, [](RCB* rcb) {
    rio_set_xres(rcb, 300);
    rio_set_yres(rcb, 0);
  });
  ASSERT_EQ(w.open_error, 0);
  ASSERT_EQ(w.close_result, 0);
  ASSERT_EQ(w.stream_close, 1);
  std::string path = codectest::tempPath("ours.tif");
  writeFile(path, w.bytes);
  std::string info = codectest::runCommand("tiffinfo " + path + " 2>&1");
  for (const char* tag : {"Image Width: 10 Image Length: 3", "Bits/Sample: 1",
                          "Compression Scheme: CCITT Group 4", "Photometric Interpretation: min-is-white",
                          "FillOrder: msb-to-lsb", "Orientation: row 0 top, col 0 lhs",
                          "Rows/Strip: 40", "Planar Configuration: single image plane",
                          "Resolution: 300, 200 pixels/inch"})
    EXPECT_NE(info.find(tag), std::string::npos) << tag << "\n" << info;
  // netpbm shows black where we meant black: plain PBM text, 1 = black.
  std::string pbm = codectest::runCommand("tifftopnm " + path + " 2>/dev/null | pnmtoplainpnm");
  EXPECT_NE(pbm.find("1111000011\n0000000000\n0001111000"),
            std::string::npos)
      << pbm;
  // And our own reader gives the lines back.
  EXPECT_EQ(read_page(w.bytes, 0, 3).lines, page);
}

TEST(CodecTiff, RandomPagesRoundTripAndLibtiffReadsThem) {
  std::mt19937 rng(41);
  for (int w : {1, 9, 1000, 13243, 65534}) {
    const int h = 50;
    codectest::Picture pic = codectest::randomPicture(rng, w, h);
    Written out = write_page(kRioTypeTIFF, w, toPage(pic));
    ASSERT_EQ(out.close_result, 0);
    EXPECT_EQ(read_page(out.bytes, 0, h).lines, toPage(pic)) << w;
    std::string path = codectest::tempPath("rt.tif");
    writeFile(path, out.bytes);
    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(t)));
    for (int y = 0; y < h; ++y) {
      ASSERT_GE(TIFFReadScanline(t, row.data(), static_cast<uint32_t>(y), 0), 0);
      ASSERT_EQ(codectest::unpackRow(row.data(), w), pic[static_cast<size_t>(y)]) << w << " " << y;
    }
    // Every strip (the last one part-filled) holds the very bytes libtiff's own coder
    // gives for its rows.
    ASSERT_EQ(TIFFNumberOfStrips(t), 2u);
    for (uint32_t s = 0; s < 2; ++s) {
      std::vector<uint8_t> raw(static_cast<size_t>(TIFFRawStripSize(t, s)));
      ASSERT_EQ(TIFFReadRawStrip(t, s, raw.data(), static_cast<tmsize_t>(raw.size())),
                static_cast<tmsize_t>(raw.size()));
      const codectest::Picture rows(pic.begin() + 40 * s, pic.begin() + std::min<uint32_t>(h, 40 * (s + 1)));
      EXPECT_EQ(raw, codectest::tiffG4Strip(rows, w)) << w << " strip " << s;
    }
    TIFFClose(t);
  }
}

TEST(CodecTiff, AFullDiskIsAStreamError) {
  FILE* f = std::fopen("/dev/full", "w");
  ASSERT_NE(f, nullptr);
  Stream* s = stream_open(f, "w");
  int32_t err = 0;
  RCB* rcb = rioOpenWrite(s, 100, kRioTypeTIFF, &err);
  if (rcb != nullptr) {
    rio_set_rows_limit(rcb, 2);
    for (int y = 0; y < 2; ++y) {
      fill_sline(rio_get_cur_sline(rcb), {{0, 50}});
      rioWriteRasterSline(rcb);
    }
    EXPECT_EQ(rioClose(rcb), kRioStreamIO);
  } else {
    EXPECT_EQ(err, kRioStreamIO);
  }
  stream_close(s);
  std::fclose(f);
}

}  // namespace
