/*
 * md_slot.cpp - the slots of the model table MD, the handle table behind their address
 * words, and the base words of the current model.
 *
 * The original kept addresses in the 32-bit words of MD slots. Here those words hold
 * handles: small integers issued by a process-wide table of addresses (index + 1, 0 is
 * none). A dropped handle's entry is reused by the next put. The table grows on demand;
 * a model needs four handles, so even 1000 open models stay small.
 *
 * The base words MD4H/MD2H/MD4D/MD2D are pointer-sized blocks holding the first word of
 * the current model's header and data areas (both halfword and word views start at
 * the area's first byte); the 1-based accessors of md_slot.h subtract one index, so no
 * pointer before an area is ever formed.
 */
#include "kq/md_slot.h"

#include <vector>

#include "platform/util/block_words.h"

namespace {

std::vector<void*>& handle_table() {
  static std::vector<void*> table;
  return table;
}
std::vector<int32_t>& free_handles() {
  static std::vector<int32_t> free_list;
  return free_list;
}
int32_t g_live_handles = 0;

constexpr int32_t kSlotCount = 1000;
constexpr int kSlotByte = 20;  // slot 1 starts at MD byte 20, 28 bytes a slot

}  // namespace

KQ_EXPORT int32_t kq_mdh_put(void* address) {
  if (address == nullptr) return 0;
  auto& table = handle_table();
  auto& free_list = free_handles();
  int32_t h;
  if (!free_list.empty()) {
    h = free_list.back();
    free_list.pop_back();
    table[h - 1] = address;
  } else {
    if (table.size() >= 0x7ffffff0u) return 0;
    table.push_back(address);
    h = static_cast<int32_t>(table.size());
  }
  ++g_live_handles;
  return h;
}

KQ_EXPORT void* kq_mdh_get(int32_t handle) {
  auto& table = handle_table();
  if (handle <= 0 || static_cast<size_t>(handle) > table.size()) return nullptr;
  return table[handle - 1];
}

KQ_EXPORT void kq_mdh_drop(int32_t handle) {
  auto& table = handle_table();
  if (handle <= 0 || static_cast<size_t>(handle) > table.size()) return;
  if (table[handle - 1] == nullptr) return;
  table[handle - 1] = nullptr;
  free_handles().push_back(handle);
  --g_live_handles;
}

KQ_EXPORT void kq_mdh_reset(int32_t handle, void* address) {
  auto& table = handle_table();
  if (handle <= 0 || static_cast<size_t>(handle) > table.size()) return;
  if (table[handle - 1] == nullptr || address == nullptr) return;
  table[handle - 1] = address;
}

KQ_EXPORT int32_t kq_mdh_count(void) { return g_live_handles; }

KQ_EXPORT int32_t* kq_md_slot(int32_t n) {
  return reinterpret_cast<int32_t*>(kq::block_bytes(MD) + kSlotByte + 28 * (n - 1));
}

KQ_EXPORT int32_t kq_md_valid(int32_t n) {
  if (n < 1 || n > kSlotCount || n > kq::bw(MD, 0)) return 0;
  return kq_md_slot(n)[0] != 0 ? 1 : 0;
}

KQ_EXPORT int32_t* kq_md_area(int32_t n, int32_t area) {
  if (n < 1 || n > kSlotCount) return nullptr;
  return static_cast<int32_t*>(kq_mdh_get(kq_md_slot(n)[area == 0 ? 2 : 4]));
}

KQ_EXPORT int32_t kq_md_capacity(int32_t n, int32_t area) {
  if (n < 1 || n > kSlotCount) return 0;
  return kq_md_slot(n)[area == 0 ? 1 : 3];
}

KQ_EXPORT unsigned char* kq_md_info(int32_t n) {
  if (n < 1 || n > kSlotCount) return nullptr;
  return static_cast<unsigned char*>(kq_mdh_get(kq_md_slot(n)[5]));
}

KQ_EXPORT unsigned char* kq_md_drm(int32_t n) {
  if (n < 1 || n > kSlotCount) return nullptr;
  return static_cast<unsigned char*>(kq_mdh_get(kq_md_slot(n)[6]));
}

KQ_EXPORT int32_t kq_md_setaddr(int32_t n, int32_t word, void* address) {
  int32_t* slot = kq_md_slot(n);
  int32_t h = 0;
  if (address != nullptr) {
    h = kq_mdh_put(address);
    if (h == 0) return 1;
  }
  kq_mdh_drop(slot[word]);
  slot[word] = h;
  return 0;
}

KQ_EXPORT void kq_md_point_base(void) {
  int32_t cur = kq::bw(MD, 2);
  void* h = nullptr;
  void* d = nullptr;
  if (cur >= 1 && cur <= kSlotCount && kq_md_slot(cur)[0] != 0) {
    h = kq_md_area(cur, 0);
    d = kq_md_area(cur, 1);
  }
  kq::bp_set(MD4H, h);
  kq::bp_set(MD2H, h);
  kq::bp_set(MD4D, d);
  kq::bp_set(MD2D, d);
}

KQ_EXPORT int32_t* kq_md4h_base(void) { return static_cast<int32_t*>(kq::bp_get(MD4H)); }
KQ_EXPORT int32_t* kq_md4d_base(void) { return static_cast<int32_t*>(kq::bp_get(MD4D)); }
