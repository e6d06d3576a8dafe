/*
 * ssr.h - the redisplay library stand-in (KQSSR): display defaults that only change
 * what the screen shows; each call is traced as "call NAME(ARGS)" and kept.
 */
#ifndef KQ_PLATFORM_DIALOGUE_SSR_H
#define KQ_PLATFORM_DIALOGUE_SSR_H

#include <stdint.h>

#include "kq/export.h"

KQ_EXPORT int32_t SSR_scnt_ShowPoint(int32_t on);
KQ_EXPORT int32_t SSR_scnt_NoteSize(const double* size);
KQ_EXPORT int32_t SSR_scnt_ToleranceWeight(int32_t weight);

/* Redisplay of one element (kind 5): mode 0 draws it, mode 1 takes it off the screen.
 * Traced as "call SSR_ssr_ssr(KIND, MODE, MODEL, POS)"; out (may be null) gets 0.
 * Result 0, or 1 for another kind or mode (traced too, nothing drawn). */
KQ_EXPORT int32_t SSR_ssr_ssr(int32_t kind, int32_t mode, const int32_t* element, int32_t* out);
/* Kind 1 with mode 0 and a null element redisplays the whole drawing window;
 * SSR_ssr_ClearWindow clears it. Both traced. */
KQ_EXPORT int32_t SSR_ssr_ClearWindow(void);
/* The whole drawing of a model redisplayed under the classes in force (a and b are
 * accepted and traced). While a pop-up drawing area is the drawing target, kinds 1
 * and 5 of SSR_ssr_ssr and this call put what they draw into the area's display list
 * (platform/dialogue/DESIGN.md, "Drawing areas"). */
KQ_EXPORT int32_t SSR_ssr_TraverseSSR(int32_t a, int32_t b, int32_t model);

/* The frame of a text element (type 1000) as four corners (eight doubles, counter-
 * clockwise from the text's position): a text keeps its position (data words 3-6) and
 * its characters (from data word 16, kq/kqut_text.h), so the frame is axis-parallel, as high
 * as the text height of TXTDF (byte 0) and as wide as the characters (TXTDF byte 8)
 * with the gaps between them (byte 16). 0 done, 1 not a live text element of at least
 * sixteen data words (corners untouched). */
KQ_EXPORT int32_t SSR_ssr_GetNoteInfo(const int32_t* text, double* corners);


/* What the drafting window shows has changed: the redisplay calls above, a highlight
 * or its end, a show or blank of an element (the store's display changes), a clear of
 * the window. The one observer, set by the host (a window that draws the model anew),
 * is told of each with its kind; null, the default, tells no one, so sessions and tests
 * run as they always did. The observer must not call back into the libraries: a window
 * only schedules its repaint there. */
#define KQ_DISPLAY_REDISPLAY 1
#define KQ_DISPLAY_HIGHLIGHT 2
#define KQ_DISPLAY_SHOW 3
#define KQ_DISPLAY_CLEAR 4
KQ_EXPORT void kq_display_set_observer(void (*observer)(int32_t what));
KQ_EXPORT void kq_display_changed(int32_t what);

/* Millimetres per pixel of the screen (0.25). */
KQ_EXPORT double SSR_qval_MMPixel(void);
/* Whether control codes of texts are drawn as they stand (1) or not (0): set 0 or 1
 * sets it, any other value only asks; the setting before the call. */
KQ_EXPORT int32_t SSR_qcnt_IgnoreControlCode(int32_t set);

#endif
