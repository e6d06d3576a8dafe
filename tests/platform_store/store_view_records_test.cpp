// The records a view keeps (name, analysis axis, projection axis, projection view): what
// the queries give with and without them, the context axis a view made active brings,
// and the records carried by a model save, a copy of the view and the drawing file.
#include <cmath>
#include <cstdlib>
#include <string>

#include "kq/kqgp1.h"
#include "kq/kqvmi_paste.h"
#include "kq/kqvmi_views.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// Views are made with a bare frame, given records through the kq_store_set_view calls, and read
// back through the C_meqry queries, so each test judges the store by what a caller would see. The
// fixture opens one model, and its helpers write one fixed set of records and compare a view at
// any model and position with it. That lets the same check serve for a saved model, a copied view
// and a decoded drawing. Two pieces of state outlive a single call: the context axis, saved and
// put back through C_meoper_ptrax, and the storage target set by C_mecrt_ststoelm, which decides
// who owns the next element.
constexpr double kAxis[5] = {10, 20, 0.6, 0.8, 2};
// Unlike kAxis in all five values, so an answer taken from the wrong axis record shows. Both
// directions are of unit length (0.36 + 0.64 = 1), without which the record would be refused.
constexpr double kProjectionAxis[5] = {-5, 7, 0, 1, 0.5};
// Nine values in three perpendicular unit triples, then three offsets. It differs from kPlan in
// eight of twelve places, so the default cannot pass for the stored record.
constexpr double kSideView[12] = {0, 1, 0, 0, 0, 1, 1, 0, 0, 100, 0, 50};
constexpr double kIdentity[5] = {0, 0, 1, 0, 1};
constexpr double kPlan[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

class ViewRecords : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    model_ = open_model();
  }
  // A view made as other libraries make one: its frame in data doubles 0-4 only.
  static El make_view(const double* frame = kIdentity) {
    // Exactly five doubles are read from the pointer, so a caller must supply that many. They are
    // copied into the vector at once, which is why a temporary's data() may be passed.
    return make_doubles(3005, std::vector<double>(frame, frame + 5));
  }
  static void give_records(const El& v) {
    // A failing ASSERT leaves this helper but not the test that called it; the records after the
    // failed one are then missing and the later comparisons report it.
    ASSERT_EQ(kq_store_set_view_name(v.ep(), "B2"), 0);
    ASSERT_EQ(kq_store_set_view_record(v.ep(), 1, kAxis), 0);
    ASSERT_EQ(kq_store_set_view_record(v.ep(), 2, kProjectionAxis), 0);
    ASSERT_EQ(kq_store_set_view_record(v.ep(), 3, kSideView), 0);
  }
  // N comes from the expected array, so the number of values compared follows it; got must hold at
  // least that many.
  template <size_t N>
  static void expect_values(const double* got, const double (&want)[N], const char* what) {
    for (size_t i = 0; i < N; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << what << " " << i;
  }
  // Every record of the view at (m, p) as give_records wrote them.
  static void expect_records(int32_t m, int32_t p) {
    // The element is addressed by bare numbers rather than an El, so the same position can be
    // looked up in another model.
    const int32_t v[2] = {m, p};
    char name[8];
    int32_t length = -1;
    ASSERT_EQ(C_meqry_vuid(2, v, name, &length), 0);
    EXPECT_EQ(std::string(name, static_cast<size_t>(length)), "B2");
    // The sixth double is a guard: it lies just behind the five the query may fill and must still
    // hold -99 afterwards.
    double a[6] = {0, 0, 0, 0, 0, -99}, pa[5], pvu[12];
    EXPECT_EQ(C_meqry_getcax(v, a), 0);
    expect_values(a, kAxis, "analysis axis");
    EXPECT_EQ(a[5], -99) << "exactly five doubles are written";
    EXPECT_EQ(C_meqry_getpax(v, pa), 0);
    expect_values(pa, kProjectionAxis, "projection axis");
    EXPECT_EQ(C_meqry_getpvu(v, pvu), 0);
    expect_values(pvu, kSideView, "projection view");
  }
  int32_t model_ = 0;
};

