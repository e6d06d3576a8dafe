// Drawing-manager layer: the parts catalogue's writers (C_par_gaddinf, C_par_grepdwg,
// C_par_gdeldwg) and the part-id search of C_par_gfndpid (parts_libraries.h).
//
// A call loads the rows it works on (catalogue_rows.h: by key, by part number, the
// damaged ones), works on them in order and writes back only what it changed, all
// inside one BEGIN IMMEDIATE transaction of the drawing manager's store: a crash or a
// failure in the middle leaves the catalogue as it was before the call. Every value
// is bound, never written into the SQL text. Entries keep their positions: a rename
// updates its row in place, an added entry goes after the last. Without a store the
// same work is done on the in-memory catalogue of parts_libraries.cpp (kind and level
// kept in host order there).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dm/catalogue_rows.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_catalogue.h"
#include "platform/dm/parts_libraries.h"
#include "platform/dm/parts_store.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

namespace kqdm::catalogue {

int32_t get_be(const unsigned char* at) {
  return static_cast<int32_t>((uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3]);
}
bool tagged(unsigned char first) { return first >= 0xE0; }
// A first byte that a committed key may start with (the listings' plain first byte).
bool plain(unsigned char c) { return c >= 32 && c != 127 && !(c >= 128 && c <= 160) && !tagged(c); }
bool committed(const Rec& r) { return plain(r[kKey]); }
bool zero(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}
bool live(const Row& r) { return r.what != Row::kErased; }

namespace {

const char* const kIndexes = kCatalogueIndexes;
const char* const kColumns = "SELECT seq, record, kind, level FROM catalogue_parts WHERE library = ?1 AND ";

int64_t g_indexed = -1;  // the connection the indexes were made on

// Reads the rows of one query not in have yet.
int32_t read_rows(Stmt& q, bool write, std::set<int64_t>& have, std::vector<Row>& rows) {
  while (q.row()) {
    Row r;
    r.seq = q.col_int(0);
    if (!have.insert(r.seq).second) continue;
    const std::string rec = q.col_blob(1);
    const int64_t kind = q.col_int(2);
    r.bad = rec.size() != KQ_PAR_CATALOGUE || (kind != 11 && kind != 21);
    if (r.bad && write) return KQ_PARTS2_BAD_ROW;
    if (!r.bad) std::memcpy(r.rec.data(), rec.data(), rec.size());
    kqdm::put_word_be(r.rec.data(), static_cast<int32_t>(kind));
    kqdm::put_word_be(r.rec.data() + 8, static_cast<int32_t>(q.col_int(3)));
    rows.push_back(r);
  }
  return 0;
}

}  // namespace

void forget_indexes() { g_indexed = -1; }

namespace {
int64_t g_pass = -1;  // the connection whose pass transaction is open
}  // namespace

bool pass_open() { return kqdm::parts_store::connected() && g_pass == kqdm::state().connection; }

int32_t ensure_indexes(Db* db) {
  const int64_t connection = db == kqdm::state().db ? kqdm::state().connection : -1;
  if (connection >= 0 && g_indexed == connection) return 0;
  if (exec(db, kIndexes) != 0) return KQ_PARTS2_STORE_FAILED;
  g_indexed = connection;
  return 0;
}

int32_t load_rows(Db* db, const std::string& library, bool write, const Scope& scope, std::vector<Row>& rows,
                  int64_t* last) {
  std::set<int64_t> have;
  for (const Row& r : rows)
    if (r.seq != 0) have.insert(r.seq);
  const std::size_t before = rows.size();
  // One query a list of values (an IN list of bound values, through the index).
  auto run = [&](const std::string& expression, const std::vector<std::string>& values) {
    std::string where = expression + " IN (";
    for (std::size_t i = 0; i < values.size(); ++i) where += (i == 0 ? "?" : ", ?") + std::to_string(i + 2);
    Stmt q(db, (kColumns + where + ")").c_str(), Stmt::kept);
    q.blob(1, library);
    for (std::size_t i = 0; i < values.size(); ++i) q.blob(static_cast<int>(i + 2), values[i]);
    return read_rows(q, write, have, rows);
  };
  int32_t rc = 0;
  if (scope.all) {
    Stmt q(db, (std::string(kColumns) + "1 = 1 ORDER BY seq").c_str(), Stmt::kept);
    q.blob(1, library);
    rc = read_rows(q, write, have, rows);
  } else {
    Stmt q(db, (std::string(kColumns) + "(length(record) <> 340 OR kind NOT IN (11, 21))").c_str(), Stmt::kept);
    q.blob(1, library);
    rc = read_rows(q, write, have, rows);
    if (rc == 0 && !scope.keys.empty()) rc = run("substr(record, 13, 20)", scope.keys);
    if (rc == 0 && !scope.numbers.empty()) rc = run("substr(record, 53, 16)", scope.numbers);
  }
  if (rc != 0) return rc;
  if (rows.size() != before)
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      // Rows this call adds (seq 0) stay after the stored ones.
      return (a.seq == 0 ? INT64_MAX : a.seq) < (b.seq == 0 ? INT64_MAX : b.seq);
    });
  Stmt m(db, "SELECT coalesce(max(seq), 0) FROM catalogue_parts WHERE library = ?", Stmt::kept);
  m.blob(1, library);
  *last = m.row() ? m.col_int(0) : 0;
  return 0;
}

