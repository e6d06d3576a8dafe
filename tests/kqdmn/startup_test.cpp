// The front end's start-up, leaving, help, about, arrangement and common dialogs, run
// in-process with the toolkit offscreen and its dialogs scripted.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

// Drives the front end in-process and judges it by what it leaves behind: the call trace, the
// toolkit's hooks and the exit status. A test queues dialog answers first, then calls run, whose
// callback acts on the live windows through ctx(). Answers have to be queued before the action
// that consumes them, and the trace is cleared before an action so that an earlier line cannot
// satisfy a later check. Paths that end the process run inside EXPECT_EXIT children, where this
// helper turns a failed check into exit code 1 and names the case on stderr. Small helpers such as
// the about text and the folder split are called directly, without the fixture.
int child_result(bool ok, const char* why) {
  if (!ok) std::fprintf(stderr, "failed: %s\n", why);
  return ok ? 0 : 1;
}

}  // namespace

// Each start-up that ends early is run in a child process, which must end with 0
// after the checks inside it held: every one shows its message and ends with the
// start-up's failure status, none reaches the main window.
TEST_F(FrontEnd, StartUpFailuresEndWithTheirMessageAndAFailureStatus) {
  // The threadsafe style starts the test binary afresh for each death test and runs this test
  // again up to the statement, instead of going on from a bare fork, which is unreliable once
  // threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    // The name is more than a label: the chain of comparisons below picks the set-up by it, and
    // any name containing "resource" also gets the check that no MKQD call was made. Renaming a
    // case therefore means changing those comparisons too.
    const char* name;
    const char* message;  // the text shown, null for none
    bool store_touched;   // the drawing manager was asked at all
  } cases[] = {
      {"no resource file", "Could Not Find Resource File kqdmn.res", false},
      {"resource planted in the current folder", "Could Not Find Resource File kqdmn.res", false},
      {"empty resource file", "Could Not Find Resource File kqdmn.res", false},
      {"resource file a folder", "Could Not Find Resource File kqdmn.res", false},
      {"resource without the main window", "holds no main or target window", false},
      {"manager dialogs unusable", "Could Not Find Resource File mkqd.res", false},
      {"store without volumes", "The volume is not known to the drawing manager.", true},
      {"store damaged", "The drawing-manager store cannot be opened", true},
      {"no product root", "The drawing manager cannot be started: no product folder", true},
      {"store description in error", "example.kqdm: line ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Environment, working folder and hook changes made in this block stay in the child, so one
    // case cannot disturb the next. The empty pattern accepts any stderr text; only the exit code
    // 0 decides.
    EXPECT_EXIT(
        {
          fs::path empty = root / "empty";
          fs::create_directories(empty);
          const std::string name = c.name;
          if (name == "no resource file") uiloom_hook_resource_dir(empty.c_str());
          if (name == "resource planted in the current folder") {
            // Clearing the override brings back the normal lookup. With a good resource file in
            // the current folder, the case passes only if that folder is not searched.
            uiloom_hook_resource_dir(nullptr);
            fs::copy_file(fs::path(KQ_BINARY_DIR) / "bin/kqdmn.res", empty / "kqdmn.res");
            if (::chdir(empty.c_str()) != 0) std::exit(3);
          }
          if (name == "empty resource file") {
            // The unnamed stream creates a file of zero length and closes it at the end of the
            // statement, before start-up looks for it.
            std::ofstream(empty / "kqdmn.res");
            uiloom_hook_resource_dir(empty.c_str());
          }
          if (name == "resource file a folder") {
            // A folder bearing the right name exists as a path, so a mere existence check would
            // accept it; the expected message is the same as for no file.
            fs::create_directory(empty / "kqdmn.res");
            uiloom_hook_resource_dir(empty.c_str());
          }
          if (name == "resource without the main window") {
            // The file has content and one string entry but no window, which leads to a different
            // message from that of an empty file.
            std::ofstream(empty / "kqdmn.res") << "string 14 The volume is not known.\n";
            uiloom_hook_resource_dir(empty.c_str());
          }
          if (name == "store description in error") description += "no such command here\n";
          if (name == "manager dialogs unusable") {
            fs::copy_file(fs::path(KQ_BINARY_DIR) / "bin/kqdmn.res", empty / "kqdmn.res");
            uiloom_hook_resource_dir(empty.c_str());  // no mkqd.res beside it
          }
          if (name == "store without volumes") {
            std::string d;
            // Keeps just the config and account lines of the store description, so the log-on data
            // survives while everything else, the volumes included, is dropped. getline strips the
            // line break, hence the one added back.
            std::istringstream in(description);
            for (std::string line; std::getline(in, line);)
              if (line.rfind("config", 0) == 0 || line.rfind("account", 0) == 0) d += line + "\n";
            description = d;
          }
          if (name == "store damaged") std::ofstream(root / "kqdm.db") << "not a store at all, just text\n";
          if (name == "no product root") ::unsetenv("KQ_ROOT");
          bool ran = false;
          run([&] { ran = true; });
          bool ok = !ran && status == kDmnStartFailedStatus;
          const int32_t shown = kq_trace_find("MessageDialog(", 0);
          if (c.message) {
            // Only the first message dialog in the trace is examined. The test for shown >= 0
            // comes first so that kq_trace_line is not asked for a negative index, and the next
            // line is guarded by ok in the same way.
            ok = ok && shown >= 0 && std::strstr(kq_trace_line(shown), c.message) != nullptr;
            ok = ok && std::strstr(kq_trace_line(shown), "parent none") != nullptr;
          }
          // Without the resource file no drawing-manager function is called at all.
          if (name.find("resource") != std::string::npos) ok = ok && kq_trace_find("call MKQD", 0) < 0;
          // Without the manager's dialogs or the resource file, no store is made.
          if (!c.store_touched) ok = ok && !fs::exists(root / "kqdm.db");
          if (name == "store description in error") ok = ok && !fs::exists(root / "kqdm.db");
          ok = ok && kq_trace_find("ExitEnv()", 0) >= 0 && kq_trace_find("InitWindow(window 1)", 0) < 0;
          std::exit(child_result(ok, c.name));
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Each round has its own SetUp and TearDown so that the second mode starts from a fresh fixture.
// These come on top of the pair googletest runs around the body, so both have to bear being called
// twice in a row.
TEST_F(FrontEnd, TheLogOnObjectIsInsensitiveExactlyInNoPasswordMode) {
  for (bool no_password : {false, true}) {
    SetUp();
    if (no_password) no_password_mode(); else answer_logon();
    // Starting at -1 and false makes the checks after run fail if the callback is not reached,
    // since neither mode expects -1.
    int32_t sensitive = -1;
    bool mapped = false;
    run([&] {
      UI_uiapi_VaGetValues(main_object(27), UI_AT_SENSITIVE, &sensitive, 0);
      mapped = uiloom_hook_mapped(ctx().main) && uiloom_hook_mapped(ctx().target);
    });
    EXPECT_EQ(sensitive, no_password ? 0 : 1);
    EXPECT_TRUE(mapped);
    // The build puts the front end's own symbol interface into the plug-in folder: its
    // command is offered (without the library it is not: the Symint tests).
    EXPECT_FALSE(traced("VaSetValues(object 49, 516, 0)"));
    TearDown();
  }
}

TEST_F(FrontEnd, TheTargetListStartsWithItsHeadingOnly) {
  answer_logon();
  run([&] {
    UI_HANDLE list = UI_uiapi_FindObjectByWin(ctx().target, 4);
    ASSERT_EQ(uiloom_hook_list_count(list), 1);
    std::string want(29, ' ');
    // Headings are laid over 29 blanks at columns 4, 11, 18 and 25. The last replace lengthens the
    // string: only 4 characters remain from column 25, so those 4 give way to the 7 letters of
    // "Drawing" and the length becomes 32.
    want.replace(4, 3, "Vol").replace(11, 3, "Grp").replace(18, 4, "User").replace(25, 7, "Drawing");
    while (!want.empty() && want.back() == ' ') want.pop_back();
    EXPECT_EQ(uiloom_hook_list_line(list, 0), want);
    const char* count = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().target, 308), UI_AT_TEXT, &count, 0);
    EXPECT_STREQ(count, "0");
    // With no target in the list, objects 5 and 6 have to be insensitive. The -1 keeps an
    // attribute that was not delivered from passing as 0.
    for (int n : {5, 6}) {
      int32_t s = -1;
      UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().target, n), UI_AT_SENSITIVE, &s, 0);
      EXPECT_EQ(s, 0);
    }
  });
}

