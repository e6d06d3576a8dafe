// Import from another drawing: a part chosen in the source drawing's tree or a view
// of it, the source drawing called, copies placed one after another, and every way out
// closing the source, putting the switches back and leaving no backup model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "kq/blocks.h"
#include "kq/handle.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_lists.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/pop/pop_window.h"
#include "tests/kqparts1/part_struct_fixture.h"
#include "tests/kqparts1/source_values_fixture.h"

namespace fs = std::filesystem;
using namespace kqtest;
using namespace kq::parts::cmd;

namespace {

// The source drawing: view "V1" holding part P1.A (a line of length 5, Z 7.5, contour
// switch on) and the hollow part P1.H; the positions the tree window hands back.
struct Source {
  int32_t part = 0, hollow = 0, view = 0;
};
Source g_src;
int g_opened = 0, g_closed = 0;
int32_t g_choice = 0;  // the part element position the tree window chooses (0: cancel)

int32_t make_source() {
  const int32_t active = MD.active, current = MD.current;
  int32_t target[2] = {0, 0};
  C_meqry_gtstoelm(target);
  const int32_t n = C_mltmi_miopen(kLimit, kLimit);
  if (n == 0) return 0;
  ++g_opened;
  C_mltmi_miactv(n);
  C_mltmi_micrnt(n);
  El top{n, 0};
  C_mecrt_ststoelm(top.ep());
  El v;
  auto t = typerec(3005);
  C_mgcrt_stodata(t.data(), 24, v.ep());
  kq_store_set_view_name(v.ep(), "V1");
  kq_cel_add(n, 0, v.p);
  C_mecrt_ststoelm(v.ep());
  make_line(0, 0, 3, 4);
  const double placement[5] = {1, 1, 1, 0, 1};
  Part parts[2];
  for (int i = 0; i < 2; ++i) {
    C_parts_createph(1, 10, placement, parts[i].h.ep());
    C_parts_createp(10, parts[i].h.ep(), v.ep(), placement, parts[i].e.ep());
    PartsPartId id{};
    std::memset(id.number, ' ', 16);
    std::memset(id.sub, ' ', 4);
    std::memcpy(id.number, "P1", 2);
    id.sub[0] = i == 0 ? 'A' : 'H';
    id.number_length = 16;
    id.sub_length = 4;
    C_parts_stpartid(3, parts[i].e.ep(), id);
  }
  C_mecrt_ststoelm(parts[0].h.ep());
  make_line(0, 0, 3, 4);
  C_parts_stzvalue(parts[0].e.ep(), 3);
  C_parts_stcontsw(parts[0].e.ep(), 1);
  C_mgrpl_chghlw(parts[1].e.ep(), 1);
  g_src = {parts[0].e.p, parts[1].e.p, v.p};
  C_mltmi_miactv(active);
  C_mltmi_micrnt(current);
  if (target[1] != 0) C_mecrt_ststoelm(target);
  return n;
}
void close_source(int32_t n) {
  ++g_closed;
  C_mltmi_miclos(n);
}

int32_t create_ok(int32_t* signal, PARTS_POP_WINFO, PARTS_POP_REQUEST*) {
  *signal = 0;
  return 1;
}
int32_t choose(int32_t* signal, PARTS_POP_WINFO, PARTS_POP_REQUEST* req) {
  if (g_choice == 0) return *signal = 30, 0;
  *signal = 0;
  req->w[1] = 0;
  req->w[2] = g_choice;
  req->w[3] = 1;
  return 1;
}

class OtherDrawingImport : public PartStructTest {
 protected:
  SavedSourceValues saved_values_;
  void SetUp() override {
    PartStructTest::SetUp();
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    PARTS_POP_reset_windows();
    kq_parts2_reset();
    kq_parts2_libraries_reset();
    kq_drm_reset();
    kq_fail_clear();
    reset_mnlocal_statics();
    for (int32_t id : {65, 66, 67, 69, 71, 72, 74, 100, 102, 127})
      PARTS_POP_install_handlers(id, {create_ok, choose, nullptr});
    ASSERT_EQ(DLM_text_setblock(8), 0);
    char t[] = "/tmp/kq_other_XXXXXX";
    root_ = ::mkdtemp(t);
    fs::create_directories(root_ / "c" / "KTOLVA");
    kq_os_set_root(root_.c_str());
    kq_drm_set_model_maker(make_source, close_source);
    kq_drm_set_volume(1, 3, 0);
    const int32_t granted[2] = {0, 1};
    kq_drm_logon(granted, 2);
    // The active drawing: view W, the store target.
    model();
    W = container(3005);
    C_mgoper_activv(W.ep());
    C_mecrt_ststoelm(W.ep());
    // The source drawing values and the import conditions (scale 2).
    const unsigned char volume = 1;
    C_parts_paglval(21, 1, const_cast<unsigned char*>(&volume));
    C_parts_paglval(21, 2, const_cast<char*>("G1  "));
    C_parts_paglval(21, 3, const_cast<char*>("U1    "));
    C_parts_paglval(21, 4, const_cast<char*>("SRC1                "));
    const double s = 2, a = 0, z = 7.5;
    C_parts_paglval(21, 11, const_cast<double*>(&s));
    C_parts_paglval(21, 12, const_cast<double*>(&a));
    C_parts_paglval(21, 13, const_cast<double*>(&z));
    C_parts_stimpmod(0);
    C_parts_stimppa(0);
    // Learn the source's positions, then list its two parts for the tree window.
    C_mltmi_miclos(make_source());
    g_opened = g_closed = 0;
    PartsItem items[2] = {};
    items[0].position = g_src.part;
    items[1].position = g_src.hollow;
    for (PartsItem& i : items) i.level = 1, i.kind = 10;
    kq_parts2_set_drawing("G1", "U1", "SRC1", reinterpret_cast<const unsigned char*>(items), 2);
    g_choice = g_src.part;
    kq_trace_clear();
  }
  void TearDown() override {
    kq_attn_clear();
    PARTS_POP_reset_windows();
    kq_dialogue_reset();
    kq_parts2_reset();
    kq_parts2_set_lister(nullptr);
    kq_drm_reset();
    kq_fail_clear();
    kq_os_close_all();
    fs::remove_all(root_);
    reset_mnlocal_statics();
    C_parts_stimppa(0);
    PartStructTest::TearDown();
  }
  static void push(int32_t kind, const char* text = "", double x = 0, double y = 0) {
    kq_attention a{};
    a.kind = kind;
    a.x = x;
    a.y = y;
    std::snprintf(a.text, sizeof a.text, "%s", text);
    kq_attn_push(&a);
  }
  static void menu(int32_t field, int32_t item) {
    kq_attention m{};
    m.kind = KQ_ATTN_MENU;
    m.object = field;
    m.number = item;
    kq_attn_push(&m);
  }
  // The part elements of the active drawing, in store order.
  std::vector<El> placed() const {
    std::vector<El> out;
    const int32_t all[2] = {MD.active, 0};
    C_mgoper_rstrvs();
    if (C_meqry_stnexte(all) != 0) return out;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      if (C_mgqry_getgt(next) == kq::parts::kPartElementType) out.push_back(El{next[0], next[1]});
      prev[0] = next[0];
      prev[1] = next[1];
    }
    return out;
  }
  static std::vector<double> placement(const El& e) {
    std::vector<double> v(5, 0);
    C_mgqry_retrve(e.ep(), 5, 0, v.data());
    return v;
  }
  // What every way out leaves: the source closed as often as called, the switches
  // back, the active drawing current, no backup model.
  void expect_clean() const {
    EXPECT_EQ(g_closed, g_opened);
    EXPECT_EQ(C_parts_gtimppa(), 0);
    EXPECT_EQ(C_parts_gtinitrp(), 1);
    EXPECT_EQ(MD.current, MD.active);
    EXPECT_EQ(C_mltmi_mifind(7001), 0);
  }
  El W;
  fs::path root_;
};

