// Operating-system stand-in: files with small integer handles.
//
// An open file is an entry of a table; its handle is the entry's index plus one, so
// handles are small positive numbers that fit the 32-bit handle words of the blocks
// (IOBF2, DTFLE) and 0 stays "no file". A closed entry is reused by the next open.
// Text mode (a mode without "b") reads as the system's files were written: a CR that
// stands before an LF is dropped. Writes are not translated.
//
// Every function checks its arguments at the door, records the code of a failure for
// SYS_file_error and returns its failure result; none throws.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/os/drive.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"

namespace {

struct OpenFile {
  std::FILE* fp = nullptr;
  bool text = false;
};

// The tables are never destroyed: a host closes its models (and so their files) from
// an exit handler, which may run after function-local statics made later are gone.
std::vector<OpenFile>& files() {
  static auto* table = new std::vector<OpenFile>;
  return *table;
}

// A work file made by SYS_file_wfname: the file it created (device and inode) and, until
// the first open takes it over, the descriptor of that creation. A work-file name is
// never created again: each later open must find the same file at the name, so a file
// swapped in or a name removed in between fails the open, and the file stays 0600.
struct WorkFile {
  std::string lpath;
  dev_t dev = 0;
  ino_t ino = 0;
  int fd = -1;  // the creation's descriptor, -1 once taken over
};

std::vector<WorkFile>& work_files() {
  static auto* table = new std::vector<WorkFile>;
  return *table;
}

WorkFile* find_work_file(const std::string& lpath) {
  for (auto& w : work_files())
    if (w.lpath == lpath) return &w;
  return nullptr;
}

void forget_work_file(const std::string& lpath) {
  auto& t = work_files();
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].lpath != lpath) continue;
    if (t[i].fd >= 0) ::close(t[i].fd);
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

int32_t& last_error() {
  static int32_t code = 0;
  return code;
}

int32_t fail(int32_t code) {
  last_error() = code;
  return code;
}

int32_t from_errno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return KQ_SYS_ENOENT;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
      return KQ_SYS_EACCES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return KQ_SYS_ENOSPC;
    case EIO:
      return KQ_SYS_EIO;
    default:
      return KQ_SYS_EOTHER;
  }
}

// Injected failure of the named function: records the code (default dflt).
bool injected(const char* function, int32_t dflt) {
  int32_t code = 0;
  if (!kq_fail_take(function, &code)) return false;
  last_error() = code != 0 ? code : dflt;
  return true;
}

OpenFile* lookup(int32_t handle) {
  auto& t = files();
  if (handle < 1 || static_cast<std::size_t>(handle) > t.size() || t[handle - 1].fp == nullptr) {
    last_error() = KQ_SYS_EOTHER;
    return nullptr;
  }
  return &t[handle - 1];
}

// The fopen mode for a system mode text: r, w or a, then + and b in any order; "t"
// (text) is accepted and dropped. Returns false for anything else.
bool parse_mode(const char* mode, std::string& out, bool& text) {
  if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
  out.assign(1, mode[0]);
  bool plus = false, binary = false;
  for (const char* p = mode + 1; *p != '\0'; ++p) {
    if (*p == '+' && !plus) plus = true;
    else if (*p == 'b' && !binary) binary = true;
    else if (*p != 't') return false;
  }
  if (plus) out += '+';
  out += 'b';  // the stand-in does its own text handling
  text = !binary;
  return true;
}

