/*
 * popup.h - the pop-up layer of the dialogue stand-in (KQPOP1), its text catalogue and
 * screen queries (KQDLM text and ulib calls), as the system and the tests see it.
 * The design note is platform/dialogue/DESIGN.md.
 *
 * Windows are instances of window definitions read from the product folder
 * (dlg/windows.dlg); window w and object o are numbers of those definitions, object 0
 * is the frame. Window 0 is the drafting screen: always there, never made or closed.
 * Every call returns 0 for success; a refusal returns one of the KQ_POP_E codes below
 * and changes nothing. Everything shown is traced as "pop ..." or "text ..." lines.
 */
#ifndef KQ_PLATFORM_DIALOGUE_POPUP_H
#define KQ_PLATFORM_DIALOGUE_POPUP_H

#include <stdint.h>
#include <stdio.h>

#include "kq/export.h"

/* Refusals. */
#define KQ_POP_E_WINDOW 1  /* no definition, or the window is not made (or already made) */
#define KQ_POP_E_OBJECT 2  /* no such object in the window */
#define KQ_POP_E_KIND 3    /* the object's kind does not take the call */
#define KQ_POP_E_ARG 4     /* a null address or a value out of range */
#define KQ_POP_E_FULL 5    /* a list takes no more lines */

/* Object kinds of the definitions and their event types. */
#define KQ_POP_TA 1   /* label */
#define KQ_POP_PBT 2  /* push button, event type 4 */
#define KQ_POP_RBT 3  /* radio button, event type 4 */
#define KQ_POP_PA 4   /* panel */
#define KQ_POP_KEY 5  /* key-in field, event type 6 */
#define KQ_POP_LST 6  /* list, event type 7 */
#define KQ_POP_DA 7   /* drawing area, event type 11 */
#define KQ_POP_FRAME 8
#define KQ_POP_SB 9   /* scroll bar, event type 5 */

#define KQ_POP_KEYIN_MAX 256   /* key-in text; buffers are 257 bytes */
#define KQ_POP_LINE_MAX 26000  /* a list line; SelListItem's buffer is 26001 bytes */
#define KQ_POP_LIST_MAX 5000   /* lines a list takes */

/* The draw-parameter record of a drawing area (32 bytes). */
struct kq_pop_drawparms {
  double cx, cy, third, scale;
};

typedef int32_t (*kq_pop_expose_fn)(int32_t ignored, int32_t window, int32_t object);


/* ---- windows ---- */
KQ_EXPORT int32_t DLM_pop_MakeWindow(int32_t w);
KQ_EXPORT int32_t DLM_pop_DisplayWindow(int32_t w);
KQ_EXPORT int32_t DLM_pop_CloseWindow(int32_t w);
KQ_EXPORT int32_t DLM_pop_SetWindowLabel(int32_t w, const char* text);

/* ---- objects ---- rect: x, y, width, height */
KQ_EXPORT int32_t DLM_pop_GetObjectSize(int32_t w, int32_t o, int32_t* rect);
KQ_EXPORT int32_t DLM_pop_SetObjectSize(int32_t w, int32_t o, int32_t x, int32_t y, int32_t width, int32_t height);
KQ_EXPORT int32_t DLM_pop_SetLabel(int32_t w, int32_t o, const char* text);
/* 0 shows, 1 hides. */
KQ_EXPORT int32_t DLM_pop_SetVisibleFlag(int32_t w, int32_t o, int32_t flag);
/* 1 enables, 0 greys. */
KQ_EXPORT int32_t DLM_pop_SetEnabledFlag(int32_t w, int32_t o, int32_t flag);
KQ_EXPORT int32_t DLM_pop_SetButtonFlag(int32_t w, int32_t o, int32_t flag);
/* Copies kind, rectangle, label, flags and key-in settings of o to the free number n. */
KQ_EXPORT int32_t DLM_pop_CopyObject(int32_t w, int32_t o, int32_t n);
KQ_EXPORT int32_t DLM_pop_DeleteObject(int32_t w, int32_t o);
/* 13 asks for a list's choice events, 14 for a drawing area's events. */
KQ_EXPORT int32_t DLM_pop_SetObjectEvent(int32_t w, int32_t o, int32_t event);

