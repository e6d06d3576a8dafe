/*
 * ctpst_internal.h - the cut and paste state block CPST and what the cut and paste
 * files share. CPST words (int32, from 0): 63 dtlcnt, 127 symnew, 128 dtlcopy, 129-640
 * brtlst (256 element pointers), 642 dtlpos and 643 dtlnum (0 or 1: the two lists live
 * in this library's storage), 647 cutdflg, 648 cutdtl, 650-653 base (two doubles, byte
 * 2600), 654 count, 655 firstel, 656 lastel.
 */
#ifndef KQ_CTPST_INTERNAL_H
#define KQ_CTPST_INTERNAL_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "kq/blocks.h"

namespace ctpst {

constexpr int kDtlcnt = 63, kSymnew = 127, kDtlcopy = 128, kBrtlst = 129, kBrtlstEntries = 256;
constexpr int kDtlpos = 642, kDtlnum = 643, kCutdflg = 647, kCutdtl = 648, kBaseByte = 2600;
constexpr int kCount = 654, kFirstel = 655, kLastel = 656;
constexpr int32_t kCutMark = -100;

inline int32_t& cw(int i) { return CPST.w[i]; }
inline void get_base(double* xy) { std::memcpy(xy, CPST.b + kBaseByte, 2 * sizeof(double)); }
inline void put_base(const double* xy) { std::memcpy(CPST.b + kBaseByte, xy, 2 * sizeof(double)); }

int32_t cut_key();
int32_t active_model();                 // MD word 3
std::vector<int32_t>& detail_positions();  // the list behind CPST.dtlpos
std::vector<int32_t>& detail_numbers();    // the list behind CPST.dtlnum
void free_detail_lists();
// The positions the last cut marked (in position order) and the cut model they were
// marked in; the paste walks them instead of the whole position range while they
// describe the cut model it finds (same slot, same count, first and last element).
std::vector<int32_t>& cut_positions();
int32_t& cut_positions_model();

}  // namespace ctpst

#endif
