// Annotations, dimensions and compounds go through the transfer buffer with what they
// own: each arrives with its own data and with its components (nested ones under their
// own owner) in the source's component order, in every storage and under an identity
// and a rotated transfer frame; the source model is byte-identical afterwards, and the
// records after an owner that name another owner stay elements of the view.
#include <cmath>
#include <string>
#include <tuple>

#include "tests/kqmlt_xfer/xfer_fixture.h"

namespace xfer {
namespace {

constexpr double kRotated[5] = {1.0, 2.0, 0.955336489125606, 0.29552020666133955, 1.5};

// One owner of the source and its components, owner first, nested components after
// the component that owns them.
struct Owned {
  int32_t owner = 0;
  std::vector<int32_t> components;  // direct components, in making order
};

struct Source {
  int32_t model = 0, view = 0, loose = 0;
  Owned note, dimension, compound;
  int32_t nested_note = 0, nested_point = 0;
};

class Components : public XferTest,
                   public ::testing::WithParamInterface<std::tuple<Storage, bool>> {
 protected:
  void SetUp() override {
    XferTest::SetUp();
    use_storage(std::get<0>(GetParam()));
  }
  static bool rotated() { return std::get<1>(GetParam()); }

  static void set_axis(const double* frame) {
    int32_t axis[12] = {};
    std::memcpy(axis + 2, frame, 5 * sizeof(double));
    C_meoper_ptrax(3, axis);
  }

  Source make_source() {
    Source s;
    s.model = open_model();
    target(s.model, 0);
    s.view = add(3005, 0, std::vector<int32_t>(32, 0));
    target(s.model, s.view);
    // An annotation with a line and a point.
    s.note.owner = add(3018, 4, doubles({2.0, 3.0}));
    target(s.model, s.note.owner);
    s.note.components = {add(2, 0, doubles({0.0, 1.0, 5.0, -3.0, 3.0})),
                         add(1, 0, doubles({0.3, 0.7}))};
    // A dimension whose data word 0 is positive (it is no member count) and word 2 its
    // kind, with one line.
    target(s.model, s.view);
    s.dimension.owner = add(3015, 0, {5, 7, 3015, 0});
    target(s.model, s.dimension.owner);
    s.dimension.components = {add(2, 0, doubles({1.0, 0.0, 4.0, -1.0, 1.0}))};
    // A plain point right after the dimension: a view element, never a component.
    target(s.model, s.view);
    s.loose = add(1, 0, doubles({8.0, 9.0}));
    // A compound owning a point and an annotation that owns a point in turn.
    s.compound.owner = add(3014, 0, {1, 2, 3});
    target(s.model, s.compound.owner);
    const int32_t first = add(1, 0, doubles({-1.0, -2.0}));
    s.nested_note = add(3018, 1, doubles({6.0, 6.0}));
    s.compound.components = {first, s.nested_note};
    target(s.model, s.nested_note);
    s.nested_point = add(1, 0, doubles({6.5, 6.25}));
    target(s.model, s.view);
    return s;
  }

  void write(const Source& s) { write_view(s.model, s.view); }

  // Reads the cell into a new model's view; the target view's position.
  int32_t read(const Source& s, int32_t* model) {
    *model = open_model();
    target(*model, 0);
    const int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
    int32_t rec[152] = {};
    C_cel_edcelinf(1, 0, rec);
    rec[0] = s.view;
    rec[1] = view;
    C_cel_edcelinf(2, 0, rec);
    target(*model, view);
    EXPECT_EQ(C_trans_mbxopen(2), 0);
    int32_t cell = 0;
    C_trans_mbxskip(&cell);
    const int32_t v[2] = {*model, view};
    EXPECT_EQ(C_trans_mbxget(1, v), 0);
    EXPECT_EQ(C_trans_mbxclose(1), 0);
    return view;
  }

  static std::vector<int32_t> data_of(int32_t model, int32_t pos) {
    const int32_t e[2] = {model, pos};
    std::vector<int32_t> d(static_cast<size_t>(std::max(C_mgqry_getdleng(e), 0)));
    if (!d.empty()) C_mgqry_retrve_l(e, static_cast<int32_t>(d.size()), 0, d.data());
    return d;
  }
  // The components of (model, pos) as the store's member query gives them.
  static std::vector<int32_t> components(int32_t model, int32_t pos) {
    const int32_t e[2] = {model, pos};
    std::vector<int32_t> out;
    for (int32_t k = 1;; ++k) {
      int32_t m[2] = {0, 0};
      if (C_meqry_getmem(e, 1, k, m) != 0 || m[1] == 0) break;
      EXPECT_EQ(m[0], model);
      out.push_back(m[1]);
    }
    return out;
  }
  // Type, sub type and data of each element, owned trees flattened owner first.
  static std::vector<Seen> tree(int32_t model, int32_t pos) {
    const int32_t e[2] = {model, pos};
    std::vector<Seen> out{{0, C_mgqry_getgt(e), C_mgqry_getsgt(e), data_of(model, pos)}};
    for (int32_t c : components(model, pos)) {
      auto sub = tree(model, c);
      out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
  }
};

TEST_P(Components, OwnersArriveWithTheirComponentsAndTheSourceStaysAsItWas) {
  Source s = make_source();
  C_mltmi_micrnt(s.model);
  if (rotated()) set_axis(kRotated);
  const std::vector<int32_t> before = areas();
  write(s);
  C_mltmi_micrnt(s.model);
  ASSERT_EQ(areas(), before) << "the source's words changed";
  EXPECT_EQ(kq_store_check(s.model), 0) << kq_store_check_reason();

  // What each owner's tree must look like in the target: the source's, moved into the
  // transfer frame the way the store moves an owner with what it owns.
  const double id[5] = {0, 0, 1, 0, 1};
  std::vector<std::vector<Seen>> want;
  for (int32_t owner : {s.note.owner, s.dimension.owner, s.compound.owner}) {
    const int32_t e[2] = {s.model, owner};
    if (rotated()) {
      int32_t out[2] = {}, st = -1;
      ASSERT_EQ(C_mgrpl_trelem(10, kRotated, id, e, out, &st), 0);
    }
    want.push_back(tree(s.model, owner));
  }
  set_axis(id);

  int32_t tm = 0;
  const int32_t tview = read(s, &tm);
  C_mltmi_micrnt(tm);
  EXPECT_EQ(kq_store_check(tm), 0) << kq_store_check_reason();
  const std::vector<Seen> got = members(tm, tview);
  std::vector<std::pair<int32_t, int32_t>> kinds;
  for (const Seen& e : got) kinds.emplace_back(e.gt, e.sgt);
  EXPECT_EQ(kinds, (std::vector<std::pair<int32_t, int32_t>>{{3018, 4}, {3015, 0}, {1, 0}, {3014, 0}}))
      << "components are no elements of the view";

  size_t w = 0;
  for (const Seen& e : got) {
    if (e.gt == 1) {
      EXPECT_EQ(e.data.size(), 4u);
      continue;
    }
    ASSERT_LT(w, want.size());
    const std::vector<Seen> t = tree(tm, e.pos);
    ASSERT_EQ(t.size(), want[w].size()) << e.gt;
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t[i].gt, want[w][i].gt) << e.gt << " element " << i;
      EXPECT_EQ(t[i].sgt, want[w][i].sgt) << e.gt << " element " << i;
      EXPECT_EQ(t[i].data, want[w][i].data) << e.gt << " element " << i;
    }
    ++w;
  }
  EXPECT_EQ(w, want.size());

