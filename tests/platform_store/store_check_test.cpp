// The checker's verdicts on damaged areas: each damage a direct writer could leave in the
// block words, the data run or behind the index gives its own message, naming the record
// or the data index; the tolerated states (an attribute list whose control word was
// cleared, a one-word gap) pass.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// Runs a table of damages against the store checker. Each case builds the same small model afresh,
// confirms that it passes, writes one damage straight into the record or data area, and runs the
// checker again. The verdict and the exact message must both match, so a case also fails when the
// damage is caught under another reason.
class StoreCheck : public ModelTest {};

// Handles to what each case builds: two lines, a view with a point in it, and an attribute on line
// a.
struct Model {
  El a, b, view, member, att;
};

TEST_F(StoreCheck, DamagedBlockWordsAndBoxesGiveTheirMessages) {
  struct Case {
    const char* what;
    std::function<void(const Model&)> damage;
    std::function<std::string(const Model&)> reason;  // "" : the model passes
  };
  const auto data = [](const El& e) { return C_mgqry_getdtptr(e.ep()); };
  const auto at = [](const char* text, int32_t n) { return std::string(text) + std::to_string(n); };
  // Record word 7 holds the data index d; word d of the data area holds the block's length and d +
  // 1 its control word, which names the owning record.
  const std::vector<Case> cases = {
      {"untouched", [](const Model&) {}, [](const Model&) { return std::string(); }},
      {"data index inside its block",
       [&](const Model& m) { kq_md4h(m.a.p + 7) = data(m.a) + 1; },
       [&](const Model& m) { return at("block index not a block start, record ", m.a.p); }},
      {"data index past the data end",
       [&](const Model& m) { kq_md4h(m.b.p + 7) = MODEL.w[5] + 5; },
       [&](const Model& m) { return at("block index not a block start, record ", m.b.p); }},
      {"another record's block",
       [&](const Model& m) { kq_md4h(m.b.p + 7) = data(m.a); },
       [&](const Model& m) { return at("block owner differs, record ", m.b.p); }},
      {"a block's control word naming another record",
       [&](const Model& m) { kq_md4d(data(m.a) + 1) = m.b.p; },
       [&](const Model& m) { return at("block owner differs, record ", m.a.p); }},
      {"one block named twice by its record",
       [&](const Model& m) { kq_md4h(m.a.p + 9) = data(m.a); },
       [&](const Model& m) { return at("block shared, index ", data(m.a)); }},
      {"a block length running past the data end",
       [&](const Model& m) { kq_md4d(data(m.b)) = MODEL.w[5]; },
       [&](const Model& m) { return at("bad block length at data index ", data(m.b)); }},
      {"an attribute list cleared by its control word, its entry erased in place",
       [&](const Model& m) {
         // The list's index is read before its entry is erased; i + 1 is then the control word to
         // clear.
         const int32_t i = C_mgqry_getatptr(m.a.ep());
         kq_md_erase(m.att.p);
         kq_md4d(i + 1) = 0;
       },
       [](const Model&) { return std::string(); }},
      {"a line's data written behind the index",
       [&](const Model& m) {
         // Past the two leading words each double takes two, so + 4 reaches the third double.
         // Length and control word stay intact, leaving only the box to disagree.
         double c = 7;
         std::memcpy(&kq_md4d(data(m.a) + 2 + 4), &c, sizeof c);
       },
       [](const Model&) { return std::string("index files an element under another box"); }},
      {"a member whose owner's data index is not a block start",
       [&](const Model& m) { kq_md4h(m.view.p + 7) = data(m.view) + 3; },
       [&](const Model& m) { return at("block index not a block start, record ", m.view.p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_model_state();
    const int32_t model = open_model();
    Model m;
    m.a = make_line(0, 0, 4, 0);
    m.b = make_line(0, 1, 4, 1);
    m.view = make_doubles(3005, {0, 0, 1, 0, 1});
    // The view is the store target only while the point is made, so the point becomes its member.
    C_mecrt_ststoelm(m.view.ep());
    m.member = make_point(2, 2);
    const El top{model, 0};
    C_mecrt_ststoelm(top.ep());
    int32_t st = -1;
    ASSERT_EQ(C_mecrt_makatt(m.a.ep(), 5, "A", 1, 0, m.att.ep(), &st), 0);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(kq_store_check(model), 0) << kq_store_check_reason();
    c.damage(m);
    // Built after the damage; the cases that report a data index leave record word 7 alone, so it
    // still reads true.
    const std::string want = c.reason(m);
    EXPECT_EQ(kq_store_check(model), want.empty() ? 0 : 1);
    // After a pass the reason must be empty too.
    EXPECT_EQ(std::string(kq_store_check_reason()), want);
  }
}

}  // namespace