/* ---- key-in fields ---- */
KQ_EXPORT int32_t DLM_pop_SetKeyinText(int32_t w, int32_t o, const char* text);
KQ_EXPORT int32_t DLM_pop_GetKeyinText(int32_t w, int32_t o, char* buffer257);
/* The field read as one number; KQ_POP_E_ARG when it is not one. */
KQ_EXPORT int32_t DLM_pop_GetKeyinValue(int32_t w, int32_t o, double* value);
/* The field read as an angle in degrees (a and b are accepted and not read). */
KQ_EXPORT int32_t DLM_pop_GetKeyinAngle(int32_t w, int32_t o, int32_t a, double* value, int32_t b);
KQ_EXPORT int32_t DLM_pop_SetKeyinMax(int32_t w, int32_t o, int32_t n);
KQ_EXPORT int32_t DLM_pop_SetKeyinNLSFlag(int32_t w, int32_t o, int32_t flag);
KQ_EXPORT int32_t DLM_pop_SetKeyinEditFlag(int32_t w, int32_t o, int32_t flag);
KQ_EXPORT int32_t DLM_pop_ChangeFocus(int32_t w, int32_t o);

/* ---- lists (lines 1-based) ---- */
/* KQ_POP_E_FULL when the list holds KQ_POP_LIST_MAX lines or the line is longer
 * than KQ_POP_LINE_MAX. */
KQ_EXPORT int32_t DLM_pop_LBoxAddEnd(int32_t w, int32_t o, const char* text);
/* (0, 0) empties the list; (n, 0) deletes line n. */
KQ_EXPORT int32_t DLM_pop_DelListItem(int32_t w, int32_t o, int32_t first, int32_t count);
/* The chosen line (0 when none) and its text into buffer (KQ_POP_LINE_MAX + 1 bytes). */
KQ_EXPORT int32_t DLM_pop_SelListItem(int32_t w, int32_t o, int32_t* line, char* buffer);
/* how 3 highlights the line, 5 makes it the only highlighted line, 8 removes its
 * highlight. */
KQ_EXPORT int32_t DLM_pop_SetListHighlight(int32_t w, int32_t o, int32_t how, const int32_t* line);
KQ_EXPORT int32_t DLM_pop_GetListHighlightCount(int32_t w, int32_t o, int32_t* count);
/* The first highlighted line, -1 when none. */
KQ_EXPORT int32_t DLM_pop_GetListHighlight(int32_t w, int32_t o, int32_t* line);
/* Two-column lists: one column of count rows of 513 bytes each (column 1 appends lines,
 * column 2 fills the second column of the first lines without one); a line's column
 * (position = line, column) into 513 bytes; the highlighted line (0 none); the choice
 * mode (4 one line at a time); 1 while window w is made. */
KQ_EXPORT int32_t DLM_pop_AddListItem2(int32_t w, int32_t o, int32_t count, const char* rows, int32_t column);
KQ_EXPORT int32_t DLM_pop_GetListItem(int32_t w, int32_t o, const int32_t* position, char* text);
KQ_EXPORT int32_t DLM_pop_GetListHighlightPos(int32_t w, int32_t o, int32_t* line);
KQ_EXPORT int32_t DLM_pop_SelListFlag(int32_t w, int32_t o, int32_t mode);
KQ_EXPORT int32_t DLM_pop_QryWindowOpen(int32_t w);
/* Makes line the top line shown (mode and b are accepted and traced). */
KQ_EXPORT int32_t DLM_pop_SetListPosition(int32_t w, int32_t o, int32_t mode, int32_t b, const int32_t* line);
KQ_EXPORT int32_t DLM_pop_SetListWidth(int32_t w, int32_t o, int32_t pixels);

/* ---- events ---- */
/* The current pop-up event (the last kind-10 attention delivered): window, object,
 * object type (4 button, 6 key-in, 7 list, 11 drawing area); returns the detail. The
 * same answer until the next DLM_attn_attn; 0 and zeros when there is none. */
KQ_EXPORT int32_t DLM_pop_QryEventType(int32_t* w, int32_t* o, int32_t* type);

/* ---- drawing areas ---- */
/* Makes (w, o) the target of drawing, redisplay and highlight; (0, 0) the drafting window. */
KQ_EXPORT int32_t DLM_pop_ChgDrawActive(int32_t w, int32_t o);
/* A scale <= 0 is refused (KQ_POP_E_ARG). */
KQ_EXPORT int32_t DLM_pop_SetDrawParms(int32_t w, int32_t o, struct kq_pop_drawparms rec);
KQ_EXPORT int32_t DLM_pop_GetDrawParms(int32_t w, int32_t o, struct kq_pop_drawparms* rec);
/* The record that fits extent (centre x, centre y, size x, size y, third) into pixels
 * (width, height): centre kept, third passed through, scale = min(pw/sx, ph/sy); a
 * zero size is fitted by the other; KQ_POP_E_ARG when both are zero or one is negative. */
