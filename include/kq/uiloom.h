/*
 * uiloom.h - the window toolkit of the drawing-manager front end.
 *
 * Everything the front end shows comes from a resource file: windows by number, the
 * objects of each window by number, and a table of strings by number. The front end
 * never builds a widget itself; it finds windows and objects by number, registers
 * handlers for events on them, and reads and sets their attributes.
 *
 * Handles: every window instance and every object is a UI_HANDLE, a small non-zero
 * number given by the toolkit (0 = none). A handle of a deleted window or object is
 * never reused, and every call given a stale handle fails quietly. A window of the
 * resource file has one instance from the load on (UI_uiapi_FindWinById); a duplicate
 * (UI_uiapi_DupObject) is a further instance whose objects carry the same numbers.
 *
 * Life of a window instance: its objects exist (and take handlers and attributes) from
 * the instance's creation; UI_uiapi_InitWindow builds its widgets, UI_uiapi_UninitWindow
 * takes them down again (handlers, attributes and list lines stay with the objects),
 * UI_uiapi_MapObject and UI_uiapi_UnmapObject show and hide it, UI_uiapi_DeleteObject
 * ends the instance. Mapping a window that the resource file marks modal runs a nested
 * event loop and returns when the window is unmapped, uninitialised or deleted.
 *
 * Names and texts are bytes as the drawing manager keeps them (Shift-JIS); the
 * toolkit converts them to Unicode only for the screen. Resource texts are UTF-8.
 *
 * Records that the original toolkit laid out as 32-bit words are structs with named,
 * pointer-sized fields here; the word numbers are kept in comments only.
 */
#ifndef KQ_UILOOM_H
#define KQ_UILOOM_H

#include <stdint.h>

#include "kq/export.h"

typedef intptr_t UI_HANDLE;

/* Event kinds. */
enum {
  UI_EV_ACTIVATE = 1,   /* a button pressed or a menu item chosen */
  UI_EV_ITEM_FREED = 7, /* a list line carrying data was deleted: item_data holds it */
  UI_EV_CLOSE = 19,     /* a request to close a window */
  UI_EV_HELP = 21       /* the help key */
};

/* Close kinds of a close request. */
enum { UI_CLOSE_ASK = 1, UI_CLOSE_GONE = 2 };

/* Attribute codes of UI_uiapi_VaGetValues / UI_uiapi_VaSetValues. */
enum {
  UI_AT_NUMBER = 513,     /* get: the object's number (int32_t) */
  UI_AT_SENSITIVE = 516,  /* int32_t 0/1 */
  UI_AT_RADIO_ON = 517,   /* int32_t 0/1 */
  UI_AT_GEOMETRY_SET = 519, /* set: const int32_t[4] x, y, width, height */
  UI_AT_TEXT = 520,       /* const char*: window title, label, static text */
  UI_AT_WINDOW = 521,     /* get: the window instance holding the object (UI_HANDLE) */
  UI_AT_GEOMETRY = 526,   /* get: int32_t[4] x, y, width, height */
  UI_AT_FIELD_TEXT = 1793, /* const char*: the text of a field or text area */
  UI_AT_FIELD_REPLACE = 1796 /* set to 1 before 1793: the new text replaces the old */
};

/* The event record given to every handler. */
typedef struct UI_EVENT {
  int32_t kind;        /* event kind; 4 for the key event handed to help validation */
  int32_t close_kind;  /* close request: UI_CLOSE_ASK or UI_CLOSE_GONE */
  int32_t permission;  /* close request of kind 1: the handler writes 1 allow, 0 refuse */
  int32_t help_code;   /* help validation: the key code, 51 = the help key */
  UI_HANDLE window;    /* the window instance the event happened in */
  UI_HANDLE object;    /* the object (or the window itself) */
  void* item_data;     /* item freed: the data pointer the deleted line carried */
} UI_EVENT;

typedef int32_t (*UI_HANDLER)(UI_HANDLE object, UI_EVENT* event, void* datum);
typedef int32_t (*UI_HELP_VALIDATE)(int32_t first, UI_EVENT* record, int32_t mode);

/* Message dialog record (the original's 27 words). */
typedef struct UI_MESSAGE {
  const char* text;    /* word 0 */
  int32_t parent_mode; /* word 2: 3 = centred on the parent */
  UI_HANDLE parent;    /* word 8 */
  int32_t frame;       /* word 9: 3 = a dialog frame */
  int32_t icon;        /* word 11: 5 = information */
  int32_t buttons;     /* word 12: 1 one button (OK), 4 yes and no */
  int32_t answer;      /* word 22, out: the button code */
} UI_MESSAGE;

/* Button codes of the message dialog. */
enum { UI_BTN_OK = 1, UI_BTN_CANCEL = 2, UI_BTN_YES = 5, UI_BTN_NO = 6 };

