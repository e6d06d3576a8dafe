// What a pop-up drawing area shows: the drawing utility binds an open model to an
// area, redisplays and highlights made while the area is the target fill its display
// list, the window clear empties it; the extents of the current walk and the fit of
// the pop-up layer; the picture menu's marks; the keyed-number evaluator; the style
// and import-part switches of the second parts library. The display list against the
// scanning list it replaced, on random programs. The SVG picture of an area is
// read back with ImageMagick.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_parts.h"
#include "kq/md_slot.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"
#include "tests/kqmlt/model_fixture.h"
#include "tests/support/run_command.h"

using namespace kqtest;

namespace {

class PreviewDisplay : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_parts2_reset();
  }
  void TearDown() override {
    kq_dialogue_reset();
    kq_parts2_reset();
    ModelTest::TearDown();
  }
  // Window 71 made with its area 3 sized w x h and bound to model m.
  static void area(int32_t m, int32_t w = 500, int32_t h = 400) {
    ASSERT_EQ(DLM_pop_MakeWindow(71), 0);
    ASSERT_EQ(DLM_pop_SetObjectSize(71, 3, 10, 40, w, h), 0);
    ASSERT_EQ(C_dwgut_allocate_dwg(32, 71, 3, 0, 0, m), 0);
  }
  static std::vector<int32_t> shown(int32_t w = 71, int32_t o = 3) {
    std::vector<int32_t> v(3 * 64);
    int32_t n = kq_pop_display(w, o, v.data(), 64);
    v.resize(n > 0 ? static_cast<size_t>(3 * n) : 0);
    return v;
  }
  // The rectangle (0, 0)-(100, 50) as four lines.
  static std::vector<El> rectangle() {
    return {make_line(0, 0, 100, 0), make_line(100, 0, 100, 50), make_line(100, 50, 0, 50), make_line(0, 50, 0, 0)};
  }
  // Lines r of model m drawn in area 3 of window 71 (w x h, shown, the drawing target),
  // line lit highlighted.
  static void drawn(int32_t m, const std::vector<El>& r, int32_t w, int32_t h, size_t lit) {
    area(m, w, h);
    ASSERT_EQ(DLM_pop_DisplayWindow(71), 0);
    ASSERT_EQ(DLM_pop_ChgDrawActive(71, 3), 0);
    ASSERT_EQ(SSR_ssr_ssr(1, 0, r[0].ep(), nullptr), 0);
    ASSERT_EQ(C_disp_bright(2, r[lit].ep()), 0);
  }
};

TEST_F(PreviewDisplay, OnlyAnOpenModelIsBoundAndFreeingForgetsTheList) {
  const int32_t m = open_model();
  make_point(1, 1);
  ASSERT_EQ(DLM_pop_MakeWindow(71), 0);
  EXPECT_EQ(C_dwgut_allocate_dwg(32, 71, 3, 0, 0, m + 1), 1) << "a model not open";
  EXPECT_EQ(C_dwgut_allocate_dwg(32, 71, 2, 0, 0, m), 1) << "object 2 is a label";
  EXPECT_EQ(C_dwgut_allocate_dwg(32, 71, 3, 0, 0, 0), 1);
  EXPECT_EQ(kq_pop_area_model(71, 3), -1);
  kq_fail_next("C_dwgut_allocate_dwg", 7);
  EXPECT_EQ(C_dwgut_allocate_dwg(32, 71, 3, 0, 0, m), 7);
  ASSERT_EQ(C_dwgut_allocate_dwg(32, 71, 3, 0, 3, m), 0);
  EXPECT_EQ(kq_pop_area_model(71, 3), m);
  ASSERT_EQ(DLM_pop_ChgDrawActive(71, 3), 0);
  ASSERT_EQ(SSR_ssr_TraverseSSR(0, 0, m), 0);
  EXPECT_EQ(shown().size(), 3u);
  ASSERT_EQ(C_dwgut_FreeDrawArea(71, 3), 0);
  EXPECT_EQ(kq_pop_display(71, 3, nullptr, 0), 0);
  EXPECT_EQ(kq::pop::draw_target(), std::make_pair(0, 0)) << "a freed area is no target";
  EXPECT_EQ(C_dwgut_FreeDrawArea(71, 3), 1) << "nothing allocated";
  expect_store_ok(m);
}

