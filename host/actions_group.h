// kqhost: the interactive cut and paste commands, run by `cut` and `paste` without
// arguments (host/actions_group.cpp).
#ifndef KQ_HOST_ACTIONS_GROUP_H
#define KQ_HOST_ACTIONS_GROUP_H

#include "host/session.h"

namespace kq::host {
int run_cut_command(Context& ctx);
int run_paste_command(Context& ctx);
}  // namespace kq::host

#endif
