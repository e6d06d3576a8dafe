// A data block that grows takes in the one-word gaps behind it (what a direct writer's
// shrink by a word leaves, as the parts' header table does at every part erased) and the
// room the store left after them, before it moves to the end: its words stay, the data
// run stays whole, and a table that loses a word and gains one again stays where it is.
#include <numeric>
#include <string>
#include <vector>

#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class StoreBlockGrowth : public ModelTest {};

// A table element (the parts' header table type) of `words` data words 1, 2, 3, ...
El table(int32_t words) {
  std::vector<int32_t> data(static_cast<size_t>(words));
  std::iota(data.begin(), data.end(), 1);
  const int32_t t[8] = {3400, 0, 0, 0, 0, 0, 0, 0};
  El e;
  int32_t st = -1, scratch = 0;
  C_mgcrt_stoelm_l(t, words, data.data(), &scratch, e.ep(), &st);
  EXPECT_EQ(st, 0);
  return e;
}
std::vector<int32_t> words_of(const El& e) {
  const int32_t d = C_mgqry_getdtptr(e.ep());
  return std::vector<int32_t>(&kq_md4d(d + 2), &kq_md4d(d + 2) + kq_md4d(d) - 2);
}
// The direct shrink of the parts' header table: the length one word shorter, the word
// given up cleared (a one-word gap).
void shrink_by_hand(const El& e) {
  const int32_t d = C_mgqry_getdtptr(e.ep());
  const int32_t len = kq_md4d(d);
  kq_md_store(1, d + len - 1, 0);
  kq_md_store(1, d, len - 1);
}

TEST_F(StoreBlockGrowth, AGrowingBlockTakesInTheGapsAndRoomBehindIt) {
  struct Case {
    const char* what;
    bool room_behind;  // the table moved to the end once, so the store's room follows it
    int shrinks;       // words given up by hand
    int32_t grow;      // words appended afterwards
    bool in_place;     // the block keeps its data index
  };
  const Case cases[] = {
      {"one gap, one word, another block behind", false, 1, 1, true},
      {"three gaps, two words", false, 3, 2, true},
      {"one gap, two words, another block behind", false, 1, 2, false},
      {"one gap then the store's room, a word", true, 1, 1, true},
      {"one gap then the store's room, several words", true, 1, 6, true},
      {"one gap then the store's room, more than both", true, 1, 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_model_state();
    const int32_t m = open_model();
    El t = table(8);
    El after = table(3);
    if (c.room_behind) {
      ASSERT_EQ(C_mgcrt_expdata(1, t.ep(), 1, 8, nullptr), 0);  // moved to the end with room
      El last = table(2);  // a block after the room keeps the table from being last
      ASSERT_NE(last.p, 0);
    }
    std::vector<int32_t> want = words_of(t);
    for (int k = 0; k < c.shrinks; ++k) {
      shrink_by_hand(t);
      want.pop_back();
    }
    ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
    const int32_t d = C_mgqry_getdtptr(t.ep()), dend = MODEL.w[5];
    const std::vector<int32_t> neighbour = words_of(after);
    ASSERT_EQ(C_mgcrt_expdata(1, t.ep(), c.grow, static_cast<int32_t>(want.size()), nullptr), 0);
    want.insert(want.end(), static_cast<size_t>(c.grow), 0);
    EXPECT_EQ(words_of(t), want);
    EXPECT_EQ(words_of(after), neighbour);
    EXPECT_EQ(C_mgqry_getdtptr(t.ep()) == d, c.in_place);
    if (c.in_place) {
      EXPECT_EQ(MODEL.w[5], dend) << "the data end stays";
    }
    EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
  }
}

// The global refresh's pattern: a table that loses a slot by hand and gains one through
// the store, a thousand times, stays where it is and the data area does not grow.
TEST_F(StoreBlockGrowth, ATableLosingAndGainingAWordStaysWhereItIs) {
  const int32_t m = open_model();
  El t = table(50);
  El after = table(3);
  ASSERT_NE(after.p, 0);
  const int32_t d = C_mgqry_getdtptr(t.ep()), dend = MODEL.w[5];
  for (int k = 0; k < 1000; ++k) {
    shrink_by_hand(t);
    ASSERT_EQ(C_mgcrt_expdata(1, t.ep(), 1, 49, nullptr), 0);
    ASSERT_EQ(C_mgqry_getdtptr(t.ep()), d) << "cycle " << k;
  }
  EXPECT_EQ(MODEL.w[5], dend);
  EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
}

}  // namespace
