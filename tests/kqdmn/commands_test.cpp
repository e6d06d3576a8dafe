// The drawing-manager commands of the main window: the dispatch table, and the
// commands the manager offers doing their work on the store (checked with sqlite3).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

using Ids = std::array<const char*, 4>;

void set_targets(const std::vector<Ids>& targets) {
  DmnContext& c = dmnwin_context();
  UI_uiapi_ListDeleteItems(UI_uiapi_FindObjectByWin(c.target, 4), 0, 0, 0);
  dmnwin_targets_count_add(0, &c);
  dmnwin_targets_header(&c);
  for (const Ids& t : targets) {
    DmnTarget rec;
    ASSERT_EQ(dmnwin_target_make(t[0], t[1], t[2], t[3], &rec), 1);
    ASSERT_EQ(dmnwin_targets_add(&rec, &c), 1);
  }
}

std::string sql(const fs::path& db, const std::string& q) {
  std::string out;
  FILE* p = ::popen(("sqlite3 '" + db.string() + "' \"" + q + "\"").c_str(), "r");
  char buf[512];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  if (p) ::pclose(p);
  return out;
}

// The report the latest result window shows ("" when none is shown).
std::string report() {
  UI_HANDLE w = dmnwin_context().result;
  if (!w || !uiloom_hook_mapped(w)) return "";
  const char* t = nullptr;
  UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(w, 1), UI_AT_FIELD_TEXT, &t, 0);
  return t ? t : "";
}

// The flags dialog (mkqd.res window 4): 1 read-write, 2 read only, 3 locked, 4 OK, 5 cancel.
void answer_flags(int32_t radio) {
  if (radio) uiloom_hook_answer(UI_ANSWER_WINDOW, radio, nullptr);
  uiloom_hook_answer(UI_ANSWER_WINDOW, 4, nullptr);
}

}  // namespace

TEST(CommandTable, EachObjectHasItsListAndTitle) {
  struct Row {
    int32_t object, list, title;
  } const rows[] = {{4, 1, 74},   {5, 1, 76},   {12, 1, 296}, {13, 0, 296}, {17, 1, 277}, {24, 1, 279},
                    {25, 1, 302}, {26, 1, 287}, {29, 2, 286}, {30, 2, 288}, {31, 2, 289}, {32, 1, 290},
                    {34, 1, 291}, {35, 1, 292}, {49, 1, 234}, {54, 1, 296}, {55, 0, 296}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    const DmnCommand* c = dmnwin_command_of(r.object);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->list, r.list);
    EXPECT_EQ(c->title, r.title);
  }
  for (int32_t other : {0, 1, 11, 27, 33, 56}) EXPECT_EQ(dmnwin_command_of(other), nullptr) << other;
}

TEST_F(FrontEnd, FlagsDeleteAndListWorkOnTheStoreAndReportEachDrawing) {
  description += "fault V1 A2 120 1\n";  // the device of A2 is not ready once
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    // An empty target list: string 128 and no result window.
    set_targets({});
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 32), 0);
    const int32_t shown = kq_trace_find("MessageDialog(", 0);
    ASSERT_GE(shown, 0);
    EXPECT_NE(std::strstr(kq_trace_line(shown), str(128)), nullptr);
    EXPECT_EQ(ctx().result, 0);
    // Flags: read only chosen in the dialog; A2's device fails, the run goes on.
    set_targets({{"V1", "G1", "U1", "A1"}, {"V1", "G1", "U1", "A2"}, {"V1", "G1", "U1", "B1"}});
    answer_flags(2);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 32), 0);
    EXPECT_EQ(report(),
              "V1  :G1  ,U1    :A1  done\n"
              "V1  :G1  ,U1    :A2  not done: the device is not ready\n"
              "V1  :G1  ,U1    :B1  done");
    EXPECT_EQ(sql(db, "SELECT rtrim(CAST(name AS TEXT)) || '=' || protect FROM drawings WHERE CAST(usr AS TEXT) = "
                      "'U1' AND rtrim(CAST(name AS TEXT)) IN ('A1','A2','B1') ORDER BY name"),
              "A1=3\nA2=1\nB1=3\n");
    // The dialog wrote its choice into the block: the next flags starts from it.
    EXPECT_EQ(dmnwin_command_blocks()->flags.flag, 3);
    answer_flags(0);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 32), 0);
    EXPECT_NE(report().find("V1  :G1  ,U1    :A2  done"), std::string::npos) << report();
    EXPECT_NE(report().find("V1  :G1  ,U1    :A1  not done: it is so already"), std::string::npos) << report();
    // A cancelled dialog changes nothing and shows no report.
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 5, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 32), 0);
    EXPECT_EQ(report(), "");
    EXPECT_EQ(sql(db, "SELECT count(*) FROM drawings WHERE protect = 3"), "4\n");  // A1, A2, B1 and C2
    // Delete: C1 goes, read-only C2 and B1 and locked SAFE1 stay.
    set_targets({{"V1", "G2", "U3", ""}, {"V1", "G1", "U1", "SAFE1"}, {"V1", "G1", "U1", "B1"}});
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);  // delete's question
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 24), 0);
    EXPECT_EQ(report(),
              "V1  :G2  ,U3    :C1  done\n"
              "V1  :G2  ,U3    :C2  not done: the drawing is read only\n"
              "V1  :G1  ,U1    :SAFE1  not done: the drawing is locked\n"
              "V1  :G1  ,U1    :B1  not done: the drawing is read only");
    EXPECT_EQ(sql(db, "SELECT rtrim(CAST(name AS TEXT)) FROM drawings WHERE rtrim(CAST(name AS TEXT)) IN "
                      "('C1','C2','SAFE1','B1') ORDER BY name"),
              "B1\nC2\nSAFE1\n");
    // List: the targets' patterns, every drawing of G2 and the A drawings of U1.
    set_targets({{"V1", "G2", "", ""}, {"V1", "G1", "U1", "A*"}});
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 29), 0);
    EXPECT_EQ(report(),
              "V1  :G2  ,U3    :C2\n"
              "V1  :G1  ,U1    :A1\n"
              "V1  :G1  ,U1    :A2");
    // Every report file is gone: the private folder holds nothing.
    char name[kDmnPathMax];
    ASSERT_EQ(dmnwin_temp_name(name, sizeof name), 1);
    EXPECT_TRUE(fs::is_empty(fs::path(name).parent_path()));
  });
}

