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
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dm/dm_internal.h"
#include "platform/dm/dm_server.h"

namespace kqdm::admin {

namespace fs = std::filesystem;

namespace {

// Holds the headings and fixed part up to byte 2224 and then 58 column entries of 24 bytes: 2224 +
// 58 x 24 = 3616. That is why the format command refuses more than 58 codes.
constexpr std::size_t kFormatBytes = 3616;  // a table format record

// The version set on the last line has to agree with the one upgrade_schema ends on. Column order
// matters too: copy_rows moves rows by position, so a column added here goes where the upgrade's
// ALTER TABLE would put it, after the existing ones.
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
CREATE TABLE parts_libraries(seq INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE, record BLOB NOT NULL);
CREATE TABLE catalogue_parts(library BLOB NOT NULL, seq INTEGER NOT NULL, kind INTEGER NOT NULL,
  level INTEGER NOT NULL, record BLOB NOT NULL, PRIMARY KEY(library, seq));
CREATE TABLE bom_formats(seq INTEGER PRIMARY KEY, record BLOB NOT NULL);
INSERT INTO config VALUES('passmode', '1'), ('workvol', '1'), ('sysvol', '1');
PRAGMA user_version = 4;
)SQL";

// The tables only a server's store holds: the drawing images (the embedded store keeps
// them as files of the volume folders).
constexpr const char* kServerTables =
    "CREATE TABLE drawing_images(vol_no INTEGER NOT NULL, file BLOB NOT NULL, bytes BLOB NOT NULL,"
    " PRIMARY KEY(vol_no, file))";

// Gives -1 for a character that is no hex digit; callers test for that before they combine two
// digits into a byte.
int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns false so that a caller can report and leave in one statement. Functions with an int32_t
// result write "return fail(...), 1", where the comma operator drops the false and gives 1. A null
// message is allowed.
bool fail(std::string* message, const std::string& text) {
  if (message) *message = text;
  return false;
}

// Gives 0 when the name is unknown. The table's CHECK keeps volume numbers within 1 to 254, so 0
// cannot be mistaken for a real one.
int32_t volume_no(Db* db, const std::string& name) {
  Stmt q(db, "SELECT vol_no FROM volumes WHERE name = ?");
  q.blob(1, name);
  return q.row() ? static_cast<int32_t>(q.col_int(0)) : 0;
}

// The word * is stored as a zero-length name rather than NULL, because the grp and usr columns it
// goes into are NOT NULL and part of their tables' primary keys.
std::string all_or(const std::string& w) { return w == "*" ? std::string() : w; }

// For statements that return no row: SQLITE_ROW counts as a failure here. The drawing command's
// INSERT ... RETURNING therefore checks its own step instead of using this.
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
  // A NUL byte is refused because the system calls take the path as a C string and would stop at
  // it, using another folder than the one stored.
  if (stored.empty() || stored.find('\0') != std::string::npos) return false;
  fs::path p(stored);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Looks at whole path components, so "a/../b" is refused while a folder named "a..b" passes.
  for (const fs::path& part : p)
    if (part == "..") return false;
  return true;
}

// Creates a drawing's file in its volume folder: never through a link at its name and
// never truncating what is there (a regular file of that name, left by an earlier store
// or built by a process starting at the same moment, is kept as it stands).
bool create_drawing_file(const std::string& root, const std::string& folder, int64_t id, std::string* message) {
  // The folder must exist by now, since inside_root resolves real paths and gives false for one
  // that is not there. The volume command makes it.
  if (!inside_root(root, folder)) return fail(message, "drawing: the volume folder lies outside the product folder");
  const std::string name = drawing_file(folder, id);
  // O_EXCL with O_CREAT makes the open fail if anything has the name, a dangling link included, so
  // existing content is never opened for writing.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (fd < 0) {
    struct stat st {};
    // lstat looks at the name itself and not at a link's target, so a link to a regular file does
    // not pass as an existing drawing file.
    if (errno == EEXIST && ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    return fail(message, "drawing: cannot create " + name + ": " + std::strerror(errno));
  }
  const std::string text = "KQ drawing " + std::to_string(id) + "\n";
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // A write error may be reported as late as close, so its result counts as well. On any failure
  // the file is unlinked; a partial one left behind would be accepted as it stands by the EEXIST
  // branch of the next run.
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(name.c_str());
    return fail(message, "drawing: cannot write " + name);
  }
  return true;
}

