// The window entry points: what each hands the window, what it takes back from the
// request, and what it gives back on every path (chain 0, the work file, titles,
// attention words and hook, the window-record switch).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "kq/kqparts1.h"
#include "kq/kqparts_lists.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/drawing_utils.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"
#include "src/kqparts1/lists/entry_points.h"
#include "src/kqparts1/lists/list_windows.h"
#include "src/kqparts1/pop/pop_window.h"
#include "tests/kqparts1/part_struct_fixture.h"

namespace fs = std::filesystem;
using kqtest::El;
using kqtest::Part;

namespace {

// The window's user: what the notify handler does with the request.
std::function<int32_t(int32_t*, PARTS_POP_REQUEST*)> g_user;
// A copy of the request as the window got it, taken before g_user changes it, so a test can check
// what the entry point handed in.
PARTS_POP_REQUEST g_seen;
// These are sampled while the window runs. The entry points put the words and the switch back
// before they return, so a check after the call would see only the old values.
int32_t g_seen_w5 = 0, g_seen_w6 = 0, g_seen_winrec = 0;
std::string g_seen_title;

// Stands in for the creation of a window: signal 0 and answer 1 let the run go on to the notify
// handler.
int32_t create_ok(int32_t* signal, PARTS_POP_WINFO, PARTS_POP_REQUEST*) {
  *signal = 0;
  return 1;
}
// Records first and answers second. The signal is 0 before g_user runs, so a user that leaves it
// alone reports a normal end, and one that sets 30 or 38 overrides it.
int32_t notify_user(int32_t* signal, PARTS_POP_WINFO, PARTS_POP_REQUEST* req) {
  g_seen = *req;
  g_seen_w5 = PARTSC3.w[5];
  g_seen_w6 = PARTSC3.w[6];
  g_seen_winrec = C_parts_gtwinrec();
  // The title has no terminator: it is 24 blank-padded characters at byte 96, hence the explicit
  // length.
  g_seen_title.assign(reinterpret_cast<const char*>(PARTSCOM.b + 96), 24);
  *signal = 0;
  return g_user ? g_user(signal, req) : 1;
}
// Only its address matters: the tests pass it in and then check that no hook is left installed.
int32_t hook(void*) { return 0; }

// The name field is padded with blanks, so "L1" is stored as "L1" and six blanks. The name must
// have at most 8 characters, since the copy takes its full length. The other fields stay zero.
PartsLibrary library(const char* name) {
  PartsLibrary lib{};
  std::memset(lib.name, ' ', 8);
  std::memcpy(lib.name, name, std::strlen(name));
  return lib;
}

// Runs the entry points against fake windows whose answer comes from g_user, and puts the shared
// common blocks back after the test.
class EntryPoints : public kqtest::PartStructTest {
 protected:
  void SetUp() override {
    PartStructTest::SetUp();
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    PARTS_POP_reset_windows();
    kq_parts2_reset();
    kq_parts2_libraries_reset();
    kq_drm_reset();
    kq_fail_clear();
    kq_drm_set_volume(1, 2, 0);
    const int32_t right = 0;
    // One right is granted here. Tests that expect 2038 take it away with kq_drm_logon(nullptr,
    // 0).
    kq_drm_logon(&right, 1);
    // The three blocks are saved before the two bytes below are set, so TearDown restores the
    // state from before this fixture.
    std::memcpy(com_, PARTSCOM.b, sizeof com_);
    std::memcpy(lib_, PARTSLIB.b, sizeof lib_);
    std::memcpy(c2_, PARTSC2.b, sizeof c2_);
    PARTSLIB.b[kq::parts::kPartsLibVolume] = 1;
    PARTSC2.b[0] = 1;  // global value 1: the source drawing's volume
    // Windows 68 and 70 are not in this list; the search and preview test installs them itself.
    // The list-window tests give 65 and 72 their own handlers back.
    for (int32_t id : {65, 66, 67, 69, 71, 72, 74, 100, 102, 127})
      PARTS_POP_install_handlers(id, {create_ok, notify_user, nullptr});
    // Without a user the notify handler answers 1 with signal 0. Clearing it here keeps the lambda
    // of an earlier test from answering.
    g_user = nullptr;
    ASSERT_EQ(DLM_text_setblock(8), 0);
    char t[] = "/tmp/kq_entry_XXXXXX";
    // mkdtemp writes the final name into t and returns t; root_ keeps its own copy of the path
    // after t goes out of scope. The KTOLVA directory below it is where apl_files looks for work
    // files.
    root_ = ::mkdtemp(t);
    fs::create_directories(root_ / "c" / "KTOLVA");
    kq_os_set_root(root_.c_str());
  }
  void TearDown() override {
    std::memcpy(PARTSCOM.b, com_, sizeof com_);
    std::memcpy(PARTSLIB.b, lib_, sizeof lib_);
    std::memcpy(PARTSC2.b, c2_, sizeof c2_);
    PARTS_POP_reset_windows();
    kq_dialogue_reset();
    kq_parts2_libraries_reset();
    kq_drm_reset();
    kq_fail_clear();
    // Files are closed before their directory tree is removed.
    kq_os_close_all();
    fs::remove_all(root_);
    PartStructTest::TearDown();
  }
  // Counts the .APL files in KTOLVA. The comparison is case-sensitive, and 0 after a call shows
  // that its work file is gone.
  int apl_files() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(root_ / "c" / "KTOLVA")) n += e.path().extension() == ".APL";
    return n;
  }
  fs::path root_;
  // Sized from the blocks themselves, so the copies follow a change in their length.
  unsigned char com_[sizeof PARTSCOM], lib_[sizeof PARTSLIB], c2_[sizeof PARTSC2];
};

