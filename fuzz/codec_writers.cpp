// Fuzz target: the Group 4, CALS, TIFF and GIF writers given arbitrary slines. The first
// byte picks the format, the next two the width; the rest
// are the 16-bit entries of the lines, split at each terminator. Every writer must stay
// inside its buffers whatever it is given.
#include <cstdlib>

#include "fuzz/rio_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const int32_t kTypes[] = {kRioTypeG4, kRioTypeCALS, kRioTypeTIFF, kRioTypeGIF};
  const int32_t type = kTypes[data[0] % 4];
  const int32_t columns = 1 + ((data[1] << 8 | data[2]) % 5000);
  FILE* f = std::tmpfile();
  if (f == nullptr) return 0;
  Stream* s = stream_open(f, "w");
  int32_t error = 0;
  if (RCB* rcb = rioOpenWrite(s, columns, type, &error)) {
    rio_set_rows_limit(rcb, 50);
    const int32_t capacity = rcb->slinebytes / 2;
    size_t p = 3;
    while (p + 1 < size) {
      sline* line = rio_get_cur_sline(rcb);
      int32_t n = 0;
      while (p + 1 < size && n + 2 < capacity) {
        const sline v = static_cast<sline>(data[p] << 8 | data[p + 1]);
        p += 2;
        if (v == -1) break;
        line[n++] = v;
      }
      line[n & ~1] = -1;
      line[(n & ~1) + 1] = -1;
      rioWriteRasterSline(rcb);
      rioRotateSline(rcb);
    }
    rioClose(rcb);
  }
  stream_close(s);
  std::fclose(f);
  return 0;
}
