// Drawing manager stand-in: the state one process keeps, shared by the files of the
// layer (store, log-on, listings, operations, names, request files, administration).
//
// The store is one SQLite database in the product root ($KQ_ROOT/kqdm.db, or the file
// named by KQ_DM_DATABASE). Every name (volume, group, user, drawing, account) is a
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

struct State {
  sqlite3* db = nullptr;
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
};

State& state();
void set_error(int32_t code);

// Store access.
std::string resolve_db_path();                  // "" when no product root is configured
int32_t open_store(const std::string& path);    // 0 or a code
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

// Small SQLite helpers.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql);
  // The statement of sql prepared once for the store's connection and kept until the
  // connection closes (reset, its bindings cleared, when this ends): for the calls that
  // run on every catalogue call. On another connection, or while another Stmt holds the
  // same text, it is prepared as by the plain constructor.
  struct Kept {};
  static constexpr Kept kept{};
  Stmt(sqlite3* db, const char* sql, Kept);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& blob(int i, std::string_view v);
  Stmt& integer(int i, int64_t v);
  Stmt& text(int i, std::string_view v);
  int step();
  bool row() { return step() == SQLITE_ROW; }
  std::string col_blob(int i);
  int64_t col_int(int i);

 private:
  bool* held_ = nullptr;  // the kept statement's in-use flag
};
int32_t exec(sqlite3* db, const char* sql);     // 0 or an SQLite code
// One statement of sql run as a kept statement (BEGIN, COMMIT and the like): 0 or an
// SQLite code.
int32_t exec_kept(sqlite3* db, const char* sql);
int32_t sqlite_to_code(int rc);

// A damaged, unreadable or read-only store is the store's own failure, never "not
// found" or "no right": every SQLite result other than a row, done, busy, locked, a
// constraint (an existing name), a full disk or no memory is noted by Stmt and exec,
// and the call that met it fails with kServerError. An exported call that reads or
// writes the store opens a StoreCall at its door and asks failed() before it answers.
void note_sqlite(int rc);
// A value read back from the store that its own writers never make (a name field of
// no width, a volume number outside 1-254) is damage: the running call fails as for a
// damaged page (kServerError), and what was found is kept in state().damage.
void note_damage(const std::string& what);
struct StoreCall {
  StoreCall() { state().store_rc = 0; }
  bool failed() const { return state().store_rc != 0; }
  // Records the store's failure as the call's error; returns 0 for "return call.fail();".
  int32_t fail() const {
    set_error(kServerError);
    return 0;
  }
};

// Removes the hidden work files (".kqdos-XXXXXX") of killed "drawings into one file"
// runs from a folder: those no running command holds locked.
void sweep_work_files(const std::string& folder);

// Log-on.
std::string current_account();
int32_t rights_on(sqlite3* db, const std::string& account, int32_t vol, std::string_view grp,
                  std::string_view usr);
std::string hash_password(std::string_view upper_password);
bool check_password(std::string_view upper_password, const std::string& hash);

// Names.
void default_fields(IDM_PNFIELDS* f);
void load_fields(int32_t vol, std::string_view grp, IDM_PNFIELDS* f);
// The name fields of a volume and group; false (the default fields in *f, the damage
// noted) when a stored row is damaged.
bool load_fields_db(sqlite3* db, int32_t vol, std::string_view grp, IDM_PNFIELDS* f);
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
