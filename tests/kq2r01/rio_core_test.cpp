// Streams and the RCB core: open orders and their failures, first error kept, header
// written once, shared RCBs, stream results.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/kq2r01/rio_testing.h"

using namespace riotest;

// Byte i is i * 7 mod 256, a pattern that repeats only after 256 bytes, so a lost or doubled byte
// at a block edge would show. Only half of the 40000 bytes are read, yet the close leaves the FILE
// at 40000: a caller cannot carry on with the FILE from where its reads stopped.
TEST(RioStream, DeliversBytesAcrossBlocksAndCloseLeavesFileAtEnd) {
  Bytes data(40000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  FILE* f = file_with(data);
  Stream* s = stream_open(f, "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mode, 0);
  Bytes got(20000);
  EXPECT_EQ(stream_read(got.data(), 20000, s), 20000);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
  EXPECT_EQ(stream_close(s), 1);
  EXPECT_EQ(std::ftell(f), 40000);
  std::fclose(f);
}

TEST(RioStream, WritesEverythingAndReportsAFullDisk) {
  FILE* f = std::tmpfile();
  Stream* s = stream_open(f, "w");
  Bytes data(40000, 0xAB);
  EXPECT_EQ(stream_write(data.data(), 40000, s), 40000);
  EXPECT_EQ(stream_close(s), 1);
  // The FILE stays open after stream_close, so its bytes can be read back here, and the test has
  // to close it itself.
  EXPECT_EQ(file_bytes(f), data);
  std::fclose(f);

  // On Linux this device opens normally and refuses the data with a no-space error once it is
  // really written. The failure therefore shows in the result of the close, which is 0 instead of
  // 1.
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  s = stream_open(full, "w");
  stream_write(data.data(), 100, s);  // stays in the buffers until the close
  EXPECT_EQ(stream_close(s), 0);
  std::fclose(full);
}

TEST(RioStream, ReversesTheBitOrderOfBufferedBytes) {
  FILE* f = file_with({0x01, 0x80, 0xF0, 0x35});
  Stream* s = stream_open(f, "r");
  // The reversal works on bytes already in the buffer, so a block has to be loaded first. For
  // example 0x35 is 00110101 and comes out as 10101100, which is 0xAC.
  stream_read_block(s);
  stream_reverse_bit_order(s);
  uint8_t b[4];
  ASSERT_EQ(stream_read(b, 4, s), 4);
  EXPECT_EQ(b[0], 0x80);
  EXPECT_EQ(b[1], 0x01);
  EXPECT_EQ(b[2], 0x0F);
  EXPECT_EQ(b[3], 0xAC);
  stream_close(s);
  std::fclose(f);
}

TEST(RioCore, OpenFailuresLeaveNoRCB) {
  FILE* f = file_with({'G', 'I', 'F', '8', '9', 'a'});
  Stream* in = stream_open(f, "r");
  Stream* out = stream_open(f, "w");
  struct Case { const char* what; RCB* rcb; int32_t error; };
  int32_t e[8] = {};
  // All eight opens run while this table is built, in row order. Row i must write its code to
  // e[i], because the loop below pairs them by index; a new row also needs a larger e.
  const Case cases[] = {
      {"type 11 named", rioOpenRead(in, 11, &e[0]), kRioBadType},
      {"type 12 named", rioOpenRead(in, 12, &e[1]), kRioBadType},
      {"negative type", rioOpenRead(in, -1, &e[2]), kRioBadType},
      {"write stream to read", rioOpenRead(out, 3, &e[3]), kRioBadStream},
      {"read stream to write", rioOpenWrite(in, 10, 3, &e[4]), kRioBadStream},
      {"negative columns", rioOpenWrite(out, -1, 3, &e[5]), kRioBadColumns},
      {"type 2 read", rioOpenRead(in, 2, &e[6]), kRioNotImplemented},
      {"type 13 write", rioOpenWrite(out, 10, 13, &e[7]), kRioBadType},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].rcb, nullptr) << cases[i].what;
    EXPECT_EQ(e[i], cases[i].error) << cases[i].what;
  }
  stream_close(out);
  stream_close(in);
  std::fclose(f);
}

// Without an RCB the operations and limit setters answer kRioBadRCB, while the getters give a
// neutral 0 or null. A 0 from rio_get_error thus does not prove that there is an RCB.
TEST(RioCore, NullRCBAnswers) {
  EXPECT_EQ(rioReadRasterSline(nullptr), nullptr);
  EXPECT_EQ(rioWriteRasterSline(nullptr), kRioBadRCB);
  EXPECT_EQ(rioRotateSline(nullptr), kRioBadRCB);
  EXPECT_EQ(rioClose(nullptr), kRioBadRCB);
  EXPECT_EQ(rio_get_error(nullptr), 0);
  EXPECT_EQ(rio_get_warning(nullptr), 0);
  EXPECT_EQ(rio_get_cur_sline(nullptr), nullptr);
  EXPECT_EQ(rio_get_column_limit(nullptr), 0);
  EXPECT_EQ(rio_set_rows_limit(nullptr, 5), kRioBadRCB);
  EXPECT_EQ(rio_set_column_limit(nullptr, 5), kRioBadRCB);
  rio_clearerr(nullptr);
}