int32_t write_rows(Db* db, const std::string& library, const std::vector<Row>& rows, int64_t last) {
  for (const Row& r : rows) {
    if (r.what == Row::kKept) continue;
    const std::string rec(reinterpret_cast<const char*>(r.rec.data()), r.rec.size());
    if (r.what == Row::kErased) {
      if (r.seq == 0) continue;  // added and taken again by the same call
      Stmt s(db, "DELETE FROM catalogue_parts WHERE library = ? AND seq = ?", Stmt::kept);
      s.blob(1, library).integer(2, r.seq);
      if (s.step() != SQLITE_DONE) return KQ_PARTS2_STORE_FAILED;
    } else if (r.what == Row::kChanged) {
      Stmt s(db, "UPDATE catalogue_parts SET record = ?, kind = ?, level = ? WHERE library = ? AND seq = ?",
             Stmt::kept);
      s.blob(1, rec).integer(2, get_be(r.rec.data())).integer(3, get_be(r.rec.data() + 8)).blob(4, library);
      s.integer(5, r.seq);
      if (s.step() != SQLITE_DONE) return KQ_PARTS2_STORE_FAILED;
    } else {
      Stmt s(db, "INSERT INTO catalogue_parts(library, seq, kind, level, record) VALUES(?, ?, ?, ?, ?)", Stmt::kept);
      s.blob(1, library).integer(2, ++last).integer(3, get_be(r.rec.data())).integer(4, get_be(r.rec.data() + 8));
      s.blob(5, rec);
      if (s.step() != SQLITE_DONE) return KQ_PARTS2_STORE_FAILED;
    }
  }
  return 0;
}

namespace {
std::string committed_key(const Rec& r) {
  return std::string(reinterpret_cast<const char*>(r.data()) + kKey, kKeyLen) +
         std::string(reinterpret_cast<const char*>(r.data()) + kId, kIdLen);
}
}  // namespace

Committed::Committed(std::vector<Row>& rows) {
  for (Row& o : rows)
    if (live(o) && committed(o.rec)) by_.emplace(committed_key(o.rec), &o);
}

// Brings tagged row r to committed form (its own drawing id + 20 zero bytes); a
// committed entry of the same drawing, number and sub number is replaced in its own
// position, so a cancel brings a parked entry back where it was. False (r unchanged)
// when its drawing id cannot start a committed key. The rows must hold the committed
// rows of r's drawing id (a scope naming it as a key).
bool Committed::commit(Row& r) {
  if (!plain(r.rec[kKey + 20])) return false;
  unsigned char key[kKeyLen] = {};
  std::memcpy(key, r.rec.data() + kKey + 20, 20);
  std::memcpy(r.rec.data() + kKey, key, kKeyLen);
  if (r.what == Row::kKept) r.what = Row::kChanged;
  const auto it = by_.find(committed_key(r.rec));
  if (it == by_.end() || !live(*it->second) || it->second == &r) {
    by_[committed_key(r.rec)] = &r;
    return true;
  }
  Row& o = *it->second;
  if (o.rec != r.rec && o.what == Row::kKept) o.what = Row::kChanged;
  o.rec = r.rec;
  r.what = Row::kErased;
  return true;
}

}  // namespace kqdm::catalogue

