// The drawing manager's store on a server, for tests: a private PostgreSQL cluster of the
// test process (scripts/pg-cluster: initdb in a temporary folder, a Unix socket there, no
// TCP), started at its first use and removed when the process ends (or is killed), with
// a fresh database for each store a test builds. The tests of a store run on the server
// when KQ_TEST_SERVER or KQ_TEST_PG_DIR is set (the tests' CMakeLists registers a second
// run with the latter, on one cluster of the test run); a test that
// needs the server and cannot start it fails under CI=true and is skipped elsewhere.
#ifndef KQ_TESTS_SUPPORT_PG_SERVER_H
#define KQ_TESTS_SUPPORT_PG_SERVER_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dm/dm_admin.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/dm_server.h"

namespace kqtest {

// True for the run of a test program on the server store: KQ_TEST_SERVER set, or the
// shared cluster of the test run named (KQ_TEST_PG_DIR).
inline bool server_run() {
  const char* v = std::getenv("KQ_TEST_SERVER");
  const char* dir = std::getenv("KQ_TEST_PG_DIR");
  return (v != nullptr && *v != '\0' && std::string(v) != "0") || (dir != nullptr && *dir != '\0');
}

inline bool under_ci() {
  const char* v = std::getenv("CI");
  return v != nullptr && std::string(v) == "true";
}

class PgCluster {
 public:
  // The process's cluster, started on first use; ok() false when it cannot be started.
  // The cluster the store's tests share (the one KQ_TEST_PG_DIR names, which the test
  // run starts and stops), else one of this process.
  static PgCluster& get() {
    static PgCluster* c = [] {
      const char* shared = std::getenv("KQ_TEST_PG_DIR");
      return shared && *shared ? new PgCluster(shared) : own();
    }();
    return *c;
  }
  // A cluster of this process alone (for tests that stop and start the server), stopped
  // when the process ends.
  static PgCluster* own() {
    static PgCluster* c = new PgCluster;  // stopped by the exit handler, never destroyed
    return c;
  }
  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }

  // A new empty database: its KQSERVER URI ("" when it cannot be made).
  std::string fresh_database() {
    if (!ok_) return {};
    // The process id alone can come again in one test run (ids wrap at 32768 on many
    // machines) and the shared cluster outlives its processes: the clock's nanoseconds
    // make the name one no earlier process of the run took.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    unsigned long long ns = static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    std::string stamp;  // base 36: the URI must stay within the system file's value
    do stamp.insert(stamp.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[ns % 36]);
    while ((ns /= 36) != 0);
    const std::string name = "kq" + std::to_string(::getpid()) + "_" + stamp + "_" + std::to_string(++databases_);
    if (!run("createdb " + quoted(dir_) + " " + name)) return {};
    return "postgresql:///" + name + "?host=" + dir_;
  }
  bool stop() { return run("stop " + quoted(dir_)); }
  bool kill() { return run("kill " + quoted(dir_)); }
  bool start() { return run("start " + quoted(dir_)); }
  bool reload() { return run("reload " + quoted(dir_)); }