  // The annotation's point in closed form: the rotated frame's inverse.
  const Seen* note = nullptr;
  for (const Seen& e : got)
    if (e.gt == 3018) note = &e;
  ASSERT_NE(note, nullptr);
  const auto parts = components(tm, note->pos);
  ASSERT_EQ(parts.size(), 2u);
  const auto pd = data_of(tm, parts[1]);
  ASSERT_EQ(pd.size(), 4u);
  double xy[2];
  std::memcpy(xy, pd.data(), sizeof xy);
  double x = 0.3, y = 0.7;
  if (rotated()) {
    const double dx = x - kRotated[0], dy = y - kRotated[1];
    x = (kRotated[2] * dx + kRotated[3] * dy) / kRotated[4];
    y = (-kRotated[3] * dx + kRotated[2] * dy) / kRotated[4];
  }
  EXPECT_NEAR(xy[0], x, 1e-12);
  EXPECT_NEAR(xy[1], y, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    AllStoragesAndFrames, Components,
    ::testing::Combine(::testing::Values(Storage::Memory, Storage::Files, Storage::Lazy),
                       ::testing::Bool()),
    [](const auto& i) {
      return std::string(storage_name(std::get<0>(i.param))) +
             (std::get<1>(i.param) ? "Rotated" : "Identity");
    });

}  // namespace
}  // namespace xfer
