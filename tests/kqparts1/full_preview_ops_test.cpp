// The full preview's view operations on a drawing area: a move centres the view on
// the indicated point, a size grows the scale by a hundredth of the point's height
// over the centre (and a result of zero or below is refused with 356), a frame of two
// corners fills the whole area, and keyed numbers set the scale or the centre.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"
#include "src/kqparts1/previews/previews.h"
#include "tests/kqmlt/model_fixture.h"
#include "tests/support/run_command.h"

using namespace kqtest;

namespace {

class FullPreviewOps : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_parts2_reset();
    ASSERT_EQ(DLM_text_setblock(8), 0);
    m = open_model();
    base = {make_line(0, 0, 100, 0), make_line(100, 0, 100, 50)};
    ASSERT_EQ(DLM_pop_MakeWindow(73), 0);
    ASSERT_EQ(DLM_pop_SetObjectSize(73, 5, 10, 62, 500, 400), 0);
    ASSERT_EQ(C_dwgut_allocate_dwg(32, 73, 5, 0, 3, m), 0);
    ASSERT_EQ(DLM_pop_DisplayWindow(73), 0);
    ASSERT_EQ(DLM_pop_SetDrawParms(73, 5, kq_pop_drawparms{50, 25, 0, 4.0}), 0);
    view[0] = m;
  }
  void TearDown() override {
    kq_dialogue_reset();
    kq_parts2_reset();
    ModelTest::TearDown();
  }
  // A point indicated in area 5, delivered as the current attention.
  static void indicate(double x, double y) {
    kq_attention a{};
    a.kind = KQ_ATTN_POPUP;
    a.number = 73, a.object = 5, a.detail = 2, a.x = x, a.y = y;
    ASSERT_EQ(kq_attn_push(&a), 0);
    int32_t rec[8] = {};
    ASSERT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_POPUP);
  }
  static void queue_corner(double x, double y) {
    kq_attention a{};
    a.kind = KQ_ATTN_POPUP;
    a.number = 73, a.object = 5, a.detail = 2, a.x = x, a.y = y;
    ASSERT_EQ(kq_attn_push(&a), 0);
  }
  static kq_pop_drawparms parms() {
    kq_pop_drawparms r{};
    EXPECT_EQ(DLM_pop_GetDrawParms(73, 5, &r), 0);
    return r;
  }
  static bool traced_text(int32_t n) {
    const std::string want = "pop label 73/1 \"" + kq::pop::catalogue().at({8, n}) + "\"";
    for (int32_t i = 0; i < kq_trace_count(); ++i)
      if (std::string(kq_trace_line(i)) == want) return true;
    return false;
  }
  int32_t m = 0;
  int32_t view[2] = {0, 0};
  std::vector<El> base;  // the two lines the area shows
};

TEST_F(FullPreviewOps, MoveCentresTheViewOnThePoint) {
  indicate(70, -5);
  PARTS_POP_move_operation(73, 5, view);
  const kq_pop_drawparms r = parms();
  EXPECT_DOUBLE_EQ(r.cx, 70);
  EXPECT_DOUBLE_EQ(r.cy, -5);
  EXPECT_DOUBLE_EQ(r.scale, 4.0);
  // the draw parameters neither read nor stored: 355, the view as it was
  for (const char* failing : {"DLM_pop_GetDrawParms", "DLM_pop_SetDrawParms"}) {
    SCOPED_TRACE(failing);
    kq_trace_clear();
    indicate(10, 10);
    kq_fail_next(failing, 4);
    PARTS_POP_move_operation(73, 5, view);
    EXPECT_TRUE(traced_text(355));
    EXPECT_DOUBLE_EQ(parms().cx, 70);
  }
}

TEST_F(FullPreviewOps, SizeGrowsByAHundredthOfTheHeightAndRefusesZero) {
  struct Case {
    double y, scale;
  };
  // centre y 25: d = y - 25; new scale = s + d / 100
  for (const Case& c : {Case{245, 4.0 + 2.2}, Case{25, 4.0}, Case{-75, 3.0}}) {
    ASSERT_EQ(DLM_pop_SetDrawParms(73, 5, kq_pop_drawparms{50, 25, 0, 4.0}), 0);
    indicate(0, c.y);
    PARTS_POP_size_operation(73, 5, view);
    EXPECT_NEAR(parms().scale, c.scale, 1e-12) << c.y;
  }
  // 400 below the centre at scale 4: zero or below, refused, the view unchanged
  ASSERT_EQ(DLM_pop_SetDrawParms(73, 5, kq_pop_drawparms{50, 25, 0, 4.0}), 0);
  kq_trace_clear();
  indicate(0, 25 - 401);
  PARTS_POP_size_operation(73, 5, view);
  EXPECT_DOUBLE_EQ(parms().scale, 4.0);
  EXPECT_TRUE(traced_text(356));
}

TEST_F(FullPreviewOps, FrameFillsTheWholeAreaAndADegenerateOneChangesNothing) {
  indicate(0, 0);
  queue_corner(100, 50);
  EXPECT_EQ(PARTS_POP_frame_operation(73, 5, view), 0);
  kq_pop_drawparms r = parms();
  EXPECT_DOUBLE_EQ(r.scale, 5.0);  // 500 x 400 pixels over 100 x 50
  EXPECT_DOUBLE_EQ(r.cx, 50);
  EXPECT_DOUBLE_EQ(r.cy, 25);
  kq_trace_clear();
  indicate(10, 10);
  queue_corner(10, 40);
  EXPECT_EQ(PARTS_POP_frame_operation(73, 5, view), 0);
  EXPECT_DOUBLE_EQ(parms().scale, 5.0);
  EXPECT_TRUE(traced_text(354));
  // the yes key ends the wait and is handed back
  indicate(0, 0);
  kq_attention yes{};
  yes.kind = KQ_ATTN_YES;
  ASSERT_EQ(kq_attn_push(&yes), 0);
  EXPECT_EQ(PARTS_POP_frame_operation(73, 5, view), KQ_ATTN_YES);
}

