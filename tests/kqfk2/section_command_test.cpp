// The section properties command driven by scripted attentions through the boundary
// dialogue: regions found around indicated points, added and subtracted with weight
// factors, the follow-up steps, the output and the note; every way out leaves no
// temporary element and no boundary display behind.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "kq/kqset_services.h"
#include "kq/kqty2.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi_temporary.h"
#include "src/kqfk2/fkan1/section.h"
#include "tests/kqfk2/analysis_fixture.h"

namespace kqtest {
namespace {

class SectionCommand : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    units_ = UNITS;
    UNITS.lentol = 1.0 / 1024;
    MIMG1.w[1] = 0;
    MIMG1.w[3] = 2;
    MIMG1.w[4] = 1;
    MIMG1.w[5] = m;
    saved_bound_[0] = BOUND.mask, saved_bound_[1] = BOUND.accin, saved_bound_[2] = BOUND.accout;
    BOUND.mask = 0x1F07;
    BOUND.accin = 1;
    BOUND.accout = 0;
    BOUND.closed = BOUND.autoerr = 0;
    saved_unattended_ = IUEKQ.w[0];
    IUEKQ.w[0] = 1;
    std::memset(&BOUND2, 0, sizeof BOUND2);
    std::memset(&BOUND3, 0, sizeof BOUND3);
    std::memset(&TXTDF, 0, sizeof TXTDF);
    const double text[3] = {2.0, 1.5, 0.5};  // height 2, character pitch 2
    std::memcpy(TXTDF.b, text, sizeof text);
    KANJI.w[8] = 7;  // restored on every way out
    DLM_menu_setid(3);
    kq_menu_light(1, 1);  // automatic
    kq_menu_light(3, 1);  // add
  }
  void TearDown() override {
    kq_attn_set_observer(nullptr);
    UNITS = units_;
    BOUND.mask = saved_bound_[0], BOUND.accin = saved_bound_[1], BOUND.accout = saved_bound_[2];
    IUEKQ.w[0] = saved_unattended_;
    kq_inject_clear();
    KANJI.w[8] = 0;
    AnalysisTest::TearDown();
  }
  // The plate 100 x 60 with a hole r 10 at (30, 30).
  void plate_with_hole() {
    make_line(0, 0, 100, 0), make_line(100, 0, 100, 60), make_line(100, 60, 0, 60), make_line(0, 60, 0, 0);
    make_circle(30, 30, 10);
  }
  std::vector<El> rectangle(double x, double y, double w, double h) {
    return {make_line(x, y, x + w, y), make_line(x + w, y, x + w, y + h), make_line(x + w, y + h, x, y + h),
            make_line(x, y + h, x, y)};
  }
  // Text elements of the model in the order they were made (the text class walk): the
  // note's texts may take the records of the erased outline, so positions say nothing.
  static std::vector<std::array<int32_t, 2>> text_elements() {
    std::vector<std::array<int32_t, 2>> out;
    C_mgoper_rsttrv(1);
    C_mgoper_sttrvs(5, 0, 0, 0, 0, 0, 0, 0, 0);
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
      prev[0] = next[0], prev[1] = next[1];
      out.push_back({next[0], next[1]});
    }
    C_mgoper_rsttrv(2);
    return out;
  }
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (auto e : text_elements()) {
      char t[260] = {};
      int32_t record[2] = {0, 0}, c = 0, n = 0, st = 1;
      double l[2];
      C_cptxt_brktxt(0, e.data(), record, l, &c, &n, t, &st);
      out.emplace_back(t, static_cast<size_t>(n));
    }
    return out;
  }
  // The value of an English note line ("LABEL = value").
  static double note_value(const std::vector<std::string>& t, int i) {
    return std::strtod(t.at(static_cast<size_t>(i)).substr(8).c_str(), nullptr);
  }
  // Half a unit of the last digit of a 9-character value.
  static double half_unit(const std::string& line) {
    const std::string v = line.substr(8);
    const size_t dot = v.find('.');
    if (v.find('e') != std::string::npos || dot == std::string::npos) return 0.5 * std::fabs(std::strtod(v.c_str(), nullptr)) * 1e-3 + 0.5;
    return 0.5 * std::pow(10.0, -static_cast<double>(v.size() - dot - 1));
  }
  // What every way out leaves.
  void expect_clean() {
    EXPECT_EQ(temporaries(), 0) << "a copy, outline or mark left";
    EXPECT_EQ(BOUND.active, 0);
    EXPECT_EQ(KANJI.w[8], 7);
    expect_store_ok(m);
  }
  static bool sub_group_empty() {
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    return C_group_sbnxttmp(prev, e) != 0;
  }
  static void next_region() { yes(), yes(); }
  static void output() { menu(1, 4); }

  kq_blk_UNITS units_{};
  int32_t saved_bound_[3] = {};
  int32_t saved_unattended_ = 0;
};

