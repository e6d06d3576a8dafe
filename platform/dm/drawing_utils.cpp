// Drawing utilities: the field pattern of a volume's drawing names (the store's name
// fields) and the current wildcard patterns.
//
//   C_flut_ptnflds, C_flut_wildrtrv, C_flut_wildrtrv_os, IDM_idm_idmmodel_getModelnameS
#include "platform/dm/drawing_utils.h"

#include <cstring>
#include <string>

#include <algorithm>

#include "platform/dm/dm_internal.h"
#include "platform/os/fail.h"

namespace {
struct Wild {
  bool set = false, os_set = false;
  std::string text, os_text;
};
Wild& wild() {
  static Wild w;
  return w;
}
int32_t give(bool set, const std::string& text, char pattern[256]) {
  if (!set || pattern == nullptr) return 1;
  std::memset(pattern, 0, 256);
  std::memcpy(pattern, text.data(), std::min<std::size_t>(text.size(), 255));
  return 0;
}
}  // namespace

KQ_EXPORT int32_t C_flut_ptnflds(int32_t volume, const char* group, int32_t widths[9], char names[8][2]) {
  if (kq_fail_take("C_flut_ptnflds", nullptr) || kqdm::state().db == nullptr || widths == nullptr ||
      names == nullptr)
    return 1;
  IDM_PNFIELDS f{};
  std::string g = group != nullptr ? std::string(group, strnlen(group, 4)) : std::string();
  kqdm::load_fields(volume, g, &f);
  int32_t n = 0;
  for (; n < f.count && n < 8; ++n) {
    widths[n] = f.width[n];
    std::memcpy(names[n], f.code[n], 2);
  }
  widths[n] = 0;
  return 0;
}

KQ_EXPORT int32_t C_flut_wildrtrv(int32_t kind, char pattern[256]) {
  if (kind != 6 || kq_fail_take("C_flut_wildrtrv", nullptr)) return 1;
  return give(wild().set, wild().text, pattern);
}

KQ_EXPORT int32_t C_flut_wildrtrv_os(int32_t kind, char pattern[256]) {
  if (kind != 6 || kq_fail_take("C_flut_wildrtrv_os", nullptr)) return 1;
  return give(wild().os_set, wild().os_text, pattern);
}

KQ_EXPORT const char* IDM_idm_idmmodel_getModelnameS(const char* pattern) {
  static char name[256];
  std::memset(name, 0, sizeof name);
  if (pattern != nullptr) std::memcpy(name, pattern, strnlen(pattern, 255));
  return name;
}

KQ_EXPORT void kq_flut_set_wild(const char* pattern, const char* os_pattern) {
  wild().set = pattern != nullptr;
  wild().text = pattern != nullptr ? pattern : "";
  wild().os_set = os_pattern != nullptr;
  wild().os_text = os_pattern != nullptr ? os_pattern : "";
}

namespace {
int32_t cfgsys_on = 0;
}

KQ_EXPORT int32_t C_flut_cfgsys(void) { return cfgsys_on; }
KQ_EXPORT void kq_flut_set_cfgsys(int32_t on) { cfgsys_on = on != 0 ? 1 : 0; }
