// Part transfer between models (with and without the backup model), the part copy
// inside a model, and their refusals: canonical dumps of the carried nests, the
// closed-form check (a failure injected at each step after the backup leaves the
// destination's areas byte for byte as before), random nests beside a plain model.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_switches.h"
#include "kq/kqvmi_paste.h"
#include "tests/kqparts1/part_transfer_fixture.h"

namespace kqtest {
namespace {

// Runs C_parts_transfer and C_parts_copypart on the fixture's nest and judges each result by
// status, by text dump, by raw area words and by the store check. A test builds the source in m1_
// first, then opens the destination, which becomes the active model, and makes the view w there to
// receive the part. Going back to m1_ takes both C_mltmi_miactv and C_mltmi_micrnt. Failures are
// armed by step name through kq_inject_fail before the call under test, and the tables and random
// programs clear them straight after it, so that the checks run unarmed. The random tests use
// fixed seeds, so a failing round can be run again.
class PartTransfer : public TransferTest {};

TEST_F(PartTransfer, AViewBecomesOneLocalPartHoldingItsContentWithRecords) {
  build_source();
  const int32_t m2 = dest_model();
  El w = container(3005);
  El out;
  // The first argument chooses the backup: 1 transfers with it, 2 without. The second decides what
  // becomes of details: 1 keeps their kinds and names, 2 turns them into reference details.
  ASSERT_EQ(C_parts_transfer(1, 1, V.ep(), w.ep(), out.ep()), 0);
  EXPECT_EQ(C_mgqry_getgt(out.ep()), 2003);
  EXPECT_EQ(C_mgqry_getsgt(out.ep()), 10) << "a view becomes a local part";
  EXPECT_EQ(C_mgqry_getvwptr(out.ep()), w.p);
  El nh{m2, C_meqry_getpahdr(out.ep())};
  // The dump descends into nested parts and dittos and holds data words, placements and the mask
  // of attribute records, so one comparison covers the whole nest. It has no detail names and,
  // from the records, no value but the id number, which is why those are looked up separately
  // below.
  EXPECT_EQ(dump(nh), dump(V)) << "the canonical dump of the content";
  EXPECT_EQ(C_mltmi_mifind(7001), 0) << "the backup is closed";
  expect_store_ok(m1_);
  expect_store_ok(m2);
  // Attribute records carried with the nested parts; detail names and kinds.
  std::vector<El> parts = find(m2, 2003);
  bool saw_id = false, saw_lib = false;
  for (const El& pe : parts) {
    PartsPartId id{};
    if (C_parts_gtpartid(3, pe.ep(), &id) == 0 && std::string(id.number, 4) == "A-01") {
      saw_id = true;
      double z = 0;
      EXPECT_EQ(C_parts_gtzvalue(pe.ep(), &z), 0);
      EXPECT_DOUBLE_EQ(z, 7.5);
      int32_t sw = 0;
      EXPECT_EQ(C_parts_gtcontsw(pe.ep(), &sw), 0);
      EXPECT_EQ(sw, 1);
      PartsDescription d{};
      EXPECT_EQ(C_parts_gtdesc(2, pe.ep(), &d), 0);
      EXPECT_EQ(std::string(d.text, 5), "brass");
    }
    char lib[8];
    // lib has no initial value and is read only when the call returns 0. In the fixture B1 alone
    // was given a library name, so the other part elements leave saw_lib as it is.
    if (C_parts_gtlibnam(pe.ep(), lib) == 0) saw_lib = std::string(lib, 8) == "LIBNAME1";
  }
  EXPECT_TRUE(saw_id);
  EXPECT_TRUE(saw_lib);
  std::vector<std::string> details;
  for (const El& d : find(m2, 3007)) details.push_back(detail_facts(d));
  // Sorting makes the check independent of the order in which the walk finds the details. The
  // expected list is in the same string order: "0 DET1    " comes before "0 none" because D sorts
  // before n, and "100 none" comes last.
  std::sort(details.begin(), details.end());
  EXPECT_EQ(details, (std::vector<std::string>{"0 DET1    ", "0 none", "100 none"}))
      << "names written, the blank name not, the reference detail stays one";
}

TEST_F(PartTransfer, DetailModeTwoMakesEveryDetailAReferenceDetail) {
  build_source();
  const int32_t m2 = dest_model();
  El w = container(3005), out;
  ASSERT_EQ(C_parts_transfer(2, 2, V.ep(), w.ep(), out.ep()), 0);
  std::vector<std::string> details;
  for (const El& d : find(m2, 3007)) details.push_back(detail_facts(d));
  // The three details are D, D2 and RD. Their facts must be equal strings, so no sorting is needed
  // here.
  EXPECT_EQ(details, (std::vector<std::string>(3, "100 none"))) << "and no name on a reference detail";
  expect_store_ok(m2);
}

TEST_F(PartTransfer, APartHeaderIsCarriedWithItsNestAndPlacement) {
  build_source();
  const int32_t m2 = dest_model();
  El w = container(3005), out;
  ASSERT_EQ(C_parts_transfer(2, 1, A.h.ep(), w.ep(), out.ep()), 0);
  EXPECT_NEAR(dbl(out, 0), 1.0, 1e-12) << "the source part element's placement";
  EXPECT_EQ(dump(El{m2, C_meqry_getpahdr(out.ep())}), dump(A.h));
  expect_store_ok(m2);
}

// The closed-form check: a failure at any step after the backup leaves the destination
// byte for byte as it was and no backup model open; without the backup what was made
// stays.
TEST_F(PartTransfer, AFailureAfterTheBackupPutsTheDestinationBackByteForByte) {
  build_source();
  const int32_t m2 = dest_model();
  El w = container(3005), keep;
  // The destination must not be empty for the table below: putting it back has to keep a part that
  // was already there, not just return to a blank model.
  ASSERT_EQ(C_parts_transfer(2, 1, A.h.ep(), w.ep(), keep.ep()), 0) << "something there already";
  C_parts_stinitsy(1);
  const std::vector<uint32_t> source_before = areas(m1_);
  // One row of the table: the step to fail, the count handed to kq_inject_fail with it, and the
  // status the transfer must return. The same step can stand in several rows with different
  // counts, as create does with 0 and 3. Failing to open or close the read gives 2, the other
  // steps give 100.
  struct Step {
    const char* name;
    int32_t after;
    int32_t status;
  };
  const Step steps[] = {{"C_parts_transfer:open-read", 0, 2},  {"C_parts_transfer:create", 0, 100},
                        {"C_parts_transfer:create", 3, 100},   {"C_parts_transfer:get", 0, 100},
                        {"C_parts_transfer:get", 2, 100},      {"C_mgrpl_setfix", 1, 100},
                        {"C_parts_transfer:attributes", 0, 100}, {"C_parts_transfer:attributes", 2, 100},
                        {"C_parts_transfer:close-read", 0, 2}, {"C_parts_transfer:symbols", 0, 100}};
  for (const Step& s : steps) {
    const std::vector<uint32_t> before = areas(m2);
    kq_inject_fail(s.name, s.after);
    El out;
    EXPECT_EQ(C_parts_transfer(1, 1, V.ep(), w.ep(), out.ep()), s.status) << s.name << " " << s.after;
    kq_inject_clear();
    // areas() ends each area with the word 0xffffffff after its used words, so equal vectors mean
    // equal used lengths as well as equal content. A record left behind at the end of an area
    // would show as a longer vector.
    EXPECT_EQ(areas(m2), before) << s.name << " " << s.after;
    EXPECT_EQ(C_mltmi_mifind(7001), 0) << s.name;
    EXPECT_EQ(out.p, 0);
    EXPECT_EQ(MD.active, m2) << "the caller's active model";
    EXPECT_EQ(MD.current, m2) << "and current model";
    EXPECT_EQ(C_parts_gtmodelm(), 0) << "the model-mode switch";
    expect_store_ok(m2);
  }
  EXPECT_EQ(areas(m1_), source_before) << "the source is never written";
  C_parts_stinitsy(0);
  // Without the backup the containers made stay (the caller removes them).
  const size_t headers = find(m2, 3410).size();
  kq_inject_fail("C_parts_transfer:attributes", 0);
  El out;
  // The same failing step as in the table, now in mode 1's counterpart without backup: the status
  // is again 100, but out names the new part element instead of staying 0, and the header count
  // has grown.
  EXPECT_EQ(C_parts_transfer(2, 1, V.ep(), w.ep(), out.ep()), 100);
  EXPECT_GT(find(m2, 3410).size(), headers);
  EXPECT_NE(out.p, 0) << "the new part element is named for the caller";
  expect_store_ok(m2);
}

TEST_F(PartTransfer, RefusalsWriteNothing) {
  build_source();
  const int32_t m2 = dest_model();
  El w = container(3005);
  const std::vector<uint32_t> before = areas(m2);
  El out;
  kq_inject_fail("C_cel_adcelinf", 0);
  EXPECT_EQ(C_parts_transfer(1, 1, V.ep(), w.ep(), out.ep()), 212) << "the detail check failed";
  kq_inject_clear();
  EXPECT_EQ(areas(m2), before);
  // 101 levels (the carried part and 100 below it): too deep anywhere.
  C_mltmi_miactv(m2);
  C_mltmi_micrnt(m2);
  Part outer = part(10, w);
  C_mltmi_miactv(m1_);
  C_mltmi_micrnt(m1_);
  El top = container(3005);
  Part deep = part(10, top);
  Part cur = deep;
  // deep is the first level and each pass hangs one part in the header of the one before, so deep
  // carries 1 + 100 = 101 levels. cur ends as the innermost part and carries just itself, which is
  // why it fits below outer as the second level.
  for (int i = 0; i < 100; ++i) cur = part(10, cur.h);
  C_mltmi_miactv(m2);
  const std::vector<uint32_t> before2 = areas(m2);
  EXPECT_EQ(C_parts_transfer(1, 1, deep.h.ep(), outer.h.ep(), out.ep()), 11);
  EXPECT_EQ(areas(m2), before2);
  EXPECT_EQ(C_parts_transfer(1, 1, deep.h.ep(), w.ep(), out.ep()), 11) << "also at the view";
  EXPECT_EQ(C_parts_transfer(1, 1, El{m1_, cur.h.p}.ep(), outer.h.ep(), out.ep()), 0) << "2 levels";
  EXPECT_EQ(C_parts_transfer(1, 1, El{m1_, 5}.ep(), w.ep(), out.ep()), 300) << "not a header or view";
}

TEST_F(PartTransfer, SymbolFixUpKeepsWordOneWithinWordZero) {
  build_source();
  dest_model();
  El w = container(3005), out;
  C_parts_stinitsy(1);
  SYDTA.w[0] = 3;
  // Word 1 starts above word 0, 40 against 3, so the final comparison cannot pass on the starting
  // values; the transfer has to change them.
  SYDTA.w[1] = 40;
  ASSERT_EQ(C_parts_transfer(2, 1, V.ep(), w.ep(), out.ep()), 0);
  C_parts_stinitsy(0);
  EXPECT_LE(SYDTA.w[1], SYDTA.w[0]);
}

TEST_F(PartTransfer, CopyMakesANewPartAndUndoesAFailure) {
  build_source();
  C_mltmi_miactv(m1_);
  C_mltmi_micrnt(m1_);
  El out;
  ASSERT_EQ(C_parts_copypart(A.e.ep(), V.ep(), out.ep()), 0);
  EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(out.ep())}), dump(A.h));
  // Equal dumps alone would also come from two part elements sharing one header. The differing
  // pointers show that the content itself was copied.
  EXPECT_NE(C_meqry_getpahdr(out.ep()), A.h.p);
  expect_store_ok(m1_);
  // A ditto becomes a part holding its detail's content.
  El part_of_ditto;
  ASSERT_EQ(C_parts_copypart(Ditto.ep(), V.ep(), part_of_ditto.ep()), 0);
  const std::string whole = dump(El{m1_, C_meqry_getpahdr(part_of_ditto.ep())}), content = dump(D);
  // This must come before the substr calls below. Both sizes are unsigned, so if whole were
  // shorter than content the difference would wrap to a huge start position and substr would
  // throw.
  ASSERT_GE(whole.size(), content.size());
  EXPECT_EQ(whole.substr(0, 5), "2000/") << "a detail turned into a part gets its placement element";
  EXPECT_EQ(whole.substr(whole.size() - content.size()), content);
  // A failure erases what the copy made.
  const std::vector<uint32_t> before = areas(m1_);
  const size_t headers = find(m1_, 3410).size(), elements = find(m1_, 2003).size();
  for (const char* step : {"C_parts_transfer:get", "C_parts_transfer:attributes"}) {
    kq_inject_fail(step, 1);
    El failed;
    EXPECT_EQ(C_parts_copypart(A.e.ep(), V.ep(), failed.ep()), 100) << step;
    kq_inject_clear();
    EXPECT_EQ(failed.p, 0);
    EXPECT_EQ(find(m1_, 3410).size(), headers) << step;
    EXPECT_EQ(find(m1_, 2003).size(), elements) << step;
    expect_store_ok(m1_);
  }
  (void)before;
}

