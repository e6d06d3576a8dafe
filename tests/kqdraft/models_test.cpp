// kqdraft's Models menu: new, current, active and close run as the host's model lines
// and the drawing follows the current model; a drawing filed through the drawing
// manager comes back as a new model with the same elements; names and files that
// cannot be words of a host line are refused before anything runs; every entry is
// refused while a command runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "draft_fixture.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/models_menu.h"
#include "host/kqdraft/window.h"
#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"

namespace {

using kq::draft::MainWindow;
using kq::draft::ModelsMenu;
using kq::draft::open_models;

// Drives the Models menu through its actions on a window over the fixture's context, starting from
// model 1 with the six elements of the room. Results are read back from several places: the open
// models, the MD words holding the current and active model, the element count of the drawing, the
// status text and the accumulated output of the actions. Questions a person would answer are
// replaced by callbacks, which must be set before the action is triggered. List entries must be
// remade by opening the menu before they are looked up.
class KqdraftModels : public kqdraft_test::DraftFixture {
 protected:
  void SetUp() override {
    DraftFixture::SetUp();
    start_with_room();
  }
  // Chooses an entry of a model list as a person does: the menu is opened (and its
  // lists made) first.
  static void choose(ModelsMenu* models, const QString& name) {
    // Entries such as models-current-2 depend on which models are open, so the signal has to come
    // before the lookup; otherwise the lookup would work on the lists of an earlier opening.
    emit models->menu()->aboutToShow();
    QAction* a = models->action(name.toUtf8().constData());
    ASSERT_NE(a, nullptr) << name.toStdString();
    ASSERT_TRUE(a->isEnabled()) << name.toStdString();
    a->trigger();
  }
  // The elements of model m, walked through the store.
  static std::vector<int32_t> types_of(int32_t m) {
    std::vector<int32_t> out;
    // The walk starts from {m, 0} and hands each found element back as prev to get the one after
    // it. It ends on a nonzero status or a zero element position, so an empty model gives an empty
    // vector.
    int32_t all[2] = {m, 0}, prev[2] = {0, 0}, next[2];
    C_meqry_stnexte(all);
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      prev[0] = next[0], prev[1] = next[1];
      out.push_back(C_mgqry_getgt(next));
    }
    return out;
  }
};

TEST_F(KqdraftModels, NewCurrentActiveAndCloseRunAsModelLinesAndTheDrawingFollowsTheCurrentModel) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ModelsMenu* models = window.models_menu();
  EXPECT_EQ(window.drawing()->list().elements, 6);

  models->action("models-new")->trigger();
  ASSERT_EQ(open_models(), (std::vector<int32_t>{1, 2}));
  // Word 2 follows the current model and word 3 the active one; a new model becomes both.
  EXPECT_EQ(MD.w[2], 2);
  EXPECT_EQ(MD.w[3], 2);
  EXPECT_EQ(window.drawing()->list().elements, 0) << "the new model is drawn, empty";

  // Choosing a current model moves word 2 alone, giving 1 and 2, while choosing an active model
  // below moves both words. The drawing goes with word 2: six elements for model 1, none for model
  // 2.
  choose(models, "models-current-1");
  EXPECT_EQ(MD.w[2], 1);
  EXPECT_EQ(MD.w[3], 2);
  EXPECT_EQ(window.drawing()->list().elements, 6);
  choose(models, "models-active-1");
  EXPECT_EQ(MD.w[2], 1);
  EXPECT_EQ(MD.w[3], 1);
  choose(models, "models-active-2");
  EXPECT_EQ(MD.w[2], 2);
  EXPECT_EQ(MD.w[3], 2);
  EXPECT_EQ(window.drawing()->list().elements, 0);
  // Model 1 is made current and active again first, so that the model closed next is neither.
  choose(models, "models-active-1");
  choose(models, "models-close-2");
  EXPECT_EQ(open_models(), (std::vector<int32_t>{1}));
  EXPECT_EQ(window.drawing()->list().elements, 6);
  // The lists are made again before the lookup, since the entry from the earlier opening could
  // otherwise still be found.
  emit models->menu()->aboutToShow();
  EXPECT_EQ(models->action("models-close-2"), nullptr) << "a closed model is not listed";
  EXPECT_EQ(run("model-check 1"), 0);
  EXPECT_NE(said().find("model 1 consistent"), std::string::npos);
}

