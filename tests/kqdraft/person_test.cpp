// kqdraft driven as a person drives it: each wait of a command answered by a click on
// the screen at a position computed from model coordinates, a menu button, a key-in
// with Return, the Y key or Escape, one step a wait, as a draughtsman reads the prompt.
// What the commands made is then asked of the store.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "person_steps.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/menu_panel.h"
#include "host/kqdraft/messages.h"
#include "host/kqdraft/popup_window.h"
#include "host/kqdraft/window.h"
#include "kq/kqset_services.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"

namespace {

using kq::draft::MainWindow;

class KqdraftPerson : public kqdraft_test::PersonFixture {};

TEST_F(KqdraftPerson, APartIsMadeFromTwoPickedLinesWithAKeyedInIdAndYes) {
  ASSERT_EQ(kq::draft::run_first_session(ctx_, ""), 0) << ctx_.last_error;
  ASSERT_EQ(run("view"), 0);
  ASSERT_EQ(run("parts-view 1"), 0);
  const int32_t bottom = make("line 0 0 100 0"), wall = make("line 50 0 50 60");
  ASSERT_NE(make("line 100 0 100 60") * make("line 100 60 0 60") * make("line 0 60 0 0"), 0);
  ASSERT_NE(bottom * wall, 0);
  MainWindow window(ctx_);
  window.resize(1000, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // The new part: the parts menu, create, its id keyed in, its base point indicated; at
  // "withdraw the new part?" Escape keeps it.
  drive(window, {press(1, 1), press(1, 1), key_in("ROOM.01"), click(20, 30), key(Qt::Key_Escape)});
  start_command(window, "parts");
  EXPECT_EQ(done_, 5u);
  EXPECT_TRUE(window.message_view().shown().contains("7/4 Key in the part id.")) << "the id step's prompt shown";
  const std::vector<int32_t> headers = elements_of(3410);
  ASSERT_EQ(headers.size(), 1u) << "the model holds the new part's header";

  // Its members: the parts menu, edit, move elements; each line picked where it is
  // drawn and YES moves it into the part; Escape ends.
  drive(window, {press(1, 1), press(1, 4), press(2, 1), click(25, 0), key(Qt::Key_Y), click(50, 30), key(Qt::Key_Y),
                 key(Qt::Key_Escape)});
  start_command(window, "parts");
  EXPECT_EQ(done_, 8u);
  const int32_t header[2] = {1, headers[0]};
  const int32_t part[2] = {1, C_meqry_getpaptr(header)};
  ASSERT_NE(part[1], 0);
  ASSERT_EQ(run("part-id " + std::to_string(part[1])), 0);
  EXPECT_NE(said().find("ROOM"), std::string::npos) << said();
  ASSERT_EQ(run("members " + std::to_string(headers[0])), 0);
  const std::string members = said().substr(said().rfind("members "));
  size_t lines = 0;
  for (size_t at = members.find(" 2@"); at != std::string::npos; at = members.find(" 2@", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << members;
  ASSERT_EQ(run("model-check 1"), 0);
  EXPECT_NE(said().find("model 1 consistent"), std::string::npos);
}

// The panel keeps the menus the command came through: at the create step's id prompt
// the parts menu's "Edit" is pressed among the earlier menus, the create step unwinds
// (its part without an id erased) and the parts menu runs the edit menu.
TEST_F(KqdraftPerson, AnItemOfAnEarlierMenuIsChosenAndTheCommandGoesBackToItsLevel) {
  ASSERT_EQ(kq::draft::run_first_session(ctx_, ""), 0) << ctx_.last_error;
  ASSERT_NO_FATAL_FAILURE(parts_view());
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::vector<int32_t> earlier;
  int32_t edit_menu = -1;
  auto from_earlier = [&](MainWindow& w, int32_t) {
    earlier = w.menu_panel()->earlier();
    QPushButton* b = w.menu_panel()->earlier_button(2, 1, 4);
    if (b == nullptr || !b->isEnabled()) return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return kq_attn_pending() != 0;
  };
  auto at_edit = [&](MainWindow& w, int32_t) {
    edit_menu = DLM_menu_getid();
    return key(Qt::Key_Escape)(w, 0);
  };
  drive(window, {press(1, 1), press(1, 1), from_earlier, at_edit});
  start_command(window, "parts");
  EXPECT_EQ(done_, 4u);
  EXPECT_EQ(earlier, (std::vector<int32_t>{1, 2})) << "the root menu and the parts menu";
  EXPECT_EQ(edit_menu, 6) << "the edit menu runs";
  EXPECT_TRUE(elements_of(3410).empty()) << "the part left without an id is erased";
  ASSERT_EQ(run("model-check 1"), 0);
  EXPECT_NE(said().find("model 1 consistent"), std::string::npos);
}

TEST_F(KqdraftPerson, TheRoomIsTracedByAClickInsideItAndItsSectionNoteIsDrawn) {
  ASSERT_EQ(kq::draft::run_first_session(ctx_, section_session()), 0) << ctx_.last_error;
  MainWindow window(ctx_);
  window.resize(1000, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  size_t copies = 0;  // the boundary's copies, drawn highlighted (or green) once the point is clicked
  auto count_copies = [&](MainWindow& w, int32_t) {
    for (const kq::draft::Stroke& s : w.drawing()->list().strokes)
      copies += s.colour == QColor(Qt::red) || s.colour == QColor("#27884a") ? 1 : 0;
    return key(Qt::Key_Y)(w, 0);
  };
  const std::vector<Step> steps = section_steps(count_copies);
  drive(window, steps);
  start_command(window, "analysis");
  EXPECT_EQ(done_, steps.size());
  EXPECT_GT(copies, 0u) << "the room's boundary copies are drawn once the point is clicked";
  // The note: 22 texts from where its place was clicked, (0, -10) to the pixel, down.
  const kq::draft::TextItem* area = nullptr;
  for (const kq::draft::TextItem& t : window.drawing()->list().texts)
    if (std::abs(t.layout.x) < 0.5 && std::abs(t.layout.y + 10) < 0.5) area = &t;
  ASSERT_NE(area, nullptr) << "the note's first line, AREA";
  size_t notes = 0;
  for (const kq::draft::TextItem& t : window.drawing()->list().texts)
    if (t.layout.y <= area->layout.y + 1e-9 && t.layout.y >= area->layout.y - 21 - 1e-9) ++notes;
  EXPECT_EQ(notes, 22u);
  window.drawing()->fit();
  const QImage image = window.drawing()->grab().toImage();
  const QPointF a = window.drawing()->to_screen(QPointF(area->layout.corners[0], area->layout.corners[1]));
  const QPointF b = window.drawing()->to_screen(QPointF(area->layout.corners[4], area->layout.corners[5]));
  int ink = 0;
  for (int x = static_cast<int>(std::min(a.x(), b.x())); x <= static_cast<int>(std::max(a.x(), b.x())); ++x)
    for (int y = static_cast<int>(std::min(a.y(), b.y())); y <= static_cast<int>(std::max(a.y(), b.y())); ++y)
      if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128) ++ink;
  EXPECT_GT(ink, 0) << "the note's glyphs are drawn in its box";
}

TEST_F(KqdraftPerson, TheLibraryListIsShownAndALineChosenInIt) {
  ASSERT_EQ(kq::draft::run_first_session(ctx_, ""), 0) << ctx_.last_error;
  ASSERT_NO_FATAL_FAILURE(parts_view());
  MainWindow window(ctx_);
  window.resize(1200, 800);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::vector<std::string> lines;
  // The library list window's second line clicked.
  auto choose = [&](MainWindow& w, int32_t mask) {
    kq::draft::PopupWindow* list = w.popups().window(65);
    if (list == nullptr || !kq_attn_allowed(mask, KQ_ATTN_POPUP)) return false;
    for (int32_t line = 1; line <= 3; ++line) {
      const char* text = kq_pop_list_line(65, 1, line, 1, nullptr);
      lines.push_back(text != nullptr ? text : "");
    }
    QTest::mouseClick(list, Qt::LeftButton, {}, list->list_line_at(1, 2));
    return kq_attn_pending() != 0;
  };
  drive(window, library_steps(choose));
  start_command(window, "parts");
  EXPECT_GE(done_, 5u);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 4), "ELEC");
  EXPECT_EQ(window.popups().window(65), nullptr) << "the window closed with the choice";
  EXPECT_TRUE(window.message_view().shown().contains("7/21 Library [ELEC    ]")) << window.message_view().shown().join("\n").toStdString();
}

}  // namespace
