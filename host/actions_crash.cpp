// kqhost actions for crash tests:
//
//   crash FUNCTION [N]     kills this process (SIGKILL) at the door of the N-th call of
//                          FUNCTION from now (N = 1 the next, the default): what a
//                          crash there leaves in the stores is what a later session
//                          finds
//   registrations          the parts registrations pending in the catalogue's journal
#include "host/session.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/fail.h"

KQ_HOST_ACTION(crash, "crash FUNCTION [N]", "kills this process at the N-th call of FUNCTION from now") {
  long long n = 1;
  if (args.empty() || args.size() > 2 || (args.size() == 2 && (!kq::host::parse_int(args[1], n) || n < 1)))
    return 1;
  kq_crash_at(args[0].c_str(), static_cast<int32_t>(n));
  return 0;
}

KQ_HOST_ACTION(registrations, "registrations", "prints the parts registrations pending in the catalogue") {
  if (!args.empty()) return 1;
  ctx.say("registrations pending %d", kq_par_journal_count());
  return 0;
}
