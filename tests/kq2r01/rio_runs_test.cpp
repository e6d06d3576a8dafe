// Run-pair files (type 1), the plain bitmap type (2) and RLC files (type 7).
#include <gtest/gtest.h>

#include "tests/kq2r01/rio_testing.h"

using namespace riotest;

// Checks raster files whose rows are lists of black runs, comparing exact bytes on writing and the
// rows, first error and first warning on reading. Pages go through write_page and read_page over
// temporary files, and read_page stops at the first null row, so even a good page ends with
// kRioEOP as its error. Damaged input is expected either to stop the page with an error or to be
// repaired with kRioBadData as a warning.
TEST(RioRunPairs, BytesAndRoundTrip) {
  Written w = write_page(kRioTypeCR, 10, {{{3, 7}}, {}});
  EXPECT_EQ(w.bytes, (Bytes{0x00, 0x03, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  Read r = read_page(w.bytes, kRioTypeCR);
  EXPECT_EQ(r.lines, (Page{{{3, 7}}, {}}));
  EXPECT_EQ(r.error, kRioEOP);
  // The file holds no width, so the 10 given to the writer is lost and the reader reports its own
  // limit.
  EXPECT_EQ(r.columns, 32767);
  EXPECT_EQ(r.rows, 32767);
}

TEST(RioRunPairs, BadLines) {
  struct Case { const char* what; Bytes file; Page lines; int32_t error; int32_t warning; };
  const Bytes end = {0xFF, 0xFF, 0xFF, 0xFF};
  // Ending inside a line loses that line with kRioUnexpectedEOF, while ending between lines is a
  // normal kRioEOP. A run behind its predecessor is dropped, and one past column 32767 is clipped.
  const Case cases[] = {
      {"truncated pair", {0x00, 0x03, 0x00}, {}, kRioUnexpectedEOF, 0},
      {"truncated line", {0x00, 0x03, 0x00, 0x07}, {}, kRioUnexpectedEOF, 0},
      {"out of order", cat(be16({20, 30, 5, 9}), end), {{{20, 30}}}, kRioEOP, kRioBadData},
      {"past the width", cat(be16({32760, 40000}), end), {{{32760, 32767}}}, kRioEOP, kRioBadData},
      {"empty file", {}, {}, kRioEOP, 0},
  };
  for (const Case& c : cases) {
    Read r = read_page(c.file, kRioTypeCR);
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_EQ(r.warning, c.warning) << c.what;
  }
}

TEST(RioRunPairs, TooManyPairsAreRefused) {
  Bytes file;
  for (int i = 0; i < 20000; ++i) append(file, be16({2 * i, 2 * i + 1}));
  file = cat(file, {0xFF, 0xFF, 0xFF, 0xFF});
  // The page is 32767 columns wide: its buffer holds 16384 pairs, fewer than the line gives.
  Read r = read_page(file, kRioTypeCR, 10);
  EXPECT_EQ(r.error, kRioBadData);
  EXPECT_TRUE(r.lines.empty());
}

TEST(RioPlainBitmap, EveryOperationIsRefused) {
  EXPECT_EQ(read_page({1, 2, 3, 4}, kRioTypeBIT).open_error, kRioNotImplemented);
  EXPECT_EQ(write_page(kRioTypeBIT, 10, {}).open_error, kRioNotImplemented);
}

TEST(RioRlc, RecordBytes) {
  Written w = write_page(kRioTypeRLC, 10, {{{2, 4}, {6, 9}}, {}});
  // After rows and columns, each row is a run count and its runs, mirrored with inclusive ends: in
  // width 10, [6, 9) becomes 10-9=1 and 10-1-6=3, and comes before [2, 4), stored as 6, 7.
  EXPECT_EQ(w.bytes, be16({2, 10, 2, 1, 3, 6, 7, 0}));
  Read r = read_page(w.bytes, kRioTypeRLC);
  EXPECT_EQ(r.lines, (Page{{{2, 4}, {6, 9}}, {}}));
  EXPECT_EQ(r.error, kRioEOP);
  EXPECT_EQ(r.warning, 0);
}

TEST(RioRlc, MissingRowsArePaddedAtTheEnd) {
  // The setup callback runs after write_page has set the limit to 3, so 5 stands and two empty
  // rows are added.
  Written w = write_page(kRioTypeRLC, 10, {{}, {}, {}}, [](RCB* rcb) { rio_set_rows_limit(rcb, 5); });
  EXPECT_EQ(w.bytes, be16({5, 10, 0, 0, 0, 0, 0}));
}

TEST(RioRlc, TouchingRunsAreRepairedWithAWarning) {
  Written w = write_page(kRioTypeRLC, 10, {{{0, 5}, {5, 10}}});
  Read r = read_page(w.bytes, kRioTypeRLC);
  EXPECT_EQ(r.lines, (Page{{{0, 5}, {6, 10}}}));
  EXPECT_EQ(r.warning, kRioBadData);
}

TEST(RioRlc, BadHeadersAndRecords) {
  struct Case { const char* what; Bytes file; int32_t open_error; Page lines; int32_t error; int32_t warning; };
  // Runs are mirrored here too: 8, 30 in width 10 gives end 10-8=2 and a start below zero, clipped
  // to 0.
  const Case cases[] = {
      {"65535 rows", be16({65535, 10}), kRioBadRows, {}, 0, 0},
      {"65535 columns", be16({1, 65535}), kRioBadColumns, {}, 0, 0},
      {"short header", {0x00, 0x01, 0x00}, kRioStreamIO, {}, 0, 0},
      {"empty row", be16({1, 10, 0}), 0, {{}}, kRioEOP, 0},
      {"reversed run", be16({1, 10, 1, 5, 2}), 0, {{}}, kRioEOP, kRioBadData},
      {"run off the row", be16({1, 10, 1, 8, 30}), 0, {{{0, 2}}}, kRioEOP, kRioBadData},
      {"wrong order", be16({1, 10, 2, 6, 7, 1, 3}), 0, {{{6, 9}}}, kRioEOP, kRioBadData},
      {"truncated row", be16({2, 10, 1, 1}), 0, {}, kRioStreamIO, 0},
      {"rows missing", be16({3, 10, 0}), 0, {{}}, kRioStreamIO, 0},
  };
  for (const Case& c : cases) {
    Read r = read_page(c.file, kRioTypeRLC);
    EXPECT_EQ(r.open_error, c.open_error) << c.what;
    if (c.open_error != 0) continue;
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_EQ(r.warning, c.warning) << c.what;
  }
}

TEST(RioRlc, ManyRunsInANarrowRowStayInsideTheBuffer) {
  Bytes file = be16({1, 4, 3000});
  // The starts cycle through 0 to 3, giving far more runs than four columns can hold.
  for (int i = 0; i < 3000; ++i) append(file, be16({i % 4, i % 4}));
  Read r = read_page(file, kRioTypeRLC);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.warning, kRioBadData);
  for (auto [a, e] : r.lines[0]) EXPECT_TRUE(a >= 0 && e <= 4 && a < e);
}

TEST(RioRlc, CloseWarnsAboutMissingRows) {
  FILE* f = file_with(be16({3, 10, 0}));
  Stream* s = stream_open(f, "r");
  int32_t e = 0;
  RCB* rcb = rioOpenRead(s, kRioTypeRLC, &e);
  ASSERT_NE(rioReadRasterSline(rcb), nullptr);
  // Closing through the module's own table lets the warning be read before rioClose; read_page
  // samples warnings too early to see it.
  EXPECT_EQ(rio_ops_rlc.close(rcb), 0);
  EXPECT_EQ(rio_get_warning(rcb), kRioBadRows);
  rioClose(rcb);
  stream_close(s);
  std::fclose(f);
}
