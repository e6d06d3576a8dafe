// Fuzz target: RLC files (format type 7).
#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rio_fuzz_read(data, size, kRioTypeRLC);
  return 0;
}
