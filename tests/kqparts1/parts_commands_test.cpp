// The parts shell: the entry and its refusal, the root and parts menus with the menu
// cycle, greying, part activation by key-in and pick, create with the base point, the
// YES withdrawal, the comma-field readers, the id check's shared-copy rule and the
// suspension kept across the host's loop.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_commands.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqut_parts.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/drawing_utils.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"
#include "platform/dialogue/popup.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/commands/global_parts.h"
#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts::cmd;

namespace {

class PartsShell : public PartStructTest {
 protected:
  void SetUp() override {
    PartStructTest::SetUp();
    kq_dialogue_reset();
    kq_parts_commands_reset();
    kq_parts2_mode_reset();
    kq_parts2_libraries_reset();
    kq_nls_set_lang(0);
    kq_flut_set_cfgsys(0);
    kq_flut_set_wild(nullptr, nullptr);
    C_sgldbl_chgmdtyp(3);
    PARTSCOM.w[0] = 0;
    PARTSCOM.b[kq::parts::kPartsComSeparator] = '.';
    PARTSSYS.w[0] = 0;
    view_with_nested_parts();
  }
  void TearDown() override {
    kq_parts2_mode_reset();
    C_sgldbl_chgmdtyp(3);
    PartStructTest::TearDown();
  }
  static void push(int32_t kind, const char* text = "", int32_t field = 0, int32_t item = 0, int32_t menu = 0) {
    kq_attention a{};
    a.kind = kind;
    a.object = field;
    a.number = item;
    a.menu = menu;
    std::snprintf(a.text, sizeof a.text, "%s", text);
    kq_attn_push(&a);
  }
  static void key(const char* t) { push(KQ_ATTN_KEYIN, t); }
  static void menu(int32_t m, int32_t f, int32_t i) { push(KQ_ATTN_MENU, "", f, i, m); }
  static void yes() { push(KQ_ATTN_YES); }
  static void point(double x, double y) {
    kq_attention a{};
    a.kind = KQ_ATTN_POINT;
    a.x = x, a.y = y;
    kq_attn_push(&a);
  }
  static void pick(const El& e) {
    kq_attention a{};
    a.kind = KQ_ATTN_PICK;
    a.model = e.m, a.element = e.p;
    kq_attn_push(&a);
  }
  static bool traced(const char* text) { return kq_trace_find(text, 0) >= 0; }
  void set_axis(double scale, double degrees) {
    int32_t buf[12] = {};
    C_meoper_ptrax(11, buf);
    const double axis[5] = {0, 0, std::cos(degrees / 57.29577951308232), std::sin(degrees / 57.29577951308232),
                            scale};
    std::memcpy(buf + 2, axis, sizeof axis);
    C_meoper_ptrax(13, buf);
  }
  int32_t local_parts() {
    int32_t local = 0, g = 0, lp = 0, gp = 0, r = 0, any = 0;
    C_parts_ckpexist(m_, &local, &g, &lp, &gp, &r, &any);
    return local;
  }
  int32_t info_word(int32_t w) {
    int32_t record[16] = {}, st = 1;
    C_cel_gtavinf(1, V.p, record, &st);
    return st == 0 ? record[w] : -1;
  }
};

TEST_F(PartsShell, ModelTypeOtherThanThreeIsRefusedAndTheBlocksClosed) {
  C_sgldbl_chgmdtyp(2);
  EXPECT_EQ(C_parts_mainpa(), 1);
  EXPECT_TRUE(traced("msg 25/436"));
  EXPECT_TRUE(traced("mask 0x200000") || traced("attn 6 (queue empty)"));
  EXPECT_FALSE(traced("menu current 1"));
  EXPECT_EQ(kq_dlg_block_depth(0), 0);
  EXPECT_EQ(kq_dlg_block_depth(1), 0);
  EXPECT_EQ(kq_dlg_block_opens(0), 1);
  EXPECT_EQ(kq_dlg_block_closes(1), 1);
}

TEST_F(PartsShell, KeyedIdAtTheRootActivatesThePartAndNumbersItsNest) {
  key("P1.A");
  EXPECT_EQ(C_parts_mainpa(), 1);
  int32_t active[2] = {0, 0};
  C_parts_gtactpa(active);
  EXPECT_EQ(active[1], A.e.p);
  EXPECT_EQ(info_word(1) & 1, 1);
  EXPECT_EQ(info_word(2), A.e.p);
  EXPECT_EQ(C_parts_getphend(A.h.ep()), 1);
  EXPECT_EQ(C_parts_getphend(A1.h.ep()), 2);
  EXPECT_EQ(MODEL.w[27], A.h.p);
  EXPECT_EQ(C_parts_ckpartmd(1, m_), 1);
  EXPECT_EQ(C_parts_gtmodelm(), 0) << "switches restored";
  EXPECT_EQ(C_parts_gtpckelm(), 0);
  EXPECT_EQ(kq_dlg_block_depth(0), 0);
  // Leaving part mode with field 24 and YES.
  menu(1, 24, 1);
  yes();
  EXPECT_EQ(C_parts_mainpa(), 1);
  C_parts_gtactpa(active);
  EXPECT_EQ(active[1], 0);
  EXPECT_EQ(C_parts_ckpartmd(2, m_), 0);
  EXPECT_EQ(info_word(1) & 1, 0);
}

// Activation statuses by mode: a hidden-only match gives 15 (mode 1) and 28 (mode 2),
// the part itself in mode 4; an id nobody carries gives 14.
TEST_F(PartsShell, ActivationStatusesByMode) {
  C_mgrpl_setshob(0, A1.e.ep());
  struct Case {
    const char* text;
    int32_t mode, status;
  } cases[] = {{"P1.B", 1, 15}, {"P1.B", 2, 28}, {"P1.B", 4, 0}, {"ZZ.9", 1, 14}, {"", 1, 2}, {"P1.A", 9, 10}};
  for (const Case& c : cases) {
    key(c.text);
    int32_t record[4];
    DLM_attn_attn(4, record);
    int32_t out[2] = {7, 7};
    EXPECT_EQ(C_parts_partact(3, c.mode, out), c.status) << c.text << " mode " << c.mode;
    if (c.status == 0) {
      EXPECT_EQ(out[1], A1.e.p);
    }
  }
  // A pick of an element outside any part gives 25; a picked part element in mode 1 16.
  El loose = container(1);
  pick(loose);
  int32_t record[4];
  DLM_attn_attn(1, record);
  int32_t out[2] = {0, 0};
  EXPECT_EQ(C_parts_partact(1, 1, out), 25);
}

// Create at axis scale 2 and 90 degrees with "1.5,10" and the point (10, 20): the
// placement (10, 20, cos 100, sin 100, 3) in the part element and its frame element.
TEST_F(PartsShell, CreateWritesThePlacementComposedWithTheAxis) {
  set_axis(2.0, 90.0);
  menu(1, 1, 1);
  menu(2, 1, 1);
  key("N.1");
  yes();
  key("1.5,10");
  point(10, 20);
  // the final prompt: a function key keeps the part
  EXPECT_EQ(C_parts_mainpa(), 1);
  PartsPartId id{};
  std::memset(id.number, ' ', 16);
  std::memset(id.sub, ' ', 4);
  id.number[0] = 'N';
  id.sub[0] = '1';
  id.number_length = 16;
  id.sub_length = 4;
  El made;
  ASSERT_EQ(C_parts_gtsameid(3, 1, &id, "        ", made.ep()), 0);
  ASSERT_NE(made.p, 0);
  double p[5] = {};
  C_mgqry_retrve(made.ep(), 5, 0, p);
  const double c100 = -0.17364817766693033, s100 = 0.98480775301220802;  // python3 math.cos/sin(radians(100))
  EXPECT_DOUBLE_EQ(p[0], 10);
  EXPECT_DOUBLE_EQ(p[1], 20);
  EXPECT_NEAR(p[2], c100, 1e-12);
  EXPECT_NEAR(p[3], s100, 1e-12);
  EXPECT_NEAR(p[4], 3.0, 1e-12);
  const int32_t header[2] = {made.m, C_meqry_getpahdr(made.ep())};
  int32_t frame[2] = {made.m, 0};
  C_mgqry_retrve_l(header, 1, 29, &frame[1]);
  ASSERT_NE(frame[1], 0);
  double f[5] = {};
  C_mgqry_retrve(frame, 5, 0, f);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(f[i], p[i], 1e-12) << i;
  EXPECT_EQ(kq_dlg_block_depth(0), 0);
}

TEST_F(PartsShell, YesAtTheFinalPromptWithdrawsTheNewPartAndAHalfMadePartIsErased) {
  const int32_t before = local_parts();
  menu(1, 1, 1);
  menu(2, 1, 1);
  key("N.2");
  point(1, 2);
  yes();  // withdraw
  key("N.3");  // the next new part gets an id, then the end key leaves it half made
  EXPECT_EQ(C_parts_mainpa(), 1);
  EXPECT_TRUE(traced("msg 7/327"));
  EXPECT_EQ(local_parts(), before);
}

// A menu-1 pick inside create unwinds to the root, which runs it (rebuild here: the
// drawing holds no global part, so the rebuild menu ends at once with 28).
TEST_F(PartsShell, AMenuPickOfTheRootInsideCreateUnwindsToTheRoot) {
  menu(1, 1, 1);
  menu(2, 1, 1);
  menu(1, 1, 3);
  EXPECT_EQ(C_parts_mainpa(), 1);
  const int32_t create = kq_trace_find("parts create: 5", 0);
  ASSERT_GE(create, 0);
  EXPECT_GE(kq_trace_find("parts rebuild: 28", create), 0);
}

TEST_F(PartsShell, GreyingFollowsTheState) {
  PARTSSYS.w[0] = 0x40;
  C_parts_dsblmenu(1);
  EXPECT_EQ(kq_menu_item_enabled(1, 1, 2), 1) << "export: parts and the global library";
  EXPECT_EQ(kq_menu_item_enabled(1, 1, 3), 1);
  EXPECT_EQ(kq_menu_item_enabled(1, 24, 1), 0);
  kq_flut_set_cfgsys(1);
  C_parts_dsblmenu(1);
  EXPECT_EQ(kq_menu_item_enabled(1, 1, 2), 0) << "OS-file configuration keeps export grey";
  kq_flut_set_cfgsys(0);
  // A model without parts.
  C_parts_erasepa(1, A.e.ep());
  kq_trace_clear();
  C_parts_dsblmenu(0);
  EXPECT_EQ(kq_menu_item_enabled(1, 1, 2), 0);
  EXPECT_EQ(kq_menu_item_enabled(1, 1, 3), 0);
  EXPECT_TRUE(traced("menu-bar items 0x80 greyed"));
  EXPECT_EQ(kq_menu_item_enabled(7, 2, 2), 0);
}

TEST_F(PartsShell, WildcardPatternsAndTheLogonReset) {
  struct Case {
    int32_t cfg, osfile;
    const char* pattern;
  } cases[] = {{0, 0, "*,*"}, {1, 1, "*"}, {1, 0, "*,*"}};
  for (const Case& c : cases) {
    kq_parts_commands_reset();
    kq_flut_set_cfgsys(c.cfg);
    PARTSCOM.w[0] = c.osfile;
    kq_dialogue_reset();
    C_parts_mainpa();
    char rec[256] = {};
    if (c.cfg != 0 && c.osfile != 0) C_flut_wildrtrv_os(6, rec);
    else C_flut_wildrtrv(6, rec);
    EXPECT_STREQ(IDM_idm_idmmodel_getModelnameS(rec), c.pattern) << c.cfg << c.osfile;
  }
  kq_flut_set_cfgsys(0);
  PARTSCOM.w[0] = 0;
  // A new logon resets the import scale; the same logon keeps it.
  double scale = 2.5;
  C_parts_paglval(21, 11, &scale);
  C_parts_mainpa();
  C_parts_paglval(31, 11, &scale);
  EXPECT_DOUBLE_EQ(scale, 2.5);
  KQFILE.stamp += 1;
  C_parts_mainpa();
  C_parts_paglval(31, 11, &scale);
  EXPECT_DOUBLE_EQ(scale, 1.0);
  // A wildcard record that cannot be read: 212, no root menu.
  KQFILE.stamp += 1;
  kq_trace_clear();
  kq_fail_next("C_flut_wildrtrv", 1);
  EXPECT_EQ(C_parts_mainpa(), 1);
  EXPECT_FALSE(traced("menu current 1"));
  EXPECT_EQ(kq_dlg_block_depth(1), 0);
}

TEST_F(PartsShell, CommaFieldsOfTheScaleAndAngleKeyIn) {
  struct Case {
    const char* text;
    int32_t p1, p2, p3;
    double v1, v2, v3;
  } cases[] = {
      {",5", 0, 1, 0, -1, 5, -1},   {"5", 1, 0, 0, 5, -1, -1},      {"1,,3", 1, 0, 1, 1, -1, 3},
      {",,,", 0, 0, 0, -1, -1, -1}, {"1.5,10", 1, 1, 0, 1.5, 10, -1}, {"abc", 0, 0, 0, -1, -1, -1},
      {"2,x", 1, 0, 0, 2, -1, -1},
  };
  for (const Case& c : cases) {
    key(c.text);
    int32_t record[4];
    DLM_attn_attn(4, record);
    int32_t p1 = 9, p2 = 9, p3 = 9;
    double v1 = -1, v2 = -1, v3 = -1;
    C_parts_sclanght(&p1, &p2, &p3, &v1, &v2, &v3);
    EXPECT_EQ(p1, c.p1) << c.text;
    EXPECT_EQ(p2, c.p2) << c.text;
    EXPECT_EQ(p3, c.p3) << c.text;
    EXPECT_DOUBLE_EQ(v1, c.v1) << c.text;
    EXPECT_DOUBLE_EQ(v2, c.v2) << c.text;
    EXPECT_DOUBLE_EQ(v3, c.v3) << c.text;
  }
  // The reader itself: fields by position, an empty field keeps the caller's value.
  struct Read {
    const char* text;
    int32_t count;
    double a, b, c;
  } reads[] = {{",5", 2, 7, 5, 7}, {"1,,3", 3, 1, 7, 3}, {"4 5", 2, 4, 5, 7}, {"none", 0, 7, 7, 7}};
  for (const Read& r : reads) {
    key(r.text);
    int32_t record[4];
    DLM_attn_attn(4, record);
    double v[3] = {7, 7, 7};
    int32_t count = -1;
    DLM_attn_keydbl(3, &count, v);
    EXPECT_EQ(count, r.count) << r.text;
    EXPECT_DOUBLE_EQ(v[0], r.a) << r.text;
    EXPECT_DOUBLE_EQ(v[1], r.b) << r.text;
    EXPECT_DOUBLE_EQ(v[2], r.c) << r.text;
  }
}

TEST_F(PartsShell, ScaleLimitOfTheScaleAndAngleStep) {
  struct Case {
    const char* text;
    bool refused;
  } cases[] = {{"0.0005", true}, {"0.001", false}, {"0,5", true}, {"3", false}};
  for (const Case& c : cases) {
    double one = 1.0;
    C_parts_paglval(21, 11, &one);
    kq_trace_clear();
    key(c.text);
    uint32_t message = 0;
    EXPECT_EQ(C_parts_mnpivot_sclang(2, &message), c.refused ? 6 : 0) << c.text;
    EXPECT_EQ(traced("msg 7/86"), c.refused) << c.text;
    double scale = 0;
    C_parts_paglval(31, 11, &scale);
    EXPECT_DOUBLE_EQ(scale, c.refused ? 1.0 : std::atof(c.text)) << c.text;
  }
}

// The id check accepts an id carried only by the copies of one shared part and refuses
// it once a further part element carries it.
TEST_F(PartsShell, IdCheckSharedCopyRule) {
  Part B = part(10, V, 5);
  set_id(B, "P1", "A");
  ASSERT_EQ(C_parts_adshared(A.e.ep(), B.e.ep()), 0);
  PartsPartId old_id{};
  C_parts_gtpartid(3, A.e.ep(), &old_id);
  PartsPartId fresh = old_id;
  uint32_t message = 0;
  EXPECT_EQ(C_parts_procid(A.e.ep(), old_id, &fresh, &message), 0);
  Part C = part(10, V, 6);
  set_id(C, "P1", "A");
  kq_trace_clear();
  fresh = old_id;
  EXPECT_EQ(C_parts_procid(A.e.ep(), old_id, &fresh, &message), 6) << "refused, then the end key";
  EXPECT_TRUE(traced("msg 7/325"));
  // A blank id is refused with 310; re-keying a free id is checked again and taken.
  PartsPartId blank{};
  std::memset(blank.number, ' ', 16);
  std::memset(blank.sub, ' ', 4);
  kq_trace_clear();
  key("FREE.1");
  EXPECT_EQ(C_parts_procid(A1.e.ep(), old_id, &blank, &message), 0);
  EXPECT_TRUE(traced("msg 7/310"));
  EXPECT_EQ(std::memcmp(blank.number, "FREE", 4), 0);
}

TEST_F(PartsShell, ImportConditionsStep) {
  struct Case {
    const char* text;  // "" for YES
    int32_t zshown, result, impmod;
    double scale, angle, third;
  } cases[] = {
      {"D", 1, 0, 1, 2.5, 30, 4},      {"2", 1, 0, 0, 2, 30, 4},       {"1.5", 0, 0, 0, 1.5, 30, 4},
      {"1,45,7", 0, 0, 0, 1, 45, 4},   {"1,45,7", 1, 0, 0, 1, 45, 7},  {"", 1, 0, 0, 1, 0, 0},
      {"0.0005", 1, 6, 0, 2.5, 30, 4},
  };
  for (const Case& c : cases) {
    const double s = 2.5, a = 30, z = 4;
    C_parts_paglval(21, 11, const_cast<double*>(&s));
    C_parts_paglval(21, 12, const_cast<double*>(&a));
    C_parts_paglval(21, 13, const_cast<double*>(&z));
    C_parts_stimpmod(0);
    if (*c.text != 0) key(c.text);
    else yes();
    uint32_t message = 0;
    EXPECT_EQ(C_parts_mncond(2, 3, 0, c.zshown, 0, 0, 0, &message), c.result) << c.text;
    EXPECT_EQ(C_parts_gtimpmod(), c.impmod) << c.text;
    double v[3] = {};
    for (int i = 0; i < 3; ++i) C_parts_paglval(31, 11 + i, &v[i]);
    EXPECT_DOUBLE_EQ(v[0], c.scale) << c.text;
    EXPECT_DOUBLE_EQ(v[1], c.angle) << c.text;
    EXPECT_DOUBLE_EQ(v[2], c.third) << c.text;
  }
}

// Placement: the keyed point is taken in the current axis; import mode 0 composes the
// axis with the conditions, import mode 1 keeps the source's scale and angle; in mode
// 2 YES marks the copy placed last, which the step erases.
TEST_F(PartsShell, PlacementStepComposesTheAxisWithTheConditions) {
  set_axis(2.0, 90.0);
  const double s = 1.5, a = 10;
  C_parts_paglval(21, 11, const_cast<double*>(&s));
  C_parts_paglval(21, 12, const_cast<double*>(&a));
  const double src[5] = {0, 0, std::cos(0.5), std::sin(0.5), 4};
  C_mgrpl_replce(A.e.ep(), 5, 0, src);
  struct Case {
    int32_t impmod;
    double cos_, sin_, scale;
  } cases[] = {{0, -0.17364817766693033, 0.98480775301220802, 3.0}, {1, std::cos(0.5), std::sin(0.5), 4.0}};
  for (const Case& c : cases) {
    C_parts_stimpmod(c.impmod);
    key("3,4");
    uint32_t message = 0;
    PartsPartId id{};
    int32_t csw = -1, zgiven = -1;
    double z = -1, placement[5] = {};
    EXPECT_EQ(C_parts_defzaxis(1, 0, A.e.ep(), &message, &id, &csw, &z, placement, &zgiven), 0);
    EXPECT_NEAR(placement[0], -4 * 2.0, 1e-9) << "axis x = model y, scale 2";  // (3,4) rotated 90, scaled 2
    EXPECT_NEAR(placement[1], 3 * 2.0, 1e-9);
    EXPECT_NEAR(placement[2], c.cos_, 1e-12);
    EXPECT_NEAR(placement[3], c.sin_, 1e-12);
    EXPECT_NEAR(placement[4], c.scale, 1e-12);
    EXPECT_EQ(zgiven, 0);
  }
  C_parts_stimpmod(0);
  El copy = container(1);
  yes();
  point(5, 6);
  uint32_t message = 0;
  PartsPartId id{};
  int32_t csw = 0, zgiven = 0;
  double z = 0, placement[5] = {};
  EXPECT_EQ(C_parts_defzaxis(2, 0, copy.ep(), &message, &id, &csw, &z, placement, &zgiven), 0);
  EXPECT_DOUBLE_EQ(placement[0], 5);
  EXPECT_FALSE(live(copy)) << "the marked copy is erased";
}

// Bad input: keyed ids too long (43 characters), with two separators or empty; erased
// and foreign pointers to the activation. Each gives a status and changes nothing.
TEST_F(PartsShell, BadIdsAndPointersGiveAStatusAndWriteNothing) {
  const std::string long_id(43, 'A');
  for (const char* text : {long_id.c_str(), "A.B.C", "   "}) {
    key(text);
    int32_t record[4];
    DLM_attn_attn(4, record);
    int32_t out[2] = {0, 0};
    const int32_t st = C_parts_partact(3, 1, out);
    EXPECT_TRUE(st == 2 || st == 14) << text << " -> " << st;
  }
  El line = container(1);
  El gone = part(10, V, 9).e;
  erase_part(gone.ep());
  ASSERT_FALSE(live(gone));
  for (El* e : {&line, &gone}) {
    int32_t pe[2] = {e->m, e->p};
    EXPECT_NE(C_parts_stactive(1, pe), 0);
  }
  EXPECT_EQ(C_parts_stactive(1, nullptr), 10);
  EXPECT_EQ(info_word(1), -1) << "no information record written";
  EXPECT_EQ(kq_parts2_partsm(), 0);
}

// A double-byte id is offered for editing in Japanese only; the Japanese key-in bit is
// added to key-in masks in Japanese only.
TEST_F(PartsShell, JapaneseKeyInMaskAndIdOffer) {
  EXPECT_EQ(C_parts_paatnkey(5), 5);
  kq_nls_set_lang(1);
  EXPECT_EQ(C_parts_paatnkey(5), 0x10005);
  EXPECT_EQ(C_parts_paatnkey(8), 8);
  kq_nls_set_lang(0);
  const char kanji[] = "\x88\x9f";  // one double-byte character
  Part J = part(10, V, 8);
  set_id(J, kanji, "1");
  for (int32_t lang : {0, 1}) {
    kq_nls_set_lang(lang);
    kq_trace_clear();
    uint32_t message = 0;
    int32_t pe[2] = {J.e.m, J.e.p};
    C_parts_mnid(3, 1, pe, &message);  // the end key: nothing written
    EXPECT_EQ(traced("edit text"), lang == 1) << lang;
  }
  kq_nls_set_lang(0);
  kq_trace_clear();
  uint32_t message = 0;
  int32_t pe[2] = {A.e.m, A.e.p};
  C_parts_mnid(3, 1, pe, &message);
  EXPECT_TRUE(traced("edit text \"P1.A\""));
}

// A part that cannot be made ends create with the model-write failure dialog and
// leaves nothing behind.
TEST_F(PartsShell, CreateInAFullModelShowsTheWriteFailureAndLeavesNothing) {
  const int32_t before = local_parts();
  MODEL.w[18] = MODEL.w[4];  // no room for another header record
  MODEL.w[19] = MODEL.w[5];
  menu(1, 1, 1);
  menu(2, 1, 1);
  EXPECT_EQ(C_parts_mainpa(), 1);
  EXPECT_TRUE(traced("parts create: 6"));
  EXPECT_TRUE(traced("dialog"));
  MODEL.w[18] = MODEL.w[19] = kLimit;
  EXPECT_EQ(local_parts(), before);
  expect_store_ok(m_);
}

// The active-part menu's steps: up from a top part shows 40, next among one sibling
// shows 42; activating another part erases an empty active part; re-activating the
// active part keeps it.
TEST_F(PartsShell, StepsAndTheEmptyOldPart) {
  struct Step {
    int32_t item;
    const char* message;
    int32_t active;  // 0 A, 1 A1
  } steps[] = {{2, "msg 7/40", 0}, {3, nullptr, 1}, {4, "msg 7/42", 1}, {1, nullptr, 0}};
  key("P1.A");
  for (const Step& st : steps) menu(5, 2, st.item);
  uint32_t message = 0;
  kq_trace_clear();
  EXPECT_EQ(C_parts_mnactive(&message), 6);
  int32_t from = 0;
  for (const Step& st : steps)
    if (st.message != nullptr) {
      from = kq_trace_find(st.message, from);
      EXPECT_GE(from, 0) << st.message;
    }
  int32_t active[2];
  C_parts_gtactpa(active);
  EXPECT_EQ(active[1], A.e.p);
  // Re-activation keeps the part; an empty active part is erased when another is made active.
  int32_t pe[2] = {A.e.m, A.e.p};
  EXPECT_EQ(C_parts_stactive(1, pe), 0);
  EXPECT_TRUE(live(A.e));
  Part E = part(10, V, 7);
  int32_t pe_e[2] = {E.e.m, E.e.p};
  ASSERT_EQ(C_parts_stactive(1, pe_e), 0);
  EXPECT_EQ(C_parts_stactive(1, pe), 0);
  EXPECT_FALSE(live(E.e)) << "the empty part left is erased";
  EXPECT_TRUE(live(A.e));
  expect_store_ok(m_);
}

// The tree step gives menu-bar item 32 and the calling item back on every way out;
// menu-bar option 38 out of part mode and option 39 show nothing.
TEST_F(PartsShell, TreeStepAndMenuBarOptions) {
  uint32_t message = 0;
  int32_t pe[2] = {A.e.m, A.e.p};
  kq_trace_clear();
  C_parts_mntree(1, 1, 3, 1, &message, pe);
  const int32_t grey = kq_trace_find("menu 32 enable=0", 0);
  ASSERT_GE(grey, 0);
  EXPECT_GE(kq_trace_find("menu 32 enable=1", grey), 0);
  EXPECT_GE(kq_trace_find("enable -1 field 3 item 1", grey), 0);
  EXPECT_EQ(pe[1], A.e.p) << "no choice: the part stays";
  kq_trace_clear();
  EXPECT_EQ(C_parts_mbchoose(39), 0);
  EXPECT_EQ(kq_mbar_pending(), 0);
  EXPECT_EQ(C_parts_mbchoose(38), 0);
  EXPECT_EQ(kq_mbar_run_events(), 1);
  EXPECT_FALSE(traced("dialog")) << "leaving out of part mode shows nothing";
  // A step chosen on the menu bar runs from the host's loop; the part it found is
  // activated there only while it is still that part.
  EXPECT_EQ(C_parts_mbchoose(33), 0);
  set_id(A, "CHANGED", "1");
  EXPECT_EQ(kq_mbar_run_events(), 1);
  int32_t active[2];
  C_parts_gtactpa(active);
  EXPECT_EQ(active[1], 0);
  EXPECT_EQ(C_parts_mbchoose(33), 0);
  EXPECT_EQ(kq_mbar_run_events(), 1);
  C_parts_gtactpa(active);
  EXPECT_EQ(active[1], A.e.p);
}

// Modify: the base point of a part whose frame carries a parametric constraint is
// refused (12, message 349) and nothing changes; in modify the keyed scale and angle
// are taken as they are (no axis composition).
TEST_F(PartsShell, ModifyRefusesAParametricFrameAndTakesScaleAndAngleAsKeyed) {
  set_axis(2.0, 90.0);
  const int32_t header[2] = {A.e.m, C_meqry_getpahdr(A.e.ep())};
  int32_t frame[2] = {A.e.m, 0};
  C_mgqry_retrve_l(header, 1, 29, &frame[1]);
  ASSERT_NE(frame[1], 0);
  double before[5] = {};
  C_mgqry_retrve(A.e.ep(), 5, 0, before);
  kq_pdu_mark(frame, 1, 1);
  int32_t pe[2] = {A.e.m, A.e.p}, bpset = 1;
  uint32_t message = 0;
  EXPECT_EQ(C_parts_mnpivot(4, 2, 2, pe, &bpset, &message), 12);
  EXPECT_TRUE(traced("msg 7/349"));
  kq_pdu_mark(frame, 0, 0);
  // The base point is set from the start in modify: YES and the key-in apply at once.
  yes();
  key("1.5,10");
  EXPECT_EQ(C_parts_mnpivot(4, 2, 2, pe, &bpset, &message), 0);
  double p[5] = {};
  C_mgqry_retrve(A.e.ep(), 5, 0, p);
  EXPECT_DOUBLE_EQ(p[0], before[0]);
  EXPECT_NEAR(p[2], std::cos(10 / 57.29577951308232), 1e-12);
  EXPECT_NEAR(p[4], 1.5, 1e-12);
  EXPECT_TRUE(traced("msg 7/304"));
}

// Suspension for the host: 21 without 11 does nothing; 11 twice suspends once; the
// kept part is re-activated; a kept pointer that names another part after the host's
// loop is forgotten.
TEST_F(PartsShell, SuspensionKeepsHeaderAndIdWithThePointer) {
  int32_t pe[2] = {A.e.m, A.e.p};
  ASSERT_EQ(C_parts_stactive(1, pe), 0);
  C_parts_reflectp(21, 0);
  int32_t active[2];
  C_parts_gtactpa(active);
  EXPECT_EQ(active[1], A.e.p);
  C_parts_reflectp(11, 0);
  C_parts_reflectp(11, 0);
  C_parts_gtactpa(active);
  EXPECT_EQ(active[1], 0);
  C_parts_reflectp(21, 0);
  C_parts_gtactpa(active);
  EXPECT_EQ(active[1], A.e.p);
  // Suspend, then the part gets another id while the host runs: forgotten.
  C_parts_reflectp(11, 0);
  set_id(A, "OTHER", "X");
  C_parts_reflectp(21, 0);
  C_parts_gtactpa(active);
  EXPECT_EQ(active[1], 0);
}

// Random attention scripts: the entry returns 1, every block is closed, the switches
// are as at entry and the traversal setting is balanced.
TEST_F(PartsShell, RandomAttentionScriptsLeaveTheStateAsAtEntry) {
  std::mt19937 rng(55);
  const char* keys[] = {"P1.A", "P1.B", "N.1", "1.5,10", ",5", "x", "", "0.0001", "3,45"};
  for (int run = 0; run < 60; ++run) {
    kq_dialogue_reset();
    int32_t setting[4];
    std::memcpy(setting, &MIMG1.w[1], sizeof setting);
    for (int i = 0; i < 25; ++i) {
      switch (rng() % 6) {
        case 0: pick(rng() % 2 ? A.e : A1.e); break;
        case 1: key(keys[rng() % 9]); break;
        case 2: yes(); break;
        case 3: point(rng() % 50, rng() % 50); break;
        case 4: menu(1 + rng() % 5, 1 + rng() % 3, 1 + rng() % 6); break;
        default: if (rng() % 4 == 0) push(KQ_ATTN_FKEY); else menu(2, 1, 1 + rng() % 3);
      }
    }
    EXPECT_EQ(C_parts_mainpa(), 1);
    EXPECT_EQ(kq_dlg_block_depth(0), 0);
    EXPECT_EQ(kq_dlg_block_depth(1), 0);
    EXPECT_EQ(C_parts_gtmodelm(), 0);
    EXPECT_EQ(C_parts_gtpckelm(), 0);
    EXPECT_EQ(std::memcmp(setting, &MIMG1.w[1], sizeof setting), 0) << "traversal setting popped";
    expect_store_ok(m_);
    C_parts_exitpmod();
  }
}

// Ends the test program when a command has not returned within the limit: a menu that
// dispatches the same choice for ever never waits for an attention, so only a clock
// can tell it from a long script.
class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
    thread_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
        std::fprintf(stderr, "FATAL: %s did not end within %lld s\n", what_.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// Random menu-attention scripts, every block, field and item in range and out (menus
// -1 to 30, fields -1 to 30, items -2 to 30, beside picks of real and stale elements,
// key-ins, points, YES, pop-up events and an occasional function key), against the
// parts entry and every parts menu and command started directly: each ends with one of
// its results within the limit, the blocks closed and the store sound. A choice a menu
// has no branch for is asked again, never dispatched for ever.
TEST_F(PartsShell, RandomMenuScriptsEndEveryCommandWithItsResult) {
  using Command = int32_t (*)(uint32_t*);
  struct Case {
    const char* name;
    Command run;
    std::set<int32_t> results;  // empty: any status
  } cases[] = {
      {"parts menu", C_parts_mnparts, {5, 6}},
      {"import menu", C_parts_mnimport, {5, 6}},
      {"edit menu", C_parts_mnedit, {5, 6}},
      {"active part", C_parts_mnactive, {5, 6, 15, 17, 28}},
      {"create", C_parts_mncreate, {}},
      {"modify", C_parts_mnmodify, {}},
      {"contour", C_parts_mncntur, {}},
      {"copy", C_parts_mncopy, {5, 6}},
      {"global import", C_parts_mnglobal, {}},
      {"local import", C_parts_mnlocal, {}},
      {"export", C_parts_mnexport, {}},
      {"rebuild", C_parts_mnrebuld, {5, 6, 28}},
      {"reference parts", C_parts_mnrfprts, {}},
      {"parts table", C_parts_mntable, {}},
      {"hidden line", C_parts_mnhidden, {}},
  };
  std::mt19937 rng(79);
  const char* keys[] = {"P1.A", "P1.B", "N.1", "1.5,10", ",5", "x", "", "0.0001", "3,45", "*", "A:B,C/D"};
  const El stale{m_, 999991};
  auto script = [&](int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
      const int32_t roll = static_cast<int32_t>(rng() % 20);
      if (roll < 9) {
        // A menu pick: usually the current menu, else a menu of the block or none.
        const int32_t m = rng() % 3 == 0 ? 0 : static_cast<int32_t>(rng() % 32) - 1;
        const int32_t f = static_cast<int32_t>(rng() % 32) - 1, it = static_cast<int32_t>(rng() % 33) - 2;
        if (rng() % 2 == 0) menu(m, 1 + static_cast<int32_t>(rng() % 4), 1 + static_cast<int32_t>(rng() % 8));
        else menu(m, f, it);
      } else if (roll < 11) {
        const El* choice[] = {&A.e, &A1.e, &V, &stale};
        pick(*choice[rng() % 4]);
      } else if (roll < 13) {
        key(keys[rng() % (sizeof keys / sizeof *keys)]);
      } else if (roll < 15) {
        yes();
      } else if (roll < 17) {
        point(static_cast<double>(rng() % 100) - 50, static_cast<double>(rng() % 100) - 50);
      } else if (roll < 19) {
        kq_attention a{};
        a.kind = KQ_ATTN_POPUP;
        a.number = static_cast<int32_t>(rng() % 80);
        a.object = static_cast<int32_t>(rng() % 12);
        a.detail = static_cast<int32_t>(rng() % 6);
        a.line = static_cast<int32_t>(rng() % 4);
        kq_attn_push(&a);
      } else {
        push(KQ_ATTN_FKEY);
      }
    }
  };
  for (int run = 0; run < 2400; ++run) {
    const Case& c = cases[static_cast<size_t>(run) % (sizeof cases / sizeof *cases)];
    SCOPED_TRACE(std::string(c.name) + " run " + std::to_string(run));
    kq_dialogue_reset();
    PARTSSYS.w[0] = rng() % 2 == 0 ? 0 : 0x20 | 0x40 | 0x80 | 0x2000;
    if (rng() % 3 == 0) {
      int32_t pe[2] = {A.e.m, A.e.p};
      C_parts_stactive(1, pe);
    }
    script(10 + static_cast<int32_t>(rng() % 30));
    if (run % 2 == 0) {
      // Through the entry: the root menu and the blocks.
      Watchdog dog(std::string("the parts entry before ") + c.name, std::chrono::seconds(30));
      EXPECT_EQ(C_parts_mainpa(), 1);
      EXPECT_EQ(kq_dlg_block_depth(0), 0);
      EXPECT_EQ(kq_dlg_block_depth(1), 0);
    } else {
      DLM_menu_setblock(7);
      DLM_msg_setblock(7);
      DLM_text_setblock(8);
      uint32_t kept = 0;
      int32_t result = 0;
      {
        Watchdog dog(c.name, std::chrono::seconds(30));
        result = c.run(&kept);
      }
      if (!c.results.empty()) {
        EXPECT_TRUE(c.results.count(result) == 1) << c.name << " ended with " << result;
      }
      DLM_text_endblock(8);
      DLM_msg_endblock(7);
      DLM_menu_endblock(7);
    }
    expect_store_ok(m_);
    C_parts_exitpmod();
    kq_attn_clear();
  }
}

}  // namespace
