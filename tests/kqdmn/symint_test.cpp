// The symbol interface: its command's 1000-drawing limit, dialog window 3 and the
// parameter file (its lines, its mode while the library runs, gone on every path).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/fail.h"
#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Symint : public FrontEnd {
 protected:
  fs::path dir, marker;
  void SetUp() override {
    FrontEnd::SetUp();
    char t[] = "/tmp/kq_symint_XXXXXX";
    dir = ::mkdtemp(t);
    ::chmod(dir.c_str(), 0755);
    marker = dir.string() + ".marker";
    ::setenv("KQDMN_TEST_MARKER", marker.c_str(), 1);
    dmnwin_plugin_folder_override(dir.c_str());
  }
  void TearDown() override {
    dmnwin_plugin_folder_override(nullptr);
    ::unsetenv("KQDMN_TEST_MARKER");
    fs::remove_all(dir);
    fs::remove(marker);
    fs::remove(marker.string() + ".params");
    kq_fail_clear();
    FrontEnd::TearDown();
  }
  void install() {
    fs::copy_file(KQDMN_TEST_SYMINT, dir / "KQSIDLLP.so");
    ::chmod((dir / "KQSIDLLP.so").c_str(), 0644);
  }
  std::string params() const { return read_all(marker.string() + ".params"); }
  static void set_targets(const std::vector<std::array<const char*, 4>>& targets) {
    DmnContext& c = ctx();
    UI_uiapi_ListDeleteItems(UI_uiapi_FindObjectByWin(c.target, 4), 0, 0, 0);
    dmnwin_targets_count_add(0, &c);
    dmnwin_targets_header(&c);
    for (const auto& t : targets) {
      DmnTarget rec;
      ASSERT_EQ(dmnwin_target_make(t[0], t[1], t[2], t[3], &rec), 1);
      ASSERT_EQ(dmnwin_targets_add(&rec, &c), 1);
    }
  }
  // Files left in the private temporary folder.
  static bool private_folder_empty() {
    char name[kDmnPathMax];
    return dmnwin_temp_name(name, sizeof name) == 1 && fs::is_empty(fs::path(name).parent_path());
  }
  static bool shown(int n) {
    for (int32_t at = kq_trace_find("MessageDialog(", 0); at >= 0; at = kq_trace_find("MessageDialog(", at + 1))
      if (std::strstr(kq_trace_line(at), str(n))) return true;
    return false;
  }
};

}  // namespace

TEST_F(Symint, WithoutTheLibraryObject49IsInsensitive) {
  answer_logon();
  run([&] {
    int32_t on = 1;
    UI_uiapi_VaGetValues(main_object(49), UI_AT_SENSITIVE, &on, 0);
    EXPECT_EQ(on, 0);
  });
}

