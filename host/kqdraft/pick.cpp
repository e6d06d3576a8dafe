// kqdraft's pick. See pick.h.
#include "host/kqdraft/pick.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/model_draw.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"

namespace kq::draft {

namespace {

constexpr int32_t kCandidates = 16;  // boxes asked of the index first for one pick

double to_segment(double px, double py, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// The distance from a point to the shapes of one element.
class Distance : public host::draw::Shapes {
 public:
  Distance(double x, double y) : x_(x), y_(y) {}
  void point(double x, double y) override { take(std::hypot(x_ - x, y_ - y)); }
  void line(double x1, double y1, double x2, double y2) override { take(to_segment(x_, y_, x1, y1, x2, y2)); }
  void circle(double cx, double cy, double r) override { take(std::fabs(std::hypot(x_ - cx, y_ - cy) - r)); }
  void arc(double cx, double cy, double r, double a1, double a2) override {
    const int n = 64;
    for (int i = 0; i < n; ++i) {
      const double t0 = a1 + (a2 - a1) * i / n, t1 = a1 + (a2 - a1) * (i + 1) / n;
      line(cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1), cy + r * std::sin(t1));
    }
  }
  void curve(const std::vector<double>& xy) override { polyline(xy); }
  void polyline(const std::vector<double>& xy) override {
    if (xy.size() == 2) point(xy[0], xy[1]);
    for (size_t k = 0; k + 3 < xy.size(); k += 2) line(xy[k], xy[k + 1], xy[k + 2], xy[k + 3]);
  }
  void centroid(double x, double y) override { circle(x, y, 2); }
  void text(const host::text::Layout& l) override {
    // Inside the text's box is on the text.
    bool inside = true;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      const double ex = l.corners[2 * j] - l.corners[2 * i], ey = l.corners[2 * j + 1] - l.corners[2 * i + 1];
      if (ex * (y_ - l.corners[2 * i + 1]) - ey * (x_ - l.corners[2 * i]) < 0) inside = false;
      line(l.corners[2 * i], l.corners[2 * i + 1], l.corners[2 * j], l.corners[2 * j + 1]);
    }
    if (inside) take(0);
  }
  double best = 1e300;

 private:
  void take(double d) { best = std::min(best, d); }
  double x_, y_;
};

}  // namespace

int32_t pick_nearest(int32_t m, double x, double y, double tolerance) {
  const double p[2] = {x, y};
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  int32_t best = 0;
  double best_d = tolerance;
  // The candidates nearest first; when every one asked for still lies within reach (a
  // crowd of boxes round the click: the nearest element may come after them), four
  // times as many are asked again.
  for (int32_t want = kCandidates;; want *= 4) {
    std::vector<int32_t> found(static_cast<size_t>(want));
    int32_t count = 0;
    if (kq_store_nearelm(m, p, want, found.data(), &count) != 0) break;
    bool beyond = false;  // a candidate's box lay out of reach: no later one comes nearer
    for (int32_t i = 0; i < count && !beyond; ++i) {
      int32_t e[2] = {m, found[static_cast<size_t>(i)]};
      double box[4];
      if (kq_store_elmbox(e, box) == 0) {
        const double bx = std::max({box[0] - x, 0.0, x - box[2]}), by = std::max({box[1] - y, 0.0, y - box[3]});
        if (std::hypot(bx, by) > best_d) {
          beyond = true;
          continue;
        }
      }
      if (!C_mgrpl_elmsho(e) || C_mgqry_getpsho(e) != 0 || kq_store_placed(e) == 0) continue;
      Distance d(x, y);
      host::draw::element_shapes(d, e, C_mgqry_getgt(e), C_mgqry_getsgt(e), C_mgqry_getdleng(e));
      if (d.best <= best_d) best_d = d.best, best = e[1];
    }
    if (beyond || count < want || want > (1 << 20)) break;
  }
  C_mgoper_rsttrv(2);
  return best;
}

}  // namespace kq::draft
