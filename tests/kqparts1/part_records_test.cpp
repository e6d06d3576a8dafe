// Part kinds, classes and pointer checks, and the attribute records of part headers,
// on real part elements and headers of a store model.
#include <cstring>
#include <string>

#include "kq/kqparts_core.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

class PartRecords : public ModelTest {
 protected:
  // A part header of the kind and the part element that places it.
  std::pair<El, El> part(int32_t kind, int32_t element_kind = -1) {
    El h = make_doubles(kPartHeaderType, std::vector<double>(16, 0.0), kind);
    std::vector<int32_t> words(12, 0);
    // Word 11, the last of the twelve, holds the header's position. C_parts_ckpaptr hands this
    // value back as other[1], so the header has to be stored before the element.
    words[11] = h.p;
    El e;
    int32_t st = -1, scratch = 0;
    auto t = typerec(kPartElementType, element_kind < 0 ? kind : element_kind);
    C_mgcrt_stoelm_l(t.data(), 12, words.data(), &scratch, e.ep(), &st);
    EXPECT_EQ(st, 0);
    return {h, e};
  }
  std::string text(const char* p, std::size_t n) { return std::string(p, n); }
};

TEST_F(PartRecords, KindsClassesAndLinks) {
  const int32_t m = open_model();
  struct Case {
    int32_t kind, klass;
  };
  for (Case c : {Case{10, 1}, Case{20, 1}, Case{11, 2}, Case{21, 2}, Case{30, 3}}) {
    SCOPED_TRACE(c.kind);
    auto [h, e] = part(c.kind);
    int32_t k = -1;
    EXPECT_EQ(C_parts_ckphkind(h.ep(), &k), 0);
    EXPECT_EQ(k, c.kind);
    // Reset to -1, since the kind left by the header check would otherwise hide an element check
    // that returns 0 without writing.
    k = -1;
    EXPECT_EQ(C_parts_ckpakind(e.ep(), &k), 0);
    EXPECT_EQ(k, c.kind);
    EXPECT_EQ(C_parts_ckphclas(h.ep()), c.klass);
    EXPECT_EQ(C_parts_ckpaclas(e.ep()), c.klass);
    int32_t other[2] = {-1, -1};
    EXPECT_EQ(C_parts_ckpaptr(e.ep(), other), 0);
    EXPECT_EQ(other[0], m);
    EXPECT_EQ(other[1], h.p);
    // The helper writes only the link from element to header. This call goes the other way, and
    // other[1] changes from the header's position to the element's.
    EXPECT_EQ(C_parts_ckphptr(h.ep(), other), 0);
    EXPECT_EQ(other[1], e.p);
    // each check refuses the other element type
    EXPECT_EQ(C_parts_ckphptr(e.ep(), other), kNotPartHeader);
    EXPECT_EQ(C_parts_ckpaptr(h.ep(), other), kNotPartElement);
  }
  // sub type 12 is no kind: 21 and class 0, kind left untouched
  auto [h12, e12] = part(12);
  int32_t k = 77;
  EXPECT_EQ(C_parts_ckpakind(e12.ep(), &k), kNotPartElement);
  EXPECT_EQ(k, 77);
  EXPECT_EQ(C_parts_ckpaclas(e12.ep()), 0);
  // On a refusal the two kind checks treat the output differently: 77 survived the element check
  // above, while the header check sets it to 0 before it returns.
  EXPECT_EQ(C_parts_ckphkind(h12.ep(), &k), kNotPartHeader);
  EXPECT_EQ(k, 0);
  // A line is a live element of another type, so the answer is kNotPartElement and not
  // kBadPointer.
  El line = make_line(0, 0, 1, 1);
  EXPECT_EQ(C_parts_ckpakind(line.ep(), &k), kNotPartElement);
  expect_store_ok(m);
}

