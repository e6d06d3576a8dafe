// A small current model for the record tests: header and data areas in the layout of
// the model areas (12-word headers at 1, 13, 25, ...; data blocks of length + 2 words
// with the owner's position in the second word), addressed through MD4H and MD4D, and
// the element queries the transfer buffer makes on it. Also the answers of the style,
// width, hidden-line, filing and pattern queries, set per test.
#ifndef KQ_TESTS_KQMLT_TRANS_MODEL_FAKES_H
#define KQ_TESTS_KQMLT_TRANS_MODEL_FAKES_H

#include <cstdint>
#include <map>
#include <vector>

namespace fakes {

struct Model {
  int32_t number = 1;
  std::vector<int32_t> header;  // 1-based word i at header[i - 1]
  std::vector<int32_t> data;
  std::map<int32_t, int32_t> set_ptr;  // header position -> set record index

  // Adds an element with `words` data words; returns its header position.
  int32_t add(int32_t gt, int32_t sgt, int32_t lw, const std::vector<int32_t>& words);
  // Adds a raw record of `words` at the end of the data area; returns its index.
  int32_t add_record(const std::vector<int32_t>& words);
  // Makes this model the current one (base words and capacities).
  void make_current();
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