TEST_F(Symint, TheParameterFileHoldsTheLinesInOrderIsPrivateAndIsGoneAfterEveryRun) {
  install();
  answer_logon();
  run([&] {
    int32_t on = 0;
    UI_uiapi_VaGetValues(main_object(49), UI_AT_SENSITIVE, &on, 0);
    EXPECT_EQ(on, 1);
    // One drawing: exactly the thirteen lines; the log the library wrote is the result.
    set_targets({{"V1", "G1", "U1", "A1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 16, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 49), 0);
    std::string p = params();
    const std::string logfile = p.substr(p.find("LOGFILE=") + 8, p.find('\n', p.find("LOGFILE=")) - p.find("LOGFILE=") - 8);
    char pnfn[1025];
    IDM_DWGREC rec{};
    IDM_idm_idmmodel_putVol(1, &rec, 1);
    IDM_idm_idmmodel_putGroup(1, &rec, "G1");
    IDM_idm_idmmodel_putUser(1, &rec, "U1");
    IDM_idm_idmmodel_putModelname(1, &rec, "A1");
    ASSERT_EQ(IDM_idm_system_pnfname(&rec, pnfn, sizeof pnfn), 1);
    EXPECT_EQ(p, "IOPT=0\nID=ADMIN\nPASSWORD=\nDWGVOL=V1\nGROUP=G1\nUSER=U1\nSYMVOL=V1\nDSPFLG=OFF\nFLUID=E\n"
                 "FLDATE=E\nMODE=0\nLOGFILE=" + logfile + "\nPNFN=" + pnfn + "\n");
    EXPECT_EQ(read_all(marker), "run 600\n");
    EXPECT_FALSE(fs::exists(logfile));
    const char* shown_text = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().result, 1), UI_AT_FIELD_TEXT, &shown_text, 0);
    EXPECT_STREQ(shown_text, "symbol interface ran");
    EXPECT_TRUE(private_folder_empty());
    // Three drawings: 13 + 6 + 6 lines; mode button 19 writes MODE=4, and the choices
    // are kept for the next opening (FLUID choice 1 here).
    set_targets({{"V1", "G1", "U1", "A1"}, {"V1", "G1", "U1", "A2"}, {"V1", "G2", "U3", "C1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, 19, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 6, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 16, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 49), 0);
    p = params();
    EXPECT_EQ(std::count(p.begin(), p.end(), '\n'), 25) << p;
    EXPECT_NE(p.find("FLUID=F\n"), std::string::npos);
    std::size_t modes = 0;
    for (std::size_t at = p.find("MODE="); at != std::string::npos; at = p.find("MODE=", at + 1)) ++modes;
    EXPECT_EQ(modes, 3u) << p;  // one MODE line a drawing
    EXPECT_NE(p.find("PNFN=" + std::string(pnfn) + "\nDWGVOL=V1\nGROUP=G1\nUSER=U1\nSYMVOL=V1\nMODE=4\nPNFN="),
              std::string::npos) << p;
    EXPECT_NE(p.find("DWGVOL=V1\nGROUP=G2\nUSER=U3\nSYMVOL=V1\nMODE=4\n"), std::string::npos) << p;
    // Reopened: the remembered choices are on; button 14 writes MODE=2.
    set_targets({{"V1", "G1", "U1", "A1"}});
    kq_trace_clear();
    uiloom_hook_answer(UI_ANSWER_WINDOW, 14, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 16, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 49), 0);
    EXPECT_TRUE(traced("VaSetValues(object 19, 517, 1"));
    EXPECT_TRUE(traced("VaSetValues(object 6, 517, 1"));
    EXPECT_NE(params().find("MODE=2\n"), std::string::npos);
    // An unknown symbol volume: string 14, the dialog stays, no file is made.
    fs::remove(marker);
    kq_trace_clear();
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, "ZZ");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 16, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 3, "V1");
    uiloom_hook_answer(UI_ANSWER_WINDOW, 17, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 49), 0);
    EXPECT_TRUE(shown(14));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(private_folder_empty());
    // A file that cannot be made, or written: a message, the dialog stays, nothing left.
    for (const char* point : {"dmnwin_symint_create", "dmnwin_symint_write"}) {
      SCOPED_TRACE(point);
      kq_trace_clear();
      kq_fail_next(point, 0);
      uiloom_hook_answer(UI_ANSWER_WINDOW, 16, nullptr);
      uiloom_hook_answer(UI_ANSWER_WINDOW, 17, nullptr);
      ASSERT_EQ(uiloom_hook_activate(ctx().main, 49), 0);
      EXPECT_TRUE(shown(92));
      EXPECT_FALSE(fs::exists(marker));
      EXPECT_TRUE(private_folder_empty());
    }
  });
}

