// Fuzz target for the drawing manager's one-file reader (IDM_idm_dmndos_fromfile): the
// input is a file of drawings, read into a small store as ADMIN. Every drawing the
// reader reports must carry a name ended inside its field; each one taken in must be in
// the store with a file, and is deleted again so the store stays small. A reader that
// refuses the file must take nothing in.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/dm_fuzz_common.h"
#include "kq/kqidm.h"

namespace {

namespace fs = std::filesystem;

fs::path g_root;
std::vector<IDM_DWGREC> g_taken;
int32_t g_logged = 0;

int32_t log_one(const void* entry, int32_t code) {
  const IDM_DWGREC* r = static_cast<const IDM_DWGREC*>(entry);
  if (!std::memchr(r->name, 0, sizeof r->name)) std::abort();
  ++g_logged;
  if (code == 0) g_taken.push_back(*r);
  return 1;
}

void set_up() { g_root = dm_fuzz_root("dosfile", ""); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  const fs::path in = g_root / "in.kqdos";
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  IDM_DWGREC dest{};
  IDM_idm_idmmodel_putVol(1, &dest, 1);
  IDM_idm_idmmodel_putGroup(1, &dest, "G1");
  IDM_idm_idmmodel_putUser(1, &dest, "U1");
  g_taken.clear();
  g_logged = 0;
  const int32_t r = IDM_idm_dmndos_fromfile(in.c_str(), &dest, log_one);
  if (r != 0 && r != 1) std::abort();
  for (const IDM_DWGREC& t : g_taken) {
    int64_t bytes = -1;
    if (IDM_idm_model_size(&t, &bytes) != 0 || bytes < 0) std::abort();
  }
  if (!g_taken.empty()) {
    IDM_LIST list{};
    IDM_idm_idmmem_init(&list, 1);
    if (IDM_idm_idmmem_allocate(&list, static_cast<int32_t>(g_taken.size())) != 1) std::abort();
    std::memcpy(list.entries, g_taken.data(), g_taken.size() * sizeof(IDM_DWGREC));
    list.count = static_cast<int32_t>(g_taken.size());
    IDM_idm_model_delete(&list, nullptr);
    IDM_idm_idmmem_free(&list);
  }
  return 0;
}