TEST_F(EntryPoints, ModelTreeGivesTheChosenLinesPartAndClearsChainZeroOnEveryPath) {
  fixture();
  // Preset to 7 so that an element left alone can be told from one cleared to 0.
  int32_t element[2] = {7, 7};
  PartsPartId id{};
  EXPECT_EQ(C_parts_dsptree(64, V.ep(), element, &id), 0);  // no such mode: nothing touched
  EXPECT_EQ(element[0], 7);
  // Line 2 is the second valid record of the tree.
  std::vector<int32_t> order;
  // Builds the expected order independently of the window. The comma expression fills chain 0 from
  // the view, orders it and yields its head; the loop then follows the next handles until 0, or a
  // record with no position.
  for (int32_t h = (C_parts_gtnestpa(4, 0, V.ep(), 100), C_parts_chgorder(0), C_parts_gethead(0)); h != 0;) {
    const PartsAreaRecord* r = kq_parts_rec(h);
    if (r == nullptr || r->pos == 0) break;
    // The chain names part headers while the entry point hands back part elements, so each header
    // is turned into its element before it is stored.
    const int32_t header[2] = {m_, r->pos};
    const int32_t e[2] = {m_, C_meqry_getpaptr(header)};
    int32_t kind = 0;
    if (e[1] != 0 && C_parts_ckpakind(e, &kind) == 0) order.push_back(e[1]);  // valid records only
    h = r->next;
  }
  // Empties the list built by the walk above, so the chain checks below speak only of what
  // C_parts_dsptree leaves.
  C_parts_clrarea(1);
  g_user = [](int32_t*, PARTS_POP_REQUEST* req) {
    // Word 3 is the chosen line, counted from 1, so 2 stands for order[1]. The part number goes in
    // at byte 16.
    req->w[3] = 2;
    std::memcpy(req->b + 16, "CHOSEN", 6);
    return 1;
  };
  ASSERT_EQ(C_parts_dsptree(1, V.ep(), element, &id), 0);
  EXPECT_EQ(element[0], m_);
  EXPECT_EQ(element[1], order[1]);
  EXPECT_EQ(std::string(id.number, 6), "CHOSEN");
  EXPECT_GT(PARTSC3.w[35], 5);  // the valid records counted for the window
  EXPECT_EQ(chain(0).size(), 0u);
  // Cancelled: 3001, out element as preset; the special end 3002: the active part.
  g_user = [](int32_t* signal, PARTS_POP_REQUEST*) { return *signal = 30, 0; };
  element[0] = element[1] = 0;
  EXPECT_EQ(C_parts_dsptree(1, V.ep(), element, &id), 3001);
  EXPECT_EQ(element[1], 0);
  EXPECT_EQ(chain(0).size(), 0u);
  // Signal 38 below makes the call return the active part, so one has to be set first.
  kq_parts2_set_active(B.e.ep());
  // The comma expression sets the signal and returns 0. The same answer 0 gives 3001 with signal
  // 30, so it is the signal that tells the two ends apart.
  g_user = [](int32_t* signal, PARTS_POP_REQUEST*) { return *signal = 38, 0; };
  EXPECT_EQ(C_parts_dsptree(1, V.ep(), element, &id), 0);
  EXPECT_EQ(element[1], B.e.p);
  // A start holding no parts.
  El empty = container(3005);
  EXPECT_EQ(C_parts_dsptree(1, empty.ep(), element, &id), 2022);
}

