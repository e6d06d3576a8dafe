// Runs a built batch program as a process of its own: arguments, environment, standard
// input, and its standard output and exit status back. The program can be killed once
// its output holds a given text (a process dying part-way through a walk).
#ifndef KQ_TESTS_BATCH_RUN_HELPER_H
#define KQ_TESTS_BATCH_RUN_HELPER_H

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kqtest {

struct RunResult {
  std::string out;
  int status = -1;     // exit status, or -signal
};

struct RunRequest {
  std::string program;                 // dwgflag, dwgpurge, dwgretitle, kqdmadmin
  std::vector<std::string> args;
  std::vector<std::string> env;        // NAME=value, added to the test's environment
  std::string input;                   // written to standard input, which then closes
  bool keep_input_open = false;        // standard input stays open (the program may block)
  std::string kill_when;               // kill the process once its output holds this
  std::string cwd;
};

inline RunResult run_program(const RunRequest& req) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  std::string path = std::string(KQ_BINARY_DIR) + "/bin/" + req.program;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(in[1]);
    ::close(out[0]);
    if (!req.cwd.empty() && ::chdir(req.cwd.c_str()) != 0) ::_exit(127);
    for (const std::string& e : req.env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : req.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  signal(SIGPIPE, SIG_IGN);
  if (!req.input.empty()) {
    ssize_t w = ::write(in[1], req.input.data(), req.input.size());
    (void)w;
  }
  if (!req.keep_input_open) ::close(in[1]);
  RunResult r;
  char buf[4096];
  ssize_t n;
  bool killed = false;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) {
    r.out.append(buf, static_cast<size_t>(n));
    if (!killed && !req.kill_when.empty() && r.out.find(req.kill_when) != std::string::npos) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
  }
  ::close(out[0]);
  if (req.keep_input_open) ::close(in[1]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
  return r;
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Bytes through a shell command (iconv, sqlite3), for outside judges of a result.
inline std::string shell(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

}  // namespace kqtest

#endif
