// The window toolkit in-process, offscreen: the platform plugin, resource files,
// duplicates, modal windows in nested loops, closes, list lines and their data, menus
// by position, arrangement and window grabs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kq/uiloom.h"
#include "platform/os/trace.h"
#include "platform/uiloom/uiloom_hooks.h"

namespace fs = std::filesystem;

namespace {

const char* kResource = R"(# a small resource file
string 1 First
string 2 Second
string 3 Nested
window 1 title=1 size=300,200
  menu 10 label=1
  item 11 menu=10 label=1
  item 12 menu=10 label=2
  button 1 label=1 at=10,10,80,24
  list 4 at=10,40,200,100
end
window 2 title=2 size=200,100
  field 1 at=10,10,100,24
  password 2 at=10,40,100,24
end
window 3 title=3 size=200,100 modal
  button 1 label=1 at=10,10,80,24
  button 2 label=2 at=100,10,80,24
end
window 4 title="Inner" size=200,100 modal
  button 2 label=2 at=100,10,80,24
end
)";

class Toolkit : public ::testing::Test {
 protected:
  fs::path dir;
  int32_t res = 0;
  void SetUp() override {
    char t[] = "/tmp/kq_uiloom_XXXXXX";
    dir = ::mkdtemp(t);
    write("kqt.res", kResource);
    uiloom_hook_resource_dir(dir.c_str());
    uiloom_hook_scripted(1);
    kq_trace_clear();
    ASSERT_EQ(UI_uiapi_InitEnv(), 1);
    res = UI_uiapi_LoadResourceFile("kqt");
    ASSERT_GT(res, 0);
  }
  void TearDown() override {
    UI_uiapi_ExitEnv();
    uiloom_hook_scripted(0);
    uiloom_hook_resource_dir(nullptr);
    fs::remove_all(dir);
  }
  void write(const char* name, const std::string& text) { std::ofstream(dir / name) << text; }
  UI_HANDLE win(int n) { return UI_uiapi_FindWinById(res, n); }
  UI_HANDLE obj(UI_HANDLE w, int n) { return UI_uiapi_FindObjectByWin(w, n); }
  int32_t trace_index(const char* text) { return kq_trace_find(text, 0); }
};

int32_t g_freed = 0;
int32_t free_data(UI_HANDLE, UI_EVENT* ev, void*) {
  std::free(ev->item_data);
  ++g_freed;
  return 0;
}

}  // namespace

TEST(ToolkitPlatform, TheOffscreenPluginLoads) {
  ASSERT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
  ASSERT_EQ(UI_uiapi_InitEnv(), 1);
  char name[64] = "";
  EXPECT_EQ(uiloom_hook_platform(name, sizeof name), 1);
  EXPECT_STREQ(name, "offscreen");
  UI_uiapi_ExitEnv();
}

TEST_F(Toolkit, ResourceFilesThatBreakARuleAreRefused) {
  struct Case {
    const char* text;
    bool loads;
  } cases[] = {
      {"string 1 A\nwindow 1 title=1\n button 2 label=1\nend\n", true},
      {"window 1 title=9\nend\n", false},                              // string 9 missing
      {"window 1\n button 2\n button 2\nend\n", false},                // object twice
      {"window 1\n button 2\n", false},                                // no end
      {"window 1\n button 2 at=1,2,3\nend\n", false},                  // geometry of three
      {"window 1\n item 2 menu=5\nend\n", false},                      // menu not in the window
      {"window 1\n radio 2\nend\n", false},                            // radio without group
      {"window 1\n wheel 2\nend\n", false},                            // unknown kind
      {"button 2\n", false},                                           // object outside a window
      {"window 1\n button 2 label=\"open\nend\n", false},              // quote not closed
      {"window 0\nend\n", false},                                      // number 0
      {"string 1 A\nstring 1 B\n", false},                             // string twice
  };
  for (const Case& c : cases) {
    write("case.res", c.text);
    EXPECT_EQ(UI_uiapi_LoadResourceFile("case") > 0, c.loads) << c.text;
  }
  EXPECT_EQ(UI_uiapi_LoadResourceFile("../kqt"), 0);  // a base name only
  EXPECT_EQ(UI_uiapi_LoadResourceFile("none"), 0);
}

