// Cells and records of the transfer buffer: page boundaries of header and data records,
// reading cells back against the plain list of the source elements, the creation header,
// follow-up and extra records, user pattern definitions, failures.
#include <array>

#include "kq/kqvmi.h"
#include "src/kqmlt/trans/transfer_records.h"
#include "tests/kqmlt_trans/model_fakes.h"
#include "tests/kqmlt_trans/trans_fixture.h"

namespace kqtest {
namespace {

struct Written {
  int32_t pos;          // header position in the source model
  int32_t hpos[2], dpos[2];
};

class RecordsTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    kq::trans::forget_own_cells();
    fakes::answers() = fakes::Answers{};
  }

  // Writes the elements `positions` of the current model as one cell.
  std::vector<Written> write_cell(const std::vector<int32_t>& positions, int32_t* cell) {
    EXPECT_EQ(C_trans_mbxmark(cell), 0);
    std::vector<Written> out;
    for (int32_t p : positions) {
      Written w{p, {}, {}};
      int32_t e[2] = {model_.number, p};
      int32_t len = C_mgqry_getdleng(e);
      EXPECT_EQ(C_trans_mbxputel(1, e, w.hpos, w.dpos, nullptr, len), 0);
      out.push_back(w);
    }
    return out;
  }

  // Reads the current cell as the element reader does: header record, data record.
  struct Read {
    int32_t hpos[2], dpos[2];
    int32_t hdr[10];
    std::vector<int32_t> header, data;
  };
  std::vector<Read> read_cell() {
    std::vector<Read> out;
    int32_t hpos[2] = {0, 0}, dpos[2] = {0, 0}, hdr[10], len = 0;
    for (;;) {
      EXPECT_EQ(C_trans_mbxhead(hpos, dpos, hdr, &len), 0);
      if (hpos[0] == 0) break;
      Read r{{hpos[0], hpos[1]}, {dpos[0], dpos[1]}, {}, {}, {}};
      std::memcpy(r.hdr, hdr, sizeof hdr);
      const int32_t* h = page_buffer(1) + (next_word(1) - 1);
      r.header.assign(h, h + 12);
      next_word(1) += 12;
      r.data.resize(static_cast<size_t>(len) + 2);
      EXPECT_EQ(C_trans_mbxgetdt(len + 2, r.data.data()), 0);
      out.push_back(r);
      if (out.size() > 100000) break;
    }
    return out;
  }

  std::vector<int32_t> source_header(int32_t p) {
    std::vector<int32_t> h(&kq_md4h(p), &kq_md4h(p) + 12);
    h[3] = 0;
    return h;
  }
  std::vector<int32_t> source_data(int32_t p) {
    int32_t d = kq_md4h(p + 7);
    if (d == 0) return {2, p};
    return std::vector<int32_t>(&kq_md4d(d), &kq_md4d(d) + kq_md4d(d));
  }

  fakes::Model model_;
};

std::vector<int32_t> words(int32_t n, int32_t seed) {
  std::vector<int32_t> w(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) w[static_cast<size_t>(k)] = seed * 1000 + k;
  return w;
}

