// Cut and paste through the cut model: the cut of a small drawing (what is refused,
// the work marks in both models), the paste in a turned frame (plain elements, a
// detail shown by two dittos, a dimension naming a line, a shared attribute, a part),
// the failure codes, pasted coordinates against the closed-form similarity, random
// cut, paste and drop programs, failures injected at each creation, bad pointers.
#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string>

#include "kq/kqctpst.h"
#include "kq/kqfk2_erase.h"
#include "kq/kqgroup.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqvmi_paste.h"
#include "platform/util/block_words.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

// The hatch pattern check of the pattern library: drawing-defined pattern 150 fails it.
// The detail-count check: too many details beyond a limit the tests set.
namespace {
// Read by C_cel_ckdtcnt below. It is high enough for the ordinary tests; FailureCodes sets it to
// 0, so a paste with even one detail is too many. CutPaste::SetUp restores both switches.
int32_t g_detail_limit = 1000;
// The answer C_styl2_gtinhert gives to question 3: 1 lets a pasted annotation keep its source
// colour, 0 gives it the current one.
int32_t g_inherit_colour = 1;
}
extern "C" {
// Stands in for the library's pattern check under its C name. The definition pointer may be null.
// Status 1 for pattern 150 is what makes the cut drop the fixture's hatch.
void C_arf_chkpat2(int32_t number, int32_t* definition, int32_t* status) {
  if (definition) definition[0] = definition[1] = 0;
  *status = number == 150 ? 1 : 0;
}
// 11 is this check's own code; the paste reports it to its caller as 3.
int32_t C_cel_ckdtcnt(int32_t, int32_t count) { return count > g_detail_limit ? 11 : 0; }
int32_t C_styl2_gtinhert(int32_t which) { return which == 3 ? g_inherit_colour : 1; }
}
KQ_EXPORT int32_t C_sgldbl_chgmdtyp(int32_t type);

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives the type and, if asked, the sub type. The show flag and length are fetched because the
// call returns them together.
int32_t hdr_gt(const El& e, int32_t* sgt = nullptr) {
  int32_t gt = 0, s = 0, show = 0, len = 0;
  C_mgqry_gethdr(e.ep(), &gt, &s, &show, &len);
  if (sgt) *sgt = s;
  return gt;
}
// The index counts doubles from 0, whereas word() counts 32-bit words: a placement's five doubles
// fill words 0 to 9, so word 10 is the first one after them.
double dbl(const El& e, int i) {
  double d[1] = {0};
  C_mgqry_retrve(e.ep(), 1, i, d);
  return d[0];
}
int32_t word(const El& e, int i) {
  int32_t w = 0;
  C_mgqry_retrve_l(e.ep(), 1, i, &w);
  return w;
}
// Status 0 means the pointer names an existing element. st starts at 1, so a status left unset
// counts as not live.
bool live(const El& e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e.ep(), &st);
  return st == 0;
}
El el(int32_t m, int32_t p) { return El{m, p}; }

// Walks the temporary group from {0, 0}, handing each element back as the previous one, until the
// call fails or gives position 0. The result is a copy, so a test may erase or empty the group
// while it goes through it.
std::vector<El> group() {
  std::vector<El> out;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
    out.push_back(el(next[0], next[1]));
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return out;
}

// The temporary group in the order its elements were made (the class walk of the current
// model, which keeps creation order in each class): a paste may take erased records
// again, so position order is not the paste's order.
std::vector<El> group_as_made() {
  // The class walk supplies the order and the group the choice: each element walked is kept only
  // if the group holds it. The walk covers the current model, so the pasted-into model has to be
  // current.
  std::vector<El> g = group(), out;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
    for (const El& e : g)
      if (e.m == next[0] && e.p == next[1]) out.push_back(e);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return out;
}

// Live elements of a model (or of one container of it) by position, of the types given
// (all when empty).
std::vector<El> elements(int32_t m, std::set<int32_t> types = {}, int32_t container = 0) {
  std::vector<El> out;
  int32_t all[2] = {m, container};
  // Sets the scope before the walk starts. Container 0 takes in the whole model, elements inside
  // details and parts included; callers that want the top level alone also test C_mgqry_getvwptr.
  C_meqry_stnexte(all);
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    El e{next[0], next[1]};
    if (types.empty() || types.count(hdr_gt(e))) out.push_back(e);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return out;
}

// Fixture for the cut and paste entries: one active model, with new elements going to its top
// level. The helpers build elements from raw words, and a test then fills the temporary group,
// cuts with C_ctpst_cpput and pastes with C_ctpst_cptelm.
class CutPaste : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // CPST is global and outlives a test; a refused list or detail count left in it would be taken
    // for the next test's result.
    std::memset(&CPST, 0, sizeof CPST);
    // Model type 3 accepts local parts; the parts test switches to 2 to have them refused.
    C_sgldbl_chgmdtyp(3);
    g_detail_limit = 1000;
    g_inherit_colour = 1;
    m = open_model();
    C_mltmi_miactv(m);
    top = {m, 0};
    C_mecrt_ststoelm(top.ep());
  }
  void TearDown() override {
    // The group is emptied while the models it names still exist.
    C_group_cltmplst();
    ModelTest::TearDown();
  }
  // Stores an element from raw words in the current container. The element is returned even when
  // the store failed, so the EXPECT is what reports it.
  El make_words(int32_t gt, int32_t sgt, std::vector<int32_t> w) {
    El e;
    int32_t st = -1, scratch = 0;
    auto t = typerec(gt, sgt);
    C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(w.size()), w.data(), &scratch, e.ep(), &st);
    EXPECT_EQ(st, 0) << gt;
    return e;
  }
  // Twelve words: x, y, cosine, sine and scale as doubles in words 0 to 9, word 10 left at 0, and
  // in word 11 the position of the detail or part header that is shown. The placement is unturned
  // at scale 1.
  El make_placed(int32_t gt, int32_t sgt, double x, double y, int32_t ref) {
    std::vector<int32_t> w(12, 0);
    double d[5] = {x, y, 1, 0, 1};
    std::memcpy(w.data(), d, sizeof d);
    w[11] = ref;
    return make_words(gt, sgt, w);
  }
  // New elements go into this container until the next call, so a test goes back to top once it
  // has filled a detail or header.
  void into(const El& c) { C_mecrt_ststoelm(c.ep()); }
  El att(int32_t number, const char* text, const El& carrier) {
    El a;
    int32_t st = -1;
    C_mecrt_makatt(carrier.ep(), number, text, static_cast<int32_t>(std::strlen(text)), 1, a.ep(), &st);
    EXPECT_EQ(st, 0);
    return a;
  }
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  void add(std::initializer_list<El> es) {
    for (const El& e : es) ASSERT_EQ(C_group_addtmp(e.ep()), 0);
  }
  // Goes through the model numbers instead of the test's own models, so the cut model and models
  // opened later are checked too.
  void check_models() {
    for (int32_t n = 1; n <= 1000; ++n)
      if (kq_md_valid(n)) expect_store_ok(n);
  }
  // A line is kept as a unit normal (a, b), its distance c and two parameters along it; an end is
  // c(a, b) + u(b, -a). With a = 0, b = 1, c = 20 and u = 10 and 20 the ends are (10, 20) and (20,
  // 20).
  static void line_ends(const El& l, double* p) {
    double a = dbl(l, 0), b = dbl(l, 1), c = dbl(l, 2), u1 = dbl(l, 3), u2 = dbl(l, 4);
    p[0] = c * a + u1 * b;
    p[1] = c * b - u1 * a;
    p[2] = c * a + u2 * b;
    p[3] = c * b - u2 * a;
  }
  int32_t m = 0;
  El top;
};