// Little-endian words of the parts records (the host's order; the catalogue reader
// turns kind and level big-endian as it hands them out).
void put_word(std::string& r, std::size_t at, int32_t v) { std::memcpy(r.data() + at, &v, 4); }
// Cuts the text at width but pads nothing: the rest of the field keeps what the caller filled it
// with, blanks or NULs. The caller also sees to it that at + width lies inside the record.
void put_text(std::string& r, std::size_t at, const std::string& t, std::size_t width) {
  std::memcpy(r.data() + at, t.data(), std::min(t.size(), width));
}
// The whole word has to be a decimal number. An empty word needs its own test because strtol then
// stops at once on the terminating NUL, which looks like a complete parse. *v is left alone on
// failure.
bool parse_int(const std::string& t, int32_t* v) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) return false;
  *v = static_cast<int32_t>(n);
  return true;
}

// The parts rows: a library (784-byte record: name 8, text 40 at byte 8, group 4 at 48,
// user 6 at 52, the description fields' count at 60 and fields START:LENGTH:TITLE of
// 32 bytes from 64), a catalogue part of a library (340-byte record: kind, level 1,
// the drawing id 40 at 12, part number 16 at 52, sub number 4 at 68, description 256 at
// 72; "-" leaves DRAWING, DESCRIPTION or SUB out, KEY gives the drawing id's bytes in hex) and a table format (3616 bytes: headings, name 22 at 150, column count at 2216,
// columns code, width 10, alignment 1 at 2224 + 24 x i). Values out of range are refused.
bool parts_command(Db* db, const std::vector<std::string>& w, std::string* message) {
  // command() sends just library, catalogue and format here, so what is neither of the first two
  // is handled as format at the end without another test.
  const std::string& c = w[0];
  if (c == "library") {
    if (w.size() < 4) return fail(message, "library: too few words");
    if (w[1].empty() || w[1].size() > 8 || w[2].empty() || w[2].size() > 4 || w[3].empty() || w[3].size() > 6)
      return fail(message, "library: NAME is 1-8 bytes, GROUP 1-4, USER 1-6");
    std::string r(784, '\0');
    // Blanks for name and text, bytes 0 to 47. The group and user get theirs below (48 to 57),
    // bytes 58 and 59 stay NUL, and the field count follows at 60.
    std::memset(r.data(), ' ', 48);
    put_text(r, 0, w[1], 8);
    if (w.size() > 4) put_text(r, 8, w[4], 40);
    std::memset(r.data() + 48, ' ', 10);
    put_text(r, 48, w[2], 4);
    put_text(r, 52, w[3], 6);
    int32_t fields = 0;
    // Fields begin at word 5, so a library with fields has to give its text as word 4 first. The
    // loop counts fields along with the words.
    for (std::size_t i = 5; i < w.size(); ++i, ++fields) {
      // When there is no first colon b becomes npos too, so the one test of b below covers both
      // missing colons. The title is everything after the second colon and may hold colons itself.
      const std::size_t a = w[i].find(':'), b = a == std::string::npos ? a : w[i].find(':', a + 1);
      int32_t start = 0, length = 0;
      // The count is tested before anything is written, so the last field starts at 64 + 32 x 19 =
      // 672 and ends within the record. Positions count from 1: 250:7:X ends at byte 256 and
      // passes, 250:8:X would end at 257 and is refused.
      if (fields == 20 || b == std::string::npos || !parse_int(w[i].substr(0, a), &start) ||
          !parse_int(w[i].substr(a + 1, b - a - 1), &length) || start < 1 || length < 1 || start + length - 1 > 256)
        return fail(message, "library: a field is START:LENGTH:TITLE inside the 256-byte description (at most 20)");
      const std::size_t at = 64 + 32 * static_cast<std::size_t>(fields);
      put_word(r, at, start);
      put_word(r, at + 4, length);
      // The field's own number, counted from 1 and two bytes wide; the two bytes after it stay NUL
      // before the title at offset 12.
      const int16_t number = static_cast<int16_t>(fields + 1);
      std::memcpy(r.data() + at + 8, &number, 2);
      std::memset(r.data() + at + 12, ' ', 20);
      put_text(r, at + 12, w[i].substr(b + 1), 20);
    }
    put_word(r, 60, fields);
    // The name is UNIQUE in the table, so a second library of the same name fails in done(). The
    // table numbers seq by itself.
    Stmt s(db, "INSERT INTO parts_libraries(name, record) VALUES(?, ?)");
    s.blob(1, w[1]).blob(2, r);
    return done(s, message, "library");
  }
  if (c == "catalogue") {
    int32_t kind = 0;
    if (w.size() < 4) return fail(message, "catalogue: too few words");
    if (!parse_int(w[3], &kind) || (kind != 11 && kind != 21))
      return fail(message, "catalogue: KIND is 11 (a global part) or 21 (a global parametric part)");
    if (w[2].empty() || w[2].size() > 16) return fail(message, "catalogue: NUMBER is 1-16 bytes");
    // catalogue_parts has no foreign key to parts_libraries, so this query is what keeps a part
    // from being filed under a library that does not exist.
    Stmt known(db, "SELECT 1 FROM parts_libraries WHERE name = ?");
    known.blob(1, w[1]);
    if (!known.row()) return fail(message, "catalogue: no library " + w[1]);
    if (w.size() > 8) return fail(message, "catalogue: too many words");
    if (w.size() > 6 && (w[6].empty() || w[6].size() > 4))
      return fail(message, "catalogue: SUB is 1-4 bytes (- leaves it blank)");
    // Two digits make one byte, so 80 digits fill the 40-byte drawing id; 4B51 becomes the bytes
    // 4B and 51 at 12 and 13. With every digit checked here, the conversion below never meets
    // hexval's -1.
    if (w.size() > 7 && (w[7].size() % 2 != 0 || w[7].size() > 80 ||
                         !std::all_of(w[7].begin(), w[7].end(), [](char x) { return hexval(x) >= 0; })))
      return fail(message, "catalogue: KEY is up to 40 bytes as pairs of hex digits");
    std::string r(340, '\0');
    put_word(r, 0, kind);
    put_word(r, 8, 1);
    // Goes in before KEY. A KEY shorter than 40 bytes overwrites only the front of the field, and
    // what DRAWING put behind it stays.
    if (w.size() > 4 && w[4] != "-") put_text(r, 12, w[4], 40);
    // Number and sub number are one blank-padded run of 20 bytes (52 to 71), while the drawing id
    // and the description are padded with NULs.
    std::memset(r.data() + 52, ' ', 20);
    put_text(r, 52, w[2], 16);
    if (w.size() > 5 && w[5] != "-") put_text(r, 72, w[5], 256);
    if (w.size() > 6 && w[6] != "-") put_text(r, 68, w[6], 4);
    // KEY: the drawing id's 40 bytes as given (a tagged entry's bytes), in place of DRAWING.
    for (std::size_t i = 0; w.size() > 7 && i < w[7].size(); i += 2)
      r[12 + i / 2] = static_cast<char>(hexval(w[7][i]) * 16 + hexval(w[7][i + 1]));
    // Each library counts its own parts: the first gets seq 1, the next the highest seq plus 1.
    // The kind and level columns repeat the record's words at 0 and 8, so a change to one has to
    // be made to the other.
    Stmt s(db,
           "INSERT INTO catalogue_parts(library, seq, kind, level, record) VALUES(?1,"
           " (SELECT coalesce(max(seq), 0) + 1 FROM catalogue_parts WHERE library = ?1), ?2, 1, ?3)");
    s.blob(1, w[1]).integer(2, kind).blob(3, r);
    return done(s, message, "catalogue");
  }
  // format NAME CODE...
  if (w.size() < 3 || w[1].size() > 22 || w.size() - 2 > 58)
    return fail(message, "format: NAME (at most 22 bytes) and 1-58 column codes");
  std::string r(kFormatBytes, '\0');
  put_text(r, 0, "No.", 50);
  put_text(r, 50, "Part id", 50);
  put_text(r, 100, "Quantity", 50);
  put_text(r, 150, w[1], 22);
  // Twenty headings of 50 bytes from 212 to 1211. The bytes between them and the column count at
  // 2216 stay NUL.
  for (int i = 0; i < 20; ++i) put_text(r, 212 + 50 * static_cast<std::size_t>(i), "Field " + std::to_string(i + 1), 50);
  const int32_t n = static_cast<int32_t>(w.size() - 2);
  put_word(r, 2216, n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t code = 0;
    if (!parse_int(w[static_cast<std::size_t>(i) + 2], &code)) return fail(message, "format: a column code is a number");
    // Entry i starts at 2224 + 24 x i: the code in the first 4 bytes, the width as an 8-byte
    // double at +8 and the alignment at +16. The gaps at +4 and +20 stay zero.
    const std::size_t at = 2224 + 24 * static_cast<std::size_t>(i);
    const double width = 10;
    put_word(r, at, code);
    std::memcpy(r.data() + at + 8, &width, 8);
    put_word(r, at + 16, 1);
  }
  Stmt s(db, "INSERT INTO bom_formats(record) VALUES(?)");
  s.blob(1, r);
  return done(s, message, "format");
}