KQ_EXPORT int32_t DLM_pop_GetWindowAllParm(const int32_t* pixels, const double* extent, double mm_per_inch,
                                           struct kq_pop_drawparms* rec);
KQ_EXPORT int32_t DLM_pop_SetExposeCallback(int32_t w, int32_t o, kq_pop_expose_fn handler);
KQ_EXPORT int32_t DLM_pop_FreeDrawArea(int32_t w, int32_t o);
/* Picture menus: entries 1..8, each with a distinct picture number. */
KQ_EXPORT int32_t DLM_pop_VisualMenuAllocate(int32_t w, int32_t o, int32_t n);
KQ_EXPORT int32_t DLM_pop_VisualMenuGetPtr(int32_t w, int32_t o, int32_t entry, int32_t* picture);
KQ_EXPORT int32_t DLM_pop_VisualMenuGetNo(int32_t w, int32_t o, int32_t picture, int32_t* entry);
/* The picture the current drawing-area event picked (its element word). */
KQ_EXPORT int32_t DLM_pop_VisualMenuSelect(int32_t* picture);

/* ---- what a drawing area shows (its display list) ----
 * The highlight service marks (on 1) or unmarks an element of the target area's list;
 * the window clear empties it; both answer 1 when the drafting window is the target
 * (the caller then works on the drafting window). A picture of the target area's
 * menu is marked or unmarked the same way (1 when it is no picture of that menu). */
KQ_EXPORT int32_t kq_pop_display_bright(int32_t on, const int32_t* element);
/* The same for n (model, position) pairs, the target area found once. */
KQ_EXPORT int32_t kq_pop_display_bright_each(int32_t on, const int32_t* elements, int32_t n);
KQ_EXPORT int32_t kq_pop_display_clear(void);
KQ_EXPORT int32_t kq_pop_picture_mark(int32_t on, int32_t picture);
/* The drawing utility binds a model to an area (0 releases it; the list is emptied);
 * a newly bound area without draw parameters gets centre (0, 0), scale 1. */
KQ_EXPORT int32_t kq_pop_area_bind(int32_t w, int32_t o, int32_t model);
/* The bound model, -1 when the area is not allocated. */
KQ_EXPORT int32_t kq_pop_area_model(int32_t w, int32_t o);
/* The list as (model, position, highlighted) triples, at most max; the count, -1 for
 * no such area. */
KQ_EXPORT int32_t kq_pop_display(int32_t w, int32_t o, int32_t* items, int32_t max);
/* The entries of an area's picture menu (0 none or no such area). */
KQ_EXPORT int32_t kq_pop_picture_count(int32_t w, int32_t o);
/* The marked picture-menu entry, 0 none, -1 for no such area. */
KQ_EXPORT int32_t kq_pop_marked_picture(int32_t w, int32_t o);

/* ---- texts of the message catalogue ---- */
/* Blocks are opened and closed as a stack; closing a block that is not the innermost
 * open one is refused (1). */
KQ_EXPORT int32_t DLM_text_setblock(int32_t block);
KQ_EXPORT int32_t DLM_text_endblock(int32_t block);
/* Text num of the innermost open block, cut to max bytes (a double-byte character is
 * never split), into buffer (max + 1 bytes). A text the catalogue lacks reads as
 * "T<block>.<num>"; with no block open the call is refused (1, empty buffer). */
KQ_EXPORT int32_t DLM_text_gettext(int32_t num, int32_t max, char* buffer);
/* The same, followed by the inserts (as DLM_msg_pcmsgxb takes them) as " [a|b]". */
KQ_EXPORT int32_t DLM_text_gettextx(int32_t num, int32_t max, char* buffer, const int32_t* inserts, int32_t flag);

/* ---- the screen ---- */
KQ_EXPORT int32_t DLM_ulib_QryDisplaySize(int32_t* width, int32_t* height);
KQ_EXPORT int32_t DLM_ulib_qrycrpos(int32_t* x, int32_t* y);

/* ---- control by tests and the host ---- */
/* Reads the window definitions and the catalogue of a folder (dlg/ of a product
 * folder); 0, or the number of the line that is wrong (error text: kq_pop_load_error). */
