// The compressed formats end to end: kqraster takes a netpbm bitmap into every writable
// codec format and back (netpbm compares), through a chain of conversions; and every
// prefix of a sound file of each format ends in a raster I/O code, never in a complete
// page with lines missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "rio_testing.h"

using namespace riotest;

namespace {

const std::string kTool = std::string(KQ_BINARY_DIR) + "/bin/kqraster";

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return out + "\nstatus " + std::to_string(WEXITSTATUS(status));
}

TEST(CodecTool, BitmapRoundTripsThroughEveryCodecFormat) {
  char d[] = "/tmp/kqcodectoolXXXXXX";
  ASSERT_NE(mkdtemp(d), nullptr);
  const std::string dir = d;
  ASSERT_EQ(std::system(("pbmtext -builtin fixed 'Drafting 0123' > " + dir + "/in.pbm").c_str()), 0);
  const std::string want = run("pnmtoplainpnm " + dir + "/in.pbm");
  for (int type : {5, 6, 10, 11}) {
    const std::string f = dir + "/page." + std::to_string(type);
    EXPECT_NE(run(kTool + " frompbm " + dir + "/in.pbm " + f + " --type " + std::to_string(type)).find("status 0"),
              std::string::npos);
    EXPECT_NE(run(kTool + " topbm " + f + " " + f + ".pbm").find("status 0"), std::string::npos);
    EXPECT_EQ(run("pnmtoplainpnm " + f + ".pbm"), want) << "type " << type;
  }
  // Native Group 4 -> TIFF -> CALS -> GIF -> native Group 4.
  std::string from = dir + "/page.5";
  for (int type : {10, 6, 11, 5}) {
    const std::string to = dir + "/chain." + std::to_string(type);
    EXPECT_NE(run(kTool + " convert " + from + " " + to + " --type " + std::to_string(type)).find("status 0"),
              std::string::npos);
    from = to;
  }
  run(kTool + " topbm " + from + " " + dir + "/chain.pbm");
  EXPECT_EQ(run("pnmtoplainpnm " + dir + "/chain.pbm"), want);
  std::system(("rm -rf " + dir).c_str());
}

TEST(CodecTool, RawBitmapRowsAreReadWhole) {
  // Raw rows of widths around the byte and word edges with the padding bits of each
  // row's last byte set (they are no pixels); netpbm judges the pixels, and a file cut
  // inside its last row is refused.
  char d[] = "/tmp/kqcodectoolXXXXXX";
  ASSERT_NE(mkdtemp(d), nullptr);
  const std::string dir = d;
  std::mt19937 rng(31);
  for (int w : {1, 7, 8, 9, 63, 64, 65, 1000, 4099}) {
    const int h = 9;
    const size_t stride = (static_cast<size_t>(w) + 7) / 8;
    std::string body;
    for (int y = 0; y < h; ++y)
      for (size_t b = 0; b < stride; ++b) {
        unsigned v = y == 0 ? 0xFF : y == 1 ? 0x00 : (rng() & rng());
        if (b + 1 == stride && w % 8) v |= 0xFFu >> (w % 8);
        body.push_back(static_cast<char>(v));
      }
    const std::string in = dir + "/raw.pbm", g4 = dir + "/raw.g4", back = dir + "/back.pbm";
    std::ofstream(in, std::ios::binary) << "P4\n# made by hand\n" << w << " " << h << "\n" << body;
    EXPECT_NE(run(kTool + " frompbm " + in + " " + g4 + " --type 5").find("status 0"), std::string::npos) << w;
    EXPECT_NE(run(kTool + " topbm " + g4 + " " + back).find("status 0"), std::string::npos) << w;
    EXPECT_EQ(run("pnmtoplainpnm " + back), run("pnmtoplainpnm " + in)) << "width " << w;
    std::ofstream(in, std::ios::binary) << "P4\n" << w << " " << h << "\n" << body.substr(0, body.size() - 1);
    const std::string cut = run(kTool + " frompbm " + in + " " + g4 + " --type 5");
    EXPECT_NE(cut.find("PBM file ends early"), std::string::npos) << cut;
    EXPECT_EQ(cut.find("status 0"), std::string::npos) << cut;
  }
  std::system(("rm -rf " + dir).c_str());
}

TEST(CodecBadInput, EveryTruncationEndsWithACode) {
  const Page page = {{{0, 3}, {5, 9}, {30, 31}}, {}, {{0, 40}}, {{1, 2}, {38, 40}}, {{10, 20}}};
  for (int32_t type : {kRioTypeG4, kRioTypeCALS, kRioTypeTIFF, kRioTypeGIF}) {
    Written w = write_page(type, 40, page);
    ASSERT_EQ(w.close_result, 0) << type;
    ASSERT_EQ(read_page(w.bytes, 0).lines, page) << type;
    for (size_t n = 0; n < w.bytes.size(); ++n) {
      Read r = read_page(Bytes(w.bytes.begin(), w.bytes.begin() + static_cast<long>(n)), 0);
      const int32_t code = r.open_error != 0 ? r.open_error : r.error;
      EXPECT_NE(code, 0) << type << " cut at " << n;
      if (code == kRioEOP) {
        // Only what follows the last line may be cut: every line is there.
        EXPECT_EQ(r.lines, page) << type << " cut at " << n;
      }
      for (const Line& l : r.lines)
        for (auto [a, e] : l) {
          EXPECT_LT(a, e);
          EXPECT_LE(e, 40);
        }
    }
  }
}

}  // namespace

namespace {

// One shared RCB reads a file of one format and writes another, line by line.
Bytes convertShared(const Bytes& in, int32_t outtype, int32_t* error, int32_t* close) {
  FILE* fi = file_with(in);
  FILE* fo = std::tmpfile();
  Stream* si = stream_open(fi, "r");
  Stream* so = stream_open(fo, "w");
  RCB* rcb = rioOpenShared(si, 0, so, outtype, error);
  if (rcb != nullptr) {
    while (rioReadRasterSline(rcb) != nullptr) {
      rioWriteRasterSline(rcb);
      rioRotateSline(rcb);
    }
    *close = rioClose(rcb);
  }
  stream_close(si);
  stream_close(so);
  Bytes out = file_bytes(fo);
  std::fclose(fi);
  std::fclose(fo);
  return out;
}

TEST(CodecShared, OneRcbConvertsBetweenCodecFormats) {
  const Page page = {{{0, 3}, {5, 9}, {30, 31}}, {}, {{0, 40}}, {{1, 2}, {38, 40}}, {{10, 20}}};
  Bytes file = write_page(kRioTypeTIFF, 40, page).bytes;
  // TIFF -> native Group 4 -> CALS -> GIF -> TIFF, each through one shared RCB (the
  // TIFF input's handle is closed with it).
  for (int32_t type : {kRioTypeG4, kRioTypeCALS, kRioTypeGIF, kRioTypeTIFF}) {
    int32_t error = -1, close = -1;
    file = convertShared(file, type, &error, &close);
    ASSERT_EQ(error, 0) << type;
    EXPECT_EQ(close, 0) << type;
    Read r = read_page(file, 0);
    EXPECT_EQ(r.type, type);
    EXPECT_EQ(r.lines, page) << type;
  }
}

}  // namespace
