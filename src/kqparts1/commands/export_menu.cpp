// KQPARTS1: the export command's menu (menu 14), C_parts_mnexport: as far as the parts
// shell needs it, the menu is set and greyed and one attention taken; a menu pick gives
// 5 (its owner runs it), anything else 6.
#include "src/kqparts1/commands/commands.h"

namespace kq::parts::cmd {

int32_t C_parts_mnexport(uint32_t* message) { return least_menu(14, "export", message); }

}  // namespace kq::parts::cmd
