// The element copy of cut and paste against the libraries it asks beside the store:
// hatch patterns carried into the target, line style and width taken over or not,
// the text and dimension fixes of an annotation, hidden-line records in composite-file
// mode, dittos translated through the composite file's detail table, the placement of
// a part element (store operation 1010), the model type check and the symbol state
// read again after a paste. The outside libraries are stood in by the recorders below.
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kq/kqctpst.h"
#include "kq/kqcurve.h"
#include "kq/kqgroup.h"
#include "kq/kqsy_breakup.h"
#include "kq/kqvmi_paste.h"
#include "platform/util/block_words.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

struct WidthCall {
  int32_t m, p, code, third;
  double first;
};

// What the outside libraries answer and what they were asked.
struct Outside {
  std::map<int32_t, int32_t> pattern_check;  // chkpat2 status by number (default 1)
  int32_t definition[2] = {0, 0};
  int32_t mkup = 0, chknpat = 0, chkpname = 3, name_number = 0;
  std::vector<std::string> mkup_names;
  std::vector<int32_t> mkup_words;
  int chknpat_calls = 0;
  std::map<int32_t, int32_t> system_needed;
  bool ptst_makes = true;
  int32_t inherit[5] = {1, 1, 1, 1, 1};
  std::map<int32_t, std::pair<int32_t, double>> style;  // by position in the source model
  int32_t source_model = 0;
  int32_t getstyl = 0, chgstyl = 0, getwdth = 0, chgwdth = 0;
  std::vector<std::pair<int32_t, int32_t>> style_calls;  // (position, style)
  std::map<int32_t, WidthCall> width;                     // by source position
  std::vector<WidthCall> width_calls;
  std::map<int32_t, std::vector<double>> layout;  // brktxt layout by model
  int32_t brktxt = 0;
  std::vector<std::vector<double>> modtxt_layouts;
  int32_t dimtype = 0;
  std::vector<int32_t> ansmod_calls;
  int32_t composite = 0;
  std::map<int32_t, std::vector<int32_t>> hidden;  // pairs by source position
  int32_t adsublen = 0, gethdinf_override = 0, sethdinf = 0, gethdsty = 0, sethdsty = 0;
  bool use_gethdinf_override = false;
  std::vector<std::vector<int32_t>> hidden_written;
  std::vector<int32_t> hidden_styles;
  std::map<int32_t, int32_t> detail_table;  // cut detail position -> new position
  std::vector<int32_t> table_counts;
};
Outside g;

El make_words_in(int32_t gt, int32_t sgt, std::vector<int32_t> w) {
  El e;
  int32_t st = -1, scratch = 0;
  auto t = typerec(gt, sgt);
  C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(w.size()), w.data(), &scratch, e.ep(), &st);
  EXPECT_EQ(st, 0) << gt;
  return e;
}

}  // namespace

