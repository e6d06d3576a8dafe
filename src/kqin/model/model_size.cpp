// KQIN: model-size limits and the version record.
//
//   C_mdlint        the two area limits with which the host opens models, from the
//                   configured model size (V2V3MD byte 24032, kilowords)
//   C_kqinf         the version record MDINF that drawing files carry, and MDINF2
//   C_prodtype      the product type (40)
//   C_init4_mstype  the mode type kept in KQIN
//   C_gtcinf        a constant (81)
//
// A size S of 16 to 999 gives S x 1024 words per area; any other size is unlimited:
// 16,777,216 words per area, with the adjusted flag. A model type other than 3 also
// gives the unlimited limits, while V2V3MD keeps the limits computed from the size.
#include <cstdlib>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqin.h"
#include "kq/kqut.h"

namespace {

constexpr int32_t kUnlimited = 2147483647;   // configured size meaning "no limit"
constexpr int32_t kLargestLimit = 16777216;  // words per area

int32_t g_mode_type = 1;

struct Platform {
  int32_t product;
  const char* name;
  char letter;
};
constexpr Platform kPlatforms[] = {
    {35, "OS2", 'I'}, {37, "AIX", 'I'}, {38, "AIX", 'F'}, {39, "WNT", 'I'}, {40, "WNT", 'F'}};

// Copies at most n characters of a block text (to its first NUL) to dst.
void copy_text(unsigned char* dst, const unsigned char* src, std::size_t n) {
  for (std::size_t i = 0; i < n && src[i] != 0; ++i) dst[i] = src[i];
}

}  // namespace

KQ_EXPORT void C_mdlint(void) {
  for (int i = 0; i < 7; ++i) MODEL.w[7 + i] = i + 1;
  MODEL.w[14] = 0;
  for (int i = 9; i <= 18; ++i) CONFG.w[i] = 0;
  kq::setd<16>(CONFG, 0.5);  // data share
  int32_t size = kq::get32<24032>(V2V3MD);
  if (size < 16 || size > 999) {
    size = kUnlimited;
    kq::set32<24032>(V2V3MD, size);
    CONFG.w[12] = 1;  // adjusted
  }
  int32_t header = kLargestLimit, data = kLargestLimit;
  if (size == kUnlimited) {
    CONFG.w[12] = 1;
    kq::set32<24036>(V2V3MD, 1);
    CONFG.w[2] = header;
    CONFG.w[3] = data;
    CONFG.w[6] = static_cast<int32_t>((static_cast<int64_t>(header) + data) / 1024);
  } else {
    kq::set32<24036>(V2V3MD, 0);
    CONFG.w[6] = 2 * size;
    const int32_t total = size * 2048;
    const int32_t data_words = static_cast<int32_t>(total * kq::getd<16>(CONFG));
    const int32_t header_words = total - data_words;
    CONFG.w[2] = header_words;
    CONFG.w[3] = data_words;
    header = header_words < kLargestLimit ? header_words : kLargestLimit;
    data = data_words < kLargestLimit ? data_words : kLargestLimit;
  }
  kq::set32<30100>(V2V3MD, header);
  kq::set32<30104>(V2V3MD, data);
  if (C_sgldbl_qrymtype() != 3) header = data = kLargestLimit;
  MODEL.w[18] = header;
  MODEL.w[19] = data;
  MODEL.w[24] = 0;
  constexpr int kZero[] = {1, 2, 4, 5, 7, 8, 9};
  MDL3D.w[0] = data;
  MDL3D.w[3] = 1;
  for (int i : kZero) MDL3D.w[i] = 0;
}

KQ_EXPORT int32_t C_prodtype(void) { return 40; }

KQ_EXPORT int32_t C_kqinf(void) {
  const int32_t product = C_prodtype();
  const char* name = "   ";
  char letter = ' ';
  for (const Platform& p : kPlatforms) {
    if (p.product == product) {
      name = p.name;
      letter = p.letter;
    }
  }
  std::memset(MDINF.b, ' ', 72);
  std::memcpy(MDINF.b, "VERSION", 7);
  copy_text(MDINF.b + 8, KQVER.b + 6, 4);  // "4.00"
  MDINF.b[12] = '0';
  std::memcpy(MDINF.b + 14, name, 3);
  std::memcpy(MDINF.b + 18, "KQ2D", 4);
  MDINF.b[23] = static_cast<unsigned char>(letter);
  copy_text(MDINF.b + 24, KQVER.b + 24, 8);  // "97-02-21"
  char digits[7] = {0};
  copy_text(reinterpret_cast<unsigned char*>(digits), KQVER.b, 6);
  MDINF2.w[0] = static_cast<int32_t>(std::strtol(digits, nullptr, 10));
  return MDINF2.w[0];
}

KQ_EXPORT int32_t C_init4_mstype(int32_t type) {
  if (type == 1 || type == 2) g_mode_type = type;
  return g_mode_type;
}

KQ_EXPORT int32_t C_gtcinf(void) { return 81; }
