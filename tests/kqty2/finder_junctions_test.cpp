// Rooms whose sides meet partitions on the inside test's rays: picks straight below,
// level with and diagonal to T-junctions on sides made of lines, arcs and a spline, and
// a corridor between rooms whose partitions line up, picked on their line. The finder
// must return the face of the plan that Shapely's polygonize finds around the pick,
// whether or not loops beside the point are accepted.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/kqty2/abf/finder.h"
#include "src/kqty2/abf/records.h"
#include "tests/kqty2/finder_fixture.h"
#include "tests/support/run_command.h"

using namespace kqtest;

namespace {

// One element of a plan: a line (x1 y1 x2 y2), an arc (cx cy r a1 a2) or a spline
// through its points.
struct Piece {
  char kind;  // 'L', 'A', 'S'
  std::vector<double> v;
};

struct Plan {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<std::array<double, 2>> picks;
};

constexpr double kR = 14.142135623730951;  // the arcs' radius about (10, 10)

// A square room 0..20 with its top and right sides of one kind, and partitions that
// meet the top at x = 10, the right side at y = 10 and the bottom at x = 10.
Plan room(char kind) {
  Plan p;
  p.pieces = {{'L', {0, 0, 20, 0}}, {'L', {0, 20, 0, 0}}, {'L', {10, 0, 10, -20}}};
  double top = 20, right = 20;
  if (kind == 'L') {
    p.name = "lines";
    p.pieces.push_back({'L', {20, 0, 20, 20}});
    p.pieces.push_back({'L', {20, 20, 0, 20}});
  } else if (kind == 'A') {
    p.name = "arcs";
    p.pieces.push_back({'A', {10, 10, kR, -kPi / 4, kPi / 4}});
    p.pieces.push_back({'A', {10, 10, kR, kPi / 4, 3 * kPi / 4}});
    top = right = 10 + kR;
  } else {
    p.name = "spline";
    p.pieces.push_back({'S', {20, 0, 25, 10, 20, 20}});
    p.pieces.push_back({'S', {20, 20, 10, 25, 0, 20}});
    top = right = 25;
  }
  p.pieces.push_back({'L', {10, top, 10, 40}});
  p.pieces.push_back({'L', {right, 10, 40, 10}});
  p.picks = {{10, 5}, {10, 15}, {15, 10}, {5, 10}, {10, 10}, {5, 15}, {15, 5}};
  return p;
}

Plan corridor() {
  Plan p;
  p.name = "corridor";
  p.pieces = {{'L', {0, 0, 40, 0}},    {'L', {0, 0, 0, 20}},    {'L', {40, 0, 40, 20}},
              {'L', {0, 20, 40, 20}},  {'L', {20, 0, 20, 20}},  {'L', {0, 30, 40, 30}},
              {'L', {0, 50, 40, 50}},  {'L', {0, 30, 0, 50}},   {'L', {40, 30, 40, 50}},
              {'L', {20, 30, 20, 50}}, {'L', {0, 20, 0, 30}},   {'L', {40, 20, 40, 30}}};
  p.picks = {{20, 25}, {10, 25}, {30, 25}, {10, 10}, {30, 40}};
  return p;
}

// Points along an element, for Shapely, and the same sampling for the traced pieces.
constexpr int kSteps = 64;

void arc_points(const double* c, double a1, double a2, std::vector<double>& out) {
  for (int i = 0; i <= kSteps; ++i) {
    const double a = a1 + (a2 - a1) * i / kSteps;
    out.insert(out.end(), {c[0] + c[2] * std::cos(a), c[1] + c[2] * std::sin(a)});
  }
}

void curve_points(const int32_t* e, const double* r, bool back, std::vector<double>& out) {
  std::vector<double> pts;
  const int32_t b0 = static_cast<int32_t>(r[0]), b1 = static_cast<int32_t>(r[2]);
  for (int32_t b = b0; b <= b1; ++b) {
    const double t0 = b == b0 ? r[1] : 0.0, t1 = b == b1 ? r[3] : 1.0;
    for (int i = 0; i <= kSteps; ++i) {
      double q[2];
      C_abf_baytopt(e, b, t0 + (t1 - t0) * i / kSteps, q);
      pts.insert(pts.end(), {q[0], q[1]});
    }
  }
  if (back)
    for (size_t i = pts.size(); i >= 2; i -= 2) out.insert(out.end(), {pts[i - 2], pts[i - 1]});
  else
    out.insert(out.end(), pts.begin(), pts.end());
}

class FinderJunctions : public FinderTest {
 protected:
  void SetUp() override {
    FinderTest::SetUp();
    BOUND.w[11072] = 1;
    IUEKQ.w[0] = 1;
  }
  // Makes the plan's elements; returns each as the points Shapely is given.
  std::vector<std::vector<double>> build(const Plan& plan) {
    std::vector<std::vector<double>> shapes;
    for (const Piece& p : plan.pieces) {
      std::vector<double> xy;
      if (p.kind == 'L') {
        make_line(p.v[0], p.v[1], p.v[2], p.v[3]);
        xy = p.v;
      } else if (p.kind == 'A') {
        make_circle(p.v[0], p.v[1], p.v[2], p.v[3], p.v[4]);
        arc_points(p.v.data(), p.v[3], p.v[4], xy);
      } else {
        El s = make_spline(p.v);
        int32_t n = 0;
        double form = 0;
        C_splin_spinfo(s.ep(), &n, nullptr, nullptr, nullptr, nullptr, &form);
        const double whole[4] = {1, 0, static_cast<double>(n), 1};
        curve_points(s.ep(), whole, false, xy);
      }
      shapes.push_back(xy);
    }
    return shapes;
  }
  // The signed area of the traced loop, its pieces sampled in walking order.
  double traced_area(int32_t n) {
    std::vector<double> ring;
    for (int32_t i = 0; i < n; ++i) {
      const abf_rslt& r = *kq::abf::result(buf_.data(), i);
      if (r.type == 2) {
        double s[2], e[2];
        C_bnd_getlnend(r.geom, s, e);
        ring.insert(ring.end(), {s[0], s[1], e[0], e[1]});
      } else if (r.type == 3) {
        double g[2] = {r.geom[3], r.geom[4]};
        C_abf_fmlang(g);
        if (r.dir == 0)
          arc_points(r.geom, g[0], g[1], ring);
        else
          arc_points(r.geom, g[1], g[0], ring);
      } else {
        curve_points(r.elm, r.geom, r.dir == 1, ring);
      }
    }
    double a = 0;
    const size_t m = ring.size() / 2;
    for (size_t i = 0; i < m; ++i) {
      const size_t j = (i + 1) % m;
      a += ring[2 * i] * ring[2 * j + 1] - ring[2 * j] * ring[2 * i + 1];
    }
    return a / 2;
  }
  std::vector<char> buf_;
};

// Areas of the faces of Shapely's polygonize that hold each pick (0 for none).
std::vector<double> shapely_faces(const std::vector<std::vector<double>>& shapes,
                                  const std::vector<std::array<double, 2>>& picks, bool* ran) {
  *ran = false;
  int status = 0;
  run_command("/usr/bin/python3 -c 'import shapely' 2>/dev/null", &status);
  if (status != 0) return {};
  char tmpl[] = "/tmp/kq_junctions_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return {};
  const std::string dir = tmpl;
  std::ofstream in(dir + "/plan.txt");
  in.precision(17);
  for (const auto& s : shapes) {
    in << "E";
    for (double v : s) in << " " << v;
    in << "\n";
  }
  for (const auto& p : picks) in << "P " << p[0] << " " << p[1] << "\n";
  in.close();
  std::ofstream(dir + "/faces.py")
      << "import sys\n"
         "from shapely.geometry import LineString, Point\n"
         "from shapely.ops import polygonize, unary_union\n"
         "lines, picks = [], []\n"
         "for l in open(sys.argv[1]):\n"
         "    f = l.split(); v = [float(x) for x in f[1:]]\n"
         "    if f[0] == 'E': lines.append(LineString(list(zip(v[0::2], v[1::2]))))\n"
         "    else: picks.append(Point(v[0], v[1]))\n"
         "faces = list(polygonize(unary_union(lines)))\n"
         "for p in picks:\n"
         "    a = [f.area for f in faces if f.contains(p)]\n"
         "    print(repr(a[0] if a else 0.0))\n";
  const std::string out = run_command("/usr/bin/python3 " + dir + "/faces.py " + dir + "/plan.txt", &status);
  std::filesystem::remove_all(dir);
  if (status != 0) return {};
  std::vector<double> areas;
  std::istringstream lines(out);
  for (double a; lines >> a;) areas.push_back(a);
  *ran = areas.size() == picks.size();
  return areas;
}

TEST_F(FinderJunctions, PicksOnTheRaysOfJunctionsGiveTheRoomShapelyFinds) {
  int status = 0;
  run_command("/usr/bin/python3 -c 'import shapely' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-shapely is not installed for /usr/bin/python3";
  for (const Plan& plan : {room('L'), room('A'), room('S'), corridor()}) {
    reset_model_state();
    model_ = open_model();
    walk_models({model_});
    C_abf_sttrvs(7);
    const auto shapes = build(plan);
    bool ran = false;
    const auto want = shapely_faces(shapes, plan.picks, &ran);
    ASSERT_TRUE(ran) << plan.name;
    for (size_t k = 0; k < plan.picks.size(); ++k) {
      ASSERT_GT(want[k], 0) << plan.name << " pick " << k;
      for (int32_t accout : {0, 1}) {
        BOUND.w[11073] = accout;
        buf_.assign(200 * 88, 0);
        const double* p = plan.picks[k].data();
        const int32_t n = C_abf_AutBndry(p, static_cast<uint32_t>(buf_.size()), buf_.data(), 0x1F07);
        EXPECT_GT(n, 0) << plan.name << " pick (" << p[0] << ", " << p[1] << ") accout " << accout;
        if (n <= 0) continue;
        EXPECT_NEAR(traced_area(n), want[k], 1e-3 * want[k])
            << plan.name << " pick (" << p[0] << ", " << p[1] << ") accout " << accout;
      }
    }
  }
}

}  // namespace