// The fixture drawing of the cut: line L, circle C, point P (sub type 2), text T of sub
// type 5, hatch H with pattern 150, detail D (a line and a point of sub type 3) shown
// by dittos X1 and X2, dimension 3016/12 whose composite curve names L, attribute 5/A
// on L and C.
struct Drawing {
  // Dline and Dpoint lie inside D, and curve inside dim; the others are at the top level.
  El L, C, P, T, H, D, Dline, Dpoint, X1, X2, dim, curve, A;
};

class CutPasteFixture : public CutPaste {
 protected:
  Drawing d;
  void build() {
    d.L = make_line(10, 20, 20, 20);
    d.C = make_circle(15, 25, 5);
    // Sub type 2 is there to be lost: the pasted point must come out with 0.
    d.P = make_doubles(1, {10, 20}, 2);
    d.T = make_words(1000, 5, std::vector<int32_t>(16, 0));
    d.H = make_words(2110, 0, {150, 0, 0, 0});
    // The detail's words are all zero, so whatever the copy holds in its use count or point words
    // was put there by the paste.
    d.D = make_words(3007, 0, std::vector<int32_t>(30, 0));
    int32_t st0 = -1;
    // Detail names are eight characters, padded with blanks.
    C_merpl_ptdlnm(d.D.ep(), "DET1    ", &st0);
    ASSERT_EQ(st0, 0);
    into(d.D);
    d.Dline = make_line(0, 0, 5, 0);
    d.Dpoint = make_doubles(1, {5, 0}, 3);
    into(top);
    d.X1 = make_placed(2001, 0, 40, 40, d.D.p);
    d.X2 = make_placed(2001, 0, 60, 40, d.D.p);
    d.dim = make_words(3016, 12, std::vector<int32_t>(8, 0));
    into(d.dim);
    std::vector<int32_t> cw(12, 0);
    // The curve names L by its position in this model, so a paste has to put the new line's
    // position here.
    cw[10] = d.L.p;
    d.curve = make_words(15, 2, cw);
    into(top);
    d.A = att(5, "A", d.L);
    int32_t st = -1;
    // The same attribute element is given to a second carrier instead of being made twice, so that
    // the paste can be checked for sharing.
    ASSERT_EQ(C_merpl_addatt(d.A.ep(), 1, 256, d.C.ep(), &st), 0);
    check_models();
  }
  // The check goes before the cut, since it takes T and H out of the group and the cut copies what
  // is left. The base point (10, 20) is L's first end, which keeps the expected coordinates easy
  // to work out.
  void cut_all() {
    add({d.L, d.C, d.P, d.T, d.H, d.X1, d.X2, d.dim});
    C_ctpst_cpchkelm();
    double base[2] = {10, 20};
    ASSERT_EQ(C_ctpst_cpput(base), 0);
  }
};

TEST_F(CutPasteFixture, CutRefusesTextsAndFailedHatchesAndMarksExactlyTheGroup) {
  build();
  add({d.L, d.C, d.P, d.T, d.H, d.X1, d.X2, d.dim});
  C_ctpst_cpchkelm();
  EXPECT_EQ(CPST.w[129], m);
  // The refused list holds pairs of model and position from word 129 on.
  EXPECT_EQ(CPST.w[130], d.T.p) << "refused text recorded first";
  EXPECT_EQ(CPST.w[131], 0);
  // The text and the hatch are both gone from the group and the rest keeps its order, but word 131
  // is still 0: only the text was recorded.
  std::vector<int32_t> in;
  for (const El& e : group()) in.push_back(e.p);
  EXPECT_EQ(in, (std::vector<int32_t>{d.L.p, d.C.p, d.P.p, d.X1.p, d.X2.p, d.dim.p}));
  double base[2] = {10, 20};
  ASSERT_EQ(C_ctpst_cpput(base), 0);
  int32_t cut = C_ctpst_getcpmdl();
  ASSERT_NE(cut, 0);
  // Model attribute 1 with the value 5112 is how a cut model is recognised;
  // AFailedCutKeepsThePreviousCutModel counts models by it.
  EXPECT_EQ(C_mltmi_miqatr(cut, 1), 5112);
  // The cut model keeps the source's positions, so one set of positions serves for both. Elements
  // that only came along, such as the detail behind the dittos, must carry no mark.
  std::set<int32_t> marked(in.begin(), in.end());
  for (int32_t model : {m, cut})
    for (const El& e : elements(model))
      EXPECT_EQ(C_mgqry_getwork(el(model, e.p).ep()), marked.count(e.p) ? -100 : 0) << e.p;
  EXPECT_EQ(CPST.w[654], 6);
  // Records are 12 words long and positions count from 1: position 1 is in record 1, position 13
  // in record 2. Words 655 and 656 hold the records of the first and last marked element.
  EXPECT_EQ(CPST.w[655], (d.L.p - 1) / 12 + 1);
  EXPECT_EQ(CPST.w[656], (d.dim.p - 1) / 12 + 1);
  double b[2];
  // The base point is two doubles from byte 2600, the four words just before the count in word
  // 654.
  std::memcpy(b, CPST.b + 2600, sizeof b);
  EXPECT_EQ(b[0], 10);
  EXPECT_EQ(b[1], 20);
  check_models();
  EXPECT_EQ(C_ctpst_clscpmdl(), 0);
  EXPECT_EQ(C_ctpst_clscpmdl(), 1) << "no cut model any more";
  C_group_cltmplst();
  // A return of 1 also covers an empty group.
  EXPECT_EQ(C_ctpst_cpput(base), 1) << "empty group";
}

// Only the dimension is chosen, but the curve inside it names L. The cut adds L to the group,
// ahead of the dimension, so that a paste finds something to name.
TEST_F(CutPasteFixture, DimensionBringsTheElementItNamesIntoTheCut) {
  build();
  add({d.dim});
  double base[2] = {0, 0};
  ASSERT_EQ(C_ctpst_cpput(base), 0);
  std::vector<int32_t> in;
  for (const El& e : group()) in.push_back(e.p);
  EXPECT_EQ(in, (std::vector<int32_t>{d.L.p, d.dim.p}));
}

