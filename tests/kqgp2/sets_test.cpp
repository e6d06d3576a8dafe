// Named sets through the set commands, driven by queued attentions: the set key-in and
// message tables, set information, set start with its marks (the set, its protection
// under "USERP", the refused names, nothing drawn, resuming, marks of another view),
// add set at the maximum, the relation test on fixtures and on random hierarchies
// beside a plain reachability, the mark walk beside a plain record of what was drawn,
// paging, the group step, set query, the set list window, modify set and the nested-set
// steps, model full at every creation, erase protection and set numbers after a
// deletion. kq_store_check runs after every change.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>

#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqsets.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/trace.h"
#include "src/kqgp2/fkgp3/sets.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

std::string padded(const std::string& s, size_t n = 20) {
  std::string t = s.substr(0, n);
  t.resize(n, ' ');
  return t;
}

void push(kq_attention a) { kq_attn_push(&a); }
void keyin(const std::string& text) {
  kq_attention a{};
  a.kind = KQ_ATTN_KEYIN;
  std::snprintf(a.text, sizeof a.text, "%s", text.c_str());
  push(a);
}
void yes() {
  kq_attention a{};
  a.kind = KQ_ATTN_YES;
  push(a);
}
void pick(const El& e) {
  kq_attention a{};
  a.kind = KQ_ATTN_PICK;
  a.model = e.m;
  a.element = e.p;
  push(a);
}
void menu(int32_t item, int32_t field, int32_t in_menu) {
  kq_attention a{};
  a.kind = KQ_ATTN_MENU;
  a.number = item;
  a.object = field;
  a.menu = in_menu;
  push(a);
}
void end_key() {
  kq_attention a{};
  a.kind = KQ_ATTN_FKEY;
  push(a);
}
void popup(int32_t w, int32_t o, int32_t detail, int32_t line = 0) {
  kq_attention a{};
  a.kind = KQ_ATTN_POPUP;
  a.number = w;
  a.object = o;
  a.detail = detail;
  a.line = line;
  push(a);
}

// Messages shown since the trace was cleared, as "N" or "N [insert]".
std::vector<int32_t> messages() {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < kq_trace_count(); ++i) {
    const char* l = kq_trace_line(i);
    const char* at = std::strstr(l, "current/");
    if (at != nullptr && std::strstr(l, "clear") == nullptr) out.push_back(std::atoi(at + 8));
  }
  return out;
}
bool shown(int32_t number) {
  auto m = messages();
  return std::find(m.begin(), m.end(), number) != m.end();
}
int32_t count_of(int32_t number) {
  auto m = messages();
  return static_cast<int32_t>(std::count(m.begin(), m.end(), number));
}
bool traced(const std::string& text) { return kq_trace_find(text.c_str(), 0) >= 0; }

class SetsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    kq_pop_load(KQ_SOURCE_DIR "/share/dlg");
    kq_dialogue_reset();
    std::memset(&GPCOM, 0, sizeof GPCOM);
    std::memcpy(GPCOM.aplnam, "USER    ", 8);
    std::memset(&MRKDT, 0, sizeof MRKDT);
    KQPF2.w[25] = 1;
    kq_sgldbl_set_setmx(32767);
    model_ = open_model();
    MD.active = model_;
    C_mgoper_activd(0, nullptr);
  }
  void TearDown() override {
    kq_dialogue_reset();
    ModelTest::TearDown();
  }

  // A named set with a name, a number and members (plain elements or sets).
  El make_set(const std::string& name, std::vector<El> members, int32_t sub = 0, int32_t number = -1) {
    El s;
    int32_t st = -1, scratch = 0;
    C_mecrt_makset(3012, sub, 8, &scratch, s.ep(), &st);
    EXPECT_EQ(st, 0);
    std::string n = padded(name);
    C_merpl_putnam(s.ep(), n.c_str());
    C_mgrpl_chghls(s.ep(), number > 0 ? number : kq::sets::new_set_number());
    for (El& m : members) {
      C_merpl_addmem(s.ep(), 1, 0, m.ep(), &st);
      EXPECT_EQ(st, 0);
    }
    return s;
  }
  std::string name_of(const El& s) {
    char n[21] = {0};
    C_meqry_getnam(s.ep(), n);
    return std::string(n, 20);
  }
  std::vector<El> members_of(const El& s) {
    std::vector<El> out;
    int32_t n = kq::sets::members(s.ep());
    for (int32_t i = 1; i < n; ++i) {  // after member 0
      El m;
      kq::sets::member(s.ep(), i, m.ep());
      out.push_back(m);
    }
    return out;
  }
  std::vector<El> named_sets() {
    std::vector<El> out;
    El prev, next;
    while (C_mgqry_nxtelm(3012, prev.ep(), next.ep()) == 0 && next.p != 0) {
      out.push_back(next);
      prev = next;
    }
    return out;
  }
  bool live(const El& e) { return kq::sets::live(e.ep()); }
  int32_t model_ = 0;
};

