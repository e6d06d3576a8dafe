// The system-file library stand-in: the start-up error list and the reading of the
// system files into the blocks, with values that do not fit refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "platform/os/kqsys.h"
#include "tests/platform_os/fresh_root.h"

namespace {

// The offset counts bytes from the start of the block, and the text ends at the first zero byte,
// so this suits only fields closed by one.
std::string text_at(const void* blk, std::size_t off) { return std::string(reinterpret_cast<const char*>(blk) + off); }

// Kind and number are passed as null because only the text is wanted; the zeroed buffer reads as
// an empty string if nothing is written to it.
std::string error_text(int32_t i) {
  char text[128] = {0};
  kq_sys_error(i, nullptr, nullptr, text);
  return text;
}

// The blocks are globals that a reading changes, so each test runs between a byte copy of three of
// them and its restoring. KQPF2 is not among the three: a test that changes it has to put it back
// itself.
class KqsysReading : public ::testing::Test {
 protected:
  FreshRoot root;
  unsigned char saved_kqfile[sizeof(KQFILE)];
  unsigned char saved_kqhc[sizeof(KQHC)];
  unsigned char saved_kqprf[sizeof(KQPRF)];
  void SetUp() override {
    std::memcpy(saved_kqfile, &KQFILE, sizeof KQFILE);
    std::memcpy(saved_kqhc, &KQHC, sizeof KQHC);
    std::memcpy(saved_kqprf, &KQPRF, sizeof KQPRF);
  }
  void TearDown() override {
    std::memcpy(&KQFILE, saved_kqfile, sizeof KQFILE);
    std::memcpy(&KQHC, saved_kqhc, sizeof KQHC);
    std::memcpy(&KQPRF, saved_kqprf, sizeof KQPRF);
  }
};

}  // namespace

