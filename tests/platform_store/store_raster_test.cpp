// The model's raster element: its 56-byte record kept word for word, found through the
// model header element 3140, a second raster re-pointing the same header element, the
// erase leaving the header naming none; the checker passes after each change.
#include <cstring>

#include "kqmlt/model_fixture.h"

namespace {

class StoreRaster : public kqtest::ModelTest {};

}  // namespace

TEST_F(StoreRaster, RecordHeaderAndErase) {
  const int32_t m = open_model();
  KqRasterElement r{};
  r.x = 12.5;
  r.y = -3.25;
  r.pixels_x = 4000;
  r.pixels_y = 2000;
  r.dpi = 400;
  r.datakey = 7;
  int32_t e[2], h[2], word = 0;
  ASSERT_EQ(kq_store_make_raster(&r, e), 0);
  EXPECT_EQ(e[0], m);
  ASSERT_EQ(C_meqry_getmdlh(KQ_GT_RASTER_HEADER, h), 0);
  ASSERT_EQ(C_mgqry_retrve_l(h, 1, 1, &word), 0);
  EXPECT_EQ(word, e[1]);
  KqRasterElement back{};
  ASSERT_EQ(C_meqry_rstrget(e, &back), 0);
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
  EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
  // A second raster: the same header element now names it.
  r.datakey = 9;
  int32_t e2[2], h2[2];
  ASSERT_EQ(kq_store_make_raster(&r, e2), 0);
  ASSERT_EQ(C_meqry_getmdlh(KQ_GT_RASTER_HEADER, h2), 0);
  EXPECT_EQ(h2[1], h[1]);
  ASSERT_EQ(C_mgqry_retrve_l(h, 1, 1, &word), 0);
  EXPECT_EQ(word, e2[1]);
  // Erased: the record cannot be read, the header names none.
  EXPECT_EQ(C_meers_rstreras(e2), 0);
  EXPECT_EQ(C_meqry_rstrget(e2, &back), 150);
  ASSERT_EQ(C_mgqry_retrve_l(h, 1, 1, &word), 0);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(C_meers_rstreras(e2), 150);
  // Not a raster element, or none.
  EXPECT_EQ(C_meqry_rstrget(h, &back), 150);
  EXPECT_EQ(C_meqry_rstrget(nullptr, &back), 150);
  EXPECT_EQ(C_meqry_rstrget(e, nullptr), 150);
  EXPECT_EQ(kq_store_make_raster(nullptr, e), 300);
  EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
}
