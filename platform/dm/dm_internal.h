// Drawing manager stand-in: the state one process keeps, shared by the files of the
// layer (store, log-on, listings, operations, names, request files, administration).
//
// The store is one SQLite database in the product root ($KQ_ROOT/kqdm.db, or the file
// named by KQ_DM_DATABASE), or a PostgreSQL server that the product folder's KQSERVER
// value names (a libpq URI; dm_server.cpp): one Db handle, two backends, the same SQL
// where both dialects agree (see Db and Stmt below). Every name (volume, group, user, drawing, account) is a
// BLOB of Shift-JIS bytes, bound as a parameter and compared as bytes; no SQL case or
// pattern function ever sees one. Drawings are files in their volume's folder, named by
// the drawing's stable number, so a rename changes only its row.
//
// One connection per process, opened by IDMINI_idm_initial (or kqsocket(1)) and closed
// by kqsocket(2). Writes are short BEGIN IMMEDIATE transactions, one per drawing.
#ifndef KQ_PLATFORM_DM_INTERNAL_H
#define KQ_PLATFORM_DM_INTERNAL_H

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kq/kqidm.h"

namespace kqdm {

// Drawing-manager codes the stand-in produces.
enum Code : int32_t {
  kDone = 0,
  kWriteError = 105,  // a file (the store, when it is first built) could not be written
  kNoSpace = 108,
  kInUse = 109,
  kPermission = 106,
  kDeviceNotReady = 120,
  kDeviceProtected = 121,
  kMemory = 140,
  kNotConnected = 141,
  kCancelled = 144,
  kListEnd = 164,
  kNoPrivilege = 180,
  kPrivilegeBad = 181,
  kBadUser = 182,
  kBadPassword = 183,
  kServerError = 185,
  kBadHost = 186,       // the KQSERVER value names no server this client can use
  kNotInitialised = 189,
  kNoVolumes = 188,     // the store defines no volume
  kBadConfig = 190,
  kStoreUnusable = 191, // the store file is not a store of this version, or not writable
  kIoError = 194,
  kNoVolume = 200,
  kNoGroup = 203,
  kNoUser = 206,
  kNoDrawing = 212,
  kBadName = 213,      // not a drawing name: a control byte, a wildcard, a path separator
  kWarnDelivered = 217, // a listing page delivered with a warning
  kReadOnly = 243,
  kPasswordSet = 246,
  kLocked = 249,
  kExists = 252,
  kProtected = 253,
  kAlready = 254,
};

// Rights bits of a privilege row.
enum Right : int32_t { kRightList = 1, kRightWrite = 2, kRightFlag = 4, kRightDelete = 8, kRightRename = 16 };

struct Volume {
  int32_t no = 0;
  std::string name, device, path;  // path is absolute
};

// The store's connection: the embedded SQLite database or a server connection. The
// layer speaks SQLite's result codes (SQLITE_ROW, SQLITE_DONE, SQLITE_CONSTRAINT, ...)
// for both: the server's results are turned into them (dm_server.cpp).
struct ServerConnection;
struct Db {
  sqlite3* lite = nullptr;             // the embedded store
  ServerConnection* server = nullptr;  // the server
};

struct State {
  Db* db = nullptr;
  bool initialised = false;
  std::string root;       // product root
  std::string db_path;
  int32_t last_error = 0;
  int32_t debug_bits = 0;
  std::vector<Volume> volumes;
  std::string account;    // logged-on account ("" = none yet)
  int32_t priv_mode = 0;
  IDM_PNFIELDS fields{};  // the current drawing-name fields
  int32_t store_rc = 0;   // the first SQLite failure of the running call (see StoreCall)
  std::string damage;     // what the last damaged row held, for kqdmadmin (see note_damage)
  std::string start_reason;  // why IDMINI_idm_initial last failed ("" after a success)
  int64_t connection = 0;    // counts the connections opened, so a cache never outlives one
  std::string open_failure;  // SQLite's words for the last store that could not be read or written
  std::string server;        // the KQSERVER URI of a server store ("" for the embedded store)
};

State& state();
void set_error(int32_t code);

// Store access.
std::string resolve_db_path();                  // "" when no product root is configured
int32_t open_store(const std::string& path);    // 0 or a code
// Opens the store a server holds (KQSERVER's URI): 0, kNotConnected (unreachable),
// kServerError (the log-in refused, or damaged rows), kStoreUnusable (no store, or one
// of another schema version); st.open_failure says why.
int32_t open_server_store(const std::string& uri);
// Makes db the process's store (where: its file or URI) and reads its volumes: 0 or the
// store's failure (db closed then).
int32_t take_store(Db* db, const std::string& where);
Db* wrap(sqlite3* lite);  // a handle of an embedded store's connection
void close_db(Db* db);
void close_store();
int32_t load_volumes();
const Volume* find_volume(int32_t no);
int32_t config_int(const char* key, int32_t fallback);
// Builds a new store at path from a description (empty: no rows): 0, 1 for a
// description that cannot be stored (*message says why), kStoreNotWritten when a file
// could not be written (a read-only or full folder, a link in the way).
constexpr int32_t kStoreNotWritten = 2;
int32_t create_store(const std::string& path, const std::string& root,
                     const std::string& description, std::string* message);

// Statements of either backend. On the server every statement is prepared once per
// connection (its text translated: "?" parameters, BLOB literals, INSERT OR IGNORE /
// OR REPLACE), so Stmt::kept only matters to the embedded store.
struct ServerStatement;
struct Stmt {
  sqlite3_stmt* s = nullptr;  // the embedded store's statement
  Stmt(Db* db, const char* sql);
  // The statement of sql prepared once for the store's connection and kept until the
  // connection closes (reset, its bindings cleared, when this ends): for the calls that
  // run on every catalogue call. On another connection, or while another Stmt holds the
  // same text, it is prepared as by the plain constructor.
  struct Kept {};
  static constexpr Kept kept{};
  Stmt(Db* db, const char* sql, Kept);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& blob(int i, std::string_view v);
  Stmt& integer(int i, int64_t v);
  Stmt& text(int i, std::string_view v);
  Stmt& null(int i);
  int step();
  bool row() { return step() == SQLITE_ROW; }
  std::string col_blob(int i);
  std::string col_text(int i) { return col_blob(i); }
  int64_t col_int(int i);
  bool col_null(int i);
  bool ok() const { return s != nullptr || server_ != nullptr; }  // prepared
  void reset();  // run again at the next step, the bindings kept

