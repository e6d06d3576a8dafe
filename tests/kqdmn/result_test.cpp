// Temporary output names and the result windows: loading a report, showing, printing
// (a PDF read back with pdftotext), saving (compared with diff) and closing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

std::string run_text(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::string field_text(UI_HANDLE window) {
  const char* t = nullptr;
  UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(window, 1), UI_AT_FIELD_TEXT, &t, 0);
  return t ? t : "";
}

// Opens a result window, loads a report holding text into it and shows it.
UI_HANDLE show_report(const std::string& text, int32_t title = 74) {
  char out[1025];
  EXPECT_EQ(dmnwin_temp_name(out, sizeof out), 1);
  std::ofstream(out, std::ios::binary) << text;
  dmnwin_result_open(&dmnwin_context(), title);
  UI_HANDLE win = dmnwin_context().result;
  dmnwin_result_load(out);
  EXPECT_FALSE(fs::exists(out));
  dmnwin_result_show(win);
  return win;
}

// $HOME set to a folder of the test's own while it lives (the default print goes there).
struct HomeFolder {
  fs::path path;
  std::string old;
  bool had = false;
  explicit HomeFolder(fs::path p) : path(std::move(p)) {
    fs::create_directories(path);
    if (const char* h = std::getenv("HOME")) old = h, had = true;
    ::setenv("HOME", path.c_str(), 1);
  }
  ~HomeFolder() {
    if (had) ::setenv("HOME", old.c_str(), 1);
    else ::unsetenv("HOME");
  }
};

}  // namespace

TEST_F(FrontEnd, TemporaryNamesLieInAPrivateFolderRemovedAtExit) {
  GTEST_FLAG_SET(death_test_style, "fast");  // no toolkit yet: a plain fork
  const fs::path runtime = root / "runtime";
  fs::create_directories(runtime);
  struct Case {
    const char* xdg;
    const char* tmpdir;
    fs::path under;
  } cases[] = {
      {runtime.c_str(), "/nonexistent", runtime},
      {nullptr, runtime.c_str(), runtime},
      {"relative/folder", nullptr, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.under);
    const fs::path note = root / "made";
    EXPECT_EXIT(
        {
          if (c.xdg) ::setenv("XDG_RUNTIME_DIR", c.xdg, 1); else ::unsetenv("XDG_RUNTIME_DIR");
          if (c.tmpdir) ::setenv("TMPDIR", c.tmpdir, 1); else ::unsetenv("TMPDIR");
          char a[1025];
          char b[1025];
          char tiny[8];
          bool ok = dmnwin_temp_name(a, sizeof a) == 1 && dmnwin_temp_name(b, sizeof b) == 1;
          ok = ok && std::string(a) != b && !fs::exists(a) && !fs::exists(b);
          const fs::path folder = fs::path(a).parent_path();
          struct stat st;
          ok = ok && folder.parent_path() == c.under && ::stat(folder.c_str(), &st) == 0 &&
               (st.st_mode & 0777) == 0700 && fs::path(b).parent_path() == folder;
          ok = ok && dmnwin_temp_name(tiny, sizeof tiny) == 0 && tiny[0] == 0;  // never cut
          std::ofstream(note) << folder.string();
          std::ofstream(a) << "a report left behind\n";
          std::exit(ok ? 0 : 1);  // a direct exit, as the handlers' exits are
        },
        ::testing::ExitedWithCode(0), "");
    std::string folder;
    std::ifstream(note) >> folder;
    EXPECT_FALSE(folder.empty());
    EXPECT_FALSE(fs::exists(folder));
  }
}

