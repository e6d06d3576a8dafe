// The Group 4 line codec: the byte examples of the native format, libtiff as the judge
// in both directions over random drawings, every run length, and damaged bodies.
#include <gtest/gtest.h>

#include <string>

#include "codec_support.h"
#include "src/kq2r01/rio/g4_tables.h"

using namespace codectest;

namespace {

// Writes the first nbits bits as text, most significant bit first, and stops early if the bytes
// run out.
std::string bitString(const std::vector<uint8_t>& bytes, size_t nbits) {
  std::string s;
  for (size_t i = 0; i < nbits && i / 8 < bytes.size(); ++i)
    s += ((bytes[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
  return s;
}

TEST(CodecG4, ThreeWhiteLinesGiveTheBodyBytesInBothBitOrders) {
  Picture white(3);
  // Each white line is one V0 bit, giving 111. Two end-of-line codes of eleven zeros and a one
  // follow, which makes 27 bits, and zeros fill them up to 32: E0 02 00 20. The other order
  // mirrors the bits within each byte, so E0 becomes 07.
  EXPECT_EQ(ourG4(white, 100, false), (std::vector<uint8_t>{0xE0, 0x02, 0x00, 0x20}));
  EXPECT_EQ(ourG4(white, 100, true), (std::vector<uint8_t>{0x07, 0x40, 0x00, 0x04}));
}

TEST(CodecG4, CodesRunsWithMakeupAndTerminatingCodes) {
  struct Case {
    const char* what;
    int columns;
    Sline line;
    const char* bits;
  };
  // The leading 001 is the horizontal mode, and it is followed by a white run and then a black
  // one. A line that starts black therefore needs a white run of 0 first.
  const Case cases[] = {
      // Full-width black on white: horizontal, white 0 (00110101), black 100
      // (make-up 64 0000001111, terminating 36 000011010100).
      {"full width black", 100, {0, 100}, "001" "00110101" "0000001111" "000011010100"},
      // White 2600 = make-up 2560 + terminating 40, then black 100.
      {"white 2600", 2700, {2600, 2700}, "001" "000000011111" "00101001" "0000001111" "000011010100"},
      // Black 5200 = 2 x 2560 + make-up 64 + terminating 16, white 0 first.
      {"black 5200", 5200, {0, 5200},
       "001" "00110101" "000000011111" "000000011111" "0000001111" "0000010111"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> body = ourG4({c.line}, c.columns, false);
    std::string expect = c.bits;
    // Only the start of the body is compared, because the end-of-block code and the fill bits come
    // after the line.
    EXPECT_EQ(bitString(body, expect.size()), expect) << c.what;
    Picture back;
    ASSERT_EQ(ourG4Decode(body, c.columns, 1, &back), 0) << c.what;
    EXPECT_EQ(back[0], c.line) << c.what;
  }
}

TEST(CodecG4, EndOfFacsimileBlockEndsThePage) {
  Picture p = {{3, 9}, {}, {0, 20}};
  std::vector<uint8_t> body = ourG4(p, 20, false);
  // The fill after the end-of-block code brings the body to a multiple of four bytes.
  EXPECT_EQ(body.size() % 4, 0u);
  Picture back;
  // Four lines are asked of a three-line page, so the fourth attempt meets the end-of-block code.
  // The three lines already decoded must remain in the result.
  EXPECT_EQ(ourG4Decode(body, 20, 4, &back), kqrio::kFaxEndOfPage);
  EXPECT_EQ(back, p);
}

TEST(CodecG4, LibtiffDecodesOurBodiesInBothBitOrders) {
  std::mt19937 rng(7);
  // The widths sit on both sides of a byte (7, 8, 9), of 64 (63, 64, 65) and of the longest
  // make-up code (2559, 2560, 2561), where packing and run splitting change.
  const int widths[] = {1, 2, 3, 7, 8, 9, 63, 64, 65, 100, 1728, 2559, 2560, 2561, 4000,
                        6000, 13243, 20000};
  for (int w : widths) {
    for (bool reverse : {false, true}) {
      Picture p = randomPicture(rng, w, 40);
      std::vector<uint8_t> body = ourG4(p, w, reverse);
      Picture judged;
      ASSERT_TRUE(tiffDecodesBody(body, w, 40, reverse, &judged)) << w;
      ASSERT_EQ(judged, p) << "columns " << w << " reverse " << reverse;
    }
  }
}

TEST(CodecG4, WeDecodeLibtiffStrips) {
  std::mt19937 rng(11);
  for (int k = 0; k < 30; ++k) {
    // The first three rounds use widths 1, 2 and 3, which a random choice up to 20000 would hardly
    // hit.
    int w = k < 3 ? k + 1 : std::uniform_int_distribution<int>(1, 20000)(rng);
    Picture p = randomPicture(rng, w, 30, k % 2 ? 0.9 : 0.4);
    std::vector<uint8_t> strip = tiffG4Strip(p, w);
    ASSERT_FALSE(strip.empty());
    Picture ours;
    ASSERT_EQ(ourG4Decode(strip, w, 30, &ours), 0) << w;
    ASSERT_EQ(ours, p) << "columns " << w;
  }
}

TEST(CodecG4, WeDecodeTheStripOfTiffcpCg4) {
  std::mt19937 rng(13);
  const int w = 2999, h = 35;
  Picture p = randomPicture(rng, w, h);
  std::string plain = tempPath("plain.tif"), g4 = tempPath("g4.tif");
  {
    silenceTiff();
    TIFF* t = TIFFOpen(plain.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // All rows go into one strip, and the -r option given to tiffcp below keeps it that way. Each
    // strip is a Group 4 image of its own, so strip 0 holds the whole picture only if there is no
    // second one.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(h));
    for (int y = 0; y < h; ++y) {
      std::vector<uint8_t> row = packRow(p[static_cast<size_t>(y)], w);
      TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(t);
  }
  runCommand("tiffcp -c g4 -r " + std::to_string(h) + " " + plain + " " + g4 + " 2>&1");
  TIFF* t = TIFFOpen(g4.c_str(), "r");
  ASSERT_NE(t, nullptr);
  uint16_t compression = 0;
  TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
  // Confirms that tiffcp really used Group 4 before the raw strip is handed to the decoder.
  EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
  std::vector<uint8_t> raw(static_cast<size_t>(TIFFRawStripSize(t, 0)));
  // Reads the coded bytes as stored, without libtiff decoding them.
  TIFFReadRawStrip(t, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
  TIFFClose(t);
  Picture ours;
  ASSERT_EQ(ourG4Decode(raw, w, h, &ours), 0);
  EXPECT_EQ(ours, p);
}

TEST(CodecG4, EveryRunLengthOfBothColoursRoundTripsThroughLibtiff) {
  // Row L: white L, black L, white rest; and the other way round.
  const int w = 2 * 2700 + 10;
  Picture p;
  // Covers each length up to 200, then every seventh up to 2700, beyond the longest make-up code.
  // The second run of a row ends at 2 * 2700 = 5400 at most, which leaves white before the limit
  // of 5410.
  for (int len = 1; len <= 2700; len += (len < 200 ? 1 : 7)) {
    p.push_back({static_cast<uint16_t>(len), static_cast<uint16_t>(2 * len)});
    p.push_back({0, static_cast<uint16_t>(len)});
    // The empty row gives the next group a white reference line, so the white and black runs of
    // its first row are both coded at full length.
    p.push_back({});
  }
  std::vector<uint8_t> body = ourG4(p, w, false);
  Picture judged;
  ASSERT_TRUE(tiffDecodesBody(body, w, static_cast<int>(p.size()), false, &judged));
  EXPECT_EQ(judged, p);
  Picture ours;
  ASSERT_EQ(ourG4Decode(tiffG4Strip(p, w), w, static_cast<int>(p.size()), &ours), 0);
  EXPECT_EQ(ours, p);
}

TEST(CodecG4, DamagedSlinesAreCodedInsideTheLine) {
  // Entries past the column limit, overlapping and empty runs: the coder clips and
  // joins them, the diagnostic sees each wide entry.
  static std::vector<std::pair<long, long>> seen;
  // The callback captures nothing and can reach the list only because it is static. A static list
  // outlives the test body, so it is cleared for repeated runs.
  seen.clear();
  // The pair 5, 5 is empty and disappears, 10 to 20 and 15 to 30 join into 10 to 30, and 50 to
  // 5000 is clipped to 50 to 100. The closing 0xFFFF pair is neither coded nor reported.
  std::vector<uint16_t> line = {5, 5, 10, 20, 15, 30, 50, 5000, 0xFFFF, 0xFFFF};
  MemSink out;
  kqrio::G4LineEncoder enc;
  enc.bits.attach(&out.sink, false);
  enc.encodeLine(line.data(), line.size(), 100,
                 [](long limit, long entry) { seen.push_back({limit, entry}); });
  enc.finish();
  EXPECT_EQ(seen, (std::vector<std::pair<long, long>>{{100, 5000}}));
  Picture back;
  ASSERT_EQ(ourG4Decode(out.take(), 100, 1, &back), 0);
  EXPECT_EQ(back[0], (Sline{10, 30, 50, 100}));
}

TEST(CodecG4, BadBodiesGiveRioCodes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    int32_t rc;
  };
  // Each body is read as one line of 10 columns below a white reference line. 0x60 begins with
  // 011, a shift from a reference element that a white line does not have. 0x24 0x60 is 001
  // followed by 001000, a white run of 12, two columns too many. A single EOL is enough to end the
  // page.
  const Case cases[] = {
      {"empty input", {}, kqrio::kFaxUnexpectedEof},
      {"uncompressed extension 0000001111", {0x03, 0xC0}, kqrio::kFaxExtension},
      {"other extension 0000001000", {0x02, 0x00}, kqrio::kFaxBadData},
      {"VR1 with no reference element", {0x60}, kqrio::kFaxBadData},
      {"EOL", {0x00, 0x10}, kqrio::kFaxEndOfPage},
      {"horizontal cut off", {0x20}, kqrio::kFaxUnexpectedEof},
      {"horizontal past the column limit", {0x24, 0x60}, kqrio::kFaxBadData},
  };
  for (const Case& c : cases) {
    Picture back;
    EXPECT_EQ(ourG4Decode(c.body, 10, 1, &back), c.rc) << c.what;
  }
}

TEST(CodecG4, TruncatedAndFlippedBodiesNeverOverrun) {
  std::mt19937 rng(5);
  const int w = 3000;
  Picture p = randomPicture(rng, w, 60);
  std::vector<uint8_t> body = ourG4(p, w, false);
  // Takes at most 50 cut points spread evenly over the body, starting with an empty one. A result
  // of 0 would mean that all 60 lines were read from an incomplete body.
  for (size_t cut = 0; cut + 4 < body.size(); cut += body.size() / 50 + 1) {
    std::vector<uint8_t> part(body.begin(), body.begin() + static_cast<long>(cut));
    Picture back;
    int32_t rc = ourG4Decode(part, w, 60, &back);
    EXPECT_TRUE(rc == kqrio::kFaxUnexpectedEof || rc == kqrio::kFaxBadData ||
                rc == kqrio::kFaxEndOfPage)
        << cut;
  }
  for (int k = 0; k < 200; ++k) {
    std::vector<uint8_t> bad = body;
    bad[std::uniform_int_distribution<size_t>(0, bad.size() - 1)(rng)] ^=
        static_cast<uint8_t>(1 << (k % 8));
    Picture back;
    // The return code is ignored because a flipped bit can still give a valid, different picture.
    // The check is that entries rise strictly and stay within the width.
    ourG4Decode(bad, w, 60, &back);
    for (const Sline& s : back) {
      for (size_t i = 0; i < s.size(); ++i) {
        ASSERT_LE(s[i], w);
        if (i > 0) {
          ASSERT_LT(s[i - 1], s[i]);
        }
      }
    }
  }
}

// Decodes rows lines straight into packed rows; the rows start out as garbage and
// each is followed by guard bytes that must stay untouched.
int32_t ourG4DecodeRows(const std::vector<uint8_t>& body, int columns, int rows,
                        std::vector<std::vector<uint8_t>>* out) {
  // One decoder serves all rows, since each line is coded against the one above. The source is
  // attached and the bit buffer reset before the page starts.
  MemSource in(body);
  kqrio::G4LineDecoder dec;
  dec.bits.attach(&in.src);
  dec.bits.reset();
  dec.startPage();
  const size_t nbytes = (static_cast<size_t>(columns) + 7) / 8;
  for (int y = 0; y < rows; ++y) {
    std::vector<uint8_t> row(nbytes + 8, 0xA5);
    const int32_t rc = dec.decodeRow(columns, row.data());
    for (size_t k = nbytes; k < row.size(); ++k) EXPECT_EQ(row[k], 0xA5) << "guard byte written, row " << y;
    // The guard bytes are checked before this return, so a failing row is covered too. Rows
    // decoded earlier stay in out, which is only appended to, so callers must clear it.
    if (rc != 0) return rc;
    row.resize(nbytes);
    out->push_back(row);
  }
  return 0;
}

TEST(CodecG4, PackedRowRoutesMatchTheSlineRoutesAndLibtiff) {
  // Rows decoded straight from libtiff's strips are its rows; rows coded straight give
  // the very bytes the sline route gives, with junk beyond the column limit ignored.
  std::mt19937 rng(17);
  // Many of these widths lie next to multiples of 64, where a row writer that works in whole words
  // changes between full and partial words.
  const int widths[] = {1, 5, 8, 9, 63, 64, 65, 127, 128, 129, 191, 1000, 2561, 4960, 13243, 20000};
  for (int w : widths) {
    for (double density : {0.02, 0.5, 0.97}) {
      Picture p = randomPicture(rng, w, 24, density);
      p.push_back({});
      p.push_back({0, static_cast<uint16_t>(w)});
      p.push_back({static_cast<uint16_t>(w / 3), static_cast<uint16_t>(w - w / 5)});  // whole black words inside
      const int h = static_cast<int>(p.size());
      std::vector<std::vector<uint8_t>> rows;
      const std::vector<uint8_t> strip = tiffG4Strip(p, w);
      for (bool multiply : {false, true}) {  // both ways of writing rows of many runs
        // The call returns the setting it replaces, and that is put back after decoding.
        const bool was = kqrio::faxRowsUseMultiply(multiply);
        rows.clear();
        ASSERT_EQ(ourG4DecodeRows(strip, w, h, &rows), 0) << w;
        kqrio::faxRowsUseMultiply(was);
        for (int y = 0; y < h; ++y)
          ASSERT_EQ(rows[static_cast<size_t>(y)], packRow(p[static_cast<size_t>(y)], w)) << w << " row " << y;
      }

      MemSink out;
      kqrio::G4LineEncoder enc;
      enc.bits.attach(&out.sink, false);
      enc.startPage();
      for (std::vector<uint8_t> row : rows) {
        // Sets the unused bits of the last byte: at width 5 the mask is 0xFF >> 5 = 0x07. The loop
        // variable is a copy, so the decoded rows keep their zeros.
        if (w % 8) row.back() = static_cast<uint8_t>(row.back() | (0xFF >> (w % 8)));
        enc.encodeRow(row.data(), w);
      }
      enc.finish();
      ASSERT_EQ(out.take(), ourG4(p, w, false)) << "columns " << w << " density " << density;
    }
  }
}

// Lines that repeat the line above are coded as one V0 per changing element, and the
// decoder takes such a stretch of V0 codes in one step: libtiff's strips of pictures
// made of repeated lines (runs that reach the column limit, an all-black line, single
// pixels at both ends, lines of more than 64 elements so that a stretch spans refills
// of the bit buffer, and a repeated line with one element moved) decode to its rows.
TEST(CodecG4, RepeatedLinesDecodeAsLibtiffCodesThem) {
  for (int w : {1, 2, 7, 64, 65, 300, 1000}) {
    std::vector<std::vector<uint16_t>> kinds = {
        {},
        {0, static_cast<uint16_t>(w)},
        {static_cast<uint16_t>(w / 2), static_cast<uint16_t>(w)},
        {0, 1},
        {static_cast<uint16_t>(w - 1), static_cast<uint16_t>(w)},
    };
    std::vector<uint16_t> comb, moved;
    // Single black pixels at every third column: width 1000 gives 333 pixels and so 666 changing
    // elements in a line.
    for (int x = 0; x + 1 < w; x += 3) comb.insert(comb.end(), {static_cast<uint16_t>(x), static_cast<uint16_t>(x + 1)});
    kinds.push_back(comb);
    if (comb.size() > 4) {
      moved = comb;
      // At width 64 this is element 21, the end of the pixel at column 30, which moves from 31 to
      // 32.
      moved[comb.size() / 2] = static_cast<uint16_t>(moved[comb.size() / 2] + 1);  // one element moved right
      kinds.push_back(moved);
    }
    // Each ordered pair of kinds adds the lines a, a, b, so every kind is seen repeated and then
    // followed by every kind, itself included. Seven kinds give 49 * 3 = 147 lines.
    Picture p;
    for (const auto& a : kinds)
      for (const auto& b : kinds)
        for (int rep = 0; rep < 3; ++rep) p.push_back(rep < 2 ? a : b);
    const int h = static_cast<int>(p.size());
    std::vector<std::vector<uint8_t>> rows;
    ASSERT_EQ(ourG4DecodeRows(tiffG4Strip(p, w), w, h, &rows), 0) << w;
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(rows[static_cast<size_t>(y)], packRow(p[static_cast<size_t>(y)], w)) << w << " row " << y;
  }
}

TEST(CodecG4, PackedRowDecodingReportsBadBodiesAndKeepsTheRow) {
  const std::vector<std::pair<std::vector<uint8_t>, int32_t>> cases = {
      {{}, kqrio::kFaxUnexpectedEof},
      {{0x03, 0xC0}, kqrio::kFaxExtension},
      {{0x60}, kqrio::kFaxBadData},
      {{0x00, 0x10}, kqrio::kFaxEndOfPage},
      {{0x24, 0x60}, kqrio::kFaxBadData},
  };
  for (const auto& [body, rc] : cases) {
    MemSource in(body);
    kqrio::G4LineDecoder dec;
    dec.bits.attach(&in.src);
    dec.bits.reset();
    dec.startPage();
    // Ten columns need two bytes. The marker values show that a line that fails to decode leaves
    // the caller's row as it was.
    uint8_t row[2] = {0x12, 0x34};
    EXPECT_EQ(dec.decodeRow(10, row), rc);
    EXPECT_EQ(row[0], 0x12);
    EXPECT_EQ(row[1], 0x34);
  }
}

TEST(CodecG4, RunTablesDecodeEveryCodeOfTheirColour) {
  for (int r = 0; r < 64; ++r) {
    auto w = kqrio::kWhiteTermin[r];
    // The tables are indexed by the next 12 bits for white and 13 for black, so a shorter code is
    // moved to the top of the index. White 2 is 0111, four bits, and is found at 7 << 8 = 0x700.
    // The loop covers the 64 terminating codes of each colour.
    auto e = kqrio::g4WhiteRuns[static_cast<size_t>(w.code) << (12 - w.len)];
    EXPECT_EQ(e.run, r);
    EXPECT_EQ(e.len, w.len);
    auto b = kqrio::kBlackTermin[r];
    auto f = kqrio::g4BlackRuns[static_cast<size_t>(b.code) << (13 - b.len)];
    EXPECT_EQ(f.run, r);
    EXPECT_EQ(f.len, b.len);
  }
}

}  // namespace
