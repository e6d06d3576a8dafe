// The boundary dialogue driven by scripted attentions, as the parts contour definition
// drives it: mode 2, fields 2 and 3, lists of 500 preset -1, prompt 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kq/md_slot.h"
#include "platform/dialogue/pop_state.h"
#include "platform/os/fail.h"
#include "tests/kqty2/copy_fixture.h"

extern "C" {
// C linkage checks no argument types when linking, so this declaration has to be kept in step with
// the definition by hand. The tests below expect 0 for success, -1 for a maximum above 500, and
// 1000 when the maximum is too small for the finder.
int32_t C_bnd_bndauto(int32_t mask, const double* point, int32_t maximum, int32_t* count,
                      int32_t* copies, int32_t* directions, int32_t* sources);
}

namespace kqtest {
namespace {

// Menu fields named to the dialogue through fields_. On kA, item 1 is the automatic search, 2 the
// chain, 3 element by element; on kB, item 1 closes, and a returned close item comes back as item
// + 199.
constexpr int32_t kA = 2, kB = 3;

// Tests queue their attentions first and then call create(), which works through the queue until
// the dialogue returns; the result 6 means that the queue ran dry. The context and the entry lists
// live in the fixture, so a second create() goes on with the same boundary unless the test resets
// them.
class DialogueTest : public CopyTest {
 protected:
  // The base set-up has to run first because it opens the model whose number goes into MIMG1. The
  // old settings are saved ahead of the ASSERT, since TearDown runs and restores them even when
  // the load fails and the test body is skipped.
  void SetUp() override {
    CopyTest::SetUp();
    exact_tolerance();
    MIMG1.w[1] = 0;
    MIMG1.w[3] = 2;
    MIMG1.w[4] = 1;
    MIMG1.w[5] = model_;
    saved_mask_ = BOUND.mask, saved_in_ = BOUND.accin, saved_out_ = BOUND.accout;
    BOUND.mask = 0x1F07;  // every element, shown or not, of line styles 0-4
    BOUND.accin = 1;
    BOUND.accout = 0;
    saved_unattended_ = IUEKQ.w[0];
    IUEKQ.w[0] = 1;  // no break poll
    BOUND.closed = 0;
    BOUND.autoerr = 0;
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0);
    // Room for 500 entries: sources and copies take two words each, model and position, while
    // directions take one. A direction of -1 marks an entry not in use.
    sources_.assign(1000, 0);
    copies_.assign(1000, 0);
    directions_.assign(500, -1);
  }
  // BOUND and IUEKQ are globals that outlive the fixture, so the values saved in SetUp go back
  // here; otherwise the next test in the process would inherit this search mask and the unattended
  // setting.
  void TearDown() override {
    BOUND.mask = saved_mask_, BOUND.accin = saved_in_, BOUND.accout = saved_out_;
    IUEKQ.w[0] = saved_unattended_;
    CopyTest::TearDown();
  }

  // Builds one attention and appends it to the queue. The record starts zeroed, so an attention
  // without an element carries model 0 and position 0.
  static void push(int32_t kind, double x = 0, double y = 0, const El* e = nullptr,
                   int32_t number = 0, int32_t object = 0, int32_t detail = 0) {
    kq_attention a{};
    a.kind = kind;
    a.x = x, a.y = y;
    if (e != nullptr) a.model = e->m, a.element = e->p;
    a.number = number;
    a.object = object;
    a.detail = detail;
    kq_attn_push(&a);
  }
  // The coordinates travel along with the element, because where a line is picked matters as well
  // as which line it is.
  static void pick(const El& e, double x, double y) { push(1, x, y, &e); }
  // The item goes into the number and the field into the object, the reverse of the argument
  // order: menu(3, 1) queues number 1, object 3.
  static void menu(int32_t field, int32_t item) { push(5, 0, 0, nullptr, item, field); }
  // A press of one object in pop-up window 40, the search condition window.
  static void popup(int32_t object) { push(10, 0, 0, nullptr, 40, object, 4); }

  // Sets only the mode word of the context. Entry count, closed count and lists stay as the last
  // call left them, which lets a test interrupt a boundary and resume it, or forces it to reset
  // ctx_[2] for a new one.
  int32_t create(int32_t mode, int32_t* element = nullptr) {
    ctx_[0] = mode;
    return C_bnd_create(ctx_, fields_, sources_.data(), copies_.data(), directions_.data(),
                        element);
  }
  El copy(int32_t i) const { return El{copies_[2 * i], copies_[2 * i + 1]}; }
  El source(int32_t i) const { return El{sources_[2 * i], sources_[2 * i + 1]}; }

