// KQPARTS1 inside: the pop-up drawing areas of the parts windows (popup_drawing.cpp),
// the simple preview window 71 and the hidden-line style window 127
// (hdstyle_window.cpp). Hidden functions of the library.
#ifndef KQ_SRC_KQPARTS1_PREVIEWS_PREVIEWS_H
#define KQ_SRC_KQPARTS1_PREVIEWS_PREVIEWS_H

#include <cstdint>

#include "platform/dialogue/popup.h"
#include "src/kqparts1/pop/pop_window.h"

// ---- the pop-up drawing state (one per process) ----
// Opens it for a model: saves the context, the axis, the traversal setting and the
// classes and gives the model show class 1; nothing when a preview is open already.
void PARTS_POP_start_popdraw(int32_t model);
// Closes it, giving back what the start saved; nothing when none is open.
void PARTS_POP_end_popdraw();
// The previewed model, -1 when no preview is open.
int32_t PARTS_POP_popdraw_model();
// Makes a view of the previewed model active (the saved detail left first); nothing
// when no preview is open.
void PARTS_POP_active_view(const int32_t* view);
// Allocates area (window, object) for model and shows the request's element in it
// (display kind 0 the whole model, any other but 3 a part): 1 with signal 0, or 0 with
// signal 27 (the drawing state closed again, the target back on the drafting window).
int32_t PARTS_POP_alloc_drawing(int32_t* signal, int32_t window, int32_t object, int32_t model, int32_t kind,
                                PARTS_POP_REQUEST* request);
// Prepares the display of a part element or header: its marker element shown and a
// member walk started inside the part; nothing for a hollow or simplified part.
void PARTS_POP_display_parts(const int32_t* element);
// The draw parameters fitting the current walk into 80 per cent of the area (percent
// 100 for a frame); status 0, or 27 with the area's own record (or the default).
kq_pop_drawparms PARTS_POP_fit_winsize(int32_t* status, int32_t window, int32_t object, int32_t percent = 80);
// Clears the area and redraws it (kind 1 or 5 of the redisplay).
void PARTS_POP_redraw_all(int32_t window, int32_t object, int32_t kind, const int32_t* element);

// ---- the full preview's view operations (fullpreview_ops.cpp) ----
// Shows the area's centre (label 1) and scale (label 16); the record read, or centre
// 0, 0 and scale 1 when it cannot be read.
kq_pop_drawparms PARTS_POP_set_sizeinfo(int32_t window, int32_t area);
// The indicated point becomes the centre (text 355 when the parameters fail).
void PARTS_POP_move_operation(int32_t window, int32_t area, const int32_t* view);
// The scale grows by a hundredth of the point's height over the centre; a result of
// zero or below is refused by the area (text 356).
void PARTS_POP_size_operation(int32_t window, int32_t area, const int32_t* view);
// The indicated point and the next one in the area frame the whole area: 0, 10 (an
// event of the window to dispatch) or the attention kind that ended the wait.
int32_t PARTS_POP_frame_operation(int32_t window, int32_t area, const int32_t* view);
// A completed key-in: one number the scale, two the centre (not in size mode; never in
// frame mode); anything else shows 306 and changes nothing. 1 when the view changed.
int32_t PARTS_POP_keyed_view(int32_t window, int32_t area, int32_t keyin, int32_t operation, const int32_t* view);

// ---- windows ----
// Window 73, the full preview, and its parts: the group selection (the attention kind
// that ended it), its box (false when something other than the second corner came:
// kind and detail say what) and fence search, the sub-group's highlight.
PARTS_POP_KIND PARTS_POP_fullpreview_handlers();
int32_t PARTS_POP_create_drawfulwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_drawfulwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_resize_view(int32_t ignored, int32_t window, int32_t object);
void PARTS_POP_set_windata(int32_t window, int32_t area, int32_t keyin, int32_t operation);
void PARTS_POP_change_opflag(int32_t flag);
void PARTS_POP_set_buttonsw(int32_t on, int32_t window, int32_t a, int32_t b);
int32_t PARTS_POP_set_group(int32_t window, int32_t area, PARTS_POP_REQUEST* request);
bool PARTS_POP_reserve_grpbox(int32_t window, int32_t area, int32_t* kind, int32_t* detail);
void PARTS_POP_get_group(int32_t window, int32_t area);
void PARTS_POP_group_ssrtmp(int32_t window, int32_t area, int32_t mode);
int32_t PARTS_POP_create_drawwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_drawwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_resize_draw(int32_t ignored, int32_t window, int32_t object);
int32_t PARTS_POP_set_vmnu(int32_t* signal, int32_t window, int32_t object, int32_t value);
int32_t PARTS_POP_create_hdstylewin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_hdstylewin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
// The hidden-line style of a picture-menu entry (1-8) and back; an entry outside 1
// to 8 gives -1, a style not in the table entry 8.
int32_t PARTS_POP_hdstyle_of_entry(int32_t entry);
int32_t PARTS_POP_entry_of_hdstyle(int32_t style);

// What the preview's description button runs (its administrator code): the
// description window C_parts_dspdescd, or another function a test sets (null: back to
// the description window).
using PARTS_POP_DESCRIBE = int32_t (*)(const int32_t* element);
void PARTS_POP_set_describe(PARTS_POP_DESCRIBE describe);
// Runs it for an element: its administrator code.
int32_t PARTS_POP_run_describe(const int32_t* element);

// ---- parametric value changes ----
// A picked dimension changed by a keyed value (an angle when type[1] is 7), or its
// change undone when it has one: 0, 10 (a push button of the window: the caller
// dispatches it) or the attention kind that ended the wait.
int32_t PARTS_POP_select_dim(int32_t window, int32_t area, const int32_t* dim, const int32_t* type);
// The recomputation and the user's answer (label object shows its texts): 0, 10 (a
// key-in to dispatch as the next change) or another attention kind.
int32_t PARTS_POP_change_pdelem(int32_t window, int32_t object, int32_t list_window);

// A picked parameter text changed by a keyed value, or its change undone: 0 or the
// attention kind that ended the wait; *index the parameter.
int32_t PARTS_POP_select_parm(int32_t window, int32_t area, int32_t list_window, const int32_t* text,
                              int32_t* index);
// The parametric preview's handler state the keyed value reads and changes.
struct PARTS_POP_PDSTATE {
  int32_t list_window = 0;  // 0 when the parameter list is not open
  int32_t index = -1;       // the chosen parameter
  bool pending = false;     // its value is the next key-in
};
// A completed key-in of the preview: 1 a value set (and recorded), 2 a name alone
// (the caller chooses that parameter, s->index set), 0 ignored.
int32_t PARTS_POP_keyed_value(int32_t window, int32_t object, PARTS_POP_PDSTATE* s);

// ---- window 74 ----
int32_t PARTS_POP_create_drawpdwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_drawpdwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_event_pdwin(int32_t* signal, int32_t list_window, int32_t object, int32_t type);
void PARTS_POP_control_window(int32_t window, int32_t area, const int32_t* part);
// Window 74's handlers and clean-up.
PARTS_POP_KIND PARTS_POP_parametric_handlers();

// The handlers and clean-ups of windows 71, 74 and 127 ({null, null, null} for another
// window); the administrator's built-in table (lists/builtin_windows.cpp) asks here.
PARTS_POP_KIND PARTS_POP_builtin_handlers(int32_t id);
// Installs the handlers and clean-ups of windows 71 and 127 (the administrator also
// finds them without it, through PARTS_POP_builtin_handlers).
void PARTS_POP_install_previews();

#endif
