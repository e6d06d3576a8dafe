// The erasure of the temporary work elements of the current model.
//
//   C_mgers_tmpers   erases every element carrying the boundary work bit (traversal
//                    class 8: hidden region copies, outline polylines, markers) but the
//                    boundary copies the boundary registry still names (BOUND2)
//
// The registry's copies stay because the boundary display and its discard still name
// them; everything else with the bit is work a computation left behind, which later
// computations must not meet.
#include <algorithm>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "platform/store/store_internal.h"

using namespace kqs;

KQ_EXPORT int32_t C_mgers_tmpers(void) {
  const int32_t m = kq::bw(MD, 2);
  if (!model_loaded(m)) return kBadPointer;
  std::vector<int32_t> kept;
  const int32_t pairs = std::clamp<int32_t>(BOUND2.count, 0, 5000);
  for (int32_t i = 0; i < pairs; ++i)
    if (BOUND2.copy[i][0] == m && BOUND2.copy[i][1] != 0) kept.push_back(BOUND2.copy[i][1]);
  std::sort(kept.begin(), kept.end());
  std::vector<int32_t> work;
  const int32_t end = mword(m, kMHeaderEnd);
  for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords)
    if ((H(m, p + kHStat) & (kStLive | kStBndWork)) == (kStLive | kStBndWork) &&
        !std::binary_search(kept.begin(), kept.end(), p))
      work.push_back(p);
  for (int32_t p : work) {
    const int32_t e[2] = {m, p};
    int32_t st = kOk;
    if (live_at(m, p)) C_mgers_erasee(e, &st);  // an owner erased before took it along
  }
  return kOk;
}
