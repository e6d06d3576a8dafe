// The window administrator: signals to administrator codes, nesting through PARTSC3
// word 0, failures of the pop-up layer at each step with exactly the calls traced,
// the clean-up of a window whose display failed, the library records of the
// description family, and the '^' insertion of numbered texts into labels.
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "kq/kqvmi.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "tests/support/dm_store.h"
#include "tests/kqparts1/popup_fixture.h"

namespace {

int32_t g_signal = 0;         // what the test notify handler ends with
int32_t g_notify_result = 0;  // and its result
int32_t g_create_result = 1;
int32_t g_cleanups = 0;
int32_t g_seen_window = 0;  // PARTSC3 word 0 inside the handler
int32_t g_inner_kind = 0;   // the outer notify runs this window first, when non-zero
unsigned char g_seen_records[2][784];

int32_t test_create(int32_t* signal, PARTS_POP_WINFO, PARTS_POP_REQUEST*) {
  *signal = 0;
  std::memcpy(g_seen_records[0], PARTSLIB.b + 56, 784);
  std::memcpy(g_seen_records[1], PARTSLIB.b + 840, 784);
  return g_create_result;
}

int32_t test_notify(int32_t* signal, PARTS_POP_WINFO, PARTS_POP_REQUEST*) {
  g_seen_window = PARTSC3.w[0];
  *signal = g_signal;
  return g_notify_result;
}

int32_t inner_notify(int32_t* signal, PARTS_POP_WINFO, PARTS_POP_REQUEST*) {
  *signal = 38;  // the inner window's special return
  return 0;
}

int32_t outer_notify(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  PARTS_POP_REQUEST inner{};
  const int32_t code = C_parts_winadmin(g_inner_kind, 0, 0, 0, 0, &inner);
  EXPECT_EQ(PARTSC3.w[0], record.id) << "restored after the inner window";
  *signal = PARTS_POP_adminret_to_sig(code);
  return code == 0 ? 1 : 0;
}

void test_cleanup(PARTS_POP_WINFO, PARTS_POP_REQUEST*) { ++g_cleanups; }

// A global part (kind 11) of the current model: its header and the part element
// (type 2003, sub type 11) placing it.
bool global_part(int32_t part[2]) {
  const int32_t th[8] = {kq::parts::kPartHeaderType, 11, 1, 0, 0, 0, 0, 0};
  const double d[16] = {};
  int32_t scratch = 0, head[2] = {}, st = -1;
  C_mgcrt_stoelm(th, 16, d, &scratch, head, &st);
  if (st != 0) return false;
  int32_t words[12] = {};
  words[11] = head[1];
  const int32_t t[8] = {kq::parts::kPartElementType, 11, 1, 0, 0, 0, 0, 0};
  C_mgcrt_stoelm_l(t, 12, words, &scratch, part, &st);
  return st == 0;
}

class Administrator : public PartsWindows {
 protected:
  void SetUp() override {
    PartsWindows::SetUp();
    g_signal = 0;
    g_notify_result = 0;
    g_create_result = 1;
    g_cleanups = 0;
    g_seen_window = 0;
    g_inner_kind = 0;
    for (int32_t id : {67, 71, 72, 66}) PARTS_POP_install_handlers(id, {test_create, test_notify, test_cleanup});
  }
  static int32_t run(int32_t kind, PARTS_POP_REQUEST* req = nullptr) {
    PARTS_POP_REQUEST local{};
    return C_parts_winadmin(kind, 0, 0, 0, 0, req != nullptr ? req : &local);
  }
};

}  // namespace

TEST_F(Administrator, NotifySignalsBecomeAdministratorCodes) {
  struct Case {
    int32_t result, signal, code;
  } cases[] = {{1, 0, 0},     {1, 30, 0},   {0, 30, 3001}, {0, 0, 3003},   {0, 39, 3003}, {0, -1, 3003},
               {0, 1, 212},   {0, 3, 205},  {0, 31, 5},    {0, 32, 4},     {0, 33, 6},    {0, 36, 2},
               {0, 37, 1},    {0, 38, 3002}, {0, 34, 3003}, {0, 27, 3003}};
  for (const Case& c : cases) {
    g_notify_result = c.result;
    g_signal = c.signal;
    EXPECT_EQ(run(0x10001), c.code) << c.result << " " << c.signal;
  }
  // adminret_to_sig carries every code back.
  struct Back {
    int32_t code, signal;
  } back[] = {{0, 0},   {1, 37},  {2, 36},   {4, 32},   {5, 31}, {6, 33},
              {205, 3}, {212, 1}, {3001, 30}, {3002, 38}, {3, 34}, {3003, 34}};
  for (const Back& b : back) {
    EXPECT_EQ(PARTS_POP_adminret_to_sig(b.code), b.signal) << b.code;
    if (b.signal != 34 && b.code != 0) {
      EXPECT_EQ(PARTS_POP_sig_to_adminret(b.signal), b.code) << b.code;
    }
  }
}