// Runs one command inside the transaction or savepoint its caller has opened. On false the rows
// written so far are still there and the caller has to roll them back. Folders and files made on
// disk are not undone by that, which is why making them again has to be harmless.
bool command(Db* db, const std::string& root, const std::vector<std::string>& w, std::string* message) {
  if (w.empty()) return true;
  const std::string& c = w[0];
  // The count includes the command word itself: need(3) means the command and two words after it.
  auto need = [&](size_t n) { return w.size() >= n ? true : fail(message, c + ": too few words"); };
  if (c == "config") {
    if (!need(3)) return false;
    // Replaces, because the schema has already put in rows for some of the keys.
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
    // A word that is no number gives 0, which the table's CHECK on vol_no refuses like any other
    // number outside 1 to 254.
    s.integer(1, std::atoi(w[1].c_str())).blob(2, w[2]).blob(3, w[3]).blob(4, w[4]);
    if (!done(s, message, "volume")) return false;
    std::error_code ec;
    const std::string folder = volume_path(root, w[4]);
    // Nothing is made outside: the part that exists is checked first. A relative root
    // such as "." normalises away, so a walk that runs out of parents checks the root.
    fs::path existing = folder;
    // Climbs to the nearest folder that exists. With root /srv/kq and only /srv/kq/a present,
    // /srv/kq/a/b/c ends at /srv/kq/a, and that is what gets checked. inside_root cannot judge the
    // full path yet, as it fails on one that does not exist.
    while (!fs::exists(existing, ec)) {
      if (!existing.has_parent_path()) {
        existing = root.empty() ? fs::path(".") : fs::path(root);
        break;
      }
      existing = existing.parent_path();
    }
    if (!inside_root(root, existing.string()))
      return fail(message, "volume: the folder " + w[4] + " leads out of the product folder");
    // The error code is not read here: if the folder could not be made, the check that follows
    // fails, since it needs an existing folder. It also resolves the finished path again, links
    // included.
    fs::create_directories(folder, ec);
    if (!inside_root(root, folder))
      return fail(message, "volume: the folder " + w[4] + " leads out of the product folder");
    return true;
  }
  // Looked up ahead for the commands whose first argument is a volume name. The volume command is
  // handled above because its first argument is a number, and grant looks its volume up again from
  // word 2.
  int32_t vol = w.size() > 1 ? volume_no(db, w[1]) : 0;
  // Call it after need(): it names w[1] in its message, and that word is known to exist only once
  // the count has been checked.
  auto need_vol = [&]() { return vol != 0 ? true : fail(message, c + ": no volume " + w[1]); };
  if (c == "group") {
    if (!need(3) || !need_vol()) return false;
    // The foreign keys set the order of a description: volume, then group, then owner, then
    // drawing. They hold because both callers switch enforcement on first.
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
    // Words from 3 on are pairs of width and code, numbered from 1 in the order given. A ninth
    // pair is refused by the CHECK on seq and a width outside 1 to 50 by the CHECK on width.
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
    // The user id is upper-cased here and in grant alike; without that a grant's foreign key would
    // not find the account.
    s.blob(1, upper_sjis(w[1])).text(2, w[2]).integer(3, master ? 1 : 0);
    // Without a login the column is NULL and not empty: os_login is UNIQUE, and many NULLs may
    // stand side by side where a second empty text would be refused.
    if (os.empty()) s.null(4);
    else s.text(4, upper_sjis(os));
    return done(s, message, "account");
  }
  if (c == "grant") {
    if (!need(6)) return false;
    // The first argument here is the user, so the volume looked up above from word 1 is replaced
    // by that of word 2.
    vol = volume_no(db, w[2]);
    if (vol == 0) return fail(message, "grant: no volume " + w[2]);
    // A second grant for the same user, volume, group and owner replaces the earlier rights; it
    // does not add to them.
    Stmt s(db, "INSERT OR REPLACE INTO privileges VALUES(?, ?, ?, ?, ?)");
    s.blob(1, upper_sjis(w[1])).integer(2, vol).blob(3, all_or(w[3])).blob(4, all_or(w[4]))
        .integer(5, std::atoi(w[5].c_str()));
    return done(s, message, "grant");
  }
  if (c == "drawing") {
    if (!need(5) || !need_vol()) return false;
    IDM_PNFIELDS f{};
    if (!load_fields_db(db, vol, w[2], &f)) return fail(message, state().damage);
    std::string fixed;
    if (!new_name_free(w[4])) return fail(message, "drawing: a drawing's name may not hold * or ?");
    // The name is stored in the fixed form of this volume and group's fields. The table's UNIQUE
    // compares those bytes, so names that differ just in case count as the same drawing.
    if (!fixed_name(upper_sjis(w[4]), f, &fixed)) return fail(message, "drawing: name does not fit the fields");
    int protect = 1, prot = 0;
    std::string pw;
    // The options may come in any order; of several protection words the last one holds, and
    // without one the drawing is RW (1).
    for (size_t i = 5; i < w.size(); ++i) {
      if (w[i] == "RO") protect = 3;
      else if (w[i] == "LK") protect = 4;
      else if (w[i] == "RW") protect = 1;
      else if (w[i] == "protected") prot = 1;
      else if (w[i].rfind("password=", 0) == 0) pw = w[i].substr(9);
    }
    // RETURNING hands back the number the table has just given, which the file's name is made
    // from. The row therefore has to come before the file.
    Stmt s(db,
           "INSERT INTO drawings(vol_no, grp, usr, name, protect, pw_hash, protected, stored) "
           "VALUES(?,?,?,?,?,?,?,?) RETURNING dwg_id");
    s.integer(1, vol).blob(2, w[2]).blob(3, w[3]).blob(4, fixed).integer(5, protect).integer(7, prot);
    s.integer(8, today_code());
    if (pw.empty()) s.null(6);
    else s.text(6, pw);
    // Success is SQLITE_ROW here, the returned id, and not SQLITE_DONE as in done().
    if (const int rc = s.step(); rc != SQLITE_ROW) return fail(message, std::string("drawing: ") + sqlite3_errstr(rc));
    const int64_t id = s.col_int(0);
    Stmt p(db, "SELECT path FROM volumes WHERE vol_no = ?");
    p.integer(1, vol);
    if (!p.row()) return fail(message, "drawing: no volume folder");
    // Comes last, so that a file that cannot be made fails the whole command and the caller takes
    // the drawing's row out again.
    return create_drawing_file(root, volume_path(root, p.col_blob(0)), id, message);
  }
  if (c == "fault") {
    if (!need(4) || !need_vol()) return false;
    Stmt s(db, "INSERT INTO device_faults(vol_no, name, code, remaining) VALUES(?, ?, ?, ?)");
    // Without a fifth word the count is 1. The code has to be one of the three the table's CHECK
    // lists.
    s.integer(1, vol).integer(3, std::atoi(w[3].c_str())).integer(4, w.size() > 4 ? std::atoi(w[4].c_str()) : 1);
    if (w[2] == "*") {
      s.null(2);
    } else {
      IDM_PNFIELDS f{};
      // Fields belong to a volume and group, and a fault names no group, so its name is put into
      // the default fields.
      default_fields(&f);
      std::string fixed;
      fixed_name(upper_sjis(w[2]), f, &fixed);
      s.blob(2, fixed);
    }
    return done(s, message, "fault");
  }
  if (c == "library" || c == "catalogue" || c == "format") return parts_command(db, w, message);
  return fail(message, "unknown command " + c);
}

}  // namespace

