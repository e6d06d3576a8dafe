// The stand-in's string, date and request-file modules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "kq/kqidm.h"
#include "platform_dm/dm_fixture.h"

namespace {

// Runs a shell command with input bytes, gives its output bytes.
std::string pipe_through(const std::string& cmd, const std::string& input) {
  auto dir = kqtest::make_temp_root("iconv");
  std::string in = (dir / "in").string(), out = (dir / "out").string();
  std::ofstream(in, std::ios::binary) << input;
  std::string full = cmd + " < '" + in + "' > '" + out + "' 2>/dev/null";
  int rc = std::system(full.c_str());
  std::ifstream f(out, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  kqtest::fs::remove_all(dir);
  return rc == 0 ? ss.str() : std::string("<failed>");
}

}  // namespace

TEST(Strings, UpperCasingKeepsDoubleByteCharactersWhole) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"abc,def", "ABC,DEF"},
      {"\x83\x61x", "\x83\x61X"},          // 0x61 is the trail byte of a double-byte character
      {"\x90\x7D\x96\xCA" "a", "\x90\x7D\x96\xCA" "A"},
      {"\xB1" "a", "\xB1" "A"},            // a half-width kana is one byte
      {"\x83", "\x83"},                    // a lone lead byte at the end
  };
  for (const Case& c : cases) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s", c.in);
    IDM_idm1_idmstr_strupr(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  char r[] = "A_\x83_B_";
  EXPECT_EQ(IDM_idm1_idmstr_replace(r, '_', ' '), 2);  // 0x5F after 0x83 is a trail byte
  EXPECT_STREQ(r, "A \x83_B ");
  EXPECT_EQ(IDM_idm1_idmstr_chrsearch("\x83=A=", '='), 1);  // '=' is no trail byte
  EXPECT_EQ(IDM_idm1_idmstr_chrsearch("\x83\x5C=", '='), 2);
  EXPECT_EQ(IDM_idm1_idmstr_chrsearch("ABC", '='), -1);
  char d[16];
  EXPECT_EQ(IDM_idm1_idmstr_strccpy(d, "AB,CD", ','), 2);
  EXPECT_STREQ(d, "AB");
  char b[] = "A B   ";
  EXPECT_STREQ(IDM_idm1_strblnks_Strip_BlanksB(b), "A B");
}

TEST(Strings, EucAndShiftJisConversionsAgreeWithIconv) {
  const char* utf8[] = {"図面1", "ABC", "ｱｲｳ", "－〜", "表示"};
  for (const char* u : utf8) {
    std::string euc = pipe_through("iconv -f UTF-8 -t EUC-JP", u);
    std::string sj = pipe_through("iconv -f UTF-8 -t CP932", u);
    char out[64];
    if (sj != "<failed>" && euc != "<failed>") {
      ASSERT_GE(IDM_idm1_idmstr_euctosj(euc.c_str(), out), 0) << u;
      EXPECT_EQ(std::string(out), sj) << u;
      ASSERT_GE(IDM_idm1_idmstr_sjtoeuc(sj.c_str(), out), 0) << u;
      EXPECT_EQ(pipe_through("iconv -f EUC-JP -t UTF-8", out), u) << u;
    }
  }
  char out[16];
  EXPECT_EQ(IDM_idm1_idmstr_euctosj("\xA4", out), -1);  // a cut double-byte character
  EXPECT_STREQ(out, "");
}

TEST(Dates, DaysOfMonthFollowTheGregorianRule) {
  for (int32_t year : {1900, 1965, 2000, 2024, 2064, 2100}) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int32_t days[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int32_t m = 1; m <= 12; ++m) EXPECT_EQ(IDM_idm1_idmdate_returndays(year, m), days[m - 1]) << year << m;
  }
  EXPECT_EQ(IDM_idm1_idmdate_returndays(2000, 13), 0);
  IDM_DATE d{};
  int32_t f[5] = {2064, 2, 29, 0, 0};
  EXPECT_EQ(IDM_idm1_idmdate_toidmdate(f, &d), 1);
  EXPECT_EQ(d.yday, 60);
  int32_t g[5] = {2065, 2, 29, 0, 0};
  EXPECT_EQ(IDM_idm1_idmdate_toidmdate(g, &d), 0);
  ::setenv("KQ_DM_NOW", "86400", 1);  // 2 January 1970, UTC
  ::setenv("TZ", "UTC", 1);
  tzset();
  ASSERT_EQ(IDM_idm1_idmdate_localidmdate(&d), 1);
  EXPECT_EQ(d.year, 1970);
  EXPECT_EQ(d.yday, 2);
  ::unsetenv("KQ_DM_NOW");
}