TEST_F(Administrator, InnerResultsAreHandedUpAndWordZeroRestored) {
  PARTSC3.w[0] = 7;
  PARTS_POP_install_handlers(72, {test_create, inner_notify, nullptr});
  PARTS_POP_install_handlers(67, {test_create, outer_notify, nullptr});
  g_inner_kind = 0x400000;
  EXPECT_EQ(run(0x10001), 3002);
  EXPECT_EQ(PARTSC3.w[0], 7);
  g_inner_kind = 0x20000;  // the inner window fails: 3003, carried as signal 34
  EXPECT_EQ(run(0x10001), 3003);
  EXPECT_EQ(PARTSC3.w[0], 7);
  PARTS_POP_install_handlers(75, {test_create, test_notify, nullptr});
  g_notify_result = 1;
  g_inner_kind = 0x1000000;
  EXPECT_EQ(run(0x10001), 0);
  EXPECT_EQ(g_seen_window, 75);
  EXPECT_EQ(PARTSC3.w[0], 7);
}

TEST_F(Administrator, AnUnknownKindMakesNoWindow) {
  PARTSC3.w[0] = 5;
  for (int32_t kind : {0x20000, 0x800001, 0, 0x8}) {
    kq_trace_clear();
    EXPECT_EQ(run(kind), 3003) << kind;
    EXPECT_TRUE(traced("pop").empty()) << kind;
    EXPECT_EQ(PARTSC3.w[0], 5);
  }
  // Every window the kinds reach has built-in handlers: one whose create handler is
  // missing (a notify alone installed) ends with 3003 at its create step.
  PARTS_POP_install_handlers(73, {nullptr, test_notify, nullptr});
  EXPECT_EQ(run(0x40008), 3003);
  EXPECT_EQ(traced("pop"), (std::vector<std::string>{"pop make 73", "pop window-label 73 \"DRAWING\"", "pop close 73"}));
}

TEST_F(Administrator, EachFailingStepGivesFailureWithExactlyItsCalls) {
  g_notify_result = 1;
  struct Case {
    int32_t kind;
    const char* fail;  // the function that fails, null: the create handler refuses
    int32_t cleanups;
    std::vector<std::string> lines;
  } cases[] = {
      {0x10001, "DLM_pop_MakeWindow", 0, {"pop failed DLM_pop_MakeWindow(67)"}},
      {0x10001, "DLM_pop_SetWindowLabel", 0, {"pop make 67", "pop failed DLM_pop_SetWindowLabel(67)", "pop close 67"}},
      {0x10001, nullptr, 0, {"pop make 67", "pop window-label 67 \"TREE\"", "pop close 67"}},
      {0x10001, "DLM_pop_DisplayWindow", 1,
       {"pop make 67", "pop window-label 67 \"TREE\"", "pop failed DLM_pop_DisplayWindow(67)", "pop close 67"}},
      {0x40001, "C_dwgut_DisplayWindow", 1, {"pop make 71", "pop window-label 71 \"DRAWING\"", "pop close 71"}},
      {0x40001, "DLM_pop_DisplayWindow", 1,
       {"pop make 71", "pop window-label 71 \"DRAWING\"", "pop failed DLM_pop_DisplayWindow(71)", "pop close 71"}},
  };
  for (const Case& c : cases) {
    kq_trace_clear();
    g_cleanups = 0;
    g_create_result = c.fail == nullptr ? 0 : 1;
    if (c.fail != nullptr) kq_fail_next(c.fail, 0);
    EXPECT_EQ(run(c.kind), 3003) << (c.fail ? c.fail : "create");
    EXPECT_EQ(traced("pop"), c.lines) << (c.fail ? c.fail : "create");
    EXPECT_EQ(g_cleanups, c.cleanups) << (c.fail ? c.fail : "create");
    EXPECT_EQ(kq_fail_pending(), 0);
  }
  // The window starts again from the catalogue afterwards, and a good run is mapped.
  g_create_result = 1;
  kq_trace_clear();
  EXPECT_EQ(run(0x10001), 0);
  EXPECT_EQ(traced("pop"), (std::vector<std::string>{"pop make 67", "pop window-label 67 \"TREE\"",
                                                      "pop show 67 \"TREE\"", "pop close 67"}));
  PARTS_POP_WINFO r;
  int32_t st = 0;
  PARTS_POP_is_winfo(&r, &st, 67);
  EXPECT_EQ(r.flags & kMapped, kMapped);
}

