/*
 * mkqd.h - the drawing manager's dialogs and commands (KQIDM's MKQD_ family) as the
 * window front end calls them.
 *
 * The dialogs are drawn with the window toolkit (kq/uiloom.h) from the manager's own
 * resource file "mkqd.res" (found by the toolkit's rules), under a stack of parent
 * windows the front end pushes and pops. Results: 1 = success unless said.
 */
#ifndef KQ_MKQD_H
#define KQ_MKQD_H

#include <stdint.h>

#include "kq/export.h"
#include "kq/uiloom.h"

/* Readies the dialogs: the toolkit must be running and "mkqd.res" readable. 1 or 0. */
KQ_EXPORT int32_t MKQD_mkqd_init(void);
/* The log-on: in no-password mode the operating-system account is taken at once;
 * otherwise a modal dialog titled title asks for the user id and the (masked)
 * password until the manager accepts them (1) or the user cancels (0). */
KQ_EXPORT int32_t MKQD_mkqd_logon(const char* title);
/* Parent windows of the manager's dialogs: push a window (or -1: no parent), pop. */
KQ_EXPORT int32_t MKQD_mkqd_parwin_push(UI_HANDLE window);
KQ_EXPORT int32_t MKQD_mkqd_parwin_pop(void);
/* Centres a window on the screen. */
KQ_EXPORT int32_t MKQD_mkqd1_window_center(UI_HANDLE window);

#endif
