// Test fixture of the drawing-manager stand-in: a fresh product root in a temporary
// folder with a store built from description lines, and helpers to look at the store.
#ifndef KQ_TESTS_DM_FIXTURE_H
#define KQ_TESTS_DM_FIXTURE_H

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kq/kqidm.h"
#include "platform/dm/dm_admin.h"
#include "platform/dm/dm_internal.h"
#include "tests/support/dm_store.h"
#include "tests/support/pg_server.h"

namespace kqtest {

namespace fs = std::filesystem;

inline fs::path make_temp_root(const char* tag) {
  std::string t = (fs::temp_directory_path() / (std::string("kq_") + tag + "_XXXXXX")).string();
  char* p = ::mkdtemp(t.data());
  return p ? fs::path(p) : fs::path();
}

// Hashes are slow on purpose; the fixture's two passwords are hashed once per process.
inline const std::string& hash_of(const std::string& upper) {
  static std::map<std::string, std::string> cache;  // nodes stay put: references stay valid
  auto it = cache.find(upper);
  if (it == cache.end()) it = cache.emplace(upper, kqdm::hash_password(upper)).first;
  return it->second;
}

// The store of the tests: V1 with G1 (U1 with A000-A249 and B1, U2 empty) and G2 (U3
// with C1); ADMIN (password SECRET) has every right on V1, BOB (password X) only on G2.
inline std::string standard_description() {
  std::string d =
      "config passmode 1\nconfig workvol 1\nconfig sysvol 1\n"
      "volume 1 V1 DEV1 v1\nvolume 2 V2 DEV2 v2\n"
      "group V1 G1\ngroup V1 G2\nowner V1 G1 U1\nowner V1 G1 U2\nowner V1 G2 U3\n"
      "account ADMIN " + hash_of("SECRET") + " master\n"
      "account BOB " + hash_of("X") + "\n"
      "grant ADMIN V1 * * 31\ngrant BOB V1 G2 * 31\n";
  char name[16];
  for (int i = 0; i < 250; ++i) {
    std::snprintf(name, sizeof name, "A%03d", i);
    d += std::string("drawing V1 G1 U1 ") + name + "\n";
  }
  d += "drawing V1 G1 U1 B1\ndrawing V1 G2 U3 C1\n";
  return d;
}

class StoreTest : public ::testing::Test {
 public:
  fs::path root;
  std::string db;
  std::string uri;  // the server's store (KQ_TEST_SERVER), else ""

  void build(const std::string& description) {
    root = make_temp_root("dm");
    ASSERT_FALSE(root.empty());
    if (server_run()) {
      KQ_NEED_SERVER();
      uri = PgCluster::get().fresh_database();
      ASSERT_FALSE(uri.empty());
      point_root_at(root, uri);
      ASSERT_EQ(build_server_store(uri, root.string(), description), "");
      ::setenv("KQ_ROOT", root.c_str(), 1);
      ::unsetenv("KQ_DM_DATABASE");
      ASSERT_EQ(IDMINI_idm_initial(), 1) << IDMINI_idm_initial_reason();
      ASSERT_EQ(IDM_idm_system_kqsocket(1), 1);
      return;
    }
    db = (root / "kqdm.db").string();
    std::string message;
    ASSERT_EQ(kqdm::create_store(db, root.string(), description, &message), 0) << message;
    ::setenv("KQ_ROOT", root.c_str(), 1);
    ::unsetenv("KQ_DM_DATABASE");
    ASSERT_EQ(IDMINI_idm_initial(), 1);
    ASSERT_EQ(IDM_idm_system_kqsocket(1), 1);
  }

  void SetUp() override { build(standard_description()); }

  void TearDown() override {
    IDM_idm_system_kqsocket(2);
    if (!db.empty()) {
      EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
      EXPECT_EQ(query("PRAGMA foreign_key_check"), "");
    }
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void logon(const char* id, const char* pw) {
    IDM_LOGON rec{};
    std::snprintf(rec.userid, sizeof rec.userid, "%s", id);
    std::snprintf(rec.password, sizeof rec.password, "%s", pw);
    ASSERT_EQ(IDM_idm_system_setprivilege(&rec), 1);
  }

  // First column of every row of a query on a connection of its own, joined by "|".
  std::string query(const std::string& sql) {
    return uri.empty() ? kqtest::first_column(db, sql) : kqtest::server_first_column(uri, sql);
  }

  // Runs sql on a connection of its own (another process's, or another workstation's
  // on a server): SQLITE_OK or the failure.
  int elsewhere(const std::string& sql) {
    if (!uri.empty()) {
      kqdm::Db* s = nullptr;
      std::string why;
      if (kqdm::server::connect(uri, &s, &why) != 0) return SQLITE_CANTOPEN;
      const int rc = kqdm::exec(s, sql.c_str());
      kqdm::close_db(s);
      return rc;
    }
    sqlite3* c = nullptr;
    sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
    const int rc = sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(c);
    return rc;
  }

  int count(const std::string& where) {
    return std::atoi(query("SELECT count(*) FROM drawings WHERE " + where).c_str());
  }

  static IDM_DWGREC owner(const char* grp, const char* usr, const char* name = "") {
    IDM_DWGREC r{};
    r.vol = 1;
    IDM_idm_idmmodel_putGroup(1, &r, grp);
    IDM_idm_idmmodel_putUser(1, &r, usr);
    IDM_idm_idmmodel_putModelname(1, &r, name);
    return r;
  }
};

}  // namespace kqtest

#endif
