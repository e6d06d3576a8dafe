// The place the drawing benchmarks file and call drawings in, for the process: a
// drawing manager store and a volume folder in a temporary folder, drawings as files
// (the model image maker and reader), volume 1 of kind 3, large model areas.
#ifndef BENCH_DRAWING_PLACE_H
#define BENCH_DRAWING_PLACE_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kq/blocks.h"
#include "kq/kqidm.h"
#include "kq/kqmlt.h"
#include "kq/md_slot.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/drawing_calls.h"

namespace benchplace {

inline int32_t no_model() { return 0; }
inline void close_model(int32_t m) { C_mltmi_miclos(m); }

struct DrawingPlace {
  std::filesystem::path folder;
  explicit DrawingPlace(const char* name) {
    std::string t = (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    if (::mkdtemp(t.data()) == nullptr) std::abort();
    folder = t;
    const std::string db = (folder / "kqdm.db").string();
    if (kqdm::create_store(db, folder.string(), "volume 1 V1 DEV1 v1\n", nullptr) != 0) std::abort();
    ::setenv("KQ_DM_DATABASE", db.c_str(), 1);
    if (IDMINI_idm_initial() != 1) std::abort();
    std::filesystem::create_directories(folder / "files");
    MD.w[0] = 1000;
    MODEL.w[18] = MODEL.w[19] = 1 << 24;
    kq_drm_set_model_io(kq_dwg_encode, kq_dwg_decode);
    kq_drm_set_model_maker(no_model, close_model);
    kq_drm_set_volume(1, 3, 0);
    kq_drm_set_volume_folder(1, (folder / "files").c_str());
  }
  ~DrawingPlace() {
    IDM_idm_system_kqsocket(2);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

}  // namespace benchplace

#endif
