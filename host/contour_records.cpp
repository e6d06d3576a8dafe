// kqhost: a part's contour element read back into boundaries and pieces. The element
// (3130) holds the boundary count in data word 0, then one entry a boundary: its first
// word the words it uses (low 16 bits) and its piece count (high 16 bits), then the
// pieces as the boundary store writes them (kq/kqarf.h: the sub type and type word, the
// geometry, the value). Contours stored by earlier builds hold records (length, index,
// value, type and sub type, data word count, data words); their first word has an empty
// high half, where a segment's holds its type, so both are read.
#include "host/contour_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kq/kqcurve.h"
#include "kq/kqvmi.h"

namespace kq::host {

namespace {

constexpr int32_t kContourType = 3130;

// The start and sweep of an arc piece (data: centre, radius, start and end angle); a
// whole circle sweeps 2 pi.
void arc_span(const std::vector<double>& d, double* a0, double* sweep) {
  *a0 = d[3];
  *sweep = d[4] - d[3];
}

// A curve piece's data words (the doubles as stored) and the points along its range.
std::vector<Point2> curve_points(const ContourPiece& p, int chords) {
  std::vector<int32_t> w(p.d.size() * 2);
  if (!w.empty()) std::memcpy(w.data(), p.d.data(), w.size() * 4);
  const int32_t spans = kq_curve_spans(p.sub, static_cast<int32_t>(w.size()));
  std::vector<Point2> pts;
  if (spans < 1 || spans > 100000) return pts;
  std::vector<double> xy(2 * static_cast<size_t>(spans + 1) * static_cast<size_t>(chords + 1));
  const int32_t n = kq_curve_range_points(p.sub, w.data(), static_cast<int32_t>(w.size()), chords, xy.data(),
                                          static_cast<int32_t>(xy.size() / 2));
  for (size_t i = 0; i < static_cast<size_t>(n > 0 ? n : 0); ++i) pts.push_back({xy[2 * i], xy[2 * i + 1]});
  return pts;
}

bool known(const ContourPiece& p) {
  return (p.type == 15 && p.sub != 2 && !p.d.empty()) || (p.type == 2 && p.d.size() >= 5) || (p.type == 3 && p.d.size() >= 5) ||
         (p.type == 21 && p.d.size() >= 3 && p.d[0] >= 1 && 1 + 2 * p.d[0] <= static_cast<double>(p.d.size()));
}

}  // namespace

namespace {

void put_doubles(ContourPiece& p, const int32_t* w, size_t words) {
  p.d.resize(words / 2);
  if (!p.d.empty()) std::memcpy(p.d.data(), w, p.d.size() * 8);
}

// An earlier build's record at w[r] within [r, end): its words, 0 when it does not fit.
int32_t old_record(const std::vector<int32_t>& w, int32_t r, int32_t end, ContourPiece* p) {
  if (r + 5 > end) return 0;
  const int32_t len = w[static_cast<size_t>(r)], m = w[static_cast<size_t>(r + 4)];
  if (len < 5 || r + len > end || m < 0 || m > len - 5) return 0;
  p->value = w[static_cast<size_t>(r + 2)];
  p->type = w[static_cast<size_t>(r + 3)] & 0xFFFF;
  p->sub = static_cast<int32_t>(static_cast<uint32_t>(w[static_cast<size_t>(r + 3)]) >> 16);
  put_doubles(*p, &w[static_cast<size_t>(r + 5)], static_cast<size_t>(m));
  return len;
}

// A segment at w[r] within [r, end): its words, 0 when it does not fit.
int32_t segment(const std::vector<int32_t>& w, int32_t r, int32_t end, ContourPiece* p) {
  const auto head = static_cast<uint32_t>(w[static_cast<size_t>(r)]);
  p->sub = static_cast<int32_t>(head & 0xFFFF);
  p->type = static_cast<int32_t>(head >> 16);
  const int32_t room = end - r;
  if (p->type == 2 || p->type == 3) {
    if (room < 12) return 0;
    put_doubles(*p, &w[static_cast<size_t>(r + 1)], 10);
    p->value = w[static_cast<size_t>(r + 11)];
    return 12;
  }
  if (p->type == 15 && room >= 3) {
    const int32_t L = w[static_cast<size_t>(r + 1)];
    if (L < 2 || L > room - 2) return 0;
    if (p->sub == 2) {  // an offset piece: drawn by none of the readers here
      p->value = w[static_cast<size_t>(r + 4)];
      return L + 2;
    }
    std::vector<int32_t> data(w.begin() + r + 2, w.begin() + r + 1 + L);
    data.insert(data.end(), 2, 0);
    put_doubles(*p, data.data(), data.size());
    p->value = w[static_cast<size_t>(r + L + 1)];
    return L + 2;
  }
  if (p->type == 21 && room >= 4) {
    double n = 0;
    std::memcpy(&n, &w[static_cast<size_t>(r + 1)], sizeof n);
    if (!(n >= 1.0) || n > room / 4.0) return 0;
    const auto words = static_cast<int32_t>(4 * n + 2);
    if (words + 2 > room) return 0;
    put_doubles(*p, &w[static_cast<size_t>(r + 1)], static_cast<size_t>(words));
    p->value = w[static_cast<size_t>(r + words + 1)];
    return words + 2;
  }
  return 0;
}

}  // namespace

std::vector<std::vector<ContourPiece>> read_contours(int32_t model, int32_t header) {
  std::vector<std::vector<ContourPiece>> out;
  const int32_t h[2] = {model, header};
  const int32_t c[2] = {model, C_meqry_gtcntptr(h)};
  if (c[1] == 0 || C_mgqry_getgt(c) != kContourType) return out;
  const int32_t words = C_mgqry_getdleng(c);
  if (words < 1) return out;
  std::vector<int32_t> w(static_cast<size_t>(words));
  C_mgqry_retrve_l(c, words, 0, w.data());
  for (int32_t k = 0, at = 1; k < w[0] && at < words; ++k) {
    const int32_t used = w[static_cast<size_t>(at)] & 0xFFFF;
    if (used < 1) break;
    const int32_t end = std::min(at + used, words);
    const bool earlier = at + 1 < end && (static_cast<uint32_t>(w[static_cast<size_t>(at + 1)]) >> 16) == 0;
    std::vector<ContourPiece> boundary;
    for (int32_t r = at + 1; r < end;) {
      ContourPiece p;
      const int32_t len = earlier ? old_record(w, r, end, &p) : segment(w, r, end, &p);
      if (len < 1) break;
      boundary.push_back(std::move(p));
      r += len;
    }
    out.push_back(std::move(boundary));
    at += used;
  }
  return out;
}

std::vector<Point2> piece_points(const ContourPiece& p, int chords) {
  std::vector<Point2> pts;
  if (!known(p)) return pts;
  const std::vector<double>& d = p.d;
  if (p.type == 15) return curve_points(p, chords < 1 ? 1 : chords);
  if (p.type == 2) {
    // normal form: direction (a, b), distance c, the ends at parameters d3 and d4
    pts.push_back({d[2] * d[0] + d[3] * d[1], d[2] * d[1] - d[3] * d[0]});
    pts.push_back({d[2] * d[0] + d[4] * d[1], d[2] * d[1] - d[4] * d[0]});
  } else if (p.type == 3) {
    double a0 = 0, sweep = 0;
    arc_span(d, &a0, &sweep);
    const int n = chords < 1 ? 1 : chords;
    for (int i = 0; i <= n; ++i) {
      const double a = a0 + sweep * i / n;
      pts.push_back({d[0] + d[2] * std::cos(a), d[1] + d[2] * std::sin(a)});
    }
  } else {
    const auto n = static_cast<size_t>(d[0]);
    for (size_t i = 0; i < n; ++i) pts.push_back({d[1 + 2 * i], d[2 + 2 * i]});
  }
  return pts;
}

double piece_length(const ContourPiece& p) {
  if (!known(p)) return 0;
  if (p.type == 3) {
    double a0 = 0, sweep = 0;
    arc_span(p.d, &a0, &sweep);
    return std::fabs(p.d[2] * sweep);
  }
  const std::vector<Point2> pts = piece_points(p, p.type == 15 ? 64 : 1);  // a curve by fine chords
  double l = 0;
  for (size_t i = 1; i < pts.size(); ++i) l += std::hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]);
  return l;
}

double piece_twice_area(const ContourPiece& p) {
  if (!known(p)) return 0;
  if (p.type == 3) {
    // x dy - y dx along (cx + r cos t, cy + r sin t) = (r cx cos t + r cy sin t + r^2) dt
    double a0 = 0, sweep = 0;
    arc_span(p.d, &a0, &sweep);
    const double cx = p.d[0], cy = p.d[1], r = p.d[2], a1 = a0 + sweep;
    return r * cx * (std::sin(a1) - std::sin(a0)) - r * cy * (std::cos(a1) - std::cos(a0)) + r * r * sweep;
  }
  const std::vector<Point2> pts = piece_points(p, p.type == 15 ? 64 : 1);  // a curve by fine chords
  double s = 0;
  for (size_t i = 1; i < pts.size(); ++i) s += pts[i - 1][0] * pts[i][1] - pts[i - 1][1] * pts[i][0];
  return s;
}

}  // namespace kq::host
