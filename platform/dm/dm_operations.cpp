// Drawing manager stand-in: the operations on a list of drawings with the per-drawing judge
// (flag, delete, rename, copy or move, password, text) and two reads of one drawing.
//
// Each drawing of the list is its own short write transaction: the drawing is looked up
// by its key (it may have been renamed or deleted since it was listed: 212), the
// logged-on account's right on its user is read from the store (flag 4, delete 8,
// rename 16; else 106), its state is checked, and the change is committed. Only then is
// the judge called, with no transaction open, so a judge that prints "deleted" prints
// a fact, and a judge that waits on the operator's answer locks nobody out.
//
// Before each drawing the volume's device is checked (the volume folder: missing 120,
// read-only 121, full 108; and the store's device_faults rows, each of which answers
// its code a given number of times). After a device code, the judge's answer 3 ("go
// on") retries the same drawing, at most kMaxRetries times; 2 ("stop") ends the call.
//
//   IDM_idm_model_updateflags, IDM_idm_model_delete, IDM_idm_model_rename, IDM_idm_model_copy,
//   IDM_idm_model_password, IDM_idm_model_settext, IDM_idm_model_stored, IDM_idm_model_protection,
//   IDM_idm_model_locks, IDM_idm_model_givepassword
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/dm/dm_admin.h"
#include "platform/os/fail.h"
#include "platform/dm/dm_internal.h"