TEST_F(EntryPoints, AnotherDrawingsTreeRemovesItsWorkFileAndMapsNoPartsTo2022) {
  model();
  // The three fields name the drawing for mode 2 and are padded with blanks to 4, 6 and 20
  // characters. They have to match the names registered below.
  std::memcpy(PARTSC2.b + 4, "G1  ", 4);
  std::memcpy(PARTSC2.b + 12, "U1    ", 6);
  std::memcpy(PARTSC2.b + 20, "DWG1                ", 20);
  int32_t element[2] = {0, 0};
  PartsPartId id{};
  EXPECT_EQ(C_parts_dsptree(2, nullptr, element, &id), 2022);  // the library knows no such drawing
  // A one-line tree: its single item carries position 99, which the user below hands back in word
  // 2.
  PartsItem item{};
  item.level = 1;
  item.kind = 10;
  item.position = 99;
  kq_parts2_set_drawing("G1", "U1", "DWG1", reinterpret_cast<const unsigned char*>(&item), 1);
  g_user = [](int32_t*, PARTS_POP_REQUEST* req) {
    req->w[1] = 5;
    req->w[2] = 99;
    req->w[3] = 1;
    return 1;
  };
  ASSERT_EQ(C_parts_dsptree(2, nullptr, element, &id), 0);
  // In this mode the position comes from word 2 of the answer, not from a walk over the model as
  // in mode 1.
  EXPECT_EQ(element[1], 99);
  EXPECT_EQ(apl_files(), 0);
  EXPECT_EQ(PARTSC3.w[33], 0);
  // The window-record switch is off while this window runs, unlike for the description window,
  // where it is on.
  EXPECT_EQ(g_seen_winrec, 0);
  // A failing window, 261 from the library, no read right: nothing left behind.
  g_user = [](int32_t* signal, PARTS_POP_REQUEST*) { return *signal = 30, 0; };
  EXPECT_EQ(C_parts_dsptree(2, nullptr, element, &id), 3001);
  // The next C_parts_aplgtdat call answers 261, and the entry point passes that code on unchanged.
  kq_fail_next("C_parts_aplgtdat", 261);
  EXPECT_EQ(C_parts_dsptree(2, nullptr, element, &id), 261);
  kq_drm_logon(nullptr, 0);
  EXPECT_EQ(C_parts_dsptree(2, nullptr, element, &id), 2038);
  EXPECT_EQ(apl_files(), 0);
}

TEST_F(EntryPoints, TheGlobalLibrarysTreeStoresTheChosenDrawingId) {
  const PartsLibrary lib = library("GLIB");
  // The library goes in twice: as record 1, which says which library is meant, and into the
  // registered libraries, which is where its parts are kept.
  std::memcpy(PARTSLIB.b + kq::parts::kPartsLibRecord1, &lib, sizeof lib);
  kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib));
  PartsPartId id{};
  // The library is known but holds no part yet; adding one below turns the same call from 2022
  // into a shown window.
  EXPECT_EQ(C_parts_dsptree(4, nullptr, nullptr, &id), 2022);  // no parts
  PartsCatalogue c{};
  kq_par_add_part(lib.name, reinterpret_cast<const unsigned char*>(&c));
  g_user = [](int32_t*, PARTS_POP_REQUEST* req) {
    req->w[3] = 1;
    std::memcpy(req->b + 16, "PN", 2);
    // The drawing id in the answer starts at byte 44. It is not returned through an argument but
    // stored as global value 31/4, which is read back below.
    std::memcpy(req->b + 44, "LIBDRAWING0001", 14);
    return 1;
  };
  ASSERT_EQ(C_parts_dsptree(4, nullptr, nullptr, &id), 0);
  EXPECT_EQ(std::string(id.number, 2), "PN");
  // 21 zeroed bytes leave a terminator after a drawing id of up to 20 characters.
  char drawing[21] = {};
  C_parts_paglval(31, 4, drawing);
  EXPECT_EQ(std::string(drawing, 14), "LIBDRAWING0001");
  // The part is still there, so 2100 comes from the library being out of reach and differs from
  // the 2022 of an empty one.
  kq_par_set_unreachable(lib.name, 1);
  EXPECT_EQ(C_parts_dsptree(4, nullptr, nullptr, &id), 2100);
}

