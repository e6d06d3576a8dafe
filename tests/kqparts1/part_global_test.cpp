// Global and local parts, and the propagation of an edited shared part into the other
// members of its set (under a backup model, with the failure path).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut_cells.h"
#include "platform/os/trace.h"
#include "tests/kqparts1/part_transfer_fixture.h"

namespace kqtest {
namespace {

// Builds sets of shared parts and reads their members back, for the tests of local, global and
// propagated parts.
class PartGlobal : public TransferTest {
 protected:
  // Three local parts in view v, A with a line and a nested part, linked as one set.
  void shared_three() {
    m1_ = model();
    v_ = container(3005);
    p_[0] = part(10, v_, 0);
    // New elements go into the header set as store element, so the line lands in part 0 and, after
    // the next such call, the circle in its nested part.
    C_mecrt_ststoelm(p_[0].h.ep());
    make_line(0, 0, 5, 0);
    Part inner = part(10, p_[0].h, 1);
    C_mecrt_ststoelm(inner.h.ep());
    make_circle(0, 0, 1);
    for (int k = 1; k < 3; ++k) {
      // Members 1 and 2 get a nested part but no line or circle, so their content differs from
      // that of part 0 and a propagation can be seen.
      p_[k] = part(10, v_, 10.0 * k);
      part(10, p_[k].h, 1);
      // Both calls name part 0 first: one starts the set, the next adds to it. A failed assertion
      // here leaves only this helper, not the calling test.
      ASSERT_EQ(C_parts_adshared(p_[0].e.ep(), p_[k].e.ep()), 0);
    }
    expect_store_ok(m1_);
  }
  // Finds the set through the header and lists its members, counted from 1, until none is left. A
  // header without a set gives an empty list.
  static std::vector<El> set_members(const El& header) {
    El set;
    std::vector<El> out;
    if (C_mgqry_getpar(header.ep(), 1, 1, set.ep()) != 0 || set.p == 0) return out;
    for (int32_t k = 1;; ++k) {
      El m;
      if (C_meqry_getmem(set.ep(), 1, k, m.ep()) != 0 || m.p == 0) break;
      out.push_back(m);
    }
    return out;
  }
  El v_;
  Part p_[3];
};

TEST_F(PartGlobal, GlobalAndLocalKinds) {
  shared_three();
  EXPECT_EQ(C_parts_chgglobl(1, p_[0].e.ep(), "LIB     "), 10) << "only mode 2";
  EXPECT_EQ(C_mgqry_getsgt(p_[0].e.ep()), 10);
  // The whole set made global: three 11s, one library name, the set empty.
  ASSERT_EQ(C_parts_chgglshp(p_[1].e.ep(), "LIBNAME2"), 0);
  // Part element and header carry the kind separately, so both are checked in all three parts,
  // though only member 1 was passed in.
  for (const Part& p : p_) {
    EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
    EXPECT_EQ(C_mgqry_getsgt(p.h.ep()), 11);
    char lib[8];
    ASSERT_EQ(C_parts_gtlibnam(p.e.ep(), lib), 0);
    EXPECT_EQ(std::string(lib, 8), "LIBNAME2");
    EXPECT_TRUE(set_members(p.h).empty());
  }
  EXPECT_EQ(C_parts_chgglobl(2, p_[0].e.ep(), "X       "), 1) << "not local any more";
  EXPECT_EQ(C_parts_chgglshp(v_.ep(), "X       "), 21);
  // A global part nested in a 21 inside a 11: local all the way up.
  Part outer = part(11, v_), middle = part(21, outer.h), inner = part(11, middle.h);
  // The name is stored first so that its removal by the change to local can be seen below.
  ASSERT_EQ(C_parts_stlibnam(inner.e.ep(), "INNER   "), 0);
  // The change climbs through the owners and lowers each kind by one: 11 to 10, 21 to 20, 11 to
  // 10. A local part is thus not left inside a global one.
  ASSERT_EQ(C_parts_chglocal(inner.e.ep()), 0);
  EXPECT_EQ(C_mgqry_getsgt(inner.e.ep()), 10);
  EXPECT_EQ(C_mgqry_getsgt(middle.e.ep()), 20);
  EXPECT_EQ(C_mgqry_getsgt(middle.h.ep()), 20);
  EXPECT_EQ(C_mgqry_getsgt(outer.e.ep()), 10);
  char lib[8];
  EXPECT_NE(C_parts_gtlibnam(inner.e.ep(), lib), 0) << "the library name goes";
  EXPECT_EQ(C_parts_chglocal(inner.e.ep()), 1) << "already local";
  expect_store_ok(m1_);
}

TEST_F(PartGlobal, PropagationGivesEachMemberTheEditedContentAndKeepsItsOwn) {
  shared_three();
  // Member 1: its own Z and contour switch, blanked (show bit off).
  ASSERT_EQ(C_parts_stzvalue(p_[1].e.ep(), 3.25), 0);
  ASSERT_EQ(C_parts_stcontsw(p_[1].e.ep(), 1), 0);
  C_mgrpl_setshob(0, p_[2].e.ep());
  // The colour is changed on the edited part and must reach the others, while Z, contour switch
  // and show state belong to the member and must stay.
  C_mgrpl_chghcolr(p_[0].e.ep(), 5);
  // Owner and placement are read before the propagation, to compare with afterwards.
  const El owner1{m1_, C_mgqry_getvwptr(p_[1].e.ep())};
  const double x1 = dbl(p_[1].e, 0);
  kq_trace_clear();
  // The first argument 2 works silently, where 1 shows messages. The second argument 2 takes the
  // set of the given part, where 1 goes over all sets and needs no part.
  ASSERT_EQ(C_parts_sharedpa(2, 2, p_[0].e.ep()), 0);
  for (int32_t i = 0; i < kq_trace_count(); ++i)
    EXPECT_EQ(std::string(kq_trace_line(i)).find("SSR_ssr"), std::string::npos) << "silent: no redraw";
  const std::string edited = dump(p_[0].h);
  for (int k = 1; k < 3; ++k) {
    ASSERT_TRUE(live(p_[k].e)) << k;
    // The header is asked for again through the part element: the element keeps its position, but
    // its header may have been replaced.
    const El h{m1_, C_meqry_getpahdr(p_[k].e.ep())};
    EXPECT_EQ(dump(h), edited) << "the edited content in member " << k;
    EXPECT_EQ(C_mgqry_gethcolr(p_[k].e.ep()), 5) << "the edited part's colour";
    EXPECT_EQ(C_mgqry_getsgt(p_[k].e.ep()), 10);
    EXPECT_EQ(C_mgqry_gethlw(p_[k].e.ep()), 0);
  }
  EXPECT_EQ(C_mgqry_getvwptr(p_[1].e.ep()), owner1.p);
  EXPECT_DOUBLE_EQ(dbl(p_[1].e, 0), x1) << "the member's placement";
  double z = 0;
  EXPECT_EQ(C_parts_gtzvalue(p_[1].e.ep(), &z), 0);
  EXPECT_DOUBLE_EQ(z, 3.25);
  int32_t sw = 0;
  EXPECT_EQ(C_parts_gtcontsw(p_[1].e.ep(), &sw), 0);
  EXPECT_EQ(sw, 1);
  EXPECT_EQ(C_mgqry_getshob(p_[2].e.ep()), 0) << "the show state stays";
  EXPECT_EQ(set_members(p_[0].h).size(), 3u) << "the set names the three parts still";
  // The backup model 7001 must not stay open, here after a success and in the next test after a
  // failure.
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  expect_store_ok(m1_);
  // Again over all sets: nothing hollow, nothing changes.
  const std::vector<uint32_t> before = areas(m1_);
  ASSERT_EQ(C_parts_sharedpa(2, 1, nullptr), 0);
  EXPECT_EQ(areas(m1_), before);
}

TEST_F(PartGlobal, AFailedPropagationLeavesTheOthersEmptyHollowWithTheEditedId) {
  shared_three();
  PartsPartId id{};
  std::memset(id.number, ' ', 16);
  std::memset(id.sub, ' ', 4);
  std::memcpy(id.number, "S-7", 3);
  id.number_length = 3;
  // Only the edited part gets this id. Finding it on the others later shows that a failure still
  // passes the id on.
  ASSERT_EQ(C_parts_stpartid(3, p_[0].e.ep(), id), 0);
  const std::string edited = dump(p_[0].h);
  // The 1 lets one call through before the refusal, so the failure comes in the middle of the
  // work.
  kq_inject_fail("C_cel_adpaidx", 1);  // the second member's copy cannot be entered
  EXPECT_NE(C_parts_sharedpa(2, 2, p_[0].e.ep()), 0);
  kq_inject_clear();
  EXPECT_EQ(dump(p_[0].h), edited) << "the edited part as it was";
  for (int k = 1; k < 3; ++k) {
    // Both members must be hollow, not only the one whose copy was refused.
    EXPECT_EQ(C_mgqry_gethlw(p_[k].e.ep()), 1) << k;
    const std::vector<El> left = members(El{m1_, C_meqry_getpahdr(p_[k].e.ep())});
    ASSERT_EQ(left.size(), 1u) << "emptied " << k;
    EXPECT_EQ(C_mgqry_getgt(left[0].ep()), 2000) << "only the placement element stays";
    PartsPartId got{};
    ASSERT_EQ(C_parts_gtpartid(3, p_[k].e.ep(), &got), 0);
    EXPECT_EQ(std::string(got.number, 3), "S-7");
  }
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  expect_store_ok(m1_);
  // The next propagation over all sets refreshes the hollow members.
  ASSERT_EQ(C_parts_sharedpa(2, 1, nullptr), 0);
  for (int k = 1; k < 3; ++k) {
    EXPECT_EQ(C_mgqry_gethlw(p_[k].e.ep()), 0) << k;
    EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(p_[k].e.ep())}), edited) << k;
  }
  expect_store_ok(m1_);
}