TEST_F(SectionCommand, PlateWithAHoleToTheNote) {
  plate_with_hole();
  point(10, 30);  // beside the hole
  yes();          // the region is complete
  yes();          // factor 1
  next_region();
  menu(2, 3);     // subtract
  point(30, 30);  // in the hole
  yes();
  key("1");
  output();
  for (int i = 0; i < 9; ++i) yes();  // the pages, once round and page 1 again
  point(200, 100);                    // the note
  yes();                              // three columns
  yes();                              // done: a new computation
  end_key();
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  const std::vector<int> shown = messages();
  EXPECT_TRUE(in_order(shown, {92, 67, 72, 92, 67, 68, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 98,
                               89, 90, 150, 151, 152, 89, 90, 153, 154, 155, 89, 90, 156, 157, 78, 69, 75}));
  const std::vector<std::string> t = texts();
  ASSERT_EQ(t.size(), 22u);
  const double ah = M_PI * 100, a = 6000 - ah, cx = (6000 * 50 - ah * 30) / a;
  const double ixx = 100.0 * 216000 / 12 - ah * 25;
  const double iyy = 60.0 * 1e6 / 12 + 6000 * (50 - cx) * (50 - cx) - (ah * 25 + ah * (30 - cx) * (30 - cx));
  const double len = 320 + 20 * M_PI;
  const struct {
    int line;
    double want;
    double rel;  // the stepping's own error (the hole is 197 chords)
  } rows[] = {{0, a, 5e-7}, {1, cx, 1e-7}, {2, 30, 0}, {3, iyy, 2e-6}, {5, ixx, 2e-6}, {13, len, 1e-6}};
  for (const auto& r : rows)
    EXPECT_NEAR(note_value(t, r.line), r.want, half_unit(t[r.line]) + std::fabs(r.want) * r.rel) << t[r.line];
  EXPECT_EQ(t[0].substr(0, 8), "AREA  = ");
  // Three columns: text i at column i mod 3, row i div 3 (pitch 3, column 23 x 2).
  const auto made = text_elements();
  for (int i : {0, 4, 21}) {
    int32_t w[4];
    C_mgqry_retrve_l(made.at(size_t(i)).data(), 4, 3, w);
    double p[2];
    std::memcpy(p, w, sizeof p);
    EXPECT_DOUBLE_EQ(p[0], 200 + (i % 3) * 46.0) << i;
    EXPECT_DOUBLE_EQ(p[1], 100 - (i / 3) * 3.0) << i;
  }
  expect_clean();
  EXPECT_TRUE(sub_group_empty());
}

TEST_F(SectionCommand, TriangleThroughTheDialogue) {
  make_line(0, 0, 12, 0), make_line(12, 0, 0, 9), make_line(0, 9, 0, 0);
  point(3, 2);
  yes();
  yes();
  output();
  end_key();  // at the pages: the command ends with the results kept
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  const double* r = SCTON.results;
  EXPECT_NEAR(r[0], 54, 1e-9);
  EXPECT_NEAR(r[1], 4, 1e-9);
  EXPECT_NEAR(r[2], 3, 1e-9);
  EXPECT_NEAR(r[5], 243, 1e-9);
  EXPECT_NEAR(r[3], 432, 1e-9);
  EXPECT_NEAR(r[4], -162, 1e-9);
  EXPECT_NEAR(r[13], 36, 1e-9);
  expect_clean();
}

