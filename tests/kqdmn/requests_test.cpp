// Request files: the target list saved (new, replace, append) and loaded, the old file
// kept byte for byte on every failure, and a saved file walked by the batch programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/fail.h"
#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

using Ids = std::array<const char*, 4>;

UI_HANDLE target_list() { return UI_uiapi_FindObjectByWin(dmnwin_context().target, 4); }

void set_targets(const std::vector<Ids>& targets) {
  DmnContext& c = dmnwin_context();
  UI_uiapi_ListDeleteItems(target_list(), 0, 0, 0);
  dmnwin_targets_count_add(0, &c);
  dmnwin_targets_header(&c);
  for (const Ids& t : targets) {
    DmnTarget rec;
    ASSERT_EQ(dmnwin_target_make(t[0], t[1], t[2], t[3], &rec), 1);
    ASSERT_EQ(dmnwin_targets_add(&rec, &c), 1);
  }
}

// The targets as "VOL GRP USER DRAWING COUNT".
std::vector<std::string> targets() {
  std::vector<std::string> out;
  DmnTarget t;
  for (int32_t n = 1; dmnwin_targets_get(n, &t, &dmnwin_context()) == 1; ++n)
    out.push_back(std::string(t.vol) + " " + t.group + " " + t.user + " " + t.drawing + " " + std::to_string(t.count));
  return out;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int shell(const std::string& command) {
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string output_of(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  if (p) ::pclose(p);
  return out;
}

bool shown(const char* text) {
  for (int32_t at = kq_trace_find("MessageDialog(", 0); at >= 0; at = kq_trace_find("MessageDialog(", at + 1))
    if (std::strstr(kq_trace_line(at), text)) return true;
  return false;
}

// Window 9's buttons: 2 append, 3 replace, 4 cancel.
enum { kAppend = 2, kReplace = 3, kCancel = 4 };
void answer_question(int32_t button) { uiloom_hook_answer(UI_ANSWER_WINDOW, button, nullptr); }

// Only the request file itself is left in its folder (no work file).
std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST_F(FrontEnd, RequestFilesRoundTripReplaceAndAppend) {
  answer_logon();
  run([&] {
    const fs::path folder = root / "req";
    fs::create_directories(folder);
    const fs::path file = folder / "a.que";
    // Three targets, the last with two request entries and a block of its own.
    set_targets({{"V1", "", "", ""}, {"V2", "G9", "", "*X"}});
    DmnTarget t;
    ASSERT_EQ(dmnwin_target_make("V1", "G1", "U1", "A1", &t), 1);
    t.count = 2;
    std::memset(t.entries[0], 'e', 72);
    std::memcpy(t.entries[1], "second", 6);
    t.block[0] = 7;
    t.block[406] = 9;
    ASSERT_EQ(dmnwin_targets_add(&t, &ctx()), 1);
    ASSERT_EQ(dmnwin_request_write(file.c_str(), &ctx()), 1);
    // Empty fields go out as "*", which the batch walk reads as "all" too.
    EXPECT_EQ(read_all(file).substr(0, 13), "R\t0\tV1\t*\t*\t*\n");
    set_targets({});
    ASSERT_EQ(dmnwin_request_read(file.c_str(), &ctx()), 1);
    EXPECT_EQ(targets(), (std::vector<std::string>{"V1 * * * 0", "V2 G9 * *X 0", "V1 G1 U1 A1 2"}));
    DmnTarget back;
    ASSERT_EQ(dmnwin_targets_get(3, &back, &ctx()), 1);
    EXPECT_EQ(std::string(back.entries[0], 72), std::string(72, 'e'));
    EXPECT_STREQ(back.entries[1], "second");
    EXPECT_EQ(back.block[0], 7);
    EXPECT_EQ(back.block[406], 9);
    EXPECT_EQ(std::string(uiloom_hook_list_line(target_list(), 3)).substr(0, 3), "(W)");
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"a.que"});

    // Onto the existing file: cancel changes nothing (cmp), replace writes only the list.
    fs::copy_file(file, root / "keep.que");
    set_targets({{"V1", "G1", "", ""}, {"V1", "G2", "U3", "C1"}});
    answer_question(kCancel);
    EXPECT_EQ(dmnwin_request_write(file.c_str(), &ctx()), 0);
    EXPECT_EQ(shell("cmp -s '" + file.string() + "' '" + (root / "keep.que").string() + "'"), 0);
    answer_question(kReplace);
    ASSERT_EQ(dmnwin_request_write(file.c_str(), &ctx()), 1);
    set_targets({});
    dmnwin_request_read(file.c_str(), &ctx());
    EXPECT_EQ(targets(), (std::vector<std::string>{"V1 G1 * * 0", "V1 G2 U3 C1 0"}));
    // Append three to the file of two: five in order, no work file left.
    set_targets({{"V2", "", "", ""}, {"V1", "G1", "U1", "A2"}, {"V1", "G1", "U2", ""}});
    answer_question(kAppend);
    ASSERT_EQ(dmnwin_request_write(file.c_str(), &ctx()), 1);
    set_targets({});
    dmnwin_request_read(file.c_str(), &ctx());
    EXPECT_EQ(targets(), (std::vector<std::string>{"V1 G1 * * 0", "V1 G2 U3 C1 0", "V2 * * * 0", "V1 G1 U1 A2 0",
                                                   "V1 G1 U2 * 0"}));
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"a.que"});
  });
}

