// Utility stand-ins of the parts texts: the character-width conversion, the length of
// a text without its trailing blanks, and the part-mode switch of each model.
#include <cstring>
#include <map>

#include "kq/kqdm_optional.h"
#include "kq/kqut.h"
#include "kq/kqvmi_optional.h"
#include "kq/kqut_cells.h"
#include "kq/sjis.h"

// Mode 4 turns the single-byte characters of a text that mixes both kinds into their
// double-byte forms (the blank into the native double-byte blank 0x81 0x40, digits and
// letters into the full-width row); the text grows, so the result
// is bounded: it keeps the whole characters that fit in KQ_KJCHNG_MAX bytes, and the
// caller's buffer holds KQ_KJCHNG_MAX + 1 bytes. Other modes keep the text and give its
// length.
//
// Mode 2 turns every printable single-byte character (0x20-0x7E) into its full-width
// double-byte form (bounded the same way), so a text of such characters exactly
// doubles; half-width katakana and double-byte characters stay. Mode 3 turns the
// full-width forms back into single bytes. The two are inverse on printable text.
namespace {
// The full-width forms of 0x20-0x7E (second byte of the 0x81 or 0x82 row).
constexpr unsigned short kFullWidth[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x818F, 0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160};

// Mode 2 and 4 widen (4 only the blank, digits and letters), mode 3 narrows; n bytes.
int32_t width_change(int32_t mode, char* text, std::size_t n, int32_t* length) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  unsigned char out[KQ_KJCHNG_MAX + 2];
  std::size_t at = 0, o = 0;
  while (at < n) {
    const std::size_t k = kq_sjis_char_len(in + at, n - at);
    unsigned char piece[2] = {in[at], static_cast<unsigned char>(k == 2 ? in[at + 1] : 0)};
    std::size_t w = k;
    const unsigned char c = in[at];
    const bool widen = k == 1 && c >= 0x20 && c <= 0x7E &&
                       (mode == 2 || (mode == 4 && (c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                                                     (c >= 'a' && c <= 'z'))));
    if (widen) {
      const unsigned short f = kFullWidth[c - 0x20];
      piece[0] = static_cast<unsigned char>(f >> 8), piece[1] = static_cast<unsigned char>(f & 0xFF), w = 2;
    } else if (mode == 3 && k == 2) {
      const unsigned short f = static_cast<unsigned short>((in[at] << 8) | in[at + 1]);
      for (int i = 0; i < 95; ++i)
        if (kFullWidth[i] == f) {
          piece[0] = static_cast<unsigned char>(0x20 + i), w = 1;
          break;
        }
    }
    if (o + w > KQ_KJCHNG_MAX) break;
    std::memcpy(out + o, piece, w);
    o += w;
    at += k;
  }
  std::memcpy(text, out, o);
  text[o] = '\0';
  *length = static_cast<int32_t>(o);
  return 0;
}
}  // namespace

KQ_EXPORT int32_t C_func1_kjchng(int32_t mode, char* text, int32_t* length) {
  if (text == nullptr || length == nullptr) return 1;
  if (mode == 2 || mode == 3) return width_change(mode, text, std::strlen(text), length);
  if (mode != 4) {
    *length = static_cast<int32_t>(std::strlen(text));
    return 0;
  }
  std::size_t n = *length > 0 ? static_cast<std::size_t>(*length) : 0;
  if (n > KQ_KJCHNG_MAX) n = KQ_KJCHNG_MAX;
  return width_change(4, text, n, length);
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

// Part mode 2: the parts-mode state of the parts library is on (in any view). Part
// mode 1: it is on and the current view's or detail's information record has the
// part-edit flag (value 1 of word 1). A model a test or tool marked with
// kq_parts_set_partmd answers 1 for mode 1 as well.
KQ_EXPORT int32_t C_parts_ckpartmd(int32_t mode, int32_t model) {
  const bool on = kq_parts2_partsm != nullptr && kq_parts2_partsm() != 0;
  if (mode == 2) return on ? 1 : 0;
  if (mode != 1) return 0;
  const auto it = part_modes().find(model);
  if (it != part_modes().end() && it->second != 0) return 1;
  if (!on || C_meqry_getvdp == nullptr) return 0;
  int32_t kind = 0, c[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&kind, c, &a, &b);
  if (c[1] == 0) return 0;
  int32_t record[16] = {}, status = 1;
  if (kind == 3005) C_cel_gtavinf(1, c[1], record, &status);
  else C_cel_gtdtinf(1, c[1], record, &status);
  return status == 0 && (record[1] & 1) != 0 ? 1 : 0;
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