TEST_F(OtherDrawingImport, APartIsPlacedTwiceWithTheConditionsAndItsZ) {
  push(KQ_ATTN_POINT, "", 100, 50);
  push(KQ_ATTN_POINT, "", 10, 20);
  push(KQ_ATTN_FKEY);
  uint32_t message = 0;
  int32_t element[2] = {0, 0};
  PartsPartId id{};
  EXPECT_EQ(C_parts_mnlocal_import(0, KQ_ATTN_YES, 0, id, "", element, &message), 6);
  const std::vector<El> parts = placed();
  ASSERT_EQ(parts.size(), 2u);
  const std::vector<double> want[2] = {{100, 50, 1, 0, 2}, {10, 20, 1, 0, 2}};
  for (int i = 0; i < 2; ++i) {
    const std::vector<double> got = placement(parts[i]);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[k], want[i][k], 1e-9) << i << "," << k;
    double z = 0;
    EXPECT_EQ(C_parts_gtzvalue(parts[i].ep(), &z), 0);
    EXPECT_DOUBLE_EQ(z, 7.5);
    PartsPartId got_id{};
    ASSERT_EQ(C_parts_gtpartid(3, parts[i].ep(), &got_id), 0);
    EXPECT_EQ(std::string(got_id.number, 2), "P1");
    EXPECT_EQ(got_id.sub[0], 'A');
  }
  EXPECT_EQ(g_opened, 1) << "the source is called once for all copies";
  int32_t target[2] = {0, 0};
  C_meqry_gtstoelm(target);
  EXPECT_EQ(target[1], W.p) << "the store target stays the view";
  expect_clean();
  expect_store_ok(MD.active);
}