TEST_F(SectionCommand, ARegionPickedInLineWithAJunction) {
  // The point's line to the right runs through the pointed end at (30, 5).
  make_line(0, 0, 20, 0), make_line(20, 0, 30, 5), make_line(30, 5, 20, 10), make_line(20, 10, 0, 10),
      make_line(0, 10, 0, 0);
  point(5, 5);
  yes();
  yes();
  output();
  end_key();
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  EXPECT_NEAR(SCTON.results[0], 250, 1e-9);
  EXPECT_NEAR(SCTON.results[2], 5, 1e-9);
  expect_clean();
}

TEST_F(SectionCommand, WeightFactorAskedAgainUntilAboveTheLimit) {
  rectangle(0, 0, 20, 10);
  point(5, 5);
  yes();
  key("0.001");
  key("-3");
  key("x");
  key("2");
  output();
  end_key();
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  EXPECT_EQ(count_of(messages(), 65), 4);
  EXPECT_EQ(message_inserts(92).size(), 1u);
  EXPECT_NEAR(SCTON.results[0], 400, 1e-9);
  EXPECT_NEAR(SCTON.results[5], 2 * 20 * 1000 / 12.0, 1e-9);
  EXPECT_NEAR(SCTON.results[1], 10, 1e-9);
  expect_clean();
}

TEST_F(SectionCommand, ElementByElementWithFactorTwo) {
  const std::vector<El> r = rectangle(0, 0, 20, 10);
  menu(3, 1);  // element by element
  pick_at(r[0], 10, 0);
  pick_at(r[1], 20, 5);
  pick_at(r[2], 10, 10);
  pick_at(r[3], 0, 5);
  menu(1, 2);  // the close item
  key("2");
  output();
  end_key();
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  EXPECT_TRUE(in_order(messages(), {65, 92, 67, 68}));
  EXPECT_NEAR(SCTON.results[0], 400, 1e-9);
  EXPECT_NEAR(SCTON.results[5], 2 * 20 * 1000 / 12.0, 1e-9);
  EXPECT_NEAR(SCTON.results[3], 2 * 10 * 8000 / 12.0, 1e-9);
  EXPECT_NEAR(SCTON.results[13], 60, 1e-9);
  // Moduli of the rectangle: I / (h / 2) and I / (b / 2).
  EXPECT_NEAR(SCTON.moduli[0], 2 * 20 * 100 / 6.0, 1e-9);
  EXPECT_NEAR(SCTON.moduli[2], 2 * 10 * 400 / 6.0, 1e-9);
  expect_clean();
}

TEST_F(SectionCommand, CancellingRegionsThenAnInterimNoteThenTheNextRegionCounts) {
  rectangle(0, 0, 20, 10);
  rectangle(50, 0, 10, 10);
  point(5, 5);
  yes();
  yes();
  next_region();
  menu(2, 3);  // subtract the same rectangle: the total vanishes
  point(5, 5);
  yes();
  yes();
  menu(1, 5);        // at message 73: the interim note
  point(100, 100);   // written at once
  yes();             // at message 71: the next region
  menu(1, 3);        // add
  point(55, 5);
  yes();
  yes();
  output();
  end_key();
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  EXPECT_TRUE(in_order(messages(), {92, 67, 72, 92, 73, 70, 71, 92, 67, 68}));
  EXPECT_EQ(count_of(messages(), 73), 1) << "the region after the interim note came out empty";
  // The interim note holds the totals before the vanished region, centroid absolute.
  const std::vector<std::string> t = texts();
  ASSERT_EQ(t.size(), 22u);
  EXPECT_NEAR(note_value(t, 0), 200, 1e-3);
  EXPECT_NEAR(note_value(t, 1), 10, 1e-3);
  EXPECT_NEAR(note_value(t, 2), 5, 1e-3);
  // The totals: the first rectangle (kept by the vanished total) and the third.
  EXPECT_NEAR(SCTON.results[0], 300, 1e-9);
  EXPECT_NEAR(SCTON.results[1], (200 * 10 + 100 * 55) / 300.0, 1e-9);
  expect_clean();
}