TEST_F(Administrator, AFailingCloseFailsAGoodWindowOnly) {
  g_notify_result = 1;
  kq_fail_next("DLM_pop_CloseWindow", 0);
  EXPECT_EQ(run(0x10001), 3003);
  ASSERT_EQ(DLM_pop_CloseWindow(67), 0);  // the window the failed close left
  g_notify_result = 0;
  g_signal = 30;
  kq_fail_next("DLM_pop_CloseWindow", 0);
  EXPECT_EQ(run(0x10001), 3001);
  DLM_pop_CloseWindow(67);
}

TEST_F(Administrator, DescriptionWindowSwapsLibraryRecordsAndRestoresThem) {
  g_notify_result = 1;
  for (int i = 0; i < 784; ++i) {
    PARTSLIB.b[56 + i] = static_cast<unsigned char>(i);
    PARTSLIB.b[840 + i] = static_cast<unsigned char>(255 - i % 200);
  }
  set_word(PARTSLIB.b, 56 + 60, 4);
  set_word(PARTSLIB.b, 840 + 60, 6);
  unsigned char before[1568];
  std::memcpy(before, PARTSLIB.b + 56, sizeof before);
  // A global part element (type 2003, sub type 11) whose library is registered.
  const int32_t model = C_mltmi_miopen(1 << 14, 1 << 16);
  ASSERT_GT(model, 0);
  C_mltmi_micrnt(model);
  const int32_t top[2] = {model, 0};
  C_mecrt_ststoelm(top);
  int32_t part[2] = {};
  ASSERT_TRUE(global_part(part));
  unsigned char lib[784];
  std::memset(lib, 0x5A, sizeof lib);
  set_word(lib, 60, 9);
  // The part names its library ("ZZZZZZZZ", the record's first 8 bytes), registered
  // with the parts catalogue; the account may list.
  kq_parts2_libraries_reset();
  kq_parts2_add_library(lib);
  ASSERT_EQ(C_parts_stlibnam(part, reinterpret_cast<const char*>(lib)), 0);
  const int32_t list_right = 0;
  kq_drm_logon(&list_right, 1);

  PARTS_POP_REQUEST req{};
  req.w[1] = part[0];
  req.w[2] = part[1];
  EXPECT_EQ(run(0x80001, &req), 0);
  EXPECT_EQ(std::memcmp(g_seen_records[0], lib, 784), 0) << "the part's library in record 1";
  EXPECT_EQ(std::memcmp(g_seen_records[1], lib, 784), 0) << "and in record 2";
  EXPECT_EQ(std::memcmp(PARTSLIB.b + 56, before, sizeof before), 0) << "records 1 and 2 as they were";
  // Not a part: record 2 is copied into record 1 for the window.
  PARTS_POP_REQUEST none{};
  EXPECT_EQ(run(0x80001, &none), 0);
  EXPECT_EQ(std::memcmp(g_seen_records[0], before + 784, 784), 0);
  EXPECT_EQ(std::memcmp(PARTSLIB.b + 56, before, sizeof before), 0);
  // A failing window restores them too.
  kq_fail_next("DLM_pop_MakeWindow", 0);
  EXPECT_EQ(run(0x80001, &req), 3003);
  EXPECT_EQ(std::memcmp(PARTSLIB.b + 56, before, sizeof before), 0);
  const int32_t none_top[2] = {0, 0};
  C_mecrt_ststoelm(none_top);
  kq_parts2_libraries_reset();
  kq_drm_logon(nullptr, 0);
  C_mltmi_miclos(model);
}

