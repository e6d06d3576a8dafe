// Named sets nested in named sets go through the transfer buffer with their nesting, in
// every storage: a set nested in one read before it or after it is linked to it again,
// a nested set of another container is dropped, and both models pass the checker.
#include <map>
#include <string>

#include "tests/kqmlt_xfer/xfer_fixture.h"

namespace xfer {
namespace {

class NestedSets : public XferTest, public ::testing::WithParamInterface<Storage> {
 protected:
  void SetUp() override {
    XferTest::SetUp();
    use_storage(GetParam());
  }

  // A named set in the store target, numbered `number` (its header LS field).
  static int32_t make_set(int32_t model, int32_t number) {
    int32_t scratch[2] = {}, set[2] = {}, st = -1;
    C_mecrt_makset(3012, 3, 2, scratch, set, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(set[0], model);
    C_mgrpl_chghls(set, number);
    return set[1];
  }
  static void add_member(int32_t model, int32_t set, int32_t member) {
    const int32_t s[2] = {model, set}, m[2] = {model, member};
    int32_t st = -1;
    C_merpl_addmem(s, 1, C_meqry_memcnt(s) + 1, m, &st);
    EXPECT_EQ(st, 0);
  }

  // Each named set of the container by number: its members other than member 0, as
  // "set N" for a nested set and the type for anything else, sorted.
  static std::map<int32_t, std::vector<std::string>> nesting(int32_t model, int32_t container) {
    C_mltmi_micrnt(model);
    std::map<int32_t, std::vector<std::string>> out;
    for (const Seen& e : members(model, container)) {
      if (e.gt != 3012) continue;
      int32_t set[2] = {model, e.pos}, number = 0;
      EXPECT_EQ(C_meqry_setchk(1, set, &number), 0);
      std::vector<std::string>& list = out[number];
      int32_t m[2] = {};
      for (int32_t k = 1; C_meqry_getmem(set, 1, k, m) == 0 && m[1] != 0; ++k) {
        const int32_t gt = C_mgqry_getgt(m);
        if (gt == 3013) continue;
        int32_t n = 0;
        list.push_back(gt == 3012 && C_meqry_setchk(1, m, &n) == 0 ? "set " + std::to_string(n)
                                                                    : std::to_string(gt));
      }
      std::sort(list.begin(), list.end());
    }
    return out;
  }
};

TEST_P(NestedSets, TheNestingComesAlongAndASetOfAnotherContainerIsDropped) {
  const int32_t src = open_model();
  target(src, 0);
  const int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
  const int32_t outside = make_set(src, 9);  // at the top level: not in the view's cell
  target(src, view);
  const int32_t line = add(2, 0, doubles({0.0, 1.0, 5.0, -3.0, 3.0}));
  const int32_t point = add(1, 0, doubles({2.0, 3.0}));
  // Set 3 is read before the set 2 holding it, set 2 after the set 1 holding it.
  const int32_t s3 = make_set(src, 3);
  const int32_t s1 = make_set(src, 1);
  const int32_t s2 = make_set(src, 2);
  add_member(src, s1, line);
  add_member(src, s1, s2);
  add_member(src, s1, outside);
  add_member(src, s2, point);
  add_member(src, s2, s3);
  add_member(src, s3, line);
  ASSERT_EQ(kq_store_check(src), 0) << kq_store_check_reason();
  auto want = nesting(src, view);
  ASSERT_EQ(want[1], (std::vector<std::string>{"2", "set 2", "set 9"}));
  want[1].pop_back();  // set 9 does not come with the view

  write_view(src, view);

  const int32_t dst = open_model();
  target(dst, 0);
  const int32_t tview = add(3005, 0, std::vector<int32_t>(32, 0));
  int32_t rec[152] = {};
  C_cel_edcelinf(1, 0, rec);
  rec[0] = view;
  rec[1] = tview;
  C_cel_edcelinf(2, 0, rec);
  target(dst, tview);
  ASSERT_EQ(C_trans_mbxopen(2), 0);
  int32_t cell = 0;
  C_trans_mbxskip(&cell);
  ASSERT_EQ(cell, 1);
  const int32_t tv[2] = {dst, tview};
  EXPECT_EQ(C_trans_mbxget(1, tv), 0);
  EXPECT_EQ(C_trans_mbxclose(1), 0);

  EXPECT_EQ(kq_store_check(dst), 0) << kq_store_check_reason();
  EXPECT_EQ(kq_store_check(src), 0) << kq_store_check_reason();
  EXPECT_EQ(nesting(dst, tview), want);
  // The nested sets name their holders (the store's parents of a nested set).
  C_mltmi_micrnt(dst);
  for (const Seen& e : members(dst, tview)) {
    if (e.gt != 3012) continue;
    int32_t set[2] = {dst, e.pos}, number = 0, holder[2] = {}, holder_number = 0;
    C_meqry_setchk(1, set, &number);
    const int32_t found = C_mgqry_getpar(set, 1, 1, holder);
    if (number == 1) {
      EXPECT_EQ(found, 1) << "set 1 is nested in nothing";
      continue;
    }
    ASSERT_EQ(found, 0) << "set " << number;
    C_meqry_setchk(1, holder, &holder_number);
    EXPECT_EQ(holder_number, number - 1);
    EXPECT_EQ(C_mgqry_getpar(set, 1, 2, holder), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(AllStorages, NestedSets,
                         ::testing::Values(Storage::Memory, Storage::Files, Storage::Lazy),
                         [](const auto& i) { return std::string(storage_name(i.param)); });

}  // namespace
}  // namespace xfer