TEST_F(KqdraftModels, AFiledDrawingIsCalledBackAsANewModelWithTheSameElements) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ModelsMenu* models = window.models_menu();
  // Taken before filing, as the reference for the model called back later. Comparing the vectors
  // checks the element types and their order, not the geometry.
  const std::vector<int32_t> filed = types_of(1);
  int asked = 0;
  // Answers the name question for both filing and calling, so the same drawing is meant each time
  // and asked must reach 2.
  models->ask_drawing = [&](const QString&, kq::draft::DrawingName& name) {
    ++asked;
    name = {1, "GRP1", "USER01", "PLAN-1"};
    return true;
  };
  models->action("models-file")->trigger();
  EXPECT_NE(said().find("dwg-file -> 0"), std::string::npos) << said();
  EXPECT_TRUE(window.status_text().startsWith("filed as")) << window.status_text().toStdString();
  models->action("models-call")->trigger();
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(open_models(), (std::vector<int32_t>{1, 2})) << said();
  EXPECT_EQ(MD.w[3], 2);
  EXPECT_EQ(types_of(2), filed);
  EXPECT_EQ(window.drawing()->list().elements, 6) << "the called drawing is drawn";
  EXPECT_EQ(run("model-check 2"), 0);
  EXPECT_NE(said().find("model 2 consistent"), std::string::npos) << said();

  // A drawing never filed: said, and no model opened.
  models->ask_drawing = [](const QString&, kq::draft::DrawingName& name) {
    // Only the id differs from the filed drawing, so the call fails for want of that drawing;
    // models 1 and 2 must stay the only ones open.
    name = {1, "GRP1", "USER01", "NO-SUCH"};
    return true;
  };
  models->action("models-call")->trigger();
  EXPECT_EQ(open_models(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(window.status_text().startsWith("the drawing was not called")) << window.status_text().toStdString();
}

TEST_F(KqdraftModels, ANameThatCannotBeOneWordOfAHostLineIsRefusedBeforeAnythingRuns) {
  MainWindow window(ctx_);
  ModelsMenu* models = window.models_menu();
  // Each case breaks one rule in one field. The long id has 21 characters, one over the limit. The
  // last id holds a newline, which would split the host line and leave model-close 1 as a line of
  // its own.
  const struct {
    kq::draft::DrawingName name;
    const char* said;
  } cases[] = {
      {{1, "GRP1", "USER01", "A B"}, "the drawing id cannot hold blanks, quotes or control characters"},
      {{1, "GRP1", "USER01", "A\"B"}, "the drawing id cannot hold blanks, quotes or control characters"},
      {{1, "GRP1", "US'R", "PLAN"}, "the user cannot hold blanks, quotes or control characters"},
      {{1, "", "USER01", "PLAN"}, "no group given"},
      {{1, "GRP1", "USER01", "A-DRAWING-ID-OF-21-CH"}, "the drawing id is longer than 20 characters"},
      {{1, "GRP1", "USER01", "PLAN\nmodel-close 1"}, "the drawing id cannot hold blanks, quotes or control characters"},
  };
  for (const auto& c : cases) {
    models->ask_drawing = [&](const QString&, kq::draft::DrawingName& name) {
      name = c.name;
      return true;
    };
    // said() returns everything written so far, so equal text before and after shows that the
    // refused entry added no output.
    const std::string before = said();
    models->action("models-file")->trigger();
    EXPECT_EQ(window.status_text().toStdString(), c.said) << c.name.id.toStdString();
    EXPECT_EQ(said(), before) << "nothing ran";
  }
  // Model 1 is still open, so the line hidden in the last id was not run either.
  EXPECT_EQ(open_models(), (std::vector<int32_t>{1}));

  const std::string root = root_.string();
  // An empty drive means the path is refused. The first folder under the root becomes the drive,
  // and dots are resolved first: v1/KTOLVA/../RASTER gives V1:\RASTER. Blanks, quotes, a bare
  // drive folder and paths that leave the root give no drive form.
  const struct {
    std::string path, drive;
  } files[] = {
      {root + "/v1/KTOLVA/A.RST", "V1:\\KTOLVA\\A.RST"},
      {root + "/c/x.tif", "C:\\x.tif"},
      {root + "/v1/KTOLVA/../RASTER/SHEET.RST", "V1:\\RASTER\\SHEET.RST"},
      {root + "/v1/a b.rst", ""},
      {root + "/v1/a\"b.rst", ""},
      {root + "/v1", ""},
      {root + "/../elsewhere/x.rst", ""},
      {"/etc/passwd", ""},
  };
  for (const auto& f : files) EXPECT_EQ(kq::draft::drive_form(root, f.path), f.drive) << f.path;
}

TEST_F(KqdraftModels, EveryEntryIsRefusedWhileACommandRuns) {
  MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ModelsMenu* models = window.models_menu();
  bool asked = false;
  // The assignment is also the return value, so a question asked by mistake would be both recorded
  // and answered with yes.
  models->ask_drawing = [&](const QString&, kq::draft::DrawingName&) { return asked = true; };
  std::vector<bool> enabled;
  // Runs while the group command waits for input, which is the only time the entries can be seen
  // refused.
  window.on_wait = [&](int32_t) {
    emit models->menu()->aboutToShow();
    for (const char* name : {"models-new", "models-file", "models-call", "models-raster-load"})
      enabled.push_back(models->action(name)->isEnabled());
    // Direct calls go round the disabled actions, so this checks that the methods themselves
    // refuse as well.
    models->new_model();  // as if chosen anyway
    models->file_drawing();
    EXPECT_EQ(window.status_text().toStdString(), "a command is running: end it first");
    // Ends the waiting command, so that run_line can return and the checks after it can run.
    QTest::keyClick(&window, Qt::Key_Escape);
  };
  window.run_line("group");
  // Exactly four values also show that the wait handler ran once; a second wait would have added
  // four more.
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false}));
  EXPECT_FALSE(asked);
  EXPECT_EQ(open_models(), (std::vector<int32_t>{1}));
  emit models->menu()->aboutToShow();
  EXPECT_TRUE(models->action("models-new")->isEnabled()) << "free again once the command ended";
}

}  // namespace