TEST_F(PartTransfer, CopyInElementStoreModeIsHollowAndASharedCopyKeepsItsOwnZ) {
  build_source();
  C_mltmi_miactv(m1_);
  C_mltmi_micrnt(m1_);
  GPCOM.w[961] = 1;
  El hollow;
  const int32_t rc = C_parts_copypart(A.e.ep(), V.ep(), hollow.ep());
  // The switch goes back to 0 before the status is asserted. An ASSERT placed earlier would leave
  // the test on failure with element store mode still on for whatever runs next.
  GPCOM.w[961] = 0;
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(C_mgqry_gethlw(hollow.ep()), 1);
  // Shared copy: the target's Z and contour switch are not taken over.
  C_parts_stshrdpa(1);
  El shared;
  ASSERT_EQ(C_parts_copypart(A.e.ep(), V.ep(), shared.ep()), 0);
  C_parts_stshrdpa(0);
  double z = 0;
  // The getters return non-zero when the part has no such value. The source A was given Z 7.5 and
  // contour switch 1 by the fixture, so their absence here comes from the shared copy and not from
  // the source.
  EXPECT_NE(C_parts_gtzvalue(shared.ep(), &z), 0) << "no Z taken";
  int32_t sw = 0;
  EXPECT_NE(C_parts_gtcontsw(shared.ep(), &sw), 0) << "no contour switch taken";
  PartsPartId id{};
  EXPECT_EQ(C_parts_gtpartid(3, shared.ep(), &id), 0) << "the id still comes";
  expect_store_ok(m1_);
}

