// kqdraft's commands and attentions: a command run from the Commands toolbar waits for
// the person inside the host's call; Escape ends it, a click the wait does not ask for
// is said and not taken, closing the window ends it through the function key; a left
// click picks the element nearest it within a few pixels, else indicates a point.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "draft_fixture.h"
#include "host/kqdraft/draft_start.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/pick.h"
#include "host/kqdraft/window.h"
#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"

namespace {

using kq::draft::DrawingArea;
using kq::draft::MainWindow;

class KqdraftCommand : public kqdraft_test::DraftFixture {
 protected:
  void SetUp() override {
    DraftFixture::SetUp();
    start_with_room();
  }
  // Clicks the toolbar button of a command entry, as a person would.
  static void click_command(MainWindow& w, const char* line) {
    QAction* a = w.command_action(line);
    ASSERT_NE(a, nullptr) << line;
    QToolBar* bar = w.findChild<QToolBar*>("commands");
    ASSERT_NE(bar, nullptr);
    QWidget* button = bar->widgetForAction(a);
    ASSERT_NE(button, nullptr) << line;
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

TEST_F(KqdraftCommand, AClickPicksTheNearestElementWithinAFewPixelsElseNothing) {
  const int32_t m = MD.w[2];
  struct Case {
    double x, y, tolerance;
    int32_t want;
    const char* what;
  };
  const Case cases[] = {
      {25, 0.5, 1, bottom_, "on the bottom wall"},
      {80.4, 20, 1, column_, "on the column"},
      {50.3, 40, 1, wall_, "on the wall across"},
      {25, 30, 1, 0, "inside the room"},
      {75, 20, 1, 0, "the column's centre, inside its box"},
      {25, 3, 1, 0, "too far from the wall"},
      {25, 3, 4, bottom_, "as far, with a wider reach"},
      {52, 0.5, 3, bottom_, "nearer the bottom wall than the wall across"},
      {50.5, 1.5, 3, wall_, "nearer the wall across than the bottom wall"},
  };
  for (const Case& c : cases) EXPECT_EQ(kq::draft::pick_nearest(m, c.x, c.y, c.tolerance), c.want) << c.what;
}

// A crowd of boxes round the click: 33 long diagonals whose boxes all hold the point
// (0, -200) but which pass 2 to 70 units from it, filed before the one line that passes
// 0.35 from it; all lie at box distance 0, so the line comes after the first candidates
// the index gives, and is still the one picked.
TEST_F(KqdraftCommand, AClickInACrowdOfBoxesPicksTheNearestElementBehindThem) {
  const int32_t m = MD.w[2];
  for (int i = 1; i <= 33; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "line -100 %d 100 %d", -300 + 3 * i, -100 + 3 * i);
    ASSERT_NE(make(line), 0) << line;
  }
  const int32_t target = make("line -100 -300.5 100 -100.5");
  ASSERT_NE(target, 0);
  EXPECT_EQ(kq::draft::pick_nearest(m, 0, -200, 1), target);
  EXPECT_EQ(kq::draft::pick_nearest(m, 0, -200, 0.2), 0) << "none within 0.2";
}

TEST_F(KqdraftCommand, EscapeEndsACommandStartedFromTheToolbar) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int waits = 0;
  window.on_wait = [&](int32_t) {
    ++waits;
    EXPECT_TRUE(window.busy());
    EXPECT_TRUE(window.status_text().startsWith("waiting for:")) << window.status_text().toStdString();
    QTest::keyClick(window.drawing(), Qt::Key_Escape);
  };
  click_command(window, "group");
  EXPECT_GE(waits, 1);
  EXPECT_FALSE(window.busy());
  EXPECT_EQ(window.status_text(), "group ended");
  EXPECT_NE(said().find("group: "), std::string::npos) << said();
  EXPECT_EQ(kq_attn_last()->kind, KQ_ATTN_FKEY);
  EXPECT_EQ(run("model-check 1"), 0);
}

TEST_F(KqdraftCommand, AnAttentionTheWaitDoesNotAskForIsSaidAndNotTaken) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::vector<int32_t> masks;
  std::vector<QString> said_then;
  window.on_wait = [&](int32_t mask) {
    masks.push_back(mask);
    if (masks.size() == 1) {
      // The parts root menu asks for menu items only: a click in the drawing and YES
      // are refused, the queue stays empty and the wait goes on.
      const QPoint empty = window.drawing()->to_screen({25, 30}).toPoint();
      QTest::mouseClick(window.drawing(), Qt::LeftButton, Qt::NoModifier, empty);
      said_then.push_back(window.status_text());
      QTest::keyClick(window.drawing(), Qt::Key_Y);
      said_then.push_back(window.status_text());
      EXPECT_EQ(kq_attn_pending(), 0);
    }
    QTest::keyClick(window.drawing(), Qt::Key_Escape);
  };
  click_command(window, "parts");
  ASSERT_FALSE(masks.empty());
  ASSERT_FALSE(kq_attn_allowed(masks[0], KQ_ATTN_POINT)) << std::hex << masks[0];
  ASSERT_EQ(said_then.size(), 2u);
  ASSERT_FALSE(kq_attn_allowed(masks[0], KQ_ATTN_PICK)) << std::hex << masks[0];
  ASSERT_FALSE(kq_attn_allowed(masks[0], KQ_ATTN_YES)) << std::hex << masks[0];
  EXPECT_EQ(said_then[0], "a point is not asked for now");
  EXPECT_EQ(said_then[1], "a YES is not asked for now");
  EXPECT_FALSE(window.busy());
  // Outside a command nothing is waiting.
  QTest::keyClick(window.drawing(), Qt::Key_Y);
  EXPECT_EQ(window.status_text(), "no command is waiting for a YES");
}

