// The raster host interface: the work-file table (KQRSTR), work-file names taken by
// exclusive creation, application data <-> work files in pieces, copies, deletes, the
// raster read and write around model switches, the raster element and its extents, and
// the host's command entries. Work files are compared with cmp against the application
// data; every failure injected at an application-data or SYS call must leave the table,
// the drive and the open files as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqnet.h"
#include "kq/kqraster.h"
#include "kq/kqvmi.h"
#include "kqmlt/model_fixture.h"
#include "platform/os/fail.h"
#include "platform/os/gdi.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"
#include "platform_os/fresh_root.h"
#include "src/kq2r01/host/raster_host.h"
#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/rast/rast.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "RASTER.DATA";

class RasterHost : public kqtest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(fs::is_directory(folder()));
    KQFILE.vol[14] = 1;  // the work drive V1
    KQPF3.w[70] = 1;
    SBSETI.h[10] = 0;
    kq_trace_clear();
    open_files_ = kq_os_open_count();
  }
  void TearDown() override {
    kq_fail_clear();
    if (qsrRaster()) C_raster_unload();
    C_raster_delallfile();
    KQPF3.w[70] = 1;
    ModelTest::TearDown();
  }
  fs::path folder() const { return root_.path() / "v1" / "KTOLVA"; }
  fs::path work(int n) const {
    char name[16];
    std::snprintf(name, sizeof name, "KQWK%04d.RST", n);
    return folder() / name;
  }
  int work_files() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder())) n += e.path().filename().string().rfind("KQWK", 0) == 0;
    return n;
  }
  // A model with a raster element (current and active afterwards).
  int32_t model_with_raster(int32_t key, double x = 0, double y = 0, int32_t px = 4000, int32_t py = 2000,
                            int32_t dpi = 400) {
    const int32_t m = open_model();
    C_mltmi_miactv(m);
    KqRasterElement r{};
    r.x = x;
    r.y = y;
    r.pixels_x = px;
    r.pixels_y = py;
    r.dpi = dpi;
    r.datakey = key;
    int32_t e[2];
    EXPECT_EQ(kq_store_make_raster(&r, e), 0);
    return m;
  }
  static void put(const std::vector<char>& bytes, int32_t key) {
    size_t at = 0;
    do {
      const int32_t piece = int32_t(std::min<size_t>(bytes.size() - at, 16384));
      ASSERT_EQ(C_apl_putadt(1, 2, 3, 4, kName, key, at == 0 ? 0 : 1, bytes.data() + at, piece), 0);
      at += size_t(piece);
    } while (at < bytes.size());
  }
  static std::vector<char> get(int32_t key) {
    int32_t length = 0;
    if (C_apl_getlen(1, 2, 3, 4, kName, key, &length) != 0) return {};
    std::vector<char> out(static_cast<size_t>(length));
    int32_t got = 0;
    EXPECT_EQ(C_apl_getadt(1, 2, 3, 4, kName, key, 0, length, out.data(), &got), 0);
    out.resize(size_t(got));
    return out;
  }
  static std::vector<char> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::vector<char> pattern(size_t n) {
    std::vector<char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = char((i * 131 + i / 7) & 0xff);
    return v;
  }
  // cmp of a file against bytes written beside it.
  bool cmp_equal(const fs::path& file, const std::vector<char>& bytes) {
    const fs::path other = root_.path() / "expected.bin";
    std::ofstream(other, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    int status = -1;
    kqtest::run_command("cmp '" + file.string() + "' '" + other.string() + "'", &status);
    return status == 0;
  }
  static std::vector<std::string> apl_lines(const char* call) {
    std::vector<std::string> out;
    for (const auto& l : kq::trace::lines_with_prefix(std::string("apl ") + call)) out.push_back(l);
    return out;
  }
  FreshRoot root_{true};
  int32_t open_files_ = 0;
};

}  // namespace