TEST_F(PartTransfer, RandomNestsSurviveTransferAndCopyBesideAPlainModel) {
  std::mt19937 rng(23);
  for (int round = 0; round < 12; ++round) {
    close_all_models();
    m1_ = model();
    El v = container(3005);
    std::vector<Part> parts{part(10, v)};
    const int n = 2 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      const Part& owner = parts[rng() % parts.size()];
      C_mecrt_ststoelm(owner.h.ep());
      make_line(0, 0, 1 + i, static_cast<double>(rng() % 7));
      if (rng() % 2) make_circle(i, 0, 1 + rng() % 3);
      // owner refers to an element of parts, and push_back may move the vector's storage. part()
      // has read owner.h before that happens, so this must stay the last use of owner in the pass.
      if (rng() % 3 == 0) parts.push_back(part(rng() % 2 ? 10 : 20, owner.h, i));
    }
    const Part& src = parts[0];
    const std::vector<uint32_t> source_before = areas(m1_);
    const int32_t m2 = dest_model();
    El w = container(3005), out;
    // Even rounds run without the backup model and odd rounds with it, so both ways meet random
    // nests.
    ASSERT_EQ(C_parts_transfer(round % 2 ? 1 : 2, 1, src.h.ep(), w.ep(), out.ep()), 0) << round;
    EXPECT_EQ(dump(El{m2, C_meqry_getpahdr(out.ep())}), dump(src.h)) << round;
    // For the current model areas() takes the used ends from MODEL, for another one from that
    // model's own record, so m1_ can be compared across the switch to m2.
    EXPECT_EQ(areas(m1_), source_before) << round;
    expect_store_ok(m1_);
    expect_store_ok(m2);
    C_mltmi_miactv(m1_);
    C_mltmi_micrnt(m1_);
    El copy;
    ASSERT_EQ(C_parts_copypart(src.e.ep(), v.ep(), copy.ep()), 0) << round;
    EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(copy.ep())}), dump(src.h)) << round;
    expect_store_ok(m1_);
  }
}