El make_annotation(std::vector<El>* components) {
  El a = make_doubles(3018, {0, 0});
  int32_t target[2] = {a.m, a.p};
  C_mecrt_ststoelm(target);
  components->push_back(make_point(1, 1));
  components->push_back(make_line(0, 0, 1, 0));
  int32_t top[2] = {a.m, 0};
  C_mecrt_ststoelm(top);
  return a;
}

}  // namespace

// ---- key-in, message, information ----

TEST_F(SetsTest, SetKeyinReadsNumbersAndNames) {
  struct Case {
    std::string text;
    int32_t status, number;
  } cases[] = {
      {"@12", 1, 12}, {"  @12", 1, 12}, {"@", 2, 0}, {"@1a", 2, 0}, {"x@12", 2, 0},
      {"@1234567890", 1, 0},      // ten digits name no set (never a wrapped number)
      {"@99999999999999999", 1, 0},
      {"@100000", 1, 0},          // beyond any set number
      {"", 2, 0},                 // nothing typed: the blank name
      {"ABCDEFGHIJKLMNOPQRSTU", 0, 0},  // 21 bytes: unusable
  };
  for (const Case& c : cases) {
    keyin(c.text);
    int32_t rec[4];
    DLM_attn_attn(0x04, rec);
    int32_t number = -1, status = -1;
    char name[20];
    C_fkgp3_setkin(&number, name, &status);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
    if (c.status == 2) {
      EXPECT_EQ(std::string(name, 20), padded(c.text)) << c.text;
    }
  }
  // A Shift-JIS text whose 20th byte is a lead byte is never cut in two.
  std::string sjis = std::string(19, 'A') + "\x82\xa0";
  keyin(sjis);
  int32_t rec[4];
  DLM_attn_attn(0x04, rec);
  int32_t number = 0, status = -1;
  char name[20];
  C_fkgp3_setkin(&number, name, &status);
  EXPECT_EQ(status, 0);
  std::string whole = std::string(18, 'A') + "\x82\xa0";  // 20 bytes, whole characters
  keyin(whole);
  DLM_attn_attn(0x04, rec);
  C_fkgp3_setkin(&number, name, &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(std::string(name, 20), whole);
}

TEST_F(SetsTest, SetMessageAndInformation) {
  El a = make_point(0, 0), b = make_point(1, 0), c = make_point(2, 0);
  El inner = make_set("IN", {make_point(3, 3)});
  El s = make_set("ABC", {a, b, c, inner}, 0, 12);
  char name[20];
  int32_t par = -1, plain = -1, nested = -1, notset = -1;
  C_fkgp3_stinfo(s.ep(), name, &par, &plain, &nested, &notset);
  EXPECT_EQ(kq::sets::members(s.ep()), 5);
  EXPECT_EQ(plain, 3);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(par, 0);
  EXPECT_EQ(notset, 0);
  EXPECT_EQ(std::string(name, 20), padded("ABC"));
  C_fkgp3_stinfo(a.ep(), name, &par, &plain, &nested, &notset);
  EXPECT_EQ(notset, 1);
  EXPECT_EQ(plain, 0);

  kq_trace_clear();
  C_fkgp3_setmsg(84, s.ep(), padded("ABC").c_str());
  EXPECT_TRUE(traced("current/84 [" + padded("00012 ABC", 26) + "]"));
  // Numbers five digits cannot show give a placeholder, nothing outside the digits.
  C_mgrpl_chghls(s.ep(), -5);
  C_fkgp3_setmsg(84, s.ep(), padded("ABC").c_str());
  EXPECT_TRUE(traced("current/84 [????? ABC"));
  expect_store_ok(model_);
}

// ---- set start ----

TEST_F(SetsTest, SetStartMakesOneSetOfWhatWasDrawnAfterTheMarks) {
  El before = make_line(0, 0, 5, 5);
  yes();  // application name kept: marks placed
  int32_t kind = 0;
  C_fkgp3_sstart(&kind);  // then the queue is empty: the end key
  EXPECT_EQ(GPCOM.mrkflg, 1);
  const int32_t types[7] = {991, 992, 993, 999, 1999, 2999, 3999};
  for (int k = 0; k < 7; ++k) {
    El m{MRKDT.mark[k][0], MRKDT.mark[k][1]};
    EXPECT_EQ(C_mgqry_getgt(m.ep()), types[k]);
  }
  EXPECT_EQ(C_fkgp3_qrystart(), 1);
  El line = make_line(0, 0, 10, 0);
  El circle = make_circle(5, 5, 2);
  std::vector<El> components;
  El annot = make_annotation(&components);
  expect_store_ok(model_);

  kq_trace_clear();
  keyin("PUMP");
  C_fkgp3_sstart(&kind);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0], 94);  // resumed at the name step
  EXPECT_TRUE(shown(84));
  EXPECT_TRUE(shown(85));
  EXPECT_EQ(GPCOM.mrkflg, 0);
  EXPECT_EQ(MRKDT.mark[0][1], 0);
  auto sets = named_sets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(name_of(sets[0]), padded("PUMP"));
  auto m = members_of(sets[0]);
  std::set<int32_t> got;
  for (El& e : m) got.insert(e.p);
  EXPECT_EQ(got, (std::set<int32_t>{line.p, circle.p, annot.p}));
  EXPECT_EQ(C_mgqry_gethls(sets[0].ep()), 1);
  EXPECT_EQ(GPCOM.setinf[0], 3);
  EXPECT_EQ(C_mgqry_getersb(sets[0].ep()), 0);
  (void)before;
  expect_store_ok(model_);
}

