// Format type 5 (native header + Group 4 body) through the rio layer: the body bytes of
// the header's bit order, round trips, libtiff as the judge of written bodies, the end
// of the page, damaged files and the "debug.out" diagnostic.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <random>

#include "codec_support.h"
#include "rio_testing.h"

using namespace riotest;

namespace {

Page toPage(const codectest::Picture& p) {
  Page out;
  for (const auto& s : p) {
    Line l;
    for (size_t i = 0; i + 1 < s.size(); i += 2) l.emplace_back(s[i], s[i + 1]);
    out.push_back(l);
  }
  return out;
}

// The reverse of toPage, for comparing rows read through the rio layer with a generated picture.
codectest::Picture toPicture(const Page& p) {
  codectest::Picture out;
  for (const Line& l : p) {
    codectest::Sline s;
    for (auto [a, e] : l) {
      s.push_back(static_cast<uint16_t>(a));
      s.push_back(static_cast<uint16_t>(e));
    }
    out.push_back(s);
  }
  return out;
}

// The header states its own length at byte 10, and the body is everything after it. For the files
// written here that is 90 bytes.
Bytes body(const Bytes& file) {
  const uint32_t hlen = get32(file, 10);
  return Bytes(file.begin() + hlen, file.end());
}

TEST(CodecNativeG4, WrittenFileIsLeastSignificantBitFirstAndMarksIt) {
  Written w = write_page(kRioTypeG4, 100, Page(3));
  ASSERT_EQ(w.open_error, 0);
  ASSERT_EQ(w.close_result, 0);
  ASSERT_EQ(w.stream_close, 1);
  ASSERT_EQ(w.bytes.size(), 94u);
  EXPECT_EQ(w.bytes[4], 2);   // coding: Group 4
  EXPECT_EQ(w.bytes[53], 1);  // codec flag
  EXPECT_EQ(w.bytes[54], 1);  // bit order
  // Each blank row equals the white line above it and costs a single 1 bit. Three of them and the
  // end-of-block code (twice eleven zeros and a 1) make E0 02 00 20 with padding, and reversing
  // the bits of each byte gives these four.
  EXPECT_EQ(body(w.bytes), (Bytes{0x07, 0x40, 0x00, 0x04}));
  Read r = read_page(w.bytes, 0, 10);
  EXPECT_EQ(r.type, kRioTypeG4);
  EXPECT_EQ(r.lines, Page(3));
  EXPECT_EQ(r.error, kRioEOP);  // the end-of-facsimile-block ends the page
}

TEST(CodecNativeG4, RandomPagesRoundTripAndLibtiffAgrees) {
  std::mt19937 rng(3);
  for (int w : {1, 2, 3, 31, 500, 2561, 9000, 32767, 65534}) {
    codectest::Picture pic = codectest::randomPicture(rng, w, 25);
    Page page = toPage(pic);
    Written out = write_page(kRioTypeG4, w, page);
    ASSERT_EQ(out.close_result, 0) << w;
    // Exactly 25 rows are asked for, so reading stops before the end-of-block code and the error
    // stays 0 instead of kRioEOP.
    Read back = read_page(out.bytes, kRioTypeG4, 25);
    EXPECT_EQ(back.error, 0) << w;
    EXPECT_EQ(back.columns, w);
    EXPECT_EQ(back.lines, page) << w;
    codectest::Picture judged;
    // libtiff gets the body without the native header, so width, row count and bit order have to
    // be passed in. This catches a coding mistake that our encoder and decoder share.
    ASSERT_TRUE(codectest::tiffDecodesBody(body(out.bytes), w, 25, true, &judged));
    EXPECT_EQ(judged, pic) << w;
  }
}

TEST(CodecNativeG4, ReadsAFileWhoseBodyIsMostSignificantBitFirst) {
  // Header byte 54 = 0: the body is taken as it is (libtiff's own Group 4 strip).
  std::mt19937 rng(9);
  codectest::Picture pic = codectest::randomPicture(rng, 1234, 20);
  Written w = write_page(kRioTypeG4, 1234, Page(1));
  Bytes file(w.bytes.begin(), w.bytes.begin() + 90);
  file[54] = 0;
  // Bytes 26 to 29 are set to 20, the rows of the strip, most significant byte first, because the
  // header was taken from a one-row page.
  file[26] = file[27] = file[28] = 0;
  file[29] = 20;
  Bytes strip = codectest::tiffG4Strip(pic, 1234);
  file.insert(file.end(), strip.begin(), strip.end());
  Read r = read_page(file, kRioTypeG4, 20);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(toPicture(r.lines), pic);
}

TEST(CodecNativeG4, DamagedBodiesAreErrors) {
  Written w = write_page(kRioTypeG4, 300, Page{{{0, 300}}, {{5, 7}}, {{5, 9}, {100, 200}}});
  const Bytes header(w.bytes.begin(), w.bytes.begin() + 90);
  struct Case {
    const char* what;
    Bytes file;
    int32_t error;
  };
  Bytes cut(w.bytes.begin(), w.bytes.begin() + 92);
  Bytes ext = header;
  // 03 C0 starts with the bits 0000001 111, the Group 4 extension code for uncompressed mode. The
  // header marks the body as lowest bit first, so each byte is reversed before it is stored.
  for (uint8_t b : {0x03, 0xC0}) ext.push_back(kqrio::kBitReverse[b]);  // body stored lowest bit first
  const Case cases[] = {
      {"no body at all", header, kRioUnexpectedEOF},
      {"body cut inside the second line", cut, kRioUnexpectedEOF},
      {"uncompressed-mode extension", ext, kRioNoExtension},
  };
  for (const Case& c : cases) {
    Read r = read_page(c.file, 0, 3);
    // The header is whole in every case, so the open succeeds and the error only comes with the
    // rows.
    EXPECT_EQ(r.open_error, 0) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
  }
}

TEST(CodecNativeG4, EntriesBeyondTheColumnLimitGoToDebugOut) {
  char dir[] = "/tmp/kqdebugXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // The diagnostic goes to the current directory, so the test works in a fresh one and changes
  // back before the final comparisons.
  ASSERT_EQ(chdir(dir), 0);
  Written w = write_page(kRioTypeG4, 4000, Page{{{10, 20}, {3000, 5000}}});
  std::ifstream f("debug.out", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A planted symbolic link is not followed.
  ASSERT_EQ(unlink("debug.out"), 0);
  ASSERT_EQ(symlink("elsewhere", "debug.out"), 0);
  // This row also passes the limit and would produce a message; following the link would create
  // the file "elsewhere".
  write_page(kRioTypeG4, 4000, Page{{{10, 5000}}});
  EXPECT_NE(access("elsewhere", F_OK), 0);
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(text,
            "MRB\x88\xb3\x8f\x6b\x83\x47\x83\x89\x81\x5b: colum out of domain ( max colum=4000 ) -> "
            "5000\r\n");
  // The row is kept and only its entry beyond the limit is cut: 5000 becomes 4000.
  Read r = read_page(w.bytes, 0, 1);
  EXPECT_EQ(r.lines, (Page{{{10, 20}, {3000, 4000}}}));
}

}  // namespace
