// Fuzz target: run-pair files (format type 1).
#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rio_fuzz_read(data, size, kRioTypeCR);
  return 0;
}
