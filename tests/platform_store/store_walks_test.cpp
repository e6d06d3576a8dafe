// Walks of the store against a plain list of elements: random creation, erasure and
// owner changes in containers, after each of which the member walk of every container
// must see exactly the plain list's elements of the classes in force, in the order they
// joined the container (position order for the whole model), and the model must pass
// the checker.
#include <algorithm>
#include <map>
#include <random>

#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// Random changes are made both to the store and to a plain map, and the store's member walks are
// then compared with lists worked out from the map; smaller tests pin down the class stack,
// backward and cyclic walks, the view context and nested walk positions. A walk depends on state
// set beforehand: the container given to C_meqry_stnexte and the classes in force. New elements go
// to whatever target C_mecrt_ststoelm set last, so tests set or reset it before creating. Saved
// classes and walk positions come back in reverse order.
class StoreWalks : public ModelTest {
 protected:
  std::vector<int32_t> walk(const int32_t* container) {
    std::vector<int32_t> seen;
    C_meqry_stnexte(container);
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      seen.push_back(next[1]);
      prev[0] = next[0];
      prev[1] = next[1];
    }
    return seen;
  }
};

// The test's own record of one stored element, kept under its position.
struct PlainElement {
  int32_t gt;
  // Position of the owning container, 0 for an element directly in the model.
  int32_t owner;
  int64_t joined;  // when it joined its owner: members walk in that order
};

// States the class of each type independently of the store, so that a wrong class there shows as a
// difference. Type 100 takes the default, 7.
int32_t class_of_plain(int32_t gt) {
  switch (gt) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 15: case 21: return 4;
    case 1000: return 5;
    case 3005: case 3007: case 2003: return 6;
    default: return 7;
  }
}

TEST_F(StoreWalks, MemberWalksAgreeWithAPlainListUnderRandomChanges) {
  int32_t m = open_model();
  // A fixed seed and plain remainders instead of library distributions give the same sequence on
  // each run, so a failing step number can be reproduced.
  std::mt19937 rng(20261216);
  std::map<int32_t, PlainElement> plain;  // position -> element
  // Entry 0, the model itself, is never removed, so there is an owner to pick even when all views
  // are gone.
  std::vector<int32_t> containers = {0};
  const int32_t types[] = {1, 2, 3, 15, 21, 1000, 100, 3005, 3007};
  for (int step = 0; step < 600; ++step) {
    int op = static_cast<int>(rng() % 10);
    // Six in ten steps create, two erase and two change an owner. An empty list forces a creation,
    // since the other branches take a remainder by its size.
    if (op < 6 || plain.empty()) {
      int32_t gt = types[rng() % 9];
      int32_t owner = containers[rng() % containers.size()];
      int32_t target[2] = {m, owner};
      C_mecrt_ststoelm(target);
      El e = make_doubles(gt, {1, 2, 3, 4, 5}, gt == 15 ? 3 : 0);
      ASSERT_NE(e.p, 0);
      ASSERT_EQ(C_mgqry_getvwptr(e.ep()), owner);
      // An erased element's position may come back for a new one. A step joins at most one element
      // to an owner, so the step number orders members without ties.
      plain[e.p] = {gt, owner, step};
      if (gt == 3005 || gt == 3007) containers.push_back(e.p);
    } else if (op < 8) {
      auto it = std::next(plain.begin(), static_cast<long>(rng() % plain.size()));
      int32_t e[2] = {m, it->first}, st = -1;
      C_mgers_erasee(e, &st);
      ASSERT_EQ(st, 0);
      // Erasing a container erases what it owns, all the way down.
      std::vector<int32_t> gone{it->first};
      // The list grows while it is read: each erased position adds its direct members, which are
      // then searched for in turn. Indexing is needed because push_back may move the vector's
      // storage.
      for (size_t k = 0; k < gone.size(); ++k)
        for (auto& [p, el] : plain)
          if (el.owner == gone[k]) gone.push_back(p);
      for (int32_t p : gone) {
        plain.erase(p);
        // A container left in this list could be drawn later as the owner of a new element
        // although it no longer exists.
        containers.erase(std::remove(containers.begin(), containers.end(), p), containers.end());
      }
    } else {
      auto it = std::next(plain.begin(), static_cast<long>(rng() % plain.size()));
      // Containers keep their owner, so ownership stays a tree and the search for erased members
      // ends. The rest of the step is skipped, since nothing changed.
      if (it->second.gt == 3005 || it->second.gt == 3007) continue;
      int32_t owner = containers[rng() % containers.size()];
      int32_t e[2] = {m, it->first};
      ASSERT_EQ(C_mgrpl_chgvwptr(e, owner), 0);
      // A real change of owner puts the element last: created at step 4 and moved at step 20, it
      // walks behind a member that joined at 12. Naming the same owner again keeps its place.
      if (it->second.owner != owner) it->second.joined = step;
      it->second.owner = owner;
    }
    ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason() << " at step " << step;
    // The checker runs after each change, the costlier comparison of all containers just at steps
    // 49, 99 and so on.
    if (step % 50 != 49) continue;
    // Every container, under all classes and under lines + texts only.
    for (int classes = 0; classes < 2; ++classes) {
      if (classes == 0) C_mgoper_rstrvs();
      else C_mgoper_sttrvs(2, 5, 0, 0, 0, 0, 0, 0, 0);
      for (int32_t c : containers) {
        // A container's members in the order they joined it, the whole model (0) in
        // position order.
        std::vector<std::pair<int64_t, int32_t>> order;
        for (auto& [p, el] : plain) {
          // The whole model takes in elements at any depth, a container only its direct members.
          bool in = c == 0 || el.owner == c;
          bool cls = classes == 0 || class_of_plain(el.gt) == 2 || class_of_plain(el.gt) == 5;
          // The first of the pair is the sort key: the position for the whole model, the joining
          // step for a container.
          if (in && cls) order.push_back({c == 0 ? p : el.joined, p});
        }
        std::sort(order.begin(), order.end());
        std::vector<int32_t> want;
        for (auto& o : order) want.push_back(o.second);
        int32_t cont[2] = {m, c};
        EXPECT_EQ(walk(cont), want) << "container " << c << " classes " << classes;
      }
    }
    // The second pass leaves lines and texts in force; all classes are put back before the next
    // step.
    C_mgoper_rstrvs();
  }
}

