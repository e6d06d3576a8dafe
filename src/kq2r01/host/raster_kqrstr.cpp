// KQ2R01 host interface: the raster work-file table entry C_raster_kqrstr.
//
// KQRSTR lists the models that have a raster work file: word 0 the current raster
// model, word 1 the number of entries, words 2-51 the model number of each entry and,
// from byte 208, the 50 work-file names of 50 characters each. Operation 0 empties the
// table; it touches no file and cannot fail. The other operations (add, find, remove,
// file handles) come with the raster work files.
#include <cstdint>

#include "kq/blocks.h"
#include "kq/export.h"
#include "platform/dialogue/trace.h"

KQ_EXPORT int32_t C_raster_kqrstr(int16_t operation, int32_t* /*model*/, char* /*text*/) {
  if (operation == 0) {
    kq_trace("call", "C_raster_kqrstr(0)");
    KQRSTR.current = 0;
    KQRSTR.count = 0;
    for (int k = 0; k < 50; ++k) {
      KQRSTR.model[k] = 0;
      KQRSTR.name[50 * k] = 0;
    }
    KQRSTR.w2972 = 0;
    KQRSTR.w2976 = 60;
    KQRSTR.w2980 = 0;
    return 0;
  }
  return 1;  // not built yet
}