TEST_F(ViewRecords, WithoutRecordsAViewReadsItsOwnFrameAndTheContextAxis) {
  const double frame[5] = {3, 4, 0, -1, 5};
  El v = make_view(frame);
  const double context[5] = {1, 2, 1, 0, 3};
  int32_t buf[12] = {};
  // Words 0 and 1 stay zero, which names no axis element; the five doubles fill words 2 to 11.
  // They are copied bytewise because an int32_t array need not be aligned for doubles.
  std::memcpy(buf + 2, context, sizeof context);
  C_meoper_ptrax(13, buf);  // the context axis, no axis element
  double a[5], pa[5], pvu[12], now[5];
  EXPECT_EQ(C_meqry_getcax(v.ep(), a), 0);
  expect_values(a, frame, "own frame");
  C_meqry_getax(nullptr, now);
  // The two axes fall back differently: a missing analysis axis gives the view's own frame, a
  // missing projection axis the context axis. The two frames differ in all five values, so a
  // mix-up shows.
  EXPECT_EQ(C_meqry_getpax(v.ep(), pa), 0);
  expect_values(pa, context, "the context axis");
  expect_values(now, context, "the context axis");
  EXPECT_EQ(C_meqry_getpvu(v.ep(), pvu), 0);
  expect_values(pvu, kPlan, "identity projection");
  // The direction (2, 0) has length 2, so the frame is not used; the query still returns 0 and
  // hands out the identity.
  El bad = make_view(std::vector<double>{0, 0, 2, 0, 1}.data());  // not of unit length
  EXPECT_EQ(C_meqry_getcax(bad.ep(), a), 0);
  expect_values(a, kIdentity, "not a frame");
}

TEST_F(ViewRecords, TheViewsRecordsReachWhatItHolds) {
  El v = make_view();
  give_records(v);
  expect_records(v.m, v.p);
  ASSERT_EQ(C_mecrt_ststoelm(v.ep()), 0);
  El member = make_doubles(3018, {1, 2}, 2);  // an annotation, with a component
  // With the annotation as target the point becomes its component, two levels below the view, so
  // the query has to climb through more than one owner.
  ASSERT_EQ(C_mecrt_ststoelm(member.ep()), 0);
  El component = make_point(3, 4);
  double pa[5], pvu[12];
  for (const El* e : {&member, &component}) {
    EXPECT_EQ(C_meqry_getpax(e->ep(), pa), 0);
    expect_values(pa, kProjectionAxis, "held element");
    EXPECT_EQ(C_meqry_getpvu(e->ep(), pvu), 0);
    expect_values(pvu, kSideView, "held element");
  }
  // Positions of small elements run 1, 13, 25 and so on, so 119989 has the form of a position but
  // holds no element.
  const int32_t none[2] = {model_, 9999 * 12 + 1};
  EXPECT_EQ(C_meqry_getpax(none, pa), 150);
  // The buffer still held the view's projection axis from the loop, so the identity here proves
  // that the failing query writes its default as well as returning 150.
  expect_values(pa, kIdentity, "not live");
  EXPECT_EQ(C_meqry_getpvu(none, pvu), 150);
  expect_values(pvu, kPlan, "not live");
}

TEST_F(ViewRecords, AViewMadeActiveBringsItsAxisRecordAndOnlyThat) {
  // The view's own frame is far from the identity, so taking it as context axis on activation
  // would show in the next comparison.
  El plain = make_view(std::vector<double>{50, 50, 0, 1, 4}.data());
  El recorded = make_view();
  ASSERT_EQ(kq_store_set_view_record(recorded.ep(), 1, kAxis), 0);
  double now[5];
  int32_t saved[12] = {};
  // Saved before the first activation, because a view with an axis record replaces the context
  // axis and nothing but the restore at the end brings the old one back.
  C_meoper_ptrax(11, saved);
  ASSERT_EQ(C_mgoper_activv(plain.ep()), 0);
  C_meqry_getax(nullptr, now);
  expect_values(now, kIdentity, "a view without a record keeps the axis");
  ASSERT_EQ(C_mgoper_activvp(recorded.ep()), 0);
  C_meqry_getax(nullptr, now);
  expect_values(now, kAxis, "the record");
  ASSERT_EQ(C_mgoper_activv(plain.ep()), 0);
  C_meqry_getax(nullptr, now);
  expect_values(now, kAxis, "still the last record");
  C_meoper_ptrax(13, saved);
  C_meqry_getax(nullptr, now);
  expect_values(now, kIdentity, "restored");
}