TEST_F(SetsTest, UserpProtectsTheSetItsMemberZeroAndItsMembers) {
  keyin("userp");
  int32_t kind = 0;
  C_fkgp3_sstart(&kind);
  EXPECT_EQ(std::string(GPCOM.aplnam, 8), "USERP   ");
  El a = make_point(1, 2), b = make_line(0, 0, 1, 1);
  yes();  // a blank name
  C_fkgp3_sstart(&kind);
  auto sets = named_sets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(C_mgqry_getsgt(sets[0].ep()), 1);
  El zero;
  kq::sets::member(sets[0].ep(), 0, zero.ep());
  EXPECT_EQ(C_mgqry_getgt(zero.ep()), 3013);
  for (const El& e : {sets[0], zero, a, b}) EXPECT_EQ(C_mgqry_getersb(e.ep()), 1);
  // The store refuses to empty or delete a protected set; the delete step leaves it.
  EXPECT_EQ(C_meers_setdel(sets[0].ep()), 2);
  EXPECT_EQ(C_meers_delset(sets[0].ep()), 2);
  EXPECT_EQ(C_meers_delsdt(sets[0].ep(), 5, 0), 2);
  EXPECT_EQ(members_of(sets[0]).size(), 2u);
  GPCOM.setptr[0] = sets[0].m;
  GPCOM.setptr[1] = sets[0].p;
  kq::sets::current_info();
  yes();
  end_key();
  C_fkgp3_sdlset(&kind);
  EXPECT_TRUE(live(sets[0]));
  expect_store_ok(model_);
}

TEST_F(SetsTest, RefusedNamesAndNothingDrawn) {
  make_set("TAKEN", {make_point(9, 9)});
  yes();
  int32_t kind = 0;
  C_fkgp3_sstart(&kind);
  kq_trace_clear();
  yes();  // nothing drawn since the marks
  C_fkgp3_sstart(&kind);
  EXPECT_TRUE(shown(29));
  EXPECT_EQ(GPCOM.mrkflg, 1);
  EXPECT_NE(MRKDT.mark[0][1], 0);

  El p = make_point(4, 4);
  kq_trace_clear();
  keyin("*[Z[D$@[");    // the reserved text: asked again without a message
  keyin("AB*[Z[D$@[C");  // held inside: the same
  keyin("A@B");          // 8
  keyin("TAKEN");        // 98
  keyin("*[Z[D$@");      // seven characters: never asked again silently (its at sign: 8)
  keyin(std::string(21, 'N'));  // 21 bytes: unusable, 8, nothing cut
  keyin("*[Z[D$X");      // seven characters without the at sign: accepted
  C_fkgp3_sstart(&kind);
  EXPECT_EQ(count_of(94), 7);
  EXPECT_EQ(count_of(8), 3);
  EXPECT_EQ(count_of(98), 1);
  auto sets = named_sets();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(name_of(sets[1]), padded("*[Z[D$X"));
  EXPECT_EQ(members_of(sets[1]).size(), 1u);
  EXPECT_EQ(members_of(sets[1])[0].p, p.p);
  expect_store_ok(model_);
}

TEST_F(SetsTest, MarksOfAnotherViewAreDeletedFirst) {
  El view = make_doubles(3005, {});
  C_mgoper_activv(view.ep());
  yes();
  int32_t kind = 0;
  C_fkgp3_sstart(&kind);
  El old_mark{MRKDT.mark[0][0], MRKDT.mark[0][1]};
  ASSERT_TRUE(live(old_mark));
  C_mgoper_activd(0, nullptr);  // the top level: another context
  EXPECT_EQ(C_fkgp3_qrystart(), 0);
  kq_trace_clear();
  end_key();
  C_fkgp3_sstart(&kind);
  EXPECT_TRUE(shown(93));
  EXPECT_FALSE(live(old_mark));
  EXPECT_EQ(GPCOM.mrkflg, 0);
  expect_store_ok(model_);
}

