// KQPARTS1: the import command's menu (menu 7), C_parts_mnimport: as far as the parts
// shell needs it, the menu is set and greyed and one attention taken; a menu pick gives
// 5 (its owner runs it), anything else 6.
#include "src/kqparts1/commands/commands.h"

namespace kq::parts::cmd {

int32_t C_parts_mnimport(uint32_t* message) { return least_menu(7, "import", message); }

}  // namespace kq::parts::cmd