// A work file made by SYS_file_wfname is opened through the descriptor of its creation
// the first time (no second open at all) and later only without creating it and only
// when the name still holds the same file.
int open_work_file(WorkFile& w, int flags) {
  int fd = -1;
  if (w.fd >= 0) {
    struct stat now;
    if (::lstat(w.lpath.c_str(), &now) != 0 || now.st_dev != w.dev || now.st_ino != w.ino) {
      errno = EACCES;
      return -1;
    }
    fd = w.fd;  // read-write; fdopen sets the append mode an "a" open asks for
    w.fd = -1;
  } else {
    fd = ::open(w.lpath.c_str(), (flags & ~(O_CREAT | O_TRUNC)) | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != w.dev || st.st_ino != w.ino) {
      ::close(fd);
      errno = EACCES;
      return -1;
    }
  }
  if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {  // only once it is known to be ours
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Opens the resolved path with the fopen mode. A file opened for writing (work files,
// buffers, logs) is never reached through a link: a link planted at its name, even one
// inside the drive's folder, makes the open fail instead of writing elsewhere.
std::FILE* open_stream(const std::string& lpath, const std::string& fmode) {
  const bool plus = fmode.find('+') != std::string::npos;
  int flags = O_CLOEXEC;
  switch (fmode[0]) {
    case 'r': flags |= plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    default: flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
  }
  if (fmode[0] != 'r' || plus) flags |= O_NOFOLLOW;
  WorkFile* w = find_work_file(lpath);
  int fd = w != nullptr ? open_work_file(*w, flags) : ::open(lpath.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  std::FILE* fp = ::fdopen(fd, fmode.c_str());
  if (fp == nullptr) {
    int e = errno;
    ::close(fd);
    errno = e;
  }
  return fp;
}

int32_t resolve_or_fail(const char* path, std::string& out) {
  if (path == nullptr) return fail(KQ_SYS_EOTHER);
  try {
    int32_t rc = kq::os::resolve(path, out);
    if (rc != 0) return fail(rc);
  } catch (...) {
    return fail(KQ_SYS_EOTHER);
  }
  return 0;
}

}  // namespace

KQ_EXPORT int32_t SYS_file_open(const char* path, const char* mode, int32_t /*flag*/) {
  if (injected("SYS_file_open", KQ_SYS_ENOENT)) return 0;
  std::string fmode, lpath;
  bool text = false;
  if (!parse_mode(mode, fmode, text)) return fail(KQ_SYS_EOTHER), 0;
  if (resolve_or_fail(path, lpath) != 0) return 0;
  struct stat st;
  if (::stat(lpath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(KQ_SYS_EACCES), 0;
  std::FILE* fp = open_stream(lpath, fmode);
  if (fp == nullptr) return fail(from_errno(errno)), 0;
  try {
    auto& t = files();
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i].fp == nullptr) {
        t[i] = {fp, text};
        return static_cast<int32_t>(i + 1);
      }
    }
    t.push_back({fp, text});
    return static_cast<int32_t>(t.size());
  } catch (...) {
    std::fclose(fp);
    return fail(KQ_SYS_EOTHER), 0;
  }
}

KQ_EXPORT int32_t SYS_file_close(int32_t handle) {
  if (injected("SYS_file_close", KQ_SYS_EIO)) return -1;
  OpenFile* f = lookup(handle);
  if (f == nullptr) return -1;
  int rc = std::fclose(f->fp);
  f->fp = nullptr;
  return rc == 0 ? 0 : (fail(KQ_SYS_EIO), -1);
}

KQ_EXPORT int32_t SYS_file_read(int32_t handle, void* buffer, int32_t count) {
  if (injected("SYS_file_read", KQ_SYS_EIO)) return -1;
  OpenFile* f = lookup(handle);
  if (f == nullptr) return -1;
  if (buffer == nullptr || count < 0) return fail(KQ_SYS_EOTHER), -1;
  auto* out = static_cast<unsigned char*>(buffer);
  int32_t n = 0;
  while (n < count) {
    int c = std::fgetc(f->fp);
    if (c == EOF) break;
    if (f->text && c == '\r') {
      int next = std::fgetc(f->fp);
      if (next == '\n') c = '\n';
      else if (next != EOF) std::ungetc(next, f->fp);
    }
    out[n++] = static_cast<unsigned char>(c);
  }
  if (std::ferror(f->fp)) return fail(KQ_SYS_EIO), -1;
  return n;
}

KQ_EXPORT int32_t SYS_file_write(int32_t handle, const void* buffer, int32_t count) {
  if (injected("SYS_file_write", KQ_SYS_ENOSPC)) return -1;
  OpenFile* f = lookup(handle);
  if (f == nullptr) return -1;
  if (buffer == nullptr || count < 0) return fail(KQ_SYS_EOTHER), -1;
  std::size_t n = std::fwrite(buffer, 1, static_cast<std::size_t>(count), f->fp);
  if (n != static_cast<std::size_t>(count) || std::fflush(f->fp) != 0) return fail(from_errno(errno)), -1;
  return static_cast<int32_t>(n);
}

KQ_EXPORT int32_t SYS_file_getln(int32_t handle, char* buffer, int32_t size) {
  if (injected("SYS_file_getln", KQ_SYS_EIO)) return -1;
  OpenFile* f = lookup(handle);
  if (f == nullptr) return -1;
  if (buffer == nullptr || size < 2) return fail(KQ_SYS_EOTHER), -1;
  int32_t n = 0;
  while (n < size - 1) {
    int c = std::fgetc(f->fp);
    if (c == EOF) break;
    if (f->text && c == '\r') {
      int next = std::fgetc(f->fp);
      if (next == '\n') c = '\n';
      else if (next != EOF) std::ungetc(next, f->fp);
    }
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  if (std::ferror(f->fp)) return fail(KQ_SYS_EIO), -1;
  return n == 0 ? 1 : 0;
}

KQ_EXPORT int32_t SYS_file_putln(int32_t handle, const char* text) {
  if (injected("SYS_file_putln", KQ_SYS_ENOSPC)) return -1;
  OpenFile* f = lookup(handle);
  if (f == nullptr) return -1;
  if (text == nullptr) return fail(KQ_SYS_EOTHER), -1;
  if (std::fputs(text, f->fp) < 0 || std::fputc('\n', f->fp) == EOF || std::fflush(f->fp) != 0)
    return fail(from_errno(errno)), -1;
  return 0;
}

KQ_EXPORT int32_t SYS_file_seek(int32_t handle, int32_t offset, int32_t whence) {
  if (injected("SYS_file_seek", KQ_SYS_EIO)) return -1;
  OpenFile* f = lookup(handle);
  if (f == nullptr) return -1;
  int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
  if (w < 0) return fail(KQ_SYS_EOTHER), -1;
  if (std::fseek(f->fp, offset, w) != 0) return fail(from_errno(errno)), -1;
  return 0;
}

KQ_EXPORT int32_t SYS_file_length(int32_t handle) {
  OpenFile* f = lookup(handle);
  if (f == nullptr) return -1;
  std::fflush(f->fp);
  struct stat st;
  if (::fstat(::fileno(f->fp), &st) != 0) return fail(from_errno(errno)), -1;
  return st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(st.st_size);
}

KQ_EXPORT int32_t SYS_file_delete(const char* path, int32_t /*flag*/) {
  if (injected("SYS_file_delete", KQ_SYS_EACCES)) return last_error();
  std::string lpath;
  if (int32_t rc = resolve_or_fail(path, lpath); rc != 0) return rc;
  forget_work_file(lpath);
  if (::unlink(lpath.c_str()) != 0) return fail(from_errno(errno));
  return 0;
}

// The raster library's streams: the same resolution, the same open (a link at the name
// of a file opened for writing fails it), but the caller keeps the FILE itself.
KQ_EXPORT FILE* kq_os_fopen(const char* path, const char* mode) {
  if (injected("kq_os_fopen", KQ_SYS_ENOENT)) return nullptr;
  std::string fmode, lpath;
  bool text = false;
  if (!parse_mode(mode, fmode, text)) return fail(KQ_SYS_EOTHER), nullptr;
  if (resolve_or_fail(path, lpath) != 0) return nullptr;
  struct stat st;
  if (::stat(lpath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(KQ_SYS_EACCES), nullptr;
  std::FILE* fp = open_stream(lpath, fmode);
  if (fp == nullptr) fail(from_errno(errno));
  return fp;
}

KQ_EXPORT int32_t kq_os_remove(const char* path) {
  if (injected("kq_os_remove", KQ_SYS_EACCES)) return last_error();
  std::string lpath;
  if (int32_t rc = resolve_or_fail(path, lpath); rc != 0) return rc;
  forget_work_file(lpath);
  if (::unlink(lpath.c_str()) != 0) return fail(from_errno(errno));
  return 0;
}

KQ_EXPORT int32_t kq_os_rename(const char* from, const char* to) {
  if (injected("kq_os_rename", KQ_SYS_EACCES)) return last_error();
  std::string lfrom, lto;
  if (int32_t rc = resolve_or_fail(from, lfrom); rc != 0) return rc;
  if (int32_t rc = resolve_or_fail(to, lto); rc != 0) return rc;
  struct stat st;
  if (::lstat(lfrom.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(KQ_SYS_EACCES);
  if (::rename(lfrom.c_str(), lto.c_str()) != 0) return fail(from_errno(errno));
  forget_work_file(lfrom);
  return 0;
}

KQ_EXPORT int32_t SYS_file_chkfile(const char* path, int32_t /*flag*/) {
  std::string lpath;
  if (resolve_or_fail(path, lpath) != 0) return 0;
  struct stat st;
  return ::stat(lpath.c_str(), &st) == 0 ? 0 : 1;
}

KQ_EXPORT int32_t SYS_file_chkdir(const char* path, int32_t flag) {
  if (flag == 0) {  // the folder of a file path: non-zero = usable
    if (injected("SYS_file_chkdir", KQ_SYS_ENOENT)) return 0;
    std::string_view p = path ? path : "";
    std::size_t sep = p.find_last_of("\\/");
    if (sep == std::string_view::npos) return 0;
    std::string folder(p.substr(0, (sep == 0 || p[sep - 1] == ':') ? sep + 1 : sep));
    std::string lpath;
    if (resolve_or_fail(folder.c_str(), lpath) != 0) return 0;
    struct stat st;
    return ::stat(lpath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
  }
  if (injected("SYS_file_chkdir", KQ_SYS_ENOENT)) return last_error();
  std::string lpath;
  if (int32_t rc = resolve_or_fail(path, lpath); rc != 0) return rc;
  struct stat st;
  if (::stat(lpath.c_str(), &st) != 0) return fail(from_errno(errno));
  return S_ISDIR(st.st_mode) ? 0 : fail(KQ_SYS_ENOENT);
}

KQ_EXPORT int32_t SYS_file_stat(const char* path, int32_t /*flag*/, int32_t state[4]) {
  if (state == nullptr) return fail(KQ_SYS_EOTHER);
  state[0] = state[1] = state[2] = state[3] = 0;
  if (injected("SYS_file_stat", KQ_SYS_ENOENT)) return last_error();
  std::string lpath;
  if (int32_t rc = resolve_or_fail(path, lpath); rc != 0) return rc;
  struct stat st;
  if (::stat(lpath.c_str(), &st) != 0) return 0;  // state says: not there
  state[0] = 1;
  state[1] = S_ISDIR(st.st_mode) ? 1 : 0;
  state[2] = st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(st.st_size);
  return 0;
}

KQ_EXPORT double SYS_file_dspace(const char* path, int32_t /*flag*/) {
  int32_t code = 0;
  if (kq_fail_take("SYS_file_dspace", &code)) return code;  // the injected free space
  std::string lpath;
  if (resolve_or_fail(path, lpath) != 0) return -1.0;
  // The free space of the volume: a folder that does not exist yet is measured on
  // its nearest existing folder of the same drive.
  const std::string top = std::string(kq_os_root());
  struct statvfs vs;
  while (::statvfs(lpath.c_str(), &vs) != 0) {
    const std::size_t slash = lpath.find_last_of('/');
    if (errno != ENOENT || slash == std::string::npos || slash <= top.size()) return fail(from_errno(errno)), -1.0;
    lpath.resize(slash);
  }
  return static_cast<double>(vs.f_bavail) * static_cast<double>(vs.f_frsize) / 1024.0;
}

KQ_EXPORT int32_t SYS_file_getcwd(char* buffer, int32_t /*flag*/) {
  if (buffer == nullptr) return fail(KQ_SYS_EOTHER);
  try {
    std::string cwd = kq::os::cwd_drive_form();
    std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  } catch (...) {
    return fail(KQ_SYS_EOTHER);
  }
  return 0;
}

KQ_EXPORT int32_t SYS_file_wfname(const char* folder, const char* ext, int32_t /*flag*/, char* out) {
  if (injected("SYS_file_wfname", KQ_SYS_EACCES)) return last_error();
  if (folder == nullptr || ext == nullptr || out == nullptr || std::strlen(ext) > 8) return fail(KQ_SYS_EOTHER);
  try {
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    static std::mt19937 gen{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      char name[16];
      std::snprintf(name, sizeof name, "KQ%06X", static_cast<unsigned>(gen() & 0xFFFFFF));
      std::string dpath = base + name + ext;
      if (dpath.size() > kq::os::kMaxPath) return fail(KQ_SYS_EOTHER);
      std::string lpath;
      if (int32_t rc = kq::os::resolve(dpath, lpath); rc != 0) return fail(rc);
      int fd = ::open(lpath.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0) {
          ::close(fd);
          ::unlink(lpath.c_str());
          return fail(from_errno(errno));
        }
        forget_work_file(lpath);
        try {
          work_files().push_back({lpath, st.st_dev, st.st_ino, fd});
        } catch (...) {
          ::close(fd);
          ::unlink(lpath.c_str());
          throw;
        }
        std::memcpy(out, dpath.c_str(), dpath.size() + 1);
        return 0;
      }
      if (errno != EEXIST) return fail(from_errno(errno));
    }
  } catch (...) {
  }
  return fail(KQ_SYS_EOTHER);
}

// Takes a name by creating its file: exclusively (never over an existing file or a
// link at the name), mode 0600, through the same bookkeeping as SYS_file_wfname, so the
// first SYS_file_open of the name takes over the descriptor of this creation.
KQ_EXPORT int32_t SYS_file_create(const char* path, int32_t /*flag*/) {
  if (injected("SYS_file_create", KQ_SYS_EACCES)) return last_error();
  std::string lpath;
  if (int32_t rc = resolve_or_fail(path, lpath); rc != 0) return rc;
  const int fd = ::open(lpath.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(from_errno(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(lpath.c_str());
    return fail(from_errno(e));
  }
  try {
    forget_work_file(lpath);
    work_files().push_back({lpath, st.st_dev, st.st_ino, fd});
  } catch (...) {
    ::close(fd);
    ::unlink(lpath.c_str());
    return fail(KQ_SYS_EOTHER);
  }
  return 0;
}

KQ_EXPORT int32_t SYS_file_flush(int32_t handle) {
  if (injected("SYS_file_flush", KQ_SYS_EIO)) return -1;
  OpenFile* f = lookup(handle);
  if (f == nullptr) return -1;
  if (std::fflush(f->fp) != 0 || ::fsync(::fileno(f->fp)) != 0) return fail(from_errno(errno)), -1;
  return 0;
}

KQ_EXPORT int32_t kq_os_linux_path(const char* path, char* out, int32_t size) {
  if (out == nullptr || size < 1) return fail(KQ_SYS_EOTHER);
  out[0] = '\0';
  std::string lpath;
  if (int32_t rc = resolve_or_fail(path, lpath); rc != 0) return rc;
  if (lpath.size() >= static_cast<std::size_t>(size)) return fail(KQ_SYS_EOTHER);
  std::memcpy(out, lpath.c_str(), lpath.size() + 1);
  return 0;
}

KQ_EXPORT int32_t SYS_file_error(void) { return last_error(); }

KQ_EXPORT void SYS_mem_zsetb(void* word, int32_t k, int32_t value, int32_t size) {
  if (word == nullptr || size < 1 || size > 4 || k < 0 || k >= 8 * size) return;
  uint32_t w = 0;
  std::memcpy(&w, word, static_cast<std::size_t>(size));
  const uint32_t bit = 1u << (8 * size - 1 - k);
  w = value ? (w | bit) : (w & ~bit);
  std::memcpy(word, &w, static_cast<std::size_t>(size));
}

KQ_EXPORT void kq_os_close_all(void) {
  for (auto& f : files()) {
    if (f.fp != nullptr) std::fclose(f.fp);
    f.fp = nullptr;
  }
  for (auto& w : work_files())
    if (w.fd >= 0) ::close(w.fd);
  work_files().clear();
}

KQ_EXPORT int32_t kq_os_open_count(void) {
  int32_t n = 0;
  for (const auto& f : files()) n += f.fp != nullptr;
  return n;
}

KQ_EXPORT int32_t kq_os_write_new(const char* path, const void* data, int32_t length) {
  if (injected("kq_os_write_new", KQ_SYS_ENOSPC)) return last_error();
  if (path == nullptr || length < 0 || (length > 0 && data == nullptr)) return fail(KQ_SYS_EOTHER);
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(from_errno(errno));
  const auto* p = static_cast<const unsigned char*>(data);
  int32_t done = 0;
  int err = 0;
  while (done < length && err == 0) {
    const ssize_t n = ::write(fd, p + done, static_cast<size_t>(length - done));
    if (n > 0) done += static_cast<int32_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else err = n < 0 ? errno : EIO;
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(path);
    return fail(from_errno(err));
  }
  return 0;
}

KQ_EXPORT int32_t kq_os_read_whole(const char* path, int32_t max, unsigned char** data, int32_t* length) {
  if (data != nullptr) *data = nullptr;
  if (length != nullptr) *length = 0;
  if (injected("kq_os_read_whole", KQ_SYS_EIO)) return last_error();
  if (path == nullptr || data == nullptr || length == nullptr || max < 0) return fail(KQ_SYS_EOTHER);
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(from_errno(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max) {
    ::close(fd);
    return fail(KQ_SYS_EOTHER);
  }
  const auto size = static_cast<int32_t>(st.st_size);
  auto* buf = static_cast<unsigned char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
  if (buf == nullptr) {
    ::close(fd);
    return fail(KQ_SYS_EOTHER);
  }
  int32_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buf + done, static_cast<size_t>(size - done));
    if (n > 0) done += static_cast<int32_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  ::close(fd);
  if (done != size) {
    std::free(buf);
    return fail(KQ_SYS_EIO);
  }
  *data = buf;
  *length = size;
  return 0;
}
