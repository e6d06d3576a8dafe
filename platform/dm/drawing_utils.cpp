// Drawing utilities: the field pattern of a volume's drawing names (the store's name
// fields) and the current wildcard patterns.
//
//   C_flut_ptnflds, C_flut_wildrtrv, C_flut_wildrtrv_os, IDM_idm_idmmodel_getModelnameS
#include "kq/kqparts_mode.h"
#include "platform/dm/drawing_utils.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include <algorithm>

#include "kq/kqidm.h"
#include "platform/dm/dm_internal.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

namespace {
// The kind-6 wildcard records (the drawing-list filter), one pair per account (the
// drawing-manager form and the OS-file form), 256 bytes each, empty at first. The
// record is laid out as the listing selector of kq/kqidm.h: its drawing name from
// byte 32 (IDM_idm_idmmodel_putModelnameS writes it there, getModelnameS reads it).
constexpr std::size_t kNameAt = offsetof(IDM_SELECTOR, pattern);
constexpr std::size_t kNameRoom = sizeof(IDM_SELECTOR::pattern);
struct Records {
  char dm[256] = {}, os[256] = {};
};
std::map<std::string, Records>& records() {
  static std::map<std::string, Records> r;
  return r;
}
Records& mine() { return records()[kqdm::current_account()]; }
void put_name(char record[256], const char* name) {
  std::memset(record + kNameAt, 0, kNameRoom);
  if (name != nullptr) std::memcpy(record + kNameAt, name, strnlen(name, kNameRoom - 1));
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

KQ_EXPORT int32_t C_flut_wildrtrv(int32_t kind, char record[256]) {
  if (kind != 6 || record == nullptr || kq_fail_take("C_flut_wildrtrv", nullptr)) return 1;
  std::memcpy(record, mine().dm, 256);
  return 0;
}

KQ_EXPORT int32_t C_flut_wildrtrv_os(int32_t kind, char record[256]) {
  if (kind != 6 || record == nullptr || kq_fail_take("C_flut_wildrtrv_os", nullptr)) return 1;
  std::memcpy(record, mine().os, 256);
  return 0;
}

KQ_EXPORT int32_t C_flut_wildrplc(int32_t kind, const char record[256]) {
  if (kind != 6 || record == nullptr || kq_fail_take("C_flut_wildrplc", nullptr)) return 1;
  std::memcpy(mine().dm, record, 256);
  kq_trace("dwg", "C_flut_wildrplc(6) \"%.*s\"", static_cast<int>(strnlen(record + kNameAt, kNameRoom)),
           record + kNameAt);
  return 0;
}

KQ_EXPORT int32_t C_flut_wildrplc_os(int32_t kind, const char record[256]) {
  if (kind != 6 || record == nullptr || kq_fail_take("C_flut_wildrplc_os", nullptr)) return 1;
  std::memcpy(mine().os, record, 256);
  kq_trace("dwg", "C_flut_wildrplc_os(6) \"%.*s\"", static_cast<int>(strnlen(record + kNameAt, kNameRoom)),
           record + kNameAt);
  return 0;
}

KQ_EXPORT const char* IDM_idm_idmmodel_getModelnameS(const char* record) {
  static char name[kNameRoom + 1];
  std::memset(name, 0, sizeof name);
  if (record != nullptr) std::memcpy(name, record + kNameAt, strnlen(record + kNameAt, kNameRoom));
  return name;
}

KQ_EXPORT void kq_flut_set_wild(const char* pattern, const char* os_pattern) {
  put_name(mine().dm, pattern);
  put_name(mine().os, os_pattern);
}

namespace {
int32_t cfgsys_on = 0;
}

KQ_EXPORT int32_t C_flut_cfgsys(void) { return cfgsys_on; }
KQ_EXPORT void kq_flut_set_cfgsys(int32_t on) { cfgsys_on = on != 0 ? 1 : 0; }
// The drawing manager's answer to the same question, from the same setting.
KQ_EXPORT int32_t C_drm_cfgsys(void) { return cfgsys_on; }