/* File dialog record (the original's 43 words). */
typedef struct UI_FILEREC {
  const char* folder;   /* word 1: initial folder, or null */
  const char* name;     /* word 2: the suggested file name */
  int32_t kind;         /* word 3: 1 = a file, 2 = a folder (an existing one is chosen) */
  const char* title;    /* word 4 */
  const char* filter;   /* word 8: the name filter, e.g. "Request files (*.que)" */
  const char* chosen;   /* word 13, out: the chosen path (toolkit storage until the next
                           file dialog), null when cancelled */
  int32_t any_name;     /* word 34: 3 = the chosen file need not exist (save) */
  int32_t check;        /* word 35: the caller's check mode, passed through */
  UI_HANDLE parent;     /* word 42 */
} UI_FILEREC;

/* List information record of UI_uiapi_ListGetInfo (the original's 12 words). */
typedef struct UI_LISTINFO {
  const int32_t* which; /* word 4, in (which 1): the pair {position, 1} asked about */
  void* item_data;      /* word 3, out (which 1): the line's data, null when none */
  int32_t selected;     /* word 5, out (which 0): the number of selected lines */
  int32_t* positions;   /* word 6, out (which 0): their positions, ascending; free() it */
  void* extra;          /* word 7, out (which 0): a second block; free() it */
} UI_LISTINFO;

/* Menu item and separator records. */
typedef struct UI_MENUITEM {
  UI_HANDLE menu;      /* the menu (UI_uiapi_FindMenuByItem) */
  int32_t position;    /* 1-based position in the menu */
  int32_t zero;
  const char* text;    /* the item's label (items only) */
  int32_t zero2;
  UI_HANDLE item;      /* out: the created item (items only) */
} UI_MENUITEM;

/* Print-to-file record: the object's text is written as plain UTF-8 text to path. */
typedef struct UI_PRINTFILE {
  int32_t to_file;     /* word 0: 1 */
  int32_t plain;       /* word 1: 1 */
  int32_t zero;        /* word 2 */
  char path[1025];     /* from byte 2062 */
} UI_PRINTFILE;

/* Print settings, kept by the caller: record = UI_PRINT_SETTINGS and chosen = 1 once
 * the set-up dialog was accepted; output = the PDF file the printer writes (empty: the
 * system's default printer). The first word tells the two print records apart. */
enum { UI_PRINT_TO_FILE = 1, UI_PRINT_SETTINGS = 2 };
typedef struct UI_PRINTSETTINGS {
  int32_t record;
  int32_t chosen;
  char output[1025];
} UI_PRINTSETTINGS;

/* Environment. */
KQ_EXPORT int32_t UI_uiapi_InitEnv(void);
KQ_EXPORT int32_t UI_uiapi_SetAutoScale(int32_t mode);
KQ_EXPORT int32_t UI_SetErrorHandler(int32_t mode);
KQ_EXPORT int32_t UI_uiapi_ExitEnv(void);
/* Loads "<base>.res" from the program's folder or the installed data folder, never from
 * the current folder. A resource handle above 0, or 0 when not found or not readable. */
KQ_EXPORT int32_t UI_uiapi_LoadResourceFile(const char* base);
/* Dispatches events until the program ends. */
KQ_EXPORT int32_t UI_uiapi_EventHandler(int32_t mode, void* scratch);

/* Lookup. */
KQ_EXPORT UI_HANDLE UI_uiapi_FindWinById(int32_t resource, int32_t number);
KQ_EXPORT UI_HANDLE UI_uiapi_FindObjectByWin(UI_HANDLE window, int32_t number);
KQ_EXPORT const char* UI_uiapi_FindStringById(int32_t resource, int32_t number);
KQ_EXPORT UI_HANDLE UI_uiapi_FindMenuByItem(UI_HANDLE window, int32_t item);

/* Handlers. A second registration for the same object and event replaces the first. */
KQ_EXPORT int32_t UI_uiapi_RegisterEventHandler(UI_HANDLE target, int32_t event, UI_HANDLER handler,
                                                void* datum);
KQ_EXPORT int32_t UI_uiapi_SetHelpValidateCallback(int32_t mode, UI_HELP_VALIDATE callback);