TEST_F(PartTransfer, SequenceSetLosesItsMembersAndKindsStay) {
  build_source();
  C_mltmi_miactv(m1_);
  C_mltmi_micrnt(m1_);
  El set;
  int32_t st = -1, scratch = 0;
  // st starts at -1 so that a call which never sets it fails the assertion instead of passing as
  // success.
  C_mecrt_makset(3011, 2, 2, &scratch, set.ep(), &st);
  ASSERT_EQ(st, 0);
  C_merpl_addmem(set.ep(), 1, 0, A1.e.ep(), &st);
  ASSERT_EQ(st, 0);
  // The colour is read while A1 is a member of the set, so the comparison below shows that
  // emptying the set leaves it alone.
  const int32_t colour = C_mgqry_gethcolr(A1.e.ep());
  EXPECT_EQ(C_parts_transfer_sequence_set(A.h.ep()), 0);
  El member;
  EXPECT_NE(C_meqry_getmem(set.ep(), 1, 1, member.ep()), 0) << "the set is empty";
  EXPECT_EQ(C_mgqry_getsgt(A.h.ep()), 10) << "the container keeps its kind";
  EXPECT_EQ(C_mgqry_getsgt(A1.e.ep()), 10);
  EXPECT_EQ(C_mgqry_gethcolr(A1.e.ep()), colour);
  expect_store_ok(m1_);
}