// Table operations: the add keeps a listed model's path, the 51st entry and a path of 50
// characters are refused instead of running into the next field, the handle call lists
// an unlisted model with an empty path, removing the middle entry keeps the order.
TEST_F(RasterHost, TableKeepsItsBounds) {
  char name[64];
  int32_t m = 7;
  EXPECT_EQ(C_raster_kqrstr(2, &m, const_cast<char*>("V1:\\KTOLVA\\A")), 0);
  EXPECT_EQ(C_raster_kqrstr(2, &m, const_cast<char*>("V1:\\KTOLVA\\B")), 0);
  C_raster_kqrstr(1, &m, name);
  EXPECT_STREQ(name, "V1:\\KTOLVA\\A");
  int32_t h = 41;
  EXPECT_EQ(C_raster_kqrstrfh(2, 8, &h), 0);
  m = 8;
  C_raster_kqrstr(1, &m, name);
  EXPECT_STREQ(name, "");
  h = 42;
  m = 9;
  ASSERT_EQ(C_raster_kqrstr(2, &m, const_cast<char*>("V1:\\KTOLVA\\C")), 0);
  ASSERT_EQ(C_raster_kqrstrfh(2, 9, &h), 0);
  m = 8;
  C_raster_kqrstr(3, &m, nullptr);
  ASSERT_EQ(KQRSTR.count, 2);
  EXPECT_EQ(KQRSTR.model[0], 7);
  EXPECT_EQ(KQRSTR.model[1], 9);
  EXPECT_STREQ(KQRSTR.name + 50, "V1:\\KTOLVA\\C");
  EXPECT_EQ(KQRSTR.handles[1], 42);
  EXPECT_EQ(KQRSTR.model[2], 0);
  // Bounds: a path of 50 characters, and a 51st entry.
  const std::string fifty(50, 'P'), fortynine(49, 'P');
  m = 10;
  EXPECT_EQ(C_raster_kqrstr(2, &m, const_cast<char*>(fifty.c_str())), 2);
  EXPECT_EQ(C_raster_kqrstr(2, &m, const_cast<char*>(fortynine.c_str())), 0);
  for (m = 11; KQRSTR.count < 50; ++m) ASSERT_EQ(C_raster_kqrstr(2, &m, const_cast<char*>("X")), 0);
  const unsigned char handles_before = KQRSTR.b[2708];
  EXPECT_EQ(C_raster_kqrstr(2, &m, const_cast<char*>("X")), 2);
  EXPECT_EQ(C_raster_kqrstrfh(2, m, &h), 2);
  EXPECT_EQ(KQRSTR.count, 50);
  EXPECT_EQ(KQRSTR.b[2708], handles_before);
  // Current raster model, and operations that do nothing.
  m = 33;
  C_raster_kqrstr(5, &m, nullptr);
  m = 0;
  C_raster_kqrstr(4, &m, nullptr);
  EXPECT_EQ(m, 33);
  EXPECT_EQ(C_raster_kqrstr(9, &m, name), 0);
  EXPECT_EQ(C_raster_kqrstrfh(3, 7, &h), 1);
  EXPECT_EQ(KQRSTR.count, 50);
  m = 0;
  C_raster_kqrstr(0, &m, nullptr);
  EXPECT_EQ(KQRSTR.count, 0);
  EXPECT_EQ(KQRSTR.current, 0);
  EXPECT_EQ(KQRSTR.w2976, 60);
}