TEST_F(KqdraftCommand, ClosingTheWindowWhileACommandWaitsEndsItAndLeavesTheStoreConsistent) {
  auto* window = new MainWindow(ctx_);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // What the store holds before: every element's type, show and highlight state.
  auto store_state = [] {
    std::vector<std::array<int32_t, 4>> out;
    int32_t all[2] = {1, 0}, prev[2] = {0, 0}, next[2];
    C_meqry_stnexte(all);
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      prev[0] = next[0], prev[1] = next[1];
      out.push_back({next[1], C_mgqry_getgt(next), C_mgrpl_elmsho(next), C_mgqry_getbrtb(next)});
    }
    return out;
  };
  const auto before = store_state();
  int waits = 0;
  window->on_wait = [&](int32_t) {
    if (++waits == 1) window->close();
  };
  click_command(*window, "group");
  EXPECT_EQ(waits, 1);  // every later wait ended with the function key at once
  EXPECT_FALSE(window->busy());
  QTest::qWait(10);
  EXPECT_FALSE(window->isVisible());  // closed once the command returned
  EXPECT_EQ(run("model-check 1"), 0);
  EXPECT_NE(said().find("model 1 consistent"), std::string::npos) << said();
  // The system was ended as the main job ends it, once the command had returned.
  const std::string out = said();
  const size_t ended = out.find("C_cterms = ");
  EXPECT_NE(ended, std::string::npos) << out;
  EXPECT_NE(out.find("C_kqterm = ", ended), std::string::npos) << out;
  // The store as it was: the same elements, each live, shown and not left highlighted.
  EXPECT_EQ(store_state(), before);
  for (const auto& e : before) {
    const int32_t p[2] = {1, e[0]};
    int32_t st = 1;
    C_mgqry_ptrchk(p, &st);
    EXPECT_EQ(st, 0) << e[0];
  }
  EXPECT_EQ(MD.w[2], 1);
  EXPECT_EQ(MD.w[3], 1);
  delete window;
}

}  // namespace