TEST_F(EntryPoints, UnitreeAndUnidescdPutTitleMaskAndHookBackOnEveryPath) {
  fixture();
  // C_parts_unitree takes no start argument, so the view is set as context beforehand.
  kq_parts2_set_context(V.ep(), nullptr);
  std::memcpy(PARTSCOM.b + 96, "TREE TITLE              ", 24);
  // Known values in both attention words, so that a missing restore shows up: 11 differs from the
  // mask 0x48, and 0 from the 1 seen while the hook is in.
  PARTSC3.w[5] = 11;
  PARTSC3.w[6] = 0;
  // Without an element to fill, the call is refused with 300.
  EXPECT_EQ(C_parts_unitree("Pick", 0x48, hook, nullptr), 300);
  // Runs the same checks on a normal end (signal 0, answer 1) and on a cancel (signal 30, answer
  // 0), since the restoring must not depend on the result.
  for (int32_t signal : {0, 30}) {
    g_user = [signal](int32_t* s, PARTS_POP_REQUEST*) { return *s = signal, signal == 0 ? 1 : 0; };
    int32_t element[2] = {9, 9};
    const int32_t r = C_parts_unitree("Pick a part", 0x48, hook, element);
    EXPECT_EQ(r, signal == 0 ? 0 : 3001);
    EXPECT_EQ(element[0], 0);  // preset, and nothing chosen
    EXPECT_EQ(g_seen_title.substr(0, 11), "Pick a part");
    // While the window runs, the mask stands in word 5, and word 6 is 1 because a hook is
    // installed.
    EXPECT_EQ(g_seen_w5, 0x48);
    EXPECT_EQ(g_seen_w6, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(PARTSCOM.b + 96), 24), "TREE TITLE              ");
    EXPECT_EQ(PARTSC3.w[5], 11);
    EXPECT_EQ(PARTSC3.w[6], 0);
    EXPECT_EQ(kq_parts_attention_hook(), nullptr);
  }
  int32_t element[2] = {0, 0};
  C_parts_unitree(nullptr, 0x240000, hook, element);
  EXPECT_EQ(g_seen_w6, 0);  // that mask installs no hook
  // The description: its title, and the window-record switch on only while it runs.
  for (std::size_t at : {kq::parts::kPartsLibRecord1, kq::parts::kPartsLibRecord2}) {
    // Byte 60 of both library records is set to 3 before the description window is tried.
    const int32_t fields = 3;
    std::memcpy(PARTSLIB.b + at + 60, &fields, 4);
  }
  EXPECT_NE(C_parts_unidescd("Desc", A.e.ep(), 0x40, hook), 3003);
  EXPECT_EQ(g_seen_winrec, 1);
  // The switch was 1 inside the window, as g_seen_winrec shows, and must be 0 again on return.
  EXPECT_EQ(C_parts_gtwinrec(), 0);
}

