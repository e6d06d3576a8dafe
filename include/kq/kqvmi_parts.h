/*
 * kqvmi_parts.h - store calls of the part display and part edits beside the core
 * interface (platform/store/store_parts.cpp): the all-elements walk with the part
 * element holding each element, set unlinking, hidden-line elements and named symbols.
 */
#ifndef KQ_KQVMI_PARTS_H
#define KQ_KQVMI_PARTS_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
// Mode 4, the all-elements walk with the part holding each element: root (model, 0)
// walks the whole model (its top-level elements in position order, each container's
// members after it, each part element's content after it); a part element or a
// container as root walks what lies below it. holder is the part element whose header
// holds the element, (0, 0) for an element in no part (or directly in a container
// root). Start with previous (0, 0); result 1 and current (0, 0) at the end, for
// another mode, a bad root, or a previous element that is not the one the walk handed
// out last. Only elements of the classes in force are handed out; the walk descends
// through every container and part.
KQ_EXPORT int32_t C_mgqry_nextall3(int32_t mode, const int32_t* previous, int32_t* current, int32_t* holder,
                                   const int32_t* root);
// e leaves every set it is a member of; 0, 150 bad pointer, 300 a set refused (member 0).
KQ_EXPORT int32_t C_mgers_erasxx(const int32_t* e, int32_t* status);
// Erases e's hidden-line elements: its components carrying the hidden bit; 0 or 150.
KQ_EXPORT int32_t C_mgers_delhide(const int32_t* e, int32_t* status);
// Erases the named symbols directly in container: symbol elements (2002) carrying an
// attribute element of number KQ_SYMBOL_NAME_NUMBER, kind 0, whose text is the
// 20-character name. 0 some erased, 1 none, 150 bad container.
#define KQ_SYMBOL_NAME_NUMBER 9
KQ_EXPORT int32_t C_meers_delusm(const int32_t* container, const char* name20, int32_t* status);
}

#endif