TEST_F(SetsTest, ModelFullLeavesNoMarksAndNoHalfMadeSet) {
  // Placing the marks: the third cannot be stored.
  MODEL.w[18] = MODEL.w[4] + 2 * 12;
  yes();
  int32_t kind = 0;
  C_fkgp3_sstart(&kind);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(MRKDT.mark[k][1], 0);
  EXPECT_EQ(GPCOM.mrkflg, 0);
  int32_t prev[2] = {model_, 0}, next[2];
  C_meqry_stnexte(nullptr);
  int32_t live_count = 0;
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    ++live_count;
    prev[0] = next[0];
    prev[1] = next[1];
  }
  EXPECT_EQ(live_count, 0);
  MODEL.w[18] = kLimit;
  expect_store_ok(model_);

  // Making, naming, filling the set, in set start and in add set.
  for (const char* call : {"C_mecrt_makset", "C_merpl_putnam", "C_merpl_addmem"}) {
    for (bool add_set : {false, true}) {
      kq_dialogue_reset();
      El a = make_point(1, 1), b = make_point(2, 2);
      if (add_set) {
        C_group_addtmp(a.ep());
        C_group_addtmp(b.ep());
      } else {
        yes();
        C_fkgp3_sstart(&kind);
        a = make_point(1, 1);
        b = make_point(2, 2);
      }
      kq_inject_fail(call, std::strcmp(call, "C_merpl_addmem") == 0 ? 1 : 0);
      if (add_set) yes();  // application name
      keyin("HALF");
      if (add_set) C_fkgp3_sadset(&kind);
      else C_fkgp3_sstart(&kind);
      kq_inject_clear();
      EXPECT_TRUE(named_sets().empty()) << call << (add_set ? " add set" : " set start");
      EXPECT_EQ(GPCOM.setptr[1], 0);
      EXPECT_EQ(GPCOM.mrkflg, 0);
      expect_store_ok(model_);
      C_group_cltmplst();
    }
  }
}

// ---- add set ----

TEST_F(SetsTest, AddSetAtTheMaximumLessOneMakesTheSetAndLeaves) {
  make_set("A", {make_point(0, 0)});
  make_set("B", {make_point(1, 0)});
  kq_sgldbl_set_setmx(3);
  El p = make_point(5, 5), q = make_point(6, 6);
  yes();     // application name
  pick(p);   // state 3: first pick
  pick(q);
  keyin("NEW");
  keyin("NEVER");  // not reached: the command left
  int32_t kind = 0;
  C_fkgp3_sadset(&kind);
  EXPECT_EQ(kind, 5);
  auto sets = named_sets();
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(name_of(sets[2]), padded("NEW"));
  auto m = members_of(sets[2]);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].p, p.p);
  EXPECT_EQ(m[1].p, q.p);
  EXPECT_EQ(kq_attn_pending(), 1);
  // At the maximum itself add set leaves at once.
  kq_attn_clear();
  C_fkgp3_sadset(&kind);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(named_sets().size(), 3u);
  expect_store_ok(model_);
}

TEST_F(SetsTest, SetNumbersAreNotGivenTwiceAfterADeletion) {
  El s1 = make_set("S1", {make_point(0, 0)});
  make_set("S2", {make_point(1, 0)});
  make_set("S3", {make_point(2, 0)});
  EXPECT_EQ(kq::sets::delete_set(s1.ep()), 0);
  El p = make_point(7, 7);
  C_group_addtmp(p.ep());
  yes();
  keyin("S4");
  int32_t kind = 0;
  C_fkgp3_sadset(&kind);
  auto sets = named_sets();
  ASSERT_EQ(sets.size(), 3u);
  // The new set (it may take the deleted one's record) has number 4.
  std::vector<int32_t> numbers;
  for (const El& s : sets) numbers.push_back(C_mgqry_gethls(s.ep()));
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int32_t>{2, 3, 4}));
  int32_t count = 0;
  C_meqry_setchk(3, nullptr, &count);
  EXPECT_EQ(count, 3);
  expect_store_ok(model_);
}

// ---- the relation test ----

TEST_F(SetsTest, RelationTestOnFixtures) {
  El b = make_set("B", {make_point(0, 0)});
  El a = make_set("A", {b});
  El c = make_set("C", {make_point(1, 1)});
  El d = make_set("D", {make_point(2, 2)});
  make_set("P", {c, d});  // C and D share a parent
  El lone = make_set("L", {make_point(3, 3)});
  // Chains of nine and ten sets: eight and nine levels below their tops.
  std::vector<El> chain{make_set("K0", {make_point(4, 4)})};
  for (int i = 1; i < 10; ++i) chain.push_back(make_set("K" + std::to_string(i), {chain.back()}));
  std::vector<El> chain9{make_set("J0", {make_point(4, 4)})};
  for (int i = 1; i < 9; ++i) chain9.push_back(make_set("J" + std::to_string(i), {chain9.back()}));
  struct Case {
    El s1, s2;
    int32_t error, depth;
  } cases[] = {
      {a, b, 1, 0}, {b, a, 1, 0}, {a, a, 1, 0}, {c, d, 1, 0},
      {lone, a, 0, 2}, {lone, b, 0, 2}, {a, lone, 0, 1},
      {lone, chain.back(), 2, 10}, {lone, chain[0], 2, 10}, {lone, chain9.back(), 0, 9},
  };
  for (const Case& k : cases) {
    int32_t s1[2] = {k.s1.m, k.s1.p}, s2[2] = {k.s2.m, k.s2.p};
    int32_t depth = -1, error = -1;
    C_fkgp3_setrez(s1, s2, &depth, &error);
    EXPECT_EQ(error, k.error) << k.s1.p << " " << k.s2.p;
    if (k.error != 1) {
      EXPECT_EQ(depth, k.depth) << k.s1.p << " " << k.s2.p;
    }
    EXPECT_TRUE(s1[0] == k.s1.m && s1[1] == k.s1.p && s2[0] == k.s2.m && s2[1] == k.s2.p);
  }
}

