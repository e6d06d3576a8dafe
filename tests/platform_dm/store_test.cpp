// The drawing-manager stand-in: volumes, log-on, listings, flag/delete/rename with the
// judge, rights, device problems, and the store staying consistent.
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "platform_dm/dm_fixture.h"

using kqtest::StoreTest;

namespace {

// A judge that records the codes it was given and answers from a script.
struct Recorder {
  std::vector<std::string> names;
  std::vector<int32_t> codes;
  std::function<int32_t(int32_t)> answer = [](int32_t c) { return c == 0 ? 1 : 0; };
};
Recorder* g_rec = nullptr;

int32_t record_judge(void* entry, int32_t, int32_t, int32_t, int32_t* code) {
  g_rec->names.push_back(kqdm::field_text(static_cast<IDM_DWGREC*>(entry)->name, 50));
  g_rec->codes.push_back(*code);
  return g_rec->answer(*code);
}

struct Listed {
  IDM_LIST list{};
  Listed() { IDM_idm_idmmem_init(&list, 1); }
  ~Listed() { IDM_idm_idmmem_free(&list); }
};

// One drawing (fixed-field name from its comma form) as a one-entry list.
void one(Listed& l, const char* grp, const char* usr, const char* name) {
  IDM_PNFIELDS f{};
  kqdm::default_fields(&f);
  IDM_DWGREC r = StoreTest::owner(grp, usr);
  IDM_idm1_idmstr_filldwgname(name, &f, r.name);
  IDM_idm_idmmem_allocate(&l.list, 1);
  std::memcpy(l.list.entries, &r, sizeof r);
  l.list.count = 1;
}

int32_t last_error() {
  int32_t c = -1;
  IDM_idm_idmerr_get_error(&c);
  return c;
}

}  // namespace

TEST_F(StoreTest, VolumeTableKnowsItsVolumesOnly) {
  EXPECT_EQ(IDM_idm_vvtbl_vvfind("V1"), 1);
  EXPECT_STREQ(IDM_idm_vvtbl_vvname(1, 0), "V1");
  EXPECT_STREQ(IDM_idm_vvtbl_vvname(1, 1), "DEV1");
  EXPECT_EQ(std::string(IDM_idm_vvtbl_vvname(1, 2)), (root / "v1").string());
  EXPECT_EQ(IDM_idm_vvtbl_vvname(9, 0), nullptr);
  EXPECT_EQ(IDM_idm_vvtbl_vvfind("ZZ"), 0);
  EXPECT_EQ(IDM_idm_vvtbl_vvfind("v1"), 0);  // names are bytes
  EXPECT_EQ(IDMINI_idm_cfinfo_cfgwvol(), 1);
}

TEST_F(StoreTest, LogOnChecksHashedPasswordsAndNeverStoresThem) {
  struct Case {
    const char* id;
    const char* pw;
    int32_t ok, error;
  } cases[] = {{"ADMIN", "SECRET", 1, 0}, {"admin", "secret", 1, 0}, {"ADMIN", "WRONG", 0, 183},
               {"NOBODY", "X", 0, 182},   {"", "", 0, 182}};
  for (const Case& c : cases) {
    IDM_LOGON rec{};
    std::snprintf(rec.userid, sizeof rec.userid, "%s", c.id);
    std::snprintf(rec.password, sizeof rec.password, "%s", c.pw);
    kqdm::set_error(0);
    EXPECT_EQ(IDM_idm_system_setprivilege(&rec), c.ok) << c.id << "/" << c.pw;
    if (!c.ok) {
      EXPECT_EQ(last_error(), c.error) << c.id;
    }
  }
  EXPECT_EQ(query("SELECT count(*) FROM accounts WHERE pw_hash LIKE '%SECRET%'"), "0");
  EXPECT_EQ(query("SELECT substr(pw_hash, 1, 3) FROM accounts WHERE user_id = CAST('ADMIN' AS BLOB)"), "$y$");
  IDM_LOGON cur{};
  ASSERT_EQ(IDM_idm_system_getprivilege(&cur), 1);
  EXPECT_STREQ(cur.password, "");  // the current log-on never gives a password back
}

