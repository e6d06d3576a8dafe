// Front end: the one loader of its plug-in libraries.
//
//   dmnwin_plugin_folder, dmnwin_plugin_folder_override, dmnwin_plugin_check, dmnwin_plugin_load,
//   dmnwin_plugin_unload
//
// A plug-in is known by its logical name only (dtrkqi, vantrc, ombrel, igeskqi,
// KQSIDLLP) and is the file "<name>.so" in the plug-in folder fixed when the front end
// is built; never the current folder, never a search path. The folder must be a real
// folder (not a link) owned by root or the user and writable by neither group nor
// others; the file is opened inside it with O_NOFOLLOW | O_CLOEXEC and must be a plain
// file checked the same way. What is loaded is that checked descriptor itself
// (/proc/self/fd/N), so the file cannot be swapped between the check and the load.
// Nothing is unloaded at exit.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "src/kqdmn/dmnwin/dmnwin.h"

#ifndef KQDMN_PLUGIN_DIR
#error "the build gives the plug-in folder"
#endif

namespace {

const char* const kNames[] = {"dtrkqi", "vantrc", "ombrel", "igeskqi", "KQSIDLLP"};

std::string& override_folder() {
  static std::string f;
  return f;
}

// Owned by root or the user, writable by neither group nor others.
bool safe_owner_and_mode(const struct stat& st) {
  return (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The checked descriptor of the plug-in's file, or -1.
int open_checked(const char* name) {
  bool known = false;
  for (const char* n : kNames) known = known || std::strcmp(n, name) == 0;
  if (!known) return -1;
  const int dir = ::open(dmnwin_plugin_folder(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return -1;
  struct stat st {};
  if (::fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || !safe_owner_and_mode(st)) {
    ::close(dir);
    return -1;
  }
  const std::string file = std::string(name) + ".so";
  // O_NONBLOCK: a FIFO planted under the name must not hang the front end.
  const int fd = ::openat(dir, file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  ::close(dir);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !safe_owner_and_mode(st)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

const char* dmnwin_plugin_folder() {
  return override_folder().empty() ? KQDMN_PLUGIN_DIR : override_folder().c_str();
}

void dmnwin_plugin_folder_override(const char* folder) { override_folder() = folder ? folder : ""; }

int32_t dmnwin_plugin_check(const char* name) {
  const int fd = open_checked(name);
  if (fd < 0) return 0;
  ::close(fd);
  return 1;
}

// The loader knows a loaded library by the name it was loaded under, and
// "/proc/self/fd/N" names whatever N is now: a second library opened on the same number
// would be answered with the first. So each load keeps its descriptor open until it is
// unloaded, and no two loaded libraries share a number.
static std::vector<std::pair<void*, int>>& loaded() {
  static std::vector<std::pair<void*, int>> l;
  return l;
}

void* dmnwin_plugin_load(const char* name) {
  const int fd = open_checked(name);
  if (fd < 0) return nullptr;
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  void* h = ::dlopen(self, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    ::close(fd);
    return nullptr;
  }
  loaded().emplace_back(h, fd);
  return h;
}

void dmnwin_plugin_unload(void* handle) {
  if (!handle) return;
  ::dlclose(handle);
  auto& l = loaded();
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->first == handle) {
      ::close(it->second);
      l.erase(it);
      break;
    }
}
