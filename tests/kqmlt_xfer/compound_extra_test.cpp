// Compound elements written and read one at a time through the buffer's compound calls,
// and the width and hidden-line records that follow an element: what the reader hands
// to the style and parts libraries, and how their failures come back.
#include "tests/kqmlt_xfer/xfer_fixture.h"

namespace xfer {
namespace {

class CompoundAndExtra : public XferTest {
 protected:
  void SetUp() override {
    XferTest::SetUp();
    use_storage(Storage::Memory);
  }

  // A source view holding two lines and the model set of SUBGT 2 that has them as
  // members; the first line carries an attribute of its own.
  void make_source() {
    src_ = open_model();
    target(src_, 0);
    view_ = add(3005, 0, std::vector<int32_t>(32, 0));
    target(src_, view_);
    a_ = add(2, 0, doubles({1.0, 0.0, 1.0, 0.0, 1.0}));
    b_ = add(2, 0, doubles({0.0, 1.0, 2.0, 0.0, 1.0}));
    const int32_t ae[2] = {src_, a_};
    int32_t att[2] = {}, st = -1;
    C_mecrt_makatt(ae, 5, "ABC", 3, 0, att, &st);
    ASSERT_EQ(st, 0);
    int32_t scratch[2] = {}, set[2] = {};
    C_mecrt_makset(3011, 2, 2, scratch, set, &st);
    ASSERT_EQ(st, 0);
    set_ = set[1];
    for (int32_t p : {a_, b_}) {
      const int32_t e[2] = {src_, p};
      C_merpl_addmem(set, 1, C_meqry_memcnt(set) + 1, e, &st);
      ASSERT_EQ(st, 0);
    }
  }

  // Opens the kept buffer at its first cell, with a new model's view as the store target.
  void open_for_reading() {
    tgt_ = open_model();
    target(tgt_, 0);
    tview_ = add(3005, 0, std::vector<int32_t>(32, 0));
    target(tgt_, tview_);
    ASSERT_EQ(C_trans_mbxopen(2), 0);
    int32_t cell = 0;
    C_trans_mbxskip(&cell);
    ASSERT_EQ(cell, 1);
  }

  static std::vector<int32_t> data_of(int32_t model, int32_t pos) {
    C_mltmi_micrnt(model);
    const int32_t e[2] = {model, pos};
    std::vector<int32_t> d(static_cast<size_t>(std::max(C_mgqry_getdleng(e), 0)));
    if (!d.empty()) C_mgqry_retrve_l(e, static_cast<int32_t>(d.size()), 0, d.data());
    return d;
  }
  static std::vector<std::vector<int32_t>> member_data(int32_t model, int32_t set) {
    C_mltmi_micrnt(model);
    const int32_t s[2] = {model, set};
    std::vector<std::vector<int32_t>> out;
    for (int32_t k = 1;; ++k) {
      int32_t m[2] = {0, 0};
      C_meqry_getmem(s, 1, k, m);
      if (m[1] == 0) break;
      out.push_back(data_of(model, m[1]));
      C_mltmi_micrnt(model);
    }
    return out;
  }

  void restart() {
    TearDown();
    models_.clear();
    SetUp();
  }