TEST_F(CutPasteFixture, PasteTurnedCopiesEveryKindOnce) {
  build();
  cut_all();
  // Nothing has been erased yet, so new elements lie past this position; that is how the pasted
  // ones are told from their sources.
  int32_t end_before = kq::bw(MODEL, 4);
  // The group still holds the sources; emptied here, it later holds only what the paste added.
  C_group_cltmplst();
  // Placed at (110, 20) and turned by 90 degrees at scale 1. An offset (dx, dy) from the base
  // point lands at (110 - dy, 20 + dx).
  double frame[5] = {110, 20, 0, 1, 1};
  ASSERT_EQ(C_ctpst_cptelm(frame), 0);
  check_models();
  std::vector<El> made;
  for (const El& e : elements(m))
    if (e.p > end_before) made.push_back(e);
  // Picks the new elements of one type; owner is the position of the container, 0 for the top
  // level and -1 for wherever they lie.
  auto of = [&](int32_t gt, int32_t owner = -1) {
    std::vector<El> out;
    for (const El& e : made)
      if (hdr_gt(e) == gt && (owner < 0 || C_mgqry_getvwptr(e.ep()) == owner)) out.push_back(e);
    return out;
  };
  // Plain elements at the top level.
  std::vector<El> lines = of(2, 0), circles = of(3, 0), points = of(1, 0);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(circles.size(), 1u);
  ASSERT_EQ(points.size(), 1u);
  double p[4];
  line_ends(lines[0], p);
  // L's ends are (0, 0) and (10, 0) from the base point, which turn into (110, 20) and (110, 30).
  EXPECT_NEAR(p[0], 110, 1e-9);
  EXPECT_NEAR(p[1], 20, 1e-9);
  EXPECT_NEAR(p[2], 110, 1e-9);
  EXPECT_NEAR(p[3], 30, 1e-9);
  // The centre's offset (5, 5) turns into (-5, 5), giving (105, 25).
  EXPECT_NEAR(dbl(circles[0], 0), 105, 1e-9);
  EXPECT_NEAR(dbl(circles[0], 1), 25, 1e-9);
  EXPECT_NEAR(dbl(circles[0], 2), 5, 1e-9);
  int32_t psub = -1;
  hdr_gt(points[0], &psub);
  EXPECT_EQ(psub, 0) << "a pasted point has sub type 0";
  EXPECT_NEAR(dbl(points[0], 0), 110, 1e-9);
  EXPECT_NEAR(dbl(points[0], 1), 20, 1e-9);
  // One new detail for both dittos; its detail points name the copied point.
  std::vector<El> details = of(3007);
  ASSERT_EQ(details.size(), 1u);
  // Word 63 counts the details the last paste made and kq_ctpst_dtlpos lists their positions.
  // C_ctpst_cpersd works from this record.
  EXPECT_EQ(CPST.w[63], 1);
  ASSERT_NE(kq_ctpst_dtlpos(), nullptr);
  EXPECT_EQ(kq_ctpst_dtlpos()[0], details[0].p);
  char name[8];
  int32_t named = -1;
  C_meqry_gtdlnm(1, details[0].ep(), name, &named);
  EXPECT_EQ(named, 0);
  EXPECT_EQ(std::string(name, 8), "DET1    ");
  std::vector<El> inner = of(1, details[0].p);
  ASSERT_EQ(inner.size(), 1u);
  // Both words were 0 in the source detail; the paste fills them in.
  EXPECT_EQ(word(details[0], 24), inner[0].p);
  EXPECT_EQ(word(details[0], 25), inner[0].p);
  std::vector<El> dittos = of(2001);
  ASSERT_EQ(dittos.size(), 2u);
  for (const El& x : dittos) {
    // The dittos must show the new detail, not the source. Their word 10 was 0 before the paste.
    EXPECT_EQ(word(x, 11), details[0].p);
    EXPECT_EQ(word(x, 10), 1) << "one more use";
  }
  // The dimension is made after the elements of the first pass and names the new line.
  std::vector<El> dims = of(3016);
  ASSERT_EQ(dims.size(), 1u);
  // The dimension can only name the new line once that line exists, so it takes a later position
  // than the plain elements.
  for (const El& e : {lines[0], circles[0], points[0]}) EXPECT_LT(e.p, dims[0].p);
  int32_t member[2] = {0, 0};
  // The first member of the dimension is its composite curve, whose word 10 held L's position in
  // the source.
  ASSERT_EQ(C_meqry_splchk(dims[0].ep(), 0, member), 0);
  EXPECT_EQ(word(el(member[0], member[1]), 10), lines[0].p);
  // One attribute element 5/A shared by L' and C'.
  int32_t a1[2] = {0, 0}, a2[2] = {0, 0};
  ASSERT_EQ(C_meqry_getatt(lines[0].ep(), 1, 1, a1), 0);
  ASSERT_EQ(C_meqry_getatt(circles[0].ep(), 1, 1, a2), 0);
  EXPECT_EQ(a1[1], a2[1]);
  EXPECT_EQ(a1[1], d.A.p) << "the active model's equal attribute element is shared";
  EXPECT_EQ(C_meqry_attcnt(lines[0].ep()), 1);
  // Everything pasted is in the group; the cut model is unchanged and pastes again.
  std::set<int32_t> g;
  for (const El& e : group()) g.insert(e.p);
  for (const El& e : {lines[0], circles[0], points[0], dittos[0], dittos[1], dims[0]})
    EXPECT_TRUE(g.count(e.p)) << e.p;
  // Drops the details recorded by the last paste.
  EXPECT_EQ(C_ctpst_cpersd(), 0);
  EXPECT_FALSE(live(details[0])) << "the dropped paste's detail is erased";
  check_models();
}

TEST_F(CutPasteFixture, FailureCodes) {
  build();
  cut_all();
  double frame[5] = {0, 0, 1, 0, 1};
  int32_t end = kq::bw(MODEL, 4);
  // Too many details: 3, nothing kept in CPST.
  g_detail_limit = 0;
  // The check's 11 arrives here as 3. The refusal comes before any detail is recorded, so word 63
  // stays 0.
  EXPECT_EQ(C_ctpst_cptelm(frame), 3);
  EXPECT_EQ(CPST.w[63], 0);
  g_detail_limit = 1000;
  // No memory for the working lists: 2, nothing made.
  C_mltmi_micrnt(m);
  int32_t before = kq::bw(MODEL, 4);
  kq_inject_fail("C_subcore_malloc", 0);
  EXPECT_EQ(C_ctpst_cptelm(frame), 2);
  // The working lists are obtained before anything is stored, so the end of the model has not
  // moved.
  EXPECT_EQ(kq::bw(MODEL, 4), before);
  // Model full at the first copy: 100, and the store stays whole.
  kq_inject_fail("C_mgcrt_cpcpels", 0);
  EXPECT_EQ(C_ctpst_cptelm(frame), 100);
  check_models();
  // Model full at every later creation, one after the other.
  for (int k = 1; k < 8; ++k) {
    // The number says how many copies succeed before one fails. The paste may need fewer than k +
    // 1 copies; then the failure never happens and 0 is also right.
    kq_inject_fail("C_mgcrt_cpcpels", k);
    int32_t r = C_ctpst_cptelm(frame);
    kq_inject_clear();
    EXPECT_TRUE(r == 100 || r == 0) << k << " " << r;
    check_models();
  }
  (void)end;
  // No cut model: 1.
  C_ctpst_clscpmdl();
  EXPECT_EQ(C_ctpst_cptelm(frame), 1);
  EXPECT_EQ(C_ctpst_cptelm(nullptr), 1);
}

