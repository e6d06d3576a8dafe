// Driving kqdraft as a person does, for the in-process tests: each wait of a command
// answered by one step (a click on the screen at a position computed from model
// coordinates, a menu button, a key-in with Return, a key), as a draughtsman reads the
// prompt.
#ifndef KQ_TESTS_KQDRAFT_PERSON_STEPS_H
#define KQ_TESTS_KQDRAFT_PERSON_STEPS_H

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

#include "draft_fixture.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/menu_panel.h"
#include "host/kqdraft/window.h"
#include "kq/kqset_services.h"
#include "platform/dialogue/dialogue.h"

namespace kqdraft_test {

using kq::draft::MainWindow;

class PersonFixture : public DraftFixture {
 protected:
  // One step a wait, in order; a wait after the last step, or a step that cannot be
  // done, ends the command with Escape (so a test that goes wrong ends, and says so).
  using Step = std::function<bool(MainWindow&, int32_t mask)>;
  void drive(MainWindow& window, std::vector<Step> steps) {
    done_ = 0;
    window.on_wait = [this, &window, steps](int32_t mask) {
      const size_t at = done_++;
      if (at < steps.size() && steps[at](window, mask)) return;
      if (at < steps.size()) ADD_FAILURE() << "step " << at + 1 << " could not be done (mask 0x" << std::hex << mask << ")";
      QTest::keyClick(window.drawing(), Qt::Key_Escape);
    };
  }
  // The steps a person takes.
  static Step press(int32_t field, int32_t item) {
    return [field, item](MainWindow& w, int32_t) {
      QPushButton* b = w.menu_panel()->button(field, item);
      if (b == nullptr || !b->isEnabled()) return false;
      QTest::mouseClick(b, Qt::LeftButton);
      return kq_attn_pending() != 0;
    };
  }
  static Step click(double x, double y) {
    return [x, y](MainWindow& w, int32_t) {
      QTest::mouseClick(w.drawing(), Qt::LeftButton, {}, w.drawing()->to_screen(QPointF(x, y)).toPoint());
      return kq_attn_pending() != 0;
    };
  }
  static Step key_in(const char* text) {
    return [text](MainWindow& w, int32_t) {
      QTest::keyClicks(w.keyin(), text);
      QTest::keyClick(w.keyin(), Qt::Key_Return);
      return kq_attn_pending() != 0;
    };
  }
  static Step key(Qt::Key k) {
    return [k](MainWindow& w, int32_t) {
      QTest::keyClick(w.drawing(), k);
      return kq_attn_pending() != 0 || k == Qt::Key_Escape;
    };
  }
  static void start_command(MainWindow& window, const char* line) {
    QToolBar* bar = window.findChild<QToolBar*>("commands");
    QTest::mouseClick(bar->widgetForAction(window.command_action(line)), Qt::LeftButton);
  }
  // The positions of the elements of type gt in model 1.
  static std::vector<int32_t> elements_of(int32_t gt) {
    std::vector<int32_t> out;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nxtelm(gt, prev, next) == 0 && next[1] != 0 && out.size() < 1000) {
      out.push_back(next[1]);
      prev[0] = next[0], prev[1] = next[1];
    }
    return out;
  }
  // Section properties of the left room of the main job's plan: a region by a point,
  // added; the point clicked inside the room; `taken` answers the wait after it (YES to
  // take the region); YES to integrate, finish, the result pages, the note's place
  // clicked under the plan at (0, -10), YES, YES, F1 ends.
  static std::vector<Step> section_steps(Step taken) {
    std::vector<Step> steps = {press(1, 2), press(1, 1), press(3, 1), click(25, 30), taken, key(Qt::Key_Y), press(4, 1)};
    for (int i = 0; i < 8; ++i) steps.push_back(key(Qt::Key_Y));
    steps.push_back(click(0, -10));
    steps.push_back(key(Qt::Key_Y));
    steps.push_back(key(Qt::Key_Y));
    steps.push_back([](MainWindow& w, int32_t) {
      QTest::keyClick(w.drawing(), Qt::Key_F1);
      return true;
    });
    return steps;
  }
  // The first session of the section: the main job's floor plan and its text sizes.
  std::string section_session() {
    return session("include " KQ_SOURCE_DIR "/examples/steps/floor_plan.kqs\n"
                   "set TXTDF 0 d 2\nset TXTDF 8 d 1.5\nset TXTDF 16 d 0.5\n");
  }
  // The parts menu, import, from the global library, choose a library: the library list
  // window, where `choose` acts; then Escape.
  static std::vector<Step> library_steps(Step choose) {
    return {press(1, 1), press(1, 5), press(2, 3), press(3, 1), choose, key(Qt::Key_Escape)};
  }
  // A view for the parts of model 1 and the global library in use.
  void parts_view() {
    const int32_t view = make("view");
    ASSERT_NE(view, 0);
    ASSERT_EQ(run("parts-view " + std::to_string(view)), 0);
    ASSERT_EQ(run("set PARTSSYS 0 w 192"), 0);
  }
  size_t done_ = 0;  // the steps taken
};

}  // namespace kqdraft_test

#endif