TEST_F(FrontEnd, ExitAsksAndOnlyYesEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  answer_logon();
  // Set only once the exit command has returned after a No. The check after run then shows that
  // the callback got past that point, as a failed ASSERT inside it would merely leave the lambda.
  bool after = false;
  run([&] {
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_NO, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 23), 0);
    EXPECT_TRUE(traced("MessageDialog(\"End the drawing-manager front end?\", buttons 4, parent yes) -> 6"));
    after = true;
    // Close requests: kind 1 asks, kind 2 ends at once.
    for (int32_t answer : {UI_BTN_NO, UI_BTN_YES}) {
      uiloom_hook_answer(UI_ANSWER_MESSAGE, answer, nullptr);
      UI_EVENT ev{};
      ev.kind = UI_EV_CLOSE;
      ev.close_kind = UI_CLOSE_ASK;
      ev.permission = -1;
      // For a close that asks, the handler returns in both cases and answers through
      // ev.permission: 1 for Yes, 0 for No. Yes does not end the process here, or the checks below
      // would not be reached. The initial -1 shows whether the field was written.
      dmnwin_exit(ctx().main, &ev, &ctx());
      EXPECT_EQ(ev.permission, answer == UI_BTN_YES ? 1 : 0);
    }
    // Exit code 7 marks the command having returned. Only an exit with 0 from within the
    // activation passes.
    EXPECT_EXIT(
        {
          uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);
          uiloom_hook_activate(ctx().main, 23);
          std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
    // No answer is queued in this child, because this kind of close has to end the program without
    // a question.
    EXPECT_EXIT(
        {
          kq_trace_clear();
          UI_EVENT ev{};
          ev.kind = UI_EV_CLOSE;
          ev.close_kind = UI_CLOSE_GONE;
          dmnwin_exit(ctx().main, &ev, &ctx());
          std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
    // A window-manager close asked and refused keeps the program up.
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_NO, nullptr);
    // The earlier requests called dmnwin_exit directly; this one goes in through the toolkit's
    // hook, so it also covers the handler being attached to the main window and its refusal being
    // honoured.
    uiloom_hook_close(ctx().main);
    EXPECT_EQ(uiloom_hook_mapped(ctx().main), 1);
  });
  EXPECT_TRUE(after);
}