// Programs of transfers and copies with failures armed at random steps: after each both
// models pass the checker; a failed backed-up transfer leaves the destination as it was;
// a failed copy leaves as many headers and part elements as before.
TEST_F(PartTransfer, RandomProgramsWithFailuresKeepBothModelsWhole) {
  std::mt19937 rng(2323);
  const char* steps[] = {"C_parts_transfer:put",        "C_parts_transfer:open-read", "C_parts_transfer:create",
                         "C_parts_transfer:get",        "C_mgrpl_setfix",             "C_parts_transfer:attributes",
                         "C_parts_transfer:close-read", "C_cel_adpaidx",              "C_cel_adcelinf"};
  for (int round = 0; round < 40; ++round) {
    close_all_models();
    C_cel_frcelall();
    m1_ = model();
    El v = container(3005);
    std::vector<Part> src{part(10, v)};
    for (int i = 0; i < 10; ++i) {
      const Part& owner = src[rng() % src.size()];
      C_mecrt_ststoelm(owner.h.ep());
      make_line(0, i, 1, i);
      if (rng() % 2) src.push_back(part(rng() % 3 ? 10 : 11, owner.h, i));
    }
    const int32_t m2 = dest_model();
    std::vector<El> targets{container(3005)};
    for (int op = 0; op < 25; ++op) {
      const bool copy = rng() % 3 == 0;
      const bool fail = rng() % 2 == 0;
      const char* step = steps[rng() % (sizeof steps / sizeof *steps)];
      // The step drawn may not lie on the path of the operation drawn, or the count may be too
      // high for it to fire. An armed operation can therefore succeed, and the checks below go by
      // rc, not by fail.
      const int32_t after = static_cast<int32_t>(rng() % 4);
      if (copy) {
        C_mltmi_miactv(m1_);
        C_mltmi_micrnt(m1_);
        const Part& from = src[rng() % src.size()];
        const size_t headers = find(m1_, 3410).size(), elements = find(m1_, 2003).size();
        if (fail) kq_inject_fail(step, after);
        El out;
        const int32_t rc = C_parts_copypart(from.e.ep(), v.ep(), out.ep());
        kq_inject_clear();
        if (rc != 0) {
          EXPECT_EQ(find(m1_, 3410).size(), headers) << round << " " << op << " " << step;
          EXPECT_EQ(find(m1_, 2003).size(), elements) << round << " " << op << " " << step;
        } else {
          EXPECT_EQ(dump(El{m1_, C_meqry_getpahdr(out.ep())}), dump(from.h)) << round << " " << op;
        }
      } else {
        C_mltmi_miactv(m2);
        C_mltmi_micrnt(m2);
        const int32_t mode = rng() % 2 ? 1 : 2;
        // One transfer in four takes the whole view. v also receives the successful copies, so
        // this source grows as the program runs.
        const El source = rng() % 4 == 0 ? v : src[rng() % src.size()].h;
        const El to = targets[rng() % targets.size()];
        const std::vector<uint32_t> before = areas(m2);
        if (fail) kq_inject_fail(step, after);
        El out;
        const int32_t rc = C_parts_transfer(mode, 1 + static_cast<int32_t>(rng() % 2), source.ep(), to.ep(), out.ep());
        kq_inject_clear();
        // Only mode 1 promises the old words back. A failed mode 2 transfer may leave containers
        // behind, so for it the store check after the operation has to do.
        if (rc != 0 && mode == 1) {
          EXPECT_EQ(areas(m2), before) << round << " " << op << " " << step;
        }
        // Headers made by earlier transfers become targets for later ones, so the destination
        // nests deepen. After a failure out may be 0 or name a half-filled part, so it is not
        // added.
        if (rc == 0) targets.push_back(El{m2, C_meqry_getpahdr(out.ep())});
        EXPECT_EQ(C_mltmi_mifind(7001), 0);
      }
      expect_store_ok(m1_);
      expect_store_ok(m2);
    }
  }
}