TEST_F(FrontEnd, AnAccountWithoutTheRightIsRefusedAndNothingChanges) {
  uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "GUEST");
  uiloom_hook_answer(UI_ANSWER_WINDOW, 2, "GUEST");
  uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
  run([&] {
    const fs::path db = root / "kqdm.db";
    const std::string before = sql(db, "SELECT * FROM drawings ORDER BY dwg_id");
    set_targets({{"V1", "G1", "U1", "A1"}, {"V1", "G2", "U3", "C1"}});
    answer_flags(2);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 32), 0);
    EXPECT_EQ(report(),
              "V1  :G1  ,U1    :A1  not done: the account has no right to it\n"
              "V1  :G2  ,U3    :C1  not done: the account has no right to it");
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);  // delete's question
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 24), 0);
    EXPECT_NE(report().find("C1  not done: the account has no right to it"), std::string::npos) << report();
    EXPECT_EQ(sql(db, "SELECT * FROM drawings ORDER BY dwg_id"), before);
  });
}

TEST_F(FrontEnd, CopyAndMoveCarryTheDrawingFileAndAMoveRemovesTheSourceAfterTheCopy) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    auto id_of = [&](const char* user, const char* name) {
      return sql(db, std::string("SELECT dwg_id FROM drawings WHERE CAST(usr AS TEXT) = '") + user +
                         "' AND rtrim(CAST(name AS TEXT)) = '" + name + "'");
    };
    auto file_of = [&](const std::string& id) {
      char n[32];
      std::snprintf(n, sizeof n, "D%08d.DWG", std::atoi(id.c_str()));
      return root / "volumes" / "v1" / n;
    };
    const std::string a1 = id_of("U1", "A1");
    ASSERT_FALSE(a1.empty());
    ASSERT_TRUE(fs::exists(file_of(a1)));
    // The destination dialog (mkqd.res window 5): 1 the field, 2 OK, 3 cancel. A text
    // that names no user keeps the dialog open.
    set_targets({{"V1", "G1", "U1", "A1"}, {"V1", "G1", "U1", "B1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "V9:XX,YY");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "V1:G1,U2");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 17), 0);
    EXPECT_TRUE(traced("VaSetValues(object 4, 520, \"The destination is not a volume"));
    EXPECT_EQ(report(), "V1  :G1  ,U1    :A1  done\nV1  :G1  ,U1    :B1  done");
    const std::string copy = id_of("U2", "A1");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(std::system(("cmp -s '" + file_of(a1).string() + "' '" + file_of(copy).string() + "'").c_str()), 0);
    EXPECT_FALSE(id_of("U1", "A1").empty());  // a copy keeps its source
    // Again: the names are there already; the dialog starts from the last destination.
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 17), 0);
    EXPECT_TRUE(traced("VaSetValues(object 1, 1793, \"V1:G1,U2\")"));
    EXPECT_NE(report().find("A1  not done: a drawing of that name is there already"), std::string::npos) << report();
    // Move U2's A1 to G2,U3: the file goes with it, the source row and file are gone.
    set_targets({{"V1", "G1", "U2", "A1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "V1:G2,U3");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 25), 0);
    EXPECT_EQ(report(), "V1  :G1  ,U2    :A1  done");
    const std::string moved = id_of("U3", "A1");
    ASSERT_FALSE(moved.empty());
    EXPECT_TRUE(id_of("U2", "A1").empty());
    EXPECT_FALSE(fs::exists(file_of(copy)));
    EXPECT_EQ(std::system(("cmp -s '" + file_of(a1).string() + "' '" + file_of(moved).string() + "'").c_str()), 0);
    // A read-only drawing is copied but never moved.
    set_targets({{"V1", "G2", "U3", "C2"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "V1:G1,U2");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 25), 0);
    EXPECT_EQ(report(), "V1  :G2  ,U3    :C2  not done: the drawing is read only");
    EXPECT_FALSE(id_of("U3", "C2").empty());
    EXPECT_TRUE(id_of("U2", "C2").empty());
    // Cancel runs nothing.
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 17), 0);
    EXPECT_EQ(report(), "");
  });
}