namespace {

using namespace kqdm::catalogue;

void put_be(unsigned char* at, int32_t v) { kqdm::put_word_be(at, v); }

// Host order <-> big-endian for the words the in-memory catalogue keeps in host order.
void host_words(Rec& r, bool to_host) {
  for (const std::size_t at : {std::size_t{0}, std::size_t{8}}) {
    int32_t v = 0;
    if (to_host) {
      v = get_be(r.data() + at);
      std::memcpy(r.data() + at, &v, 4);
    } else {
      std::memcpy(&v, r.data() + at, 4);
      put_be(r.data() + at, v);
    }
  }
}

bool good_kind(const unsigned char* rec) {
  const int32_t kind = get_be(rec);
  return kind == 11 || kind == 21;
}

// The zero-half rule: a key whose bytes 20-39 are zero names every entry whose first
// 20 key bytes match.
bool names(const unsigned char* key, const Rec& r) {
  const std::size_t n = zero(key + 20, 20) ? 20 : kKeyLen;
  return std::memcmp(r.data() + kKey, key, n) == 0;
}
bool same_id(const Rec& a, const Rec& b) { return std::memcmp(a.data() + kId, b.data() + kId, kIdLen) == 0; }
// The tags of the parked copies (tmp family, pending and set aside).
bool parks(unsigned char tag) { return tag == 0xE7 || tag == 0xF7; }

bool armed(const char* name, int32_t* code) { return kq_fail_take(name, code) != 0; }

std::string key20(const unsigned char* key) { return std::string(reinterpret_cast<const char*>(key), 20); }

// Loads more rows of the library inside a call's work (the store's rows only).
struct Loader {
  kqdm::Db* db = nullptr;
  const std::string* library = nullptr;
  int32_t more(std::vector<Row>& rows, const Scope& scope) const {
    int64_t last = 0;
    return db != nullptr ? load_rows(db, *library, true, scope, rows, &last) : 0;
  }
};

// One call on the catalogue of library: load the scope, work, write back, in one
// transaction. work returns 0 to keep what it did, else the call's failure (nothing is
// written). A writer meets no unreadable row (it fails first); a reader gets them
// marked bad. Without a store every row is in scope.
template <class Work>
int32_t with_catalogue(const std::string& library, bool write, const Scope& scope, Work work,
                       const Journal& journal = {}) {
  if (!kqdm::parts_store::connected()) {
    auto* parts = kqdm::memory_catalogue(library);
    if (parts == nullptr) return 1;
    if (kqdm::catalogue_unreachable(library)) return KQ_PAR_UNREACHABLE;
    std::vector<Row> rows(parts->size());
    for (std::size_t i = 0; i < parts->size(); ++i) {
      rows[i].seq = static_cast<int64_t>(i) + 1;
      rows[i].rec = (*parts)[i];
      host_words(rows[i].rec, false);
    }
    if (const int32_t rc = work(rows, Loader{}); rc != 0 || !write) return rc;
    parts->clear();
    for (Row& r : rows) {
      if (r.what == Row::kErased) continue;
      host_words(r.rec, true);
      parts->push_back(r.rec);
    }
    return 0;
  }
  using namespace kqdm;
  StoreCall call;
  Db* db = state().db;
  int32_t known = 0;
  {
    Stmt q(db, "SELECT count(*) FROM parts_libraries WHERE name = ?", Stmt::kept);
    q.blob(1, library);
    known = q.row() ? static_cast<int32_t>(q.col_int(0)) : 0;
  }
  if (call.failed()) return KQ_PARTS2_STORE_FAILED;
  if (known == 0) return 1;
  if (catalogue_unreachable(library)) return KQ_PAR_UNREACHABLE;
  // Inside a pass's transaction the call is a savepoint of it: done whole or not at all,
  // kept when the pass commits.
  const bool in_pass = pass_open();
  if (exec_kept(db, in_pass ? "SAVEPOINT catalogue_call" : write ? "BEGIN IMMEDIATE" : "BEGIN") != 0)
    return KQ_PARTS2_STORE_FAILED;
  auto fail = [&](int32_t rc) {
    if (in_pass) {
      exec_kept(db, "ROLLBACK TO catalogue_call");
      exec_kept(db, "RELEASE catalogue_call");
    } else {
      exec_kept(db, "ROLLBACK");
      forget_indexes();  // made in the transaction just rolled back, perhaps
    }
    return rc;
  };
  // The indexes are made by the first writer (a reader's transaction may not write).
  if (write && ensure_indexes(db) != 0) return fail(KQ_PARTS2_STORE_FAILED);
  std::vector<Row> rows;
  int64_t last = 0;
  if (const int32_t rc = load_rows(db, library, write, scope, rows, &last); rc != 0) return fail(rc);
  if (call.failed()) return fail(KQ_PARTS2_STORE_FAILED);
  if (const int32_t rc = work(rows, Loader{db, &library}); rc != 0 || !write) return rc != 0 ? fail(rc) : fail(0);
  if (call.failed()) return fail(KQ_PARTS2_STORE_FAILED);
  {
    // Any refused write fails the whole call, which goes back to where it began.
    RefusalEndsWork whole(db);
    if (const int32_t rc = write_rows(db, library, rows, last); rc != 0) return fail(rc);
    if (const int32_t rc = journal_note(db, library, journal, rows); rc != 0) return fail(rc);
  }
  if (call.failed() || exec_kept(db, in_pass ? "RELEASE catalogue_call" : "COMMIT") != 0)
    return fail(KQ_PARTS2_STORE_FAILED);
  return 0;
}

// The door of every writer: the library known by name, the write right, injection.
int32_t door(const char* fn, const char* name, std::string* library) {
  *library = kqdm::library_key(name);
  kq_trace("parts2", "%s(\"%s\")", fn, library->c_str());
  recover_dead_once();
  int32_t code = 0;
  if (armed(fn, &code)) return code != 0 ? code : 1;
  if (C_drm_chkprv1(KQ_PAR_WRITE, 0, 0, 0) != 0) return KQ_PARTS2_NO_RIGHT;
  return 0;
}

}  // namespace

