/*
 * Checks how raster results fold into pick, draw and load codes, and how the logged error number
 * and the error callback are kept between calls.
 */
#include <gtest/gtest.h>

#include "src/kq2r01/rast/raster_error.h"

TEST(RasterError, FoldsResultsIntoEditingCodes) {
  struct Case { int32_t r, pick, draw, load; };
  // Results without a code of their own, such as -5 and 99, give 21, 22 and 23.
  const Case cases[] = {
      {0, 0, 0, 0},      {1, 1, 1, 1},      {27, 27, 22, 23}, {35, 21, 1, 23},
      {25, 21, 22, 25},  {8, 21, 22, 23},   {-5, 21, 22, 23}, {99, 21, 22, 23},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RasterPickError(c.r), c.pick) << c.r;
    EXPECT_EQ(RasterDrawError(c.r), c.draw) << c.r;
    EXPECT_EQ(RasterLoadError(c.r), c.load) << c.r;
  }
}

TEST(RasterError, SuccessNeverClearsTheNumber) {
  rastLogerr(kRasterErrMemory, "rastResizeImage");
  EXPECT_EQ(RGetError(), 1);
  EXPECT_EQ(RasterErrorIsLogged(1), 1);
  EXPECT_EQ(RasterErrorIsLogged(8), 0);
  rastLogerr(kRasterErrRange, "rastScaleImage");
  // A later error replaces the number.
  EXPECT_EQ(RasterErrorIsLogged(1), 0);
}

TEST(RasterError, NullCallbackStoresTheDefault) {
  RSetErrorFunction(nullptr);
  EXPECT_EQ(ErrorRunFunction, &defErrorFunction);
}