TEST_F(FrontEnd, DrawingsGoIntoOneFileAndComeBackWithTheSameBytes) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    const fs::path out = root / "all.kqd";
    auto size_of = [](const fs::path& p) { return fs::exists(p) ? static_cast<long>(fs::file_size(p)) : -1L; };
    set_targets({{"V1", "G1", "U1", ""}});
    // A new file: the report's header, then one line a drawing.
    uiloom_hook_answer(UI_ANSWER_FILE, 0, out.c_str());
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 54), 0);
    const std::string first = report();
    EXPECT_EQ(first.substr(0, first.find('\n')), "Drawings into one operating-system file");
    EXPECT_NE(first.find("V1  :G1  ,U1    :A1  done"), std::string::npos) << first;
    std::ifstream in(out, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    EXPECT_EQ(head, "KQDOS\t1\n");
    const long once = size_of(out);
    // The file exists: the third button runs nothing, append adds, replace starts anew.
    fs::copy_file(out, root / "keep.kqd");
    uiloom_hook_answer(UI_ANSWER_FILE, 0, out.c_str());
    uiloom_hook_answer(UI_ANSWER_WINDOW, 4, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 54), 0);
    EXPECT_EQ(std::system(("cmp -s '" + out.string() + "' '" + (root / "keep.kqd").string() + "'").c_str()), 0);
    EXPECT_EQ(report(), "");  // and no result window is kept
    uiloom_hook_answer(UI_ANSWER_FILE, 0, out.c_str());
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 54), 0);
    EXPECT_EQ(size_of(out), 2 * once - 8);
    uiloom_hook_answer(UI_ANSWER_FILE, 0, out.c_str());
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 54), 0);
    EXPECT_EQ(std::system(("cmp -s '" + out.string() + "' '" + (root / "keep.kqd").string() + "'").c_str()), 0);
    // A folder is no file to write: string 92, no result window.
    kq_trace_clear();
    uiloom_hook_answer(UI_ANSWER_FILE, 0, root.c_str());
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 54), 0);
    EXPECT_GE(kq_trace_find(str(92), 0), 0);
    EXPECT_EQ(report(), "");
    // Back in, with an empty target list, into U2: every drawing with the same bytes.
    set_targets({});
    uiloom_hook_answer(UI_ANSWER_FILE, 0, out.c_str());
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "V1:G1,U2");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 55), 0);
    EXPECT_NE(report().find("V1  :G1  ,U2    :A1  done"), std::string::npos) << report();
    const std::string pairs = sql(db,
                                  "SELECT a.dwg_id || ' ' || b.dwg_id FROM drawings a JOIN drawings b ON a.name = b.name "
                                  "WHERE CAST(a.usr AS TEXT) = 'U1' AND CAST(b.usr AS TEXT) = 'U2' ORDER BY a.name");
    std::istringstream rows(pairs);
    int n = 0;
    for (int a = 0, b = 0; rows >> a >> b; ++n) {
      char fa[32], fb[32];
      std::snprintf(fa, sizeof fa, "D%08d.DWG", a);
      std::snprintf(fb, sizeof fb, "D%08d.DWG", b);
      const fs::path v1 = root / "volumes" / "v1";
      EXPECT_EQ(std::system(("cmp -s '" + (v1 / fa).string() + "' '" + (v1 / fb).string() + "'").c_str()), 0) << fa;
    }
    EXPECT_EQ(n, 6);
  });
}

// Targets naming one drawing each go into the one file as they are stored (a name
// shorter than its field included), and one whose drawing is no longer there is said.
TEST_F(FrontEnd, NamedDrawingsGoIntoOneFileAndAMissingOneIsSaid) {
  answer_logon();
  run([&] {
    const fs::path out = root / "named.kqd";
    set_targets({{"V1", "G1", "U1", "A1"}, {"V1", "G1", "U1", "GONE"}, {"V1", "G1", "U1", "B1"}});
    uiloom_hook_answer(UI_ANSWER_FILE, 0, out.c_str());
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 54), 0);
    EXPECT_EQ(report(),
              "Drawings into one operating-system file\n"
              "V1  :G1  ,U1    :A1  done\n"
              "V1  :G1  ,U1    :B1  done\n"
              "V1  :G1  ,U1    :GONE  not done: no such drawing");
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t drawings = 0;
    for (std::size_t at = bytes.find("\nD\t"); at != std::string::npos; at = bytes.find("\nD\t", at + 1)) ++drawings;
    EXPECT_EQ(drawings, 2u);
    // Only targets that are not there: no file, the manager's "no drawings" message.
    fs::remove(out);
    set_targets({{"V1", "G1", "U1", "GONE"}});
    uiloom_hook_answer(UI_ANSWER_FILE, 0, out.c_str());
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 54), 0);
    EXPECT_GE(kq_trace_find(str(188), 0), 0);
    EXPECT_FALSE(fs::exists(out));
  });
}

TEST_F(FrontEnd, RenameAsksEachNewNameAndAnExistingNameIsRefused) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    auto names = [&] {
      return sql(db, "SELECT rtrim(CAST(name AS TEXT)) FROM drawings WHERE CAST(usr AS TEXT) = 'U1' ORDER BY name");
    };
    const std::string before = names();
    // The rename dialog (mkqd.res window 6): 1 the new name, 2 OK, 3 pass over, 4 cancel.
    // A cancel renames nothing at all.
    set_targets({{"V1", "G1", "U1", "A1"}, {"V1", "G1", "U1", "A2"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A7");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 4, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 26), 0);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(report(), "");
    // A1 to A9 (after a name that does not fit the fields), A2 passed over, B1 to A9:
    // that name is taken by then.
    set_targets({{"V1", "G1", "U1", "A1"}, {"V1", "G1", "U1", "A2"}, {"V1", "G1", "U1", "B1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A-NAME-FAR-TOO-LONG-FOR-ITS-FIELD");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A9");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A9");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 26), 0);
    EXPECT_TRUE(traced("VaSetValues(object 5, 520, \"The new name does not fit"));
    EXPECT_EQ(report(), "V1  :G1  ,U1    :A1  done\nV1  :G1  ,U1    :B1  not done: a drawing of that name is there already");
    const std::string after = names();
    EXPECT_EQ(after.find("A1\n"), std::string::npos) << after;
    EXPECT_NE(after.find("A9\n"), std::string::npos) << after;
    EXPECT_NE(after.find("B1\n"), std::string::npos) << after;
    EXPECT_NE(after.find("A2\n"), std::string::npos) << after;
  });
}

