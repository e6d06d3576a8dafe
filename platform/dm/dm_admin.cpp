// Drawing manager stand-in: setting a store up.
//
// A store is described by plain lines of commands (the bundled example store is such a
// file, share/dm/example.kqdm); the same commands are what kqdmadmin takes on its
// command line. Names are stored as BLOBs of Shift-JIS bytes; a drawing name is given in
// its comma form and stored in the fixed-field form of the volume's name fields.
// Passwords arrive already hashed: the description never holds a clear password.
#include "platform/dm/dm_admin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dm/dm_internal.h"

namespace kqdm::admin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = R"SQL(
CREATE TABLE config(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE volumes(vol_no INTEGER PRIMARY KEY CHECK(vol_no BETWEEN 1 AND 254),
  name BLOB NOT NULL UNIQUE CHECK(length(name) BETWEEN 1 AND 4),
  device BLOB NOT NULL, path BLOB NOT NULL);
CREATE TABLE groups(vol_no INTEGER NOT NULL REFERENCES volumes(vol_no),
  grp BLOB NOT NULL CHECK(length(grp) BETWEEN 1 AND 4), PRIMARY KEY(vol_no, grp));
CREATE TABLE owners(vol_no INTEGER NOT NULL, grp BLOB NOT NULL,
  usr BLOB NOT NULL CHECK(length(usr) BETWEEN 1 AND 6), PRIMARY KEY(vol_no, grp, usr),
  FOREIGN KEY(vol_no, grp) REFERENCES groups(vol_no, grp));
CREATE TABLE name_fields(vol_no INTEGER NOT NULL, grp BLOB NOT NULL, seq INTEGER NOT NULL
  CHECK(seq BETWEEN 1 AND 8), width INTEGER NOT NULL CHECK(width BETWEEN 1 AND 50),
  code TEXT NOT NULL, PRIMARY KEY(vol_no, grp, seq));
CREATE TABLE drawings(dwg_id INTEGER PRIMARY KEY, vol_no INTEGER NOT NULL, grp BLOB NOT NULL,
  usr BLOB NOT NULL, name BLOB NOT NULL CHECK(length(name) BETWEEN 1 AND 50),
  protect INTEGER NOT NULL DEFAULT 1 CHECK(protect IN (1, 3, 4)),
  pw_hash TEXT, protected INTEGER NOT NULL DEFAULT 0,
  stored INTEGER NOT NULL DEFAULT 0, note BLOB,
  UNIQUE(vol_no, grp, usr, name),
  FOREIGN KEY(vol_no, grp, usr) REFERENCES owners(vol_no, grp, usr));
CREATE TABLE accounts(user_id BLOB PRIMARY KEY CHECK(length(user_id) BETWEEN 1 AND 8),
  pw_hash TEXT NOT NULL, priv_mode INTEGER NOT NULL DEFAULT 1,
  is_master INTEGER NOT NULL DEFAULT 0, os_login TEXT UNIQUE);
CREATE TABLE privileges(user_id BLOB NOT NULL REFERENCES accounts(user_id) ON DELETE CASCADE,
  vol_no INTEGER NOT NULL, grp BLOB NOT NULL, usr BLOB NOT NULL, rights INTEGER NOT NULL,
  PRIMARY KEY(user_id, vol_no, grp, usr));
CREATE TABLE device_faults(seq INTEGER PRIMARY KEY, vol_no INTEGER NOT NULL, name BLOB,
  code INTEGER NOT NULL CHECK(code IN (108, 120, 121)), remaining INTEGER NOT NULL DEFAULT 1);
CREATE TABLE drawing_rows(b INTEGER NOT NULL, c INTEGER NOT NULL, d INTEGER NOT NULL,
  vol_no INTEGER NOT NULL DEFAULT 0, file BLOB, filings INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(b, c, d));
INSERT INTO config VALUES('passmode', '1'), ('workvol', '1'), ('sysvol', '1');
PRAGMA user_version = 3;
)SQL";

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool fail(std::string* message, const std::string& text) {
  if (message) *message = text;
  return false;
}

