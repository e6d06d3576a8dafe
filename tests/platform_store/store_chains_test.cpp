// Member chains of containers, the store target after its container is erased, the
// class order of the whole-model walk, and a differential run of store programs (with
// the direct relinking and erasure in place of the parts code) against a plain model
// of containers with ordered member lists.
#include <algorithm>
#include <map>
#include <random>

#include "tests/kqmlt/model_fixture.h"
#include "tests/support/parts_relink.h"

using namespace kqtest;

namespace {

int32_t& hw(int32_t m, int32_t p, int off) { return kq_md_area(m, 0)[p - 1 + off]; }

class StoreChains : public ModelTest {
 protected:
  std::vector<int32_t> walk(int32_t m, int32_t c, bool forward = true) {
    std::vector<int32_t> seen;
    int32_t cont[2] = {m, c};
    C_meqry_stnexte(cont);
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while ((forward ? C_mgqry_nexte(prev, next) : C_mgqry_bnexte(prev, next)) == 0 && next[1] != 0) {
      seen.push_back(next[1]);
      prev[0] = next[0];
      prev[1] = next[1];
      if (seen.size() > 100000) break;
    }
    return seen;
  }
  std::vector<int32_t> chain_words(const El& c) {
    std::vector<int32_t> w(3, 0);
    C_mgqry_retrve_l(c.ep(), 3, 17, w.data());
    return w;
  }
  El in(const El& container, int32_t gt) {
    C_mecrt_ststoelm(container.ep());
    El e = make_doubles(gt, {1, 2, 3, 4, 5});
    int32_t top[2] = {container.m, 0};
    C_mecrt_ststoelm(top);
    return e;
  }
};

TEST_F(StoreChains, ContainerWordsAndMemberLinksFollowCreationMovesAndErasure) {
  int32_t m = open_model();
  El v = make_doubles(3005, {0, 0, 1, 0, 1});
  El w = make_doubles(3007, {0, 0, 1, 0, 1});
  EXPECT_EQ(chain_words(w), (std::vector<int32_t>{w.p, w.p, w.p})) << "an empty container names itself";
  El a = in(v, 1), b = in(v, 2), c = in(v, 3);
  EXPECT_EQ(chain_words(v), (std::vector<int32_t>{a.p, c.p, c.p}));
  const struct { const El* e; int32_t up, down; } links[] = {
      {&a, v.p, b.p}, {&b, a.p, c.p}, {&c, b.p, v.p}};
  for (const auto& l : links) {
    EXPECT_EQ(C_mgqry_getupptr(l.e->ep()), l.up) << l.e->p;
    EXPECT_EQ(C_mgqry_getdwptr(l.e->ep()), l.down) << l.e->p;
    // The record's words 10 and 11 counted from 0, where the parts code relinks them.
    EXPECT_EQ(hw(m, l.e->p, 10), l.up) << l.e->p;
    EXPECT_EQ(hw(m, l.e->p, 11), l.down) << l.e->p;
  }
  int32_t vd = C_mgqry_getdtptr(v.ep());
  EXPECT_EQ(kq_md_area(m, 1)[vd + 19 - 1], a.p) << "data word 17 is data-area word d + 19";
  // Moving: to the end of the new owner's chain, the old chain closes over the gap.
  ASSERT_EQ(C_mgrpl_chgvwptr(c.ep(), w.p), 0);
  ASSERT_EQ(C_mgrpl_chgvwptr(a.ep(), w.p), 0);
  EXPECT_EQ(walk(m, w.p), (std::vector<int32_t>{c.p, a.p})) << "chain order, not position order";
  EXPECT_EQ(walk(m, w.p, false), (std::vector<int32_t>{a.p, c.p}));
  EXPECT_EQ(walk(m, v.p), std::vector<int32_t>{b.p});
  EXPECT_EQ(chain_words(v), (std::vector<int32_t>{b.p, b.p, b.p}));
  EXPECT_EQ(C_mgqry_getupptr(b.ep()), v.p);
  EXPECT_EQ(C_mgqry_getdwptr(b.ep()), v.p);
  expect_store_ok(m);
  // Erasing the first member; erasing the last leaves the container empty.
  int32_t st = -1;
  C_mgers_erasee(c.ep(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(chain_words(w), (std::vector<int32_t>{a.p, a.p, a.p}));
  EXPECT_EQ(C_mgqry_getupptr(a.ep()), w.p);
  C_mgers_erasee(a.ep(), &st);
  EXPECT_EQ(chain_words(w), (std::vector<int32_t>{w.p, w.p, w.p}));
  // The store's own erasure leaves the in-place layout with the status word telling
  // that nothing names the record.
  for (int k = 1; k < 12; ++k) EXPECT_EQ(hw(m, a.p, k), k == 4 ? 0x40000000 : 0) << "word " << k;
  EXPECT_TRUE(walk(m, w.p).empty());
  // A copy of a container keeps its members' order and links its own chain.
  El d = in(v, 2), e = in(v, 1);
  ASSERT_EQ(C_mgrpl_chgvwptr(b.ep(), w.p), 0);
  ASSERT_EQ(C_mgrpl_chgvwptr(b.ep(), v.p), 0);  // b now after d and e
  const double id[5] = {0, 0, 1, 0, 1};
  El copy;
  ASSERT_EQ(C_mgrpl_trelem(131, id, id, v.ep(), copy.ep(), &st), 0);
  std::vector<int32_t> members = walk(m, copy.p);
  ASSERT_EQ(members.size(), 3u);
  std::vector<int32_t> kinds;
  for (int32_t p : members) {
    int32_t el[2] = {m, p};
    kinds.push_back(C_mgqry_getgt(el));
  }
  EXPECT_EQ(kinds, (std::vector<int32_t>{2, 1, 2})) << "d, e, b";
  EXPECT_EQ(walk(m, v.p), (std::vector<int32_t>{d.p, e.p, b.p}));
  expect_store_ok(m);
}

TEST_F(StoreChains, ErasingTheTargetSendsNewElementsToTheTopLevel) {
  int32_t m = open_model();
  El v = make_doubles(3005, {0, 0, 1, 0, 1});
  C_mecrt_ststoelm(v.ep());
  El inside = make_point(1, 1);
  ASSERT_EQ(C_mgqry_getvwptr(inside.ep()), v.p);
  int32_t st = -1;
  C_mgers_erasee(v.ep(), &st);
  ASSERT_EQ(st, 0);
  int32_t t[2] = {-1, -1};
  EXPECT_EQ(C_meqry_gtstoelm(t), 0);
  EXPECT_EQ(t[0], m);
  EXPECT_EQ(t[1], 0) << "the target is back at the top level";
  // A new container takes the erased position; it must not receive what comes next.
  El w = make_doubles(3007, {0, 0, 1, 0, 1});
  ASSERT_EQ(w.p, v.p) << "the erased record is reused";
  El later = make_point(2, 2);
  ASSERT_NE(later.p, 0);
  EXPECT_EQ(C_mgqry_getvwptr(later.ep()), 0);
  EXPECT_TRUE(walk(m, w.p).empty());
  expect_store_ok(m);
}

TEST_F(StoreChains, ATargetThatCannotOwnIsRefused) {
  int32_t m = open_model();
  El pt = make_point(0, 0);
  El v = make_doubles(3005, {0, 0, 1, 0, 1});
  El gone = make_doubles(3007, {0, 0, 1, 0, 1});
  // gone is erased in place, as a direct store does it.
  hw(m, gone.p, 0) = MODEL.w[3];
  for (int k = 1; k < 12; ++k) hw(m, gone.p, k) = 0;
  MODEL.w[3] = gone.p;
  const struct { int32_t pos; int32_t status; const char* what; } cases[] = {
      {pt.p, 300, "a point"}, {gone.p, 150, "a record erased in place"}, {v.p, 0, "a view"},
      {0, 0, "the top level"}};
  for (const auto& c : cases) {
    int32_t target[2] = {m, c.pos};
    EXPECT_EQ(C_mecrt_ststoelm(target), c.status) << c.what;
    int32_t end = MODEL.w[4], st = -1;
    El e = make_doubles(1, {5, 5}, 0, &st);
    EXPECT_EQ(st, c.status) << c.what;
    if (c.status != 0) {
      EXPECT_EQ(e.p, 0) << c.what;
      EXPECT_EQ(MODEL.w[4], end) << c.what << ": nothing stored";
    } else {
      EXPECT_EQ(C_mgqry_getvwptr(e.ep()), c.pos) << c.what;
    }
  }
  EXPECT_EQ(C_mgrpl_chgvwptr(v.ep(), pt.p), 300) << "a point cannot own a view";
  // An attribute element may be attached to a point.
  El att;
  int32_t st = -1;
  C_mecrt_makatt(pt.ep(), 7, "ab", 2, 1, att.ep(), &st);
  ASSERT_EQ(st, 0);
  expect_store_ok(m);
  // The checker rejects a point that owns a point, written directly into the area.
  El other = make_point(3, 3);
  hw(m, other.p, 5) = pt.p;
  EXPECT_EQ(kq_store_check(m), 1);
  EXPECT_NE(std::string(kq_store_check_reason()).find("cannot own"), std::string::npos)
      << kq_store_check_reason();
}

TEST_F(StoreChains, WholeModelWalkGoesClassByClassNewElementsLastInTheirClass) {
  open_model();
  El l1 = make_line(0, 0, 1, 0);
  El p1 = make_point(0, 0);
  El v = make_doubles(3005, {0, 0, 1, 0, 1});
  El c1 = make_circle(0, 0, 1);
  El p2 = make_point(1, 1);
  El l2 = make_line(0, 1, 1, 1);
  El copy;
  int32_t st = -1;
  C_mecrt_bndmak(l1.ep(), copy.ep(), &st);
  ASSERT_EQ(st, 0);
  El set;
  int32_t scratch = 0;
  C_mecrt_makset(3011, 3, 2, &scratch, set.ep(), &st);
  auto walk3 = [&]() {
    return walk_positions(C_mgqry_nexte3);
  };
  EXPECT_EQ(walk3(), (std::vector<int32_t>{p1.p, p2.p, l1.p, l2.p, c1.p, v.p, copy.p, set.p}))
      << "points, lines, circles, structural, work copies, then elements of no class";
  El p3 = make_point(2, 2);
  C_mgoper_sttrvs(2, 1, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(walk3(), (std::vector<int32_t>{p1.p, p2.p, p3.p, l1.p, l2.p}))
      << "a new point ends the points; boundary copies only under class 8";
  C_mgoper_sttrvs(8, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(walk3(), std::vector<int32_t>{copy.p});
  // An element erased under the walk: the walk goes on in its class.
  C_mgoper_sttrvs(1, 2, 0, 0, 0, 0, 0, 0, 0);
  int32_t prev[2] = {0, 0}, next[2];
  ASSERT_EQ(C_mgqry_nexte3(prev, next), 0);
  ASSERT_EQ(C_mgqry_nexte3(next, next), 0);
  ASSERT_EQ(next[1], p2.p);
  C_mgers_erasee(p2.ep(), &st);
  ASSERT_EQ(C_mgqry_nexte3(next, next), 0);
  EXPECT_EQ(next[1], p3.p);
  C_mgoper_rstrvs();
}

// ---- differential run ----

struct Plain {
  std::vector<int32_t> made;                     // creation order (erased ones dropped)
  std::map<int32_t, int32_t> gt;                 // live element -> type
  std::map<int32_t, int32_t> owner;              // live element -> owner (0 top)
  std::map<int32_t, std::vector<int32_t>> members;  // container -> members in order
  std::vector<int32_t> containers() const {
    std::vector<int32_t> c;
    for (auto& [p, t] : gt)
      if (t == 3005 || t == 3007) c.push_back(p);
    return c;
  }
  void remove(int32_t p) {
    int32_t o = owner[p];
    if (o) {
      auto& v = members[o];
      v.erase(std::find(v.begin(), v.end(), p));
    }
    for (int32_t q : std::vector<int32_t>(members[p])) remove(q);
    members.erase(p);
    gt.erase(p);
    owner.erase(p);
    made.erase(std::find(made.begin(), made.end(), p));
  }
  // The class walk: class by class, each in creation order.
  std::vector<int32_t> class_walk() const {
    std::vector<int32_t> out;
    for (int32_t c = 1; c <= 6; ++c)
      for (int32_t p : made) {
        int32_t t = gt.at(p);
        int32_t pc = t == 1 ? 1 : t == 2 ? 2 : t == 3 ? 3 : t == 15 ? 4 : t == 1000 ? 5 : 6;
        if (pc == c) out.push_back(p);
      }
    return out;
  }
};

TEST_F(StoreChains, WalksAgreeWithAPlainModelUnderStoreAndDirectEdits) {
  int32_t m = open_model();
  std::mt19937 rng(20261217);
  Plain plain;
  const int32_t types[] = {1, 2, 3, 15, 1000, 3005, 3007};
  for (int step = 0; step < 1500; ++step) {
    std::vector<int32_t> cont = plain.containers();
    cont.push_back(0);
    int op = static_cast<int>(rng() % 12);
    auto any = [&]() { return std::next(plain.gt.begin(), static_cast<long>(rng() % plain.gt.size()))->first; };
    if (op < 5 || plain.gt.empty()) {
      int32_t gt = types[rng() % 7];
      int32_t o = cont[rng() % cont.size()];
      int32_t t[2] = {m, o};
      ASSERT_EQ(C_mecrt_ststoelm(t), 0);
      El e = make_doubles(gt, {1, 2, 3, 4, 5});
      ASSERT_NE(e.p, 0);
      plain.gt[e.p] = gt;
      plain.made.push_back(e.p);
      plain.owner[e.p] = o;
      if (o) plain.members[o].push_back(e.p);
    } else if (op < 7) {
      int32_t p = any(), st = -1, e[2] = {m, p};
      C_mgers_erasee(e, &st);
      ASSERT_EQ(st, 0);
      plain.remove(p);
    } else if (op < 10) {
      // A move, through the owner call or as the parts code relinks.
      int32_t p = any();
      int32_t t = cont[rng() % cont.size()];
      bool nested = false;  // no owner cycles
      for (int32_t up = t; up != 0; up = plain.owner[up]) nested = nested || up == p;
      if (nested || plain.owner[p] == t) continue;
      int32_t e[2] = {m, p};
      if (op == 9 && t != 0 && plain.owner[p] != 0) parts_relink(m, p, t);
      else ASSERT_EQ(C_mgrpl_chgvwptr(e, t), 0);
      int32_t o = plain.owner[p];
      if (o) {
        auto& v = plain.members[o];
        v.erase(std::find(v.begin(), v.end(), p));
      }
      plain.owner[p] = t;
      if (t) plain.members[t].push_back(p);
    } else {
      // Erasure in place of an element that owns nothing, as a direct store does it: the
      // record goes onto the erased chain, the chain it was linked in is left alone.
      int32_t p = any();
      if (plain.gt[p] == 3005 || plain.gt[p] == 3007) continue;
      int32_t d = hw(m, p, 7);
      if (d) kq_md_area(m, 1)[d] = 0;
      hw(m, p, 0) = MODEL.w[3];
      for (int k = 1; k < 12; ++k) hw(m, p, k) = 0;
      MODEL.w[3] = p;
      int32_t o = plain.owner[p];
      plain.remove(p);
      // The walk that meets the erased record rebuilds the chain without it, in order.
      if (o) {
        ASSERT_EQ(walk(m, o), plain.members[o]) << "container " << o << " step " << step;
      }
    }
    ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason() << " at step " << step;
    if (step % 25 != 24) continue;
    for (int32_t c : plain.containers()) {
      const std::vector<int32_t>& want = plain.members[c];
      ASSERT_EQ(walk(m, c), want) << "container " << c << " step " << step;
      std::vector<int32_t> back(want.rbegin(), want.rend());
      ASSERT_EQ(walk(m, c, false), back) << "container " << c << " step " << step;
    }
    std::vector<int32_t> all;
    for (auto& [p, t] : plain.gt) all.push_back(p);
    ASSERT_EQ(walk(m, 0), all) << "the top-level walk is the whole model in position order";
    std::vector<int32_t> by_class;
    for (int32_t prev[2] = {0, 0}, next[2]; C_mgqry_nexte3(prev, next) == 0 && next[1] != 0;) {
      by_class.push_back(next[1]);
      prev[0] = next[0];
      prev[1] = next[1];
    }
    ASSERT_EQ(by_class, plain.class_walk()) << "a new element walks last in its class, step " << step;
    ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason() << " after the walks";
  }
}

TEST_F(StoreChains, AWalkGoesOnPastTheMemberItJustErased) {
  int32_t m = open_model();
  El v = make_doubles(3005, {0, 0, 1, 0, 1});
  El a = in(v, 1), b = in(v, 2), c = in(v, 3);
  El w = make_doubles(3007, {0, 0, 1, 0, 1});
  ASSERT_EQ(C_mgrpl_chgvwptr(a.ep(), w.p), 0);
  ASSERT_EQ(C_mgrpl_chgvwptr(a.ep(), v.p), 0);  // v: b, c, a
  int32_t cont[2] = {m, v.p};
  C_meqry_stnexte(cont);
  std::vector<int32_t> seen;
  int32_t prev[2] = {0, 0}, next[2];
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    seen.push_back(next[1]);
    int32_t st = -1;
    C_mgers_erasee(next, &st);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{b.p, c.p, a.p}));
  EXPECT_EQ(chain_words(v), (std::vector<int32_t>{v.p, v.p, v.p}));
  expect_store_ok(m);
}

}  // namespace

namespace {

class StoreParts : public ModelTest {};

// A part header (block length 33) and a part element naming it, in container `in`.
struct Part {
  El header, element;
};
Part make_part(int32_t m, int32_t in) {
  Part p;
  int32_t t[2] = {m, in}, top[2] = {m, 0};
  C_mecrt_ststoelm(top);
  const int32_t hdr[8] = {3410, 10, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(C_mgcrt_stodata(hdr, 33, p.header.ep()), 0);
  C_mecrt_ststoelm(t);
  std::vector<int32_t> data(12, 0);
  data[11] = p.header.p;
  const int32_t pe[8] = {2003, 10, 1, 0, 0, 0, 0, 0};
  int32_t st = -1, scratch = 0;
  C_mgcrt_stoelm_l(pe, 12, data.data(), &scratch, p.element.ep(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(C_merpl_chgpaptr(p.header.ep(), p.element.p), 0);
  C_mecrt_ststoelm(top);
  return p;
}

TEST_F(StoreParts, TheEnclosingPartIsFoundThroughTheHeadersRecordOfItsPartElement) {
  int32_t m = open_model();
  El v = make_doubles(3005, {0, 0, 1, 0, 1});
  Part outer = make_part(m, v.p);
  Part middle = make_part(m, outer.header.p);
  Part inner = make_part(m, middle.header.p);
  int32_t t[2] = {m, inner.header.p};
  C_mecrt_ststoelm(t);
  El e = make_point(1, 1);
  // Climb: owner; a part header's part element, and on to its owner.
  std::vector<int32_t> climbed;
  int32_t cur[2] = {m, e.p};
  for (int depth = 0; depth < 10; ++depth) {
    int32_t owner[2] = {m, C_mgqry_getvwptr(cur)};
    if (C_mgqry_getgt(owner) != 3410) break;
    cur[1] = C_meqry_getpaptr(owner);
    climbed.push_back(cur[1]);
  }
  EXPECT_EQ(climbed, (std::vector<int32_t>{inner.element.p, middle.element.p, outer.element.p}));
  int32_t word30 = 0;
  C_mgqry_retrve_l(middle.header.ep(), 1, 30, &word30);
  EXPECT_EQ(word30, middle.element.p) << "header data word 30 records the part element";
  // A second placement of the same header: the header's record decides.
  int32_t in_view[2] = {m, v.p};
  C_mecrt_ststoelm(in_view);
  std::vector<int32_t> data(12, 0);
  data[11] = middle.header.p;
  const int32_t pe[8] = {2003, 10, 1, 0, 0, 0, 0, 0};
  El second;
  int32_t st = -1, scratch = 0;
  C_mgcrt_stoelm_l(pe, 12, data.data(), &scratch, second.ep(), &st);
  EXPECT_EQ(C_meqry_getpaptr(middle.header.ep()), middle.element.p);
  ASSERT_EQ(C_merpl_chgpaptr(middle.header.ep(), second.p), 0);
  EXPECT_EQ(C_meqry_getpaptr(middle.header.ep()), second.p);
  EXPECT_EQ(C_meqry_getpacnt(middle.header.ep()), 2);
  // A stale record (the element erased) falls back to the element that names the header.
  C_mgers_erasee(second.ep(), &st);
  EXPECT_EQ(C_meqry_getpaptr(middle.header.ep()), middle.element.p);
  expect_store_ok(m);
}

}  // namespace
