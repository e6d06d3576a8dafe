// KQPARTS1 inside: the model search window (68).
#ifndef KQ_SRC_KQPARTS1_TREES_MODEL_SEARCH_H
#define KQ_SRC_KQPARTS1_TREES_MODEL_SEARCH_H

#include <cstdint>

#include "src/kqparts1/trees/trees.h"

// The window record comes by value, so changes made to it inside stay there; of the parameters,
// signal and request can carry results back.
int32_t PARTS_POP_create_srchwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_notify_srchwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_check_loglist(int32_t* signal, int32_t* line, const int32_t* element);
int32_t PARTS_POP_check_field(int32_t* signal, const PARTS_POP_WINFO& record, const PartsDescription& description);
// keys is laid out as PARTS_POP_get_descfield fills it: row 0 the part id key, row k the key of
// description field k, zero-filled after the text.
int32_t PARTS_POP_search_parts(int32_t* signal, int32_t direction, const PARTS_POP_WINFO& record,
                               const PARTS_POP_KEYS* keys, int32_t* hit, PARTS_POP_REQUEST* request);
// Takes the description, whose entry lengths PARTS_POP_get_descfield cuts typed keys to, instead
// of ready keys.
int32_t PARTS_POP_search_next(int32_t* signal, int32_t* hit, const PARTS_POP_WINFO& record,
                              const PartsDescription& description, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_search_prev(int32_t* signal, int32_t* hit, const PARTS_POP_WINFO& record,
                              const PartsDescription& description, PARTS_POP_REQUEST* request);
// Forgets the logging list and the keys of the last test (a fresh library, tests).
void PARTS_POP_forget_search();

#endif
