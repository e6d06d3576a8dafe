// The front end's plug-ins: the checked loader (refusals leave the plug-in's code
// unrun), the translator menu and the translators' export and import.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened also reads as an empty string, so the tests that need the marker to
// be absent ask fs::exists instead.
std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path make_dir(const char* tag) {
  // mkdtemp writes the unique name over the six X's in place, so the template has to be a writable
  // string and not a literal.
  std::string t = std::string("/tmp/kq_plugins_") + tag + "_XXXXXX";
  // mkdtemp creates the folder with mode 0700; the chmod that follows gives it 0755, which the
  // group and others cannot write. The cases below with 0775 and 0777 are refused for just that.
  const fs::path d = ::mkdtemp(t.data());
  ::chmod(d.c_str(), 0755);
  return d;
}

// copy_file takes over the source's permission bits as well, and a build tree may leave libraries
// group-writable. The fixed 0644 keeps the mode from being a reason for refusal, so each case
// spoils only what it names.
void install(const fs::path& dir, const char* name, const char* from = KQDMN_TEST_TRANSLATOR) {
  const fs::path to = dir / (std::string(name) + ".so");
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  ::chmod(to.c_str(), 0644);
}

// A fresh plug-in folder with its own marker file. The environment variable and the folder
// override belong to the whole process, so the newest instance wins, and a destructor clears both
// instead of putting back earlier values. Keep the lifetimes of two instances apart, as the inner
// block of the loader test does.
struct PluginFolder {
  fs::path dir = make_dir("folder");
  // Built from dir, so it must stay declared after it. The marker lies beside the folder, e.g.
  // /tmp/kq_plugins_folder_ab12cd.marker, and so adds no entry to the folder under test.
  fs::path marker = dir.parent_path() / (dir.filename().string() + ".marker");
  PluginFolder() {
    ::setenv("KQDMN_TEST_MARKER", marker.c_str(), 1);
    dmnwin_plugin_folder_override(dir.c_str());
  }
  ~PluginFolder() {
    dmnwin_plugin_folder_override(nullptr);
    ::unsetenv("KQDMN_TEST_MARKER");
    fs::remove_all(dir);
    // The marker is outside dir, so remove_all does not reach it; fs::remove accepts that it may
    // never have been written.
    fs::remove(marker);
  }
};

}  // namespace

TEST(PluginLoader, TheFixedFolderIsTheBuildTreesOwn) {
  EXPECT_EQ(std::string(dmnwin_plugin_folder()), std::string(KQ_BINARY_DIR) + "/lib/kqdmn");
}

TEST(PluginLoader, UnsafeFilesAndFoldersAreRefusedAndTheirCodeNeverRuns) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> spoil;
  } const cases[] = {
      {"a link in the folder",
       [](const fs::path& d) {
         // The link's target is a sound library in the same folder, which leaves the link itself
         // as the only thing to object to.
         install(d, "elsewhere");
         fs::create_symlink(d / "elsewhere.so", d / "ombrel.so");
       }},
      {"a group-writable file", [](const fs::path& d) { install(d, "ombrel"), ::chmod((d / "ombrel.so").c_str(), 0664); }},
      {"a world-writable file", [](const fs::path& d) { install(d, "ombrel"), ::chmod((d / "ombrel.so").c_str(), 0646); }},
      {"a file of another owner",
       [](const fs::path& d) {
         install(d, "ombrel");
         // Giving a file to another owner takes root's rights on Linux, so this case expects a run
         // that has them. A failed assertion leaves only the lambda; the checks in the loop still
         // run.
         ASSERT_EQ(::chown((d / "ombrel.so").c_str(), 65534, 65534), 0);
       }},
      {"a folder others can write", [](const fs::path& d) { install(d, "ombrel"), ::chmod(d.c_str(), 0777); }},
      {"a folder the group can write", [](const fs::path& d) { install(d, "ombrel"), ::chmod(d.c_str(), 0775); }},
      {"a folder of that name", [](const fs::path& d) { fs::create_directory(d / "ombrel.so"); }},
      {"a FIFO of that name", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "ombrel.so").c_str(), 0644), 0); }},
      {"the right name only in the current folder",
       [](const fs::path& d) {
         // The library sits one level below the plug-in folder and that level becomes the current
         // folder, so only a search of the current folder could find it.
         fs::create_directory(d / "cwd");
         install(d / "cwd", "ombrel");
         ASSERT_EQ(::chdir((d / "cwd").c_str()), 0);
       }},
  };
  // The last case changes the current folder to one that its PluginFolder then deletes. Each round
  // therefore returns here before the destructor runs.
  const fs::path start = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PluginFolder f;
    c.spoil(f.dir);
    EXPECT_EQ(dmnwin_plugin_check("ombrel"), 0);
    EXPECT_EQ(dmnwin_plugin_load("ombrel"), nullptr);
    // The test library appends "load" from a constructor, which runs during dlopen, before any
    // entry is called. A missing marker thus shows that the library was not even mapped and
    // started.
    EXPECT_FALSE(fs::exists(f.marker));
    fs::current_path(start);
  }
  // A folder that is itself a link is refused as well.
  {
    PluginFolder real;
    install(real.dir, "ombrel");
    const fs::path link = real.dir.string() + ".link";
    fs::create_symlink(real.dir, link);
    dmnwin_plugin_folder_override(link.c_str());
    EXPECT_EQ(dmnwin_plugin_load("ombrel"), nullptr);
    EXPECT_FALSE(fs::exists(real.marker));
    // This removes the link and not the folder behind it; the link lies beside that folder, so the
    // destructor would leave it.
    fs::remove(link);
  }
  // Names outside the table are never loaded; a sound file is, through its descriptor.
  PluginFolder good;
  install(good.dir, "ombrel");
  install(good.dir, "other");
  // This file is installed just like ombrel, with the same content and mode, so its name alone
  // causes the refusal.
  EXPECT_EQ(dmnwin_plugin_load("other"), nullptr);
  EXPECT_EQ(dmnwin_plugin_load("../ombrel"), nullptr);
  EXPECT_EQ(dmnwin_plugin_check("ombrel"), 1);
  EXPECT_FALSE(fs::exists(good.marker));  // checking runs nothing
  void* h = dmnwin_plugin_load("ombrel");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(read_all(good.marker), "load\n");
  // A second library is itself, not the first one answered again.
  install(good.dir, "igeskqi", KQDMN_TEST_NOEXPORT);
  void* other = dmnwin_plugin_load("igeskqi");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, h);
  // The two builds differ in the export entry, so looking it up through both handles shows that
  // each handle reaches its own file.
  EXPECT_NE(dlsym(h, "IDM_idm_translator_export"), nullptr);
  EXPECT_EQ(dlsym(other, "IDM_idm_translator_export"), nullptr);
  dmnwin_plugin_unload(other);
  dmnwin_plugin_unload(h);
  // Two unload lines show that both destructors ran at the unload calls and not at process exit.
  // They read the marker's name from the environment at that moment, so good must still be alive.
  EXPECT_EQ(read_all(good.marker), "load\nload\nunload\nunload\n");
}

