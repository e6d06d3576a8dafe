// Named sets: member 0, sets nested in sets, set numbers (C_meqry_setchk) and the set
// record of C_meqry_qryset; the class walk order of elements that take erased records;
// the lookups the store's index answers (cyclic walks, counts, attribute search) staying
// right across erasure, erase in place and a restore.
#include <algorithm>
#include <map>
#include <random>

#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class StoreNestedSets : public ModelTest {
 protected:
  El named(int32_t number = 0) {
    El s;
    int32_t st = -1, scratch = 0;
    C_mecrt_makset(3012, 0, 8, &scratch, s.ep(), &st);
    EXPECT_EQ(st, 0);
    if (number > 0) C_mgrpl_chghls(s.ep(), number);
    return s;
  }
  std::vector<int32_t> members(const El& s) {
    std::vector<int32_t> out;
    int32_t m[2];
    for (int32_t k = 1; C_meqry_getmem(s.ep(), 1, k, m) == 0; ++k) out.push_back(m[1]);
    return out;
  }
  std::vector<int32_t> parents(const El& e) {
    std::vector<int32_t> out;
    int32_t p[2];
    for (int32_t k = 1; C_mgqry_getpar(e.ep(), 1, k, p) == 0; ++k) out.push_back(p[1]);
    return out;
  }
  void add(const El& s, const El& e, int32_t want = 0) {
    int32_t st = -1;
    C_merpl_addmem(s.ep(), 1, 0, e.ep(), &st);
    EXPECT_EQ(st, want);
  }
};

TEST_F(StoreNestedSets, ANamedSetIsMadeWithItsMemberZero) {
  int32_t model = open_model();
  El s = named();
  std::vector<int32_t> m = members(s);
  ASSERT_EQ(m.size(), 1u) << "member 0 alone";
  El zero{model, m[0]};
  EXPECT_EQ(C_mgqry_getgt(zero.ep()), 3013);
  EXPECT_EQ(parents(zero), std::vector<int32_t>{s.p});
  El a = make_point(0, 0), b = make_point(1, 1);
  add(s, a);
  int32_t st = -1;
  C_merpl_addmem(s.ep(), 1, 1, b.ep(), &st);  // before the first: after member 0
  EXPECT_EQ(members(s), (std::vector<int32_t>{zero.p, b.p, a.p}));
  int32_t type = -1, sub = -1, count = -1, par = -1;
  EXPECT_EQ(C_meqry_qryset(s.ep(), &type, &sub, &count, &par), 0);
  EXPECT_EQ(std::vector<int32_t>({type, sub, count, par}), std::vector<int32_t>({3012, 0, 3, 0}))
      << "plain members = count - nested - 1";
  EXPECT_EQ(C_meqry_qryset(a.ep(), &type, &sub, &count, &par), 0);
  EXPECT_EQ(std::vector<int32_t>({type, sub, count, par}), std::vector<int32_t>({0, 0, 0, 1}));
  C_meers_delmem(s.ep(), zero.ep(), &st);
  EXPECT_EQ(st, 300) << "member 0 leaves only with its set";
  // Emptying keeps member 0; deleting the set erases it with the set.
  ASSERT_EQ(C_meers_setdel(s.ep()), 0);
  EXPECT_EQ(members(s), std::vector<int32_t>{zero.p});
  EXPECT_TRUE(parents(a).empty());
  expect_store_ok(model);
  ASSERT_EQ(C_meers_delset(s.ep()), 0);
  C_mgqry_ptrchk(zero.ep(), &st);
  EXPECT_NE(st, 0);
  C_mgqry_ptrchk(a.ep(), &st);
  EXPECT_EQ(st, 0) << "members stay";
  expect_store_ok(model);
  // A model set (3011) has no member 0.
  El ms;
  int32_t scratch = 0;
  C_mecrt_makset(3011, 3, 2, &scratch, ms.ep(), &st);
  EXPECT_TRUE(members(ms).empty());
}