 private:
  PgCluster() {
    char t[] = "/tmp/kqpg_XXXXXX";
    if (::mkdtemp(t) == nullptr) return;
    dir_ = t;
    ok_ = start();
    creator_ = ::getpid();
    watch();
    std::atexit([] {
      PgCluster* c = own();
      if (c->dir_.empty() || ::getpid() != c->creator_) return;  // a forked child's exit leaves it
      c->run("remove " + quoted(c->dir_));
    });
  }
  // A process of its own removes the cluster once this one has gone, however it went (a
  // test that aborts or is killed runs no exit handler; the server would run on).
  void watch() {
    const pid_t watcher = ::fork();
    if (watcher != 0) return;
    ::setsid();
    for (int fd = 0; fd < 256; ++fd) ::close(fd);
    while (::getppid() == creator_) ::usleep(200 * 1000);
    run("remove " + quoted(dir_));
    ::_exit(0);
  }
  // The shared cluster's folder is a link into /tmp (scripts/pg-cluster): the URI names
  // the folder it leads to, whose short path keeps the URI within the system file's value
  // wherever the build folder lies.
  explicit PgCluster(const std::string& shared) : dir_(shared) {
    std::error_code e;
    const std::filesystem::path real = std::filesystem::canonical(dir_, e);
    if (!e) dir_ = real.string();
    ok_ = std::filesystem::exists(std::filesystem::path(dir_) / "data" / "postmaster.pid");
  }
  static std::string quoted(const std::string& s) { return "'" + s + "'"; }
  bool run(const std::string& args) {
    const std::string cmd = std::string(KQ_SOURCE_DIR) + "/scripts/pg-cluster " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  std::string dir_;
  bool ok_ = false;
  int databases_ = 0;
  pid_t creator_ = 0;
};

// Stops a test that needs a server when none can be started: a failure under CI, a
// skip elsewhere.
#define KQ_NEED_SERVER_OF(cluster)                                                   \
  do {                                                                               \
    if (!(cluster)->ok()) {                                                          \
      if (::kqtest::under_ci()) FAIL() << "no PostgreSQL server could be started";   \
      GTEST_SKIP() << "no PostgreSQL server (apt-get install postgresql)";           \
    }                                                                                \
  } while (0)
#define KQ_NEED_SERVER() KQ_NEED_SERVER_OF(&::kqtest::PgCluster::get())

// Points the product root at a server: the last KQSERVER line of its main system file
// (the one the reader takes).
inline void point_root_at(const std::filesystem::path& root, const std::string& uri) {
  std::filesystem::create_directories(root / "c" / "KTOLVA");
  std::ofstream out(root / "c" / "KTOLVA" / "KTOLVA3.SYS", std::ios::app);
  out << "\nKQSERVER = " << uri << "\n";
}

// Builds a store on the server of uri from a description: "" or what went wrong.
inline std::string build_server_store(const std::string& uri, const std::string& root, const std::string& description) {
  kqdm::Db* db = nullptr;
  std::string why;
  if (kqdm::server::connect(uri, &db, &why) != 0) return why;
  if (kqdm::admin::create_schema(db, &why) != 0 ||
      (!description.empty() && kqdm::admin::load_description(db, root, description, &why) != 0)) {
    kqdm::close_db(db);
    return why.empty() ? "the store could not be built" : why;
  }
  kqdm::close_db(db);
  return {};
}

// A test's query in the embedded store's words as the server takes it: a name read as
// text ("CAST(name AS TEXT)") is its bytes, and "WHERE 1" every row.
inline std::string server_words(std::string sql) {
  for (size_t at; (at = sql.find("CAST(")) != std::string::npos;) {
    const size_t as = sql.find(" AS ", at);
    const size_t close = sql.find(')', at);
    if (as == std::string::npos || close == std::string::npos || as > close) break;
    const std::string type = sql.substr(as + 4, close - as - 4);
    const std::string what = sql.substr(at + 5, as - at - 5);
    const std::string by = type == "TEXT" ? "convert_from(" + what + ", 'SQL_ASCII')"
                         : type == "BLOB" ? "convert_to(" + what + ", 'SQL_ASCII')"
                                          : "(" + what + ")::" + type;
    sql = sql.substr(0, at) + by + sql.substr(close + 1);
  }
  if (sql.size() >= 8 && sql.compare(sql.size() - 8, 8, " WHERE 1") == 0) sql += " = 1";
  for (size_t at; (at = sql.find("hex(")) != std::string::npos;) {
    const size_t close = sql.find(')', at);
    if (close == std::string::npos) break;
    sql = sql.substr(0, at) + "upper(encode(" + sql.substr(at + 4, close - at - 4) + ", 'hex'))" + sql.substr(close + 1);
  }
  for (size_t at; (at = sql.find("instr(")) != std::string::npos;) sql.replace(at, 6, "strpos(");
  return sql;
}

// The first column of every row of a query (in the embedded store's words) on a
// connection of its own to the server, joined by "|" ("" when it does not run).
inline std::string server_first_column(const std::string& uri, const std::string& sql) {
  kqdm::Db* db = nullptr;
  std::string why, out;
  if (kqdm::server::connect(uri, &db, &why) != 0) return out;
  {
    kqdm::Stmt q(db, server_words(sql).c_str());
    while (q.row()) {
      if (!out.empty()) out += "|";
      out += q.col_text(0);
    }
  }
  kqdm::close_db(db);
  return out;
}

}  // namespace kqtest

#endif
