// Fuzz target: native Group 4 files (format type 5): header and body. Every line handed out
// must be sound and inside its buffer; a failed open must give its reason.
#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rio_fuzz_read(data, size, kRioTypeG4);
  return 0;
}
