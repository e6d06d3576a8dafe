// Drawing manager stand-in: drawings into one operating-system file and back.
//
// The file: the line "KQDOS\t1", then one record a drawing: the line
// "D\t<name in hex>\t<byte count>", the drawing file's bytes and a line end. Writing
// makes the whole new file exclusively in the folder of the path, as the hidden work
// file ".kqdos-XXXXXX" held locked while it is written (write mode 0 first
// copies an existing file of this kind, so the drawings are added to it; mode 1 starts
// empty) and renames it over the path only when every record went in, so a failure
// leaves the old file as it was. Reading takes each record into the destination's
// volume, group and user in its own transaction: the row and a drawing file made
// exclusively, committed only with the file whole. The log callback hears every drawing
// with its code (0 done). A work file nobody holds locked is what a killed run left: it
// is removed by the next run into that folder and, for the product folder and the
// folder of operating-system files, at the next start (sweep_work_files).
//
//   IDM_idm_dmndos_tofile, IDM_idm_dmndos_fromfile, IDM_idm_model_size, IDMINI_idm_cfinfo_cfgext_os,
//   IDM_idm_startup_os, IDM_idm_model_tofile, IDM_idm_model_fromfile, IDM_idm_store_compact
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dm/dm_admin.h"
#include "platform/dm/dm_internal.h"

