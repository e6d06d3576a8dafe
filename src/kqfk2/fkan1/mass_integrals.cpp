// Segment mass integrals: the numerical core of the mass properties. A region's
// boundary arrives as vertices (absolute axis coordinates of the profile view); each
// pair of consecutive vertices is a chord, and each chord adds closed-form integrals of
// the profile up to third order (the triangle to the origin, or a wall strip along the
// chord). When the loop closes, the profile integrals become the mass properties of a
// prism between two inclined planes or of a body of revolution over a sector, are
// carried from the profile frame into model coordinates and added to (or subtracted
// from) the running totals. The final step gives density, centroid and the moments
// about the centroid.
//
//   kq_mass_work, kq_mass_reset           the mass work state (one record of the library)
//   C_fkan1_mp_segc_init                  a new computation
//   C_fkan1_mp_segc_prop                  one vertex of a loop
//   C_fkan1_mp_segc_compute               the final values
//   kq_mass_drop_loop                     forgets an open loop
//   kq_mass_chord                         the eleven integrals of one chord
//   C_fkan1_mp_crcl, C_fkan1_mp_pign      arcs and curves stepped into the accumulator
//
// Profile integrals (11 doubles): A, x, y, y^2, x^2, x y, y^3, x^3, x y^2, x^2 y, L.
// Mass values (14 doubles, see mass.h); while accumulating XBAR..ZBAR are first moments
// of mass and IXX..PYZ moments and products about the totals' reference point (PXY =
// integral of x y dm). The inertia tensor is [[IXX, -PXY, -PXZ], [-PXY, IYY, -PYZ],
// [-PXZ, -PYZ, IZZ]].
//
// Precision far from the origin: a loop is integrated about its own first vertex (the
// chords' triangles reach that vertex, not the model origin), a region's solid about a
// point of it (the prism at that vertex, half-way between its planes; the body of
// revolution at the foot of that vertex on the axis), and the totals about the first
// region's point, which the final step adds to the centroid once. Every product the
// integrals form is then of the body's own size, so a unit-square prism at (1e5, 1e5)
// keeps IZZ = 1/6 to the last digits; integrated from the origin it lost five of them.
//
// The work per chord is constant (a few dozen multiplications); a region costs one
// translation, two rotations and one frame change when it closes. Nothing is kept per
// vertex.
#include <cmath>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

enum Integral { kA, kX, kY, kYY, kXX, kXY, kYYY, kXXX, kXYY, kXXY, kL, kIntegrals };

constexpr double kThinWall = 0.0001;        // thickness below this: a filled region
constexpr double kPrismDegenerate = 1e-06;  // volume of a prism region left out
constexpr double kBodyDegenerate = 0.001;   // volume of a body of revolution left out
constexpr double kTotalsLeft = 0.001;       // weight or volume a subtraction must leave
constexpr double kAxisAlongY = 0.0001;      // |a| below this: the axis line meets x = 0

// The accumulator between calls: the pen (x1, y1) and the loop's integrals, taken about
// the loop's first vertex (rx, ry), all in absolute axis coordinates of the profile.
struct Accumulator {
  bool newseg = true;
  double x1 = 0.0, y1 = 0.0;
  double rx = 0.0, ry = 0.0;
  double segsubtotdata[kIntegrals] = {};
};

struct State {
  MassWork work;
  Accumulator acc;
};

