// Sets and their members, attribute records and attribute elements, model header
// elements and the symbol-table fields.
#include <random>
#include <utility>

#include "kq/md_slot.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// Exercises how the store links elements to sets, attributes, model header codes and owners, and
// whether those links hold when elements are erased. Most tests change a link from one side, read
// it back from the other, and run the consistency check after the changes. Two ways of erasing are
// set against each other: the ordinary erase, which takes an element out of its sets, and the
// erase in place, which frees the record while other elements may still name its position. Freed
// records are taken again by later elements, so several tests depend on the exact order of
// creation.
class StoreSets : public ModelTest {
 protected:
  El make_set(int32_t gt = 3011) {
    El s;
    int32_t st = -1, scratch = 0;
    C_mecrt_makset(gt, 3, 2, &scratch, s.ep(), &st);
    EXPECT_EQ(st, 0);
    return s;
  }
  // A symbol table element (3004) of eight entry words, not registered.
  El symbol_table() {
    const int32_t entries[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    El t;
    int32_t st = -1, s = 0;
    auto rec = typerec(3004);
    C_mgcrt_stoelm_l(rec.data(), 8, entries, &s, t.ep(), &st);
    EXPECT_EQ(st, 0);
    return t;
  }
  // Member numbers start at 1. The array m is not initialised, so the call that fails must itself
  // write the (0, 0); this holds for an empty set too, where the first call already fails.
  std::vector<int32_t> members(const El& s) {
    std::vector<int32_t> out;
    int32_t m[2];
    for (int32_t k = 1; C_meqry_getmem(s.ep(), 1, k, m) == 0; ++k) out.push_back(m[1]);
    EXPECT_EQ(m[1], 0) << "(0, 0) after the last";
    return out;
  }
};

TEST_F(StoreSets, MembersAndParentsStayLinkedBothWays) {
  int32_t model = open_model();
  El s = make_set(), t = make_set(3012);
  std::vector<El> els;
  for (int k = 0; k < 9; ++k) els.push_back(make_point(k, k));
  int32_t st = -1;
  // The store is checked after each addition, so a list damaged while it grows is caught at the
  // member that did it.
  for (const El& e : els) {
    C_merpl_addmem(s.ep(), 1, 0, e.ep(), &st);
    ASSERT_EQ(st, 0);
    expect_store_ok(model);
  }
  C_merpl_addmem(t.ep(), 1, 0, els[4].ep(), &st);
  C_merpl_addmem(t.ep(), 1, 1, els[2].ep(), &st);  // inserted before the first, after member 0
  // A set of type 3012 has a member 0 of its own from the start, which getmem returns under number
  // 1. The 3011 set has none, and its count is exactly the nine points added.
  const int32_t zero = members(t).at(0);
  EXPECT_EQ(members(t), (std::vector<int32_t>{zero, els[2].p, els[4].p}));
  EXPECT_EQ(C_meqry_memcnt(s.ep()), 9);
  int32_t parent[2];
  ASSERT_EQ(C_mgqry_getpar(els[4].ep(), 1, 1, parent), 0);
  EXPECT_EQ(parent[1], s.p) << "the first parent is the first set joined";
  ASSERT_EQ(C_mgqry_getpar(els[4].ep(), 1, 2, parent), 0);
  EXPECT_EQ(parent[1], t.p);
  // The set pointer is a position in the data area, so the count and the entries can be read there
  // directly, without the query calls tested above.
  int32_t sp = C_mgqry_getstptr(s.ep());
  EXPECT_EQ(kq_md4d(sp + 2), 9) << "member count";
  EXPECT_EQ(kq_md4d(sp + 3), els[0].p) << "first entry at set pointer + 3";
  C_merpl_addmem(s.ep(), 1, 0, els[0].ep(), &st);
  EXPECT_EQ(st, 300) << "already a member";
  C_merpl_addmem(s.ep(), 1, 0, t.ep(), &st);
  EXPECT_EQ(st, 300) << "a set is not a member";
  // Erasing a member takes it out of its sets.
  C_mgers_erasee(els[4].ep(), &st);
  EXPECT_EQ(C_meqry_memcnt(s.ep()), 8);
  EXPECT_EQ(members(t), (std::vector<int32_t>{zero, els[2].p}));
  expect_store_ok(model);
  C_meers_delmem(s.ep(), els[0].ep(), &st);
  EXPECT_EQ(st, 0);
  // This point was in one set only, so no parent may be left after the removal.
  EXPECT_NE(C_mgqry_getpar(els[0].ep(), 1, 1, parent), 0);
  // Deleting a set keeps its members.
  ASSERT_EQ(C_meers_setdel(s.ep()), 0);
  ASSERT_EQ(C_meers_delset(s.ep()), 0);
  C_mgqry_ptrchk(s.ep(), &st);
  EXPECT_NE(st, 0);
  C_mgqry_ptrchk(els[1].ep(), &st);
  EXPECT_EQ(st, 0);
  // This point had joined s first and t second. With s deleted, t has to move up and answer as
  // parent 1.
  EXPECT_EQ(C_mgqry_getpar(els[2].ep(), 1, 1, parent), 0);
  EXPECT_EQ(parent[1], t.p);
  expect_store_ok(model);
  C_mgers_erasee(t.ep(), &st);
  EXPECT_NE(C_mgqry_getpar(els[2].ep(), 1, 1, parent), 0);
  expect_store_ok(model);
}

// The first element of a type and kind answered from the index is the one a walk of
// the whole model under every class meets first, through random programs of model sets
// of kinds 1 and 2 made, erased, erased in place and made again in the records freed,
// beside points (a type the index does not list, looked for along the area).
TEST_F(StoreSets, TheFirstOfATypeIsTheOneAWalkOfTheModelMeetsFirst) {
  const int32_t m = open_model();
  // The slow reference: it walks from the top level and stops at the first match, giving 0 when
  // there is none. A negative kind accepts any kind of the type.
  const auto walked_first = [&](int32_t gt, int32_t sgt) {
    C_mgoper_rsttrv(1);
    C_mgoper_rstrvs();
    const int32_t all[2] = {m, 0};
    int32_t prev[2] = {0, 0}, next[2] = {0, 0}, found = 0;
    C_meqry_stnexte(all);
    while (found == 0 && C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      if (C_mgqry_getgt(next) == gt && (sgt < 0 || C_mgqry_getsgt(next) == sgt)) found = next[1];
      prev[0] = next[0];
      prev[1] = next[1];
    }
    C_mgoper_rsttrv(2);
    return found;
  };
  std::mt19937 rng(80);
  std::vector<El> made;
  for (int step = 0; step < 400; ++step) {
    const uint32_t r = rng();
    // One draw decides everything: r % 5 picks the action and r / 5 the kind or the victim, so the
    // two choices do not depend on each other. For r = 11 the action is 1, a new set, of kind 1 +
    // 2 % 2 = 1; for r = 23 it is 3, an erase, and with three elements made the victim is 4 % 3 =
    // 1. An empty list forces a new set, so the modulo by its size never divides by zero.
    if (r % 5 < 2 || made.empty()) {
      El s;
      int32_t st = -1, scratch = 0;
      C_mecrt_makset(3011, 3, 1 + static_cast<int32_t>(r / 5 % 2), &scratch, s.ep(), &st);
      ASSERT_EQ(st, 0);
      made.push_back(s);
    } else if (r % 5 == 2) {
      made.push_back(make_point(r % 7, r % 11));
    } else {
      const size_t k = r / 5 % made.size();
      int32_t st = -1;
      if (r % 5 == 3) C_mgers_erasee(made[k].ep(), &st);
      else kq_md_erase(made[k].p);
      // The handle is dropped at once, because its record may soon belong to a new element that a
      // second erase would hit.
      made.erase(made.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // The answers are compared after every step, so also while no element of the type exists and
    // both sides must say 0.
    for (const auto& [gt, sgt] : {std::pair{3011, 2}, std::pair{3011, 1}, std::pair{3011, -1}, std::pair{1, -1}})
      ASSERT_EQ(kq_store_first_of_type(m, gt, sgt), walked_first(gt, sgt)) << step << " " << gt << "/" << sgt;
  }
  EXPECT_EQ(kq_store_first_of_type(0, 3011, 2), 0) << "no model";
}

TEST_F(StoreSets, AddingAMemberToAFullModelChangesNothing) {
  int32_t model = open_model(kLimit, 40);
  El s = make_set();
  El a = make_point(0, 0);
  int32_t st = -1;
  C_merpl_addmem(s.ep(), 1, 0, a.ep(), &st);
  // The first addition has to fit; otherwise the refusal below would not show a set that ran out
  // of room while growing.
  ASSERT_EQ(st, 0);
  std::vector<El> more;
  for (int k = 0; k < 3; ++k) more.push_back(make_doubles(1, {}, 0));
  for (const El& e : more) {
    C_merpl_addmem(s.ep(), 1, 0, e.ep(), &st);
    // Stopping here keeps the failing status for the check below; if all three additions fitted,
    // it would be 0 and the test would fail.
    if (st != 0) break;
  }
  EXPECT_EQ(st, 100);
  // The refused addition must not leave the set and the member disagreeing about each other.
  expect_store_ok(model);
}

TEST_F(StoreSets, AttributeRecordsAddReplaceAndDelete) {
  int32_t model = open_model();
  El e = make_line(0, 0, 3, 4);
  int32_t out[8], len = -1;
  EXPECT_EQ(C_mgqry_retadta(e.ep(), 8, 1, 5040, &len, out), 1);
  const int32_t id[5] = {'P', 'A', 'R', 'T', '1'};
  // The replacing call also creates the record when the element has none with that number. The
  // text is stored one character to a word, hence a length of 5.
  ASSERT_EQ(C_mgrpl_repadta(e.ep(), 1, 5040, 5, id), 0);
  const int32_t z[2] = {7, 8};
  ASSERT_EQ(C_mgrpl_repadta(e.ep(), 1, 5041, 2, z), 0);
  ASSERT_EQ(C_mgqry_retadta(e.ep(), 8, 1, 5040, &len, out), 0);
  EXPECT_EQ(len, 5);
  EXPECT_EQ(out[4], '1');
  const int32_t id2[1] = {'X'};
  // The new record is shorter, one word in place of five, and record 5041 beside it must still be
  // readable afterwards.
  ASSERT_EQ(C_mgrpl_repadta(e.ep(), 1, 5040, 1, id2), 0);
  ASSERT_EQ(C_mgqry_retadta(e.ep(), 8, 1, 5040, &len, out), 0);
  EXPECT_EQ(len, 1);
  ASSERT_EQ(C_mgqry_retadta(e.ep(), 1, 1, 5041, &len, out), 0);
  EXPECT_EQ(out[0], 7) << "words limits the copy";
  expect_store_ok(model);
  EXPECT_EQ(C_meers_deladta(e.ep(), 1, 5040), 0);
  EXPECT_EQ(C_mgqry_retadta(e.ep(), 8, 1, 5040, &len, out), 1);
  // Deleting one record leaves the other in place, and deleting the same number again answers 1,
  // as reading an absent one does.
  EXPECT_EQ(C_mgqry_retadta(e.ep(), 8, 1, 5041, &len, out), 0);
  EXPECT_EQ(C_meers_deladta(e.ep(), 1, 5040), 1);
  expect_store_ok(model);
}

TEST_F(StoreSets, AttributeElementsAreFoundCountedAndErasedWithTheirOwner) {
  int32_t model = open_model();
  El e = make_line(0, 0, 3, 4);
  El att;
  int32_t st = -1;
  ASSERT_EQ(C_mecrt_makatt(e.ep(), 5, "ABC", 3, 1, att.ep(), &st), 0);
  int32_t d = C_mgqry_getdtptr(att.ep());
  // The layout is checked byte by byte: the attribute number is a 16-bit value at byte 8 and the
  // text starts at byte 16. The memcpy reads the number without a cast to another pointer type.
  auto* b = reinterpret_cast<unsigned char*>(&kq_md4d(d));
  int16_t number;
  std::memcpy(&number, b + 8, 2);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(std::memcmp(b + 16, "ABC", 3), 0);
  EXPECT_EQ(C_meqry_attcnt(e.ep()), 1);
  int32_t got[2];
  ASSERT_EQ(C_meqry_getatt(e.ep(), 1, 1, got), 0);
  EXPECT_EQ(got[1], att.p);
  ASSERT_EQ(C_meqry_fndatt(5, 1, "ABC", 3, got), 0);
  EXPECT_EQ(got[1], att.p);
  // One differing character at the end is enough for no match, so the whole given length is
  // compared.
  EXPECT_EQ(C_meqry_fndatt(5, 1, "ABD", 3, got), 1);
  El other = make_point(0, 0);
  El att2;
  // An owner of (0, 0) makes an attribute element that nothing carries yet; addatt then gives it
  // its first carrier.
  int32_t none[2] = {0, 0};
  C_mecrt_makatt(none, 6, "Q", 1, 1, att2.ep(), &st);
  ASSERT_EQ(C_merpl_addatt(att2.ep(), 1, 256, other.ep(), &st), 0);
  EXPECT_EQ(C_meqry_attcnt(other.ep()), 1);
  C_mgers_erasee(e.ep(), &st);
  C_mgqry_ptrchk(att.ep(), &st);
  EXPECT_NE(st, 0) << "the attribute went with its element";
  expect_store_ok(model);
}

// A code asked for while no element is registered under it is found as soon as one is:
// registered by C_merpl_setmdlh, by the registration bit given through the status word
// (and lost again through it), or appended with the bit by a direct writer; the lookup
// of an absent code scans only what was added since its last answer.
TEST_F(StoreSets, AnAbsentModelHeaderCodeIsFoundOnceRegistered) {
  const int32_t model = open_model();
  int32_t out[2];
  // The points give the first lookup a stretch of records to pass before it answers that the code
  // is absent.
  for (int k = 0; k < 50; ++k) make_point(k, 0);
  EXPECT_EQ(C_meqry_getmdlh(3004, out), 1);
  const El t = symbol_table();
  EXPECT_EQ(C_meqry_getmdlh(3004, out), 1) << "made, not registered";
  const int32_t stats = C_mgqry_getstats(t.ep());
  // The bit is added to the status just read, so the other status bits keep their values; the call
  // further down clears it the same way.
  ASSERT_EQ(C_mgrpl_chgstats(t.ep(), stats | 0x80), 0);
  ASSERT_EQ(C_meqry_getmdlh(3004, out), 0) << "registered through the status word";
  EXPECT_EQ(out[1], t.p);
  ASSERT_EQ(C_mgrpl_chgstats(t.ep(), stats & ~0x80), 0);
  EXPECT_EQ(C_meqry_getmdlh(3004, out), 1) << "and no longer";
  ASSERT_EQ(C_merpl_setmdlh(3004, t.ep()), 0);
  ASSERT_EQ(C_meqry_getmdlh(3004, out), 0);
  EXPECT_EQ(out[1], t.p);
  // This lookup must come before the append below: it leaves an answer of absent that the new
  // record has to overturn.
  EXPECT_EQ(C_meqry_getmdlh(3140, out), 1);
  // A record a direct writer appends at the header end, registered as code 3140.
  const int32_t p = MODEL.w[4] + 1;
  for (int32_t k = 0; k < 12; ++k) kq_md4h(p + k) = 0;
  // The type code sits in the upper 16 bits of the record's first word.
  kq_md4h(p) = 3140 << 16;
  kq_md4h(p + 4) = static_cast<int32_t>(0x80000000u | 0x80u);
  MODEL.w[4] += 12;
  ASSERT_EQ(C_meqry_getmdlh(3140, out), 0) << "appended since the last answer";
  EXPECT_EQ(out[1], p);
  (void)model;
}

TEST_F(StoreSets, ModelHeaderElementsAndSymbolTableFields) {
  int32_t model = open_model();
  int32_t out[2];
  EXPECT_EQ(C_meqry_getmdlh(3004, out), 1);
  const El t = symbol_table();
  EXPECT_EQ(C_meqry_getmdlh(3004, out), 1) << "not registered yet";
  ASSERT_EQ(C_merpl_setmdlh(3004, t.ep()), 0);
  ASSERT_EQ(C_meqry_getmdlh(3004, out), 0);
  EXPECT_EQ(out[1], t.p);
  El p = make_point(0, 0);
  EXPECT_EQ(C_merpl_setmdlh(3004, p.ep()), 300) << "kind and type must agree";
  // The values fit rows of four words, the row counted from 0 and the column from 1: (1, 2) is
  // word 4 + 2 = 6, which holds 6, while (2, 1) would be word 9 of a table of eight.
  EXPECT_EQ(C_meqry_gtssydat(1, 2), 6);
  EXPECT_EQ(C_merpl_ptssydat(1, 2, 60), 0);
  EXPECT_EQ(C_meqry_gtssydat(1, 2), 60);
  EXPECT_EQ(C_meqry_gtssydat(2, 1), -1) << "past the table";
  EXPECT_EQ(C_merpl_ptssydat(-1, 1, 0), 300);
  expect_store_ok(model);
}

}  // namespace

namespace {

class StoreInPlace : public kqtest::ModelTest {};

// The in-place erase does not touch the set, so the set goes on naming the position. The checker
// must accept this both while the record is free and after a line has taken it, and erasing the
// set at the end must cope with a member that is now a different element.
TEST_F(StoreInPlace, AMemberErasedInPlaceLeavesAConsistentModel) {
  using namespace kqtest;
  int32_t m = open_model();
  El s;
  int32_t st = -1, scratch = 0;
  C_mecrt_makset(3011, 3, 2, &scratch, s.ep(), &st);
  El a = make_point(1, 1), b = make_point(2, 2);
  const int32_t rec[1] = {4};
  // The attribute record gives the point extra data, so the erase has more than a bare point to
  // deal with.
  C_mgrpl_repadta(a.ep(), 1, 5043, 1, rec);
  C_merpl_addmem(s.ep(), 1, 0, a.ep(), &st);
  C_merpl_addmem(s.ep(), 1, 0, b.ep(), &st);
  ASSERT_EQ(kq_md_erase(a.p), 0);
  expect_store_ok(m);
  int32_t got[2];
  ASSERT_EQ(C_meqry_getmem(s.ep(), 1, 1, got), 0);
  C_mgqry_ptrchk(got, &st);
  EXPECT_NE(st, 0) << "the set still names it; the pointer check tells";
  El c = make_line(0, 0, 3, 3);  // the first line: no line lies above the record
  EXPECT_EQ(c.p, a.p) << "the record is reused";
  expect_store_ok(m);
  C_mgers_erasee(s.ep(), &st);
  EXPECT_EQ(st, 0);
  expect_store_ok(m);
}

}  // namespace

namespace {

class StoreOwners : public kqtest::ModelTest {};

TEST_F(StoreOwners, OwnerCyclesAreRefusedAndACopyIntoItselfIsFinite) {
  using namespace kqtest;
  int32_t m = open_model();
  El view = make_doubles(3005, {0});
  C_mecrt_ststoelm(view.ep());
  El inner = make_doubles(3007, {0});
  EXPECT_EQ(C_mgrpl_chgvwptr(view.ep(), inner.p), 300) << "a view cannot go inside its own detail";
  EXPECT_EQ(C_mgrpl_chgvwptr(view.ep(), view.p), 300);
  // Copy the view into itself: the copy holds one detail, and nothing loops.
  static const double id[5] = {0, 0, 1, 0, 1};
  int32_t out[2], st = -1;
  // The view is still the current owner, so the copy lands inside the very element being copied.
  // Its contents must be the one detail that was there before, not the growing copy as well.
  ASSERT_EQ(C_mgrpl_trelem(131, id, id, view.ep(), out, &st), 0);
  EXPECT_EQ(C_mgqry_getvwptr(out), view.p);
  int32_t cont[2] = {m, out[1]}, prev[2] = {0, 0}, next[2];
  C_meqry_stnexte(cont);
  int32_t n = 0;
  // The count shows both that the walk ends and that the copy does not contain itself.
  while (C_mgqry_nexte(prev, next) == 0) {
    ++n;
    prev[0] = next[0];
    prev[1] = next[1];
  }
  EXPECT_EQ(n, 1);
  expect_store_ok(m);
  C_mgers_erasee(view.ep(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(MODEL.w[3] != 0, true);
  C_mgqry_ptrchk(out, &st);
  EXPECT_NE(st, 0) << "the copy inside the view went with it";
  expect_store_ok(m);
}

TEST_F(StoreOwners, MembersOfAContainerErasedInPlaceDoNotFollowItsReuse) {
  using namespace kqtest;
  int32_t m = open_model();
  El view = make_doubles(3005, {0});
  C_mecrt_ststoelm(view.ep());
  El member = make_point(1, 1);
  int32_t top[2] = {m, 0};
  // The owner goes back to the top level before the view is erased, so the next view is not
  // created inside a freed record.
  C_mecrt_ststoelm(top);
  ASSERT_EQ(kq_md_erase(view.p), 0);
  expect_store_ok(m);
  El other = make_doubles(3005, {0});
  // The rest of the test depends on the new view taking the same position. If the point still
  // named that position as its owner, it would now appear inside a view it was never put in.
  ASSERT_EQ(other.p, view.p);
  EXPECT_EQ(C_mgqry_getvwptr(member.ep()), 0) << "the orphan went to the top level";
  expect_store_ok(m);
}

}  // namespace