KQ_EXPORT int32_t kq_pop_load(const char* folder);
KQ_EXPORT const char* kq_pop_load_error(void);
KQ_EXPORT void kq_pop_set_display(int32_t width, int32_t height);
KQ_EXPORT void kq_pop_set_cursor(int32_t x, int32_t y);
/* Runs the expose callback of a drawing area, as a redisplay of the screen would. */
KQ_EXPORT int32_t kq_pop_expose(int32_t w, int32_t o);
/* Writes the state of window w, one object a line. */
KQ_EXPORT int32_t kq_pop_dump(int32_t w, FILE* out);
/* Writes window w as an SVG picture: every shown object at its rectangle. */
KQ_EXPORT int32_t kq_pop_svg(int32_t w, const char* path);
/* The same as a PNG picture drawn through the graphics stand-in: objects outlined, each
 * area's display list clipped to it (highlighted elements red), the marked picture of
 * a picture menu framed in blue. */
KQ_EXPORT int32_t kq_pop_png(int32_t w, const char* path);
/* ---- what a host with a screen draws of the pop-up windows (shown.cpp) ----
 * Read-only views of the live windows; texts live until the window next changes. */
struct kq_pop_object_state {
  int32_t kind; /* KQ_POP_TA ... */
  int32_t x, y, width, height;
  int32_t visible, enabled, button; /* 1 shown, 1 enabled, the button flag */
  int32_t lines, top, chosen;       /* a list: line count, top line, chosen line */
  int32_t pictures, marked;         /* a drawing area's picture menu */
  const char* label;
  const char* keyin;
};
/* The made and shown windows but the drafting screen (0), in number order, at most
 * max; their count. */
KQ_EXPORT int32_t kq_pop_shown_windows(int32_t* numbers, int32_t max);
/* The objects of window w (0 the frame first), at most max, and its title; the object
 * count, -1 when the window is not made. */
KQ_EXPORT int32_t kq_pop_window_objects(int32_t w, int32_t* objects, int32_t max, const char** title);
/* One object; 0, or KQ_POP_E_WINDOW / KQ_POP_E_OBJECT. */
KQ_EXPORT int32_t kq_pop_object_view(int32_t w, int32_t o, struct kq_pop_object_state* out);
/* Line (1-based) of list o: column 1 or 2 (null when there is none), and whether it is
 * highlighted. */
KQ_EXPORT const char* kq_pop_list_line(int32_t w, int32_t o, int32_t line, int32_t column, int32_t* highlighted);
/* Paints drawing area (w, o) as kq_pop_png draws it (its display list through its draw
 * parameters, highlights red, the marked picture framed in blue), through the graphics
 * stand-in, into pixels (width x height of the area, row by row from the top,
 * 0x00RRGGBB); 0, KQ_POP_E_KIND for no drawing area, KQ_POP_E_ARG when max is too small. */
KQ_EXPORT int32_t kq_pop_area_paint(int32_t w, int32_t o, uint32_t* pixels, int32_t max);

/* Closes every window and forgets the event, the draw target and the open blocks
 * (the definitions stay read). */
KQ_EXPORT void kq_pop_reset(void);



/* ---- analysis windows (analysis_objects.cpp) ----
 * AddListItem puts text at position (line, column) of a list, line from 1, column 1 or
 * 2 (lines up to it are made empty); single-column lists are given column 1.
 * QryDrawAreaSize gives a drawing area's width and height in pixels. A scroll bar (kind
 * SB) keeps range (min <= max, step >= 1), thumb size and thumb position (inside the
 * range); an event on it brings the new position in its line word. */
KQ_EXPORT int32_t DLM_pop_AddListItem(int32_t w, int32_t o, int32_t one, const char* text, int32_t three,
                                      const int32_t* position);
KQ_EXPORT int32_t DLM_pop_SetJustPosition(int32_t w, int32_t o, int32_t mode);
KQ_EXPORT int32_t DLM_pop_QryDrawAreaSize(int32_t w, int32_t o, double* width, double* height);
KQ_EXPORT int32_t DLM_pop_SetScrollMinMax(int32_t w, int32_t o, int32_t min, int32_t max, int32_t step);
KQ_EXPORT int32_t DLM_pop_SetScrollThumbSize(int32_t w, int32_t o, int32_t size);
KQ_EXPORT int32_t DLM_pop_SetScrollThumbPos(int32_t w, int32_t o, int32_t position);
KQ_EXPORT int32_t DLM_pop_GetScrollThumbPos(int32_t w, int32_t o, int32_t* position);

#endif