namespace kqdm {
namespace {

constexpr int kMaxRetries = 100;

enum class Op { Flag, Delete, Rename };

struct Key {
  int32_t vol;
  std::string grp, usr, name;
};

Key key_of(const void* rec) {
  const IDM_DWGREC* r = static_cast<const IDM_DWGREC*>(rec);
  return Key{r->vol, field_text(r->group, 4), field_text(r->user, 6), field_text(r->name, 50)};
}

// A scripted device fault for this drawing, consumed once; else the folder's state.
int32_t device_code(const Volume& v, const std::string& name) {
  Db* db = state().db;
  int32_t code = 0;
  if (exec(db, "BEGIN IMMEDIATE") == SQLITE_OK) {
    Stmt q(db,
           "SELECT seq, code, remaining FROM device_faults WHERE vol_no = ? AND (name IS NULL OR name = ?) "
           "ORDER BY seq LIMIT 1");
    q.integer(1, v.no).blob(2, name);
    if (q.row()) {
      int64_t seq = q.col_int(0), left = q.col_int(2);
      code = static_cast<int32_t>(q.col_int(1));
      Stmt u(db, left > 1 ? "UPDATE device_faults SET remaining = remaining - 1 WHERE seq = ?"
                          : "DELETE FROM device_faults WHERE seq = ?");
      u.integer(1, seq);
      u.step();
    }
    exec(db, "COMMIT");
  }
  return code != 0 ? code : probe_device(v);
}

// What the list operations check of a drawing's row: its id, protection (1, 3, 4),
// whether it has a password (one its person has not given in this process: see
// given_password) and whether it is protected.
struct Row {
  int64_t id = 0, protect = 0;
  bool password = false, protected_ = false;
  bool open_password = false;  // the password was given (rename, delete, password change)
};

// The drawing passwords a person gave in this process (IDM_idm_model_givepassword):
// the drawing's id and the hash the given password matched, never the password. A
// drawing's password stops blocking rename, delete and a change of the password only
// while its row still holds that same hash.
std::map<int64_t, std::string>& given_passwords() {
  static std::map<int64_t, std::string> given;
  return given;
}

bool password_given(int64_t id, const std::string& hash) {
  const auto it = given_passwords().find(id);
  return it != given_passwords().end() && it->second == hash;
}

// The row of the drawing of key k; false when there is none.
bool read_row(Db* db, const Key& k, Row* row) {
  Stmt q(db,
         "SELECT dwg_id, protect, pw_hash, protected FROM drawings "
         "WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?");
  q.integer(1, k.vol).blob(2, k.grp).blob(3, k.usr).blob(4, k.name);
  if (!q.row()) return false;
  const bool has_password = !q.col_null(2);
  *row = Row{q.col_int(0), q.col_int(1), has_password, q.col_int(3) != 0};
  row->open_password = has_password && password_given(row->id, q.col_blob(2));
  return true;
}

// One drawing's change in its own transaction; the drawing-manager code.
int32_t apply(Op op, int32_t option, const Key& k, const Key* to) {
  Db* db = state().db;
  // A new name the patterns would read as one is refused before anything is looked at.
  if (op == Op::Rename && !new_name_free(to->name)) return kBadName;
  const Volume* v = find_volume(k.vol);
  if (!v) return kNoVolume;
  if (int32_t dev = device_code(*v, k.name)) return dev;
  int rc = exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return sqlite_to_code(rc);
  int32_t code = 0;
  int64_t id = 0;
  {
    Row row;
    if (!read_row(db, k, &row)) {
      code = kNoDrawing;
    } else {
      id = row.id;
      int64_t protect = row.protect;
      bool pw = row.password, prot = row.protected_;
      int32_t need = op == Op::Flag ? kRightFlag : op == Op::Delete ? kRightDelete : kRightRename;
      if (!(rights_on(db, current_account(), k.vol, k.grp, k.usr) & need)) code = kPermission;
      else if (op == Op::Flag && protect == option) code = kAlready;
      else if (op != Op::Flag && protect == 3) code = kReadOnly;
      else if (op != Op::Flag && protect == 4) code = kLocked;
      else if (op != Op::Flag && pw && !row.open_password) code = kPasswordSet;
      else if (op != Op::Flag && prot) code = kProtected;
    }
  }
  if (code == 0 && op == Op::Rename) {
    Stmt q(db, "SELECT 1 FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?");
    q.integer(1, to->vol).blob(2, to->grp).blob(3, to->usr).blob(4, to->name);
    if (q.row() || to->vol != k.vol || to->grp != k.grp || to->usr != k.usr) code = kExists;
  }
  if (code == 0) {
    Stmt w(db, op == Op::Flag     ? "UPDATE drawings SET protect = ?2 WHERE dwg_id = ?1"
               : op == Op::Delete ? "DELETE FROM drawings WHERE dwg_id = ?1"
                                  : "UPDATE drawings SET name = ?3 WHERE dwg_id = ?1");
    w.integer(1, id);
    if (op == Op::Flag) w.integer(2, option);
    if (op == Op::Rename) w.blob(3, to->name);
    rc = w.step();
    if (rc != SQLITE_DONE) code = sqlite_to_code(rc);
  }
  if (code == 0) {
    rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) code = sqlite_to_code(rc);
  }
  if (code != 0) {
    exec(db, "ROLLBACK");
    return code;
  }
  if (op == Op::Delete) ::unlink(admin::drawing_file(v->path, id).c_str());
  return 0;
}

bool device(int32_t c) { return c == kNoSpace || c == kDeviceNotReady || c == kDeviceProtected; }

// The refusal of a call before any drawing: 0 and its code set, or -1 to go on.
int32_t refused(const IDM_LIST* list) {
  if (!state().db) return set_error(state().initialised ? kNotConnected : kNotInitialised), 0;
  if (!list || list->count < 0 || (list->count > 0 && !list->entries) || list->count > list->capacity)
    return set_error(kCancelled), 0;
  return -1;
}

void* entry_of(IDM_LIST* list, int32_t i) {
  return static_cast<char*>(list->entries) + (list->kind == 2 ? 232 : 64) * static_cast<size_t>(i);
}

// The walk of a list with the per-drawing judge: `one(e, i)` gives the code of drawing
// e (entry i), the judge hears it; after a device code the judge's 3 runs `one` again
// for the same drawing, at most kMaxRetries times; 2 ends the call. A damaged store is
// the store's failure (whatever a failed read made of the drawing), and the call
// stops: no further drawing is touched. 1 when the judge took every drawing as done.
template <typename One>
int32_t judged(IDM_LIST* list, IDM_JUDGE judge, One&& one) {
  bool all_done = true;
  StoreCall call;
  for (int32_t i = 0; i < list->count; ++i) {
    void* e = entry_of(list, i);
    for (int attempt = 0;; ++attempt) {
      int32_t code = one(e, i);
      const bool damaged = call.failed();
      if (damaged) code = StoreCall::failure_code();  // 185, or 141 for a server gone
      if (code != 0) set_error(code);
      const int32_t answer = judge ? judge(e, 0, 0, 0, &code) : (code == 0 ? 1 : 0);
      if (damaged) return call.fail();
      if (answer == 2) return 0;
      if (answer == 3 && device(code) && attempt < kMaxRetries) continue;
      if (answer != 1) all_done = false;
      break;
    }
  }
  return all_done ? 1 : 0;
}

// Writes every drawing of the list the logged-on account may write, one transaction a
// drawing, judged after it with no transaction open: the drawing is looked up by its
// key (212 when gone), the write right read from the store (else 106), then
// `write(db, id)` runs the change of drawing id and gives 0 or a code. The judge's 2
// ends the call; a damaged store stops it. 1 when the judge took every drawing as done.
template <typename Write>
int32_t write_each(IDM_LIST* list, IDM_JUDGE judge, Write&& write) {
  Db* db = state().db;
  bool all_done = true;
  StoreCall call;
  for (int32_t i = 0; i < list->count; ++i) {
    void* e = entry_of(list, i);
    const Key k = key_of(e);
    int32_t code = 0;
    const Volume* v = find_volume(k.vol);
    if (!v) code = kNoVolume;
    if (code == 0) code = device_code(*v, k.name);
    if (code == 0 && exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) code = kServerError;
    else if (code == 0) {
      {
        Stmt q(db, "SELECT dwg_id FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?");
        q.integer(1, k.vol).blob(2, k.grp).blob(3, k.usr).blob(4, k.name);
        if (!q.row()) {
          code = kNoDrawing;
        } else if (!(rights_on(db, current_account(), k.vol, k.grp, k.usr) & kRightWrite)) {
          code = kPermission;
        } else {
          code = write(db, q.col_int(0));
        }
      }
      if (code == 0 && exec(db, "COMMIT") != SQLITE_OK) code = kServerError;
      if (code != 0) exec(db, "ROLLBACK");
    }
    if (call.failed()) code = kServerError;
    if (code != 0) set_error(code);
    const int32_t answer = judge ? judge(e, 0, 0, 0, &code) : (code == 0 ? 1 : 0);
    if (call.failed()) return call.fail();
    if (answer == 2) return 0;
    if (answer != 1) all_done = false;
  }
  return all_done ? 1 : 0;
}

// Reads one drawing's row with the list right: `select` (a constant query of the row by
// volume, group, user and name) and `take(q)` on the row found; 0, or the code of why not.
template <typename Take>
int32_t read_drawing(const IDM_DWGREC* rec, const char* select, Take&& take) {
  if (!state().db) return state().initialised ? kNotConnected : kNotInitialised;
  Db* db = state().db;
  StoreCall call;
  if (!find_volume(rec->vol)) return kNoVolume;
  const std::string g = field_text(rec->group, 4), u = field_text(rec->user, 6), n = field_text(rec->name, 50);
  if (!(rights_on(db, current_account(), rec->vol, g, u) & kRightList)) return kPermission;
  Stmt q(db, select);
  q.integer(1, rec->vol).blob(2, g).blob(3, u).blob(4, n);
  if (!q.row()) return call.failed() ? kServerError : kNoDrawing;
  take(q);
  return 0;
}

int32_t run(Op op, int32_t option, IDM_LIST* list, IDM_LIST* to, IDM_JUDGE judge) {
  if (refused(list) == 0) return 0;
  if (to && (to->count < list->count || !to->entries)) return set_error(kCancelled), 0;
  return judged(list, judge, [&](void* e, int32_t i) {
    Key k = key_of(e), t{};
    if (to) t = key_of(entry_of(to, i));
    return apply(op, option, k, to ? &t : nullptr);
  });
}

// Copies the drawing file from one volume folder to a new file of another, made
// exclusively and never through a link, every byte written and synced; 0 or a code.
int32_t copy_file(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return kIoError;
  const int out = admin::open_new_drawing_file(to);
  if (out < 0) {
    ::close(in);
    return errno == ENOSPC ? kNoSpace : kIoError;
  }
  char buf[65536];
  int32_t code = 0;
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = kIoError;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && code == 0;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) code = errno == ENOSPC ? kNoSpace : kIoError;
      else done += w;
    }
    if (code) break;
  }
  if (code == 0 && ::fsync(out) != 0) code = kIoError;
  if (::close(out) != 0 && code == 0) code = kIoError;
  ::close(in);
  if (code) ::unlink(to.c_str());
  return code;
}

