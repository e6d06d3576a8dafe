// Store calls of the part display and edits: the all-elements walk with the part
// holding each element (beside a plain recursive walk of random nests), the utility
// display operations, the contour commit, set unlinking, hidden-line elements and named
// symbols.
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "kq/kqvmi_parts.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// Checks the store's part walk, display switches and erasing calls against results worked out by
// hand or by a second, simpler walk. Elements are created under a current owner that the store
// remembers, so the order of the ownership calls decides which view, curve or dimension each later
// element lands in. One helper sets that owner and creates an element; another drains the walk
// into a list of position and holder pairs that can be compared whole. The checks then read the
// state back through separate query calls.
class StorePartDisplay : public ModelTest {
 protected:
  // The owner set here stays current after the return, so a following make_point or make_line
  // lands beside the new element, not inside it, until the owner is set again.
  El in(const El& owner, int32_t gt, std::vector<int32_t> words = std::vector<int32_t>(24, 0)) {
    C_mecrt_ststoelm(owner.ep());
    El e;
    int32_t st = -1, scratch = 0;
    auto t = typerec(gt);
    C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(words.size()), words.data(), &scratch, e.ep(), &st);
    EXPECT_EQ(st, 0);
    return e;
  }
  // The status starts at 1, so a check that wrote nothing would count as not live.
  static bool live(const El& e) {
    int32_t st = 1;
    C_mgqry_ptrchk(e.ep(), &st);
    return st == 0;
  }
  struct Step {
    int32_t pos, holder;
    bool operator==(const Step& o) const { return pos == o.pos && holder == o.holder; }
  };
  static std::vector<Step> walk(const El& root) {
    std::vector<Step> out;
    El prev, cur, holder;
    // The walk resumes from the element it handed out last, so prev must be the cur of the
    // previous round; it is empty for the first call.
    while (C_mgqry_nextall3(4, prev.ep(), cur.ep(), holder.ep(), root.ep()) == 0 && cur.p != 0) {
      out.push_back({cur.p, holder.p});
      prev = cur;
      // The cap turns a walk that runs in circles into a failed comparison instead of a hang.
      if (out.size() > 100000) break;
    }
    return out;
  }
};

TEST_F(StorePartDisplay, PartWalkBesideAPlainRecursiveWalk) {
  std::mt19937 rng(22);
  for (int round = 0; round < 20; ++round) {
    reset_model_state();
    const int32_t m = open_model();
    C_mltmi_miactv(m);
    // plain model: container -> members in order; part element -> header
    std::map<int32_t, std::vector<int32_t>> members;
    std::map<int32_t, int32_t> header_of;
    std::vector<int32_t> views, containers;
    const El top(m, 0);
    for (int v = 0; v < 2; ++v) {
      El view = in(top, 3005);
      views.push_back(view.p);
      containers.push_back(view.p);
    }
    const int n = 10 + static_cast<int>(rng() % 60);
    for (int k = 0; k < n; ++k) {
      const int32_t c = containers[rng() % containers.size()];
      // About one draw in three places a part: a header 3410 at the top level and an element 2003
      // whose word 11 holds the header's position. The header becomes a container only after its
      // part is placed, so a part can sit only in a container made earlier; nests may be deep but
      // cannot loop, and the recursion below ends.
      if (rng() % 3 == 0) {
        El h = in(top, 3410);
        std::vector<int32_t> w(12, 0);
        w[11] = h.p;
        El pe = in(El(m, c), 2003, w);
        header_of[pe.p] = h.p;
        members[c].push_back(pe.p);
        containers.push_back(h.p);
      } else {
        C_mecrt_ststoelm(El(m, c).ep());
        members[c].push_back(make_point(k, 0).p);
      }
    }
    std::vector<Step> expected;
    // Example: a view V holding point A and part P, whose header holds B, gives (V, 0), (A, 0),
    // (P, 0), (B, P). The header itself is not expected as a step.
    std::function<void(int32_t, int32_t)> plain = [&](int32_t c, int32_t holder) {
      // The recursion may insert an empty entry for a header without members; a std::map keeps
      // references to its other entries valid, so this loop can go on.
      for (int32_t q : members[c]) {
        expected.push_back({q, holder});
        if (header_of.count(q)) plain(header_of[q], q);
      }
    };
    for (int32_t v : views) {
      expected.push_back({v, 0});
      plain(v, 0);
    }
    EXPECT_EQ(walk(top), expected) << "round " << round;
    // below one part element: its nest only, held from that part down
    if (!header_of.empty()) {
      const int32_t pe = header_of.begin()->first;
      expected.clear();
      // The root is not a step of its own walk, so the expected list starts with the contents of
      // its header.
      plain(header_of[pe], pe);
      EXPECT_EQ(walk(El(m, pe)), expected);
    }
  }
}

