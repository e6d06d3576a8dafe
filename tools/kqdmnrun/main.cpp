// kqdmnrun: runs the drawing-manager front end in-process from a session file.
//
// kqdmnrun [--show] SESSION-FILE [PRODUCT-ROOT]
//
// The front end runs with its dialogs scripted (answers queued by the session) and,
// without --show, offscreen. The session's actions up to "start" prepare the run
// (answers for the log-on, failures to inject); "start" runs the front end, whose
// event loop is the rest of the session; when the session ends the front end leaves
// as from its event loop. Every trace line is printed as it comes. The exit status is
// 0 when every action succeeded (or the front end ended the process itself), 1 when
// one failed, 2 when the session could not be run. "kqdmnrun --actions" lists them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/session.h"
#include "tools/common/cli.h"
#include "platform/os/trace.h"
#include "platform/uiloom/uiloom_hooks.h"

namespace {

constexpr const char* kUsage =
    "usage: kqdmnrun [--show] SESSION-FILE [PRODUCT-ROOT]\n"
    "       kqdmnrun --actions | --help | --version\n"
    "\n"
    "Runs the drawing-manager front end in-process from a session file, its dialogs answered\n"
    "by the session, offscreen unless --show. Actions up to \"start\" prepare the run; \"start\"\n"
    "runs the front end, whose event loop is the rest of the session. Exit status 0 when\n"
    "every action succeeded, 1 when one failed, 2 when the session could not be run.\n"
    "\n"
    "  --show      shows the front end's windows on the display\n"
    "  --actions   lists the actions a session file may use\n"
    "  --help, -h  this text\n"
    "  --version   the version line\n";

}  // namespace

int main(int argc, char** argv) {
  if (int rc = kqcli::standard_options(argc, argv, "kqdmnrun", kUsage, {"--actions", "--show"}); rc >= 0)
    return rc;
  if (argc == 2 && std::strcmp(argv[1], "--actions") == 0) {
    for (const auto& a : kq::host::all_actions()) std::printf("%-50s %s\n", a.usage, a.help);
    return 0;
  }
  bool show = false;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--show") == 0) {
    show = true;
    first = 2;
  }
  if (argc - first < 1 || argc - first > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  kq::host::Context ctx;
  const char* env = std::getenv("KQ_ROOT");
  ctx.root = argc - first == 2 ? argv[first + 1] : (env != nullptr && *env != '\0' ? env : ".");
  ::setenv("KQ_ROOT", ctx.root.c_str(), 1);  // the drawing manager's store is in the root
  if (!show) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  uiloom_hook_scripted(1);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  kq_trace_set_echo(stdout);
  int rc = kq::host::run_session(ctx, argv[first]);
  std::fflush(stdout);
  return rc;
}
