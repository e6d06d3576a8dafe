/*
 * uiloom_hooks.h - the window toolkit's hooks for tests and scripted runs.
 *
 * Scripted mode: every modal dialog (message dialog, file dialog, print set-up, a
 * modal window) takes its answer from a queue instead of waiting for a person. The
 * answers of each dialog kind form their own queue, taken in order; a dialog whose
 * queue is empty gets the answer a window-manager close gives (message: cancel, file:
 * cancelled, modal window: closed) and the call log says so, so a script never hangs.
 *
 * The call log: every UI_uiapi_ call goes to the trace (platform/os/trace.h) as one
 * line "ui NAME(ARGS) -> RESULT"; a text set into a password field shows only as its
 * length.
 */
#ifndef KQ_PLATFORM_UILOOM_HOOKS_H
#define KQ_PLATFORM_UILOOM_HOOKS_H

#include <stdint.h>

#include "kq/export.h"
#include "kq/uiloom.h"

enum {
  UI_ANSWER_MESSAGE = 1, /* value: the button code */
  UI_ANSWER_FILE = 2,    /* text: the chosen path, null: cancel */
  UI_ANSWER_WINDOW = 3,  /* value: the object of the modal window to activate, 0: close it;
                            with text: the text typed into object value (the window stays);
                            value -1 with text: a PNG picture of the window into that file */
  UI_ANSWER_PRINT = 4    /* value: 1 accept, 0 cancel; text: the output file (PDF) */
};

/* Scripted mode on (1) or off (0); off also empties every answer queue. */
KQ_EXPORT void uiloom_hook_scripted(int32_t on);
KQ_EXPORT void uiloom_hook_answer(int32_t kind, int32_t value, const char* text);
/* Number of answers not yet taken. */
KQ_EXPORT int32_t uiloom_hook_answers_left(void);

/* Looks resource files up in this folder only (null: the normal places again). */
KQ_EXPORT void uiloom_hook_resource_dir(const char* folder);
/* UI_uiapi_EventHandler calls driver(datum) instead of waiting for events, and returns
 * when it returns (null: wait for events). */
KQ_EXPORT void uiloom_hook_event_driver(int32_t (*driver)(void*), void* datum);
/* Runs pending events (posted answers, deferred deletions). */
KQ_EXPORT void uiloom_hook_process_events(void);
/* Runs events for a number of milliseconds. */
KQ_EXPORT void uiloom_hook_wait(int32_t milliseconds);

/* What a person does. Each gives 0, or -1 when the window or object does not exist,
 * is not shown or is insensitive. */
KQ_EXPORT int32_t uiloom_hook_activate(UI_HANDLE window, int32_t object);
/* Activates a menu item made at run time (it has no number), by its handle. */
KQ_EXPORT int32_t uiloom_hook_activate_item(UI_HANDLE item);
/* The first menu item of the window (items made at run time included) whose label
 * reads LABEL; 0 when none does. */
KQ_EXPORT UI_HANDLE uiloom_hook_find_item(UI_HANDLE window, const char* label);
KQ_EXPORT int32_t uiloom_hook_close(UI_HANDLE window);
KQ_EXPORT int32_t uiloom_hook_help_key(UI_HANDLE window);
/* Typing "\n" alone into a field presses the Return key there (the window's default
 * button). Typing into a list is its keyboard search: the first line that reads the text (else
 * the first that begins with it) becomes the only selected line; -1 when none does. */
KQ_EXPORT int32_t uiloom_hook_type(UI_HANDLE window, int32_t object, const char* text);
/* Selects the given list positions (and only those). */
KQ_EXPORT int32_t uiloom_hook_select(UI_HANDLE window, int32_t object, const int32_t* positions, int32_t count);

/* Read-back. */
KQ_EXPORT int32_t uiloom_hook_mapped(UI_HANDLE window);
KQ_EXPORT int32_t uiloom_hook_initialised(UI_HANDLE window);
/* The cursor a window shows ("" when never set). */
KQ_EXPORT const char* uiloom_hook_cursor(UI_HANDLE window);
KQ_EXPORT int32_t uiloom_hook_list_count(UI_HANDLE list);
KQ_EXPORT const char* uiloom_hook_list_line(UI_HANDLE list, int32_t position);
KQ_EXPORT int32_t uiloom_hook_list_selected(UI_HANDLE list, int32_t position);
/* The text a built object shows on the screen, as UTF-8 ("" when not built); of a list,
   every row its view holds, each ended by a line feed. */
KQ_EXPORT const char* uiloom_hook_screen_text(UI_HANDLE object);
/* Presses the Close button of the help window (shown outside scripted mode); 0 when
 * the window was shown and is gone, -1 otherwise. */
KQ_EXPORT int32_t uiloom_hook_help_close(void);
/* 1 when the text (system bytes; null: the object's own) shows whole in the built
 * label, button or radio: a label's broken between words at its width within its
 * height; 0 when some of it would be cut off; -1 when the object is not built. */
KQ_EXPORT int32_t uiloom_hook_text_fits(UI_HANDLE object, const char* text);
/* Number of the window instance (its resource window number), 0 when none. */
KQ_EXPORT int32_t uiloom_hook_window_number(UI_HANDLE window);
/* The help file and topic last shown ("" when none): "PATH#ANCHOR". */
KQ_EXPORT const char* uiloom_hook_help_shown(void);
/* Where a built window is on the screen (x, y, width, height of its widget) and, when
 * native_id is not null, its window-system id; -1 when it is not built. */
KQ_EXPORT int32_t uiloom_hook_geometry(UI_HANDLE window, int32_t* geometry, uint64_t* native_id);
/* The screen's area for windows (x, y, width, height); -1 without a screen. */
KQ_EXPORT int32_t uiloom_hook_screen_area(int32_t* geometry);
/* Grabs a shown window as a PNG file; 0 done. */
KQ_EXPORT int32_t uiloom_hook_grab(UI_HANDLE window, const char* png_path);
/* Grabs the whole screen as a PNG file (what the window system shows); 0 done. */
KQ_EXPORT int32_t uiloom_hook_grab_screen(const char* png_path);
/* 1 when the toolkit's platform plugin is loaded and a window can be built. */
KQ_EXPORT int32_t uiloom_hook_platform(char* name, int32_t size);
/* Makes the nth next UI_uiapi_CreateMenuItem fail (-1, nothing created); 0 disarms. */
KQ_EXPORT void uiloom_hook_fail_menu_item(int32_t nth);

#endif
