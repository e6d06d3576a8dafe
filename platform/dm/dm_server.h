// Drawing manager stand-in: the store on a PostgreSQL server (libpq).
//
// The product folder's KQSERVER value chooses the store: the bundled value ("kqserver")
// or none keeps the embedded SQLite store; a libpq URI (postgresql://... or
// postgres://...) puts every row of the store on that server, so the workstations of an
// office share accounts, volumes, drawings, the parts catalogue and application data.
// A URI that carries a password is refused (libpq's password file or peer
// authentication gives it); no URI is ever traced or logged with a password.
//
// The layer's SQL runs on both backends: a statement is translated once per connection
// ("?" and "?N" parameters to "$N", x'..' literals to bytea, BLOB and INTEGER columns
// to BYTEA and BIGINT, INSERT OR IGNORE and OR REPLACE to ON CONFLICT) and prepared
// under a name of its own; every value is a bound parameter. Transactions keep the
// embedded store's meaning: BEGIN (and an outermost SAVEPOINT) takes the store's writer
// lock (a transaction-level advisory lock), so writers follow one another as with
// BEGIN IMMEDIATE, and a write inside a transaction runs under a savepoint of its own,
// so a refused write (an existing name) leaves the transaction usable as SQLite does.
#ifndef KQ_PLATFORM_DM_SERVER_H
#define KQ_PLATFORM_DM_SERVER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dm/dm_internal.h"

struct pg_result;

namespace kqdm {

// One execution of a prepared server statement: its bound values and its result.
struct ServerStatement {
  Db* db = nullptr;
  std::string sql;    // as the layer wrote it
  std::string name;   // the prepared statement's name on the connection
  int params = 0;
  std::vector<int> slots;  // the server's parameter of each of the layer's numbers (-1 none)
  bool write = false;  // INSERT, UPDATE or DELETE
  bool raw = false;    // results in binary form (every column bytea)
  int64_t generation = 0;  // the connection it was prepared on
  std::vector<std::string> values;
  std::vector<char> set, is_null, binary;
  pg_result* result = nullptr;
  int row = -1, rows = 0;
  bool ran = false, done = false;
  ~ServerStatement();
};

namespace server {

// What a KQSERVER value asks for.
enum class Choice { kEmbedded, kServer, kMalformed };
// kMalformed with *why for a value that is neither the bundled value nor a URI libpq
// reads, or a URI that carries a password (*why never repeats the URI then).
Choice classify(const std::string& value, std::string* why);

// The KQSERVER value of the product folder's main system file (the last line of the
// key, blanks removed, case kept, as the system-file reader gives it); "" when there is
// none.
std::string kqserver_value(const std::string& root);

// Opens a connection: 0, or kNotConnected (the server cannot be reached), kServerError
// (it refused the log-in: a wrong or missing password), with *why.
int32_t connect(const std::string& uri, Db** out, std::string* why);
void disconnect(Db* db);

// The schema version the server's store holds: -1 when it holds no store.
int schema_version(Db* db);
// Builds the store's tables on a server that holds none: 0 or 1 with a message.
int32_t create_schema(Db* db, std::string* message);

// The statement of sql on the connection (prepared at its first use): false when the
// server refused it or is gone (noted as the call's failure).
bool prepare(Db* db, const char* sql, ServerStatement* out);
int step(ServerStatement* q);
std::string column(ServerStatement* q, int i);
bool column_null(ServerStatement* q, int i);
int32_t exec(Db* db, const char* sql);
int64_t changes(Db* db);

// The session-level advisory lock of an account, held by the connection until
// unlock_account or the connection's end: true when this connection holds it.
bool lock_account(Db* db, const std::string& account);
void unlock_account(Db* db, const std::string& account);

// The URI with any password removed, for messages.
std::string shown_uri(const std::string& uri);

}  // namespace server
}  // namespace kqdm

#endif