TEST_F(Symint, AValueHoldingALineBreakIsRefusedBeforeAnyFileIsMade) {
  install();
  answer_logon();
  run([&] {
    // A drawing named with a line break (as a peer could hand one over).
    IDM_LIST list{};
    IDM_idm_idmmem_init(&list, 1);
    ASSERT_EQ(IDM_idm_idmmem_allocate(&list, 1), 1);
    IDM_DWGREC* r = static_cast<IDM_DWGREC*>(list.entries);
    *r = IDM_DWGREC{};
    IDM_idm_idmmodel_putVol(1, r, 1);
    IDM_idm_idmmodel_putGroup(1, r, "G1");
    IDM_idm_idmmodel_putUser(1, r, "U1\nMOD");
    list.count = 1;
    char output[kDmnPathMax];
    ASSERT_EQ(dmnwin_temp_name(output, sizeof output), 1);
    kq_trace_clear();
    uiloom_hook_answer(UI_ANSWER_WINDOW, 16, nullptr);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 17, nullptr);
    EXPECT_EQ(dmnwin_symint_dialog(&ctx(), &list, output), 0);
    EXPECT_TRUE(shown(444));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(private_folder_empty());
    IDM_idm_idmmem_free(&list);
  });
}

TEST_F(Symint, AThousandDrawingsReachTheDialogAndOneMoreIsRefused) {
  install();
  description += "owner V1 G2 U4\n";
  for (int i = 0; i < 1001; ++i) description += "drawing V1 G2 U4 N" + std::to_string(i) + "\n";
  answer_logon();
  run([&] {
    // 1001 drawings: string 79, no result window, the library not run.
    set_targets({{"V1", "G2", "U4", ""}});
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 49), 0);
    EXPECT_TRUE(shown(79));
    EXPECT_EQ(ctx().result, 0);
    EXPECT_FALSE(fs::exists(marker));
    // One of them moved to another user: 1000 reach the dialog and the library.
    const fs::path db = root / "kqdm.db";
    ASSERT_EQ(std::system(("sqlite3 '" + db.string() +
                           "' \"UPDATE drawings SET usr = CAST('U3' AS BLOB) WHERE rtrim(CAST(name AS TEXT)) = 'N1000'\"")
                              .c_str()),
              0);
    uiloom_hook_answer(UI_ANSWER_WINDOW, 16, nullptr);
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 49), 0);
    const std::string p = params();
    EXPECT_EQ(std::count(p.begin(), p.end(), '\n'), 13 + 6 * 999);
    EXPECT_EQ(read_all(marker), "run 600\n");
  });
}

TEST_F(Symint, StaleParameterFilesOfADeadRunAreSweptAtStartAndALiveFolderIsKept) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_xdg = xdg ? xdg : "";
  const char* tmp = std::getenv("TMPDIR");
  const std::string saved_tmp = tmp ? tmp : "";
  char t[] = "/tmp/kq_sweep_XXXXXX";
  const fs::path base = ::mkdtemp(t);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", base.c_str(), 1);
  auto folder = [&](const char* name) {
    const fs::path f = base / name;
    fs::create_directory(f);
    ::chmod(f.c_str(), 0700);
    std::ofstream(f / "00000001") << "IOPT=0\nID=ADMIN\n";
    return f;
  };
  const fs::path stale = folder("kqdmn-dead01"), live = folder("kqdmn-live01"), open_one = folder("kqdmn-open01");
  const fs::path making = folder(".kqdmn-make01");  // another process's folder not yet locked and named
  ::chmod(open_one.c_str(), 0755);  // not a private folder: not ours to judge
  const int held = ::open(live.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  answer_logon();
  run([&] {
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live / "00000001"));
    EXPECT_TRUE(fs::exists(open_one / "00000001"));
    EXPECT_TRUE(fs::exists(making / "00000001"));
    // This process's own folder is locked from the moment it bears its name.
    char name[512];
    ASSERT_EQ(dmnwin_temp_name(name, sizeof name), 1);
    const fs::path own = fs::path(name).parent_path();
    EXPECT_EQ(own.parent_path(), base);
    EXPECT_EQ(own.filename().string().rfind("kqdmn-", 0), 0u);
    EXPECT_EQ(own.filename().string().size(), 12u);
    const int other = ::open(own.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "a sweep could take the folder away";
    ::close(other);
  });
  ::close(held);
  if (saved_xdg.empty()) ::unsetenv("XDG_RUNTIME_DIR");
  else ::setenv("XDG_RUNTIME_DIR", saved_xdg.c_str(), 1);
  if (saved_tmp.empty()) ::unsetenv("TMPDIR");
  else ::setenv("TMPDIR", saved_tmp.c_str(), 1);
  dmnwin_temp_cleanup();
  fs::remove_all(base);
}