// With no list set up for the source, its tree lists the drawing's own parts: the
// drawing called for the listing and closed, each part at its position in tree order
// with its id, and the part chosen there is the one placed.
TEST_F(OtherDrawingImport, TheTreeListsTheSourceDrawingsOwnParts) {
  kq_parts2_set_drawing("G1", "U1", "SRC1", nullptr, 0);
  uint32_t message = 0;
  int32_t element[2] = {0, 0};
  PartsPartId id{};
  EXPECT_EQ(C_parts_mnlocal_import(0, KQ_ATTN_YES, 0, id, "", element, &message), 2022)
      << "no lister: nothing from the drawing, nothing called";
  EXPECT_EQ(g_opened, 0);
  kq_parts2_set_lister(kq_parts_drawing_items);
  int32_t handle = 0, count = 0;
  char name[260] = {};
  ASSERT_EQ(C_parts_aplgtdat(0, "HOST1:", "G1  ", "U1    ", "SRC1                ", &handle, name, &count), 0);
  EXPECT_EQ(g_opened, 1);
  EXPECT_EQ(g_closed, 1) << "the drawing listed is closed";
  ASSERT_EQ(count, 2);
  unsigned char rec[KQ_PARTS2_ITEM];
  struct Want {
    int32_t position;
    char sub;
  } want[2] = {{g_src.part, 'A'}, {g_src.hollow, 'H'}};
  ASSERT_EQ(SYS_file_seek(handle, KQ_PARTS2_ITEM, 0), 0);
  for (const Want& w : want) {
    ASSERT_EQ(SYS_file_read(handle, rec, KQ_PARTS2_ITEM), KQ_PARTS2_ITEM);
    PartsItem item{};
    std::memcpy(&item, rec, KQ_PARTS2_ITEM);
    EXPECT_EQ(item.position, w.position);
    EXPECT_EQ(item.level, 1);
    EXPECT_EQ(item.kind, 10);
    EXPECT_EQ(std::string(item.id.number, 2), "P1");
    EXPECT_EQ(item.id.sub[0], w.sub);
  }
  SYS_file_close(handle);
  SYS_file_delete(name, 0);
  EXPECT_EQ(C_parts_aplgtdat(0, "HOST1", "G1  ", "U1    ", "SRC1                ", &handle, name, &count), 4002)
      << "a volume information without its colon";
  kq_fail_next("C_dwgut_popcal_pre", 261);
  EXPECT_EQ(C_parts_aplgtdat(0, "HOST1:", "G1  ", "U1    ", "SRC1                ", &handle, name, &count), 261);
  g_opened = g_closed = 0;
  push(KQ_ATTN_POINT, "", 100, 50);
  push(KQ_ATTN_FKEY);
  EXPECT_EQ(C_parts_mnlocal_import(0, KQ_ATTN_YES, 0, id, "", element, &message), 6);
  kq_parts2_set_lister(nullptr);
  const std::vector<El> parts = placed();
  ASSERT_EQ(parts.size(), 1u);
  PartsPartId got{};
  ASSERT_EQ(C_parts_gtpartid(3, parts[0].ep(), &got), 0);
  EXPECT_EQ(got.sub[0], 'A');
  EXPECT_EQ(g_opened, 2) << "called for the tree and for the import";
  expect_clean();
  expect_store_ok(MD.active);
}

