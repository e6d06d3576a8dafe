// KQPARTS1: greying of the parts menus and of the menu bar's parts group.
//
// C_parts_dsblmenu(menu) first refreshes the menu bar, then enables or greys the items
// of the table below for one menu (0: all of them) from the state probe, the parts
// system flags and the OS-file configuration; items not in the table keep whatever
// state they have. C_parts_graymenu switches one item of the current menu.
#include <iterator>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_mode.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqparts1/commands/commands.h"

namespace {

using namespace kq::parts::cmd;

enum class When { kExportable, kExists, kFlag2000, kPm2, kCanPick, kPm1, kFlag20, kPm1OrCanPick, kNever, kFlag80,
                  kActiveContour, kField2Item2 };

struct Rule {
  int32_t menu, field, item;  // item -2: the whole field
  When when;
};

constexpr Rule kRules[] = {
    {1, 1, 2, When::kExportable},   {1, 1, 3, When::kExists},        {1, 1, 4, When::kFlag2000},
    {1, 2, -2, When::kPm2},         {1, 24, -2, When::kPm2},         {2, 1, 2, When::kCanPick},
    {2, 1, 3, When::kCanPick},      {2, 1, 6, When::kPm1},           {2, 24, 1, When::kPm2},
    {3, 3, 1, When::kFlag20},       {4, 3, 1, When::kFlag20},        {6, 2, 1, When::kPm1OrCanPick},
    {6, 3, 1, When::kNever},        {7, 2, 2, When::kExists},        {7, 2, 3, When::kFlag80},
    {11, 2, 2, When::kActiveContour}, {14, 3, -2, When::kField2Item2}, {14, 4, -2, When::kNever},
    {15, 2, 1, When::kFlag80},      {15, 3, -2, When::kNever},       {18, 1, 4, When::kExists},
    {23, 4, 1, When::kExists},      {23, 4, 2, When::kExists},
};

bool holds(When w, const Probe& p, int32_t flags) {
  switch (w) {
    case When::kExportable: return p.pm2 == 0 && p.exists != 0 && (flags & 0x40) != 0 && C_drm_cfgsys() == 0;
    case When::kExists: return p.exists != 0;
    case When::kFlag2000: return (flags & 0x2000) != 0;
    case When::kPm2: return p.pm2 != 0;
    case When::kCanPick: return p.canpick != 0;
    case When::kPm1: return p.pm1 != 0;
    case When::kFlag20: return (flags & 0x20) != 0;
    case When::kPm1OrCanPick: return p.pm1 != 0 || p.canpick != 0;
    case When::kNever: return false;
    case When::kFlag80: return (flags & 0x80) != 0;
    case When::kActiveContour: {
      int32_t header[2] = {0, 0};
      C_parts_gtactph(header);
      return header[1] != 0 && C_meqry_gtcntptr(header) != 0;
    }
    case When::kField2Item2: return DLM_menu_query(2) == 2;
  }
  return false;
}

}  // namespace

KQ_EXPORT void C_parts_dsblmenu(int32_t menu) {
  C_parts_dsblmbar();
  const int32_t flags = C_parts_gtsysflg();
  const Probe p = probe();
  for (const Rule& r : kRules) {
    if (menu != 0 && r.menu != menu) continue;
    DLM_menu_enabled(holds(r.when, p, flags) ? 1 : 0, r.menu, r.field, r.item);
  }
}

KQ_EXPORT void C_parts_dsblmbar(void) {
  const int32_t kept = MD.current;
  C_mltmi_micrnt(MD.active);
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(1, 0, 1);
  const Probe p = probe();
  if (p.exists != 0) {
    C_mnbar_utatchg(1, 0x80);
    if (p.canpick == 0)
      for (int32_t item = 33; item <= 37; ++item) DLM_mbar_atchange(item, 1, 0);
    if (p.pm2 == 0) DLM_mbar_atchange(38, 1, 0);
  } else {
    C_mnbar_utatchg(0, 0x80);
  }
  C_mnbar_chkovly();
  C_mnbar_chkorgn();
  C_mnbar_chkview();
  C_mltmi_mistrv(2);
  C_mltmi_micrnt(kept);
}

KQ_EXPORT void C_parts_graymenu(int32_t op, int32_t field, int32_t item) {
  if (op == 11) DLM_menu_enabled(1, -1, field, item);
  else if (op == 21) DLM_menu_enabled(0, -1, field, item);
}