TEST_F(StoreTest, ListingIsASnapshotSoDeletingPageByPageMissesNone) {
  logon("ADMIN", "SECRET");
  IDM_DWGREC rec = owner("G1", "U1");
  IDM_SELECTOR sel{};
  sel.mode = 1;
  IDM_idm_idmmodel_putModelnameS(&sel, "A*");
  int32_t total = 0;
  ASSERT_EQ(IDM_idm_model_listm(&rec, &sel, &total), 1);
  EXPECT_EQ(total, 250);
  Recorder r;
  g_rec = &r;
  Listed l;
  IDM_PAGE page{0, 100};
  std::vector<int32_t> sizes;
  for (;;) {
    l.list.count = 0;
    if (IDM_idm_model_listg(&rec, &page, &l.list) != 1) break;
    sizes.push_back(l.list.count);
    EXPECT_EQ(IDM_idm_model_delete(&l.list, record_judge), 1);
  }
  EXPECT_EQ(last_error(), kqdm::kListEnd);
  EXPECT_EQ(sizes, (std::vector<int32_t>{100, 100, 50}));
  EXPECT_EQ(IDM_idm_model_listc(), 1);
  EXPECT_EQ(IDM_idm_model_listc(), 1);  // closing twice is harmless
  EXPECT_NE(IDM_idm_model_listg(&rec, &page, &l.list), 1);
  EXPECT_EQ(count("usr = CAST('U1' AS BLOB)"), 1);  // only B1 is left
  EXPECT_EQ(query("SELECT trim(CAST(name AS TEXT)) FROM drawings WHERE usr = CAST('U1' AS BLOB)"), "B1");
  EXPECT_EQ(r.codes.size(), 250u);
  for (int32_t c : r.codes) EXPECT_EQ(c, 0);
  // The deleted drawings' files are gone, the rest stay.
  int files = 0;
  for (auto& e : kqtest::fs::directory_iterator(root / "v1")) files += e.path().extension() == ".DWG";
  EXPECT_EQ(files, 2);
}

TEST_F(StoreTest, PatternsMatchBytesFieldByField) {
  logon("ADMIN", "SECRET");
  struct Case {
    const char* pattern;
    int32_t total;  // -1: refused with 212
  } cases[] = {{"A00?", 10}, {"A24*", 10}, {"*", 251}, {"B1", 1}, {"b1", -1}, {"A%", -1}, {"A_00", -1},
               {"'; DROP TABLE drawings; --", -1}, {"B1,*", 1}, {"B1,X", -1}, {"[AB]1", -1}, {"A,B,C", -1}};
  IDM_DWGREC rec = owner("G1", "U1");
  for (const Case& c : cases) {
    IDM_SELECTOR sel{};
    sel.mode = 1;
    IDM_idm_idmmodel_putModelnameS(&sel, c.pattern);
    int32_t total = 0;
    int32_t r = IDM_idm_model_listm(&rec, &sel, &total);
    if (c.total < 0) {
      EXPECT_EQ(r, 0) << c.pattern;
      EXPECT_EQ(last_error(), kqdm::kNoDrawing) << c.pattern;
    } else {
      EXPECT_EQ(r, 1) << c.pattern;
      EXPECT_EQ(total, c.total) << c.pattern;
    }
    IDM_idm_model_listc();
  }
  EXPECT_EQ(count("1"), 252);
}

TEST_F(StoreTest, ListingsRefuseUnknownOwnersAndUnlistedRights) {
  logon("BOB", "X");
  struct Case {
    const char *grp, *usr;
    int32_t error;
  } cases[] = {{"G1", "U1", kqdm::kPermission}, {"G9", "U1", kqdm::kNoGroup}, {"G2", "U9", kqdm::kNoUser},
               {"G2", "U3", 0}};
  for (const Case& c : cases) {
    IDM_DWGREC rec = owner(c.grp, c.usr);
    IDM_SELECTOR sel{};
    int32_t total = 0;
    kqdm::set_error(0);
    EXPECT_EQ(IDM_idm_model_listm(&rec, &sel, &total), c.error == 0 ? 1 : 0) << c.grp << c.usr;
    if (c.error) {
      EXPECT_EQ(last_error(), c.error);
    }
    IDM_idm_model_listc();
  }
  IDM_DWGREC vol{};
  vol.vol = 7;
  Listed l;
  EXPECT_EQ(IDM_idm_group_list(&vol, 0, &l.list), 0);
  EXPECT_EQ(last_error(), kqdm::kNoVolume);
  vol.vol = 1;
  ASSERT_EQ(IDM_idm_group_list(&vol, 0, &l.list), 1);
  ASSERT_EQ(l.list.count, 1);  // BOB sees only G2
  EXPECT_STREQ(IDM_idm_idmmodel_getGroup(1, l.list.entries), "G2");
}

