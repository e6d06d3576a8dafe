// Recognition by first bytes, code texts, sline buffer sizes and line repair.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/kq2r01/rio_testing.h"

using namespace riotest;

TEST(RioRecognition, FirstBytesPickTheType) {
  struct Case { Bytes head; int32_t type; int32_t error; int32_t peek; };
  // Four bytes settle the type, unless they are VRQ or HBW with a space or zero; then a fifth
  // selects it: 0, 1, 2 give types 3, 4, 5, and 3 is refused. Input that ends too early is a
  // stream error, and peek is how many bytes had been read by then.
  const Case cases[] = {
      {{'s', 'r', 'c', 'd', 'o'}, 6, 0, 4},
      {{'M', 'M', 0, 42}, 10, 0, 4},
      {{'I', 'I', 'x', 'y'}, 10, 0, 4},
      {{'G', 'I', 'F', '8', '7'}, 11, 0, 4},
      {{0xFF, 0xD8, 0xFF, 0xE0}, 12, 0, 4},
      {{'V', 'R', 'Q', ' ', 2}, 5, 0, 5},
      {{'V', 'R', 'Q', 0, 1}, 4, 0, 5},
      {{'H', 'B', 'W', 0, 0}, 3, 0, 5},
      {{'H', 'B', 'W', ' ', 3}, 0, kRioBadHeader, 5},
      {{'H', 'B', 'W', ' '}, 0, kRioStreamIO, 4},
      {{'A', 'B', 'C', 0}, 0, kRioBadHeader, 4},
      {{'V', 'R', 'Q', 'X', 0}, 0, kRioBadHeader, 4},
      {{0xFF, 0xD8, 0xFE, 0}, 0, kRioBadHeader, 4},
      {{'G', 'I', 'F'}, 0, kRioStreamIO, 3},
      {{}, 0, kRioStreamIO, 0},
  };
  for (const Case& c : cases) {
    FILE* f = file_with(c.head);
    Stream* s = stream_open(f, "r");
    int32_t e = 0;
    RCB* rcb = rio_common_open(&e);
    // The RCB is filled in by hand so that recognition runs alone, without the open of the format
    // it finds.
    rcb->instream = s;
    rcb->reading = 1;
    // Starts at a value no case expects, so a success must really store 0.
    int32_t err = -1;
    EXPECT_EQ(rio_auto_format(rcb, &err), c.type) << c.head.size();
    EXPECT_EQ(err, c.error);
    EXPECT_EQ(rcb->peekcount, c.peek);
    if (c.peek > 0) {
      EXPECT_EQ(std::memcmp(rcb->peek, c.head.data(), static_cast<size_t>(c.peek)), 0);
    }
    rioClose(rcb);
    stream_close(s);
    std::fclose(f);
  }
}