  // Walk ends of entry i: where the boundary enters and leaves it.
  void ends(int32_t i, double* in, double* out) const {
    // Direction 1 means the copy is walked backwards, from its end 1 to its end 0; with another
    // value the walk goes from 0 to 1.
    C_bnd_getendp(copy(i).ep(), directions_[i] == 1 ? 1 : 0, in);
    C_bnd_getendp(copy(i).ep(), directions_[i] == 1 ? 0 : 1, out);
  }
  // Each piece's end meets the next piece's start, around the loop.
  void expect_walk() const {
    // The index wraps, so the last piece is compared with the first and an open chain fails here.
    // With a count of 0 nothing is compared, which is why callers check ctx_[2] themselves.
    const int32_t n = ctx_[2];
    for (int32_t i = 0; i < n; ++i) {
      double a[2], b[2], c[2], d[2];
      ends(i, a, b);
      ends((i + 1) % n, c, d);
      EXPECT_NEAR(b[0], c[0], 1e-6) << "entry " << i;
      EXPECT_NEAR(b[1], c[1], 1e-6) << "entry " << i;
    }
  }
  // Shoelace area over the piece ends in walking order.
  double area() const {
    // Sums one cross product for each piece; the absolute value makes the sense of rotation
    // irrelevant. The square from (0,0) to (10,10) gives 0 + 100 + 100 + 0 = 200, hence 100. Only
    // end points enter, so an arc would count as its chord.
    double s = 0;
    for (int32_t i = 0; i < ctx_[2]; ++i) {
      double a[2], b[2];
      ends(i, a, b);
      s += a[0] * b[1] - b[0] * a[1];
    }
    return std::fabs(s) / 2;
  }
  // Looks for the text anywhere in a trace line. A needle ending in a space pins the whole message
  // number, so that "msg 24/12 " does not match a longer number starting with 12.
  static bool traced(const std::string& needle) {
    for (int32_t i = 0; i < kq_trace_count(); ++i)
      if (std::string(kq_trace_line(i)).find(needle) != std::string::npos) return true;
    return false;
  }
  // What every definition must leave once it is ended with the full discard.
  void expect_clean_after_discard(const std::set<int32_t>& user) {
    // Discards first and checks afterwards. The set passed in must be taken after the test has
    // made its own elements and before the dialogue makes copies; a leaked copy or a lost user
    // element then shows up as a difference.
    C_bnd_bndbrtgp(1, 0);
    expect_store_ok(model_);
    EXPECT_EQ(live_elements(), user);
    EXPECT_TRUE(sub_group().empty());
    EXPECT_EQ(BOUND2.count, 0);
  }
  // Four sides of the square (0,0) to (10,10), running counter-clockwise. Each line overshoots
  // both corners by `over`, so with 2 the bottom runs from (-2,0) to (12,0); with 0 the ends meet
  // exactly.
  std::vector<El> rectangle(double over = 2) {
    return {make_line(-over, 0, 10 + over, 0), make_line(10, -over, 10, 10 + over),
            make_line(10 + over, 10, -over, 10), make_line(0, 10 + over, 0, -over)};
  }