int32_t volume_no(sqlite3* db, const std::string& name) {
  Stmt q(db, "SELECT vol_no FROM volumes WHERE name = ?");
  q.blob(1, name);
  return q.row() ? static_cast<int32_t>(q.col_int(0)) : 0;
}

std::string all_or(const std::string& w) { return w == "*" ? std::string() : w; }

bool done(Stmt& s, std::string* message, const char* what) {
  int rc = s.step();
  if (rc == SQLITE_DONE) return true;
  return fail(message, std::string(what) + ": " + sqlite3_errstr(rc));
}

// A volume name becomes a drive and a folder name of the product: it may not hold a
// path separator, a drive colon or a blank, nor be "." or "..".
bool plain_volume_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\: \t") == std::string::npos;
}

// A volume folder as stored: relative to the product root, with no ".." in it.
bool plain_relative(const std::string& stored) {
  if (stored.empty() || stored.find('\0') != std::string::npos) return false;
  fs::path p(stored);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const fs::path& part : p)
    if (part == "..") return false;
  return true;
}

// Creates a drawing's file in its volume folder: never through a link at its name and
// never truncating what is there (a regular file of that name, left by an earlier store
// or built by a process starting at the same moment, is kept as it stands).
bool create_drawing_file(const std::string& root, const std::string& folder, int64_t id, std::string* message) {
  if (!inside_root(root, folder)) return fail(message, "drawing: the volume folder lies outside the product folder");
  const std::string name = drawing_file(folder, id);
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (fd < 0) {
    struct stat st {};
    if (errno == EEXIST && ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    return fail(message, "drawing: cannot create " + name + ": " + std::strerror(errno));
  }
  const std::string text = "KQ drawing " + std::to_string(id) + "\n";
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(name.c_str());
    return fail(message, "drawing: cannot write " + name);
  }
  return true;
}

