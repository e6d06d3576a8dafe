// Calls of other libraries that cut and paste ask (outside_calls.cpp).
#ifndef KQ_CTPST_OUTSIDE_CALLS_H
#define KQ_CTPST_OUTSIDE_CALLS_H

#include <cstdint>

namespace ctpst::outside {
int32_t composite_mode();
int32_t pattern_number(const int32_t* hatch);
int32_t pattern_check(int32_t number);  // 0: the drawing-defined pattern is usable
int32_t text_class(int32_t sgt);
int32_t inherit(int32_t which);
int32_t nesting_refused(int32_t depth);
int32_t detail_count_check(int32_t count);  // 11: too many details
}  // namespace ctpst::outside

#endif
