// KQIN: the product folder of a volume, for the start-up checks and the code tables.
#include <cstdio>
#include <cstring>

#include "kq/kqidm.h"
#include "src/kqin/startup/outside_calls.h"

namespace kq::in {

int32_t product_folder(char* out, int32_t volume) {
  char text[64];
  std::snprintf(text, sizeof text, "C_func2_rvpath(path, %d, \"KTOLVA\", 0, 0)", volume);
  if (C_func2_rvpath != nullptr) {
    char path[260];
    if (outside(text, C_func2_rvpath, path, volume, "KTOLVA", static_cast<const char*>(nullptr), 0) != 0) path[0] = '\0';
    std::memcpy(out, path, sizeof path);
    int32_t n = 0;
    while (n < 259 && out[n] != '\0') ++n;
    out[n] = '\0';
    return n;
  }
  kq_trace("call", "%s", text);
  const char* drive = IDM_idm_vvtbl_vvname(volume, 0);
  if (drive == nullptr) {
    out[0] = '\0';
    return 0;
  }
  int n = std::snprintf(out, 260, "%s:\\KTOLVA", drive);
  return n < 0 ? 0 : (n > 259 ? 259 : n);
}

}  // namespace kq::in
