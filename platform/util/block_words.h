/*
 * block_words.h - word access to the shared blocks for the model table, the element
 * store and the utility stand-ins.
 *
 * The blocks themselves are declared once in kq/blocks.h. The code of the model table
 * and of the store reaches the fields it uses by their documented word or byte offset
 * through the small helpers below, so that it depends only on each block's name and
 * size, never on how a field is spelt in the block header. Until kq/blocks.h is present
 * in the tree, the blocks this layer needs are declared here as byte arrays of their
 * documented sizes (and defined by blocks_interim.cpp).
 */
#ifndef KQ_PLATFORM_UTIL_BLOCK_WORDS_H
#define KQ_PLATFORM_UTIL_BLOCK_WORDS_H

#include <cstdint>
#include <cstring>

#include "kq/export.h"

#if __has_include("kq/blocks.h")
#include "kq/blocks.h"
#define KQ_HAVE_BLOCKS_H 1
#else
#define KQ_HAVE_BLOCKS_H 0
// Interim declarations: the blocks of the multi-model state with their documented sizes.
// The four base words are pointer-sized: each holds the address of the first word of
// the current model's area (never an address before the area).
#define KQ_INTERIM_BLOCKS(X)                                                           \
  X(MODEL, 128) X(V2V3MD, 30144) X(MIMG1, 8032) X(MIMG3, 48)               \
  X(MIDRMCM, 1000000) X(DRMCM, 1008) X(GPCOM2, 4120) X(SYDTA, 5168) X(KQPF3, 376)       \
  X(KQSI, 4) X(SYCOM, 304) X(KQPF2, 296) X(TYWTH, 80) X(MODAL, 32) X(LWLS2, 232)        \
  X(SYPRM, 368) X(CMPOPT, 1472) X(CMPTOL, 24) X(FKOVY3, 864) X(KQFILE, 1472)            \
  X(KQRSTR, 3048)
#define KQ_DECLARE_BLOCK(name, size) alignas(8) extern KQ_VISIBLE unsigned char name[size];
extern "C" {
KQ_INTERIM_BLOCKS(KQ_DECLARE_BLOCK)
alignas(8) extern KQ_VISIBLE unsigned char MD[28280];
alignas(8) extern KQ_VISIBLE unsigned char GPLIST[4816];
extern KQ_VISIBLE void* MD4H;
extern KQ_VISIBLE void* MD2H;
extern KQ_VISIBLE void* MD4D;
extern KQ_VISIBLE void* MD2D;
}
#undef KQ_DECLARE_BLOCK
#endif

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
