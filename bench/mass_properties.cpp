// Mass properties, one region of the command from the walk to the final values: a profile
// of 500 arcs and 500 lines (the arcs half of each of 500 equal sectors of a circle, the
// lines the chords across the other halves) in the store, its copies walked in loop order
// by the command's own walk into the segment mass integrals, the closing chord, the
// perimeter and the 14 final values; once as a prism between two depth planes, once as a
// body of revolution over a sector about a line of the profile's plane. The chords come
// from the stepping tolerance (the model's units per inch): 10^4, 10^5 and 10^6 chords.
// Beside GEOS's area and centroid of the same profile polygonised at the same chords.
// 10x the chords should cost at most 11x.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/mass_dialogue.h"

namespace {

constexpr int kArcs = 500;
constexpr double kCx = 50, kCy = 30, kR = 10;
const double kHalf = M_PI / kArcs;  // each arc's sweep: half of its sector

double sector_start(int k) { return 2 * M_PI * k / kArcs; }

// Chords per arc for a profile of `chords` chords in all (each line one chord).
int per_arc(int chords) { return (chords - kArcs) / kArcs; }

// The units per inch whose chord height steps each arc into n chords (the stepping's
// height is 5e-05 inch; half a step of margin keeps the floor at n).
double upi_for(int n) {
  const double s = std::sin(kHalf / (2 * (n + 0.5)) / 2);
  return kR * 2 * s * s / 5e-05;
}

// The profile's closed-form area: 500 sectors of half angle and 500 triangles.
double profile_area() { return kArcs * kR * kR / 2 * (kHalf + std::sin(kHalf)); }

struct Profile {
  int32_t model = 0;
  std::vector<int32_t> copies;  // two words an element, in loop order
  std::vector<int32_t> directions;
};

Profile make_profile() {
  Profile p;
  MD.w[0] = 1000;
  p.model = C_mltmi_miopen(1 << 26, 1 << 27);
  C_mltmi_micrnt(p.model);
  C_mltmi_miactv(p.model);
  MIMG1.w[1] = 0, MIMG1.w[3] = 2, MIMG1.w[4] = 1, MIMG1.w[5] = p.model;
  int32_t e[2], st = 0, scratch = 0;
  for (int k = 0; k < kArcs; ++k) {
    const double a0 = sector_start(k), a1 = a0 + kHalf, a2 = sector_start(k + 1);
    const double arc[5] = {kCx, kCy, kR, a0, a1};
    const int32_t ta[8] = {3, 0, 1, 0, 0, 0, 0, 0};
    C_mgcrt_stoelm(ta, 5, arc, &scratch, e, &st);
    p.copies.push_back(e[0]), p.copies.push_back(e[1]);
    const double px = kCx + kR * std::cos(a1), py = kCy + kR * std::sin(a1);
    const double qx = kCx + kR * std::cos(a2), qy = kCy + kR * std::sin(a2);
    const double len = std::hypot(qx - px, qy - py), b = (qx - px) / len, a = -(qy - py) / len;
    const double line[5] = {a, b, a * px + b * py, b * px - a * py, b * qx - a * qy};
    const int32_t tl[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    C_mgcrt_stoelm(tl, 5, line, &scratch, e, &st);
    p.copies.push_back(e[0]), p.copies.push_back(e[1]);
  }
  p.directions.assign(2 * kArcs, 1);
  p.directions[0] = 0;  // the loop enters the first arc at its start
  return p;
}

// One region's pass of the command from its walk: the copies walked into the
// accumulator, the closing chord, the perimeter, the final values.
void pass(const Profile& p, double* values) {
  const double axis[5] = {0, 0, 1, 0, 1};
  C_fkan1_mp_segc_init();
  SCTON.wtfact = 1.0;
  kq_mass_walk(axis, int32_t(p.directions.size()), p.copies.data(), p.directions.data());
  SCTON.segmode = 3;
  C_fkan1_mp_segc_prop();
  const double perimeter = C_calbnd(1, int32_t(p.directions.size()), p.copies.data(), 0.0);
  kq_mass_work().massproptotdata[kMassLeng] = perimeter;
  C_fkan1_mp_segc_compute(values);
}

void solid(benchmark::State& state, int32_t body) {
  const int chords = int(state.range(0));
  const Profile p = make_profile();
  const double upi = upi_for(per_arc(chords));
  C_merpl_setupi(&upi);
  std::memset(&SCTON, 0, sizeof SCTON);
  kq_mass_reset();
  MassWork& w = kq_mass_work();
  w.isbodyrev = body;
  const double theta = 1.5;
  if (body == 0) {
    w.mp_axis[0] = 0.6, w.mp_axis[1] = 0.8, w.mp_s1 = 0, w.mp_z1 = 0, w.mp_s2 = 0, w.mp_z2 = 20;
  } else {
    w.mp_axis[0] = 0, w.mp_axis[1] = 1, w.mp_axis[2] = 0, w.mp_theta = theta, w.mp_phi = 0.3;
  }
  double values[kMassValues] = {};
  for (auto _ : state) {
    pass(p, values);
    benchmark::ClobberMemory();  // the values are read after the loop
  }
  // The prism's volume is 20 areas; the turned body's is the sweep times the centroid's
  // distance from the axis times the area (Pappus).
  const double want = body == 0 ? 20 * profile_area() : theta * kCy * profile_area();
  if (std::fabs(values[kMassVol] - want) > 1e-6 * want) state.SkipWithError("the volume came out wrong");
  state.counters["chords"] = double(kArcs) * (per_arc(chords) + 1);
  C_mltmi_miclos(p.model);
}
void BM_Prism(benchmark::State& state) { solid(state, 0); }
void BM_Revolution(benchmark::State& state) { solid(state, 1); }
BENCHMARK(BM_Prism)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Revolution)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same profile as a ring: each arc's n chords, then its line.
void BM_Geos(benchmark::State& state) {
  const int n = per_arc(int(state.range(0)));
  GEOSContextHandle_t g = GEOS_init_r();
  const unsigned count = unsigned(kArcs * (n + 1));
  GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, count + 1, 2);
  unsigned i = 0;
  for (int k = 0; k < kArcs; ++k)
    for (int j = 0; j <= n; ++j, ++i) {
      const double a = sector_start(k) + kHalf * j / n;
      GEOSCoordSeq_setXY_r(g, cs, i, kCx + kR * std::cos(a), kCy + kR * std::sin(a));
    }
  GEOSCoordSeq_setXY_r(g, cs, count, kCx + kR, kCy);
  GEOSGeometry* poly = GEOSGeom_createPolygon_r(g, GEOSGeom_createLinearRing_r(g, cs), nullptr, 0);
  double area = 0;
  for (auto _ : state) {
    GEOSArea_r(g, poly, &area);
    GEOSGeometry* c = GEOSGetCentroid_r(g, poly);
    benchmark::DoNotOptimize(area);
    GEOSGeom_destroy_r(g, c);
  }
  if (std::fabs(area - profile_area()) > 1e-4 * profile_area()) state.SkipWithError("the ring came out wrong");
  GEOSGeom_destroy_r(g, poly);
  GEOS_finish_r(g);
}
BENCHMARK(BM_Geos)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"prism, 10^4 chords", "BM_Geos/10000", "BM_Prism/10000"},
                           {"prism, 10^5 chords", "BM_Geos/100000", "BM_Prism/100000"},
                           {"prism, 10^6 chords", "BM_Geos/1000000", "BM_Prism/1000000"},
                           {"revolution, 10^4 chords", "BM_Geos/10000", "BM_Revolution/10000"},
                           {"revolution, 10^5 chords", "BM_Geos/100000", "BM_Revolution/100000"},
                           {"revolution, 10^6 chords", "BM_Geos/1000000", "BM_Revolution/1000000"}},
                          {{"prism, 10^5 / 10^4 chords", "BM_Prism/10000", "BM_Prism/100000"},
                           {"prism, 10^6 / 10^5 chords", "BM_Prism/100000", "BM_Prism/1000000"},
                           {"revolution, 10^5 / 10^4 chords", "BM_Revolution/10000", "BM_Revolution/100000"},
                           {"revolution, 10^6 / 10^5 chords", "BM_Revolution/100000", "BM_Revolution/1000000"}});
}