extern "C" {
void C_arf_chkpat2(int32_t number, int32_t* definition, int32_t* status) {
  definition[0] = g.definition[0];
  definition[1] = g.definition[1];
  auto it = g.pattern_check.find(number);
  *status = it == g.pattern_check.end() ? 1 : it->second;
}
int32_t C_arf_mkupblk2(int32_t words, const int32_t*, const char* name, int32_t* out) {
  g.mkup_names.emplace_back(name, 8);
  g.mkup_words.push_back(words);
  *out = 1;
  return g.mkup;
}
int32_t C_arf_chknpat(const char*, int32_t*) {
  ++g.chknpat_calls;
  return g.chknpat;
}
int32_t C_arf_chkpname(const char*, int32_t* number) {
  *number = g.name_number;
  return g.chkpname;
}
int32_t C_arf_chkpat(int32_t number) { return g.system_needed.count(number) ? g.system_needed[number] : 0; }
int32_t C_arf_mkspblk(int32_t number, int32_t* block) {
  block[0] = number;
  block[1] = 7;
  return 2;
}
void C_arfl_ptstelm(int32_t gt, const int32_t* block, int32_t count, int32_t* pattern) {
  if (!g.ptst_makes) return;
  El e = make_words_in(gt, 0, std::vector<int32_t>(block, block + count));
  pattern[0] = e.m;
  pattern[1] = e.p;
}
int32_t C_styl2_gtinhert(int32_t which) { return which >= 0 && which < 5 ? g.inherit[which] : 0; }
int32_t C_styl2_getstyl(const int32_t* e, int32_t* style, double* scale) {
  auto it = g.style.find(e[1]);
  if (e[0] == g.source_model && it != g.style.end()) {
    *style = it->second.first;
    *scale = it->second.second;
  }
  return g.getstyl;
}
int32_t C_styl2_chgstyl(const int32_t* e, int32_t style, double) {
  g.style_calls.emplace_back(e[1], style);
  return g.chgstyl;
}
int32_t C_mgqry_getwdth(const int32_t* e, int32_t* kind, int32_t* third, double* width) {
  auto it = g.width.find(e[1]);
  if (e[0] == g.source_model && it != g.width.end()) {
    *kind = it->second.code;
    *third = it->second.third;
    *width = it->second.first;
  }
  return g.getwdth;
}
int32_t C_styl2_chgwdth(const int32_t* e, int32_t kind, int32_t third, double width) {
  g.width_calls.push_back({e[0], e[1], kind, third, width});
  return g.chgwdth;
}
void C_cptxt_brktxt(int32_t, const int32_t* e, int32_t*, double* layout, int32_t*, int32_t*, char*,
                    int32_t* status) {
  auto it = g.layout.find(e[0]);
  if (it != g.layout.end())
    for (size_t i = 0; i < it->second.size(); ++i) layout[i] = it->second[i];
  *status = it == g.layout.end() ? 1 : g.brktxt;
}
void C_cptxt_modtxt(int32_t, const int32_t*, int32_t*, double* layout, int32_t*, int32_t*, char*,
                    int32_t* status) {
  g.modtxt_layouts.emplace_back(layout, layout + 6);
  *status = 0;
}
int32_t C_utdim_gt5dimgt(const int32_t*) { return g.dimtype; }
int32_t C_utdim_ansmod(const int32_t* e) {
  g.ansmod_calls.push_back(e[1]);
  return 0;
}
int32_t C_fkflcm_gtcmpmod(void) { return g.composite; }
int32_t C_parts_adsublen(const int32_t* e, int32_t, int32_t, int32_t* length) {
  auto it = g.hidden.find(e[1]);
  *length = e[0] == g.source_model && it != g.hidden.end() ? static_cast<int32_t>(it->second.size()) + 1 : 0;
  return g.adsublen;
}
int32_t C_parts_gethdinf(const int32_t* e, int32_t* buffer) {
  if (g.use_gethdinf_override) return g.gethdinf_override;
  const std::vector<int32_t>& v = g.hidden[e[1]];
  for (size_t i = 0; i < v.size(); ++i) buffer[i] = v[i];
  return static_cast<int32_t>(v.size() / 2);
}
int32_t C_parts_sethdinf(const int32_t*, int32_t value, const int32_t* pairs) {
  g.hidden_written.emplace_back(pairs, pairs + 2 * value);
  return g.sethdinf;
}
int32_t C_parts_gethdsty(int32_t) { return g.gethdsty; }
int32_t C_parts_sethdsty(int32_t style) {
  g.hidden_styles.push_back(style);
  return g.sethdsty;
}
int32_t C_fkflcm_gtdtlary(int32_t op, int32_t* pair, int32_t* a, int32_t* b) {
  if (op == 2) {
    pair[0] = pair[1] = 0;
    *a = *b = 0;
    return 0;
  }
  auto it = g.detail_table.find(pair[1]);
  if (it == g.detail_table.end()) return 1;
  a[0] = pair[1];
  a[1] = it->second;
  *b = static_cast<int32_t>(g.table_counts.size());
  return 0;
}
int32_t C_fkflcm_stdtlary(int32_t, int32_t*, int32_t*, int32_t n) {
  g.table_counts.push_back(n);
  return 0;
}
}

KQ_EXPORT int32_t C_sgldbl_chgmdtyp(int32_t type);

namespace {

int32_t gt_of(const El& e, int32_t* sgt = nullptr) {
  int32_t gt = 0, s = 0, show = 0, len = 0;
  C_mgqry_gethdr(e.ep(), &gt, &s, &show, &len);
  if (sgt) *sgt = s;
  return gt;
}
int32_t word(const El& e, int i) {
  int32_t w = 0;
  C_mgqry_retrve_l(e.ep(), 1, i, &w);
  return w;
}
double dbl(const El& e, int i) {
  double d[1] = {0};
  C_mgqry_retrve(e.ep(), 1, i, d);
  return d[0];
}
bool live(const El& e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e.ep(), &st);
  return st == 0;
}
std::vector<El> of_type(int32_t m, int32_t gt) {
  std::vector<El> out;
  int32_t end = 0;
  C_mltmi_micrnt(m);
  end = kq::bw(MODEL, 4);
  for (int32_t p = 1; p <= end; p += 12) {
    El e{m, p};
    if (live(e) && gt_of(e) == gt) out.push_back(e);
  }
  return out;
}

