/*
 * blocks_interim.cpp - storage for the shared blocks of the multi-model state while
 * the tree has no block header of KQINCL yet. When kq/blocks.h is present, KQINCL
 * defines every block and this file compiles to nothing.
 */
#include "platform/util/block_words.h"

#if !KQ_HAVE_BLOCKS_H
#define KQ_DEFINE_BLOCK(name, size) alignas(8) KQ_VISIBLE unsigned char name[size];
extern "C" {
KQ_INTERIM_BLOCKS(KQ_DEFINE_BLOCK)
alignas(8) KQ_VISIBLE unsigned char MD[28280] = {0xE8, 0x03};  // slot limit 1000
alignas(8) KQ_VISIBLE unsigned char GPLIST[4816];
KQ_VISIBLE void* MD4H;
KQ_VISIBLE void* MD2H;
KQ_VISIBLE void* MD4D;
KQ_VISIBLE void* MD2D;
}
#endif