  int32_t src_ = 0, view_ = 0, a_ = 0, b_ = 0, set_ = 0, tgt_ = 0, tview_ = 0;
};

// The compound and its members go through the compound calls alone, without the
// container walk around them: the cell holds the compound's record and one record per
// member (the members' own attributes stay behind), the source model is left as it was,
// and the compound read back has the same members in the same order.
TEST_F(CompoundAndExtra, ACompoundWrittenAndReadOnItsOwnKeepsItsMembers) {
  make_source();
  C_mltmi_micrnt(src_);
  const std::vector<int32_t> before = areas();
  int32_t cell = 0;
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  ASSERT_EQ(C_trans_mbxmark(&cell), 0);
  const int32_t se[2] = {src_, set_};
  int32_t hdr[10] = {}, len = 0, hpos[2] = {}, dpos[2] = {};
  C_mgqry_retrvh(se, hdr, &len);
  ASSERT_EQ(C_trans_mbxputcm(1, se, hpos, dpos, hdr, len), 0);
  ASSERT_EQ(C_trans_mbxclose(2), 0);
  C_mltmi_micrnt(src_);
  EXPECT_EQ(areas(), before);
  const auto want = member_data(src_, set_);
  ASSERT_EQ(want.size(), 2u);

  // What the cell holds: the compound, then its two members, each a record of its own.
  open_for_reading();
  std::vector<int32_t> gts;
  int32_t h[2] = {}, d[2] = {}, rh[10] = {}, rl = 0;
  for (int guard = 0; guard < 10 && C_trans_mbxhead(h, d, rh, &rl) == 0 && h[0] != 0; ++guard) {
    gts.push_back(rh[0]);
    int32_t one[2] = {}, none[2] = {};
    ASSERT_EQ(C_trans_mbxgetel(1, one, h, d, rh, &rl, none), 0);  // each record on its own
  }
  EXPECT_EQ(gts, (std::vector<int32_t>{3011, 2, 2}));
  ASSERT_EQ(C_trans_mbxclose(2), 0);  // kept for the second reading

  // Read back with the compound call alone.
  open_for_reading();
  int32_t h2[2] = {}, d2[2] = {}, ch[10] = {}, cl = 0, owner[2] = {}, made[2] = {};
  ASSERT_EQ(C_trans_mbxhead(h2, d2, ch, &cl), 0);
  ASSERT_EQ(ch[0], 3011);
  ASSERT_EQ(C_trans_mbxgetcm(1, made, h2, d2, ch, &cl, owner), 0);
  // Nothing is left in the cell after the compound.
  EXPECT_EQ(C_trans_mbxhead(h2, d2, ch, &cl), 0);
  EXPECT_EQ(h2[0], 0) << "a member was left for the caller's loop";
  ASSERT_EQ(C_trans_mbxclose(1), 0);
  ASSERT_NE(made[1], 0);
  EXPECT_EQ(made[0], tgt_);
  EXPECT_EQ(member_data(tgt_, made[1]), want);
  C_mltmi_micrnt(tgt_);
  EXPECT_EQ(kq_store_check(tgt_), 0) << kq_store_check_reason();
  // The members came without their attributes.
  const int32_t ne[2] = {tgt_, made[1]};
  for (int32_t k = 1; k <= 2; ++k) {
    int32_t m[2] = {};
    C_meqry_getmem(ne, 1, k, m);
    EXPECT_EQ(C_meqry_attcnt(m), 0) << k;
  }
}

// A compound whose set record promises more members than follow it: the reader stops
// at the next compound record (which is then read as a compound of its own) or at the
// cell's end, and keeps the members it read.
TEST_F(CompoundAndExtra, ACompoundPromisingMoreMembersStopsAtTheNextCompoundOrTheCellsEnd) {
  struct Case {
    const char* name;
    bool second_compound;
  };
  for (const Case& c : {Case{"next compound", true}, Case{"end of cell", false}}) {
    SCOPED_TRACE(c.name);
    make_source();
    C_mltmi_micrnt(src_);
    int32_t cell = 0;
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    ASSERT_EQ(C_trans_mbxmark(&cell), 0);
    // The compound's own record and set record (two members), then only its first member.
    const int32_t se[2] = {src_, set_}, ae[2] = {src_, a_};
    int32_t hdr[10] = {}, len = 0, hpos[2] = {}, dpos[2] = {};
    C_mgqry_retrvh(se, hdr, &len);
    ASSERT_EQ(C_trans_mbxputel(1, se, hpos, dpos, hdr, len), 0);
    iobf2_word(kScridx) = C_mgqry_getstptr(se);
    ASSERT_NE(iobf2_word(kScridx), 0);
    ASSERT_EQ(C_trans_mbxputel(3, se, hpos, dpos, hdr, len), 0);
    C_mgqry_retrvh(ae, hdr, &len);
    ASSERT_EQ(C_trans_mbxputel(1, ae, hpos, dpos, hdr, len), 0);
    if (c.second_compound) {
      C_mgqry_retrvh(se, hdr, &len);
      ASSERT_EQ(C_trans_mbxputcm(1, se, hpos, dpos, hdr, len), 0);
    }
    ASSERT_EQ(C_trans_mbxclose(2), 0);

    open_for_reading();
    const int32_t tv[2] = {tgt_, tview_};
    ASSERT_EQ(C_trans_mbxget(1, tv), 0);
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    EXPECT_EQ(kq_store_check(tgt_), 0) << kq_store_check_reason();
    C_mltmi_micrnt(tgt_);
    std::vector<int32_t> counts;
    for (const Seen& e : members(tgt_, tview_)) {
      if (e.gt != 3011) continue;
      const int32_t s[2] = {tgt_, e.pos};
      counts.push_back(C_meqry_memcnt(s));
    }
    const auto first = data_of(src_, a_), second = data_of(src_, b_);
    if (c.second_compound) {
      // The first compound keeps its one member; the second is whole.
      EXPECT_EQ(counts, (std::vector<int32_t>{1, 2}));
    } else {
      EXPECT_EQ(counts, (std::vector<int32_t>{1}));
    }
    C_mltmi_micrnt(tgt_);
    for (const Seen& e : members(tgt_, tview_)) {
      if (e.gt != 3011) continue;
      auto got = member_data(tgt_, e.pos);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got[0], first);
      if (got.size() > 1) {
        EXPECT_EQ(got[1], second);
      }
      C_mltmi_micrnt(tgt_);
    }
    restart();
  }
}

// The width record (5002) and the hidden-line record (5101) that follow an element: the
// reader hands their values to the style and parts libraries for the new element, sets
// the hidden-line style 9 only when the model has none, and reports the libraries'
// failures as "model full" (100) or as an outside failure (150).
TEST_F(CompoundAndExtra, WidthAndHiddenLineRecordsReachTheirLibrariesForTheNewElement) {
  std::vector<int32_t> three = {1, 2, 3, 4, 5, 6};
  std::vector<int32_t> many(2 * 1001);
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int32_t>(i * 3 + 1);
  struct Case {
    const char* name;
    double width;
    const std::vector<int32_t>* pairs;
    int32_t mode, inherit;
    int32_t width_answer, hidden_answer, model_style, style_answer;
    int32_t want;
    bool want_width, want_hidden, want_style9;
  };
  const Case cases[] = {
      {"width", 0.35, nullptr, 1, 1, 0, 0, 0, 0, 0, true, false, false},
      {"width, model full", 0.35, nullptr, 1, 1, 100, 0, 0, 0, 100, true, false, false},
      {"width, mode 2 without inheritance", 0.35, nullptr, 2, 0, 0, 0, 0, 0, 0, false, false, false},
      {"width, mode 2 with inheritance", 0.35, nullptr, 2, 1, 0, 0, 0, 0, 0, true, false, false},
      {"hidden lines, model has a style", 0.0, &three, 1, 1, 0, 0, 4, 0, 0, false, true, false},
      {"hidden lines, model without a style", 0.0, &three, 1, 1, 0, 0, -1, 0, 0, false, true, true},
      {"hidden lines beyond the local area", 0.0, &many, 1, 1, 0, 0, 4, 0, 0, false, true, false},
      {"hidden lines, mode 2 without inheritance", 0.0, &three, 2, 0, 0, 0, 4, 0, 0, false, true, false},
      {"hidden lines, model full", 0.0, &three, 1, 1, 0, -9, 4, 0, 100, false, true, false},
      {"hidden lines, other failure", 0.0, &three, 1, 1, 0, -3, 4, 0, 150, false, true, false},
      {"hidden style, model full", 0.0, &three, 1, 1, 0, 0, -1, -6, 100, false, true, true},
      {"hidden style, other failure", 0.0, &three, 1, 1, 0, 0, -1, -2, 150, false, true, true},
      {"both records", 0.5, &three, 1, 1, 0, 0, 4, 0, 0, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    src_ = open_model();
    target(src_, 0);
    view_ = add(3005, 0, std::vector<int32_t>(32, 0));
    target(src_, view_);
    add(1, 0, doubles({9.0, 9.0}));
    a_ = add(2, 0, doubles({1.0, 0.0, 1.0, 0.0, 1.0}));
    fakes().extra_model = src_;
    fakes().extra_pos = a_;
    fakes().width = c.width;
    fakes().width_third = 7;
    if (c.pairs != nullptr) {
      fakes().hidden_pairs = *c.pairs;
      fakes().hidden_value = static_cast<int32_t>(c.pairs->size() / 2);
    }
    write_view(src_, view_);

    fakes().extra_pos = 0;  // the reader's answers only
    fakes().inherit = c.inherit;
    fakes().width_answer = c.width_answer;
    fakes().hidden_answer = c.hidden_answer;
    fakes().model_hidden_style = c.model_style;
    fakes().hidden_style_answer = c.style_answer;
    open_for_reading();
    const int32_t tv[2] = {tgt_, tview_};
    EXPECT_EQ(C_trans_mbxget(c.mode, tv), c.want);
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    C_mltmi_micrnt(tgt_);
    int32_t line = 0;
    for (const Seen& e : members(tgt_, tview_))
      if (e.gt == 2) line = e.pos;
    ASSERT_NE(line, 0);

    const auto& w = fakes().width_calls;
    ASSERT_EQ(w.size(), c.want_width ? 1u : 0u);
    if (c.want_width) {
      EXPECT_EQ(w[0].model, tgt_);
      EXPECT_EQ(w[0].pos, line);
      EXPECT_EQ(w[0].kind, 100);
      EXPECT_EQ(w[0].third, 7);
      EXPECT_EQ(w[0].width, c.width);
    }
    const auto& hl = fakes().hidden_calls;
    ASSERT_EQ(hl.size(), c.want_hidden ? 1u : 0u);
    if (c.want_hidden) {
      EXPECT_EQ(hl[0].model, tgt_);
      EXPECT_EQ(hl[0].pos, line);
      EXPECT_EQ(hl[0].value, static_cast<int32_t>(c.pairs->size() / 2));
      EXPECT_EQ(hl[0].pairs, *c.pairs);
    }
    EXPECT_EQ(fakes().hidden_styles_set, c.want_style9 ? std::vector<int32_t>{9} : std::vector<int32_t>{});
    restart();
  }
}

}  // namespace
}  // namespace xfer