TEST_F(EntryPoints, LibrariesViewsFilesDrawingIdsAndThePreviewsKindZero) {
  model();
  // The chosen library becomes record 1.
  for (const char* n : {"L1", "L2"}) {
    const PartsLibrary lib = library(n);
    kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib));
  }
  g_user = [](int32_t*, PARTS_POP_REQUEST* req) { return req->w[3] = 2, 1; };
  ASSERT_EQ(C_parts_dsplibs(1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PARTSLIB.b + kq::parts::kPartsLibRecord1), 2), "L2");
  // Views: none gives 2022 and no window.
  int32_t view[2] = {5, 5};
  EXPECT_EQ(C_parts_dspviewl(view), 2022);
  // The count for the window is 0.
  EXPECT_EQ(PARTSC3.w[35], 0);
  // The file selection: a 300-character path reaches it as 259, and back.
  std::string longpath(300, 'p');
  // The buffer is larger than the 300 characters put in, so the cut to 259 is made by the call and
  // not by this array.
  char path[400];
  std::snprintf(path, sizeof path, "%s", longpath.c_str());
  // The answer is 300 characters as well, which tests the limit on the way back: 259 characters
  // and a terminator fill 260 bytes.
  kq_flut_answer_file(0, std::string(300, 'q').c_str());
  ASSERT_EQ(C_parts_dspfile(path), 0);
  EXPECT_EQ(std::strlen(path), 259u);
  struct {
    int32_t answer, want;
  } files[] = {{1, 3001}, {3, 3001}, {2, 2017}, {7, 3003}};
  for (const auto& f : files) {
    kq_flut_answer_file(f.answer, "x");
    EXPECT_EQ(C_parts_dspfile(path), f.want) << f.answer;
  }
  // The drawing-id selection: chosen, left, 212, other; the read right first.
  struct {
    int32_t answer, want;
  } ids[] = {{1, 0}, {0, 3001}, {212, 212}, {5, 3003}};
  for (const auto& c : ids) {
    // Each row sets one answer of the dialogue and the code expected from it. 212 comes through as
    // it is, while an answer with no meaning of its own, such as 5, becomes 3003.
    kq_flut_answer_drawing(c.answer, 1, "GX", "UX", "DX");
    EXPECT_EQ(C_parts_dspdwid(), c.want) << c.answer;
  }
  char group[5] = {};
  // Global value 31/2 holds the group of the chosen drawing, here still GX from the first row.
  C_parts_paglval(31, 2, group);
  EXPECT_EQ(std::string(group, 2), "GX");
  kq_drm_logon(nullptr, 0);
  EXPECT_EQ(C_parts_dspdwid(), 2038);
  // The preview of kind 0 runs no window.
  g_seen.w[0] = 12345;
  int32_t e[2] = {m_, 0}, mdl = 0;
  EXPECT_EQ(C_parts_dspdraw(0, 1, "", "", "", PartsPartId{}, 0, e, &mdl), 0);
  // A run of the notify handler would have overwritten the marker, so its survival shows that no
  // window was opened.
  EXPECT_EQ(g_seen.w[0], 12345);
}

}  // namespace

// ---- the library list, the sort window and the view list ----
namespace {

// Queues one attention for object o of window w. A window takes its attentions from the queue
// while it runs, so a test has to push the whole sequence, up to the one that ends the window,
// before it calls the entry point.
void push_event(int32_t w, int32_t o, int32_t detail, int32_t line = 0) {
  kq_attention a{};
  a.kind = 10;
  a.number = w;
  a.object = o;
  a.detail = detail;
  a.line = line;
  kq_attn_push(&a);
}
// A button press: detail and line stay 0.
void press(int32_t w, int32_t o) { push_event(w, o, 0); }

// Uses the real list, view and sort windows, driven by queued attentions instead of by g_user.
class ListWindows : public EntryPoints {
 protected:
  void SetUp() override {
    EntryPoints::SetUp();
    for (int32_t id : {65, 72, 75}) PARTS_POP_install_handlers(id, {});  // the library's own
    // Drops the list held from an earlier run, so that its lines and order do not reach this test.
    PARTS_POP_free_liblist();
  }
  // Libraries whose names sort otherwise than they were registered; their lines.
  std::vector<std::string> libraries(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
      char name[9];
      // Gives K00, b37, Z74, a11 and so on: upper and lower case mixed and out of order. As 37 and
      // 100 share no factor, the numbers do not repeat for up to 100 libraries.
      std::snprintf(name, sizeof name, "%c%02d", "KbZa"[i % 4], (i * 37) % 100);
      const PartsLibrary lib = library(name);
      kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib));
    }
    // Reads the expected lines in pages of 25: for 60 libraries from 1, 26 and 51. The count is
    // capped at 25 to stay within one page.
    for (int32_t f = 1; f <= n; f += 25) {
      int32_t count = 0;
      C_parts_getlibs(f, f + 24, &count);
      for (int32_t i = 1; i <= std::min(count, 25); ++i) lines.emplace_back(kq_parts_page_line(i));
    }
    return lines;
  }
  // The lines as the held list shows them.
  static std::vector<std::string> shown(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (std::size_t k = 1; k <= lines.size(); ++k)
      out.push_back(lines[static_cast<std::size_t>(PARTS_POP_is_internal_pos(static_cast<int32_t>(k))) - 1]);
    return out;
  }
};

}  // namespace