KQ_EXPORT int32_t C_par_gaddinf(const char* /*vcr1*/, const char* name, const char* /*vcr2*/,
                                const char* /*group*/, const char* /*user*/, int32_t op, int32_t n,
                                const unsigned char* records, int32_t* status) {
  std::string library;
  if (const int32_t rc = door("C_par_gaddinf", name, &library); rc != 0) return rc;
  if (records == nullptr || status == nullptr || n < 1 || n > KQ_PAR_BATCH || op < 1 || op > 3) return 1;
  for (int32_t i = 0; i < n; ++i) {
    status[i] = 0;
    if (!good_kind(records + KQ_PAR_CATALOGUE * static_cast<std::size_t>(i))) return KQ_PARTS2_BAD_ROW;
  }
  // The rows of the batch's part numbers: an id is present when one of them holds it.
  Scope scope;
  for (int32_t i = 0; i < n; ++i)
    scope.numbers.push_back(
        std::string(reinterpret_cast<const char*>(records) + KQ_PAR_CATALOGUE * static_cast<std::size_t>(i) + kId,
                    kNumberLen));
  return with_catalogue(library, true, scope, [&](std::vector<Row>& rows, const Loader&) {
    for (int32_t i = 0; i < n; ++i) {
      Row add;
      add.what = Row::kAdded;
      std::memcpy(add.rec.data(), records + KQ_PAR_CATALOGUE * static_cast<std::size_t>(i), KQ_PAR_CATALOGUE);
      // op 2 of a tmp entry parks the committed entry it copies: the entry itself
      // moves into the tmp family, in its position and with its bytes, so the commit
      // deletes it and a cancel brings it back where it was.
      if (op == 2 && parks(add.rec[kKey])) {
        Row* held = nullptr;
        for (Row& r : rows)
          if (held == nullptr && live(r) && committed(r.rec) && same_id(r.rec, add.rec) &&
              std::memcmp(r.rec.data() + kKey, add.rec.data() + kKey + 20, 20) == 0 && zero(r.rec.data() + kKey + 20, 20))
            held = &r;
        if (held != nullptr) {
          std::memcpy(held->rec.data() + kKey, add.rec.data() + kKey, kKeyLen);
          if (held->what == Row::kKept) held->what = Row::kChanged;
          continue;
        }
      }
      // op 1 asks for every new id; ops 2 and 3 only for an entry given committed.
      if (op == 1 || committed(add.rec)) {
        bool present = false;
        for (const Row& r : rows) present = present || (live(r) && committed(r.rec) && same_id(r.rec, add.rec));
        if (present) {
          status[i] = KQ_PAR_PRESENT;
          continue;
        }
      }
      rows.push_back(add);
    }
    return 0;
  }, Journal{records + kKey, nullptr, false});
}

