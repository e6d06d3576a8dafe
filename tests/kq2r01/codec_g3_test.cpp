// Format type 4 (native header + Group 3 one-dimensional body): the coded lines of the
// format's examples, netpbm's pbmtog3 as the outside writer (both bit orders, with and
// without fill), and damaged bodies.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "codec_support.h"
#include "rio_testing.h"

using namespace riotest;

namespace {

// A native header for a type 4 page; bitorder sets header byte 54.
Bytes g3Header(int columns, int rows, bool lsbFirst) {
  // Type G3 cannot be written, so the header is borrowed from a one-line G4 page and patched. The
  // first 90 bytes are kept and the G4 body is dropped.
  Written w = write_page(kRioTypeG4, columns, Page(1));
  Bytes h(w.bytes.begin(), w.bytes.begin() + 90);
  h[4] = 1;
  h[53] = 0;
  h[54] = lsbFirst ? 1 : 0;
  // The row count is stored most significant byte first in bytes 26 to 29 and replaces the 1 of
  // the borrowed page: 30 rows become 00 00 00 1E.
  for (int i = 0; i < 4; ++i) h[26 + i] = static_cast<uint8_t>(rows >> (24 - 8 * i));
  return h;
}

// Packs from the most significant bit down and fills the last byte with zeros: "10011" gives 0x98.
Bytes bitsToBytes(const std::string& bits) {
  Bytes b((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') b[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  return b;
}

// This is a std::string so that + works in the case table, where the neighbouring literals are
// joined first.
const std::string kEol = "000000000001";

TEST(CodecG3, ReadsTheCodedLinesOfTheFormat) {
  struct Case {
    const char* what;
    std::string bits;
    Page lines;
    int32_t error;  // after the lines
  };
  // The page is 8 columns wide, so the runs of a line must add up to 8: white 2, black 3, white 3
  // gives the one pair (2, 5). An EOL directly after another ends the page before the header's 5
  // rows are reached. White 9 passes the limit by one column, and that line is not delivered.
  const Case cases[] = {
      {"white 2, black 3, white 3", kEol + "0111" "10" "1000" + kEol + kEol, {{{2, 5}}}, kRioEOP},
      {"white 8: an empty line", kEol + "10011" + kEol + kEol, {{}}, kRioEOP},
      {"fill zeros before the first EOL", "0000000" + kEol + "0111" "10" "1000" + kEol + kEol,
       {{{2, 5}}}, kRioEOP},
      {"six EOLs after the last line", kEol + "10011" + kEol + kEol + kEol + kEol + kEol + kEol,
       {{}}, kRioEOP},
      {"black to the edge: white 5, black 3", kEol + "1100" "10" + kEol + kEol, {{{5, 8}}}, kRioEOP},
      {"a line longer than the limit: white 9", kEol + "10100" + kEol, {}, kRioBadColumns},
      {"no EOL before the end", kEol + "0111" "10", {}, kRioUnexpectedEOF},
      {"a code of no colour", kEol + "0111" "0000000011", {}, kRioBadData},
      {"nothing but zeros", "0000000000000000", {}, kRioUnexpectedEOF},
  };
  for (const Case& c : cases) {
    Bytes file = cat(g3Header(8, 5, false), bitsToBytes(c.bits));
    Read r = read_page(file, 0, 5);
    EXPECT_EQ(r.open_error, 0) << c.what;
    EXPECT_EQ(r.type, kRioTypeG4 - 1) << c.what;
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
  }
}

TEST(CodecG3, WritingIsRefused) {
  Written w = write_page(kRioTypeG3, 8, Page(1));
  EXPECT_EQ(w.open_error, kRioNotImplemented);
}

TEST(CodecG3, ReadsWhatPbmtog3Writes) {
  std::mt19937 rng(17);
  struct Flavour {
    const char* options;
    bool lsbFirst;
  };
  // The bit order option and lsbFirst must change together, because the reader learns the order
  // from the header and not from the body.
  const Flavour flavours[] = {{"-nofixedwidth", false},
                              {"-nofixedwidth -reversebits", true},
                              {"-nofixedwidth -align8", false},
                              {"-nofixedwidth -align16 -reversebits", true}};
  for (int w : {1, 7, 100, 1728, 2600, 5000}) {
    for (const Flavour& f : flavours) {
      const int rows = 30;
      codectest::Picture pic = codectest::randomPicture(rng, w, rows);
      std::string pbm = codectest::tempPath("g3.pbm");
      {
        // The enclosing block closes the stream, so the file is complete before pbmtog3 opens it.
        std::ofstream o(pbm, std::ios::binary);
        o << "P4\n" << w << " " << rows << "\n";
        for (const auto& s : pic) {
          auto row = codectest::packRow(s, w);
          o.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
      }
      std::string g3 = codectest::runCommand("pbmtog3 " + std::string(f.options) + " " + pbm + " 2>/dev/null");
      // Error text is discarded, so empty output is the only sign here that pbmtog3 is missing or
      // failed.
      ASSERT_FALSE(g3.empty());
      Bytes file = cat(g3Header(w, rows, f.lsbFirst), Bytes(g3.begin(), g3.end()));
      // The extra line requested makes the reader run into the end of the page, which gives the
      // kRioEOP checked below.
      Read r = read_page(file, 0, rows + 1);
      ASSERT_EQ(r.open_error, 0);
      EXPECT_EQ(r.error, kRioEOP) << w << " " << f.options;
      ASSERT_EQ(r.lines.size(), pic.size()) << w << " " << f.options;
      for (int y = 0; y < rows; ++y) {
        codectest::Sline s;
        for (auto [a, e] : r.lines[y]) {
          s.push_back(static_cast<uint16_t>(a));
          s.push_back(static_cast<uint16_t>(e));
        }
        ASSERT_EQ(s, pic[y]) << "columns " << w << " row " << y << " " << f.options;
      }
    }
  }
}

TEST(CodecG3, CutAndFlippedBodiesStayInsideTheLine) {
  std::mt19937 rng(23);
  const int w = 900;
  codectest::Picture pic = codectest::randomPicture(rng, w, 20);
  std::string pbm = codectest::tempPath("g3cut.pbm");
  {
    std::ofstream o(pbm, std::ios::binary);
    o << "P4\n" << w << " 20\n";
    for (const auto& s : pic) {
      auto row = codectest::packRow(s, w);
      o.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
  }
  std::string g3 = codectest::runCommand("pbmtog3 -nofixedwidth " + pbm + " 2>/dev/null");
  Bytes body(g3.begin(), g3.end());
  for (int k = 0; k < 300; ++k) {
    Bytes bad = body;
    // Every third body is cut, from nothing at k = 0 to half at k = 150. The others have one bit
    // flipped, and the factor 7919 scatters the affected bytes over the body.
    if (k % 3 == 0) bad.resize(bad.size() * static_cast<size_t>(k) / 300);
    else bad[static_cast<size_t>(k * 7919) % bad.size()] ^= static_cast<uint8_t>(1u << (k % 8));
    // The error code is not checked, since a flipped bit may still decode as some other picture.
    // What counts is that delivered runs are in order, not empty and inside the width.
    Read r = read_page(cat(g3Header(w, 20, false), bad), 0, 25);
    for (const Line& l : r.lines) {
      // Starting at -1 lets the first run begin at column 0. Later runs must leave at least one
      // white column after the previous end.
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

}  // namespace