TEST_F(FrontEnd, ADrawingPasswordIsKeptOnlyAsAHashAndProtectsTheDrawing) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    // The password dialog (mkqd.res window 7): 5 set, 6 remove, 1 and 2 the password
    // twice (masked), 3 OK, 4 cancel. Two texts that differ keep the dialog open.
    set_targets({{"V1", "G1", "U1", "A1"}, {"V1", "G1", "U1", "B1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "SECRET");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, "SECRXT");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "SECRET");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, "SECRET");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 35), 0);
    EXPECT_TRUE(traced("VaSetValues(object 8, 520, \"The two passwords differ"));
    EXPECT_EQ(report(), "V1  :G1  ,U1    :A1  done\nV1  :G1  ,U1    :B1  done");
    const std::string hashes = sql(db, "SELECT pw_hash FROM drawings WHERE pw_hash IS NOT NULL ORDER BY dwg_id");
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), '\n'), 2) << hashes;
    EXPECT_EQ(hashes.find("SECRET"), std::string::npos);
    EXPECT_EQ(hashes.rfind("$y$", 0), 0u);
    for (int32_t i = 0; i < kq_trace_count(); ++i) EXPECT_EQ(std::strstr(kq_trace_line(i), "SECRET"), nullptr);
    // A drawing with a password is not deleted unless its password is given: asked in
    // mkqd.res window 11 (1 the password, 2 OK, 3 pass over, 4 cancel), passed over here.
    set_targets({{"V1", "G1", "U1", "A1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);  // delete's question
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 24), 0);
    EXPECT_EQ(report(), "V1  :G1  ,U1    :A1  not done: the drawing has a password");
    // Removed again, with the drawing's password: the dialog's choice stays in the block
    // for the next use.
    uiloom_hook_answer(UI_ANSWER_WINDOW, 6, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "SECRET");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 35), 0);
    EXPECT_EQ(dmnwin_command_blocks()->password.mode, 2);
    EXPECT_EQ(sql(db, "SELECT count(*) FROM drawings WHERE pw_hash IS NOT NULL"), "1\n");  // B1 keeps its own
  });
}

TEST_F(FrontEnd, SizeReportsEachDrawingsFileAndTheTotal) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    auto file_size = [&](const char* name) {
      const std::string id =
          sql(db, std::string("SELECT dwg_id FROM drawings WHERE rtrim(CAST(name AS TEXT)) = '") + name + "'");
      char n[32];
      std::snprintf(n, sizeof n, "D%08d.DWG", std::atoi(id.c_str()));
      return static_cast<long long>(fs::file_size(root / "volumes" / "v1" / n));
    };
    const long long c1 = file_size("C1"), c2 = file_size("C2");
    set_targets({{"V1", "G2", "", ""}});
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 30), 0);
    EXPECT_EQ(report(), "V1  :G2  ,U3    :C1  " + std::to_string(c1) + "\nV1  :G2  ,U3    :C2  " + std::to_string(c2) +
                            "\nBytes in all: " + std::to_string(c1 + c2));
  });
}

TEST_F(FrontEnd, DrawingsGoOutToFilesNeverOverOneAndFilesComeBackIn) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    auto dwg_file = [&](const char* user, const char* name) {
      const std::string id = sql(db, std::string("SELECT dwg_id FROM drawings WHERE CAST(usr AS TEXT) = '") + user +
                                         "' AND rtrim(CAST(name AS TEXT)) = '" + name + "'");
      char n[32];
      std::snprintf(n, sizeof n, "D%08d.DWG", std::atoi(id.c_str()));
      return id.empty() ? fs::path() : root / "volumes" / "v1" / n;
    };
    // Planted before the export: a file at A2's name and a link at B1's.
    std::ofstream(root / "A2.dwg") << "someone else's file\n";
    std::ofstream(root / "victim.txt") << "keep me\n";
    fs::create_symlink(root / "victim.txt", root / "B1.dwg");
    set_targets({{"V1", "G1", "U1", ""}});
    uiloom_hook_answer(UI_ANSWER_FILE, 0, root.c_str());  // the folder the files go into
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 12), 0);
    const std::string out = report();
    EXPECT_NE(out.find("V1  :G1  ,U1    :A1  done"), std::string::npos) << out;
    EXPECT_NE(out.find("V1  :G1  ,U1    :PLAN,SH1  done"), std::string::npos) << out;
    EXPECT_NE(out.find(":A2  not done: a drawing of that name is there already"), std::string::npos) << out;
    EXPECT_NE(out.find(":B1  not done: a drawing of that name is there already"), std::string::npos) << out;
    EXPECT_EQ(std::system(("cmp -s '" + dwg_file("U1", "A1").string() + "' '" + (root / "A1.dwg").string() + "'").c_str()), 0);
    EXPECT_TRUE(fs::exists(root / "PLAN,SH1.dwg"));
    EXPECT_TRUE(fs::exists(root / "\xE5\x9B\xB3\xE9\x9D\xA2" "1.dwg"));  // the Shift-JIS name as UTF-8
    std::ifstream v(root / "victim.txt");
    std::string kept;
    std::getline(v, kept);
    EXPECT_EQ(kept, "keep me");
    // In again (object 13, no targets needed): A1.dwg and the PLAN file into U2.
    set_targets({});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A1");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "V1:G1,U2");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 13), 0);
    EXPECT_EQ(report(), "V1  :G1  ,U2    :A1  done");
    ASSERT_FALSE(dwg_file("U2", "A1").empty());
    EXPECT_EQ(std::system(("cmp -s '" + dwg_file("U1", "A1").string() + "' '" + dwg_file("U2", "A1").string() + "'").c_str()), 0);
    // Choosing nothing, or cancelling, runs nothing.
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 13), 0);
    EXPECT_EQ(report(), "");
  });
}

