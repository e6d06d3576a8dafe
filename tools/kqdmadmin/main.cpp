// kqdmadmin: the administration command of the drawing-manager store.
//
//   kqdmadmin hash                      reads a password line, prints its salted hash
//   kqdmadmin ROOT init [--empty]       creates ROOT/kqdm.db, from ROOT/dm/example.kqdm
//                                       unless --empty
//   kqdmadmin ROOT load FILE            runs the commands of a description file
//   kqdmadmin ROOT account ID [master] [os=LOGIN]
//                                       adds an account; its password is read from stdin
//   kqdmadmin ROOT show                 lists volumes, owners, drawings, libraries, the
//                                       pending parts registrations and accounts
//   kqdmadmin ROOT recover STAMP        resolves the parts registration a dead process
//                                       left pending (any host)
//   kqdmadmin ROOT migrate [FILE]       copies the embedded store (ROOT/kqdm.db, or FILE)
//                                       into the server KQSERVER names
//   kqdmadmin ROOT WORDS...             one description command (volume, group, owner,
//                                       fields, grant, drawing, fault, config, library,
//                                       catalogue, format)
// A store of an older version is brought up to date first (as the drawing manager
// does when it opens one).
// The store is ROOT/kqdm.db, or the file KQ_DM_DATABASE names, or, when the product
// folder's KQSERVER value is a postgresql:// URI, the server it names.
#include <sqlite3.h>
#include <string.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dm/dm_admin.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/dm_server.h"
#include "platform/dm/parts_libraries.h"
#include "tools/common/cli.h"

namespace fs = std::filesystem;
using namespace kqdm;

