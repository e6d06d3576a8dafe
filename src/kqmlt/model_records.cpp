/*
 * model_records.cpp - fixed-field accessors of a model's information record and
 * drawing-management record.
 *
 * Functions, in order:
 *   information record  C_mltmi_mistim, miqtim, mispwd, miqpwd, missec, miqsec,
 *                       pviadd, pviget, pvidel, pvsauto, pvgauto, dwsiz
 *   drawing management  C_mltmi_drmsec, drmatr, drmlog, drmplt, drmtxt
 *
 * None interprets its values; each stores and returns fixed fields of one model. The
 * preview image is a buffer of (first x second x third) / 8 + 1060 bytes named by a
 * handle in record word 44; it belongs to the model (freed on close, copied on copy).
 * The drawing password (bytes 149-156) is opaque: never logged, and cleared when the
 * record is released. Accessors with an operation code read (0) or write (1); any
 * other code, or an invalid model, gives 1 and changes nothing.
 */
#include <cstdlib>
#include <cstring>

#include "kq/handle.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "src/kqmlt/model_records.h"

namespace {

unsigned char* info(int32_t n) { return kq_md_info(n); }
unsigned char* drm(int32_t n) { return kq_md_drm(n); }

// Copies len bytes between a caller field and a record field by operation code.
void move_field(int32_t op, unsigned char* record, int at, void* field, size_t len) {
  if (field == nullptr) return;
  if (op == 0) std::memcpy(field, record + at, len);
  else std::memcpy(record + at, field, len);
}

// Preview size in bytes, -1 for dimensions that give no sensible buffer.
int64_t preview_bytes(int64_t first, int64_t second, int64_t third) {
  if (first < 0 || second < 0 || third < 0) return -1;
  int64_t product = first * second;
  if (second != 0 && product / second != first) return -1;
  if (third != 0 && product > (int64_t{1} << 40) / third) return -1;
  return product * third / 8 + 1060;
}

}  // namespace

namespace kqmlt {

void preview_release(int32_t n) {
  if (info(n) == nullptr) return;
  uint32_t h = static_cast<uint32_t>(rec_w(n, 44));
  std::free(kq_handle_get(h));
  kq_handle_drop(h);
  rec_w(n, 44) = 0;
}

void preview_copy(int32_t to, int32_t from) {
  rec_w(to, 44) = 0;
  void* src = kq_handle_get(static_cast<uint32_t>(rec_w(from, 44)));
  if (src == nullptr) return;
  int64_t bytes = preview_bytes(rec_w(from, 40), rec_w(from, 41), rec_w(from, 42));
  void* copy = bytes > 0 ? C_subcore_malloc(static_cast<size_t>(bytes)) : nullptr;
  uint32_t h = copy ? kq_handle_put(copy) : 0;
  if (h == 0) {
    std::free(copy);
    rec_w(to, 40) = rec_w(to, 41) = rec_w(to, 42) = 0;
    return;
  }
  std::memcpy(copy, src, static_cast<size_t>(bytes));
  rec_w(to, 44) = static_cast<int32_t>(h);
}

}  // namespace kqmlt

using kqmlt::rec_w;

KQ_EXPORT int32_t C_mltmi_mistim(int32_t model, const int32_t* six) {
  if (!kq_md_valid(model) || six == nullptr) return 1;
  for (int k = 0; k < 6; ++k) rec_w(model, 31 + k) = six[k];
  return 0;
}

KQ_EXPORT int32_t C_mltmi_miqtim(int32_t model, int32_t* six) {
  if (!kq_md_valid(model) || six == nullptr) return 1;
  for (int k = 0; k < 6; ++k) six[k] = rec_w(model, 31 + k);
  return 0;
}

// Stores a password as its first 8 characters, blank-padded; empty text: none.
KQ_EXPORT int32_t C_mltmi_mispwd(int32_t model, const char* text) {
  if (!kq_md_valid(model)) return 1;
  unsigned char* pw = info(model) + 149;
  std::memset(pw, 0, 8);
  if (text != nullptr && text[0] != '\0') {
    size_t len = strnlen(text, 8);
    std::memset(pw, ' ', 8);
    std::memcpy(pw, text, len);
  }
  return 0;
}

KQ_EXPORT int32_t C_mltmi_miqpwd(int32_t model, char* nine) {
  if (!kq_md_valid(model) || nine == nullptr) return 1;
  const unsigned char* pw = info(model) + 149;
  if (pw[0] == 0) return 1;
  std::memcpy(nine, pw, 8);
  nine[8] = '\0';
  return 0;
}

KQ_EXPORT int32_t C_mltmi_missec(int32_t model, char cls) {
  if (!kq_md_valid(model)) return 1;
  info(model)[148] = static_cast<unsigned char>(cls >= '1' && cls <= '4' ? cls : '1');
  return 0;
}

