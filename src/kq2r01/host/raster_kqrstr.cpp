// KQ2R01 host interface: the raster work-file table (shared block KQRSTR).
//
// KQRSTR lists the models that have a raster work file, in the order they were added
// and without gaps: the model numbers at byte 8, their paths (at most 49 characters and
// a terminator, 50 bytes each) at byte 208, their open SYS handles at byte 2708. Word 0
// names the model whose raster the command layer holds. The table never grows past 50
// entries and never takes a path it cannot hold whole: such an add is refused (2).
#include <cstring>

#include "kq/blocks.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"
#include "src/kq2r01/host/raster_host.h"

namespace kq2r01::host {
namespace {

int used() {
  const int32_t n = KQRSTR.count;
  return n < 0 ? 0 : (n > kEntries ? kEntries : n);
}

char* path_of(int k) { return KQRSTR.name + kPathBytes * k; }

bool fits(const char* path) { return path != nullptr && std::strlen(path) < size_t(kPathBytes); }

// Appends an entry; false when the table is full or the path does not fit.
bool append(int32_t model, const char* path, int32_t handle) {
  const int k = used();
  if (k >= kEntries || !fits(path)) return false;
  KQRSTR.model[k] = model;
  std::memset(path_of(k), 0, kPathBytes);
  std::memcpy(path_of(k), path, std::strlen(path));
  KQRSTR.handles[k] = handle;
  KQRSTR.count = k + 1;
  return true;
}

void remove_entry(int k) {
  const int n = used();
  for (int j = k; j + 1 < n; ++j) {
    KQRSTR.model[j] = KQRSTR.model[j + 1];
    std::memcpy(path_of(j), path_of(j + 1), kPathBytes);
    KQRSTR.handles[j] = KQRSTR.handles[j + 1];
  }
  KQRSTR.model[n - 1] = 0;
  std::memset(path_of(n - 1), 0, kPathBytes);
  KQRSTR.handles[n - 1] = 0;
  KQRSTR.count = n - 1;
}

}  // namespace

int entry_of(int32_t model) {
  const int n = used();
  for (int k = 0; k < n; ++k)
    if (KQRSTR.model[k] == model) return k;
  return -1;
}

int32_t list_work_file(int32_t model, const char* path, int32_t handle) {
  if (!fits(path)) return 2;
  const int k = entry_of(model);
  if (k < 0) return append(model, path, handle) ? 0 : 2;
  // The model's earlier work file goes, so that the entry names one file and its handle.
  char old[kPathBytes];
  std::memcpy(old, path_of(k), kPathBytes);
  old[kPathBytes - 1] = '\0';
  if (KQRSTR.handles[k] != 0 && KQRSTR.handles[k] != handle) SYS_file_close(KQRSTR.handles[k]);
  if (old[0] != '\0' && std::strcmp(old, path) != 0) SYS_file_delete(old, 0);
  std::memset(path_of(k), 0, kPathBytes);
  std::memcpy(path_of(k), path, std::strlen(path));
  KQRSTR.handles[k] = handle;
  return 0;
}

}  // namespace kq2r01::host

using namespace kq2r01::host;

KQ_EXPORT int32_t C_raster_kqrstr(int16_t op, int32_t* model, char* name) {
  switch (op) {
    case 0:
      kq_trace("call", "C_raster_kqrstr(0)");
      KQRSTR.current = 0;
      KQRSTR.count = 0;
      for (int k = 0; k < kEntries; ++k) {
        KQRSTR.model[k] = 0;
        KQRSTR.name[kPathBytes * k] = 0;
      }
      KQRSTR.w2972 = 0;
      KQRSTR.w2976 = 60;
      KQRSTR.erased = 0;
      return 0;
    case 1: {
      if (name == nullptr) return 0;
      name[0] = '\0';
      const int k = model ? entry_of(*model) : -1;
      if (k >= 0) {
        std::memcpy(name, KQRSTR.name + kPathBytes * k, kPathBytes);
        name[kPathBytes - 1] = '\0';
      }
      return 0;
    }
    case 2:
      if (model == nullptr) return 2;
      if (entry_of(*model) >= 0) return 0;  // a listed model keeps its path
      return append(*model, name, 0) ? 0 : 2;
    case 3: {
      const int k = model ? entry_of(*model) : -1;
      if (k >= 0) remove_entry(k);
      return 0;
    }
    case 4:
      if (model) *model = KQRSTR.current;
      return 0;
    case 5:
      if (model) KQRSTR.current = *model;
      return 0;
    default:
      return 0;
  }
}

int32_t C_raster_kqrstrfh(int16_t op, int32_t model, int32_t* handle) {
  if (handle == nullptr) return 1;
  const int k = entry_of(model);
  if (op == 1) {
    if (k < 0) return 1;
    *handle = KQRSTR.handles[k];
    return 0;
  }
  if (op == 2) {
    if (k >= 0) {
      KQRSTR.handles[k] = *handle;
      return 0;
    }
    return append(model, "", *handle) ? 0 : 2;
  }
  return 1;
}
