// KQPARTS1 inside: the handlers and helpers of the library list (65), the sort window
// (75), the view list (72) and the bill-of-materials windows (100-103), and the table
// of the windows built in (PARTS_POP_builtin_kind).
#ifndef KQ_SRC_KQPARTS1_LISTS_LIST_WINDOWS_H
#define KQ_SRC_KQPARTS1_LISTS_LIST_WINDOWS_H

#include <cstdint>

#include "src/kqparts1/pop/pop_window.h"

// Places an unmapped window's frame by its record's position code; 1, or 0 and 27.
int32_t PARTS_POP_place(int32_t* signal, const PARTS_POP_WINFO& record);

int32_t PARTS_POP_create_libwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_libwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
void PARTS_POP_cleanup_libwin(PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_create_sortwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_sortwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_create_viewwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_viewwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);

int32_t PARTS_POP_list_lib(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_sort_list(int32_t* signal, int32_t window, int32_t list, int32_t order);
int32_t PARTS_POP_is_sort_available();
int32_t PARTS_POP_is_internal_pos(int32_t line);
int32_t PARTS_POP_compare_atoz(const char* a, const char* b);
int32_t PARTS_POP_compare_ztoa(const char* a, const char* b);
int32_t PARTS_POP_set_sellib(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_list_view(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_set_selview(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
// Frees the held library list (no list held afterwards).
void PARTS_POP_free_liblist();

// ---- the bill-of-materials windows ----
int32_t PARTS_POP_create_bomwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_bomwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
void PARTS_POP_cleanup_bomwin(PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_create_bomoutwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_bomoutwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_create_bomformwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_bomformwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_create_bominfowin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_bominfowin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
void PARTS_POP_change_menu(int32_t window, int32_t button, int32_t* current);
int32_t PARTS_POP_list_bomformat(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
// The format record number (1-based) of the cache; null and signal 5 outside it.
const unsigned char* PARTS_POP_get_bomformat(int32_t* signal, int32_t number);
int32_t PARTS_POP_change_bomformat(int32_t* signal, int32_t window, int32_t list);
int32_t PARTS_POP_set_bominfo(int32_t* signal, int32_t window, PARTS_POP_REQUEST* request);
// The width of one column of the information lines: the longest title, at least 9, + 2.
int32_t PARTS_POP_calc_itemsize(const unsigned char* format);
// Forgets the cached formats (a fresh library, for tests).
void PARTS_POP_forget_bomformats();

#endif