TEST_F(FrontEnd, AFailedSaveShowsString92AndLeavesTheOldFileAsItWas) {
  answer_logon();
  run([&] {
    const fs::path folder = root / "req";
    fs::create_directories(folder);
    const fs::path file = folder / "old.que", keep = root / "keep.que";
    set_targets({{"V1", "G1", "", ""}, {"V1", "G2", "", ""}});
    ASSERT_EQ(dmnwin_request_write(file.c_str(), &ctx()), 1);
    fs::copy_file(file, keep);
    const fs::path fresh = folder / "new.que";
    set_targets({{"V2", "", "", ""}, {"V1", "G1", "U1", "A1"}, {"V1", "G1", "U1", "B1"}});
    struct Case {
      const char* name;
      std::function<void()> arm;
      fs::path path;
      int32_t button;  // 0: no question (a new file)
    } cases[] = {
        {"append without room on the old file's drive", [] { kq_fail_next("SYS_file_dspace", 511); }, file, kAppend},
        {"append without room for the merged copy",
         [] {
           kq_fail_next("SYS_file_dspace", 100000);
           kq_fail_next("SYS_file_dspace", 511);
         },
         file, kAppend},
        {"writer failure on target 2, replace", [] {
           kq_fail_next("QUE_que_PutQueue", 1);
           kq_fail_next("QUE_que_PutQueue", 2);
         },
         file, kReplace},
        {"writer failure on target 2, append", [] {
           kq_fail_next("QUE_que_PutQueue", 1);
           kq_fail_next("QUE_que_PutQueue", 2);
         },
         file, kAppend},
        {"writer failure on target 2, new file", [] {
           kq_fail_next("QUE_que_PutQueue", 1);
           kq_fail_next("QUE_que_PutQueue", 2);
         },
         fresh, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      kq_trace_clear();
      c.arm();
      if (c.button) answer_question(c.button);
      EXPECT_EQ(dmnwin_request_write(c.path.c_str(), &ctx()), 0);
      EXPECT_EQ(kq_fail_pending(), 0);
      kq_fail_clear();
      EXPECT_TRUE(shown(str(92)));
      EXPECT_EQ(shell("cmp -s '" + file.string() + "' '" + keep.string() + "'"), 0);
      EXPECT_EQ(folder_names(folder), std::vector<std::string>{"old.que"});  // no partial or work file
    }
    // A link at the path is not a request file to replace: refused, its file untouched.
    const fs::path link = folder / "link.que";
    fs::create_symlink(keep, link);
    kq_trace_clear();
    answer_question(kReplace);
    EXPECT_EQ(dmnwin_request_write(link.c_str(), &ctx()), 0);
    EXPECT_TRUE(shown(str(92)));
    EXPECT_TRUE(fs::is_symlink(link));
    fs::remove(link);
    // A file that may not be written (meaningful only without root's rights).
    if (::geteuid() != 0) {
      fs::permissions(file, fs::perms::owner_read);
      answer_question(kAppend);
      EXPECT_EQ(dmnwin_request_write(file.c_str(), &ctx()), 0);
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(shell("cmp -s '" + file.string() + "' '" + keep.string() + "'"), 0);
    }
    // Save with no targets: string 128.
    set_targets({});
    kq_trace_clear();
    dmnwin_request_save(0, nullptr, &ctx());
    EXPECT_TRUE(shown(str(128)));
  });
}

TEST_F(FrontEnd, LoadingTakesStatus0PassesOverOthersAndStopsAtABadRecord) {
  answer_logon();
  run([&] {
    const fs::path folder = root / "req";
    fs::create_directories(folder);
    auto file = [&](const std::string& name, const std::string& text) {
      std::ofstream(folder / name, std::ios::binary) << text;
      return (folder / name).string();
    };
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += "E\t41\n";
    struct Case {
      const char* name;
      std::string text;
      std::vector<int32_t> answers;  // message answers (status 1 questions)
      std::vector<std::string> want;
      bool unreadable;  // string 178 shown
    } cases[] = {
        {"third record corrupt",
         "R\t0\tV1\tG1\t*\t*\nR\t0\tV1\tG2\tU3\tC1\nR\tzero\tV1\tG1\tU1\tA1\nR\t0\tV2\t*\t*\t*\n",
         {}, {"V1 G1 * * 0", "V1 G2 U3 C1 0"}, true},
        {"status 1 answered no stops", "R\t0\tV1\tG1\t*\t*\nR\t1\tV1\tG2\t*\t*\nR\t0\tV2\t*\t*\t*\n", {UI_BTN_NO},
         {"V1 G1 * * 0"}, false},
        {"status 1 answered yes is passed over", "R\t1\tV1\tG2\t*\t*\nR\t0\tV2\t*\t*\t*\n", {UI_BTN_YES},
         {"V2 * * * 0"}, false},
        {"status 2 is passed over", "R\t2\tV1\tG2\t*\t*\nR\t0\tV2\t*\t*\t*\n", {}, {"V2 * * * 0"}, false},
        {"more than ten entries", "R\t0\tV1\tG1\t*\t*\nR\t0\tV1\tG2\t*\t*\n" + eleven, {}, {"V1 G1 * * 0"}, true},
        {"a field longer than its width", "R\t0\tV1\tG1\t*\t*\nR\t0\tV1\tGROUP\t*\t*\n", {}, {"V1 G1 * * 0"}, true},
        {"CR line ends", "R\t0\tV1\tG1\tU1\tA1\r\nE\t41\r\n", {}, {"V1 G1 U1 A1 1"}, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      set_targets({});
      kq_trace_clear();
      for (int32_t a : c.answers) uiloom_hook_answer(UI_ANSWER_MESSAGE, a, nullptr);
      EXPECT_EQ(dmnwin_request_read(file("in.que", c.text).c_str(), &ctx()), 1);
      EXPECT_EQ(targets(), c.want);
      EXPECT_EQ(shown(str(178)), c.unreadable);
      EXPECT_EQ(uiloom_hook_answers_left(), 0);
    }
    kq_trace_clear();
    EXPECT_EQ(dmnwin_request_read((folder / "none.que").c_str(), &ctx()), 0);
    EXPECT_TRUE(shown(str(92)));
  });
}

// A long file goes into the list in blocks: the list, the count, the sensitivity of
// remove and clear and the selection end as one add per request would leave them, and
// every window shown on the way (the status 1 question, the error) comes after the
// targets read before it are in the list and counted.
TEST_F(FrontEnd, ALongFileLoadsInBlocksAndEveryQuestionSeesTheTargetsReadBeforeIt) {
  answer_logon();
  run([&] {
    const fs::path file = root / "long.que";
    auto request = [](int status, int i) {
      char line[64];
      std::snprintf(line, sizeof line, "R\t%d\tV1\tG1\tU1\tD%05d\n", status, i);
      return std::string(line);
    };
    struct Case {
      const char* name;
      int question_at;  // a status 1 request after this many (0: none)
      int32_t answer;
      int corrupt_at;   // a bad record after this many (0: none)
      int total;        // requests of status 0 in the file
      int loaded;       // targets the load leaves
    } cases[] = {
        {"no window on the way", 0, 0, 0, 2600, 2600},
        {"a question after a whole block, yes", 1024, UI_BTN_YES, 0, 2600, 2600},
        {"a question inside the second block, no", 1500, UI_BTN_NO, 0, 2600, 1500},
        {"a bad record inside the second block", 0, 0, 1100, 2600, 1100},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string text;
      std::vector<Ids> want;
      std::vector<std::string> names;
      for (int i = 0; i < c.total; ++i) {
        if (i == c.question_at && c.question_at) text += "R\t1\tV1\tG9\t*\t*\n";
        if (i == c.corrupt_at && c.corrupt_at) text += "R\tzero\tV1\tG1\tU1\tA1\n";
        text += request(0, i);
        names.push_back("D" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i));
      }
      for (int i = 0; i < c.loaded; ++i) want.push_back({"V1", "G1", "U1", names[static_cast<std::size_t>(i)].c_str()});
      std::ofstream(file, std::ios::binary) << text;
      // The same targets added one by one: the lines to meet.
      set_targets(want);
      std::vector<std::string> lines;
      for (int32_t i = 0; i < uiloom_hook_list_count(target_list()); ++i) lines.push_back(uiloom_hook_list_line(target_list(), i));
      set_targets({});
      kq_trace_clear();
      if (c.question_at) uiloom_hook_answer(UI_ANSWER_MESSAGE, c.answer, nullptr);
      ASSERT_EQ(dmnwin_request_read(file.c_str(), &ctx()), 1);
      EXPECT_EQ(uiloom_hook_answers_left(), 0);
      std::vector<std::string> got;
      for (int32_t i = 0; i < uiloom_hook_list_count(target_list()); ++i) got.push_back(uiloom_hook_list_line(target_list(), i));
      EXPECT_EQ(got, lines);
      EXPECT_EQ(targets().size(), static_cast<std::size_t>(c.loaded));
      const char* count = nullptr;
      UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().target, 308), UI_AT_TEXT, &count, 0);
      EXPECT_STREQ(count, std::to_string(c.loaded).c_str());
      for (int32_t n : {5, 6}) {
        int32_t sensitive = 0;
        UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().target, n), UI_AT_SENSITIVE, &sensitive, 0);
        EXPECT_EQ(sensitive, 1);
      }
      EXPECT_EQ(uiloom_hook_list_selected(target_list(), 0), 0);
      for (int32_t i = 1; i <= c.loaded; ++i)
        if (!uiloom_hook_list_selected(target_list(), i)) {
          ADD_FAILURE() << "line " << i << " not selected";
          break;
        }
      const int window_after = c.question_at ? c.question_at : c.corrupt_at;
      if (!window_after) continue;
      const int32_t shown_at = kq_trace_find("MessageDialog(", 0);
      ASSERT_GE(shown_at, 0);
      const int32_t added_at = kq_trace_find(("ListAddItemsData(object 4, \"" + lines[static_cast<std::size_t>(window_after)]).c_str(), 0);
      const int32_t counted_at = kq_trace_find(("VaSetValues(object 308, 520, \"" + std::to_string(window_after) + "\")").c_str(), 0);
      EXPECT_GE(added_at, 0);
      EXPECT_LT(added_at, shown_at);
      EXPECT_GE(counted_at, 0);
      EXPECT_LT(counted_at, shown_at);
      // Nothing read after the window went in before it.
      if (c.loaded > window_after) {
        const int32_t next_at =
            kq_trace_find(("ListAddItemsData(object 4, \"" + lines[static_cast<std::size_t>(window_after) + 1]).c_str(), 0);
        EXPECT_GT(next_at, shown_at);
      }
    }
  });
}