// A view keyed by name becomes a new part under the keyed id; a name the source does
// not have gives 7/25 and closes the source.
TEST_F(OtherDrawingImport, AViewBecomesAPartUnderTheKeyedId) {
  push(KQ_ATTN_KEYIN, "NV.1");
  push(KQ_ATTN_POINT, "", 5, 5);
  push(KQ_ATTN_FKEY);
  uint32_t message = 0;
  int32_t element[2] = {0, 0};
  PartsPartId id{};
  EXPECT_EQ(C_parts_mnlocal_import(0, KQ_ATTN_KEYIN, 1, id, "V1", element, &message), 6);
  const std::vector<El> parts = placed();
  ASSERT_EQ(parts.size(), 3u) << "the new part holding the view's two parts";
  PartsPartId got{};
  ASSERT_EQ(C_parts_gtpartid(3, parts[0].ep(), &got), 0);
  EXPECT_EQ(std::string(got.number, 2), "NV");
  EXPECT_EQ(got.sub[0], '1');
  char view[3] = {};
  C_parts_paglval(31, 6, view);
  EXPECT_STREQ(view, "V1");
  expect_clean();

  g_opened = g_closed = 0;
  message = 0;
  EXPECT_EQ(C_parts_mnlocal_import(0, KQ_ATTN_KEYIN, 1, id, "V2", element, &message), 28);
  EXPECT_EQ(message, 0x11c00019u);
  EXPECT_EQ(placed().size(), 3u);
  expect_clean();
}

