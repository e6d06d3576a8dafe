// Every painter refuses a picture that records undo: raster error 3, result 0, and not a
// pixel or slot changed. With recording switched off again the same call paints.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/raster_error.h"
#include "tests/kq2r01/draw_test_util.h"

namespace {

// Runs a table of painter calls, each wrapped in a lambda that takes just the picture, through one
// sequence on a fresh 70 by 70 picture per entry. A small black rectangle is painted, recording
// starts, and pixels and slots are copied before the call that must be refused. The copies are
// compared afterwards, then recording stops and the same lambda runs again, which shows that its
// arguments do paint.
TEST(DrawUndo, EveryPainterRefusesWhileRecording) {
  int16_t poly[] = {5, 5, 5, 40, 30, 20, -1, -1};
  TPictureSpanEdges edges{10, 20, 3, 9, 1, 2, 0, 1, 1, 1, 2, 0, 1, 1};
  const std::vector<std::pair<std::string, std::function<int(TPicture*)>>> painters = {
      {"FillRectangleTPicture", [](TPicture* p) { return FillRectangleTPicture(p, 2, 2, 60, 60, 1); }},
      {"DrawThinLineTPicture", [](TPicture* p) { return DrawThinLineTPicture(p, 0, 0, 60, 30, 1); }},
      {"DrawFatLineTPicture", [](TPicture* p) { return DrawFatLineTPicture(p, 0, 0, 60, 30, 7, 1); }},
      {"DrawFilledCircleTPicture", [](TPicture* p) { return DrawFilledCircleTPicture(p, 30, 30, 20, 1); }},
      {"DrawThinCircleTPicture", [](TPicture* p) { return DrawThinCircleTPicture(p, 30, 30, 20, 1); }},
      {"DrawCircleTPicture", [](TPicture* p) { return DrawCircleTPicture(p, 30, 30, 50, 30, 3, 0, 0, 0, 0, 1); }},
      {"DrawDashedCircleTPicture", [](TPicture* p) {
         const int16_t dashes[] = {6, -3};
         return DrawDashedCircleTPicture(p, 30, 30, 50, 30, 3, 0, 0, 0, 0, dashes, 2, 1);
       }},
      {"FillPolygonTPicture", [&poly](TPicture* p) { return FillPolygonTPicture(p, poly, 6, 1); }},
      {"FillParallelogramTPicture", [&edges](TPicture* p) {
         // Each call hands over a fresh copy, so the second run starts from the same edges even if
         // the painter changes them.
         TPictureSpanEdges e = edges;
         return FillParallelogramTPicture(p, &e, 1);
       }},
      {"ClipAndFillRhombusTPicture", [&edges](TPicture* p) {
         TPictureSpanEdges e = edges;
         return ClipAndFillRhombusTPicture(p, &e, 1);
       }},
  };
  for (const auto& [name, paint] : painters) {
    TPicture* p = AllocTPicture(70, 70);
    // Has to come before recording starts, as this function is itself one of the painters that are
    // refused afterwards.
    ASSERT_EQ(FillRectangleTPicture(p, 10, 10, 12, 12, 1), 1);
    ASSERT_EQ(UndoProtectTPicture(p), 1);
    const PlainPicture before = PlainPicture::fromTPicture(p);
    const std::vector<TPictureSlot> slots(tpSlots(p), tpSlots(p) + p->tilecount);
    // Cleared for each entry, or the error left by the previous painter's refusal would satisfy
    // the check below.
    RasterErrorStatus = 0;
    EXPECT_EQ(paint(p), 0) << name;
    EXPECT_EQ(RasterErrorStatus, kRasterErrUndoOn) << name;
    EXPECT_EQ(std::vector<TPictureSlot>(tpSlots(p), tpSlots(p) + p->tilecount), slots) << name;
    EXPECT_EQ(PlainPicture::fromTPicture(p).firstDifference(before), "") << name;
    EXPECT_EQ(p->undocount, 0) << name;
    ASSERT_EQ(UndoDisableTPicture(p), 1);
    EXPECT_NE(paint(p), 0) << name;
    // Strictly more black than before, so a figure that merely repainted the small rectangle would
    // not pass.
    EXPECT_GT(drawtest::BlackCount(p), before.blackCount()) << name;
    FreeTPicture(p);
  }
}

}  // namespace