// Source model s (the elements copied) and target model t (active, store target).
class ElementCopy : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    g = Outside{};
    std::memset(&CPST, 0, sizeof CPST);
    std::memset(&LWLS2, 0, sizeof LWLS2);
    C_sgldbl_chgmdtyp(3);
    s = open_model();
    g.source_model = s;
    const int32_t stop[2] = {s, 0};
    C_mecrt_ststoelm(stop);
  }
  void TearDown() override {
    C_group_cltmplst();
    ModelTest::TearDown();
  }
  void to_target() {
    t = open_model();
    C_mltmi_miactv(t);
    const int32_t ttop[2] = {t, 0};
    C_mecrt_ststoelm(ttop);
  }
  // Copies e into the target from the identity frame to `to`: the result, copy in out.
  int32_t copy(const El& e, El* out, const double* to = kIdentity) {
    C_mltmi_micrnt(t);
    int32_t r = -1;
    El made;
    C_ctpst_cptrelm(0, kIdentity, to, e.ep(), made.ep(), &r);
    if (out) *out = made;
    return r;
  }
  void check() {
    expect_store_ok(s);
    expect_store_ok(t);
  }
  static constexpr double kIdentity[5] = {0, 0, 1, 0, 1};
  int32_t s = 0, t = 0;
};