// One drawing copied (and, for a move, then deleted at its source): the copy is its
// own transaction, committed with its file whole; only then does a move delete the
// source in a second one. 0 or a code.
int32_t transfer(const Key& k, const Key& dest, bool move) {
  Db* db = state().db;
  const Volume* v = find_volume(k.vol);
  const Volume* dv = find_volume(dest.vol);
  if (!v || !dv) return kNoVolume;
  if (int32_t dev = device_code(*v, k.name)) return dev;
  if (int32_t dev = device_code(*dv, k.name)) return dev;
  int rc = exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return sqlite_to_code(rc);
  int32_t code = 0;
  int64_t id = 0, new_id = 0;
  {
    Row row;
    if (!read_row(db, k, &row)) {
      code = kNoDrawing;
    } else {
      id = row.id;
      const int64_t protect = row.protect;
      const bool pw = row.password, prot = row.protected_;
      const int32_t source_rights = rights_on(db, current_account(), k.vol, k.grp, k.usr);
      if (!(source_rights & kRightList) || !(rights_on(db, current_account(), dest.vol, dest.grp, dest.usr) & kRightWrite))
        code = kPermission;
      else if (move && !(source_rights & kRightDelete)) code = kPermission;
      else if (move && protect == 3) code = kReadOnly;
      else if (move && protect == 4) code = kLocked;
      else if (pw) code = kPasswordSet;
      else if (move && prot) code = kProtected;
    }
  }
  if (code == 0) {
    Stmt o(db, "SELECT 1 FROM owners WHERE vol_no = ? AND grp = ? AND usr = ?");
    o.integer(1, dest.vol).blob(2, dest.grp).blob(3, dest.usr);
    if (!o.row()) code = kNoUser;
  }
  if (code == 0) {
    Stmt e(db, "SELECT 1 FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?");
    e.integer(1, dest.vol).blob(2, dest.grp).blob(3, dest.usr).blob(4, k.name);
    if (e.row()) code = kExists;
  }
  if (code == 0) {
    Stmt w(db, "INSERT INTO drawings(vol_no, grp, usr, name, stored) VALUES(?, ?, ?, ?, ?) RETURNING dwg_id");
    w.integer(1, dest.vol).blob(2, dest.grp).blob(3, dest.usr).blob(4, k.name).integer(5, today_code());
    rc = w.step();
    if (rc != SQLITE_ROW) code = sqlite_to_code(rc);
    else new_id = w.col_int(0);
  }
  std::string new_file;
  if (code == 0) {
    new_file = admin::drawing_file(dv->path, new_id);
    code = copy_file(admin::drawing_file(v->path, id), new_file);
    if (code) new_file.clear();
  }
  if (code == 0) {
    rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) code = sqlite_to_code(rc);
  }
  if (code != 0) {
    exec(db, "ROLLBACK");
    if (!new_file.empty()) ::unlink(new_file.c_str());
    return code;
  }
  if (!move) return 0;
  if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return kServerError;  // the copy stands
  Stmt d(db, "DELETE FROM drawings WHERE dwg_id = ?");
  d.integer(1, id);
  if (d.step() != SQLITE_DONE || exec(db, "COMMIT") != SQLITE_OK) {
    exec(db, "ROLLBACK");
    return kServerError;
  }
  ::unlink(admin::drawing_file(v->path, id).c_str());
  return 0;
}

}  // namespace
}  // namespace kqdm

