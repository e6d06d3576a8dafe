// The texts of the front end's resource files as the toolkit shows them, offscreen with
// the fonts of the build machine: every text of the manager's dialogs (mkqd.res) shows
// whole in the message line of each of its dialogs, every button, label and radio of
// both files shows its own text whole, and a field takes no more characters than it
// accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "kq/uiloom.h"
#include "platform/os/trace.h"
#include "platform/uiloom/uiloom_hooks.h"

namespace fs = std::filesystem;

namespace {

// The "string N TEXT" lines of a resource file (no text of these files holds a \n).
std::map<int, std::string> strings_of(const fs::path& file) {
  std::ifstream in(file);
  std::map<int, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string head;
    int n = 0;
    if (!(words >> head) || head != "string" || !(words >> n)) continue;
    std::string text;
    std::getline(words, text);
    out[n] = text.substr(text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  }
  return out;
}

class ResourceTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    uiloom_hook_resource_dir((fs::path(KQ_BINARY_DIR) / "bin").c_str());
    uiloom_hook_scripted(1);
    ASSERT_EQ(UI_uiapi_InitEnv(), 1);
  }
  void TearDown() override {
    UI_uiapi_ExitEnv();
    uiloom_hook_scripted(0);
    uiloom_hook_resource_dir(nullptr);
  }
};

}  // namespace

TEST_F(ResourceTexts, EveryTextOfTheManagersDialogsShowsWholeInEachDialogsMessageLine) {
  const int32_t res = UI_uiapi_LoadResourceFile("mkqd");
  ASSERT_GT(res, 0);
  const std::map<int, std::string> texts = strings_of(fs::path(KQ_SOURCE_DIR) / "share/kqdmn/mkqd.res");
  ASSERT_GT(texts.size(), 70u);
  // The line each dialog says why in: log-on, the two selections, flags has none,
  // destination, rename, password, files, text, criteria, a drawing's password.
  const struct {
    int window, label;
  } lines[] = {{1, 5}, {2, 6}, {3, 6}, {5, 4}, {6, 5}, {7, 8}, {8, 5}, {9, 4}, {10, 5}, {11, 5}};
  for (const auto& l : lines) {
    UI_HANDLE w = UI_uiapi_FindWinById(res, l.window);
    ASSERT_NE(w, 0) << l.window;
    ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
    UI_HANDLE label = UI_uiapi_FindObjectByWin(w, l.label);
    EXPECT_EQ(uiloom_hook_text_fits(label, std::string(120, 'W').c_str()), 0) << l.window;  // the measure bites
    for (const auto& [n, text] : texts)
      EXPECT_EQ(uiloom_hook_text_fits(label, text.c_str()), 1) << "window " << l.window << " string " << n << ": " << text;
    UI_uiapi_UninitWindow(w);
  }
}

TEST_F(ResourceTexts, EveryButtonLabelAndRadioShowsItsOwnTextWhole) {
  for (const char* file : {"mkqd", "kqdmn"}) {
    const int32_t res = UI_uiapi_LoadResourceFile(file);
    ASSERT_GT(res, 0) << file;
    int checked = 0;
    for (int n = 1; n <= 20; ++n) {
      UI_HANDLE w = UI_uiapi_FindWinById(res, n);
      if (!w) continue;
      ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
      for (int o = 1; o <= 1000; ++o) {
        UI_HANDLE object = UI_uiapi_FindObjectByWin(w, o);
        const int32_t fits = object ? uiloom_hook_text_fits(object, nullptr) : -1;
        if (fits < 0) continue;  // not a button, label or radio
        ++checked;
        EXPECT_EQ(fits, 1) << file << " window " << n << " object " << o << ": " << uiloom_hook_screen_text(object);
      }
      UI_uiapi_UninitWindow(w);
    }
    EXPECT_GT(checked, 20) << file;
  }
}

// Typed past its bound, a field keeps what it accepts: the log-on's user id 8
// characters, a drawing's new name 50, the search's days 10, a double-byte character
// counting as one.
TEST_F(ResourceTexts, AFieldTakesNoMoreCharactersThanItAccepts) {
  const int32_t res = UI_uiapi_LoadResourceFile("mkqd");
  ASSERT_GT(res, 0);
  const std::string sixty(60, 'N'), fifty(50, 'N');
  const struct {
    int window, field;
    const char* typed;
    const char* kept;
  } cases[] = {
      {1, 1, "ADMINISTRATOR", "ADMINIST"},
      {6, 1, sixty.c_str(), fifty.c_str()},
      {10, 1, "2026-12-180000", "2026-12-18"},
      {1, 1, "\xE5\x9B\xB3\xE9\x9D\xA2\xE5\x9B\xB3\xE9\x9D\xA2\xE5\x9B\xB3\xE9\x9D\xA2\xE5\x9B\xB3\xE9\x9D\xA2\xE5\x9B\xB3",
       "\x90\x7D\x96\xCA\x90\x7D\x96\xCA\x90\x7D\x96\xCA\x90\x7D\x96\xCA"},  // 図面 x 4 of 9 characters
  };
  for (const auto& c : cases) {
    UI_HANDLE w = UI_uiapi_FindWinById(res, c.window);
    ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
    ASSERT_EQ(uiloom_hook_type(w, c.field, c.typed), 0) << c.typed;
    const char* text = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(w, c.field), UI_AT_FIELD_TEXT, &text, 0);
    EXPECT_EQ(std::string(text ? text : ""), c.kept) << c.typed;
    UI_uiapi_UninitWindow(w);
  }
}

// Help on a window shows that window's page, in a help window with a Close button.
TEST_F(ResourceTexts, HelpShowsTheWindowsOwnPageInAWindowWithAClose) {
  const int32_t res = UI_uiapi_LoadResourceFile("kqdmn");
  ASSERT_GT(res, 0);
  for (int n : {1, 2, 6}) {
    UI_HANDLE w = UI_uiapi_FindWinById(res, n);
    ASSERT_EQ(UI_uiapi_HelpControl(w, "kqdmn.hlp", 2, 0), 0);
    const std::string shown = uiloom_hook_help_shown();
    EXPECT_EQ(shown.substr(shown.find('#')), "#w" + std::to_string(n));
  }
  EXPECT_EQ(uiloom_hook_help_close(), -1);  // scripted: nothing shown
  uiloom_hook_scripted(0);
  ASSERT_EQ(UI_uiapi_HelpControl(UI_uiapi_FindWinById(res, 2), "kqdmn.hlp", 2, 0), 0);
  EXPECT_EQ(uiloom_hook_help_close(), 0);
  EXPECT_EQ(uiloom_hook_help_close(), -1);  // gone
  uiloom_hook_scripted(1);
}
