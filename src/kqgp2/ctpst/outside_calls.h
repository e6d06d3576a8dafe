// Calls of other libraries that cut and paste ask (outside_calls.cpp).
#ifndef KQ_CTPST_OUTSIDE_CALLS_H
#define KQ_CTPST_OUTSIDE_CALLS_H

#include <cstdint>

namespace ctpst::outside {
int32_t composite_mode();
int32_t pattern_number(const int32_t* hatch);
// 0: the drawing-defined pattern is usable; definition receives its pattern element.
int32_t pattern_check(int32_t number, int32_t* definition = nullptr);
int32_t text_class(int32_t sgt);
int32_t inherit(int32_t which);
int32_t nesting_refused(int32_t depth);
int32_t detail_count_check(int32_t count);  // 11: too many details

// Hatch patterns: a user pattern block made from a definition's words (3: a pattern of
// that name exists already), the number a name has in the current model (3: found),
// whether a system pattern needs a pattern element (non-zero), its block and element.
int32_t make_user_block(int32_t words, const int32_t* data, const char* name, int32_t* block);
int32_t pattern_by_new_name(const char* name, int32_t* number);
int32_t pattern_by_name(const char* name, int32_t* number);
int32_t system_pattern_needed(int32_t number);
int32_t system_block(int32_t number, int32_t* block);  // words in block
void store_pattern(const int32_t* block, int32_t words, int32_t* element);

// Line style and width: 0 when read or set.
int32_t get_style(const int32_t* e, int32_t* style, double* scale);
int32_t set_style(const int32_t* e, int32_t style, double scale);
int32_t get_width(const int32_t* e, int32_t* code, int32_t* third, double* first);
int32_t set_width(const int32_t* e, int32_t code, int32_t third, double first);

// The text of an annotation: split (status 0) and written back.
struct TextSplit {
  int32_t a = 0, c = 0, n = 0;
  double layout[16] = {};
  char text[1024] = {};
};
int32_t split_text(const int32_t* annotation, TextSplit* t);
int32_t rewrite_text(const int32_t* annotation, TextSplit* t);

// Dimensions: the dimension type of an annotation, the fix after a copy.
int32_t dimension_type(const int32_t* annotation);
void dimension_fix(const int32_t* annotation);

// Hidden-line records (composite-file mode).
int32_t hidden_length(const int32_t* e, int32_t* length);
int32_t hidden_get(const int32_t* e, int32_t* pairs);
int32_t hidden_set(const int32_t* e, int32_t count, const int32_t* pairs);
int32_t hidden_style(int32_t model);
int32_t set_hidden_style(int32_t style);

// The composite file's detail table: 0 when the entry exists.
int32_t detail_table_get(int32_t op, int32_t* pair, int32_t* a, int32_t* b);
int32_t detail_table_set(int32_t op, int32_t* pair, int32_t* a, int32_t n);
}  // namespace ctpst::outside

#endif
