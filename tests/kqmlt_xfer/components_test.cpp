// Annotations, dimensions and compounds go through the transfer buffer with what they
// own: each arrives with its own data and with its components (nested ones under their
// own owner) in the source's component order, in every storage and under an identity
// and a rotated transfer frame; the source model is byte-identical afterwards, and the
// records after an owner that name another owner stay elements of the view. A
// component is its header record and data record: its creation header fields and the
// status bits the reader carries arrive as they were (it has no follow-up records).
// Read under the transfer options into a turned view axis, the lazy engine moves the
// owners with their components into that axis.
#include <array>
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


  Source make_source() {
    Source s;
    s.view = open_view(&s.model);
    // An annotation with a line and a point.
    s.note.owner = add(3018, 4, doubles({2.0, 3.0}));
    target(s.model, s.note.owner);
    // Components with header fields of their own: shown, line style, width field,
    // colour, ends; the point hidden (status bit 1) and not shown.
    s.note.components = {add_as({2, 0, 1, 12, 3, 5, 2, 4}, doubles({0.0, 1.0, 5.0, -3.0, 3.0})),
                         add_as({1, 0, 0, 1, 0, 9, 0, 0}, doubles({0.3, 0.7}))};
    const int32_t hidden[2] = {s.model, s.note.components[1]};
    C_mgrpl_sethidb(1, hidden);
    // A dimension whose data word 0 is positive (it is no member count) and word 2 its
    // kind, with one line.
    target(s.model, s.view);
    s.dimension.owner = add(3015, 0, {5, 7, 3015, 0});
    target(s.model, s.dimension.owner);
    s.dimension.components = {add_as({2, 0, 1, 250, 100, 2, 1, 1}, doubles({1.0, 0.0, 4.0, -1.0, 1.0}))};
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
    s.nested_point = add_as({1, 0, 1, 4, 2, 11, 0, 0}, doubles({6.5, 6.25}));
    target(s.model, s.view);
    return s;
  }

  // Creation in the current store target with the type record t: type, sub type,
  // shown, line style, width field, colour, first and second end.
  static int32_t add_as(const std::array<int32_t, 8>& t, const std::vector<int32_t>& words) {
    int32_t scratch[2] = {}, out[2] = {}, st = -1;
    C_mgcrt_stoelm_l(t.data(), static_cast<int32_t>(words.size()), words.data(), scratch, out, &st);
    EXPECT_EQ(st, 0) << "creating " << t[0];
    return out[1];
  }

  void write(const Source& s) { write_view(s.model, s.view); }

  // Reads the cell into a new model's view, under `axis` when given (the identity
  // after); the target view's position.
  int32_t read(const Source& s, int32_t* model, const double* axis = nullptr) {
    *model = open_model();
    target(*model, 0);
    const int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
    int32_t rec[152] = {};
    C_cel_edcelinf(1, 0, rec);
    rec[0] = s.view;
    rec[1] = view;
    C_cel_edcelinf(2, 0, rec);
    target(*model, view);
    if (axis != nullptr) set_axis(axis);
    EXPECT_EQ(C_trans_mbxopen(2), 0);
    int32_t cell = 0;
    C_trans_mbxskip(&cell);
    const int32_t v[2] = {*model, view};
    EXPECT_EQ(C_trans_mbxget(1, v), 0);
    EXPECT_EQ(C_trans_mbxclose(1), 0);
    const double id[5] = {0, 0, 1, 0, 1};
    set_axis(id);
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
  // The annotation's second component, a point: its first two doubles.
  static void note_point(int32_t model, int32_t note, double* xy) {
    const auto parts = components(model, note);
    ASSERT_EQ(parts.size(), 2u);
    const auto pd = data_of(model, parts[1]);
    ASSERT_EQ(pd.size(), 4u);
    std::memcpy(xy, pd.data(), 2 * sizeof(double));
  }
  // One element as the buffer carries it: its creation header (type, sub type, shown,
  // line style, width field, colour, ends), the status bits the reader carries (all
  // but bits 2 to 13, which the target's store keeps for itself), and its data words.
  struct Node {
    std::vector<int32_t> header;
    int32_t status = 0;
    std::vector<int32_t> data;
  };
  // Each element of an owned tree, owner first.
  static std::vector<Node> tree(int32_t model, int32_t pos) {
    const int32_t e[2] = {model, pos};
    int32_t hdr[10] = {}, len = 0;
    C_mgqry_retrvh(e, hdr, &len);
    std::vector<Node> out{{std::vector<int32_t>(hdr, hdr + 8), C_mgqry_getstats(e) & ~0x3FFC,
                           data_of(model, pos)}};
    for (int32_t c : components(model, pos)) {
      auto sub = tree(model, c);
      out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
  }
  // The tree of the target element `pos` equals `want` element by element.
  static void expect_tree(int32_t model, int32_t pos, const std::vector<Node>& want) {
    const std::vector<Node> t = tree(model, pos);
    ASSERT_EQ(t.size(), want.size()) << "elements in the tree";
    for (size_t i = 0; i < t.size(); ++i) {
      SCOPED_TRACE("element " + std::to_string(i) + " of type " + std::to_string(want[i].header[0]));
      EXPECT_EQ(t[i].header, want[i].header);
      EXPECT_EQ(t[i].status, want[i].status);
      EXPECT_EQ(t[i].data, want[i].data);
    }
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
  std::vector<std::vector<Node>> want;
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
    SCOPED_TRACE("owner of type " + std::to_string(e.gt));
    expect_tree(tm, e.pos, want[w]);
    ++w;
  }
  EXPECT_EQ(w, want.size());

  // The annotation's point in closed form: the rotated frame's inverse.
  const Seen* note = nullptr;
  for (const Seen& e : got)
    if (e.gt == 3018) note = &e;
  ASSERT_NE(note, nullptr);
  double xy[2] = {};
  note_point(tm, note->pos, xy);
  double x = 0.3, y = 0.7;
  if (rotated()) {
    const double dx = x - kRotated[0], dy = y - kRotated[1];
    x = (kRotated[2] * dx + kRotated[3] * dy) / kRotated[4];
    y = (-kRotated[3] * dx + kRotated[2] * dy) / kRotated[4];
  }
  EXPECT_NEAR(xy[0], x, 1e-12);
  EXPECT_NEAR(xy[1], y, 1e-12);
}

// With the transfer options on (IUETRN word 0) and an explicit element list, the lazy
// engine's reader moves what it makes in a view from the transfer frame into the
// view's axis: owners with their components (nested ones too) and a model set with its
// members follow that axis like the plain elements. The page storage moves nothing
// under the options (the writer leaves the frame alone, the reader moves nothing).
TEST_P(Components, AnExplicitListReadIntoATurnedAxisMovesOwnersWithWhatTheyOwn) {
  Source s = make_source();
  C_mltmi_micrnt(s.model);
  target(s.model, s.view);
  const int32_t a = add(2, 0, doubles({2.0, 1.0, 3.0, 0.5, 1.0}));
  const int32_t b = add(2, 0, doubles({-1.0, 4.0, 1.0, 1.0, 1.0}));
  int32_t scratch[2] = {}, set[2] = {}, st = -1;
  C_mecrt_makset(3011, 2, 2, scratch, set, &st);
  ASSERT_EQ(st, 0);
  for (int32_t p : {a, b}) {
    const int32_t e[2] = {s.model, p};
    C_merpl_addmem(set, 1, C_meqry_memcnt(set) + 1, e, &st);
    ASSERT_EQ(st, 0);
  }
  const int32_t listed[] = {s.note.owner, s.dimension.owner, s.loose, s.compound.owner,
                            set[1], a, b};
  int32_t idx = 0, value = 0;
  C_trans_stoptr(9, &idx, &value);
  for (int32_t p : listed) {
    value = p;
    ASSERT_EQ(C_trans_stoptr(1, &idx, &value), 0);
  }
  IUETRN.w[0] = IUETRN.w[2] = 4;
  write(s);
  C_trans_stoptr(9, &idx, &value);
  IUETRN.w[2] = 0;

  // The source moved the way the store moves an owner with what it owns and a plain
  // element alone, where the reader is to move them.
  const bool moves = rotated() && std::get<0>(GetParam()) == Storage::Lazy;
  const double id[5] = {0, 0, 1, 0, 1};
  C_mltmi_micrnt(s.model);
  std::vector<std::vector<Node>> want;
  for (int32_t p : listed) {
    const int32_t e[2] = {s.model, p};
    const int32_t gt = C_mgqry_getgt(e);
    if (moves && gt != 2 && gt != 1 && gt != 3011) {
      int32_t out[2] = {}, rst = -1;
      ASSERT_EQ(C_mgrpl_trelem(10, id, kRotated, e, out, &rst), 0);
    } else if (moves) {
      ASSERT_EQ(C_geom_telem(id, kRotated, e), 0);
    }
  }
  for (int32_t p : listed) want.push_back(tree(s.model, p));

  int32_t tm = 0;
  const int32_t tview = read(s, &tm, rotated() ? kRotated : id);
  C_mltmi_micrnt(tm);
  EXPECT_EQ(kq_store_check(tm), 0) << kq_store_check_reason();
  const std::vector<Seen> got = members(tm, tview);
  ASSERT_EQ(got.size(), want.size());
  for (size_t w = 0; w < got.size(); ++w) {
    SCOPED_TRACE("view element " + std::to_string(w));
    expect_tree(tm, got[w].pos, want[w]);
  }

  // The annotation's point in closed form: the turned axis's placement of (0.3, 0.7).
  double xy[2] = {};
  note_point(tm, got[0].pos, xy);
  double x = 0.3, y = 0.7;
  if (moves) {
    const double k = kRotated[4], c = kRotated[2], sn = kRotated[3];
    x = kRotated[0] + k * (c * 0.3 - sn * 0.7);
    y = kRotated[1] + k * (sn * 0.3 + c * 0.7);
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
