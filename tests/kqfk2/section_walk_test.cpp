// The boundary walk over stored copies: lines, a full circle and an ellipse curve taken
// in loop order into the region integration, in the identity frame and in a turned,
// scaled one; a failed walk leaves nothing for the next region.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqty2.h"
#include "src/kqfk2/fkan1/section.h"
#include "tests/kqfk2/shapely_oracle.h"
#include "tests/platform_curves/curve_fixture.h"

namespace {

using kqtest::El;

const double kIdentity[5] = {0, 0, 1, 0, 1};

bool is_live(const El& e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e.ep(), &st);
  return st == 0;
}

// A hidden boundary copy of region `work` (negative: subtracted), as the command keeps it.
El hidden(El e, int32_t work) {
  C_mgrpl_setwrkb(1, e.ep());
  C_mgrpl_sethidb(1, e.ep());
  C_mgrpl_chgwork(e.ep(), work);
  return e;
}

class SectionWalk : public kqtest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved_ = UNITS;
    UNITS.lentol = 0.001;
    m_ = open_model();
    std::memset(&SCTON, 0, sizeof SCTON);
    SCTON.wtfact = 1.0;
  }
  void TearDown() override {
    UNITS = saved_;
    ModelTest::TearDown();
  }
  // A region as the command walks it; returns the walk's result.
  int32_t region(const std::vector<El>& copies, int32_t first_end, double factor, const double* axis) {
    SCTON.step = 0;
    std::memset(SCTON.b + 296, 0, 416 - 296);
    std::vector<int32_t> words;
    for (const El& e : copies) words.push_back(e.m), words.push_back(e.p);
    const int32_t dirs[1] = {first_end};
    SCTON.wtfact = factor;
    int32_t flag = factor < 0 ? 2 : 1;
    const int32_t rc = chk_bound(axis, int32_t(copies.size()), words.data(), dirs, 0.0, SCTON.results, &flag);
    if (rc != 0) return rc;
    SCTON.segmode = 3;
    SCTON.results[2] = std::fabs(factor);
    C_fkan1_sect(0.0, &flag);
    return 0;
  }
  std::vector<El> plate() {
    return {kqtest::make_line(0, 0, 100, 0), kqtest::make_line(100, 60, 100, 0), kqtest::make_line(100, 60, 0, 60),
            kqtest::make_line(0, 60, 0, 0)};
  }
  // The plate (region 0) and its subtracted hole (region 1) as hidden copies, integrated
  // and combined, the centroid back in axis coordinates as the output step has it. The
  // hole is stored (and so walked) before the plate it lies in; the plate's copies are
  // kept in copies_.
  El plate_with_a_hole_integrated() {
    const El hole = hidden(kqtest::make_circle(30, 30, 10), -1);
    copies_ = plate();
    for (El& e : copies_) hidden(e, 0);
    EXPECT_EQ(region(copies_, 0, 1.0, kIdentity), 0);
    EXPECT_EQ(region({hole}, 0, -1.0, kIdentity), 0);
    SCTON.regno = 1;
    SCTON.totxbar += SCTON.refpt[0];
    SCTON.totybar += SCTON.refpt[1];
    return hole;
  }
  double xbar() const { return SCTON.results[1] + SCTON.refpt[0]; }
  double ybar() const { return SCTON.results[2] + SCTON.refpt[1]; }
  kq_blk_UNITS saved_;
  int32_t m_ = 0;
  std::vector<El> copies_;
};

TEST_F(SectionWalk, PlateWithAHole) {
  const El hole = kqtest::make_circle(30, 30, 10);
  ASSERT_EQ(region(plate(), 0, 1.0, kIdentity), 0);  // the second line stored backwards
  ASSERT_EQ(region({hole}, 0, -1.0, kIdentity), 0);
  const double ah = M_PI * 100, a = 6000 - ah;
  const double cx = (6000 * 50 - ah * 30) / a;
  EXPECT_NEAR(SCTON.results[0] / a - 1, 0, 5e-7 * 2);
  EXPECT_NEAR(xbar(), cx, 1e-5);
  EXPECT_NEAR(ybar(), 30, 1e-5);
  EXPECT_NEAR(xbar(), 51.1051, 5e-5);  // as the note shows it
  const double ih = M_PI * 1e4 / 4;
  const double ixx = 100.0 * 216000 / 12 - ih;
  const double iyy = 60.0 * 1e6 / 12 + 6000 * (50 - cx) * (50 - cx) - (ih + ah * (30 - cx) * (30 - cx));
  EXPECT_NEAR(SCTON.results[5] / ixx - 1, 0, 2e-6);
  EXPECT_NEAR(SCTON.results[3] / iyy - 1, 0, 2e-6);
  EXPECT_NEAR(SCTON.results[0], 5685.84, 0.005);
  EXPECT_NEAR(SCTON.results[5], 1792146, 0.5);
  EXPECT_NEAR(SCTON.results[3], 4859539, 1.0);
}

