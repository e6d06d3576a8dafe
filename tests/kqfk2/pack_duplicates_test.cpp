// The model pack after random erasures (the same live elements at the same positions
// with their data, sets, owners and attributes; no dead data block left), and the
// duplicated-line search: the six cases, the limit of 500, and random collinear lines
// against a plain interval model.
#include <algorithm>
#include <map>
#include <random>

#include "kq/kqset_services.h"
#include "kq/kqvmi_paste.h"
#include "platform/store/store_internal.h"
#include "src/kqfk2/fksh1/fksh1.h"
#include "tests/kqfk2/show_fixture.h"

using namespace kqtest;

namespace {

class Pack : public ShowErase {};

// What a live element holds, read through the store's calls.
struct Snapshot {
  int32_t gt = 0, sgt = 0, owner = 0;
  std::vector<int32_t> data, attr, sets, atts;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snap(const El& e) {
  Snapshot s;
  int32_t h[20], len = 0;
  C_mgqry_rtrvhd(e.ep(), h, &len);
  s.gt = h[0], s.sgt = h[1], s.owner = h[8];
  const int32_t n = C_mgqry_getdleng(e.ep());
  s.data.resize(static_cast<size_t>(std::max(n, 0)));
  if (n > 0) C_mgqry_retrve_l(e.ep(), n, 0, s.data.data());
  int32_t rec[16] = {}, rlen = 0;
  if (C_mgqry_retadta(e.ep(), 16, 1, 77, &rlen, rec) == 0) s.attr.assign(rec, rec + std::min(rlen, 16));
  for (int32_t i = 1;; ++i) {
    int32_t p[2] = {0, 0};
    if (C_mgqry_getpar(e.ep(), 1, i, p) != 0 || p[1] == 0) break;
    s.sets.push_back(p[1]);
  }
  for (int32_t i = 1;; ++i) {
    int32_t a[2] = {0, 0};
    if (C_meqry_getatt(e.ep(), 1, i, a) != 0 || a[1] == 0) break;
    s.atts.push_back(a[1]);
  }
  return s;
}

// Every data block of the model is named by a live record.
bool no_dead_block(int32_t model) {
  using namespace kqs;
  const int32_t end = mword(model, kMDataEnd), hend = mword(model, kMHeaderEnd);
  for (int32_t d = 1; d <= end;) {
    const int32_t len = D(model, d);
    if (len <= 0) return false;
    const int32_t owner = D(model, d + 1);
    if (owner < 1 || owner > hend || !live_at(model, owner)) return false;
    bool named = false;
    for (int w : {kHData2, kHData, kHSet, kHAttr}) named = named || H(model, owner + w) == d;
    if (!named) return false;
    d += len;
  }
  return true;
}

TEST_F(Pack, RandomErasuresKeepEveryLiveElement) {
  std::mt19937 rng(169);
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE(round);
    std::vector<El> es;
    int32_t st = 0, scratch = 0;
    El set;
    C_mecrt_makset(3012, 0, 0, &scratch, set.ep(), &st);
    for (int i = 0; i < 60; ++i) {
      const int kind = static_cast<int>(rng() % 4);
      El e = kind == 0 ? make_point(i, 1) : kind == 1 ? make_line(0, i, 1, i + 1) : make_circle(i, i, 1 + i);
      if (kind == 3) {
        // a curve that grows: its block moves and leaves a hole
        e = make_doubles(21, {2, 0, 0, 1, 1});
        int32_t r = 0;
        C_mgcrt_expdata(1, e.ep(), 40, 10, &r);
      }
      if (rng() % 3 == 0) {
        const int32_t words[3] = {i, i + 1, i + 2};
        C_mgrpl_repadta(e.ep(), 1, 77, 3, words);
      }
      if (rng() % 4 == 0) C_merpl_addmem(set.ep(), 1, 256, e.ep(), &st);
      if (rng() % 5 == 0) {
        El att;
        C_mecrt_makatt(e.ep(), 3, "ABC", 3, 1, att.ep(), &st);
      }
      es.push_back(e);
    }
    for (El& e : es)
      if (rng() % 3 == 0) C_mgers_erasee(e.ep(), &st);
    std::map<int32_t, Snapshot> before;
    for (const El& e : es)
      if (live(e)) before[e.p] = snap(e);
    const Snapshot set_before = snap(set);
    int32_t status = -1;
    ASSERT_EQ(C_mgqry_mdlchk(&status), 0);
    EXPECT_EQ(status, 0);
    const int32_t dend = MODEL.w[5];
    ASSERT_EQ(C_mgrpl_pack(), 0);
    EXPECT_LE(MODEL.w[5], dend);
    expect_store_ok(m);
    EXPECT_TRUE(no_dead_block(m));
    for (const El& e : es) {
      EXPECT_EQ(live(e), before.count(e.p) == 1);
      if (live(e)) {
        EXPECT_TRUE(snap(e) == before[e.p]) << e.p;
      }
    }
    EXPECT_TRUE(snap(set) == set_before);
    // A new element after the pack goes at the new data end.
    El after = make_point(7, 7);
    EXPECT_TRUE(live(after));
    expect_store_ok(m);
    for (const El& e : es)
      if (live(e)) C_mgers_erasee(e.ep(), &st);
    C_mgers_erasee(after.ep(), &st);
    C_mgers_erasee(set.ep(), &st);
  }
}

class Duplicates : public ShowErase {
 protected:
  void SetUp() override {
    ShowErase::SetUp();
    const double tol = 1e-6;
    std::memcpy(UNITS.b + 8, &tol, sizeof tol);
    GPCOM2.w[23] = 1;
  }
  static El line(double t1, double t2, int32_t style = 0, double y = 0, bool reversed = false) {
    // on the line y = const: normal (0, 1), c = y, direction (1, 0); reversed: normal
    // (0, -1), direction (-1, 0), interval negated and swapped
    const double d[5] = {0, reversed ? -1.0 : 1.0, reversed ? -y : y, reversed ? -t2 : t1, reversed ? -t1 : t2};
    El e;
    int32_t st = 0, scratch = 0;
    const int32_t t[8] = {2, 0, 1, style, 0, 0, 0, 0};
    C_mgcrt_stoelm(t, 5, d, &scratch, e.ep(), &st);
    return e;
  }
  static std::pair<double, double> span(const El& e) {
    double d[5];
    C_mgqry_retrve(e.ep(), 5, 0, d);
    return d[1] >= 0 ? std::make_pair(d[3], d[4]) : std::make_pair(-d[4], -d[3]);
  }
};

TEST_F(Duplicates, TheSixCases) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> lines;  // t1, t2, style
    bool reverse_second;
    int32_t erasemode;
    std::vector<int> live_after;
    std::vector<std::pair<double, double>> spans;  // of the lines left shown
    int32_t message;
  };
  const Case cases[] = {
      {"identical, erase", {{0, 10, 0}, {0, 10, 0}}, false, 1, {1, 0}, {{0, 10}}, 58},
      {"identical, display", {{0, 10, 0}, {0, 10, 0}}, false, 0, {1, 1}, {{0, 10}}, 59},
      {"style 2 over style 0", {{0, 10, 0}, {5, 15, 2}}, false, 1, {1, 1}, {{0, 5}, {5, 15}}, 58},
      {"equal rank partial overlap", {{0, 10, 0}, {5, 15, 0}}, false, 1, {1, 0}, {{0, 15}}, 58},
      {"touching", {{0, 5, 0}, {5, 10, 0}}, false, 1, {1, 1}, {{0, 5}, {5, 10}}, 0},
      {"reversed copy", {{0, 10, 0}, {0, 10, 0}}, true, 1, {1, 0}, {{0, 10}}, 58},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<El> ls;
    for (size_t i = 0; i < c.lines.size(); ++i)
      ls.push_back(line(c.lines[i][0], c.lines[i][1], static_cast<int32_t>(c.lines[i][2]), 0, c.reverse_second && i == 1));
    for (const El& e : ls) C_group_addtmp(e.ep());
    // The temporary group is walked in position order and the first line of a pair is the
    // one kept: a line may take an erased record before an older one, so live_after reads
    // the lines in the group's order.
    std::sort(ls.begin(), ls.end(), [](const El& a, const El& b) { return a.p < b.p; });
    kq_trace_clear();
    kq::fksh1::ersdup(c.erasemode);
    std::vector<std::pair<double, double>> spans;
    for (size_t i = 0; i < ls.size(); ++i) {
      EXPECT_EQ(live(ls[i]), c.live_after[i] == 1) << i;
      if (live(ls[i]) && shown(ls[i]) == 1) spans.push_back(span(ls[i]));
    }
    std::sort(spans.begin(), spans.end());
    EXPECT_EQ(spans, c.spans);
    if (c.message != 0) EXPECT_TRUE(traced(c.message == 58 ? "current/58 [" : "current/59 ["));
    else EXPECT_FALSE(traced("current/58 [") || traced("current/59 ["));
    EXPECT_TRUE(group().empty());
    expect_store_ok(m);
    int32_t st = 0;
    for (const El& e : ls)
      if (live(e)) C_mgers_erasee(e.ep(), &st);
  }
}

