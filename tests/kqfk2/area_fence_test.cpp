// The area fence against Shapely: random lines, arcs, circles, polylines and points
// around box fences and star fences, near the origin and far from it, collected inside
// and outside by the fence functions (and erased in an area through the command) must
// be exactly those Shapely finds within the fence and disjoint from it. Shapely sees an
// arc as a dense chain; an element that lies within a thousandth of the fence's edges
// without crossing them clearly is left out of the comparison.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/kqfk2/shapely_oracle.h"
#include "tests/kqfk2/show_fixture.h"
#include "tests/platform_curves/curve_fixture.h"

using namespace kqtest;

namespace {

// Per element: 1 0 taken inside, 0 1 taken outside, 0 0 neither, -1 -1 too near an edge
// to judge.
const char* const kFenceScript =
    "import sys, math\n"
    "from shapely.geometry import Polygon, LineString, Point\n"
    "fence = None\n"
    "for line in open(sys.argv[1]):\n"
    "    f = line.split(); k = f[0]; v = [float(x) for x in f[1:]]\n"
    "    if k == 'F':\n"
    "        fence = Polygon(list(zip(v[0::2], v[1::2]))); continue\n"
    "    if k == 'P': g = Point(v[0], v[1])\n"
    "    elif k == 'A':\n"
    "        cx, cy, r, a1, a2 = v\n"
    "        sweep = a2 - a1\n"
    "        while sweep <= 0: sweep += 2 * math.pi\n"
    "        sweep = min(sweep, 2 * math.pi)\n"
    "        n = max(8, int(sweep / (2 * math.pi) * 4000))\n"
    "        g = LineString([(cx + r * math.cos(a1 + sweep * i / n), cy + r * math.sin(a1 + sweep * i / n)) for i in range(n + 1)])\n"
    "    else: g = LineString(list(zip(v[0::2], v[1::2])))\n"
    "    tol = 1e-3\n"
    "    if fence.exterior.distance(g) < tol:\n"
    "        crossing = g.length > 0 and g.difference(fence).length > tol and g.intersection(fence).length > tol\n"
    "        if not crossing: print('-1 -1'); continue\n"
    "    print(int(g.within(fence)), int(g.disjoint(fence)))\n";

struct Shape {
  char kind;  // P point, L line, A arc, C chain (polyline)
  std::vector<double> v;
};

class AreaFence : public ShowErase {
 protected:
  static void set_fence(const std::vector<double>& ring) {
    const int32_t n = static_cast<int32_t>(ring.size() / 2);
    std::memcpy(GPCOM.b + 308, &n, 4);
    std::memcpy(GPCOM.b + 352, ring.data(), ring.size() * 8);
  }
  static std::vector<double> box(double x1, double y1, double x2, double y2) {
    return {x1, y1, x1, y2, x2, y2, x2, y1, x1, y1};  // P1 P2 P3 P4 P5 as the box input makes them
  }
  static El make(const Shape& s) {
    if (s.kind == 'P') return make_point(s.v[0], s.v[1]);
    if (s.kind == 'L') return make_line(s.v[0], s.v[1], s.v[2], s.v[3]);
    if (s.kind == 'A') return make_circle(s.v[0], s.v[1], s.v[2], s.v[3], s.v[4]);
    return make_polyline(s.v);
  }
  // Random shapes about the box (x0, y0) - (x1, y1): many cross it, some leave it
  // between the points a sampling would take.
  static std::vector<Shape> shapes(std::mt19937& rng, double x0, double y0, double x1, double y1, int count) {
    std::uniform_real_distribution<double> u(0, 1);
    const double w = x1 - x0, h = y1 - y0;
    auto px = [&] { return x0 - 0.5 * w + 2 * w * u(rng); };
    auto py = [&] { return y0 - 0.5 * h + 2 * h * u(rng); };
    std::vector<Shape> out;
    for (int i = 0; i < count; ++i) {
      switch (i % 6) {
        case 0: out.push_back({'P', {px(), py()}}); break;
        case 1: case 2: out.push_back({'L', {px(), py(), px(), py()}}); break;
        case 3: {
          const double r = (0.02 + 0.6 * u(rng)) * std::max(w, h), a1 = 2 * kPi * u(rng);
          out.push_back({'A', {px(), py(), r, a1, a1 + (i % 12 == 3 ? 2 * kPi : 0.2 + 5.5 * u(rng))}});
          break;
        }
        case 4: {
          const double r = (0.05 + 0.4 * u(rng)) * std::min(w, h);
          out.push_back({'A', {x0 + w * u(rng), y0 + h * u(rng), r, 0, 2 * kPi}});
          break;
        }
        default: {
          std::vector<double> c;
          for (int k = 0; k < 3 + i % 3; ++k) c.insert(c.end(), {px(), py()});
          out.push_back({'C', c});
        }
      }
    }
    return out;
  }
  static std::string case_lines(const std::vector<double>& ring, const std::vector<Shape>& ss) {
    std::string text = "F";
    char buf[40];
    for (double v : ring) std::snprintf(buf, sizeof buf, " %.17g", v), text += buf;
    text += "\n";
    for (const Shape& s : ss) {
      text += s.kind;
      for (double v : s.v) std::snprintf(buf, sizeof buf, " %.17g", v), text += buf;
      text += "\n";
    }
    return text;
  }
  // The elements the fence collects on one side (1 inside, 0 outside).
  std::set<int32_t> collected(int32_t side) {
    C_group_cltmplst();
    GPCOM.w[74] = side;
    C_fkgp2_initrp();
    EXPECT_EQ(C_fkgp2_closbx(), 0);
    return group();
  }
  void erase_all(const std::vector<El>& es) {
    int32_t st = 0;
    for (const El& e : es)
      if (live(e)) C_mgers_erasee(e.ep(), &st);
  }
};

TEST_F(AreaFence, BoxAndStarFencesTakeWhatShapelyFindsWithinOrDisjoint) {
  KQTEST_NEED_SHAPELY();
  std::mt19937 rng(8175);
  std::uniform_real_distribution<double> u(0, 1);
  int compared = 0, crossing_outside = 0;
  for (int round = 0; round < 18; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const double o = round % 3 == 0 ? 0 : round % 3 == 1 ? 1e4 : -1e5;
    const double x0 = o + 100 * u(rng), y0 = o + 100 * u(rng), x1 = x0 + 10 + 90 * u(rng), y1 = y0 + 10 + 90 * u(rng);
    std::vector<double> ring;
    if (round % 4 != 3) {
      ring = box(x0, y0, x1, y1);
    } else {  // a star fence, as the island search gives one
      const int n = 7 + round % 5;
      for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n, r = (i % 2 ? 0.3 : 0.5) * (x1 - x0);
        ring.insert(ring.end(), {(x0 + x1) / 2 + r * std::cos(a), (y0 + y1) / 2 + r * std::sin(a)});
      }
    }
    set_fence(ring);
    const std::vector<Shape> ss = shapes(rng, x0, y0, x1, y1, 90);
    std::vector<El> es;
    for (const Shape& s : ss) es.push_back(make(s));
    bool ok = false;
    std::string error;
    const auto want = shapely_answers(kFenceScript, case_lines(ring, ss), &ok, &error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(want.size(), ss.size());
    const std::set<int32_t> in = collected(1), out = collected(0);
    for (size_t i = 0; i < ss.size(); ++i) {
      if (want[i][0] < 0) continue;
      ++compared;
      EXPECT_EQ(in.count(es[i].p), want[i][0] == 1 ? 1u : 0u) << ss[i].kind << " " << i << " inside";
      EXPECT_EQ(out.count(es[i].p), want[i][1] == 1 ? 1u : 0u) << ss[i].kind << " " << i << " outside";
      crossing_outside += ss[i].kind != 'P' && want[i][0] == 0 && want[i][1] == 0 ? 1 : 0;
    }
    erase_all(es);
  }
  EXPECT_GT(compared, 1400);
  EXPECT_GT(crossing_outside, 300);  // elements that cross the fence: taken on neither side
}

// The erase in an area through the command: two corners, inside or outside, yes, and
// the confirmation: what is gone is what Shapely finds within the box (or disjoint).
TEST_F(AreaFence, EraseInAnAreaErasesWhatShapelyFinds) {
  KQTEST_NEED_SHAPELY();
  std::mt19937 rng(1751);
  std::uniform_real_distribution<double> u(0, 1);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const double o = round < 3 ? 0 : 5e4;
    const double x0 = o + 100 * u(rng), y0 = o + 100 * u(rng), x1 = x0 + 20 + 60 * u(rng), y1 = y0 + 20 + 60 * u(rng);
    const std::vector<Shape> ss = shapes(rng, x0, y0, x1, y1, 48);
    std::vector<El> es;
    for (const Shape& s : ss) es.push_back(make(s));
    bool ok = false;
    std::string error;
    const auto want = shapely_answers(kFenceScript, case_lines(box(x0, y0, x1, y1), ss), &ok, &error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(want.size(), ss.size());
    const bool inside = round % 2 == 0;
    menu(5, 3);
    menu(1, 2, 2);  // act on the collection
    menu(1, 3, 2);  // erase mode
    point(x0, y0);
    point(x1, y1);
    menu(inside ? 1 : 2, 1, 2);
    yes();
    fkey();  // confirms the erase at message 41
    EXPECT_EQ(C_fksh1_mainsh(), 1);
    for (size_t i = 0; i < ss.size(); ++i) {
      if (want[i][0] < 0) continue;
      EXPECT_EQ(live(es[i]), want[i][inside ? 0 : 1] == 0) << ss[i].kind << " " << i;
    }
    EXPECT_EQ(GPCOM.w[79], 0);
    expect_store_ok(m);
    erase_all(es);
  }
}

// Cases a sampling of 17 points along an arc misjudges, and a line across the fence
// with both ends outside it.
TEST_F(AreaFence, ExactCasesOfLinesAndArcs) {
  set_fence(box(0, 0, 100, 100));
  struct Case {
    const char* name;
    Shape s;
    bool in, out;
  };
  const Case cases[] = {
      {"line across, both ends outside", {'L', {-10, 50, 110, 50}}, false, false},
      {"line across a corner", {'L', {-5, 10, 10, -5}}, false, false},
      {"line wholly outside", {'L', {-10, 120, 110, 130}}, false, true},
      {"line wholly inside", {'L', {10, 10, 90, 90}}, true, false},
      // The circle's sixteenth points stay inside; its top pokes through y = 100.
      {"circle leaving between samples", {'A', {50, 50, 50.5, kPi / 16, kPi / 16 + 2 * kPi}}, false, false},
      // Ends and every sixteenth point inside; the top and the left poke through.
      {"arc whose samples are inside, its bulge outside", {'A', {50, 50, 50.3, 0.2, 5.2}}, false, false},
      {"arc round the corner dipping in, ends outside", {'A', {103, 103, 5, 3.5, 4.4}}, false, false},
      {"arc round the corner outside", {'A', {100, 100, 5, -0.3, 1.9}}, false, true},
      {"arc outside, touching nothing", {'A', {150, 150, 20, 0, 2 * kPi}}, false, true},
      {"arc inside", {'A', {50, 50, 20, 0.5, 4}}, true, false},
      {"polyline with one vertex outside", {'C', {10, 10, 50, 120, 90, 10}}, false, false},
  };
  for (const Case& c : cases) {
    const El e = make(c.s);
    EXPECT_EQ(collected(1).count(e.p), c.in ? 1u : 0u) << c.name;
    EXPECT_EQ(collected(0).count(e.p), c.out ? 1u : 0u) << c.name;
    EXPECT_EQ(C_fkgp2_trpchk(e.ep()), c.in ? 1 : 0) << c.name;
    erase_all({e});
  }
}

}  // namespace