class Translators : public FrontEnd {
 protected:
  // As a member it is built after the FrontEnd base but before the test body, so the override is
  // in place before a session starts.
  PluginFolder folder;
  static DmnTranslators& table() { return *dmnwin_translator_table(); }
  // Keeps each matching line from "CreateMenu" on, dropping what the trace puts before it. Items
  // and separators both match and stay in call order.
  static std::vector<std::string> menu_calls() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < kq_trace_count(); ++i)
      if (std::strstr(kq_trace_line(i), "CreateMenu")) out.push_back(std::strstr(kq_trace_line(i), "CreateMenu"));
    return out;
  }
};

TEST_F(Translators, TheMenuGainsTwoItemsAndASeparatorForEachLibraryThatPassesTheChecks) {
  answer_logon();
  run([&] {
    EXPECT_TRUE(menu_calls().empty());
    EXPECT_EQ(table().count, 0);
  });
  install(folder.dir, "ombrel");
  kq_trace_clear();
  answer_logon();
  run([&] {
    EXPECT_EQ(menu_calls(), (std::vector<std::string>{"CreateMenuItem(position 1, \"Export to OMB...\") -> 0",
                                                      "CreateMenuItem(position 2, \"Import from OMB...\") -> 0",
                                                      "CreateMenuSeparator(position 3) -> 0"}));
    ASSERT_EQ(table().count, 2);
    EXPECT_EQ(table().entries[0].kind, 2);
    EXPECT_EQ(table().entries[1].kind, 1);
  });
  // ombrel was installed first, yet the expected order is dtrkqi, vantrc, ombrel, igeskqi: the
  // menu does not follow the order of installation.
  for (const char* n : {"dtrkqi", "vantrc", "igeskqi"}) install(folder.dir, n);
  kq_trace_clear();
  answer_logon();
  // The count takes in items but not separators: dtrkqi makes items 1 and 2, so the third is
  // vantrc's export, which is calls[3] because a separator lies between.
  uiloom_hook_fail_menu_item(3);  // the export item of the second library
  run([&] {
    const std::vector<std::string> calls = menu_calls();
    // Four libraries with three calls each. The failed item still uses up position 4, so the
    // import follows at 5 and the last separator at 12.
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls[2], "CreateMenuSeparator(position 3) -> 0");
    EXPECT_EQ(calls[3], "CreateMenuItem(position 4, \"Export to VAN...\") -> -1");
    EXPECT_EQ(calls[4], "CreateMenuItem(position 5, \"Import from VAN...\") -> 0");
    EXPECT_EQ(calls[6], "CreateMenuItem(position 7, \"Export to OMB...\") -> 0");
    EXPECT_EQ(calls[11], "CreateMenuSeparator(position 12) -> 0");
    // Eight items less the failed one. Later rows move up, so a table index cannot be worked out
    // from a menu position.
    ASSERT_EQ(table().count, 7);
    const char* files[7] = {"dtrkqi", "dtrkqi", "vantrc", "ombrel", "ombrel", "igeskqi", "igeskqi"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(table().entries[i].file, files[i]) << i;
    EXPECT_EQ(table().entries[2].kind, 1);
  });
  EXPECT_FALSE(fs::exists(folder.marker));  // the menu loads nothing
}

