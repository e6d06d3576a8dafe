// The block reset C_cinit: the fields it sets, the fields it must leave alone, the
// outside calls in order, and the same bytes when it runs again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kq/handle.h"
#include "kq/kqincl.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"
#include "tests/kqincl/block_table.h"

namespace {

// A field the reset skips still reads 0xA5 after it; over a zero fill, a skipped field could not
// be told from one set to 0.
constexpr unsigned char kDirt = 0xA5;

// Fills every block (not the base words) with a byte no reset writes.
void dirty_all_blocks() {
  for (const auto& row : kBlocks)
    if (!is_base_word(row.name)) std::memset(row.address, kDirt, row.size);
}

// One string per row, in the order of kBlocks, built from address and size so that zero bytes
// inside a block are kept. TearDown and the rerun test rely on entry i belonging to kBlocks[i].
std::vector<std::string> snapshot() {
  std::vector<std::string> out;
  for (const auto& row : kBlocks) out.emplace_back(static_cast<const char*>(row.address), row.size);
  return out;
}

// Reads up to the first zero byte, so on dirtied blocks a match also proves that the terminator
// was written: without it the text would run on into 0xA5 bytes.
std::string text_at(const void* blk, std::size_t off) { return std::string(reinterpret_cast<const char*>(blk) + off); }
std::string bytes_at(const void* blk, std::size_t off, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(blk) + off, n);
}
bool all_dirt(const void* blk, std::size_t off, std::size_t n) {
  return bytes_at(blk, off, n) == std::string(n, static_cast<char>(kDirt));
}

// Every test leaves the blocks as it found them, so the load-time values hold for the
// tests after it when all run in one process.
class BlockReset : public ::testing::Test {
 protected:
  void SetUp() override {
    kq_dialogue_reset();
    saved_ = snapshot();
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i)
      std::memcpy(kBlocks[i].address, saved_[i].data(), saved_[i].size());
  }

 private:
  std::vector<std::string> saved_;
};

}  // namespace

TEST_F(BlockReset, SetsTheDocumentedWorkingValues) {
  dirty_all_blocks();
  C_cinit();
  EXPECT_EQ(BOUND.w[11070], 0x1F87);
  EXPECT_EQ(BOUND.w[11071], 0);
  EXPECT_EQ(BOUND.w[11072], 1);
  EXPECT_EQ(BOUND.w[11073], 1);
  EXPECT_EQ(kq::getd<176>(KQPF2), 1.5707963267948966);
  // The path has 20 characters: bytes 292-311, then its zero at 312, and the next text starts at
  // 313.
  EXPECT_EQ(text_at(&MDFIL, 292), "C:\\KTOLVA\\KQPLOT.SCH");
  EXPECT_EQ(text_at(&MDFIL, 313), "C:\\KTOLVA\\HCPLOT.SCH");
  EXPECT_EQ(MDFIL.b[0], 0);
  // These 26 characters are compared by length because no zero follows them: bytes 26-31 must stay
  // as they were, which LeavesUnnamedFieldsAsTheyWere checks.
  EXPECT_EQ(bytes_at(&STFL, 0, 26), "x:\\KTOLVA\\PRPRPRPR.PRPzCSC");
  EXPECT_EQ(KQRSTR.w2976, 60);
  EXPECT_EQ(KQRSTR.count, 0);
  EXPECT_EQ(KQRSTR.name[49 * 50], 0);
  EXPECT_EQ(V2V3MD.w[24032 / 4], 2147483647);
  EXPECT_EQ(MODEL.w[18], 64);
  EXPECT_EQ(MODEL_V2.h[18], 64);
  EXPECT_EQ(DITSV.w[1], 10);
  EXPECT_EQ(MLCOM.b[8], 1);
  EXPECT_EQ(MLCOM.b[9], 1);
  EXPECT_EQ(MLCOM.b[10], 0);
  EXPECT_EQ(SYDTA.b[32], 'C');
  EXPECT_EQ(bytes_at(&SYDTA, 34, 10), "SYS SYMBOL");
  EXPECT_EQ(bytes_at(&SYDTA, 44, 20), std::string(20, ' '));
  EXPECT_EQ(SYDTA.w[36], 60);
  EXPECT_EQ(text_at(&TXWDW, 132), "x:\\KTOLVA\\KQTEXT.TBL");
  EXPECT_EQ(text_at(&OS2ONLY, 60), "\\SEM\\KQMODEL.SEM");
  EXPECT_EQ(text_at(&OS2ONLY, 77), "\\SHAREMEM\\KQMODELA.SHR");
  EXPECT_EQ(text_at(&OS2ONLY, 2590), "KELSO TOLVA/W");
  // Byte offset 2444 is halfword 1222. The cast makes the comparison unsigned; a signed halfword
  // with these bits would read as -32768.
  EXPECT_EQ(static_cast<uint16_t>(OS2ONLY.h[2444 / 2]), 0x8000);
  EXPECT_EQ(OS2ONLY.h[53], 15);
  EXPECT_EQ(bytes_at(&GPCOM, 3600, 8), "USER    ");
  EXPECT_EQ(IUERES_POP.w[0], -1);
  EXPECT_EQ(IUERES_POP.b[4], 0);
  EXPECT_EQ(KANJI.w[4], 1);
  EXPECT_EQ(FKCST2.w[18], -1);
  EXPECT_EQ(WILDEX.b[4], 0x02);
  EXPECT_EQ(kq::getd<16>(TXTDF), 1.0);
}

