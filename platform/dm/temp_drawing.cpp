// The drawing utilities' temporary drawing in a drawing area of a pop-up window, and
// the configured drive, group and sub-group of the drawing utilities.
//
//   C_dwgut_popstaut   open a temporary drawing (a model slot of its own) in an area
//   C_dwgut_popclose   close it again
//   C_drm_cfgdrv, C_drm_cfggrp, C_drm_cfgsgp   the configured place of drawings
//
// The temporary drawing is an empty model opened in the model table and bound to the
// area, so that what its caller makes in that model is what the area shows; it is never
// filed. Closing frees the area's binding and the model slot. Both calls are traced and
// can be made to fail once through the failure injection under their own names.
#include <cstring>
#include <string>

#include "kq/kqmlt_optional.h"
#include "kq/kqut_optional.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts2.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

// The model table lives in the drafting set; the drawing manager's own programs run
// without it (a temporary drawing cannot be opened there): its calls and the model
// slots' check in their optional forms (kq/kqmlt_optional.h, kq/kqut_optional.h).

namespace {

constexpr int32_t kTempLimit = 1 << 18;  // area limits of a temporary drawing in words

struct Config {
  char drive = 'C';
  std::string group = "SYSTEM", subgroup = "WORK";
};

Config& cfg() {
  static Config c;
  return c;
}

void put_text(char* out, const std::string& s, int32_t room) {
  if (out == nullptr || room < 1) return;
  const size_t n = std::min(s.size(), static_cast<size_t>(room - 1));
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

}  // namespace

KQ_EXPORT int32_t C_dwgut_popstaut(int32_t /*zero*/, const char* /*drive*/, const char* /*group*/,
                                   const char* /*subgroup*/, const char* name, int32_t /*one*/, int32_t /*two*/,
                                   int32_t w, int32_t o, int32_t /*a*/, int32_t /*b*/, int32_t* model) {
  kq_trace("call", "C_dwgut_popstaut(%d, %d, \"%.20s\")", w, o, name ? name : "");
  if (model) *model = 0;
  int32_t code = 0;
  if (kq_fail_take("C_dwgut_popstaut", &code)) return code != 0 ? code : 1;
  if (model == nullptr || C_mltmi_miopen == nullptr) return 1;
  const int32_t m = C_mltmi_miopen(kTempLimit, kTempLimit);
  if (m == 0) return 1;
  if (kq_pop_area_bind(w, o, m) != 0) {
    C_mltmi_miclos(m);
    return 1;
  }
  *model = m;
  return 0;
}

KQ_EXPORT int32_t C_dwgut_popclose(int32_t model) {
  kq_trace("call", "C_dwgut_popclose(%d)", model);
  if (model <= 0 || kq_md_valid == nullptr || kq_md_valid(model) != 1) return 1;
  C_mltmi_miclos(model);
  return 0;
}

KQ_EXPORT int32_t C_drm_cfgdrv(char* drive) {
  if (drive) *drive = cfg().drive;
  return 0;
}
KQ_EXPORT int32_t C_drm_cfggrp(char* group) {
  put_text(group, cfg().group, 21);
  return 0;
}
KQ_EXPORT int32_t C_drm_cfgsgp(char* subgroup) {
  put_text(subgroup, cfg().subgroup, 21);
  return 0;
}
