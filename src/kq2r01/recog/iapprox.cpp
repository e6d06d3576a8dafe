/*
 * iapprox.cpp - the exact moment accumulator and the line and circle fits (iapprox.h).
 *
 *   _iapprox_init, _iapprox_sums     collecting
 *   _iapprox_line                    total least squares: the line through the mean
 *                                    along the principal axis of the scatter
 *   _iapprox_circle                  algebraic least squares: minimises
 *                                    sum (x^2 + y^2 - 2.cx.x - 2.cy.y - k)^2
 *
 * Adding a point is integer work only (it runs once per slice centre of a picking);
 * each fit is a fixed handful of floating-point operations. Rounding is half away from
 * zero (rnd) where a signed value is rounded, and floor(v + 0.5) for the mean point, the
 * radius and the error measures.
 */
#include "src/kq2r01/recog/iapprox.h"

#include <cmath>

extern "C" {
IapproxSums sums;
int8_t _sflag;
VRQalineRecord VRQaline;
AcircleRecord acircle;
}

namespace {

typedef __int128 Wide;

double ToDouble(IapproxSum v) { return double(v); }
double ToDouble(Wide v) { return double(v); }

// Half away from zero, the fraction then dropped.
double Rnd(double v) { return std::trunc(v >= 0 ? v + 0.5 : v - 0.5); }

// The centred second moments times n, exact: A = n.Sxx - Sx^2, B = n.Syy - Sy^2,
// H = n.Sxy - Sx.Sy.
struct Spread {
  Wide a, b, h;
};

Spread CentredSpread() {
  const Wide n = sums.n, x = Wide(sums.x), y = Wide(sums.y);
  return {n * Wide(sums.xx) - x * x, n * Wide(sums.yy) - y * y, n * Wide(sums.xy) - x * y};
}

bool FitsIn62Bits(Wide v) { return v < (Wide(1) << 62) && v > -(Wide(1) << 62); }

// The line's normal (a, b) from the centred moments A, B, H.
struct LineSolve {
  double A, B, H, a, b;
};

LineSolve SolveLine() {
  const Spread s = CentredSpread();
  LineSolve ls{ToDouble(s.a), ToDouble(s.b), ToDouble(s.h), 0, 0};
  const double d = ToDouble(s.a - s.b);
  const double r = std::sqrt(d * d + 4 * ls.H * ls.H);
  if (d < 0)
    ls.a = r - d, ls.b = -2 * ls.H;
  else
    ls.a = 2 * ls.H, ls.b = -r - d;
  return ls;
}

bool LineFromSolve(const LineSolve& ls, kq2r01::recog::IapproxLine* line) {
  if (ls.a == 0 && ls.b == 0) return false;  // no spread, or no preferred direction
  const double len = std::sqrt(ls.a * ls.a + ls.b * ls.b), n = sums.n;
  *line = {ToDouble(sums.x) / n, ToDouble(sums.y) / n, -ls.b / len, ls.a / len};
  return true;
}

struct CircleSolve {
  bool found;
  double cx, cy, r2, t;
};

CircleSolve SolveCircle() {
  const Spread s = CentredSpread();
  const Wide n = sums.n, sx = Wide(sums.x), sy = Wide(sums.y);
  const Wide sq = Wide(sums.xx) + Wide(sums.yy);
  const double A = ToDouble(s.a), B = ToDouble(s.b), H = ToDouble(s.h);
  const double D = ToDouble(n * (Wide(sums.xxx) + Wide(sums.xyy)) - sq * sx);
  const double E = ToDouble(n * (Wide(sums.xxy) + Wide(sums.yyy)) - sq * sy);
  // G = 2 (H^2 - A.B), exact while the moments are small enough to square.
  double G;
  if (FitsIn62Bits(s.a) && FitsIn62Bits(s.b) && FitsIn62Bits(s.h))
    G = 2 * ToDouble(s.h * s.h - s.a * s.b);
  else
    G = 2 * (H * H - A * B);
  CircleSolve cs{false, 0, 0, 0, 0};
  if (G == 0) return cs;  // all points on one line, or fewer than three distinct
  cs.cx = (E * H - D * B) / G;
  cs.cy = (H * D - E * A) / G;
  const double nd = ToDouble(n), mx = ToDouble(sx) / nd, my = ToDouble(sy) / nd;
  cs.t = ToDouble(sq) - 2 * (cs.cx * ToDouble(sx) + cs.cy * ToDouble(sy));
  // The mean squared distance from the centre, t / n + cx^2 + cy^2, taken about the
  // mean point so that a ring far from the origin keeps its digits.
  cs.r2 = std::fabs((A + B) / (nd * nd) + (mx - cs.cx) * (mx - cs.cx) + (my - cs.cy) * (my - cs.cy));
  cs.found = cs.r2 <= 1073676289.0;  // 32767^2; also refuses a NaN
  return cs;
}

}  // namespace

