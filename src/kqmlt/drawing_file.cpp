/*
 * drawing_file.cpp - the drawing file: a model's areas, working values and cell records
 * as a versioned byte image, and the checked reader that makes a model of it again.
 *
 * Functions: kq_dwg_encode, kq_dwg_decode.
 *
 * Every integer is a 32-bit word written byte by byte, low byte first:
 *   0  magic "KQDW"          4  version (3)
 *   8  header area limit    12  data area limit
 *  16  erased-record chain head
 *  20  used header words    24  used data words
 *  28  the working values: MODEL words 2, 6, 16, 21, 26, 27, V2V3MD words 2-6
 *  72  active-view records  76  detail records (counts)
 *  80  the model's units per inch: an IEEE double, its 64 bits low byte first
 *  88  the used header words, the used data words, the active-view records, the
 *      detail records
 * The length of the file is exactly 88 + 4 * (the four counts) bytes, and the units
 * must be finite and positive. Files of the earlier versions are still read and take
 * the default units (25.4): version 2 is version 3 without the units (the areas from
 * byte 80), version 1 has 28 bytes of fixed words, then the areas (no working values,
 * no cell records). The reader checks every count against the file before it sizes
 * anything, then the store's own checker judges the model.
 *
 * Cost: the reader sizes each area once, to the file's count (no repeated growth, no
 * clearing of words it overwrites at once), from a block a closed model left with the
 * store when one fits (platform/store/DESIGN.md, kept area blocks), and copies the
 * words in whole; so a large drawing read after another reads into warm memory.
 */
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "kq/md_slot.h"
#include "src/kqmlt/model_records.h"

namespace {

constexpr unsigned char kMagic[4] = {'K', 'Q', 'D', 'W'};
constexpr uint32_t kVersion = 3;
constexpr int32_t kFixedBytes1 = 28;  // version 1
constexpr int32_t kFixedBytes2 = 80;  // version 2
constexpr int32_t kUnitsAt = 80;
constexpr int32_t kFixedBytes = 88;

int32_t fixed_bytes(uint32_t version) {
  return version == 1 ? kFixedBytes1 : version == 2 ? kFixedBytes2 : kFixedBytes;
}

// The working values a file carries: MODEL word <-> information-record word.
struct WorkingWord {
  int model_word;
  int record_word;
};
constexpr WorkingWord kWorking[] = {{2, 6}, {6, 10}, {16, 12}, {21, 13}, {26, 11}, {27, 14}};
constexpr int kV2V3First = 2, kV2V3Count = 5, kV2V3Record = 20;
constexpr int kWorkingWords = 6 + kV2V3Count;
static_assert(28 + 4 * kWorkingWords == 72, "working values end where the cell counts start");

// The kinds of cell records a drawing keeps (those a model backup copies too): active
// views and details. The active detail belongs to the session, not to the drawing.
constexpr int32_t kCellKinds[] = {0, 1};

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

// `count` words of the file into `out`: the file's byte order is the host's on a
// little-endian host, so the words are copied whole there.
void get_words(const unsigned char* p, int32_t count, int32_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    if (count > 0) std::memcpy(out, p, static_cast<size_t>(count) * 4);
  } else {
    for (int32_t i = 0; i < count; ++i, p += 4) out[i] = get_i(p);
  }
}

void put_double(unsigned char* p, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  put(p, static_cast<uint32_t>(bits));
  put(p + 4, static_cast<uint32_t>(bits >> 32));
}

