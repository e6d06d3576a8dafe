// Fuzz target: GIF files (format type 11, reached through recognition). Every line
// handed out must be sound and inside its buffer; a failed open must give its reason.
// The whole image is decoded at the first row, so screens above 4 million pixels are
// skipped to keep one run within the fuzzer's memory limit.
#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10 || data[0] != 'G' || data[1] != 'I' || data[2] != 'F') return 0;
  const uint32_t width = data[6] | data[7] << 8, height = data[8] | data[9] << 8;
  if (static_cast<uint64_t>(width) * height > 4u << 20) return 0;
  rio_fuzz_read(data, size, kRioTypeAuto);
  return 0;
}
