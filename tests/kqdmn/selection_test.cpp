// Adding targets through the drawing manager's selection dialogs (scripted), the two
// remembered identities and the multiple selection's block, and the log-on checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

UI_HANDLE target_list() { return UI_uiapi_FindObjectByWin(dmnwin_context().target, 4); }

// The target lines as "VOL GRP USER DRAWING", read at the line's columns.
std::vector<std::string> target_lines() {
  std::vector<std::string> out;
  UI_HANDLE list = target_list();
  for (int32_t i = 1; i < uiloom_hook_list_count(list); ++i) {
    const std::string l = uiloom_hook_list_line(list, i);
    auto field = [&](std::size_t at, std::size_t n) {
      std::string f = l.size() > at ? l.substr(at, n) : "";
      while (!f.empty() && f.back() == ' ') f.pop_back();
      return f;
    };
    out.push_back(field(4, 7) + " " + field(11, 7) + " " + field(18, 7) + " " + field(25, std::string::npos));
  }
  return out;
}

void answer(int32_t object, const char* typed = nullptr) { uiloom_hook_answer(UI_ANSWER_WINDOW, object, typed); }

// The dialogs' objects: 1 the list, 2 open, 3 up, 4 OK, 5 cancel, 7 add, 8 all.
enum { kList = 1, kOpen = 2, kUp = 3, kOk = 4, kCancel = 5, kAdd = 7, kAll = 8 };

int count_of(const std::string& text) {
  int n = 0;
  for (int32_t at = kq_trace_find(text.c_str(), 0); at >= 0; at = kq_trace_find(text.c_str(), at + 1)) ++n;
  return n;
}

// The drawings of V1 G1 U1 in listing order, read from the store with sqlite3.
std::vector<std::string> u1_drawings(const fs::path& db) {
  std::vector<std::string> out;
  const std::string cmd = "sqlite3 '" + db.string() +
                          "' \"SELECT name FROM drawings WHERE vol_no = 1 AND CAST(grp AS TEXT) = 'G1' AND "
                          "CAST(usr AS TEXT) = 'U1' ORDER BY name\"";
  FILE* p = ::popen(cmd.c_str(), "r");
  char line[256];
  while (p && std::fgets(line, sizeof line, p)) {
    std::string n(line);
    while (!n.empty() && (n.back() == '\n' || n.back() == ' ')) n.pop_back();
    out.push_back("V1 G1 U1 " + n);
  }
  if (p) ::pclose(p);
  return out;
}

}  // namespace

TEST_F(FrontEnd, AddOneStartsFromTheDefaultIdentityThenFromTheLastChoice) {
  answer_logon();
  run([&] {
    kq_trace_clear();
    // Slot A is first filled from the default identity: V1, its first group G1 and
    // that group's first user U1, so the dialog opens on U1's drawings.
    answer(kList, "A2");
    answer(kOk);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 1), 0);
    EXPECT_EQ(target_lines(), std::vector<std::string>{"V1 G1 U1 A2"});
    EXPECT_EQ(count_of("call IDM_idm_startup()"), 1);
    // Up to the groups, into G2 and U3, C1: the choice is stored in slot A.
    for (const char* step : {"", "", "G2", "U3", "C1"}) {
      if (!*step) {
        answer(kUp);
      } else {
        answer(kList, step);
        answer(std::string(step) == "C1" ? kOk : kOpen);
      }
    }
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 1), 0);
    // The next use opens on U3's drawings: C2 is found there at once.
    answer(kList, "C2");
    answer(kOk);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 1), 0);
    EXPECT_EQ(target_lines(), (std::vector<std::string>{"V1 G1 U1 A2", "V1 G2 U3 C1", "V1 G2 U3 C2"}));
    EXPECT_EQ(count_of("call IDM_idm_startup()"), 1);  // the slot is filled once
    // OK without a chosen line keeps the dialog; a cancel adds nothing.
    answer(kOk);
    answer(kCancel);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 1), 0);
    EXPECT_EQ(target_lines().size(), 3u);
    EXPECT_TRUE(traced("VaSetValues(object 6, 520, \"Choose a line first.\")"));
    // Every target added is selected (select all after the add).
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(uiloom_hook_list_selected(target_list(), i), 1);
    EXPECT_EQ(uiloom_hook_list_selected(target_list(), 0), 0);
  });
}

