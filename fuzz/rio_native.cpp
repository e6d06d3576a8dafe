// Fuzz target: a raster file of any format recognised by its first bytes (the native
// header with run records, and whatever module recognition hands the bytes to).
#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rio_fuzz_read(data, size, kRioTypeAuto);
  return 0;
}