TEST_F(PartGlobal, AnEmptiedEditedPartRemovesTheOthers) {
  m1_ = model();
  v_ = container(3005);
  p_[0] = part(10, v_);
  // Member 1 holds a line, so it is the edited part being empty that removes it, not its own lack
  // of content.
  p_[1] = part(10, v_, 5);
  C_mecrt_ststoelm(p_[1].h.ep());
  make_line(0, 0, 1, 1);
  ASSERT_EQ(C_parts_adshared(p_[0].e.ep(), p_[1].e.ep()), 0);
  // p_[0] holds only its placement element: no id, description or contour.
  ASSERT_EQ(C_parts_sharedpa(2, 2, p_[0].e.ep()), 0);
  EXPECT_FALSE(live(p_[1].e)) << "the other member's part element goes";
  EXPECT_TRUE(live(p_[0].e));
  expect_store_ok(m1_);
  // A view is refused, as only a part element can name a set.
  EXPECT_EQ(C_parts_sharedpa(2, 2, v_.ep()), kq::parts::kNotPartElement);
}


TEST_F(PartGlobal, OverAllSetsTheChangedViewsActivePartIsPropagatedLoudly) {
  shared_three();
  C_mecrt_ststoelm(p_[0].h.ep());
  make_point(4, 4);
  // Word 1 holds the change flags and word 2 the active part. No part is passed to the call below,
  // so it has to find part 0 through this record.
  int32_t rec[8] = {0, 3, p_[0].e.p, 0, 0, 0, 0, 0}, status = 1;
  ASSERT_EQ(C_cel_adavinf(1, v_.p, rec, &status), 0);
  kq_trace_clear();
  ASSERT_EQ(C_parts_sharedpa(1, 1, nullptr), 0);
  const std::string edited = dump(p_[0].h);
  EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(p_[1].e.ep())}), edited);
  EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(p_[2].e.ep())}), edited);
  int32_t after[8] = {};
  C_cel_gtavinf(1, v_.p, after, &status);
  // Going from 3 to 1 takes off only the flag with value 2; the other one stays.
  EXPECT_EQ(after[1], 1) << "the changed flag is cleared";
  bool progress = false;
  for (int32_t i = 0; i < kq_trace_count(); ++i)
    progress = progress || std::string(kq_trace_line(i)).find("7/85") != std::string::npos;
  EXPECT_TRUE(progress) << "message 85 shown";
  expect_store_ok(m1_);
}

