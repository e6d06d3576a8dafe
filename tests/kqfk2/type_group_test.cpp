// The type selection and the group erase: erase statuses over small lists (refused,
// kept, erased with the owner, an answer the walk must pass over), signed dimensions,
// a composite with a protected member, when the highlight is drawn, the symbol pairs,
// and random models against a plain filter and a plain list.
#include <algorithm>
#include <map>
#include <random>

#include "kq/kqvmi_paste.h"
#include "tests/kqfk2/show_fixture.h"

using namespace kqtest;

namespace {

El make_words(int32_t gt, int32_t sgt, std::vector<int32_t> w) {
  El e;
  int32_t st = -1, scratch = 0;
  auto t = typerec(gt, sgt);
  C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(w.size()), w.data(), &scratch, e.ep(), &st);
  EXPECT_EQ(st, 0);
  return e;
}

// An element made inside owner (a component of it).
El make_in(const El& owner, int32_t gt, std::vector<double> d) {
  C_mecrt_ststoelm(owner.ep());
  El e = make_doubles(gt, std::move(d));
  const int32_t top[2] = {owner.m, 0};
  C_mecrt_ststoelm(top);
  return e;
}

class TypeGroup : public ShowErase {};

TEST_F(TypeGroup, GroupEraseStatuses) {
  struct Case {
    const char* name;
    int32_t mode;
    int protect;      // how many of the three points are protected
    bool inject;      // the erase check answers 2 for the first point
    int32_t status;
    int live_after;   // points left in the model
  };
  const Case cases[] = {
      {"all erasable", 1, 0, false, 0, 0},
      {"all refused", 1, 3, false, 4, 3},
      {"one refused", 1, 1, false, 0, 1},
      {"one kept by the check", 1, 0, true, 0, 1},
      {"another mode only empties", 2, 0, false, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<El> pts;
    for (int i = 0; i < 3; ++i) pts.push_back(make_point(i, 0));
    for (int i = 0; i < c.protect; ++i) C_merpl_setersb(1, pts[static_cast<size_t>(i)].ep());
    for (const El& e : pts) C_group_addtmp(e.ep());
    // The check answers 2 for the first point in both passes of the walk.
    if (c.inject) kq_inject_fail("C_mgers_erschk", 0), kq_inject_fail("C_mgers_erschk", 2);
    int32_t st = -1;
    C_fksh1_ersgrp(c.mode, &st);
    kq_inject_clear();
    EXPECT_EQ(st, c.status);
    int n = 0;
    for (const El& e : pts) n += live(e) ? 1 : 0;
    EXPECT_EQ(n, c.live_after);
    EXPECT_TRUE(group().empty());
    for (const El& e : pts)
      if (live(e)) C_mgers_erasee(e.ep(), &st);
    expect_store_ok(m);
  }
}

// A component erased with its owner is met again as a dead pointer (check 150): the
// walk passes over it and ends; an annotation goes with its members.
TEST_F(TypeGroup, GroupErasePassesOverElementsErasedWithTheirOwner) {
  El curve = make_doubles(21, {2, 0, 0, 1, 1});
  El inside = make_in(curve, 1, {0.5, 0.5});
  El dim = make_doubles(3015, {4});
  El member = make_in(dim, 2, {0, 1, 0, 0, 1});
  for (const El& e : {curve, inside, dim, member}) C_group_addtmp(e.ep());
  int32_t st = -1;
  C_fksh1_ersgrp(1, &st);
  EXPECT_EQ(st, 0);
  for (const El& e : {curve, inside, dim, member}) EXPECT_FALSE(live(e));
  EXPECT_TRUE(group().empty());
  expect_store_ok(m);
}

// Lines that took one attribute in an order unlike their positions, half of them erased
// as a group: the attribute keeps the other carriers in the order they took it.
TEST_F(TypeGroup, GroupEraseLeavesTheOtherCarriersOfAnAttributeInOrder) {
  std::mt19937 rng(590);
  std::vector<El> lines;
  for (int k = 0; k < 200; ++k) lines.push_back(make_doubles(2, {0, 1, double(k), 0, 10}));
  std::vector<El> attach = lines;
  std::shuffle(attach.begin(), attach.end(), rng);
  El a;
  int32_t st = -1;
  for (size_t k = 0; k < attach.size(); ++k) {
    if (k == 0) C_mecrt_makatt(attach[k].ep(), 5, "A", 1, 1, a.ep(), &st);
    else C_merpl_addatt(a.ep(), 1, 256, attach[k].ep(), &st);
    ASSERT_EQ(st, 0);
  }
  std::vector<int32_t> kept;
  for (const El& e : attach) {
    if (rng() % 2 == 0) kept.push_back(e.p);
    else C_group_addtmp(e.ep());
  }
  C_fksh1_ersgrp(1, &st);
  ASSERT_EQ(st, 0);
  std::vector<int32_t> carriers;
  int32_t c[2] = {0, 0};
  for (int32_t k = 1; C_meqry_atelst(a.ep(), 1, k, c) == 0; ++k) carriers.push_back(c[1]);
  EXPECT_EQ(carriers, kept);
  expect_store_ok(m);
}

TEST_F(TypeGroup, SignedDimensions) {
  std::vector<El> dims;
  for (double v : {-5.0, 3.0, -1.0, 0.0}) dims.push_back(make(3015, 0, {v, 0}));
  make(3016, 0, {-2, 0});
  for (int32_t by_sign : {1, 0}) {
    SCOPED_TRACE(by_sign);
    KQPF2.w[34] = by_sign;
    C_group_cltmplst();
    int32_t st = 0;
    C_fksh1_typspt(1, 2, 1, dims[0].ep(), 3015, 0, &st);
    EXPECT_EQ(st, 0);
    std::set<int32_t> want = {dims[0].p, dims[2].p};
    if (by_sign == 0) want = {dims[0].p, dims[1].p, dims[2].p, dims[3].p};
    EXPECT_EQ(group(), want);
  }
}

TEST_F(TypeGroup, CompositeWithAProtectedMember) {
  El a = make_line(0, 0, 1, 0), b = make_line(1, 0, 1, 1), c = make_line(1, 1, 0, 0);
  C_merpl_setersb(1, b.ep());
  El list = make_words(1000, 0, {0, a.p, b.p, c.p, 0, 0, 0});
  El composite = make_words(15, 0, {0, 0, 0, 0, 3, list.p});
  int32_t st = 0;
  C_fksh1_typspt(1, 2, 1, composite.ep(), 15, 0, &st);
  // The member before the protected one was handled; the composite is not added.
  EXPECT_EQ(group(), (std::set<int32_t>{a.p}));
  C_group_cltmplst();
  C_fksh1_typspt(1, 2, 0, composite.ep(), 15, 0, &st);
  EXPECT_EQ(group(), (std::set<int32_t>{a.p, b.p, c.p, composite.p}));
}

TEST_F(TypeGroup, HighlightIsDrawnOnceWithoutAGroup) {
  std::vector<El> pts;
  for (int i = 0; i < 4; ++i) pts.push_back(make_point(i, 0));
  int32_t st = 0;
  kq_trace_clear();
  C_fksh1_typspt(1, 2, 1, pts[0].ep(), 1, 0, &st);
  EXPECT_EQ(times("restore temporary 2"), 1);
  EXPECT_EQ(times("C_disp_bright(2"), 0);
  for (const El& e : pts) EXPECT_EQ(bright(e), 1);
  // With a group present each new element is highlighted as it comes.
  C_group_cltmplst();
  C_group_addtmp(pts[0].ep());
  kq_trace_clear();
  C_fksh1_typspt(1, 2, 1, pts[0].ep(), 1, 0, &st);
  EXPECT_EQ(times("restore temporary 2"), 0);
  EXPECT_EQ(times("C_disp_bright(2"), 4);
  // Taking the kind off empties the group and un-highlights.
  C_fksh1_typspt(1, 1, 1, pts[0].ep(), 1, 0, &st);
  EXPECT_TRUE(group().empty());
  for (const El& e : pts) EXPECT_EQ(bright(e), 0);
}

TEST_F(TypeGroup, KindsOutsideTheTableAndSymbolPairs) {
  El p = make_point(0, 0);
  int32_t st = 0;
  C_fksh1_typspt(1, 2, 1, p.ep(), 4711, 0, &st);
  EXPECT_EQ(st, 1);
  EXPECT_TRUE(group().empty());
  // Symbols: a sub type other than 0 and 1 changes nothing, the selector included.
  El s0 = make(2002, 0, {0, 0, 1, 0, 1}), s1 = make(2002, 1, {5, 0, 1, 0, 1});
  st = 0;
  C_fksh1_typspt2(1, 2, 1, s0.ep(), 2002, 2, &st);
  EXPECT_TRUE(group().empty());
  EXPECT_EQ(SYCOM.w[60], 0);
  C_fksh1_typspt2(1, 2, 1, s0.ep(), 2002, 0, &st);
  EXPECT_EQ(SYCOM.w[60], 1);
  EXPECT_EQ(group(), (std::set<int32_t>{s0.p}));
  C_fksh1_typspt2(1, 2, 1, s1.ep(), 2002, 1, &st);
  EXPECT_EQ(SYCOM.w[60], 2);
  EXPECT_EQ(group(), (std::set<int32_t>{s0.p, s1.p}));
}

// Symbol annotations keep their symbol as a component: the symbol's sub type chooses
// which annotations go with the symbols, and an annotation sample brings the free
// symbols of its member's kind.
TEST_F(TypeGroup, SymbolAnnotationsFollowTheirMembersKind) {
  El s0 = make(2002, 0, {0, 0, 1, 0, 1}), s1 = make(2002, 1, {5, 0, 1, 0, 1});
  auto annotation = [&](int32_t member_sub) {
    El a = make(3018, 5, {1, 1});
    C_mecrt_ststoelm(a.ep());
    El member;
    const double d[5] = {2, 2, 1, 0, 1};
    int32_t st = 0, scratch = 0;
    const int32_t t[8] = {2002, member_sub, 1, 0, 0, 0, 0, 0};
    C_mgcrt_stoelm(t, 5, d, &scratch, member.ep(), &st);
    const int32_t top[2] = {m, 0};
    C_mecrt_ststoelm(top);
    return a;
  };
  El a0 = annotation(0), a1 = annotation(1);
  int32_t st = 0;
  C_fksh1_typspt2(1, 2, 1, s0.ep(), 2002, 0, &st);
  EXPECT_EQ(SYCOM.w[60], 1);
  EXPECT_EQ(group(), (std::set<int32_t>{s0.p, a0.p}));
  C_fksh1_typspt2(1, 1, 1, s0.ep(), 2002, 0, &st);
  EXPECT_TRUE(group().empty());
  SYCOM.w[60] = 0;
  C_fksh1_typspt2(1, 2, 1, a1.ep(), 3018, 5, &st);
  EXPECT_EQ(SYCOM.w[60], 2);
  EXPECT_EQ(group(), (std::set<int32_t>{s1.p, a1.p}));
  C_fksh1_typspt2(1, 1, 1, a1.ep(), 3018, 5, &st);
  EXPECT_TRUE(group().empty());
  expect_store_ok(m);
}

// Random symbols and symbol annotations (free symbols of sub types 0 and 1, annotations
// 3018/5 whose symbol is of either sub type, other annotations, protected and blanked
// ones): the symbol pairs for operations 1 and 2 in both erase modes, and operation 3
// for either sample, against a plain filter.
TEST_F(TypeGroup, RandomSymbolPairsAgainstAPlainFilter) {
  std::mt19937 rng(6969);
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE(round);
    std::memset(&SYCOM, 0, sizeof SYCOM);
    struct Info { El e; int32_t gt, sgt, member; bool prot, shown; };
    std::vector<Info> els;
    const int n = 10 + static_cast<int>(rng() % 30);
    for (int i = 0; i < n; ++i) {
      const int kind = static_cast<int>(rng() % 5);
      const double v = static_cast<double>(rng() % 20);
      Info x{};
      x.member = -1;
      if (kind <= 1) {
        x.e = make(2002, kind, {v, 0, 1, 0, 1});
        x.gt = 2002, x.sgt = kind;
      } else if (kind <= 3) {
        x.e = make(3018, 5, {v, 1});
        C_mecrt_ststoelm(x.e.ep());
        El member;
        const double d[5] = {v, 2, 1, 0, 1};
        int32_t st = 0, scratch = 0;
        const int32_t t[8] = {2002, kind - 2, 1, 0, 0, 0, 0, 0};
        C_mgcrt_stoelm(t, 5, d, &scratch, member.ep(), &st);
        const int32_t top[2] = {m, 0};
        C_mecrt_ststoelm(top);
        x.gt = 3018, x.sgt = 5, x.member = kind - 2;
      } else {
        x.e = make(3018, 1, {v, 1});
        x.gt = 3018, x.sgt = 1;
      }
      x.prot = rng() % 5 == 0;
      x.shown = rng() % 6 != 0;
      if (x.prot) C_merpl_setersb(1, x.e.ep());
      if (!x.shown) C_mgrpl_setshob(0, x.e.ep());
      els.push_back(x);
    }
    for (const Info& sample : els) {
      if (sample.gt == 3018 && sample.sgt != 5) continue;
      if (rng() % 2 != 0) continue;
      // The symbol kind the pair stands for.
      const int32_t sym = sample.gt == 2002 ? sample.sgt : sample.member;
      for (int32_t erasemode = 0; erasemode <= 1; ++erasemode) {
        C_group_cltmplst();
        int32_t st = 0;
        C_fksh1_typspt2(1, 2, erasemode, sample.e.ep(), sample.gt, sample.sgt, &st);
        EXPECT_EQ(SYCOM.w[60], sym == 0 ? 1 : 2);
        std::set<int32_t> want;
        for (const Info& x : els) {
          if (!x.shown || (erasemode == 1 && x.prot)) continue;
          if (x.gt == 2002 && x.sgt == sym) want.insert(x.e.p);
          if (x.gt == 3018 && x.sgt == 5 && x.member == sym) want.insert(x.e.p);
        }
        EXPECT_EQ(group(), want) << "sample " << sample.gt << "/" << sample.sgt;
        C_fksh1_typspt2(1, 1, erasemode, sample.e.ep(), sample.gt, sample.sgt, &st);
        EXPECT_TRUE(group().empty());
      }
      // Keeping only the kind of the sample, from every shown element.
      C_group_cltmplst();
      for (const Info& x : els)
        if (x.shown) C_group_addtmp(x.e.ep());
      int32_t st = 0;
      C_fksh1_typspt(1, 3, 0, sample.e.ep(), sample.gt, sample.sgt, &st);
      std::set<int32_t> want;
      for (const Info& x : els) {
        if (!x.shown) continue;
        bool keep = x.gt == sample.gt && x.sgt == sample.sgt;
        if (sample.gt == 2002 && x.gt == 3018 && x.sgt == 5 && x.member == sample.sgt) keep = true;
        if (sample.gt == 3018 && x.gt == 2002 && x.sgt == sample.member) keep = true;
        if (keep) want.insert(x.e.p);
      }
      EXPECT_EQ(group(), want) << "keeping " << sample.gt << "/" << sample.sgt;
    }
    C_group_cltmplst();
    expect_store_ok(m);
    int32_t st = 0;
    for (const Info& x : els)
      if (live(x.e)) C_mgers_erasee(x.e.ep(), &st);
  }
}