KQ_EXPORT int32_t C_par_grepdwg(const char* /*vcr1*/, const char* name, const char* /*vcr2*/,
                                const char* /*group*/, const char* /*user*/, const unsigned char* oldkey,
                                const unsigned char* newkey, int32_t* count) {
  if (count != nullptr) *count = 0;
  std::string library;
  if (const int32_t rc = door("C_par_grepdwg", name, &library); rc != 0) return rc;
  if (oldkey == nullptr || newkey == nullptr || count == nullptr || !tagged(oldkey[0])) return 1;
  const bool to_committed = zero(newkey, kKeyLen);
  if (!to_committed && !tagged(newkey[0])) return 1;
  const bool keep_id = zero(newkey + 20, 20);
  int32_t touched = 0;
  Scope scope;
  scope.keys.push_back(key20(oldkey));
  const int32_t rc = with_catalogue(library, true, scope, [&](std::vector<Row>& rows, const Loader& loader) {
    // A rename to committed form meets the committed entries of each drawing id it
    // brings back.
    if (to_committed) {
      Scope ids;
      for (const Row& r : rows)
        if (live(r) && names(oldkey, r.rec)) ids.keys.push_back(key20(r.rec.data() + kKey + 20));
      std::sort(ids.keys.begin(), ids.keys.end());
      ids.keys.erase(std::unique(ids.keys.begin(), ids.keys.end()), ids.keys.end());
      if (const int32_t rc = loader.more(rows, ids); rc != 0) return rc;
    }
    Committed committed_rows(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      Row& r = rows[i];
      if (!live(r) || !names(oldkey, r.rec)) continue;
      // An entry whose drawing id cannot start a committed key stays as it is.
      if (to_committed) {
        if (committed_rows.commit(r)) ++touched;
        continue;
      }
      unsigned char key[kKeyLen] = {};
      std::memcpy(key, newkey, kKeyLen);
      if (keep_id) std::memcpy(key + 20, r.rec.data() + kKey + 20, 20);
      std::memcpy(r.rec.data() + kKey, key, kKeyLen);
      if (r.what == Row::kKept) r.what = Row::kChanged;
      ++touched;
    }
    return 0;
  }, Journal{oldkey, newkey, to_committed});
  if (rc == 0) *count = touched;
  return rc;
}

KQ_EXPORT int32_t C_par_gdeldwg(const char* /*vcr1*/, const char* name, const char* /*vcr2*/,
                                const char* /*group*/, const char* /*user*/, const unsigned char* key,
                                int32_t* count) {
  if (count != nullptr) *count = 0;
  std::string library;
  if (const int32_t rc = door("C_par_gdeldwg", name, &library); rc != 0) return rc;
  if (key == nullptr || count == nullptr || zero(key, 20)) return 1;
  int32_t touched = 0;
  Scope scope;
  scope.keys.push_back(key20(key));
  const int32_t rc = with_catalogue(library, true, scope, [&](std::vector<Row>& rows, const Loader&) {
    for (Row& r : rows)
      if (live(r) && names(key, r.rec)) {
        r.what = Row::kErased;
        ++touched;
      }
    return 0;
  }, Journal{key, nullptr, false});
  if (rc == 0) *count = touched;
  return rc;
}

