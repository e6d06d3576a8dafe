// KQUT4: the path of a file in a product folder of a volume.
//
// Every caller names the volume by its code in the drawing manager's volume table (the
// bytes of KQFILE hold such codes) and gets a drive-form path: "V1:\KTOLVA" for a
// folder, "V1:\KTOLVA\KQATTRIB.TBL" for a file in it. The operating-system layer turns
// drive-form paths into files under the product root.
#include <cstdint>
#include <cstring>

#include "kq/export.h"
#include "kq/kqdm_optional.h"
#include "kq/kqut.h"

// out holds KQ_RVPATH_MAX bytes. file may be null or empty for the folder itself.
// Returns 0, 1 when the volume names no drive (out empty), 2 when the path would not
// fit (out empty).
KQ_EXPORT int32_t C_func2_rvpath(char* out, int32_t volume, const char* folder, const char* file,
                                 int32_t /*flag*/) {
  if (out == nullptr) return 2;
  out[0] = '\0';
  const char* drive = IDM_idm_vvtbl_vvname != nullptr ? IDM_idm_vvtbl_vvname(volume, 0) : nullptr;
  if (drive == nullptr || *drive == '\0') return 1;
  const std::size_t nd = std::strlen(drive);
  const std::size_t nf = folder != nullptr ? std::strlen(folder) : 0;
  const std::size_t nn = file != nullptr ? std::strlen(file) : 0;
  // drive ":" ["\" folder] ["\" file] NUL
  const std::size_t need = nd + 1 + (nf > 0 ? nf + 1 : 0) + (nn > 0 ? nn + 1 : 0) + 1;
  if (need > KQ_RVPATH_MAX) return 2;
  char* p = out;
  std::memcpy(p, drive, nd);
  p += nd;
  *p++ = ':';
  if (nf > 0) {
    *p++ = '\\';
    std::memcpy(p, folder, nf);
    p += nf;
  }
  if (nn > 0) {
    *p++ = '\\';
    std::memcpy(p, file, nn);
    p += nn;
  }
  *p = '\0';
  return 0;
}
