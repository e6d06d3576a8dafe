// The global refresh, the part erasure and the part creation take again the records the
// parts erased in place; the store either visits what it kept at each erase or makes a
// pass over the header area, and random nests refreshed, thinned and refreshed again
// leave the drawing word for word the same both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kq/kqvmi_erased.h"
#include "tests/kqparts1/global_parts_fixture.h"

namespace kqtest {
namespace {

constexpr double kHome[5] = {0, 0, 1, 0, 1};

class GlobalRefreshReuse : public GlobalPartsTest {
 protected:
  // One program: the library drawings and catalogue, a random nest of global and local
  // parts in a view, then refresh, erase some parts, make new ones, refresh again. The
  // drawing's areas after each phase.
  std::vector<std::vector<uint32_t>> program(uint32_t seed) {
    std::mt19937 rng(seed);
    const auto coord = [&]() { return static_cast<double>(std::uniform_int_distribution<int>(-50, 50)(rng)); };
    for (int d = 1; d <= 2; ++d) {
      const std::string dw = "RUS" + std::to_string(d);
      const double a = coord(), b = coord();
      library[dw] = [dw, a, b](GlobalPartsTest& t, const El& v) {
        for (int k = 0; k < 3; ++k) {
          Part p = t.global(v, ("U" + dw.substr(3) + std::to_string(k)).c_str(), "01", kHome);
          C_mecrt_ststoelm(p.h.ep());
          make_line(a + k, b, a + k + 1, b + 2);
          for (int j = 0; j <= k; ++j) make_point(b + j, a);
        }
      };
      for (int k = 0; k < 3; ++k) catalogue(("U" + std::to_string(d) + std::to_string(k)).c_str(), "01", dw.c_str());
    }
    const int32_t m = model();
    const El view = container(3005);
    std::vector<El> owners{view};
    std::vector<Part> parts;
    const auto place = [&](int i) {
      const El owner = owners[std::uniform_int_distribution<size_t>(0, owners.size() - 1)(rng)];
      const double angle = std::uniform_int_distribution<int>(0, 7)(rng) * 0.785398163397448;
      const double pl[5] = {coord(), coord(), std::cos(angle), std::sin(angle), 1.0 + (i % 3)};
      if (rng() % 4 == 0) {  // a local part that holds more parts
        Part l = global(owner, ("L" + std::to_string(i)).c_str(), "01", pl, 10);
        C_mecrt_ststoelm(l.h.ep());
        make_point(1, 1);
        owners.push_back(l.h);
        return;
      }
      const std::string number = "U" + std::to_string(1 + rng() % 2) + std::to_string(rng() % 3);
      Part g = global(owner, number.c_str(), "01", pl);
      C_mecrt_ststoelm(g.h.ep());
      make_circle(0, 0, 3);
      make_point(coord(), coord());
      EXPECT_EQ(C_parts_stzvalue(g.e.ep(), i * 0.5), 0);
      parts.push_back(g);
    };
    for (int i = 0; i < 30; ++i) place(i);
    std::vector<std::vector<uint32_t>> out;
    C_mltmi_miactv(m);
    C_mltmi_micrnt(m);
    EXPECT_EQ(C_parts_initpart(2, 1, m, nullptr, PartsRefIndex{}), 0);
    out.push_back(areas(m));
    for (const Part& p : parts)
      if (rng() % 3 == 0 && C_mgqry_getgt(p.e.ep()) == 2003) {
        C_parts_erasepa(1, p.e.ep());
        int32_t st = 0;
        if (C_mgqry_getgt(p.e.ep()) == 2003) C_mgers_erasee(p.e.ep(), &st);
      }
    out.push_back(areas(m));
    owners.erase(std::remove_if(owners.begin(), owners.end(), [](const El& o) { return C_mgqry_getgt(o.ep()) == 0; }),
                 owners.end());
    if (owners.empty()) owners.push_back(view);
    for (int i = 30; i < 45; ++i) place(i);
    out.push_back(areas(m));
    EXPECT_EQ(C_parts_initpart(2, 1, m, nullptr, PartsRefIndex{}), 0);
    out.push_back(areas(m));
    expect_store_ok(m);
    return out;
  }
};

TEST_F(GlobalRefreshReuse, RefreshedErasedAndRemadeNestsAreTheSameWithTheKeptLinksAsWithTheScan) {
  int32_t from_links = 0;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    kq_store_reuse_scan(1);
    const auto scanned = program(seed);
    ASSERT_EQ(kq_store_reuse_scan(0), 0);
    TearDown();
    SetUp();
    const auto kept = program(seed);
    from_links += kq_store_reuse_scan(0);
    ASSERT_EQ(kept.size(), scanned.size());
    for (size_t phase = 0; phase < kept.size(); ++phase) {
      ASSERT_EQ(kept[phase].size(), scanned[phase].size()) << "phase " << phase;
      const auto diff = std::mismatch(kept[phase].begin(), kept[phase].end(), scanned[phase].begin());
      ASSERT_TRUE(diff.first == kept[phase].end())
          << "phase " << phase << " word " << (diff.first - kept[phase].begin()) << ": " << *diff.first
          << " with the kept links, " << *diff.second << " with the scan";
    }
    TearDown();
    SetUp();
  }
  EXPECT_GT(from_links, 100) << "records erased in place were taken again from the kept links";
}

}  // namespace
}  // namespace kqtest