// 341 header records fill a page (the last 4 words stay 0); the 342nd starts page 2.
// The same pages in memory and in work files, byte for byte.
TEST_F(RecordsTest, HeaderPageHolds341RecordsInMemoryAndFiles) {
  std::vector<int32_t> pos;
  for (int32_t k = 0; k < 343; ++k) pos.push_back(model_.add(2, 0, 0, words(1, k)));
  std::vector<unsigned char> mem_pages;
  for (const char* proc : {"mem", "file"}) {
    SCOPED_TRACE(proc);
    use_storage(proc);
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    int32_t cell = 0;
    auto w = write_cell(pos, &cell);
    EXPECT_EQ(w[0].hpos[0], 1);
    EXPECT_EQ(w[0].hpos[1], 1);
    EXPECT_EQ(w[340].hpos[0], 1);
    EXPECT_EQ(w[340].hpos[1], 1 + 12 * 340);
    EXPECT_EQ(w[341].hpos[0], 2);
    EXPECT_EQ(w[341].hpos[1], 1);
    EXPECT_EQ(w[342].hpos[1], 13);
    ASSERT_EQ(C_trans_mbxclose(2), 0);
    EXPECT_EQ(iobf2_word(kHpages), 2);
    std::vector<unsigned char> page1;
    if (std::string(proc) == "mem") {
      mem_pages.assign(page_memory(1), page_memory(1) + 2 * kPageBytes);
      page1 = mem_pages;
    } else {
      page1 = read_file(fakes::host_path(sr_name(1)));
      EXPECT_EQ(page1, mem_pages);
      // The same judgement by cmp, on the memory pages dumped to a file.
      fs::path dump = root_ / "memory-pages.bin";
      std::ofstream(dump, std::ios::binary)
          .write(reinterpret_cast<const char*>(mem_pages.data()),
                 static_cast<std::streamsize>(mem_pages.size()));
      std::string cmd = "cmp -s '" + dump.string() + "' '" + fakes::host_path(sr_name(1)) + "'";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    ASSERT_GE(page1.size(), static_cast<size_t>(kPageBytes));
    for (int b = 4092 * 4; b < kPageBytes; ++b) EXPECT_EQ(page1[static_cast<size_t>(b)], 0);
    // GT in the high 16 bits of word 1, as stored.
    EXPECT_EQ(page1[2] | (page1[3] << 8), 2);

    ASSERT_EQ(C_trans_mbxopen(2), 0);
    int32_t rc = 0;
    ASSERT_EQ(C_trans_mbxskip(&rc), 0);
    ASSERT_EQ(rc, 1);
    auto r = read_cell();
    ASSERT_EQ(r.size(), pos.size());
    for (size_t k = 0; k < pos.size(); ++k) {
      EXPECT_EQ(r[k].hpos[0], w[k].hpos[0]);
      EXPECT_EQ(r[k].hpos[1], w[k].hpos[1]);
      EXPECT_EQ(r[k].header, source_header(pos[k])) << k;
      EXPECT_EQ(r[k].data, source_data(pos[k])) << k;
    }
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    discard_all();
  }
}

// A data record of exactly the rest of the page ends it; the next record starts at
// word 1 of the next page; records that span pages read back whole.
TEST_F(RecordsTest, DataRecordThatEndsAPageAndRecordsThatSpanPages) {
  int32_t a = model_.add(2, 0, 0, words(98, 1));      // 100 words: 1 .. 100
  int32_t b = model_.add(2, 0, 0, words(3994, 2));    // 3996 words: 101 .. 4096
  int32_t c = model_.add(2, 0, 0, words(5, 3));       // next page, word 1
  int32_t d = model_.add(2, 0, 0, words(9000, 4));    // spans pages 2 to 4
  int32_t e = model_.add(2, 0, 0, words(0, 5));
  std::vector<int32_t> pos = {a, b, c, d, e};
  std::vector<unsigned char> mem_pages;
  for (const char* proc : {"mem", "file"}) {
    SCOPED_TRACE(proc);
    use_storage(proc);
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    int32_t cell = 0;
    auto w = write_cell({a, b}, &cell);
    EXPECT_EQ(w[1].dpos[0], 1);
    EXPECT_EQ(w[1].dpos[1], 101);
    EXPECT_EQ(next_word(2), 4097);
    EXPECT_EQ(page_number(2), 1);
    auto w2 = write_cell({c, d, e}, &cell);
    EXPECT_EQ(w2[0].dpos[0], 2);
    EXPECT_EQ(w2[0].dpos[1], 1);
    EXPECT_EQ(w2[1].dpos[1], 8);
    ASSERT_EQ(C_trans_mbxclose(2), 0);
    EXPECT_EQ(iobf2_word(kDpages), 4);
    if (std::string(proc) == "mem") {
      mem_pages.assign(page_memory(2), page_memory(2) + 4 * kPageBytes);
    } else {
      EXPECT_EQ(read_file(fakes::host_path(sr_name(2))), mem_pages);
    }
    ASSERT_EQ(C_trans_mbxopen(2), 0);
    int32_t rc = 0;
    std::vector<int32_t> seen;
    for (C_trans_mbxskip(&rc); rc != 0; C_trans_mbxskip(&rc)) {
      for (auto& r : read_cell()) {
        EXPECT_EQ(r.data, source_data(r.data[1]));
        seen.push_back(r.data[1]);
      }
    }
    EXPECT_EQ(seen, pos);
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    discard_all();
  }
}

// Random cells of random records, read back and compared with the plain list of what
// was written: every record comes back whole, in order, in its own cell.
TEST_F(RecordsTest, RandomCellsReadBackAsWritten) {
  uint32_t seed = 20261216;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::vector<std::vector<int32_t>> cells(12);
  for (auto& c : cells) {
    uint32_t n = next(60);
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t shape = next(10);
      int32_t words_n = shape == 0 ? 0 : shape < 8 ? static_cast<int32_t>(next(40))
                                                   : static_cast<int32_t>(next(9000));
      c.push_back(model_.add(2, static_cast<int32_t>(next(256)), 0,
                             words(words_n, static_cast<int32_t>(k))));
    }
  }
  for (const char* proc : {"mem", "file"}) {
    SCOPED_TRACE(proc);
    use_storage(proc);
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    int32_t cell = 0;
    for (auto& c : cells) write_cell(c, &cell);
    ASSERT_EQ(C_trans_mbxclose(2), 0);
    ASSERT_EQ(C_trans_mbxopen(2), 0);
    int32_t rc = 0;
    size_t index = 0;
    for (C_trans_mbxskip(&rc); rc != 0; C_trans_mbxskip(&rc), ++index) {
      ASSERT_LT(index, cells.size());
      auto r = read_cell();
      ASSERT_EQ(r.size(), cells[index].size()) << "cell " << index + 1;
      for (size_t k = 0; k < r.size(); ++k) {
        int32_t p = cells[index][k];
        EXPECT_EQ(r[k].header, source_header(p));
        EXPECT_EQ(r[k].data, source_data(p));
        EXPECT_EQ(r[k].hdr[1], static_cast<int8_t>(C_mgqry_getsgt(std::array<int32_t, 2>{model_.number, p}.data())));
      }
    }
    EXPECT_EQ(index, cells.size());
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    discard_all();
  }
}

