// The full preview's view operations on a drawing area: a move centres the view on
// the indicated point, a size grows the scale by a hundredth of the point's height
// over the centre (and a result of zero or below is refused with 356), a frame of two
// corners fills the whole area, and keyed numbers set the scale or the centre.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"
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