TEST_F(FrontEnd, AddSelectedTakesEveryChosenDrawingAndKeepsItsBlock) {
  ::setenv("KQ_DM_NOW", "1709208000", 1);  // 2024-02-29 12:00 UTC: day 60 of 2024
  answer_logon();
  run([&] {
    const std::vector<std::string> u1 = u1_drawings(root / "kqdm.db");
    ASSERT_EQ(u1.size(), 6u);
    // All of U1's drawings, then up to G2, U3 and C1 as well.
    answer(kAll);
    answer(kAdd);
    answer(kUp);
    answer(kUp);
    answer(kList, "G2");
    answer(kOpen);
    answer(kList, "U3");
    answer(kOpen);
    answer(kList, "C1");
    answer(kOk);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 2), 0);
    std::vector<std::string> want = u1;
    want.push_back("V1 G2 U3 C1");
    std::vector<std::string> got = target_lines();
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got, want);
    const char* count = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().target, 308), UI_AT_TEXT, &count, 0);
    EXPECT_STREQ(count, "7");
    // The block: set up once with the manager's defaults and today's date.
    IDM_SELBLOCK* b = dmnwin_select_block();
    EXPECT_EQ(b->several, 1);
    EXPECT_EQ(b->first_level, 0);
    EXPECT_EQ(b->order, IDM_idm_seldwg_default(2));
    EXPECT_EQ(b->max_chosen, IDM_idm_seldwg_default(17));
    EXPECT_EQ(b->rows, IDM_idm_seldwg_default(18));
    EXPECT_EQ(b->name_width, IDM_idm_seldwg_default(19));
    EXPECT_EQ(b->date_kind, IDM_idm_seldwg_default(23));
    EXPECT_EQ(b->date_from, 2024060);
    EXPECT_EQ(b->date_to, 2024060);
    // Words 4-14 are set again at every use; what the dialog left elsewhere stays.
    b->show_vol = b->show_group = b->show_user = 0;
    b->preselect = 7;
    b->levels = b->own9 = b->show_count = b->show_names = b->date_filter = b->flag_filter = 9;
    b->own24[0] = 77;
    b->date_to = 2023001;
    // Slot B opens where the last choice was: C2 is in U3's list at once.
    answer(kList, "C2");
    answer(kOk);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 2), 0);
    EXPECT_EQ(target_lines().back(), "V1 G2 U3 C2");
    const int32_t shows[] = {b->show_vol, b->show_group, b->show_user, b->preselect, b->levels, b->own9,
                             b->show_count, b->show_names, b->date_filter, b->flag_filter};
    const int32_t reset[] = {1, 1, 1, 0, 3, 0, 1, 1, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(shows[i], reset[i]) << "word " << 4 + i + (i >= 7 ? 1 : 0);
    EXPECT_EQ(b->own24[0], 77);
    EXPECT_EQ(b->date_from, 2024060);
    EXPECT_EQ(b->date_to, 2023001);
    // A cancelled selection adds nothing.
    answer(kCancel);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 2), 0);
    EXPECT_EQ(target_lines().size(), 8u);
  });
  ::unsetenv("KQ_DM_NOW");
}

TEST_F(FrontEnd, TheSelectionsOfferOnlyWhatTheAccountMayList) {
  // GUEST may list V1 only; ADMIN every volume.
  for (const char* account : {"GUEST", "ADMIN"}) {
    SCOPED_TRACE(account);
    SetUp();
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, account);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, std::string(account) == "GUEST" ? "GUEST" : "KQADMIN");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    run([&] {
      kq_trace_clear();
      answer(kUp);
      answer(kUp);
      answer(kUp);
      answer(kCancel);
      ASSERT_EQ(uiloom_hook_activate(ctx().target, 1), 0);
      EXPECT_TRUE(traced("ListAddItems(object 1, \"V1\""));
      EXPECT_EQ(traced("ListAddItems(object 1, \"V2\""), std::string(account) == "ADMIN");
      EXPECT_TRUE(target_lines().empty());
    });
    TearDown();
  }
}

