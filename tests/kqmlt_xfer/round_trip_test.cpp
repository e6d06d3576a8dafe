// A view holding every element kind the writer and reader treat specially goes from one
// model into another through the transfer buffer, in every storage: the target holds
// the same elements with equal data and re-linked references, the excluded kinds are
// absent, and the source model is byte-identical afterwards.
#include <algorithm>
#include <cmath>
#include <string>

#include "kq/kqcurve.h"
#include "tests/kqmlt_xfer/xfer_fixture.h"

namespace xfer {
namespace {

struct Source {
  int32_t model = 0, view = 0, detail = 0, patdef = 0;
  int32_t line = 0, set3 = 0, set27 = 0, text = 0, hatch = 0, curve = 0, offset = 0;
  int32_t ditto = 0, symbol = 0, styled = 0, point = 0, attribute = 0;
};

struct Target {
  int32_t model = 0, view = 0, table = 0;
};

// An axis turned by -90 degrees: the transfer frame turns the source by +90 degrees.
constexpr double kQuarterTurn[5] = {0.0, 0.0, 0.0, -1.0, 1.0};

class RoundTrip : public XferTest, public ::testing::WithParamInterface<Storage> {
 protected:
  void SetUp() override {
    XferTest::SetUp();
    use_storage(GetParam());
  }

  Source make_source() {
    Source s;
    s.model = open_model();
    target(s.model, 0);
    s.view = add(3005, 0, std::vector<int32_t>(32, 0));
    s.detail = add(3007, 0, std::vector<int32_t>(32, 0));
    // The user pattern 150 and its definition: number, 8-character name, then words.
    std::vector<int32_t> def = {150, 0, 0, 0, 11, 12, 13};
    std::memcpy(&def[1], "HATCHA01", 8);
    s.patdef = add(3111, 0, def);
    int32_t tab = add(3004, 0, {0, 4, 9, 1});
    const int32_t te[2] = {s.model, tab};
    EXPECT_EQ(C_merpl_setmdlh(3004, te), 0);

    target(s.model, s.view);
    s.line = add(2, 0, doubles({0.0, 1.0, 5.0, -3.0, 3.0}));
    const int32_t le[2] = {s.model, s.line};
    int32_t att[2] = {}, st = -1;
    C_mecrt_makatt(le, 5, "ABC", 3, 0, att, &st);
    EXPECT_EQ(st, 0);
    s.attribute = att[1];
    int32_t scratch[2] = {}, set[2] = {};
    C_mecrt_makset(3012, 3, 2, scratch, set, &st);
    s.set3 = set[1];
    C_merpl_addmem(set, 1, 1, le, &st);
    EXPECT_EQ(st, 0);
    C_mecrt_makset(3012, 27, 2, scratch, set, &st);
    s.set27 = set[1];
    C_merpl_addmem(set, 1, 1, le, &st);
    EXPECT_EQ(st, 0);
    s.text = add(1000, 4, std::vector<int32_t>(10, 3));
    s.hatch = add(2110, 0, {150, 1, 2, 3});
    std::vector<int32_t> spline(36);
    const double through[4] = {0.0, 0.0, 10.0, 5.0};
    spline.resize(static_cast<size_t>(kq_curve_spline_data(through, 2, spline.data(), 36)));
    spline[spline.size() - 4] = 1;  // one offset curve takes a span of it
    s.curve = add(15, 0, spline);
    std::vector<int32_t> off(12);
    kq_curve_offset_data(s.curve, 1, 2.0, off.data(), 12);
    s.offset = add(15, 2, off);
    std::vector<int32_t> dit = doubles({1.0, 2.0, 1.0, 0.0, 1.0});
    dit.push_back(0);
    dit.push_back(s.detail);
    s.ditto = add(2001, 0, dit);
    std::vector<int32_t> sym = doubles({3.0, 4.0, 1.0, 0.0, 1.0});
    sym.push_back(1);  // symbol index: entry 1 of the table
    s.symbol = add(2002, 0, sym);
    s.styled = add(3, 0, doubles({1.0, 1.0, 2.0, 0.0, 1.0}));
    const int32_t ze[2] = {s.model, s.styled};
    C_mgrpl_chghls(ze, 250);
    fakes().styled_model = s.model;
    fakes().styled_pos = s.styled;
    s.point = add(1, 0, doubles({10.0, 0.0}));

    EXPECT_EQ(C_mltmi_miactv(s.model), 0);
    C_init1_intsym(0);
    EXPECT_EQ(C_trans_dtsset(), 0);
    EXPECT_EQ(SMTRN.w[0], 1);
    return s;
  }

