/*
 * store_memory.cpp - the blocks of closed models' areas, kept for the next model
 * (kq_store_area_resize, kq_store_area_free, kq_store_area_trim, kq_store_area_kept;
 * kq/kqvmi.h).
 *
 * A drawing called, read and closed again, call after call, asks for areas of the same
 * few sizes each time. Handed back to the run-time heap, the megabytes of a closed
 * model's areas lie at the heap's top, the heap returns them to the system, and the
 * next model's areas are fresh pages that fault in word by word: most of the cost of a
 * large call. So the model table hands the area blocks of a closing model here, and an
 * area that grows to a large size takes a kept block that fits instead of a fresh one.
 *
 * What is kept is bounded: only blocks of at least kKeepMin bytes (smaller ones the heap
 * recycles itself), at most kKeepBlocks of them and kKeepBytes in all (the smallest go
 * first, so the largest few stay), and a block nobody took within kKeepSeconds is freed
 * at the next area call. A kept block is plain run-time memory: the model that takes it
 * may grow it with realloc and whoever closes it may free it. A block is taken only when
 * it is at most twice the size asked, so a model does not hold far more than it uses.
 *
 * Contents: a taken block keeps the words it was asked to keep and nothing else is
 * promised, as of realloc; callers clear what they do not overwrite, as they did. Under
 * the address sanitizer a kept block is poisoned, so that a read through a pointer into
 * a closed model's areas is still reported.
 */
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "kq/kqut.h"
#include "kq/kqvmi.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KQ_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KQ_POISON(p, n) ((void)(p), (void)(n))
#define KQ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t kKeepMin = size_t{128} << 10;
constexpr size_t kKeepBytes = size_t{128} << 20;
constexpr int kKeepBlocks = 8;
constexpr double kKeepSeconds = 10.0;

struct Kept {
  void* block = nullptr;
  size_t bytes = 0;
  std::chrono::steady_clock::time_point since;
};

Kept g_kept[kKeepBlocks];
size_t g_kept_bytes = 0;

void drop(Kept& k) {
  KQ_UNPOISON(k.block, k.bytes);
  std::free(k.block);
  g_kept_bytes -= k.bytes;
  k = Kept{};
}

// Frees the blocks kept longer than kKeepSeconds.
void age() {
  const auto now = std::chrono::steady_clock::now();
  for (Kept& k : g_kept)
    if (k.block != nullptr && std::chrono::duration<double>(now - k.since).count() > kKeepSeconds) drop(k);
}

// The smallest kept block of `bytes` to twice that, or -1.
int fitting(size_t bytes) {
  int best = -1;
  for (int i = 0; i < kKeepBlocks; ++i) {
    const Kept& k = g_kept[i];
    if (k.block == nullptr || k.bytes < bytes || k.bytes / 2 > bytes) continue;
    if (best < 0 || k.bytes < g_kept[best].bytes) best = i;
  }
  return best;
}

}  // namespace

KQ_EXPORT void* kq_store_area_resize(void* block, size_t keep, size_t bytes) {
  age();
  const int i = bytes >= kKeepMin ? fitting(bytes) : -1;
  if (i < 0) return C_subcore_realloc(block, bytes);
  // The same failure point as the allocator's realloc, so that a failure injected there
  // is met on either road.
  if (kq_inject_hit("C_subcore_realloc")) return nullptr;
  Kept k = g_kept[i];
  g_kept[i] = Kept{};
  g_kept_bytes -= k.bytes;
  KQ_UNPOISON(k.block, k.bytes);
  if (block != nullptr && keep > 0) std::memcpy(k.block, block, keep < bytes ? keep : bytes);
  std::free(block);
  return k.block;
}

KQ_EXPORT void kq_store_area_free(void* block, size_t bytes) {
  if (block == nullptr) return;
  age();
  if (bytes < kKeepMin || bytes > kKeepBytes) {
    std::free(block);
    return;
  }
  // Room: the smallest kept blocks go while the blocks or the bytes would be too many;
  // when the new block is itself the smallest, it goes instead.
  for (;;) {
    int smallest = -1, used = 0;
    for (int j = 0; j < kKeepBlocks; ++j) {
      if (g_kept[j].block == nullptr) continue;
      ++used;
      if (smallest < 0 || g_kept[j].bytes < g_kept[smallest].bytes) smallest = j;
    }
    if (used < kKeepBlocks && g_kept_bytes + bytes <= kKeepBytes) break;
    if (g_kept[smallest].bytes >= bytes) {
      std::free(block);
      return;
    }
    drop(g_kept[smallest]);
  }
  for (Kept& k : g_kept)
    if (k.block == nullptr) {
      k = Kept{block, bytes, std::chrono::steady_clock::now()};
      g_kept_bytes += bytes;
      KQ_POISON(block, bytes);
      return;
    }
}

KQ_EXPORT void kq_store_area_trim(void) {
  for (Kept& k : g_kept)
    if (k.block != nullptr) drop(k);
}

KQ_EXPORT size_t kq_store_area_kept(void) { return g_kept_bytes; }