TEST_F(StoreTest, FlagsDeletesAndRenamesFollowTheDrawingsState) {
  logon("ADMIN", "SECRET");
  Recorder r;
  g_rec = &r;
  struct Step {
    const char* what;
    const char* name;
    int32_t option;  // flag option, 0 delete, -1 rename to "A000", -2 rename to "Z9"
    int32_t code;
  } steps[] = {
      {"flag RO", "B1", 3, 0},          {"flag RO again", "B1", 3, kqdm::kAlready},
      {"delete RO", "B1", 0, kqdm::kReadOnly}, {"rename RO", "B1", -2, kqdm::kReadOnly},
      {"flag LK", "B1", 4, 0},          {"delete LK", "B1", 0, kqdm::kLocked},
      {"flag RW", "B1", 1, 0},          {"rename to taken", "B1", -1, kqdm::kExists},
      {"rename to itself", "B1", -3, kqdm::kExists}, {"rename", "B1", -2, 0},
      {"delete old name", "B1", 0, kqdm::kNoDrawing}, {"delete", "Z9", 0, 0},
      {"delete again", "Z9", 0, kqdm::kNoDrawing},
  };
  for (const Step& s : steps) {
    r.codes.clear();
    Listed l;
    one(l, "G1", "U1", s.name);
    int32_t result;
    if (s.option > 0) {
      result = IDM_idm_model_updateflags(&l.list, s.option, 1, record_judge);
    } else if (s.option == 0) {
      result = IDM_idm_model_delete(&l.list, record_judge);
    } else {
      Listed to;
      one(to, "G1", "U1", s.option == -1 ? "A000" : s.option == -2 ? "Z9" : s.name);
      result = IDM_idm_model_rename(&l.list, &to.list, record_judge);
    }
    ASSERT_EQ(r.codes.size(), 1u) << s.what;
    EXPECT_EQ(r.codes[0], s.code) << s.what;
    EXPECT_EQ(result, s.code == 0 ? 1 : 0) << s.what;
  }
  EXPECT_EQ(count("name = CAST('Z9                  ' AS BLOB)"), 0);
  EXPECT_EQ(count("1"), 251);
}

TEST_F(StoreTest, PasswordAndProtectionRefuseDeleteAndRename) {
  IDM_idm_system_kqsocket(2);
  TearDown();
  build(kqtest::standard_description() + "drawing V1 G1 U1 PW1 password=" + kqtest::hash_of("P") +
        "\ndrawing V1 G1 U1 PR1 protected\n");
  logon("ADMIN", "SECRET");
  Recorder r;
  g_rec = &r;
  for (auto [name, code] : {std::pair{"PW1", kqdm::kPasswordSet}, std::pair{"PR1", kqdm::kProtected}}) {
    r.codes.clear();
    Listed l;
    one(l, "G1", "U1", name);
    IDM_idm_model_delete(&l.list, record_judge);
    ASSERT_EQ(r.codes.size(), 1u);
    EXPECT_EQ(r.codes[0], code) << name;
  }
  EXPECT_EQ(count("1"), 254);
}

TEST_F(StoreTest, RightsAreCheckedPerDrawingInTheStore) {
  logon("BOB", "X");
  Recorder r;
  g_rec = &r;
  Listed l;
  one(l, "G1", "U1", "A000");
  EXPECT_EQ(IDM_idm_model_delete(&l.list, record_judge), 0);
  EXPECT_EQ(IDM_idm_model_updateflags(&l.list, 3, 1, record_judge), 0);
  EXPECT_EQ(r.codes, (std::vector<int32_t>{kqdm::kPermission, kqdm::kPermission}));
  EXPECT_EQ(count("protect = 1"), 252);
  Listed mine;
  one(mine, "G2", "U3", "C1");
  EXPECT_EQ(IDM_idm_model_delete(&mine.list, record_judge), 1);  // granted on G2
  EXPECT_EQ(count("1"), 251);
  // A right taken away after log-on is refused at once: the store decides, not the session.
  ASSERT_EQ(kqdm::exec(kqdm::state().db, "UPDATE privileges SET rights = 1"), SQLITE_OK);
  Listed other;
  one(other, "G2", "U3", "C1");
  r.codes.clear();
  IDM_idm_model_updateflags(&other.list, 3, 1, record_judge);
  EXPECT_EQ(r.codes, (std::vector<int32_t>{kqdm::kNoDrawing}));
}

