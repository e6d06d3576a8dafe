// A drawing-manager store for tests that file drawings: a fresh store with one volume in
// a temporary folder, connected for the test's life (KQ_DM_DATABASE names it), and a
// look at its rows through a connection of its own.
#ifndef KQ_TESTS_SUPPORT_DM_STORE_H
#define KQ_TESTS_SUPPORT_DM_STORE_H

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kq/kqidm.h"
#include "platform/dm/dm_internal.h"

namespace kqtest {

// The first column of every row of a query on the store file `db`, through a read-only
// connection of its own, joined by "|" ("" when the query does not run).
inline std::string first_column(const std::string& db, const std::string& sql) {
  sqlite3* c = nullptr;
  sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(c, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      if (!out.empty()) out += "|";
      out += t ? reinterpret_cast<const char*>(t) : "";
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(c);
  return out;
}

class DmStore {
 public:
  DmStore() {
    std::string t = (std::filesystem::temp_directory_path() / "kq_dmstore_XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) std::abort();
    folder_ = t;
    db_ = (folder_ / "kqdm.db").string();
    std::string message;
    if (kqdm::create_store(db_, folder_.string(), "volume 1 V1 DEV1 v1\n", &message) != 0) std::abort();
    ::setenv("KQ_DM_DATABASE", db_.c_str(), 1);
    open_ = IDMINI_idm_initial() == 1;
  }
  ~DmStore() {
    IDM_idm_system_kqsocket(2);
    ::unsetenv("KQ_DM_DATABASE");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  DmStore(const DmStore&) = delete;
  DmStore& operator=(const DmStore&) = delete;

  bool open() const { return open_; }
  const std::string& database() const { return db_; }

  // First column of each row of a query, joined by "|".
  std::string query(const std::string& sql) const { return first_column(db_, sql); }

  // Runs a statement on a connection of its own (a test's change behind the store's back).
  void exec(const std::string& sql) const {
    sqlite3* c = nullptr;
    sqlite3_open_v2(db_.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(c);
  }

 private:
  std::filesystem::path folder_;
  std::string db_;
  bool open_ = false;
};

}  // namespace kqtest

#endif