TEST_F(ListWindows, SixtyLibrariesAreReadInPagesAndChosenByRegistrationNumber) {
  const auto lines = libraries(60);
  ASSERT_EQ(lines.size(), 60u);
  // libraries() has read pages too; clearing the trace leaves only the reads of the call under
  // test.
  kq_trace_clear();
  push_event(65, 1, 13, 7);
  ASSERT_EQ(C_parts_dsplibs(1), 0);
  const auto reads = kq::trace::lines_with_prefix("parts2 C_parts_gtlibdt(");
  EXPECT_EQ(reads.size(), 5u);  // 1-26, 26-51, 51-76, the choice and the record taken
  // The pages overlap at 26 and 51, yet each library is added to the list once: 60 lines and not
  // 62.
  EXPECT_EQ(kq::trace::lines_with_prefix("pop list-add 65/1").size(), 60u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PARTSLIB.b + kq::parts::kPartsLibRecord1), 8),
            lines[6].substr(0, 8));
  // Cancel: 3001 and no library.
  press(65, 8);
  EXPECT_EQ(C_parts_dsplibs(1), 3001);
}

TEST_F(ListWindows, SortedZToAAsLcAllCSortReverseAndACancelledSortKeepsTheOrder) {
  const auto lines = libraries(30);
  // Z-A, OK; then choose the first line shown.
  press(65, 9);
  // In the sort window, object 2 picks Z-A and 5 confirms. Further down, 3 picks A-Z and 6
  // cancels.
  press(75, 2);
  press(75, 5);
  push_event(65, 1, 21, 1);
  ASSERT_EQ(C_parts_dsplibs(4), 0);
  const fs::path in = root_ / "lines.txt";
  {
    FILE* f = std::fopen(in.c_str(), "w");
    for (const auto& l : lines) std::fprintf(f, "%s\n", l.c_str());
    std::fclose(f);
  }
  std::vector<std::string> want;
  // The C locale compares bytes, so lower case ranks above upper case and the reverse order runs
  // b, a, Z, K. With 30 libraries the first line is b85, the sixth one registered.
  FILE* p = ::popen(("LC_ALL=C sort -r '" + in.string() + "'").c_str(), "r");
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) want.emplace_back(buf, std::strcspn(buf, "\n"));
  ::pclose(p);
  EXPECT_EQ(shown(lines), want);
  // Mode 4 stores the choice in record 2, where mode 1 uses record 1. The line picked on screen
  // must first be mapped back to its registration number.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PARTSLIB.b + kq::parts::kPartsLibRecord2), 8),
            want.front().substr(0, 8));
  // The next list is shown Z-A at once; a cancelled sort (A-Z chosen) keeps Z-A.
  press(65, 9);
  press(75, 3);
  press(75, 6);
  press(65, 8);
  EXPECT_EQ(C_parts_dsplibs(1), 3001);
  EXPECT_EQ(shown(lines), want);
  PARTS_POP_WINFO sort{};
  int32_t st = 0;
  PARTS_POP_is_winfo(&sort, &st, 75);
  EXPECT_EQ(sort.flags & 0x2, 0);
  // Bits 2 and 3 still read 2 after the cancelled sort, in step with the list that stays Z-A.
  EXPECT_EQ((sort.flags >> 2) & 3, 2);
}

