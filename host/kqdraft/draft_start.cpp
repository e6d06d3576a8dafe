// kqdraft's start: options, the working copy of the product folder, the first session.
// See draft_start.h.
#include "host/kqdraft/draft_start.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/common/cli.h"

namespace kq::draft {

namespace {

namespace fs = std::filesystem;

// Turns the command line into Options, finds or makes the folder to work on, and supplies the host
// lines that start and end the system. data_folder only builds a path, and its empty result is
// what make_working_copy reports as a missing data folder. The functions share no state beyond the
// fixed line lists, so what one yields reaches the next through the caller.
constexpr const char* kUsage =
    "usage: kqdraft [--root DIR] [SESSION]\n"
    "       kqdraft --help | --version\n"
    "\n"
    "The drafting window: starts the drafting system on the product folder DIR (default:\n"
    "the working copy in $XDG_DATA_HOME/kqdraft, else ~/.local/share/kqdraft, made from\n"
    "the bundled product folder on the first start), runs SESSION's host actions as kqhost\n"
    "runs them (without SESSION: opens the drawing manager, starts the system and opens a\n"
    "model), then hands the window over: the drawing, the menus, attentions by mouse and\n"
    "keyboard. Exit status 2 when the product folder cannot be read.\n"
    "\n"
    "  --root DIR  the product folder to work on\n"
    "  --help, -h  this text\n"
    "  --version   the version line\n";

}  // namespace

int parse_options(int argc, char** argv, Options& o) {
  // A result of 0 or more is an exit status and ends the parse here; a negative one lets the loop
  // below read the arguments.
  if (int rc = kqcli::standard_options(argc, argv, "kqdraft", kUsage, {"--root"}); rc >= 0) return rc;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--root") == 0) {
      // An empty folder is refused because an empty root already stands for the working copy.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "kqdraft: --root needs a folder\n%s", kUsage);
        return 2;
      }
      o.root = argv[++i];
    } else if (o.session.empty()) {
      o.session = argv[i];
    } else {
      std::fprintf(stderr, "kqdraft: one session only\n%s", kUsage);
      return 2;
    }
  }
  return -1;
}

std::string data_folder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over, and HOME decides instead.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/kqdraft";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/kqdraft";
  return {};
}

bool make_working_copy(const std::string& folder, const std::string& bundled, std::string& why) {
  std::error_code ec;
  if (folder.empty()) {
    why = "no data folder: neither $XDG_DATA_HOME nor $HOME is set";
    return false;
  }
  if (fs::exists(folder, ec)) return true;  // a later start: the person's own copy as it is
  const fs::path target(folder);
  // Only the parent is made: a target created here would pass the exists test at the next start
  // even if the copy had failed.
  fs::create_directories(target.parent_path(), ec);
  if (ec) {
    why = "cannot make " + target.parent_path().string() + ": " + ec.message();
    return false;
  }
  // The copy grows beside the target, as in kqdraft.part-4711, so the rename stays within one
  // parent folder; the process id keeps two simultaneous starts apart.
  const fs::path part = target.string() + ".part-" + std::to_string(::getpid());
  fs::remove_all(part, ec);
  fs::copy(bundled, part, fs::copy_options::recursive, ec);
  if (!ec) fs::rename(part, target, ec);
  if (ec) {
    // A second error code keeps the cause in ec for the message below.
    std::error_code ignored;
    fs::remove_all(part, ignored);
    // Another start that made the copy at the same moment wins the rename.
    if (fs::is_directory(target, ignored)) return true;
    why = "cannot copy " + bundled + " to " + folder + ": " + ec.message();
    return false;
  }
  return true;
}

const std::vector<std::string>& default_startup() {
  static const std::vector<std::string> lines = {"dm-open",   "start",      "dm-volume 1 3 0",
                                                 "dm-logon 0 1 4", "model-open", "model-active 1"};
  return lines;
}

const std::vector<const char*>& system_end_lines() {
  static const std::vector<const char*> lines = {"cterms", "term", "dm-close"};
  return lines;
}

int run_first_session(host::Context& ctx, const std::string& session) {
  if (!session.empty()) return host::run_session(ctx, session);
  ctx.session_file = "start-up";
  ctx.lines = default_startup();
  // The lines are fed in directly, so the position goes back to the first one before the runner
  // takes over.
  ctx.next = 0;
  return host::run_rest(ctx);
}

}  // namespace kq::draft
