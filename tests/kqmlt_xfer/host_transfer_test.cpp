// End to end: kqhost runs the transfer example in each storage; the target models are
// consistent, every element arrives, and the source model's areas written before and
// after the transfers are byte-identical (judged by cmp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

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

class HostTransfer : public ::testing::TestWithParam<const char*> {};

TEST_P(HostTransfer, TheExampleCarriesTheViewAndLeavesTheSourceUnchanged) {
  fs::path dir = fs::temp_directory_path() /
                 ("kqxfer-host-" + std::to_string(::getpid()) + "-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + GetParam());
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(std::string(KQ_SOURCE_DIR) + "/share", dir / "share", fs::copy_options::recursive);
  std::string cmd = "cd '" + dir.string() + "' && env -u TRANS_PROC -u TRANS_V3SIM " +
                    GetParam() + " '" + KQ_BINARY_DIR + "/bin/kqhost' '" + KQ_SOURCE_DIR +
                    "/examples/transfer.kqs' share 2>&1";
  std::string out = run(cmd);
  EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
  EXPECT_NE(out.find("container 2/1: 5 elements (source 5)"), std::string::npos) << out;
  EXPECT_NE(out.find("container 3/1: 5 elements (source 5)"), std::string::npos) << out;
  EXPECT_NE(out.find("model 2 consistent"), std::string::npos) << out;
  EXPECT_NE(out.find("model 3 consistent"), std::string::npos) << out;
  std::string cmp = run("cmp '" + (dir / "before.bin").string() + "' '" +
                        (dir / "after.bin").string() + "'");
  EXPECT_NE(cmp.find("exit 0"), std::string::npos) << cmp;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Storages, HostTransfer,
                         ::testing::Values("", "TRANS_PROC=file", "TRANS_V3SIM=1"),
                         [](const auto& i) {
                           std::string n = i.param;
                           return n.empty() ? std::string("Memory")
                                            : n[6] == 'P' ? std::string("Files")
                                                          : std::string("Lazy");
                         });

}  // namespace
