// kqraster end to end: a netpbm bitmap through every writable run format and back,
// compared by netpbm's own tools; info on a recognised file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

class RioTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char d[] = "/tmp/kqrasterXXXXXX";
    ASSERT_NE(mkdtemp(d), nullptr);
    dir = d;
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  std::string dir;
};

}  // namespace

TEST_F(RioTool, BitmapRoundTripsThroughEveryRunFormat) {
  if (!have("pbmtext") || !have("pnmtoplainpnm")) GTEST_SKIP() << "netpbm not installed";
  ASSERT_EQ(std::system(("pbmtext -builtin fixed 'Drafting 0123' > " + dir + "/in.pbm").c_str()), 0);
  const std::string want = run("pnmtoplainpnm " + dir + "/in.pbm");
  const std::string width = want.substr(3, want.find(' ', 3) - 3);
  for (int type : {1, 3, 7}) {
    const std::string f = dir + "/page." + std::to_string(type);
    EXPECT_NE(run(kTool + " frompbm " + dir + "/in.pbm " + f + " --type " + std::to_string(type)).find("status 0"),
              std::string::npos);
    const std::string named = type == 3 ? "" : " --type " + std::to_string(type);
    EXPECT_NE(run(kTool + " topbm " + f + " " + f + ".pbm" + named).find("status 0"), std::string::npos);
    // Run-pair files carry no size: their page is 32767 columns wide, so cut it.
    const std::string cut = type == 1 ? "pamcut -left 0 -width " + width + " " + f + ".pbm | pnmtoplainpnm"
                                      : "pnmtoplainpnm " + f + ".pbm";
    EXPECT_TRUE(run(cut) == want) << "type " << type;
  }
}

TEST_F(RioTool, InfoReportsTheHeaderAndFailures) {
  std::ofstream(dir + "/x.pbm") << "P1\n3 2\n1 0 1\n0 1 0\n";
  run(kTool + " frompbm " + dir + "/x.pbm " + dir + "/x.rnl --type 3");
  const std::string info = run(kTool + " info " + dir + "/x.rnl");
  EXPECT_NE(info.find("type:        3 (native runs)"), std::string::npos) << info;
  EXPECT_NE(info.find("columns:     3"), std::string::npos);
  EXPECT_NE(info.find("black:       3 pixels"), std::string::npos);
  EXPECT_NE(info.find("status 0"), std::string::npos);
  std::ofstream(dir + "/bad") << "ABC";
  const std::string bad = run(kTool + " info " + dir + "/bad");
  EXPECT_NE(bad.find("Stream I/O error"), std::string::npos) << bad;
  EXPECT_NE(bad.find("status 1"), std::string::npos);
  EXPECT_NE(run(kTool + " nonsense").find("status 2"), std::string::npos);
}
