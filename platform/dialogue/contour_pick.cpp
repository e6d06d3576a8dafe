// Dialogue stand-in: which boundary of a part's contour a pick chose.
//
// A pick on a shown contour names the contour element (3130) and the pick point. The
// boundary picked is the one whose outline passes nearest the point: each boundary is
// measured piece by piece through the contour element's data as the parts library
// stores it (data word 0 the boundary count, then one entry a boundary: its first word
// the words it uses in the low 16 bits; then its segments, platform/util/CURVES.md
// "Boundary records", or an earlier build's records). Lines are measured exactly,
// arcs, curves and polylines along their points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqut_optional.h"
#include "kq/kqvmi_optional.h"
#include "platform/dialogue/pop_state.h"

namespace {

constexpr int32_t kContour = 3130;
constexpr int kArcSteps = 128;  // chords of a whole circle
constexpr int kCurveChords = 16;  // chords a curve span

struct Piece {
  int32_t type = 0, sub = 0;
  std::vector<int32_t> words;  // the piece's geometry words
};

double doubles_at(const int32_t* w, int32_t i) {
  double v = 0;
  std::memcpy(&v, w + 2 * i, sizeof v);
  return v;
}

double to_segment(const double* p, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p[0] - ax) * dx + (p[1] - ay) * dy) / len2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(p[0] - (ax + t * dx), p[1] - (ay + t * dy));
}

double to_points(const double* p, const double* xy, int32_t n) {
  double best = std::numeric_limits<double>::infinity();
  for (int32_t i = 0; i < n; ++i) {
    const double* a = xy + 2 * i;
    const double* b = i + 1 < n ? a + 2 : a;
    const double d = to_segment(p, a[0], a[1], b[0], b[1]);
    if (d < best) best = d;
  }
  return best;
}

// Distance from p to one piece; infinity for a piece without a known shape.
double to_piece(const double* p, const Piece& piece) {
  const double inf = std::numeric_limits<double>::infinity();
  const int32_t* data = piece.words.data();
  const auto words = static_cast<int32_t>(piece.words.size());
  if ((piece.type == 2 || piece.type == 3) && words >= 10) {
    double d[5];
    for (int32_t i = 0; i < 5; ++i) d[i] = doubles_at(data, i);
    if (piece.type == 2)  // normal form: direction (a, b), distance c, the ends at d3 and d4
      return to_segment(p, d[2] * d[0] + d[3] * d[1], d[2] * d[1] - d[3] * d[0], d[2] * d[0] + d[4] * d[1],
                        d[2] * d[1] - d[4] * d[0]);
    const double sweep = d[4] - d[3];
    if (!std::isfinite(sweep) || !std::isfinite(d[2])) return inf;
    const int steps = 1 + static_cast<int>(kArcSteps * std::fmin(std::fabs(sweep) / (2 * M_PI), 1.0));
    std::vector<double> xy;
    for (int i = 0; i <= steps; ++i) {
      const double a = d[3] + sweep * i / steps;
      xy.push_back(d[0] + d[2] * std::cos(a));
      xy.push_back(d[1] + d[2] * std::sin(a));
    }
    return to_points(p, xy.data(), steps + 1);
  }
  if (piece.type == 21 && words >= 2) {
    const double n = doubles_at(data, 0);
    if (!(n >= 1) || 2 + 4 * n > words) return inf;
    std::vector<double> xy(static_cast<size_t>(2 * n));
    std::memcpy(xy.data(), data + 2, xy.size() * sizeof(double));
    return to_points(p, xy.data(), static_cast<int32_t>(n));
  }
  if (piece.type == 15 && piece.sub != 2 && kq_curve_range_points != nullptr && kq_curve_spans != nullptr) {
    const int32_t spans = kq_curve_spans(piece.sub, words);
    if (spans < 1 || spans > 100000) return inf;
    std::vector<double> xy(2 * static_cast<size_t>(spans + 1) * (kCurveChords + 1));
    const int32_t n = kq_curve_range_points(piece.sub, data, words, kCurveChords, xy.data(),
                                            static_cast<int32_t>(xy.size() / 2));
    return n > 0 ? to_points(p, xy.data(), n) : inf;
  }
  return inf;
}

