// The mass result note as the user sees it: the number field, the header in English
// and Japanese (read back through iconv), data lines written and read back, the rule
// that makes a text a data line, placeholders and their fill-in, the note step with its
// preview, ID, append and undo, a full model at every line, and the summation of notes.
#include <limits>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "kq/kqset_services.h"
#include "kq/kqut_parts.h"
#include "kq/kqut_text.h"
#include "src/kqfk2/fkan1/mass.h"
#include "tests/kqfk2/analysis_fixture.h"

namespace {

using kqtest::El;

TEST(MassNoteFormat, NumberField) {
  const struct {
    double v;
    const char* field;
  } cases[] = {
      {50, "5.0000000E01"},      {0.0025, "2.5000000E-3"},  {-1.5, "-1.500000E00"},  {-0.0025, "-2.500000E-3"},
      {123456, "1.2345600E05"},  {5e-7, "0.0000000000"},    {0, "0.0000000000"},     {-5e-7, "0.0000000000"},
      {1.5, "1.5000000E00"},     {1.5e100, "1.500000E100"}, {-1.5e100, "-1.50000E100"}, {9.99999999e99, "1.000000E100"},
      {2.5e-300, "0.0000000000"}, {1.7e308, "1.700000E308"}, {NAN, "************"},   {-INFINITY, "************"},
  };
  for (const auto& c : cases) {
    const std::string f = kq_mass_field(c.v);
    EXPECT_EQ(f, c.field) << c.v;
    EXPECT_EQ(f.size(), 12u);
    // Read back, a written value keeps its exponent whole.
    if (std::isfinite(c.v) && std::fabs(c.v) >= 1e-6) {
      EXPECT_NEAR(std::stod(f) / c.v, 1.0, 1e-6) << f;
    }
  }
}

std::string from_sjis(const std::string& bytes) {
  char in[] = "/tmp/kq_mass_sjis_XXXXXX";
  const int fd = mkstemp(in);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::string out;
  FILE* p = popen(("iconv -f SHIFT_JIS -t UTF-8 " + std::string(in)).c_str(), "r");
  char buf[256];
  size_t n;
  while (p != nullptr && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p != nullptr) {
    EXPECT_EQ(pclose(p), 0);
  }
  std::remove(in);
  return out;
}

TEST(MassNoteFormat, HeaderLines) {
  const std::string en = kq_mass_header_line(false);
  ASSERT_EQ(en.size(), 188u);
  EXPECT_EQ(en.substr(0, 6), "  ID  ");
  EXPECT_EQ(en.substr(6, 14), "      WT      ");
  EXPECT_EQ(en.substr(20, 14), "     XBAR     ");
  EXPECT_EQ(en.substr(174, 14), "     LENG     ");
  const std::string ja = kq_mass_header_line(true);
  ASSERT_EQ(ja.size(), 376u);
  const char* labels[14] = {"識別番号", "重量", "重心（Ｘ）", "重心（Ｙ）", "重心（Ｚ）", "慣性能率（Ｘ）",
                            "慣性能率（Ｙ）", "慣性能率（Ｚ）", "慣性乗積（ＸＹ）", "慣性乗積（ＸＺ）",
                            "慣性乗積（ＹＺ）", "密度", "体積", "断面の周長"};
  size_t at = 0;
  for (int i = 0; i < 14; ++i) {
    const size_t width = i == 0 ? 12 : 28;
    const std::string field = ja.substr(at, width);
    // Each label starts on an even byte of its field, full-width spaces around it.
    size_t start = 0;
    while (start < width && field.compare(start, 2, "\x81\x40") == 0) start += 2;
    EXPECT_EQ(start % 2, 0u);
    std::string utf8 = from_sjis(field);
    const std::string wide_space = "　";
    while (utf8.rfind(wide_space, 0) == 0) utf8.erase(0, wide_space.size());
    while (utf8.size() >= wide_space.size() && utf8.compare(utf8.size() - wide_space.size(), wide_space.size(), wide_space) == 0)
      utf8.resize(utf8.size() - wide_space.size());
    EXPECT_EQ(utf8, labels[i]) << i;
    at += width;
  }
}

TEST(MassNoteFormat, DataLineReadBack) {
  const double v[14] = {0, 50, 5, -5, 2.5, 520.8333333, 520.8333333, 833.3333333, 0, -1e-3, 7e5, 0.1, 500, -40};
  const std::string line = kq_mass_data_line(v, 7);
  ASSERT_EQ(line.size(), 188u);
  EXPECT_EQ(line.substr(0, 6), "   7  ");
  double r[14];
  ASSERT_TRUE(kq_mass_read_line(line.data(), int32_t(line.size()), r));
  EXPECT_EQ(r[kMassId], 7);
  for (int i = 1; i < 14; ++i) {
    const double want = i == kMassLeng ? 40 : v[i];
    EXPECT_NEAR(r[i], want, 1e-7 * std::max(1.0, std::fabs(want))) << i;
  }
  // Without an ID: 13 numbers, no data line.
  const std::string total = kq_mass_data_line(v, 0);
  EXPECT_EQ(total.substr(0, 6), "      ");
  EXPECT_EQ(kq_mass_scan(total.data(), int32_t(total.size()), r), 13);
  EXPECT_FALSE(kq_mass_read_line(total.data(), int32_t(total.size()), r));
}

TEST(MassNoteFormat, DataLineRule) {
  const std::string tail = " 1 2 3 4 5 6 7 8 9 10 11 12 13";
  const struct {
    std::string text;
    bool data;
  } cases[] = {
      {"1.0" + tail, true},     {"99" + tail, true},       {"0.5" + tail, false}, {"100" + tail, false},
      {"7 1 2 3 4 5 6 7 8 9 10 11 12", false},             {"nan" + tail, false}, {"5 inf 2 3 4 5 6 7 8 9 10 11 12 13", false},
      {"5" + tail + " 14", true},  {"  +3" + tail, true},  {"ID WT XBAR", false}, {"", false},
      {"5 1 2 3 4 5 6 7 8 9 10 11 12 1e999", false}, {"5 1 2 3 4 5 6 7 8 9 10 11 12 -1e-999", true},
  };
  for (const auto& c : cases) {
    double v[14];
    EXPECT_EQ(kq_mass_read_line(c.text.data(), int32_t(c.text.size()), v), c.data) << c.text;
  }
  // Only the text's length is read: the 14th number lies beyond it.
  const std::string cut = "5" + tail;
  double v[14];
  EXPECT_FALSE(kq_mass_read_line(cut.data(), int32_t(cut.size() - 3), v));
}

TEST(MassNoteFormat, Placeholders) {
  EXPECT_EQ(kq_mass_placeholder("******WT", 8), kMassWt);
  EXPECT_EQ(kq_mass_placeholder("****xbar", 8), kMassXbar);
  EXPECT_EQ(kq_mass_placeholder("******id**", 10), kMassId);
  EXPECT_EQ(kq_mass_placeholder("****LENG****", 12), kMassLeng);
  EXPECT_EQ(kq_mass_placeholder("**XBAR**", 8), -1);
  EXPECT_EQ(kq_mass_placeholder("****ID", 6), -1);  // too short
  EXPECT_EQ(kq_mass_placeholder("******WT*****", 13), -1);
  EXPECT_EQ(kq_mass_placeholder("*****WT*", 8), -1);
  EXPECT_EQ(kq_mass_fill(kMassWt, 1.2345678, 8), "1.234E00");
  EXPECT_EQ(kq_mass_fill(kMassPxy, -1.5, 9), "-1.500E00");
  EXPECT_EQ(kq_mass_fill(kMassVol, 0.0025, 12), "2.5000000E-3");
  EXPECT_EQ(kq_mass_fill(kMassVol, 1.5e100, 9), "1.500E100");
  EXPECT_EQ(kq_mass_fill(kMassId, 7, 10), " 7        ");
  EXPECT_EQ(kq_mass_fill(kMassIxx, 0.0, 9), "0.0000000");
  EXPECT_EQ(kq_mass_fill(kMassId, std::numeric_limits<double>::infinity(), 8), "********");  // no id to show
  EXPECT_EQ(kq_mass_fill(kMassId, -1e300, 8), "********");
}

// ---- the note step, the fill-in and the summation in a model ----

class MassNote : public kqtest::AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    kq_mass_reset();
    KANJI.w[8] = 3;  // the user's own text mode, to be given back
    saved_txtdf_ = TXTDF;
    const double height = 4.0;  // the text height of new texts
    std::memcpy(TXTDF.b, &height, sizeof height);
  }
  void TearDown() override {
    TXTDF = saved_txtdf_;
    SCTON.lang = 0;
    AnalysisTest::TearDown();
  }
  kq_blk_TXTDF saved_txtdf_;
  struct Text {
    El e;
    std::string text;
    double x, y;
    int32_t code;
  };
  std::vector<Text> texts() {
    std::vector<Text> out;
    for (const El& e : kqtest::elements_of(m)) {
      if (C_mgqry_getgt(e.ep()) != 1000) continue;
      // The whole text (the characters from data word 16) and its code (the sub type).
      int32_t n = 0, w[4] = {};
      kq_text_chars(e.ep(), nullptr, 0, &n);
      std::string chars(size_t(n), '\0');
      kq_text_chars(e.ep(), chars.data(), n, &n);
      C_mgqry_retrve_l(e.ep(), 4, 3, w);
      const int32_t code = C_mgqry_getsgt(e.ep());
      double p[2];
      std::memcpy(p, w, sizeof p);
      out.push_back({e, chars, p[0], p[1], code});
    }
    // From the top of the drawing down (a note's header above its data line).
    std::stable_sort(out.begin(), out.end(), [](const Text& a, const Text& b) { return a.y > b.y; });
    return out;
  }
  El data_text(const double* v, int32_t id, double x, double y) {
    const std::string line = kq_mass_data_line(v, id);
    El e;
    int32_t st = -1;
    const double at[2] = {x, y};
    // Made as the note writers make a data line: in text mode 0 (a text of sub type 0).
    const int32_t user_mode = KANJI.w[8];
    KANJI.w[8] = 0;
    C_cptxt_maktxt(0, nullptr, at, nullptr, int32_t(line.size()), line.data(), e.ep(), &st);
    KANJI.w[8] = user_mode;
    EXPECT_EQ(st, 0);
    return e;
  }
  // The note step after a computation, started by the delivered attention.
  int32_t note_step() {
    int32_t record[8] = {};
    const int32_t kind = DLM_attn_attn(3, record);
    return C_fkan1_mpmsg(kind, 4, 1, 40.0);
  }
};

