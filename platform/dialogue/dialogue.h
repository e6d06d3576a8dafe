/*
 * dialogue.h - the dialogue stand-in (KQDLM, KQBAR, KQDBG parts) as the system and
 * the tests see it.
 *
 * Attentions. Tests and the host queue attentions; DLM_attn_attn(mask, record)
 * delivers the next one that the mask allows. An attention the mask does not allow
 * is skipped and traced. When the queue is empty the wait answers with the function
 * key (kind 6) and traces it, so that a command ends instead of hanging.
 *
 * Kinds: 1 pick an element, 2 indicate a point, 3 key in a text, 4 the yes key,
 * 5 a menu item, 6 a function key or escape, 10 a pop-up window event.
 * Mask bits: 0x01 pick, 0x02 point, 0x04 key-in, 0x08 yes key, 0x40 pop-up events;
 * 0x200000 allows every kind; menu items (5) and the function key (6) always come.
 *
 * Dialogs. Tests queue the buttons (1 to 6, button b answers bit 1 << (b - 1)) that the
 * next dialogs answer; a dialog with no queued answer is answered with its default. Every dialog, message
 * and menu change is traced (trace.h).
 */
#ifndef KQ_PLATFORM_DIALOGUE_DIALOGUE_H
#define KQ_PLATFORM_DIALOGUE_DIALOGUE_H

#include <stdint.h>

#include "kq/export.h"

#define KQ_ATTN_PICK 1
#define KQ_ATTN_POINT 2
#define KQ_ATTN_KEYIN 3
#define KQ_ATTN_YES 4
#define KQ_ATTN_MENU 5
#define KQ_ATTN_FKEY 6
#define KQ_ATTN_POPUP 10
/* Not an attention: a queued host step (its text) that the wait reaching it runs
 * through the runner (kq_attn_set_runner) before it goes on with the queue. */
#define KQ_ATTN_RUN 99

#define KQ_ATTN_TEXT_MAX 512

/* One queued attention. */
struct kq_attention {
  int32_t kind;
  int32_t number;   /* menu item, function key, or pop-up window */
  int32_t object;   /* pop-up object */
  int32_t detail;   /* pop-up event detail */
  double x, y;      /* indicated point, or the pick point */
  int32_t model;    /* picked element: model and header position */
  int32_t element;
  char text[KQ_ATTN_TEXT_MAX + 1];  /* keyed-in text */
  int32_t line;     /* pop-up list event: the line chosen (1-based) */
  int32_t menu;     /* menu pick: the menu chosen in, 0 the current menu */
  int32_t component; /* pick: the component under the cursor (its header position in the
                        picked element's model, e.g. a member of an annotation), 0 none */
};

/* Event type of an end-key attention (its detail word) when the user made another
 * drawing window active; the attention's number is that window. */
#define KQ_FKEV_WINDOW (-4)

/* Drawing windows, each showing a model (window > 0). The first opened becomes active.
 * kq_dwm_focus queues the user's click into a window: kind 6, event -4; delivering it
 * makes the window active (a click into a window not open is dropped). kq_dwm_activate
 * moves the focus without an attention; 1 for a window not open. kq_dwm_model answers
 * 0 for a window not open; kq_dialogue_reset closes them all. */
KQ_EXPORT int32_t kq_dwm_open(int32_t window, int32_t model);
KQ_EXPORT int32_t kq_dwm_close(int32_t window);
KQ_EXPORT int32_t kq_dwm_active(void);
KQ_EXPORT int32_t kq_dwm_model(int32_t window);
KQ_EXPORT int32_t kq_dwm_activate(int32_t window);
KQ_EXPORT int32_t kq_dwm_focus(int32_t window);
KQ_EXPORT void kq_dwm_reset(void);
/* Event type of the last end-key attention: -4 another drawing window became active,
 * 0 a plain end key. */
KQ_EXPORT int32_t DLM_attn_fkevtype(void);