// A file the front end saved, given to dwgflag QUE=, flags exactly the drawings the
// front end's own walk collects from the same targets.
TEST_F(FrontEnd, TheBatchWalkOfASavedFileMeetsTheFrontEndsOwnWalk) {
  answer_logon();
  std::vector<std::string> collected;
  const fs::path file = root / "flag.que";
  run([&] {
    set_targets({{"V1", "G1", "", ""}, {"V1", "G2", "U3", "C1"}});
    ASSERT_EQ(dmnwin_request_write(file.c_str(), &ctx()), 1);
    IDM_LIST list{};
    IDM_idm_idmmem_init(&list, 2);
    ASSERT_EQ(dmnwin_collect(1, &list, &ctx()), 0);
    for (int32_t i = 0; i < list.count; ++i) {
      const char* e = static_cast<const char*>(list.entries) + 232 * static_cast<std::size_t>(i);
      char line[96];
      ASSERT_EQ(IDM_idm1_idmstr_msgformat(2, e, line), 1);  // as the batch reports a drawing
      collected.push_back(std::string(line) + "  ");
    }
    IDM_idm_idmmem_free(&list);
  });
  ASSERT_EQ(collected.size(), 7u);  // U1's six drawings and C1
  const std::string out = output_of("cd '" + root.string() + "' && KQ_ROOT='" + root.string() + "' '" + KQ_BINARY_DIR +
                                    "/bin/dwgflag' 'QUE=" + file.string() + "' OPT=RO ID=ADMIN,KQADMIN 2>&1");
  std::size_t reported = 0;
  for (std::size_t at = out.find("\nV1  :"); at != std::string::npos; at = out.find("\nV1  :", at + 1)) ++reported;
  EXPECT_EQ(reported, collected.size()) << out;
  for (const std::string& c : collected) EXPECT_NE(out.find("\n" + c), std::string::npos) << c << "\n" << out;
  // The store agrees: read only now are the walked drawings and C2, which was before.
  const std::string ro = output_of("sqlite3 '" + (root / "kqdm.db").string() +
                                   "' \"SELECT rtrim(CAST(name AS TEXT)) FROM drawings WHERE protect = 3 ORDER BY name\"");
  EXPECT_EQ(ro, "A1\nA2\nB1\nC1\nC2\nPLAN            SH1\nSAFE1\n\x90}\x96\xCA" "1\n") << out;
}