TEST_F(StorePartDisplay, PartWalkClassesAndRefusals) {
  const int32_t m = open_model();
  El view = in(El(m, 0), 3005);
  C_mecrt_ststoelm(view.ep());
  El pt = make_point(0, 0), line = make_line(0, 0, 1, 0);
  // This selection keeps the point out as well as the view. It has to be lifted by rstrvs before
  // the calls below, which expect the view to be handed out again.
  C_mgoper_sttrvs(2, 0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(walk(El(m, 0)), (std::vector<Step>{{line.p, 0}}));  // the view is walked, not handed out
  C_mgoper_rstrvs();
  El cur, holder;
  EXPECT_EQ(C_mgqry_nextall3(3, El().ep(), cur.ep(), holder.ep(), El(m, 0).ep()), 1);
  EXPECT_EQ(C_mgqry_nextall3(4, El().ep(), cur.ep(), holder.ep(), pt.ep()), 1);  // not a part
  ASSERT_EQ(C_mgqry_nextall3(4, El().ep(), cur.ep(), holder.ep(), El(m, 0).ep()), 0);
  // a previous element that is not the one handed out last ends the walk
  EXPECT_EQ(C_mgqry_nextall3(4, line.ep(), cur.ep(), holder.ep(), El(m, 0).ep()), 1);
  EXPECT_EQ(cur.p, 0);
}

TEST_F(StorePartDisplay, UtilityDisplayOperationsAndTheContourCommit) {
  const int32_t m = open_model();
  El view = in(El(m, 0), 3005);
  El dim = in(view, 3015, {0, 0});
  C_mecrt_ststoelm(dim.ep());
  El leg = make_line(0, 0, 1, 0);
  struct Case {
    int32_t op, shown;
  } cases[] = {{7, 0}, {6, 1}, {2, 0}, {1, 1}, {17, 0}};
  // The expected values alternate, so from the second case on each operation must flip what the
  // one before left; one that did nothing would fail. The line inside the dimension has to follow
  // its owner each time.
  for (const Case& c : cases) {
    EXPECT_EQ(C_meers_setutl(dim.ep(), c.op), 0);
    EXPECT_EQ(C_mgqry_getshob(dim.ep()), c.shown) << c.op;
    EXPECT_EQ(C_mgqry_getshob(leg.ep()), c.shown) << c.op;
  }
  EXPECT_EQ(C_meers_setutl(dim.ep(), 99), 300);
  // Header records are 12 words long and start at 1, so 999 * 12 + 1 = 11989 has the form of a
  // record position, but this small model has no element there.
  EXPECT_EQ(C_meers_setutl(El(m, 999 * 12 + 1).ep(), 6), 150);
  // 11 and 12 keep an axis mark in the bright bit, but only commit a contour
  El contour = in(El(m, 0), 3130, {0});
  EXPECT_EQ(C_mgrpl_sho(11, contour.ep()), 0);
  EXPECT_EQ(C_mgqry_getbrtb(contour.ep()), 0);
  EXPECT_EQ(C_mgrpl_sho(11, leg.ep()), 0);
  EXPECT_EQ(C_mgqry_getbrtb(leg.ep()), 1);
  EXPECT_EQ(C_mgrpl_sho(12, leg.ep()), 0);
  EXPECT_EQ(C_mgqry_getbrtb(leg.ep()), 0);
  expect_store_ok(m);
}

TEST_F(StorePartDisplay, SetsHiddenLinesAndNamedSymbols) {
  const int32_t m = open_model();
  C_mltmi_miactv(m);
  El view = in(El(m, 0), 3005);
  C_mecrt_ststoelm(view.ep());
  El e = make_line(0, 0, 1, 0);
  El s1, s2;
  int32_t scratch = 0, st = -1;
  C_mecrt_makset(3011, 3, 2, &scratch, s1.ep(), &st);
  C_mecrt_makset(3012, 0, 2, &scratch, s2.ep(), &st);
  C_merpl_addmem(s1.ep(), 1, 0, e.ep(), &st);
  C_merpl_addmem(s2.ep(), 1, 0, e.ep(), &st);
  EXPECT_EQ(C_mgers_erasxx(e.ep(), &st), 0);
  El par;
  EXPECT_NE(C_mgqry_getpar(e.ep(), 1, 1, par.ep()), 0);
  // The line was the sole member of this set, so a set left empty must survive the unlinking.
  EXPECT_TRUE(live(s1));
  // member 0 of a named set cannot leave it
  El m0;
  ASSERT_EQ(C_meqry_getmem(s2.ep(), 1, 1, m0.ep()), 0);
  EXPECT_NE(C_mgers_erasxx(m0.ep(), &st), 0);
  EXPECT_EQ(C_mgers_erasxx(El(m, 0).ep(), &st), 150);

  El curve = make_doubles(21, {2, 0, 0, 1, 0});
  // Both lines become children of the curve, and the hidden mark is then the one difference that
  // decides which of them goes.
  C_mecrt_ststoelm(curve.ep());
  El hidden = make_line(0, 0, 1, 0), kept = make_line(0, 1, 1, 1);
  C_mgrpl_sethidb(1, hidden.ep());
  EXPECT_EQ(C_mgers_delhide(curve.ep(), &st), 0);
  EXPECT_FALSE(live(hidden));
  EXPECT_TRUE(live(kept));

  // The length 20 is passed apart from the text, so each name is padded with blanks to exactly 20
  // characters.
  auto symbol = [&](const char* name) {
    El s = in(view, 2002, std::vector<int32_t>(12, 0)), att;
    C_mecrt_makatt(s.ep(), KQ_SYMBOL_NAME_NUMBER, name, 20, 0, att.ep(), &st);
    return s;
  };
  El a = symbol("KQ_PARAMETER_TABLE  "), b = symbol("KQ_PARAMETER_TABLE  "), c = symbol("SOMETHING ELSE      ");
  // The last symbol() call left the view as current owner, so this point lies in the searched view
  // with a matching name, and its type alone must spare it.
  El carrier = make_point(0, 0), att;
  C_mecrt_makatt(carrier.ep(), KQ_SYMBOL_NAME_NUMBER, "KQ_PARAMETER_TABLE  ", 20, 0, att.ep(), &st);
  EXPECT_EQ(C_meers_delusm(view.ep(), "KQ_PARAMETER_TABLE  ", &st), 0);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(live(a));
  EXPECT_FALSE(live(b));
  EXPECT_TRUE(live(c));
  EXPECT_TRUE(live(carrier));  // not a symbol
  EXPECT_EQ(C_meers_delusm(view.ep(), "KQ_PARAMETER_TABLE  ", &st), 1);
  EXPECT_EQ(C_meers_delusm(e.ep(), "KQ_PARAMETER_TABLE  ", &st), 150);
  expect_store_ok(m);
}

}  // namespace