using namespace kqdm;

// Sets every drawing of the list to option 3 read-only, 4 locked or 1 read-write.
KQ_EXPORT int32_t IDM_idm_model_updateflags(IDM_LIST* list, int32_t option, int32_t mode, IDM_JUDGE judge) {
  (void)mode;
  int32_t armed = 0;
  if (kq_fail_take("IDM_idm_model_updateflags", &armed)) return set_error(armed ? armed : kCancelled), 0;
  if (option != 1 && option != 3 && option != 4) return set_error(kCancelled), 0;
  return run(Op::Flag, option, list, nullptr, judge);
}

KQ_EXPORT int32_t IDM_idm_model_delete(IDM_LIST* list, IDM_JUDGE judge) {
  return run(Op::Delete, 0, list, nullptr, judge);
}

// Renames entry i of oldlist to entry i of newlist (same volume, group and user).
KQ_EXPORT int32_t IDM_idm_model_rename(IDM_LIST* oldlist, IDM_LIST* newlist, IDM_JUDGE judge) {
  if (!newlist) return set_error(kCancelled), 0;
  return run(Op::Rename, 0, oldlist, newlist, judge);
}

// Copies (move 0) or moves (1) every drawing of the list, under its own name, to the
// destination record's volume, group and user; the judge hears each drawing's code.
KQ_EXPORT int32_t IDM_idm_model_copy(IDM_LIST* list, const IDM_DWGREC* dest, int32_t move, IDM_JUDGE judge) {
  if (!state().db) return set_error(state().initialised ? kNotConnected : kNotInitialised), 0;
  if (!dest) return set_error(kCancelled), 0;
  if (refused(list) == 0) return 0;
  const Key to = key_of(dest);
  return judged(list, judge, [&](void* e, int32_t) { return transfer(key_of(e), to, move != 0); });
}