  void write(const Source& s) { write_view(s.model, s.view); }

  // A source model with an empty view, the store target.
  Source bare_view() {
    Source s;
    s.view = open_view(&s.model);
    return s;
  }

  // Writes the view under the axis `frame` (the transfer frame then moves the source
  // into the identity frame); the source model's words are unchanged afterwards and
  // the axis is the identity again.
  void write_turned(const Source& s, const double* frame) {
    set_axis(frame);
    C_mltmi_micrnt(s.model);
    const std::vector<int32_t> before = areas();
    write(s);
    C_mltmi_micrnt(s.model);
    EXPECT_EQ(areas(), before) << "the source's words changed";
    EXPECT_EQ(bftel_flag(), 1);
    const double id[5] = {0, 0, 1, 0, 1};
    set_axis(id);
  }
  // The first two doubles of a point's data.
  static void point_xy(const Seen& p, double* xy) {
    ASSERT_EQ(p.data.size(), 4u);
    std::memcpy(xy, p.data.data(), 2 * sizeof(double));
  }

  // A target model with a view and a symbol table of `entries` used entries.
  Target make_target(int32_t entries, int32_t header_limit = 1 << 20) {
    Target t;
    t.model = open_model(header_limit);
    target(t.model, 0);
    t.view = add(3005, 0, std::vector<int32_t>(32, 0));
    std::vector<int32_t> tab;
    for (int32_t i = 1; i <= entries; ++i) tab.insert(tab.end(), {0, 100 + i, 1, 1});
    t.table = add(3004, 0, tab);
    const int32_t te[2] = {t.model, t.table};
    EXPECT_EQ(C_merpl_setmdlh(3004, te), 0);
    EXPECT_EQ(C_mltmi_miactv(t.model), 0);
    C_init1_intsym(0);
    return t;
  }

  int32_t read(const Source& s, const Target& t) {
    C_mltmi_micrnt(t.model);
    // The cell information record of the caller: source and new container.
    int32_t rec[152] = {};
    C_cel_edcelinf(1, 0, rec);
    rec[0] = s.view;
    rec[1] = t.view;
    C_cel_edcelinf(2, 0, rec);
    target(t.model, t.view);
    EXPECT_EQ(C_trans_mbxopen(2), 0);
    int32_t cell = 0;
    C_trans_mbxskip(&cell);
    EXPECT_EQ(cell, 1);
    const int32_t v[2] = {t.model, t.view};
    int32_t st = C_trans_mbxget(1, v);
    EXPECT_EQ(C_trans_mbxclose(1), 0);
    return st;
  }