TEST_F(StoreTest, DeviceProblemsAskTheJudgeAndHonourItsAnswer) {
  logon("ADMIN", "SECRET");
  struct Case {
    int32_t answer;         // the judge's answer to the device code
    int32_t result;         // of the call
    int deleted;            // of the three drawings
    std::vector<int32_t> codes;
  } cases[] = {{3, 1, 3, {0, 120, 0, 0}}, {2, 0, 1, {0, 120}}, {0, 0, 2, {0, 120, 0}}};
  for (const Case& c : cases) {
    IDM_idm_system_kqsocket(2);
    TearDown();
    build(kqtest::standard_description() + "fault V1 A001 120 1\n");
    logon("ADMIN", "SECRET");
    Recorder r;
    r.answer = [&](int32_t code) { return code == 0 ? 1 : code == 120 ? c.answer : 0; };
    g_rec = &r;
    IDM_DWGREC rec = owner("G1", "U1");
    IDM_SELECTOR sel{};
    sel.mode = 1;
    int32_t total = 0;
    IDM_idm_idmmodel_putModelnameS(&sel, "A00?");
    ASSERT_EQ(IDM_idm_model_listm(&rec, &sel, &total), 1);
    Listed l;
    IDM_PAGE page{0, 3};
    ASSERT_EQ(IDM_idm_model_listg(&rec, &page, &l.list), 1);
    IDM_idm_model_listc();
    EXPECT_EQ(IDM_idm_model_delete(&l.list, record_judge), c.result) << c.answer;
    EXPECT_EQ(r.codes, c.codes) << c.answer;
    EXPECT_EQ(251 - count("grp = CAST('G1' AS BLOB)"), c.deleted) << c.answer;
    if (c.answer == 2) {
      EXPECT_EQ(last_error(), 120);
    }
  }
}

TEST_F(StoreTest, MissingVolumeFolderIsADeviceNotReady) {
  logon("ADMIN", "SECRET");
  kqtest::fs::rename(root / "v1", root / "v1.away");
  Recorder r;
  int asked = 0;
  r.answer = [&](int32_t code) { return code == 120 && ++asked == 1 ? (kqtest::fs::rename(root / "v1.away", root / "v1"), 3) : 1; };
  g_rec = &r;
  Listed l;
  one(l, "G1", "U1", "B1");
  EXPECT_EQ(IDM_idm_model_delete(&l.list, record_judge), 1);
  EXPECT_EQ(r.codes, (std::vector<int32_t>{120, 0}));  // the folder came back: retried and done
}