TEST_F(FrontEnd, CompressChecksEachDrawingsFileAndMode2CompactsTheStore) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    const std::string id = sql(db, "SELECT dwg_id FROM drawings WHERE rtrim(CAST(name AS TEXT)) = 'C2'");
    char n[32];
    std::snprintf(n, sizeof n, "D%08d.DWG", std::atoi(id.c_str()));
    const fs::path c2 = root / "volumes" / "v1" / n;
    fs::remove(c2);  // a drawing whose file has gone
    set_targets({{"V1", "G2", "U3", ""}});
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 4), 0);
    const std::string one = report();
    EXPECT_NE(one.find("V1  :G2  ,U3    :C1  "), std::string::npos) << one;
    EXPECT_NE(one.find("V1  :G2  ,U3    :C2  not done: the drawing's file is missing or unreadable"), std::string::npos)
        << one;
    EXPECT_EQ(one.find("compacted"), std::string::npos);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 5), 0);
    EXPECT_NE(report().find("The store is compacted: done"), std::string::npos) << report();
    EXPECT_EQ(sql(db, "PRAGMA integrity_check"), "ok\n");
  });
}

TEST_F(FrontEnd, SearchReportsTheDrawingsStoredBetweenTheDatesAndTextIsKeptInTheStore) {
  ::setenv("KQ_DM_NOW", "1767268800", 1);  // 2026-01-01 12:00 UTC: day 2026001
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    // Every drawing is dated the day it came into the store.
    EXPECT_EQ(sql(db, "SELECT DISTINCT stored FROM drawings"), "2026001\n");
    sql(db, "UPDATE drawings SET stored = 2025360 WHERE rtrim(CAST(name AS TEXT)) = 'A2'");
    sql(db, "UPDATE drawings SET stored = 2025300 WHERE rtrim(CAST(name AS TEXT)) = 'B1'");
    // The criteria start at today: only the drawings stored today.
    set_targets({{"V1", "G1", "U1", ""}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);  // the criteria as preset
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 31), 0);
    const std::string today = report();
    EXPECT_NE(today.find("V1  :G1  ,U1    :A1  stored 2026-01-01"), std::string::npos) << today;
    EXPECT_EQ(today.find(":A2"), std::string::npos) << today;
    EXPECT_EQ(today.find(":B1"), std::string::npos) << today;
    // Both days of the range count; the year boundary is crossed by the date code.
    dmnwin_command_blocks()->criteria.date_from = 2025360;
    dmnwin_command_blocks()->criteria.date_to = 2025365;
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);  // the criteria as preset
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 31), 0);
    EXPECT_EQ(report(), "V1  :G1  ,U1    :A2  stored 2025-12-26");
    // Text (mkqd.res window 9: 1 the line, 2 OK, 3 cancel): a line too long keeps the
    // dialog (the field takes 60 characters: 31 double-byte ones are 62 bytes); the text
    // reaches the store and the search shows it.
    set_targets({{"V1", "G1", "U1", "A2"}, {"V1", "G1", "U1", "B1"}});
    std::string wide;
    for (int i = 0; i < 31; ++i) wide += "\xE5\x9B\xB3";  // 図
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, wide.c_str());
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "Outer wall, rev. 3");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 34), 0);
    EXPECT_TRUE(traced("VaSetValues(object 4, 520, \"The text is longer than 60 bytes"));
    EXPECT_EQ(report(), "V1  :G1  ,U1    :A2  done\nV1  :G1  ,U1    :B1  done");
    EXPECT_EQ(sql(db, "SELECT DISTINCT CAST(note AS TEXT) FROM drawings WHERE note IS NOT NULL"), "Outer wall, rev. 3\n");
    dmnwin_command_blocks()->criteria.date_from = 2025300;
    set_targets({{"V1", "G1", "U1", "B*"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);  // the criteria as preset
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 31), 0);
    EXPECT_EQ(report(), "V1  :G1  ,U1    :B1  stored 2025-10-27  Outer wall, rev. 3");
    // A cancelled text dialog changes nothing.
    set_targets({{"V1", "G1", "U1", "A1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 34), 0);
    EXPECT_EQ(report(), "");
    EXPECT_EQ(sql(db, "SELECT count(*) FROM drawings WHERE note IS NOT NULL"), "2\n");
  });
  ::unsetenv("KQ_DM_NOW");
}