  static const Seen* find(const std::vector<Seen>& v, int32_t gt, int32_t sgt) {
    for (auto& e : v)
      if (e.gt == gt && e.sgt == sgt) return &e;
    return nullptr;
  }
  // Attribute k of element e: number, text kind and the text of its stored length.
  struct Attribute {
    int32_t number, kind;
    std::string text;
  };
  static Attribute attribute(const int32_t* e, int32_t k) {
    int32_t att[2] = {};
    C_meqry_getatt(e, 1, k, att);
    const auto d = data_of(att[0], att[1]);
    int16_t nums[3] = {};
    if (d.size() >= 2) std::memcpy(nums, d.data(), sizeof nums);
    const size_t room = d.size() > 2 ? 4 * (d.size() - 2) : 0;
    const size_t n = std::min<size_t>(room, nums[2] > 0 ? static_cast<size_t>(nums[2]) : 0);
    return {nums[0], nums[1], std::string(reinterpret_cast<const char*>(d.data()) + 8, n)};
  }
  static std::vector<int32_t> data_of(int32_t model, int32_t pos) {
    const int32_t e[2] = {model, pos};
    std::vector<int32_t> d(static_cast<size_t>(C_mgqry_getdleng(e)));
    if (!d.empty()) C_mgqry_retrve_l(e, static_cast<int32_t>(d.size()), 0, d.data());
    return d;
  }
};

TEST_P(RoundTrip, TargetHoldsTheSameElementsRelinkedAndTheSourceIsUnchanged) {
  Source s = make_source();
  C_mltmi_micrnt(s.model);
  std::vector<int32_t> before = areas();
  write(s);
  C_mltmi_micrnt(s.model);
  EXPECT_EQ(areas(), before);
  EXPECT_EQ(kq_store_check(s.model), 0) << kq_store_check_reason();

  Target t = make_target(10);
  ASSERT_EQ(read(s, t), 0);
  EXPECT_EQ(kq_store_check(t.model), 0) << kq_store_check_reason();
  C_mltmi_micrnt(t.model);
  auto got = members(t.model, t.view);

  // Excluded kinds are absent: the text of SUBGT 4, the set of SUBGT 27, the ditto of a
  // detail outside the cell.
  EXPECT_EQ(find(got, 1000, 4), nullptr);
  EXPECT_EQ(find(got, 3012, 27), nullptr);
  EXPECT_EQ(find(got, 2001, 0), nullptr);

  // Plain elements with equal data.
  for (int32_t pos : {s.line, s.hatch, s.styled, s.point}) {
    const int32_t e[2] = {s.model, pos};
    C_mltmi_micrnt(s.model);
    int32_t gt = C_mgqry_getgt(e), sgt = C_mgqry_getsgt(e);
    auto want = data_of(s.model, pos);
    C_mltmi_micrnt(t.model);
    const Seen* g = find(got, gt, sgt);
    ASSERT_NE(g, nullptr) << gt;
    EXPECT_EQ(g->data, want) << gt;
  }
  C_mltmi_micrnt(t.model);

  // The line's attribute and its named set came along and are linked to it.
  const Seen* line = find(got, 2, 0);
  const Seen* set = find(got, 3012, 3);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(set, nullptr);
  const int32_t le[2] = {t.model, line->pos};
  ASSERT_EQ(C_meqry_attcnt(le), 1);
  const Attribute a = attribute(le, 1);
  EXPECT_EQ(a.number, 5);
  EXPECT_EQ(a.text, "ABC");
  int32_t par[2] = {};
  EXPECT_EQ(C_mgqry_getpar(le, 1, 1, par), 0);
  EXPECT_EQ(par[1], set->pos);
  EXPECT_EQ(C_mgqry_getpar(le, 1, 2, par), 1);  // the SUBGT 27 set did not come

  // The offset curve names the new parent curve, which counts it once.
  const Seen* curve = find(got, 15, 0);
  const Seen* offset = find(got, 15, 2);
  ASSERT_NE(curve, nullptr);
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->data[10], curve->pos);
  auto cd = data_of(t.model, curve->pos);
  EXPECT_EQ(cd[cd.size() - 4], 1);  // the offset-count word of the curve layout
  double start_bay = 0;
  std::memcpy(&start_bay, cd.data(), sizeof start_bay);
  EXPECT_EQ(start_bay, 1.0);  // the stored range is left alone

