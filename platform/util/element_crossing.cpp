// C_intsc_point: the intersection of two elements (points, lines, circles and curves)
// nearest two near points. Lines and circles are taken whole (a junction may lie on the
// extension of a picked line or arc); curves over their stored range. Status 0 found,
// 1 no intersection, 2 a pointer that names no element of these types, or bad data.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqvmi.h"

namespace {

// Finds where two elements cross and keeps the crossing with the least summed distance to the two
// near points. Both elements are first loaded into a common shape and ordered by type number, so
// each mixed pair is handled in one order only. The pair's candidates are then gathered as a flat
// list of x, y values, and the entry point picks from that list. Bad data ends with status 2, an
// empty list with status 1.
struct Shape {
  int32_t type = 0;
  double g[5] = {0, 0, 0, 0, 0};
  const int32_t* e = nullptr;
};

// A point has 2 doubles, a line or circle 5, all of which must be finite. For a curve (type 15)
// nothing is copied: the shape keeps the caller's pointer, which must stay valid until the
// crossing is done.
bool load(const int32_t* e, Shape& s) {
  if (e == nullptr) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return false;
  s.type = C_mgqry_getgt(e);
  s.e = e;
  int32_t n = s.type == 1 ? 2 : (s.type == 2 || s.type == 3) ? 5 : 0;
  if (s.type != 1 && s.type != 2 && s.type != 3 && s.type != 15) return false;
  if (n > 0) {
    if (C_mgqry_retrve(e, n, 0, s.g) != 0) return false;
    for (int i = 0; i < n; ++i)
      if (!std::isfinite(s.g[i])) return false;
  }
  return true;
}

double tol() { return UNITS.lentol; }

// Words 3 and 4 hold the ends of the line's range; they are widened to 1e12 either way so that the
// picked piece does not limit the crossing.
void whole_line(const double* l, double* w) {
  std::memcpy(w, l, 5 * sizeof(double));
  w[3] = -1e12;
  w[4] = 1e12;
}

void add_list(std::vector<double>& out, const double* xy, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out.insert(out.end(), {xy[2 * i], xy[2 * i + 1]});
}

// Candidate points of a pair with a.type <= b.type; false for a pair of bad data.
bool crossings(const Shape& a, const Shape& b, const double* near, std::vector<double>& out) {
  const double* p = a.g;
  double q[2], d = 0;
  int32_t st = 1;
  // A point crosses another element when it lies within the length tolerance of it; the candidate
  // is then the point itself, not the nearest place on the other element.
  if (a.type == 1) {
    switch (b.type) {
      case 1:
        if (std::hypot(p[0] - b.g[0], p[1] - b.g[1]) < tol()) out.insert(out.end(), {p[0], p[1]});
        return true;
      case 2: {
        double w[5];
        whole_line(b.g, w);
        C_intsc_ptxln(p, w, q);
        if (std::hypot(p[0] - q[0], p[1] - q[1]) < tol()) out.insert(out.end(), {p[0], p[1]});
        return true;
      }
      case 3:
        // For a circle of radius 5 about (0, 0), the point (3, 4) is at distance 5 from the
        // centre, so the gap is 0 and it counts as on the circle.
        if (std::fabs(std::hypot(p[0] - b.g[0], p[1] - b.g[1]) - b.g[2]) < tol())
          out.insert(out.end(), {p[0], p[1]});
        return true;
      default: {
        int32_t bay = 0;
        double t = 0;
        C_splin_ptxrp(b.e, p, q, &bay, &t, &d, &st);
        if (st == 0 && d < tol()) out.insert(out.end(), {p[0], p[1]});
        return true;
      }
    }
  }
  std::vector<double> xy(2 * 100 + 2), pos(2 * 100 + 2);
  if (a.type == 2 && b.type == 2) {
    C_intsc_lnxln(a.g, b.g, q, &st);
    if (st == 0) out.insert(out.end(), {q[0], q[1]});
    return true;
  }
  if (a.type == 2 && b.type == 3) {
    double q2[2];
    C_intsc_lnxcr2(a.g, b.g, q, q2, &st);
    // Status 0 brings two points and status 1 only the first, so q2 is read for 0 alone.
    if (st == 0 || st == 1) out.insert(out.end(), {q[0], q[1]});
    if (st == 0) out.insert(out.end(), {q2[0], q2[1]});
    return true;
  }
  if (a.type == 3 && b.type == 3) {
    // The stored angles are replaced by 0 to two pi, which makes an arc a whole circle.
    const double c1[5] = {a.g[0], a.g[1], a.g[2], 0.0, 6.283185307179586};
    const double c2[5] = {b.g[0], b.g[1], b.g[2], 0.0, 6.283185307179586};
    C_intsc_crxcr(c1, c2, near, q, &st);
    if (st == 0) out.insert(out.end(), {q[0], q[1]});
    return true;
  }
  if (a.type == 2 || a.type == 3) {  // with a curve
    // This word goes in as 200, and the points found are read back from the same word on.
    xy[0] = 200.0;
    int32_t n;
    if (a.type == 2) {
      double w[5];
      whole_line(a.g, w);
      n = C_intsc_spxln2(b.e, nullptr, w, xy.data(), pos.data());
    } else {
      const double c[5] = {a.g[0], a.g[1], a.g[2], 0.0, 6.283185307179586};
      n = C_intsc_spxcr2(b.e, nullptr, c, xy.data(), pos.data());
    }
    // Only -1 counts as bad data; 0 is a valid answer with no candidates. The copy stops at 100
    // points, which the buffers can hold.
    if (n == -1) return false;
    if (n > 0) add_list(out, xy.data(), std::min(n, 100));
    return true;
  }
  // Two curves, over all their bays.
  int32_t n[2], sb, eb, count = 0;
  double stt, ett, form[2];
  // The second call overwrites the start and end values of the first; only the bay counts and form
  // values, kept per curve, are used below.
  if (C_splin_spinfo(a.e, &n[0], &sb, &stt, &eb, &ett, &form[0]) != 0 ||
      C_splin_spinfo(b.e, &n[1], &sb, &stt, &eb, &ett, &form[1]) != 0)
    return false;
  std::vector<kq_curve_hit> hits(200);
  C_splin_intrp(a.e, 1, n[0], 0.0, 1.0, form[0], b.e, 1, n[1], 0.0, 1.0, form[1], 200, &count,
                hits.data(), &st);
  // The count is held to 200, the size of the hit list, whatever the call reports.
  for (int32_t i = 0; i < count && i < 200; ++i) out.insert(out.end(), {hits[i].x, hits[i].y});
  return true;
}

}  // namespace

KQ_EXPORT void C_intsc_point(const int32_t* e1, const int32_t* e2, const double* near1,
                             const double* near2, double* point, int32_t* status) {
  int32_t st = 2;
  Shape a, b;
  if (load(e1, a) && load(e2, b) && near1 && near2 && point) {
    // A curve (15) given with a line (2) becomes line, curve. The near points need no swap, since
    // their distances are summed.
    if (b.type < a.type) std::swap(a, b);
    std::vector<double> found;
    if (crossings(a, b, near1, found)) {
      st = 1;
      double best = INFINITY;
      for (size_t i = 0; i + 1 < found.size(); i += 2) {
        double d = std::hypot(found[i] - near1[0], found[i + 1] - near1[1]) +
                   std::hypot(found[i] - near2[0], found[i + 1] - near2[1]);
        // With near points (0, 0) and (2, 0), candidate (1, 0) sums to 2 and beats (1, 5) at about
        // 10.2. On a tie the earlier candidate stays, and without a candidate the caller's point
        // is left as it was.
        if (d < best) {
          best = d;
          point[0] = found[i];
          point[1] = found[i + 1];
          st = 0;
        }
      }
    }
  }
  if (status) *status = st;
}
