// Junction relations of a closing boundary: where the last element meets the first
// when both walking senses are known, and the choice between two crossings by the
// walking sense. Hidden inside the library (the element-by-element dialogue calls
// them).
//
//   C_bnd_reldir        the closing junction by the pair of element types
//   C_bnd_lndirection   is a point strictly ahead of the pick along a line
//   C_geom_nearpt_lnxx  one of two line crossings, C_geom_nearpt_crxx one of two arc
//                       crossings
//   C_bnd_betwab        an arc limited at its pick
//   C_bnd_reldirsp      a curve walked from its pick, with a line
//
// Direction 0 walks an element from its start to its end, 1 the other way. The
// temporary curve made for an arc meeting a curve is erased on every way out.
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/kqcurve.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr int32_t kRoom = 100;  // crossings a search keeps

double position(const double* line, const double* p) { return line[1] * p[0] - line[0] * p[1]; }

bool form_of(const int32_t* e, double* g) {
  if (!doubles(e, 5, 0, g)) return false;
  for (int i = 0; i < 5; ++i)
    if (!std::isfinite(g[i])) return false;
  return true;
}

void put(const double* p, double* junction) {
  junction[0] = p[0];
  junction[1] = p[1];
}

// The crossing nearest a point among count points; false for none.
bool nearest(const double* pts, int32_t count, const double* to, double* junction) {
  double best = 1e7;
  int32_t k = -1;
  for (int32_t i = 0; i < count; ++i) {
    double d = 0;
    C_ptvpt(pts + 2 * i, to, &d);
    if (d < best) best = d, k = i;
  }
  if (k < 0) return false;
  put(pts + 2 * k, junction);
  return true;
}

// Line with a curve: the crossing nearest the pick.
int32_t line_curve(const double* line, const int32_t* curve, const double* pick, double* junction) {
  std::vector<double> pts(2 * kRoom, 0.0), pos(2 * kRoom, 0.0);
  pts[0] = 2.0 * kRoom;
  int32_t n = C_intsc_spxln2(curve, nullptr, line, pts.data(), pos.data());
  if (n == -3) n = kRoom;
  if (n <= 0) return 1;
  return nearest(pts.data(), n, pick, junction) ? 0 : 1;
}

// An arc with a curve, through a temporary curve of the whole circle (erased after).
int32_t arc_curve(const double* circle, const int32_t* curve, const double* pick, double* junction) {
  std::vector<int32_t> words(256, 0);
  int32_t n = kq_curve_ellipse_data(circle[0], circle[1], circle[2], circle[2], 0.0, words.data(),
                                    static_cast<int32_t>(words.size()));
  if (n <= 0) return 1;
  const int32_t rec[10] = {15, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t temp[2] = {0, 0}, scratch = 0, st = 1;
  C_mgcrt_stoelt_l(rec, n, words.data(), &scratch, temp, &st);
  if (st != 0) return st;
  int32_t result = 1;
  int32_t spans = 0, sb = 0, eb = 0;
  double t0 = 0, t1 = 0, form = 0;
  if (C_splin_spinfo(curve, &spans, &sb, &t0, &eb, &t1, &form) == 0 && spans > 0) {
    std::vector<kq_curve_hit> hits(kRoom);
    int32_t count = 0, hst = 1;
    C_splin_intrp(temp, 1, 4, 0.0, 1.0, 0.0, curve, 1, spans, 0.0, 1.0, form, kRoom, &count,
                  hits.data(), &hst);
    if ((hst == 0 || hst == 3) && count > 0) {
      std::vector<double> pts;
      for (int32_t i = 0; i < count && i < kRoom; ++i) pts.push_back(hits[i].x), pts.push_back(hits[i].y);
      result = nearest(pts.data(), static_cast<int32_t>(pts.size() / 2), pick, junction) ? 0 : 1;
    }
  }
  int32_t est = 1;
  C_mgers_erasee(temp, &est);
  return result;
}

// Counter-clockwise angle from a to b around the centre, in [0, 2 pi).
double ccw(const double* c, const double* a, const double* b) {
  double d = C_func1_atanx(b[1] - c[1], b[0] - c[0]) - C_func1_atanx(a[1] - c[1], a[0] - c[0]);
  if (d < 0) d += kTwoPi;
  return d;
}

}  // namespace

extern "C" int32_t C_bnd_lndirection(int32_t dir, const double* point, const double* pick,
                                     const double* line) {
  double up = position(line, point), uk = position(line, pick);
  if (dir == 0) return up > uk ? 0 : 1;
  return up < uk ? 0 : 1;
}

extern "C" int32_t C_geom_nearpt_lnxx(int32_t status, int32_t dir, const double* p1,
                                      const double* p2, const double* pick, const double* line,
                                      double* junction) {
  if (status == -2 || status == -1) {
    const double* p = status == -2 ? p2 : p1;
    if (C_bnd_lndirection(dir, p, pick, line) != 0) return 1;
    put(p, junction);
    return 0;
  }
  if (status != 0) return 1;
  bool a1 = C_bnd_lndirection(dir, p1, pick, line) == 0;
  bool a2 = C_bnd_lndirection(dir, p2, pick, line) == 0;
  if (!a1 && !a2) return 1;
  if (a1 && a2) put(dir == 0 ? p1 : p2, junction);
  else put(a1 ? p1 : p2, junction);
  return 0;
}