TEST_F(StoreWalks, ClassesAreSavedAndRestoredOnAStack) {
  int32_t m = open_model();
  make_point(0, 0);
  make_line(0, 0, 1, 1);
  make_circle(0, 0, 1);
  El s;
  int32_t st = -1, scratch = 0;
  // The set is the fourth element, after the point at 1, the line at 13 and the circle at 25.
  C_mecrt_makset(3011, 3, 2, &scratch, s.ep(), &st);
  int32_t all[2] = {m, 0};
  EXPECT_EQ(walk(all).size(), 4u) << "all classes include sets";
  // Argument 1 saves the classes in force and 2 brings back the last saved. The stack holds all
  // classes, then also circles; the two restores give circles first, then all.
  ASSERT_EQ(C_mgoper_rsttrv(1), 0);
  // The 1 stands behind a 0 and is ignored; if it counted, the point at position 1 would be in the
  // walk too.
  C_mgoper_sttrvs(3, 0, 1, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(walk(all), std::vector<int32_t>{25}) << "the list ends at the first 0";
  ASSERT_EQ(C_mgoper_rsttrv(1), 0);
  C_mgoper_sttrvs(1, 2, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(walk(all), (std::vector<int32_t>{1, 13}));
  ASSERT_EQ(C_mgoper_rsttrv(2), 0);
  EXPECT_EQ(walk(all), std::vector<int32_t>{25});
  ASSERT_EQ(C_mgoper_rsttrv(2), 0);
  EXPECT_EQ(walk(all).size(), 4u);
  EXPECT_EQ(C_mgoper_rsttrv(2), 1) << "nothing saved";
}

TEST_F(StoreWalks, BackwardWalkAndCyclicWalksWrapRound) {
  int32_t m = open_model();
  El v1 = make_doubles(3005, {0});
  make_point(0, 0);
  El v2 = make_doubles(3005, {0});
  El h1 = make_doubles(3410, {0}, 10);
  El h2 = make_doubles(3410, {0}, 11);
  int32_t all[2] = {m, 0};
  C_meqry_stnexte(all);
  int32_t prev[2] = {0, 0}, next[2];
  // Starting from {0, 0}, the backward walk gives the last element of the model.
  ASSERT_EQ(C_mgqry_bnexte(prev, next), 0);
  EXPECT_EQ(next[1], h2.p);
  int32_t cur[2];
  // From {0, 0} the cyclic walk gives the first view. It steps over the point lying between the
  // two views.
  ASSERT_EQ(C_meqry_nextv(prev, cur), 0);
  EXPECT_EQ(cur[1], v1.p);
  ASSERT_EQ(C_meqry_nextv(cur, next), 0);
  EXPECT_EQ(next[1], v2.p);
  ASSERT_EQ(C_meqry_nextv(next, cur), 0);
  EXPECT_EQ(cur[1], v1.p) << "wraps round to the first";
  int32_t ord = 0;
  // The step from the first header to the second also gives the second's ordinal, 2.
  ASSERT_EQ(C_meqry_nextp(h1.ep(), cur, &ord), 0);
  EXPECT_EQ(cur[1], h2.p);
  EXPECT_EQ(ord, 2);
  // cur still holds the header found before, so position 0 below shows that the failing call
  // clears its result.
  EXPECT_EQ(C_meqry_nextd(prev, cur), 1) << "no details";
  EXPECT_EQ(cur[1], 0);
}

TEST_F(StoreWalks, ContextAxisAndTargetFollowTheWalkProtocol) {
  int32_t m = open_model();
  El view = make_doubles(3005, {0});
  ASSERT_EQ(C_mgoper_activv(view.ep()), 0);
  int32_t kind = 0, cont[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&kind, cont, &a, &b);
  EXPECT_EQ(kind, 3005);
  EXPECT_EQ(cont[1], view.p);
  int32_t save[12];
  ASSERT_EQ(C_meoper_ptrax(11, save), 0);
  double ident[5];
  // The saved block starts with two words for the axis element; the five doubles follow from word
  // 2.
  std::memcpy(ident, save + 2, sizeof ident);
  EXPECT_EQ(ident[2], 1.0);
  EXPECT_EQ(ident[4], 1.0);
  int32_t ctx_el[2];
  C_meoper_ptrax(14, ctx_el);
  EXPECT_EQ(ctx_el[1], view.p);
  int32_t none[2] = {0, 0};
  C_meoper_setvdp(none, 3, 4);
  C_meoper_ptrax(13, save);
  // cont, a and b still hold what the first query gave, so handing them back undoes the switch to
  // no view. The axis is restored by its own call.
  C_meoper_setvdp(cont, a, b);
  C_meqry_getvdp(&kind, cont, &a, &b);
  EXPECT_EQ(cont[1], view.p);
  C_mecrt_ststoelm(view.ep());
  El p = make_point(1, 1);
  EXPECT_EQ(C_mgqry_getvwptr(p.ep()), view.p);
  int32_t target[2];
  C_meqry_gtstoelm(target);
  EXPECT_EQ(target[1], view.p);
  EXPECT_EQ(C_mgoper_setmcurp(view.ep(), m), 0);
  EXPECT_EQ(C_mgqry_getmcurp(m), view.p);
}

}  // namespace

namespace {

class StoreMore : public kqtest::ModelTest {};
constexpr double kqtest_pi() { return 3.14159265358979323846; }

TEST_F(StoreMore, EndPointsLinksComponentsAndBoundaryCopies) {
  using namespace kqtest;
  int32_t m = open_model();
  double s[2], e[2];
  int32_t st = -1;
  El l = make_line(1, 2, 4, 6);
  C_mgqry_endpts(l.ep(), s, e, nullptr, nullptr, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(s[0], 1, 1e-12);
  EXPECT_NEAR(s[1], 2, 1e-12);
  EXPECT_NEAR(e[0], 4, 1e-12);
  EXPECT_NEAR(e[1], 6, 1e-12);
  // The range 0.5 to 2 runs over the points (0, 0), (2, 0), (2, 2): parameter 0.5 lies at (1, 0),
  // parameter 2 at the last point.
  El poly = make_doubles(15, {1, 0.5, 2, 1, 0, 0, 2, 0, 2, 2}, 3);
  C_mgqry_endpts(poly.ep(), s, e, nullptr, nullptr, &st);
  EXPECT_NEAR(s[0], 1, 1e-12) << "half way along the first span";
  EXPECT_NEAR(e[1], 2, 1e-12) << "end of the second span";
  El text = make_doubles(1000, {0, 0, 0, 0});
  C_mgqry_endpts(text.ep(), s, e, nullptr, nullptr, &st);
  EXPECT_EQ(st, 300);
  // A span of two turns: the start moves from -pi to pi, into [0, 2 pi), and the span is cut to
  // one turn, ending at 3 pi. C_mgrpl_fixelm, by contrast, lets a full circle start at 0.
  double a1 = -kqtest_pi(), a2 = 3 * kqtest_pi();
  C_merpl_fixcirc(1, &a1, &a2);
  EXPECT_NEAR(a1, kqtest_pi(), 1e-12);
  EXPECT_NEAR(a2, 3 * kqtest_pi(), 1e-12) << "a full turn stays a full turn";
  // A compound: a curve owning a line is not a container.
  int32_t target[2] = {m, poly.p};
  C_mecrt_ststoelm(target);
  El piece = make_line(0, 0, 1, 0);
  int32_t owner_type = 0, flag = 0;
  C_meqry_cmpchk(piece.ep(), &owner_type, &flag);
  EXPECT_EQ(owner_type, 15);
  EXPECT_EQ(flag, 1);
  int32_t top[2] = {m, 0};
  // Back to the whole model, or the header and part elements made below would become components of
  // the polyline.
  C_mecrt_ststoelm(top);
  C_meqry_cmpchk(l.ep(), &owner_type, &flag);
  EXPECT_EQ(flag, 0);
  El copy;
  C_mecrt_bndmak(l.ep(), copy.ep(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(C_mgqry_getwrkb(copy.ep()), 1);
  EXPECT_EQ(C_mgqry_getwrkb(l.ep()), 0);
  // Different values, one of them negative, show that the two ends are kept apart and the sign
  // survives.
  C_mgrpl_chghend1(l.ep(), -3);
  C_mgrpl_chghend2(l.ep(), 7);
  EXPECT_EQ(C_mgqry_gethend1(l.ep()), -3);
  EXPECT_EQ(C_mgqry_gethend2(l.ep()), 7);
  // Value 2 blanks and 1 shows again; the component follows its compound while the free line is
  // untouched.
  ASSERT_EQ(C_meers_setutl(poly.ep(), 2), 0);
  EXPECT_EQ(C_mgqry_getshob(piece.ep()), 0) << "the component is blanked with its compound";
  EXPECT_EQ(C_mgqry_getshob(l.ep()), 1);
  C_meers_setutl(poly.ep(), 1);
  EXPECT_EQ(C_mgqry_getshob(piece.ep()), 1);
  // Part elements name their header in data word 11; the count is derived.
  El hdr = make_doubles(3410, {0}, 10);
  // Six doubles make 12 words, so word 11, which holds the header, is the last one.
  std::vector<double> pe(6, 0.0);
  El p1 = make_doubles(2003, pe, 10), p2 = make_doubles(2003, pe, 10);
  ASSERT_EQ(C_merpl_chgpahdr(p1.ep(), hdr.p), 0);
  // Called on the header with the second part, this adds that part to the header's parts; the
  // first part is still the one the header gives.
  ASSERT_EQ(C_merpl_chgpaptr(hdr.ep(), p2.p), 0);
  EXPECT_EQ(C_meqry_getpacnt(hdr.ep()), 2);
  EXPECT_EQ(C_meqry_getpahdr(p2.ep()), hdr.p);
  EXPECT_EQ(C_meqry_getpaptr(hdr.ep()), p1.p);
  expect_store_ok(m);
}

TEST_F(StoreMore, WalkPositionsNest) {
  using namespace kqtest;
  int32_t m = open_model();
  El v = make_doubles(3005, {0});
  int32_t in_view[2] = {m, v.p};
  C_mecrt_ststoelm(in_view);
  El a = make_point(1, 1);
  C_meqry_stnexte(in_view);
  // Argument 1 saves the position of the view walk, so the walk of the whole model can run in
  // between; 2 brings it back.
  ASSERT_EQ(C_mgoper_rstnexte(1), 0);
  int32_t prev[2] = {0, 0}, next[2];
  ASSERT_EQ(C_mgqry_nexte3(prev, next), 0);
  EXPECT_EQ(next[1], a.p) << "nexte3 walks the whole model, points (class 1) first";
  // The view was created before the point yet comes after it, so this walk goes by class and not
  // by position. Input and output may be the same array.
  ASSERT_EQ(C_mgqry_nexte3(next, next), 0);
  EXPECT_EQ(next[1], v.p) << "then the structural class";
  ASSERT_EQ(C_mgoper_rstnexte(2), 0);
  ASSERT_EQ(C_mgqry_nexte(prev, next), 0);
  EXPECT_EQ(next[1], a.p) << "the view walk is back";
  EXPECT_EQ(C_mgoper_rstnexte(2), 1);
}

}  // namespace