TEST_F(CutPaste, RefusedTextsAreRecordedUpToTheListsEnd) {
  std::vector<El> texts;
  // 300 texts are more than the list holds: 256 pairs fill words 129 to 640.
  for (int i = 0; i < 300; ++i) texts.push_back(make_words(1000, 5, std::vector<int32_t>(16, 0)));
  El keep = make_point(0, 0);
  for (const El& t : texts) C_group_addtmp(t.ep());
  C_group_addtmp(keep.ep());
  // Marks set in the two words after the list show whether the refused texts were written beyond
  // it.
  CPST.w[641] = 0x5a5a;
  CPST.w[642] = 0x1234;
  C_ctpst_cpchkelm();
  EXPECT_EQ(CPST.w[129 + 2 * 255 + 1], texts[255].p) << "the last entry";
  EXPECT_EQ(CPST.w[641], 0x5a5a) << "nothing written past the list";
  EXPECT_EQ(CPST.w[642], 0x1234);
  std::vector<El> g = group();
  // The 44 texts that found no room in the list are still taken out of the group.
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].p, keep.p);
}

TEST_F(CutPaste, DittoWithoutDetailFailsWithOne) {
  // A ditto whose word 11 is 0 shows no detail. The cut takes it as it is; the paste is where it
  // fails.
  El x = make_placed(2001, 0, 0, 0, 0);
  add({x});
  double base[2] = {0, 0}, frame[5] = {5, 5, 1, 0, 1};
  ASSERT_EQ(C_ctpst_cpput(base), 0);
  EXPECT_EQ(C_ctpst_cptelm(frame), 1);
  int32_t count = -1, list[4] = {};
  EXPECT_EQ(C_ctpst_cpdito(x.ep(), &count, list), 1);
  EXPECT_EQ(count, 0);
}

TEST_F(CutPaste, NestedDetailsAreGatheredOnceAndTheInnerDittoRenumbered) {
  El d2 = make_words(3007, 0, std::vector<int32_t>(30, 0));
  into(d2);
  make_line(0, 0, 1, 1);
  into(top);
  El d1 = make_words(3007, 0, std::vector<int32_t>(30, 0));
  into(d1);
  make_placed(2001, 0, 0, 0, d2.p);
  into(top);
  // d2 is reached twice, through the ditto inside d1 and directly through x2, yet only one copy of
  // it may be made.
  El x1 = make_placed(2001, 0, 0, 0, d1.p), x2 = make_placed(2001, 0, 9, 0, d2.p);
  int32_t count = 0, list[4] = {};
  ASSERT_EQ(C_ctpst_cpdito(x1.ep(), &count, list), 0);
  EXPECT_EQ(count, 2);
  // The list goes from the outer detail to the inner one, and the new details below come in the
  // same order.
  EXPECT_EQ(list[0], d1.p);
  EXPECT_EQ(list[1], d2.p);
  add({x1, x2});
  double base[2] = {0, 0}, frame[5] = {100, 0, 1, 0, 1};
  ASSERT_EQ(C_ctpst_cpput(base), 0);
  int32_t end = kq::bw(MODEL, 4);
  ASSERT_EQ(C_ctpst_cptelm(frame), 0);
  ASSERT_EQ(CPST.w[63], 2);
  const int32_t* nd = kq_ctpst_dtlpos();
  std::vector<El> inner;
  // Only the ditto inside the first new detail matters here; the top-level ones are left out by
  // their container.
  for (const El& e : elements(m, {2001}))
    if (C_mgqry_getvwptr(e.ep()) == nd[0]) inner.push_back(e);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(word(inner[0], 11), nd[1]) << "the inner ditto shows the second new detail";
  EXPECT_GT(nd[0], end);
  check_models();
}

TEST_F(CutPaste, DroppedPasteGivesUpOnAHeldDetailAfterItsPasses) {
  El d = make_words(3007, 0, std::vector<int32_t>(30, 0));
  El x = make_placed(2001, 0, 0, 0, d.p);
  add({x});
  double base[2] = {0, 0}, frame[5] = {1, 1, 1, 0, 1};
  ASSERT_EQ(C_ctpst_cpput(base), 0);
  ASSERT_EQ(C_ctpst_cptelm(frame), 0);
  El nd{m, kq_ctpst_dtlpos()[0]};
  int32_t held = 1;
  // A 1 in word 26 makes the new detail count as still held, so each pass of the drop leaves it
  // alone.
  C_mgrpl_replce_l(nd.ep(), 1, 26, &held);
  EXPECT_EQ(C_ctpst_cpersd(), 1);
  // The record is cleared although the detail stays, so a second drop finds nothing and gives 1 as
  // well.
  EXPECT_EQ(CPST.w[63], 0);
  EXPECT_TRUE(live(nd));
  EXPECT_EQ(C_ctpst_cpersd(), 1) << "none left to erase";
}

TEST_F(CutPaste, PartsPasteThroughTheTransferAndModelTypeDecides) {
  // A local part (kind 10) holding a line, placed at (5, 0).
  El h = make_words(3410, 10, std::vector<int32_t>(30, 0));
  into(h);
  make_line(0, 0, 2, 0);
  into(top);
  El pe = make_placed(2003, 10, 5, 0, h.p);
  // Ties the header to its part element; together with word 11 the pair name each other.
  C_merpl_chgpahdr(pe.ep(), h.p);
  add({pe});
  double base[2] = {0, 0}, frame[5] = {0, 100, 1, 0, 1};
  ASSERT_EQ(C_ctpst_cpput(base), 0);
  C_sgldbl_chgmdtyp(2);
  EXPECT_EQ(C_ctpst_cptelm(frame), 110) << "a local part into model type 2";
  C_sgldbl_chgmdtyp(3);
  int32_t end = kq::bw(MODEL, 4);
  ASSERT_EQ(C_ctpst_cptelm(frame), 0);
  std::vector<El> parts;
  for (const El& e : elements(m, {2003}))
    if (e.p > end) parts.push_back(e);
  ASSERT_EQ(parts.size(), 1u);
  // The base is (0, 0) and the frame moves by (0, 100), so the part at (5, 0) lands at (5, 100).
  EXPECT_NEAR(dbl(parts[0], 0), 5, 1e-9);
  EXPECT_NEAR(dbl(parts[0], 1), 100, 1e-9);
  El nh{m, C_meqry_getpahdr(parts[0].ep())};
  EXPECT_GT(nh.p, end) << "a new header";
  // The new header must name the new part back, or the pair would be joined in one direction only.
  EXPECT_EQ(C_meqry_getpaptr(nh.ep()), parts[0].p);
  check_models();
  // The transfer's own refusals.
  int32_t out[2] = {9, 9};
  EXPECT_EQ(C_parts_transfer(2, 1, pe.ep(), top.ep(), out), 300) << "not a header";
  EXPECT_EQ(out[1], 0);
  // The position falls on a record boundary, so it is refused because no element is there and not
  // because of its form.
  const int32_t nowhere[2] = {m, 12 * 99999 + 1};
  EXPECT_EQ(C_parts_transfer(2, 1, h.ep(), nowhere, out), 300) << "not a container";
}