extern "C" int32_t C_geom_nearpt_crxx(int32_t status, int32_t dir, const double* p1,
                                      const double* p2, const double* pick, const double* circle,
                                      double* junction) {
  if (status == -2) {
    put(p2, junction);
    return 0;
  }
  if (status == -1) {
    put(p1, junction);
    return 0;
  }
  if (status != 0) return 1;
  double d1 = ccw(circle, pick, p1), d2 = ccw(circle, pick, p2);
  bool first = dir == 0 ? !(d2 < d1) : !(d2 > d1);
  put(first ? p1 : p2, junction);
  return 0;
}

extern "C" void C_bnd_betwab(int32_t dir, const double* pick, double* c) {
  double tp = C_func1_atanx(pick[1] - c[1], pick[0] - c[0]);
  if (dir == 0) {
    c[3] = tp;
    if (!(c[4] > c[3])) c[4] += kTwoPi;
  } else {
    c[4] = tp;
    if (!(c[3] < c[4])) c[3] -= kTwoPi;
  }
}

extern "C" int32_t C_bnd_reldirsp(const int32_t* spline, int32_t dir, const double* pick,
                                  const double* line, double* junction) {
  double foot[2], fd = 0, pt = 0, r[4];
  int32_t pb = 0, st = 1;
  C_splin_ptxrp(spline, pick, foot, &pb, &pt, &fd, &st);
  if (st != 0 || !doubles(spline, 4, 0, r)) return 1;
  if (dir == 0) r[0] = pb, r[1] = pt;
  else r[2] = pb, r[3] = pt;
  std::vector<double> pts(2 * kRoom, 0.0), pos(2 * kRoom, 0.0);
  pts[0] = 2.0 * kRoom;
  int32_t n = C_intsc_spxln2(spline, r, line, pts.data(), pos.data());
  if (n == -3) n = kRoom;
  if (n <= 0) return 1;
  return nearest(pts.data(), n, pick, junction) ? 0 : 1;
}

extern "C" int32_t C_bnd_reldir(const int32_t* last, const double* lastpick, int32_t lastdir,
                                const int32_t* first, const double* firstpick, int32_t firstdir,
                                double* junction) {
  if (last == nullptr || first == nullptr || lastpick == nullptr || firstpick == nullptr ||
      junction == nullptr || same(last, first))
    return 1;
  int32_t tl = type_of(last), tf = type_of(first);
  if (tl == 0 || tf == 0) return 1;
  int32_t st = 1;
  if (tf == 1) {
    C_intsc_point(last, first, firstpick, firstpick, junction, &st);
    return st;
  }
  double gl[5], gf[5];
  bool curve_f = tf == 15;
  if (tl == 2 && (tf == 2 || tf == 3)) {
    if (!form_of(last, gl) || !form_of(first, gf)) return 1;
    if (tf == 2) {
      double p[2];
      C_intsc_lnxln(gl, gf, p, &st);
      if (st != 0) return 1;
      if (C_bnd_lndirection(lastdir, p, lastpick, gl) != 0 ||
          C_bnd_lndirection(firstdir, p, firstpick, gf) != 0)
        return 1;
      put(p, junction);
      return 0;
    }
    double p1[2] = {0, 0}, p2[2] = {0, 0};
    C_intsc_lnxcr3(gl, gf, p1, p2, &st);
    return C_geom_nearpt_lnxx(st, lastdir, p1, p2, lastpick, gl, junction);
  }
  if (tl == 2 && curve_f) {
    if (!form_of(last, gl)) return 1;
    return line_curve(gl, first, firstpick, junction);
  }
  if (tl == 3 && (tf == 2 || tf == 3)) {
    if (!form_of(last, gl) || !form_of(first, gf)) return 1;
    double p1[2] = {0, 0}, p2[2] = {0, 0};
    if (tf == 2) {
      double limited[5];
      std::memcpy(limited, gl, sizeof limited);
      C_bnd_betwab(lastdir, lastpick, limited);
      C_intsc_lnxcr3(gf, limited, p1, p2, &st);
      return C_geom_nearpt_crxx(st, lastdir, p1, p2, lastpick, limited, junction);
    }
    double w1[5], w2[5];
    std::memcpy(w1, gl, sizeof w1);
    std::memcpy(w2, gf, sizeof w2);
    w1[3] = w2[3] = 0.0;
    w1[4] = w2[4] = kTwoPi;
    C_bnd_crxcr2(w1, w2, p1, p2, &st);
    if (st == 1) st = -1;  // touching: one point
    C_bnd_betwab(lastdir, lastpick, gl);
    return C_geom_nearpt_crxx(st, lastdir, p1, p2, lastpick, gl, junction);
  }
  if (tl == 3 && curve_f) {
    if (!form_of(last, gl)) return 1;
    return arc_curve(gl, first, firstpick, junction);
  }
  if (tl == 15 && tf == 2) {
    if (!form_of(first, gf)) return 1;
    return C_bnd_reldirsp(last, lastdir, lastpick, gf, junction);
  }
  C_intsc_point(last, first, firstpick, firstpick, junction, &st);
  return st;
}
