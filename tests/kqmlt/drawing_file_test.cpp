// Drawing files: a model filed as bytes and read back gives the same areas word for
// word and a model the store accepts; truncated, garbled and inconsistent files are
// refused with nothing left open; filing through the drawing utilities writes a new
// file and makes it current only when it is whole, so a failed write, a full volume
// or a link planted at the new name keeps the old drawing.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "kq/kqut_cells.h"
#include "platform/dm/drawing_calls.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"
#include "tests/kqmlt/model_fixture.h"
#include "tests/support/dm_store.h"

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

constexpr size_t kUnitsAt = 80;  // the units double of a current-version file
constexpr size_t kAreasAt = 88;  // where its areas start (80 in a second-version file)

void put_double(std::vector<unsigned char>& v, size_t at, double d) {
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  for (int k = 0; k < 8; ++k) v[at + static_cast<size_t>(k)] = static_cast<unsigned char>(bits >> (8 * k));
}

double double_at(const std::vector<unsigned char>& v, size_t at) {
  uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) bits |= static_cast<uint64_t>(v[at + static_cast<size_t>(k)]) << (8 * k);
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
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
  EXPECT_EQ(word_at(bytes, 4), 3u);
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
  for (size_t len : {size_t{0}, size_t{3}, size_t{27}, size_t{28}, size_t{79}, size_t{80}, size_t{87}, size_t{88},
                     n / 2, n - 4, n - 1})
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
  cases.push_back({"unknown version", with(4, 4)});
  cases.push_back({"version 0", with(4, 0)});
  cases.push_back({"a second-version file of the current length", with(4, 2)});
  for (double bad : {0.0, -0.0, -25.4, std::numeric_limits<double>::infinity(), std::nan("")}) {
    std::vector<unsigned char> v = good;
    put_double(v, kUnitsAt, bad);
    cases.push_back({"units not finite and positive", v});
  }
  cases.push_back({"cell records the file lacks", with(72, 5)});
  cases.push_back({"negative cell count", with(76, 0xFFFFFFFF)});
  cases.push_back({"cell counts that overflow", with(72, 0x7FFFFFFF)});
  cases.push_back({"header limit below the used words", with(8, hused - 12)});
  cases.push_back({"data limit below the used words", with(12, dused - 1)});
  cases.push_back({"chain head off a record", with(16, 5)});
  cases.push_back({"chain head past the used words", with(16, hused + 1)});
  cases.push_back({"used header not whole records", with(20, hused - 1)});
  cases.push_back({"used header words the file lacks", with(20, hused + 12)});
  cases.push_back({"huge counts", with(24, 0x7FFFFFF0)});
  cases.push_back({"negative count", with(24, 0xFFFFFFFF)});
  // A record naming a data block past the used data: only the store's checker sees it.
  cases.push_back({"record names a missing data block", with(kAreasAt + 4 * 7, dused + 50)});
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

TEST_F(DrawingFile, WorkingValuesAndCellRecordsTravelWithTheAreas) {
  const int32_t m = filled_model();
  // The working values of the current model live in the blocks.
  const int model_words[] = {2, 6, 16, 21, 26, 27};
  for (int k = 0; k < 6; ++k) MODEL.w[model_words[k]] = 100 + k;
  for (int k = 2; k <= 6; ++k) V2V3MD.w[k] = 200 + k;
  kq_cel_add(m, 0, 41);
  kq_cel_add(m, 0, 42);
  kq_cel_add(m, 1, 314);
  kq_cel_add(m, 2, 99);  // the active detail is the session's, not the drawing's
  const std::vector<unsigned char> bytes = encode(m);
  EXPECT_EQ(word_at(bytes, 72), 2u);
  EXPECT_EQ(word_at(bytes, 76), 1u);
  // The same image whether the model is current or not.
  const int32_t other = open_model();
  EXPECT_EQ(encode(m), bytes);
  int32_t copy = 0;
  ASSERT_EQ(kq_dwg_decode(bytes.data(), static_cast<int32_t>(bytes.size()), &copy), 0);
  EXPECT_EQ(encode(copy), bytes);
  EXPECT_EQ(kq_cel_count(copy, 0), 2);
  EXPECT_EQ(kq_cel_count(copy, 1), 1);
  EXPECT_EQ(kq_cel_count(copy, 2), 0);
  int32_t v = 0;
  EXPECT_EQ(kq_cel_value(copy, 0, 1, &v), 0);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(kq_cel_value(copy, 1, 0, &v), 0);
  EXPECT_EQ(v, 314);
  C_mltmi_micrnt(copy);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(MODEL.w[model_words[k]], 100 + k) << "MODEL word " << model_words[k];
  for (int k = 2; k <= 6; ++k) EXPECT_EQ(V2V3MD.w[k], 200 + k) << "V2V3MD word " << k;
  // A refused file leaves no cell records behind.
  const int32_t total = kq_cel_total();
  std::vector<unsigned char> bad = bytes;
  put_word(bad, kAreasAt + 4 * 7, 0x7FFFFF00);  // a record naming a data block far past the used data
  int32_t none = -1;
  EXPECT_EQ(kq_dwg_decode(bad.data(), static_cast<int32_t>(bad.size()), &none), 300);
  EXPECT_EQ(kq_cel_total(), total);
  (void)other;
}

