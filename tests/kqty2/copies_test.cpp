// Boundary copies: closing lines and the polyline copy of a multi-line, trimming to a
// junction, the decomposition of a boundary list, the contour rebuild and the points
// of a polyline piece; model full at every creation leaves everything as it was.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "kq/kqarf.h"
#include "platform/dialogue/ssr.h"
#include "tests/kqty2/copy_fixture.h"

extern "C" int32_t C_parts_gtmodelm(void);

namespace kqtest {
namespace {

using Copies = CopyTest;

std::vector<double> read_all(const El& e) {
  int32_t n = C_mgqry_getdleng(e.ep());
  std::vector<double> d(static_cast<size_t>(n / 2));
  C_mgqry_retrve(e.ep(), n / 2, 0, d.data());
  return d;
}
std::vector<int32_t> read_words(const El& e) {
  int32_t n = C_mgqry_getdleng(e.ep());
  std::vector<int32_t> w(static_cast<size_t>(n));
  C_mgqry_retrve_l(e.ep(), n, 0, w.data());
  return w;
}
std::vector<double> end_point(const El& e, int32_t end) {
  double p[2] = {NAN, NAN};
  C_bnd_getendp(e.ep(), end, p);
  return {p[0], p[1]};
}

El make_multiline(int32_t n) {
  std::vector<double> d = {static_cast<double>(n)};
  for (int32_t i = 0; i < n; ++i) d.push_back(i), d.push_back((i % 2) * 0.5);
  return make_doubles(21, d);
}

TEST_F(Copies, PolylineCopyOfAMultiLine) {
  El big = make_multiline(400);
  El out;
  EXPECT_EQ(C_bnd_cvtmltln(big.ep(), out.ep()), 100);
  EXPECT_EQ(out.p, 0);
  El ml = make_multiline(399);
  ASSERT_EQ(C_bnd_cvtmltln(ml.ep(), out.ep()), 0);
  EXPECT_EQ(C_mgqry_getgt(out.ep()), 15);
  EXPECT_EQ(C_mgqry_getsgt(out.ep()), 3);
  EXPECT_EQ(C_mgqry_getdleng(out.ep()), C_mgqry_getdleng(ml.ep()) + 6);
  EXPECT_EQ(C_mgqry_getwrkb(out.ep()), 1);
  auto d = read_all(out), m = read_all(ml);
  EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + 4), (std::vector<double>{1, 0, 398, 1}));
  EXPECT_EQ(std::vector<double>(d.begin() + 4, d.end()), std::vector<double>(m.begin() + 1, m.end()));
  // Its segments read as the multi-line's.
  int32_t types[400];
  std::vector<double> g(5 * 400);
  EXPECT_EQ(C_bnd_cvttoln(out.ep(), 400, types, g.data()), 398);
  EXPECT_EQ(C_bnd_cvttoln(ml.ep(), 397, types, g.data()), -1);
  // A count that its data do not hold is refused.
  El bad = make_doubles(21, {5.0, 0, 0, 1, 1});
  EXPECT_EQ(C_bnd_cvtmltln(bad.ep(), out.ep()), 1);
}

TEST_F(Copies, TrimmingALine) {
  exact_tolerance();
  struct Case {
    int32_t dir;
    double pick_x;
    int32_t result, dir_after;
    double s1, s2;
  } cases[] = {
      {-1, 4.0, 0, 0, 4, 10},     // pick exactly at the junction: direction 0
      {-1, 6.0, 0, 0, 4, 10},     // beyond it
      {-1, 2.0, 0, 1, 0, 4},      // before it
      {0, 0.0, 0, 0, 0, 4},       // known direction 0 keeps the start
      {1, 0.0, 0, 1, 4, 10},      // known 1 keeps the end
  };
  for (const auto& c : cases) {
    El l = make_line(0, 0, 10, 0);
    int32_t d = c.dir, e[2] = {l.m, l.p};
    const double pick[2] = {c.pick_x, 1.0}, j[2] = {4.0, 0.0};
    EXPECT_EQ(C_bnd_relbnd(e, pick, j, &d), c.result);
    EXPECT_EQ(d, c.dir_after);
    auto g = read_all(l);
    EXPECT_DOUBLE_EQ(g[3], c.s1);
    EXPECT_DOUBLE_EQ(g[4], c.s2);
  }
  // Too short a remainder (not above tolerance 2) is refused without a write.
  El l = make_line(0, 0, 10, 0);
  int32_t d = 0, e[2] = {l.m, l.p};
  const double pick[2] = {0, 0}, j[2] = {10 * ltol(), 0};
  EXPECT_EQ(C_bnd_relbnd(e, pick, j, &d), 1);
  EXPECT_DOUBLE_EQ(read_all(l)[4], 10.0);
}

