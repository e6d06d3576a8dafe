// Bad input to every reader: each prefix of a sound file, and bytes flipped at random,
// must end in a raster I/O code, hand out only sound lines, and stay inside the buffers
// (the sanitizer run checks the last part).
#include <gtest/gtest.h>

#include <random>

#include "tests/kq2r01/rio_testing.h"

using namespace riotest;

namespace {

bool sound(const Page& page, int32_t columns) {
  for (const Line& line : page) {
    int prev = -1;
    for (auto [a, e] : line) {
      if (a <= prev || e <= a || e > columns) return false;
      prev = e;
    }
  }
  return true;
}

struct Format { const char* name; int32_t type; int32_t read_type; };
const Format kFormats[] = {
    {"native runs", kRioTypeRNL, 0},
    {"run pairs", kRioTypeCR, kRioTypeCR},
    {"RLC", kRioTypeRLC, kRioTypeRLC},
};

Page sample_page() {
  return {{{0, 3}, {5, 9}, {30, 31}}, {}, {{0, 40}}, {{1, 2}, {38, 40}}, {{10, 20}}};
}

}  // namespace

TEST(RioBadInput, EveryTruncationEndsWithACode) {
  for (const Format& f : kFormats) {
    Written w = write_page(f.type, 40, sample_page());
    ASSERT_EQ(w.close_result, 0) << f.name;
    for (size_t n = 0; n < w.bytes.size(); ++n) {
      Read r = read_page(Bytes(w.bytes.begin(), w.bytes.begin() + static_cast<long>(n)), f.read_type);
      const int32_t code = r.open_error != 0 ? r.open_error : r.error;
      EXPECT_NE(code, 0) << f.name << " cut at " << n;
      if (f.type != kRioTypeCR) {  // run pairs have no page end: a cut between lines is one
        EXPECT_NE(code, kRioEOP) << f.name << " cut at " << n;
      }
      EXPECT_TRUE(sound(r.lines, 40)) << f.name << " cut at " << n;
    }
  }
}

TEST(RioBadInput, FlippedBytesGiveSoundLinesOrCodes) {
  std::mt19937 rng(3);
  for (const Format& f : kFormats) {
    Written w = write_page(f.type, 40, sample_page());
    for (int trial = 0; trial < 400; ++trial) {
      Bytes b = w.bytes;
      const int flips = 1 + static_cast<int>(rng() % 4);
      for (int i = 0; i < flips; ++i) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
      int32_t columns = 0;
      Read r = read_page(b, f.read_type, 1000, [&](RCB* rcb) { columns = rcb->columns; });
      if (r.open_error != 0) continue;
      EXPECT_TRUE(sound(r.lines, columns)) << f.name << " trial " << trial;
    }
  }
}