// Sets (password not empty) or removes the password of every drawing: kept only as a
// salted hash, as account passwords are. Needs the write right; one transaction a
// drawing. A drawing that has a password already needs it given first (246).
KQ_EXPORT int32_t IDM_idm_model_password(IDM_LIST* list, const char* password, IDM_JUDGE judge) {
  if (refused(list) == 0) return 0;
  std::string hash;
  if (password && *password) {
    std::string upper = upper_sjis(password);
    hash = hash_password(upper);
    explicit_bzero(upper.data(), upper.size());
    if (hash.empty()) return set_error(kServerError), 0;
  }
  return write_each(list, judge, [&](Db* db, int64_t id) -> int32_t {
    // A password in place is changed or removed only by whoever gave it.
    {
      Stmt q(db, "SELECT pw_hash FROM drawings WHERE dwg_id = ?");
      q.integer(1, id);
      if (q.row() && !q.col_null(0) && !password_given(id, q.col_blob(0)))
        return kPasswordSet;
    }
    Stmt w(db, "UPDATE drawings SET pw_hash = ?2 WHERE dwg_id = ?1");
    w.integer(1, id);
    if (hash.empty()) w.null(2);
    else w.text(2, hash);
    return w.step() != SQLITE_DONE ? kServerError : 0;
  });
}

