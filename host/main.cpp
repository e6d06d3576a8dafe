// kqhost: the stand-in for the drafting host.
//
// kqhost SESSION-FILE [PRODUCT-ROOT]
//
// It loads the libraries of the set (linked), points the operating-system layer at
// the product root (the folder given, else $KQ_ROOT, else the current folder), prints
// every trace line as it comes, and runs the session file of host actions. The exit
// status is 0 when every action of the session succeeded, 1 when one failed, 2 when
// the session could not be run. "kqhost --actions" lists the actions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/session.h"
#include "platform/dialogue/trace.h"
#include "platform/os/sys.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--actions") == 0) {
    for (const auto& a : kq::host::all_actions()) std::printf("%-60s %s\n", a.usage, a.help);
    return 0;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: kqhost SESSION-FILE [PRODUCT-ROOT]\n       kqhost --actions\n");
    return 2;
  }
  kq::host::Context ctx;
  const char* env = std::getenv("KQ_ROOT");
  ctx.root = argc == 3 ? argv[2] : (env != nullptr && *env != '\0' ? env : ".");
  kq_os_set_root(ctx.root.c_str());
  setenv("KQ_ROOT", ctx.root.c_str(), 1);  // the drawing manager's store is in the root too
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  kq_trace_set_echo(stdout);
  int rc = kq::host::run_session(ctx, argv[1]);
  std::fflush(stdout);
  return rc;
}