// The pieces of one entry's words [r, end): segments, or an earlier build's records
// (their first word, a length, has an empty high half where a segment's holds its type).
// A curve segment's data lack their last two words, which the curve reader takes as 0.
std::vector<Piece> pieces_of(const std::vector<int32_t>& w, int32_t r, int32_t end) {
  std::vector<Piece> out;
  const bool earlier = r < end && (static_cast<uint32_t>(w[static_cast<size_t>(r)]) >> 16) == 0;
  const auto at = [&](int32_t i) { return w.begin() + i; };
  while (r < end) {
    Piece p;
    const int32_t room = end - r;
    int32_t used = 0;
    if (earlier) {
      if (room < 5) break;
      const int32_t len = w[static_cast<size_t>(r)], m = w[static_cast<size_t>(r + 4)];
      if (len < 5 || len > room || m < 0 || m > len - 5) break;
      p.type = w[static_cast<size_t>(r + 3)] & 0xFFFF;
      p.sub = static_cast<int32_t>(static_cast<uint32_t>(w[static_cast<size_t>(r + 3)]) >> 16);
      p.words.assign(at(r + 5), at(r + 5 + m));
      used = len;
    } else {
      const auto head = static_cast<uint32_t>(w[static_cast<size_t>(r)]);
      p.sub = static_cast<int32_t>(head & 0xFFFF);
      p.type = static_cast<int32_t>(head >> 16);
      if ((p.type == 2 || p.type == 3) && room >= 12) {
        p.words.assign(at(r + 1), at(r + 11));
        used = 12;
      } else if (p.type == 15 && room >= 3) {
        const int32_t L = w[static_cast<size_t>(r + 1)];
        if (L < 2 || L > room - 2) break;
        if (p.sub != 2) {  // an offset piece needs its base curve, which the contour does not hold
          p.words.assign(at(r + 2), at(r + 1 + L));
          p.words.insert(p.words.end(), 2, 0);
        }
        used = L + 2;
      } else if (p.type == 21 && room >= 4) {
        const double n = doubles_at(&w[static_cast<size_t>(r + 1)], 0);
        if (!(n >= 1.0) || n > room / 4.0) break;
        const auto words = static_cast<int32_t>(4 * n + 2);
        if (words + 2 > room) break;
        p.words.assign(at(r + 1), at(r + 1 + words));
        used = words + 2;
      } else {
        break;
      }
    }
    out.push_back(std::move(p));
    r += used;
  }
  return out;
}

}  // namespace

namespace kq::pop {

int32_t nearest_contour_boundary(const int32_t* contour, const double* point) {
  if (contour == nullptr || point == nullptr || C_mgqry_getgt == nullptr || C_mgqry_getdleng == nullptr ||
      C_mgqry_retrve_l == nullptr || C_mgqry_getgt(contour) != kContour)
    return 0;
  const int32_t words = C_mgqry_getdleng(contour);
  if (words < 1) return 0;
  std::vector<int32_t> w(static_cast<size_t>(words));
  if (C_mgqry_retrve_l(contour, words, 0, w.data()) != 0) return 0;
  int32_t best = 0;
  double nearest = std::numeric_limits<double>::infinity();
  for (int32_t k = 0, at = 1; k < w[0] && at < words; ++k) {
    const int32_t used = w[static_cast<size_t>(at)] & 0xFFFF;
    if (used < 1) break;
    const int32_t end = std::min(at + used, words);
    for (const Piece& piece : pieces_of(w, at + 1, end)) {
      const double d = to_piece(point, piece);
      if (d < nearest) nearest = d, best = k + 1;
    }
    at += used;
  }
  return best;
}

}  // namespace kq::pop
