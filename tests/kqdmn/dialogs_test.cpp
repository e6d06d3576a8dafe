// The small faults of the manager's dialogs as a person meets them: Return in the
// log-on, texts cut off, labels that say the same, counts left from the last use, the
// title of a file import.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os/trace.h"
#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;

namespace {

void window_answer(int32_t object, const char* typed = nullptr) { uiloom_hook_answer(UI_ANSWER_WINDOW, object, typed); }

// The first instance of a window numbered n that the toolkit holds (mkqd.res windows
// have numbers the front end's file does not use).
UI_HANDLE window_numbered(int32_t n, UI_HANDLE not_this = 0) {
  for (UI_HANDLE w = UI_uiapi_GetNextWin(0); w; w = UI_uiapi_GetNextWin(w))
    if (uiloom_hook_window_number(w) == n && w != not_this) return w;
  return 0;
}

std::string text_of(UI_HANDLE object) {
  const char* t = nullptr;
  UI_uiapi_VaGetValues(object, UI_AT_TEXT, &t, 0);
  return t ? t : "";
}

bool nothing_cut_off() {
  for (int32_t i = 0; i < kq_trace_count(); ++i)
    if (std::strstr(kq_trace_line(i), "text cut off")) {
      ADD_FAILURE() << kq_trace_line(i);
      return false;
    }
  return true;
}

}  // namespace

TEST_F(FrontEnd, ReturnInTheLogOnPressesOkAndItsReasonsShowWhole) {
  // A wrong password first (the reason shows), then the right one ended by Return;
  // the click on OK queued last is not needed.
  window_answer(1, "ADMIN");
  window_answer(2, "WRONG");
  window_answer(3);
  window_answer(2, "KQADMIN");
  window_answer(2, "\n");
  window_answer(3);
  run([&] {
    EXPECT_TRUE(traced("type window 1 object 2: Return"));
    EXPECT_EQ(uiloom_hook_answers_left(), 1) << "Return did not press OK";
    EXPECT_TRUE(uiloom_hook_mapped(ctx().main));
    EXPECT_TRUE(nothing_cut_off());
    uiloom_hook_scripted(0);
    uiloom_hook_scripted(1);
  });
}

TEST_F(FrontEnd, PasswordDialogLabelsItsTwoFieldsApartAndShowsItsReasonWhole) {
  answer_logon();
  run([&] {
    DmnTarget t;
    ASSERT_EQ(dmnwin_target_make("V1", "G1", "U1", "A1", &t), 1);
    ASSERT_EQ(dmnwin_targets_add(&t, &ctx()), 1);
    kq_trace_clear();
    window_answer(1, "SECRET");
    window_answer(2, "SECRXT");
    window_answer(3);
    window_answer(4);  // cancel
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 35), 0);
    ASSERT_TRUE(traced("VaSetValues(object 8, 520, \"The two passwords differ"));
    EXPECT_TRUE(nothing_cut_off());
    const UI_HANDLE w = window_numbered(7);
    ASSERT_NE(w, 0);
    EXPECT_NE(text_of(UI_uiapi_FindObjectByWin(w, 11)), text_of(UI_uiapi_FindObjectByWin(w, 12)));
  });
}

TEST_F(FrontEnd, TheMultipleSelectionStartsEachUseWithNothingChosen) {
  answer_logon();
  run([&] {
    window_answer(8);  // all of the user's drawings
    window_answer(7);  // add
    window_answer(4);  // OK
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 2), 0);
    ASSERT_TRUE(traced("VaSetValues(object 9, 520, \"6\")"));
    kq_trace_clear();
    window_answer(5);  // cancel at once
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 2), 0);
    EXPECT_TRUE(traced("VaSetValues(object 9, 520, \"0\")"));
  });
}

TEST_F(FrontEnd, AFileTakenInIsNotTitledAsACopy) {
  answer_logon();
  run([&] {
    // One operating-system file into the manager (object 55): the file, then the
    // destination dialog (mkqd.res window 5), cancelled.
    uiloom_hook_answer(UI_ANSWER_FILE, 0, (root / "nothing.dwg").c_str());
    window_answer(3);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 55), 0);
    EXPECT_TRUE(traced("VaSetValues(window 5, 520, \"Take the files into\")"));
    EXPECT_FALSE(traced("VaSetValues(window 5, 520, \"Copy to\")"));
  });
}