TEST_F(PartGlobal, MembersInsideAHollowPartAreNotRefreshed) {
  m1_ = model();
  v_ = container(3005);
  p_[0] = part(10, v_);
  C_mecrt_ststoelm(p_[0].h.ep());
  make_line(0, 0, 2, 2);
  Part outer = part(10, v_, 50);
  p_[1] = part(10, outer.h, 5);
  p_[2] = part(10, v_, 9);
  ASSERT_EQ(C_parts_adshared(p_[0].e.ep(), p_[2].e.ep()), 0);
  // p_[1] joins the set by hand: it sits in another owner.
  El set;
  ASSERT_EQ(C_mgqry_getpar(p_[0].h.ep(), 1, 1, set.ep()), 0);
  int32_t st = -1;
  // The status starts at -1, so only a 0 written by the call passes the check.
  C_merpl_addmem(set.ep(), 1, 0, p_[1].h.ep(), &st);
  ASSERT_EQ(st, 0);
  // Only the outer part is marked hollow; the member inside is not. The propagation therefore has
  // to look at the owners of a member.
  C_mgrpl_chghlw(outer.e.ep(), 1);
  const std::string inside = dump(p_[1].h);
  // Skipping the inner member is no failure: the call still returns 0 and refreshes member 2.
  ASSERT_EQ(C_parts_sharedpa(2, 2, p_[0].e.ep()), 0);
  EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(p_[1].e.ep())}), inside) << "left as it was";
  EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(p_[2].e.ep())}), dump(p_[0].h));
  expect_store_ok(m1_);
}


