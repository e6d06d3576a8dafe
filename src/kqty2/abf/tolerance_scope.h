// The base length tolerance scaled for the length of one scope (a curve call that
// must see a finer tolerance) and put back on every way out of it.
#ifndef KQ_KQTY2_ABF_TOLERANCE_SCOPE_H
#define KQ_KQTY2_ABF_TOLERANCE_SCOPE_H

#include "kq/blocks.h"

namespace kq::abf {

class ScaledTolerance {
 public:
  explicit ScaledTolerance(double factor) : saved_(UNITS.lentol) { UNITS.lentol *= factor; }
  ~ScaledTolerance() { UNITS.lentol = saved_; }
  ScaledTolerance(const ScaledTolerance&) = delete;
  ScaledTolerance& operator=(const ScaledTolerance&) = delete;

 private:
  double saved_;
};

}  // namespace kq::abf

#endif