TEST_F(MassNote, AppendUnderNotesSevenAndNinetyNine) {
  const double v[14] = {0, 50, 5, 5, 2.5, 1, 2, 3, 0, 0, 0, 0.1, 500, 40};
  for (int32_t id : {7, 99}) {
    const El note = data_text(v, id, 10, 100);
    SCTON.results[1] = 12.5;  // the new computation's WT
    kqtest::pick(note);
    kqtest::end_key();  // leaves the undo step: the line stays
    EXPECT_EQ(note_step(), KQ_ATTN_FKEY);
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);  // no header, no preview left
    const Text& added = t[0].e.p == note.p ? t[1] : t[0];
    EXPECT_EQ(added.text.substr(0, 6), id == 7 ? "   8  " : "  99  ");
    EXPECT_DOUBLE_EQ(added.x, 10);
    EXPECT_DOUBLE_EQ(added.y, 100 - 6.0);  // 1.5 text heights below
    double r[14];
    ASSERT_TRUE(kq_mass_read_line(added.text.data(), int32_t(added.text.size()), r));
    EXPECT_DOUBLE_EQ(r[kMassWt], 12.5);
    EXPECT_EQ(KANJI.w[8], 3);
    for (const Text& x : t) {
      int32_t st = 0;
      C_mgers_erasee(x.e.ep(), &st);
    }
  }
}