TEST_F(SectionWalk, TurnedScaledFrameKeepsThePrincipalMoments) {
  ASSERT_EQ(region(plate(), 0, 1.0, kIdentity), 0);
  const double ipx = SCTON.totipx, ipy = SCTON.totipy, area = SCTON.totarea;
  std::memset(&SCTON, 0, sizeof SCTON);
  const double a = 25 * M_PI / 180;
  const double axis[5] = {7, -3, std::cos(a), std::sin(a), 2};
  ASSERT_EQ(region(plate(), 0, 1.0, axis), 0);
  EXPECT_NEAR(SCTON.totarea, area / 4, 1e-9);
  EXPECT_NEAR(std::max(SCTON.totipx, SCTON.totipy) / std::max(ipx, ipy) * 16, 1, 1e-12);
  EXPECT_NEAR(std::min(SCTON.totipx, SCTON.totipy) / std::min(ipx, ipy) * 16, 1, 1e-12);
  EXPECT_NEAR(std::fabs(SCTON.totang), 25, 1e-9);
}

TEST_F(SectionWalk, AFailedWalkLeavesNothingBehind) {
  // A point among the copies ends the walk with -1 after its first vertices.
  const std::vector<El> bad = {kqtest::make_line(500, 500, 600, 500), kqtest::make_point(600, 500)};
  SCTON.totstart = 1;  // a region was combined before: the reference point stays
  EXPECT_EQ(region(bad, 0, 1.0, kIdentity), -1);
  SCTON.totstart = 0;
  ASSERT_EQ(region(plate(), 0, 1.0, kIdentity), 0);
  EXPECT_DOUBLE_EQ(SCTON.results[0], 6000);
  EXPECT_NEAR(xbar(), 50, 1e-12);
  EXPECT_NEAR(SCTON.results[5], 1.8e6, 1e-6);
}

// The output step's moduli from the outline of the given copies.
void moduli_of(const std::vector<El>& copies, const double* axis) {
  SCTON.totxbar += SCTON.refpt[0];
  SCTON.totybar += SCTON.refpt[1];
  std::vector<double> pts;
  for (const El& e : copies) EXPECT_EQ(kq_section_outline_add(e.ep(), axis, pts), 0);
  const double c[2] = {SCTON.totxbar, SCTON.totybar};
  double d[8];
  kq_section_extremes(pts.data(), int32_t(pts.size() / 2), SCTON.totang * M_PI / 180, c, d);
  kq_section_moduli(d);
}

TEST_F(SectionWalk, ModuliOfACircleAndOfThePlateWithAHole) {
  const El c = kqtest::make_circle(30, 30, 10, 0.4, 0.4 + 2 * M_PI);  // its ends off the axes
  ASSERT_EQ(region({c}, 0, 1.0, kIdentity), 0);
  moduli_of({c}, kIdentity);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(SCTON.moduli[i] / (M_PI * 1000 / 4) - 1, 0, 3e-6) << i;
  std::memset(&SCTON, 0, sizeof SCTON);
  const std::vector<El> p = plate();
  const El hole = kqtest::make_circle(30, 30, 10);
  ASSERT_EQ(region(p, 0, 1.0, kIdentity), 0);
  ASSERT_EQ(region({hole}, 0, -1.0, kIdentity), 0);
  std::vector<El> all = p;
  all.push_back(hole);
  moduli_of(all, kIdentity);
  const double cx = SCTON.totxbar;
  const double cy = SCTON.totybar;  // 30 but for the stepped hole's last digits
  EXPECT_NEAR(SCTON.moduli[0], SCTON.totixx / std::max(60 - cy, cy), 1e-9);
  EXPECT_NEAR(SCTON.moduli[1], SCTON.totixx / std::min(60 - cy, cy), 1e-9);
  EXPECT_NEAR(SCTON.moduli[0] / (SCTON.totixx / 30) - 1, 0, 1e-9);
  EXPECT_NEAR(SCTON.moduli[2], SCTON.totiyy / cx, 1e-9);
  EXPECT_NEAR(SCTON.moduli[3], SCTON.totiyy / (100 - cx), 1e-9);
}