TEST_F(FrontEnd, HelpAboutAndArrangement) {
  answer_logon();
  run([&] {
    struct Help {
      int object;  // 0: the help key
      const char* call;
      const char* anchor;
    } helps[] = {{1, "HelpControl(window 1, kqdmn.hlp, 5)", "#contents"},
                 {2, "HelpControl(window 1, kqdmn.hlp, 2)", "#w1"},
                 {0, "HelpControl(window 1, kqdmn.hlp, 2)", "#w1"}};
    for (const Help& h : helps) {
      kq_trace_clear();
      if (h.object) uiloom_hook_activate(ctx().main, h.object); else uiloom_hook_help_key(ctx().main);
      EXPECT_TRUE(traced(h.call)) << h.object;
      std::string shown = uiloom_hook_help_shown();
      // Compares only the tail of the shown address, as long as the anchor itself: for "#w1" the
      // last three characters.
      EXPECT_EQ(shown.substr(shown.size() - std::strlen(h.anchor)), h.anchor);
      EXPECT_EQ(shown.find(KQ_BINARY_DIR), 0u);  // the help file beside the resource file
    }
    // No answer is queued for the about window: the activation returns while the window is still
    // mapped, so it does not wait to be closed.
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 43), 0);
    UI_HANDLE about = UI_uiapi_FindWinById(ctx().resource, 5);
    EXPECT_EQ(uiloom_hook_mapped(about), 1);
    const char* text = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(about, 1), UI_AT_TEXT, &text, 0);
    EXPECT_STREQ(text, "KQDMN drawing-manager front end Version 1.0");
    uiloom_hook_activate(about, 2);
    // Closing has to undo the window's initialisation, not just hide it.
    EXPECT_EQ(uiloom_hook_initialised(about), 0);
    // Each arrangement object carries its own mode: 47 gives 3, 48 gives 4 and 56 gives 5.
    for (auto [object, mode] : {std::pair{47, 3}, {48, 4}, {56, 5}}) {
      kq_trace_clear();
      uiloom_hook_activate(ctx().main, object);
      EXPECT_TRUE(traced("WindowConfigure(window 1, " + std::to_string(mode) + ")"));
    }
  });
}

