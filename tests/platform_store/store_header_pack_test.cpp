// The header pack before a parts drawing is filed: records the store erased at the end
// of the header area are dropped, live records keep their positions and data, and the
// erased-record chain keeps only what is left, so the next records are taken as before.
#include "kq/kqvmi_show.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

extern "C" int32_t C_mgqry_ptrck2(const int32_t* element, int32_t* index, int32_t* length);  // 0 live

namespace {

class StoreHeaderPack : public ModelTest {};

TEST_F(StoreHeaderPack, DropsTheErasedRecordsAtTheEndAndKeepsTheLiveOnes) {
  const int32_t m = open_model();
  MD.w[3] = m;
  std::vector<El> lines;
  for (int k = 0; k < 5; ++k) lines.push_back(make_line(0, k, 10, k));
  const int32_t end = MODEL.w[4];
  int32_t st = -1;
  for (int k : {1, 3, 4}) {  // one in the middle, the last two
    C_mgers_erasee(lines[k].ep(), &st);
    ASSERT_EQ(st, 0);
  }
  int32_t r = -1;
  EXPECT_EQ(C_mgrpl_hdpack(1, &r), 300);
  EXPECT_EQ(MODEL.w[4], end) << "another mode changes nothing";
  ASSERT_EQ(C_mgrpl_hdpack(2, &r), 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(MODEL.w[4], lines[3].p - 1) << "the two erased records at the end are dropped";
  for (int k : {0, 2}) EXPECT_EQ(C_mgqry_ptrck2(lines[k].ep(), nullptr, nullptr), 0) << "line " << k << " still live where it was";
  EXPECT_EQ(C_mgqry_mdlchk(&r), 0);
  // The chain names only the middle record: it is taken first, then the header grows.
  const El again = make_line(1, 1, 2, 2), grown = make_line(2, 2, 3, 3);
  EXPECT_EQ(again.p, lines[1].p);
  EXPECT_EQ(grown.p, lines[3].p);
  EXPECT_EQ(C_mgqry_mdlchk(&r), 0);
}

}  // namespace
