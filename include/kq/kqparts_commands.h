/*
 * kqparts_commands.h - the parts commands of KQPARTS1: the parts entry and its state
 * probe, menu greying, the active part, the parts tree step and menu-bar navigation.
 */
#ifndef KQ_KQPARTS_COMMANDS_H
#define KQ_KQPARTS_COMMANDS_H

#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_core.h"

extern "C" {
// The command entry: always 1.
KQ_EXPORT int32_t C_parts_mainpa(void);
KQ_EXPORT void C_parts_postproc(const int32_t* container, int32_t* exists, int32_t* canpick, int32_t* pm2,
                                int32_t* pm1);
KQ_EXPORT int32_t C_parts_paatnkey(int32_t mask);
KQ_EXPORT void C_parts_ckattn(int32_t mask, int32_t kind);

KQ_EXPORT void C_parts_dsblmenu(int32_t menu);
KQ_EXPORT void C_parts_dsblmbar(void);
KQ_EXPORT void C_parts_graymenu(int32_t op, int32_t field, int32_t item);

KQ_EXPORT int32_t C_parts_stactive(int32_t mode, int32_t* part_element);
KQ_EXPORT int32_t C_parts_partact(int32_t how, int32_t mode, int32_t* part_element);
KQ_EXPORT void C_parts_exitpmod(void);
KQ_EXPORT void C_parts_rmpartmd(int32_t mode);
KQ_EXPORT void C_parts_reflectp(int32_t op, int32_t repaint);

KQ_EXPORT int32_t C_parts_mntree(int32_t activate, int32_t tree_mode, int32_t field, int32_t item,
                                 uint32_t* message, int32_t* part_element);
KQ_EXPORT int32_t C_parts_mbchoose(int32_t option);
// The Z-value step of a part: a keyed number replaces the part's Z value, YES ends (0);
// 6 after a write failure, 25 for what is not a live part element, else the ending
// attention kind (5 for another menu item, 6).
KQ_EXPORT int32_t C_parts_mnheight(const int32_t* part_element, int32_t field, int32_t item, uint32_t* message);

// Refreshes global parts from their library drawings: mode 1 with the part id line and
// a repaint, 2 silent; scope 1 every outermost global part of model, 2 the global part
// header given, 3 the global parts directly inside it (reference read only for scope 3:
// its drawing is the model itself). 0; 10 bad mode or scope; -1 not a global part
// header or the refresh failed (put back); 212; 100 or 261 from the part transfer.
KQ_EXPORT int32_t C_parts_initpart(int32_t mode, int32_t scope, int32_t model, const int32_t* header,
                                   PartsRefIndex reference);

// Test and host resets of the commands' process statics.
KQ_EXPORT void kq_parts_commands_reset(void);
}

#endif