/* The runner of queued host steps (KQ_ATTN_RUN); null drops them. */
KQ_EXPORT void kq_attn_set_runner(void (*runner)(const char* text));
/* The host's waiter: a wait that finds the queue empty calls it with the wait's mask;
 * it queues attentions (kq_attn_push) and answers nonzero, or answers 0 to end the wait
 * with the function key. A window runs its event loop inside it until the person gives
 * an attention. Null (the default): an empty queue ends the wait at once. */
KQ_EXPORT void kq_attn_set_waiter(int32_t (*waiter)(int32_t mask));
/* Queues an attention at the end; 0 done. */
KQ_EXPORT int32_t kq_attn_push(const struct kq_attention* a);
KQ_EXPORT int32_t kq_attn_pending(void);
/* Test hook: called with each attention as it is delivered from the queue (null: none). */
KQ_EXPORT void kq_attn_set_observer(void (*observer)(const struct kq_attention*));
/* Kind of the attention at the front of the queue, 0 when it is empty. */
KQ_EXPORT int32_t kq_attn_front_kind(void);
KQ_EXPORT void kq_attn_clear(void);
/* The attention last delivered (kind 0 before any). */
KQ_EXPORT const struct kq_attention* kq_attn_last(void);
/* 1 when the mask lets an attention of kind through. */
KQ_EXPORT int32_t kq_attn_allowed(int32_t mask, int32_t kind);

/* Waits for the next attention the mask allows: record word 0 = kind, word 1 =
 * number, word 2 = object, word 3 = detail (the record holds at least 4 words).
 * Returns the kind. */
KQ_EXPORT int32_t DLM_attn_attn(int32_t mask, int32_t* record);
/* The point of the last attention, two doubles. */
KQ_EXPORT int32_t DLM_attn_ind(double* point);
/* The element the last pick chose (model, position), its type pair (element type and
 * sub type, asked of the store when it is loaded; type points at two words), two words
 * not used (0) and the pick point; 0, or 1 (with the
 * element and the point zeroed) when the last attention picked nothing. */
KQ_EXPORT int32_t DLM_attn_select(int32_t* element, int32_t* type, int32_t* a, int32_t* b, double* point);
/* The same element as the pick's part choice. */
KQ_EXPORT int32_t DLM_attn_selpart(int32_t* element, int32_t* type);
/* The element the last pick chose; 0, or 1 when none. */
KQ_EXPORT int32_t DLM_msg_detect(int32_t* element);
/* The contour boundary picked by the last pick (mode 1): the boundary, from 1, of the
 * picked contour element (3130) whose outline passes nearest the pick point; 0, or 1
 * when the last attention picked no contour holding a boundary. */
KQ_EXPORT int32_t DLM_attn_seldata(int32_t mode, int32_t* number);

/* Dialog answers: queues the button (1 to 6) that the next dialog answers. */
KQ_EXPORT void kq_dialog_answer(int32_t button);
KQ_EXPORT void kq_dialog_clear(void);

/* What a host with a screen shows (null, the default: nothing but the trace).
 * The message observer is told each message line as the message calls receive it: a
 * message shown (block, the innermost open message block for a message of the current
 * block; text: the catalogue text with its inserts filled in or appended, Shift-JIS as
 * the catalogue holds it), a line cleared (number: the line), a message's field cleared,
 * a refresh. The text lives until the observer returns. */
#define KQ_MSG_SHOWN 1
#define KQ_MSG_LINE_CLEARED 2
#define KQ_MSG_FIELD_CLEARED 3
#define KQ_MSG_REFRESHED 4
struct kq_msg_shown {
  int32_t what;
  int32_t block;
  int32_t number;
  const char* text;
};
KQ_EXPORT void kq_msg_set_observer(void (*observer)(const struct kq_msg_shown*));
/* The dialog asker: a dialog that has no queued answer (kq_dialog_answer) is put to it
 * with its set value (the bits of the buttons shown), its default value and its text;
 * it answers the bit of the button the person chose (1, 2, 4, 8, 16 or 32), which the
 * dialog returns, or 0 to take the default as before. */
KQ_EXPORT void kq_dialog_set_asker(int32_t (*asker)(int32_t block, int32_t number, int32_t set, int32_t dflt,
                                                    const char* text));