TEST_F(FullPreviewOps, KeyedNumbersSetTheScaleOrTheCentre) {
  struct Case {
    const char* text;
    int32_t operation, changed;
    double cx, cy, scale;
  };
  const Case cases[] = {
      {"2.5", 0, 1, 50, 25, 2.5},   {"10, 20", 0, 1, 10, 20, 4.0}, {"3", 1, 1, 50, 25, 3.0},
      {"10, 20", 1, 0, 50, 25, 4.0}, {"1, 2, 3", 0, 0, 50, 25, 4.0}, {"abc", 0, 0, 50, 25, 4.0},
      {"0", 1, 0, 50, 25, 4.0},     {"5", 2, 0, 50, 25, 4.0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(DLM_pop_SetDrawParms(73, 5, kq_pop_drawparms{50, 25, 0, 4.0}), 0);
    ASSERT_EQ(DLM_pop_SetKeyinText(73, 6, c.text), 0);
    kq_trace_clear();
    EXPECT_EQ(PARTS_POP_keyed_view(73, 5, 6, c.operation, view), c.changed) << c.text;
    const kq_pop_drawparms r = parms();
    EXPECT_DOUBLE_EQ(r.cx, c.cx) << c.text;
    EXPECT_DOUBLE_EQ(r.cy, c.cy) << c.text;
    EXPECT_DOUBLE_EQ(r.scale, c.scale) << c.text;
    if (c.changed == 0 && c.operation != 2) {
      EXPECT_TRUE(traced_text(306)) << c.text;
    }
  }
}

}  // namespace

namespace {

using ::testing::ElementsAreArray;

class FullPreviewGroup : public FullPreviewOps {
 protected:
  // The box (x1, y1)-(x2, y2) drawn in area 5: both corners indicated, the fence search
  // run; the positions the sub-group then holds.
  std::vector<int32_t> box(double x1, double y1, double x2, double y2) {
    C_group_sbclrtmp();
    indicate(x1, y1);
    queue_corner(x2, y2);
    int32_t kind = 0, detail = 0;
    EXPECT_TRUE(PARTS_POP_reserve_grpbox(73, 5, &kind, &detail));
    std::vector<int32_t> got;
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_sbnxttmp(prev, e) == 0 && e[1] != 0) {
      got.push_back(e[1]);
      prev[0] = e[0], prev[1] = e[1];
    }
    std::sort(got.begin(), got.end());
    return got;
  }
  // A composite of type (gt, sgt) in the model.
  El owner_of(int32_t gt, int32_t sgt) {
    El c;
    const int32_t top[2] = {m, 0};
    C_mecrt_ststoelm(top);
    auto t = typerec(gt, sgt);
    EXPECT_EQ(C_mgcrt_stodata(t.data(), 24, c.ep()), 0);
    return c;
  }
  // A text element at (x, y): character count in data word 0, position in words 3-6,
  // characters from word 16 (words 16 alone: no characters).
  static El text_at(double x, double y, const std::string& t, int32_t words) {
    std::vector<int32_t> w(static_cast<size_t>(words), 0);
    w[0] = static_cast<int32_t>(t.size());
    std::memcpy(&w[3], &x, 8);
    std::memcpy(&w[5], &y, 8);
    if (words > 16) std::memcpy(&w[16], t.data(), std::min<size_t>(t.size(), 4 * (static_cast<size_t>(words) - 16)));
    El e;
    int32_t st = -1, scratch = 0;
    auto ty = typerec(1000);
    C_mgcrt_stoelm_l(ty.data(), words, w.data(), &scratch, e.ep(), &st);
    EXPECT_EQ(st, 0);
    return e;
  }
};

TEST_F(FullPreviewGroup, BlankTextsAreNotTakenAndTheFenceWordsStay) {
  const El shown = text_at(5, 5, "AB", 17);
  text_at(6, 6, "", 16);
  text_at(7, 7, std::string("    ", 4), 17);
  text_at(8, 8, std::string("\0 \0 ", 4), 17);  // read as 0x2000 cells
  text_at(9, 9, std::string("\x81\x40\x81\x40", 4), 17);
  const El mixed = text_at(9.5, 9.5, std::string("\x81\x40 A", 4), 17);
  // texts in a 3018/5 owner are not taken; in a 3018/4 owner the owner is
  const El dropped = owner_of(3018, 5), kept = owner_of(3018, 4);
  C_mecrt_ststoelm(dropped.ep());
  text_at(10, 10, "CD", 17);
  C_mecrt_ststoelm(kept.ep());
  text_at(10.5, 10.5, "EF", 17);
  const int32_t top[2] = {m, 0};
  C_mecrt_ststoelm(top);
  GPCOM.w[35] = 1;
  std::vector<int32_t> want = {shown.p, mixed.p, kept.p};
  std::sort(want.begin(), want.end());
  EXPECT_THAT(box(1, 1, 12, 12), ElementsAreArray(want));
  for (const El* e : {&shown, &mixed, &kept}) EXPECT_EQ(C_mgqry_getbrtb(e->ep()), 1) << "highlighted while selecting";
  EXPECT_EQ(GPCOM.w[74], 1);
  EXPECT_EQ(GPCOM.w[35], 0);
  EXPECT_EQ(GPCOM.w[77], 4);
}

