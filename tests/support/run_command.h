// Runs a shell command for a test and returns what it printed (stdout and stderr); runs
// an example script with kqhost in a folder.
#ifndef KQ_TESTS_SUPPORT_RUN_COMMAND_H
#define KQ_TESTS_SUPPORT_RUN_COMMAND_H

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kqtest {

inline std::string run_command(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  int st = pclose(p);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

#if defined(KQ_BINARY_DIR) && defined(KQ_SOURCE_DIR)
// Runs kqhost on the script file `script` with `dir` as the script's argument.
inline std::string run_script(const std::string& script, const std::string& dir, int* status) {
  return run_command(std::string(KQ_BINARY_DIR) + "/bin/kqhost " + script + " " + dir, status);
}

// Runs the example script examples/<script> with kqhost in folder `dir` (its working
// folder and its argument) and returns what it printed; its exit status in *status.
inline std::string run_example(const std::string& dir, const std::string& script, int* status) {
  return run_command("cd '" + dir + "' && " + std::string(KQ_BINARY_DIR) + "/bin/kqhost " + KQ_SOURCE_DIR +
                         "/examples/" + script + " " + dir,
                     status);
}
#endif

}  // namespace kqtest

#endif
