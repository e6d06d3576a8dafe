// The refresh of global parts from their library drawings: new content under the same
// part elements (placement, Z value and contour switch kept), one call per library
// drawing, the first committed catalogue record taken past pending ones, a part
// missing from the catalogue made hollow, the nested parts' Z values by offset, the
// called drawings closed after a retry, and the rollback to the backup model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kq/kqut.h"
#include "src/kqparts1/commands/global_parts.h"
#include "tests/kqparts1/global_parts_fixture.h"

namespace kqtest {
namespace {

constexpr double kTurn[5] = {10, 20, 0, 1, 2};  // at (10, 20), a quarter turn, scale 2
constexpr double kHome[5] = {0, 0, 1, 0, 1};

class GlobalRefresh : public GlobalPartsTest {
 protected:
  void SetUp() override {
    GlobalPartsTest::SetUp();
    // LIBDWG1 holds A100.01 (a line, a circle and the local part D400.01 five to the
    // right) and B200.01 (a point); LIBDWG2 holds E500.01.
    library["LIBDWG1"] = [](GlobalPartsTest& t, const El& v) {
      Part a = t.global(v, "A100", "01", kHome);
      C_mecrt_ststoelm(a.h.ep());
      make_line(0, 0, 3, 4);
      make_circle(1, 1, 2);
      const double at5[5] = {5, 0, 1, 0, 1};
      Part d = t.global(a.h, "D400", "01", at5, 10);
      C_mecrt_ststoelm(d.h.ep());
      make_point(0, 0);
      Part b = t.global(v, "B200", "01", kHome);
      C_mecrt_ststoelm(b.h.ep());
      make_point(7, 7);
    };
    library["LIBDWG2"] = [](GlobalPartsTest& t, const El& v) {
      Part e = t.global(v, "E500", "01", kHome);
      C_mecrt_ststoelm(e.h.ep());
      make_circle(0, 0, 9);
    };
    catalogue("A100", "01", "LIBDWG1");
    // B200.01: a pending entry and a set-aside one of another drawing come first.
    catalogue("B200", "01", "LIBDWG9", 0xE7);
    catalogue("B200", "01", "LIBDWG9", 0xF7);
    catalogue("B200", "01", "LIBDWG1");
    catalogue("E500", "01", "LIBDWG2");
    m1_ = model();
    V = container(3005);
  }
  // A global part of the drawing with old content: a circle, Z 3.5, switch 1, and the
  // local part D400.01 at 5 + offset with Z 7.
  Part old_part(const char* number, const double* placement, double offset = 0) {
    Part p = global(V, number, "01", placement);
    C_mecrt_ststoelm(p.h.ep());
    make_circle(0, 0, 1);
    const double at[5] = {5 + offset, 0, 1, 0, 1};
    Part d = global(p.h, "D400", "01", at, 10);
    EXPECT_EQ(C_parts_stzvalue(d.e.ep(), 7.0), 0);
    EXPECT_EQ(C_parts_stzvalue(p.e.ep(), 3.5), 0);
    EXPECT_EQ(C_parts_stcontsw(p.e.ep(), 1), 0);
    return p;
  }
  // The dump of a library part's header as the library drawing gives it.
  std::string library_dump(const char* drawing, const char* number) {
    El v;
    const int32_t n = build_drawing(drawing, &v);
    std::string out;
    for (const El& pe : find(n, 2003)) {
      PartsPartId id{};
      C_parts_gtpartid(3, pe.ep(), &id);
      if (std::string(id.number, std::strlen(number)) == number && same(owner_of(pe), v))
        out = dump(El{n, C_meqry_getpahdr(pe.ep())});
    }
    C_mltmi_miclos(n);
    return out;
  }
  static bool same(const El& a, const El& b) { return a.m == b.m && a.p == b.p; }
  static El owner_of(const El& e) { return El{e.m, C_mgqry_getvwptr(e.ep())}; }
  static El header(const Part& p) { return El{p.e.m, C_meqry_getpahdr(p.e.ep())}; }
  static std::vector<double> placement(const El& e) {
    std::vector<double> d(5);
    C_mgqry_retrve(e.ep(), 5, 0, d.data());
    return d;
  }
  static void erase_part(const Part& p) {
    C_parts_erasepa(1, p.e.ep());
    int32_t st = 0;
    if (C_mgqry_getgt(p.e.ep()) == 2003) C_mgers_erasee(p.e.ep(), &st);
  }
  int32_t refresh() { return C_parts_initpart(2, 1, m1_, nullptr, PartsRefIndex{}); }
};

TEST_F(GlobalRefresh, NewContentUnderTheSamePartElementsOneCallPerDrawing) {
  // The old nested parts lie elsewhere: the new content is the library's as it stands.
  Part missing = old_part("C300", kHome, 1);  // not in the catalogue
  Part a = old_part("A100", kTurn, 1);
  Part b = old_part("B200", kHome, 1);
  const double away[5] = {100, 0, 1, 0, 1};
  Part a2 = old_part("A100", away, 1);
  const std::string old_missing = dump(header(missing));
  const std::vector<double> before = placement(a.e);
  const std::string want_a = library_dump("LIBDWG1", "A100"), want_b = library_dump("LIBDWG1", "B200");
  kq_trace_clear();
  ASSERT_EQ(refresh(), 0);
  EXPECT_EQ(calls["LIBDWG1"], 1) << "two parts of one library drawing, one call";
  EXPECT_EQ(calls.count("LIBDWG9"), 0u) << "pending and set-aside entries are passed over";
  EXPECT_EQ(opened, closed);
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  for (const Part* p : {&a, &b, &a2}) {
    ASSERT_EQ(C_mgqry_getgt(p->e.ep()), 2003) << "the part element stays";
    EXPECT_EQ(C_mgqry_gethlw(p->e.ep()), 0);
    EXPECT_TRUE(same(owner_of(p->e), V));
  }
  EXPECT_EQ(placement(a.e), before);
  PartsPartId id{};
  char lib[8] = {};
  ASSERT_EQ(C_parts_gtpartid(3, a.e.ep(), &id), 0);
  EXPECT_EQ(std::string(id.number, 4) + std::string(id.sub, 2), "A10001");
  ASSERT_EQ(C_parts_gtlibnam(a.e.ep(), lib), 0);
  EXPECT_EQ(std::string(lib, 8), "LIBA    ");
  EXPECT_EQ(dump(header(a)), want_a);
  EXPECT_EQ(dump(header(a2)), want_a);
  EXPECT_EQ(dump(header(b)), want_b);
  double z = 0;
  int32_t sw = 0;
  EXPECT_EQ(C_parts_gtzvalue(a.e.ep(), &z), 0);
  EXPECT_EQ(z, 3.5);
  EXPECT_EQ(C_parts_gtcontsw(a.e.ep(), &sw), 0);
  EXPECT_EQ(sw, 1);
  EXPECT_EQ(C_mgqry_gethlw(missing.e.ep()), 1) << "made hollow, the refresh goes on";
  EXPECT_EQ(dump(header(missing)), old_missing) << "its old content stays";
  expect_store_ok(m1_);
}

// The nested part with the same id keeps its Z value only at the same offset from its
// parent, within the length tolerance 0.001.
TEST_F(GlobalRefresh, NestedPartsTakeTheOldZOnlyAtTheSameOffset) {
  struct Case {
    double offset;
    bool kept;
  } cases[] = {{0.0005, true}, {-0.0005, true}, {0.002, false}, {-0.002, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Part a = old_part("A100", kTurn, c.offset);
    ASSERT_EQ(refresh(), 0);
    std::vector<El> inside;
    for (const El& e : members(header(a)))
      if (C_mgqry_getgt(e.ep()) == 2003) inside.push_back(e);
    ASSERT_EQ(inside.size(), 1u);
    double z = 0;
    const bool has = C_parts_gtzvalue(inside[0].ep(), &z) == 0 && z == 7.0;
    EXPECT_EQ(has, c.kept);
    erase_part(a);
  }
}

// A drawing call without room (212) closes the first drawing still open and calls
// again; every drawing the refresh called is closed at its end.
TEST_F(GlobalRefresh, CalledDrawingsAreClosedAfterARetry) {
  old_part("A100", kHome);
  Part e = old_part("E500", kTurn);
  kq_fail_nth("C_dwgut_dwgcall", 2, 200);
  ASSERT_EQ(refresh(), 0);
  EXPECT_EQ(calls["LIBDWG1"], 1);
  EXPECT_EQ(calls["LIBDWG2"], 1);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(closed, 2) << "no library drawing left open";
  EXPECT_EQ(kq::parts::cmd::called_drawings_open(), 0);
  EXPECT_EQ(dump(header(e)), library_dump("LIBDWG2", "E500"));
}

// A failure at any step puts the model back word for word (or leaves it untouched) and
// closes the backup and the called drawings.
TEST_F(GlobalRefresh, FailuresPutTheModelBack) {
  enum How { kInject, kArm };
  struct Case {
    const char* what;
    How how;
    int32_t after;  // calls let through first (kInject); the armed code (kArm)
    int32_t expected;  // 0: not a failure of the refresh (the part made hollow)
  } cases[] = {
      {"C_subcore_malloc", kInject, 0, 212},         // the table of parts to refresh
      {"C_cel_mkpaidx", kInject, 0, 212},            // the backup 7001
      {"C_dwgut_dwgcall", kArm, 200, 212},           // the library drawing: no room
      {"C_cel_adcelinf", kInject, 0, 212},           // the transfer's detail check
      {"C_parts_transfer:put", kInject, 0, 100},     // the transfer's buffer
      {"C_parts_transfer:create", kInject, 0, 100},  // re-creating the part
      {"C_parts_transfer:get", kInject, 0, 100},
      {"C_parts_transfer:attributes", kInject, 0, 100},
      {"C_mgrpl_setfix", kInject, 0, 100},           // the transfer's set numbers
      {"C_cel_adpaidx", kInject, 3, 100},            // a header of the new content
      {"C_par_gfndpid", kArm, 60, 0},                // the catalogue out of reach
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Part missing = old_part("C300", kHome);
    Part a = old_part("A100", kTurn);
    const auto before = areas(m1_);
    opened = closed = 0;
    if (c.how == kInject) kq_inject_fail(c.what, c.after);
    else kq_fail_next(c.what, c.after);
    const int32_t r = refresh();
    kq_inject_clear();
    if (c.expected == 0) {
      // An unreachable catalogue finds nothing for the first part: it is made hollow.
      EXPECT_EQ(r, 0);
      EXPECT_EQ(C_mgqry_gethlw(missing.e.ep()), 1);
    } else {
      EXPECT_EQ(r, c.expected);
      EXPECT_EQ(areas(m1_), before) << "the hollow mark of the part before is undone too";
    }
    EXPECT_EQ(C_mltmi_mifind(7001), 0);
    EXPECT_EQ(C_mltmi_mifind(7100), 0);
    EXPECT_EQ(opened, closed);
    EXPECT_EQ(kq::parts::cmd::called_drawings_open(), 0);
    expect_store_ok(m1_);
    erase_part(a);
    erase_part(missing);
  }
}

// Random nests of global and local parts from three library drawings, some ids missing
// from the catalogue or only pending there, refreshed beside a plain model: every part
// element keeps its position, placement, Z value and switch; its content is the library
// part's, or it is made hollow and keeps its own; one call per drawing, nothing left
// open, the plain model untouched, the checker clean.
TEST_F(GlobalRefresh, RandomNestsKeepTheirPartElements) {
  std::mt19937 rng(61);
  auto coord = [&]() { return static_cast<double>(std::uniform_int_distribution<int>(-50, 50)(rng)); };
  struct Lib {
    std::string drawing, number;
    double a, b, r;
  };
  std::vector<Lib> libs;
  for (int d = 1; d <= 3; ++d)
    for (int k = 0; k < 3; ++k)
      libs.push_back({"RND" + std::to_string(d), "R" + std::to_string(d) + std::to_string(k), coord(), coord(),
                      1.0 + std::uniform_int_distribution<int>(0, 9)(rng)});
  for (int d = 1; d <= 3; ++d) {
    const std::string dw = "RND" + std::to_string(d);
    library[dw] = [libs, dw](GlobalPartsTest& t, const El& v) {
      for (const Lib& l : libs) {
        if (l.drawing != dw) continue;
        Part p = t.global(v, l.number.c_str(), "01", kHome);
        C_mecrt_ststoelm(p.h.ep());
        make_line(l.a, l.b, l.a + 1, l.b + 2);
        make_circle(l.b, l.a, l.r);
      }
    };
  }
  // Catalogue: R?0 and R?1 committed; R?2 only pending; X* not there at all.
  for (const Lib& l : libs) {
    if (l.number.back() == '2') catalogue(l.number.c_str(), "01", l.drawing.c_str(), 0xE7);
    else catalogue(l.number.c_str(), "01", l.drawing.c_str());
  }
  const int32_t plain = open_model();
  C_mltmi_miactv(plain);
  C_mltmi_micrnt(plain);
  El top{plain, 0};
  C_mecrt_ststoelm(top.ep());
  make_line(0, 0, 5, 5);
  const auto plain_before = areas(plain);
  C_mltmi_miactv(m1_);
  C_mltmi_micrnt(m1_);
  struct Placed {
    Part p;
    std::string number;
    std::vector<double> placement;
    double z;
    int32_t sw;
    std::string content;
  };
  std::vector<Placed> watched;
  std::vector<El> locals{V};
  for (int i = 0; i < 40; ++i) {
    const El owner = locals[std::uniform_int_distribution<size_t>(0, locals.size() - 1)(rng)];
    const double angle = std::uniform_int_distribution<int>(0, 7)(rng) * 0.785398163397448;
    const double pl[5] = {coord(), coord(), std::cos(angle), std::sin(angle), 1.0 + (i % 3)};
    const int what = std::uniform_int_distribution<int>(0, 9)(rng);
    if (what < 2) {  // a local part that may hold more parts
      Part l = global(owner, ("L" + std::to_string(i)).c_str(), "01", pl, 10);
      C_mecrt_ststoelm(l.h.ep());
      make_point(1, 1);
      locals.push_back(l.h);
      continue;
    }
    const std::string number = what < 9 ? libs[std::uniform_int_distribution<size_t>(0, libs.size() - 1)(rng)].number
                                        : "X" + std::to_string(i);
    Part g = global(owner, number.c_str(), "01", pl);
    C_mecrt_ststoelm(g.h.ep());
    make_circle(0, 0, 3);
    if (what == 8) {  // a global part directly in this one: refreshed away with the old content
      Part inner = global(g.h, "R10", "01", kHome);
      C_mecrt_ststoelm(inner.h.ep());
      make_point(2, 2);
    }
    const double z = i * 0.5;
    EXPECT_EQ(C_parts_stzvalue(g.e.ep(), z), 0);
    EXPECT_EQ(C_parts_stcontsw(g.e.ep(), i % 2), 0);
    watched.push_back({g, number, placement(g.e), z, i % 2, dump(header(g))});
  }
  std::map<std::string, std::string> want;
  for (const Lib& l : libs) want[l.number] = library_dump(l.drawing.c_str(), l.number.c_str());
  ASSERT_EQ(refresh(), 0);
  for (const auto& [drawing, n] : calls) EXPECT_EQ(n, 1) << drawing;
  EXPECT_EQ(opened, closed);
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  EXPECT_EQ(C_mltmi_mifind(7100), 0);
  for (const Placed& w : watched) {
    SCOPED_TRACE(w.number);
    ASSERT_EQ(C_mgqry_getgt(w.p.e.ep()), 2003);
    EXPECT_EQ(placement(w.p.e), w.placement);
    double z = -1;
    int32_t sw = -1;
    C_parts_gtzvalue(w.p.e.ep(), &z);
    C_parts_gtcontsw(w.p.e.ep(), &sw);
    EXPECT_EQ(z, w.z);
    EXPECT_EQ(sw, w.sw);
    const bool refreshable = w.number[0] == 'R' && w.number.back() != '2';
    EXPECT_EQ(C_mgqry_gethlw(w.p.e.ep()), refreshable ? 0 : 1);
    EXPECT_EQ(dump(header(w.p)), refreshable ? want[w.number] : w.content);
  }
  EXPECT_EQ(areas(plain), plain_before);
  expect_store_ok(m1_);
  expect_store_ok(plain);
}

TEST_F(GlobalRefresh, BadArgumentsAndScopeThreeWithoutNests) {
  Part local = global(V, "L1", "01", kHome, 10);
  EXPECT_EQ(C_parts_initpart(3, 1, m1_, nullptr, PartsRefIndex{}), 10);
  EXPECT_EQ(C_parts_initpart(2, 4, m1_, nullptr, PartsRefIndex{}), 10);
  EXPECT_EQ(C_parts_initpart(2, 2, m1_, header(local).ep(), PartsRefIndex{}), -1);
  Part a = global(V, "A100", "01", kHome);
  EXPECT_EQ(C_parts_initpart(2, 3, m1_, header(a).ep(), PartsRefIndex{}), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
}


}  // namespace
}  // namespace kqtest
