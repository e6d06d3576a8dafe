// Fuzz target: the editing interface's whole load of a raster file from a stream (the
// native size test, the import with format recognition, the quarter turn, the undo
// protection and the work buffers), as the command layer loads the edited raster.
// Inputs starting like a TIFF are read with recognition, all others as native Group 4
// files, so the size test runs on them.
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "src/kq2r01/picture/import_export.h"
#include "src/kq2r01/rast/rast.h"

namespace {

bool started = false;

// Inputs whose header asks for more than 2^24 pixels are only size-tested: the load of
// such a picture is a memory question, not a parsing one.
bool tooLarge(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return true;
  int type = 0;
  int32_t rows = 0, columns = 0;
  double rd = 0, cd = 0;
  const int ok = ImportFileInfo(f, &type, &rows, &columns, &rd, &cd);
  fclose(f);
  return ok && int64_t(rows) * int64_t(columns) > (int64_t(1) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!started) {
    std::string tmp = "/tmp/kq_fuzz_rast_" + std::to_string(getpid()) + "_";
    RasterInitDrawable(1, 1, tmp.c_str());
    started = true;
  }
  if (size == 0) return 0;
  const bool tiff = size >= 2 && (std::memcmp(data, "II", 2) == 0 || std::memcmp(data, "MM", 2) == 0);
  if (tooLarge(data, size)) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  const GeomPoint origin{0, 0};
  const int r = RasterLoadIrast(f, &origin, 1.570796326794895, tiff ? 0 : 5, 0, 0, 0);
  if (r == 36 || RGetPanicMode()) RasterPanicClear();
  if (r != 0 && r != 1 && r != 23 && r != 36) __builtin_trap();
  RasterDestory();
  return 0;
}
