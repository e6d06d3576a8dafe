// The packed parameter words of a text element (data words 2 and 9):
//
//   word 2   bits 0-15 o1 (a size in tenths), bit 16 o3 and bit 17 o4 (switches),
//            bits 18-19 o5 (the alignment code 0-3), bits 20-23 o6, bits 24-31 o7
//   word 9   bits 0-15 p1 (a spacing in tenths), bits 16-31 p2 (a count)
//
// Mode 1 decodes; any other mode, or a missing word, gives 1 with the outputs 0.
#include "kq/kqvmi.h"

KQ_EXPORT int32_t C_meqry_txtp2(int32_t mode, const int32_t* word, int32_t* o1, char* buffer, int32_t* o3,
                                int32_t* o4, int32_t* o5, int32_t* o6, int32_t* o7) {
  const bool ok = mode == 1 && word != nullptr;
  const auto w = ok ? static_cast<uint32_t>(*word) : 0u;
  if (o1) *o1 = static_cast<int32_t>(w & 0xFFFFu);
  if (buffer) buffer[0] = '\0';  // the word names no font
  if (o3) *o3 = static_cast<int32_t>((w >> 16) & 1u);
  if (o4) *o4 = static_cast<int32_t>((w >> 17) & 1u);
  if (o5) *o5 = static_cast<int32_t>((w >> 18) & 3u);
  if (o6) *o6 = static_cast<int32_t>((w >> 20) & 0xFu);
  if (o7) *o7 = static_cast<int32_t>((w >> 24) & 0xFFu);
  return ok ? 0 : 1;
}

KQ_EXPORT int32_t C_meqry_txtp6(int32_t mode, const int32_t* word, int32_t* p1, int32_t* p2) {
  const bool ok = mode == 1 && word != nullptr;
  const auto w = ok ? static_cast<uint32_t>(*word) : 0u;
  if (p1) *p1 = static_cast<int32_t>(w & 0xFFFFu);
  if (p2) *p2 = static_cast<int32_t>(w >> 16);
  return ok ? 0 : 1;
}