TEST_F(Copies, TrimmingAnArc) {
  // A full circle trimmed at one junction stays a whole circle from there.
  El c = make_circle(0, 0, 5);
  int32_t d = -1, e[2] = {c.m, c.p};
  const double j[2] = {5, 0}, pick[2] = {5 * std::cos(0.3), 5 * std::sin(0.3)};
  ASSERT_EQ(C_bnd_relbnd(e, pick, j, &d), 0);
  EXPECT_EQ(d, 0);
  auto g = read_all(c);
  EXPECT_NEAR(g[4] - g[3], 2 * kPi, 1e-12);
  // An arc whose new start is its present end keeps the whole circle too.
  El a = make_circle(0, 0, 5, 0, kPi / 2);
  int32_t ea[2] = {a.m, a.p};
  d = -1;
  const double ja[2] = {0, 5}, pa[2] = {-5 * std::sin(0.2), 5 * std::cos(0.2)};
  ASSERT_EQ(C_bnd_relbnd(ea, pa, ja, &d), 0);
  g = read_all(a);
  EXPECT_NEAR(g[3], kPi / 2, 1e-12);
  EXPECT_NEAR(g[4], kPi / 2 + 2 * kPi, 1e-12);
  // Known directions: 0 ends the arc at the junction, 1 starts it there; an arc over
  // the zero angle is kept as such.
  El b = make_circle(0, 0, 5, -1.0, 1.0);
  int32_t eb[2] = {b.m, b.p};
  d = 0;
  const double jb[2] = {5 * std::cos(0.5), 5 * std::sin(0.5)};
  ASSERT_EQ(C_bnd_relbnd(eb, pa, jb, &d), 0);
  g = read_all(b);
  EXPECT_NEAR(g[3], -1.0, 1e-12);
  EXPECT_NEAR(g[4], 0.5, 1e-12);
  d = 1;
  const double jb2[2] = {5 * std::cos(-0.5), 5 * std::sin(-0.5)};
  ASSERT_EQ(C_bnd_relbnd(eb, pa, jb2, &d), 0);
  g = read_all(b);
  EXPECT_NEAR(g[3], -0.5, 1e-12);
  EXPECT_NEAR(g[4], 0.5, 1e-12);
  // Nothing left: refused.
  d = 0;
  ASSERT_EQ(C_bnd_relbnd(eb, pa, jb2, &d), 1);
  EXPECT_NEAR(read_all(b)[4], 0.5, 1e-12);
}

TEST_F(Copies, TrimmingAPointMakesAClosingLine) {
  El p = make_point(3, 4);
  C_mgrpl_chgwork(p.ep(), 2);
  int32_t d = 1, e[2] = {p.m, p.p};
  const double j[2] = {0, 0}, pick[2] = {0, 0};
  EXPECT_EQ(C_bnd_relbnd(e, pick, j, &d), 1);
  El line{e[0], e[1]};
  EXPECT_NE(line.p, p.p);
  EXPECT_EQ(C_mgqry_getgt(line.ep()), 2);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(C_mgqry_getwork(line.ep()), 2);
  EXPECT_EQ(sub_group(), std::set<int32_t>{line.p});
  ASSERT_EQ(pairs().size(), 1u);
  EXPECT_EQ(pairs()[0].second, (Pair{line.m, line.p, 0, 0}));
  auto s = end_point(line, 0), t = end_point(line, 1);
  EXPECT_EQ(s, (std::vector<double>{0, 0}));
  EXPECT_NEAR(t[0], 3, 1e-12);
  // A junction on the point changes nothing.
  int32_t e2[2] = {p.m, p.p};
  const double on[2] = {3, 4};
  EXPECT_EQ(C_bnd_relbnd(e2, pick, on, &d), 0);
  EXPECT_EQ(e2[1], p.p);
}

TEST_F(Copies, TrimmingACurve) {
  El s = make_spline({0, 0, 10, 5, 20, 0, 30, 5});
  int32_t e[2] = {s.m, s.p}, d = -1;
  auto mid = point_at(s, 2, 0.5), later = point_at(s, 3, 0.2);
  ASSERT_EQ(C_bnd_relbnd(e, later.data(), mid.data(), &d), 0);
  EXPECT_EQ(d, 0);
  auto g = read_all(s);
  EXPECT_EQ(g[0], 2);
  EXPECT_NEAR(g[1], 0.5, 1e-6);
  EXPECT_EQ(g[2], 3);
  EXPECT_EQ(g[3], 1);
  // Ending the piece where it now starts leaves nothing: refused with 2, nothing written.
  auto end = point_at(s, 3, 1.0);
  d = 0;
  EXPECT_EQ(C_bnd_relbnd(e, end.data(), mid.data(), &d), 2);
  EXPECT_NEAR(read_all(s)[1], 0.5, 1e-6);
  // An ellipse trimmed at one junction keeps its whole length from there.
  El el = make_ellipse(0, 0, 10, 5, 0);
  int32_t ee[2] = {el.m, el.p};
  d = -1;
  auto j = point_at(el, 1, 0.0), pk = point_at(el, 4, 0.7);
  ASSERT_EQ(C_bnd_relbnd(ee, pk.data(), j.data(), &d), 0);
  g = read_all(el);
  EXPECT_EQ(d, 1);
  EXPECT_NEAR(g[0] + g[1], 1.0, 1e-6);
  EXPECT_NEAR(g[2] + g[3], 5.0, 1e-6);
  // At another junction the piece runs from there to the stored end.
  set_range(el, 1, 0, 4, 1);
  d = -1;
  j = point_at(el, 2, 0.0), pk = point_at(el, 2, 0.3);
  ASSERT_EQ(C_bnd_relbnd(ee, pk.data(), j.data(), &d), 0);
  g = read_all(el);
  EXPECT_EQ(d, 0);
  EXPECT_NEAR(g[0] + g[1], 2.0, 1e-6);
  EXPECT_NEAR(g[2] + g[3], 5.0, 1e-6);
}