// A turned ellipse: its extremes across the axes and the principal axes are the curve's
// tangent points, not its end points (which lie on the major axis).
TEST_F(SectionWalk, ModuliOfAnEllipseFromItsTangentPoints) {
  const double a = 10, b = 5, turn = 0.3;
  const El e = kqtest::make_ellipse(3, 4, a, b, turn);
  ASSERT_EQ(region({e}, 0, 1.0, kIdentity), 0);
  moduli_of({e}, kIdentity);
  const double c = std::cos(turn), sn = std::sin(turn);
  const double hx = std::sqrt(a * a * c * c + b * b * sn * sn), hy = std::sqrt(a * a * sn * sn + b * b * c * c);
  const double cx = SCTON.totxbar, cy = SCTON.totybar;
  EXPECT_NEAR(SCTON.moduli[0] / (SCTON.totixx / std::max(4 + hy - cy, cy - (4 - hy))) - 1, 0, 1e-9);
  EXPECT_NEAR(SCTON.moduli[1] / (SCTON.totixx / std::min(4 + hy - cy, cy - (4 - hy))) - 1, 0, 1e-9);
  EXPECT_NEAR(SCTON.moduli[2] / (SCTON.totiyy / std::max(3 + hx - cx, cx - (3 - hx))) - 1, 0, 1e-9);
  EXPECT_NEAR(SCTON.moduli[3] / (SCTON.totiyy / std::min(3 + hx - cx, cx - (3 - hx))) - 1, 0, 1e-9);
  // Along the principal axes (the ellipse's own) the extremes are the vertices, seen
  // from the stepped section's centroid.
  EXPECT_NEAR(SCTON.totang, turn * 180 / M_PI, 1e-3);
  const double u[2] = {c, sn}, v[2] = {-sn, c};
  auto reach = [&](const double* dir, double half) {
    const double along = (3 - cx) * dir[0] + (4 - cy) * dir[1];
    return std::max(half + along, half - along);
  };
  EXPECT_NEAR(SCTON.moduli[4] / (SCTON.totipx / reach(v, b)) - 1, 0, 1e-7);
  EXPECT_NEAR(SCTON.moduli[6] / (SCTON.totipy / reach(u, a)) - 1, 0, 1e-7);
}

// The temporary elements of the current model that are not hidden: the outline polylines.
std::vector<El> outline_polylines(int32_t m) {
  std::vector<El> out;
  for (int32_t p = 1; p <= MODEL.w[4]; p += 12) {
    const El e{m, p};
    if (is_live(e) && C_mgqry_getwrkb(e.ep()) != 0 && C_mgqry_gethidb(e.ep()) == 0) out.push_back(e);
  }
  return out;
}

// The points a polyline holds (its third double the count), checked against its data
// length: the count and the points always agree, with room for two points behind them.
std::vector<double> polyline_points(const El& e) {
  int32_t gt = 0, sgt = 0, show = 0, length = 0;
  C_mgqry_gethdr(e.ep(), &gt, &sgt, &show, &length);
  EXPECT_EQ(gt, 15);
  EXPECT_EQ(sgt, 3);
  double head[4];
  EXPECT_EQ(C_mgqry_retrve(e.ep(), 4, 0, head), 0);
  const int32_t n = int32_t(head[2]);
  EXPECT_EQ(head[2], n);
  EXPECT_EQ(length, 16 + 4 * n) << "count and points agree";
  std::vector<double> pts(2 * size_t(n));
  if (n > 0) {
    EXPECT_EQ(C_mgqry_retrve(e.ep(), 2 * n, 4, pts.data()), 0);
  }
  return pts;
}

TEST_F(SectionWalk, OutlineFromTheHiddenCopiesOfEveryRegion) {
  const El hole = plate_with_a_hole_integrated();
  int32_t outline[2] = {0, 0};
  int32_t st = -1;
  C_fkan1_calmds(outline, kIdentity, &st);
  EXPECT_EQ(st, 0);
  // The outline is the one temporary polyline left (the regions' are erased), a class-8
  // element in the current model.
  const std::vector<El> left = outline_polylines(m_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].m, outline[0]);
  EXPECT_EQ(left[0].p, outline[1]);
  kqtest::expect_store_ok(m_);
  const std::vector<double> pts = polyline_points(left[0]);
  // The plate's 4 corners and the hole's 2 end points (one after the near-point
  // removal) and its crossings: the extremes reach both.
  double xmin = 1e9, ymin = 1e9;
  for (size_t i = 0; i < pts.size(); i += 2) xmin = std::min(xmin, pts[i]), ymin = std::min(ymin, pts[i + 1]);
  EXPECT_EQ(xmin, 0);
  EXPECT_EQ(ymin, 0);
  bool hole_left = false;
  for (size_t i = 0; i < pts.size(); i += 2) hole_left |= std::fabs(pts[i] - 20) < 1e-9 && std::fabs(pts[i + 1] - 30) < 1e-9;
  EXPECT_TRUE(hole_left) << "the hole's leftmost point";
  // Region 0 (the plate: 4 corners) comes before region 1 although walked after it; no
  // two points of one region closer than the length tolerance.
  ASSERT_GE(pts.size(), 8u);
  const double corners[4][2] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
  for (const auto& c : corners) {
    bool found = false;
    for (size_t i = 0; i < 8; i += 2) found |= pts[i] == c[0] && pts[i + 1] == c[1];
    EXPECT_TRUE(found) << c[0] << " " << c[1];
  }
  for (size_t i = 8; i < pts.size(); i += 2)
    for (size_t j = 8; j < i; j += 2) EXPECT_GE(std::hypot(pts[i] - pts[j], pts[i + 1] - pts[j + 1]), UNITS.lentol);
  // The outline is a temporary work element: the erasure of the temporaries takes it.
  EXPECT_EQ(C_mgers_tmpers(), 0);
  EXPECT_FALSE(is_live(left[0]));
  EXPECT_FALSE(is_live(hole));
  kqtest::expect_store_ok(m_);
}