bool command(sqlite3* db, const std::string& root, const std::vector<std::string>& w, std::string* message) {
  if (w.empty()) return true;
  const std::string& c = w[0];
  auto need = [&](size_t n) { return w.size() >= n ? true : fail(message, c + ": too few words"); };
  if (c == "config") {
    if (!need(3)) return false;
    Stmt s(db, "INSERT OR REPLACE INTO config VALUES(?, ?)");
    s.text(1, w[1]).text(2, w[2]);
    return done(s, message, "config");
  }
  if (c == "volume") {
    if (!need(5)) return false;
    if (!plain_volume_name(w[2])) return fail(message, "volume: the name " + w[2] + " cannot be a drive name");
    if (!plain_relative(w[4]))
      return fail(message, "volume: the folder " + w[4] + " is not a folder inside the product folder");
    Stmt s(db, "INSERT INTO volumes VALUES(?, ?, ?, ?)");
    s.integer(1, std::atoi(w[1].c_str())).blob(2, w[2]).blob(3, w[3]).blob(4, w[4]);
    if (!done(s, message, "volume")) return false;
    std::error_code ec;
    const std::string folder = volume_path(root, w[4]);
    fs::path existing = folder;  // nothing is made outside: the part that exists is checked first
    while (!existing.empty() && !fs::exists(existing, ec) && existing.has_parent_path()) existing = existing.parent_path();
    if (!inside_root(root, existing.string()))
      return fail(message, "volume: the folder " + w[4] + " leads out of the product folder");
    fs::create_directories(folder, ec);
    if (!inside_root(root, folder))
      return fail(message, "volume: the folder " + w[4] + " leads out of the product folder");
    return true;
  }
  int32_t vol = w.size() > 1 ? volume_no(db, w[1]) : 0;
  auto need_vol = [&]() { return vol != 0 ? true : fail(message, c + ": no volume " + w[1]); };
  if (c == "group") {
    if (!need(3) || !need_vol()) return false;
    Stmt s(db, "INSERT INTO groups VALUES(?, ?)");
    s.integer(1, vol).blob(2, w[2]);
    return done(s, message, "group");
  }
  if (c == "owner") {
    if (!need(4) || !need_vol()) return false;
    Stmt s(db, "INSERT INTO owners VALUES(?, ?, ?)");
    s.integer(1, vol).blob(2, w[2]).blob(3, w[3]);
    return done(s, message, "owner");
  }
  if (c == "fields") {
    if (!need(5) || !need_vol()) return false;
    for (size_t i = 3, seq = 1; i + 1 < w.size(); i += 2, ++seq) {
      Stmt s(db, "INSERT OR REPLACE INTO name_fields VALUES(?, ?, ?, ?, ?)");
      s.integer(1, vol).blob(2, all_or(w[2])).integer(3, static_cast<int64_t>(seq))
          .integer(4, std::atoi(w[i].c_str())).text(5, w[i + 1]);
      if (!done(s, message, "fields")) return false;
    }
    return true;
  }
  if (c == "account") {
    if (!need(3)) return false;
    // Only a salted hash is a password: an account without one is never made.
    if (w[2].size() < 4 || w[2][0] != '$') return fail(message, "account: no password hash given");
    bool master = false;
    std::string os;
    for (size_t i = 3; i < w.size(); ++i) {
      if (w[i] == "master") master = true;
      else if (w[i].rfind("os=", 0) == 0) os = w[i].substr(3);
    }
    Stmt s(db, "INSERT INTO accounts(user_id, pw_hash, is_master, os_login) VALUES(?, ?, ?, ?)");
    s.blob(1, upper_sjis(w[1])).text(2, w[2]).integer(3, master ? 1 : 0);
    if (os.empty()) sqlite3_bind_null(s.s, 4);
    else s.text(4, upper_sjis(os));
    return done(s, message, "account");
  }
  if (c == "grant") {
    if (!need(6)) return false;
    vol = volume_no(db, w[2]);
    if (vol == 0) return fail(message, "grant: no volume " + w[2]);
    Stmt s(db, "INSERT OR REPLACE INTO privileges VALUES(?, ?, ?, ?, ?)");
    s.blob(1, upper_sjis(w[1])).integer(2, vol).blob(3, all_or(w[3])).blob(4, all_or(w[4]))
        .integer(5, std::atoi(w[5].c_str()));
    return done(s, message, "grant");
  }
  if (c == "drawing") {
    if (!need(5) || !need_vol()) return false;
    IDM_PNFIELDS f{};
    load_fields_db(db, vol, w[2], &f);
    std::string fixed;
    if (!fixed_name(upper_sjis(w[4]), f, &fixed)) return fail(message, "drawing: name does not fit the fields");
    int protect = 1, prot = 0;
    std::string pw;
    for (size_t i = 5; i < w.size(); ++i) {
      if (w[i] == "RO") protect = 3;
      else if (w[i] == "LK") protect = 4;
      else if (w[i] == "RW") protect = 1;
      else if (w[i] == "protected") prot = 1;
      else if (w[i].rfind("password=", 0) == 0) pw = w[i].substr(9);
    }
    Stmt s(db,
           "INSERT INTO drawings(vol_no, grp, usr, name, protect, pw_hash, protected, stored) "
           "VALUES(?,?,?,?,?,?,?,?)");
    s.integer(1, vol).blob(2, w[2]).blob(3, w[3]).blob(4, fixed).integer(5, protect).integer(7, prot);
    s.integer(8, today_code());
    if (pw.empty()) sqlite3_bind_null(s.s, 6);
    else s.text(6, pw);
    if (!done(s, message, "drawing")) return false;
    int64_t id = sqlite3_last_insert_rowid(db);
    Stmt p(db, "SELECT path FROM volumes WHERE vol_no = ?");
    p.integer(1, vol);
    if (!p.row()) return fail(message, "drawing: no volume folder");
    return create_drawing_file(root, volume_path(root, p.col_blob(0)), id, message);
  }
  if (c == "fault") {
    if (!need(4) || !need_vol()) return false;
    Stmt s(db, "INSERT INTO device_faults(vol_no, name, code, remaining) VALUES(?, ?, ?, ?)");
    s.integer(1, vol).integer(3, std::atoi(w[3].c_str())).integer(4, w.size() > 4 ? std::atoi(w[4].c_str()) : 1);
    if (w[2] == "*") {
      sqlite3_bind_null(s.s, 2);
    } else {
      IDM_PNFIELDS f{};
      default_fields(&f);
      std::string fixed;
      fixed_name(upper_sjis(w[2]), f, &fixed);
      s.blob(2, fixed);
    }
    return done(s, message, "fault");
  }
  return fail(message, "unknown command " + c);
}

}  // namespace