  // Context shared with C_bnd_create: word 0 is the mode, word 2 the entries of the current
  // boundary, word 3 the boundaries closed so far, words 4 and 5 the model and position of a
  // starting point.
  int32_t ctx_[7] = {2, 0, 0, 0, 0, 0, 1};
  const int32_t fields_[2] = {kA, kB};
  std::vector<int32_t> sources_, copies_, directions_;
  int32_t saved_mask_ = 0, saved_in_ = 0, saved_out_ = 0, saved_unattended_ = 0;
};

TEST_F(DialogueTest, AutomaticInsideRectangleRegistersNumbersAndCloses) {
  std::vector<El> r = {make_line(0, 0, 10, 0), make_line(10, 0, 10, 10),
                       make_line(10, 10, 0, 10), make_line(0, 10, 0, 0)};
  const auto user = live_elements();
  ctx_[3] = 2;  // two boundaries closed before
  kq_menu_light(kA, 1);
  push(2, 5, 5);
  // After a successful automatic search this key accepts the result and closes the boundary, with
  // the same result 200 as close item 1.
  push(4);
  EXPECT_EQ(create(2), 200);
  EXPECT_EQ(ctx_[2], 4);
  EXPECT_EQ(ctx_[3], 3);
  EXPECT_EQ(pairs().size(), 4u);
  for (int32_t i = 0; i < 4; ++i) {
    // Copies carry the number of the boundary being defined, one more than those already closed: 2
    // + 1 = 3.
    EXPECT_EQ(C_mgqry_getwork(copy(i).ep()), 3);
    EXPECT_EQ(C_mgqry_getbrtb(copy(i).ep()), 1);
    EXPECT_NE(directions_[i], -1);
  }
  EXPECT_TRUE(traced("msg 24/2"));
  EXPECT_TRUE(traced("msg 24/28"));
  EXPECT_NEAR(area(), 100, 1e-9);
  expect_walk();
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, FailedAutomaticSearchesMapToMessages) {
  struct Case {
    const char* what;
    // With room for 2 creations the third copy fails after two have been made, so that case also
    // proves that the finished copies are taken back.
    int32_t header_room;  // creations before the model is full, -1 unlimited
    double x, y;
    int32_t autoerr, message;
  };
  const Case cases[] = {{"nothing hit", -1, 50, -50, -2, 12},
                        {"model full at the first copy", 0, 5, 5, 100, 16},
                        {"model full at the third copy", 2, 5, 5, 100, 16}};
  std::vector<El> r = {make_line(0, 0, 10, 0), make_line(10, 0, 10, 10),
                       make_line(10, 10, 0, 10), make_line(0, 10, 0, 0)};
  const auto user = live_elements();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kq_trace_clear();
    ctx_[2] = 0;
    if (c.header_room >= 0) header_room(c.header_room);
    kq_menu_light(kA, 1);
    push(2, c.x, c.y);
    EXPECT_EQ(create(2), 4);
    // The limit is lifted straight after the call, because MODEL is global and the next case,
    // which may set no limit of its own, would otherwise run against a full model.
    unlimited();
    EXPECT_EQ(ctx_[2], 0);
    EXPECT_EQ(BOUND.autoerr, c.autoerr);
    EXPECT_TRUE(traced("msg 24/" + std::to_string(c.message) + " "));
    // A failed search must leave the direction list at its preset, all 500 entries -1, or a later
    // definition would start from stale entries.
    EXPECT_EQ(std::count(directions_.begin(), directions_.end(), -1), 500);
    EXPECT_EQ(live_elements(), user);
    EXPECT_TRUE(sub_group().empty());
  }
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, AUserBreakEndsTheAutomaticSearch) {
  std::vector<El> r = {make_line(0, 0, 10, 0), make_line(10, 0, 10, 10),
                       make_line(10, 10, 0, 10), make_line(0, 10, 0, 0)};
  const auto user = live_elements();
  IUEKQ.w[0] = 0;  // attended: the finder polls for a break
  kq_menu_light(kA, 1);
  push(2, 5, 5);
  push(6);  // the break waiting behind the point
  EXPECT_EQ(create(2), 4);
  // The break has its own status, -5, and its own message, 34, apart from the -2 and message 12 of
  // a search that hits nothing.
  EXPECT_EQ(BOUND.autoerr, -5);
  EXPECT_TRUE(traced("msg 24/34 "));
  EXPECT_EQ(ctx_[2], 0);
  IUEKQ.w[0] = 1;
  kq_attn_clear();
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, AutomaticMaximum) {
  std::vector<El> r = {make_line(0, 0, 10, 0), make_line(10, 0, 10, 10),
                       make_line(10, 10, 0, 10), make_line(0, 10, 0, 0)};
  const auto user = live_elements();
  const double p[2] = {5, 5};
  // Starts at a value other than 0 so that the refused call is seen to reset the count itself.
  int32_t n = 7;
  EXPECT_EQ(C_bnd_bndauto(0x1F07, p, 501, &n, copies_.data(), directions_.data(),
                          sources_.data()), -1);
  EXPECT_EQ(n, 0);
  // 500 is the largest maximum accepted and also exactly what the lists hold: 1000 words of copies
  // at two words an entry.
  EXPECT_EQ(C_bnd_bndauto(0x1F07, p, 500, &n, copies_.data(), directions_.data(),
                          sources_.data()), 0);
  EXPECT_EQ(n, 4);
  // Room for fewer work records than the finder needs: its status -1.
  EXPECT_EQ(C_bnd_bndauto(0x1F07, p, 3, &n, copies_.data(), directions_.data(),
                          sources_.data()), 1000);
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, ElementByElementTrimsOverlongLinesToTheCorners) {
  auto r = rectangle();
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(r[0], 5, 0);
  pick(r[1], 10, 5);
  pick(r[2], 5, 10);
  pick(r[3], 0, 5);
  menu(kB, 1);
  EXPECT_EQ(create(2), 200);
  ASSERT_EQ(ctx_[2], 4);
  EXPECT_EQ(ctx_[3], 1);
  EXPECT_EQ(BOUND.closed, 1);
  EXPECT_NEAR(area(), 100, 1e-9);
  expect_walk();
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(C_mgqry_getwork(copy(i).ep()), 1);
    double a[2], b[2];
    ends(i, a, b);
    // An end left untrimmed would show as -2 or 12, so each coordinate has to be 0 or 10. The area
    // alone would not say which corner is wrong.
    for (double v : {a[0], a[1], b[0], b[1]}) EXPECT_TRUE(std::fabs(v) < 1e-9 || std::fabs(v - 10) < 1e-9);
  }
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, RandomConvexPolygonsPickedInOrderKeepTheirArea) {
  // The fixed seed repeats the same random sequence on each run, so a failing round can be
  // reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> angle(0, 2 * kPi), radius(20, 60);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    // Corner counts cycle from 3 to 7: round 0 gives a triangle, round 4 a heptagon, round 5 a
    // triangle again.
    const int32_t k = 3 + round % 5;
    std::vector<double> t(k);
    for (double& v : t) v = angle(rng);
    std::sort(t.begin(), t.end());
    bool spread = true;
    // Requires more than 0.3 radians between neighbouring corners, including the step from the
    // last back to the first. Adding a full turn before fmod handles that wrap: from 6.0 to 0.2
    // the gap is 0.2 - 6.0 + 6.283 = 0.483, which passes.
    for (int32_t i = 0; i < k; ++i)
      spread = spread && std::fmod(t[(i + 1) % k] - t[i] + 2 * kPi, 2 * kPi) > 0.3;
    // A rejected round is skipped, not redrawn, so fewer than 8 polygons may be tested.
    if (!spread) continue;
    const double rr = radius(rng);
    std::vector<std::array<double, 2>> p(k);
    for (int32_t i = 0; i < k; ++i) p[i] = {100 + rr * std::cos(t[i]), 100 + rr * std::sin(t[i])};
    double expect = 0;
    for (int32_t i = 0; i < k; ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % k];
      expect += a[0] * b[1] - b[0] * a[1];
    }
    expect = std::fabs(expect) / 2;
    const auto user = live_elements();
    std::vector<El> lines;
    for (int32_t i = 0; i < k; ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % k];
      const double dx = b[0] - a[0], dy = b[1] - a[1];
      // Each side is lengthened by a fifth at both ends, so the lines cross at the corners and the
      // area only comes out right if the dialogue trims them back.
      lines.push_back(make_line(a[0] - 0.2 * dx, a[1] - 0.2 * dy, b[0] + 0.2 * dx, b[1] + 0.2 * dy));
    }
    // Taken anew each round, because the lines of earlier rounds stay in the model and belong to
    // the expected set.
    const auto all = live_elements();
    kq_menu_light(kA, 3);
    for (int32_t i = 0; i < k; ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % k];
      // The middle of the side lies on the stretch between the corners, the part that must survive
      // trimming.
      pick(lines[i], (a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
    }
    menu(kB, 1);
    // Each round defines a fresh boundary, so both the entry count and the closed count left by
    // the previous round are cleared.
    ctx_[2] = 0;
    ctx_[3] = 0;
    EXPECT_EQ(create(2), 200);
    EXPECT_EQ(ctx_[2], k);
    EXPECT_NEAR(area(), expect, 1e-6 * expect);
    expect_walk();
    expect_clean_after_discard(all);
    (void)user;
  }
}