TEST_F(ViewRecords, BadRecordsAreRefusedAndChangeNothing) {
  El v = make_view();
  El point = make_point(0, 0);
  const double nan = std::nan("");
  // Values left out of a row are zero, so the rows for axes need just five. The record numbers 0
  // and 4 lie on either side of the valid range 1 to 3.
  struct Case {
    const El* e;
    int32_t which;
    double values[12];
    const char* what;
  } cases[] = {
      {&point, 1, {0, 0, 1, 0, 1}, "not a view"},
      {&v, 0, {0, 0, 1, 0, 1}, "no such record"},
      {&v, 4, {0, 0, 1, 0, 1}, "no such record"},
      {&v, 1, {0, 0, 1, 0, 0}, "scale 0"},
      {&v, 1, {0, 0, 1, 0, -2}, "negative scale"},
      {&v, 2, {0, 0, 1, 1, 1}, "direction not of unit length"},
      {&v, 2, {nan, 0, 1, 0, 1}, "not finite"},
      {&v, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, HUGE_VAL, 0}, "not finite"},
  };
  for (const Case& c : cases) EXPECT_EQ(kq_store_set_view_record(c.e->ep(), c.which, c.values), 1) << c.what;
  EXPECT_EQ(kq_store_set_view_name(point.ep(), "P"), 1);
  EXPECT_EQ(C_mgqry_getdleng(v.ep()), 20) << "a refused record grows nothing";
  double pvu[12];
  C_meqry_getpvu(v.ep(), pvu);
  expect_values(pvu, kPlan, "unchanged");
  expect_store_ok(model_);
}

TEST_F(ViewRecords, AFullModelRefusesTheRecordsAndKeepsTheView) {
  C_mltmi_miclos(model_);
  model_ = open_model(kLimit, 40);  // room for a view's 22 words, not for its records
  El v = make_view(kAxis);
  // Without a live view the refusals below would prove nothing about room.
  ASSERT_NE(v.p, 0);
  // Twelve doubles need 24 words, while at most 40 - 22 = 18 are left.
  EXPECT_EQ(kq_store_set_view_record(v.ep(), 3, kSideView), 100);
  EXPECT_EQ(kq_store_set_view_name(v.ep(), "B2"), 100);
  double a[5];
  C_meqry_getcax(v.ep(), a);
  expect_values(a, kAxis, "own frame still");
  int32_t length = -1;
  char name[8];
  // A view without a name is no error: the query returns 0 with length 0, which is also what the
  // refused name must leave behind.
  EXPECT_EQ(C_meqry_vuid(2, v.ep(), name, &length), 0);
  EXPECT_EQ(length, 0);
  expect_store_ok(model_);
}

TEST_F(ViewRecords, RecordsTravelWithTheViewsData) {
  El v = make_view();
  give_records(v);
  // A block with another behind it cannot simply grow at the end of the store, so the two
  // renamings that follow must leave the point's block intact.
  make_point(1, 1);  // the view's block is no longer the last one
  ASSERT_EQ(kq_store_set_view_name(v.ep(), "C3"), 0);  // written again in place
  ASSERT_EQ(kq_store_set_view_name(v.ep(), "B2"), 0);
  expect_store_ok(model_);

  // A model save: a new slot holding the same records at the same position.
  ASSERT_EQ(C_mdlut_mdlsave(model_, 5112), 0);
  const int32_t saved = C_mltmi_mifind(5112);
  ASSERT_NE(saved, 0);
  expect_records(saved, v.p);

  // A copy of the view in place (a moved copy moves its axes: MovedViewsMoveTheirAxes).
  const double id[5] = {0, 0, 1, 0, 1};
  int32_t copy[2] = {0, 0}, st = -1;
  ASSERT_EQ(C_mgrpl_trelem(131, id, id, v.ep(), copy, &st), 0);
  ASSERT_EQ(st, 0);
  // A new position proves that the records are read from the copy and not from the original.
  ASSERT_NE(copy[1], v.p);
  expect_records(copy[0], copy[1]);

  // The drawing file.
  unsigned char* bytes = nullptr;
  int32_t length = 0, filed = 0;
  ASSERT_EQ(kq_dwg_encode(model_, &bytes, &length), 0);
  ASSERT_EQ(kq_dwg_decode(bytes, length, &filed), 0);
  // The encoder hands over a buffer the caller frees. The filed model is read after that, so it
  // must not depend on the bytes.
  std::free(bytes);
  expect_records(filed, v.p);
  expect_store_ok(filed);
}

