// Load-time values of the shared blocks: what every library finds before any code of
// the system has run. Each test runs in a fresh process, so nothing has reset the
// blocks yet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kq/blocks.h"

namespace {

// Compares the initial contents of the shared blocks with fixed expected values, before C_cinit or
// any loader has touched them. Some values are read through the typed views of a block; others are
// taken at a byte offset by the three helpers here, as terminated text, as a counted run of bytes
// or as a double. The tests only read, except the last one, which points two base words at its own
// array and must set them back to null. A reset called from any test here would hide the load-time
// state being checked.
std::string text_at(const void* blk, std::size_t off) {
  return std::string(reinterpret_cast<const char*>(blk) + off);
}
// For fields without a terminator, such as blank-filled names and code rows; the caller gives the
// length, and zero bytes are kept in the result.
std::string bytes_at(const void* blk, std::size_t off, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(blk) + off, n);
}
double double_at(const void* blk, std::size_t off) {
  double d;
  // Copying the bytes works at any offset, whatever its alignment and whatever type the block
  // declares there.
  std::memcpy(&d, reinterpret_cast<const char*>(blk) + off, 8);
  return d;
}

}  // namespace

TEST(KqinclLoadValues, ValuesTheSystemReads) {
  EXPECT_EQ(MD.limit, 1000);
  EXPECT_EQ(MD.w[0], 1000);
  EXPECT_EQ(IUEKQ.unattended, 0);
  EXPECT_EQ(UNITS.mm_per_inch, 25.4);
  EXPECT_EQ(UNITS.lentol, 0.001);
  EXPECT_EQ(double_at(&UNITS, 16), 0.1);
  EXPECT_EQ(double_at(&UNITS, 24), 5e-05);
  EXPECT_EQ(double_at(&UNITS, 32), 0.0);
  EXPECT_EQ(GPCOM2.w[0], 1);
  EXPECT_EQ(GPCOM2.w[9], 1);
  EXPECT_EQ(GPCOM2.w[18], 1);
  EXPECT_EQ(double_at(&CMPTOL, 0), 0.00286481);
  EXPECT_EQ(double_at(&CMPTOL, 8), 0.001);
  // Each pair is a word index and its value. Word 26 loads as -1, which differs from the 0 that
  // C_initdccl puts there when no colour table exists.
  const int32_t cmpopt_words[][2] = {{0, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 1}, {10, 1}, {24, 1}, {25, 2}, {26, -1}};
  for (const auto& [w, v] : cmpopt_words) EXPECT_EQ(CMPOPT.w[w], v) << "CMPOPT word " << w;
  EXPECT_EQ(double_at(&CMPOPT, 48), 0.00286481);
  EXPECT_EQ(LNCOM.w[2], 2);
  EXPECT_EQ(LNCOM.w[11], 3);
  EXPECT_EQ(LNCOM.w[26], 5);
  EXPECT_EQ(MD_V2.h[0], 25);
  EXPECT_EQ(MD_V2.h[1], 2);
  EXPECT_EQ(bytes_at(&MDINF2, 4, 2), "30");
  EXPECT_EQ(text_at(&KQVER, 0), "400");
  EXPECT_EQ(text_at(&KQVER, 6), "4.00");
  EXPECT_EQ(text_at(&KQVER, 24), "97-02-21");
  EXPECT_EQ(text_at(&KQVER, 33), "1997");
  EXPECT_EQ(double_at(&DECPSP, 8), 1.0);
}

TEST(KqinclLoadValues, KeyboardRowsOfTheCodeTables) {
  // A row has one byte for each of 48 key positions; this one starts at byte 48 and the next at
  // byte 96. Position 10 is unused and holds 0xFF, so 'a' at byte 59 is position 11 and 'q' at
  // byte 71 is position 23, the positions C_codeset uses.
  EXPECT_EQ(bytes_at(&ALT, 48, 10), "zxcvbnm,./");
  EXPECT_EQ(ALT.b[58], 0xFF);
  EXPECT_EQ(bytes_at(&ALT, 59, 24), "asdfghjkl;:]qwertyuiop@[");
  // Digits begin at key position 35, which is byte 83 in this row and byte 131 in the next. Both
  // rows hold the same 13 characters there.
  EXPECT_EQ(bytes_at(&ALT, 83, 13), "1234567890-^\\");
  EXPECT_EQ(bytes_at(&ALT, 96, 10), "ZXCVBNM,./");
  EXPECT_EQ(bytes_at(&ALT, 131, 13), "1234567890-^\\");
  // The row from byte 144 is still zero at load; its 0xFF marks for unset keys appear only once
  // C_codeset has run.
  EXPECT_EQ(ALT.b[144], 0);
}

TEST(KqinclLoadValues, FileAndHardCopyDefaults) {
  // The first 49 bytes are blanks with no terminator among them, and the first path starts
  // directly after them at byte 49.
  EXPECT_EQ(bytes_at(&KQFILE, 0, 49), std::string(49, ' '));
  struct { std::size_t off; const char* text; } paths[] = {
      {49, "C:\\KTOLVA\\$VSSKJ16.FNT"}, {149, "C:\\KTOLVA\\UHB.DAT"}, {249, "C:\\KTOLVA"},
      {499, "C"}, {549, "C:\\KTOLVA\\KQVALUE.DAT"}, {749, "C:\\KTOLVA\\KQCOLOR.TBL"},
      {1056, "C:\\KTOLVA"}, {1184, "C:\\KTOLVA\\PDF.DAT"}, {1288, "C:\\KTOLVA\\STROKTAB.DAT"}};
  // Each path is read up to its own terminator, so a missing one would run on into the next field
  // and fail the comparison.
  for (const auto& p : paths) EXPECT_EQ(text_at(&KQFILE, p.off), p.text) << "KQFILE byte " << p.off;
  EXPECT_EQ(KQFILE.kqusrid, -1);
  EXPECT_EQ(KQFILE.kqgrpid, -1);
  EXPECT_EQ(KQFILE.kqsctmsk, -1);
  EXPECT_EQ(KQFILE.kqparts, ' ');
  EXPECT_EQ(KQFILE.stamp, 0);
  EXPECT_EQ(bytes_at(&KQHC, 0, 20), std::string(20, ' '));
  EXPECT_EQ(text_at(&KQHC, 370), "C:\\KTOLVA\\PLTCNFG.DAT");
  EXPECT_EQ(text_at(&KQHC, 670), "PEN5,COM2,9600");
}