// Programs of edits and propagations with failures armed: the checker after each; a
// successful propagation leaves every member of the set placing the edited content; a
// failed one leaves the edited part as it was and the others hollow.
TEST_F(PartGlobal, RandomEditsAndPropagationsKeepTheSetsWhole) {
  // The fixed seed repeats the same program of edits on each run, so a reported round and step can
  // be found again.
  std::mt19937 rng(119);
  const char* failures[] = {"C_cel_adpaidx", "C_merpl_addmem", "C_subcore_malloc"};
  int emptied = 0, refreshed = 0;
  for (int round = 0; round < 20; ++round) {
    // shared_three creates a new model each round, so the old ones are closed first.
    close_all_models();
    shared_three();
    for (int op = 0; op < 12; ++op) {
      const int k = static_cast<int>(rng() % 3);
      const Part& edited = p_[k];
      // A part that is gone or hollow has no content worth passing on and is not used as the
      // edited one.
      if (!live(edited.e) || C_mgqry_gethlw(edited.e.ep()) != 0) continue;
      C_mecrt_ststoelm(El{m1_, C_meqry_getpahdr(edited.e.ep())}.ep());
      // The line's height is the step number, so each edit adds something the other members do not
      // have yet.
      make_line(0, op, 1 + rng() % 5, op);
      if (rng() % 4 == 0) part(10, El{m1_, C_meqry_getpahdr(edited.e.ep())}, op);
      const std::string before = dump(El{m1_, C_meqry_getpahdr(edited.e.ep())});
      std::string others[3];
      for (int j = 0; j < 3; ++j)
        if (live(p_[j].e)) others[j] = dump(El{m1_, C_meqry_getpahdr(p_[j].e.ep())});
      const bool fail = rng() % 3 == 0;
      // Up to two calls pass before the armed one fails. A propagation may never reach that call,
      // so the checks below go by rc and not by fail.
      if (fail) kq_inject_fail(failures[rng() % 3], static_cast<int32_t>(rng() % 3));
      const int32_t rc = C_parts_sharedpa(2, 2, edited.e.ep());
      // Disarmed before the checks, so that a failure not yet used cannot hit them or the next
      // step.
      kq_inject_clear();
      expect_store_ok(m1_);
      EXPECT_EQ(C_mltmi_mifind(7001), 0);
      EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(edited.e.ep())}), before) << round << " " << op;
      for (int j = 0; j < 3; ++j) {
        if (j == k || !live(p_[j].e)) continue;
        if (rc == 0) {
          EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(p_[j].e.ep())}), before) << round << " " << op << " " << j;
        } else if (C_mgqry_gethlw(p_[j].e.ep()) == 0) {
          // Only a backup that could not be taken (212) leaves the others as they were.
          EXPECT_EQ(rc, 212) << round << " " << op << " " << j;
          EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(p_[j].e.ep())}), others[j]) << round << " " << op << " " << j;
        }
      }
      refreshed += rc == 0;
      if (rc != 0) {
        for (int j = 0; j < 3; ++j) emptied += j != k && live(p_[j].e) && C_mgqry_gethlw(p_[j].e.ep()) != 0;
        // Brings the set back to whole members, so the next step can pick any of them and the size
        // check below holds.
        ASSERT_EQ(C_parts_sharedpa(2, 1, nullptr), 0) << "the hollow members refreshed";
        for (int j = 0; j < 3; ++j) {
          if (live(p_[j].e)) {
            EXPECT_EQ(C_mgqry_gethlw(p_[j].e.ep()), 0) << round << " " << op << " " << j;
          }
        }
        expect_store_ok(m1_);
      }
      EXPECT_EQ(set_members(El{m1_, C_meqry_getpahdr(edited.e.ep())}).size(), 3u) << round << " " << op;
    }
  }
  // Guards the test itself: without a failed and a successful propagation the checks above would
  // have proved nothing.
  EXPECT_GT(emptied, 0) << "failed propagations were met";
  EXPECT_GT(refreshed, 0);
}

}  // namespace
}  // namespace kqtest
