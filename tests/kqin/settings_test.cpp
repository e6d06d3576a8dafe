// Code tables, redisplay switches, system-file settings, the show-duplicates toggle
// and the digit converter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqin.h"
#include "kq/kqut.h"
#include "platform/os/trace.h"
#include "tests/platform_os/fresh_root.h"

namespace {

// Feeds small system files, command strings or digit texts to one routine at a time and reads the
// outcome from the global blocks. The fixture opens the drawing manager and sets the volume
// numbers under which C_codeset finds its two tables; on disk that volume is the folder v1. Where
// a routine leaves no block value to inspect, the trace lines are compared instead.
class Settings : public ::testing::Test {
 protected:
  FreshRoot root{true};
  void SetUp() override {
    ASSERT_TRUE(root.dm_open());
    KQFILE.vol[2] = 1;   // KQALT.TBL on volume 1
    KQFILE.vol[11] = 1;  // KQGTLTBL.DAT on volume 1
  }
};

std::vector<int> switches_on() {
  std::vector<int> on;
  // Switch n is word n - 1, so words 0 to 22 are reported as 1 to 23 and word 23 is left out.
  for (int i = 0; i < 23; ++i)
    if (RCSSR.w[i] != 0) on.push_back(i + 1);
  return on;
}

}  // namespace

TEST_F(Settings, AltTableLinesSetTheKeyAndTheTablePosition) {
  root.write("v1/KTOLVA/KQALT.TBL",
             "a 41 1 05\r\n"      // 'a' is key position 11
             "Q 51 2 24\r\n"      // upper-case row
             "# 42 1 06\r\n"      // in neither row: nothing
             "b 43 1 25\r\n"      // position outside 1 to 24: nothing
             "c 4G 1 07\r\n"      // not hex: skipped
             "d 44 3 08\r\n"      // table 3: skipped
             "short\r\n"          // 7 characters or fewer
             "e 45 1 x9\r\n");
  C_codeset();
  // Line "a 41 1 05" stores 0x41 twice: at the key position, byte 144 + 11, and at table 1
  // position 5, byte 4.
  EXPECT_EQ(ALT.b[144 + 11], 0x41);
  EXPECT_EQ(ALT.b[4], 0x41) << "table 1 position 5";
  EXPECT_EQ(ALT.b[144 + 23], 0x51) << "'q' is key position 23";
  // Table 2 follows the 24 bytes of table 1, so its position 24 is byte 47.
  EXPECT_EQ(ALT.b[24 + 23], 0x51);
  EXPECT_EQ(ALT.b[5], 0xFF);
  EXPECT_EQ(ALT.b[144 + 4 + 12 + 12], 0xFF);
  for (int k = 0; k < 48; ++k)
    if (k != 11 && k != 23) {
      EXPECT_EQ(ALT.b[144 + k], 0xFF) << k;
    }
  EXPECT_EQ(kq::trace::lines_with_prefix("codes ").size(), 4u) << "bad lines are traced";
}

TEST_F(Settings, GeometryTableAndMissingFiles) {
  root.write("v1/KTOLVA/KQGTLTBL.DAT", "1 03 1234\r\n2 24 00FF\r\n2 25 0011\r\n3 01 0022\r\n1 02 zz\r\n");
  C_codeset();
  EXPECT_EQ(GEOTOL.b[2], 0x34) << "the low byte";
  EXPECT_EQ(GEOTOL.b[47], 0xFF);
  EXPECT_EQ(GEOTOL.b[1], 0xFF);
  std::filesystem::remove(root.path() / "v1/KTOLVA/KQALT.TBL");
  std::filesystem::remove(root.path() / "v1/KTOLVA/KQGTLTBL.DAT");
  // Byte 2 of GEOTOL held 0x34 from the first load; it must return to 0xFF, so a reload may not
  // keep old entries when a file is gone.
  C_codeset();
  for (int i = 0; i < 48; ++i) {
    EXPECT_EQ(ALT.b[i], 0xFF);
    EXPECT_EQ(GEOTOL.b[i], 0xFF);
  }
}

