// The boundary copy registry: slots and the high-water count, highlighting and
// discarding copies, the work-word flags, the registry's room, and a randomised
// program of registrations, unregistrations, discards and erasures against a plain
// list of pairs.
#include <random>

#include "tests/kqty2/copy_fixture.h"

namespace kqtest {
namespace {

using Registry = CopyTest;

TEST_F(Registry, SlotsAreReusedAndTheCountIsAHighWaterMark) {
  El s = make_line(0, 0, 1, 0);
  std::vector<El> c;
  for (int i = 0; i < 5; ++i) c.push_back(make_line(0, i + 1, 1, i + 1));
  auto slot_of = [](const El& e) {
    for (const auto& [i, p] : pairs())
      if (p[0] == e.m && p[1] == e.p) return i;
    return -1;
  };
  for (int i = 0; i < 3; ++i) C_bnd_bndcnt(1, s.ep(), c[i].ep());
  C_bnd_bndcnt(0, nullptr, c[1].ep());  // the source is not read when unregistering
  C_bnd_bndcnt(1, s.ep(), c[3].ep());
  EXPECT_EQ(slot_of(c[3]), 1);
  EXPECT_EQ(BOUND2.count, 3);
  C_bnd_bndcnt(1, s.ep(), c[4].ep());
  EXPECT_EQ(slot_of(c[4]), 3);
  EXPECT_EQ(slot_of(c[2]), 2);
  EXPECT_EQ(BOUND2.count, 4);

  std::memset(&BOUND2, 0, sizeof BOUND2);
  std::memset(&BOUND3, 0, sizeof BOUND3);
  for (int i = 0; i < 3; ++i) C_bnd_bndcnt(1, s.ep(), c[i].ep());
  for (int i = 0; i < 3; ++i) C_bnd_bndcnt(0, s.ep(), c[i].ep());
  EXPECT_EQ(BOUND2.count, 3);
  EXPECT_TRUE(pairs().empty());
  C_bnd_bndcnt(1, s.ep(), c[4].ep());
  EXPECT_EQ(slot_of(c[4]), 0);
  // A copy without a pair: nothing changes.
  C_bnd_bndcnt(0, s.ep(), c[2].ep());
  EXPECT_EQ(pairs().size(), 1u);
}

TEST_F(Registry, DiscardingOneBoundaryAndAll) {
  El a = make_line(0, 0, 10, 0), b = make_line(10, 0, 10, 10), p = make_point(3, 3);
  El a1 = copy_of(a, 1), b2 = copy_of(b, 2), a2 = copy_of(a, 2);
  // A point is its own copy: in the sub-group and registered, but no work bit.
  C_group_sbaddtmp(p.ep());
  C_mgrpl_chgwork(p.ep(), 2);
  C_bnd_bndcnt(1, p.ep(), p.ep());

  C_bnd_bndbrtgp(1, 2);
  EXPECT_EQ(BOUND2.count, 4);
  ASSERT_EQ(pairs().size(), 1u);
  EXPECT_EQ(pairs()[0].second[1], a1.p);
  EXPECT_FALSE(is_live(b2));
  EXPECT_FALSE(is_live(a2));
  EXPECT_TRUE(is_live(p));  // taken off the screen, out of the sub-group, kept
  EXPECT_EQ(sub_group(), std::set<int32_t>{a1.p});
  EXPECT_GE(kq_trace_find(("SSR_ssr_ssr(5, 1, " + std::to_string(model_) + ", " +
                           std::to_string(p.p) + ")").c_str(), 0), 0);
  // The sources are shown again.
  EXPECT_GE(kq_trace_find(("SSR_ssr_ssr(5, 0, " + std::to_string(model_) + ", " +
                           std::to_string(b.p) + ")").c_str(), 0), 0);

  C_bnd_bndbrtgp(1, 0);
  EXPECT_EQ(BOUND2.count, 0);
  EXPECT_FALSE(is_live(a1));
  EXPECT_TRUE(is_live(a));
  EXPECT_TRUE(is_live(b));
  EXPECT_TRUE(sub_group().empty());
  expect_store_ok(model_);
}

TEST_F(Registry, NothingWhileTheBoundaryDisplayIsOff) {
  El a = make_line(0, 0, 10, 0);
  El c = copy_of(a, 1);
  BOUND.active = 0;
  kq_trace_clear();
  C_bnd_bndbrtgp(1, 0);
  EXPECT_TRUE(is_live(c));
  EXPECT_EQ(BOUND2.count, 1);
  EXPECT_EQ(kq_trace_count(), 0);
}

TEST_F(Registry, WorkWord999IsNeverToggledButStillErased) {
  El a = make_line(0, 0, 10, 0);
  El keep = copy_of(a, 999);
  El other = copy_of(a, 1);
  auto line_for = [&](const El& e, int mode) {
    return "SSR_ssr_ssr(5, " + std::to_string(mode) + ", " + std::to_string(e.m) + ", " +
           std::to_string(e.p) + ")";
  };
  C_bnd_bndbrtgp(0, 0);
  EXPECT_LT(kq_trace_find(line_for(keep, 0).c_str(), 0), 0);
  EXPECT_GE(kq_trace_find(line_for(other, 0).c_str(), 0), 0);
  EXPECT_EQ(C_mgqry_getbrtb(other.ep()), 1);
  kq_trace_clear();
  C_bnd_bndbrtgp(1, 0);
  EXPECT_LT(kq_trace_find(line_for(keep, 1).c_str(), 0), 0);
  EXPECT_FALSE(is_live(keep));
  EXPECT_FALSE(is_live(other));
  EXPECT_TRUE(pairs().empty());
}

TEST_F(Registry, TakingOneCopyOffKeepsTheOtherCopyOfItsSourceHighlighted) {
  El s = make_line(0, 0, 10, 0);
  El first = copy_of(s, 1), second = copy_of(s, 2);
  C_bnd_bndbrte(0, first.ep());
  C_bnd_bndbrte(0, second.ep());
  EXPECT_EQ(C_mgqry_getbrtb(first.ep()), 1);
  kq_trace_clear();
  C_bnd_bndbrte(1, first.ep());
  auto lines = kq::trace::lines_with_prefix("call SSR_ssr_ssr");
  auto at = [&](const El& e, int mode) {
    return "call SSR_ssr_ssr(5, " + std::to_string(mode) + ", " + std::to_string(e.m) + ", " +
           std::to_string(e.p) + ")";
  };
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], at(first, 1));
  EXPECT_EQ(lines[1], at(s, 0));
  EXPECT_EQ(lines[2], at(second, 0));
  EXPECT_EQ(C_mgqry_getbrtb(first.ep()), 0);
  EXPECT_EQ(C_mgqry_getbrtb(second.ep()), 1);
  EXPECT_EQ(C_mgqry_getshob(first.ep()), 1);
  // A copy without a pair is only taken off the screen.
  El lone;
  int32_t st = 1;
  C_mecrt_bndmak(s.ep(), lone.ep(), &st);
  kq_trace_clear();
  C_bnd_bndbrte(1, lone.ep());
  EXPECT_EQ(kq::trace::lines_with_prefix("call SSR_ssr_ssr").size(), 1u);
}