TEST_F(MassNote, PreviewPlaceIdAndUndo) {
  SCTON.results[1] = 50;
  SCTON.results[13] = -40;  // LENG is written as its absolute value
  kqtest::point(0, 0);     // starts the note: the preview
  kqtest::point(30, 40);   // the position
  kqtest::key("0");        // refused: message 221
  kqtest::key("12");
  kqtest::yes();           // undo: both lines erased
  kqtest::point(50, 60);
  kqtest::yes();           // ID 1
  kqtest::menu(1, 4);      // the step's own pair: message 181
  kqtest::end_key();
  EXPECT_EQ(note_step(), KQ_ATTN_FKEY);
  EXPECT_TRUE(kqtest::in_order(kqtest::messages(), {222, 220, 221, 275, 220, 275, 181}));
  const auto t = texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, kq_mass_header_line(false));
  EXPECT_EQ(t[0].x, 50);
  EXPECT_EQ(t[0].y, 60);
  EXPECT_EQ(t[1].text.substr(0, 6), "   1  ");
  EXPECT_EQ(t[1].y, 60 - kq_mass_pitch());
  EXPECT_NE(t[1].text.find(" 4.0000000E01 "), std::string::npos);
  EXPECT_EQ(KANJI.w[8], 3);
}

TEST_F(MassNote, JapaneseNoteModes) {
  SCTON.lang = 1;
  SCTON.results[1] = 50;
  kqtest::point(0, 0);
  auto t = std::vector<Text>();
  kqtest::point(5, 5);
  kqtest::yes();
  kqtest::end_key();
  EXPECT_EQ(note_step(), KQ_ATTN_FKEY);
  t = texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text.size(), 376u);
  EXPECT_EQ(t[0].code, 10);
  EXPECT_EQ(t[1].code, 0);
  EXPECT_EQ(t[1].text.size(), 188u);
}