TEST(RioCore, FreshRCBDefaults) {
  // Starting from -1 shows that a successful open itself sets the code to 0.
  int32_t e = -1;
  RCB* rcb = rio_common_open(&e);
  ASSERT_NE(rcb, nullptr);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(rcb->columns, 2147483647);
  EXPECT_EQ(rcb->rows, 2147483647);
  EXPECT_STREQ(rio_get_company(rcb), "VRQ ");
  EXPECT_EQ(rio_get_source_id(rcb), 126);
  EXPECT_EQ(rio_get_orientation(rcb), 0);
  EXPECT_EQ(rio_get_xres(rcb), 0.0);
  EXPECT_STREQ(rio_get_srcdocid(rcb), "NONE");
  EXPECT_STREQ(rio_get_notes(rcb), "NONE");
  EXPECT_EQ(rioClose(rcb), 0);
}

TEST(RioCore, EndOfPageIsStoredAndFirstErrorKept) {
  // Run pairs: one line, then the end of the file.
  Read r = read_page({0x00, 0x01, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}, kRioTypeCR);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.error, kRioEOP);

  // Errors and warnings have separate slots, each keeping its first code until rio_clearerr
  // empties both.
  int32_t e = 0;
  RCB* rcb = rio_common_open(&e);
  rio_store_error(rcb, kRioStreamIO);
  rio_store_error(rcb, kRioBadData);
  EXPECT_EQ(rio_get_error(rcb), kRioStreamIO);
  rio_store_warning(rcb, kRioBadRows);
  rio_store_warning(rcb, kRioBadColumns);
  EXPECT_EQ(rio_get_warning(rcb), kRioBadRows);
  rio_clearerr(rcb);
  EXPECT_EQ(rio_get_error(rcb), 0);
  EXPECT_EQ(rio_get_warning(rcb), 0);
  rioClose(rcb);
}

TEST(RioCore, FailedHeaderIsStoredAndNotRetried) {
  // RLC refuses a rows limit above 65535 in its header; later lines are still encoded.
  Written w = write_page(kRioTypeRLC, 10, {{{1, 2}}, {{3, 4}}},
                         [](RCB* rcb) { rio_set_rows_limit(rcb, 70000); }, false);
  EXPECT_EQ(w.first_write_error, kRioBadRows);
  EXPECT_EQ(w.error, kRioBadRows);
  // No header and no first row (its call failed in the header); the second row's record,
  // then the end of page's empty rows up to the limit.
  ASSERT_EQ(w.bytes.size(), 6u + 2u * 69998u);
  // The failed first row still counts towards the limit, which leaves 70000 - 2 = 69998 empty rows
  // of 2 bytes each. These 8 bytes are the second row's 6-byte record and the first empty row's 0.
  EXPECT_EQ(Bytes(w.bytes.begin(), w.bytes.begin() + 8), be16({1, 6, 6, 0}));
}

TEST(RioCore, SharedRCBCopiesAPageAndClosesOnce) {
  const Page page = {{{0, 3}, {5, 9}}, {}, {{2, 10}}};
  Written src = write_page(kRioTypeRNL, 10, page);
  FILE* in = file_with(src.bytes);
  FILE* out = std::tmpfile();
  Stream* sin = stream_open(in, "r");
  Stream* sout = stream_open(out, "w");
  int32_t e = -1;
  // Input type 0 leaves the format to be found from the data, which the intype check confirms.
  RCB* rcb = rioOpenShared(sin, 0, sout, kRioTypeRNL, &e);
  ASSERT_NE(rcb, nullptr) << std::hex << e;
  EXPECT_EQ(rcb->intype, kRioTypeRNL);
  while (rioReadRasterSline(rcb) != nullptr) {
    ASSERT_EQ(rioWriteRasterSline(rcb), 0);
    rioRotateSline(rcb);
  }
  // The loop stops on any null line, so this code is what tells a finished page from a failed
  // read.
  EXPECT_EQ(rio_get_error(rcb), kRioEOP);
  EXPECT_EQ(rioClose(rcb), 0);
  stream_close(sin);
  // The output must be closed before it is read back, as written bytes may still be in the
  // stream's buffers.
  EXPECT_EQ(stream_close(sout), 1);
  EXPECT_EQ(read_page(file_bytes(out), 0).lines, page);
  std::fclose(in);
  std::fclose(out);
}

TEST(RioCore, WritingOnAReadingRCBIsTheWrongMode) {
  Written src = write_page(kRioTypeRLC, 8, {{{1, 2}}});
  FILE* f = file_with(src.bytes);
  Stream* s = stream_open(f, "r");
  int32_t e = 0;
  RCB* rcb = rioOpenRead(s, kRioTypeRLC, &e);
  ASSERT_NE(rcb, nullptr);
  EXPECT_EQ(rioWriteRasterSline(rcb), kRioWrongMode);
  // This has to come before the next call, which gives the same code, to show that the write
  // stored it.
  EXPECT_EQ(rio_get_error(rcb), kRioWrongMode);
  EXPECT_EQ(rio_set_reverse_bit_order(rcb), kRioWrongMode);
  rioClose(rcb);
  stream_close(s);
  std::fclose(f);
}
