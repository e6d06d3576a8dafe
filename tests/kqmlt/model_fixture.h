// Fixture shared by the model-table and store tests: every test starts with no model
// open, the multi-model blocks cleared, the group list back to its first chunk, the
// store context reset and no failure armed; at the end every model is closed and no
// handle may be left behind.
#ifndef KQ_TESTS_MODEL_FIXTURE_H
#define KQ_TESTS_MODEL_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/handle.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "kq/md_slot.h"

namespace kqtest {

constexpr int32_t kLimit = 1 << 22;  // generous area limits in words

inline void close_all_models() {
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
}

// The units per inch the store keeps for a model.
inline double units_of(int32_t model) {
  double upi = 0;
  EXPECT_EQ(kq_store_model_upi(model, &upi), 0);
  return upi;
}

inline void reset_model_state() {
  kq_inject_clear();
  // Slots beyond the limit are reachable again once the limit is back at 1000.
  MD.w[0] = 1000;
  close_all_models();
  std::memset(&MD, 0, sizeof MD);
  MD.w[0] = 1000;
  std::memset(&MODEL, 0, sizeof MODEL);
  std::memset(&V2V3MD, 0, sizeof V2V3MD);
  std::memset(&MIMG1, 0, sizeof MIMG1);
  std::memset(&MIMG3, 0, sizeof MIMG3);
  std::memset(&SYDTA, 0, sizeof SYDTA);
  std::memset(&KQRSTR, 0, sizeof KQRSTR);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  C_mltmi_mistrv(0);
  MODEL.w[18] = MODEL.w[19] = kLimit;
  kq_md_point_base();
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_model_state();
    handles_at_start_ = kq_handle_count();
  }
  void TearDown() override {
    kq_inject_clear();
    MD.w[0] = 1000;
    close_all_models();
    C_group_freechain();
    EXPECT_EQ(kq_handle_count(), handles_at_start_) << "handles left behind";
  }
  // Opens a model with generous limits and makes it current and active.
  int32_t open_model(int32_t hlimit = kLimit, int32_t dlimit = kLimit) {
    int32_t n = C_mltmi_miopen(hlimit, dlimit);
    EXPECT_NE(n, 0);
    C_mltmi_micrnt(n);
    return n;
  }
  uint32_t handles_at_start_ = 0;
};

// Creation helpers on the store (into the store target of the current model).
inline std::vector<int32_t> typerec(int32_t gt, int32_t sgt = 0, int32_t show = 1) {
  return {gt, sgt, show, 0, 0, 0, 0, 0};
}

struct El {
  int32_t m = 0, p = 0;
  const int32_t* ep() const { return &m; }
  int32_t* ep() { return &m; }
};

inline El make_doubles(int32_t gt, std::vector<double> d, int32_t sgt = 0, int32_t* st_out = nullptr) {
  El e;
  int32_t st = -1, scratch = 0;
  auto t = typerec(gt, sgt);
  C_mgcrt_stoelm(t.data(), static_cast<int32_t>(d.size()), d.data(), &scratch, e.ep(), &st);
  if (st_out) *st_out = st;
  return e;
}
inline El make_point(double x, double y) { return make_doubles(1, {x, y}); }
inline El make_line(double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
  double b = dx / len, a = -dy / len;  // direction (b, -a)
  double c = a * x1 + b * y1;
  double u1 = b * x1 - a * y1, u2 = b * x2 - a * y2;
  return make_doubles(2, {a, b, c, u1, u2});
}
inline El make_circle(double cx, double cy, double r, double a1 = 0, double a2 = 6.283185307179586) {
  return make_doubles(3, {cx, cy, r, a1, a2});
}

// Every position a walk step (C_mgqry_nexte, nexte3, ...) hands out from (0, 0) to its end.
inline std::vector<int32_t> walk_positions(int32_t (*step)(const int32_t*, int32_t*)) {
  std::vector<int32_t> seen;
  int32_t prev[2] = {0, 0}, next[2];
  while (step(prev, next) == 0 && next[1] != 0) {
    seen.push_back(next[1]);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return seen;
}

inline void expect_store_ok(int32_t model) {
  EXPECT_EQ(kq_store_check(model), 0) << kq_store_check_reason();
}

}  // namespace kqtest

#endif
