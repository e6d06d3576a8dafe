// Element pointer inspection: keyed and picked pointers, the dump window's header lines,
// stepping through the members of a compound element, the chain step and the pointers
// that are refused.
#include <gtest/gtest.h>

#include "tests/kqfk2/analysis_fixture.h"

namespace kqtest {
namespace {

// The last change of list (w, o) in the trace emptied it.
bool emptied_last(int32_t w, int32_t o) {
  const std::string clear = "pop list-clear " + std::to_string(w) + "/" + std::to_string(o);
  // The trailing space keeps an add to list 110/10 from being taken for one to 110/1.
  const std::string add = "pop list-add " + std::to_string(w) + "/" + std::to_string(o) + " ";
  // Positions start at -1, so a list that was never touched compares -1 with -1 and does not count
  // as emptied; a clear must be present and come after the last add.
  int last_clear = -1, last_add = -1, i = 0;
  for (const std::string& l : kq::trace::lines()) {
    if (l.rfind(clear, 0) == 0) last_clear = i;
    if (l.rfind(add, 0) == 0) last_add = i;
    ++i;
  }
  return last_clear > last_add;
}

// A missing object gives an empty vector, the same answer as an empty list. The check after the
// window has closed relies on this.
std::vector<std::string> lines_of(int32_t w, int32_t o) {
  const kq::pop::Object* obj = object(w, o);
  return obj == nullptr ? std::vector<std::string>{} : obj->lines;
}

TEST_F(AnalysisTest, KeyedPointerShowsTheHeaderLines) {
  ASSERT_EQ(m, 1);
  make_point(0, 0);
  make_point(1, 1);
  El line = make_line(0, 0, 3, 4);
  // The keyed text below names 25 literally, so the elements made before the line must keep giving
  // it that pointer. A changed creation order or element size shows up here first.
  ASSERT_EQ(line.p, 25);
  // Two numbers are model and element; other tests key a single number, which is looked up in the
  // current model.
  key("1 25");
  yes();
  end_key();
  EXPECT_EQ(C_fkan1_anptr(), KQ_ATTN_FKEY);
  // The inserts are model, element and component; an element shown by itself repeats its own
  // pointer in the third place.
  EXPECT_EQ(message_inserts(99), (std::vector<std::string>{"1|25|25"}));
  const auto l = lines_of(110, 1);
  EXPECT_EQ(l.size(), 0u) << "window closed at the end";
  EXPECT_EQ(trace_count("pop list-add 110/1 1.1 \" GT    = 2\""), 1);
  int32_t header[20] = {}, length = 0;
  C_mgqry_rtrvhd(line.ep(), header, &length);
  EXPECT_EQ(trace_count("pop list-add 110/1 21.1 \" LENGTH= " + std::to_string(length) + "\""), 1);
  // Twenty header words and the length line make 21.
  EXPECT_EQ(trace_count("pop list-add 110/1 "), 21);
  EXPECT_EQ(trace_count("pop list-clear 110/5"), 1) << "no members: the member list emptied";
}

TEST_F(AnalysisTest, APickOfTheOwnerWithItsComponentShowsThatMember) {
  El ann = make_doubles(3018, {0, 0}, 4);
  std::vector<El> parts;
  for (int i = 0; i < 2; ++i) parts.push_back(inside(ann, [&] { return make_line(0, i, 5, i); }));
  kq_attention a = attn(KQ_ATTN_PICK);
  // The attention is filled by hand so that it names the owner as the element and the second line
  // as the component.
  a.model = ann.m;
  a.element = ann.p;
  a.component = parts[1].p;
  push(a);
  end_key();
  C_fkan1_anptr();
  EXPECT_EQ(message_inserts(99), (std::vector<std::string>{"1|" + std::to_string(ann.p) + "|" + std::to_string(parts[1].p)}));
}

TEST_F(AnalysisTest, MembersOfACompoundAreSteppedAndChosenByNumber) {
  El ann = make_doubles(3018, {0, 0}, 4);
  std::vector<El> parts;
  for (int i = 0; i < 3; ++i) parts.push_back(inside(ann, [&] { return make_line(0, i, 5, i); }));
  // The runner is a lambda without captures, so it can only reach a static vector; clearing it
  // keeps entries of an earlier run out.
  static std::vector<std::string> numbers;
  numbers.clear();
  kq_attn_set_runner([](const char*) {
    const kq::pop::Object* f = object(110, 6);
    numbers.push_back(f == nullptr ? "-" : f->keyin);
  });
  // Queues a run attention whose runner notes the text of field 110/6 at that moment, so each call
  // samples the member number after the events queued before it.
  auto record = [] {
    kq_attention run = attn(KQ_ATTN_RUN);
    push(run);
  };
  pick(parts[2]);
  yes();
  record();
  popup_event(110, 3, 0);  // next after the last member
  record();
  popup_event(110, 6, 10, 0, "7");  // no member 7 of 3: unchanged
  record();
  popup_event(110, 4, 0);  // previous before the first
  record();
  end_key();
  C_fkan1_anptr();
  // The runner is global and would go on recording in later tests.
  kq_attn_set_runner(nullptr);
  EXPECT_EQ(numbers, (std::vector<std::string>{"3", "1", "1", "3"}))
      << "the picked third member; next wraps to 1; 7 of 3 ignored; previous wraps to 3";
  EXPECT_EQ(message_inserts(99).front(), "1|" + std::to_string(ann.p) + "|" + std::to_string(parts[2].p));
  EXPECT_EQ(trace_count("pop label 110/9 \"MAX: 3\""), 1);
}

TEST_F(AnalysisTest, ChainStepsToTheNextAnalysableElement) {
  El a = make_line(0, 0, 1, 0);
  make_doubles(3011, {0});  // a set: passed over by the chain
  El c = make_circle(0, 0, 1);
  key(std::to_string(a.p));
  yes();
  popup_event(110, 8, 0);  // forward: the circle
  popup_event(110, 8, 0);  // forward from the last: nothing
  end_key();
  C_fkan1_anptr();
  // Exactly two messages: the second forward step finds no element and so adds none.
  EXPECT_EQ(message_inserts(99),
            (std::vector<std::string>{"1|" + std::to_string(a.p) + "|" + std::to_string(a.p),
                                      "1|" + std::to_string(c.p) + "|" + std::to_string(c.p)}));
  EXPECT_TRUE(emptied_last(110, 1)) << "the step that found nothing empties the window";
  EXPECT_EQ(C_mltmi_mistrv(2), 1) << "traversal push left by the chain step";
}

TEST_F(AnalysisTest, ChainStepEnds) {
  El a = make_line(0, 0, 1, 0);
  El b = make_point(3, 3);
  El gone = make_point(4, 4);
  int32_t st = 0;
  C_mgers_erasee(gone.ep(), &st);
  struct Case {
    int32_t direction, from;
    int32_t result, found;
  };
  // Direction 1 steps back and 2 steps forward: 1 from b finds a, 2 from a finds b. Result 1
  // covers both ends, an erased start and a direction that is neither. Forward from b ends because
  // the only later element has been erased.
  for (Case c : {Case{1, b.p, 0, a.p}, Case{2, a.p, 0, b.p}, Case{1, a.p, 1, 0}, Case{2, b.p, 1, 0},
                 Case{2, gone.p, 1, 0}, Case{3, a.p, 1, 0}}) {
    // Holds model, element and component; a successful step leaves the found element in the third
    // word.
    int32_t record[3] = {m, c.from, c.from};
    EXPECT_EQ(C_fkan1_anchain(c.direction, record), c.result) << c.direction << " from " << c.from;
    if (c.result == 0) {
      EXPECT_EQ(record[2], c.found);
    }
    EXPECT_EQ(C_mltmi_mistrv(2), 1) << "traversal push left";
  }
}

TEST_F(AnalysisTest, BadPointersAreRefused) {
  El a = make_line(0, 0, 1, 0);
  El gone = make_point(5, 5);
  int32_t st = 0;
  C_mgers_erasee(gone.ep(), &st);
  const std::vector<std::string> keys = {"0 1",  "1001 1", "-13", "1 9997", std::to_string(gone.p),
                                         "1 14", "2 1",    "abc"};
  for (const std::string& k : keys) {
    kq_dialogue_reset();
    // A good element is shown first, so that the window has lines for the refused key to empty. It
    // also accounts for the single message 99; the refused key must not add a second.
    key(std::to_string(a.p));
    yes();
    key(k);
    end_key();
    C_fkan1_anptr();
    EXPECT_EQ(count_of(messages(), 169), 1) << k;
    EXPECT_EQ(message_inserts(99).size(), 1u) << k;
    EXPECT_TRUE(emptied_last(110, 1)) << k << ": window not emptied";
  }
}

TEST_F(AnalysisTest, YesKeyWaitsForAnElement) {
  yes();
  end_key();
  C_fkan1_anptr();
  EXPECT_EQ(trace_count("pop make 110"), 0);
  // With nothing picked or keyed yet, the yes key is dropped by the dialogue and no window is
  // made.
  EXPECT_EQ(trace_count("attn 4 skipped"), 1);
}

}  // namespace
}  // namespace kqtest