TEST_F(FullPreviewGroup, TheYesKeyEndsTheGroupSelection) {
  kq_attention yes{};
  yes.kind = KQ_ATTN_YES;
  ASSERT_EQ(kq_attn_push(&yes), 0);
  EXPECT_EQ(PARTS_POP_set_group(73, 5, nullptr), KQ_ATTN_YES);
  // a box whose second corner never comes hands the attention back
  indicate(0, 0);
  ASSERT_EQ(kq_attn_push(&yes), 0);
  int32_t kind = 0, detail = 0;
  EXPECT_FALSE(PARTS_POP_reserve_grpbox(73, 5, &kind, &detail));
  EXPECT_EQ(kind, KQ_ATTN_YES);
}

TEST_F(FullPreviewGroup, APickTakesTheElementAndASecondPickGivesItBack) {
  const auto pick = [](const El& e) {
    kq_attention a{};
    a.kind = KQ_ATTN_POPUP;
    a.number = 73, a.object = 5, a.detail = 1, a.model = e.m, a.element = e.p;
    ASSERT_EQ(kq_attn_push(&a), 0);
  };
  const auto members = [] {
    std::vector<int32_t> got;
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_sbnxttmp(prev, e) == 0 && e[1] != 0) got.push_back(e[1]), prev[0] = e[0], prev[1] = e[1];
    return got;
  };
  kq_attention yes{};
  yes.kind = KQ_ATTN_YES;
  pick(base[0]);
  ASSERT_EQ(kq_attn_push(&yes), 0);
  EXPECT_EQ(PARTS_POP_set_group(73, 5, nullptr), KQ_ATTN_YES);
  EXPECT_EQ(members(), std::vector<int32_t>{base[0].p});
  pick(base[0]);
  pick(base[1]);
  pick(base[0]);
  ASSERT_EQ(kq_attn_push(&yes), 0);
  EXPECT_EQ(PARTS_POP_set_group(73, 5, nullptr), KQ_ATTN_YES);  // emptied at the start
  EXPECT_EQ(members(), std::vector<int32_t>{base[1].p});
  EXPECT_EQ(C_mgqry_getbrtb(base[1].ep()), 0) << "back to normal when the group selection ends";
}

// A pick inside a part groups the part: the outermost part element that holds it, with
// its type; a pick in no part groups the element itself.
TEST_F(FullPreviewGroup, APickInsideAPartTakesThePart) {
  const auto stored = [&](int32_t gt, int32_t sgt, int32_t words, const int32_t* into) {
    C_mecrt_ststoelm(into);
    El e;
    auto t = typerec(gt, sgt);
    EXPECT_EQ(C_mgcrt_stodata(t.data(), words, e.ep()), 0);
    return e;
  };
  const int32_t top[2] = {m, 0};
  // Part element P places header H, which holds line L and part element Q placing
  // header G, which holds line N.
  El h = stored(3410, 10, 32, top), g = stored(3410, 10, 32, top);
  El p = stored(2003, 10, 24, top), q = stored(2003, 10, 24, h.ep());
  ASSERT_EQ(C_merpl_chgpahdr(p.ep(), h.p), 0);
  ASSERT_EQ(C_merpl_chgpahdr(q.ep(), g.p), 0);
  C_mecrt_ststoelm(h.ep());
  El l = make_line(0, 10, 20, 10);
  C_mecrt_ststoelm(g.ep());
  El n = make_line(0, 20, 20, 20);
  C_mecrt_ststoelm(top);
  struct Case {
    El picked;
    int32_t part;
  };
  for (const Case& c : {Case{l, p.p}, Case{n, p.p}, Case{q, p.p}, Case{base[0], base[0].p}}) {
    SCOPED_TRACE(c.picked.p);
    kq_attention a{};
    a.kind = KQ_ATTN_PICK;
    a.model = c.picked.m, a.element = c.picked.p;
    ASSERT_EQ(kq_attn_push(&a), 0);
    int32_t rec[8] = {}, e[2] = {0, 0}, type[2] = {-1, -1};
    ASSERT_EQ(DLM_attn_attn(0x200000, rec), KQ_ATTN_PICK);
    ASSERT_EQ(DLM_attn_selpart(e, type), 0);
    EXPECT_EQ(e[0], m);
    EXPECT_EQ(e[1], c.part);
    EXPECT_EQ(type[0], c.part == p.p ? 2003 : 2);
  }
  // In the group selection of the full preview.
  kq_attention pick{}, yes{};
  pick.kind = KQ_ATTN_POPUP;
  pick.number = 73, pick.object = 5, pick.detail = 1, pick.model = m, pick.element = n.p;
  yes.kind = KQ_ATTN_YES;
  ASSERT_EQ(kq_attn_push(&pick), 0);
  ASSERT_EQ(kq_attn_push(&yes), 0);
  EXPECT_EQ(PARTS_POP_set_group(73, 5, nullptr), KQ_ATTN_YES);
  std::vector<int32_t> got;
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_group_sbnxttmp(prev, e) == 0 && e[1] != 0) got.push_back(e[1]), prev[0] = e[0], prev[1] = e[1];
  EXPECT_EQ(got, std::vector<int32_t>{p.p});
}

