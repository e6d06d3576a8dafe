// The fixture of kqdraft's in-process tests: a fresh copy of the bundled product folder
// as the root, the stand-ins pointed at it, and the one application object of the
// process (each test runs in a process of its own).
#ifndef KQ_TESTS_KQDRAFT_DRAFT_FIXTURE_H
#define KQ_TESTS_KQDRAFT_DRAFT_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/common/host_start.h"
#include "host/session.h"

namespace kqdraft_test {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "test_kqdraft";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

class DraftFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    dir_ = std::filesystem::temp_directory_path() /
           ("kqdraft-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    root_ = dir_ / "root";
    std::filesystem::create_directories(dir_);
    std::filesystem::copy(KQ_SOURCE_DIR "/share", root_, std::filesystem::copy_options::recursive);
    ctx_.out = std::fopen("/dev/null", "w");
    kq::host::use_product_root(ctx_, root_.string());
  }
  void TearDown() override {
    std::fclose(ctx_.out);
    std::filesystem::remove_all(dir_);
  }
  // Writes a session file of the given text in the test's folder; returns its path.
  std::string session(const std::string& text) {
    const std::string path = (dir_ / "first.kqs").string();
    std::ofstream(path) << text;
    return path;
  }
  // Runs one host action line on the test's context; its status.
  int run(const std::string& line) {
    ctx_.lines = {line};
    ctx_.next = 0;
    return kq::host::run_rest(ctx_);
  }

  std::filesystem::path dir_, root_;
  kq::host::Context ctx_;
};

}  // namespace kqdraft_test

#endif
