// Drawing files: a model filed as bytes and read back gives the same areas word for
// word and a model the store accepts; truncated, garbled and inconsistent files are
// refused with nothing left open; filing through the drawing utilities writes a new
// file and makes it current only when it is whole, so a failed write, a full volume
// or a link planted at the new name keeps the old drawing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dm/drawing_calls.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

std::vector<unsigned char> encode(int32_t model) {
  unsigned char* b = nullptr;
  int32_t n = 0;
  EXPECT_EQ(kq_dwg_encode(model, &b, &n), 0);
  std::vector<unsigned char> v(b, b + n);
  std::free(b);
  return v;
}

void put_word(std::vector<unsigned char>& v, size_t at, uint32_t w) {
  for (int k = 0; k < 4; ++k) v[at + static_cast<size_t>(k)] = static_cast<unsigned char>(w >> (8 * k));
}

uint32_t word_at(const std::vector<unsigned char>& v, size_t at) {
  return static_cast<uint32_t>(v[at]) | static_cast<uint32_t>(v[at + 1]) << 8 |
         static_cast<uint32_t>(v[at + 2]) << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

class DrawingFile : public ModelTest {
 protected:
  // A model with lines, a circle, a view holding a line and an erased record.
  int32_t filled_model() {
    const int32_t m = open_model();
    make_line(0, 0, 10, 5);
    El c = make_circle(3, 4, 2);
    make_doubles(3005, std::vector<double>(12, 0.0));
    make_line(1, 1, 2, 7);
    int32_t st = -1;
    C_mgers_erasee(c.ep(), &st);
    EXPECT_EQ(st, 0);
    expect_store_ok(m);
    return m;
  }
};

TEST_F(DrawingFile, ReadBackGivesTheSameAreasWordForWord) {
  const int32_t m = filled_model();
  const std::vector<unsigned char> bytes = encode(m);
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "KQDW");
  EXPECT_EQ(word_at(bytes, 4), 1u);
  EXPECT_EQ(static_cast<int32_t>(word_at(bytes, 16)), MODEL.w[3]);  // the erased chain travels
  EXPECT_NE(MODEL.w[3], 0);
  const int32_t hused = MODEL.w[4], dused = MODEL.w[5];
  int32_t copy = 0;
  ASSERT_EQ(kq_dwg_decode(bytes.data(), static_cast<int32_t>(bytes.size()), &copy), 0);
  ASSERT_NE(copy, 0);
  ASSERT_NE(copy, m);
  expect_store_ok(copy);
  // The copy's areas, word for word, and its used ends and chain head.
  std::vector<int32_t> a(static_cast<size_t>(hused + dused)), b(a.size());
  C_mltmi_miget(m, 0, 0, hused, a.data());
  C_mltmi_miget(m, 1, 0, dused, a.data() + hused);
  C_mltmi_miget(copy, 0, 0, hused, b.data());
  C_mltmi_miget(copy, 1, 0, dused, b.data() + hused);
  EXPECT_EQ(a, b);
  EXPECT_EQ(encode(copy), bytes);
  C_mltmi_micrnt(copy);
  EXPECT_EQ(MODEL.w[3], static_cast<int32_t>(word_at(bytes, 16)));
  EXPECT_EQ(MODEL.w[4], hused);
  EXPECT_EQ(MODEL.w[5], dused);
  // The copy is a working model: an element can be added and the store stays whole.
  make_line(5, 5, 6, 9);
  expect_store_ok(copy);
}

TEST_F(DrawingFile, TruncatedGarbledAndInconsistentFilesAreRefused) {
  const int32_t m = filled_model();
  const std::vector<unsigned char> good = encode(m);
  const size_t n = good.size();
  const uint32_t hused = word_at(good, 20), dused = word_at(good, 24);
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  for (size_t len : {size_t{0}, size_t{3}, size_t{27}, size_t{28}, n / 2, n - 4, n - 1})
    cases.push_back({"truncated", std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(len))});
  auto with = [&](size_t at, uint32_t w) {
    std::vector<unsigned char> v = good;
    put_word(v, at, w);
    return v;
  };
  std::vector<unsigned char> longer = good;
  longer.push_back(0);
  cases.push_back({"one byte too many", longer});
  cases.push_back({"bad magic", with(0, 0x57445158)});
  cases.push_back({"unknown version", with(4, 2)});
  cases.push_back({"header limit below the used words", with(8, hused - 12)});
  cases.push_back({"data limit below the used words", with(12, dused - 1)});
  cases.push_back({"chain head off a record", with(16, 5)});
  cases.push_back({"chain head past the used words", with(16, hused + 1)});
  cases.push_back({"used header not whole records", with(20, hused - 1)});
  cases.push_back({"used header words the file lacks", with(20, hused + 12)});
  cases.push_back({"huge counts", with(24, 0x7FFFFFF0)});
  cases.push_back({"negative count", with(24, 0xFFFFFFFF)});
  // A record naming a data block past the used data: only the store's checker sees it.
  cases.push_back({"record names a missing data block", with(28 + 4 * 7, dused + 50)});
  const int32_t open_before = MD.w[1];
  const uint32_t handles = kq_handle_count();
  for (const Case& c : cases) {
    int32_t model = -1;
    EXPECT_EQ(kq_dwg_decode(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &model), 300) << c.what;
    EXPECT_EQ(model, 0) << c.what;
    EXPECT_EQ(MD.w[1], open_before) << c.what;
    EXPECT_EQ(kq_handle_count(), handles) << c.what;
  }
  EXPECT_EQ(kq_dwg_decode(nullptr, 10, nullptr), 300);
}