TEST_F(FrontEnd, EveryLogOnEmptiesTheListUnderTheSameParentsAndGeometry) {
  answer_logon();
  run([&] {
    DmnTarget t;
    ASSERT_EQ(dmnwin_target_make("V1", "G1", "", "", &t), 1);
    ASSERT_EQ(dmnwin_targets_add(&t, &ctx()), 1);
    const int32_t placed[4] = {40, 50, 560, 200};
    UI_uiapi_VaSetValues(ctx().main, UI_AT_GEOMETRY_SET, reinterpret_cast<intptr_t>(placed), 0);
    kq_trace_clear();
    answer_logon();
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 27), 0);
    // Only the heading is left; the target window was built by the first log-on only.
    EXPECT_EQ(uiloom_hook_list_count(target_list()), 1);
    EXPECT_EQ(count_of("InitWindow(window 2)"), 0);
    EXPECT_TRUE(uiloom_hook_mapped(ctx().main) && uiloom_hook_mapped(ctx().target));
    // The geometry written back is the one read before the log-on.
    EXPECT_TRUE(traced("VaSetValues(window 1, 519, 40,50,560,200)"));
    int32_t now[4] = {};
    UI_uiapi_VaGetValues(ctx().main, UI_AT_GEOMETRY, now, 0);
    EXPECT_EQ(std::vector<int32_t>(now, now + 4), std::vector<int32_t>(placed, placed + 4));
    // The parents of the manager's dialogs: push(main), pop, push(-1), the log-on,
    // pop, push(main).
    std::vector<std::string> stack;
    for (int32_t i = 0; i < kq_trace_count(); ++i) {
      const std::string l = kq_trace_line(i);
      if (l.find("MKQD_mkqd_parwin_") != std::string::npos || l.find("MKQD_mkqd_logon") != std::string::npos)
        stack.push_back(l.substr(l.find("MKQD_")));
    }
    EXPECT_EQ(stack, (std::vector<std::string>{"MKQD_mkqd_parwin_push(window)", "MKQD_mkqd_parwin_pop()",
                                               "MKQD_mkqd_parwin_push(-1)", "MKQD_mkqd_logon() -> 1",
                                               "MKQD_mkqd_parwin_pop()", "MKQD_mkqd_parwin_push(window)"}));
  });
  // The password is in no trace line and in no file the run made in the product
  // folder (the store's description, the run's input, documents it).
  for (int32_t i = 0; i < kq_trace_count(); ++i) EXPECT_EQ(std::strstr(kq_trace_line(i), "KQADMIN"), nullptr);
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path() == root / "dm" / "example.kqdm") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("KQADMIN"), std::string::npos) << e.path();
  }
}

// A log-on that is refused and then cancelled, or cancelled at once, ends the process
// with a status that is not 0, so a caller can tell it from a normal exit.
TEST_F(FrontEnd, AFailedLogOnEndsTheProcessWithANonZeroStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool wrong_first : {true, false}) {
    SCOPED_TRACE(wrong_first ? "wrong password, then cancel" : "cancel");
    EXPECT_EXIT(
        {
          if (wrong_first) {
            uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "ADMIN");
            uiloom_hook_answer(UI_ANSWER_WINDOW, 2, "WRONG");
            uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
          }
          uiloom_hook_answer(UI_ANSWER_WINDOW, 4, nullptr);  // cancel
          bool ran = false;
          run([&] { ran = true; });
          std::exit(ran ? 0 : 9);
        },
        ::testing::ExitedWithCode(kDmnLogonFailedStatus), "");
  }
}

// In the multiple selection, All counts what it chooses at once ("Chosen:"), and Add
// takes a whole user, group or volume as one target, as the help promises.
TEST_F(FrontEnd, AllIsCountedAndAWholeUserGroupOrVolumeCanBeChosen) {
  answer_logon();
  run([&] {
    const std::vector<std::string> u1 = u1_drawings(root / "kqdm.db");
    answer(kAll);
    answer(kCancel);
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 2), 0);
    EXPECT_TRUE(traced("VaSetValues(object 9, 520, \"" + std::to_string(u1.size()) + "\""));
    // Up to U1's level: U2 as a whole; up again: G2 as a whole.
    answer(kUp);
    answer(kList, "U2");
    answer(kAdd);
    answer(kUp);
    answer(kList, "G2");
    answer(kAdd);
    answer(kOk);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 2), 0);
    EXPECT_EQ(target_lines(), (std::vector<std::string>{"V1 G1 U2 *", "V1 G2 * *"}));
    // The whole user stands for its drawings: the list walks them.
    DmnContext& c = ctx();
    IDM_LIST list{};
    ASSERT_EQ(dmnwin_collect(1, &list, &c), 0);
    EXPECT_EQ(list.count, 2);  // U2 has none; G2 holds C1 and C2
    IDM_idm_idmmem_free(&list);
  });
}