  // The symbol got a new entry; the full table of 10 grew by 2 entries, 8 words.
  const Seen* sym = find(got, 2002, 0);
  ASSERT_NE(sym, nullptr);
  EXPECT_EQ(sym->data[10], 11);
  EXPECT_EQ(SYDTA.w[1], 12);
  EXPECT_EQ(SYDTA.w[17], 42 + 8);
  EXPECT_EQ(data_of(t.model, t.table).size(), 48u);
  EXPECT_EQ(C_meqry_gtssydat(10, 2), 4);
  EXPECT_EQ(C_meqry_gtssydat(10, 3), 9);
  EXPECT_EQ(C_meqry_gtssydat(10, 4), 1);
  EXPECT_EQ(SYDTA.w[3], 12);  // the first grown entry is free

  // The style record: header style 250 became 150, then the style call with 250, 2.0.
  const Seen* styled = find(got, 3, 0);
  ASSERT_NE(styled, nullptr);
  const int32_t ze[2] = {t.model, styled->pos};
  EXPECT_EQ(C_mgqry_gethls(ze), 150);
  ASSERT_EQ(fakes().style_calls.size(), 1u);
  EXPECT_EQ(fakes().style_calls[0].pos, styled->pos);
  EXPECT_EQ(fakes().style_calls[0].style, 250);
  EXPECT_EQ(fakes().style_calls[0].scale, 2.0);

