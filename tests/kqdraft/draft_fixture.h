// The fixture of kqdraft's in-process tests: a fresh copy of the bundled product folder
// as the root, the stand-ins pointed at it, and the one application object of the
// process (each test runs in a process of its own).
#ifndef KQ_TESTS_KQDRAFT_DRAFT_FIXTURE_H
#define KQ_TESTS_KQDRAFT_DRAFT_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/common/host_start.h"
#include "host/kqdraft/draft_start.h"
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
    ctx_.out = open_memstream(&said_, &said_size_);
    kq::host::use_product_root(ctx_, root_.string());
  }
  void TearDown() override {
    std::fclose(ctx_.out);
    std::free(said_);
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

  // What the actions said so far.
  std::string said() {
    std::fflush(ctx_.out);
    return std::string(said_, said_size_);
  }
  // Runs an action that makes an element ("line 0 0 1 1"); the element's position, 0
  // when it made none.
  int32_t make(const std::string& line) {
    if (run(line) != 0) return 0;
    const std::string out = said();
    const size_t at = out.rfind("element ");
    const size_t slash = at == std::string::npos ? at : out.find('/', at);
    return slash == std::string::npos ? 0 : std::atoi(out.c_str() + slash + 1);
  }

  // Starts the system (the default start-up) and draws a room of 100 by 60 with a
  // round column (centre 75 20, radius 5) and a wall across at x 50.
  void start_with_room() {
    ASSERT_EQ(kq::draft::run_first_session(ctx_, ""), 0) << ctx_.last_error;
    bottom_ = make("line 0 0 100 0");
    for (const char* line : {"line 100 0 100 60", "line 100 60 0 60", "line 0 60 0 0"}) ASSERT_NE(make(line), 0) << line;
    column_ = make("circle 75 20 5");
    wall_ = make("line 50 0 50 60");
    ASSERT_NE(bottom_ * column_ * wall_, 0);
  }

  std::filesystem::path dir_, root_;
  int32_t bottom_ = 0, column_ = 0, wall_ = 0;  // the room's elements
  char* said_ = nullptr;
  size_t said_size_ = 0;
  kq::host::Context ctx_;
};

}  // namespace kqdraft_test

#endif