TEST_F(ViewRecords, AViewMadeInAnErasedViewsRecordHasNoName) {
  El v = make_view();
  ASSERT_EQ(kq_store_set_view_name(v.ep(), "B2"), 0);
  int32_t st = -1;
  C_mgers_erasee(v.ep(), &st);
  ASSERT_EQ(st, 0);
  El again = make_view();
  // The case rests on the position being reused; at a fresh position an old name could not show
  // through.
  ASSERT_EQ(again.p, v.p) << "the erased record is taken again";
  char name[8];
  int32_t length = -1;
  EXPECT_EQ(C_meqry_vuid(2, again.ep(), name, &length), 0);
  EXPECT_EQ(length, 0);
}

// Moving a view, in place (10) or as a copy (131), moves its analysis and projection axes
// with what it holds, so an element keeps its axis coordinates; the projection view
// (which maps projection-axis coordinates) stays. A view without records keeps its data.
TEST_F(ViewRecords, MovedViewsMoveTheirAxes) {
  const double from[5] = {0, 0, 1, 0, 1};
  const double c = std::cos(0.5), s = std::sin(0.5);
  const double to[5] = {3, -4, c, s, 2};
  // The expected result in closed form: the origin is turned, doubled and shifted, the direction
  // is only turned, the scale is doubled. For kAxis the origin (10, 20) goes to about (1.375,
  // 40.692) and the scale from 2 to 4.
  auto moved_frame = [&](const double* f, double* out) {
    out[0] = 3 + 2 * (c * f[0] - s * f[1]);
    out[1] = -4 + 2 * (s * f[0] + c * f[1]);
    out[2] = c * f[2] - s * f[3];
    out[3] = s * f[2] + c * f[3];
    out[4] = 2 * f[4];
  };
  double want_axis[5], want_pax[5];
  moved_frame(kAxis, want_axis);
  moved_frame(kProjectionAxis, want_pax);
  const int32_t top[2] = {model_, 0};
  for (int32_t op : {10, 131}) {
    SCOPED_TRACE(op);
    El v = make_view();
    give_records(v);
    ASSERT_EQ(C_mecrt_ststoelm(v.ep()), 0);
    El pt = make_point(12, 25);
    // The target goes back to the whole model before the transformation, because mode 131 makes
    // its copy in the current target, which would otherwise be the view being copied.
    ASSERT_EQ(C_mecrt_ststoelm(top), 0);
    const double p0[2] = {12, 25};
    double local0[2] = {0, 0};
    // The point's coordinates in the analysis axis before the move, kept for comparison with those
    // taken in the moved axis.
    ASSERT_EQ(C_geom_t2dpt(2, kAxis, p0, local0), 0);

    int32_t out[2] = {0, 0}, st = -1;
    ASSERT_EQ(C_mgrpl_trelem(op, from, to, v.ep(), out, &st), 0);
    ASSERT_EQ(st, 0);
    double a[5], pa[5], pvu[12];
    ASSERT_EQ(C_meqry_getcax(out, a), 0);
    ASSERT_EQ(C_meqry_getpax(out, pa), 0);
    ASSERT_EQ(C_meqry_getpvu(out, pvu), 0);
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(a[i], want_axis[i], 1e-12) << "analysis axis " << i;
      EXPECT_NEAR(pa[i], want_pax[i], 1e-12) << "projection axis " << i;
    }
    expect_values(pvu, kSideView, "projection view");
    // In mode 131 pt still belongs to the original view and does not move, so the comparison makes
    // sense for mode 10 alone. There distances and axis scale both double, which leaves the axis
    // coordinates as they were.
    if (op == 10) {
      double p1[2], local1[2] = {0, 0};
      ASSERT_EQ(C_mgqry_retrve(pt.ep(), 2, 0, p1), 0);
      ASSERT_EQ(C_geom_t2dpt(2, a, p1, local1), 0);
      EXPECT_NEAR(local1[0], local0[0], 1e-12);
      EXPECT_NEAR(local1[1], local0[1], 1e-12);
    }
  }

  El plain = make_view(kAxis);
  // The whole data block is compared as raw words, so a change outside the five frame doubles
  // would show too.
  std::vector<int32_t> before(static_cast<size_t>(C_mgqry_getdleng(plain.ep())));
  C_mgqry_retrve_l(plain.ep(), static_cast<int32_t>(before.size()), 0, before.data());
  int32_t out[2] = {0, 0}, st = -1;
  ASSERT_EQ(C_mgrpl_trelem(10, from, to, plain.ep(), out, &st), 0);
  std::vector<int32_t> after(before.size());
  C_mgqry_retrve_l(plain.ep(), static_cast<int32_t>(after.size()), 0, after.data());
  EXPECT_EQ(after, before) << "a view without records keeps its data";
  expect_store_ok(model_);
}

}  // namespace