TEST_F(DialogueTest, CollinearEndLinesMerge) {
  // The first and last lines both lie on y = 0 and overlap from x = 3 to 5. Together they form the
  // bottom side, so five picks must end as four entries.
  std::vector<El> r = {make_line(3, 0, 12, 0), make_line(10, -2, 10, 12), make_line(12, 10, -2, 10),
                       make_line(0, 12, 0, -2), make_line(-2, 0, 5, 0)};
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(r[0], 8, 0);
  pick(r[1], 10, 5);
  pick(r[2], 5, 10);
  pick(r[3], 0, 5);
  pick(r[4], 2, 0);
  menu(kB, 1);
  EXPECT_EQ(create(2), 200);
  EXPECT_EQ(ctx_[2], 4);
  EXPECT_NEAR(area(), 100, 1e-9);
  expect_walk();
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, TwoPointsAreJoinedByALineWithoutSource) {
  El a = make_point(0, 0), b = make_point(10, 0);
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(a, 0, 0);
  pick(b, 10, 0);
  EXPECT_EQ(create(2), 6);
  bool found = false;
  for (const auto& p : pairs()) {
    El c{p.second[0], p.second[1]};
    // The joining line comes from no user element, so its pair holds 0, 0 as source. It has to be
    // looked up before the discard empties the registry.
    if (p.second[2] == 0 && p.second[3] == 0 && C_mgqry_getgt(c.ep()) == 2) found = true;
  }
  EXPECT_TRUE(found);
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, RefusedClosesAndPicks) {
  El l = make_line(0, 0, 10, 0);
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(l, 5, 0);
  menu(kB, 1);     // a single open element cannot close
  pick(l, 5, 0);   // the same element again: refused
  // Made after the set of user elements was taken, but erased again before the dialogue runs, so
  // the final comparison still holds.
  El gone = make_line(0, 5, 10, 5);
  int32_t st = 1;
  C_mgers_erasee(gone.ep(), &st);
  pick(gone, 5, 5);  // an erased element: refused
  El nothing{model_, 999991};
  pick(nothing, 5, 5);  // no element there: not accepted
  push(3);           // a key-in the mask does not allow
  menu(7, 1);        // another field ends the dialogue
  // Only the first pick is accepted. The refused attentions neither add entries nor end the
  // dialogue; it runs on until the pick in field 7, which is neither of its own fields and returns
  // 5.
  EXPECT_EQ(create(2), 5);
  EXPECT_EQ(ctx_[2], 1);
  EXPECT_TRUE(traced("msg 24/13"));
  EXPECT_TRUE(traced("msg 24/14"));
  EXPECT_TRUE(traced("attn 3 skipped"));
  EXPECT_EQ(pairs().size(), 1u);
  EXPECT_EQ(BOUND.closed, 0);
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, ClosingLineThatCannotBeMadeLeavesTheBoundaryOpen) {
  El a = make_line(0, 0, 10, 0), b = make_line(10, -1, 10, 10), c = make_line(12, 10, 5, 10);
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(a, 5, 0);
  pick(b, 10, 5);
  pick(c, 7, 10);
  EXPECT_EQ(create(2), 6);
  ASSERT_EQ(ctx_[2], 3);
  // Set only after the three picks have been copied, so the first creation to fail is the closing
  // line itself.
  header_room(0);
  menu(kB, 1);
  EXPECT_EQ(create(2), 6);
  unlimited();
  EXPECT_EQ(ctx_[2], 3);
  EXPECT_EQ(ctx_[3], 0);
  EXPECT_EQ(BOUND.closed, 0);
  EXPECT_TRUE(traced("msg 24/16"));
  // The same close is tried again with room available. It succeeds only if the failed attempt left
  // the three entries and their open ends as they were.
  menu(kB, 1);
  EXPECT_EQ(create(2), 200);
  EXPECT_EQ(ctx_[2], 4);
  EXPECT_EQ(SCTON.w[190], 1);
  // The cross products are 0 + 100 + 50 + 0 = 150, half of which is 75; the fourth entry is the
  // generated line from (5,10) back to (0,0).
  EXPECT_NEAR(area(), 75, 1e-9);  // (0,0) (10,0) (10,10) (5,10)
  expect_walk();
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, ABoundaryStartedAtAPointClosesBackToIt) {
  El p = make_point(0, 0);
  El a = make_line(-2, 0, 12, 0), b = make_line(10, -2, 10, 12), c = make_line(12, 10, -2, 10);
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(p, 0, 0);
  pick(a, 5, 0);
  pick(b, 10, 5);
  pick(c, 5, 10);
  menu(kB, 1);
  EXPECT_EQ(create(2), 200);
  // The point entries are gone; the last wall does not meet the point, so a closing
  // line runs from its free end (-2, 10) down to it.
  EXPECT_EQ(ctx_[2], 4);
  EXPECT_EQ(ctx_[4], p.m);
  EXPECT_EQ(ctx_[5], p.p);
  EXPECT_EQ(SCTON.w[190], 1);
  // Corners (0,0), (10,0), (10,10) and (-2,10) give 0 + 100 + 120 + 0 = 220, so 110. A first line
  // not trimmed to the point would start at (-2,0) and give 120.
  EXPECT_NEAR(area(), 110, 1e-9);
  expect_walk();
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, StepBackAfterPointAndCurveRemovesBoth) {
  El p = make_point(0, 0), l = make_line(0, 0, 10, 0);
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(p, 0, 0);
  pick(l, 5, 0);
  // With elements pending, this key takes back the last step instead of closing. The point and the
  // line picked after it count as one step, so both entries go.
  push(4);
  EXPECT_EQ(create(2), 4);
  EXPECT_EQ(ctx_[2], 0);
  EXPECT_EQ(directions_[0], -1);
  EXPECT_EQ(directions_[1], -1);
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, ModeOneAfterTwoBoundariesReturnsAtOnce) {
  auto r = rectangle();
  const auto user = live_elements();
  ctx_[3] = 2;
  kq_menu_light(kA, 3);
  pick(r[0], 5, 0);
  menu(kB, 1);
  // The result is 200 although nothing was closed: the count stays at 2 and the single open line
  // remains an entry. In mode 2 the same close on one open line is refused.
  EXPECT_EQ(create(1), 200);
  EXPECT_EQ(ctx_[3], 2);
  EXPECT_EQ(ctx_[2], 1);
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, ModeThreeTakesOnlyLines) {
  El c = make_circle(0, 0, 5);
  El l = make_line(0, 0, 10, 0);
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(l, 5, 0);
  pick(c, 5, 0);
  EXPECT_EQ(create(3), 6);
  EXPECT_EQ(ctx_[2], 1);
  EXPECT_TRUE(traced("msg 24/14"));
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, ModeThreeSearchesWithItsOwnMask) {
  std::vector<El> r = {make_line(0, 0, 10, 0), make_line(10, 0, 10, 10),
                       make_line(10, 10, 0, 10), make_line(0, 10, 0, 0)};
  const auto user = live_elements();
  BOUND.mask = 0x2;  // arcs only: mode 3 looks for lines whatever the mask holds
  kq_menu_light(kA, 1);
  push(2, 5, 5);
  push(4);
  EXPECT_EQ(create(3), 200);
  EXPECT_EQ(ctx_[2], 4);
  BOUND.mask = 0x1F07;
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, ChainWithTwoContinuationsAddsNothing) {
  El a = make_line(0, 0, 10, 0), b = make_line(10, 0, 10, 10), c = make_line(10, 0, 20, 0);
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(a, 5, 0);
  // Switches to the chain method. The queue ends before an element is picked for it, so the line
  // already there stays the only entry.
  menu(kA, 2);
  EXPECT_EQ(create(2), 6);
  EXPECT_EQ(ctx_[2], 1);
  (void)b, (void)c;
  // The chain's first pick joins b; from b's free end nothing continues.
  kq_trace_clear();
  pick(b, 10, 5);
  EXPECT_EQ(create(2), 6);
  EXPECT_TRUE(traced("msg 24/12") || traced("msg 24/17"));
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, ChainFollowsToTheStart) {
  std::vector<El> r = {make_line(0, 0, 10, 0), make_line(10, 0, 10, 10),
                       make_line(10, 10, 0, 10), make_line(0, 10, 0, 0)};
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(r[0], 5, 0);
  menu(kA, 2);
  pick(r[1], 10, 5);
  EXPECT_EQ(create(2), 6);
  // One line picked singly, one picked for the chain, and two found by following the ends.
  // Reaching the start reports message 30 but does not close the boundary, hence the result 6 and
  // not 200.
  EXPECT_EQ(ctx_[2], 4);
  EXPECT_TRUE(traced("msg 24/30"));
  expect_clean_after_discard(user);
}