namespace kq2r01::recog {
bool IapproxFitLine(IapproxLine* line) { return LineFromSolve(SolveLine(), line); }

bool IapproxFitCircle(IapproxCircle* circle) {
  const CircleSolve cs = SolveCircle();
  if (cs.found) *circle = {cs.cx, cs.cy, std::sqrt(cs.r2)};
  return cs.found;
}

void IapproxResetState() {
  sums = IapproxSums{};
  _sflag = 0;
  VRQaline = VRQalineRecord{};
  acircle = AcircleRecord{};
}
}  // namespace kq2r01::recog

extern "C" {

void _iapprox_init(int8_t flag) {
  _sflag = flag;
  sums = IapproxSums{};
}

void _iapprox_sums(int16_t x16, int16_t y16) {
  const uint64_t x = uint16_t(x16), y = uint16_t(y16);
  const uint64_t xx = x * x, yy = y * y, xy = x * y;
  ++sums.n;
  sums.x += x;
  sums.y += y;
  sums.xx += xx;
  sums.yy += yy;
  sums.xy += xy;
  if (_sflag < 0) return;
  sums.xxx += IapproxSum(xx) * x;
  sums.yyy += IapproxSum(yy) * y;
  sums.xxy += IapproxSum(xx) * y;
  sums.xyy += IapproxSum(yy) * x;
  if (_sflag == 0) return;
  sums.xxxx += IapproxSum(xx) * xx;
  sums.yyyy += IapproxSum(yy) * yy;
  sums.xxyy += IapproxSum(xx) * yy;
}

int16_t _iapprox_line(int8_t want_error) {
  const LineSolve ls = SolveLine();
  kq2r01::recog::IapproxLine line;
  if (!LineFromSolve(ls, &line)) {
    VRQaline = VRQalineRecord{};
    return 0;
  }
  int16_t error = 0;
  if (want_error) {
    double e = ls.a * ls.a * ls.A + 2 * ls.a * ls.b * ls.H + ls.b * ls.b * ls.B;
    if (e <= 0) e = 0;
    error = int16_t(std::floor(std::sqrt(e / (ls.a * ls.a + ls.b * ls.b)) / double(sums.n) + 0.5));
  }
  VRQaline.dx = int16_t(Rnd(line.ux * 32767));  // -rnd(b / s . 32767)
  VRQaline.dy = int16_t(Rnd(line.uy * 32767));
  VRQaline.x = int16_t(std::floor(line.x + 0.5));
  VRQaline.y = int16_t(std::floor(line.y + 0.5));
  return error;
}

int16_t _iapprox_circle(int8_t want_error) {
  const CircleSolve cs = SolveCircle();
  if (!cs.found) {
    acircle = AcircleRecord{};
    return 0;
  }
  int16_t error = 0;
  if (want_error) {
    const double cx = cs.cx, cy = cs.cy, nd = double(sums.n);
    const double w4 = ToDouble(sums.xxxx) + ToDouble(sums.yyyy) + 2 * ToDouble(sums.xxyy);
    const double w3 = cx * (ToDouble(sums.xxx) + ToDouble(sums.xyy)) + cy * (ToDouble(sums.xxy) + ToDouble(sums.yyy));
    const double w2 = cx * cx * ToDouble(sums.xx) + 2 * cx * cy * ToDouble(sums.xy) + cy * cy * ToDouble(sums.yy);
    double w = w4 - 4 * w3 + 4 * w2 - cs.t * cs.t / nd;
    if (w <= 0) w = 0;
    error = int16_t(std::floor(std::sqrt(std::sqrt(w / nd)) + 0.5));
  }
  acircle.x = int32_t(Rnd(cs.cx));
  acircle.y = int32_t(Rnd(cs.cy));
  acircle.r = int16_t(std::floor(std::sqrt(cs.r2) + 0.5));
  return error;
}

}  // extern "C"