// A cell that fills its header page and its data page exactly: the next cell starts at
// word 1 of page 2 in both streams, and the reader loads those pages on entering it.
TEST_F(RecordsTest, CellAfterFullPagesStartsOnTheNextPages) {
  std::vector<int32_t> first, second;
  // 340 records of 10 data words (12 words each, 4080 words) and one of 14 data words
  // (16 words) fill the data page exactly; 341 header records fill the header page.
  for (int32_t k = 0; k < 340; ++k) first.push_back(model_.add(2, 0, 0, words(10, k)));
  first.push_back(model_.add(2, 0, 0, words(14, 999)));
  for (int32_t k = 0; k < 3; ++k) second.push_back(model_.add(3, 0, 0, words(2, k)));
  for (const char* proc : {"mem", "file"}) {
    SCOPED_TRACE(proc);
    use_storage(proc);
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    int32_t cell = 0;
    write_cell(first, &cell);
    EXPECT_EQ(next_word(1), 4093);
    EXPECT_EQ(next_word(2), 4097);
    auto w = write_cell(second, &cell);
    EXPECT_EQ(w[0].hpos[0], 2);
    EXPECT_EQ(w[0].hpos[1], 1);
    EXPECT_EQ(w[0].dpos[0], 2);
    EXPECT_EQ(w[0].dpos[1], 1);
    ASSERT_EQ(C_trans_mbxclose(2), 0);
    ASSERT_EQ(C_trans_mbxopen(2), 0);
    int32_t rc = 0;
    C_trans_mbxskip(&rc);
    EXPECT_EQ(read_cell().size(), first.size());
    EXPECT_EQ(page_number(1), 1);  // the end of cell 1 loads nothing more
    C_trans_mbxskip(&rc);
    auto r = read_cell();
    ASSERT_EQ(r.size(), second.size());
    for (size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k].data, source_data(second[k]));
    EXPECT_EQ(page_number(1), 2);
    EXPECT_EQ(page_number(2), 2);
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    discard_all();
  }
}