TEST_F(SectionCommand, ModelFullAtTheInterimNoteEndsWithTheAcknowledgement) {
  rectangle(0, 0, 20, 10);
  point(5, 5);
  yes();
  yes();
  next_region();
  menu(2, 3);
  point(5, 5);
  yes();
  yes();
  menu(1, 5);       // the interim note ...
  point(100, 100);  // ... finds the model full at its fourth line
  end_key();        // the acknowledgement answers the note prompt: the command ends
  kq_inject_fail("C_cptxt_maktxt", 3);
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  EXPECT_EQ(texts().size(), 3u) << "the lines written stay";
  expect_clean();
}

TEST_F(SectionCommand, ARegionOfAnUnsupportedCopyIsDroppedSilently) {
  const El symbol = make_doubles(2002, {5, 5, 1, 0, 1, 0, 0, 0, 0, 0}, 4);  // a closed symbol
  rectangle(20, 0, 20, 10);
  menu(3, 1);  // element by element
  pick_at(symbol, 5, 5);
  menu(1, 1);  // automatic
  point(25, 5);
  yes();
  yes();
  output();
  end_key();
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  EXPECT_EQ(count_of(messages(), 65), 1) << "the symbol's region reached the factor";
  EXPECT_NEAR(SCTON.results[0], 200, 1e-9);
  EXPECT_TRUE(live(symbol));
  expect_clean();
}

TEST_F(SectionCommand, MethodFieldAtTheFactorStartsANewComputation) {
  rectangle(0, 0, 20, 10);
  rectangle(50, 0, 10, 10);
  point(5, 5);
  yes();
  yes();
  next_region();
  point(55, 5);
  yes();
  menu(1, 1);  // at the weight factor: a new computation
  point(55, 5);
  yes();
  yes();
  output();
  end_key();
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  EXPECT_NEAR(SCTON.results[0], 100, 1e-9);
  EXPECT_NEAR(SCTON.results[1], 55, 1e-9);
  EXPECT_NEAR(SCTON.results[13], 40, 1e-9);
  expect_clean();
}

// ---- region selection as the mass command calls it ----

TEST_F(SectionCommand, RegionSelectionInMassModeTakesNoWallThickness) {
  rectangle(0, 0, 20, 10);
  SCTON.massmode = 1;
  BOUND.active = 1;  // as the mass command's reset sets it
  DLM_menu_setid(2);
  kq_menu_light(1, 1);
  static const int32_t fields[3] = {1, 2, 4}, items[3] = {1, 2, 3}, items2[3] = {1, 2, 1};
  int32_t ctx[7] = {};
  std::vector<int32_t> sources(1000), copies(1000), dirs(500, -1);
  key("5");       // no key-in here: passed over
  point(5, 5);    // automatic
  yes();          // the region is complete
  EXPECT_EQ(C_fkan1_shanal(fields, items, items2, 0.0, ctx, sources.data(), copies.data(), dirs.data()), 200);
  EXPECT_EQ(ctx[2], 4);
  EXPECT_EQ(ctx[3], 1) << "one boundary closed";
  EXPECT_EQ(SCTON.results[2], 0.0) << "a wall thickness was taken";
  EXPECT_EQ(count_of(messages(), 262), 1);
  EXPECT_EQ(count_of(messages(), 91), 0);
  EXPECT_EQ(BOUND2.count > 0, true);
  C_bnd_bndbrtgp(1, 0);
  EXPECT_TRUE(sub_group_empty());
  // The chain item lit: element by element instead, prompted with 261.
  kq_menu_light(1, 2);
  end_key();
  EXPECT_EQ(C_fkan1_shanal(fields, items, items2, 0.0, ctx, sources.data(), copies.data(), dirs.data()), 6);
  EXPECT_EQ(DLM_menu_query(1), 3);
  EXPECT_EQ(kq_menu_is_enabled(1, 2), 0);
  EXPECT_EQ(count_of(messages(), 261), 1);
  BOUND.active = 0;
}

