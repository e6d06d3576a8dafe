// The import from the global library, the copy in the drawing and the change to local,
// driven by queued attentions: the catalogue look-up and its record rules, one call of
// the library drawing for three copies each carried in under its own backup, the
// access right on the key-in path, a failed transfer leaving the model as it was, the
// shared and independent copies, a pick inside a global part, and the change to local.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/commands/global_parts.h"
#include "tests/kqparts1/global_parts_fixture.h"

namespace kqtest {
namespace {

using namespace kq::parts::cmd;
constexpr double kHome[5] = {0, 0, 1, 0, 1};

class GlobalImport : public GlobalPartsTest {
 protected:
  void SetUp() override {
    GlobalPartsTest::SetUp();
    kq_dialogue_reset();
    PARTSSYS.w[0] = 0x40 | 0x80;
    library["LIBDWG1"] = [](GlobalPartsTest& t, const El& v) {
      Part a = t.global(v, "A100", "01", kHome);
      C_mecrt_ststoelm(a.h.ep());
      make_line(0, 0, 3, 4);
    };
    m1_ = model();
    V = container(3005);
    C_mecrt_ststoelm(V.ep());
    const int32_t ctx[2] = {m1_, V.p};
    C_meoper_setvdp(ctx, 0, 0);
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
  static void fkey() { push(KQ_ATTN_FKEY); }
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
  // The part elements of the view with the number given.
  std::vector<El> placed(const char* number) {
    std::vector<El> out;
    for (const El& e : members(V)) {
      if (C_mgqry_getgt(e.ep()) != 2003) continue;
      PartsPartId id{};
      C_parts_gtpartid(3, e.ep(), &id);
      if (std::strncmp(id.number, number, std::strlen(number)) == 0) out.push_back(e);
    }
    return out;
  }
  static int traced(const char* text) {
    int n = 0;
    for (int32_t i = 0; i < kq_trace_count(); ++i) n += std::string(kq_trace_line(i)).find(text) != std::string::npos;
    return n;
  }
  uint32_t kept = 0;
};

TEST_F(GlobalImport, KeyedIdLooksUpCallsOnceAndPlacesThreeTransferredCopies) {
  catalogue("A100", "01", "LIBDWG1");
  key("A100.01");
  point(10, 0);
  point(20, 0);
  point(30, 0);
  fkey();
  EXPECT_EQ(C_parts_mnglobal(&kept), 6);
  EXPECT_EQ(traced("C_par_gfndpid(\"LIBA\", 1, 1)"), 1) << "one look-up of the first record";
  EXPECT_EQ(calls["LIBDWG1"], 1);
  EXPECT_EQ(closed, 1) << "closed once at the end";
  const std::vector<El> copies = placed("A100");
  ASSERT_EQ(copies.size(), 3u);
  double x[3];
  for (int i = 0; i < 3; ++i) {
    double d[5];
    C_mgqry_retrve(copies[static_cast<size_t>(i)].ep(), 5, 0, d);
    x[i] = d[0];
    EXPECT_EQ(C_mgqry_getsgt(copies[static_cast<size_t>(i)].ep()), 11);
  }
  EXPECT_EQ(x[0], 10);
  EXPECT_EQ(x[1], 20);
  EXPECT_EQ(x[2], 30);
  EXPECT_EQ(C_mltmi_mifind(7001), 0) << "each backup closed";
  EXPECT_EQ(C_parts_gtimppa(), 0);
  expect_store_ok(m1_);
}

// The global parts nested in the library part are refreshed from their own library
// drawings as the part is imported: one of the same drawing from the drawing itself
// (no second call), one of another drawing from that drawing, called and closed.
TEST_F(GlobalImport, NestedGlobalPartsAreRefreshedFromTheirDrawings) {
  library["LIBDWG1"] = [](GlobalPartsTest& t, const El& v) {
    const double away[5] = {50, 0, 1, 0, 1};
    Part fresh = t.global(v, "N200", "01", away);  // the library's own N200.01, found first
    C_mecrt_ststoelm(fresh.h.ep());
    make_circle(0, 0, 2);
    Part a = t.global(v, "A100", "01", kHome);
    C_mecrt_ststoelm(a.h.ep());
    make_line(0, 0, 3, 4);
    const double at[5] = {5, 0, 1, 0, 1};
    Part n = t.global(a.h, "N200", "01", at);  // stale content: a point
    C_mecrt_ststoelm(n.h.ep());
    make_point(0, 0);
    const double at2[5] = {9, 0, 1, 0, 1};
    Part m = t.global(a.h, "M300", "01", at2);
    C_mecrt_ststoelm(m.h.ep());
    make_point(1, 1);
  };
  library["LIBDWG2"] = [](GlobalPartsTest& t, const El& v) {
    Part m = t.global(v, "M300", "01", kHome);
    C_mecrt_ststoelm(m.h.ep());
    make_circle(1, 1, 4);
  };
  catalogue("A100", "01", "LIBDWG1");
  catalogue("N200", "01", "LIBDWG1");
  catalogue("M300", "01", "LIBDWG2");
  key("A100.01");
  point(10, 0);
  fkey();
  EXPECT_EQ(C_parts_mnglobal(&kept), 6);
  EXPECT_EQ(calls["LIBDWG1"], 1) << "the nested part of the same drawing comes from the drawing itself";
  EXPECT_EQ(calls["LIBDWG2"], 1);
  EXPECT_EQ(opened, closed);
  EXPECT_EQ(C_mltmi_mifind(7100), 0);
  const std::vector<El> copies = placed("A100");
  ASSERT_EQ(copies.size(), 1u);
  std::string types;
  for (const El& e : members(El{copies[0].m, C_meqry_getpahdr(copies[0].ep())})) {
    if (C_mgqry_getgt(e.ep()) != 2003) continue;
    for (const El& in : members(El{e.m, C_meqry_getpahdr(e.ep())})) types += std::to_string(C_mgqry_getgt(in.ep())) + " ";
  }
  EXPECT_EQ(types, "2000 3 2000 3 ") << "both nested parts hold their library circle";
  expect_store_ok(m1_);
}

// A part holding a nested global part imported while the store target is not the view:
// at the top of the active model as the model was opened (0, 0) or as named (model, 0),
// or left in another model. The refresh of the nested part works in the library
// drawing; the copies still land in the active model, and the target the command found
// is the one it leaves.
TEST_F(GlobalImport, CopiesLandInTheActiveModelWhateverTheStoreTarget) {
  library["LIBDWG1"] = [](GlobalPartsTest& t, const El& v) {
    Part a = t.global(v, "A100", "01", kHome);
    C_mecrt_ststoelm(a.h.ep());
    make_line(0, 0, 3, 4);
    const double at[5] = {5, 0, 1, 0, 1};
    Part n = t.global(a.h, "N200", "01", at);
    C_mecrt_ststoelm(n.h.ep());
    make_point(0, 0);
  };
  catalogue("A100", "01", "LIBDWG1");
  catalogue("N200", "01", "LIBDWG1");
  const int32_t other = open_model();
  C_mltmi_miactv(m1_);
  struct Case {
    const char* name;
    int32_t target[2];
    int32_t lands;      // the container of the active model the copies go into
    int32_t left[2];    // the store target the command leaves
  } cases[] = {
      {"the model's top as opened", {0, 0}, 0, {m1_, 0}},
      {"the model's top named", {m1_, 0}, 0, {m1_, 0}},
      {"the view", {m1_, V.p}, V.p, {m1_, V.p}},
      {"another model's top", {other, 0}, 0, {other, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_mecrt_ststoelm(c.target);
    const int32_t before = static_cast<int32_t>(find(m1_, 2003).size());
    opened = closed = 0;
    calls.clear();
    key("A100.01");
    point(10, 0);
    point(20, 0);
    fkey();
    EXPECT_EQ(C_parts_mnglobal(&kept), 6);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(C_mltmi_mifind(7001), 0);
    // Two copies of A100.01, each with its nested N200.01: four part elements more.
    EXPECT_EQ(static_cast<int32_t>(find(m1_, 2003).size()) - before, 4) << "the copies are in the active model";
    EXPECT_TRUE(find(other, 2003).empty()) << "nothing went into the other model";
    std::vector<El> tops;
    for (const El& e : members(El{m1_, c.lands}))
      if (C_mgqry_getgt(e.ep()) == 2003) tops.push_back(e);
    int32_t a100 = 0;
    for (const El& e : tops) {
      PartsPartId id{};
      C_parts_gtpartid(3, e.ep(), &id);
      a100 += std::strncmp(id.number, "A100", 4) == 0;
    }
    EXPECT_GE(a100, 2) << "the copies are in the container the target named";
    int32_t now[2] = {0, 0};
    C_meqry_gtstoelm(now);
    EXPECT_EQ(now[0], c.left[0]);
    EXPECT_EQ(now[1], c.left[1]);
    EXPECT_EQ(MD.active, m1_);
    expect_store_ok(m1_);
  }
}

TEST_F(GlobalImport, CatalogueRecordRulesAndRefusals) {
  struct Case {
    const char* name;
    const char* keyed;
    unsigned char first_tag;  // tag of the first record (0 committed, 1 none at all)
    bool reachable, right;
    const char* called;
    uint32_t message;
  } cases[] = {
      {"pending first record names its drawing half", "A100.01", 0xE7, true, true, "LIBDWG1", 0},
      {"set-aside record passed over", "A100.01", 0xF7, true, true, "LIBDWG1", 0},
      {"unknown id", "Z999.01", 0, true, true, nullptr, 0x11c0001a},
      {"catalogue unreachable", "A100.01", 0, false, true, nullptr, 0x16400050},
      {"two separators", "A100.01.7", 0, true, true, nullptr, 0x11c0001f},
      {"number over 16 characters", "A1234567890123456.01", 0, true, true, nullptr, 0x11c0001f},
      {"no read right on the library", "A100.01", 0, true, false, nullptr, 0x11c00165},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kq_parts2_libraries_reset();
    unsigned char lib[784];
    std::memcpy(lib, PARTSLIB.b + kq::parts::kPartsLibRecord1, 784);
    kq_parts2_add_library(lib);
    if (c.first_tag == 0xE7) catalogue("A100", "01", "LIBDWG1", 0xE7);
    if (c.first_tag == 0xF7) {
      catalogue("A100", "01", "LIBDWG8", 0xF7);
      catalogue("A100", "01", "LIBDWG1");
    }
    if (c.first_tag == 0) catalogue("A100", "01", "LIBDWG1");
    kq_par_set_unreachable("LIBA", c.reachable ? 0 : 1);
    const int32_t only_list[1] = {0}, both[2] = {0, 1};
    if (c.right) kq_drm_logon(both, 2);
    else kq_drm_logon(only_list, 1);
    calls.clear();
    kq_dialogue_reset();
    kq_trace_clear();
    key(c.keyed);
    if (c.called != nullptr) point(5, 5);
    fkey();
    EXPECT_EQ(C_parts_mnglobal(&kept), 6);
    if (c.called != nullptr) {
      EXPECT_EQ(calls[c.called], 1);
    } else {
      EXPECT_TRUE(calls.empty());
      char shown[32];
      std::snprintf(shown, sizeof shown, "msg %d/%d", static_cast<int>((c.message >> 22) & 0x3f),
                    static_cast<int>(c.message & 0xfff));
      EXPECT_GE(traced(shown), 1) << shown;
    }
    EXPECT_EQ(opened, closed);
  }
}

TEST_F(GlobalImport, FlagOffAndMissingPartInTheDrawing) {
  PARTSSYS.w[0] = 0;
  EXPECT_EQ(C_parts_mnglobal(&kept), 10);
  EXPECT_EQ(kept, 0x11c00064u);
  PARTSSYS.w[0] = 0x40;
  catalogue("B200", "01", "LIBDWG1");  // the drawing does not hold B200.01
  key("B200.01");
  fkey();
  EXPECT_EQ(C_parts_mnglobal(&kept), 6);
  EXPECT_EQ(calls["LIBDWG1"], 1);
  EXPECT_EQ(closed, 1);
  EXPECT_GE(traced("msg 7/26"), 1);
}

TEST_F(GlobalImport, AFailedTransferLeavesTheModelAsItWas) {
  catalogue("A100", "01", "LIBDWG1");
  const auto before = areas(m1_);
  kq_inject_fail("C_parts_transfer:get", 0);
  key("A100.01");
  point(10, 0);
  EXPECT_EQ(C_parts_mnglobal(&kept), 6) << "the model-write dialog ends the command";
  kq_inject_clear();
  EXPECT_EQ(areas(m1_), before);
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  EXPECT_EQ(closed, 1);
}

TEST_F(GlobalImport, CopiesSharedForLocalPartsIndependentForGlobalOnes) {
  Part local = global(V, "L1", "01", kHome, 10);
  C_mecrt_ststoelm(local.h.ep());
  make_line(0, 0, 1, 1);
  Part glob = global(V, "G1", "01", kHome, 11);
  C_mecrt_ststoelm(glob.h.ep());
  make_point(1, 1);
  const double in_at[5] = {2, 0, 1, 0, 1};
  Part inner = global(glob.h, "N1", "01", in_at, 10);
  C_mecrt_ststoelm(inner.h.ep());
  El inside = make_point(3, 3);
  C_mecrt_ststoelm(V.ep());
  C_parts_stshared(0);  // the option as the host left it
  DLM_menu_setid(8);
  kq_menu_light(3, 1);  // share flag on
  key("L1.01");
  point(10, 10);
  fkey();
  EXPECT_EQ(C_parts_mncopy(&kept), 6);
  pick(inside);  // a part inside a global part: the global part is copied
  point(20, 20);
  fkey();
  EXPECT_EQ(C_parts_mncopy(&kept), 6);
  EXPECT_EQ(C_parts_gtshared(), 0) << "the share-on-copy option gets its saved value, not 1";
  C_parts_stshared(1);
  const std::vector<El> ls = placed("L1"), gs = placed("G1");
  ASSERT_EQ(ls.size(), 2u);
  ASSERT_EQ(gs.size(), 2u);
  EXPECT_EQ(C_parts_ckshared(ls[1].ep()), 1) << "a shared copy of the local part";
  EXPECT_EQ(C_parts_ckshared(gs[1].ep()), 0) << "an independent copy of the global part";
  EXPECT_EQ(C_mgqry_getsgt(gs[1].ep()), 11);
  EXPECT_EQ(dump(El{gs[1].m, C_meqry_getpahdr(gs[1].ep())}), dump(glob.h));
  double d[5];
  C_mgqry_retrve(gs[1].ep(), 5, 0, d);
  EXPECT_EQ(d[0], 20);
  EXPECT_EQ(d[1], 20);
  expect_store_ok(m1_);
}

TEST_F(GlobalImport, ChangeToLocalAndTheRebuildMenuWithoutGlobalParts) {
  EXPECT_EQ(C_parts_mnrebuld(&kept), 28);
  EXPECT_EQ(kept, 0x11c0001cu);
  Part glob = global(V, "G1", "01", kHome, 11);
  C_mecrt_ststoelm(glob.h.ep());
  make_point(1, 1);
  yes();  // nothing chosen: ignored
  key("G1.01");
  yes();
  fkey();
  EXPECT_EQ(C_parts_mnchgloc(&kept), 6);
  EXPECT_EQ(C_mgqry_getsgt(glob.e.ep()), 10);
  char name[8] = {};
  EXPECT_NE(C_parts_gtlibnam(glob.e.ep(), name), 0) << "no library name left";
  EXPECT_GE(traced("msg 7/320"), 1);
}

TEST_F(GlobalImport, RefreshCommandNeedsItsFlagAndCountsTheGlobalParts) {
  PARTSSYS.w[0] = 0x40;
  EXPECT_EQ(C_parts_mnglpini(&kept), 10);
  PARTSSYS.w[0] = 0x80;
  catalogue("A100", "01", "LIBDWG1");
  Part a = global(V, "A100", "01", kHome, 11);
  C_mecrt_ststoelm(a.h.ep());
  make_circle(0, 0, 5);
  yes();
  fkey();
  EXPECT_EQ(C_parts_mnglpini(&kept), 6);
  EXPECT_EQ(calls["LIBDWG1"], 1);
  EXPECT_GE(traced("msg 7/92"), 1);
  EXPECT_EQ(C_parts_gtimppa(), 0);
}

}  // namespace
}  // namespace kqtest