namespace {
// A plain oracle of the relation and the combined depth over an explicit hierarchy.
struct Hierarchy {
  std::map<int32_t, std::vector<int32_t>> children, parents;
  std::set<int32_t> desc(int32_t s) const {
    std::set<int32_t> out;
    std::function<void(int32_t)> go = [&](int32_t x) {
      auto it = children.find(x);
      if (it == children.end()) return;
      for (int32_t c : it->second)
        if (out.insert(c).second) go(c);
    };
    go(s);
    return out;
  }
  std::set<int32_t> anc(int32_t s) const {
    std::set<int32_t> out;
    std::function<void(int32_t)> go = [&](int32_t x) {
      auto it = parents.find(x);
      if (it == parents.end()) return;
      for (int32_t p : it->second)
        if (out.insert(p).second) go(p);
    };
    go(s);
    return out;
  }
  int32_t height(int32_t s) const {  // longest path down
    int32_t h = 0;
    auto it = children.find(s);
    if (it != children.end())
      for (int32_t c : it->second) h = std::max(h, 1 + height(c));
    return h;
  }
  int32_t up(int32_t s) const {  // longest path up
    int32_t h = 0;
    auto it = parents.find(s);
    if (it != parents.end())
      for (int32_t p : it->second) h = std::max(h, 1 + up(p));
    return h;
  }
  bool one_way(int32_t a, int32_t b) const {
    std::set<int32_t> da = desc(a);
    if (da.count(b)) return true;
    for (int32_t m : da) {  // b directly holds a set of a's tree
      auto it = parents.find(m);
      if (it != parents.end() && std::count(it->second.begin(), it->second.end(), b)) return true;
    }
    for (int32_t p : anc(a))
      if (p == b || desc(p).count(b)) return true;
    return false;
  }
  bool related(int32_t a, int32_t b) const { return a == b || one_way(a, b) || one_way(b, a); }
};
}  // namespace

TEST_F(SetsTest, RelationTestAgreesWithAPlainReachabilityOnRandomHierarchies) {
  std::mt19937 rng(33);
  for (int round = 0; round < 40; ++round) {
    reset_model_state();
    model_ = open_model();
    MD.active = model_;
    std::vector<El> sets;
    Hierarchy h;
    const int n = 3 + static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i) sets.push_back(make_set("R" + std::to_string(i), {make_point(i, 0)}));
    for (int k = 0; k < n + 2; ++k) {
      int i = static_cast<int>(rng() % n), j = static_cast<int>(rng() % n);
      const int32_t pi = sets[i].p, pj = sets[j].p;
      if (i == j || h.desc(pj).count(pi) || std::count(h.children[pi].begin(), h.children[pi].end(), pj)) continue;
      int32_t st = -1;
      C_merpl_addmem(sets[i].ep(), 1, 0, sets[j].ep(), &st);
      ASSERT_EQ(st, 0);
      h.children[sets[i].p].push_back(sets[j].p);
      h.parents[sets[j].p].push_back(sets[i].p);
    }
    expect_store_ok(model_);
    for (const El& a : sets) {
      for (const El& b : sets) {
        int32_t s1[2] = {a.m, a.p}, s2[2] = {b.m, b.p}, depth = -1, error = -1;
        int32_t keep[2] = {GPCOM.setptr[0], GPCOM.setptr[1]};
        C_fkgp3_setrez(s1, s2, &depth, &error);
        EXPECT_EQ(error == 1, h.related(a.p, b.p)) << "round " << round << " " << a.p << " " << b.p;
        if (error != 1) {
          EXPECT_EQ(depth, h.up(b.p) + h.height(b.p) + 1);
        }
        EXPECT_TRUE(s1[1] == a.p && s2[1] == b.p && GPCOM.setptr[1] == keep[1]);
      }
    }
  }
}

// ---- the mark walk ----

