// Fuzz target: native Group 3 files (format type 4): header and one-dimensional body. Every line handed out
// must be sound and inside its buffer; a failed open must give its reason.
#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rio_fuzz_read(data, size, kRioTypeG3);
  return 0;
}
