// Fuzz target for the attribute table file: the input is KQATTRIB.TBL. The whole file
// is checked into ATTDT (C_fkgp4_attinit) and, when it passes, each of its tables is
// loaded (C_fkgp4_tblread). Every index field must stay within its table of 50, the
// offsets within the file, every loaded row within 256 bytes (512 in a double-byte
// table); the sanitizers catch a write past ATTDT, ATTRB or a row.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kq/blocks.h"
#include "kq/kqfkgp4.h"
#include "kq/kqidm.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"

namespace {

std::string root() {
  static std::string dir;
  if (dir.empty()) {
    char t[] = "/tmp/fuzz_attrib_XXXXXX";
    if (!::mkdtemp(t)) std::abort();
    dir = t;
    // A drawing-manager volume table with volume 1 named V1: the file's drive.
    std::filesystem::create_directories(dir + "/dm");
    std::filesystem::create_directories(dir + "/v1/KTOLVA");
    std::ofstream(dir + "/dm/example.kqdm") << "config workvol 1\nconfig sysvol 1\nvolume 1 V1 DEV1 volumes/v1\n";
    ::setenv("KQ_ROOT", dir.c_str(), 1);
    ::unsetenv("KQ_DM_DATABASE");
    kq_os_set_root(dir.c_str());
    if (IDMINI_idm_initial() != 1) std::abort();
  }
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = root() + "/v1/KTOLVA/KQATTRIB.TBL";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  kq_fkgp4_reset();
  kq_trace_clear();  // the refused list lines of window 44 (not made here) would pile up
  KQFILE.b[6] = 1;
  int32_t line = -1;
  C_fkgp4_attinit(&line);
  if (line < 0 || ATTDT.error < 0 || ATTDT.error > 7) std::abort();
  if (kq_os_open_count() != 0) std::abort();
  if (ATTDT.error != 0) return 0;
  if (ATTDT.ntab < 1 || ATTDT.ntab > 50 || ATTDT.nparts != ATTDT.ntab) std::abort();
  for (int32_t i = 0; i < ATTDT.ntab; ++i) {
    if (ATTDT.start[i] < 0 || ATTDT.start[i] > static_cast<int64_t>(size)) std::abort();
    if (ATTDT.end[i] < ATTDT.start[i] - 1 || ATTDT.end[i] >= static_cast<int64_t>(size)) std::abort();
    ATTDT.curtab = ATTDT.tabno[i];
    if (C_fkgp4_tblread() != 0) std::abort();
    if (kq_fkgp4_entry_count() > ATTDT.nent[i]) std::abort();
    const int32_t limit = ATTDT.dbcs[i] == 1 ? 512 : 256;
    for (int32_t r = 0; r < kq_fkgp4_entry_count(); ++r) {
      int32_t len = -1;
      if (kq_fkgp4_entry_text(r, &len) == nullptr || len < 0 || len > limit) std::abort();
      if (std::strlen(kq_fkgp4_entry_number(r)) > 8) std::abort();
    }
  }
  if (kq_os_open_count() != 0) std::abort();
  return 0;
}