TEST_F(Settings, RedisplaySwitches) {
  C_sgldbl_chgmdtyp(0);
  // All 8 characters are read; 0 and 24 fall outside 1 to 23 and are dropped without ending the
  // list.
  C_ckrcmd2(0, 8, "3,0,24,5");
  EXPECT_EQ(switches_on(), (std::vector<int>{3, 5}));
  C_ckrcmd2(1, 0, nullptr);
  EXPECT_EQ(switches_on().size(), 23u);
  C_ckrcmd2(0, 3, "1,2,3,4");
  EXPECT_EQ(switches_on(), (std::vector<int>{1, 2})) << "only the first length characters";
  RCSSR.w[23] = 77;
  // Length 0 reads nothing of the text, yet the switches are still cleared first.
  C_ckrcmd2(0, 0, "1");
  EXPECT_TRUE(switches_on().empty());
  EXPECT_EQ(RCSSR.w[23], 77) << "word 23 is not a switch";
  C_sgldbl_chgmdtyp(3);
  RCSSR.w[4] = 0;
  C_ckrcmd2(1, 0, nullptr);
  EXPECT_EQ(RCSSR.w[4], 0) << "model type 3 keeps switch 5";
  C_ckrcmd2(0, 1, "7");
  EXPECT_EQ(switches_on(), (std::vector<int>{7}));
}

TEST_F(Settings, SystemFileSettings) {
  // PLT1, PLT2 and PLT3 stand for bits 1, 2 and 4, so PLT1 with PLT3 gives 5. Case and blanks do
  // not matter, a repeated name adds nothing, and a name that is not an exact match counts for
  // nothing.
  struct { const char* colortbl; int mask; } masks[] = {
      {"PLT1,PLT3", 5}, {"PLT12", 0}, {"plt2", 2}, {"P L T 1 , x", 1}, {"PL1", 0}, {"PLT4,PLT2,PLT2", 2}};
  for (const auto& m : masks) {
    // The lookups keep a system file after its first read, so each pass needs a new root for its
    // own text to be seen.
    FreshRoot fresh(true);
    fresh.write("c/KTOLVA/KQHC3.SYS", std::string("AROWHD = m\nARWGAP = -2.5\nCOLORTBL = ") + m.colortbl + "\n");
    fresh.write("c/KTOLVA/KTOLVA3.SYS", "DITFIL = s\nHCHSFT = 1.25\n");
    C_cmdhml();
    EXPECT_EQ(MDFIL.b[1017], m.mask) << m.colortbl;
    EXPECT_EQ(MDFIL.b[1016], 'M');
    // The sign of -2.5 is dropped.
    EXPECT_EQ(kq::getd<1008>(MDFIL), 2.5);
    EXPECT_EQ(KQPF2.w[39], 1);
    EXPECT_EQ(kq::getd<168>(KQPF2), 1.25);
  }
  FreshRoot empty(false);
  C_cmdhml();
  EXPECT_EQ(MDFIL.b[1016], 'L');
  EXPECT_EQ(MDFIL.b[1017], 0);
  EXPECT_EQ(KQPF2.w[39], 0);
  EXPECT_EQ(kq::getd<168>(KQPF2), 0.0);
}

TEST_F(Settings, ShowDuplicatesToggleAndItsCheckMark) {
  KQPF3.w[69] = 0;
  EXPECT_EQ(C_init4_showdup(), 0);
  EXPECT_EQ(KQPF3.w[69], 1);
  C_init4_showdup();
  EXPECT_EQ(KQPF3.w[69], 0);
  EXPECT_EQ(kq::trace::lines_with_prefix("menu "), (std::vector<std::string>{"menu 57 check=1", "menu 57 check=0"}));
}

TEST_F(Settings, DigitConverterAndColourDefaults) {
  // Characters that are not digits are skipped, the minus sign included, and the text ends at its
  // terminator even when the length says 6. Seven characters give 0.
  struct { const char* text; int32_t len; int32_t value; } cases[] = {
      {"12a3 4", 6, 1234}, {"1234567", 7, 0}, {"99", 0, 0}, {"12", 6, 12}, {"-5", 2, 5}};
  for (const auto& c : cases) EXPECT_EQ(C_aiconv(c.text, c.len), c.value) << c.text;
  C_initdccl();
  EXPECT_EQ(CMPOPT.w[24], 1) << "no colour table: the defaults";
  EXPECT_EQ(CMPOPT.w[25], 2);
  // This word is -1 at load, so the 0 shows that the defaults were written.
  EXPECT_EQ(CMPOPT.w[26], 0);
}
