/*
 * store_extent.cpp - the extent box of an element in model coordinates, which the index
 * beside the areas files every element under (store_index.cpp), and the area question
 * that asks it: the elements of the current model whose boxes meet a box.
 *
 * A box holds every point of the element the callers test: a point itself; a line
 * between its two ends; the whole circle of an arc; the control points of each span of
 * a spanned curve (a rational cubic with positive weights lies in their hull) and its
 * end point; every point of a polyline or a multi-line; the position of a text. An
 * offset curve, a spanned curve whose weights are not all positive and any box that is
 * not finite are "everywhere": every question answers them. Other kinds have no box and
 * no area question finds them.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/kqvmi.h"
#include "platform/store/store_internal.h"

namespace kqs {

namespace {

double dbl(int32_t m, int32_t d, int32_t i) {  // double i of the block at d
  double v;
  std::memcpy(&v, &D(m, d + 2 + 2 * i), sizeof v);
  return v;
}

struct Grow {
  double b[4] = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  bool finite = true;
  void take(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
      finite = false;
      return;
    }
    b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
    b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
  }
  int result(double* out) const {
    if (!finite) return kBoxEverywhere;
    if (b[0] > b[2]) return kBoxNone;
    std::memcpy(out, b, sizeof b);
    return kBoxFound;
  }
};

}  // namespace

int element_box(int32_t m, int32_t p, double* box) {
  const int32_t d = H(m, p + kHData);
  const int32_t words = block_words(m, d);
  const int32_t doubles = words / 2;
  Grow g;
  switch (gt_of(m, p)) {
    case 1:
      if (doubles >= 2) g.take(dbl(m, d, 0), dbl(m, d, 1));
      return g.result(box);
    case 2:
      if (doubles >= 5) {
        const double a = dbl(m, d, 0), b = dbl(m, d, 1), c = dbl(m, d, 2);
        for (int k = 3; k <= 4; ++k) {
          const double u = dbl(m, d, k);
          g.take(c * a + u * b, c * b - u * a);
        }
      }
      return g.result(box);
    case 3:
      if (doubles >= 3) {
        const double cx = dbl(m, d, 0), cy = dbl(m, d, 1), r = std::fabs(dbl(m, d, 2));
        g.take(cx - r, cy - r);
        g.take(cx + r, cy + r);
      }
      return g.result(box);
    case 15: {
      const int32_t sgt = sgt_of(m, p);
      if (sgt == 3) {
        for (int32_t i = 4; i + 1 < doubles; i += 2) g.take(dbl(m, d, i), dbl(m, d, i + 1));
        return g.result(box);
      }
      if (sgt == 0 || sgt == 1 || sgt == 4) {
        if (words < 36 || (words - 16) % 20 != 0) return kBoxEverywhere;  // not the span layout
        const int32_t n = (words - 16) / 20;
        for (int32_t k = 1; k <= n; ++k) {
          const int32_t s = 10 * k - 6;
          for (int j = 0; j < 8; j += 2) g.take(dbl(m, d, s + j), dbl(m, d, s + j + 1));
          if (!(dbl(m, d, s + 8) > 0)) return kBoxEverywhere;
        }
        g.take(dbl(m, d, 4 + 10 * n), dbl(m, d, 5 + 10 * n));
        return g.result(box);
      }
      return words > 0 ? kBoxEverywhere : kBoxNone;
    }
    case 21: {
      if (doubles < 1) return kBoxNone;
      const double n = dbl(m, d, 0);
      if (!(n >= 0)) return kBoxNone;
      const int32_t have = (doubles - 1) / 2;
      const int32_t pts = n < have ? static_cast<int32_t>(n) : have;
      for (int32_t i = 0; i < pts; ++i) g.take(dbl(m, d, 1 + 2 * i), dbl(m, d, 2 + 2 * i));
      return g.result(box);
    }
    case 1000:
      if (words >= 7) {
        double x, y;
        std::memcpy(&x, &D(m, d + 2 + 3), sizeof x);
        std::memcpy(&y, &D(m, d + 2 + 5), sizeof y);
        g.take(x, y);
      }
      return g.result(box);
    default:
      return kBoxNone;
  }
}

// A polyline's (15/3) box reads its whole points, the doubles from 4 on in pairs: data
// words 8 + 4 j to 11 + 4 j for point j, any words after the last whole point left out.
// Inserting whole points at a point boundary moves the later points up intact, so the
// box is the old one with the new points taken in; writing words 0-7 (the stored range,
// the point count) leaves it as it was. The box takes the points in data order and
// keeps the first extreme it meets, so a new coordinate equal to a bound but not the same
// word (0 and -0) is not decided here: the whole data are read.
int element_box_changed(int32_t m, int32_t p, int32_t first, int32_t words, bool inserted, int kind,
                        double* box) {
  if (gt_of(m, p) != 15 || sgt_of(m, p) != 3 || first < 0 || words < 0) return -1;
  constexpr int32_t kFirstPointWord = 8;
  if (!inserted) return first + words <= kFirstPointWord ? kind : -1;
  const int32_t d = H(m, p + kHData);
  const int32_t had = block_words(m, d) - words;
  if (had < kFirstPointWord || first < kFirstPointWord || (first - kFirstPointWord) % 4 != 0 ||
      words % 4 != 0 || first > had)
    return -1;
  if (kind == kBoxEverywhere) return kind;  // the point that is not finite is still there
  Grow g;
  if (kind == kBoxFound) std::memcpy(g.b, box, sizeof g.b);
  const bool had_box = kind == kBoxFound;
  for (int32_t w = first; w < first + words; w += 4) {
    const double x = dbl(m, d, w / 2), y = dbl(m, d, w / 2 + 1);
    if (had_box && std::isfinite(x) && std::isfinite(y)) {
      const double v[2] = {x, y};
      for (int k = 0; k < 4; ++k)
        if (v[k % 2] == g.b[k] && std::memcmp(&v[k % 2], &g.b[k], sizeof x) != 0) return -1;
    }
    g.take(x, y);
  }
  return g.result(box);
}

}  // namespace kqs

using namespace kqs;

namespace {

bool finite(const double* v, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

// Model 0 names the current model; 0 when the model is not loaded.
int32_t question_model(int32_t model) {
  const int32_t m = model == 0 ? kq::bw(MD, 2) : model;
  return model_loaded(m) ? m : 0;
}

void hand_out(const std::vector<int32_t>& found, int32_t* out, int32_t max, int32_t* count) {
  if (count) *count = static_cast<int32_t>(found.size());
  if (out != nullptr && max > 0)
    std::copy_n(found.begin(), std::min<size_t>(found.size(), static_cast<size_t>(max)), out);
}

}  // namespace

KQ_EXPORT int32_t kq_store_mboxelm(int32_t model, const double* box, int32_t* out, int32_t max,
                                   int32_t* count) {
  if (count) *count = 0;
  const int32_t m = question_model(model);
  if (box == nullptr || m == 0 || !finite(box, 4)) return 1;
  const double b[4] = {std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]),
                       std::max(box[1], box[3])};
  try {
    hand_out(index_boxes(m, b, ctx().classes), out, max, count);
  } catch (...) {
    return 1;
  }
  return 0;
}

KQ_EXPORT int32_t kq_store_segelm(int32_t model, const double* segment, double pad, int32_t* out,
                                  int32_t max, int32_t* count) {
  if (count) *count = 0;
  const int32_t m = question_model(model);
  if (segment == nullptr || m == 0 || !finite(segment, 4) || !std::isfinite(pad)) return 1;
  try {
    hand_out(index_segment(m, segment, pad, ctx().classes), out, max, count);
  } catch (...) {
    return 1;
  }
  return 0;
}

KQ_EXPORT int32_t kq_store_nearelm(int32_t model, const double* point, int32_t k, int32_t* out,
                                   int32_t* count) {
  if (count) *count = 0;
  const int32_t m = question_model(model);
  if (point == nullptr || m == 0 || !finite(point, 2) || k < 0) return 1;
  try {
    hand_out(index_nearest(m, point, k, ctx().classes), out, k, count);
  } catch (...) {
    return 1;
  }
  return 0;
}

KQ_EXPORT int32_t kq_store_elmbox(const int32_t* element, double* box) {
  if (element == nullptr || box == nullptr || question_model(element[0]) == 0 || element[0] == 0)
    return 1;
  double b[4];
  const int kind = index_filed_box(element[0], element[1], b);
  if (kind == kBoxFound) std::memcpy(box, b, sizeof b);
  return kind == kBoxFound ? 0 : kind == kBoxEverywhere ? 2 : 1;
}

// The live elements of the current model whose extent boxes meet the box (x1, y1, x2,
// y2; either corner order), under the classes in force, in the order of the class walk
// (C_mgqry_nexte3); elements whose box is "everywhere" are always among them. count
// gets how many there are, out their positions (up to max). 0, or 1 when there is no
// current model or the box is missing or not finite.
KQ_EXPORT int32_t kq_store_boxelm(const double* box, int32_t* out, int32_t max, int32_t* count) {
  return kq_store_mboxelm(0, box, out, max, count);
}