// Random boxes over random lines and points take exactly what shapely's contains gives.
TEST_F(FullPreviewGroup, RandomBoxesTakeWhatShapelyContains) {
  int status = 0;
  run_command("/usr/bin/python3 -c 'import shapely' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-shapely is not installed for /usr/bin/python3";
  std::mt19937 rng(26);
  std::uniform_real_distribution<double> u(0, 100);
  char tmpl[] = "/tmp/kq_fullpreview_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream geo(dir + "/elements.txt");
  geo.precision(17);
  std::vector<int32_t> pos = {base[0].p, base[1].p};
  geo << "L 0 0 100 0\nL 100 0 100 50\n";
  for (int32_t i = 0; i < 120; ++i) {
    if (i % 3 == 0) {
      const double x = u(rng), y = u(rng);
      pos.push_back(make_point(x, y).p);
      geo << "P " << x << " " << y << "\n";
    } else {
      const double x1 = u(rng), y1 = u(rng), x2 = x1 + u(rng) / 4, y2 = y1 + u(rng) / 4 - 12.5;
      pos.push_back(make_line(x1, y1, x2, y2).p);
      geo << "L " << x1 << " " << y1 << " " << x2 << " " << y2 << "\n";
    }
  }
  geo.close();
  std::vector<std::array<double, 4>> boxes;
  for (int32_t b = 0; b < 25; ++b) boxes.push_back({u(rng), u(rng), u(rng), u(rng)});
  std::ofstream bx(dir + "/boxes.txt");
  bx.precision(17);
  for (const auto& b : boxes) bx << b[0] << " " << b[1] << " " << b[2] << " " << b[3] << "\n";
  bx.close();
  const std::string script =
      "import sys\n"
      "from shapely.geometry import box, Point, LineString\n"
      "els = []\n"
      "for l in open(sys.argv[1]):\n"
      "    f = l.split(); v = [float(x) for x in f[1:]]\n"
      "    els.append(Point(v[0], v[1]) if f[0] == 'P' else LineString([(v[0], v[1]), (v[2], v[3])]))\n"
      "for l in open(sys.argv[2]):\n"
      "    a, b, c, d = [float(x) for x in l.split()]\n"
      "    r = box(min(a, c), min(b, d), max(a, c), max(b, d))\n"
      "    print(' '.join(str(i) for i, e in enumerate(els) if r.contains(e)))\n";
  std::ofstream(dir + "/contains.py") << script;
  const std::string out = run_command(
      "/usr/bin/python3 " + dir + "/contains.py " + dir + "/elements.txt " + dir + "/boxes.txt", &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  int32_t taken_any = 0;
  for (const auto& b : boxes) {
    std::string line;
    ASSERT_TRUE(static_cast<bool>(std::getline(lines, line)));
    std::istringstream idx(line);
    std::vector<int32_t> want;
    for (int32_t i; idx >> i;) want.push_back(pos[static_cast<size_t>(i)]);
    std::sort(want.begin(), want.end());
    taken_any += want.empty() ? 0 : 1;
    EXPECT_EQ(box(b[0], b[1], b[2], b[3]), want) << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
  }
  EXPECT_GT(taken_any, 5) << "the boxes should take something";
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The fence search as it was made before the store's batched read: each element of the
// index's answer read through the checked calls one at a time and tested with the
// former fence test, then the sub-group highlighted. The batched selection must take the
// same elements in the same order, highlight the same and trace the same lines.
// The fence test as it was made before the batched read (the test's oracle, kept word
// for word): each element read through the store's checked calls, every sample point's
// edge distance by hypot.
namespace former_fence {

constexpr int32_t kFenceCount = 308, kFenceData = 320, kFenceRoom = 198;

bool inside(const double* poly, size_t n, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = poly[2 * i], yi = poly[2 * i + 1], xj = poly[2 * j], yj = poly[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

bool data(const int32_t* e, int32_t n, int32_t first, double* out) {
  return C_mgqry_retrve(e, n, first, out) == 0;
}

// Sample points of an element into p (emptied first; its room is kept, so a walk
// over many elements allocates once); empty for a kind the fence never takes.
void samples_into(const int32_t* e, std::vector<double>& p) {
  p.clear();
  const int32_t gt = C_mgqry_getgt(e);
  double d[5];
  if (gt == 1 && data(e, 2, 0, d)) {
    p = {d[0], d[1]};
  } else if (gt == 2 && data(e, 5, 0, d)) {
    for (double u : {d[3], d[4]}) p.insert(p.end(), {d[2] * d[0] + u * d[1], d[2] * d[1] - u * d[0]});
  } else if (gt == 3 && data(e, 5, 0, d)) {
    double a2 = d[4];
    while (a2 < d[3]) a2 += 2 * M_PI;
    for (int k = 0; k <= 16; ++k) {
      const double a = d[3] + (a2 - d[3]) * k / 16;
      p.insert(p.end(), {d[0] + d[2] * std::cos(a), d[1] + d[2] * std::sin(a)});
    }
  } else if (gt == 15 && C_mgqry_getsgt(e) == 3) {
    const int32_t doubles = C_mgqry_getdleng(e) / 2;
    if (doubles > 4) {
      p.resize(static_cast<size_t>((doubles - 4) / 2 * 2));
      if (!data(e, static_cast<int32_t>(p.size()), 4, p.data())) p.clear();
    }
  } else if (gt == 15) {
    int32_t n = 0, sb = 0, eb = 0;
    double st = 0, et = 0, form = 0;
    if (C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &form) != 0) return;
    for (int32_t b = 1; b <= n && b <= 4096; ++b) {
      double rec[KQ_SPAN_RECORD], f[KQ_SPAN_FORM], q[2], dd[2];
      if (C_splin_getbay(e, b, rec) != 0) continue;
      C_splin_blnbay(rec, f);
      for (double t : {0.0, 0.5, 1.0}) {
        C_splin_baypt(t, f, form, q, dd);
        p.insert(p.end(), {q[0], q[1]});
      }
    }
  } else if (gt == 21 && data(e, 1, 0, d) && d[0] >= 1 && d[0] <= 100000) {
    p.resize(static_cast<size_t>(2 * static_cast<int32_t>(d[0])));
    if (!data(e, static_cast<int32_t>(p.size()), 1, p.data())) p.clear();
  } else if (gt == 1000) {
    int32_t w[7];
    if (C_mgqry_getdleng(e) >= 7 && C_mgqry_retrve_l(e, 7, 0, w) == 0) {
      double x, y;
      std::memcpy(&x, &w[3], 8);
      std::memcpy(&y, &w[5], 8);
      p = {x, y};
    }
  }
}

// ---- an element against the fence ----

// Where the pieces of an element lie: strictly inside, strictly outside, on an edge
// (within the fence's rounding), and whether it meets an edge at all.
struct Sides {
  bool in = false, out = false, on = false, meets = false;
};

// The fence polygon and the rounding of its coordinates.
struct Fence {
  const double* p;
  size_t n;
  double eps;
};

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

double edge_distance(const Fence& f, double x, double y) {
  double best = HUGE_VAL;
  for (size_t i = 0, j = f.n - 1; i < f.n; j = i++) {
    const double ax = f.p[2 * j], ay = f.p[2 * j + 1], bx = f.p[2 * i], by = f.p[2 * i + 1];
    const double dx = bx - ax, dy = by - ay, dd = dx * dx + dy * dy;
    double t = dd > 0 ? ((x - ax) * dx + (y - ay) * dy) / dd : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

void classify(const Fence& f, double x, double y, Sides& s) {
  if (edge_distance(f, x, y) <= f.eps) s.on = true;
  else if (inside(f.p, f.n, x, y)) s.in = true;
  else s.out = true;
}

// The fence edges' rounding: a millionth of a millionth of the fence's size and place.
double fence_eps(const double* poly, size_t n) {
  double m = 0;
  for (size_t i = 0; i < 2 * n; ++i) m = std::max(m, std::fabs(poly[i]));
  return 1e-12 * std::max(m, 1.0);
}

// A segment p -> q: the parameters (0 to 1) where it meets the fence's edges, then each
// piece between two of them judged at its middle.
void segment_sides(const Fence& f, double px, double py, double qx, double qy, Sides& s) {
  const double dx = qx - px, dy = qy - py, len = std::hypot(dx, dy);
  double cuts[2 * 2 * kFenceRoom + 2];
  size_t n = 0;
  cuts[n++] = 0.0;
  cuts[n++] = 1.0;
  for (size_t i = 0, j = f.n - 1; i < f.n; j = i++) {
    const double ax = f.p[2 * j], ay = f.p[2 * j + 1], ex = f.p[2 * i] - ax, ey = f.p[2 * i + 1] - ay;
    const double elen = std::hypot(ex, ey);
    if (!(elen > 0)) continue;
    const double d = cross(dx, dy, ex, ey);
    const double wx = ax - px, wy = ay - py;
    if (std::fabs(d) > 1e-12 * len * elen) {
      const double t = cross(wx, wy, ex, ey) / d, u = cross(wx, wy, dx, dy) / d;
      const double tt = f.eps / std::max(len, f.eps), tu = f.eps / elen;
      if (t >= -tt && t <= 1 + tt && u >= -tu && u <= 1 + tu) {
        s.meets = true;
        cuts[n++] = std::clamp(t, 0.0, 1.0);
      }
    } else if (std::fabs(cross(wx, wy, dx, dy)) <= f.eps * std::max(len, f.eps)) {
      // Along the edge's line: the edge's ends cut the segment where they lie on it.
      if (!(len > 0)) continue;
      for (double k : {0.0, 1.0}) {
        const double t = ((ax + k * ex - px) * dx + (ay + k * ey - py) * dy) / (len * len);
        if (t >= 0 && t <= 1) cuts[n++] = t;
      }
      const double t0 = ((ax - px) * dx + (ay - py) * dy) / (len * len), t1 = t0 + (ex * dx + ey * dy) / (len * len);
      if (std::max(t0, t1) >= 0 && std::min(t0, t1) <= 1) s.meets = true;
    }
  }
  std::sort(cuts, cuts + n);
  if (!(len > 0)) {
    classify(f, px, py, s);
    return;
  }
  for (size_t k = 0; k + 1 < n; ++k) {
    if (cuts[k + 1] - cuts[k] <= 0) continue;
    const double t = (cuts[k] + cuts[k + 1]) / 2;
    classify(f, px + t * dx, py + t * dy, s);
  }
}

// An arc (centre, radius, angles a1 to a2 anticlockwise; a whole circle from a1 round):
// the angles where it crosses the fence's edges, then each piece judged at its middle.
void arc_sides(const Fence& f, const double* c, Sides& s) {
  const double cx = c[0], cy = c[1], r = c[2], a1 = c[3];
  double sweep = c[4] - a1;
  while (sweep <= 0) sweep += 2 * M_PI;
  if (sweep > 2 * M_PI) sweep = 2 * M_PI;
  std::vector<double> cuts = {0.0, sweep};
  for (size_t i = 0, j = f.n - 1; i < f.n; j = i++) {
    const double ax = f.p[2 * j] - cx, ay = f.p[2 * j + 1] - cy, ex = f.p[2 * i] - f.p[2 * j], ey = f.p[2 * i + 1] - f.p[2 * j + 1];
    const double qa = ex * ex + ey * ey;
    if (!(qa > 0)) continue;
    const double qb = 2 * (ax * ex + ay * ey), qc = ax * ax + ay * ay - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    // A tangent within the rounding meets the circle once.
    const double slack = 4 * qa * f.eps * (2 * r + f.eps);
    if (disc < -slack) continue;
    const double root = std::sqrt(std::max(disc, 0.0));
    const double tu = f.eps / std::sqrt(qa);
    for (double u : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
      if (u < -tu || u > 1 + tu) continue;
      double a = std::atan2(ay + u * ey, ax + u * ex) - a1;
      a = std::fmod(a, 2 * M_PI);
      if (a < 0) a += 2 * M_PI;
      const double ta = f.eps / std::max(r, f.eps);
      if (a > 2 * M_PI - ta) a = sweep >= 2 * M_PI - ta ? a : 0.0;  // just before a1: at its start
      if (a > sweep + ta) continue;
      s.meets = true;
      cuts.push_back(std::min(a, sweep));
    }
  }
  std::sort(cuts.begin(), cuts.end());
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    if (cuts[k + 1] - cuts[k] <= 0) continue;
    const double a = a1 + (cuts[k] + cuts[k + 1]) / 2;
    classify(f, cx + r * std::cos(a), cy + r * std::sin(a), s);
  }
}

// A chain of points (x, y pairs) as its segments.
void chain_sides(const Fence& f, const std::vector<double>& p, Sides& s) {
  if (p.size() == 2) classify(f, p[0], p[1], s);
  for (size_t i = 0; i + 3 < p.size(); i += 2) segment_sides(f, p[i], p[i + 1], p[i + 2], p[i + 3], s);
}

// Where element e lies against the fence; false for a kind the fence never takes (or
// data that cannot be read). chain: a buffer kept from call to call.
bool element_sides(const int32_t* e, const Fence& f, std::vector<double>& chain, Sides& s) {
  s = Sides{};
  const int32_t gt = C_mgqry_getgt(e);
  double d[5];
  if (gt == 2 && data(e, 5, 0, d)) {
    const double p[4] = {d[2] * d[0] + d[3] * d[1], d[2] * d[1] - d[3] * d[0], d[2] * d[0] + d[4] * d[1],
                         d[2] * d[1] - d[4] * d[0]};
    for (double v : p)
      if (!std::isfinite(v)) return false;
    segment_sides(f, p[0], p[1], p[2], p[3], s);
    return true;
  }
  if (gt == 3 && data(e, 5, 0, d)) {
    for (double v : d)
      if (!std::isfinite(v)) return false;
    if (!(d[2] > 0)) {
      classify(f, d[0], d[1], s);
      return true;
    }
    arc_sides(f, d, s);
    return true;
  }
  if (gt == 15 && C_mgqry_getsgt(e) != 3) {
    // A spanned curve as 32 chords on each span.
    int32_t n = 0, sb = 0, eb = 0;
    double st = 0, et = 0, form = 0;
    if (C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &form) != 0) return false;
    chain.clear();
    for (int32_t b = 1; b <= n && b <= 4096; ++b) {
      double rec[KQ_SPAN_RECORD], sf[KQ_SPAN_FORM], q[2], dd[2];
      if (C_splin_getbay(e, b, rec) != 0) continue;
      C_splin_blnbay(rec, sf);
      for (int k = chain.empty() ? 0 : 1; k <= 32; ++k) {
        C_splin_baypt(k / 32.0, sf, form, q, dd);
        chain.insert(chain.end(), {q[0], q[1]});
      }
    }
  } else {
    samples_into(e, chain);
  }
  if (chain.empty()) return false;
  for (double v : chain)
    if (!std::isfinite(v)) return false;
  chain_sides(f, chain, s);
  return true;
}

// 1 when the element lies wholly on the chosen side of the fence.
bool on_side(const Sides& s, bool want_inside) { return want_inside ? s.in && !s.out : s.out && !s.in && !s.on && !s.meets; }

int32_t trpchk(const int32_t* e) {
  int32_t n = 0;
  std::memcpy(&n, GPCOM.b + kFenceCount, 4);
  if (e == nullptr || n < 3 || n > kFenceRoom) return 0;
  double poly[2 * kFenceRoom];
  std::memcpy(poly, GPCOM.b + kFenceData + 32, static_cast<size_t>(2 * n) * 8);
  const Fence f{poly, static_cast<size_t>(n), fence_eps(poly, static_cast<size_t>(n))};
  thread_local std::vector<double> chain;
  Sides s;
  return element_sides(e, f, chain, s) && on_side(s, true) ? 1 : 0;
}

}  // namespace former_fence

bool former_blank_text(const int32_t* e) {
  const int32_t len = C_mgqry_getdleng(e);
  if (len <= 16) return true;
  std::vector<int16_t> pairs(static_cast<size_t>(2 * (len - 16)));
  if (C_mgqry_retrvp(e, static_cast<int32_t>(pairs.size()), 2 * 16 + 1, pairs.data()) != 0) return false;
  for (int16_t p : pairs) {
    const uint16_t u = static_cast<uint16_t>(p);
    if (u != 0x2020 && u != 0x2000 && u != 0x4081) return false;
  }
  return true;
}

bool former_skipped_owner(const int32_t* type) {
  if (type[0] == 3018 && type[1] == 5) return true;
  if (GPCOM.w[35] == 0) return false;
  if (type[0] != 3015 && type[0] != 3016 && type[0] != 3019 && type[0] != 3020 && type[0] != 3021) return false;
  const int32_t s = type[1];
  return s == 1 || s == 2 || s == 3 || s == 9 || s == 10 || (s >= 17 && s <= 22);
}

// The highlight of the sub-group as it was: the walk, one C_disp_bright at each step.
void former_ssrtmp(int32_t, int32_t, int32_t mode) {
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_group_sbnxttmp(prev, e) == 0 && e[1] != 0) {
    C_disp_bright(mode, e);
    prev[0] = e[0], prev[1] = e[1];
  }
}

void former_get_group(int32_t window, int32_t area) {
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, 0);
  std::vector<int32_t> near;
  double box[4];
  int32_t count = 0;
  if (kq_fence_box(box) == 0 && kq_store_boxelm(box, nullptr, 0, &count) == 0 && count > 0) {
    near.resize(static_cast<size_t>(count));
    if (kq_store_boxelm(box, near.data(), count, &count) != 0) count = 0;
    near.resize(std::min(near.size(), static_cast<size_t>(std::max(count, 0))));
  }
  const int32_t m = MD.w[2];
  for (int32_t p : near) {
    int32_t e[2] = {m, p};
    int32_t gt = 0, sgt = 0, shown = 0, len = 0, pair[2] = {0, 0}, scratch = 0, st = 0;
    if (C_mgqry_gethdr(e, &gt, &sgt, &shown, &len) != 0 || shown == 0 || C_mgqry_gethidb(e) != 0) continue;
    C_group_valide(0, e, pair, &scratch, &st);
    if (st != 0) continue;
    int32_t owner[2] = {0, 0}, type[2] = {0, 0};
    if (C_meqry_cmpown(e, owner, type) != 0) continue;
    if (gt == 1000 && (former_skipped_owner(type) || former_blank_text(e))) continue;
    if (gt != 1000 && GPCOM.w[35] != 0 && former_skipped_owner(type)) continue;
    if (former_fence::trpchk(e) == 1 && C_group_sbinqtmp(owner) != 1) C_group_sbaddtmp(owner);
  }
  C_mgoper_rsttrv(2);
  former_ssrtmp(window, area, 2);
}

// What a selection leaves: the sub-group in its order, every element's bright bit, the
// area's display list with its marks, and the trace lines it made.
struct Selected {
  std::vector<int32_t> group, bright, listed;
  std::vector<std::string> traced;
  bool operator==(const Selected&) const = default;
};

class BoxSelection : public FullPreviewGroup {
 protected:
  // Every element made, in the order made.
  std::vector<El> all;
  El keep(El e) {
    all.push_back(e);
    return e;
  }
  El multi_line(const std::vector<double>& xy) {
    std::vector<double> d{static_cast<double>(xy.size() / 2)};
    d.insert(d.end(), xy.begin(), xy.end());
    return keep(make_doubles(21, d));
  }
  El polyline(const std::vector<double>& xy) {
    std::vector<double> d{0, 0, static_cast<double>(xy.size() / 2), 0};  // the range (0, 0, N, 0), then the points
    d.insert(d.end(), xy.begin(), xy.end());
    return keep(make_doubles(15, d, 3));
  }
  // A random drawing over (0, 0)-(100, 100): half its coordinates on a grid of 5, so
  // that ends fall on fence corners and pieces along fence edges; lines, points, arcs
  // and circles, multi-lines, polylines, texts (some blank), members of composites
  // (3018/5, 3018/4, a dimension 3015/1), elements hidden or not shown.
  void draw(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 100);
    std::uniform_int_distribution<int> grid(0, 20), kind(0, 9);
    auto at = [&](bool on_grid) { return on_grid ? 5.0 * grid(rng) : u(rng); };
    const El dropped = keep(owner_of(3018, 5)), kept = keep(owner_of(3018, 4)), dim = keep(owner_of(3015, 1));
    const int32_t top[2] = {m, 0};
    for (int32_t i = 0; i < 160; ++i) {
      const bool g = i % 2 == 0;
      const int32_t into = i % 11 == 3 ? dropped.p : i % 11 == 5 ? kept.p : i % 11 == 7 ? dim.p : 0;
      const int32_t owner[2] = {m, into};
      C_mecrt_ststoelm(into != 0 ? owner : top);
      const double x = at(g), y = at(g);
      El e;
      switch (kind(rng)) {
        case 0: e = keep(make_point(x, y)); break;
        case 1: e = keep(make_circle(x, y, g ? 5.0 : u(rng) / 8)); break;
        case 2: e = keep(make_circle(x, y, 5.0 + u(rng) / 20, u(rng) / 16, u(rng) / 16)); break;
        case 3: e = multi_line({x, y, x + 5, y, x + 5, y + at(g) / 4, at(g), at(g)}); break;
        case 4: e = polyline({x, y, at(g), y, at(g), at(g)}); break;
        case 5: e = keep(text_at(x, y, i % 3 == 0 ? std::string("    ", 4) : "AB", 17)); break;
        default: {
          // kind 6 upright, the others anywhere; a line of no length is a point
          const double x2 = kind(rng) < 5 ? x : at(g), y2 = at(g);
          e = keep(x2 == x && y2 == y ? make_point(x, y) : make_line(x, y, x2, y2));
        }
      }
      if (i % 13 == 4) C_mgrpl_sethidb(1, e.ep());
      if (i % 17 == 6) C_mgrpl_setshob(0, e.ep());
    }
    C_mecrt_ststoelm(top);
    // Points and lines a hair from the edges x = 25 and y = 50 (the fence rounding there
    // is 7.5e-11: a millionth of a millionth of 75), either side of the rounding and of
    // four times it.
    for (double hair : {3e-11, 7.4999e-11, 7.5e-11, 7.5001e-11, 1.5e-10, 3e-10, 3.0001e-10, 6e-10}) {
      for (double side : {-1.0, 1.0}) {
        keep(make_point(25 + side * hair, 30 + 1e11 * hair));
        keep(make_line(25 + side * hair, 40, 40, 50 + side * hair));
        keep(make_line(30, 50 - side * hair, 45, 50 - side * hair));
      }
    }
    // The whole drawing into area 5's list, as the full preview shows it.
    DLM_pop_ChgDrawActive(73, 5);
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 8, 0);
    SSR_ssr_TraverseSSR(0, 0, m);
  }
  // One selection with the fence (x, y pairs) from the same start: the highlights off,
  // the sub-group holding `before`, the trace empty.
  Selected select(const std::vector<double>& fence, const std::vector<El>& before, bool former) {
    for (const El& e : all) C_disp_bright(1, e.ep());
    for (const El& e : base) C_disp_bright(1, e.ep());
    C_group_sbclrtmp();
    for (const El& e : before) C_group_sbaddtmp(e.ep());
    auto* f = reinterpret_cast<double*>(GPCOM.b + 352);
    for (size_t i = 0; i < fence.size(); ++i) f[i] = fence[i];
    GPCOM.w[77] = static_cast<int32_t>(fence.size() / 2);
    kq_trace_clear();
    former ? former_get_group(73, 5) : PARTS_POP_get_group(73, 5);
    Selected s;
    for (int32_t i = 0; i < kq_trace_count(); ++i) s.traced.emplace_back(kq_trace_line(i));
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_sbnxttmp(prev, e) == 0 && e[1] != 0) s.group.push_back(e[1]), prev[0] = e[0], prev[1] = e[1];
    for (const El& x : all) s.bright.push_back(C_mgqry_getbrtb(x.ep()));
    s.listed.resize(3 * static_cast<size_t>(std::max(kq_pop_display(73, 5, nullptr, 0), 0)));
    kq_pop_display(73, 5, s.listed.data(), static_cast<int32_t>(s.listed.size() / 3));
    return s;
  }
};