TEST_F(SectionCommand, WallThicknessKeyedInTheSectionCommand) {
  const std::vector<El> r = rectangle(0, 0, 20, 10);
  menu(3, 1);      // element by element
  key("0.0005");   // too thin: asked again
  key("-2");       // taken as 2
  pick_at(r[0], 10, 0);
  pick_at(r[1], 20, 5);
  pick_at(r[2], 10, 10);
  pick_at(r[3], 0, 5);
  menu(1, 2);
  yes();
  output();
  end_key();
  EXPECT_EQ(C_fkan1_sction(), KQ_ATTN_FKEY);
  EXPECT_EQ(message_inserts(91).size(), 1u);
  // A wall of thickness 2 along the 60 units of the boundary.
  EXPECT_NEAR(SCTON.results[0], 120, 1e-9);
  expect_clean();
}

// ---- ways out ----

// The model becomes full once the given number of attentions has been delivered.
struct Arm {
  const char* call = nullptr;  // "regions": the region number is raised past the outline's limit;
                               // "room": the data area is left `after` words
  int32_t after = 0;
  int32_t at = 0;
  int32_t seen = 0;
};
Arm g_arm;
void arm_on_delivery(const kq_attention*) {
  if (g_arm.call == nullptr || ++g_arm.seen != g_arm.at) return;
  if (std::string(g_arm.call) == "regions") SCTON.regno = 500;
  else if (std::string(g_arm.call) == "room") MODEL.w[19] = MODEL.w[5] + g_arm.after;
  else kq_inject_fail(g_arm.call, g_arm.after);
}

struct WayOut {
  const char* name;
  const char* fail;  // the call that finds the model full ("" none)
  int32_t at;        // after this many attentions
  int32_t after;     // calls of it that still pass
  int32_t steps;     // 0 another menu at message 67, 1 a point outside the plate and
                     // escape, 2 the region taken, 3 to the pages, 4 to the note
  int32_t result;
};

class SectionWayOut : public SectionCommand, public ::testing::WithParamInterface<WayOut> {};

TEST_P(SectionWayOut, LeavesNothingBehind) {
  const WayOut& c = GetParam();
  plate_with_hole();
  g_arm = Arm{*c.fail ? c.fail : nullptr, c.after, c.at, 0};
  kq_attn_set_observer(arm_on_delivery);
  if (c.steps == 1) {
    point(150, 30);
  } else {
    point(10, 30), yes(), yes();
    if (c.steps == 0) menu(1, 1, 7);
    if (c.steps >= 3) output();
    if (c.steps >= 4) point(200, 100);
  }
  if (c.steps != 0) end_key();  // escape, or the acknowledgement of a full model
  const int32_t limit = MODEL.w[19];
  EXPECT_EQ(C_fkan1_sction(), c.result) << c.name;
  kq_attn_set_observer(nullptr);
  MODEL.w[19] = limit;
  if (c.steps == 1) {
    EXPECT_EQ(BOUND.autoerr, -2);
  }
  if (c.steps == 3) {
    EXPECT_EQ(count_of(messages(), 78), 0) << c.name << ": left before the pages";
  }
  EXPECT_EQ(kq_attn_pending(), 0) << c.name;
  expect_clean();
  EXPECT_TRUE(sub_group_empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SectionWayOut,
    ::testing::Values(WayOut{"another menu", "", 0, 0, 0, KQ_ATTN_MENU},
                      WayOut{"escape after a point outside the plate", "", 0, 0, 1, KQ_ATTN_FKEY},
                      WayOut{"full at a copy", "C_mgcrt_cpyelt2", 3, 2, 2, KQ_ATTN_FKEY},
                      WayOut{"full at an outline polyline", "C_mgcrt_stoelt", 4, 1, 3, KQ_ATTN_FKEY},
                      WayOut{"full at an outline point", "C_mgrpl_insdat", 4, 5, 3, KQ_ATTN_FKEY},
                      WayOut{"no room for the outline's points", "room", 4, 40, 3, KQ_ATTN_FKEY},
                      WayOut{"full at the mark", "C_mgcrt_stoelm_l", 4, 0, 3, KQ_ATTN_FKEY},
                      WayOut{"more regions than the outline takes", "regions", 3, 0, 3, KQ_ATTN_FKEY},
                      WayOut{"full at the note", "C_cptxt_maktxt", 5, 5, 4, KQ_ATTN_FKEY}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

}  // namespace
}  // namespace kqtest