TEST_F(MassNote, ModelFullAtEveryLine) {
  // The failing text: a preview line (3rd), the header (14th), the data line (15th).
  for (int32_t after : {2, 13, 14}) {
    kq_inject_fail("C_cptxt_maktxt", after);
    kqtest::point(0, 0);
    kqtest::point(1, 1);
    kqtest::yes();
    EXPECT_EQ(note_step(), 100) << after;
    EXPECT_TRUE(texts().empty()) << after;
    EXPECT_EQ(KANJI.w[8], 3);
    kq_inject_clear();
    kq_attn_clear();
  }
}

TEST_F(MassNote, FillInFromAPickedNote) {
  const double v[14] = {0, 1.2345678, 5, 5, 2.5, 0, 2, 3, 0, 0, 0, 0.1, 500, 40};
  const El note = data_text(v, 3, 0, 0);
  const El other = data_text(v, 4, 0, 50);
  double y = -10;
  auto text = [&](const char* s) {
    El e;
    int32_t st = -1;
    const double at[2] = {0, y -= 10};
    const int32_t user_mode = KANJI.w[8];
    KANJI.w[8] = 0;  // typed as single-byte text: sub type 0
    C_cptxt_maktxt(0, nullptr, at, nullptr, int32_t(std::strlen(s)), s, e.ep(), &st);
    KANJI.w[8] = user_mode;
    return e;
  };
  text("******WT");
  text("****ID");
  text("******id**");
  text("*****ixx*");
  kqtest::pick(other);
  kqtest::pick(note);  // the later pick is the note taken
  kqtest::yes();
  kqtest::end_key();
  EXPECT_EQ(C_fkan1_mpfmt(), KQ_ATTN_FKEY);
  std::vector<std::string> got;
  for (const Text& t : texts()) got.push_back(t.text);
  ASSERT_EQ(got.size(), 6u);  // other, note, then the placeholders downwards
  EXPECT_EQ(got[2], "1.234E00");
  EXPECT_EQ(got[3], "****ID");
  EXPECT_EQ(got[4], " 3        ");
  EXPECT_EQ(got[5], "0.0000000");
  EXPECT_TRUE(kqtest::in_order(kqtest::messages(), {215, 205, 205, 215}));
}

TEST(MassSum, MovesEachNoteToTheOriginAndAdds) {
  double s[14] = {};
  const double a[14] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  double b[14];
  std::memcpy(b, a, sizeof b);
  b[kMassXbar] = 2;
  mass_add(a, s);
  mass_add(b, s);
  kq_mass_reset();
  std::memcpy(kq_mass_work().massproptotdata, s, sizeof s);
  double r[14];
  C_fkan1_mp_segc_compute(r);
  EXPECT_EQ(r[kMassWt], 2);
  EXPECT_EQ(r[kMassXbar], 1);
  EXPECT_EQ(r[kMassIyy], 2);
  EXPECT_EQ(r[kMassIzz], 2);
  EXPECT_EQ(r[kMassIxx], 0);
  EXPECT_EQ(r[kMassDens], 1);
}

