// Drawing-manager layer: the journal of pending parts registrations, one row a
// process stamp, and their recovery (kq_par_recover and a process's first catalogue
// call), beside the catalogue's writers of parts_catalogue.cpp.
//
// Every writer call of a tagged key notes, in its own transaction, the stamp's library,
// drawing id, host, process id and the process's start time; the row goes when the
// stamp has no entry left. The drawing filing's row commit marks this process's rows
// filed, and the first call that brings filed entries to committed form marks them
// restored (the commit's deletion of the drawing's old entries is done by then). One
// library drawing has one pending registration at a time: a second one is refused
// (KQ_PAR_BUSY at its first write, or its filing) while the first is pending.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dm/catalogue_rows.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_libraries.h"
#include "platform/dm/parts_store.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

namespace kqdm::catalogue {
namespace {

const char* const kJournalTable = kCatalogueJournalTable;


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

// The journal's table, made by the first writer that needs it (inside its transaction):
// asked of the schema through a kept statement, so a rolled-back one is made again.
int32_t journal_table(Db* db) {
  if (kqdm::on_server(db)) return 0;  // a server's store holds every table from its start
  {
    kqdm::Stmt q(db,
                 "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'catalogue_journal'",
                 kqdm::Stmt::kept);
    if (q.row()) return 0;
  }
  return kqdm::exec(db, kJournalTable) != 0 ? 1 : 0;
}

bool stamp_of(const Row& r, const std::string& stamp) {
  return live(r) && tagged(r.rec[kKey]) && std::memcmp(r.rec.data() + kKey + 1, stamp.data(), 19) == 0;
}

struct Pending {
  std::string stamp, library, drawing, host;
  int64_t pid = 0, started = 0;
  bool filed = false, restored = false;
};

bool process_alive(const Pending& p) {
  if (p.host != host_name()) return true;  // another host's: only kqdmadmin recover
  return started_at(static_cast<long>(p.pid)) == p.started;
}

bool g_recovered = false;

// Another pending registration of this library drawing (library, drawing 20) than
// those of stamp (or, with stamp empty, of this process): a second filing of one
// library drawing would leave the drawing of one filing under the entries of the
// other. A dead process's is resolved by the next catalogue call.
bool drawing_held_elsewhere(Db* db, const std::string& library, const std::string& drawing,
                            const std::string& stamp) {
  using namespace kqdm;
  Stmt q(db, "SELECT host, pid, started FROM catalogue_journal WHERE library = ?1 AND drawing = ?2 AND stamp <> ?3",
         Stmt::kept);
  q.blob(1, library).blob(2, drawing).blob(3, stamp);
  const std::string host = host_name();
  const int64_t pid = ::getpid(), started = started_at(static_cast<long>(pid));
  while (q.row()) {
    Pending p;
    p.host = q.col_blob(0);
    p.pid = q.col_int(1);
    p.started = q.col_int(2);
    if (stamp.empty() && p.host == host && p.pid == pid && p.started == started) continue;
    if (!process_alive(p)) g_recovered = false;
    kq_trace("parts2", "library drawing %.20s held by the registration of process %lld on %s", drawing.c_str(),
             static_cast<long long>(p.pid), p.host.c_str());
    return true;
  }
  return false;
}

// The first row of stamp in the library, one of the filing's own records first (a
// parked copy, tag 0xE7 or 0xF7, carries another drawing's id): its record, or empty.
std::string first_row_of(Db* db, const std::string& library, const std::string& stamp, bool own) {
  using namespace kqdm;
  std::string sql = "SELECT record FROM catalogue_parts WHERE library = ?1 AND substr(record, 13, 20) IN (";
  std::vector<std::string> keys;
  for (int tag = 0xE0; tag <= 0xFF; ++tag)
    if ((tag == 0xE7 || tag == 0xF7) != own) keys.push_back(std::string(1, static_cast<char>(tag)) + stamp);
  for (std::size_t i = 0; i < keys.size(); ++i) sql += (i == 0 ? "?" : ", ?") + std::to_string(i + 2);
  sql += ") LIMIT 1";
  Stmt q(db, sql.c_str(), Stmt::kept);
  q.blob(1, library);
  for (std::size_t i = 0; i < keys.size(); ++i) q.blob(static_cast<int>(i + 2), keys[i]);
  return q.row() ? q.col_blob(0) : std::string();
}

}  // namespace

int32_t journal_note(Db* db, const std::string& library, const Journal& j, const std::vector<Row>& rows) {
  using namespace kqdm;
  if (j.stamp_key == nullptr || !tagged(j.stamp_key[0])) return 0;
  if (journal_table(db) != 0) return KQ_PARTS2_STORE_FAILED;
  const std::string stamp(reinterpret_cast<const char*>(j.stamp_key) + 1, 19);
  // A record of the stamp the call leaves (one of the filing's own first), from the
  // call's rows when they hold one, else asked of the store.
  std::string any;
  for (const Row& r : rows)
    if (stamp_of(r, stamp) && r.rec[kKey] != 0xE7 && r.rec[kKey] != 0xF7) {
      any.assign(reinterpret_cast<const char*>(r.rec.data()), r.rec.size());
      break;
    }
  if (any.empty()) any = first_row_of(db, library, stamp, true);
  if (any.empty()) any = first_row_of(db, library, stamp, false);
  if (any.size() != KQ_PAR_CATALOGUE) {
    Stmt d(db, "DELETE FROM catalogue_journal WHERE stamp = ?", Stmt::kept);
    d.blob(1, stamp);
    return d.step() == SQLITE_DONE ? 0 : KQ_PARTS2_STORE_FAILED;
  }
  const unsigned char* id = j.id_key != nullptr && tagged(j.id_key[0]) && !zero(j.id_key + 20, 20) ? j.id_key + 20
                                                                                                : nullptr;
  const std::string drawing = id != nullptr ? std::string(reinterpret_cast<const char*>(id), 20) : any.substr(kKey + 20, 20);
  bool known = false;
  {
    Stmt q(db, "SELECT 1 FROM catalogue_journal WHERE stamp = ?", Stmt::kept);
    q.blob(1, stamp);
    known = q.row();
  }
  if ((!known || id != nullptr) && drawing_held_elsewhere(db, library, drawing, stamp)) return KQ_PAR_BUSY;
  // A known stamp's row changes only with a new drawing id or a restoring call: it is not
  // written again otherwise (each rewrite inside a pass's one transaction would leave a
  // row version the next look-up of the stamp walks past).
  if (known && id == nullptr && !j.restores) return 0;
  Stmt w(db,
         "INSERT INTO catalogue_journal(stamp, library, drawing, host, pid, started) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
         "ON CONFLICT(stamp) DO UPDATE SET drawing = CASE WHEN ?7 <> 0 THEN ?3 ELSE catalogue_journal.drawing END, "
         "restored = CASE WHEN catalogue_journal.filed <> 0 AND ?8 <> 0 THEN 1 ELSE catalogue_journal.restored END",
         Stmt::kept);
  w.blob(1, stamp).blob(2, library).blob(3, drawing).blob(4, host_name());
  w.integer(5, static_cast<int64_t>(::getpid())).integer(6, started_at(static_cast<long>(::getpid())));
  w.integer(7, id != nullptr ? 1 : 0).integer(8, j.restores ? 1 : 0);
  return w.step() == SQLITE_DONE ? 0 : KQ_PARTS2_STORE_FAILED;
}

namespace {

std::vector<Pending> pending_registrations(Db* db) {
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

// Resolves a dead stamp's entries inside the caller's transaction: forward as the
// commit when its drawing was filed after its entries, else back as the cancel.
int32_t resolve(Db* db, const Pending& p) {
  using namespace kqdm;
  std::vector<Row> rows;
  int64_t last = 0;
  Scope all;
  all.all = true;
  if (const int32_t rc = load_rows(db, p.library, true, all, rows, &last); rc != 0) return rc;
  Committed committed_rows(rows);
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
    for (Row* r : family(tag)) committed_rows.commit(*r);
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
  Db* db = state().db;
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

}  // namespace

// A process's first catalogue call resolves the registrations its host's dead
// processes left.
void recover_dead_once() {
  if (g_recovered || !kqdm::parts_store::connected() || pass_open()) return;
  g_recovered = true;
  resolve_where([](const Pending& p) { return !process_alive(p); }, nullptr);
}

}  // namespace kqdm::catalogue

using namespace kqdm::catalogue;

namespace kqdm {

using namespace catalogue;

// The drawing filing's row commit: this process's pending registrations are filed. A
// registration filed before (its commit left to the journal under a retired stamp)
// keeps the drawing id it was filed by.
// A drawing filed by its id (id20, NUL padded from its first NUL) is noted as the
// registration's drawing: a registration keyed in under another id has its entries
// renamed to the filed id only after the filing (the id pair's rename), and a process
// killed in between is carried forward under the id the drawing now has.
// The filing is refused (1) when another pending registration, in a library this
// process registers into, holds the library drawing of that id.
int32_t catalogue_journal_filed(Db* db, const char* id20) {
  if (exec(db, kJournalTable) != 0) return 1;
  if (id20 != nullptr) {
    std::string drawing(id20, strnlen(id20, 20));
    drawing.resize(20, '\0');
    Stmt q(db, "SELECT DISTINCT library FROM catalogue_journal WHERE host = ?1 AND pid = ?2 AND started = ?3");
    q.blob(1, host_name()).integer(2, static_cast<int64_t>(::getpid()));
    q.integer(3, started_at(static_cast<long>(::getpid())));
    std::vector<std::string> libraries;
    while (q.row()) libraries.push_back(q.col_blob(0));
    for (const std::string& library : libraries)
      if (drawing_held_elsewhere(db, library, drawing, std::string())) return 1;
  }
  Stmt w(db, id20 != nullptr
                 ? "UPDATE catalogue_journal SET filed = 1, drawing = ?4 "
                   "WHERE host = ?1 AND pid = ?2 AND started = ?3 AND filed = 0"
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

KQ_EXPORT int32_t kq_par_commit_filed(const char* stamp) {
  if (stamp == nullptr || strnlen(stamp, 20) != 19) return 1;
  if (!kqdm::parts_store::connected()) return 1;
  int32_t code = 0;
  if (kq_fail_take("kq_par_commit_filed", &code) != 0) return code != 0 ? code : KQ_PARTS2_STORE_FAILED;
  const std::string want(stamp, 19);
  int32_t n = 0;
  const int32_t rc = resolve_where([&](const Pending& p) { return p.stamp == want && p.filed; }, &n);
  if (rc != 0) return rc;
  return n == 1 ? 0 : 1;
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
  kqdm::Db* db = kqdm::state().db;
  if (kqdm::exec(db, "BEGIN IMMEDIATE") != 0) return KQ_PARTS2_STORE_FAILED;
  if (kqdm::catalogue_journal_filed(db, nullptr) != 0 || call.failed() || kqdm::exec(db, "COMMIT") != 0) {
    kqdm::exec(db, "ROLLBACK");
    return KQ_PARTS2_STORE_FAILED;
  }
  return 0;
}
