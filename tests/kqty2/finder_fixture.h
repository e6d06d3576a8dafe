// Fixture of the finder's tests: models walked in a given order under the traversal
// classes of lines, circles and curves, and a search that reads the candidate table.
#ifndef KQ_TESTS_KQTY2_FINDER_FIXTURE_H
#define KQ_TESTS_KQTY2_FINDER_FIXTURE_H

#include <vector>

#include "kq/md_slot.h"
#include "src/kqty2/abf/start_candidates.h"
#include "tests/kqty2/boundary_fixture.h"

namespace kqtest {

class FinderTest : public BoundaryTest {
 protected:
  void SetUp() override {
    BoundaryTest::SetUp();
    exact_tolerance();
    model_ = open_model();
    walk_models({model_});
    C_mgoper_rsttrv(1);
    C_abf_sttrvs(7);
  }
  void TearDown() override {
    C_mgoper_rsttrv(2);
    BoundaryTest::TearDown();
  }
  // The traversal setting: these models, in this order.
  static void walk_models(const std::vector<int32_t>& models) {
    MIMG1.w[1] = 0;
    MIMG1.w[3] = 2;
    MIMG1.w[4] = static_cast<int32_t>(models.size());
    for (size_t i = 0; i < models.size(); ++i) MIMG1.w[5 + i] = models[i];
  }
  // The ray search from (x, y); the candidates found.
  std::vector<abf_st> search(double x, double y, int32_t mask = 0x1F07) {
    const double p[2] = {x, y};
    abf_st* st = kq::abf::start_table();
    rc_ = C_abf_Srch1st(p, st, mask);
    return std::vector<abf_st>(st, st + (rc_ > 0 ? rc_ : 0));
  }
  static std::vector<double> distances(const std::vector<abf_st>& c) {
    std::vector<double> d;
    for (const auto& s : c) d.push_back(s.dist);
    return d;
  }
  // The display word (header word 11): the low half of the second header word.
  static void set_display(const El& e, int32_t v) {
    int32_t& w = kq_md4h(e.p + 1);
    w = (w & ~0xffff) | (v & 0xffff);
  }
  int32_t model_ = 0;
  int32_t rc_ = 0;
};

}  // namespace kqtest

#endif
