// Part navigation, header colours, search fields, counts, clash checks, the
// reference-part walk, shared sets, associating parts and registration screening.
#include <algorithm>
#include <cstring>
#include <map>
#include <functional>
#include <random>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "tests/kqparts1/part_struct_fixture.h"

extern "C" void kq_parts_set_partmd(int32_t model, int32_t on);

using namespace kqtest;
using namespace kq::parts;

namespace {

PartsPartId make_id(const char* number, const char* sub = "") {
  PartsPartId id{};
  std::memset(id.number, ' ', 16);
  std::memset(id.sub, ' ', 4);
  std::memcpy(id.number, number, std::strlen(number));
  std::memcpy(id.sub, sub, std::strlen(sub));
  id.number_length = 16;
  id.sub_length = 4;
  return id;
}

// A member of some set (the set pointer may name an emptied list).
bool in_set(const El& h) {
  El set;
  return C_mgqry_getpar(h.ep(), 1, 1, set.ep()) == 0 && set.p != 0;
}

struct Nav {
  int32_t rc;
  El pe, h;
};

Nav nav(int32_t mode, int32_t kinds, const El& start) {
  Nav n;
  n.rc = C_parts_gtnxpart(mode, kinds, start.ep(), n.pe.ep(), n.h.ep());
  return n;
}

class PartNavTest : public PartStructTest {
 protected:
  void name(const Part& p, const char* number) {
    ASSERT_EQ(C_parts_stpartid(3, p.e.ep(), make_id(number)), 0);
  }
  // Chain words 17, 18 and 19 of a container.
  std::vector<int32_t> chain_words(const El& c) { return {word(c, 17), word(c, 18), word(c, 19)}; }
  // Members of a container in chain order.
  std::vector<int32_t> members(const El& c) {
    std::vector<int32_t> out;
    C_meqry_stnexte(c.ep());
    El prev, e;
    while (C_mgqry_nexte(prev.ep(), e.ep()) == 0 && e.p != 0) {
      out.push_back(e.p);
      prev = e;
    }
    return out;
  }
};

TEST_F(PartNavTest, NavigationModes) {
  fixture();
  struct Case {
    int32_t mode, kinds;
    const El* start;
    int32_t rc;
    const Part* hit;
  } cases[] = {
      {1, 1, &A.h, kBadArgument, nullptr},  // placed directly in a view
      {2, 1, &A.h, kBadArgument, nullptr},
      {1, 1, &A1.h, 0, &A},
      {2, 1, &A1.h, 0, &A},
      {3, 1, &V, 0, &A},
      {3, 1, &A.h, 0, &A1},
      {4, 1, &A1.h, 0, &A2},
      {4, 1, &A2.h, 0, &A1},  // wraps
      {5, 1, &A1.h, 0, &A2},
      {6, 1, &A2.h, kBadArgument, nullptr},  // the last part, no wrap
      {7, 1, &A1.h, kBadArgument, nullptr},
      {6, 1, &A.h, 0, &B},
      {7, 1, &R.h, 0, &B},
      {4, 1, &B1.h, 0, &B1},  // alone in its part: itself again
      {6, 2, &A.h, 0, &B},
      {0, 1, &A.h, kBadArgument, nullptr},
      {8, 1, &A.h, kBadArgument, nullptr},
      {4, 3, &A.h, kBadArgument, nullptr},
      {4, 1, &V, kBadArgument, nullptr},  // a container start only for mode 3
      {4, 2, &B1.h, kBadPointer, nullptr},  // a global start with kinds 2
  };
  for (const Case& c : cases) {
    Nav n = nav(c.mode, c.kinds, *c.start);
    EXPECT_EQ(n.rc, c.rc) << c.mode << "/" << c.kinds << " from " << c.start->p;
    if (c.hit) {
      EXPECT_EQ(n.pe.p, c.hit->e.p) << c.mode << " from " << c.start->p;
      EXPECT_EQ(n.h.p, c.hit->h.p);
    }
  }
  expect_store_ok(m_);
}

TEST_F(PartNavTest, LocalKindsPassOverHiddenAndHollowParts) {
  model();
  El v = container(3005);
  Part c1 = part(10, v), c2 = part(10, v), c3 = part(10, v), g = part(11, v), c4 = part(10, v);
  C_mgrpl_setshob(0, c2.e.ep());
  Nav n = nav(6, 2, c1.h);
  EXPECT_EQ(n.rc, kNoHit);
  EXPECT_EQ(n.pe.p, c3.e.p);
  // the global part is no candidate; the hollow one is passed over
  C_mgrpl_chghlw(c4.e.ep(), 1);
  n = nav(6, 2, c3.h);
  EXPECT_EQ(n.rc, kNoHit);
  EXPECT_EQ(n.pe.p, c4.e.p);  // no hit: the last element visited
  EXPECT_EQ(n.h.p, 0);
  n = nav(6, 1, c3.h);
  EXPECT_EQ(n.rc, 0);
  EXPECT_EQ(n.pe.p, g.e.p);
  // with wrap, c1 is met again
  n = nav(4, 2, c3.h);
  EXPECT_EQ(n.rc, kNoHit);
  EXPECT_EQ(n.pe.p, c1.e.p);
}

// All seven modes on random nests beside a plain tree of the same parts.
TEST_F(PartNavTest, RandomNestsMatchPlainTree) {
  std::mt19937 rng(7);
  for (int round = 0; round < 6; ++round) {
    model();
    El v = container(3005);
    struct Node {
      Part p;
      int32_t owner;  // index, -1 the view
      int32_t kind;
      bool shown;
    };
    std::vector<Node> nodes;
    std::map<int32_t, std::vector<int32_t>> kids;  // owner index -> children in order
    const int n = 30;
    for (int i = 0; i < n; ++i) {
      int32_t owner = nodes.empty() || rng() % 3 == 0 ? -1 : static_cast<int32_t>(rng() % nodes.size());
      int32_t kind = (rng() % 5 == 0) ? 11 : 10;
      if (owner >= 0 && nodes[static_cast<size_t>(owner)].kind == 11) kind = 11;
      Part p = part(kind, owner < 0 ? v : nodes[static_cast<size_t>(owner)].p.h);
      bool shown = rng() % 4 != 0;
      if (!shown) C_mgrpl_setshob(0, p.e.ep());
      nodes.push_back({p, owner, kind, shown});
      kids[owner].push_back(i);
    }
    auto up_shown = [&](int32_t i) {
      for (; i >= 0; i = nodes[static_cast<size_t>(i)].owner)
        if (!nodes[static_cast<size_t>(i)].shown) return false;
      return true;
    };
    for (int i = 0; i < n; ++i) {
      const Node& s = nodes[static_cast<size_t>(i)];
      for (int32_t kinds = 1; kinds <= 2; ++kinds) {
        for (int32_t mode = 1; mode <= 7; ++mode) {
          // expected by the plain tree
          int32_t rc = kBadArgument, hit = -1;
          bool passed = false;
          if (kinds == 2 && s.kind != 10) {
            rc = kBadPointer;
          } else if (mode == 1 || mode == 2) {
            if (s.owner >= 0) {
              hit = s.owner;
              if (mode == 1)
                while (nodes[static_cast<size_t>(hit)].owner >= 0) hit = nodes[static_cast<size_t>(hit)].owner;
              rc = kinds == 2 && !up_shown(hit) ? kNoHit : 0;
            }
          } else {
            const std::vector<int32_t> empty;
            const std::vector<int32_t>& sib = mode == 3 ? (kids.count(i) ? kids[i] : empty) : kids[s.owner];
            std::vector<int32_t> order;
            const int32_t at = static_cast<int32_t>(std::find(sib.begin(), sib.end(), i) - sib.begin());
            const int32_t m = static_cast<int32_t>(sib.size());
            const bool fwd = mode == 3 || mode == 4 || mode == 6;
            if (mode == 3) order = sib;
            else if (mode == 4) for (int32_t k = 1; k <= m; ++k) order.push_back(sib[static_cast<size_t>((at + k) % m)]);
            else if (mode == 5) for (int32_t k = 1; k <= m; ++k) order.push_back(sib[static_cast<size_t>((at - k + m) % m)]);
            else if (fwd) for (int32_t k = at + 1; k < m; ++k) order.push_back(sib[static_cast<size_t>(k)]);
            else for (int32_t k = at - 1; k >= 0; --k) order.push_back(sib[static_cast<size_t>(k)]);
            for (int32_t c : order) {
              const Node& x = nodes[static_cast<size_t>(c)];
              if (kinds == 2 && x.kind != 10) continue;
              if (kinds == 1 || up_shown(c)) {
                hit = c;
                break;
              }
              passed = true;
            }
            rc = hit >= 0 ? (passed ? kNoHit : 0) : (passed ? kNoHit : kBadArgument);
          }
          Nav got = nav(mode, kinds, s.p.h);
          ASSERT_EQ(got.rc, rc) << "round " << round << " part " << i << " mode " << mode << " kinds " << kinds;
          if (hit >= 0) {
            ASSERT_EQ(got.pe.p, nodes[static_cast<size_t>(hit)].p.e.p) << mode << "/" << kinds;
          }
        }
      }
    }
    expect_store_ok(m_);
    C_mltmi_miclos(m_);
  }
}

TEST_F(PartNavTest, HeaderColoursInPartMode) {
  model();
  El v = container(3005);
  Part a = part(10, v), b = part(10, a.h), c = part(10, b.h), d = part(10, a.h), e = part(10, v);
  kq_parts_set_partmd(m_, 1);
  C_mgoper_setmcurp(b.h.ep(), m_);
  C_meoper_setvdp(v.ep(), 0, 0);
  for (int32_t colour_a : {7, 0}) {
    C_mgrpl_chghcolr(a.e.ep(), colour_a);
    C_mgrpl_chghcolr(b.e.ep(), 5);
    ASSERT_EQ(C_parts_setphcol(), 0);
    EXPECT_EQ(C_mgqry_gethcolr(b.h.ep()), colour_a != 0 ? colour_a : 5);
    EXPECT_EQ(C_mgqry_gethcolr(c.h.ep()), 128);
    for (const Part* p : {&a, &d, &e}) EXPECT_EQ(C_mgqry_gethcolr(p->h.ep()), 129);
  }
  // not in part mode: nothing changes
  kq_parts_set_partmd(m_, 0);
  C_mgrpl_chghcolr(c.h.ep(), 3);
  EXPECT_EQ(C_parts_setphcol(), 0);
  EXPECT_EQ(C_mgqry_gethcolr(c.h.ep()), 3);
  kq_parts_set_partmd(m_, 0);
}

TEST_F(PartNavTest, HeaderNumberAndOuterSelection) {
  fixture();
  for (int32_t n : {0, 255, 256, 1000, 65535}) {
    C_parts_setphend(A.h.ep(), n);
    EXPECT_EQ(C_parts_getphend(A.h.ep()), n);
  }
  // A and A1 selected: only A is listed, with its container
  C_group_sbclrtmp();
  C_group_sbaddtmp(A.e.ep());
  C_group_sbaddtmp(A1.e.ep());
  C_group_sbaddtmp(B1.e.ep());
  ASSERT_EQ(C_parts_getthptr(3, V.ep()), 0);
  std::vector<int32_t> pos = chain(3);
  EXPECT_EQ(pos, (std::vector<int32_t>{A.h.p, B1.h.p}));
  EXPECT_EQ(kq_parts_rec(C_parts_gethead(3))->flags, V.p);
  EXPECT_EQ(kq_parts_rec(kq_parts_rec(C_parts_gethead(3))->next)->flags, B.h.p);
  C_group_sbclrtmp();
}

TEST_F(PartNavTest, SearchFieldStore) {
  char text[256], got[256];
  for (int32_t f : {7, 3, 5}) {
    std::memset(text, 'a' + f, sizeof text);
    ASSERT_EQ(C_parts_srhfield(1, f, text), 0);
  }
  std::memset(text, 'z', sizeof text);
  ASSERT_EQ(C_parts_srhfield(1, 5, text), 0);  // replaced, no new block
  int32_t list[16];
  const int32_t n = kq_parts_srhfield_list(list, 16);
  EXPECT_EQ(std::vector<int32_t>(list, list + n), (std::vector<int32_t>{0, 3, 5, 7}));
  C_parts_srhfield(2, 5, got);
  EXPECT_EQ(got[0], 'z');
  C_parts_srhfield(2, 3, got);
  EXPECT_EQ(got[255], 'a' + 3);
  std::memset(got, 1, sizeof got);
  EXPECT_EQ(C_parts_srhfield(2, 9, got), 0);
  EXPECT_TRUE(std::all_of(got, got + 256, [](char c) { return c == 0; }));
  // a block that cannot be had: 212, the list as it was
  kq_inject_fail("C_subcore_malloc", 0);
  EXPECT_EQ(C_parts_srhfield(1, 4, text), kSystem);
  kq_inject_clear();
  EXPECT_EQ(kq_parts_srhfield_list(list, 16), 4);
  EXPECT_EQ(C_parts_srhfield(3, 4, text), kBadArgument);
}

TEST_F(PartNavTest, CountsByKind) {
  model();
  El v = container(3005);
  part(10, v);
  part(10, v);
  part(30, v);
  int32_t o[6];
  const int32_t before = MD.current;
  ASSERT_EQ(C_parts_ckpexist(m_, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]), 0);
  EXPECT_EQ(std::vector<int32_t>(o, o + 6), (std::vector<int32_t>{2, 0, 0, 0, 1, 1}));
  EXPECT_EQ(MD.current, before);
  EXPECT_EQ(C_parts_ckexstrp(), 1);
  std::fill(o, o + 6, 9);
  EXPECT_EQ(C_parts_ckpexist(999, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]), kNotSelectable);
  EXPECT_EQ(std::vector<int32_t>(o, o + 6), (std::vector<int32_t>(6, 0)));
  EXPECT_EQ(MD.current, before);
  int32_t found = 9;
  EXPECT_EQ(C_parts_cksameid(3, 0, 999, &found, nullptr, nullptr, nullptr), kNotSelectable);
  EXPECT_EQ(found, 0);
}