namespace {

struct Request {
  int32_t status;
  std::string vol, grp, usr, dwg;
};

void write_requests(const std::string& path, const std::vector<Request>& rs, int32_t mode = 2) {
  int32_t h = QUE_que_FileOpen(path.c_str(), mode);
  ASSERT_NE(h, 0);
  for (const Request& r : rs) {
    char id[QUE_ID_SIZE] = {};
    std::memcpy(id + QUE_ID_VOL, r.vol.data(), r.vol.size());
    std::memcpy(id + QUE_ID_GROUP, r.grp.data(), r.grp.size());
    std::memcpy(id + QUE_ID_USER, r.usr.data(), r.usr.size());
    std::memcpy(id + QUE_ID_DWG, r.dwg.data(), r.dwg.size());
    char block[QUE_BLOCK_SIZE] = {1, 2, 3};
    char entries[QUE_ENTRY_SIZE * QUE_ENTRY_MAX] = {'X'};
    EXPECT_EQ(QUE_que_PutQueue(h, r.status, id, block, 1, entries), 0);
  }
  QUE_que_FileClose(h);
}

std::vector<Request> read_requests(const std::string& path, int32_t* last) {
  std::vector<Request> out;
  int32_t h = QUE_que_FileOpen(path.c_str(), 1);
  if (!h) return out;
  for (;;) {
    int32_t status = -1, count = -1;
    char id[QUE_ID_SIZE], block[QUE_BLOCK_SIZE], entries[QUE_ENTRY_SIZE * QUE_ENTRY_MAX];
    *last = QUE_que_GetQueue(h, &status, id, block, &count, entries);
    if (*last != 0) break;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(block[2], 3);
    EXPECT_EQ(entries[0], 'X');
    out.push_back({status, id + QUE_ID_VOL, id + QUE_ID_GROUP, id + QUE_ID_USER, id + QUE_ID_DWG});
  }
  QUE_que_FileClose(h);
  return out;
}

}  // namespace

TEST(Requests, FilesAreLineRecordsThatConcatenate) {
  auto dir = kqtest::make_temp_root("que");
  std::string a = (dir / "a.que").string(), b = (dir / "b.que").string(), c = (dir / "c.que").string();
  std::vector<Request> ra = {{0, "V1", "*", "", ""}, {1, "V1", "G1", "*", ""}, {0, "V1", "G1", "U1", "A*\t\\x"}};
  std::vector<Request> rb = {{0, "V1", "", "U1", "\x90\x7D\x96\xCA\x0A"}};
  write_requests(a, ra);
  write_requests(b, rb);
  int32_t last = -1;
  auto back = read_requests(a, &last);
  EXPECT_EQ(last, 1);
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].status, ra[i].status);
    EXPECT_EQ(back[i].grp, ra[i].grp);
    EXPECT_EQ(back[i].dwg, ra[i].dwg);
  }
  ASSERT_EQ(std::system(("cat '" + a + "' '" + b + "' > '" + c + "'").c_str()), 0);
  auto both = read_requests(c, &last);
  ASSERT_EQ(both.size(), 4u);
  EXPECT_EQ(both[3].dwg, rb[0].dwg);
  // CRLF line ends read the same.
  ASSERT_EQ(std::system(("sed -i 's/$/\\r/' '" + c + "'").c_str()), 0);
  EXPECT_EQ(read_requests(c, &last).size(), 4u);
  EXPECT_EQ(last, 1);
  // Lines are short and text only.
  std::ifstream in(c, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) EXPECT_LE(line.size(), 1024u);
  kqtest::fs::remove_all(dir);
}

