// The target list and the drawing walks over the bundled example store: V1 holds
// G1 (U1 with six drawings, U2 with none) and G2 (U3 with C1 and C2); V2 holds G9.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/fail.h"
#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;

namespace {

using Ids = std::array<const char*, 4>;

UI_HANDLE target_list() { return UI_uiapi_FindObjectByWin(dmnwin_context().target, 4); }

// Empties the list (heading only) and adds the targets.
void set_targets(const std::vector<Ids>& targets, int32_t entries = 0) {
  DmnContext& c = dmnwin_context();
  UI_uiapi_ListDeleteItems(target_list(), 0, 0, 0);
  dmnwin_targets_count_add(0, &c);
  dmnwin_targets_header(&c);
  for (const Ids& t : targets) {
    DmnTarget rec;
    ASSERT_EQ(dmnwin_target_make(t[0], t[1], t[2], t[3], &rec), 1);
    rec.count = entries;
    ASSERT_EQ(dmnwin_targets_add(&rec, &c), 1);
  }
}

// The listed drawings as "GRP,USER:NAME".
std::vector<std::string> names_of(const IDM_LIST& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.count; ++i) {
    const char* e = static_cast<const char*>(list.entries) + 232 * static_cast<std::size_t>(i);
    std::string g = IDM_idm_idmmodel_getGroup(2, e), u = IDM_idm_idmmodel_getUser(2, e);
    std::string name = IDM_idm_idmmodel_getModelname(2, e);
    while (!name.empty() && name.back() == ' ') name.pop_back();  // the store's fixed form
    out.push_back(g + "," + u + ":" + name);
  }
  return out;
}

// The drawings the store holds for a volume, group and user pattern, in the order of
// group, user and name: the store itself read with the sqlite3 program.
std::vector<std::string> store_names(const std::string& db, const std::string& where) {
  std::string cmd = "sqlite3 -separator '|' '" + db +
                    "' \"SELECT grp, usr, name FROM drawings WHERE vol_no = 1" + where +
                    " ORDER BY grp, usr, name\"";
  std::vector<std::string> out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n')) l.pop_back();
    std::size_t a = l.find('|'), b = l.find('|', a + 1);
    std::string name = l.substr(b + 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    out.push_back(l.substr(0, a) + "," + l.substr(a + 1, b - a - 1) + ":" + name);
  }
  ::pclose(p);
  return out;
}

bool shown(const char* text) {
  for (int32_t at = kq_trace_find("MessageDialog(", 0); at >= 0; at = kq_trace_find("MessageDialog(", at + 1))
    if (std::strstr(kq_trace_line(at), text)) return true;
  return false;
}

}  // namespace