// Random composites (sub types 0, 1 and 3, member lists of free lines, protected and
// blanked composites and members): operations 1, 2 and 3 in both erase modes against a
// plain filter.
TEST_F(TypeGroup, RandomCompositesAgainstAPlainFilter) {
  std::mt19937 rng(1569);
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE(round);
    struct Member { El e; bool prot, shown; };
    struct Comp { El e, list; int32_t sgt; bool prot, shown; std::vector<Member> members; };
    std::vector<Comp> comps;
    std::vector<El> all;
    const int n = 3 + static_cast<int>(rng() % 8);
    const int32_t subs[] = {0, 1, 3};
    for (int i = 0; i < n; ++i) {
      Comp c{};
      c.sgt = subs[rng() % 3];
      std::vector<int32_t> words{0};
      const int k = 1 + static_cast<int>(rng() % 4);
      for (int j = 0; j < k; ++j) {
        const double y = static_cast<double>(i * 10 + j);
        Member mb{make_line(0, y, 1, y), rng() % 5 == 0, rng() % 6 != 0};
        if (mb.prot) C_merpl_setersb(1, mb.e.ep());
        if (!mb.shown) C_mgrpl_setshob(0, mb.e.ep());
        words.push_back(mb.e.p);
        c.members.push_back(mb);
        all.push_back(mb.e);
      }
      words.push_back(0);
      c.list = make_words(1000, 0, words);
      c.e = make_words(15, c.sgt, {0, 0, 0, 0, k, c.list.p});
      c.prot = rng() % 6 == 0;
      c.shown = rng() % 6 != 0;
      if (c.prot) C_merpl_setersb(1, c.e.ep());
      if (!c.shown) C_mgrpl_setshob(0, c.e.ep());
      all.push_back(c.list);
      all.push_back(c.e);
      comps.push_back(c);
    }
    for (int32_t sub : subs) {
      const Comp* sample = nullptr;
      for (const Comp& c : comps)
        if (c.sgt == sub) sample = &c;
      if (sample == nullptr) continue;
      for (int32_t erasemode = 0; erasemode <= 1; ++erasemode) {
        C_group_cltmplst();
        int32_t st = 0;
        C_fksh1_typspt(1, 2, erasemode, sample->e.ep(), 15, sub, &st);
        std::set<int32_t> want;
        for (const Comp& c : comps) {
          if (c.sgt != sub || (erasemode == 1 && c.prot)) continue;
          bool blocked = false;
          if (c.sgt != 3) {
            for (const Member& mb : c.members) {
              if (erasemode == 1 && mb.prot) {
                blocked = true;
                break;
              }
              if (mb.shown) want.insert(mb.e.p);
            }
          }
          if (c.shown && !blocked) want.insert(c.e.p);
        }
        EXPECT_EQ(group(), want) << "sub type " << sub << " erase mode " << erasemode;
        C_fksh1_typspt(1, 1, erasemode, sample->e.ep(), 15, sub, &st);
        EXPECT_TRUE(group().empty());
      }
      // Keeping only the kind: the composites of the sub type stay, their lines go.
      C_group_cltmplst();
      for (const Comp& c : comps) {
        if (c.shown) C_group_addtmp(c.e.ep());
        for (const Member& mb : c.members)
          if (mb.shown && C_group_inqtmp(mb.e.ep()) != 1) C_group_addtmp(mb.e.ep());
      }
      int32_t st = 0;
      C_fksh1_typspt(1, 3, 0, sample->e.ep(), 15, sub, &st);
      std::set<int32_t> want;
      for (const Comp& c : comps)
        if (c.shown && c.sgt == sub) want.insert(c.e.p);
      EXPECT_EQ(group(), want) << "keeping sub type " << sub;
    }
    C_group_cltmplst();
    expect_store_ok(m);
    int32_t st = 0;
    for (const El& e : all)
      if (live(e)) C_mgers_erasee(e.ep(), &st);
  }
}