TEST_F(Registry, WorkWordFlagsAndListTest) {
  El e = make_line(0, 0, 1, 0);
  for (int k : {3, -1, 31}) EXPECT_EQ(C_bnd_chkbit(nullptr, k), 1) << k;  // never read
  C_mgrpl_chgwork(e.ep(), 5);
  C_bnd_setbit(1, e.ep(), 0);
  C_bnd_setbit(1, e.ep(), 2);
  EXPECT_EQ(static_cast<uint32_t>(C_mgqry_getwork(e.ep())), 0xA0000005u);
  EXPECT_EQ(C_bnd_chkbit(e.ep(), 0), 1);
  EXPECT_EQ(C_bnd_chkbit(e.ep(), 1), 0);
  C_bnd_setbit(0, e.ep(), 0);
  EXPECT_EQ(C_bnd_chkbit(e.ep(), 0), 0);

  const int32_t list[6] = {model_, 13, model_, e.p, 0, 0};
  EXPECT_EQ(C_bnd_chkbnd(3, e.ep(), list), 1);
  EXPECT_EQ(C_bnd_chkbnd(1, e.ep(), list), 0);
  const int32_t other_model[2] = {model_ + 1, e.p};
  EXPECT_EQ(C_bnd_chkbnd(3, other_model, list), 0);

  El f = make_line(0, 1, 1, 1);
  C_group_addtmp(e.ep());
  C_group_addtmp(f.ep());
  C_mgrpl_chgwork(f.ep(), -1);
  C_bnd_ckinit();
  EXPECT_EQ(C_mgqry_getwork(e.ep()), 0);
  EXPECT_EQ(C_mgqry_getwork(f.ep()), 0);
  const int32_t both[4] = {e.m, e.p, f.m, f.p};
  C_bnd_setbnbit(4, 2, both);
  EXPECT_EQ(C_mgqry_getwork(f.ep()), 4);
}

