// KQPARTS1 inside: the tree windows 67 and 69 and their mode handlers.
#ifndef KQ_SRC_KQPARTS1_TREES_TREE_WINDOWS_H
#define KQ_SRC_KQPARTS1_TREES_TREE_WINDOWS_H

#include <cstdint>

#include "src/kqparts1/pop/pop_window.h"

// Declares the handlers that open, run and clean up windows 67 and 69, and the select and search
// functions their notify loops call by mode. A create handler must have filled the list before its
// notify handler runs. Handlers and mode functions alike report through *signal and leave the
// chosen part in the request.
int32_t PARTS_POP_create_treewin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_treewin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
void PARTS_POP_cleanup_treewin(PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_create_treeimpwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_treeimpwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);

int32_t PARTS_POP_active_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_impapl_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_impglb_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
// The search functions open a nested search window. Their mask argument is not used, and a return
// of 0 need not mean failure: active_srhparts gives nothing else, so callers must look at *signal.
int32_t PARTS_POP_active_srhparts(int32_t* signal, int32_t mask, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_impapl_srhparts(int32_t* signal, int32_t mask, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_impglb_srhparts(int32_t* signal, int32_t mask, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_export_srhparts(int32_t* signal, int32_t mask, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_assoc_srhparts(int32_t* signal, int32_t mask, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_table_srhparts(int32_t* signal, int32_t mask, PARTS_POP_REQUEST* request);
// Forgets window 69's copy of its last page (tests).
void PARTS_POP_forget_kept_page();

#endif