 private:
  void prepare(Db* db, const char* sql);
  bool* held_ = nullptr;  // the kept statement's in-use flag
  std::unique_ptr<ServerStatement> server_;
};
int32_t exec(Db* db, const char* sql);     // 0 or an SQLite code
// One statement of sql run as a kept statement (BEGIN, COMMIT and the like): 0 or an
// SQLite code.
int32_t exec_kept(Db* db, const char* sql);
// The rows the last INSERT, UPDATE or DELETE of the connection changed.
int64_t changes(Db* db);
// The SQLite form of a statement the dialects spell differently, or the server's.
inline const char* dialect(Db* db, const char* embedded, const char* server) {
  return db != nullptr && db->server != nullptr ? server : embedded;
}
inline bool on_server(Db* db) { return db != nullptr && db->server != nullptr; }
int32_t sqlite_to_code(int rc);

// A damaged, unreadable or read-only store is the store's own failure, never "not
// found" or "no right": every SQLite result other than a row, done, busy, locked, a
// constraint (an existing name), a full disk or no memory is noted by Stmt and exec,
// and the call that met it fails with kServerError. An exported call that reads or
// writes the store opens a StoreCall at its door and asks failed() before it answers.
void note_sqlite(int rc);
// The server's connection was lost (or could not be made again): the call that met it
// fails with kNotConnected (141, " Has not been connected with network").
constexpr int kServerGone = SQLITE_IOERR | (99 << 8);
// A value read back from the store that its own writers never make (a name field of
// no width, a volume number outside 1-254) is damage: the running call fails as for a
// damaged page (kServerError), and what was found is kept in state().damage.
void note_damage(const std::string& what);
struct StoreCall {
  StoreCall() { state().store_rc = 0; }
  bool failed() const { return state().store_rc != 0; }
  // Records the store's failure as the call's error; returns 0 for "return call.fail();".
  int32_t fail() const {
    set_error(failure_code());
    return 0;
  }
  // kNotConnected for a lost server, kIoError for a server whose files fail, else
  // kServerError.
  static int32_t failure_code();
};

// A scope in which the caller ends the transaction, or rolls back to a savepoint of its
// own, at the first refused write. A server then runs the writes without the savepoint
// each write inside a transaction otherwise takes (so that a refused one leaves the
// transaction usable, as SQLite's statement rollback does). The embedded store is the
// same either way.
class RefusalEndsWork {
 public:
  explicit RefusalEndsWork(Db* db);
  ~RefusalEndsWork();
  RefusalEndsWork(const RefusalEndsWork&) = delete;
  RefusalEndsWork& operator=(const RefusalEndsWork&) = delete;