El make_text(double x, double y) {
  std::vector<int32_t> w(18, 0);  // the text layout: characters from data word 16
  const double xy[2] = {x, y};
  // The two doubles fill words 3 to 6. They are copied as bytes because the array holds 32-bit
  // integers and word 3 need not be aligned for a double.
  std::memcpy(&w[3], xy, 16);
  std::memcpy(&w[16], "ABC", 3);
  return make_words(1000, 0, w);
}

TEST_F(DialogueTest, TextsAsFirstElementByMode) {
  El text = make_text(1, 2);
  El l = make_line(0, 0, 10, 0);
  const auto user = live_elements();
  struct Case {
    int32_t mode, result, count, message;
  };
  // In modes 0 and 2 a text picked first is a complete boundary, closed at once with direction 0
  // and no close item. Mode 1 refuses it with message 14; a message of 0 means that the text is
  // accepted.
  for (const Case& c : {Case{0, 200, 1, 0}, Case{2, 200, 1, 0}, Case{1, 4, 0, 14}}) {
    SCOPED_TRACE(c.mode);
    kq_trace_clear();
    ctx_[2] = 0, ctx_[3] = 0;
    kq_menu_light(kA, 3);
    pick(text, 1, 2);
    EXPECT_EQ(create(c.mode), c.result);
    EXPECT_EQ(ctx_[2], c.count);
    if (c.message != 0) {
      EXPECT_TRUE(traced("msg 24/" + std::to_string(c.message)));
    } else {
      EXPECT_EQ(ctx_[3], 1);
      EXPECT_EQ(directions_[0], 0);
    }
    C_bnd_bndbrtgp(1, 0);
    // The discard removes the copies, but the dialogue expects a list preset to -1, so the test
    // restores that before the next mode.
    for (int32_t& d : directions_) d = -1;
  }
  // A text after the first element is refused with message 13.
  kq_trace_clear();
  ctx_[2] = 0, ctx_[3] = 0;
  pick(l, 5, 0);
  pick(text, 1, 2);
  EXPECT_EQ(create(2), 6);
  EXPECT_EQ(ctx_[2], 1);
  EXPECT_TRUE(traced("msg 24/13"));
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, FunctionKeyVariants) {
  auto r = rectangle(0);
  const auto user = live_elements();
  // Key 16: the automatic prompt is message 25, the yes key does not close, close item 2
  // gives 201.
  kq_attn_set_pfk(16);
  kq_menu_light(kA, 1);
  push(2, 5, 5);
  push(4);
  menu(kB, 2);
  // Close item 2 comes back as 2 + 199. The yes key queued before it was skipped, otherwise the
  // result would have been 200.
  EXPECT_EQ(create(2), 201);
  EXPECT_TRUE(traced("msg 24/25"));
  EXPECT_TRUE(traced("attn 4 skipped"));
  EXPECT_EQ(ctx_[3], 1);
  C_bnd_bndbrtgp(1, 0);
  // Key 17: an attention of the caller discards the unfinished boundary first.
  kq_attn_set_pfk(17);
  ctx_[2] = 0, ctx_[3] = 0;
  kq_menu_light(kA, 3);
  pick(r[0], 5, 0);
  pick(r[1], 10, 5);
  menu(9, 1);
  EXPECT_EQ(create(2), 5);
  EXPECT_EQ(ctx_[2], 0);
  EXPECT_EQ(BOUND2.count > 0 ? pairs().size() : 0u, 0u);
  // Without key 17 the same attention keeps the boundary for the caller.
  kq_attn_set_pfk(0);
  pick(r[0], 5, 0);
  pick(r[1], 10, 5);
  menu(9, 1);
  EXPECT_EQ(create(2), 5);
  EXPECT_EQ(ctx_[2], 2);
  C_bnd_bndbrtgp(1, 0);
  // Key 7: the chain looks in the current model only; key 5 lights the automatic item.
  kq_attn_set_pfk(5);
  // The element item is lit on purpose, so that the query for item 1 further down shows that key 5
  // made the switch.
  kq_menu_light(kA, 3);
  ctx_[2] = 0;
  push(2, 5, 5);
  push(4);
  EXPECT_EQ(create(2), 200);
  EXPECT_EQ(DLM_menu_query(kA), 1);
  kq_attn_set_pfk(0);
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, ChainCases) {
  // Two continuations: nothing added, result 2 (message 17).
  {
    El a = make_line(0, 0, 10, 0), b = make_line(10, 0, 10, 10), c = make_line(10, 10, 20, 10),
       d = make_line(10, 10, 10, 20);
    // Both c and d start at (10,10), where b ends. The chain takes b, finds two ways on and stops
    // there, leaving two entries.
    const auto user = live_elements();
    kq_menu_light(kA, 3);
    pick(a, 5, 0);
    menu(kA, 2);
    pick(b, 10, 5);
    EXPECT_EQ(create(2), 6);
    EXPECT_EQ(ctx_[2], 2);
    EXPECT_TRUE(traced("msg 24/17"));
    expect_clean_after_discard(user);
    (void)c, (void)d;
  }
  // A closed chain of two arcs ends with 1, not 3.
  kq_trace_clear();
  for (int32_t& d : directions_) d = -1;
  ctx_[2] = 0;
  {
    // A lens of two arcs meeting at (5, +-8.66).
    El a = make_circle(0, 0, 10, -kPi / 3, kPi / 3), b = make_circle(10, 0, 10, 2 * kPi / 3, 4 * kPi / 3);
    // Includes the lines of the first block, which are still in the model.
    const auto user = live_elements();
    kq_menu_light(kA, 3);
    pick(a, 10, 0);
    menu(kA, 2);
    // The point of arc b at 150 degrees, about (1.34, 5), so the pick really lies on the arc.
    pick(b, 10 + 10 * std::cos(5 * kPi / 6), 5);
    EXPECT_EQ(create(2), 6);
    EXPECT_EQ(ctx_[2], 2);
    EXPECT_TRUE(traced("msg 24/18"));
    EXPECT_TRUE(traced("msg 24/12"));
    EXPECT_FALSE(traced("msg 24/30"));
    expect_clean_after_discard(user);
    (void)b;
  }
}