// The insert is a single blank throughout, so "%s%s" becomes " %s" with the second mark left
// standing. "%n%d" has to come out unchanged, which shows that the pattern is not handed to a
// printf-style function.
TEST(AboutText, OnlyTheFirstPercentSIsReplaced) {
  struct Case {
    const char* pattern;
    const char* want;
  } cases[] = {{"A%sB", "A B"},         {"%s%s", " %s"},       {"%n%d", "%n%d"},
               {"no insert", "no insert"}, {"%s", " "},        {"x%", "x%"}};
  for (const Case& c : cases) {
    char out[64];
    dmnwin_about_text(c.pattern, " ", out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.pattern;
  }
  // Four bytes hold three characters and the terminator, so "abcdef%s" is cut to "abc". This text
  // may be shortened, unlike the paths further down, which are refused when they do not fit.
  char small[4];
  dmnwin_about_text("abcdef%s", " ", small, sizeof small);
  EXPECT_STREQ(small, "abc");
}

TEST_F(FrontEnd, MessagesOfEveryKind) {
  answer_logon();
  run([&] {
    int32_t answer = 42;
    kq_trace_clear();
    // Kind 0 shows nothing and hands back the value already in answer, so 42 comes out both ways.
    EXPECT_EQ(dmnwin_message(ctx().resource, 1, "nothing", 0, &answer), 42);
    EXPECT_EQ(answer, 42);
    EXPECT_FALSE(traced("MessageDialog"));
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_OK, nullptr);
    EXPECT_EQ(dmnwin_message(ctx().resource, 1, "info", 1, &answer), UI_BTN_OK);
    EXPECT_TRUE(traced("MessageDialog(\"info\", buttons 1, parent yes)"));
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);
    // A resource handle of 0 gives a dialog without a parent. Kind 2 is checked against the front
    // end's own answer code, whereas kind 1 above is checked against the toolkit's button value.
    EXPECT_EQ(dmnwin_message(0, 1, "question", 2, &answer), DMN_ANSWER_YES);
    EXPECT_TRUE(traced("MessageDialog(\"question\", buttons 4, parent none)"));
    UI_HANDLE w9 = UI_uiapi_FindWinById(ctx().resource, 9);
    struct Case {
      int button;  // 0: closed by the window manager
      // The code expected both as return value and in answer: Append gives 5, Replace 8 and Cancel
      // 4. Closing the window counts as Cancel.
      int32_t want;
    } cases[] = {{2, 5}, {3, 8}, {4, 4}, {0, 4}};
    for (const Case& c : cases) {
      kq_trace_clear();
      answer = 8;  // a caller's stale answer: a close must not leave "replace"
      uiloom_hook_answer(UI_ANSWER_WINDOW, c.button, nullptr);
      EXPECT_EQ(dmnwin_message(ctx().resource, 1, "three", 3, &answer), c.want) << c.button;
      EXPECT_EQ(answer, c.want);
      // The window is taken down after each question, and since the trace was cleared, the label
      // checks below show that its texts are set anew for every opening.
      EXPECT_EQ(uiloom_hook_initialised(w9), 0);
      EXPECT_TRUE(traced("VaSetValues(object 2, 520, \"Append\")"));
      EXPECT_TRUE(traced("VaSetValues(object 3, 520, \"Replace\")"));
      EXPECT_TRUE(traced("VaSetValues(object 4, 520, \"Cancel\")"));
      EXPECT_TRUE(traced("VaSetValues(object 1, 520, \"three\")"));
      EXPECT_TRUE(traced("WinSetParent(window 1, window 9)"));
    }
  });
}

TEST_F(FrontEnd, TheBusyCursorReachesEveryWindowDuplicatesToo) {
  answer_logon();
  run([&] {
    UI_HANDLE dup1 = UI_uiapi_DupObject(UI_uiapi_FindWinById(ctx().resource, 6));
    UI_HANDLE dup2 = UI_uiapi_DupObject(UI_uiapi_FindWinById(ctx().resource, 6));
    // Busy is switched on and then off again, so the second round also proves that the arrow comes
    // back in every window.
    for (int on : {1, 0}) {
      const std::string cursor = on ? "Curs.HourGlass" : "Curs.DefArrow";
      kq_trace_clear();
      dmnwin_busy(on);
      int windows = 0;
      for (UI_HANDLE w = UI_uiapi_GetNextWin(0); w; w = UI_uiapi_GetNextWin(w)) {
        ++windows;
        EXPECT_EQ(uiloom_hook_cursor(w), cursor);
        const std::string n = std::to_string(uiloom_hook_window_number(w));
        int32_t set = kq_trace_find(("ObjectSetCursor(window " + n + ", " + cursor).c_str(), 0);
        // The search for the use call starts at the line of the set call, so the cursor has to be
        // set on a window before it is put to use there.
        int32_t use = kq_trace_find(("ObjectUseCursor(window " + n + ", " + cursor).c_str(), set);
        EXPECT_GE(set, 0);
        EXPECT_GT(use, set);
      }
      EXPECT_GE(windows, 8);  // the resource's windows, the log-on dialog's and two duplicates
      EXPECT_EQ(uiloom_hook_cursor(dup1), cursor);
      EXPECT_EQ(uiloom_hook_cursor(dup2), cursor);
    }
  });
}

