// What files of the utilities' stand-in share inside it (not exported).
#ifndef KQ_PLATFORM_UTIL_UTIL_INTERNAL_H
#define KQ_PLATFORM_UTIL_UTIL_INTERNAL_H

#include <cstdint>

// The group lists' chain is given back (every chunk after the first): the lists start
// empty (group_lists.cpp; the chain's release calls it, group_chain.cpp).
void kq_group_lists_forget();

// The constraint element of a parametric dimension, its driven line (parametric_parts.cpp;
// C_pdu_tstpcs type 3031 asks it, parametric_marks.cpp): 0 and the element, -1 none.
int32_t kq_pd_constraint(const int32_t* dim, int32_t* constraint);

#endif
