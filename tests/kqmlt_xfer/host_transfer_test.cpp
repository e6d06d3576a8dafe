// End to end: kqhost runs the transfer example in each storage; the target models are
// consistent, every element arrives, and the source model's areas written before and
// after the transfers are byte-identical (judged by cmp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// Returns the command's standard output followed by a line "exit N", so callers check both output
// and status with find() on one string. Standard error is included only where the command itself
// redirects it. If popen fails the result is empty, and a search for "exit 0" fails with it.
std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int rc = ::pclose(p);
  out += "\nexit " + std::to_string(WEXITSTATUS(rc)) + "\n";
  return out;
}

// The parameter is an environment assignment that selects the storage; the empty string leaves the
// host's default.
class HostTransfer : public ::testing::TestWithParam<const char*> {};

TEST_P(HostTransfer, TheExampleCarriesTheViewAndLeavesTheSourceUnchanged) {
  // The process id and the parameter keep instances that run side by side in separate directories.
  fs::path dir = fs::temp_directory_path() /
                 ("kqxfer-host-" + std::to_string(::getpid()) + "-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + GetParam());
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(std::string(KQ_SOURCE_DIR) + "/share", dir / "share", fs::copy_options::recursive);
  // Both variables are unset first, so a value inherited from the caller's shell cannot override
  // the storage under test. The parameter stays unquoted because an empty one must vanish instead
  // of becoming an empty argument to env.
  std::string cmd = "cd '" + dir.string() + "' && env -u TRANS_PROC -u TRANS_V3SIM " +
                    GetParam() + " '" + KQ_BINARY_DIR + "/bin/kqhost' '" + KQ_SOURCE_DIR +
                    "/examples/transfer.kqs' share 2>&1";
  std::string out = run(cmd);
  EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
  EXPECT_NE(out.find("container 2/1: 5 elements (source 5)"), std::string::npos) << out;
  EXPECT_NE(out.find("container 3/1: 5 elements (source 5)"), std::string::npos) << out;
  EXPECT_NE(out.find("model 2 consistent"), std::string::npos) << out;
  EXPECT_NE(out.find("model 3 consistent"), std::string::npos) << out;
  // cmp exits 0 only when both files exist and match, so a dump that was never written fails here
  // too.
  std::string cmp = run("cmp '" + (dir / "before.bin").string() + "' '" +
                        (dir / "after.bin").string() + "'");
  EXPECT_NE(cmp.find("exit 0"), std::string::npos) << cmp;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Storages, HostTransfer,
                         ::testing::Values("", "TRANS_PROC=file", "TRANS_V3SIM=1"),
                         [](const auto& i) {
                           // Test names may not contain "=", so the parameter is mapped to a word.
                           // Index 6 is the first character after "TRANS_": 'P' in
                           // TRANS_PROC=file, 'V' in TRANS_V3SIM=1. The empty string has to be
                           // handled before indexing.
                           std::string n = i.param;
                           return n.empty() ? std::string("Memory")
                                            : n[6] == 'P' ? std::string("Files")
                                                          : std::string("Lazy");
                         });

}  // namespace

// strace judges how the file storage opens its work files: each is created once,
// exclusively and private (O_CREAT|O_EXCL, 0600, no link followed), and every later
// open of its name neither creates nor truncates it. (The leak checker cannot run under
// strace; the other host tests check for leaks.)
TEST(HostTransferFiles, EachWorkFileIsCreatedOnceAndPrivate) {
  if (std::system("command -v strace >/dev/null") != 0) GTEST_SKIP() << "strace not installed";
  fs::path dir = fs::temp_directory_path() / ("kqxfer-strace-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(std::string(KQ_SOURCE_DIR) + "/share", dir / "share", fs::copy_options::recursive);
  // strace passes on the exit status of the program it runs, so "exit 0" still speaks for kqhost.
  std::string out = run("cd '" + dir.string() + "' && env -u TRANS_V3SIM TRANS_PROC=file ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=open,openat -o trace.txt '" +
                        KQ_BINARY_DIR + "/bin/kqhost' '" + KQ_SOURCE_DIR + "/examples/transfer.kqs' share 2>&1");
  ASSERT_NE(out.find("exit 0"), std::string::npos) << out;
  std::ifstream trace(dir / "trace.txt");
  std::map<std::string, int> created, reopened;
  // Group 1 is the path, 2 the flags, 4 the octal mode. For "KQ00000A.BFH", O_RDWR|O_CREAT, 0600
  // they give KQ00000A.BFH, O_RDWR|O_CREAT and 0600; without a mode, group 4 is empty. The re
  // delimiter is needed because the pattern itself contains a parenthesis followed by a quote.
  const std::regex open_line(R"re("([^"]*KQ[0-9A-F]{6}\.BF[HD])", ([A-Z_|]+)(, (0[0-7]+))?)re");
  std::string line;
  while (std::getline(trace, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, open_line)) continue;
    const std::string name = m[1], flags = m[2], mode = m[4];
    EXPECT_EQ(flags.find("O_TRUNC"), std::string::npos) << line;
    EXPECT_NE(flags.find("O_NOFOLLOW"), std::string::npos) << line;
    if (flags.find("O_CREAT") != std::string::npos) {
      EXPECT_NE(flags.find("O_EXCL"), std::string::npos) << line;
      EXPECT_EQ(mode, "0600") << line;
      ++created[name];
    } else {
      ++reopened[name];
    }
  }
  // With no matching trace line both maps would be empty and the loops below would pass without
  // checking anything.
  EXPECT_GE(created.size(), 2u) << "the example makes header and data work files";
  for (const auto& [name, n] : created) EXPECT_EQ(n, 1) << name << " created more than once";
  for (const auto& [name, n] : reopened) EXPECT_EQ(created.count(name), 1u) << name << " opened but never created";
  fs::remove_all(dir);
}