TEST_F(MassNote, SumPickPickYesPick) {
  double v[14] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  std::vector<El> notes;
  for (double wt : {1.0, 2.0, 4.0}) v[kMassWt] = wt, v[kMassVol] = wt, notes.push_back(data_text(v, 1, 0, 10 * wt));
  kqtest::menu(1);  // one note: the total item does nothing
  kqtest::pick(notes[0]);
  kqtest::menu(1);
  kqtest::pick(notes[1]);
  kqtest::yes();
  kqtest::pick(notes[2]);
  kqtest::menu(1);
  kqtest::point(100, 100);
  EXPECT_EQ(C_fkan1_masssum(kq_mass_work().massproptotdata), 0);
  const auto t = texts();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].text, kq_mass_header_line(false));
  double r[14];
  ASSERT_EQ(kq_mass_scan(t[1].text.data(), int32_t(t[1].text.size()), r), 13);
  EXPECT_EQ(r[0], 5);  // WT of the first and third notes
  EXPECT_TRUE(kqtest::in_order(kqtest::messages(), {215, 216, 217, 215, 217, 218}));
}

TEST_F(MassNote, SumTakesSixtyNotesAtMost) {
  double v[14] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  std::vector<El> notes;
  for (int i = 0; i < 61; ++i) notes.push_back(data_text(v, 1, 0, i));
  for (const El& e : notes) kqtest::pick(e);
  kqtest::end_key();
  EXPECT_EQ(C_fkan1_masssum(kq_mass_work().massproptotdata), KQ_ATTN_FKEY);
  const auto m = kqtest::messages();
  EXPECT_EQ(kqtest::count_of(m, 228), 1);  // the 61st pick was not taken
  EXPECT_EQ(kqtest::count_of(m, 217), 58);
}

TEST_F(MassNote, TotalOfRandomNotesIsOneComputation) {
  std::mt19937 rng(187);
  std::uniform_real_distribution<double> u(0, 1);
  struct Region {
    double x0, y0, w, h, z2, s2, hinge;
  };
  std::vector<Region> regions;
  for (int i = 0; i < 6; ++i) regions.push_back({u(rng) * 100, u(rng) * 100, 5 + u(rng) * 20, 5 + u(rng) * 20,
                                                 5 + u(rng) * 10, u(rng) * 0.2 - 0.1, u(rng) * 6});
  auto feed = [](const Region& r) {
    MassWork& w = kq_mass_work();
    w.mp_axis[0] = std::cos(r.hinge), w.mp_axis[1] = std::sin(r.hinge);
    w.mp_z1 = 0, w.mp_s1 = 0, w.mp_z2 = r.z2, w.mp_s2 = r.s2;
    const double p[5][2] = {{r.x0, r.y0}, {r.x0 + r.w, r.y0}, {r.x0 + r.w, r.y0 + r.h}, {r.x0, r.y0 + r.h}, {r.x0, r.y0}};
    SCTON.wtfact = 1.0;
    for (int k = 0; k < 5; ++k) {
      SCTON.results[0] = p[k][0], SCTON.results[1] = p[k][1], SCTON.segmode = k == 4 ? 3 : 0;
      C_fkan1_mp_segc_prop();
    }
  };
  std::vector<El> notes;
  for (size_t i = 0; i < regions.size(); ++i) {
    C_fkan1_mp_segc_init();
    feed(regions[i]);
    double r[14];
    C_fkan1_mp_segc_compute(r);
    notes.push_back(data_text(r, int32_t(i + 1), 0, 10.0 * double(i)));
  }
  C_fkan1_mp_segc_init();
  for (const Region& r : regions) feed(r);
  double all[14];
  C_fkan1_mp_segc_compute(all);
  for (const El& e : notes) kqtest::pick(e);
  kqtest::menu(1);
  kqtest::point(500, 500);
  ASSERT_EQ(C_fkan1_masssum(kq_mass_work().massproptotdata), 0);
  const auto t = texts();
  double r[14];
  ASSERT_EQ(kq_mass_scan(t[1].text.data(), int32_t(t[1].text.size()), r), 13);
  // The digits a note holds: eight significant digits of each of its values.
  const double scale[14] = {0, all[1], 100, 100, 10, all[5], all[6], all[7], all[7], all[7], all[7], 0.1, all[12], 1};
  for (int i = 1; i < 13; ++i) EXPECT_NEAR(r[i - 1], all[i], 2e-7 * std::max(std::fabs(all[i]), scale[i])) << i;
}

}  // namespace