TEST_F(Toolkit, ResourceFilesAreNeverTakenFromTheCurrentFolder) {
  uiloom_hook_resource_dir(nullptr);  // the normal places: the program's folder, the data folder
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);  // kqt.res lies here
  EXPECT_EQ(UI_uiapi_LoadResourceFile("kqt"), 0);
  ASSERT_EQ(::chdir(cwd), 0);
}

TEST_F(Toolkit, DuplicatesKeepObjectNumbersAndJoinTheWindowChain) {
  UI_HANDLE w1 = win(1);
  UI_HANDLE dup = UI_uiapi_DupObject(w1);
  ASSERT_NE(dup, 0);
  ASSERT_NE(dup, w1);
  for (int n : {1, 4, 11, 12}) {
    UI_HANDLE a = obj(w1, n), b = obj(dup, n);
    ASSERT_NE(b, 0) << n;
    EXPECT_NE(a, b);
    int32_t num = 0;
    UI_uiapi_VaGetValues(b, UI_AT_NUMBER, &num, 0);
    EXPECT_EQ(num, n);
    UI_HANDLE in = 0;
    UI_uiapi_VaGetValues(b, UI_AT_WINDOW, &in, 0);
    EXPECT_EQ(in, dup);
  }
  EXPECT_EQ(obj(dup, 99), 0);
  // Attributes belong to one instance.
  UI_uiapi_VaSetValues(obj(dup, 1), UI_AT_SENSITIVE, 0, 0);
  int32_t s1 = -1, s2 = -1;
  UI_uiapi_VaGetValues(obj(w1, 1), UI_AT_SENSITIVE, &s1, 0);
  UI_uiapi_VaGetValues(obj(dup, 1), UI_AT_SENSITIVE, &s2, 0);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(s2, 0);
  std::vector<UI_HANDLE> chain;
  for (UI_HANDLE w = UI_uiapi_GetNextWin(0); w; w = UI_uiapi_GetNextWin(w)) chain.push_back(w);
  EXPECT_EQ(chain.size(), 5u);
  EXPECT_EQ(chain.back(), dup);
  UI_HANDLE dup_button = obj(dup, 1);
  EXPECT_EQ(UI_uiapi_DeleteObject(dup), 0);
  EXPECT_EQ(UI_uiapi_InitWindow(dup), -1);  // a stale handle finds nothing
  int32_t num = 0;
  EXPECT_EQ(UI_uiapi_VaGetValues(dup_button, UI_AT_NUMBER, &num, 0), -1);
  EXPECT_EQ(UI_uiapi_GetNextWin(chain[3]), 0);
}

namespace {
struct Nest {
  UI_HANDLE outer, inner;
};
int32_t open_inner(UI_HANDLE, UI_EVENT*, void* d) {
  UI_uiapi_InitWindow(static_cast<Nest*>(d)->inner);
  UI_uiapi_MapObject(static_cast<Nest*>(d)->inner);
  kq_trace("test", "inner returned");
  return 0;
}
int32_t end_own_window(UI_HANDLE o, UI_EVENT*, void*) {
  UI_HANDLE w = 0;
  UI_uiapi_VaGetValues(o, UI_AT_WINDOW, &w, 0);
  UI_uiapi_UnmapObject(w);
  UI_uiapi_UninitWindow(w);  // a button taking down its own window
  return 0;
}
}  // namespace

TEST_F(Toolkit, ModalWindowsRunNestedLoopsUntilTheyGo) {
  Nest n{win(3), win(4)};
  UI_uiapi_RegisterEventHandler(obj(n.outer, 1), UI_EV_ACTIVATE, open_inner, &n);
  UI_uiapi_RegisterEventHandler(obj(n.outer, 2), UI_EV_ACTIVATE, end_own_window, nullptr);
  UI_uiapi_RegisterEventHandler(obj(n.inner, 2), UI_EV_ACTIVATE, end_own_window, nullptr);
  uiloom_hook_answer(UI_ANSWER_WINDOW, 1, nullptr);  // outer: open the inner window
  uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);  // inner: its button ends it
  uiloom_hook_answer(UI_ANSWER_WINDOW, 2, nullptr);  // outer: its button ends it
  UI_uiapi_InitWindow(n.outer);
  UI_uiapi_MapObject(n.outer);
  kq_trace("test", "outer returned");
  EXPECT_EQ(uiloom_hook_answers_left(), 0);
  int32_t inner = trace_index("test inner returned"), outer = trace_index("test outer returned");
  ASSERT_GE(inner, 0);
  EXPECT_GT(outer, inner);
  EXPECT_EQ(uiloom_hook_mapped(n.outer), 0);
  EXPECT_EQ(uiloom_hook_initialised(n.outer), 0);
  // Without an answer a modal window is closed, so a script never hangs.
  UI_uiapi_InitWindow(n.inner);
  UI_uiapi_MapObject(n.inner);
  EXPECT_GE(trace_index("window 4: no answer, closed"), 0);
  EXPECT_EQ(uiloom_hook_mapped(n.inner), 0);
}