TEST_F(PartNavTest, ReferencePartWalk) {
  fixture();
  Part inner = part(30, A.h);  // a top reference part inside a local part
  const int32_t depth = kq_parts_nextrp_depth();
  auto walk_all = [&]() {
    std::vector<int32_t> hits;
    int32_t vp = 0, dp = 0, hp = 0;
    El prev, next, owner;
    for (int guard = 0; guard < 100; ++guard) {
      EXPECT_EQ(C_parts_nextrp(&vp, &dp, &hp, prev.ep(), next.ep(), owner.ep()), 0);
      if (next.p == 0) break;
      hits.push_back(next.p);
      prev = next;
    }
    return hits;
  };
  // R in the view first, then the one inside A (header phase); RC is inside R
  int32_t vp = 0, dp = 0, hp = 0;
  El prev, next, owner;
  ASSERT_EQ(C_parts_nextrp(&vp, &dp, &hp, prev.ep(), next.ep(), owner.ep()), 0);
  EXPECT_EQ(next.p, R.e.p);
  EXPECT_EQ(owner.p, V.p);
  EXPECT_EQ(kq_parts_nextrp_depth(), depth + 1);
  // a second walk run to its end in between
  EXPECT_EQ(walk_all(), (std::vector<int32_t>{R.e.p, inner.e.p}));
  EXPECT_EQ(kq_parts_nextrp_depth(), depth + 1);
  prev = next;
  ASSERT_EQ(C_parts_nextrp(&vp, &dp, &hp, prev.ep(), next.ep(), owner.ep()), 0);
  EXPECT_EQ(next.p, inner.e.p);
  EXPECT_EQ(owner.p, A.h.p);
  prev = next;
  ASSERT_EQ(C_parts_nextrp(&vp, &dp, &hp, prev.ep(), next.ep(), owner.ep()), 0);
  EXPECT_EQ(next.p, 0);
  EXPECT_EQ(kq_parts_nextrp_depth(), depth);
  // six walks in progress: a seventh is refused and ends at once
  int32_t phases[7][3];
  El cursors[7];
  for (int i = 0; i < 6; ++i) {
    El none;
    ASSERT_EQ(C_parts_nextrp(&phases[i][0], &phases[i][1], &phases[i][2], none.ep(), cursors[i].ep(), owner.ep()), 0);
    EXPECT_EQ(cursors[i].p, R.e.p);
  }
  El none;
  EXPECT_EQ(C_parts_nextrp(&phases[6][0], &phases[6][1], &phases[6][2], none.ep(), cursors[6].ep(), owner.ep()),
            kTooDeep);
  EXPECT_EQ(cursors[6].p, 0);
  EXPECT_EQ(kq_parts_nextrp_depth(), 6);
  for (int i = 5; i >= 0; --i) {
    El at = cursors[i], nx;
    for (int guard = 0; guard < 10; ++guard) {
      ASSERT_EQ(C_parts_nextrp(&phases[i][0], &phases[i][1], &phases[i][2], at.ep(), nx.ep(), owner.ep()), 0);
      if (nx.p == 0) break;
      at = nx;
    }
  }
  EXPECT_EQ(kq_parts_nextrp_depth(), 0);
}

