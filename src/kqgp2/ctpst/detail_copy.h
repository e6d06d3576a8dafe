// Detail and ditto copy of the paste (detail_copy.cpp).
#ifndef KQ_CTPST_DETAIL_COPY_H
#define KQ_CTPST_DETAIL_COPY_H

#include <cstdint>
#include <vector>

namespace ctpst {
int32_t gather_details(const int32_t* ditto, std::vector<int32_t>* list);
// Entry i of positions and numbers belongs to details[i]; after a failure both may be shorter than
// details.
int32_t copy_details(const std::vector<int32_t>& details, int32_t cut, int32_t active,
                     std::vector<int32_t>* positions, std::vector<int32_t>* numbers);
// Matches by index, so pass the lists in copy_details order; dittos naming an unlisted detail stay
// unchanged.
void renumber_inside(const std::vector<int32_t>& details, const std::vector<int32_t>& positions,
                     int32_t active);
}  // namespace ctpst

#endif