TEST_F(FrontEnd, AReportIsLoadedInLinesAndShownOnlyWhenItHoldsText) {
  answer_logon();
  run([&] {
    const std::string long_line(1500, 'x');
    char out[1025];
    ASSERT_EQ(dmnwin_temp_name(out, sizeof out), 1);
    std::ofstream(out, std::ios::binary) << "abc   \n\n" << long_line << "\n";
    dmnwin_result_open(&ctx(), 74);
    UI_HANDLE win = ctx().result;
    dmnwin_result_load(out);
    EXPECT_EQ(std::string(dmnwin_result_text()),
              "abc\n\n" + std::string(1023, 'x') + "\n" + std::string(477, 'x'));
    EXPECT_FALSE(fs::exists(out));
    dmnwin_result_show(win);
    EXPECT_EQ(uiloom_hook_mapped(win), 1);
    EXPECT_EQ(field_text(win).size(), 5u + 1023 + 1 + 477);
    EXPECT_STREQ(dmnwin_result_text(), "");  // the text went to the window
    // Line ends of another system lose their CR; blanks before them go too.
    UI_HANDLE crlf = show_report("one  \r\ntwo\r\n");
    EXPECT_EQ(field_text(crlf), "one\ntwo");
    // Nothing to show: no window is kept.
    for (const char* text : {"", "\n", "    \n"}) {
      SCOPED_TRACE(std::string("\"") + text + "\"");
      UI_HANDLE w = show_report(text);
      EXPECT_EQ(uiloom_hook_window_number(w), 0);
      EXPECT_EQ(ctx().result, 0);
    }
    // A report that was never written leaves nothing to show either.
    dmnwin_result_open(&ctx(), 74);
    UI_HANDLE w = ctx().result;
    dmnwin_result_load((root / "never-written").c_str());
    dmnwin_result_show(w);
    EXPECT_EQ(uiloom_hook_window_number(w), 0);
  });
}

TEST_F(FrontEnd, EveryResultWindowPrintsSavesAndClosesItsOwnText) {
  answer_logon();
  run([&] {
    UI_HANDLE older = show_report("FIRST REPORT LINE\nSECOND LINE, SAME REPORT\n", 279);
    UI_HANDLE newer = show_report("OTHER REPORT\n", 286);
    ASSERT_NE(older, newer);
    EXPECT_EQ(ctx().result, newer);
    const char* title = nullptr;
    UI_uiapi_VaGetValues(older, UI_AT_TEXT, &title, 0);
    EXPECT_STREQ(title, str(279));
    // Print: the printer set-up (main object 21) chooses a PDF file.
    const fs::path pdf = root / "print.pdf";
    uiloom_hook_answer(UI_ANSWER_PRINT, 1, pdf.c_str());
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 21), 0);
    ASSERT_EQ(uiloom_hook_activate(older, 2), 0);
    ASSERT_TRUE(fs::exists(pdf)) << kq_trace_line(kq_trace_find("PrintObject", 0)) << kq_trace_line(kq_trace_find("PrintSetup", 0));
    const std::string printed = run_text("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(printed.find("FIRST REPORT LINE"), std::string::npos) << printed;
    EXPECT_NE(printed.find("SECOND LINE, SAME REPORT"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("OTHER REPORT"), std::string::npos);
    // Save to file: the window's text as plain UTF-8.
    const fs::path saved = root / "saved.txt", want = root / "want.txt";
    std::ofstream(want, std::ios::binary) << "FIRST REPORT LINE\nSECOND LINE, SAME REPORT";
    uiloom_hook_answer(UI_ANSWER_FILE, 0, saved.c_str());
    ASSERT_EQ(uiloom_hook_activate(older, 3), 0);
    EXPECT_EQ(std::system(("diff '" + want.string() + "' '" + saved.string() + "'").c_str()), 0);
    uiloom_hook_answer(UI_ANSWER_FILE, 0, nullptr);  // cancelled: nothing written
    fs::remove(saved);
    ASSERT_EQ(uiloom_hook_activate(older, 3), 0);
    EXPECT_FALSE(fs::exists(saved));
    // Close (object 4) and a window-manager close both delete the copy.
    ASSERT_EQ(uiloom_hook_activate(older, 4), 0);
    uiloom_hook_process_events();
    EXPECT_EQ(uiloom_hook_window_number(older), 0);
    EXPECT_EQ(ctx().result, newer);
    ASSERT_EQ(uiloom_hook_close(newer), 0);
    uiloom_hook_process_events();
    EXPECT_EQ(uiloom_hook_window_number(newer), 0);
    EXPECT_EQ(ctx().result, 0);
  });
}