TEST_F(FrontEnd, TextNeedsTheWriteRightAndChangesNothingWithoutIt) {
  uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "GUEST");
  uiloom_hook_answer(UI_ANSWER_WINDOW, 2, "GUEST");
  uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
  run([&] {
    const fs::path db = root / "kqdm.db";
    set_targets({{"V1", "G1", "U1", "A1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "guest text");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 34), 0);
    EXPECT_EQ(report(), "V1  :G1  ,U1    :A1  not done: the account has no right to it");
    EXPECT_EQ(sql(db, "SELECT count(*) FROM drawings WHERE note IS NOT NULL"), "0\n");
  });
}

// Names are typed as characters and stored in the system's code set: a name typed with
// double-byte characters reaches the store as its Shift-JIS bytes (where dwgflag and the
// listings find it), and a character Shift-JIS cannot hold is refused at the field.
TEST_F(FrontEnd, TypedNamesAreStoredInShiftJis) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    set_targets({{"V1", "G1", "U1", "A1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "\xE5\x9B\xB3\xE9\x9D\xA2" "9");  // 図面9 typed
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 26), 0);
    std::string padded = "907D96CA39";
    for (int i = 0; i < 15; ++i) padded += "20";
    EXPECT_EQ(sql(db, "SELECT count(*) FROM drawings WHERE hex(name) = '" + padded + "'"), "1\n")
        << sql(db, "SELECT hex(name) FROM drawings WHERE CAST(usr AS TEXT) = 'U1'");
    // dwgflag finds it by the name keyed in EUC-JP, as for any stored Shift-JIS name.
    std::string flagged;
    {
      const std::string cmd = "KQ_ROOT='" + root.string() + "' KQ_XLANG=12 KQ_DM_NOW=0 " + KQ_BINARY_DIR +
                              "/bin/dwgflag FROM=V1:G1,U1 \"DWG=$(printf '\\345\\233\\263\\351\\235\\2429' | "
                              "iconv -f UTF-8 -t EUC-JP)\" ID=ADMIN,KQADMIN 2>&1";
      FILE* p = ::popen(cmd.c_str(), "r");
      char buf[512];
      while (p && std::fgets(buf, sizeof buf, p)) flagged += buf;
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(::pclose(p), 0) << flagged;
    }
    EXPECT_NE(flagged.find(" 1 Drawing(s)"), std::string::npos) << flagged;
    EXPECT_EQ(sql(db, "SELECT protect FROM drawings WHERE hex(name) = '" + padded + "'"), "3\n");
    // A character outside Shift-JIS: the field refuses it and nothing is renamed.
    const std::string before = sql(db, "SELECT hex(name) FROM drawings ORDER BY dwg_id");
    set_targets({{"V1", "G1", "U1", "A2"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A\xF0\x9F\x98\x80");  // an emoji
    uiloom_hook_answer(UI_ANSWER_WINDOW, 4, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 26), 0);
    EXPECT_TRUE(traced("cannot be written in the system's code set"));
    EXPECT_EQ(sql(db, "SELECT hex(name) FROM drawings ORDER BY dwg_id"), before);
  });
}

// Every command reaches a target's drawing by the same rule, whatever form its name
// has: one field, two fields in their comma form, a wildcard, Shift-JIS bytes. List and
// size walk the patterns themselves; compress gets the drawings the front end found.
TEST_F(FrontEnd, EveryCommandReachesTheDrawingOfEachFormOfName) {
  answer_logon();
  run([&] {
    struct Row {
      const char* name;
      const char* shown;  // the drawing as the report identifies it
    } const rows[] = {{"A1", ":A1"},
                      {"PLAN,SH1", ":PLAN,SH1"},
                      {"*", ":PLAN,SH1"},
                      {"\x90\x7D\x96\xCA" "1", ":\x90\x7D\x96\xCA" "1"}};
    // The two-field name in the store's fixed form, as the selection dialogs and the
    // drawing listings hand it on.
    std::string fixed = sql(root / "kqdm.db", "SELECT CAST(name AS TEXT) FROM drawings WHERE CAST(name AS TEXT) LIKE 'PLAN%'");
    while (!fixed.empty() && (fixed.back() == '\n' || fixed.back() == ' ')) fixed.pop_back();
    ASSERT_NE(fixed.find("SH1"), std::string::npos);
    std::vector<Row> all(std::begin(rows), std::end(rows));
    all.push_back({fixed.c_str(), ":PLAN,SH1"});
    for (const Row& r : all) {
      SCOPED_TRACE(r.name);
      set_targets({{"V1", "G1", "U1", r.name}});
      for (int32_t command : {29, 30, 4}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(uiloom_hook_activate(ctx().main, command), 0);
        const std::string got = report();
        EXPECT_NE(got.find("V1  :G1  ,U1    " + std::string(r.shown)), std::string::npos) << got;
        if (command == 30) {
          EXPECT_EQ(got.find("Bytes in all: 0"), std::string::npos) << got;
        }
      }
    }
    // Six targets, six drawings sized.
    set_targets({{"V1", "G1", "U1", "A1"},
                 {"V1", "G1", "U1", "A2"},
                 {"V1", "G1", "U1", "B1"},
                 {"V1", "G1", "U1", fixed.c_str()},
                 {"V1", "G1", "U1", "\x90\x7D\x96\xCA" "1"},
                 {"V1", "G2", "U3", "C1"}});
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 30), 0);
    const std::string sized = report();
    std::size_t lines = 0;
    for (char c : sized) lines += c == '\n';
    EXPECT_EQ(lines, 6u) << sized;  // six drawings and the total
  });
}

// Search asks its criteria (mkqd.res window 10: 1 first day, 2 last day, 3 OK, 4 cancel,
// 5 the reason), preset from the block, and runs on what the person sets; a day that is
// not one keeps the dialog, cancel runs nothing and leaves the block.
TEST_F(FrontEnd, SearchRunsOnTheDaysThePersonSetsInItsCriteriaDialog) {
  ::setenv("KQ_DM_NOW", "1767268800", 1);  // 2026-01-01
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    sql(db, "UPDATE drawings SET stored = 2025360 WHERE rtrim(CAST(name AS TEXT)) = 'A2'");
    set_targets({{"V1", "G1", "U1", ""}});
    const fs::path shot = fs::path(KQ_BINARY_DIR) / "test-output" / "kqdmn_search_criteria.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    uiloom_hook_answer(UI_ANSWER_WINDOW, -1, shot.c_str());
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "2025-02-30");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);  // refused: the dialog stays
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "2025-12-20");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, "2025-12-31");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 31), 0);
    EXPECT_TRUE(traced("VaSetValues(object 1, 1793, \"2026-01-01\")"));  // preset: today
    EXPECT_TRUE(traced("VaSetValues(object 5, 520, \"A date is not a day"));
    EXPECT_EQ(report(), "V1  :G1  ,U1    :A2  stored 2025-12-26");
    EXPECT_EQ(dmnwin_command_blocks()->criteria.date_from, 2025354);
    EXPECT_EQ(dmnwin_command_blocks()->criteria.date_to, 2025365);
    EXPECT_TRUE(fs::exists(shot));
    // The next search starts from these days; cancel runs nothing and keeps them.
    uiloom_hook_answer(UI_ANSWER_WINDOW, 4, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 31), 0);
    EXPECT_TRUE(traced("VaSetValues(object 1, 1793, \"2025-12-20\")"));
    EXPECT_TRUE(traced("call MKQD_mkqd_search() cancelled"));
    EXPECT_EQ(report(), "");
    EXPECT_EQ(dmnwin_command_blocks()->criteria.date_from, 2025354);
  });
  ::unsetenv("KQ_DM_NOW");
}