TEST_F(FrontEnd, WalksDeliverTheDrawingsEachTargetStandsFor) {
  answer_logon();
  run([&] {
    const std::string db = (root / "kqdm.db").string();
    const std::vector<std::string> all = store_names(db, "");
    const std::vector<std::string> g1 = store_names(db, " AND CAST(grp AS TEXT) = 'G1'");
    const std::vector<std::string> u3 = store_names(db, " AND CAST(grp AS TEXT) = 'G2'");
    ASSERT_EQ(all.size(), 8u);
    struct Case {
      const char* name;
      std::vector<Ids> targets;
      std::vector<std::string> want;  // empty: none, string 188 and -1
    } cases[] = {
        {"volume", {{"V1", "", "", ""}}, all},
        {"group", {{"V1", "G1", "", ""}}, g1},
        {"user without drawings", {{"V1", "G1", "U2", ""}}, {}},
        {"named drawing not in the store", {{"V1", "G1", "U1", "D9"}}, {"G1,U1:D9"}},
        {"unknown volume passed over", {{"ZZ", "", "", ""}, {"V1", "G2", "", ""}}, u3},
        {"every drawing of the user for *", {{"V1", "G1", "U1", "*"}}, g1},
        {"group * walks every group", {{"V1", "*", "", ""}}, all},
        {"targets in order", {{"V1", "G2", "U3", "C2"}, {"V1", "G1", "U1", "A1"}}, {"G2,U3:C2", "G1,U1:A1"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      set_targets(c.targets);
      kq_trace_clear();
      IDM_LIST list{};
      const int32_t r = dmnwin_collect(1, &list, &ctx());
      EXPECT_EQ(r, c.want.empty() ? -1 : 0);
      EXPECT_EQ(names_of(list), c.want);
      EXPECT_EQ(shown(str(188)), c.want.empty());
      IDM_idm_idmmem_free(&list);
    }
    // A named drawing is taken as it stands: no listing is asked for it, so an armed
    // failure of the listing stays unused; in the listed mode the listing decides.
    set_targets({{"V1", "G1", "U1", "D9"}});
    kq_fail_next("IDM_idm_model_listg", 143);
    IDM_LIST list{};
    EXPECT_EQ(dmnwin_collect(1, &list, &ctx()), 0);
    EXPECT_EQ(kq_fail_pending(), 1);
    kq_fail_clear();
    IDM_idm_idmmem_free(&list);
    kq_trace_clear();
    EXPECT_EQ(dmnwin_collect_listed(&list, &ctx()), 0);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_TRUE(shown(str(188)));
    set_targets({{"V1", "G1", "U1", "A2"}});
    EXPECT_EQ(dmnwin_collect_listed(&list, &ctx()), 1);
    EXPECT_EQ(names_of(list), std::vector<std::string>{"G1,U1:A2"});
    IDM_idm_idmmem_free(&list);
    // Mode 2: the targets themselves, in order, as patterns.
    set_targets({{"V1", "G2", "", ""}, {"V2", "*", "", ""}, {"ZZ", "G1", "U1", "A1"}});
    EXPECT_EQ(dmnwin_collect(2, &list, &ctx()), 0);
    ASSERT_EQ(list.count, 3);
    const char* e = static_cast<const char*>(list.entries);
    EXPECT_EQ(IDM_idm_idmmodel_getVol(2, e), 1);
    EXPECT_STREQ(IDM_idm_idmmodel_getGroup(2, e), "G2");
    EXPECT_EQ(IDM_idm_idmmodel_getVol(2, e + 232), 2);
    EXPECT_STREQ(IDM_idm_idmmodel_getGroup(2, e + 232), "");
    EXPECT_EQ(IDM_idm_idmmodel_getVol(2, e + 464), 0);
    EXPECT_STREQ(IDM_idm_idmmodel_getModelname(2, e + 464), "A1");
    IDM_idm_idmmem_free(&list);
  });
}

TEST_F(FrontEnd, WalkFailuresStopSkipOrDeliverAsTheirCodeSays) {
  answer_logon();
  run([&] {
    const std::string db = (root / "kqdm.db").string();
    const std::vector<std::string> u1 = store_names(db, " AND CAST(grp AS TEXT) = 'G1' AND CAST(usr AS TEXT) = 'U1'");
    const std::vector<std::string> g2 = store_names(db, " AND CAST(grp AS TEXT) = 'G2'");
    struct Case {
      const char* name;
      std::vector<Ids> targets;
      std::vector<std::pair<const char*, int32_t>> armed;
      std::vector<std::string> want;
    } cases[] = {
        // 143 on the second page stops the whole walk, the first drawing kept.
        {"stop", {{"V1", "G1", "U1", ""}, {"V1", "G2", "", ""}},
         {{"IDM_idm_model_listg", 1}, {"IDM_idm_model_listg", 143}}, {u1[0]}},
        // 217 on the last entry still delivers it; the closed listing is never read
        // again, so nothing comes twice.
        {"warning", {{"V1", "G2", "U3", ""}, {"V1", "G2", "U3", "C1"}},
         {{"IDM_idm_model_listg", 1}, {"IDM_idm_model_listg", 217}}, {g2[0], g2[1], "G2,U3:C1"}},
        // A user list that fails skips its group only.
        {"user list", {{"V1", "", "", ""}}, {{"IDM_idm_user_list", 185}}, g2},
        // A failing group list skips its target only.
        {"group list", {{"V1", "", "", ""}, {"V1", "G2", "U3", "C2"}}, {{"IDM_idm_group_list", 185}}, {"G2,U3:C2"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      set_targets(c.targets);
      for (const auto& [fn, code] : c.armed) kq_fail_next(fn, code);
      IDM_LIST list{};
      EXPECT_EQ(dmnwin_collect(1, &list, &ctx()), 0);
      EXPECT_EQ(names_of(list), c.want);
      EXPECT_EQ(kq_fail_pending(), 0);
      kq_fail_clear();
      IDM_idm_idmmem_free(&list);
    }
    // A list that cannot grow is freed and the collection ends; the next one starts over.
    set_targets({{"V1", "G2", "", ""}});
    kq_fail_next("IDM_idm_idmmem_reallocate", 0);
    IDM_LIST list{};
    IDM_idm_idmmem_init(&list, 2);
    EXPECT_EQ(dmnwin_collect(1, &list, &ctx()), -1);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.count, 0);
    kq_fail_clear();
    EXPECT_EQ(dmnwin_collect(1, &list, &ctx()), 0);
    EXPECT_EQ(names_of(list), g2);
    IDM_idm_idmmem_free(&list);
    kq_fail_next("IDM_idm_idmmem_reallocate", 0);
    EXPECT_EQ(dmnwin_collect(2, &list, &ctx()), -1);
    EXPECT_EQ(list.entries, nullptr);
    kq_fail_clear();
  });
}

TEST_F(FrontEnd, TargetLinesCountAndRemoval) {
  answer_logon();
  run([&] {
    UI_HANDLE list = target_list();
    auto sensitive = [](int n) {
      int32_t s = -1;
      UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().target, n), UI_AT_SENSITIVE, &s, 0);
      return s;
    };
    auto count_text = [] {
      const char* t = nullptr;
      UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().target, 308), UI_AT_TEXT, &t, 0);
      return std::string(t ? t : "");
    };
    // Lines: 66 characters, fields at 4, 11, 18 and 25, "*" for what is absent,
    // "(W)" for a target with request entries.
    struct Case {
      Ids ids;
      int32_t entries;
      const char* fields[5];
    } cases[] = {
        {{"V1", "G1", "U1", "DRAW1"}, 0, {"", "V1", "G1", "U1", "DRAW1"}},
        {{"V1", "", "", ""}, 0, {"", "V1", "*", "*", "*"}},
        {{"V2", "*", "", "*X"}, 3, {"(W)", "V2", "*", "*", "*"}},
        {{"ZZ", "G1", "", ""}, 0, {"", "*", "G1", "*", "*"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.ids[0]);
      set_targets({c.ids}, c.entries);
      const std::string line = uiloom_hook_list_line(list, 1);
      std::string want(66, ' ');
      const std::size_t at[5] = {0, 4, 11, 18, 25};
      for (int i = 0; i < 5; ++i) want.replace(at[i], std::strlen(c.fields[i]), c.fields[i]);
      EXPECT_EQ(line, want);
    }
    // Identity texts too long for their fields are refused, never cut into another name.
    DmnTarget t;
    EXPECT_EQ(dmnwin_target_make("V1", "G1", "U1", "A-DRAWING-NAME-OF-21C", &t), 0);
    EXPECT_EQ(dmnwin_target_make("V1", "GROUP", "", "", &t), 0);
    // Count and buttons.
    set_targets({{"V1", "G1", "", ""}, {"V1", "G2", "", ""}, {"V2", "", "", ""}});
    EXPECT_EQ(count_text(), "3");
    EXPECT_EQ(sensitive(5), 1);
    EXPECT_EQ(sensitive(6), 1);
    const int32_t picked[2] = {1, 3};
    ASSERT_EQ(uiloom_hook_select(ctx().target, 4, picked, 2), 0);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 5), 0);
    EXPECT_EQ(count_text(), "1");
    ASSERT_EQ(uiloom_hook_list_count(list), 2);
    EXPECT_EQ(std::string(uiloom_hook_list_line(list, 1)).substr(11, 2), "G2");
    DmnTarget got;
    EXPECT_EQ(dmnwin_targets_get(1, &got, &ctx()), 1);
    EXPECT_STREQ(got.group, "G2");
    EXPECT_EQ(dmnwin_targets_get(2, &got, &ctx()), 0);
    EXPECT_EQ(dmnwin_targets_get(0, &got, &ctx()), 0);  // the heading carries no target
    // Removing the last line moves the position to the new last line.
    set_targets({{"V1", "G1", "", ""}, {"V1", "G2", "", ""}, {"V2", "", "", ""}});
    ASSERT_EQ(dmnwin_targets_remove_at(3, &ctx()), 1);
    kq_trace_clear();
    ASSERT_EQ(UI_uiapi_ListDeleteItems(list, 1, 2, 0), 0);
    EXPECT_TRUE(traced("ListDeleteItems(object 4, line 2)"));
    set_targets({{"V1", "G2", "", ""}});
    // The heading is never removed, not by position and not by select all.
    EXPECT_EQ(dmnwin_targets_remove_at(0, &ctx()), 0);
    dmnwin_targets_select_all(&ctx());
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 5), 0);
    EXPECT_EQ(count_text(), "0");
    EXPECT_EQ(uiloom_hook_list_count(list), 1);
    EXPECT_EQ(sensitive(5), 0);
    EXPECT_EQ(sensitive(6), 0);
    // Clear: on an empty list string 128; answered no keeps, yes empties.
    kq_trace_clear();
    dmnwin_targets_clear(0, nullptr, &ctx());
    EXPECT_TRUE(shown(str(128)));
    set_targets({{"V1", "", "", ""}, {"V2", "", "", ""}});
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_NO, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 6), 0);
    EXPECT_EQ(count_text(), "2");
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().target, 6), 0);
    EXPECT_EQ(count_text(), "0");
    ASSERT_EQ(uiloom_hook_list_count(list), 1);
    EXPECT_EQ(std::string(uiloom_hook_list_line(list, 0)).substr(4, 3), "Vol");
    // Lines left at the end are freed with the list (LeakSanitizer checks).
    set_targets({{"V1", "", "", ""}});
  });
}

// Window > Clear targets (main-window item 10) does what the target window's Clear does,
// with its question: string 128 on an empty list, question 304 otherwise.
TEST_F(FrontEnd, TheMainWindowsClearTargetsAsksAndClearsTheTargetList) {
  answer_logon();
  run([&] {
    set_targets({{"V1", "G1", "", ""}, {"V2", "", "", ""}});
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_NO, nullptr);
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 10), 0);
    EXPECT_TRUE(shown(str(304)));
    EXPECT_EQ(uiloom_hook_list_count(target_list()), 3);
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 10), 0);
    EXPECT_EQ(uiloom_hook_list_count(target_list()), 1);
    EXPECT_EQ(dmnwin_targets_empty(&ctx()), 1);
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 10), 0);
    EXPECT_TRUE(shown(str(128)));
    EXPECT_EQ(uiloom_hook_answers_left(), 0);
  });
}