TEST(HelpValidation, OnlyTheHelpKeyInMode2) {
  // 0 accepts and -1 rejects. The first row is the accepted one; the next three each change a
  // single field of it (code, mode, kind), so every condition is tested alone.
  struct Case {
    int32_t kind, mode, code, want;
  } cases[] = {{4, 2, 51, 0}, {4, 2, 52, -1}, {4, 1, 51, -1}, {3, 2, 51, -1}, {0, 0, 0, -1}};
  for (const Case& c : cases) {
    UI_EVENT rec{};
    rec.kind = c.kind;
    rec.help_code = c.code;
    EXPECT_EQ(dmnwin_help_validate(1, &rec, c.mode), c.want) << c.kind << " " << c.mode << " " << c.code;
  }
  // A null event record is rejected instead of being read.
  EXPECT_EQ(dmnwin_help_validate(1, nullptr, 2), -1);
}

TEST(FolderOf, UpToAndIncludingTheLastSlash) {
  struct Case {
    const char* path;
    int32_t result;
    const char* folder;
  } cases[] = {{"/a/b.txt", 1, "/a/"}, {"/x", 1, "/"}, {"x", 0, "untouched"}, {"/a/b/", 1, "/a/b/"}, {"", 0, "untouched"}};
  for (const Case& c : cases) {
    // The buffer is filled beforehand to show that a path without a slash returns 0 and leaves the
    // caller's buffer as it was.
    char out[32] = "untouched";
    EXPECT_EQ(dmnwin_folder_of(c.path, out, sizeof out), c.result) << c.path;
    EXPECT_STREQ(out, c.folder) << c.path;
  }
  // "/abc/" needs five characters and a terminator, six bytes in all, so three are too few and the
  // buffer keeps its "u".
  char tiny[3] = "u";
  EXPECT_EQ(dmnwin_folder_of("/abc/d", tiny, sizeof tiny), 0);  // refused, not cut
  EXPECT_STREQ(tiny, "u");
}