TEST_F(DrawingFile, AFirstVersionFileIsStillRead) {
  const int32_t m = filled_model();
  const std::vector<unsigned char> v3 = encode(m);
  // Version 1: the 28 fixed bytes, then the areas; no working values, no cell records.
  std::vector<unsigned char> v1(v3.begin(), v3.begin() + 28);
  v1.insert(v1.end(), v3.begin() + kAreasAt, v3.end());
  put_word(v1, 4, 1);
  int32_t copy = 0;
  ASSERT_EQ(kq_dwg_decode(v1.data(), static_cast<int32_t>(v1.size()), &copy), 0);
  expect_store_ok(copy);
  const std::vector<unsigned char> again = encode(copy);
  EXPECT_EQ(std::vector<unsigned char>(again.begin() + kAreasAt, again.end()),
            std::vector<unsigned char>(v3.begin() + kAreasAt, v3.end()));
  std::vector<unsigned char> short1 = v1;
  short1.pop_back();
  EXPECT_EQ(kq_dwg_decode(short1.data(), static_cast<int32_t>(short1.size()), &copy), 300);
}

TEST_F(DrawingFile, TheUnitsPerInchAreFiledAndSecondVersionFilesTakeTheDefault) {
  const int32_t m = filled_model();
  ASSERT_EQ(MD.w[2], m);
  const double feet = 304.8;
  ASSERT_EQ(C_merpl_setupi(&feet), 0);
  const std::vector<unsigned char> v3 = encode(m);
  EXPECT_EQ(double_at(v3, kUnitsAt), feet);
  int32_t copy = 0;
  ASSERT_EQ(kq_dwg_decode(v3.data(), static_cast<int32_t>(v3.size()), &copy), 0);
  EXPECT_EQ(units_of(copy), feet);
  EXPECT_EQ(encode(copy), v3);
  // The units of the smallest positive double travel bit for bit.
  std::vector<unsigned char> tiny = v3;
  put_double(tiny, kUnitsAt, std::numeric_limits<double>::denorm_min());
  int32_t tiny_model = 0;
  ASSERT_EQ(kq_dwg_decode(tiny.data(), static_cast<int32_t>(tiny.size()), &tiny_model), 0);
  EXPECT_EQ(encode(tiny_model), tiny);
  C_mltmi_miclos(tiny_model);
  // A second-version file is the same without the units. It is read into the slot the
  // copy leaves, whose last model had other units: the model gets the default.
  std::vector<unsigned char> v2(v3.begin(), v3.begin() + kUnitsAt);
  v2.insert(v2.end(), v3.begin() + kAreasAt, v3.end());
  put_word(v2, 4, 2);
  ASSERT_EQ(C_mltmi_miclos(copy), 0);
  int32_t old = 0;
  ASSERT_EQ(kq_dwg_decode(v2.data(), static_cast<int32_t>(v2.size()), &old), 0);
  EXPECT_EQ(old, copy);
  EXPECT_EQ(units_of(old), 25.4);
  expect_store_ok(old);
  std::vector<unsigned char> want = v3;
  put_double(want, kUnitsAt, 25.4);
  EXPECT_EQ(encode(old), want) << "filed again as the current version, the areas unchanged";
  // A second-version file one word short, or with the units' eight bytes left in, is refused.
  for (size_t len : {v2.size() - 4, v3.size()}) {
    std::vector<unsigned char> bad = len < v2.size() ? std::vector<unsigned char>(v2.begin(), v2.end() - 4) : v3;
    put_word(bad, 4, 2);
    int32_t none = -1;
    EXPECT_EQ(kq_dwg_decode(bad.data(), static_cast<int32_t>(bad.size()), &none), 300) << len;
    EXPECT_EQ(none, 0);
  }
}

class DrawingFiling : public DrawingFile {
 protected:
  void SetUp() override {
    DrawingFile::SetUp();
    ASSERT_TRUE(store_.open());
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
  kqtest::DmStore store_;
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
    kq_drm_set_volume_folder(1, folder_.c_str());
    EXPECT_NE(rc, 0) << c.what;
    EXPECT_EQ(current(), file) << c.what;
    EXPECT_EQ(contents(file), old) << c.what;
    EXPECT_EQ(files_in_folder(), 1u) << c.what;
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

TEST_F(DrawingFiling, TheRowIsTheStoresAndNamesOnlyAFileOfTheFolder) {
  const int32_t m = filled_model();
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  EXPECT_EQ(store_.query("SELECT file FROM drawing_rows WHERE b = 7 AND c = 8 AND d = 9"), "dwg-7-8-9-1.kqd");
  EXPECT_EQ(store_.query("SELECT vol_no || ',' || filings FROM drawing_rows"), "1,1");
  // A second process (or a restart) numbers its new files on from the store's count.
  kq_drm_reset();
  kq_drm_set_model_io(kq_dwg_encode, kq_dwg_decode);
  kq_drm_set_volume_folder(1, folder_.c_str());
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  EXPECT_EQ(store_.query("SELECT file || ',' || filings FROM drawing_rows"), "dwg-7-8-9-2.kqd,2");
  EXPECT_EQ(files_in_folder(), 1u);
  // A row naming anything but a file the filing makes is never opened.
  const std::filesystem::path outside = folder_ / "outside.kqd";
  std::filesystem::copy_file(current(), outside);
  for (const char* bad : {"../outside.kqd", "outside.kqd", "dwg-7-8-9-2.kqd/..", "dwg-../../x.kqd"}) {
    store_.exec(std::string("UPDATE drawing_rows SET file = '") + bad + "'");
    int32_t called = 0, scratch = 0;
    EXPECT_EQ(C_dwgut_dwgcall(0, 1, "G", "U", "7.8.9", 2048, nullptr, &called, &scratch), 300) << bad;
    EXPECT_EQ(called, 0) << bad;
  }
}

// The store's count of new files is its own: a value its filings never write (one
// whose next number leaves the 64-bit range, a negative one, not a number) is damage,
// answered 185 as a damaged store is, with nothing written: no file, the row and the
// count as they were. The last number that fits is still filed.
TEST_F(DrawingFiling, ADamagedFileCounterIsDamageAndNothingIsFiled) {
  const int32_t m = filled_model();
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  const std::string file = current();
  const std::vector<unsigned char> old = contents(file);
  for (const char* bad : {"9223372036854775807", "9223372036854775808", "99999999999999999999", "-1",
                          "-9223372036854775808", "12x", "", " 5", "abc"}) {
    SCOPED_TRACE(bad);
    store_.exec(std::string("UPDATE config SET value = '") + bad + "' WHERE key = 'dwgfiles'");
    EXPECT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 185);
    EXPECT_EQ(store_.query("SELECT value FROM config WHERE key = 'dwgfiles'"), bad);
    EXPECT_EQ(current(), file);
    EXPECT_EQ(contents(file), old);
    EXPECT_EQ(files_in_folder(), 1u);
    EXPECT_EQ(kq_drm_filed(7, 8, 9), 1);
  }
  store_.exec("UPDATE config SET value = '9223372036854775806' WHERE key = 'dwgfiles'");
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  EXPECT_EQ(store_.query("SELECT file FROM drawing_rows WHERE b = 7"), "dwg-7-8-9-9223372036854775807.kqd");
  EXPECT_EQ(files_in_folder(), 1u);
  EXPECT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 185) << "the count is at its end";
  EXPECT_EQ(kq_drm_filed(7, 8, 9), 2);
}

