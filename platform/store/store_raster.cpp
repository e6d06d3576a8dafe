// Model element store: the model's raster element (KQVMI1 C_meqry_rstrget, KQVMI2
// C_meers_rstreras) and its set-up call.
//
// A model's raster is an element of type 3141 whose data are the 14 words of the raster
// element record (KqRasterElement, kq/kqvmi.h). The model finds it through its model
// header element 3140, registered with C_merpl_setmdlh, whose data word 1 is the raster
// element's header position (word 0 is not used). See DESIGN.md ("Raster element").
#include <cstring>

#include "kq/kqvmi.h"
#include "platform/util/block_words.h"

namespace {

constexpr int32_t kWords = static_cast<int32_t>(sizeof(KqRasterElement) / 4);

bool raster_element(const int32_t* e) {
  if (e == nullptr) return false;
  int32_t status = 1;
  C_mgqry_ptrchk(e, &status);
  return status == 0 && C_mgqry_getgt(e) == KQ_GT_RASTER && C_mgqry_getdleng(e) >= kWords;
}

}  // namespace

KQ_EXPORT int32_t C_meqry_rstrget(const int32_t* e, void* record) {
  if (record == nullptr || !raster_element(e)) return 150;
  int32_t words[kWords];
  if (C_mgqry_retrve_l(e, kWords, 0, words) != 0) return 150;
  std::memcpy(record, words, sizeof words);
  return 0;
}

KQ_EXPORT int32_t C_meers_rstreras(const int32_t* e) {
  if (!raster_element(e)) return 150;
  int32_t status = 0;
  C_mgers_erasee(e, &status);
  if (status != 0) return status;
  // The header element no longer names a raster.
  int32_t header[2];
  if (C_meqry_getmdlh(KQ_GT_RASTER_HEADER, header) == 0 && header[0] == e[0]) {
    int32_t word = 0;
    if (C_mgqry_retrve_l(header, 1, 1, &word) == 0 && word == e[1]) {
      const int32_t none = 0;
      C_mgrpl_replce_l(header, 1, 1, &none);
    }
  }
  return 0;
}

KQ_EXPORT int32_t kq_store_make_raster(const KqRasterElement* record, int32_t* element) {
  if (element != nullptr) element[0] = element[1] = 0;
  if (record == nullptr || element == nullptr) return 300;
  int32_t words[kWords];
  std::memcpy(words, record, sizeof words);
  const int32_t type[8] = {KQ_GT_RASTER, 0, 1, 0, 0, 0, 0, 0};
  int32_t scratch = 0, status = 0, e[2] = {0, 0};
  C_mgcrt_stoelm_l(type, kWords, words, &scratch, e, &status);
  if (status != 0) return status;
  int32_t header[2] = {0, 0};
  const bool have = C_meqry_getmdlh(KQ_GT_RASTER_HEADER, header) == 0 && header[0] == e[0];
  if (have) {
    status = C_mgrpl_replce_l(header, 1, 1, &e[1]);
  } else {
    const int32_t htype[8] = {KQ_GT_RASTER_HEADER, 0, 0, 0, 0, 0, 0, 0};
    const int32_t data[2] = {0, e[1]};
    C_mgcrt_stoelm_l(htype, 2, data, &scratch, header, &status);
    if (status == 0) status = C_merpl_setmdlh(KQ_GT_RASTER_HEADER, header);
  }
  if (status != 0) {
    int32_t ignored = 0;
    C_mgers_erasee(e, &ignored);
    return status;
  }
  element[0] = e[0];
  element[1] = e[1];
  return 0;
}
