// Drawing windows: the user's click into another window arrives as an end key of event
// type -4 and moves the focus; the model-window record names the active window in word
// 75; the active page call brings the focus back; the active-window change makes the
// window's model the active model; a window not open changes nothing.
#include <gtest/gtest.h>

#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class DrawingWindows : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    kq_dialogue_reset();
  }
  void TearDown() override {
    kq_dialogue_reset();
    ModelTest::TearDown();
  }
};

TEST_F(DrawingWindows, FocusComesAsKindSixEventMinusFourAndReturns) {
  int32_t a = open_model(), b = open_model();
  C_mltmi_miactv(a);
  ASSERT_EQ(kq_dwm_open(3, a), 0);
  ASSERT_EQ(kq_dwm_open(7, b), 0);
  EXPECT_EQ(kq_dwm_active(), 3) << "the first window opened is active";
  kq_mwh_record start{};
  ASSERT_EQ(DWM_mwh_QueryModelInfo(start.w), 0);
  EXPECT_EQ(start.w[KQ_MWH_WINDOW], 3);
  EXPECT_EQ(start.w[0], a);

  // A click into a window not open is dropped; one into window 7 arrives; a plain end
  // key has event type 0.
  kq_dwm_focus(9);
  kq_dwm_focus(7);
  int32_t rec[4];
  ASSERT_EQ(DLM_attn_attn(0, rec), KQ_ATTN_FKEY);
  EXPECT_EQ(DLM_attn_fkevtype(), -4);
  EXPECT_EQ(kq_dwm_active(), 7);
  kq_mwh_record now{};
  DWM_mwh_QueryModelInfo(now.w);
  EXPECT_EQ(now.w[KQ_MWH_WINDOW], 7);
  EXPECT_EQ(now.w[0], b);
  EXPECT_EQ(MD.active, a) << "the model follows only on the change call";
  int32_t changes = kq_dwm_changes();
  C_mdlut_ChgActive(0);
  EXPECT_EQ(kq_dwm_changes(), changes + 1);
  EXPECT_EQ(MD.active, b);
  EXPECT_EQ(MD.current, b);

  // A group collected in model a is now of another model.
  const int32_t e[2] = {a, 1};
  ASSERT_EQ(C_group_addtmp(e), 0);
  int32_t state = 0;
  C_group_chktmp(&state);
  EXPECT_EQ(state, 2);

  // The focus goes back to the start window's record.
  EXPECT_EQ(DWM_mwh_SetFKFlag(2), 0);
  EXPECT_EQ(kq_dwm_fkflag(), 2);
  EXPECT_EQ(DWM_mwh_ActivePage(start), 0);
  EXPECT_EQ(DWM_mwh_SetFKFlag(1), 0);
  EXPECT_EQ(DWM_mwh_SetFKFlag(5), 1);
  EXPECT_EQ(kq_dwm_fkflag(), 1);
  DWM_mwh_ChangeActive();
  EXPECT_EQ(MD.active, a);
  C_group_chktmp(&state);
  EXPECT_EQ(state, 1);
  C_group_cltmplst();

  kq_attention end{};
  end.kind = KQ_ATTN_FKEY;
  kq_attn_push(&end);
  ASSERT_EQ(DLM_attn_attn(0, rec), KQ_ATTN_FKEY);
  EXPECT_EQ(DLM_attn_fkevtype(), 0);
  EXPECT_EQ(kq_dwm_active(), 3);
}

TEST_F(DrawingWindows, NoWindowOrAClosedOneChangesNothing) {
  int32_t a = open_model();
  C_mltmi_miactv(a);
  kq_mwh_record r{};
  r.w[KQ_MWH_WINDOW] = 5;
  int32_t words[KQ_MWH_WORDS];
  for (int32_t& w : words) w = -1;
  EXPECT_EQ(DWM_mwh_QueryModelInfo(words), 1);
  for (int32_t w : words) ASSERT_EQ(w, 0) << "no window: the record is zeroed";
  EXPECT_EQ(DWM_mwh_QueryModelInfo(nullptr), 1);
  EXPECT_EQ(DWM_mwh_ActivePage(r), 1);
  DWM_mwh_ChangeActive();  // no window: the active model stays
  EXPECT_EQ(MD.active, a);

  ASSERT_EQ(kq_dwm_open(5, a), 0);
  ASSERT_EQ(kq_dwm_open(6, a), 0);
  EXPECT_EQ(kq_dwm_open(0, a), 1);
  EXPECT_EQ(kq_dwm_close(5), 0);
  EXPECT_EQ(kq_dwm_active(), 6) << "closing the active window activates another";
  EXPECT_EQ(DWM_mwh_ActivePage(r), 1);
  EXPECT_EQ(kq_dwm_active(), 6);
  EXPECT_EQ(kq_dwm_close(5), 1);
}

}  // namespace