TEST_F(Administrator, CaretRunsTakeTheInsertsInOrder) {
  using Slots = PARTS_POP_SLOT[3];
  struct Case {
    const char* text;
    int32_t count;
    std::vector<std::string> inserts;
    const char* out;
  } cases[] = {
      {"[^^^^]", 1, {"AB"}, "[AB  ]"},
      {"[^^^^]", 0, {"AB"}, "[^^^^]"},
      {"[^^^^]", 1, {"ABCDE"}, "[ABCD]"},
      {"^^ and ^^^ and ^", 2, {"X", "YYYY"}, "X  and YYY and ^"},
      {"^^ and ^^", 3, {"", "Z", "Q"}, "   and Z "},
      {"\x81^^^", 1, {"AB"}, "\x81^AB"},                      // a trail byte '^' is no run
      {"[^^^]", 1, {"A\x82\xA0\x82\xA2"}, "[A\x82\xA0]"},     // a whole double-byte character
      {"[^^]", 1, {"A\x82\xA0"}, "[A ]"},                     // and one that does not fit
  };
  for (const Case& c : cases) {
    Slots slots = {};
    for (std::size_t i = 0; i < c.inserts.size(); ++i) std::strncpy(slots[i], c.inserts[i].c_str(), 31);
    char buf[513];
    std::strcpy(buf, c.text);
    PARTS_POP_insert_runs(buf, c.count, slots);
    EXPECT_STREQ(buf, c.out) << c.text;
  }
  // A slot without its NUL is read to its 32 bytes only.
  Slots full;
  std::memset(full, 'Y', sizeof full);
  std::memset(full[0], 'X', 32);
  char buf[513];
  std::string forty(40, '^');
  std::strcpy(buf, forty.c_str());
  PARTS_POP_insert_runs(buf, 1, full);
  EXPECT_EQ(std::string(buf), std::string(32, 'X') + std::string(8, ' '));
}

TEST_F(Administrator, SetMessageLabelsTheObjectWithTheFilledText) {
  ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
  PARTS_POP_SLOT slots[1] = {"12"};
  int32_t signal = -1;
  EXPECT_EQ(*PARTS_POP_set_message(&signal, 67, 1, 0x32000140u, 1, slots), 0);
  EXPECT_GE(kq_trace_find("pop label 67/1 \"12   parts found\"", 0), 0);
  kq_fail_next("DLM_pop_SetLabel", 0);
  EXPECT_EQ(*PARTS_POP_set_message(&signal, 67, 1, 0x32000140u, 1, slots), 27);
  const int32_t objects[2] = {1, 3};
  PARTS_POP_clear_message(67, 2, objects);
  EXPECT_GE(kq_trace_find("pop label 67/3 \" \"", 0), 0);
  DLM_pop_CloseWindow(67);
}

// The library of a global part is the registered library of the name its library-name
// record holds; with a store open, the store's row of that name (a damaged row is
// refused and nothing copied).
TEST_F(Administrator, TheLibraryOfAGlobalPartIsTheStoresRowOfItsName) {
  kqtest::DmStore store;
  ASSERT_TRUE(store.open());
  const int32_t list_right = 0;
  kq_drm_logon(&list_right, 1);
  const int32_t model = C_mltmi_miopen(1 << 14, 1 << 16);
  ASSERT_GT(model, 0);
  C_mltmi_micrnt(model);
  const int32_t top[2] = {model, 0};
  C_mecrt_ststoelm(top);
  int32_t part[2] = {};
  ASSERT_TRUE(global_part(part));
  unsigned char lib[784];
  std::memset(lib, ' ', sizeof lib);
  std::memcpy(lib, "STD", 3);
  EXPECT_EQ(kq_parts2_add_library(lib), 1);
  EXPECT_EQ(store.query("SELECT count(*) FROM parts_libraries"), "1");
  unsigned char got[784];
  std::memset(got, 0xEE, sizeof got);
  EXPECT_EQ(C_parts_srlibdt(part, got), 1) << "the part names no library yet";
  ASSERT_EQ(C_parts_stlibnam(part, "OTHER   "), 0);
  EXPECT_EQ(C_parts_srlibdt(part, got), 1) << "no library of its name";
  ASSERT_EQ(C_parts_stlibnam(part, "STD     "), 0);
  ASSERT_EQ(C_parts_srlibdt(part, got), 0);
  EXPECT_EQ(std::memcmp(got, lib, 784), 0);
  kq_drm_logon(nullptr, 0);
  std::memset(got, 0xEE, sizeof got);
  EXPECT_EQ(C_parts_srlibdt(part, got), KQ_PARTS2_NO_RIGHT);
  kq_drm_logon(&list_right, 1);
  store.exec("UPDATE parts_libraries SET record = zeroblob(783)");
  EXPECT_EQ(C_parts_srlibdt(part, got), KQ_PARTS2_BAD_ROW);
  EXPECT_EQ(got[0], 0xEE) << "nothing copied";
  const int32_t none_top[2] = {0, 0};
  C_mecrt_ststoelm(none_top);
  kq_drm_logon(nullptr, 0);
  C_mltmi_miclos(model);
}