TEST_F(DrawingFiling, AStoreThatRefusesTheCommitKeepsTheOldDrawing) {
  const int32_t m = filled_model();
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  const std::string file = current();
  const std::vector<unsigned char> old = contents(file);
  make_line(4, 4, 8, 1);
  // The row cannot be changed: the new file is written but never made current.
  store_.exec("CREATE TRIGGER no_change BEFORE UPDATE ON drawing_rows BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 300);
  EXPECT_EQ(current(), file);
  EXPECT_EQ(contents(file), old);
  EXPECT_EQ(files_in_folder(), 1u) << "the new file is removed again";
  EXPECT_EQ(kq_drm_filed(7, 8, 9), 1);
}

namespace {

// Another filing of drawing 7.8.9, through a connection of its own, committed while
// this filing writes its file (the encoder runs between the filing's look at the row
// and its commit): it leaves its own whole file and the row naming it.
struct RacingFiling {
  static inline const kqtest::DmStore* store = nullptr;
  static inline std::filesystem::path folder;
  static inline bool pending = false;
  static inline int asked = 0;
  static inline int32_t answer = 0;
  static int32_t encode(int32_t model, unsigned char** bytes, int32_t* length) {
    const int32_t rc = kq_dwg_encode(model, bytes, length);
    if (pending && rc == 0) {
      pending = false;
      std::ofstream(folder / "dwg-7-8-9-90.kqd", std::ios::binary) << "the other filing";
      store->exec("INSERT INTO drawing_rows(b, c, d, vol_no, file, filings) VALUES(7, 8, 9, 1, 'dwg-7-8-9-90.kqd', 1)");
    }
    return rc;
  }
  static int32_t callback(int32_t question, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    if (question == 0) ++asked;
    return answer;
  }
};

}  // namespace

TEST_F(DrawingFiling, ANewDrawingFiledMeanwhileIsFiledAsAnExistingOne) {
  const int32_t m = filled_model();
  RacingFiling::store = &store_;
  RacingFiling::folder = folder_;
  kq_drm_set_model_io(RacingFiling::encode, kq_dwg_decode);
  struct Case {
    int32_t answer;  // to question 0; -1 no callback (the answer 1 of keeping)
    int32_t result;
    bool replaced;
  };
  const Case cases[] = {{2, 0, true}, {1, 31, false}, {0, 300, false}, {-1, 31, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    store_.exec("DELETE FROM drawing_rows");
    for (const auto& f : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(f.path());
    RacingFiling::pending = true;
    RacingFiling::asked = 0;
    RacingFiling::answer = c.answer;
    const int32_t rc = C_drm_flfile(m, 1, 7, 8, 9, 0, c.answer < 0 ? nullptr : RacingFiling::callback);
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(RacingFiling::asked, c.answer < 0 ? 0 : 1) << "question 0 is asked once the row is seen";
    EXPECT_EQ(files_in_folder(), 1u) << "one whole file: the row's";
    if (c.replaced) {
      EXPECT_EQ(store_.query("SELECT filings FROM drawing_rows"), "2");
      EXPECT_EQ(contents(current()), encode(m));
    } else {
      EXPECT_EQ(store_.query("SELECT file || ',' || filings FROM drawing_rows"), "dwg-7-8-9-90.kqd,1");
      const std::vector<unsigned char> kept = contents(current());
      EXPECT_EQ(std::string(kept.begin(), kept.end()), "the other filing");
    }
  }
}

namespace {

int32_t keep(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 1; }

// Drawings filed by their names: called back by the same four names (trailing blanks
// not counted), another group, user or volume names another drawing, a name never
// filed is no drawing (1, no model), names with control bytes or no id are refused.
TEST_F(DrawingFiling, NamedDrawingsAreFiledAndCalledByTheirNames) {
  const int32_t m = filled_model();
  ASSERT_EQ(C_drm_flfilen(m, 1, "GRP1", "USER01", "SOURCE-DRAWING", 0, replace), 0);
  char path[512];
  ASSERT_EQ(kq_drm_named_file(1, "GRP1", "USER01", "SOURCE-DRAWING      ", path, sizeof path), 0);
  EXPECT_EQ(contents(path), encode(m));
  struct Call {
    int32_t volume;
    const char *group, *user, *id;
    int32_t result;
  } calls[] = {
      {1, "GRP1", "USER01", "SOURCE-DRAWING      ", 0}, {1, "GRP1", "USER02", "SOURCE-DRAWING", 1},
      {1, "GRP2", "USER01", "SOURCE-DRAWING", 1},       {2, "GRP1", "USER01", "SOURCE-DRAWING", 1},
      {1, "GRP1", "USER01", "SOURCE", 1},               {1, "GRP1", "USER01", "                    ", 1},
      {1, "GRP1", "USER01", "SOURCE\n", 1},             {1, "GRP1", "USER01", "-1.1.1", 1},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.id);
    int32_t called = 0, scratch = 0;
    EXPECT_EQ(C_dwgut_dwgcall(0, c.volume, c.group, c.user, c.id, 2048, nullptr, &called, &scratch), c.result);
    if (c.result == 0) {
      ASSERT_NE(called, 0);
      EXPECT_EQ(encode(called), encode(m));
      EXPECT_EQ(C_dwgut_dwgclose(called), 0);
    } else {
      EXPECT_EQ(called, 0);
    }
  }
  // Filing again asks question 0: kept (31) or replaced by a new file.
  make_line(2, 2, 3, 3);
  EXPECT_EQ(C_drm_flfilen(m, 1, "GRP1", "USER01", "SOURCE-DRAWING", 0, keep), 31);
  ASSERT_EQ(C_drm_flfilen(m, 1, "GRP1", "USER01", "SOURCE-DRAWING", 0, replace), 0);
  char again[512];
  ASSERT_EQ(kq_drm_named_file(1, "GRP1", "USER01", "SOURCE-DRAWING", again, sizeof again), 0);
  EXPECT_NE(std::string(again), std::string(path));
  EXPECT_EQ(contents(again), encode(m));
  EXPECT_EQ(files_in_folder(), 1u);
  // Refused names file nothing; the integer form never reaches a named drawing's row.
  for (const char* bad : {"", "    ", "A\tB"}) EXPECT_EQ(C_drm_flfilen(m, 1, "GRP1", "USER01", bad, 0, replace), 300);
  // Without a group the name could never be called back (that is the OS form).
  for (const char* group : {"", "    "}) EXPECT_EQ(C_drm_flfilen(m, 1, group, "USER01", "OTHER", 0, replace), 300);
  EXPECT_EQ(C_drm_flfile(m, 1, -1, 1, 1, 0, replace), 300);
  EXPECT_EQ(files_in_folder(), 1u);
  // "B.C.D" still names the drawing filed by its numbers.
  ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, 9, 0, replace), 0);
  int32_t called = 0, scratch = 0;
  ASSERT_EQ(C_dwgut_dwgcall(0, 1, "GRP1", "USER01", "7.8.9", 2048, nullptr, &called, &scratch), 0);
  EXPECT_EQ(C_dwgut_dwgclose(called), 0);
}

}  // namespace

