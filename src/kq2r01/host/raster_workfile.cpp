/*
 * raster_workfile.cpp - the raster work-file table hooks the model table calls when it
 * closes and copies models.
 *
 * KQRSTR lists the models that have a raster work file: word 0 the current raster
 * model, word 1 the entry count, words 2-51 the models, 50-character names from byte
 * 208. C_raster_rstrclos forgets a closed model: its entry goes and later entries move
 * down one; when it was the current raster model, that becomes 0. C_raster_rstrcpy
 * answers for a source model without a work file (0: nothing to copy). Models that do
 * have one are copied by the raster host layer, which keeps their files.
 */
#include <cstring>

#include "kq/kqmlt.h"
#include "platform/util/block_words.h"

namespace {
constexpr int kEntries = 50;
constexpr int kNameBytes = 50;
constexpr int kNameByte = 208;

int entry_of(int32_t model) {
  int32_t count = KQRSTR.w[1];
  if (count < 0) count = 0;
  if (count > kEntries) count = kEntries;
  for (int k = 0; k < count; ++k)
    if (KQRSTR.w[2 + k] == model) return k;
  return -1;
}
}  // namespace

KQ_EXPORT int32_t C_raster_rstrclos(int32_t model) {
  int k = entry_of(model);
  if (k >= 0) {
    int32_t count = KQRSTR.w[1] > kEntries ? kEntries : KQRSTR.w[1];
    for (int j = k; j + 1 < count; ++j) {
      KQRSTR.w[2 + j] = KQRSTR.w[3 + j];
      std::memcpy(KQRSTR.b + kNameByte + kNameBytes * j, KQRSTR.b + kNameByte + kNameBytes * (j + 1),
                  kNameBytes);
    }
    KQRSTR.w[2 + count - 1] = 0;
    std::memset(KQRSTR.b + kNameByte + kNameBytes * (count - 1), 0, kNameBytes);
    KQRSTR.w[1] = count - 1;
  }
  if (KQRSTR.w[0] == model) KQRSTR.w[0] = 0;
  return 0;
}

KQ_EXPORT int32_t C_raster_rstrcpy(int32_t /*new_model*/, int32_t source_model) {
  if (entry_of(source_model) < 0) return 0;
  // A source with a work file: the raster host layer copies it; without that layer
  // the copy cannot be made, which the caller takes as failure.
  return 3;
}