/* Shows a message with inserts: a type word, then 1 a text pointer in two words, 2 an
 * int32 value, 3 a double in two words; a type 0 ends the list. */
KQ_EXPORT int32_t DLM_msg_pcmsgxb(int32_t block, int32_t number, const int32_t* inserts, int32_t flag);
/* Shows a dialog; returns the bit of the chosen button (1, 2, 4, 8, 16, 32), or 0.
 * The default is a button's bit; the queued answer, else the default, is chosen. */
KQ_EXPORT int32_t DLM_msg_msgboxxb(int32_t block, int32_t number, int32_t set, int32_t dflt, int32_t flag);
/* Clears message line n; clears the field of message (block, number); refreshes. */
KQ_EXPORT int32_t DLM_msg_clrlin(int32_t line);
KQ_EXPORT int32_t DLM_msg_clrfldb(int32_t block, int32_t number);
KQ_EXPORT int32_t DLM_msg_mmdisp(void);
/* The lit item of a field of the current menu (0 none, -1 another menu: the last
 * menu attention chose in a menu other than the current one); kq_menu_light lights an
 * item of the current menu. */
KQ_EXPORT int32_t DLM_menu_query(int32_t field);
/* Traced only (show_erase_dialogue.cpp): the menu's weak change, the rubber band from
 * an anchor point (two doubles). */
KQ_EXPORT int32_t DLM_menu_weakchg(int32_t menu, int32_t field, int32_t item);
KQ_EXPORT int32_t DLM_smart_rbstd(int32_t mode, const double* anchor);
KQ_EXPORT void kq_menu_light(int32_t field, int32_t item);
/* Makes a menu current (0 at reset); its lit and greyed items are its own. */
KQ_EXPORT int32_t DLM_menu_setid(int32_t menu);
KQ_EXPORT int32_t DLM_menu_getid(void);
/* Lights an item of a field (0 none); menu -1 is the current menu. Each menu keeps its
 * own lit and greyed items. */
KQ_EXPORT int32_t DLM_menu_change(int32_t menu, int32_t field, int32_t item);
/* Enables (on 1) or greys (on 0) an item of a field, item -2 the whole field. A greyed
 * item's pick never arrives (the wait drops it); kq_menu_is_enabled reads the state. */
KQ_EXPORT int32_t DLM_menu_enabled(int32_t on, int32_t menu, int32_t field, int32_t item);
KQ_EXPORT int32_t kq_menu_is_enabled(int32_t field, int32_t item);
/* The same for an item of a given menu (-1 the current menu). */
KQ_EXPORT int32_t kq_menu_item_enabled(int32_t menu, int32_t field, int32_t item);
/* The menu that the last menu attention chose in when that is not the current menu,
 * else 0; making that menu current forgets it (kq_attn_other_menu_taken). */
KQ_EXPORT int32_t kq_attn_other_menu(void);
KQ_EXPORT void kq_attn_other_menu_taken(int32_t menu);
/* After a menu attention: its field (the attention's object word) and item (number);
 * the pick lights the item in its menu. A choice in another menu than the current one
 * answers field -1 and item -1. */
KQ_EXPORT int32_t DLM_attn_mnuslt(int32_t* field, int32_t* item);
/* Menu-bar item: what 0 sets the check mark, what 1 enables (on 1) or greys (on 0). */
KQ_EXPORT int32_t DLM_mbar_atchange(int32_t item, int32_t what, int32_t on);

/* Debug output by level: a line is traced as "debug <level> <text>" when the level
 * is one of the levels switched on (kq_debug_set_levels; all on by default). */