// The registry holds 5000 pairs; the next registration is refused without a write.
TEST_F(Registry, TheFiveThousandFirstPairIsRefused) {
  El s = make_line(0, 0, 1, 0);
  for (int32_t i = 0; i < 5000; ++i) {
    const int32_t c[2] = {model_, 12 * i + 1000};
    ASSERT_EQ(C_bnd_bndcnt(1, s.ep(), c), 0);
  }
  std::vector<unsigned char> b2(BOUND2.b, BOUND2.b + sizeof BOUND2);
  const int32_t extra[2] = {model_, 999999};
  EXPECT_EQ(C_bnd_bndcnt(1, s.ep(), extra), 100);
  EXPECT_EQ(BOUND2.count, 5000);
  EXPECT_EQ(std::memcmp(b2.data(), BOUND2.b, sizeof BOUND2), 0);
  // A freed slot is taken again.
  const int32_t c7[2] = {model_, 12 * 7 + 1000};
  C_bnd_bndcnt(0, nullptr, c7);
  EXPECT_EQ(C_bnd_bndcnt(1, s.ep(), extra), 0);
  EXPECT_EQ(BOUND2.copy[7][1], 999999);
  // A count word past the room is read as the room.
  BOUND2.count = 123456;
  EXPECT_EQ(C_bnd_bndcnt(1, s.ep(), extra), 100);
}

// A copy standing in two pairs is erased once, and both pairs go with it, so that the
// element the store puts at its position next is named by no pair.
TEST_F(Registry, ACopyInTwoPairsIsErasedOnceAndForgotten) {
  El s = make_line(0, 0, 10, 0);
  El c = copy_of(s, 1);
  C_bnd_bndcnt(1, s.ep(), c.ep());  // registered again after a trim
  C_bnd_bndbrtgp(1, 1);
  EXPECT_FALSE(is_live(c));
  EXPECT_TRUE(pairs().empty());
  El next = make_line(5, 5, 6, 6);
  EXPECT_EQ(next.p, c.p);  // the store took the erased record again
  C_bnd_bndbrtgp(1, 0);
  EXPECT_TRUE(is_live(next));
  expect_store_ok(model_);

  // The host's discard of a list erases copies, forgets their pairs, keeps a point
  // that is its own copy, and highlights the sources.
  El c2 = copy_of(s, 1), p = make_point(1, 1);
  C_bnd_bndcnt(1, p.ep(), p.ep());
  const int32_t copies[4] = {c2.m, c2.p, p.m, p.p}, sources[4] = {s.m, s.p, p.m, p.p};
  kq_trace_clear();
  C_bnd_bndclear(2, sources, copies);
  EXPECT_FALSE(is_live(c2));
  EXPECT_TRUE(is_live(p));
  ASSERT_EQ(pairs().size(), 1u);
  EXPECT_EQ(pairs()[0].second[1], p.p);
  EXPECT_EQ(C_mgqry_getbrtb(s.ep()), 1);
  EXPECT_GE(kq_trace_find("C_disp_bright(2", 0), 0);
}