// The front end's own symbol interface: the person reaches window 3, and the stand-in
// shows in its window what it was handed (the drawings and the fields), logs the same
// into the command's result and never shows a password. Pictures of window 3 and of
// the stand-in's window are kept in the test-output folder.
TEST_F(Symint, TheBuiltSymbolInterfaceShowsWhatItIsHanded) {
  fs::copy_file(KQDMN_KQSIDLLP, dir / "KQSIDLLP.so");
  ::chmod((dir / "KQSIDLLP.so").c_str(), 0644);
  const fs::path outdir = fs::path(KQ_BINARY_DIR) / "test-output";
  fs::create_directories(outdir);
  const fs::path dialog = outdir / "kqdmn_symint_window3.png", handed = outdir / "kqdmn_symint_handed.png";
  for (const fs::path& p : {dialog, handed}) fs::remove(p);
  answer_logon();
  run([&] {
    set_targets({{"V1", "G1", "U1", "A1"}, {"V1", "G2", "U3", "C1"}});
    uiloom_hook_answer(UI_ANSWER_WINDOW, -1, dialog.c_str());   // window 3 as shown
    uiloom_hook_answer(UI_ANSWER_WINDOW, 16, nullptr);          // OK
    uiloom_hook_answer(UI_ANSWER_WINDOW, -1, handed.c_str());   // the stand-in's window
    uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);           // close
    ASSERT_EQ(uiloom_hook_activate(ctx().main, 49), 0);
    EXPECT_EQ(uiloom_hook_answers_left(), 0);
    const char* shown_text = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().result, 1), UI_AT_FIELD_TEXT, &shown_text, 0);
    const std::string log = shown_text ? shown_text : "";
    EXPECT_NE(log.find("the parameters of 2 drawing(s) read"), std::string::npos) << log;
    EXPECT_NE(log.find("1  V1:G1,U1  symbols V1  mode 0"), std::string::npos) << log;
    EXPECT_NE(log.find("2  V1:G2,U3  symbols V1  mode 0"), std::string::npos) << log;
    EXPECT_NE(log.find("ID        ADMIN"), std::string::npos) << log;
    EXPECT_NE(log.find("PASSWORD  (none)"), std::string::npos) << log;
    EXPECT_EQ(log.find("KQADMIN"), std::string::npos);
    EXPECT_TRUE(traced("MapObject(window 3)"));
    EXPECT_TRUE(private_folder_empty());
  });
  EXPECT_TRUE(fs::exists(dialog));
  EXPECT_TRUE(fs::exists(handed));
}

// Each mode button says the MODE value it hands the symbol interface (the interface
// knows the value, not the button), and hands exactly that value.
TEST_F(Symint, EachModeButtonSaysTheValueItHandsOn) {
  install();
  answer_logon();
  run([&] {
    const struct {
      int32_t button;
      const char* value;
    } modes[] = {{12, "0"}, {13, "3"}, {19, "4"}, {14, "2"}, {15, "1"}};
    UI_HANDLE dialog = UI_uiapi_FindWinById(ctx().resource, 3);
    for (const auto& m : modes) {
      set_targets({{"V1", "G1", "U1", "A1"}});
      uiloom_hook_answer(UI_ANSWER_WINDOW, m.button, nullptr);
      uiloom_hook_answer(UI_ANSWER_WINDOW, 16, nullptr);
      ASSERT_EQ(uiloom_hook_activate(ctx().main, 49), 0);
      EXPECT_NE(params().find(std::string("\nMODE=") + m.value + "\n"), std::string::npos) << m.button;
      const char* label = nullptr;
      UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(dialog, m.button), UI_AT_TEXT, &label, 0);
      ASSERT_NE(label, nullptr);
      EXPECT_NE(std::string(label).find(std::string("(MODE=") + m.value + ")"), std::string::npos) << label;
    }
  });
}