TEST_F(RecordsTest, EmptyCellReadsAsEndedAtOnce) {
  int32_t a = model_.add(2, 0, 0, words(4, 1));
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  int32_t cell = 0;
  write_cell({}, &cell);
  write_cell({a}, &cell);
  EXPECT_EQ(iobf2_word(kNcell), 2);
  ASSERT_EQ(C_trans_mbxclose(2), 0);
  ASSERT_EQ(C_trans_mbxopen(2), 0);
  int32_t rc = 0;
  C_trans_mbxskip(&rc);
  EXPECT_TRUE(read_cell().empty());
  C_trans_mbxskip(&rc);
  EXPECT_EQ(read_cell().size(), 1u);
  C_trans_mbxskip(&rc);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
}

// Asking for more data words than the buffer holds ends with a failure, not a hang.
TEST_F(RecordsTest, ReadingPastTheLastDataPageFails) {
  int32_t a = model_.add(2, 0, 0, words(10, 1));
  for (const char* proc : {"mem", "file"}) {
    SCOPED_TRACE(proc);
    use_storage(proc);
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    int32_t cell = 0;
    write_cell({a}, &cell);
    ASSERT_EQ(C_trans_mbxclose(2), 0);
    ASSERT_EQ(C_trans_mbxopen(2), 0);
    std::vector<int32_t> buf(9000);
    EXPECT_EQ(C_trans_mbxgetdt(9000, buf.data()), 205);
    EXPECT_EQ(buf[0], 12);
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    discard_all();
  }
}