TEST_F(ListWindows, TheBlockButtonStepsByRowsAndWithoutArraysTheSortButtonAnswers305) {
  libraries(30);
  kq_trace_clear();
  ::setenv("PARTS_POP_EXTEND", "PARTS_POP_EXTSPEC", 1);  // the block button is shown
  press(65, 6);
  press(65, 6);
  press(65, 8);
  EXPECT_EQ(C_parts_dsplibs(1), 3001);
  ::unsetenv("PARTS_POP_EXTEND");
  const auto tops = kq::trace::lines_with_prefix("pop list-top 65/1");
  ASSERT_EQ(tops.size(), 2u);
  // The compared text ends in a blank, so top 1 cannot be mistaken for 11. The two presses leave
  // tops ten rows apart.
  EXPECT_EQ(tops[0].substr(0, 20), "pop list-top 65/1 1 ");
  EXPECT_EQ(tops[1].substr(0, 21), "pop list-top 65/1 11 ");
  // No room for the display arrays: the lines as read, and sorting refused.
  kq_inject_fail("C_subcore_malloc", 0);
  kq_trace_clear();
  press(65, 9);
  press(65, 8);
  EXPECT_EQ(C_parts_dsplibs(1), 3001);
  EXPECT_EQ(PARTS_POP_is_sort_available(), 0);
  EXPECT_EQ(kq::trace::lines_with_prefix("pop label 65/2 \"The list cannot be sorted.").size(), 1u);
  // The refusal is only a message in the list window; the sort window is not even created.
  EXPECT_TRUE(kq::trace::lines_with_prefix("pop make 75").empty());
}

TEST_F(ListWindows, NoLibraryShowsNoWindowAndTheViewListNamesItsDrawingOrNoName) {
  EXPECT_EQ(C_parts_dsplibs(1), 3003);
  model();
  for (const char* n : {"V1", "V2"}) {
    El v = container(3005);
    kq_store_set_view_name(v.ep(), n);
    // Enters the view in the model's cell list, after its name is set.
    kq_cel_add(MD.current, 0, v.p);
  }
  kq_trace_clear();
  push_event(72, 5, 13, 2);
  int32_t view[2] = {0, 0};
  ASSERT_EQ(C_parts_dspviewl(view), 0);
  EXPECT_NE(view[1], 0);
  char name[3] = {};
  C_parts_paglval(31, 6, name);
  EXPECT_EQ(std::string(name, 2), "V2");
  EXPECT_EQ(kq::trace::lines_with_prefix("pop label 72/3 \"No name\"").size(), 1u);
  EXPECT_EQ(PARTSC3.w[35], 2);
  press(72, 6);
  EXPECT_EQ(C_parts_dspviewl(view), 3001);
  // A cancel clears the position left by the successful choice above.
  EXPECT_EQ(view[1], 0);
}

TEST_F(ListWindows, InExtensionModeEachViewLineCarriesItsIdAndPosition) {
  model();
  El v = container(3005);
  kq_store_set_view_name(v.ep(), "VA");
  kq_cel_add(MD.current, 0, v.p);
  ::setenv("PARTS_POP_EXTEND", "PARTS_POP_EXTDEBUG", 1);
  kq_trace_clear();
  press(72, 6);
  int32_t view[2] = {0, 0};
  EXPECT_EQ(C_parts_dspviewl(view), 3001);
  ::unsetenv("PARTS_POP_EXTEND");
  char want[128];
  // The name is padded to 8 characters, the id to 10 and the position to 12. The lone view has id
  // 1.
  std::snprintf(want, sizeof want, "pop list-add 72/5 1 \"  VA      [VIEW_ID/%10d] [VIEW_PTR/%12d]\"", 1, v.p);
  EXPECT_EQ(kq::trace::lines_with_prefix(want).size(), 1u) << want;
}

TEST_F(EntryPoints, ALineOrAnErasedElementAsTreeStartGivesTheWalksCodeAndNoWindow) {
  model();
  El view = container(3005);
  kq_trace_clear();
  int32_t element[2] = {0, 0};
  PartsPartId id{};
  // Position 99999 names no element in this small model, which stands for an erased start.
  const int32_t erased[2] = {m_, 99999};
  EXPECT_NE(C_parts_dsptree(1, erased, element, &id), 0);
  // The failure has to be found before the window is made, so the trace holds no creation.
  EXPECT_TRUE(kq::trace::lines_with_prefix("pop make").empty());
  EXPECT_EQ(C_parts_dsptree(1, view.ep(), element, &id), 2022);  // a view holding no part
  EXPECT_TRUE(kq::trace::lines_with_prefix("pop make").empty());
}