TEST_F(Copies, DecompositionRespectsTheHundredEntryList) {
  El poly = make_polyline({0, 0, 10, 0, 10, 10, 0, 10});  // three segments
  El filler = make_line(0, 0, 1, 0);
  for (int32_t before : {98, 97}) {
    std::vector<int32_t> list(2 * 100, -7), dirs(100, -7);
    list[0] = poly.m, list[1] = poly.p, dirs[0] = 0;
    for (int32_t i = 1; i < before; ++i) list[2 * i] = filler.m, list[2 * i + 1] = filler.p, dirs[i] = 0;
    auto list0 = list;
    int32_t count = before;
    int32_t r = C_bnd_cvtbnd(0, &count, list.data(), dirs.data());
    if (before == 98) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(count, 98);
      EXPECT_EQ(list, list0);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(count, 99);
      EXPECT_EQ(C_mgqry_getgt(&list[0]), 2);
      EXPECT_EQ(list[2 * 3 + 1], filler.p);
    }
  }
  // A count past the list's room is refused outright.
  int32_t count = 101, l[2] = {0, 0}, dd = 0;
  EXPECT_EQ(C_bnd_cvtbnd(1, &count, l, &dd), -1);
}

TEST_F(Copies, TextAndSymbolOutlines) {
  El text;
  {
    std::vector<int32_t> w(18, 0);  // the text layout: characters from data word 16
    const double xy[2] = {1, 2};
    std::memcpy(&w[3], xy, 16);
    std::memcpy(&w[16], "ABC", 3);
    text = make_words(1000, 0, w);
  }
  HCPRM.w[2] = 1;
  kq_blk_TXTDF txtdf;
  std::memcpy(&txtdf, &TXTDF, sizeof txtdf);
  const double sizes[3] = {4.0, 2.0, 1.0};  // height, character width, gap
  std::memcpy(TXTDF.b, sizes, sizeof sizes);
  double corners[8];
  ASSERT_EQ(SSR_ssr_GetNoteInfo(text.ep(), corners), 0);
  EXPECT_EQ(std::vector<double>(corners, corners + 8), (std::vector<double>{1, 2, 9, 2, 9, 6, 1, 6}));
  for (int32_t dir : {0, 1}) {
    int32_t count = 1, list[8] = {text.m, text.p}, dirs[4] = {dir};
    ASSERT_EQ(C_bnd_cvtbnd(0, &count, list, dirs), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(dirs[0], dir);
    // The four lines chain around the frame in the walking order.
    for (int i = 0; i < 4; ++i) {
      El a{list[2 * i], list[2 * i + 1]}, b{list[2 * ((i + 1) % 4)], list[2 * ((i + 1) % 4) + 1]};
      EXPECT_EQ(C_mgqry_getgt(a.ep()), 2);
      auto leave = end_point(a, dirs[i] == 0 ? 1 : 0), enter = end_point(b, dirs[(i + 1) % 4]);
      EXPECT_NEAR(leave[0], enter[0], 1e-9);
      EXPECT_NEAR(leave[1], enter[1], 1e-9);
    }
  }
  std::memcpy(&TXTDF, &txtdf, sizeof txtdf);
  HCPRM.w[2] = 0;
  int32_t count = 1, list[2] = {text.m, text.p}, dirs[1] = {0};
  EXPECT_EQ(C_bnd_cvtbnd(0, &count, list, dirs), 0);  // kept as it is
  EXPECT_EQ(list[1], text.p);

  // Triangle: size 0 gives no outline; a real one gives three lines around.
  auto triangle = [&](double size, int16_t flag) {
    std::vector<int32_t> w(12, 0);
    const double d[5] = {0, 0, 1, 0, size};
    std::memcpy(w.data(), d, sizeof d);
    std::memcpy(&w[10], &flag, sizeof flag);
    return make_words(2002, 4, w);
  };
  El t0 = triangle(0.0, 0);
  int32_t types[4];
  double g[20];
  EXPECT_EQ(C_bnd_cvtsmbl(t0.ep(), types, g), 0);
  int32_t tl[2] = {t0.m, t0.p}, td[1] = {0};
  count = 1;
  EXPECT_EQ(C_bnd_cvtbnd(0, &count, tl, td), 1);
  for (int16_t flag : {0, 1}) {
    El t = triangle(2.0, flag);
    ASSERT_EQ(C_bnd_cvtsmbl(t.ep(), types, g), 3);
    double apex[2];
    C_bnd_getlnend(g + 5, nullptr, apex);
    EXPECT_NEAR(apex[0], 1.0, 1e-12);
    EXPECT_NEAR(apex[1], flag == 1 ? -1.732 : 1.732, 1e-12);
  }
  El dot = make_doubles(2002, {1, 2, 3, 0, 6.283185307179586}, 5);
  EXPECT_EQ(C_bnd_cvtsmbl(dot.ep(), types, g), 1);
  EXPECT_EQ(types[0], 3);
  El rect = make_doubles(2002, {0, 0, 0, 4, 0, 4, 2, 0, 2, 0, 0}, 6);
  EXPECT_EQ(C_bnd_cvtsmbl(rect.ep(), types, g), 4);
  EXPECT_EQ(C_bnd_cvtsmbl(make_line(0, 0, 1, 1).ep(), types, g), -1);
}

double distance_to_piece(int32_t type, const double* g, const double* p) {
  if (type == 2) {
    double s[2], e[2];
    C_bnd_getlnend(g, s, e);
    double dx = e[0] - s[0], dy = e[1] - s[1], len2 = dx * dx + dy * dy;
    double t = std::clamp(((p[0] - s[0]) * dx + (p[1] - s[1]) * dy) / len2, 0.0, 1.0);
    return std::hypot(p[0] - s[0] - t * dx, p[1] - s[1] - t * dy);
  }
  double a = std::atan2(p[1] - g[1], p[0] - g[0]);
  while (a < g[3]) a += 2 * kPi;
  while (a > g[3] + 2 * kPi) a -= 2 * kPi;
  if (a <= g[4]) return std::fabs(std::hypot(p[0] - g[0], p[1] - g[1]) - g[2]);
  double s[2] = {g[0] + g[2] * std::cos(g[3]), g[1] + g[2] * std::sin(g[3])};
  double e[2] = {g[0] + g[2] * std::cos(g[4]), g[1] + g[2] * std::sin(g[4])};
  return std::min(std::hypot(p[0] - s[0], p[1] - s[1]), std::hypot(p[0] - e[0], p[1] - e[1]));
}

// A spline decomposed into arcs and lines stays within the 0.1 mm chord tolerance of
// the curve (dense sampling both ways), and the pieces chain end to end.
TEST_F(Copies, SplineDecompositionFollowsTheCurve) {
  El s = make_spline({0, 0, 30, 20, 60, -10, 90, 25, 120, 0});
  El c = copy_of(s, 1);
  for (int32_t dir : {0, 1}) {
    std::vector<int32_t> list(200, 0), dirs(100, 0);
    list[0] = c.m, list[1] = c.p, dirs[0] = dir;
    int32_t count = 1;
    ASSERT_EQ(C_bnd_cvtbnd(0, &count, list.data(), dirs.data()), 0);
    ASSERT_GT(count, 4);
    std::vector<int32_t> types;
    std::vector<double> geo;
    for (int32_t i = 0; i < count; ++i) {
      El p{list[2 * i], list[2 * i + 1]};
      types.push_back(C_mgqry_getgt(p.ep()));
      auto g = read_all(p);
      geo.insert(geo.end(), g.begin(), g.begin() + 5);
      // Registered with the copy's source and boundary number, in the sub-group.
      EXPECT_EQ(C_mgqry_getwork(p.ep()), 1);
      EXPECT_TRUE(sub_group().count(p.p));
      if (i + 1 < count) {
        El q{list[2 * i + 2], list[2 * i + 3]};
        auto leave = end_point(p, dirs[i] == 0 ? 1 : 0), enter = end_point(q, dirs[i + 1]);
        EXPECT_NEAR(std::hypot(leave[0] - enter[0], leave[1] - enter[1]), 0, 1e-6) << i;
      }
    }
    auto first = end_point(El{list[0], list[1]}, dirs[0]);
    auto want = dir == 0 ? point_at(s, 1, 0) : point_at(s, 4, 1);
    EXPECT_NEAR(first[0], want[0], 1e-6);
    for (int32_t k = 1; k <= 4; ++k)
      for (int i = 0; i <= 400; ++i) {
        auto p = point_at(s, k, i / 400.0);
        double best = 1e9;
        for (int32_t j = 0; j < count; ++j) best = std::min(best, distance_to_piece(types[j], &geo[5 * j], p.data()));
        ASSERT_LE(best, 0.1 + 1e-9) << k << " " << i;
      }
    for (int32_t j = 0; j < count; ++j) {
      double mid[2];
      if (types[j] == 2) {
        double a[2], b[2];
        C_bnd_getlnend(&geo[5 * j], a, b);
        mid[0] = (a[0] + b[0]) / 2, mid[1] = (a[1] + b[1]) / 2;
      } else {
        double t = (geo[5 * j + 3] + geo[5 * j + 4]) / 2;
        mid[0] = geo[5 * j] + geo[5 * j + 2] * std::cos(t);
        mid[1] = geo[5 * j + 1] + geo[5 * j + 2] * std::sin(t);
      }
      double foot[2], dist = 0, t = 0;
      int32_t bay = 0, st = 1;
      C_splin_ptxrp(s.ep(), mid, foot, &bay, &t, &dist, &st);
      ASSERT_EQ(st, 0);
      EXPECT_LE(dist, 0.1 + 1e-9);
    }
  }
  // The complex copy stays registered; the full discard erases it and every piece.
  auto sources_live = live_elements();
  C_bnd_bndbrtgp(1, 0);
  EXPECT_EQ(live_elements(), std::set<int32_t>{s.p});
  (void)sources_live;
}

// A piece of a closed curve that runs over its seam is cut in two passes: from its
// start to the curve's end, then from the curve's start to its end.
TEST_F(Copies, WrappedCurvePieceIsCutInTwoPasses) {
  El el = make_ellipse(0, 0, 20, 10, 0.3);
  set_range(el, 3, 0.5, 1, 0.5);
  std::vector<int32_t> types(100);
  std::vector<double> geo(500);
  int32_t n = C_bnd_cvttocr(el.ep(), 0.1, 100, types.data(), geo.data());
  ASSERT_GT(n, 2);
  auto start = point_at(el, 3, 0.5), end = point_at(el, 1, 0.5), seam = point_at(el, 4, 1.0);
  // The pieces run from the start through the seam to the end, each meeting the next.
  auto ends = [&](int32_t k, double* a, double* b) {
    if (types[k] == 2) {
      C_bnd_getlnend(&geo[5 * k], a, b);
    } else {
      double c[5];
      std::memcpy(c, &geo[5 * k], sizeof c);
      C_bnd_getcrend(c, a, b);
    }
  };
  double a[2], b[2], prev[2] = {NAN, NAN};
  std::vector<std::vector<double>> joints;
  for (int32_t k = 0; k < n; ++k) {
    ends(k, a, b);
    joints.push_back({a[0], a[1]});
    joints.push_back({b[0], b[1]});
    if (k > 0) {
      double da = std::hypot(a[0] - prev[0], a[1] - prev[1]), db = std::hypot(b[0] - prev[0], b[1] - prev[1]);
      EXPECT_LT(std::min(da, db), 1e-6) << k;
      if (db < da) prev[0] = a[0], prev[1] = a[1];
      else prev[0] = b[0], prev[1] = b[1];
    } else {
      double da = std::hypot(a[0] - start[0], a[1] - start[1]);
      double db = std::hypot(b[0] - start[0], b[1] - start[1]);
      EXPECT_LT(std::min(da, db), 1e-6);
      if (da < db) prev[0] = b[0], prev[1] = b[1];
      else prev[0] = a[0], prev[1] = a[1];
    }
  }
  EXPECT_LT(std::hypot(prev[0] - end[0], prev[1] - end[1]), 1e-6);
  bool through_seam = false;
  for (const auto& j : joints) through_seam |= std::hypot(j[0] - seam[0], j[1] - seam[1]) < 1e-6;
  EXPECT_TRUE(through_seam);
  // A bay count not below the room gives 0.
  EXPECT_EQ(C_bnd_cvttocr(el.ep(), 0.1, 4, types.data(), geo.data()), 0);
}

// Contour element words: w0 the boundary count, then boundaries (length word, segments).
struct ContourWriter {
  std::vector<int32_t> w{0};
  size_t start = 0;
  void begin() {
    ++w[0];
    start = w.size();
    w.push_back(0);
  }
  void end() { w[start] = static_cast<int32_t>(w.size() - start); }
  void head(int32_t type, int32_t sub) { w.push_back(static_cast<int32_t>((static_cast<uint32_t>(type) << 16) | static_cast<uint32_t>(sub))); }
  void doubles(const std::vector<double>& d) {
    size_t at = w.size();
    w.resize(at + 2 * d.size());
    std::memcpy(&w[at], d.data(), 8 * d.size());
  }
  void form(int32_t type, const std::vector<double>& g) {
    head(type, 0);
    doubles(g);
    w.push_back(0);
  }
  void curve(int32_t sub, const std::vector<int32_t>& data) {  // data without its last 2 words
    head(15, sub);
    w.push_back(static_cast<int32_t>(data.size() + 1));
    w.insert(w.end(), data.begin(), data.end());
    w.push_back(0);
  }
  void multiline(const std::vector<double>& d) {
    head(21, 0);
    doubles(d);
    w.push_back(0);
  }
  El make() {
    auto words = w;
    if (words.size() % 2) words.push_back(0);
    return make_words(3130, 0, words);
  }
};

TEST_F(Copies, ContourRoundTrip) {
  El line = make_line(0, 0, 10, 0), arc = make_circle(10, 5, 5, -kPi / 2, kPi / 2);
  El spline = make_spline({10, 10, 5, 14, 0, 10});
  El ml = make_doubles(21, {3, 0, 10, -2, 5, 0, 0});
  auto sw = read_words(spline);
  ContourWriter cw;
  cw.begin();
  cw.form(2, read_all(line));
  cw.form(3, read_all(arc));
  cw.curve(0, std::vector<int32_t>(sw.begin(), sw.end() - 2));
  cw.end();
  cw.begin();
  cw.multiline(read_all(ml));
  cw.end();
  El contour = cw.make();
  auto before = live_elements();
  ASSERT_EQ(C_bnd_makcont(contour.ep()), 0);
  auto p = pairs();
  ASSERT_EQ(p.size(), 4u);
  std::vector<El> made;
  for (const auto& [i, q] : p) {
    EXPECT_EQ(q[2], contour.m);
    EXPECT_EQ(q[3], contour.p);
    El e{q[0], q[1]};
    EXPECT_EQ(C_mgqry_getwork(e.ep()), 1);
    EXPECT_EQ(C_mgqry_getwrkb(e.ep()), 1);
    EXPECT_TRUE(sub_group().count(e.p));
    made.push_back(e);
  }
  EXPECT_EQ(read_all(made[0]), read_all(line));
  EXPECT_EQ(C_mgqry_getgt(made[1].ep()), 3);
  EXPECT_EQ(read_all(made[1]), read_all(arc));
  auto rw = read_words(made[2]);
  auto want = sw;
  want[want.size() - 1] = want[want.size() - 2] = 0;
  EXPECT_EQ(rw, want);
  EXPECT_EQ(C_mgqry_getgt(made[3].ep()), 21);
  EXPECT_EQ(read_all(made[3]), read_all(ml));
  EXPECT_EQ(C_parts_gtmodelm(), 0);
  C_bnd_bndbrtgp(1, 0);
  EXPECT_EQ(live_elements(), before);
  expect_store_ok(model_);
}

// What the boundary store writes is what the rebuild reads: one entry of a line, an
// arc, a spline and a multi-line stored by C_arf_bndsto rebuilds the four elements (the
// spline without its last two words); a point cannot be stored (1, nothing appended).
// An entry of records as earlier builds stored them (length, index, value, type with
// the sub type in the high half, data word count, data words) rebuilds too.
TEST_F(Copies, ContourStoredByTheBoundaryStoreRebuilds) {
  El line = make_line(0, 0, 10, 0), arc = make_circle(10, 5, 5, -kPi / 2, kPi / 2);
  El spline = make_spline({10, 10, 5, 14, 0, 10});
  El ml = make_doubles(21, {3, 0, 10, -2, 5, 0, 0});
  const El sources[] = {line, arc, spline, ml};
  struct Layout {
    const char* what;
    bool earlier;
  } layouts[] = {{"segments", false}, {"earlier records", true}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    El contour = make_words(3130, 0, {0, 0});
    int32_t offset = 1;
    if (!l.earlier) {
      for (int32_t i = 0; i < 4; ++i) ASSERT_EQ(C_arf_bndsto(contour.ep(), &offset, sources[i].ep(), i, i % 2, nullptr), 0);
      EXPECT_EQ(C_arf_bndsto(contour.ep(), &offset, make_doubles(1, {1, 1}).ep(), 4, 0, nullptr), 1);
    } else {
      std::vector<int32_t> w{0, 0};
      for (int32_t i = 0; i < 4; ++i) {
        auto d = read_words(sources[i]);
        const int32_t gt = C_mgqry_getgt(sources[i].ep()), sub = C_mgqry_getsgt(sources[i].ep());
        w.insert(w.end(), {static_cast<int32_t>(5 + d.size()), i, i % 2, gt | (sub << 16), static_cast<int32_t>(d.size())});
        w.insert(w.end(), d.begin(), d.end());
      }
      offset = static_cast<int32_t>(w.size());
      if (w.size() % 2) w.push_back(0);
      contour = make_words(3130, 0, w);
    }
    int32_t entry = (offset - 1) | (4 << 16), count = 1;
    ASSERT_EQ(C_mgrpl_replce_l(contour.ep(), 1, 1, &entry), 0);
    ASSERT_EQ(C_mgrpl_replce_l(contour.ep(), 1, 0, &count), 0);
    ASSERT_EQ(C_bnd_makcont(contour.ep()), 0);
    auto p = pairs();
    ASSERT_EQ(p.size(), 4u);
    size_t k = 0;
    for (const auto& [i, q] : p) {
      El e{q[0], q[1]};
      EXPECT_EQ(C_mgqry_getgt(e.ep()), C_mgqry_getgt(sources[k].ep())) << k;
      EXPECT_EQ(C_mgqry_getsgt(e.ep()), C_mgqry_getsgt(sources[k].ep())) << k;
      auto want = read_words(sources[k]);
      if (k == 2) want[want.size() - 1] = want[want.size() - 2] = 0;
      EXPECT_EQ(read_words(e), want) << k;
      ++k;
    }
    C_bnd_bndbrtgp(1, 0);
    expect_store_ok(model_);
  }
}

El line_for_offset() { return make_line(0, 0, 1, 0); }

TEST_F(Copies, ContourOffsetPieceRebuildsItsBase) {
  El base = make_spline({0, 0, 10, 5, 20, 0});  // two spans
  auto bw = read_words(base);
  ContourWriter cw;
  cw.begin();
  const size_t segment_at = cw.w.size();
  cw.head(15, 2);
  int32_t L = static_cast<int32_t>(bw.size()) - 1;  // 3 offset words + 20 n + 12 base words
  cw.w.push_back(L);
  cw.doubles({1.5});
  cw.w.push_back(0);
  const double piece[4] = {1, 0.25, 2, 0.5};
  std::vector<int32_t> b(bw.begin(), bw.end() - 4);
  std::memcpy(b.data(), piece, sizeof piece);
  cw.w.insert(cw.w.end(), b.begin(), b.end());
  const std::vector<int32_t> segment(cw.w.begin() + static_cast<long>(segment_at), cw.w.end());
  cw.end();
  El contour = cw.make();
  {
    // The offset element of a base spline: the base's whole range, the distance, the
    // base's position; a base that is not a spanned curve gives 1.
    El o;
    int32_t st = -1;
    C_fkof1_offutl(base.ep(), 1.5, o.ep(), &st);
    ASSERT_EQ(st, 0);
    auto ow = read_words(o);
    ASSERT_EQ(ow.size(), 12u);
    auto od0 = read_all(o);
    EXPECT_EQ(std::vector<double>(od0.begin(), od0.begin() + 5), (std::vector<double>{1, 0, 2, 1, 1.5}));
    EXPECT_EQ(ow[10], base.p);
    // The boundary store writes the offset element with that range as this segment.
    ASSERT_EQ(C_mgrpl_replce(o.ep(), 4, 0, piece), 0);
    std::vector<int32_t> stored(segment.size() + 4, -1);
    ASSERT_EQ(kq_arf_segment(o.ep(), 0, stored.data(), static_cast<int32_t>(stored.size())),
              static_cast<int32_t>(segment.size()));
    stored.resize(segment.size());
    EXPECT_EQ(stored, segment);
    C_fkof1_offutl(line_for_offset().ep(), 1.5, o.ep(), &st);
    EXPECT_EQ(st, 1);
    C_mgers_erasee(o.ep(), &st);
  }
  ASSERT_EQ(C_bnd_makcont(contour.ep()), 0);
  auto p = pairs();
  ASSERT_EQ(p.size(), 2u);
  El rb{p[0].second[0], p[0].second[1]}, off{p[1].second[0], p[1].second[1]};
  EXPECT_EQ(C_mgqry_getwork(rb.ep()), 999);
  EXPECT_EQ(C_mgqry_getsgt(off.ep()), 2);
  EXPECT_EQ(C_mgqry_getwork(off.ep()), 1);
  auto rd = read_all(rb), od = read_all(off);
  EXPECT_EQ(std::vector<double>(rd.begin(), rd.begin() + 4), (std::vector<double>{1, 0, 2, 1}));
  EXPECT_EQ(std::vector<double>(od.begin(), od.begin() + 5), (std::vector<double>{1, 0.25, 2, 0.5, 1.5}));
  C_bnd_bndbrtgp(1, 0);
  EXPECT_FALSE(is_live(rb));
  EXPECT_FALSE(is_live(off));
  expect_store_ok(model_);
}

TEST_F(Copies, BadContoursAreRefusedWithNothingLeft) {
  El line = make_line(0, 0, 10, 0);
  auto good = [&] {
    ContourWriter cw;
    cw.begin();
    cw.form(2, read_all(line));
    cw.form(2, read_all(line));
    cw.end();
    return cw;
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<int32_t>&)> spoil;
  } cases[] = {
      {"boundary length past the data", [](auto& w) { w[1] = 500; }},
      {"boundary length zero", [](auto& w) { w[1] = 0; }},
      {"segment past its boundary", [](auto& w) { w[1] = 20; }},
      {"unknown segment type", [](auto& w) { w[14] = (7 << 16); }},
      {"curve length zero", [](auto& w) { w[14] = (15 << 16); w[15] = 0; }},
      {"curve length negative", [](auto& w) { w[14] = (15 << 16); w[15] = -40; }},
      {"curve length past the boundary", [](auto& w) { w[14] = (15 << 16); w[15] = 9; }},
      {"multi-line count past the boundary", [](auto& w) {
         w[14] = (21 << 16);
         const double n = 1e9;
         std::memcpy(&w[15], &n, 8);
       }},
      {"multi-line count not whole", [](auto& w) {
         w[14] = (21 << 16);
         const double n = 1.5;
         std::memcpy(&w[15], &n, 8);
       }},
  };
  auto before = live_elements();
  for (const auto& c : cases) {
    ContourWriter cw = good();
    c.spoil(cw.w);
    El contour = cw.make();
    before.insert(contour.p);
    EXPECT_EQ(C_bnd_makcont(contour.ep()), 1) << c.what;
    EXPECT_TRUE(pairs().empty()) << c.what;
    EXPECT_TRUE(sub_group().empty()) << c.what;
    EXPECT_EQ(live_elements(), before) << c.what;
    EXPECT_EQ(C_parts_gtmodelm(), 0);
  }
  EXPECT_EQ(C_bnd_makcont(line.ep()), 1);  // not a contour element
  expect_store_ok(model_);
}

