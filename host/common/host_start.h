// What a host program (kqhost, kqdraft) does before it runs a session: the product root
// handed to the stand-ins, and the check that a root can be used at all.
//
// The operating-system layer turns the system's drive paths into files under the root;
// the drawing manager keeps its store there too and finds it through $KQ_ROOT. Both are
// set once, before the first action of a session runs.
#ifndef KQ_HOST_COMMON_HOST_START_H
#define KQ_HOST_COMMON_HOST_START_H

#include <string>

#include "host/session.h"

namespace kq::host {

// Makes root the session's product root: ctx.root, the operating-system layer's root
// and $KQ_ROOT for the drawing manager.
void use_product_root(Context& ctx, const std::string& root);

// True when root is a folder whose entries can be read and entered; else false with the
// reason in why ("no such folder", "not a folder", "cannot be read").
bool product_root_readable(const std::string& root, std::string& why);

}  // namespace kq::host

#endif
