// KQPARTS1 inside: the parts status lines (operation 21 show, 11 clear).
#ifndef KQ_SRC_KQPARTS1_PARTS_STATUS_LINES_H
#define KQ_SRC_KQPARTS1_PARTS_STATUS_LINES_H

#include <cstdint>

int32_t C_parts_msgactid(int32_t operation, const int32_t* element);
int32_t C_parts_msgid(int32_t operation, const int32_t* element);
int32_t C_parts_msgid3(int32_t operation, const int32_t* element);
int32_t C_parts_msgvolgu(int32_t operation);
int32_t C_parts_msgdwg(int32_t operation, const char* drawing);
int32_t C_parts_msgwild(int32_t operation, const char* drawing);
// Refreshes the first message line (view and axis, or detail) and the parts mode line.
int32_t C_parts_msg1stln(void);

#endif
