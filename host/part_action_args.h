// kqhost: argument helpers shared by the part actions (structure and navigation).
#ifndef KQ_HOST_PART_ACTION_ARGS_H
#define KQ_HOST_PART_ACTION_ARGS_H

#include <climits>
#include <cstdint>
#include <string>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"

namespace kq::host::part_args {

inline bool number(const std::string& s, long long& v) { return kq::host::parse_int(s, v); }

// A header position of the active model.
inline bool position(const std::string& s, int32_t e[2]) {
  long long p = 0;
  if (!number(s, p) || p < 0 || p > INT32_MAX) return false;
  e[0] = MD.active;
  e[1] = static_cast<int32_t>(p);
  return true;
}

// The active model made current; a failed action when there is none.
inline bool active_current(kq::host::Context& ctx) {
  if (MD.active == 0 || C_mltmi_micrnt(MD.active) != 0) {
    ctx.fail("no active model");
    return false;
  }
  return true;
}

}  // namespace kq::host::part_args

#endif
