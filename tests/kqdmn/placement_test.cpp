// Where the front end's windows appear: every window the toolkit shows lies whole on
// the screen, results cascade from the main window instead of running off its bottom
// edge, and a modal dialog is centred over its owner at every showing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/trace.h"
#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;

namespace {

struct Box {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool inside(const Box& area) const {
    return x >= area.x && y >= area.y && x + w <= area.x + area.w && y + h <= area.y + area.h;
  }
};

Box geometry(UI_HANDLE window) {
  Box b;
  int32_t g[4] = {};
  EXPECT_EQ(uiloom_hook_geometry(window, g, nullptr), 0);
  b.x = g[0], b.y = g[1], b.w = g[2], b.h = g[3];
  return b;
}

// The places the toolkit gave window number n, as its call log says.
std::vector<Box> placements(int32_t n) {
  std::vector<Box> out;
  const std::string head = "placed window " + std::to_string(n) + " at ";
  for (int32_t i = 0; i < kq_trace_count(); ++i) {
    const std::string line = kq_trace_line(i);
    const std::size_t at = line.find(head);
    Box b;
    if (at != std::string::npos &&
        std::sscanf(line.c_str() + at + head.size(), "%d,%d %dx%d", &b.x, &b.y, &b.w, &b.h) == 4)
      out.push_back(b);
  }
  return out;
}

}  // namespace

TEST_F(FrontEnd, EveryShownWindowLiesWholeOnTheScreenAndAModalIsCentredEveryTime) {
  answer_logon();
  run([&] {
    int32_t a[4] = {};
    ASSERT_EQ(uiloom_hook_screen_area(a), 0);
    const Box area{a[0], a[1], a[2], a[3]};
    DmnTarget t;
    ASSERT_EQ(dmnwin_target_make("V1", "G2", "U3", "", &t), 1);
    ASSERT_EQ(dmnwin_targets_add(&t, &ctx()), 1);
    std::vector<UI_HANDLE> results;
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(uiloom_hook_activate(ctx().main, 29), 0);  // list: a result window each
      uiloom_hook_process_events();
      results.push_back(ctx().result);
    }
    std::vector<UI_HANDLE> shown = {ctx().main, ctx().target};
    shown.insert(shown.end(), results.begin(), results.end());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(uiloom_hook_mapped(shown[i]), 1);
      const Box b = geometry(shown[i]);
      EXPECT_TRUE(b.inside(area)) << b.x << "," << b.y << " " << b.w << "x" << b.h << " on " << area.w << "x" << area.h;
      if (i > 2) {
        const Box before = geometry(shown[i - 1]);
        EXPECT_FALSE(b.x == before.x && b.y == before.y) << "a result hides the one before";
      }
    }
    // The flags dialog (mkqd.res window 4), shown twice: both times whole on the
    // screen, centred over the main window.
    const Box main = geometry(ctx().main);
    kq_trace_clear();
    for (int i = 0; i < 2; ++i) {
      uiloom_hook_answer(UI_ANSWER_WINDOW, 5, nullptr);  // cancel
      ASSERT_EQ(uiloom_hook_activate(ctx().main, 32), 0);
    }
    const std::vector<Box> dialog = placements(4);
    ASSERT_EQ(dialog.size(), 2u);
    for (const Box& b : dialog) {
      EXPECT_TRUE(b.inside(area));
      EXPECT_LE(std::abs((b.x + b.w / 2) - (main.x + main.w / 2)), 1);
      EXPECT_LE(std::abs((b.y + b.h / 2) - (main.y + main.h / 2)), 1);
    }
  });
}
