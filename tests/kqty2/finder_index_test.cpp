// The finder asking the store's extent index for what lies near its ray and near the
// current element gives what a walk of every element gives: on random drawings of
// every element kind (with erased elements, two models in the setting or the current
// model alone, several masks and tolerances), the ray's candidates, the traced loop
// and the result code are the same with the index as without it, and the marks left
// agree wherever the indexed search marked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "src/kqty2/abf/nearby.h"
#include "tests/kqty2/finder_fixture.h"

using namespace kqtest;

namespace {

class FinderIndex : public FinderTest {
 protected:
  void TearDown() override {
    kq::abf::use_extent_index(true);
    FinderTest::TearDown();
  }
};

struct Outcome {
  int32_t candidates = 0;
  std::vector<abf_st> table;
  int32_t rc = 0;
  std::vector<char> results;
  std::vector<int32_t> marks;
};

bool same_table(const std::vector<abf_st>& a, const std::vector<abf_st>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(abf_st)) == 0);
}

// A random drawing in [0, 100]: walls across the plan (rooms), random lines, circles and
// arcs, polylines, splines and multi-lines; a few erased again.
std::vector<El> drawing(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 100), r(2, 15), a(0, 6.283185307179586);
  std::vector<El> made;
  for (int i = 1; i < 4; ++i) {
    const double at = 25.0 * i + u(rng) / 20;
    made.push_back(make_line(0, at, 100, at));
    made.push_back(make_line(at, 0, at, 100));
  }
  made.push_back(make_line(0, 0, 100, 0));
  made.push_back(make_line(100, 0, 100, 100));
  made.push_back(make_line(100, 100, 0, 100));
  made.push_back(make_line(0, 100, 0, 0));
  for (int i = 0; i < 14; ++i) made.push_back(make_line(u(rng), u(rng), u(rng), u(rng)));
  for (int i = 0; i < 4; ++i) {
    const double a1 = a(rng);
    made.push_back(i % 2 == 0 ? make_circle(u(rng), u(rng), r(rng)) : make_circle(u(rng), u(rng), r(rng), a1, a1 + 2));
  }
  for (int i = 0; i < 2; ++i) {
    const double x = u(rng), y = u(rng);
    made.push_back(make_polyline({x, y, x + r(rng), y, x + r(rng), y + r(rng), x, y + r(rng)}));
    made.push_back(make_spline({x, y + 5, x + 10, y + r(rng), x + 20, y - 3, x + 25, y + 8}));
    made.push_back(make_doubles(21, {3, u(rng), u(rng), u(rng), u(rng), u(rng), u(rng)}));
  }
  for (int i = 0; i < 3; ++i) {
    const size_t k = std::uniform_int_distribution<size_t>(8, made.size() - 1)(rng);
    int32_t st = 1;
    C_mgers_erasee(made[k].ep(), &st);
  }
  return made;
}

}  // namespace

TEST_F(FinderIndex, AnswersEqualAWalkOfEveryElement) {
  std::mt19937 rng(5121);
  std::uniform_real_distribution<double> u(0, 100);
  BOUND.w[11072] = 1;
  BOUND.w[11073] = 0;
  IUEKQ.w[0] = 1;
  std::vector<char> buffer(500 * 88);
  const int32_t masks[] = {0x1F07, 0x1F01, 0x3FF07, 0x1F03};
  int loops = 0, none = 0;
  for (int round = 0; round < 36; ++round) {
    reset_model_state();
    model_ = open_model();
    std::vector<El> all = drawing(rng);
    // Every third round a second model in the setting, walked first; every fourth the
    // current model alone (function key 7); one round in five a coarser tolerance.
    std::vector<int32_t> setting = {model_};
    if (round % 3 == 1) {
      const int32_t second = open_model();
      std::vector<El> more = drawing(rng);
      all.insert(all.end(), more.begin(), more.end());
      setting.insert(setting.begin(), second);
      C_mltmi_micrnt(model_);
    }
    walk_models(setting);
    kq_attn_set_pfk(round % 4 == 3 ? 7 : 0);
    if (round % 5 == 4) UNITS.lentol = 0.05;
    for (int k = 0; k < 6; ++k) {
      const double p[2] = {u(rng), u(rng)};
      const int32_t mask = masks[(round + k) % 4];
      Outcome o[2];
      for (int with_index = 0; with_index < 2; ++with_index) {
        kq::abf::use_extent_index(with_index == 1);
        C_abf_sttrvs(mask & 7);
        Outcome& w = o[with_index];
        w.table = search(p[0], p[1], mask);
        w.candidates = rc_;
        w.rc = C_abf_AutBndry(p, static_cast<uint32_t>(buffer.size()), buffer.data(), mask);
        if (w.rc > 0) w.results.assign(buffer.begin(), buffer.begin() + 56 * w.rc);
        for (const El& e : all) w.marks.push_back(C_mgqry_getwork(e.ep()));
      }
      SCOPED_TRACE(testing::Message() << "round " << round << " point " << p[0] << " " << p[1]);
      EXPECT_EQ(o[1].candidates, o[0].candidates);
      EXPECT_TRUE(same_table(o[1].table, o[0].table));
      ASSERT_EQ(o[1].rc, o[0].rc);
      EXPECT_EQ(o[1].results, o[0].results);
      // The finder marks only what it looks at (the elements near its ray and near each
      // step): with the index an element is unmarked or carries the mark the walk of
      // every element gives it, and every piece of the loop is marked.
      ASSERT_EQ(o[1].marks.size(), o[0].marks.size());
      for (size_t k = 0; k < o[1].marks.size(); ++k)
        EXPECT_TRUE(o[1].marks[k] == 0 || o[1].marks[k] == o[0].marks[k]) << "element " << k;
      for (int32_t i = 0; i < o[1].rc; ++i) {
        int32_t src[2];
        std::memcpy(src, o[1].results.data() + 56 * i, sizeof src);
        EXPECT_NE(C_mgqry_getwork(src), 0) << "piece " << i;
      }
      (o[0].rc > 0 ? loops : none)++;
    }
    UNITS.lentol = units_.lentol;
  }
  // The drawings give both outcomes often.
  EXPECT_GT(loops, 40);
  EXPECT_GT(none, 10);
}
