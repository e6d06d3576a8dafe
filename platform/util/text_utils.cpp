// Utility stand-ins of the parts texts: the character-width conversion, the length of
// a text without its trailing blanks, and the part-mode switch of each model.
#include <cstring>
#include <map>

#include "kq/kqut.h"
#include "kq/sjis.h"

// Mode 4 turns the single-byte characters of a text that mixes both kinds into their
// double-byte forms (the blank into the native double-byte blank 0x81 0x40, the
// printable ASCII characters into the full-width row); the text grows, so the result
// is bounded: it keeps the whole characters that fit in KQ_KJCHNG_MAX bytes, and the
// caller's buffer holds KQ_KJCHNG_MAX + 1 bytes. Other modes keep the text and give its
// length.
KQ_EXPORT int32_t C_func1_kjchng(int32_t mode, char* text, int32_t* length) {
  if (text == nullptr || length == nullptr) return 1;
  if (mode != 4) {
    *length = static_cast<int32_t>(std::strlen(text));
    return 0;
  }
  std::size_t n = *length > 0 ? static_cast<std::size_t>(*length) : 0;
  if (n > KQ_KJCHNG_MAX) n = KQ_KJCHNG_MAX;
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  unsigned char out[KQ_KJCHNG_MAX + 2];
  std::size_t at = 0, o = 0;
  while (at < n) {
    const std::size_t k = kq_sjis_char_len(in + at, n - at);
    unsigned char pair[2] = {in[at], static_cast<unsigned char>(k == 2 ? in[at + 1] : 0)};
    std::size_t w = k;
    if (k == 1) {
      const unsigned char c = in[at];
      if (c == ' ') {
        pair[0] = 0x81, pair[1] = 0x40, w = 2;
      } else if (c >= '0' && c <= '9') {
        pair[0] = 0x82, pair[1] = static_cast<unsigned char>(0x4F + (c - '0')), w = 2;
      } else if (c >= 'A' && c <= 'Z') {
        pair[0] = 0x82, pair[1] = static_cast<unsigned char>(0x60 + (c - 'A')), w = 2;
      } else if (c >= 'a' && c <= 'z') {
        pair[0] = 0x82, pair[1] = static_cast<unsigned char>(0x81 + (c - 'a')), w = 2;
      }
    }
    if (o + w > KQ_KJCHNG_MAX) break;
    std::memcpy(out + o, pair, w);
    o += w;
    at += k;
  }
  std::memcpy(text, out, o);
  text[o] = '\0';
  *length = static_cast<int32_t>(o);
  return 0;
}

// The kind of a text's first length bytes: 0 empty, 1 single-byte only, 2 double-byte
// only, 3 both kinds, 4 double-byte characters and zero-byte pairs (a zero byte at an
// even offset followed by a single-byte character), -1 a lead byte without its trail
// byte (a broken text).
KQ_EXPORT int32_t C_func1_kjcheck(const char* text, int32_t length) {
  if (text == nullptr || length <= 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const std::size_t n = static_cast<std::size_t>(length);
  bool single = false, dbl = false, zero = false;
  for (std::size_t at = 0; at < n;) {
    if (kq_sjis_lead(p[at])) {
      if (at + 1 >= n || !kq_sjis_trail(p[at + 1])) return -1;
      dbl = true;
      at += 2;
    } else if (p[at] == 0 && at % 2 == 0 && at + 1 < n && !kq_sjis_lead(p[at + 1])) {
      zero = true;
      at += 2;
    } else {
      single = true;
      at += 1;
    }
  }
  if (zero && !single) return 4;
  if (single && dbl) return 3;
  if (dbl) return 2;
  return 1;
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
