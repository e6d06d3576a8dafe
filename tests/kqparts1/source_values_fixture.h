// The parts source drawing values (globals 1-4, 6, 17-19) saved by a test fixture and
// put back after it, since later tests read them.
#ifndef KQ_TESTS_KQPARTS1_SOURCE_VALUES_FIXTURE_H
#define KQ_TESTS_KQPARTS1_SOURCE_VALUES_FIXTURE_H

#include <cstdint>

#include "kq/kqparts1.h"

namespace kqtest {

class SavedSourceValues {
 public:
  SavedSourceValues() {
    for (int i = 0; i < kCount; ++i) C_parts_paglval(31, kValues[i], saved_[i]);
  }
  ~SavedSourceValues() {
    for (int i = 0; i < kCount; ++i) C_parts_paglval(21, kValues[i], saved_[i]);
  }

 private:
  static constexpr int kCount = 8;
  static constexpr int32_t kValues[kCount] = {1, 2, 3, 4, 6, 17, 18, 19};
  char saved_[kCount][256] = {};
};

}  // namespace kqtest

#endif