TEST_F(CutPaste, PartsNestedTooDeepGive170) {
  // 101 levels of parts, each header holding the part element of the next.
  std::vector<El> headers;
  El inner_pe;
  for (int k = 0; k < 101; ++k) {
    El h = make_words(3410, 10, std::vector<int32_t>(30, 0));
    // Header 0 is the innermost and holds no part. Each later one holds a part element of the
    // header before, and the part made after the loop shows the outermost, giving 101 levels.
    if (k > 0) {
      into(h);
      El pe = make_placed(2003, 10, 0, 0, headers.back().p);
      C_merpl_chgpahdr(pe.ep(), headers.back().p);
      into(top);
    }
    headers.push_back(h);
  }
  El pe = make_placed(2003, 10, 0, 0, headers.back().p);
  C_merpl_chgpahdr(pe.ep(), headers.back().p);
  add({pe});
  double base[2] = {0, 0}, frame[5] = {0, 0, 1, 0, 1};
  ASSERT_EQ(C_ctpst_cpput(base), 0);
  int32_t end = kq::bw(MODEL, 4);
  EXPECT_EQ(C_ctpst_cptelm(frame), 170);
  // The depth is found out before any element is stored, so a refused paste leaves no half-built
  // chain behind.
  EXPECT_EQ(kq::bw(MODEL, 4), end) << "nothing made";
}

TEST_F(CutPaste, PastedPointsFollowTheClosedFormForRandomFrames) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-100, 100), ang(-kPi, kPi), sc(0.2, 5);
  std::vector<std::pair<double, double>> pts;
  std::vector<El> src;
  for (int i = 0; i < 6; ++i) {
    pts.push_back({u(rng), u(rng)});
    src.push_back(make_point(pts.back().first, pts.back().second));
  }
  for (int round = 0; round < 25; ++round) {
    C_group_cltmplst();
    // The paste puts its copies in the group, so the six sources are put back for every round.
    for (const El& e : src) C_group_addtmp(e.ep());
    double tf = ang(rng), sf = sc(rng), tt = ang(rng), st = sc(rng);
    // The cut model's axis: direction tf, scale sf.
    int32_t axis[12] = {};
    double a5[5] = {0, 0, std::cos(tf), std::sin(tf), sf};
    std::memcpy(axis + 2, a5, sizeof a5);
    C_meoper_ptrax(13, axis);
    double base[2] = {u(rng), u(rng)};
    ASSERT_EQ(C_ctpst_cpput(base), 0);
    double frame[5] = {u(rng), u(rng), std::cos(tt), std::sin(tt), st};
    C_group_cltmplst();
    ASSERT_EQ(C_ctpst_cptelm(frame), 0);
    std::vector<El> made = group();
    ASSERT_EQ(made.size(), pts.size());
    // An offset from the base is measured in the cut axis and laid out in the frame, so the turns
    // subtract and the scales divide: a cut scale of 2 and a paste scale of 1 halve the drawing.
    double k = st / sf, c = std::cos(tt - tf), s = std::sin(tt - tf);
    for (size_t i = 0; i < pts.size(); ++i) {
      double dx = pts[i].first - base[0], dy = pts[i].second - base[1];
      double x = frame[0] + k * (c * dx - s * dy), y = frame[1] + k * (s * dx + c * dy);
      // Looks for the nearest pasted point, because the group need not list the copies in the
      // order of pts.
      double best = 1e300;
      for (const El& e : made) best = std::min(best, std::hypot(dbl(e, 0) - x, dbl(e, 1) - y));
      EXPECT_LT(best, 1e-7) << round << " point " << i;
    }
    C_group_cltmplst();
    for (const El& e : made) C_group_addtmp(e.ep());
    int32_t status = -1;
    // Erases this round's copies, so the next round starts with the six sources alone.
    C_fksh1_ersgrp(1, &status);
    EXPECT_EQ(status, 0);
  }
  int32_t a0[12] = {};
  double id[5] = {0, 0, 1, 0, 1};
  std::memcpy(a0 + 2, id, sizeof id);
  // Puts the axis back to no turn and scale 1, as the last round left a random one set.
  C_meoper_ptrax(13, a0);
  check_models();
}

// Random programs of cut, paste and drop beside a plain list of (x, y) points.
TEST_F(CutPaste, RandomCutPasteDropProgramsKeepThePlainList) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-50, 50);
  // What the model should hold: the position of each live point and its coordinates. It is changed
  // beside every cut and paste and compared with the model after every step.
  std::map<int32_t, std::pair<double, double>> plain;
  for (int i = 0; i < 30; ++i) {
    double x = u(rng), y = u(rng);
    plain[make_point(x, y).p] = {x, y};
  }
  bool have_cut = false;
  std::vector<std::pair<double, double>> cut_pts;
  double cut_base[2] = {0, 0};
  for (int step = 0; step < 60; ++step) {
    int op = static_cast<int>(rng() % 3);
    if (op == 0 && !plain.empty()) {  // cut a random subset (erasing it, as a cut does)
      C_group_cltmplst();
      cut_pts.clear();
      // The map runs by rising position, so the group and cut_pts are filled in the same order and
      // can be matched by index after a paste.
      for (auto& [p, xy] : plain)
        if (rng() % 3 == 0) {
          El e{m, p};
          C_group_addtmp(e.ep());
          cut_pts.push_back(xy);
        }
      cut_base[0] = u(rng);
      cut_base[1] = u(rng);
      int32_t r = C_ctpst_cpput(cut_base);
      ASSERT_EQ(r, cut_pts.empty() ? 1 : 0);
      if (r == 0) {
        have_cut = true;
        // The list is updated before the erase, because C_fksh1_ersgrp empties the group.
        for (const El& e : group()) plain.erase(e.p);
        int32_t st = -1;
        C_fksh1_ersgrp(1, &st);
      }
    } else if (op == 1 && have_cut) {  // paste translated, keep it
      C_group_cltmplst();
      double frame[5] = {u(rng), u(rng), 1, 0, 1};
      ASSERT_EQ(C_ctpst_cptelm(frame), 0);
      // Pasted points may take records freed by an earlier cut, so positions do not follow
      // cut_pts; the order of creation does.
      std::vector<El> g = group_as_made();
      ASSERT_EQ(g.size(), cut_pts.size());
      for (size_t i = 0; i < g.size(); ++i)
        plain[g[i].p] = {cut_pts[i].first - cut_base[0] + frame[0],
                         cut_pts[i].second - cut_base[1] + frame[1]};
    } else if (op == 2 && have_cut) {  // paste and drop
      C_group_cltmplst();
      double frame[5] = {u(rng), u(rng), 1, 0, 1};
      ASSERT_EQ(C_ctpst_cptelm(frame), 0);
      int32_t st = -1;
      // The pasted elements go first, through the group, then the details. The plain list is left
      // alone, as the model must end up as it was.
      C_fksh1_ersgrp(1, &st);
      C_ctpst_cpersd();
    }
    C_mltmi_micrnt(m);
    std::vector<El> now = elements(m, {1});
    ASSERT_EQ(now.size(), plain.size()) << step;
    for (const El& e : now) {
      ASSERT_TRUE(plain.count(e.p)) << step;
      EXPECT_NEAR(dbl(e, 0), plain[e.p].first, 1e-9);
      EXPECT_NEAR(dbl(e, 1), plain[e.p].second, 1e-9);
    }
    check_models();
  }
}

