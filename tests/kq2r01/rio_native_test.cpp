// The native raster header and the type 3 run-record body.
#include <gtest/gtest.h>

#include <cstring>

#include "src/kq2r01/rio/native_header.h"
#include "tests/kq2r01/rio_testing.h"

using namespace riotest;

namespace {

// Company, system and other ids are process-wide and change what the writer puts in the header, so
// they are cleared before and after each test.
class RioNative : public ::testing::Test {
 protected:
  void SetUp() override { rio_reset_header_ids(); }
  void TearDown() override { rio_reset_header_ids(); }
};

// A type 3 header (90 bytes, no extra data) for a page of rows x columns.
Bytes rnl_header(int32_t rows, int32_t columns, uint8_t run_flag = 1, uint8_t major = 2,
                 int32_t header_length = 90) {
  Bytes h(90, 0);
  std::memcpy(h.data(), "VRQ ", 4);
  h[4] = 0;
  h[5] = run_flag;
  h[6] = 2;
  h[7] = major;
  // Stores v high byte first. The cast to unsigned keeps the bit pattern of negative values, so -5
  // rows becomes FF FF FF FB.
  auto put = [&](size_t off, int32_t v) {
    for (int i = 0; i < 4; ++i) h[off + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
  };
  put(10, header_length);
  // Resolutions are in tenths of a dot per inch: 4000 is 400 dpi.
  put(18, 4000);
  put(22, 3000);
  put(26, rows);
  put(30, columns);
  return h;
}

// One run as two 16-bit words: its last column with the page-end bit on top, then its length with
// the line-end bit on top. The first column is last - length + 1. record(15, 16, true, true) gives
// 0x800F and 0x8010, a run over columns 0 to 15 that ends line and page.
Bytes record(int last, int length, bool eol, bool eop = false) {
  return be16({(last & 0x7FFF) | (eop ? 0x8000 : 0), (length & 0x7FFF) | (eol ? 0x8000 : 0)});
}

}  // namespace

TEST_F(RioNative, HeaderFieldsAndLengths) {
  Written w = write_page(kRioTypeRNL, 2000, Page(3000), [](RCB* rcb) {
    Bytes extra(38, 0);
    rio_set_third_party_data(rcb, 38, extra.data());
    rio_set_xres(rcb, 300);
    rio_set_yres(rcb, 400);
  });
  ASSERT_EQ(w.open_error, 0);
  ASSERT_GE(w.bytes.size(), 128u);
  EXPECT_EQ(std::memcmp(w.bytes.data(), "VRQ ", 4), 0);
  EXPECT_EQ(w.bytes[4], 0);  // runs
  EXPECT_EQ(w.bytes[5], 1);  // run-record flag
  EXPECT_EQ(w.bytes[6], 2);
  EXPECT_EQ(w.bytes[7], 2);  // version 2.0
  EXPECT_EQ(w.bytes[8], 0);
  // The header length covers the extra data: 90 + 38 = 128.
  EXPECT_EQ(get32(w.bytes, 10), 128u);
  EXPECT_EQ(get32(w.bytes, 14), 0u);
  EXPECT_EQ(get32(w.bytes, 18), 4000u);  // vertical first
  EXPECT_EQ(get32(w.bytes, 22), 3000u);
  EXPECT_EQ(get32(w.bytes, 26), 3000u);
  EXPECT_EQ(get32(w.bytes, 30), 2000u);
  EXPECT_EQ(w.bytes[37], 1);
  EXPECT_EQ(w.bytes[41], 126);
  EXPECT_EQ(w.bytes[53], 0);
  EXPECT_EQ(w.bytes[54], 0);

  Read r = read_page(w.bytes, 0, 1);
  EXPECT_EQ(r.type, kRioTypeRNL);
  EXPECT_EQ(r.columns, 2000);
  EXPECT_EQ(r.rows, 3000);
  EXPECT_EQ(r.xres, 400.0);  // exchanged on the round trip
  EXPECT_EQ(r.yres, 300.0);
  EXPECT_EQ(r.extra.size(), 38u);
}

TEST_F(RioNative, ZeroResolutionIsWrittenAs200Dpi) {
  Written w = write_page(kRioTypeRNL, 8, Page(1));
  EXPECT_EQ(get32(w.bytes, 18), 2000u);
  EXPECT_EQ(get32(w.bytes, 22), 2000u);
  // Ten times 399.96 is 3999.6, which cutting off the fraction would turn into 3999.
  Written r = write_page(kRioTypeRNL, 8, Page(1), [](RCB* rcb) { rio_set_xres(rcb, 399.96); });
  EXPECT_EQ(get32(r.bytes, 22), 4000u);  // rounded half away from zero
}

TEST_F(RioNative, ProcessWideIdsGoIntoTheHeader) {
  int16_t n = 7;
  EXPECT_EQ(rioGetSystemID(&n), 0);
  char id[8];
  EXPECT_EQ(rioGetCompanyID(id), 0);
  EXPECT_EQ(rioInitHBWHeader(5, 3), 1);
  rioSetPlatformID(2);
  rioSetModuleMajorVersion(4);
  rioSetModuleMinorVersion(27);
  EXPECT_EQ(rioGetSystemID(&n), 1);
  EXPECT_EQ(n, 5);
  Written w = write_page(kRioTypeRNL, 8, Page(1), [](RCB* rcb) {
    // The 0xEE filling shows which of the 38 extra bytes the writer takes for itself: the first
    // four become zero and the last three hold ids, while byte 4 keeps the caller's value.
    Bytes extra(38, 0xEE);
    rio_set_third_party_data(rcb, 38, extra.data());
  });
  EXPECT_EQ(std::memcmp(w.bytes.data(), "HBW ", 4), 0);
  EXPECT_EQ(w.bytes[7], 2);
  EXPECT_EQ(w.bytes[8], 1);
  const uint8_t* x = w.bytes.data() + 90;
  EXPECT_EQ(x[0] | x[1] | x[2] | x[3], 0);
  EXPECT_EQ(x[4], 0xEE);
  // Two ids share a byte, one per hex digit: 0x52 is system 5 and platform 2, 0x34 is the 3 passed
  // to rioInitHBWHeader and module major version 4. The minor version 27 is stored as its decimal
  // digits, 0x27, not as 0x1B.
  EXPECT_EQ(x[35], 0x52);
  EXPECT_EQ(x[36], 0x34);
  EXPECT_EQ(x[37], 0x27);
  Read r = read_page(w.bytes, 0);
  EXPECT_EQ(r.company, "HBW ");
  EXPECT_EQ(r.error, kRioEOP);
}

TEST_F(RioNative, HeaderChecksOnReading) {
  struct Case { const char* what; Bytes file; int32_t error; int32_t warning; };
  Bytes odd_company = cat(rnl_header(1, 8), record(7, 0, true, true));
  std::memcpy(odd_company.data(), "ABC ", 4);
  const Bytes full_header = rnl_header(1, 8);
  Bytes g4_coded = rnl_header(1, 8);
  g4_coded[4] = 2;
  // The huge header length announces about 2 GB of extra data in a 90-byte file, which ends as a
  // short stream. Row and column counts are signed, so -5 is refused and not taken as a huge
  // count.
  const Case cases[] = {
      {"run flag 0", rnl_header(1, 8, 0), kRioBadHeader, 0},
      {"major version 3", rnl_header(1, 8, 1, 3), kRioBadHeader, 0},
      {"negative rows", rnl_header(-5, 8), kRioBadRows, 0},
      {"negative columns", rnl_header(1, -8), kRioBadColumns, 0},
      {"zero columns", rnl_header(1, 0), kRioBadColumns, 0},
      {"huge extra data", rnl_header(1, 8, 1, 2, 0x7FFFFFFF), kRioStreamIO, 0},
      {"truncated header", Bytes(full_header.begin(), full_header.begin() + 40), kRioStreamIO, 0},
      {"unknown company", odd_company, 0, kRioBadHeader},
  };
  for (const Case& c : cases) {
    Read r = read_page(c.file, kRioTypeRNL);
    EXPECT_EQ(r.open_error, c.error) << c.what;
    if (c.error == 0) {
      EXPECT_EQ(r.warning, c.warning) << c.what;
    }
  }
  // A named type must match the coding byte.
  EXPECT_EQ(read_page(g4_coded, kRioTypeRNL).open_error, kRioBadHeader);
}

TEST_F(RioNative, RunRecordsWithLineAndPageBits) {
  // Page runs exclude their end while records name the last column, so {0, 16} becomes last 15,
  // length 16. The run reaches the right edge and carries the line and page bits itself.
  Written full = write_page(kRioTypeRNL, 16, {{{0, 16}}});
  EXPECT_EQ(Bytes(full.bytes.begin() + 90, full.bytes.end()), record(15, 16, true, true));

  // No line is passed in, yet the rows limit of 3 makes the writer fill the page with three blank
  // lines. A blank line is one record of length 0 at the last column, 15.
  Written empty = write_page(kRioTypeRNL, 16, {}, [](RCB* rcb) { rio_set_rows_limit(rcb, 3); });
  EXPECT_EQ(Bytes(empty.bytes.begin() + 90, empty.bytes.end()),
            cat(cat(record(15, 0, true), record(15, 0, true)), record(15, 0, true, true)));

  // The run {6, 9} stops short of the edge, so a zero-length record at column 15 closes line one;
  // the fourth record is the blank second line.
  Written two = write_page(kRioTypeRNL, 16, {{{2, 4}, {6, 9}}, {}});
  EXPECT_EQ(Bytes(two.bytes.begin() + 90, two.bytes.end()),
            cat(cat(record(3, 2, false), record(8, 3, false)),
                cat(record(15, 0, true), record(15, 0, true, true))));
}

TEST_F(RioNative, RoundTripAndEndOfPage) {
  const Page page = {{{0, 1}, {3, 7}, {9, 16}}, {}, {{15, 16}}, {{0, 16}}};
  Written w = write_page(kRioTypeRNL, 16, page);
  EXPECT_EQ(w.close_result, 0);
  Read r = read_page(w.bytes, 0);
  EXPECT_EQ(r.lines, page);
  EXPECT_EQ(r.error, kRioEOP);
  EXPECT_EQ(r.warning, 0);
}

TEST_F(RioNative, WriterClipsAndWarns) {
  // A run past the width is cut at the edge (0x8000000C); a run entirely past it after
  // an edge run ends the line.
  Written w = write_page(kRioTypeRNL, 10, {{{2, 4}, {8, 12}}});
  EXPECT_EQ(w.warning, kRioBadColumns);
  EXPECT_EQ(read_page(w.bytes, 0).lines, (Page{{{2, 4}, {8, 10}}}));
  // More lines than the rows limit: warning, nothing written for them.
  Written extra = write_page(kRioTypeRNL, 10, {{{1, 2}}, {{3, 4}}},
                             [](RCB* rcb) { rio_set_rows_limit(rcb, 1); });
  EXPECT_EQ(extra.warning, kRioBadRows);
  EXPECT_EQ(read_page(extra.bytes, 0).lines, (Page{{{1, 2}}}));
  // A width the 15-bit record columns cannot hold is refused at open.
  EXPECT_EQ(write_page(kRioTypeRNL, 40000, {}).open_error, kRioBadColumns);
  EXPECT_EQ(write_page(kRioTypeRNL, 0, {}).open_error, kRioBadColumns);
}

TEST_F(RioNative, DamagedLinesAreRepaired) {
  struct Case { const char* what; Bytes body; Page lines; int32_t warning; };
  // Traces for 20 columns. Overlap: the records cover 5 to 9 and 8 to 11; the second is moved to
  // 11, one white pixel after the first. Out of order: 2 to 3 lies wholly before 8 to 9 and is
  // dropped. Past width: 17 to 20 loses column 20. Negative start: 2 - 9 + 1 = -6 is raised to 0.
  const Case cases[] = {
      {"overlap", cat(record(9, 5, false), record(11, 4, true, true)), {{{5, 10}, {11, 12}}}, kRioBadData},
      {"out of order", cat(record(9, 2, false), record(3, 2, true, true)), {{{8, 10}}}, kRioBadData},
      {"past width", record(20, 4, true, true), {{{17, 20}}}, kRioBadColumns},
      {"negative start", record(2, 9, true, true), {{{0, 3}}}, kRioBadColumns},
  };
  for (const Case& c : cases) {
    Read r = read_page(cat(rnl_header(1, 20), c.body), kRioTypeRNL);
    ASSERT_EQ(r.open_error, 0) << c.what;
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.warning, c.warning) << c.what;
    EXPECT_EQ(r.error, kRioEOP) << c.what;
  }
}

TEST_F(RioNative, TooManyRecordsInALineStayInsideTheBuffer) {
  // 4 columns hold at most 2 runs; the file gives 5000 single-pixel runs on one line.
  Bytes body;
  for (int i = 0; i < 5000; ++i) append(body, record(i % 4, 1, false));
  body = cat(body, record(3, 0, true, true));
  Read r = read_page(cat(rnl_header(1, 4), body), kRioTypeRNL);
  // ASSERT stops the test before lines[0] is used on an empty result. Which runs survive is left
  // open; only their column range is checked.
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.warning, kRioBadData);
  for (auto [a, e] : r.lines[0]) {
    EXPECT_GE(a, 0);
    EXPECT_LE(e, 4);
  }
}

TEST_F(RioNative, TruncatedBodyIsAStreamError) {
  // The header promises two rows, but the body ends one byte into the second row's record. The
  // complete first line is still delivered before the error.
  Read r = read_page(cat(rnl_header(2, 10), cat(record(3, 2, true), Bytes{0x00})), kRioTypeRNL);
  EXPECT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.error, kRioStreamIO);
}