TEST_F(PreviewDisplay, RedisplayHighlightAndClearGoToTheTargetArea) {
  const int32_t m = open_model();
  const auto r = rectangle();
  area(m);
  // on the drafting window nothing is listed, and the clear is the window's
  ASSERT_EQ(SSR_ssr_ssr(1, 0, r[0].ep(), nullptr), 0);
  EXPECT_TRUE(shown().empty());
  kq_trace_clear();
  C_disp_clrwdw();
  EXPECT_GE(kq_trace_find("call C_disp_clrwdw()", 0), 0);

  ASSERT_EQ(DLM_pop_ChgDrawActive(71, 3), 0);
  ASSERT_EQ(SSR_ssr_ssr(5, 0, r[1].ep(), nullptr), 0);
  ASSERT_EQ(shown(), (std::vector<int32_t>{m, r[1].p, 0}));
  ASSERT_EQ(SSR_ssr_ssr(1, 0, r[0].ep(), nullptr), 0);
  ASSERT_EQ(shown().size(), 12u) << "the whole model, each element once";
  ASSERT_EQ(C_disp_bright(2, r[2].ep()), 0);
  auto s = shown();
  for (size_t i = 0; i < s.size(); i += 3) EXPECT_EQ(s[i + 2], s[i + 1] == r[2].p ? 1 : 0);
  ASSERT_EQ(C_disp_bright(1, r[2].ep()), 0);
  ASSERT_EQ(SSR_ssr_ssr(5, 1, r[3].ep(), nullptr), 0);
  EXPECT_EQ(shown().size(), 9u) << "mode 1 takes the element off";
  C_disp_clrwdw();
  EXPECT_TRUE(shown().empty());
  expect_store_ok(m);
}

TEST_F(PreviewDisplay, FitIsEightyPercentAndTheFrameTheWholeArea) {
  const int32_t m = open_model();
  rectangle();
  area(m);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  int32_t st = -1;
  ASSERT_EQ(C_mgqry_alelmnmx(&x1, &x2, &y1, &y2, &st), 0);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(x1, 0, 1e-9);
  EXPECT_NEAR(x2, 100, 1e-9);
  EXPECT_NEAR(y1, 0, 1e-9);
  EXPECT_NEAR(y2, 50, 1e-9);
  const int32_t fit[2] = {static_cast<int32_t>(500 * 0.8), static_cast<int32_t>(400 * 0.8)};
  const double ext[5] = {(x1 + x2) / 2, (y1 + y2) / 2, x2 - x1, y2 - y1, 0};
  kq_pop_drawparms rec{};
  ASSERT_EQ(DLM_pop_GetWindowAllParm(fit, ext, 25.4, &rec), 0);
  EXPECT_DOUBLE_EQ(rec.scale, 4.0);
  EXPECT_DOUBLE_EQ(rec.cx, 50);
  EXPECT_DOUBLE_EQ(rec.cy, 25);
  const int32_t whole[2] = {500, 400};
  ASSERT_EQ(DLM_pop_GetWindowAllParm(whole, ext, 25.4, &rec), 0);
  EXPECT_DOUBLE_EQ(rec.scale, 5.0);
  // a straight drawing: the zero size is fitted by the other one
  const double flat[5] = {0, 0, 100, 0, 0}, tall[5] = {0, 0, 0, 80, 0}, none[5] = {0, 0, 0, 0, 0};
  ASSERT_EQ(DLM_pop_GetWindowAllParm(fit, flat, 25.4, &rec), 0);
  EXPECT_DOUBLE_EQ(rec.scale, 4.0);
  ASSERT_EQ(DLM_pop_GetWindowAllParm(fit, tall, 25.4, &rec), 0);
  EXPECT_DOUBLE_EQ(rec.scale, 4.0);
  EXPECT_EQ(DLM_pop_GetWindowAllParm(fit, none, 25.4, &rec), KQ_POP_E_ARG);
  rec.scale = -1;
  EXPECT_EQ(DLM_pop_SetDrawParms(71, 3, rec), KQ_POP_E_ARG) << "a scale below zero is refused";
}