 private:
  Db* db_;
};

// Removes the hidden work files (".kqdos-XXXXXX") of killed "drawings into one file"
// runs from a folder: those no running command holds locked.
void sweep_work_files(const std::string& folder);

// The tables and indexes other files of the layer make on first use (CREATE ... IF NOT
// EXISTS), which a server's store holds from its start.
extern const char* const kAplDataTable;
extern const char* const kOsDrawingsTable;
extern const char* const kDrawingNamesTable;
extern const char* const kCatalogueJournalTable;
extern const char* const kCatalogueIndexes;

// Log-on.
std::string current_account();
int32_t rights_on(Db* db, const std::string& account, int32_t vol, std::string_view grp,
                  std::string_view usr);
std::string hash_password(std::string_view upper_password);
bool check_password(std::string_view upper_password, const std::string& hash);

// Names.
void default_fields(IDM_PNFIELDS* f);
void load_fields(int32_t vol, std::string_view grp, IDM_PNFIELDS* f);
// The name fields of a volume and group; false (the default fields in *f, the damage
// noted) when a stored row is damaged.
bool load_fields_db(Db* db, int32_t vol, std::string_view grp, IDM_PNFIELDS* f);
bool fixed_name(std::string_view comma_name, const IDM_PNFIELDS& f, std::string* out);
// The characters the manager's patterns read as wildcards, which no new drawing's name
// holds (whole Shift-JIS characters stepped over); the one list of them.
constexpr const char* kWildcardChars = "*?";
// True when the name holds neither: the one check of every caller that names a new
// drawing (rename, kqdmadmin, filing by name, drawings taken in), exported as
// IDM_idm_system_pnnewck.
bool new_name_free(std::string_view name);
// The stored form of a name that a file of drawings or an archive gives (the fixed-field
// form, its padding possibly dropped, any case): upper case and padded to the fields.
// False for a name the store never makes: empty, past the fields, or holding a control
// byte, a wildcard, a comma or a path separator.
bool taken_name(std::string_view given, const IDM_PNFIELDS& f, std::string* out);
std::string comma_name(std::string_view fixed, const IDM_PNFIELDS& f);
bool pattern_match(std::string_view pattern, std::string_view fixed, const IDM_PNFIELDS& f);

// Text helpers shared by the layer.
std::string upper_sjis(std::string_view s);
size_t sjis_char_len(const unsigned char* p, size_t left);
std::string field_text(const char* p, size_t width);  // up to width bytes, stops at NUL

// Today as the store keeps drawing dates: year x 1000 + day of the year (KQ_DM_NOW
// fixes the clock, as for the manager's date module).
int64_t today_code();

// Devices.
int32_t probe_device(const Volume& v);          // 0 ready, else 108/120/121

// OS-file drawings noted in the store (os_drawings.cpp): the stored form of a folder
// path; a drawing noted (0, -1 the store failed); the folder path of the one drawing of
// the volume and file whose path starts with start (0; 1 none or more than one; -1).
std::string os_drawing_path(std::string_view path);
int32_t os_drawing_note(int32_t volume, std::string_view path, std::string_view file);
int32_t os_drawing_find(int32_t volume, std::string_view start, std::string_view file, std::string* path);

// The drawing-id list (drawing_list.cpp): the store's drawings of the owner record that
// the selector takes and the drawings filed there by name, in name order (name: the
// fixed form of a stored drawing, the id of one filed by name blank-padded to 20
// places). 0, or C_dwg_list's
// answer: 2 none, 3 no list right, 60 no store, 99 a failure.
struct ListedDrawing {
  std::string name;
  bool stored;  // a drawing of the store (its protection shows), not one filed by name
};
int32_t drawing_list_lines(const IDM_DWGREC& owner, const IDM_SELECTOR& sel, std::vector<ListedDrawing>* lines);

}  // namespace kqdm

#endif
