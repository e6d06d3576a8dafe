// The source model of the record tests, made through the model table and the element
// store: elements with data, named sets with members, attribute elements. Also the
// answers of the style, width, hidden-line, filing and pattern queries, which no layer
// provides yet, set per test.
#ifndef KQ_TESTS_KQMLT_TRANS_MODEL_FAKES_H
#define KQ_TESTS_KQMLT_TRANS_MODEL_FAKES_H

#include <cstdint>
#include <vector>

namespace fakes {

struct Model {
  int32_t number = 0;

  Model();   // opens a model, makes it current, targets its top level
  ~Model();  // closes it

  // An element with `words` data words; returns its header position.
  int32_t add(int32_t gt, int32_t sgt, int32_t lw, const std::vector<int32_t>& words);
  int32_t add_set(int32_t gt, int32_t sgt);
  void add_member(int32_t set, int32_t element);
  int32_t add_attribute(int32_t owner, int32_t number, const char* text);
  // The used words of the header and data areas (for before-and-after comparison).
  std::vector<int32_t> header_words() const;
  std::vector<int32_t> data_words() const;
};

struct Answers {
  int32_t style = 0;
  double scale = 0.0;
  bool style_ok = false;
  int32_t width_kind = 0, width_third = 0;
  double width = 0.0;
  bool width_ok = false;
  int32_t sub5101_len = -1;  // < 0: no 5101 record
  int32_t hdinf_value = 0;   // returned by the hidden-line query
  bool composite = false;
  bool importing = false;
  int32_t pattern = 0;
  int32_t pattern_def = 0;   // header position of the definition element, 0 none
};

Answers& answers();

}  // namespace fakes

#endif
