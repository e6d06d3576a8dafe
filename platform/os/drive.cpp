// Operating-system stand-in: the drive map.
//
// The system names files by Windows-form paths and keeps those texts in its blocks
// unchanged; this file is the one place that turns them into Linux paths. The
// product root (kq_os_set_root, default $KQ_ROOT or ".") holds one folder per drive,
// named in lower case: "C:\KTOLVA\KQALT.TBL" is <root>/c/KTOLVA/KQALT.TBL, found
// whatever the case of the names on disk. A drive is a letter, or the name of a
// drawing-manager volume (a letter and up to 7 letters or digits: "V1:\KTOLVA" is
// <root>/v1/KTOLVA). A backslash or a slash separates names;
// "." is skipped and ".." steps back, but never above the drive's folder. After the
// names are matched the real path is checked to lie inside the drive's folder, so a
// link cannot lead out of it either.
//
// The current directory is a drive letter and a list of names (default C:\); it is
// the stand-in's own, not the process's, so tests and the host can set it freely.
#include "kq/sjis.h"
#include "platform/os/drive.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/sys.h"

namespace kq::os {
namespace {

struct State {
  std::string root;
  char cwd_drive = 'C';
  std::vector<std::string> cwd_names;
  bool root_set = false;
  bool linux_paths = false;  // "/..." taken as given (a process outside the host)
};

State& state() {
  static State s;
  if (!s.root_set) {
    const char* env = std::getenv("KQ_ROOT");
    s.root = (env != nullptr && *env != '\0') ? env : ".";
    s.root_set = true;
  }
  return s;
}

bool sjis_lead(unsigned char c) { return kq_sjis_lead(c) != 0; }

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The position of the ":" that ends a drive name (a letter, then at most 7 letters or
// digits: "C:", "V1:"), or npos when the path names no drive.
std::size_t drive_colon(std::string_view path) {
  std::size_t i = 0;
  while (i < path.size() && i < 8 &&
         ((path[i] >= 'A' && path[i] <= 'Z') || (path[i] >= 'a' && path[i] <= 'z') ||
          (i > 0 && path[i] >= '0' && path[i] <= '9')))
    ++i;
  return (i > 0 && i < path.size() && path[i] == ':') ? i : std::string_view::npos;
}

bool bad_name_char(unsigned char c) {
  return c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

// Splits the names of a path (after its drive) onto names, applying "." and "..".
// Returns false when ".." would step above the drive's folder or a name is malformed.
bool apply_names(std::string_view rest, std::vector<std::string>& names) {
  std::size_t i = 0;
  while (i <= rest.size()) {
    std::size_t j = i;
    while (j < rest.size() && rest[j] != '\\' && rest[j] != '/') {
      // A double-byte character is one unit: its second byte may be a backslash.
      if (sjis_lead(static_cast<unsigned char>(rest[j])) && j + 1 < rest.size()) ++j;
      ++j;
    }
    std::string_view name = rest.substr(i, j - i);
    if (name.empty() || name == ".") {
      // nothing
    } else if (name == "..") {
      if (names.empty()) return false;
      names.pop_back();
    } else {
      for (std::size_t k = 0; k < name.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(name[k]);
        if (sjis_lead(c) && k + 1 < name.size()) { ++k; continue; }
        if (bad_name_char(c)) return false;
      }
      names.emplace_back(name);
    }
    i = j + 1;
  }
  return true;
}

// The entry of folder whose name equals name without regard to case: the exact name
// when present, else the first such entry in byte order; name itself when none.
std::string match_entry(const std::string& folder, const std::string& name) {
  struct stat st;
  if (::lstat((folder + "/" + name).c_str(), &st) == 0) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return name;
  std::string best;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (names_equal(entry, name) && (!found || entry < best)) {
      best = std::string(entry);
      found = true;
    }
  }
  ::closedir(dir);
  return found ? best : name;
}

// True when path (or, for a path that does not exist yet, its nearest existing
// folder) really lies inside the folder top.
bool inside(const std::string& top, const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(top.c_str(), buf) == nullptr) return false;
  std::string real_top = buf;
  std::string probe = path;
  while (::realpath(probe.c_str(), buf) == nullptr) {
    std::size_t slash = probe.find_last_of('/');
    if (slash == std::string::npos || probe.size() <= top.size()) return false;
    probe.resize(slash);
  }
  std::string real = buf;
  return real == real_top || (real.size() > real_top.size() && real.compare(0, real_top.size(), real_top) == 0 &&
                              real[real_top.size()] == '/');
}

}  // namespace

bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(a[i]);
    if (sjis_lead(c) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

int32_t resolve(std::string_view path, std::string& linux_path) {
  State& s = state();
  if (path.empty() || path.size() > kMaxPath) return KQ_SYS_EOTHER;
  if (s.linux_paths && path[0] == '/') {
    linux_path = std::string(path);
    return 0;
  }
  std::string drive(1, s.cwd_drive);
  std::string_view rest = path;
  if (std::size_t colon = drive_colon(path); colon != std::string_view::npos) {
    drive.clear();
    for (std::size_t i = 0; i < colon; ++i) drive += fold(path[i]);
    rest = path.substr(colon + 1);
  } else if (path.find(':') != std::string_view::npos && path.find(':') < path.find_first_of("\\/")) {
    return KQ_SYS_EOTHER;  // a drive that is not one
  }
  std::vector<std::string> names;
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (!absolute && drive.size() == 1 && drive[0] == s.cwd_drive) names = s.cwd_names;
  if (!apply_names(rest, names)) return KQ_SYS_EACCES;
  std::string top = s.root + "/";
  for (char c : drive) top += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  std::string out = top;
  for (const std::string& name : names) out += "/" + match_entry(out, name);
  if (!inside(top, out)) return KQ_SYS_EACCES;
  linux_path = out;
  return 0;
}

std::string cwd_drive_form() {
  State& s = state();
  std::string out(1, s.cwd_drive);
  out += ":\\";
  for (std::size_t i = 0; i < s.cwd_names.size(); ++i) {
    if (i > 0) out += "\\";
    out += s.cwd_names[i];
  }
  return out;
}

}  // namespace kq::os

KQ_EXPORT void kq_os_set_linux_paths(int32_t on) { kq::os::state().linux_paths = on != 0; }

KQ_EXPORT int32_t kq_os_set_root(const char* root) {
  auto& s = kq::os::state();
  s.root = (root != nullptr && *root != '\0') ? root : ".";
  while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
  return 0;
}

KQ_EXPORT const char* kq_os_root(void) { return kq::os::state().root.c_str(); }

KQ_EXPORT int32_t kq_os_set_cwd(const char* drive_path) {
  if (drive_path == nullptr) return -1;
  std::string_view p = drive_path;
  if (p.size() < 2 || p[1] != ':' || p.size() > kq::os::kMaxPath) return -1;
  char d = p[0];
  if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
  if (d < 'A' || d > 'Z') return -1;
  std::vector<std::string> names;
  try {
    if (!kq::os::apply_names(p.substr(2), names)) return -1;
  } catch (...) {
    return -1;
  }
  auto& s = kq::os::state();
  s.cwd_drive = d;
  s.cwd_names = std::move(names);
  return 0;
}
