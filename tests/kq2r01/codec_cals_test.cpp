// Format type 6 (CALS): the header records written and read, ImageMagick as the judge of
// type 1 files both ways, type 2 bodies built by hand from BER items and Group 4 tiles,
// and damaged headers and bodies.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "codec_support.h"
#include "rio_testing.h"
#include "src/kq2r01/rio/cals.h"

using namespace riotest;

namespace {

const char* kConvert = "/usr/bin/convert";

// Pairs up a flat list of changing columns, so {2, 5, 9, 12} becomes the runs (2, 5) and (9, 12).
// The bound i + 1 drops an unpaired last entry, and an empty list gives an empty line, which is a
// white one.
Page toPage(const codectest::Picture& p) {
  Page out;
  for (const auto& s : p) {
    Line l;
    for (size_t i = 0; i + 1 < s.size(); i += 2) l.emplace_back(s[i], s[i + 1]);
    out.push_back(l);
  }
  return out;
}

// Header records are 128 bytes long and counted from 1, so record 9 is bytes 1024 to 1151. Nothing
// is checked here: the file must hold at least 128 * n bytes.
std::string record(const Bytes& file, int n) {
  return std::string(file.begin() + 128 * (n - 1), file.begin() + 128 * n);
}

// A file that cannot be opened gives empty Bytes and no error, so a failed outside program shows
// only in the caller's checks.
Bytes readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The stream is flushed and closed when the function returns, so an outside program or fopen can
// read the whole file straight afterwards.
void writeFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Each row is packed into whole bytes on its own, and the rows follow the text header without
// separators, as P4 requires.
void writePbm(const std::string& path, const codectest::Picture& pic, int w) {
  std::ofstream o(path, std::ios::binary);
  o << "P4\n" << w << " " << pic.size() << "\n";
  for (const auto& s : pic) {
    auto row = codectest::packRow(s, w);
    o.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
}

// A PBM file's picture (P4 as ImageMagick and netpbm write it).
codectest::Picture readPbm(const std::string& text, int* w) {
  codectest::Picture pic;
  size_t p = 0;
  auto word = [&]() {
    while (p < text.size() && (isspace(static_cast<unsigned char>(text[p])) || text[p] == '#')) {
      // A comment is skipped up to its newline, which the next round then skips as a blank.
      if (text[p] == '#') while (p < text.size() && text[p] != '\n') ++p;
      else ++p;
    }
    size_t s = p;
    while (p < text.size() && !isspace(static_cast<unsigned char>(text[p]))) ++p;
    return text.substr(s, p - s);
  };
  // Empty or foreign output returns an empty picture and leaves *w alone, so the caller's
  // comparison fails instead of stoi throwing on missing numbers.
  if (word() != "P4") return pic;
  *w = std::stoi(word());
  int h = std::stoi(word());
  // Exactly one blank separates the height from the pixels. Skipping more would swallow picture
  // bytes that happen to look like blanks, such as 0x20.
  ++p;
  // Rows are padded to a whole byte: 100 columns take 13 bytes. The loop below stops at the last
  // complete row if the data is short.
  const size_t stride = static_cast<size_t>(*w + 7) / 8;
  for (int y = 0; y < h && p + stride <= text.size(); ++y, p += stride)
    pic.push_back(codectest::unpackRow(reinterpret_cast<const uint8_t*>(text.data() + p), *w));
  return pic;
}

TEST(CodecCals, WrittenHeaderRecords) {
  Written w = write_page(kRioTypeCALS, 2480, Page(3508), {}, true);
  ASSERT_EQ(w.open_error, 0);
  ASSERT_EQ(w.close_result, 0);
  // This has to stop the test, because record() slices up to byte 2048 without looking at the
  // size.
  ASSERT_GE(w.bytes.size(), 2048u);
  EXPECT_EQ(w.warning, kRioBadHeader);  // row orientation 0 became 270
  const char* keys[] = {"srcdocid", "dstdocid", "txtfilid", "figid", "srcgph", "doccls"};
  // The key and ": NONE" take strlen + 6 characters and blanks fill the rest: "figid: NONE" is 11
  // characters, followed by 117 blanks.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(record(w.bytes, i + 1), (std::string(keys[i]) + ": NONE").append(128 - strlen(keys[i]) - 6, ' '));
  EXPECT_EQ(record(w.bytes, 7), std::string("rtype: 1").append(120, ' '));
  EXPECT_EQ(record(w.bytes, 8), std::string("rorient: 000,270").append(112, ' '));
  EXPECT_EQ(record(w.bytes, 9), std::string("rpelcnt: 002480,003508").append(106, ' '));
  EXPECT_EQ(record(w.bytes, 10), std::string("rdensty: 0400").append(115, ' '));
  EXPECT_EQ(record(w.bytes, 11), std::string("notes: NONE").append(117, ' '));
  // Blank records 12 to 16 bring the header to 16 * 128 = 2048 bytes, the offset at which the body
  // starts.
  for (int i = 12; i <= 16; ++i) EXPECT_EQ(record(w.bytes, i), std::string(128, ' '));
  // The body: 3508 white lines of V0, then the end-of-facsimile-block, most
  // significant bit first.
  EXPECT_EQ(w.bytes[2048], 0xFF);
}

// Writes one good file, then replaces one record at a time and checks whether the reader refuses
// the file at open or opens it with a warning.
TEST(CodecCals, HeaderValuesAndTheirChecks) {
  Written w = write_page(kRioTypeCALS, 64, Page(2), [](RCB* rcb) {
    rio_set_srcdocid(rcb, "drawing 12");
    rio_set_xres(rcb, 300);
    rio_set_orient_cols(rcb, 90);
    rio_set_orient_rows(rcb, 270);
  });
  const Bytes good = w.bytes;
  // A rec of 0 leaves the file as written. The warning counts only where open_error is 0.
  struct Case {
    const char* what;
    int rec;
    std::string text;
    int32_t open_error, warning;
  };
  // The same code can be an error or a warning: 63 pixels per line opens with kRioBadColumns as
  // its warning, while 70000, 0 or a negative number fails the open with that code.
  const Case cases[] = {
      {"as written", 0, "", 0, 0},
      {"record 2 begins txtfilid", 2, "txtfilid: NONE", kRioBadHeader, 0},
      {"density 250", 10, "rdensty: 0250", 0, kRioBadHeader},
      {"row orientation 0", 8, "rorient: 000,000", 0, kRioBadHeader},
      {"rtype 3", 7, "rtype: 3", kRioBadType, 0},
      {"pixels per line not a multiple of 8", 9, "rpelcnt: 000063,000002", 0, kRioBadColumns},
      {"70000 pixels per line", 9, "rpelcnt: 070000,000002", kRioBadColumns, 0},
      {"no pixels per line", 9, "rpelcnt: 000000,000002", kRioBadColumns, 0},
      {"negative pixels per line", 9, "rpelcnt: -00064,000002", kRioBadColumns, 0},
      {"negative lines", 9, "rpelcnt: 000064,-00002", kRioBadRows, 0},
      {"a number too long", 9, "rpelcnt: 99999999999999999999,2", kRioBadHeader, 0},
      {"one number", 9, "rpelcnt: 000064", kRioBadHeader, 0},
  };
  for (const Case& c : cases) {
    Bytes f = good;
    if (c.rec) {
      std::string r = c.text;
      // Padding to 128 blanks makes the copy overwrite the whole record, so no tail of the old
      // text survives behind a shorter new one.
      r.resize(128, ' ');
      std::copy(r.begin(), r.end(), f.begin() + 128 * (c.rec - 1));
    }
    Read r = read_page(f, 0, 5);
    EXPECT_EQ(r.open_error, c.open_error) << c.what;
    if (c.open_error == 0) {
      EXPECT_EQ(r.warning, c.warning) << c.what;
    }
  }
  std::string srcdocid;
  int32_t oc = 0, orr = 0;
  // The getters need the RCB, so the callback copies their values into locals that outlive the
  // read.
  Read r = read_page(good, 0, 5, [&](RCB* rcb) {
    srcdocid = rio_get_srcdocid(rcb);
    oc = rio_get_orient_cols(rcb);
    orr = rio_get_orient_rows(rcb);
  });
  EXPECT_EQ(r.type, kRioTypeCALS);
  EXPECT_EQ(srcdocid, "drawing 12");
  EXPECT_EQ(oc, 90);
  EXPECT_EQ(orr, 270);
  EXPECT_EQ(r.xres, 300);
  // Only the x resolution was set when writing. The header has a single density number, and it
  // comes back for both directions.
  EXPECT_EQ(r.yres, 300);
  EXPECT_EQ(r.columns, 64);
  EXPECT_EQ(r.rows, 2);
  // Offset 9 * 128 is record 10. A density of 250 draws a warning in the table above, and this
  // checks that the value is nevertheless passed on unchanged in both directions.
  Read d = read_page([&] { Bytes f = good; std::string t = "rdensty: 0250"; t.resize(128, ' ');
                           std::copy(t.begin(), t.end(), f.begin() + 9 * 128); return f; }(), 0, 2);
  EXPECT_EQ(d.xres, 250);
  EXPECT_EQ(d.yres, 250);
}

TEST(CodecCals, ImageMagickReadsOurType1AndWeReadItsFiles) {
  std::mt19937 rng(43);
  // A width of 100 ends its rows in the middle of a byte, while 3000 leaves room for runs above
  // 2560, the longest make-up code.
  for (int w : {100, 3000}) {  // each outside call takes about two seconds
    const int h = 40;
    codectest::Picture pic = codectest::randomPicture(rng, w, h);
    Written out = write_page(kRioTypeCALS, w, toPage(pic));
    ASSERT_EQ(out.close_result, 0);
    std::string cal = codectest::tempPath("ours.cal");
    writeFile(cal, out.bytes);
    // The picture comes back on standard output, so error text is dropped to keep it out of the
    // PBM data.
    std::string pbm = codectest::runCommand(std::string(kConvert) + " CALS:" + cal + " pbm:- 2>/dev/null");
    int pw = 0;
    EXPECT_EQ(readPbm(pbm, &pw), pic) << "ImageMagick reading ours, columns " << w;
    EXPECT_EQ(pw, w);
    // And theirs.
    std::string in = codectest::tempPath("in.pbm"), theirs = codectest::tempPath("theirs.cal");
    writePbm(in, pic, w);
    codectest::runCommand(std::string(kConvert) + " " + in + " CALS:" + theirs + " 2>&1");
    // Asking for one line more than the page has lets a surplus line show up in the comparison
    // below.
    Read r = read_page(readFile(theirs), 0, h + 1);
    ASSERT_EQ(r.open_error, 0) << w;
    EXPECT_EQ(r.type, kRioTypeCALS);
    EXPECT_EQ(r.columns, w);
    EXPECT_EQ(r.lines, toPage(pic)) << "reading ImageMagick's, columns " << w;
  }
}

// BER item: tag byte, length, contents.
Bytes item(uint8_t tag, const Bytes& contents, bool longLength = false) {
  Bytes b{tag};
  const size_t n = contents.size();
  if (n < 128 && !longLength) {
    b.push_back(static_cast<uint8_t>(n));
  } else {
    // 0x84 announces four length bytes, most significant first: 300 bytes of contents are coded 84
    // 00 00 01 2C. With longLength, short contents take this form too.
    b.push_back(0x84);
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
  }
  return cat(b, contents);
}

// The lowest bytes of v, most significant first: be(600, 2) is 02 58. Higher bits are dropped
// silently, so a two-byte width must stay below 65536.
Bytes be(uint32_t v, int bytes) {
  Bytes b;
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

// The tile (tr, tc) of pic as its own Group 4 image.
Bytes tileBody(const codectest::Picture& pic, int w, int tr, int tc) {
  // The last tile across is narrower than 512: at width 1000, tile column 1 covers columns 512 to
  // 1000 and is coded 488 wide.
  const int x0 = tc * 512, x1 = std::min(w, x0 + 512);
  codectest::Picture part;
  for (int y = tr * 512; y < std::min(static_cast<int>(pic.size()), tr * 512 + 512); ++y) {
    codectest::Sline s;
    const auto& row = pic[static_cast<size_t>(y)];
    for (size_t i = 0; i + 1 < row.size(); i += 2) {
      // Clips the run to the tile and counts from the tile's left edge: run 500 to 520 becomes 500
      // to 512 in tile 0 and 0 to 8 in tile 1. A run wholly outside ends up with a >= e and is
      // dropped.
      int a = std::max<int>(row[i], x0), e = std::min<int>(row[i + 1], x1);
      if (a < e) {
        s.push_back(static_cast<uint16_t>(a - x0));
        s.push_back(static_cast<uint16_t>(e - x0));
      }
    }
    part.push_back(s);
  }
  return codectest::ourG4(part, x1 - x0, false);
}

// A type 2 file of pic: our header with rtype 2, then the BER tree.
Bytes cals2File(const codectest::Picture& pic, int w, int extraTiles = 0, int berWidth = -1) {
  // Only the 2048 header bytes are kept, so empty lines will do; their number still matters
  // because it goes into rpelcnt.
  Written hdr = write_page(kRioTypeCALS, w, Page(pic.size()));
  Bytes f(hdr.bytes.begin(), hdr.bytes.begin() + 2048);
  std::string t = "rtype: 2";
  t.resize(128, ' ');
  std::copy(t.begin(), t.end(), f.begin() + 6 * 128);
  const int h = static_cast<int>(pic.size());
  // The size is stated a second time inside the BER tree. A berWidth of 0 or more puts a width
  // there that differs from the header's.
  Bytes size = item(0x31, item(0x22, cat(item(0x80, be(berWidth < 0 ? w : berWidth, 2)),
                                          item(0x81, be(static_cast<uint32_t>(h), 4)))));
  Bytes tiles;
  // Rounds up, so 1000 by 600 takes 2 by 2 tiles. The loops store them left to right, then down,
  // which is the order the tests index them in.
  const int down = (h + 511) / 512, across = (w + 511) / 512;
  for (int tr = 0; tr < down; ++tr)
    for (int tc = 0; tc < across; ++tc) tiles = cat(tiles, item(0x04, tileBody(pic, w, tr, tc), true));
  for (int k = 0; k < extraTiles; ++k) tiles = cat(tiles, item(0x04, {0}));
  return cat(f, item(0x23, cat(size, item(0x30, tiles, true)), true));
}

TEST(CodecCals, ReadsType2TilesRowByRowAcrossTiles) {
  std::mt19937 rng(47);
  const int w = 1000, h = 600;
  codectest::Picture pic = codectest::randomPicture(rng, w, h);
  Bytes file = cals2File(pic, w);
  Read r = read_page(file, 0, h + 5);
  ASSERT_EQ(r.open_error, 0);
  EXPECT_EQ(r.error, kRioEOP);  // the last line is delivered, the read after it ends the page
  ASSERT_EQ(r.lines.size(), static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    // Runs crossing column 512 come as two pairs meeting there: join them to compare.
    Line joined;
    for (auto run : r.lines[static_cast<size_t>(y)]) {
      if (!joined.empty() && joined.back().second == run.first) joined.back().second = run.second;
      else joined.push_back(run);
    }
    ASSERT_EQ(joined, toPage({pic[static_cast<size_t>(y)]})[0]) << "line " << y;
  }
  // 2 x 2 tiles; line 512 starts in the third tile.
  std::string path = codectest::tempPath("t2.cal");
  writeFile(path, file);
  // The test owns the file, and closes the state opened on it first.
  FILE* f = std::fopen(path.c_str(), "rb");
  Cals2State* st = cals2_open(f);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->tiles.size(), 4u);
  while (st->line < 512) ASSERT_EQ(cals2_next(st), 0);
  EXPECT_EQ(st->current, 2u);
  EXPECT_EQ(st->x0, 0);
  cals2_close(st);
  std::fclose(f);
}

TEST(CodecCals, RefusesType2BodiesThatDoNotMatchTheirSize) {
  std::mt19937 rng(53);
  codectest::Picture pic = codectest::randomPicture(rng, 600, 100);
  Bytes good = cals2File(pic, 600);
  struct Case {
    const char* what;
    Bytes file;
    int32_t error;
  };
  Bytes cut = good;
  // The item lengths stay as they were, so they now reach 40 bytes past the end of the file.
  cut.resize(cut.size() - 40);
  Bytes deep(good.begin(), good.begin() + 2048);
  // 0x80 is the BER mark for an unknown length. A hundred items open inside one another and the
  // file ends, so the open must give up with an error.
  for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {0x23, 0x80});
  const Case cases[] = {
      {"one tile too many", cals2File(pic, 600, 1), kRioBadHeader},
      {"BER width differs from rpelcnt", cals2File(pic, 600, 0, 512), kRioBadHeader},
      {"cut short", cut, kRioBadHeader},
      {"no items", Bytes(good.begin(), good.begin() + 2048), kRioBadHeader},
      {"unknown-length nesting and nothing else", deep, kRioBadHeader},
  };
  for (const Case& c : cases) {
    Read r = read_page(c.file, 0, 200);
    EXPECT_EQ(r.open_error, c.error) << c.what;
  }
  // The undamaged file opens, which shows that the refusals above come from the changes made.
  EXPECT_EQ(read_page(good, 0, 200).open_error, 0);
}

TEST(CodecCals, DamagedType1BodiesAreErrors) {
  std::mt19937 rng(59);
  codectest::Picture pic = codectest::randomPicture(rng, 800, 50);
  Written out = write_page(kRioTypeCALS, 800, toPage(pic));
  // Keeps the whole header and half the body, so the damage appears as a read error and not as an
  // open error.
  Bytes cut(out.bytes.begin(), out.bytes.begin() + 2048 + (out.bytes.size() - 2048) / 2);
  Read r = read_page(cut, 0, 50);
  EXPECT_EQ(r.error, kRioUnexpectedEOF);
  Read none = read_page(Bytes(out.bytes.begin(), out.bytes.begin() + 2048), 0, 50);
  EXPECT_EQ(none.error, kRioUnexpectedEOF);
  // 1000 bytes end inside record 8, so here it is the open that fails.
  Read shortHeader = read_page(Bytes(out.bytes.begin(), out.bytes.begin() + 1000), 0, 50);
  EXPECT_EQ(shortHeader.open_error, kRioStreamIO);
}

}  // namespace