TEST_F(StoreNestedSets, SetsNestInSetsWithoutCycles) {
  int32_t model = open_model();
  El a = named(1), b = named(2), c = named(3);
  El p = make_point(0, 0);
  add(c, p);
  add(b, c);
  add(a, b);
  add(a, c);
  EXPECT_EQ(parents(c), (std::vector<int32_t>{a.p, b.p})) << "parents in position order";
  EXPECT_EQ(parents(b), std::vector<int32_t>{a.p});
  EXPECT_TRUE(parents(a).empty());
  int32_t type, sub, count, par;
  C_meqry_qryset(c.ep(), &type, &sub, &count, &par);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(par, 2);
  expect_store_ok(model);
  // A set never comes inside its own member tree.
  const std::pair<const El*, const El*> refused[] = {{&c, &a}, {&b, &a}, {&c, &b}, {&a, &a}, {&a, &b}};
  for (auto [into, what] : refused) {
    int32_t st = -1;
    C_merpl_addmem(into->ep(), 1, 0, what->ep(), &st);
    EXPECT_EQ(st, 300) << into->p << " <- " << what->p;
  }
  // A model set is neither nested nor holds named sets.
  El ms;
  int32_t st = -1, scratch = 0;
  C_mecrt_makset(3011, 3, 2, &scratch, ms.ep(), &st);
  add(ms, a, 300);
  add(a, ms, 300);
  // Taking a nested set out, and erasing sets at either end of a link.
  C_meers_delmem(a.ep(), c.ep(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(parents(c), std::vector<int32_t>{b.p});
  C_mgers_erasee(b.ep(), &st);
  EXPECT_TRUE(parents(c).empty());
  EXPECT_EQ(members(a).size(), 1u) << "b left a";
  expect_store_ok(model);
  add(a, c);
  C_mgers_erasee(c.ep(), &st);
  EXPECT_EQ(members(a).size(), 1u);
  EXPECT_TRUE(parents(p).empty());
  expect_store_ok(model);
}

TEST_F(StoreNestedSets, SetNumbersCountFindAndReport) {
  int32_t model = open_model();
  int32_t n = -1, none[2] = {0, 0};
  EXPECT_EQ(C_meqry_setchk(3, none, &n), 0);
  EXPECT_EQ(n, 0);
  // The caller's sequence: make the set, read the count, number it count + 1.
  std::vector<El> sets;
  for (int k = 0; k < 3; ++k) {
    El s = named();
    ASSERT_EQ(C_meqry_setchk(3, none, &n), 0);
    EXPECT_EQ(n, k) << "the set just made is not counted yet";
    C_mgrpl_chghls(s.ep(), n + 1);
    sets.push_back(s);
  }
  El big = named(250);
  int32_t got = 0;
  ASSERT_EQ(C_meqry_setchk(1, big.ep(), &got), 0);
  EXPECT_EQ(got, 250) << "a set number is kept as given";
  ASSERT_EQ(C_meqry_setchk(1, sets[1].ep(), &got), 0);
  EXPECT_EQ(got, 2);
  int32_t found[2] = {0, 0}, want = 3;
  ASSERT_EQ(C_meqry_setchk(2, found, &want), 0);
  EXPECT_EQ(found[1], sets[2].p);
  want = 7;
  EXPECT_EQ(C_meqry_setchk(2, found, &want), 1);
  EXPECT_EQ(found[1], 0);
  El p = make_point(0, 0);
  EXPECT_EQ(C_meqry_setchk(1, p.ep(), &got), 1);
  int32_t st = -1;
  C_mgers_erasee(sets[0].ep(), &st);
  ASSERT_EQ(C_meqry_setchk(3, none, &n), 0);
  EXPECT_EQ(n, 3);
  // Mode 4: the highest number in use (a new set takes it + 1, never a number given
  // before); mode 5 is no mode.
  ASSERT_EQ(C_meqry_setchk(4, none, &n), 0);
  EXPECT_EQ(n, 250);
  EXPECT_EQ(C_meqry_setchk(5, none, &n), 1);
  expect_store_ok(model);
}

// The mark walk's rule: an element made after the marks walks after them in its class,
// and lies above them, also when records erased before the marks wait for reuse: a mark
// always takes a new record. A new element walks last in its class whatever erased
// record it took.
TEST_F(StoreNestedSets, ANewElementOnAnErasedRecordWalksLastInItsClass) {
  int32_t model = open_model();
  El p1 = make_point(0, 0), gone = make_point(1, 1), l1 = make_line(0, 0, 1, 0), p2 = make_point(2, 2);
  auto walk3 = [&]() {
    return walk_positions(C_mgqry_nexte3);
  };
  EXPECT_EQ(walk3(), (std::vector<int32_t>{p1.p, gone.p, p2.p, l1.p}));
  int32_t st = -1;
  C_mgers_erasee(gone.ep(), &st);
  const int32_t t[8] = {991, 0, 0, 0, 0, 0, 0, 0};
  double zeros[2] = {0, 0};
  El mark, fresh;
  int32_t scratch = 0;
  C_mgcrt_stoelm(t, 2, zeros, &scratch, mark.ep(), &st);  // a class-7 mark
  ASSERT_GT(mark.p, p2.p) << "a mark takes a new record, not the erased one";
  fresh = make_point(3, 3);
  El l2 = make_line(0, 1, 1, 1);
  EXPECT_EQ(walk3(), (std::vector<int32_t>{p1.p, p2.p, fresh.p, l1.p, l2.p, mark.p}));
  C_mgers_erasee(p2.ep(), &st);
  El after_fresh = make_point(4, 4);
  EXPECT_EQ(after_fresh.p, p2.p) << "any erased record is taken again, below its class's last element too";
  El circle = make_circle(0, 0, 1);
  EXPECT_GT(circle.p, mark.p) << "no erased record is left";
  const int32_t t2[8] = {992, 0, 0, 0, 0, 0, 0, 0};
  El mark2;
  C_mgcrt_stoelm(t2, 2, zeros, &scratch, mark2.ep(), &st);
  EXPECT_GT(mark2.p, after_fresh.p) << "a mark never takes an erased record";
  const std::vector<int32_t> order{p1.p, fresh.p, after_fresh.p, l1.p, l2.p, circle.p, mark.p, mark2.p};
  EXPECT_EQ(walk3(), order);
  expect_store_ok(model);
  // The order is the areas' own: a restored model walks the same.
  ASSERT_EQ(C_mdlut_mdlsave(model, 7001), 0);
  El later = make_point(5, 5);
  ASSERT_EQ(C_mdlut_mdlrstr(model, 7001), 0);
  C_mltmi_micrnt(model);
  C_mgqry_ptrchk(later.ep(), &st);
  EXPECT_NE(st, 0) << "the restored model lacks the later point";
  EXPECT_EQ(walk3(), order);
  expect_store_ok(model);
}

TEST_F(StoreNestedSets, IndexedLookupsFollowErasureAndErasureInPlace) {
  int32_t model = open_model();
  El v1 = make_doubles(3005, {0}), d1 = make_doubles(3007, {0}), v2 = make_doubles(3005, {0});
  El h = make_doubles(3410, {0});
  auto placer = [&](int32_t gt) {
    std::vector<double> d(6, 0.0);  // word 11 = the header
    El e = make_doubles(gt, d);
    int32_t w = h.p;
    C_mgrpl_replce_l(e.ep(), 1, 11, &w);
    return e;
  };
  El pe1 = placer(2003), pe2 = placer(2003);
  placer(2001);
  EXPECT_EQ(C_meqry_getpacnt(h.ep()), 2);
  EXPECT_EQ(C_meqry_getdtcnt(h.ep()), 1);
  int32_t cur[2];
  ASSERT_EQ(C_meqry_nextv(v1.ep(), cur), 0);
  EXPECT_EQ(cur[1], v2.p);
  ASSERT_EQ(C_meqry_nextv(v2.ep(), cur), 0);
  EXPECT_EQ(cur[1], v1.p) << "wraps round";
  int32_t st = -1;
  C_mgers_erasee(pe1.ep(), &st);
  EXPECT_EQ(C_meqry_getpacnt(h.ep()), 1);
  // Erased in place by a direct store: passed over at once.
  ASSERT_EQ(kq_md_erase(v2.p), 0);
  ASSERT_EQ(C_meqry_nextv(v1.ep(), cur), 0);
  EXPECT_EQ(cur[1], v1.p) << "the only view left";
  ASSERT_EQ(kq_md_erase(pe2.p), 0);
  EXPECT_EQ(C_meqry_getpacnt(h.ep()), 0);
  // The record taken again by a text (the first of its class): the old entries are passed over.
  El text = make_doubles(1000, {0, 0, 0, 0});
  ASSERT_EQ(text.p, pe2.p);
  EXPECT_EQ(C_meqry_getpacnt(h.ep()), 0);
  El d2 = make_doubles(3007, {0});
  ASSERT_EQ(C_meqry_nextd(d1.ep(), cur), 0);
  EXPECT_EQ(cur[1], d2.p);
  expect_store_ok(model);
  // Attributes: found by number, kind and text; a text rewritten is found under the new one.
  El e = make_point(0, 0), att;
  C_mecrt_makatt(e.ep(), 7, "ABC", 3, 1, att.ep(), &st);
  ASSERT_EQ(st, 0);
  int32_t f[2];
  ASSERT_EQ(C_meqry_fndatt(7, 1, "ABC", 3, f), 0);
  EXPECT_EQ(f[1], att.p);
  EXPECT_EQ(C_meqry_fndatt(7, 1, "ABD", 3, f), 1);
  EXPECT_EQ(C_meqry_fndatt(7, 2, "ABC", 3, f), 1);
  int32_t word = 0;
  std::memcpy(&word, "XYZ", 3);
  ASSERT_EQ(C_mgrpl_replce_l(att.ep(), 1, 2, &word), 0);
  EXPECT_EQ(C_meqry_fndatt(7, 1, "ABC", 3, f), 1);
  ASSERT_EQ(C_meqry_fndatt(7, 1, "XYZ", 3, f), 0);
  EXPECT_EQ(f[1], att.p);
  // A copy of the model answers from its own areas.
  int32_t copy = C_mltmi_micopy(model);
  ASSERT_NE(copy, 0);
  C_mltmi_micrnt(copy);
  El cv1{copy, v1.p};
  ASSERT_EQ(C_meqry_nextv(cv1.ep(), cur), 0);
  EXPECT_EQ(cur[0], copy);
  EXPECT_EQ(cur[1], v1.p);
  ASSERT_EQ(C_meqry_fndatt(7, 1, "XYZ", 3, f), 0);
  EXPECT_EQ(f[0], copy);
  expect_store_ok(copy);
  C_mltmi_micrnt(model);
  C_mgers_erasee(e.ep(), &st);
  EXPECT_EQ(C_meqry_fndatt(7, 1, "XYZ", 3, f), 1) << "went with its last carrier";
  expect_store_ok(model);
  C_mltmi_micrnt(copy);
  EXPECT_EQ(C_meqry_fndatt(7, 1, "XYZ", 3, f), 0) << "the copy keeps its own";
}

// A random program of set operations (named sets with member 0, plain members, nested
// sets, removal, emptying, erasure of members and sets, erasure in place of plain
// members, sets numbered as the set commands number them) against a plain model of
// ordered member lists: every member list, parent list, set record and set number
// query gives exactly the plain model's answer, and the checker passes after each step.
TEST_F(StoreNestedSets, SetOperationsAgreeWithAPlainModel) {
  int32_t m = open_model();
  std::mt19937 rng(1217);
  std::map<int32_t, std::vector<int32_t>> sets;  // named set -> members (member 0 first)
  std::map<int32_t, std::vector<int32_t>> joined;  // plain element -> sets in joining order
  std::map<int32_t, int32_t> number;
  std::vector<int32_t> plain;
  auto pick = [&](auto& c) { return std::next(c.begin(), static_cast<long>(rng() % c.size())); };
  auto in_tree = [&](int32_t root, int32_t x) {
    std::vector<int32_t> todo{root};
    while (!todo.empty()) {
      int32_t s = todo.back();
      todo.pop_back();
      if (s == x) return true;
      for (int32_t q : sets[s])
        if (sets.count(q)) todo.push_back(q);
    }
    return false;
  };
  auto drop_everywhere = [&](int32_t x) {
    for (auto& [s, v] : sets) v.erase(std::remove(v.begin(), v.end(), x), v.end());
  };
  // A new element on a record erased in place: the store has taken the record out of
  // every set that still named it.
  auto taken_again = [&](int32_t p) { drop_everywhere(-p); };
  for (int step = 0; step < 800; ++step) {
    int op = static_cast<int>(rng() % 10);
    int32_t st = -1;
    if (op == 0 || sets.empty()) {
      El s;
      int32_t scratch = 0, n = 0, none[2] = {0, 0};
      C_mecrt_makset(3012, 0, 8, &scratch, s.ep(), &st);
      ASSERT_EQ(st, 0);
      ASSERT_EQ(C_meqry_setchk(3, none, &n), 0);
      int32_t want = 0;
      for (auto& [q, k] : number) want += k > 0;
      ASSERT_EQ(n, want);
      C_mgrpl_chghls(s.ep(), n + 1);
      number[s.p] = n + 1;
      El z{m, 0};
      ASSERT_EQ(C_meqry_getmem(s.ep(), 1, 1, z.ep()), 0);
      taken_again(s.p);
      taken_again(z.p);
      sets[s.p] = {z.p};
    } else if (op <= 2 || plain.empty()) {
      El e = make_point(step, 0);
      taken_again(e.p);
      plain.push_back(e.p);
      auto it = pick(sets);
      El s{m, it->first};
      int32_t at = static_cast<int32_t>(rng() % (it->second.size() + 2));
      C_merpl_addmem(s.ep(), 1, at, e.ep(), &st);
      ASSERT_EQ(st, 0);
      auto& v = it->second;
      if (at == 1) at = 2;
      if (at < 1 || at > static_cast<int32_t>(v.size())) v.push_back(e.p);
      else v.insert(v.begin() + (at - 1), e.p);
      joined[e.p].push_back(s.p);
    } else if (op == 3) {
      int32_t a = pick(sets)->first, b = pick(sets)->first;
      El sa{m, a}, sb{m, b};
      bool member = std::find(sets[a].begin(), sets[a].end(), b) != sets[a].end();
      C_merpl_addmem(sa.ep(), 1, 0, sb.ep(), &st);
      if (member || in_tree(b, a)) {
        ASSERT_EQ(st, 300) << a << " <- " << b;
      } else {
        ASSERT_EQ(st, 0);
        sets[a].push_back(b);
      }
    } else if (op == 4) {
      // A plain member or a nested set leaves a set.
      auto it = pick(sets);
      if (it->second.size() < 2) continue;
      int32_t x = it->second[1 + rng() % (it->second.size() - 1)];
      if (x <= 0) continue;
      El s{m, it->first}, e{m, x};
      C_meers_delmem(s.ep(), e.ep(), &st);
      ASSERT_EQ(st, 0);
      it->second.erase(std::find(it->second.begin(), it->second.end(), x));
      if (!sets.count(x)) {
        auto& j = joined[x];
        j.erase(std::find(j.begin(), j.end(), it->first));
      }
    } else if (op == 5) {
      auto it = pick(sets);
      El s{m, it->first};
      ASSERT_EQ(C_meers_setdel(s.ep()), 0);
      for (size_t k = 1; k < it->second.size(); ++k) {
        int32_t x = it->second[k];
        if (x <= 0 || sets.count(x)) continue;
        auto& j = joined[x];
        j.erase(std::find(j.begin(), j.end(), it->first));
      }
      it->second.resize(1);
    } else if (op == 6 || op == 7) {
      // Erasure of a set (with its member 0) or of a plain member, by the store or, for
      // a plain member, in place as a direct store does it.
      if (op == 6) {
        auto it = pick(sets);
        int32_t sp = it->first;
        El s{m, sp};
        C_mgers_erasee(s.ep(), &st);
        ASSERT_EQ(st, 0);
        for (size_t k = 1; k < it->second.size(); ++k) {
          int32_t x = it->second[k];
          if (x <= 0 || sets.count(x)) continue;
          auto& j = joined[x];
          j.erase(std::find(j.begin(), j.end(), sp));
        }
        sets.erase(it);
        number.erase(sp);
        drop_everywhere(sp);
      } else {
        auto it = pick(plain);
        int32_t x = *it;
        El e{m, x};
        if (rng() % 2) {
          C_mgers_erasee(e.ep(), &st);
          ASSERT_EQ(st, 0);
          drop_everywhere(x);
        } else {
          ASSERT_EQ(kq_md_erase(x), 0);
          // The sets still name it until the record is taken again; the store drops it
          // then. The plain model forgets it now and the checks below skip it.
          for (auto& [s, v] : sets) std::replace(v.begin(), v.end(), x, -x);
        }
        plain.erase(it);
        joined.erase(x);
      }
    } else {
      // Renumbering a set, as a rename would.
      auto it = pick(number);
      int32_t k = static_cast<int32_t>(rng() % 5);
      El s{m, it->first};
      C_mgrpl_chghls(s.ep(), k);
      it->second = k;
    }
    ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason() << " at step " << step;
    // Member lists: a record erased in place is still named until it is taken again.
    for (auto& [sp, want] : sets) {
      El s{m, sp};
      std::vector<int32_t> got = members(s), expect;
      std::vector<int32_t> cleaned;
      for (int32_t g : got) {
        auto w = std::find(want.begin(), want.end(), -g);
        if (w != want.end()) continue;  // erased in place, not yet forgotten
        cleaned.push_back(g);
      }
      for (int32_t w : want)
        if (w > 0) expect.push_back(w);
      ASSERT_EQ(cleaned, expect) << "set " << sp << " step " << step;
      int32_t type, sub, count, par;
      ASSERT_EQ(C_meqry_qryset(s.ep(), &type, &sub, &count, &par), 0);
      ASSERT_EQ(count, static_cast<int32_t>(got.size()));
      std::vector<int32_t> holders;
      for (auto& [q, v] : sets)
        if (std::find(v.begin(), v.end(), sp) != v.end()) holders.push_back(q);
      ASSERT_EQ(parents(s), holders) << "parents of set " << sp << " step " << step;
      ASSERT_EQ(par, static_cast<int32_t>(holders.size()));
      int32_t n = -1;
      ASSERT_EQ(C_meqry_setchk(1, s.ep(), &n), 0);
      ASSERT_EQ(n, number[sp]);
    }
    if (step % 20 == 19) {
      for (int32_t x : plain) {
        El e{m, x};
        ASSERT_EQ(parents(e), joined[x]) << "parents of " << x << " step " << step;
      }
    }
  }
}

}  // namespace