TEST_F(SetsTest, MarkWalkGivesEachNewElementOnceInItsClass) {
  std::mt19937 rng(7);
  auto draw_one = [&]() -> El {
    switch (rng() % 5) {
      case 0: return make_point(rng() % 100, 1);
      case 1: return make_line(0, 0, 1 + rng() % 50, 3);
      case 2: return make_circle(1, 1, 1 + rng() % 9);
      case 3: return make_doubles(1000, {0, 0, 0, 0});
      default: return make_doubles(15, {0, 0, 0, 0});
    }
  };
  auto cls = [](int32_t gt) {
    if (gt <= 3) return gt;
    if (gt < 1000) return 4;
    if (gt < 2000) return 5;
    return gt < 3000 ? 6 : 7;
  };
  for (int round = 0; round < 25; ++round) {
    reset_model_state();
    model_ = open_model();
    MD.active = model_;
    std::memset(&MRKDT, 0, sizeof MRKDT);
    std::vector<El> old;
    for (int i = 0; i < 30; ++i) old.push_back(draw_one());
    for (int i = 0; i < 10; ++i) {  // erased records wait for reuse
      El& e = old[rng() % old.size()];
      int32_t st = 0;
      C_mgers_erasee(e.ep(), &st);
    }
    int32_t st = -1;
    C_fkgp3_mrkmdl(0, &st);
    ASSERT_EQ(st, 0);
    std::set<int32_t> drawn;
    for (int i = 0; i < 40; ++i) {
      if (rng() % 4 == 0 && !drawn.empty()) {  // erase one of the new ones again
        auto it = drawn.begin();
        std::advance(it, rng() % drawn.size());
        El e{model_, *it};
        C_mgers_erasee(e.ep(), &st);
        drawn.erase(it);
      } else {
        drawn.insert(draw_one().p);
      }
    }
    expect_store_ok(model_);
    std::vector<El> walked;
    int32_t cur[2] = {0, 0}, next[2];
    for (C_fkgp3_nxtmrk(cur, next); next[1] != 0 && walked.size() < 1000; C_fkgp3_nxtmrk(cur, next)) {
      walked.push_back(El{next[0], next[1]});
      cur[0] = next[0];
      cur[1] = next[1];
    }
    std::set<int32_t> got;
    int32_t last_class = 0;
    for (El& e : walked) {
      EXPECT_TRUE(got.insert(e.p).second) << "twice: " << e.p;
      int32_t c = cls(C_mgqry_getgt(e.ep()));
      EXPECT_GE(c, last_class);
      last_class = c;
    }
    EXPECT_EQ(got, drawn) << "round " << round;
  }
}

// ---- set show ----

TEST_F(SetsTest, PagingWrapsAndStepsOverReservedKinds) {
  El a = make_set("A", {make_point(0, 0)}, 0);
  El r = make_set("R", {make_point(1, 0)}, 25);
  El b = make_set("B", {make_point(2, 0)}, 1);
  El x = make_set("X", {make_point(3, 0)}, 150);
  El c = make_set("C", {make_point(4, 0)}, 0);
  auto at = [&](const El& s) { return GPCOM.setptr[1] == s.p; };
  auto put = [&](const El& s) {
    GPCOM.setptr[0] = s.m;
    GPCOM.setptr[1] = s.p;
  };
  GPCOM.pgall = 1;
  put(a);
  std::vector<int32_t> seen;
  for (int i = 0; i < 5; ++i) {
    C_fkgp3_spage2(2, 1);
    seen.push_back(GPCOM.setptr[1]);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{r.p, b.p, c.p, a.p, r.p}));  // X never
  put(a);
  C_fkgp3_spage2(2, 2);  // backward from the first: the last
  EXPECT_TRUE(at(c));
  GPCOM.pgall = 0;
  put(a);
  C_fkgp3_spage2(2, 1);
  EXPECT_TRUE(at(b));  // R skipped
  // Keying in X's name in set show makes it current all the same.
  put(a);
  kq_trace_clear();
  keyin("X");
  end_key();
  int32_t kind = 0;
  C_fkgp3_sshow(&kind);
  EXPECT_EQ(kind, 6);
  EXPECT_TRUE(at(x));
  // Only reserved-kind sets: paging from a step leaves no current set.
  for (const El& s : {a, b, c}) kq::sets::delete_set(s.ep());
  put(r);
  GPCOM.pgall = 0;
  C_fkgp3_spage(2, 1);
  EXPECT_EQ(GPCOM.setptr[1], 0);
  expect_store_ok(model_);
}

TEST_F(SetsTest, GroupStepFlattensThreeLevels) {
  El p1 = make_point(0, 0), p2 = make_point(1, 0), p3 = make_point(2, 0), p4 = make_point(3, 0);
  El inner = make_set("IN", {p3, p4});
  El mid = make_set("MID", {p2, inner});
  El top = make_set("TOP", {p1, mid});
  GPCOM.setptr[0] = top.m;
  GPCOM.setptr[1] = top.p;
  yes();
  int32_t kind = 0;
  C_fkgp3_sgroup(&kind);
  EXPECT_EQ(kind, 4);
  std::set<int32_t> group;
  int32_t prev[2] = {0, 0}, next[2];
  while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
    group.insert(next[1]);
    EXPECT_NE(C_mgqry_getgt(next), 3012);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  EXPECT_EQ(group, (std::set<int32_t>{p1.p, p2.p, p3.p, p4.p}));
}

TEST_F(SetsTest, RenameRefusesItsOwnNameAndYesBlanksIt) {
  El s = make_set("OLD", {make_point(0, 0)});
  GPCOM.setptr[0] = s.m;
  GPCOM.setptr[1] = s.p;
  kq::sets::current_info();
  kq_trace_clear();
  keyin("OLD");
  yes();
  int32_t kind = 0;
  C_fkgp3_sname(&kind);
  EXPECT_EQ(count_of(98), 1);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(name_of(s), padded(""));
  kq_inject_fail("C_merpl_putnam", 0);
  keyin("NEW");
  C_fkgp3_sname(&kind);
  EXPECT_EQ(name_of(s), padded(""));  // model full: the old name stays
}