// A hatch with a drawing-defined pattern takes the number its name has in the target;
// a system pattern gets its pattern element there; a failure leaves no copy.
TEST_F(ElementCopy, HatchPatternsAreCarriedIntoTheTarget) {
  struct Case {
    const char* what;
    int32_t pattern, check, mkup, chknpat, chkpname, name_number, system, ptst;
    int32_t result, low_bits;  // low_bits: the copy's pattern number, -1 no copy
    bool definition_read;
  };
  const Case cases[] = {
      {"name known in the target", 120, 0, 0, 0, 3, 140, 0, 1, 0, 140, true},
      {"name defined anew", 120, 0, 3, 0, 3, 120, 0, 1, 0, 120, true},
      {"new name refused", 120, 0, 3, 7, 3, 0, 0, 1, 7, -1, true},
      {"block refused", 120, 0, 5, 0, 3, 0, 0, 1, 5, -1, true},
      {"name not found keeps the number", 120, 0, 0, 0, 0, 44, 0, 1, 0, 120, true},
      {"failing check keeps the number", 120, 1, 0, 0, 3, 44, 0, 1, 0, 120, false},
      {"system pattern element made", 5, 0, 0, 0, 3, 0, 1, 1, 0, 5, false},
      {"system pattern element not made", 5, 0, 0, 0, 3, 0, 1, 0, 150, -1, false},
      {"system pattern needing nothing", 5, 0, 0, 0, 3, 0, 0, 1, 0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::vector<int32_t> def = {120, 0, 0, 0, 11, 12, 13};
    std::memcpy(&def[2], "PAT1    ", 8);
    El d = make_words_in(3111, 0, def);
    El h = make_words_in(2110, 0, {0x30000 | c.pattern, 1, 2, 3});
    to_target();
    g.definition[0] = d.m;
    g.definition[1] = d.p;
    g.pattern_check[120] = c.check;
    g.mkup = c.mkup;
    g.chknpat = c.chknpat;
    g.chkpname = c.chkpname;
    g.name_number = c.name_number;
    if (c.system) g.system_needed[5] = 1;
    g.ptst_makes = c.ptst != 0;
    El made;
    EXPECT_EQ(copy(h, &made), c.result);
    std::vector<El> hatches = of_type(t, 2110);
    if (c.low_bits < 0) {
      EXPECT_TRUE(hatches.empty()) << "no copy stays";
      EXPECT_EQ(made.p, 0);
    } else {
      ASSERT_EQ(hatches.size(), 1u);
      EXPECT_EQ(word(hatches[0], 0), 0x30000 | c.low_bits) << "high bits kept";
    }
    if (c.definition_read) {
      ASSERT_EQ(g.mkup_names.size(), 1u);
      EXPECT_EQ(g.mkup_names[0], "PAT1    ");
      EXPECT_EQ(g.mkup_words[0], 3) << "the definition's words from word 4";
    } else {
      EXPECT_TRUE(g.mkup_names.empty());
    }
    EXPECT_EQ(g.chknpat_calls, c.mkup == 3 ? 1 : 0);
    EXPECT_EQ(of_type(t, 3111).size(), c.system && c.ptst ? 1u : 0u);
    check();
    TearDown();
  }
  SetUp();
}

// A plain copy takes over a line style from 200 up and width 100 only; a failure of the
// style or width service fails the copy with its code and leaves no copy.
TEST_F(ElementCopy, PlainCopyTakesOverExtendedStylesAndWidth100) {
  struct Case {
    const char* what;
    int32_t gt, style, width_code, sw0, sw2, getstyl, chgstyl, getwdth, chgwdth;
    int32_t result;
    size_t style_calls, width_calls;
  };
  const Case cases[] = {
      {"style below 200 stays", 2, 150, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
      {"style 250 set", 2, 250, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0},
      {"style switch off", 2, 250, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"style read fails", 2, 250, 0, 1, 1, 4, 0, 0, 0, 150, 0, 0},
      {"style set model full", 2, 250, 0, 1, 1, 0, 100, 0, 0, 100, 1, 0},
      {"style set fails", 2, 250, 0, 1, 1, 0, 9, 0, 0, 150, 1, 0},
      {"width 100 set", 3, 0, 100, 1, 1, 0, 0, 0, 0, 0, 0, 1},
      {"width 5 stays", 3, 0, 5, 1, 1, 0, 0, 0, 0, 0, 0, 0},
      {"width read fails", 3, 0, 100, 1, 1, 0, 0, 3, 0, 150, 0, 0},
      {"width set gives 1", 3, 0, 100, 1, 1, 0, 0, 0, 1, 130, 0, 1},
      {"width set model full", 3, 0, 100, 1, 1, 0, 0, 0, 100, 100, 0, 1},
      {"width set fails", 3, 0, 100, 1, 1, 0, 0, 0, 8, 150, 0, 1},
      {"a point has neither", 1, 250, 100, 1, 1, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    El e = c.gt == 1 ? make_point(1, 2) : c.gt == 2 ? make_line(0, 0, 1, 0) : make_circle(0, 0, 1);
    to_target();
    g.style[e.p] = {c.style, 2.5};
    g.width[e.p] = {0, 0, c.width_code, 4, 0.35};
    g.inherit[0] = c.sw0;
    g.inherit[2] = c.sw2;
    g.getstyl = c.getstyl;
    g.chgstyl = c.chgstyl;
    g.getwdth = c.getwdth;
    g.chgwdth = c.chgwdth;
    El made;
    EXPECT_EQ(copy(e, &made), c.result);
    EXPECT_EQ(g.style_calls.size(), c.style_calls);
    EXPECT_EQ(g.width_calls.size(), c.width_calls);
    if (!g.style_calls.empty()) {
      EXPECT_EQ(g.style_calls[0].second, 250);
    }
    if (!g.width_calls.empty()) {
      EXPECT_EQ(g.width_calls[0].code, 100);
      EXPECT_EQ(g.width_calls[0].third, 4);
      EXPECT_EQ(g.width_calls[0].first, 0.35);
    }
    EXPECT_EQ(of_type(t, c.gt).size(), c.result == 0 ? 1u : 0u);
    check();
    TearDown();
  }
  SetUp();
}

// The width an annotation's copy gets: the source's when a switch keeps it, else the
// current width for the kinds that take it; and the colour by switch 3.
TEST_F(ElementCopy, AnnotationInheritsWidthAndColourByTheSwitches) {
  struct Case {
    const char* what;
    int32_t gt, sgt, style, sw1, sw2, src_code, lw1;
    int32_t code, third;
    double first;
  };
  const Case cases[] = {
      {"switches off: current width", 3018, 4, 0, 0, 0, 100, 100, 100, 3, 7},
      {"switch 2 keeps width 100", 3018, 4, 0, 0, 1, 100, 100, 100, 9, 2.5},
      {"switch 1 keeps code 5", 3018, 4, 0, 1, 0, 5, 100, 5, 9, 2.5},
      {"switch 1 drops code 100", 3018, 4, 0, 1, 0, 100, 100, 100, 3, 7},
      {"switch 2 drops code 5", 3018, 4, 0, 0, 1, 5, 100, 100, 3, 7},
      {"style 8 takes no width", 3018, 4, 8, 0, 0, 100, 100, 0, 0, 0},
      {"another annotation takes none", 3016, 4, 0, 0, 0, 100, 100, 0, 0, 0},
      {"current width not 100", 3018, 4, 0, 0, 0, 100, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    El src = make_words_in(c.gt, c.sgt, std::vector<int32_t>(8, 0));
    C_mgrpl_chghcolr(src.ep(), 6);
    to_target();
    El cp = make_words_in(c.gt, c.sgt, std::vector<int32_t>(8, 0));
    LWLS2.w[1] = c.lw1;
    LWLS2.w[2] = 3;
    LWLS2.w[4] = 7;
    LWLS2.w[5] = 11;
    MODAL.w[0] = 2;
    g.style[src.p] = {c.style, 1};
    g.width[src.p] = {0, 0, c.src_code, 9, 2.5};
    g.inherit[1] = c.sw1;
    g.inherit[2] = c.sw2;
    g.inherit[3] = 1;
    g.inherit[4] = 0;
    EXPECT_EQ(C_ctpst_cptrelm_inherit(src.ep(), cp.ep()), 0);
    ASSERT_EQ(g.width_calls.size(), 1u);
    EXPECT_EQ(g.width_calls[0].p, cp.p);
    EXPECT_EQ(g.width_calls[0].code, c.code);
    EXPECT_EQ(g.width_calls[0].third, c.third);
    EXPECT_EQ(g.width_calls[0].first, c.first);
    EXPECT_EQ(C_mgqry_gethcolr(cp.ep()), 6) << "the source's colour";
    g.inherit[3] = 0;
    EXPECT_EQ(C_ctpst_cptrelm_inherit(src.ep(), cp.ep()), 0);
    EXPECT_EQ(C_mgqry_gethcolr(cp.ep()), 2) << "the current colour";
    TearDown();
  }
  SetUp();
  // A failing style read or width change erases the annotation's copy.
  El a = make_words_in(3018, 4, std::vector<int32_t>(8, 0));
  const int32_t atop[2] = {a.m, a.p};
  C_mecrt_ststoelm(atop);
  make_line(0, 0, 1, 0);
  to_target();
  for (int which = 0; which < 2; ++which) {
    g.getstyl = which == 0 ? 4 : 0;
    g.chgwdth = which == 1 ? 6 : 0;
    El made;
    EXPECT_EQ(copy(a, &made), which == 0 ? 4 : 6);
    EXPECT_EQ(made.p, 0);
    EXPECT_TRUE(of_type(t, 3018).empty());
    EXPECT_TRUE(of_type(t, 2).empty()) << "no component left";
    check();
  }
}

// Text fix: the spread of an annotation's text scales with the paste; dimension fix on
// the kinds that need it.
TEST_F(ElementCopy, TextAndDimensionFixes) {
  El a = make_words_in(3018, 1, std::vector<int32_t>(8, 0));
  to_target();
  g.layout[s] = {0, 0, 10, 5, 30, 99};
  g.layout[t] = {0, 0, 110, 20, 111, 77};
  KANJI.w[7] = 11;
  KANJI.w[8] = 0;
  const double to[5] = {100, 0, 1, 0, 2};
  El made;
  ASSERT_EQ(copy(a, &made, to), 0);
  ASSERT_EQ(g.modtxt_layouts.size(), 1u);
  EXPECT_EQ(g.modtxt_layouts[0][4], 110 + 20 * 2.0) << "spread 20 scaled by 2";
  EXPECT_EQ(g.modtxt_layouts[0][5], 20);
  EXPECT_EQ(KANJI.w[8], 11);
  g.modtxt_layouts.clear();
  g.brktxt = 1;  // the source's text does not split: no fix
  ASSERT_EQ(copy(a, &made, to), 0);
  EXPECT_TRUE(g.modtxt_layouts.empty());

  struct Case {
    int32_t gt, sgt, dimtype;
    bool fixed;
  };
  const Case cases[] = {{3016, 11, 0, true},  {3016, 12, 0, false}, {3016, 27, 0, true},
                        {3020, 0, 0, true},   {3015, 11, 0, false}, {3015, 7, 3021, true},
                        {3015, 7, 3016, false}, {3018, 8, 3021, true}, {3014, 3, 3021, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gt) + "/" + std::to_string(c.sgt));
    const int32_t stop[2] = {s, 0};
    C_mltmi_micrnt(s);
    C_mecrt_ststoelm(stop);
    El d = make_words_in(c.gt, c.sgt, std::vector<int32_t>(8, 0));
    const int32_t ttop[2] = {t, 0};
    C_mltmi_micrnt(t);
    C_mecrt_ststoelm(ttop);
    g.dimtype = c.dimtype;
    g.ansmod_calls.clear();
    ASSERT_EQ(copy(d, &made), 0);
    EXPECT_EQ(g.ansmod_calls, c.fixed ? std::vector<int32_t>{made.p} : std::vector<int32_t>{});
  }
  check();
}

// The components of an annotation's copy are finished like single copies (a point gets
// sub type 0, a curve of sub type 0 loses its last two words, a width of 100 is taken
// over) and moved; the annotation's own colour comes by switch 3.
TEST_F(ElementCopy, AnnotationComponentsAreFinishedAndMoved) {
  El a = make_words_in(3018, 5, std::vector<int32_t>(8, 0));
  const int32_t owner[2] = {a.m, a.p};
  C_mecrt_ststoelm(owner);
  make_doubles(1, {2, 3}, 2);
  make_words_in(15, 0, {1, 2, 3, 4, 5, 6, 7, 8});
  El line = make_line(0, 0, 4, 0);
  to_target();
  g.width[line.p] = {0, 0, 100, 2, 0.5};
  const double to[5] = {10, 20, 1, 0, 1};
  El made;
  ASSERT_EQ(copy(a, &made, to), 0);
  std::vector<El> comps;
  for (int32_t i = 0;; ++i) {
    El c;
    if (C_meqry_splchk(made.ep(), i, c.ep()) != 0 || c.p == 0) break;
    comps.push_back(c);
  }
  ASSERT_EQ(comps.size(), 3u);
  int32_t sgt = -1;
  ASSERT_EQ(gt_of(comps[0], &sgt), 1);
  EXPECT_EQ(sgt, 0) << "a copied point has sub type 0";
  EXPECT_NEAR(dbl(comps[0], 0), 12, 1e-12);
  EXPECT_NEAR(dbl(comps[0], 1), 23, 1e-12);
  ASSERT_EQ(gt_of(comps[1]), 15);
  EXPECT_EQ(word(comps[1], 6), 0);
  EXPECT_EQ(word(comps[1], 7), 0);
  EXPECT_EQ(word(comps[1], 5), 6) << "the rest of the curve stays";
  ASSERT_EQ(gt_of(comps[2]), 2);
  ASSERT_EQ(g.width_calls.size(), 2u) << "the annotation's width and the line's 100";
  EXPECT_EQ(g.width_calls[1].p, comps[2].p);
  EXPECT_EQ(g.width_calls[1].code, 100);
  check();
}

// Composite-file mode: the hidden-line record goes with the copy (also beyond the fixed
// area of 1000 entries) and the target gets hidden-line style 9 when it has none.
TEST_F(ElementCopy, HiddenLinesGoAlongInCompositeMode) {
  El small = make_line(0, 0, 1, 0), big = make_line(0, 1, 1, 1);
  g.hidden[small.p] = {1, 2, 3, 4};
  for (int i = 0; i < 2 * 1500; ++i) g.hidden[big.p].push_back(i);
  to_target();
  g.composite = 0;
  El made;
  ASSERT_EQ(copy(small, &made), 0);
  EXPECT_TRUE(g.hidden_written.empty()) << "composite mode off";
  g.composite = 1;
  g.gethdsty = -1;
  ASSERT_EQ(copy(small, &made), 0);
  ASSERT_EQ(copy(big, &made), 0);
  ASSERT_EQ(g.hidden_written.size(), 2u);
  EXPECT_EQ(g.hidden_written[0], g.hidden[small.p]);
  EXPECT_EQ(g.hidden_written[1], g.hidden[big.p]);
  EXPECT_EQ(g.hidden_styles, (std::vector<int32_t>{9, 9}));

  struct Case {
    const char* what;
    int32_t adsublen, gethdinf, sethdinf, gethdsty, sethdsty, result;
  };
  const Case cases[] = {
      {"no record length", 3, 0, 0, 0, 0, 3},     {"no memory reading", 0, -6, 0, 0, 0, 2},
      {"read fails", 0, -1, 0, 0, 0, 150},         {"more than the area", 0, 3, 0, 0, 0, 150},
      {"write model full", 0, 0, -9, 0, 0, 100},   {"write fails", 0, 0, 4, 0, 0, 150},
      {"style model full", 0, 0, 0, -1, -6, 100},  {"style fails", 0, 0, 0, -1, 2, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.adsublen = c.adsublen;
    g.use_gethdinf_override = c.gethdinf != 0;
    g.gethdinf_override = c.gethdinf;
    g.sethdinf = c.sethdinf;
    g.gethdsty = c.gethdsty;
    g.sethdsty = c.sethdsty;
    size_t lines = of_type(t, 2).size();
    EXPECT_EQ(copy(small, &made), c.result);
    EXPECT_EQ(of_type(t, 2).size(), lines) << "the failed copy is erased";
  }
  check();
}

// The placement of a part element (operation 1010) is the similarity of the two frames,
// with its direction kept a unit vector; other elements are refused.
TEST_F(ElementCopy, PartPlacementFollowsTheFramesAndKeepsAUnitDirection) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> u(-100, 100), ang(-3.2, 3.2), sc(0.2, 5);
  for (int k = 0; k < 50; ++k) {
    double px = u(rng), py = u(rng), pa = ang(rng), ps = sc(rng);
    std::vector<int32_t> w(12, 0);
    double pl[5] = {px, py, std::cos(pa), std::sin(pa), ps};
    std::memcpy(w.data(), pl, sizeof pl);
    El e = make_words_in(2003, 10, w);
    double fa = ang(rng), ta = ang(rng);
    double from[5] = {u(rng), u(rng), std::cos(fa) * 3, std::sin(fa) * 3, sc(rng)};
    double to[5] = {u(rng), u(rng), std::cos(ta), std::sin(ta), sc(rng)};
    El out;
    int32_t st = -1;
    ASSERT_EQ(C_mgrpl_trelem(1010, from, to, e.ep(), out.ep(), &st), 0);
    EXPECT_EQ(out.p, e.p);
    double k2 = to[4] / from[4], r = ta - fa;
    double dx = px - from[0], dy = py - from[1];
    EXPECT_NEAR(dbl(e, 0), to[0] + k2 * (std::cos(r) * dx - std::sin(r) * dy), 1e-8);
    EXPECT_NEAR(dbl(e, 1), to[1] + k2 * (std::sin(r) * dx + std::cos(r) * dy), 1e-8);
    EXPECT_NEAR(dbl(e, 2), std::cos(pa + r), 1e-12);
    EXPECT_NEAR(dbl(e, 3), std::sin(pa + r), 1e-12);
    EXPECT_NEAR(std::hypot(dbl(e, 2), dbl(e, 3)), 1.0, 1e-15) << "unit direction";
    EXPECT_NEAR(dbl(e, 4), ps * k2, 1e-9);
  }
  El l = make_line(0, 0, 1, 0);
  const double from[5] = {0, 0, 1, 0, 1}, to[5] = {5, 5, 1, 0, 1};
  El out;
  int32_t st = -1;
  EXPECT_EQ(C_mgrpl_trelem(1010, from, to, l.ep(), out.ep(), &st), 300);
  EXPECT_EQ(out.p, 0);
  EXPECT_NEAR(dbl(l, 2), 0, 1e-12) << "left where it was";
  expect_store_ok(s);
}

// A paste through the cut model: dittos in composite-file mode name the detail the
// composite detail table gives; a part into a model outside type 3 that then holds a
// part it may not hold fails with 110; the symbol state is read again after a paste.
class CompositePaste : public ElementCopy {
 protected:
  int32_t cut(std::initializer_list<El> es) {
    for (const El& e : es) C_group_addtmp(e.ep());
    double base[2] = {0, 0};
    int32_t r = C_ctpst_cpput(base);
    C_group_cltmplst();
    return r;
  }
};

TEST_F(CompositePaste, DittosNameTheDetailOfTheCompositeTable) {
  El d = make_words_in(3007, 0, std::vector<int32_t>(30, 0));
  std::vector<int32_t> xw(12, 0);
  double pl[5] = {4, 4, 1, 0, 1};
  std::memcpy(xw.data(), pl, sizeof pl);
  xw[11] = d.p;
  El x = make_words_in(2001, 0, xw);
  El line = make_line(0, 0, 2, 0);
  El other = make_words_in(3007, 0, std::vector<int32_t>(30, 0));
  C_mltmi_miactv(s);
  g.composite = 1;  // the cut model is kept under the composite key
  ASSERT_EQ(cut({x}), 0);
  const double frame[5] = {10, 0, 1, 0, 1};
  // The table names the other detail of the model: the new ditto shows it, no detail made.
  g.detail_table[d.p] = other.p;
  size_t details = of_type(s, 3007).size();
  C_mltmi_micrnt(s);
  ASSERT_EQ(C_ctpst_cptelm(frame), 0);
  std::vector<El> dittos = of_type(s, 2001);
  ASSERT_EQ(dittos.size(), 2u);
  EXPECT_EQ(word(dittos[1], 11), other.p);
  EXPECT_NEAR(dbl(dittos[1], 0), 14, 1e-12);
  EXPECT_EQ(of_type(s, 3007).size(), details) << "no detail copied";
  EXPECT_EQ(CPST.w[63], 0);
  EXPECT_EQ(g.table_counts, (std::vector<int32_t>{1}));
  // No entry, or an entry naming no detail: 1, and no ditto stays.
  for (int32_t named : {-1, line.p}) {
    g.detail_table.clear();
    if (named > 0) g.detail_table[d.p] = named;
    C_mltmi_micrnt(s);
    EXPECT_EQ(C_ctpst_cptelm(frame), 1);
    EXPECT_EQ(of_type(s, 2001).size(), 2u);
  }
  expect_store_ok(s);
}

TEST_F(CompositePaste, ModelTypeCheckAndSymbolStateAfterThePaste) {
  // A model of type 2 holding a kind-10 part: the check refuses it, whatever the paste.
  std::vector<int32_t> pw(12, 0);
  double pl[5] = {0, 0, 1, 0, 1};
  std::memcpy(pw.data(), pl, sizeof pl);
  El ref = make_words_in(2003, 30, pw);
  int32_t word10 = -1;
  C_mltmi_micrnt(s);
  EXPECT_EQ(C_sgldbl_chkmdchg(2, &word10), 0) << "a reference part is allowed";
  El local = make_words_in(2003, 10, pw);
  EXPECT_EQ(C_sgldbl_chkmdchg(2, &word10), 1);
  EXPECT_EQ(word10, local.p);
  EXPECT_EQ(C_sgldbl_chkmdchg(3, &word10), 0);
  EXPECT_EQ(word10, 0);
  El line = make_line(0, 0, 1, 0);
  C_mltmi_miactv(s);
  ASSERT_EQ(cut({line}), 0);
  C_sgldbl_chgmdtyp(2);
  const double frame[5] = {1, 1, 1, 0, 1};
  C_mltmi_micrnt(s);
  EXPECT_EQ(C_ctpst_cptelm(frame), 110);
  C_sgldbl_chgmdtyp(3);
  (void)ref;

  // The symbol state: entries 1 and 3 in use, 2 free, the table 4 entries long.
  std::vector<int32_t> tw(16, 0);
  tw[1] = 7;
  tw[2] = 9;
  tw[8] = 5;
  El table = make_words_in(3004, 0, tw);
  ASSERT_EQ(C_merpl_setmdlh(3004, table.ep()), 0);
  std::memset(&SYDTA, 0, sizeof SYDTA);
  SYDTA.w[0] = 10;
  int32_t r = -1;
  C_fksy1_initsy(3, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(SYDTA.w[1], 3);
  EXPECT_EQ(SYDTA.w[3], 2);
  EXPECT_EQ(SYDTA.w[16], table.p);
  EXPECT_EQ(SYDTA.w[17], 18);
  to_target();
  C_fksy1_initsy(3, &r);
  EXPECT_EQ(r, 1) << "no symbol table";
  EXPECT_EQ(C_fksy1_vtsinit(1), 0);
  expect_store_ok(s);
}

// A pasted dimension's composite curve that names a pasted spline counts on the new
// spline: the copy of the spline starts with no offset curves of its own.
TEST_F(CompositePaste, ACurveOfAPastedDimensionCountsOnItsNewParent) {
  const double pts[6] = {0, 0, 3, 4, 7, 2};
  std::vector<int32_t> sw(200, 0);
  int32_t n = kq_curve_spline_data(pts, 3, sw.data(), 200);
  ASSERT_GT(n, 0);
  sw.resize(static_cast<size_t>(n));
  El spline = make_words_in(15, 0, sw);
  El dim = make_words_in(3016, 12, std::vector<int32_t>(8, 0));
  const int32_t owner[2] = {dim.m, dim.p};
  C_mecrt_ststoelm(owner);
  std::vector<int32_t> cw(12);
  kq_curve_offset_data(spline.p, 2, 1.0, cw.data(), 12);
  El curve = make_words_in(15, 2, cw);
  const int32_t stop[2] = {s, 0};
  C_mecrt_ststoelm(stop);
  El other = make_words_in(15, 2, cw);  // a second offset curve, not cut
  int32_t st = -1;
  ASSERT_EQ(C_merpl_addosp(curve.ep(), &st), 0);
  ASSERT_EQ(C_merpl_addosp(other.ep(), &st), 0);
  ASSERT_EQ(C_meqry_getoffsp(spline.ep()), 2);
  C_mltmi_miactv(s);
  ASSERT_EQ(cut({spline, dim}), 0);
  const double frame[5] = {50, 0, 1, 0, 1};
  C_mltmi_micrnt(s);
  ASSERT_EQ(C_ctpst_cptelm(frame), 0);
  std::vector<El> splines;
  for (const El& e : of_type(s, 15)) {
    int32_t sg = -1;
    gt_of(e, &sg);
    if (sg == 0) splines.push_back(e);
  }
  ASSERT_EQ(splines.size(), 2u);
  EXPECT_EQ(C_meqry_getoffsp(spline.ep()), 2) << "the source keeps its count";
  EXPECT_EQ(C_meqry_getoffsp(splines[1].ep()), 1) << "the copy counts the pasted curve once";
  std::vector<El> dims = of_type(s, 3016);
  ASSERT_EQ(dims.size(), 2u);
  El member;
  ASSERT_EQ(C_meqry_splchk(dims[1].ep(), 0, member.ep()), 0);
  EXPECT_EQ(word(member, 10), splines[1].p);
  expect_store_ok(s);
}

}  // namespace
