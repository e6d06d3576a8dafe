// KQPARTS1: making a part from a ditto, a symbol or an annotation (C_parts_mnconst).
#include "src/kqparts1/commands/commands.h"

namespace kq::parts::cmd {

int32_t C_parts_mnconst(int32_t /*field*/, int32_t /*item*/, uint32_t* message) {
  return least_menu(6, "make part", message);
}

}  // namespace kq::parts::cmd