TEST(Requests, GarbledFilesAreReadErrors) {
  auto dir = kqtest::make_temp_root("que");
  std::string path = (dir / "bad.que").string();
  const char* garbled[] = {
      "R\t0\tV1\tG1\tU1\n",                                // a field missing
      "R\tx\tV1\tG1\tU1\tA\n",                             // status not a number
      "R\t0\tVOLUME\tG1\tU1\tA\n",                         // volume longer than 4
      "R\t0\tV1\tG1\tU1\tABCDEFGHIJKLMNOPQRSTU\n",         // drawing longer than 20
      "R\t0\tV1\tG1\tU1\tA\\x0\n",                         // a cut escape
      "R\t0\tV1\tG1\tU1\tA\nB\tXYZ\n",                     // bad hex
      "Q\t0\tV1\tG1\tU1\tA\n",                             // unknown record
  };
  for (const char* g : garbled) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << g;
    int32_t h = QUE_que_FileOpen(path.c_str(), 1);
    ASSERT_NE(h, 0);
    int32_t status, count, r;
    char id[QUE_ID_SIZE];
    r = QUE_que_GetQueue(h, &status, id, nullptr, &count, nullptr);
    EXPECT_NE(r, 0) << g;
    EXPECT_NE(r, 1) << g;
    QUE_que_FileClose(h);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(3000, 'R') << "\n";
  int32_t h = QUE_que_FileOpen(path.c_str(), 1);
  char id[QUE_ID_SIZE];
  EXPECT_EQ(QUE_que_GetQueue(h, nullptr, id, nullptr, nullptr, nullptr), 2);
  QUE_que_FileClose(h);
  EXPECT_EQ(QUE_que_FileOpen((dir / "none.que").c_str(), 1), 0);
  EXPECT_EQ(QUE_que_FileClose(0), 0);  // closing the null handle is harmless
  // A request file is never written through a link at its name.
  std::ofstream(dir / "outside.txt") << "keep me";
  kqtest::fs::create_symlink(dir / "outside.txt", dir / "linked.que");
  for (int32_t mode : {2, 3}) EXPECT_EQ(QUE_que_FileOpen((dir / "linked.que").c_str(), mode), 0) << mode;
  std::string kept;
  std::getline(std::ifstream(dir / "outside.txt"), kept);
  EXPECT_EQ(kept, "keep me");
  kqtest::fs::remove_all(dir);
}

TEST(Exports, TheLibraryExportsOnlyTheManagersNames) {
  std::string lib = std::string(KQ_BINARY_DIR) + "/lib/libkqplat_dm.so";
  FILE* p = ::popen(("nm -D --defined-only '" + lib + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[512];
  int exported = 0;
  while (std::fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[400];
    if (std::sscanf(line, "%63s %7s %399s", addr, type, name) != 3 || std::strcmp(type, "T") != 0) continue;
    std::string n = name;
    bool ours = n.rfind("IDM_", 0) == 0 || n.rfind("IDMINI_", 0) == 0 || n.rfind("QUE_", 0) == 0 ||
                n.rfind("CFU_", 0) == 0;
    // The start-up side of the layer (platform/dm/startup_*.cpp): the drawing connection
    // and the parts library's system file and common values, with their test set-up.
    ours = ours || n == "C_dwg_socket" || n.rfind("C_parts_", 0) == 0 || n.rfind("kq_parts_", 0) == 0;
    // The second parts library's window side and the drawing manager's window display
    // (platform/dm/parts2.cpp).
    ours = ours || n.rfind("C_dwgut_", 0) == 0 || n.rfind("kq_parts2_", 0) == 0;
    // The drawing utilities the parts functions call (platform/dm/drawing_calls.cpp,
    // drawing_utils.cpp), with their set-up.
    ours = ours || n.rfind("C_drm_", 0) == 0 || n.rfind("C_flut_", 0) == 0 || n == "C_dwg_sctlmd" ||
           n.rfind("kq_drm_", 0) == 0 || n.rfind("kq_flut_", 0) == 0;
    // The drive of an OS-file key-in (platform/dm/keyin_checks.cpp).
    ours = ours || n == "C_osut_getdrv";
    // A drawing's application data and its short data names (platform/dm/apl_data.cpp).
    ours = ours || n.rfind("C_apl_", 0) == 0 || n == "C_dwio_exosnm";
    // The parts catalogue and the drawing-id list (platform/dm/parts_libraries.cpp).
    ours = ours || n.rfind("C_par_", 0) == 0 || n.rfind("kq_par_", 0) == 0 || n == "C_dwg_list";
    // The element delete before a parts drawing is filed (platform/dm/compat_delete.cpp).
    ours = ours || n.rfind("C_cmpat_", 0) == 0;
    EXPECT_TRUE(ours) << n;
    ++exported;
  }
  ::pclose(p);
  EXPECT_GT(exported, 60);
}