TEST_F(BlockReset, RowsOfOnesCoverEveryModelSlot) {
  dirty_all_blocks();
  C_cinit();
  // Row m starts at byte 3868 + 16 * m, so row 0 is words 967-970 and row 999 is words 4963-4966.
  for (int m = 0; m < 1000; ++m)
    for (int k = 0; k < 4; ++k) ASSERT_EQ(GPCOM.w[(3868 + 16 * m) / 4 + k], 1) << "GPCOM row " << m;
  // The upper bound is included: 1001 words are set, 28 to 1028. The next check wants word 1029
  // still dirty, so a reset that runs one word too far fails there.
  for (int w = 28; w <= 1028; ++w) ASSERT_EQ(GPCOM2.w[w], 1) << "GPCOM2 word " << w;
  EXPECT_TRUE(all_dirt(&GPCOM2, 4 * 1029, 4));
  for (int m = 0; m < 1000; ++m) {
    ASSERT_EQ(AVWCHK.w[m], 0);
    // Records are five words long and only the fifth is cleared: record 2 is words 10-14, of which
    // 14 becomes 0 while bytes 40-55 keep the dirt.
    ASSERT_EQ(DTLCHK.w[5 * m + 4], 0);
    ASSERT_TRUE(all_dirt(&DTLCHK, 20 * m, 16)) << "DTLCHK record " << m << " words 0-3 stay";
  }
}

TEST_F(BlockReset, LeavesUnnamedFieldsAsTheyWere) {
  dirty_all_blocks();
  C_cinit();
  struct { const char* what; const void* blk; std::size_t off, n; } kept[] = {
      {"STFL 26-31", &STFL, 26, 6},        {"RCSSR 92-95", &RCSSR, 92, 4},
      {"WILDEX 1796-1799", &WILDEX, 1796, 4}, {"CRCOM 88-95", &CRCOM, 88, 8},
      {"OS2ONLY 2684-2687", &OS2ONLY, 2684, 4}, {"UNITS", &UNITS, 0, 40},
      {"KQPF3", &KQPF3, 0, 376},          {"KQVER", &KQVER, 0, 40},
      {"MD", &MD, 0, 28280},              {"PARTSCOM", &PARTSCOM, 0, 344},
      {"KQFILE", &KQFILE, 0, 1472},       {"KQHC 0-1083", &KQHC, 0, 1084},
      {"KQHC 1123-", &KQHC, 1123, 29},    {"DTCOM 56-", &DTCOM, 56, 8},
      {"GPCOM2 words 0-27", &GPCOM2, 0, 112}, {"SYDTA 33", &SYDTA, 33, 1},
  };
  for (const auto& k : kept) EXPECT_TRUE(all_dirt(k.blk, k.off, k.n)) << k.what;
}