TEST_F(CutPaste, AFailedCutKeepsThePreviousCutModel) {
  El a = make_point(1, 1), b = make_point(2, 2);
  add({a});
  double base[2] = {0, 0};
  ASSERT_EQ(C_ctpst_cpput(base), 0);
  int32_t first = C_ctpst_getcpmdl();
  ASSERT_NE(first, 0);
  C_group_cltmplst();
  add({b});
  // Fails the copying step inside the cut, after a new cut model would have been begun.
  kq_inject_fail("C_cel_cpdtall", 0);
  EXPECT_EQ(C_ctpst_cpput(base), 2);
  EXPECT_EQ(C_ctpst_getcpmdl(), first) << "the last cut survives a failed one";
  int n = 0;
  for (int32_t k = 1; k <= 1000; ++k)
    if (kq_md_valid(k) && C_mltmi_miqatr(k, 1) == 5112) ++n;
  // One marked model remains: the first cut, and nothing of the failed one.
  EXPECT_EQ(n, 1);
}

TEST_F(CutPaste, BadPointersIntoTheEntriesWriteNothing) {
  El a = make_point(1, 1);
  El gone = make_point(2, 2);
  int32_t st = 0;
  C_mgers_erasee(gone.ep(), &st);
  // In turn: an erased element, a position inside a record, one past the end of the model, a model
  // that is not open, and the zero pointer.
  const El cases[] = {gone, El{m, a.p + 1}, El{m, 12 * 9000 + 1}, El{999, a.p}, El{0, 0}};
  double id[5] = {0, 0, 1, 0, 1};
  // Taken after the erase, so any later change comes from the calls under test.
  int32_t end = kq::bw(MODEL, 4), dend = kq::bw(MODEL, 5);
  for (const El& e : cases) {
    int32_t out[2] = {7, 7}, r = -1;
    EXPECT_EQ(C_ctpst_cptrelm(0, id, id, e.ep(), out, &r), 150);
    EXPECT_EQ(out[1], 0);
    EXPECT_NE(C_ctpst_cpcpelt(e.ep(), nullptr, out, &r), 0);
    // The attribute copy is tried with the bad pointer as source and then as target, since both
    // have to be checked.
    EXPECT_NE(C_ctpst_cpcpyatr(e.ep(), a.ep(), &r), 0);
    EXPECT_NE(C_ctpst_cpcpyatr(a.ep(), e.ep(), &r), 0);
    int32_t count = -1, list[2] = {};
    EXPECT_EQ(C_ctpst_cpdito(e.ep(), &count, list), 1);
    EXPECT_EQ(count, 0);
  }
  C_mltmi_micrnt(m);
  EXPECT_EQ(kq::bw(MODEL, 4), end);
  EXPECT_EQ(kq::bw(MODEL, 5), dend);
  check_models();
}

TEST_F(CutPaste, GroupEraseWalksOnAndKeepsProtectedElements) {
  std::vector<El> es;
  // Past two chunks of the group list (6400 elements each).
  constexpr int kN = 14000;
  for (int i = 0; i < kN; ++i) es.push_back(make_point(i, 0));
  // Protects every seventh element, so there are some in each chunk of the list and the walk has
  // to go on past them.
  for (int i = 0; i < kN; i += 7) C_merpl_setersb(1, es[static_cast<size_t>(i)].ep());
  for (const El& e : es) C_group_addtmp(e.ep());
  int32_t st = -1;
  C_fksh1_ersgrp(1, &st);
  // Elements that were kept do not make the erase fail as long as others could be erased.
  EXPECT_EQ(st, 0);
  int wrong = 0;
  // Counts the mismatches instead of expecting each one, so a fault gives one message and not
  // thousands.
  for (int i = 0; i < kN; ++i) wrong += live(es[static_cast<size_t>(i)]) != (i % 7 == 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(group().empty());
  // Only protected ones: status 4, nothing erased; another mode only empties the list.
  C_group_addtmp(es[0].ep());
  C_fksh1_ersgrp(1, &st);
  EXPECT_EQ(st, 4);
  EXPECT_TRUE(live(es[0]));
  C_group_addtmp(es[0].ep());
  C_fksh1_ersgrp(2, &st);
  EXPECT_EQ(st, 4);
  EXPECT_TRUE(group().empty());
  check_models();
}

}  // namespace

namespace {

// Symbols pasted into another model find or make their entry in its symbol table.
class SymbolPaste : public CutPaste {
 protected:
  // Stores a symbol table and makes it the model's own. An entry is four words: the position of
  // its detail, the pair that identifies the symbol, and its use count. Entries beyond the given
  // rows stay zero and are free.
  El table(int32_t entries, std::vector<std::array<int32_t, 4>> rows) {
    std::vector<int32_t> w(static_cast<size_t>(4 * entries), 0);
    for (size_t i = 0; i < rows.size(); ++i)
      for (int f = 0; f < 4; ++f) w[4 * i + static_cast<size_t>(f)] = rows[i][static_cast<size_t>(f)];
    El t = make_words(3004, 0, w);
    EXPECT_EQ(C_merpl_setmdlh(3004, t.ep()), 0);
    return t;
  }
  // Cuts symbol S (entry (7, 9)) from model m, then makes model b active with a table of
  // `entries` entries holding `rows`, and SYDTA as given; pastes; gives the result.
  int32_t paste_into(int32_t entries, std::vector<std::array<int32_t, 4>> rows, int32_t maxsym,
                     int32_t nsym, int32_t freesym, El* pasted, El* btable) {
    table(2, {{0, 7, 9, 1}});
    C_group_addtmp(make_symbol().ep());
    double base[2] = {0, 0};
    EXPECT_EQ(C_ctpst_cpput(base), 0);
    // Takes the source symbol out of the group, so that the first element found after the paste is
    // the copy.
    C_group_cltmplst();
    b = open_model();
    C_mltmi_miactv(b);
    const int32_t btop[2] = {b, 0};
    C_mecrt_ststoelm(btop);
    El bt = table(entries, rows);
    if (btable) *btable = bt;
    std::memset(&SYDTA, 0, sizeof SYDTA);
    // SYDTA describes the active model's table: the most entries allowed, the number used, the
    // first free one, the table's position, and its length in words, which is two more than the
    // entries take.
    SYDTA.w[0] = maxsym;
    SYDTA.w[1] = nsym;
    SYDTA.w[3] = freesym;
    SYDTA.w[16] = bt.p;
    SYDTA.w[17] = 4 * entries + 2;
    double frame[5] = {0, 0, 1, 0, 1};
    int32_t r = C_ctpst_cptelm(frame);
    std::vector<El> g = group();
    if (pasted) *pasted = g.empty() ? El{} : g[0];
    return r;
  }
  // Symbol S at (3, 4) naming entry 1.
  El make_symbol() {
    std::vector<int32_t> sw(12, 0);
    double pl[5] = {3, 4, 1, 0, 1};
    std::memcpy(sw.data(), pl, sizeof pl);
    sw[10] = 1;  // symbol index: entry 1
    return make_words(2002, 0, sw);
  }
  int32_t b = 0;
};

TEST_F(SymbolPaste, AnEntryWithTheSamePairIsReused) {
  El s, t;
  ASSERT_EQ(paste_into(3, {{0, 1, 1, 1}, {0, 7, 9, 4}}, 10, 2, 3, &s, &t), 0);
  EXPECT_EQ(C_meqry_gtsymidx(s.ep()), 2);
  // The entry came with 4 uses; the pasted symbol is the fifth.
  EXPECT_EQ(C_meqry_gtssydat(1, 4), 5) << "one more use";
  EXPECT_EQ(CPST.w[127], 0) << "no new entry";
  check_models();
}

TEST_F(SymbolPaste, ANewPairTakesTheFirstFreeEntry) {
  El s, t;
  // Entry 2 lies free between used ones and is given as the first free entry, so the pair goes
  // there. Entry 3 is taken, which moves the next free one to 4.
  ASSERT_EQ(paste_into(4, {{0, 1, 1, 1}, {0, 0, 0, 0}, {0, 2, 2, 1}}, 10, 3, 2, &s, &t), 0);
  EXPECT_EQ(C_meqry_gtsymidx(s.ep()), 2);
  EXPECT_EQ(C_meqry_gtssydat(1, 2), 7);
  EXPECT_EQ(C_meqry_gtssydat(1, 3), 9);
  EXPECT_EQ(SYDTA.w[3], 4) << "the next free entry is past the used ones";
  EXPECT_EQ(CPST.w[127], 1);
  check_models();
}

TEST_F(SymbolPaste, AFullTableGrowsByTwentyWordsUpToItsMaximum) {
  struct Case {
    int32_t entries, maxsym, grown_length;
  };
  // Two entries are 8 words. With room for 10 entries the table grows by the full 20 words, to 28,
  // or 30 with the two extra. With a maximum of 5 it stops at 20 words, or 22.
  for (Case c : {Case{2, 10, 2 + 8 + 20}, Case{2, 5, 4 * 5 + 2}}) {
    SCOPED_TRACE(c.maxsym);
    El s, t;
    ASSERT_EQ(paste_into(c.entries, {{0, 1, 1, 1}, {0, 2, 2, 1}}, c.maxsym, 2, 3, &s, &t), 0);
    EXPECT_EQ(C_mgqry_getdleng(t.ep()), c.grown_length - 2);
    EXPECT_EQ(SYDTA.w[17], c.grown_length);
    EXPECT_EQ(C_meqry_gtsymidx(s.ep()), 3);
    check_models();
    C_group_cltmplst();
    // Each case needs its own source and target models, so the fixture is taken down and set up
    // again by hand.
    TearDown();
    SetUp();
  }
}

TEST_F(SymbolPaste, NoRoomLeftGives90AndNothingStays) {
  El s, t;
  // Both entries are in use and the maximum is 2, so the table can neither take the pair nor grow.
  EXPECT_EQ(paste_into(2, {{0, 1, 1, 1}, {0, 2, 2, 1}}, 2, 2, 3, &s, &t), 90);
  EXPECT_TRUE(elements(b, {2002}).empty());
  check_models();
}

}  // namespace