// Random drawings and a table of fences (boxes crossing the drawing, holding it all,
// with corners on the grid's vertices and edges along its lines, a triangle, a concave
// L, one beside the drawing), with the stored-display word off and on, the sub-group
// empty or already holding elements, and a temporary group of another model: the
// batched selection leaves what the element-by-element search left.
TEST_F(BoxSelection, TakesWhatTheElementByElementSearchTakes) {
  struct Fence {
    const char* what;
    std::vector<double> xy;
  };
  const Fence fences[] = {
      {"crossing", {20.5, 20.5, 20.5, 70.5, 60.5, 70.5, 60.5, 20.5}},
      {"inside", {-10, -10, -10, 110, 110, 110, 110, -10}},
      {"touching a vertex", {25, 25, 25, 50, 75, 50, 75, 25}},
      {"collinear edges", {10, 10, 10, 50, 50, 50, 50, 10}},
      {"triangle", {0, 0, 100, 0, 50, 80}},
      {"concave", {0, 0, 60, 0, 60, 30, 30, 30, 30, 60, 0, 60}},
      {"beside", {200, 200, 200, 210, 210, 210, 210, 200}},
  };
  int32_t taken = 0, compared = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (const El& e : all) C_disp_bright(1, e.ep());
    all.clear();
    draw(seed);
    for (const Fence& f : fences)
      for (int32_t stored = 0; stored <= 1; ++stored)
        for (int32_t before = 0; before <= 1; ++before) {
          SCOPED_TRACE(std::string(f.what) + " seed " + std::to_string(seed) + " stored " + std::to_string(stored) +
                       " before " + std::to_string(before));
          GPCOM.w[35] = stored;
          std::vector<El> held;
          if (before == 1) held = {all[5], all[40], base[0]};
          const Selected was = select(f.xy, held, true);
          const Selected now = select(f.xy, held, false);
          EXPECT_EQ(now.group, was.group);
          EXPECT_EQ(now.bright, was.bright);
          EXPECT_EQ(now.listed, was.listed);
          EXPECT_EQ(now.traced, was.traced);
          taken += static_cast<int32_t>(was.group.size() - held.size());
          ++compared;
        }
  }
  EXPECT_GT(taken, 200) << "the fences should take elements";
  // A temporary group of another model: nothing is taken.
  const int32_t here = m;
  const int32_t other = open_model();
  const int32_t there[2] = {other, 0};
  C_mecrt_ststoelm(there);
  const El far = make_point(1, 1);
  ASSERT_EQ(far.m, other);
  C_mltmi_micrnt(here);
  ASSERT_EQ(C_group_addtmp(far.ep()), 0);
  GPCOM.w[35] = 0;
  const Selected was = select(fences[1].xy, {}, true), now = select(fences[1].xy, {}, false);
  EXPECT_TRUE(was.group.empty());
  EXPECT_TRUE(now == was);
  C_group_cltmplst();
  C_mltmi_miclos(other);
  EXPECT_GT(compared, 50);
}

