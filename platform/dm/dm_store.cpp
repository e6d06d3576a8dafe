// Drawing manager stand-in: the store, the client and the volume table.
//
// IDMINI_idm_initial finds the product root (KQ_ROOT) and its database kqdm.db (or the
// file KQ_DM_DATABASE names). When the product folder has no database yet but holds the
// bundled description dm/example.kqdm, the database is built from it first, into a
// private file that is then linked into place, so two processes starting together never
// see a half-built store. The connection runs in WAL mode with a busy timeout, so batch
// runs and the front end may work on one store at once, and with synchronous=NORMAL: a
// commit is durable against a killed process (what the catalogue's journal and the
// filing's order rely on) and is not synced itself; an operating-system crash may lose
// the last transactions, never leaves the store inconsistent. The statements the
// catalogue runs on every call are prepared once per connection (Stmt::kept) and
// finalised when it closes.
//
// The volume table is read once per connection: volume numbers are 1-254 (one byte of
// the drawing record; 0 means "not in the table").
//
//   IDMINI_idm_initial, IDMINI_idm_system_get_defaults, IDM_idm_system_kqsocket, IDM_idm_idmerr_get_error,
//   IDM_idm_idmdebug_set, IDM_idm_idmerr_query_debug, IDM_idm_vvtbl_vvfind,
//   IDM_idm_vvtbl_vvname, IDMINI_idm_cfinfo_cfgwvol, CFU_init_chkdrv, CFU_init_GetSvol,
//   CFU_osut_getdrv
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "platform/dm/dm_admin.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/dm_server.h"

namespace kqdm {

namespace fs = std::filesystem;

State& state() {
  static State s;
  return s;
}

void set_error(int32_t code) { state().last_error = code; }

void note_sqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK: case SQLITE_ROW: case SQLITE_DONE: case SQLITE_BUSY: case SQLITE_LOCKED:
    case SQLITE_CONSTRAINT: case SQLITE_FULL: case SQLITE_NOMEM:
      return;
    default:
      if (state().store_rc == 0) state().store_rc = rc;
  }
}

void note_damage(const std::string& what) {
  if (state().store_rc == 0) state().store_rc = SQLITE_CORRUPT;
  state().damage = "the store is damaged: " + what;
}

namespace {
// The kept statements of the store's connection, by SQL text (nodes stay put, so the
// in-use flags a Stmt points at stay valid while others are added).
struct KeptStatement {
  sqlite3_stmt* s = nullptr;
  bool in_use = false;
};
// Never destroyed: a program that ends with the connection open (kqdmadmin) leaves the
// statements with the connection, both reachable.
std::unordered_map<std::string, KeptStatement>& kept_statements() {
  static auto* kept = new std::unordered_map<std::string, KeptStatement>;
  return *kept;
}

void finalize_kept() {
  for (auto& [sql, k] : kept_statements()) sqlite3_finalize(k.s);
  kept_statements().clear();
}
}  // namespace

