// What kqdraft shows of the libraries: the message lines with their catalogue texts and
// inserts in the message area, dialogs put to the person whose button goes back to the
// caller, and the pop-up windows of windows.dlg drawn from their definitions, laid out
// as the window pictures lay them out, their events given to the wait.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <functional>
#include <vector>

#include "draft_fixture.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/messages.h"
#include "host/kqdraft/popup_window.h"
#include "host/kqdraft/window.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"

namespace {

using kq::draft::MainWindow;

class KqdraftShown : public kqdraft_test::DraftFixture {
 protected:
  void SetUp() override {
    DraftFixture::SetUp();
    ASSERT_EQ(kq::draft::run_first_session(ctx_, ""), 0) << ctx_.last_error;
  }
  // The last line of the window's message area.
  static QString last_message(const MainWindow& w) {
    const QStringList lines = w.message_area()->toPlainText().split('\n');
    return lines.isEmpty() ? QString() : lines.back();
  }
};

TEST_F(KqdraftShown, AMessageShowsItsCatalogueTextWithItsInsertsInTheMessageArea) {
  MainWindow window(ctx_);
  ASSERT_EQ(DLM_msg_setblock(7), 0);
  struct Case {
    const char* what;
    std::function<void()> show;
    const char* expected;
  };
  const double point[2] = {75, 20.5};
  const int32_t ints[2] = {3, 4};
  int32_t typed_double[4] = {3, 0, 0, 0};
  const double pi = 3.14159265;
  std::memcpy(typed_double + 1, &pi, sizeof pi);
  const std::vector<Case> cases = {
      {"a text alone", [] { DLM_msg_pcmsg(4); }, "Key in the part id."},
      {"two doubles into the runs of '^'", [&] { DLM_msg_pcmsgd(16, 2, point); }, "Base point 75 20.5"},
      {"integers beside a text without a place for them", [&] { DLM_msg_pcmsgi(4, 2, ints); },
       "Key in the part id. [3|4]"},
      {"a text insert", [] { DLM_msg_pcmsgc(18, 1, "12.5"); }, "X 12.5: key in Y."},
      {"a conversion of another block filled", [&] { DLM_msg_pcmsgxb(12, 90, typed_double, 0); }, "3.14159"},
      {"a number the catalogue lacks", [] { DLM_msg_pcmsgxb(7, 4000, nullptr, 0); }, "T7.4000"},
  };
  for (const Case& c : cases) {
    c.show();
    EXPECT_EQ(last_message(window).toStdString(), c.expected) << c.what;
    EXPECT_EQ(window.message_view().current().back().toStdString(), c.expected) << c.what;
  }
  // A cleared line starts the current lines anew; the area keeps what was said.
  DLM_msg_clrlin(2);
  EXPECT_TRUE(window.message_view().current().isEmpty());
  EXPECT_EQ(window.message_view().shown().size(), static_cast<int>(cases.size()));
  EXPECT_EQ(window.message_view().shown().front().toStdString(), "7/4 Key in the part id.");
  DLM_msg_endblock(7);
}

TEST_F(KqdraftShown, ADialogIsPutToThePersonAndTheButtonChosenGoesBackToTheCaller) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Case {
    int32_t set, dflt;
    std::vector<const char*> labels;  // the buttons shown, in order
    int32_t press;                    // the bit of the button the person presses, 0: closes it
    int32_t answer;                   // what the dialog returns
  };
  const std::vector<Case> cases = {
      {4, 4, {"OK"}, 4, 4},                   // one button
      {3, 1, {"Yes", "No"}, 2, 2},            // yes or no: no
      {19, 16, {"Yes", "No", "Cancel"}, 16, 16},
      {56, 16, {"Retry", "Cancel", "Ignore"}, 8, 8},
      {20, 16, {"OK", "Cancel"}, 0, 16},      // closed without a choice: the default
      {0, 0, {"OK"}, 0, 1},                   // no set: the stand-in's first button
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    window.on_dialog = [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      for (QPushButton* b : dialog->findChildren<QPushButton*>()) shown.push_back(b->text().toStdString());
      EXPECT_EQ(dialog->findChild<QLabel*>("dialog-text")->text().toStdString(),
                "A system failure occurred. The command ends.");
      if (c.press == 0) {
        dialog->reject();
        return;
      }
      QPushButton* b = dialog->findChild<QPushButton*>(QString("dialog-button-%1").arg(c.press));
      ASSERT_NE(b, nullptr) << c.press;
      QTest::mouseClick(b, Qt::LeftButton);
    };
    EXPECT_EQ(DLM_msg_msgboxxb(7, 3002, c.set, c.dflt, 0), c.answer) << c.set;
    EXPECT_EQ(shown, std::vector<std::string>(c.labels.begin(), c.labels.end())) << c.set;
  }
  // An answer queued ahead (a session's) is taken without asking.
  bool asked = false;
  window.on_dialog = [&] {
    asked = true;
    qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject();
  };
  kq_dialog_answer(3);
  EXPECT_EQ(DLM_msg_msgboxxb(7, 3002, 3, 1, 0), 4);
  EXPECT_FALSE(asked);
}