// The ways out before anything is placed: each with its status and message, nothing
// placed, the source closed when it was called.
TEST_F(OtherDrawingImport, RefusalsBeforeThePlacement) {
  struct Case {
    const char* what;
    int32_t choice;  // 0 the tree is left, -1 the hollow part, 2 a keyed view name
    const char* fail;
    int32_t code;
    int32_t result;
    uint32_t message;
  } cases[] = {
      {"tree left", 0, nullptr, 0, 2060, 0},
      {"hollow part", -1, nullptr, 0, 2033, 0x11c00135u},
      {"check 1", 1, "C_drm_drmchk", 1, 2045, 0x164001aeu},
      {"check 20", 1, "C_drm_drmchk", 20, 2044, 0x164001aeu},
      {"check 60", 1, "C_drm_drmchk", 60, 2100, 0x164001aeu},
      {"check 65", 1, "C_drm_drmchk", 65, 2039, 0x164001aeu},
      {"call 1", 1, "C_dwgut_popcal_pre", 1, 2045, 0x164001aeu},
      {"call 10", 1, "C_dwgut_popcal_pre", 10, 102, 0x164001aeu},
      {"call 40", 1, "C_dwgut_popcal_pre", 40, 103, 0x164001aeu},
      {"call 50", 1, "C_dwgut_popcal_pre", 50, 2021, 0x164001aeu},
      {"call 120", 1, "C_dwgut_popcal_pre", 120, 261, 0x164001aeu},
      {"call 200", 1, "C_dwgut_popcal_pre", 200, 212, 0x164001aeu},
      {"call 300", 1, "C_dwgut_popcal_pre", 300, 109, 0x164001aeu},
      {"call 7", 1, "C_dwgut_popcal_pre", 7, 2033, 0x164001aeu},
      {"no list right", 2, "C_drm_chkprv1", 1, 2038, 0x164001a8u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_choice = c.choice == 0 ? 0 : c.choice < 0 ? g_src.hollow : g_src.part;
    g_opened = g_closed = 0;
    if (c.fail != nullptr) kq_fail_next(c.fail, c.code);
    uint32_t message = 0;
    int32_t element[2] = {0, 0};
    PartsPartId id{};
    const bool view = c.choice == 2;
    EXPECT_EQ(C_parts_mnlocal_import(0, view ? KQ_ATTN_KEYIN : KQ_ATTN_YES, view ? 1 : 0, id, view ? "V1" : "",
                                     element, &message),
              c.result);
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(placed().empty());
    expect_clean();
    kq_fail_clear();
  }
}

// A transfer that fails on the second copy keeps the first copy, puts the drawing back
// and leaves no backup.
TEST_F(OtherDrawingImport, AFailedSecondCopyKeepsTheFirst) {
  push(KQ_ATTN_POINT, "", 1, 1);
  push(KQ_ATTN_POINT, "", 2, 2);
  uint32_t message = 0;
  int32_t element[2] = {0, 0};
  PartsPartId id{};
  kq_inject_fail("C_parts_transfer:dtsset", 1);
  EXPECT_EQ(C_parts_mnlocal_import(0, KQ_ATTN_YES, 0, id, "", element, &message), 6);  // the failure dialog
  EXPECT_EQ(placed().size(), 1u);
  expect_clean();
  expect_store_ok(MD.active);
}

// A transfer failing at any step of the second copy keeps the first and leaves no
// handle of the transfer buffer or the backup behind (a buffer written for the read
// that never came is discarded, not kept until the next transfer).
TEST_F(OtherDrawingImport, AFailedStepOfTheSecondCopyLeavesNoHandle) {
  for (const char* step : {"C_parts_transfer:open-write", "C_parts_transfer:put", "C_parts_transfer:close-write",
                           "C_parts_transfer:backup", "C_parts_transfer:open-read", "C_parts_transfer:create",
                           "C_parts_transfer:get", "C_mgrpl_setfix", "C_parts_transfer:attributes",
                           "C_parts_transfer:close-read"}) {
    SCOPED_TRACE(step);
    for (const El& e : placed()) erase_part(e.ep());
    g_opened = g_closed = 0;
    const uint32_t handles = kq_handle_count();
    push(KQ_ATTN_POINT, "", 1, 1);
    push(KQ_ATTN_POINT, "", 2, 2);
    push(KQ_ATTN_FKEY);
    uint32_t message = 0;
    int32_t element[2] = {0, 0};
    PartsPartId id{};
    kq_inject_fail(step, 1);
    C_parts_mnlocal_import(0, KQ_ATTN_YES, 0, id, "", element, &message);
    kq_attn_clear();
    EXPECT_EQ(placed().size(), 1u);
    expect_clean();
    EXPECT_EQ(kq_handle_count(), handles);
    expect_store_ok(MD.active);
  }
}

// The menu: the first run asks for the source drawing, a later run starts with the one
// named before; field 3 item 1 forgets it.
TEST_F(OtherDrawingImport, TheSourceDrawingIsRememberedAcrossRuns) {
  push(KQ_ATTN_KEYIN, "U1/SRC1");  // the drawing-id step
  push(KQ_ATTN_FKEY);                 // the prompt of field 4
  uint32_t message = 0;
  EXPECT_EQ(C_parts_mnlocal(&message), 6);
  char id[21] = {};
  C_parts_paglval(31, 4, id);
  EXPECT_EQ(std::string(id, 4), "SRC1");
  // Another drawing id in the values: the next run writes the remembered one back and
  // goes straight to field 4 (YES imports from SRC1).
  C_parts_paglval(21, 4, const_cast<char*>("OTHER               "));
  kq_menu_light(4, 1);
  DLM_menu_setid(10);
  kq_menu_light(4, 1);
  push(KQ_ATTN_YES);
  push(KQ_ATTN_POINT, "", 3, 3);
  push(KQ_ATTN_FKEY);
  EXPECT_EQ(C_parts_mnlocal(&message), 6);
  EXPECT_EQ(placed().size(), 1u);
  C_parts_paglval(31, 4, id);
  EXPECT_EQ(std::string(id, 4), "SRC1");
  expect_clean();
}

// ---- reference parts ----

class ReferenceParts : public OtherDrawingImport {
 protected:
  void SetUp() override {
    OtherDrawingImport::SetUp();
    std::memcpy(&shlimit_, PARTSCOM.b + 8, 4);
    const int32_t one = 1;
    std::memcpy(PARTSCOM.b + 8, &one, 4);  // one reference part shown in full
  }
  void TearDown() override {
    std::memcpy(PARTSCOM.b + 8, &shlimit_, 4);
    OtherDrawingImport::TearDown();
  }
  std::vector<El> references() const {
    std::vector<El> out;
    for (const El& e : placed())
      if (C_mgqry_getsgt(e.ep()) == 30 && C_parts_cktoprp(e.ep()) == 1) out.push_back(e);
    return out;
  }
  // Places two reference parts of the source drawing.
  void place_two() {
    push(KQ_ATTN_POINT, "", 10, 10);
    push(KQ_ATTN_POINT, "", 40, 10);
    push(KQ_ATTN_FKEY);
    uint32_t message = 0;
    ASSERT_EQ(C_parts_mnrfprts_import(0, &message), 6);
  }
  int32_t shlimit_ = 0;
};

// Two reference parts placed from one call of the source drawing; past the full-show
// limit the second is shown simplified with 7/94.
TEST_F(ReferenceParts, PlacedPastTheLimitTheSecondIsSimplified) {
  place_two();
  const std::vector<El> refs = references();
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(C_meqry_getnbxb(refs[0].ep()), 0);
  EXPECT_EQ(C_meqry_getnbxb(refs[1].ep()), 1);
  EXPECT_GE(kq_trace_find("msg 7/94", 0), 0);
  const std::vector<double> at = placement(refs[1]);
  EXPECT_NEAR(at[0], 40, 1e-9);
  EXPECT_EQ(g_opened, 1);
  int32_t target[2] = {0, 0};
  C_meqry_gtstoelm(target);
  EXPECT_EQ(target[1], W.p) << "what is drawn next does not go into a reference part";
  expect_clean();
  expect_store_ok(MD.active);
}

// A call that fails: 25/430 kept, nothing placed, the switch back.
TEST_F(ReferenceParts, AFailedCallPlacesNothing) {
  kq_fail_next("C_dwgut_popcal_pre", 1);
  uint32_t message = 0;
  EXPECT_EQ(C_parts_mnrfprts_import(0, &message), 2045);
  EXPECT_EQ(message, 0x164001aeu);
  EXPECT_TRUE(references().empty());
  expect_clean();
}

// Without reference parts both commands un-light their field and keep 7/29; with them
// the show mode of the picked one toggles, and re-initialising rebuilds them and stops
// showing in full at the limit (7/94).
TEST_F(ReferenceParts, ShowModeAndReinitialising) {
  uint32_t message = 0;
  DLM_menu_setid(23);
  kq_menu_light(4, 1);
  EXPECT_EQ(C_parts_mnsemsho(4, 1, &message), 2045);
  EXPECT_EQ(message, 0x11c0001du);
  EXPECT_EQ(DLM_menu_query(4), 0);
  EXPECT_EQ(C_parts_mninitrp(4, 2, &message), 2045);

  place_two();
  const std::vector<El> refs = references();
  ASSERT_EQ(refs.size(), 2u);
  // The first, shown in full, goes simplified when picked.
  kq_attention a{};
  a.kind = KQ_ATTN_PICK;
  a.model = refs[0].m;
  a.element = refs[0].p;
  kq_attn_push(&a);
  push(KQ_ATTN_FKEY);
  message = 0;
  EXPECT_EQ(C_parts_mnsemsho(4, 1, &message), KQ_ATTN_FKEY);
  EXPECT_EQ(C_meqry_getnbxb(refs[0].ep()), 1);
  // Re-initialised: rebuilt from the source, the first simplified one shown in full,
  // the second refused at the limit.
  g_opened = g_closed = 0;
  kq_trace_clear();
  push(KQ_ATTN_YES);
  push(KQ_ATTN_FKEY);
  EXPECT_EQ(C_parts_mninitrp(4, 2, &message), KQ_ATTN_FKEY);
  EXPECT_GE(g_opened, 1);
  EXPECT_EQ(g_closed, g_opened);
  ASSERT_EQ(references().size(), 2u);
  EXPECT_EQ(C_meqry_getnbxb(refs[0].ep()) + C_meqry_getnbxb(refs[1].ep()), 1) << "one in full, the limit";
  EXPECT_GE(kq_trace_find("msg 7/94", 0), 0);
  EXPECT_EQ(C_parts_gtinitrp(), 1);
  EXPECT_EQ(C_parts_gtimppa(), 0);
  expect_store_ok(MD.active);
}

}  // namespace
