// Utility stand-ins of the parts texts: the character-width conversion, the length of
// a text without its trailing blanks, and the part-mode switch of each model.
#include <cstring>
#include <map>

#include "kq/kqut.h"
#include "kq/sjis.h"

KQ_EXPORT int32_t C_func1_kjchng(int32_t mode, char* text, int32_t* length) {
  (void)mode;
  if (text != nullptr && length != nullptr) *length = static_cast<int32_t>(std::strlen(text));
  return 0;
}

KQ_EXPORT int32_t C_tool1_txtrlen(int32_t mode, const char* text) {
  (void)mode;
  if (text == nullptr) return 0;
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  return static_cast<int32_t>(n);
}

namespace {
std::map<int32_t, int32_t>& part_modes() {
  static std::map<int32_t, int32_t> modes;
  return modes;
}
}  // namespace

KQ_EXPORT int32_t C_parts_ckpartmd(int32_t mode, int32_t model) {
  if (mode != 1) return 0;
  const auto it = part_modes().find(model);
  return it != part_modes().end() && it->second != 0 ? 1 : 0;
}

KQ_EXPORT void kq_parts_set_partmd(int32_t model, int32_t on) { part_modes()[model] = on != 0 ? 1 : 0; }

KQ_EXPORT int32_t C_osut_clnhost(const char* information, char* host) {
  if (host == nullptr) return 1;
  host[0] = '\0';
  if (information == nullptr) return 1;
  std::size_t n = 0;
  while (n < 34 && information[n] != '\0' && information[n] != ':') ++n;
  std::memcpy(host, information, n);
  host[n] = '\0';
  return 0;
}

KQ_EXPORT int32_t C_osut_cvtdir(const char* path, int32_t room, char* out) {
  if (out == nullptr) return 1;
  out[0] = '\0';
  if (path == nullptr || room <= 0) return 0;
  const std::size_t n = kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(path), strnlen(path, 255),
                                        static_cast<std::size_t>(room));
  std::memcpy(out, path, n);
  out[n] = '\0';
  return 0;
}
