/*
 * drawing_file.cpp - the drawing file: a model's areas as a versioned byte image, and
 * the checked reader that makes a model of it again.
 *
 * Functions: kq_dwg_encode, kq_dwg_decode.
 *
 * Every integer is a 32-bit word written byte by byte, low byte first:
 *   0  magic "KQDW"          4  version (1)
 *   8  header area limit    12  data area limit
 *  16  erased-record chain head
 *  20  used header words    24  used data words
 *  28  the used header words, then the used data words
 * The length of the file is exactly 28 + 4 * (used header + used data) bytes. The
 * reader checks every count against the file before it sizes anything, then the
 * store's own checker judges the model.
 */
#include <cstdlib>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "src/kqmlt/model_records.h"

namespace {

constexpr unsigned char kMagic[4] = {'K', 'Q', 'D', 'W'};
constexpr uint32_t kVersion = 1;
constexpr int32_t kFixedBytes = 28;

void put(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t get(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

int32_t get_i(const unsigned char* p) { return static_cast<int32_t>(get(p)); }

// The store's words of a model: live in MODEL when it is current, else in its record.
struct StoreWords {
  int32_t hlimit, dlimit, erased, hused, dused;
};

StoreWords store_words(int32_t model) {
  const bool cur = model == MD.w[2];
  StoreWords w{};
  w.erased = cur ? MODEL.w[3] : kqmlt::rec_w(model, 7);
  w.hused = cur ? MODEL.w[4] : kqmlt::rec_w(model, 8);
  w.dused = cur ? MODEL.w[5] : kqmlt::rec_w(model, 9);
  w.hlimit = cur ? MODEL.w[18] : kqmlt::rec_w(model, 15);
  w.dlimit = cur ? MODEL.w[19] : kqmlt::rec_w(model, 16);
  return w;
}

int32_t refuse(int32_t model) {
  if (model != 0) C_mltmi_miclos(model);
  return 300;
}

}  // namespace

KQ_EXPORT int32_t kq_dwg_encode(int32_t model, unsigned char** bytes, int32_t* length) {
  if (bytes != nullptr) *bytes = nullptr;
  if (length != nullptr) *length = 0;
  if (bytes == nullptr || length == nullptr || !kq_md_valid(model)) return 1;
  StoreWords w = store_words(model);
  // A used end outside the area would be a damaged model: file what the area holds.
  const int32_t hcap = kq_md_capacity(model, 0), dcap = kq_md_capacity(model, 1);
  if (w.hused < 0 || w.hused > hcap || w.dused < 0 || w.dused > dcap) return 1;
  const int64_t total = kFixedBytes + 4 * (static_cast<int64_t>(w.hused) + w.dused);
  if (total > INT32_MAX) return 212;
  auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
  if (out == nullptr) return 212;
  std::memcpy(out, kMagic, 4);
  const int32_t fixed[6] = {static_cast<int32_t>(kVersion), w.hlimit, w.dlimit, w.erased, w.hused, w.dused};
  for (int k = 0; k < 6; ++k) put(out + 4 + 4 * k, static_cast<uint32_t>(fixed[k]));
  unsigned char* p = out + kFixedBytes;
  for (int area = 0; area < 2; ++area) {
    const int32_t* a = kq_md_area(model, area);
    const int32_t used = area == 0 ? w.hused : w.dused;
    for (int32_t i = 0; i < used; ++i, p += 4) put(p, static_cast<uint32_t>(a[i]));
  }
  *bytes = out;
  *length = static_cast<int32_t>(total);
  return 0;
}

KQ_EXPORT int32_t kq_dwg_decode(const unsigned char* bytes, int32_t length, int32_t* model) {
  if (model != nullptr) *model = 0;
  if (bytes == nullptr || model == nullptr || length < kFixedBytes) return 300;
  if (std::memcmp(bytes, kMagic, 4) != 0 || get(bytes + 4) != kVersion) return 300;
  StoreWords w{get_i(bytes + 8), get_i(bytes + 12), get_i(bytes + 16), get_i(bytes + 20), get_i(bytes + 24)};
  // Every count against the file first: nothing is sized from a count the file belies.
  if (w.hused < 0 || w.dused < 0 || w.hused % 12 != 0) return 300;
  if (static_cast<int64_t>(kFixedBytes) + 4 * (static_cast<int64_t>(w.hused) + w.dused) != length) return 300;
  if (w.hlimit < w.hused || w.dlimit < w.dused) return 300;
  if (w.erased != 0 && (w.erased < 1 || w.erased > w.hused || (w.erased - 1) % 12 != 0)) return 300;
  const int32_t n = C_mltmi_miopen(w.hlimit, w.dlimit);
  if (n == 0) return 200;
  if (C_mltmi_miexp(n, 0, w.hused) != 0 || C_mltmi_miexp(n, 1, w.dused) != 0) {
    C_mltmi_miclos(n);
    return 212;
  }
  const unsigned char* p = bytes + kFixedBytes;
  for (int area = 0; area < 2; ++area) {
    int32_t* a = kq_md_area(n, area);
    const int32_t used = area == 0 ? w.hused : w.dused;
    for (int32_t i = 0; i < used; ++i, p += 4) a[i] = get_i(p);
  }
  kqmlt::rec_w(n, 7) = w.erased;
  kqmlt::rec_w(n, 8) = w.hused;
  kqmlt::rec_w(n, 9) = w.dused;
  kqmlt::rec_w(n, 15) = w.hlimit;
  kqmlt::rec_w(n, 16) = w.dlimit;
  kqmlt::rec_w(n, 17) = kq_md_capacity(n, 0);
  kqmlt::rec_w(n, 18) = kq_md_capacity(n, 1);
  if (MD.w[2] == n) C_mltmi_micsav(2, n);
  if (kq_store_check(n) != 0) return refuse(n);
  if (C_cel_mkpaidx(n) != 0) {
    C_mltmi_miclos(n);
    return 212;
  }
  *model = n;
  return 0;
}