TEST_F(PartRecords, BadPointersGiveOneBeforeTheTypeIsRead) {
  const int32_t m = open_model();
  auto [h, e] = part(10);
  El gone = part(10).second;
  int32_t st = -1;
  C_mgers_erasee(gone.ep(), &st);
  ASSERT_EQ(st, 0);
  // In order: a position one past the element's start, the large position 12001, a wrong model
  // number, all zeros, a negative position, and the element erased above.
  const int32_t cases[][2] = {{m, e.p + 1}, {m, 12 * 1000 + 1}, {m + 7, e.p}, {0, 0}, {m, -11}, {m, gone.p}};
  for (const auto& p : cases) {
    SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
    int32_t k = 55;
    EXPECT_EQ(C_parts_ckphkind(p, &k), kBadPointer);
    EXPECT_EQ(k, 0) << "the header check clears the kind first";
    // Set again because the header check has just cleared it; only a fresh 55 can show that the
    // element check leaves the value alone.
    k = 55;
    EXPECT_EQ(C_parts_ckpakind(p, &k), kBadPointer);
    EXPECT_EQ(k, 55);
    // The class calls return no status, so a bad pointer gives the same 0 as an element whose sub
    // type is no kind.
    EXPECT_EQ(C_parts_ckphclas(p), 0);
    int32_t out[2] = {9, 9};
    EXPECT_EQ(C_parts_ckpaptr(p, out), kBadPointer);
    EXPECT_EQ(out[0], 9);
    PartsPartId id;
    EXPECT_EQ(C_parts_gtpartid(3, p, &id), kBadPointer);
  }
  // The pointer has to be refused before anything is written through the second argument, which is
  // null here as well.
  EXPECT_EQ(C_parts_ckpakind(nullptr, nullptr), kBadPointer);
}

TEST_F(PartRecords, PartIdZValueLibraryNameAndReferenceIndex) {
  const int32_t m = open_model();
  // The setters further down write only to parts of the active model and answer kBadPointer for
  // others.
  MD.active = m;
  auto [h, e] = part(10);
  auto [rh, re] = part(30);
  PartsPartId id;
  // nothing stored yet: the missing codes, outputs as preset
  EXPECT_EQ(C_parts_gtpartid(3, e.ep(), &id), kNoPartId);
  // Twenty characters from number run on into sub: 16 of the number and 4 of the sub number. The
  // comparison relies on the two fields lying next to each other.
  EXPECT_EQ(text(id.number, 20), std::string(20, ' '));
  EXPECT_EQ(id.number_length, 16);
  EXPECT_EQ(id.sub_length, 4);
  EXPECT_EQ(C_parts_gtpartid(4, e.ep(), &id), kBadArgument);
  double z = 5;
  EXPECT_EQ(C_parts_gtzvalue(e.ep(), &z), kNoZValue);
  EXPECT_EQ(z, 0.0);
  char lib[8] = {'x'};
  // A missing name clears the buffer to zero bytes, not to blanks as the part id does; the 'x'
  // preset shows that the clearing takes place.
  EXPECT_EQ(C_parts_gtlibnam(e.ep(), lib), kNoLibraryName);
  EXPECT_EQ(std::string(lib, 8), std::string(8, '\0'));
  PartsRefIndex ri;
  EXPECT_EQ(C_parts_gtrefidx(e.ep(), &ri), kNoReferenceIndex) << "not a reference part";
  EXPECT_EQ(C_parts_gtrefidx(re.ep(), &ri), kNoReferenceIndex);

  // a part id written as a 5-word record of 20 characters
  const char rec[21] = "ABC             S1  ";
  // Five words are the 20 characters of rec without its terminating zero. The record goes on the
  // header, yet the reads below pass the part element, so they have to follow its link.
  ASSERT_EQ(C_mgrpl_repadta(h.ep(), 1, kRecPartId, 5, reinterpret_cast<const int32_t*>(rec)), 0);
  EXPECT_EQ(C_parts_gtpartid(3, e.ep(), &id), 0);
  EXPECT_EQ(text(id.number, 20), std::string(rec, 20));
  // Selector 3 fetched both fields; 2 fetches the sub number alone and blanks the "ABC" still in
  // number from the call before.
  EXPECT_EQ(C_parts_gtpartid(2, e.ep(), &id), 0);
  EXPECT_EQ(text(id.number, 16), std::string(16, ' ')) << "only the sub number";
  EXPECT_EQ(text(id.sub, 4), "S1  ");

  EXPECT_EQ(C_parts_stzvalue(e.ep(), 2.5), 0);
  EXPECT_EQ(C_parts_gtzvalue(e.ep(), &z), 0);
  EXPECT_EQ(z, 2.5);
  EXPECT_EQ(C_parts_stlibnam(e.ep(), "LIBRARY1"), 0);
  EXPECT_EQ(C_parts_gtlibnam(e.ep(), lib), 0);
  EXPECT_EQ(text(lib, 8), "LIBRARY1");

  // a reference part answers 41 and 32 without a read, even with records present
  ASSERT_EQ(C_mgrpl_repadta(rh.ep(), 1, kRecPartId, 5, reinterpret_cast<const int32_t*>(rec)), 0);
  EXPECT_EQ(C_parts_gtpartid(3, re.ep(), &id), kNoPartId);
  EXPECT_EQ(text(id.number, 20), std::string(20, ' '));
  EXPECT_EQ(C_parts_gtzvalue(re.ep(), &z), kNoZValue);

  // reference index: group of 4 right before the user reads back with length 4
  PartsRefIndex in{};
  std::memcpy(in.group, "GRPX", 4);
  std::memcpy(in.user, "USR", 3);
  std::memcpy(in.drawing, "DRAWING-1", 9);
  in.group_length = 9;  // more than 4 counts as 4
  in.user_length = 3;
  EXPECT_EQ(C_parts_strefidx(re.ep(), in), 0);
  int32_t words[13], len = 0;
  ASSERT_EQ(C_mgqry_retadta(rh.ep(), 13, 1, kRecReferenceIndex, &len, words), 0);
  EXPECT_EQ(len, 13);
  EXPECT_EQ(C_parts_gtrefidx(re.ep(), &ri), 0);
  EXPECT_EQ(ri.group_length, 4);
  EXPECT_EQ(ri.user_length, 3);
  EXPECT_EQ(text(ri.group, 4), "GRPX");
  // The explicit length 6 keeps the three zero bytes in the expected string; without it the string
  // would end after "USR".
  EXPECT_EQ(text(ri.user, 6), std::string("USR\0\0\0", 6));
  EXPECT_EQ(text(ri.drawing, 9), "DRAWING-1");
  expect_store_ok(m);
}

