// Shared descriptions, part numbers, whole attribute records and contours.
#include <cstring>
#include <string>

#include "kq/kqarf.h"
#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

PartsPartId number(const char* text) {
  PartsPartId id{};
  std::memset(id.number, ' ', 16);
  std::memset(id.sub, ' ', 4);
  const auto n = static_cast<int32_t>(std::strlen(text));
  std::memcpy(id.number, text, static_cast<size_t>(n));
  id.number_length = n;
  id.sub_length = 0;
  return id;
}

PartsDescription desc(const char* text) {
  PartsDescription d{};
  std::memset(d.text, ' ', sizeof d.text);
  std::memcpy(d.text, text, std::strlen(text));
  d.mark[0] = '@';
  return d;
}

std::string text_of(const PartsDescription& d) {
  std::string s(d.text, 256);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

class PartDesc : public PartStructTest {
 protected:
  std::string shared(const Part& p) {
    PartsDescription d;
    return C_parts_gtdesc(1, p.e.ep(), &d) == kOk ? text_of(d) : "-";
  }
  std::string own(const Part& p) {
    PartsDescription d;
    return C_parts_gtdesc(2, p.e.ep(), &d) == kOk ? text_of(d) : "-";
  }
  void renumber(const Part& p, const char* n) { ASSERT_EQ(C_parts_stpartid(1, p.e.ep(), number(n)), 0); }
};

TEST_F(PartDesc, HolderIsTheFirstLocalPartWithItsOwnRecord) {
  model();
  El v = container(3005);
  Part p1 = part(10, v), p2 = part(20, v), g = part(11, v);
  for (const Part* p : {&p1, &p2, &g}) renumber(*p, "N1");
  ASSERT_EQ(C_parts_stdesc(2, p2.e.ep(), desc("second")), 0);
  EXPECT_EQ(shared(p1), "second");
  EXPECT_EQ(shared(p2), "second");
  ASSERT_EQ(C_parts_stdesc(1, p1.e.ep(), desc("edited")), 0);
  EXPECT_EQ(own(p2), "edited");
  EXPECT_EQ(own(p1), "-");
  // a global part of the number keeps its own and never holds the group's
  EXPECT_EQ(shared(g), "-");
  ASSERT_EQ(C_parts_stdesc(1, g.e.ep(), desc("global")), 0);
  EXPECT_EQ(shared(p1), "edited");
  EXPECT_EQ(shared(g), "global");
  // no number: mode 1 reads 43 and writes 10; a reference part 43 both ways
  Part bare = part(10, v), ref = part(30, v);
  PartsDescription d;
  EXPECT_EQ(C_parts_gtdesc(1, bare.e.ep(), &d), kNoDescription);
  EXPECT_EQ(C_parts_stdesc(1, bare.e.ep(), desc("x")), kBadArgument);
  EXPECT_EQ(C_parts_gtdesc(1, ref.e.ep(), &d), kNoDescription);
  EXPECT_EQ(C_parts_stdesc(2, ref.e.ep(), desc("x")), kNoDescription);
  EXPECT_EQ(C_parts_gtdesc(3, p1.e.ep(), &d), kBadArgument);
  EXPECT_EQ(d.mark[0], '@');
  // prefix search: a key of used length 2, and n 0
  PartsPartId key = number("N1");
  key.number_length = 1;
  El found;
  EXPECT_EQ(C_parts_gtsameid(1, 1, &key, nullptr, found.ep()), 0);
  EXPECT_EQ(found.p, p1.e.p);
  EXPECT_EQ(C_parts_gtsameid(1, 3, &key, nullptr, found.ep()), 0);
  EXPECT_EQ(found.p, g.e.p);
  EXPECT_EQ(C_parts_gtsameid(1, 0, &key, nullptr, found.ep()), kBadArgument);
  EXPECT_EQ(found.p, 0);
  expect_store_ok(m_);
}

TEST_F(PartDesc, ErasingTheHolderHandsTheDescriptionOn) {
  model();
  El v = container(3005);
  Part p1 = part(10, v), p2 = part(10, v), p3 = part(10, v);
  for (const Part* p : {&p1, &p2, &p3}) renumber(*p, "G");
  ASSERT_EQ(C_parts_stdesc(1, p1.e.ep(), desc("kept")), 0);
  ASSERT_EQ(own(p1), "kept");
  ASSERT_EQ(C_parts_erasepa(1, p1.e.ep()), 0);
  EXPECT_EQ(own(p2), "kept");
  EXPECT_EQ(shared(p3), "kept");
  expect_store_ok(m_);
}

TEST_F(PartDesc, MissingPartIdKeepsTheDescription) {
  model();
  El v = container(3005);
  Part other = part(10, v), loner = part(10, v);
  renumber(other, "X");
  ASSERT_EQ(C_parts_stdesc(2, loner.e.ep(), desc("mine")), 0);  // no id record at all
  ASSERT_EQ(C_parts_erasepa(1, loner.e.ep()), 0);
  EXPECT_EQ(own(other), "-");  // nothing written to a part of another number
  expect_store_ok(m_);
}

TEST_F(PartDesc, RenumberingHandsOver) {
  model();
  El v = container(3005);
  // the holder renumbered into a new, empty group: the old group keeps a copy, the
  // renumbered part holds its new group
  Part h = part(10, v), m2 = part(10, v);
  renumber(h, "OLD");
  renumber(m2, "OLD");
  ASSERT_EQ(C_parts_stdesc(1, h.e.ep(), desc("text")), 0);
  renumber(h, "NEW");
  EXPECT_EQ(own(h), "text");
  EXPECT_EQ(own(m2), "text");
  // a part without its own record moving into an empty group takes the old group's along
  Part q = part(10, v);
  renumber(q, "OLD");
  renumber(q, "EMPTY");
  EXPECT_EQ(own(q), "text");
  // moving into a group that has a holder: the part's own record goes
  Part r = part(10, v);
  renumber(r, "OLD");
  ASSERT_EQ(C_parts_stdesc(2, r.e.ep(), desc("other")), 0);
  renumber(r, "NEW");
  EXPECT_EQ(own(r), "-");
  EXPECT_EQ(shared(r), "text");
  // a blank number is written and deletes the own description
  renumber(h, "");
  PartsPartId got;
  ASSERT_EQ(C_parts_gtpartid(1, h.e.ep(), &got), 0);
  EXPECT_EQ(std::string(got.number, 16), std::string(16, ' '));
  EXPECT_EQ(own(h), "-");
  // outside the active model: 1, nothing written
  const int32_t other = C_mltmi_miopen(kLimit, kLimit);
  C_mltmi_miactv(other);
  EXPECT_EQ(C_parts_stpartid(1, m2.e.ep(), number("Z")), kBadPointer);
  C_mltmi_miactv(m_);
  C_mltmi_micrnt(m_);
  expect_store_ok(m_);
}

TEST_F(PartDesc, WholeAttributeRecords) {
  model();
  El v = container(3005);
  Part p = part(10, v);
  PartsAttributes in{};
  in.id = number("AT-1");
  std::memcpy(in.id.sub, "S1  ", 4);
  in.id.sub_length = 2;
  in.description = desc("whole");
  const double z = 3.25;
  std::memcpy(in.z, &z, sizeof z);
  in.contour_switch = 0;
  std::memcpy(in.library, "LIBNAME1", 8);
  int32_t mask = -1;
  ASSERT_EQ(C_parts_setadta(1 | 2 | 4 | 32, p.h.ep(), in, &mask), 0);
  EXPECT_EQ(mask, 1 | 2 | 4 | 32);
  PartsAttributes out{};
  ASSERT_EQ(C_parts_getadta(63, p.h.ep(), &out, &mask), 0);
  EXPECT_EQ(mask & 8, 0);   // no contour switch record
  EXPECT_EQ(mask & 16, 0);  // no reference index
  EXPECT_EQ(mask & (1 | 2 | 4 | 32), 1 | 2 | 4 | 32);
  EXPECT_EQ(std::string(out.id.number, 4), "AT-1");
  EXPECT_EQ(std::string(out.id.sub, 2), "S1");
  EXPECT_EQ(text_of(out.description), "whole");
  double zr = 0;
  std::memcpy(&zr, out.z, sizeof zr);
  EXPECT_EQ(zr, 3.25);
  EXPECT_EQ(std::string(out.library, 8), "LIBNAME1");
  // a failing write ends with 100 whatever the writer said, the records before it stay
  Part r = part(10, v);
  in.id = number("");
  ASSERT_EQ(C_parts_setadta(1 | 2 | 4, r.h.ep(), in, &mask), kModelFull);
  EXPECT_EQ(mask, 1);
  El line = make_line(0, 0, 1, 1);
  EXPECT_EQ(C_parts_getadta(63, line.ep(), &out, &mask), kNotPartHeader);
  EXPECT_EQ(mask, 0);
  expect_store_ok(m_);
}

class PartContour : public PartStructTest {
 protected:
  // n outline lines inside the model's view.
  std::vector<int32_t> outlines(int32_t n) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i) {
      El l = make_line(0, i, 1, i);
      out.push_back(l.m);
      out.push_back(l.p);
    }
    return out;
  }
  int32_t add(const Part& p, int32_t n) {
    auto o = outlines(n);
    std::vector<int32_t> values(static_cast<size_t>(n), 7);
    int32_t number = 0;
    const int32_t rc = C_parts_ctcont(p.h.ep(), n, o.data(), o.data(), values.data(), &number);
    return rc == 0 ? number : -rc;
  }
  El contour(const Part& p) { return El{m_, word(p.h, kHdrContour)}; }
  std::vector<int32_t> entry_counts(const Part& p) {
    El c = contour(p);
    std::vector<int32_t> out;
    int32_t offset = 1;
    for (int32_t k = 0; k < word(c, 0); ++k) {
      const int32_t w = word(c, offset);
      out.push_back(w >> 16);
      offset += w & 0xFFFF;
    }
    return out;
  }
};