namespace {
std::string g_db;
int g_writes = 0;
int32_t writing_judge(void*, int32_t, int32_t, int32_t, int32_t* code) {
  // Another process's connection must be able to write while the judge runs.
  sqlite3* c = nullptr;
  sqlite3_open_v2(g_db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(c, 0);
  if (sqlite3_exec(c, "BEGIN IMMEDIATE; UPDATE config SET value = value WHERE key = 'passmode'; COMMIT;", nullptr,
                   nullptr, nullptr) == SQLITE_OK)
    ++g_writes;
  sqlite3_close(c);
  return *code == 0 ? 1 : 0;
}
}  // namespace

TEST_F(StoreTest, NoLockIsHeldWhileTheJudgeRuns) {
  logon("ADMIN", "SECRET");
  g_db = db;
  g_writes = 0;
  Listed l;
  one(l, "G1", "U1", "A000");
  EXPECT_EQ(IDM_idm_model_updateflags(&l.list, 4, 1, writing_judge), 1);
  EXPECT_EQ(g_writes, 1);
  EXPECT_EQ(count("protect = 4"), 1);
}

TEST_F(StoreTest, AProcessDyingMidWalkLeavesDoneDrawingsDoneAndTheRestUntouched) {
  logon("ADMIN", "SECRET");
  IDM_DWGREC rec = owner("G1", "U1");
  IDM_SELECTOR sel{};
  sel.mode = 1;
  IDM_idm_idmmodel_putModelnameS(&sel, "A*");
  int32_t total = 0;
  ASSERT_EQ(IDM_idm_model_listm(&rec, &sel, &total), 1);
  Listed l;
  IDM_PAGE page{0, 100};
  ASSERT_EQ(IDM_idm_model_listg(&rec, &page, &l.list), 1);
  pid_t pid = ::fork();
  if (pid == 0) {
    static int seen = 0;
    IDM_idm_model_delete(&l.list, [](void*, int32_t, int32_t, int32_t, int32_t*) -> int32_t {
      if (++seen == 3) ::_exit(9);  // killed right after the third drawing was deleted
      return 1;
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 9);
  EXPECT_EQ(count("name < CAST('A003' AS BLOB) AND grp = CAST('G1' AS BLOB)"), 0);
  EXPECT_EQ(count("1"), 249);
}

TEST_F(StoreTest, NamesWithQuotesPercentAndDoubleByteCharactersAreJustBytes) {
  IDM_idm_system_kqsocket(2);
  TearDown();
  build(kqtest::standard_description() +
        "drawing V1 G1 U1 O'NEIL\ndrawing V1 G1 U1 50%\ndrawing V1 G1 U1 \\x90\\x7D\\x96\\xCA\\x83\\x5C\n");
  logon("ADMIN", "SECRET");
  struct Case {
    const char* pattern;
    int32_t total;
  } cases[] = {{"O'NEIL", 1}, {"O'*", 1}, {"50%", 1}, {"5?%", 1}, {"%", -1},
               {"\x90\x7D\x96\xCA\x83\x5C", 1}, {"\x90\x7D??", 1}, {"\x90\x7D?", -1}};
  IDM_DWGREC rec = owner("G1", "U1");
  for (const Case& c : cases) {
    IDM_SELECTOR sel{};
    sel.mode = 1;
    IDM_idm_idmmodel_putModelnameS(&sel, c.pattern);
    int32_t total = 0;
    EXPECT_EQ(IDM_idm_model_listm(&rec, &sel, &total), c.total < 0 ? 0 : 1) << c.pattern;
    if (c.total > 0) {
      EXPECT_EQ(total, c.total) << c.pattern;
    }
    IDM_idm_model_listc();
  }
  EXPECT_EQ(count("1"), 255);
}

TEST_F(StoreTest, NameFieldsGiveFixedAndCommaForms) {
  char name[64] = "plan ,sh1";
  char fixed[64];
  IDM_DWGREC rec = owner("G1", "U1");
  IDM_idm_system_setpnfield(&rec);
  ASSERT_EQ(IDM_idm_system_pnfnck(name, fixed), 1);
  EXPECT_STREQ(name, "PLAN,SH1");
  EXPECT_EQ(std::string(fixed), std::string("PLAN") + std::string(12, ' ') + "SH1 ");
  char too_long[64] = "ABCDEFGHIJKLMNOPQ";  // 17 characters in a 16-wide field
  EXPECT_EQ(IDM_idm_system_pnfnck(too_long, nullptr), 0);
  char three[64] = "A,B,C";
  EXPECT_EQ(IDM_idm_system_pnfnck(three, nullptr), 0);
  IDM_DWGREC e = rec;
  IDM_PNFIELDS f{};
  IDM_idm_system_pnfields(&rec, &f);
  IDM_idm1_idmstr_filldwgname("PLAN,SH1", &f, e.name);
  char ident[80];
  IDM_idm1_idmstr_msgformat(2, &e, ident);
  EXPECT_STREQ(ident, "V1  :G1  ,U1    :PLAN,SH1");
}

TEST(DrawingRecord, LayoutsAreTheManagersOwn) {
  static_assert(sizeof(IDM_DWGREC) == 64);
  static_assert(offsetof(IDM_DWGREC, group) == 1 && offsetof(IDM_DWGREC, user) == 6 &&
                offsetof(IDM_DWGREC, name) == 13);
  static_assert(sizeof(IDM_LOGON) == 18 && offsetof(IDM_LOGON, password) == 9);
  static_assert(offsetof(IDM_SELECTOR, pattern) == 32 && sizeof(IDM_SELECTOR) == 200);
  SUCCEED();
}

TEST(Client, WithoutAStoreTheClientIsNotUsable) {
  auto root = kqtest::make_temp_root("nostore");
  ::setenv("KQ_ROOT", root.c_str(), 1);
  EXPECT_EQ(IDMINI_idm_initial(), 0);
  int32_t c = 0;
  IDM_idm_idmerr_get_error(&c);
  EXPECT_EQ(c, kqdm::kBadConfig);
  int32_t mode = 0;
  EXPECT_EQ(IDM_idm_system_chkprivilege(&mode), 0);
  kqtest::fs::remove_all(root);
}

TEST(Client, InitialNamesWhyAStoreCannotBeUsed) {
  struct Case {
    const char* name;
    int32_t code;
  } cases[] = {{"no volume", 188}, {"not a store", 191}, {"another version", 191}};
  for (const Case& c : cases) {
    auto root = kqtest::make_temp_root("initial");
    const std::string db = (root / "kqdm.db").string();
    const std::string name = c.name;
    if (name == "no volume") {
      ASSERT_EQ(kqdm::create_store(db, root.string(), "config passmode 1\n", nullptr), 0);
    } else if (name == "not a store") {
      std::ofstream(db) << "plain text, not a database\n";
    } else {
      ASSERT_EQ(kqdm::create_store(db, root.string(), "volume 1 V1 DEV1 v1\n", nullptr), 0);
      sqlite3* h = nullptr;
      ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
      sqlite3_exec(h, "PRAGMA user_version = 999", nullptr, nullptr, nullptr);
      sqlite3_close(h);
    }
    ::setenv("KQ_ROOT", root.c_str(), 1);
    ::unsetenv("KQ_DM_DATABASE");
    EXPECT_EQ(IDMINI_idm_initial(), 0) << c.name;
    int32_t code = 0;
    IDM_idm_idmerr_get_error(&code);
    EXPECT_EQ(code, c.code) << c.name;
    int32_t mode = 0;
    EXPECT_EQ(IDM_idm_system_chkprivilege(&mode), 0) << c.name;  // nothing left open
    kqtest::fs::remove_all(root);
  }
}

// A store of the first version (made before drawings were filed as rows and dated)
// gains the table of filed drawings and the drawings' date and text when it is opened,
// and keeps everything it held.
TEST(Client, AFirstVersionStoreIsBroughtUpToDate) {
  auto root = kqtest::make_temp_root("upgrade");
  const std::string db = (root / "kqdm.db").string();
  ASSERT_EQ(kqdm::create_store(db, root.string(), "volume 1 V1 DEV1 v1\ngroup V1 G1\n", nullptr), 0);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "DROP TABLE drawing_rows; ALTER TABLE drawings DROP COLUMN stored;"
                            "DROP TABLE parts_libraries; DROP TABLE catalogue_parts; DROP TABLE bom_formats;"
                            "ALTER TABLE drawings DROP COLUMN note; PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
  ::setenv("KQ_ROOT", root.c_str(), 1);
  ::unsetenv("KQ_DM_DATABASE");
  ASSERT_EQ(IDMINI_idm_initial(), 1);
  IDM_idm_system_kqsocket(2);
  auto ask = [&](const char* sql) {
    sqlite3* c = nullptr;
    sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(c, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(c);
    return out;
  };
  EXPECT_EQ(ask("PRAGMA user_version"), "4");
  EXPECT_EQ(ask("SELECT count(*) FROM parts_libraries"), "0");
  EXPECT_EQ(ask("SELECT count(*) FROM drawing_rows"), "0");
  EXPECT_EQ(ask("SELECT count(stored) + count(note) FROM drawings"), "0");
  EXPECT_EQ(ask("SELECT grp FROM groups"), "G1");
  kqtest::fs::remove_all(root);
}

TEST_F(StoreTest, DefaultsHoldTheOperatingSystemFolderAtByte36) {
  static_assert(offsetof(IDM_DEFAULTS, os_folder) == 36);
  IDM_DEFAULTS d;
  std::memset(&d, 'x', sizeof d);
  ASSERT_NE(IDMINI_idm_system_get_defaults(&d), 0);
  EXPECT_STREQ(d.os_folder, "");  // none configured
  EXPECT_EQ(d.reserved[0], 0);
  EXPECT_EQ(query("SELECT 1"), "1");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_exec(h, "INSERT INTO config VALUES('osfolder', '/srv/drawings')", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  ASSERT_NE(IDMINI_idm_system_get_defaults(&d), 0);
  EXPECT_STREQ(d.os_folder, "/srv/drawings");
  EXPECT_EQ(IDMINI_idm_system_get_defaults(nullptr), 0);
}