namespace {

// OS-file drawings: the call record carries only the path's first characters; the call
// opens the drawing the OS-form check was asked for, found under the drive's folder by
// its case-folded name, and refuses a record that does not match it.
TEST_F(DrawingFiling, AnOsFileDrawingIsTheOneTheCheckWasAskedFor) {
  const std::filesystem::path root = folder_ / "root";
  std::filesystem::create_directories(root / "a" / "dwgs" / "other");
  kq_os_set_root(root.c_str());
  const int32_t m = filled_model();
  {
    const std::vector<unsigned char> bytes = encode(m);
    std::ofstream f(root / "a" / "dwgs" / "other" / "src.kqd", std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  int32_t flags = 0;
  char answer[9];
  ASSERT_EQ(C_drm_drmchk(30, 1, "", "\\DWGS\\OTHER", "SRC.KQD", &flags, answer), 0);
  struct Call {
    int32_t volume;
    const char *start, *file;
    int32_t result;
  } calls[] = {{1, "\\DWGS\\", "SRC.KQD", 0},  {1, "", "SRC.KQD", 0},       {1, "\\OTHER", "SRC.KQD", 1},
               {2, "\\DWGS\\", "SRC.KQD", 1},  {1, "\\DWGS\\", "SRC2.KQD", 1}, {1, "\\DWGS\\", "", 1}};
  for (const Call& c : calls) {
    SCOPED_TRACE(std::string(c.start) + "|" + c.file);
    int32_t called = 0, scratch = 0;
    EXPECT_EQ(C_dwgut_dwgcall(0, c.volume, "", c.start, c.file, 2048, nullptr, &called, &scratch), c.result);
    if (c.result == 0) {
      EXPECT_EQ(encode(called), encode(m));
      EXPECT_EQ(C_dwgut_dwgclose(called), 0);
    } else {
      EXPECT_EQ(called, 0);
    }
  }
  // Another drawing checked: a record of the earlier one is asked of the store, which
  // noted it when its checked call succeeded; a file never noted is no drawing there.
  {
    const std::vector<unsigned char> bytes = encode(m);
    std::ofstream f(root / "a" / "dwgs" / "other" / "unnoted.kqd", std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_EQ(C_drm_drmchk(30, 1, "", "\\DWGS", "NONE.KQD", &flags, answer), 0);
  int32_t called = 0, scratch = 0;
  ASSERT_EQ(C_dwgut_dwgcall(0, 1, "", "\\DWGS\\", "SRC.KQD", 2048, nullptr, &called, &scratch), 0);
  EXPECT_EQ(C_dwgut_dwgclose(called), 0);
  called = 0;
  EXPECT_EQ(C_dwgut_dwgcall(0, 1, "", "\\DWGS\\", "UNNOTED.KQD", 2048, nullptr, &called, &scratch), 1);
  EXPECT_EQ(C_dwgut_dwgcall(0, 1, "", "\\DWGS", "NONE.KQD", 2048, nullptr, &called, &scratch), 1) << "no file";
  EXPECT_EQ(called, 0);
  // A link planted under the drive's folder is not followed out of it.
  std::filesystem::create_symlink(folder_ / "root" / "a" / "dwgs" / "other" / "src.kqd",
                                  root / "a" / "dwgs" / "link.kqd");
  ASSERT_EQ(C_drm_drmchk(30, 1, "", "\\DWGS", "LINK.KQD", &flags, answer), 0);
  EXPECT_NE(C_dwgut_dwgcall(0, 1, "", "\\DWGS", "LINK.KQD", 2048, nullptr, &called, &scratch), 0);
  EXPECT_EQ(called, 0);
  kq_os_set_root(nullptr);
}

TEST_F(DrawingFiling, AnOsFileDrawingIsFiledInsideItsDrivesFolder) {
  const std::filesystem::path root = folder_ / "root";
  std::filesystem::create_directories(root / "outside");
  kq_os_set_root(root.c_str());
  const int32_t m = filled_model();
  EXPECT_EQ(kq_drm_os_file(m, 2, "\\Dwgs", "X.KQD"), 1) << "a drive without its folder";
  std::filesystem::create_directories(root / "b");
  ASSERT_EQ(kq_drm_os_file(m, 2, "\\Dwgs\\New", "src.kqd"), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "b" / "Dwgs" / "New" / "SRC.KQD"));
  int32_t flags = 0, called = 0, scratch = 0;
  char answer[9];
  ASSERT_EQ(C_drm_drmchk(30, 2, "", "\\DWGS\\NEW", "SRC.KQD", &flags, answer), 0);
  ASSERT_EQ(C_dwgut_dwgcall(0, 2, "", "\\DWGS", "SRC.KQD", 2048, nullptr, &called, &scratch), 0);
  EXPECT_EQ(encode(called), encode(m));
  EXPECT_EQ(C_dwgut_dwgclose(called), 0);
  EXPECT_EQ(kq_drm_os_file(m, 2, "\\Dwgs\\New", "SRC.KQD"), 300) << "an existing file is kept";
  // Out of the drive's folder, by the path, the name or a planted link: refused.
  EXPECT_EQ(kq_drm_os_file(m, 2, "\\..\\outside", "X.KQD"), 1);
  EXPECT_EQ(kq_drm_os_file(m, 2, "\\Dwgs", "..\\X.KQD"), 1);
  EXPECT_EQ(kq_drm_os_file(m, 2, "\\Dwgs", ".."), 1);
  EXPECT_EQ(kq_drm_os_file(m, 0, "\\Dwgs", "X.KQD"), 1);
  std::filesystem::create_directory_symlink(root / "outside", root / "b" / "Dwgs" / "out");
  EXPECT_EQ(kq_drm_os_file(m, 2, "\\Dwgs\\out", "X.KQD"), 1);
  EXPECT_TRUE(std::filesystem::is_empty(root / "outside"));
  kq_os_set_root(nullptr);
}

}  // namespace

namespace {

// Two OS-file sources in one run: with one of them checked, a record of the other (a
// reference part's source imported earlier) is the store's drawing of that record; a
// record of the checked file must still match the checked path, and a stored row or a
// filing naming "." or ".." is never followed.
TEST_F(DrawingFiling, AnOsFormCallOfAnotherFileThanTheCheckedOneAsksTheStore) {
  const std::filesystem::path root = folder_ / "root";
  std::filesystem::create_directories(root / "a");
  kq_os_set_root(root.c_str());
  const int32_t first = filled_model();
  ASSERT_EQ(kq_drm_os_file(first, 1, "\\Dwgs\\One", "FIRST.KQD"), 0);
  const int32_t second = filled_model();
  make_line(5, 5, 9, 9);
  ASSERT_EQ(kq_drm_os_file(second, 1, "\\Dwgs\\Two", "SECOND-SOURCE-OF-24CH.KQ"), 0);  // 24 characters
  ASSERT_NE(encode(first), encode(second));
  ASSERT_EQ(kq_drm_os_file(second, 1, "\\Other", "FIRST.KQD"), 0);  // the checked file's name elsewhere
  int32_t flags = 0;
  char answer[9];
  ASSERT_EQ(C_drm_drmchk(30, 1, "", "\\DWGS\\ONE", "FIRST.KQD", &flags, answer), 0);
  struct Call {
    const char *start, *file;
    int32_t model;  // what is called: 1 the first, 2 the second, 0 nothing
  } calls[] = {{"\\DWGS\\", "FIRST.KQD", 1},
               {"\\DWGS\\", "SECOND-SOURCE-OF-24CH.KQ", 2},  // not the checked file: from the store
               {"\\DWGS\\", "first.kqd", 1},
               // The checked file on another path: refused, though the store holds one there.
               {"\\OTHER", "FIRST.KQD", 0},
               {"\\OTHER", "first.kqd", 0},
               {"\\DWGS", "SECOND-SOURCE-OF-24CH.KQ", 2},
               {"\\OTHER", "SECOND-SOURCE-OF-24CH.KQ", 0}};  // the store holds no such row
  for (const Call& c : calls) {
    SCOPED_TRACE(std::string(c.start) + "|" + c.file);
    int32_t called = 0, scratch = 0;
    EXPECT_EQ(C_dwgut_dwgcall(0, 1, "", c.start, c.file, 2048, nullptr, &called, &scratch), c.model != 0 ? 0 : 1);
    if (c.model != 0) {
      EXPECT_EQ(encode(called), encode(c.model == 1 ? first : second));
      EXPECT_EQ(C_dwgut_dwgclose(called), 0);
    } else {
      EXPECT_EQ(called, 0);
    }
  }
  // The trace shows the OS name whole.
  EXPECT_GE(kq_trace_find("dwg C_dwgut_dwgcall(0, 1, \"\", \"\\DWGS\", \"SECOND-SOURCE-OF-24CH.KQ\", 2048)", 0), 0);
  // A row naming "..", though its folder lies inside the drive, and a filing through "..".
  std::filesystem::create_directories(root / "a" / "Dwgs" / "Up");
  std::filesystem::copy_file(root / "a" / "Dwgs" / "One" / "FIRST.KQD", root / "a" / "Dwgs" / "Up" / "UP.KQD");
  store_.exec("INSERT INTO os_drawings(vol_no, path, file) VALUES(1, CAST('\\DWGS\\ONE\\..\\UP' AS BLOB),"
              " CAST('UP.KQD' AS BLOB))");
  int32_t called = 0, scratch = 0;
  EXPECT_EQ(C_dwgut_dwgcall(0, 1, "", "\\DWGS\\", "UP.KQD", 2048, nullptr, &called, &scratch), 1);
  EXPECT_EQ(called, 0);
  EXPECT_EQ(kq_drm_os_file(first, 1, "\\Dwgs\\One\\..\\Up", "UP2.KQD"), 1);
  EXPECT_FALSE(std::filesystem::exists(root / "a" / "Dwgs" / "Up" / "UP2.KQD"));
  kq_os_set_root(nullptr);
}

// OS-file drawings after a restart: no check asked, the store's one drawing the record
// names is called (names of up to 24 characters); a record two stored drawings share
// opens neither.
TEST_F(DrawingFiling, AnOsFileDrawingIsFoundInTheStoreAfterARestart) {
  const std::filesystem::path root = folder_ / "root";
  std::filesystem::create_directories(root / "a");
  kq_os_set_root(root.c_str());
  const int32_t m = filled_model();
  const char* longname = "SOURCE-DRAWING-22C.KQD";  // 22 characters
  ASSERT_EQ(kq_drm_os_file(m, 1, "\\Left\\Dwgs", longname), 0);
  ASSERT_EQ(kq_drm_os_file(m, 1, "\\Right\\Dwgs", longname), 0);
  ASSERT_EQ(kq_drm_os_file(m, 1, "\\Other", "ONE.KQD"), 0);
  // The restart: the drawing calls forget every check; the store keeps its rows.
  kq_drm_reset();
  kq_drm_set_model_io(kq_dwg_encode, kq_dwg_decode);
  struct Call {
    const char *start, *file;
    int32_t result;
  } calls[] = {{"\\", longname, 1},                      // both folders start so: ambiguous
               {"\\LEFT\\", longname, 0},                // the path's first 6 characters
               {"\\right", longname, 0},                 // case-folded
               {"\\OTHER", "one.kqd", 0},
               {"", "ONE.KQD", 0},                       // one drawing of that name on the volume
               {"\\LEFT\\", "SOURCE-DRAWING-22C.K", 1},  // the name cut to 20: another drawing
               {"\\NONE", "ONE.KQD", 1}};
  for (const Call& c : calls) {
    SCOPED_TRACE(std::string(c.start) + "|" + c.file);
    int32_t called = 0, scratch = 0;
    EXPECT_EQ(C_dwgut_dwgcall(0, 1, "", c.start, c.file, 2048, nullptr, &called, &scratch), c.result);
    if (c.result == 0) {
      EXPECT_EQ(encode(called), encode(m));
      EXPECT_EQ(C_dwgut_dwgclose(called), 0);
    } else {
      EXPECT_EQ(called, 0);
    }
  }
  // A file removed behind the store's back is no drawing.
  std::filesystem::remove(root / "a" / "Other" / "ONE.KQD");
  int32_t called = 0, scratch = 0;
  EXPECT_EQ(C_dwgut_dwgcall(0, 1, "", "\\OTHER", "ONE.KQD", 2048, nullptr, &called, &scratch), 1);
  // Once a drawing is checked, only the checked one is called, as before.
  int32_t flags = 0;
  char answer[9];
  ASSERT_EQ(C_drm_drmchk(30, 1, "", "\\LEFT\\DWGS", longname, &flags, answer), 0);
  EXPECT_EQ(C_dwgut_dwgcall(0, 1, "", "\\RIGHT", longname, 2048, nullptr, &called, &scratch), 1);
  ASSERT_EQ(C_dwgut_dwgcall(0, 1, "", "\\", longname, 2048, nullptr, &called, &scratch), 0);
  EXPECT_EQ(C_dwgut_dwgclose(called), 0);
  kq_os_set_root(nullptr);
}

}  // namespace

namespace {

// A view's name is among the view's own records and the view list among the model's
// active-view records: both come back with a drawing filed by its name and called
// again, in the order of the list, and a view without a name stays without one.
TEST_F(DrawingFiling, ViewNamesAndTheViewListTravelThroughFiling) {
  const int32_t m = open_model();
  El views[3];
  for (El& v : views) {
    v = make_doubles(3005, std::vector<double>(12, 0.0));
    make_line(0, 0, 1, 1);
  }
  ASSERT_EQ(kq_store_set_view_name(views[0].ep(), "V1"), 0);
  ASSERT_EQ(kq_store_set_view_name(views[1].ep(), "AB"), 0);
  for (int i : {1, 0, 2}) kq_cel_add(m, 0, views[i].p);
  ASSERT_EQ(C_drm_flfilen(m, 1, "GRP1", "USER01", "VIEWS", 0, replace), 0);
  int32_t called = 0, scratch = 0;
  ASSERT_EQ(C_dwgut_dwgcall(0, 1, "GRP1", "USER01", "VIEWS", 2048, nullptr, &called, &scratch), 0);
  ASSERT_NE(called, m);
  C_mltmi_micrnt(called);
  int32_t count = 0;
  ASSERT_EQ(C_cel_gtavcnt(&count), 0);
  ASSERT_EQ(count, 3);
  const struct {
    int view;
    const char* name;
  } want[3] = {{1, "AB"}, {0, "V1"}, {2, ""}};
  for (int32_t n = 1; n <= 3; ++n) {
    int32_t record[8] = {}, st = 1;
    C_cel_gtavinf(0, n, record, &st);
    EXPECT_EQ(st, 0) << n;
    EXPECT_EQ(record[0], views[want[n - 1].view].p) << n;
    const int32_t view[2] = {called, record[0]};
    char text[8];
    int32_t length = -1;
    EXPECT_EQ(C_meqry_vuid(2, view, text, &length), 0) << n;
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), want[n - 1].name) << n;
  }
  EXPECT_EQ(C_dwgut_dwgclose(called), 0);
}

}  // namespace

// A model's areas over their whole capacity, and each live element as its type and data
// words, as the store's calls give them.
struct ModelImage {
  int32_t hcap = 0, dcap = 0;
  std::vector<int32_t> header, data;
  std::vector<std::vector<int32_t>> elements;
};

ModelImage image_of(int32_t model) {
  ModelImage im;
  im.hcap = kq_md_capacity(model, 0);
  im.dcap = kq_md_capacity(model, 1);
  im.header.resize(static_cast<size_t>(im.hcap));
  im.data.resize(static_cast<size_t>(im.dcap));
  C_mltmi_miget(model, 0, 0, im.hcap, im.header.data());
  C_mltmi_miget(model, 1, 0, im.dcap, im.data.data());
  C_mltmi_micrnt(model);
  for (int32_t p = 1; p + 11 <= MODEL.w[4]; p += 12) {
    const int32_t e[2] = {model, p};
    int32_t st = -1;
    C_mgqry_ptrchk(e, &st);
    if (st != 0) continue;
    std::vector<int32_t> el = {p, C_mgqry_getgt(e), C_mgqry_getsgt(e)};
    std::vector<int32_t> words(static_cast<size_t>(C_mgqry_getdleng(e)));
    if (!words.empty()) {
      EXPECT_EQ(C_mgqry_retrve_l(e, static_cast<int32_t>(words.size()), 0, words.data()), 0);
    }
    el.insert(el.end(), words.begin(), words.end());
    im.elements.push_back(std::move(el));
  }
  return im;
}

void expect_same_model(const ModelImage& got, const ModelImage& want, const std::string& what) {
  EXPECT_EQ(got.hcap, want.hcap) << what;
  EXPECT_EQ(got.dcap, want.dcap) << what;
  ASSERT_EQ(got.elements.size(), want.elements.size()) << what;
  for (size_t i = 0; i < got.elements.size(); ++i)
    ASSERT_EQ(got.elements[i], want.elements[i]) << what << ": element at " << want.elements[i][0];
  EXPECT_TRUE(got.header == want.header) << what << ": the header area differs";
  EXPECT_TRUE(got.data == want.data) << what << ": the data area differs";
}

// Drawings of different sizes called in turn read into the blocks closed models left
// behind (kept by the store, larger than asked or the same size): every called model
// is the model a read into fresh memory gives, element by element and word by word over
// both areas' whole capacity, and stays whole when it grows into its block; a failed
// growth leaves nothing open and the kept blocks as they were.
TEST_F(DrawingFiling, DrawingsOfDifferentSizesCalledInTurnAreTheModelsOfAFreshRead) {
  struct Drawing {
    int32_t lines, d;
    std::vector<unsigned char> bytes;
    ModelImage fresh;
  };
  std::vector<Drawing> drawings = {{12000, 1, {}, {}}, {8000, 2, {}, {}}, {3000, 3, {}, {}}, {20, 4, {}, {}}};
  for (Drawing& dw : drawings) {
    const int32_t m = open_model();
    C_mltmi_miactv(m);
    for (int32_t i = 0; i < dw.lines; ++i) {
      const double x = i % 97 + dw.d, y = i / 97 * 0.5;
      if (i % 7 == 3) make_circle(x, y, 0.25 + dw.d);
      else make_line(x, y, x + dw.d, y + 0.125 * (i % 5));
    }
    int32_t st = -1;
    const int32_t victim[2] = {m, 13};
    C_mgers_erasee(victim, &st);  // an erased record, its chain in the file
    ASSERT_EQ(st, 0);
    dw.bytes = encode(m);
    ASSERT_EQ(C_drm_flfile(m, 1, 7, 8, dw.d, 0, replace), 0);
    C_mltmi_miclos(m);
  }
  // The models a read gives into memory no closed model left.
  for (Drawing& dw : drawings) {
    kq_store_area_trim();
    int32_t m = 0;
    ASSERT_EQ(kq_dwg_decode(dw.bytes.data(), static_cast<int32_t>(dw.bytes.size()), &m), 0);
    dw.fresh = image_of(m);
    C_mltmi_miclos(m);
  }
  kq_store_area_trim();
  // The utilities close a called drawing's model, as in a session; a model stays open.
  kq_drm_set_model_maker(nullptr, [](int32_t model) { C_mltmi_miclos(model); });
  const int32_t base = open_model();
  const int order[] = {0, 2, 0, 3, 1, 0, 0, 2, 1, 1, 3, 0, 2};
  int turn = 0;
  for (const int k : order) {
    const Drawing& dw = drawings[static_cast<size_t>(k)];
    const std::string what = "turn " + std::to_string(turn) + ", drawing of " + std::to_string(dw.lines);
    const std::string id = "7.8." + std::to_string(dw.d);
    int32_t called = 0, scratch = 0;
    ASSERT_EQ(C_dwgut_dwgcall(0, 1, "G", "U", id.c_str(), 2048, nullptr, &called, &scratch), 0) << what;
    expect_same_model(image_of(called), dw.fresh, what);
    expect_store_ok(called);
    if (turn % 3 == 1) {
      // Growth into the block: the words gained read as zeros, as in a fresh area.
      C_mltmi_micrnt(called);
      for (int i = 0; i < 3000; ++i) make_line(i, -1, i + 0.5, -2);
      // and by the model table's growth, which may take a kept block of other words
      ASSERT_EQ(C_mltmi_miexp(called, 0, kq_md_capacity(called, 0) + 60000), 0) << what;
      ASSERT_EQ(C_mltmi_miexp(called, 1, kq_md_capacity(called, 1) + 60000), 0) << what;
      MODEL.w[30] = kq_md_capacity(called, 0);  // the grower records the capacities
      MODEL.w[31] = kq_md_capacity(called, 1);
      expect_store_ok(called);
      const ModelImage grown = image_of(called);
      const int32_t hused = MODEL.w[4], dused = MODEL.w[5];
      for (int32_t i = hused; i < grown.hcap; ++i) ASSERT_EQ(grown.header[static_cast<size_t>(i)], 0) << what;
      for (int32_t i = dused; i < grown.dcap; ++i) ASSERT_EQ(grown.data[static_cast<size_t>(i)], 0) << what;
      ASSERT_EQ(C_drm_flfile(called, 1, 7, 9, dw.d, 0, replace), 0) << what;  // filed between calls
    }
    EXPECT_EQ(C_dwgut_dwgclose(called), 0) << what;
    EXPECT_LE(kq_store_area_kept(), size_t{128} << 20);
    ++turn;
  }
  // A growth that fails with a fitting block kept: refused, nothing open, the block kept.
  const size_t kept = kq_store_area_kept();
  ASSERT_GT(kept, 0u);
  const int32_t open_before = MD.w[1];
  kq_inject_fail("C_subcore_realloc", 0);
  int32_t m = -1;
  EXPECT_EQ(kq_dwg_decode(drawings[0].bytes.data(), static_cast<int32_t>(drawings[0].bytes.size()), &m), 212);
  kq_inject_clear();
  EXPECT_EQ(m, 0);
  EXPECT_EQ(MD.w[1], open_before);
  EXPECT_EQ(kq_store_area_kept(), kept);
  kq_store_area_trim();
  EXPECT_EQ(kq_store_area_kept(), 0u);
  C_mltmi_miclos(base);
}

// The drawing-file seeds of the fuzz corpus read alike into fresh memory and right after
// a large model closed (its blocks kept): the same answer, and a model read files back to
// the same bytes.
TEST_F(DrawingFile, TheFuzzSeedsReadAlikeWithBlocksKept) {
  const int32_t big = open_model();
  for (int i = 0; i < 6000; ++i) make_line(i % 50, i / 50, i % 50 + 1, i / 50 + 0.5);
  const std::vector<unsigned char> big_bytes = encode(big);
  C_mltmi_miclos(big);
  auto read = [](const std::vector<unsigned char>& bytes, std::vector<unsigned char>* filed) {
    int32_t m = 0;
    const int32_t rc = kq_dwg_decode(bytes.data(), static_cast<int32_t>(bytes.size()), &m);
    if (rc == 0) {
      expect_store_ok(m);
      *filed = encode(m);
      C_mltmi_miclos(m);
    }
    return rc;
  };
  int32_t seeds = 0;
  for (const auto& f :
       std::filesystem::directory_iterator(std::filesystem::path(KQ_SOURCE_DIR) / "fuzz/corpus/drawing_file")) {
    std::ifstream in(f.path(), std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string name = f.path().filename().string();
    std::vector<unsigned char> fresh, warm, scratch;
    kq_store_area_trim();
    const int32_t rc_fresh = read(bytes, &fresh);
    ASSERT_EQ(read(big_bytes, &scratch), 0);  // leaves its blocks kept
    ASSERT_GT(kq_store_area_kept(), 0u);
    EXPECT_EQ(read(bytes, &warm), rc_fresh) << name;
    EXPECT_EQ(warm, fresh) << name;
    ++seeds;
  }
  EXPECT_GE(seeds, 4);
  kq_store_area_trim();
}