// A printed report is readable: each line of the report one line of the page in a
// fixed-pitch font of 10 points (pdftotext -bbox gives every word's box), pages
// numbered at their foot; a page is kept as a picture (pdftoppm). Print before any
// printer set-up prints to the default PDF (home folder), and with no default at all
// the person is told why nothing was printed.
TEST_F(FrontEnd, APrintedReportIsReadableAndPrintWithoutSetUpGoesToTheDefault) {
  const HomeFolder home_folder(root / "home");
  const fs::path& home = home_folder.path;
  answer_logon();
  run([&] {
    std::string report;
    for (int i = 1; i <= 100; ++i) report += "V1  :G1  ,U1    :DRAWING" + std::to_string(i) + "  done\n";
    UI_HANDLE win = show_report(report, 286);
    // Without a home folder and without a set-up there is no default: a message says so.
    ::setenv("HOME", "relative", 1);
    kq_trace_clear();
    uiloom_hook_answer(UI_ANSWER_MESSAGE, 1, nullptr);
    ASSERT_EQ(uiloom_hook_activate(win, 2), 0);
    EXPECT_TRUE(traced(str(445))) << "nothing said";
    ::setenv("HOME", home.c_str(), 1);
    ASSERT_EQ(uiloom_hook_activate(win, 2), 0);  // still no set-up: the default
    const fs::path pdf = home / "kqdmn-print.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    const std::string boxes = run_text("pdftotext -bbox '" + pdf.string() + "' - 2>&1");
    // Word boxes: height of every word, and the words of the lines in order.
    int words = 0, drawings = 0;
    double low = 1e9, high = 0;
    for (std::size_t at = boxes.find("<word "); at != std::string::npos; at = boxes.find("<word ", at + 1)) {
      double x0, y0, x1, y1;
      ASSERT_EQ(std::sscanf(boxes.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0, &x1,
                            &y1),
                4);
      low = std::min(low, y1 - y0), high = std::max(high, y1 - y0);
      ++words;
      const std::size_t text = boxes.find('>', at) + 1;
      if (boxes.compare(text, 9, ":DRAWING") == 0 || boxes.compare(text, 8, ":DRAWING") == 0) ++drawings;
    }
    EXPECT_GT(words, 400) << boxes.substr(0, 2000);
    EXPECT_GE(low, 8.0) << "words below 8 points";
    EXPECT_LE(high, 14.0);
    EXPECT_EQ(drawings, 100);  // one report line a page line, none run together
    const std::string pages = run_text("pdfinfo '" + pdf.string() + "' | grep Pages");
    EXPECT_NE(pages.find("2"), std::string::npos) << pages;
    const std::string page2 = run_text("pdftotext -f 2 -l 2 -layout '" + pdf.string() + "' -");
    EXPECT_NE(page2.find("DRAWING100"), std::string::npos) << page2;
    const std::string last = page2.substr(page2.find_last_not_of(" \n\f") - 1);
    EXPECT_NE(last.find('2'), std::string::npos) << page2;  // its number at the foot
    const fs::path outdir = fs::path(KQ_BINARY_DIR) / "test-output";
    fs::create_directories(outdir);
    fs::remove(outdir / "kqdmn_printed_page-1.png");
    run_text("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + (outdir / "kqdmn_printed_page").string() + "'");
    EXPECT_TRUE(fs::exists(outdir / "kqdmn_printed_page.png"));
  });
}

// Window > Close all results (main item 58) closes every result window, the main and
// target windows stay.
TEST_F(FrontEnd, CloseAllResultsClosesEveryResultWindow) {
  answer_logon();
  run([&] {
    std::vector<UI_HANDLE> shown;
    for (int i = 0; i < 3; ++i) {
      dmnwin_result_open(&ctx(), 286);
      dmnwin_result_append("V1  :G1  ,U1    :A1");
      shown.push_back(ctx().result);
      dmnwin_result_show(ctx().result);
    }
    for (UI_HANDLE w : shown) ASSERT_EQ(uiloom_hook_mapped(w), 1);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 58), 0);
    uiloom_hook_process_events();
    for (UI_HANDLE w : shown) EXPECT_NE(uiloom_hook_mapped(w), 1);
    EXPECT_EQ(ctx().result, 0);
    EXPECT_EQ(uiloom_hook_mapped(ctx().main), 1);
    EXPECT_EQ(uiloom_hook_mapped(ctx().target), 1);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 58), 0);  // none left: nothing to do
  });
}