TEST_F(PreviewDisplay, NothingToMeasureLeavesTheExtentsUntouched) {
  open_model();
  double x1 = 7, x2 = 7, y1 = 7, y2 = 7;
  int32_t st = -1;
  EXPECT_EQ(C_mgqry_alelmnmx(&x1, &x2, &y1, &y2, &st), 1);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(x1 + x2 + y1 + y2, 28);
}

// The area drawn through its draw parameters: after the fit the drawing spans 80 per
// cent of the area, after a frame all of it; the highlighted element is red.
TEST_F(PreviewDisplay, ImageMagickSeesTheFittedAndTheFramedDrawing) {
  const int32_t m = open_model();
  const auto r = rectangle();
  ASSERT_NO_FATAL_FAILURE(drawn(m, r, 500, 400, 0));
  const auto dir = std::filesystem::temp_directory_path() / ("kq-preview-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto span = [&](double scale) {
    kq_pop_drawparms p{50, 25, 0, scale};
    EXPECT_EQ(DLM_pop_SetDrawParms(71, 3, p), 0);
    const std::string svg = (dir / "area.svg").string();
    EXPECT_EQ(kq_pop_svg(71, svg.c_str()), 0);
    int status = -1;
    // the inside of the area (its border cut off; the picture's title bar puts it 18
    // lower), then the drawn pixels' box
    const std::string out = run_command("convert '" + svg + "' -crop 496x396+12+60 +repage -fuzz 20% -trim -format '%w %h' info:", &status);
    EXPECT_EQ(status, 0) << out;
    int w = 0, h = 0;
    EXPECT_EQ(std::sscanf(out.c_str(), "%d %d", &w, &h), 2) << out;
    return std::make_pair(w, h);
  };
  auto [fw, fh] = span(4.0);
  EXPECT_NEAR(fw, 400, 3) << "80 per cent of the width";
  EXPECT_NEAR(fh, 200, 3);
  auto [ww, wh] = span(4.96);
  EXPECT_NEAR(ww, 496, 3) << "the frame fills the width";
  (void)wh;
  int status = -1;
  const std::string svg = (dir / "area.svg").string();
  const std::string red = run_command("convert '" + svg +
                                          "' -fuzz 30% -fill black +opaque red -fill white -opaque red "
                                          "-colorspace gray -format '%[fx:mean*w*h]' info:",
                                      &status);
  EXPECT_GT(std::atof(red.c_str()), 100) << "the highlighted line is red: " << red;
  // the PNG of the same window, drawn without smoothing: the frame fills the area
  const std::string png = (dir / "area.png").string();
  ASSERT_EQ(kq_pop_png(71, png.c_str()), 0);
  EXPECT_EQ(run_command("identify -format '%w %h' '" + png + "'", &status), "800 600");
  const std::string inner =
      run_command("convert '" + png + "' -crop 498x398+11+41 +repage -trim -format '%w %h' info:", &status);
  int iw = 0, ih = 0;
  ASSERT_EQ(std::sscanf(inner.c_str(), "%d %d", &iw, &ih), 2) << inner;
  EXPECT_NEAR(iw, 496, 2);
  EXPECT_NEAR(ih, 249, 2);
  const std::string png_red = run_command("convert '" + png +
                                              "' -fill black +opaque red -fill white -opaque red "
                                              "-colorspace gray -format '%[fx:mean*w*h]' info:",
                                          &status);
  EXPECT_NEAR(std::atof(png_red.c_str()), 496, 3) << "the highlighted bottom line, one pixel high";
  std::filesystem::remove_all(dir);
}

