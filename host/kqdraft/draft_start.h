// kqdraft's start: the command line, the product root (the one given, else the
// person's own working copy of the bundled product folder) and the first session.
//
// kqdraft [--root DIR] [SESSION]
//
// The working copy lives in the person's data folder, $XDG_DATA_HOME/kqdraft (else
// ~/.local/share/kqdraft). It is made on the first start by copying the bundled product
// folder into a folder beside it and renaming that into place, so a start that is cut
// short never leaves a half copy to be taken for a root; later starts use it as it is,
// with the drawings and stores the person left in it.
//
// The first session: SESSION's lines run exactly as kqhost runs them (the same runner
// and actions), so a session that starts the system and draws a plan gives the window
// its starting drawing; without SESSION the default start-up runs (kDefaultStartup:
// the drawing manager opened, the system started, a model opened and made active).
// Whatever the session's end, the window is handed to the person afterwards; a failed
// session's error is in ctx.last_error.
#ifndef KQ_HOST_KQDRAFT_DRAFT_START_H
#define KQ_HOST_KQDRAFT_DRAFT_START_H

#include <string>
#include <vector>

#include "host/session.h"

namespace kq::draft {

struct Options {
  std::string root;     // --root DIR; empty: the working copy in the data folder
  std::string session;  // SESSION; empty: the default start-up
};

// Reads the command line. Returns -1 to go on with o filled, else the exit status to
// end with (0 after --help or --version, 2 after a usage error, said on stderr).
int parse_options(int argc, char** argv, Options& o);

// The person's data folder of kqdraft: $XDG_DATA_HOME/kqdraft when that is an absolute
// path, else $HOME/.local/share/kqdraft; empty when neither is known.
std::string data_folder();

// Makes sure the working copy exists in folder, copying the bundled product folder
// bundled there when it does not; false with why when it cannot be made.
bool make_working_copy(const std::string& folder, const std::string& bundled, std::string& why);

// The host's lines of the default start-up.
const std::vector<std::string>& default_startup();

// The host's lines that end the system when the window closes, as the main job ends its
// run: the caches (cterms), the last call of the run (term), the drawing manager
// (dm-close). The models still open are closed by the host's exit handler, as kqhost's.
const std::vector<const char*>& system_end_lines();

// Runs the first session on ctx (its root already set): the file session, or the
// default start-up when session is empty. Returns the runner's status (0 all done).
int run_first_session(host::Context& ctx, const std::string& session);

}  // namespace kq::draft

#endif
