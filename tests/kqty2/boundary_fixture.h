// Fixture of the boundary library's tests: a model with the curve builders, and the
// tolerance blocks put back after every test.
#ifndef KQ_TESTS_KQTY2_BOUNDARY_FIXTURE_H
#define KQ_TESTS_KQTY2_BOUNDARY_FIXTURE_H

#include <cstring>

#include "kq/kqty2.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "tests/platform_curves/curve_fixture.h"

namespace kqtest {

class BoundaryTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    std::memcpy(&units_, &UNITS, sizeof units_);
    std::memcpy(&pf3_, &KQPF3, sizeof pf3_);
    std::memcpy(&hcprm_, &HCPRM, sizeof hcprm_);
    kq_dialogue_reset();
  }
  void TearDown() override {
    std::memcpy(&UNITS, &units_, sizeof units_);
    std::memcpy(&KQPF3, &pf3_, sizeof pf3_);
    std::memcpy(&HCPRM, &hcprm_, sizeof hcprm_);
    kq_attn_set_pfk(0);
    ModelTest::TearDown();
  }
  // A power of two as the base tolerance, so that tolerance boundaries are exact.
  static void exact_tolerance() { UNITS.lentol = 1.0 / 1024; }
  static double ltol() { return UNITS.lentol; }

  kq_blk_UNITS units_{};
  kq_blk_KQPF3 pf3_{};
  kq_blk_HCPRM hcprm_{};
};

}  // namespace kqtest

#endif
