/*
 * block_words.h - word access to the shared blocks for the model table, the element
 * store and the utility stand-ins.
 *
 * The blocks themselves are declared once in kq/blocks.h. The code of the model table
 * and of the store reaches the fields it uses by their documented word or byte offset
 * through the small helpers below, so that it depends only on each block's name and
 * size, never on how a field is spelt in the block header.
 */
#ifndef KQ_PLATFORM_UTIL_BLOCK_WORDS_H
#define KQ_PLATFORM_UTIL_BLOCK_WORDS_H

#include <cstdint>
#include <cstring>

#include "kq/export.h"

#include "kq/blocks.h"

namespace kq {

// Byte address of a block (whatever type its declaration gives it).
template <class B>
inline unsigned char* block_bytes(B& block) {
  return reinterpret_cast<unsigned char*>(&block);
}

// Word n (32 bits at byte 4n) of a block.
template <class B>
inline int32_t& bw(B& block, int n) {
  return *reinterpret_cast<int32_t*>(block_bytes(block) + 4 * n);
}

// The double at byte offset `byte` of a block (may sit on a 4-byte boundary).
template <class B>
inline double bd_get(B& block, int byte) {
  double v;
  std::memcpy(&v, block_bytes(block) + byte, sizeof v);
  return v;
}
template <class B>
inline void bd_set(B& block, int byte, double v) {
  std::memcpy(block_bytes(block) + byte, &v, sizeof v);
}

// A pointer kept in a pointer-sized block or field.
template <class B>
inline void* bp_get(B& block, int byte = 0) {
  void* p;
  std::memcpy(&p, block_bytes(block) + byte, sizeof p);
  return p;
}
template <class B>
inline void bp_set(B& block, void* p, int byte = 0) {
  std::memcpy(block_bytes(block) + byte, &p, sizeof p);
}

}  // namespace kq

#endif
