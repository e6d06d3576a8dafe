// KQ2R01 host interface: raster work files. A model's raster lives in the drawing's
// application data while the drawing is stored and in a work file "KQWK0000.RST" to
// "KQWK0999.RST" of the product folder KTOLVA of the work drive while it is open.
//
// What the table relies on:
// - A work-file name is taken by creating its file exclusively (SYS_file_create: mode
//   0600, never over an existing file or through a link), so a name in use, planted or
//   linked is passed over and never written.
// - A new work file for a model that already has one replaces it: the old file is
//   closed and deleted and the entry names the new path and handle (list_work_file),
//   whether the new file comes from application data, the loaded raster or a copy.
// - A transfer checks every count: a piece read from application data, from a file or
//   written to a file must be whole (a piece of 0 bytes would never end); otherwise the
//   partial file (or the partial application data) is deleted and the table is left as
//   it was. The table changes only after a transfer succeeded.
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqnet.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/os/sys.h"
#include "src/kq2r01/host/raster_host.h"

using namespace kq2r01::host;

namespace {

// The application-data reference of a call: the flag chooses the long or short forms.
struct AplRef {
  int32_t flag, k1, k2, k3, k4, key;
  const char* name;
  int32_t getlen(int32_t* length) const {
    return flag ? C_apl_c_getlen(k1, k4, name, key, length) : C_apl_getlen(k1, k2, k3, k4, name, key, length);
  }
  int32_t get(int32_t offset, int32_t piece, void* buffer, int32_t* got) const {
    return flag ? C_apl_c_getadt(k1, k4, name, key, offset, piece, buffer, got)
                : C_apl_getadt(k1, k2, k3, k4, name, key, offset, piece, buffer, got);
  }
  int32_t put(int32_t part, const void* buffer, int32_t piece) const {
    return flag ? C_apl_c_putadt(k1, k4, name, key, part, buffer, piece)
                : C_apl_putadt(k1, k2, k3, k4, name, key, part, buffer, piece);
  }
  int32_t del() const { return flag ? C_apl_c_deladt(k1, k4, name, key) : C_apl_deladt(k1, k2, k3, k4, name, key); }
};

// The data name as given (flag 0) or converted (flag non-zero), at most 27 characters.
bool name_of(int32_t flag, const char* name, char out[KQ_APL_NAME_MAX + 1]) {
  if (name == nullptr || std::strlen(name) > KQ_APL_NAME_MAX) return false;
  if (flag != 0) return C_dwio_exosnm(1, name, out) == 0;
  std::strcpy(out, name);
  return true;
}

// Closes and deletes a work file that is not (or no longer) listed.
void drop(int32_t handle, const char* path) {
  if (handle != 0) SYS_file_close(handle);
  SYS_file_delete(path, 0);
}

int32_t path_of(int32_t model, char out[kPathBytes]) {
  int32_t m = model;
  return C_raster_kqrstr(1, &m, out);
}

}  // namespace

