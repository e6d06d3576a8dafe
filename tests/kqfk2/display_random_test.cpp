// Random show and no-show programs run through the command against a plain table of
// show bits, and the sentence check of the pick erase with well-formed and broken
// sentence records.
#include <cmath>
#include <cstring>
#include <random>

#include "kq/kqset_services.h"
#include "tests/kqfk2/show_fixture.h"

using namespace kqtest;

namespace {

class DisplayRandom : public ShowErase {
 protected:
  void run() {
    EXPECT_EQ(C_fksh1_mainsh(), 1);
    EXPECT_EQ(GPCOM2.w[23], 0);
    expect_store_ok(m);
  }
};

TEST_F(DisplayRandom, ProgramsAgainstAPlainTable) {
  std::mt19937 rng(172);
  std::vector<El> es;
  for (int i = 0; i < 12; ++i) es.push_back(make_point(i, 0));
  El axis = make(2000, 0, {0, 0, 1, 0, 1});
  std::vector<int> shown_want(es.size(), 1);
  const int axis_shown = 1;  // axes are never reversed
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(step);
    const int op = static_cast<int>(rng() % 4);
    if (op == 0) {  // no-show of one element by pick
      const size_t i = rng() % es.size();
      menu(2, 1);
      pick(es[i]);
      fkey();
      run();
      shown_want[i] = 0;
    } else if (op == 1) {  // show: pick some blanked elements (a pick twice takes it back), yes
      std::vector<size_t> blanked;
      for (size_t i = 0; i < es.size(); ++i)
        if (shown_want[i] == 0) blanked.push_back(i);
      if (blanked.empty()) continue;
      menu(1, 1);
      std::vector<int> times(es.size(), 0);
      for (int k = 0; k < 3; ++k) {
        const size_t i = blanked[rng() % blanked.size()];
        pick(es[i]);
        ++times[i];
      }
      yes();
      fkey();
      run();
      for (size_t i = 0; i < es.size(); ++i)
        if (times[i] % 2 == 1) shown_want[i] = 1;
    } else if (op == 2) {  // show, left with the function key: the display stays reversed
      menu(1, 1);
      fkey();
      run();
      for (int& s : shown_want) s = 1 - s;
      // and reversed back by a second show left the same way
      menu(1, 1);
      fkey();
      run();
      for (int& s : shown_want) s = 1 - s;
    } else {  // show all
      menu(1, 1);
      yes();
      fkey();
      run();
      for (int& s : shown_want) s = 1;
    }
    for (size_t i = 0; i < es.size(); ++i) {
      EXPECT_EQ(shown(es[i]), shown_want[i]) << i;
      EXPECT_EQ(bright(es[i]), 0) << i;
    }
    EXPECT_EQ(shown(axis), axis_shown);
  }
}

// The sentence check: an element refused by the erase check whose owner set is named
// "SNT..." inside a set named "SENTENCE..." with a readable record 5200 is refused with
// message 69; a record whose length word is negative, beyond the room for it, or longer
// than the record gives the plain refusal 30.
TEST_F(DisplayRandom, SentenceRecords) {
  struct Case {
    const char* name;
    double k;
    int32_t words;  // words stored in the record
    int32_t message;
  };
  const Case cases[] = {
      {"one entry", 1, 6, 69},   {"no entry", 0, 2, 69},     {"negative length", -1, 6, 30},
      {"beyond the room", 1e9, 6, 30}, {"longer than stored", 3, 6, 30}, {"not a number", NAN, 6, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    El e = make_point(0, 0);
    C_merpl_setersb(1, e.ep());
    int32_t st = 0, scratch = 0;
    El snt, sentence;
    C_mecrt_makset(3012, 0, 0, &scratch, snt.ep(), &st);
    C_mecrt_makset(3012, 0, 0, &scratch, sentence.ep(), &st);
    char name[21];
    std::snprintf(name, sizeof name, "%-20s", "SNT01");
    C_merpl_putnam(snt.ep(), name);
    std::snprintf(name, sizeof name, "%-20s", "SENTENCE");
    C_merpl_putnam(sentence.ep(), name);
    C_merpl_addmem(snt.ep(), 1, 256, e.ep(), &st);
    ASSERT_EQ(st, 0);
    C_merpl_addmem(sentence.ep(), 1, 256, snt.ep(), &st);
    ASSERT_EQ(st, 0);
    std::vector<int32_t> rec(static_cast<size_t>(c.words), 7);
    std::memcpy(rec.data(), &c.k, sizeof c.k);
    ASSERT_EQ(C_mgrpl_repadta(sentence.ep(), 1, 5200, c.words, rec.data()), 0);
    kq_trace_clear();
    menu(3, 1);
    pick(e);
    fkey();
    run();
    char want[32];
    std::snprintf(want, sizeof want, "current/%d [", c.message);
    EXPECT_TRUE(traced(want));
    EXPECT_TRUE(live(e));
    C_mgers_erasee(snt.ep(), &st);
    C_mgers_erasee(sentence.ep(), &st);
    C_merpl_setersb(0, e.ep());
    C_mgers_erasee(e.ep(), &st);
  }
}

}  // namespace