TEST_F(KqdraftShown, APopUpWindowIsDrawnFromItsDefinitionAndItsEventsReachTheWait) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The library list window as the parts windows fill it: a list of three libraries.
  ASSERT_EQ(DLM_pop_MakeWindow(65), 0);
  for (const char* line : {"ELEC      2", "MECH      0", "STD       3"}) ASSERT_EQ(DLM_pop_LBoxAddEnd(65, 1, line), 0);
  ASSERT_EQ(DLM_pop_SetObjectEvent(65, 1, 13), 0);
  ASSERT_EQ(DLM_pop_DisplayWindow(65), 0);
  window.refresh();
  kq::draft::PopupWindow* popup = window.popups().window(65);
  ASSERT_NE(popup, nullptr);
  // The frame with its title bar above it; the objects at their own rectangles below it.
  EXPECT_EQ(popup->size(), QSize(520, 570 + kq::draft::kPopupTitleBar));
  EXPECT_EQ(popup->object_rect(9), QRect(200, 520 + kq::draft::kPopupTitleBar, 120, 30));
  const QImage image = popup->grab().toImage();
  EXPECT_EQ(image.pixelColor(popup->width() - 3, 3), QColor("#1f3f7f")) << "the title bar";
  EXPECT_EQ(image.pixelColor(popup->object_rect(9).center() + QPoint(-50, 10)), QColor("#cccccc")) << "a button";
  EXPECT_EQ(image.pixelColor(popup->object_rect(6).center()), QColor("#eeeeee")) << "a hidden button is not drawn";

  std::vector<kq_attention> events;
  int waits = 0;
  window.on_wait = [&](int32_t) {
    switch (++waits) {
      case 1:  // the second line chosen by a click on it
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->list_line_at(1, 2));
        break;
      case 2:  // the sort button pressed
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->object_rect(9).center());
        break;
      case 3:  // a greyed button takes nothing; the wait still asks, and Escape ends it
        DLM_pop_SetEnabledFlag(65, 8, 0);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->object_rect(8).center());
        EXPECT_EQ(kq_attn_pending(), 0);
        QTest::keyClick(window.drawing(), Qt::Key_Escape);
        break;
      default:
        QTest::keyClick(window.drawing(), Qt::Key_Escape);
    }
  };
  int32_t record[8] = {};
  for (int i = 0; i < 3; ++i) {
    const int32_t kind = DLM_attn_attn(0x40, record);
    if (kind != KQ_ATTN_POPUP) break;
    int32_t w = 0, o = 0, type = 0;
    const int32_t detail = DLM_pop_QryEventType(&w, &o, &type);
    events.push_back(kq_attention{});
    events.back().number = w, events.back().object = o, events.back().detail = detail, events.back().kind = type;
    if (o == 1) {
      int32_t line = 0;
      std::vector<char> text(KQ_POP_LINE_MAX + 1);
      EXPECT_EQ(DLM_pop_SelListItem(65, 1, &line, text.data()), 0);
      EXPECT_EQ(line, 2);
      EXPECT_STREQ(text.data(), "MECH      0");
    }
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].object, 1);
  EXPECT_EQ(events[0].detail, 13);
  EXPECT_EQ(events[0].kind, 7) << "a list's event type";
  EXPECT_EQ(events[1].object, 9);
  EXPECT_EQ(events[1].kind, 4) << "a button's event type";
  // The chosen line is lit in the window drawn anew.
  window.refresh();
  const QImage lit = popup->grab().toImage();
  EXPECT_EQ(lit.pixelColor(popup->object_rect(1).left() + 3, popup->list_line_at(1, 2).y()), QColor("#99ccff"));
  // Closed, the window goes from the screen.
  ASSERT_EQ(DLM_pop_CloseWindow(65), 0);
  window.refresh();
  EXPECT_EQ(window.popups().window(65), nullptr);
}