// A dimension's line of sub type 2 under a plain line is hidden (display mode), not
// blanked: the dimension keeps it as its member.
TEST_F(Duplicates, DimensionMembersAreHidden) {
  El plain = line(0, 10);
  El dim = make(3015, 0, {1, 0});
  C_mecrt_ststoelm(dim.ep());
  El member;
  {
    const double d[5] = {0, 1, 0, 0, 10};
    int32_t st = 0, scratch = 0;
    const int32_t t[8] = {2, 2, 1, 0, 0, 0, 0, 0};
    C_mgcrt_stoelm(t, 5, d, &scratch, member.ep(), &st);
  }
  const int32_t top[2] = {m, 0};
  C_mecrt_ststoelm(top);
  C_group_addtmp(plain.ep());
  C_group_addtmp(dim.ep());
  kq::fksh1::ersdup(0);
  EXPECT_TRUE(live(member));
  EXPECT_EQ(C_mgqry_gethidb(member.ep()), 1);
  EXPECT_EQ(shown(plain), 1);
  EXPECT_EQ(C_mgqry_gethidb(plain.ep()), 0);
  EXPECT_TRUE(traced("current/59 ["));
  expect_store_ok(m);
}

TEST_F(Duplicates, MoreThanFiveHundredChangesNothing) {
  std::vector<El> ls;
  for (int i = 0; i < 501; ++i) ls.push_back(line(0, 10));
  for (const El& e : ls) C_group_addtmp(e.ep());
  kq::fksh1::ersdup(1);
  EXPECT_TRUE(traced("current/56 ["));
  for (const El& e : ls) EXPECT_TRUE(live(e));
}