// Random programs of registrations, unregistrations, discards and erasures, with the
// registry checked against a plain list of pairs and the model after every step.
TEST_F(Registry, RandomProgramsAgreeWithAPlainListOfPairs) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 20; ++round) {
    std::memset(&BOUND2, 0, sizeof BOUND2);
    std::memset(&BOUND3, 0, sizeof BOUND3);
    std::vector<El> sources;
    for (int i = 0; i < 4; ++i) sources.push_back(make_line(0, i, 10, i));
    struct Slot {
      bool used = false;
      El copy, source;
    };
    std::vector<Slot> model_pairs;   // the plain list: slot i
    std::vector<std::pair<El, int32_t>> copies;  // live copies and their numbers
    for (int step = 0; step < 60; ++step) {
      int op = static_cast<int>(rng() % 10);
      if (op < 4 || copies.empty()) {  // make and register a copy
        El s = sources[rng() % sources.size()];
        int32_t number = 1 + static_cast<int32_t>(rng() % 3);
        El c = copy_of(s, number);
        copies.push_back({c, number});
        size_t slot = 0;
        while (slot < model_pairs.size() && model_pairs[slot].used) ++slot;
        if (slot == model_pairs.size()) model_pairs.emplace_back();
        model_pairs[slot] = {true, c, s};
      } else if (op < 6) {  // register an existing copy again
        auto [c, n] = copies[rng() % copies.size()];
        El s = sources[rng() % sources.size()];
        C_bnd_bndcnt(1, s.ep(), c.ep());
        size_t slot = 0;
        while (slot < model_pairs.size() && model_pairs[slot].used) ++slot;
        if (slot == model_pairs.size()) model_pairs.emplace_back();
        model_pairs[slot] = {true, c, s};
      } else if (op < 7) {  // unregister
        size_t k = rng() % copies.size();
        C_bnd_bndcnt(0, nullptr, copies[k].first.ep());
        for (auto& sl : model_pairs)
          if (sl.used && sl.copy.p == copies[k].first.p) sl.used = false;
      } else if (op < 9) {  // discard one boundary
        // Copies of that boundary that stand in a pair go; one without a pair stays.
        int32_t number = 1 + static_cast<int32_t>(rng() % 3);
        std::set<int32_t> gone;
        for (auto& sl : model_pairs)
          if (sl.used && C_mgqry_getwork(sl.copy.ep()) == number) gone.insert(sl.copy.p);
        C_bnd_bndbrtgp(1, number);
        for (auto& sl : model_pairs)
          if (sl.used && gone.count(sl.copy.p)) sl.used = false;
        std::erase_if(copies, [&](const auto& x) { return gone.count(x.first.p) != 0; });
      } else {  // erase through the host's discard of one copy
        size_t k = rng() % copies.size();
        El c = copies[k].first;
        const int32_t list[2] = {c.m, c.p};
        C_bnd_bndclear(1, nullptr, list);
        for (auto& sl : model_pairs)
          if (sl.used && sl.copy.p == c.p) sl.used = false;
        copies.erase(copies.begin() + static_cast<long>(k));
      }
      // The registry and the plain list agree, slot for slot.
      std::vector<std::pair<int32_t, Pair>> want;
      for (size_t i = 0; i < model_pairs.size(); ++i)
        if (model_pairs[i].used)
          want.push_back({static_cast<int32_t>(i), {model_pairs[i].copy.m, model_pairs[i].copy.p,
                                                    model_pairs[i].source.m,
                                                    model_pairs[i].source.p}});
      ASSERT_EQ(pairs(), want) << "round " << round << " step " << step << " op " << op;
      ASSERT_EQ(BOUND2.count, static_cast<int32_t>(model_pairs.size()));
      // Every pair names a live copy, every live copy is in the sub-group.
      std::set<int32_t> in_sub = sub_group();
      for (const auto& [i, p] : pairs()) {
        El c{p[0], p[1]};
        ASSERT_TRUE(is_live(c));
      }
      for (const auto& [c, n] : copies) ASSERT_TRUE(is_live(c) && in_sub.count(c.p));
      ASSERT_EQ(in_sub.size(), copies.size());
      ASSERT_EQ(kq_store_check(model_), 0) << kq_store_check_reason();
    }
    C_bnd_bndbrtgp(1, 0);
    EXPECT_EQ(BOUND2.count, 0);
    std::set<int32_t> unpaired;
    for (auto& sl : model_pairs) sl.used = false;
    for (const auto& [c, n] : copies) {
      if (!is_live(c)) continue;  // it stood in a pair
      unpaired.insert(c.p);
      const int32_t list[2] = {c.m, c.p};
      C_bnd_bndclear(1, nullptr, list);
    }
    EXPECT_TRUE(sub_group().empty());
    for (const auto& s : sources) EXPECT_TRUE(is_live(s));
    EXPECT_EQ(live_elements().size(), sources.size() * (round + 1));
  }
}

}  // namespace
}  // namespace kqtest