namespace {
// The runner is a plain function pointer and cannot carry the model, so it is passed through this
// global.
int32_t g_views_model = 0;
void drop_views(const char*) { C_cel_fravall(g_views_model); }
}  // namespace

// A view whose record is gone when it is chosen is no choice: the window fails instead
// of handing back position 0 and a blank name as a success.
TEST_F(ListWindows, AViewThatCannotBeReadWhenChosenEndsTheWindowWithAFailure) {
  model();
  g_views_model = m_;
  El v = container(3005);
  kq_cel_add(MD.current, 0, v.p);
  kq_attn_set_runner(drop_views);
  kq_attention run{};
  run.kind = KQ_ATTN_RUN;
  kq_attn_push(&run);  // the records go while the list is open
  push_event(72, 5, 13, 1);
  int32_t view[2] = {0, 7};
  EXPECT_EQ(C_parts_dspviewl(view), 3003);
  EXPECT_EQ(view[1], 0);
  // TearDown does not remove the runner, so the test does it here.
  kq_attn_set_runner(nullptr);
}

TEST_F(EntryPoints, SearchAndPreviewHandTheirWindowThePartAndTakeTheChoiceBack) {
  fixture();
  for (int32_t id : {68, 70}) PARTS_POP_install_handlers(id, {create_ok, notify_user, nullptr});
  for (std::size_t at : {kq::parts::kPartsLibRecord1, kq::parts::kPartsLibRecord2}) {
    const int32_t fields = 3;
    std::memcpy(PARTSLIB.b + at + 60, &fields, 4);
  }
  PartsPartId a1{};
  // The 20 blanks cover the 16 characters of the number and the 4 of the sub-number; the lengths
  // are set separately.
  std::memset(&a1, ' ', 20);
  std::memcpy(a1.number, "A1", 2);
  std::memcpy(a1.sub, "S", 1);
  a1.number_length = 2;
  a1.sub_length = 1;
  ASSERT_EQ(C_parts_stpartid(3, A1.e.ep(), a1), 0);
  // Mode 1: the part's id text goes in; the element chosen comes back.
  g_user = [](int32_t*, PARTS_POP_REQUEST* req) { return req->w[2] = 4242, 1; };
  kq_trace_clear();
  int32_t element[2] = {A1.e.m, A1.e.p};
  PartsPartId out{};
  ASSERT_EQ(C_parts_dspsrch(1, element, &out), 0);
  // The 21 characters are the number padded to 16, a dot and the sub-number padded to 4.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_seen.b + 16), 21), "A1              .S   ");
  EXPECT_EQ(element[1], 4242);
  EXPECT_EQ(kq::trace::lines_with_prefix("msg 7/21").size(), 1u);
  // The prompt is taken away again as often as it was shown: once.
  EXPECT_EQ(kq::trace::lines_with_prefix("msg clear 7/21").size(), 1u);
  // Mode 4 (the global library): no prompt, the part id comes back.
  g_user = [](int32_t*, PARTS_POP_REQUEST* req) { return std::memcpy(req->b + 16, "LIBPART", 7), 1; };
  kq_trace_clear();
  ASSERT_EQ(C_parts_dspsrch(4, nullptr, &out), 0);
  EXPECT_EQ(std::string(out.number, 7), "LIBPART");
  EXPECT_TRUE(kq::trace::lines_with_prefix("msg 7/21").empty());
  // The preview: a local part goes to the simple preview (71) with its drawing fields.
  g_user = [](int32_t*, PARTS_POP_REQUEST* req) { return req->w[3] = 77, 1; };
  int32_t pe[2] = {A.e.m, A.e.p}, model = 5;
  ASSERT_EQ(C_parts_dspdraw(1, 1, "G1", "U1", "DWG1", a1, 9, pe, &model), 0);
  EXPECT_EQ(model, 77);
  // From byte 16 on, the request holds the second argument, then the group at 18 and the drawing
  // at 28.
  EXPECT_EQ(g_seen.b[16], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_seen.b + 18), 2), "G1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_seen.b + 28), 4), "DWG1");
  EXPECT_EQ(g_seen.w[22], 9);
  // The model word travels both ways: 5 goes in with the request and 77 from word 3 replaces it.
  EXPECT_EQ(g_seen.w[23], 5);  // the caller's model word as it stood
}