TEST(KqsysErrors, KindOneEntriesStopTheStart) {
  C_chkset_Error_Clear();
  EXPECT_EQ(C_chkset_Error_Check(), 0);
  C_chkset_Error_Put(0, 12, "");
  EXPECT_EQ(C_chkset_Error_Check(), 0);
  // The list now holds (0, 12) at index 0 and (1, 11) at index 1. Only the second turns the check
  // negative; index 2 is past the end and gives 1.
  C_chkset_Error_Put(1, 11, nullptr);
  EXPECT_LT(C_chkset_Error_Check(), 0);
  int32_t kind = -1, number = -1;
  EXPECT_EQ(kq_sys_error(1, &kind, &number, nullptr), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(number, 11);
  EXPECT_EQ(kq_sys_error(2, &kind, &number, nullptr), 1);
  C_chkset_Error_Clear();
  EXPECT_EQ(kq_sys_error_count(), 0);
}

TEST_F(KqsysReading, FileLocationsGoIntoKqfile) {
  // Keys match in either case, blanks around the equals sign are dropped, and the text from the
  // star on is not part of the value. An unknown key adds no error, and KQGRPID, which is not
  // given, keeps -1.
  root.write("c/KTOLVA/KQFILE3.SYS",
             "WRKVOL = D\r\nchkvol=E\r\nKJFNT = D:\\FONTS\\K.FNT  * the font\r\nKQUSRID = 42\r\n"
             "stdgrp = GRP1\r\nUNKNOWN = 1\r\nWRKVOL = F\r\n");
  ASSERT_EQ(C_chkset_InitSysFileMain(2), 0);
  EXPECT_EQ(KQFILE.vol[14], 'F') << "the last value of a key wins";
  EXPECT_EQ(KQFILE.vol[15], 'E');
  EXPECT_EQ(KQFILE.vol[16], ' ');
  EXPECT_EQ(text_at(&KQFILE, 49), "D:\\FONTS\\K.FNT");
  EXPECT_EQ(KQFILE.kqusrid, 42);
  EXPECT_EQ(KQFILE.kqgrpid, -1);
  EXPECT_EQ(std::string(KQFILE.stdgrp, 4), "GRP1");
  EXPECT_EQ(kq_sys_error_count(), 0);
}

TEST_F(KqsysReading, ValuesThatDoNotFitAreRefusedAndNothingOverruns) {
  const std::string long_path = "C:\\" + std::string(60, 'P');
  // Six entries are refused, in file order: a path of 63 characters, two volume letters, a number
  // with a letter after it, a group of five characters, a number beyond 32 bits and a line of 302
  // characters. UHBOX and KQSCTMSK are taken.
  root.write("c/KTOLVA/KQFILE3.SYS", "KJFNT=" + long_path + "\nWRKVOL=DE\nKQUSRID=12x\nstdgrp=GROUP\n"
                                     "KQGRPID=99999999999\nUHBOX=" + std::string(49, 'u') + "\n" +
                                     std::string(300, 'z') + "=1\nKQSCTMSK=7\n");
  unsigned char before[sizeof(KQFILE)];
  std::memcpy(before, &KQFILE, sizeof KQFILE);
  ASSERT_EQ(C_chkset_InitSysFileMain(2), 0);
  EXPECT_EQ(text_at(&KQFILE, 49), "C:\\KTOLVA\\$VSSKJ16.FNT") << "too long: the default stays";
  // The path field runs from byte 49 to 98, so a copy without a length check would spill into
  // these bytes, which no key in the file sets.
  EXPECT_EQ(std::memcmp(KQFILE.b + 99, before + 99, 50), 0) << "the next field is untouched";
  EXPECT_EQ(KQFILE.vol[14], ' ');
  EXPECT_EQ(KQFILE.kqusrid, -1);
  EXPECT_EQ(KQFILE.kqgrpid, -1);
  EXPECT_EQ(KQFILE.stdgrp[0], 0);
  // With the closing zero, 49 characters make 50 bytes, the longest text that the field takes.
  EXPECT_EQ(text_at(&KQFILE, 149), std::string(49, 'u')) << "49 characters fit";
  EXPECT_EQ(KQFILE.kqsctmsk, 7) << "reading goes on after an over-long line";
  ASSERT_EQ(kq_sys_error_count(), 6);
  EXPECT_EQ(error_text(0), "KQFILE3.SYS: KJFNT is longer than its field");
  EXPECT_EQ(error_text(1), "KQFILE3.SYS: WRKVOL is not one volume code");
  EXPECT_EQ(error_text(5), "KQFILE3.SYS: line is longer than 255 characters");
  EXPECT_EQ(C_chkset_Error_Check(), 0) << "refused values are warnings";
}

TEST_F(KqsysReading, MissingFileLeavesTheBlocks) {
  unsigned char before[sizeof(KQFILE)];
  std::memcpy(before, &KQFILE, sizeof KQFILE);
  EXPECT_EQ(C_chkset_InitSysFileMain(2), 1);
  EXPECT_EQ(C_chkset_InitSysFileMain(1), 1);
  EXPECT_EQ(C_chkset_InitSysFileMain(3), 1);
  EXPECT_EQ(C_chkset_InitSysFileMain(4), 1);
  EXPECT_EQ(std::memcmp(before, &KQFILE, sizeof KQFILE), 0);
}

TEST_F(KqsysReading, ProfileAndHardCopyFiles) {
  // One file feeds two blocks: TXTHGT lands in KQPRF and TXTWTH in KQPF2. PRFUNIT is not a number,
  // so 25.4 stays at byte 128.
  root.write("c/KTOLVA/KTOLVA3.SYS", "TXTHGT = 5.0\nTXTWTH = 3.5\nPRFUNIT = abc\n");
  root.write("c/KTOLVA/KQHC3.SYS", "HCNAME = PLOT\nPLTDEV = LP9\n");
  ASSERT_EQ(C_chkset_InitSysFileMain(1), 0);
  EXPECT_EQ(kq::getd<56>(KQPRF), 5.0);
  EXPECT_EQ(kq::getd<0>(KQPF2), 3.5);
  EXPECT_EQ(kq::getd<128>(KQPRF), 25.4);
  ASSERT_EQ(C_chkset_InitSysFileMain(3), 0);
  // The name is padded with blanks to 20 characters, so it is compared by length; the device texts
  // below end at a zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(KQHC.b), 20), "PLOT" + std::string(16, ' '));
  EXPECT_EQ(text_at(&KQHC, 470), "LP9");
  EXPECT_EQ(text_at(&KQHC, 520), "LP2");
  kq::setd<0>(KQPF2, 2.286);
}