// Where output goes is said and asked: a print says the file it went into (read back
// with pdftotext); Drawings to files asks its folder, writes there and its result says
// so (cancelled: nothing is written); Save to file asks before it replaces a file.
TEST_F(FrontEnd, OutputPlacesAreAskedAndSaid) {
  const HomeFolder home_folder(root / "home");
  const fs::path& home = home_folder.path;
  answer_logon();
  run([&] {
    UI_HANDLE win = show_report("V1  :G1  ,U1    :A1  done\n", 286);
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(win, 2), 0);
    const fs::path pdf = home / "kqdmn-print.pdf";
    EXPECT_TRUE(traced(std::string(str(451)) + " " + pdf.string())) << "the print did not say where";
    EXPECT_NE(run_text("pdftotext '" + pdf.string() + "' -").find(":A1"), std::string::npos);
    // Save to file: an existing file is replaced only on yes.
    const fs::path saved = root / "saved.txt";
    std::ofstream(saved) << "older text";
    uiloom_hook_answer(UI_ANSWER_FILE, 0, saved.c_str());
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_NO, nullptr);
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(win, 3), 0);
    EXPECT_TRUE(traced(str(452)));
    EXPECT_EQ(run_text("cat '" + saved.string() + "'"), "older text");
    uiloom_hook_answer(UI_ANSWER_FILE, 0, saved.c_str());
    uiloom_hook_answer(UI_ANSWER_MESSAGE, UI_BTN_YES, nullptr);
    ASSERT_EQ(uiloom_hook_activate(win, 3), 0);
    EXPECT_EQ(run_text("cat '" + saved.string() + "'"), "V1  :G1  ,U1    :A1  done");
    // Drawings to files: cancelled at the folder, nothing is written anywhere.
    DmnTarget t;
    ASSERT_EQ(dmnwin_target_make("V1", "G1", "U1", "A1", &t), 1);
    ASSERT_EQ(dmnwin_targets_add(&t, &ctx()), 1);
    uiloom_hook_answer(UI_ANSWER_FILE, 0, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 12), 0);
    EXPECT_FALSE(fs::exists(root / "A1.dwg"));
    // Into a chosen folder: the files are there and the heading says where.
    const fs::path out = root / "exported";
    fs::create_directories(out);
    uiloom_hook_answer(UI_ANSWER_FILE, 0, out.c_str());
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 12), 0);
    EXPECT_TRUE(fs::exists(out / "A1.dwg"));
    EXPECT_FALSE(fs::exists(root / "A1.dwg"));
    const std::string heading = uiloom_hook_screen_text(UI_uiapi_FindObjectByWin(ctx().result, 5));
    EXPECT_NE(heading.find(std::string(str(455)) + " " + out.string()), std::string::npos) << heading;
    // A choice that is no folder is refused (string 453) and writes nothing.
    uiloom_hook_answer(UI_ANSWER_FILE, 0, saved.c_str());
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 12), 0);
    EXPECT_TRUE(traced(str(453)));
  });
}