namespace {

// The bytes cals2_read gives for tile k until it reports the tile's end.
Bytes readTile(Cals2State* st, size_t k, size_t at_most) {
  Bytes out;
  // Only the tile index is set. The state remembers how far each tile was read, so a later call
  // for the same tile continues there.
  st->current = k;
  uint8_t b = 0;
  while (out.size() < at_most && cals2_read(st, &b) == 0) out.push_back(b);
  return out;
}

}  // namespace

TEST(CodecCals, TileBytesComeFromEachTilesOwnPosition) {
  std::mt19937 rng(61);
  const int w = 1000, h = 600;
  codectest::Picture pic = codectest::randomPicture(rng, w, h);
  const std::string path = codectest::tempPath("bytes.cal");
  writeFile(path, cals2File(pic, w));
  FILE* f = std::fopen(path.c_str(), "rb");
  Cals2State* st = cals2_open(f);
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(st->tiles.size(), 4u);
  std::vector<Bytes> want;
  for (int tr = 0; tr < 2; ++tr)
    for (int tc = 0; tc < 2; ++tc) want.push_back(tileBody(pic, w, tr, tc));
  // Interleaved reads: a few bytes of each tile in turn, so every read but the first of
  // a turn must first go back to where that tile stopped.
  std::vector<Bytes> got(4);
  bool more = true;
  while (more) {
    more = false;
    for (size_t k = 0; k < 4; ++k) {
      Bytes part = readTile(st, k, 7);
      got[k].insert(got[k].end(), part.begin(), part.end());
      // A full 7 bytes means the tile may have more. A tile whose length is a multiple of 7 needs
      // one further turn, which returns nothing.
      more = more || part.size() == 7;
    }
  }
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(got[k], want[k]) << "tile " << k;
  // The marker value shows that failed reads leave the caller's byte alone.
  uint8_t b = 0xAA;
  st->current = 1;
  EXPECT_EQ(cals2_read(st, &b), -1) << "a tile read to its end";
  st->current = 4;
  EXPECT_EQ(cals2_read(st, &b), -1) << "no such tile";
  EXPECT_EQ(b, 0xAA);
  EXPECT_EQ(cals2_read(nullptr, &b), -1);
  cals2_close(st);
  std::fclose(f);
}