class DrawingFiling : public DrawingFile {
 protected:
  void SetUp() override {
    DrawingFile::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("kq-dwg-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    kq_drm_reset();
    kq_drm_set_model_io(kq_dwg_encode, kq_dwg_decode);
    kq_drm_set_volume(1, 3, 0);
    kq_drm_set_volume_folder(1, folder_.c_str());
  }
  void TearDown() override {
    kq_drm_reset();
    std::filesystem::remove_all(folder_);
    DrawingFile::TearDown();
  }
  static int32_t replace(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 2; }
  std::string current() {
    char path[512];
    return kq_drm_drawing_file(7, 8, 9, path, sizeof path) == 0 ? std::string(path) : std::string();
  }
  static std::vector<unsigned char> contents(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  size_t files_in_folder() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                             std::filesystem::directory_iterator()));
  }
  std::filesystem::path folder_;
};

TEST_F(DrawingFiling, AFiledDrawingIsCalledBackAsTheSameModel) {
  const int32_t m = filled_model();
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  const std::string file = current();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(contents(file), encode(m));
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int32_t called = 0, scratch = 0;
  ASSERT_EQ(C_dwgut_dwgcall(0, 1, "G", "U", "7.8.9               ", 2048, nullptr, &called, &scratch), 0);
  ASSERT_NE(called, 0);
  EXPECT_EQ(encode(called), encode(m));
  expect_store_ok(called);
  EXPECT_EQ(C_dwgut_dwgclose(called), 0);
  // Filing again replaces the drawing by a new file; the old one is gone.
  make_line(2, 2, 3, 3);
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  EXPECT_NE(current(), file);
  EXPECT_EQ(contents(current()), encode(m));
  EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(DrawingFiling, AFailedWriteKeepsTheOldDrawingWhole) {
  const int32_t m = filled_model();
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  const std::string file = current();
  const std::vector<unsigned char> old = contents(file);
  make_line(4, 4, 8, 1);  // the model changes; the filings below must not reach the drawing
  struct Case {
    const char* what;
    void (*arm)(const std::filesystem::path& folder);
  };
  const Case cases[] = {
      {"full volume", [](const std::filesystem::path&) { kq_fail_next("kq_os_write_new", KQ_SYS_ENOSPC); }},
      {"write error", [](const std::filesystem::path&) { kq_fail_next("kq_os_write_new", KQ_SYS_EIO); }},
      {"folder gone", [](const std::filesystem::path& f) { std::filesystem::remove_all(f / "missing"); }},
  };
  for (const Case& c : cases) {
    if (std::string(c.what) == "folder gone") kq_drm_set_volume_folder(1, (folder_ / "missing").c_str());
    c.arm(folder_);
    const int32_t rc = C_drm_flfile(m, 1, 7, 8, 9, 0, replace);
    kq_inject_clear();
    EXPECT_NE(rc, 0) << c.what;
    EXPECT_EQ(current(), file) << c.what;
    EXPECT_EQ(contents(file), old) << c.what;
    EXPECT_EQ(files_in_folder(), 1u) << c.what;
    kq_drm_set_volume_folder(1, folder_.c_str());
  }
  // The drawing still calls as the model that was filed.
  int32_t called = 0, scratch = 0;
  ASSERT_EQ(C_dwgut_dwgcall(0, 1, "G", "U", "7.8.9", 2048, nullptr, &called, &scratch), 0);
  EXPECT_EQ(encode(called), old);
}

TEST_F(DrawingFiling, ALinkPlantedAtTheNewNameIsNotFollowed) {
  const int32_t m = filled_model();
  const std::filesystem::path victim = folder_ / "victim";
  { std::ofstream(victim) << "keep"; }
  // Filings are numbered from 1 after a reset: the first new file's name is known.
  std::filesystem::create_symlink(victim, folder_ / "dwg-7-8-9-1.kqd");
  EXPECT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 300);
  EXPECT_TRUE(current().empty());
  EXPECT_EQ(contents(victim.string()), std::vector<unsigned char>({'k', 'e', 'e', 'p'}));
  // A call of a refused or garbled file opens nothing and reports the reader's code.
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  { std::ofstream(current(), std::ios::binary | std::ios::trunc) << "KQDW garbage"; }
  const int32_t open_before = MD.w[1];
  int32_t called = 0, scratch = 0;
  EXPECT_EQ(C_dwgut_dwgcall(0, 1, "G", "U", "7.8.9", 2048, nullptr, &called, &scratch), 300);
  EXPECT_EQ(called, 0);
  EXPECT_EQ(MD.w[1], open_before);
}

}  // namespace