// Sets the text of every drawing (at most 60 bytes of one line: no CR, LF or NUL; empty
// removes it). Needs the write right; one transaction a drawing, judged after it.
KQ_EXPORT int32_t IDM_idm_model_settext(IDM_LIST* list, const char* text, IDM_JUDGE judge) {
  if (!state().db) return set_error(state().initialised ? kNotConnected : kNotInitialised), 0;
  if (!text) return set_error(kCancelled), 0;
  if (refused(list) == 0) return 0;
  const std::string note(text, strnlen(text, 61));
  if (note.size() > 60 || note.find_first_of("\r\n") != std::string::npos) return set_error(kCancelled), 0;
  return write_each(list, judge, [&](Db* db, int64_t id) {
    Stmt w(db, "UPDATE drawings SET note = ?2 WHERE dwg_id = ?1");
    w.integer(1, id);
    if (note.empty()) w.null(2);
    else w.blob(2, note);
    return w.step() != SQLITE_DONE ? kServerError : 0;
  });
}

// The date a drawing came into the store (year x 1000 + day of the year; 0 for a
// drawing stored before the store kept dates) and its text (61 bytes, may be null).
// 0, or the code of why not (the list right is needed).
KQ_EXPORT int32_t IDM_idm_model_stored(const IDM_DWGREC* rec, int32_t* date, char* text) {
  if (!rec || !date) return kCancelled;
  return read_drawing(rec, "SELECT stored, note FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?",
                      [&](Stmt& q) {
                        *date = static_cast<int32_t>(q.col_int(0));
                        if (text) {
                          const std::string t = q.col_blob(1);
                          std::memset(text, 0, 61);
                          std::memcpy(text, t.data(), std::min<size_t>(t.size(), 60));
                        }
                      });
}

// What stops a drawing's rename, delete or move before any new name is asked: its
// protection (1, 3, 4), whether it has a password and whether it is protected. 0, or
// the code of why not (list right).
KQ_EXPORT int32_t IDM_idm_model_locks(const IDM_DWGREC* rec, int32_t* protect, int32_t* password,
                                      int32_t* protected_) {
  if (!rec || !protect || !password || !protected_) return kCancelled;
  return read_drawing(rec,
                      "SELECT protect, pw_hash IS NOT NULL, protected FROM drawings "
                      "WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?",
                      [&](Stmt& q) {
                        *protect = static_cast<int32_t>(q.col_int(0));
                        *password = q.col_int(1) != 0 ? 1 : 0;
                        *protected_ = q.col_int(2) != 0 ? 1 : 0;
                      });
}

// Gives the password of the record's drawing for this process's next rename, delete or
// password change of it: 0 when it is the drawing's (or the drawing has none), 183 when
// it is not, else the code of why the drawing cannot be read. A null record forgets
// every password given.
KQ_EXPORT int32_t IDM_idm_model_givepassword(const IDM_DWGREC* rec, const char* password) {
  if (!rec) {
    given_passwords().clear();
    return 0;
  }
  if (!password) return kCancelled;
  int64_t id = 0;
  std::string hash;
  const int32_t code = read_drawing(
      rec, "SELECT dwg_id, pw_hash FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?",
      [&](Stmt& q) {
        id = q.col_int(0);
        if (!q.col_null(1)) hash = q.col_blob(1);
      });
  if (code != 0 || hash.empty()) return code;
  std::string upper = upper_sjis(password);
  const bool ok = check_password(upper, hash);
  explicit_bzero(upper.data(), upper.size());
  if (!ok) return kBadPassword;
  given_passwords()[id] = hash;
  return 0;
}

// The drawing's protection (1 read-write, 3 read-only, 4 locked). 0, or the code of why
// not (list right).
KQ_EXPORT int32_t IDM_idm_model_protection(const IDM_DWGREC* rec, int32_t* protect) {
  if (!rec || !protect) return kCancelled;
  return read_drawing(rec, "SELECT protect FROM drawings WHERE vol_no = ? AND grp = ? AND usr = ? AND name = ?",
                      [&](Stmt& q) { *protect = static_cast<int32_t>(q.col_int(0)); });
}