TEST_F(Translators, ExportAndImportRunTheLibraryLoadedOnceAndAMissingEntryIsUnloaded) {
  install(folder.dir, "ombrel");
  install(folder.dir, "igeskqi", KQDMN_TEST_NOEXPORT);
  answer_logon();
  run([&] {
    // Looks only at the first message dialog in the trace, so the trace has to be cleared before
    // each action whose message is checked.
    auto shown = [&](int n) {
      const int32_t at = kq_trace_find("MessageDialog(", 0);
      return at >= 0 && std::strstr(kq_trace_line(at), str(n)) != nullptr;
    };
    auto result_text = [&] {
      const char* t = nullptr;
      UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().result, 1), UI_AT_FIELD_TEXT, &t, 0);
      return std::string(t ? t : "");
    };
    DmnContext& c = ctx();
    // Rebuilds the list from nothing: rows deleted, count back to 0, header put in again, then at
    // most one target on V1. A null g stops after the header and leaves no targets.
    auto set_target = [&](const char* g, const char* u, const char* d) {
      UI_uiapi_ListDeleteItems(UI_uiapi_FindObjectByWin(c.target, 4), 0, 0, 0);
      dmnwin_targets_count_add(0, &c);
      dmnwin_targets_header(&c);
      if (!g) return;
      DmnTarget rec;
      ASSERT_EQ(dmnwin_target_make("V1", g, u, d, &rec), 1);
      ASSERT_EQ(dmnwin_targets_add(&rec, &c), 1);
    };
    // No targets: string 128, nothing loaded.
    set_target(nullptr, nullptr, nullptr);
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate_item(table().entries[0].item), 0);
    EXPECT_TRUE(shown(128));
    // Targets naming no drawing: string 188, no call.
    set_target("G1", "U1", "NOSUCH");
    kq_trace_clear();
    ASSERT_EQ(uiloom_hook_activate_item(table().entries[0].item), 0);
    EXPECT_TRUE(shown(188));
    EXPECT_FALSE(fs::exists(folder.marker));
    // Two exports: the library is loaded once; the report is titled string 66.
    set_target("G1", "U1", "A1");
    ASSERT_EQ(uiloom_hook_activate_item(table().entries[0].item), 0);
    // The translator ends its line with a newline; the report shown has lost it.
    EXPECT_EQ(result_text(), "exported A1");
    const char* title = nullptr;
    UI_uiapi_VaGetValues(c.result, UI_AT_TEXT, &title, 0);
    EXPECT_STREQ(title, str(66));
    ASSERT_EQ(uiloom_hook_activate_item(table().entries[0].item), 0);
    ASSERT_EQ(uiloom_hook_activate_item(table().entries[1].item), 0);
    EXPECT_EQ(result_text(), "imported");
    // One load line for three calls shows that the import row shares the library the export row
    // loaded, and that it stays loaded between uses.
    EXPECT_EQ(read_all(folder.marker), "load\nexport\nexport\nimport\n");
    // With a target naming a drawing that is not there besides one that is: the
    // translator gets the one that is, and its report says the other.
    set_target("G1", "U1", "A1");
    // Added without set_target, which would empty the list and drop A1.
    DmnTarget gone;
    ASSERT_EQ(dmnwin_target_make("V1", "G1", "U1", "NOSUCH", &gone), 1);
    ASSERT_EQ(dmnwin_targets_add(&gone, &c), 1);
    ASSERT_EQ(uiloom_hook_activate_item(table().entries[0].item), 0);
    EXPECT_EQ(result_text(), "exported A1\nV1  :G1  ,U1    :NOSUCH  not done: no such drawing");
    // Just one more export line: the missing drawing costs no second call.
    EXPECT_EQ(read_all(folder.marker), "load\nexport\nexport\nimport\nexport\n");
    // A library without the export entry: string 34, unloaded, and so again next time;
    // its import entry works.
    fs::remove(folder.marker);
    for (int i = 0; i < 2; ++i) {
      kq_trace_clear();
      ASSERT_EQ(uiloom_hook_activate_item(table().entries[2].item), 0);
      EXPECT_TRUE(shown(34)) << i;
      // With the handle back to null the next activation has to load again, which gives the two
      // load and unload pairs below.
      EXPECT_EQ(table().entries[2].handle, nullptr);
    }
    EXPECT_EQ(read_all(folder.marker), "load\nunload\nload\nunload\n");
    ASSERT_EQ(uiloom_hook_activate_item(table().entries[3].item), 0);
    EXPECT_EQ(result_text(), "imported");
  });
}
