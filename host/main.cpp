// kqhost: the stand-in for the drafting host.
//
// kqhost [--trace FILE] SESSION-FILE [PRODUCT-ROOT]
//
// It loads the libraries of the set (linked), points the operating-system layer at
// the product root (the folder given, else $KQ_ROOT, else the current folder), prints
// every trace line as it comes, and runs the session file of host actions. The exit
// status is 0 when every action of the session succeeded, 1 when one failed, 2 when
// the session could not be run. "kqhost --actions" lists the actions. With --trace
// FILE the standard output holds only what a person at the host would see and FILE
// the whole trace (host/person_view.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/common/host_start.h"
#include "host/person_view.h"
#include "host/session.h"
#include "tools/common/cli.h"
#include "platform/dialogue/trace.h"

namespace {

constexpr const char* kUsage =
    "usage: kqhost SESSION-FILE [PRODUCT-ROOT]\n"
    "       kqhost --trace FILE SESSION-FILE [PRODUCT-ROOT]\n"
    "       kqhost --actions | --help | --version\n"
    "\n"
    "Runs a drafting session: the host actions of SESSION-FILE, one a line, on the product\n"
    "folder PRODUCT-ROOT (else $KQ_ROOT, else the current folder), printing every trace\n"
    "line as it comes. Exit status 0 when every action succeeded, 1 when one failed, 2\n"
    "when the session could not be run.\n"
    "\n"
    "  --trace FILE  prints only what a person at the host would see (the step\n"
    "              headings, messages and dialogs with their texts, results, the\n"
    "              pictures written) and writes every trace line to FILE\n"
    "  --actions   lists the host actions a session file may use\n"
    "  --help, -h  this text\n"
    "  --version   the version line\n";

}  // namespace

int main(int argc, char** argv) {
  const char* name = kqcli::program_name(argc > 0 ? argv[0] : nullptr, "kqhost");
  // kqfinderhost is this program with the finder's drivers: its usage names it.
  std::string usage = kUsage;
  for (std::size_t at = 0; (at = usage.find("kqhost", at)) != std::string::npos; at += std::strlen(name))
    usage.replace(at, 6, name);
  if (int rc = kqcli::standard_options(argc, argv, name, usage.c_str(), {"--actions", "--trace"}); rc >= 0) return rc;
  if (argc == 2 && std::strcmp(argv[1], "--actions") == 0) {
    for (const auto& a : kq::host::all_actions()) std::printf("%-60s %s\n", a.usage, a.help);
    return 0;
  }
  std::string trace_file;
  if (argc >= 2 && std::strcmp(argv[1], "--trace") == 0) {
    if (argc < 3 || argv[2][0] == '\0') {
      std::fprintf(stderr, "%s: --trace needs a file\n", name);
      return 2;
    }
    trace_file = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc < 2 || argc > 3) {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  kq::host::Context ctx;
  const char* env = std::getenv("KQ_ROOT");
  kq::host::use_product_root(ctx, argc == 3 ? argv[2] : (env != nullptr && *env != '\0' ? env : "."));
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (trace_file.empty()) {
    kq_trace_set_echo(stdout);
  } else if (std::string why; !kq::host::start_person_view(ctx, trace_file, stdout, &why)) {
    std::fprintf(stderr, "%s: %s\n", name, why.c_str());
    return 2;
  }
  int rc = kq::host::run_session(ctx, argv[1]);
  if (!trace_file.empty() && !kq::host::stop_person_view(ctx)) {
    std::fprintf(stderr, "%s: cannot write the trace file %s\n", name, trace_file.c_str());
    rc = rc == 0 ? 2 : rc;
  }
  std::fflush(stdout);
  return rc;
}
