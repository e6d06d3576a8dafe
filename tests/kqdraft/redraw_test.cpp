// kqdraft redraws after each step that changes what the drawing window shows: every
// redisplay, highlight, show, blank and clear the stand-ins receive tells the window,
// which draws anew once when its event loop next runs, however many calls came.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <string>

#include "draft_fixture.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/redraw.h"
#include "host/kqdraft/window.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/ssr.h"

namespace {

using kq::draft::MainWindow;

// Each test builds its own window over the room that start_with_room() sets up, and names an
// element by the pair of model 1 and its position.
class KqdraftRedraw : public kqdraft_test::DraftFixture {
 protected:
  void SetUp() override {
    DraftFixture::SetUp();
    start_with_room();
  }
};

TEST_F(KqdraftRedraw, AHighlightIsDrawnOnceWhenTheEventLoopRunsHoweverManyCallsCame) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  kq::draft::RedrawSchedule* schedule = window.redraw_schedule();
  // Lets any redraw left over from showing the window run first, so that the count read below is
  // not raised later by an earlier change.
  QTest::qWait(5);
  ASSERT_FALSE(schedule->pending());
  const int64_t redraws = schedule->redraws();
  // Counts strokes in the drawing area's list, not pixels, so the result changes only when that
  // list is rebuilt.
  auto red_strokes = [&] {
    int n = 0;
    for (const kq::draft::Stroke& s : window.drawing()->list().strokes) n += s.colour == Qt::red ? 1 : 0;
    return n;
  };
  ASSERT_EQ(red_strokes(), 0);
  // The three calls run without a return to the event loop, so they must share one redraw.
  for (int32_t pos : {bottom_, wall_, column_}) {
    const int32_t e[2] = {1, pos};
    ASSERT_EQ(C_disp_bright(2, e), 0);
  }
  EXPECT_TRUE(schedule->pending());
  // No earlier reading is subtracted here, so this is a lower bound.
  EXPECT_GE(schedule->changes(), 3);
  EXPECT_EQ(red_strokes(), 0) << "nothing is drawn inside the call";
  QTest::qWait(5);
  EXPECT_EQ(schedule->redraws(), redraws + 1);
  EXPECT_EQ(red_strokes(), 3);
}

TEST_F(KqdraftRedraw, EachRedisplayHighlightShowBlankAndClearCallSchedulesARedraw) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  kq::draft::RedrawSchedule* schedule = window.redraw_schedule();
  const int32_t wall[2] = {1, wall_};
  // The entries run in order on the same wall, so blank comes before show. The lambdas hold `wall`
  // by reference, and it must outlive the table.
  const struct {
    const char* name;
    std::function<void()> call;
  } calls[] = {
      {"C_disp_bright", [&] { C_disp_bright(4, wall); }},
      {"C_disp_bright off", [&] { C_disp_bright(1, wall); }},
      {"C_disp_allbrt", [] { C_disp_allbrt(1); }},
      {"C_disp_ssrtmp", [] { C_disp_ssrtmp(2); }},
      {"C_disp_clrwdw", [] { C_disp_clrwdw(); }},
      {"SSR_ssr_ssr", [&] { int32_t out = 0; SSR_ssr_ssr(5, 0, wall, &out); }},
      {"SSR_ssr_ClearWindow", [] { SSR_ssr_ClearWindow(); }},
      {"SSR_ssr_TraverseSSR", [] { SSR_ssr_TraverseSSR(0, 0, 1); }},
      {"C_mgrpl_sho blank", [&] { C_mgrpl_sho(2, wall); }},
      {"C_mgrpl_sho show", [&] { C_mgrpl_sho(1, wall); }},
  };
  for (const auto& c : calls) {
    QTest::qWait(2);
    ASSERT_FALSE(schedule->pending()) << c.name;
    // Read anew for each entry: exactly one more redraw is accepted, so a call that causes two
    // fails as well.
    const int64_t before = schedule->redraws();
    c.call();
    EXPECT_TRUE(schedule->pending()) << c.name;
    QTest::qWait(2);
    EXPECT_EQ(schedule->redraws(), before + 1) << c.name;
  }
}

TEST_F(KqdraftRedraw, WithoutAWindowTheCallsTellNoOne) {
  const int32_t wall[2] = {1, wall_};
  {
    // The inner scope destroys the window before the calls below are made.
    MainWindow window(ctx_);
  }
  // The seam is given back with the window: the calls behave as in a session.
  EXPECT_EQ(C_disp_bright(2, wall), 0);
  // Asks for the wall's highlight back, showing that the call above took effect with no window
  // listening.
  EXPECT_EQ(C_mgqry_getbrtb(wall), 1);
  EXPECT_EQ(SSR_ssr_ClearWindow(), 0);
  kq_display_changed(KQ_DISPLAY_REDISPLAY);
}

}  // namespace