namespace kqdm {
namespace {

constexpr const char* kMagic = "KQDOS\t1\n";
constexpr size_t kMaxDrawing = 256u << 20;  // a drawing file read into memory at most

bool read_whole(const std::string& path, std::string* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kMaxDrawing;
  out->clear();
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out->append(buf, static_cast<size_t>(n));
    if (out->size() > kMaxDrawing) ok = false;
  }
  ::close(fd);
  return ok;
}

bool write_all(int fd, const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

std::string hex(const std::string& s) {
  std::string out;
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X", c);
    out += b;
  }
  return out;
}

bool unhex(const std::string& s, std::string* out) {
  auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
  if (s.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    if (v(s[i]) < 0 || v(s[i + 1]) < 0) return false;
    out->push_back(static_cast<char>(v(s[i]) * 16 + v(s[i + 1])));
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The bytes of a listed drawing the account may list; 0 or a code.
int32_t drawing_bytes(const IDM_DWGREC* rec, std::string* out) {
  Db* db = state().db;
  const Volume* v = find_volume(rec->vol);
  if (!v) return kNoVolume;
  const std::string g = field_text(rec->group, 4), u = field_text(rec->user, 6), n = field_text(rec->name, 50);
  if (!(rights_on(db, current_account(), rec->vol, g, u) & kRightList)) return kPermission;
  Stmt q(db, "SELECT dwg_id FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?");
  q.integer(1, rec->vol).blob(2, g).blob(3, u).blob(4, n);
  if (!q.row()) return kNoDrawing;
  return read_whole(admin::drawing_file(v->path, q.col_int(0)), out) ? 0 : kIoError;
}

// One drawing taken in at the destination under the name a file gives, brought to the
// fixed-field form of the destination's name fields; 0 or a code (kBadName for a name
// the store never makes, kExists for a drawing there under that form). *stored gets the
// name in the store's form when it is one.
int32_t take_in(const IDM_DWGREC* dest, const std::string& given, const std::string& bytes, std::string* stored) {
  Db* db = state().db;
  const Volume* v = find_volume(dest->vol);
  if (!v) return kNoVolume;
  if (int32_t dev = probe_device(*v)) return dev;
  const std::string g = field_text(dest->group, 4), u = field_text(dest->user, 6);
  IDM_PNFIELDS fields{};
  if (!load_fields_db(db, dest->vol, g, &fields)) return kServerError;
  std::string name;
  if (given.find('\0') != std::string::npos || !taken_name(given, fields, &name)) return kBadName;
  *stored = name;
  if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return kServerError;
  int32_t code = 0;
  if (!(rights_on(db, current_account(), dest->vol, g, u) & kRightWrite)) code = kPermission;
  if (code == 0) {
    Stmt o(db, "SELECT 1 FROM owners WHERE vol_no = ? AND grp = ? AND usr = ?");
    o.integer(1, dest->vol).blob(2, g).blob(3, u);
    if (!o.row()) code = kNoUser;
  }
  if (code == 0) {
    Stmt e(db, "SELECT 1 FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?");
    e.integer(1, dest->vol).blob(2, g).blob(3, u).blob(4, name);
    if (e.row()) code = kExists;
  }
  std::string file;
  if (code == 0) {
    Stmt w(db, "INSERT INTO drawings(vol_no, grp, usr, name, stored) VALUES(?, ?, ?, ?, ?) RETURNING dwg_id");
    w.integer(1, dest->vol).blob(2, g).blob(3, u).blob(4, name).integer(5, today_code());
    if (w.step() != SQLITE_ROW) code = kServerError;
    else file = admin::drawing_file(v->path, w.col_int(0));
  }
  if (code == 0) {
    const int fd = admin::open_new_drawing_file(file);
    bool ok = fd >= 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
      if (fd >= 0) ::unlink(file.c_str());
      file.clear();
      code = kIoError;
    }
  }
  if (code == 0 && exec(db, "COMMIT") != SQLITE_OK) code = kServerError;
  if (code != 0) {
    exec(db, "ROLLBACK");
    if (!file.empty()) ::unlink(file.c_str());
  }
  return code;
}

}  // namespace

void sweep_work_files(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() != 13 || name.compare(0, 7, ".kqdos-") != 0) continue;
    if (!std::all_of(name.begin() + 7, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      continue;
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // Locked by nobody: the run that wrote it is gone (a running one holds its lock).
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace kqdm

using namespace kqdm;

KQ_EXPORT int32_t IDM_idm_dmndos_tofile(IDM_LIST* list, const char* path, int32_t mode, IDM_DOSLOG log) {
  if (!state().db) return set_error(state().initialised ? kNotConnected : kNotInitialised), 0;
  if (!list || !path || !*path || list->count < 0 || (list->count > 0 && !list->entries)) return set_error(kCancelled), 0;
  sweep_work_files(folder_of(path));
  std::string work = folder_of(path) + ".kqdos-XXXXXX";
  const int fd = ::mkostemp(work.data(), O_CLOEXEC);
  if (fd < 0) return set_error(kIoError), 0;
  ::flock(fd, LOCK_EX);  // held until the file is renamed into place or removed
  bool ok = true;
  std::string old;
  struct stat st {};
  if (mode == 0 && ::lstat(path, &st) == 0) {
    ok = read_whole(path, &old) && old.compare(0, std::strlen(kMagic), kMagic) == 0;
    if (ok) ok = write_all(fd, old);
  } else {
    ok = write_all(fd, kMagic);
  }
  const size_t es = list->kind == 2 ? 232 : 64;
  for (int32_t i = 0; ok && i < list->count; ++i) {
    const IDM_DWGREC* e = reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list->entries) + es * static_cast<size_t>(i));
    std::string bytes;
    int32_t code = drawing_bytes(e, &bytes);
    if (code == 0) {
      const std::string head = "D\t" + hex(field_text(e->name, 50)) + "\t" + std::to_string(bytes.size()) + "\n";
      if (!write_all(fd, head) || !write_all(fd, bytes) || !write_all(fd, "\n")) ok = false, code = kIoError;
    }
    if (log) log(e, code);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok || ::rename(work.c_str(), path) != 0) {
    ::unlink(work.c_str());
    return set_error(kIoError), 0;
  }
  return 1;
}

KQ_EXPORT int32_t IDM_idm_dmndos_fromfile(const char* path, const IDM_DWGREC* dest, IDM_DOSLOG log) {
  if (!state().db) return set_error(state().initialised ? kNotConnected : kNotInitialised), 0;
  std::string all;
  if (!path || !dest || !read_whole(path, &all) || all.compare(0, std::strlen(kMagic), kMagic) != 0)
    return set_error(kIoError), 0;
  size_t at = std::strlen(kMagic);
  bool whole = true;
  while (at < all.size()) {
    const size_t end = all.find('\n', at);
    if (end == std::string::npos || all.compare(at, 2, "D\t") != 0) {
      whole = false;
      break;
    }
    const std::string line = all.substr(at + 2, end - at - 2);
    const size_t tab = line.find('\t');
    std::string name;
    char* stop = nullptr;
    const unsigned long long n = tab == std::string::npos ? 0 : std::strtoull(line.c_str() + tab + 1, &stop, 10);
    if (tab == std::string::npos || !unhex(line.substr(0, tab), &name) || !stop || *stop != 0 ||
        n > all.size() - end - 1 || all.size() - end - 1 - n < 1 || all[end + 1 + n] != '\n') {
      whole = false;
      break;
    }
    const std::string bytes = all.substr(end + 1, n);
    // The log hears the drawing under the name the store keeps (the file's own name when
    // it is none the store makes).
    std::string stored = name;
    const int32_t code = take_in(dest, name, bytes, &stored);
    IDM_DWGREC rec = *dest;
    std::memset(rec.name, 0, sizeof rec.name);
    std::memcpy(rec.name, stored.data(), std::min(stored.size(), sizeof rec.name - 1));
    if (log) log(&rec, code);
    at = end + 1 + n + 1;
  }
  if (!whole) return set_error(kIoError), 0;
  return 1;
}

// The size in bytes of a drawing's file (the account must hold the list right); 0 or
// a code.
KQ_EXPORT int32_t IDM_idm_model_size(const IDM_DWGREC* rec, int64_t* bytes) {
  if (!rec || !bytes) return kCancelled;
  if (!state().db) return state().initialised ? kNotConnected : kNotInitialised;
  *bytes = 0;
  Db* db = state().db;
  StoreCall call;
  const Volume* v = find_volume(rec->vol);
  if (!v) return kNoVolume;
  const std::string g = field_text(rec->group, 4), u = field_text(rec->user, 6), n = field_text(rec->name, 50);
  if (!(rights_on(db, current_account(), rec->vol, g, u) & kRightList)) return kPermission;
  Stmt q(db, "SELECT dwg_id FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?");
  q.integer(1, rec->vol).blob(2, g).blob(3, u).blob(4, n);
  if (!q.row()) return call.failed() ? kServerError : kNoDrawing;
  struct stat st {};
  if (::lstat(admin::drawing_file(v->path, q.col_int(0)).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kIoError;
  *bytes = st.st_size;
  return 0;
}

// The operating-system file extension of drawings: config "osext", else "dwg".
KQ_EXPORT const char* IDMINI_idm_cfinfo_cfgext_os(void) {
  static char ext[8];
  std::memcpy(ext, "dwg", 4);
  if (!state().db) return ext;
  Stmt q(state().db, "SELECT value FROM config WHERE key = 'osext'");
  if (q.row()) {
    const std::string v = q.col_blob(0);
    if (!v.empty() && v.size() < sizeof ext && v.find('/') == std::string::npos) {
      std::memset(ext, 0, sizeof ext);
      std::memcpy(ext, v.data(), v.size());
    }
  }
  return ext;
}

// The folder of operating-system files: config "osfolder", else the product root.
KQ_EXPORT int32_t IDM_idm_startup_os(char* path) {
  if (!path) return 0;
  path[0] = 0;
  IDM_DEFAULTS d;
  std::string folder;
  if (IDMINI_idm_system_get_defaults(&d) && d.os_folder[0]) folder = d.os_folder;
  else folder = state().root;
  if (folder.empty() || folder.size() >= 1025) return 0;
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return 1;
}

// A drawing out to a new operating-system file (made exclusively, never through a
// link, synced); 0 or a code.
KQ_EXPORT int32_t IDM_idm_model_tofile(const IDM_DWGREC* rec, const char* path) {
  if (!rec || !path || !*path) return kCancelled;
  if (!state().db) return state().initialised ? kNotConnected : kNotInitialised;
  std::string bytes;
  StoreCall call;
  int32_t code = drawing_bytes(rec, &bytes);
  if (call.failed()) code = kServerError;
  if (code) return code;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? kExists : kIoError;
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(path);
    return kIoError;
  }
  return 0;
}

// An operating-system file (a plain file, not a link) in as the drawing dest names
// (volume, group, user and name); 0 or a code.
KQ_EXPORT int32_t IDM_idm_model_fromfile(const IDM_DWGREC* dest, const char* path) {
  if (!dest || !path) return kCancelled;
  if (!state().db) return state().initialised ? kNotConnected : kNotInitialised;
  std::string bytes;
  if (!read_whole(path, &bytes)) return kIoError;
  StoreCall call;
  std::string stored;
  const int32_t code = take_in(dest, field_text(dest->name, 50), bytes, &stored);
  return call.failed() ? kServerError : code;
}

// Compacts the store: its free pages are given back (VACUUM), outside any transaction.
// 0 or a code.
KQ_EXPORT int32_t IDM_idm_store_compact(void) {
  if (!state().db) return state().initialised ? kNotConnected : kNotInitialised;
  StoreCall call;
  const int32_t rc = exec(state().db, "VACUUM");
  return rc == SQLITE_OK && !call.failed() ? 0 : kServerError;
}