KQ_EXPORT void DLM_debug_printf(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
KQ_EXPORT void kq_debug_set_levels(int32_t mask);

/* Messages of the current message block (the one the calling command opened), traced
 * as "current/<number>" with their inserts; pcmsgc takes one terminated text. */
KQ_EXPORT void DLM_msg_pcmsg(int32_t number);
KQ_EXPORT void DLM_msg_pcmsgi(int32_t number, int32_t count, const int32_t* values);
KQ_EXPORT void DLM_msg_pcmsgd(int32_t number, int32_t count, const double* values);
KQ_EXPORT void DLM_msg_pcmsgc(int32_t number, int32_t count, const char* text);
/* A message with a text insert of length bytes; the message box (traced, answers 1). */
KQ_EXPORT void DLM_msg_pcmsga(int32_t number, int32_t length, const char* text);
KQ_EXPORT int32_t DLM_msg_msgbox(int32_t number, int32_t buttons, int32_t icon);
/* The function key that started the current command (set by the host); 0 none. */
KQ_EXPORT int32_t DLM_attn_pfk(void);
/* Break poll: with mask bit 0x100000, 1 when a function key or escape (a break) waits at
 * the front of the queue; the attention stays queued. */
KQ_EXPORT int32_t DLM_attn_peek(int32_t mask);
KQ_EXPORT void kq_attn_set_pfk(int32_t key);

/* Menu and message blocks a command opens (stacks: endblock closes only the innermost,
 * else 1 and nothing changes); closing the last menu block forgets every menu's lit and
 * greyed items (kq_menu_forget_all). kq_dlg_block_* count opens, closes and depth per
 * kind (0 menu, 1 message) since the last reset. */
KQ_EXPORT int32_t DLM_menu_setblock(int32_t block);
KQ_EXPORT int32_t DLM_menu_endblock(int32_t block);
KQ_EXPORT int32_t DLM_msg_setblock(int32_t block);
KQ_EXPORT int32_t DLM_msg_endblock(int32_t block);
KQ_EXPORT int32_t kq_dlg_block_opens(int32_t which);
KQ_EXPORT int32_t kq_dlg_block_closes(int32_t which);
KQ_EXPORT int32_t kq_dlg_block_depth(int32_t which);
/* The innermost open block of a kind (0 menu, 1 message), 0 when none is open: the
 * block whose menus a window shows. */
KQ_EXPORT int32_t kq_dlg_block_current(int32_t which);
KQ_EXPORT void kq_dlg_blocks_reset(void);
KQ_EXPORT void kq_menu_forget_all(void);
/* Clears the field of a message of the current block. */
KQ_EXPORT int32_t DLM_msg_clrfld(int32_t number);
/* Key-ins of the last attention (kind 3; anything else reads nothing): up to max
 * finite numbers separated by commas or blanks (count read; nan and inf are no value),
 * whole numbers, the text cut to max bytes (length -1 when none), one angle in degrees
 * (status 0 read, 1 none: rad and deg kept). */
KQ_EXPORT int32_t DLM_attn_keydbl(int32_t max, int32_t* count, double* values);
KQ_EXPORT int32_t DLM_attn_keyint(int32_t max, int32_t* count, int32_t* values);
KQ_EXPORT int32_t DLM_attn_keychar(int32_t max, int32_t* length, char* buffer);
KQ_EXPORT int32_t DLM_attn_keyang(double* rad, double* deg, int32_t* status);
KQ_EXPORT int32_t DLM_attn_edttxt(int32_t length, const char* text);
KQ_EXPORT int32_t DLM_attn_keytext(int32_t max, int32_t* length, char* buffer);
/* Menu-bar events: the callback is called with the record later, when the host drains
 * the queue from its loop (kq_mbar_run_events gives the number run). The record stays
 * the caller's: it must outlive the queue entry (a static record). */
typedef int32_t (*kq_mbar_callback)(int32_t* record);
KQ_EXPORT int32_t DLM_mbar_fkevent(kq_mbar_callback callback, int32_t* record);
KQ_EXPORT int32_t kq_mbar_pending(void);
KQ_EXPORT int32_t kq_mbar_run_events(void);
KQ_EXPORT void kq_mbar_clear(void);

/* The lit and greyed items of a menu (-1 the current) as text; 1 when it has none. */
KQ_EXPORT int32_t kq_menu_describe(int32_t menu, char* out, int32_t size);
/* A fresh start for a test: clears the trace, the attentions, the dialog answers,
 * the lit menu items and the pop-up windows (kq_pop_reset). */
KQ_EXPORT void kq_dialogue_reset(void);

#endif
