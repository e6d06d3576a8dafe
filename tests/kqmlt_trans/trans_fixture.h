// Fixture of the transfer-buffer tests: a fresh product root whose drawing manager
// knows volume 1 "W" (the work volume, folder w) and volume 2 "Q", an empty IOBF2, no
// buffer kept, and the storage chosen from a TRANS_PROC value.
#ifndef KQ_TESTS_KQMLT_TRANS_TRANS_FIXTURE_H
#define KQ_TESTS_KQMLT_TRANS_TRANS_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kq/kqidm.h"
#include "kq/kqtrans.h"
#include "platform/dm/dm_internal.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_internal.h"
#include "tests/kqmlt_trans/outside_fakes.h"

namespace kqtest {

namespace fs = std::filesystem;
using namespace kq::trans;

inline std::vector<unsigned char> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kqtrans-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    std::string message;
    ASSERT_EQ(kqdm::create_store((root_ / "kqdm.db").string(), root_.string(),
                                 "config workvol 1\nvolume 1 W DEVW w\nvolume 2 Q DEVQ q\n",
                                 &message),
              0)
        << message;
    fs::create_directories(root_ / "w" / "KTOLVA");
    ::setenv("KQ_ROOT", root_.c_str(), 1);
    ::unsetenv("KQ_DM_DATABASE");
    ASSERT_EQ(IDMINI_idm_initial(), 1);
    ASSERT_EQ(IDM_idm_system_kqsocket(1), 1);
    fakes::set_root(root_.string());
    fakes::reset();
    discard_all();
    std::memset(iobf2_bytes(), 0, kIobf2Size);
    KQFILE.vol[14] = 1;  // volume W
    use_storage(std::nullopt);
  }
  void TearDown() override {
    fakes::reset();
    discard_all();
    IDM_idm_system_kqsocket(2);
    ::unsetenv("TRANS_PROC");
    fs::remove_all(root_);
  }

  // Chooses the storage as a new process would, from TRANS_PROC (nullopt: unset).
  void use_storage(std::optional<std::string> proc) {
    if (proc) {
      ::setenv("TRANS_PROC", proc->c_str(), 1);
    } else {
      ::unsetenv("TRANS_PROC");
    }
    forget_storage_choice();
  }

  // Files in the product folder of the work volume.
  std::vector<fs::path> work_files() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(root_ / "w" / "KTOLVA")) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path root_;

 public:
  // Fills stream s's page buffer with a pattern unique to (stream, page, word).
  static void fill_page(int s, int32_t page) {
    int32_t* b = page_buffer(s);
    for (int32_t w = 0; w < kPageWords; ++w) b[w] = s * 100000000 + page * 10000 + w;
  }
};

}  // namespace kqtest

#endif
