// kqraster end to end: a netpbm bitmap through every writable run format and back,
// compared by netpbm's own tools; info on a recognised file; files never written that
// their reader would refuse; a page shorter than its header.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

// An input that never ends is refused after the bytes recognition reads (one stream
// block), never read to its end: the bytes a writer gets into a FIFO before the tool
// lets go of it are counted, with no clock involved.
TEST_F(RioTool, AnEndlessInputIsRefusedAfterItsFirstBytes) {
  const std::string fifo = dir + "/endless";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(kTool.c_str(), kTool.c_str(), "info", fifo.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::signal(SIGPIPE, SIG_IGN);
  const int fd = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const int pipe_size = ::fcntl(fd, F_SETPIPE_SZ, 4096) > 0 ? ::fcntl(fd, F_GETPIPE_SZ) : 65536;
  static const char zeros[4096] = {};
  const long long cap = 64LL << 20;
  long long written = 0;
  while (written < cap) {
    const ssize_t n = ::write(fd, zeros, sizeof zeros);
    if (n <= 0) break;  // the reader let go: EPIPE
    written += n;
  }
  ::close(fd);
  int st = 0;
  ::waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1);
  EXPECT_LE(written, 16384 + pipe_size + static_cast<long long>(sizeof zeros)) << "bytes taken from the FIFO";
  // /dev/zero itself ends the same way.
  EXPECT_NE(run(kTool + " info /dev/zero").find("bad header data (0x80000009)\n\nstatus 1"), std::string::npos);
}

// Output that cannot be written gives a message and a non-zero exit; a full disk while
// writing is a write error in every format.
TEST_F(RioTool, OutputThatCannotBeWrittenIsAWriteError) {
  std::ofstream(dir + "/x.pbm") << "P1\n16 2\n1 0 1 0 1 0 1 0 1 1 1 1 0 0 0 0\n0 1 0 1 0 1 0 1 0 0 0 0 1 1 1 1\n";
  for (int type : {1, 3, 5, 6, 7, 8, 9, 10, 11}) {
    const std::string out = run(kTool + " frompbm " + dir + "/x.pbm /dev/full --type " + std::to_string(type));
    EXPECT_NE(out.find("/dev/full: Stream I/O error (0x80000006)\n\nstatus 1"), std::string::npos)
        << "type " << type << ": " << out;
  }
  std::string out = run(kTool + " frompbm " + dir + "/x.pbm " + dir + "/none/x.g4 --type 5");
  EXPECT_NE(out.find("none/x.g4: No such file or directory\n\nstatus 2"), std::string::npos) << out;
  ASSERT_NE(run(kTool + " frompbm " + dir + "/x.pbm " + dir + "/x.g4 --type 5").find("status 0"), std::string::npos);
  out = run(kTool + " topbm " + dir + "/x.g4 /dev/full");
  EXPECT_NE(out.find("/dev/full: cannot write the bitmap\n\nstatus 2"), std::string::npos) << out;
}

TEST_F(RioTool, NeverLeavesAFileItsReaderWouldRefuse) {
  // A bitmap of no rows: nothing is written in any type (each reader refuses such a
  // file or reads it as no page). A type whose writer fails leaves no file behind.
  std::ofstream(dir + "/empty.pbm") << "P1\n5 0\n";
  std::ofstream(dir + "/one.pbm") << "P1\n1 1\n1\n";
  struct Case {
    const char* pbm;
    int type;
    bool written;
  };
  const Case cases[] = {
      {"empty", 1, false}, {"empty", 3, false},  {"empty", 5, false},  {"empty", 6, false},
      {"empty", 7, false}, {"empty", 8, false},  {"empty", 9, false},  {"empty", 10, false},
      {"empty", 11, false}, {"one", 4, false},   {"one", 12, false},   {"one", 1, true},
      {"one", 3, true},    {"one", 7, true},     {"one", 10, true},    {"one", 11, true},
  };
  for (const Case& c : cases) {
    const std::string type = std::to_string(c.type), out = dir + "/" + c.pbm + "." + type;
    const std::string said = run(kTool + " frompbm " + dir + "/" + c.pbm + ".pbm " + out + " --type " + type);
    struct stat st;
    const bool exists = ::stat(out.c_str(), &st) == 0;
    EXPECT_EQ(exists, c.written) << c.pbm << " as type " << type << "\n" << said;
    EXPECT_EQ(said.find("status 0") != std::string::npos, c.written) << said;
    if (!c.written) continue;
    // What was written reads back as the one black pixel (run-pair and RLC files carry
    // no signature and are read as their type).
    const std::string named = c.type == 1 || c.type == 7 ? " --type " + type : "";
    const std::string runs = run(kTool + " runs " + out + named);
    EXPECT_NE(runs.find("0: 0-1\n"), std::string::npos) << type << "\n" << runs;
  }
  EXPECT_NE(run(kTool + " frompbm " + dir + "/empty.pbm " + dir + "/x --type 3").find("0 rows is not written"),
            std::string::npos);
}

TEST_F(RioTool, APageEndingBeforeItsRowsGetsTheReadersWarning) {
  std::ofstream(dir + "/five.pbm") << "P1\n8 5\n11110000\n00001111\n11000011\n00111100\n10101010\n";
  for (int type : {3, 5}) {
    const std::string t = std::to_string(type), f = dir + "/five." + t, cut = dir + "/ten." + t;
    ASSERT_NE(run(kTool + " frompbm " + dir + "/five.pbm " + f + " --type " + t).find("status 0"),
              std::string::npos);
    // The header's rows field (4 bytes at offset 26) now promises 10 rows.
    std::ifstream in(f, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 30u);
    ASSERT_EQ(bytes.substr(26, 4), std::string("\0\0\0\5", 4)) << type;
    bytes[29] = 10;
    std::ofstream(cut, std::ios::binary) << bytes;
    const std::string info = run(kTool + " info " + cut);
    EXPECT_NE(info.find("rows:        10\n"), std::string::npos) << info;
    EXPECT_NE(info.find("rows read:   5\n"), std::string::npos) << info;
    EXPECT_NE(info.find("warning:     too many or too few rows"), std::string::npos) << info;
    // The complete file carries no warning.
    EXPECT_EQ(run(kTool + " info " + f).find("warning"), std::string::npos) << type;
    // Converting says so too, and writes the five rows there are.
    const std::string conv = run(kTool + " convert " + cut + " " + dir + "/out.tif --type 10");
    EXPECT_NE(conv.find("warning: too many or too few rows"), std::string::npos) << conv;
    EXPECT_NE(conv.find("status 0"), std::string::npos) << conv;
    EXPECT_NE(run("tiffinfo " + dir + "/out.tif").find("Image Length: 5"), std::string::npos);
  }
}