TEST(RioRecognition, RecognisedButRefusedFormats) {
  // JPEG through recognition fails in its open; a GIF, TIFF or CALS file is recognised
  // and refused by its module's row.
  EXPECT_EQ(read_page({0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, 0).open_error, kRioBadData);
  EXPECT_EQ(read_page({'A', 'B', 'C', 0, 0}, 0).open_error, kRioBadHeader);
  EXPECT_EQ(read_page({1, 2, 3}, 0).open_error, kRioStreamIO);
  Written w = write_page(kRioTypeJPEG, 10, {});
  EXPECT_EQ(w.open_error, kRioBadData);
}

TEST(RioTexts, CodesAndErrnos) {
  EXPECT_STREQ(rio_strerror(0), "successful operation");
  EXPECT_STREQ(rio_strerror(kRioEOP), "EOP in input data");
  EXPECT_STREQ(rio_strerror(rio_code(0x8000000Du)), "too many or too few rows");
  EXPECT_STREQ(rio_strerror(rio_code(0x8000000Fu)), "internal or debugging error");
  EXPECT_STREQ(rio_strerror(rio_code(0x80000010u)), "unknown error");
  EXPECT_STREQ(rio_strerror(-5), "unknown error");
  EXPECT_STREQ(rio_strerror(ENOENT), std::strerror(ENOENT));
  rio_perror("nothing printed");
}

TEST(RioSlines, BufferSizes) {
  // Entries are 2 bytes: 1000 columns need 1003 of them, and 70000 need 70005, two more for a
  // segment marker past column 65535. A negative width, or one whose size would overflow int32_t,
  // gives -1.
  EXPECT_EQ(rio_sline_bytes(1000), 2006);
  EXPECT_EQ(rio_sline_bytes(70000), 140010);
  EXPECT_EQ(rio_sline_bytes(-1), -1);
  EXPECT_EQ(rio_sline_bytes(2147483647), -1);
  // Black, white, black in 3 columns: entries 0, 1, 2, 3 and the terminator fit.
  EXPECT_GE(rio_sline_bytes(3) / 2, 6);
}

TEST(RioSlines, AllocationsStartEmptyAndGroup4LayoutHasALeadingPair) {
  int32_t e = 0;
  RCB* rcb = rio_common_open(&e);
  // The buffers are sized from columns, so it must be set before allocating.
  rcb->columns = 1000;
  ASSERT_EQ(rio_allocate_2slines(rcb), 0);
  EXPECT_EQ(rcb->nslines, 2);
  EXPECT_EQ(rcb->slinebytes, 2006);
  EXPECT_EQ(rcb->cursline[0], -1);
  EXPECT_EQ(rcb->prevsline[1], -1);
  ASSERT_EQ(rio_allocate_g4slines(rcb), 0);
  EXPECT_EQ(rcb->g4slines, 1);
  // Two zero entries stand in front of the line, so cursline here does not point at the start of
  // its memory block.
  EXPECT_EQ(rcb->cursline[-2], 0);
  EXPECT_EQ(rcb->cursline[-1], 0);
  EXPECT_EQ(rcb->prevsline[0], -1);
  rioClose(rcb);  // frees the layout with its leading pairs (the sanitizer run checks)

  rcb = rio_common_open(&e);
  rcb->columns = -3;
  EXPECT_EQ(rio_allocate_1sline(rcb), kRioBadColumns);
  EXPECT_EQ(rio_get_error(rcb), kRioBadColumns);
  rioClose(rcb);
}

TEST(RioSlines, NormalizeRepairsRuns) {
  struct Case { Line in; int32_t columns; Line out; };
  // In the first case {20, 30} touches the run before it and moves to 21, {25, 40} starts at 31
  // after the end 30, and {50, 60} is cut at 55. Empty and backward runs such as {5, 5} and {7, 3}
  // go without affecting what follows, so {2, 4} stays.
  const Case cases[] = {
      {{{10, 20}, {20, 30}, {25, 40}, {50, 60}}, 55, {{10, 20}, {21, 30}, {31, 40}, {50, 55}}},
      {{{0, 5}, {5, 10}}, 10, {{0, 5}, {6, 10}}},
      {{{5, 5}, {7, 3}, {2, 4}}, 10, {{2, 4}}},
      {{{60, 70}}, 55, {}},
      {{{1, 2}, {0, 1}, {3, 4}}, 10, {{1, 2}, {3, 4}}},
      {{}, 10, {}},
  };
  for (const Case& c : cases) {
    std::vector<sline> buf(2 * c.in.size() + 2);
    fill_sline(buf.data(), c.in);
    rio_normalize_sline(buf.data(), c.columns);
    EXPECT_EQ(sline_runs(buf.data()), c.out);
  }
}

TEST(RioSlines, NormalizeWritesSegmentMarkersForWideLines) {
  // One run from 70000 to 70010 in a 100000-column line, given with a marker.
  sline buf[8] = {-1, 1, 4465, 4475, -1, -1, 0, 0};
  // The pair -1, 1 puts the following columns in segment 1, and a segment is 65535 wide: 65535 +
  // 4465 = 70000.
  rio_normalize_sline(buf, 100000);
  EXPECT_EQ(sline_runs(buf), (Line{{70000, 70010}}));
  EXPECT_EQ(sline_u(buf[0]), 0xFFFF);
  EXPECT_EQ(buf[1], 1);
  // A marker beyond the width ends the line.
  sline cut[6] = {1, 2, -1, 3, -1, -1};
  // Segment 3 starts at 3 * 65535 = 196605, beyond the 100000 columns.
  rio_normalize_sline(cut, 100000);
  EXPECT_EQ(sline_runs(cut), (Line{{1, 2}}));
}

TEST(RioSlines, BoundedNormalizeStopsAtTheBufferEnd) {
  sline buf[4] = {3, 1, 9, 2};  // no terminator inside the 4 entries
  // The second argument counts entries, not bytes. Both pairs run backward and are dropped, which
  // leaves room for the terminator at the front.
  rio_normalize_sline_bounded(buf, 4, 20);
  EXPECT_EQ(buf[0], -1);
  EXPECT_EQ(buf[1], -1);
}