// A new name with "*" or "?" is refused at the name by the manager's own check, before
// anything is stored: the store stays byte for byte as it was (read with sqlite3), and
// kqdmadmin refuses such a name as well. The refusal is pictured in build/test-output/.
TEST_F(FrontEnd, RenameRefusesAWildcardAtTheNameBeforeAnythingIsStored) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    const std::string all = "SELECT dwg_id, hex(name), protect, quote(pw_hash) FROM drawings ORDER BY dwg_id";
    const std::string before = sql(db, all);
    fs::create_directories(fs::path(KQ_BINARY_DIR) / "test-output");
    const std::string picture = (fs::path(KQ_BINARY_DIR) / "test-output" / "kqdmn_rename_refused.png").string();
    set_targets({{"V1", "G1", "U1", "A1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A*");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, -1, picture.c_str());
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A?");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 4, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 26), 0);
    EXPECT_EQ(uiloom_hook_answers_left(), 0);
    int refusals = 0;
    for (int32_t at = 0; (at = kq_trace_find("VaSetValues(object 5, 520, \"A drawing's name may not hold * or ?", at)) >= 0; ++at)
      ++refusals;
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(report(), "");
    EXPECT_EQ(sql(db, all), before);
    EXPECT_TRUE(fs::exists(picture));
    // kqdmadmin makes no drawing of such a name either.
    const std::string cmd = "KQ_ROOT='" + root.string() + "' " + KQ_BINARY_DIR + "/bin/kqdmadmin '" + root.string() +
                            "' drawing V1 G1 U1 'Q*' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    EXPECT_NE(::pclose(p), 0) << said;
    EXPECT_NE(said.find("may not hold * or ?"), std::string::npos) << said;
    EXPECT_EQ(sql(db, all), before);
  });
}

// What stops a drawing's rename whatever its new name is looked at before the name is
// asked: a locked drawing is reported at once and asked nothing; a drawing with a
// password asks for it (a wrong one keeps the dialog), then its new name. Its password
// also opens it for delete; without the password nothing changes.
TEST_F(FrontEnd, RenameAndDeleteAskADrawingsPasswordAndNothingOfADrawingThatCannotChange) {
  answer_logon();
  const std::string hash = "$y$j9T$ZGndsyzQck32BmvvbQqUJ1$1VVhdmgzUCEM16ofbzHuR3hVCAORzDWfnB7WkcAmI13";  // KQADMIN
  description += "drawing V1 G1 U1 PW1 password=" + hash + "\n";
  run([&] {
    const fs::path db = root / "kqdm.db";
    set_targets({{"V1", "G1", "U1", "SAFE1"}, {"V1", "G1", "U1", "PW1"}, {"V1", "G1", "U1", "A1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "WRONG");  // PW1's password
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "kqadmin");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "PW2");  // PW1's new name
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A5");  // A1's new name
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 26), 0);
    EXPECT_EQ(uiloom_hook_answers_left(), 0);
    EXPECT_TRUE(traced("VaSetValues(object 5, 520, \"This is not the drawing's password."));
    EXPECT_EQ(report(),
              "V1  :G1  ,U1    :SAFE1  not done: the drawing is locked\n"
              "V1  :G1  ,U1    :PW1  done\n"
              "V1  :G1  ,U1    :A1  done");
    EXPECT_EQ(sql(db, "SELECT count(*) FROM drawings WHERE CAST(name AS TEXT) LIKE 'PW2 %' AND pw_hash IS NOT NULL"),
              "1\n");
    for (int32_t i = 0; i < kq_trace_count(); ++i) EXPECT_EQ(std::strstr(kq_trace_line(i), "kqadmin"), nullptr);
    // The password is given for one command only: the delete asks again; passed over,
    // the drawing stays; given, it goes.
    set_targets({{"V1", "G1", "U1", "PW2"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);  // delete's question
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 24), 0);
    EXPECT_EQ(report(), "V1  :G1  ,U1    :PW2  not done: the drawing has a password");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "KQADMIN");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);  // delete's question
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 24), 0);
    EXPECT_EQ(report(), "V1  :G1  ,U1    :PW2  done");
    EXPECT_EQ(sql(db, "SELECT count(*) FROM drawings WHERE CAST(name AS TEXT) LIKE 'PW%'"), "0\n");
  });
}