// Random equal-rank collinear lines in erase mode: what stays covers exactly the union
// of what was there (a plain interval model), and no two lines left overlap.
TEST_F(Duplicates, RandomCollinearLinesAgainstIntervals) {
  std::mt19937 rng(76);
  std::uniform_int_distribution<int> u(0, 40);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<El> ls;
    std::vector<std::pair<double, double>> want;
    const int n = 2 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) {
      int a = u(rng), b = u(rng);
      if (a == b) ++b;
      if (a > b) std::swap(a, b);
      want.push_back({a, b});
      ls.push_back(line(a, b, 0, 3, rng() % 2 == 0));
    }
    for (const El& e : ls) C_group_addtmp(e.ep());
    kq::fksh1::ersdup(1);
    auto merge = [](std::vector<std::pair<double, double>> v) {
      std::sort(v.begin(), v.end());
      std::vector<std::pair<double, double>> out;
      for (const auto& s : v) {
        if (!out.empty() && s.first <= out.back().second) out.back().second = std::max(out.back().second, s.second);
        else out.push_back(s);
      }
      return out;
    };
    std::vector<std::pair<double, double>> got;
    for (const El& e : ls)
      if (live(e)) got.push_back(span(e));
    std::sort(got.begin(), got.end());
    for (size_t i = 1; i < got.size(); ++i) EXPECT_GE(got[i].first, got[i - 1].second - 1e-9) << "overlap left";
    EXPECT_EQ(merge(got), merge(want));
    expect_store_ok(m);
    int32_t st = 0;
    for (const El& e : ls)
      if (live(e)) C_mgers_erasee(e.ep(), &st);
  }
}

}  // namespace