KQ_EXPORT int32_t kq_par_pass_begin(void) {
  if (!kqdm::parts_store::connected() || pass_open()) return 0;
  recover_dead_once();  // in its own transaction, before the pass's
  kqdm::StoreCall call;
  if (kqdm::exec_kept(kqdm::state().db, "BEGIN IMMEDIATE") != 0 || call.failed()) {
    kqdm::exec_kept(kqdm::state().db, "ROLLBACK");
    return KQ_PARTS2_STORE_FAILED;
  }
  g_pass = kqdm::state().connection;
  return 0;
}

KQ_EXPORT int32_t kq_par_pass_end(int32_t keep) {
  if (!pass_open()) return 0;
  g_pass = -1;
  kqdm::Db* db = kqdm::state().db;
  int32_t code = 0;
  const bool armed_fail = kq_fail_take("kq_par_pass_end", &code) != 0;
  kqdm::StoreCall call;
  if (keep != 0 && !armed_fail && kqdm::exec_kept(db, "COMMIT") == 0 && !call.failed()) return 0;
  kqdm::exec_kept(db, "ROLLBACK");
  forget_indexes();
  return keep != 0 ? (armed_fail && code != 0 ? code : KQ_PARTS2_STORE_FAILED) : 0;
}

namespace {

// ---- the listings (C_par_gfndpid's pages, C_par_gqrypcnt's count) ----
//
// A listing reads a library's entries page by page (ten a call) in catalogue order, the
// library window from the first page to the last. So that a page costs what it holds,
// not the catalogue's size, the positions of the last listing read (the seqs of the
// entries its key matches, in order) are kept and a page reads just its rows by seq
// through the primary key. They are begun again when the store changed since: another
// connection's commit (PRAGMA data_version) or any change made on this one
// (sqlite3_total_changes), or a new connection. Every entry matches an empty key or a
// key of wildcards only: its positions are the primary key's seqs, read from the index
// alone and only as far as a page needs them (the first page of a listing costs the
// same in any catalogue); the count is one count of the index while the store stays as
// it is. A key whose number holds a wildcard reads every row once to match it. A key
// naming one part number stays with the number index (with_catalogue).

struct Listing {
  int64_t connection = -1, data_version = -1, changes = -1;
  std::string library, key;   // key: "" for every entry, else the wildcard and 20 bytes
  std::vector<int64_t> seqs;  // matching entries (unreadable ones too), catalogue order
  bool complete = false;      // seqs holds them all (else a prefix: every entry only)
  int64_t count = -1;         // every entry: their number, once asked
};
Listing g_listing;

bool matches_all(char wild, const char* key20) {
  if (key20[0] == '\0') return true;
  for (std::size_t i = 0; i < kIdLen; ++i)
    if (key20[i] != wild) return false;
  return true;
}

// Whether the record (a row that could be read) matches key20 position by position.
bool matches(char wild, const char* key20, const Rec& r) {
  if (key20[0] == '\0') return true;
  for (std::size_t i = 0; i < kIdLen; ++i)
    if (key20[i] != wild && static_cast<unsigned char>(key20[i]) != r[kId + i]) return false;
  return true;
}

// The kept listing of library and key, begun again (empty) when the store changed since
// it was read or it is another listing.
Listing& listing_of(kqdm::Db* db, const std::string& library, const std::string& key) {
  using namespace kqdm;
  int64_t version = -1, changes = 0;
  if (on_server(db)) {
    // Another workstation's commit cannot be seen from here: a server's listing is
    // begun again at every call.
    static int64_t calls = 0;
    version = ++calls;
  } else {
    Stmt v(db, "PRAGMA data_version", Stmt::kept);
    if (v.row()) version = v.col_int(0);
    changes = sqlite3_total_changes64(db->lite);
  }
  Listing& l = g_listing;
  if (l.connection != state().connection || l.data_version != version || l.changes != changes ||
      l.library != library || l.key != key) {
    l = Listing{};
    l.connection = state().connection;
    l.data_version = version;
    l.changes = changes;
    l.library = library;
    l.key = key;
  }
  return l;
}

// The listing's positions up to want (all of them for a key that is matched row by
// row); 0 or the store's failure (the listing then forgotten).
int32_t listing_positions(kqdm::Db* db, Listing& l, std::size_t want, char wild, const char* key20) {
  using namespace kqdm;
  if (l.complete || l.seqs.size() >= want) return 0;
  if (l.key.empty()) {
    // Every entry: the primary key's seqs after the last one known, in runs that grow
    // with the listing, from the index alone.
    while (!l.complete && l.seqs.size() < want) {
      const std::size_t run = std::max<std::size_t>({want - l.seqs.size(), l.seqs.size() / 2, 64});
      Stmt q(db, "SELECT seq FROM catalogue_parts WHERE library = ?1 AND seq > ?2 ORDER BY seq LIMIT ?3",
             Stmt::kept);
      q.blob(1, l.library).integer(2, l.seqs.empty() ? INT64_MIN : l.seqs.back()).integer(3, static_cast<int64_t>(run));
      std::size_t got = 0;
      while (q.row()) {
        l.seqs.push_back(q.col_int(0));
        ++got;
      }
      if (got < run) l.complete = true;
      if (state().store_rc != 0) break;
    }
  } else {
    std::vector<Row> rows;
    std::set<int64_t> have;
    Stmt q(db, (std::string(kColumns) + "1 = 1 ORDER BY seq").c_str(), Stmt::kept);
    q.blob(1, l.library);
    if (const int32_t rc = read_rows(q, false, have, rows); rc != 0) return rc;
    for (const Row& r : rows)
      if (r.bad || matches(wild, key20, r.rec)) l.seqs.push_back(r.seq);  // an unreadable row counts as a match
    l.complete = true;
  }
  if (state().store_rc != 0) {
    g_listing = Listing{};
    return KQ_PARTS2_STORE_FAILED;
  }
  return 0;
}

// The page from..to of a listing of the store's catalogue, inside a read transaction.
int32_t store_listing(const std::string& library, char wild, const char* key20, int32_t from, int32_t to,
                      std::string* out, int32_t* size) {
  using namespace kqdm;
  StoreCall call;
  Db* db = state().db;
  {
    Stmt q(db, "SELECT count(*) FROM parts_libraries WHERE name = ?", Stmt::kept);
    q.blob(1, library);
    if (!q.row() || q.col_int(0) == 0) return call.failed() ? KQ_PARTS2_STORE_FAILED : 1;
  }
  if (catalogue_unreachable(library)) return KQ_PAR_UNREACHABLE;
  const bool own = !pass_open();  // inside a pass the pass's transaction holds the reads
  if (own && exec_kept(db, "BEGIN") != 0) return KQ_PARTS2_STORE_FAILED;
  auto done = [&](int32_t rc) {
    if (own) exec_kept(db, "COMMIT");
    return rc != 0 ? rc : call.failed() ? KQ_PARTS2_STORE_FAILED : 0;
  };
  const std::string key = matches_all(wild, key20) ? std::string() : std::string(1, wild) + std::string(key20, kIdLen);
  Listing& l = listing_of(db, library, key);
  if (size != nullptr) {
    // Every entry's number, asked once of the primary key while the store stays as it is.
    if (l.count < 0 && l.complete) l.count = static_cast<int64_t>(l.seqs.size());
    if (l.count < 0) {
      Stmt q(db, "SELECT count(*) FROM catalogue_parts WHERE library = ?", Stmt::kept);
      q.blob(1, library);
      if (!q.row()) return done(KQ_PARTS2_STORE_FAILED);
      l.count = q.col_int(0);
    }
    *size = static_cast<int32_t>(std::min<int64_t>(l.count, INT32_MAX));
  }
  if (out == nullptr || from < 1) return done(0);
  const std::size_t want = static_cast<std::size_t>(from) - 1 + KQ_PAR_BATCH;
  if (const int32_t rc = listing_positions(db, l, want, wild, key20); rc != 0) return done(rc);
  const std::vector<int64_t>& seqs = l.seqs;
  if (static_cast<std::size_t>(from) > seqs.size()) return done(0);
  const std::size_t first = static_cast<std::size_t>(from) - 1;
  const std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(to) - first, KQ_PAR_BATCH, seqs.size() - first});
  // The page's rows by seq, through the primary key.
  std::string sql = std::string(kColumns) + "seq IN (";
  for (std::size_t i = 0; i < n; ++i) sql += (i == 0 ? "?" : ", ?") + std::to_string(i + 2);
  sql += ") ORDER BY seq";
  Stmt q(db, sql.c_str(), Stmt::kept);
  q.blob(1, library);
  for (std::size_t i = 0; i < n; ++i) q.integer(static_cast<int>(i + 2), seqs[first + i]);
  std::vector<Row> rows;
  std::set<int64_t> have;
  if (const int32_t rc = read_rows(q, false, have, rows); rc != 0) return done(rc);
  if (call.failed()) return done(KQ_PARTS2_STORE_FAILED);
  if (rows.size() != n) {  // the store changed under the kept positions: read them again
    g_listing = Listing{};
    return done(KQ_PARTS2_STORE_FAILED);
  }
  for (const Row& r : rows) {
    if (r.bad) return done(KQ_PARTS2_BAD_ROW);
    out->append(reinterpret_cast<const char*>(r.rec.data()), r.rec.size());
  }
  return done(0);
}

