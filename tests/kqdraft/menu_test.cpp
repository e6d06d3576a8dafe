// kqdraft's menu panel: the parts entry from the toolbar shows the root menu as buttons
// labelled from the product folder's menu labels, lit and greyed as the stand-in holds
// them; a button gives its menu item to the waiting command. The labels resource read
// line by line, a bad line skipped and said.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <fstream>
#include <vector>

#include "draft_fixture.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/menu_panel.h"
#include "host/kqdraft/window.h"
#include "platform/dialogue/dialogue.h"

namespace {

using kq::draft::MainWindow;

std::vector<kq_attention> delivered;
void observe(const kq_attention* a) { delivered.push_back(*a); }

class KqdraftMenu : public kqdraft_test::DraftFixture {
 protected:
  void SetUp() override {
    DraftFixture::SetUp();
    start_with_room();
    delivered.clear();
    kq_attn_set_observer(observe);
  }
  void TearDown() override {
    kq_attn_set_observer(nullptr);
    DraftFixture::TearDown();
  }
};

TEST_F(KqdraftMenu, ThePartsEntryShowsTheRootMenuAndItsButtonsGiveMenuItems) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int waits = 0;
  std::vector<std::string> labels;
  std::pair<int, int> chosen{0, 0};
  window.on_wait = [&](int32_t) {
    kq::draft::MenuPanel* panel = window.menu_panel();
    if (++waits != 1 || panel->button(2, 1) == nullptr) {
      QTest::keyClick(window.drawing(), Qt::Key_Escape);
      return;
    }
    EXPECT_EQ(kq_dlg_block_current(0), 7);
    EXPECT_EQ(DLM_menu_getid(), 1);
    for (int item = 1; item <= 6; ++item) {
      QPushButton* b = panel->button(1, item);
      labels.push_back(b != nullptr ? b->text().toStdString() : "(none)");
      if (b == nullptr) continue;
      EXPECT_EQ(b->isEnabled(), kq_menu_item_enabled(-1, 1, item) != 0) << item;
      EXPECT_EQ(b->isChecked(), DLM_menu_query(1) == item) << item;
    }
    // The colour items greyed as the stand-in holds them; a greyed button gives nothing.
    for (int item : {1, 2}) EXPECT_EQ(panel->button(2, item)->isEnabled(), kq_menu_item_enabled(-1, 2, item) != 0);
    // The first item not greyed is chosen, as a person would press it.
    for (auto [field, item] : {std::pair{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}})
      if (chosen.first == 0 && panel->button(field, item)->isEnabled()) chosen = {field, item};
    if (chosen.first != 0) QTest::mouseClick(panel->button(chosen.first, chosen.second), Qt::LeftButton);
    if (kq_attn_pending() == 0) QTest::keyClick(window.drawing(), Qt::Key_Escape);
  };
  QToolBar* bar = window.findChild<QToolBar*>("commands");
  QTest::mouseClick(bar->widgetForAction(window.command_action("parts")), Qt::LeftButton);
  EXPECT_GE(waits, 2);
  EXPECT_EQ(labels, (std::vector<std::string>{"Parts menu", "Export", "Rebuild", "Parts table", "Hidden lines",
                                              "Reference parts"}));
  ASSERT_GE(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].kind, KQ_ATTN_MENU);
  ASSERT_NE(chosen.first, 0) << "every item of the root menu greyed";
  EXPECT_EQ(delivered[0].object, chosen.first);
  EXPECT_EQ(delivered[0].number, chosen.second);
  EXPECT_EQ(window.status_text(), "parts ended");
  EXPECT_EQ(window.findChild<QLabel*>("menu-title")->text(), "no menu");
}

TEST_F(KqdraftMenu, TheLabelsResourceReadsItsLinesAndSaysTheBadOnes) {
  const std::string path = (dir_ / "menus.lbl").string();
  std::ofstream(path) << "# comment\n"
                         "7 1 1 1 \"Parts menu\" \"部品\"\r\n"
                         "7 1 2 2 \"Part colour on\"\n"
                         "\n"
                         "7 1 x 1 \"not a number\"\n"
                         "7 1 1 2 no quotes\n"
                         "7 1 0 1 \"field 0\"\n";
  std::string bad;
  const kq::draft::MenuLabels labels = kq::draft::read_menu_labels(path, &bad);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels.at({7, 1, 1, 1}).english, "Parts menu");
  EXPECT_EQ(labels.at({7, 1, 1, 1}).japanese, QString::fromUtf8("部品"));
  EXPECT_TRUE(labels.at({7, 1, 2, 2}).japanese.isEmpty());
  EXPECT_EQ(bad, "5: 7 1 x 1 \"not a number\"\n6: 7 1 1 2 no quotes\n7: 7 1 0 1 \"field 0\"\n");
  EXPECT_TRUE(kq::draft::read_menu_labels((dir_ / "absent.lbl").string()).empty());
  // The bundled resource reads whole.
  bad.clear();
  EXPECT_FALSE(kq::draft::read_menu_labels(KQ_SOURCE_DIR "/share/dlg/menus.lbl", &bad).empty());
  EXPECT_EQ(bad, "");
}

}  // namespace