// Works on the text of the path alone: "." parts go, but links are not followed, so inside_root
// still has to check the result. An absolute stored path stays as it is, and an empty root leaves
// a relative one relative.
std::string volume_path(const std::string& root, const std::string& stored) {
  fs::path p(stored);
  if (p.is_relative() && !root.empty()) p = fs::path(root) / p;
  return p.lexically_normal().string();
}

// Both paths have to exist, because canonical follows the links and fails otherwise; a failure
// counts as outside. The root itself counts as inside.
bool inside_root(const std::string& root, const std::string& folder) {
  std::error_code e1, e2;
  fs::path r = fs::canonical(root.empty() ? fs::path(".") : fs::path(root), e1);
  fs::path f = fs::canonical(folder, e2);
  if (e1 || e2) return false;
  // Compares component by component, so /srv/kq2 is not taken to lie inside /srv/kq as a plain
  // text prefix test would have it. Inside means that the root's components ran out first.
  auto [ri, fi] = std::mismatch(r.begin(), r.end(), f.begin(), f.end());
  (void)fi;
  return ri == r.end();
}

// Pads the number to eight digits, so id 42 gives D00000042.DWG. A longer number just makes the
// name longer, and the buffer has room for the longest 64-bit one.
std::string drawing_file(const std::string& volume_folder, int64_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "D%08lld.DWG", static_cast<long long>(id));
  return (fs::path(volume_folder) / name).string();
}