  // The user pattern's definition was handed to the pattern maker by name.
  ASSERT_EQ(fakes().patterns_made.size(), 1u);
  EXPECT_EQ(fakes().patterns_made[0], "HATCHA01");
  EXPECT_EQ(fakes().pattern_words, (std::vector<int32_t>{11, 12, 13}));
  EXPECT_EQ(fakes().chgpnum_calls, 1);
}

TEST_P(RoundTrip, ASymbolTheTargetHasOnlyRaisesItsCount) {
  Source s = make_source();
  write(s);
  Target t = make_target(3);
  C_mltmi_micrnt(t.model);
  C_merpl_ptssydat(1, 2, 4);  // entry 2 holds the sheet pair (4, 9)
  C_merpl_ptssydat(1, 3, 9);
  ASSERT_EQ(read(s, t), 0);
  C_mltmi_micrnt(t.model);
  auto got = members(t.model, t.view);
  const Seen* sym = find(got, 2002, 0);
  ASSERT_NE(sym, nullptr);
  EXPECT_EQ(sym->data[10], 2);
  EXPECT_EQ(C_meqry_gtssydat(1, 4), 2);
  EXPECT_EQ(SYDTA.w[1], 3);  // no growth
}

TEST_P(RoundTrip, SymbolTableGrowsByAQuarterOfItsEntries) {
  Source s = make_source();
  write(s);
  Target t = make_target(40);
  ASSERT_EQ(read(s, t), 0);
  EXPECT_EQ(SYDTA.w[1], 50);
  EXPECT_EQ(SYDTA.w[17], 2 + 4 * 40 + 4 * 10);
  C_mltmi_micrnt(t.model);
  EXPECT_EQ(data_of(t.model, t.table).size(), static_cast<size_t>(4 * 50));
}

TEST_P(RoundTrip, RotatedTransferFrameMovesElementsAndLeavesTheSource) {
  Source s = make_source();
  write_turned(s, kQuarterTurn);
  Target t = make_target(10);
  ASSERT_EQ(read(s, t), 0);
  C_mltmi_micrnt(t.model);
  auto got = members(t.model, t.view);
  const Seen* p = find(got, 1, 0);
  ASSERT_NE(p, nullptr);
  double xy[2] = {};
  point_xy(*p, xy);

  EXPECT_NEAR(xy[0], 0.0, 1e-12);
  EXPECT_NEAR(xy[1], 10.0, 1e-12);
}

// A model set's members move into the transfer frame like the view's other elements
// (the set lists them, it does not own them) and are put back word for word after.
TEST_P(RoundTrip, RotatedTransferFrameMovesAModelSetsMembers) {
  Source s = bare_view();
  add(1, 0, doubles({10.0, 0.0}));
  const int32_t member[2] = {s.model, add(1, 0, doubles({10.0, 0.0}))};
  int32_t scratch[2] = {}, set[2] = {}, st = -1;
  C_mecrt_makset(3011, 2, 2, scratch, set, &st);
  ASSERT_EQ(st, 0);
  C_merpl_addmem(set, 1, 1, member, &st);
  ASSERT_EQ(st, 0);
  write_turned(s, kQuarterTurn);
  Target t = make_target(0);
  ASSERT_EQ(read(s, t), 0);
  C_mltmi_micrnt(t.model);
  int points = 0;
  for (const Seen& e : members(t.model, t.view)) {
    if (e.gt != 1) continue;
    ++points;
    double xy[2] = {};
    point_xy(e, xy);
    EXPECT_NEAR(xy[0], 0.0, 1e-12) << "point " << points;
    EXPECT_NEAR(xy[1], 10.0, 1e-12) << "point " << points;
  }
  EXPECT_EQ(points, 2) << "the loose point and the set's member";
}

// An annotation moves into the transfer frame with what it owns; its components are
// put back word for word afterwards like the annotation itself.
TEST_P(RoundTrip, RotatedTransferFrameLeavesAnAnnotationsComponents) {
  Source s = bare_view();
  const int32_t note = add(3018, 4, doubles({2.0, 3.0}));
  target(s.model, note);
  add(2, 0, doubles({0.0, 1.0, 5.0, -3.0, 3.0}));
  add(1, 0, doubles({0.3, 0.7}));
  target(s.model, s.view);
  const double frame[5] = {1.0, 2.0, std::cos(0.3), std::sin(0.3), 1.5};
  write_turned(s, frame);
}

// Only line styles from 200 come back lowered by 100: a named set's set number of 200
// or more (the same header word) stays. A double-byte attribute text keeps its byte
// count.
TEST_P(RoundTrip, SetNumbersAndDoubleByteTextsComeBackAsTheyWere) {
  Source s = make_source();
  C_mltmi_micrnt(s.model);
  const int32_t set[2] = {s.model, s.set3}, le[2] = {s.model, s.line};
  C_mgrpl_chghls(set, 250);
  fakes().styled_pos = s.set3;  // the set carries a style record, so extra records
  const char text[] = "\x88\x9f\x88\xa0" "AB";  // two double-byte characters, two single
  int32_t att[2] = {}, st = -1;
  C_mecrt_makatt(le, 7, text, 6, kDoubleByteKind, att, &st);
  ASSERT_EQ(st, 0);
  write(s);
  Target t = make_target(10);
  ASSERT_EQ(read(s, t), 0);
  C_mltmi_micrnt(t.model);
  auto got = members(t.model, t.view);
  const Seen* nset = find(got, 3012, 3);
  const Seen* line = find(got, 2, 0);
  ASSERT_NE(nset, nullptr);
  ASSERT_NE(line, nullptr);
  const int32_t ns[2] = {t.model, nset->pos}, nl[2] = {t.model, line->pos};
  EXPECT_EQ(C_mgqry_gethls(ns), 250) << "a set number is no line style";
  ASSERT_EQ(C_meqry_attcnt(nl), 2);
  const Attribute a = attribute(nl, 2);
  EXPECT_EQ(a.number, 7);
  EXPECT_EQ(a.kind, kDoubleByteKind);
  EXPECT_EQ(a.text, std::string(text, 6)) << "the byte count as written";
}

INSTANTIATE_TEST_SUITE_P(AllStorages, RoundTrip,
                         ::testing::Values(Storage::Memory, Storage::Files, Storage::Lazy),
                         [](const auto& i) { return std::string(storage_name(i.param)); });

}  // namespace
}  // namespace xfer
