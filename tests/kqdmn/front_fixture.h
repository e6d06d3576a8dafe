// Fixture of the front-end tests: a fresh product root whose drawing-manager store is
// built from the bundled example (with changes a test asks for), the resource files
// of the build, scripted dialogs, and a run of the front end whose event loop is the
// test's own body.
#ifndef KQ_TESTS_KQDMN_FRONT_FIXTURE_H
#define KQ_TESTS_KQDMN_FRONT_FIXTURE_H

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "kq/uiloom.h"
#include "platform/os/trace.h"
#include "platform/uiloom/uiloom_hooks.h"
#include "src/kqdmn/dmnwin/dmnwin.h"
#include "tests/support/pg_server.h"

namespace kqtest {

namespace fs = std::filesystem;

inline std::function<void()>& body() {
  static std::function<void()> b;
  return b;
}

inline int32_t run_body(void*) {
  if (body()) body()();
  return 0;
}

// What a shell command writes on its standard output; its exit status into *status.
inline std::string output_of(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  const int rc = ::pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// A shell script run under its own Xvfb (1280 x 1024): its output and exit status.
// xvfb-run -a takes the first free server number from one derived from the process id,
// so that X tests ctest runs side by side do not both take the same free number at once.
inline std::string under_xvfb(const std::string& script, int* status = nullptr) {
  const int first = 100 + static_cast<int>(::getpid() % 4000);
  return output_of("xvfb-run -a -n " + std::to_string(first) + " -s '-screen 0 1280x1024x24' sh '" + script + "' 2>&1",
                   status);
}

inline std::string login_name() {
  struct passwd* pw = ::getpwuid(::getuid());
  std::string n = pw ? pw->pw_name : "";
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n.substr(0, 8);
}

class FrontEnd : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    char t[] = "/tmp/kq_kqdmn_XXXXXX";
    root = ::mkdtemp(t);
    fs::create_directories(root / "dm");
    std::ifstream in(fs::path(KQ_SOURCE_DIR) / "share/dm/example.kqdm");
    std::stringstream s;
    s << in.rdbuf();
    description = s.str();
    ::setenv("KQ_ROOT", root.c_str(), 1);
    ::unsetenv("KQ_DM_DATABASE");
    uiloom_hook_resource_dir((fs::path(KQ_BINARY_DIR) / "bin").c_str());
    uiloom_hook_scripted(1);
    kq_trace_clear();
  }
  void TearDown() override {
    uiloom_hook_scripted(0);
    uiloom_hook_event_driver(nullptr, nullptr);
    fs::remove_all(root);
  }
  std::string description;
  // Replaces a line of the example store's description ("config passmode 1" ...).
  void set_line(const std::string& from, const std::string& to) {
    std::size_t at = description.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    description.replace(at, from.size(), to);
  }
  void no_password_mode() {
    set_line("config passmode 1", "config passmode 0");
    description += "account " + login_name() + " $y$j9T$x$y os=" + login_name() + "\ngrant " + login_name() +
                   " V1 * * 31\n";
  }
  // The store's description; on a server (the run of these tests on the server store,
  // KQ_TEST_PG_DIR) the store is built from it at once in a fresh database of the run's
  // cluster (kqdmadmin init), which the product folder's KQSERVER names: the embedded
  // store is built by the front end's start from the same description.
  void write_store() {
    std::ofstream(root / "dm" / "example.kqdm") << description;
    if (!server_run() || !server_uri.empty()) return;
    PgCluster& cluster = PgCluster::get();
    KQ_NEED_SERVER_OF(&cluster);
    server_uri = cluster.fresh_database();
    ASSERT_FALSE(server_uri.empty());
    point_root_at(root, server_uri);
    int rc = -1;
    const std::string out = output_of(std::string("'") + KQ_BINARY_DIR + "/bin/kqdmadmin' '" + root.string() +
                                      "' init 2>&1", &rc);
    ASSERT_EQ(rc, 0) << out;
  }
  std::string server_uri;  // the server's store, else ""
  // Answers the log-on dialog with the example's administrator.
  static void answer_logon() {
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "ADMIN");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, "KQADMIN");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
  }
  // Runs the front end; body runs in place of its event loop.
  void run(std::function<void()> b) {
    write_store();
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
    body() = std::move(b);
    uiloom_hook_event_driver(run_body, nullptr);
    status = dmnwin_main(0, nullptr);
    body() = nullptr;
  }
  int status = -1;  // what the last run's dmnwin_main returned
  static bool traced(const std::string& text) { return kq_trace_find(text.c_str(), 0) >= 0; }
  static DmnContext& ctx() { return dmnwin_context(); }
  static UI_HANDLE main_object(int n) { return UI_uiapi_FindObjectByWin(ctx().main, n); }
  static const char* str(int n) { return UI_uiapi_FindStringById(ctx().resource, n); }
};

}  // namespace kqtest

#endif