namespace {

class BreakUp : public CutPaste {
 protected:
  El one_line_detail() {
    El d = make_words(3007, 0, std::vector<int32_t>(30, 0));
    into(d);
    make_line(0, 0, 1, 0);
    into(top);
    return d;
  }
};

TEST_F(BreakUp, FourThousandNineHundredNinetyNineAreBrokenUpFiveThousandRefused) {
  El d = one_line_detail();
  // Both sides of the limit: 4999 dittos are broken up, and 5000 are refused with 10 before
  // anything is changed.
  for (int32_t n : {4999, 5000}) {
    SCOPED_TRACE(n);
    C_group_cltmplst();
    std::vector<El> dittos;
    for (int32_t i = 0; i < n; ++i) dittos.push_back(make_placed(2001, 0, i, 10, d.p));
    for (const El& x : dittos) C_group_addtmp(x.ep());
    int32_t r = C_ctpst_cpconv(1);
    // New lines may take the records of dittos already erased, so only the order of creation
    // matches g[7] with the eighth ditto.
    std::vector<El> g = n == 4999 ? group_as_made() : group();
    if (n == 4999) {
      EXPECT_EQ(r, 0);
      ASSERT_EQ(g.size(), 4999u);
      int lines = 0;
      for (const El& e : g) lines += hdr_gt(e) == 2;
      EXPECT_EQ(lines, 4999);
      // The first ditto's position may already belong to a new line, so being live is not enough:
      // it must also still be a ditto.
      EXPECT_FALSE(live(dittos[0]) && hdr_gt(dittos[0]) == 2001) << "a cut erases what it broke up";
      double p[4];
      line_ends(g[7], p);
      EXPECT_NEAR(p[0], 7, 1e-9);
      EXPECT_NEAR(p[1], 10, 1e-9);
      // Clears the pieces away so that the second round starts without them.
      for (const El& e : g) C_mgers_erasee(e.ep(), &r);
    } else {
      EXPECT_EQ(r, 10);
      EXPECT_EQ(g.size(), 5000u) << "nothing changed";
      EXPECT_TRUE(live(dittos[4999]));
    }
    check_models();
  }
}

TEST_F(BreakUp, ACopyKeepsThePartAndBreaksUpTheSymbolItsPiecesHold) {
  // The symbol's table entry names (field 1) a detail holding one line.
  El sd = one_line_detail();
  std::vector<int32_t> tw(8, 0);
  // Entry 1 names the detail sd and the pair (7, 9); the second entry stays free.
  tw[0] = sd.p;
  tw[1] = 7;
  tw[2] = 9;
  El t = make_words(3004, 0, tw);
  ASSERT_EQ(C_merpl_setmdlh(3004, t.ep()), 0);
  El h = make_words(3410, 10, std::vector<int32_t>(30, 0));
  into(h);
  std::vector<int32_t> sw(12, 0);
  double pl[5] = {0, 0, 1, 0, 1};
  std::memcpy(sw.data(), pl, sizeof pl);
  sw[10] = 1;
  make_words(2002, 0, sw);
  into(top);
  El pe = make_placed(2003, 10, 50, 0, h.p);
  C_merpl_chgpahdr(pe.ep(), h.p);
  C_group_addtmp(pe.ep());
  // Argument 2 breaks up for a copy and 1 for a cut. The first pass brings the symbol out of the
  // part, and a further one turns that symbol into the line of its detail.
  ASSERT_EQ(C_ctpst_cpconv(2), 0);
  EXPECT_TRUE(live(pe)) << "a copy keeps the part the user chose";
  std::vector<El> g = group();
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(hdr_gt(g[0]), 2) << "the symbol's piece";
  double p[4];
  line_ends(g[0], p);
  // The line from (0, 0) to (1, 0) is moved by the part's placement at x = 50.
  EXPECT_NEAR(p[0], 50, 1e-9);
  EXPECT_NEAR(p[2], 51, 1e-9);
  int symbols = 0;
  // Counts top-level symbols only, because the one inside the part's header belongs to the part
  // and stays.
  for (const El& e : elements(m, {2002})) symbols += C_mgqry_getvwptr(e.ep()) == 0;
  EXPECT_EQ(symbols, 0) << "the symbol made by the first pass is erased";
  check_models();
}

}  // namespace