TEST_F(BlockReset, RunningAgainGivesTheSameBytes) {
  dirty_all_blocks();
  C_cinit();
  auto first = snapshot();
  C_cinit();
  EXPECT_EQ(snapshot(), first) << "a second reset on reset blocks changes nothing";
  // The second round starts from fresh dirt, so a field whose value depends on something an
  // earlier reset left outside the blocks, such as a counter, shows up as a difference.
  dirty_all_blocks();
  C_cinit();
  auto again = snapshot();
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i], first[i]) << kBlocks[i].name;
}

TEST_F(BlockReset, MakesTheFourOutsideCallsInOrder) {
  C_cinit();
  auto calls = kq::trace::lines_with_prefix("call ");
  const std::vector<std::string> want = {"call C_sgldbl_chgmdtyp(3)", "call C_parts_stpartcl(1)",
                                         "call C_fkac1_clear_iuemtbl()", "call C_raster_kqrstr(0)"};
  EXPECT_EQ(calls, want);
  C_cinit();
  // Trace lines add up across runs, so two resets give 2 * 4 = 8: the calls are made again even
  // when the blocks are already reset.
  EXPECT_EQ(kq::trace::lines_with_prefix("call ").size(), 8u);
}

TEST_F(BlockReset, BindsTheHandlesThatLoadTimeAddressWordsName) {
  C_cinit();
  EXPECT_STREQ(static_cast<const char*>(kq_handle_get(static_cast<uint32_t>(V2V3MD_DEBUG_FILE.text))), "debug.dat");
  EXPECT_STREQ(static_cast<const char*>(kq_handle_get(static_cast<uint32_t>(V2V3MD_DEBUG_OPT.text))), "a+");
  // Two lookups are needed: the table word is a handle to an array of 32-bit words, and the words
  // read from it are themselves handles of texts. The null check must stop the test before the
  // array is indexed.
  auto* english = static_cast<const int32_t*>(kq_handle_get(static_cast<uint32_t>(IMSG.lang[0].table)));
  ASSERT_NE(english, nullptr);
  EXPECT_STREQ(static_cast<const char*>(kq_handle_get(static_cast<uint32_t>(english[0]))), "System Disk  =");
  EXPECT_STREQ(static_cast<const char*>(kq_handle_get(static_cast<uint32_t>(english[51]))), "System Profile Read Error");
  EXPECT_STREQ(static_cast<const char*>(kq_handle_get(static_cast<uint32_t>(english[11]))), " ");
  auto* japanese = static_cast<const int32_t*>(kq_handle_get(static_cast<uint32_t>(IMSG.lang[1].table)));
  ASSERT_NE(japanese, nullptr);
  const auto* ja1 = static_cast<const unsigned char*>(kq_handle_get(static_cast<uint32_t>(japanese[0])));
  ASSERT_NE(ja1, nullptr);
  EXPECT_EQ(ja1[0], 0x83);  // Shift-JIS katakana lead byte
}

TEST_F(BlockReset, JapaneseStartUpTextsAreValidShiftJis) {
  C_cinit();
  auto* japanese = static_cast<const int32_t*>(kq_handle_get(static_cast<uint32_t>(IMSG.lang[1].table)));
  ASSERT_NE(japanese, nullptr);
  std::string all;
  for (int i = 0; i < IMSG.lang[1].count; ++i) {
    const char* text = static_cast<const char*>(kq_handle_get(static_cast<uint32_t>(japanese[i])));
    ASSERT_NE(text, nullptr) << i;
    // The newline keeps the texts apart: 0x0A cannot be the second byte of a Shift-JIS pair, so a
    // text cut off after a lead byte makes iconv fail instead of pairing with the start of the
    // next text.
    all += std::string(text) + "\n";
  }
  const std::string path = ::testing::TempDir() + "imsg_ja.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(all.data(), 1, all.size(), f);
  std::fclose(f);
  // iconv refuses a byte sequence that is not Shift-JIS.
  const std::string cmd = "iconv -f SHIFT_JIS -t UTF-8 " + path + " > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::remove(path.c_str());
}
