// What the drawing manager's dialogs share inside their library: the resource of the
// manager's dialogs and the window they are shown under (0: none), kept by the logon
// dialog (logon_dialog.cpp) and used by the commands and the selection dialogs.
#ifndef KQ_PLATFORM_DMUI_DIALOGS_H
#define KQ_PLATFORM_DMUI_DIALOGS_H

#include <cstdint>

#include "kq/mkqd.h"

int32_t mkqd_resource();
UI_HANDLE mkqd_parent();

#endif