TEST_F(DialogueTest, ItemsOfOtherFieldsAndMethodSwitches) {
  auto r = rectangle();
  const auto user = live_elements();
  kq_menu_light(kA, 3);
  pick(r[0], 5, 0);
  pick(r[1], 10, 5);
  menu(kB, 4);  // another close item: returned as item + 199, nothing closed
  EXPECT_EQ(create(2), 203);
  EXPECT_EQ(ctx_[2], 2);
  EXPECT_EQ(ctx_[3], 0);
  // Unlike the foreign close item before it, changing to the automatic method drops the two
  // pending entries and returns the directions to -1.
  menu(kA, 1);  // the automatic item discards the pending elements
  EXPECT_EQ(create(2), 5);
  EXPECT_EQ(ctx_[2], 0);
  EXPECT_EQ(std::count(directions_.begin(), directions_.end(), -1), 500);
  // Without elements the chain item is greyed: its pick never arrives.
  menu(kA, 3);
  EXPECT_EQ(create(2), 5);
  menu(kA, 2);
  // The dropped pick leaves the queue empty, so the result is 6, where a delivered method item
  // would give 5.
  EXPECT_EQ(create(2), 6);
  EXPECT_TRUE(traced("menu 2/2 dropped: greyed"));
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, SearchConditionWindow) {
  struct Case {
    const char* what;
    std::vector<int32_t> objects;
    int32_t end_kind;  // 10: OK or cancel as the last object, 5 a menu pick
    int32_t result, mask, in, out;
  };
  // Objects 7 and 13 flip bits 0x1 and 0x100, turning 0x1F87 into 0x1E86 once OK, object 23,
  // confirms. Object 6 clears 0x80. Cancel, object 22, and a menu pick must both bring back the
  // values from before the window opened.
  const Case cases[] = {
      {"cancel after toggles", {7, 13, 5, 10, 22}, 10, 0, 0x1F87, 1, 1},
      {"ok keeps toggles", {7, 13, 23}, 10, 0, 0x1F87 ^ 0x1 ^ 0x100, 1, 1},
      {"displayed twice stays set", {5, 5, 23}, 10, 0, 0x1F87, 1, 1},
      {"all elements clears it", {6, 23}, 10, 0, 0x1F07, 1, 1},
      {"menu pick keeps the old values", {7, 9}, 5, 5, 0x1F87, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call edits these globals, so each case sets them again.
    BOUND.mask = 0x1F87, BOUND.accin = 1, BOUND.accout = 1;
    for (int32_t o : c.objects) popup(o);
    if (c.end_kind == 5) menu(kA, 1);
    EXPECT_EQ(C_bnd_lstattn(&BOUND.mask), c.result);
    EXPECT_EQ(BOUND.mask, c.mask);
    EXPECT_EQ(BOUND.accin, c.in);
    EXPECT_EQ(BOUND.accout, c.out);
    // The window has to be gone however the dialogue ended, or the next opening would find an old
    // one.
    EXPECT_EQ(kq::pop::window(40), nullptr);
  }
}

TEST_F(DialogueTest, AcceptFlagsAreNeverBothZero) {
  BOUND.accin = 1, BOUND.accout = 0;
  // Switches off the only flag that is set; the other one must then come on by itself, giving 0
  // and 1.
  popup(10);
  popup(23);
  EXPECT_EQ(C_bnd_lstattn(&BOUND.mask), 0);
  EXPECT_EQ(BOUND.accin, 0);
  EXPECT_EQ(BOUND.accout, 1);
  BOUND.accin = 0, BOUND.accout = 1;
  popup(11);
  popup(10);
  popup(10);
  popup(23);
  EXPECT_EQ(C_bnd_lstattn(&BOUND.mask), 0);
  EXPECT_TRUE(BOUND.accin != 0 || BOUND.accout != 0);
  // The buttons follow the mask when the window opens.
  BOUND.mask = 0x80 | 0x2 | 0x400;
  EXPECT_EQ(C_bnd_lstattn(&BOUND.mask), 6);  // the empty queue ends it
  EXPECT_TRUE(traced("pop button 40/8 1"));
  EXPECT_TRUE(traced("pop button 40/12 1"));
  EXPECT_TRUE(traced("pop button 40/5 1"));
  EXPECT_TRUE(traced("pop button 40/7 0"));
  // Makes the next window creation fail with status 1, which the call has to hand back as its
  // result.
  kq_fail_next("DLM_pop_MakeWindow", 1);
  EXPECT_EQ(C_bnd_lstattn(&BOUND.mask), 1);
}

TEST_F(DialogueTest, GroupLoopsHatchEachLoop) {
  El c = make_circle(0, 0, 5);
  El s = make_spline({20, 0, 30, 10, 40, 0, 30, -10, 20, 0});
  std::vector<El> r = {make_line(50, 0, 60, 0), make_line(60, 0, 60, 10),
                       make_line(60, 10, 50, 10), make_line(50, 10, 50, 0)};
  El text = make_text(80, 0);
  El dot = make_point(90, 0);
  El open = make_line(100, 0, 110, 5);  // a chain that never closes: given up
  const auto user = live_elements();
  // Positions of the grouped elements, used below to check that each registered copy names one of
  // them as its source.
  const std::set<int32_t> group = {c.p, s.p, text.p, dot.p, open.p, r[0].p, r[1].p, r[2].p, r[3].p};
  for (const El& e : {c, s, text, dot, open, r[0], r[1], r[2], r[3]}) C_group_addtmp(e.ep());
  int32_t loops = 0;
  const int32_t pattern[2] = {0, 0};
  EXPECT_EQ(C_bnd_bndgroup(&loops, const_cast<int32_t*>(pattern)), 0);
  // The circle, the closed spline (decomposed into lines and arcs), the square, the
  // text by itself; the point makes no loop.
  EXPECT_EQ(loops, 4);
  // Loops are numbered in group order: circle, spline, square, text. The spline is loop 2, and the
  // number of pieces it breaks into is not checked.
  EXPECT_TRUE(traced("hatch loop 1 entries 1"));
  EXPECT_TRUE(traced("hatch loop 3 entries 4"));
  EXPECT_TRUE(traced("hatch loop 4 entries 1"));
  EXPECT_FALSE(traced("hatch loop 5"));
  // Every piece, also of a decomposed loop, is paired with the element it came from; the
  // open chain left no copy behind.
  for (const auto& p : pairs()) {
    EXPECT_TRUE(group.count(p.second[3]) == 1) << p.second[1] << " < " << p.second[3];
    EXPECT_NE(p.second[3], open.p);
  }
  std::set<int32_t> copies;
  for (const auto& p : pairs()) copies.insert(p.second[1]);
  auto everything = user;
  everything.insert(copies.begin(), copies.end());
  // Equality works both ways: a live copy missing from the registry would be an extra element, and
  // a registered copy no longer live would be a missing one.
  EXPECT_EQ(live_elements(), everything);
  expect_clean_after_discard(user);
}

TEST_F(DialogueTest, GroupLoopsStopAtTheFiftiethAndOnAFailingHatch) {
  std::vector<El> circles;
  // Centres 20 apart with radius 5 keep the circles from touching, so each is a loop of its own
  // and 52 of them exceed the limit of 50.
  for (int i = 0; i < 52; ++i) circles.push_back(make_circle(20.0 * i, 0, 5));
  const auto user = live_elements();
  for (const El& e : circles) C_group_addtmp(e.ep());
  int32_t loops = 0;
  EXPECT_EQ(C_bnd_bndgroup(&loops, nullptr), -1);
  EXPECT_EQ(loops, 50);
  // Removes the copies of the first run. The temporary group is not filled again, so the second
  // call relies on the circles still being in it.
  C_bnd_bndbrtgp(1, 0);
  // Makes the next hatch fail with 7. That status must come back unchanged, distinct from the -1
  // for too many loops.
  kq_fail_next("C_arf_makpat", 7);
  EXPECT_EQ(C_bnd_bndgroup(&loops, nullptr), 7);
  expect_clean_after_discard(user);
}

}  // namespace
}  // namespace kqtest