KQ_EXPORT int32_t C_mltmi_miqsec(int32_t model, char* cls) {
  if (!kq_md_valid(model) || cls == nullptr) return 1;
  *cls = static_cast<char>(info(model)[148]);
  return 0;
}

// Allocates a preview image; note the order: second -> word 41, first -> word 40. An
// image the model already has is released once the new one exists; on failure the
// model keeps what it had and 0 is returned.
KQ_EXPORT void* C_mltmi_pviadd(int32_t model, int32_t second, int32_t first, int32_t third) {
  if (!kq_md_valid(model)) return nullptr;
  int64_t bytes = preview_bytes(first, second, third);
  if (bytes <= 0) return nullptr;
  void* buffer = C_subcore_malloc(static_cast<size_t>(bytes));
  uint32_t h = buffer ? kq_handle_put(buffer) : 0;
  if (h == 0) {
    std::free(buffer);
    return nullptr;
  }
  kqmlt::preview_release(model);
  rec_w(model, 40) = first;
  rec_w(model, 41) = second;
  rec_w(model, 42) = third;
  rec_w(model, 44) = static_cast<int32_t>(h);
  return buffer;
}

KQ_EXPORT void* C_mltmi_pviget(int32_t model, int32_t* second, int32_t* first, int32_t* third) {
  if (!kq_md_valid(model)) return nullptr;
  if (second) *second = rec_w(model, 41);
  if (first) *first = rec_w(model, 40);
  if (third) *third = rec_w(model, 42);
  return kq_handle_get(static_cast<uint32_t>(rec_w(model, 44)));
}

KQ_EXPORT int32_t C_mltmi_pvidel(int32_t model) {
  if (!kq_md_valid(model)) return 1;
  kqmlt::preview_release(model);
  rec_w(model, 40) = rec_w(model, 41) = rec_w(model, 42) = 0;
  return 0;
}

KQ_EXPORT int32_t C_mltmi_pvsauto(int32_t model, int32_t flag, const double* four) {
  if (!kq_md_valid(model) || four == nullptr) return 1;
  rec_w(model, 43) = flag;
  std::memcpy(info(model) + 184, four, 32);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_pvgauto(int32_t model, int32_t* flag, double* four) {
  if (!kq_md_valid(model)) return 1;
  if (flag) *flag = rec_w(model, 43);
  if (four) std::memcpy(four, info(model) + 184, 32);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_dwsiz(int32_t op, int32_t model, int32_t* a, int32_t* b, int32_t* c) {
  if (!kq_md_valid(model) || (op != 0 && op != 1)) return 1;
  int32_t* f[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) move_field(op, info(model), 112 + 4 * k, f[k], 4);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_drmsec(int32_t op, int32_t model, char* cls, char* eight) {
  if (!kq_md_valid(model) || (op != 0 && op != 1)) return 1;
  move_field(op, drm(model), 65, cls, 1);
  move_field(op, drm(model), 8, eight, 8);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_drmatr(int32_t op, int32_t model, char* b40, char* b4, char* b2,
                                 char* b10) {
  if (!kq_md_valid(model) || (op != 0 && op != 1)) return 1;
  move_field(op, drm(model), 20, b40, 40);
  move_field(op, drm(model), 60, b4, 4);
  move_field(op, drm(model), 66, b2, 2);
  move_field(op, drm(model), 68, b10, 10);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_drmlog(int32_t op, int32_t model, int32_t entry, char* b8, char* b4,
                                 char* b8b, char* c3) {
  if (!kq_md_valid(model) || (op != 0 && op != 1) || (entry != 0 && entry != 1)) return 1;
  int base = entry == 0 ? 184 : 204;
  move_field(op, drm(model), base, b8, 8);
  move_field(op, drm(model), base + 8, b4, 4);
  move_field(op, drm(model), base + 12, b8b, 8);
  if (c3 != nullptr) {
    const int singles[2][3] = {{78, 80, 81}, {79, 82, 83}};
    for (int k = 0; k < 3; ++k) move_field(op, drm(model), singles[entry][k], c3 + k, 1);
  }
  return 0;
}

KQ_EXPORT int32_t C_mltmi_drmplt(int32_t op, int32_t model, char* b8, char* b1, double* eleven,
                                 char* b40) {
  if (!kq_md_valid(model) || (op != 0 && op != 1)) return 1;
  move_field(op, drm(model), 224, b8, 8);
  move_field(op, drm(model), 64, b1, 1);
  move_field(op, drm(model), 232, eleven, 88);
  move_field(op, drm(model), 320, b40, 40);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_drmtxt(int32_t op, int32_t model, char* b100) {
  if (!kq_md_valid(model) || (op != 0 && op != 1)) return 1;
  move_field(op, drm(model), 84, b100, 100);
  return 0;
}
