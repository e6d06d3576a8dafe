// The store's table of erased blocks' lengths (position -> length, in pages) against a
// plain hash map under random programs of filings, refilings, look-ups and erasures,
// over positions packed into a few pages and spread over many.
#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/store/block_lengths.h"

namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

Pairs listed(const kqs::BlockLengths& t) {
  Pairs out;
  t.for_each([&](int32_t d, int32_t length) { out.push_back({d, length}); });
  return out;
}

Pairs listed(const std::unordered_map<int32_t, int32_t>& m) {
  Pairs out(m.begin(), m.end());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(StoreBlockLengths, RandomProgramsAgreeWithAHashMap) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const int32_t span = seed % 3 == 0 ? 3000 : seed % 3 == 1 ? 200000 : 5000000;
    std::uniform_int_distribution<int32_t> pos(-2, span), len(1, 40), op(0, 99);
    kqs::BlockLengths t;
    std::unordered_map<int32_t, int32_t> m;
    std::vector<int32_t> seen;
    for (int step = 0; step < 4000; ++step) {
      const int o = op(rng);
      // Half the positions asked about are ones filed before, so erasures and refilings hit.
      int32_t d = !seen.empty() && rng() % 2 ? seen[rng() % seen.size()] : pos(rng);
      if (o < 45) {
        const int32_t l = len(rng);
        t.set(d, l);
        if (d >= 1) {
          m[d] = l;
          seen.push_back(d);
        }
      } else if (o < 75) {
        const bool had = m.erase(d) > 0;
        ASSERT_EQ(t.erase(d), had) << "seed " << seed << " step " << step;
      } else {
        const int32_t* f = t.find(d);
        auto it = m.find(d);
        ASSERT_EQ(f != nullptr, it != m.end()) << "seed " << seed << " step " << step;
        if (f) {
          ASSERT_EQ(*f, it->second);
        }
      }
      ASSERT_EQ(t.size(), m.size());
    }
    EXPECT_EQ(listed(t), listed(m)) << "seed " << seed;
    // Emptied: every page let go, nothing left to list.
    for (auto& [d, l] : Pairs(m.begin(), m.end())) EXPECT_TRUE(t.erase(d));
    EXPECT_EQ(t.size(), 0u);
    EXPECT_TRUE(listed(t).empty());
  }
}

}  // namespace