TEST(CreationHeader, DecodesSignedFieldsByTheirBytes) {
  struct Case {
    uint32_t w1, w2, w3, w4, w5;
    int32_t expect[10];
  };
  const Case cases[] = {
      // GT 2, SUBGT 3, LW 4; END1 5, END2 6; LS 7, COLOR 8.
      {0x00020304, 0x05060000, 0x00080007, 0, 1, {2, 3, 1, 7, 4, 8, 5, 6, 0, 1}},
      // SUBGT 0x80 with LW 0 and with LW 1: both -128.
      {0x00028000, 0, 0, 0, 0, {2, -128, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0x00028001, 0, 0, 0, 0, {2, -128, 0, 0, 1, 0, 0, 0, 0, 0}},
      // SUBGT 0xFF with LW 0xFF; END1 0xFF with END2 5: -1 each.
      {0x0002FFFF, 0xFF050000, 0, 0, 0, {2, -1, 0, 0, 255, 0, -1, 5, 0, 0}},
      // Negative GT, LS and COLOR; work word and status bits as they stand.
      {0xFFFE0000, 0, 0xFFFDFFFC, 1234, 0x80000006u,
       {-2, 0, 0, -4, 0, -3, 0, 0, 1234, static_cast<int32_t>(0x80000006u)}},
  };
  for (const Case& c : cases) {
    int32_t rec[12] = {static_cast<int32_t>(c.w1), static_cast<int32_t>(c.w2),
                       static_cast<int32_t>(c.w3), static_cast<int32_t>(c.w4),
                       static_cast<int32_t>(c.w5)};
    int32_t hdr[10];
    kq::trans::decode_header_record(rec, hdr);
    EXPECT_EQ(std::vector<int32_t>(hdr, hdr + 10), std::vector<int32_t>(c.expect, c.expect + 10))
        << std::hex << c.w1;
  }
}

// Word 4 carries the source position of sets (sub types outside 25..29) and of
// elements whose set record names such a set; 0 for everything else.
TEST_F(RecordsTest, Word4NamesElementsTheReaderReLinks) {
  int32_t set3 = model_.add_set(3012, 3);
  int32_t set27 = model_.add_set(3012, 27);
  int32_t part = model_.add(3031, 0, 0, words(2, 3));
  int32_t line = model_.add(2, 0, 0, words(2, 4));
  int32_t member = model_.add(2, 0, 0, words(2, 5));
  int32_t member27 = model_.add(2, 0, 0, words(2, 6));
  model_.add_member(set3, member);
  model_.add_member(set27, member27);
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  int32_t cell = 0;
  auto w = write_cell({set3, set27, part, line, member, member27}, &cell);
  const int32_t expect[] = {set3, 0, part, 0, member, 0};
  for (size_t k = 0; k < w.size(); ++k) {
    EXPECT_EQ(page_buffer(1)[w[k].hpos[1] - 1 + 3], expect[k]) << k;
  }
  ASSERT_EQ(C_trans_mbxclose(1), 0);
}

// Attribute and set records: the kind bit in the first word; a set record larger than
// the 600-word scratch record is written whole and leaves the block untouched.
TEST_F(RecordsTest, FollowUpRecordsCarryTheirKindBit) {
  int32_t line = model_.add(2, 0, 0, words(2, 1));
  int32_t attr = model_.add_attribute(line, 5, "ABCDEFG");
  int32_t small = model_.add_set(3012, 3);
  model_.add_member(small, model_.add(2, 0, 0, words(1, 2)));
  model_.add_member(small, model_.add(2, 0, 0, words(1, 3)));
  int32_t big = model_.add_set(3012, 3);
  for (int32_t k = 0; k < 697; ++k) model_.add_member(big, model_.add(1, 0, 0, {}));
  const int32_t small_e[2] = {model_.number, small}, big_e[2] = {model_.number, big};
  int32_t small_idx = C_mgqry_getstptr(small_e), big_idx = C_mgqry_getstptr(big_e);
  const int32_t small_size = kq_md4d(small_idx), big_size = kq_md4d(big_idx);
  ASSERT_LE(small_size, 600);
  ASSERT_GT(big_size, 600);  // more than the scratch record holds
  std::vector<int32_t> before_h = model_.header_words(), before_d = model_.data_words();

  ASSERT_EQ(C_trans_mbxopen(1), 0);
  int32_t cell = 0;
  write_cell({line}, &cell);
  int32_t e[2] = {model_.number, attr}, hp[2], dp[2];
  int32_t attr_size = kq_md4d(C_mgqry_getdtptr(e));
  int32_t start = next_word(2);
  ASSERT_EQ(C_trans_mbxputel(2, e, hp, dp, nullptr, 0), 0);
  EXPECT_EQ(dp[1], start);
  EXPECT_EQ(static_cast<uint32_t>(page_buffer(2)[start - 1]),
            0x80000000u | static_cast<uint32_t>(attr_size));
  EXPECT_EQ(iobf2_word(kScrlen), attr_size);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(page_buffer(2) + start - 1) + 16, "ABCDEFG", 7), 0);

  iobf2_word(kScridx) = small_idx;
  start = next_word(2);
  ASSERT_EQ(C_trans_mbxputel(3, e, hp, dp, nullptr, 0), 0);
  EXPECT_EQ(static_cast<uint32_t>(page_buffer(2)[start - 1]),
            0x40000000u | static_cast<uint32_t>(small_size));
  EXPECT_EQ(page_buffer(2)[start + 1], 3);  // the entry count: member 0 and two members

  // Sentinels after the scratch record: the parts-transfer flag and the stream records.
  std::vector<unsigned char> tail(iobf2_bytes() + kPafl, iobf2_bytes() + kIobf2Size);
  std::vector<int32_t> scr(&iobf2_word(kScrrec), &iobf2_word(kScrrec) + kScrrecWords);
  iobf2_word(kScridx) = big_idx;
  start = next_word(2);
  ASSERT_EQ(C_trans_mbxputel(3, e, hp, dp, nullptr, 0), 0);
  EXPECT_EQ(std::vector<unsigned char>(iobf2_bytes() + kPafl, iobf2_bytes() + kIobf2Size), tail);
  EXPECT_EQ(std::vector<int32_t>(&iobf2_word(kScrrec), &iobf2_word(kScrrec) + kScrrecWords), scr);
  EXPECT_EQ(static_cast<uint32_t>(page_buffer(2)[start - 1]),
            0x40000000u | static_cast<uint32_t>(big_size));
  EXPECT_EQ(page_buffer(2)[start + 1], 698);  // member 0 and 697 members
  EXPECT_EQ(page_buffer(2)[start - 1 + big_size - 1], kq_md4d(big_idx + big_size - 1));
  EXPECT_EQ(next_word(2), start + big_size);

  // A record whose size runs past the data area is refused.
  kq_md4d(small_idx) = 1 << 26;
  iobf2_word(kScridx) = small_idx;
  int32_t dword = next_word(2);
  EXPECT_EQ(C_trans_mbxputel(3, e, hp, dp, nullptr, 0), 150);
  EXPECT_EQ(next_word(2), dword);
  kq_md4d(small_idx) = small_size;

  EXPECT_EQ(model_.header_words(), before_h);
  EXPECT_EQ(model_.data_words(), before_d);
  EXPECT_EQ(kq_store_check(model_.number), 0) << kq_store_check_reason();
  EXPECT_EQ(C_trans_mbxputel(5, e, hp, dp, nullptr, 0), 300);
  EXPECT_EQ(C_trans_mbxputel(0, e, hp, dp, nullptr, 0), 300);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
  EXPECT_EQ(C_trans_mbxputel(1, e, hp, dp, nullptr, 0), 2);
}