TEST_F(PartContour, AddRemoveAndSwitch) {
  model();
  El v = container(3005);
  Part p = part(10, v);
  int32_t sw = -1;
  EXPECT_EQ(C_parts_gtcontsw(p.e.ep(), &sw), kNoContourSwitch);
  EXPECT_EQ(sw, 0);
  ASSERT_EQ(add(p, 1), 1);
  El c = contour(p);
  EXPECT_EQ(C_mgqry_getgt(c.ep()), 3130);
  EXPECT_EQ(word(c, 1) >> 16, 1);  // the first entry starts at data word 1
  EXPECT_EQ(C_parts_gtcontsw(p.e.ep(), &sw), kNoContourSwitch);
  EXPECT_EQ(sw, 1);
  ASSERT_EQ(add(p, 2), 2);
  ASSERT_EQ(add(p, 3), 3);
  EXPECT_EQ(entry_counts(p), (std::vector<int32_t>{1, 2, 3}));
  expect_store_ok(m_);
  // removing contour 2 of 3 renumbers the third; a number beyond the count changes nothing
  EXPECT_EQ(C_parts_delcont(p.h.ep(), 4), kBadArgument);
  EXPECT_EQ(C_parts_delcont(p.h.ep(), 0), kBadArgument);
  ASSERT_EQ(C_parts_delcont(p.h.ep(), 2), 0);
  EXPECT_EQ(entry_counts(p), (std::vector<int32_t>{1, 3}));
  expect_store_ok(m_);
  ASSERT_EQ(C_parts_stcontsw(p.e.ep(), 5), 0);
  EXPECT_EQ(C_parts_gtcontsw(p.e.ep(), &sw), 0);
  EXPECT_EQ(sw, 1);
  ASSERT_EQ(C_parts_delcont(p.h.ep(), 1), 0);
  ASSERT_EQ(C_parts_delcont(p.h.ep(), 1), 0);  // the only contour: the element goes
  EXPECT_EQ(word(p.h, kHdrContour), 0);
  EXPECT_FALSE(live(c));
  EXPECT_EQ(C_parts_gtcontsw(p.e.ep(), &sw), 0);  // the switch record stays
  EXPECT_EQ(C_parts_delcont(p.h.ep(), 1), 0);     // no contour element: 0
  expect_store_ok(m_);
}