namespace {
int32_t g_close_calls = 0;
int32_t g_kinds[4];
int32_t refuse_first(UI_HANDLE, UI_EVENT* ev, void*) {
  g_kinds[g_close_calls++ & 3] = ev->close_kind;
  if (ev->close_kind == UI_CLOSE_ASK && g_close_calls == 1) ev->permission = 0;
  return 0;
}
}  // namespace

TEST_F(Toolkit, ACloseWithoutAHandlerUnmapsAndKeepsTheLines) {
  UI_HANDLE w = win(1);
  UI_uiapi_InitWindow(w);
  UI_uiapi_MapObject(w);
  void* data = std::malloc(8);
  UI_uiapi_ListAddItemsData(obj(w, 4), "line", &data, 1, 0, 2, 0);
  g_freed = 0;
  UI_uiapi_RegisterEventHandler(obj(w, 4), UI_EV_ITEM_FREED, free_data, nullptr);
  EXPECT_EQ(uiloom_hook_close(w), 0);
  EXPECT_EQ(uiloom_hook_mapped(w), 0);
  EXPECT_EQ(uiloom_hook_initialised(w), 1);
  EXPECT_EQ(uiloom_hook_list_count(obj(w, 4)), 1);
  EXPECT_EQ(g_freed, 0);
  // With a handler: kind 1 may be refused; once allowed, kind 2 follows.
  g_close_calls = 0;
  UI_uiapi_RegisterEventHandler(w, UI_EV_CLOSE, refuse_first, nullptr);
  UI_uiapi_MapObject(w);
  uiloom_hook_close(w);
  EXPECT_EQ(g_close_calls, 1);
  EXPECT_EQ(uiloom_hook_mapped(w), 1);
  uiloom_hook_close(w);
  ASSERT_EQ(g_close_calls, 3);
  EXPECT_EQ(g_kinds[1], UI_CLOSE_ASK);
  EXPECT_EQ(g_kinds[2], UI_CLOSE_GONE);
  EXPECT_EQ(uiloom_hook_mapped(w), 0);
}