std::string volume_path(const std::string& root, const std::string& stored) {
  fs::path p(stored);
  if (p.is_relative() && !root.empty()) p = fs::path(root) / p;
  return p.lexically_normal().string();
}

bool inside_root(const std::string& root, const std::string& folder) {
  std::error_code e1, e2;
  fs::path r = fs::canonical(root.empty() ? fs::path(".") : fs::path(root), e1);
  fs::path f = fs::canonical(folder, e2);
  if (e1 || e2) return false;
  auto [ri, fi] = std::mismatch(r.begin(), r.end(), f.begin(), f.end());
  (void)fi;
  return ri == r.end();
}

std::string drawing_file(const std::string& volume_folder, int64_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "D%08lld.DWG", static_cast<long long>(id));
  return (fs::path(volume_folder) / name).string();
}

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  bool in = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char ch = line[i];
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      if (in) words.push_back(cur);
      cur.clear();
      in = false;
      continue;
    }
    in = true;
    if (ch == '\\' && i + 1 < line.size()) {
      if (line[i + 1] == 'x' && i + 3 < line.size() && hexval(line[i + 2]) >= 0 && hexval(line[i + 3]) >= 0) {
        cur += static_cast<char>(hexval(line[i + 2]) * 16 + hexval(line[i + 3]));
        i += 3;
        continue;
      }
      cur += line[++i];
      continue;
    }
    cur += ch;
  }
  if (in) words.push_back(cur);
  return words;
}

int32_t create_schema(sqlite3* db, std::string* message) {
  char* err = nullptr;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
    if (message) *message = err ? err : "schema";
    sqlite3_free(err);
    return 1;
  }
  return 0;
}

int32_t upgrade_schema(sqlite3* db, int version) {
  if (version < 1 || version >= kSchemaVersion) return SQLITE_MISMATCH;
  // Each step takes the store one version on; all of them in one transaction.
  std::string steps = "BEGIN IMMEDIATE;";
  if (version < 2)
    steps +=
        "CREATE TABLE IF NOT EXISTS drawing_rows(b INTEGER NOT NULL, c INTEGER NOT NULL,"
        " d INTEGER NOT NULL, vol_no INTEGER NOT NULL DEFAULT 0, file BLOB,"
        " filings INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(b, c, d));";
  if (version < 3)
    steps +=
        "ALTER TABLE drawings ADD COLUMN stored INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE drawings ADD COLUMN note BLOB;";
  steps += "PRAGMA user_version = 3;COMMIT;";
  int rc = sqlite3_exec(db, steps.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

int32_t run_command(sqlite3* db, const std::string& root, const std::vector<std::string>& words,
                    std::string* message) {
  exec(db, "PRAGMA foreign_keys=ON");
  // One command is all or nothing: a row whose folder or file could not be made goes.
  if (exec(db, "SAVEPOINT command") != SQLITE_OK) return fail(message, "store busy"), 1;
  if (!command(db, root, words, message)) {
    exec(db, "ROLLBACK TO command");
    exec(db, "RELEASE command");
    return 1;
  }
  return exec(db, "RELEASE command") == SQLITE_OK ? 0 : 1;
}

int32_t load_description(sqlite3* db, const std::string& root, const std::string& text, std::string* message) {
  exec(db, "PRAGMA foreign_keys=ON");
  if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return fail(message, "store busy"), 1;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string why;
    if (!command(db, root, split_words(line), &why)) {
      exec(db, "ROLLBACK");
      if (message) *message = "line " + std::to_string(n) + ": " + why;
      return 1;
    }
  }
  return exec(db, "COMMIT") == SQLITE_OK ? 0 : 1;
}

}  // namespace kqdm::admin