TEST_F(PartContour, FiftyContoursAtMostAndAFailedBoundaryIsCutBack) {
  model();
  El v = container(3005);
  Part p = part(10, v);
  for (int32_t k = 1; k <= 50; ++k) ASSERT_EQ(add(p, 1), k);
  El c = contour(p);
  int32_t length = 0;
  C_mgqry_retrve_l(c.ep(), 1, -2, &length);
  EXPECT_EQ(add(p, 1), -kTooDeep);
  int32_t after = 0;
  C_mgqry_retrve_l(c.ep(), 1, -2, &after);
  EXPECT_EQ(after, length);
  expect_store_ok(m_);
  // the second boundary of a new contour cannot be stored
  Part q = part(10, v);
  ASSERT_EQ(add(q, 2), 1);
  El qc = contour(q);
  C_mgqry_retrve_l(qc.ep(), 1, -2, &length);
  kq_inject_fail("C_arf_bndsto", 1);
  EXPECT_EQ(add(q, 2), -kModelFull);
  C_mgqry_retrve_l(qc.ep(), 1, -2, &after);
  EXPECT_EQ(after, length);
  EXPECT_EQ(word(qc, 0), 1);
  EXPECT_EQ(entry_counts(q), (std::vector<int32_t>{2}));
  expect_store_ok(m_);
  ASSERT_EQ(add(q, 1), 2);
  EXPECT_EQ(entry_counts(q), (std::vector<int32_t>{2, 1}));
  expect_store_ok(m_);
  // no room for the contour element: 100, nothing stored
  El line = make_line(0, 0, 1, 1);
  int32_t o[2] = {m_, line.p}, val = 0, number = 0;
  EXPECT_EQ(C_parts_ctcont(line.ep(), 1, o, o, &val, &number), kNotPartHeader);
  expect_store_ok(m_);
}

}  // namespace