TEST_F(RecordsTest, ExtraRecordsAreWrittenWhenTheirConditionsHold) {
  int32_t line = model_.add(2, 0, 0, words(2, 1));
  auto run = [&](const fakes::Answers& a, int32_t* status, bool no_memory = false) {
    fakes::answers() = a;
    EXPECT_EQ(C_trans_mbxopen(1), 0);
    int32_t cell = 0;
    write_cell({line}, &cell);
    int32_t e[2] = {model_.number, line}, hp[2], dp[2];
    int32_t start = next_word(2);
    if (no_memory) fakes::fail_next_malloc();
    *status = C_trans_mbxputel(4, e, hp, dp, nullptr, 0);
    std::vector<int32_t> block(page_buffer(2) + start - 1, page_buffer(2) + next_word(2) - 1);
    EXPECT_EQ(C_trans_mbxclose(1), 0);
    return block;
  };
  auto dbl = [](const int32_t* w) {
    double v;
    std::memcpy(&v, w, 8);
    return v;
  };
  int32_t st = -1;
  fakes::Answers a;
  a.style_ok = true;
  a.style = 150;
  a.scale = 2.0;
  EXPECT_TRUE(run(a, &st).empty());  // style below 200
  a.style = 200;
  a.scale = 0.0;
  EXPECT_TRUE(run(a, &st).empty());  // scale 0
  a.style = 250;
  a.scale = 2.0;
  a.width_ok = true;
  a.width_kind = 100;
  a.width_third = 3;
  a.width = 0.35;
  auto b = run(a, &st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(b.size(), 13u);
  EXPECT_EQ(static_cast<uint32_t>(b[0]), 0x20000000u | 13u);
  EXPECT_EQ(std::vector<int32_t>(b.begin() + 1, b.begin() + 5), (std::vector<int32_t>{6, 5001, 250, 0}));
  EXPECT_EQ(dbl(&b[5]), 2.0);
  EXPECT_EQ(std::vector<int32_t>(b.begin() + 7, b.begin() + 11), (std::vector<int32_t>{6, 5002, 100, 3}));
  EXPECT_EQ(dbl(&b[11]), 0.35);

  // 5101: only in composite-file mode or while importing a part with the parts flag.
  fakes::Answers h;
  h.sub5101_len = 7;  // n = 3 pairs
  h.hdinf_value = 3;
  EXPECT_TRUE(run(h, &st).empty());
  h.importing = true;
  EXPECT_TRUE(run(h, &st).empty());  // parts-transfer flag off
  iobf2_word(kPafl) = 1;
  b = run(h, &st);
  ASSERT_EQ(b.size(), 11u);
  EXPECT_EQ(std::vector<int32_t>(b.begin() + 1, b.begin() + 5), (std::vector<int32_t>{10, 5101, 3, 0}));
  EXPECT_EQ(b[5], 900000);
  EXPECT_EQ(b[10], 900005);
  iobf2_word(kPafl) = 0;
  h.importing = false;
  h.composite = true;
  h.sub5101_len = 2 * 1500 + 1;  // more than the 1000 pairs of the local area
  h.hdinf_value = 1500;
  b = run(h, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(b.size(), 1u + 3004u);
  run(h, &st, true);
  EXPECT_EQ(st, 212);
  fakes::reset();
  h.hdinf_value = -6;
  run(h, &st);
  EXPECT_EQ(st, 212);
  h.hdinf_value = -3;
  run(h, &st);
  EXPECT_EQ(st, 150);
}

TEST_F(RecordsTest, HatchWithUserPatternIsFollowedByItsDefinition) {
  int32_t def = model_.add(3111, 0, 0, words(10, 7));
  int32_t hatch = model_.add(2110, 0, 0, words(3, 8));
  struct Case {
    int32_t pattern, def;
    std::vector<int32_t> follows;
  };
  std::vector<int32_t> def_record = source_data(def);
  const Case cases[] = {{99, def, {}}, {200, def, {}}, {150, def, def_record}, {150, 0, {2, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    fakes::answers().pattern = c.pattern;
    fakes::answers().pattern_def = c.def;
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    int32_t cell = 0;
    auto w = write_cell({hatch}, &cell);
    int32_t after = w[0].dpos[1] + 5;
    std::vector<int32_t> tail(page_buffer(2) + after - 1, page_buffer(2) + next_word(2) - 1);
    EXPECT_EQ(tail, c.follows);
    ASSERT_EQ(C_trans_mbxclose(1), 0);
  }
}

// A failing page store ends the write with the storage's status; the source model is
// left as it was and a discarding close releases everything.
TEST_F(RecordsTest, StorageFailuresWhileWritingLeaveTheSourceUntouched) {
  std::vector<int32_t> pos;
  // Each record fills more than a page, so the second one stores a second page.
  for (int32_t k = 0; k < 3; ++k) pos.push_back(model_.add(2, 0, 0, words(5000, k)));
  std::vector<int32_t> before_h = model_.header_words(), before_d = model_.data_words();
  struct Case {
    const char* proc;
    int32_t os_error;
    int32_t status;
  };
  const Case cases[] = {{"mem", 0, 212}, {"file", -104, 261}, {"file", -103, 213}, {"file", -106, 205}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.proc << " " << c.os_error);
    use_storage(c.proc);
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    int32_t cell = 0;
    ASSERT_EQ(C_trans_mbxmark(&cell), 0);
    int32_t e[2] = {model_.number, pos[0]}, hp[2], dp[2];
    ASSERT_EQ(C_trans_mbxputel(1, e, hp, dp, nullptr, 5000), 0);
    if (c.os_error == 0) {
      fakes::fail_next_realloc();
    } else {
      fakes::fail_next("SYS_file_write", c.os_error);
    }
    e[1] = pos[1];
    EXPECT_EQ(C_trans_mbxputel(1, e, hp, dp, nullptr, 5000), c.status);
    fakes::reset();
    EXPECT_EQ(C_trans_mbxclose(1), 0);
    EXPECT_EQ(page_memory(1), nullptr);
    EXPECT_EQ(page_memory(2), nullptr);
    EXPECT_TRUE(work_files().empty());
    EXPECT_EQ(model_.header_words(), before_h);
    EXPECT_EQ(model_.data_words(), before_d);
    EXPECT_EQ(kq_store_check(model_.number), 0) << kq_store_check_reason();
  }
}

// A length that disagrees with the element's data block, or a position outside the
// header area, is refused before anything is written.
TEST_F(RecordsTest, ElementDataOutsideTheAreaIsRefused) {
  int32_t a = model_.add(2, 0, 0, words(4, 1));
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  int32_t cell = 0, hp[2], dp[2];
  ASSERT_EQ(C_trans_mbxmark(&cell), 0);
  int32_t e[2] = {model_.number, a};
  EXPECT_EQ(C_trans_mbxputel(1, e, hp, dp, nullptr, 50), 150);
  EXPECT_EQ(C_trans_mbxputel(1, e, hp, dp, nullptr, 3), 150);
  e[1] = MODEL.w[30] + 1;  // past the header area
  EXPECT_EQ(C_trans_mbxputel(1, e, hp, dp, nullptr, 4), 150);
  EXPECT_EQ(next_word(1), 1);
  EXPECT_EQ(next_word(2), 1);
  e[1] = a;
  EXPECT_EQ(C_trans_mbxputel(1, e, hp, dp, nullptr, 4), 0);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
}

}  // namespace
}  // namespace kqtest