TEST_F(PartNavTest, WalkWithoutReferencePartsEndsAtOnce) {
  model();
  El v = container(3005);
  part(10, v);
  int32_t vp = 0, dp = 0, hp = 0;
  El prev, next, owner;
  const int32_t depth = kq_parts_nextrp_depth();
  EXPECT_EQ(C_parts_nextrp(&vp, &dp, &hp, prev.ep(), next.ep(), owner.ep()), 0);
  EXPECT_EQ(next.p, 0);
  EXPECT_EQ(kq_parts_nextrp_depth(), depth);
}

TEST_F(PartNavTest, SameIdClashAndSharedSets) {
  model();
  El v = container(3005);
  Part p = part(10, v), q = part(10, v), r = part(10, v);
  name(p, "P1");
  name(q, "P1");
  name(r, "R1");
  ASSERT_EQ(C_parts_adshared(p.e.ep(), q.e.ep()), 0);
  int32_t found = 0;
  El first, second;
  PartsPartId id{};
  EXPECT_EQ(C_parts_cksameid(3, 1, m_, &found, &id, first.ep(), second.ep()), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(C_parts_cksameid(3, 0, m_, &found, &id, first.ep(), second.ep()), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(first.p, p.e.p);
  EXPECT_EQ(second.p, q.e.p);
  EXPECT_EQ(std::memcmp(id.number, "P1", 2), 0);
  // out of the set again: a clash
  ASSERT_EQ(C_parts_rmshared(q.e.ep()), 0);
  EXPECT_EQ(C_parts_cksameid(3, 1, m_, &found, &id, first.ep(), second.ep()), 0);
  EXPECT_EQ(found, 1);
  expect_store_ok(m_);
}

// The grouped clash search reports the pair a plain pairwise search meets first.
TEST_F(PartNavTest, SameIdBesidePairwiseSearch) {
  std::mt19937 rng(11);
  for (int round = 0; round < 8; ++round) {
    model();
    El v = container(3005);
    std::vector<Part> parts;
    std::vector<std::string> ids;
    for (int i = 0; i < 25; ++i) {
      parts.push_back(part(rng() % 6 == 0 ? 11 : 10, v));
      std::string n = rng() % 5 == 0 ? "" : "N" + std::to_string(rng() % 12);
      ids.push_back(n);
      if (!n.empty()) name(parts.back(), n.c_str());
    }
    for (int k = 0; k < 4; ++k) {
      const size_t a = rng() % parts.size(), b = rng() % parts.size();
      if (a != b) C_parts_adshared(parts[a].e.ep(), parts[b].e.ep());
    }
    for (int32_t shared : {0, 1}) {
      // plain pairwise search in header order (creation order here)
      int32_t ei = -1, ej = -1;
      for (size_t i = 0; i < parts.size() && ei < 0; ++i) {
        if (ids[i].empty() || C_parts_ckpaclas(parts[i].e.ep()) != 1) continue;
        for (size_t j = i + 1; j < parts.size(); ++j) {
          if (ids[j] != ids[i] || C_parts_ckpaclas(parts[j].e.ep()) != 1) continue;
          El si, sj;
          bool same = false;
          if (shared == 1 && C_mgqry_getpar(parts[i].h.ep(), 1, 1, si.ep()) == 0 && si.p != 0 &&
              C_mgqry_getpar(parts[j].h.ep(), 1, 1, sj.ep()) == 0)
            same = si.p == sj.p;
          if (same) continue;
          ei = static_cast<int32_t>(i);
          ej = static_cast<int32_t>(j);
          break;
        }
      }
      int32_t found = 0;
      El first, second;
      ASSERT_EQ(C_parts_cksameid(3, shared, m_, &found, nullptr, first.ep(), second.ep()), 0);
      ASSERT_EQ(found, ei >= 0 ? 1 : 0) << round << "/" << shared;
      if (ei >= 0) {
        EXPECT_EQ(first.p, parts[static_cast<size_t>(ei)].e.p) << round;
        EXPECT_EQ(second.p, parts[static_cast<size_t>(ej)].e.p) << round;
      }
    }
    C_mltmi_miclos(m_);
  }
}

TEST_F(PartNavTest, GlobalClashByDescriptionAndLibrary) {
  model();
  El v = container(3005);
  Part local = part(10, v), global = part(11, v);
  name(local, "G7");
  name(global, "G7");
  const char lib[8] = {'L', 'I', 'B', ' ', ' ', ' ', ' ', ' '};
  ASSERT_EQ(C_parts_stlibnam(global.e.ep(), lib), 0);
  PartsDescription d{};
  std::memset(d.text, ' ', sizeof d.text);
  std::memcpy(d.text, "BOLT", 4);
  ASSERT_EQ(C_parts_stdesc(2, global.e.ep(), d), 0);
  El clash;
  // local without a description (blank) and a global one with text: descriptions differ
  EXPECT_EQ(C_parts_chkgpid(m_, 97, local.e.ep(), lib, clash.ep()), 1);
  EXPECT_EQ(clash.p, global.e.p);
  ASSERT_EQ(C_parts_stdesc(2, local.e.ep(), d), 0);
  EXPECT_EQ(C_parts_chkgpid(m_, 97, local.e.ep(), lib, clash.ep()), 0);
  const char other[8] = {'X', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  EXPECT_EQ(C_parts_chkgpid(m_, 33, local.e.ep(), other, clash.ep()), 0);
  EXPECT_EQ(C_parts_chkgpid(m_, 33, local.e.ep(), lib, clash.ep()), 1);
  int32_t found = 0;
  El lp;
  PartsPartId id{};
  EXPECT_EQ(C_parts_cksamegp(33, m_, lib, &found, &id, lp.ep(), clash.ep()), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(lp.p, local.e.p);
}

TEST_F(PartNavTest, SharedSets) {
  model();
  El v = container(3005), w = container(3005);
  Part a = part(10, v);
  part(10, a.h);
  part(11, a.h);
  Part a3 = part(10, a.h);
  Part b = part(10, v), b1 = part(10, b.h), b2 = part(10, b.h);
  Part other = part(10, w);
  // different views: nothing done
  EXPECT_EQ(C_parts_adshared(a.e.ep(), other.e.ep()), 0);
  EXPECT_FALSE(in_set(a.h));
  // lists of unequal length pair up in order; a global partner makes no membership
  ASSERT_EQ(C_parts_adshared(a.e.ep(), b.e.ep()), 0);
  EXPECT_EQ(C_parts_ckshared(a.e.ep()), 1);
  EXPECT_EQ(C_parts_ckshared(b1.e.ep()), 1);
  EXPECT_FALSE(in_set(b2.h));  // paired with the global a2
  EXPECT_EQ(C_parts_ckshared(a3.e.ep()), 0);
  // B's side already shared: 1
  EXPECT_EQ(C_parts_adshared(a.e.ep(), b.e.ep()), kBadPointer);
  // A already in a set: the new part joins it
  Part c = part(10, v);
  El set_a, set_c;
  ASSERT_EQ(C_parts_adshared(a.e.ep(), c.e.ep()), 0);
  C_mgqry_getpar(a.h.ep(), 1, 1, set_a.ep());
  C_mgqry_getpar(c.h.ep(), 1, 1, set_c.ep());
  EXPECT_EQ(set_a.p, set_c.p);
  EXPECT_EQ(C_meqry_memcnt(set_a.ep()), 3);
  expect_store_ok(m_);
}

TEST_F(PartNavTest, SharedSetFailuresTakeBackOnlyThatPairsSet) {
  model();
  El v = container(3005);
  Part a = part(10, v), a1 = part(10, a.h);
  Part b = part(10, v), b1 = part(10, b.h);
  // the second pair's set cannot be made: the first pair's stays
  kq_inject_fail("C_mecrt_makset", 1);
  EXPECT_EQ(C_parts_adshared(a.e.ep(), b.e.ep()), kModelFull);
  kq_inject_clear();
  EXPECT_EQ(C_parts_ckshared(a.e.ep()), 1);
  EXPECT_FALSE(in_set(a1.h));
  EXPECT_FALSE(in_set(b1.h));
  expect_store_ok(m_);
  // A's own membership refused: the new set is taken back, nothing reported as shared
  Part c = part(10, v), d = part(10, v);
  kq_inject_fail("C_merpl_addmem", 0);
  EXPECT_EQ(C_parts_adshared(c.e.ep(), d.e.ep()), kModelFull);
  kq_inject_clear();
  EXPECT_FALSE(in_set(c.h));
  EXPECT_FALSE(in_set(d.h));
  // B's membership refused: the same
  kq_inject_fail("C_merpl_addmem", 1);
  EXPECT_EQ(C_parts_adshared(c.e.ep(), d.e.ep()), kModelFull);
  kq_inject_clear();
  EXPECT_FALSE(in_set(c.h));
  EXPECT_FALSE(in_set(d.h));
  expect_store_ok(m_);
  EXPECT_EQ(chain(0).size(), 0u);
  EXPECT_EQ(chain(1).size(), 0u);
}

TEST_F(PartNavTest, AssociateRelinksChains) {
  model();
  El v = container(3005), w = container(3005), z = container(3005);
  Part only = part(10, w);
  Part t = part(10, v), x = part(10, v), inner = part(10, x.h);
  // the only member leaves: the view's chain words hold its own position; into an
  // empty target: first = last = third, both links at the target
  ASSERT_EQ(C_parts_associmv(z.ep(), only.e.ep()), 0);
  EXPECT_EQ(chain_words(w), (std::vector<int32_t>(3, w.p)));
  EXPECT_EQ(chain_words(z), (std::vector<int32_t>(3, only.e.p)));
  EXPECT_EQ(C_mgqry_getvwptr(only.e.ep()), z.p);
  EXPECT_EQ(C_mgqry_getupptr(only.e.ep()), z.p);
  EXPECT_EQ(C_mgqry_getdwptr(only.e.ep()), z.p);
  // into a part: at the end of its chain
  ASSERT_EQ(C_parts_associmv(t.h.ep(), only.e.ep()), 0);
  EXPECT_EQ(members(t.h).back(), only.e.p);
  EXPECT_EQ(chain_words(t.h)[1], only.e.p);
  EXPECT_EQ(chain_words(t.h)[2], only.e.p);
  EXPECT_EQ(C_mgqry_getdwptr(only.e.ep()), t.h.p);
  EXPECT_EQ(chain_words(z), (std::vector<int32_t>(3, z.p)));
  EXPECT_EQ(nav(2, 1, only.h).pe.p, t.e.p);
  // into itself, its nest, or another model: 12, nothing moved
  EXPECT_EQ(C_parts_associmv(x.h.ep(), x.e.ep()), kIllegalMove);
  EXPECT_EQ(C_parts_associmv(inner.h.ep(), x.e.ep()), kIllegalMove);
  const int32_t here = m_;
  PartStructTest::model();
  El v2 = container(3005);
  C_mltmi_micrnt(here);
  C_mltmi_miactv(here);
  EXPECT_EQ(C_parts_associmv(v2.ep(), x.e.ep()), kIllegalMove);
  EXPECT_EQ(C_mgqry_getvwptr(x.e.ep()), v.p);
  EXPECT_EQ(C_parts_associmv(x.h.ep(), V.ep()), kBadPointer);  // not a part element
  expect_store_ok(here);
  expect_store_ok(v2.m);
}

TEST_F(PartNavTest, ScreeningForRegistration) {
  model();
  El v = container(3005);
  part(30, v);
  ASSERT_EQ(C_parts_gtnestp2(2, m_, 0), 0);
  PartsPartId id{};
  El pe;
  EXPECT_EQ(C_parts_huntdsrp(43, &id, pe.ep()), 0);
  EXPECT_TRUE(chain(1).empty());
  // a top part whose nested part holds a symbol is refused whole; a blank id gives 53
  Part a = part(10, v), a1 = part(10, a.h), b = part(10, v), c = part(10, v), c2 = part(10, v);
  name(a, "A");
  name(a1, "A1");
  name(b, "B");
  name(c, "C");
  name(c2, "C");
  C_mecrt_ststoelm(a1.h.ep());
  El sym = make_doubles(2002, {0, 0, 1, 0, 1}, 1);
  ASSERT_NE(sym.p, 0);
  ASSERT_EQ(C_parts_adshared(c.e.ep(), c2.e.ep()), 0);
  Part blank = part(10, v);
  ASSERT_EQ(C_parts_gtnestp2(2, m_, 0), 0);
  EXPECT_EQ(C_parts_huntdsrp(4 | 8 | 32, &id, pe.ep()), 53);
  EXPECT_EQ(pe.p, blank.e.p);
  EXPECT_EQ(chain(1), (std::vector<int32_t>{b.h.p, c.h.p}));  // c2 screened once, with c
  ASSERT_EQ(C_parts_gtnestp2(2, m_, 0), 0);
  EXPECT_EQ(C_parts_huntdsrp(4, &id, pe.ep()), 52);
  EXPECT_EQ(pe.p, a1.e.p);
  EXPECT_EQ(std::memcmp(id.number, "A1", 2), 0);
  EXPECT_EQ(chain(1), (std::vector<int32_t>{b.h.p, c.h.p, c2.h.p, blank.h.p}));
  EXPECT_EQ(C_parts_huntdsrp(64, &id, pe.ep()), kBadArgument);
  // no memory for chain 1's blocks: 212, chain 1 empty
  ASSERT_EQ(C_parts_gtnestp2(2, m_, 0), 0);
  C_parts_clrarea(2);
  kq_inject_fail("C_subcore_malloc", 0);
  const int32_t r = C_parts_huntdsrp(4, &id, pe.ep());
  kq_inject_clear();
  EXPECT_TRUE(r == kSystem || r == 52);
  if (r == kSystem) {
    EXPECT_TRUE(chain(1).empty());
  }
  expect_store_ok(m_);
}

}  // namespace

namespace {

// Header ordinals along a walk are 1, 2, ... in header order, also after headers were
// made and erased between two walks and when a walk starts in the middle.
TEST_F(PartNavTest, HeaderOrdinalsAlongWalks) {
  model();
  El v = container(3005);
  std::vector<Part> parts;
  for (int i = 0; i < 12; ++i) parts.push_back(part(10, v));
  auto walk = [&]() {
    std::vector<std::pair<int32_t, int32_t>> out;
    El prev, cur, first;
    int32_t ord = 0;
    while (C_meqry_nextp(prev.ep(), cur.ep(), &ord) == 0 && cur.p != 0 && !(cur.p == first.p)) {
      if (first.p == 0) first = cur;
      out.emplace_back(cur.p, ord);
      prev = cur;
    }
    return out;
  };
  auto check = [&](const std::vector<std::pair<int32_t, int32_t>>& w) {
    for (size_t i = 0; i < w.size(); ++i) EXPECT_EQ(w[i].second, static_cast<int32_t>(i + 1)) << i;
  };
  auto w = walk();
  ASSERT_EQ(w.size(), 12u);
  check(w);
  ASSERT_EQ(C_parts_erasepa(1, parts[3].e.ep()), 0);
  check(walk());
  part(10, v);
  const auto again = walk();
  check(again);
  // a lone question from the middle after the walk ended: the ordinal the walk gave
  El prev{m_, w[6].first}, cur;
  int32_t ord = 0;
  ASSERT_EQ(C_meqry_nextp(prev.ep(), cur.ep(), &ord), 0);
  auto at = std::find_if(again.begin(), again.end(), [&](const auto& x) { return x.first == cur.p; });
  ASSERT_NE(at, again.end());
  EXPECT_EQ(ord, at->second);
}

TEST_F(PartNavTest, EmptyPartCreation) {
  model();
  El v = container(3005), pe;
  const double placement[5] = {0, 0, 1, 0, 1};
  ASSERT_EQ(C_parts_ctsbpart(10, v.ep(), placement, pe.ep()), 0);
  EXPECT_EQ(C_parts_ckpaclas(pe.ep()), 1);
  EXPECT_EQ(C_parts_ctsbpart(11, v.ep(), placement, pe.ep()), kBadArgument);
  // an owner that cannot hold it: the header made for it is erased again
  const std::vector<int32_t> before = table();
  El line = make_point(0, 0);
  EXPECT_NE(C_parts_ctsbpart(10, line.ep(), placement, pe.ep()), 0);
  EXPECT_EQ(pe.p, 0);
  EXPECT_EQ(table(), before);
  expect_store_ok(m_);
}

}  // namespace

namespace {

TEST_F(PartNavTest, ScreeningTheSelection) {
  model();
  El v = container(3005);
  Part a = part(10, v), a1 = part(10, a.h), b = part(10, v), c = part(10, v), c2 = part(10, v);
  name(a, "A");
  name(a1, "A1");
  name(b, "B");
  name(c, "C");
  name(c2, "C");
  C_mecrt_ststoelm(a1.h.ep());
  ASSERT_NE(make_doubles(2002, {0, 0, 1, 0, 1}, 0).p, 0);
  ASSERT_EQ(C_parts_adshared(c.e.ep(), c2.e.ep()), 0);
  ASSERT_EQ(C_parts_gtnestp2(2, m_, 0), 0);
  C_group_sbclrtmp();
  for (const Part* p : {&a, &a1, &b, &c, &c2}) C_group_sbaddtmp(p->e.ep());
  El pe, h;
  C_parts_gtmxlvpa(pe.ep(), h.ep());
  EXPECT_EQ(pe.p, a1.e.p);  // the deepest selected part
  PartsPartId id{};
  // the nested part holds a symbol: it and its encloser are refused; c2 is c's copy
  EXPECT_EQ(C_parts_huntdsp2(4 | 32, &id, pe.ep()), 52);
  EXPECT_EQ(pe.p, a1.e.p);
  EXPECT_EQ(chain(1), (std::vector<int32_t>{b.h.p, c.h.p}));
  EXPECT_TRUE(chain(2).empty());
  std::vector<int32_t> left;
  El prev, e;
  while (C_group_sbnxttmp(prev.ep(), e.ep()) == 0 && e.p != 0) {
    left.push_back(e.p);
    prev = e;
  }
  EXPECT_EQ(left, (std::vector<int32_t>{b.e.p, c.e.p}));
  EXPECT_EQ(C_parts_huntdsp2(0, &id, pe.ep()), kBadArgument);
  C_group_sbclrtmp();
  expect_store_ok(m_);
}

}  // namespace

namespace {

// Random moves beside a plain owner list: every container's chain, in order, is the
// plain list's, and refused moves change nothing.
TEST_F(PartNavTest, AssociateBesidePlainLists) {
  std::mt19937 rng(5);
  model();
  El v = container(3005);
  std::vector<Part> parts;
  std::map<int32_t, int32_t> owner;              // header position -> owner position
  std::map<int32_t, std::vector<int32_t>> kids;  // owner position -> part elements in order
  for (int i = 0; i < 20; ++i) {
    const int32_t o = parts.empty() || rng() % 3 == 0 ? v.p : parts[rng() % parts.size()].h.p;
    El oe{m_, o};
    parts.push_back(part(10, oe));
    owner[parts.back().h.p] = o;
    kids[o].push_back(parts.back().e.p);
  }
  std::map<int32_t, int32_t> header_of_pe;
  for (const Part& p : parts) header_of_pe[p.e.p] = p.h.p;
  auto inside = [&](int32_t container, int32_t header) {  // container lies in header's nest
    for (int32_t c = container; c != v.p; c = owner[c])
      if (c == header) return true;
    return false;
  };
  for (int step = 0; step < 150; ++step) {
    const Part& p = parts[rng() % parts.size()];
    const int32_t t = rng() % 4 == 0 ? v.p : parts[rng() % parts.size()].h.p;
    El te{m_, t};
    const int32_t rc = C_parts_associmv(te.ep(), p.e.ep());
    const bool illegal = t != v.p && inside(t, p.h.p);
    ASSERT_EQ(rc, illegal ? kIllegalMove : 0) << step;
    if (!illegal && owner[p.h.p] != t) {  // into its own owner: it keeps its place
      auto& from = kids[owner[p.h.p]];
      from.erase(std::find(from.begin(), from.end(), p.e.p));
      kids[t].push_back(p.e.p);
      owner[p.h.p] = t;
    }
    for (auto& [c, list] : kids) {
      El ce{m_, c};
      std::vector<int32_t> got;
      for (int32_t x : members(ce))
        if (header_of_pe.count(x)) got.push_back(x);
      ASSERT_EQ(got, list) << "step " << step << " container " << c;
    }
  }
  expect_store_ok(m_);
}

// Screening of random drawings beside a plain recursive screening of each top part.
TEST_F(PartNavTest, ScreeningBesidePlainRecursion) {
  std::mt19937 rng(9);
  for (int round = 0; round < 6; ++round) {
    model();
    El v = container(3005);
    struct Node {
      Part p;
      int32_t parent;
      int32_t code;  // what screening this part alone gives under mask 4|8|16
      std::vector<int32_t> kids;
    };
    std::vector<Node> nodes;
    std::vector<int32_t> tops;
    for (int i = 0; i < 25; ++i) {
      const int32_t parent = nodes.empty() || rng() % 3 == 0 ? -1 : static_cast<int32_t>(rng() % nodes.size());
      const bool global = parent >= 0 && rng() % 6 == 0;
      Part p = part(global ? 11 : 10, parent < 0 ? v : nodes[static_cast<size_t>(parent)].p.h);
      int32_t code = 0;
      if (rng() % 6 != 0) name(p, ("N" + std::to_string(i)).c_str());
      else code = 53;
      if (code == 0 && rng() % 7 == 0) {
        C_mecrt_ststoelm(p.h.ep());
        make_doubles(2002, {0, 0, 1, 0, 1}, 0);
        code = 52;
      }
      nodes.push_back({p, parent, code, {}});
      if (parent < 0) tops.push_back(i);
      else nodes[static_cast<size_t>(parent)].kids.push_back(i);
    }
    // plain recursion: a part's own code (id, then members in chain order), then its
    // nested parts in tree order; the first refusal refuses the top part
    std::function<int32_t(int32_t, std::vector<int32_t>&, int32_t*)> screen = [&](int32_t i, std::vector<int32_t>& out,
                                                                               int32_t* at) {
      const Node& n = nodes[static_cast<size_t>(i)];
      out.push_back(n.p.h.p);
      int32_t code = n.code == 53 ? 53 : 0;
      if (code == 0) {
        // members in chain order: nested part elements and the symbol
        for (int32_t x : members(n.p.h)) {
          El xe{m_, x};
          const int32_t t = C_mgqry_getgt(xe.ep());
          if (t == 2002) code = 52;
          else if (t == kPartElementType && C_mgqry_getsgt(xe.ep()) == 11) code = 55;
          if (code) break;
        }
      }
      if (code) {
        *at = i;
        return code;
      }
      for (int32_t k : n.kids)
        if (int32_t c = screen(k, out, at)) return c;
      return 0;
    };
    std::vector<int32_t> expected;
    int32_t last = 0, last_at = -1;
    for (int32_t t : tops) {
      std::vector<int32_t> rec;
      int32_t at = -1;
      const int32_t c = screen(t, rec, &at);
      if (c) {
        last = c;
        last_at = at;
      } else {
        expected.insert(expected.end(), rec.begin(), rec.end());
      }
    }
    ASSERT_EQ(C_parts_gtnestp2(2, m_, 0), 0);
    PartsPartId id{};
    El pe;
    ASSERT_EQ(C_parts_huntdsrp(4 | 8 | 16, &id, pe.ep()), last) << round;
    if (last_at >= 0) {
      EXPECT_EQ(pe.p, nodes[static_cast<size_t>(last_at)].p.e.p) << round;
    }
    EXPECT_EQ(chain(1), expected) << round;
    C_mltmi_miclos(m_);
  }
}

}  // namespace

namespace {

TEST_F(PartNavTest, GlobalNestedInLocalOfTheSameId) {
  model();
  El v = container(3005);
  Part outer = part(10, v), mid = part(10, outer.h), g = part(11, mid.h);
  name(outer, "K1");
  name(mid, "K2");
  name(g, "K1");
  int32_t found = 0;
  El ge, le;
  PartsPartId id{};
  ASSERT_EQ(C_parts_cknestgp(1, m_, nullptr, &found, &id, ge.ep(), le.ep()), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(ge.p, g.e.p);
  EXPECT_EQ(le.p, outer.e.p);  // the nearest with the same number
  ASSERT_EQ(C_parts_cknestgp(0, m_, nullptr, &found, &id, ge.ep(), le.ep()), 0);
  EXPECT_EQ(le.p, mid.e.p);    // without id bits: the nearest local part
  // in the selection: the first enclosing local part not selected ends the climb
  C_group_sbclrtmp();
  C_group_sbaddtmp(g.e.ep());
  C_group_sbaddtmp(outer.e.ep());
  ASSERT_EQ(C_parts_cknestgp(1, 0, nullptr, &found, &id, ge.ep(), le.ep()), 0);
  EXPECT_EQ(found, 0);
  C_group_sbaddtmp(mid.e.ep());
  ASSERT_EQ(C_parts_cknestgp(1, 0, nullptr, &found, &id, ge.ep(), le.ep()), 0);
  EXPECT_EQ(found, 1);
  C_group_sbclrtmp();
  EXPECT_EQ(C_parts_cknestgp(1, 999, nullptr, &found, &id, ge.ep(), le.ep()), kNotSelectable);
}

}  // namespace

namespace {

// Context, axis and the member-walk classes come back after every call, failing or not.
TEST_F(PartNavTest, SettingsRestoredOnEveryPath) {
  fixture();
  El w = container(3005);
  C_meoper_setvdp(w.ep(), 3, 4);
  int32_t axis_before[12] = {}, axis_after[12] = {};
  C_meoper_ptrax(11, axis_before);
  auto same = [&](const char* what) {
    int32_t kind = 0, c[2] = {0, 0}, a = 0, b = 0;
    C_meqry_getvdp(&kind, c, &a, &b);
    EXPECT_EQ(c[1], w.p) << what;
    EXPECT_EQ(a, 3) << what;
    EXPECT_EQ(b, 4) << what;
    C_meoper_ptrax(11, axis_after);
    EXPECT_EQ(std::memcmp(axis_before, axis_after, sizeof axis_before), 0) << what;
    // all classes again: a member walk of V meets the placement-free view members
    C_meqry_stnexte(V.ep());
    El prev, e;
    EXPECT_EQ(C_mgqry_nexte(prev.ep(), e.ep()), 0) << what;
  };
  El pe, h;
  C_parts_gtnxpart(4, 2, A1.h.ep(), pe.ep(), h.ep());
  same("gtnxpart");
  C_parts_gtnxpart(1, 1, A.h.ep(), pe.ep(), h.ep());  // 10
  same("gtnxpart 10");
  ASSERT_EQ(C_parts_gtnestp2(2, m_, 0), 0);
  PartsPartId id{};
  C_parts_huntdsrp(43, &id, pe.ep());
  same("huntdsrp");
  C_parts_adshared(A.e.ep(), B.e.ep());
  same("adshared");
  kq_inject_fail("C_mecrt_makset", 0);
  Part x = part(10, V), y = part(10, V);
  C_parts_adshared(x.e.ep(), y.e.ep());
  kq_inject_clear();
  same("adshared 100");
  int32_t o[6];
  C_parts_ckpexist(999, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]);
  same("ckpexist 101");
  C_parts_shospart(2, A.e.ep());
  same("shospart");
}

}  // namespace

namespace {

TEST_F(PartNavTest, NthPartByDescription) {
  model();
  El v = container(3005);
  Part a = part(10, v), b = part(10, v), c = part(10, v);
  name(a, "A");  // a local part's description is read by its number
  name(b, "B");
  name(c, "C");
  auto describe = [&](const Part& p, const char* f1, const char* f2) {
    PartsDescription d{};
    std::memset(d.text, ' ', sizeof d.text);
    std::memcpy(d.text, f1, std::strlen(f1));
    std::memcpy(d.text + 16, f2, std::strlen(f2));
    d.count = 2;
    d.entry[0] = {1, 0, 1, 16};
    d.entry[1] = {2, 0, 17, 16};
    ASSERT_EQ(C_parts_stdesc(2, p.e.ep(), d), 0);
  };
  describe(a, "BOLT", "STEEL");
  describe(b, "NUT", "STEEL");
  describe(c, "BOLT", "ZINC");
  PartsDescription s{};
  std::memset(s.text, ' ', sizeof s.text);
  std::memcpy(s.text + 16, "STEEL", 5);
  s.count = 2;
  s.entry[0] = {1, 0, 1, 0};   // not searched
  s.entry[1] = {2, 0, 17, 5};  // "STEEL"
  El pe;
  EXPECT_EQ(C_parts_gtsamede(0, 1, &s, pe.ep()), 0);
  EXPECT_EQ(pe.p, a.e.p);
  EXPECT_EQ(C_parts_gtsamede(0, 2, &s, pe.ep()), 0);
  EXPECT_EQ(pe.p, b.e.p);
  EXPECT_EQ(C_parts_gtsamede(0, 3, &s, pe.ep()), kNoHit);
  EXPECT_EQ(pe.p, 0);
  EXPECT_EQ(C_parts_gtsamede(0, 0, &s, pe.ep()), kBadArgument);
  s.entry[1].field = 9;  // another field id: no part matches
  EXPECT_EQ(C_parts_gtsamede(0, 1, &s, pe.ep()), kNoHit);
  s.entry[1] = {2, 0, 250, 100};  // a range past the pool is bounded, not read beyond
  EXPECT_EQ(C_parts_gtsamede(0, 1, &s, pe.ep()), kNoHit);
}

}  // namespace

// The search window's hits: parts A and N (nested in A) numbered K1, B numbered K2 in
// the current view, C numbered K1 in another view and an unnamed reference part R.
// The library's two description fields are columns 1-8 and 9-16.
class PartSearchTest : public PartNavTest {
 protected:
  void SetUp() override {
    PartNavTest::SetUp();
    std::memcpy(saved_, PARTSLIB.b + kPartsLibRecord2, sizeof saved_);
    PartsLibrary lib{};
    lib.count = 2;
    lib.field[0] = {1, 8, 1, 0, {}};
    lib.field[1] = {9, 8, 2, 0, {}};
    std::memcpy(PARTSLIB.b + kPartsLibRecord2, &lib, sizeof lib);
    model();
    V = container(3005);
    W = container(3005);
    A = part(10, V, 1);
    N = part(10, A.h, 2);
    B = part(10, V, 3);
    C = part(10, W, 4);
    R = part(30, V, 5);
    name(A, "K1");
    name(N, "K1");
    name(B, "K2");
    name(C, "K1");
    describe(A, "BOLT", "M8");  // shared by every local part numbered K1
    describe(B, "NUT", "M8");
    C_meoper_setvdp(V.ep(), 0, 0);
  }
  void TearDown() override {
    std::memcpy(PARTSLIB.b + kPartsLibRecord2, saved_, sizeof saved_);
    PartNavTest::TearDown();
  }
  void describe(const Part& p, const char* f1, const char* f2) {
    PartsDescription d{};
    std::memset(d.text, ' ', sizeof d.text);
    std::memcpy(d.text, f1, std::strlen(f1));
    std::memcpy(d.text + 8, f2, std::strlen(f2));
    d.count = 2;
    d.entry[0] = {1, 0, 1, 8};
    d.entry[1] = {2, 0, 9, 8};
    ASSERT_EQ(C_parts_stdesc(1, p.e.ep(), d), 0);
  }
  static PartsSearchRecord record(const char* key, const char* f1 = "", const char* f2 = "") {
    PartsSearchRecord r{};
    std::strncpy(r.key, key, 256);
    std::strncpy(r.field[0], f1, 256);
    std::strncpy(r.field[1], f2, 256);
    return r;
  }
  unsigned char saved_[sizeof(PartsLibrary)];
  El W;
  Part N, C;
};

TEST_F(PartSearchTest, HitsByKeyDescriptionAndOrdinal) {
  const Part* none = nullptr;
  struct Case {
    const char *key, *f1, *f2;
    int32_t direction, hit, rc;
    const Part* part;
    int32_t out_hit;
  } cases[] = {
      {"K1", "", "", 4, 1, 0, &A, 1},
      {"K1", "", "", 4, 2, 0, &N, 2},
      {"K1", "", "", 4, 3, kNoHit, none, 3},  // C lies in another view
      {"K1", "", "", 3, 3, 0, &N, 2},
      {"K1", "", "", 4, 0, kNoHit, none, 0},
      {"K1.", "", "", 4, 1, 0, &A, 1},
      {"K2.X", "", "", 4, 1, kNoHit, none, 1},        // B has no sub number X
      {"K2XXXXXXXXXXXXXXZZZZ", "", "", 4, 1, kNoHit, none, 1},  // cut to 16 characters
      {"ABCDEFGHIJKLMNOPQ.1", "", "", 4, 1, kNoHit, none, 1},  // number over 16
      {"K1", "", "M8", 4, 1, 0, &A, 1},
      {"K2", "BOLT", "", 4, 1, kNoHit, none, 1},  // the id fits, the description not
      {"K1", "NUT", "", 4, 1, kNoHit, none, 1},
      {"", "BOLT", "", 4, 2, 0, &N, 2},
      {"", "BOLT", "", 4, 3, kNoHit, none, 3},
      {"", "", "M8", 4, 3, 0, &B, 3},
      {"", "NUT", "M8", 3, 1, 0, &B, 1},
      {"", "NUT", "M9", 4, 1, kNoHit, none, 1},
      {"", "", "", 4, 1, 0, &A, 1},  // by header ordinal
      {"", "", "", 4, 3, 0, &B, 3},
      {"", "", "", 4, 4, kNoHit, none, 4},  // C elsewhere, R a reference part
      {"", "", "", 3, 5, 0, &B, 3},
      {"", "", "", 3, 0, kNoHit, none, 0},
  };
  for (const Case& c : cases) {
    PartsSearchRecord r = record(c.key, c.f1, c.f2);
    int32_t hit = c.hit;
    El pe{m_, 0};
    EXPECT_EQ(C_parts_srhparts(c.direction, &hit, &r, pe.ep()), c.rc)
        << c.key << "/" << c.f1 << "/" << c.f2 << " from " << c.hit;
    EXPECT_EQ(pe.p, c.part ? c.part->e.p : 0) << c.key << "/" << c.f1 << " from " << c.hit;
    EXPECT_EQ(hit, c.out_hit) << c.key << "/" << c.f1 << " from " << c.hit;
  }
  expect_store_ok(m_);
}

TEST_F(PartSearchTest, HighlightMovesToTheNewHitAndBadArguments) {
  PartsSearchRecord r = record("K1");
  int32_t hit = 1;
  El pe{m_, 0};
  ASSERT_EQ(C_parts_srhparts(4, &hit, &r, pe.ep()), 0);
  EXPECT_EQ(C_mgqry_getbrtb(A.e.ep()), 1);
  ++hit;
  ASSERT_EQ(C_parts_srhparts(4, &hit, &r, pe.ep()), 0);
  EXPECT_EQ(pe.p, N.e.p);
  EXPECT_EQ(C_mgqry_getbrtb(A.e.ep()), 0);
  EXPECT_EQ(C_mgqry_getbrtb(N.e.ep()), 1);
  // no further hit: element, hit number and highlight stay
  ++hit;
  EXPECT_EQ(C_parts_srhparts(4, &hit, &r, pe.ep()), kNoHit);
  EXPECT_EQ(pe.p, N.e.p);
  EXPECT_EQ(hit, 3);
  EXPECT_EQ(C_mgqry_getbrtb(N.e.ep()), 1);
  // a blanked hit is returned but not highlighted
  C_mgrpl_setshob(0, A.e.ep());
  ASSERT_EQ(C_parts_chkshopa(A.e.ep()), 0);
  hit = 1;
  ASSERT_EQ(C_parts_srhparts(4, &hit, &r, pe.ep()), 0);
  EXPECT_EQ(pe.p, A.e.p);
  EXPECT_EQ(C_mgqry_getbrtb(A.e.ep()), 0);
  EXPECT_EQ(C_parts_srhparts(4, nullptr, &r, pe.ep()), kBadArgument);
  EXPECT_EQ(C_parts_srhparts(4, &hit, nullptr, pe.ep()), kBadArgument);
  EXPECT_EQ(C_parts_srhparts(4, &hit, &r, nullptr), kBadArgument);
  expect_store_ok(m_);
}