// A host with a screen paints an area through the graphics stand-in as the window's
// PNG picture draws it: ImageMagick finds no pixel of the area's paint that differs from
// the picture cut to the inside of the area's rectangle. Other objects and sizes are refused.
TEST_F(PreviewDisplay, TheAreaIsPaintedForAHostAsTheWindowsPictureDrawsIt) {
  const int32_t m = open_model();
  ASSERT_NO_FATAL_FAILURE(drawn(m, rectangle(), 300, 200, 1));
  ASSERT_EQ(DLM_pop_SetDrawParms(71, 3, kq_pop_drawparms{50, 25, 0, 2.5}), 0);
  const auto dir = std::filesystem::temp_directory_path() / ("kq-area-paint-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "window.png").string(), ppm = (dir / "area.ppm").string();
  ASSERT_EQ(kq_pop_png(71, png.c_str()), 0);
  std::vector<uint32_t> pixels(300 * 200);
  ASSERT_EQ(kq_pop_area_paint(71, 3, pixels.data(), static_cast<int32_t>(pixels.size())), 0);
  size_t red = 0;
  {
    FILE* f = std::fopen(ppm.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P6\n300 200\n255\n");
    for (uint32_t p : pixels) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      red += p == 0xff0000u ? 1 : 0;
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
  }
  EXPECT_GT(red, 50u) << "the highlighted line is red";
  int status = -1;
  // Inside the area's outline, which the picture draws around every object.
  const std::string differ = run_command("compare -metric AE \\( '" + ppm + "' -crop 298x198+1+1 +repage \\) \\( '" +
                                             png + "' -crop 298x198+11+41 +repage \\) null: 2>&1",
                                         &status);
  EXPECT_EQ(differ, "0") << "pixels that differ";
  EXPECT_EQ(kq_pop_area_paint(71, 3, pixels.data(), 300 * 200 - 1), KQ_POP_E_ARG) << "too few pixels";
  EXPECT_EQ(kq_pop_area_paint(71, 1, pixels.data(), 300 * 200), KQ_POP_E_KIND) << "no drawing area";
  EXPECT_EQ(kq_pop_area_paint(72, 3, pixels.data(), 300 * 200), KQ_POP_E_WINDOW) << "no such window";
  std::filesystem::remove_all(dir);
}

TEST_F(PreviewDisplay, PicturesAreMarkedInTheirMenuOnly) {
  ASSERT_EQ(DLM_pop_MakeWindow(127), 0);
  ASSERT_EQ(DLM_pop_VisualMenuAllocate(127, 1, 5), 0);
  int32_t pic = 0;
  ASSERT_EQ(DLM_pop_VisualMenuGetPtr(127, 1, 8, &pic), 0);
  const int32_t e[2] = {0, pic};
  EXPECT_EQ(C_disp_bright(7, e), 150) << "the drafting window has no pictures";
  ASSERT_EQ(DLM_pop_ChgDrawActive(127, 1), 0);
  ASSERT_EQ(C_disp_bright(7, e), 0);
  EXPECT_EQ(kq_pop_marked_picture(127, 1), 8);
  const int32_t other[2] = {0, pic + 1};
  EXPECT_EQ(C_disp_bright(7, other), 150) << "entry 9 is none";
  const int32_t element[2] = {1, pic};
  EXPECT_EQ(C_disp_bright(7, element), 150) << "an element is no picture";
  ASSERT_EQ(C_disp_bright(5, e), 0);
  EXPECT_EQ(kq_pop_marked_picture(127, 1), 0);
}

struct Keyed {
  const char* text;
  int32_t count;
  std::vector<double> values;
};

TEST_F(PreviewDisplay, KeyedNumbersAreArithmeticOnly) {
  const Keyed cases[] = {
      {"2", 1, {2}},
      {"12.5, -3", 2, {12.5, -3}},
      {"1 2 3", 3, {1, 2, 3}},
      {"(1 + 2) * 4", 1, {12}},
      {"1 -2", 2, {1, -2}},
      {"1 - 2", 1, {-1}},
      {"-(2*3)/4, 1e2", 2, {-1.5, 100}},
      {"10/4 ,  .5", 2, {2.5, 0.5}},
      {"", 0, {}},
      {"   ", 0, {}},
      {"abc", 0, {}},
      {"2, x", 0, {}},
      {"$HOME", 0, {}},
      {"1/0", 0, {}},
      {"(1 + 2", 0, {}},
      {"1,", 0, {}},
      {"1e999", 0, {}},
      {"3 4 5 6", 4, {3, 4, 5}},
  };
  for (const Keyed& c : cases) {
    double v[3] = {0, 0, 0};
    EXPECT_EQ(C_adm_varary(c.text, 3, v), c.count) << '"' << c.text << '"';
    for (size_t i = 0; i < c.values.size() && i < 3; ++i) EXPECT_DOUBLE_EQ(v[i], c.values[i]) << c.text;
  }
  EXPECT_EQ(C_adm_varary(nullptr, 3, nullptr), 0);
  std::string deep(200, '(');
  deep += "1" + std::string(200, ')');
  EXPECT_EQ(C_adm_varary(deep.c_str(), 1, nullptr), 0) << "nesting is bounded";
}

TEST_F(PreviewDisplay, HiddenLineStylesArePerModel) {
  const int32_t a = open_model();
  const int32_t b = open_model();
  MD.active = a;
  EXPECT_EQ(C_parts_gethdsty(a), -1) << "no style yet";
  ASSERT_EQ(C_parts_sethdsty(7), 0);
  MD.active = b;
  ASSERT_EQ(C_parts_sethdsty(9), 0);
  EXPECT_EQ(C_parts_gethdsty(a), 7);
  EXPECT_EQ(C_parts_gethdsty(b), 9);
  MD.active = 0;
  EXPECT_EQ(C_parts_sethdsty(1), 1) << "no active model";
  EXPECT_EQ(C_parts_gtimppa(), 0);
  kq_parts2_set_import_part(1);
  EXPECT_EQ(C_parts_gtimppa(), 1);
}

// The display list finds its elements through an index by (model, position): random
// programs of redisplays, highlights, take-offs, clears and rebinds are run on an area
// and, beside it, on the list as it was kept before the index (a plain vector searched
// from the front for every highlight, made into a key set for every redisplay); after
// every step both lists are the same, element by element.
// The display list before the index, kept here as it was written.
struct ScannedList {
  struct Item {
    int32_t model = 0, pos = 0;
    bool bright = false;
    bool operator==(const Item&) const = default;
  };
  std::vector<Item> items;

  static uint64_t key(int32_t model, int32_t pos) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(model)) << 32) | static_cast<uint32_t>(pos);
  }
  static std::unordered_set<uint64_t> keys(const std::vector<Item>& list) {
    std::unordered_set<uint64_t> k;
    for (const Item& d : list) k.insert(key(d.model, d.pos));
    return k;
  }
  static Item item(int32_t model, int32_t pos) {
    const int32_t e[2] = {model, pos};
    return Item{model, pos, C_mgqry_getbrtb(e) == 1};
  }
  static void add_walk(std::vector<Item>& list, const int32_t* root) {
    std::unordered_set<uint64_t> have = keys(list);
    int32_t prev[2] = {0, 0}, cur[2] = {0, 0}, holder[2] = {0, 0};
    while (C_mgqry_nextall3(4, prev, cur, holder, root) == 0 && cur[1] != 0) {
      if (have.insert(key(cur[0], cur[1])).second) list.push_back(item(cur[0], cur[1]));
      prev[0] = cur[0], prev[1] = cur[1];
    }
  }
  // SSR_ssr_ssr kinds 1 and 5 (e is live here).
  void redisplay(int32_t kind, int32_t mode, const int32_t* e) {
    std::vector<Item> shown;
    if (kind == 1) {
      const int32_t root[2] = {e[0], 0};
      add_walk(shown, root);
    } else {
      shown.push_back(item(e[0], e[1]));
      add_walk(shown, e);
    }
    if (mode == 0) {
      std::unordered_set<uint64_t> have = keys(items);
      for (const Item& d : shown)
        if (have.insert(key(d.model, d.pos)).second) items.push_back(d);
    } else {
      const std::unordered_set<uint64_t> gone = keys(shown);
      std::erase_if(items, [&](const Item& d) { return gone.count(key(d.model, d.pos)) != 0; });
    }
  }
  void traverse(int32_t model) {
    const int32_t root[2] = {model, 0};
    add_walk(items, root);
  }
  void bright(bool on, const int32_t* e) {
    for (Item& d : items)
      if (d.model == e[0] && d.pos == e[1]) d.bright = on;
  }
};