TEST_F(PartRecords, SettersOutsideTheActiveModelAndFailedWrites) {
  const int32_t a = open_model();
  auto [h, e] = part(10);
  const int32_t b = open_model();
  // The part lies in model a while b is active. Its pointer is valid, but the setters still answer
  // kBadPointer and must leave no record behind.
  MD.active = b;
  int32_t len = 0, words[2];
  EXPECT_EQ(C_parts_stzvalue(e.ep(), 1.0), kBadPointer);
  EXPECT_EQ(C_parts_stlibnam(e.ep(), "LIB     "), kBadPointer);
  EXPECT_NE(C_mgqry_retadta(h.ep(), 2, 1, kRecZ, &len, words), 0) << "nothing written";
  EXPECT_NE(C_mgqry_retadta(h.ep(), 2, 1, kRecLibraryName, &len, words), 0);
  // back in the active model: a full model refuses the second write, the first stays
  C_mltmi_micrnt(a);
  MD.active = a;
  EXPECT_EQ(C_parts_stzvalue(e.ep(), 3.0), 0);
  MODEL.w[19] = MODEL.w[5];  // the data area can take nothing more
  EXPECT_EQ(C_parts_stlibnam(e.ep(), "LIB     "), kModelFull);
  double z = 0;
  EXPECT_EQ(C_parts_gtzvalue(e.ep(), &z), 0);
  EXPECT_EQ(z, 3.0);
  char lib[8];
  EXPECT_EQ(C_parts_gtlibnam(e.ep(), lib), kNoLibraryName);
  // The lowered limit is undone before the store check, so that the check does not meet the
  // shortage forced above.
  MODEL.w[19] = kLimit;
  expect_store_ok(a);
}

TEST(PartRecordLayout, DescriptionWordsClampTheFieldCount) {
  PartsDescription d{};
  // The size is 66 words plus 2 for each field, with the count held to 0..20: 7 gives 66 + 14 =
  // 80, 21 counts as 20 and gives 106, and -3 counts as 0.
  for (auto [count, words] : {std::pair{0, 66}, {20, 106}, {7, 80}, {21, 106}, {-3, 66}, {32767, 106}}) {
    d.count = static_cast<int16_t>(count);
    EXPECT_EQ(kq_parts_desc_words(d), words) << count;
    // The largest answer, 106 words or 424 bytes, has to fit in the structure, or a copy of that
    // many words would run past its end.
    EXPECT_LE(kq_parts_desc_words(d) * 4, static_cast<int32_t>(sizeof d));
  }
}

}  // namespace