// Names: 0000-0004 present gives 0005; a planted file and a link at the next names are
// passed over untouched; with all 1000 present no name is given and a copy gives 2.
TEST_F(RasterHost, WorkFileNamesAreTakenByCreatingThem) {
  for (int n = 0; n < 5; ++n) std::ofstream(work(n)) << "x";
  char path[64];
  ASSERT_EQ(C_raster_wkfilenm(path), 0);
  EXPECT_STREQ(path, "V1:\\KTOLVA\\KQWK0005.RST");
  EXPECT_TRUE(fs::exists(work(5)));
  EXPECT_EQ(fs::status(work(5)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path target = root_.path() / "target.txt";
  std::ofstream(target) << "keep";
  fs::create_symlink(target, work(6));
  std::ofstream(work(7)) << "planted";
  ASSERT_EQ(C_raster_wkfilenm(path), 0);
  EXPECT_STREQ(path, "V1:\\KTOLVA\\KQWK0008.RST");
  EXPECT_EQ(bytes_of(target).size(), 4u);
  EXPECT_EQ(bytes_of(work(7)).size(), 7u);
  for (int n = 0; n < 1000; ++n)
    if (!fs::exists(fs::symlink_status(work(n)))) std::ofstream(work(n)) << "x";
  EXPECT_EQ(C_raster_wkfilenm(path), 1);
  const int32_t m = model_with_raster(7);
  put(pattern(100), 7);
  for (int n = 0; n < 1000; ++n) fs::remove(work(n));
  ASSERT_EQ(C_raster_rstrread(0, m, 1, 2, 3, 4, kName), 0);
  std::ofstream(work(1)) << "x";
  for (int n = 2; n < 1000; ++n) std::ofstream(work(n)) << "x";
  EXPECT_EQ(C_raster_rstrcpy(m + 1, m), 2);
  EXPECT_EQ(KQRSTR.count, 1);
}

// 40,000 bytes of application data travel as 16384, 16384 and 7232 bytes both ways, with
// part flags 0, 1, 1 on the way back; cmp finds the work file equal to the data.
TEST_F(RasterHost, PiecesBothWays) {
  const int32_t m = model_with_raster(7);
  const std::vector<char> data = pattern(40000);
  put(data, 7);
  kq_trace_clear();
  ASSERT_EQ(C_raster_rstrread(0, m, 1, 2, 3, 4, kName), 0);
  EXPECT_EQ(apl_lines("C_apl_getadt"),
            (std::vector<std::string>{"apl C_apl_getadt(RASTER.DATA, offset=0, piece=16384)",
                                      "apl C_apl_getadt(RASTER.DATA, offset=16384, piece=16384)",
                                      "apl C_apl_getadt(RASTER.DATA, offset=32768, piece=7232)"}));
  ASSERT_EQ(KQRSTR.count, 1);
  EXPECT_STREQ(KQRSTR.name, "V1:\\KTOLVA\\KQWK0000.RST");
  EXPECT_TRUE(cmp_equal(work(0), data));
  EXPECT_EQ(kq_os_open_count(), open_files_ + 1);  // the work file stays open
  // A second read for the model replaces its work file: one entry, one open file.
  ASSERT_EQ(C_raster_rstrread(0, m, 1, 2, 3, 4, kName), 0);
  ASSERT_EQ(KQRSTR.count, 1);
  EXPECT_STREQ(KQRSTR.name, "V1:\\KTOLVA\\KQWK0001.RST");
  EXPECT_FALSE(fs::exists(work(0)));
  EXPECT_EQ(kq_os_open_count(), open_files_ + 1);
  // Back under another key (the element's key changes), in three pieces.
  ASSERT_EQ(C_apl_deladt(1, 2, 3, 4, kName, 7), 0);
  kq_trace_clear();
  ASSERT_EQ(C_raster_rstrwrit(0, m, 1, 2, 3, 4, kName), 0);
  EXPECT_EQ(apl_lines("C_apl_putadt"),
            (std::vector<std::string>{"apl C_apl_putadt(RASTER.DATA, part=0, piece=16384)",
                                      "apl C_apl_putadt(RASTER.DATA, part=1, piece=16384)",
                                      "apl C_apl_putadt(RASTER.DATA, part=1, piece=7232)"}));
  EXPECT_EQ(get(7), data);
  // The short forms (flag 1) name the data by the converted name, keys 1 and 4 only.
  ASSERT_EQ(C_raster_rstrwrit(1, m, 1, 99, 99, 4, "raster.data"), 0);
  int32_t length = 0;
  EXPECT_EQ(C_apl_c_getlen(1, 4, "RASTER.DATA", 7, &length), 0);
  EXPECT_EQ(length, 40000);
  // Empty or missing data gives 4 and no work file.
  const int32_t empty = model_with_raster(8);
  ASSERT_EQ(C_apl_putadt(1, 2, 3, 4, kName, 8, 0, "", 0), 0);
  EXPECT_EQ(C_raster_rstrread(0, empty, 1, 2, 3, 4, kName), 4);
  EXPECT_EQ(C_raster_rstrread(0, empty, 1, 2, 3, 4, "NO.SUCH.DATA"), 4);
  EXPECT_EQ(C_raster_rstrread(0, empty, 1, 2, 3, 4, "A.NAME.OF.TWENTY-EIGHT.CHARS"), 4);
  EXPECT_EQ(KQRSTR.count, 1);
  EXPECT_EQ(work_files(), 1);
}

// A failure injected at each call of the transfers gives the result of the call's step;
// the partial work file or application data is gone, the table and the open files are
// as before.
TEST_F(RasterHost, InjectedFailuresLeaveNothingBehind) {
  const int32_t m = model_with_raster(7);
  const std::vector<char> data = pattern(40000);
  put(data, 7);
  struct Case {
    const char* call;
    int nth;
    int32_t code;
    int result;
  } reads[] = {
      {"C_apl_getlen", 1, 1, 4}, {"C_apl_getadt", 2, 1, 4},  {"C_apl_getadt", 3, -1, 4}, {"C_apl_getadt", 1, -2, 4},
      {"SYS_file_create", 1, KQ_SYS_ENOENT, 2}, {"SYS_file_open", 1, 0, 2}, {"SYS_file_write", 2, 0, 3}, {"SYS_file_flush", 1, 0, 3},
      {"SYS_file_seek", 1, 0, 3},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(testing::Message() << c.call << " #" << c.nth);
    kq_fail_nth(c.call, c.nth, c.code);
    EXPECT_EQ(C_raster_rstrread(0, m, 1, 2, 3, 4, kName), c.result);
    kq_fail_clear();
    EXPECT_EQ(KQRSTR.count, 0);
    EXPECT_EQ(work_files(), 0);
    EXPECT_EQ(kq_os_open_count(), open_files_);
  }
  ASSERT_EQ(C_raster_rstrread(0, m, 1, 2, 3, 4, kName), 0);
  // Writing back: what a failed transfer stored is gone; a failure before the first
  // piece leaves the data as it was.
  Case writes[] = {{"SYS_file_read", 2, 0, 3}, {"C_apl_putadt", 2, 1, 4}, {"C_apl_putadt", 1, 1, 4}, {"SYS_file_seek", 1, 0, 3}};
  for (const Case& c : writes) {
    SCOPED_TRACE(testing::Message() << c.call << " #" << c.nth);
    put(pattern(10), 7);
    kq_fail_nth(c.call, c.nth, c.code);
    EXPECT_EQ(C_raster_rstrwrit(0, m, 1, 2, 3, 4, kName), c.result);
    kq_fail_clear();
    if (std::strcmp(c.call, "SYS_file_seek") == 0) EXPECT_EQ(get(7), pattern(10));
    else EXPECT_TRUE(get(7).empty());
    EXPECT_EQ(KQRSTR.count, 1);
    EXPECT_EQ(kq_os_open_count(), open_files_ + 1);
  }
  // A copy: the new file goes on any failure.
  const Case copies[] = {{"SYS_file_open", 1, 0, 3},  {"SYS_file_read", 1, 0, 3}, {"SYS_file_write", 3, 0, 3},
                         {"SYS_file_flush", 1, 0, 3}, {"SYS_file_create", 1, KQ_SYS_ENOENT, 2}};
  for (const Case& c : copies) {
    SCOPED_TRACE(testing::Message() << c.call << " #" << c.nth);
    kq_fail_nth(c.call, c.nth, c.code);
    EXPECT_EQ(C_raster_rstrcpy(m + 5, m), c.result);
    kq_fail_clear();
    EXPECT_EQ(KQRSTR.count, 1);
    EXPECT_EQ(work_files(), 1);
    EXPECT_EQ(kq_os_open_count(), open_files_ + 1);
  }
  // Deleting: a close that fails keeps the entry; a delete that fails after the close
  // drops it (its handle is gone) and says so.
  kq_fail_next("SYS_file_close", 0);
  EXPECT_EQ(C_raster_delworkfile(m), 3);
  EXPECT_EQ(KQRSTR.count, 1);
  kq_fail_next("SYS_file_delete", 0);
  EXPECT_EQ(C_raster_delworkfile(m), 3);
  EXPECT_EQ(KQRSTR.count, 0);
  EXPECT_EQ(kq_os_open_count(), open_files_);
  EXPECT_EQ(C_raster_delworkfile(m), 1);
}

// The sheet end to end through the host entries: read from application data, loaded,
// shown, saved to a new work file (which replaces the first), written back, copied for
// a snapshot (cmp equal), the model closed (the raster unloaded), the table emptied.
TEST_F(RasterHost, SheetEndToEnd) {
  const std::vector<char> sheet = bytes_of(fs::path(KQ_SOURCE_DIR) / "share/v1/RASTER/SHEET.RST");
  ASSERT_GT(sheet.size(), 1000u);
  const int32_t m = model_with_raster(7, 100, 200, 900, 1200, 400);
  put(sheet, 7);
  ASSERT_EQ(C_raster_rstrread(0, m, 1, 2, 3, 4, kName), 0);
  EXPECT_TRUE(cmp_equal(work(0), sheet));
  char path[64];
  int32_t mm = m;
  C_raster_kqrstr(1, &mm, path);
  const double corner[2] = {100, 200};
  EXPECT_EQ(C_raster_unload(), 1);
  ASSERT_EQ(C_raster_load(path, corner, 1.0, 25.4, "V1:\\KTOLVA"), 0);
  C_raster_kqrstr(5, &mm, nullptr);
  EXPECT_EQ(C_raster_load(path, corner, 1.0, 25.4, "V1:\\KTOLVA"), 0);  // loaded already
  RBitmap b{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  const double centre[2] = {128.575, 238.1}, size[2] = {57.15, 76.2};
  const int32_t area[2] = {450, 600};
  int32_t origin[2], out[2];
  ASSERT_EQ(C_raster_to_bitmap(&b, "MAIN", centre, size, 0, area, origin, out), 0);
  EXPECT_EQ(out[0], 450);
  EXPECT_EQ(out[1], 600);
  EXPECT_EQ(C_raster_to_bitmap(&b, "MAIN", centre, size, 0, area, origin, out), 6);
  ASSERT_EQ(C_raster_bitmap_free(), 0);
  // A new work file from the loaded raster replaces the model's first one.
  ASSERT_EQ(C_raster_crtworkfile2(m), 0);
  ASSERT_EQ(KQRSTR.count, 1);
  EXPECT_STREQ(KQRSTR.name, "V1:\\KTOLVA\\KQWK0001.RST");
  EXPECT_FALSE(fs::exists(work(0)));
  EXPECT_EQ(kq_os_open_count(), open_files_ + 1);
  ASSERT_EQ(C_raster_rstrwrit(0, m, 1, 2, 3, 4, kName), 0);
  EXPECT_TRUE(cmp_equal(work(1), get(7)));
  // The saved sheet is a native raster of the same size.
  double msize[2];
  int32_t pixels[2];
  ASSERT_EQ(qsr_rast_info((folder() / "KQWK0001.RST").c_str(), msize, pixels, nullptr), 0);
  // A snapshot's copy.
  int32_t copy = 0;
  ASSERT_EQ(C_mdlut_mdlcopy(m, &copy), 0);
  ASSERT_EQ(KQRSTR.count, 2);
  EXPECT_TRUE(cmp_equal(work(0), get(7)));
  // Closing the model unloads its raster.
  C_mltmi_miclos(m);
  EXPECT_EQ(KQRSTR.current, 0);
  EXPECT_EQ(KQRSTR.count, 1);
  EXPECT_FALSE(qsrRaster());
  EXPECT_EQ(C_raster_unload(), 1);
  EXPECT_EQ(C_raster_delallfile(), 0);
  EXPECT_EQ(KQRSTR.count, 0);
  EXPECT_EQ(work_files(), 0);
  EXPECT_EQ(kq_os_open_count(), open_files_);
}

// Faults of the read and write: the active model that is not current reads its own
// raster; a model that cannot be made current reads nothing; the write files a model's
// work file under its own element's key; a failed re-open after the save gives 2 and
// leaves no file; four listed models are all deleted.
TEST_F(RasterHost, ReadAndWriteUseTheModelsOwnElement) {
  const int32_t a = model_with_raster(7), b = model_with_raster(9);
  put(pattern(3000), 7);
  put(pattern(5000), 9);
  C_mltmi_miactv(a);
  C_mltmi_micrnt(b);  // a active, b current
  ASSERT_EQ(C_raster_rstrread(0, a, 1, 2, 3, 4, kName), 0);
  EXPECT_EQ(MD.current, b);
  EXPECT_EQ(MD.active, a);
  EXPECT_EQ(fs::file_size(work(0)), 3000u);
  EXPECT_EQ(C_raster_rstrread(0, 999, 1, 2, 3, 4, kName), 1);
  EXPECT_EQ(MD.current, b);
  // With b current, a's work file goes back under a's key 7, not b's 9.
  ASSERT_EQ(C_apl_deladt(1, 2, 3, 4, kName, 7), 0);
  ASSERT_EQ(C_raster_rstrwrit(0, a, 1, 2, 3, 4, kName), 0);
  EXPECT_EQ(get(7), pattern(3000));
  EXPECT_EQ(get(9), pattern(5000));
  EXPECT_EQ(MD.current, b);
  EXPECT_EQ(C_raster_rstrwrit(0, b, 1, 2, 3, 4, kName), 3);  // b has no work file
  // A failed re-open of the saved raster.
  const double corner[2] = {0, 0};
  char path[64];
  int32_t mm = a;
  C_raster_kqrstr(1, &mm, path);
  ASSERT_EQ(C_raster_load(path, corner, 1.0, 25.4, "V1:\\KTOLVA"), 22131);  // not a raster
  const GeomPoint c0{0, 0};
  const double s0[2] = {10, 10};
  ASSERT_EQ(qsr_create(&c0, s0, 1), 0);
  kq_fail_next("SYS_file_open", 0);
  EXPECT_EQ(C_raster_crtworkfile2(b), 2);
  EXPECT_EQ(KQRSTR.count, 1);
  EXPECT_EQ(work_files(), 1);
  // Four listed models deleted.
  for (int32_t k = 0; k < 3; ++k) ASSERT_EQ(C_raster_rstrcpy(b + 10 + k, a), 0);
  ASSERT_EQ(KQRSTR.count, 4);
  EXPECT_EQ(C_raster_delallfile(), 0);
  EXPECT_EQ(KQRSTR.count, 0);
  EXPECT_EQ(work_files(), 0);
  EXPECT_EQ(kq_os_open_count(), open_files_);
  EXPECT_EQ(C_raster_rstrcpy(a, b), 0);  // no work file: nothing to copy
  EXPECT_EQ(KQRSTR.count, 0);
}

// The raster element: pointer, extents in model units, the extents over the traversal
// list (shown rasters only, current model restored), a resolution of 0 skipped, reading
// off erasing the element; erased and foreign pointers give 1.
TEST_F(RasterHost, ElementAndExtents) {
  UNITS.mm_per_inch = 25.4;
  const int32_t a = model_with_raster(1, 0, 0, 400, 800, 400);     // 0-25.4 x 0-50.8
  const int32_t b = model_with_raster(2, 50, -10, 3937, 100, 400);  // 50-300 x -10..-3.65
  const int32_t z = model_with_raster(3, -500, 0, 10, 10, 0);       // no resolution
  const int32_t list[3] = {a, b, z};
  C_mltmi_mitrve(3, list);
  C_mltmi_micrnt(a);
  double x0, x1, y0, y1;
  ASSERT_EQ(C_raster_gtmaxxy(&x0, &x1, &y0, &y1), 0);
  EXPECT_DOUBLE_EQ(x0, 0);
  EXPECT_NEAR(x1, 50 + 3937 * 25.4 / 400, 1e-9);
  EXPECT_DOUBLE_EQ(y0, -10);
  EXPECT_NEAR(y1, 50.8, 1e-9);
  EXPECT_EQ(MD.current, a);
  int32_t e[2];
  C_mltmi_micrnt(z);
  ASSERT_EQ(C_raster_gtptr(e), 0);
  EXPECT_EQ(C_raster_gtrstrxy(e, &x0, &x1, &y0, &y1), 1);
  // Nothing shown: 1 and the start values.
  for (int32_t m : {a, b}) {
    C_mltmi_micrnt(m);
    ASSERT_EQ(C_raster_gtptr(e), 0);
    C_mgrpl_sho(2, e);
  }
  EXPECT_EQ(C_raster_gtmaxxy(&x0, &x1, &y0, &y1), 1);
  EXPECT_EQ(x0, 1e20);
  EXPECT_EQ(x1, -1e20);
  // Reading off: the element is erased, the table untouched.
  KQPF3.w[70] = 0;
  C_mltmi_micrnt(a);
  ASSERT_EQ(C_raster_gtptr(e), 0);
  const int32_t old[2] = {e[0], e[1]};
  EXPECT_EQ(C_raster_rstrread(0, a, 1, 2, 3, 4, kName), 0);
  EXPECT_EQ(KQRSTR.erased, 1);
  EXPECT_EQ(KQRSTR.count, 0);
  EXPECT_EQ(C_raster_gtptr(e), 1);
  EXPECT_EQ(C_raster_gtrstrxy(old, &x0, &x1, &y0, &y1), 1);
  // A live element that is no raster.
  int32_t point[2], st = 0, scratch = 0;
  const auto rec = kqtest::typerec(1);
  const int32_t words[4] = {0, 0, 0, 0};
  C_mgcrt_stoelm_l(rec.data(), 4, words, &scratch, point, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(C_raster_gtrstrxy(point, &x0, &x1, &y0, &y1), 1);
  const int32_t none[2] = {0, 0};
  EXPECT_EQ(C_raster_gtrstrxy(none, &x0, &x1, &y0, &y1), 1);
}

// Load and unload: a view's bitmap out gives 4 from the load; an unload with nothing
// loaded gives 1; a work folder the drive map refuses gives 11111; the two entries
// that do nothing answer 0.
TEST_F(RasterHost, LoadAndUnloadEdges) {
  const fs::path sheet = fs::path(KQ_SOURCE_DIR) / "share/v1/RASTER/SHEET.RST";
  fs::copy_file(sheet, folder() / "SHEET.RST");
  const double corner[2] = {0, 0};
  EXPECT_EQ(C_raster_unload(), 1);
  EXPECT_EQ(C_raster_load("V1:\\KTOLVA\\SHEET.RST", corner, 1, 25.4, "V1:\\..\\..\\ELSEWHERE"), 11111);
  EXPECT_EQ(C_raster_load("V1:\\..\\..\\SHEET.RST", corner, 1, 25.4, "V1:\\KTOLVA"), 22102);
  const int32_t fit[2] = {400, 400};
  int32_t view = -1;
  ASSERT_EQ(C_raster_view_open("V1:\\KTOLVA\\SHEET.RST", corner, 1, fit, "OR", &view), 0);
  RBitmap b{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  int32_t out[2];
  ASSERT_EQ(C_raster_view_all_bitmap(view, &b, fit, out), 0);
  EXPECT_EQ(C_raster_load("V1:\\KTOLVA\\SHEET.RST", corner, 1, 25.4, "V1:\\KTOLVA"), 4);
  ASSERT_EQ(C_raster_view_bitmap_free(view), 0);
  ASSERT_EQ(C_raster_view_close(view), 0);
  ASSERT_EQ(C_raster_load("V1:\\KTOLVA\\SHEET.RST", corner, 1, 25.4, "V1:\\KTOLVA"), 0);
  EXPECT_EQ(C_raster_save_f(nullptr), 1);
  EXPECT_EQ(C_raster_cut_f(), 0);
  EXPECT_EQ(C_raster_max_info(), 0);
  EXPECT_EQ(C_raster_unload(), 0);
  EXPECT_EQ(C_raster_unload(), 1);
}