TEST_F(SectionWalk, TheModuliStepReadsAndErasesTheOutline) {
  const El hole = plate_with_a_hole_integrated();
  std::vector<El> p = copies_;
  ASSERT_EQ(kq_section_output_moduli(kIdentity), 0);
  EXPECT_NEAR(SCTON.moduli[2], SCTON.totiyy / SCTON.totxbar, 1e-9);
  EXPECT_NEAR(SCTON.moduli[3], SCTON.totiyy / (100 - SCTON.totxbar), 1e-9);
  EXPECT_NEAR(SCTON.moduli[0] / (SCTON.totixx / 30) - 1, 0, 1e-8);
  EXPECT_TRUE(outline_polylines(m_).empty()) << "no outline polyline left";
  for (const El& e : p) EXPECT_TRUE(is_live(e)) << "the hidden copies stay for the command";
  EXPECT_TRUE(is_live(hole));
  kqtest::expect_store_ok(m_);
  // More than 500 regions: no outline made.
  SCTON.regno = 500;
  int32_t outline[2] = {7, 7}, st = -1;
  C_fkan1_calmds(outline, kIdentity, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(outline[1], 0);
  EXPECT_TRUE(outline_polylines(m_).empty());
}

TEST_F(SectionWalk, AnOutlineNoCopyReachedGivesNoExtremes) {
  // No hidden copy: the outline holds no point, and the room behind its count is no
  // point at the origin; every modulus keeps its value.
  SCTON.totxbar = 10, SCTON.totybar = 5;
  SCTON.totixx = SCTON.totiyy = SCTON.totipx = SCTON.totipy = 100;
  for (double& v : SCTON.moduli) v = 7;
  int32_t outline[2] = {0, 0}, st = -1;
  C_fkan1_calmds(outline, kIdentity, &st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(polyline_points(El{outline[0], outline[1]}).empty());
  C_mgers_tmpers();
  ASSERT_EQ(kq_section_output_moduli(kIdentity), 0);
  for (double v : SCTON.moduli) EXPECT_EQ(v, 7);
  EXPECT_TRUE(outline_polylines(m_).empty());
}

// A model that fills up while the outline is built: status 100, every polyline made so
// far whole (its count and its points agree) and a temporary work element, so that the
// erasure of the temporaries leaves nothing.
struct FullAt {
  const char* name;
  const char* call;   // the call that finds the model full, or "" for a data area limit
  int32_t after;      // calls of it that still pass, or the data words left
  size_t polylines;   // polylines left behind
};
class SectionOutlineFull : public SectionWalk, public ::testing::WithParamInterface<FullAt> {};

TEST_P(SectionOutlineFull, LeavesOnlyWholeTemporaries) {
  const FullAt& c = GetParam();
  // Region 1 (a square, walked first) and region 0 (the plate): 8 end points each, 4 of
  // each kept.
  const std::vector<El> square = {kqtest::make_line(20, 20, 40, 20), kqtest::make_line(40, 20, 40, 40),
                                  kqtest::make_line(40, 40, 20, 40), kqtest::make_line(20, 40, 20, 20)};
  for (const El& e : square) hidden(e, 1);
  std::vector<El> p = plate();
  for (El& e : p) hidden(e, 0);
  SCTON.regno = 1;
  const int32_t limit = MODEL.w[19];
  if (*c.call) kq_inject_fail(c.call, c.after);
  else MODEL.w[19] = MODEL.w[5] + c.after;
  int32_t outline[2] = {0, 0}, st = -1;
  C_fkan1_calmds(outline, kIdentity, &st);
  kq_inject_clear();
  MODEL.w[19] = limit;
  EXPECT_EQ(st, 100) << c.name;
  const std::vector<El> left = outline_polylines(m_);
  EXPECT_EQ(left.size(), c.polylines) << c.name;
  for (const El& e : left) polyline_points(e);
  kqtest::expect_store_ok(m_);
  EXPECT_EQ(C_mgers_tmpers(), 0);
  EXPECT_TRUE(outline_polylines(m_).empty());
  for (const El& e : square) EXPECT_FALSE(is_live(e));
  kqtest::expect_store_ok(m_);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SectionOutlineFull,
    ::testing::Values(FullAt{"the outline itself", "C_mgcrt_stoelt", 0, 0},
                      FullAt{"region 0's polyline", "C_mgcrt_stoelt", 1, 1},
                      FullAt{"a later region's polyline", "C_mgcrt_stoelt", 2, 2},
                      FullAt{"the first point", "C_mgrpl_insdat", 0, 3},
                      FullAt{"a point of the plate", "C_mgrpl_insdat", 10, 3},
                      FullAt{"joining region 0", "C_mgrpl_insdat", 16 + 2, 3},
                      FullAt{"joining region 1", "C_mgrpl_insdat", 16 + 4 + 1, 2},
                      FullAt{"no room for the outline", "", 10, 0},
                      FullAt{"no room for a region's points", "", 56, 3}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST_F(SectionWalk, ResetRegionsOutputAndResetAgain) {
  // Left-overs of an earlier computation.
  SCTON.totstart = 1;
  SCTON.totarea = 77;
  SCTON.moduli[3] = 5;
  SCTON.regno = 9;
  SCTON.d232 = 2.5;
  SCTON.wtfact = -3;
  std::vector<El> p = plate();
  for (El& e : p) hidden(e, 0);
  const El hole = hidden(kqtest::make_circle(30, 30, 10), -1);
  kq_section_reset();
  EXPECT_EQ(SCTON.d232, 2.5);
  EXPECT_EQ(SCTON.moduli[3], 0);
  EXPECT_EQ(SCTON.wtfact, 1.0);
  const std::vector<std::pair<std::vector<El>, double>> regions = {{p, 1.0}, {{hole}, -1.0}};
  for (const auto& [copies, factor] : regions) {
    kq_section_region_start();
    ASSERT_EQ(region(copies, 0, factor, kIdentity), 0);
    EXPECT_EQ(SCTON.step, 5);
    ++SCTON.regno;
  }
  --SCTON.regno;
  ASSERT_EQ(kq_section_output(kIdentity), 0);
  EXPECT_NEAR(SCTON.results[1], 51.1051, 5e-5);
  EXPECT_NEAR(SCTON.results[2], 30, 1e-6);
  EXPECT_EQ(SCTON.results[1], SCTON.totxbar);
  const double cx = SCTON.totxbar;
  EXPECT_NEAR(SCTON.moduli[2] / (SCTON.totiyy / cx) - 1, 0, 1e-12);
  EXPECT_NEAR(SCTON.moduli[3] / (SCTON.totiyy / (100 - cx)) - 1, 0, 1e-12);
  EXPECT_NEAR(SCTON.moduli[0] / (SCTON.totixx / 30) - 1, 0, 1e-8);
}

TEST_F(SectionWalk, CoincidingCopiesOfSubtractedAndAddedRegionsGo) {
  const El outer = hidden(kqtest::make_line(0, 20, 0, 0), 0);
  const El shared = hidden(kqtest::make_line(0, 20, 0, 0), -1);
  const El other = hidden(kqtest::make_line(10, 20, 10, 0), -1);
  const El later = hidden(kqtest::make_line(10, 20, 10, 0), 2);  // a higher region: stays
  EXPECT_EQ(C_comp_element(outer.ep(), shared.ep()), 0);
  EXPECT_EQ(C_comp_element(outer.ep(), other.ep()), 1);
  C_chk_overlap();
  EXPECT_FALSE(is_live(outer));
  EXPECT_FALSE(is_live(shared));
  EXPECT_TRUE(is_live(other));
  EXPECT_TRUE(is_live(later));
}

TEST_F(SectionWalk, CoincidingCopiesAsThePlainSearchFindsThem) {
  // Lines and circles of regions -3..3 with many repeats, some moved within and some
  // beyond the comparison tolerance (1e-05), stored in walk order.
  std::mt19937 rng(64);
  std::uniform_int_distribution<int> pick(0, 11), work(-3, 3);
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  std::vector<El> copies;
  std::vector<int32_t> works;
  for (int i = 0; i < 300; ++i) {
    const int base = pick(rng);
    const double j = i % 3 == 0 ? 0.0 : jitter(rng) * (i % 3 == 1 ? 4e-6 : 4e-5);
    const El e = base < 6 ? kqtest::make_line(base * 10 + j, 0, base * 10 + j, 20)
                          : kqtest::make_circle(base * 10, 5 + j, 3);
    works.push_back(work(rng));
    copies.push_back(hidden(e, works.back()));
  }
  std::vector<bool> gone(copies.size(), false);
  for (size_t a = 0; a < copies.size(); ++a) {
    if (works[a] >= 0) continue;
    for (size_t b = 0; b < copies.size(); ++b) {
      if (gone[b] || works[b] < 0 || works[b] > -works[a]) continue;
      if (C_comp_element(copies[a].ep(), copies[b].ep()) == 0) {
        gone[a] = gone[b] = true;
        break;
      }
    }
  }
  C_chk_overlap();
  int erased = 0;
  for (size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(is_live(copies[i]), !gone[i]) << i;
    erased += gone[i] ? 1 : 0;
  }
  EXPECT_GT(erased, 20);
}

// ---- A + B - B: the moduli are those of A alone ----

using Loop = std::vector<std::array<double, 2>>;

// The hidden line copies of a closed polygon (anticlockwise), as the region walk takes
// them: the edges in loop order, each from its vertex to the next.
std::vector<El> polygon_copies(const Loop& p, int32_t work) {
  std::vector<El> out;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    out.push_back(hidden(kqtest::make_line(a[0], a[1], b[0], b[1]), work));
  }
  return out;
}

Loop box(double x, double y, double w, double h) { return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}; }

class SectionAddSubtract : public SectionWalk {
 protected:
  // Regions 0 (A, added), 1 (B, added) and 2 (B again, subtracted), each walked from
  // the start of its first copy, then the output step: the eight moduli.
  std::array<double, 8> moduli(const std::vector<El>& a, const std::function<std::vector<El>(int32_t)>& b) {
    kq_section_reset();
    kq_section_region_start();
    EXPECT_EQ(region(a, 0, 1.0, kIdentity), 0);
    SCTON.regno = 1;
    kq_section_region_start();
    EXPECT_EQ(region(b(1), 0, 1.0, kIdentity), 0);
    SCTON.regno = 2;
    kq_section_region_start();
    EXPECT_EQ(region(b(-2), 0, -1.0, kIdentity), 0);
    EXPECT_EQ(kq_section_output(kIdentity), 0);
    std::array<double, 8> out;
    std::copy(SCTON.moduli, SCTON.moduli + 8, out.begin());
    C_mgers_tmpers();
    return out;
  }
};

// B shares the line of one of A's edges, on A's side of it and beyond A's edge, so that
// its edge runs the same way: the same normal form, another piece of the line. A is 8
// wide and 10 high: MD_X = 8 x 10^2 / 6, MD_Y = 10 x 8^2 / 6, and the principal axes
// are the centroidal ones.
TEST_F(SectionAddSubtract, ACollinearEdgeOfTheRemovedRegionLeavesNoPoint) {
  struct Case {
    const char* name;
    double ox, oy;    // A's lower left corner
    double bx, by;    // B's lower left corner, from A's
    double bw, bh;
  };
  const Case cases[] = {
      {"bottom line, B to the right", 0, 0, 12, 0, 4, 3},
      {"bottom line, B to the left, far away", 1e5, 1e5, -10, 0, 4, 3},
      {"top line, B to the right", -3e4, 2e4, 12, 7, 4, 3},
      {"top line, B to the left", 0, 0, -9, 7, 4, 3},
      {"left line, B above", 5e4, -5e4, 0, 14, 3, 4},
      {"left line, B below", 0, 0, 0, -9, 3, 4},
      {"right line, B above", 7, -2, 5, 14, 3, 4},
      {"right line, B below, far away", -1e5, 1e5, 5, -9, 3, 4},
  };
  const double want[8] = {800.0 / 6, 800.0 / 6, 640.0 / 6, 640.0 / 6, 800.0 / 6, 800.0 / 6, 640.0 / 6, 640.0 / 6};
  for (const Case& c : cases) {
    const std::vector<El> a = polygon_copies(box(c.ox, c.oy, 8, 10), 0);
    const auto d = moduli(a, [&](int32_t work) { return polygon_copies(box(c.ox + c.bx, c.oy + c.by, c.bw, c.bh), work); });
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(d[size_t(i)], want[i], 1e-6 * want[i]) << c.name << ", modulus " << i;
  }
}

// The same with arcs: A the upper half of a disc, B a quarter of the same circle below
// its diameter (another arc of the one circle). Closed forms of the half disc: centroid
// 4 r / (3 pi) above the diameter, IX-X = (pi / 8 - 8 / (9 pi)) r^4, IY-Y = pi r^4 / 8;
// the stepped arcs give the moments to a few parts in 10^4.
TEST_F(SectionAddSubtract, AnArcOfTheSameCircleIsAnotherEdge) {
  const double r = 10;
  for (const double o : {0.0, 7e4}) {
    const double cx = o, cy = -o / 2;
    const std::vector<El> a = {hidden(kqtest::make_line(cx - r, cy, cx + r, cy), 0),
                               hidden(kqtest::make_circle(cx, cy, r, 0, M_PI), 0)};
    const auto d = moduli(a, [&](int32_t work) {
      return std::vector<El>{hidden(kqtest::make_line(cx, cy, cx - r, cy), work),
                             hidden(kqtest::make_circle(cx, cy, r, M_PI, 1.5 * M_PI), work),
                             hidden(kqtest::make_line(cx, cy - r, cx, cy), work)};
    });
    const double yc = 4 * r / (3 * M_PI), ixx = (M_PI / 8 - 8 / (9 * M_PI)) * std::pow(r, 4), iyy = M_PI * std::pow(r, 4) / 8;
    const double want[8] = {ixx / (r - yc), ixx / yc, iyy / r, iyy / r, ixx / (r - yc), ixx / yc, iyy / r, iyy / r};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(d[size_t(i)], want[i], 2e-3 * want[i]) << "at " << o << ", modulus " << i;
  }
}

// Random convex sections far from the origin, each with a B along the line of one of its
// edges: the eight moduli against Shapely's area, centroid and vertices, with the second
// moments of the polygon by the vertex formulas and the principal axes by the section's
// rule (the angle 45 degrees where the two moments are within 0.1 %).
TEST_F(SectionAddSubtract, RandomSectionsAgainstShapely) {
  KQTEST_NEED_SHAPELY();
  std::mt19937 rng(144);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  struct Trial {
    Loop a, b;
  };
  std::vector<Trial> trials;
  for (int t = 0; t < 40; ++t) {
    const double ox = 2e5 * (u(rng) - 0.5), oy = 2e5 * (u(rng) - 0.5);
    const int n = 3 + t % 7;
    std::vector<double> angles;
    for (int i = 0; i < n; ++i) angles.push_back(2 * M_PI * u(rng));
    std::sort(angles.begin(), angles.end());
    Loop a;
    const double rr = 20 + 60 * u(rng), sx = 0.5 + u(rng);
    for (double ang : angles) a.push_back({ox + sx * rr * std::cos(ang), oy + rr * std::sin(ang)});
    // B: a rectangle on the line of edge k, beyond its far end, on the polygon's side.
    const size_t k = size_t(t) % a.size();
    const auto& p = a[k];
    const auto& q = a[(k + 1) % a.size()];
    const double len = std::hypot(q[0] - p[0], q[1] - p[1]);
    if (len < 1) continue;
    const double dx = (q[0] - p[0]) / len, dy = (q[1] - p[1]) / len;
    const double gap = 2 + 10 * u(rng), bl = 3 + 10 * u(rng), bh = 2 + 5 * u(rng);
    const double s0 = q[0] + gap * dx, s1 = q[1] + gap * dy;
    const Loop b = {{s0, s1}, {s0 + bl * dx, s1 + bl * dy}, {s0 + bl * dx - bh * dy, s1 + bl * dy + bh * dx},
                    {s0 - bh * dy, s1 + bh * dx}};
    trials.push_back({a, b});
  }
  std::vector<Loop> loops;
  for (const Trial& t : trials) loops.push_back(t.a);
  std::string error;
  const auto want = kqtest::section_properties(loops, &error);
  ASSERT_EQ(want.size(), trials.size()) << error;
  int compared = 0;
  using namespace kqtest;
  for (size_t t = 0; t < trials.size(); ++t) {
    const std::vector<double>& w = want[t];
    if (w.size() != kOrValues) continue;  // too near the rule's 45-degree threshold
    const auto d = moduli(polygon_copies(trials[t].a, 0), [&](int32_t work) { return polygon_copies(trials[t].b, work); });
    const double md[8] = {w[kOrIxx] / w[kOrDy1], w[kOrIxx] / w[kOrDy2], w[kOrIyy] / w[kOrDx1], w[kOrIyy] / w[kOrDx2],
                          w[kOrIpx] / w[kOrDv1], w[kOrIpx] / w[kOrDv2], w[kOrIpy] / w[kOrDu1], w[kOrIpy] / w[kOrDu2]};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(d[size_t(i)], md[i], 1e-6 * std::fabs(md[i])) << "trial " << t << ", modulus " << i;
    ++compared;
  }
  EXPECT_GT(compared, 30);
}

void collect(void* c, double x, double y) { static_cast<std::vector<std::array<double, 2>>*>(c)->push_back({x, y}); }

TEST_F(SectionWalk, EllipseCurveAreaIsTheShoelaceOfItsSteps) {
  const El e = kqtest::make_ellipse(3, 4, 10, 5, 0.3);
  for (int32_t backwards : {0, 1}) {
    std::memset(&SCTON, 0, sizeof SCTON);
    ASSERT_EQ(region({e}, backwards, 1.0, kIdentity), 0) << backwards;
    double s[2], t[2], a[2], b[2];
    int32_t st = 1;
    C_mgqry_endpts(e.ep(), s, t, a, b, &st);
    ASSERT_EQ(st, 0);
    std::vector<std::array<double, 2>> v{{s[0], s[1]}};
    kq_section_step_curve(e.ep(), kIdentity, backwards ? 0 : 1, VertexSink{collect, &v});
    // Forwards the later spans start at 0.1 and the last stops short of its end (1 + 20
    // + 19 + 19 + 18); backwards each earlier span starts at 1.0 (1 + 19 + 20 + 20 + 20).
    EXPECT_EQ(v.size(), backwards ? 80u : 77u);
    double area = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      const auto& p = v[i];
      const auto& q = v[(i + 1) % v.size()];
      area += ((p[0] - s[0]) * (q[1] - s[1]) - (q[0] - s[0]) * (p[1] - s[1])) / 2;
    }
    EXPECT_NEAR(SCTON.results[0] / std::fabs(area) - 1, 0, 1e-12) << backwards;
    EXPECT_NEAR(SCTON.results[0] / (M_PI * 50) - 1, 0, 2e-3) << backwards;
  }
}

// The tangent points of a curve whose range wraps across the seam: every point lies on the
// curve and inside its range, and the range's extreme across each axis is among them.
TEST_F(SectionWalk, TangentPointsOfAWrappedRange) {
  const El e = kqtest::make_ellipse(0, 0, 10, 5, 0.0);
  kqtest::set_range(e, 3, 0.5, 2, 0.5);
  std::vector<double> pts;
  ASSERT_EQ(kq_section_outline_add(e.ep(), kIdentity, pts), 0);
  ASSERT_GT(pts.size(), 4u) << "only the end points";
  // The range as dense steps: its extremes in x and y.
  std::vector<std::array<double, 2>> v;
  kq_section_step_curve(e.ep(), kIdentity, 1, VertexSink{collect, &v});
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9}, got_lo[2] = {1e9, 1e9}, got_hi[2] = {-1e9, -1e9};
  for (const auto& p : v)
    for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  for (size_t i = 0; i < pts.size(); i += 2) {
    EXPECT_NEAR(pts[i] * pts[i] / 100 + pts[i + 1] * pts[i + 1] / 25, 1, 1e-9);
    for (int k = 0; k < 2; ++k) got_lo[k] = std::min(got_lo[k], pts[i + k]), got_hi[k] = std::max(got_hi[k], pts[i + k]);
  }
  // The tangent points reach at least as far as the steps (which lie on the curve too).
  for (int k = 0; k < 2; ++k) {
    EXPECT_LE(got_lo[k], lo[k] + 1e-9) << k;
    EXPECT_GE(got_hi[k], hi[k] - 1e-9) << k;
  }
}