std::vector<ScannedList::Item> listed(int32_t w, int32_t o) {
  const int32_t n = kq_pop_display(w, o, nullptr, 0);
  std::vector<int32_t> v(3 * static_cast<size_t>(n > 0 ? n : 0) + 3);
  kq_pop_display(w, o, v.data(), n);
  std::vector<ScannedList::Item> out;
  for (int32_t i = 0; i < n; ++i) out.push_back({v[3 * i], v[3 * i + 1], v[3 * i + 2] != 0});
  return out;
}

TEST_F(PreviewDisplay, RandomProgramsKeepTheListOfTheScanningMethod) {
  std::mt19937 rng(80);
  int32_t steps = 0, highlighted = 0;
  size_t longest = 0;
  for (int32_t program = 0; program < 40; ++program) {
    SCOPED_TRACE(program);
    MD.w[0] = 1000;
    for (int32_t k = 1; k <= 1000; ++k)
      if (kq_md_valid(k)) C_mltmi_miclos(k);
    kq_dialogue_reset();
    // two models: the bound one and another whose elements a redisplay may also list
    const int32_t other = open_model();
    std::vector<El> all;
    const int32_t n_other = 3 + static_cast<int32_t>(rng() % 10);
    for (int32_t i = 0; i < n_other; ++i) all.push_back(make_point(i, -i));
    const int32_t m = open_model();
    const int32_t n = 5 + static_cast<int32_t>(rng() % 60);
    for (int32_t i = 0; i < n; ++i)
      all.push_back(i % 3 == 0 ? make_point(i, i) : make_line(i, 0, i + 1, 2.0 + i % 7));
    ASSERT_EQ(DLM_pop_MakeWindow(71), 0);
    ASSERT_EQ(C_dwgut_allocate_dwg(32, 71, 3, 0, 0, m), 0);
    ASSERT_EQ(DLM_pop_ChgDrawActive(71, 3), 0);
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 8, 0);
    ScannedList old;
    for (int32_t step = 0; step < 200; ++step, ++steps) {
      const El& e = all[rng() % all.size()];
      const uint32_t op = rng() % 100;
      if (op < 25) {
        const int32_t mode = rng() % 3 == 0 ? 1 : 0;
        ASSERT_EQ(SSR_ssr_ssr(5, mode, e.ep(), nullptr), 0);
        old.redisplay(5, mode, e.ep());
      } else if (op < 55) {
        const int32_t mode = 1 + static_cast<int32_t>(rng() % 5);  // 5: the selection's highlight off
        ASSERT_EQ(C_disp_bright(mode, e.ep()), 0);
        old.bright(mode == 2 || mode == 4, e.ep());
        highlighted += mode == 2 || mode == 4;
      } else if (op < 70) {
        const int32_t mode = 1 + static_cast<int32_t>(rng() % 2);
        ASSERT_EQ(C_disp_compbr(mode, e.ep()), 0);
        old.bright(mode == 2, e.ep());
      } else if (op < 77) {
        const int32_t mode = rng() % 2 == 0 ? 1 : 0;
        SSR_ssr_ssr(1, mode, e.ep(), nullptr);
        old.redisplay(1, mode, e.ep());
      } else if (op < 84) {
        const int32_t model = rng() % 2 == 0 ? m : other;
        ASSERT_EQ(SSR_ssr_TraverseSSR(0, 0, model), 0);
        old.traverse(model);
      } else if (op < 90) {
        C_disp_clrwdw();
        old.items.clear();
      } else if (op < 93) {
        ASSERT_EQ(kq_pop_area_bind(71, 3, m), 0);  // a rebind forgets the list
        old.items.clear();
      } else {
        // the list read whole, and the picture of the area drawn from it
        EXPECT_EQ(kq_pop_display(71, 3, nullptr, 0), static_cast<int32_t>(old.items.size()));
      }
      ASSERT_EQ(listed(71, 3), old.items) << "step " << step << " op " << op;
      longest = std::max(longest, old.items.size());
    }
    kq_trace_clear();
  }
  EXPECT_GT(steps, 0);
  EXPECT_GT(highlighted, 100);
  EXPECT_GT(longest, 40u) << "the lists grew long enough to be searched";
}

