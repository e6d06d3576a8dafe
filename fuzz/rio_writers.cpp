// Fuzz target: the writers given arbitrary slines. The first byte picks the format
// (run pairs, native runs, RLC, RTL, PostScript), the next two the width; the rest
// are the 16-bit entries of the lines, split at each terminator. Every writer must stay
// inside its buffers whatever it is given.
#include <cstdlib>

#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const int32_t kTypes[] = {kRioTypeCR, kRioTypeRNL, kRioTypeRLC, kRioTypeRTL, kRioTypePS};
  const int32_t type = kTypes[data[0] % 5];
  const int32_t columns = 1 + ((data[1] << 8 | data[2]) % 5000);
  rio_fuzz_write(data + 3, size - 3, type, columns);
  return 0;
}
