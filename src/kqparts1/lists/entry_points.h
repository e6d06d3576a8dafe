// KQPARTS1 inside: the window entry points shared between the library's own files
// (the exported ones are in kq/kqparts_windows.h).
#ifndef KQ_SRC_KQPARTS1_LISTS_ENTRY_POINTS_H
#define KQ_SRC_KQPARTS1_LISTS_ENTRY_POINTS_H

#include <cstdint>

#include "kq/kqparts_core.h"
#include "kq/kqparts_windows.h"

int32_t C_parts_treemdl(int32_t mode, const int32_t* start, int32_t* element, PartsPartId* id);
int32_t C_parts_treeapl(int32_t mode, int32_t* element, PartsPartId* id);
int32_t C_parts_treeglb(int32_t mode, PartsPartId* id);
int32_t C_parts_dspdesc(const int32_t* element);
int32_t C_parts_dspdescd(const int32_t* element);
int32_t C_parts_dspdraw(int32_t kind, int32_t volume, const char* group, const char* user, const char* id,
                        PartsPartId part_id, int32_t previewed, int32_t* element, int32_t* model);
int32_t C_parts_dspsrch(int32_t mode, int32_t* element, PartsPartId* out);
// The hook the running tree or description window was given (PARTSC3 word 6 says
// whether one is set).
PartsAttentionHook kq_parts_attention_hook();

#endif