TEST(KqinclLoadValues, ProfileDefaults) {
  EXPECT_EQ(KQPRF.h[0], 3);
  EXPECT_EQ(double_at(&KQPRF, 56), 3.2);
  EXPECT_EQ(KQPRF.h[33], -3);
  EXPECT_EQ(double_at(&KQPRF, 128), 25.4);
  EXPECT_EQ(KQPRF.w[46], 4);
  // These two sizes equal the ones the Profile fixture sets by hand, so a change here needs the
  // same change there.
  EXPECT_EQ(double_at(&KQPF2, 0), 2.286);
  EXPECT_EQ(double_at(&KQPF2, 16), 4.8);
  EXPECT_EQ(KQPF2.w[54], 100);
  EXPECT_EQ(text_at(&KQPF2, 232), "E,E");
  EXPECT_EQ(double_at(&KQPF2, 176), 0.0) << "pi/2 comes from the reset, not the load";
  EXPECT_EQ(KQPF3.b[136], 'R');
  EXPECT_EQ(KQPF3.w[74], 1);
  EXPECT_EQ(KQPF3.w[84], -1);
  EXPECT_EQ(double_at(&KQPF3, 352), 5e-05);
}

TEST(KqinclLoadValues, PartsBlocks) {
  EXPECT_EQ(PARTSCOM.w[2], 100);
  EXPECT_EQ(PARTSCOM.b[16], '.');
  EXPECT_EQ(bytes_at(&PARTSCOM, 44, 2), "g ");
  EXPECT_EQ(PARTSCOM.w[56], 400);
  EXPECT_EQ(bytes_at(&PARTSC2, 64, 20), std::string(20, '?'));
  EXPECT_EQ(PARTSC2.w[117], 1);
  EXPECT_EQ(double_at(&PARTSC2, 504), 1.0);
  EXPECT_EQ(bytes_at(&PARTSC3, 12, 2), "PV");
  EXPECT_EQ(PARTSLIB.w[12], 32767);
  EXPECT_EQ(TABLE.w[107], 34);
  EXPECT_EQ(HIDDEN.w[7], 377);
}

TEST(KqinclLoadValues, OutsideTables) {
  EXPECT_EQ(AtbsetColor.w[0], -1);
  EXPECT_EQ(SUBCORE.w[1], 1000);
  EXPECT_EQ(text_at(&Scope, 22), "KQ2WND_Kelso_Tolva_Window");
  EXPECT_EQ(text_at(&WARM, 4), "X:\\KTOLVA\\?.WRM");
  EXPECT_EQ(bytes_at(&PATTN, 0, 8), "HATCH   ");
  // Entries are 32 bytes long, so entry 17 starts at byte 544. The name takes the first 8 bytes,
  // padded with blanks.
  EXPECT_EQ(bytes_at(&PATTN, 17 * 32, 8), "NOPATT  ");
  EXPECT_EQ(EXCLTBL.w[255], 0xFFFFFF);
  EXPECT_EQ(IMSG.nlang, 2);
  EXPECT_EQ(IMSG.lang[0].count, 63);
  // Exact equality is possible because the quotient here rounds to the same double as the stored
  // value.
  EXPECT_EQ(double_at(&KQPNT, 0), 4.0 / 3.0);
}

TEST(KqinclLoadValues, BaseWordsPointNowhereBeforeAModelIsOpen) {
  // The accessors kq_md4h and kq_md2h go through these pointers, so they can be used only after an
  // area has been set.
  EXPECT_EQ(MD4H.area, nullptr);
  EXPECT_EQ(MD2H.area, nullptr);
  EXPECT_EQ(MD4D.area, nullptr);
  EXPECT_EQ(MD2D.area, nullptr);
}

TEST(KqinclLoadValues, BaseWordAccessorsAreOneBased) {
  // Word 3 packs two different halves, 0x0005 and 0x0004, so that the two halfword reads below can
  // be told apart. Halfwords 5 and 6 are both in word 3, the low half first, which holds on a
  // little-endian machine.
  int32_t area[4] = {11, 22, 0x00050004, 44};
  MD4H.area = area;
  MD2H.area = reinterpret_cast<int16_t*>(area);
  EXPECT_EQ(kq_md4h(1), 11);
  EXPECT_EQ(kq_md4h(4), 44);
  EXPECT_EQ(kq_md2h(5), 4);  // halfword 5 is the low half of word 3
  EXPECT_EQ(kq_md2h(6), 5);
  // The accessor returns a reference, so it can be assigned to; word 2 is area[1].
  kq_md4h(2) = 7;
  EXPECT_EQ(area[1], 7);
  // The array lives on the stack of this test, so the pointers would dangle after it returns.
  MD4H.area = nullptr;
  MD2H.area = nullptr;
}