void identity_frame(double* profdata) {
  const double f[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::memcpy(profdata, f, sizeof f);
}

State make_state() {
  State s{};
  s.work.density = 0.1;
  identity_frame(s.work.profdata);
  return s;
}

State& state() {
  static State s = make_state();
  return s;
}

// ---- chords ----

// The brackets of the chord integrals, each over its divisor, times the chord's weight.
// A triangle to the origin (weight: its signed area) divides by 1 3 3 6 6 12 10 10 30
// 30; a strip whose material lies on the chord (weight: length times thickness, the
// line integrals) by 1 2 2 3 3 6 4 4 12 12.
// Held as reciprocals: one multiplication per value.
constexpr double kTriangle[10] = {1, 1 / 3.0, 1 / 3.0, 1 / 6.0, 1 / 6.0, 1 / 12.0, 1 / 10.0, 1 / 10.0, 1 / 30.0, 1 / 30.0};
constexpr double kStrip[10] = {1, 1 / 2.0, 1 / 2.0, 1 / 3.0, 1 / 3.0, 1 / 6.0, 1 / 4.0, 1 / 4.0, 1 / 12.0, 1 / 12.0};

void chord_integrals(double x1, double y1, double x2, double y2, double weight, const double* inv, double* o) {
  const double bracket[10] = {
      1.0,
      x1 + x2,
      y1 + y2,
      y1 * y1 + y1 * y2 + y2 * y2,
      x1 * x1 + x1 * x2 + x2 * x2,
      x1 * y1 + x2 * y2 + (x1 + x2) * (y1 + y2),
      (y1 + y2) * (y1 * y1 + y2 * y2),
      (x1 + x2) * (x1 * x1 + x2 * x2),
      (x1 + x2) * (y1 * y1 + y2 * y2) + 2.0 * (y1 + y2) * (x1 * y1 + x2 * y2),
      (y1 + y2) * (x1 * x1 + x2 * x2) + 2.0 * (x1 + x2) * (x1 * y1 + x2 * y2),
  };
  for (int i = 0; i < 10; ++i) o[i] = bracket[i] * weight * inv[i];
  o[kL] = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// ---- moving and turning the profile integrals ----

// The integrals in x' = x - tx, y' = y - ty.
void seg_translate(const double* in, double* out, double tx, double ty) {
  const double A = in[kA], X = in[kX], Y = in[kY], YY = in[kYY], XX = in[kXX], XY = in[kXY];
  double o[kIntegrals];
  o[kA] = A;
  o[kX] = X - tx * A;
  o[kY] = Y - ty * A;
  o[kYY] = YY - 2.0 * ty * Y + ty * ty * A;
  o[kXX] = XX - 2.0 * tx * X + tx * tx * A;
  o[kXY] = XY - ty * X - tx * Y + tx * ty * A;
  o[kYYY] = in[kYYY] - 3.0 * ty * YY + 3.0 * ty * ty * Y - ty * ty * ty * A;
  o[kXXX] = in[kXXX] - 3.0 * tx * XX + 3.0 * tx * tx * X - tx * tx * tx * A;
  // (x - tx)(y - ty)^2 and (x - tx)^2 (y - ty)
  o[kXYY] = in[kXYY] - 2.0 * ty * XY + ty * ty * X - tx * YY + 2.0 * tx * ty * Y - tx * ty * ty * A;
  o[kXXY] = in[kXXY] - 2.0 * tx * XY + tx * tx * Y - ty * XX + 2.0 * tx * ty * X - tx * tx * ty * A;
  o[kL] = in[kL];
  std::memcpy(out, o, sizeof o);
}

// The integrals in x' = x c + y s, y' = -x s + y c (x' along the direction at angle).
void seg_rotate(const double* in, double* out, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double X = in[kX], Y = in[kY], XX = in[kXX], YY = in[kYY], XY = in[kXY];
  const double XXX = in[kXXX], YYY = in[kYYY], XXY = in[kXXY], XYY = in[kXYY];
  double o[kIntegrals];
  o[kA] = in[kA];
  o[kX] = c * X + s * Y;
  o[kY] = -s * X + c * Y;
  o[kXX] = c * c * XX + 2.0 * c * s * XY + s * s * YY;
  o[kYY] = s * s * XX - 2.0 * c * s * XY + c * c * YY;
  o[kXY] = -c * s * XX + (c * c - s * s) * XY + c * s * YY;
  // x'^3 = (c x + s y)^3, y'^3 = (-s x + c y)^3
  o[kXXX] = c * c * c * XXX + 3.0 * c * c * s * XXY + 3.0 * c * s * s * XYY + s * s * s * YYY;
  o[kYYY] = -s * s * s * XXX + 3.0 * s * s * c * XXY - 3.0 * s * c * c * XYY + c * c * c * YYY;
  // x'^2 y' = (c x + s y)^2 (-s x + c y)
  o[kXXY] = -c * c * s * XXX + (c * c * c - 2.0 * c * s * s) * XXY + (2.0 * c * c * s - s * s * s) * XYY +
            c * s * s * YYY;
  // x' y'^2 = (c x + s y)(-s x + c y)^2
  o[kXYY] = c * s * s * XXX + (s * s * s - 2.0 * c * c * s) * XXY + (c * c * c - 2.0 * c * s * s) * XYY +
            c * c * s * YYY;
  o[kL] = in[kL];
  std::memcpy(out, o, sizeof o);
}

// ---- tensors ----

void matmul3(const double* a, const double* b, double* c) {
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
  std::memcpy(c, r, sizeof r);
}

// The first moments become M v and the tensor M I M^T.
void transform(double* v, const double* m) {
  const double f[3] = {v[kMassXbar], v[kMassYbar], v[kMassZbar]};
  for (int i = 0; i < 3; ++i) v[kMassXbar + i] = m[3 * i] * f[0] + m[3 * i + 1] * f[1] + m[3 * i + 2] * f[2];
  const double t[9] = {v[kMassIxx],  -v[kMassPxy], -v[kMassPxz], -v[kMassPxy], v[kMassIyy],
                       -v[kMassPyz], -v[kMassPxz], -v[kMassPyz], v[kMassIzz]};
  const double mt[9] = {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
  double r[9];
  matmul3(m, t, r);
  matmul3(r, mt, r);
  v[kMassIxx] = r[0], v[kMassIyy] = r[4], v[kMassIzz] = r[8];
  v[kMassPxy] = -r[1], v[kMassPxz] = -r[2], v[kMassPyz] = -r[5];
}

// Rotation by angle about the profile normal.
void turn_back(double* v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  transform(v, r);
}

// Moves the body by o (model units): first moments gain o m, moments and products the
// parallel-axis terms between the old and the new centroid.
void shift(double* v, const double* o, double mass) {
  if (mass == 0.0) return;
  double c[3], n[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = v[kMassXbar + i] / mass;
    v[kMassXbar + i] += o[i] * mass;
    n[i] = v[kMassXbar + i] / mass;
  }
  v[kMassIxx] += (n[1] * n[1] + n[2] * n[2] - c[1] * c[1] - c[2] * c[2]) * mass;
  v[kMassIyy] += (n[0] * n[0] + n[2] * n[2] - c[0] * c[0] - c[2] * c[2]) * mass;
  v[kMassIzz] += (n[0] * n[0] + n[1] * n[1] - c[0] * c[0] - c[1] * c[1]) * mass;
  v[kMassPxy] += (n[0] * n[1] - c[0] * c[1]) * mass;
  v[kMassPxz] += (n[0] * n[2] - c[0] * c[2]) * mass;
  v[kMassPyz] += (n[1] * n[2] - c[1] * c[2]) * mass;
}

// ---- the two solids (volume in out[kMassWt], not yet multiplied by rho) ----

void MassPropPrism(const double* g, double rho, double s1, double s2, double z1, double z2, double* out) {
  const double A = g[kA], Ix = g[kX], Iy = g[kY], Iyy = g[kYY], Ixx = g[kXX], Ixy = g[kXY];
  const double Iyyy = g[kYYY], Ixyy = g[kXYY], Ixxy = g[kXXY];
  const double dz = z2 - z1, ds = s2 - s1, dz2 = z2 * z2 - z1 * z1, dzs = z2 * s2 - z1 * s1;
  const double ds2 = s2 * s2 - s1 * s1, dz3 = z2 * z2 * z2 - z1 * z1 * z1, dz2s = z2 * z2 * s2 - z1 * z1 * s1;
  const double dzs2 = z2 * s2 * s2 - z1 * s1 * s1, ds3 = s2 * s2 * s2 - s1 * s1 * s1;
  out[kMassWt] = A * dz + Iy * ds;
  out[kMassXbar] = rho * (Ix * dz + Ixy * ds);
  out[kMassYbar] = rho * (Iy * dz + Iyy * ds);
  out[kMassZbar] = rho * (Iy * dzs + (A * dz2 + Iyy * ds2) / 2.0);
  // The integrals of z^2 over the depth: A dz3/3 + Iy dz2s + Iyy dzs2 + Iyyy ds3/3.
  const double zz = A * dz3 / 3.0 + Iy * dz2s + Iyy * dzs2 + Iyyy * ds3 / 3.0;
  out[kMassIxx] = rho * (Iyy * dz + Iyyy * ds + zz);
  out[kMassIyy] = rho * (Ixx * dz + Ixxy * ds + zz);
  out[kMassIzz] = rho * ((Iyy + Ixx) * dz + (Ixxy + Iyyy) * ds);
  out[kMassPxy] = rho * (Ixy * dz + Ixyy * ds);
  out[kMassPxz] = rho * (Ixy * dzs + (Ix * dz2 + Ixyy * ds2) / 2.0);
  out[kMassPyz] = rho * (Iyy * dzs + (Iy * dz2 + Iyyy * ds2) / 2.0);
}

void MassPropBodRev(const double* g, double rho, double theta, double phi, double* out) {
  const double Iy = g[kY], Iyy = g[kYY], Ixy = g[kXY], Iyyy = g[kYYY], Ixyy = g[kXYY], Ixxy = g[kXXY];
  const double h = 2.0 * std::sin(theta / 2.0), cp = std::cos(phi), sp = std::sin(phi);
  const double c2s = std::cos(2.0 * phi) * std::sin(theta);
  out[kMassWt] = theta * Iy;
  out[kMassXbar] = rho * theta * Ixy;
  out[kMassYbar] = rho * Iyy * h * cp;
  out[kMassZbar] = rho * Iyy * h * sp;
  out[kMassIxx] = rho * theta * Iyyy;
  out[kMassIyy] = rho * (theta * Ixxy + Iyyy * (theta - c2s) / 2.0);
  out[kMassIzz] = rho * (theta * Ixxy + Iyyy * (theta + c2s) / 2.0);
  out[kMassPxy] = rho * Ixyy * h * cp;
  out[kMassPxz] = rho * Ixyy * h * sp;
  out[kMassPyz] = rho * Iyyy * std::sin(theta) * sp * cp;
}

// The profile frame into model coordinates: M's columns are the profile axes and normal.
// The values keep the point they are taken about; that point, given in the profile
// frame (x, y, depth), comes back in model coordinates.
void mp_prof_to_pv(double* v, const MassWork& w, double* about) {
  const double* p = w.profdata;
  const double m[9] = {p[0], p[3], p[6], p[1], p[4], p[7], p[2], p[5], p[8]};
  transform(v, m);
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = p[9 + i] + m[3 * i] * about[0] + m[3 * i + 1] * about[1] + m[3 * i + 2] * about[2];
  std::memcpy(about, q, sizeof q);
}

// One closed region into mass values: 0, or 1 for a degenerate region. The integrals
// are taken about the profile point ref; the values come out about the model point
// `about` (a point of the region's solid), so that no product of the integration is
// larger than the body itself makes it.
int32_t compute_mp_subtot(const double* segtotdata, const double* ref, const MassWork& w, double* out, double* about) {
  double g[kIntegrals];
  std::memcpy(g, segtotdata, sizeof g);
  const double rho = w.density;
  double volume = 0.0;
  for (int i = 0; i < kMassValues; ++i) out[i] = 0.0;
  if (w.isbodyrev == 0) {
    const double angle = std::atan2(w.mp_axis[1], w.mp_axis[0]);
    seg_rotate(g, g, angle);
    // The planes z = z + s y, y across the hinge from the profile origin, seen from the
    // reference point, whose depth is taken half-way between the planes there.
    const double ry = -std::sin(angle) * ref[0] + std::cos(angle) * ref[1];
    const double z1 = w.mp_z1 + w.mp_s1 * ry, z2 = w.mp_z2 + w.mp_s2 * ry, zr = (z1 + z2) / 2.0;
    MassPropPrism(g, rho, w.mp_s1, w.mp_s2, z1 - zr, z2 - zr, out);
    volume = out[kMassWt];
    if (!(std::fabs(volume) >= kPrismDegenerate)) return 1;
    turn_back(out, angle);
    about[0] = ref[0], about[1] = ref[1], about[2] = zr;
  } else {
    const double a = w.mp_axis[0], b = w.mp_axis[1], c = w.mp_axis[2];
    const double angle = std::atan2(a, -b);
    const bool along_y = std::fabs(a) < kAxisAlongY;
    if (along_y && b == 0.0) return 1;  // no axis line
    // The origin onto the axis line: the foot of the reference point on it.
    const double off = (a * ref[0] + b * ref[1] - c) / (a * a + b * b);
    const double fx = ref[0] - off * a, fy = ref[1] - off * b;
    seg_translate(g, g, fx - ref[0], fy - ref[1]);
    seg_rotate(g, g, angle);
    double phi = w.mp_phi;
    if (g[kY] < 0.0) {  // the profile lies on the negative side of the axis
      for (int i : {kY, kXY, kYYY, kXXY}) g[i] = -g[i];
      phi += M_PI;
    }
    MassPropBodRev(g, rho, w.mp_theta, phi, out);
    volume = out[kMassWt];
    if (!(std::fabs(volume) >= kBodyDegenerate)) return 1;
    turn_back(out, angle);
    about[0] = fx, about[1] = fy, about[2] = 0.0;
  }
  mp_prof_to_pv(out, w, about);
  out[kMassLeng] = segtotdata[kL];
  out[kMassVol] = volume;
  out[kMassDens] = rho;
  out[kMassWt] = volume * rho;
  out[kMassId] = 1.0;
  return 0;
}

// The stepping's sink: each vertex into the accumulator, as absolute axis coordinates.
void mass_put(void*, double x, double y) {
  SCTON.results[0] = x;
  SCTON.results[1] = y;
  SCTON.segmode = 0;
  C_fkan1_mp_segc_prop();
}

}  // namespace

MassWork& kq_mass_work() { return state().work; }

void kq_mass_reset() { state() = make_state(); }

void C_fkan1_mp_segc_init() {
  State& s = state();
  s.acc = Accumulator{};
  for (double& v : s.work.massproptotdata) v = 0.0;
  for (double& v : s.work.totref) v = 0.0;
  s.work.totref_set = 0;
}

void kq_mass_drop_loop() { state().acc = Accumulator{}; }

void kq_mass_chord(double x1, double y1, double x2, double y2, double t, double* out11) {
  if (t < kThinWall) chord_integrals(x1, y1, x2, y2, (x1 * y2 - x2 * y1) / 2.0, kTriangle, out11);
  else chord_integrals(x1, y1, x2, y2, std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) * t, kStrip, out11);
}

void C_fkan1_mp_segc_prop() {
  State& s = state();
  Accumulator& acc = s.acc;
  const double x2 = SCTON.results[0], y2 = SCTON.results[1];
  if (acc.newseg) {
    for (double& v : acc.segsubtotdata) v = 0.0;
    acc.newseg = false;
    acc.x1 = x2, acc.y1 = y2;
    acc.rx = x2, acc.ry = y2;
    return;
  }
  const int32_t mode = SCTON.segmode;
  if (mode == 0 || mode == 3) {
    double segdata[kIntegrals];
    kq_mass_chord(acc.x1 - acc.rx, acc.y1 - acc.ry, x2 - acc.rx, y2 - acc.ry, s.work.thickness, segdata);
    for (int i = 0; i < kIntegrals; ++i) acc.segsubtotdata[i] += segdata[i];
  }
  if (mode == 3) {
    acc.newseg = true;
    double segtotdata[kIntegrals];
    const double sign = acc.segsubtotdata[kA] < 0.0 ? -1.0 : 1.0;  // a clockwise loop turns positive
    for (int i = 0; i < kIntegrals; ++i) segtotdata[i] = sign * acc.segsubtotdata[i];
    double masspropdata[kMassValues];
    const double ref[2] = {acc.rx, acc.ry};
    double about[3];
    if (compute_mp_subtot(segtotdata, ref, s.work, masspropdata, about) == 0) {
      // The totals are taken about the first region's point; a later region moves there.
      MassWork& w = s.work;
      if (w.totref_set == 0) {
        std::memcpy(w.totref, about, sizeof about);
        w.totref_set = 1;
      }
      const double o[3] = {about[0] - w.totref[0], about[1] - w.totref[1], about[2] - w.totref[2]};
      shift(masspropdata, o, masspropdata[kMassWt]);
      double* tot = s.work.massproptotdata;
      if (SCTON.wtfact >= 0.0) {
        for (int i = 0; i < kMassValues; ++i) tot[i] += masspropdata[i];
      } else {
        for (int i = 0; i < kMassValues; ++i) tot[i] -= masspropdata[i];
        if (tot[kMassWt] < kTotalsLeft || tot[kMassVol] < kTotalsLeft) {
          SCTON.segmode = -1;
          return;
        }
      }
    }
  }
  acc.x1 = x2, acc.y1 = y2;
}

void C_fkan1_mp_segc_compute(double* result) {
  MassWork& w = state().work;
  double* v = w.massproptotdata;
  const double wt = v[kMassWt], vol = v[kMassVol];
  // Totals of zero weight or volume (every region degenerate, or all material taken
  // away) have no density or centroid: those values are 0 and the moments stay.
  v[kMassDens] = vol != 0.0 ? wt / vol : 0.0;
  if (wt != 0.0) {
    // The moments move from the reference point to the centroid, then the centroid
    // takes the reference point's place in the model.
    for (int i = kMassXbar; i <= kMassZbar; ++i) v[i] /= wt;
    const double x = v[kMassXbar], y = v[kMassYbar], z = v[kMassZbar];
    v[kMassIxx] -= (y * y + z * z) * wt;
    v[kMassIyy] -= (x * x + z * z) * wt;
    v[kMassIzz] -= (x * x + y * y) * wt;
    v[kMassPxy] -= x * y * wt;
    v[kMassPxz] -= x * z * wt;
    v[kMassPyz] -= y * z * wt;
    for (int i = 0; i < 3; ++i) v[kMassXbar + i] += w.totref[i];
  } else {
    for (int i = kMassXbar; i <= kMassZbar; ++i) v[i] = 0.0;
  }
  if (result != nullptr) std::memmove(result, v, kMassValues * sizeof(double));
}

void C_fkan1_mp_crcl(const int32_t* arc, const double* axis, int32_t direction) {
  double circle[5];
  if (C_mgqry_retrve(arc, 5, 0, circle) != 0) return;
  double upi = 25.4;
  C_meqry_getupi(&upi);
  SCTON.segmode = 0;
  C_fkan1_mp_segc_prop();
  kq_section_step_arc(circle, axis, direction, upi, VertexSink{mass_put, nullptr});
}

void C_fkan1_mp_pign(const int32_t* curve, const double* axis, int32_t direction) {
  SCTON.segmode = 0;
  C_fkan1_mp_segc_prop();
  kq_section_step_curve(curve, axis, direction, VertexSink{mass_put, nullptr});
}