// The page from..to of a listing of a library kept in memory (no store).
int32_t memory_listing(const std::string& library, char wild, const char* key20, int32_t from, int32_t to,
                       std::string* out) {
  auto* parts = kqdm::memory_catalogue(library);
  if (parts == nullptr) return 1;
  if (kqdm::catalogue_unreachable(library)) return KQ_PAR_UNREACHABLE;
  const bool all = matches_all(wild, key20);
  int32_t k = 0, n = 0;
  for (std::size_t i = all ? static_cast<std::size_t>(from) - 1 : 0; i < parts->size() && n < KQ_PAR_BATCH; ++i) {
    Rec r = (*parts)[i];
    host_words(r, false);
    if (all) {
      k = static_cast<int32_t>(i) + 1;
    } else {
      if (!matches(wild, key20, r)) continue;
      ++k;
    }
    if (k < from) continue;
    if (k > to) break;
    out->append(reinterpret_cast<const char*>(r.data()), r.size());
    ++n;
  }
  return 0;
}

}  // namespace

namespace kqdm {

// The records number from..to (at most KQ_PAR_BATCH) of those whose number and sub
// number match key20 position by position, wild matching any character (an empty key
// matching every entry); appended to out as big-endian records. Tagged entries are
// returned too. A key whose number has no wildcard reads only that number's rows; every
// other key is a listing (above).
int32_t catalogue_matching(const std::string& library, char wild, const char* key20, int32_t from, int32_t to,
                           std::string* out) {
  recover_dead_once();
  const bool listing = key20[0] == '\0' || std::memchr(key20, wild, kNumberLen) != nullptr;
  if (listing) {
    if (!parts_store::connected()) return memory_listing(library, wild, key20, from, to, out);
    return store_listing(library, wild, key20, from, to, out, nullptr);
  }
  Scope scope;
  scope.numbers.push_back(std::string(key20, kNumberLen));
  return with_catalogue(library, false, scope, [&](std::vector<Row>& rows, const Loader&) {
    int32_t k = 0;
    int32_t n = 0;
    for (const Row& r : rows) {
      // An unreadable row counts as a match, so a page that would hold it fails and the
      // pages before it still read.
      bool match = true;
      for (std::size_t i = 0; !r.bad && i < kIdLen && match; ++i)
        match = key20[i] == wild || static_cast<unsigned char>(key20[i]) == r.rec[kId + i];
      if (!match) continue;
      ++k;
      if (k < from || k > to || n >= KQ_PAR_BATCH) continue;
      if (r.bad) return KQ_PARTS2_BAD_ROW;
      out->append(reinterpret_cast<const char*>(r.rec.data()), r.rec.size());
      ++n;
    }
    return 0;
  });
}

int32_t catalogue_size(const std::string& library, int32_t* count) {
  *count = 0;
  return store_listing(library, ' ', "", 1, 0, nullptr, count);
}

}  // namespace kqdm