namespace {

TEST_F(MassNote, ViewNameOfTheStartPoint) {
  const El view = make_view("B2XX");
  const El p = inside(view, [] { return kqtest::make_point(1, 2); });
  ASSERT_EQ(C_mgoper_activv(view.ep()), 0);
  int32_t buf[12] = {};
  C_meoper_ptrax(1, buf);
  const int32_t saved[2] = {buf[0], buf[1]};
  // The current axis is the view's own: message 3, else 11 (a moved axis).
  C_meoper_ptrax(4, buf);
  EXPECT_EQ(buf[0], view.m);
  EXPECT_EQ(buf[1], view.p);
  C_meoper_ptrax(3, buf);
  C_fkan1_msgcmn(p.ep());
  buf[0] = saved[0], buf[1] = saved[1];
  C_meoper_ptrax(3, buf);
  C_fkan1_msgcmn(p.ep());
  EXPECT_TRUE(kqtest::in_order(kqtest::messages(), {3, 2, 11, 2}));
  const auto names = kqtest::message_inserts(2);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "B2");
}

TEST_F(MassNote, SumAndFillInThroughTheAnalysisCommand) {
  double v[14] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  const El a = data_text(v, 1, 0, 0);
  v[kMassXbar] = 2;
  const El b = data_text(v, 2, 0, 10);
  kqtest::menu(3);  // analysis: mass properties
  kqtest::menu(3);  // mass: sum
  kqtest::pick(a);
  kqtest::pick(b);
  kqtest::menu(1);  // the total
  kqtest::point(0, 50);
  kqtest::end_key();
  EXPECT_EQ(C_fkan1_mainan(), 1);
  const auto t = texts();
  ASSERT_EQ(t.size(), 4u);
  double r[14];
  ASSERT_EQ(kq_mass_scan(t[1].text.data(), int32_t(t[1].text.size()), r), 13);
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(r[5], 2);
  EXPECT_TRUE(kqtest::in_order(kqtest::messages(), {74, 74, 215, 216, 217, 218, 74}));
}

}  // namespace

namespace {

TEST_F(MassNote, FillInGivesTheClassesBackOnEveryWayOut) {
  const double v[14] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  const El note = data_text(v, 3, 0, 0);
  C_mgoper_sttrvs(1, 2, 0, 0, 0, 0, 0, 0, 0);
  int32_t before = 0;
  C_mgoper_gettrv(&before, nullptr, nullptr);
  for (int way = 0; way < 3; ++way) {
    kqtest::pick(note);
    if (way == 1) kqtest::menu(4);      // the fill-in item itself: the note is let go
    if (way == 2) kqtest::menu(1, -1);  // another menu's item
    kqtest::end_key();
    const int32_t r = C_fkan1_mpfmt();
    EXPECT_EQ(r, way == 2 ? KQ_ATTN_MENU : KQ_ATTN_FKEY) << way;
    int32_t after = 0;
    C_mgoper_gettrv(&after, nullptr, nullptr);
    EXPECT_EQ(after, before) << way;
    EXPECT_EQ(C_mgoper_rsttrv(2), 1) << way;  // nothing left saved
    kq_attn_clear();
  }
}

TEST_F(MassNote, ModelFullWhileTheTotalIsWritten) {
  double v[14] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  const El a = data_text(v, 1, 0, 0);
  const El b = data_text(v, 2, 0, 10);
  for (int32_t after : {0, 1}) {  // the header, the data line
    kq_inject_fail("C_cptxt_maktxt", after);
    kqtest::pick(a);
    kqtest::pick(b);
    kqtest::menu(1);
    kqtest::point(0, 50);
    EXPECT_EQ(C_fkan1_masssum(kq_mass_work().massproptotdata), 0);
    EXPECT_EQ(texts().size(), 2u) << after;  // nothing of the total is left
    EXPECT_EQ(KANJI.w[8], 3);
    kq_inject_clear();
  }
}

}  // namespace

namespace {

TEST_F(MassNote, OneNoteLeavesTheTotalGreyed) {
  double v[14] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  const El a = data_text(v, 1, 0, 0);
  kqtest::pick(a);
  kqtest::menu(1);  // the total: greyed, the wait drops it
  kqtest::end_key();
  EXPECT_EQ(C_fkan1_masssum(kq_mass_work().massproptotdata), KQ_ATTN_FKEY);
  EXPECT_EQ(kq_menu_is_enabled(1, 1), 0);
  EXPECT_EQ(kqtest::count_of(kqtest::messages(), 218), 0);
  EXPECT_EQ(texts().size(), 1u);
}

}  // namespace