TEST_F(FrontEnd, TheFileDialogRemembersItsFolder) {
  const fs::path d1 = root / "defaults", d2 = root / "chosen", d3 = root / "caller";
  for (const fs::path& d : {d1, d2, d3}) fs::create_directories(d);
  // The default folder comes from this config line, which has to be in the description before run
  // starts the program.
  description += "config osfolder " + d1.string() + "\n";
  answer_logon();
  run([&] {
    char out[kDmnPathMax];
    // One opening of the dialog: queues the answer, clears the trace so that started_in sees this
    // opening alone, and returns 1 for an accepted path or 0 otherwise. A null answer stands for
    // cancel.
    auto dialog = [&](const char* folder, const char* answer) {
      uiloom_hook_answer(UI_ANSWER_FILE, 0, answer);
      kq_trace_clear();
      return dmnwin_file_dialog(ctx().resource, ctx().main, "T", "F", "N", 0, 0, folder, out, sizeof out);
    };
    auto started_in = [&](const std::string& folder) {
      return traced("FileDialog(title \"T\", folder \"" + folder + "\", any name 3)");
    };
    // 1, 2: the defaults' folder; a path whose folder does not exist gives string 36.
    EXPECT_EQ(dialog(nullptr, (root / "missing/r.que").c_str()), 0);
    EXPECT_TRUE(started_in(d1.string()));
    EXPECT_TRUE(traced(std::string("MessageDialog(\"") + str(36)));
    EXPECT_STREQ(out, "");
    // Starting in the default folder again shows that the path refused just before was not
    // remembered.
    EXPECT_EQ(dialog(nullptr, (d2 / "r.que").c_str()), 1);
    EXPECT_TRUE(started_in(d1.string()));
    EXPECT_EQ(std::string(out), (d2 / "r.que").string());
    // 3: the folder of the last path; 4: the caller's folder wins.
    EXPECT_EQ(dialog(nullptr, (d3 / "s.que").c_str()), 1);
    // The remembered folder keeps its closing slash, while the configured one and the caller's are
    // passed on as given.
    EXPECT_TRUE(started_in(d2.string() + "/"));
    // The caller's folder serves this opening only: the cancelled one below starts in d3, the
    // folder of the last accepted path, not in d1.
    EXPECT_EQ(dialog(d1.c_str(), (d3 / "t.que").c_str()), 1);
    EXPECT_TRUE(started_in(d1.string()));
    // 5: cancel.
    EXPECT_EQ(dialog(nullptr, nullptr), 0);
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(started_in(d3.string() + "/"));
    // Check mode 2 takes a path whose folder is missing; a load (save flag 1) needs an existing name.
    uiloom_hook_answer(UI_ANSWER_FILE, 0, (root / "missing/u.que").c_str());
    kq_trace_clear();
    EXPECT_EQ(dmnwin_file_dialog(ctx().resource, ctx().main, "T", "F", "N", 1, 2, nullptr, out, sizeof out), 1);
    EXPECT_TRUE(traced("any name 0"));
    // A chosen path longer than the caller's buffer is refused, never cut.
    char small[16];
    // The file name alone has 22 characters, so the full path cannot fit into 16 bytes. The caller
    // gets 0, an empty string and a message.
    uiloom_hook_answer(UI_ANSWER_FILE, 0, (d2 / "a-rather-long-name.que").c_str());
    kq_trace_clear();
    EXPECT_EQ(dmnwin_file_dialog(ctx().resource, ctx().main, "T", "F", "N", 0, 0, nullptr, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(traced(std::string("MessageDialog(\"") + str(92)));
  });
}

TEST_F(FrontEnd, TheFirstFileDialogWithoutDefaultsStartsNowhere) {
  answer_logon();
  run([&] {
    char out[kDmnPathMax];
    // The null answer cancels the dialog, so the trace shows the start folder with nothing chosen.
    // An empty folder also means that nothing remembered by an earlier test has carried over.
    uiloom_hook_answer(UI_ANSWER_FILE, 0, nullptr);
    dmnwin_file_dialog(ctx().resource, ctx().main, "T", "F", "N", 0, 0, nullptr, out, sizeof out);
    EXPECT_TRUE(traced("FileDialog(title \"T\", folder \"\", any name 3) -> cancelled"));
  });
}


// Without a window system the program says so and ends with the start-up's failure
// status (the toolkit would otherwise abort the process).
TEST_F(FrontEnd, WithoutADisplayTheProgramSaysSoAndFails) {
  // The program runs as a separate process here, not through run, so the store it opens has to be
  // written by hand first.
  write_store();
  // QT_QPA_PLATFORM is removed along with the display variables, since an inherited offscreen
  // setting would let Qt start without a display. Stderr is merged into the pipe so that the
  // message can be searched for.
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KQ_ROOT='" + root.string() + "' " +
                          KQ_BINARY_DIR + "/bin/KQDMN 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // The pipe is read to its end before it is closed. pclose gives a wait status, from which the
  // exit code may be taken only once WIFEXITED holds.
  const int rc = ::pclose(p);
  ASSERT_TRUE(WIFEXITED(rc)) << "ended by a signal\n" << out;
  EXPECT_EQ(WEXITSTATUS(rc), kDmnStartFailedStatus) << out;
  EXPECT_NE(out.find(kDmnNoDisplay), std::string::npos) << out;
}

// The help key shows the page of the window it is pressed in: the target window's and a
// result window's own, not the main window's.
TEST_F(FrontEnd, TheHelpKeyShowsThePageOfItsOwnWindow) {
  answer_logon();
  run([&] {
    auto anchor = [] {
      const std::string shown = uiloom_hook_help_shown();
      return shown.substr(shown.find('#'));
    };
    ASSERT_EQ(uiloom_hook_help_key(ctx().target), 0);
    EXPECT_EQ(anchor(), "#w2");
    dmnwin_result_open(&ctx(), 286);
    dmnwin_result_append("V1  :G1  ,U1    :A1");
    // The handle is taken from the context after the open call has made the window, and the window
    // is shown before the key is pressed in it.
    const UI_HANDLE result = ctx().result;
    dmnwin_result_show(result);
    ASSERT_EQ(uiloom_hook_help_key(result), 0);
    EXPECT_EQ(anchor(), "#w6");
    // Asking the main window last shows that the page follows the window each time and does not
    // stick at the one shown before.
    ASSERT_EQ(uiloom_hook_help_key(ctx().main), 0);
    EXPECT_EQ(anchor(), "#w1");
  });
}