// The search shows the stored day as the criteria dialog asks it, year-month-day, in
// the list the result window shows, and so in what is printed and saved from it. The
// days are checked against the date program's calendar.
TEST_F(FrontEnd, SearchShowsTheStoredDayAsYearMonthDayInTheListAndTheSavedFile) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    // A first search, cancelled at its criteria, sets the command blocks up.
    set_targets({{"V1", "G1", "U1", "A2"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 4, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 31), 0);
    const int32_t codes[] = {2024060, 2024366, 2025059, 2025060, 2026352, 2000001};
    for (int32_t code : codes) {
      SCOPED_TRACE(code);
      const std::string want_cmd = "date -u -d '" + std::to_string(code / 1000) + "-01-01 +" +
                                   std::to_string(code % 1000 - 1) + " days' +%F";
      FILE* p = ::popen(want_cmd.c_str(), "r");
      ASSERT_NE(p, nullptr);
      char day[32] = {};
      ASSERT_NE(std::fgets(day, sizeof day, p), nullptr);
      ::pclose(p);
      day[std::strcspn(day, "\n")] = 0;
      sql(db, "UPDATE drawings SET stored = " + std::to_string(code) + " WHERE rtrim(CAST(name AS TEXT)) = 'A2'");
      dmnwin_command_blocks()->criteria.date_from = code;
      dmnwin_command_blocks()->criteria.date_to = code;
      set_targets({{"V1", "G1", "U1", "A2"}});
      uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
      ASSERT_EQ(uiloom_hook_activate(ctx().main, 31), 0);
      EXPECT_EQ(report(), std::string("V1  :G1  ,U1    :A2  stored ") + day);
    }
    // Saved from the result window: the same text.
    const fs::path saved = root / "search.txt";
    uiloom_hook_answer(UI_ANSWER_FILE, 0, saved.c_str());
    ASSERT_EQ(uiloom_hook_activate(ctx().result, 3), 0);
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "V1  :G1  ,U1    :A2  stored 2000-01-01");
  });
}

// Delete asks before it deletes (no deletes nothing, and no result window is left), and
// a result window's heading says which command it shows and how many drawings its
// report lists.
TEST_F(FrontEnd, DeleteAsksFirstAndAResultSaysItsCommandAndHowManyDrawingsItLists) {
  answer_logon();
  run([&] {
    const fs::path db = root / "kqdm.db";
    const std::string before = sql(db, "SELECT dwg_id, hex(name) FROM drawings ORDER BY dwg_id");
    set_targets({{"V1", "G2", "U3", ""}});
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_NO, nullptr);
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 24), 0);
    EXPECT_TRUE(traced("Delete the drawings the targets stand for? Drawings: 2"));
    EXPECT_EQ(report(), "");
    EXPECT_EQ(sql(db, "SELECT dwg_id, hex(name) FROM drawings ORDER BY dwg_id"), before);
    auto heading = [] { return std::string(uiloom_hook_screen_text(UI_uiapi_FindObjectByWin(ctx().result, 5))); };
    struct Case {
      int32_t object;
      Ids target;
      const char* shown;
    } const cases[] = {
        {29, {"V1", "G1", "U1", ""}, "List - drawings listed: 6"},
        {29, {"V1", "G2", "", ""}, "List - drawings listed: 2"},
        {30, {"V1", "G2", "U3", "C1"}, "Size - drawings listed: 1"},  // the total line names none
    };
    for (const Case& c : cases) {
      set_targets({c.target});
      ASSERT_EQ(uiloom_hook_activate(ctx().main, c.object), 0);
      EXPECT_EQ(heading(), c.shown) << report();
    }
  });
}

// A target made stale by a rename (its drawing is no longer there under that name) is
// handled one way by every command: its line says there is no such drawing, whether
// the command works on the drawings (flags, text, rename, delete) or on the patterns
// (list, size, search).
TEST_F(FrontEnd, ATargetMadeStaleByARenameIsSaidByEveryCommand) {
  answer_logon();
  run([&] {
    set_targets({{"V1", "G1", "U1", "A1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "A7");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 26), 0);
    ASSERT_EQ(report(), "V1  :G1  ,U1    :A1  done");
    const std::string stale = "V1  :G1  ,U1    :A1  not done: no such drawing";
    struct Case {
      int32_t object;
      int32_t window_answer;  // the command's own dialog, answered with this object (0: none)
      int32_t message_answer;
    } const cases[] = {{29, 0, 0}, {30, 0, 0}, {31, 3, 0}, {32, 4, 0}, {34, 2, 0}, {26, 0, 0}, {24, 0, UI_BTN_YES}};
    for (const Case& c : cases) {
      set_targets({{"V1", "G1", "U1", "A1"}});
      if (c.window_answer) uiloom_hook_answer(UI_ANSWER_WINDOW, c.window_answer, nullptr);
      if (c.message_answer) uiloom_hook_answer(UI_ANSWER_MESSAGE, c.message_answer, nullptr);
      ASSERT_EQ(uiloom_hook_activate(ctx().main, c.object), 0);
      const std::string r = report();
      EXPECT_EQ(r.substr(0, r.find('\n')), stale) << "object " << c.object << ": " << r;
      EXPECT_EQ(uiloom_hook_answers_left(), 0) << c.object;
    }
  });
}

// The file dialog of each transfer through one operating-system file is titled for what
// it does, and the one that takes drawings in offers the files of drawings.
TEST_F(FrontEnd, TheOneFileTransfersAskWithTheirOwnTitleAndFilter) {
  answer_logon();
  run([&] {
    set_targets({{"V1", "G1", "U1", "A1"}});
    const struct {
      int32_t object;
      const char* title;
      const char* filter;
    } cases[] = {{54, "Drawings into one file", "Drawing files (*.dwg)"},
                 {55, "Drawings from one file", "Files of drawings (*.dwg);;All files (*)"}};
    for (const auto& c : cases) {
      kq_trace_clear();
      uiloom_hook_answer(UI_ANSWER_FILE, 0, nullptr);  // cancelled: nothing runs
      ASSERT_EQ(uiloom_hook_activate(ctx().main, c.object), 0);
      EXPECT_TRUE(traced(std::string("FileDialog(title \"") + c.title + "\"")) << c.object;
      EXPECT_TRUE(traced(std::string("FileDialog filter \"") + c.filter + "\"")) << c.object;
      EXPECT_EQ(report(), "");
    }
  });
}
