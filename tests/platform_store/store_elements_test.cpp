// The element store: creation of the common types, header fields, data reads and
// replacement, erasure, bad pointers, model full and memory exhaustion.
#include <algorithm>
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// Checks the element store from both sides: elements are made and changed through its calls, then
// read back through its queries and compared with the raw header and data words. A header record
// takes 12 words and is named by a position counted from 1; it points to a data block of two
// leading words followed by the data. Tests of refused or failed calls take a snapshot of the
// current model before the call and compare it afterwards, which shows that nothing was half
// written. Each test opens its model first, because the snapshot and the creation helpers work on
// the current model.
class StoreElements : public ModelTest {
 protected:
  struct Snapshot {
    std::vector<int32_t> header, data;
    // w3 heads the chain of erased records, and w4 and w5 are the used lengths of the header and
    // data areas. A failed call that moved one of them shows up here even if the words of the
    // areas are unchanged.
    int32_t w3, w4, w5;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snap(int32_t m) {
    Snapshot s;
    int32_t* h = kq_md_area(m, 0);
    int32_t* d = kq_md_area(m, 1);
    // The used lengths in MODEL belong to the current model, so for another model both areas are
    // taken as empty rather than copied with the wrong length.
    int32_t hend = m == MD.w[2] ? MODEL.w[4] : 0, dend = m == MD.w[2] ? MODEL.w[5] : 0;
    s.header.assign(h, h + hend);
    s.data.assign(d, d + dend);
    s.w3 = MODEL.w[3];
    s.w4 = MODEL.w[4];
    s.w5 = MODEL.w[5];
    return s;
  }
};

TEST_F(StoreElements, CreatesTheCommonTypesAndReadsThemBack) {
  int32_t m = open_model();
  struct Case {
    const char* name;
    int32_t gt, sgt;
    std::vector<double> data;
  };
  const Case cases[] = {
      {"point", 1, 0, {3, 4}},
      {"line", 2, 0, {0, 1, 2, 0, 10}},
      {"arc", 3, 0, {1, 2, 5, 0.5, 2.0}},
      {"polyline", 15, 3, {1, 0, 2, 1, 0, 0, 5, 0, 5, 5}},
      {"multi-line", 21, 0, {2, 0, 0, 3, 3}},
      {"text", 1000, 4, {0, 0, 0, 0, 0}},
      {"view", 3005, 0, {0, 0, 1, 0, 1}},
      {"detail", 3007, 100, {0, 0, 1, 0, 1}},
      {"part element", 2003, 10, {1, 1, 1, 0, 1, 0, 0}},
      {"part header", 3410, 10, std::vector<double>(15, 0.0)},
      {"dimension", 100, 0, {1}},
  };
  std::vector<El> made;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t st = -1;
    El e = make_doubles(c.gt, c.data, c.sgt, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(e.m, m);
    // Positions run 1, 13, 25 and so on, so position minus one divides by the record size of 12.
    EXPECT_EQ((e.p - 1) % 12, 0);
    EXPECT_EQ(C_mgqry_getgt(e.ep()), c.gt);
    EXPECT_EQ(C_mgqry_getsgt(e.ep()), c.sgt);
    // A container's block holds at least 20 words: data words 17 to 19 are its member
    // chain (its own position while it is empty).
    bool container = c.gt == 3005 || c.gt == 3007 || c.gt == 3410;
    // The store counts in 32-bit words and each double takes two: a point's 2 doubles are 4 words.
    std::vector<int32_t> want(c.data.size() * 2);
    std::memcpy(want.data(), c.data.data(), want.size() * 4);
    if (container) {
      // The view and the detail give 10 words and are filled with zeros to 20. The part header's
      // 30 words keep their length, but its words 17 to 19 are replaced by the chain as well.
      want.resize(std::max<size_t>(want.size(), 20), 0);
      want[17] = want[18] = want[19] = e.p;
    }
    int32_t words = static_cast<int32_t>(want.size());
    EXPECT_EQ(C_mgqry_getdleng(e.ep()), words);
    std::vector<int32_t> back(want.size());
    ASSERT_EQ(C_mgqry_retrve_l(e.ep(), words, 0, back.data()), 0);
    EXPECT_EQ(back, want);
    int32_t d = C_mgqry_getdtptr(e.ep());
    // The length word counts itself and the control word: a point with 4 data words has a block
    // length of 6.
    EXPECT_EQ(kq_md4d(d), words + 2) << "block length";
    EXPECT_EQ(kq_md4d(d + 1), e.p) << "control word names the owner";
    EXPECT_EQ(kq_md4h(e.p + 7), d) << "header word 8 is the data index";
    EXPECT_EQ(kq_md4h(e.p) >> 16, c.gt) << "GT in the high half of word 1";
    expect_store_ok(m);
    made.push_back(e);
  }
  // Nothing was erased, so no record is used again: 11 elements end the header area at 132, and
  // the containers take no extra record.
  EXPECT_EQ(MODEL.w[4], 12 * static_cast<int32_t>(made.size()));
}

TEST_F(StoreElements, HeaderFieldsPackAndSignExtend) {
  open_model();
  // Negative values are mixed in because the fields are packed into shared words: a field read
  // without sign extension, or one that spills into its neighbour, comes back changed.
  const int32_t t[8] = {2, -3, 1, -7, 5, -2, -1, 9};
  El e;
  int32_t st = -1, s = 0;
  const int32_t data[2] = {1, 2};
  C_mgcrt_stoelm_l(t, 2, data, &s, e.ep(), &st);
  ASSERT_EQ(st, 0);
  int32_t h[10] = {}, len = 0;
  ASSERT_EQ(C_mgqry_retrvh(e.ep(), h, &len), 0);
  const int32_t want[8] = {2, -3, 1, -7, 5, -2, -1, 9};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(h[k], want[k]) << "slot " << k;
  EXPECT_EQ(len, 2);
  // The single-field queries must agree with the slots of the type record: slot 3 here, then slot
  // 5 and slot 4.
  EXPECT_EQ(C_mgqry_gethls(e.ep()), -7);
  EXPECT_EQ(C_mgqry_gethcolr(e.ep()), -2);
  EXPECT_EQ(C_mgqry_gethlw(e.ep()), 5);
  C_mgrpl_chghls(e.ep(), 250);
  EXPECT_EQ(C_mgqry_gethls(e.ep()), 150) << "200 and above keep value - 100";
  C_mgrpl_chghlw(e.ep(), 1);
  EXPECT_EQ(C_mgqry_gethlw(e.ep()), 1);
  C_mgrpl_chgsgt(e.ep(), 27);
  EXPECT_EQ(C_mgqry_getsgt(e.ep()), 27);
  // 129 does not fit a signed byte, where it would come back as -127, so this also checks the
  // width of the field.
  C_mgrpl_chghcolr(e.ep(), 129);
  EXPECT_EQ(C_mgqry_gethcolr(e.ep()), 129);
  EXPECT_EQ(C_mgqry_gethls(e.ep()), 150) << "colour and style share a word";
}

TEST_F(StoreElements, BitsAndWorkWord) {
  int32_t m = open_model();
  El e = make_point(0, 0);
  struct Bit {
    const char* name;
    int32_t (*set)(int32_t, const int32_t*);
    int32_t (*get)(const int32_t*);
  };
  const Bit bits[] = {{"show", C_mgrpl_setshob, C_mgqry_getshob},
                      {"simplified show", C_mgrpl_setnbxb, C_meqry_getnbxb},
                      {"part show", C_mgrpl_setpsho2, C_mgqry_getpsho},
                      {"hidden", C_mgrpl_sethidb, C_mgqry_gethidb},
                      {"bright", C_mgrpl_setbrtb2, C_mgqry_getbrtb},
                      {"boundary work", C_mgrpl_setwrkb, C_mgqry_getwrkb}};
  // Each bit is set and cleared through its own pair of calls, so all of them are 0 again before
  // the work word is tested.
  for (const Bit& b : bits) {
    SCOPED_TRACE(b.name);
    int32_t before[5];
    for (int k = 0; k < 5; ++k) before[k] = C_mgqry_getstats(e.ep());
    EXPECT_EQ(b.set(1, e.ep()), 0);
    EXPECT_EQ(b.get(e.ep()), 1);
    EXPECT_EQ(b.set(0, e.ep()), 0);
    EXPECT_EQ(b.get(e.ep()), 0);
    (void)before;
  }
  // Bits count from 0: bit 2 gives 4 and bit 4 gives 16, together 20, which is 0x14.
  C_mgrpl_chgworkb(2, 1, e.ep());
  C_mgrpl_chgworkb(4, 1, e.ep());
  EXPECT_EQ(C_mgqry_getwork(e.ep()), 0x14);
  EXPECT_EQ(kq_md4h(e.p + 3), 0x14) << "work bits are bits of header word p + 3";
  EXPECT_EQ(C_mgqry_getworkb(2, e.ep()), 1);
  // This call takes a bit number and no element. Bit 4 in the same word has to survive it.
  C_mgrpl_clrwrkb(2);
  EXPECT_EQ(C_mgqry_getworkb(2, e.ep()), 0);
  EXPECT_EQ(C_mgqry_getworkb(4, e.ep()), 1);
  EXPECT_EQ(C_mgqry_getwrkb(e.ep()), 0) << "the boundary bit is not work bit 2";
  // Mode 2 turns the element's show state off and mode 1 turns it on again, as elmsho reports.
  EXPECT_EQ(C_mgrpl_sho(2, e.ep()), 0);
  EXPECT_EQ(C_mgrpl_elmsho(e.ep()), 0);
  C_mgrpl_sho(1, e.ep());
  EXPECT_EQ(C_mgrpl_elmsho(e.ep()), 1);
  expect_store_ok(m);
}

TEST_F(StoreElements, DataReadsStayInsideTheBlock) {
  open_model();
  El e = make_doubles(2, {0, 1, 2, 3, 4});
  int32_t w[12];
  // Offsets count from the first data word, so -2 reaches the block's length word: 10 data words
  // plus 2 make 12. Offset -3 would fall into the block in front and is refused.
  EXPECT_EQ(C_mgqry_retrve_l(e.ep(), 1, -2, w), 0);
  EXPECT_EQ(w[0], 12);
  EXPECT_EQ(C_mgqry_retrve_l(e.ep(), 10, 0, w), 0);
  // The end of the read is checked, not just its start: 11 words from offset 0 pass the 10 that
  // exist.
  EXPECT_EQ(C_mgqry_retrve_l(e.ep(), 11, 0, w), 300);
  EXPECT_EQ(C_mgqry_retrve_l(e.ep(), 1, -3, w), 300);
  EXPECT_EQ(C_mgqry_retrve_l(e.ep(), -1, 0, w), 300);
  double d[6];
  // The count is in doubles here, so 6 of them ask for 12 words out of 10.
  EXPECT_EQ(C_mgqry_retrve(e.ep(), 6, 0, d), 300);
  int16_t half[2];
  ASSERT_EQ(C_mgqry_retrvp(e.ep(), 2, 1, half), 0);
  const int32_t v[2] = {0x00050007, 9};
  ASSERT_EQ(C_mgrpl_replce_l(e.ep(), 2, 8, v), 0);
  // Half words are counted from 1: data word 8 holds halves 17 and 18, as 2 * 8 + 1 = 17.
  ASSERT_EQ(C_mgqry_retrvp(e.ep(), 2, 17, half), 0);
  EXPECT_EQ(half[0], 7) << "low half first";
  EXPECT_EQ(half[1], 5);
  // Words 8 to 10 are asked for and the last is 9, so the whole write is refused, not cut short.
  EXPECT_EQ(C_mgrpl_replce_l(e.ep(), 3, 8, v), 300);
}

TEST_F(StoreElements, BadPointersAreRefusedAndNothingIsWritten) {
  int32_t m = open_model();
  El a = make_point(1, 1);
  El b = make_point(2, 2);
  int32_t st = -1;
  C_mgers_erasee(a.ep(), &st);
  ASSERT_EQ(st, 0);
  Snapshot before = snap(m);
  // In order: an erased element, a position inside a record, one behind the last record, another
  // model number, zeros, a negative position, and a large model number. Position -11 is chosen
  // because -11 - 1 is a multiple of 12, so a check of the alignment alone would let it pass.
  const int32_t bad[][2] = {{a.m, a.p}, {m, b.p + 1}, {m, b.p + 12}, {m + 1, 1}, {0, 0}, {m, -11}, {2000, 1}};
  for (const auto& e : bad) {
    SCOPED_TRACE(testing::Message() << e[0] << "," << e[1]);
    C_mgqry_ptrchk(e, &st);
    EXPECT_EQ(st, 150);
    C_mgers_erasee(e, &st);
    EXPECT_EQ(st, 150);
    EXPECT_EQ(C_mgrpl_chgwork(e, 5), 150);
    EXPECT_EQ(C_mgrpl_setshob(1, e), 150);
    const int32_t w = 1;
    EXPECT_EQ(C_mgrpl_replce_l(e, 1, 0, &w), 150);
    EXPECT_EQ(C_mgrpl_repadta(e, 1, 5040, 1, &w), 150);
    // The type query has no status to return; 0 is its answer for a bad pointer.
    EXPECT_EQ(C_mgqry_getgt(e), 0);
  }
  EXPECT_TRUE(snap(m) == before);
  expect_store_ok(m);
}

TEST_F(StoreElements, ModelFullGivesStatus100AndLeavesTheModel) {
  // Header limit of three records, data limit of 30 words.
  int32_t m = open_model(36, 30);
  make_point(0, 0);  // 6 words of data
  make_point(1, 1);
  Snapshot before = snap(m);
  int32_t st = -1;
  El big = make_doubles(2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0, &st);  // 12 + 20 words: over 30
  EXPECT_EQ(st, 100);
  EXPECT_EQ(big.p, 0);
  // The header still has room for a third record when the data area refuses, so a record taken
  // before the data check would have to be given back.
  EXPECT_TRUE(snap(m) == before);
  // The third point uses up the 36 header words but only 18 of the 30 data words, so the next
  // refusal comes from the header limit alone.
  make_point(2, 2);
  before = snap(m);
  El fourth = make_doubles(1, {3, 3}, 0, &st);
  EXPECT_EQ(st, 100);
  EXPECT_EQ(fourth.p, 0);
  int32_t room = -1;
  // The first argument asks for records and the second for data words: no record is left, yet 10
  // more data words still fit.
  C_mgqry_mfulck(1, 0, &room);
  EXPECT_EQ(room, 100);
  C_mgqry_mfulck(0, 10, &room);
  EXPECT_EQ(room, 0);
  expect_store_ok(m);
}

TEST_F(StoreElements, MemoryExhaustionAtEachGrowthLeavesTheModel) {
  int32_t m = open_model();
  // Fill the header area to its capacity, so the next record needs growth.
  int32_t st = 0;
  while (MODEL.w[4] + 12 <= 16384) make_doubles(1, {0, 0}, 0, &st);
  // The loop stops at 1365 records, which is 16380 words; one more would need 16392 of the 16384.
  ASSERT_EQ(st, 0);
  struct Case { const char* call; int32_t after; };
  const Case cases[] = {{"C_subcore_realloc", 0}, {"C_subcore_malloc", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    C_group_freechain();
    Snapshot before = snap(m);
    // The failure is set after the snapshot and cleared before the store check, so it can only
    // strike the creation between them.
    kq_inject_fail(c.call, c.after);
    El e = make_doubles(1, {5, 5}, 0, &st);
    EXPECT_EQ(st, 212);
    EXPECT_EQ(e.p, 0);
    EXPECT_TRUE(snap(m) == before);
    kq_inject_clear();
    expect_store_ok(m);
  }
  // The same creation now succeeds, so the failed attempts left nothing that blocks a later
  // growth.
  make_doubles(1, {5, 5}, 0, &st);
  EXPECT_EQ(st, 0);
  EXPECT_GT(MODEL.w[30], 16384);
  EXPECT_EQ(MODEL.w[30], kq_md_capacity(m, 0));
  EXPECT_EQ(MD4H.area, kq_md_area(m, 0)) << "base words follow the grown area";
  expect_store_ok(m);
}

TEST_F(StoreElements, ErasureReusesRecordsNewestFirstAndKeepsBlocksAsHoles) {
  int32_t m = open_model();
  El a = make_point(1, 1), b = make_line(0, 0, 1, 0), c = make_circle(0, 0, 1);
  int32_t st;
  C_mgers_erasee(b.ep(), &st);
  C_mgers_erasee(a.ep(), &st);
  EXPECT_EQ(MODEL.w[3], a.p);
  // The first word of an erased record holds the position of the record erased before it, so the
  // chain runs from a to b.
  EXPECT_EQ(kq_md4h(a.p), b.p);
  expect_store_ok(m);
  El d = make_point(4, 4);
  EXPECT_EQ(d.p, a.p);
  El e = make_point(5, 5);
  EXPECT_EQ(e.p, b.p);
  El f = make_point(6, 6);
  // The chain is empty after two reuses, so the record is added at the end: c is at 25 and f at
  // 37.
  EXPECT_EQ(f.p, c.p + 12);
  expect_store_ok(m);
}

TEST_F(StoreElements, ExpandingDataInsertsAppendsAndMakesSetBlocks) {
  int32_t m = open_model();
  El t = make_doubles(3004, {});
  El other = make_point(0, 0);
  const int32_t w[4] = {1, 2, 3, 4};
  int32_t result = -1;
  // Mode 2 adds words to data that may be empty, as here; mode 1 below opens zeroed words in front
  // of the given offset.
  ASSERT_EQ(C_mgcrt_expdata(2, t.ep(), 4, 0, &result), 0);
  EXPECT_EQ(result, 0);
  C_mgrpl_replce_l(t.ep(), 4, 0, w);
  ASSERT_EQ(C_mgcrt_expdata(1, t.ep(), 2, 2, &result), 0);
  int32_t got[6];
  C_mgqry_retrve_l(t.ep(), 6, 0, got);
  const int32_t want[6] = {1, 2, 0, 0, 3, 4};
  EXPECT_EQ(std::vector<int32_t>(got, got + 6), std::vector<int32_t>(want, want + 6));
  EXPECT_EQ(C_mgcrt_expdata(1, t.ep(), 1, 7, &result), 300);
  // Mode 3 makes a separate block and returns its index, which the element keeps as its set
  // pointer. 5 words plus the 2 leading ones give length 7, and a second such block for the same
  // element is refused with index 0.
  ASSERT_EQ(C_mgcrt_expdata(3, other.ep(), 5, 0, &result), 0);
  EXPECT_EQ(result, C_mgqry_getstptr(other.ep()));
  EXPECT_EQ(kq_md4d(result), 7);
  EXPECT_EQ(C_mgcrt_expdata(3, other.ep(), 5, 0, &result), 300);
  EXPECT_EQ(result, 0);
  expect_store_ok(m);
}

// Data words inserted at the start, inside and at the end of an element's data, the
// block grown in place when it is last and moved when it is not; what cannot be done
// (a bad offset or count, a dead element, a full data area) changes nothing.
TEST_F(StoreElements, InsertingDataWordsAnywhereOrNotAtAll) {
  int32_t m = open_model();
  const int32_t base[4] = {1, 2, 3, 4}, two[2] = {9, 8};
  auto with_words = [&]() {
    El e = make_doubles(3004, {});
    int32_t st = -1;
    // EXPECT is used because the lambda returns a value, and a gtest ASSERT needs a function that
    // returns void.
    EXPECT_EQ(C_mgcrt_expdata(2, e.ep(), 4, 0, &st), 0);
    C_mgrpl_replce_l(e.ep(), 4, 0, base);
    return e;
  };
  auto words_of = [](const El& e) {
    // The length is taken from the header rather than assumed, so the comparisons check the
    // element's length as well as its words.
    int32_t gt = 0, sgt = 0, show = 0, length = 0;
    C_mgqry_gethdr(e.ep(), &gt, &sgt, &show, &length);
    std::vector<int32_t> w(static_cast<size_t>(length));
    if (length > 0) C_mgqry_retrve_l(e.ep(), length, 0, w.data());
    return w;
  };
  const struct {
    int32_t offset;
    bool last;  // the element's block is the last of the data area
    std::vector<int32_t> want;
  } cases[] = {{0, false, {9, 8, 1, 2, 3, 4}}, {2, false, {1, 2, 9, 8, 3, 4}}, {4, false, {1, 2, 3, 4, 9, 8}},
               {2, true, {1, 2, 9, 8, 3, 4}}};
  for (const auto& c : cases) {
    El e = with_words();
    El behind = c.last ? El{} : make_point(5, 5);
    int32_t st = -1;
    EXPECT_EQ(C_mgrpl_insdat(e.ep(), 2, c.offset, two, &st), 0) << c.offset;
    EXPECT_EQ(st, 0);
    EXPECT_EQ(words_of(e), c.want) << c.offset << (c.last ? " last" : " moved");
    if (!c.last) {
      double p[2];
      C_mgqry_retrve(behind.ep(), 2, 0, p);
      EXPECT_EQ(p[0], 5) << "the block behind is untouched";
    }
    expect_store_ok(m);
  }
  // Two elements growing point by point in turn, as the section outline grows.
  El a = with_words(), b = with_words();
  std::vector<int32_t> want_a(base, base + 4), want_b = want_a;
  // Offset 4 + 4 * k is the end of a's data, so a is appended to. Offset 4 * k in b lies behind
  // its earlier insertions but before its four first words, which therefore stay last. Both end
  // with 1204 words. The null status pointer is allowed.
  for (int32_t k = 0; k < 300; ++k) {
    const int32_t pa[4] = {k, -k, 2 * k, 7}, pb[4] = {-k, k, 3, 3 * k};
    ASSERT_EQ(C_mgrpl_insdat(a.ep(), 4, 4 + 4 * k, pa, nullptr), 0);
    ASSERT_EQ(C_mgrpl_insdat(b.ep(), 4, 4 * k, pb, nullptr), 0);
    want_a.insert(want_a.end(), pa, pa + 4);
    want_b.insert(want_b.begin() + 4 * k, pb, pb + 4);
  }
  EXPECT_EQ(words_of(a), want_a);
  EXPECT_EQ(words_of(b), want_b);
  expect_store_ok(m);

  // Refusals and a full data area: nothing changes (in a model of its own, so that no
  // erased block left by the growth above lies next to the element).
  m = open_model();
  El e = with_words();
  make_point(1, 1);  // e's block is not the last
  El gone = make_point(2, 2);
  int32_t st = 0;
  C_mgers_erasee(gone.ep(), &st);
  const Snapshot before = snap(m);
  const struct {
    const char* what;
    const El* element;
    int32_t words, offset;
    const int32_t* data;
    int32_t status;
  } refused[] = {{"offset past the data", &e, 2, 5, two, 300}, {"negative offset", &e, 2, -1, two, 300},
                 {"negative count", &e, -1, 0, two, 300},       {"no data", &e, 2, 0, nullptr, 300},
                 {"an erased element", &gone, 2, 0, two, 150}};
  for (const auto& r : refused) {
    // Reset for each case, so that a status the call failed to write is not mistaken for the one
    // of the case before.
    st = -1;
    EXPECT_EQ(C_mgrpl_insdat(r.element->ep(), r.words, r.offset, r.data, &st), r.status) << r.what;
    EXPECT_EQ(st, r.status) << r.what;
    EXPECT_TRUE(snap(m) == before) << r.what;
  }
  const int32_t limit = MODEL.w[19];
  // With two words more the block needs 8, its 6 and the 2 new ones, and only 3 are left.
  MODEL.w[19] = MODEL.w[5] + 3;  // not room enough to move the block to the end
  EXPECT_EQ(C_mgrpl_insdat(e.ep(), 2, 4, two, &st), 100);
  EXPECT_EQ(st, 100);
  EXPECT_TRUE(snap(m) == before) << "a block that cannot move";
  MODEL.w[19] = limit;
  El last = make_line(0, 0, 3, 3);  // its block is made last (no erased block of its size)
  const Snapshot full = snap(m);
  // The last block grows in place and needs just the 2 new words, so a room of 1 is the largest
  // that still fails.
  MODEL.w[19] = MODEL.w[5] + 1;
  EXPECT_EQ(C_mgrpl_insdat(last.ep(), 2, 0, two, &st), 100);
  EXPECT_TRUE(snap(m) == full) << "the last block that cannot grow";
  MODEL.w[19] = limit;
  kq_inject_fail("C_mgrpl_insdat", 0);
  EXPECT_EQ(C_mgrpl_insdat(e.ep(), 2, 4, two, &st), 100);
  EXPECT_TRUE(snap(m) == full) << "a full model reported by injection";
  kq_inject_clear();
  EXPECT_EQ(words_of(e), std::vector<int32_t>(base, base + 4));
  expect_store_ok(m);
}

}  // namespace

// The link words that only the transfer reader and writer set or read: the set pointer,
// the previous and next links of a member chain, and a part header's contour element
// (data word 28). Each setter is read back by its query, refuses a bad pointer without
// writing, and leaves the model consistent once the links are given back.
TEST_F(StoreElements, LinkWordsAreSetReadBackAndRefusedForBadPointers) {
  int32_t m = open_model();
  El a = make_point(1, 2), b = make_point(3, 4);
  // These setters take the element first and the value second, the reverse of the bit setters.
  struct Link {
    const char* what;
    int32_t (*set)(const int32_t*, int32_t);
    int32_t (*get)(const int32_t*);
  };
  const Link links[] = {{"set pointer", C_mgrpl_chgstptr, C_mgqry_getstptr},
                        {"previous member", C_mgrpl_chgupptr, C_mgqry_getupptr},
                        {"next member", C_mgrpl_chgdwptr, C_mgqry_getdwptr}};
  for (const Link& l : links) {
    // The old link is kept to be put back: b is not really a set or chain member of a, and the
    // final store check has to find the links consistent.
    const int32_t was = l.get(a.ep());
    EXPECT_EQ(l.set(a.ep(), b.p), 0) << l.what;
    EXPECT_EQ(l.get(a.ep()), b.p) << l.what;
    EXPECT_EQ(l.get(b.ep()), 0) << l.what << ": the other element keeps its own";
    const Snapshot before = snap(m);
    // The position lies far beyond the used header words; the second bad pointer has a valid
    // position but model number 0.
    El bad{m, 999999};
    EXPECT_NE(l.set(bad.ep(), 5), 0) << l.what;
    El none{0, b.p};
    EXPECT_NE(l.set(none.ep(), 5), 0) << l.what;
    EXPECT_EQ(snap(m), before) << l.what << ": a refused change writes nothing";
    EXPECT_EQ(l.set(a.ep(), was), 0) << l.what;
    EXPECT_EQ(l.get(a.ep()), was) << l.what;
  }
  // A part header of 30 data words whose word 28 names the contour element.
  std::vector<double> words(15, 0.0);
  const int64_t contour = b.p;
  // The position is copied in as bits, not converted to a double. Double 14 covers words 28 and
  // 29, and the low word comes first on a little-endian machine.
  std::memcpy(&words[14], &contour, sizeof contour);  // words 28 and 29: b.p, 0
  El header = make_doubles(3410, words);
  ASSERT_NE(header.p, 0);
  EXPECT_EQ(C_meqry_gtcntptr(header.ep()), b.p);
  // Its 4 words are filled up to the container's 20, which still ends before word 28.
  El small = make_doubles(3410, {0.0, 0.0});
  EXPECT_EQ(C_meqry_gtcntptr(small.ep()), 0) << "a header too short to hold word 28";
  El bad{m, 999999};
  // A bad pointer gives the same 0 as a short header, so the caller cannot tell the two apart by
  // the result.
  EXPECT_EQ(C_meqry_gtcntptr(bad.ep()), 0);
  expect_store_ok(m);
}
