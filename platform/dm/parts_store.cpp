// Drawing manager stand-in: the parts libraries, catalogue parts and table formats of
// the store (parts_store.h). Every query binds its values; a reader reads its rows in
// one statement, checks each row before anything is handed back, and gives nothing
// when one is bad.
#include "platform/dm/parts_store.h"

#include <algorithm>
#include <cstring>

#include "platform/dm/dm_internal.h"
#include "platform/dm/parts_bom.h"
#include "platform/dm/parts_catalogue.h"
#include "platform/dm/parts_libraries.h"

namespace kqdm::parts_store {

namespace {

constexpr std::size_t kLibrary = 784;

// Writes the low 32 bits of v high byte first, so 21 becomes 00 00 00 15. Shifting the unsigned
// copy keeps the bytes well defined for a negative value too.
void put_be(char* at, int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  at[0] = static_cast<char>(u >> 24);
  at[1] = static_cast<char>(u >> 16);
  at[2] = static_cast<char>(u >> 8);
  at[3] = static_cast<char>(u);
}

// Runs a one-number query, with key bound as a blob to its first parameter when given. A missing
// row counts as 0, but only once a store failure is ruled out; on failure count is left as it was.
int32_t count_of(const char* sql, const std::string* key, int32_t* count) {
  StoreCall call;
  Stmt q(state().db, sql);
  if (key != nullptr) q.blob(1, *key);
  const bool row = q.row();
  if (call.failed()) return KQ_PARTS2_STORE_FAILED;
  *count = row ? static_cast<int32_t>(q.col_int(0)) : 0;
  return 0;
}

// Appends the first column of every row of q, each exactly size bytes, to out.
int32_t records_of(Stmt& q, std::size_t size, std::string* out) {
  // Rows gather in got and reach out only after the last one has passed, so a bad row or a failed
  // read leaves out unchanged.
  StoreCall call;
  std::string got;
  while (q.row()) {
    std::string r = q.col_blob(0);
    if (r.size() != size) return KQ_PARTS2_BAD_ROW;
    got += r;
  }
  // The loop ends the same way on the last row and on a read error; this check tells them apart.
  if (call.failed()) return KQ_PARTS2_STORE_FAILED;
  *out += got;
  return 0;
}

}  // namespace

bool connected() { return state().db != nullptr; }

int32_t library_count(int32_t* count) { return count_of("SELECT count(*) FROM parts_libraries", nullptr, count); }

// Positions are 1-based and inclusive: from 3 to 5 gives LIMIT 3 OFFSET 2. Keep to at or above
// from, since SQLite takes a negative LIMIT as no limit.
int32_t library_records(int32_t from, int32_t to, std::string* out) {
  Stmt q(state().db, "SELECT record FROM parts_libraries ORDER BY seq LIMIT ? OFFSET ?");
  q.integer(1, static_cast<int64_t>(to) - from + 1).integer(2, from - 1);
  return records_of(q, kLibrary, out);
}

int32_t library_by_name(const std::string& name, std::string* out) {
  StoreCall call;
  Stmt q(state().db, "SELECT record FROM parts_libraries WHERE name = ?");
  q.blob(1, name);
  if (!q.row()) return call.failed() ? KQ_PARTS2_STORE_FAILED : 1;
  std::string r = q.col_blob(0);
  if (r.size() != kLibrary) return KQ_PARTS2_BAD_ROW;
  *out = std::move(r);
  return 0;
}

// The library is looked up first, so that an unregistered name answers 1 instead of passing for a
// library without parts.
int32_t catalogue_count(const std::string& library, int32_t* count) {
  int32_t known = 0;
  if (const int32_t rc = count_of("SELECT count(*) FROM parts_libraries WHERE name = ?", &library, &known); rc != 0)
    return rc;
  if (known == 0) return 1;
  // The count of the kept listing of every entry (a listing asks it every page).
  const int32_t rc = catalogue_size(library, count);
  // An unreachable volume does not make the count fail; other codes go back to the caller.
  return rc == KQ_PAR_UNREACHABLE ? 0 : rc;
}

// Gives at most max records, so from 1 to 50 with max 10 reads ten. The kind and level columns
// overwrite bytes 0-3 and 8-11 of each record in big-endian form.
int32_t catalogue_records(const std::string& library, int32_t from, int32_t to, int32_t max, std::string* out) {
  StoreCall call;
  Stmt q(state().db,
         "SELECT record, kind, level FROM catalogue_parts WHERE library = ? ORDER BY seq LIMIT ? OFFSET ?");
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(to) - from + 1, max);
  q.blob(1, library).integer(2, n).integer(3, from - 1);
  std::string got;
  while (q.row()) {
    std::string r = q.col_blob(0);
    const int64_t kind = q.col_int(1);
    // The length must be checked before the writes below, which rely on the record having those
    // bytes.
    if (r.size() != KQ_PAR_CATALOGUE || (kind != 11 && kind != 21)) return KQ_PARTS2_BAD_ROW;
    put_be(r.data(), kind);
    put_be(r.data() + 8, q.col_int(2));
    got += r;
  }
  if (call.failed()) return KQ_PARTS2_STORE_FAILED;
  *out += got;
  return 0;
}

int32_t format_count(int32_t* count) { return count_of("SELECT count(*) FROM bom_formats", nullptr, count); }

// Unlike the library reader, this takes a number of rows, not a last position.
int32_t format_records(int32_t from, int32_t count, std::string* out) {
  Stmt q(state().db, "SELECT record FROM bom_formats ORDER BY seq LIMIT ? OFFSET ?");
  q.integer(1, count).integer(2, from - 1);
  return records_of(q, KQ_BOM_FORMAT, out);
}

// The count after the insert serves as the new library's number; 0 means failure.
int32_t add_library(const std::string& name, const std::string& record) {
  StoreCall call;
  Stmt s(state().db, "INSERT INTO parts_libraries(name, record) VALUES(?, ?)");
  s.blob(1, name).blob(2, record);
  if (s.step() != SQLITE_DONE || call.failed()) return 0;
  int32_t n = 0;
  return library_count(&n) == 0 ? n : 0;
}

// Positions run separately in each library: after a highest seq of 4 the part gets 5, and the
// first part gets 1 because coalesce turns the empty maximum into 0.
int32_t add_part(const std::string& library, int32_t kind, int32_t level, const std::string& record) {
  StoreCall call;
  Stmt s(state().db,
         "INSERT INTO catalogue_parts(library, seq, kind, level, record) VALUES(?1,"
         " (SELECT coalesce(max(seq), 0) + 1 FROM catalogue_parts WHERE library = ?1), ?2, ?3, ?4)");
  s.blob(1, library).integer(2, kind).integer(3, level).blob(4, record);
  if (s.step() != SQLITE_DONE || call.failed()) return 0;
  int32_t n = 0;
  return count_of("SELECT count(*) FROM catalogue_parts WHERE library = ?", &library, &n) == 0 ? n : 0;
}

int32_t add_format(const std::string& record) {
  StoreCall call;
  Stmt s(state().db, "INSERT INTO bom_formats(record) VALUES(?)");
  s.blob(1, record);
  if (s.step() != SQLITE_DONE || call.failed()) return 0;
  int32_t n = 0;
  return format_count(&n) == 0 ? n : 0;
}

}  // namespace kqdm::parts_store