// Random models against a plain filter: every operation, both erase modes, both
// settings of the dimension sign.
TEST_F(TypeGroup, RandomModelsAgainstAPlainFilter) {
  std::mt19937 rng(69);
  const int32_t kinds[][2] = {{1, 0}, {1, 2}, {2, 0}, {3, 0}, {1000, 0}, {3015, 0}, {3016, 0}, {2002, 0}, {21, 0}};
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    struct Info { El e; int32_t gt, sgt; bool neg, prot, shown; };
    std::vector<Info> els;
    const int n = 20 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      const auto& k = kinds[rng() % (sizeof kinds / sizeof kinds[0])];
      const double v = static_cast<double>(static_cast<int>(rng() % 11) - 5);
      El e = k[0] == 2 ? make_line(v, 0, v + 1, 1) : make(k[0], k[1], {v, 1, 1, 0, 1});
      const bool prot = rng() % 5 == 0, blanked = rng() % 6 == 0;
      if (prot) C_merpl_setersb(1, e.ep());
      if (blanked) C_mgrpl_setshob(0, e.ep());
      els.push_back({e, k[0], k[1], v < 0, prot, !blanked});
    }
    for (int32_t sign = 0; sign <= 1; ++sign) {
      KQPF2.w[34] = sign;
      for (const Info& sample : els) {
        if (rng() % 4 != 0) continue;
        for (int32_t erasemode = 0; erasemode <= 1; ++erasemode) {
          C_group_cltmplst();
          int32_t st = 0;
          C_fksh1_typspt(1, 2, erasemode, sample.e.ep(), sample.gt, sample.sgt, &st);
          std::set<int32_t> want;
          const bool dim = sample.gt == 3015 || sample.gt == 3016;
          for (const Info& x : els) {
            if (x.gt != sample.gt || !x.shown) continue;
            if (erasemode == 1 && x.prot) continue;
            if (x.gt == 1 && erasemode == 1 && x.sgt >= 1 && x.sgt <= 3) continue;
            if (!dim && x.gt != 2 && x.gt != 3 && x.gt != 1000 && x.gt != 1 && x.sgt != sample.sgt) continue;
            if (dim && sign == 1 && x.neg != sample.neg) continue;
            want.insert(x.e.p);
          }
          EXPECT_EQ(group(), want) << "sample type " << sample.gt;
          // Taking the kind off again leaves nothing of it.
          C_fksh1_typspt(1, 1, erasemode, sample.e.ep(), sample.gt, sample.sgt, &st);
          EXPECT_TRUE(group().empty());
          // Keeping only the kind keeps exactly what was collected.
          C_fksh1_typspt(1, 2, erasemode, sample.e.ep(), sample.gt, sample.sgt, &st);
          for (const Info& x : els)
            if (x.shown && !x.prot) C_group_addtmp(x.e.ep());
          C_fksh1_typspt(1, 3, erasemode, sample.e.ep(), sample.gt, sample.sgt, &st);
          for (int32_t p : group()) {
            const Info* x = nullptr;
            for (const Info& y : els)
              if (y.e.p == p) x = &y;
            ASSERT_NE(x, nullptr);
            EXPECT_EQ(x->gt, sample.gt);
          }
        }
      }
    }
    // The group erase against a plain list.
    C_group_cltmplst();
    std::set<int32_t> listed;
    for (const Info& x : els)
      if (rng() % 2) C_group_addtmp(x.e.ep()), listed.insert(x.e.p);
    int32_t st = -1;
    C_fksh1_ersgrp(1, &st);
    bool any = false;
    for (const Info& x : els) {
      const bool want_live = !listed.count(x.e.p) || x.prot;
      any = any || (listed.count(x.e.p) && !x.prot);
      EXPECT_EQ(live(x.e), want_live);
    }
    EXPECT_EQ(st, any ? 0 : 4);
    expect_store_ok(m);
    for (const Info& x : els)
      if (live(x.e)) C_mgers_erasee(x.e.ep(), &st);
  }
}

}  // namespace