// The index follows the list's own copies: a window made from its definition, an area
// freed and bound again, and an element taken off from the middle of a long list.
TEST_F(PreviewDisplay, RemovalFromTheMiddleKeepsTheOrderAndTheIndex) {
  const int32_t m = open_model();
  std::vector<El> lines;
  for (int32_t i = 0; i < 300; ++i) lines.push_back(make_line(i, 0, i + 1, 1));
  ASSERT_EQ(DLM_pop_MakeWindow(71), 0);
  ASSERT_EQ(C_dwgut_allocate_dwg(32, 71, 3, 0, 0, m), 0);
  ASSERT_EQ(DLM_pop_ChgDrawActive(71, 3), 0);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 8, 0);
  ASSERT_EQ(SSR_ssr_TraverseSSR(0, 0, m), 0);
  ScannedList old;
  old.traverse(m);
  for (int32_t i = 0; i < 300; i += 7) {
    ASSERT_EQ(SSR_ssr_ssr(5, 1, lines[static_cast<size_t>(i)].ep(), nullptr), 0);
    old.redisplay(5, 1, lines[static_cast<size_t>(i)].ep());
  }
  for (int32_t i = 1; i < 300; i += 3) {
    ASSERT_EQ(C_disp_bright(2, lines[static_cast<size_t>(i)].ep()), 0);
    old.bright(true, lines[static_cast<size_t>(i)].ep());
  }
  EXPECT_EQ(listed(71, 3), old.items);
  ASSERT_EQ(C_dwgut_FreeDrawArea(71, 3), 0);
  EXPECT_EQ(kq_pop_display(71, 3, nullptr, 0), 0);
  ASSERT_EQ(C_dwgut_allocate_dwg(32, 71, 3, 0, 0, m), 0);
  ASSERT_EQ(DLM_pop_ChgDrawActive(71, 3), 0);
  ASSERT_EQ(C_disp_bright(2, lines[1].ep()), 0);
  EXPECT_EQ(kq_pop_display(71, 3, nullptr, 0), 0) << "a highlight lists nothing";
  ASSERT_EQ(SSR_ssr_ssr(5, 0, lines[1].ep(), nullptr), 0);
  EXPECT_EQ(listed(71, 3), (std::vector<ScannedList::Item>{{m, lines[1].p, true}})) << "drawn as the store holds it";
  expect_store_ok(m);
}

}  // namespace
