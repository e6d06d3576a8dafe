// Test stand-ins for the outside calls of the transfer buffer that the platform layers
// do not provide yet: the shared blocks, the core allocator with failure injection, the
// product folder path and the OS layer's work files with error injection.
#include "tests/kqmlt_trans/outside_fakes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "src/kqmlt/trans/outside.h"


namespace fakes {
namespace {
int g_alloc_fail_after = -1;
int g_allocs = 0;
int g_file_fail_after = -1;
int g_open_fail_after = -1;
int32_t g_file_fail_code = 0;
int32_t g_last_error = 0;
int g_next_handle = 1;
std::map<int32_t, int> g_fds;
std::string g_root;

bool alloc_fails() {
  ++g_allocs;
  if (g_alloc_fail_after < 0) return false;
  return g_alloc_fail_after-- == 0;
}
bool file_fails() {
  if (g_file_fail_after < 0) return false;
  return g_file_fail_after-- == 0;
}
}  // namespace

void set_root(const std::string& root) { g_root = root; }
void fail_alloc_after(int n) { g_alloc_fail_after = n; }
int allocations() { return g_allocs; }
void fail_file_io_after(int n, int32_t code) {
  g_file_fail_after = n;
  g_file_fail_code = code;
}
void fail_open_after(int n) { g_open_fail_after = n; }
void reset() {
  g_open_fail_after = -1;
  g_alloc_fail_after = -1;
  g_file_fail_after = -1;
  g_file_fail_code = 0;
}

// "W:\KTOLVA\X.BFH" -> <root>/w/KTOLVA/X.BFH
std::string host_path(const char* name) {
  std::string n(name);
  if (n.size() < 3 || n[1] != ':') return {};
  std::string p = g_root + "/" + static_cast<char>(std::tolower(n[0]));
  for (size_t i = 2; i < n.size(); ++i) p += n[i] == '\\' ? '/' : n[i];
  return p;
}

}  // namespace fakes

extern "C" {

void* C_subcore_malloc(size_t bytes) {
  return fakes::alloc_fails() ? nullptr : std::malloc(bytes);
}
void* C_subcore_realloc(void* block, size_t bytes) {
  return fakes::alloc_fails() ? nullptr : std::realloc(block, bytes);
}

int32_t SYS_file_wfname(const char* folder, const char* extension, int32_t, char* out) {
  std::string dir = fakes::host_path(folder);
  ::mkdir((fakes::g_root + "/" + dir.substr(fakes::g_root.size() + 1, 1)).c_str(), 0700);
  ::mkdir(dir.c_str(), 0700);
  static std::mt19937 rng(12345);
  for (int tries = 0; tries < 100; ++tries) {
    char base[16];
    std::snprintf(base, sizeof base, "T%07u", static_cast<unsigned>(rng() % 10000000u));
    std::string name = std::string(folder) + "\\" + base + extension;
    int fd = ::open(fakes::host_path(name.c_str()).c_str(),
                    O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    ::close(fd);
    std::snprintf(out, 256, "%s", name.c_str());
    return 0;
  }
  return -1;
}

int32_t SYS_file_open(const char* name, const char* mode, int32_t) {
  if (fakes::g_open_fail_after >= 0 && fakes::g_open_fail_after-- == 0) {
    fakes::g_last_error = -101;
    return 0;
  }
  int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
  if (std::strcmp(mode, "w+b") == 0) flags |= O_CREAT | O_TRUNC;
  int fd = ::open(fakes::host_path(name).c_str(), flags, 0600);
  if (fd < 0) {
    fakes::g_last_error = -101;
    return 0;
  }
  int32_t h = fakes::g_next_handle++;
  fakes::g_fds[h] = fd;
  return h;
}

int32_t SYS_file_read(int32_t handle, void* buffer, int32_t bytes) {
  if (fakes::file_fails()) {
    fakes::g_last_error = fakes::g_file_fail_code;
    return 0;
  }
  auto it = fakes::g_fds.find(handle);
  if (it == fakes::g_fds.end()) return -1;
  return static_cast<int32_t>(::read(it->second, buffer, static_cast<size_t>(bytes)));
}

int32_t SYS_file_write(int32_t handle, const void* buffer, int32_t bytes) {
  if (fakes::file_fails()) {
    fakes::g_last_error = fakes::g_file_fail_code;
    return 0;
  }
  auto it = fakes::g_fds.find(handle);
  if (it == fakes::g_fds.end()) return -1;
  return static_cast<int32_t>(::write(it->second, buffer, static_cast<size_t>(bytes)));
}

int32_t SYS_file_close(int32_t handle) {
  auto it = fakes::g_fds.find(handle);
  if (it == fakes::g_fds.end()) return -1;
  ::close(it->second);
  fakes::g_fds.erase(it);
  return 0;
}

int32_t SYS_file_delete(const char* name, int32_t) {
  return ::unlink(fakes::host_path(name).c_str()) == 0 ? 0 : -1;
}

int32_t SYS_file_error(void) { return fakes::g_last_error; }

}  // extern "C"