/* Windows. */
KQ_EXPORT int32_t UI_uiapi_InitWindow(UI_HANDLE window);
KQ_EXPORT int32_t UI_uiapi_UninitWindow(UI_HANDLE window);
KQ_EXPORT int32_t UI_uiapi_MapObject(UI_HANDLE window);
KQ_EXPORT int32_t UI_uiapi_UnmapObject(UI_HANDLE window);
KQ_EXPORT UI_HANDLE UI_uiapi_DupObject(UI_HANDLE window);
KQ_EXPORT int32_t UI_uiapi_DeleteObject(UI_HANDLE window);
KQ_EXPORT int32_t UI_uiapi_WinSetParent(UI_HANDLE parent, UI_HANDLE child);
KQ_EXPORT UI_HANDLE UI_uiapi_GetNextWin(UI_HANDLE window);
/* Arranges the shown top-level windows: 3 cascade, 4 side by side, 5 one above the other. */
KQ_EXPORT int32_t UI_uiapi_WindowConfigure(UI_HANDLE window, int32_t mode);
KQ_EXPORT int32_t UI_uiapi_ObjectInval(UI_HANDLE object);

/* Attributes. value points at the type the code gives (see the codes above). */
KQ_EXPORT int32_t UI_uiapi_VaGetValues(UI_HANDLE object, int32_t code, void* value, int32_t end);
KQ_EXPORT int32_t UI_uiapi_VaSetValues(UI_HANDLE object, int32_t code, intptr_t value, int32_t end);

/* Lists. Line 0 added with mode 3 is a heading: never selectable, never deleted by a
 * position. Positions count from 0. */
KQ_EXPORT int32_t UI_uiapi_ListAddItems(UI_HANDLE list, const char* line, int32_t count, int32_t position,
                                        int32_t mode, const int32_t* select);
/* Adds count lines at the end, each carrying its data pointer: line holds the count
 * texts one after the other, each ended by a zero byte, and data the count pointers
 * (null: none carry data). The view is told of them at once; the call log has one line
 * per line added. 0 = done, -1 (nothing added) for a bad list or no memory. */
KQ_EXPORT int32_t UI_uiapi_ListAddItemsData(UI_HANDLE list, const char* line, void* const* data, int32_t count,
                                            int32_t position, int32_t mode, int32_t end);
/* (list, 0, 0, 0) deletes every line; (list, 1, 2, 0) the line at the current position.
 * Each deleted line that carries data sends UI_EV_ITEM_FREED to the list. 0 = done. */
KQ_EXPORT int32_t UI_uiapi_ListDeleteItems(UI_HANDLE list, int32_t mode, int32_t how, int32_t end);
/* Mode 5 clears the selection, 3 selects every line but a heading. */
KQ_EXPORT int32_t UI_uiapi_ListSelectItems(UI_HANDLE list, int32_t position, int32_t mode, int32_t end);
KQ_EXPORT int32_t UI_uiapi_ListSetPosition(UI_HANDLE list, int32_t zero, const int32_t* pair, int32_t end);
KQ_EXPORT int32_t UI_uiapi_ListGetInfo(UI_HANDLE list, int32_t which, UI_LISTINFO* info);

/* The number of the radio button that is on in a group, 0 when none. */
KQ_EXPORT int32_t UI_uiapi_FindSelectedRadioObject(UI_HANDLE group);

/* Menus. 0 = made. */
KQ_EXPORT int32_t UI_uiapi_CreateMenuItem(UI_MENUITEM* record);
KQ_EXPORT int32_t UI_uiapi_CreateMenuSeparator(UI_MENUITEM* record);

/* Dialogs. */
KQ_EXPORT int32_t UI_uiapi_MessageDialog(UI_MESSAGE* record);
KQ_EXPORT int32_t UI_uiapi_FileDialog(UI_FILEREC* record);
KQ_EXPORT int32_t UI_uiapi_PrintSetupDialog(int32_t mode, UI_PRINTSETTINGS* settings);
/* record is a UI_PRINTFILE (to_file 1) or a UI_PRINTSETTINGS. */
KQ_EXPORT int32_t UI_uiapi_PrintObject(UI_HANDLE object, void* record);

/* Help: mode 5 the contents, 2 the topic of the window (or of its focused object). */
KQ_EXPORT int32_t UI_uiapi_HelpControl(UI_HANDLE window, const char* file, int32_t mode, int32_t zero);

/* Cursors: "Curs.HourGlass" (busy) and "Curs.DefArrow". SetCursor names the window's
 * cursor, UseCursor shows it. */
KQ_EXPORT int32_t UI_uiapi_ObjectSetCursor(UI_HANDLE window, const char* name);
KQ_EXPORT int32_t UI_uiapi_ObjectUseCursor(UI_HANDLE window, const char* name);

/* Strings. */
KQ_EXPORT char* UI_uiapi_Strcpy(char* to, const char* from);
KQ_EXPORT char* UI_uiapi_Strcat(char* to, const char* from);
KQ_EXPORT int32_t UI_uiapi_Strlen(const char* text);
KQ_EXPORT int32_t UI_uiapi_Atoi(const char* text);
/* Writes the decimal text of value into buffer (room for 12 bytes). */
KQ_EXPORT char* UI_uiapi_Itoa(int32_t value, char* buffer);

#endif
