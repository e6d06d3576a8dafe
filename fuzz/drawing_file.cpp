// Fuzz target of the drawing-file reader: any byte string is either refused (no model
// left open) or read into a model that the store's checker accepts and that files
// back to the very same bytes (a first-version file: to an image that reads back to
// itself).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MD.w[0] = 1000;
  if (size > (1u << 20)) return 0;
  const int32_t open_before = MD.w[1];
  int32_t model = 0;
  const int32_t rc = kq_dwg_decode(data, static_cast<int32_t>(size), &model);
  if (rc != 0) {
    if (model != 0 || MD.w[1] != open_before) std::abort();
    return 0;
  }
  if (kq_store_check(model) != 0) std::abort();
  unsigned char* again = nullptr;
  int32_t length = 0;
  if (kq_dwg_encode(model, &again, &length) != 0) std::abort();
  if (size >= 8 && data[4] == 1) {
    // a first-version file is filed as the current version: that image is stable
    int32_t second = 0;
    if (kq_dwg_decode(again, length, &second) != 0) std::abort();
    unsigned char* third = nullptr;
    int32_t length3 = 0;
    if (kq_dwg_encode(second, &third, &length3) != 0) std::abort();
    if (length3 != length || std::memcmp(third, again, static_cast<size_t>(length)) != 0) std::abort();
    std::free(third);
    C_mltmi_miclos(second);
  } else if (static_cast<size_t>(length) != size || std::memcmp(again, data, size) != 0) {
    std::abort();
  }
  std::free(again);
  C_mltmi_miclos(model);
  return 0;
}
