// Drawing manager stand-in: the store on a PostgreSQL server (see dm_server.h).
#include "platform/dm/dm_server.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "platform/dm/dm_admin.h"

namespace kqdm {

// The writer lock's key (the two-number form, apart from the accounts' one-number keys).
// BEGIN and the writer lock go to the server in one round trip.
constexpr const char* kBeginLocked = "BEGIN; SELECT pg_advisory_xact_lock(20, 1)";

struct Prepared {
  std::string name;
  int params = 0;
  bool write = false;
  bool raw = false;  // every result column bytea: results asked for in binary form
  std::vector<int> slots;  // by the layer's parameter number: the server's, -1 unused
};

struct ServerConnection {
  PGconn* conn = nullptr;
  std::string uri;
  pid_t pid = 0;  // the process that made the connection
  std::unordered_map<std::string, Prepared> prepared;  // by the layer's SQL text
  int64_t generation = 1;
  int depth = 0;  // open transaction and savepoint levels
  int64_t changes = 0;
  int64_t next_name = 0;
  std::string account;  // the account whose log-on lock the connection holds
  int refusal_ends_work = 0;  // open RefusalEndsWork scopes: writes take no savepoint
};

RefusalEndsWork::RefusalEndsWork(Db* db) : db_(db) {
  if (db_ != nullptr && db_->server != nullptr) ++db_->server->refusal_ends_work;
}
RefusalEndsWork::~RefusalEndsWork() {
  if (db_ != nullptr && db_->server != nullptr) --db_->server->refusal_ends_work;
}

ServerStatement::~ServerStatement() {
  if (result != nullptr) PQclear(result);
}

namespace server {
namespace {

void quiet(void*, const char*) {}  // notices ("already exists, skipping") are not shown

bool starts_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Replaces whole words (outside quotes) of from by to.
std::string replace_word(const std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (quote != 0) {
      out += c;
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      ++i;
      continue;
    }
    if (starts_nocase(std::string_view(s).substr(i), from) && (i == 0 || !ident_char(s[i - 1])) &&
        (i + from.size() >= s.size() || !ident_char(s[i + from.size()]))) {
      out += to;
      i += from.size();
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// The columns of the tables the layer writes with INSERT OR REPLACE: every column, the
// key's first.
struct Replaced {
  const char* table;
  int key;
  std::vector<const char*> columns;
};
const std::vector<Replaced>& replaced_tables() {
  static const std::vector<Replaced> t = {
      {"config", 1, {"key", "value"}},
      {"name_fields", 3, {"vol_no", "grp", "seq", "width", "code"}},
      {"privileges", 4, {"user_id", "vol_no", "grp", "usr", "rights"}},
      {"apl_data", 7, {"form", "k1", "k2", "k3", "k4", "name", "datakey", "bytes"}},
  };
  return t;
}

// INSERT OR IGNORE and INSERT OR REPLACE in the server's words.
std::string conflicts(const std::string& sql) {
  std::string_view t = trimmed(sql);
  if (starts_nocase(t, "INSERT OR IGNORE INTO ")) return "INSERT INTO " + std::string(t.substr(22)) + " ON CONFLICT DO NOTHING";
  if (!starts_nocase(t, "INSERT OR REPLACE INTO ")) return sql;
  std::string rest(t.substr(23));
  size_t end = 0;
  while (end < rest.size() && ident_char(rest[end])) ++end;
  const std::string table = rest.substr(0, end);
  for (const Replaced& r : replaced_tables()) {
    if (table != r.table) continue;
    std::string after = std::string(trimmed(std::string_view(rest).substr(end)));
    if (!after.empty() && after[0] == '(') after = after.substr(after.find(')') + 1);  // the columns are all of them
    std::string cols, key, set;
    for (size_t i = 0; i < r.columns.size(); ++i) {
      cols += (i ? ", " : "") + std::string(r.columns[i]);
      if (static_cast<int>(i) < r.key) key += (i ? ", " : "") + std::string(r.columns[i]);
      else set += (set.empty() ? "" : ", ") + std::string(r.columns[i]) + " = EXCLUDED." + r.columns[i];
    }
    return "INSERT INTO " + table + "(" + cols + ") " + std::string(trimmed(after)) + " ON CONFLICT(" + key +
           ") DO UPDATE SET " + set;
  }
  return sql;
}

// The server's text of a statement: parameters numbered, x'..' literals as bytea. The
// server numbers its parameters without gaps: "?1 ... ?3" with no "?2" takes two, and
// slots maps the layer's numbers onto them.
Prepared translate(const std::string& sql, std::string* text) {
  Prepared p;
  std::string s = conflicts(sql);
  s = replace_word(s, "AS BLOB", "AS BYTEA");
  std::string out;
  std::vector<int> used;  // the layer's number of each placeholder, in order
  char quote = 0;
  int next = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote != 0) {
      out += c;
      if (c == quote) quote = 0;
      continue;
    }
    if ((c == 'x' || c == 'X') && i + 1 < s.size() && s[i + 1] == '\'' && (i == 0 || !ident_char(s[i - 1]))) {
      const size_t close = s.find('\'', i + 2);
      if (close != std::string::npos) {
        out += "'\\x" + s.substr(i + 2, close - i - 2) + "'::bytea";
        i = close;
        continue;
      }
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      continue;
    }
    if (c == '?') {
      size_t j = i + 1;
      int n = 0;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) n = n * 10 + (s[j++] - '0');
      if (j == i + 1) n = ++next;
      else next = n;
      used.push_back(n);
      out += '\0';  // numbered below
      i = j - 1;
      continue;
    }
    out += c;
  }
  int highest = 0;
  for (int n : used) highest = std::max(highest, n);
  p.slots.assign(static_cast<size_t>(highest) + 1, -1);
  for (int n : used) p.slots[static_cast<size_t>(n)] = 0;
  for (int n = 1; n <= highest; ++n)
    if (p.slots[static_cast<size_t>(n)] == 0) p.slots[static_cast<size_t>(n)] = ++p.params;
  std::string numbered;
  size_t k = 0;
  for (char c : out) {
    if (c == '\0') numbered += "$" + std::to_string(p.slots[static_cast<size_t>(used[k++])]);
    else numbered += c;
  }
  std::string_view t = trimmed(numbered);
  p.write = starts_nocase(t, "INSERT") || starts_nocase(t, "UPDATE") || starts_nocase(t, "DELETE");
  *text = numbered;
  return p;
}

// The column types of the embedded schema in the server's words.
std::string ddl(const std::string& sql) {
  std::string s = replace_word(sql, "INTEGER PRIMARY KEY", "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
  s = replace_word(s, "INTEGER", "BIGINT");
  s = replace_word(s, "BLOB", "BYTEA");
  std::string dummy;
  translate(s, &dummy);
  return dummy;
}

int code_of(PGconn* conn, PGresult* r) {
  if (std::getenv("KQ_DM_SQL_DEBUG")) std::fprintf(stderr, "server: %s\n", conn ? PQerrorMessage(conn) : "-");
  if (conn == nullptr || PQstatus(conn) == CONNECTION_BAD) return kServerGone;
  const char* st = r != nullptr ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  // Every error the server sends carries its SQLSTATE: one without is libpq's own, the
  // connection's (a server that closed it, a socket that failed).
  if (st == nullptr) return kServerGone;
  if (std::strncmp(st, "23", 2) == 0) return SQLITE_CONSTRAINT;
  if (!std::strcmp(st, "40001") || !std::strcmp(st, "40P01") || !std::strcmp(st, "55P03")) return SQLITE_BUSY;
  if (!std::strcmp(st, "53100")) return SQLITE_FULL;
  if (!std::strcmp(st, "53200")) return SQLITE_NOMEM;
  if (std::strncmp(st, "08", 2) == 0 || std::strncmp(st, "57P", 3) == 0) return kServerGone;
  if (std::strncmp(st, "58", 2) == 0) return SQLITE_IOERR;
  return SQLITE_ERROR;
}

ServerConnection* conn_of(Db* db) { return db != nullptr ? db->server : nullptr; }

// Runs one plain statement (no parameters): an SQLite code.
int run_plain(ServerConnection* c, const char* text) {
  PGresult* r = PQexec(c->conn, text);
  const ExecStatusType st = PQresultStatus(r);
  int rc = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK ? SQLITE_OK : code_of(c->conn, r);
  // A COMMIT of a transaction the server gave up answers ROLLBACK: nothing was kept.
  if (rc == SQLITE_OK && starts_nocase(text, "COMMIT") && std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0)
    rc = SQLITE_ERROR;
  if (rc == SQLITE_OK && st == PGRES_COMMAND_OK) {
    const char* n = PQcmdTuples(r);
    c->changes = n && *n ? std::strtoll(n, nullptr, 10) : 0;
  }
  PQclear(r);
  return rc;
}

// A new connection to the server of uri, or null with *code (kNotConnected when it
// cannot be reached, kServerError when it refused the log-in) and *why.
PGconn* open_connection(const std::string& uri, int32_t* code, std::string* why = nullptr) {
  const char* keywords[] = {"dbname", "connect_timeout", "application_name", nullptr};
  const char* values[] = {uri.c_str(), "5", "kq-drawing-manager", nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  if (conn != nullptr && PQstatus(conn) == CONNECTION_OK) {
    PQsetNoticeProcessor(conn, quiet, nullptr);
    return conn;
  }
  const std::string text = conn ? std::string(trimmed(PQerrorMessage(conn))) : "no memory";
  const bool refused = conn != nullptr && (PQconnectionNeedsPassword(conn) || text.find("authentication") != std::string::npos ||
                                           text.find("password") != std::string::npos);
  if (why) *why = (refused ? "the server refused the log-in: " : "the server cannot be reached: ") + text;
  if (code) *code = refused ? kServerError : kNotConnected;
  PQfinish(conn);
  return nullptr;
}

// A write inside a transaction runs under a savepoint of its own, so that a refused
// write (an existing name) leaves the transaction usable as SQLite does. The savepoint,
// the write and the savepoint's release go to the server in one pipeline, one round
// trip; only a refused write costs a second (the rollback to the savepoint). send puts
// the write itself on the pipeline. The write's result, or null with *rc the failure.
template <class Send>
PGresult* guarded_write(ServerConnection* c, Send send, int* rc) {
  *rc = SQLITE_OK;
  PGconn* conn = c->conn;
  const bool piped = PQenterPipelineMode(conn) == 1 &&
                     PQsendQueryParams(conn, "SAVEPOINT kq_write", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                     send(conn) && PQsendQueryParams(conn, "RELEASE SAVEPOINT kq_write", 0, nullptr, nullptr, nullptr,
                                                     nullptr, 0) == 1 &&
                     PQpipelineSync(conn) == 1;
  PGresult* results[3] = {nullptr, nullptr, nullptr};
  if (piped) {
    // Each query's result is followed by a null; the sync's result ends the pipeline.
    for (int i = 0; i < 3; ++i) {
      results[i] = PQgetResult(conn);
      if (results[i] == nullptr) break;
      while (PGresult* extra = PQgetResult(conn)) PQclear(extra);
    }
    if (PGresult* sync = PQgetResult(conn)) PQclear(sync);
  }
  PQexitPipelineMode(conn);
  const auto ok = [](PGresult* r) {
    const ExecStatusType st = PQresultStatus(r);
    return r != nullptr && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
  };
  PGresult* out = nullptr;
  if (!piped || PQstatus(conn) != CONNECTION_OK) *rc = kServerGone;
  else if (!ok(results[0])) *rc = code_of(conn, results[0]);
  else if (!ok(results[1])) *rc = code_of(conn, results[1]);
  else if (!ok(results[2])) *rc = code_of(conn, results[2]);
  if (*rc == SQLITE_OK) std::swap(out, results[1]);
  for (PGresult* r : results)
    if (r != nullptr) PQclear(r);
  if (*rc != SQLITE_OK && *rc != kServerGone && PQstatus(conn) == CONNECTION_OK) {
    // The refused write aborted the transaction's current state: back to the savepoint,
    // which leaves the transaction as it was before the write.
    PGresult* back = PQexec(conn, "ROLLBACK TO SAVEPOINT kq_write; RELEASE SAVEPOINT kq_write");
    if (PQresultStatus(back) != PGRES_COMMAND_OK) *rc = code_of(conn, back) == kServerGone ? kServerGone : *rc;
    PQclear(back);
  }
  return out;
}

void relock(ServerConnection* c);

// A connection that was lost is made again between transactions (never inside one: what
// the transaction wrote is gone, and its statements must fail until it ends).
bool usable(ServerConnection* c) {
  if (c == nullptr || c->conn == nullptr) return false;
  if (c->pid != ::getpid()) {
    // A child process: the connection's socket is its parent's session and is never
    // spoken on here. Closing the child's copy first keeps PQfinish's farewell off it.
    ::close(PQsocket(c->conn));
    PQfinish(c->conn);
    c->conn = open_connection(c->uri, nullptr);
    c->pid = ::getpid();
    c->depth = 0;
    c->account.clear();  // the parent's log-on stays the parent's
    c->prepared.clear();
    ++c->generation;
    ++state().connection;
    return c->conn != nullptr;
  }
  if (PQstatus(c->conn) == CONNECTION_OK) return true;
  if (c->depth > 0) return false;
  PQreset(c->conn);
  if (PQstatus(c->conn) != CONNECTION_OK) return false;
  PQsetNoticeProcessor(c->conn, quiet, nullptr);
  c->prepared.clear();
  ++c->generation;
  ++state().connection;
  relock(c);
  return true;
}

uint64_t account_key(const std::string& account) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the account's bytes
  for (unsigned char ch : account) h = (h ^ ch) * 1099511628211ull;
  return h & 0x7FFFFFFFFFFFFFFFull;
}

bool try_lock(ServerConnection* c, const std::string& account) {
  const std::string key = std::to_string(account_key(account));
  const char* values[] = {key.c_str()};
  PGresult* r = PQexecParams(c->conn, "SELECT pg_try_advisory_lock($1::bigint)", 1, nullptr, values, nullptr, nullptr, 0);
  const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
  PQclear(r);
  return ok;
}

// After a connection was made again, the log-on it held is taken again; when another
// workstation took the account meanwhile, this process is no longer logged on.
void relock(ServerConnection* c) {
  if (c->account.empty()) return;
  if (!try_lock(c, c->account)) {
    if (state().account == c->account) state().account.clear();
    c->account.clear();
  }
}

}  // namespace

Choice classify(const std::string& value, std::string* why) {
  if (value.empty() || (starts_nocase(value, "kqserver") && value.size() == 8)) return Choice::kEmbedded;
  if (!starts_nocase(value, "postgresql://") && !starts_nocase(value, "postgres://")) {
    if (why) *why = "KQSERVER is neither the bundled value nor a postgresql:// URI";
    return Choice::kMalformed;
  }
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(value.c_str(), &err);
  if (opts == nullptr) {
    if (why) *why = std::string("KQSERVER is not a URI libpq reads: ") + (err ? trimmed(err).data() : "");
    if (err) PQfreemem(err);
    return Choice::kMalformed;
  }
  bool password = false;
  for (PQconninfoOption* o = opts; o->keyword != nullptr; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val != nullptr) password = true;
  PQconninfoFree(opts);
  if (password) {
    if (why) *why = "KQSERVER carries a password; give it in the password file (~/.pgpass) instead";
    return Choice::kMalformed;
  }
  return Choice::kServer;
}

std::string kqserver_value(const std::string& root) {
  namespace fs = std::filesystem;
  char drive = 'c';
  if (const char* v = std::getenv("KQVOL"); v && std::strlen(v) == 1 && std::isalpha(static_cast<unsigned char>(*v)))
    drive = static_cast<char>(std::tolower(static_cast<unsigned char>(*v)));
  std::ifstream in(fs::path(root) / std::string(1, drive) / "KTOLVA" / "KTOLVA3.SYS", std::ios::binary);
  std::string line, value;
  bool found = false;
  while (std::getline(in, line)) {
    if (const size_t star = line.find('*'); star != std::string::npos) line.resize(star);
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string_view key = trimmed(std::string_view(line).substr(0, eq));
    if (!key.empty() && key[0] == '#') key.remove_prefix(1);
    if (!starts_nocase(key, "KQSERVER")) continue;
    std::string v(trimmed(std::string_view(line).substr(eq + 1)));
    if (v.size() > 79) v.resize(79);
    value.clear();
    for (char ch : v)
      if (ch != ' ' && ch != '\t' && ch != '\r') value += ch;
    found = true;
  }
  return found ? value : std::string();
}

std::string shown_uri(const std::string& uri) {
  // postgresql://user:secret@host/... shows as postgresql://user@host/...
  const size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return uri;
  const size_t at = uri.find('@', scheme + 3), slash = uri.find('/', scheme + 3);
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) return uri;
  const size_t colon = uri.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return uri;
  return uri.substr(0, colon) + uri.substr(at);
}

int32_t connect(const std::string& uri, Db** out, std::string* why) {
  *out = nullptr;
  int32_t code = 0;
  PGconn* conn = open_connection(uri, &code, why);
  if (conn == nullptr) return code;
  auto* db = new Db;
  db->server = new ServerConnection;
  db->server->conn = conn;
  db->server->uri = uri;
  db->server->pid = ::getpid();
  *out = db;
  return 0;
}

void disconnect(Db* db) {
  if (db == nullptr) return;
  if (db->server != nullptr) {
    if (db->server->pid != ::getpid() && db->server->conn != nullptr) ::close(PQsocket(db->server->conn));  // the parent's
    PQfinish(db->server->conn);  // its advisory locks end with it
  }
  delete db->server;
  delete db;
}

int schema_version(Db* db) {
  ServerConnection* c = conn_of(db);
  if (!usable(c)) return -1;
  PGresult* r = PQexec(c->conn,
                       "SELECT CASE WHEN to_regclass('kq_schema') IS NULL THEN -1 ELSE "
                       "(SELECT coalesce(max(version), 0) FROM kq_schema) END");
  const int v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  return v;
}

int32_t create_schema(Db* db, std::string* message) {
  ServerConnection* c = conn_of(db);
  if (!usable(c)) {
    if (message) *message = "the server cannot be reached";
    return 1;
  }
  std::string text = "BEGIN; SELECT pg_advisory_xact_lock(20, 1);";
  text += "CREATE TABLE kq_schema(version BIGINT NOT NULL);";
  for (const char* part : admin::table_definitions()) {
    const std::string all(part);
    for (size_t from = 0; from < all.size();) {
      size_t end = all.find(';', from);
      if (end == std::string::npos) end = all.size();
      const std::string one(trimmed(std::string_view(all).substr(from, end - from)));
      from = end + 1;
      if (!one.empty() && !starts_nocase(one, "PRAGMA")) text += ddl(one) + ";";  // the embedded store's settings
    }
  }
  text += "INSERT INTO kq_schema VALUES(" + std::to_string(admin::kSchemaVersion) + "); COMMIT;";
  PGresult* r = PQexec(c->conn, text.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok && message) *message = std::string(trimmed(PQerrorMessage(c->conn)));
  PQclear(r);
  if (!ok) {
    PQclear(PQexec(c->conn, "ROLLBACK"));
    return 1;
  }
  // Drawing images are kept compressed by lz4 where the server has it: it compresses
  // and expands faster than the default method, which a filing and a call of a large
  // drawing wait for. A server without it keeps the default.
  PQclear(PQexec(c->conn, "ALTER TABLE drawing_images ALTER COLUMN bytes SET COMPRESSION lz4"));
  return 0;
}

bool prepare(Db* db, const char* sql, ServerStatement* out) {
  ServerConnection* c = conn_of(db);
  out->db = db;
  out->sql = sql;
  if (!usable(c)) {
    note_sqlite(kServerGone);
    return false;
  }
  auto it = c->prepared.find(out->sql);
  if (it == c->prepared.end()) {
    std::string text;
    Prepared p = translate(out->sql, &text);
    p.name = "kq" + std::to_string(++c->next_name);
    PGresult* r = PQprepare(c->conn, p.name.c_str(), text.c_str(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const int rc = ok ? SQLITE_OK : code_of(c->conn, r);
    PQclear(r);
    if (!ok) {
      note_sqlite(rc == SQLITE_CONSTRAINT || rc == SQLITE_BUSY ? SQLITE_ERROR : rc);
      return false;
    }
    // A query of bytea columns alone (images, catalogue records) takes its rows as the
    // bytes themselves, not as hex text of twice the size to be decoded here.
    if (starts_nocase(trimmed(text), "SELECT")) {
      PGresult* d = PQdescribePrepared(c->conn, p.name.c_str());
      if (PQresultStatus(d) == PGRES_COMMAND_OK && PQnfields(d) > 0) {
        p.raw = true;
        for (int i = 0; i < PQnfields(d); ++i) p.raw = p.raw && PQftype(d, i) == 17;
      }
      PQclear(d);
    }
    it = c->prepared.emplace(out->sql, p).first;
  }
  out->name = it->second.name;
  out->params = it->second.params;
  out->write = it->second.write;
  out->raw = it->second.raw;
  out->slots = it->second.slots;
  out->generation = c->generation;
  out->values.assign(static_cast<size_t>(out->params), std::string());
  out->set.assign(static_cast<size_t>(out->params), 0);
  out->is_null.assign(static_cast<size_t>(out->params), 0);
  out->binary.assign(static_cast<size_t>(out->params), 0);
  return true;
}

namespace {
int run(ServerStatement* q) {
  ServerConnection* c = conn_of(q->db);
  if (q->result != nullptr) PQclear(q->result);
  q->result = nullptr;
  q->row = -1;
  q->rows = 0;
  if (!usable(c)) return kServerGone;
  if (q->generation != c->generation) {  // a connection made again: prepare once more
    ServerStatement fresh;
    if (!prepare(q->db, q->sql.c_str(), &fresh)) return kServerGone;
    q->name = fresh.name;
    q->generation = fresh.generation;
    q->raw = fresh.raw;
  }
  std::vector<const char*> values(static_cast<size_t>(q->params));
  std::vector<int> lengths(static_cast<size_t>(q->params)), formats(static_cast<size_t>(q->params));
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = q->is_null[i] || !q->set[i] ? nullptr : q->values[i].data();
    lengths[i] = static_cast<int>(q->values[i].size());
    formats[i] = q->binary[i];
  }
  const int result_format = q->raw ? 1 : 0;
  PGresult* r = nullptr;
  int rc = SQLITE_DONE;
  if (q->write && c->depth > 0 && c->refusal_ends_work == 0) {  // a refused write keeps the transaction
    int guarded_rc = SQLITE_OK;
    r = guarded_write(c, [&](PGconn* conn) {
      return PQsendQueryPrepared(conn, q->name.c_str(), q->params, values.data(), lengths.data(), formats.data(),
                                 result_format) == 1;
    }, &guarded_rc);
    if (r == nullptr) return guarded_rc;
  } else {
    r = PQexecPrepared(c->conn, q->name.c_str(), q->params, values.data(), lengths.data(), formats.data(),
                       result_format);
  }
  const ExecStatusType st = PQresultStatus(r);
  if (st == PGRES_TUPLES_OK) {
    q->result = r;
    q->rows = PQntuples(r);
    const char* n = PQcmdTuples(r);
    if (q->write) c->changes = n && *n ? std::strtoll(n, nullptr, 10) : 0;
    rc = q->rows > 0 ? SQLITE_ROW : SQLITE_DONE;
    q->row = 0;
  } else if (st == PGRES_COMMAND_OK) {
    const char* n = PQcmdTuples(r);
    c->changes = n && *n ? std::strtoll(n, nullptr, 10) : 0;
    PQclear(r);
  } else {
    rc = code_of(c->conn, r);
    PQclear(r);
  }
  return rc;
}
}  // namespace

int step(ServerStatement* q) {
  if (q->ran && !q->done && q->result != nullptr && q->row + 1 < q->rows) {
    ++q->row;
    return SQLITE_ROW;
  }
  if (q->ran && !q->done) {
    q->done = true;
    return SQLITE_DONE;
  }
  q->ran = true;
  q->done = false;
  int rc = run(q);
  // A read between transactions on a connection the server dropped (a restart) is run
  // once more on a new connection: nothing was done by the lost one.
  if (rc == kServerGone && !q->write && conn_of(q->db)->depth == 0 && usable(conn_of(q->db))) rc = run(q);
  if (rc != SQLITE_ROW) q->done = true;
  note_sqlite(rc);
  return rc;
}

std::string column(ServerStatement* q, int i) {
  if (q->result == nullptr || q->row < 0 || q->row >= q->rows || PQgetisnull(q->result, q->row, i)) return {};
  const char* v = PQgetvalue(q->result, q->row, i);
  if (PQfformat(q->result, i) == 1) return std::string(v, static_cast<size_t>(PQgetlength(q->result, q->row, i)));
  if (PQftype(q->result, i) == 17) {  // bytea, in its text form
    size_t n = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
    std::string out(reinterpret_cast<const char*>(bytes), n);
    PQfreemem(bytes);
    return out;
  }
  if (PQftype(q->result, i) == 16) return v[0] == 't' ? "1" : "0";  // bool
  return std::string(v, static_cast<size_t>(PQgetlength(q->result, q->row, i)));
}

bool column_null(ServerStatement* q, int i) {
  return q->result == nullptr || q->row < 0 || q->row >= q->rows || PQgetisnull(q->result, q->row, i);
}

int32_t exec(Db* db, const char* sql) {
  ServerConnection* c = conn_of(db);
  const std::string all(sql);
  // The statements of the text one by one (no statement of the layer holds a ";" in a
  // literal).
  size_t from = 0;
  while (from < all.size()) {
    size_t end = all.find(';', from);
    if (end == std::string::npos) end = all.size();
    const std::string one(trimmed(std::string_view(all).substr(from, end - from)));
    from = end + 1;
    if (one.empty() || starts_nocase(one, "PRAGMA")) continue;  // the embedded store's settings
    // The server's store is complete by its schema version: the tables and indexes the
    // embedded store makes on first use are there.
    if (starts_nocase(one, "CREATE TABLE IF NOT EXISTS") || starts_nocase(one, "CREATE INDEX IF NOT EXISTS")) continue;
    int rc = SQLITE_OK;
    if (starts_nocase(one, "BEGIN")) {
      if (!usable(c)) rc = kServerGone;
      if (rc == SQLITE_OK && c->depth > 0) rc = SQLITE_ERROR;  // as SQLite: no transaction in a transaction
      if (rc == SQLITE_OK) rc = run_plain(c, kBeginLocked);
      if (rc == SQLITE_OK) c->depth = 1;
      else if (PQstatus(c->conn) == CONNECTION_OK) run_plain(c, "ROLLBACK");
    } else if (starts_nocase(one, "SAVEPOINT")) {
      if (c->depth == 0) {
        if (!usable(c)) rc = kServerGone;
        if (rc == SQLITE_OK) rc = run_plain(c, kBeginLocked);
      }
      if (rc == SQLITE_OK) rc = run_plain(c, one.c_str());
      if (rc == SQLITE_OK) ++c->depth;
      else if (c->depth == 0) run_plain(c, "ROLLBACK");
    } else if (starts_nocase(one, "RELEASE")) {
      std::string name(trimmed(std::string_view(one).substr(7)));
      if (starts_nocase(name, "SAVEPOINT")) name = std::string(trimmed(std::string_view(name).substr(9)));
      if (c->depth <= 1) {
        rc = run_plain(c, "COMMIT");
        if (rc != SQLITE_OK && PQstatus(c->conn) == CONNECTION_OK) run_plain(c, "ROLLBACK");
        c->depth = 0;
      } else {
        rc = run_plain(c, ("RELEASE SAVEPOINT " + name).c_str());
        if (rc == SQLITE_OK) --c->depth;
      }
    } else if (starts_nocase(one, "ROLLBACK TO")) {
      std::string name(trimmed(std::string_view(one).substr(11)));
      if (starts_nocase(name, "SAVEPOINT")) name = std::string(trimmed(std::string_view(name).substr(9)));
      rc = run_plain(c, ("ROLLBACK TO SAVEPOINT " + name).c_str());
    } else if (starts_nocase(one, "COMMIT") || starts_nocase(one, "END")) {
      rc = c->depth == 0 ? SQLITE_ERROR : run_plain(c, "COMMIT");
      if (rc != SQLITE_OK && c->depth > 0 && PQstatus(c->conn) == CONNECTION_OK) run_plain(c, "ROLLBACK");
      c->depth = 0;
    } else if (starts_nocase(one, "ROLLBACK")) {
      rc = c->depth == 0 ? SQLITE_ERROR : run_plain(c, "ROLLBACK");
      c->depth = 0;
    } else {
      if (!usable(c)) rc = kServerGone;
      std::string text;
      if (rc == SQLITE_OK) {
        const Prepared p = translate(one, &text);
        if (p.write && c->depth > 0) {
          PGresult* r = guarded_write(c, [&](PGconn* conn) {
            return PQsendQueryParams(conn, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
          }, &rc);
          if (r != nullptr) {
            const char* n = PQcmdTuples(r);
            c->changes = n && *n ? std::strtoll(n, nullptr, 10) : 0;
            PQclear(r);
          }
        } else {
          rc = run_plain(c, text.c_str());
        }
      }
    }
    note_sqlite(rc);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

int64_t changes(Db* db) { return conn_of(db) != nullptr ? conn_of(db)->changes : 0; }

bool lock_account(Db* db, const std::string& account) {
  ServerConnection* c = conn_of(db);
  if (!usable(c)) {
    note_sqlite(kServerGone);
    return false;
  }
  if (c->account == account) return true;
  if (!try_lock(c, account)) return false;
  if (!c->account.empty()) unlock_account(db, c->account);
  c->account = account;
  return true;
}

void unlock_account(Db* db, const std::string& account) {
  ServerConnection* c = conn_of(db);
  if (c == nullptr || c->account != account || account.empty()) return;
  const std::string key = std::to_string(account_key(account));
  const char* values[] = {key.c_str()};
  PQclear(PQexecParams(c->conn, "SELECT pg_advisory_unlock($1::bigint)", 1, nullptr, values, nullptr, nullptr, 0));
  c->account.clear();
}

}  // namespace server
}  // namespace kqdm
