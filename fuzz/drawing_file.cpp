// Fuzz target of the drawing-file reader: any byte string is either refused (no model
// left open) or read into a model that the store's checker accepts and that files
// back to the very same bytes. A file of an earlier version is filed as the current
// version: a second-version file gains only the version word and the default units
// (its areas and records move on by the eight bytes of the units), and a first-version
// file gives an image that reads back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

// The current image of a second-version file: version 3, the default units at byte
// 80, then the rest of the file.
std::vector<uint8_t> as_third_version(const uint8_t* data, size_t size) {
  std::vector<uint8_t> v(data, data + 80);
  v[4] = 3;
  const double inch = 25.4;
  uint64_t bits = 0;
  std::memcpy(&bits, &inch, sizeof bits);
  for (int k = 0; k < 8; ++k) v.push_back(static_cast<uint8_t>(bits >> (8 * k)));
  v.insert(v.end(), data + 80, data + size);
  return v;
}

}  // namespace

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
  } else if (size >= 8 && data[4] == 2) {
    const std::vector<uint8_t> want = as_third_version(data, size);
    if (static_cast<size_t>(length) != want.size() || std::memcmp(again, want.data(), want.size()) != 0)
      std::abort();
  } else if (static_cast<size_t>(length) != size || std::memcmp(again, data, size) != 0) {
    std::abort();
  }
  std::free(again);
  C_mltmi_miclos(model);
  return 0;
}