double get_double(const unsigned char* p) {
  const uint64_t bits = static_cast<uint64_t>(get(p)) | static_cast<uint64_t>(get(p + 4)) << 32;
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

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

// The working values of a model, in file order.
void working_words(int32_t model, int32_t out[kWorkingWords]) {
  const bool cur = model == MD.w[2];
  int k = 0;
  for (const WorkingWord& w : kWorking) out[k++] = cur ? MODEL.w[w.model_word] : kqmlt::rec_w(model, w.record_word);
  for (int i = 0; i < kV2V3Count; ++i) out[k++] = cur ? V2V3MD.w[kV2V3First + i] : kqmlt::rec_w(model, kV2V3Record + i);
}

void set_working_words(int32_t model, const int32_t in[kWorkingWords]) {
  int k = 0;
  for (const WorkingWord& w : kWorking) kqmlt::rec_w(model, w.record_word) = in[k++];
  for (int i = 0; i < kV2V3Count; ++i) kqmlt::rec_w(model, kV2V3Record + i) = in[k++];
}

int32_t refuse(int32_t model) {
  if (model != 0) C_mltmi_miclos(model);  // its cell records go with it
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
  int32_t cells[2] = {kq_cel_count(model, kCellKinds[0]), kq_cel_count(model, kCellKinds[1])};
  const int64_t total = kFixedBytes + 4 * (static_cast<int64_t>(w.hused) + w.dused + cells[0] + cells[1]);
  if (total > INT32_MAX) return 212;
  auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
  if (out == nullptr) return 212;
  std::memcpy(out, kMagic, 4);
  const int32_t fixed[6] = {static_cast<int32_t>(kVersion), w.hlimit, w.dlimit, w.erased, w.hused, w.dused};
  for (int k = 0; k < 6; ++k) put(out + 4 + 4 * k, static_cast<uint32_t>(fixed[k]));
  int32_t working[kWorkingWords];
  working_words(model, working);
  for (int k = 0; k < kWorkingWords; ++k) put(out + 28 + 4 * k, static_cast<uint32_t>(working[k]));
  put(out + 72, static_cast<uint32_t>(cells[0]));
  put(out + 76, static_cast<uint32_t>(cells[1]));
  double upi = 0;
  kq_store_model_upi(model, &upi);
  put_double(out + kUnitsAt, upi);
  unsigned char* p = out + kFixedBytes;
  for (int area = 0; area < 2; ++area) {
    const int32_t* a = kq_md_area(model, area);
    const int32_t used = area == 0 ? w.hused : w.dused;
    for (int32_t i = 0; i < used; ++i, p += 4) put(p, static_cast<uint32_t>(a[i]));
  }
  for (int k = 0; k < 2; ++k)
    for (int32_t i = 0; i < cells[k]; ++i, p += 4) {
      int32_t v = 0;
      kq_cel_value(model, kCellKinds[k], i, &v);
      put(p, static_cast<uint32_t>(v));
    }
  *bytes = out;
  *length = static_cast<int32_t>(total);
  return 0;
}

KQ_EXPORT int32_t kq_dwg_decode(const unsigned char* bytes, int32_t length, int32_t* model) {
  if (model != nullptr) *model = 0;
  if (bytes == nullptr || model == nullptr || length < kFixedBytes1) return 300;
  if (std::memcmp(bytes, kMagic, 4) != 0) return 300;
  const uint32_t version = get(bytes + 4);
  if (version < 1 || version > kVersion) return 300;
  const int32_t fixed = fixed_bytes(version);
  if (length < fixed) return 300;
  StoreWords w{get_i(bytes + 8), get_i(bytes + 12), get_i(bytes + 16), get_i(bytes + 20), get_i(bytes + 24)};
  int32_t working[kWorkingWords] = {};
  int32_t cells[2] = {0, 0};
  if (version != 1) {
    for (int k = 0; k < kWorkingWords; ++k) working[k] = get_i(bytes + 28 + 4 * k);
    cells[0] = get_i(bytes + 72);
    cells[1] = get_i(bytes + 76);
  }
  // Files before version 3 carry no units: the model takes the default.
  const bool has_units = version >= 3;
  const double upi = has_units ? get_double(bytes + kUnitsAt) : 0;
  if (has_units && (!std::isfinite(upi) || upi <= 0)) return 300;
  // Every count against the file first: nothing is sized from a count the file belies.
  if (w.hused < 0 || w.dused < 0 || cells[0] < 0 || cells[1] < 0 || w.hused % 12 != 0) return 300;
  if (static_cast<int64_t>(fixed) + 4 * (static_cast<int64_t>(w.hused) + w.dused + cells[0] + cells[1]) != length)
    return 300;
  if (w.hlimit < w.hused || w.dlimit < w.dused) return 300;
  if (w.erased != 0 && (w.erased < 1 || w.erased > w.hused || (w.erased - 1) % 12 != 0)) return 300;
  const int32_t n = C_mltmi_miopen(w.hlimit, w.dlimit);
  if (n == 0) return 200;
  // Each area sized once to the file's count (the words read overwrite every word gained,
  // so the growth clears none); a large area takes a block a closed model left warm.
  if (kqmlt::size_area(n, 0, w.hused) != 0 || kqmlt::size_area(n, 1, w.dused) != 0) {
    C_mltmi_miclos(n);
    return 212;
  }
  const unsigned char* p = bytes + fixed;
  for (int area = 0; area < 2; ++area) {
    const int32_t used = area == 0 ? w.hused : w.dused;
    get_words(p, used, kq_md_area(n, area));
    p += 4 * static_cast<size_t>(used);
  }
  // A slot taken anew holds no cell records; the file's are the model's.
  C_cel_frcel(n);
  for (int k = 0; k < 2; ++k)
    for (int32_t i = 0; i < cells[k]; ++i, p += 4) kq_cel_add(n, kCellKinds[k], get_i(p));
  kqmlt::rec_w(n, 7) = w.erased;
  kqmlt::rec_w(n, 8) = w.hused;
  kqmlt::rec_w(n, 9) = w.dused;
  kqmlt::rec_w(n, 15) = w.hlimit;
  kqmlt::rec_w(n, 16) = w.dlimit;
  kqmlt::rec_w(n, 17) = kq_md_capacity(n, 0);
  kqmlt::rec_w(n, 18) = kq_md_capacity(n, 1);
  if (version != 1) set_working_words(n, working);
  if (kq_store_set_model_upi(n, has_units ? &upi : nullptr) != 0) return refuse(n);
  if (MD.w[2] == n) C_mltmi_micsav(2, n);
  if (kq_store_check(n) != 0) return refuse(n);
  if (C_cel_mkpaidx(n) != 0) {
    C_mltmi_miclos(n);
    return 212;
  }
  *model = n;
  return 0;
}
