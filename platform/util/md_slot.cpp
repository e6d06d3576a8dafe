/*
 * md_slot.cpp - the slots of the model table MD, the handle table behind their address
 * words, and the base words of the current model.
 *
 * The original kept addresses in the 32-bit words of MD slots. Here those words hold
 * handles of the process-wide registry (kq/handle.h; 0 is none). When an area moves,
 * its old handle is dropped first and the new address put, so the put reuses the
 * dropped number and cannot fail for want of room.
 *
 * The base words MD4H/MD2H/MD4D/MD2D are pointer-sized blocks holding the first word of
 * the current model's header and data areas (both halfword and word views start at
 * the area's first byte); the 1-based accessors of md_slot.h subtract one index, so no
 * pointer before an area is ever formed.
 */
#include "kq/md_slot.h"

#include "kq/handle.h"

#include "platform/util/block_words.h"

namespace {
constexpr int32_t kSlotCount = 1000;
constexpr int kSlotByte = 20;  // slot 1 starts at MD byte 20, 28 bytes a slot
}  // namespace

KQ_EXPORT int32_t* kq_md_slotw(int32_t n) {
  return reinterpret_cast<int32_t*>(kq::block_bytes(MD) + kSlotByte + 28 * (n - 1));
}

KQ_EXPORT int32_t kq_md_valid(int32_t n) {
  if (n < 1 || n > kSlotCount || n > kq::bw(MD, 0)) return 0;
  return kq_md_slotw(n)[0] != 0 ? 1 : 0;
}

KQ_EXPORT int32_t* kq_md_area(int32_t n, int32_t area) {
  if (n < 1 || n > kSlotCount) return nullptr;
  return static_cast<int32_t*>(kq_handle_get(kq_md_slotw(n)[area == 0 ? 2 : 4]));
}

KQ_EXPORT int32_t kq_md_capacity(int32_t n, int32_t area) {
  if (n < 1 || n > kSlotCount) return 0;
  return kq_md_slotw(n)[area == 0 ? 1 : 3];
}

KQ_EXPORT unsigned char* kq_md_info(int32_t n) {
  if (n < 1 || n > kSlotCount) return nullptr;
  return static_cast<unsigned char*>(kq_handle_get(kq_md_slotw(n)[5]));
}

KQ_EXPORT unsigned char* kq_md_drm(int32_t n) {
  if (n < 1 || n > kSlotCount) return nullptr;
  return static_cast<unsigned char*>(kq_handle_get(kq_md_slotw(n)[6]));
}

namespace {
uint32_t g_generation[kSlotCount + 1] = {};
}  // namespace

KQ_EXPORT const uint32_t* kq_md_generations(void) { return g_generation; }

KQ_EXPORT uint32_t kq_md_generation(int32_t n) {
  return n >= 1 && n <= kSlotCount ? g_generation[n] : 0;
}

KQ_EXPORT void kq_md_touch(int32_t n) {
  if (n >= 1 && n <= kSlotCount) ++g_generation[n];
}

KQ_EXPORT int32_t kq_md_setaddr(int32_t n, int32_t word, void* address) {
  int32_t* slot = kq_md_slotw(n);
  kq_md_touch(n);
  int32_t h = 0;
  if (address != nullptr) {
    h = static_cast<int32_t>(kq_handle_put(address));
    if (h == 0) return 1;
  }
  kq_handle_drop(slot[word]);
  slot[word] = h;
  return 0;
}

KQ_EXPORT void kq_md_moved(int32_t n, int32_t area, void* address) {
  int32_t* slot = kq_md_slotw(n);
  kq_md_touch(n);
  int w = area == 0 ? 2 : 4;
  kq_handle_drop(static_cast<uint32_t>(slot[w]));
  slot[w] = static_cast<int32_t>(kq_handle_put(address));
}

KQ_EXPORT void kq_md_point_base(void) {
  int32_t cur = kq::bw(MD, 2);
  void* h = nullptr;
  void* d = nullptr;
  if (cur >= 1 && cur <= kSlotCount && kq_md_slotw(cur)[0] != 0) {
    h = kq_md_area(cur, 0);
    d = kq_md_area(cur, 1);
  }
  MD4H.area = static_cast<int32_t*>(h);
  MD2H.area = static_cast<int16_t*>(h);
  MD4D.area = static_cast<int32_t*>(d);
  MD2D.area = static_cast<int16_t*>(d);
}

KQ_EXPORT int32_t* kq_md4h_base(void) { return MD4H.area; }
KQ_EXPORT int32_t* kq_md4d_base(void) { return MD4D.area; }