// A drawing area of a pop-up window shows what the graphics stand-in paints of its
// display list; a click near a line it shows picks the line, elsewhere indicates the
// point in the area's model coordinates.
TEST_F(KqdraftShown, APopUpDrawingAreaShowsItsListAndAClickPicksOrIndicates) {
  const int32_t line = make("line 0 0 100 0");
  ASSERT_NE(line, 0);
  ASSERT_NE(make("line 0 0 0 50"), 0);
  MainWindow window(ctx_);
  window.resize(1200, 800);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(DLM_pop_MakeWindow(71), 0);
  ASSERT_EQ(kq_pop_area_bind(71, 3, 1), 0);
  ASSERT_EQ(DLM_pop_ChgDrawActive(71, 3), 0);
  const int32_t e[2] = {1, line};
  ASSERT_EQ(SSR_ssr_ssr(1, 0, e, nullptr), 0);
  ASSERT_EQ(DLM_pop_ChgDrawActive(0, 0), 0);
  const kq_pop_drawparms parms{50, 25, 0, 4};
  ASSERT_EQ(DLM_pop_SetDrawParms(71, 3, parms), 0);
  ASSERT_EQ(DLM_pop_DisplayWindow(71), 0);
  window.refresh();
  kq::draft::PopupWindow* popup = window.popups().window(71);
  ASSERT_NE(popup, nullptr);
  const QRect area = popup->object_rect(3);
  // Model (x, y) in the area: its centre + (x - cx, cy - y) x scale.
  auto at = [&](double x, double y) {
    return QPoint(area.left() + static_cast<int>(area.width() / 2.0 + (x - parms.cx) * parms.scale),
                  area.top() + static_cast<int>(area.height() / 2.0 + (parms.cy - y) * parms.scale));
  };
  const QImage image = popup->grab().toImage();
  EXPECT_LT(qGray(image.pixel(at(30, 0))), 128) << "the line the area lists is drawn";
  std::vector<uint32_t> pixels(static_cast<size_t>(area.width() * area.height()));
  ASSERT_EQ(kq_pop_area_paint(71, 3, pixels.data(), static_cast<int32_t>(pixels.size())), 0);
  const QPoint p = at(30, 0) - area.topLeft();
  EXPECT_EQ(pixels[static_cast<size_t>(p.y() * area.width() + p.x())] & 0xffffffu, image.pixel(at(30, 0)) & 0xffffffu);

  struct Case {
    double x, y;
    int32_t detail, element;
  };
  for (const Case& c : {Case{30, 0.5, 1, line}, Case{30, 20, 2, 0}}) {
    window.on_wait = [&](int32_t) { QTest::mouseClick(popup, Qt::LeftButton, {}, at(c.x, c.y)); };
    int32_t record[8] = {};
    ASSERT_EQ(DLM_attn_attn(0x40, record), KQ_ATTN_POPUP);
    int32_t w = 0, o = 0, type = 0;
    EXPECT_EQ(DLM_pop_QryEventType(&w, &o, &type), c.detail) << c.y;
    EXPECT_EQ(o, 3);
    EXPECT_EQ(type, 11) << "a drawing area's event type";
    int32_t picked[2] = {0, 0}, types[2] = {0, 0}, a = 0, b = 0;
    double point[2] = {0, 0};
    const int32_t none = DLM_attn_select(picked, types, &a, &b, point);
    EXPECT_EQ(picked[1], c.element) << c.y;
    EXPECT_EQ(none, c.element != 0 ? 0 : 1);
    if (c.element == 0) {
      const kq_attention* last = kq_attn_last();
      EXPECT_NEAR(last->x, c.x, 0.5);
      EXPECT_NEAR(last->y, c.y, 0.5);
    }
  }
  DLM_pop_CloseWindow(71);
}

TEST_F(KqdraftShown, AKeyInOfAPopUpWindowGivesItsTextWithReturn) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The search window's key-in fields (window 68).
  ASSERT_EQ(DLM_pop_MakeWindow(68), 0);
  ASSERT_EQ(DLM_pop_DisplayWindow(68), 0);
  window.refresh();
  kq::draft::PopupWindow* popup = window.popups().window(68);
  ASSERT_NE(popup, nullptr);
  int32_t key = 0;
  for (int32_t o = 1; o < 40 && key == 0; ++o) {
    kq_pop_object_state v{};
    if (kq_pop_object_view(68, o, &v) == 0 && v.kind == KQ_POP_KEY && v.visible != 0 && v.enabled != 0) key = o;
  }
  ASSERT_NE(key, 0) << "window 68 has a key-in";
  QLineEdit* edit = popup->keyin(key);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->geometry(), popup->object_rect(key));
  window.on_wait = [&](int32_t) {
    QTest::keyClicks(edit, "COL");
    QTest::keyClick(edit, Qt::Key_Return);
  };
  int32_t record[8] = {};
  ASSERT_EQ(DLM_attn_attn(0x40, record), KQ_ATTN_POPUP);
  int32_t w = 0, o = 0, type = 0;
  EXPECT_EQ(DLM_pop_QryEventType(&w, &o, &type), 10);
  EXPECT_EQ(o, key);
  EXPECT_EQ(type, 6);
  char text[257] = {};
  ASSERT_EQ(DLM_pop_GetKeyinText(68, key, text), 0);
  EXPECT_STREQ(text, "COL");
  DLM_pop_CloseWindow(68);
}

}  // namespace
