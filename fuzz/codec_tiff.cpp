// Fuzz target: TIFF files (format type 10) through libtiff. Every line handed out
// must be sound and inside its buffer; a failed open must give its reason.
#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rio_fuzz_read(data, size, kRioTypeTIFF);
  return 0;
}
