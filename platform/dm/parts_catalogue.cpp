// Drawing-manager layer: the parts catalogue's writers (C_par_gaddinf, C_par_grepdwg,
// C_par_gdeldwg) and the part-id search of C_par_gfndpid (parts_libraries.h).
//
// A call reads the library's entries, works on them in order and writes back only what
// it changed, all inside one BEGIN IMMEDIATE transaction of the drawing manager's
// store: a crash or a failure in the middle leaves the catalogue as it was before the
// call. Every value is bound, never written into the SQL text. Entries keep their
// positions: a rename updates its row in place, an added entry goes after the last.
// Without a store the same work is done on the in-memory catalogue of
// parts_libraries.cpp (kind and level kept in host order there).
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dm/dm_internal.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_catalogue.h"
#include "platform/dm/parts_libraries.h"
#include "platform/dm/parts_store.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

namespace {

constexpr std::size_t kKey = 12;   // the key's first byte in a record
constexpr std::size_t kKeyLen = 40;
constexpr std::size_t kId = 52;    // number (16) and sub number (4)
constexpr std::size_t kIdLen = 20;

using Rec = std::array<unsigned char, KQ_PAR_CATALOGUE>;

struct Row {
  int64_t seq = 0;  // the store's position; 0 for a row this call adds
  Rec rec{};        // kind, nchild and level big-endian
  bool bad = false; // a row of another length or kind: unreadable
  enum { kKept, kChanged, kAdded, kErased } what = kKept;
};

int32_t get_be(const unsigned char* at) {
  return static_cast<int32_t>((uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3]);
}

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

bool tagged(unsigned char first) { return first >= 0xE0; }
// A first byte that a committed key may start with (the listings' plain first byte).
bool plain(unsigned char c) { return c >= 32 && c != 127 && !(c >= 128 && c <= 160) && !tagged(c); }
bool committed(const Rec& r) { return plain(r[kKey]); }
bool zero(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}
// The zero-half rule: a key whose bytes 20-39 are zero names every entry whose first
// 20 key bytes match.
bool names(const unsigned char* key, const Rec& r) {
  const std::size_t n = zero(key + 20, 20) ? 20 : kKeyLen;
  return std::memcmp(r.data() + kKey, key, n) == 0;
}
bool same_id(const Rec& a, const Rec& b) { return std::memcmp(a.data() + kId, b.data() + kId, kIdLen) == 0; }

bool armed(const char* name, int32_t* code) { return kq_fail_take(name, code) != 0; }

// The library's rows from the store, inside the caller's transaction.
int32_t load_rows(sqlite3* db, const std::string& library, bool write, std::vector<Row>& rows, int64_t* last) {
  using namespace kqdm;
  *last = 0;
  Stmt q(db, "SELECT seq, record, kind, level FROM catalogue_parts WHERE library = ? ORDER BY seq");
  q.blob(1, library);
  while (q.row()) {
    Row r;
    r.seq = q.col_int(0);
    const std::string rec = q.col_blob(1);
    const int64_t kind = q.col_int(2);
    r.bad = rec.size() != KQ_PAR_CATALOGUE || (kind != 11 && kind != 21);
    if (r.bad && write) return KQ_PARTS2_BAD_ROW;
    if (!r.bad) std::memcpy(r.rec.data(), rec.data(), rec.size());
    put_be(r.rec.data(), static_cast<int32_t>(kind));
    put_be(r.rec.data() + 8, static_cast<int32_t>(q.col_int(3)));
    *last = r.seq;
    rows.push_back(r);
  }
  return 0;
}

// What the work changed, written back inside the caller's transaction.
int32_t write_rows(sqlite3* db, const std::string& library, const std::vector<Row>& rows, int64_t last) {
  using namespace kqdm;
  for (const Row& r : rows) {
    if (r.what == Row::kKept) continue;
    const std::string rec(reinterpret_cast<const char*>(r.rec.data()), r.rec.size());
    if (r.what == Row::kErased) {
      Stmt s(db, "DELETE FROM catalogue_parts WHERE library = ? AND seq = ?");
      s.blob(1, library).integer(2, r.seq);
      if (s.step() != SQLITE_DONE) return KQ_PARTS2_STORE_FAILED;
    } else if (r.what == Row::kChanged) {
      Stmt s(db, "UPDATE catalogue_parts SET record = ?, kind = ?, level = ? WHERE library = ? AND seq = ?");
      s.blob(1, rec).integer(2, get_be(r.rec.data())).integer(3, get_be(r.rec.data() + 8)).blob(4, library);
      s.integer(5, r.seq);
      if (s.step() != SQLITE_DONE) return KQ_PARTS2_STORE_FAILED;
    } else {
      Stmt s(db, "INSERT INTO catalogue_parts(library, seq, kind, level, record) VALUES(?, ?, ?, ?, ?)");
      s.blob(1, library).integer(2, ++last).integer(3, get_be(r.rec.data())).integer(4, get_be(r.rec.data() + 8));
      s.blob(5, rec);
      if (s.step() != SQLITE_DONE) return KQ_PARTS2_STORE_FAILED;
    }
  }
  return 0;
}

// The journal's side of one writer call of a tagged key (see journal_note below).
struct Journal {
  const unsigned char* stamp_key = nullptr;  // a key carrying the process stamp, or null
  const unsigned char* id_key = nullptr;     // a key whose drawing id the filing now has
  bool restores = false;                     // the call brings entries to committed form
};
int32_t journal_note(sqlite3* db, const std::string& library, const std::vector<Row>& rows, const Journal& j);

// One call on the catalogue of library: load, work, write back, in one transaction.
// work returns 0 to keep what it did, else the call's failure (nothing is written). A
// writer meets no unreadable row (it fails first); a reader gets them marked bad.
template <class Work>
int32_t with_catalogue(const std::string& library, bool write, Work work, const Journal& journal = {}) {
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
    if (const int32_t rc = work(rows); rc != 0 || !write) return rc;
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
  sqlite3* db = state().db;
  int32_t known = 0;
  {
    Stmt q(db, "SELECT count(*) FROM parts_libraries WHERE name = ?");
    q.blob(1, library);
    known = q.row() ? static_cast<int32_t>(q.col_int(0)) : 0;
  }
  if (call.failed()) return KQ_PARTS2_STORE_FAILED;
  if (known == 0) return 1;
  if (catalogue_unreachable(library)) return KQ_PAR_UNREACHABLE;
  if (exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN") != 0) return KQ_PARTS2_STORE_FAILED;
  auto fail = [&](int32_t rc) {
    exec(db, "ROLLBACK");
    return rc;
  };
  std::vector<Row> rows;
  int64_t last = 0;
  if (const int32_t rc = load_rows(db, library, write, rows, &last); rc != 0) return fail(rc);
  if (call.failed()) return fail(KQ_PARTS2_STORE_FAILED);
  if (const int32_t rc = work(rows); rc != 0 || !write) return rc != 0 ? fail(rc) : fail(0);
  if (const int32_t rc = write_rows(db, library, rows, last); rc != 0) return fail(rc);
  if (const int32_t rc = journal_note(db, library, rows, journal); rc != 0) return fail(rc);
  if (call.failed() || exec(db, "COMMIT") != 0) return fail(KQ_PARTS2_STORE_FAILED);
  return 0;
}

bool live(const Row& r) { return r.what != Row::kErased; }

// Brings tagged row r to committed form (its own drawing id + 20 zero bytes); a
// committed entry of the same drawing, number and sub number is replaced in its own
// position, so a cancel brings a parked entry back where it was. False (r unchanged)
// when its drawing id cannot start a committed key.
bool commit_entry(std::vector<Row>& rows, Row& r) {
  if (!plain(r.rec[kKey + 20])) return false;
  unsigned char key[kKeyLen] = {};
  std::memcpy(key, r.rec.data() + kKey + 20, 20);
  std::memcpy(r.rec.data() + kKey, key, kKeyLen);
  if (r.what == Row::kKept) r.what = Row::kChanged;
  for (Row& o : rows)
    if (live(o) && &o != &r && committed(o.rec) && same_id(o.rec, r.rec) &&
        std::memcmp(o.rec.data() + kKey, key, kKeyLen) == 0) {
      if (o.rec != r.rec && o.what == Row::kKept) o.what = Row::kChanged;
      o.rec = r.rec;
      r.what = Row::kErased;
      break;
    }
  return true;
}

// ---- the journal of pending registrations, one row a process stamp ----
//
// Every writer call of a tagged key notes, in its own transaction, the stamp's library,
// drawing id, host, process id and the process's start time; the row goes when the
// stamp has no entry left. The drawing filing's row commit marks this process's rows
// filed, and the first call that brings filed entries to committed form marks them
// restored (the commit's deletion of the drawing's old entries is done by then).

const char* kJournalTable =
    "CREATE TABLE IF NOT EXISTS catalogue_journal(stamp BLOB PRIMARY KEY, library BLOB NOT NULL, "
    "drawing BLOB NOT NULL, host BLOB NOT NULL, pid INTEGER NOT NULL, started INTEGER NOT NULL, "
    "filed INTEGER NOT NULL DEFAULT 0, restored INTEGER NOT NULL DEFAULT 0)";

std::string host_name() {
  char h[256] = {};
  if (::gethostname(h, sizeof h - 1) != 0) return "?";
  return h;
}

// The start time of process pid (clock ticks after boot), -1 when there is none.
int64_t started_at(long pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return -1;
  char buf[1024] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  char* p = std::strrchr(buf, ')');  // the command name may hold blanks
  if (p == nullptr) return -1;
  long long v = -1;
  int field = 2;
  for (const char* t = std::strtok(p + 1, " "); t != nullptr; t = std::strtok(nullptr, " "))
    if (++field == 22) {
      v = std::atoll(t);
      break;
    }
  return v;
}

bool stamp_of(const Row& r, const std::string& stamp) {
  return live(r) && tagged(r.rec[kKey]) && std::memcmp(r.rec.data() + kKey + 1, stamp.data(), 19) == 0;
}

int32_t journal_note(sqlite3* db, const std::string& library, const std::vector<Row>& rows, const Journal& j) {
  using namespace kqdm;
  if (j.stamp_key == nullptr || !tagged(j.stamp_key[0])) return 0;
  if (exec(db, kJournalTable) != 0) return KQ_PARTS2_STORE_FAILED;
  const std::string stamp(reinterpret_cast<const char*>(j.stamp_key) + 1, 19);
  const Row* any = nullptr;
  for (const Row& r : rows)
    if (stamp_of(r, stamp)) {
      any = &r;
      break;
    }
  if (any == nullptr) {
    Stmt d(db, "DELETE FROM catalogue_journal WHERE stamp = ?");
    d.blob(1, stamp);
    return d.step() == SQLITE_DONE ? 0 : KQ_PARTS2_STORE_FAILED;
  }
  const unsigned char* id = j.id_key != nullptr && tagged(j.id_key[0]) && !zero(j.id_key + 20, 20) ? j.id_key + 20
                                                                                                : nullptr;
  const std::string drawing(reinterpret_cast<const char*>(id != nullptr ? id : any->rec.data() + kKey + 20), 20);
  Stmt w(db,
         "INSERT INTO catalogue_journal(stamp, library, drawing, host, pid, started) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
         "ON CONFLICT(stamp) DO UPDATE SET drawing = CASE WHEN ?7 THEN ?3 ELSE drawing END, "
         "restored = CASE WHEN filed <> 0 AND ?8 THEN 1 ELSE restored END");
  w.blob(1, stamp).blob(2, library).blob(3, drawing).blob(4, host_name());
  w.integer(5, static_cast<int64_t>(::getpid())).integer(6, started_at(static_cast<long>(::getpid())));
  w.integer(7, id != nullptr ? 1 : 0).integer(8, j.restores ? 1 : 0);
  return w.step() == SQLITE_DONE ? 0 : KQ_PARTS2_STORE_FAILED;
}

struct Pending {
  std::string stamp, library, drawing, host;
  int64_t pid = 0, started = 0;
  bool filed = false, restored = false;
};

std::vector<Pending> pending_registrations(sqlite3* db) {
  using namespace kqdm;
  std::vector<Pending> out;
  if (exec(db, kJournalTable) != 0) return out;
  Stmt q(db, "SELECT stamp, library, drawing, host, pid, started, filed, restored FROM catalogue_journal");
  while (q.row()) {
    Pending p;
    p.stamp = q.col_blob(0);
    p.library = q.col_blob(1);
    p.drawing = q.col_blob(2);
    p.host = q.col_blob(3);
    p.pid = q.col_int(4);
    p.started = q.col_int(5);
    p.filed = q.col_int(6) != 0;
    p.restored = q.col_int(7) != 0;
    if (p.stamp.size() == 19 && p.drawing.size() == 20) out.push_back(p);
  }
  return out;
}

bool process_alive(const Pending& p) {
  if (p.host != host_name()) return true;  // another host's: only kqdmadmin recover
  return started_at(static_cast<long>(p.pid)) == p.started;
}

// Resolves a dead stamp's entries inside the caller's transaction: forward as the
// commit when its drawing was filed after its entries, else back as the cancel.
int32_t resolve(sqlite3* db, const Pending& p) {
  using namespace kqdm;
  std::vector<Row> rows;
  int64_t last = 0;
  if (const int32_t rc = load_rows(db, p.library, true, rows, &last); rc != 0) return rc;
  auto family = [&](unsigned char tag) {
    std::vector<Row*> out;
    for (Row& r : rows)
      if (stamp_of(r, p.stamp) && r.rec[kKey] == tag) out.push_back(&r);
    return out;
  };
  auto erase = [&](unsigned char tag) {
    for (Row* r : family(tag)) r->what = Row::kErased;
  };
  auto restore = [&](unsigned char tag) {
    for (Row* r : family(tag)) commit_entry(rows, *r);
  };
  // Whatever is still pending is set aside (on the way forward under the filed id).
  for (Row& r : rows) {
    if (!stamp_of(r, p.stamp) || r.rec[kKey] > 0xEF) continue;
    if (p.filed && r.rec[kKey] != 0xE7) std::memcpy(r.rec.data() + kKey + 20, p.drawing.data(), 20);
    r.rec[kKey] = static_cast<unsigned char>(r.rec[kKey] + 0x10);
    if (r.what == Row::kKept) r.what = Row::kChanged;
  }
  if (p.filed) {
    if (!p.restored)
      for (Row& r : rows)
        if (live(r) && committed(r.rec) && std::memcmp(r.rec.data() + kKey, p.drawing.data(), 20) == 0 &&
            zero(r.rec.data() + kKey + 20, 20))
          r.what = Row::kErased;
    erase(0xFE);
    restore(0xFF);
    erase(0xF7);
    restore(0xF1);
    restore(0xF0);
  } else {
    restore(0xF7);
  }
  for (Row& r : rows)
    if (stamp_of(r, p.stamp)) r.what = Row::kErased;
  if (const int32_t rc = write_rows(db, p.library, rows, last); rc != 0) return rc;
  Stmt d(db, "DELETE FROM catalogue_journal WHERE stamp = ?");
  d.blob(1, p.stamp);
  kq_trace("parts2", "registration %.19s recovered %s", p.stamp.c_str(), p.filed ? "forward" : "back");
  return d.step() == SQLITE_DONE ? 0 : KQ_PARTS2_STORE_FAILED;
}

// Resolves the chosen pending registrations in one transaction.
template <class Choose>
int32_t resolve_where(Choose choose, int32_t* resolved) {
  using namespace kqdm;
  if (resolved != nullptr) *resolved = 0;
  if (!parts_store::connected()) return 0;
  StoreCall call;
  sqlite3* db = state().db;
  if (exec(db, "BEGIN IMMEDIATE") != 0) return KQ_PARTS2_STORE_FAILED;
  int32_t n = 0;
  for (const Pending& p : pending_registrations(db)) {
    if (!choose(p)) continue;
    if (const int32_t rc = resolve(db, p); rc != 0) {
      exec(db, "ROLLBACK");
      return rc;
    }
    ++n;
  }
  if (call.failed() || exec(db, "COMMIT") != 0) {
    exec(db, "ROLLBACK");
    return KQ_PARTS2_STORE_FAILED;
  }
  if (resolved != nullptr) *resolved = n;
  return 0;
}

bool g_recovered = false;

// A process's first catalogue call resolves the registrations its host's dead
// processes left.
void recover_dead_once() {
  if (g_recovered || !kqdm::parts_store::connected()) return;
  g_recovered = true;
  resolve_where([](const Pending& p) { return !process_alive(p); }, nullptr);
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
  return with_catalogue(library, true, [&](std::vector<Row>& rows) {
    for (int32_t i = 0; i < n; ++i) {
      Row add;
      add.what = Row::kAdded;
      std::memcpy(add.rec.data(), records + KQ_PAR_CATALOGUE * static_cast<std::size_t>(i), KQ_PAR_CATALOGUE);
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
  const int32_t rc = with_catalogue(library, true, [&](std::vector<Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      Row& r = rows[i];
      if (!live(r) || !names(oldkey, r.rec)) continue;
      // An entry whose drawing id cannot start a committed key stays as it is.
      if (to_committed) {
        if (commit_entry(rows, r)) ++touched;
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
  const int32_t rc = with_catalogue(library, true, [&](std::vector<Row>& rows) {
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

namespace kqdm {

// The records number from..to (at most KQ_PAR_BATCH) of those whose number and sub
// number match key20 position by position, wild matching any character (an empty key
// matching every entry); appended to out as big-endian records. Tagged entries are
// returned too.
int32_t catalogue_matching(const std::string& library, char wild, const char* key20, int32_t from, int32_t to,
                           std::string* out) {
  recover_dead_once();
  return with_catalogue(library, false, [&](std::vector<Row>& rows) {
    int32_t k = 0;
    int32_t n = 0;
    for (const Row& r : rows) {
      // An empty key lists every entry; an unreadable row counts as a match, so a page
      // that would hold it fails and the pages before it still read.
      bool match = true;
      for (std::size_t i = 0; key20[0] != '\0' && !r.bad && i < kIdLen && match; ++i)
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

}  // namespace kqdm

namespace kqdm {

// The drawing filing's row commit: this process's pending registrations are filed.
// A drawing filed by its id (id20, NUL padded from its first NUL) is noted as the
// registration's drawing: a registration keyed in under another id has its entries
// renamed to the filed id only after the filing (the id pair's rename), and a process
// killed in between is carried forward under the id the drawing now has.
int32_t catalogue_journal_filed(sqlite3* db, const char* id20) {
  if (exec(db, kJournalTable) != 0) return 1;
  Stmt w(db, id20 != nullptr
                 ? "UPDATE catalogue_journal SET filed = 1, drawing = ?4 WHERE host = ?1 AND pid = ?2 AND started = ?3"
                 : "UPDATE catalogue_journal SET filed = 1 WHERE host = ?1 AND pid = ?2 AND started = ?3");
  w.blob(1, host_name()).integer(2, static_cast<int64_t>(::getpid()));
  w.integer(3, started_at(static_cast<long>(::getpid())));
  if (id20 != nullptr) {
    std::string drawing(id20, strnlen(id20, 20));
    drawing.resize(20, '\0');
    w.blob(4, drawing);
  }
  return w.step() == SQLITE_DONE ? 0 : 1;
}

}  // namespace kqdm

KQ_EXPORT int32_t kq_par_recover(const char* stamp) {
  if (stamp == nullptr || std::strlen(stamp) != 19) return 1;
  const std::string want(stamp, 19);
  bool found = false, alive = false;
  int32_t n = 0;
  const int32_t rc = resolve_where(
      [&](const Pending& p) {
        if (p.stamp != want) return false;
        found = true;
        alive = p.host == host_name() && process_alive(p);
        return !alive;
      },
      &n);
  if (rc != 0) return rc;
  if (!found) return 1;
  return alive ? 2 : 0;
}

KQ_EXPORT int32_t kq_par_journal_count(void) {
  if (!kqdm::parts_store::connected()) return 0;
  kqdm::StoreCall call;
  const auto all = pending_registrations(kqdm::state().db);
  return call.failed() ? -1 : static_cast<int32_t>(all.size());
}

KQ_EXPORT void kq_par_journal_reset(void) { g_recovered = false; }

KQ_EXPORT int32_t kq_par_journal_filed(void) {
  if (!kqdm::parts_store::connected()) return 0;
  kqdm::StoreCall call;
  sqlite3* db = kqdm::state().db;
  if (kqdm::exec(db, "BEGIN IMMEDIATE") != 0) return KQ_PARTS2_STORE_FAILED;
  if (kqdm::catalogue_journal_filed(db, nullptr) != 0 || call.failed() || kqdm::exec(db, "COMMIT") != 0) {
    kqdm::exec(db, "ROLLBACK");
    return KQ_PARTS2_STORE_FAILED;
  }
  return 0;
}