// A run of transfers under one walk for the sequence set: a destination that holds a
// sequence set still has it emptied by each transfer, as without the run.
TEST_F(PartTransfer, ARunOfTransfersStillEmptiesTheDestinationsSequenceSet) {
  build_source();
  const int32_t m2 = dest_model();
  El w = container(3005), set;
  int32_t st = -1, scratch = 0;
  C_mecrt_makset(3011, 2, 2, &scratch, set.ep(), &st);
  ASSERT_EQ(st, 0);
  {
    // run is in force until the closing brace, so both transfers fall under it and the last store
    // check comes after it has ended.
    SequenceSetKnown run(m2);
    for (int i = 0; i < 2; ++i) {
      C_mltmi_micrnt(m2);
      C_mecrt_ststoelm(w.ep());
      El line = make_line(0, 0, 2 + i, 1);
      // A fresh line is put into the set on each pass. Without it the second check would pass on
      // the emptiness left by the first transfer.
      C_merpl_addmem(set.ep(), 1, 0, line.ep(), &st);
      ASSERT_EQ(st, 0);
      El out;
      ASSERT_EQ(C_parts_transfer(2, 1, A.h.ep(), w.ep(), out.ep()), 0) << i;
      El member;
      EXPECT_NE(C_meqry_getmem(set.ep(), 1, 1, member.ep()), 0) << "the set is empty after transfer " << i;
    }
  }
  expect_store_ok(m2);
}

}  // namespace
}  // namespace kqtest