namespace {

constexpr const char* kUsage =
    "usage: kqdmadmin hash\n"
    "       kqdmadmin ROOT init [--empty]\n"
    "       kqdmadmin ROOT load FILE\n"
    "       kqdmadmin ROOT account ID [master] [os=LOGIN]   (password on stdin)\n"
    "       kqdmadmin ROOT show\n"
    "       kqdmadmin ROOT recover STAMP   (a dead process's pending parts registration)\n"
    "       kqdmadmin ROOT migrate [FILE]  (the embedded store into the server KQSERVER names)\n"
    "       kqdmadmin ROOT volume|group|owner|fields|grant|drawing|fault|config|library|catalogue|format WORDS...\n"
    "       kqdmadmin --help | --version\n"
    "\n"
    "Administers the drawing-manager store ROOT/kqdm.db (or the file $KQ_DM_DATABASE names,\n"
    "or the PostgreSQL server that ROOT's KQSERVER value names as a postgresql:// URI):\n"
    "creates it from ROOT/dm/example.kqdm, runs description commands, adds accounts, lists\n"
    "what it holds. hash reads a password line and prints its salted hash. A store of an\n"
    "older version is brought up to date first.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The log-on record holds a password of at most this many bytes.
constexpr std::size_t kPasswordMax = sizeof(IDM_LOGON{}.password) - 1;

// Reads one password line from standard input into out (upper-cased, as the log-on
// compares it). An empty password, one longer than the log-on can type or one holding a
// NUL byte is refused with a message: an account is never made with a password nobody
// can give.
bool read_password(std::string* out) {
  std::string pw;
  int c;
  bool nul = false;
  while ((c = std::getchar()) != EOF) {
    if (c == '\n') break;
    if (c == 0) nul = true;
    if (pw.size() <= kPasswordMax + 1) pw += static_cast<char>(c);
  }
  if (!pw.empty() && pw.back() == '\r') pw.pop_back();
  const char* why = nullptr;
  if (nul) why = "the password holds a NUL byte";
  else if (pw.empty()) why = "no password given on standard input";
  else if (pw.size() > kPasswordMax) why = "the password is longer than 8 bytes, more than the log-on takes";
  if (!why) *out = upper_sjis(pw);
  explicit_bzero(pw.data(), pw.size());
  if (why) std::fprintf(stderr, "kqdmadmin: %s\n", why);
  return why == nullptr;
}

std::string db_path(const std::string& root) {
  if (const char* p = std::getenv("KQ_DM_DATABASE"); p && *p) return p;
  return (fs::path(root) / "kqdm.db").string();
}

std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c >= 0x7F) {
      char b[5];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int show(Db* db) {
  Stmt v(db, "SELECT vol_no, name, device, path FROM volumes ORDER BY vol_no");
  while (v.row())
    std::printf("volume %lld %s %s %s\n", static_cast<long long>(v.col_int(0)), printable(v.col_blob(1)).c_str(),
                printable(v.col_blob(2)).c_str(), printable(v.col_blob(3)).c_str());
  Stmt o(db, "SELECT v.name, o.grp, o.usr FROM owners o JOIN volumes v USING(vol_no) ORDER BY 1, 2, 3");
  while (o.row())
    std::printf("owner %s %s %s\n", printable(o.col_blob(0)).c_str(), printable(o.col_blob(1)).c_str(),
                printable(o.col_blob(2)).c_str());
  Stmt d(db,
         "SELECT v.name, d.grp, d.usr, d.name, d.protect, d.pw_hash IS NOT NULL, d.protected, d.dwg_id "
         "FROM drawings d JOIN volumes v USING(vol_no) ORDER BY 1, 2, 3, 4");
  while (d.row()) {
    int64_t p = d.col_int(4);
    std::printf("drawing %s %s %s \"%s\" %s%s%s #%lld\n", printable(d.col_blob(0)).c_str(),
                printable(d.col_blob(1)).c_str(), printable(d.col_blob(2)).c_str(), printable(d.col_blob(3)).c_str(),
                p == 3 ? "RO" : p == 4 ? "LK" : "RW", d.col_int(5) ? " password" : "", d.col_int(6) ? " protected" : "",
                static_cast<long long>(d.col_int(7)));
  }
  Stmt l(db,
         "SELECT name, (SELECT count(*) FROM catalogue_parts WHERE library = name) FROM parts_libraries ORDER BY seq");
  while (l.row())
    std::printf("library %s %lld parts\n", printable(l.col_blob(0)).c_str(), static_cast<long long>(l.col_int(1)));
  // The parts registrations pending in the catalogue's journal (made by the first one).
  Stmt j(db, dialect(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'catalogue_journal'",
                     "SELECT 1"));
  if (j.row() && j.col_int(0) != 0) {
    Stmt r(db, "SELECT stamp, library, drawing, host, pid, filed, restored FROM catalogue_journal ORDER BY stamp");
    while (r.row()) {
      const std::string drawing = r.col_blob(2);
      std::printf("registration %s library %s drawing %s host %s pid %lld %s\n", printable(r.col_blob(0)).c_str(),
                  printable(r.col_blob(1)).c_str(), printable(drawing.substr(0, strnlen(drawing.c_str(), drawing.size()))).c_str(),
                  printable(r.col_blob(3)).c_str(), static_cast<long long>(r.col_int(4)),
                  r.col_int(5) == 0 ? "pending" : r.col_int(6) != 0 ? "filed, restored" : "filed");
    }
  }
  Stmt f(db, "SELECT seq, substr(record, 151, 22) FROM bom_formats ORDER BY seq");
  while (f.row()) {
    const std::string name = f.col_blob(1);
    std::printf("format %lld %s\n", static_cast<long long>(f.col_int(0)), printable(name.substr(0, strnlen(name.c_str(), name.size()))).c_str());
  }
  Stmt a(db, "SELECT user_id, is_master, os_login FROM accounts ORDER BY 1");
  while (a.row()) {
    const bool os = !a.col_null(2);
    std::printf("account %s%s%s%s\n", printable(a.col_blob(0)).c_str(), a.col_int(1) ? " master" : "",
                os ? " os=" : "", os ? a.col_text(2).c_str() : "");
  }
  return 0;
}


// The embedded store at path, brought up to date when it is of an older version; null
// (with a message) when it cannot be used.
Db* open_embedded(const std::string& path) {
  sqlite3* lite = nullptr;
  if (sqlite3_open_v2(path.c_str(), &lite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "kqdmadmin: cannot open %s\n", path.c_str());
    sqlite3_close(lite);
    return nullptr;
  }
  Db* db = wrap(lite);
  sqlite3_busy_timeout(lite, 5000);
  int version = 0, read = SQLITE_OK;
  {
    Stmt v(db, "PRAGMA user_version");
    read = v.step();
    version = read == SQLITE_ROW ? static_cast<int>(v.col_int(0)) : 0;
  }
  // A store another process holds locked past the busy timeout is locked, not of another
  // version; one whose files cannot be read says what SQLite met.
  const auto locked = [](int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; };
  int upgraded = SQLITE_OK;
  if (read == SQLITE_ROW && version != admin::kSchemaVersion) upgraded = admin::upgrade_schema(db, version);
  if (read != SQLITE_ROW || upgraded != SQLITE_OK) {
    const int rc = read != SQLITE_ROW ? read : upgraded;
    if (locked(rc) || locked(sqlite3_extended_errcode(lite)))
      std::fprintf(stderr, "kqdmadmin: %s is locked by another process; try again when it has ended\n",
                   path.c_str());
    else if (read != SQLITE_ROW && (read & 0xFF) != SQLITE_NOTADB && (read & 0xFF) != SQLITE_CORRUPT)
      std::fprintf(stderr, "kqdmadmin: %s cannot be read: %s\n", path.c_str(), sqlite3_errmsg(lite));
    else
      std::fprintf(stderr, "kqdmadmin: %s is not a store of version 1 to %d\n", path.c_str(), admin::kSchemaVersion);
    close_db(db);
    return nullptr;
  }
  return db;
}

// What uri_of answers for a KQSERVER value that names no usable server.
const char* const kBadUri = "\n";

// The server ROOT's KQSERVER names ("" for the embedded store; kBadUri, with a message,
// for a value that is neither).
std::string uri_of(const std::string& root) {
  if (const char* p = std::getenv("KQ_DM_DATABASE"); p && *p) return {};
  const std::string value = server::kqserver_value(root);
  std::string why;
  switch (server::classify(value, &why)) {
    case server::Choice::kEmbedded: return {};
    case server::Choice::kServer: return value;
    case server::Choice::kMalformed: break;
  }
  std::fprintf(stderr, "kqdmadmin: %s\n", why.c_str());
  return kBadUri;
}

// A connection to the server; null with a message.
Db* connect_server(const std::string& uri) {
  Db* db = nullptr;
  std::string why;
  if (server::connect(uri, &db, &why) != 0) {
    std::fprintf(stderr, "kqdmadmin: %s: %s\n", server::shown_uri(uri).c_str(), why.c_str());
    return nullptr;
  }
  return db;
}

// The server's store, of this schema version; null with a message.
Db* open_server(const std::string& uri) {
  Db* db = connect_server(uri);
  if (db == nullptr) return nullptr;
  const int version = server::schema_version(db);
  if (version == admin::kSchemaVersion) return db;
  if (version < 0)
    std::fprintf(stderr, "kqdmadmin: %s holds no drawing-manager store (kqdmadmin ROOT init)\n", server::shown_uri(uri).c_str());
  else
    std::fprintf(stderr, "kqdmadmin: %s holds a store of schema version %d, not %d\n", server::shown_uri(uri).c_str(), version,
                 admin::kSchemaVersion);
  close_db(db);
  return nullptr;
}

// Builds the store on a server that holds none: the tables, then (unless empty) the
// bundled description, all or nothing.
int init_server(const std::string& uri, const std::string& root, bool empty) {
  std::string text, message;
  if (!empty) {
    std::ifstream in(fs::path(root) / "dm" / "example.kqdm", std::ios::binary);
    if (!in) return std::fprintf(stderr, "kqdmadmin: no %s/dm/example.kqdm\n", root.c_str()), 1;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  Db* db = connect_server(uri);
  if (db == nullptr) return 1;
  int rc = 0;
  if (server::schema_version(db) >= 0) {
    message = server::shown_uri(uri) + " already holds a store";
    rc = 1;
  }
  if (rc == 0) rc = admin::create_schema(db, &message);
  if (rc == 0 && !text.empty()) rc = admin::load_description(db, root, text, &message);
  close_db(db);
  if (rc != 0) std::fprintf(stderr, "kqdmadmin: %s\n", message.c_str());
  return rc == 0 ? 0 : 1;
}

// Copies every row of the embedded store at path into the server, in one transaction:
// the drawing files of the volume folders become the server's images. The server must
// hold no store, or an empty one of this version.
int migrate(const std::string& uri, const std::string& root, const std::string& path) {
  Db* from = open_embedded(path);
  if (from == nullptr) return 1;
  Db* to = connect_server(uri);
  std::string message;
  int rc = to == nullptr ? 1 : 0;
  if (rc == 0 && server::schema_version(to) < 0) rc = admin::create_schema(to, &message);
  if (rc == 0 && server::schema_version(to) != admin::kSchemaVersion) {
    message = server::shown_uri(uri) + " holds a store of another schema version";
    rc = 1;
  }
  if (rc == 0) rc = admin::copy_store(from, to, root, &message);
  close_db(from);
  close_db(to);
  if (rc != 0 && !message.empty()) std::fprintf(stderr, "kqdmadmin: %s\n", message.c_str());
  return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (int rc = kqcli::standard_options(argc, argv, "kqdmadmin", kUsage, {}, kqcli::Scan::kFirst); rc >= 0)
    return rc;
  if (argc == 2 && std::string(argv[1]) == "hash") {
    std::string pw;
    if (!read_password(&pw)) return 1;
    std::string h = hash_password(pw);
    explicit_bzero(pw.data(), pw.size());
    if (h.empty()) return 1;
    std::printf("%s\n", h.c_str());
    return 0;
  }
  if (argc < 3) return usage();
  std::string root = argv[1], cmd = argv[2];
  std::string path = db_path(root);
  std::string message;
  const std::string uri = uri_of(root);
  if (uri == kBadUri) return 1;
  if (!uri.empty() && cmd == "init") return init_server(uri, root, argc > 3 && std::string(argv[3]) == "--empty");
  if (cmd == "init") {
    std::string text;
    if (!(argc > 3 && std::string(argv[3]) == "--empty")) {
      std::ifstream in(fs::path(root) / "dm" / "example.kqdm", std::ios::binary);
      if (!in) return std::fprintf(stderr, "kqdmadmin: no %s/dm/example.kqdm\n", root.c_str()), 1;
      std::stringstream ss;
      ss << in.rdbuf();
      text = ss.str();
    }
    if (fs::exists(path)) return std::fprintf(stderr, "kqdmadmin: %s exists\n", path.c_str()), 1;
    if (create_store(path, root, text, &message) != 0)
      return std::fprintf(stderr, "kqdmadmin: %s\n", message.c_str()), 1;
    return 0;
  }
  if (cmd == "migrate") {
    if (uri.empty()) return std::fprintf(stderr, "kqdmadmin: %s names no server (KQSERVER)\n", root.c_str()), 1;
    return migrate(uri, root, argc > 3 ? argv[3] : path);
  }
  Db* db = uri.empty() ? open_embedded(path) : open_server(uri);
  if (db == nullptr) return 1;
  if (admin::check_rows(db, &message) != 0) {
    std::fprintf(stderr, "kqdmadmin: %s\n", message.c_str());
    close_db(db);
    return 1;
  }
  int rc = 0;
  if (cmd == "show") {
    rc = show(db);
  } else if (cmd == "recover" && argc == 4) {
    // Forward as the commit when the drawing was filed, else back as the cancel.
    state().db = db;
    rc = kq_par_recover(argv[3]);
    state().db = nullptr;
    if (rc == 1) message = "no pending registration of that stamp";
    else if (rc == 2) message = "the stamp's process is still running";
    else if (rc != 0) message = "the store refused the recovery";
  } else if (cmd == "load" && argc == 4) {
    std::ifstream in(argv[3], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    rc = in ? admin::load_description(db, root, ss.str(), &message) : 1;
  } else {
    std::vector<std::string> words;
    for (int i = 2; i < argc; ++i) words.push_back(argv[i]);
    if (cmd == "account") {
      if (words.size() < 2) return usage();
      std::string pw;
      if (!read_password(&pw)) {
        close_db(db);
        return 1;
      }
      std::string h = hash_password(pw);
      explicit_bzero(pw.data(), pw.size());
      if (h.empty()) {
        close_db(db);
        return 1;
      }
      words.insert(words.begin() + 2, h);
    }
    std::string line;  // re-split so that \xHH escapes work on the command line too
    for (const std::string& w : words) line += w + " ";
    rc = admin::run_command(db, root, admin::split_words(line), &message);
  }
  close_db(db);
  if (rc != 0) std::fprintf(stderr, "kqdmadmin: %s\n", message.empty() ? "failed" : message.c_str());
  return rc == 0 ? 0 : 1;
}
