// Positions of the elements a paste made, by their position in the cut model: a
// composite curve of a pasted dimension names the copy of the element it referred to.
#ifndef KQ_CTPST_COPY_MAP_H
#define KQ_CTPST_COPY_MAP_H

#include <cstdint>

namespace ctpst {
void map_clear();
void map_put(int32_t cut_pos, int32_t new_pos);
int32_t map_get(int32_t cut_pos);  // 0 none
}  // namespace ctpst

#endif