namespace {

TEST_F(CutPaste, APartInsideAPastedDetailNamesAHeaderOfTheActiveModel) {
  El h = make_words(3410, 10, std::vector<int32_t>(30, 0));
  into(h);
  make_line(0, 0, 3, 0);
  into(top);
  El d = make_words(3007, 0, std::vector<int32_t>(30, 0));
  into(d);
  El pe = make_placed(2003, 10, 2, 1, h.p);
  C_merpl_chgpahdr(pe.ep(), h.p);
  into(top);
  El x = make_placed(2001, 0, 0, 0, d.p);
  C_group_addtmp(x.ep());
  double base[2] = {0, 0}, frame[5] = {10, 0, 1, 0, 1};
  ASSERT_EQ(C_ctpst_cpput(base), 0);
  // Paste into another model, where the cut model's positions name nothing.
  int32_t b = open_model();
  C_mltmi_miactv(b);
  const int32_t btop[2] = {b, 0};
  C_mecrt_ststoelm(btop);
  ASSERT_EQ(C_ctpst_cptelm(frame), 0);
  ASSERT_EQ(CPST.w[63], 1);
  El nd{b, kq_ctpst_dtlpos()[0]};
  std::vector<El> parts;
  for (const El& e : elements(b, {2003}))
    if (C_mgqry_getvwptr(e.ep()) == nd.p) parts.push_back(e);
  ASSERT_EQ(parts.size(), 1u);
  El nh{b, C_meqry_getpahdr(parts[0].ep())};
  EXPECT_EQ(hdr_gt(nh), 3410);
  // The header must name the copied part, which shows that the two were joined inside the target
  // model.
  EXPECT_EQ(C_meqry_getpaptr(nh.ep()), parts[0].p);
  EXPECT_NEAR(dbl(parts[0], 0), 2, 1e-9) << "details are copied unmoved";
  EXPECT_NEAR(dbl(parts[0], 1), 1, 1e-9);
  check_models();
}

}  // namespace

namespace {

TEST_F(CutPaste, AnAnnotationTakesTheSourceColourOnlyWhenColourIsInherited) {
  El dim = make_words(3016, 3, std::vector<int32_t>(8, 0));
  C_mgrpl_chghcolr(dim.ep(), 5);
  // The current colour differs from the source's 5, so the result shows which of the two was
  // taken.
  MODAL.w[0] = 2;
  // One source is cut and pasted under both settings; only the answer to the inheritance question
  // changes.
  for (int32_t inherit : {1, 0}) {
    SCOPED_TRACE(inherit);
    g_inherit_colour = inherit;
    C_group_cltmplst();
    C_group_addtmp(dim.ep());
    double base[2] = {0, 0}, frame[5] = {1, 1, 1, 0, 1};
    ASSERT_EQ(C_ctpst_cpput(base), 0);
    C_group_cltmplst();
    ASSERT_EQ(C_ctpst_cptelm(frame), 0);
    std::vector<El> g = group();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(C_mgqry_gethcolr(g[0].ep()), inherit ? 5 : 2);
  }
}

}  // namespace

namespace {

// A ditto pasted into another model: its detail's elements come over one by one as
// pasted elements do, the line with its attribute, the symbol with the entry of its
// sheet pair in the target's table; the detail keeps its name, or has none.
class DittoPaste : public SymbolPaste {
 protected:
  // Builds a detail with a line, its attribute and a symbol, shows it by a ditto and pastes that
  // into a new model. A null name leaves the detail unnamed. detail receives the new detail, or an
  // empty element if none was made.
  int32_t paste(const char* name, El* detail) {
    table(2, {{0, 7, 9, 1}});
    El d = make_words(3007, 0, std::vector<int32_t>(30, 0));
    if (name != nullptr) {
      int32_t st = -1;
      C_merpl_ptdlnm(d.ep(), name, &st);
      EXPECT_EQ(st, 0);
    }
    into(d);
    El line = make_line(0, 0, 5, 0);
    att(5, "A", line);
    make_symbol();  // entry 1: the pair (7, 9)
    into(top);
    El x = make_placed(2001, 0, 0, 0, d.p);
    C_group_addtmp(x.ep());
    double base[2] = {0, 0};
    EXPECT_EQ(C_ctpst_cpput(base), 0);
    C_group_cltmplst();
    b = open_model();
    C_mltmi_miactv(b);
    const int32_t btop[2] = {b, 0};
    C_mecrt_ststoelm(btop);
    // In the target, entries 1 and 2 name other pairs; (7, 9) is entry 3.
    El bt = table(4, {{0, 1, 1, 1}, {0, 2, 2, 1}, {0, 7, 9, 4}});
    std::memset(&SYDTA, 0, sizeof SYDTA);
    // Ten entries at most, three used, entry 4 free; the length 18 is four entries of four words
    // plus 2.
    SYDTA.w[0] = 10;
    SYDTA.w[1] = 3;
    SYDTA.w[3] = 4;
    SYDTA.w[16] = bt.p;
    SYDTA.w[17] = 18;
    double frame[5] = {10, 0, 1, 0, 1};
    const int32_t r = C_ctpst_cptelm(frame);
    *detail = CPST.w[63] >= 1 ? El{b, kq_ctpst_dtlpos()[0]} : El{};
    return r;
  }
};

TEST_F(DittoPaste, DetailElementsTakeTheirAttributeAndTheTargetsSymbolEntry) {
  El nd;
  ASSERT_EQ(paste("DET1    ", &nd), 0);
  ASSERT_NE(nd.p, 0);
  std::vector<El> lines, symbols;
  // Walks the new detail as a container, so the ditto at the top level is not among these.
  for (const El& e : elements(b, {}, nd.p)) {
    if (hdr_gt(e) == 2) lines.push_back(e);
    if (hdr_gt(e) == 2002) symbols.push_back(e);
  }
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(C_meqry_attcnt(lines[0].ep()), 1) << "the line's attribute comes with it";
  int32_t a[2] = {0, 0};
  ASSERT_EQ(C_meqry_getatt(lines[0].ep(), 1, 1, a), 0);
  EXPECT_EQ(a[0], b) << "an attribute element of the target";
  // The source symbol named entry 1, which is another pair in the target, so a copied index would
  // show the wrong symbol.
  EXPECT_EQ(C_meqry_gtsymidx(symbols[0].ep()), 3) << "the entry of (7, 9) in the target";
  // Value 3 is the line's first parameter, 0 for a start at x = 0. The ditto carries the frame's
  // shift of 10 and the detail does not.
  EXPECT_NEAR(dbl(lines[0], 3), 0, 1e-9) << "the detail is copied unmoved";
  char name[8];
  int32_t st = -1;
  C_meqry_gtdlnm(1, nd.ep(), name, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(name, 8), "DET1    ");
  check_models();
}

TEST_F(DittoPaste, ADetailWithoutANamePastesAndGetsNone) {
  El nd;
  ASSERT_EQ(paste(nullptr, &nd), 0);
  ASSERT_NE(nd.p, 0);
  char name[8];
  int32_t st = -1;
  C_meqry_gtdlnm(1, nd.ep(), name, &st);
  EXPECT_NE(st, 0) << "no name";
  EXPECT_EQ(elements(b, {}, nd.p).size(), 3u) << "the line, its attribute and the symbol";
  check_models();
}

}  // namespace