// The sub-group's highlight in every mode (the picture modes and bad modes too), also
// with members erased since they were added: the same bright bits, display-list marks
// and trace lines as the walk with one C_disp_bright per step.
TEST_F(BoxSelection, HighlightsTheSubGroupAsTheWalkStepByStep) {
  draw(7);
  std::vector<El> held;
  for (size_t i = 0; i < all.size(); i += 3) held.push_back(all[i]);
  held.push_back(base[0]);
  auto state = [&](bool former, int32_t mode) {
    for (const El& e : all) C_disp_bright(1, e.ep());
    C_group_sbclrtmp();
    for (const El& e : held) C_group_sbaddtmp(e.ep());
    kq_trace_clear();
    former ? former_ssrtmp(73, 5, mode) : PARTS_POP_group_ssrtmp(73, 5, mode);
    Selected s;
    for (int32_t i = 0; i < kq_trace_count(); ++i) s.traced.emplace_back(kq_trace_line(i));
    for (const El& x : all) s.bright.push_back(C_mgqry_getbrtb(x.ep()));
    s.listed.resize(3 * static_cast<size_t>(std::max(kq_pop_display(73, 5, nullptr, 0), 0)));
    kq_pop_display(73, 5, s.listed.data(), static_cast<int32_t>(s.listed.size() / 3));
    return s;
  };
  for (int32_t erased = 0; erased <= 1; ++erased) {
    if (erased == 1) {
      int32_t st = 1;
      C_mgers_erasee(held[2].ep(), &st);
      ASSERT_EQ(st, 0);
      C_mgers_erasee(held[7].ep(), &st);
      ASSERT_EQ(st, 0);
    }
    for (int32_t mode = 0; mode <= 8; ++mode) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " erased " + std::to_string(erased));
      const Selected was = state(true, mode), now = state(false, mode);
      EXPECT_EQ(now.bright, was.bright);
      EXPECT_EQ(now.listed, was.listed);
      EXPECT_EQ(now.traced, was.traced);
      if (mode == 2) {
        EXPECT_GT(std::count(now.bright.begin(), now.bright.end(), 1), 20);
      }
    }
  }
}

}  // namespace
