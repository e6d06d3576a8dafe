// Fuzz target: CALS files (format type 6), type 1 bodies and type 2 tile trees. Every line handed out
// must be sound and inside its buffer; a failed open must give its reason.
#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rio_fuzz_read(data, size, kRioTypeCALS);
  return 0;
}