// The fuzz target's seeds are valid contours: each rebuilds, and the discard leaves
// only the contour.
TEST_F(Copies, SeedContoursRebuild) {
  namespace fs = std::filesystem;
  int seeds = 0;
  for (const auto& f : fs::directory_iterator(fs::path(KQ_SOURCE_DIR) / "fuzz/corpus/bnd_contour")) {
    std::ifstream in(f.path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int32_t> w(1 + (bytes.size() + 3) / 4, 0);
    std::memcpy(w.data() + 1, bytes.data(), bytes.size());
    if (w.size() % 2) w.push_back(0);
    auto before = live_elements();
    El contour = make_words(3130, 0, w);
    before.insert(contour.p);
    EXPECT_EQ(C_bnd_makcont(contour.ep()), 0) << f.path();
    EXPECT_FALSE(pairs().empty()) << f.path();
    C_bnd_bndbrtgp(1, 0);
    EXPECT_EQ(live_elements(), before);
    ++seeds;
  }
  EXPECT_GE(seeds, 5);
}

TEST_F(Copies, PointsOfAPolylinePiece) {
  El poly = make_polyline({0, 0, 10, 0, 10, 10, 0, 10, 0, 20});
  set_range(poly, 2, 0.5, 3, 0.25);
  double pts[1 + 2 * 4] = {};
  ASSERT_EQ(C_bnd_cvtlnspl(poly.ep(), pts), 0);
  EXPECT_EQ(pts[0], 3);
  const double want[6] = {10, 5, 10, 10, 7.5, 10};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(pts[1 + i], want[i]) << i;
  // One segment: both ends move on the same segment.
  set_range(poly, 1, 0.25, 1, 0.75);
  ASSERT_EQ(C_bnd_cvtlnspl(poly.ep(), pts), 0);
  EXPECT_EQ(pts[0], 2);
  EXPECT_DOUBLE_EQ(pts[1], 2.5);
  EXPECT_DOUBLE_EQ(pts[3], 7.5);
  set_range(poly, 3, 0, 2, 1);
  EXPECT_EQ(C_bnd_cvtlnspl(poly.ep(), pts), 100);
  set_range(poly, 1, 0, 9, 1);  // past its points: refused, nothing read beyond them
  EXPECT_EQ(C_bnd_cvtlnspl(poly.ep(), pts), 100);
}

// Model full at each creation: the status comes back, and the lists, the registry,
// the sub-group and the model are as they were before the call.
TEST_F(Copies, ModelFullAtEveryCreationLeavesEverythingAsItWas) {
  struct Snapshot {
    std::set<int32_t> live, sub;
    std::vector<std::pair<int32_t, Pair>> reg;
    bool operator==(const Snapshot&) const = default;
  };
  auto snap = [&] { return Snapshot{live_elements(), sub_group(), pairs()}; };
  auto fresh = [&] {
    C_group_sbclrtmp();
    std::memset(&BOUND2, 0, sizeof BOUND2);
    std::memset(&BOUND3, 0, sizeof BOUND3);
    C_mltmi_miclos(model_);
    model_ = open_model();
  };
  // Closing line and polyline copy.
  for (int kind = 0; kind < 2; ++kind) {
    fresh();
    El ml = make_multiline(5);
    auto s0 = snap();
    header_room(0);
    El out;
    const double a[2] = {0, 0}, b[2] = {1, 1};
    EXPECT_EQ(kind == 0 ? C_bnd_makeline(a, b, out.ep()) : C_bnd_cvtmltln(ml.ep(), out.ep()), 100);
    EXPECT_TRUE(snap() == s0);
    unlimited();
  }
  // Trimming a point into a closing line.
  {
    fresh();
    El p = make_point(3, 4);
    auto s0 = snap();
    header_room(0);
    int32_t e[2] = {p.m, p.p}, d = 0;
    const double j[2] = {0, 0};
    EXPECT_EQ(C_bnd_relbnd(e, j, j, &d), 100);
    EXPECT_EQ(e[1], p.p);
    EXPECT_TRUE(snap() == s0);
    unlimited();
  }
  // Each piece of a decomposition.
  for (int32_t k = 0; k < 4; ++k) {
    fresh();
    El poly = make_polyline({0, 0, 10, 0, 10, 10, 0, 10});
    El rect = make_doubles(2002, {0, 0, 0, 4, 0, 4, 2, 0, 2, 0, 0}, 6);
    El c = copy_of(poly, 1);
    std::vector<int32_t> list = {c.m, c.p, rect.m, rect.p}, dirs = {0, 1};
    list.resize(200, 0);
    dirs.resize(100, 0);
    auto l0 = list, d0 = dirs;
    auto s0 = snap();
    header_room(k < 3 ? k : 3 + 1);  // the fourth case fails inside the rectangle
    int32_t count = 2;
    EXPECT_EQ(C_bnd_cvtbnd(0, &count, list.data(), dirs.data()), 100) << k;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list, l0);
    EXPECT_EQ(dirs, d0);
    EXPECT_TRUE(snap() == s0) << k;
    unlimited();
    count = 2;
    EXPECT_EQ(C_bnd_cvtbnd(0, &count, list.data(), dirs.data()), 0);
    EXPECT_EQ(count, 7);
    expect_store_ok(model_);
  }
  // Each segment of a contour rebuild (an offset piece makes two elements).
  El dummy;
  for (int32_t k = 0; k < 5; ++k) {
    fresh();
    El line = make_line(0, 0, 10, 0), base = make_spline({0, 0, 10, 5, 20, 0});
    auto bw = read_words(base);
    ContourWriter cw;
    cw.begin();
    cw.form(2, read_all(line));
    cw.head(15, 2);
    cw.w.push_back(static_cast<int32_t>(bw.size()) - 1);
    cw.doubles({1.5});
    cw.w.push_back(0);
    cw.w.insert(cw.w.end(), bw.begin(), bw.end() - 4);
    cw.end();
    cw.begin();
    cw.multiline({2, 0, 0, 5, 5});
    cw.form(3, read_all(make_circle(0, 0, 1)));
    cw.end();
    El contour = cw.make();
    auto s0 = snap();
    header_room(k);
    EXPECT_EQ(C_bnd_makcont(contour.ep()), 100) << k;
    EXPECT_TRUE(snap() == s0) << k;
    EXPECT_EQ(C_parts_gtmodelm(), 0);
    unlimited();
    EXPECT_EQ(C_bnd_makcont(contour.ep()), 0);
    EXPECT_EQ(pairs().size(), 5u);
    expect_store_ok(model_);
  }
  (void)dummy;
}

}  // namespace
}  // namespace kqtest