// ---- set query and the list window ----

TEST_F(SetsTest, QueryWalksTheSetsOfAPickedElement) {
  El e = make_point(0, 0), other = make_point(1, 1);
  El s1 = make_set("S1", {e}), s2 = make_set("S2", {e}), s3 = make_set("S3", {e});
  make_set("BIG", {other}, 120);
  pick(e);
  yes();
  yes();
  yes();
  pick(other);  // only a set of sub type 120: 87
  end_key();
  kq_trace_clear();
  int32_t kind = 0;
  C_fkgp3_squery(&kind);
  EXPECT_EQ(kind, 6);
  EXPECT_EQ(count_of(86), 1);
  EXPECT_EQ(count_of(87), 1);
  EXPECT_EQ(GPCOM.setptr[1], s3.p);
  (void)s1;
  (void)s2;
}

TEST_F(SetsTest, SetListWindowHighlightsOnlyTheLastChosenSet) {
  El s1 = make_set("ONE", {make_point(0, 0)}), s2 = make_set("TWO", {make_point(1, 1)});
  make_set("HIDDEN", {make_point(2, 2)}, 150);
  popup(42, 3, 13, 1);
  popup(42, 3, 13, 2);
  popup(42, 2, 10);
  int32_t kind = C_fkgp3_qrylist();
  EXPECT_EQ(kind, 10);
  EXPECT_EQ(DLM_pop_QryWindowOpen(42), 0);
  EXPECT_EQ(C_mgqry_getbrtb(s1.ep()), 0);
  EXPECT_EQ(C_mgqry_getbrtb(s2.ep()), 0);  // taken off at the close
  EXPECT_TRUE(traced("pop list-add 42/3 2 \"2\""));
  EXPECT_FALSE(traced("HIDDEN"));
  // While open, only the second is highlighted: looked at when the end key is delivered.
  kq_dialogue_reset();
  popup(42, 3, 13, 1);
  popup(42, 3, 13, 2);
  end_key();
  static El g_s1, g_s2;
  static int32_t g_bright1, g_bright2;
  g_s1 = s1;
  g_s2 = s2;
  g_bright1 = g_bright2 = -1;
  kq_attn_set_observer([](const kq_attention* a) {
    if (a->kind == KQ_ATTN_FKEY) {
      g_bright1 = C_mgqry_getbrtb(g_s1.ep());
      g_bright2 = C_mgqry_getbrtb(g_s2.ep());
    }
  });
  kind = C_fkgp3_qrylist();
  kq_attn_set_observer(nullptr);
  EXPECT_EQ(kind, 6);
  EXPECT_EQ(g_bright1, 0);
  EXPECT_EQ(g_bright2, 1);
  EXPECT_EQ(C_mgqry_getbrtb(s2.ep()), 0);  // taken off when the window is left
  // A model without named sets opens an empty window; no memory changes nothing.
  for (const El& s : {s1, s2}) kq::sets::delete_set(s.ep());
  kq_dialogue_reset();
  popup(42, 2, 10);
  EXPECT_EQ(C_fkgp3_qrylist(), 10);
  kq_dialogue_reset();
  kq_inject_fail("C_subcore_malloc", 0);
  yes();
  EXPECT_EQ(C_fkgp3_qrylist(), 4);
  EXPECT_FALSE(traced("pop make 42"));
  expect_store_ok(model_);
}

// ---- membership editing ----

TEST_F(SetsTest, ModifySetAsksBeforeTheLastMemberGoesAndDeletesOnYes) {
  El only = make_point(0, 0), extra = make_point(1, 1);
  El s = make_set("S", {only});
  El t = make_set("T", {make_point(2, 2)});
  GPCOM.setptr[0] = s.m;
  GPCOM.setptr[1] = s.p;
  kq::sets::current_info();
  kq_trace_clear();
  pick(extra);  // added
  pick(extra);  // taken out again
  pick(only);   // the only member: 68
  yes();
  int32_t kind = 0;
  C_fkgp3_smdset(&kind);
  EXPECT_EQ(count_of(68), 1);
  EXPECT_FALSE(live(s));
  EXPECT_EQ(GPCOM.setptr[1], t.p);
  expect_store_ok(model_);
}