TEST_F(Toolkit, DeletedLinesHandTheirDataBackAndTheHeadingStays) {
  UI_HANDLE w = win(1);
  UI_HANDLE list = obj(w, 4);
  g_freed = 0;
  UI_uiapi_RegisterEventHandler(list, UI_EV_ITEM_FREED, free_data, nullptr);
  const int32_t sel[2] = {0, 1};
  ASSERT_EQ(UI_uiapi_ListAddItems(list, "Vol Grp", 1, 0, 3, sel), 0);
  for (const char* t : {"a", "b", "c", "d"}) {
    void* data = std::malloc(16);
    ASSERT_EQ(UI_uiapi_ListAddItemsData(list, t, &data, 1, 0, 2, 0), 0);
  }
  UI_uiapi_InitWindow(w);  // lines added before the window is built are shown too
  UI_uiapi_ListSelectItems(list, 0, 3, 0);
  EXPECT_EQ(uiloom_hook_list_selected(list, 0), 0);
  UI_LISTINFO info{};
  ASSERT_EQ(UI_uiapi_ListGetInfo(list, 0, &info), 0);
  ASSERT_EQ(info.selected, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(info.positions[i], i + 1);
  std::free(info.positions);
  std::free(info.extra);
  const int32_t two[2] = {2, 1};
  UI_LISTINFO one{};
  one.which = two;
  ASSERT_EQ(UI_uiapi_ListGetInfo(list, 1, &one), 0);
  EXPECT_NE(one.item_data, nullptr);
  // Line 0 cannot be deleted by position; line 2 can, and hands its data back.
  const int32_t zero[2] = {0, 1};
  UI_uiapi_ListSetPosition(list, 0, zero, 1);
  EXPECT_NE(UI_uiapi_ListDeleteItems(list, 1, 2, 0), 0);
  UI_uiapi_ListSetPosition(list, 0, two, 1);
  EXPECT_EQ(UI_uiapi_ListDeleteItems(list, 1, 2, 0), 0);
  EXPECT_EQ(g_freed, 1);
  EXPECT_STREQ(uiloom_hook_list_line(list, 2), "c");
  const int32_t bad[1] = {0};
  EXPECT_EQ(uiloom_hook_select(w, 4, bad, 1), -1);  // a person cannot select the heading
  // Typing into a list chooses the line that reads the text, else the first that
  // begins with it, and only that line; never the heading.
  void* more = std::malloc(16);
  ASSERT_EQ(UI_uiapi_ListAddItemsData(list, "cc  ", &more, 1, 0, 2, 0), 0);
  UI_uiapi_ListSelectItems(list, 0, 3, 0);
  struct {
    const char* typed;
    int32_t line;  // -1: refused
  } const typed[] = {{"cc", 4}, {"c", 2}, {"d", 3}, {"Vol", -1}, {"x", -1}, {"", -1}};
  for (const auto& t : typed) {
    SCOPED_TRACE(t.typed);
    EXPECT_EQ(uiloom_hook_type(w, 4, t.typed), t.line < 0 ? -1 : 0);
    if (t.line < 0) continue;
    for (int32_t i = 0; i < uiloom_hook_list_count(list); ++i) EXPECT_EQ(uiloom_hook_list_selected(list, i), i == t.line ? 1 : 0);
  }
  // Deleting the window frees the rest.
  UI_uiapi_DeleteObject(w);
  EXPECT_EQ(g_freed, 5);
}

// A block of lines handed over in one call reads, carries its data, logs and shows
// exactly as the same lines added one by one; the view hears of the block (the window
// grabs alike), and each block goes in after the lines already there.
TEST_F(Toolkit, ABlockOfLinesIsTheSameAsItsLinesAddedOneByOne) {
  UI_HANDLE w = win(1);
  UI_HANDLE list = obj(w, 4);
  UI_uiapi_RegisterEventHandler(list, UI_EV_ITEM_FREED, free_data, nullptr);
  UI_uiapi_InitWindow(w);
  UI_uiapi_MapObject(w);
  // Empty, Shift-JIS and overlong lines (the log keeps the same 2047 bytes of each).
  const std::vector<std::string> texts = {"V1  G1  U1", "", "\x90}\x96\xCA", std::string(3000, 'x'), "last"};
  struct Fill {
    std::vector<std::string> log, lines;
    std::vector<bool> with_data;
    std::string shown, png;
  };
  auto fill = [&](bool block, const char* png) {
    UI_uiapi_ListDeleteItems(list, 0, 0, 0);
    const int32_t sel[2] = {0, 1};
    UI_uiapi_ListAddItems(list, "heading", 1, 0, 3, sel);
    kq_trace_clear();
    std::vector<void*> data;
    for (std::size_t i = 0; i < texts.size(); ++i) data.push_back(i == 1 ? nullptr : std::malloc(8));
    if (block) {
      // Two blocks: the first line alone, then the rest.
      std::string rest;
      for (std::size_t i = 1; i < texts.size(); ++i) rest += texts[i] + '\0';
      EXPECT_EQ(UI_uiapi_ListAddItemsData(list, texts[0].c_str(), data.data(), 1, 0, 2, 0), 0);
      EXPECT_EQ(UI_uiapi_ListAddItemsData(list, rest.data(), data.data() + 1, static_cast<int32_t>(texts.size() - 1), 0,
                                          2, 0),
                0);
    } else {
      for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(UI_uiapi_ListAddItemsData(list, texts[i].c_str(), &data[i], 1, 0, 2, 0), 0);
    }
    UI_uiapi_ListSelectItems(list, 0, 3, 0);
    UI_uiapi_ObjectInval(list);
    Fill f;
    for (int32_t i = 0; i < kq_trace_count(); ++i) f.log.push_back(kq_trace_line(i));
    for (int32_t i = 0; i < uiloom_hook_list_count(list); ++i) {
      f.lines.push_back(uiloom_hook_list_line(list, i));
      const int32_t pair[2] = {i, 1};
      UI_LISTINFO info{};
      info.which = pair;
      EXPECT_EQ(UI_uiapi_ListGetInfo(list, 1, &info), 0);
      f.with_data.push_back(info.item_data != nullptr);
      if (i > 0) {
        EXPECT_EQ(info.item_data, data[static_cast<std::size_t>(i - 1)]);
      }
    }
    f.shown = uiloom_hook_screen_text(list);
    uiloom_hook_process_events();
    EXPECT_EQ(uiloom_hook_grab(w, (dir / png).c_str()), 0);
    std::ifstream in(dir / png, std::ios::binary);
    f.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return f;
  };
  const Fill one = fill(false, "one.png");
  g_freed = 0;
  const Fill block = fill(true, "block.png");
  EXPECT_EQ(g_freed, 4);  // the one-by-one lines handed their data back; the empty one had none
  ASSERT_EQ(block.lines.size(), texts.size() + 1);
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(block.lines[i + 1], texts[i]);
  EXPECT_EQ(block.lines, one.lines);
  EXPECT_EQ(block.with_data, one.with_data);
  EXPECT_EQ(block.log, one.log);
  ASSERT_EQ(block.log.size(), texts.size());
  EXPECT_EQ(block.log[0], "ui ListAddItemsData(object 4, \"V1  G1  U1\", mode 2)");
  EXPECT_EQ(block.log[3].size(), 3u + 2047u);
  // The view holds every row: the heading, then the lines as the screen shows them.
  EXPECT_EQ(block.shown, "heading\nV1  G1  U1\n\n\u56f3\u9762\n" + std::string(3000, 'x') + "\nlast\n");
  EXPECT_EQ(block.shown, one.shown);
  EXPECT_FALSE(block.png.empty());
  EXPECT_EQ(block.png, one.png);
  // Refused calls add nothing.
  const int32_t before = uiloom_hook_list_count(list);
  void* none = nullptr;
  EXPECT_EQ(UI_uiapi_ListAddItemsData(list, "a\0b", &none, 0, 0, 2, 0), -1);
  EXPECT_EQ(UI_uiapi_ListAddItemsData(list, nullptr, &none, 1, 0, 2, 0), -1);
  EXPECT_EQ(UI_uiapi_ListAddItemsData(obj(w, 1), "a", &none, 1, 0, 2, 0), -1);  // a button
  EXPECT_EQ(uiloom_hook_list_count(list), before);
  UI_uiapi_DeleteObject(w);
  EXPECT_EQ(g_freed, 8);
}

TEST_F(Toolkit, MenuItemsGoInByPosition) {
  UI_HANDLE w = win(1);
  UI_HANDLE menu = UI_uiapi_FindMenuByItem(w, 12);
  ASSERT_NE(menu, 0);
  EXPECT_EQ(UI_uiapi_FindMenuByItem(w, 1), 0);  // a button sits in no menu
  UI_MENUITEM a{menu, 1, 0, "new first", 0, 0};
  ASSERT_EQ(UI_uiapi_CreateMenuItem(&a), 0);
  EXPECT_NE(a.item, 0);
  UI_MENUITEM sep{menu, 2, 0, nullptr, 0, 0};
  ASSERT_EQ(UI_uiapi_CreateMenuSeparator(&sep), 0);
  UI_MENUITEM far{menu, 6, 0, "too far", 0, 0};
  EXPECT_NE(UI_uiapi_CreateMenuItem(&far), 0);  // 4 entries: at most position 5
  UI_MENUITEM none{menu, 0, 0, "none", 0, 0};
  EXPECT_NE(UI_uiapi_CreateMenuItem(&none), 0);
  UI_uiapi_InitWindow(w);  // the items built at run time are in the built menu
  int32_t hits = 0;
  UI_uiapi_RegisterEventHandler(a.item, UI_EV_ACTIVATE,
                                [](UI_HANDLE, UI_EVENT*, void* d) -> int32_t {
                                  ++*static_cast<int32_t*>(d);
                                  return 0;
                                },
                                &hits);
  EXPECT_EQ(uiloom_hook_activate_item(a.item), 0);
  EXPECT_EQ(hits, 1);
  EXPECT_GE(trace_index("CreateMenuItem(position 1, \"new first\") -> 0"), 0);
}

TEST_F(Toolkit, ArrangementPlacesTheShownWindows) {
  UI_HANDLE a = win(1), b = win(2);
  for (UI_HANDLE w : {a, b}) {
    UI_uiapi_InitWindow(w);
    UI_uiapi_MapObject(w);
  }
  struct Case {
    int mode;
    bool same_x, same_y;
  } cases[] = {{3, false, false}, {4, false, true}, {5, true, false}};
  for (const Case& c : cases) {
    ASSERT_EQ(UI_uiapi_WindowConfigure(a, c.mode), 0);
    uiloom_hook_process_events();
    int32_t ga[4], gb[4];
    UI_uiapi_VaGetValues(a, UI_AT_GEOMETRY, ga, 0);
    UI_uiapi_VaGetValues(b, UI_AT_GEOMETRY, gb, 0);
    EXPECT_EQ(ga[0] == gb[0], c.same_x) << c.mode;
    EXPECT_EQ(ga[1] == gb[1], c.same_y) << c.mode;
    // Side by side and one above the other the frames abut: the second window begins
    // after the first and its frame (a few pixels, more under a window manager).
    if (c.mode == 4) {
      EXPECT_GE(gb[0], ga[0] + ga[2]);
      EXPECT_LE(gb[0], ga[0] + ga[2] + 40);
    }
    if (c.mode == 5) {
      EXPECT_GE(gb[1], ga[1] + ga[3]);
      EXPECT_LE(gb[1], ga[1] + ga[3] + 60);
    }
  }
  EXPECT_EQ(UI_uiapi_WindowConfigure(a, 6), -1);
}

TEST_F(Toolkit, PasswordsShowInTheLogOnlyAsTheirLength) {
  UI_HANDLE w = win(2);
  UI_uiapi_InitWindow(w);
  UI_uiapi_VaSetValues(obj(w, 2), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>("SECRET"), 0);
  uiloom_hook_type(w, 2, "HIDDEN1");
  uiloom_hook_type(w, 1, "ADMIN");
  const char* got = nullptr;
  UI_uiapi_VaGetValues(obj(w, 2), UI_AT_FIELD_TEXT, &got, 0);
  EXPECT_STREQ(got, "HIDDEN1");
  EXPECT_EQ(kq_trace_find("SECRET", 0), -1);
  EXPECT_EQ(kq_trace_find("HIDDEN1", 0), -1);
  EXPECT_GE(kq_trace_find("length 6", 0), 0);
  EXPECT_GE(kq_trace_find("\"ADMIN\"", 0), 0);
}

TEST_F(Toolkit, AShownWindowIsGrabbedAsAPng) {
  UI_HANDLE w = win(1);
  UI_uiapi_InitWindow(w);
  EXPECT_EQ(uiloom_hook_grab(w, (dir / "x.png").c_str()), -1);  // not shown yet
  UI_uiapi_MapObject(w);
  uiloom_hook_process_events();
  const std::string png = (dir / "w1.png").string();
  ASSERT_EQ(uiloom_hook_grab(w, png.c_str()), 0);
  FILE* p = ::popen(("identify -format '%m %w' '" + png + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char out[64] = "";
  ASSERT_NE(std::fgets(out, sizeof out, p), nullptr);
  ::pclose(p);
  int width = 0;
  char fmt[16] = "";
  ASSERT_EQ(std::sscanf(out, "%15s %d", fmt, &width), 2);
  EXPECT_STREQ(fmt, "PNG");
  EXPECT_GE(width, 300);
}

TEST_F(Toolkit, ShiftJisNamesStayBytesAndShowAsTheirCharacters) {
  UI_HANDLE w = win(1);
  UI_uiapi_InitWindow(w);
  // A drawing name as the drawing manager keeps it: Shift-JIS bytes.
  const char sjis[] = "\x90\x7D\x96\xCA" "1";  // the characters for "drawing" and "1"
  UI_uiapi_VaSetValues(obj(w, 1), UI_AT_TEXT, reinterpret_cast<intptr_t>(sjis), 0);
  const char* kept = nullptr;
  UI_uiapi_VaGetValues(obj(w, 1), UI_AT_TEXT, &kept, 0);
  EXPECT_STREQ(kept, sjis);
  EXPECT_STREQ(uiloom_hook_screen_text(obj(w, 1)), "\xE5\x9B\xB3\xE9\x9D\xA2" "1");
  // UTF-8 resource texts are shown as they are.
  UI_uiapi_VaSetValues(obj(w, 1), UI_AT_TEXT, reinterpret_cast<intptr_t>("\xE5\x9B\xB3 A"), 0);
  EXPECT_STREQ(uiloom_hook_screen_text(obj(w, 1)), "\xE5\x9B\xB3 A");
}
