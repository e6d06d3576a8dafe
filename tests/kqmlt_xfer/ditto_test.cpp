// Ditto elements: re-linked to the new detail through the cell information records, or
// only counted when the transfer options ask for it (IUETRN word 0 non-zero and word 1
// 0 in the page storage; word 0 exactly 1 in the lazy-file engine).
#include "tests/kqmlt_xfer/xfer_fixture.h"

namespace xfer {
namespace {

struct Case {
  Storage storage;
  int32_t option;     // IUETRN word 0
  bool relinked;      // data word 11 names the new detail
};

class Ditto : public XferTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Ditto, ADittoOfADetailInTheTransferFollowsIt) {
  const Case& k = GetParam();
  use_storage(k.storage);
  int32_t s = open_model();
  target(s, 0);
  int32_t detail = add(3007, 0, std::vector<int32_t>(32, 0));
  int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
  target(s, view);
  std::vector<int32_t> dit = doubles({1.0, 2.0, 1.0, 0.0, 1.0});
  dit.push_back(0);
  dit.push_back(detail);
  add(2001, 0, dit);
  write_view(s, view);

  int32_t t = open_model();
  target(t, 0);
  int32_t new_detail = add(3007, 0, std::vector<int32_t>(32, 0));
  int32_t tv = add(3005, 0, std::vector<int32_t>(32, 0));
  // The caller's cell information: the view's cell, and the detail it copied before.
  int32_t rec[152] = {};
  C_cel_edcelinf(1, 0, rec);
  rec[0] = detail;
  rec[1] = new_detail;
  C_cel_edcelinf(2, 0, rec);
  target(t, tv);
  IUETRN.w[0] = k.option;
  ASSERT_EQ(C_trans_mbxopen(2), 0);
  int32_t cell = 0;
  C_trans_mbxskip(&cell);
  const int32_t tve[2] = {t, tv};
  ASSERT_EQ(C_trans_mbxget(1, tve), 0);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
  IUETRN.w[0] = 0;
  C_mltmi_micrnt(t);
  auto got = members(t, tv);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].gt, 2001);
  if (k.relinked) {
    EXPECT_EQ(got[0].data[11], new_detail);
    EXPECT_EQ(got[0].data[10], 0);
  } else {
    EXPECT_EQ(got[0].data[11], detail);  // left as it came, only counted
    EXPECT_EQ(got[0].data[10], 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, Ditto,
    ::testing::Values(Case{Storage::Memory, 0, true}, Case{Storage::Memory, 1, false},
                      Case{Storage::Memory, 2, false}, Case{Storage::Lazy, 1, false},
                      Case{Storage::Lazy, 2, true}),
    [](const auto& i) {
      return std::string(storage_name(i.param.storage)) + "Option" +
             std::to_string(i.param.option);
    });

}  // namespace
}  // namespace xfer

namespace xfer {
namespace {

class ExplicitList : public XferTest {};

// Explicit-list mode writes only the elements on the pointer stack; the reader hands
// back the new pointer of the element IUETRN word 4 names.
TEST_F(ExplicitList, OnlyListedElementsGoAndTheNamedOneComesBack) {
  use_storage(Storage::Memory);
  int32_t s = open_model();
  target(s, 0);
  int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
  target(s, view);
  add(2, 0, doubles({1, 0, 1, 0, 1}));
  int32_t b = add(2, 0, doubles({0, 1, 2, 0, 1}));
  int32_t c = add(1, 0, doubles({7, 8}));
  int32_t idx = 0, value = 9;
  C_trans_stoptr(9, &idx, &value);
  for (int32_t p : {b, c}) {
    value = p;
    ASSERT_EQ(C_trans_stoptr(1, &idx, &value), 0);
  }
  IUETRN.w[0] = IUETRN.w[2] = 4;
  C_mltmi_micrnt(s);
  int32_t cell = 0;
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  ASSERT_EQ(C_trans_mbxmark(&cell), 0);
  const int32_t v[2] = {s, view};
  ASSERT_EQ(C_trans_mbxput(1, v), 0);
  ASSERT_EQ(C_trans_mbxclose(2), 0);
  C_trans_stoptr(9, &idx, &value);

  int32_t t = open_model();
  target(t, 0);
  int32_t tv = add(3005, 0, std::vector<int32_t>(32, 0));
  target(t, tv);
  IUETRN.w[2] = 0;
  IUETRN.w[4] = c;
  ASSERT_EQ(C_trans_mbxopen(2), 0);
  cell = 0;
  C_trans_mbxskip(&cell);
  const int32_t tve[2] = {t, tv};
  ASSERT_EQ(C_trans_mbxget(1, tve), 0);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
  C_mltmi_micrnt(t);
  auto got = members(t, tv);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].data, doubles({0, 1, 2, 0, 1}));
  EXPECT_EQ(IUETRN.w[3], t);
  EXPECT_EQ(IUETRN.w[4], got[1].pos);
  EXPECT_EQ(got[1].gt, 1);
}

}  // namespace
}  // namespace xfer