TEST_F(SetsTest, AddNestedRefusesRelatedSetsAndEndsWhenNoneIsLeft) {
  El a = make_set("A", {make_point(0, 0)});
  make_set("B", {a});  // B holds A
  GPCOM.setptr[0] = a.m;
  GPCOM.setptr[1] = a.p;
  kq::sets::current_info();
  kq_trace_clear();
  int32_t kind = 0;
  C_fkgp3_sadnst(&kind);  // every other set is related: 23 at once
  EXPECT_EQ(count_of(23), 1);
  EXPECT_FALSE(shown(167));
  El c = make_set("C", {make_point(1, 1)});
  kq_trace_clear();
  keyin("B");  // related: 24
  yes();       // nests C; then none is left: 23
  C_fkgp3_sadnst(&kind);
  EXPECT_EQ(count_of(24), 1);
  EXPECT_EQ(count_of(23), 1);
  auto m = members_of(a);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].p, c.p);
  // Nine generations of parents above the current set: no nesting at all.
  std::vector<El> chain{make_set("G0", {make_point(5, 5)})};
  for (int i = 1; i <= 9; ++i) chain.push_back(make_set("G" + std::to_string(i), {chain.back()}));
  make_set("FREE", {make_point(6, 6)});
  GPCOM.setptr[0] = chain[0].m;
  GPCOM.setptr[1] = chain[0].p;
  kq::sets::current_info();
  kq_trace_clear();
  C_fkgp3_sadnst(&kind);
  EXPECT_EQ(count_of(23), 1);
  EXPECT_FALSE(shown(167));
  // Deleting the only nested set of a set with plain members ends with 26.
  GPCOM.setptr[0] = a.m;
  GPCOM.setptr[1] = a.p;
  kq::sets::current_info();
  kq_trace_clear();
  yes();
  C_fkgp3_sdlnst(&kind);
  EXPECT_EQ(count_of(26), 1);
  EXPECT_EQ(members_of(a).size(), 1u);
  expect_store_ok(model_);
}

// ---- the sub-command ----

TEST_F(SetsTest, SubCommandMakesTheFirstSetCurrentAndLeavesOnAnotherMenu) {
  El hidden = make_set("H", {make_point(0, 0)}, 150);
  El s = make_set("S", {make_point(1, 1)});
  menu(4, 1, 1);  // an item of the group menu
  int32_t kind = C_fkgp3_sets();
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(GPCOM.setptr[1], s.p);
  (void)hidden;
  // With marks in this context item 2 runs at once.
  yes();
  C_fkgp3_sstart(&kind);
  kq_trace_clear();
  end_key();
  kind = C_fkgp3_sets();
  EXPECT_EQ(kind, 6);
  EXPECT_TRUE(shown(94));
}

TEST_F(SetsTest, PicksOfErasedOrForeignElementsChangeNothing) {
  El mine = make_point(1, 1);
  El gone = make_point(0, 0);
  int32_t st = 0;
  C_mgers_erasee(gone.ep(), &st);
  const int32_t other = open_model();
  El foreign = make_point(5, 5);
  C_mltmi_micrnt(model_);
  yes();
  pick(gone);
  pick(foreign);
  end_key();
  int32_t kind = 0;
  C_fkgp3_sadset(&kind);
  EXPECT_EQ(kind, 6);
  EXPECT_TRUE(named_sets().empty());
  EXPECT_EQ(GPCOM2.w[16], 0);
  El s = make_set("S", {mine});
  GPCOM.setptr[0] = s.m;
  GPCOM.setptr[1] = s.p;
  kq::sets::current_info();
  pick(gone);
  pick(foreign);
  yes();
  C_fkgp3_smdset(&kind);
  ASSERT_EQ(members_of(s).size(), 1u);
  EXPECT_EQ(members_of(s)[0].p, mine.p);
  expect_store_ok(model_);
  expect_store_ok(other);
}

TEST_F(SetsTest, SubCommandGreysWhatCannotRun) {
  // No current set: query and show greyed; at the maximum: start and add set greyed.
  menu(4, 1, 5);  // show: greyed, the pick never arrives
  int32_t kind = C_fkgp3_sets();
  EXPECT_EQ(kind, 6);
  EXPECT_EQ(kq_menu_item_enabled(5, 1, 1), 1);  // all enabled again at the end
  EXPECT_TRUE(traced("menu grey 5 field 1 item 4"));
  EXPECT_FALSE(shown(97));
  make_set("S", {make_point(0, 0)});
  kq_sgldbl_set_setmx(1);
  kq_trace_clear();
  menu(3, 1, 5);
  kind = C_fkgp3_sets();
  EXPECT_TRUE(traced("menu grey 5 field 1 item 3"));
  EXPECT_FALSE(shown(93));
}

TEST_F(SetsTest, ModifySetKeepsAProtectedSetWhenItsLastMemberWouldGo) {
  El only = make_point(0, 0);
  El s = make_set("P", {only}, 1);
  C_merpl_setersb(1, s.ep());
  GPCOM.setptr[0] = s.m;
  GPCOM.setptr[1] = s.p;
  kq::sets::current_info();
  kq_trace_clear();
  pick(only);
  yes();  // "delete the set?" yes: refused for a protected set
  end_key();
  int32_t kind = 0;
  C_fkgp3_smdset(&kind);
  EXPECT_EQ(count_of(68), 1);
  EXPECT_TRUE(live(s));
  EXPECT_EQ(GPCOM.setptr[1], s.p);
  EXPECT_EQ(members_of(s).size(), 1u);
  expect_store_ok(model_);
}