extern "C" {

int32_t C_raster_wkfilenm(char* path) {
  if (path == nullptr) return 1;
  char full[KQ_RVPATH_MAX];
  const int32_t volume = static_cast<unsigned char>(KQFILE.vol[14]);
  if (C_func2_rvpath(full, volume, "KTOLVA", "KQWK0000.RST", 0) != 0) return 1;
  const size_t n = std::strlen(full);
  if (n >= size_t(kPathBytes)) return 1;
  // The number goes into the file name, never into the folders before it.
  const char* file = std::strrchr(full, '\\');
  char* digits = std::strstr(const_cast<char*>(file ? file : full), "0000");
  if (digits == nullptr) return 1;
  for (int k = 0; k < 1000; ++k) {
    digits[0] = '0';
    digits[1] = char('0' + k / 100);
    digits[2] = char('0' + k / 10 % 10);
    digits[3] = char('0' + k % 10);
    const int32_t rc = SYS_file_create(full, 0);
    if (rc == 0) {
      std::memcpy(path, full, n + 1);
      return 0;
    }
    if (rc == KQ_SYS_ENOENT) return 1;  // no product folder: no name can be made
  }
  return 1;
}

int32_t C_raster_crtworkfile1(int32_t flag, int32_t model, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                              const char* name, int32_t datakey) {
  char dname[KQ_APL_NAME_MAX + 1];
  if (!name_of(flag, name, dname)) return 4;
  const AplRef apl{flag, k1, k2, k3, k4, datakey, dname};
  int32_t length = 0;
  if (apl.getlen(&length) != 0 || length <= 0) return 4;
  char path[kPathBytes];
  if (C_raster_wkfilenm(path) != 0) return 2;
  const int32_t handle = SYS_file_open(path, "a+b", 0);
  if (handle == 0) {
    SYS_file_delete(path, 0);
    return 2;
  }
  std::vector<unsigned char> buffer(kPiece);
  int32_t offset = 0, remaining = length, result = 0;
  while (remaining > 0 && result == 0) {
    const int32_t piece = remaining < kPiece ? remaining : kPiece;
    int32_t got = 0;
    if (apl.get(offset, piece, buffer.data(), &got) != 0 || got != piece) result = 4;
    else if (SYS_file_write(handle, buffer.data(), got) != got) result = 3;
    remaining -= got;
    offset += got;
  }
  if (result == 0 && (SYS_file_flush(handle) != 0 || SYS_file_seek(handle, 0, 0) != 0)) result = 3;
  if (result == 0 && list_work_file(model, path, handle) != 0) result = 2;
  if (result != 0) drop(handle, path);
  return result;
}

int32_t C_raster_crtapldata(int32_t flag, int32_t model, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                            const char* name, int32_t datakey) {
  int32_t handle = 0;
  if (C_raster_kqrstrfh(1, model, &handle) != 0) return 3;
  const int32_t length = SYS_file_length(handle);
  if (length < 0) return 3;
  char dname[KQ_APL_NAME_MAX + 1];
  if (!name_of(flag, name, dname)) return 4;
  const AplRef apl{flag, k1, k2, k3, k4, datakey, dname};
  std::vector<unsigned char> buffer(kPiece);
  int32_t result = SYS_file_seek(handle, 0, 0) == 0 ? 0 : 3, remaining = length, part = 0;
  bool stored = false;
  while (remaining > 0 && result == 0) {
    const int32_t piece = remaining < kPiece ? remaining : kPiece;
    // A read short of the piece before the file's end is a failure: nothing unread is
    // ever stored.
    if (SYS_file_read(handle, buffer.data(), piece) != piece) {
      result = 3;
      break;
    }
    stored = true;
    if (apl.put(part, buffer.data(), piece) != 0) result = 4;
    part = 1;
    remaining -= piece;
  }
  SYS_file_seek(handle, 0, 0);
  if (result != 0 && stored) apl.del();
  return result;
}

KQ_EXPORT int32_t C_raster_crtworkfile2(int32_t model) {
  char path[kPathBytes];
  if (C_raster_wkfilenm(path) != 0) return 2;
  if (C_raster_save_f(path) != 0) {
    SYS_file_delete(path, 0);
    return 3;
  }
  const int32_t handle = SYS_file_open(path, "r+b", 0);
  if (handle == 0) {
    SYS_file_delete(path, 0);
    return 2;
  }
  if (list_work_file(model, path, handle) != 0) {
    drop(handle, path);
    return 2;
  }
  return 0;
}

KQ_EXPORT int32_t C_raster_delworkfile(int32_t model) {
  int32_t handle = 0;
  if (C_raster_kqrstrfh(1, model, &handle) != 0) return 1;
  // A file that cannot be closed stays listed (and open); one that cannot be deleted
  // after its close leaves the table, since its handle is gone.
  if (handle != 0 && SYS_file_close(handle) != 0) return 3;
  char path[kPathBytes];
  path_of(model, path);
  const int32_t deleted = path[0] != '\0' ? SYS_file_delete(path, 0) : 0;
  int32_t m = model;
  C_raster_kqrstr(3, &m, nullptr);
  return deleted == 0 ? 0 : 3;
}

KQ_EXPORT int32_t C_raster_delallfile(void) {
  while (KQRSTR.count > 0) {
    int32_t m = KQRSTR.model[0];
    if (C_raster_delworkfile(m) != 0 && entry_of(m) == 0) C_raster_kqrstr(3, &m, nullptr);
  }
  KQRSTR.count = 0;
  return 0;
}

KQ_EXPORT int32_t C_raster_rstrcpy(int32_t new_model, int32_t source_model) {
  int32_t source = 0;
  if (C_raster_kqrstrfh(1, source_model, &source) != 0) return 0;
  const int32_t length = SYS_file_length(source);
  if (length < 0) return 3;
  char path[kPathBytes];
  if (C_raster_wkfilenm(path) != 0) return 2;
  const int32_t copy = SYS_file_open(path, "a+b", 0);
  if (copy == 0) {
    SYS_file_delete(path, 0);
    return 3;
  }
  std::vector<unsigned char> buffer(kPiece);
  int32_t remaining = length;
  bool ok = SYS_file_seek(source, 0, 0) == 0;
  while (ok && remaining > 0) {
    const int32_t piece = remaining < kPiece ? remaining : kPiece;
    ok = SYS_file_read(source, buffer.data(), piece) == piece && SYS_file_write(copy, buffer.data(), piece) == piece;
    remaining -= piece;
  }
  ok = ok && SYS_file_flush(copy) == 0 && SYS_file_seek(copy, 0, 0) == 0;
  SYS_file_seek(source, 0, 0);
  if (!ok) {
    drop(copy, path);
    return 3;
  }
  if (list_work_file(new_model, path, copy) != 0) {
    drop(copy, path);
    return 2;
  }
  return 0;
}

KQ_EXPORT int32_t C_raster_rstrclos(int32_t model) {
  C_raster_delworkfile(model);
  if (KQRSTR.current == model && model != 0) {
    C_raster_unload();
    KQRSTR.current = 0;
  }
  return 0;
}

KQ_EXPORT int32_t C_raster_rstrread(int32_t flag, int32_t model, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                                    const char* name) {
  const int32_t active = MD.active, current = MD.current;
  // The raster element is the current model's: the model is made active and current
  // (activating an active model leaves another model current), and a model that cannot
  // be made current reads nothing.
  C_mltmi_miactv(model);
  int32_t result = 0;
  if (C_mltmi_micrnt(model) != 0 || MD.current != model) {
    result = 1;
  } else {
    int32_t element[2];
    if (C_raster_gtptr(element) == 0) {
      if (SBSETI.h[10] == 0 && KQPF3.w[70] == 0) {
        C_meers_rstreras(element);
        KQRSTR.erased = 1;
      } else {
        KqRasterElement record{};
        result = C_meqry_rstrget(element, &record) != 0
                     ? 4
                     : C_raster_crtworkfile1(flag, model, k1, k2, k3, k4, name, record.datakey);
      }
    }
  }
  C_mltmi_miactv(active);
  C_mltmi_micrnt(current);
  return result;
}

KQ_EXPORT int32_t C_raster_rstrwrit(int32_t flag, int32_t model, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                                    const char* name) {
  // The data key is that of the model's own raster element: the model is made current
  // for the look-up and the current model restored afterwards.
  if (entry_of(model) < 0) return 3;
  const int32_t current = MD.current;
  if (C_mltmi_micrnt(model) != 0 || MD.current != model) {
    C_mltmi_micrnt(current);
    return 3;
  }
  int32_t element[2];
  int32_t result = 0;
  if (C_raster_gtptr(element) == 0) {
    KqRasterElement record{};
    result = C_meqry_rstrget(element, &record) != 0
                 ? 4
                 : C_raster_crtapldata(flag, model, k1, k2, k3, k4, name, record.datakey);
  }
  C_mltmi_micrnt(current);
  return result;
}

}  // extern "C"