namespace {

// The conversion of a trimmed polyline as the tracing library gives it: points s to
// e + 1, the ends moved by ts and te, their number first; it writes 1 + 2 (e - s + 2)
// doubles and checks no room.
int32_t convert_polyline(const int32_t* curve, double* out) {
  double range[4];
  if (C_mgqry_retrve(curve, 4, 0, range) != 0) return 100;
  const auto s = static_cast<int32_t>(range[0]), e = static_cast<int32_t>(range[2]);
  if (e < s) return 100;
  std::vector<double> p(static_cast<size_t>(2 * (e + 2)));
  C_mgqry_retrve(curve, static_cast<int32_t>(p.size()), 2, p.data());  // point k at 2k, 2k + 1
  for (int32_t k = s, i = 0; k <= e + 1; ++k, ++i) {
    out[1 + 2 * i] = p[static_cast<size_t>(2 * k)];
    out[2 + 2 * i] = p[static_cast<size_t>(2 * k + 1)];
  }
  const int32_t n = e - s + 2;
  for (int j = 0; j < 2; ++j) {
    const double ts = range[1], te = range[3];
    out[1 + j] += (p[static_cast<size_t>(2 * (s + 1) + j)] - p[static_cast<size_t>(2 * s + j)]) * ts;
    out[1 + 2 * (n - 1) + j] =
        p[static_cast<size_t>(2 * e + j)] + (p[static_cast<size_t>(2 * (e + 1) + j)] - p[static_cast<size_t>(2 * e + j)]) * te;
  }
  out[0] = n;
  return 0;
}

class ConvertedContour : public PartContour {
 protected:
  void SetUp() override {
    PartContour::SetUp();
    kq_parts_set_converter(convert_polyline);
  }
  void TearDown() override {
    kq_parts_set_converter(nullptr);
    PartContour::TearDown();
  }
  // A trimmed polyline of n points on y = 0 with spans s to e, and a multi-line boundary.
  std::pair<El, El> outline(int32_t n, double s, double e) {
    std::vector<double> d{s, 0.0, e, 1.0};
    for (int32_t k = 0; k < n; ++k) {
      d.push_back(k);
      d.push_back(0.0);
    }
    El curve = make_doubles(15, d, 3);
    El boundary = make_doubles(21, {1, 0, 0});
    return {curve, boundary};
  }
};

TEST_F(ConvertedContour, LongOutlineFitsItsSizedBufferAndAFailedStoreIsNoSuccess) {
  model();
  El v = container(3005);
  Part p = part(10, v);
  // 600 points: more than a fixed 409-point buffer holds
  auto [curve, boundary] = outline(600, 1, 599);
  int32_t b[2] = {boundary.m, boundary.p}, o[2] = {curve.m, curve.p}, value = 3, number = 0;
  ASSERT_EQ(C_parts_ctcont(p.h.ep(), 1, b, o, &value, &number), 0);
  El c = contour(p);
  // entry word, then the segment: sub type 0 and type 21, N, the points, the value
  EXPECT_EQ(word(c, 2), 21 << 16);
  double count = 0;
  int32_t w[2] = {word(c, 3), word(c, 4)};
  std::memcpy(&count, w, sizeof count);
  EXPECT_EQ(count, 600.0);
  auto x_at = [&](int32_t k) {  // x of converted point k (from 0)
    int32_t xw[2] = {word(c, 5 + 4 * k), word(c, 6 + 4 * k)};
    double x = 0;
    std::memcpy(&x, xw, sizeof x);
    return x;
  };
  EXPECT_EQ(x_at(0), 0.0);
  EXPECT_EQ(x_at(300), 300.0);
  EXPECT_EQ(x_at(599), 599.0);
  EXPECT_EQ(word(c, 5 + 4 * 600), 3);  // the value after the points
  expect_store_ok(m_);
  // the converted boundary cannot be stored: 100, cut back, the first contour whole
  int32_t length = 0, after = 0;
  C_mgqry_retrve_l(c.ep(), 1, -2, &length);
  kq_inject_fail("C_arf_bndsto", 0);
  EXPECT_EQ(C_parts_ctcont(p.h.ep(), 1, b, o, &value, &number), kModelFull);
  C_mgqry_retrve_l(c.ep(), 1, -2, &after);
  EXPECT_EQ(after, length);
  EXPECT_EQ(word(c, 0), 1);
  expect_store_ok(m_);
  // an outline whose span range its points cannot give takes the plain path
  auto [short_curve, b2] = outline(5, 1, 50);
  int32_t o2[2] = {short_curve.m, short_curve.p}, bb[2] = {b2.m, b2.p};
  ASSERT_EQ(C_parts_ctcont(p.h.ep(), 1, bb, o2, &value, &number), 0);
  EXPECT_EQ(number, 2);
  expect_store_ok(m_);
}

}  // namespace