Stmt::Stmt(Db* db, const char* sql) { prepare(db, sql); }
void Stmt::prepare(Db* db, const char* sql) {
  if (db == nullptr) return;
  if (db->server != nullptr) {
    auto q = std::make_unique<ServerStatement>();
    if (server::prepare(db, sql, q.get())) server_ = std::move(q);
    return;
  }
  if (db->lite) note_sqlite(sqlite3_prepare_v2(db->lite, sql, -1, &s, nullptr));
}
Stmt::Stmt(Db* db, const char* sql, Kept) {
  if (db == nullptr) return;
  if (db->server != nullptr || db->lite == nullptr) {  // the server keeps every statement
    prepare(db, sql);
    return;
  }
  if (db == state().db) {
    KeptStatement& k = kept_statements()[sql];
    if (k.s == nullptr) note_sqlite(sqlite3_prepare_v2(db->lite, sql, -1, &k.s, nullptr));
    if (k.s != nullptr && !k.in_use) {
      k.in_use = true;
      s = k.s;
      held_ = &k.in_use;
      return;
    }
  }
  note_sqlite(sqlite3_prepare_v2(db->lite, sql, -1, &s, nullptr));
}
Stmt::~Stmt() {
  if (held_ == nullptr) {
    sqlite3_finalize(s);
    return;
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  *held_ = false;
}

namespace {
void server_bind(ServerStatement* q, int i, std::string_view v, bool binary) {
  if (i < 1 || static_cast<size_t>(i) >= q->slots.size() || q->slots[static_cast<size_t>(i)] < 1) return;
  const size_t at = static_cast<size_t>(q->slots[static_cast<size_t>(i)] - 1);
  q->values[at].assign(v.data() != nullptr ? v.data() : "", v.size());
  q->set[at] = 1;
  q->is_null[at] = 0;
  q->binary[at] = binary ? 1 : 0;
}
}  // namespace

Stmt& Stmt::blob(int i, std::string_view v) {
  if (server_) return server_bind(server_.get(), i, v, true), *this;
  // an empty text is a zero-length blob, never NULL (which no comparison matches)
  sqlite3_bind_blob(s, i, v.data() != nullptr ? v.data() : "", static_cast<int>(v.size()), SQLITE_TRANSIENT);
  return *this;
}
Stmt& Stmt::integer(int i, int64_t v) {
  if (server_) return server_bind(server_.get(), i, std::to_string(v), false), *this;
  sqlite3_bind_int64(s, i, v);
  return *this;
}
Stmt& Stmt::text(int i, std::string_view v) {
  if (server_) return server_bind(server_.get(), i, v, true), *this;
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  return *this;
}
Stmt& Stmt::null(int i) {
  if (server_) {
    server_bind(server_.get(), i, {}, false);
    if (i >= 1 && static_cast<size_t>(i) < server_->slots.size() && server_->slots[static_cast<size_t>(i)] >= 1)
      server_->is_null[static_cast<size_t>(server_->slots[static_cast<size_t>(i)] - 1)] = 1;
    return *this;
  }
  sqlite3_bind_null(s, i);
  return *this;
}
int Stmt::step() {
  if (server_) return server::step(server_.get());
  if (!s) return SQLITE_MISUSE;
  int rc = sqlite3_step(s);
  note_sqlite(rc);
  return rc;
}
void Stmt::reset() {
  if (server_) {
    server_->ran = false;
    server_->done = false;
    return;
  }
  if (s) sqlite3_reset(s);
}
std::string Stmt::col_blob(int i) {
  if (server_) return server::column(server_.get(), i);
  const void* p = sqlite3_column_blob(s, i);
  int n = sqlite3_column_bytes(s, i);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}
int64_t Stmt::col_int(int i) {
  if (server_) return std::strtoll(server::column(server_.get(), i).c_str(), nullptr, 10);
  return sqlite3_column_int64(s, i);
}
bool Stmt::col_null(int i) {
  if (server_) return server::column_null(server_.get(), i);
  return sqlite3_column_type(s, i) == SQLITE_NULL;
}

int32_t exec(Db* db, const char* sql) {
  if (db != nullptr && db->server != nullptr) return server::exec(db, sql);
  int rc = sqlite3_exec(db ? db->lite : nullptr, sql, nullptr, nullptr, nullptr);
  if (db) note_sqlite(rc);
  return rc;
}

int32_t exec_kept(Db* db, const char* sql) {
  if (db != nullptr && db->server != nullptr) return server::exec(db, sql);
  Stmt q(db, sql, Stmt::kept);
  if (q.s == nullptr) return SQLITE_MISUSE;
  const int rc = q.step();
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

int64_t changes(Db* db) {
  if (db == nullptr) return 0;
  if (db->server != nullptr) return server::changes(db);
  return db->lite ? sqlite3_changes(db->lite) : 0;
}

int32_t StoreCall::failure_code() {
  const int rc = state().store_rc;
  if (rc == kServerGone) return kNotConnected;
  if (on_server(state().db) && (rc & 0xFF) == SQLITE_IOERR) return kIoError;
  return kServerError;
}

int32_t sqlite_to_code(int rc) {
  if (rc == kServerGone) return kNotConnected;
  switch (rc & 0xFF) {
    case SQLITE_OK: case SQLITE_DONE: case SQLITE_ROW: return 0;
    case SQLITE_FULL: return kNoSpace;
    case SQLITE_BUSY: case SQLITE_LOCKED: return kServerError;
    case SQLITE_NOMEM: return kMemory;
    case SQLITE_CONSTRAINT: return kExists;
    default: return kServerError;  // damaged, unreadable or read-only: the store's failure
  }
}

std::string resolve_db_path() {
  if (const char* p = std::getenv("KQ_DM_DATABASE"); p && *p) return p;
  if (const char* r = std::getenv("KQ_ROOT"); r && *r) return (fs::path(r) / "kqdm.db").string();
  return {};
}

namespace {
// An SQLite result that says a file could not be read or written (rights, room, links,
// the device), not that the store or its description is wrong.
bool file_failure(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_IOERR: case SQLITE_CANTOPEN: case SQLITE_READONLY: case SQLITE_FULL: case SQLITE_PERM:
      return true;
    default:
      return false;
  }
}
}  // namespace

Db* wrap(sqlite3* lite) {
  Db* db = new Db;
  db->lite = lite;
  return db;
}

void close_db(Db* db) {
  if (db == nullptr) return;
  if (db->server != nullptr) return server::disconnect(db);
  sqlite3_close(db->lite);
  delete db;
}

int32_t open_store(const std::string& path) {
  State& st = state();
  close_store();
  sqlite3* lite = nullptr;
  if (sqlite3_open_v2(path.c_str(), &lite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    st.open_failure = sqlite3_errmsg(lite);
    sqlite3_close(lite);
    return kIoError;  // the file is there (or was named) but cannot be opened
  }
  Db* db = wrap(lite);
  sqlite3_busy_timeout(lite, 5000);
  exec(db, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  bool store = false;
  int version = 0;
  int rc = SQLITE_OK;
  {
    Stmt v(db, "PRAGMA user_version");
    rc = v.step();
    version = rc == SQLITE_ROW ? static_cast<int>(v.col_int(0)) : 0;
  }  // the statement is finalised before the connection may close
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
    // Another process holds the store locked past the busy timeout: busy, not a
    // store of another kind.
    close_db(db);
    return kServerError;
  }
  if (rc != SQLITE_ROW && file_failure(sqlite3_extended_errcode(lite))) {
    // Its files cannot be read or written: a read-only or full folder, a link planted
    // at its -wal, -shm or -journal file (never followed), a failing device.
    st.open_failure = sqlite3_errmsg(lite);
    close_db(db);
    return kIoError;
  }
  store = version == admin::kSchemaVersion || (version >= 1 && version < admin::kSchemaVersion && admin::upgrade_schema(db, version) == SQLITE_OK);
  if (!store) {
    close_db(db);
    return kStoreUnusable;
  }
  return take_store(db, path);
}

int32_t take_store(Db* db, const std::string& where) {
  State& st = state();
  st.db = db;
  st.db_path = where;
  st.server = on_server(db) ? where : std::string();
  ++st.connection;
  if (!load_volumes()) {  // unreadable or damaged: the store's own failure
    const int32_t code = StoreCall::failure_code();
    close_store();
    return code;
  }
  return 0;
}

int32_t open_server_store(const std::string& uri) {
  State& st = state();
  close_store();
  Db* db = nullptr;
  if (const int32_t rc = server::connect(uri, &db, &st.open_failure); rc != 0) return rc;
  const int version = server::schema_version(db);
  if (version != admin::kSchemaVersion) {
    st.open_failure = version < 0 ? "the server holds no drawing-manager store (kqdmadmin ROOT init)"
                                  : "the server holds a store of schema version " + std::to_string(version) +
                                        ", this program works with version " + std::to_string(admin::kSchemaVersion);
    close_db(db);
    return kStoreUnusable;
  }
  return take_store(db, uri);
}

void close_store() {
  State& st = state();
  finalize_kept();
  close_db(st.db);
  st.db = nullptr;
  st.volumes.clear();
}

int32_t load_volumes() {
  State& st = state();
  st.volumes.clear();
  StoreCall call;
  Stmt q(st.db, "SELECT vol_no, name, device, path FROM volumes ORDER BY vol_no");
  if (!q.ok()) return 0;
  while (q.row()) {
    Volume v;
    const int64_t no = q.col_int(0);
    if (no < 1 || no > 254) {
      note_damage("volumes holds volume number " + std::to_string(no));
      break;
    }
    v.no = static_cast<int32_t>(no);
    v.name = q.col_blob(1);
    v.device = q.col_blob(2);
    v.path = admin::volume_path(st.root, q.col_blob(3));
    st.volumes.push_back(v);
  }
  return call.failed() ? 0 : 1;
}

const Volume* find_volume(int32_t no) {
  for (const Volume& v : state().volumes)
    if (v.no == no) return &v;
  return nullptr;
}

int32_t config_int(const char* key, int32_t fallback) {
  Stmt q(state().db, "SELECT value FROM config WHERE key = ?");
  q.text(1, key);
  if (!q.row()) return fallback;
  return q.col_null(0) ? fallback : static_cast<int32_t>(std::strtol(q.col_text(0).c_str(), nullptr, 10));
}

int32_t create_store(const std::string& path, const std::string& root, const std::string& description,
                     std::string* message) {
  // The store is built in a private folder (0700, a name nobody can guess or plant a
  // link at) beside its place, and linked into place only when complete; link never
  // follows or replaces anything at the store's name.
  std::string dir = path + ".new.XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    if (message) *message = "cannot create a folder beside " + path + ": " + std::strerror(errno);
    return kStoreNotWritten;
  }
  const std::string tmp = dir + "/kqdm.db";
  sqlite3* lite = nullptr;
  int32_t rc = 0;
  if (sqlite3_open_v2(tmp.c_str(), &lite, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
      SQLITE_OK) {
    if (message) *message = "cannot create " + tmp;
    rc = kStoreNotWritten;
  }
  Db* db = wrap(lite);
  if (rc == 0) rc = admin::create_schema(db, message);
  if (rc == 0 && !description.empty()) rc = admin::load_description(db, root, description, message);
  // A description that could not be stored for want of room or rights is a write failure.
  if (rc != 0 && rc != kStoreNotWritten && lite != nullptr && file_failure(sqlite3_extended_errcode(lite))) {
    if (message) *message += std::string(" (") + sqlite3_errmsg(lite) + ")";
    rc = kStoreNotWritten;
  }
  close_db(db);
  if (rc == 0) {
    ::chmod(tmp.c_str(), 0660);
    if (::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) {  // EEXIST: another process won
      if (message) *message = "cannot link " + tmp + " to " + path + ": " + std::strerror(errno);
      rc = kStoreNotWritten;
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}

}  // namespace kqdm

using namespace kqdm;

KQ_EXPORT int32_t IDM_idm_idmdebug_set(void) {
  if (const char* d = std::getenv("KQ_DM_DEBUG")) state().debug_bits = static_cast<int32_t>(std::atoi(d));
  return 1;
}

KQ_EXPORT int32_t IDM_idm_idmerr_query_debug(void) { return state().debug_bits; }

KQ_EXPORT int32_t IDM_idm_idmerr_get_error(int32_t* code) {
  if (code) *code = state().last_error;
  return state().last_error;
}

// Makes the client usable: finds the product root and opens its store, building the
// store from the bundled description when the product folder has none. 1 or 0; the
// failures: 190 no product root or no description to build a store from, 105 a store
// that could not be built because its file could not be written (a read-only or full
// product folder), 194 a store whose files cannot be opened, read or written (links at
// its -wal, -shm or -journal files, a read-only or full folder), 191 a file that is not
// a store of this version, 185 a store another process holds locked or whose rows are
// damaged, 188 a store that defines no volume.
KQ_EXPORT int32_t IDMINI_idm_initial(void) {
  State& st = state();
  st.initialised = false;
  st.start_reason.clear();
  std::string path = resolve_db_path();
  if (path.empty()) {
    st.start_reason = "no product folder is set (KQ_ROOT)";
    set_error(kBadConfig);
    return 0;
  }
  const char* root = std::getenv("KQ_ROOT");
  st.root = root && *root ? root : fs::path(path).parent_path().string();
  // The product folder's KQSERVER value chooses the store (a database named by
  // KQ_DM_DATABASE is always the embedded one).
  const char* named = std::getenv("KQ_DM_DATABASE");
  const std::string kqserver = named && *named ? std::string() : server::kqserver_value(st.root);
  std::string why;
  const server::Choice choice = server::classify(kqserver, &why);
  if (choice == server::Choice::kMalformed) {
    st.start_reason = why;
    set_error(kBadHost);
    return 0;
  }
  struct stat sb {};
  if (choice == server::Choice::kServer) {
    if (const int32_t rc = open_server_store(kqserver); rc != 0) {
      st.start_reason = server::shown_uri(kqserver) + ": " + (st.open_failure.empty() ? st.damage : st.open_failure);
      set_error(rc);
      return 0;
    }
  } else if (::stat(path.c_str(), &sb) != 0) {
    fs::path example = fs::path(st.root) / "dm" / "example.kqdm";
    std::ifstream in(example, std::ios::binary);
    if (!in) {
      st.start_reason = "there is no store " + path + " and no " + example.string() + " to build it from";
      set_error(kBadConfig);
      return 0;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string message;
    if (const int32_t made = create_store(path, st.root, text.str(), &message); made != 0) {
      st.start_reason = made == kStoreNotWritten ? path + " cannot be written: " + message
                                                 : example.string() + ": " + message;
      set_error(made == kStoreNotWritten ? kWriteError : kBadConfig);
      return 0;
    }
  }
  int32_t rc = choice == server::Choice::kServer ? 0 : open_store(path);
  if (rc != 0) {
    st.start_reason = rc == kStoreUnusable ? path + " is not a store of this version or cannot be written"
                      : rc == kIoError       ? path + " cannot be read or written: " + st.open_failure
                      : !st.damage.empty() ? path + ": " + st.damage
                                           : path + " is busy (another process holds it locked) or damaged";
    set_error(rc);
    return 0;
  }
  if (st.volumes.empty()) {  // nothing to work on: no volume is defined
    st.start_reason = (st.server.empty() ? path : server::shown_uri(st.server)) + " defines no volume";
    close_store();
    set_error(kNoVolumes);
    return 0;
  }
  st.initialised = true;
  st.account.clear();
  // Work files a killed "drawings into one file" left in the folders it writes into.
  sweep_work_files(st.root);
  if (char os[1025]; IDM_idm_startup_os(os) == 1 && os != st.root) sweep_work_files(os);
  set_error(0);
  return 1;
}

KQ_EXPORT const char* IDMINI_idm_initial_reason(void) { return state().start_reason.c_str(); }

// 1 opens the connection (when initial has not already), 2 closes it.
KQ_EXPORT int32_t IDM_idm_system_kqsocket(int32_t op) {
  State& st = state();
  if (op == 1) {
    if (!st.db) {
      std::string path = resolve_db_path();
      const int32_t rc = !st.server.empty() ? open_server_store(st.server) : path.empty() ? kBadConfig : open_store(path);
      if (rc != 0) {
        set_error(kNotConnected);
        return 0;
      }
    }
    return 1;
  }
  if (op == 2) {
    IDM_idm_model_listc();
    close_store();  // the client stays initialised: later calls answer "not connected"
    st.account.clear();
    return 1;
  }
  return 0;
}

// Volume number of a volume name, 0 when the table has none of that name.
KQ_EXPORT int32_t IDM_idm_vvtbl_vvfind(const char* name) {
  if (!name) return 0;
  for (const Volume& v : state().volumes)
    if (v.name == name) return v.no;
  return 0;
}

// Form 0 the name, 1 the device, 2 the folder of a volume; null when there is none.
KQ_EXPORT const char* IDM_idm_vvtbl_vvname(int32_t vol, int32_t form) {
  const Volume* v = find_volume(vol);
  if (!v) return nullptr;
  switch (form) {
    case 0: return v->name.c_str();
    case 1: return v->device.c_str();
    case 2: return v->path.c_str();
    default: return nullptr;
  }
}

KQ_EXPORT int32_t IDMINI_idm_system_get_defaults(IDM_DEFAULTS* defaults) {
  if (!defaults) return 0;
  std::memset(defaults, 0, sizeof *defaults);
  if (!state().db) return 0;
  Stmt q(state().db, "SELECT value FROM config WHERE key = 'osfolder'");
  if (q.row()) {
    std::string folder = q.col_blob(0);
    if (folder.size() < sizeof defaults->os_folder) std::memcpy(defaults->os_folder, folder.data(), folder.size());
  }
  return 1;
}

KQ_EXPORT int32_t IDMINI_idm_cfinfo_cfgwvol(void) { return state().db ? config_int("workvol", 0) : 0; }

// Non-zero when the folder is missing or not writable.
KQ_EXPORT int32_t CFU_init_chkdrv(const char* path, int32_t mode) {
  (void)mode;
  if (!path) return 1;
  struct stat sb {};
  if (::stat(path, &sb) != 0 || !S_ISDIR(sb.st_mode)) return 1;
  return ::access(path, W_OK) == 0 ? 0 : 1;
}

// The system volume's name; 0 when there is one.
KQ_EXPORT int32_t CFU_init_GetSvol(char* buf) {
  if (!buf) return 1;
  buf[0] = 0;
  const Volume* v = find_volume(state().db ? config_int("sysvol", 0) : 0);
  if (!v) return 1;
  std::memcpy(buf, v->name.c_str(), v->name.size() + 1);
  return 0;
}

// The "drive" of a path written vol:path: its volume number, 0 when it names none.
KQ_EXPORT int32_t CFU_osut_getdrv(const char* path) {
  if (!path) return 0;
  const char* colon = std::strchr(path, ':');
  if (!colon) return 0;
  return IDM_idm_vvtbl_vvfind(std::string(path, static_cast<size_t>(colon - path)).c_str());
}
