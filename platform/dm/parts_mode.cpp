// Parts library stand-in: the part-edit mode state and the switches the parts commands
// save, set and put back, and the two commands of the outside library that the root
// menu starts (parts table, hidden-line menu).
//
// The active part is derived, not stored: while the parts-mode state is on, the active
// model's current part (the header that receives new elements) names it, and the part
// element is the one placing that header. Out of the mode no part is active, unless a
// test or tool named one with kq_parts2_set_active (parts_libraries.cpp).
#include <cstdint>
#include <cstring>

#include "kq/blocks.h"
#include "kq/export.h"
#include "kq/kqparts_mode.h"
#include "kq/kqvmi_optional.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

// The model store and the model table are other layers: reached at load time.
#pragma weak MD

namespace {
struct Switches {
  int32_t pick_element = 0, import_mode = 0, import_part = 0, part_colour = 0, parts_mode = 0;
  int32_t tblend = 0;
};
Switches& sw() {
  static Switches s;
  return s;
}

int32_t one_attention(const char* name, uint32_t* message) {
  kq_trace("parts2", "%s()", name);
  if (message != nullptr) *message = 0;
  int32_t record[4] = {};
  const int32_t kind = DLM_attn_attn(0, record);
  return kind == KQ_ATTN_MENU ? 5 : 6;
}
}  // namespace

KQ_EXPORT int32_t C_parts_gtpckelm(void) { return sw().pick_element; }
KQ_EXPORT void C_parts_stpckelm(int32_t value) { sw().pick_element = value; }
KQ_EXPORT int32_t C_parts_gtimpmod(void) { return sw().import_mode; }
KQ_EXPORT void C_parts_stimpmod(int32_t value) { sw().import_mode = value != 0 ? 1 : 0; }
KQ_EXPORT void C_parts_stimppa(int32_t value) { kq_parts2_set_import_part(value); }
KQ_EXPORT int32_t C_parts_gtpartcl(void) { return sw().part_colour; }
// Kept by C_parts_stpartcl (startup_parts.cpp) through this setter.
extern "C" void kq_parts2_keep_partcl(int32_t value) { sw().part_colour = value != 0 ? 1 : 0; }
KQ_EXPORT void C_parts_stpartsm(int32_t value) { sw().parts_mode = value != 0 ? 1 : 0; }
KQ_EXPORT int32_t kq_parts2_partsm(void) { return sw().parts_mode; }

KQ_EXPORT int32_t C_parts_gtactph(int32_t* header) {
  if (header == nullptr) return 1;
  int32_t pe[2] = {0, 0};
  C_parts_gtactpa(pe);
  header[0] = pe[0];
  header[1] = pe[1] != 0 && C_meqry_getpahdr != nullptr ? C_meqry_getpahdr(pe) : 0;
  return 0;
}

KQ_EXPORT void C_parts_tblend(void) {
  ++sw().tblend;
  kq_trace("parts2", "C_parts_tblend()");
}
KQ_EXPORT int32_t kq_parts2_tblend_count(void) { return sw().tblend; }

KQ_EXPORT int32_t C_parts_mntable(uint32_t* message) { return one_attention("C_parts_mntable", message); }
KQ_EXPORT int32_t C_parts_mnhidden(uint32_t* message) { return one_attention("C_parts_mnhidden", message); }

// The active part element while the parts-mode state is on: the element placing the
// active model's current part; position 0 when there is none.
extern "C" int32_t kq_parts2_derived_active(int32_t* element) {
  element[0] = element[1] = 0;
  if (sw().parts_mode == 0 || &MD == nullptr || C_mgqry_getmcurp == nullptr || C_meqry_getpaptr == nullptr) return 0;
  const int32_t model = MD.active;
  const int32_t header[2] = {model, model > 0 ? C_mgqry_getmcurp(model) : 0};
  if (header[1] == 0) return 0;
  element[0] = model;
  element[1] = C_meqry_getpaptr(header);
  return element[1] != 0 ? 1 : 0;
}

KQ_EXPORT void kq_parts2_mode_reset(void) { sw() = Switches{}; }