// Unlike create_drawing_file this replaces what has the name: it removes the old entry and creates
// a fresh file, so a link there is itself removed and its target stays untouched. The caller owns
// the descriptor; -1 is failure.
int open_new_drawing_file(const std::string& path) {
  for (int attempt = 0;; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
    // Leaves with the descriptor, with an error other than an existing name, or when the name was
    // taken again after the one removal. The loop thus runs at most twice.
    if (fd >= 0 || errno != EEXIST || attempt == 1) return fd;
    struct stat st {};
    // A directory is never removed; it makes the call fail.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || ::unlink(path.c_str()) != 0) return -1;
  }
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
      // Both digits have to be there and be hex; otherwise the escape falls through and \x gives a
      // plain x. A two-byte Shift-JIS character whose second byte is 5C needs that byte escaped,
      // as \x5C or doubled.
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

// A server's store is set up by its own code; this script is for the embedded one. SQLite
// allocates the error text, so it is copied into message before it is freed.
int32_t create_schema(Db* db, std::string* message) {
  if (on_server(db)) return server::create_schema(db, message);
  char* err = nullptr;
  if (sqlite3_exec(db->lite, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
    if (message) *message = err ? err : "schema";
    sqlite3_free(err);
    return 1;
  }
  return 0;
}

// kSchema brings its config rows and its version line along with the tables, so a user of this
// list gets more than CREATE statements.
std::vector<const char*> table_definitions() {
  return {kSchema, kAplDataTable, kOsDrawingsTable, kDrawingNamesTable, kCatalogueJournalTable, kCatalogueIndexes,
          kServerTables};
}

// Takes embedded stores of an older version only. SQLITE_MISMATCH says that there is no way up
// from here: a version below 1, one already current or newer, or a server's store.
int32_t upgrade_schema(Db* db, int version) {
  if (version < 1 || version >= kSchemaVersion || on_server(db)) return SQLITE_MISMATCH;
  // Each step takes the store one version on; all of them in one transaction.
  std::string steps = "BEGIN IMMEDIATE;";
  // The tests are not exclusive: a store at version 1 runs through all three blocks, one at
  // version 3 just through the last.
  if (version < 2)
    steps +=
        "CREATE TABLE IF NOT EXISTS drawing_rows(b INTEGER NOT NULL, c INTEGER NOT NULL,"
        " d INTEGER NOT NULL, vol_no INTEGER NOT NULL DEFAULT 0, file BLOB,"
        " filings INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(b, c, d));";
  // Added columns go to the end of the table, in the same order as in kSchema, so an upgraded
  // store and a new one give SELECT * the same columns.
  if (version < 3)
    steps +=
        "ALTER TABLE drawings ADD COLUMN stored INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE drawings ADD COLUMN note BLOB;";
  if (version < 4)
    steps +=
        "CREATE TABLE parts_libraries(seq INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE, record BLOB NOT NULL);"
        "CREATE TABLE catalogue_parts(library BLOB NOT NULL, seq INTEGER NOT NULL, kind INTEGER NOT NULL,"
        " level INTEGER NOT NULL, record BLOB NOT NULL, PRIMARY KEY(library, seq));"
        "CREATE TABLE bom_formats(seq INTEGER PRIMARY KEY, record BLOB NOT NULL);";
  steps += "PRAGMA user_version = 4;COMMIT;";
  int rc = sqlite3_exec(db->lite, steps.c_str(), nullptr, nullptr, nullptr);
  // sqlite3_exec stops at the first statement that fails and leaves the transaction open, so it is
  // closed here. The result keeps the first error, not that of the ROLLBACK.
  if (rc != SQLITE_OK) sqlite3_exec(db->lite, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

namespace {
// The tables of a store in the order their references need, with the column of each
// that numbers its rows (the server's identity column), if any.
struct CopiedTable {
  const char* name;
  // Null for a table whose rows are not numbered by an identity column; copy_store then leaves out
  // the setval step.
  const char* numbered;
};
// A table comes after those it refers to: volumes, groups, owners and then drawings, and accounts
// before privileges. drawing_images is not listed because copy_images fills it from files.
constexpr CopiedTable kCopied[] = {
    {"config", nullptr},          {"volumes", "vol_no"},           {"groups", nullptr},
    {"owners", nullptr},          {"name_fields", nullptr},        {"accounts", nullptr},
    {"privileges", nullptr},      {"drawings", "dwg_id"},          {"device_faults", "seq"},
    {"drawing_rows", nullptr},    {"parts_libraries", "seq"},      {"catalogue_parts", nullptr},
    {"bom_formats", "seq"},       {"apl_data", nullptr},           {"os_drawings", "n"},
    {"drawing_names", "n"},       {"catalogue_journal", nullptr},
};

// Copies by column position, so both stores need the same columns in the same order. Runs inside
// copy_store's transaction and leaves the rollback to it.
bool copy_rows(Db* from, Db* to, const char* table, std::string* message) {
  sqlite3_stmt* q = nullptr;
  const std::string select = std::string("SELECT * FROM ") + table;
  if (sqlite3_prepare_v2(from->lite, select.c_str(), -1, &q, nullptr) != SQLITE_OK) {
    sqlite3_finalize(q);
    return true;  // a table the embedded store never made: nothing to copy
  }
  const int n = sqlite3_column_count(q);
  // The schema puts rows into config by itself, so there the source's values replace them; in the
  // other tables an existing key is an error.
  std::string insert = std::string(std::string_view(table) == "config" ? "INSERT OR REPLACE INTO " : "INSERT INTO ") + table + " VALUES(";
  for (int i = 0; i < n; ++i) insert += i ? ", ?" : "?";
  insert += ")";
  Stmt w(to, insert.c_str());
  bool ok = w.ok();
  int rc = SQLITE_ROW;
  while (ok && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) {
      // Binds each value by the type it is stored with, so that a BLOB name does not arrive as
      // text. Columns count from 0 and parameters from 1.
      switch (sqlite3_column_type(q, i)) {
        case SQLITE_INTEGER: w.integer(i + 1, sqlite3_column_int64(q, i)); break;
        case SQLITE_NULL: w.null(i + 1); break;
        case SQLITE_BLOB: {
          const void* b = sqlite3_column_blob(q, i);
          // SQLite gives a null pointer for a zero-length BLOB. It is bound as an empty one, since
          // a NULL would be refused by NOT NULL columns such as grp.
          w.blob(i + 1, std::string_view(static_cast<const char*>(b ? b : ""), static_cast<size_t>(sqlite3_column_bytes(q, i))));
          break;
        }
        default: {
          // The text is fetched before its length, as sqlite3_column_bytes then counts the bytes
          // of that same form.
          const unsigned char* t = sqlite3_column_text(q, i);
          w.text(i + 1, std::string_view(reinterpret_cast<const char*>(t ? t : reinterpret_cast<const unsigned char*>("")),
                                         static_cast<size_t>(sqlite3_column_bytes(q, i))));
        }
      }
    }
    w.reset();
    ok = w.step() == SQLITE_DONE;
  }
  // The loop has to have ended on SQLITE_DONE. Any other code means that reading broke off, and a
  // table copied in part must not be committed.
  if (ok && rc != SQLITE_DONE) ok = false;
  sqlite3_finalize(q);
  if (!ok) return fail(message, std::string("migrate: the rows of ") + table + " could not be copied");
  return true;
}

// The files of the filed drawings (ROOT/volumeN, as the host keeps them) as the
// server's images.
bool copy_images(Db* from, Db* to, const std::string& root, std::string* message) {
  // Rows without a file name have no image and are passed over.
  Stmt q(from, "SELECT vol_no, file FROM drawing_rows WHERE file IS NOT NULL AND length(file) > 0");
  Stmt w(to, "INSERT INTO drawing_images(vol_no, file, bytes) VALUES(?, ?, ?)");
  while (q.row()) {
    const int64_t vol = q.col_int(0);
    const std::string file = q.col_blob(1);
    // The name becomes part of a path below, so it may hold no slash that would lead to a file
    // outside the volume's folder.
    if (file.find('/') != std::string::npos || file.rfind("dwg-", 0) != 0)
      return fail(message, "migrate: drawing_rows names a file the filing never makes: " + file);
    const fs::path at = fs::path(root) / ("volume" + std::to_string(vol)) / file;
    std::ifstream in(at, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) return fail(message, "migrate: cannot read " + at.string() + " (nothing was copied)");
    w.reset();
    w.integer(1, vol).blob(2, file).blob(3, bytes.str());
    if (w.step() != SQLITE_DONE) return fail(message, "migrate: the image " + file + " could not be stored");
  }
  return true;
}
}  // namespace

// Everything goes into one transaction on the target, so a failure at any table or image leaves
// the server's store as it was. The source is only read.
int32_t copy_store(Db* from, Db* to, const std::string& root, std::string* message) {
  if (exec(to, "BEGIN") != SQLITE_OK) return fail(message, "migrate: the server refused the transaction"), 1;
  bool ok = true;
  {
    // Looks at volumes, accounts and drawings. config is left out because a store that has just
    // been set up already holds rows there.
    Stmt e(to, "SELECT (SELECT count(*) FROM volumes) + (SELECT count(*) FROM accounts) + (SELECT count(*) FROM drawings)");
    if (!e.row() || e.col_int(0) != 0) ok = fail(message, "migrate: the server's store is not empty");
  }
  for (const CopiedTable& t : kCopied)
    if (ok) ok = copy_rows(from, to, t.name, message);
  if (ok) ok = copy_images(from, to, root, message);
  for (const CopiedTable& t : kCopied) {
    if (!ok || t.numbered == nullptr) continue;
    // Copied rows bring their own numbers, which does not move the server's sequence. With false
    // as third argument setval makes the given value the next one handed out: after a highest
    // dwg_id of 41 a new drawing gets 42, and an empty table starts at 1.
    const std::string sql = std::string("SELECT setval(pg_get_serial_sequence('") + t.name + "', '" + t.numbered +
                            "'), (SELECT coalesce(max(" + t.numbered + "), 0) + 1 FROM " + t.name + "), false)";
    Stmt q(to, sql.c_str());
    if (q.step() != SQLITE_ROW) ok = fail(message, std::string("migrate: the numbers of ") + t.name + " could not be set");
  }
  if (!ok) {
    exec(to, "ROLLBACK");
    return 1;
  }
  if (exec(to, "COMMIT") != SQLITE_OK) return fail(message, "migrate: the server refused the commit"), 1;
  return 0;
}

// Reports the first bad row it finds and changes nothing. The limits are those of the schema's
// CHECKs, so a change to them belongs in both places.
int32_t check_rows(Db* db, std::string* message) {
  {
    Stmt v(db, "SELECT vol_no FROM volumes WHERE vol_no NOT BETWEEN 1 AND 254 LIMIT 1");
    if (v.row())
      return fail(message, "the store is damaged: volumes holds volume number " + std::to_string(v.col_int(0))), 1;
  }
  Stmt f(db, "SELECT vol_no, grp, seq, width FROM name_fields WHERE width NOT BETWEEN 1 AND 50 LIMIT 1");
  if (f.row())
    return fail(message, "the store is damaged: name_fields of volume " + std::to_string(f.col_int(0)) + " group \"" +
                             f.col_blob(1) + "\" field " + std::to_string(f.col_int(2)) + " has width " +
                             std::to_string(f.col_int(3))),
           1;
  return 0;
}

// Callable with or without an open transaction: the savepoint nests in one and otherwise starts
// its own.
int32_t run_command(Db* db, const std::string& root, const std::vector<std::string>& words,
                    std::string* message) {
  exec(db, "PRAGMA foreign_keys=ON");
  // One command is all or nothing: a row whose folder or file could not be made goes.
  if (exec(db, "SAVEPOINT command") != SQLITE_OK) return fail(message, "store busy"), 1;
  if (!command(db, root, words, message)) {
    // ROLLBACK TO undoes the work but leaves the savepoint itself open; the RELEASE that follows
    // removes it.
    exec(db, "ROLLBACK TO command");
    exec(db, "RELEASE command");
    return 1;
  }
  // As the outermost savepoint this is the commit, so it can fail and its result counts.
  return exec(db, "RELEASE command") == SQLITE_OK ? 0 : 1;
}

// Loads the whole description or none of it: the first failing line rolls back the rows of the
// lines before it. Folders and drawing files already made stay on disk, and a later load accepts
// them.
int32_t load_description(Db* db, const std::string& root, const std::string& text, std::string* message) {
  exec(db, "PRAGMA foreign_keys=ON");
  // IMMEDIATE takes the write lock at the start, so another writer shows up here and not halfway
  // through the lines.
  if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return fail(message, "store busy"), 1;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank lines and # lines are counted too, so the number in the message is the line's place in
    // the text.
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
