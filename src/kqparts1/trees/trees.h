// KQPARTS1 inside: the description window (66), the key rows and layouts it shares
// with the search windows (68, 70), the import search (70) and its hits file, the
// part choice rules of the tree window, and the tree list filling. Hidden functions
// of the library.
#ifndef KQ_SRC_KQPARTS1_TREES_TREES_H
#define KQ_SRC_KQPARTS1_TREES_TREES_H

#include <cstdint>

#include "kq/kqparts_core.h"
#include "src/kqparts1/pop/pop_window.h"

// One entry of a layout list (20-byte payload): an object and its rectangle.
struct PARTS_POP_PLACE {
  int32_t object, x, y, w, h;
};

// Key texts of the search windows: the part id key, then one text per field.
using PARTS_POP_KEYS = char[21][257];

// ---- description window and layouts ----
int32_t PARTS_POP_create_descwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_descwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_set_desc(int32_t* signal, int32_t window, int32_t n, const PartsLibrary* library,
                           PARTS_POP_REQUEST* request);
// 0x0FFFFFFF when the first length characters are blanks; else cuts the text after
// its last non-blank character and gives 0.
int32_t PARTS_POP_check_allspace(char* text, int32_t length);
// Deletes the copied rows 1..count of window 66, 68 or 70.
int32_t PARTS_POP_delete_attribfld(int32_t* signal, int32_t window, int32_t count);
// Copies rows 1..n-1 of a form window from its row 0 (key-in field key, title 2).
int32_t PARTS_POP_copy_rows(int32_t* signal, int32_t window, int32_t key, int32_t n);
// The styles: rows in one, two or three columns, and the window's other objects.
PARTS_POP_LIST* PARTS_POP_layout_desc_style1(int32_t* signal, int32_t window, int32_t n, int32_t* width,
                                             int32_t* height);
PARTS_POP_LIST* PARTS_POP_layout_desc_style2(int32_t* signal, int32_t window, int32_t n, int32_t* width,
                                             int32_t* height);
PARTS_POP_LIST* PARTS_POP_layout_desc_style3(int32_t* signal, int32_t window, int32_t n, int32_t* width,
                                             int32_t* height);
// The style a form window takes: 1 when multi-column is not allowed or n < 8, 2 for
// 8..14 rows, 3 from 15.
int32_t PARTS_POP_layout_style(bool multi, int32_t n);
// Lays out window's rows in the style and places its frame by the record's position
// code; 1, or 0 with signal 27 (or the style's signal).
int32_t PARTS_POP_layout_window(int32_t* signal, const PARTS_POP_WINFO& record, int32_t style);
// The window layouts (single: the rows stand in one column).
PARTS_POP_LIST* PARTS_POP_layout_desc(int32_t* signal, int32_t width, int32_t rows_bottom, int32_t n, int32_t* out_w,
                                      int32_t* out_h, PARTS_POP_LIST* list, bool single);
PARTS_POP_LIST* PARTS_POP_layout_srch(int32_t* signal, int32_t width, int32_t rows_bottom, int32_t n, int32_t* out_w,
                                      int32_t* out_h, PARTS_POP_LIST* list, bool single);
PARTS_POP_LIST* PARTS_POP_layout_srchimp(int32_t* signal, int32_t width, int32_t rows_bottom, int32_t n,
                                         int32_t* out_w, int32_t* out_h, PARTS_POP_LIST* list, bool single);
// Forgets the home positions of the search windows' objects (tests).
void PARTS_POP_forget_homes();

// ---- key rows of the search windows ----
int32_t PARTS_POP_set_srch(int32_t* signal, int32_t window, int32_t n, const PartsLibrary* library,
                           PARTS_POP_REQUEST* request);
int32_t PARTS_POP_set_srchimp(int32_t* signal, int32_t window, int32_t n, const PartsLibrary* library,
                              PARTS_POP_REQUEST* request);
int32_t PARTS_POP_get_descfield(int32_t* signal, const PARTS_POP_WINFO& record, const PartsDescription& description,
                                PARTS_POP_KEYS* keys);
int32_t PARTS_POP_alloc_srchfield(int32_t operation, const PartsLibrary& library, int32_t n, PARTS_POP_KEYS* keys);

// ---- import search (window 70) ----
int32_t PARTS_POP_create_srchimpwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_srchimpwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
// match 1 when the item (344 bytes) matches the keys, else 0.
void PARTS_POP_srhexec_search(const unsigned char* item, const PartsDescription& description, int32_t n,
                              const PARTS_POP_KEYS* keys, int32_t* match);
void PARTS_POP_srhexec_rmfile(int32_t handle, const char* name);
PARTS_POP_LIST* PARTS_POP_impapl_srhexec(int32_t* signal, int32_t window, int32_t list, int32_t n,
                                         PartsDescription description, const PARTS_POP_KEYS* keys, int32_t* hits);
PARTS_POP_LIST* PARTS_POP_impglb_srhexec(int32_t* signal, int32_t window, int32_t list, int32_t n,
                                         PartsDescription description, const PARTS_POP_KEYS* keys, int32_t* hits);
int32_t PARTS_POP_impapl_selresult(int32_t* signal, int32_t window, int32_t list, PARTS_POP_LIST* results,
                                   PARTS_POP_REQUEST* request);
int32_t PARTS_POP_impglb_selresult(int32_t* signal, int32_t window, int32_t list, PARTS_POP_LIST* results,
                                   PARTS_POP_REQUEST* request);

// The window handlers this folder builds, by window number (null members for others).
PARTS_POP_KIND PARTS_POP_trees_kind(int32_t id);

#endif