// LEN: the boundary length the command collects for an ellipse region against the
// series perimeter pi (a + b) sum binom(1/2, n)^2 h^n, h = ((a - b) / (a + b))^2.
TEST_F(SectionWalk, EllipsePerimeterIsTheSeries) {
  const double a = 10, b = 5;
  const El e = kqtest::make_ellipse(3, 4, a, b, 0.3);
  const double h = (a - b) * (a - b) / ((a + b) * (a + b));
  double sum = 0, coefficient = 1, power = 1;
  for (int n = 0; n < 60; ++n) {
    sum += coefficient * coefficient * power;
    coefficient *= (0.5 - n) / (n + 1);
    power *= h;
  }
  const int32_t words[2] = {e.m, e.p};
  EXPECT_NEAR(C_calbnd(1, 1, words, 0.0) / (M_PI * (a + b) * sum) - 1, 0, 1e-9);
}

TEST_F(SectionWalk, WrappedRangeStepsAcrossTheSeam) {
  const El e = kqtest::make_ellipse(3, 4, 10, 5, 0.3);
  kqtest::set_range(e, 3, 0.5, 2, 0.5);
  double s[2], t[2], a[2], b[2];
  int32_t st = 1;
  C_mgqry_endpts(e.ep(), s, t, a, b, &st);
  ASSERT_EQ(st, 0);
  for (int32_t direction : {1, 0}) {
    std::vector<std::array<double, 2>> v;
    kq_section_step_curve(e.ep(), kIdentity, direction, VertexSink{collect, &v});
    // Half a span, two whole spans, half a span, at 0.05: about 59 points.
    EXPECT_GE(v.size(), 55u) << direction;
    EXPECT_LE(v.size(), 62u) << direction;
    for (const auto& p : v) {
      const double dx = p[0] - 3, dy = p[1] - 4, c = std::cos(0.3), sn = std::sin(0.3);
      const double u = c * dx + sn * dy, w = -sn * dx + c * dy;
      EXPECT_NEAR(u * u / 100 + w * w / 25, 1, 1e-6) << direction;
    }
    const double* from = direction ? s : t;
    const double* to = direction ? t : s;
    EXPECT_LT(std::hypot(v.front()[0] - from[0], v.front()[1] - from[1]), 1.5) << direction;
    EXPECT_LT(std::hypot(v.back()[0] - to[0], v.back()[1] - to[1]), 1.5) << direction;
  }
}

}  // namespace
